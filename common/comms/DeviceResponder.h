#pragma once
// The device side of a link: answers, as the device, the requests that a
// controller sends on a serial line, a UDP port or a TCP port (one
// controller connection at a time; a newer one replaces the older).
//
// How a protocol plugs in: nothing here knows a protocol. The responder asks
// its request kind (a protocol and that protocol's received-request
// identifier) before each frame, creates a message of that kind through
// NLX_CreateMessage for the device, and lets it
//   - frame the input: CalculateMinBytesToReadForNextMessage drops the bytes
//     before a frame start and reports the bytes still missing (a partial
//     frame is dropped when the rest does not follow within the gap time);
//   - answer it: ProcessRequest on the request holding the frame (its
//     address is the sender's) attaches the answers as its children, or,
//     for a request that IsAnsweredLater, attaches them when it completes
//     (the responder waits for that, and a responder stopped meanwhile
//     leaves the request to be released when it completes).
// A protocol without frame ends (IsFramedByGap) has its unfinished input
// handed over as one request after the gap time, where others drop it.
// The children are written in order (over UDP to the sender); only then
// does each get the progress call with step 0 and 100 % that a transport
// makes after a write, so a callback on an answer (a new address or
// protocol, a reboot) acts after the answer is on the wire. Asking the kind
// again for every frame lets the next request follow a protocol change.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "comms/IoHandleSocket.h"
#include "core/Address.h"
#include "core/Status.h"
#include "core/Thread.h"

class NLX_Message;
class NLX_MessageDevice;
class NLX_MessagePhysical;

struct NLX_ResponderRequestKind {
    int32_t protocol = -1;
    int32_t messageId = 0;
};

struct NLX_ResponderLink {
    // NLX_TRANSPORT_SERIAL, _UDP or _TCP.
    int32_t transport = NLX_TRANSPORT_UDP;
    // Serial: the line with its settings. UDP and TCP: the local address
    // listened on (unset: every local address) and its port (0: a free one).
    NLX_Address address;
    // The controllers answered (IPv4 hosts); empty admits every host.
    std::vector<NLX_Address> allowedHosts;
};

// A partial frame is dropped after this silence when its message sets no
// gap time of its own.
inline constexpr uint32_t NLX_RESPONDER_GAP_TIMEOUT_MS = 1000;
inline constexpr uint32_t NLX_RESPONDER_BUFFER_SIZE = 4096;

class NLX_DeviceResponder {
  public:
    using RequestKind = std::function<NLX_ResponderRequestKind()>;

    NLX_DeviceResponder(NLX_MessageDevice* device, RequestKind kind);
    ~NLX_DeviceResponder();
    NLX_DeviceResponder(const NLX_DeviceResponder&) = delete;
    NLX_DeviceResponder& operator=(const NLX_DeviceResponder&) = delete;

    // Opens the link and starts the thread: 0, 201 when started before,
    // 200 for another transport, or the link's failure (logged).
    NLX_Status Start(const NLX_ResponderLink& link);
    void RequestStop();
    // Stops the thread and closes the link.
    NLX_Status Stop();

    // Frames bytes from the sender as a read of the link brings them: a
    // datagram alone (what it leaves unfinished goes), a stream's piece
    // after what came before. Whole requests are answered; without a started
    // link the answers are made and not sent. The link thread calls it, or a
    // caller of a responder that was never started (the fuzz target).
    void HandleInput(const uint8_t* bytes, uint32_t count, const NLX_Address& sender,
                     bool datagram);

    // The bound address and port of a network link (after Start).
    NLX_Address GetLocalAddress() const;
    // Requests handed to ProcessRequest, and senders turned away.
    uint32_t GetRequestCount() const { return m_requests.load(); }
    uint32_t GetRefusedCount() const { return m_refused.load(); }

  private:
    static NLX_Status Main(void* data);
    NLX_Status Body();
    NLX_Status OpenLink();
    void CloseLink();
    // The descriptor that brings requests: the line, the datagram socket or
    // the connection.
    int InputHandle() const;
    void AcceptController();
    void ReadInput();
    bool IsAllowed(const NLX_Address& sender);
    // Frames what the buffer holds: every whole request is answered, a
    // partial one is kept ('flush': the input ended, the gap passed or the
    // datagram was read; it is dropped or, by a gap-framed protocol, taken).
    void FrameInput(const NLX_Address& sender, bool flush);
    // 0 with a request holding a whole frame or none while bytes are
    // missing, or the failure (the input is then dropped).
    NLX_Status NextRequest(const NLX_Address& sender, bool flush, NLX_MessagePhysical*& request);
    void Answer(NLX_MessagePhysical* request, const NLX_Address& sender);
    // ProcessRequest for a request answered later: false when the responder
    // stopped first (the request is then left behind).
    bool ProcessLater(NLX_MessagePhysical* request);
    // The sender of stream input: the line, or the connected controller.
    NLX_Address StreamSender() const;
    void NoteController(const NLX_Address& sender);
    NLX_Status WriteBytes(const uint8_t* bytes, uint32_t count, const NLX_Address& sender);
    void DropInput(uint32_t n);

    NLX_MessageDevice* const m_device;
    const RequestKind m_kind;
    NLX_ResponderLink m_link;
    bool m_started = false;  // a responder serves one link, once
    int m_line = -1;
    NLX_IoHandleSocket m_socket;
    std::unique_ptr<NLX_IoHandleSocket> m_connection;
    NLX_Address m_connectionPeer;
    mutable std::mutex m_addressLock;
    NLX_Address m_localAddress;
    // The sender of the last datagram, and the answers of a request: kept
    // (link thread only), so that a steady exchange allocates nothing.
    NLX_Address m_sender;
    std::vector<NLX_Message*> m_answers;
    std::vector<NLX_Message*> m_written;
    uint8_t m_input[NLX_RESPONDER_BUFFER_SIZE] = {};
    uint32_t m_inputCount = 0;
    uint32_t m_gapTimeout = NLX_RESPONDER_GAP_TIMEOUT_MS;
    uint32_t m_lastInputTick = 0;
    std::vector<NLX_Address> m_reportedRefusals;
    std::vector<NLX_Address> m_reportedControllers;
    std::atomic<uint32_t> m_requests{0};
    std::atomic<uint32_t> m_refused{0};
    NLX_Thread m_thread;
};
