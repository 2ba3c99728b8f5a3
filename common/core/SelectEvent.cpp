#include "core/SelectEvent.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// The eventfd through which a manual clock's advance interrupts this
// thread's poll; one per thread, made on first use.
class PollWaker final : public NLX_ClockWaiter {
  public:
    PollWaker() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~PollWaker() {
        if (m_fd != -1)
            close(m_fd);
    }
    PollWaker(const PollWaker&) = delete;
    PollWaker& operator=(const PollWaker&) = delete;

    int Handle() const { return m_fd; }
    void OnClockWake() override {
        uint64_t one = 1;
        (void)!write(m_fd, &one, sizeof one);
    }
    void Drain() {
        uint64_t value = 0;
        (void)!read(m_fd, &value, sizeof value);
    }

  private:
    int m_fd;
};

PollWaker& ThreadPollWaker() {
    thread_local PollWaker waker;
    return waker;
}

void LogWaitError(int error) {
    std::wstring text;
    NLX_GetSystemErrorText(error, text);
    NLX_LOG(NLX_LOG_ERROR, L"Wait returned error: %S (%u)", text, static_cast<uint32_t>(error));
}

// Milliseconds from now to a deadline on the framework clock, rounded up.
int MillisecondsUntil(uint64_t deadline) {
    uint64_t now = NLX_ClockMicroseconds();
    if (now >= deadline)
        return 0;
    return static_cast<int>((deadline - now + 999) / 1000);
}

}  // namespace

NLX_SelectEvent::~NLX_SelectEvent() {
    NLX_LockObject hold(m_lock);
    const int handle = m_handle.exchange(-1);
    if (handle != -1)
        close(handle);
}

NLX_Status NLX_SelectEvent::Create() {
    NLX_LockObject hold(m_lock);
    if (m_handle != -1)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const int handle = eventfd(0, EFD_SEMAPHORE | EFD_NONBLOCK | EFD_CLOEXEC);
    if (handle == -1)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    m_handle.store(handle);
    return NLX_STATUS_OK;
}

NLX_Status NLX_SelectEvent::Signal() {
    NLX_LockObject hold(m_lock);
    if (m_handle == -1)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    uint64_t one = 1;
    if (write(m_handle.load(), &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_SelectEvent::Consume() {
    if (m_handle.load() == -1)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    return NLX_STATUS_OK;
}

int NLX_SelectEvent::GetHandle() const {
    return m_handle.load();
}

void NLX_SelectEventList::Clear() {
    for (int i = 0; i < NLX_SELECT_LIST_SIZE; ++i) {
        m_handles[i] = 0;
        m_sockets[i] = 0;
        m_states[i] = 0;
    }
    m_count = 0;
    m_waited = false;
    m_checkedSocket = -1;
}

void NLX_SelectEventList::Reset() {
    for (int i = 0; i < m_count; ++i) {
        m_handles[i] = 0;
        m_sockets[i] = 0;
        m_states[i] = 0;
    }
    m_count = 0;
    m_waited = false;
}

NLX_Status NLX_SelectEventList::AddHandle(int handle, int options) {
    if (handle == -1)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (m_count >= NLX_SELECT_LIST_SIZE)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (options != 0 && options != 1) {
        NLX_LOG(NLX_LOG_ERROR, L"Invalid flags for event handle 0x%08X: 0x%08X", handle, options);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    m_handles[m_count] = handle;
    m_sockets[m_count] = -1;
    m_states[m_count] = 0;
    m_poll[m_count] = {handle, POLLIN, 0};
    ++m_count;
    return NLX_STATUS_OK;
}

NLX_Status NLX_SelectEventList::AddSocket(int socket, int options) {
    if (socket == -1)
        return NLX_STATUS_OK;
    if (m_count >= NLX_SELECT_LIST_SIZE)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // A descriptor closed after its check fails the wait instead (POLLNVAL).
    if (socket != m_checkedSocket) {
        if (fcntl(socket, F_GETFD) == -1) {
            NLX_HERE.LogSocketError(NLX_LOG_ERROR, errno);
            NLX_LOG(NLX_LOG_ERROR, L"WSAEventSelect failed.");
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
        m_checkedSocket = socket;
    }
    short events = POLLRDHUP;
    if (options & NLX_SELECT_READ)
        events |= POLLIN;
    if (options & NLX_SELECT_WRITE)
        events |= POLLOUT;
    m_handles[m_count] = socket;
    m_sockets[m_count] = socket;
    m_states[m_count] = (options & NLX_SELECT_ERRORS) ? kSocket | kReportErrors : kSocket;
    m_poll[m_count] = {socket, events, 0};
    ++m_count;
    return NLX_STATUS_OK;
}

int NLX_SelectEventList::TimeoutMilliseconds(const NLX_WaitTime& timeout) {
    int64_t ms = int64_t{timeout.seconds} * 1000 + (int64_t{timeout.microseconds} + 500) / 1000;
    if (ms < 0)
        return 0;
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
}

int NLX_SelectEventList::TakeReadyEntry() {
    for (int i = 0; i < m_count; ++i) {
        if (m_poll[i].revents == 0)
            continue;
        if (m_poll[i].revents & POLLNVAL)
            return -2;
        if (!(m_states[i] & kSocket)) {
            // Another waiter may have taken the last count since the poll.
            uint64_t value = 0;
            if (read(m_handles[i], &value, sizeof value) != static_cast<ssize_t>(sizeof value))
                continue;
        }
        m_states[i] |= kReported;
        return i;
    }
    return -1;
}

NLX_Status NLX_SelectEventList::Wait(const NLX_WaitTime& timeout) {
    if (m_count == 0) {
        LogWaitError(EINVAL);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    const int milliseconds = TimeoutMilliseconds(timeout);
    const uint64_t deadline = NLX_ClockMicroseconds() + static_cast<uint64_t>(milliseconds) * 1000u;
    const bool manual = milliseconds > 0 && NLX_ClockIsManual();
    PollWaker* waker = manual ? &ThreadPollWaker() : nullptr;
    if (waker && waker->Handle() == -1) {
        LogWaitError(EMFILE);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    nfds_t count = static_cast<nfds_t>(m_count);
    if (waker)
        m_poll[count++] = {waker->Handle(), POLLIN, 0};
    std::optional<NLX_ClockWaitRegistration> registration;
    if (waker)
        registration.emplace(*waker, deadline);
    NLX_Status status = NLX_STATUS_TIME_OUT;
    for (;;) {
        // A manual clock moves only by advances, which interrupt the poll.
        int left = MillisecondsUntil(deadline);
        int wait = manual && left > 0 ? -1 : left;
        if (poll(m_poll, count, wait) < 0) {
            if (errno == EINTR)
                continue;
            LogWaitError(errno);
            status = NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            break;
        }
        m_waited = true;
        int ready = TakeReadyEntry();
        if (ready == -2) {
            LogWaitError(EBADF);
            status = NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            break;
        }
        if (ready >= 0) {
            status = NLX_STATUS_OK;
            break;
        }
        if (left == 0)
            break;
        if (waker)
            waker->Drain();
    }
    return status;
}

int NLX_SelectEventList::FindEntry(int handle, int32_t stateBits) const {
    for (int i = 0; i < m_count; ++i) {
        if (m_handles[i] == handle && (m_states[i] & stateBits) == stateBits)
            return i;
    }
    return -1;
}

bool NLX_SelectEventList::IsSignalled(int handle) const {
    if (handle == -1) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return false;
    }
    int i = FindEntry(handle, 0);
    return i >= 0 && (m_states[i] & kReported) != 0;
}

uint32_t NLX_SelectEventList::GetSocketEvents(int socket) {
    if (socket == -1)
        return 0;
    int i = FindEntry(socket, kSocket);
    if (i < 0)
        return 0;
    int32_t& state = m_states[i];
    if (!(state & kEnumerated)) {
        state |= kEnumerated;
        pollfd now = {socket, m_poll[i].events, m_waited ? m_poll[i].revents : short{0}};
        if ((!m_waited && poll(&now, 1, 0) < 0) || (now.revents & POLLNVAL)) {
            int error = (now.revents & POLLNVAL) ? EBADF : errno;
            std::wstring text;
            NLX_GetSystemErrorText(error, text);
            NLX_LOG(NLX_LOG_ERROR, L"EnumEvents returned error: %S (%u)", text,
                    static_cast<uint32_t>(error));
            NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
            return 0;
        }
        if (now.revents & (POLLIN | POLLHUP | POLLRDHUP))
            state |= kReadable;
        if (now.revents & POLLOUT)
            state |= kWritable;
        if ((now.revents & POLLERR) && (state & kReportErrors))
            state |= kError;
    }
    uint32_t result = 0;
    if (state & kReadable)
        result |= NLX_SOCKET_READABLE;
    if (state & kWritable)
        result |= NLX_SOCKET_WRITABLE;
    if (state & kError)
        result |= NLX_SOCKET_ERROR;
    return result;
}
