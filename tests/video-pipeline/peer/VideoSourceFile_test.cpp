// The file source on clips that ffmpeg makes: formats before frames, the
// first video stream, a change of picture size, the end of the file, and
// paths that are not regular local files.

#include "video-pipeline/VideoSourceFile.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "comms/peer/PeerProcess.h"
#include "core/SyncTestUtil.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/peer/VideoSourceTestKit.h"

namespace {

// Adds user and system time over all threads of the process, so the source's own thread is
// included. Only differences between two calls mean something.
double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Widens byte by byte without decoding, so it is right for ASCII text only.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Connects a file source to recorders. Most tests call RunStep themselves, which makes each status
// visible and the order fixed; the end-of-file test starts the source's thread instead and has to
// wait for its reports.
class VideoSourceFileTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_VideoApiFFmpegStartup();
        m_allocator.SetSurfaceMode(true);
        m_source.SetStatusScene(&m_scene);
        m_source.SetCallback(&m_callback);
        m_source.AddOutput(&m_stage);
        m_source.SetFrameAllocator(&m_allocator);
    }
    // A failed assertion leaves a test early, so the thread may still be running here. It is
    // stopped before the members it reports to go away.
    void TearDown() override { m_source.SetState(NLX_VIDEO_REQUEST_STOP); }

    // A testsrc2 clip; extra arguments go before the output.
    std::string Clip(const std::string& name, const std::string& size, int frames,
                     std::vector<std::string> extra = {}) {
        const std::string path = m_folder / name;
        std::vector<std::string> args = {"ffmpeg",    "-nostdin",
                                         "-v",        "error",
                                         "-f",        "lavfi",
                                         "-i",        "testsrc2=size=" + size,
                                         "-frames:v", std::to_string(frames)};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(path);
        // An ASSERT can't be used in a function that returns a value. If ffmpeg fails, the path is
        // returned all the same and opening it fails later.
        EXPECT_EQ(nlx_test::RunProgram(args), 0);
        return path;
    }
    // Counts the 'c' reports whose value is 0; those with another value are passed over.
    int32_t StateReports() const {
        int32_t count = 0;
        for (const auto& report : m_callback.Of('c')) count += report.value == 0 ? 1 : 0;
        return count;
    }
    // Steps until the status comes, at most the count; the steps taken.
    int StepUntil(NLX_Status wanted, int limit, std::vector<NLX_Status>* seen = nullptr) {
        for (int step = 1; step <= limit; ++step) {
            const NLX_Status status = m_source.RunStep();
            // Stored before the comparison, so the list also contains the wanted status. If the
            // limit is used up the result is -1, which is why callers assert that it is above 0.
            if (seen != nullptr)
                seen->push_back(status);
            if (status == wanted)
                return step;
        }
        return -1;
    }

    nlx_test::TempFolder m_folder;
    nlx_test::RecordingStatusScene m_scene;
    nlx_test::RecordingCallback m_callback;
    nlx_test::RecordingStage m_stage;
    NLX_VideoFrameAllocatorMemory m_allocator;
    // Last of the members, so it is destroyed before the allocator and the recorders it refers to.
    NLX_VideoSourceFile m_source{nullptr};
};

TEST_F(VideoSourceFileTest, PlaysTheFirstVideoStreamFormatFirst) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    const std::string plain = Clip("plain.mkv", "320x240", 10, {"-c:v", "libx264"});
    // audio before video in stream order
    const std::string mixed = m_folder / "mixed.mkv";
    // The -map options put the audio at stream 0 and the video at stream 1, so simply taking the
    // first stream would fail. 0.4 s at 25 pictures a second is 10 pictures, the same number as in
    // the plain clip.
    ASSERT_EQ(nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                    "sine=duration=1", "-f", "lavfi", "-i",
                                    "testsrc2=size=176x144:rate=25:duration=0.4", "-map", "0:a",
                                    "-map", "1:v", "-c:v", "libx264", mixed}),
              0);
    // Both files go through the same source object, so the second round also shows that a new path
    // replaces one that was played to its end. The different widths tell the two apart.
    for (const auto& [path, width] : {std::pair{plain, 320}, std::pair{mixed, 176}}) {
        SCOPED_TRACE(path);
        m_stage.Clear();
        ASSERT_EQ(m_source.SetFilePath(Wide(path)), NLX_STATUS_OK);
        EXPECT_EQ(m_source.GetFilePath(), Wide(path));
        // A single step has to bring the format out, before any waiting for the rest.
        m_source.RunStep();
        ASSERT_FALSE(m_stage.Formats().empty());
        EXPECT_EQ(m_stage.Formats().front().info.width, width);
        // The time-out status marks a step with nothing left to deliver. The limit of 100 steps is
        // far above the 10 pictures, so a missing end fails the test instead of hanging it.
        ASSERT_GT(StepUntil(NLX_STATUS_TIME_OUT, 100), 0);
        EXPECT_EQ(m_stage.FrameCount(), 10u);
    }
}

TEST_F(VideoSourceFileTest, SizeChangeReturns404OnceThenAnnouncesTheNewSize) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    // Raw H.264 has no container around it, so two files can be joined by appending one to the
    // other, and the new size is announced inside the stream.
    const std::vector<std::string> raw = {"-c:v", "libx264", "-f", "h264"};
    const std::string small = Clip("small.h264", "320x240", 5, raw);
    const std::string large = Clip("large.h264", "640x480", 5, raw);
    const std::string both = m_folder / "both.h264";
    {
        // The enclosing block closes the stream, and so writes out its buffer, before the source
        // opens the file.
        std::ofstream out(both, std::ios::binary);
        out << std::ifstream(small, std::ios::binary).rdbuf()
            << std::ifstream(large, std::ios::binary).rdbuf();
    }
    ASSERT_EQ(m_source.SetFilePath(Wide(both)), NLX_STATUS_OK);
    std::vector<NLX_Status> seen;
    ASSERT_GT(StepUntil(NLX_STATUS_TIME_OUT, 100, &seen), 0);
    // The status belongs to the moment of the change. Repeating it at every later step would mean
    // that the new size was never taken over.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), NLX_STATUS_VIDEO_DIMENSIONS_CHANGED), 1);
    const std::vector<NLX_VideoComponentFormat> formats = m_stage.Formats();
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].info.width, 320);
    EXPECT_EQ(formats[1].info.width, 640);
    EXPECT_EQ(formats[1].info.height, 480);
    // A pitch may be wider than the picture for alignment, so only the lower bound is fixed.
    EXPECT_GE(formats[1].info.pitch, 640);
    // 5 pictures of each size: the one that met the change is not lost.
    EXPECT_EQ(m_stage.FrameCount(), 10u);
}

TEST_F(VideoSourceFileTest, EndOfFileReportsOnceAndEndsTheThread) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    ASSERT_EQ(m_source.SetFilePath(Wide(Clip("end.mkv", "320x240", 5, {"-c:v", "libx264"}))),
              NLX_STATUS_OK);
    ASSERT_EQ(m_source.SetState(NLX_VIDEO_REQUEST_RUN), NLX_STATUS_OK);
    // The report comes from the source's thread, so it is waited for. The frame count can be
    // compared straight after it because the end follows the last picture.
    ASSERT_TRUE(nlx_test::Eventually([&] { return StateReports() == 1; }));
    EXPECT_EQ(m_stage.FrameCount(), 5u);
    // the thread idles at the end: a second of it costs next to no processor time
    const double before = ProcessCpuMs();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the span measured, not a wait
    // 50 ms out of 1000 is 5 % of one processor; a thread that kept asking for more data would use
    // close to the whole second.
    EXPECT_LT(ProcessCpuMs() - before, 50.0);
    // Still one after the idle second, so the end isn't reported again and again.
    EXPECT_EQ(StateReports(), 1);
    // a stop ends the idle thread at once
    ASSERT_EQ(m_source.SetState(NLX_VIDEO_REQUEST_STOP), NLX_STATUS_OK);
    // The thread is already gone when SetState returns, so nothing more has to be waited for.
    EXPECT_EQ(m_source.GetThread(), nullptr);
    EXPECT_FALSE(log.Contains(L"401"));
}

TEST_F(VideoSourceFileTest, WhatIsNotAPlayableLocalFileGives600) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    log.ExpectErrors();
    const std::string audio = m_folder / "audio.mkv";
    // A valid media file without a video stream: it can be opened, but there is nothing in it to
    // show.
    ASSERT_EQ(nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                    "sine=duration=1", audio}),
              0);
    const std::string text = m_folder / "text.mkv";
    std::ofstream(text) << "not a media file\n";
    const std::string fifo = m_folder / "fifo.mkv";
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. The source therefore has to refuse it before such an open, or the test would
    // hang. /dev/zero in turn would supply bytes without end.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {audio, text, fifo, std::string("/dev/zero"), m_folder / "missing.mkv"}) {
        SCOPED_TRACE(path);
        // Cleared so that the single report expected below belongs to this path alone.
        m_callback.Clear();
        EXPECT_EQ(m_source.SetFilePath(Wide(path)), NLX_STATUS_FILE_OPEN_FAILED);
        // A refused path isn't kept, so the source has no file afterwards.
        EXPECT_TRUE(m_source.GetFilePath().empty());
        // Stepping without a file is allowed and finds nothing to do. Two steps are made to see
        // that the loss is reported once and not per step.
        EXPECT_EQ(m_source.RunStep(), NLX_STATUS_TIME_OUT);
        EXPECT_EQ(m_source.RunStep(), NLX_STATUS_TIME_OUT);
        EXPECT_EQ(StateReports(), 1);
    }
}

TEST_F(VideoSourceFileTest, NetworkUrlOpensNoConnection) {
    log.ExpectErrors();
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero from the initialisation, so the system picks a free one; getsockname
    // reads it back below.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The backlog lets the system complete a connection although the test never calls accept, so
    // an attempt would leave a trace in the queue.
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));

    for (const std::string& url :
         {"http://127.0.0.1:" + port + "/x.mkv", "tcp://127.0.0.1:" + port}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(m_source.SetFilePath(Wide(url)), NLX_STATUS_FILE_OPEN_FAILED);
    }
    // opening is synchronous: a connection made would be waiting by now
    pollfd waiting{listener, POLLIN, 0};
    // A listening socket becomes readable when a connection is waiting. With a time-out of zero,
    // poll answers at once, and 0 means that none arrived.
    EXPECT_EQ(poll(&waiting, 1, 0), 0);
    close(listener);
}

}  // namespace
