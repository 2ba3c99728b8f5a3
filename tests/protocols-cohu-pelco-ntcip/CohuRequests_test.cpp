// Cohu requests and replies: the frame of each kind of operation, the
// composite reads, the refused values, and the decoding of the reply kinds
// with the response check.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Lets unique_ptr return a message through Release, the counterpart of NLX_MessageCohu::Create.
struct Releaser {
    void operator()(NLX_Message* m) const { m->Release(); }
};
using Owned = std::unique_ptr<NLX_MessageCohu, Releaser>;

// A Cohu camera at device address 2. That number must turn up as the second byte of the generated
// frames, and Frame below uses it by default.
class CohuDevice : public nlx_test::FakeDevice {
  public:
    CohuDevice() : FakeDevice(NLX_PROTOCOL_COHU) {
        NLX_Address address;
        address.Parse(L"127.0.0.1:55002");
        address.SetDeviceAddress(2);
        params.SetAddress(address);
    }
    int32_t GetZoomMagnificationMax() const override { return 3000; }
};

// Prepares a message as an operation would, ready for GenerateRawSendBuffer or for parsing. A null
// 'text' means no string argument at all, which is different from an empty one.
Owned Make(NLX_MessageDevice& device, int32_t id, const std::vector<uint32_t>& args = {},
           const std::wstring* text = nullptr) {
    NLX_Message* made = nullptr;
    EXPECT_EQ(NLX_MessageCohu::Create(id, made), NLX_STATUS_OK);
    made->SetDevice(&device);
    made->SetMessageId(id);
    made->SetProtocol(device.GetMessageProtocol());
    for (uint32_t a : args) made->AppendRequestArgUInt(a);
    if (text)
        made->AppendRequestArgString(*text);
    // The transport takes this snapshot when a message is queued. Nothing is queued here, so it is
    // taken by hand, after device and protocol are set.
    made->CaptureCommSnapshot();
    return Owned(static_cast<NLX_MessageCohu*>(made));
}

// The bytes between address and checksum, after checking both.
std::string Command(const NLX_MessageCohu& m) {
    const uint8_t* raw = m.GetRawBuffer();
    const uint32_t n = m.GetRawLength();
    // The length is tested first, so neither the indexes nor n - 2 can run below zero. The sum
    // covers address and text: three bytes of the five in a "ZI" frame. A bad frame comes back as
    // a text no command equals, so the caller's comparison fails and shows it.
    if (n < 3 || raw[0] != NLX_COHU_FRAME || raw[n - 1] != NLX_CohuChecksum(raw + 1, n - 2))
        return "<bad frame>";
    return std::string(raw + 2, raw + n - 1);
}

// The checksum is computed before it is appended and covers everything after the F8.
Bytes Frame(const std::string& text, uint8_t address = 2) {
    Bytes frame(text.size() + 2);
    frame[0] = NLX_COHU_FRAME;
    frame[1] = address;
    std::copy(text.begin(), text.end(), frame.begin() + 2);
    frame.push_back(NLX_CohuChecksum(frame.data() + 1, static_cast<uint32_t>(frame.size() - 1)));
    return frame;
}

// Takes one slot per response value, even for a text, so positions match the reply's own: a preset
// name reply gives two, the index and the name's slot.
std::vector<int32_t> Values(const NLX_Message& m) {
    std::vector<int32_t> values;
    for (size_t i = 0; i < m.GetResponseValueCount(); ++i) {
        int32_t v = 0;
        m.GetResponseInt(i, v);
        values.push_back(v);
    }
    return values;
}

class CohuRequestTest : public nlx_test::LogTest {
  protected:
    // Made anew for each test, so features inserted by one test do not reach another. Within a
    // test they stay until cleared.
    CohuDevice device;
};

TEST_F(CohuRequestTest, OperationsBecomeTheirFrames) {
    log.ExpectErrors();
    struct Case {
        int32_t id;
        std::vector<uint32_t> args;
        std::string command;
        std::wstring trace;
    };
    // Arguments count from 0 while commands and traces count from 1: tour 1 is sent as 2. Zones
    // from 16 on are privacy zones, so 17 becomes privacy zone 2, while 3 becomes sector 4. Some
    // values are scaled: the filter threshold 255 is halved to 127 and sent as 7F, and exposure
    // mode 8 is sent as 9.
    const Case cases[] = {
        {NLX_MESSID_ZOOM_68, {}, "ZI", L"<ZoomTele>"},
        {NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_SET, {500}, "cD2", L"<SetDigitalZoomRange><5X>"},
        {NLX_MESSID_AUTO_FOCUS_SET, {0}, "cFM", L"<ManualFocus>"},
        {NLX_MESSID_PRESET_NAME_GET, {46}, "cdS\x3E", L"<GetPresetName><47>"},
        {NLX_MESSID_TOUR_STOP, {1}, "*TS20", L"<SetTourState><Tour=2><Stop>"},
        {NLX_MESSID_ZONE_DELETE, {17}, "*PC2", L"<ClearPrivacyZone><2>"},
        {NLX_MESSID_ZONE_RIGHT_LIMIT_SET, {3}, "*SL4R", L"<SetSectorLimitRight><4>"},
        {NLX_MESSID_PRIVACY_ZONE_ENABLE_SET, {16, 1}, "*PS11", L"<SetPrivacyZoneState><1><ON>"},
        {NLX_MESSID_ID_LINE_ENABLE_SET, {3, 0}, "dAd2", L"<AlarmLine><disable><line=2>"},
        {NLX_MESSID_SHUTTER_SPEED_SET, {60}, "cS6", L"<SetShutter><1/60>"},
        {NLX_MESSID_NIGHT_SHUTTER_SET, {0}, "cWSN0", L"<SetNightShutter><Auto>"},
        {NLX_MESSID_EXPOSURE_MODE_SET, {8}, "#WE9", L"<ExposureMode=ProgramAE03>"},
        {NLX_MESSID_WHITE_BALANCE_MODE_SET, {9}, "cW2", L"<WhiteBalance=MercuryVapor>"},
        {NLX_MESSID_IR_CUT_THRESHOLD_SET, {255}, "cMS7F", L"<IrCutFilterThresholdSet=255>"},
        {NLX_MESSID_IDLE_TIMEOUT_SET, {300}, "#WZITFF", L"<IdleTimeout=255>"},
        {NLX_MESSID_OSD_MENU_CHARACTER, {0x41}, "#WMC41", L"<OnScreenMenuChar><65>"},
        {NLX_MESSID_SLOW_SHUTTER_SET, {0}, "ck7", L"<SlowShutterMode=Auto>"},
    };
    for (const Case& c : cases) {
        Owned m = Make(device, c.id, c.args);
        EXPECT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK) << c.id;
        EXPECT_EQ(Command(*m), c.command) << c.id;
        EXPECT_EQ(m->GetRawBuffer()[1], 2) << c.id;
        EXPECT_EQ(m->GetTraceText(), c.trace) << c.id;
    }
    // The idle timeout has two hexadecimal digits, so 300 is cut to FF and logged instead of being
    // refused.
    EXPECT_TRUE(log.Contains(L"Cohu - Invalid idle timeout 300; truncating to 255"));
}

// Names and serial numbers have different rules: a name is cut at 24 characters, a serial number
// is filled with spaces to seven. Preset 47 is the first of the second code run, hence 0x60.
TEST_F(CohuRequestTest, TextsKeepTheirWidth) {
    const std::wstring longName(30, L'N');
    Owned name = Make(device, NLX_MESSID_PRESET_NAME_SET, {47}, &longName);
    ASSERT_EQ(name->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Command(*name), "dP\x60" + std::string(24, 'N'));
    const std::wstring serial = L"42";
    Owned number = Make(device, NLX_MESSID_SERIAL_NUMBER_SET, {}, &serial);
    ASSERT_EQ(number->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Command(*number), "mS42     ");
    // A raw command's text gets the frame around it but no padding or cutting.
    const std::wstring raw = L"cG?";
    Owned command = Make(device, NLX_MESSID_COHU_RAW_COMMAND, {}, &raw);
    ASSERT_EQ(command->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Command(*command), "cG?");
}

// Several readings share one composite query, and the camera's features decide which form is sent.
// Pan and tilt are both asked for as the combined position, by "#WAP?" with feature 70 and by
// "cPS" without it.
TEST_F(CohuRequestTest, CompositeReadsTakeTheirFormByFeature) {
    struct Case {
        int32_t id;
        int32_t feature;  // 0: none
        std::string command;
        int32_t sentAs;
    };
    const Case cases[] = {
        {NLX_MESSID_WHITE_BALANCE_MODE_GET, 53, "#WX?", NLX_MESSID_COHU_CAMERA_DATA_GET},
        {NLX_MESSID_WHITE_BALANCE_MODE_GET, 0, "cDS", NLX_MESSID_COHU_DSP_STATUS_GET},
        {NLX_MESSID_INTERNAL_PRESSURE_GET, 81, "#WZCg", NLX_MESSID_COHU_INTERFACE_STATUS_GET},
        {NLX_MESSID_INTERNAL_PRESSURE_GET, 0, "mPS", NLX_MESSID_INTERNAL_PRESSURE_GET},
        {NLX_MESSID_TILT_POSITION_GET, 70, "#WAP?", NLX_MESSID_PAN_TILT_POSITION_GET},
        {NLX_MESSID_PAN_POSITION_GET, 0, "cPS", NLX_MESSID_PAN_TILT_POSITION_GET},
        {NLX_MESSID_IDLE_TIMEOUT_GET, 0, "#WZI?", NLX_MESSID_IDLE_SETTINGS_GET},
        {NLX_MESSID_WIPER_GET, 0, "L?", NLX_MESSID_COHU_LATCH_STATUS_GET},
    };
    for (const Case& c : cases) {
        // The device is shared by all rows, so the feature of the row before has to go first.
        device.features.clear();
        if (c.feature)
            device.features.insert(c.feature);
        Owned m = Make(device, c.id);
        EXPECT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK) << c.id;
        EXPECT_EQ(Command(*m), c.command) << c.id;
        // Generating the frame also replaces the message id with that of the query really sent.
        // Code that reads the id afterwards sees the composite one; the pressure read without
        // feature 81 keeps its own.
        EXPECT_EQ(m->GetMessageId(), c.sentAs) << c.id;
    }
}

TEST_F(CohuRequestTest, RefusedValuesSendNothing) {
    log.ExpectErrors();
    struct Case {
        int32_t id;
        std::vector<uint32_t> args;
        NLX_Status status;
    };
    // The status is part of what is checked and differs by operation and value: menu state 4 is a
    // bad message, 6 an invalid parameter. The numbers sit just past a limit where there is one,
    // such as preset 64 after 63.
    const Case cases[] = {
        {NLX_MESSID_PRESET_NAME_GET, {64}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_SHUTTER_SPEED_SET, {100}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_ZONE_NAME_GET, {16}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_EXPOSURE_MODE_SET, {9}, NLX_STATUS_COM_MESSAGE_BAD},
        {NLX_MESSID_BOOT_MODE_SET, {5}, NLX_STATUS_INTERNAL_ERROR},
        {NLX_MESSID_OSD_MENU_STATE_SET, {4}, NLX_STATUS_COM_MESSAGE_BAD},
        {NLX_MESSID_OSD_MENU_STATE_SET, {6}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_ID_LINE_ENABLE_SET, {5, 1}, NLX_STATUS_INVALID_PARAMETER},
        {NLX_MESSID_ZOOM_68 + 1000, {}, NLX_STATUS_NOT_IMPLEMENTED},
        {NLX_MESSID_SHUTTER_SPEED_SET, {}, NLX_STATUS_INVALID_PARAMETER},  // no argument
    };
    for (const Case& c : cases) {
        Owned m = Make(device, c.id, c.args);
        EXPECT_EQ(m->GenerateRawSendBuffer(), c.status) << c.id;
        const uint32_t n = m->GetRawLength();
        // A refusal may leave a begun frame in the buffer. Checksums have the top bit set and
        // command text does not, so a last byte below 0x80 shows the frame was never closed. The
        // test for 0 comes first because n - 1 would wrap.
        EXPECT_TRUE(n == 0 || m->GetRawBuffer()[n - 1] < 0x80) << c.id << ": no checksum";
    }
    EXPECT_TRUE(log.Contains(L"Cohu - Unknown exposure mode 9"));
    EXPECT_TRUE(log.Contains(L"Cohu - Unsupported boot mode option 5"));
    // 68 + 1000 is 1068, or 0x42C; the log gives both forms.
    EXPECT_TRUE(log.Contains(L"Cohu Message 1068 (0x42C) not recognized"));
    // With feature 76 the sector texts go on to 23.
    device.features.insert(76);
    Owned text = Make(device, NLX_MESSID_ZONE_NAME_GET, {16});
    EXPECT_EQ(text->GenerateRawSendBuffer(), NLX_STATUS_OK);
    // The hide menu command is sent once.
    Owned hide = Make(device, NLX_MESSID_OSD_MENU_STATE_SET, {0});
    ASSERT_EQ(hide->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Command(*hide), "+e");
    EXPECT_EQ(hide->GetRetryLimit(), 1);
}

// The bytes are put in before generating, and generating must neither clear them nor add a start
// byte, address or checksum.
TEST_F(CohuRequestTest, APreparedFrameIsSentAsItStands) {
    Owned m = Make(device, NLX_MESSID_COHU_RAW_FRAME);
    const Bytes pass = {0x81, 0x01, 0x04};
    m->AppendRawBytes(pass.data(), 3);
    EXPECT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Bytes(m->GetRawBuffer(), m->GetRawBuffer() + m->GetRawLength()), pass);
}

// ---------------------------------------------------------------- replies

struct Parsed {
    NLX_Status status;
    std::vector<int32_t> values;
    std::wstring text;
    std::wstring trace;
};

// Parses raw bytes as the reply to operation 'id', with no request attached. The comparison with a
// request is tested separately below.
Parsed Parse(NLX_MessageDevice& device, int32_t id, const Bytes& bytes) {
    Owned reply = Make(device, id);
    reply->SetRawBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Parsed p;
    p.status = reply->ParseRawReadBufferForAResponse();
    // A failure can be reported by the return value or be left in the reply's own status; either
    // one counts as the result.
    if (p.status == NLX_STATUS_OK && reply->GetStatus() != NLX_STATUS_OK)
        p.status = reply->GetStatus();
    p.values = Values(*reply);
    const size_t n = reply->GetResponseValueCount();
    // The text is taken from the last value, since indexes come before it. Without values n - 1
    // would wrap.
    if (n > 0)
        reply->GetResponseString(n - 1, p.text);
    p.trace = reply->GetTraceText();
    return p;
}

// Puts the ACK in front of a frame. The parser takes replies with or without it, and the cases
// below use both.
Bytes Acked(const Bytes& frame) {
    Bytes out(frame.size() + 1);
    out[0] = NLX_COHU_ACK;
    std::copy(frame.begin(), frame.end(), out.begin() + 1);
    return out;
}

TEST_F(CohuRequestTest, RepliesDecodeByTheirCore) {
    log.ExpectErrors();
    struct Case {
        const char* name;
        int32_t id;
        Bytes bytes;
        NLX_Status status;
        std::vector<int32_t> values;
    };
    Bytes badSum = Frame("cP+123-045");
    // Flips the lowest bit of the checksum and nothing else, so the data still decodes to the same
    // values and the mismatch shows in the log alone.
    badSum.back() ^= 0x01;
    Bytes truncatedNegative = Frame("mP-12.5");
    truncatedNegative.resize(9);  // cut to the table's length: '5' stands in the checksum
    // Numbers are scaled to integers: "+123" gives 1230, "12.5" gives 1250 and "25" gives 2500. In
    // the latch replies '3' is binary 011 and '6' is 110; read from the lowest bit they give 1, 1,
    // 0 and 0, 1, 1. Those literals are split because a hexadecimal escape would swallow a
    // following '0' or 'A' as another digit.
    const Case cases[] = {
        {"a lone ACK", NLX_MESSID_ZOOM_68, {0x06}, NLX_STATUS_OK, {}},
        {"a lone NAK", NLX_MESSID_ZOOM_68, {0x15}, NLX_STATUS_COM_CAMERA_RETURNED_ERROR, {}},
        {"a NAK with more", NLX_MESSID_ZOOM_68, {0x15, 0x00}, NLX_STATUS_INTERNAL_ERROR, {}},
        {"pan and tilt",
         NLX_MESSID_PAN_TILT_POSITION_GET,
         Acked(Frame("cP+123-045")),
         NLX_STATUS_OK,
         {1230, -450}},
        {"a wrong checksum", NLX_MESSID_PAN_TILT_POSITION_GET, badSum, NLX_STATUS_OK, {1230, -450}},
        {"zoom digits all 0",
         NLX_MESSID_ZOOM_POSITION_GET,
         Frame("V000123"),
         NLX_STATUS_OK,
         {100, 0x123}},
        {"home 'I'", NLX_MESSID_CURRENT_PRESET_GET, Frame("HI"), NLX_STATUS_OK, {-1}},
        {"home 0x4F", NLX_MESSID_CURRENT_PRESET_GET, Frame("H\x4F"), NLX_STATUS_OK, {-1}},
        {"home 0x60", NLX_MESSID_CURRENT_PRESET_GET, Frame("H\x60"), NLX_STATUS_OK, {47}},
        {"latch",
         NLX_MESSID_COHU_LATCH_STATUS_GET,
         Frame("L\x33"
               "0\x36"
               "00"),
         NLX_STATUS_OK,
         {1, 1, 0, 0, 1, 1}},
        {"extended latch without L A X",
         NLX_MESSID_COHU_LATCH_STATUS_GET,
         Frame("L1B1Y1234567"),
         NLX_STATUS_COM_MESSAGE_BAD,
         {}},
        {"extended latch",
         NLX_MESSID_COHU_LATCH_STATUS_GET,
         Frame("L\x33"
               "A\x36"
               "X3456789"),
         NLX_STATUS_OK,
         {1, 1, 0, 0, 1, 1}},
        {"pressure", NLX_MESSID_INTERNAL_PRESSURE_GET, Frame("mP12.5"), NLX_STATUS_OK, {1250}},
        {"negative pressure",
         NLX_MESSID_INTERNAL_PRESSURE_GET,
         Frame("mP-12.5"),
         NLX_STATUS_OK,
         {-1250}},
        {"negative pressure cut",
         NLX_MESSID_INTERNAL_PRESSURE_GET,
         truncatedNegative,
         NLX_STATUS_OK,
         {-1250}},
        {"temperature", NLX_MESSID_INTERNAL_TEMPERATURE_GET, Frame("mT25"), NLX_STATUS_OK, {2500}},
        {"negative temperature digit",
         NLX_MESSID_INTERNAL_TEMPERATURE_GET,
         Frame("mT-7"),
         NLX_STATUS_OK,
         {-700}},
        {"an unknown core", NLX_MESSID_ZOOM_68, Frame("QQ12"), NLX_STATUS_COM_MESSAGE_BAD, {}},
        {"a wrong data length",
         NLX_MESSID_PAN_TILT_POSITION_GET,
         Frame("cP+123"),
         NLX_STATUS_COM_MESSAGE_BAD,
         {}},
        {"gains", NLX_MESSID_WHITE_BALANCE_GAINS_GET, Frame("cWG1A2B"), NLX_STATUS_OK, {26, 43}},
        {"gains not hexadecimal",
         NLX_MESSID_WHITE_BALANCE_GAINS_GET,
         Frame("cWG1Z2B"),
         NLX_STATUS_COM_MESSAGE_BAD,
         {}},
        {"tour presets", NLX_MESSID_TOUR_GET, Frame("*TP2" + std::string(32, '\x13')),
         NLX_STATUS_OK, std::vector<int32_t>(1, 1)},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(device, c.id, c.bytes);
        EXPECT_EQ(p.status, c.status) << c.name;
        // This reply gives 33 values, the tour index and one for each of the 32 data bytes. Its
        // two ends are checked instead of the whole list; tour '2' is index 1.
        if (c.name == std::string("tour presets")) {
            ASSERT_EQ(p.values.size(), 33u);
            EXPECT_EQ(p.values[0], 1);
            EXPECT_EQ(p.values[32], 2);
            continue;
        }
        // Values are compared for good replies and for a NAK, which must bring none. For malformed
        // replies the status alone counts, whatever was decoded before the error.
        if (c.status == NLX_STATUS_OK || c.status == NLX_STATUS_COM_CAMERA_RETURNED_ERROR) {
            EXPECT_EQ(p.values, c.values) << c.name;
        }
    }
    // These lines come from rows that still succeeded: the reply is accepted or repaired and the
    // oddity is logged, so the status alone would not show it.
    EXPECT_TRUE(log.Contains(L"TEMP HACK: Device is returning a Checksum of"));
    EXPECT_TRUE(log.Contains(L"Cohu - Invalid preset index in home status response: 0x4F"));
    EXPECT_TRUE(log.Contains(L"Cohu - Ignoring extended data in latch status response"));
    EXPECT_TRUE(log.Contains(L"Cohu - Allowing negative pressure value from response '-12.5'."));
    EXPECT_TRUE(
        log.Contains(L"Cohu - Fixing up truncated negative temperature value from response '-7'."));
}

TEST_F(CohuRequestTest, TextRepliesCarryTheirIndex) {
    log.ExpectErrors();
    // Code 0x60 decodes to index 47, the reverse of the name set above, and the name needs no
    // padding to be accepted.
    const Parsed name = Parse(device, NLX_MESSID_PRESET_NAME_GET, Frame("dP\x60GATE"));
    EXPECT_EQ(name.status, NLX_STATUS_OK);
    ASSERT_EQ(name.values.size(), 2u);
    EXPECT_EQ(name.values[0], 47);
    EXPECT_EQ(name.text, L"GATE");
    // The core is the single letter 'R', so the 'V' belongs to the text.
    const Parsed version = Parse(device, NLX_MESSID_DEVICE_MODE_GET, Frame("RV1.2 iDome"));
    EXPECT_EQ(version.status, NLX_STATUS_OK);
    EXPECT_EQ(version.text, L"V1.2 iDome");
    EXPECT_EQ(Parse(device, NLX_MESSID_ID_LINE_TEXT_GET, Frame("dL6TEXT")).status,
              NLX_STATUS_COM_MESSAGE_BAD);
}

TEST_F(CohuRequestTest, TheResponseCheckMatchesIndexesAndMapsCodes) {
    log.ExpectErrors();
    // Parses a reply, attaches it to a request made with 'args' and runs the check between them.
    // Parsing has to succeed first, so that any failure returned comes from the comparison.
    auto check = [&](int32_t id, std::vector<uint32_t> args, const Bytes& bytes,
                     std::vector<int32_t>* values = nullptr) {
        Owned request = Make(device, id, args);
        NLX_Message* made = nullptr;
        NLX_MessageCohu::Create(id, made);
        made->SetDevice(&device);
        made->SetMessageId(id);
        auto* reply = static_cast<NLX_MessageCohu*>(made);
        reply->SetRawBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_EQ(reply->ParseRawReadBufferForAResponse(), NLX_STATUS_OK);
        // The reply has to be a child of the request before the check, which gets no other link to
        // the arguments it compares with.
        request->AddChild(reply);
        const NLX_Status status = reply->CheckResponseMatchesRequest();
        // Read after the check, once codes have become the operation's values, and copied before
        // the request goes out of scope.
        if (values)
            *values = Values(*reply);
        return status;
    };
    EXPECT_EQ(check(NLX_MESSID_PRESET_NAME_GET, {3}, Frame("dP\x13GATE")), NLX_STATUS_OK);
    // Code 0x14 is index 4 where 3 was asked for. The log counts from 1, hence 4 and 5.
    EXPECT_EQ(check(NLX_MESSID_PRESET_NAME_GET, {3}, Frame("dP\x14GATE")),
              NLX_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM);
    EXPECT_TRUE(log.Contains(
        L"Cohu - Preset name send index does not match receive index: send 4 / recv 5"));
    std::vector<int32_t> values;
    // Format code 10 ends up as value 19. Code 00 has no counterpart and becomes 255 with a log
    // line, while the check still succeeds.
    EXPECT_EQ(check(NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET, {}, Frame("#WV10"), &values),
              NLX_STATUS_OK);
    EXPECT_EQ(values, (std::vector<int32_t>{19}));
    EXPECT_EQ(check(NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET, {}, Frame("#WV00"), &values),
              NLX_STATUS_OK);
    EXPECT_EQ(values, (std::vector<int32_t>{255}));
    EXPECT_TRUE(log.Contains(L"Cohu - Unknown video format 0"));
    // The reverse of the exposure set, which sends the mode plus one: 3 on the wire is mode 2.
    EXPECT_EQ(check(NLX_MESSID_EXPOSURE_MODE_GET, {}, Frame("#WE3"), &values), NLX_STATUS_OK);
    EXPECT_EQ(values, (std::vector<int32_t>{2}));
}

}  // namespace
