#include "deviceprops/CameraActionSendEmail.h"

#include <unistd.h>

#include <atomic>
#include <deque>
#include <memory>
#include <new>

#include "comms/User.h"
#include "core/Buffer.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "core/Process.h"
#include "core/SettingsQuendrel.h"
#include "core/SplitWideString.h"
#include "core/StringConvert.h"
#include "deviceprops/DevicePropertiesServers.h"
#include "deviceprops/MailOutbox.h"
#include "deviceprops/ValueXml.h"
#include "video/VideoOverlayObject.h"
#include "xml/TokenTables.h"

namespace {

namespace Id = NLX_TokenCameraActionSendEmailId;

// The child elements in their written order.
struct TextChild {
    int32_t element;
    std::wstring NLX_EmailTexts::*field;
};

constexpr TextChild kTextChildren[] = {
    {Id::serverid, &NLX_EmailTexts::serverId},
    {Id::from, &NLX_EmailTexts::from},
    {Id::to, &NLX_EmailTexts::to},
    {Id::subject, &NLX_EmailTexts::subject},
    {Id::message, &NLX_EmailTexts::message},
};

std::wstring NLX_EmailTexts::*FieldOf(int32_t element) {
    for (const TextChild& child : kTextChildren) {
        if (child.element == element)
            return child.field;
    }
    return nullptr;
}

}  // namespace

NLX_Status NLX_CameraActionSendEmail::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenCameraActionSendEmail token;
    const NLX_Status status = NLX_ReadValueChildren(reader, parent, token, [&](NLX_Token& child) {
        std::wstring NLX_EmailTexts::*field = FieldOf(child.Id());
        if (field == nullptr)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        m_texts.*field = child.Text();
        return child.ReadEndElement(reader);
    });
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_CameraActionSendEmail::Write(NLX_XmlWriter& writer) const {
    NLX_TokenCameraActionSendEmail token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(Id::sendemail).WriteStartElement();
    for (const TextChild& child : kTextChildren) {
        if (status != NLX_STATUS_OK)
            break;
        status = token.SetElementString(child.element, m_texts.*(child.field)).WriteElement();
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_CameraAction* NLX_CameraActionSendEmail::Clone() const {
    return new (std::nothrow) NLX_CameraActionSendEmail(*this);
}

namespace {

// The mail client's program, trust file and longest wait (ms).
struct ClientSettings {
    std::wstring program = L"/usr/bin/msmtp";
    std::wstring trustFile = L"/etc/ssl/certs/ca-certificates.crt";
    int timeoutMs = 60000;
};

ClientSettings GetClientSettings() {
    ClientSettings client;
    if (const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance()) {
        client.program = settings->mailClientPath.value;
        client.trustFile = settings->mailTrustFile.value;
        client.timeoutMs = settings->mailClientTimeout.value;
    }
    return client;
}

// A control character in a value of the settings file would start a line
// of its own (a "passwordeval" line is run by the client).
bool HasControlCharacter(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

// 7-bit text with "?" for what is not; in a header line CR and LF become
// "?" too, so a text cannot add a header or a recipient.
std::string MailText(const std::wstring& text, bool header) {
    std::string out;
    NLX_WideToAscii(text, out, NLX_CONVERT_REPLACE_SILENT);
    if (header) {
        for (char& c : out) {
            if (c == '\r' || c == '\n')
                c = '?';
        }
    }
    return out;
}

// The envelope sender of the From text: the address between "<" and ">"
// when there is one, else the whole text without blanks around it. Only a
// 7-bit address without blanks, quotes, backslashes or control characters
// goes into the settings file, where it stands in double quotes; "%" is
// refused too, since the client replaces "%U", "%H" and the like there.
bool EnvelopeSender(const std::wstring& from, std::string& sender) {
    std::wstring address = from;
    const size_t open = address.rfind(L'<');
    const size_t close = address.rfind(L'>');
    if (open != std::wstring::npos && close != std::wstring::npos && close > open)
        address = address.substr(open + 1, close - open - 1);
    const size_t first = address.find_first_not_of(L" \t");
    const size_t last = address.find_last_not_of(L" \t");
    address =
        first == std::wstring::npos ? std::wstring() : address.substr(first, last - first + 1);
    if (address.empty() || address.find(L'@') == std::wstring::npos)
        return false;
    for (wchar_t c : address) {
        if (c <= 0x20 || c >= 0x7F || c == L'"' || c == L'\\' || c == L'%' || c == L'<' ||
            c == L'>')
            return false;
    }
    return NLX_WideToAscii(address, sender, NLX_CONVERT_REPLACE) == NLX_STATUS_OK;
}

// A copy of the "smtp" entry with the id, taken under the group's lock.
bool FindMailServer(const NLX_CameraActionTarget& camera, const std::wstring& id,
                    NLX_DevicePropertiesServerConfig& server) {
    NLX_DevicePropertiesServers* servers = camera.GetServers();
    if (servers == nullptr)
        return false;
    NLX_LockObject hold(servers->GetLock());
    const NLX_DevicePropertiesServerConfig* entry = servers->FindById(id);
    if (entry == nullptr || entry->GetType() != NLX_SERVER_TYPE_SMTP)
        return false;
    server = *entry;
    return true;
}

// The decimal port 1..65535 of the whole text; the number read for the
// message otherwise.
bool ParsePort(const std::wstring& text, uint32_t& port) {
    uint64_t value = 0;
    size_t digits = 0;
    for (; digits < text.size() && text[digits] >= L'0' && text[digits] <= L'9'; ++digits) {
        if (value <= 0xFFFFFFFFu)
            value = value * 10 + static_cast<uint64_t>(text[digits] - L'0');
    }
    port = static_cast<uint32_t>(value > 0xFFFFFFFFu ? 0xFFFFFFFFu : value);
    return digits == text.size() && value >= 1 && value <= 65535;
}

// Host and port of the server URL: the authority without user information
// (its port included), else the whole URL text, cut at ":".
NLX_Status GetHostAndPort(const NLX_Url& url, std::wstring& host, uint32_t& port) {
    std::wstring text = url.GetHostAndPort();
    if (text.empty())
        text = url.GetText();
    if (text.empty()) {
        NLX_LOG(NLX_LOG_ERROR, L"Action - Email server URL '%S' is not valid", url.GetText());
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    std::deque<std::wstring> pieces;
    NLX_SplitWideString(text, pieces, L":");
    if (pieces.empty()) {
        NLX_LOG(NLX_LOG_ERROR, L"Action - Email server host '%S' is not valid", text);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    host = pieces[0];
    port = NLX_EMAIL_DEFAULT_PORT;
    if (pieces.size() > 1 && !pieces[1].empty() && !ParsePort(pieces[1], port)) {
        NLX_LOG(NLX_LOG_ERROR, L"Action - Email server port %u is not valid", port);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

// The file name with a part that no other mail of any process has:
// "name-<process>-<count>" before the extension.
std::wstring OwnFileName(const wchar_t* name) {
    static std::atomic<uint64_t> count{0};
    std::wstring text = name;
    const size_t dot = text.rfind(L'.');
    const size_t at = dot == std::wstring::npos || dot == 0 ? text.size() : dot;
    text.insert(at, L"-" + std::to_wstring(::getpid()) + L"-" + std::to_wstring(++count));
    return text;
}

// Ends the client when it still runs and removes the mail's two files, on
// every path out of Send.
class HandOver {
  public:
    HandOver() = default;
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;
    ~HandOver() {
        if (m_client.IsRunning() && m_client.Terminate() != NLX_STATUS_OK)
            NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
        m_client.Close();
        for (const NLX_FilePath* path : {&settingsPath, &messagePath}) {
            if (!path->empty())
                NLX_BufferDiskFile::RemoveFile(*path, true);
        }
        NLX_SecureClearString(settings);
    }

    NLX_Process& Client() { return m_client; }
    NLX_FilePath settingsPath;
    NLX_FilePath messagePath;
    std::string settings;  // the settings file's text, cleared at the end

  private:
    NLX_Process m_client;
};

NLX_Status RunClient(NLX_Process& client, const ClientSettings& settings,
                     const std::wstring& settingsPath, const std::wstring& messagePath) {
    std::string program;
    std::string settingsFile;
    std::string messageFile;
    NLX_WideToUtf8(settings.program, program);
    NLX_WideToUtf8(settingsPath, settingsFile);
    NLX_WideToUtf8(messagePath, messageFile);
    NLX_Status status = client.Start(
        {program, "--account", "default", "--read-recipients", "--file=" + settingsFile},
        messageFile);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Action - Email client '%S' could not be started",
                settings.program);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    status = client.WaitForExit(settings.timeoutMs);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Action - Email client did not finish within %d ms, stopping it",
                settings.timeoutMs);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    if (client.GetExitCode() != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Action - Email client exited with status %u",
                client.GetExitCode());
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

// The three 7-bit values of the settings file; the password copy is the
// caller's to clear.
NLX_Status ConvertLogin(const std::wstring& host, const std::wstring& userName,
                        const std::wstring& password, std::string& narrowHost,
                        std::string& narrowUser, std::string& narrowPassword) {
    if (HasControlCharacter(host) ||
        NLX_WideToAscii(host, narrowHost, NLX_CONVERT_REPLACE) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    if (HasControlCharacter(userName) ||
        NLX_WideToAscii(userName, narrowUser, NLX_CONVERT_REPLACE) != NLX_STATUS_OK ||
        narrowUser.empty()) {
        NLX_LOG(NLX_LOG_ERROR, L"Action - Email server user name '%S' is not valid", userName);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    if (HasControlCharacter(password) ||
        NLX_WideToAscii(password, narrowPassword, NLX_CONVERT_REPLACE) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

}  // namespace

NLX_Status NLX_CameraActionSendEmail::Execute(NLX_CameraActionParameters& parameters) {
    NLX_CameraActionTarget* camera = parameters.camera;
    if (camera == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_VideoOverlayParameters overlay;
    overlay.camera = camera->GetVideoOverlayCamera();
    overlay.time = parameters.time;
    overlay.tickCount = parameters.started.GetStart();
    overlay.events = parameters.triggerData.events;

    NLX_DevicePropertiesServerConfig server;
    if (!FindMailServer(*camera, m_texts.serverId, server)) {
        NLX_LOG(NLX_LOG_ERROR, L"Action - Email server with ID '%S' not found", m_texts.serverId);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    std::wstring host;
    uint32_t port = NLX_EMAIL_DEFAULT_PORT;
    NLX_Status status = GetHostAndPort(server.GetUrl(), host, port);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_CredentialsContext context;
    status = camera->GetDeviceGuid(context.guid);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::wstring password;
    status = server.GetPassword(password, context);
    if (status == NLX_STATUS_OK) {
        NLX_EmailTexts texts = m_texts;
        NLX_VideoOverlayObjectText composer;
        for (std::wstring* text : {&texts.subject, &texts.message}) {
            composer.SetText(*text);
            composer.Update(overlay);
            *text = composer.GetText();
        }
        status = Post(host, port, server.GetUserName(), password, texts);
    }
    NLX_SecureClearString(password);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

namespace {

// One mail's hand-over as the outbox runs it; the password copy is cleared
// when the job goes.
struct MailJob {
    std::wstring host;
    uint32_t port = NLX_EMAIL_DEFAULT_PORT;
    std::wstring userName;
    std::wstring password;
    NLX_EmailTexts texts;
    ~MailJob() { NLX_SecureClearString(password); }
};

}  // namespace

NLX_Status NLX_CameraActionSendEmail::Post(const std::wstring& host, uint32_t port,
                                           const std::wstring& userName,
                                           const std::wstring& password,
                                           const NLX_EmailTexts& texts) {
    auto job = std::make_shared<MailJob>();
    job->host = host;
    job->port = port;
    job->userName = userName;
    job->password = password;
    job->texts = texts;
    const NLX_Status status = NLX_MailOutbox::Post([job] {
        NLX_CameraActionSendEmail sender;
        sender.Send(job->host, job->port, job->userName, job->password, job->texts);
    });
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_CameraActionSendEmail::WaitForMails(int milliseconds) {
    return NLX_MailOutbox::WaitUntilIdle(milliseconds);
}

NLX_Status NLX_CameraActionSendEmail::Send(const std::wstring& host, uint32_t port,
                                           const std::wstring& userName,
                                           const std::wstring& password,
                                           const NLX_EmailTexts& texts) {
    NLX_LOG(NLX_LOG_EVENT, L"Action - Sending email with subject '%S'", texts.subject);
    NLX_LOG(NLX_LOG_DEV, L"   From   : '%S'", texts.from);
    NLX_LOG(NLX_LOG_DEV, L"   To     : '%S'", texts.to);
    NLX_LOG(NLX_LOG_DEV, L"   Subject: '%S'", texts.subject);
    NLX_LOG(NLX_LOG_DEV, L"   Message: '%S'", texts.message);

    std::string narrowHost;
    std::string narrowUser;
    std::string narrowPassword;
    NLX_Status status =
        ConvertLogin(host, userName, password, narrowHost, narrowUser, narrowPassword);
    if (status != NLX_STATUS_OK) {
        NLX_SecureClearString(narrowPassword);
        return NLX_FAIL(status);
    }
    const std::string from = MailText(texts.from, true);
    const std::string to = MailText(texts.to, true);
    const std::string subject = MailText(texts.subject, true);
    const std::string message = MailText(texts.message, false);

    std::string sender;
    if (!EnvelopeSender(texts.from, sender)) {
        NLX_SecureClearString(narrowPassword);
        NLX_LOG(NLX_LOG_ERROR, L"Action - Email sender '%S' is not valid", texts.from);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }

    // Each mail has files of its own, so that mails at the same time never
    // read each other's settings; both go when the mail is done.
    HandOver handOver;
    NLX_FilePath& messagePath = handOver.messagePath;
    NLX_FilePath& settingsPath = handOver.settingsPath;
    status = messagePath.SetToFile(NLX_FOLDER_MAIL_PRIVATE, OwnFileName(NLX_EMAIL_MESSAGE_FILE));
    if (status == NLX_STATUS_OK)
        status =
            settingsPath.SetToFile(NLX_FOLDER_MAIL_PRIVATE, OwnFileName(NLX_EMAIL_SETTINGS_FILE));
    if (status != NLX_STATUS_OK) {
        NLX_SecureClearString(narrowPassword);
        return NLX_FAIL(status);
    }

    const ClientSettings client = GetClientSettings();
    std::string trustFile;
    NLX_WideToUtf8(client.trustFile, trustFile);
    // one buffer, so that no stray copy of the password is left behind
    std::string& settings = handOver.settings;
    settings.reserve(160 + trustFile.size() + sender.size() + narrowHost.size() +
                     narrowUser.size() + narrowPassword.size());
    settings.append("account default\nauth on\ntls on\ntls_trust_file ").append(trustFile);
    settings.append("\nfrom \"").append(sender).append("\"\nhost ").append(narrowHost);
    settings.append("\nport ").append(std::to_string(port));
    settings.append("\nuser ").append(narrowUser);
    settings.append("\npassword ").append(narrowPassword).append("\n");
    NLX_SecureClearString(narrowPassword);

    status = NLX_BufferDiskFile::WriteTextFileContent(settingsPath, settings);
    NLX_SecureClearString(settings);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const std::string mail = "From: " + from + "\nTo: " + to + "\nSubject: " + subject +
                             "\nContent-Type: text/plain; charset=utf-8\n\n\n" + message + "\n";
    status = NLX_BufferDiskFile::WriteTextFileContent(messagePath, mail);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = RunClient(handOver.Client(), client, settingsPath, messagePath);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_CameraActionSendEmail::Cancel(NLX_CameraActionParameters&) {
    NLX_LOG(NLX_LOG_EVENT, L"Action - Cancelling sending email");
    return NLX_STATUS_OK;
}

void NLX_CameraActionSendEmail::Describe(std::wstring& text, const NLX_CameraActionTarget*) const {
    text += L"Send an email with subject '";
    text += m_texts.subject;
    text += L"'";
}

NLX_Status NLX_CameraActionSendEmail::SetFields(const std::wstring& serverId,
                                                const std::wstring& from, const std::wstring& to,
                                                const std::wstring& subject,
                                                const std::wstring& message) {
    m_texts = {serverId, from, to, subject, message};
    return NLX_STATUS_OK;
}
