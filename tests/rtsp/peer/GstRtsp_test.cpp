// The RTSP client against gst-rtsp-server (gst_rtsp_server.py): each payload
// format over UDP and interleaved TCP, with Digest (as gst-rtsp-server sends
// it, without qop), Basic and no authentication.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <vector>

#include "comms/peer/PeerProcess.h"
#include "rtsp/RtspClient.h"
#include "rtsp/peer/RtspSteps.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using nlx_test::Await;
using nlx_test::Into;
using nlx_test::StepUntil;
using Result = nlx_test::RtspResult;

// One delivery from the receiver: the bytes as copied out of the sink's buffer, and the marker
// flag that came with them.
struct Read {
    Bytes bytes;
    bool marker;
};

// Lends the same buffer for every read, so OnRead has to copy the bytes out before the next read
// overwrites them. The whole history stays in reads, which lets the test look again at earlier
// reads each time it polls.
class ReadSink : public NLX_RtpSink {
  public:
    uint8_t* GetBuffer(size_t& capacity) override {
        capacity = m_buffer.size();
        return m_buffer.data();
    }
    void OnRead(size_t bytes, size_t truncated, int64_t, bool marker) override {
        // A unit larger than the 1 MiB buffer would be cut short. This expectation reports that by
        // itself, instead of leaving a format check to fail for an unclear reason.
        EXPECT_EQ(truncated, 0u);
        reads.push_back(
            {Bytes(m_buffer.begin(), m_buffer.begin() + static_cast<long>(bytes)), marker});
    }
    std::vector<Read> reads;

  private:
    Bytes m_buffer = Bytes(1 << 20);
};

// Width and height of a JPEG as FFmpeg decodes it; 0 when it refuses it.
std::pair<int, int> DecodedJpegSize(const Bytes& jpeg) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::pair<int, int> size = {0, 0};
    // The steps are chained so that a failure in any of them leaves size at 0 x 0, which matches
    // no real picture. av_new_packet also allocates the padding FFmpeg's bitstream readers need
    // behind the data, so the JPEG is copied into the packet rather than pointed at.
    if (avcodec_open2(context, codec, nullptr) == 0 &&
        av_new_packet(packet, static_cast<int>(jpeg.size())) == 0) {
        std::copy(jpeg.begin(), jpeg.end(), packet->data);
        // A JPEG picture depends on no other picture, so a single packet is enough to get a frame
        // out.
        if (avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, frame) == 0)
            size = {frame->width, frame->height};
    }
    // Reached on success and failure alike; these calls also accept a frame, packet or context
    // that was not allocated.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return size;
}

// True once the reads show what a stream of the codec must carry.
bool ShowsItsFormat(const std::string& codec, const std::vector<Read>& reads) {
    auto any = [&](auto test) { return std::any_of(reads.begin(), reads.end(), test); };
    // The low five bits of the first byte are the NAL unit type: 7 is a sequence parameter set, 5
    // a slice of an IDR picture. For example 0x67 & 0x1F is 7 and 0x65 & 0x1F is 5. Both must turn
    // up, in any order and in separate reads.
    if (codec == "H264")
        return any([](const Read& r) { return !r.bytes.empty() && (r.bytes[0] & 0x1F) == 7; }) &&
               any([](const Read& r) { return !r.bytes.empty() && (r.bytes[0] & 0x1F) == 5; });
    // H.265 has a two-byte NAL header with the type in bits 1 to 6 of the first byte, hence the
    // shift: 0x40 >> 1 is 32, a video parameter set, and 0x26 >> 1 is 19. Types 19 and 20 are the
    // two kinds of IDR slice.
    if (codec == "H265")
        return any([](const Read& r) { return r.bytes.size() > 2 && (r.bytes[0] >> 1) == 32; }) &&
               any([](const Read& r) {
                   return r.bytes.size() > 2 &&
                          ((r.bytes[0] >> 1) == 19 || (r.bytes[0] >> 1) == 20);
               });
    if (codec == "JPEG")
        return any([](const Read& r) {
            // The size test comes first because it makes the fixed indexes and end()[-1] valid.
            // The cheap checks for the start of image, the APP0 marker and the last byte of the
            // end marker come before the decoder, as this runs over the reads again at each poll.
            return r.marker && r.bytes.size() > 20 && r.bytes[0] == 0xFF && r.bytes[1] == 0xD8 &&
                   r.bytes[3] == 0xE0 && r.bytes.end()[-1] == 0xD9 &&
                   DecodedJpegSize(r.bytes) == std::pair<int, int>(320, 240);
        });
    // MPEG-4: a picture with its VOP start code
    return any([](const Read& r) {
        // The start code is searched for anywhere in the read, since configuration headers may
        // stand before the picture.
        const Bytes vop = {0, 0, 1, 0xB6};
        return r.marker &&
               std::search(r.bytes.begin(), r.bytes.end(), vop.begin(), vop.end()) != r.bytes.end();
    });
}

class GstRtspTest : public nlx_test::LogTest {
  protected:
    // May be called again within a test: it stops the running server, keeps the clip and takes a
    // new port. Its assertions leave this method alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to end the test as well.
    void Start(const std::string& auth) {
        NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
        m_server.Stop();
        m_mpeg4 = m_folder / "mpeg4.mkv";
        if (!std::filesystem::exists(m_mpeg4)) {
            // Twenty seconds at 15 frames a second with a key frame every 15 frames, so a key
            // frame comes once a second.
            ASSERT_EQ(nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi",
                                            "-i", "testsrc=size=320x240:rate=15", "-t", "20",
                                            "-c:v", "mpeg4", "-g", "15", m_mpeg4}),
                      0);
        }
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_TRUE(m_server.Start(
            {"/usr/bin/python3", std::string(NLX_TEST_SOURCE_DIR) + "/peer/gst_rtsp_server.py",
             "--port", std::to_string(m_port), "--mpeg4-file", m_mpeg4, "--auth", auth, "--user",
             "admin", "--password", "secret"},
            m_folder / "gst.log"));
        // Without this wait a client could try to connect before the server listens. The server's
        // log is added to the failure message.
        ASSERT_TRUE(m_server.WaitUntilBound(true, m_port))
            << nlx_test::ReadWholeFile(m_folder / "gst.log");
    }

    // Describes, sets up and plays the mount; true once the reads show the codec.
    void Stream(const std::string& mount, const std::string& codec, bool overTcp,
                const std::string& password, bool stored) {
        SCOPED_TRACE(mount + (overTcp ? " over TCP" : " over UDP"));
        NLX_RtspClient client("rtsp://127.0.0.1:" + std::to_string(m_port) + mount);
        ASSERT_EQ(client.Create(), 0);
        client.SetCredentials("admin", password, stored);
        Result options, describe, setup, play, teardown;
        // Each request is checked twice: the return value says whether it could be sent, the
        // Result what came of it once Await has stepped the client.
        ASSERT_EQ(client.SendOptions(Into(options)), 0);
        ASSERT_TRUE(Await(client, options));
        ASSERT_EQ(options.code, 0);
        ASSERT_EQ(client.SendDescribe(Into(describe)), 0);
        ASSERT_TRUE(Await(client, describe));
        ASSERT_EQ(describe.code, 0) << describe.text;
        ASSERT_EQ(client.CreateSession(describe.text), 0);
        // Stays null when the description has no video, which the assertion after the loop catches
        // before the pointer is used.
        NLX_RtspSubsession* video = nullptr;
        for (const auto& s : client.GetSession()->GetSubsessions())
            if (s->GetMediumName() == "video")
                video = s.get();
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->GetCodecName(), codec);
        ReadSink sink;
        // The subsession is initiated and has its sink before SETUP and PLAY, so there is a place
        // for data as soon as the server starts to send.
        ASSERT_EQ(video->Initiate(nullptr), 0);
        ASSERT_EQ(video->SetSink(sink), 0);
        ASSERT_EQ(client.SendSetup(*video, overTcp, Into(setup)), 0);
        ASSERT_TRUE(Await(client, setup));
        ASSERT_EQ(setup.code, 0);
        ASSERT_EQ(client.SendPlay(Into(play)), 0);
        ASSERT_TRUE(Await(client, play));
        ASSERT_EQ(play.code, 0);
        // An expectation rather than an assertion, so that a stream which does not show its format
        // is still torn down.
        EXPECT_TRUE(StepUntil(client, [&] { return ShowsItsFormat(codec, sink.reads); }))
            << sink.reads.size() << " reads";
        ASSERT_EQ(client.SendTeardown(Into(teardown)), 0);
        ASSERT_TRUE(Await(client, teardown));
        EXPECT_EQ(teardown.code, 0);
    }

    // Declared before m_server and therefore destroyed after it, because the server's clip and log
    // are in this folder.
    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_server;
    std::string m_mpeg4;
    int m_port = 0;
};

// Four mounts over two transports make eight streams, and the stored digest a ninth. A fatal
// failure inside Stream returns from that call, so the remaining combinations still run.
TEST_F(GstRtspTest, EveryFormatOverUdpAndTcpWithDigest) {
    ASSERT_NO_FATAL_FAILURE(Start("digest"));
    const std::pair<const char*, const char*> mounts[] = {
        {"/h264", "H264"}, {"/h265", "H265"}, {"/mjpeg", "JPEG"}, {"/mpeg4", "MP4V-ES"}};
    for (const auto& [mount, codec] : mounts)
        for (const bool overTcp : {false, true}) Stream(mount, codec, overTcp, "secret", false);
    // from a stored digest of user, the server's realm and password
    Stream("/h264", "H264", true, "5e087b516c63a6b263e0ef898ebe574d", true);
}

TEST_F(GstRtspTest, BasicAndNoAuthentication) {
    ASSERT_NO_FATAL_FAILURE(Start("basic"));
    Stream("/h264", "H264", false, "secret", false);
    ASSERT_NO_FATAL_FAILURE(Start("none"));
    Stream("/mjpeg", "JPEG", true, "", false);
}

// The send itself succeeds; the refusal arrives as the reply's status, where 0 would mean success.
TEST_F(GstRtspTest, AWrongPasswordIsRefused) {
    ASSERT_NO_FATAL_FAILURE(Start("digest"));
    NLX_RtspClient client("rtsp://127.0.0.1:" + std::to_string(m_port) + "/h264");
    ASSERT_EQ(client.Create(), 0);
    client.SetCredentials("admin", "wrong", false);
    Result describe;
    ASSERT_EQ(client.SendDescribe(Into(describe)), 0);
    ASSERT_TRUE(Await(client, describe));
    EXPECT_EQ(describe.code, 401);
}

}  // namespace
