#include "deviceprops/VideoProcessorChangeSet.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Address.h"
#include "deviceprops/CameraActionVideoProcessor.h"
#include "deviceprops/DeviceGuid.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "support/LogCapture.h"

namespace {

using ChangeSet = NLX_VideoProcessorChangeSetParams;

class VideoProcessorChangeSetTest : public nlx_test::LogTest {};

TEST_F(VideoProcessorChangeSetTest, ConstructionStartsEveryPartEmptyAndDisabled) {
    const ChangeSet c;
    EXPECT_EQ(c.partFlags, 0u);
    for (const NLX_VideoProcessorPart* part :
         {static_cast<const NLX_VideoProcessorPart*>(&c.profile),
          static_cast<const NLX_VideoProcessorPart*>(&c.source),
          static_cast<const NLX_VideoProcessorPart*>(&c.encoder),
          static_cast<const NLX_VideoProcessorPart*>(&c.display),
          static_cast<const NLX_VideoProcessorPart*>(&c.stream),
          static_cast<const NLX_VideoProcessorPart*>(&c.metadata)})
        EXPECT_EQ(part->fieldFlags, 0u);
    const std::wstring texts = c.profileTargetId + c.sourceTargetId + c.encoderTargetId +
                               c.streamTargetId + c.displayTargetId + c.metadataTargetId +
                               c.profile.videoSourceId + c.profile.videoEncoderId +
                               c.profile.ptzId + c.profile.metadataId + c.source.rtpAddress +
                               c.source.rtspUrl + c.source.userName + c.source.password +
                               c.display.sourceId + c.stream.destination + c.metadata.destination;
    EXPECT_TRUE(texts.empty());

    EXPECT_EQ(c.source.networkSourceType, -1);
    EXPECT_EQ(c.source.codec, 0);
    EXPECT_FALSE(c.source.autoDetectCodec);
    EXPECT_EQ(c.source.rtpPayloadType, 0u);
    EXPECT_EQ(c.source.rtpClockRate, 0u);
    EXPECT_FALSE(c.source.streamOverTcp);
    EXPECT_EQ(c.source.resolution, -1);
    EXPECT_EQ(c.source.aspectRatio.width, 0);
    EXPECT_EQ(c.source.aspectRatio.height, 0);
    EXPECT_EQ(c.source.aspectRatioMode, -1);
    for (size_t cell = 0; cell < NLX_VPP_QUAD_CELLS; ++cell) {
        EXPECT_TRUE(c.source.quadCellSourceIds[cell].empty()) << cell;
        EXPECT_TRUE(c.source.quadCellOverlayFlags[cell].empty()) << cell;
    }

    EXPECT_EQ(c.encoder.codec, 0);
    EXPECT_EQ(c.encoder.codecProfile, -1);
    EXPECT_EQ(c.encoder.resolution, -1);
    EXPECT_EQ(c.encoder.frameRate.GetNumerator(), 1);
    EXPECT_EQ(c.encoder.frameRate.GetDenominator(), 1);
    EXPECT_EQ(c.encoder.bitRate, 0u);
    EXPECT_EQ(c.encoder.bitRateMode, -1);
    EXPECT_EQ(c.encoder.idrRate, 0u);
    EXPECT_EQ(c.encoder.quality, 0u);
    EXPECT_EQ(c.encoder.sliceMode, -1);
    EXPECT_EQ(c.display.resolution, -1);
    EXPECT_EQ(c.display.frameRate.GetNumerator(), 1);
    EXPECT_EQ(c.display.frameRate.GetDenominator(), 1);
    EXPECT_EQ(c.stream.transmitMode, -1);
    EXPECT_EQ(c.stream.container, -1);
    EXPECT_EQ(c.metadata.transmitMode, -1);
}

TEST_F(VideoProcessorChangeSetTest, NewActionDefaultsAddToWhatIsEnabled) {
    ChangeSet c;
    c.partFlags = NLX_VPP_PART_SOURCE;
    c.encoder.fieldFlags = NLX_VPP_ENCODER_CODEC;
    c.SetNewActionDefaults(nullptr);
    EXPECT_EQ(c.partFlags, NLX_VPP_PART_PROFILE | NLX_VPP_PART_SOURCE | NLX_VPP_PART_ENCODER |
                               NLX_VPP_PART_STREAM);
    EXPECT_EQ(c.encoder.fieldFlags, NLX_VPP_ENCODER_CODEC | NLX_VPP_ENCODER_BIT_RATE);
    EXPECT_EQ(c.encoder.bitRate, 2000u);
}

// A captured source password must be one that the action decodes.
TEST_F(VideoProcessorChangeSetTest, CapturedSourcePasswordTakesTheActionsForm) {
    const NLX_Guid guid = NLX_MakeDeviceGuid(NLX_MacAddress());
    NLX_CredentialsContext context{std::string(), guid};
    NLX_DevicePropertiesVideoSourceNetwork network;
    ASSERT_EQ(network.SetPassword(L"pw!", context), 0);
    ChangeSet c;
    network.ExportToVideoProcessorParams(c);
    NLX_ProtectCapturedSourcePassword(c.source, guid);
    EXPECT_FALSE(c.source.password.empty());
    EXPECT_NE(c.source.password, network.GetPasswordText());

    NLX_CameraActionSetVideoProcessorParams action;
    action.SetParams(c);
    std::wstring clear;
    ASSERT_EQ(action.DecodeRtspPassword(clear, context), 0);
    EXPECT_EQ(clear, L"pw!");

    // none stays none; a form of another device gives none
    ChangeSet empty;
    NLX_ProtectCapturedSourcePassword(empty.source, guid);
    EXPECT_TRUE(empty.source.password.empty());
    log.ExpectErrors();
    NLX_Guid other = guid;
    other.data1 ^= 1;
    network.ExportToVideoProcessorParams(c);
    NLX_ProtectCapturedSourcePassword(c.source, other);
    EXPECT_TRUE(c.source.password.empty());
}

}  // namespace
