// The Pelco D sequence factory, the model texts the model get knows, and the
// defaults (their lists kept as data) applied to a camera.

#include <gtest/gtest.h>

#include "camera/CameraMessages.h"
#include "camera/CameraParameters.h"
#include "protocols-cohu-pelco-ntcip/PelcoDSupport.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessageSequencePelcoD.h"
#include "support/LogCapture.h"

namespace {

using Defaults = NLX_MessageSequencePelcoDDefaultsGet;
using ModelGet = NLX_MessageSequencePelcoDModelGet;

// The read states of a setting, by its read message.
std::vector<int32_t> ReadStates(NLX_Camera& camera, int32_t messageId) {
    std::vector<int32_t> states;
    NLX_CameraMessageRow row;
    if (!NLX_FindCameraMessage(messageId, row))
        return states;
    for (const NLX_CameraMarkedState& s : NLX_CameraMessageStates(camera, row, 0))
        if (!s.write)
            states.push_back(s.state->load());
    return states;
}

class PelcoDSequenceUnitTest : public nlx_test::LogTest {
  protected:
    ~PelcoDSequenceUnitTest() override { camera.Shutdown(); }
    void AllNotRead(const Defaults::ReadRule* rules, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            NLX_CameraMessageRow row;
            ASSERT_TRUE(NLX_FindCameraMessage(rules[i].messageId, row)) << rules[i].messageId;
            for (const NLX_CameraMarkedState& s : NLX_CameraMessageStates(camera, row, 0))
                if (!s.write)
                    *s.state = NLX_STATUS_COM_READ_STATUS_NOT_READ;
        }
    }
    nlx_test::PelcoCamera camera;
};

}  // namespace

TEST_F(PelcoDSequenceUnitTest, FactoryMakesTheSequenceOfEachIdentifier) {
    struct Row {
        int32_t id;
        bool made;
    };
    log.ExpectErrors();
    for (const Row& r : {Row{16, true}, Row{17, true}, Row{112, true}, Row{113, true},
                         Row{130, true}, Row{144, true}, Row{200, true}, Row{225, true},
                         Row{229, true}, Row{242, true}, Row{245, true}, Row{250, true},
                         Row{273, true}, Row{276, true}, Row{287, true}, Row{37, false}}) {
        SCOPED_TRACE(r.id);
        NLX_Message* out = nullptr;
        const NLX_Status status = NLX_CreateMessageSequencePelcoD(r.id, out);
        EXPECT_EQ(status, r.made ? NLX_STATUS_OK : NLX_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(out != nullptr, r.made);
        if (out)
            out->Release();
    }
    // Through the factory's table, as the camera makes them.
    NLX_Message* made = nullptr;
    ASSERT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MESSID_POSITION_WAIT_COMPLETE, made),
              NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageSequencePositionWaitComplete*>(made), nullptr);
    made->Release();
}

TEST_F(PelcoDSequenceUnitTest, ModelTexts) {
    struct Case {
        std::wstring text;
        int32_t model;
        std::wstring shown;
        int32_t major, minor, build;
    };
    const Case cases[] = {
        {L"QZ720P-H.264312", 6, L"QZ720P-H.264", 3, 1, 2},
        {L"QZ720P-H.2643:0", 6, L"QZ720P-H.264", 3, 10, 0},
        {L"QZ720P-RTII 400", 31, L"QZ720P-RTII", 4, 0, 0},
        {L"QZThrm-H.264123", 12, L"QZThrm-H.264", 1, 2, 3},
        {L"QZ720P-H.26431", 8, L"", -1, -1, -1},  // 14 characters
        {L"", 8, L"", -1, -1, -1},
        {L"Q", 8, L"", -1, -1, -1},
        {L"SD-V3.6.1", 21, L"Quillarbor SD", 3, 6, 1},
        {L"SD-V3.5.1", 7, L"Quillarbor SD", 3, 5, 1},
        {L"HD-V2.0.0", 13, L"Quillarbor HD", 2, 0, 0},
        {L"XX-V1.0.0", 7, L"Quillarbor XX", 1, 0, 0},
        {L"AB-XQ2.5.0", 23, L"VORN AB", 2, 5, 0},
        {L"AB-XQ2.4.0", 15, L"VORN IIIR AB", 2, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nlx_test::Narrow(c.text));
        const ModelGet::Identity id = ModelGet::Identify(c.text);
        EXPECT_EQ(id.model, c.model);
        EXPECT_EQ(id.text, c.shown);
        EXPECT_EQ(id.version.major, c.major);
        EXPECT_EQ(id.version.minor, c.minor);
        EXPECT_EQ(id.version.build, c.build);
    }
    EXPECT_TRUE(log.Contains(L"PelcoD - Unknown Quillarbor analog model: XX"));
}

TEST_F(PelcoDSequenceUnitTest, DefaultsMarkWhatPelcoDCannotRead) {
    camera.ClearFeatures({16, 19, 20, 44, 45, 47, 48, 49, 50, 51, 53, 58, 59,
                          61, 62, 64, 65, 66, 68, 69, 73, 74, 77, 78, 80, 82});
    camera.SetFeatures({44, 64});  // exposure mode and compensation are readable
    AllNotRead(Defaults::kMarkedRead, Defaults::kMarkedReadCount);
    AllNotRead(Defaults::kClearedUnlessSupported, Defaults::kClearedUnlessSupportedCount);
    camera.GetSetting(NLX_CS_CameraType).value = 9;
    camera.GetCameraParameters()->model = 9;
    ASSERT_EQ(Defaults::ApplyDefaults(camera), NLX_STATUS_OK);

    const int32_t notRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    for (size_t i = 0; i < Defaults::kMarkedReadCount; ++i) {
        const Defaults::ReadRule& rule = Defaults::kMarkedRead[i];
        SCOPED_TRACE(rule.messageId);
        const bool readable = rule.feature >= 0 && camera.IsFeatureSupported(rule.feature);
        for (int32_t state : ReadStates(camera, rule.messageId))
            EXPECT_EQ(state, readable ? notRead : 0);
    }
    for (size_t i = 0; i < Defaults::kClearedUnlessSupportedCount; ++i) {
        const Defaults::ReadRule& rule = Defaults::kClearedUnlessSupported[i];
        SCOPED_TRACE(rule.messageId);
        const bool readable = camera.IsFeatureSupported(rule.feature);
        for (int32_t state : ReadStates(camera, rule.messageId))
            EXPECT_EQ(state, readable ? notRead : 0);
    }
    const NLX_CameraParameters& p = *camera.GetCameraParameters();
    EXPECT_EQ(p.panRange.maximum.load(), 35999);
    EXPECT_EQ(p.tiltRange.readState.load(), 0);
    EXPECT_EQ(p.zoomTeleMagnification.load(), 3000);  // model 9 with block type 9
    EXPECT_EQ(p.redGainRange.maximum.load(), 255);
    EXPECT_EQ(camera.GetSettingsPresets().count.load(), 0);  // without feature 59
    int32_t protocol = 0;
    camera.GetCommProtocol(protocol);
    EXPECT_EQ(protocol, NLX_PROTOCOL_PELCO_D);

    // Camera presets follow the block camera type.
    camera.SetFeatures({59});
    ASSERT_EQ(Defaults::ApplyDefaults(camera), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetSettingsPresets().count.load(), 16);
    log.ExpectErrors();
    camera.GetSetting(NLX_CS_CameraType).value = 5;
    ASSERT_EQ(Defaults::ApplyDefaults(camera), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetSettingsPresets().count.load(), 0);
    EXPECT_TRUE(log.Contains(L"block camera type is unknown (5); setting zero presets"));

    struct Zoom {
        int32_t model, type, maximum;
    };
    for (const Zoom& z : {Zoom{13, 16, 3000}, Zoom{13, 4, 2000}, Zoom{6, 4, 2300},
                          Zoom{6, 12, 3600}, Zoom{6, 13, 4000}, Zoom{6, 15, 100}, Zoom{6, 9, 3500}})
        EXPECT_EQ(Defaults::OpticalZoomMaximum(z.model, z.type), z.maximum) << z.model << z.type;
}

TEST_F(PelcoDSequenceUnitTest, ZoomSpeedDefaultIsStoredOnItsScale) {
    struct Case {
        int32_t speed, low, high, stored;
    };
    for (const Case& c :
         {Case{40000, 0, 0xFFFF, 40000}, Case{0, 0, 0xFFFF, 1}, Case{50, 0, 100, 32768},
          Case{200, 0, 100, 0xFFFF}, Case{-5, 0, 100, 1}}) {
        camera.SetZoomSpeedDefault(c.speed, c.low, c.high);
        EXPECT_EQ(camera.GetZoomSpeedDefault(), c.stored) << c.speed;
    }
}
