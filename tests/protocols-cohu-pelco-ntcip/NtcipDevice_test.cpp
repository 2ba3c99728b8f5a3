// The NTCIP device side: Get and Set answered from and applied to the
// camera, error answers with their index, position commands, and requests
// that get no answer.

#include <gtest/gtest.h>

#include <vector>

#include "camera/CameraParameters.h"
#include "camera/CameraSettings.h"
#include "core/Clock.h"
#include "core/Color.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "protocols-cohu-pelco-ntcip/NtcipSupport.h"
#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcip.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"
#include "support/LogCapture.h"

namespace {

using namespace nlx_test::ntcip;

// Drives the device side without a link. A request goes in as raw bytes, ProcessRequest leaves its
// answer as the first child, and a second message parses the bytes of that answer, so the
// expectations see what the other end of the line would read. The small helpers build on Handle
// for requests with one binding. The camera lives as long as one test, so what a Set changes can
// be read back by a later Get.
class NtcipDeviceTest : public nlx_test::LogTest {
  protected:
    // A failed load ends the test before its body runs; without the table the object names in the
    // requests could not be resolved.
    void SetUp() override { ASSERT_EQ(NLX_LoadMib1205(), NLX_STATUS_OK); }
    void TearDown() override {
        // Messages are released before the table goes, and before the camera they point to, which
        // is destroyed with the test object after TearDown.
        for (NLX_Message* m : m_made) m->Release();
        NLX_UnloadMib();
    }
    // The message stays owned by m_made. Callers use the reference until TearDown and must not
    // release it themselves.
    NLX_MessageNtcip& Make(int32_t id) {
        NLX_Message* message = nullptr;
        EXPECT_EQ(NLX_MessageNtcip::Create(id, message), NLX_STATUS_OK);
        message->SetDevice(&camera);
        message->SetMessageId(id);
        m_made.push_back(message);
        return *dynamic_cast<NLX_MessageNtcip*>(message);
    }
    // The request handled; its answer parsed (null when none was made).
    NLX_MessageNtcip* Handle(const Bytes& request, NLX_Status& status) {
        // The received id marks a message whose kind is not known yet; parsing replaces it with
        // the kind found in the bytes, such as a set request.
        NLX_MessageNtcip& m = Make(NLX_MESSID_NTCIP_RECEIVED);
        m.SetRawBuffer(request.data(), static_cast<uint32_t>(request.size()));
        // This status says whether the request was dealt with, not whether the sender got what it
        // asked for: a noSuchName answer still goes with NLX_STATUS_OK.
        status = m.ProcessRequest();
        auto* answer = dynamic_cast<NLX_MessageNtcip*>(m.GetFirstChild());
        if (!answer)
            return nullptr;
        // The result of this parse is not checked, because ParseBytes returns a failure for a
        // well-formed answer that carries an SNMP error. Callers read the error status and index
        // from the parsed message instead.
        NLX_MessageNtcip& parsed = Make(NLX_MESSID_NTCIP_RECEIVED);
        parsed.ParseBytes(answer->GetRawBuffer(), answer->GetRawLength());
        return &parsed;
    }

    // The answer to a Get of one object (null when there is none).
    NLX_MessageNtcip* Get(const std::string& tail, uint32_t index) {
        // Starts as a failure, so that a status left unset could not pass for success.
        NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
        // 0xA0 is the GetRequest tag and 30 an arbitrary request-id; a Get carries NULL in the
        // place of the value.
        NLX_MessageNtcip* answer =
            Handle(Message("tarvok", 0xA0, 30, {Binding(tail, index, kNull)}), status);
        EXPECT_EQ(status, NLX_STATUS_OK) << tail;
        return answer;
    }
    int32_t GetInt(const std::string& tail, uint32_t index) {
        int32_t v = -1;
        NLX_MessageNtcip* answer = Get(tail, index);
        // A binding takes three places in the response values, with the object id first and the
        // value third. The value of the first binding is therefore at 2, that of the second at 5.
        EXPECT_TRUE(answer && answer->GetResponseInt(2, v) == NLX_STATUS_OK) << tail;
        return v;
    }
    std::string GetBytes(const std::string& tail, uint32_t index) {
        std::string v;
        NLX_MessageNtcip* answer = Get(tail, index);
        EXPECT_TRUE(answer && answer->GetResponseBytes(2, v) == NLX_STATUS_OK) << tail;
        return v;
    }
    // The answer to a Set of one object; its error status in 'error'.
    NLX_MessageNtcip* Set(const std::string& tail, uint32_t index, const Bytes& value,
                          int32_t& error) {
        NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
        NLX_MessageNtcip* answer =
            Handle(Message("tarvok", 0xA3, 31, {Binding(tail, index, value)}), status);
        // -1 is no SNMP error status, so a missing answer cannot be taken for the 0 of a
        // successful Set.
        error = answer ? answer->GetErrorStatus() : -1;
        return answer;
    }
    int32_t SetError(const std::string& tail, uint32_t index, const Bytes& value) {
        int32_t error = -1;
        Set(tail, index, value, error);
        return error;
    }

    // Every message made here points to this camera, and tests also change it directly to prepare
    // what a Get should find.
    NtcipCamera camera;

  private:
    // Holds the requests and the parsed answers. The answer a request makes for itself is its
    // child and is not entered here.
    std::vector<NLX_Message*> m_made;
};

TEST_F(NtcipDeviceTest, AGetIsAnsweredFromTheCamera) {
    // The number is stored in the camera; the answer has to carry the model's name as text, not
    // this number.
    camera.GetCameraParameters()->model = 28;
    NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
    NLX_MessageNtcip* answer = Handle(
        Message("tarvok", 0xA0, 17, {Binding("6.1.3.1.4", 1, kNull), Binding("6.1.2", 0, kNull)}),
        status);
    EXPECT_EQ(status, NLX_STATUS_OK);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetPduType(), NLX_NTCIP_PDU_GET_RESPONSE);
    // The request-id of the request, 17, must come back unchanged, since the sender matches
    // answers by it.
    EXPECT_EQ(answer->GetSequenceNumber(), 17u);
    // Two bindings of three values each.
    ASSERT_EQ(answer->GetResponseValueCount(), 6u);
    std::string model;
    answer->GetResponseBytes(2, model);
    EXPECT_EQ(model, "Quillarbor RT418");
    int32_t modules = 0;
    answer->GetResponseInt(5, modules);
    EXPECT_EQ(modules, 2);
}

TEST_F(NtcipDeviceTest, ErrorAnswersEchoTheBindingsUpToTheFailingOne) {
    log.ExpectErrors();
    NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
    // A Get with an index out of range: badValue, index 0, the first binding with NULL.
    NLX_MessageNtcip* get =
        Handle(Message("tarvok", 0xA0, 3, {Binding("6.1.3.1.4", 3, kNull)}), status);
    // The module count 6.1.2 answers 2 in the test above, so row 3 is the first one past the end.
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->GetErrorStatus(), NLX_SNMP_BAD_VALUE);
    EXPECT_EQ(get->GetErrorIndex(), 0);
    EXPECT_EQ(get->GetResponseValueCount(), 3u);
    // A Set whose second binding is out of range: index 2, both echoed.
    NLX_MessageNtcip* set =
        Handle(Message("tarvok", 0xA3, 4,
                       {Binding("7.2.1", 0, Int(10)), Binding("7.3.1", 0, Int(0)),
                        Binding("7.11.1", 0, Int(1))}),
               status);
    ASSERT_NE(set, nullptr);
    // Presets are numbered from one in 7.3.1, which makes 0 the value just below the range.
    EXPECT_EQ(set->GetErrorStatus(), NLX_SNMP_BAD_VALUE);
    EXPECT_EQ(set->GetErrorIndex(), 2);
    // Six values are two bindings: the good one and the failing one. The third, 7.11.1, is not in
    // the answer although nothing is wrong with it.
    EXPECT_EQ(set->GetResponseValueCount(), 6u);
    // A Set on a read-only object is refused while parsing, with its number.
    NLX_MessageNtcip* readOnly = Handle(
        Message("tarvok", 0xA3, 5, {Binding("7.11.1", 0, Int(0)), Binding("6.1.2", 0, Int(3))}),
        status);
    ASSERT_NE(readOnly, nullptr);
    // The refusal has its own status, different from the badValue of a writable object given a
    // wrong value. The index counts from one, so 2 is the second binding.
    EXPECT_EQ(readOnly->GetErrorStatus(), NLX_SNMP_READ_ONLY);
    EXPECT_EQ(readOnly->GetErrorIndex(), 2);
    // A name no object has: noSuchName, and the answer names both bindings
    // as they were received.
    NLX_MessageNtcip* unknown = Handle(
        Message("tarvok", 0xA0, 6, {Binding("6.1.2", 0, kNull), Binding("7.99.1", 4, kNull)}),
        status);
    EXPECT_EQ(status, NLX_STATUS_OK);
    ASSERT_NE(unknown, nullptr);
    // The raw bytes are compared because parsing would lose the point: an unknown name is stored
    // as object id 0, and the 7.99.1 with index 4 that was received could no longer be seen.
    EXPECT_EQ(Bytes(unknown->GetRawBuffer(), unknown->GetRawBuffer() + unknown->GetRawLength()),
              Message("tarvok", 0xA2, 6, {Binding("6.1.2", 0, kNull), Binding("7.99.1", 4, kNull)},
                      NLX_SNMP_NO_SUCH_NAME, 2));
}

TEST_F(NtcipDeviceTest, PositionCommandsReachTheCameraTogether) {
    log.ExpectErrors();  // the camera has no link: the position list it starts fails
    NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
    NLX_MessageNtcip* answer =
        Handle(Message("tarvok", 0xA3, 6,
                       {Binding("7.4.1", 0, Tlv(0x04, {0x01, 0x40, 0x01, 0x2C})),
                        Binding("7.11.2", 0, Int(7))}),
               status);
    EXPECT_EQ(status, NLX_STATUS_OK);
    ASSERT_NE(answer, nullptr);
    // The sender is told of success even though the position list then fails for want of a link;
    // the answer covers taking over the command, not the movement.
    EXPECT_EQ(answer->GetErrorStatus(), 0);
    EXPECT_EQ(answer->GetResponseValueCount(), 6u);
    NLX_CameraAxis* axes = camera.GetAxisStates();
    ASSERT_NE(axes, nullptr);
    // The first octet of the value, 1, becomes command 2 of the pan axis.
    EXPECT_EQ(axes[0].command.load(), 2);
    // The last two octets are one number, high byte first: 0x012C is 300. It is stored unscaled.
    EXPECT_EQ(axes[0].commandSpeed.load(), 300);
    // The second octet, 0x40 or 64, is scaled from -127..127 to -65535..65535. The expected number
    // comes from the mapping function itself, so its rounding need not be repeated here.
    EXPECT_EQ(axes[0].commandValue.load(), NLX_MapRange(64, -127, 127, -65535, 65535));
}

TEST_F(NtcipDeviceTest, RequestsThatGetNoAnswer) {
    log.ExpectErrors();
    NLX_Status status = NLX_STATUS_OK;
    // 0xA1 is GetNextRequest. It is dropped without an error answer, so the sender sees a timeout.
    EXPECT_EQ(Handle(Message("tarvok", 0xA1, 7, {Binding("7.1.2", 0, kNull)}), status), nullptr);
    EXPECT_EQ(status, NLX_STATUS_COM_MESSAGE_BAD);
    // The community is compared with its letter case, and a wrong one gets silence rather than an
    // error.
    EXPECT_EQ(Handle(Message("TARVOK", 0xA0, 8, {Binding("7.1.2", 0, kNull)}), status), nullptr);
    EXPECT_EQ(status, NLX_STATUS_COM_MESSAGE_BAD);
    // The position queries are not in the set table (the current preset,
    // read-only in the table, is refused while parsing).
    for (const char* tail : {"7.4.6", "7.4.8", "7.4.10"}) {
        // These objects can be read but have no entry for a Set. Unlike the read-only objects
        // refused while parsing, which get a readOnly answer, they end in a failed status and no
        // answer.
        EXPECT_EQ(Handle(Message("tarvok", 0xA3, 9, {Binding(tail, 0, Int(1))}), status), nullptr)
            << tail;
        EXPECT_EQ(status, NLX_STATUS_COM_MESSAGE_BAD) << tail;
    }
    // The number appears twice in the text, decimal and then hexadecimal: 39 is 0x27.
    EXPECT_TRUE(log.Contains(L"Unknown NTCIP SetID 39 (27)"));
    // An axis command the position objects have no mode for.
    camera.GetAxisStates()[3].command = 6;
    // A Get can also go unanswered: when the camera's own state cannot be expressed in the object,
    // no error status is sent, in contrast to a bad index.
    EXPECT_EQ(Handle(Message("tarvok", 0xA0, 10, {Binding("7.4.4", 0, kNull)}), status), nullptr);
    EXPECT_EQ(status, NLX_STATUS_INTERNAL_ERROR);
    EXPECT_TRUE(log.Contains(L"NTCIP - Unhandled position command: 6"));
}

TEST_F(NtcipDeviceTest, StoredValuesAreAnsweredAndKept) {
    log.ExpectErrors();   // the camera has no link: the writes it starts fail
    NLX_TestClock clock;  // 2026-01-01 00:00:00 UTC
    // The object counts whole seconds since 1970, and this value still fits a signed 32-bit
    // integer.
    EXPECT_EQ(GetInt("6.3.1", 0), 1767225600);
    EXPECT_EQ(GetBytes("6.1.3.1.3", 2), "Quillarbor");

    // true-north offset: 0..35999 or 65535
    EXPECT_EQ(SetError("7.1.5", 0, Int(12000)), 0);
    EXPECT_EQ(GetInt("7.1.5", 0), 12000);
    EXPECT_EQ(SetError("7.1.5", 0, Int(-1)), NLX_SNMP_BAD_VALUE);
    // 0x8CA0 is 36000, one past the last valid offset. The leading zero octet keeps the number
    // positive, because 0x8C has its top bit set and BER integers are signed.
    EXPECT_EQ(SetError("7.1.5", 0, Tlv(0x02, {0x00, 0x8C, 0xA0})), NLX_SNMP_BAD_VALUE);  // 36000
    // 0xFFFF lies far above 35999 but is accepted as the one value outside the range. Without the
    // zero octet in front it would read as -1, which was refused above.
    EXPECT_EQ(SetError("7.1.5", 0, Tlv(0x02, {0x00, 0xFF, 0xFF})), 0);
    EXPECT_EQ(camera.GetTrueNorthOffset(), 65535);

    camera.GetCameraParameters()->irisRange.Set(0, 17);
    // The answer is the upper end of the range, not its width or its lower end.
    EXPECT_EQ(GetInt("7.1.10", 0), 17);

    // the presets gone to and stored last, plus one
    camera.GetPresets().count = 10;
    EXPECT_EQ(SetError("7.3.1", 0, Int(5)), 0);
    EXPECT_EQ(SetError("7.3.2", 0, Int(8)), 0);
    // Read after both Sets: storing preset 8 must not have changed the preset gone to last.
    EXPECT_EQ(GetInt("7.3.1", 0), 5);
    EXPECT_EQ(GetInt("7.3.2", 0), 8);

    // washer fluid thresholds unscaled, the level, the seven alarm labels
    EXPECT_EQ(SetError("7.6.8", 0, Tlv(0x04, {10, 200})), 0);
    EXPECT_EQ(GetBytes("7.6.8", 0), std::string("\x0A\xC8", 2));
    // Built from a count and a character, because a literal holding just a zero would give an
    // empty string.
    EXPECT_EQ(GetBytes("7.6.9", 0), std::string(1, '\0'));
    EXPECT_EQ(SetError("7.6.10", 0, Tlv(0x04, {1, 2, 3, 4, 5, 6, 7})), 0);
    EXPECT_EQ(GetBytes("7.6.10", 0), "\x01\x02\x03\x04\x05\x06\x07");
    // The object takes exactly seven octets; a shorter list is refused instead of changing the
    // first three labels.
    EXPECT_EQ(SetError("7.6.10", 0, Tlv(0x04, {1, 2, 3})), NLX_SNMP_BAD_VALUE);
    uint8_t label = 0;
    // The camera counts labels from zero, so 6 is the seventh, which was set to 7.
    EXPECT_EQ(camera.GetAlarmLabel(6, label), NLX_STATUS_OK);
    EXPECT_EQ(label, 7);

    // a camera power write still pending shows in the feature control
    EXPECT_EQ(GetBytes("7.5.1", 0), std::string("\x80\x00", 2));
    camera.SetCameraPower(1);
    // The first octet names the feature and the second its state, so switching the power on
    // changes 00 to 80 in the second octet alone.
    EXPECT_EQ(GetBytes("7.5.1", 0), "\x80\x80");

    // the last menu command in the object's numbering
    EXPECT_EQ(SetError("7.11.2", 0, Int(9)), 0);
    EXPECT_EQ(GetInt("7.11.2", 0), 9);
    EXPECT_EQ(SetError("7.11.2", 0, Int(2)), 0);
    // The number is converted back from the stored command, not echoed, so 2 returns as 3 while 9
    // above survives the round trip.
    EXPECT_EQ(GetInt("7.11.2", 0), 3);
}

TEST_F(NtcipDeviceTest, TheTimeSetIsLoggedAndTheClockLeftAlone) {
    log.ExpectErrors();  // the refused value
    NLX_TestClock clock;
    int32_t error = -1;
    // The four octets are 0x6955B900, or 1767225600 seconds, which is the date expected in the
    // log.
    NLX_MessageNtcip* answer = Set("6.3.1", 0, Tlv(0x02, {0x69, 0x55, 0xB9, 0x00}), error);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(log.Contains(L"Quillarbor - UTC time set: 2026/01/01 00:00:00"));
    EXPECT_EQ(NLX_ClockUtcMilliseconds(), 1767225600000);
    // Four octets again, but tagged as an octet string; the type is checked, not just the length.
    EXPECT_EQ(SetError("6.3.1", 0, Tlv(0x04, {1, 2, 3, 4})), NLX_SNMP_BAD_VALUE);
}

TEST_F(NtcipDeviceTest, TheConfigurationChecksumFollowsTheIdentifyingSettings) {
    log.ExpectErrors();  // the refused set
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    ASSERT_NE(properties, nullptr);
    // Each later checksum is compared with the one before it, so every single change has to show
    // by itself.
    const int32_t first = GetInt("6.1.1", 0);
    properties->SetDeviceName(L"Gate 4");
    const int32_t named = GetInt("6.1.1", 0);
    EXPECT_NE(named, first);
    properties->SetPortNtcip(1161, true);
    const int32_t ported = GetInt("6.1.1", 0);
    EXPECT_NE(ported, named);
    EXPECT_EQ(GetInt("6.1.1", 0), ported) << "nothing changed, the same checksum";
    // The bit rate step is skipped when the device has no video stream, so the test does not
    // depend on one.
    if (NLX_DevicePropertiesVideoStreaming* stream =
            properties->GetVideo() ? properties->GetVideo()->GetStream(0) : nullptr) {
        // Raised from its present value, so that it is a real change whatever the default is.
        stream->SetBitRate(stream->GetBitRate() + 1000);
        EXPECT_NE(GetInt("6.1.1", 0), ported);
    }
    EXPECT_EQ(SetError("6.1.1", 0, Int(1)), NLX_SNMP_READ_ONLY);
}

TEST_F(NtcipDeviceTest, LabelIndexesMapToOverlayObjectsIdLinesAndPresets) {
    struct Case {
        bool chart;
        // Counted from one, while object and item in the expected reference count from zero.
        int32_t label;
        NLX_NtcipLabelReference expected;
    };
    // clang-format off
    const Case cases[] = {
        {true, 1, {0, 0, NLX_NTCIP_LABEL_ID_LINE}},
        {true, 2, {1, 1, NLX_NTCIP_LABEL_ID_LINE}},
        {true, 3, {2, 0, NLX_NTCIP_LABEL_PRESET_NAME}},
        {true, 66, {2, 63, NLX_NTCIP_LABEL_PRESET_NAME}},
        {true, 67, {3, 0, NLX_NTCIP_LABEL_TEXT}},
        {false, 1, {0, 0, NLX_NTCIP_LABEL_TEXT}},
        {false, 255, {254, 0, NLX_NTCIP_LABEL_TEXT}},
    };
    // clang-format on
    for (const Case& c : cases) {
        NLX_NtcipLabelReference ref;
        // In chart mode labels 1 and 2 are the ID lines, and 3 to 66 are 64 presets that share
        // overlay object 2: label 66 is preset 66 - 3 = 63. Texts go on from object 3, so label 67
        // maps to 67 - 64 = 3. Without chart mode the object is simply the label minus one.
        EXPECT_EQ(NLX_MessageNtcip::MapLabelIndex(c.chart, c.label, ref), NLX_STATUS_OK);
        EXPECT_EQ(ref.object, c.expected.object) << c.chart << " " << c.label;
        EXPECT_EQ(ref.item, c.expected.item) << c.chart << " " << c.label;
        EXPECT_EQ(ref.kind, c.expected.kind) << c.chart << " " << c.label;
    }
}

TEST_F(NtcipDeviceTest, LabelTextsInChartModeAndWithout) {
    log.ExpectErrors();  // the camera has no link: the writes it starts fail
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    ASSERT_NE(properties, nullptr);
    // Two ID lines and ten presets give labels 2 and 3 something to refer to.
    camera.GetIdLines().count.value = 2;
    camera.GetPresets().count = 10;
    properties->SetChartNtcip(true);

    EXPECT_EQ(SetError("7.10.2.1.2", 2, Tlv(0x04, Text("North gate"))), 0);
    std::wstring text;
    camera.GetIdLineText(1, text);
    EXPECT_EQ(text, L"North gate");
    camera.GetOverlayText(1, text);
    // The text itself went to the ID line; the overlay object holds a placeholder, whose number
    // counts from one although the line was read with index 1.
    EXPECT_EQ(text, L"%IDLINE2%");
    // The Get follows the same way back and answers the text of the line, not the placeholder.
    EXPECT_EQ(GetBytes("7.10.2.1.2", 2), "North gate");

    EXPECT_EQ(SetError("7.10.2.1.2", 3, Tlv(0x04, Text("Bridge"))), 0);
    EXPECT_EQ(camera.GetPresetName(0u), L"Bridge");
    camera.GetOverlayText(2, text);
    EXPECT_EQ(text, L"%PRESET%");

    // From here label 3 is the plain text of overlay object 2, and the Set below replaces the
    // placeholder left there.
    properties->SetChartNtcip(false);
    // bytes up to the first zero, each one character
    EXPECT_EQ(SetError("7.10.2.1.2", 3, Tlv(0x04, {'R', 0xE9, 'e', 0, 'x'})), 0);
    camera.GetOverlayText(2, text);
    EXPECT_EQ(text, L"R\u00e9e");
    camera.SetOverlayText(4, nullptr, L"Tor \u20ac", false);
    // The euro sign is U+20AC and does not fit into one byte, so it is answered as a question
    // mark. Overlay object 4 is label 5.
    EXPECT_EQ(GetBytes("7.10.2.1.2", 5), "Tor ?");
    EXPECT_EQ(GetInt("7.10.2.1.1", 5), 4);

    // 0 and 256 are the nearest indexes outside 1 to 255.
    EXPECT_EQ(SetError("7.10.2.1.2", 0, Tlv(0x04, Text("x"))), NLX_SNMP_BAD_VALUE);
    EXPECT_EQ(SetError("7.10.2.1.2", 256, Tlv(0x04, Text("x"))), NLX_SNMP_BAD_VALUE);
    EXPECT_EQ(SetError("7.10.2.1.2", 5, Int(3)), NLX_SNMP_BAD_VALUE);
}

TEST_F(NtcipDeviceTest, LabelColourAreaAndVisibility) {
    log.ExpectErrors();  // the refused values
    // Label 3 is overlay object 2. It is given a text here because the status read further down
    // includes a bit for it.
    camera.SetOverlayText(2, nullptr, L"Dock", false);
    // colour: a standard index, 7 for another colour, 1..17 accepted
    EXPECT_EQ(SetError("7.10.2.1.5", 3, Int(4)), 0);
    EXPECT_EQ(GetInt("7.10.2.1.5", 3), 4);
    EXPECT_EQ(SetError("7.10.2.1.5", 3, Int(18)), NLX_SNMP_BAD_VALUE);
    EXPECT_EQ(SetError("7.10.2.1.5", 3, Int(0)), NLX_SNMP_BAD_VALUE);
    camera.SetOverlayColor(2, nullptr, NLX_Color::FromRgb(0x123456), false);
    // 0x123456 is none of the standard colours, so the answer falls back to 7.
    EXPECT_EQ(GetInt("7.10.2.1.5", 3), 7);

    // the area moves by its row and column and keeps its size
    int32_t error = -1;
    ASSERT_NE(Set("7.10.2.1.4", 3, Int(40), error), nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(GetInt("7.10.2.1.4", 3), 40);
    EXPECT_EQ(SetError("7.10.2.1.6", 3, Int(100)), 0);
    EXPECT_EQ(SetError("7.10.2.1.7", 3, Int(120)), 0);
    EXPECT_EQ(GetInt("7.10.2.1.6", 3), 100);
    EXPECT_EQ(GetInt("7.10.2.1.7", 3), 120);
    // Read again after both moves: the size set to 40 must not change with the position.
    EXPECT_EQ(GetInt("7.10.2.1.4", 3), 40);
    EXPECT_EQ(SetError("7.10.2.1.6", 3, Tlv(0x04, {100})), NLX_SNMP_BAD_VALUE);

    // shown and text bits; hidden through the active object
    EXPECT_EQ(SetError("7.10.2.1.9", 3, Tlv(0x04, {0x80})), 0);
    // 0xC0 is 0x80 for the text plus 0x40 for shown. Hiding the label below leaves 0x80.
    EXPECT_EQ(GetBytes("7.10.2.1.8", 3), "\xC0");
    EXPECT_EQ(GetBytes("7.10.2.1.9", 3), "\x80");
    EXPECT_EQ(SetError("7.10.2.1.9", 3, Tlv(0x04, {0x00})), 0);
    EXPECT_EQ(GetBytes("7.10.2.1.8", 3), "\x80");
    // The shown bit is 0x40 in this object but 0x80 in 7.10.2.1.9, so setting it here reads back
    // as 0x80 there.
    EXPECT_EQ(SetError("7.10.2.1.8", 3, Tlv(0x04, {0x40})), 0);
    EXPECT_EQ(GetBytes("7.10.2.1.9", 3), "\x80");

    // font type and number answer their fixed values; the scalars want index 0
    ASSERT_NE(Set("7.10.2.1.3", 3, Int(9), error), nullptr);
    // The Set of 9 is answered, yet the value read stays 1.
    EXPECT_EQ(GetInt("7.10.2.1.3", 3), 1);
    EXPECT_EQ(GetBytes("7.10.2.1.10", 3), "\x01");
    EXPECT_EQ(SetError("7.10.3", 0, Int(12)), 0);
    EXPECT_EQ(SetError("7.10.3", 1, Int(12)), NLX_SNMP_BAD_VALUE);
    EXPECT_EQ(SetError("7.10.4", 0, Tlv(0x04, {0x80})), 0);
    EXPECT_EQ(SetError("7.10.4", 0, Int(1)), NLX_SNMP_BAD_VALUE);
    EXPECT_EQ(SetError("7.10.2.1.1", 3, Int(1)), NLX_SNMP_READ_ONLY);
}

}  // namespace
