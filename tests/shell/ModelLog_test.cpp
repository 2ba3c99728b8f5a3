// The log's road to the sinks: entries batched while a delivery waits, an
// entry of the GUI thread delivered before its call returns, entries of the
// sinks kept from them, and the paged text log beside it all.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ModelTestSupport.h"
#include "core/SourceFile.h"
#include "support/gui/GuiTest.h"

namespace {

using Texts = std::vector<std::wstring>;

class ModelLogTest : public nlx_test::ModelTest {
  protected:
    // Logs on a thread of its own while the GUI thread waits for it.
    void LogFromWorker(const std::vector<int>& numbers) {
        // All entries have been logged when the join returns, and no loop has run meanwhile. What
        // the tests then find in the queue therefore doesn't depend on timing.
        std::thread([&] {
            for (int n : numbers) NLX_LOG(NLX_LOG_INFO, L"worker %d", n);
        }).join();
    }
    // Once the lines handed to the text log's writer are written.
    std::string TextLog() const {
        model->GetTextLog().Flush(true);
        std::ostringstream text;
        // A missing or empty file gives an empty string and no error, so a test sees it as text
        // not found.
        text << std::ifstream(data.Path() / "KVX" / "_KVXQuendrelLog1.txt").rdbuf();
        return text.str();
    }
    static int Count(const std::string& text, const std::string& part) {
        int count = 0;
        // The search goes on one character after each hit, so overlapping hits count too: "aa" is
        // found twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

TEST_F(ModelLogTest, AWorkersBurstArrivesAsOneDeliveryInOrder) {
    LogFromWorker({1, 2, 3});
    EXPECT_TRUE(sink.deliveries.empty());
    // Three entries share one queued task: the first asks for the delivery and the others join its
    // queue.
    EXPECT_EQ(NLX_UIThread::Instance().GetQueuedCount(), 1u);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !sink.deliveries.empty(); }));
    // Pumped once more so that a second delivery, if one were waiting, would show up in the
    // comparison.
    nlx_test::Pump();
    EXPECT_EQ(sink.deliveries, (std::vector<Texts>{{L"worker 1", L"worker 2", L"worker 3"}}));
    EXPECT_TRUE(sink.events.back().onUiThread);
}

TEST_F(ModelLogTest, AnEntryOfTheGuiThreadDeliversTheWaitingQueueAtOnce) {
    LogFromWorker({1});
    NLX_LOG(NLX_LOG_INFO, L"gui");
    EXPECT_EQ(sink.deliveries, (std::vector<Texts>{{L"worker 1", L"gui"}}));
    // The task that waited finds its queue delivered.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return sink.deliveries.size() == 2; }));
    // The task can't be taken back when the GUI thread delivers early, so it still runs and hands
    // the sinks an empty queue. Sinks must accept that.
    EXPECT_EQ(sink.deliveries[1], Texts{});
    // Alone, an entry of the GUI thread is its own delivery.
    NLX_LOG(NLX_LOG_INFO, L"alone");
    EXPECT_EQ(sink.deliveries.back(), Texts{L"alone"});
    EXPECT_EQ(NLX_UIThread::Instance().GetQueuedCount(), 0u);
}

TEST_F(ModelLogTest, EntriesOfASinkGoToTheTextLogOnly) {
    int depth = 0;
    sink.onLog = [&](NLX_ModelLogEvent& event) {
        // The late task's empty delivery must not log, or it would add a fourth "sink 1" to the
        // three counted below.
        if (event.kind != NLX_LOG_EVENT_NEW_ENTRIES || event.queue->GetEntries().empty())
            return;
        // If a sink's own entry were delivered to it, this handler would be entered again and log
        // "sink 2". Three lines of "sink 1" mean that each of the three deliveries with entries
        // ran at depth 1.
        ++depth;
        NLX_LOG(NLX_LOG_INFO, L"sink %d", depth);
        --depth;
    };
    LogFromWorker({1});
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !sink.deliveries.empty(); }));
    NLX_LOG(NLX_LOG_INFO, L"gui");
    LogFromWorker({2});
    NLX_LOG(NLX_LOG_INFO, L"gui again");
    nlx_test::Pump();
    // The second worker's entry waits until "gui again" takes it along, and the last, empty
    // delivery is the task that had been queued for it.
    EXPECT_EQ(sink.deliveries,
              (std::vector<Texts>{{L"worker 1"}, {L"gui"}, {L"worker 2", L"gui again"}, {}}));

    const std::string text = TextLog();
    NLX_Timestamp start;
    model->GetStartTime(start);
    std::wstring since;
    ASSERT_EQ(start.ToString(since, NLX_FORMAT_DATE_TIME), NLX_STATUS_OK);
    // Searching backwards from position 0 can only match at the very start, so this asks that the
    // page begins with its heading.
    EXPECT_EQ(text.rfind("KVX Quendrel running since " + nlx_test::Narrow(since) + ". Page 1", 0),
              0u)
        << text;
    // The "\r" keeps "gui" from also matching "gui again".
    for (const char* line : {"worker 1", "worker 2", "gui\r", "gui again", "sink 1"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Count(text, line), std::string(line) == "sink 1" ? 3 : 1);
    }
}

TEST_F(ModelLogTest, SettingsChangesAndClearingAreTheirOwnEvents) {
    log.SetTypeEnabled(NLX_LOG_DEV, false, true);
    log.ClearEntries();
    std::vector<int32_t> kinds;
    for (const nlx_test::SeenEvent& event : sink.events)
        if (event.kind == "log")
            kinds.push_back(event.value);
    EXPECT_EQ(kinds, (std::vector<int32_t>{NLX_LOG_EVENT_SETTINGS_CHANGED, NLX_LOG_EVENT_CLEARED}));
}

TEST_F(ModelLogTest, AnEntryThatFoundNoTaskServiceHoldsUpNoLaterEntry) {
    NLX_UIThread& ui = NLX_UIThread::Instance();
    // With the task service down, the first entry can't queue its delivery. If the log still took
    // one to be on its way, the second entry would wait for a task that never comes.
    ASSERT_EQ(ui.Shutdown(), NLX_STATUS_OK);
    LogFromWorker({1});
    ASSERT_EQ(ui.Initialize(), NLX_STATUS_OK);
    LogFromWorker({2});
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !sink.deliveries.empty(); }));
    // The first entry isn't delivered late with the second. It is found only in the text log.
    EXPECT_EQ(sink.deliveries, (std::vector<Texts>{{L"worker 2"}}));
    EXPECT_NE(TextLog().find("worker 1"), std::string::npos);
}

TEST_F(ModelLogTest, AModelThatGoesLeavesNoTaskBehind) {
    LogFromWorker({1});
    ASSERT_EQ(NLX_UIThread::Instance().GetQueuedCount(), 1u);
    for (NLX_ModelEventSource* source : Sources()) source->RemoveSink(&sink);
    model.reset();
    // The destroyed model must take its waiting task with it, or the pump below would run it for a
    // model that is gone.
    EXPECT_EQ(NLX_UIThread::Instance().GetQueuedCount(), 0u);
    nlx_test::Pump();
    EXPECT_TRUE(sink.deliveries.empty());
}

TEST_F(ModelLogTest, TheTextLogHasTheSinksOrderAcrossThreads) {
    constexpr int kThreads = 4, kEntries = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kEntries; ++i) NLX_LOG(NLX_LOG_INFO, L"order %d %d", t, i);
        });
    std::vector<std::string> delivered;
    // The list is rebuilt at each check, since further deliveries arrive while the workers are
    // still logging. It is complete at 4 * 200 = 800 entries.
    ASSERT_TRUE(nlx_test::PumpUntil([&] {
        delivered.clear();
        for (const Texts& texts : sink.deliveries)
            for (const std::wstring& text : texts) delivered.push_back(nlx_test::Narrow(text));
        return delivered.size() == kThreads * kEntries;
    }));
    for (std::thread& worker : workers) worker.join();
    // Each thread's entries in the order it logged them.
    std::vector<int> next(kThreads, 0);
    for (const std::string& text : delivered) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(text.c_str(), "order %d %d", &t, &i), 2) << text;
        ASSERT_TRUE(t >= 0 && t < kThreads) << text;
        // Thread t's next number must be exactly next[t], so "order 2 5" passes only after 0 to 4
        // of thread 2. A lost, repeated or swapped entry fails.
        EXPECT_EQ(i, next[t]++) << text;
    }

    std::vector<std::string> written;
    std::istringstream text(TextLog());
    for (std::string line; std::getline(text, line);) {
        const size_t at = line.find("order ");
        if (at != std::string::npos)
            written.push_back(line.substr(at, line.size() - at - 1));  // without the "\r"
    }
    // This compares the interleaving of all threads, not just the order within each: the file and
    // the sinks must have the same sequence.
    EXPECT_EQ(written, delivered);
}

TEST_F(ModelLogTest, AnErrorIsOnDiskWhenItsCallReturnsWhileOthersLog) {
    // Fewer lines than a page holds, so that all stay in the first file.
    constexpr int kOthers = 3, kBusy = 400, kErrors = 40;
    log.ExpectErrors();
    const std::filesystem::path file = data.Path() / "KVX" / "_KVXQuendrelLog1.txt";
    std::atomic<int> ready{0};
    // Each thread adds itself and spins until all four are there, so the errors are logged while
    // the others are busy and not before or after them.
    const auto start = [&ready] {
        ready.fetch_add(1);
        while (ready.load() < kOthers + 1) std::this_thread::yield();
    };
    std::vector<std::thread> others;
    for (int t = 0; t < kOthers; ++t)
        others.emplace_back([&start, t] {
            start();
            for (int i = 0; i < kBusy; ++i) NLX_LOG(NLX_LOG_INFO, L"busy %d %d", t, i);
        });
    std::vector<int> missing;
    std::thread([&] {
        start();
        for (int e = 0; e < kErrors; ++e) {
            NLX_LOG(NLX_LOG_ERROR, L"urgent %d", e);
            std::ostringstream text;
            text << std::ifstream(file).rdbuf();
            // The file is read without a flush, so the line must already be there when the logging
            // call returns. Looking for the "\r" too asks for the whole line, not just its
            // beginning.
            if (text.str().find(nlx_test::Narrow(NLX_Format(L"urgent %d\r", e))) ==
                std::string::npos)
                missing.push_back(e);
        }
    }).join();
    for (std::thread& other : others) other.join();
    EXPECT_TRUE(missing.empty()) << missing.size() << " errors were not on disk yet";
    // The urgent errors must not cost the others any line: 3 * 400 = 1200 are expected once the
    // log is flushed.
    EXPECT_EQ(Count(TextLog(), "busy "), kOthers * kBusy);
}

}  // namespace
