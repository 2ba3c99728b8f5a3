#pragma once
// The manager's one document: the list of devices the user manages, kept in
// the model in multi-device mode, with the batches of the device-operation
// manager; the ".kvxcameras" file.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"
#include "manager/core/DeviceOperationManager.h"
#include "manager/core/ModelControllerOperations.h"
#include "platform/ui/Document.h"

class NLX_Camera;
class NLX_LearnOptions;
class NLX_ModelController;
class NLX_ModelLearnStatusEvent;
class NLX_QuendrelModel;

// The pieces of an address text: split at commas, blanks and line breaks,
// empty pieces left out.
std::vector<std::wstring> NLX_SplitAddressText(const std::wstring& text);
// One discovery option per piece that parses as an address: UDP, the link
// "Ethernet" and the maker's protocol. The count of options made.
int32_t NLX_MakeDiscoveryOptions(const std::vector<std::wstring>& pieces,
                                 NLX_LearnOptions& options);

class CVostraneDoc : public ui::Document {
  public:
    CVostraneDoc(NLX_QuendrelModel& model, NLX_ModelController& controller);
    ~CVostraneDoc() override;

    // The list view hands these on from the model events it receives.
    virtual NLX_Status OnScriptStateEvent(const NLX_ModelCameraScriptStateEvent& event);
    virtual NLX_Status OnOpenEvent(const NLX_ModelCameraOpenEvent& event);
    virtual NLX_Status OnFileStateEvent(const NLX_ModelCameraFileStateEvent& event);
    // A found device is kept until the discovery ends; then the devices
    // found are added, become the selection and are refreshed.
    virtual NLX_Status OnLearnStatusEvent(NLX_ModelLearnStatusEvent& event);

    // The commands of the Device and Edit menus with their update rules.
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;
    void OnAddDevice();
    void OnPaste();
    // Starts a discovery over the pieces that parse; without any, string 17.
    void StartDiscovery(const std::vector<std::wstring>& pieces);
    void OnRemoveDevices();
    void OnRefreshDevices();
    void OnInstallSoftware();
    void OnOpenConfiguration();
    void OnSaveConfiguration();
    void OnReadConfiguration();
    // Refused with string 459 when two devices are configured for the same
    // address, with string 460 when a configuration has errors; the devices
    // concerned show the reason.
    void OnSendConfiguration();
    void OnRunScript(int32_t index);
    void OnStopScripts();
    void OnCancelPending();
    void OnDeselectAll();
    void OnSelectAll();

    bool OnNewDocument() override;
    // The model and the batches are emptied first; a file that does not
    // read leaves them empty and shows "Failed to open document.".
    bool OnOpenDocument(const std::wstring& path) override;
    // Replaces the file whole; a failure shows "Failed to save document.".
    bool OnSaveDocument(const std::wstring& path) override;
    // Asks string 181 first when a device has modified, unsaved properties.
    bool SaveModified() override;

    NLX_Status ReadDeviceListFile(const std::wstring& path);
    // The devices of a ".kvxcameras" document's bytes join the model.
    NLX_Status ReadDeviceList(std::string_view bytes);
    NLX_Status WriteDeviceListFile(const std::wstring& path);

    NLX_DeviceOperationManager& GetOperationManager() { return *m_operations; }

  protected:
    bool HoldsData() const override { return true; }
    // Deletes every batch and removes every device from the model.
    void DeleteContents() override;
    std::wstring FileFilter() const override {
        return L"Vostrane Files (*.kvxcameras)|*.kvxcameras||";
    }
    std::wstring DefaultExtension() const override { return L"kvxcameras"; }

  private:
    bool UpdateCommand(int id, ui::CommandUpdate& update) const;
    // A batch over the selection (or every device) without the busy ones;
    // null (traced 102) runs the request without an operation.
    void StartBatch(std::unique_ptr<NLX_DeviceOperation> operation);
    void FillRequest(NLX_DeviceOperationRequest& request) const;
    void SetDeviceStatus(NLX_Camera* device, const std::wstring& text, int32_t code);
    // The checks of Send; true when the devices may go.
    bool CheckAddressConflicts(const NLX_OperationDeviceSet& devices);
    bool CheckConfigurations(const NLX_OperationDeviceSet& devices);
    void OnDiscoveryEnd();
    int ShowBox(int stringId, uint32_t style);

    NLX_QuendrelModel& m_model;
    NLX_ModelController& m_controller;
    NLX_ModelControllerOperations m_controllerOperations;
    std::unique_ptr<NLX_DeviceOperationManager> m_operations;
    // Taken over from the learn's events until it ends.
    std::vector<std::unique_ptr<NLX_Camera>> m_discovered;
};
