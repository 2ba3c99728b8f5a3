#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/ProgramLog.h"
#include "core/SourceFile.h"

namespace {

// Records what the log hands to its callback.
class RecordingCallback : public NLX_LogCallback {
  public:
    explicit RecordingCallback(NLX_Log& log) : m_log(log) { log.SetCallback(this); }
    ~RecordingCallback() override {
        m_log.SetCallback(nullptr);
        for (NLX_LogEntry* e : kept) e->Release();
    }
    void OnLogEntry(NLX_LogEntry& entry) override {
        bool again;
        {
            std::lock_guard<std::mutex> guard(lock);
            entry.AddRef();
            kept.push_back(&entry);
            again = std::exchange(logAgain, false);
        }
        if (again)
            NLX_LOG(NLX_LOG_INFO, L"from the callback");  // must not deadlock
    }
    void OnLogOptionsChanged() override { ++optionsChanged; }
    void OnLogCleared() override { ++cleared; }

    std::mutex lock;
    std::vector<NLX_LogEntry*> kept;
    std::atomic<int> optionsChanged{0};
    std::atomic<int> cleared{0};
    bool logAgain = false;

  private:
    NLX_Log& m_log;
};

class LogFixture : public ::testing::Test {
  protected:
    LogFixture() : previous(NLX_Log::Instance()), callback(log) { NLX_Log::SetInstance(&log); }
    ~LogFixture() override { NLX_Log::SetInstance(previous); }

    void Add(int32_t type, const std::wstring& text) {
        static const NLX_SourceFile file(L"..\\common\\Camera.cpp");
        NLX_SourceLocation{file.GetPath(), 7}.Log(type, L"%S", text);
    }

    NLX_Log* previous;
    NLX_Log log;
    RecordingCallback callback;
};

TEST_F(LogFixture, EntryCarriesTypeTimeSourceAndId) {
    NLX_TestClock clock(1704067200123);  // 2024-01-01 00:00:00.123 UTC
    log.SetOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
    Add(NLX_LOG_EVENT, L"opened");
    ASSERT_EQ(log.GetEntryCount(), 1u);
    NLX_LogEntry& e = *new NLX_LogEntry();
    ASSERT_EQ(log.GetEntry(0, e), NLX_STATUS_OK);
    EXPECT_EQ(e.type, NLX_LOG_EVENT);
    EXPECT_EQ(e.text, L"opened");
    EXPECT_EQ(std::wstring(e.sourcePath), L"..\\common\\Camera.cpp");
    EXPECT_EQ(std::wstring(e.shortName), L"Camera.cpp");
    EXPECT_EQ(e.line, 7);
    EXPECT_EQ(e.id, 1u);
    EXPECT_EQ(e.tick, NLX_ClockTicks());
    EXPECT_EQ(e.time.year, 2024);
    EXPECT_EQ(e.time.month, 1);
    EXPECT_EQ(e.time.dayOfWeek, 1);
    EXPECT_EQ(e.time.millisecond, 123);
    e.Release();
}

TEST_F(LogFixture, MemoryListKeepsTheNewest2048) {
    log.SetOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
    for (int i = 0; i < 2049; ++i) Add(NLX_LOG_INFO, std::to_wstring(i));
    ASSERT_EQ(log.GetEntryCount(), 2048u);
    NLX_LogEntry& e = *new NLX_LogEntry();
    ASSERT_EQ(log.GetEntry(0, e), NLX_STATUS_OK);
    EXPECT_EQ(e.text, L"1");
    EXPECT_EQ(e.id, 2u);
    ASSERT_EQ(log.GetEntry(2047, e), NLX_STATUS_OK);
    EXPECT_EQ(e.text, L"2048");
    EXPECT_EQ(e.id, 2049u);
    EXPECT_EQ(log.GetEntry(-1, e), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(log.GetEntry(2048, e), NLX_STATUS_INVALID_PARAMETER);
    log.ClearOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
    EXPECT_EQ(log.GetEntry(0, e), NLX_STATUS_INVALID_CALL);
    e.Release();
    EXPECT_EQ(callback.kept.size(), 2049u);
}

TEST_F(LogFixture, TypesAboveTheLastAreDroppedWithoutAnId) {
    log.SetOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
    Add(18, L"dropped");
    Add(-1, L"dropped");
    Add(NLX_LOG_INFO, L"kept");
    ASSERT_EQ(callback.kept.size(), 1u);
    EXPECT_EQ(callback.kept[0]->id, 1u);
    EXPECT_EQ(std::wstring(NLX_LogTypeName(18)), L"???");
}

TEST_F(LogFixture, SuspendedLogConsumesIdsButMakesNoEntry) {
    log.SetOptions(NLX_LOG_OPTION_MEMORY_LIST | NLX_LOG_OPTION_SUSPENDED, false);
    Add(NLX_LOG_INFO, L"a");
    Add(NLX_LOG_INFO, L"b");
    EXPECT_TRUE(callback.kept.empty());
    EXPECT_EQ(log.GetEntryCount(), 0u);
    log.ClearOptions(NLX_LOG_OPTION_SUSPENDED, false);
    Add(NLX_LOG_INFO, L"c");
    ASSERT_EQ(callback.kept.size(), 1u);
    EXPECT_EQ(callback.kept[0]->id, 3u);
}

TEST_F(LogFixture, DisabledTypeWithoutListReachesTheCallbackUnformatted) {
    log.SetTypeEnabled(NLX_LOG_DEV, false, false);
    Add(NLX_LOG_DEV, L"detail");
    ASSERT_EQ(callback.kept.size(), 1u);
    EXPECT_TRUE(callback.kept[0]->text.empty());
    EXPECT_EQ(log.GetEntryCount(), 0u);
    log.SetOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
    Add(NLX_LOG_DEV, L"detail");
    EXPECT_EQ(callback.kept[1]->text, L"detail");  // the list needs the text
}

TEST_F(LogFixture, TextIsWantedOnlyWhereAnEntryKeepsIt) {
    struct Case {
        bool enabled;
        uint32_t options;
        bool wanted;
    };
    const Case cases[] = {
        {true, 0, true},
        {false, 0, false},
        {false, NLX_LOG_OPTION_MEMORY_LIST, true},
        {false, NLX_LOG_OPTION_DEVICE_LOG, true},
        {true, NLX_LOG_OPTION_SUSPENDED, false},
    };
    for (const Case& c : cases) {
        log.ClearOptions(~0u, false);
        log.SetOptions(c.options, false);
        log.SetTypeEnabled(NLX_LOG_RSP_HEX, c.enabled, false);
        EXPECT_EQ(NLX_LogWantsText(NLX_LOG_RSP_HEX), c.wanted) << c.enabled << " " << c.options;
    }
    EXPECT_FALSE(log.WantsText(NLX_LOG_TYPE_COUNT));
    log.ClearOptions(~0u, false);

    // a dump of a type that is off still makes its entry, without text
    log.SetTypeEnabled(NLX_LOG_RSP_HEX, false, false);
    const uint8_t a = 'A';
    const size_t before = callback.kept.size();
    NLX_SourceLocation{L"x", 1}.LogDump(false, NLX_LOG_RSP_HEX, &a, 1);
    ASSERT_EQ(callback.kept.size(), before + 1);
    EXPECT_EQ(callback.kept.back()->type, NLX_LOG_RSP_HEX);
    EXPECT_TRUE(callback.kept.back()->text.empty());
}

TEST_F(LogFixture, LongTextIsCutAt2048) {
    Add(NLX_LOG_INFO, std::wstring(3000, L'x'));
    ASSERT_EQ(callback.kept.size(), 1u);
    EXPECT_EQ(callback.kept[0]->text, std::wstring(2048, L'x'));
}

TEST_F(LogFixture, ThreadIdOption) {
    log.SetOptions(NLX_LOG_OPTION_THREAD_ID, false);
    Add(NLX_LOG_INFO, L"x");
    ASSERT_EQ(callback.kept.size(), 1u);
    const std::wstring& text = callback.kept[0]->text;
    EXPECT_EQ(text.substr(0, 3), L"T: ");
    EXPECT_EQ(text.size(), 3u + 7u + 2u);
    EXPECT_EQ(text.substr(10), L" x");
}

TEST_F(LogFixture, CallbackRunsOutsideTheLock) {
    callback.logAgain = true;
    Add(NLX_LOG_INFO, L"first");
    ASSERT_EQ(callback.kept.size(), 2u);
    EXPECT_EQ(callback.kept[1]->text, L"from the callback");
}

TEST_F(LogFixture, TypeMaskAndOptionsNotify) {
    log.SetTypeMask(NLX_DefaultLogFlags);
    EXPECT_EQ(log.GetTypeMask(), 0x1FEFFu);
    EXPECT_FALSE(log.IsTypeEnabled(NLX_LOG_MSG_SEQ));
    EXPECT_FALSE(log.IsTypeEnabled(NLX_LOG_DEV));
    EXPECT_FALSE(log.IsTypeEnabled(18));
    log.SetTypeEnabled(NLX_LOG_MSG_SEQ, true, true);
    log.SetTypeEnabled(40, true, false);
    EXPECT_EQ(log.GetTypeMask(), 0x1FFFFu);
    log.SetOptions(NLX_LOG_OPTION_SHOW_FILE_LINE, true);
    log.ClearOptions(NLX_LOG_OPTION_SHOW_FILE_LINE, false);
    EXPECT_EQ(callback.optionsChanged.load(), 2);
    log.ClearEntries();
    EXPECT_EQ(callback.cleared.load(), 1);
}

TEST_F(LogFixture, EightThreadsLoseNothing) {
    log.SetOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) Add(NLX_LOG_INFO, std::to_wstring(t * kEach + i));
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_EQ(callback.kept.size(), static_cast<size_t>(kThreads * kEach));
    std::set<uint64_t> ids;
    std::set<std::wstring> texts;
    for (NLX_LogEntry* e : callback.kept) {
        ids.insert(e->id);
        texts.insert(e->text);
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(*ids.rbegin(), static_cast<uint64_t>(kThreads * kEach));
    EXPECT_EQ(texts.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(log.GetEntryCount(), 2048u);
}

TEST_F(LogFixture, Dumps) {
    uint8_t bytes[241];
    for (int i = 0; i < 241; ++i) bytes[i] = static_cast<uint8_t>(i);
    NLX_SourceLocation here{L"Transport", 1};
    here.LogDump(false, NLX_LOG_MSG_HEX, bytes, 9);
    here.LogDump(true, NLX_LOG_RSP_HEX, reinterpret_cast<const uint8_t*>("A\r\n"), 3);
    here.LogDump(false, NLX_LOG_INFO, bytes, 241);
    here.LogDump(false, NLX_LOG_DEV, bytes, 0);
    ASSERT_EQ(callback.kept.size(), 4u);
    EXPECT_EQ(callback.kept[0]->text, L"Hex[9] ---> 00 01 02 03 04 05 06 07  08");
    EXPECT_EQ(callback.kept[1]->text, L"Ascii[3] <--- A<0D><0A>");
    const std::wstring& big = callback.kept[2]->text;
    EXPECT_EQ(big.substr(0, 14), L"Hex[241] ?Type");
    EXPECT_EQ(big.substr(big.size() - 10), L" EE EF ...");
    EXPECT_EQ(callback.kept[3]->text, L"Hex[0] Frag ");
}

TEST_F(LogFixture, DumpMarkers) {
    const std::pair<int32_t, const wchar_t*> cases[] = {
        {NLX_LOG_MSG_HEX_DEVICE, L"Hex[1] => 41"}, {NLX_LOG_RSP_HEX_DEVICE, L"Hex[1] <= 41"},
        {NLX_LOG_MSG_HEX, L"Hex[1] ---> 41"},      {NLX_LOG_RSP_HEX, L"Hex[1] <--- 41"},
        {NLX_LOG_DEV, L"Hex[1] Frag 41"},          {NLX_LOG_CMD, L"Hex[1] ?Type? 41"},
    };
    const uint8_t a = 'A';
    for (const auto& [type, text] : cases) NLX_SourceLocation{L"x", 1}.LogDump(false, type, &a, 1);
    ASSERT_EQ(callback.kept.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(callback.kept[i]->text, cases[i].second);
}

TEST_F(LogFixture, SocketError) {
    NLX_SourceLocation{L"Socket", 3}.LogSocketError(NLX_LOG_ERROR, ECONNREFUSED);
    ASSERT_EQ(callback.kept.size(), 1u);
    EXPECT_EQ(callback.kept[0]->text, L"   Windows Socket Error(111): Connection refused");
}

// The persistent device log is made by a factory the program installs.
struct FakeDeviceSink : NLX_LogDeviceSink {
    static inline std::vector<std::wstring> appended;
    void Append(const NLX_LogEntry& entry) override { appended.push_back(entry.text); }
};

TEST_F(LogFixture, DeviceLogTakesSystemErrorAndAbort) {
    NLX_Log::SetDeviceSinkFactory(nullptr);
    log.SetOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
    EXPECT_FALSE(log.HasDeviceLog());
    ASSERT_EQ(callback.kept.size(), 1u);
    EXPECT_EQ(callback.kept[0]->type, NLX_LOG_ERROR);
    EXPECT_EQ(callback.kept[0]->text, L"The persistent device log could not be created");

    FakeDeviceSink::appended.clear();
    NLX_Log::SetDeviceSinkFactory([](std::wstring&) -> std::unique_ptr<NLX_LogDeviceSink> {
        return std::make_unique<FakeDeviceSink>();
    });
    log.SetOptions(NLX_LOG_OPTION_DEVICE_LOG, false);  // tries again
    EXPECT_TRUE(log.HasDeviceLog());
    for (int32_t type = 0; type < NLX_LOG_TYPE_COUNT; ++type) Add(type, std::to_wstring(type));
    EXPECT_EQ(FakeDeviceSink::appended, (std::vector<std::wstring>{L"1", L"3", L"4"}));
    log.ClearOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
    EXPECT_FALSE(log.HasDeviceLog());
    NLX_Log::SetDeviceSinkFactory(nullptr);
}

TEST(ProgramLog, SetsUpAndTearsDownTheProgramWideLog) {
    NLX_Log* previous = NLX_Log::Instance();
    {
        NLX_ProgramLog program;
        EXPECT_EQ(NLX_Log::Instance(), &program.Get());
        EXPECT_EQ(program.Get().GetOptions(), NLX_LOG_OPTION_MEMORY_LIST | NLX_LOG_OPTION_STARTUP);
        NLX_LOG(NLX_LOG_EVENT, L"started %d", 1);
        EXPECT_EQ(program.Get().GetEntryCount(), 1u);
    }
    EXPECT_EQ(NLX_Log::Instance(), nullptr);
    NLX_Log::SetInstance(previous);
}

TEST(ProgramLog, SettingsRoundTripAndMenuToggles) {
    NLX_Log log;
    NLX_ApplyLogSettings(log, {NLX_DefaultLogFlags, true, false});
    EXPECT_EQ(log.GetTypeMask(), NLX_DefaultLogFlags);
    EXPECT_EQ(log.GetOptions(), NLX_LOG_OPTION_SHOW_FILE_LINE);
    NLX_ApplyLogSettings(log, {0x3, false, true});
    NLX_LogSettings read = NLX_ReadLogSettings(log);
    EXPECT_EQ(read.typeMask, 0x3u);
    EXPECT_FALSE(read.showFileLine);
    EXPECT_TRUE(read.showTimeOfDay);

    log.SetTypeMask(0);
    EXPECT_EQ(NLX_ToggleLogType(log, NLX_LOG_MSG_PARSED),
              (1u << 13) | (1u << 16) | (1u << 10) | (1u << 11));
    EXPECT_EQ(NLX_ToggleLogType(log, NLX_LOG_MSG_HEX),
              0x3FFFFu & ((1u << 13) | (1u << 16) | (1u << 10) | (1u << 11) | (1u << 14) |
                          (1u << 15) | (1u << 9) | (1u << 12)));
    EXPECT_EQ(NLX_ToggleLogType(log, NLX_LOG_MSG_PARSED),
              (1u << 14) | (1u << 15) | (1u << 9) | (1u << 12));
    EXPECT_EQ(NLX_ToggleLogType(log, NLX_LOG_INFO),
              (1u << 14) | (1u << 15) | (1u << 9) | (1u << 12) | 1u);
}

// What the log panel reads: count, entries, filter, options and type names.
TEST(LogPanelReads, FilterByEnabledTypes) {
    NLX_Log log;
    NLX_Log* previous = NLX_Log::Instance();
    NLX_Log::SetInstance(&log);
    log.SetOptions(NLX_LOG_OPTION_MEMORY_LIST | NLX_LOG_OPTION_SHOW_TIME_OF_DAY, false);
    log.SetTypeMask(NLX_DefaultLogFlags);
    for (int32_t type : {NLX_LOG_INFO, NLX_LOG_MSG_SEQ, NLX_LOG_ERROR, NLX_LOG_DEV})
        NLX_LOG(type, L"%S", NLX_LogTypeName(type));
    std::vector<std::wstring> shown;
    NLX_LogEntry& e = *new NLX_LogEntry();
    for (size_t i = 0; i < log.GetEntryCount(); ++i) {
        ASSERT_EQ(log.GetEntry(static_cast<int64_t>(i), e), NLX_STATUS_OK);
        if (log.IsTypeEnabled(e.type))
            shown.push_back(e.text);
    }
    e.Release();
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Info", L"Error"}));
    EXPECT_TRUE(log.GetOptions() & NLX_LOG_OPTION_SHOW_TIME_OF_DAY);
    log.ClearEntries();
    EXPECT_EQ(log.GetEntryCount(), 0u);
    NLX_Log::SetInstance(previous);
}

// A receiver that keeps using its own members during each call, so a call
// still running after the receiver was deleted shows as a use after free.
class SlowReceiver : public NLX_LogCallback {
  public:
    void OnLogEntry(NLX_LogEntry& entry) override {
        calls.fetch_add(1);
        std::this_thread::yield();
        std::lock_guard<std::mutex> guard(lock);
        last = entry.text;
    }
    void OnLogOptionsChanged() override {}
    void OnLogCleared() override {}

    std::atomic<int> calls{0};
    std::mutex lock;
    std::wstring last;
};

void WaitForCall(const SlowReceiver& receiver) {
    while (receiver.calls.load() == 0) std::this_thread::yield();
}

TEST(LogTeardown, ReceiversAndLogsGoWhileOtherThreadsLog) {
    NLX_Log* previous = NLX_Log::Instance();
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&stop, t] {
            while (!stop.load()) NLX_LOG(NLX_LOG_INFO, L"writer %d", t);
        });
    }
    for (int round = 0; round < 20; ++round) {
        auto log = std::make_unique<NLX_Log>();
        auto receiver = std::make_unique<SlowReceiver>();
        log->SetCallback(receiver.get());
        NLX_Log::SetInstance(log.get());
        for (int swap = 0; swap < 10; ++swap) {
            WaitForCall(*receiver);
            auto next = std::make_unique<SlowReceiver>();
            log->SetCallback(next.get());
            receiver = std::move(next);  // the old one is deleted here
        }
        WaitForCall(*receiver);
        log->SetCallback(nullptr);
        receiver.reset();
        NLX_Log::SetInstance(nullptr);
        log.reset();
    }
    stop = true;
    for (std::thread& w : writers) w.join();
    NLX_Log::SetInstance(previous);
}

// A receiver may detach itself from inside its own call.
TEST(LogTeardown, ReceiverClearsItselfFromItsCall) {
    struct SelfClearing : SlowReceiver {
        explicit SelfClearing(NLX_Log& log) : log(log) {}
        void OnLogEntry(NLX_LogEntry& entry) override {
            SlowReceiver::OnLogEntry(entry);
            log.SetCallback(nullptr);
        }
        NLX_Log& log;
    };
    NLX_Log log;
    SelfClearing receiver(log);
    log.SetCallback(&receiver);
    log.AddEntry(nullptr, 0, NLX_LOG_INFO, L"once", {});
    log.AddEntry(nullptr, 0, NLX_LOG_INFO, L"not seen", {});
    EXPECT_EQ(receiver.calls.load(), 1);
}

}  // namespace
