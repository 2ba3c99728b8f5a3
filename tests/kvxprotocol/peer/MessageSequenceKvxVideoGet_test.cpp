// The video reads against the scripted device over loopback UDP.

#include <gtest/gtest.h>

#include "core/FrameRate.h"
#include "core/Version.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/MessageSequenceKvx.h"
#include "kvxprotocol/MessageSequenceKvxVideoGet.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"

namespace {

using kvx_test::KvxValue;

constexpr int32_t kVideoSourcesGet = 21;
constexpr int32_t kVideoOutputsGet = 22;
constexpr int32_t kVideoOutputListGet = 23;
constexpr int32_t kStreamObjectsGet = 338;
constexpr int32_t kVideoInterfaceInfoGet = 339;

// Four bytes per value, big-endian.
std::string Words(std::initializer_list<uint32_t> values) {
    std::string out;
    for (uint32_t v : values)
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
    return out;
}

NLX_Version Version(int32_t major, int32_t minor, int32_t build, const wchar_t* date) {
    NLX_Version version;
    version.major = major;
    version.minor = minor;
    version.build = build;
    version.suffix = NLX_VERSION_SUFFIX_RELEASE;
    version.date.FromString(date, NLX_FORMAT_DATE);
    return version;
}

std::wstring VersionText(NLX_TextFormat format) {
    NLX_Version version;
    version.major = 3;
    version.minor = 7;
    version.build = 2;
    version.suffix = NLX_VERSION_SUFFIX_RELEASE;
    version.date.FromString(L"20250425", NLX_FORMAT_DATE);
    std::wstring text;
    EXPECT_EQ(version.ToFixedString(text, format), NLX_STATUS_OK);
    return text;
}

TEST(KvxVideoInterfaceVersion, PacksIntoSixteenBitsOrZero) {
    constexpr uint32_t kPacked = 3u << 11 | 7u << 6 | 2u << 1 | 1u;
    nlx_test::LogCapture log;
    ASSERT_EQ(VersionText(NLX_FORMAT_VERSION).size(), 16u);
    ASSERT_EQ(VersionText(NLX_FORMAT_VERSION_DATE).size(), 36u);
    EXPECT_EQ(NLX_KvxPackVideoInterfaceVersion(VersionText(NLX_FORMAT_VERSION)), kPacked);
    EXPECT_EQ(NLX_KvxPackVideoInterfaceVersion(VersionText(NLX_FORMAT_VERSION_DATE)), kPacked);
    EXPECT_EQ(NLX_KvxPackVideoInterfaceVersion(L""), 0u);
    EXPECT_TRUE(log.Entries().empty());
    log.ExpectErrors();
    EXPECT_EQ(NLX_KvxPackVideoInterfaceVersion(std::wstring(20, L'3')), 0u);
    EXPECT_TRUE(log.Contains(L"Kvx - Unhandled video interface version string length: 20"));
}

class VideoGetTest : public kvx_test::SequenceTest {
  protected:
    NLX_DevicePropertiesVideo& Video() { return *camera.GetVideoProperties(); }
    // The local outputs, by type.
    void AddOutputs(std::initializer_list<int32_t> types) {
        uint32_t index = 0;
        for (int32_t type : types) {
            NLX_DevicePropertiesVideoOutput* output = nullptr;
            ASSERT_EQ(camera.GetPropertySetters().CreateVideoOutput(type, index++, output),
                      NLX_STATUS_OK);
        }
    }
    NLX_DevicePropertiesVideoOutput* Output(uint32_t index) {
        NLX_DevicePropertiesVideoOutput* output = nullptr;
        Video().GetOutput(index, output);
        return output;
    }
    // The ids of each request after the first 'skip', first id only.
    std::vector<uint32_t> FirstIds(size_t skip = 0) {
        std::vector<uint32_t> ids;
        const std::vector<kvx_test::KvxRequest> requests = peer->Requests();
        for (size_t i = skip; i < requests.size(); ++i)
            ids.push_back(requests[i].ids.empty() ? 0 : requests[i].ids[0]);
        return ids;
    }
    // An output list of the types, each output named "out-<i>".
    void StoreDeviceOutputs(const std::string& typeList, uint32_t count) {
        peer->Store(NLX_KMGID_VIDEO_OUTPUT_COUNT, KvxValue::Int(static_cast<int32_t>(count)));
        peer->Store(NLX_KMGID_VIDEO_OUTPUT_TYPE_LIST, KvxValue::Bytes(typeList));
        for (uint32_t i = 0; i < count; ++i) {
            peer->Store(NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_NAME_INDEXED, i),
                        KvxValue::Text("out-" + std::to_string(i)));
            peer->Store(NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_FRAME_RATE_INDEXED, i),
                        KvxValue::Int(15 << 16 | 30));
            peer->Store(NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_CODEC_INDEXED, i),
                        KvxValue::Int(NLX_VIDEO_CODEC_H264));
        }
    }
};

TEST_F(VideoGetTest, ANullOutputCountTakesTheOlderReadAndNeverTheLists) {
    EXPECT_EQ(Run(kStreamObjectsGet), NLX_STATUS_OK);
    const std::vector<kvx_test::KvxRequest> requests = peer->Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].ids, std::vector<uint32_t>{NLX_KMGID_VIDEO_OUTPUT_COUNT});
    // The older read's two Gets, in the device's order.
    ASSERT_EQ(requests[1].ids.size(), 131u);
    EXPECT_EQ(requests[1].ids[0], NLX_KMGID_VIDEO_OUTPUT_VALID_COUNT);
    EXPECT_EQ(requests[1].ids[50], NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_MODE_0);
    EXPECT_EQ(requests[1].ids[98], NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED);
    EXPECT_EQ(requests[1].ids[121], NLX_KMGID_VIDEO_DISPLAY_SOURCE_ID);
    EXPECT_EQ(requests[1].ids[130], NLX_KMGID_VIDEO_TRANSMIT_MODE);
    ASSERT_EQ(requests[2].ids.size(), 40u);
    EXPECT_EQ(requests[2].ids.front(), NLX_KMGID_VIDEO_OUTPUT_ID_0);
    EXPECT_EQ(requests[2].ids.back(), NLX_KMGID_VIDEO_PROFILE_PTZ_ID_7);
    EXPECT_EQ(FirstIds(3), (std::vector<uint32_t>{NLX_KMGID_METADATA_COUNT, NLX_KMGID_PTZ_COUNT}));
    EXPECT_TRUE(log.Contains(L"RunPropertiesVideoStreamObjectsGet step 8. --- Success."));
    EXPECT_TRUE(log.Contains(L"RunPropertiesVideoOutputsGet step 5. --- Success."));
    EXPECT_FALSE(log.Contains(L"RunPropertiesVideoProfilesGet"));
}

TEST_F(VideoGetTest, AGivenOutputCountSkipsTheCountGetAndRunsTheLists) {
    StoreDeviceOutputs(Words({1}), 1);
    EXPECT_EQ(Run(kStreamObjectsGet, {NLX_Variant(int32_t{1})}), NLX_STATUS_OK);
    EXPECT_EQ(FirstIds(), (std::vector<uint32_t>{
                              NLX_KMGID_VIDEO_PROFILE_COUNT, NLX_KMGID_VIDEO_OUTPUT_COUNT,
                              NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED, NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED,
                              NLX_KMGID_METADATA_COUNT, NLX_KMGID_PTZ_COUNT}));
    // A child's failure ends the read with its status.
    log.ExpectErrors();
    peer->Store(NLX_KMGID_VIDEO_PROFILE_COUNT, KvxValue::Text("2"));
    EXPECT_EQ(Run(kStreamObjectsGet, {NLX_Variant(int32_t{1})}), NLX_STATUS_INVALID_CALL);
}

TEST_F(VideoGetTest, ADisplayThatBecameAStreamRebuildsEveryOutput) {
    AddOutputs({NLX_VIDEO_OUTPUT_STREAM, NLX_VIDEO_OUTPUT_DISPLAY, NLX_VIDEO_OUTPUT_STREAM});
    const NLX_DevicePropertiesVideoOutput* first = Output(0);
    StoreDeviceOutputs(Words({0, 0, 0}), 3);
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_INDEXED, KvxValue::Int(1500));
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_DESTINATION_INDEXED, KvxValue::Text("127.0.0.9:5004"));
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_OVERLAY_FLAGS_INDEXED, KvxValue::Bytes(Words({2, 5})));
    EXPECT_EQ(Run(kVideoOutputListGet), NLX_STATUS_OK);
    ASSERT_EQ(Video().GetOutputCount(), 3u);
    EXPECT_NE(Output(0), first);
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Output(i)->GetOutputType(), NLX_VIDEO_OUTPUT_STREAM);
        EXPECT_EQ(Output(i)->GetName(), L"out-" + std::to_wstring(i));
        EXPECT_EQ(Output(i)->GetFrameRate().GetNumerator(), 15);
    }
    const auto* stream = static_cast<NLX_DevicePropertiesVideoStreaming*>(Output(0));
    EXPECT_EQ(stream->GetBitRate(), 1500);
    EXPECT_EQ(stream->GetDestination().GetText(), L"127.0.0.9:5004");
    EXPECT_EQ(Output(0)->GetOverlayFlags(), (std::vector<uint32_t>{2, 5}));
    EXPECT_EQ(Output(1)->GetOverlayFlags(), (std::vector<uint32_t>{0xFFFFFFFFu}));
    EXPECT_FALSE(Video().IsModified(true));
    EXPECT_EQ(camera.GetDeviceProperties()->GetPropertiesRead(), 3);
}

TEST_F(VideoGetTest, OutputsOfTheSameTypesStayTheSameObjects) {
    AddOutputs({NLX_VIDEO_OUTPUT_STREAM, NLX_VIDEO_OUTPUT_DISPLAY});
    const NLX_DevicePropertiesVideoOutput* display = Output(1);
    StoreDeviceOutputs(Words({0, 1}), 2);
    peer->Store(NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_SOURCE_ID_INDEXED, 1), KvxValue::Text("cam"));
    EXPECT_EQ(Run(kVideoOutputListGet), NLX_STATUS_OK);
    EXPECT_EQ(Output(1), display);
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    EXPECT_EQ(static_cast<const NLX_DevicePropertiesVideoDisplay*>(display)->GetSourceId(), L"cam");
    // The display's Get asks for its source id after the six common ids.
    const std::vector<kvx_test::KvxRequest> requests = peer->Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].ids.size(), 16u);
    EXPECT_EQ(requests[2].ids.size(), 7u);
    EXPECT_EQ(requests[2].ids[6], NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_SOURCE_ID_INDEXED, 1));
}

TEST_F(VideoGetTest, TheOutputTypeListIsCheckedAndAnUnknownTypeIsSkipped) {
    log.ExpectErrors();
    // Three types for a count of four; the second type is unknown.
    StoreDeviceOutputs(Words({0, 7, 1}), 4);
    EXPECT_EQ(Run(kVideoOutputListGet), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Video output list count mismatch 12 != 16 or 4 != 3; using 3"));
    EXPECT_TRUE(log.Contains(L"Unhandled video output type 7; skipping parameter read back"));
    EXPECT_EQ(FirstIds(), (std::vector<uint32_t>{
                              NLX_KMGID_VIDEO_OUTPUT_COUNT, NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED,
                              NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED, 2),
                              NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED}));
}

TEST_F(VideoGetTest, TheVideoSettingsTableAppliesFlagsAndMulticast) {
    struct Case {
        const char* name;
        KvxValue multicast;
        KvxValue flags;
        bool multicastOn;
        bool misb;  // flag 2
        NLX_Status status;
    };
    const Case cases[] = {
        // Without bit 31 the current flags stay (MISB on from the first case).
        {"flags carried", KvxValue::Int(0), KvxValue::Int(static_cast<int32_t>(0x80000002u)), false,
         true, NLX_STATUS_OK},
        {"flags without bit 31, null multicast", KvxValue(), KvxValue::Int(0), true, true,
         NLX_STATUS_OK},
        {"flags as text", KvxValue::Int(1), KvxValue::Text("8"), true, true,
         NLX_STATUS_INVALID_CALL},
    };
    // A count of 0 would end the read before the settings.
    StoreDeviceOutputs(Words({1}), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status != NLX_STATUS_OK)
            log.ExpectErrors();
        peer->Store(NLX_KMGID_VIDEO_MULTICAST_ALWAYS_ON, c.multicast);
        peer->Store(NLX_KMGID_VIDEO_FLAGS, c.flags);
        EXPECT_EQ(Run(kVideoOutputListGet), c.status);
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        EXPECT_EQ(Video().GetMulticastAlwaysOn(), c.multicastOn);
        EXPECT_EQ(Video().GetMisbTimestamps(), c.misb);
    }
}

TEST_F(VideoGetTest, TheOlderReadSkipsTheNoChangeAnswersAndMapsTheRateCode) {
    AddOutputs({NLX_VIDEO_OUTPUT_STREAM, NLX_VIDEO_OUTPUT_DISPLAY});
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        Output(0)->SetResolution(4);
        Output(1)->SetFrameRate(NLX_FrameRate(10, 30));
    }
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_VALID_COUNT, KvxValue::Int(2));
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_TYPE_0, KvxValue::Int(NLX_VIDEO_OUTPUT_STREAM));
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_TYPE_1, KvxValue::Int(NLX_VIDEO_OUTPUT_DISPLAY));
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_RESOLUTION_0, KvxValue::Int(-1));
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_FRAME_RATE_N_OF_M_1, KvxValue::Int(1));
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_0, KvxValue::Int(2500));
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_1, KvxValue::Int(999));  // a display: not used
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_ID_1, KvxValue::Text("disp"));
    peer->Store(NLX_KMGID_VIDEO_STREAM_FRAME_RATE, KvxValue::Int(9));
    log.ExpectErrors();  // the unknown rate code is traced
    EXPECT_EQ(Run(kVideoOutputsGet), NLX_STATUS_OK);
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    ASSERT_EQ(Video().GetOutputCount(), 2u);
    EXPECT_EQ(Output(0)->GetResolution(), 4);
    EXPECT_EQ(Output(1)->GetFrameRate().GetNumerator(), 10);
    EXPECT_EQ(Output(1)->GetId(), L"disp");
    const auto* stream = static_cast<NLX_DevicePropertiesVideoStreaming*>(Output(0));
    EXPECT_EQ(stream->GetBitRate(), 2500);
    EXPECT_EQ(stream->GetFrameRate().GetNumerator(), 1);
    EXPECT_EQ(stream->GetFrameRate().GetDenominator(), 1);
    EXPECT_FALSE(Output(0)->IsModified(false));
}

TEST_F(VideoGetTest, TheOlderReadRebuildsOnAnotherValidCount) {
    AddOutputs({NLX_VIDEO_OUTPUT_STREAM, NLX_VIDEO_OUTPUT_STREAM, NLX_VIDEO_OUTPUT_STREAM});
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_VALID_COUNT, KvxValue::Int(1));
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_TYPE_0, KvxValue::Int(NLX_VIDEO_OUTPUT_DISPLAY));
    peer->Store(NLX_KMGID_VIDEO_OUTPUT_TYPE_1, KvxValue::Int(NLX_VIDEO_OUTPUT_STREAM));
    EXPECT_EQ(Run(kVideoOutputsGet), NLX_STATUS_OK);
    ASSERT_EQ(Video().GetOutputCount(), 1u);
    EXPECT_EQ(Output(0)->GetOutputType(), NLX_VIDEO_OUTPUT_DISPLAY);
}

TEST_F(VideoGetTest, SlotIdsFindTheOutputOrProfileOfTheirSlot) {
    AddOutputs({NLX_VIDEO_OUTPUT_STREAM, NLX_VIDEO_OUTPUT_DISPLAY});
    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    ASSERT_EQ(camera.GetPropertySetters().GetOrAddVideoProfile(profile, 0), NLX_STATUS_OK);
    NLX_Message* message = nullptr;
    ASSERT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MESSID_KVX_PROPERTY_LIST_GET, message),
              NLX_STATUS_OK);
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    EXPECT_EQ(NLX_KvxGetVideoOutputBySlotId(*message, 134, 133, 140, 0, 0, output), NLX_STATUS_OK);
    EXPECT_EQ(output, Output(1));
    // The second range, past the list, and outside both ranges.
    EXPECT_EQ(NLX_KvxGetVideoOutputBySlotId(*message, 1036, 133, 140, 1035, 1042, output),
              NLX_STATUS_OK);
    EXPECT_EQ(output, Output(1));
    EXPECT_EQ(NLX_KvxGetVideoOutputBySlotId(*message, 135, 133, 140, 0, 0, output),
              NLX_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(NLX_KvxGetVideoOutputBySlotId(*message, 141, 133, 140, 0, 0, output),
              NLX_STATUS_NO_MORE_ITEMS);
    NLX_DevicePropertiesVideoProfile* found = nullptr;
    EXPECT_EQ(NLX_KvxGetVideoProfileBySlotId(*message, 1043, 1043, 1050, 0, 0, found),
              NLX_STATUS_OK);
    EXPECT_EQ(found, profile);
    EXPECT_EQ(NLX_KvxGetVideoProfileBySlotId(*message, 1044, 1043, 1050, 0, 0, found),
              NLX_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(found, nullptr);
    message->Release();
}

TEST_F(VideoGetTest, AQuadIsReadInFourCellsBefore370AndAsAGridFrom370) {
    peer->Store(NLX_KMGID_VIDEO_SOURCE_COUNT, KvxValue::Int(2));
    peer->Store(NLX_KMGID_VIDEO_SOURCE_TYPE_LIST,
                KvxValue::Bytes(Words({NLX_VIDEO_SOURCE_NETWORK, NLX_VIDEO_SOURCE_QUAD})));
    const auto at = [](uint32_t id) { return NLX_KvxMakeId(id, 1); };
    peer->Store(NLX_KMGID_VIDEO_SOURCE_NAME_INDEXED, KvxValue::Text("Gate"));
    peer->Store(NLX_KMGID_VIDEO_SOURCE_NETWORK_RTSP_URL_INDEXED,
                KvxValue::Text("rtsp://127.0.0.1/a"));
    peer->Store(NLX_KMGID_VIDEO_SOURCE_NETWORK_PASSWORD_INDEXED, KvxValue::Text("Hq3kz"));
    peer->Store(at(NLX_KMGID_VIDEO_SOURCE_NAME_INDEXED), KvxValue::Text("Quad"));
    peer->Store(at(NLX_KMGID_VIDEO_SOURCE_QUAD_ASPECT_RATIO_INDEXED), KvxValue::Int(4 << 16 | 3));
    peer->Store(at(NLX_KMGID_VIDEO_SOURCE_QUAD_UPPER_RIGHT_SOURCE_ID_INDEXED),
                KvxValue::Text("s1"));
    peer->Store(at(NLX_KMGID_VIDEO_SOURCE_QUAD_UR_OVERLAY_FLAGS_INDEXED),
                KvxValue::Bytes(Words({3})));
    peer->Store(at(NLX_KMGID_VIDEO_SOURCE_QUAD_COLUMN_COUNT_INDEXED), KvxValue::Int(3));
    peer->Store(at(NLX_KMGID_VIDEO_SOURCE_QUAD_ROW_COUNT_INDEXED), KvxValue::Int(2));
    peer->Store(at(NLX_KMGID_VIDEO_SOURCE_QUAD_SOURCE_IDS_INDEXED), KvxValue::Text("a,b,c"));
    // Cell 0 holds 7, cell 1 none, cell 2 claims two flags but has one.
    peer->Store(at(NLX_KMGID_VIDEO_SOURCE_QUAD_OVERLAY_FLAGS_INDEXED),
                KvxValue::Bytes(Words({1, 7, 0, 2, 9})));

    const auto quad = [&]() -> const NLX_DevicePropertiesVideoSourceQuad* {
        NLX_DevicePropertiesVideoSource* source = nullptr;
        if (Video().GetSourceCount() != 2 || Video().GetSource(1, source) != NLX_STATUS_OK ||
            source->GetSourceType() != NLX_VIDEO_SOURCE_QUAD)
            return nullptr;
        return static_cast<const NLX_DevicePropertiesVideoSourceQuad*>(source);
    };
    camera.SetApplicationVersion(Version(3, 6, 9, L"20251201"), false);
    EXPECT_EQ(Run(kVideoSourcesGet), NLX_STATUS_OK);
    EXPECT_EQ(peer->Requests()[2].ids.size(), 14u);
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        ASSERT_NE(quad(), nullptr);
        std::wstring id;
        std::vector<uint32_t> flags;
        EXPECT_EQ(quad()->GetCellSourceId(id, 1), NLX_STATUS_OK);
        EXPECT_EQ(id, L"s1");
        EXPECT_EQ(quad()->GetCellOverlayFlags(flags, 1), NLX_STATUS_OK);
        EXPECT_EQ(flags, std::vector<uint32_t>{3});
        EXPECT_EQ(quad()->GetAspectRatioX(), 4);
        EXPECT_EQ(quad()->GetAspectRatioY(), 3);
        NLX_DevicePropertiesVideoSource* network = nullptr;
        ASSERT_EQ(Video().GetSource(0, network), NLX_STATUS_OK);
        EXPECT_EQ(network->GetName(), L"Gate");
        EXPECT_FALSE(Video().IsModified(true));
    }
    EXPECT_FALSE(log.Contains(L"Hq3kz"));

    // 3.7.0 with a date before the gate's: the grid form all the same.
    camera.SetApplicationVersion(Version(3, 7, 0, L"20240101"), false);
    const size_t before = peer->Requests().size();
    EXPECT_EQ(Run(kVideoSourcesGet), NLX_STATUS_OK);
    const std::vector<kvx_test::KvxRequest> requests = peer->Requests();
    ASSERT_EQ(requests.size() - before, 3u);
    EXPECT_EQ(requests[before + 2].ids.size(), 10u);
    EXPECT_EQ(requests[before + 2].ids[6], at(NLX_KMGID_VIDEO_SOURCE_QUAD_COLUMN_COUNT_INDEXED));
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    ASSERT_NE(quad(), nullptr);
    EXPECT_EQ(quad()->GetGrid().columns, 3u);
    std::vector<std::wstring> ids;
    quad()->GetCellSourceIds(ids);
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[2], L"c");
    std::vector<uint32_t> flags;
    quad()->GetCellOverlayFlags(flags, 0);
    EXPECT_EQ(flags, std::vector<uint32_t>{7});
    quad()->GetCellOverlayFlags(flags, 2);
    EXPECT_TRUE(flags.empty());
}

TEST_F(VideoGetTest, TheInterfaceIdentityCarriesTheDevicesFirstStatus) {
    peer->Store(NLX_KMGID_VIDEO_INTERFACE_TYPE, KvxValue::Int(2));
    peer->Store(NLX_KMGID_VIDEO_INTERFACE_MANUFACTURER, KvxValue::Int(5));
    peer->Store(NLX_KMGID_VIDEO_INTERFACE_MODEL, KvxValue::Int(9));
    peer->Store(NLX_KMGID_VIDEO_INTERFACE_SOFTWARE_VERSION, KvxValue::Text("3.7.2.r 2025/04/25 "));
    peer->StoreStatus(NLX_KMGID_VIDEO_INTERFACE_MODEL, NLX_STATUS_OPERATION_FAILED);
    log.ExpectErrors();
    EXPECT_EQ(Run(kVideoInterfaceInfoGet), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Kvx - Unhandled video interface version string length: 19"));
    const auto done = host.Completions();
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(done.back().values, (std::vector<int32_t>{2, 5, 9, 0}));
    EXPECT_EQ(host.LastStatuses(), std::vector<NLX_Status>(4, NLX_STATUS_OPERATION_FAILED));
    EXPECT_TRUE(log.Contains(L"RunVideoInterfaceInfoGet step 3. --- Success."));
}

}  // namespace
