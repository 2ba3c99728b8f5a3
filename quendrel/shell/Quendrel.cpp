/*
 * Turns an automation request into a connected device, and brings the right window to the front.
 * SelectDevice first asks for the model and whether the controller is busy, then has
 * NLX_MakeSelectDeviceOption check and translate the raw arguments through ParseLink. After that
 * it closes the open device, registers the link and starts a learn with a single option. The learn
 * goes on after the call has returned, so a result of 0 means started, not connected.
 * ActivateWindow is independent of this and touches Qt windows alone.
 */
#include "quendrel/shell/Quendrel.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cwctype>

#include "comms/IoHandleSocket.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "platform/automation/AutomationNames.h"
#include "protocols-other/LearnOptions.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/shell/QuendrelModel.h"

namespace {

constexpr int32_t kLastProtocol = 21;
constexpr wchar_t kEthernet[] = L"ethernet";

// The whole text has to match after lowering, so "ETHERNET" passes while "ethernet 1" does not and
// is then read as a serial link.
bool IsEthernet(const std::wstring& link) {
    std::wstring lower(link);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return lower == kEthernet;
}

bool IsKnownTransport(int32_t transport) {
    return transport == NLX_TRANSPORT_UDP || transport == NLX_TRANSPORT_TCP ||
           transport == NLX_TRANSPORT_SERIAL || transport == NLX_TRANSPORT_TCP_TLS;
}

// A decimal number and nothing else.
bool ParseDecimal(const std::wstring& text, int32_t& value) {
    // Nine digits at most keeps the value at or below 999999999, which fits an int32_t, so stol
    // cannot throw for range. The empty test is needed because all_of is true for an empty text.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return false;
    value = static_cast<int32_t>(std::stol(text));
    return true;
}

// The two texts change roles with the link. For Ethernet the address text is parsed and commLink
// is just the keyword; for serial commLink is parsed as the port and the text is the device's
// number on it, so "3" becomes device address 3.
NLX_Status ParseLink(const std::wstring& commLink, const std::wstring& text, NLX_Address& address,
                     NLX_CommLink& link) {
    if (IsEthernet(commLink)) {
        NLX_Status status = address.ParseText(text, false);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (address.GetType() != NLX_ADDRESS_IPV4)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        link.SetAnyAdapter();
        return NLX_STATUS_OK;
    }
    NLX_Status status = address.ParseText(commLink, false);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    int32_t deviceAddress = 0;
    if (address.GetType() != NLX_ADDRESS_SERIAL || !ParseDecimal(text, deviceAddress))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    status = address.SetDeviceAddress(deviceAddress);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    link.SetSerial(address.GetPortName());
    return NLX_STATUS_OK;
}

// For failures alone: any status other than the invalid parameter one, even OK, comes out as
// kResultFail.
int32_t ResultOf(NLX_Status status) {
    return status == NLX_STATUS_INVALID_PARAMETER ? automation::kResultInvalidArgument
                                                  : automation::kResultFail;
}

}  // namespace

// The link is filled before the option, so after a failure the outputs may be partly set and must
// not be used.
NLX_Status NLX_MakeSelectDeviceOption(int32_t protocol, int32_t transport,
                                      const std::wstring& commLink, const std::wstring& address,
                                      NLX_LearnOption& option, NLX_CommLink& link) {
    if (protocol < 0 || protocol > kLastProtocol || !IsKnownTransport(transport))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Address parsed;
    NLX_Status status = ParseLink(commLink, address, parsed, link);
    if (status != NLX_STATUS_OK)
        return status;
    parsed.SetTransport(transport);
    status = option.Set(parsed, protocol, commLink, false, true, false);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

int32_t NLX_Quendrel::SelectDevice(int32_t protocol, int32_t transport,
                                   const std::wstring& commLink, const std::wstring& address) {
    // This test has to come before IsBusy, which uses the model without checking it.
    NLX_QuendrelModel* model = m_application.GetModel();
    if (model == nullptr)
        return automation::kResultFail;
    if (IsBusy())
        return automation::kResultRejected;
    NLX_LearnOption option;
    NLX_CommLink link;
    NLX_Status status =
        NLX_MakeSelectDeviceOption(protocol, transport, commLink, address, option, link);
    if (status != NLX_STATUS_OK)
        return ResultOf(status);
    if (NLX_Camera* open = model->GetCamera())
        model->CloseDevice(open);
    model->AddLink(link);
    // Learn accepts exactly one option and refuses a list of any other length.
    NLX_LearnOptions options;
    options.Add(option);
    status = model->Learn(options, nullptr);
    if (status != NLX_STATUS_OK)
        return ResultOf(NLX_FAIL(status));
    return automation::kResultOk;
}

bool NLX_Quendrel::IsBusy() const {
    if (QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
        return true;
    NLX_QuendrelModel* model = m_application.GetModel();
    if (model->IsConnectPending())
        return true;
    // Asking about a transfer creates the device's record if it has none yet.
    NLX_Camera* open = model->GetCamera();
    return open != nullptr && model->IsFileTransferRunning(open);
}

int32_t NLX_Quendrel::ActivateWindow(int32_t callingThreadId) {
    // A thread id means nothing in another process; it is only noted.
    NLX_LOG(NLX_LOG_DEV, L"Automation - ActivateWindow from thread %d", callingThreadId);
    if (m_mainWindow == nullptr)
        return automation::kResultOk;
    // A modal dialog wins over a popup, and either wins over the main window, which could not take
    // input while a modal dialog is up.
    QWidget* popup = QApplication::activeModalWidget();
    if (popup == nullptr)
        popup = QApplication::activePopupWidget();
    QWidget* target = popup != nullptr ? popup : m_mainWindow;
    if (target == m_mainWindow) {
        // Clearing just the minimized bit keeps the others, so a maximized window comes back
        // maximized.
        m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
        m_mainWindow->show();
    }
    target->raise();
    target->activateWindow();
    return automation::kResultOk;
}
