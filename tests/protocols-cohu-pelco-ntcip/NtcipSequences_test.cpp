// The NTCIP sequence factory, the module walk of the model get, the axis
// values of a position list and the defaults applied to a camera.

#include "protocols-cohu-pelco-ntcip/ntcip/MessageSequenceNtcip.h"

#include <gtest/gtest.h>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/AxisCommandList.h"
#include "comms/MessageFactory.h"
#include "protocols-cohu-pelco-ntcip/CohuPelcoNtcip.h"
#include "support/LogCapture.h"

namespace {

using ModelGet = NLX_MessageSequenceNtcipModelGet;
using PositionList = NLX_MessageSequenceNtcipPositionListSet;

class NtcipCamera : public NLX_CameraQuillarbor {
  public:
    NtcipCamera() : NLX_CameraQuillarbor(NLX_PROTOCOL_NTCIP_IP) {}
    // Stops the camera while this class is still the object's dynamic type. Once the base
    // destructors run, virtual calls no longer reach this class.
    ~NtcipCamera() override { StopForDestruction(); }
};

class NtcipSequencesTest : public nlx_test::LogTest {};

TEST_F(NtcipSequencesTest, TheFactoryMakesTheFourSequencesOnBothProtocols) {
    NLX_RegisterCohuPelcoNtcipProtocols();
    log.ExpectErrors();
    for (int32_t id : {16, 17, 112, 113, 37}) {
        NLX_Message* out = nullptr;
        // One comparison covers both outcomes: the first four ids must succeed and 37 must be
        // refused.
        EXPECT_EQ(NLX_CreateMessageSequenceNtcip(id, out) == NLX_STATUS_OK, id != 37) << id;
        // A created sequence belongs to the caller and has to be released, while the refused id
        // may leave nothing to release.
        if (out)
            out->Release();
    }
    NtcipCamera camera;
    for (int32_t protocol : {NLX_PROTOCOL_NTCIP_IP, NLX_PROTOCOL_NTCIP_HDLC}) {
        NLX_Message* made = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&camera, protocol, NLX_MESSID_MODEL_GET, made), NLX_STATUS_OK);
        // The cast yields null both for a message of another class and for a null pointer, so
        // either one fails here.
        EXPECT_NE(dynamic_cast<ModelGet*>(made), nullptr) << protocol;
        made->Release();
    }
}

TEST_F(NtcipSequencesTest, TheCameraModuleNamesTheModel) {
    const std::string version = "20240131 - v3.2.1";
    const struct {
        const char* what;
        // Each module holds a model text, a version text and a type number. In these rows type 3
        // marks the camera, and a list without a type 3 falls back to its first module.
        std::vector<ModelGet::Module> modules;
        // Model 8 is the result for a text that matches no known model as well as for an empty
        // list. The match is exact, so the trailing space in the second row is enough to lose
        // model 31, although the text itself is kept as it was.
        int32_t model;
        std::wstring text;
    } cases[] = {
        {"the second module is the camera",
         {{"Board", "", 2}, {"Quillarbor RT418 II", version, 3}},
         31,
         L"Quillarbor RT418 II"},
        {"one character more is another model",
         {{"Quillarbor RT418 II ", version, 3}},
         8,
         L"Quillarbor RT418 II "},
        {"no camera module: module 1's texts",
         {{"Quillarbor RT418", version, 2}},
         28,
         L"Quillarbor RT418"},
        {"an empty text takes module 1's",
         {{"Quillarbor QZ720P-H.264", version, 2}, {"", "", 3}},
         6,
         L"Quillarbor QZ720P-H.264"},
        {"no module", {}, 8, L""},
    };
    for (const auto& c : cases) {
        const ModelGet::Identity id = ModelGet::Identify(c.modules);
        EXPECT_EQ(id.model, c.model) << c.what;
        EXPECT_EQ(id.text, c.text) << c.what;
    }
    const ModelGet::Identity id = ModelGet::Identify({{"Quillarbor RT418", version, 3}});
    // From "20240131 - v3.2.1" the three numbers after the v are taken, and the digits in front of
    // it are passed over.
    EXPECT_EQ(id.version.major, 3);
    EXPECT_EQ(id.version.minor, 2);
    EXPECT_EQ(id.version.build, 1);
}

TEST_F(NtcipSequencesTest, AxisCommandsBecomeModeSpeedAndPosition) {
    log.ExpectErrors();
    const struct {
        int32_t command, speed, value;
        // Mode, speed, then the position with its high byte first: 18000 is 0x4650. The speed is
        // one signed byte, so 65535 becomes 127 (0x7F) and -65535 becomes -127 (0x81). A small
        // speed keeps at least one step: 100 gives 1 and -100 gives 0xFF, which is -1. The
        // position has no sign and stops at 65535, so -500 is sent as 500 (0x01F4) and 70000 as
        // 0xFFFF.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {NLX_AXIS_CMD_MOVE_TO, 0, 18000, {0x02, 0x00, 0x46, 0x50}},
        {NLX_AXIS_CMD_MOVE_BY, 65535, -500, {0x01, 0x7F, 0x01, 0xF4}},
        {NLX_AXIS_CMD_MOVE_AT, 100, 0, {0x03, 0x01, 0x00, 0x00}},
        {NLX_AXIS_CMD_MOVE_AT, -100, 0, {0x03, 0xFF, 0x00, 0x00}},
        {NLX_AXIS_CMD_STEP, -65535, 70000, {0x01, 0x81, 0xFF, 0xFF}},
        {NLX_AXIS_CMD_STOP, 0, 0, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        const std::string value = PositionList::AxisValue(c.command, c.speed, c.value);
        // Copied into unsigned bytes because a plain char may be signed, and 0xFF would then not
        // compare equal to 255.
        EXPECT_EQ(std::vector<uint8_t>(value.begin(), value.end()), c.bytes) << c.command;
    }
    EXPECT_TRUE(log.Contains(L"Changing Position -500 to a positive value"));
    EXPECT_TRUE(log.Contains(L"Changing Position from 70000 to the Max value of 65535"));
}

TEST_F(NtcipSequencesTest, DefaultsLeaveThePanAndTiltRangesToTheDevice) {
    NtcipCamera camera;
    NLX_CameraParameters* p = camera.GetCameraParameters();
    ASSERT_NE(p, nullptr);
    camera.GetSetting(NLX_CS_CameraType).value = 15;
    p->model = 6;
    // The pan range is marked as read beforehand, so finding it unread afterwards proves that
    // applying the defaults resets the state.
    p->panRange.readState = NLX_STATUS_OK;
    ASSERT_EQ(NLX_MessageSequenceNtcipDefaultsGet::ApplyDefaults(camera), NLX_STATUS_OK);
    EXPECT_EQ(p->panRange.readState.load(), NLX_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_EQ(p->tiltRange.readState.load(), NLX_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_EQ(p->zoomWideMagnification.load(), 100);
    // The tele end goes with the camera type 15 and model 6 set above. The two direct calls at the
    // end cover other pairs, which give 3000 and 4000.
    EXPECT_EQ(p->zoomTeleMagnification.load(), 3500);
    EXPECT_EQ(camera.GetIdLines().count.value.load(), 0);
    EXPECT_EQ(camera.GetTours().editIndex.load(), -1);
    EXPECT_EQ(NLX_MessageSequenceNtcipDefaultsGet::OpticalZoomMaximum(28, 9), 3000);
    EXPECT_EQ(NLX_MessageSequenceNtcipDefaultsGet::OpticalZoomMaximum(6, 13), 4000);
}

}  // namespace
