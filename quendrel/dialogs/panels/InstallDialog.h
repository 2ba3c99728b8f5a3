#pragma once
// The "Install Software" panel: installs the program's own software set
// (with or without new mainboard firmware) or one chosen file of a software
// type on the open device, follows the transfer it starts through the
// model's file-state events, and keeps the chosen files per device family in
// the program settings.

#include <cstdint>
#include <span>
#include <string>

#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;
class NLX_ComboBoxEnum;

// One installable software type of a device family, in list order; the
// filter is the file chooser's ("Name (*.a)|*.a||").
struct NLX_InstallSoftwareType {
    int32_t type;
    const wchar_t* name;
    const wchar_t* filter;
};

// Empty for a model without installable types.
std::span<const NLX_InstallSoftwareType> NLX_InstallSoftwareTypes(int32_t model);
bool NLX_IsMainboardCapableModel(int32_t model);

class NLX_InstallDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kBuiltIn = 1341;
    static constexpr int kMainboard = 1342;
    static constexpr int kForce = 1343;
    static constexpr int kFileLabel = 1061;
    static constexpr int kFile = 1062;
    static constexpr int kBrowse = 1063;
    static constexpr int kTypeLabel = 1064;
    static constexpr int kType = 1065;
    static constexpr int kInstall = 1066;
    static constexpr int kStatusLabel = 1196;
    static constexpr int kStatus = 1197;
    static constexpr int kProgress = 1198;
    // The UDP port a file transfer first tests.
    static constexpr int kTransferPort = 53935;

    explicit NLX_InstallDialog(QWidget* parent = nullptr);
    ~NLX_InstallDialog() override;

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnModelDetached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;

    void RefreshForCamera(NLX_Camera* device);
    void UpdateInstallButton();
    void ShowPathOfSelectedType();
    void SelectTypeOfPath();
    void UpdateStatus(NLX_Status status, int32_t state, int32_t progress);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

  private:
    NLX_Camera* Device() const;
    NLX_DeviceRecord* Record(NLX_Camera* device) const;
    NLX_ComboBoxEnum& Types() const;
    bool IsChecked(int id) const;
    void OnCheck(int id);
    void EnableFileControls(bool enable);
    void Browse();
    void Install();

    std::span<const NLX_InstallSoftwareType> m_types;
    bool m_suppress = false;
    bool m_installable = false;
    bool m_mainboardCapable = false;
};
