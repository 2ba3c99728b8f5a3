// A camera of the maker's line opening against the scripted device over
// loopback UDP, TCP and a socat pseudo-terminal pair: it reads its whole
// configuration through the properties read, reports the versions once, and
// the configuration it saves is well-formed for xmllint and loads back
// equal. The device answers null for every setting it was not given, so the
// opening's other reads log their errors.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "camera/CameraModels.h"
#include "camera/CameraTestSupport.h"
#include "camera/ConfigSavedDevice.h"
#include "comms/peer/PeerProcess.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "deviceprops/GroupTestUtil.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/MessageSequenceKvxPropertiesGet.h"
#include "kvxprotocol/peer/KvxChildRecorder.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/TempFolder.h"
#include "support/WorkerDrain.h"
#include "xml/XmlTestUtil.h"

namespace {

using kvx_test::KvxLink;
using kvx_test::KvxValue;

class OpenSignal : public nlx_test::RecordingCameraCallback {
  public:
    void OnOpenState(NLX_Camera*, int32_t state, NLX_Status) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_states.push_back(state);
        m_cv.notify_all();
    }
    // The end of the opening: 6 opened, 5 failed; 0 when neither came.
    int32_t WaitForEnd() {
        std::unique_lock<std::mutex> hold(m_lock);
        int32_t end = 0;
        m_cv.wait_for(hold, std::chrono::seconds(60), [&] {
            for (int32_t s : m_states)
                if (s == 5 || s == 6)
                    end = s;
            return end != 0;
        });
        return end;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<int32_t> m_states;
};

const char kPassword[] = "Op3n-Sesame";

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

class KvxCameraOpenTest : public nlx_test::LogTest, public ::testing::WithParamInterface<KvxLink> {
  protected:
    void SetUp() override { log.ExpectErrors(); }
    void StoreDevice(kvx_test::ScriptedKvxDevice& peer) {
        peer.Store(NLX_KMGID_MODEL, KvxValue::Int(28));
        peer.Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text("3.7.3.r 2025/10/20 00:00:00"));
        peer.Store(NLX_KMGID_DEVICE_NAME_0, KvxValue::Text("cam-open"));
        peer.Store(NLX_KMGID_IP_ADDRESS, KvxValue::Text("192.168.1.20"));
        peer.Store(NLX_KMGID_IP_GATEWAY, KvxValue::Text("192.168.1.1"));
        peer.Store(NLX_KMGID_IP_NET_MASK, KvxValue::Text("255.255.255.0"));
        peer.Store(NLX_KMGID_DNS_HOSTNAME, KvxValue::Text("north-gate"));
        peer.Store(NLX_KMGID_USER_COUNT, KvxValue::Int(1));
        peer.Store(NLX_KvxMakeId(NLX_KMGID_USER_NAME_INDEXED, 0), KvxValue::Text("admin"));
        peer.Store(NLX_KvxMakeId(NLX_KMGID_USER_PASSWORD_INDEXED, 0), KvxValue::Text(kPassword));
        peer.Store(NLX_KvxMakeId(NLX_KMGID_USER_AUTH_REALM_INDEXED, 0), KvxValue::Text("site"));
        // An H.264 and an MJPEG stream in the output list.
        peer.Store(NLX_KMGID_VIDEO_OUTPUT_COUNT, KvxValue::Int(2));
        peer.Store(NLX_KMGID_VIDEO_OUTPUT_TYPE_LIST, KvxValue::Bytes(std::string(8, '\0')));
        const int32_t codecs[] = {NLX_VIDEO_CODEC_H264, NLX_VIDEO_CODEC_MJPEG};
        for (uint32_t i = 0; i < 2; ++i) {
            peer.Store(NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED, i),
                       KvxValue::Text("VideoEncoder_" + std::to_string(i)));
            peer.Store(NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_NAME_INDEXED, i),
                       KvxValue::Text("Stream " + std::to_string(i + 1)));
            peer.Store(NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_CODEC_INDEXED, i),
                       KvxValue::Int(codecs[i]));
            peer.Store(NLX_KvxMakeId(NLX_KMGID_VIDEO_OUTPUT_FRAME_RATE_INDEXED, i),
                       KvxValue::Int(1 << 16 | 30));
        }
    }
    // The device on its link and the camera's address of it; false to skip.
    bool StartDevice(KvxLink link, NLX_Address& address) {
        if (link != KvxLink::kSerial) {
            peer = std::make_unique<kvx_test::ScriptedKvxDevice>(link);
            address = kvx_test::Udp(L"127.0.0.1:" + std::to_wstring(peer->port));
            if (link == KvxLink::kTcp)
                address.SetTransport(NLX_TRANSPORT_TCP);
            return true;
        }
        EXPECT_TRUE(nlx_test::HasProgram("socat")) << "scripts/setup installs socat";
        if (access("/dev", W_OK) != 0)
            return false;
        const std::string ours = "ttyNLXo" + std::to_string(getpid()) + "d";
        const std::string theirs = "ttyNLXo" + std::to_string(getpid()) + "t";
        nlx_test::RemoveLeftoverDeviceName(ours);
        nlx_test::RemoveLeftoverDeviceName(theirs);
        EXPECT_TRUE(m_socat.Start(
            {"socat", "PTY,raw,echo=0,link=/dev/" + ours, "PTY,raw,echo=0,link=/dev/" + theirs}));
        EXPECT_TRUE(m_socat.WaitUntilReady([&] {
            return access(("/dev/" + ours).c_str(), F_OK) == 0 &&
                   access(("/dev/" + theirs).c_str(), F_OK) == 0;
        }));
        const int fd = open(("/dev/" + ours).c_str(), O_RDWR | O_NOCTTY);
        termios raw = {};
        tcgetattr(fd, &raw);
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw);
        peer = std::make_unique<kvx_test::ScriptedKvxDevice>(link, fd);  // closes it
        address.Parse(std::wstring(theirs.begin(), theirs.end()).c_str());
        address.SetBaudRate(115200);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(1);
        address.SetTransport(NLX_TRANSPORT_SERIAL);
        return true;
    }

    kvx_test::ChildRecorder children;
    nlx_test::TempFolder folder;
    nlx_test::PeerProcess m_socat;
    std::unique_ptr<kvx_test::ScriptedKvxDevice> peer;
};

TEST_P(KvxCameraOpenTest, TheOpeningReadsTheWholeConfigurationAndSavesItToLoadBack) {
    NLX_Address address;
    if (!StartDevice(GetParam(), address))
        GTEST_SKIP() << "no right to make device names under /dev";
    StoreDevice(*peer);
    OpenSignal signal;
    NLX_CameraQuillarborII camera(NLX_PROTOCOL_KVX);
    camera.SetCallback(&signal);
    ASSERT_EQ(camera.Connect(address), NLX_STATUS_OK);
    camera.TryServicePendingSettings();
    EXPECT_EQ(signal.WaitForEnd(), 6);
    camera.SetCallback(nullptr);

    // Request A, then request B, then (after the stream-objects read's own
    // requests) the user's four requests and the policy.
    const std::vector<kvx_test::KvxRequest> requests = peer->Requests();
    size_t a = 0;
    while (a < requests.size() && requests[a].ids != NLX_KvxPropertiesRequestA()) ++a;
    ASSERT_LT(a + 1, requests.size());
    EXPECT_EQ(requests[a + 1].ids, NLX_KvxPropertiesRequestB());
    size_t u = a + 2;
    while (u < requests.size() &&
           requests[u].ids != std::vector<uint32_t>{NLX_KvxMakeId(NLX_KMGID_USER_NAME_INDEXED, 0)})
        ++u;
    ASSERT_LT(u + 4, requests.size());
    EXPECT_EQ(requests[u + 3].ids,
              std::vector<uint32_t>{NLX_KvxMakeId(NLX_KMGID_USER_AUTH_REALM_INDEXED, 0)});
    EXPECT_EQ(requests[u + 4].ids[0], NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_ID_INDEXED, 0));
    // The seven list reads in order after the properties read.
    const std::vector<int32_t> made = children.Ids();
    const int32_t lists[] = {NLX_MESSID_PROPERTIES_GET, 338, 19, 20, 32, 21, 33, 25};
    size_t next = 0;
    for (int32_t id : made)
        if (next < std::size(lists) && id == lists[next])
            ++next;
    EXPECT_EQ(next, std::size(lists));
    EXPECT_EQ(camera.GetDeviceProperties()->GetDeviceName(), L"cam-open");
    EXPECT_EQ(camera.GetDeviceProperties()->GetDnsHostName(), L"north-gate");
    // The properties read stores its five versions and reports them once;
    // each interface-version read that follows reports its own.
    int interfaceReads = 0;
    for (const kvx_test::KvxRequest& r : requests) {
        interfaceReads += !r.ids.empty() && r.ids[0] == NLX_KMGID_VIDEO_INTERFACE_TYPE;
        // 3.7.3 reports no internal camera version: it is not asked.
        EXPECT_TRUE(r.ids.empty() || r.ids[0] != NLX_KMGID_BLOCK_CAMERA_VENDOR);
    }
    EXPECT_EQ(signal.Count(60), 1 + interfaceReads);
    // The user's password was read; neither traces nor log lines hold it.
    EXPECT_FALSE(log.Contains(Wide(kPassword)));

    // The configuration saved as the whole-device file is well-formed and
    // loads back equal into a camera of the same line.
    const std::string path = folder / "LastConfig.kvxcfg";
    {
        NLX_ConfigSavedDevice content(&camera, NLX_CONFIG_KIND_WHOLE);
        ASSERT_EQ(NLX_SaveConfigFile(Wide(path), content), NLX_STATUS_OK);
    }
    std::string output;
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", path}, &output), 0) << output;
    // As the learn makes it: the family's object, then the model it found.
    NLX_CameraQuillarborII loaded(NLX_PROTOCOL_KVX);
    ASSERT_EQ(loaded.SetCameraModel(28, true), NLX_STATUS_OK);
    {
        NLX_ConfigSavedDevice content(&loaded, NLX_CONFIG_KIND_WHOLE);
        ASSERT_EQ(NLX_LoadConfigFile(Wide(path), content), NLX_STATUS_OK);
    }

    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        EXPECT_EQ(nlx_test::WriteGroup(*loaded.GetDeviceProperties()),
                  nlx_test::WriteGroup(*camera.GetDeviceProperties()));
    }
    EXPECT_EQ(loaded.GetDeviceProperties()->GetDeviceName(), L"cam-open");
    camera.Shutdown();
    nlx_test::DrainWorker();
}

INSTANTIATE_TEST_SUITE_P(Links, KvxCameraOpenTest,
                         ::testing::Values(KvxLink::kUdp, KvxLink::kTcp, KvxLink::kSerial),
                         [](const auto& info) {
                             return std::string(info.param == KvxLink::kUdp   ? "Udp"
                                                : info.param == KvxLink::kTcp ? "Tcp"
                                                                              : "Serial");
                         });

}  // namespace
