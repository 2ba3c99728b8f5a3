// Changes to the camera's configuration tree: the field that changes, the
// object and code reported, and what a refused change leaves alone.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "CameraTestSupport.h"
#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "camera/CameraTypes.h"
#include "core/FrameRate.h"
#include "deviceprops/CameraActionVideoProcessor.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesSecurity.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "support/LogCapture.h"

namespace {

using Report = std::pair<const NLX_DevicePropertiesBase*, int32_t>;

// The property reports are guarded by a mutex, while the list of requests is not, so the latter
// may only be filled and read on the test's own thread.
class PropertyCallback : public nlx_test::RecordingCameraCallback {
  public:
    void OnPropertyChanged(NLX_Camera*, NLX_DevicePropertiesBase* object, int32_t code) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_reports.emplace_back(object, code);
    }
    void OnVideoPropertiesRequest(NLX_Camera*, NLX_DevicePropertiesBase* profile,
                                  const NLX_VideoProcessorChangeSetParams& changes) override {
        // Each of the three request handlers records the target id of its own part of the change
        // set: profile, source or stream. A request sent to the wrong handler would thus show up
        // with the wrong id.
        requested.emplace_back(profile, changes.profileTargetId);
    }
    void OnVideoSourceRequest(NLX_Camera*, NLX_DevicePropertiesBase* source,
                              const NLX_VideoProcessorChangeSetParams& changes) override {
        requested.emplace_back(source, changes.sourceTargetId);
    }
    void OnVideoOutputRequest(NLX_Camera*, NLX_DevicePropertiesBase* output,
                              const NLX_VideoProcessorChangeSetParams& changes) override {
        requested.emplace_back(output, changes.streamTargetId);
    }
    // Hands over the reports in the order they came and empties the list, so each check sees only
    // what happened since the one before.
    std::vector<Report> Take() {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::exchange(m_reports, {});
    }
    // What reached the owner: the object and the target id of its part.
    std::vector<std::pair<NLX_DevicePropertiesBase*, std::wstring>> requested;

  private:
    std::mutex m_lock;
    std::vector<Report> m_reports;
};

class CameraDevicePropsTest : public nlx_test::LogTest {
  protected:
    CameraDevicePropsTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {
        camera.SetCallback(&callback);
    }

    NLX_DeviceProperties& Root() { return *camera.GetDeviceProperties(); }
    NLX_DevicePropertiesVideo& Video() { return *Root().GetVideo(); }
    // Drops the reports that adding may have made, so a test starts its own checks with an empty
    // list.
    NLX_DevicePropertiesVideoSource* AddSource(int32_t type) {
        NLX_DevicePropertiesVideoSource* source = nullptr;
        EXPECT_EQ(camera.GetPropertySetters().AddVideoSource(type, source, false), NLX_STATUS_OK);
        callback.Take();
        return source;
    }

    NLX_CameraQuillarbor camera;
    PropertyCallback callback;
};

// Each row runs one setter and checks the configuration tree itself. The comparison demands
// exactly one report, with the root as its object and the row's code, so a setter that reports
// twice or names a child group fails.
TEST_F(CameraDevicePropsTest, RootSettersChangeTheFieldAndReportTheirCode) {
    struct Row {
        const char* name;
        std::function<void(NLX_CameraPropertySetters&)> set;
        std::function<bool(const NLX_DeviceProperties&)> changed;
        int32_t code;
    };
    // The rows that set lists capture this vector by reference, for the setter as well as the
    // check, so it has to outlive the table.
    const std::vector<std::wstring> list{L"a", L"b"};
    const Row rows[] = {
        {"device name", [](NLX_CameraPropertySetters& c) { c.SetDeviceName(L"North"); },
         [](auto& r) { return r.GetDeviceName() == L"North"; }, 3},
        {"ip mode", [](NLX_CameraPropertySetters& c) { c.SetIpConfigMode(NLX_IPCONFIG_DHCP); },
         [](auto& r) { return r.GetIpConfigMode() == NLX_IPCONFIG_DHCP; }, 4},
        {"address", [](NLX_CameraPropertySetters& c) { c.SetIpAddress(L"10.1.2.3"); },
         [](auto& r) { return r.GetAddress().GetText() == L"10.1.2.3"; }, 5},
        {"mask", [](NLX_CameraPropertySetters& c) { c.SetIpNetMask(L"255.255.0.0"); },
         [](auto& r) { return r.GetNetmask().GetText() == L"255.255.0.0"; }, 6},
        {"gateway", [](NLX_CameraPropertySetters& c) { c.SetIpGateway(L"10.1.0.1"); },
         [](auto& r) { return r.GetGateway().GetText() == L"10.1.0.1"; }, 7},
        {"baud", [](NLX_CameraPropertySetters& c) { c.SetSerialBaud(9600); },
         [](auto& r) { return r.GetSerialBaudRate() == 9600u; }, 9},
        {"serial mode", [](NLX_CameraPropertySetters& c) { c.SetSerialMode(NLX_SERIALMODE_RS485); },
         [](auto& r) { return r.GetSerialMode() == NLX_SERIALMODE_RS485; }, 10},
        {"rx term", [](NLX_CameraPropertySetters& c) { c.SetSerialRxTermination(false); },
         [](auto& r) { return !r.GetSerialRxTerm(); }, 11},
        {"tx term", [](NLX_CameraPropertySetters& c) { c.SetSerialTxTermination(false); },
         [](auto& r) { return !r.GetSerialTxTerm(); }, 12},
        {"expect response", [](NLX_CameraPropertySetters& c) { c.SetSerialExpectResponse(false); },
         [](auto& r) { return !r.GetSerialExpectResponse(); }, 13},
        {"multi-drop", [](NLX_CameraPropertySetters& c) { c.SetMultiDropId(7); },
         [](auto& r) { return r.GetMultiDropId() == 7u; }, 117},
        {"mtu", [](NLX_CameraPropertySetters& c) { c.SetIpMtu(1400); },
         [](auto& r) { return r.GetEthernetMtu() == 1400u; }, 62},
        {"telnet", [](NLX_CameraPropertySetters& c) { c.SetTelnetEnabled(true); },
         [](auto& r) { return r.GetTelnetEnabled(); }, 63},
        {"chart", [](NLX_CameraPropertySetters& c) { c.SetChartNtcip(true); },
         [](auto& r) { return r.GetChartNtcip(); }, 64},
        {"sennet", [](NLX_CameraPropertySetters& c) { c.SetSennetPelco(true); },
         [](auto& r) { return r.GetSennetPelco(); }, 65},
        {"ntcip community", [](NLX_CameraPropertySetters& c) { c.SetNtcipCommunity(L"n"); },
         [](auto& r) { return r.GetNtcipCommunity() == L"n"; }, 66},
        {"ro community", [](NLX_CameraPropertySetters& c) { c.SetSnmpReadOnlyCommunity(L"ro"); },
         [](auto& r) { return r.GetSnmpRoCommunity() == L"ro"; }, 67},
        {"rw community", [](NLX_CameraPropertySetters& c) { c.SetSnmpReadWriteCommunity(L"rw"); },
         [](auto& r) { return r.GetSnmpRwCommunity() == L"rw"; }, 68},
        {"v1", [](NLX_CameraPropertySetters& c) { c.SetSnmpV1Enabled(true); },
         [](auto& r) { return r.GetSnmpV1Enabled(); }, 69},
        {"v2c", [](NLX_CameraPropertySetters& c) { c.SetSnmpV2cEnabled(true); },
         [](auto& r) { return r.GetSnmpV2cEnabled(); }, 70},
        {"v3", [](NLX_CameraPropertySetters& c) { c.SetSnmpV3Enabled(true); },
         [](auto& r) { return r.GetSnmpV3Enabled(); }, 71},
        {"snmp ca", [](NLX_CameraPropertySetters& c) { c.SetSnmpCaCertId(L"ca"); },
         [](auto& r) { return r.GetSnmpCaCertId() == L"ca"; }, 72},
        {"snmp server", [](NLX_CameraPropertySetters& c) { c.SetSnmpServerCertId(L"s"); },
         [](auto& r) { return r.GetSnmpServerCertId() == L"s"; }, 73},
        {"snmp clients", [&](NLX_CameraPropertySetters& c) { c.SetSnmpClientCertIds(list); },
         [&](auto& r) { return r.GetSnmpClientCertIds() == list; }, 74},
        {"host", [](NLX_CameraPropertySetters& c) { c.SetDnsHostName(L"h"); },
         [](auto& r) { return r.GetDnsHostName() == L"h"; }, 77},
        {"domain", [](NLX_CameraPropertySetters& c) { c.SetDnsDomain(L"d"); },
         [](auto& r) { return r.GetDnsDomain() == L"d"; }, 78},
        {"search", [&](NLX_CameraPropertySetters& c) { c.SetDnsSearchDomains(list); },
         [&](auto& r) { return r.GetDnsSearchDomains() == list; }, 79},
        {"dns dhcp", [](NLX_CameraPropertySetters& c) { c.SetDnsFromDhcp(false); },
         [](auto& r) { return !r.GetDnsFromDhcp(); }, 80},
        {"dns servers", [&](NLX_CameraPropertySetters& c) { c.SetDnsServers(list); },
         [&](auto& r) { return r.GetDnsServers() == list; }, 81},
        {"ntp", [](NLX_CameraPropertySetters& c) { c.SetNtpEnabled(true); },
         [](auto& r) { return r.GetNtpEnabled(); }, 82},
        {"ntp dhcp", [](NLX_CameraPropertySetters& c) { c.SetNtpFromDhcp(false); },
         [](auto& r) { return !r.GetNtpFromDhcp(); }, 83},
        {"ntp servers", [&](NLX_CameraPropertySetters& c) { c.SetNtpServers(list); },
         [&](auto& r) { return r.GetNtpServers() == list; }, 84},
        {"802.1x", [](NLX_CameraPropertySetters& c) { c.SetWired8021xEnabled(true); },
         [](auto& r) { return r.GetDot1xEnabled(); }, 245},
        {"eap", [](NLX_CameraPropertySetters& c) { c.SetWired8021xEapMethod(3); },
         [](auto& r) { return r.GetDot1xEapMethod() == 3; }, 246},
        {"identity", [](NLX_CameraPropertySetters& c) { c.SetWired8021xIdentity(L"i"); },
         [](auto& r) { return r.GetDot1xIdentity() == L"i"; }, 247},
        {"dot1x ca", [](NLX_CameraPropertySetters& c) { c.SetWired8021xCaCertId(L"c"); },
         [](auto& r) { return r.GetDot1xCaCertId() == L"c"; }, 248},
        {"dot1x client", [](NLX_CameraPropertySetters& c) { c.SetWired8021xClientCertId(L"k"); },
         [](auto& r) { return r.GetDot1xClientCertId() == L"k"; }, 249},
        {"https", [](NLX_CameraPropertySetters& c) { c.SetHttpsCertId(L"w"); },
         [](auto& r) { return r.GetHttpsCertId() == L"w"; }, 250},
    };
    // All rows work on the same camera, so values set by earlier rows stay in place. A setter that
    // also reported another field would be caught by the exact comparison.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.set(camera.GetPropertySetters());
        EXPECT_TRUE(row.changed(Root()));
        EXPECT_EQ(callback.Take(), (std::vector<Report>{{&Root(), row.code}}));
    }
}

// A good address is stored first and its report dropped, so the test can tell a kept value from
// one that was cleared.
TEST_F(CameraDevicePropsTest, AnAddressThatDoesNotParseLeavesTheFieldAndIsNotReported) {
    camera.GetPropertySetters().SetIpAddress(L"10.1.2.3");
    callback.Take();
    log.ExpectErrors();
    camera.GetPropertySetters().SetIpAddress(L"10.1.2.300x");
    EXPECT_EQ(Root().GetAddress().GetText(), L"10.1.2.3");
    EXPECT_TRUE(callback.Take().empty());
}

// The protocol is held twice, in the tree and in the camera's own setting, and both have to agree
// after the call. A read state of 0 marks the setting as read, and only the change to the tree is
// reported.
TEST_F(CameraDevicePropsTest, SerialProtocolAlsoSetsTheCamerasOwnSettingAsRead) {
    camera.GetPropertySetters().SetSerialProtocol(static_cast<NLX_eMessageProtocol>(7));
    EXPECT_EQ(Root().GetSerialProtocol(), static_cast<NLX_eMessageProtocol>(7));
    EXPECT_EQ(camera.GetSetting(NLX_CS_SerialProtocol).value.load(), 7);
    EXPECT_EQ(camera.GetSetting(NLX_CS_SerialProtocol).readState.load(), 0);
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{&Root(), 8}}));
}

TEST_F(CameraDevicePropsTest, StreamSettersReportTheirCodesAndBitRateModeAlsoTheRate) {
    NLX_DevicePropertiesVideoStreaming* stream = nullptr;
    ASSERT_EQ(Video().AddStream(NLX_VIDEO_CODEC_H264, stream), NLX_STATUS_OK);
    camera.GetPropertySetters().SetVideoOutputBitRateMode(stream, 1);
    EXPECT_EQ(stream->GetBitRateMode(), 1);
    // One call gives two reports for the stream, first 21 for the mode and then 20 for the rate.
    // The order is part of the check.
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{stream, 21}, {stream, 20}}));
    camera.GetPropertySetters().SetVideoOutputQuality(stream, 12);
    camera.GetPropertySetters().SetVideoOutputFrameRate(stream, NLX_FrameRate(1, 2));
    camera.GetPropertySetters().SetVideoOutputSliceMode(stream, 1);
    EXPECT_EQ(stream->GetQuality(), 12);
    EXPECT_EQ(stream->GetFrameRate().GetDenominator(), 2);
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{stream, 27}, {stream, 19}, {stream, 116}}));

    // A display source id is for displays only.
    camera.GetPropertySetters().SetVideoDisplaySourceId(stream, L"VideoSource_0");
    // The setter was given a stream, which is not a display, so it does nothing and reports
    // nothing.
    EXPECT_TRUE(callback.Take().empty());
    // A null output is accepted and ignored, without a report.
    camera.GetPropertySetters().SetVideoOutputBitRate(nullptr, 5);
    EXPECT_TRUE(callback.Take().empty());
}

// An id list with 2 and 5 is stored as the vector {2, 5}, and a list set to all is stored as the
// default flags. Each call is reported, also the second one for the same display, which gives code
// 34 twice.
TEST_F(CameraDevicePropsTest, OverlayListsAreStoredAsTheOutputsFlags) {
    NLX_DevicePropertiesVideoDisplay* display = nullptr;
    ASSERT_EQ(Video().GetOrAddDisplay(display), NLX_STATUS_OK);
    NLX_OverlayObjectIdList list;
    list.Add(2);
    list.Add(5);
    camera.GetPropertySetters().SetVideoOutputOverlayList(display, list);
    EXPECT_EQ(display->GetOverlayFlags(), (std::vector<uint32_t>{2, 5}));
    list.SetAll();
    camera.GetPropertySetters().SetVideoOutputOverlayList(display, list);
    EXPECT_TRUE(NLX_IsDefaultOverlayFlags(display->GetOverlayFlags()));
    camera.GetPropertySetters().SetVideoDisplaySourceId(display, L"VideoSource_3");
    EXPECT_EQ(display->GetSourceId(), L"VideoSource_3");
    camera.GetPropertySetters().SetVideoOutputResolution(display, 4);
    EXPECT_EQ(display->GetResolution(), 4);
    EXPECT_EQ(callback.Take(),
              (std::vector<Report>{{display, 34}, {display, 34}, {display, 25}, {display, 18}}));
}

// The overlay's font scale follows a set resolution; "none" (-1) keeps it.
TEST_F(CameraDevicePropsTest, ResolutionChangeRescalesTheOverlayFont) {
    NLX_DevicePropertiesVideoDisplay* display = nullptr;
    ASSERT_EQ(Video().GetOrAddDisplay(display), NLX_STATUS_OK);
    NLX_DevicePropertiesVideoOverlay& overlay = *Video().GetOverlay();
    overlay.SetBaseFontScale(8000);
    camera.GetPropertySetters().SetVideoOutputResolution(display, 4);
    // Resolution 4 scales the base of 8000 by 0.5625, which gives 4500.
    EXPECT_EQ(overlay.GetEffectiveFontScale(), 4500);
    camera.GetPropertySetters().SetVideoOutputResolution(display, -1);
    EXPECT_EQ(display->GetResolution(), -1);
    // The value -1 is stored as the display's resolution and reported like any other, but the
    // scale worked out for resolution 4 stays.
    EXPECT_EQ(overlay.GetEffectiveFontScale(), 4500);
    // Only the display is reported. The new font scale brings no report for the overlay.
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{display, 18}, {display, 18}}));
}

// Each setter checks the kind of source it is given. Calls for the wrong kind are silently
// ignored: they neither mark the source as modified nor report anything.
TEST_F(CameraDevicePropsTest, SourceSettersTouchOnlyTheirKindOfSource) {
    NLX_DevicePropertiesVideoSource* cameraSource = AddSource(NLX_VIDEO_SOURCE_CAMERA);
    NLX_DevicePropertiesVideoSource* network = AddSource(NLX_VIDEO_SOURCE_NETWORK);
    NLX_DevicePropertiesVideoSource* quad = AddSource(NLX_VIDEO_SOURCE_QUAD);

    // Cleared first, so that a modified flag left over from adding the source cannot hide a wrong
    // change.
    cameraSource->SetModified(false);
    camera.GetPropertySetters().SetVideoSourceNetworkCodec(cameraSource, NLX_VIDEO_CODEC_H265);
    camera.GetPropertySetters().SetVideoSourceQuadColumns(cameraSource, 3);
    EXPECT_FALSE(cameraSource->IsModified(false));
    EXPECT_TRUE(callback.Take().empty());

    camera.GetPropertySetters().SetVideoSourceNetworkCodec(network, NLX_VIDEO_CODEC_H265);
    camera.GetPropertySetters().SetVideoSourceNetworkRtpAddress(network,
                                                                std::wstring(L"239.1.1.1"));
    camera.GetPropertySetters().SetVideoSourceNetworkStreamOverTcp(quad, true);
    // The aspect ratio is passed as an index. Index 0 is stored as the pair 4 and 3, which the
    // check below reads back.
    camera.GetPropertySetters().SetVideoSourceQuadAspectRatio(quad, 0);
    camera.GetPropertySetters().SetVideoSourceQuadResolution(network, 0);
    EXPECT_EQ(static_cast<NLX_DevicePropertiesVideoSourceNetwork*>(network)->GetCodec(),
              NLX_VIDEO_CODEC_H265);
    // The cast is valid because this source was added as a quad.
    auto* grid = static_cast<NLX_DevicePropertiesVideoSourceQuad*>(quad);
    EXPECT_EQ(std::make_pair(grid->GetAspectRatioX(), grid->GetAspectRatioY()),
              std::make_pair(4, 3));
    // Five calls give three reports: the TCP setting was aimed at the quad and the quad resolution
    // at the network source, so both were ignored.
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{network, 226}, {network, 228}, {quad, 237}}));

    // A refused value changes nothing and is not reported.
    log.ExpectErrors();
    camera.GetPropertySetters().SetVideoSourceNetworkRtpAddress(network, std::wstring(L"0.0.0.1"));
    camera.GetPropertySetters().SetVideoSourceQuadAspectRatio(quad, 9);
    camera.GetPropertySetters().SetVideoSourceQuadCellSourceId(quad, 16, L"VideoSource_0");
    EXPECT_TRUE(callback.Take().empty());
}

// Valid indexes run from 0 up to and including the current count. An index equal to the count
// appends, a lower one addresses an output that is already there, and a higher one is refused
// because it would leave a gap.
TEST_F(CameraDevicePropsTest, CreateVideoOutputChecksTheIndexAndReportsAGrowthOnce) {
    camera.GetCameraParameters()->model = 12;
    const uint32_t count = static_cast<uint32_t>(Video().GetOutputCount());
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    log.ExpectErrors();
    EXPECT_EQ(
        camera.GetPropertySetters().CreateVideoOutput(NLX_VIDEO_OUTPUT_STREAM, count + 1, output),
        NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(callback.Take().empty());

    ASSERT_EQ(camera.GetPropertySetters().CreateVideoOutput(NLX_VIDEO_OUTPUT_STREAM, count, output),
              NLX_STATUS_OK);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(Video().GetOutputCount(), count + 1u);
    // A new output takes over the camera's model, which was set to 12 at the start of the test.
    EXPECT_EQ(output->GetCameraType(), static_cast<uint32_t>(camera.GetCameraModel()));
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{&Video(), 108}}));

    // The same kind at the index is the output already there.
    NLX_DevicePropertiesVideoOutput* again = nullptr;
    ASSERT_EQ(camera.GetPropertySetters().CreateVideoOutput(NLX_VIDEO_OUTPUT_STREAM, count, again),
              NLX_STATUS_OK);
    // Asking again for the same kind at the same index gives back the same object, without a
    // second report.
    EXPECT_EQ(again, output);
    EXPECT_TRUE(callback.Take().empty());

    // An unknown kind is refused and keeps the output at the index.
    EXPECT_EQ(camera.GetPropertySetters().CreateVideoOutput(7, count, again),
              NLX_STATUS_INVALID_PARAMETER);
    NLX_DevicePropertiesVideoOutput* kept = nullptr;
    ASSERT_EQ(Video().GetOutput(count, kept), NLX_STATUS_OK);
    // The existing output must survive the refusal, so the kind has to be checked before anything
    // at the index is replaced.
    EXPECT_EQ(kept, output);
}

// Goes through three cases at one index: adding a source, asking for the same kind again, and
// changing the kind. Only the first and the last change the list, so only they are reported.
TEST_F(CameraDevicePropsTest, SetVideoSourceReportsOnlyAChange) {
    const uint32_t count = static_cast<uint32_t>(Video().GetSourceCount());
    NLX_DevicePropertiesVideoSource* source = nullptr;
    ASSERT_EQ(camera.GetPropertySetters().SetVideoSource(NLX_VIDEO_SOURCE_NETWORK, count, source),
              NLX_STATUS_OK);
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{&Video(), 222}}));
    ASSERT_EQ(camera.GetPropertySetters().SetVideoSource(NLX_VIDEO_SOURCE_NETWORK, count, source),
              NLX_STATUS_OK);
    EXPECT_TRUE(callback.Take().empty());
    // Copied by value, because the next call changes the kind at this index and sets the pointer
    // anew.
    const std::wstring id = source->GetId();
    ASSERT_EQ(camera.GetPropertySetters().SetVideoSource(NLX_VIDEO_SOURCE_QUAD, count, source),
              NLX_STATUS_OK);
    EXPECT_EQ(source->GetSourceType(), NLX_VIDEO_SOURCE_QUAD);
    // The source keeps its id when its kind changes, so whatever refers to it by that id still
    // finds it.
    EXPECT_EQ(source->GetId(), id);
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{&Video(), 222}}));
}

// The same index rule as for outputs: with a count of n, index n appends and n + 1 is refused. The
// growth is reported for the video group, while a change to a profile is reported for the profile
// itself.
TEST_F(CameraDevicePropsTest, ProfilesGrowOnlyAtTheEnd) {
    const uint32_t count = camera.GetVideoProfileCount();
    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    log.ExpectErrors();
    EXPECT_EQ(camera.GetPropertySetters().GetOrAddVideoProfile(profile, count + 1),
              NLX_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(camera.GetPropertySetters().GetOrAddVideoProfile(profile, count), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetVideoProfileCount(), count + 1);
    EXPECT_EQ(camera.GetVideoProfileId(count), profile->GetId());
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{&Video(), 109}}));

    camera.GetPropertySetters().SetVideoProfilePtzId(profile, L"Ptz_2");
    EXPECT_EQ(profile->GetPtzId(), L"Ptz_2");
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{profile, 114}}));
}

// A set-video-processor action run on the camera hands each part, with its
// change set, to the owner; a part whose target is missing is traced.
TEST_F(CameraDevicePropsTest, VideoProcessorChangesReachTheOwner) {
    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    ASSERT_EQ(
        camera.GetPropertySetters().GetOrAddVideoProfile(profile, camera.GetVideoProfileCount()),
        NLX_STATUS_OK);
    NLX_DevicePropertiesVideoSource* source = AddSource(NLX_VIDEO_SOURCE_CAMERA);
    NLX_VideoProcessorChangeSetParams changes;
    // Three parts are switched on, but the stream's target id names nothing, so two requests are
    // expected.
    changes.partFlags = NLX_VPP_PART_PROFILE | NLX_VPP_PART_SOURCE | NLX_VPP_PART_STREAM;
    changes.profileTargetId = profile->GetId();
    changes.sourceTargetId = source->GetId();
    changes.streamTargetId = L"nothing";
    log.ExpectErrors();
    NLX_CameraActionSetVideoProcessorParams::ApplyChangeSet(changes, camera);
    // The whole list is compared, so the order counts as well, profile before source, and the
    // missing stream may not add an entry.
    EXPECT_EQ(callback.requested, (std::vector<std::pair<NLX_DevicePropertiesBase*, std::wstring>>{
                                      {profile, profile->GetId()}, {source, source->GetId()}}));
    EXPECT_TRUE(log.Contains(L"at CameraDeviceProps.cpp"));

    // Take empties only the property reports, so this list has to be cleared by hand before the
    // next check.
    callback.requested.clear();
    camera.ApplyVideoProfileChanges(L"nothing", changes);
    // A profile id that matches nothing ends the call without any request to the owner.
    EXPECT_TRUE(callback.requested.empty());
}

// The two deletions differ in what they report: the outputs give one report with code 108 however
// many there were, while the sources, deleted here with false, give none.
TEST_F(CameraDevicePropsTest, DeleteAllReportsBeforeTheItemsGo) {
    NLX_DevicePropertiesVideoStreaming* stream = nullptr;
    ASSERT_EQ(Video().AddStream(NLX_VIDEO_CODEC_H264, stream), NLX_STATUS_OK);
    AddSource(NLX_VIDEO_SOURCE_CAMERA);
    EXPECT_EQ(camera.GetPropertySetters().DeleteAllVideoOutputs(), NLX_STATUS_OK);
    EXPECT_EQ(Video().GetOutputCount(), 0u);
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{&Video(), 108}}));
    EXPECT_EQ(camera.GetPropertySetters().DeleteAllVideoSources(false), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetVideoSourceCount(), 0u);
    EXPECT_TRUE(callback.Take().empty());
}

TEST_F(CameraDevicePropsTest, CertificatesAreMadeAtTheEndAndDeletedTogether) {
    NLX_DevicePropertiesSecurity* security = camera.GetDevicePropertiesSecurity();
    ASSERT_NE(security, nullptr);
    NLX_X509Certificate* certificate = nullptr;
    log.ExpectErrors();
    // The store is still empty, so index 1 would leave a gap and is refused, while index 0 creates
    // the first certificate.
    EXPECT_EQ(camera.GetPropertySetters().GetOrCreateCertificate(certificate, 1),
              NLX_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(camera.GetPropertySetters().GetOrCreateCertificate(certificate, 0), NLX_STATUS_OK);
    ASSERT_NE(certificate, nullptr);
    NLX_X509Certificate* same = nullptr;
    ASSERT_EQ(camera.GetPropertySetters().GetOrCreateCertificate(same, 0), NLX_STATUS_OK);
    EXPECT_EQ(same, certificate);
    // One report for two successful calls: the second found the certificate that the first had
    // made. The refused call before them added none.
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{security, 244}}));

    EXPECT_EQ(camera.GetPropertySetters().DeleteAllCertificates(), NLX_STATUS_OK);
    EXPECT_EQ(security->GetCertificateStore()->GetCount(), 0u);
    // Deleting reports the same object and code as creating, so a receiver has to look at the
    // store to tell which it was.
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{security, 244}}));
}

// An empty id gives a fixed text for its kind, an unknown one gives the not-found text with the id
// in it, and a known one gives the display name. Once the groups are gone, the plain id is
// returned.
TEST_F(CameraDevicePropsTest, NamesOfEmptyUnknownAndKnownIds) {
    struct Row {
        std::function<std::wstring(const std::wstring&)> name;
        const wchar_t* noId;
    };
    const Row rows[] = {
        {[&](auto& id) { return camera.GetMediaProfileName(id); }, L"<No Media Profile Id>"},
        {[&](auto& id) { return camera.GetVideoSourceName(id); }, L"<No Video Source Id>"},
        {[&](auto& id) { return camera.GetVideoEncoderName(id); }, L"<No Video Encoder Id>"},
        {[&](auto& id) { return camera.GetVideoDisplayName(id); }, L"<No Video Display Id>"},
        {[&](auto& id) { return camera.GetPtzConfigName(id); }, L"<No PTZ Config Id>"},
        {[&](auto& id) { return camera.GetMetadataConfigName(id); }, L"<No Metadata Config Id>"},
    };
    for (const Row& row : rows) {
        // The row's text is wide, so it is turned into printable narrow text for the trace.
        SCOPED_TRACE(testing::PrintToString(row.noId));
        EXPECT_EQ(row.name(L""), row.noId);
        // The not-found text is the same for all six kinds; only the text for an empty id tells
        // them apart.
        EXPECT_EQ(row.name(L"X_9"), L"<Not Found> - ID <X_9>");
    }
    AddSource(NLX_VIDEO_SOURCE_CAMERA);
    const std::wstring id = camera.GetVideoSourceId(0);
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(camera.GetVideoSourceName(id), Video().GetSourceDisplayName(id));

    // Without the groups the id stands for its name.
    Root().SetDefaultSettings();
    // With no group to search, the id itself comes back, not the "<Not Found>" text that the same
    // kind of id gave above.
    EXPECT_EQ(camera.GetMediaProfileName(L"P_1"), L"P_1");
    EXPECT_EQ(camera.GetPtzConfigName(L"Ptz_1"), L"Ptz_1");
    EXPECT_EQ(camera.GetVideoProfileCount(), 0u);
    // With no encoder to index, the id is empty.
    EXPECT_EQ(camera.GetVideoEncoderId(0), L"");
}

// The automatic DST setter creates its missing group, whereas the boot logo setter does not. A
// caller cannot rely on a setter to bring its group into being.
TEST_F(CameraDevicePropsTest, TimeZoneSettersMakeTheGroupFirst) {
    Root().SetDefaultSettings();  // no child groups
    ASSERT_EQ(Root().GetTimeZones(), nullptr);
    camera.GetPropertySetters().SetAutoDst(true);
    ASSERT_NE(Root().GetTimeZones(), nullptr);
    EXPECT_TRUE(Root().GetTimeZones()->GetAutoDst());
    // The new group is the reported object, not the root, and its creation brings no report of its
    // own.
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{Root().GetTimeZones(), 86}}));
    // Video settings without a video group do nothing.
    camera.GetPropertySetters().SetVideoBootLogo(2);
    EXPECT_TRUE(callback.Take().empty());
}

// The root is reported with 0 before the edit, with 2 for an end passed as true and with 1 for an
// end passed as false. The edit's own report, code 123, stands between them for the video group.
TEST_F(CameraDevicePropsTest, TheBracketAroundAnEdit) {
    camera.GetPropertySetters().NotifyPropertiesChanging();
    camera.GetPropertySetters().SetVideoShowVideoLoss(false);
    camera.GetPropertySetters().NotifyPropertiesChanged(true);
    camera.GetPropertySetters().NotifyPropertiesChanged(false);
    EXPECT_FALSE(Video().GetShowVideoLoss());
    EXPECT_EQ(callback.Take(),
              (std::vector<Report>{{&Root(), 0}, {&Video(), 123}, {&Root(), 2}, {&Root(), 1}}));
}

// The first call has to create the task, which gives three reports for the behavior group before
// the one for the task. Disabling keeps the task and only switches it off, so just code 129
// follows.
TEST_F(CameraDevicePropsTest, PeriodicPtzInitialisationReportsTheNewTaskOnce) {
    Root().SetDefaultSettings();
    // Gives the emptied tree a behavior group to start from, which the setters below then fill.
    ASSERT_EQ(Root().ResetBehavior(), NLX_STATUS_OK);
    NLX_DevicePropertiesBehavior* behavior = Root().GetBehavior();
    camera.GetPropertySetters().SetPeriodicPtzInitEnabled(true);
    const NLX_DevicePropertiesCameraTask* task = behavior->FindPeriodicPtzInitTask();
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(task->GetEnabled());
    EXPECT_EQ(
        callback.Take(),
        (std::vector<Report>{{behavior, 124}, {behavior, 125}, {behavior, 126}, {task, 129}}));
    camera.GetPropertySetters().SetPeriodicPtzInitEnabled(false);
    EXPECT_FALSE(task->GetEnabled());
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{task, 129}}));
}

// Setting the time creates the task as enabling it does, with the same first three reports. Code
// 130 then follows for the trigger set and for the trigger, in place of 129 for the task.
TEST_F(CameraDevicePropsTest, PeriodicPtzStartTimeReportsTheScheduleTrigger) {
    Root().SetDefaultSettings();
    ASSERT_EQ(Root().ResetBehavior(), NLX_STATUS_OK);
    NLX_DevicePropertiesBehavior* behavior = Root().GetBehavior();
    NLX_Timestamp time;
    ASSERT_EQ(time.FromString(L"04:30:00", NLX_FORMAT_TIME), NLX_STATUS_OK);
    camera.GetPropertySetters().SetPeriodicPtzInitStartTime(time);
    ASSERT_EQ(behavior->GetTasks().size(), 1u);
    const NLX_DevicePropertiesBase* set = behavior->GetPeriodicPtzInitTriggerSet();
    const NLX_DevicePropertiesBase* trigger = behavior->GetPeriodicPtzInitTrigger();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(callback.Take(),
              (std::vector<Report>{
                  {behavior, 124}, {behavior, 125}, {behavior, 126}, {set, 130}, {trigger, 130}}));
    // Starts as true, so the false expected below must have been written by the call.
    bool enabled = true;
    NLX_Timestamp read;
    behavior->GetPeriodicPtzInit(enabled, read);
    // Setting a start time does not switch the initialization on; a task made this way stays
    // disabled until it is enabled separately.
    EXPECT_FALSE(enabled);
    camera.GetPropertySetters().SetPeriodicPtzInitStartTime(time);
    // The second call finds the task and its trigger, so the three reports of the creation are
    // absent and the task count stays at 1. The trigger is reported again although the time is the
    // same.
    EXPECT_EQ(callback.Take(), (std::vector<Report>{{set, 130}, {trigger, 130}}));
    EXPECT_EQ(behavior->GetTasks().size(), 1u);
}

}  // namespace
