// The camera as overlay text templates read it.

#include "camera/CameraOverlayView.h"

#include <gtest/gtest.h>

#include "camera/CameraWalkTestSupport.h"
#include "deviceprops/DeviceProperties.h"
#include "support/LogCapture.h"
#include "video/VideoOverlayObject.h"

namespace {

class CameraOverlayViewTest : public nlx_test::LogTest {
  protected:
    ~CameraOverlayViewTest() override { camera.Shutdown(); }

    std::wstring Compose(const std::wstring& text) {
        NLX_VideoOverlayParameters parameters;
        parameters.camera = camera.GetVideoOverlayCamera();
        NLX_VideoOverlayObjectText object;
        object.SetText(text);
        object.Update(parameters);
        return object.GetText();
    }

    nlx_test::WalkCamera camera;
};

TEST_F(CameraOverlayViewTest, TemplatesReadTheConfigurationAndTheCamera) {
    NLX_DeviceProperties& p = *camera.GetDeviceProperties();
    p.SetDeviceName(L"North Gate");
    p.EditAddress(true).Parse(L"192.168.1.20");
    p.SetPortRtsp(8554, true);
    const uint8_t bytes[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    camera.SetMacAddress(NLX_MacAddress(bytes));
    EXPECT_EQ(Compose(L"%NAME% %IPADDRESS% %MACADDRESS% %VIDEOURL%"),
              L"North Gate 192.168.1.20 00-1A-2B-3C-4D-5E rtsp://192.168.1.20:8554/qzVideo");

    const NLX_VideoOverlayCamera& view = *camera.GetVideoOverlayCamera();
    camera.SetPanPosition(9000, false);
    int32_t value = -1;
    EXPECT_EQ(view.GetPanPosition(value), 0);
    EXPECT_EQ(value, 9000);
    // east is sector 4 of sixteen and 2 of eight
    view.GetCompassSector(16, value);
    EXPECT_EQ(value, 4);
    view.GetCompassSector(8, value);
    EXPECT_EQ(value, 2);
}

}  // namespace
