#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/LogTextFile.h"
#include "support/TempFolder.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogTextFileTest : public ::testing::Test {
  protected:
    LogTextFileTest() {
        const char* saved = std::getenv("XDG_DATA_HOME");
        if (saved)
            m_saved = saved;
        m_hadValue = saved != nullptr;
        setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
    }
    ~LogTextFileTest() override {
        if (m_hadValue) {
            setenv("XDG_DATA_HOME", m_saved.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }

    // An entry made at 2026-01-02 03:04:05.678 with the given tick.
    NLX_LogEntryHolder Entry(const std::wstring& text, uint32_t tick, int32_t type = NLX_LOG_ERROR,
                             const wchar_t* shortName = nullptr, int32_t line = 0) {
        NLX_LogEntryHolder e(new NLX_LogEntry());
        e->type = type;
        e->tick = tick;
        e->time = NLX_Timestamp{2026, 1, 2, 5, 3, 4, 5, 678};
        e->text = text;
        e->sourcePath = shortName;
        e->shortName = shortName;
        e->line = line;
        return e;
    }
    std::filesystem::path Page(int n) const {
        return folder.Path() / "KVX" / ("_KVXQuendrelLog" + std::to_string(n) + ".txt");
    }

    nlx_test::TempFolder folder;
    NLX_TestClock clock;

  private:
    std::string m_saved;
    bool m_hadValue = false;
};

TEST_F(LogTextFileTest, PageHeaderAndLineFormat) {
    NLX_LogTextFile file;
    file.SetBaseName(L"_KVXQuendrelLog");
    file.SetTitle(L"Quendrel running since now");
    file.WriteEntry(*Entry(L"first", 1000, NLX_LOG_ERROR, L"Camera.cpp", 42).get());
    file.WriteEntry(*Entry(L"caf\u00e9 \u4e2d", 1250, NLX_LOG_INFO).get());
    EXPECT_EQ(ReadFile(Page(1)),
              "Quendrel running since now. Page 1 of log\r\n"
              "     0 2026/01/02 03:04:05.678 Error        Camera.cpp                              "
              "          "
              "(42)   first\r\n"
              "   250 2026/01/02 03:04:05.678 Info         caf\xe9 ?\r\n");
}

TEST_F(LogTextFileTest, LongLineIsCutAndKeepsItsLineEnd) {
    NLX_LogTextFile file;
    file.SetBaseName(L"_KVXQuendrelLog");
    file.WriteEntry(*Entry(std::wstring(5000, L'x'), 0).get());
    file.WriteEntry(*Entry(L"next", 0).get());
    std::string text = ReadFile(Page(1));
    size_t first = text.find("\r\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(first + 2, NLX_LOG_TEXT_FILE_LINE_LIMIT);
    EXPECT_EQ(text.substr(first + 2, 6), "     0");
    EXPECT_EQ(text.substr(text.size() - 6), "next\r\n");
}

TEST_F(LogTextFileTest, RunsRotateThePages) {
    std::filesystem::create_directories(folder.Path() / "KVX");
    for (int n = 1; n <= 4; ++n) std::ofstream(Page(n)) << "old " << n;
    {
        NLX_LogTextFile file(2);
        file.SetBaseName(L"_KVXQuendrelLog");
        file.SetTitle(L"T");
        file.WriteEntry(*Entry(L"a", 0).get());
        EXPECT_EQ(ReadFile(Page(2)), "old 1");
        EXPECT_EQ(ReadFile(Page(4)), "old 3") << "the oldest page is gone";
        EXPECT_EQ(ReadFile(Page(1)).substr(0, 17), "T. Page 1 of log\r");
        file.WriteEntry(*Entry(L"b", 0).get());
        file.WriteEntry(*Entry(L"c", 0).get());  // page 1 is full: page 2 begins
        EXPECT_EQ(file.GetPageNumber(), 2);
        EXPECT_EQ(ReadFile(Page(1)).substr(0, 17), "T. Page 2 of log\r");
        EXPECT_NE(ReadFile(Page(2)).find(" b\r\n"), std::string::npos);

        file.Restart(false);  // a new page although this one is not full
        file.WriteEntry(*Entry(L"d", 0).get());
        EXPECT_EQ(file.GetPageNumber(), 3);
        EXPECT_NE(ReadFile(Page(2)).find(" c\r\n"), std::string::npos);
    }
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path() / "KVX"))
        files += e.is_regular_file();
    EXPECT_EQ(files, 4u);
}

TEST_F(LogTextFileTest, FixedFileTakesEveryLine) {
    const std::string path = folder / "saved.txt";
    std::ofstream(path) << "stale";
    NLX_LogTextFile file(NLX_LOG_TEXT_FILE_UNLIMITED);
    file.SetFixedFileName(std::wstring(path.begin(), path.end()));
    file.Restart(true);
    EXPECT_EQ(ReadFile(path), "") << "restart with force empties the file";
    for (int i = 0; i < 3000; ++i) file.WriteEntry(*Entry(L"line", 0).get());
    std::string text = ReadFile(path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3000);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "KVX"));
}

TEST_F(LogTextFileTest, EntryWithoutDateUsesLocalTimeNow) {
    NLX_LogTextFile file;
    file.SetBaseName(L"_KVXQuendrelLog");
    NLX_LogEntryHolder e(new NLX_LogEntry());
    e->text = L"undated";
    file.WriteEntry(*e.get());
    NLX_Timestamp now = NLX_ClockLocalNow();
    std::string expected = NLX_Format("%04d/%02d/%02d", now.year, now.month, now.day);
    EXPECT_NE(ReadFile(Page(1)).find(expected), std::string::npos);
}

TEST_F(LogTextFileTest, LinesOfSeveralThreadsKeepTheirOrderAcrossPages) {
    constexpr int kThreads = 4, kLines = 100;
    {
        NLX_LogTextFile file(kLines);
        file.SetBaseName(L"_KVXQuendrelLog");
        file.SetTitle(L"T");
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([&, t] {
                for (int i = 0; i < kLines; ++i) {
                    file.Append(
                        NLX_LogTextFile::MakeLine(*Entry(NLX_Format(L"w%d %d", t, i), 0).get()));
                    file.Flush(false);
                }
            });
        for (std::thread& writer : writers) writer.join();
    }
    std::vector<int> next(kThreads, 0);
    for (int page = kThreads; page >= 1; --page) {
        std::istringstream text(ReadFile(Page(page)));
        std::string line;
        ASSERT_TRUE(std::getline(text, line));
        EXPECT_EQ(line, NLX_Format("T. Page %d of log\r", kThreads + 1 - page));
        int lines = 0;
        for (; std::getline(text, line); ++lines) {
            int t = -1, i = -1;
            ASSERT_EQ(std::sscanf(line.c_str() + line.find(" w"), " w%d %d", &t, &i), 2) << line;
            ASSERT_TRUE(t >= 0 && t < kThreads);
            EXPECT_EQ(i, next[t]++) << "page " << page;
        }
        EXPECT_EQ(lines, kLines);
    }
}

TEST_F(LogTextFileTest, QueuedLinesReachTheirPageAtASwitchAndAtClose) {
    {
        NLX_LogTextFile file(2);
        file.SetBaseName(L"_KVXQuendrelLog");
        for (const wchar_t* text : {L"a", L"b", L"c"})
            file.Append(NLX_LogTextFile::MakeLine(*Entry(text, 0).get()));
        file.Flush(true);
        EXPECT_NE(ReadFile(Page(2)).find(" a\r\n"), std::string::npos);
        EXPECT_NE(ReadFile(Page(2)).find(" b\r\n"), std::string::npos);
        EXPECT_NE(ReadFile(Page(1)).find(" c\r\n"), std::string::npos);
        file.Append(NLX_LogTextFile::MakeLine(*Entry(L"d", 0).get()));
    }
    EXPECT_NE(ReadFile(Page(1)).find(" d\r\n"), std::string::npos) << "closing writes the queue";
}

// A line handed over without waiting reaches the file with no further call.
TEST_F(LogTextFileTest, TheWriterWritesALineHandedOverWithoutWaiting) {
    NLX_LogTextFile file;
    file.SetBaseName(L"_KVXQuendrelLog");
    file.Append(NLX_LogTextFile::MakeLine(*Entry(L"handed over", 0).get()));
    file.Flush(false);
    // A generous bound, only so that a fault ends the test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadFile(Page(1)).find(" handed over\r\n") == std::string::npos &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
    EXPECT_NE(ReadFile(Page(1)).find(" handed over\r\n"), std::string::npos);
}

// Whether the thread is blocked in a futex wait (a lock or a condition).
bool SleepsOnAFutex(pid_t thread) {
    if (thread == 0)
        return false;
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return (in >> number) && number == SYS_futex;
}

// A pipe that nobody reads holds the writer inside its write: a line queued
// meanwhile is written by that writer, and a waiting Flush returns only then.
TEST_F(LogTextFileTest, AWaitingFlushReturnsOnceAnotherWriterWroteTheLine) {
    const std::string path = folder / "pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::mutex reading;
    std::string got;
    // Reads up to 'limit' bytes that are in the pipe now.
    auto read_some = [&](size_t limit) {
        char buffer[4096];
        const ssize_t n = read(reader, buffer, std::min(limit, sizeof buffer));
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
        return n > 0 ? static_cast<size_t>(n) : 0;
    };
    {
        NLX_LogTextFile file(NLX_LOG_TEXT_FILE_UNLIMITED);
        file.SetFixedFileName(std::wstring(path.begin(), path.end()));
        const auto capacity = static_cast<size_t>(fcntl(reader, F_GETPIPE_SZ));
        // More than the pipe takes, in lines of the longest length.
        for (size_t queued = 0; queued <= capacity; queued += NLX_LOG_TEXT_FILE_LINE_LIMIT)
            file.Append(NLX_LogTextFile::MakeLine(*Entry(std::wstring(5000, L'x'), 0).get()));
        std::thread writer([&] { file.Flush(false); });
        for (int inPipe = 0; static_cast<size_t>(inPipe) < capacity;)
            ASSERT_EQ(ioctl(reader, FIONREAD, &inPipe), 0);

        file.Append(NLX_LogTextFile::MakeLine(*Entry(L"the error", 0).get()));
        std::atomic<pid_t> waiting{0};
        std::atomic<bool> returned{false};
        std::thread waiter([&] {
            waiting = gettid();
            file.Flush(true);
            // What the pipe holds now was written before the return.
            std::lock_guard<std::mutex> guard(reading);
            int inPipe = 0;
            ioctl(reader, FIONREAD, &inPipe);
            for (auto left = static_cast<size_t>(inPipe); left > 0;) left -= read_some(left);
            returned = true;
        });
        // The pipe is read once the waiter sleeps (on the writer's end), or
        // when it returned without.
        while (!returned && !SleepsOnAFutex(waiting)) std::this_thread::yield();
        while (!returned) {
            std::lock_guard<std::mutex> guard(reading);
            read_some(4096);
        }
        waiter.join();
        EXPECT_NE(got.find(" the error\r\n"), std::string::npos);
        writer.join();
    }
    close(reader);
}

}  // namespace
