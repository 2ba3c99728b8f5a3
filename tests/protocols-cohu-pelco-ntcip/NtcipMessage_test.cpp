// The NTCIP message: requests built in BER per camera operation, received
// messages checked element by element, the communities, and the answers
// turned into the values the camera takes.

#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "core/SettingsQuendrel.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/NtcipSupport.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"
#include "support/LogCapture.h"

namespace {

using namespace nlx_test::ntcip;

// Covers the asking side and the parser. Make gives a message its camera, id and arguments; Answer
// plays the device for one request and returns the values that the camera would take from the
// reply.
class NtcipMessageTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { ASSERT_EQ(NLX_LoadMib1205(), NLX_STATUS_OK); }
    void TearDown() override {
        for (NLX_MessageNtcip* m : m_made) m->Release();
        NLX_UnloadMib();
    }

    // The arguments are appended in order before anything is built, as a request reads them when
    // it generates its bytes.
    NLX_MessageNtcip& Make(int32_t id, std::vector<uint32_t> args = {}) {
        NLX_Message* message = nullptr;
        EXPECT_EQ(NLX_MessageNtcip::Create(id, message), NLX_STATUS_OK);
        message->SetDevice(&camera);
        message->SetMessageId(id);
        for (uint32_t a : args) message->AppendRequestArgUInt(a);
        auto* ntcip = dynamic_cast<NLX_MessageNtcip*>(message);
        m_made.push_back(ntcip);
        return *ntcip;
    }

    static Bytes Sent(const NLX_MessageNtcip& message) {
        return Bytes(message.GetRawBuffer(), message.GetRawBuffer() + message.GetRawLength());
    }

    // The request built, answered by a GetResponse with the bindings; the
    // check's status, with the answer's values in 'values'.
    NLX_Status Answer(NLX_MessageNtcip& request, std::initializer_list<Bytes> bindings,
                      std::vector<NLX_Variant>& values) {
        // Generated first, because the request-id that the reply has to repeat is assigned here.
        EXPECT_EQ(request.GenerateRawSendBuffer(), NLX_STATUS_OK);
        NLX_MessageNtcip& response = Make(request.GetMessageId());
        m_made.pop_back();  // the request releases its child
        const Bytes reply =
            Message("tarvok", 0xA2, static_cast<int32_t>(request.GetSequenceNumber()), bindings);
        NLX_Status status = response.ParseBytes(reply.data(), static_cast<uint32_t>(reply.size()));
        EXPECT_EQ(status, NLX_STATUS_OK);
        // Joined before the check, which compares the response with the request it belongs to.
        request.AddChild(&response);
        status = response.CheckResponseMatchesRequest();
        values.clear();
        // The values are read from the request, not from the response: the check converts the
        // answer and leaves the result there.
        for (size_t i = 0; i < request.GetResponseValueCount(); ++i) {
            values.emplace_back();
            request.GetResponseValue(i, values.back());
        }
        return status;
    }

    NtcipCamera camera;

  private:
    std::vector<NLX_MessageNtcip*> m_made;
};

TEST_F(NtcipMessageTest, GetRequestIsTheMessageOfTheObjectsAtIndexZero) {
    NLX_MessageNtcip& request = Make(NLX_MESSID_PAN_RANGE_GET);
    ASSERT_EQ(request.GenerateRawSendBuffer(), NLX_STATUS_OK);
    // Read after generating, since the id is not known earlier; the expected message is then built
    // with it.
    const int32_t id = static_cast<int32_t>(request.GetSequenceNumber());
    EXPECT_EQ(Sent(request), Message("tarvok", 0xA0, id,
                                     {Binding("7.1.2", 0, kNull), Binding("7.1.3", 0, kNull)}));
    // A resend keeps its request-id and its bindings.
    ASSERT_EQ(request.GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(static_cast<int32_t>(request.GetSequenceNumber()), id);
    EXPECT_EQ(Sent(request), Message("tarvok", 0xA0, id,
                                     {Binding("7.1.2", 0, kNull), Binding("7.1.3", 0, kNull)}));
}

TEST_F(NtcipMessageTest, SetRequestsCarryTheirArgumentsAsTheObjectsValues) {
    // Arguments are in the camera's units and bindings in those of the objects. Presets move from
    // zero-based to one-based, so 4 is sent as 5. Thresholds are divided by 100 and cut off: 1599
    // gives 15, 250 gives 2 and 99 gives 0. For 7.5.4 the first octet selects the feature, 0x80
    // for iris and 0x40 for focus, and the second carries its state.
    const struct {
        int32_t id;
        std::vector<uint32_t> args;
        Bytes binding;
    } cases[] = {
        {NLX_MESSID_AUTO_IRIS_SET, {1}, Binding("7.5.4", 0, Tlv(0x04, {0x80, 0x80}))},
        {NLX_MESSID_AUTO_FOCUS_SET, {0}, Binding("7.5.4", 0, Tlv(0x04, {0x40, 0x00}))},
        {NLX_MESSID_CAMERA_POWER_SET, {2}, Binding("7.5.1", 0, Tlv(0x04, {0x80, 0x00}))},
        {NLX_MESSID_PRESET_SAVE, {4}, Binding("7.3.2", 0, Int(5))},
        {NLX_MESSID_PRESET_GOTO, {0}, Binding("7.3.1", 0, Int(1))},
        // Integer division of both thresholds.
        {NLX_MESSID_PRESSURE_LIMITS_SET, {1599, 250}, Binding("7.6.6", 0, Tlv(0x04, {15, 2}))},
        {NLX_MESSID_TEMPERATURE_LIMITS_SET, {7000, 99}, Binding("7.6.4", 0, Tlv(0x04, {70, 0}))},
        {NLX_MESSID_OSD_MENU_STATE_SET, {1}, Binding("7.11.1", 0, Int(255))},
        {NLX_MESSID_OSD_MENU_COMMAND, {4}, Binding("7.11.2", 0, Int(9))},
    };
    for (const auto& c : cases) {
        NLX_MessageNtcip& request = Make(c.id, c.args);
        ASSERT_EQ(request.GenerateRawSendBuffer(), NLX_STATUS_OK) << c.id;
        EXPECT_EQ(
            Sent(request),
            Message("tarvok", 0xA3, static_cast<int32_t>(request.GetSequenceNumber()), {c.binding}))
            << c.id;
    }
}

TEST_F(NtcipMessageTest, ArgumentsWithoutACommandFailAndNothingIsBuilt) {
    log.ExpectErrors();
    // The values lie just past the valid ones, such as menu command 5 after the 4 sent above. The
    // status differs with the place that refuses, so it is part of each case.
    const struct {
        int32_t id;
        uint32_t arg;
        NLX_Status status;
    } cases[] = {
        {NLX_MESSID_OSD_MENU_COMMAND, 5, NLX_STATUS_COM_MESSAGE_BAD},
        {NLX_MESSID_OSD_MENU_STATE_SET, 2, NLX_STATUS_COM_MESSAGE_BAD},
        {NLX_MESSID_CAMERA_POWER_SET, 3, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_PAN_36, 0, NLX_STATUS_INTERNAL_ERROR},
    };
    for (const auto& c : cases) {
        NLX_MessageNtcip& request = Make(c.id, {c.arg});
        EXPECT_EQ(request.GenerateRawSendBuffer(), c.status) << c.id;
        // A length of zero shows that no half-built message is left which could be sent.
        EXPECT_EQ(request.GetRawLength(), 0u) << c.id;
    }
    EXPECT_TRUE(log.Contains(L"NTCIP - Unknown menu command: 5"));
    EXPECT_TRUE(log.Contains(L"does not recognize NLX_MESSID_0x"));
}

TEST_F(NtcipMessageTest, RequestIdsRunOneToTwoHundredAcrossMessages) {
    NLX_MessageNtcip& first = Make(NLX_MESSID_PAN_RANGE_GET);
    // Two messages take turns below, which shows that the counter is shared and not kept per
    // message.
    NLX_MessageNtcip& second = Make(NLX_MESSID_PAN_RANGE_GET);
    std::set<uint32_t> seen;
    first.AssignSequenceNumber();
    // The counter may stand anywhere when the test begins, so the wrap is measured from this
    // value. Starting at 57, for example, the ids run 58 to 200 and then 1 to 57.
    const uint32_t start = first.GetSequenceNumber();
    for (int i = 0; i < 200; ++i) {
        NLX_MessageNtcip& m = i % 2 ? first : second;
        m.AssignSequenceNumber();
        EXPECT_GE(m.GetSequenceNumber(), 1u);
        EXPECT_LE(m.GetSequenceNumber(), 200u);
        seen.insert(m.GetSequenceNumber());
        if (i == 199) {
            EXPECT_EQ(m.GetSequenceNumber(), start);  // the 201st wraps to the first
        }
    }
    // 200 different numbers within 1 to 200 mean that none was skipped or repeated.
    EXPECT_EQ(seen.size(), 200u);
}

TEST_F(NtcipMessageTest, AnswersBecomeTheCamerasValues) {
    // 0xC0 has both feature bits set, iris 0x80 and focus 0x40. The focus case uses 0x80 alone and
    // must therefore give 0.
    const Bytes one = Tlv(0x04, {0xC0});
    const struct {
        int32_t id;
        std::vector<uint32_t> args;
        std::initializer_list<Bytes> bindings;
        // The reverse of the conversions for sending: preset 3 becomes 2, pressure 12 becomes
        // 1200, and a menu state of 255 becomes 1. One binding can give two values, as for the
        // zoom range, where the lower end 0 is added to the 30 received. Power off is 2, not 0.
        std::vector<int32_t> values;
    } cases[] = {
        {NLX_MESSID_PAN_POSITION_GET,
         {},
         {Binding("7.4.6", 0, Int(1000)), Binding("7.4.7", 0, Int(-5))},
         {1000, -5}},
        {NLX_MESSID_ZOOM_RANGE_GET, {}, {Binding("7.1.8", 0, Int(30))}, {0, 30}},
        {NLX_MESSID_AUTO_IRIS_GET, {}, {Binding("7.5.5", 0, one)}, {1}},
        {NLX_MESSID_AUTO_FOCUS_GET, {}, {Binding("7.5.5", 0, Tlv(0x04, {0x80}))}, {0}},
        {NLX_MESSID_CAMERA_POWER_GET, {}, {Binding("7.5.2", 0, Tlv(0x04, {0x00}))}, {2}},
        {NLX_MESSID_PRESET_SAVE, {2}, {Binding("7.3.2", 0, Int(3))}, {0, 3}},
        {NLX_MESSID_CURRENT_PRESET_GET, {}, {Binding("7.3.3", 0, Int(3))}, {2}},
        {NLX_MESSID_INTERNAL_PRESSURE_GET, {}, {Binding("7.6.7", 0, Tlv(0x04, {12}))}, {1200}},
        {NLX_MESSID_TEMPERATURE_LIMITS_GET,
         {},
         {Binding("7.6.4", 0, Tlv(0x04, {70, 5}))},
         {7000, 500}},
        {NLX_MESSID_OSD_MENU_STATE_GET, {}, {Binding("7.11.1", 0, Int(255))}, {1}},
    };
    for (const auto& c : cases) {
        NLX_MessageNtcip& request = Make(c.id, c.args);
        std::vector<NLX_Variant> values;
        ASSERT_EQ(Answer(request, c.bindings, values), NLX_STATUS_OK) << c.id;
        // The count is asserted first because the loop uses the same index for both lists.
        ASSERT_EQ(values.size(), c.values.size()) << c.id;
        for (size_t i = 0; i < values.size(); ++i) {
            int32_t v = 0;
            EXPECT_EQ(values[i].GetInteger(v), NLX_STATUS_OK) << c.id;
            EXPECT_EQ(v, c.values[i]) << c.id << " value " << i;
        }
    }
}

TEST_F(NtcipMessageTest, AnAnswerOfTheWrongSizeFails) {
    log.ExpectErrors();
    NLX_MessageNtcip& request = Make(NLX_MESSID_AUTO_IRIS_GET);
    std::vector<NLX_Variant> values;
    // The reply is well formed, and Answer expects its parsing to succeed. The failure comes from
    // the comparison with the request, which wants one octet and finds two.
    EXPECT_EQ(Answer(request, {Binding("7.5.5", 0, Tlv(0x04, {0x80, 0x80}))}, values),
              NLX_STATUS_COM_MESSAGE_BAD);
}

TEST_F(NtcipMessageTest, MalformedMessagesAreRefused) {
    log.ExpectErrors();
    // The starting point for the altered messages. It is parsed unchanged at the end, which shows
    // that the cases fail because of their one change.
    const Bytes good = Message("tarvok", 0xA2, 7, {Binding("7.1.8", 0, Int(30))});
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes shortList = good;
    // The last 21 bytes are this length byte and the 20 bytes it counts. With 19 in it, the list
    // ends before the binding inside it does.
    shortList[shortList.size() - 21] -= 1;  // the binding list's length one short
    Bytes version = good;
    // Byte 4 is the version's value, after the outer tag and length and the version's own tag and
    // length. SNMPv1 has 0 there.
    version[4] = 1;
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"a byte after the message", trailing},
        {"an element that ends before its contents", shortList},
        {"version 1", version},
        {"a community in other letter case", Message("TARVOK", 0xA2, 7, {})},
        {"an unknown community", Message("public", 0xA2, 7, {})},
        {"a PDU tag that is no PDU", Message("tarvok", 0x30, 7, {})},
        {"a value of an unknown tag",
         Message("tarvok", 0xA2, 7, {Binding("7.1.8", 0, {0x43, 0x01, 0x00})})},
        {"a length field of five bytes", {0x30, 0x85, 0, 0, 0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        NLX_MessageNtcip& m = Make(NLX_MESSID_ZOOM_RANGE_GET);
        // The last case starts with 0x85, which announces a length of five bytes, more than a
        // 32-bit length needs.
        EXPECT_EQ(m.ParseBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())),
                  NLX_STATUS_COM_MESSAGE_BAD)
            << c.what;
    }
    NLX_MessageNtcip& m = Make(NLX_MESSID_ZOOM_RANGE_GET);
    EXPECT_EQ(m.ParseBytes(good.data(), static_cast<uint32_t>(good.size())), NLX_STATUS_OK);
    EXPECT_EQ(m.ValidateRawReadBuffer(), NLX_STATUS_OK);
    // The second community setting is accepted too.
    const Bytes alt = Message("Tarvok", 0xA2, 7, {});
    // The same message object parses a second time. Tarvok is accepted where TARVOK was refused,
    // so the letter case counts for both settings.
    EXPECT_EQ(m.ParseBytes(alt.data(), static_cast<uint32_t>(alt.size())), NLX_STATUS_OK);
}

TEST_F(NtcipMessageTest, ErrorStatusesAndTheErrorsARequestProvokes) {
    log.ExpectErrors();
    // A GetResponse that carries noSuchName.
    const Bytes error = Message("tarvok", 0xA2, 9, {Binding("7.1.8", 0, kNull)}, 2, 1);
    // The message itself is in order; the returned status stands for the error that the device
    // reported.
    NLX_MessageNtcip& answer = Make(NLX_MESSID_ZOOM_RANGE_GET);
    EXPECT_EQ(answer.ParseBytes(error.data(), static_cast<uint32_t>(error.size())),
              NLX_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME);
    // Error statuses beyond SNMPv1's five are the device's generic error,
    // never a number past the status codes.
    for (const int32_t beyond : {6, 50, 127}) {
        const Bytes odd = Message("tarvok", 0xA2, 9, {Binding("7.1.8", 0, kNull)}, beyond, 1);
        NLX_MessageNtcip& reply = Make(NLX_MESSID_ZOOM_RANGE_GET);
        EXPECT_EQ(reply.ParseBytes(odd.data(), static_cast<uint32_t>(odd.size())),
                  NLX_STATUS_SNMP_ERROR_STATUS_GENERIC_ERROR)
            << beyond;
    }
    // A received SetRequest: the first error is recorded with its binding's
    // number, the rest still read; an unknown name gets object id 0.
    const Bytes set = Message(
        "tarvok", 0xA3, 11,
        {Binding("7.4.1", 0, Int(1)), Binding("7.1.8", 0, Int(2)), Binding("7.99.1", 0, Int(3))});
    NLX_MessageNtcip& request = Make(NLX_MESSID_NTCIP_RECEIVED);
    EXPECT_EQ(request.ParseBytes(set.data(), static_cast<uint32_t>(set.size())),
              NLX_STATUS_SNMP_ERROR_STATUS_READ_ONLY);
    EXPECT_EQ(request.GetMessageId(), NLX_MESSID_NTCIP_SET_REQUEST);
    EXPECT_EQ(request.GetErrorIndex(), 2);
    EXPECT_EQ(request.GetSequenceNumber(), 11u);
    // Three bindings of three values each: reading went on after the error in the second one.
    ASSERT_EQ(request.GetResponseValueCount(), 9u);
    int32_t id = -1;
    request.GetResponseInt(0, id);
    EXPECT_EQ(id, NLX_MIB_POSITION_PAN);
    // Value 6 is the object id of the third binding, the one with the unknown name.
    request.GetResponseInt(6, id);
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(log.Contains(L"SNMP message bad. OID 2 is READ_ONLY"));
    // Just the first error is logged; a second line would not match the single error index an
    // answer can carry.
    EXPECT_FALSE(log.Contains(L"OID 3 not found"));
}

TEST_F(NtcipMessageTest, TheCommunitySettingsAreTheOnesOfTheLastLinkStart) {
    NLX_SettingsQuendrel settings{nullptr};
    settings.ntcipCommunity.value = L"alpha";
    // The settings object lives on this function's stack, so the instance must be reset before the
    // test returns.
    NLX_SettingsQuendrel::SetInstance(&settings);
    // This loader is used instead of the one in SetUp because it also reads the community
    // settings.
    ASSERT_EQ(NLX_LoadNtcipMib(), NLX_STATUS_OK);  // a link starts
    settings.ntcipCommunity.value = L"beta";       // changed while it runs
    NLX_MessageNtcip& before = Make(NLX_MESSID_ZOOM_RANGE_GET);
    ASSERT_EQ(before.GenerateRawSendBuffer(), NLX_STATUS_OK);
    // The new setting is already in place, but a running link keeps the community it began with,
    // so its messages do not change midway.
    EXPECT_EQ(before.GetCommunity(), "alpha");
    ASSERT_EQ(NLX_LoadNtcipMib(), NLX_STATUS_OK);  // the next link start
    NLX_MessageNtcip& after = Make(NLX_MESSID_ZOOM_RANGE_GET);
    ASSERT_EQ(after.GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(after.GetCommunity(), "beta");
    NLX_SettingsQuendrel::SetInstance(nullptr);
    // Called after the instance is reset, otherwise alpha or beta would remain in use for later
    // tests.
    NLX_MessageNtcip::ReadCommunitySettings();  // the defaults for the tests after
}

TEST_F(NtcipMessageTest, AnUnloadWaitsForTheMessagesReadingTheTable) {
    log.ExpectErrors();  // a request built while the table is empty names no object
    const Bytes received = Message("tarvok", 0xA0, 3, {Binding("7.1.8", 0, kNull)});
    // Atomic because the main thread sets it while the link thread reads it.
    std::atomic<bool> stop{false};
    std::thread link([&] {
        while (!stop.load()) {
            // One message is parsed and one is built, since both ways look up objects in the
            // table.
            for (const int32_t id : {static_cast<int32_t>(NLX_MESSID_NTCIP_RECEIVED),
                                     static_cast<int32_t>(NLX_MESSID_ZOOM_RANGE_GET)}) {
                // Made here directly and not through Make, whose list is not protected against use
                // from two threads.
                NLX_Message* made = nullptr;
                ASSERT_EQ(NLX_MessageNtcip::Create(id, made), NLX_STATUS_OK);
                made->SetDevice(&camera);
                made->SetMessageId(id);
                auto* message = dynamic_cast<NLX_MessageNtcip*>(made);
                // The results are not checked: either call may meet the moment when the table is
                // empty, and failing then is correct.
                if (id == NLX_MESSID_NTCIP_RECEIVED)
                    message->ParseBytes(received.data(), static_cast<uint32_t>(received.size()));
                else
                    message->GenerateRawSendBuffer();
                made->Release();
            }
        }
    });
    // Every round ends with a load, so the table is there again for the unload in TearDown.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(NLX_UnloadMib(), NLX_STATUS_OK);
        EXPECT_EQ(NLX_LoadMib1205(), NLX_STATUS_OK);
    }
    stop = true;
    // The thread uses the camera and local variables by reference and has to end before they do.
    link.join();
}

TEST_F(NtcipMessageTest, ADevicesOwnCommunityIsSentAndAloneAcceptedAndNeverShown) {
    log.ExpectErrors();
    {
        // The block ends the hold before the request is built, so the request sees a finished
        // change.
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        camera.GetDeviceProperties()->SetNtcipCommunity(L"s3cret");
    }
    NLX_MessageNtcip& request = Make(NLX_MESSID_ZOOM_RANGE_GET);
    ASSERT_EQ(request.GenerateRawSendBuffer(), NLX_STATUS_OK);
    const int32_t id = static_cast<int32_t>(request.GetSequenceNumber());
    EXPECT_EQ(Sent(request), Message("s3cret", 0xA0, id, {Binding("7.1.8", 0, kNull)}));
    std::wstring dump;
    request.AppendTrafficDump(request.GetRawBuffer(), request.GetRawLength(), true, true, dump);
    EXPECT_EQ(dump.find(L"s3cret"), std::wstring::npos) << nlx_test::Narrow(dump);
    EXPECT_NE(dump.find(L"******"), std::wstring::npos) << nlx_test::Narrow(dump);
    // The trace text is a second way out for the community, separate from the traffic dump, and
    // has to mask it as well.
    EXPECT_NE(request.GetTraceText().find(L"<Community=******>"), std::wstring::npos);

    NLX_MessageNtcip& reply = Make(NLX_MESSID_ZOOM_RANGE_GET);
    const Bytes own = Message("s3cret", 0xA2, id, {Binding("7.1.8", 0, Int(30))});
    EXPECT_EQ(reply.ParseBytes(own.data(), static_cast<uint32_t>(own.size())), NLX_STATUS_OK);
    EXPECT_EQ(reply.GetTraceText().find(L"s3cret"), std::wstring::npos);
    const Bytes setting = Message("tarvok", 0xA2, id, {Binding("7.1.8", 0, Int(30))});
    // With a community of its own, the device no longer accepts the one from the general settings,
    // even though everything else in the message is right.
    EXPECT_EQ(reply.ParseBytes(setting.data(), static_cast<uint32_t>(setting.size())),
              NLX_STATUS_COM_MESSAGE_BAD);
    // Checked last, so that the entries from the refused reply are included.
    for (const auto& entry : log.Entries())
        EXPECT_EQ(entry.text.find(L"s3cret"), std::wstring::npos) << nlx_test::Narrow(entry.text);
}

}  // namespace
