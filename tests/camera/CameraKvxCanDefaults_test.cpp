// The defaults of a device behind the maker's CAN bridge: what the device
// object stores as read, by board model and block camera type.

#include <gtest/gtest.h>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "support/LogCapture.h"

namespace {

constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;

class CameraKvxCanDefaultsTest : public nlx_test::LogTest {};

// Each row fills a new camera with values the defaults would not leave behind, calls
// SetKvxCanDefaults and checks what was overwritten and what was kept.
TEST_F(CameraKvxCanDefaultsTest, BoardsAndBlockCameraTypes) {
    struct Case {
        int32_t model;
        int32_t cameraType;
        // True for models 17 and 24. For these the camera's own records must end up as read, while
        // for model 19 they stay open.
        bool boardWithoutCamera;
        int32_t teleMagnification;  // -1: unchanged
        int32_t irisMax;            // -1: unchanged
    };
    const Case cases[] = {
        {17, 255, true, -1, -1},
        {19, 16, false, 3000, 17},
        {19, 5, false, 100, -1},
        {24, 255, true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " type " << c.cameraType);
        log.Clear();
        NLX_CameraQuillarborII camera(NLX_PROTOCOL_KVX_CAN);
        ASSERT_EQ(camera.SetCameraModel(c.model, false), NLX_STATUS_OK);
        NLX_CameraParameters& p = *camera.GetCameraParameters();
        // Marked as not read, so that a 0 found later must have been stored by the call.
        for (int32_t axis = 0; axis < NLX_CameraParameters::kAxisCount; ++axis)
            p.GetAxis(axis).readState = kNotRead;
        // Starting values that match none of the expected defaults, so a row with -1 can tell an
        // untouched value from a stored one.
        p.zoomTeleMagnification = 1234;
        p.irisRange.Set(3, 4);
        camera.GetSetting(NLX_CS_CameraType).value = c.cameraType;
        // Starts as read, unlike the records below. On model 19 it must end as not read, which
        // shows that the defaults also take a state back.
        camera.GetSetting(NLX_CS_CameraPower).readState = NLX_STATUS_OK;
        camera.GetSetting(NLX_CS_Wiper).readState = kNotRead;
        camera.GetSetting(NLX_CS_ShutterSpeed).readState = kNotRead;
        camera.GetSetting(NLX_CS_CameraType).readState = kNotRead;
        camera.GetZones().entries[7].nameReadState = kNotRead;
        camera.GetIdLines().entries[3].enabled = 1;
        // Only the row with camera type 5 expects 100, and that type logs an error, which has to
        // be allowed before the call.
        if (c.teleMagnification == 100)
            log.ExpectErrors();

        ASSERT_EQ(camera.SetKvxCanDefaults(), NLX_STATUS_OK);

        EXPECT_EQ(camera.GetSetting(NLX_CS_DeviceMode).value.load(), 0);
        EXPECT_EQ(camera.GetSetting(NLX_CS_DeviceMode).readState.load(), 0);
        EXPECT_EQ(camera.GetSetting(NLX_CS_SerialProtocol).value.load(), 18);
        EXPECT_EQ(p.panRange.maximum.load(), 35999);
        EXPECT_EQ(p.tiltRange.maximum.load(), 35999);
        EXPECT_EQ(p.tiltRange.readState.load(), 0);
        EXPECT_EQ(camera.GetPresets().count.load(), 0);
        EXPECT_EQ(camera.GetIdLineCount(), 0);
        EXPECT_EQ(camera.GetIdLines().entries[3].enabled.load(), 0);
        EXPECT_EQ(camera.GetZones().lastSector.load(), 0);
        EXPECT_EQ(camera.GetZones().lastPrivacyZone.load(), 0);
        EXPECT_EQ(camera.GetZones().entries[7].nameReadState.load(), 0);
        // A record the defaults do not name keeps its state.
        EXPECT_EQ(camera.GetSetting(NLX_CS_Wiper).readState.load(), kNotRead);
        // Pan and tilt are the motor board's to report.
        EXPECT_EQ(p.GetAxis(NLX_CameraParameters::kPan).readState.load(),
                  c.model == 24 ? 0 : kNotRead);
        EXPECT_EQ(p.GetAxis(NLX_CameraParameters::kZoom).readState.load(),
                  c.boardWithoutCamera ? 0 : kNotRead);
        const int32_t cameraState = c.boardWithoutCamera ? 0 : kNotRead;
        EXPECT_EQ(camera.GetSetting(NLX_CS_CameraPower).readState.load(), cameraState);
        EXPECT_EQ(p.autoFocus.readState.load(), cameraState);
        EXPECT_EQ(camera.GetSetting(NLX_CS_ShutterSpeed).readState.load(), cameraState);
        EXPECT_EQ(camera.GetSetting(NLX_CS_CameraType).readState.load(), cameraState);
        // Camera type 16 gives 3000 and an iris maximum of 17. The unknown type 5 falls back to
        // 100 and leaves the iris at 4, though the range still counts as read.
        EXPECT_EQ(p.zoomTeleMagnification.load(),
                  c.teleMagnification == -1 ? 1234 : c.teleMagnification);
        EXPECT_EQ(p.irisRange.maximum.load(), c.irisMax == -1 ? 4 : c.irisMax);
        EXPECT_EQ(p.irisRange.readState.load(), 0);
        // Compares two truth values, so the message must appear for type 5 and must be absent in
        // the other rows. This relies on the log being cleared at the top of the loop.
        EXPECT_EQ(log.Contains(L"KvxCan - Unknown camera type 5"), c.cameraType == 5);
        // Ends the allowance for errors before the next row begins.
        log.Strict();
    }
}

}  // namespace
