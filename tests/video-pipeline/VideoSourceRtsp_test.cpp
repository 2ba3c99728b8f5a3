// The RTSP source's pieces that need no server: the configuration bytes of
// the format parameters, picture types, and the memory sink's assembly of
// pictures, its JPEG header patch and its frame buffer growth.

#include <gtest/gtest.h>

#include <vector>

#include "support/LogCapture.h"
#include "video-pipeline/VideoSourceRTSP.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks, without a server, how format parameters become configuration bytes, how a picture's type
// is read from its first bytes, and how the memory sink turns received units into frames. The
// first two parts are tables run through free functions; this helper builds the subsession
// description they and the sink tests start from. The sink tests share a fixture that plays the
// network's part: it asks the sink for a buffer, fills it, reports the read, and then takes the
// finished frame. The source's output format carries the buffer size, so growth is observed there.
NLX_SdpSubsession Description(const std::string& codec,
                              std::vector<std::pair<std::string, std::string>> parameters) {
    NLX_SdpSubsession description;
    description.medium = "video";
    description.codec = codec;
    description.payloadType = 96;
    description.clockRate = 90000;
    description.formatParameters = std::move(parameters);
    return description;
}

// The H265 case lists its sets as PPS, VPS, SPS but expects VPS (40), SPS (42), PPS (44), so the
// output order is fixed and not that of the parameters. The MPEG-4 config is plain hex in either
// letter case and gets no added start code; for MJPEG a config is ignored.
TEST(RtspConfigurationTest, ParameterSetsGetStartCodes) {
    struct Case {
        int32_t sampleType;
        const char* codec;
        std::vector<std::pair<std::string, std::string>> parameters;
        Bytes expected;
    } const cases[] = {
        // "Z0IAHg==" = 67 42 00 1E, "aM4=" = 68 CE; trailing zeros are trimmed
        // ("Z0IA" = 67 42 00, "ZwA=" = 67 00)
        {NLX_SAMPLE_H264,
         "H264",
         {{"sprop-parameter-sets", "Z0IAHg==,aM4="}},
         {0, 0, 0, 1, 0x67, 0x42, 0x00, 0x1E, 0, 0, 0, 1, 0x68, 0xCE}},
        {NLX_SAMPLE_H264, "H264", {{"sprop-parameter-sets", "Z0IA"}}, {0, 0, 0, 1, 0x67, 0x42}},
        {NLX_SAMPLE_H264, "H264", {{"sprop-parameter-sets", "ZwA="}}, {0, 0, 0, 1, 0x67}},
        {NLX_SAMPLE_H264, "H264", {}, {}},
        {NLX_SAMPLE_H265,
         "H265",
         {{"sprop-pps", "RAE="}, {"sprop-vps", "QAE="}, {"sprop-sps", "QgE="}},
         {0, 0, 0, 1, 0x40, 0x01, 0, 0, 0, 1, 0x42, 0x01, 0, 0, 0, 1, 0x44, 0x01}},
        {NLX_SAMPLE_MPEG4, "MP4V-ES", {{"config", "000001B0f5"}}, {0, 0, 1, 0xB0, 0xF5}},
        {NLX_SAMPLE_MJPEG, "JPEG", {{"config", "00"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        const NLX_RtspSubsession subsession(Description(c.codec, c.parameters));
        // Starts with a stray byte so that the cases expecting nothing prove the old content is
        // cleared, not merely left unextended.
        Bytes bytes = {0xEE};
        NLX_RtspConfiguration(c.sampleType, subsession, bytes);
        EXPECT_EQ(bytes, c.expected);
    }
}

TEST(RtspConfigurationTest, PictureTypes) {
    struct Case {
        int32_t sampleType;
        Bytes data;
        // 0 stands for data too short to judge. That limit does not apply to MJPEG, where two
        // bytes already give a key picture.
        int32_t type;
    } const cases[] = {
        {NLX_SAMPLE_H264, {0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x65, 0x88}, NLX_PICTURE_KEY},
        {NLX_SAMPLE_H264, {0, 0, 0, 1, 0x06, 0x05, 0, 0, 0, 1, 0x41, 0x9A}, NLX_PICTURE_OTHER},
        {NLX_SAMPLE_H264, {0, 0, 1, 0x65}, 0},  // shorter than 5
        {NLX_SAMPLE_H265, {0, 0, 0, 1, 0x40, 0x01, 0, 0, 0, 1, 0x26, 0x01}, NLX_PICTURE_KEY},
        {NLX_SAMPLE_H265, {0, 0, 0, 1, 0x2A, 0x01, 0xAF}, NLX_PICTURE_OTHER},  // CRA
        {NLX_SAMPLE_H265, {0, 0, 0, 1, 0x02, 0x01, 0xD0}, NLX_PICTURE_OTHER},
        {NLX_SAMPLE_MJPEG, {0xFF, 0xD8}, NLX_PICTURE_KEY},
        {NLX_SAMPLE_MPEG4, {0, 0, 1, 0xB0, 0xF5}, NLX_PICTURE_KEY},
        {NLX_SAMPLE_MPEG4, {0, 0, 1, 0xB6, 0x10}, NLX_PICTURE_OTHER},
        {NLX_SAMPLE_MPEG4, {0, 0, 1}, 0},
    };
    // The failure message prints byte 4, the one behind a four-byte start code, and falls back to
    // byte 0 when the data is shorter, so the index stays in range for the two-byte MJPEG case.
    for (const Case& c : cases)
        EXPECT_EQ(NLX_DetectPictureType(c.sampleType, c.data.data(), c.data.size()), c.type)
            << c.sampleType << " " << int{c.data[4 < c.data.size() ? 4 : 0]};
}

class MemorySinkTest : public nlx_test::LogTest {
  protected:
    // Sets allocator and buffer size on the source before the sink is built on it. A failed
    // assertion leaves only this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Make(const char* codec, int32_t sampleType, int32_t bufferSize) {
        m_allocator.SetSurfaceMode(true);
        m_source.SetFrameAllocator(&m_allocator);
        m_source.GetOutputFormat().info.SetCompressed(sampleType, bufferSize);
        m_subsession = std::make_unique<NLX_RtspSubsession>(Description(codec, {}));
        ASSERT_EQ(m_subsession->Initiate(nullptr), 0);
        m_sink = std::make_unique<NLX_MemorySink>(m_source, *m_subsession, sampleType);
        ASSERT_TRUE(m_sink->ContinuePlaying());
    }
    // Acts as the RTP side for one unit. What exceeds the sink's remaining capacity is not copied
    // but reported as truncated: 3,000 bytes into 996 free ones give OnRead(996, 2004, 0, marker).
    // The marker closes the picture.
    void Read(const Bytes& unit, bool marker, size_t truncated = 0) {
        size_t capacity = 0;
        uint8_t* buffer = m_sink->GetBuffer(capacity);
        ASSERT_NE(buffer, nullptr);
        const size_t fits = std::min(capacity, unit.size());
        std::copy(unit.begin(), unit.begin() + static_cast<long>(fits), buffer);
        m_sink->OnRead(fits, truncated + unit.size() - fits, 0, marker);
    }
    // Returns an empty vector and leaves type untouched when no frame is ready. The bytes are
    // copied while the frame is locked, and the frame is released here, so each finished picture
    // can be fetched once.
    Bytes Ready(int32_t& type) {
        NLX_VideoFrame* frame = m_sink->TakeReadyFrame();
        if (frame == nullptr)
            return {};
        uint8_t* data = nullptr;
        NLX_VideoFormatInfo info;
        frame->Lock(data, info);
        Bytes bytes(data, data + frame->GetDataLength());
        frame->Unlock(data);
        type = frame->GetPictureType();
        frame->Release();
        return bytes;
    }
    void TearDown() override { m_sink.reset(); }

    NLX_VideoFrameAllocatorMemory m_allocator;
    NLX_VideoSourceRTSP m_source{nullptr};
    std::unique_ptr<NLX_RtspSubsession> m_subsession;
    std::unique_ptr<NLX_MemorySink> m_sink;
};

TEST_F(MemorySinkTest, NalUnitsOfAPictureFollowEachOtherBehindStartCodes) {
    ASSERT_NO_FATAL_FAILURE(Make("H264", NLX_SAMPLE_H264, 65536));
    Read({0x67, 0x42, 0x00}, false);
    EXPECT_FALSE(m_sink->HasReadyFrame());
    Read({0x65, 0x88, 0x80}, true);
    int32_t type = 0;
    EXPECT_EQ(Ready(type), (Bytes{0, 0, 0, 1, 0x67, 0x42, 0x00, 0, 0, 0, 1, 0x65, 0x88, 0x80}));
    EXPECT_EQ(type, NLX_PICTURE_KEY);
    // A second picture through the same sink must hold nothing of the first.
    Read({0x41, 0x9A}, true);
    EXPECT_EQ(Ready(type), (Bytes{0, 0, 0, 1, 0x41, 0x9A}));
    EXPECT_EQ(type, NLX_PICTURE_OTHER);
}

TEST_F(MemorySinkTest, ATruncatedPictureIsDroppedAndTheBufferDoubles) {
    log.ExpectErrors();
    ASSERT_NO_FATAL_FAILURE(Make("H264", NLX_SAMPLE_H264, 1000));
    Read(Bytes(3000, 0x41), true);
    int32_t type = 0;
    EXPECT_TRUE(Ready(type).empty());
    // 4 + 996 fitted: 2,004 truncated, twice that is more than twice 1,000
    EXPECT_EQ(m_source.GetOutputFormat().info.bufferSize, 4008);
    EXPECT_TRUE(log.Contains(L"MemSink - Truncated 2004 bytes"));
    EXPECT_TRUE(
        log.Contains(L"RTSP - Truncated 2004 bytes; buffer size changed from 1000 to 4008"));
    // The same unit now fits, as 4 + 3,000 = 3,004 bytes is below the new size of 4,008.
    Read(Bytes(3000, 0x41), true);
    EXPECT_EQ(Ready(type).size(), 3004u);
    EXPECT_FALSE(m_sink->HasOverflowed());
}

TEST_F(MemorySinkTest, TheBufferGrowsNoFurtherThanSixteenMebibytes) {
    log.ExpectErrors();
    ASSERT_NO_FATAL_FAILURE(Make("H264", NLX_SAMPLE_H264, 12 << 20));
    // 12 MiB less the 4-byte start code fits, so 1 MiB + 4 bytes are lost. Doubling would give 24
    // MiB, and the limit holds it at 16. This still counts as growth, not as overflow.
    Read(Bytes(13 << 20, 0x41), true);
    EXPECT_EQ(m_source.GetOutputFormat().info.bufferSize, int32_t{NLX_RTSP_MAX_FRAME_BUFFER});
    EXPECT_FALSE(m_sink->HasOverflowed());
    // Ten bytes above the limit, plus the start code, leave 14 bytes over with no room to grow,
    // which is what sets the overflow flag.
    Read(Bytes((16 << 20) + 10, 0x41), true);
    EXPECT_TRUE(m_sink->HasOverflowed());
    EXPECT_EQ(m_source.GetOutputFormat().info.bufferSize, int32_t{NLX_RTSP_MAX_FRAME_BUFFER});
    int32_t type = 0;
    EXPECT_TRUE(Ready(type).empty());
}

TEST_F(MemorySinkTest, AJpegHeaderFromTheExtensionReplacesTheRebuiltOne) {
    ASSERT_NO_FATAL_FAILURE(Make("JPEG", NLX_SAMPLE_MJPEG, 65536));
    Bytes extension(24);
    for (size_t i = 0; i < extension.size(); ++i) extension[i] = static_cast<uint8_t>(0xA0 + i);
    Bytes picture = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    // The 0x55 filler makes visible where the header patch ends.
    picture.resize(40, 0x55);
    // The pass without a matching extension comes second, so it also shows that the first
    // picture's header is not carried over to the next one.
    for (const bool withExtension : {true, false}) {
        SCOPED_TRACE(withExtension ? "with an extension" : "without");
        NLX_MemorySink::OnRtpHeaderExtension(m_sink.get(), withExtension ? 0xFFD8 : 0xABAC,
                                             extension.size(), extension.data());
        Read(picture, true);
        int32_t type = 0;
        Bytes expected = picture;
        if (withExtension) {
            expected[0] = 0xFF, expected[1] = 0xD8;
            // The two SOI bytes stay, and 18 of the extension's 24 bytes (A0 to B1) land at
            // offsets 2 to 19. The picture keeps its length of 40, and no start code is put before
            // it.
            std::copy(extension.begin(), extension.begin() + 18, expected.begin() + 2);
        }
        EXPECT_EQ(Ready(type), expected);
        EXPECT_EQ(type, NLX_PICTURE_KEY);
    }
}

}  // namespace
