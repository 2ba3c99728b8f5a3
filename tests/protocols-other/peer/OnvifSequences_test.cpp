// The ONVIF requests and sequences against onvif_device.py through the
// camera's TCP transport: what the device received, in order, and what the
// camera kept of its answers.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <sstream>

#include "camera/CameraParameters.h"
#include "comms/HttpNames.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/User.h"
#include "comms/peer/PeerProcess.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/LearnOptions.h"
#include "protocols-other/LearnTestSupport.h"
#include "protocols-other/MessageSequenceLearn.h"
#include "protocols-other/MessageSequenceOnvif.h"
#include "protocols-other/peer/ViscaCamera.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"
#include "support/WorkerDrain.h"

namespace {

// The device records the namespace of each operation and the tests compare it as text, so a
// request with the right path but the wrong namespace is noticed.
constexpr char kPtz[] = "http://www.onvif.org/ver10/ptz/wsdl";
constexpr char kDevice[] = "http://www.onvif.org/ver10/device/wsdl";
constexpr char kMedia[] = "http://www.onvif.org/ver10/media/wsdl";

using OnvifCamera = nlx_test::LinkCamera<NLX_CameraQuillarborII>;

// Each test starts its own fake device as a child process. The device writes what it receives to a
// record file, which Received reads back, so the requests are checked independently of what the
// camera reports about them. Subclasses change the device through DeviceOptions, while the set-up
// of the camera stays the same for all of them.
class OnvifSequenceTest : public nlx_test::LogTest {
  protected:
    OnvifSequenceTest() : camera(NLX_PROTOCOL_ONVIF) {}
    // What the fake device is started with beyond its port and record.
    virtual std::vector<std::string> DeviceOptions() const { return {}; }
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3");
        port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        record = dir.File("record");
        // The port and the record path are positional and come directly after the script; the
        // options of a subclass follow them.
        std::vector<std::string> args = {"/usr/bin/python3",
                                         std::string(NLX_TEST_SOURCE_DIR) + "/peer/onvif_device.py",
                                         std::to_string(port), record};
        // DeviceOptions is virtual and therefore called from SetUp. In the constructor the
        // override of a subclass would not be in effect yet.
        for (const std::string& option : DeviceOptions()) args.push_back(option);
        ASSERT_TRUE(device.Start(args, dir.File("device.log")));
        ASSERT_TRUE(device.WaitUntilBound(true, port))
            << nlx_test::ReadWholeFile(dir.File("device.log"));
        NLX_CameraParameters& p = *camera.GetCameraParameters();
        p.panRange.Set(0, 35999);
        p.tiltRange.Set(0, 35999);
        // Upper end of the zoom scale that the position list test calculates with.
        p.zoomTeleMagnification = 3000;
        p.digitalZoomMaximum.value = 100;
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
        address.SetTransport(NLX_TRANSPORT_TCP);
        ASSERT_EQ(camera.Connect(address), NLX_STATUS_OK);
        camera.GetLinkParams()->SetPtzServiceUrl(L"http://127.0.0.1:" + std::to_wstring(port) +
                                                 L"/onvif/ptz_service");
        // The defaults read picks its zoom maximum by model, and the tests that run it on this
        // camera do no model read first, so the number is set here.
        camera.GetCameraParameters()->model = 31;
    }
    void TearDown() override {
        // The device process ends only with its member, after this call, so the camera can close
        // its link in order.
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // One line per request: path, namespace, operation, content type, body.
    std::vector<std::string> Received() const {
        // The file is read anew on each call, so call this after the exchanges it should show. A
        // final line break adds no empty entry, which lets the tests take the size as the number
        // of requests.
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
    // The order of the arguments matters: the preset's number first, then its new name.
    message->AppendRequestArgUInt(preset);
    message->AppendRequestArgString(name);
    // Added before it runs, so that its completion reaches the camera's results, which the wait
    // below looks at.
    camera.AddChild(message);
    if ((failed.status = message->RunAsync(0)) != NLX_STATUS_OK)
        return failed;
    // The wait counts from zero, so this has to be the first exchange on its camera; an earlier
    // result would end it at once.
    if (!nlx_test::WaitUntil([&] { return camera.ResultCount() > 0; }, 30000))
        return failed;
    return camera.Last();
}

TEST_F(OnvifSequenceTest, PresetRenameGoesThereThenStoresTheNewName) {
    // SetPreset stores the position the camera has at that moment. The sequence therefore goes to
    // the preset first; without that step the rename would also move the preset to wherever the
    // camera was pointing. Preset 2 travels as the token Preset_2 in both requests.
    const nlx_test::ViscaResult result = RunRename(camera, 2, L"Gate");
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    const std::vector<std::string> got = Received();
    ASSERT_EQ(got.size(), 2u) << nlx_test::ReadWholeFile(dir.File("device.log"));
    const std::string prefix = std::string("/onvif/ptz_service ") + kPtz;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // test for a prefix.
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
    // Starts the kept zoom at 100, so that the 2000 checked at the end has to come from the
    // requests.
    camera.SetZoomPosition(100, false);
    // Four numbers make one entry. Here the speed 32767 is sent as 32767 / 65535 = 0.499992 in x,
    // and the last number as 0 in y.
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 4, 32767, 0}).status,
              NLX_STATUS_OK);
    // The zoom position is scaled before it is sent: (1000 - 100) / (3000 - 100) = 0.310345, with
    // the 3000 from SetUp as the upper end.
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {2, 3, 0, 1000}).status, NLX_STATUS_OK);
    // Eight numbers make two entries of different kinds. They leave as two requests in list order,
    // so three exchanges produce four recorded lines.
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 4, 100, 0, 2, 3, 0, 2000}).status,
              NLX_STATUS_OK);
    const std::vector<std::string> got = Received();
    ASSERT_EQ(got.size(), 4u) << nlx_test::ReadWholeFile(dir.File("device.log"));
    EXPECT_NE(got[0].find(" ContinuousMove "), std::string::npos) << got[0];
    EXPECT_NE(got[0].find("x=\"0.499992\" y=\"0.000000\""), std::string::npos) << got[0];
    // A continuous move is sent without a time limit of its own.
    EXPECT_EQ(got[0].find("Timeout"), std::string::npos) << got[0];
    EXPECT_NE(got[1].find(" AbsoluteMove "), std::string::npos) << got[1];
    EXPECT_NE(got[1].find("<Destination><Zoom xmlns=\"http://www.onvif.org/ver10/schema\" "
                          "x=\"0.310345\"></Zoom></Destination>"),
              std::string::npos)
        << got[1];
    EXPECT_NE(got[2].find(" ContinuousMove "), std::string::npos) << got[2];
    EXPECT_NE(got[3].find(" AbsoluteMove "), std::string::npos) << got[3];
    // The camera keeps the position in its own units and not as the scaled value that went to the
    // device.
    EXPECT_EQ(camera.GetAxisPosition(NLX_CameraParameters::kZoom), 2000);
}

// A whole HTTP reply whose SOAP body lacks the position fails the read with
// 301; the link stays in step (the next request is answered).
TEST_F(OnvifSequenceTest, AReadWithoutPositionFails) {
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PAN_POSITION_GET).status, NLX_STATUS_COM_MESSAGE_BAD);
    // This entry would mean that bytes were dropped from the link. The reply was framed correctly
    // and only its content was refused, so nothing has to be skipped before the next request.
    EXPECT_FALSE(log.Contains(L"Throwing away"));
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {3}).status, NLX_STATUS_OK);
    const std::vector<std::string> got = Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].find(" GetStatus "), std::string::npos) << got[0];
    EXPECT_NE(got[1].find("<PresetToken>Preset_3</PresetToken>"), std::string::npos) << got[1];
}

// ---------------------------------------------------------------- the device's own reads

bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

TEST_F(OnvifSequenceTest, ModelGetIdentifiesTheProductByItsFirstInterface) {
    // The sequence returns the model number as its only value and the MAC address as its text. The
    // serial number, the model text and the firmware version are stored in the camera and have to
    // be read from there.
    const nlx_test::ViscaResult result = camera.Exchange(NLX_MESSID_MODEL_GET);
    ASSERT_EQ(result.status, NLX_STATUS_OK) << nlx_test::ReadWholeFile(dir.File("device.log"));
    EXPECT_EQ(result.values, (std::vector<int32_t>{31}));
    EXPECT_EQ(result.text, L"00-1A-2B-3C-4D-5E");  // the device wrote it with colons
    EXPECT_EQ(camera.GetSerialNumberRead(), L"RT4-000731");
    EXPECT_EQ(camera.GetModelDescription(), L"Quillarbor RT418 II");
    // The maker's own device: its firmware version is taken.
    const NLX_Version version = camera.GetVersion(NLX_MessageDevice::kApplication);
    EXPECT_EQ(version.major, 1);
    EXPECT_EQ(version.minor, 2);
    const std::vector<std::string> got = Received();
    // One model read takes two requests, the interfaces first and the device information second.
    // Both go to the device service, although SetUp gave the camera only a PTZ address.
    ASSERT_EQ(got.size(), 2u);
    const std::string prefix = std::string("/onvif/device_service ") + kDevice;
    EXPECT_EQ(got[0].rfind(prefix + " GetNetworkInterfaces ", 0), 0u) << got[0];
    EXPECT_EQ(got[1].rfind(prefix + " GetDeviceInformation ", 0), 0u) << got[1];
}

TEST_F(OnvifSequenceTest, ModelNumbersByModelText) {
    struct Row {
        const wchar_t* text;
        int32_t model;
    };
    // The match is exact. A different case or a trailing blank is enough to miss a known text, and
    // the rows that miss, the empty one included, give 8. A suffix can change the number: HD gives
    // 9 and Thermal 12, where the text without a suffix gives 6.
    const Row rows[] = {{L"Quillarbor QZ720P-H.264", 6},
                        {L"Quillarbor QZ720P-H.264 PM72", 22},
                        {L"Quillarbor QZ720P-H.264 HD", 9},
                        {L"Quillarbor QZE-H.264 Encoder", 10},
                        {L"Quillarbor QZ720P-H.264 Thermal", 12},
                        {L"Quillarbor RT418", 28},
                        {L"Quillarbor RT418 II", 31},
                        {L"quillarbor rt418 ii", 8},
                        {L"Quillarbor RT418 II ", 8},
                        {L"", 8}};
    for (const Row& row : rows)
        EXPECT_EQ(NLX_MessageSequenceOnvifModelGet::ModelNumber(row.text), row.model)
            << nlx_test::Narrow(row.text);
}

// Only the maker, the model text and the firmware differ from the default device. The serial
// number is not overridden, so the same one is expected as above.
class OnvifOtherMakerTest : public OnvifSequenceTest {
    std::vector<std::string> DeviceOptions() const override {
        return {"--manufacturer", "Example Cameras", "--model",
                "PTZ-3000",       "--firmware",      "7.1.0 2026/01/02 03:04:05"};
    }
};

// Another maker's device keeps the firmware version the camera had.
TEST_F(OnvifOtherMakerTest, ModelGetKeepsTheVersionButTakesSerialAndModelText) {
    // Taken before the exchange, because the test has to show that the firmware text given above
    // changes nothing.
    const NLX_Version before = camera.GetVersion(NLX_MessageDevice::kApplication);
    const nlx_test::ViscaResult result = camera.Exchange(NLX_MESSID_MODEL_GET);
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    // The model text is not one of the known ones, so the number is 8, while the text itself is
    // still stored as the description.
    EXPECT_EQ(result.values, (std::vector<int32_t>{8}));
    EXPECT_TRUE(camera.GetVersion(NLX_MessageDevice::kApplication) == before);
    EXPECT_EQ(camera.GetSerialNumberRead(), L"RT4-000731");
    EXPECT_EQ(camera.GetModelDescription(), L"PTZ-3000");
}

TEST_F(OnvifSequenceTest, DefaultsGetStoresServicesAndTheFirstProfileToken) {
    // Cleared first, so that the PTZ address checked below has to come from the device's answer
    // and not from SetUp.
    camera.GetLinkParams()->SetPtzServiceUrl(L"");
    ASSERT_EQ(camera.Exchange(NLX_MESSID_DEFAULTS_GET).status, NLX_STATUS_OK)
        << nlx_test::ReadWholeFile(dir.File("device.log"));
    const std::wstring base = L"http://127.0.0.1:" + std::to_wstring(port) + L"/onvif/";
    const NLX_CameraLinkParams& link = *camera.GetLinkParams();
    EXPECT_EQ(link.GetDeviceServiceUrl().GetText(), base + L"device_service");
    EXPECT_EQ(link.GetMediaServiceUrl().GetText(), base + L"media_service");
    EXPECT_EQ(link.GetPtzServiceUrl().GetText(), base + L"ptz_service");
    EXPECT_EQ(link.GetOnvifProfileToken(), L"main_stream");
    const NLX_CameraParameters& p = *camera.GetCameraParameters();
    EXPECT_EQ(p.panRange.maximum.load(), 35999);
    // Replaces the 3000 from SetUp. For model 31 the result depends on the block type: 19 gives
    // 3000, while 4 gives 2000.
    EXPECT_EQ(p.zoomTeleMagnification.load(), 2000);  // model 31, block type unknown

    // Every PTZ request carries the token from now on.
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {3}).status, NLX_STATUS_OK);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 4, 100, 0}).status, NLX_STATUS_OK);
    const std::vector<std::string> got = Received();
    // Two requests belong to the defaults read and two to the PTZ exchanges after it; the indexes
    // below rely on this order.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(Has(got[0], std::string(kDevice) + " GetCapabilities ")) << got[0];
    EXPECT_TRUE(Has(got[0], "<Category>All</Category>")) << got[0];
    // The profiles are asked for at the media service, whose address is part of the capabilities,
    // so that request has to come first.
    EXPECT_EQ(got[1].rfind(std::string("/onvif/media_service ") + kMedia + " GetProfiles ", 0), 0u)
        << got[1];
    for (size_t i : {2u, 3u})
        EXPECT_TRUE(Has(got[i], "<ProfileToken>main_stream</ProfileToken>")) << got[i];
}

class OnvifNoPtzTest : public OnvifSequenceTest {
    // The override is private here but still takes effect, since SetUp calls it through the base
    // class.
    std::vector<std::string> DeviceOptions() const override {
        return {"--no-ptz", "--no-profiles"};
    }
};

// Without PTZ capabilities the PTZ address stays; without profiles the
// token stays empty and the requests go without one.
TEST_F(OnvifNoPtzTest, DefaultsGetKeepsWhatTheDeviceDoesNotName) {
    // The address that SetUp gave the camera; the device names none, so this one has to survive.
    const std::wstring before = camera.GetLinkParams()->GetPtzServiceUrl().GetText();
    ASSERT_EQ(camera.Exchange(NLX_MESSID_DEFAULTS_GET).status, NLX_STATUS_OK);
    EXPECT_EQ(camera.GetLinkParams()->GetPtzServiceUrl().GetText(), before);
    EXPECT_EQ(camera.GetLinkParams()->GetOnvifProfileToken(), L"");
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {3}).status, NLX_STATUS_OK);
    const std::vector<std::string> got = Received();
    ASSERT_EQ(got.size(), 3u);
    // The element is still sent when there is no token; only its content is empty.
    EXPECT_TRUE(Has(got[2], "<ProfileToken></ProfileToken>")) << got[2];
}

TEST(OnvifDefaultsTest, OpticalZoomMaximumByModelAndBlockType) {
    struct Row {
        int32_t model, blockType, maximum;
    };
    // Neither number decides alone. Model 6 gives 2300 with block type 4 or 10 but 3500 with 9,
    // and model 31 gives 3000 with 19 but 2000 with 4. The last row shows that a model of -1 also
    // gets a usable maximum, 3500.
    const Row rows[] = {{9, 9, 3000},  {31, 19, 3000}, {13, 16, 3000}, {28, 255, 2000},
                        {31, 4, 2000}, {6, 4, 2300},   {6, 10, 2300},  {8, 7, 3600},
                        {8, 14, 3600}, {22, 13, 4000}, {6, 9, 3500},   {-1, 255, 3500}};
    for (const Row& row : rows)
        EXPECT_EQ(NLX_MessageSequenceOnvifDefaultsGet::OpticalZoomMaximum(row.model, row.blockType),
                  row.maximum)
            << row.model << " " << row.blockType;
}

// A listener on another loopback host, counting its connections.
class Listener {
  public:
    // Listens on the fake device's port number but on another host, so a request that followed the
    // host named by the device would arrive here. False means that the listener is not usable.
    bool Start(const char* host, int port) {
        // A failed socket call is noticed in the return statement, where m_fd is checked before
        // bind is tried.
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, host, &address.sin_addr);
        const int on = 1;
        // Has to be set before bind. It lets the address be taken although connections of an
        // earlier run are still in TIME_WAIT.
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        return m_fd >= 0 &&
               bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
               listen(m_fd, 8) == 0;
    }
    // Whether a connection is waiting (the listener never accepts).
    bool Contacted() const {
        // The kernel completes the handshake for a listening socket without accept, and poll then
        // reports the socket as readable. The time-out of 0 only looks at the present moment, so
        // this belongs after the exchanges.
        pollfd p{m_fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }
    ~Listener() {
        if (m_fd >= 0)
            close(m_fd);
    }

  private:
    int m_fd = -1;
};

// This device names a second loopback host in its service addresses and asks for an account.
class OnvifOtherHostTest : public OnvifSequenceTest {
    std::vector<std::string> DeviceOptions() const override {
        return {"--service-host", "127.0.0.2", "--user", "admin", "--password", "s3cret"};
    }
};

// The device's account for HTTP Basic, under the device's password context.
void GiveAccount(NLX_Camera& camera) {
    NLX_CredentialsContext context{"onvif", NLX_Guid{}};
    auto user = std::make_unique<NLX_User>();
    ASSERT_EQ(user->SetUserName("admin"), NLX_STATUS_OK);
    ASSERT_EQ(user->SetPassword("s3cret", context), NLX_STATUS_OK);
    camera.GetLinkParams()->SetHttpUser(std::move(user), context);
}

// Basic is answered; the credentials go to the configured host only, and
// the log shows neither the password nor the Authorization value, but the
// warning for plain HTTP.
TEST_F(OnvifOtherHostTest, CredentialsStayWithTheConfiguredHost) {
    Listener other;
    // The listener has to be up before the exchange. Otherwise a connection to the other host
    // would be refused and leave no trace.
    ASSERT_TRUE(other.Start("127.0.0.2", port));
    GiveAccount(camera);
    ASSERT_EQ(camera.Exchange(NLX_MESSID_DEFAULTS_GET).status, NLX_STATUS_OK)
        << nlx_test::ReadWholeFile(dir.File("device.log"));
    const std::wstring base = L"http://127.0.0.1:" + std::to_wstring(port) + L"/onvif/";
    // The device named the other host. The camera keeps the path of each service but puts the
    // configured host in front of it.
    EXPECT_EQ(camera.GetLinkParams()->GetMediaServiceUrl().GetText(), base + L"media_service");
    EXPECT_EQ(camera.GetLinkParams()->GetPtzServiceUrl().GetText(), base + L"ptz_service");
    EXPECT_TRUE(log.Contains(L"names another host"));
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {1}).status, NLX_STATUS_OK);
    // Checked after the last exchange, so that it covers the PTZ request as well as the defaults
    // read.
    EXPECT_FALSE(other.Contacted());
    const std::vector<std::string> got = Received();
    ASSERT_EQ(got.size(), 3u);
    // The tab sets off the field with the Authorization value. Three requests left three lines and
    // each carries the value, so none was recorded without it.
    for (const std::string& line : got) EXPECT_TRUE(Has(line, "\tBasic YWRtaW46czNjcmV0")) << line;
    EXPECT_FALSE(log.Contains(L"s3cret"));
    EXPECT_FALSE(log.Contains(L"YWRtaW46czNjcmV0"));
    EXPECT_TRUE(log.Contains(L"HTTP Basic credentials are sent without encryption"));
}

// Without the account the device answers 401: the sequence ends with 252.
TEST_F(OnvifOtherHostTest, AMissingAccountFailsTheSequence) {
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_MODEL_GET).status, NLX_STATUS_AUTHORIZATION_FAILED);
    const std::vector<std::string> got = Received();
    // The sequence stops at the first refusal; the second request of a model read is not sent.
    ASSERT_EQ(got.size(), 1u);
    // A dash in the Authorization field means that the request carried none.
    EXPECT_TRUE(Has(got[0], "\t-")) << got[0];
}

// One case: how the device is started, and the mode and address the camera has to hold afterwards.
struct PropertiesCase {
    bool dhcp;
    int32_t mode;
    const wchar_t* address;
};

class OnvifPropertiesTest : public OnvifSequenceTest,
                            public ::testing::WithParamInterface<PropertiesCase> {
    std::vector<std::string> DeviceOptions() const override {
        if (GetParam().dhcp)
            return {"--dhcp"};
        return {};
    }
};

TEST_P(OnvifPropertiesTest, PropertiesGetStoresTheInterfaceAndTheUtcTime) {
    ASSERT_EQ(camera.Exchange(NLX_MESSID_PROPERTIES_GET).status, NLX_STATUS_OK)
        << nlx_test::ReadWholeFile(dir.File("device.log"));
    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    {
        // The hold covers the three checks of the properties and ends with the block, before the
        // clock is read.
        NLX_ConfigurationHold hold(&properties);
        EXPECT_EQ(properties.GetIpConfigMode(), GetParam().mode);
        EXPECT_EQ(properties.GetAddress().GetText(), GetParam().address);
        // Values read from the device must not count as changes made on this side.
        EXPECT_FALSE(properties.IsModified(false));
    }
    // The reported clock stands two seconds before the turn of the year. Adding a time zone offset
    // would change the hour or the minute, and in many zones the day, month and year too.
    const NLX_Timestamp time = camera.GetDeviceTimeRead();
    EXPECT_EQ(time.year, 2026);
    EXPECT_EQ(time.month, 12);
    EXPECT_EQ(time.day, 31);
    EXPECT_EQ(time.hour, 23);
    EXPECT_EQ(time.minute, 59);
    EXPECT_EQ(time.second, 58);
    EXPECT_EQ(time.millisecond, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OnvifPropertiesTest,
    ::testing::Values(PropertiesCase{false, NLX_IPCONFIG_MANUAL, L"192.168.7.20"},
                      PropertiesCase{true, NLX_IPCONFIG_DHCP, L"192.168.7.99"}),
    [](const ::testing::TestParamInfo<PropertiesCase>& info) {
        // Gives the cases readable names in place of an index. The names have to differ and may
        // contain only letters, digits and underscores.
        return std::string(info.param.dhcp ? "Dhcp" : "Manual");
    });

// A clock the device reports that is no date, or lacks its date or its
// time, fails the read and stores nothing.
class OnvifBadClockTest : public OnvifSequenceTest,
                          public ::testing::WithParamInterface<std::vector<std::string>> {
    std::vector<std::string> DeviceOptions() const override { return GetParam(); }
};

TEST_P(OnvifBadClockTest, PropertiesGetKeepsNoInvalidTime) {
    log.ExpectErrors();
    EXPECT_NE(camera.Exchange(NLX_MESSID_PROPERTIES_GET).status, NLX_STATUS_OK);
    // -1 is what a time that was never stored holds. With month 13 the year in the answer is still
    // usable, so this also shows that no part of a bad clock is kept.
    EXPECT_EQ(camera.GetDeviceTimeRead().year, -1);
    EXPECT_EQ(camera.GetDeviceTimeRead().month, -1);
}

// 13 and 0 lie just outside the valid months at either end; the other two cases each leave out one
// half of the UTC value.
INSTANTIATE_TEST_SUITE_P(Clocks, OnvifBadClockTest,
                         ::testing::Values(std::vector<std::string>{"--month", "13"},
                                           std::vector<std::string>{"--month", "0"},
                                           std::vector<std::string>{"--utc", "no-date"},
                                           std::vector<std::string>{"--utc", "no-time"}));

// ---------------------------------------------------------------- learn

// Runs one request of a device and waits for it.
class Waiter : public NLX_MessageParent {
  public:
    // A child that is still running would report to this object. Waiting here, while the lock and
    // the condition variable still exist, keeps a late completion from reaching destroyed members.
    ~Waiter() override { CancelChildrenAndWait(); }
    NLX_Status OnChildComplete(NLX_Message* child) override {
        // Copied first, because the message may be gone after Release.
        const NLX_Status status = child->GetStatus();
        RemoveChild(child);
        child->Release();
        // The status and the flag change under one lock, so Run cannot see the flag set while the
        // status is still the old one.
        std::lock_guard<std::mutex> guard(m_lock);
        m_status = status;
        m_done = true;
        m_cv.notify_all();
        return NLX_STATUS_OK;
    }
    NLX_Status Run(NLX_Camera& device, int32_t id) {
        NLX_Message* message = nullptr;
        NLX_Status status = NLX_CreateDeviceMessage(&device, id, message);
        if (status != NLX_STATUS_OK)
            return status;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Reset before the request runs. The completion may arrive before RunAsync returns,
            // and a later reset would erase it and leave Run waiting for 30 seconds.
            m_done = false;
        }
        AddChild(message);
        if ((status = message->RunAsync(0)) != NLX_STATUS_OK)
            return status;
        std::unique_lock<std::mutex> hold(m_lock);
        // The condition handles a wake-up without cause as well as a completion that came before
        // the wait began.
        if (!m_cv.wait_for(hold, std::chrono::seconds(30), [this] { return m_done; }))
            return NLX_STATUS_TIME_OUT;
        return m_status;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_done = false;
    NLX_Status m_status = -1;
};

// A connect-mode learn on the device's address finds one camera of the
// product's model with the first interface's MAC and its serial number;
// the camera then reads its services, network state and clock.
TEST_F(OnvifSequenceTest, AConnectModeLearnFindsTheCamera) {
    // The learn makes a camera of its own, so the fixture's camera gives up its link to the device
    // first.
    camera.Shutdown();
    NLX_Address link;
    ASSERT_EQ(link.ParseQuiet(L"127.0.0.1:" + std::to_wstring(port)), NLX_STATUS_OK);
    link.SetTransport(NLX_TRANSPORT_TCP);
    NLX_LearnOption option;
    ASSERT_EQ(option.Set(link, NLX_PROTOCOL_ONVIF, L"Ethernet (any adapter)", false, true, false),
              NLX_STATUS_OK);
    NLX_LearnOptions options;
    options.Add(option);
    nlx_test::LearnParent parent;
    auto* learn = new NLX_MessageSequenceLearn;
    learn->SetOptions(options);
    ASSERT_EQ(parent.AddChild(learn), NLX_STATUS_OK);
    ASSERT_EQ(learn->RunAsync(0), NLX_STATUS_OK);
    ASSERT_TRUE(parent.WaitDone(60000));
    EXPECT_EQ(parent.Status(), NLX_STATUS_OK);
    // Asserted before the first element is taken, since an empty list has none.
    ASSERT_EQ(parent.Devices().size(), 1u) << nlx_test::ReadWholeFile(dir.File("device.log"));
    // Only a reference to a device in the parent's list, so the parent has to stay in scope until
    // the test is done with it.
    NLX_Camera& found = *parent.Devices()[0];
    EXPECT_EQ(found.GetCameraModel(), 31);
    EXPECT_EQ(found.GetMacAddress().ToString(), L"00-1A-2B-3C-4D-5E");
    EXPECT_EQ(found.GetSerialNumberRead(), L"RT4-000731");

    // The learned camera has no Exchange, so a Waiter runs its requests. Declared after the
    // parent, it is destroyed first and can still cancel a running request while the camera
    // exists.
    Waiter waiter;
    for (int32_t id : {NLX_MESSID_DEFAULTS_GET, NLX_MESSID_PROPERTIES_GET})
        EXPECT_EQ(waiter.Run(found, id), NLX_STATUS_OK) << id;
    // The test gave this camera no PTZ address, so it has to come from the device.
    EXPECT_EQ(found.GetLinkParams()->GetPtzServiceUrl().GetText(),
              L"http://127.0.0.1:" + std::to_wstring(port) + L"/onvif/ptz_service");
    {
        NLX_DeviceProperties& properties = *found.GetDeviceProperties();
        NLX_ConfigurationHold hold(&properties);
        EXPECT_EQ(properties.GetIpConfigMode(), NLX_IPCONFIG_MANUAL);
        EXPECT_EQ(properties.GetAddress().GetText(), L"192.168.7.20");
    }
    EXPECT_EQ(found.GetDeviceTimeRead().year, 2026);
    // TearDown only handles the fixture's camera. This one has to be shut down here, before the
    // parent goes out of scope.
    found.Shutdown();
    nlx_test::DrainWorker();
}

}  // namespace
