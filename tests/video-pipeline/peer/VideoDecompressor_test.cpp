// Clips made by ffmpeg, decoded in media-file mode, against `ffmpeg -f
// framemd5` of the same clips, plane for plane once the YV12 planes are put
// back in U, V order.

#include "video-pipeline/VideoDecompressorFFMPEG.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "comms/HttpAuth.h"
#include "comms/peer/PeerProcess.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoFormatInfo.h"
#include "video-pipeline/VideoFrame.h"

namespace {

// The MD5 of each picture as framemd5 lists it.
std::vector<std::string> FrameMd5(const std::string& clip, const std::string& pixelFormat,
                                  const std::string& filter, const std::string& listing) {
    // The closing "-" sends the listing to standard output, which RunProgram stores in the listing
    // file. An empty filter adds no -vf argument at all. If ffmpeg fails, the result is empty, and
    // the callers notice by the number of sums.
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-i", clip};
    if (!filter.empty())
        args.insert(args.end(), {"-vf", filter});
    args.insert(args.end(), {"-pix_fmt", pixelFormat, "-f", "framemd5", "-"});
    if (nlx_test::RunProgram(args, listing) != 0)
        return {};
    std::vector<std::string> sums;
    std::istringstream lines(nlx_test::ReadWholeFile(listing));
    // Header lines begin with '#'. On a picture's line the sum is the last field, so the text
    // after the last space is taken; for "0, 0, 0, 1, 115200, ab12" that is "ab12".
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            sums.push_back(line.substr(line.rfind(' ') + 1));
    return sums;
}

// The MD5 of a YV12 frame's picture in Y, U, V order without padding.
std::string PictureMd5(NLX_VideoFrame& frame) {
    uint8_t* p = nullptr;
    NLX_VideoFormatInfo f;
    frame.Lock(p, f);
    // The pitch may be wider than the picture. The lambda below appends just the visible bytes of
    // each row, so padding doesn't enter the sum.
    const int pitch = f.GetPitch();
    std::string bytes;
    auto plane = [&](const uint8_t* at, int width, int height, int stride) {
        for (int y = 0; y < height; ++y)
            bytes.append(reinterpret_cast<const char*>(at + y * stride), width);
    };
    // V lies directly behind the luma rows, and U behind V. With a pitch of 352 and 240 rows, V
    // starts at 352 * 240 = 84480 and U at 84480 + 176 * 120 = 105600.
    const uint8_t* v = p + pitch * f.height;
    const uint8_t* u = v + (pitch / 2) * (f.height / 2);
    plane(p, f.width, f.height, pitch);
    // U goes in before V although it lies behind it in memory, since ffmpeg hashes yuv420p in that
    // order. For 320x240 the string ends up 115200 bytes long.
    plane(u, f.width / 2, f.height / 2, pitch / 2);
    plane(v, f.width / 2, f.height / 2, pitch / 2);
    frame.Unlock(p);
    std::string hex;
    NLX_HttpDigestHash(L"MD5", bytes, hex);
    return hex;
}

class VideoDecompressorPeerTest : public nlx_test::LogTest {};

TEST_F(VideoDecompressorPeerTest, MediaFilesMatchFramemd5) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    nlx_test::TempFolder folder;
    // Each row names an encoder, the clip it writes, the pixel format for both encoding and
    // reference, and a filter that is applied to the reference alone.
    const struct {
        const char* encoder;
        const char* file;
        const char* pixelFormat;
        const char* filter;  // of the reference
    } rows[] = {
        {"libx264", "clip264.mkv", "yuv420p", ""},
        {"libx265", "clip265.mkv", "yuv420p", ""},
        {"mjpeg", "clipjpeg.mkv", "yuvj420p", ""},
        // MPEG-4 without a colour range counts as full range and is scaled to
        // the frame's limited range
        {"mpeg4", "clipmpeg4.mkv", "yuv420p",
         "scale=in_range=full:out_range=limited:flags=fast_bilinear"},
    };
    NLX_VideoApiFFmpegStartup();  // FFmpeg's own lines go to the log, not the console
    // Shared by all the clips, so every round gives its frames back before the next begins.
    NLX_VideoFrameAllocatorMemory allocator;
    allocator.SetSurfaceMode(true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.encoder);
        const std::string clip = folder / row.file;
        // A key frame comes at least every 10 pictures, so where the codec predicts between
        // pictures the 30 pictures hold several groups.
        ASSERT_EQ(
            nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                  "testsrc2=size=320x240:rate=25", "-frames:v", "30", "-c:v",
                                  row.encoder, "-pix_fmt", row.pixelFormat, "-g", "10", clip}),
            0);
        const std::vector<std::string> expected =
            FrameMd5(clip, row.pixelFormat, row.filter, folder / (std::string(row.file) + ".md5"));
        ASSERT_EQ(expected.size(), 30u);

        // A new decompressor for each clip, so no state passes from one codec to the next.
        NLX_VideoDecompressorFFMPEG decompressor;
        ASSERT_EQ(decompressor.OpenFile(clip, nullptr), 0);
        NLX_VideoFormatInfo format;
        format.SetFull(320, 240, 352, 352, 240, NLX_PF_YUV_420_PLANAR);  // with padding
        NLX_VideoFrame* frame = nullptr;
        ASSERT_EQ(allocator.AllocateFrame(0, format, false, frame), 0);
        // a frame of another size: 404, and the picture waits for the next call
        NLX_VideoFormatInfo small;
        small.SetFull(160, 120, 160, 160, 120, NLX_PF_YUV_420_PLANAR);
        NLX_VideoFrame* wrong = nullptr;
        ASSERT_EQ(allocator.AllocateFrame(0, small, false, wrong), 0);
        // This call reaches the first picture but can't deliver it. Had it been dropped, the list
        // below would start with the second picture and hold 29 sums instead of 30.
        EXPECT_EQ(decompressor.Decode(wrong, nullptr, 0, 0), NLX_STATUS_VIDEO_DIMENSIONS_CHANGED);
        allocator.ReleaseFrame(wrong);
        std::vector<std::string> decoded;
        // The limit lies above the 30 pictures expected: the loop ends even if the end of the file
        // is never reported, and surplus pictures still show up as a difference.
        for (NLX_Status status = 0; decoded.size() < 40;) {
            status = decompressor.Decode(frame, nullptr, 0, 0);
            if (status == NLX_STATUS_VIDEO_READ_ERROR)
                break;  // the file's end
            ASSERT_EQ(status, 0);
            decoded.push_back(PictureMd5(*frame));
        }
        // Comparing whole lists checks content, order and number of the pictures together.
        EXPECT_EQ(decoded, expected);
        EXPECT_EQ(decompressor.GetWidth(), 320);
        int32_t n = 0, d = 0;
        EXPECT_TRUE(decompressor.GetDisplayAspect(n, d));
        // Cross-multiplied, so any form of 4:3 passes: 4/3 gives 12 = 12, and 320/240 gives 960 =
        // 960.
        EXPECT_EQ(n * 3, d * 4);
        allocator.ReleaseFrame(frame);
    }
}

TEST_F(VideoDecompressorPeerTest, DetermineSizeKeepsItsPictureForDecode) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    nlx_test::TempFolder folder;
    // The numbering of %d starts at 1, hence picture1.jpg and picture2.jpg.
    ASSERT_EQ(nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                    "testsrc2=size=320x240:rate=25", "-frames:v", "2", "-pix_fmt",
                                    "yuvj420p", folder / "picture%d.jpg"}),
              0);
    std::vector<std::string> pictures, expected;
    for (const char* name : {"picture1.jpg", "picture2.jpg"}) {
        pictures.push_back(nlx_test::ReadWholeFile(folder / name));
        const auto sums =
            FrameMd5(folder / name, "yuvj420p", "", folder / (std::string(name) + ".md5"));
        ASSERT_EQ(sums.size(), 1u);
        expected.push_back(sums[0]);
    }
    // The order check at the end needs two different pictures; with equal ones, delivering the
    // first twice would go unnoticed.
    ASSERT_NE(expected[0], expected[1]);
    NLX_VideoDecompressorFFMPEG decompressor;
    ASSERT_EQ(decompressor.Open(nullptr, AV_CODEC_ID_MJPEG, nullptr, 0), 0);
    // Only views the string's memory. The strings stay in the vector until the test ends, so the
    // pointers remain valid through the decoding.
    auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    // Opened without a picture or set-up data, the decompressor has no size yet; the first one
    // comes from DetermineSize.
    EXPECT_EQ(decompressor.GetWidth(), 0);
    ASSERT_EQ(decompressor.DetermineSize(bytes(pictures[0]), pictures[0].size()), 0);
    EXPECT_EQ(decompressor.GetWidth(), 320);
    EXPECT_EQ(decompressor.GetHeight(), 240);
    NLX_VideoFrameAllocatorMemory allocator;
    allocator.SetSurfaceMode(true);
    NLX_VideoFormatInfo format;
    format.SetFull(320, 240, 320, 320, 240, NLX_PF_YUV_420_PLANAR);
    NLX_VideoFrame* frame = nullptr;
    ASSERT_EQ(allocator.AllocateFrame(0, format, false, frame), 0);
    // the first picture once, from DetermineSize's decoding, then the second
    std::vector<std::string> decoded;
    // The first call passes the same bytes that DetermineSize has already seen. It must hand out
    // that stored picture without queueing it a second time, or the next call would return picture
    // 1 again instead of picture 2.
    for (const std::string& p : pictures) {
        ASSERT_EQ(decompressor.Decode(frame, bytes(p), p.size(), 40000), 0);
        decoded.push_back(PictureMd5(*frame));
    }
    EXPECT_EQ(decoded, expected);
    EXPECT_EQ(frame->GetPresentationTime(), 40000);
    EXPECT_EQ(frame->GetPictureType(), 1);  // intra
    allocator.ReleaseFrame(frame);
}

}  // namespace
