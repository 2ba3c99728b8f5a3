// The Cohu operations whose windows and pauses run for seconds and more, on
// the test clock, against a link that answers as the test tells it (or not
// at all): the timed white-balance change, the settings reset and protocol
// change that look for the unit in both protocols, the reset that waits for
// the unit, the preset arrival and the address change that falls back.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "protocols-cohu-pelco-ntcip/OperationSupport.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"

namespace {

struct Sent {
    int32_t id;
    std::string text;  // a Cohu command's text
    int32_t address;
    int32_t protocol;
    uint32_t at;  // test clock
};

// Every request completes at once: answered when 'answer' says so (it fills
// the reply), else timed out.
class ScriptedLink : public NLX_TransportQueue {
  public:
    using Answer = std::function<bool(const Sent&, NLX_MessagePhysical&)>;

    NLX_Status QueueMessage(NLX_MessagePhysical* message) override {
        message->CaptureCommSnapshot();  // as the transport does
        Sent s{message->GetMessageId(), "", -1, message->GetProtocol(), NLX_ClockTicks()};
        std::wstring text;
        if (s.id == NLX_MESSID_COHU_RAW_COMMAND &&
            message->GetRequestString(0, text) == NLX_STATUS_OK)
            s.text.assign(text.begin(), text.end());
        if (const NLX_Address* to = message->GetDestinationAddress())
            s.address = to->GetDeviceAddress();
        Answer answer;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_sent.push_back(s);
            answer = m_answer;
        }
        const bool answered = answer && answer(s, *message);
        message->SetStatus(answered ? NLX_STATUS_OK : NLX_STATUS_TIME_OUT);
        return message->PostCompletion();
    }
    void SetAnswer(Answer answer) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_answer = std::move(answer);
    }
    std::vector<Sent> Sends() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_sent;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const Sent& s : Sends())
            if (!s.text.empty())
                texts.push_back(s.text);
        return texts;
    }

  private:
    std::mutex m_lock;
    std::vector<Sent> m_sent;
    Answer m_answer;
};

// A unit at address 'unit' that acknowledges commands and answers the
// model get.
ScriptedLink::Answer UnitAt(int32_t unit) {
    return [unit](const Sent& s, NLX_MessagePhysical& m) {
        if (s.id != NLX_MESSID_COHU_RAW_COMMAND || (s.address != unit && s.address != 255))
            return false;
        if (s.text == "A?")
            m.SetResponseUInt(static_cast<uint32_t>(unit));
        else if (s.text == "RS")
            m.AppendResponseString(L"QZ720P-H.264 5.2.10r");
        return true;
    };
}

class CohuOperationTest : public nlx_test::OperationTest<ScriptedLink> {
  protected:
    CohuOperationTest() : OperationTest(NLX_PROTOCOL_COHU, 4000) {
        camera.GetCameraParameters()->model = 7;
    }
    // The test clock at the first send of 'text' at or after 'from'.
    uint32_t SentAt(const std::string& text, size_t from = 0) {
        const std::vector<Sent> sends = link.Sends();
        for (size_t i = from; i < sends.size(); ++i)
            if (sends[i].text == text)
                return sends[i].at;
        ADD_FAILURE() << text << " not sent";
        return 0;
    }
};

}  // namespace

// A timed gain change lasts the value's milliseconds from its command, at
// most five seconds.
TEST_F(CohuOperationTest, TimedWhiteBalanceChangesStopOnTime) {
    link.SetAnswer(UnitAt(1));
    struct Case {
        uint32_t command;
        int32_t value;
        const char* start;
        uint32_t lasts;
    };
    for (const Case& c : {Case{1, -3000, "cWr", 3000}, Case{3, 9000, "cWB", 5000}}) {
        SCOPED_TRACE(c.start);
        const size_t from = link.Sends().size();
        EXPECT_EQ(Run(NLX_MESSID_WHITE_BALANCE_GAIN_SET,
                      {c.command, static_cast<uint32_t>(c.value)}, 100),
                  NLX_STATUS_OK);
        // Measured between the two sends as the link saw them: a busy worker
        // may see the clock a few steps late, never early; the bounds still
        // tell 3 s, 5 s and 9 s apart.
        const uint32_t lasted = SentAt("cWQ", from) - SentAt(c.start, from);
        EXPECT_GT(lasted + 900, c.lasts);
        EXPECT_LT(lasted, c.lasts + 900);
        EXPECT_EQ(link.Sends().size(), from + 2);
    }
}

// The unit may come back from a settings reset on either protocol: the
// camera asks in Cohu and Pelco D by turns, then gives up after 90 s on the
// protocol it started with.
TEST_F(CohuOperationTest, SettingsResetOnASilentUnitTriesBothProtocolsForNinetySeconds) {
    log.ExpectErrors();
    const uint32_t start = NLX_ClockTicks();
    EXPECT_EQ(Run(NLX_MESSID_CAMERA_SETTINGS_RESET, {0}), NLX_STATUS_TIME_OUT);
    EXPECT_GE(NLX_ClockTicks() - start, 90000u);
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_COHU);
    const std::vector<Sent> sends = link.Sends();
    ASSERT_FALSE(sends.empty());
    EXPECT_EQ(sends[0].text, "#WRSD");
    int cohu = 0, pelco = 0;
    for (const Sent& s : sends) {
        cohu += s.text == "A?" && s.address == 1;
        pelco += s.protocol == NLX_PROTOCOL_PELCO_D;
    }
    EXPECT_GT(cohu, 2);
    EXPECT_GT(pelco, 2);
    EXPECT_GT(changes.changes.load(), 4);  // by turns, and back at the end
}

// Mended: a protocol change that finds no unit has the resets' window, then
// the starting protocol comes back. The change to Pelco D sends its reset in
// Pelco D.
TEST_F(CohuOperationTest, ProtocolChangeThatFindsNoUnitRestoresItsProtocol) {
    log.ExpectErrors();
    EXPECT_EQ(Run(NLX_MESSID_SERIAL_PROTOCOL_SET, {NLX_PROTOCOL_PELCO_D}, 1000),
              NLX_STATUS_TIME_OUT);
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_COHU);
    const std::vector<Sent> sends = link.Sends();
    ASSERT_GE(sends.size(), 3u);
    EXPECT_EQ(sends[0].text, "cP2");
    EXPECT_EQ(sends[1].id, NLX_MESSID_PELCO_EXTENDED_COMMAND);
    EXPECT_EQ(sends[1].protocol, NLX_PROTOCOL_PELCO_D);
    EXPECT_EQ(sends.back().protocol, NLX_PROTOCOL_PELCO_D);  // searched for in Pelco D
}

// Mended: a unit not found again after a reset is a failure.
TEST_F(CohuOperationTest, ResetWaitsNinetySecondsForTheUnit) {
    log.ExpectErrors();
    EXPECT_EQ(Run(NLX_MESSID_RESET, {1}, 1000), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(link.Texts().front(), "rs");
    link.SetAnswer(UnitAt(1));
    EXPECT_EQ(Run(NLX_MESSID_RESET, {1}), NLX_STATUS_OK);
}

TEST_F(CohuOperationTest, PresetArrivalIsAwaitedTenSeconds) {
    log.ExpectErrors();
    // Only the preset command is taken; the unit never answers again.
    link.SetAnswer([](const Sent& s, NLX_MessagePhysical&) { return s.text[0] == 'H'; });
    const uint32_t start = NLX_ClockTicks();
    EXPECT_EQ(Run(NLX_MESSID_PRESET_GOTO, {0}, 1000), NLX_STATUS_TIME_OUT);
    EXPECT_GE(NLX_ClockTicks() - start, 10000u);
    const std::vector<Sent> sends = link.Sends();
    ASSERT_GE(sends.size(), 3u);
    EXPECT_EQ(sends[0].text, "H\x10");
    EXPECT_EQ(sends[1].text, "A?");
    // The probes do not reach the zoom.
    for (const Sent& s : sends) EXPECT_NE(s.text, "V?");
}

// Mended: found again only at its old address, the change has failed.
TEST_F(CohuOperationTest, AddressChangeFallsBackToTheOldAddressAndFails) {
    log.ExpectErrors();
    link.SetAnswer(UnitAt(1));
    // At 254 only the broadcast query is answered, by unit 1.
    EXPECT_EQ(Run(NLX_MESSID_MULTI_DROP_ID_SET, {300}, 1000),
              NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS);
    EXPECT_EQ(link.Texts().front(), "As254");
    EXPECT_EQ(camera.GetLinkParams()->GetAddress().GetDeviceAddress(), 1);
    EXPECT_TRUE(
        log.Contains(L"Cohu - Camera not found at address 254; switching back to address 1"));
    EXPECT_EQ(Run(NLX_MESSID_MULTI_DROP_ID_SET, {0}), NLX_STATUS_OK);  // 0 is address 1
    EXPECT_EQ(link.Texts().back(), "RS");
}

// The look for the unit after an address change: a unit that is slow to
// answer at its new address is found there within the window; one found at
// neither address fails the change. Either end names the address it leaves.
TEST_F(CohuOperationTest, AddressChangeLooksForTheUnitWithinItsWindow) {
    log.ExpectErrors();
    struct Case {
        int32_t missesAtNew;  // address queries to 5 that go unanswered
        NLX_Status status;
        int32_t address;
    };
    for (const Case& c : {Case{2, NLX_STATUS_OK, 5}, Case{1000, NLX_STATUS_TIME_OUT, 1}}) {
        SCOPED_TRACE(c.missesAtNew);
        camera.GetLinkParams()->EditAddress([](NLX_Address& a) { a.SetDeviceAddress(1); });
        int32_t misses = 0;
        const ScriptedLink::Answer unit = UnitAt(5);
        link.SetAnswer([&](const Sent& s, NLX_MessagePhysical& m) {
            if (s.text == "As005")
                return true;
            if (s.address != 5 || misses++ < c.missesAtNew)
                return false;
            return unit(s, m);
        });
        log.Clear();
        EXPECT_EQ(Run(NLX_MESSID_MULTI_DROP_ID_SET, {5}, 1000), c.status);
        EXPECT_EQ(camera.GetLinkParams()->GetAddress().GetDeviceAddress(), c.address);
        EXPECT_TRUE(
            log.Contains(L"Cohu - Camera address is currently " + std::to_wstring(c.address)));
        EXPECT_EQ(log.Contains(L"Cohu - Camera not found at address 5; switching back to "
                               L"address 1"),
                  c.status != NLX_STATUS_OK);
    }
}

TEST_F(CohuOperationTest, RefusedBeforeAnythingIsSent) {
    log.ExpectErrors();
    struct Refusal {
        int32_t id;
        std::vector<uint32_t> args;
        NLX_Status status;
    };
    const Refusal refusals[] = {
        {NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET, {2}, NLX_STATUS_COM_MESSAGE_BAD},
        {NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET, {25}, NLX_STATUS_COM_MESSAGE_BAD},
        {NLX_MESSID_OSD_MENU_COMMAND, {6}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_WHITE_BALANCE_GAIN_SET, {7, 1}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_SERIAL_PROTOCOL_SET, {5}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_CAMERA_SETTINGS_RESET, {1}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_TRACKING_INFORMATION_GET, {}, NLX_STATUS_INVALID_PARAMETER},
    };
    camera.SetFeatures({23});  // the video format goes through its sequence
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(Run(r.id, r.args), r.status);
    }
    EXPECT_TRUE(link.Sends().empty());
    EXPECT_TRUE(log.Contains(L"Cohu - Unknown video format 2"));
    EXPECT_TRUE(log.Contains(L"Cohu - Unknown menu movement command 6"));
}
