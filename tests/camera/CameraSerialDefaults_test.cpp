// The defaults of the serial protocols that report no settings (Diamond,
// Javelin, FAST, pass-through): one routine, a row of differences each.

#include <gtest/gtest.h>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "support/LogCapture.h"

namespace {

// Checks the defaults that four serial protocols store for readings their devices have no message
// for. Each routine is called directly on a camera, without a walk or a device, and the tests then
// look at two things: the values stored, and which read states are 0 and which are still marked as
// not read and so left to be asked. The camera's features and its camera parameters must be set
// before a routine is called, because the result depends on both.
constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;

class CameraSerialDefaultsTest : public nlx_test::LogTest {};

// Supplies the camera parameters that the routines write to. A plain NLX_CameraLearn has none,
// which the last test uses to get the null pointer status.
class SerialCamera : public NLX_CameraLearn {
  public:
    explicit SerialCamera(NLX_eMessageProtocol protocol) : NLX_CameraLearn(protocol) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
    }
};

TEST_F(CameraSerialDefaultsTest, EachProtocolsRowDecidesWhatIsStoredAndWhatIsAsked) {
    struct Case {
        const char* name;
        // A pointer to the member function lets one test body run each of the routines.
        NLX_Status (NLX_Camera::*apply)();
        int32_t protocol;
        bool allRead;  // a reading the protocol has no message for
        int32_t tele;
        int32_t panTiltMax;
        bool asksPower;  // power, auto focus and auto iris left to be read
        int32_t idLines;
        int32_t idLineCharacters;
        int32_t lastSector;
    };
    const Case cases[] = {
        {"Diamond", &NLX_Camera::ApplyDiamondDefaults, 16, true, 100, 0, true, 1, 24, 15},
        {"Javelin", &NLX_Camera::ApplyJavelinDefaults, 14, true, 100, 0, true, 5, 0, 15},
        {"FAST", &NLX_Camera::ApplyFastDefaults, 17, false, 3000, 35900, true, 3, 20, 13},
        {"pass-through", &NLX_Camera::ApplyPassThroughDefaults, 13, true, 100, 0, false, 5, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from a Diamond camera, so the protocol number found afterwards must
        // come from the routine and not from the constructor.
        SerialCamera camera(NLX_PROTOCOL_DIAMOND);
        NLX_CameraParameters& p = *camera.GetCameraParameters();
        // Leaves the readings due, so that a read state of 0 further down is the work of the
        // routine.
        camera.ResetReadStates();
        camera.GetIdLines().entries[0].textReadState = kNotRead;
        camera.GetIdLines().entries[5].text = L"old";

        ASSERT_EQ((camera.*c.apply)(), NLX_STATUS_OK);

        EXPECT_EQ(camera.GetSetting(NLX_CS_SerialProtocol).value.load(), c.protocol);
        EXPECT_EQ(camera.GetSetting(NLX_CS_SerialProtocol).readState.load(), 0);
        EXPECT_EQ(p.zoomTeleMagnification.load(), c.tele);
        EXPECT_EQ(p.zoomRangeReadState.load(), 0);
        EXPECT_EQ(p.panRange.maximum.load(), c.panTiltMax);
        EXPECT_EQ(p.tiltRange.readState.load(), 0);
        for (NLX_eCameraSetting setting :
             {NLX_CS_ExposureMode, NLX_CS_DefogMode, NLX_CS_WideDynamicRange, NLX_CS_CurrentPreset,
              NLX_CS_CameraPassThrough, NLX_CS_HighSensitivity, NLX_CS_IdleTimeout,
              NLX_CS_DiagnosticsStatus})
            EXPECT_EQ(camera.GetSetting(setting).readState.load(), 0) << setting;
        // No feature is set, yet FAST leaves the wiper due, whereas the rows with allRead clear
        // it.
        EXPECT_EQ(camera.GetSetting(NLX_CS_Wiper).readState.load(), c.allRead ? 0 : kNotRead);
        // One expected state serves power, auto focus and auto iris, because a row either asks for
        // all three or for none.
        const int32_t power = c.asksPower ? kNotRead : 0;
        EXPECT_EQ(camera.GetSetting(NLX_CS_CameraPower).readState.load(), power);
        EXPECT_EQ(p.autoFocus.readState.load(), power);
        EXPECT_EQ(p.autoIris.readState.load(), power);
        // Pass-through does not ask for auto focus, so it has to store a value itself, and that
        // value is 1.
        if (!c.asksPower) {
            EXPECT_EQ(p.autoFocus.value.load(), 1);
        }
        EXPECT_EQ(camera.GetIdLines().count.value.load(), c.idLines);
        EXPECT_EQ(camera.GetIdLines().maximumCharacters.load(), c.idLineCharacters);
        // The lines the protocol cannot have are emptied and read.
        EXPECT_EQ(camera.GetIdLines().entries[5].text.empty(), c.idLineCharacters != 0);
        // FAST (17) leaves its first line to be read from the device; the others count it as read.
        EXPECT_EQ(camera.GetIdLines().entries[0].textReadState.load(),
                  c.protocol == 17 ? kNotRead : 0);
        EXPECT_EQ(camera.GetZones().lastSector.load(), c.lastSector);
    }
}

TEST_F(CameraSerialDefaultsTest, WhatTheDeviceHasIsStillAskedUnlessThePassThroughRowClearsIt) {
    // FAST marks nothing read first: a supported IR-cut threshold stays to be
    // read there, and pass-through clears it whether supported or not.
    SerialCamera fast(NLX_PROTOCOL_FAST);
    fast.ResetReadStates();
    // With feature 47 set, high sensitivity stays due below. In the test above, where no feature
    // is set, the same routine clears it.
    fast.SetFeatures({66, 47});
    ASSERT_EQ(fast.ApplyFastDefaults(), NLX_STATUS_OK);
    EXPECT_EQ(fast.GetSetting(NLX_CS_IrCutThreshold).readState.load(), kNotRead);
    EXPECT_EQ(fast.GetSetting(NLX_CS_HighSensitivity).readState.load(), kNotRead);
    EXPECT_EQ(fast.GetSetting(NLX_CS_InvertFlip).readState.load(), 0);
    EXPECT_EQ(fast.GetSetting(NLX_CS_BootMode).value.load(), -1);
    // The last sector of FAST is 13, so the name of entry 14 counts as read and that of entry 13
    // is still asked: the two sides of the limit.
    EXPECT_EQ(fast.GetZones().entries[14].nameReadState.load(), 0);
    EXPECT_EQ(fast.GetZones().entries[13].nameReadState.load(), kNotRead);

    SerialCamera passThrough(NLX_PROTOCOL_PASS_THROUGH);
    passThrough.SetFeatures({66});
    ASSERT_EQ(passThrough.ApplyPassThroughDefaults(), NLX_STATUS_OK);
    EXPECT_EQ(passThrough.GetSetting(NLX_CS_IrCutThreshold).readState.load(), 0);
    EXPECT_EQ(passThrough.GetCameraParameters()->digitalZoomMaximum.value.load(), 100);
}

TEST_F(CameraSerialDefaultsTest, WithoutCameraParametersEachRoutineIs102) {
    // Built without SerialCamera, so there are no camera parameters. The same camera serves all
    // four calls, each of which must refuse on its own.
    NLX_CameraLearn camera(NLX_PROTOCOL_DIAMOND);
    log.ExpectErrors();
    for (NLX_Status (NLX_Camera::*apply)() :
         {&NLX_Camera::ApplyDiamondDefaults, &NLX_Camera::ApplyJavelinDefaults,
          &NLX_Camera::ApplyFastDefaults, &NLX_Camera::ApplyPassThroughDefaults})
        EXPECT_EQ((camera.*apply)(), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

}  // namespace
