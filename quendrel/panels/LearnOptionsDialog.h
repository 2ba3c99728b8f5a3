#pragma once
// The "Find Devices" dialog: the links to search and the protocols to try,
// broadcasting to devices with misconfigured addresses, recovering a unit
// that does not work, and four advanced values. It refuses selections that
// cannot find anything. NLX_BuildLearnOptions turns its choices into the
// learn options the model runs: one per checked link, checked protocol and,
// on network links, local adapter and adapter address.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Address.h"
#include "platform/ui/Dialog.h"
#include "protocols-other/LearnOptions.h"

class NLX_QuendrelModel;

inline constexpr int NLX_IDD_LEARN_OPTIONS = 251;

struct NLX_LearnChoiceLink {
    NLX_CommLink link;
    bool checked = false;
};

struct NLX_LearnChoiceProtocol {
    std::wstring text;
    int32_t protocol = 0;  // message protocol number
    bool checked = false;
};

struct NLX_LearnChoices {
    std::vector<NLX_LearnChoiceLink> links;
    std::vector<NLX_LearnChoiceProtocol> protocols;
    bool broadcast = false;
    bool recover = false;
    // The four values below apply only with this set.
    bool advanced = false;
    int32_t messageTimeout = 2000;  // ms, per option
    int32_t randomDelay = 500;      // ms, the maker's protocol's reply delay
    int32_t maxMessageCount = 3;    // per link
    // A unicast IPv4 address, with an optional port, searched instead of
    // broadcasting; unset for none.
    NLX_Address searchAddress;
};

// How the dialog and the builder class a message protocol.
enum class NLX_LearnProtocolClass { kNetwork, kSerial, kEither, kUnhandled };
NLX_LearnProtocolClass NLX_ClassifyLearnProtocol(int32_t protocol);

// Always 0; link and protocol pairs that cannot go together are skipped, and
// protocols it does not handle are logged.
NLX_Status NLX_BuildLearnOptions(const NLX_LearnChoices& choices, NLX_LearnOptions& options);

class NLX_LearnOptionsDialog : public ui::Dialog {
  public:
    static constexpr int kLinks = 1147;
    static constexpr int kRefresh = 1193;
    static constexpr int kProtocols = 1148;
    static constexpr int kBroadcast = 1186;
    static constexpr int kRecover = 1218;
    static constexpr int kAdvanced = 1535;
    static constexpr int kResetDefaults = 1537;
    static constexpr int kTimeoutLabel = 1536;
    static constexpr int kTimeout = 1534;
    static constexpr int kCountLabel = 1532;
    static constexpr int kCount = 1533;
    static constexpr int kDelayLabel = 1531;
    static constexpr int kDelay = 1530;
    static constexpr int kSearchLabel = 1538;
    static constexpr int kSearch = 1539;

    // The model rescans the links for "&Refresh"; it may be null.
    explicit NLX_LearnOptionsDialog(NLX_QuendrelModel* model, QWidget* parent = nullptr);

    void SetChoices(const NLX_LearnChoices& choices) { m_choices = choices; }
    const NLX_LearnChoices& GetChoices() const { return m_choices; }

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    void ShowAdvancedValues();
    void UpdateBroadcastControls();
    void UpdateAdvancedControls();
    void ResetToDefaults();
    void OnRefresh();
    void StoreLinkChecks();
    void StoreProtocolChecks();
    void Refuse(int32_t stringId);

    NLX_QuendrelModel* m_model;
    NLX_LearnChoices m_choices;
};
