// The decoder stage on ffmpeg-made H.264 access units: the status line, a
// change of picture size in mid-stream, and hardware decoding asked for
// where there is none.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "comms/peer/PeerProcess.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoDecoder.h"
#include "video-pipeline/peer/VideoSourceTestKit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The access units of an Annex B stream made with access unit delimiters.
std::vector<Bytes> AccessUnits(const Bytes& stream) {
    // A four-byte start code followed by the header byte of an access unit delimiter, NAL unit
    // type 9.
    const Bytes delimiter = {0, 0, 0, 1, 0x09};
    std::vector<size_t> starts;
    // The step by one after a hit keeps the search from finding the same delimiter again. The end
    // is tested before the step, so the iterator isn't moved past it.
    for (auto at = stream.begin();
         (at = std::search(at, stream.end(), delimiter.begin(), delimiter.end())) != stream.end();
         ++at)
        starts.push_back(static_cast<size_t>(at - stream.begin()));
    // Each unit runs from its delimiter up to the next one, and the last runs to the end of the
    // stream. Starts at 0 and 700 in 1000 bytes give units of 700 and 300 bytes. Bytes ahead of
    // the first delimiter are dropped, and a stream without delimiters gives no units.
    std::vector<Bytes> units;
    for (size_t i = 0; i < starts.size(); ++i)
        units.emplace_back(stream.begin() + static_cast<long>(starts[i]),
                           i + 1 < starts.size() ? stream.begin() + static_cast<long>(starts[i + 1])
                                                 : stream.end());
    return units;
}

// Drives the decoder by hand: compressed units enter in frames from m_input, decoded pictures
// leave in frames from m_output, and the recording stage, scene and callback keep what the decoder
// passes on. No decoder thread is started here; each Feed call makes one step.
class VideoDecoderPeerTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_VideoApiFFmpegStartup();
        m_input.SetSurfaceMode(true);
        m_output.SetSurfaceMode(true);
        m_decoder.SetStatusScene(&m_scene);
        m_decoder.SetCallback(&m_callback);
        m_decoder.AddOutput(&m_stage);
        m_decoder.SetFrameAllocator(&m_output);
    }
    void TearDown() override { m_decoder.SetState(NLX_VIDEO_REQUEST_STOP); }

    // Encodes a test pattern and cuts it into access units. The size is part of the file name, so
    // two clips of one test don't overwrite each other. The aud=1 setting is essential: it makes
    // x264 write the delimiters that AccessUnits looks for. The tests use the number of units to
    // check that the clip was made.
    std::vector<Bytes> Clip(const std::string& size, int frames) {
        const std::string path = m_folder / ("clip" + size + ".h264");
        EXPECT_EQ(nlx_test::RunProgram({"ffmpeg",
                                        "-nostdin",
                                        "-v",
                                        "error",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "testsrc2=size=" + size + ":rate=25",
                                        "-frames:v",
                                        std::to_string(frames),
                                        "-c:v",
                                        "libx264",
                                        "-pix_fmt",
                                        "yuv420p",
                                        "-x264-params",
                                        "aud=1",
                                        "-bsf:v",
                                        "h264_mp4toannexb",
                                        "-f",
                                        "h264",
                                        path}),
                  0);
        std::ifstream in(path, std::ios::binary);
        return AccessUnits(Bytes(std::istreambuf_iterator<char>(in), {}));
    }
    // One access unit through the queue and one step.
    NLX_Status Feed(const Bytes& unit, int64_t time) {
        NLX_VideoFormatInfo info;
        // The capacity of 1 MiB has to hold a whole access unit, since CopyIn is expected to take
        // it in one piece.
        info.SetCompressed(NLX_SAMPLE_H264, 1 << 20);
        NLX_VideoFrame* frame = nullptr;
        EXPECT_EQ(m_input.AllocateFrame(0, info, false, frame), 0);
        EXPECT_EQ(frame->CopyIn(unit.data(), static_cast<uint32_t>(unit.size()), time), 0);
        m_decoder.QueueFrame(nullptr, frame);
        // Gives up the reference obtained from AllocateFrame. After this the method doesn't touch
        // the frame again; the step works from the decoder's queue.
        frame->Release();
        return m_decoder.RunStep();
    }
    // One and the same entry must match in both text and hiding time; a right text shown for
    // another duration doesn't count.
    bool Shown(const std::wstring& text, uint32_t hideAfterMs) {
        for (const auto& shown : m_scene.ShownTexts())
            if (shown.text == text && shown.hideAfterMs == hideAfterMs)
                return true;
        return false;
    }

    nlx_test::TempFolder m_folder;
    NLX_VideoFrameAllocatorMemory m_input, m_output;
    nlx_test::RecordingStatusScene m_scene;
    nlx_test::RecordingCallback m_callback;
    nlx_test::RecordingStage m_stage;
    // Declared last and so destroyed first, while the allocators and recorders it was given in
    // SetUp still exist.
    NLX_VideoDecoder m_decoder{nullptr};
};

TEST_F(VideoDecoderPeerTest, ASizeChangeInMidStreamGivesANewFormatAndStatusLine) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    const std::vector<Bytes> small = Clip("320x240", 10), large = Clip("640x480", 10);
    ASSERT_EQ(small.size(), 10u);
    ASSERT_EQ(large.size(), 10u);
    // No width or height is filled in, so the sizes checked below have to come out of the stream
    // itself. The bit rate is what appears as 500Kbps in the status line.
    NLX_VideoComponentFormat format;
    format.info.SetCompressed(NLX_SAMPLE_H264, 1 << 20);
    format.bitRate = 500;
    ASSERT_EQ(m_decoder.SetInputFormat(nullptr, format), 0);

    int64_t time = 0;
    // At 25 pictures a second, one picture lasts 40000 microseconds. The first unit gets 40000 and
    // the tenth 400000; the larger clip carries on at 440000, so the times keep rising across the
    // change.
    for (const Bytes& unit : small) Feed(unit, time += 40000);
    EXPECT_TRUE(Shown(L"H.264 320x240 500Kbps/SW Decode", 5000));
    const size_t smallFrames = m_stage.FrameCount();
    // Only half of the ten pictures are required at this point, because a decoder may hold some
    // back until more input arrives.
    EXPECT_GE(smallFrames, 5u);
    // Asserted rather than expected, because taking the last element of an empty list would be
    // undefined.
    ASSERT_FALSE(m_stage.Formats().empty());
    const NLX_VideoFormatInfo first = m_stage.Formats().back().info;
    EXPECT_EQ(first.width, 320);
    EXPECT_EQ(first.height, 240);
    EXPECT_EQ(first.pixelFormat, NLX_PF_YUV_420_PLANAR);

    for (const Bytes& unit : large) Feed(unit, time += 40000);
    EXPECT_TRUE(Shown(L"H.264 640x480 500Kbps/SW Decode", 5000));
    EXPECT_EQ(m_decoder.GetStatusLine(), L"H.264 640x480 500Kbps/SW Decode");
    const NLX_VideoFormatInfo second = m_stage.Formats().back().info;
    EXPECT_EQ(second.width, 640);
    EXPECT_EQ(second.height, 480);
    // No picture is lost at the change, none is held back for good.
    EXPECT_GE(m_stage.FrameCount(), smallFrames + 8);
    // Every output frame went back to the pool.
    EXPECT_EQ(m_output.GetFramesInUse(), 0);
}

TEST_F(VideoDecoderPeerTest, HardwareDecodingWithoutAnAdapterStaysInSoftware) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    log.ExpectErrors();  // the set-up failure is an error line
    const std::vector<Bytes> units = Clip("320x240", 6);
    // The format is built in a lambda called on the spot. It leaves the bit rate unset, which is
    // why the status line expected at the end has no Kbps part.
    ASSERT_EQ(m_decoder.SetInputFormat(nullptr,
                                       [] {
                                           NLX_VideoComponentFormat format;
                                           format.info.SetCompressed(NLX_SAMPLE_H264, 1 << 20);
                                           return format;
                                       }()),
              0);
    // One unit goes through in software first, so the switch to hardware is asked for in a running
    // stream.
    Feed(units[0], 1);
    m_decoder.SetHardwareDecode(true);
    // Checked before any further unit is fed: the set-up is tried, and its failure logged, within
    // SetHardwareDecode itself.
    EXPECT_TRUE(log.Contains(L"Hardware accelerated decoding setup failed: "));
    for (size_t i = 1; i < units.size(); ++i) Feed(units[i], static_cast<int64_t>(i) + 1);
    // The request is taken back in the steps that follow, and decoding goes on from the same
    // stream. Both the flag and the status line must then agree that software is in use.
    EXPECT_TRUE(log.Contains(L"VideoDec - Hardware accel state change 1 -> 0"));
    EXPECT_FALSE(m_decoder.IsHardwareDecode());
    EXPECT_EQ(m_decoder.GetStatusLine(), L"H.264 320x240/SW Decode");
    // Half of the six pictures are enough, which leaves room for ones the decoder still holds
    // back.
    EXPECT_GE(m_stage.FrameCount(), 3u);
}

}  // namespace
