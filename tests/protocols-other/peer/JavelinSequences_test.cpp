// The Javelin sequences against javelin_camera.py on a socat pseudo-terminal
// pair, and the "JC2" switch between a controller and the device side. The
// waits of the toggles and the reset run on the test clock.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "camera/CameraResponder.h"
#include "comms/DeviceResponder.h"
#include "comms/MessageIds.h"
#include "core/Clock.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/LearnTestSupport.h"
#include "protocols-other/peer/ViscaCamera.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::LinkCamera;
using nlx_test::ViscaBlock;
using nlx_test::ViscaResult;
using Frames = std::vector<std::string>;

constexpr const char* kStatusRequest = "FF060703000100EF";
constexpr const char* kPowerToggle = "FF060706000140AC";
constexpr const char* kInquiry = "FF060701000100F1";

class JavelinCamera : public NLX_CameraLearn {
  public:
    JavelinCamera() : NLX_CameraLearn(NLX_PROTOCOL_JAVELIN) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
    }
};

// A test clock installed before the cameras are made, so that every
// time-out of theirs is taken from it.
struct ClockFirst {
    ClockFirst() : clock(std::make_unique<NLX_TestClock>()) {}
    std::unique_ptr<NLX_TestClock> clock;
};

class JavelinSequenceTest : public ClockFirst, public nlx_test::LogTest {
  protected:
    void SetUp() override { NLX_REQUIRE_VISCA_TOOLS(); }
    // 'timeout': the response time-out of the link on the test clock; the
    // default outlasts any pace of the pump, so that only the waits of the
    // sequences pass while an answering camera is slow.
    void Start(std::vector<std::string> options = {}, uint32_t timeout = 600000) {
        ASSERT_TRUE(block.Start("J", options)) << block.CameraLog();
        camera.GetLinkParams()->SetResponseTimeouts(timeout, timeout);
        camera.GetLinkParams()->SetSendInterval(0);
        camera.GetLinkParams()->SetParity(0);
        ASSERT_EQ(camera.Connect(block.Address()), NLX_STATUS_OK);
    }
    void TearDown() override {
        StopPump();
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    Frames FramesAfter(size_t count) {
        nlx_test::WaitUntil([&] { return block.Frames().size() >= count; }, 10000);
        return block.Frames();
    }
    // One request while the test clock moves on steadily.
    ViscaResult Pumped(int32_t id, const std::vector<uint32_t>& args = {}) {
        Pump();
        const ViscaResult result = camera.Exchange(id, args);
        StopPump();
        return result;
    }
    // The clock moves on until 'until' holds (checked before each step).
    void Pump(std::function<bool()> until = [] { return false; }) {
        m_pumping = true;
        m_pump = std::thread([this, until] {
            while (m_pumping && !until()) {
                clock->Advance(250);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void StopPump() {
        m_pumping = false;
        if (m_pump.joinable())
            m_pump.join();
    }
    void ExpectPowerCycle(const char* power, size_t toggles) {
        Start({"--power", power});
        EXPECT_EQ(Pumped(NLX_MESSID_CAMERA_POWER_SET, {3}).status, NLX_STATUS_OK);
        const Frames frames = FramesAfter(1 + toggles);
        size_t sent = 0;
        for (const std::string& f : frames) sent += f == kPowerToggle ? 1 : 0;
        EXPECT_EQ(sent, toggles);
        EXPECT_EQ(Power(), 1);
    }
    int32_t Power() {
        const ViscaResult result = camera.Exchange(NLX_MESSID_CAMERA_POWER_GET);
        return result.values.empty() ? -1 : result.values[0];
    }

    ViscaBlock block{"javelin_camera.py"};
    LinkCamera<JavelinCamera> camera;
    std::atomic<bool> m_pumping{false};
    std::thread m_pump;
};

}  // namespace

TEST_F(JavelinSequenceTest, AToggleIsSentOnlyWhenTheStatusDiffers) {
    Start({"--focus", "on", "--iris", "on", "--acks", "2"});
    // Already on: no toggle and no wait (the clock stands still).
    ViscaResult result = camera.Exchange(NLX_MESSID_AUTO_FOCUS_SET, {1});
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(FramesAfter(1), (Frames{kStatusRequest}));
    EXPECT_TRUE(log.Contains(L"Ignoring command since auto focus is already on."));
    // Off: one toggle with the auto iris bit, then the wait.
    result = Pumped(NLX_MESSID_AUTO_IRIS_SET, {0});
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    const Frames frames = FramesAfter(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1], kStatusRequest);
    EXPECT_EQ(frames[2], "FF060706000108E4");
    EXPECT_TRUE(log.Contains(L"Auto Iris Set step 5. --- Success"));
}

// Off and on again: two toggles 2 s apart on a device that is on, one on a
// device that is off; either way it ends on.
// A NAK refuses the request: it times out and is sent again, and the frames
// after the NAK are read as ever.
TEST_F(JavelinSequenceTest, ARequestRefusedWithANakIsSentAgain) {
    log.ExpectErrors();  // the first attempt's time-out
    Start({}, 1000);
    block.Fail({"nak"});
    Pump([&] { return log.Contains(L"Resending Message"); });
    const ViscaResult result = camera.Exchange(NLX_MESSID_CAMERA_POWER_GET);
    StopPump();
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(result.values, (std::vector<int32_t>{1}));
    EXPECT_TRUE(log.Contains(L"<Javelin><NAK>"));
    EXPECT_EQ(FramesAfter(2), (Frames{kStatusRequest, kStatusRequest}));
}

TEST_F(JavelinSequenceTest, APowerCycleOfADeviceThatIsOnTogglesTwice) {
    ExpectPowerCycle("on", 2);
}

TEST_F(JavelinSequenceTest, APowerCycleOfADeviceThatIsOffTogglesOnce) {
    ExpectPowerCycle("off", 1);
}

TEST_F(JavelinSequenceTest, AxisCommandsGoOneAxisAFrameInAxisOrder) {
    Start();
    // Zoom stop, then pan right at full speed (read in axis order).
    const ViscaResult result =
        camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {2, 1, 0, 0, 0, 4, 0xFFFF, 0});
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(FramesAfter(2), (Frames{"FF0607040001806E", "FF060704000102EC"}));
}

TEST_F(JavelinSequenceTest, TheModelGetRecoversADeviceStuckInPassThrough) {
    log.ExpectErrors();  // the unanswered inquiries
    Start({"--stuck"}, 1000);
    // The clock runs until pass-through goes off; then it stands, so the
    // inquiry after it cannot time out whatever the camera's pace.
    const size_t before = camera.ResultCount();
    Pump([&] { return log.Contains(L"<SetCameraPassThrough=Off>"); });
    ASSERT_EQ(camera.Queue(NLX_MESSID_MODEL_GET), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return camera.ResultCount() > before; }, 30000));
    const ViscaResult result = camera.Last();
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(result.values, (std::vector<int32_t>{9}));
    EXPECT_EQ(camera.GetModelDescription(), L"Wh");
    // The inquiry timed out (with its resends), pass-through went off, and
    // the inquiry came again.
    const Frames frames = FramesAfter(3);
    const auto off = std::find(frames.begin(), frames.end(), "8100FF");
    ASSERT_NE(off, frames.end());
    EXPECT_NE(off, frames.begin());
    EXPECT_EQ(frames.front(), kInquiry);
    EXPECT_EQ(frames.back(), kInquiry);
}

TEST_F(JavelinSequenceTest, AResetWaitingOnASilentDeviceEndsAfterNinetySeconds) {
    log.ExpectErrors();  // the unanswered inquiries
    Start({"--silent"}, 1000);
    const uint32_t start = NLX_ClockTicks();
    const ViscaResult result = Pumped(NLX_MESSID_RESET, {1});
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_GE(NLX_ClockTicks() - start, 90000u);
    EXPECT_TRUE(log.Contains(L"Javelin - Device did not answer within 90000 ms of its reset"));
    EXPECT_EQ(FramesAfter(1)[0], "FF060702000140B0");
}

// The learn's time-outs run on the test clock, which stands still: the
// device answers every probe, so none may time out however slow it is.
TEST(JavelinLearnTest, ALearnTakesModelAndVersionFromTheInquiry) {
    NLX_REQUIRE_VISCA_TOOLS();
    NLX_TestClock clock;
    nlx_test::LogCapture log;
    ViscaBlock block{"javelin_camera.py"};
    ASSERT_TRUE(block.Start("L")) << block.CameraLog();
    // On a busy machine an answer may come after the real-clock time-out:
    // the traced time-out and the model get's second inquiry are allowed,
    // the result is not.
    log.ExpectErrors();
    NLX_Address link = block.Address();
    NLX_LearnOption option;
    ASSERT_EQ(option.Set(link, NLX_PROTOCOL_JAVELIN, link.GetPortName(), false, false, false),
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
    ASSERT_EQ(parent.Devices().size(), 1u);
    NLX_Camera& device = *parent.Devices()[0];
    EXPECT_EQ(device.GetCameraModel(), 9);
    std::wstring version;
    device.GetVersion(NLX_MessageDevice::kApplication).ToString(version);
    EXPECT_EQ(version, L"2.1.0.jav");
    parent.Devices().clear();
    nlx_test::DrainWorker();
}

namespace {

// The device side on one end of a pseudo-terminal pair and a Javelin
// controller on the other. The device's walk is held, so the changes its
// responder makes stay in the object for the test to read.
class JavelinDeviceSideTest : public nlx_test::LogTest {
  protected:
    class DeviceCamera : public NLX_CameraLearn {
      public:
        DeviceCamera() : NLX_CameraLearn(NLX_PROTOCOL_SIMULATION) {
            SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
            GetDeviceProperties()->SetMultiDropId(1);
            GetDeviceProperties()->SetSerialProtocol(NLX_PROTOCOL_JAVELIN);
            m_walkHeld = GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
        }
        ~DeviceCamera() override {
            ReleaseWalk();
            StopForDestruction();
        }
        void ReleaseWalk() {
            StopResponders();
            if (m_walkHeld)
                GetSettingSemaphore().Release(1);
            m_walkHeld = false;
        }

      private:
        bool m_walkHeld = false;
    };

    void SetUp() override { NLX_REQUIRE_PROGRAM("socat", "socat"); }
    void TearDown() override {
        controller.Shutdown();
        device.ReleaseWalk();
        device.Shutdown();
        nlx_test::DrainWorker();
    }
    static NLX_Address SerialAddress(const std::string& tty) {
        NLX_Address address;
        address.Parse(std::wstring(tty.begin(), tty.end()).c_str());
        address.SetBaudRate(9600);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(1);
        address.SetTransport(NLX_TRANSPORT_SERIAL);
        return address;
    }
    void StartSerial() {
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
        const std::string tag = std::to_string(getpid());
        const std::string deviceTty = "ttyNLXJD" + tag;
        const std::string controllerTty = "ttyNLXJC" + tag;
        unlink(("/dev/" + deviceTty).c_str());
        unlink(("/dev/" + controllerTty).c_str());
        ASSERT_TRUE(socat.Start({"socat", "PTY,raw,echo=0,link=/dev/" + deviceTty,
                                 "PTY,raw,echo=0,link=/dev/" + controllerTty}));
        ASSERT_TRUE(socat.WaitUntilReady([&] {
            return access(("/dev/" + deviceTty).c_str(), F_OK) == 0 &&
                   access(("/dev/" + controllerTty).c_str(), F_OK) == 0;
        }));
        NLX_ResponderLink link;
        link.transport = NLX_TRANSPORT_SERIAL;
        link.address = SerialAddress(deviceTty);
        ASSERT_EQ(device.StartResponder(NLX_PROTOCOL_JAVELIN, link), NLX_STATUS_OK);
        NLX_Address address = SerialAddress(controllerTty);
        address.SetDeviceAddress(1);
        controller.GetLinkParams()->SetSendInterval(0);
        controller.GetLinkParams()->SetParity(0);
        ASSERT_EQ(controller.Connect(address), NLX_STATUS_OK);
    }

    nlx_test::PeerProcess socat;
    DeviceCamera device;
    LinkCamera<JavelinCamera> controller;
};

}  // namespace

TEST_F(JavelinDeviceSideTest, AJc2FrameIsAnsweredAndTheDeviceSwitchesToCohu) {
    StartSerial();
    const ViscaResult result = controller.Exchange(NLX_MESSID_SERIAL_PROTOCOL_SET, {6});
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    // The status reply came back before the switch; both ends now speak Cohu.
    EXPECT_TRUE(log.Contains(L"<StatusResp>"));
    EXPECT_EQ(controller.GetProtocol(), 6);
    EXPECT_TRUE(nlx_test::WaitUntil(
        [&] { return device.GetDeviceProperties()->GetSerialProtocol() == 6; }, 10000));
    EXPECT_TRUE(
        log.Contains(L"Javelin - Changing back to Cohu protocol via special 'JC2' message."));
}
