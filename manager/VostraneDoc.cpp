#include "manager/VostraneDoc.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "camera/ConfigValidator.h"
#include "core/Buffer.h"
#include "core/Clipboard.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "deviceprops/DeviceProperties.h"
#include "manager/AddDeviceDialog.h"
#include "manager/InstallOptionsDialog.h"
#include "manager/Resources.h"
#include "manager/VostraneStrings.h"
#include "manager/VostraneView.h"
#include "manager/core/Config.h"
#include "platform/system/FileReplace.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/MessageBox.h"
#include "protocols-other/LearnOptions.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/shell/DeviceRecord.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "xml/XmlReader.h"

namespace {

using namespace vostrane;

// The properties-read state of a device object whose properties were read.
constexpr int32_t kPropertiesRead = 3;
constexpr int32_t kUdp = 0;
// Learn-status kinds.
constexpr int32_t kLearnFound = 1;
constexpr int32_t kLearnLinkStart = 2;
constexpr int32_t kLearnLinkComplete = 3;
constexpr int32_t kLearnEnd = 4;
// A device marked by the checks before a send.
constexpr int32_t kStatusRefused = 110;
constexpr wchar_t kIpConflictText[] = L"IP conflict found";

bool IsSeparator(wchar_t c) {
    return c == L',' || c == L' ' || c == L'\r' || c == L'\n';
}

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return std::wstring();
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// The address a device will use once its configuration is sent: set when it
// is a network address other than 0.0.0.0 or a serial port with a name.
bool ConfiguredAddress(const NLX_Camera& device, NLX_Address& address) {
    const NLX_DeviceProperties* properties = device.GetDeviceProperties();
    if (properties == nullptr)
        return false;
    {
        NLX_ConfigurationHold hold(properties);
        address = properties->GetAddress();
    }
    if (address.GetType() == NLX_ADDRESS_IPV4)
        return address.GetIpv4() != 0;
    return address.GetType() == NLX_ADDRESS_SERIAL && !address.GetPortName().empty();
}

void ShowFailure(const wchar_t* text, const std::wstring& caption) {
    ui::GetMessageBoxes().Show(text, caption, NLX_MB_OK | NLX_MB_ICONWARNING);
}

int32_t StartingConfigType() {
    const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    return settings != nullptr ? settings->loadSaveConfigType.value : 0;
}

// The kind of the file chosen becomes the next starting one; -1 (none
// chosen) keeps it.
void StoreConfigType(int32_t chosen) {
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (settings == nullptr)
        return;
    if (chosen >= 0)
        settings->loadSaveConfigType.value = chosen;
    NLX_TRACED(settings->Save());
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
      m_controllerOperations(controller, nullptr),
      m_operations(std::make_unique<NLX_DeviceOperationManager>()) {
    SetTitle(NLX_VostraneString(vostrane::kIdsAppTitle));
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

// ---- commands

std::vector<std::wstring> NLX_SplitAddressText(const std::wstring& text) {
    std::vector<std::wstring> pieces;
    std::wstring piece;
    for (wchar_t c : text) {
        if (!IsSeparator(c)) {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

int32_t NLX_MakeDiscoveryOptions(const std::vector<std::wstring>& pieces,
                                 NLX_LearnOptions& options) {
    int32_t made = 0;
    for (const std::wstring& piece : pieces) {
        NLX_Address address;
        if (address.ParseText(Trimmed(piece), true) != NLX_STATUS_OK)
            continue;
        address.SetTransport(kUdp);
        NLX_LearnOption option;
        if (option.Set(address, 0, L"Ethernet", false, false, false) != NLX_STATUS_OK ||
            options.Add(option) != NLX_STATUS_OK)
            continue;
        ++made;
    }
    return made;
}

bool CVostraneDoc::OnCmdMsg(int id, ui::CommandUpdate* update) {
    if (update != nullptr)
        return UpdateCommand(id, *update) || ui::Document::OnCmdMsg(id, update);
    if (id >= kIdFirstScript && id <= kIdLastScript) {
        OnRunScript(id - kIdFirstScript);
        return true;
    }
    switch (id) {
        case kIdAddDevice:
            OnAddDevice();
            return true;
        case kIdPaste:
            OnPaste();
            return true;
        case kIdRemoveDevices:
            OnRemoveDevices();
            return true;
        case kIdRefreshDevices:
            OnRefreshDevices();
            return true;
        case kIdInstallSoftware:
            OnInstallSoftware();
            return true;
        case kIdOpenConfiguration:
            OnOpenConfiguration();
            return true;
        case kIdSaveConfiguration:
            OnSaveConfiguration();
            return true;
        case kIdReadConfiguration:
            OnReadConfiguration();
            return true;
        case kIdSendConfiguration:
            OnSendConfiguration();
            return true;
        case kIdStopScripts:
            OnStopScripts();
            return true;
        case kIdCancelPending:
            OnCancelPending();
            return true;
        case kIdDeselectAll:
            OnDeselectAll();
            return true;
        case kIdSelectAll:
            OnSelectAll();
            return true;
        default:
            return ui::Document::OnCmdMsg(id, update);
    }
}

bool CVostraneDoc::UpdateCommand(int id, ui::CommandUpdate& update) const {
    const bool selected = !m_model.GetSelection().empty();
    const bool anyDevice = m_model.GetDeviceCount() != 0;
    if (id >= kIdFirstScript && id <= kIdLastScript) {
        update.Enable(anyDevice && m_model.IsBurnInScriptIndex(id - kIdFirstScript));
        return true;
    }
    switch (id) {
        case kIdAddDevice:
        case kIdPaste:
            update.Enable(!m_model.IsLearnInProgress());
            return true;
        case kIdRemoveDevices:
        case kIdInstallSoftware:
        case kIdOpenConfiguration:
        case kIdReadConfiguration:
        case kIdSendConfiguration:
        case kIdDeselectAll:
            update.Enable(selected);
            return true;
        case kIdSaveConfiguration:
            update.Enable(m_model.GetSelection().size() == 1);
            return true;
        case kIdRefreshDevices:
        case kIdStopScripts:
        case kIdSelectAll:
            update.Enable(anyDevice);
            return true;
        case kIdCancelPending:
            update.Enable(m_operations->HasBatches());
            return true;
        default:
            return false;
    }
}

int CVostraneDoc::ShowBox(int stringId, uint32_t style) {
    return ui::GetMessageBoxes().Show(NLX_VostraneString(stringId), GetTitle(), style);
}

void CVostraneDoc::FillRequest(NLX_DeviceOperationRequest& request) const {
    request.devices.AssignSelectionOrAll(m_model.GetSelection(), m_model.GetDevices());
    request.skipBusyDevices = true;
}

void CVostraneDoc::StartBatch(std::unique_ptr<NLX_DeviceOperation> operation) {
    NLX_DeviceOperationRequest request;
    FillRequest(request);
    if (!operation)
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    request.operation = std::move(operation);
    NLX_TRACED(m_operations->StartOperation(request));
}

void CVostraneDoc::OnAddDevice() {
    NLX_AddDeviceDialog dialog;
    if (dialog.DoModal() != NLX_IDOK || m_model.IsLearnInProgress())
        return;
    StartDiscovery(NLX_SplitAddressText(dialog.addressText));
}

void CVostraneDoc::OnPaste() {
    if (m_model.IsLearnInProgress()) {
        NLX_TRACE(NLX_STATUS_INVALID_CALL);
        return;
    }
    std::wstring text;
    {
        NLX_Clipboard clipboard;
        if (NLX_TRACED(clipboard.Open()) != NLX_STATUS_OK)
            return;
        const NLX_Status status = NLX_TRACED(clipboard.GetText(text));
        clipboard.Close();
        if (status != NLX_STATUS_OK)
            return;
    }
    StartDiscovery(NLX_SplitAddressText(text));
}

void CVostraneDoc::StartDiscovery(const std::vector<std::wstring>& pieces) {
    NLX_LearnOptions options;
    if (NLX_MakeDiscoveryOptions(pieces, options) == 0) {
        ShowBox(kIdsNoValidAddress, NLX_MB_OK | NLX_MB_ICONWARNING);
        NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
        return;
    }
    NLX_TRACED(m_model.FindDevices(options));
}

NLX_Status CVostraneDoc::OnLearnStatusEvent(NLX_ModelLearnStatusEvent& event) {
    switch (event.learnStatus) {
        case kLearnFound: {
            if (event.foundDevice == nullptr || !event.ownsDevice)
                return NLX_STATUS_OK;
            const bool known =
                std::any_of(m_discovered.begin(), m_discovered.end(),
                            [&](const auto& d) { return d.get() == event.foundDevice; });
            if (known)
                return NLX_FAIL(NLX_STATUS_INVALID_CALL);
            event.ownsDevice = false;
            m_discovered.emplace_back(event.foundDevice);
            return NLX_STATUS_OK;
        }
        case kLearnLinkStart:
            NLX_LOG(NLX_LOG_INFO, L"Learn - Start link '%s' - %u%% complete",
                    event.option.GetLinkAddress().GetText(), static_cast<uint32_t>(event.percent));
            return NLX_STATUS_OK;
        case kLearnLinkComplete:
            NLX_LOG(NLX_LOG_INFO, L"Learn - Complete link '%s' - %u%% complete",
                    event.option.GetLinkAddress().GetText(), static_cast<uint32_t>(event.percent));
            return NLX_STATUS_OK;
        case kLearnEnd:
            OnDiscoveryEnd();
            return NLX_STATUS_OK;
        default:
            return NLX_STATUS_OK;
    }
}

void CVostraneDoc::OnDiscoveryEnd() {
    m_model.SetSelection({});
    for (std::unique_ptr<NLX_Camera>& device : m_discovered) {
        NLX_Camera* added = device.get();
        if (NLX_TRACED(m_model.AddDevice(std::move(device))) == NLX_STATUS_OK)
            m_model.AddToSelection(added);
    }
    m_discovered.clear();
    m_model.ClearLearnInProgress();
    OnRefreshDevices();
}

void CVostraneDoc::OnRemoveDevices() {
    NLX_OperationDeviceSet removed;
    removed.AssignSelection(m_model.GetSelection());
    if (removed.IsEmpty())
        return;
    for (NLX_Camera* device : removed) {
        if (!HasModifiedProperties(*device))
            continue;
        if (ShowBox(kIdsPropertiesModifiedDelete, NLX_MB_YESNO | NLX_MB_ICONQUESTION) != NLX_IDYES)
            return;
        break;
    }
    m_operations->RemoveDevices(removed);
    const std::vector<NLX_Camera*> devices = m_model.GetDevices();
    const auto last = std::find(devices.begin(), devices.end(), m_model.GetSelection().back());
    const size_t position = static_cast<size_t>(last - devices.begin());
    for (NLX_Camera* device : removed) NLX_TRACED(m_model.CloseDevice(device));
    const std::vector<NLX_Camera*> remaining = m_model.GetDevices();
    if (!remaining.empty() && last != devices.end())
        m_model.SetSelection({remaining[std::min(position, remaining.size() - 1)]});
    SetModifiedFlag();
}

void CVostraneDoc::OnRefreshDevices() {
    const bool control = (ui::GetKeyState(ui::vk::kControl) & 0x8000) != 0;
    const int32_t mode =
        control ? NLX_DeviceOperationRefresh::kFull : NLX_DeviceOperationRefresh::kNormal;
    StartBatch(
        std::unique_ptr<NLX_DeviceOperation>(new (std::nothrow) NLX_DeviceOperationRefresh(mode)));
}

void CVostraneDoc::OnInstallSoftware() {
    NLX_InstallOptionsDialog dialog;
    if (dialog.DoModal() != NLX_IDOK)
        return;
    const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    NLX_SoftwareInstallRequest request;
    request.UseBuiltInSoftware(settings != nullptr && settings->installAutoMainboard.value != 0);
    request.SetIncludeConfiguration(false);
    request.SetOption(settings != nullptr && settings->installAutoAllFiles.value != 0);
    StartBatch(std::unique_ptr<NLX_DeviceOperation>(
        new (std::nothrow) NLX_DeviceOperationInstall(&m_controllerOperations, request)));
}

void CVostraneDoc::OnOpenConfiguration() {
    NLX_AppBaseUI* application = NLX_AppBaseUI::Instance();
    if (application == nullptr || m_model.GetSelection().empty())
        return;
    StoreConfigType(application->OpenConfigurationFile(StartingConfigType(), false, nullptr));
}

void CVostraneDoc::OnSaveConfiguration() {
    NLX_AppBaseUI* application = NLX_AppBaseUI::Instance();
    if (application == nullptr || m_model.GetSelection().empty())
        return;
    StoreConfigType(application->SaveConfigurationFile(StartingConfigType()));
}

void CVostraneDoc::OnReadConfiguration() {
    StartBatch(std::unique_ptr<NLX_DeviceOperation>(new (
        std::nothrow) NLX_DeviceOperationReadOrSendConfiguration(&m_controllerOperations, true)));
}

void CVostraneDoc::SetDeviceStatus(NLX_Camera* device, const std::wstring& text, int32_t code) {
    NLX_DeviceRecord* record = nullptr;
    if (NLX_TRACED(m_model.GetDeviceRecord(device, record)) != NLX_STATUS_OK || record == nullptr)
        return;
    NLX_SetDeviceStatus(text, *record, code);
}

bool CVostraneDoc::CheckAddressConflicts(const NLX_OperationDeviceSet& devices) {
    bool conflict = false;
    for (auto a = devices.begin(); a != devices.end(); ++a) {
        NLX_Address first;
        if (!ConfiguredAddress(**a, first))
            continue;
        for (auto b = std::next(a); b != devices.end(); ++b) {
            NLX_Address second;
            if (!ConfiguredAddress(**b, second) || second.GetType() != first.GetType() ||
                second.GetText() != first.GetText())
                continue;
            SetDeviceStatus(*a, kIpConflictText, kStatusRefused);
            SetDeviceStatus(*b, kIpConflictText, kStatusRefused);
            conflict = true;
        }
    }
    if (conflict)
        ShowBox(kIdsIpConflict, NLX_MB_OK | NLX_MB_ICONWARNING);
    return !conflict;
}

bool CVostraneDoc::CheckConfigurations(const NLX_OperationDeviceSet& devices) {
    bool errors = false;
    for (NLX_Camera* device : devices) {
        NLX_ConfigValidator validator;
        validator.Validate(*device, NLX_CONFIG_VALIDATE_ALL);
        if (!validator.HasErrors())
            continue;
        SetDeviceStatus(device, validator.FormatErrors(nullptr), kStatusRefused);
        errors = true;
    }
    if (errors)
        ShowBox(kIdsConfigurationError, NLX_MB_OK | NLX_MB_ICONWARNING);
    return !errors;
}

void CVostraneDoc::OnSendConfiguration() {
    NLX_DeviceOperationRequest request;
    FillRequest(request);
    if (!CheckAddressConflicts(request.devices) || !CheckConfigurations(request.devices))
        return;
    request.operation.reset(new (std::nothrow) NLX_DeviceOperationReadOrSendConfiguration(
        &m_controllerOperations, false));
    if (!request.operation)
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_TRACED(m_operations->StartOperation(request));
}

void CVostraneDoc::OnRunScript(int32_t index) {
    StartBatch(std::unique_ptr<NLX_DeviceOperation>(
        new (std::nothrow) NLX_DeviceOperationRunScript(&m_controllerOperations, index)));
}

void CVostraneDoc::OnStopScripts() {
    NLX_OperationDeviceSet devices;
    devices.AssignSelectionOrAll(m_model.GetSelection(), m_model.GetDevices());
    for (NLX_Camera* device : devices) {
        // A device without a running script answers 108.
        device->StopScript(NLX_CAMERA_SCRIPT_STOP_WAIT_MS);
    }
}

void CVostraneDoc::OnCancelPending() {
    NLX_OperationDeviceSet devices;
    devices.AssignSelectionOrAll(m_model.GetSelection(), m_model.GetDevices());
    NLX_TRACED(m_operations->CancelPending(devices));
}

void CVostraneDoc::OnDeselectAll() {
    m_model.SetSelection({});
}

void CVostraneDoc::OnSelectAll() {
    m_model.SetSelection(m_model.GetDevices());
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
        if (ShowBox(vostrane::kIdsPropertiesModifiedExit, NLX_MB_YESNO | NLX_MB_ICONWARNING) !=
            NLX_IDYES)
            return false;
        break;
    }
    return ui::Document::SaveModified();
}

NLX_Status CVostraneDoc::ReadDeviceListFile(const std::wstring& path) {
    std::string bytes;
    const NLX_Status status = NLX_ReadXmlDocumentFile(path, bytes);
    if (status != NLX_STATUS_OK)
        return status;
    return ReadDeviceList(bytes);
}

NLX_Status CVostraneDoc::ReadDeviceList(std::string_view bytes) {
    NLX_Config config;
    NLX_Status status = NLX_ReadDeviceListDocument(bytes, config);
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
