// The RTSP source and the decoder behind it against gst-rtsp-server
// (gst_rtsp_server.py): every payload format over UDP and TCP with each kind
// of authentication, refusals, and a source the camera creates.

#include <gtest/gtest.h>

#include "camera/CameraModels.h"
#include "camera/CameraQuillarborVideo.h"
#include "comms/User.h"
#include "comms/peer/PeerProcess.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesUsers.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoDecoder.h"
#include "video-pipeline/VideoSourceRTSP.h"
#include "video-pipeline/peer/VideoSourceTestKit.h"

namespace {

// Runs the RTSP source and a decoder against a local server in many combinations of codec,
// transport and login, and checks what comes out, what is reported and what is logged. Most tests
// use a chain that feeds the compressed frames both to the decoder and to a recorder, with a
// second recorder behind the decoder. The server must be started with the wanted kind of
// authentication before a chain runs. Connection results arrive on other threads, so tests wait
// for them with a time limit. After each test the log is searched for credentials.
const char* kUser = "admin";
const char* kPassword = "secret";
// MD5 of "admin:GStreamer RTSP Server:secret", as a device's user store keeps it
const wchar_t* kStoredDigest = L"5e087b516c63a6b263e0ef898ebe574d";

// A source, its decoder and what comes out of both.
struct Chain {
    // The source has two outputs, the decoder and the compressed recorder, so encoded frames can
    // be checked apart from decoded ones. Each stage has its own allocator, which lets a frame
    // that was not given back be traced to its stage.
    Chain() {
        sourceFrames.SetSurfaceMode(true);
        pictures.SetSurfaceMode(true);
        source.SetStatusScene(&sourceScene);
        source.SetCallback(&reports);
        decoder.SetStatusScene(&decoderScene);
        source.AddOutput(&decoder);
        source.AddOutput(&compressed);
        decoder.AddOutput(&decoded);
        source.SetFrameAllocator(&sourceFrames);
        decoder.SetFrameAllocator(&pictures);
    }
    // Also stops the chain when a failed assertion leaves a test early, before the recorders it
    // reports to are destroyed.
    ~Chain() { Stop(); }
    // The source stops first so that no new frames reach a decoder that is shutting down. After
    // Play this runs twice, once directly and once from the destructor.
    void Stop() {
        source.SetState(NLX_VIDEO_REQUEST_STOP);
        decoder.SetState(NLX_VIDEO_REQUEST_STOP);
    }
    // The decoder is started before the source, so the first frame already finds it running. The
    // first failing step ends the sequence and its status is returned. OK means only that the
    // start was accepted: a refused login shows up later through scene, callback and log.
    NLX_Status Run(const std::wstring& url, const wchar_t* user, const wchar_t* password,
                   bool overTcp, bool stored) {
        NLX_Status status = source.Open(url, user, password, 0, 5, overTcp, stored);
        if (status == NLX_STATUS_OK)
            status = decoder.SetState(NLX_VIDEO_REQUEST_RUN);
        if (status == NLX_STATUS_OK)
            status = source.SetState(NLX_VIDEO_REQUEST_RUN);
        return status;
    }

    // Declared first and therefore destroyed last, after the source and the decoder that take
    // their frames from them.
    NLX_VideoFrameAllocatorMemory sourceFrames, pictures;
    nlx_test::RecordingStatusScene sourceScene, decoderScene;
    nlx_test::RecordingCallback reports;
    NLX_VideoSourceRTSP source{nullptr};
    NLX_VideoDecoder decoder{nullptr};
    nlx_test::RecordingStage compressed, decoded;
};

class LiveVideoGstTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { NLX_VideoApiFFmpegStartup(); }
    // Holds for every test here: neither the password, nor its stored digest, nor an Authorization
    // header may appear in the log, whatever the outcome of the login.
    void TearDown() override {
        m_server.Stop();
        for (const wchar_t* secret : {L"secret", kStoredDigest})
            EXPECT_FALSE(log.Contains(secret)) << nlx_test::Narrow(secret);
        EXPECT_FALSE(log.Contains(L"Authorization"));
    }

    // Can be called again within a test to change the authentication: the old server is stopped, a
    // new port is chosen and the MPEG-4 file is reused if it is there.
    void Start(const std::string& auth) {
        NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
        m_server.Stop();
        const std::string mpeg4 = m_folder / "mpeg4.mkv";
        if (!std::filesystem::exists(mpeg4)) {
            // At 15 frames a second, "-g 15" puts key pictures at most one second apart, so a
            // client that joins late soon has something to decode.
            ASSERT_EQ(nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi",
                                            "-i", "testsrc=size=320x240:rate=15", "-t", "20",
                                            "-c:v", "mpeg4", "-g", "15", mpeg4}),
                      0);
        }
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_TRUE(
            m_server.Start({"/usr/bin/python3",
                            std::string(NLX_TEST_SOURCE_DIR) + "/../rtsp/peer/gst_rtsp_server.py",
                            "--port", std::to_string(m_port), "--mpeg4-file", mpeg4, "--auth", auth,
                            "--user", kUser, "--password", kPassword},
                           m_folder / "gst.log"));
        ASSERT_TRUE(m_server.WaitUntilBound(true, m_port))
            << nlx_test::ReadWholeFile(m_folder / "gst.log");
    }
    // The mount brings its own leading slash.
    std::wstring Url(const std::wstring& mount) const {
        return L"rtsp://127.0.0.1:" + std::to_wstring(m_port) + mount;
    }

    // Plays the mount through source and decoder until decoded pictures come.
    void Play(const std::wstring& mount, const std::wstring& codec, bool overTcp,
              const wchar_t* user, const wchar_t* password, bool stored) {
        SCOPED_TRACE(nlx_test::Narrow(mount) + (overTcp ? " over TCP" : " over UDP"));
        Chain chain;
        // Three decoded pictures show that decoding goes on beyond the first one; the key picture
        // is looked for in the compressed stream.
        ASSERT_EQ(chain.Run(Url(mount), user, password, overTcp, stored), 0);
        // A client that joins the shared media late meets its next key picture.
        EXPECT_TRUE(nlx_test::WaitUntil(
            [&] { return chain.decoded.FrameCount() >= 3 && chain.compressed.HasKeyFrame(); },
            20000))
            << chain.compressed.FrameCount() << " compressed frames";
        EXPECT_TRUE(chain.sourceScene.HasShown(
            L"RTSP - Connected to RTSP video stream; waiting for video data"));
        EXPECT_TRUE(chain.reports.Has('c', 1));
        EXPECT_TRUE(chain.compressed.HasKeyFrame());
        // Only the start and the end of the line are checked: codec and size, then the mark for
        // software decoding. What lies between may differ from run to run.
        const std::wstring line = chain.decoder.GetStatusLine();
        EXPECT_EQ(line.rfind(codec + L" 320x240", 0), 0u) << nlx_test::Narrow(line);
        EXPECT_TRUE(line.ends_with(L"/SW Decode")) << nlx_test::Narrow(line);
        // Stopping comes before the count, because a running chain may rightly hold frames.
        // Afterwards both allocators must have every frame back; a number above 0 means a Release
        // is missing.
        chain.Stop();
        EXPECT_EQ(chain.sourceFrames.GetFramesInUse(), 0);
        EXPECT_EQ(chain.pictures.GetFramesInUse(), 0);
    }

    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_server;
    int m_port = 0;
};

// Four mounts over two transports make eight runs with the plain password; a ninth logs in with
// the digest alone.
TEST_F(LiveVideoGstTest, EveryFormatOverUdpAndTcpWithDigest) {
    ASSERT_NO_FATAL_FAILURE(Start("digest"));
    const std::pair<const wchar_t*, const wchar_t*> mounts[] = {
        {L"/h264", L"H.264"}, {L"/h265", L"H.265"}, {L"/mjpeg", L"MJPEG"}, {L"/mpeg4", L"MPEG-4"}};
    for (const auto& [mount, codec] : mounts)
        for (const bool overTcp : {false, true})
            Play(mount, codec, overTcp, L"admin", L"secret", false);
    // from the digest a user store keeps for the server's realm
    Play(L"/h264", L"H.264", false, L"admin", kStoredDigest, true);
}

// The second Start replaces the Basic server by an open one, for which no user or password is
// passed at all.
TEST_F(LiveVideoGstTest, BasicAndNoAuthentication) {
    ASSERT_NO_FATAL_FAILURE(Start("basic"));
    Play(L"/mjpeg", L"MJPEG", true, L"admin", L"secret", false);
    ASSERT_NO_FATAL_FAILURE(Start("none"));
    Play(L"/h265", L"H.265", false, nullptr, nullptr, false);
}

TEST_F(LiveVideoGstTest, AWrongPasswordIsRefusedAndRetried) {
    log.ExpectErrors();
    ASSERT_NO_FATAL_FAILURE(Start("digest"));
    Chain chain;
    // Starting succeeds even with the wrong password, since the server's 401 arrives only after
    // the source has begun to connect.
    ASSERT_EQ(chain.Run(Url(L"/h264"), L"admin", L"wrong", false, false), 0);
    EXPECT_TRUE(nlx_test::WaitUntil(
        [&] {
            return chain.sourceScene.HasShown(
                L"RTSP - Received RTSP server error during DESCRIBE: 401");
        },
        15000));
    // A 401 is not final: the source must go on to a new attempt, which is seen here in the log.
    EXPECT_TRUE(nlx_test::WaitUntil(
        [&] { return log.Contains(L"RTSP - Retrying connection to RTSP video stream"); }, 15000));
    EXPECT_TRUE(chain.reports.Has('c', 0));
    EXPECT_EQ(chain.decoded.FrameCount(), 0u);
}

TEST_F(LiveVideoGstTest, AnUnknownPathShowsTheEncoderHint) {
    log.ExpectErrors();
    ASSERT_NO_FATAL_FAILURE(Start("none"));
    Chain chain;
    ASSERT_EQ(chain.Run(Url(L"/nothing"), nullptr, nullptr, false, false), 0);
    EXPECT_TRUE(nlx_test::WaitUntil(
        [&] {
            return chain.sourceScene.HasShown(
                L"RTSP - Video stream not found during DESCRIBE: 404\nThe selected video "
                L"encoder may be disabled");
        },
        15000));
    // The error reaches the owner on its own thread, after the scene's text.
    EXPECT_TRUE(nlx_test::WaitUntil(
        [&] { return chain.reports.Has('e', NLX_STATUS_VIDEO_NOT_AVAILABLE); }, 15000));
    // Unlike the refused password, which reports 'c' with 0, a missing stream is reported only as
    // the error above.
    EXPECT_FALSE(chain.reports.Has('c', 0));
}

TEST_F(LiveVideoGstTest, ACameraSourceLogsInWithTheStoredPassword) {
    ASSERT_NO_FATAL_FAILURE(Start("digest"));
    // The factory is global state that the camera uses to create its source; it is taken out again
    // as soon as the source exists, so that other tests do not get it.
    NLX_InstallVideoSourceRTSPFactory(true);
    NLX_CameraQuillarbor camera(static_cast<NLX_eMessageProtocol>(0));
    NLX_Address address;
    ASSERT_EQ(address.Parse(L"127.0.0.1"), 0);
    // The qualified call picks the SetAddress of NLX_CameraCommParams itself, not one from a
    // derived class.
    camera.GetLinkParams()->NLX_CameraCommParams::SetAddress(address);
    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    properties.SetPortRtsp(m_port, true);
    NLX_User* user = nullptr;
    ASSERT_EQ(properties.GetAccessControl()->GetUsers()->FindOrAddUser(L"admin", user), 0);
    NLX_CredentialsContext context;
    // A digest covers user, realm and password together, so the realm set here must be exactly the
    // one the server announces; with another realm the stored value would not match and the login
    // would fail.
    context.text = "GStreamer RTSP Server";
    ASSERT_EQ(user->SetPassword("secret", context), 0);

    NLX_VideoSourceRequest request;
    std::unique_ptr<NLX_LiveVideoSource> created;
    ASSERT_EQ(camera.CreateVideoSource(request, created), 0);
    NLX_SetLiveVideoSourceFactory(nullptr);
    // Only a typed view of the object; "created" keeps the ownership.
    auto* source = dynamic_cast<NLX_VideoSourceRTSP*>(created.get());
    ASSERT_NE(source, nullptr);
    nlx_test::RecordingStatusScene scene;
    nlx_test::RecordingCallback reports;
    nlx_test::RecordingStage stage;
    source->SetStatusScene(&scene);
    source->SetCallback(&reports);
    source->AddOutput(&stage);
    ASSERT_EQ(source->SetState(NLX_VIDEO_REQUEST_RUN), 0);
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return stage.HasKeyFrame(); }, 20000));
    EXPECT_TRUE(reports.Has('c', 1));
    // The camera has to build the URL from its address, the RTSP port set above and its own path.
    // The text also shows that the URL is logged without user or password.
    EXPECT_TRUE(log.Contains(L"RTSP - Connecting to RTSP video stream at URL 'rtsp://127.0.0.1:" +
                             std::to_wstring(m_port) + L"/qzVideo'"));
    // Scene, callback and stage were declared after "created" and are destroyed before it, so the
    // source must have stopped using them by then.
    source->SetState(NLX_VIDEO_REQUEST_STOP);
}

}  // namespace
