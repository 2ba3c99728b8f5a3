#include "manager/VostraneDoc.h"

#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Buffer.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "manager/Resources.h"
#include "manager/core/Config.h"
#include "platform/system/FileReplace.h"
#include "platform/ui/MessageBox.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"
#include "xml/XmlReader.h"

namespace {

// The properties-read state of a device object whose properties were read.
constexpr int32_t kPropertiesRead = 3;

void ShowFailure(const wchar_t* text, const std::wstring& caption) {
    ui::GetMessageBoxes().Show(text, caption, NLX_MB_OK | NLX_MB_ICONWARNING);
}

bool HasModifiedProperties(const NLX_Camera& device) {
    const NLX_DeviceProperties* properties = device.GetDeviceProperties();
    if (properties == nullptr)
        return false;
    NLX_LockObject hold(properties->GetLock());
    return properties->IsModified(true);
}

}  // namespace

CVostraneDoc::CVostraneDoc(NLX_QuendrelModel& model, NLX_ModelController& controller)
    : m_model(model),
      m_controller(controller),
      m_operations(std::make_unique<NLX_DeviceOperationManager>()) {
    std::wstring title;
    NLX_LoadStringResource(vostrane::kIdsAppTitle, title);
    SetTitle(title);
}

CVostraneDoc::~CVostraneDoc() = default;

NLX_Status CVostraneDoc::OnScriptStateEvent(const NLX_ModelCameraScriptStateEvent& event) {
    return m_operations->OnScriptStateEvent(event);
}

NLX_Status CVostraneDoc::OnOpenEvent(const NLX_ModelCameraOpenEvent& event) {
    return m_operations->OnOpenEvent(event);
}

NLX_Status CVostraneDoc::OnFileStateEvent(const NLX_ModelCameraFileStateEvent& event) {
    return m_operations->OnFileStateEvent(event);
}

void CVostraneDoc::DeleteContents() {
    m_operations = std::make_unique<NLX_DeviceOperationManager>();
    m_model.CloseAllDevices();
}

bool CVostraneDoc::OnNewDocument() {
    return ui::Document::OnNewDocument();
}

bool CVostraneDoc::OnOpenDocument(const std::wstring& path) {
    ui::Document::OnOpenDocument(path);
    const NLX_Status status = ReadDeviceListFile(path);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        SetPathName(L"");
        ShowFailure(L"Failed to open document.", GetTitle());
        return false;
    }
    return true;
}

bool CVostraneDoc::OnSaveDocument(const std::wstring& path) {
    const NLX_Status status = WriteDeviceListFile(path);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        ShowFailure(L"Failed to save document.", GetTitle());
        return false;
    }
    return ui::Document::OnSaveDocument(path);
}

bool CVostraneDoc::SaveModified() {
    for (NLX_Camera* device : m_model.GetDevices()) {
        if (!HasModifiedProperties(*device))
            continue;
        std::wstring question;
        NLX_LoadStringResource(vostrane::kIdsPropertiesModifiedExit, question);
        if (ui::GetMessageBoxes().Show(question, GetTitle(), NLX_MB_YESNO | NLX_MB_ICONWARNING) !=
            NLX_IDYES)
            return false;
        break;
    }
    return ui::Document::SaveModified();
}

NLX_Status CVostraneDoc::ReadDeviceListFile(const std::wstring& path) {
    NLX_BufferDiskFile file;
    NLX_Status status = file.Open(path, NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::string bytes;
    char chunk[16384];
    for (;;) {
        uint32_t count = sizeof(chunk);
        status = file.Read(chunk, count);
        if (status == NLX_STATUS_FILE_END_OF_FILE || (status == NLX_STATUS_OK && count == 0))
            break;
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        bytes.append(chunk, count);
        if (bytes.size() > NLX_XML_MAX_DOCUMENT_BYTES)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    file.Close();
    NLX_Config config;
    status = NLX_ReadDeviceListDocument(bytes, config);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (std::unique_ptr<NLX_Camera>& device : config.devices) {
        if (NLX_DeviceProperties* properties = device->GetDeviceProperties()) {
            NLX_ConfigurationHold hold(properties);
            properties->SetPropertiesRead(kPropertiesRead);
        }
        status = m_model.AddDevice(std::move(device));
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    config.devices.clear();
    const std::vector<NLX_Camera*> devices = m_model.GetDevices();
    if (!devices.empty())
        m_model.SetCurrentDevice(devices.front());
    return NLX_STATUS_OK;
}

NLX_Status CVostraneDoc::WriteDeviceListFile(const std::wstring& path) {
    std::string bytes;
    NLX_Status status = NLX_WriteDeviceListDocument(m_model.GetDevices(), bytes);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const int error = NLX_ReplaceFile(NLX_FileSystemPath(path), bytes, NLX_FILE_MODE_PRIVATE);
    if (error != 0) {
        std::wstring text;
        NLX_GetWindowsErrorText(error, text);
        NLX_LOG(NLX_LOG_DEV, L"BufferDiskFile - Failed to open file '%s' (%s)", path, text);
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    }
    return NLX_STATUS_OK;
}
