#pragma once
// Counted wake-up events and the select list that waits on events, sockets and
// serial lines in one call (eventfd and poll).

#include <poll.h>

#include <atomic>
#include <cstdint>

#include "core/Lock.h"
#include "core/Status.h"

// A counted wake-up event: every Signal adds one count and every wait of a
// select list that reports the event takes one, so several signals give
// several wake-ups. Its handle is an eventfd in semaphore mode.
class NLX_SelectEvent {
  public:
    NLX_SelectEvent() = default;
    ~NLX_SelectEvent();
    NLX_SelectEvent(const NLX_SelectEvent&) = delete;
    NLX_SelectEvent& operator=(const NLX_SelectEvent&) = delete;

    // 201 when it already exists, 105 when the system refuses.
    NLX_Status Create();
    // One count up; 201 when not created, 105 when the count cannot be added.
    NLX_Status Signal();
    // Called after a select list reported the event (the wait took the count):
    // 201 when not created, else 0.
    NLX_Status Consume();
    // The handle to add to a select list; -1 when not created.
    int GetHandle() const;
    bool IsCreated() const { return GetHandle() != -1; }

  private:
    // Serialises Create, Signal and destruction. Readers of the handle do
    // not take it: a waiter woken by a Signal must not block on the
    // signaller's lock.
    NLX_Lock m_lock;
    std::atomic<int> m_handle{-1};
};

// The event type of waitable queues that are waited on through their item
// count alone: it has no handle and every operation does nothing.
class NLX_NullCountEvent {
  public:
    NLX_Status Create() { return NLX_STATUS_OK; }
    NLX_Status Signal() { return NLX_STATUS_OK; }
    NLX_Status Consume() { return NLX_STATUS_OK; }
    int GetHandle() const { return -1; }
    bool IsCreated() const { return false; }
};

// The time-out of NLX_SelectEventList::Wait.
struct NLX_WaitTime {
    int32_t seconds;
    int32_t microseconds;
};

inline constexpr int NLX_SELECT_LIST_SIZE = 64;

// Socket options of NLX_SelectEventList::AddSocket (a closure is always watched).
inline constexpr int NLX_SELECT_READ = 0x01;
inline constexpr int NLX_SELECT_WRITE = 0x02;
inline constexpr int NLX_SELECT_ERRORS = 0x04;

// Socket events of NLX_SelectEventList::GetSocketEvents.
inline constexpr uint32_t NLX_SOCKET_READABLE = 0x01;
inline constexpr uint32_t NLX_SOCKET_WRITABLE = 0x02;
inline constexpr uint32_t NLX_SOCKET_ERROR = 0x04;

// Up to 64 event handles and descriptors waited on in one call. A list
// belongs to one thread: built for every wait pass, waited on, queried and
// reset. One wait reports only the ready entry added first.
class NLX_SelectEventList {
  public:
    // Entry state bits.
    static constexpr int32_t kSocket = 0x01;
    static constexpr int32_t kReported = 0x04;
    static constexpr int32_t kReportErrors = 0x08;
    static constexpr int32_t kEnumerated = 0x10;
    static constexpr int32_t kReadable = 0x20;
    static constexpr int32_t kWritable = 0x40;
    static constexpr int32_t kError = 0x80;

    NLX_SelectEventList() { Clear(); }

    // Zeroes all entries.
    void Clear();
    // Zeroes the entries in use. The list keeps the descriptor it last found
    // open, so that a pass that adds the same one again costs no check.
    void Reset();

    // Appends a select event's handle (options 0 or 1). A wait that reports
    // it takes one count from it. 200 for handle -1 or other options, 201
    // when the list is full.
    NLX_Status AddHandle(int handle, int options);
    // Appends a socket or serial line descriptor to watch with the options
    // (NLX_SELECT_READ, NLX_SELECT_WRITE, NLX_SELECT_ERRORS); a closed one
    // (-1) adds nothing. 105 when the descriptor is not open, 201 when full.
    NLX_Status AddSocket(int socket, int options);

    // Waits until an entry is ready; 0 with that entry marked, 203 on
    // time-out, 105 when the wait itself fails (an empty list, a closed
    // descriptor): never "nothing ready", so that no loop spins on a broken wait.
    NLX_Status Wait(const NLX_WaitTime& timeout);

    // True when the last wait reported the entry with the handle.
    bool IsSignalled(int handle) const;
    // NLX_SOCKET_READABLE, _WRITABLE and _ERROR of a socket entry: as the
    // pass's wait found them, or as they stand now when the list was not
    // waited on; read once per pass (later calls give the same bits). A
    // closure reads as readable. 0 for a closed socket or one not in the list.
    uint32_t GetSocketEvents(int socket);

    int GetCount() const { return m_count; }
    int32_t GetState(int index) const { return m_states[index]; }

    // seconds * 1000 + (microseconds + 500) / 1000, never negative.
    static int TimeoutMilliseconds(const NLX_WaitTime& timeout);

  private:
    int FindEntry(int handle, int32_t stateBits) const;
    // The first ready entry after a poll, taking an event's count; -1 for none.
    int TakeReadyEntry();

    int m_handles[NLX_SELECT_LIST_SIZE];
    int m_sockets[NLX_SELECT_LIST_SIZE];
    int32_t m_states[NLX_SELECT_LIST_SIZE];
    pollfd m_poll[NLX_SELECT_LIST_SIZE + 1];  // one more for the manual clock's wake-up
    int m_count;
    bool m_waited = false;  // the entries' revents are this pass's wait's
    int m_checkedSocket = -1;
};
