// A picture made by ffmpeg, split into RTP/JPEG packets by a script, comes
// back through the depacketiser as a JPEG that FFmpeg decodes to the planes of
// the original.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "comms/peer/PeerProcess.h"
#include "rtsp/RtpDepacketizerJpeg.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives an empty result when the file cannot be opened, which the callers' later checks on sizes
// and counts turn into a failure.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The Y, U and V planes of a decoded JPEG, rows without padding; empty when
// FFmpeg refuses it.
std::vector<Bytes> DecodePlanes(const Bytes& jpeg) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<Bytes> planes;
    // A failure at any step here leaves planes empty, so callers check for three planes before
    // they index them.
    if (avcodec_open2(context, codec, nullptr) == 0 && av_new_packet(packet, jpeg.size()) == 0) {
        std::copy(jpeg.begin(), jpeg.end(), packet->data);
        if (avcodec_send_packet(context, packet) == 0 &&
            avcodec_receive_frame(context, frame) == 0) {
            // Plane 0 is luma at full size; the two chroma planes of 4:2:0 have half the width and
            // height, rounded up. A 320x240 picture gives 320x240, 160x120 and 160x120, and a
            // width of 321 would give a chroma width of 161.
            for (int i = 0; i < 3; ++i) {
                const int w = i == 0 ? frame->width : (frame->width + 1) / 2;
                const int h = i == 0 ? frame->height : (frame->height + 1) / 2;
                Bytes plane;
                // FFmpeg may pad its rows, so linesize can be larger than w. Copying w bytes from
                // the start of each row keeps the padding, whose content means nothing, out of the
                // comparison.
                for (int y = 0; y < h; ++y)
                    plane.insert(plane.end(), frame->data[i] + y * frame->linesize[i],
                                 frame->data[i] + y * frame->linesize[i] + w);
                planes.push_back(std::move(plane));
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return planes;
}

// Expects a read to be one whole picture: the marker must be set and nothing cut off. The bytes
// are copied because the buffer is lent again for the next picture.
class Sink : public NLX_RtpSink {
  public:
    uint8_t* GetBuffer(size_t& capacity) override {
        capacity = m_buffer.size();
        return m_buffer.data();
    }
    void OnRead(size_t bytes, size_t truncated, int64_t, bool marker) override {
        EXPECT_EQ(truncated, 0u);
        EXPECT_TRUE(marker);
        pictures.emplace_back(m_buffer.begin(), m_buffer.begin() + static_cast<long>(bytes));
    }
    std::vector<Bytes> pictures;

  private:
    Bytes m_buffer = Bytes(1 << 20);
};

class RtpJpegTest : public nlx_test::LogTest {};

// Goes from ffmpeg's JPEG through the script's packets and the depacketiser to a rebuilt JPEG. The
// two files may differ in their headers, so it is the decoded planes that are compared and not the
// files.
TEST_F(RtpJpegTest, AnFfmpegPictureDecodesToItsOwnPlanes) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    nlx_test::TempFolder folder;
    const std::string picture = folder / "picture.jpg", packets = folder / "packets.bin";
    // RFC 2435 assumes the standard Huffman tables and one table per component
    ASSERT_EQ(nlx_test::RunProgram({"ffmpeg",
                                    "-nostdin",
                                    "-v",
                                    "error",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "testsrc=size=320x240:rate=1",
                                    "-frames:v",
                                    "1",
                                    "-c:v",
                                    "mjpeg",
                                    "-pix_fmt",
                                    "yuvj420p",
                                    "-huffman",
                                    "default",
                                    "-force_duplicated_matrix",
                                    "1",
                                    "-q:v",
                                    "4",
                                    picture}),
              0);
    ASSERT_EQ(nlx_test::RunProgram({"/usr/bin/python3",
                                    std::string(NLX_TEST_SOURCE_DIR) + "/peer/rtp_jpeg.py", picture,
                                    packets, "700"}),
              0);
    const Bytes stream = ReadFile(packets);
    Sink sink;
    NLX_RtpDepacketizerJpeg depacketizer(sink);
    size_t count = 0;
    // The script's file is a row of records, each a two-byte length, high byte first, followed by
    // that many bytes of packet. Length bytes 0x01 0x2C give 1 << 8 | 44 = 300, and at then moves
    // on by 302.
    for (size_t at = 0; at + 2 <= stream.size(); ++count) {
        const size_t length = size_t{stream[at]} << 8 | stream[at + 1];
        // Checked before the packet is parsed, so a wrong length or a cut-off file ends the test
        // instead of reading past the stream.
        ASSERT_LE(at + 2 + length, stream.size());
        NLX_RtpHeader header;
        ASSERT_TRUE(NLX_ParseRtpPacket(stream.data() + at + 2, length, header));
        depacketizer.OnPacket(header);
        at += 2 + length;
    }
    // With at least three packets the picture has to be put together from fragments; a picture
    // that fitted in one packet would not show that.
    EXPECT_GT(count, 2u);
    // Exactly one picture must come out: more would mean it was split, none that it was dropped.
    // It also makes pictures[0] below valid.
    ASSERT_EQ(sink.pictures.size(), 1u);
    const std::vector<Bytes> original = DecodePlanes(ReadFile(picture));
    ASSERT_EQ(original.size(), 3u);
    // 76800 luma samples, a check that the reference decoded at the expected size before the
    // rebuilt picture is measured against it.
    EXPECT_EQ(original[0].size(), 320u * 240);
    const std::vector<Bytes> rebuilt = DecodePlanes(sink.pictures[0]);
    ASSERT_EQ(rebuilt.size(), 3u);
    // Exact equality is fair because the same decoder made both sides from what should be the same
    // coefficients and quantisation tables. Comparing inside EXPECT_TRUE makes a failure name the
    // plane instead of printing its bytes.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(rebuilt[i] == original[i]) << "plane " << i;
}

}  // namespace
