#include "rtsp/RtspClient.h"

#include "core/SourceFile.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "comms/Url.h"
#include "comms/User.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "rtsp/RtspText.h"

namespace {

constexpr uint16_t kDefaultPort = 554;
constexpr size_t kReadSize = 65536;
constexpr int kDatagramsPerStep = 64;
constexpr uint32_t kFirstReportMs = NLX_RTCP_REPORT_INTERVAL_MS / 2;

std::wstring Wide(const std::string& text) {
    std::wstring wide;
    NLX_Utf8ToWide(text, wide, NLX_CONVERT_REPLACE_SILENT);
    return wide;
}

// "a-b" of a Transport parameter.
bool ReadRange(std::string_view text, unsigned& first, unsigned& second) {
    const size_t dash = text.find('-');
    if (!NLX_RtspReadNumber(text.substr(0, dash), first))
        return false;
    second = first + 1;
    if (dash != std::string_view::npos)
        NLX_RtspReadNumber(text.substr(dash + 1), second);
    return true;
}

// Calls 'f' with each "name=value" (or "name") of a ';'-separated header value.
template <class F>
void ForEachParameter(std::string_view value, F f) {
    while (!value.empty()) {
        const size_t end = std::min(value.find(';'), value.size());
        const std::string_view item = NLX_RtspTrim(value.substr(0, end));
        value.remove_prefix(std::min(end + 1, value.size()));
        const size_t equals = item.find('=');
        f(item.substr(0, equals),
          equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1));
    }
}

// The IPv4 address of a host name or dotted text; false when none.
bool Resolve(const std::wstring& host, NLX_Address& address) {
    if (address.ParseQuiet(host) == NLX_STATUS_OK && address.IsSet())
        return true;
    std::string name;
    NLX_WideToUtf8(host, name);
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    const auto* at = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address.Clear();
    address.SetIpv4(ntohl(at->sin_addr.s_addr));
    freeaddrinfo(found);
    return true;
}

}  // namespace

NLX_RtspClient::NLX_RtspClient(std::string url) : m_url(std::move(url)) {}

NLX_RtspClient::~NLX_RtspClient() {
    NLX_SecureClearString(m_password);
}

NLX_Status NLX_RtspClient::Create() {
    if (!m_wake.IsCreated() && m_wake.Create() != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    m_readBuffer.resize(kReadSize);
    return NLX_STATUS_OK;
}

void NLX_RtspClient::SetCredentials(const std::string& user, const std::string& password,
                                    bool passwordIsDigest) {
    m_user = user;
    m_password = password;
    m_passwordIsDigest = passwordIsDigest;
    m_auth = Auth::None;
}

// ---- requests

NLX_Status NLX_RtspClient::SendOptions(NLX_RtspResponseHandler handler) {
    Request r;
    r.method = "OPTIONS";
    r.url = m_url;
    r.handler = std::move(handler);
    return Send(std::move(r));
}

NLX_Status NLX_RtspClient::SendDescribe(NLX_RtspResponseHandler handler) {
    Request r;
    r.method = "DESCRIBE";
    r.url = m_url;
    r.headers = "Accept: application/sdp\r\n";
    r.handler = std::move(handler);
    return Send(std::move(r));
}

NLX_Status NLX_RtspClient::SendSetup(NLX_RtspSubsession& subsession, bool overTcp,
                                     NLX_RtspResponseHandler handler) {
    const bool ours =
        m_session &&
        std::any_of(m_session->GetSubsessions().begin(), m_session->GetSubsessions().end(),
                    [&](const auto& s) { return s.get() == &subsession; });
    if (!ours || !subsession.IsInitiated())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_RtspSubsession::Transport& t = subsession.GetTransport();
    t.overTcp = overTcp;
    Request r;
    r.method = "SETUP";
    r.url = subsession.GetControlUrl();
    if (overTcp) {
        t.rtpChannel = m_nextChannel;
        t.rtcpChannel = static_cast<uint8_t>(m_nextChannel + 1);
        m_nextChannel = static_cast<uint8_t>(m_nextChannel + 2);
        r.headers = "Transport: RTP/AVP/TCP;unicast;interleaved=" + std::to_string(t.rtpChannel) +
                    "-" + std::to_string(t.rtcpChannel) + "\r\n";
    } else {
        const unsigned port = subsession.GetClientPort();
        r.headers = "Transport: RTP/AVP;unicast;client_port=" + std::to_string(port) + "-" +
                    std::to_string(port + 1) + "\r\n";
    }
    r.subsession = &subsession;
    r.handler = std::move(handler);
    if (std::find(m_setUp.begin(), m_setUp.end(), &subsession) == m_setUp.end())
        m_setUp.push_back(&subsession);
    return Send(std::move(r));
}

NLX_Status NLX_RtspClient::SendPlay(NLX_RtspResponseHandler handler) {
    if (!m_session)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    Request r;
    r.method = "PLAY";
    r.url = m_session->GetControlUrl();
    r.headers = "Range: npt=0.000-\r\n";
    r.handler = std::move(handler);
    return Send(std::move(r));
}

NLX_Status NLX_RtspClient::SendTeardown(NLX_RtspResponseHandler handler) {
    if (!m_session)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    Request r;
    r.method = "TEARDOWN";
    r.url = m_session->GetControlUrl();
    r.handler = std::move(handler);
    return Send(std::move(r));
}

NLX_Status NLX_RtspClient::Send(Request request) {
    if (m_state == State::Closed) {
        NLX_Status status = Connect();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    // The bytes go out in the next step, so that a failed write, like a
    // refused connect, reaches the handlers there and never inside a send.
    request.cseq = ++m_cseq;
    Write(request);
    m_waiting.push_back(std::move(request));
    if (m_wake.IsCreated())
        m_wake.Signal();
    return NLX_STATUS_OK;
}

std::string NLX_RtspClient::Authorization(const std::string& method, const std::string& url) {
    std::wstring value;
    if (m_auth == Auth::Digest)
        m_digest.BuildAuthorization(Wide(method), Wide(url), value);
    else if (m_auth == Auth::Basic)
        WithWidePassword([&](const std::wstring& password) {
            NLX_BuildHttpBasicAuthorization(Wide(m_user), password, value);
        });
    std::string text;
    NLX_WideToUtf8(value, text);
    NLX_SecureClearString(value);
    return text;
}

void NLX_RtspClient::Write(const Request& r) {
    std::string& o = m_out;
    o += r.method + " " + r.url + " RTSP/1.0\r\nCSeq: " + std::to_string(r.cseq) +
         "\r\nUser-Agent: " + NLX_RTSP_USER_AGENT + "\r\n";
    if (m_auth != Auth::None)
        o += "Authorization: " + Authorization(r.method, r.url) + "\r\n";
    if (!m_sessionId.empty())
        o += "Session: " + m_sessionId + "\r\n";
    o += r.headers;
    o += "\r\n";
}

// ---- the connection

NLX_Status NLX_RtspClient::Connect() {
    if (!m_wake.IsCreated()) {
        NLX_Status status = Create();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    NLX_Url url(Wide(m_url));
    const std::wstring hostAndPort = url.GetHostAndPort();
    const std::wstring host = url.GetHost();
    int32_t port = kDefaultPort;
    const size_t colon = hostAndPort.rfind(L':');
    if (colon != std::wstring::npos && hostAndPort.back() != L']') {
        const std::wstring digits = hostAndPort.substr(colon + 1);
        port = digits.empty() ? kDefaultPort
                              : static_cast<int32_t>(std::wcstol(digits.c_str(), nullptr, 10));
    }
    if (host.empty() || port <= 0 || port > 65535 || !Resolve(host, m_server)) {
        NLX_LOG(NLX_LOG_ERROR, L"RTSP - Cannot resolve the server of URL '%S'", Wide(m_url));
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    m_server.SetPort(port);
    m_server.SetTransport(NLX_TRANSPORT_TCP);
    NLX_Address local;
    local.SetInterfaceIndex(m_interfaceIndex);
    NLX_Status status = m_tcp.Open(NLX_TRANSPORT_TCP, &local);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_tcp.SetNonBlocking(true);
    m_state = State::Connecting;
    m_reader = NLX_RtspStreamReader();
    if (m_tcp.Connect(m_server, 0) != NLX_STATUS_OK) {
        // refused at once: the handlers hear of it in the next step, not inside the send
        const int error = m_tcp.GetLastError() != 0 ? m_tcp.GetLastError() : ECONNREFUSED;
        ScheduleDelayedTask(0, [this, error] { Fail(error); });
    }
    return NLX_STATUS_OK;
}

void NLX_RtspClient::OnConnected() {
    m_state = State::Connected;
    Flush();
}

void NLX_RtspClient::Fail(int error) {
    if (m_state == State::Closed)
        return;
    m_tcp.Close(0, NLX_SHUTDOWN_NONE);
    m_state = State::Closed;
    m_out.clear();
    m_reader = NLX_RtspStreamReader();
    std::deque<Request> failed;
    failed.swap(m_waiting);
    for (Request& r : failed)
        if (r.handler)
            r.handler(-error, std::string());
}

void NLX_RtspClient::Flush() {
    while (m_state == State::Connected && !m_out.empty()) {
        uint32_t length = static_cast<uint32_t>(m_out.size());
        const NLX_Status status = m_tcp.Send(m_out.data(), length, nullptr);
        if (status == NLX_STATUS_SOCKET_WOULDBLOCK)
            return;
        if (status != NLX_STATUS_OK) {
            Fail(m_tcp.GetLastError() != 0 ? m_tcp.GetLastError() : ECONNRESET);
            return;
        }
        m_out.erase(0, length);
    }
}

void NLX_RtspClient::ReadConnection() {
    uint32_t length = static_cast<uint32_t>(m_readBuffer.size());
    const NLX_Status status = m_tcp.ReadBuffer(m_readBuffer.data(), length, nullptr);
    if (status == NLX_STATUS_SOCKET_WOULDBLOCK)
        return;
    if (status != NLX_STATUS_OK) {
        Fail(m_tcp.GetLastError() != 0 ? m_tcp.GetLastError() : ECONNRESET);
        return;
    }
    m_reader.Feed(m_readBuffer.data(), length);
    for (;;) {
        const NLX_RtspStreamReader::Item item = m_reader.Next();
        if (item == NLX_RtspStreamReader::Item::None)
            break;
        if (item == NLX_RtspStreamReader::Item::Frame)
            HandleFrame(m_reader.GetChannel(), m_reader.GetFrame(), m_reader.GetFrameLength());
        else if (item == NLX_RtspStreamReader::Item::Reply)
            HandleReply(m_reader.GetReply());
        else
            NLX_LOG(NLX_LOG_DEV, L"RTSP - Dropped a malformed reply of the server");
        if (m_state == State::Closed)
            break;
    }
}

// ---- replies

// The password's wide copy is wiped after the use.
void NLX_RtspClient::WithWidePassword(const std::function<void(const std::wstring&)>& use) const {
    std::wstring password = Wide(m_password);
    use(password);
    NLX_SecureClearString(password);
}

bool NLX_RtspClient::Authenticate(const NLX_RtspReply& reply) {
    if (m_user.empty() || m_password.empty())
        return false;
    bool basic = false;
    for (const std::string* value : reply.FindAll("WWW-Authenticate")) {
        NLX_HttpChallenge challenge;
        if (challenge.Parse(Wide(*value)) != NLX_STATUS_OK)
            continue;
        std::string scheme;
        NLX_WideToUtf8(challenge.scheme, scheme);
        if (NLX_RtspSameText(scheme, "Digest")) {
            WithWidePassword([&](const std::wstring& password) {
                m_digest.SetCredentials(Wide(m_user), password, m_passwordIsDigest);
            });
            if (m_digest.SetChallenge(challenge) == NLX_STATUS_OK) {
                m_auth = Auth::Digest;
                return true;
            }
        } else if (NLX_RtspSameText(scheme, "Basic")) {
            basic = true;
        }
    }
    // a stored digest answers Digest only
    if (basic && !m_passwordIsDigest) {
        m_auth = Auth::Basic;
        return true;
    }
    return false;
}

void NLX_RtspClient::ReadSetupReply(const NLX_RtspReply& reply, NLX_RtspSubsession& subsession) {
    NLX_RtspSubsession::Transport& t = subsession.GetTransport();
    t.setUp = true;
    t.serverAddress = m_server;
    if (const std::string* transport = reply.Find("Transport")) {
        ForEachParameter(*transport, [&](std::string_view name, std::string_view value) {
            unsigned a = 0, b = 0;
            if (name == "interleaved" && ReadRange(value, a, b) && a < 256 && b < 256) {
                t.rtpChannel = static_cast<uint8_t>(a);
                t.rtcpChannel = static_cast<uint8_t>(b);
            } else if (name == "server_port" && ReadRange(value, a, b) && a < 65536 && b < 65536) {
                t.serverRtpPort = static_cast<uint16_t>(a);
                t.serverRtcpPort = static_cast<uint16_t>(b);
            } else if (name == "source") {
                NLX_Address source;
                if (source.ParseQuiet(Wide(std::string(value))) == NLX_STATUS_OK && source.IsSet())
                    t.serverAddress = source;
            } else if (name == "ssrc") {
                uint32_t ssrc = 0;
                if (NLX_RtspReadNumber(value, ssrc, false, 16) && subsession.GetRtpSource())
                    subsession.GetRtpSource()->SetExpectedSsrc(ssrc);
            }
        });
    }
    t.serverAddress.SetPort(t.serverRtcpPort);
    t.serverAddress.SetTransport(NLX_TRANSPORT_UDP);
}

void NLX_RtspClient::HandleReply(const NLX_RtspReply& reply) {
    const int cseq = reply.GetCSeq();
    auto match = std::find_if(m_waiting.begin(), m_waiting.end(),
                              [cseq](const Request& r) { return r.cseq == cseq; });
    if (match == m_waiting.end() && cseq == -1 && !m_waiting.empty())
        match = m_waiting.begin();  // a reply without CSeq answers the oldest request
    if (match == m_waiting.end()) {
        NLX_LOG(NLX_LOG_DEV, L"RTSP - Reply to no waiting request (CSeq %d) dropped", cseq);
        return;
    }
    Request request = std::move(*match);
    m_waiting.erase(match);
    if (reply.status == 401 && !request.authRetried && Authenticate(reply)) {
        request.authRetried = true;
        request.cseq = ++m_cseq;
        Write(request);
        m_waiting.push_back(std::move(request));
        Flush();
        return;
    }
    if (reply.status < 200 || reply.status > 299) {
        if (request.handler)
            request.handler(reply.status, reply.reason);
        return;
    }
    std::string text;
    if (const std::string* session = reply.Find("Session")) {
        const std::string_view value = *session;
        m_sessionId = std::string(NLX_RtspTrim(value.substr(0, value.find(';'))));
        if (request.method == "SETUP") {
            m_sessionTimeout = 0;
            ForEachParameter(value.substr(std::min(value.find(';'), value.size())),
                             [this](std::string_view name, std::string_view v) {
                                 uint32_t seconds = 0;
                                 if (name == "timeout" && NLX_RtspReadNumber(v, seconds))
                                     m_sessionTimeout = seconds;
                             });
        }
    }
    if (request.method == "OPTIONS") {
        if (const std::string* methods = reply.Find("Public"))
            text = *methods;
    } else if (request.method == "DESCRIBE") {
        if (const std::string* base = reply.Find("Content-Base"))
            m_contentBase = *base;
        else if (const std::string* location = reply.Find("Content-Location"))
            m_contentBase = *location;
        text = reply.body;
    } else if (request.method == "SETUP" && request.subsession != nullptr) {
        ReadSetupReply(reply, *request.subsession);
    } else if (request.method == "PLAY") {
        UnscheduleDelayedTask(m_reportTask);
        m_reportTask = ScheduleDelayedTask(kFirstReportMs, [this] { SendReports(); });
    } else if (request.method == "TEARDOWN") {
        UnscheduleDelayedTask(m_reportTask);
        m_reportTask = 0;
        m_sessionId.clear();
    }
    if (request.handler)
        request.handler(0, std::move(text));
}

// ---- the session

NLX_Status NLX_RtspClient::CreateSession(const std::string& description) {
    CloseSession();
    auto session = std::make_unique<NLX_RtspMediaSession>();
    NLX_Status status = session->Create(description, m_contentBase.empty() ? m_url : m_contentBase);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_session = std::move(session);
    return NLX_STATUS_OK;
}

void NLX_RtspClient::CloseSession() {
    for (Request& r : m_waiting) r.subsession = nullptr;
    UnscheduleDelayedTask(m_reportTask);
    m_reportTask = 0;
    m_setUp.clear();
    m_session.reset();
    m_sessionId.clear();
    m_sessionTimeout = 0;
    m_nextChannel = 0;
}

// ---- reception

void NLX_RtspClient::HandleFrame(uint8_t channel, const uint8_t* data, size_t length) {
    for (NLX_RtspSubsession* s : m_setUp) {
        const NLX_RtspSubsession::Transport& t = s->GetTransport();
        if (!t.overTcp || s->GetRtpSource() == nullptr)
            continue;
        if (channel == t.rtpChannel)
            s->GetRtpSource()->OnRtpPacket(data, length);
        else if (channel == t.rtcpChannel)
            s->GetRtpSource()->OnRtcpPacket(data, length);
    }
}

void NLX_RtspClient::ReadDatagrams(NLX_RtspSubsession& s, bool rtcp) {
    NLX_IoHandleSocket& socket = rtcp ? s.GetRtcpSocket() : s.GetRtpSocket();
    for (int i = 0; i < kDatagramsPerStep; ++i) {
        uint32_t length = static_cast<uint32_t>(m_readBuffer.size());
        if (socket.ReadBuffer(m_readBuffer.data(), length, nullptr) != NLX_STATUS_OK)
            return;
        if (length == 0 || s.GetRtpSource() == nullptr)
            continue;
        if (rtcp)
            s.GetRtpSource()->OnRtcpPacket(m_readBuffer.data(), length);
        else
            s.GetRtpSource()->OnRtpPacket(m_readBuffer.data(), length);
    }
}

void NLX_RtspClient::SendReports() {
    uint8_t report[4 + 512];
    for (NLX_RtspSubsession* s : m_setUp) {
        NLX_RtpReceiver* receiver = s->GetRtpSource();
        if (receiver == nullptr)
            continue;
        const size_t length = receiver->WriteReport(report + 4, sizeof(report) - 4);
        if (length == 0)
            continue;
        const NLX_RtspSubsession::Transport& t = s->GetTransport();
        if (t.overTcp) {
            report[0] = '$';
            report[1] = t.rtcpChannel;
            report[2] = static_cast<uint8_t>(length >> 8);
            report[3] = static_cast<uint8_t>(length);
            m_out.append(reinterpret_cast<const char*>(report), length + 4);
        } else if (t.serverRtcpPort != 0) {
            uint32_t sent = static_cast<uint32_t>(length);
            s->GetRtcpSocket().Send(report + 4, sent, &t.serverAddress);
        }
    }
    Flush();
    m_reportTask = ScheduleDelayedTask(NLX_RTCP_REPORT_INTERVAL_MS, [this] { SendReports(); });
}

// ---- the steps

uint64_t NLX_RtspClient::ScheduleDelayedTask(uint32_t delayMs, std::function<void()> task) {
    uint64_t token = 0;
    {
        NLX_LockObject hold(m_taskLock);
        token = m_nextToken++;
        m_tasks.push_back({token, NLX_ClockTicks() + delayMs, std::move(task)});
    }
    if (delayMs == 0 && m_wake.IsCreated())
        m_wake.Signal();
    return token;
}

void NLX_RtspClient::UnscheduleDelayedTask(uint64_t token) {
    if (token == 0)
        return;
    NLX_LockObject hold(m_taskLock);
    std::erase_if(m_tasks, [token](const Task& t) { return t.token == token; });
}

uint32_t NLX_RtspClient::TimeToNextTask() {
    NLX_LockObject hold(m_taskLock);
    uint32_t wait = UINT32_MAX;
    const uint32_t now = NLX_ClockTicks();
    for (const Task& t : m_tasks) {
        const int32_t left = static_cast<int32_t>(t.due - now);
        wait = std::min(wait, left <= 0 ? 0u : static_cast<uint32_t>(left));
    }
    return wait;
}

void NLX_RtspClient::RunDueTasks() {
    std::vector<Task> due;
    {
        NLX_LockObject hold(m_taskLock);
        const uint32_t now = NLX_ClockTicks();
        for (auto it = m_tasks.begin(); it != m_tasks.end();) {
            if (static_cast<int32_t>(it->due - now) <= 0) {
                due.push_back(std::move(*it));
                it = m_tasks.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Task& t : due) t.run();
}

void NLX_RtspClient::SingleStep(uint32_t maxWaitMs) {
    if (!m_wake.IsCreated() && Create() != NLX_STATUS_OK)
        return;
    const uint32_t wait = std::min(maxWaitMs, TimeToNextTask());
    m_list.Reset();
    m_list.AddHandle(m_wake.GetHandle(), 0);
    const int tcp = m_tcp.GetHandle();
    if (m_state != State::Closed) {
        const bool writing = m_state == State::Connecting || !m_out.empty();
        m_list.AddSocket(tcp,
                         NLX_SELECT_READ | NLX_SELECT_ERRORS | (writing ? NLX_SELECT_WRITE : 0));
    }
    for (NLX_RtspSubsession* s : m_setUp) {
        if (!s->GetTransport().overTcp) {
            m_list.AddSocket(s->GetRtpSocketHandle(), NLX_SELECT_READ);
            m_list.AddSocket(s->GetRtcpSocketHandle(), NLX_SELECT_READ);
        }
    }
    const NLX_WaitTime time = {static_cast<int32_t>(wait / 1000),
                               static_cast<int32_t>(wait % 1000 * 1000)};
    if (m_list.Wait(time) == NLX_STATUS_OK) {
        if (m_state != State::Closed) {
            const uint32_t events = m_list.GetSocketEvents(tcp);
            if (m_state == State::Connecting && events != 0) {
                if (m_tcp.CompleteConnect() == NLX_STATUS_OK)
                    OnConnected();
                else
                    Fail(m_tcp.GetLastError() != 0 ? m_tcp.GetLastError() : ECONNREFUSED);
            } else if (m_state == State::Connected) {
                if (events & NLX_SOCKET_WRITABLE)
                    Flush();
                if (m_state == State::Connected &&
                    (events & (NLX_SOCKET_READABLE | NLX_SOCKET_ERROR)))
                    ReadConnection();
            }
        }
        // by index: a handler may set up or close subsessions meanwhile
        for (size_t i = 0; i < m_setUp.size(); ++i) {
            NLX_RtspSubsession* s = m_setUp[i];
            if (s->GetTransport().overTcp)
                continue;
            const uint32_t rtp = m_list.GetSocketEvents(s->GetRtpSocketHandle());
            const uint32_t rtcp = m_list.GetSocketEvents(s->GetRtcpSocketHandle());
            if (rtp & NLX_SOCKET_READABLE)
                ReadDatagrams(*s, false);
            if (i < m_setUp.size() && m_setUp[i] == s && (rtcp & NLX_SOCKET_READABLE))
                ReadDatagrams(*s, true);
        }
    }
    RunDueTasks();
}

void NLX_RtspClient::DoEventLoop(const std::atomic<uint8_t>& watch) {
    const uint32_t start = NLX_ClockTicks();
    while (watch.load() == 0) {
        const uint32_t elapsed = NLX_ClockTicks() - start;
        if (elapsed >= 1000)
            return;
        SingleStep(std::min<uint32_t>(250, 1000 - elapsed));
    }
}
