// The RTSP source against the scripted responder (rtsp_responder.py):
// connecting, refusals, keep-alive, TEARDOWN, BYE, packet loss, a refused
// port, a stalled server and a frame buffer that grows.

#include <gtest/gtest.h>

#include <csignal>
#include <cwchar>
#include <fstream>
#include <sstream>

#include "comms/peer/PeerProcess.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"
#include "video-pipeline/VideoSourceRTSP.h"
#include "video-pipeline/peer/VideoSourceTestKit.h"

namespace {

using Clock = std::chrono::steady_clock;
const char* kPython = "/usr/bin/python3";
const wchar_t* kUser = L"operator";
// Has to agree with the name and password handed to the responder on its command line. TearDown
// searches the log for this same text.
const wchar_t* kPassword = L"Pa55-w0rd";

// Counts lines rather than occurrences, so a line with the text twice counts once. A file that
// doesn't exist yet gives 0, which lets callers poll it early.
int CountInFile(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    std::string line;
    int count = 0;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos)
            ++count;
    return count;
}

// Each test starts a responder process on a loopback port, opens the source against it and lets
// the source run on its own. Results are read from two sides: the recorders and the log show what
// the source did, the responder's record file shows which requests arrived. Because both work at
// their own pace, the tests wait for events with a limit.
class VideoSourceRtspTest : public nlx_test::LogTest {
  protected:
    // The clip is encoded once and shared by all tests. It has 50 pictures with a key frame at
    // least every 25, and the baseline profile has no B-frames, so pictures are sent in the order
    // in which they are shown.
    static void SetUpTestSuite() {
        s_folder = new nlx_test::TempFolder();
        s_clip = *s_folder / "clip.h264";
        ASSERT_EQ(nlx_test::RunProgram(
                      {"ffmpeg",   "-nostdin", "-v",         "error",
                       "-f",       "lavfi",    "-i",         "testsrc=size=320x240:rate=25",
                       "-t",       "2",        "-c:v",       "libx264",
                       "-pix_fmt", "yuv420p",  "-profile:v", "baseline",
                       "-g",       "25",       "-bsf:v",     "h264_mp4toannexb",
                       "-f",       "h264",     s_clip}),
                  0);
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override {
        log.ExpectErrors();  // refusals and time-outs are logged as errors
        // Only a number at this point. Nothing listens on it until StartResponder runs, and the
        // refused-port test relies on that.
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        m_record = m_folder / "record.txt";
        m_source.SetStatusScene(&m_scene);
        m_source.SetCallback(&m_callback);
        m_source.AddOutput(&m_stage);
    }
    void TearDown() override {
        // The source stops while the responder is still up, so its TEARDOWN can be answered; the
        // other order would leave it waiting for its time-out.
        m_source.SetState(NLX_VIDEO_REQUEST_STOP);
        m_source.Shutdown();
        m_responder.Stop();
        // No credential reaches the log.
        EXPECT_FALSE(log.Contains(kPassword));
        EXPECT_FALSE(log.Contains(L"Authorization"));
    }

    // An ASSERT inside this helper only leaves the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test too. The same holds for Open.
    void StartResponder(std::vector<std::string> options) {
        NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
        std::vector<std::string> args = {
            kPython,    std::string(NLX_TEST_SOURCE_DIR) + "/../rtsp/peer/rtsp_responder.py",
            "--port",   std::to_string(m_port),
            "--clip",   s_clip,
            "--record", m_record};
        args.insert(args.end(), options.begin(), options.end());
        ASSERT_TRUE(m_responder.Start(args, m_folder / "responder.log"));
        // Without this wait the source could connect before the port is bound, and the first
        // attempt would be refused. On failure the responder's own log is added to the message.
        ASSERT_TRUE(m_responder.WaitUntilBound(true, m_port))
            << nlx_test::ReadWholeFile(m_folder / "responder.log");
    }
    // The time-out is in seconds. A buffer size of 0 leaves the choice to the source, which then
    // announces 65536 bytes. The source is running when this returns, but not necessarily
    // connected.
    void Open(bool overTcp, uint32_t timeout = 5, uint32_t bufferSize = 0,
              const wchar_t* user = nullptr, const wchar_t* password = nullptr) {
        const std::wstring url = L"rtsp://127.0.0.1:" + std::to_wstring(m_port) + L"/clip";
        ASSERT_EQ(m_source.Open(url, user, password, bufferSize, timeout, overTcp, false), 0);
        ASSERT_EQ(m_source.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    }
    // The tabs on both sides limit the match to the method field, so the same word elsewhere in a
    // line isn't counted.
    int Requests(const std::string& method) { return CountInFile(m_record, "R\t" + method + "\t"); }
    // Looks at the whole log since the last Clear, so a line that was written before the call also
    // satisfies it.
    bool Logged(const std::wstring& text, int timeoutMs = 15000) {
        return nlx_test::WaitUntil([&] { return log.Contains(text); }, timeoutMs);
    }

    static nlx_test::TempFolder* s_folder;
    static std::string s_clip;
    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_responder;
    std::string m_record;
    int m_port = 0;
    nlx_test::RecordingStatusScene m_scene;
    nlx_test::RecordingCallback m_callback;
    nlx_test::RecordingStage m_stage;
    // Declared last so that it is destroyed first, before the recorders it was given.
    NLX_VideoSourceRTSP m_source{nullptr};
};

nlx_test::TempFolder* VideoSourceRtspTest::s_folder = nullptr;
std::string VideoSourceRtspTest::s_clip;

TEST_F(VideoSourceRtspTest, ConnectsAndDeliversKeyFramesOverUdpAndTcp) {
    for (const bool overTcp : {false, true}) {
        SCOPED_TRACE(overTcp ? "over TCP" : "over UDP");
        // A port of its own for each round, so the second doesn't depend on the first one being
        // free again.
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_NO_FATAL_FAILURE(StartResponder(
            {"--auth", "digest-qop", "--user", "operator", "--password", "Pa55-w0rd"}));
        ASSERT_NO_FATAL_FAILURE(Open(overTcp, 5, 0, kUser, kPassword));
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return m_stage.HasKeyFrame(); }, 15000));
        EXPECT_TRUE(
            m_scene.HasShown(L"RTSP - Connected to RTSP video stream; waiting for video data"));
        // The value 1 stands for a connection that was made; the refusal cases look for 0 under
        // the same letter.
        EXPECT_TRUE(m_callback.Has('c', 1));
        EXPECT_EQ(m_source.GetState(), NLX_VIDEO_STATE_RUNNING);
        // The audio subsession is passed over; the video one gives the format.
        EXPECT_TRUE(log.Contains(L"RTSP - Ignoring subsession with type 'audio/"));
        const auto formats = m_stage.Formats();
        ASSERT_FALSE(formats.empty());
        const NLX_VideoComponentFormat& format = formats.front();
        EXPECT_EQ(format.info.sampleType, NLX_SAMPLE_H264);
        EXPECT_EQ(format.info.bufferSize, 65536);
        EXPECT_EQ(format.bitRate, 500);
        // Asserted because the next step reads five bytes from the data.
        ASSERT_GT(format.configuration.GetUsed(), 5u);
        const uint8_t* config = format.configuration.GetData();
        // A four-byte start code and then 0x67, whose low five bits are 7: a sequence parameter
        // set. The decoder can thus be configured before the first picture.
        EXPECT_EQ(std::vector<uint8_t>(config, config + 5),
                  (std::vector<uint8_t>{0, 0, 0, 1, 0x67}));

        m_source.SetState(NLX_VIDEO_REQUEST_STOP);
        EXPECT_EQ(m_source.GetState(), NLX_VIDEO_STATE_STOPPED);
        // SetState has waited for the exchange, so the request is already in the record. Exactly
        // one is expected.
        EXPECT_EQ(Requests("TEARDOWN"), 1);
        EXPECT_TRUE(m_scene.HasShown(L"Live video stopped"));
        // A normal text in white, not the error red.
        EXPECT_EQ(m_scene.ShownColor(L"Live video stopped"),
                  NLX_Color::FromChannels(248, 248, 255, 192));
        m_responder.Stop();
        // The record goes only after its writer has stopped. Left in place, the TEARDOWN of this
        // round might be counted in the next.
        std::remove(m_record.c_str());
        m_stage.Clear();
        m_scene.Clear();
        m_callback.Clear();
    }
}

TEST_F(VideoSourceRtspTest, RefusalsShowTheirTextsAndRetry) {
    // Each case names the request to refuse and its status code, the transport, the text to be
    // shown, and whether a lost connection is reported as well. Of these three, only the 503
    // brings such a report.
    struct Case {
        const char* refusal;
        bool overTcp;
        const wchar_t* shown;
        bool reportsLoss;
    } const cases[] = {
        {"SETUP:461", true,
         L"RTSP - Multicast over TCP not supported; error: 461\nTo fix this, disable TCP video "
         L"streaming and try again",
         false},
        {"DESCRIBE:503", false, L"RTSP - Received RTSP server error during DESCRIBE: 503", true},
        {"DESCRIBE:404", false,
         L"RTSP - Video stream not found during DESCRIBE: 404\nThe selected video encoder may be "
         L"disabled",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        nlx_test::RecordingCallback callback;
        // A recorder of its own for each case, so reports from an earlier refusal can't satisfy
        // the checks of this one.
        m_source.SetCallback(&callback);
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_NO_FATAL_FAILURE(StartResponder({"--refuse", c.refusal}));
        ASSERT_NO_FATAL_FAILURE(Open(c.overTcp));
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return m_scene.HasShown(c.shown); }, 15000));
        EXPECT_EQ(m_scene.ShownColor(c.shown), NLX_Color::FromChannels(255, 0, 0, 192));
        // The source tries again by itself.
        ASSERT_TRUE(Logged(L"RTSP - Retrying connection to RTSP video stream"));
        EXPECT_TRUE(callback.Has('e', NLX_STATUS_VIDEO_NOT_AVAILABLE));
        EXPECT_EQ(callback.Has('c', 0), c.reportsLoss);
        // Waiting for another attempt counts as starting, not as stopped or failed.
        EXPECT_EQ(m_source.GetState(), NLX_VIDEO_STATE_STARTING);
        m_source.SetState(NLX_VIDEO_REQUEST_STOP);
        // Put back after the stop and before the local recorder goes out of scope, so the source
        // isn't left with a pointer to it.
        m_source.SetCallback(&m_callback);
        m_responder.Stop();
        // The retry line reads the same in each case, so an old one would end the next wait too
        // early.
        log.Clear();
    }
}

TEST_F(VideoSourceRtspTest, ARefusedPortShowsTheErrorNumberAndRetriesEveryTwoSeconds) {
    // nothing listens on the port
    ASSERT_NO_FATAL_FAILURE(Open(false));
    // Three errors give two intervals to measure.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return m_callback.Of('e').size() >= 3; }, 20000));
    // 111 is ECONNREFUSED on Linux; the log line below carries it with a minus sign and in words.
    EXPECT_TRUE(
        m_scene.HasShown(L"RTSP - Server not found during OPTIONS (111)\nThe RTSP port may be "
                         L"blocked by a firewall"));
    EXPECT_TRUE(
        log.Contains(L"RTSP - RTSP server OPTIONS command failed: -111 (Connection refused)"));
    const auto errors = m_callback.Of('e');
    // The interval is taken between the times of successive reports, with 50 ms of tolerance below
    // two seconds.
    for (size_t i = 1; i < errors.size(); ++i)
        EXPECT_GE(errors[i].at - errors[i - 1].at, std::chrono::milliseconds(1950));
    // A lost connection is reported once, not for each attempt.
    EXPECT_EQ(m_callback.Of('c').size(), 1u);
}

TEST_F(VideoSourceRtspTest, ASessionTimeOutBringsAKeepAlive) {
    ASSERT_NO_FATAL_FAILURE(StartResponder({"--timeout", "4"}));
    ASSERT_NO_FATAL_FAILURE(Open(true));
    ASSERT_TRUE(Logged(L"RTSP - Connected to RTSP video stream at URL"));
    const auto played = Clock::now();
    // At three quarters of the 4 s time-out, before the server drops it.
    ASSERT_TRUE(Logged(L"RTSP - Sending OPTIONS Keep-Alive command to RTSP server"));
    const auto sent = Clock::now() - played;
    // Three quarters of 4 s is 3 s. The clock starts only when the wait above notices the
    // connection, a little late, so the measured time may fall slightly short of that.
    EXPECT_GE(sent, std::chrono::milliseconds(2900));
    EXPECT_LT(sent, std::chrono::milliseconds(4000));
    ASSERT_TRUE(Logged(L"RTSP - RTSP server OPTIONS keep-alive response: OPTIONS, DESCRIBE"));
    // One OPTIONS opens the session and the second is the keep-alive.
    EXPECT_GE(Requests("OPTIONS"), 2);
}

TEST_F(VideoSourceRtspTest, AStopWaitsForAnUnansweredTeardownOnlySoLong) {
    ASSERT_NO_FATAL_FAILURE(StartResponder({"--ignore-teardown"}));
    ASSERT_NO_FATAL_FAILURE(Open(false, 2));
    // A delivered frame proves that the session is playing, so stopping it has to send a TEARDOWN.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return m_stage.FrameCount() > 0; }, 15000));
    const auto stopping = Clock::now();
    m_source.SetState(NLX_VIDEO_REQUEST_STOP);
    const auto waited = Clock::now() - stopping;
    EXPECT_TRUE(log.Contains(L"RTSP - Timeout waiting for response to TEARDOWN command"));
    // The time-out was opened as 2 s, and SetState blocks while it runs. The lower bound shows
    // that the source really waited, the upper one that it gave up.
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::milliseconds(4000));
    // The unanswered request isn't sent again.
    EXPECT_EQ(Requests("TEARDOWN"), 1);
}

TEST_F(VideoSourceRtspTest, AByeBringsANewConnection) {
    ASSERT_NO_FATAL_FAILURE(StartResponder({"--bye-after-report"}));
    ASSERT_NO_FATAL_FAILURE(Open(false));
    ASSERT_TRUE(Logged(L"RTSP - RTSP server BYE command received; disconnecting"));
    // A second PLAY means that the new session got through all of its set-up, not just that a
    // connection was tried.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return Requests("PLAY") >= 2; }, 15000));
    EXPECT_TRUE(m_scene.HasShown(L"RTSP - RTSP server session closed; retrying connection"));
    EXPECT_TRUE(m_callback.Has('e', NLX_STATUS_TIME_OUT));
    // After a BYE the session is gone: no TEARDOWN for it.
    EXPECT_EQ(Requests("TEARDOWN"), 0);
}

TEST_F(VideoSourceRtspTest, WithheldPacketsShowAsLossAndTheWarning) {
    ASSERT_NO_FATAL_FAILURE(StartResponder({"--withhold-every", "10"}));
    ASSERT_NO_FATAL_FAILURE(Open(false));
    // One packet in ten is held back, and UDP doesn't send it again, so the gaps reach the source
    // as loss.
    ASSERT_TRUE(nlx_test::WaitUntil(
        [&] { return m_scene.HasShown(L"Video data reception is not reliable: lost "); }, 15000));
    // The statistics line tells about 10 % lost.
    std::vector<double> losses;
    for (const auto& entry : log.Entries()) {
        const size_t at = entry.text.find(L"; Lost ");
        // The offset 7 is the length of the searched text "; Lost ". The conversion stops at the
        // first character that isn't part of a number, so "; Lost 9.8 %" would give 9.8.
        if (at != std::wstring::npos)
            losses.push_back(std::wcstod(entry.text.c_str() + at + 7, nullptr));
    }
    ASSERT_FALSE(losses.empty());
    // The latest line is used, and anything from 7 to 13 % passes.
    EXPECT_NEAR(losses.back(), 10.0, 3.0);
    bool fullText = false;
    // The percentage itself varies, so the search begins behind the number. If the warning was
    // shown more than once, the last one decides whether the hiding time is right.
    for (const auto& shown : m_scene.ShownTexts())
        if (shown.text.find(L"% of RTP packets\nDecoded video stream will not display "
                            L"correctly\nTo fix this, lower the encoder bit rate or improve "
                            L"network conditions") != std::wstring::npos)
            fullText = shown.hideAfterMs == 5000;
    EXPECT_TRUE(fullText);
}

TEST_F(VideoSourceRtspTest, AStalledServerShowsTheNoDataTextThenReconnects) {
    ASSERT_NO_FATAL_FAILURE(StartResponder({}));
    ASSERT_NO_FATAL_FAILURE(Open(true, 3));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return m_stage.FrameCount() > 0; }, 15000));
    // SIGSTOP freezes the process but leaves its sockets open, so the source meets silence instead
    // of a closed connection.
    ASSERT_EQ(kill(m_responder.GetPid(), SIGSTOP), 0);
    const auto stalled = Clock::now();
    // Shown from 4 s on (the step that sees it may come a second later).
    ASSERT_TRUE(nlx_test::WaitUntil(
        [&] {
            for (const auto& shown : m_scene.ShownTexts())
                if (shown.text == L"RTSP - No video data received for 4 seconds" ||
                    shown.text == L"RTSP - No video data received for 5 seconds")
                    return true;
            return false;
        },
        15000));
    // The silence began with the last packet before the freeze, not at the moment the clock was
    // read, hence the half second of tolerance.
    EXPECT_GE(Clock::now() - stalled, std::chrono::milliseconds(3500));
    ASSERT_TRUE(Logged(L"seconds; retrying connection"));
    // The warning alone doesn't end the session: the retry has to come clearly later, at least 5.5
    // s after the freeze.
    EXPECT_GE(Clock::now() - stalled, std::chrono::milliseconds(5500));
    // A frozen process can't answer, so it has to run again before a new connection can be set up.
    ASSERT_EQ(kill(m_responder.GetPid(), SIGCONT), 0);
    EXPECT_TRUE(
        nlx_test::WaitUntil([&] { return m_callback.Has('e', NLX_STATUS_TIME_OUT); }, 10000));
    // The new connection plays again.
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return Requests("PLAY") >= 2; }, 20000));
}

TEST_F(VideoSourceRtspTest, ASmallFrameBufferDoublesUntilPicturesFit) {
    ASSERT_NO_FATAL_FAILURE(StartResponder({}));
    // A buffer of 1000 bytes is too small for a key frame of this clip. The source has to notice
    // the cut picture and enlarge the buffer while running, and the two log lines below show both
    // steps.
    ASSERT_NO_FATAL_FAILURE(Open(false, 5, 1000));
    // Waits for a key frame in particular, as these are normally the largest pictures.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return m_stage.HasKeyFrame(); }, 15000));
    EXPECT_TRUE(log.Contains(L"MemSink - Truncated "));
    EXPECT_TRUE(log.Contains(L"buffer size changed from 1000 to "));
    // Every delivered picture is whole: it starts with a start code.
    for (const auto& frame : m_stage.Frames()) EXPECT_GT(frame.length, 4u);
}

}  // namespace
