#pragma once
// The video processor action: which of its parts change (source, encoder
// with its stream and profile, display), the source, encoder and display
// they aim at, a summary of each part, and the part editors. The device's
// configuration is only read.

#include <string>

#include "core/UIServices.h"
#include "deviceprops/VideoProcessorChangeSet.h"
#include "platform/ui/Dialog.h"
#include "quendrel/dialogs/tasks/VideoProcessorChoices.h"

class NLX_Camera;

inline constexpr int NLX_IDD_EDIT_VPP_PARAMS = 711;

class NLX_EditVideoProcessorParamsDialog : public ui::Dialog {
  public:
    static constexpr int kSetSource = 1556;
    static constexpr int kSourceLabel = 1560;
    static constexpr int kSource = 1561;
    static constexpr int kEditSource = 1590;
    static constexpr int kSourceSummary = 1591;
    static constexpr int kSetEncoder = 1557;
    static constexpr int kEncoderLabel = 1585;
    static constexpr int kEncoder = 1584;
    static constexpr int kEditEncoder = 1589;
    static constexpr int kEncoderSummary = 1592;
    static constexpr int kSetDisplay = 1558;
    static constexpr int kDisplayLabel = 1587;
    static constexpr int kDisplay = 1586;
    static constexpr int kEditDisplay = 1588;
    static constexpr int kDisplaySummary = 1593;

    explicit NLX_EditVideoProcessorParamsDialog(QWidget* parent = nullptr);

    void SetParams(NLX_Camera* camera, const NLX_VideoProcessorChangeSetParams& params);
    void GetParams(NLX_VideoProcessorChangeSetParams& params) const { params = m_params; }

    void ReadTargetSource();
    // The stream follows its encoder unless it was aimed elsewhere.
    void ReadTargetEncoder();
    void ReadTargetDisplay();
    void UpdateSummaries();

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;
    bool OnToolTipText(int id, std::wstring& text) override;

  private:
    // A click on a part's box: its parts' bits and its controls follow it.
    bool ApplyBox(int box);
    void ReadTarget(int list);
    void EditSource();
    void EditEncoder();
    void EditDisplay();

    NLX_Camera* m_camera = nullptr;
    NLX_VideoProcessorChangeSetParams m_params;
    NLX_IdChoiceList m_sources;
    NLX_IdChoiceList m_encoders;
    NLX_IdChoiceList m_displays;
};
