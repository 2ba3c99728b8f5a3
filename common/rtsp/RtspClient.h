#pragma once
// The RTSP 1.0 client (RFC 2326) of one stream URL: OPTIONS, DESCRIBE, SETUP,
// PLAY and TEARDOWN on one TCP connection, Basic or Digest authentication,
// RTP over UDP or interleaved on the connection, and RTCP receiver reports.
//
// It has no thread of its own: its owner runs it in steps (SingleStep,
// DoEventLoop), which poll the connection, the subsessions' sockets and a
// wake-up event, and run the delayed tasks. Every reply reaches its
// request's handler inside a step, as (result code, result text): 0 for 2xx,
// the RTSP status of a refusal, or the negated error number when the
// connection fails or drops (-ECONNREFUSED ...).

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comms/HttpAuth.h"
#include "comms/IoHandleSocket.h"
#include "core/Lock.h"
#include "core/SelectEvent.h"
#include "rtsp/RtspReply.h"
#include "rtsp/RtspSession.h"

using NLX_RtspResponseHandler = std::function<void(int resultCode, std::string resultText)>;

inline constexpr const char* NLX_RTSP_USER_AGENT = "KVX Quendrel";
inline constexpr uint32_t NLX_RTCP_REPORT_INTERVAL_MS = 5000;

class NLX_RtspClient {
  public:
    // The URL carries no user information (credentials go apart).
    explicit NLX_RtspClient(std::string url);
    // Wipes the password.
    ~NLX_RtspClient();
    NLX_RtspClient(const NLX_RtspClient&) = delete;
    NLX_RtspClient& operator=(const NLX_RtspClient&) = delete;

    // 101 when the wake-up event cannot be made.
    NLX_Status Create();
    // With 'passwordIsDigest' the password is the HA1 of user, realm and
    // password (MD5 hex), used for Digest only.
    void SetCredentials(const std::string& user, const std::string& password,
                        bool passwordIsDigest);
    // The local interface the connection leaves through (IP_UNICAST_IF); -1 none.
    void SetInterfaceIndex(int32_t index) { m_interfaceIndex = index; }
    const std::string& GetUrl() const { return m_url; }

    // Requests; the first one starts the connection, which does not block.
    // 201 when the request cannot be sent (no session, a subsession of none).
    NLX_Status SendOptions(NLX_RtspResponseHandler handler);
    NLX_Status SendDescribe(NLX_RtspResponseHandler handler);
    NLX_Status SendSetup(NLX_RtspSubsession& subsession, bool overTcp,
                         NLX_RtspResponseHandler handler);
    // From the start (npt 0), to the end, at normal speed.
    NLX_Status SendPlay(NLX_RtspResponseHandler handler);
    NLX_Status SendTeardown(NLX_RtspResponseHandler handler);

    // The media session of a DESCRIBE reply's description, owned here; the
    // controls resolve against Content-Base or the URL.
    NLX_Status CreateSession(const std::string& description);
    NLX_RtspMediaSession* GetSession() { return m_session.get(); }
    void CloseSession();
    // The Session header's timeout parameter of the last SETUP reply; 0 none.
    uint32_t GetSessionTimeout() const { return m_sessionTimeout; }
    int GetSocketHandle() const { return m_tcp.GetHandle(); }

    // One pass: waits at most the time (less when a task is due) for the
    // sockets and the wake-up event, handles what came, runs due tasks.
    void SingleStep(uint32_t maxWaitMs);
    // Steps of at most 250 ms until the watch byte is set or 1,000 ms passed.
    void DoEventLoop(const std::atomic<uint8_t>& watch);
    // A task run by a step after the delay; callable from any thread (a
    // zero delay wakes a step under way). The token unschedules it.
    uint64_t ScheduleDelayedTask(uint32_t delayMs, std::function<void()> task);
    void UnscheduleDelayedTask(uint64_t token);

  private:
    struct Request {
        int cseq = 0;
        std::string method;
        std::string url;
        std::string headers;  // further header lines
        NLX_RtspResponseHandler handler;
        NLX_RtspSubsession* subsession = nullptr;  // of a SETUP
        bool authRetried = false;
    };
    struct Task {
        uint64_t token;
        uint32_t due;  // framework ticks
        std::function<void()> run;
    };

    NLX_Status Send(Request request);
    void Write(const Request& request);
    std::string Authorization(const std::string& method, const std::string& url);
    NLX_Status Connect();
    void OnConnected();
    void Fail(int error);
    void Flush();
    void ReadConnection();
    void HandleReply(const NLX_RtspReply& reply);
    bool Authenticate(const NLX_RtspReply& reply);
    void WithWidePassword(const std::function<void(const std::wstring&)>& use) const;
    void ReadSetupReply(const NLX_RtspReply& reply, NLX_RtspSubsession& subsession);
    void HandleFrame(uint8_t channel, const uint8_t* data, size_t length);
    void ReadDatagrams(NLX_RtspSubsession& subsession, bool rtcp);
    void SendReports();
    uint32_t TimeToNextTask();
    void RunDueTasks();

    const std::string m_url;
    std::string m_contentBase;
    std::string m_user, m_password;
    bool m_passwordIsDigest = false;
    int32_t m_interfaceIndex = -1;

    enum class State { Closed, Connecting, Connected };
    State m_state = State::Closed;
    NLX_IoHandleSocket m_tcp;
    NLX_Address m_server;
    std::string m_out;              // bytes waiting for the connection
    std::deque<Request> m_waiting;  // sent, without a reply yet
    int m_cseq = 0;
    NLX_RtspStreamReader m_reader;
    std::vector<uint8_t> m_readBuffer;

    enum class Auth { None, Basic, Digest };
    Auth m_auth = Auth::None;
    NLX_HttpDigestClient m_digest;

    std::unique_ptr<NLX_RtspMediaSession> m_session;
    std::vector<NLX_RtspSubsession*> m_setUp;  // in SETUP order, of m_session
    std::string m_sessionId;
    uint32_t m_sessionTimeout = 0;
    uint8_t m_nextChannel = 0;
    uint64_t m_reportTask = 0;

    NLX_SelectEvent m_wake;
    NLX_SelectEventList m_list;
    NLX_Lock m_taskLock;
    std::vector<Task> m_tasks;
    uint64_t m_nextToken = 1;
};
