/*
 * Asks the controller over the session bus to select a device and then to show its window, and
 * turns failures into message boxes. Both calls block in turn. A bus error ends the sequence at
 * once, while a refusal by the controller is shown and the window is still activated.
 */
#include "platform/automation/LaunchQuendrel.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusPendingReply>
#include <QString>
#include <string>

#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/automation/ApplicationProxy.h"
#include "platform/automation/AutomationNames.h"

namespace {

constexpr wchar_t kNotRegisteredText[] =
    L"An error occurred while launching KVX Quendrel.  KVX Quendrel is not registered properly "
    L"for D-Bus automation on this computer.\n\nThe registration process is usually performed "
    L"during software installation but may be performed manually by a user with administrative "
    L"privileges.\n\nFor more information, please click F1 to view the documentation.";
constexpr wchar_t kLaunchErrorText[] = L"An error occurred while launching KVX Quendrel:\n\n";
constexpr wchar_t kRejectedText[] =
    L"KVX Quendrel did not accept the request to connect to the device.  This may happen if it "
    L"is already connecting to a device or if it is waiting for user input.\n\nAfter you close "
    L"this window, KVX Quendrel will be activated.  If it is showing a message please review and "
    L"dismiss the message then try again.";
constexpr wchar_t kConnectErrorText[] = L"An error occurred during the connection request:\n\n%s";

// Without user-interface services the text is dropped, and the caller still gets its failure
// status.
void Show(const std::wstring& text) {
    if (NLX_UIServices* services = NLX_GetUIServices())
        services->MessageBox(text, L"", NLX_MB_OK);
}

// An unknown service means the bus found neither a running owner nor a way to start one, so that
// case gets the registration text. Other errors show the bus error's name and message.
std::wstring BusErrorText(const QDBusError& error) {
    if (error.type() == QDBusError::ServiceUnknown)
        return kNotRegisteredText;
    const std::wstring message = error.message().toStdWString();
    return kLaunchErrorText + error.name().toStdWString() + L" - " +
           (message.empty() ? std::wstring(L"Unknown error") : message);
}

// A known code takes its text from the result table; other codes go to the Windows error lookup.
std::wstring ResultText(int32_t code) {
    if (code == automation::kResultRejected)
        return kRejectedText;
    std::wstring codeText;
    if (const automation::ResultName* row = automation::FindResult(code))
        codeText = row->text;
    else
        NLX_GetWindowsErrorText(code, codeText);
    std::wstring text = kConnectErrorText;
    text.replace(text.find(L"%s"), 2, codeText);
    return text;
}

}  // namespace

NLX_Status NLX_LaunchQuendrel(const NLX_Address& address, int32_t protocol, int timeoutMs) {
    ComKvxQuendrelApplicationInterface proxy(QString::fromLatin1(automation::kServiceName),
                                             QString::fromLatin1(automation::kObjectPath),
                                             QDBusConnection::sessionBus());
    // The bound applies to each call separately, so with 25000 ms the two waits can last 50
    // seconds together.
    proxy.setTimeout(timeoutMs);
    QDBusPendingReply<int> selected =
        proxy.SelectDevice(protocol, address.GetTransport(), QStringLiteral("Ethernet"),
                           QString::fromStdWString(address.GetText()));
    selected.waitForFinished();
    if (selected.isError()) {
        Show(BusErrorText(selected.error()));
        return NLX_STATUS_OPERATION_FAILED;
    }
    NLX_Status result = NLX_STATUS_OK;
    // Failure codes have the top bit set and so are negative as signed values: 0x80070057 arrives
    // as -2147024809.
    if (selected.value() < 0) {
        Show(ResultText(selected.value()));
        result = NLX_STATUS_OPERATION_FAILED;
    }
    // Runs after a refusal too, because the rejection text promises that the window will be
    // activated.
    QDBusPendingReply<int> activated = proxy.ActivateWindow(static_cast<int32_t>(gettid()));
    activated.waitForFinished();
    if (activated.isError()) {
        Show(BusErrorText(activated.error()));
        return NLX_STATUS_OPERATION_FAILED;
    }
    return result;
}
