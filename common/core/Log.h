#pragma once
// The program-wide log: reference-counted entries, the memory list shown by
// the log panel, one callback, type flags and options.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/Format.h"
#include "core/Status.h"
#include "core/Timestamp.h"

enum NLX_LogType : int32_t {
    NLX_LOG_INFO = 0,
    NLX_LOG_SYSTEM = 1,
    NLX_LOG_EVENT = 2,
    NLX_LOG_ERROR = 3,
    NLX_LOG_ABORT = 4,
    NLX_LOG_CMD = 5,
    NLX_LOG_RAW_CMD = 6,
    NLX_LOG_RAW_CMD_WRAP = 7,
    NLX_LOG_MSG_SEQ = 8,
    // Device side: requests from and responses to the controlling parent.
    NLX_LOG_MSG_HEX_DEVICE = 9,
    NLX_LOG_MSG_PARSED_DEVICE = 10,
    NLX_LOG_RSP_PARSED_DEVICE = 11,
    NLX_LOG_RSP_HEX_DEVICE = 12,
    // Controller side: messages to and responses from the device.
    NLX_LOG_MSG_PARSED = 13,
    NLX_LOG_MSG_HEX = 14,
    NLX_LOG_RSP_HEX = 15,
    NLX_LOG_RSP_PARSED = 16,
    NLX_LOG_DEV = 17,
};

inline constexpr int32_t NLX_LOG_TYPE_COUNT = 18;
// Every type except "MsgSeq" and "Dev".
inline constexpr uint32_t NLX_DefaultLogFlags = 0x1FEFF;

// Option bits.
inline constexpr uint32_t NLX_LOG_OPTION_MEMORY_LIST = 0x01;
inline constexpr uint32_t NLX_LOG_OPTION_DEVICE_LOG = 0x02;
inline constexpr uint32_t NLX_LOG_OPTION_STARTUP = 0x04;
inline constexpr uint32_t NLX_LOG_OPTION_SHOW_FILE_LINE = 0x08;
inline constexpr uint32_t NLX_LOG_OPTION_SUSPENDED = 0x10;
inline constexpr uint32_t NLX_LOG_OPTION_SHOW_TIME_OF_DAY = 0x20;
inline constexpr uint32_t NLX_LOG_OPTION_THREAD_ID = 0x40;

inline constexpr size_t NLX_LOG_TEXT_LIMIT = 2048;
inline constexpr size_t NLX_LOG_LIST_LIMIT = 2048;

// "Info", "System", ... "Dev"; "???" for any other value.
const wchar_t* NLX_LogTypeName(int32_t type);

// One log call. Shared by the log, its callback's receivers and the memory
// list; the last Release deletes it.
class NLX_LogEntry {
  public:
    NLX_LogEntry();
    NLX_LogEntry(const NLX_LogEntry&) = delete;
    NLX_LogEntry& operator=(const NLX_LogEntry&) = delete;

    void AddRef() { m_references.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    // Copies everything but the reference count.
    void Assign(const NLX_LogEntry& other);

    int32_t type = NLX_LOG_INFO;
    uint32_t tick = 0;
    NLX_Timestamp time;  // UTC
    std::wstring text;
    const wchar_t* sourcePath = nullptr;  // lives as long as the program
    const wchar_t* shortName = nullptr;   // points into sourcePath
    int32_t line = 0;
    uint64_t id = 0;
    // The receiver's own link while the entry waits in a list of its (not
    // copied).
    NLX_LogEntry* next = nullptr;

  private:
    ~NLX_LogEntry() = default;
    friend class NLX_LogEntryHolder;
    std::atomic<int32_t> m_references{1};
};

// Owns one reference to an entry.
class NLX_LogEntryHolder {
  public:
    NLX_LogEntryHolder() = default;
    explicit NLX_LogEntryHolder(NLX_LogEntry* adopted) : m_entry(adopted) {}
    NLX_LogEntryHolder(const NLX_LogEntryHolder& other) : m_entry(other.m_entry) {
        if (m_entry)
            m_entry->AddRef();
    }
    NLX_LogEntryHolder(NLX_LogEntryHolder&& other) noexcept : m_entry(other.m_entry) {
        other.m_entry = nullptr;
    }
    NLX_LogEntryHolder& operator=(NLX_LogEntryHolder other) noexcept {
        std::swap(m_entry, other.m_entry);
        return *this;
    }
    ~NLX_LogEntryHolder() {
        if (m_entry)
            m_entry->Release();
    }
    static NLX_LogEntryHolder Share(NLX_LogEntry* entry) {
        if (entry)
            entry->AddRef();
        return NLX_LogEntryHolder(entry);
    }
    NLX_LogEntry* get() const { return m_entry; }
    // Gives up the reference without releasing it.
    NLX_LogEntry* Detach() { return std::exchange(m_entry, nullptr); }
    NLX_LogEntry* operator->() const { return m_entry; }
    explicit operator bool() const { return m_entry != nullptr; }

  private:
    NLX_LogEntry* m_entry = nullptr;
};

// The single receiver of a log's new entries, option changes and clearing.
// Called without the log's lock, on the thread that logged; a receiver that
// keeps an entry takes its own reference.
class NLX_LogCallback {
  public:
    virtual ~NLX_LogCallback() = default;
    virtual void OnLogEntry(NLX_LogEntry& entry) = 0;
    virtual void OnLogOptionsChanged() = 0;
    virtual void OnLogCleared() = 0;
};

// Where entries of the types "System", "Error" and "Abort" go when the
// persistent device log option is on.
class NLX_LogDeviceSink {
  public:
    virtual ~NLX_LogDeviceSink() = default;
    virtual void Append(const NLX_LogEntry& entry) = 0;
};

// Counts the calls under way through a pointer that another thread may
// detach, so that the detaching thread can wait until they have returned
// before the object goes. Calls made by the waiting thread itself (it
// detaches from inside such a call) are not waited for.
class NLX_CallGate {
  public:
    void Enter();
    void Leave();
    // Returns once every call entered by other threads before it was called
    // has left; calls that enter meanwhile do not hold it up.
    void WaitForOthers();

  private:
    // Entering and leaving touch only the counts (every log call passes the
    // gate); the lock and the condition are taken only while a thread waits.
    // A call counts itself in the current one of two counts; a wait makes the
    // other one current and waits for the one it left, which then only falls.
    // Each count is spread over shards of a cache line each, a thread keeping
    // to one, so that threads logging at once do not pass lines between them.
    static constexpr int kShards = 16;
    struct alignas(64) Shard {
        std::atomic<int> counts[2]{0, 0};
    };
    void NotifyWaiters();
    int Count(int which) const;
    bool CanSwitch(int next, const int* own) const;

    std::mutex m_lock;
    std::condition_variable m_left;
    // Waits that drain each count (under the lock): no wait makes a count
    // current again while another still waits for it to fall.
    int m_draining[2]{0, 0};
    // Read by every call, changed only by waits. Bit 0 of the generation
    // names the current count; only waits change it, under the lock.
    alignas(64) std::atomic<unsigned> m_generation{0};
    std::atomic<int> m_waiters{0};
    Shard m_shards[kShards];
};

// Opens the persistent device log; returns null when it cannot. A text it
// leaves in 'report' (a failure, or a damaged log that was erased) is logged
// as an "Error" entry.
using NLX_LogDeviceSinkFactory = std::unique_ptr<NLX_LogDeviceSink> (*)(std::wstring& report);

class NLX_Log {
  public:
    NLX_Log();
    virtual ~NLX_Log();
    NLX_Log(const NLX_Log&) = delete;
    NLX_Log& operator=(const NLX_Log&) = delete;

    static NLX_Log* Instance();
    // Returns once the log calls that reached the previous log through the
    // program-wide pointer have left it, so it may be deleted next.
    static void SetInstance(NLX_Log* log);
    // AddEntry of the program-wide log, if any; the route of every log call.
    static void AddToInstance(const wchar_t* path, int32_t line, int32_t type,
                              std::wstring_view format, std::span<const NLX_FormatArg> args);
    // The persistent device log's maker, installed by the program's start-up.
    static void SetDeviceSinkFactory(NLX_LogDeviceSinkFactory factory);

    // Sets, replaces or clears the receiver. Returns once calls into the
    // previous receiver have returned, so it may be deleted next (the
    // receiver itself is still called without the log's lock).
    void SetCallback(NLX_LogCallback* callback);

    void AddEntry(const wchar_t* path, int32_t line, int32_t type, std::wstring_view format,
                  std::span<const NLX_FormatArg> args);

    bool IsTypeEnabled(int32_t type) const;
    // True when an entry of the type would carry its text (the type is on,
    // or the memory list or the device log keeps every entry): costly
    // arguments such as byte dumps are built only then.
    bool WantsText(int32_t type) const;
    void SetTypeEnabled(int32_t type, bool enabled, bool notify);
    uint32_t GetTypeMask() const;
    void SetTypeMask(uint32_t mask);

    void SetOptions(uint32_t bits, bool notify);
    void ClearOptions(uint32_t bits, bool notify);
    uint32_t GetOptions() const;

    size_t GetEntryCount() const;
    // Copies the listed entry at the index (0 = oldest). 200 outside the list,
    // 201 when the memory list is off.
    NLX_Status GetEntry(int64_t index, NLX_LogEntry& entry) const;
    void ClearEntries();

    bool HasDeviceLog() const;

  protected:
    virtual void OnEntry(NLX_LogEntry& entry);

  private:
    // The receiver, entered on m_callbackGate; null when there is none.
    NLX_LogCallback* EnterCallback();
    void NotifyOptionsChanged();
    void OpenDeviceLog(std::wstring& report);
    bool WantsTextNow(int32_t type) const;
    void FormatText(NLX_LogEntry& entry, std::wstring_view format,
                    std::span<const NLX_FormatArg> args) const;
    // Numbers the entry under the lock and lists it or hands it to the device
    // log as the options say; false when the log is suspended.
    bool KeepEntry(NLX_LogEntry& entry, bool formatted, std::wstring_view format,
                   std::span<const NLX_FormatArg> args);

    // Options under which an entry is numbered under the lock.
    static constexpr uint32_t kKeptOptions =
        NLX_LOG_OPTION_SUSPENDED | NLX_LOG_OPTION_MEMORY_LIST | NLX_LOG_OPTION_DEVICE_LOG;

    // The types and options are changed under m_lock and read without it
    // where a stale value costs nothing (whether to format a text). They and
    // the receiver are read by every entry, and kept apart from what the
    // lock's holder writes.
    std::atomic<bool> m_enabled[NLX_LOG_TYPE_COUNT];
    std::atomic<uint32_t> m_options{0};
    std::atomic<NLX_LogCallback*> m_callback{nullptr};
    alignas(64) mutable std::mutex m_lock;
    std::atomic<uint64_t> m_nextId{0};
    std::deque<NLX_LogEntry*> m_list;
    std::unique_ptr<NLX_LogDeviceSink> m_deviceLog;
    NLX_CallGate m_callbackGate;
};

// NLX_Log::WantsText of the installed log; false when there is none.
bool NLX_LogWantsText(int32_t type);
