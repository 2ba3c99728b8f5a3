#include "deviceprops/DevicePropertiesVideoOutput.h"

#include <gtest/gtest.h>

#include "GroupTestUtil.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadGroup;
using nlx_test::WriteGroup;

// The written text without the writer's line breaks and indentation.
std::string Compact(const std::string& text) {
    std::string out;
    bool lineStart = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            lineStart = true;
            continue;
        }
        if (lineStart && c == ' ')
            continue;
        lineStart = false;
        out.push_back(c);
    }
    return out;
}

class VideoOutputTest : public nlx_test::LogTest {};

NLX_Status ReadDisplay(NLX_DevicePropertiesVideoDisplay& display, const std::string& children) {
    return ReadGroup<NLX_TokenVideoDisplay>(display,
                                            "<display id=\"d\">" + children + "</display>");
}

TEST_F(VideoOutputTest, DisplayDefaultsWriteAndReadBack) {
    NLX_DevicePropertiesVideoDisplay display;
    EXPECT_EQ(display.GetOutputType(), 1);
    EXPECT_TRUE(display.IsEnabled());
    EXPECT_EQ(display.GetFrameRate().GetNumerator(), 1);
    EXPECT_EQ(display.GetFrameRate().GetDenominator(), 1);
    display.SetId(L"VideoDisplay_0");
    // the default overlay flags write no element
    EXPECT_EQ(Compact(WriteGroup(display)),
              "<display id=\"VideoDisplay_0\"><source></source><resolution>720x480</resolution>"
              "<frameratenofm>1,1</frameratenofm><overlaymode>on</overlaymode></display>");

    display.SetSourceId(L"VideoSource_1");
    EXPECT_FALSE(display.IsEnabled());
    display.SetResolution(4);
    display.SetOverlayMode(0);
    display.SetFrameRate(NLX_FrameRate(15, 30));
    display.SetOverlayFlags({1, 7});
    const std::string text = WriteGroup(display);
    EXPECT_FALSE(display.IsModified(false));
    EXPECT_NE(text.find("<overlayflags>&quot;1&quot;, &quot;7&quot;</overlayflags>"),
              std::string::npos)
        << text;

    NLX_DevicePropertiesVideoDisplay copy;
    ASSERT_EQ(ReadGroup<NLX_TokenVideoDisplay>(copy, text), 0);
    EXPECT_EQ(copy.GetSourceId(), L"VideoSource_1");
    EXPECT_FALSE(copy.IsEnabled());
    EXPECT_EQ(copy.GetResolution(), 4);
    EXPECT_EQ(copy.GetOverlayMode(), 0);
    EXPECT_EQ(copy.GetFrameRate().GetNumerator(), 15);
    EXPECT_EQ(copy.GetOverlayFlags(), (std::vector<uint32_t>{1, 7}));
    EXPECT_EQ(WriteGroup(copy), text);

    // an empty list is written and read back empty
    copy.SetOverlayFlags({});
    const std::string empty = WriteGroup(copy);
    NLX_DevicePropertiesVideoDisplay again;
    ASSERT_EQ(ReadGroup<NLX_TokenVideoDisplay>(again, empty), 0);
    EXPECT_TRUE(again.GetOverlayFlags().empty()) << empty;
}

TEST_F(VideoOutputTest, DisplayFrameRatesOldAndNew) {
    struct Case {
        const char* element;
        int32_t n, m;
    };
    const Case cases[] = {
        {"<frameratenofm>0,30</frameratenofm>", 1, 30},  // N raised to 1
        {"<frameratenofm>40,30</frameratenofm>", 1, 1},  // N above M
        {"<frameratenofm>300,500</frameratenofm>", 1, 1},
        {"<framerate>15</framerate>", 15, 30},
        {"<framerate>1</framerate>", 1, 30},
        {"<framerate>25</framerate>", 30, 30},  // not in the table
    };
    for (const Case& c : cases) {
        NLX_DevicePropertiesVideoDisplay display;
        ASSERT_EQ(ReadDisplay(display, c.element), 0) << c.element;
        EXPECT_EQ(display.GetFrameRate().GetNumerator(), c.n) << c.element;
        EXPECT_EQ(display.GetFrameRate().GetDenominator(), c.m) << c.element;
    }
    log.ExpectErrors();
    NLX_DevicePropertiesVideoDisplay display;
    EXPECT_EQ(ReadDisplay(display, "<frameratenofm>30</frameratenofm>"), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(ReadDisplay(display, "<unknown/>"), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadDisplay(display, "<overlayflags>\"1\", \"99999999999\"</overlayflags>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(VideoOutputTest, DisplayEnabledFlagAndUnknownNames) {
    struct Case {
        const char* children;
        bool enabled;
    };
    const Case cases[] = {
        {"", true},
        {"<source>s</source>", false},
        {"<source>s</source><enabled>true</enabled>", true},
        {"<enabled>true</enabled><source>s</source>", false},
        {"<enabled>yes</enabled>", false},
    };
    for (const Case& c : cases) {
        NLX_DevicePropertiesVideoDisplay display;
        ASSERT_EQ(ReadDisplay(display, c.children), 0);
        EXPECT_EQ(display.IsEnabled(), c.enabled) << c.children;
    }
    NLX_DevicePropertiesVideoDisplay display;
    ASSERT_EQ(ReadDisplay(display, "<resolution>1x1</resolution><overlaymode>x</overlaymode>"), 0);
    EXPECT_EQ(display.GetResolution(), -1);
    EXPECT_EQ(display.GetOverlayMode(), -1);
    int32_t w = 1, h = 1;
    log.ExpectErrors();
    display.GetResolutionSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_NE(WriteGroup(display).find("<resolution>?\?\?</resolution>"), std::string::npos);
}

TEST_F(VideoOutputTest, ProfileWritesEveryIdAndCopies) {
    NLX_DevicePropertiesVideoProfile profile;
    profile.SetId(L"VideoStream_0");
    EXPECT_EQ(Compact(WriteGroup(profile)),
              "<profile id=\"VideoStream_0\"><source></source><encoder></encoder><ptz></ptz>"
              "<metadata></metadata></profile>");
    profile.SetSourceId(L"a");
    profile.SetEncoderId(L"b");
    profile.SetPtzId(L"c");
    profile.SetMetadataId(L"d");
    const std::string text = WriteGroup(profile);

    NLX_DevicePropertiesVideoProfile copy;
    copy.SetPtzId(L"old");
    ASSERT_EQ(ReadGroup<NLX_TokenVideoProfile>(copy, "<profile><source>a</source></profile>"), 0);
    EXPECT_EQ(copy.GetPtzId(), L"");  // emptied before the read
    ASSERT_EQ(ReadGroup<NLX_TokenVideoProfile>(copy, text), 0);
    std::unique_ptr<NLX_DevicePropertiesBase> clone(copy.Clone());
    auto& cloned = static_cast<NLX_DevicePropertiesVideoProfile&>(*clone);
    EXPECT_EQ(cloned.GetMetadataId(), L"d");
    EXPECT_EQ(cloned.GetEncoderId(), L"b");
    EXPECT_EQ(WriteGroup(cloned), text);
}

// ---- encoder stream

NLX_Status ReadStream(NLX_DevicePropertiesVideoStreaming& stream, const std::string& children) {
    return ReadGroup<NLX_TokenVideoStreaming>(stream, "<encoder>" + children + "</encoder>");
}

TEST_F(VideoOutputTest, StreamBitRateLimitsFollowTheMode) {
    NLX_DevicePropertiesVideoStreaming stream;
    EXPECT_EQ(stream.GetBitRate(), 1000);
    EXPECT_EQ(stream.GetBitRateMinimum(), 5);
    EXPECT_EQ(stream.GetBitRateMaximum(), 3000);
    stream.SetBitRateMode(1);
    EXPECT_EQ(stream.GetBitRate(), 1000);
    stream.SetBitRate(9000);
    EXPECT_EQ(stream.GetBitRate(), 8000);
    stream.SetBitRateMode(0);
    EXPECT_EQ(stream.GetBitRate(), 3000);
    stream.SetBitRate(1);
    EXPECT_EQ(stream.GetBitRate(), 5);
    stream.SetIdrInterval(-5);
    EXPECT_EQ(stream.GetIdrInterval(), 0);
}

TEST_F(VideoOutputTest, NewStreamsTakeTheCameraTypesDefaults) {
    struct Case {
        uint32_t type;
        int32_t codec;
        int32_t resolution;
        int32_t bitRate;
        int32_t constantMaximum;
    };
    const Case cases[] = {
        {6, 2, 0, 1000, 3000},   {9, 3, 0, 4000, 16000},  {9, 2, 4, 4000, 16000},
        {9, 4, 4, 4000, 16000},  {28, 4, 4, 2000, 16000}, {31, 2, 4, 4000, 16000},
        {25, 3, 4, 2000, 16000}, {22, 4, 0, 1000, 3000},
    };
    for (const Case& c : cases) {
        NLX_DevicePropertiesVideoStreaming stream;
        stream.SetVideoCodec(c.codec);
        stream.SetModified(false);
        stream.SetCameraType(c.type);  // no edit of its own
        EXPECT_EQ(stream.GetResolution(), c.resolution) << c.type << "/" << c.codec;
        EXPECT_EQ(stream.GetBitRate(), c.bitRate) << c.type << "/" << c.codec;
        EXPECT_EQ(stream.GetBitRateMaximum(), c.constantMaximum);
        EXPECT_FALSE(stream.IsModified(false));
    }
}

TEST_F(VideoOutputTest, CameraTypeClampsValuesAStreamAlreadyHolds) {
    NLX_DevicePropertiesVideoStreaming stream;
    ASSERT_EQ(ReadStream(stream, "<resolution>1280x720</resolution><bitrate>20000</bitrate>"), 0);
    EXPECT_EQ(stream.GetBitRate(), 20000);  // reading does not clamp
    stream.SetCameraType(9);
    EXPECT_EQ(stream.GetBitRate(), 16000);
    EXPECT_EQ(stream.GetResolution(), 5);
    EXPECT_TRUE(log.Contains(L"Invalid bit rate 20000; setting to maximum: 16000"));

    // back to a smaller type: kept within its limits
    stream.SetCameraType(6);
    EXPECT_EQ(stream.GetBitRate(), 3000);

    // a type without rules keeps the limits it has
    NLX_DevicePropertiesVideoStreaming other;
    ASSERT_EQ(ReadStream(other, "<bitrate>20000</bitrate>"), 0);
    other.SetCameraType(20);
    EXPECT_EQ(other.GetBitRate(), 3000);
    EXPECT_TRUE(log.Contains(L"Invalid bit rate 20000; setting to maximum: 3000"));

    // a user's bit rate also survives a type change
    NLX_DevicePropertiesVideoStreaming edited;
    edited.SetBitRate(2500);
    edited.SetCameraType(9);
    EXPECT_EQ(edited.GetBitRate(), 2500);
}

TEST_F(VideoOutputTest, StreamRoundTripByCodec) {
    NLX_DevicePropertiesVideoStreaming stream;
    stream.SetId(L"VideoEncoder_0");
    stream.SetName(L"Video Encoder 1");
    stream.SetCameraType(9);
    stream.SetBitRateMode(1);
    stream.SetBitRate(6000);
    stream.SetSliceMode(2);
    stream.SetTransmitMode(1);
    NLX_Address group;
    ASSERT_EQ(group.Parse(L"239.1.2.3:5000"), 0);
    stream.SetDestination(group);
    stream.SetContainer(1);
    stream.SetOverlayFlags({3});
    stream.SetFrameRate(NLX_FrameRate(15, 30));
    const std::string text = WriteGroup(stream);
    EXPECT_EQ(
        Compact(text),
        "<encoder id=\"VideoEncoder_0\" name=\"Video Encoder 1\">"
        "<resolution>1920x1080</resolution><frameratenofm>15,30</frameratenofm>"
        "<overlaymode>on</overlaymode><transmitmode>multicast</transmitmode>"
        "<destination>239.1.2.3:5000</destination><videocodec>H264</videocodec>"
        "<videocodecprofile>High</videocodecprofile><container>mpeg2ts</container>"
        "<bitrate>6000</bitrate><bitratemode>variable</bitratemode>"
        "<idrinterval>30</idrinterval><quality>30</quality>"
        "<slicemode>MacroBlock</slicemode><overlayflags>&quot;3&quot;</overlayflags></encoder>");
    NLX_DevicePropertiesVideoStreaming copy;
    ASSERT_EQ(ReadGroup<NLX_TokenVideoStreaming>(copy, text), 0);
    EXPECT_EQ(WriteGroup(copy), text);

    // MJPEG writes only the quality of the rate fields; the others stay as they were
    NLX_DevicePropertiesVideoStreaming mjpeg;
    mjpeg.SetVideoCodec(3);
    mjpeg.SetQuality(70);
    const std::string jpeg = WriteGroup(mjpeg);
    EXPECT_EQ(jpeg.find("<bitrate>"), std::string::npos);
    EXPECT_EQ(jpeg.find("<idrinterval>"), std::string::npos);
    EXPECT_EQ(jpeg.find("videocodecprofile"), std::string::npos);
    NLX_DevicePropertiesVideoStreaming target;
    target.SetBitRate(2222);
    ASSERT_EQ(ReadGroup<NLX_TokenVideoStreaming>(target, jpeg), 0);
    EXPECT_EQ(target.GetBitRate(), 2222);
    EXPECT_EQ(target.GetQuality(), 70);
    EXPECT_EQ(target.GetVideoCodecProfile(), -1);
}

TEST_F(VideoOutputTest, StreamReadRepairsWhatDoesNotFit) {
    log.ExpectErrors();
    struct Case {
        const char* children;
        const wchar_t* message;  // null: no repair
        int32_t codec, profile, sliceMode, container;
    };
    const Case cases[] = {
        {"<videocodec>MPEG2</videocodec>", L"Invalid codec: 5; using H.264", 2, 2, 0, 0},
        {"<videocodec>VP9</videocodec>", L"Invalid codec: 0; using H.264", 2, 2, 0, 0},
        {"<videocodecprofile>Main</videocodecprofile><videocodec>H264</videocodec>", nullptr, 2, 2,
         0, 0},  // the codec resets a profile read before it
        {"<videocodec>H264</videocodec><videocodecprofile>Main</videocodecprofile>", nullptr, 2, 1,
         0, 0},
        {"<videocodec>H265</videocodec><slicemode>Packet</slicemode>", nullptr, 4, 4, 1, 0},
        {"<videocodec>MPEG4</videocodec><slicemode>Packet</slicemode>",
         L"Invalid MPEG-4 slice mode: 1; using single-slice mode", 1, 3, 0, 0},
        {"<videocodec>H265</videocodec><videocodecprofile>High</videocodecprofile>",
         L"Invalid H.265 profile: 2; using default profile", 4, 4, 0, 0},
        {"<videocodec>MJPEG</videocodec><container>mpeg2ts</container>",
         L"Invalid MJPEG/MPEG-4/H.265 container: 1; using default container", 3, -1, 0, 0},
        {"<videocodec>MJPEG</videocodec><videocodecprofile>Main</videocodecprofile>",
         L"Invalid MJPEG profile: 1; no profile supported", 3, 1, 0, 0},
        {"<videocodec>H264</videocodec><container>mpeg2ts-udp</container>", nullptr, 2, 2, 0, 3},
    };
    for (const Case& c : cases) {
        log.Clear();
        NLX_DevicePropertiesVideoStreaming stream;
        ASSERT_EQ(ReadStream(stream, c.children), 0) << c.children;
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << c.children;
        else
            EXPECT_TRUE(log.EntriesOfType(NLX_LOG_ERROR).empty()) << c.children;
        EXPECT_EQ(stream.GetVideoCodec(), c.codec) << c.children;
        EXPECT_EQ(stream.GetVideoCodecProfile(), c.profile) << c.children;
        EXPECT_EQ(stream.GetSliceMode(), c.sliceMode) << c.children;
        EXPECT_EQ(stream.GetContainer(), c.container) << c.children;
    }

    // a multicast stream needs a group address; a unicast one keeps its target
    NLX_DevicePropertiesVideoStreaming stream;
    ASSERT_EQ(ReadStream(stream,
                         "<transmitmode>multicast</transmitmode>"
                         "<destination>192.168.1.10</destination>"),
              0);
    EXPECT_FALSE(stream.GetDestination().IsSet());
    EXPECT_TRUE(log.Contains(
        L"Invalid multicast address '192.168.1.10'; using default random SSM address"));
    NLX_DevicePropertiesVideoStreaming unicast;
    ASSERT_EQ(ReadStream(unicast, "<destination>192.168.1.10</destination>"), 0);
    EXPECT_EQ(unicast.GetDestination().GetText(), L"192.168.1.10");

    // legacy frame rates, unchecked numbers, and failures
    ASSERT_EQ(ReadStream(stream, "<framerate>15</framerate><idrinterval>-5</idrinterval>"), 0);
    EXPECT_EQ(stream.GetFrameRate().GetNumerator(), 15);
    EXPECT_EQ(stream.GetFrameRate().GetDenominator(), 30);
    EXPECT_EQ(stream.GetIdrInterval(), -5);
    ASSERT_EQ(ReadStream(stream, "<framerate>7</framerate>"), 0);
    EXPECT_EQ(stream.GetFrameRate().GetNumerator(), 30);
    EXPECT_EQ(ReadStream(stream, "<encoder/>"), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadStream(stream, "<destination>not an address</destination>"),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_FALSE(stream.GetDestination().IsSet());
}

}  // namespace
