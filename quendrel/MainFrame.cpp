#include "quendrel/MainFrame.h"

#include <QCloseEvent>

#include "camera/Camera.h"
#include "core/Format.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "platform/ui/QtString.h"
#include "quendrel/Resources.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/shell/WindowPlacement.h"

namespace {

std::wstring LoadString(int id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

std::wstring DeviceName(NLX_Camera& device) {
    std::wstring name;
    if (NLX_DeviceProperties* properties = device.GetDeviceProperties()) {
        NLX_LockObject hold(properties->GetLock());
        name = properties->GetDeviceName();
    }
    if (!name.empty())
        return name;
    name = LoadString(quendrel::kIdsUnnamedDevice);
    const std::wstring model = device.GetModelDescription();
    if (!model.empty())
        name += L" '" + model + L"'";
    return name;
}

}  // namespace

std::wstring NLX_MainFrameTitle(NLX_Camera* device) {
    const std::wstring title = LoadString(quendrel::kIdsAppTitle);
    if (device == nullptr)
        return title;
    NLX_Address address;
    if (NLX_CameraLinkParams* link = device->GetLinkParams())
        address = link->GetAddress();
    const std::wstring protocol = NLX_MessageProtocolText(device->GetProtocol());
    // A device without a link (the simulated one) has only its protocol to show.
    if (!address.IsSet())
        return NLX_Format(L"%S -- %S (%S)", title, DeviceName(*device), protocol);
    const std::wstring broadcast =
        address.IsBroadcast() ? L" " + LoadString(quendrel::kIdsBroadcast) : std::wstring();
    return NLX_Format(L"%S -- %S (%S %S/%S%S)", title, DeviceName(*device), address.GetPortName(),
                      protocol, NLX_EthernetTransportText(address.GetTransport()), broadcast);
}

CMainFrame::CMainFrame(NLX_ProgramSettings& settings, ui::CommandTarget& application)
    : m_settings(settings) {
    SetCommandRoute({&application});
}

CMainFrame::~CMainFrame() {
    m_attachment.AttachModel(nullptr, nullptr);
}

void CMainFrame::StartUp() {
    NLX_RestoreWindowPlacement(m_settings, *this);
}

void CMainFrame::UpdateTitle(NLX_Camera* device) {
    setWindowTitle(ui::ToQString(NLX_MainFrameTitle(device)));
}

NLX_Status CMainFrame::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == NLX_MODEL_SETTING_SELECTION ||
        event.setting == NLX_MODEL_SETTING_CONFIGURATION) {
        NLX_QuendrelModel* model = m_attachment.GetModel();
        UpdateTitle(model ? model->GetCamera() : nullptr);
    }
    return NLX_STATUS_OK;
}

void CMainFrame::OnModelAttached(NLX_QuendrelModel* model) {
    model->GetSettingEventSource().AddSink(&m_attachment);
}

void CMainFrame::OnModelDetached(NLX_QuendrelModel* model) {
    model->GetSettingEventSource().RemoveSink(&m_attachment);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    NLX_SaveWindowPlacement(m_settings, *this);
    ui::Frame::closeEvent(event);
}
