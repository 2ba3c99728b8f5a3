/*
 * Runs the device end of a link on one thread: waits for input, cuts it into request frames, has a
 * protocol message work out the answers and writes them back. Bytes collect in one buffer that
 * serial, UDP and TCP share; FrameInput takes whole frames off its front through NextRequest and
 * passes each to Answer, which sends through WriteBytes. Start must open the link before the
 * thread runs, and Stop must end the thread before the link closes, because the loop uses the
 * descriptors and the buffer without a lock. Only the local address, the counters and the stop
 * request are meant for other threads. A request answered later is parked under a small parent
 * object that can outlive the responder.
 */
#include "comms/DeviceResponder.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <utility>

#include "comms/MessageFactory.h"
#include "comms/MessagePhysical.h"
#include "comms/TransportSerial.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SelectEvent.h"
#include "core/SourceFile.h"

namespace {

// Bounds one whole answer on a stream link, not each partial write.
constexpr uint32_t kWriteTimeoutMs = 5000;
// The loop's longest wait without a partial frame pending, and also the pause after a failed wait
// or serial read, so that a lasting error does not spin the thread.
constexpr int kIdleWaitMs = 1000;
// Senders turned away are logged once each; the list stays bounded.
constexpr size_t kReportedRefusalLimit = 32;

// Splits into seconds and microseconds: 1500 ms becomes {1, 500000}.
NLX_WaitTime WaitTimeOf(int milliseconds) {
    return NLX_WaitTime{milliseconds / 1000, (milliseconds % 1000) * 1000};
}

void ReleaseMessage(NLX_Message* message) {
    if (message)
        message->Release();
}

// A stop request does not signal the condition variable, so the wait looks for one at this
// interval; a stop can therefore be noticed up to 50 ms late.
constexpr auto kPendingPoll = std::chrono::milliseconds(50);

// The parent of a request answered later: its completion wakes the
// responder. Abandoned by a responder that stops first, it releases the
// request when that completes and then itself.
class PendingRequest : public NLX_MessageParent {
  public:
    // Runs on whatever thread completes the request. The lock makes completion and abandonment
    // exclusive: either the waiter sees m_done and keeps ownership, or it has left and this call
    // cleans up.
    NLX_Status OnChildComplete(NLX_Message* child) override {
        std::unique_lock<std::mutex> hold(m_lock);
        if (m_abandoned) {
            // The lock lives in this object, so it must be let go before the delete; otherwise the
            // guard would unlock a destroyed mutex on return.
            hold.unlock();
            RemoveChild(child);
            child->Release();
            delete this;
            return NLX_STATUS_OK;
        }
        m_done = true;
        // Notified with the lock held, so the waiter cannot leave Wait and destroy the condition
        // variable while this call is still using it.
        m_completed.notify_all();
        return NLX_STATUS_OK;
    }
    // True once the child completed; false when 'stopping' said so first
    // (this object then owns itself).
    bool Wait(const std::function<bool()>& stopping) {
        // Completion is tested before the stop, so a request that is already done is answered even
        // during a shutdown. The callback runs with the lock held and must not complete the
        // request itself.
        std::unique_lock<std::mutex> hold(m_lock);
        while (!m_done) {
            if (stopping()) {
                m_abandoned = true;
                return false;
            }
            m_completed.wait_for(hold, kPendingPoll);
        }
        return true;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_completed;
    bool m_done = false;
    bool m_abandoned = false;
};

}  // namespace

NLX_DeviceResponder::NLX_DeviceResponder(NLX_MessageDevice* device, RequestKind kind)
    : m_device(device), m_kind(std::move(kind)), m_thread(L"Responder") {}

NLX_DeviceResponder::~NLX_DeviceResponder() {
    Stop();
}

// Opening the link here, not on the thread, lets the caller get its failure directly. After a
// failure m_started is false and Start may be tried again; after a success it stays set, even
// through Stop, so a second Start is refused.
NLX_Status NLX_DeviceResponder::Start(const NLX_ResponderLink& link) {
    if (m_started)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (link.transport != NLX_TRANSPORT_SERIAL && link.transport != NLX_TRANSPORT_UDP &&
        link.transport != NLX_TRANSPORT_TCP)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_link = link;
    NLX_Status status = OpenLink();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // A retry after a failed start finds the event already made and keeps it.
    if (!m_thread.GetWakeupEvent().IsCreated())
        m_thread.CreateWakeupEvent();
    // Clears a stop request left from before, which would end the loop in Body before its first
    // pass.
    m_thread.RequestShutdown(false);
    // Set before the thread starts: it answers the first request at once.
    m_started = true;
    status = m_thread.Start(&NLX_DeviceResponder::Main, this);
    if (status != NLX_STATUS_OK) {
        m_started = false;
        CloseLink();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// Raises the request and leaves the link open; closing it is left to Stop.
void NLX_DeviceResponder::RequestStop() {
    m_thread.RequestShutdown(true);
}

// The order matters: the thread may be reading or writing the descriptors until it has ended.
NLX_Status NLX_DeviceResponder::Stop() {
    NLX_Status status = m_thread.Stop();
    CloseLink();
    return status;
}

NLX_Address NLX_DeviceResponder::GetLocalAddress() const {
    std::lock_guard<std::mutex> hold(m_addressLock);
    return m_localAddress;
}

NLX_Status NLX_DeviceResponder::OpenLink() {
    if (m_link.transport == NLX_TRANSPORT_SERIAL) {
        int32_t baud = 0;
        NLX_Status status = NLX_OpenSerialLine(m_link.address, m_line, baud);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        NLX_LOG(NLX_LOG_EVENT, L"Responder - Answering on %S at %d baud", m_link.address.GetText(),
                baud);
        std::lock_guard<std::mutex> hold(m_addressLock);
        m_localAddress = m_link.address;
        return NLX_STATUS_OK;
    }
    NLX_Address local = m_link.address;
    if (local.GetType() != NLX_ADDRESS_IPV4) {
        local.ParseQuiet(L"0.0.0.0");
        local.SetPort(std::max<int32_t>(m_link.address.GetPort(), 0));
    }
    NLX_Status status = m_socket.Open(m_link.transport, &local);
    if (status == NLX_STATUS_OK && m_link.transport == NLX_TRANSPORT_TCP)
        status = m_socket.Listen();
    // The loop must not block in a read or accept when a reported event turns out to have nothing
    // behind it, since it also has to notice stops and gap time-outs.
    if (status == NLX_STATUS_OK)
        status = m_socket.SetNonBlocking(true);
    if (status != NLX_STATUS_OK) {
        m_socket.Close(0, NLX_SHUTDOWN_NONE);
        NLX_LOG(NLX_LOG_ERROR, L"Responder - Failed to listen at %S", local.GetText());
        return NLX_FAIL(status);
    }
    // Read back from the socket because a requested port of 0 is known only after binding.
    const NLX_Address bound = m_socket.GetLocalAddress();
    NLX_LOG(NLX_LOG_EVENT, L"Responder - Answering %S at %S",
            m_link.transport == NLX_TRANSPORT_TCP ? L"TCP" : L"UDP", bound.GetText());
    std::lock_guard<std::mutex> hold(m_addressLock);
    m_localAddress = bound;
    return NLX_STATUS_OK;
}

// Runs again when the destructor follows an explicit Stop. The line is therefore reset to -1: a
// second close could hit an unrelated descriptor that has since been given the same number.
void NLX_DeviceResponder::CloseLink() {
    if (m_connection)
        m_connection->Close(0, NLX_SHUTDOWN_BOTH);
    m_connection.reset();
    m_socket.Close(0, NLX_SHUTDOWN_NONE);
    if (m_line != -1) {
        close(m_line);
        m_line = -1;
    }
    m_inputCount = 0;
}

// For TCP this is -1 until a controller is connected; Body then waits on the listening socket and
// the wake-up event alone.
int NLX_DeviceResponder::InputHandle() const {
    switch (m_link.transport) {
        case NLX_TRANSPORT_SERIAL:
            return m_line;
        case NLX_TRANSPORT_UDP:
            return m_socket.GetHandle();
        default:
            return m_connection ? m_connection->GetHandle() : -1;
    }
}

NLX_Status NLX_DeviceResponder::Main(void* data) {
    return static_cast<NLX_DeviceResponder*>(data)->Body();
}

// Each pass waits, accepts, reads and then checks the gap. Requests are answered inside the read,
// so while one is being processed no other input is taken.
NLX_Status NLX_DeviceResponder::Body() {
    m_thread.SignalStarted();
    const int wake = m_thread.GetWakeupEvent().GetHandle();
    NLX_SelectEventList list;
    while (!m_thread.IsShutdownRequested()) {
        m_thread.Heartbeat();
        m_thread.CheckPause();
        // Rebuilt on every pass because the TCP connection, and with it the input descriptor, can
        // change between passes.
        list.Reset();
        list.AddHandle(wake, 0);
        const bool listening = m_link.transport == NLX_TRANSPORT_TCP;
        if (listening)
            list.AddSocket(m_socket.GetHandle(), NLX_SELECT_READ | NLX_SELECT_ERRORS);
        const int input = InputHandle();
        if (input != -1)
            list.AddSocket(input, NLX_SELECT_READ | NLX_SELECT_ERRORS);
        int wait = kIdleWaitMs;
        // With a partial frame held, the wait ends when its gap does: a gap of 1000 ms with 300 ms
        // of silence leaves 700, and 1200 ms of silence gives 0. The unsigned subtraction stays
        // right when the tick count wraps.
        if (m_inputCount > 0) {
            const uint32_t quiet = NLX_ClockTicks() - m_lastInputTick;
            wait = quiet >= m_gapTimeout ? 0 : static_cast<int>(m_gapTimeout - quiet);
        }
        const NLX_Status status = list.Wait(WaitTimeOf(m_thread.CapWaitTimeout(wait)));
        // Left unconsumed, the event would make the next wait return at once.
        if (status == NLX_STATUS_OK && list.IsSignalled(wake))
            m_thread.GetWakeupEvent().Consume();
        if (m_thread.IsShutdownRequested())
            break;
        if (status == NLX_STATUS_OK) {
            if (listening && list.GetSocketEvents(m_socket.GetHandle()) != 0)
                AcceptController();
            if (input != -1 &&
                (list.GetSocketEvents(input) & (NLX_SOCKET_READABLE | NLX_SOCKET_ERROR)) != 0)
                ReadInput();
        } else if (status != NLX_STATUS_TIME_OUT) {
            NLX_TRACE(status);
            m_thread.WaitForShutdownRequest(kIdleWaitMs);
        }
        // Comes after the read, so bytes that arrived in this pass have joined the frame and
        // renewed the tick before it is judged. UDP leaves nothing for this step, as each datagram
        // is flushed when read.
        if (m_inputCount > 0 && NLX_ClockTicks() - m_lastInputTick >= m_gapTimeout)
            FrameInput(StreamSender(), true);
    }
    return NLX_STATUS_OK;
}

// Compares hosts and ignores ports. An empty list admits everyone, and a serial line has no host
// to compare.
bool NLX_DeviceResponder::IsAllowed(const NLX_Address& sender) {
    if (m_link.allowedHosts.empty() || m_link.transport == NLX_TRANSPORT_SERIAL)
        return true;
    for (const NLX_Address& host : m_link.allowedHosts)
        if (host.GetIpv4() == sender.GetIpv4())
            return true;
    // Counts every refusal, including those whose log line is suppressed below.
    ++m_refused;
    const bool reported =
        std::any_of(m_reportedRefusals.begin(), m_reportedRefusals.end(),
                    [&](const NLX_Address& a) { return a.GetIpv4() == sender.GetIpv4(); });
    if (!reported) {
        NLX_LOG(NLX_LOG_EVENT, L"Responder - Ignoring %S, which is not an allowed controller",
                sender.GetText());
        // The oldest entry makes room: a 33rd distinct sender pushes out the first, which would be
        // logged again if it came back.
        if (m_reportedRefusals.size() == kReportedRefusalLimit)
            m_reportedRefusals.erase(m_reportedRefusals.begin());
        m_reportedRefusals.push_back(sender);
    }
    return false;
}

void NLX_DeviceResponder::AcceptController() {
    auto connection = std::make_unique<NLX_IoHandleSocket>();
    NLX_Status status = m_socket.Accept(*connection, 0);
    if (status == NLX_STATUS_TIME_OUT)
        return;
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    // Checked before the replacement below, so a host that is turned away cannot push out the
    // connected controller.
    if (!IsAllowed(connection->GetAddress())) {
        connection->Close(0, NLX_SHUTDOWN_BOTH);
        return;
    }
    if (m_connection) {
        NLX_LOG(NLX_LOG_INFO, L"Responder - Controller at %S replaced by %S",
                m_connectionPeer.GetText(), connection->GetAddress().GetText());
        m_connection->Close(0, NLX_SHUTDOWN_BOTH);
    }
    connection->SetNonBlocking(true);
    m_connection = std::move(connection);
    m_connectionPeer = m_connection->GetAddress();
    // A partial frame from the old connection must not become the start of the new one's first
    // request.
    m_inputCount = 0;
    NLX_LOG(NLX_LOG_EVENT, L"Responder - Accepted controller at %S", m_connectionPeer.GetText());
}

void NLX_DeviceResponder::ReadInput() {
    if (m_link.transport == NLX_TRANSPORT_UDP) {
        // Every datagram is framed alone; what it leaves unfinished goes.
        uint32_t count = NLX_RESPONDER_BUFFER_SIZE;
        const NLX_Status status = m_socket.ReadBuffer(m_input, count, &m_sender);
        if (status != NLX_STATUS_OK || count == 0)
            return;
        // A refused datagram leaves the count at 0, which makes FrameInput return without creating
        // a message.
        m_inputCount = IsAllowed(m_sender) ? count : 0;
        if (m_inputCount > 0)
            NoteController(m_sender);
        FrameInput(m_sender, true);
        return;
    }
    uint32_t room = NLX_RESPONDER_BUFFER_SIZE - m_inputCount;
    // A full buffer here means 4096 bytes without one whole frame. Room has to be made before
    // reading, because a zero-length read would look like a closed connection in the TCP branch.
    if (room == 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Responder - Input buffer overflow; throwing away %u bytes",
                m_inputCount);
        m_inputCount = 0;
        room = NLX_RESPONDER_BUFFER_SIZE;
    }
    uint32_t count = 0;
    if (m_link.transport == NLX_TRANSPORT_SERIAL) {
        const ssize_t n = read(m_line, m_input + m_inputCount, room);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            // A line whose far end hung up reads as an error until it returns.
            m_thread.WaitForShutdownRequest(kIdleWaitMs);
            return;
        }
        count = n > 0 ? static_cast<uint32_t>(n) : 0;
    } else {
        count = room;
        const NLX_Status status = m_connection->ReadBuffer(m_input + m_inputCount, count, nullptr);
        // A successful read of 0 bytes is how a TCP peer's orderly close appears. Other failures
        // count as nothing read and keep the connection.
        if (status == NLX_STATUS_SOCKET_CLOSED || status == NLX_STATUS_SOCKET_ERROR ||
            (status == NLX_STATUS_OK && count == 0)) {
            NLX_LOG(NLX_LOG_INFO, L"Responder - Controller at %S closed the connection",
                    m_connectionPeer.GetText());
            m_connection->Close(0, NLX_SHUTDOWN_NONE);
            m_connection.reset();
            m_inputCount = 0;
            return;
        }
        if (status != NLX_STATUS_OK)
            count = 0;
    }
    if (count == 0)
        return;
    m_inputCount += count;
    // Renewed with every piece, so the gap measures silence since the last bytes and not the age
    // of the frame. A slow frame survives as long as its pieces keep coming.
    m_lastInputTick = NLX_ClockTicks();
    FrameInput(StreamSender(), false);
}

NLX_Address NLX_DeviceResponder::StreamSender() const {
    return m_link.transport == NLX_TRANSPORT_SERIAL ? m_link.address : m_connectionPeer;
}

// Called for datagrams, which have no accept step to log; remembering senders keeps a steady
// exchange from logging each request.
void NLX_DeviceResponder::NoteController(const NLX_Address& sender) {
    const bool known = std::any_of(m_reportedControllers.begin(), m_reportedControllers.end(),
                                   [&](const NLX_Address& a) { return a == sender; });
    if (known)
        return;
    NLX_LOG(NLX_LOG_EVENT, L"Responder - Requests from controller at %S", sender.GetText());
    if (m_reportedControllers.size() == kReportedRefusalLimit)
        m_reportedControllers.erase(m_reportedControllers.begin());
    m_reportedControllers.push_back(sender);
}

// Applies no host check. A datagram beyond the buffer size is cut to 4096 bytes. A stream is fed
// in pieces: 5000 bytes into an empty buffer go as 4096, framed at once, and then 904.
void NLX_DeviceResponder::HandleInput(const uint8_t* bytes, uint32_t count,
                                      const NLX_Address& sender, bool datagram) {
    if (datagram) {
        m_inputCount = std::min(count, NLX_RESPONDER_BUFFER_SIZE);
        std::memcpy(m_input, bytes, m_inputCount);
        FrameInput(sender, true);
        return;
    }
    while (count > 0) {
        uint32_t room = NLX_RESPONDER_BUFFER_SIZE - m_inputCount;
        if (room == 0) {
            NLX_LOG(NLX_LOG_ERROR, L"Responder - Input buffer overflow; throwing away %u bytes",
                    m_inputCount);
            m_inputCount = 0;
            room = NLX_RESPONDER_BUFFER_SIZE;
        }
        const uint32_t n = std::min(count, room);
        std::memcpy(m_input + m_inputCount, bytes, n);
        m_inputCount += n;
        bytes += n;
        count -= n;
        m_lastInputTick = NLX_ClockTicks();
        FrameInput(sender, false);
    }
}

// One read can hold several requests, so this loops until nothing whole is left: two 7-byte frames
// and 3 more bytes go 17, 10, 3, and the 3 stay unless flushing. It ends because each request
// returned has removed at least one byte.
void NLX_DeviceResponder::FrameInput(const NLX_Address& sender, bool flush) {
    while (m_inputCount > 0) {
        NLX_MessagePhysical* request = nullptr;
        if (NextRequest(sender, flush, request) != NLX_STATUS_OK) {
            // Kept bytes would meet the same failure on the next call.
            m_inputCount = 0;
            return;
        }
        if (!request) {
            if (flush && m_inputCount > 0) {
                NLX_LOG(NLX_LOG_DEV, L"Responder - Dropping %u bytes of an unfinished request",
                        m_inputCount);
                m_inputCount = 0;
            }
            return;
        }
        Answer(request, sender);
    }
}

// Creates a fresh message for every attempt, also when the frame proves incomplete; that message
// is released and the bytes stay for the next try. On success the caller owns the request.
NLX_Status NLX_DeviceResponder::NextRequest(const NLX_Address& sender, bool flush,
                                            NLX_MessagePhysical*& request) {
    request = nullptr;
    const NLX_ResponderRequestKind kind = m_kind ? m_kind() : NLX_ResponderRequestKind{};
    NLX_Message* created = nullptr;
    NLX_Status status = NLX_CreateMessage(m_device, kind.protocol, kind.messageId, created);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    auto* physical = dynamic_cast<NLX_MessagePhysical*>(created);
    if (!physical) {
        ReleaseMessage(created);
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
    physical->SetAddress(sender);
    // Goes in by reference and comes back smaller when leading bytes were dropped. What remains
    // must start at the front of m_input, where the frame is taken from below.
    uint32_t count = m_inputCount;
    uint32_t missing = 0;
    uint32_t length = 0;
    status = physical->CalculateMinBytesToReadForNextMessage(m_input, count, missing, length);
    m_inputCount = std::min(count, m_inputCount);  // bytes before a frame start went
    if (status == NLX_STATUS_NOT_IMPLEMENTED) {
        length = m_inputCount;  // a protocol without a finder: the whole input
        missing = 0;
    } else if (status != NLX_STATUS_OK) {
        ReleaseMessage(physical);
        return NLX_FAIL(status);
    }
    // Stored even when the frame is incomplete, since that is when Body needs it to time the wait.
    // A message that sets none leaves the previous value in force.
    if (physical->GetGapTimeout() != 0)
        m_gapTimeout = physical->GetGapTimeout();
    if (flush && missing > 0 && m_inputCount > 0 && physical->IsFramedByGap()) {
        length = m_inputCount;
        missing = 0;
    }
    // Covers a partial frame, an empty one and a length beyond what is held. Returning OK without
    // a request leaves it to FrameInput to keep or drop the bytes.
    if (missing > 0 || length == 0 || length > m_inputCount) {
        ReleaseMessage(physical);
        return NLX_STATUS_OK;
    }
    // The message takes the frame before DropInput moves the following bytes over it.
    status = physical->SetRawBuffer(m_input, length);
    DropInput(length);
    if (status != NLX_STATUS_OK) {
        ReleaseMessage(physical);
        return NLX_FAIL(status);
    }
    request = physical;
    return NLX_STATUS_OK;
}

// Takes over the request and releases it at the end, except when ProcessLater reports a stop and
// has left it to its parent object.
void NLX_DeviceResponder::Answer(NLX_MessagePhysical* request, const NLX_Address& sender) {
    ++m_requests;
    // Its failures are the protocol's to trace; whatever answers it made go out.
    if (!request->IsAnsweredLater())
        request->ProcessRequest();
    else if (!ProcessLater(request))
        return;
    // Taken from the kept lists (an answer made meanwhile makes its own).
    std::vector<NLX_Message*> answers;
    std::vector<NLX_Message*> written;
    answers.swap(m_answers);
    written.swap(m_written);
    answers.clear();
    written.clear();
    // Detached from the request so that each answer can be released on its own after its callback.
    while (NLX_Message* child = request->GetFirstChild())
        answers.push_back(request->RemoveChild(child));
    for (NLX_Message* answer : answers) {
        auto* physical = dynamic_cast<NLX_MessagePhysical*>(answer);
        // Answers with no bytes to send are skipped: they are released but get no progress call.
        if (!physical || physical->GetRawLength() == 0)
            continue;
        if (WriteBytes(std::as_const(*physical).GetRawBuffer(), physical->GetRawLength(), sender) !=
            NLX_STATUS_OK)
            break;  // the rest would answer out of order
        written.push_back(answer);
    }
    for (NLX_Message* answer : written) answer->NotifyCallback(0, 100, NLX_STATUS_OK);
    for (NLX_Message* answer : answers) ReleaseMessage(answer);
    ReleaseMessage(request);
    // Hands the grown vectors back for reuse. They still hold pointers to released messages, which
    // the clear at the next use discards, so nothing may read them in between.
    answers.swap(m_answers);
    written.swap(m_written);
}

bool NLX_DeviceResponder::ProcessLater(NLX_MessagePhysical* request) {
    auto pending = std::make_unique<PendingRequest>();
    // Attached before processing starts, because the request may complete before ProcessRequest
    // returns; m_done then remembers it and Wait returns at once.
    pending->AddChild(request);
    // A failed ProcessRequest is not waited for; the request goes back to Answer with whatever
    // answers it has.
    if (request->ProcessRequest() == NLX_STATUS_OK &&
        !pending->Wait([this] { return m_thread.IsShutdownRequested(); })) {
        NLX_LOG(NLX_LOG_DEV, L"Responder - Stopping before a request was answered");
        // Only gives up the pointer without touching the object, which may already have deleted
        // itself.
        pending.release();  // owns itself and the request now
        return false;
    }
    // Detached before the parent is destroyed on return, leaving the request with Answer alone.
    pending->RemoveChild(request);
    return true;
}

// UDP sends to the given sender, while TCP and serial use the open link and ignore it except as an
// argument.
NLX_Status NLX_DeviceResponder::WriteBytes(const uint8_t* bytes, uint32_t count,
                                           const NLX_Address& sender) {
    if (!m_started)
        return NLX_STATUS_COM_MESSAGE_NOT_SENT;  // input handed in without a link
    if (m_link.transport == NLX_TRANSPORT_UDP) {
        uint32_t length = count;
        NLX_Status status = m_socket.Send(bytes, length, &sender);
        // A datagram cannot be continued by a second send, so a short one counts as not sent.
        if (status == NLX_STATUS_OK && length != count)
            status = NLX_STATUS_COM_MESSAGE_NOT_SENT;
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    if (m_link.transport == NLX_TRANSPORT_TCP) {
        if (!m_connection)
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_NOT_SENT);
        uint32_t length = count;
        NLX_Status status = m_connection->WriteAll(bytes, length, nullptr, kWriteTimeoutMs);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    // A line may take just part of the bytes: of 100, a first write may accept 60 and the next
    // pass offers the other 40.
    const uint32_t start = NLX_ClockTicks();
    uint32_t done = 0;
    while (done < count) {
        const ssize_t n = write(m_line, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            NLX_LOG(NLX_LOG_ERROR, L"Responder - Write to %S failed with error %d",
                    m_link.address.GetText(), errno);
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_NOT_SENT);
        }
        // Measured from the start of the answer, so the waits share one budget: after 1200 ms, the
        // next wait gets at most 3800.
        const uint32_t spent = NLX_ClockTicks() - start;
        if (spent >= kWriteTimeoutMs || m_thread.IsShutdownRequested())
            return NLX_FAIL(NLX_STATUS_TIME_OUT);
        NLX_SelectEventList list;
        // Lets a stop request cut the wait short; the loop then tries one more write before it
        // gives up. The wait's result is not needed, as that write and the checks above decide.
        list.AddHandle(m_thread.GetWakeupEvent().GetHandle(), 0);
        list.AddSocket(m_line, NLX_SELECT_WRITE | NLX_SELECT_ERRORS);
        list.Wait(WaitTimeOf(static_cast<int>(kWriteTimeoutMs - spent)));
    }
    return NLX_STATUS_OK;
}

// The ranges can overlap, hence memmove: with 10 bytes held, dropping 7 moves the last 3 to the
// front. The clamp keeps the count from wrapping below zero.
void NLX_DeviceResponder::DropInput(uint32_t n) {
    n = std::min(n, m_inputCount);
    std::memmove(m_input, m_input + n, m_inputCount - n);
    m_inputCount -= n;
}
