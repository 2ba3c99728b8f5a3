// Request frames by identifier, in both variants: samples and boundaries of
// the identifier table, the refusals, and the operations Pelco D has no
// command for.

#include <gtest/gtest.h>

#include "camera/CameraParameters.h"
#include "core/Log.h"
#include "protocols-cohu-pelco-ntcip/PelcoDSupport.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using nlx_test::Bytes;

struct FrameCase {
    int32_t protocol;
    int32_t id;
    std::vector<uint32_t> args;
    Bytes frame;
    std::wstring trace;
};

constexpr int32_t D = NLX_PROTOCOL_PELCO_D;
constexpr int32_t P = NLX_PROTOCOL_PELCO_P;

uint32_t Neg(int32_t v) {
    return static_cast<uint32_t>(v);
}

// clang-format off
const FrameCase kFrames[] = {
    {D, 36, {9000}, {0xFF, 0x01, 0x00, 0x4B, 0x23, 0x28, 0x97}, L"<PanSet><9000>"},
    {P, 36, {9000}, {0xA0, 0x00, 0x00, 0x4B, 0x23, 0x28, 0xAF, 0x4F}, L"<PanSet><9000>"},
    {D, 36, {Neg(-1)}, {0xFF, 0x01, 0x00, 0x4B, 0x8C, 0x9F, 0x77}, L"<PanSet><35999>"},
    {D, 36, {36000}, {0xFF, 0x01, 0x00, 0x4B, 0x00, 0x00, 0x4C}, L"<PanSet><0>"},
    {D, 36, {71999}, {0xFF, 0x01, 0x00, 0x4B, 0x8C, 0x9F, 0x77}, L"<PanSet><35999>"},
    {D, 49, {}, {0xFF, 0x01, 0x00, 0x53, 0x00, 0x00, 0x54}, L"<TiltGet>"},
    {P, 49, {}, {0xA0, 0x00, 0x00, 0x53, 0x00, 0x00, 0xAF, 0x5C}, L"<TiltGet>"},
    {D, 48, {Neg(-500)}, {0xFF, 0x01, 0x00, 0x4D, 0xFE, 0x0C, 0x58}, L"<TiltSet><-500>"},
    // command 2 of 0x80 and above moves its top bit into byte 2 in Pelco P
    {D, 180, {}, {0xFF, 0x01, 0x00, 0xA1, 0x00, 0x00, 0xA2}, L"<WhiteBalanceModeGet>"},
    {P, 180, {}, {0xA0, 0x00, 0x01, 0x21, 0x00, 0x00, 0xAF, 0x2F}, L"<WhiteBalanceModeGet>"},
    {P, 179, {7}, {0xA0, 0x00, 0x00, 0x33, 0x00, 0x01, 0xAF, 0x3D}, L"<WhiteBalance=Auto>"},
    {D, 179, {9}, {0xFF, 0x01, 0x00, 0x33, 0x00, 0x08, 0x3C}, L"<WhiteBalance=AutoMercuryVapor>"},
    {D, 66, {100}, {0xFF, 0x01, 0x00, 0x4F, 0x08, 0x89, 0xE1}, L"<ZoomPosSet><2185><1x>"},
    {D, 66, {Neg(-5)}, {0xFF, 0x01, 0x00, 0x4F, 0x08, 0x89, 0xE1}, L"<ZoomPosSet><2185><1x>"},
    {D, 66, {3000}, {0xFF, 0x01, 0x00, 0x4F, 0xFF, 0xFF, 0x4E}, L"<ZoomPosSet><65535><30x>"},
    {D, 66, {6000}, {0xFF, 0x01, 0x00, 0x4F, 0xFF, 0xFF, 0x4E}, L"<ZoomPosSet><65535><60x>"},
    {D, 274, {65535}, {0xFF, 0x01, 0x00, 0x25, 0x00, 0x02, 0x28}, L"<ZoomSpeedSet><2>"},
    {D, 274, {Neg(-30000)}, {0xFF, 0x01, 0x00, 0x25, 0x00, 0x01, 0x27}, L"<ZoomSpeedSet><1>"},
    {D, 72, {100}, {0xFF, 0x01, 0x00, 0x03, 0x00, 0x57, 0x5B}, L"<MaxDigitalZoomSet><1X>"},
    {D, 72, {1200}, {0xFF, 0x01, 0x00, 0x03, 0x00, 0x56, 0x5A}, L"<MaxDigitalZoomSet><12X>"},
    {D, 83, {0}, {0xFF, 0x01, 0x00, 0x2D, 0x00, 0x02, 0x30}, L"<ManualIris>"},
    {D, 99, {5}, {0xFF, 0x01, 0x00, 0x2B, 0x00, 0x01, 0x2D}, L"<AutoFocus>"},
    {D, 128, {4}, {0xFF, 0x01, 0x00, 0x03, 0x00, 0x05, 0x09}, L"<SavePreset><5>"},
    {D, 129, {0}, {0xFF, 0x01, 0x00, 0x07, 0x00, 0x01, 0x09}, L"<GotoPreset><1>"},
    {D, 147, {}, {0xFF, 0x01, 0x00, 0x00, 0x02, 0x00, 0x03}, L"<StopPattern>"},
    {D, 173, {1}, {0xFF, 0x01, 0x88, 0x00, 0x00, 0x00, 0x89}, L"<SetCameraPower=On>"},
    {P, 173, {2}, {0xA0, 0x00, 0x10, 0x00, 0x00, 0x00, 0xAF, 0x1F}, L"<SetCameraPower=Off>"},
    {D, 204, {0}, {0xFF, 0x01, 0x00, 0x6F, 0x01, 0x00, 0x71}, L"<ShutterSpeed=Auto>"},
    {D, 204, {30000}, {0xFF, 0x01, 0x00, 0x6F, 0x04, 0x15, 0x89}, L"<ShutterSpeed=1/30000>"},
    {D, 210, {2}, {0xFF, 0x01, 0x00, 0x7B, 0x01, 0x00, 0x7D}, L"<DayNightModeSet=Night>"},
    {D, 224, {}, {0xFF, 0x01, 0x00, 0x45, 0x00, 0x45, 0x8B}, L"<CommProtocolGet>"},
    {D, 252, {8}, {0xFF, 0x01, 0x00, 0x69, 0x00, 0x09, 0x73}, L"<ExposureMode=ProgramAE03>"},
    {D, 264, {2}, {0xFF, 0x01, 0x00, 0xA7, 0x00, 0x02, 0xAA}, L"<DefogMode=Auto>"},
    {D, 270, {3}, {0xFF, 0x01, 0x00, 0xA9, 0x01, 0x03, 0xAE}, L"<WideDynamicRangeMode=On (Glare 2)>"},
    {D, 272, {1}, {0xFF, 0x01, 0x00, 0x37, 0x02, 0x00, 0x3A}, L"<SlowShutterMode=Manual>"},
    {D, 281, {2}, {0xFF, 0x01, 0x00, 0xAB, 0x02, 0xFF, 0xAD}, L"<OverlayUp>"},
    {D, 285, {1}, {0xFF, 0x01, 0x00, 0xAB, 0x03, 0x01, 0xB0}, L"<Reticle=MilDot>"},
    {D, 290, {4}, {0xFF, 0x01, 0x00, 0x75, 0x01, 0x00, 0x77}, L"<ExposureComp=Reset>"},
    {D, 292, {1}, {0xFF, 0x01, 0x00, 0x31, 0x01, 0x00, 0x33}, L"<BacklightComp=On>"},
    {D, 294, {255}, {0xFF, 0x01, 0x00, 0x7B, 0x05, 0x1C, 0x9D}, L"<IrCutFilterThresholdSet=255>"},
    {D, 0x4002, {0x00070005}, {0xFF, 0x01, 0x00, 0x07, 0x00, 0x05, 0x0D}, L""},
    {D, 0x4004, {0x15, 0x0102}, {0xFF, 0x01, 0x00, 0x15, 0x01, 0x02, 0x19}, L""},
};
// clang-format on

class PelcoDRequestTest : public nlx_test::LogTest {
  protected:
    ~PelcoDRequestTest() override { nlx_test::DrainWorker(); }
    NLX_MessagePelcoD* Make(NLX_MessageDevice& device, int32_t id,
                            const std::vector<uint32_t>& args = {}) {
        NLX_MessagePelcoD* message = nlx_test::MakePelco(device, id, args);
        EXPECT_NE(message, nullptr);
        owned.emplace_back(message);
        return message;
    }
    struct Releaser {
        void operator()(NLX_Message* m) const { m->Release(); }
    };
    std::vector<std::unique_ptr<NLX_Message, Releaser>> owned;
};

}  // namespace

TEST_F(PelcoDRequestTest, IdentifierTableBySamplesAndBoundaries) {
    nlx_test::PelcoDevice pelcoD(D);
    nlx_test::PelcoDevice pelcoP(P);
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " protocol " << c.protocol);
        nlx_test::PelcoDevice& device = c.protocol == P ? pelcoP : pelcoD;
        NLX_MessagePelcoD* m = Make(device, c.id, c.args);
        ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
        EXPECT_EQ(nlx_test::Frame(*m), c.frame);
        EXPECT_EQ(m->GetTraceText(), L"<PelcoD>" + c.trace);
        EXPECT_EQ(m->IsPelcoP(), c.protocol == P);
        // The link remembers the whole running sum or XOR.
        EXPECT_EQ(device.params.GetLastRequestChecksum() & 0xFF, c.frame.back());
    }
    EXPECT_TRUE(log.Contains(L"Limiting PelcoDZoom(131070) to MaxPelcoDZoom(65535)"));
}

TEST_F(PelcoDRequestTest, CameraDataGroupAndRawFrames) {
    nlx_test::PelcoDevice device;
    NLX_MessagePelcoD* exposure = Make(device, NLX_MESSID_EXPOSURE_MODE_GET);
    ASSERT_EQ(exposure->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(exposure->GetMessageId(), NLX_MESSID_PELCO_CAMERA_DATA_GET);
    EXPECT_EQ(nlx_test::Frame(*exposure), (Bytes{0xFF, 0x01, 0x00, 0xA5, 0x00, 0x00, 0xA6}));
    EXPECT_EQ(exposure->GetExtraResponseTimeout(), 1000u);

    const Bytes raw = {0x81, 0x01, 0x04, 0x07, 0x02, 0xFF};
    for (int32_t id : {NLX_MESSID_PELCO_D_RAW_FRAME, NLX_MESSID_PELCO_P_RAW_FRAME}) {
        NLX_MessagePelcoD* m = Make(device, id);
        EXPECT_EQ(m->IsPelcoP(), id == NLX_MESSID_PELCO_P_RAW_FRAME);
        ASSERT_EQ(m->SetRawBuffer(raw.data(), 6), NLX_STATUS_OK);
        ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
        EXPECT_EQ(nlx_test::Frame(*m), raw);
    }
}

TEST_F(PelcoDRequestTest, ArgumentsOutsideTheirTableAreRefused) {
    struct Refusal {
        int32_t id;
        uint32_t arg;
        const wchar_t* line;
        NLX_Status status;
    };
    const NLX_Status bad = NLX_STATUS_COM_MESSAGE_BAD;
    const Refusal refusals[] = {
        {179, 2, L"PelcoD - Unknown white balance mode 2", bad},
        {204, 33, L"Pelco-D - Unknown shutter speed 33", bad},
        {210, 3, L"PelcoD - Unknown day/night mode 3", bad},
        {252, 9, L"PelcoD - Unknown exposure mode 9", bad},
        {264, 3, L"Pelco-D - Unknown defog mode 3", bad},
        {270, 4, L"Cohu - Unknown WideDynamicRange mode 4", bad},
        {272, 2, L"Pelco-D - Unknown slow shutter mode 2", bad},
        {290, 5, L"PelcoD - Unknown exposure compensation mode 5", bad},
        {292, 2, L"PelcoD - Unknown backlight compensation mode 2", bad},
        {281, 4, L"PelcoD - Unsupported overlay command 4", NLX_STATUS_INTERNAL_ERROR},
        {285, 2, L"Cohu - Unsupported overlay reticle style 2", NLX_STATUS_INTERNAL_ERROR},
        {500, 0, L"Pelco D Message 500 (0x1F4) not recognized", NLX_STATUS_NOT_IMPLEMENTED},
    };
    log.ExpectErrors();
    nlx_test::PelcoDevice device;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.id);
        NLX_MessagePelcoD* m = Make(device, r.id, {r.arg});
        EXPECT_EQ(m->GenerateRawSendBuffer(), r.status);
        EXPECT_TRUE(log.Contains(r.line));
    }
    // A missing argument fails with its read's status.
    EXPECT_EQ(Make(device, 36)->GenerateRawSendBuffer(), NLX_STATUS_INVALID_PARAMETER);
}

// Mended: a camera whose zoom range is not known yet gets no position at all
// (the division had no meaning), and its reply gives no magnification.
TEST_F(PelcoDRequestTest, ZoomPositionNeedsAKnownMaximum) {
    log.ExpectErrors();
    nlx_test::PelcoDevice device;
    for (int32_t maximum : {0, 99}) {
        device.zoomMax = maximum;
        NLX_MessagePelcoD* m = Make(device, 66, {100});
        EXPECT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_INVALID_CALL);
    }
}

// Mended: Pelco D has no command for these; nothing reaches the bus and the
// operation ends as not implemented instead of as done.
TEST_F(PelcoDRequestTest, OperationsWithoutACommandSendNothing) {
    log.ExpectErrors();
    nlx_test::PelcoDevice device;
    nlx_test::InstantTransport transport;
    device.params.SetTransport(&transport);
    for (int32_t id : {131, 145, 178, 191, 192, 193, 195, 198, 201, 206, 207, 208, 209, 213}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(NLX_MessagePelcoD::IsNotServed(id));
        NLX_MessagePelcoD* generated = Make(device, id, {1});
        EXPECT_EQ(generated->GenerateRawSendBuffer(), NLX_STATUS_NOT_IMPLEMENTED);
        EXPECT_EQ(generated->GetRawLength(), 0u);
        EXPECT_EQ(generated->GetRetryLimit(), 0);
    }
    EXPECT_TRUE(log.Contains(L"Message 131 (0x83) not supported by Pelco D"));

    const size_t before = device.CompletionCount();
    NLX_Message* run = nlx_test::MakePelco(device, 145, {0});
    device.AddChild(run);
    ASSERT_EQ(run->Run(), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::DrainWorker());
    ASSERT_EQ(device.CompletionCount(), before + 1);
    EXPECT_EQ(device.Completions().back().status, NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(transport.queued.load(), 0);
}

// The rows that read the camera: the maximum AGC range, the camera preset
// count, the menu state and the preset name's write state.
TEST_F(PelcoDRequestTest, RowsThatReadTheCamera) {
    log.ExpectErrors();
    nlx_test::PelcoCamera camera;
    NLX_CameraParameters& p = *camera.GetCameraParameters();
    p.maximumAgcRange.Set(0, 30);
    camera.GetSettingsPresets().count = 2;
    camera.GetSetting(NLX_CS_OsdMenuState).value = 0;

    NLX_MessagePelcoD* agc = Make(camera, 202, {30});
    ASSERT_EQ(agc->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(nlx_test::Frame(*agc), (Bytes{0xFF, 0x01, 0x00, 0x2F, 0x04, 0x0F, 0x43}));

    NLX_MessagePelcoD* load = Make(camera, 279, {1});
    ASSERT_EQ(load->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(nlx_test::Frame(*load), (Bytes{0xFF, 0x01, 0x00, 0x87, 0x02, 0x02, 0x8C}));
    EXPECT_EQ(load->GetTraceText(), L"<PelcoD><CameraPresetLoad><2>");
    EXPECT_EQ(Make(camera, 278, {2})->GenerateRawSendBuffer(), NLX_STATUS_COM_MESSAGE_BAD);

    NLX_MessagePelcoD* hide = Make(camera, 244, {0});
    ASSERT_EQ(hide->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(nlx_test::Frame(*hide), (Bytes{0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(hide->GetTraceText(), L"<PelcoD><HideOnScreenMenu><Ignoring>");
    EXPECT_EQ(hide->GetRetryLimit(), 0);
    camera.GetSetting(NLX_CS_OsdMenuState).value = 1;
    NLX_MessagePelcoD* close = Make(camera, 244, {0});
    ASSERT_EQ(close->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(nlx_test::Frame(*close), (Bytes{0xFF, 0x01, 0x00, 0x80, 0x00, 0x00, 0x81}));
    NLX_MessagePelcoD* show = Make(camera, 244, {1});
    ASSERT_EQ(show->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(nlx_test::Frame(*show), (Bytes{0xFF, 0x01, 0x00, 0x03, 0x00, 0x5F, 0x63}));

    // A preset saved with a name leaves the name to be written.
    NLX_Message* save = nlx_test::MakePelco(camera, 128, {3});
    save->AppendRequestArgString(L"Gate");
    ASSERT_EQ(static_cast<NLX_MessagePelcoD*>(save)->GenerateRawSendBuffer(), NLX_STATUS_OK);
    owned.emplace_back(save);
    EXPECT_EQ(camera.GetPresets().entries[3].nameWriteState.load(),
              NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN);
    camera.Shutdown();
}
