#pragma once
// The link thread of one device connection: physical messages are queued on
// it; it connects on demand, writes each request, frames the byte stream that
// comes back through the request's hooks, matches the response by sequence
// number, resends on time-outs within the retry limit and completes the
// request on the worker thread. The link itself (UDP, TCP, TLS, serial line)
// comes from the subclasses.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "comms/CameraCommParams.h"
#include "comms/IoHandleSocket.h"
#include "comms/MessagePhysical.h"
#include "core/Address.h"
#include "core/SelectEvent.h"
#include "core/Task.h"
#include "core/Thread.h"

class NLX_Transport;

// Observers of a transport's traffic (statistics). Called on the transport
// thread after the transport has added the count to its own figure.
class NLX_TransportCallback {
  public:
    virtual ~NLX_TransportCallback() = default;
    virtual void OnBytesSent(NLX_Transport* /*transport*/, uint32_t /*count*/) {}
    virtual void OnBytesReceived(NLX_Transport* /*transport*/, uint32_t /*count*/) {}
    virtual void OnMessagesSent(NLX_Transport* /*transport*/, uint32_t /*count*/) {}
    virtual void OnFramesReceived(NLX_Transport* /*transport*/, uint32_t /*count*/) {}
    virtual void OnWriteError(NLX_Transport* /*transport*/, NLX_Status /*status*/) {}
    virtual void OnReceiveResult(NLX_Transport* /*transport*/, NLX_Status /*status*/) {}
};

inline constexpr uint32_t NLX_TRANSPORT_BUFFER_SIZE = 4097;
inline constexpr uint32_t NLX_TRANSPORT_READ_SIZE = 4096;
inline constexpr uint32_t NLX_TRANSPORT_IDLE_TIMEOUT_MS = 6000;
inline constexpr int NLX_TRANSPORT_SHUTDOWN_WAIT_MS = 30000;
// The read slice of the network links: a stop request is seen within it.
inline constexpr uint32_t NLX_TRANSPORT_READ_SLICE_MS = 5;

class NLX_Transport : public NLX_Thread, public NLX_TransportQueue {
  public:
    // Kinds: NLX_TRANSPORT_UDP, _TCP, _SERIAL, _USB, _TCP_TLS (IoHandleSocket.h).
    explicit NLX_Transport(int32_t kind);
    // Concrete transports call StopLinkThread first in their own
    // destructors; here the queued messages without a parent are released.
    ~NLX_Transport() override;

    // NLX_Thread
    NLX_Status Run() override;
    // Ends a wait of the link thread on the queue.
    NLX_Status OnControlRequest() override;
    // Starts the link thread (Run).
    NLX_Status Start();

    // NLX_TransportQueue: 204 (message completed) once a stop was asked for.
    NLX_Status QueueMessage(NLX_MessagePhysical* message) override;
    // At the front, for resends and further responses; no stop check.
    NLX_Status RequeueMessage(NLX_MessagePhysical* message);

    // 200 for null, 201 when already registered.
    NLX_Status AddCallback(NLX_TransportCallback* callback);
    // Replaces the list by the other transport's; 200 for null.
    NLX_Status CopyCallbacks(const NLX_Transport* other);

    int32_t GetKind() const { return m_kind; }
    // The local interface of the message's comm parameters when set, else null.
    static const NLX_Address* GetLocalInterfaceAddress(const NLX_MessagePhysical* message);
    void ResetInput();

    using NLX_Thread::RequestShutdown;
    // Asks the thread to stop and wakes it.
    virtual NLX_Status RequestShutdown();
    // Stops the thread (waiting up to 30 s), then closes the link.
    virtual NLX_Status Shutdown();
    // Completes every queued message with 107.
    virtual NLX_Status CancelQueuedMessages();

    bool IsConnected() const { return m_connected.load(); }
    NLX_Address GetLinkAddress() const;
    uint32_t GetIdleTimeout() const { return m_idleTimeout.load(); }
    void SetIdleTimeout(uint32_t ms) { m_idleTimeout.store(ms); }
    uint32_t GetBytesSent() const { return m_bytesSent.load(); }
    uint32_t GetBytesReceived() const { return m_bytesReceived.load(); }
    uint32_t GetMessagesSent() const { return m_messagesSent.load(); }
    uint32_t GetFramesReceived() const { return m_framesReceived.load(); }
    size_t GetQueuedCount() const { return m_sendQueue.GetCount(); }

  protected:
    // Waits on the link's descriptor and the thread's wake-up event: 0
    // (readable set when the descriptor has input), 203 on time-out, 500
    // when the descriptor reports an error (failed set). Link thread only.
    NLX_Status WaitForLinkInput(int descriptor, uint32_t waitMs, bool& readable, bool& failed);

    // Stops the link thread, however long its last step takes, then closes
    // the link: the body runs on the subclass's members and virtuals, so
    // each concrete transport calls this in its own destructor.
    void StopLinkThread();

    // Write and read of a connected stream socket on the link thread: the
    // socket is non-blocking, so a write waits up to 5 s for room and a read
    // with nothing waiting gives no bytes; a close is passed on untraced, for
    // the caller to judge (it may end a response read to the close).
    static NLX_Status WriteStream(NLX_IoHandleSocket* socket, const uint8_t* bytes, uint32_t& count,
                                  const NLX_Address* destination);
    static NLX_Status ReadStream(NLX_IoHandleSocket* socket, uint8_t* bytes, uint32_t& count,
                                 NLX_Address& source);

    using SendQueue = NLX_CollectionSafeWaitable<NLX_MessagePhysical, NLX_SelectEvent>;

    virtual NLX_Status Connect(const NLX_Address& address, NLX_MessagePhysical* message) = 0;
    virtual NLX_Status Disconnect() = 0;
    virtual NLX_Status PrepareDisconnect() { return NLX_STATUS_OK; }
    virtual NLX_Status WriteMessage(NLX_MessagePhysical* message);
    virtual NLX_Status ReceiveResponse(NLX_MessagePhysical* request);
    virtual NLX_Status ReceiveResponses(NLX_MessagePhysical* request);
    // Waits up to the time for the link to have bytes: 0 (readable tells
    // whether it has), 203 on time-out, or a link failure.
    virtual NLX_Status WaitForInput(uint32_t waitMs, bool& readable) = 0;
    virtual void ArmIdleRead(NLX_SelectEventList& /*list*/) {}
    virtual void HandleIdleRead(NLX_SelectEventList& /*list*/) {}
    // count in: bytes offered (asked); out: bytes written (read).
    virtual NLX_Status Write(const uint8_t* bytes, uint32_t& count,
                             const NLX_Address* destination) = 0;
    virtual NLX_Status Read(uint8_t* bytes, uint32_t& count, NLX_Address& source) = 0;
    // A link that can read in slices (a read that blocks for a few
    // milliseconds at most) lets the response wait read without a readiness
    // wait first: the slice, 0 for none.
    virtual uint32_t GetReadSlice() const { return 0; }
    // One read that waits up to the slice: as Read, or 203 when nothing came
    // within it; a link failure as WaitForInput reports it.
    virtual NLX_Status ReadSlice(uint8_t* /*bytes*/, uint32_t& count, NLX_Address& /*source*/) {
        count = 0;
        return NLX_STATUS_NOT_IMPLEMENTED;
    }
    virtual void CheckIdleTimeout(uint32_t lastActivityTick);
    virtual NLX_Status ProcessMessage(NLX_MessagePhysical* message);
    virtual NLX_Status SendMessage(NLX_MessagePhysical* message);
    virtual NLX_Status CompleteMessage(NLX_MessagePhysical* message, NLX_Status status);

    // The common end of every Disconnect: input reset, link address
    // emptied, not connected.
    void DisconnectCommon();
    void SetLinkAddress(const NLX_Address& address);
    void SetConnected(bool on) { m_connected.store(on); }
    // Adds to the figure and tells every callback.
    void AddBytesSent(uint32_t n);
    void AddBytesReceived(uint32_t n);
    void AddMessagesSent(uint32_t n);
    void AddFramesReceived(uint32_t n);
    void ReportWriteError(NLX_Status status);
    void ReportReceiveResult(NLX_Status status);
    std::vector<NLX_TransportCallback*> Callbacks() const;
    // Pauses up to the time unless a stop is asked for.
    void Pause(int milliseconds) { WaitForShutdownRequest(milliseconds); }
    // The "PrepareDisconnect" every concrete link shares: logs and signals
    // the wake-up event.
    NLX_Status SignalWakeup();

    SendQueue& GetSendQueue() { return m_sendQueue; }
    const NLX_Address& LinkAddress() const { return m_linkAddress; }

  private:
    // The framing loop of one response wait, ending at the deadline (ticks
    // since 'start'), which all waits for one request share.
    NLX_Status ReceiveResponseUntil(NLX_MessagePhysical* request, uint32_t start, uint32_t timeout);
    // One pass of the framing loop over the input buffer: 0 with a matched
    // response, 306 for a response to another request, 1 when more bytes
    // are wanted (partial frames are processed when 'flush'), or a failure.
    NLX_Status FrameInput(NLX_MessagePhysical* request, NLX_MessagePhysical*& response, bool flush,
                          bool& needBytes);
    NLX_Status ProcessFrame(NLX_MessagePhysical* request, NLX_MessagePhysical*& response,
                            uint32_t frameLength, bool& again);
    NLX_Status MatchResponse(NLX_MessagePhysical* request, NLX_MessagePhysical* response);
    // The idle wait of the link thread for a message, the wake-up or the
    // armed idle read (selected tells whether the list was waited on): 0,
    // 203 on time-out, or the select failure.
    NLX_Status WaitForWork(NLX_SelectEventList& list, int waitMs, bool& selected);
    // Whether the response wait reads in slices for the time it has left.
    bool ReadsInSlices(uint32_t waitMs) const;
    // Reads what the link has into the input buffer, in a slice or after a
    // readiness wait.
    NLX_Status ReadInput(uint32_t& got, bool slice);
    void WaitForSendInterval(const NLX_MessagePhysical* message);
    // The request's response says its link closes after it ("Connection:
    // close"), whatever the request asked.
    static bool ResponseClosesLink(const NLX_MessagePhysical* message);
    // A response that is a challenge the request answers: the request goes
    // once more, on a new link when the response closed this one.
    NLX_Status AnswerChallenge(NLX_MessagePhysical* message);
    void CancelAllOnStop();
    // The peer closed the link during a response wait: completes a response
    // that ends with the close, and disconnects.
    NLX_Status EndOfInput(NLX_MessagePhysical* request, NLX_MessagePhysical*& response);
    void DumpBytes(int32_t type, const NLX_MessagePhysical& protocol, const uint8_t* bytes,
                   uint32_t count, bool asText);

    const int32_t m_kind;
    std::atomic<bool> m_started{false};  // Shutdown waits only for a started thread
    mutable std::mutex m_addressLock;    // the link address is read by other threads
    NLX_Address m_linkAddress;
    std::atomic<bool> m_connected{false};
    std::atomic<uint32_t> m_idleTimeout{NLX_TRANSPORT_IDLE_TIMEOUT_MS};
    bool m_justActive = false;  // a message was taken since the last idle wait
    SendQueue m_sendQueue;
    // Pushes, and the drain of a stopping link thread, so that nothing is
    // queued once the thread has drained for the last time.
    std::mutex m_queueGate;
    NLX_SelectEventList m_inputWaitList;  // WaitForLinkInput's, link thread only
    mutable std::mutex m_callbackLock;
    std::vector<NLX_TransportCallback*> m_callbacks;
    // Whether the list has ever held a callback: until then the counters'
    // reports (several per message) skip the list's lock.
    std::atomic<bool> m_hasCallbacks{false};
    NLX_Address m_sourceAddress;
    // The sender of the last read, kept so that its text reuses its storage.
    NLX_Address m_readSource;
    uint32_t m_maxWriteSize = NLX_TRANSPORT_READ_SIZE;
    uint8_t m_inputBuffer[NLX_TRANSPORT_BUFFER_SIZE];
    uint32_t m_inputCount = 0;
    uint8_t m_readBuffer[NLX_TRANSPORT_BUFFER_SIZE];
    uint32_t m_readCount = 0;
    std::atomic<uint32_t> m_bytesSent{0};
    std::atomic<uint32_t> m_bytesReceived{0};
    std::atomic<uint32_t> m_messagesSent{0};
    std::atomic<uint32_t> m_framesReceived{0};
};
