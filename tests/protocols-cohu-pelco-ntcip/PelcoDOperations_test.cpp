// The Pelco D operations whose windows run for a minute and more, on the test
// clock, against a link that answers only the configuration byte query; and
// the layouts they refuse before sending anything.

#include <gtest/gtest.h>

#include <mutex>

#include "protocols-cohu-pelco-ntcip/OperationSupport.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageSequenceCohu.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessageSequencePelcoDOperations.h"
#include "protocols-cohu-pelco-ntcip/pelco/PelcoDCodes.h"

namespace {

// Answers the configuration byte query (0x0045/0x0045) with 0x00 and nothing
// else: every other request times out at once. Keeps the frames' words.
class SilentUnitLink : public NLX_TransportQueue {
  public:
    NLX_Status QueueMessage(NLX_MessagePhysical* message) override {
        uint32_t a = 0, b = 0;
        message->GetRequestArgUInt(0, a);
        message->GetRequestArgUInt(1, b);
        const int32_t id = message->GetMessageId();
        const bool configuration =
            id == NLX_MESSID_PELCO_EXTENDED_COMMAND && a == 0x45 && b == 0x45;
        {
            std::lock_guard<std::mutex> hold(lock);
            const NLX_Address* to = message->GetDestinationAddress();
            sent.push_back({id, a, b, to ? to->GetDeviceAddress() : -1});
        }
        if (configuration)
            message->SetResponseUInt(0x80);  // bit 7 set: it is cleared in what goes out
        message->SetStatus(configuration ? NLX_STATUS_OK : NLX_STATUS_TIME_OUT);
        return message->PostCompletion();
    }
    struct Sent {
        int32_t id;
        uint32_t a, b;
        int32_t address;
    };
    std::vector<Sent> Sends() {
        std::lock_guard<std::mutex> hold(lock);
        return sent;
    }
    std::mutex lock;
    std::vector<Sent> sent;
};

class PelcoDOperationTest : public nlx_test::OperationTest<SilentUnitLink> {
  protected:
    PelcoDOperationTest() : OperationTest(NLX_PROTOCOL_PELCO_D, 2000) {}

    // The Cohu model get's address queries (direct and broadcast).
    int CohuAddressQueries() {
        int count = 0;
        for (const SilentUnitLink::Sent& s : link.Sends())
            count += s.id == NLX_MESSID_COHU_RAW_COMMAND;
        return count;
    }
};

}  // namespace

// Mended: the model query after a protocol change has the resets' window,
// then the starting protocol comes back.
TEST_F(PelcoDOperationTest, CommProtocolSetThatFindsNoUnitRestoresItsProtocol) {
    log.ExpectErrors();
    camera.GetCameraParameters()->model = 7;
    EXPECT_EQ(Run(NLX_MESSID_SERIAL_PROTOCOL_SET, {NLX_PROTOCOL_COHU}), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_PELCO_D);
    EXPECT_GT(CohuAddressQueries(), 1);    // the queries after the change went to Cohu
    EXPECT_GE(changes.changes.load(), 2);  // there and back
    // The broadcast: configuration 0x04 (Cohu), bit 7 cleared, to station 254.
    const auto sends = link.Sends();
    ASSERT_GE(sends.size(), 2u);
    EXPECT_EQ(sends[1].id, NLX_MESSID_PELCO_EXTENDED_COMMAND);
    EXPECT_EQ(sends[1].a, 0x000Fu);
    EXPECT_EQ(sends[1].b, 0x0104u);
    EXPECT_EQ(sends[1].address, 254);
}

TEST_F(PelcoDOperationTest, SettingsResetAlternatesProtocolsForNinetySeconds) {
    log.ExpectErrors();
    EXPECT_EQ(Run(NLX_MESSID_CAMERA_SETTINGS_RESET, {0}), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_PELCO_D);
    EXPECT_GT(CohuAddressQueries(), 10);
    EXPECT_GE(changes.changes.load(), 2);
    EXPECT_EQ(Run(NLX_MESSID_CAMERA_SETTINGS_RESET, {1}), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Unsupported settings reset type 1"));
}

// Mended: a unit found again only at its old address is a failed change.
TEST_F(PelcoDOperationTest, MultiDropIdSetFallsBackToTheOldAddressAndFails) {
    log.ExpectErrors();
    EXPECT_EQ(Run(NLX_MESSID_MULTI_DROP_ID_SET, {300}, 2000), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(camera.GetLinkParams()->GetAddress().GetDeviceAddress(), 1);
    EXPECT_TRUE(
        log.Contains(L"PelcoD - Camera not found at address 254; switching back to address 1"));
    const auto sends = link.Sends();
    ASSERT_GE(sends.size(), 2u);
    EXPECT_EQ(sends[1].b, 0xFE00u);  // the new address, 300 limited to 254
}

// The format set's lookup: a PsF format sends its interlaced format's code
// under its own name; formats without a code give none.
TEST(PelcoVideoOutputFormat, PsfFormatsShareTheInterlacedCodeUnderTheirOwnName) {
    const struct {
        int32_t format;
        uint32_t code;  // 0: no format
        const wchar_t* name;
    } cases[] = {
        {0, 4, L"720p/50"},
        {2, 0, nullptr},
        {12, 3, L"1080i/50"},
        {13, 3, L"1080i/50 (PsF)"},
        {16, 5, L"1080i/59.94 (PsF)"},
        {18, 1, L"1080i/60 (PsF)"},
        {22, 19, L"PAL"},
        {24, 21, L"1080p/60 (SDI)"},
        {25, 0, nullptr},
        {-1, 0, nullptr},
    };
    for (const auto& c : cases) {
        const NLX_PelcoVideoFormat* row = NLX_FindPelcoVideoOutputFormat(c.format);
        if (c.code == 0) {
            EXPECT_EQ(row, nullptr) << c.format;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.format;
        EXPECT_EQ(row->code, c.code) << c.format;
        EXPECT_STREQ(row->name, c.name) << c.format;
    }
}

TEST_F(PelcoDOperationTest, LayoutsRefusedBeforeAnythingIsSent) {
    log.ExpectErrors();
    struct Refusal {
        int32_t id;
        std::vector<uint32_t> args;
        NLX_Status status;
    };
    const Refusal refusals[] = {
        {NLX_MESSID_TOUR_SET, {0, 1}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_TOUR_SET, std::vector<uint32_t>(67, 1), NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET, {2}, NLX_STATUS_COM_MESSAGE_BAD},
        {NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET, {25}, NLX_STATUS_COM_MESSAGE_BAD},
        {NLX_MESSID_OSD_MENU_COMMAND, {6}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_WHITE_BALANCE_GAIN_SET, {7, 1}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_WHITE_BALANCE_GAIN_SET, {0, 0}, NLX_STATUS_OK},  // nothing to change
        {NLX_MESSID_WHITE_BALANCE_GAIN_SET, {1, 5}, NLX_STATUS_OK},  // pulses: not sent
        {NLX_MESSID_SERIAL_PROTOCOL_SET, {5}, NLX_STATUS_INVALID_PARAMETER},
    };
    camera.SetFeatures({23, 24});
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.id);
        const size_t before = link.Sends().size();
        EXPECT_EQ(Run(r.id, r.args), r.status);
        const size_t sent = link.Sends().size() - before;
        // The protocol change asks for the configuration byte first.
        EXPECT_EQ(sent, r.id == NLX_MESSID_SERIAL_PROTOCOL_SET ? 1u : 0u);
    }
    EXPECT_TRUE(log.Contains(L"Pelco-D - Unknown video format 2"));
    EXPECT_TRUE(log.Contains(L"PelcoD - White balance gain pulse not supported."));
}

// Mended: without answers a tour waits out each dwell, so dwells above ten
// seconds can be stored.
TEST_F(PelcoDOperationTest, TourWithoutResponsesWaitsOutLongDwells) {
    camera.GetLinkParams()->SetResponsesEnabled(false);
    // The silent link answers nothing, and a link without responses counts
    // every send as done: let every message succeed here.
    struct Answering : NLX_TransportQueue {
        NLX_Status QueueMessage(NLX_MessagePhysical* m) override {
            ++count;
            m->SetStatus(NLX_STATUS_OK);
            return m->PostCompletion();
        }
        std::atomic<int> count{0};
    } answering;
    camera.GetLinkParams()->SetTransport(&answering);
    EXPECT_EQ(Run(NLX_MESSID_TOUR_SET, {0, 3, 15}, 1000), NLX_STATUS_OK);
    // Stop, start, the entry, 15 readings, the end.
    EXPECT_EQ(answering.count.load(), 3 + 15 + 1);
    camera.GetLinkParams()->SetTransport(&link);
}

// A protocol change: the read states start again, code 32 is reported, and
// the next child of a sequence is made by the new protocol's slot.
TEST_F(PelcoDOperationTest, ProtocolChangeIsFollowedByTheNextChild) {
    camera.GetSetting(NLX_CS_ExposureMode).readState = 0;
    const int before = changes.changes.load();
    ASSERT_EQ(camera.SetProtocol(NLX_PROTOCOL_COHU), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetMessageProtocol(), NLX_PROTOCOL_COHU);
    EXPECT_EQ(changes.changes.load(), before + 1);
    EXPECT_EQ(camera.GetSetting(NLX_CS_ExposureMode).readState.load(),
              NLX_STATUS_COM_READ_STATUS_NOT_READ);
    NLX_Message* query = nullptr;
    ASSERT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MESSID_MODEL_GET, query), NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageSequenceCohuModelGet*>(query), nullptr);
    query->Release();
    ASSERT_EQ(camera.SetProtocol(NLX_PROTOCOL_PELCO_D), NLX_STATUS_OK);
    ASSERT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MESSID_MODEL_GET, query), NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageSequencePelcoDModelGet*>(query), nullptr);
    query->Release();
}
