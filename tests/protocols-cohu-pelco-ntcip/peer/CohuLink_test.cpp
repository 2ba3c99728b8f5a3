// The Cohu message over the real transports against cohu_unit.py (its own
// framing and checksums) on a socat pseudo-terminal pair and on a loopback
// UDP port: reads, commands and the unit's failure modes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::PelcoLinkCamera;
using nlx_test::PelcoResult;
using nlx_test::PelcoUnit;

class CohuLinkTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PELCO_UNIT_TOOLS();
        camera.Prepare();
        camera.GetLinkParams()->SetResponseTimeouts(400, 400);
    }
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    void Start(PelcoUnit::Link link) {
        if (link == PelcoUnit::Link::kSerial && access("/dev", W_OK) != 0)
            GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
        ASSERT_TRUE(unit.Start(link, false, 2, "C"));
        ASSERT_EQ(camera.Connect(unit.Address(2)), NLX_STATUS_OK);
    }
    std::vector<std::string> Received() const {
        std::vector<std::string> commands;
        for (const std::string& line : unit.Record()) commands.push_back(line);
        return commands;
    }

    PelcoUnit unit{"cohu_unit.py"};
    PelcoLinkCamera camera{NLX_PROTOCOL_COHU};
};

TEST_F(CohuLinkTest, ReadsAndCommandsOverALine) {
    Start(PelcoUnit::Link::kSerial);
    PelcoResult r = camera.Exchange(NLX_MESSID_PAN_TILT_POSITION_GET);
    EXPECT_EQ(r.status, NLX_STATUS_OK);
    EXPECT_EQ(r.values, (std::vector<int32_t>{1230, -450}));
    // The camera power read is the latch status: six bits.
    r = camera.Exchange(NLX_MESSID_CAMERA_POWER_GET);
    EXPECT_EQ(r.status, NLX_STATUS_OK);
    EXPECT_EQ(r.id, NLX_MESSID_COHU_LATCH_STATUS_GET);
    EXPECT_EQ(r.values, (std::vector<int32_t>{0, 1, 0, 0, 0, 0}));
    r = camera.Exchange(NLX_MESSID_INTERNAL_PRESSURE_GET);
    EXPECT_EQ(r.status, NLX_STATUS_OK);
    EXPECT_EQ(r.values, (std::vector<int32_t>{1250}));
    r = camera.Exchange(NLX_MESSID_INTERNAL_TEMPERATURE_GET);
    EXPECT_EQ(r.values, (std::vector<int32_t>{2500}));
    // A command is answered by the acknowledge alone.
    EXPECT_EQ(camera.Exchange(NLX_MESSID_ZOOM_68).status, NLX_STATUS_OK);
    // Cohu has no IR type: nothing is sent.
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_IR_CORRECTION_TYPE_SET, {1}).status,
              NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(Received(),
              (std::vector<std::string>{"OK cPS", "OK L?", "OK mPS", "OK mTS", "OK ZI"}));
}

TEST_F(CohuLinkTest, TheUnitsFailureModes) {
    log.ExpectErrors();
    Start(PelcoUnit::Link::kSerial);
    struct Case {
        const char* mode;
        NLX_Status status;
    };
    const Case cases[] = {
        {"split", NLX_STATUS_OK},   // acknowledge and frame in two reads
        {"stray", NLX_STATUS_OK},   // a frame byte before the acknowledge
        {"badsum", NLX_STATUS_OK},  // tolerated, logged
        {"nak", NLX_STATUS_COM_CAMERA_RETURNED_ERROR},
    };
    for (const Case& c : cases) {
        unit.Fail({c.mode});
        const PelcoResult r = camera.Exchange(NLX_MESSID_PAN_TILT_POSITION_GET);
        EXPECT_EQ(r.status, c.status) << c.mode;
        if (c.status == NLX_STATUS_OK) {
            EXPECT_EQ(r.values, (std::vector<int32_t>{1230, -450})) << c.mode;
        }
    }
    EXPECT_TRUE(log.Contains(L"Cohu - Found framing byte before ACK; discarding framing byte"));
    EXPECT_TRUE(log.Contains(L"TEMP HACK: Device is returning a Checksum of"));
    // A silent unit: the request is sent again, then the exchange times out.
    unit.Fail(std::vector<std::string>(10, "silence"));
    EXPECT_EQ(camera.Exchange(NLX_MESSID_ZOOM_70).status, NLX_STATUS_TIME_OUT);
    unit.Fail({});
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PAN_TILT_POSITION_GET).status, NLX_STATUS_OK);
}

TEST_F(CohuLinkTest, ReadsOverUdp) {
    Start(PelcoUnit::Link::kUdp);
    const PelcoResult r = camera.Exchange(NLX_MESSID_PAN_TILT_POSITION_GET);
    EXPECT_EQ(r.status, NLX_STATUS_OK);
    EXPECT_EQ(r.values, (std::vector<int32_t>{1230, -450}));
    EXPECT_EQ(camera.Exchange(NLX_MESSID_ZOOM_69).status, NLX_STATUS_OK);
    EXPECT_EQ(Received(), (std::vector<std::string>{"OK cPS", "OK ZO"}));
}

TEST_F(CohuLinkTest, ImageStabilisationIsReadAndWritten) {
    Start(PelcoUnit::Link::kSerial);
    PelcoResult r = camera.Exchange(NLX_MESSID_IMAGE_STABILIZATION_GET);
    EXPECT_EQ(r.status, NLX_STATUS_OK);
    EXPECT_EQ(r.values, (std::vector<int32_t>{1}));  // on at 10 Hz
    EXPECT_EQ(camera.Exchange(NLX_MESSID_IMAGE_STABILIZATION_SET, {2}).status, NLX_STATUS_OK);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_IMAGE_STABILIZATION_GET).values,
              (std::vector<int32_t>{2}));
    EXPECT_EQ(camera.Exchange(NLX_MESSID_IMAGE_STABILIZATION_SET, {0}).status, NLX_STATUS_OK);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_IMAGE_STABILIZATION_GET).values,
              (std::vector<int32_t>{0}));
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_IMAGE_STABILIZATION_SET, {3}).status,
              NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(Received(),
              (std::vector<std::string>{"OK cES", "OK cEFS", "OK cE1", "OK cEF1", "OK cES",
                                        "OK cEFS", "OK cE0", "OK cES", "OK cEFS"}));
}

TEST_F(CohuLinkTest, CameraPowerTogglesOnlyWhenItMustChange) {
    Start(PelcoUnit::Link::kSerial);
    // On already: only the latch status is read.
    EXPECT_EQ(camera.Exchange(NLX_MESSID_CAMERA_POWER_SET, {1}).status, NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Ignoring command since camera power is already on."));
    EXPECT_EQ(camera.Exchange(NLX_MESSID_CAMERA_POWER_SET, {2}).status, NLX_STATUS_OK);
    EXPECT_EQ(Received(), (std::vector<std::string>{"OK L?", "OK L?", "OK LP"}));
    // Now off: reading it shows so.
    EXPECT_EQ(camera.Exchange(NLX_MESSID_CAMERA_POWER_GET).values,
              (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
}

TEST_F(CohuLinkTest, ATourIsStoredAndReadBack) {
    Start(PelcoUnit::Link::kSerial);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_TOUR_SET, {1, 3, 10, 47, 60}).status, NLX_STATUS_OK);
    const PelcoResult r = camera.Exchange(NLX_MESSID_TOUR_GET, {1});
    EXPECT_EQ(r.status, NLX_STATUS_OK);
    EXPECT_EQ(r.values, (std::vector<int32_t>{1, 3, 10, 47, 60}));
    const std::vector<std::string> sent = Received();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], "OK *TS20");
    EXPECT_EQ(sent[1].substr(0, 9), "OK *TP2\x14\x40");
    EXPECT_EQ(sent[1].size(), 3u + 36u);
    EXPECT_EQ(sent[2].substr(0, 9), "OK *TD2\x1A\x4C");
    EXPECT_EQ(sent[3], "OK *Tp2");
    EXPECT_EQ(sent[4], "OK *Td2");
    // Refused before anything is sent: an even argument count, a preset or
    // a dwell the command cannot carry, a tour it cannot name.
    log.ExpectErrors();
    for (const std::vector<uint32_t>& args :
         {std::vector<uint32_t>{1, 3, 10, 4}, {1, 64, 10}, {1, 3, 61}, {9, 3, 10}})
        EXPECT_EQ(camera.Exchange(NLX_MESSID_TOUR_SET, args).status, NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_TOUR_GET, {9}).status, NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Received().size(), 5u);
}

TEST_F(CohuLinkTest, TheModelIsReadFromTheVersionReply) {
    Start(PelcoUnit::Link::kSerial);
    const PelcoResult r = camera.Exchange(NLX_MESSID_MODEL_GET);
    EXPECT_EQ(r.status, NLX_STATUS_OK);
    EXPECT_EQ(r.values, (std::vector<int32_t>{6}));
    EXPECT_EQ(camera.GetModelDescription(), L"QZ720P-H.264");
    const NLX_Version version = camera.GetVersion(NLX_MessageDevice::kApplication);
    EXPECT_EQ(version.major, 5);
    EXPECT_EQ(version.minor, 2);
    EXPECT_EQ(version.build, 10);
    EXPECT_EQ(Received(), (std::vector<std::string>{"OK A?", "OK RS"}));
}

// The unit is 3; the camera asks 2: only the broadcast query is answered.
TEST_F(CohuLinkTest, AModelGetAnsweredByAnotherAddressEndsWith304AndThatAddress) {
    log.ExpectErrors();
    ASSERT_TRUE(unit.Start(PelcoUnit::Link::kSerial, false, 3, "C"));
    ASSERT_EQ(camera.Connect(unit.Address(2)), NLX_STATUS_OK);
    camera.GetLinkParams()->SetResponseTimeouts(150, 150);
    const PelcoResult r = camera.Exchange(NLX_MESSID_MODEL_GET);
    EXPECT_EQ(r.status, NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS);
    EXPECT_TRUE(log.Contains(L"Cohu Model  responded to Address 3 rather than 2"));
}

}  // namespace
