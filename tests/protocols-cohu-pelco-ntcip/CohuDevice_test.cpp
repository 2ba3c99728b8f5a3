// The Cohu device side on a camera without a link: received frames are
// checked and filtered by address, looked up with their length rules and
// carried out on the camera; each reply's bytes are compared with the wire.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "camera/CameraSettings.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/PelcoDSupport.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using nlx_test::Bytes;

struct Request {
    NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
    Bytes reply;  // empty without one
    std::wstring trace;
    NLX_MessageCohu* response = nullptr;
};

// A request frame: F8, the address, the command and data, the checksum.
Bytes Frame(const std::string& command, uint8_t address = 1) {
    Bytes frame = {NLX_COHU_FRAME, address};
    frame.insert(frame.end(), command.begin(), command.end());
    frame.push_back(NLX_CohuChecksum(frame.data() + 1, static_cast<uint32_t>(frame.size() - 1)));
    return frame;
}

// The data reply of a text under the address.
Bytes DataReply(const std::string& text, uint8_t address = 1) {
    Bytes reply = {NLX_COHU_ACK, NLX_COHU_FRAME, address};
    reply.insert(reply.end(), text.begin(), text.end());
    reply.push_back(NLX_CohuChecksum(reply.data() + 2, static_cast<uint32_t>(reply.size() - 2)));
    return reply;
}

const Bytes kAck = {NLX_COHU_ACK};
const Bytes kNak = {NLX_COHU_NAK};

class CohuDeviceTest : public nlx_test::LogTest {
  protected:
    CohuDeviceTest() {
        camera.GetCameraParameters()->zoomTeleMagnification = 3000;
        camera.GetDeviceProperties()->SetMultiDropId(1);
        // The camera has no link: the writes a command marks fail when its
        // walk tries to send them.
        log.ExpectErrors();
    }
    ~CohuDeviceTest() override { Release(); }
    void Release() {
        if (m_request)
            m_request->Release();
        m_request = nullptr;
    }
    // Processes one received frame, as the responder hands it on.
    Request Process(const Bytes& frame) {
        Release();
        NLX_Message* created = nullptr;
        NLX_MessageCohu::Create(NLX_MESSID_COHU_RAW_FRAME, created);
        m_request = dynamic_cast<NLX_MessageCohu*>(created);
        m_request->SetDevice(&camera);
        m_request->SetMessageId(NLX_MESSID_COHU_RAW_FRAME);
        m_request->SetAddress(nlx_test::UnitAddress(0));
        m_request->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
        Request result;
        result.status = m_request->ProcessRequest();
        for (const auto& e : log.Entries())
            if (e.type == NLX_LOG_MSG_PARSED_DEVICE)
                result.trace = e.text;
        result.response = dynamic_cast<NLX_MessageCohu*>(m_request->GetFirstChild());
        if (result.response)
            result.reply = nlx_test::Frame(*result.response);
        return result;
    }
    Request Process(const std::string& command, uint8_t address = 1) {
        return Process(Frame(command, address));
    }
    NLX_CameraAxis& Axis(int32_t axis) { return camera.GetAxisStates()[axis]; }
    void ClearAxes() {
        for (int32_t axis = 0; axis < 5; ++axis) {
            Axis(axis).command = 0;
            Axis(axis).commandSpeed = 0;
        }
    }
    static bool Has(const Request& r, const wchar_t* text) {
        return r.trace.find(text) != std::wstring::npos;
    }

    nlx_test::PelcoCamera camera{NLX_PROTOCOL_COHU};
    NLX_MessageCohu* m_request = nullptr;
};

TEST_F(CohuDeviceTest, FrameAndAddressChecks) {
    camera.GetDeviceProperties()->SetMultiDropId(9);
    struct Case {
        Bytes frame;
        NLX_Status status;
        Bytes reply;
    };
    Bytes wrongStart = Frame("A?", 9);
    wrongStart[0] = 0xF7;
    const Case cases[] = {
        // Broadcast: answered under the own address.
        {Frame("A?", 255), NLX_STATUS_OK, DataReply("A009", 9)},
        {Frame("A?", 9), NLX_STATUS_OK, DataReply("A009", 9)},
        // Another unit's request: silence.
        {Frame("A?", 8), NLX_STATUS_OK, {}},
        {wrongStart, NLX_STATUS_OPERATION_FAILED, {}},
        // No such command, and a known one with the wrong data count.
        {Frame("Qx", 9), NLX_STATUS_COM_MESSAGE_BAD, {}},
        {Frame("A?x", 9), NLX_STATUS_COM_MESSAGE_BAD, {}},
        {{NLX_COHU_FRAME}, NLX_STATUS_OK, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Request r = Process(cases[i].frame);
        if (i + 1 < std::size(cases))
            EXPECT_EQ(r.status, cases[i].status) << i;
        else
            EXPECT_NE(r.status, NLX_STATUS_OK);  // cut short: the read's own status
        EXPECT_EQ(r.reply, cases[i].reply) << i;
    }
    EXPECT_TRUE(log.Contains(L"Cohu: Message does not start with frame character 0xF8"));
}

TEST_F(CohuDeviceTest, AddressChangeActsAfterTheAcknowledgeAndRefusesBadNumbers) {
    for (const char* bad : {"000", "255", "ab "}) {
        const Request r = Process(std::string("As") + bad);
        EXPECT_EQ(r.reply, kNak) << bad;
        EXPECT_EQ(r.response->GetTraceText(), L"<NACK>");
        EXPECT_TRUE(
            log.Contains(L"Cohu - Invalid camera address '" + std::wstring(bad, bad + 3) + L"'"));
    }
    const Request r = Process("As7  ");
    EXPECT_EQ(r.reply, kAck);
    EXPECT_TRUE(Has(r, L"<AddressSet=7>")) << r.trace;
    nlx_test::DrainWorker();
    EXPECT_EQ(camera.GetDeviceProperties()->GetMultiDropId(), 1u);
    r.response->NotifyCallback(0, 100, NLX_STATUS_OK);
    nlx_test::DrainWorker();
    EXPECT_EQ(camera.GetDeviceProperties()->GetMultiDropId(), 7u);
    EXPECT_TRUE(log.Contains(L"Cohu - Address change requested by"));
}

TEST_F(CohuDeviceTest, ProtocolQueryAndChange) {
    camera.GetDeviceProperties()->SetSerialProtocol(NLX_PROTOCOL_PELCO_P);
    Request r = Process("cPs");
    EXPECT_EQ(r.reply, DataReply("P>"));
    EXPECT_EQ(r.response->GetTraceText(), L"<ACK><Adr=1><CommProtocolGet><Cohu>");

    r = Process("cP2");
    EXPECT_EQ(r.reply, kAck);
    EXPECT_TRUE(Has(r, L"<CommProtocolSet><PelcoD>")) << r.trace;
    r.response->NotifyCallback(0, 100, NLX_STATUS_OK);
    nlx_test::DrainWorker();
    EXPECT_EQ(camera.GetDeviceProperties()->GetSerialProtocol(), NLX_PROTOCOL_PELCO_D);

    EXPECT_EQ(Process("cP5").reply, kNak);
    EXPECT_TRUE(log.Contains(
        L"Cohu - Protocol 'Vicon' is not supported on the serial port; not changing serial "
        L"protocol"));
    r = Process("cP9");
    EXPECT_EQ(r.status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(r.reply.empty());
}

TEST_F(CohuDeviceTest, ResetRebootsOnceTheAcknowledgeIsWritten) {
    const Request r = Process("rs");
    EXPECT_EQ(r.reply, kAck);
    nlx_test::DrainWorker();
    EXPECT_FALSE(camera.IsRebooting());
    r.response->NotifyCallback(0, 100, NLX_STATUS_OK);
    nlx_test::DrainWorker();
    EXPECT_TRUE(camera.IsRebooting());
    EXPECT_TRUE(log.Contains(L"Cohu - Unit reset requested by"));
}

TEST_F(CohuDeviceTest, VersionReplyHoldsTheModelCodeAndTheProgramVersion) {
    const Request r = Process("RS");
    ASSERT_EQ(r.reply.size(), 29u);  // 06 F8 address 'R' 24 characters checksum
    const std::string text(r.reply.begin() + 3, r.reply.end() - 1);
    EXPECT_EQ(text.substr(0, 1 + 13), "RQZ720P-H.264 ");  // model 6
    EXPECT_EQ(r.reply, DataReply(text));
}

TEST_F(CohuDeviceTest, ContinuousMovesCollectUpToTwoCommandsIntoOneCall) {
    struct Case {
        std::string command;
        int32_t panCommand, panSpeed, tiltCommand, tiltSpeed;
    };
    const Case cases[] = {
        {"PLTU", 4, -65535, 4, 65535},
        {"PLTUPS", 0, 0, 0, 0},  // a third command: nothing applied
        {"lz", 0, 0, 0, 0},      // a speed byte out of range adds nothing
        {"r?", 4, 65535, 0, 0},
        {"TSr8", 4, 35097, 1, 0},
    };
    for (const Case& c : cases) {
        ClearAxes();
        const Request r = Process(c.command);
        EXPECT_EQ(r.reply, kAck) << c.command;
        EXPECT_EQ(Axis(0).command.load(), c.panCommand) << c.command;
        EXPECT_EQ(Axis(0).commandSpeed.load(), c.panSpeed) << c.command;
        EXPECT_EQ(Axis(1).command.load(), c.tiltCommand) << c.command;
        EXPECT_EQ(Axis(1).commandSpeed.load(), c.tiltSpeed) << c.command;
    }
    const Request r = Process("lz");
    EXPECT_TRUE(Has(r, L"<PanLeft><PanSpeed=invalid>")) << r.trace;
    EXPECT_EQ(Process("PLZI").status, NLX_STATUS_INTERNAL_ERROR);
    EXPECT_TRUE(log.Contains(L"Cohu - Unhandled continuous movement command: 28"));
}

TEST_F(CohuDeviceTest, LatchAndHomeQueriesShareOneReplyMessage) {
    Request r = Process("L?H?");
    // Each data reply with its own acknowledge and checksum.
    ASSERT_EQ(r.reply.size(), 10u + 6u);
    EXPECT_EQ(Bytes(r.reply.begin(), r.reply.begin() + 10),
              DataReply(std::string(r.reply.begin() + 3, r.reply.begin() + 9)));
    EXPECT_EQ(r.reply[3], 'L');
    EXPECT_EQ(Bytes(r.reply.begin() + 10, r.reply.end()), DataReply("HI"));
    r = Process("L?ZI");
    EXPECT_EQ(r.status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(r.reply.empty());
    EXPECT_TRUE(log.Contains(L"Cohu - Unimplemented combined latch/home status command ID: 28"));
}

TEST_F(CohuDeviceTest, DspStatusNamesEveryFieldInOrder) {
    camera.GetSetting(NLX_CS_WhiteBalanceMode).value = 12;  // outdoor
    camera.GetDeviceProperties()->SetSerialProtocol(NLX_PROTOCOL_PELCO_P);
    const Request r = Process("cDS");
    ASSERT_EQ(r.reply.size(), 3u + 34u + 1u);
    const std::string text(r.reply.begin() + 3, r.reply.end() - 1);
    EXPECT_EQ(r.reply, DataReply(text));
    const std::string letters = "WSYMDLAXHPvpFCns";
    for (size_t i = 0; i < letters.size(); ++i) EXPECT_EQ(text[1 + 2 * i], letters[i]) << i;
    EXPECT_EQ(text[0], 'c');
    EXPECT_EQ(text[2], '4');   // white balance outdoor
    EXPECT_EQ(text[20], '<');  // Pelco P, as the setter takes it
    EXPECT_EQ(text[32], 'o');  // the "s" field
    EXPECT_EQ(text[33], '0');
    EXPECT_TRUE(Has(r, L"<DspStatusGet><WhiteBalance=AutoOutdoor>")) << r.trace;
    EXPECT_NE(r.response->GetTraceText().find(L"<CProto=PelcoP><VidOut=NTSC>"), std::wstring::npos);
}

TEST_F(CohuDeviceTest, ZoomFrameWithAnExtraChecksumByteIsRepaired) {
    // F8 01 "ZI" X '1' X: byte 4 equals byte 6, byte 5 a speed.
    const Request r = Process(Bytes{NLX_COHU_FRAME, 0x01, 'Z', 'I', 0x85, '1', 0x85});
    EXPECT_EQ(r.reply, kAck);
    EXPECT_EQ(Axis(2).command.load(), 4);
    EXPECT_EQ(Axis(2).commandSpeed.load(), 43690);
    EXPECT_TRUE(
        log.Contains(L"Cohu - Ignoring extra checksum byte inserted in zoom command by DTC"));
    EXPECT_EQ(Process("i3").status, NLX_STATUS_COM_MESSAGE_BAD);
}

TEST_F(CohuDeviceTest, PositionFieldsKeepTheirWidth) {
    struct Case {
        int32_t pan, tilt;
        std::string reply;
    };
    const Case cases[] = {
        {12345, -4500, "cP1234-450"},
        {35000, -50, "cP3500-005"},
        {100000, -100000, "cP9999-999"},  // clamped to the width
    };
    for (const Case& c : cases) {
        Axis(0).position = c.pan;
        Axis(1).position = c.tilt;
        EXPECT_EQ(Process("cPS").reply, DataReply(c.reply)) << c.reply;
    }
    EXPECT_TRUE(Process("cp1234567").reply.empty());
    EXPECT_EQ(Process("cp12340450").reply, kAck);
    EXPECT_EQ(Axis(0).commandValue.load(), 12340);
    EXPECT_EQ(Axis(1).commandValue.load(), 4500);
    // Fine positions: hexadecimal, a bad field answered with NAK.
    EXPECT_EQ(Process("#WAP0303900000").reply, kAck);
    EXPECT_EQ(Axis(0).commandValue.load(), 1234);
    const Request bad = Process("#WAP00010x0000");
    EXPECT_EQ(bad.reply, kNak);
    EXPECT_TRUE(Has(bad, L"<InvalidTiltHex=x0000>")) << bad.trace;
}

TEST_F(CohuDeviceTest, PresetCodesAndSpecialSaves) {
    Request r = Process(std::string("P") + static_cast<char>(0x3F));
    EXPECT_EQ(r.status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(r.reply.empty());
    r = Process(std::string("P") + static_cast<char>(0x6C));
    EXPECT_EQ(r.reply, kAck);
    EXPECT_TRUE(Has(r, L"<SetBlockCameraDefaults>")) << r.trace;
    EXPECT_NE(camera.GetPresetWriteState(59), 0);
    r = Process(std::string("H") + static_cast<char>(0x60));
    EXPECT_EQ(r.reply, kAck);
    EXPECT_TRUE(Has(r, L"<PresetGoto><48>")) << r.trace;
    EXPECT_EQ(camera.GetLastGotoPreset(), 47);
    EXPECT_TRUE(Process(std::string("H") + static_cast<char>(0x50)).reply.empty());
}

TEST_F(CohuDeviceTest, TourPresetListsWithAndWithoutTerminator) {
    auto list = [](std::vector<uint8_t> head) {
        std::string text = "*TP1";
        for (size_t i = 0; i < 32; ++i) text += static_cast<char>(i < head.size() ? head[i] : 0x10);
        return text;
    };
    auto count = [this] {
        std::array<NLX_CameraTourEntry, 32> entries{};
        int32_t n = 32;
        camera.GetTour(0, n, entries.data());
        return n;
    };
    EXPECT_EQ(Process(list({0x11, 0x12, 0x10})).reply, kAck);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(Process(list({0x10, 0x12})).reply, kAck);
    EXPECT_EQ(count(), 0);
    // No terminator: all 32 entries.
    EXPECT_EQ(Process(list(std::vector<uint8_t>(32, 0x13))).reply, kAck);
    EXPECT_EQ(count(), 32);
    const Request r = Process("*Tp1");
    ASSERT_EQ(r.reply.size(), 3u + 4 + 32 + 1);
    EXPECT_EQ(r.reply[3 + 4], 0x13);
    EXPECT_TRUE(Process(list({0x51})).reply.empty());
    EXPECT_TRUE(Process("*Tp9").reply.empty());
}

TEST_F(CohuDeviceTest, APooledMessageComesBackWithoutItsDevice) {
    NLX_Message* first = nullptr;
    ASSERT_EQ(NLX_MessageCohu::Create(NLX_MESSID_COHU_RAW_FRAME, first), NLX_STATUS_OK);
    first->SetDevice(&camera);
    first->Release();
    NLX_Message* again = nullptr;
    ASSERT_EQ(NLX_MessageCohu::Create(NLX_MESSID_COHU_RAW_FRAME, again), NLX_STATUS_OK);
    EXPECT_EQ(again->GetDevice(), nullptr);
    again->Release();
}

// A camera setting with its reading done.
class CohuDeviceSettingsTest : public CohuDeviceTest {
  protected:
    void Set(NLX_eCameraSetting setting, int32_t value) {
        NLX_CameraSettingRecord& record = camera.GetSetting(setting);
        record.value = value;
        record.readState = 0;
        record.pending = -1;
    }
    int32_t Pending(NLX_eCameraSetting setting) {
        return camera.GetSetting(setting).pending.load();
    }
};

TEST_F(CohuDeviceSettingsTest, UnitReadingsKeepTheirFieldWidths) {
    struct Case {
        NLX_eCameraSetting setting;
        int32_t value;
        std::string command;
        std::string reply;
        const wchar_t* logged;  // or nullptr
    };
    const Case cases[] = {
        {NLX_CS_InternalPressure, 12345, "mPS", "mP99.9",
         L"Camera pressure is greater than maximum allowed by Cohu protocol; clamping value to "
         L"99.9"},
        {NLX_CS_InternalPressure, 1234, "mPS", "mP12.3", nullptr},
        {NLX_CS_InternalPressure, -5, "mPS", "mP00.0", nullptr},
        {NLX_CS_InternalTemperature, -550, "mTS", "mT00",
         L"Cohu - Protocol does not allow returning negative temperature value of -5.50"},
        // Two digits on the wire: 123 degrees is clamped, not sent as three.
        {NLX_CS_InternalTemperature, 12345, "mTS", "mT99",
         L"Camera temperature is greater than maximum allowed by Cohu protocol; clamping value to "
         L"99"},
        {NLX_CS_VideoOutputFormat, 16, "#WV?", "#WV05", nullptr},
        {NLX_CS_VideoOutputFormat, 2, "#WV?", "#WVFF", L"Cohu - Unknown video format 2"},
        {NLX_CS_BacklightCompensationMode, 1, "#WB?", "#WB2", nullptr},
        {NLX_CS_BacklightCompensationMode, -1, "#WB?", "#WB1", nullptr},
        // Negative readings (the pressure of -5 above) as their low 16 bits.
        {NLX_CS_InternalTemperature, -1, "#WZCg", "#WZCg02FFFFFFFB" + std::string(16, '0'),
         nullptr},
    };
    for (const Case& c : cases) {
        log.Clear();
        Set(c.setting, c.value);
        const Request r = Process(c.command);
        EXPECT_EQ(r.reply, DataReply(c.reply)) << c.command << " " << c.value;
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.command << " " << c.value;
        }
    }
}

TEST_F(CohuDeviceSettingsTest, CodesReachTheSettersAndOthersAreRefused) {
    struct Case {
        std::string command;
        NLX_Status status;  // 0: acknowledged
        NLX_eCameraSetting setting;
        int32_t pending;
    };
    const Case cases[] = {
        {"#WV0D", NLX_STATUS_OK, NLX_CS_VideoOutputFormat, 14},
        {"#WV01", NLX_STATUS_OK, NLX_CS_VideoOutputFormat, 17},  // the interlaced one
        {"#WV16", NLX_STATUS_COM_MESSAGE_BAD, NLX_CS_VideoOutputFormat, -1},
        {"cS;", NLX_STATUS_OK, NLX_CS_ShutterSpeed, 1000},
        {"cS@", NLX_STATUS_INVALID_PARAMETER, NLX_CS_ShutterSpeed, -1},
        {"#WB2", NLX_STATUS_OK, NLX_CS_BacklightCompensationMode, 0},
        {"cW4", NLX_STATUS_OK, NLX_CS_WhiteBalanceMode, 12},
        {"cW9", NLX_STATUS_COM_MESSAGE_BAD, NLX_CS_WhiteBalanceMode, -1},
        {"ck6", NLX_STATUS_OK, NLX_CS_SlowShutter, 1},
        {"ck8", NLX_STATUS_COM_MESSAGE_BAD, NLX_CS_SlowShutter, -1},
    };
    for (const Case& c : cases) {
        Set(c.setting, 0);
        const Request r = Process(c.command);
        EXPECT_EQ(r.status, c.status) << c.command;
        EXPECT_EQ(r.reply, c.status == NLX_STATUS_OK ? kAck : Bytes{}) << c.command;
        EXPECT_EQ(Pending(c.setting), c.pending) << c.command;
    }
    EXPECT_TRUE(log.Contains(L"Cohu - Unknown video format 22"));
    EXPECT_TRUE(log.Contains(L"Cohu - Unknown slow shutter mode 56"));
}

TEST_F(CohuDeviceSettingsTest, TheAgcFormsReachTheirOwnHandlers) {
    Set(NLX_CS_MaximumAgc, 0);
    // "cGS" with any data is the query, tried before both "cG" forms.
    Request r = Process("cGSxyz");
    ASSERT_EQ(r.reply.size(), 3u + 3u + 1u);
    EXPECT_EQ(r.reply[3], 'c');
    EXPECT_EQ(r.reply[4], 'G');
    // Two characters are hexadecimal (not: acknowledged, traced invalid);
    // one byte is the value itself.
    r = Process("cGzz");
    EXPECT_EQ(r.reply, kAck);
    EXPECT_TRUE(Has(r, L"<MaxAGCSet><invalid>")) << r.trace;
    r = Process("cG2A");
    EXPECT_TRUE(Has(r, L"<MaxAGCSet><42>")) << r.trace;
    r = Process("cGz");
    EXPECT_TRUE(Has(r, L"<MaxAGCSet><122>")) << r.trace;
}

TEST_F(CohuDeviceSettingsTest, RangesAndIndexesAreCheckedBeforeTheCameraIsAsked) {
    camera.GetCameraParameters()->exposureCompensationRange.SetRead(0, 14);
    EXPECT_EQ(Process("ce>").reply, kAck);  // '0' + 14
    const Request refused = Process("ce?");
    EXPECT_TRUE(refused.reply.empty());
    EXPECT_TRUE(log.Contains(L"Cohu - Unknown exposure compensation value: 0x3F"));

    const std::string past(1, static_cast<char>('a' + camera.GetCameraPresetCount()));
    EXPECT_TRUE(Process("#WPS" + past).reply.empty());
    EXPECT_TRUE(log.Contains(L"Cohu - Invalid camera preset index " +
                             std::to_wstring(camera.GetCameraPresetCount())));
    EXPECT_TRUE(Process("#WZ005").reply.empty());
    EXPECT_TRUE(log.Contains(L"Cohu - Unknown boot mode option 5"));
}

TEST_F(CohuDeviceSettingsTest, SerialNumberAndCameraDataKeepTheirLengths) {
    for (const auto& [serial, sent] :
         {std::pair{L"ABCDEFGHI", "ABCDEFG"}, std::pair{L"XYZ", "XYZ    "}}) {
        camera.SetSerialNumberRead(serial);
        EXPECT_EQ(Process("mSs").reply, DataReply(std::string("mS") + sent));
    }
    const Request r = Process("#WX?");
    ASSERT_EQ(r.reply.size(), 3u + 2u + 34u + 1u);
    EXPECT_EQ(r.reply[3], 'W');
    EXPECT_EQ(r.reply[4], 'X');
}

TEST_F(CohuDeviceSettingsTest, AlarmLinesAreTheLinesFromTwoOn) {
    for (const int32_t count : {4, 2}) {
        camera.GetIdLines().count.value = count;
        for (auto& line : camera.GetIdLines().entries) line.enabledWriteState = 0;
        EXPECT_EQ(Process("dAD").reply, kAck) << count;
        for (int32_t line = 0; line < 5; ++line)
            EXPECT_EQ(camera.GetIdLines().entries[line].enabledWriteState.load() != 0,
                      line >= 2 && line < count)
                << count << " " << line;
    }
    // "dI" 'D' disables lines 0 and 1 only.
    camera.GetIdLines().count.value = 4;
    for (auto& line : camera.GetIdLines().entries) line.enabledWriteState = 0;
    EXPECT_EQ(Process("dID").reply, kAck);
    for (int32_t line = 0; line < 4; ++line)
        EXPECT_EQ(camera.GetIdLines().entries[line].enabledWriteState.load() != 0, line < 2)
            << line;
    // A line beyond the camera's own: 24 spaces.
    camera.GetIdLines().count.value = 2;
    EXPECT_EQ(Process("cdS15").reply, DataReply("dL5" + std::string(24, ' ')));
}

TEST_F(CohuDeviceSettingsTest, DisplaysMenusAndTextsAnswerInTheirFields) {
    struct Case {
        NLX_eCameraSetting setting;
        int32_t value;
        std::string command;
        std::string reply;
    };
    const Case cases[] = {
        {NLX_CS_SectorLabel, 1, "dZ?", "dZR00"},
        {NLX_CS_SectorLabel, 3, "dZ?", "dZR03"},
        {NLX_CS_OsdMenuState, 0, "#WM?", "#WM00"},
        {NLX_CS_OsdMenuState, 9, "#WM?", "#WM09"},
    };
    for (const Case& c : cases) {
        Set(c.setting, c.value);
        EXPECT_EQ(Process(c.command).reply, DataReply(c.reply)) << c.command << " " << c.value;
    }
    EXPECT_TRUE(log.Contains(L"Cohu - Unknown on-screen menu state 9"));

    const Request reticle = Process("#WOR2");
    EXPECT_TRUE(reticle.reply.empty());
    EXPECT_TRUE(log.Contains(L"Cohu - Unknown reticle style 2"));

    camera.SetPresetName(4, std::wstring(30, L'N'));
    EXPECT_EQ(Process("cdS\x14").reply, DataReply(std::string("dP\x14") + std::string(24, 'N')));
    camera.SetPresetName(4, L"GATES");
    EXPECT_EQ(Process("cdS\x14").reply, DataReply("dP\x14GATES" + std::string(19, ' ')));
    EXPECT_EQ(Process("#WMCzz").reply, kAck);  // a bad menu character is still acknowledged
}

TEST_F(CohuDeviceSettingsTest, ZoneNumbersFollowTheirRanges) {
    // Privacy zones are eight, sectors sixteen.
    EXPECT_TRUE(Process("*PL9L").reply.empty());
    EXPECT_EQ(Process("*SL9L").reply, kAck);
    EXPECT_EQ(Process("*SC0").reply, kAck);
    EXPECT_TRUE(log.Contains(L"Cohu - Sector delete requested by"));
    // The sector texts address the zone table itself: 'A' is zone 16.
    const std::string name = "NORTH GATE" + std::string(14, ' ');
    const Request r = Process("dSTA" + name);
    EXPECT_EQ(r.reply, kAck);
    EXPECT_TRUE(Has(r, L"<SectorTextSet><17><NORTH GATE")) << r.trace;
    EXPECT_TRUE(Process("dSTI" + name).reply.empty());
}

}  // namespace
