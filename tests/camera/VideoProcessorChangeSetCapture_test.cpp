/*
 * Tests how an action's change set is filled from a camera's current video settings.
 * CaptureFromCamera copies the ids and values of the first video objects but leaves every change
 * switched off, and SetNewActionDefaults, called after it, switches on what a new action changes.
 * The fixture supplies a camera with a video group, and its helpers put a known network source or
 * stream in first place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "deviceprops/VideoProcessorChangeSet.h"
#include "support/LogCapture.h"

namespace {

class VideoProcessorCaptureTest : public nlx_test::LogTest {
  protected:
    VideoProcessorCaptureTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {
        // Without a model the camera has no video group, as the bare camera in a later test shows.
        camera.SetCameraModel(9, true);
        video = camera.GetDeviceProperties()->GetVideo();
    }

    // The first source becomes a network source with the password (none
    // for an empty one).
    NLX_DevicePropertiesVideoSourceNetwork* NetworkSourceFirst(const std::wstring& password) {
        NLX_DevicePropertiesVideoSource* source = nullptr;
        std::unique_ptr<NLX_DevicePropertiesVideoSource> replaced;
        // The old source is handed over to the local pointer and goes away on return, so pointers
        // to it must not be kept. The cast below relies on the kind requested here.
        EXPECT_EQ(video->SetSource(NLX_VIDEO_SOURCE_NETWORK, 0, source, replaced), 0);
        auto* network = static_cast<NLX_DevicePropertiesVideoSourceNetwork*>(source);
        network->SetRtspUrl(L"rtsp://127.0.0.1/live");
        if (!password.empty()) {
            // The password goes in through the camera, which stores it in the source's own
            // protected form.
            EXPECT_EQ(camera.SetNetworkSourcePassword(*network, password), 0);
        }
        return network;
    }

    // Adds a stream if the model brings none. The result is null if adding fails, so callers check
    // it first.
    NLX_DevicePropertiesVideoStreaming* FirstStream() {
        NLX_DevicePropertiesVideoStreaming* stream = video->GetStream(0);
        if (!stream) {
            EXPECT_EQ(video->AddStream(2, stream), 0);
        }
        return stream;
    }

    NLX_CameraQuillarbor camera;
    NLX_DevicePropertiesVideo* video = nullptr;
    NLX_VideoProcessorChangeSetParams changes;
};

TEST_F(VideoProcessorCaptureTest, TakesTheFirstObjectsWithEveryPartAndFieldDisabled) {
    NLX_DevicePropertiesVideoSourceNetwork* source = NetworkSourceFirst(L"");
    NLX_DevicePropertiesVideoStreaming* stream = FirstStream();
    ASSERT_NE(stream, nullptr);
    stream->SetBitRate(3500);
    NLX_DevicePropertiesVideoDisplay* display = nullptr;
    ASSERT_EQ(video->GetOrAddDisplay(display), 0);
    display->SetResolution(4);
    // A marker that would be lost if the capture touched the metadata part.
    changes.metadataTargetId = L"kept";

    changes.CaptureFromCamera(&camera);

    // The values are captured but neither a part nor a field is enabled, so the action would
    // change nothing yet.
    EXPECT_EQ(changes.partFlags, 0u);
    for (const NLX_VideoProcessorPart* part :
         {static_cast<const NLX_VideoProcessorPart*>(&changes.profile),
          static_cast<const NLX_VideoProcessorPart*>(&changes.source),
          static_cast<const NLX_VideoProcessorPart*>(&changes.encoder),
          static_cast<const NLX_VideoProcessorPart*>(&changes.display),
          static_cast<const NLX_VideoProcessorPart*>(&changes.stream)})
        EXPECT_EQ(part->fieldFlags, 0u) << "a captured part changes no field";

    EXPECT_EQ(changes.sourceTargetId, source->GetId());
    EXPECT_EQ(changes.source.rtspUrl, L"rtsp://127.0.0.1/live");
    EXPECT_TRUE(changes.source.password.empty()) << "no password configured, none captured";
    EXPECT_EQ(changes.encoderTargetId, stream->GetId());
    // One stream object serves both the encoder part and the stream part, so their target ids are
    // equal.
    EXPECT_EQ(changes.streamTargetId, stream->GetId());
    EXPECT_EQ(changes.encoder.bitRate, 3500u);
    EXPECT_EQ(changes.displayTargetId, display->GetId());
    EXPECT_EQ(changes.display.resolution, 4);

    // the stream's profile is found, or made for it
    const NLX_DevicePropertiesVideoProfile* profile = video->FindProfile(changes.profileTargetId);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetEncoderId(), stream->GetId());
    EXPECT_EQ(changes.profile.videoEncoderId, stream->GetId());

    EXPECT_EQ(changes.metadataTargetId, L"kept") << "the metadata part is not captured";
    EXPECT_EQ(changes.metadata.transmitMode, -1);
}

TEST_F(VideoProcessorCaptureTest, ANetworkPasswordIsKeptInTheActionsProtectedForm) {
    NLX_DevicePropertiesVideoSourceNetwork* source = NetworkSourceFirst(L"s3cret");
    changes.CaptureFromCamera(&camera);

    const std::wstring& stored = changes.source.password;
    ASSERT_FALSE(stored.empty());
    // Two checks are needed: the text must not contain the password, and it must not be a plain
    // copy of the source's protected text either.
    EXPECT_EQ(stored.find(L"s3cret"), std::wstring::npos) << "never held in the clear";
    EXPECT_NE(stored, source->GetPasswordText()) << "the source's own form is not the action's";

    // the action reads it back: NLX_ProtectCapturedSourcePassword's test
}

TEST_F(VideoProcessorCaptureTest, WithoutAVideoGroupNothingChanges) {
    NLX_CameraQuillarbor bare(static_cast<NLX_eMessageProtocol>(0));
    changes.sourceTargetId = L"mine";
    // A camera without video and a null camera are both passed over quietly: the id set before
    // stays, and the bit rate keeps its initial 0.
    changes.CaptureFromCamera(&bare);
    changes.CaptureFromCamera(nullptr);
    EXPECT_EQ(changes.sourceTargetId, L"mine");
    EXPECT_TRUE(changes.encoderTargetId.empty());
    EXPECT_EQ(changes.encoder.bitRate, 0u);
}

TEST_F(VideoProcessorCaptureTest, ANewActionChangesTheBitRateOfTheCapturedStream) {
    ASSERT_NE(FirstStream(), nullptr);
    changes.CaptureFromCamera(&camera);
    // Has to follow the capture, which supplies the target ids.
    changes.SetNewActionDefaults(&camera);
    // Three parts are switched on but just one field, the bit rate, which becomes 2000 whatever
    // was captured. The profile and stream parts are enabled with no field of their own to change.
    EXPECT_EQ(changes.partFlags, NLX_VPP_PART_PROFILE | NLX_VPP_PART_ENCODER | NLX_VPP_PART_STREAM);
    EXPECT_EQ(changes.encoder.fieldFlags, NLX_VPP_ENCODER_BIT_RATE);
    EXPECT_EQ(changes.encoder.bitRate, 2000u);
    EXPECT_EQ(changes.profile.fieldFlags | changes.stream.fieldFlags, 0u);
}

}  // namespace
