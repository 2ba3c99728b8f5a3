/*
 * Checks how FFmpeg's log output and its lock callback are tied to the program's own log and
 * locks. The callback is driven by operation number: 0 creates the lock, 1 takes it, 2 leaves it
 * and 3 destroys it.
 */
#include "video-pipeline/FFmpegSetup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "core/Lock.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

class FFmpegSetupTest : public nlx_test::LogTest {};

TEST_F(FFmpegSetupTest, PanicLinesReachTheLogAndNothingTheConsole) {
    NLX_VideoApiFFmpegShutdown();  // before any start-up: nothing happens
    EXPECT_FALSE(NLX_VideoApiFFmpegIsSetUp());
    NLX_VideoApiFFmpegStartup();
    NLX_VideoApiFFmpegStartup();
    EXPECT_TRUE(NLX_VideoApiFFmpegIsSetUp());

    nlx_test::TempFolder folder;
    const std::string path = folder / "stderr.txt";
    std::fflush(stderr);
    // The error stream is pointed at a file while FFmpeg logs, and the duplicate brings it back.
    // Flushing before each switch keeps buffered text on its own side.
    const int saved = dup(2);
    FILE* capture = std::fopen(path.c_str(), "w");
    dup2(fileno(capture), 2);
    log.ExpectErrors();
    av_log(nullptr, AV_LOG_ERROR, "an error line below the panic level\n");
    // Text without a line end is held until a later call completes the line, so these two calls
    // make one entry. The line at error level makes none.
    av_log(nullptr, AV_LOG_PANIC, "decoder state lost: %d", 7);
    av_log(nullptr, AV_LOG_PANIC, " frames\n");
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(capture);

    EXPECT_EQ(log.EntriesOfType(NLX_LOG_ERROR).size(), 1u);
    EXPECT_TRUE(log.Contains(L"FFmpeg - decoder state lost: 7 frames"));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    // Start-ups are not counted: one shutdown ends the state after two of them.
    NLX_VideoApiFFmpegShutdown();
    EXPECT_FALSE(NLX_VideoApiFFmpegIsSetUp());
}

TEST_F(FFmpegSetupTest, TheLockManagerTable) {
    void* mutex = nullptr;
    ASSERT_EQ(NLX_VideoApiFFmpegLockManager(&mutex, 0), 0);
    ASSERT_NE(mutex, nullptr);
    ASSERT_EQ(NLX_VideoApiFFmpegLockManager(&mutex, 1), 0);
    ASSERT_EQ(NLX_VideoApiFFmpegLockManager(&mutex, 2), 0);
    // the pair left the lock free: another thread takes and leaves it
    ASSERT_EQ(NLX_VideoApiFFmpegLockManager(&mutex, 1), 0);
    ASSERT_EQ(NLX_VideoApiFFmpegLockManager(&mutex, 2), 0);
    std::thread other([&] {
        EXPECT_EQ(NLX_VideoApiFFmpegLockManager(&mutex, 1), 0);
        EXPECT_EQ(NLX_VideoApiFFmpegLockManager(&mutex, 2), 0);
    });
    other.join();
    EXPECT_EQ(NLX_VideoApiFFmpegLockManager(&mutex, 9), -1);
    // Destroying also sets the caller's pointer to null, which is why a second destroy finds
    // nothing to do.
    ASSERT_EQ(NLX_VideoApiFFmpegLockManager(&mutex, 3), 0);
    EXPECT_EQ(mutex, nullptr);
    EXPECT_EQ(NLX_VideoApiFFmpegLockManager(&mutex, 3), 0);  // a null mutex: nothing
}

}  // namespace
