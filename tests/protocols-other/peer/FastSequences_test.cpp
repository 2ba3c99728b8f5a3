// The FAST sequences against fast_device.py on a pseudo-terminal pair: the
// device checks each frame's CRC with Python's binascii.crc_hqx, records it
// and answers the pan status and pan reads.

#include <gtest/gtest.h>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/MessageIds.h"
#include "core/Clock.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/LearnTestSupport.h"
#include "protocols-other/peer/ViscaCamera.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::LinkCamera;
using nlx_test::ViscaBlock;
using nlx_test::ViscaResult;
using Frames = std::vector<std::string>;

// Gives the learn camera a parameter block of its own, in which Start sets the pan and tilt
// ranges.
class FastCamera : public NLX_CameraLearn {
  public:
    FastCamera() : NLX_CameraLearn(NLX_PROTOCOL_FAST) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
    }
};

// Message arguments are unsigned, so a negative speed travels as its two's complement: -0x8000
// becomes 0xFFFF8000.
uint32_t Speed(int32_t s) {
    return static_cast<uint32_t>(s);
}

class FastSequenceTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { NLX_REQUIRE_VISCA_TOOLS(); }
    // Separate from Start because the learn test needs the device running but no camera connected
    // to it.
    void StartDevice() { ASSERT_TRUE(block.Start("F")) << block.CameraLog(); }
    void Start() {
        StartDevice();
        camera.GetLinkParams()->SetSendInterval(0);
        ASSERT_EQ(camera.Connect(block.Address()), NLX_STATUS_OK);
        // Positions are in hundredths of a degree, so 35900 is 359 degrees. The ranges are set by
        // hand, as the device does not supply them.
        camera.GetCameraParameters()->panRange.SetRead(0, 35900);
        camera.GetCameraParameters()->tiltRange.SetRead(0, 35900);
    }
    void TearDown() override {
        // The camera is stopped and the worker drained first, so no frame is sent after the check
        // has read the list.
        camera.Shutdown();
        nlx_test::DrainWorker();
        // Every frame sent carried the CRC Python computes.
        for (const std::string& frame : block.Frames()) EXPECT_NE(frame.substr(0, 4), "BAD ");
    }
    // The list covers all frames since the start, so callers pass a running total. If the wait
    // runs out, the shorter list comes back and the caller's size check fails.
    Frames FramesAfter(size_t count) {
        nlx_test::WaitUntil([&] { return block.Frames().size() >= count; }, 10000);
        return block.Frames();
    }
    // A frame's payload in hexadecimal (between the header and the CRC).
    static std::string Payload(const std::string& frame) {
        // The header is 16 hexadecimal digits and the CRC 4. A frame of 26 digits thus has a
        // payload of 6, or three bytes, and anything under 20 digits gives an empty text.
        return frame.size() < 20 ? std::string() : frame.substr(16, frame.size() - 20);
    }

    ViscaBlock block{"fast_device.py"};
    // Declared after the device and so destroyed before it.
    LinkCamera<FastCamera> camera;
};

}  // namespace

TEST_F(FastSequenceTest, TheModelGetAsksThePanStatusAndAnswersTheGenericModel) {
    Start();
    const ViscaResult result = camera.Exchange(NLX_MESSID_MODEL_GET);
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(result.values, (std::vector<int32_t>{8}));
    EXPECT_EQ(camera.GetModelDescription(), L"FAST Generic");
    const Frames frames = FramesAfter(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].substr(0, 10), "0103000107");  // Addr 1, FDT 3, FDID 1, kind 7
    EXPECT_EQ(Payload(frames[0]), "020000");
}

TEST_F(FastSequenceTest, ContinuousMovesAreOneModeRequestPerAxis) {
    Start();
    // Arguments come in groups of four, one group for each axis, beginning with the axis and the
    // mode. Each group gives one payload, in the same order. The speeds 0x7FFF and 0x8000 are
    // neighbours but give different payloads, 820300 and 820400.
    const struct {
        std::vector<uint32_t> args;
        Frames payloads;
    } cases[] = {
        {{0, 4, 0x7FFF, 0, 1, 1, 0, 0}, {"820300", "810000"}},
        {{0, 4, 0x8000, 0}, {"820400"}},
        {{1, 4, Speed(-0x8000), 0, 2, 4, 100, 0}, {"810400", "830100"}},
        {{4, 4, 0, 0, 6, 1, 0, 0}, {"8C0000", "800000"}},
    };
    size_t seen = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, c.args).status, NLX_STATUS_OK);
        const Frames frames = FramesAfter(seen + c.payloads.size());
        ASSERT_EQ(frames.size(), seen + c.payloads.size());
        for (size_t i = 0; i < c.payloads.size(); ++i)
            EXPECT_EQ(Payload(frames[seen + i]), c.payloads[i]) << c.args[0];
        // Frames pile up over the cases, so the next case starts counting here.
        seen = frames.size();
    }
    EXPECT_TRUE(log.Contains(L"<IrisContinue>"));
}

// Steps move in whole degrees: pan rounds 1.49 to one, tilt to two (a tilt
// step is two degrees); a step of 0 sends nothing.
TEST_F(FastSequenceTest, StepsAndPositionsBecomePanAndTiltSets) {
    Start();
    NLX_CameraAxis* axes = camera.GetAxisStates();
    // Steps are relative, so both axes need a known start: 1000 is ten degrees.
    axes[0].position = 1000;
    axes[1].position = 1000;
    // Pan goes from 1000 to 1100 and is sent as 11, or 0x0B. Tilt goes from 1000 to 1200 and is
    // sent as 6 units of two degrees. The stored positions follow the rounded values, not the 149
    // asked for.
    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 2, 1, 149, 1, 2, 1, 149}).status,
              NLX_STATUS_OK);
    Frames frames = FramesAfter(2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Payload(frames[0]), "8D000B");  // 11 degrees
    EXPECT_EQ(Payload(frames[1]), "8E0600");  // 1200 / 200
    EXPECT_EQ(axes[0].position.load(), 1100);
    EXPECT_EQ(axes[1].position.load(), 1200);

    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 5, 1, 0}).status, NLX_STATUS_OK);
    // Sent right after the empty step, so that a frame from that step would raise the count to
    // four. 12345 is 123.45 degrees and goes out as 123, or 0x7B.
    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 3, 0, 12345}).status,
              NLX_STATUS_OK);
    frames = FramesAfter(3);
    ASSERT_EQ(frames.size(), 3u);  // the step of 0 sent nothing
    EXPECT_EQ(Payload(frames[2]), "8D007B");
}

TEST_F(FastSequenceTest, AnAxisPastNineIs200BeforeAnythingIsSent) {
    Start();
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {10, 1, 0, 0}).status,
              NLX_STATUS_INVALID_PARAMETER);
    // Here the axis is valid, but mode 6 is refused in the same way.
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 6, 0, 0}).status,
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(block.Frames().empty());
}

TEST_F(FastSequenceTest, APanReadAnswersInHundredthsOfADegree) {
    Start();
    const ViscaResult result = camera.Exchange(NLX_MESSID_PAN_POSITION_GET);
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    // 12300 stands for 123 whole degrees.
    EXPECT_EQ(result.values, (std::vector<int32_t>{12300}));
}

// The learn's time-outs run on the test clock, which stands still: the
// device answers every probe, so none may time out however slow it is.
TEST_F(FastSequenceTest, ALearnFindsTheGenericFastDevice) {
    // Made before the learn starts, so that its time-outs are measured on this clock.
    NLX_TestClock clock;
    StartDevice();
    NLX_Address link = block.Address();
    NLX_LearnOption option;
    ASSERT_EQ(option.Set(link, NLX_PROTOCOL_FAST, link.GetPortName(), false, false, false),
              NLX_STATUS_OK);
    NLX_LearnOptions options;
    options.Add(option);
    nlx_test::LearnParent parent;
    auto* learn = new NLX_MessageSequenceLearn;
    learn->SetOptions(options);
    // Added before it runs, so the parent is in place to hear of the completion that WaitDone
    // waits for.
    ASSERT_EQ(parent.AddChild(learn), NLX_STATUS_OK);
    ASSERT_EQ(learn->RunAsync(0), NLX_STATUS_OK);
    ASSERT_TRUE(parent.WaitDone(60000));
    EXPECT_EQ(parent.Status(), NLX_STATUS_OK);
    // Stops here unless exactly one device was found, as the next line takes the first.
    ASSERT_EQ(parent.Devices().size(), 1u);
    NLX_Camera& device = *parent.Devices()[0];
    EXPECT_EQ(device.GetCameraModel(), 8);
    {
        NLX_DeviceProperties* properties = device.GetDeviceProperties();
        ASSERT_NE(properties, nullptr);
        // The lock is held while the name is read. The inner block releases it before the device
        // is dropped below.
        NLX_LockObject hold(properties->GetLock());
        EXPECT_EQ(properties->GetDeviceName(),
                  L"<Unnamed> " + NLX_CameraModelText(8) + L" 'FAST Generic'");
    }
    // Lets go of the learned device while the parent, the clock and the device process still
    // exist.
    parent.Devices().clear();
}
