// The camera data block: decoding its edge cases, and device states encoded
// and decoded again.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "camera/CameraParameters.h"
#include "protocols-cohu-pelco-ntcip/PelcoDSupport.h"
#include "support/LogCapture.h"

namespace {

using Block = std::array<uint8_t, NLX_PELCO_CAMERA_DATA_SIZE>;

// The decoded value numbers.
enum Item : size_t {
    // These numbers index the decoded values in the order the decoder appends them. The gaps at 5,
    // 6 and 18 are values that no test here looks at.
    kType = 0,
    kAutoFocus = 1,
    kAutoIris = 2,
    kBacklight = 3,
    kCompensationOn = 4,
    kPower = 7,
    kVideo = 8,
    kContrast = 9,
    kExposure = 10,
    kShutter = 11,
    kSlowLimit = 12,
    kSlowMode = 13,
    kIris = 14,
    kAgc = 15,
    kBrightness = 16,
    kCompensation = 17,
    kDayNight = 19,
    kIrCut = 20,
    kGain = 21,
    kWhiteBalance = 22,
    kDigitalZoom = 23,
    kStabilisation = 24,
    kDefog = 25,
    kWideDynamicRange = 26,
};

// Holds copies of what one decoding produced, because the message it came from ends with Decode.
struct Decoded {
    NLX_Status status;
    std::vector<uint32_t> values;
    std::wstring trace;
};

class PelcoDCameraDataTest : public nlx_test::LogTest {
  protected:
    PelcoDCameraDataTest() {
        // Two devices are prepared. The edge cases decode against this one, whose features a test
        // can change freely, and the round trip uses the camera, which also has feature 85 and so
        // reports contrast.
        device.features = {54, 55};
        NLX_CameraParameters& p = *camera.GetCameraParameters();
        // The spans of these ranges set how coarse the scaled values become. The round trip
        // repeats 17, 14, 31 and 15 as its step counts, so both places must change together.
        p.irisRange.Set(0, 17);
        p.exposureCompensationRange.Set(0, 14);
        p.brightnessRange.Set(0, 31);
        p.gainRange.Set(0, 15);
        p.maximumAgcRange.Set(0, 30);
        camera.SetFeatures({54, 55, 85});
    }
    // The camera is shut down while all members of the fixture still exist.
    ~PelcoDCameraDataTest() override { camera.Shutdown(); }

    Decoded Decode(NLX_MessageDevice& on, const Block& block) {
        // A new message for each call keeps the values and trace of an earlier decoding out of
        // this one.
        NLX_MessagePelcoD message;
        message.SetDevice(&on);
        Decoded d;
        d.status = NLX_MessagePelcoD::DecodeCameraData(message, block.data(), 17);
        d.values = nlx_test::Values(message);
        d.trace = message.GetTraceText();
        return d;
    }
    static Block With(std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
        Block block{};
        block[4] = 1;  // exposure Auto
        // Applied after the default, so an entry for byte 4 replaces the Auto exposure.
        for (const auto& [at, value] : bytes) block[at] = value;
        return block;
    }

    nlx_test::PelcoDevice device;
    nlx_test::PelcoCamera camera;
};

}  // namespace

TEST_F(PelcoDCameraDataTest, DecodingEdgeCases) {
    log.ExpectErrors();
    // Automatic shutter (flag bit 5) wins over the shutter code.
    Decoded d = Decode(device, With({{2, 0x60}, {5, 5}}));
    ASSERT_EQ(d.status, NLX_STATUS_OK);
    // Fatal, because the checks below index the vector directly.
    ASSERT_EQ(d.values.size(), NLX_PELCO_CAMERA_DATA_VALUES);
    EXPECT_EQ(d.values[kShutter], 0u);
    EXPECT_EQ(d.values[kSlowMode], 0u);
    // The shutter code 5 stays and only bit 5 is dropped from the flags (0x60 to 0x40). Now the
    // code counts: it gives 30, and slow mode turns on with it.
    d = Decode(device, With({{2, 0x40}, {5, 5}}));
    EXPECT_EQ(d.values[kShutter], 30u);
    EXPECT_EQ(d.values[kSlowMode], 1u);
    EXPECT_EQ(d.values[kPower], 1u);
    EXPECT_EQ(d.values[kVideo], 2u);  // feature 55: frozen

    // Byte 15 not reported: three substitutes, nothing traced.
    d = Decode(device, With({}));
    EXPECT_EQ(d.values[kStabilisation], 255u);
    EXPECT_EQ(d.values[kDefog], 0u);
    EXPECT_EQ(d.values[kWideDynamicRange], 0u);
    EXPECT_EQ(d.trace.find(L"<EIS="), std::wstring::npos);
    EXPECT_EQ(d.trace.find(L"<Defog="), std::wstring::npos);
    // 010 10 001: off, on, on.
    d = Decode(device, With({{15, 0x51}}));
    // Read from the low end, 0x51 has 001 for stabilisation off, 10 for defog on and 010 for wide
    // dynamic range on. The rows with 0x05 and 0xA0 further down each put a 5 into one of the two
    // three-bit fields.
    EXPECT_EQ(d.values[kStabilisation], 0u);
    EXPECT_EQ(d.values[kDefog], 1u);
    EXPECT_EQ(d.values[kWideDynamicRange], 1u);
    EXPECT_NE(d.trace.find(L"<EIS=Off><Defog=On><WideDynamicRange=On>"), std::wstring::npos);

    d = Decode(device, With({{14, 0xC1}}));
    // Byte 14 carries two values. The low four bits are the white balance code, here 1, which
    // decodes to 7, and the upper four, 0xC, give the digital zoom of 1200.
    EXPECT_EQ(d.values[kWhiteBalance], 7u);
    EXPECT_EQ(d.values[kDigitalZoom], 1200u);

    // Contrast 0 without feature 85 is not reported.
    EXPECT_EQ(d.values[kContrast], 128u);
    EXPECT_EQ(d.trace.find(L"<Contrast="), std::wstring::npos);

    // Unknown codes: their line and the substitute value.
    struct Unknown {
        size_t at;
        uint8_t value;
        size_t item;
        uint32_t substitute;
        const wchar_t* line;
    };
    const Unknown unknowns[] = {
        {14, 0x0C, kWhiteBalance, 7, L"CamDataGet - Unknown white balance mode 12; returning Auto"},
        {4, 10, kExposure, 0xFFFFFFFFu, L"CamDataGet - Unknown exposure mode 10"},
        {5, 7, kShutter, 0xFFFFFFFFu, L"CamDataGet - Unknown shutter speed 7"},
        {15, 0x05, kStabilisation, 0, L"CamDataGet - Unknown EIS state: 5; returning EIS Off"},
        {15, 0xA0, kWideDynamicRange, 0,
         L"CamDataGet - Unknown WideDynamicRange state: 5; returning WDR Off"},
    };
    for (const Unknown& u : unknowns) {
        SCOPED_TRACE(u.at);
        // Cleared for each row, so the expected line can only come from this decoding.
        log.Clear();
        Block block = With({});
        block[u.at] = u.value;
        d = Decode(device, block);
        EXPECT_EQ(d.status, NLX_STATUS_OK);
        EXPECT_EQ(d.values[u.item], u.substitute);
        EXPECT_TRUE(log.Contains(u.line));
    }

    // Without feature 54 no white balance; a short block is refused.
    device.features = {};
    EXPECT_EQ(Decode(device, With({{14, 0x01}})).values[kWhiteBalance], 0u);
    NLX_MessagePelcoD message;
    message.SetDevice(&device);
    // One byte less than the 17 a block needs. Decoding and encoding both refuse it, but with
    // different statuses.
    const uint8_t shortBlock[16] = {};
    EXPECT_EQ(NLX_MessagePelcoD::DecodeCameraData(message, shortBlock, 16),
              NLX_STATUS_COM_MESSAGE_BAD);
    uint8_t out[16];
    message.SetDevice(&camera);
    EXPECT_EQ(NLX_MessagePelcoD::EncodeCameraData(message, out, 16), NLX_STATUS_INVALID_PARAMETER);
    // The message went through both refused calls, so this shows that neither left a partial set
    // of values behind.
    EXPECT_EQ(message.GetResponseValueCount(), 0u);
}

// Device states through the block and back: what the block carries both ways
// comes back (scaled values within one step of their range), the one-way
// mappings as listed.
TEST_F(PelcoDCameraDataTest, DeviceStatesEncodedAndDecodedAgain) {
    struct State {
        int32_t autoFocus, autoIris, backlight, compensationMode, dayNight, shutter, power, video;
        int32_t contrast, exposure, slowShutter, iris, agc, brightness, compensation, irCut, gain;
        int32_t whiteBalance, digitalZoom, stabilisation, defog, wideDynamicRange;
        // What comes back where the mapping is one way.
        uint32_t slowLimitBack, whiteBalanceBack;
    };
    const State states[] = {
        {1, 1, 1, 1, 0, 0, 1, 1, 200, 0, 0, 0, 0, 0, 0, 0, 0, 7, 100, 0, 0, 0, 2, 7},
        {0, 0, 0, 0, 1, 30, 2, 2, 17, 8, 4, 255, 30, 255, 255, 255, 255, 9, 1200, 1, 1, 1, 4, 8},
        {1, 0, 0, 0, 2, 1000, 1, 1, 128, 3, 7, 100, 15, 128, 77, 64, 130, 15, 400, 2, 2, 3, 7, 15},
        {0, 1, 0, 1, 2, 120, 1, 2, 1, 5, 3, 33, 7, 9, 200, 201, 17, 11, 100, 2, 0, 2, 3, 11},
    };
    NLX_CameraParameters& p = *camera.GetCameraParameters();
    auto setting = [&](NLX_eCameraSetting s, int32_t v) { camera.GetSetting(s).value = v; };
    auto axis = [&](int32_t a, int32_t v) { camera.GetAxisStates()[a].position = v; };
    // Each row writes every setting and axis again, so nothing from the row before can slip into
    // the next block.
    for (const State& s : states) {
        SCOPED_TRACE(testing::Message() << "exposure " << s.exposure << " shutter " << s.shutter);
        p.autoFocus.value = s.autoFocus;
        p.autoIris.value = s.autoIris;
        setting(NLX_CS_BacklightCompensationMode, s.backlight);
        setting(NLX_CS_ExposureCompensationMode, s.compensationMode);
        setting(NLX_CS_DayNightMode, s.dayNight);
        setting(NLX_CS_ShutterSpeed, s.shutter);
        setting(NLX_CS_CameraPower, s.power);
        setting(NLX_CS_VideoOutput, s.video);
        setting(NLX_CS_ExposureMode, s.exposure);
        setting(NLX_CS_SlowShutter, s.slowShutter);
        setting(NLX_CS_MaximumAgc, s.agc);
        setting(NLX_CS_IrCutThreshold, s.irCut);
        setting(NLX_CS_WhiteBalanceMode, s.whiteBalance);
        setting(NLX_CS_ImageStabilization, s.stabilisation);
        setting(NLX_CS_DefogMode, s.defog);
        setting(NLX_CS_WideDynamicRange, s.wideDynamicRange);
        p.digitalZoomMaximum.value = s.digitalZoom;
        axis(NLX_CameraParameters::kContrast, s.contrast);
        axis(NLX_CameraParameters::kIris, s.iris);
        axis(NLX_CameraParameters::kBrightness, s.brightness);
        axis(NLX_CameraParameters::kExposureCompensation, s.compensation);
        axis(NLX_CameraParameters::kGain, s.gain);

        NLX_MessagePelcoD encoder;
        // The encoder takes its values from this camera, and the block is decoded against the same
        // one so that both directions use the same features and ranges.
        encoder.SetDevice(&camera);
        Block block{};
        ASSERT_EQ(NLX_MessagePelcoD::EncodeCameraData(encoder, block.data(), 17), NLX_STATUS_OK);
        const Decoded d = Decode(camera, block);
        ASSERT_EQ(d.status, NLX_STATUS_OK);
        const std::vector<uint32_t>& v = d.values;
        EXPECT_EQ(v[kAutoFocus], uint32_t(s.autoFocus));
        EXPECT_EQ(v[kAutoIris], uint32_t(s.autoIris));
        EXPECT_EQ(v[kBacklight], uint32_t(s.backlight));
        EXPECT_EQ(v[kCompensationOn], uint32_t(s.compensationMode));
        EXPECT_EQ(v[kDayNight], uint32_t(s.dayNight));
        EXPECT_EQ(v[kShutter], uint32_t(s.shutter));
        // Slow mode is not a field of its own in the table: it follows from the shutter, off at 0
        // and on at any other speed.
        EXPECT_EQ(v[kSlowMode], s.shutter == 0 ? 0u : 1u);
        EXPECT_EQ(v[kPower], uint32_t(s.power));
        EXPECT_EQ(v[kVideo], uint32_t(s.video));
        EXPECT_EQ(v[kContrast], uint32_t(s.contrast));
        EXPECT_EQ(v[kExposure], uint32_t(s.exposure));
        EXPECT_EQ(v[kSlowLimit], s.slowLimitBack);
        EXPECT_EQ(v[kWhiteBalance], s.whiteBalanceBack);
        EXPECT_EQ(v[kDigitalZoom], uint32_t(s.digitalZoom));
        EXPECT_EQ(v[kStabilisation], uint32_t(s.stabilisation));
        EXPECT_EQ(v[kDefog], uint32_t(s.defog));
        EXPECT_EQ(v[kWideDynamicRange], uint32_t(s.wideDynamicRange));
        // Scaled: within one step of the device's range.
        auto near = [](uint32_t back, int32_t value, int32_t steps) {
            // The tolerance is one step on the 0 to 255 scale, plus one for what the integer
            // division drops. With 17 steps that is 15 + 1, so an iris of 100 may come back as 90
            // or 105. The cast comes first because an unsigned difference would wrap when the
            // returned value is the smaller one.
            return std::abs(static_cast<int32_t>(back) - value) <= 255 / steps + 1;
        };
        EXPECT_TRUE(near(v[kIris], s.iris, 17)) << v[kIris];
        EXPECT_TRUE(near(v[kBrightness], s.brightness, 31)) << v[kBrightness];
        EXPECT_TRUE(near(v[kCompensation], s.compensation, 14)) << v[kCompensation];
        EXPECT_TRUE(near(v[kGain], s.gain, 15)) << v[kGain];
        EXPECT_TRUE(near(v[kIrCut], s.irCut, 127)) << v[kIrCut];
        // The gain limit is given in the units of its own range, 0 to 30, not on the 255 scale, so
        // it has a fixed tolerance of 2.
        EXPECT_LE(std::abs(static_cast<int32_t>(v[kAgc]) - s.agc), 2) << v[kAgc];
    }
}
