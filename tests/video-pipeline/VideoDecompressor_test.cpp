// The decompressor without outside peers: the pixel-format map, hardware
// decoding's fallback, decode errors, and the DXVA2 choice rules.

#include "video-pipeline/VideoDecompressorFFMPEG.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <gtest/gtest.h>

#include <vector>

#include "support/LogCapture.h"
#include "video-pipeline/VideoFormatInfo.h"
#include "video-pipeline/VideoFrame.h"

namespace {

class VideoDecompressorTest : public nlx_test::LogTest {};

TEST_F(VideoDecompressorTest, PixelFormatMap) {
    // FFmpeg names the bytes in memory order, while the 32-bit names here start at the highest
    // byte. ARGB_8888 has blue in its lowest byte and so pairs with BGRA, and ABGR_8888 with RGBA.
    // BGR_888 pairs with BGR24 without such a reversal.
    const std::pair<NLX_PixelFormat, int> rows[] = {
        {NLX_PF_BGR_888, AV_PIX_FMT_BGR24},    {NLX_PF_ABGR_8888, AV_PIX_FMT_RGBA},
        {NLX_PF_ARGB_8888, AV_PIX_FMT_BGRA},   {NLX_PF_UYVY_422, AV_PIX_FMT_UYVY422},
        {NLX_PF_NV12, AV_PIX_FMT_NV12},        {NLX_PF_YUV_420_PLANAR, AV_PIX_FMT_YUV420P},
        {NLX_PF_RGB_565, AV_PIX_FMT_RGB565LE},
    };
    for (const auto& [ours, theirs] : rows)
        EXPECT_EQ(NLX_VideoDecompressorFFMPEG::MapPixelFormat(ours), theirs) << ours;
    log.ExpectErrors();
    // The result -1 equals AV_PIX_FMT_NONE. Zero would not do as a failure value, since it is
    // AV_PIX_FMT_YUV420P.
    EXPECT_EQ(NLX_VideoDecompressorFFMPEG::MapPixelFormat(NLX_PF_YUYV_422), -1);
    EXPECT_TRUE(log.Contains(L"VideoDecode - Unhandled pixel format 10"));
}

TEST_F(VideoDecompressorTest, HardwareDecodingFallsBackToSoftware) {
    log.ExpectErrors();
    NLX_VideoDecompressorFFMPEG mjpeg;
    // Here the option is set before Open, and the codec has no hardware path. Open must still
    // succeed, leaving the decompressor in software mode.
    mjpeg.SetOption(NLX_DECOMPRESS_HARDWARE, true);
    ASSERT_EQ(mjpeg.Open(nullptr, AV_CODEC_ID_MJPEG, nullptr, 0), 0);
    EXPECT_TRUE(log.Contains(L"Unsupported codec for hardware accelerated decoding: MJPEG"));
    EXPECT_FALSE(mjpeg.IsHardwareActive());

    NLX_VideoDecompressorFFMPEG h264;
    ASSERT_EQ(h264.Open(nullptr, AV_CODEC_ID_H264, nullptr, 0), 0);
    // Both decompressors write to the same log. Checking that the line is absent before the option
    // is set ties it to the SetOption call below, which tries the setup at once on a codec that is
    // already open.
    EXPECT_FALSE(log.Contains(L"Hardware accelerated decoding setup failed"));
    h264.SetOption(NLX_DECOMPRESS_HARDWARE, true);
    EXPECT_TRUE(
        log.Contains(L"Hardware accelerated decoding setup failed: NLX_STATUS_OPERATION_FAILED"));
    EXPECT_FALSE(h264.IsHardwareActive());
}

TEST_F(VideoDecompressorTest, DecodeErrorsAndCalls) {
    NLX_VideoDecompressorFFMPEG closed;
    NLX_VideoFrameAllocatorMemory allocator;
    allocator.SetSurfaceMode(true);
    NLX_VideoFormatInfo format;
    format.SetFull(32, 32, 32, 32, 32, NLX_PF_YUV_420_PLANAR);
    NLX_VideoFrame* frame = nullptr;
    ASSERT_EQ(allocator.AllocateFrame(0, format, false, frame), 0);
    const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x11, 0x22, 0x33, 0x44};
    log.ExpectErrors();  // the refusals are traced
    // The frame and the data length are valid, so this result comes from the missing Open and not
    // from the arguments.
    EXPECT_EQ(closed.Decode(frame, junk, sizeof(junk), 0), NLX_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(closed.GetWidth(), 0);

    NLX_VideoDecompressorFFMPEG mjpeg;
    ASSERT_EQ(mjpeg.Open(nullptr, AV_CODEC_ID_MJPEG, nullptr, 0), 0);
    // A null frame gives a different status from data that cannot be decoded, so a caller can tell
    // a wrong call from a bad picture.
    EXPECT_EQ(mjpeg.Decode(nullptr, junk, sizeof(junk), 0), NLX_STATUS_OPERATION_FAILED);
    // FFmpeg's invalid-data error shows its tag's characters, lowest byte first
    EXPECT_EQ(mjpeg.Decode(frame, junk, sizeof(junk), 0), NLX_STATUS_NO_MORE_ITEMS);
    EXPECT_TRUE(log.Contains(L"/ 'INDA')")) << "no invalid-data line";
    // The frame goes back to the allocator it came from, after the last Decode that writes to it.
    allocator.ReleaseFrame(frame);
}

TEST_F(VideoDecompressorTest, Dxva2ChoiceRules) {
    using M = NLX_Dxva2Mode;
    NLX_Dxva2Mode mode{};
    // H264_F wins although E stands before it in the list, so the rule's own preference decides
    // and not the list order. The first argument selects HEVC: with true, the same list is refused
    // further down.
    const std::vector<M> eAndF = {M::H264_A, M::H264_E, M::H264_F};
    EXPECT_EQ(NLX_Dxva2ChooseDecoderMode(false, eAndF, mode), 0);
    EXPECT_EQ(mode, M::H264_F);
    const std::vector<M> onlyE = {M::H264_E};
    EXPECT_EQ(NLX_Dxva2ChooseDecoderMode(false, onlyE, mode), 0);
    EXPECT_EQ(mode, M::H264_E);
    const std::vector<M> hevc = {M::HEVC_Main};
    EXPECT_EQ(NLX_Dxva2ChooseDecoderMode(true, hevc, mode), 0);

    const uint32_t nv12 = 0x3231564E, yv12 = 0x32315659, other = 0x12345678;
    uint32_t target = 0;
    // NV12 is listed last and still wins over YV12. The unknown value is passed over wherever it
    // stands, and a list holding nothing else is refused below.
    const std::vector<uint32_t> both = {yv12, other, nv12}, onlyYv12 = {other, yv12},
                                none = {other};
    EXPECT_EQ(NLX_Dxva2ChooseRenderTarget(both, target), 0);
    EXPECT_EQ(target, nv12);
    EXPECT_EQ(NLX_Dxva2ChooseRenderTarget(onlyYv12, target), 0);
    EXPECT_EQ(target, yv12);

    // Nine is no index into the three entries, so a call that left the output alone would fail the
    // check.
    size_t chosen = 9;
    const std::vector<NLX_Dxva2Configuration> configurations = {
        {1, true, 0}, {2, true, 0}, {2, true, 4}};
    EXPECT_EQ(NLX_Dxva2ChooseConfiguration(configurations, chosen), 0);
    EXPECT_EQ(chosen, 1u);  // score 4, the first of the highest

    int32_t w = 0, h = 0;
    // With true, 1080 goes up to 1152, the next multiple of 128. With false it goes to 1088, the
    // next multiple of 16. The width 1920 is a multiple of both and stays. A size of 0 x 0 is
    // replaced by 1280 x 720.
    NLX_Dxva2SurfaceSize(true, 1920, 1080, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1920, 1152));
    NLX_Dxva2SurfaceSize(false, 1920, 1080, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1920, 1088));
    NLX_Dxva2SurfaceSize(false, 0, 0, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1280, 720));
    // The arguments are not simply added: 1 and 8 give 8, not 9. Four and 2 give 5, one above the
    // first argument, and the smallest input, 1 and 0, still gives 3.
    EXPECT_EQ(NLX_Dxva2SurfaceCount(1, 0), 3);
    EXPECT_EQ(NLX_Dxva2SurfaceCount(4, 2), 5);
    EXPECT_EQ(NLX_Dxva2SurfaceCount(1, 8), 8);

    log.ExpectErrors();  // the refusals are traced
    // The checks cover the status alone, so they do not settle what the outputs hold after a
    // refusal. An empty configuration list has a status of its own, and modes A to D are refused
    // even when nothing better is offered.
    EXPECT_EQ(NLX_Dxva2ChooseDecoderMode(true, eAndF, mode), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(NLX_Dxva2ChooseRenderTarget(none, target), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(NLX_Dxva2ChooseConfiguration({}, chosen), NLX_STATUS_NO_MORE_ITEMS);
    const std::vector<M> compensation = {M::H264_A, M::H264_B, M::H264_C, M::H264_D};
    EXPECT_EQ(NLX_Dxva2ChooseDecoderMode(false, compensation, mode), NLX_STATUS_OPERATION_FAILED);
}

}  // namespace
