// The batch update's setters change the camera through its own setters, in
// the order applied, and report each change.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "camera/CameraPropertyRecorder.h"
#include "deviceprops/DeviceProperties.h"
#include "support/LogCapture.h"

namespace {

// The recorder is attached once the camera is built, so it holds the changes a test makes and none
// from construction.
class PropertySettersTest : public nlx_test::LogTest {
  protected:
    PropertySettersTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {
        camera.SetCallback(&recorder);
    }
    NLX_CameraQuillarbor camera;
    nlx_test::PropertyRecorder recorder;
};

TEST_F(PropertySettersTest, SettersApplyInOrderAndReport) {
    std::vector<std::unique_ptr<NLX_PropertySetter>> batch;
    batch.push_back(std::make_unique<NLX_PropertySetterSerialMessageProtocol>(
        static_cast<NLX_eMessageProtocol>(6)));
    batch.push_back(std::make_unique<NLX_PropertySetterCameraAddress>(17u));
    for (auto& setter : batch) {
        // A setter is made without a camera and must be given one before Apply, which otherwise
        // refuses.
        setter->SetCamera(&camera);
        EXPECT_EQ(setter->Apply(), NLX_STATUS_OK);
    }
    NLX_DeviceProperties* root = camera.GetDeviceProperties();
    EXPECT_EQ(root->GetSerialProtocol(), static_cast<NLX_eMessageProtocol>(6));
    EXPECT_EQ(root->GetMultiDropId(), 17u);
    // The codes follow the batch order: 8 for the protocol, then 117 for the address. Swapping the
    // two setters would swap them.
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{8, 117}));
}

TEST_F(PropertySettersTest, NoCameraIsRefused) {
    log.ExpectErrors();
    NLX_PropertySetterCameraAddress address(3);
    EXPECT_EQ(address.Apply(), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_PropertySetterSerialMessageProtocol protocol(static_cast<NLX_eMessageProtocol>(3));
    EXPECT_EQ(protocol.Apply(), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // The address is still the 1 the camera started with, not the 3 held by the refused setter.
    EXPECT_EQ(camera.GetDeviceProperties()->GetMultiDropId(), 1u);
}

}  // namespace
