// The ONVIF PTZ requests and sequences against onvif_device.py through the
// camera's TCP transport: what the device received, in order.

#include <gtest/gtest.h>

#include <sstream>

#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/peer/PeerProcess.h"
#include "protocols-other/peer/ViscaCamera.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/WorkerDrain.h"

namespace {

constexpr char kPtz[] = "http://www.onvif.org/ver10/ptz/wsdl";

using OnvifCamera = nlx_test::LinkCamera<NLX_CameraQuillarborII>;

class OnvifSequenceTest : public nlx_test::LogTest {
  protected:
    OnvifSequenceTest() : camera(NLX_PROTOCOL_ONVIF) {}
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3");
        port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        record = dir.File("record");
        ASSERT_TRUE(device.Start(
            {"/usr/bin/python3", std::string(NLX_TEST_SOURCE_DIR) + "/peer/onvif_device.py",
             std::to_string(port), record},
            dir.File("device.log")));
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return nlx_test::IsBound(true, port); }, 10000));
        NLX_CameraParameters& p = *camera.GetCameraParameters();
        p.panRange.Set(0, 35999);
        p.tiltRange.Set(0, 35999);
        p.zoomTeleMagnification = 3000;
        p.digitalZoomMaximum.value = 100;
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
        address.SetTransport(NLX_TRANSPORT_TCP);
        ASSERT_EQ(camera.Connect(address), NLX_STATUS_OK);
        camera.GetLinkParams()->SetPtzServiceUrl(L"http://127.0.0.1:" + std::to_wstring(port) +
                                                 L"/onvif/ptz_service");
    }
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // One line per request: path, namespace, operation, content type, body.
    std::vector<std::string> Received() const {
        std::vector<std::string> lines;
        std::istringstream in(nlx_test::ReadWholeFile(record));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    nlx_test::ScratchFolder dir;
    nlx_test::PeerProcess device;
    int port = 0;
    std::string record;
    OnvifCamera camera;
};

// A sequence with a text argument, waited for.
nlx_test::ViscaResult RunRename(OnvifCamera& camera, uint32_t preset, const std::wstring& name) {
    nlx_test::ViscaResult failed;
    NLX_Message* message = nullptr;
    if ((failed.status = NLX_CreateDeviceMessage(&camera, NLX_MESSID_PRESET_NAME_SET, message)) !=
        NLX_STATUS_OK)
        return failed;
    message->AppendRequestArgUInt(preset);
    message->AppendRequestArgString(name);
    camera.AddChild(message);
    if ((failed.status = message->RunAsync(0)) != NLX_STATUS_OK)
        return failed;
    if (!nlx_test::WaitUntil([&] { return camera.ResultCount() > 0; }, 30000))
        return failed;
    return camera.Last();
}

TEST_F(OnvifSequenceTest, PresetRenameGoesThereThenStoresTheNewName) {
    const nlx_test::ViscaResult result = RunRename(camera, 2, L"Gate");
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    const std::vector<std::string> got = Received();
    ASSERT_EQ(got.size(), 2u) << nlx_test::ReadWholeFile(dir.File("device.log"));
    const std::string prefix = std::string("/onvif/ptz_service ") + kPtz;
    EXPECT_EQ(got[0].rfind(prefix + " GotoPreset application/soap+xml; charset=utf-8 ", 0), 0u)
        << got[0];
    EXPECT_NE(got[0].find("<PresetToken>Preset_2</PresetToken></GotoPreset>"), std::string::npos)
        << got[0];
    EXPECT_EQ(got[1].rfind(prefix + " SetPreset ", 0), 0u) << got[1];
    EXPECT_NE(got[1].find("<PresetName>Gate</PresetName><PresetToken>Preset_2</PresetToken>"),
              std::string::npos)
        << got[1];
}

TEST_F(OnvifSequenceTest, APositionListSendsOneMovePerKind) {
    camera.SetZoomPosition(100, false);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 4, 32767, 0}).status,
              NLX_STATUS_OK);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {2, 3, 0, 1000}).status, NLX_STATUS_OK);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 4, 100, 0, 2, 3, 0, 2000}).status,
              NLX_STATUS_OK);
    const std::vector<std::string> got = Received();
    ASSERT_EQ(got.size(), 4u) << nlx_test::ReadWholeFile(dir.File("device.log"));
    EXPECT_NE(got[0].find(" ContinuousMove "), std::string::npos) << got[0];
    EXPECT_NE(got[0].find("x=\"0.499992\" y=\"0.000000\""), std::string::npos) << got[0];
    EXPECT_EQ(got[0].find("Timeout"), std::string::npos) << got[0];
    EXPECT_NE(got[1].find(" AbsoluteMove "), std::string::npos) << got[1];
    EXPECT_NE(got[1].find("<Destination><Zoom xmlns=\"http://www.onvif.org/ver10/schema\" "
                          "x=\"0.310345\"></Zoom></Destination>"),
              std::string::npos)
        << got[1];
    EXPECT_NE(got[2].find(" ContinuousMove "), std::string::npos) << got[2];
    EXPECT_NE(got[3].find(" AbsoluteMove "), std::string::npos) << got[3];
    EXPECT_EQ(camera.GetAxisPosition(NLX_CameraParameters::kZoom), 2000);
}

// A whole HTTP reply whose SOAP body lacks the position fails the read with
// 301; the link stays in step (the next request is answered).
TEST_F(OnvifSequenceTest, AReadWithoutPositionFails) {
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PAN_POSITION_GET).status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_FALSE(log.Contains(L"Throwing away"));
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {3}).status, NLX_STATUS_OK);
    const std::vector<std::string> got = Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].find(" GetStatus "), std::string::npos) << got[0];
    EXPECT_NE(got[1].find("<PresetToken>Preset_3</PresetToken>"), std::string::npos) << got[1];
}

}  // namespace
