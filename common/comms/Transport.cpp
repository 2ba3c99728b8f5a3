/*
 * Runs one link on a thread of its own: callers queue messages, and Run takes them one at a time,
 * sends them, gathers the answers and posts the completions. Bytes read collect in m_inputBuffer,
 * from which FrameInput cuts frames; ProcessFrame parses them into a response, and MatchResponse
 * makes that response a child of its request. A resend, or a wait for further responses, puts the
 * message back at the front of the queue. A stop raises the shutdown flag, wakes the thread from
 * either kind of wait and lets it finish the messages still queued.
 */
#include "comms/Transport.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "comms/MessageDevice.h"
#include "comms/MessageFactory.h"
#include "core/Clock.h"
#include "core/HexText.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// The moment of the last send by any transport of the process (microseconds
// of the framework clock; 0 until the first send).
std::atomic<uint64_t> g_lastSendMicroseconds{0};

// How long the idle wait watches the queue alone after a message.
constexpr int kIdleGraceMs = 20;

std::wstring KindName(int32_t kind) {
    switch (kind) {
        case NLX_TRANSPORT_UDP:
            return L"Transport UDP";
        case NLX_TRANSPORT_TCP:
            return L"Transport TCP";
        case NLX_TRANSPORT_SERIAL:
            return L"Transport Serial";
        case NLX_TRANSPORT_USB:
            return L"Transport USB";
        case NLX_TRANSPORT_TCP_TLS:
            return L"Transport TCP/TLS";
        default:
            return L"Transport";
    }
}

// ProcessMessage drops the link on these statuses and goes on as if the wait had timed out, so
// that the message can be sent again over a new connection.
bool IsLinkFailure(NLX_Status status) {
    return status == NLX_STATUS_INTERNAL_ERROR || status == NLX_STATUS_SOCKET_ERROR ||
           status == NLX_STATUS_SOCKET_OPEN_FAILED || status == NLX_STATUS_SOCKET_CLOSED;
}

// Splits the time into whole seconds and microseconds: 2500 ms become 2 and 500000.
NLX_WaitTime WaitTimeOf(int milliseconds) {
    return NLX_WaitTime{milliseconds / 1000, (milliseconds % 1000) * 1000};
}

// A message finished by the transport: status, progress and completion.
void Finish(NLX_MessagePhysical* message, NLX_Status status, int32_t step) {
    // The completion is posted last, so whoever receives it finds the status set, and the message
    // is not used here afterwards.
    message->NotifyCallback(step, 100, status);
    message->SetStatus(status);
    message->PostCompletion();
}

}  // namespace

NLX_Transport::NLX_Transport(int32_t kind) : NLX_Thread(KindName(kind)), m_kind(kind) {
    // This pairs with ArmEvent in WaitForWork: a select wait arms the queue's event, while the
    // waits on the item count do without it.
    m_sendQueue.SetEventOnDemand();
    m_sendQueue.GetEvent().Create();
    CreateWakeupEvent();
    std::memset(m_inputBuffer, 0, sizeof(m_inputBuffer));
    std::memset(m_readBuffer, 0, sizeof(m_readBuffer));
}

NLX_Transport::~NLX_Transport() {
    NLX_MessagePhysical* message = nullptr;
    while (m_sendQueue.PopFront(0, message) == NLX_STATUS_OK) {
        // A message inside a tree is left to its parent; releasing it here as well would take away
        // a reference that is not the queue's.
        if (!message->GetParent())
            message->Release();
    }
}

// ---------------------------------------------------------------- queue

NLX_Status NLX_Transport::QueueMessage(NLX_MessagePhysical* message) {
    if (!message)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    {
        // The stop's last drain holds the gate too: a message is pushed
        // before it and completed by it, or it sees the stop here.
        std::lock_guard<std::mutex> gate(m_queueGate);
        if (!IsShutdownRequested()) {
            // The snapshot must be taken before the push, because the link's thread may pick the
            // message up the moment it is in the queue.
            message->CaptureCommSnapshot();
            m_sendQueue.PushBack(message);
            return NLX_STATUS_OK;
        }
    }
    // A refused message gets a completion as well as the returned status, so the caller must not
    // complete it a second time.
    message->SetStatus(NLX_STATUS_SHUTTING_DOWN);
    message->PostCompletion();
    return NLX_STATUS_SHUTTING_DOWN;
}

// The front position lets a resend or a wait for further responses go ahead of newer messages.
// There is no stop check: ProcessMessage calls this on the link's thread, which reaches
// CancelAllOnStop only later, so a message put back during a stop is still drained.
NLX_Status NLX_Transport::RequeueMessage(NLX_MessagePhysical* message) {
    if (!message)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_sendQueue.PushFront(message);
    return NLX_STATUS_OK;
}

// Ends the waiting messages only; the one in progress has already left the queue. A pop with a
// wait of 0 returns at once, so an empty queue ends the loop.
NLX_Status NLX_Transport::CancelQueuedMessages() {
    NLX_MessagePhysical* message = nullptr;
    while (m_sendQueue.PopFront(0, message) == NLX_STATUS_OK) Finish(message, NLX_STATUS_ABORT, 1);
    return NLX_STATUS_OK;
}

void NLX_Transport::CancelAllOnStop() {
    // The messages are collected under the gate but finished after it is released. Should a
    // completion queue another message, QueueMessage can then take the gate and refuse it, where a
    // held gate would block for ever.
    std::vector<NLX_MessagePhysical*> left;
    {
        std::lock_guard<std::mutex> gate(m_queueGate);
        NLX_MessagePhysical* message = nullptr;
        while (m_sendQueue.PopFront(0, message) == NLX_STATUS_OK) left.push_back(message);
    }
    for (NLX_MessagePhysical* message : left) {
        NLX_LOG(NLX_LOG_DEV, L"%S - In progress message 0x%08X being cancelled by parent 0x%08X",
                GetName(), reinterpret_cast<uintptr_t>(message), reinterpret_cast<uintptr_t>(this));
        Finish(message, NLX_STATUS_SHUTTING_DOWN, 1);
    }
}

// ---------------------------------------------------------------- callbacks

NLX_Status NLX_Transport::AddCallback(NLX_TransportCallback* callback) {
    if (!callback)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(m_callbackLock);
    // A callback added twice would be told of each event twice, so the second call fails and the
    // list stays as it was.
    if (std::find(m_callbacks.begin(), m_callbacks.end(), callback) != m_callbacks.end())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_callbacks.push_back(callback);
    // The flag lets Callbacks skip the lock while nobody listens. It is raised after the entry is
    // in the list and still under the lock, so a reader that sees it finds the entry.
    m_hasCallbacks.store(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Transport::CopyCallbacks(const NLX_Transport* other) {
    if (!other)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The other list is copied under its own lock before this lock is taken. The two are not held
    // together, so transports that copy from each other, or one that copies from itself, cannot
    // deadlock.
    std::vector<NLX_TransportCallback*> copy = other->Callbacks();
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_callbacks = std::move(copy);
    if (!m_callbacks.empty())
        m_hasCallbacks.store(true);
    return NLX_STATUS_OK;
}

// Gives a copy, so that the callbacks run without the lock and may themselves call AddCallback.
// The pointers are not owned: a callback must stay alive while a copy of the list may still be in
// use.
std::vector<NLX_TransportCallback*> NLX_Transport::Callbacks() const {
    if (!m_hasCallbacks.load())
        return {};
    std::lock_guard<std::mutex> guard(m_callbackLock);
    return m_callbacks;
}

// The total already includes n when the callbacks run, here and in the other counting methods
// below.
void NLX_Transport::AddBytesSent(uint32_t n) {
    m_bytesSent += n;
    for (NLX_TransportCallback* c : Callbacks()) c->OnBytesSent(this, n);
}

void NLX_Transport::AddBytesReceived(uint32_t n) {
    m_bytesReceived += n;
    for (NLX_TransportCallback* c : Callbacks()) c->OnBytesReceived(this, n);
}

void NLX_Transport::AddMessagesSent(uint32_t n) {
    m_messagesSent += n;
    for (NLX_TransportCallback* c : Callbacks()) c->OnMessagesSent(this, n);
}

void NLX_Transport::AddFramesReceived(uint32_t n) {
    m_framesReceived += n;
    for (NLX_TransportCallback* c : Callbacks()) c->OnFramesReceived(this, n);
}

void NLX_Transport::ReportWriteError(NLX_Status status) {
    for (NLX_TransportCallback* c : Callbacks()) c->OnWriteError(this, status);
}

void NLX_Transport::ReportReceiveResult(NLX_Status status) {
    for (NLX_TransportCallback* c : Callbacks()) c->OnReceiveResult(this, status);
}

// ---------------------------------------------------------------- state

const NLX_Address* NLX_Transport::GetLocalInterfaceAddress(const NLX_MessagePhysical* message) {
    // The address comes from the snapshot taken when the message was queued. The result points
    // into that snapshot, so it must not be used after the message is gone. Null means that no
    // local address was chosen.
    const NLX_CommSnapshot* params = message ? message->GetCommSnapshot() : nullptr;
    if (!params || !params->localAddress.IsSet())
        return nullptr;
    return &params->localAddress;
}

// Drops a half-received frame together with its sender, so that the bytes of one connection are
// not joined to those of the next.
void NLX_Transport::ResetInput() {
    m_sourceAddress.Clear();
    std::memset(m_inputBuffer, 0, sizeof(m_inputBuffer));
    std::memset(m_readBuffer, 0, sizeof(m_readBuffer));
    m_inputCount = 0;
    m_readCount = 0;
}

NLX_Address NLX_Transport::GetLinkAddress() const {
    // Other threads may ask while the link's thread connects or disconnects, so the address is
    // copied under the lock.
    std::lock_guard<std::mutex> guard(m_addressLock);
    return m_linkAddress;
}

void NLX_Transport::SetLinkAddress(const NLX_Address& address) {
    std::lock_guard<std::mutex> guard(m_addressLock);
    m_linkAddress = address;
}

// With the connected flag down, the next SendMessage connects again, and it does so with an empty
// input buffer.
void NLX_Transport::DisconnectCommon() {
    ResetInput();
    SetLinkAddress(NLX_Address());
    SetConnected(false);
}

NLX_Status NLX_Transport::SignalWakeup() {
    const int handle = GetWakeupEvent().GetHandle();
    NLX_LOG(NLX_LOG_DEV, L"%S - PrepareDisconnect event: 0x%08X", GetName(), handle);
    // The caller cannot know which wait the thread is in, so both are ended: this call reaches a
    // wait on the queue's item count, the event below a select wait.
    m_sendQueue.InterruptWait();
    NLX_Status status = GetWakeupEvent().Signal();
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"%S - PrepareDisconnect: Signal failed on event: 0x%08X", GetName(),
                handle);
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Transport::OnControlRequest() {
    // The wake-up event reaches a select wait; a wait on the queue's count
    // is ended here.
    m_sendQueue.InterruptWait();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Transport::RequestShutdown() {
    // The stop is requested before the thread is woken. In the other order the thread could wake,
    // find no stop and go back to sleep. Both calls are made even if the first fails, and the
    // first failure is the one returned.
    NLX_Status first = NLX_Thread::RequestShutdown(true);
    NLX_Status second = PrepareDisconnect();
    return first != NLX_STATUS_OK ? first : second;
}

NLX_Status NLX_Transport::Start() {
    NLX_Status status = NLX_Thread::Start();
    if (status == NLX_STATUS_OK)
        m_started.store(true);
    return status;
}

NLX_Status NLX_Transport::Shutdown() {
    NLX_Thread::RequestShutdown(true);
    PrepareDisconnect();
    NLX_Status status = NLX_STATUS_OK;
    // A thread that was not started has no exit to wait for; Start sets the flag only when it
    // succeeds.
    if (m_started.load())
        status = WaitForExit(NLX_TRANSPORT_SHUTDOWN_WAIT_MS);
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    // The link is taken down after the wait, since until its exit the thread may still be reading
    // or writing on it. The status of the wait is what the caller gets.
    Disconnect();
    ResetInput();
    SetLinkAddress(NLX_Address());
    return status;
}

void NLX_Transport::StopLinkThread() {
    // The stop is requested first, so that the thread is already on its way out when Stop is
    // called. Shutdown then drops the link, the held input and the address.
    RequestShutdown();
    Stop();
    Shutdown();
}

// ---------------------------------------------------------------- thread

NLX_Status NLX_Transport::Run() {
    if (!GetWakeupEvent().IsCreated())
        CreateWakeupEvent();
    const int queueHandle = m_sendQueue.GetEvent().GetHandle();
    // Without the queue's event a select wait could not notice new messages, so the thread ends
    // here, before it signals its start.
    if (queueHandle == -1) {
        NLX_TRACE(NLX_STATUS_INTERNAL_ERROR);
        Pause(2000);
        return NLX_STATUS_INTERNAL_ERROR;
    }
    SignalStarted();
    const int wakeHandle = GetWakeupEvent().GetHandle();
    uint32_t lastActivity = NLX_ClockTicks();
    NLX_SelectEventList list;
    for (;;) {
        // The loop is left only here, so each stop passes through CancelAllOnStop and the queued
        // messages get their completions.
        if (IsShutdownRequested()) {
            CancelAllOnStop();
            return NLX_STATUS_OK;
        }
        Heartbeat();
        CheckPause();
        // The list is built anew on each pass, because ArmIdleRead may add the link's own
        // descriptor and that changes with every connection.
        list.Reset();
        // The wake-up and the queue make two entries. WaitForWork takes a count above two as the
        // sign that the link is watched as well.
        list.AddHandle(wakeHandle, 0);
        list.AddHandle(queueHandle, 0);
        ArmIdleRead(list);
        bool selected = false;
        NLX_Status status =
            WaitForWork(list, CapWaitTimeout(static_cast<int>(m_idleTimeout.load())), selected);
        // A time-out goes the same way as a wake-up: the queue is looked at once more, and only
        // when it is empty is the idle time checked.
        if (status == NLX_STATUS_OK || status == NLX_STATUS_TIME_OUT) {
            // The list holds results only after a select wait, which is what 'selected' tells. The
            // event must be consumed, or the next select would return at once.
            if (selected && status == NLX_STATUS_OK && list.IsSignalled(wakeHandle))
                GetWakeupEvent().Consume();
            if (selected && status == NLX_STATUS_OK)
                HandleIdleRead(list);
            // Back to the top, where the stop is handled, before another message is taken from the
            // queue.
            if (IsShutdownRequested())
                continue;
            NLX_MessagePhysical* message = nullptr;
            // From here on the status is that of the pop, no longer that of the wait.
            status = m_sendQueue.PopFront(0, message);
            if (status == NLX_STATUS_OK && message) {
                lastActivity = NLX_ClockTicks();
                m_justActive = true;
                NLX_Status result = ProcessMessage(message);
                // A time-out or a message out of attempts is an ordinary end, and the next message
                // follows at once. Other failures pause the loop, so that a broken link is not
                // tried without a break; during a stop the pause is left out.
                if (result != NLX_STATUS_OK && result != NLX_STATUS_TIME_OUT &&
                    result != NLX_STATUS_COM_MESSAGE_NOT_SENT && !IsShutdownRequested()) {
                    NLX_TRACE(result);
                    Pause(2000);
                }
                continue;
            }
            // A successful pop without a message is not expected, as QueueMessage and
            // RequeueMessage refuse null. The pauses keep the loop from spinning if it happens.
            if (status == NLX_STATUS_OK) {
                NLX_LOG(NLX_LOG_ERROR, L"%S - No message from queue; status %S", GetName(),
                        std::wstring(NLX_StatusName(status)));
                Pause(1000);
                NLX_TRACE(NLX_STATUS_INTERNAL_ERROR);
                Pause(2000);
                continue;
            }
            if (status == NLX_STATUS_TIME_OUT) {
                CheckIdleTimeout(lastActivity);
                continue;
            }
        }
        // Reached when the wait or the pop failed with something other than a time-out.
        NLX_LOG(NLX_LOG_ERROR, L"%S - Queue returned unexpected error of %S", GetName(),
                std::wstring(NLX_StatusName(status)));
        Pause(1000);
    }
}

NLX_Status NLX_Transport::WaitForWork(NLX_SelectEventList& list, int waitMs, bool& selected) {
    // With nothing to watch but the wake-up and the queue, the wait is on the
    // queue's item count: a message then costs no select pass and no event
    // read, only the wake-up of a condition.
    selected = list.GetCount() > 2;
    if (!selected)
        return m_sendQueue.WaitForItem(waitMs) ? NLX_STATUS_OK : NLX_STATUS_TIME_OUT;
    // Right after a message the next one is likely to follow soon: a short
    // wait on the item count first spares the select and the event's write
    // and read. The link's own input is seen at most the grace later. The
    // grace is on real time under any clock, as it only saves latency: a
    // manual clock would hold it until a test moved the clock.
    int wait = waitMs;
    // The exchange clears the flag, so the grace is spent once after a message and later idle
    // waits go straight to the select.
    if (std::exchange(m_justActive, false)) {
        const uint32_t start = NLX_ClockTicks();
        if (m_sendQueue.WaitForItemRealTime(std::min(waitMs, kIdleGraceMs))) {
            // Tells Run that no select took place, so that it does not read results from the list.
            selected = false;
            return NLX_STATUS_OK;
        }
        // The grace counts towards the whole wait: of 5000 ms, with 20 spent, 4980 are left for
        // the select. The inner minimum keeps the result from going below 0 when the grace ran
        // longer than the wait.
        wait -= std::min(wait, static_cast<int>(NLX_ClockTicks() - start));
    }
    // Messages left in the queue (a front requeue) are taken without
    // sleeping; a stale event count only costs one more pass.
    if (!m_sendQueue.ArmEvent())
        wait = 0;
    return list.Wait(WaitTimeOf(wait));
}

NLX_Status NLX_Transport::WaitForLinkInput(int descriptor, uint32_t waitMs, bool& readable,
                                           bool& failed) {
    NLX_SelectEvent& wakeup = GetWakeupEvent();
    // One list for the thread's life, so that its descriptor check is made once.
    NLX_SelectEventList& list = m_inputWaitList;
    list.Reset();
    readable = false;
    failed = false;
    list.AddHandle(wakeup.GetHandle(), 0);
    NLX_Status status = list.AddSocket(descriptor, NLX_SELECT_READ | NLX_SELECT_ERRORS);
    // Reported as a socket error, which counts as a link failure in ProcessMessage and so leads to
    // a new connection.
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
    status = list.Wait(WaitTimeOf(waitMs));
    if (status == NLX_STATUS_TIME_OUT)
        return status;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
    // The wake-up goes before input: the result is OK with 'readable' false, which gives the
    // caller the chance to look for a stop. Bytes that arrived at the same moment stay on the
    // socket for the next wait.
    if (list.IsSignalled(wakeup.GetHandle())) {
        wakeup.Consume();
        return NLX_STATUS_OK;
    }
    const uint32_t events = list.GetSocketEvents(descriptor);
    if (events & NLX_SOCKET_ERROR) {
        failed = true;
        return NLX_STATUS_SOCKET_ERROR;
    }
    readable = (events & NLX_SOCKET_READABLE) != 0;
    return NLX_STATUS_OK;
}

void NLX_Transport::CheckIdleTimeout(uint32_t lastActivityTick) {
    if (!IsConnected())
        return;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32. The time runs from the moment Run last took a message from the queue.
    if (NLX_ClockTicks() - lastActivityTick <= m_idleTimeout.load())
        return;
    NLX_LOG(NLX_LOG_EVENT, L"%S - Idle timeout, disconnecting from camera at %S", GetName(),
            GetLinkAddress().GetText());
    Disconnect();
}

// ---------------------------------------------------------------- one message

NLX_Status NLX_Transport::ProcessMessage(NLX_MessagePhysical* message) {
    NLX_Status status = NLX_STATUS_OK;
    // A message that has a child was sent in an earlier pass and has come back for further
    // responses, so this pass only listens.
    if (!message->GetFirstChild()) {
        status = SendMessage(message);
        if (status != NLX_STATUS_OK && status != NLX_STATUS_COM_MESSAGE_NOT_SENT)
            NLX_TRACE(status);
    }
    if (status == NLX_STATUS_OK && message->GetResponsesExpected() > 0) {
        status = ReceiveResponses(message);
        if (status == NLX_STATUS_OK)
            status = AnswerChallenge(message);
        if (status != NLX_STATUS_OK && message->GetRawLength() > 0)
            NLX_TRACE(status);
    }
    // The failure becomes a time-out, so that a lost link and a silent device share the resend
    // decision below.
    if (IsLinkFailure(status)) {
        Disconnect();
        status = NLX_STATUS_TIME_OUT;
    }
    bool finished = false;
    if (!IsShutdownRequested() && status == NLX_STATUS_TIME_OUT) {
        // A resend needs attempts left, no cancel and no response so far. Once a response has
        // arrived, sending again could make the device carry out the request twice.
        if (!message->IsRootCancelled() && message->CanResend() && !message->GetFirstChild()) {
            message->TraceText() << L"Resending Message.  ";
            RequeueMessage(message);
            return NLX_STATUS_TIME_OUT;
        }
        finished = true;
    }
    // With 2 responses expected, the first pass sends, receives one, leaves 1 and requeues the
    // message. The second pass finds the child, skips the send, receives again, leaves 0 and
    // completes. If the second pass times out, 'finished' ends the message without a resend.
    if (message->GetResponsesExpected() > 0)
        message->SetResponsesExpected(message->GetResponsesExpected() - 1);
    if (finished || message->GetResponsesExpected() <= 0 || status == NLX_STATUS_SHUTTING_DOWN)
        return CompleteMessage(message, status);
    RequeueMessage(message);
    return status;
}

// A response that closes its link does so before anything else is sent.
bool NLX_Transport::ResponseClosesLink(const NLX_MessagePhysical* message) {
    // The cast gives null for a missing child as well as for one of another class, and both mean
    // that the link stays open.
    const auto* response = dynamic_cast<const NLX_MessagePhysical*>(message->GetFirstChild());
    return response && response->DisconnectAfterCompletion();
}

NLX_Status NLX_Transport::AnswerChallenge(NLX_MessagePhysical* message) {
    // Asked before the message answers the challenge, because that may change its children and
    // with them the response looked at here.
    const bool closes = ResponseClosesLink(message);
    if (!message->AnswerChallenge())
        return NLX_STATUS_OK;
    // SendMessage then opens a new connection instead of writing to one that the response has
    // declared closed.
    if (closes)
        Disconnect();
    NLX_Status status = SendMessage(message);
    // This reply is not examined for a further challenge, so one call sends the message again once
    // at most.
    if (status == NLX_STATUS_OK)
        status = ReceiveResponses(message);
    return status;
}

// Keeps sends apart across all transports of the process, since the time of the last one is
// shared. Before the first send 'last' becomes 'now', so that message waits a full interval unless
// its interval is 0.
void NLX_Transport::WaitForSendInterval(const NLX_MessagePhysical* message) {
    const uint64_t now = NLX_ClockMicroseconds();
    uint64_t last = g_lastSendMicroseconds.load();
    if (last == 0)
        last = now;
    const uint64_t interval = static_cast<uint64_t>(message->GetSendInterval()) * 1000u;
    // The rest is rounded up to whole milliseconds, so that the gap is not cut short: with an
    // interval of 50 ms and 30200 microseconds gone, 19800 are left and the pause is 20 ms.
    if (now - last < interval)
        Pause(static_cast<int>((interval - (now - last) + 999) / 1000));
    g_lastSendMicroseconds.store(NLX_ClockMicroseconds());
}

NLX_Status NLX_Transport::SendMessage(NLX_MessagePhysical* message) {
    // The first send passes this check as well. The status has a meaning of its own:
    // ProcessMessage and Run neither trace it nor pause for it.
    if (!message->CanResend())
        return NLX_STATUS_COM_MESSAGE_NOT_SENT;
    // Counted before the connection is made, so that failed connects use up attempts too;
    // otherwise a message to an unreachable device could be resent without end.
    message->CountAttempt();
    const NLX_Address* destination = message->GetDestinationAddress();
    if (!destination)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // A transport serves one peer at a time, so a message for another address closes the present
    // link, and the block below connects to the new one.
    if (IsConnected() && *destination != LinkAddress()) {
        NLX_LOG(NLX_LOG_ERROR, L"%S - Changed address, disconnecting from camera at %S", GetName(),
                LinkAddress().GetText());
        Disconnect();
    }
    if (!IsConnected()) {
        NLX_LOG(NLX_LOG_EVENT, L"%S - Connecting to camera at %S", GetName(),
                destination->GetText());
        NLX_Status status = Connect(*destination, message);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    WaitForSendInterval(message);
    // A message larger than one raw buffer (an HTTP body) answers IsResponse()
    // false after each piece but the last; every piece is generated and
    // written in turn. A generation without bytes ends the message.
    for (;;) {
        NLX_Status status = message->GenerateRawSendBuffer();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (message->GetRawLength() == 0)
            return NLX_STATUS_OK;
        status = WriteMessage(message);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (message->IsResponse())
            break;
        // A long body is given up between two pieces when a stop comes, instead of being written
        // to its end.
        if (IsShutdownRequested())
            return NLX_STATUS_SHUTTING_DOWN;
    }
    message->NotifyCallback(0, 100, NLX_STATUS_OK);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Transport::WriteStream(NLX_IoHandleSocket* socket, const uint8_t* bytes,
                                      uint32_t& count, const NLX_Address* destination) {
    // A missing socket is reported as a closed one, a link failure that makes ProcessMessage
    // disconnect and perhaps send again.
    if (!socket)
        return NLX_FAIL(NLX_STATUS_SOCKET_CLOSED);
    NLX_Status status = socket->WriteAll(bytes, count, destination, 5000);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Transport::ReadStream(NLX_IoHandleSocket* socket, uint8_t* bytes, uint32_t& count,
                                     NLX_Address& source) {
    if (!socket)
        return NLX_FAIL(NLX_STATUS_SOCKET_CLOSED);
    NLX_Status status = socket->ReadBuffer(bytes, count, &source);
    // Nothing to read yet is no failure: the result is OK with a count of 0, on which ReadInput
    // stores nothing.
    if (status == NLX_STATUS_SOCKET_WOULDBLOCK) {
        count = 0;
        return NLX_STATUS_OK;
    }
    // Passed on without a trace, since a close can be the regular end of a response; EndOfInput
    // decides.
    if (status == NLX_STATUS_SOCKET_CLOSED)
        return status;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Transport::WriteMessage(NLX_MessagePhysical* message) {
    const uint8_t* data = std::as_const(*message).GetRawBuffer();
    const uint32_t total = message->GetRawLength();
    const NLX_Address* destination = message->GetDestinationAddress();
    uint32_t done = 0;
    while (done < total) {
        const uint32_t chunk = std::min(m_maxWriteSize, total - done);
        // Goes in as the bytes offered and comes back as the bytes taken. A short write is fine:
        // the next chunk starts where this one ended. With a limit of 1000 and 2500 bytes in all,
        // full writes take 1000, 1000 and 500.
        uint32_t written = chunk;
        NLX_Status status = Write(data + done, written, destination);
        if (status == NLX_STATUS_OK && (written > chunk || written == 0)) {
            // More than offered is a broken link layer; nothing at all would
            // repeat for ever.
            NLX_LOG(NLX_LOG_ERROR, L"%S - Buffer error 0x%08X 0x%08X/0x%08X 0x%08X", GetName(),
                    done, written, chunk, total);
            status = NLX_STATUS_INTERNAL_ERROR;
        }
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            ReportWriteError(status);
            return status;
        }
        done += written;
        AddBytesSent(written);
        // The product is made in 64 bits, as 32 would overflow from 42949673 bytes on. With 1500
        // of 2000 bytes written the progress is 75. The total cannot be 0 inside this loop.
        message->NotifyCallback(0, static_cast<int32_t>(uint64_t{done} * 100u / total),
                                NLX_STATUS_OK);
    }
    // Each piece is dumped; the message counts once, after its last piece.
    DumpBytes(NLX_LOG_MSG_HEX, *message, data, total, message->IsTraceAsText());
    if (message->IsResponse()) {
        AddMessagesSent(1);
        message->LogTraffic(NLX_LOG_MSG_PARSED);
    }
    return NLX_STATUS_OK;
}

void NLX_Transport::DumpBytes(int32_t type, const NLX_MessagePhysical& protocol,
                              const uint8_t* bytes, uint32_t count, bool asText) {
    // The message's protocol writes the dump, so that it can mask secrets;
    // an entry that carries no text gets none.
    std::wstring dump;
    if (NLX_LogWantsText(type))
        protocol.AppendTrafficDump(bytes, count, asText, type == NLX_LOG_MSG_HEX, dump);
    NLX_LOG(type, L"%S - %u bytes: %S", GetName(), count, dump);
}

NLX_Status NLX_Transport::CompleteMessage(NLX_MessagePhysical* message, NLX_Status status) {
    // The message did get at least one response, so running out of time while waiting for more is
    // a success.
    if (status == NLX_STATUS_TIME_OUT && message->GetFirstChild())
        status = NLX_STATUS_OK;
    // Both questions go to the message and its child, so they must be asked before Finish posts
    // the completion.
    if (message->DisconnectAfterCompletion() || ResponseClosesLink(message))
        Disconnect();
    Finish(message, status, 1);
    return status;
}

// ---------------------------------------------------------------- responses

NLX_Status NLX_Transport::ReceiveResponses(NLX_MessagePhysical* request) {
    // One deadline for all repeats: a peer that keeps answering with frames
    // of other requests cannot stretch the wait.
    const uint32_t start = NLX_ClockTicks();
    const uint32_t timeout = request->GetResponseTimeout();
    NLX_Status status;
    do {
        // An answer with a foreign sequence number is dropped and the wait goes on. With a timeout
        // of 3000 ms and such an answer after 1000, 2000 are left for the right one. Each failed
        // round is reported to the callbacks, the foreign answers included.
        status = ReceiveResponseUntil(request, start, timeout);
        if (status != NLX_STATUS_OK)
            ReportReceiveResult(status);
    } while (status == NLX_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM);
    return status;
}

NLX_Status NLX_Transport::ReceiveResponse(NLX_MessagePhysical* request) {
    return ReceiveResponseUntil(request, NLX_ClockTicks(), request->GetResponseTimeout());
}

// Each pass first tries to cut a frame from the bytes held, then checks the deadline, and only
// then waits and reads. Bytes left over from an earlier read can so complete a response without
// any wait.
NLX_Status NLX_Transport::ReceiveResponseUntil(NLX_MessagePhysical* request, uint32_t start,
                                               uint32_t timeout) {
    const uint32_t gap = request->GetGapTimeout();
    uint32_t lastData = NLX_ClockTicks();
    NLX_MessagePhysical* response = nullptr;
    NLX_Status status = NLX_STATUS_OK;
    for (;;) {
        if (IsShutdownRequested()) {
            status = NLX_STATUS_SHUTTING_DOWN;
            break;
        }
        const uint32_t now = NLX_ClockTicks();
        const uint32_t sinceStart = now - start;
        const uint32_t sinceData = now - lastData;
        const bool timedOut = sinceStart >= timeout;
        // A flush hands over what is held even though the frame finder wants more. With a gap of
        // 200 ms it comes once 200 ms have passed without new bytes, or at the deadline as a last
        // try. A gap of 0 turns it off.
        const bool flush = gap != 0 && m_inputCount > 0 && (sinceData >= gap || timedOut);
        bool needBytes = false;
        status = FrameInput(request, response, flush, needBytes);
        // FrameInput has come to a result, good or bad, and its status is the answer of this call.
        if (!needBytes)
            break;
        if (flush)
            NLX_LOG(NLX_LOG_RSP_HEX,
                    L"%S - Processing %d bytes because of gap timeout %d >= %d or %d >= %d",
                    GetName(), m_inputCount, sinceData, gap, sinceStart, timeout);
        if (timedOut) {
            if (m_inputCount > 0) {
                NLX_LOG(NLX_LOG_RSP_HEX, L"%S - Discarding %d response bytes because of timeout",
                        GetName(), m_inputCount);
                request->DiscardReadBytes(request->IsTraceAsText(), m_inputBuffer, m_inputCount,
                                          m_inputCount);
            }
            // The rest of a late answer must not be taken for the start of the next one.
            m_inputCount = 0;
            status = NLX_STATUS_TIME_OUT;
            break;
        }
        const uint32_t left = timeout - sinceStart;
        const uint32_t wait = gap != 0 ? std::min(gap, left) : left;
        // The next moment the loop must act on: the deadline, or the gap's
        // flush of bytes held.
        uint32_t due = left;
        // With a gap of 200 ms and the last bytes 150 ms old, the loop must be back in 50 ms. Once
        // the gap is over the value is 0.
        if (gap != 0 && m_inputCount > 0)
            due = std::min(due, sinceData < gap ? gap - sinceData : 0);
        uint32_t got = 0;
        if (ReadsInSlices(due)) {
            // No readiness wait: the read itself waits, a slice at a time,
            // and the loop sees a stop or the deadline between slices.
            status = ReadInput(got, true);
            if (status == NLX_STATUS_TIME_OUT)
                continue;
        } else {
            // (a wait after slices ends at the gap's flush, not a whole gap
            // later)
            bool readable = false;
            // A due time of 0 means that this pass already tried the flush and still lacks bytes.
            // Waiting 0 ms would then spin, so the ordinary wait is used.
            status = WaitForInput(due != 0 ? std::min(wait, due) : wait, readable);
            if (status == NLX_STATUS_TIME_OUT)
                continue;
            if (status != NLX_STATUS_OK) {
                NLX_TRACE(status);
                break;
            }
            if (IsShutdownRequested()) {
                status = NLX_STATUS_SHUTTING_DOWN;
                break;
            }
            // The wait was ended by a wake-up that was no stop, so the loop starts over with the
            // time that is left.
            if (!readable)
                continue;
            status = ReadInput(got, false);
        }
        if (status == NLX_STATUS_SOCKET_CLOSED) {
            status = EndOfInput(request, response);
            break;
        }
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            break;
        }
        // Only real bytes restart the gap; an empty read must not put off the flush.
        if (got > 0)
            lastData = NLX_ClockTicks();
    }
    request->NotifyCallback(1, 0, status);
    // MatchResponse hands a good response to the request, and the pointer is then cleared. One
    // still here is incomplete, foreign or refused, and belongs to this call.
    if (response)
        response->Release();
    return status;
}

bool NLX_Transport::ReadsInSlices(uint32_t waitMs) const {
    // A slice lasts up to two ticks of the kernel's timer more than asked
    // (20 ms at 100 Hz): the end of a wait goes through the readiness wait,
    // which keeps the time-outs exact. A manual clock's waits must be seen
    // by the test that moves it, so they all go there.
    constexpr uint32_t kSliceOvershootMs = 20;
    // A slice of 0 means that the link does not read in slices. With a slice of 100 ms, waits
    // above 120 ms are sliced, and the last 120 go through the readiness wait.
    const uint32_t slice = GetReadSlice();
    return slice != 0 && waitMs > slice + kSliceOvershootMs && !NLX_ClockIsManual();
}

NLX_Status NLX_Transport::ReadInput(uint32_t& got, bool slice) {
    got = 0;
    uint32_t count = NLX_TRANSPORT_READ_SIZE;
    NLX_Status status = slice ? ReadSlice(m_readBuffer, count, m_readSource)
                              : Read(m_readBuffer, count, m_readSource);
    // the caller decides whether a close is a failure; a slice without bytes
    // is no failure
    if (status == NLX_STATUS_SOCKET_CLOSED || (slice && status == NLX_STATUS_TIME_OUT))
        return status;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The count is held to the size asked for, so that the copy below cannot run past the bytes
    // offered to the read.
    count = std::min(count, NLX_TRANSPORT_READ_SIZE);
    m_readCount = count;
    if (count == 0)
        return NLX_STATUS_OK;
    m_sourceAddress = m_readSource;
    AddBytesReceived(count);
    // The newest bytes win: the stored ones are dropped, and the new ones, at most
    // NLX_TRANSPORT_READ_SIZE, then fit from the start of the buffer.
    if (m_inputCount + count > NLX_TRANSPORT_READ_SIZE) {
        NLX_LOG(NLX_LOG_ERROR,
                L"%S - Input buffer overflow; throwing away %d stored bytes to process new message",
                GetName(), m_inputCount);
        std::memset(m_inputBuffer, 0, sizeof(m_inputBuffer));
        m_inputCount = 0;
    }
    std::memcpy(m_inputBuffer + m_inputCount, m_readBuffer, count);
    m_inputCount += count;
    got = count;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Transport::EndOfInput(NLX_MessagePhysical* request, NLX_MessagePhysical*& response) {
    // A response that ends with the close (HTTP without a length) is
    // complete now; anything else cut short fails as a link failure, so that
    // it is sent again.
    // (EndOfStream traces its own failure.)
    NLX_Status status = NLX_STATUS_SOCKET_CLOSED;
    // EndOfStream is asked only of a response still waiting for more, and the response must call
    // itself complete afterwards. With no response begun, the close stays a failure.
    if (response && !response->IsResponse() && response->EndOfStream() == NLX_STATUS_OK &&
        response->IsResponse())
        status = NLX_STATUS_OK;
    if (status == NLX_STATUS_OK) {
        status = MatchResponse(request, response);
        if (status == NLX_STATUS_OK)
            response = nullptr;  // now the request's child
    }
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    // The peer is gone: the next message connects again.
    NLX_LOG(NLX_LOG_INFO, L"%S - Connection closed by the peer; disconnecting", GetName());
    Disconnect();
    return status;
}

NLX_Status NLX_Transport::FrameInput(NLX_MessagePhysical* request, NLX_MessagePhysical*& response,
                                     bool flush, bool& needBytes) {
    for (;;) {
        needBytes = false;
        // The finder may lower this copy to tell how many bytes are left once garbage is skipped.
        // With 40 held and 36 returned, the 4 leading bytes are removed.
        uint32_t count = m_inputCount;
        uint32_t missing = 0;
        uint32_t frameLength = 0;
        NLX_Status found =
            request->CalculateMinBytesToReadForResponse(m_inputBuffer, count, missing, frameLength);
        if (count < m_inputCount)  // the finder skipped leading garbage
            NLX_MessagePhysicalFormat::RemoveBytes(m_inputBuffer, m_inputCount,
                                                   m_inputCount - count);
        bool frame = false;
        if (found == NLX_STATUS_OK && missing == 0) {
            // A reported length is never trusted beyond the bytes held.
            frame = m_inputCount > 0 && frameLength <= m_inputCount;
        } else if (found == NLX_STATUS_OK) {
            // Bytes are missing, so the loop reads on unless a flush is due. The length of 0 then
            // makes ProcessFrame take all that is held.
            frame = flush;
            frameLength = 0;
        } else if (found == NLX_STATUS_NOT_IMPLEMENTED) {
            // The protocol cannot tell where a frame ends, so whatever has arrived is handed over
            // as one.
            frame = m_inputCount > 0;
            frameLength = 0;
        } else {
            return NLX_FAIL(found);
        }
        if (!frame) {
            needBytes = true;
            return NLX_STATUS_OK;
        }
        bool again = false;
        // One read can bring several frames, or a bad start before a good one. 'again' keeps the
        // loop cutting until a response is settled or the bytes run out.
        NLX_Status status = ProcessFrame(request, response, frameLength, again);
        if (!again)
            return status;
    }
}

NLX_Status NLX_Transport::ProcessFrame(NLX_MessagePhysical* request, NLX_MessagePhysical*& response,
                                       uint32_t frameLength, bool& again) {
    again = false;
    AddFramesReceived(1);
    const uint32_t n = frameLength != 0 ? frameLength : m_inputCount;
    const bool asText = request->IsTraceAsText();
    DumpBytes(NLX_LOG_RSP_HEX, *request, m_inputBuffer, n, asText);
    // One response object serves all frames of an answer: it is made for the first and kept by the
    // caller until it calls itself complete.
    if (!response) {
        int32_t protocol = request->GetProtocol();
        // A negative protocol on the request means that the device's own applies.
        if (protocol < 0 && request->GetDevice())
            protocol = request->GetDevice()->GetMessageProtocol();
        NLX_Message* created = nullptr;
        NLX_Status status =
            NLX_CreateMessage(request->GetDevice(), protocol, request->GetMessageId(), created);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        response = dynamic_cast<NLX_MessagePhysical*>(created);
        if (!response) {
            // The factory made a message of another class, which has no owner yet and would leak
            // without this release.
            created->Release();
            return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
        }
        response->SetCommParams(request->GetCommParams());
        response->InheritCommSnapshot(*request);
        // When the read gave no sender, the peer of the link is taken as the source.
        response->SetAddress(m_sourceAddress.IsSet() ? m_sourceAddress : LinkAddress());
    }
    response->SetRawBuffer(m_inputBuffer, n);
    NLX_Status status = response->ParseRawReadBufferForAResponse();
    if (status == NLX_STATUS_OK) {
        // The frame leaves the buffer only after it has parsed, and before it is matched, so that
        // a foreign answer is gone when the next round starts. Bytes behind it stay for the next
        // frame.
        if (frameLength != 0)
            NLX_MessagePhysicalFormat::RemoveBytes(m_inputBuffer, m_inputCount, n);
        else
            m_inputCount = 0;
        if (!response->IsResponse()) {
            again = true;
            return NLX_STATUS_OK;
        }
        status = MatchResponse(request, response);
        if (status == NLX_STATUS_OK)
            response = nullptr;  // now the request's child
        return status;
    }
    if (status == NLX_STATUS_COM_MESSAGE_BAD) {
        response->Release();
        response = nullptr;
        // Only the first byte is dropped, so that a start mark that appeared by chance does not
        // cost the real frame behind it. The search goes on from the next byte with a fresh
        // response, and FrameInput ignores the status returned here because 'again' is set.
        request->DiscardReadBytes(asText, m_inputBuffer, m_inputCount, 1);
        again = true;
        return status;
    }
    // A refused answer that closes its link ("Connection: close" after a
    // wrong password) leaves none open for the next request.
    if (response->IsResponse() && response->DisconnectAfterCompletion())
        Disconnect();
    // After any other failure the rest of the input cannot be trusted to start at a frame, so all
    // of it goes. The response stays with the caller, which releases it.
    request->DiscardReadBytes(asText, m_inputBuffer, m_inputCount, m_inputCount);
    return NLX_FAIL(status);
}

NLX_Status NLX_Transport::MatchResponse(NLX_MessagePhysical* request,
                                        NLX_MessagePhysical* response) {
    if (response->GetSequenceNumber() != request->GetSequenceNumber()) {
        NLX_LOG(NLX_LOG_DEV, L"Discarding message of SEQ# %d while waiting for SEQ # %d",
                response->GetSequenceNumber(), request->GetSequenceNumber());
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM);
    }
    // The response becomes a child before the check, which gets no request as an argument and can
    // reach it only through the tree.
    request->AddChild(response);
    NLX_Status status = response->CheckResponseMatchesRequest();
    if (status == NLX_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM) {
        // Taking the child out gives the response back to the caller, and the request again counts
        // as unanswered, so it can still be resent.
        request->RemoveChild(response);
        return status;
    }
    response->LogTraffic(NLX_LOG_RSP_PARSED);
    return NLX_STATUS_OK;
}
