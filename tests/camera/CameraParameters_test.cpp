#include "camera/CameraParameters.h"

#include <gtest/gtest.h>

#include "camera/CameraModels.h"
#include "support/LogCapture.h"

namespace {

class CameraParametersTest : public nlx_test::LogTest {};

void MarkZoomRangeRead(NLX_CameraParameters& parameters, int32_t wide, int32_t tele) {
    parameters.zoomWidePosition = wide;
    parameters.zoomTelePosition = tele;
    parameters.zoomRangeReadState = 0;
}

TEST_F(CameraParametersTest, MapRange) {
    EXPECT_EQ(NLX_MapRange(5, 0, 10, 0, 100), 50);
    EXPECT_EQ(NLX_MapRange(0, 0, 10, 100, 200), 100);
    EXPECT_EQ(NLX_MapRange(3, 4, 4, 0, 100), 0);
    EXPECT_EQ(NLX_MapRange(11, 0, 10, 0, 100), 100);
    EXPECT_EQ(NLX_MapRange(1, 0, 3, 0, 10), 3);  // 3.33 rounds down
    EXPECT_EQ(NLX_MapRange(2, 0, 3, 0, 10), 7);  // 6.67 rounds up
}

TEST_F(CameraParametersTest, SpanFixUpMapsTheReadTeleEnd) {
    NLX_CameraParametersHitachi654R parameters;
    int32_t magnification = -1;
    // Not read yet: the read state, nothing converted.
    EXPECT_EQ(parameters.DevicePositionToMagnification(100, magnification),
              NLX_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_EQ(magnification, -1);

    MarkZoomRangeRead(parameters, 0, 16384);
    ASSERT_EQ(parameters.DevicePositionToMagnification(16384, magnification), 0);
    EXPECT_EQ(magnification, 3500);
    std::vector<NLX_ZoomPair> table;
    parameters.GetZoomTable(table);
    EXPECT_EQ(table.back().position, 16384);
    // The fix-up belongs to this object: another camera of the family keeps its table.
    NLX_CameraParametersHitachi654R other;
    other.GetZoomTable(table);
    EXPECT_EQ(table.back().position, 65535);
}

TEST_F(CameraParametersTest, Conversions) {
    NLX_CameraParametersSony sony;
    MarkZoomRangeRead(sony, 0, 16384);
    int32_t value = 0;
    ASSERT_EQ(sony.DevicePositionToMagnification(24576, value), 0);
    EXPECT_EQ(value, 6000);  // beyond the optical table: the digital one
    ASSERT_EQ(sony.MagnificationToDevicePosition(50, value), 0);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(sony.MagnificationToDevicePosition(6000, value), 0);
    EXPECT_EQ(value, 24576);
    ASSERT_EQ(sony.DevicePositionToMagnification(5793, value), 0);
    EXPECT_EQ(value, 200);

    NLX_CameraParametersHitachi454R reversed;
    MarkZoomRangeRead(reversed, 7292, 0);
    ASSERT_EQ(reversed.ReversedPositionToMagnification(7292, value), 0);
    EXPECT_EQ(value, 100);
    ASSERT_EQ(reversed.MagnificationToReversedPosition(100, value), 0);
    EXPECT_EQ(value, 7292);

    // The Quillarbor II converts through the Sony block it owns.
    NLX_CameraParametersQuillarborII second;
    MarkZoomRangeRead(second, 0, 16384);
    ASSERT_EQ(second.DevicePositionToMagnification(16384, value), 0);
    EXPECT_EQ(value, 3000);
}

TEST_F(CameraParametersTest, RegisterConversions) {
    NLX_CameraParametersQuillarbor quillarbor;
    NLX_CameraParametersHitachiDisc220 disc;
    NLX_CameraParametersSony sony;
    int32_t out = 0;
    ASSERT_EQ(quillarbor.ToIrTypeRegister(1, out), 0);
    EXPECT_EQ(out, 226);
    ASSERT_EQ(quillarbor.FromIrTypeRegister(225, out), 0);
    EXPECT_EQ(out, 2);
    ASSERT_EQ(disc.ToIrTypeRegister(2, out), 0);
    EXPECT_EQ(out, 193);
    ASSERT_EQ(quillarbor.ToBrightnessRegister(120, out), 0);
    EXPECT_EQ(out, 4);
    ASSERT_EQ(disc.FromBrightnessRegister(9, out), 0);
    EXPECT_EQ(out, 100);
    ASSERT_EQ(disc.ToVideoFormatRegister(15, out), 0);
    EXPECT_EQ(out, 48);
    ASSERT_EQ(disc.FromVideoFormatRegister(51, out), 0);
    EXPECT_EQ(out, 16);

    log.ExpectErrors();
    EXPECT_EQ(quillarbor.ToIrTypeRegister(3, out), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(sony.ToBrightnessRegister(1, out), NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(quillarbor.ToVideoFormatRegister(0, out), NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(disc.ToVideoFormatRegister(5, out), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Invalid video output format 5"));
}

TEST_F(CameraParametersTest, ApplyCameraTypeRanges) {
    struct Case {
        int32_t model, type, irisLow, irisHigh, gainHigh, exposureHigh;
    };
    for (const Case& c :
         {Case{6, 13, 0, 17, 15, 14}, Case{6, 9, 1, 97, 0, 14}, Case{15, 9, 1, 100, 0, 14},
          Case{28, 19, 0, 17, 15, 20}, Case{28, 9, 0, 17, 15, 14}, Case{30, 9, 0, 0, 0, 14}}) {
        NLX_CameraParametersQuillarbor parameters;
        parameters.model = c.model;
        ASSERT_EQ(parameters.ApplyCameraType(c.type), 0);
        EXPECT_EQ(parameters.irisRange.minimum.load(), c.irisLow) << c.model << "/" << c.type;
        EXPECT_EQ(parameters.irisRange.maximum.load(), c.irisHigh) << c.model << "/" << c.type;
        EXPECT_EQ(parameters.gainRange.maximum.load(), c.gainHigh) << c.model << "/" << c.type;
        EXPECT_EQ(parameters.exposureCompensationRange.maximum.load(), c.exposureHigh)
            << c.model << "/" << c.type;
    }
}

// ---- zoom scale

class ZoomScaleTest : public nlx_test::LogTest {
  protected:
    ZoomScaleTest() {
        NLX_CameraParameters* parameters = camera.GetCameraParameters();
        parameters->zoomTeleMagnification = 3000;
        parameters->digitalZoomMaximum.value = 1200;
    }
    void PositionRead() {
        camera.GetCameraParameters()->GetAxis(NLX_CameraParameters::kZoom).readState = 0;
    }
    NLX_CameraQuillarbor camera{static_cast<NLX_eMessageProtocol>(0)};
};

TEST_F(ZoomScaleTest, TheMaximumOfTwoLargeDeviceWordsDoesNotOverflow) {
    NLX_CameraParameters* parameters = camera.GetCameraParameters();
    // 3,000,000 x 1200 passes 2^31 before the division by 100.
    parameters->zoomTeleMagnification = 3000000;
    EXPECT_EQ(camera.GetZoomMagnificationMax(), 36000000);
    parameters->zoomTeleMagnification = 0x7FFFFFFF;
    EXPECT_EQ(camera.GetZoomMagnificationMax(), 0x7FFFFFFF);
}

TEST_F(ZoomScaleTest, LogScaleFigures) {
    EXPECT_EQ(camera.GetZoomMagnificationMax(), 36000);
    EXPECT_EQ(camera.GetZoomLogMax(), 6175);
    EXPECT_EQ(camera.GetZoomLogMin(), 0);
    EXPECT_EQ(camera.LogScaleToZoom(6175, true), 36000);  // the formula alone gives 36009
    EXPECT_EQ(camera.LogScaleToZoom(0, true), 100);
    EXPECT_EQ(camera.ZoomToLogScale(200, false), 727);
    EXPECT_EQ(NLX_Camera::GetZoomLogDoublingStep(), 727);
    EXPECT_EQ(camera.LogScaleToZoom(727, false), 199);
    int32_t m = 50;
    camera.ClampZoomMagnification(m);
    EXPECT_EQ(m, 100);
    m = 40000;
    camera.ClampZoomMagnification(m);
    EXPECT_EQ(m, 36000);
}

TEST_F(ZoomScaleTest, ClampingReportsOnlyOnceThePositionIsRead) {
    EXPECT_EQ(camera.ZoomToLogScale(50, true), 0);
    EXPECT_EQ(camera.LogScaleToZoom(9000, true), 36000);
    EXPECT_TRUE(log.Entries().empty());

    PositionRead();
    log.ExpectErrors();
    EXPECT_EQ(camera.ZoomToLogScale(50, true), 0);
    EXPECT_TRUE(log.Contains(L"Increasing a_i32ZoomMag100X(50) to a_i32MinZoomMag100X(100)"));
    EXPECT_EQ(camera.ZoomToLogScale(40000, true), 6175);
    EXPECT_TRUE(log.Contains(L"Decreasing a_i32ZoomMag100X(40000) to a_i32MaxZoomMag100X(36000)"));
    EXPECT_EQ(camera.LogScaleToZoom(-5, true), 100);
    EXPECT_TRUE(log.Contains(L"Clamping a_i32ZoomSlider(-5) to a_i32MinZoomSlider(0)"));
}

TEST_F(ZoomScaleTest, ZoomSpeed) {
    struct Case {
        int32_t value, low, high, speed;
    };
    for (const Case& c : {Case{0, 0, 1, 1}, Case{1, 0, 1, 0xFFFF}, Case{5, 5, 5, 1},
                          Case{0x1234, 0, 0xFFFF, 0x1234}, Case{50, 0, 100, 0x8000},
                          Case{-3, 0, 100, 1}, Case{200, 0, 100, 0xFFFF}}) {
        EXPECT_EQ(camera.ScaleZoomSpeed(c.value, c.low, c.high), c.speed)
            << c.value << " " << c.low << ".." << c.high;
        EXPECT_EQ(
            camera.GetCameraParameters()->GetAxis(NLX_CameraParameters::kZoom).defaultSpeed.load(),
            c.speed);
    }
}

}  // namespace
