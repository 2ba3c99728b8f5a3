#include "core/Log.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/Clock.h"
#include "core/Lock.h"
#include "core/SourceFile.h"

namespace {

std::atomic<NLX_Log*> g_instance{nullptr};
NLX_CallGate g_instanceGate;

// The gates this thread is inside and the count each call is in, innermost
// last.
struct GateEntry {
    const NLX_CallGate* gate;
    int count;
    std::atomic<int>* counter;
};
thread_local std::vector<GateEntry> t_entered;

// The shard of every gate's counts that this thread counts itself in.
std::atomic<unsigned> g_nextShard{0};
thread_local const unsigned t_shard = g_nextShard.fetch_add(1, std::memory_order_relaxed);

class GateScope {
  public:
    explicit GateScope(NLX_CallGate& gate) : m_gate(gate) {}
    ~GateScope() { m_gate.Leave(); }
    GateScope(const GateScope&) = delete;
    GateScope& operator=(const GateScope&) = delete;

  private:
    NLX_CallGate& m_gate;
};
std::atomic<NLX_LogDeviceSinkFactory> g_deviceSinkFactory{nullptr};

// Set while this thread runs the device log under the log's lock: an entry it
// makes (a trace of a failing write) would wait for that lock forever, so it
// is dropped.
thread_local bool t_inDeviceLog = false;

struct DeviceLogScope {
    DeviceLogScope() { t_inDeviceLog = true; }
    ~DeviceLogScope() { t_inDeviceLog = false; }
    DeviceLogScope(const DeviceLogScope&) = delete;
    DeviceLogScope& operator=(const DeviceLogScope&) = delete;
};

constexpr const wchar_t* kTypeNames[NLX_LOG_TYPE_COUNT] = {
    L"Info",   L"System",     L"Event",  L"Error",  L"Abort",     L"Cmd",
    L"RawCmd", L"RawCmdWrap", L"MsgSeq", L"MsgHex", L"MsgParsed", L"RspParsed",
    L"RspHex", L"MsgParsed",  L"MsgHex", L"RspHex", L"RspParsed", L"Dev",
};

bool IsValidType(int32_t type) {
    return type >= 0 && type < NLX_LOG_TYPE_COUNT;
}

bool GoesToDeviceLog(int32_t type) {
    return type == NLX_LOG_SYSTEM || type == NLX_LOG_ERROR || type == NLX_LOG_ABORT;
}

const wchar_t* ShortNameOf(const wchar_t* path) {
    if (path == nullptr)
        return nullptr;
    const wchar_t* backslash = nullptr;
    const wchar_t* slash = nullptr;
    for (const wchar_t* p = path; *p; ++p) {
        if (*p == L'\\')
            backslash = p;
        if (*p == L'/')
            slash = p;
    }
    if (backslash)
        return backslash + 1;
    if (slash)
        return slash + 1;
    return path;
}

}  // namespace

const wchar_t* NLX_LogTypeName(int32_t type) {
    return IsValidType(type) ? kTypeNames[type] : L"???";
}

NLX_LogEntry::NLX_LogEntry() : tick(NLX_ClockTicks()) {}

void NLX_LogEntry::Release() {
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void NLX_LogEntry::Assign(const NLX_LogEntry& other) {
    type = other.type;
    tick = other.tick;
    time = other.time;
    text = other.text;
    sourcePath = other.sourcePath;
    shortName = other.shortName;
    line = other.line;
    id = other.id;
}

void NLX_CallGate::Enter() {
    std::atomic<int>* counts = m_shards[t_shard % kShards].counts;
    for (;;) {
        const unsigned generation = m_generation.load();
        const int current = static_cast<int>(generation & 1);
        counts[current].fetch_add(1);
        // A wait that switched in between may have looked at this count
        // already: count again in the new one, so as not to hold it up.
        if (m_generation.load() == generation) {
            t_entered.push_back({this, current, &counts[current]});
            return;
        }
        counts[current].fetch_sub(1);
        NotifyWaiters();
    }
}

void NLX_CallGate::Leave() {
    auto it = std::find_if(t_entered.rbegin(), t_entered.rend(),
                           [this](const GateEntry& e) { return e.gate == this; });
    if (it == t_entered.rend())
        return;
    std::atomic<int>* counter = it->counter;
    t_entered.erase(std::next(it).base());
    counter->fetch_sub(1);
    NotifyWaiters();
}

// The shards are read one after the other: a count that only falls (or
// rises only for a call that leaves again at once) is not under-read.
int NLX_CallGate::Count(int which) const {
    int sum = 0;
    for (const Shard& shard : m_shards) sum += shard.counts[which].load();
    return sum;
}

void NLX_CallGate::NotifyWaiters() {
    // Both orders are total (sequentially consistent): a waiter that this
    // load misses registered after the count fell, so it sees the new count.
    // The lock makes sure a waiter seen here is asleep or has yet to test.
    if (m_waiters.load() != 0) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_left.notify_all();
    }
}

bool NLX_CallGate::CanSwitch(int next, const int* own) const {
    return m_draining[next] == 0 && Count(next) <= own[next];
}

void NLX_CallGate::WaitForOthers() {
    int own[2] = {0, 0};
    for (const GateEntry& e : t_entered)
        if (e.gate == this)
            ++own[e.count];
    std::unique_lock<std::mutex> guard(m_lock);
    m_waiters.fetch_add(1);
    for (;;) {
        const unsigned generation = m_generation.load();
        const int old = static_cast<int>(generation & 1);
        if (CanSwitch(old ^ 1, own)) {
            // New calls go to the other count; the old one only falls now.
            m_generation.store(generation + 1);
            ++m_draining[old];
            m_left.wait(guard, [&] { return Count(old) <= own[old]; });
            --m_draining[old];
            break;
        }
        // Another wait still drains the other count, or calls of an earlier
        // generation are still in it: wait for that, unless no other thread's
        // call is inside the gate at all.
        if (Count(0) + Count(1) <= own[0] + own[1])
            break;
        m_left.wait(guard);
    }
    m_waiters.fetch_sub(1);
    m_left.notify_all();
}

NLX_Log::NLX_Log() {
    for (std::atomic<bool>& e : m_enabled) e = true;
}

NLX_Log::~NLX_Log() {
    NLX_Log* self = this;
    if (g_instance.compare_exchange_strong(self, nullptr))
        g_instanceGate.WaitForOthers();
    for (NLX_LogEntry* e : m_list) e->Release();
}

NLX_Log* NLX_Log::Instance() {
    return g_instance.load(std::memory_order_acquire);
}

void NLX_Log::SetInstance(NLX_Log* log) {
    g_instance.store(log);
    g_instanceGate.WaitForOthers();
}

void NLX_Log::AddToInstance(const wchar_t* path, int32_t line, int32_t type,
                            std::wstring_view format, std::span<const NLX_FormatArg> args) {
    // Without a log there is nothing to keep alive: no gate pass.
    if (!g_instance.load())
        return;
    g_instanceGate.Enter();
    GateScope leave(g_instanceGate);
    if (NLX_Log* log = g_instance.load())
        log->AddEntry(path, line, type, format, args);
}

void NLX_Log::SetDeviceSinkFactory(NLX_LogDeviceSinkFactory factory) {
    g_deviceSinkFactory.store(factory);
}

void NLX_Log::SetCallback(NLX_LogCallback* callback) {
    m_callback.store(callback);
    m_callbackGate.WaitForOthers();
}

NLX_LogCallback* NLX_Log::EnterCallback() {
    // Read after entering, as the program-wide log is: a call that read the
    // previous receiver has entered before SetCallback waits.
    if (m_callback.load() == nullptr)
        return nullptr;
    m_callbackGate.Enter();
    NLX_LogCallback* callback = m_callback.load();
    if (callback == nullptr)
        m_callbackGate.Leave();
    return callback;
}

bool NLX_Log::WantsTextNow(int32_t type) const {
    return m_enabled[type] ||
           (m_options & (NLX_LOG_OPTION_MEMORY_LIST | NLX_LOG_OPTION_DEVICE_LOG)) != 0;
}

void NLX_Log::FormatText(NLX_LogEntry& entry, std::wstring_view format,
                         std::span<const NLX_FormatArg> args) const {
    // One buffer per thread: the text costs no allocation but its own.
    thread_local std::wstring text;
    text.clear();
    if (m_options & NLX_LOG_OPTION_THREAD_ID)
        NLX_FormatAppend(text, L"T: % 7d ", static_cast<int32_t>(syscall(SYS_gettid)));
    NLX_FormatArgsAppend(text, format, args);
    if (text.size() > NLX_LOG_TEXT_LIMIT)
        text.resize(NLX_LOG_TEXT_LIMIT);
    entry.text = text;
}

void NLX_Log::AddEntry(const wchar_t* path, int32_t line, int32_t type, std::wstring_view format,
                       std::span<const NLX_FormatArg> args) {
    if (!IsValidType(type) || t_inDeviceLog)
        return;
    // Made and formatted before the lock, which only numbers and lists it.
    NLX_LogEntryHolder entry(new NLX_LogEntry());
    entry->type = type;
    entry->time = NLX_ClockUtcNow();
    entry->sourcePath = path;
    entry->shortName = ShortNameOf(path);
    entry->line = line;
    bool formatted = false;
    if (!(m_options & NLX_LOG_OPTION_SUSPENDED) && WantsTextNow(type)) {
        FormatText(*entry.get(), format, args);
        formatted = true;
    }
    if ((m_options & kKeptOptions) == 0) {
        // Neither listed nor kept nor suspended: numbering needs no lock.
        entry->id = m_nextId.fetch_add(1, std::memory_order_relaxed) + 1;
        if (!formatted && WantsTextNow(type))
            FormatText(*entry.get(), format, args);
    } else if (!KeepEntry(*entry.get(), formatted, format, args)) {
        return;
    }
    OnEntry(*entry.get());
}

bool NLX_Log::KeepEntry(NLX_LogEntry& entry, bool formatted, std::wstring_view format,
                        std::span<const NLX_FormatArg> args) {
    NLX_LogEntryHolder evicted;
    // Every logging thread takes it for a few steps.
    std::unique_lock<std::mutex> guard(m_lock, std::defer_lock);
    NLX_TakeShortLock(guard);
    entry.id = m_nextId.fetch_add(1, std::memory_order_relaxed) + 1;
    if (m_options & NLX_LOG_OPTION_SUSPENDED)
        return false;
    // The options may have changed since.
    if (WantsTextNow(entry.type)) {
        if (!formatted)
            FormatText(entry, format, args);
        if (m_options & NLX_LOG_OPTION_MEMORY_LIST) {
            m_list.push_back(NLX_LogEntryHolder::Share(&entry).Detach());
            if (m_list.size() > NLX_LOG_LIST_LIMIT) {
                evicted = NLX_LogEntryHolder(m_list.front());
                m_list.pop_front();
            }
        }
        if ((m_options & NLX_LOG_OPTION_DEVICE_LOG) && m_deviceLog && GoesToDeviceLog(entry.type)) {
            DeviceLogScope scope;
            m_deviceLog->Append(entry);
        }
    }
    return true;
}

void NLX_Log::OnEntry(NLX_LogEntry& entry) {
    if (NLX_LogCallback* callback = EnterCallback()) {
        GateScope leave(m_callbackGate);
        callback->OnLogEntry(entry);
    }
}

bool NLX_Log::IsTypeEnabled(int32_t type) const {
    if (!IsValidType(type))
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_enabled[type];
}

bool NLX_Log::WantsText(int32_t type) const {
    if (!IsValidType(type))
        return false;
    return !(m_options & NLX_LOG_OPTION_SUSPENDED) && WantsTextNow(type);
}

bool NLX_LogWantsText(int32_t type) {
    if (!g_instance.load())
        return false;
    g_instanceGate.Enter();
    GateScope leave(g_instanceGate);
    const NLX_Log* log = g_instance.load();
    return log && log->WantsText(type);
}

void NLX_Log::SetTypeEnabled(int32_t type, bool enabled, bool notify) {
    if (!IsValidType(type))
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_enabled[type] = enabled;
    }
    if (notify)
        NotifyOptionsChanged();
}

uint32_t NLX_Log::GetTypeMask() const {
    std::lock_guard<std::mutex> guard(m_lock);
    uint32_t mask = 0;
    for (int32_t t = 0; t < NLX_LOG_TYPE_COUNT; ++t) {
        if (m_enabled[t])
            mask |= 1u << t;
    }
    return mask;
}

void NLX_Log::SetTypeMask(uint32_t mask) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (int32_t t = 0; t < NLX_LOG_TYPE_COUNT; ++t) m_enabled[t] = (mask >> t) & 1u;
}

void NLX_Log::SetOptions(uint32_t bits, bool notify) {
    std::wstring report;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_options |= bits;
        if ((m_options & NLX_LOG_OPTION_DEVICE_LOG) && !m_deviceLog)
            OpenDeviceLog(report);
    }
    // Logged after the lock is left: the entry comes back through AddEntry.
    if (!report.empty())
        NLX_LOG(NLX_LOG_ERROR, L"%S", report);
    if (notify)
        NotifyOptionsChanged();
}

void NLX_Log::OpenDeviceLog(std::wstring& report) {
    NLX_LogDeviceSinkFactory factory = g_deviceSinkFactory.load();
    if (factory == nullptr) {
        report = L"The persistent device log could not be created";
        return;
    }
    DeviceLogScope scope;
    m_deviceLog = factory(report);
}

void NLX_Log::ClearOptions(uint32_t bits, bool notify) {
    std::unique_ptr<NLX_LogDeviceSink> closed;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_options &= ~bits;
        if (!(m_options & NLX_LOG_OPTION_DEVICE_LOG))
            closed = std::move(m_deviceLog);
    }
    if (notify)
        NotifyOptionsChanged();
}

uint32_t NLX_Log::GetOptions() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_options;
}

bool NLX_Log::HasDeviceLog() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_deviceLog != nullptr;
}

size_t NLX_Log::GetEntryCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_list.size();
}

NLX_Status NLX_Log::GetEntry(int64_t index, NLX_LogEntry& entry) const {
    // Not traced: the trace would log into this same log.
    std::lock_guard<std::mutex> guard(m_lock);
    if (!(m_options & NLX_LOG_OPTION_MEMORY_LIST))
        return NLX_STATUS_INVALID_CALL;
    if (index < 0 || static_cast<uint64_t>(index) >= m_list.size())
        return NLX_STATUS_INVALID_PARAMETER;
    entry.Assign(*m_list[static_cast<size_t>(index)]);
    return NLX_STATUS_OK;
}

void NLX_Log::ClearEntries() {
    std::deque<NLX_LogEntry*> released;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        released.swap(m_list);
    }
    for (NLX_LogEntry* e : released) e->Release();
    if (NLX_LogCallback* callback = EnterCallback()) {
        GateScope leave(m_callbackGate);
        callback->OnLogCleared();
    }
}

void NLX_Log::NotifyOptionsChanged() {
    if (NLX_LogCallback* callback = EnterCallback()) {
        GateScope leave(m_callbackGate);
        callback->OnLogOptionsChanged();
    }
}
