// The display grid on live RTSP: gst-rtsp-server (gst_rtsp_server.py) with
// its solid-colour mounts and its request log, the cell sources built by
// ApplyDisplayConfiguration, and the picture of the multi-channel scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comms/peer/PeerProcess.h"
#include "display/GridFixture.h"
#include "display/config/CellSources.h"
#include "display/config/ConfigDisplay.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoPipeline.h"

namespace {

// Adds a real RTSP server process and a video pipeline to the grid fixture. A test starts the
// server, applies a configuration, runs the pipeline and polls the painted picture, then counts
// requests in the server's log.
class CellSourcesLiveTest : public nlx_test::GridTest {
  protected:
    void SetUp() override {
        GridTest::SetUp();
        NLX_VideoApiFFmpegStartup();
        pipeline.SetRenderDevice(&device, 1);
    }
    // The pipeline stops and shuts down first, because it works on the scene and the device that
    // the base class takes down.
    void TearDown() override {
        pipeline.SetState(NLX_VIDEO_REQUEST_STOP);
        pipeline.Shutdown();
        GridTest::TearDown();
    }
    void StartServer(const std::vector<std::string>& auth) {
        // A fresh port for each server; Url builds its addresses from it, so StartServer has to
        // come before Url.
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        std::vector<std::string> args = {
            "/usr/bin/python3",
            std::string(NLX_TEST_SOURCE_DIR) + "/../rtsp/peer/gst_rtsp_server.py",
            "--port",
            std::to_string(m_port),
            "--request-log",
            Requests()};
        args.insert(args.end(), auth.begin(), auth.end());
        ASSERT_TRUE(m_server.Start(args, m_folder / "gst.log"));
        // Waiting until the port is bound keeps a client from connecting too early. On failure the
        // server's own output is shown.
        ASSERT_TRUE(m_server.WaitUntilBound(true, m_port))
            << nlx_test::ReadWholeFile(m_folder / "gst.log");
    }
    std::string Requests() const { return m_folder / "requests.log"; }
    std::wstring Url(const std::wstring& userInfo, const std::wstring& mount,
                     const std::wstring& scheme = L"rtsp") const {
        return scheme + L"://" + userInfo + L"127.0.0.1:" + std::to_wstring(m_port) + mount;
    }
    // Reads the log anew at each call, since the server keeps adding to it.
    size_t Count(const std::string& fragment) {
        const std::string text = nlx_test::ReadWholeFile(Requests());
        size_t count = 0;
        for (size_t at = text.find(fragment); at != std::string::npos;
             at = text.find(fragment, at + 1))
            ++count;
        return count;
    }
    // The colour at the middle of each cell of a row of the given cells.
    bool Shows(const std::vector<uint32_t>& colours) {
        // Paints at each call, so that polling through Eventually picks up frames that arrived in
        // the meantime.
        Paint();
        // Integer division is close enough for a cell's middle: three colours give a width of 266
        // and samples at 133, 399 and 665.
        const int32_t width = 800 / static_cast<int32_t>(colours.size());
        for (size_t i = 0; i < colours.size(); ++i)
            if (!Near(Rgb(width * static_cast<int32_t>(i) + width / 2, 300), colours[i]))
                return false;
        return true;
    }
    // Compares each colour channel by itself, with room for the changes that video coding and
    // colour conversion bring. For a wanted 0xFF0000, red may be 207 to 255 and green and blue 0
    // to 48.
    static bool Near(uint32_t rgb, uint32_t wanted) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((rgb >> shift) & 0xFF);
            const int b = static_cast<int>((wanted >> shift) & 0xFF);
            if (std::abs(a - b) > 48)
                return false;
        }
        return true;
    }

    // Declared before the server and so destroyed after it: the server process writes its logs
    // into this folder.
    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_server;
    int m_port = 0;
    NLX_VideoPipeline pipeline{nullptr, &device, &scene};
};

TEST_F(CellSourcesLiveTest, CellsOfOneUrlShareTheirSourceWithDigestCredentials) {
    NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3-gi");
    StartServer({"--auth", "digest", "--user", "op", "--password", "s3cret"});
    NLX_ConfigDisplay config;
    config.columns = 3;
    config.rows = 1;
    // The column comes first and the row second, so the three cells stand side by side.
    config.SetElementUrl(0, 0, Url(L"op:s3cret@", L"/red"));
    config.SetElementUrl(1, 0, Url(L"op:s3cret@", L"/red"));
    config.SetElementUrl(2, 0, Url(L"op:s3cret@", L"/blue"));
    ASSERT_EQ(ApplyDisplayConfiguration(config, pipeline, scene), NLX_STATUS_OK);
    EXPECT_EQ(pipeline.GetComponentCount(), 5u);  // the output, two sources and two decoders
    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_RUN), NLX_STATUS_OK);
    EXPECT_TRUE(nlx_test::Eventually([&] {
        return Shows({0xFF0000, 0xFF0000, 0x0000FF});
    })) << std::hex
        << Rgb(133, 300) << " " << Rgb(400, 300) << " " << Rgb(666, 300);
    // Two cells show /red, yet the server sees a single SETUP for it, which proves that they share
    // one connection.
    EXPECT_EQ(Count("SETUP /red"), 1u);
    EXPECT_EQ(Count("SETUP /blue"), 1u);
    // Without the stream-TCP setting no request may ask for interleaved transport.
    EXPECT_EQ(Count("RTP/AVP/TCP"), 0u);
    // The URLs carry the password, so this guards against a log entry that prints one in full.
    EXPECT_FALSE(log.Contains(L"s3cret"));
}

// The scheme test ignores case.
TEST_F(CellSourcesLiveTest, StreamTcpAsksForInterleavedTransport) {
    NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3-gi");
    StartServer({"--auth", "none"});
    NLX_ConfigDisplay config;
    config.columns = 1;
    config.rows = 1;
    config.SetElementUrl(0, 0, Url(L"", L"/green", L"RTSP"));
    // Set for this one cell; the server's log below shows that the SETUP then asks for RTP over
    // the RTSP connection.
    config.SetElementStreamTcp(0, 0, true);
    ASSERT_EQ(ApplyDisplayConfiguration(config, pipeline, scene), NLX_STATUS_OK);
    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_RUN), NLX_STATUS_OK);
    EXPECT_TRUE(nlx_test::Eventually([&] { return Shows({0x00FF00}); }));
    EXPECT_EQ(Count("SETUP /green/stream=0 RTP/AVP/TCP"), 1u)
        << nlx_test::ReadWholeFile(Requests());
}

TEST_F(CellSourcesLiveTest, NonAsciiUserNameConnectsWithoutCredentials) {
    NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3-gi");
    StartServer({"--auth", "none"});
    log.ExpectErrors();
    NLX_ConfigDisplay config;
    config.columns = 1;
    config.rows = 1;
    // The name contains a letter outside ASCII and has no password. The server asks for no login,
    // so the stream can still be shown once the name is dropped.
    config.SetElementUrl(0, 0, Url(L"op\u00e9@", L"/blue"));
    // The bad name is logged as an error, but applying the configuration still succeeds and the
    // cell keeps its source.
    ASSERT_EQ(ApplyDisplayConfiguration(config, pipeline, scene), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Invalid user name; only ASCII characters are supported"));
    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_RUN), NLX_STATUS_OK);
    EXPECT_TRUE(nlx_test::Eventually([&] { return Shows({0x0000FF}); }));
}

}  // namespace
