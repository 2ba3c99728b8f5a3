#pragma once
// The manager's one document: the list of devices the user manages, kept in
// the model in multi-device mode, with the batches of the device-operation
// manager; the ".kvxcameras" file.

#include <memory>
#include <string>

#include "core/Status.h"
#include "manager/core/DeviceOperationManager.h"
#include "platform/ui/Document.h"

class NLX_ModelController;
class NLX_QuendrelModel;

class CVostraneDoc : public ui::Document {
  public:
    CVostraneDoc(NLX_QuendrelModel& model, NLX_ModelController& controller);
    ~CVostraneDoc() override;

    // The list view hands these on from the model events it receives.
    virtual NLX_Status OnScriptStateEvent(const NLX_ModelCameraScriptStateEvent& event);
    virtual NLX_Status OnOpenEvent(const NLX_ModelCameraOpenEvent& event);
    virtual NLX_Status OnFileStateEvent(const NLX_ModelCameraFileStateEvent& event);

    bool OnNewDocument() override;
    // The model and the batches are emptied first; a file that does not
    // read leaves them empty and shows "Failed to open document.".
    bool OnOpenDocument(const std::wstring& path) override;
    // Replaces the file whole; a failure shows "Failed to save document.".
    bool OnSaveDocument(const std::wstring& path) override;
    // Asks string 181 first when a device has modified, unsaved properties.
    bool SaveModified() override;

    NLX_Status ReadDeviceListFile(const std::wstring& path);
    NLX_Status WriteDeviceListFile(const std::wstring& path);

    NLX_DeviceOperationManager& GetOperationManager() { return *m_operations; }

  protected:
    bool HoldsData() const override { return true; }
    // Deletes every batch and removes every device from the model.
    void DeleteContents() override;
    std::wstring FileFilter() const override {
        return L"KVX Vostrane (*.kvxcameras)|*.kvxcameras||";
    }
    std::wstring DefaultExtension() const override { return L"kvxcameras"; }

  private:
    NLX_QuendrelModel& m_model;
    NLX_ModelController& m_controller;
    std::unique_ptr<NLX_DeviceOperationManager> m_operations;
};
