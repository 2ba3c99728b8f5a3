// The video settings writes against the scripted device over loopback UDP:
// the outputs paged over Sets, the older fixed form, the version gates and
// the edit command.

#include <gtest/gtest.h>

#include <algorithm>

#include "comms/MessageIds.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/peer/KvxChildRecorder.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"

namespace {

using kvx_test::KvxRequest;

class VideoApplyTest : public kvx_test::SequenceTest {
  protected:
    void SetVersion(const wchar_t* text) {
        NLX_Version version;
        ASSERT_EQ(version.FromString(text, NLX_FORMAT_VERSION_DATE), NLX_STATUS_OK);
        camera.SetApplicationVersion(version, false);
    }
    NLX_DevicePropertiesVideoOutput* AddOutput(int32_t type) {
        NLX_DevicePropertiesVideo* video = camera.GetVideoProperties();
        NLX_DevicePropertiesVideoOutput* output = nullptr;
        EXPECT_EQ(camera.GetPropertySetters().CreateVideoOutput(
                      type, static_cast<uint32_t>(video->GetOutputCount()), output),
                  NLX_STATUS_OK);
        return output;
    }
    void AddProfiles(uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            NLX_DevicePropertiesVideoProfile* profile = nullptr;
            ASSERT_EQ(camera.GetPropertySetters().GetOrAddVideoProfile(profile, i), NLX_STATUS_OK);
        }
    }
    std::vector<KvxRequest> Sets() {
        std::vector<KvxRequest> sets;
        for (const KvxRequest& r : peer->Requests())
            if (r.type == 2)
                sets.push_back(r);
        return sets;
    }
    static size_t CountOf(const std::vector<KvxRequest>& sets, uint32_t id) {
        size_t n = 0;
        for (const KvxRequest& r : sets) n += std::count(r.ids.begin(), r.ids.end(), id);
        return n;
    }
};

TEST_F(VideoApplyTest, EightStreamOutputsMakeThreeSetsWithTheVideoWidePartOnce) {
    SetVersion(L"3.7.3.r 2025/10/20 00:00:00");
    for (int i = 0; i < 8; ++i) ASSERT_NE(AddOutput(NLX_VIDEO_OUTPUT_STREAM), nullptr);
    AddProfiles(3);
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_OUTPUTS_APPLY), NLX_STATUS_OK);

    const std::vector<KvxRequest> sets = Sets();
    ASSERT_EQ(sets.size(), 3u);
    // 6 video-wide pairs, then 17 per stream output; 6 per profile.
    EXPECT_EQ(sets[0].ids.size(), 6u + 3 * 17);
    EXPECT_EQ(sets[1].ids.size(), 3u * 17);
    EXPECT_EQ(sets[2].ids.size(), 2u * 17 + 3 * 6);
    EXPECT_EQ(
        std::vector<uint32_t>(sets[0].ids.begin(), sets[0].ids.begin() + 6),
        (std::vector<uint32_t>{NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED, NLX_KMGID_SNAPSHOT_UPLOAD_URL,
                               NLX_KMGID_VIDEO_ASPECT_RATIO_CONVERSION, NLX_KMGID_VIDEO_FLAGS,
                               NLX_KMGID_VIDEO_OUTPUT_TYPE_LIST, NLX_KMGID_VIDEO_PROFILE_COUNT}));
    EXPECT_EQ(sets[0].ids[6], NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED, 0));
    EXPECT_EQ(sets[1].ids[0], NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED, 3));
    EXPECT_EQ(sets[2].ids[0], NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED, 6));
    EXPECT_EQ(sets[2].ids[34], NLX_KvxMakeId(NLX_KMGID_VIDEO_PROFILE_ID_INDEXED, 0));
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_FLAGS), 1u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_MISB0604_TIMESTAMPS), 0u);
    // The type list: eight big-endian zeros for the eight streams.
    EXPECT_EQ(sets[0].values[4].bytes, std::string(32, '\0'));
    for (const KvxRequest& set : sets) EXPECT_LE(set.ids.size() * 2, 128u);
}

TEST_F(VideoApplyTest, OlderVersionsSendTheFlagsApartOrLeaveThemOutWithTheirLine) {
    ASSERT_NE(AddOutput(NLX_VIDEO_OUTPUT_STREAM), nullptr);
    SetVersion(L"3.7.2.r 2025/09/01 00:00:00");
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_OUTPUTS_APPLY), NLX_STATUS_OK);
    std::vector<KvxRequest> sets = Sets();
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_FLAGS), 0u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_MISB0604_TIMESTAMPS), 1u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_MULTICAST_ALWAYS_ON), 1u);

    SetVersion(L"3.3.16.r 2023/06/01 00:00:00");
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_OUTPUTS_APPLY), NLX_STATUS_OK);
    sets = Sets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(CountOf({sets[1]}, NLX_KMGID_VIDEO_MISB0604_TIMESTAMPS), 1u);
    EXPECT_EQ(CountOf({sets[1]}, NLX_KMGID_VIDEO_MULTICAST_ALWAYS_ON), 0u);
    EXPECT_EQ(CountOf({sets[1]}, NLX_KMGID_VIDEO_OUTPUT_TYPE_LIST), 0u);
    EXPECT_TRUE(
        log.Contains(L"Camera - Cannot apply multicast always-on properties to camera "
                     L"with old software version '3.3.16"));
    EXPECT_TRUE(log.Contains(L"Camera - Cannot apply output type list and profile count"));
    EXPECT_TRUE(log.Contains(L"Camera - Cannot apply output overlay label flags properties"));
}

TEST_F(VideoApplyTest, BelowTheListFormTheFixedSetTakesEightOutputsAndNoProfiles) {
    SetVersion(L"2.14.9.r 2018/06/01 00:00:00");
    for (int i = 0; i < 9; ++i) ASSERT_NE(AddOutput(NLX_VIDEO_OUTPUT_STREAM), nullptr);
    AddProfiles(2);
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_OUTPUTS_APPLY), NLX_STATUS_OK);
    const std::vector<KvxRequest> sets = Sets();
    ASSERT_EQ(sets.size(), 1u);
    const std::vector<uint32_t>& ids = sets[0].ids;
    EXPECT_EQ(ids[0], NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED);
    for (uint32_t n = 0; n < 8; ++n) {
        EXPECT_EQ(std::count(ids.begin(), ids.end(), NLX_KMGID_VIDEO_OUTPUT_ENABLED_0 + n), 1);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), NLX_KMGID_VIDEO_OUTPUT_CODEC_0 + n), 1);
    }
    // Four video-wide pairs and thirteen per stream: no ninth output.
    EXPECT_EQ(ids.size(), 4u + 8 * 13);
    for (uint32_t id : ids) EXPECT_EQ(id >> 16, 0u) << id;  // nothing packed
    EXPECT_TRUE(
        log.Contains(L"Camera - Cannot apply video profile properties to camera with old "
                     L"software version '2.14.9"));
}

TEST_F(VideoApplyTest, ADisplayOf704x480OnAnOldDeviceLeavesOutOnlyItsResolution) {
    SetVersion(L"2.10.0.r 2016/06/01 00:00:00");
    NLX_DevicePropertiesVideoOutput* display = AddOutput(NLX_VIDEO_OUTPUT_DISPLAY);
    ASSERT_NE(display, nullptr);
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        display->SetResolution(8);
    }
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_OUTPUTS_APPLY), NLX_STATUS_OK);
    const std::vector<KvxRequest> sets = Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_OUTPUT_RESOLUTION_0), 0u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_OUTPUT_ENABLED_0), 1u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_OUTPUT_FRAME_RATE_N_OF_M_0), 1u);
    EXPECT_EQ(CountOf(sets, NLX_KMGID_VIDEO_OUTPUT_CODEC_0), 0u);  // no stream
    EXPECT_TRUE(
        log.Contains(L"Camera - Cannot apply video resolution of 704x480 to camera with "
                     L"old software version '2.10.0"));
    EXPECT_FALSE(log.Contains(L"Cannot apply Snapshot Upload"));
}

TEST_F(VideoApplyTest, TheEditCommandSendsOnceThenReadsTheListAgain) {
    log.ExpectErrors();
    kvx_test::ChildRecorder children;
    EXPECT_EQ(Run(NLX_MESSID_VIDEO_EDIT, {NLX_Variant(4), NLX_Variant(0)}),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(peer->Requests().empty());
    EXPECT_EQ(Run(NLX_MESSID_VIDEO_EDIT, {NLX_Variant(1), NLX_Variant(2)}),
              NLX_STATUS_INVALID_PARAMETER);  // a delete names its output
    EXPECT_TRUE(peer->Requests().empty());

    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        camera.GetVideoProperties()->SetModified(false);
    }
    NLX_Variant name;
    name.SetUnicodeString(L"stream-2");
    ASSERT_EQ(Run(NLX_MESSID_VIDEO_EDIT, {NLX_Variant(1), name}), NLX_STATUS_OK);
    const std::vector<KvxRequest> sets = Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].ids, std::vector<uint32_t>{NLX_KMGID_VIDEO_OUTPUT_DELETE});
    EXPECT_EQ(sets[0].values[0].bytes, "stream-2");
    const std::vector<int32_t> made = children.Ids();
    // After the three edits, the re-read, then the reads it chooses.
    auto reread = std::find_if(made.begin(), made.end(),
                               [](int32_t id) { return id != NLX_MESSID_VIDEO_EDIT; });
    ASSERT_NE(reread, made.end());
    EXPECT_EQ(*reread, NLX_MESSID_VIDEO_STREAM_OBJECTS_GET);
    EXPECT_TRUE(camera.GetVideoProperties()->IsModified(false));
    EXPECT_TRUE(log.Contains(L"VideoOutputEdit step 5. --- Success."));
}

}  // namespace
