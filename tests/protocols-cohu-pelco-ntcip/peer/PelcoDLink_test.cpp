// A camera against the Pelco D unit through the real serial and UDP
// transports: reads, every setting of the identifier table, the unit's
// failure modes, Pelco P, and two links polled at once.

#include <gtest/gtest.h>

#include <algorithm>

#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::PelcoLinkCamera;
using nlx_test::PelcoResult;
using nlx_test::PelcoUnit;

struct Write {
    int32_t id;
    std::vector<uint32_t> args;
};

// Every setting row of the identifier table, once.
const Write kWrites[] = {
    {36, {12000}}, {48, {300}},    {66, {1500}}, {68, {}},   {69, {}},   {70, {}},   {72, {1200}},
    {80, {}},      {81, {}},       {82, {}},     {83, {1}},  {96, {}},   {97, {}},   {98, {}},
    {99, {0}},     {128, {2}},     {129, {2}},   {146, {0}}, {147, {}},  {173, {1}}, {179, {13}},
    {202, {10}},   {204, {250}},   {210, {1}},   {244, {1}}, {252, {2}}, {264, {1}}, {270, {2}},
    {272, {0}},    {274, {40000}}, {278, {1}},   {279, {1}}, {280, {1}}, {281, {3}}, {285, {0}},
    {290, {1}},    {292, {0}},     {294, {128}},
};

class PelcoDLinkTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { NLX_REQUIRE_PELCO_UNIT_TOOLS(); }
    void TearDown() override {
        for (auto& camera : cameras) camera->Shutdown();
        nlx_test::DrainWorker();
    }
    PelcoLinkCamera& Open(PelcoUnit& unit, PelcoUnit::Link link, bool pelcoP, int32_t address,
                          const std::string& tag) {
        const auto protocol = pelcoP ? NLX_PROTOCOL_PELCO_P : NLX_PROTOCOL_PELCO_D;
        cameras.push_back(std::make_unique<PelcoLinkCamera>(protocol));
        PelcoLinkCamera& camera = *cameras.back();
        EXPECT_TRUE(unit.Start(link, pelcoP, address, tag)) << unit.UnitLog();
        EXPECT_EQ(camera.Connect(unit.Address(address)), NLX_STATUS_OK);
        camera.Prepare();
        return camera;
    }
    static size_t Count(const std::vector<std::string>& record, const std::string& prefix) {
        return std::count_if(record.begin(), record.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    void ReadsAndWrites(PelcoLinkCamera& camera, PelcoUnit& unit) {
        struct Read {
            int32_t id;
            std::vector<uint32_t> args;
            std::vector<int32_t> values;
        };
        const Read reads[] = {
            {37, {}, {9000}},
            {49, {}, {500}},
            {71, {}, {1250}},                   // magnification
            {0x4004, {0x55, 0}, {750}},         // position 0x4000 of 30x
            {180, {}, {7}},                     // white balance Auto
            {249, {}, {0x40, 0x50}},            // gains
            {241, {}, {1}},                     // 720p/60
            {224, {}, {camera.GetProtocol()}},  // the configuration byte
            {283, {}, {5}},                     // overlay vertical offset
        };
        for (const Read& r : reads) {
            SCOPED_TRACE(r.id);
            const PelcoResult result = camera.Exchange(r.id, r.args);
            EXPECT_EQ(result.status, NLX_STATUS_OK);
            EXPECT_EQ(result.values, r.values);
        }
        const PelcoResult model = camera.Exchange(0x4004, {0x45, 0});
        EXPECT_EQ(model.status, NLX_STATUS_OK);
        EXPECT_EQ(model.text, L"QZ720P-H.2643:0");

        // A setting read through the camera data block answers with all 27.
        const PelcoResult block = camera.Exchange(NLX_MESSID_EXPOSURE_MODE_GET);
        EXPECT_EQ(block.status, NLX_STATUS_OK);
        EXPECT_EQ(block.id, NLX_MESSID_PELCO_CAMERA_DATA_GET);
        ASSERT_EQ(block.values.size(), NLX_PELCO_CAMERA_DATA_VALUES);
        EXPECT_EQ(block.values[0], 9);      // block camera type
        EXPECT_EQ(block.values[1], 1);      // auto focus
        EXPECT_EQ(block.values[9], 140);    // contrast
        EXPECT_EQ(block.values[10], 3);     // IrisPriority
        EXPECT_EQ(block.values[11], 0);     // automatic shutter
        EXPECT_EQ(block.values[22], 7);     // Auto
        EXPECT_EQ(block.values[23], 1200);  // 12x digital zoom
        EXPECT_EQ(block.values[25], 1);     // defog on

        for (const Write& w : kWrites) {
            SCOPED_TRACE(w.id);
            EXPECT_EQ(camera.Exchange(w.id, w.args).status, NLX_STATUS_OK);
        }
        // What the writes set, read back from the unit.
        EXPECT_EQ(camera.Exchange(37).values, std::vector<int32_t>{12000});
        EXPECT_EQ(camera.Exchange(49).values, std::vector<int32_t>{300});
        EXPECT_EQ(camera.Exchange(180).values, std::vector<int32_t>{13});
        EXPECT_EQ(camera.Exchange(0x4004, {0x55, 0}).values, std::vector<int32_t>{1500});

        const std::vector<std::string> record = unit.Record();
        EXPECT_EQ(Count(record, "BAD"), 0u) << unit.UnitLog();
        EXPECT_EQ(Count(record, "OK "), std::size(reads) + 2 + std::size(kWrites) + 4);
    }

    std::vector<std::unique_ptr<PelcoLinkCamera>> cameras;
};

}  // namespace

TEST_F(PelcoDLinkTest, PelcoDOverASerialLine) {
    PelcoUnit unit;
    PelcoLinkCamera& camera = Open(unit, PelcoUnit::Link::kSerial, false, 1, "D");
    ReadsAndWrites(camera, unit);
    // The pan set of the table, as the unit received it.
    const std::vector<std::string> record = unit.Record();
    EXPECT_NE(std::find(record.begin(), record.end(), "OK FF01004B2EE05A"), record.end());
}

TEST_F(PelcoDLinkTest, PelcoPOverASerialLine) {
    PelcoUnit unit;
    PelcoLinkCamera& camera = Open(unit, PelcoUnit::Link::kSerial, true, 3, "P");
    ReadsAndWrites(camera, unit);
}

TEST_F(PelcoDLinkTest, PelcoDOverUdp) {
    PelcoUnit unit;
    PelcoLinkCamera& camera = Open(unit, PelcoUnit::Link::kUdp, false, 2, "U");
    ReadsAndWrites(camera, unit);
}

TEST_F(PelcoDLinkTest, FailureModesOfTheUnit) {
    log.ExpectErrors();
    PelcoUnit unit;
    PelcoLinkCamera& camera = Open(unit, PelcoUnit::Link::kSerial, false, 1, "F");
    // Split, garbage first, and a wrong checksum then an answer to the resend.
    unit.Fail({"split", "garbage", "garbage", "badsum", "silence"});
    EXPECT_EQ(camera.Exchange(37).values, std::vector<int32_t>{9000});
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PELCO_CAMERA_DATA_GET).status, NLX_STATUS_OK);
    EXPECT_EQ(camera.Exchange(36, {100}).status, NLX_STATUS_OK);  // a general response
    EXPECT_EQ(camera.Exchange(49).values, std::vector<int32_t>{500});
    EXPECT_TRUE(log.Contains(L"Throwing away buffer"));
    // A unit that stays silent: the time-out after the resends.
    camera.GetLinkParams()->SetResponseTimeouts(200, 200);
    unit.Fail({"silence", "silence", "silence", "silence"});
    EXPECT_EQ(camera.Exchange(37).status, NLX_STATUS_TIME_OUT);
    EXPECT_EQ(Count(unit.Record(), "BAD"), 0u);
}

// Each link checks its replies against the request it sent itself: the two
// units have other addresses, so their requests have other checksums.
TEST_F(PelcoDLinkTest, TwoCamerasPolledAtOnceEachUseTheirOwnChecksum) {
    PelcoUnit first;
    PelcoUnit second;
    PelcoLinkCamera& a = Open(first, PelcoUnit::Link::kSerial, false, 1, "A");
    PelcoLinkCamera& b = Open(second, PelcoUnit::Link::kSerial, false, 2, "B");
    constexpr size_t kRounds = 12;
    for (size_t i = 0; i < kRounds; ++i) {
        // Seeded replies both: the camera data block and a general response.
        ASSERT_EQ(a.Queue(NLX_MESSID_PELCO_CAMERA_DATA_GET), NLX_STATUS_OK);
        ASSERT_EQ(b.Queue(NLX_MESSID_PELCO_CAMERA_DATA_GET), NLX_STATUS_OK);
        ASSERT_EQ(a.Queue(36, {static_cast<uint32_t>(100 + i)}), NLX_STATUS_OK);
        ASSERT_EQ(b.Queue(36, {static_cast<uint32_t>(200 + i)}), NLX_STATUS_OK);
    }
    ASSERT_TRUE(nlx_test::WaitUntil(
        [&] { return a.ResultCount() == 2 * kRounds && b.ResultCount() == 2 * kRounds; }, 60000));
    for (PelcoLinkCamera* camera : {&a, &b})
        for (const PelcoResult& r : camera->Results()) EXPECT_EQ(r.status, NLX_STATUS_OK) << r.id;
    EXPECT_FALSE(log.Contains(L"Mismatched checksum"));
    EXPECT_FALSE(log.Contains(L"Quillarbor calculated the Checksum wrong"));
}
