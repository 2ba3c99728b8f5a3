// The Pelco D device side on a camera without a link: received frames are
// checked, filtered by address and carried out on the camera, and each
// answer's bytes are compared with the frame layouts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/BatchPropertyUpdate.h"
#include "camera/CameraPropertyRecorder.h"
#include "camera/CameraSettings.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/PelcoDSupport.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using nlx_test::Bytes;

// A frame goes in through Process, which builds a raw-frame message for the camera, runs it
// synchronously and gathers status, answer bytes and logged trace into a Request. The tests then
// read that result together with the state left on the camera: axis commands, pending settings,
// tour edits and device properties. One camera serves all steps of a test, so state from one frame
// is seen by the next unless the test resets it. Changes to the link and the reboot come later
// still: they need the response's completion callback and a drained worker.
struct Request {
    // Starts as an error, so a result that was never filled in can't pass for success.
    NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
    Bytes answer;  // empty without one
    std::wstring trace;
    // Borrowed: the response is a child of m_request and goes with it, so use this pointer only
    // until the next Process or Release.
    NLX_MessagePelcoD* response = nullptr;
};

class PelcoDDeviceTest : public nlx_test::LogTest {
  protected:
    // The magnification is in hundredths, so 3000 is 30x; the zoom position test relies on this
    // range. Own address 1 is the one most frames below are sent to.
    PelcoDDeviceTest() {
        camera.SetCallback(&recorder);
        camera.GetCameraParameters()->zoomTeleMagnification = 3000;
        SetOwn(1);
    }
    // The destructor body runs before the members are destroyed, so the held request lets go while
    // the camera it points to still exists.
    ~PelcoDDeviceTest() override { Release(); }
    void SetOwn(uint32_t own) { camera.GetDeviceProperties()->SetMultiDropId(own); }
    // Clearing the pointer makes a second call harmless. That matters because Process calls this
    // first, and the destructor calls it again after a test that already did.
    void Release() {
        if (m_request)
            m_request->Release();
        m_request = nullptr;
    }
    // Processes one received frame, as the responder hands it on.
    Request Process(const Bytes& frame, bool pelcoP = false) {
        return Process(camera, frame, pelcoP);
    }
    // The message id picks the variant, and device, id, address and raw bytes must be in place
    // before ProcessRequest reads them. The request stays in m_request after the return, which
    // keeps the response alive for tests that later complete it through NotifyCallback.
    Request Process(NLX_Camera& device, const Bytes& frame, bool pelcoP = false) {
        Release();
        NLX_Message* created = nullptr;
        NLX_MessagePelcoD::Create(pelcoP ? 0x4801 : 0x4001, created);
        m_request = dynamic_cast<NLX_MessagePelcoD*>(created);
        m_request->SetDevice(&device);
        m_request->SetMessageId(pelcoP ? 0x4801 : 0x4001);
        m_request->SetAddress(nlx_test::UnitAddress(0));
        m_request->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
        Request result;
        // The traffic log clears the trace: keep a copy of what it held.
        result.status = m_request->ProcessRequest();
        // Taken from the log, because the message's own trace is already empty by now.
        result.trace = LastTraffic();
        // The answer hangs below the request as its first child. No child means that nothing is to
        // be sent, and the answer bytes then stay empty.
        result.response = dynamic_cast<NLX_MessagePelcoD*>(m_request->GetFirstChild());
        if (result.response)
            result.answer = nlx_test::Frame(*result.response);
        return result;
    }
    // Walks all entries and keeps overwriting, so the newest parsed-device entry wins. Entries of
    // earlier frames stay in the log until a test clears it.
    std::wstring LastTraffic() const {
        std::wstring text;
        for (const auto& e : log.Entries())
            if (e.type == NLX_LOG_MSG_PARSED_DEVICE)
                text = e.text;
        return text;
    }
    // The value alone isn't enough: readState 0 marks it as successfully read, in contrast to the
    // not-read state that settings carry before their first read.
    void SetMenuShown(bool shown) {
        NLX_CameraSettingRecord& menu = camera.GetSetting(NLX_CS_OsdMenuState);
        menu.value = shown ? 1 : 0;
        menu.readState = 0;
    }
    // Index 0 is pan, 1 tilt, 2 zoom, 3 focus and 4 iris. In the commands checked below, 0 means
    // none given, 1 stop, 3 go to a position and 4 a move in the direction used here.
    NLX_CameraAxis& Axis(int32_t axis) { return camera.GetAxisStates()[axis]; }
    // The camera has no link: the writes a command marks fail when its walk
    // tries to send them ("No a_poTransport").
    void WritesFailWithoutALink() { log.ExpectErrors(); }

    nlx_test::PropertyRecorder recorder;  // outlives the camera that reports to it
    nlx_test::PelcoCamera camera;
    NLX_MessagePelcoD* m_request = nullptr;
};

TEST_F(PelcoDDeviceTest, StandardPanCommandMovesAndAnswersInBothVariants) {
    WritesFailWithoutALink();
    struct Case {
        Bytes frame;
        bool pelcoP;
        bool sennet;
        int32_t panSpeed;
        Bytes answer;
    };
    // The Pelco D checksum adds the bytes after the sync: 01+00+04+20+00 = 25, and the general
    // answer repeats it. Pelco P sends address minus 1 and XORs the whole frame: A0^04^20^AF = 2B
    // for the request, A0^AF = 0F for the answer. Speed byte 0x20 is 32 in the trace and gives
    // -32775; the Sennet row expects half of that.
    const Case cases[] = {
        {{0xFF, 0x01, 0x00, 0x04, 0x20, 0x00, 0x25},
         false,
         false,
         -32775,
         {0xFF, 0x01, 0x00, 0x25}},
        {{0xFF, 0x01, 0x00, 0x04, 0x20, 0x00, 0x25}, false, true, -16387, {0xFF, 0x01, 0x00, 0x25}},
        {{0xA0, 0x00, 0x00, 0x04, 0x20, 0x00, 0xAF, 0x2B},
         true,
         false,
         -32775,
         {0xA0, 0x00, 0x00, 0xAF, 0x0F}},
    };
    for (const Case& c : cases) {
        // Set for every row, since the camera is shared and the Sennet row would otherwise slow
        // the Pelco P row after it.
        camera.GetDeviceProperties()->SetSennetPelco(c.sennet);
        const Request r = Process(c.frame, c.pelcoP);
        EXPECT_EQ(r.status, NLX_STATUS_OK);
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(Axis(0).command.load(), 4);
        EXPECT_EQ(Axis(0).commandSpeed.load(), c.panSpeed);
        EXPECT_EQ(Axis(1).command.load(), 1);  // tilt stops
        EXPECT_NE(r.trace.find(L"<TiltStop><PanLeft><32>"), std::wstring::npos) << r.trace;
    }
}

TEST_F(PelcoDDeviceTest, StopStopsPanAndTiltAndOnlyTheMovingLensAxes) {
    WritesFailWithoutALink();
    // Only this lens axis has something to stop. Focus and iris must keep 0 rather than receive a
    // stop, while pan and tilt get one even though they were at rest.
    Axis(2).command = 4;  // zoom moving, focus and iris at rest
    const Request r = Process({0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01});
    EXPECT_EQ(r.answer, (Bytes{0xFF, 0x01, 0x00, 0x01}));
    EXPECT_EQ(Axis(2).command.load(), 1);
    EXPECT_EQ(Axis(3).command.load(), 0);
    EXPECT_EQ(Axis(4).command.load(), 0);
    EXPECT_EQ(Axis(0).command.load(), 1);
    EXPECT_EQ(Axis(1).command.load(), 1);
    EXPECT_NE(r.trace.find(L"<ZoomStop><TiltStop><PanStop>"), std::wstring::npos) << r.trace;
    EXPECT_EQ(r.trace.find(L"FocusStop"), std::wstring::npos);
}

// Command byte 1 bit 0x02 is iris open and command byte 2 bit 0x80 is focus far. Both frames also
// carry the pan-left bit 0x04 with speed 0x20, to prove that an open menu keeps the pan from
// starting.
TEST_F(PelcoDDeviceTest, MenuTurnsIrisIntoMenuKeysAndFocusFarHidesIt) {
    WritesFailWithoutALink();
    SetMenuShown(true);
    // Iris open: menu enter; pan bits are ignored, pan and tilt stop.
    Request r = Process(nlx_test::WithSum({0xFF, 0x01, 0x02, 0x04, 0x20, 0x00}));
    EXPECT_NE(r.trace.find(L"<OnScreenMenuEnter>"), std::wstring::npos) << r.trace;
    int32_t pending = 0;
    camera.GetPendingMenuCommand(pending);
    EXPECT_EQ(pending, 4);
    EXPECT_EQ(Axis(0).command.load(), 1);
    // Focus far: the menu goes, no axis moves.
    SetMenuShown(true);
    // The first frame left a stop (1) here. Back at 0, the axis shows whether the second frame
    // gave any command at all, be it a move or a stop.
    Axis(0).command = 0;
    r = Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x84, 0x20, 0x00}));
    EXPECT_EQ(r.status, NLX_STATUS_OK);
    ASSERT_GE(r.trace.size(), 18u);
    // The tag is 18 characters long and must end the trace: nothing may be traced after it,
    // neither a stop nor a move.
    EXPECT_EQ(r.trace.substr(r.trace.size() - 18), L"<HideOnScreenMenu>") << r.trace;
    EXPECT_EQ(Axis(0).command.load(), 0);
    EXPECT_EQ(Axis(3).command.load(), 0);
    EXPECT_FALSE(r.answer.empty());
}

TEST_F(PelcoDDeviceTest, AddressFilter) {
    struct Case {
        Bytes frame;
        bool answered;
        uint8_t answerAddress;
    };
    const Case cases[] = {
        // A standard command for another camera: ignored.
        {nlx_test::WithSum({0xFF, 0x02, 0x00, 0x04, 0x20, 0x00}), false, 0},
        // A query for another camera is answered under our own address.
        {nlx_test::WithSum({0xFF, 0x07, 0x00, 0x45, 0x00, 0x00}), true, 1},
        // The configuration byte passes on 254, not on another address.
        {nlx_test::WithSum({0xFF, 0xFE, 0x00, 0x0F, 0x00, 0x00}), true, 1},
        {nlx_test::WithSum({0xFF, 0x05, 0x00, 0x0F, 0x00, 0x00}), false, 0},
    };
    for (const Case& c : cases) {
        // Without this the last row could pass on the message that the first row logged.
        log.Clear();
        const Request r = Process(c.frame);
        // An ignored frame is not an error: the status is OK either way, so only the missing
        // answer and the log entry tell the two outcomes apart.
        EXPECT_EQ(r.status, NLX_STATUS_OK);
        EXPECT_EQ(!r.answer.empty(), c.answered);
        if (c.answered)
            EXPECT_EQ(r.answer[1], c.answerAddress);
        else
            EXPECT_TRUE(log.Contains(L"PelcoD - Ignoring non-broadcast message to camera"));
    }
}

TEST_F(PelcoDDeviceTest, BadFramesAreRefusedWithoutAnAnswer) {
    log.ExpectErrors();
    // Each row breaks one check. The first keeps the right sum and changes only the sync byte, the
    // second is one above the correct 0x25, and the third ends after four of seven bytes.
    const Bytes cases[] = {
        {0xFE, 0x01, 0x00, 0x04, 0x20, 0x00, 0x25},  // sync
        {0xFF, 0x01, 0x00, 0x04, 0x20, 0x00, 0x26},  // checksum
        {0xFF, 0x01, 0x00, 0x04},                    // short
    };
    for (const Bytes& frame : cases) {
        const Request r = Process(frame);
        EXPECT_NE(r.status, NLX_STATUS_OK);
        EXPECT_TRUE(r.answer.empty());
    }
    EXPECT_TRUE(log.Contains(L"PelcoD - Mismatched checksum: theirs/ours 0x26/0x25"));
}

TEST_F(PelcoDDeviceTest, QueryAnswersTheModelAndVersion) {
    uint8_t field[15];
    NLX_MessagePelcoD::FillModelField(9, 3, 10, 0, field);
    EXPECT_EQ(std::string(field, field + 15), "QZ720HDH.264" + std::string("3:0"));
    NLX_MessagePelcoD::FillModelField(99, 3, 10, 0, field);
    EXPECT_EQ(std::string(field, field + 12), "QZ720??H.264");
    NLX_MessagePelcoD::FillModelField(31, 1, 2, 3, field);
    EXPECT_EQ(std::string(field, field + 15), "QZ720P-RTII 123");

    const Request r = Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x45, 0x00, 0x00}));
    ASSERT_EQ(r.answer.size(), 18u);
    EXPECT_EQ(r.answer[0], 0xFF);
    // 01+00+45 = 46 from the request. The loop then adds the address and the 15 text bytes,
    // indexes 1 to 16, leaving out the sync byte and the checksum itself.
    uint32_t sum = 0x46;  // the request checksum seeds it
    for (size_t i = 1; i < 17; ++i) sum += r.answer[i];
    EXPECT_EQ(r.answer[17], sum & 0xFFu);
}

TEST_F(PelcoDDeviceTest, ExtendedAnswers) {
    for (auto [setting, value] :
         {std::pair{NLX_CS_OverlayOffsetX, 11}, std::pair{NLX_CS_OverlayOffsetY, 5},
          std::pair{NLX_CS_OverlayReticle, 3}}) {
        camera.GetSetting(setting).value = value;
        camera.GetSetting(setting).readState = 0;
    }
    struct Case {
        Bytes request;  // without its checksum
        Bytes answer;   // without its checksum
    };
    // The overlay word is 11<<10 | 5<<5 | 3<<2 = 2C00 + A0 + 0C = 2CAC.
    const Case cases[] = {
        // Overlay status: H 11, V 5, R 3 packed as 0x2CAC.
        {{0xFF, 0x01, 0x00, 0xAB, 0x00, 0x00}, {0xFF, 0x01, 0x00, 0xAD, 0x2C, 0xAC}},
        // Go to preset 0x21 answers and moves nothing.
        {{0xFF, 0x01, 0x00, 0x07, 0x00, 0x21}, {0xFF, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        const Request r = Process(nlx_test::WithSum(c.request));
        ASSERT_FALSE(r.answer.empty());
        // A three-byte expectation stands for a general response: its sync, address and alarm byte
        // are compared and the checksum is left out. Longer ones are extended answers and must
        // match in full.
        if (c.answer.size() == 3)
            EXPECT_EQ(Bytes(r.answer.begin(), r.answer.begin() + 3), c.answer);
        else
            EXPECT_EQ(r.answer, nlx_test::WithSum(c.answer));
    }
}

// The position word spreads the magnification over 0 to 65535 in proportion to the maximum. At
// 30x, 1.00x is 65535/30, about 2185, the lowest word accepted; 0x0CCD = 3277 gives 3277 * 30 /
// 65535 = 1.5x, stored as 150.
TEST_F(PelcoDDeviceTest, ZoomPositionsFollowTheKnownRange) {
    // Set 0: limited to 1.00x. Get at 30x: the top of the word.
    log.ExpectErrors();
    Request r = Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x4F, 0x00, 0x00}));
    EXPECT_EQ(r.status, NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"PelcoD - Limiting zoom to minimum of 2185"));
    EXPECT_EQ(Axis(2).command.load(), 3);
    EXPECT_EQ(Axis(2).commandValue.load(), 100);
    // The magnification is traced as a decimal number.
    r = Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x4F, 0x0C, 0xCD}));
    EXPECT_EQ(Axis(2).commandValue.load(), 150);
    EXPECT_NE(r.trace.find(L"<ZoomPosSet=3277><1.5x>"), std::wstring::npos) << r.trace;
    Axis(2).position = 3000;
    r = Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x55, 0x00, 0x00}));
    EXPECT_EQ(r.answer, nlx_test::WithSum({0xFF, 0x01, 0x00, 0x5D, 0xFF, 0xFF}));
    // No known maximum: the set moves nothing and fails, the get answers 0.
    camera.GetCameraParameters()->zoomTeleMagnification = 0;
    // Clears the go-to command left by the sets above, so that a 0 afterwards proves the refused
    // set never reached the axis.
    Axis(2).command = 0;
    r = Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x4F, 0x80, 0x00}));
    EXPECT_EQ(r.status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(r.answer.empty());
    EXPECT_EQ(Axis(2).command.load(), 0);
    r = Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x55, 0x00, 0x00}));
    EXPECT_EQ(r.answer, nlx_test::WithSum({0xFF, 0x01, 0x00, 0x5D, 0x00, 0x00}));
}

TEST_F(PelcoDDeviceTest, ParameterScaledSettingsAreAnsweredOnACameraWithoutParameters) {
    // A learn camera has no parameters until it knows its model: each of
    // these still gets the general response, and its axis command fails.
    NLX_CameraLearn bare(NLX_PROTOCOL_PELCO_D);
    // The premise of the test: with parameters present, the frames below would take the ordinary
    // path and prove nothing about the missing ones.
    ASSERT_EQ(bare.GetCameraParameters(), nullptr);
    // The fixture gave address 1 to its own camera only; this one needs it too, or the address
    // filter would drop the frames.
    bare.GetDeviceProperties()->SetMultiDropId(1);
    log.ExpectErrors();
    const Bytes frames[] = {
        {0xFF, 0x01, 0x00, 0x75, 0x04, 0x80},  // exposure compensation set
        {0xFF, 0x01, 0x00, 0x3F, 0x00, 0x80},  // gain position
        {0xFF, 0x01, 0x00, 0x71, 0x04, 0x80},  // brightness set
        {0xFF, 0x01, 0x00, 0x7D, 0x00, 0x80},  // iris position
    };
    for (const Bytes& frame : frames) {
        const Bytes request = nlx_test::WithSum(frame);
        const Request r = Process(bare, request);
        EXPECT_EQ(r.status, NLX_STATUS_OK) << int(frame[3]);
        // The answer's last byte is the request's own checksum, which WithSum put at the end of
        // the frame.
        EXPECT_EQ(r.answer, (Bytes{0xFF, 0x01, 0x00, request.back()})) << int(frame[3]);
    }
    // The held request points to the local camera, which is destroyed at the end of this body,
    // before the fixture's destructor would release the request.
    Release();
}

// Format 13 goes out as code 3, which carries no PsF mark. The name must therefore come from the
// camera's own format value and not from looking the code up again.
TEST_F(PelcoDDeviceTest, VideoFormatGetNamesAPsfFormatByItsOwnName) {
    NLX_CameraSettingRecord& format = camera.GetSetting(NLX_CS_VideoOutputFormat);
    format.value = 13;
    format.readState = 0;
    const Request r = Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x81, 0x00, 0x00}));
    EXPECT_EQ(r.answer, nlx_test::WithSum({0xFF, 0x01, 0x00, 0x83, 0x00, 0x03}));
    ASSERT_NE(r.response, nullptr);
    const std::wstring trace = r.response->GetTraceText();
    EXPECT_NE(trace.find(L"<VideoOutputFormatGet><1080i/50 (PsF)>"), std::wstring::npos) << trace;
}

TEST_F(PelcoDDeviceTest, SetPresetWhileATourIsProgrammedAppendsTheEntry) {
    WritesFailWithoutALink();
    // Pattern start 2, set preset 5 (dwell 0: 10 s), then preset 60 (special).
    Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x1F, 0x00, 0x02}));
    // Numbers on the wire start at 1 and the stored ones at 0: pattern 2 is edit index 1, and
    // preset 5 below is stored as 4.
    EXPECT_EQ(camera.GetTours().editIndex.load(), 1);
    Request r = Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x03, 0x00, 0x05}));
    EXPECT_EQ(r.status, NLX_STATUS_OK);
    EXPECT_NE(r.trace.find(L"<SavePreset><5>"), std::wstring::npos) << r.trace;
    r = Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x03, 0x00, 60}));
    EXPECT_NE(r.trace.find(L"<SetBlockCameraDefaults>"), std::wstring::npos) << r.trace;
    const NLX_CameraTour& edit = camera.GetTours().edit;
    // Preset 60 was carried out as a special function, so only preset 5 became an entry of the
    // tour.
    ASSERT_EQ(edit.entryCount, 1);
    EXPECT_EQ(edit.entries[0].preset, 4);
    EXPECT_EQ(edit.entries[0].dwell, 10);
    EXPECT_TRUE(log.Contains(L"PelcoD - Preset store requested by"));
}

TEST_F(PelcoDDeviceTest, MaxAgcStepsWithinItsRangeAndResetsToItsMiddle) {
    WritesFailWithoutALink();
    struct Case {
        int32_t current;
        uint32_t command;
        int32_t expected;  // -1: no change asked for
    };
    int32_t low = 0, high = 0;
    camera.GetMaxAgcRange(low, high);
    // The command travels in the first data byte: 1 resets, 2 steps up, 3 steps down. A step is
    // 17, and the reset goes to the rounded-up middle; a range of 0 to 255 would give 0 + 256/2 =
    // 128.
    const Case cases[] = {
        {low, 2, low + 17},  // up acts at the minimum
        {high, 2, -1},       // and not at the maximum
        {low, 3, -1},        // down does not act at the minimum
        {low, 1, low + (high - low + 1) / 2},
    };
    for (const Case& c : cases) {
        NLX_CameraSettingRecord& agc = camera.GetSetting(NLX_CS_MaximumAgc);
        agc.value = c.current;
        // -1 means that no change is waiting. It is restored for each row, or the value asked for
        // by the row before would still be there.
        agc.pending = -1;
        Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x2F, static_cast<uint8_t>(c.command), 0x00}));
        EXPECT_EQ(agc.pending.load(), c.expected) << c.current << " " << c.command;
    }
}

TEST_F(PelcoDDeviceTest, ConfigurationByteChangesTheLinkOnlyAfterTheAnswerIsWritten) {
    // 254, address 7, Cohu, on device 1.
    const Request r = Process(nlx_test::WithSum({0xFF, 0xFE, 0x00, 0x0F, 0x07, 0x04}));
    EXPECT_EQ(r.status, NLX_STATUS_OK);
    EXPECT_NE(r.trace.find(L"<SetConfigByte><Address=7><Protocol=Cohu>"), std::wstring::npos)
        << r.trace;
    ASSERT_EQ(r.answer.size(), 4u);
    EXPECT_EQ(r.answer[1], 1);
    // Runs whatever is queued before looking. Otherwise the old address could still be there
    // merely because the worker had not got to the change yet.
    nlx_test::DrainWorker();
    EXPECT_EQ(camera.GetDeviceProperties()->GetMultiDropId(), 1u);
    // Reports the response as written, which is what releases the change. The answer itself still
    // went out under address 1, so the sender hears it on the link settings it used.
    r.response->NotifyCallback(0, 100, NLX_STATUS_OK);
    nlx_test::DrainWorker();
    EXPECT_EQ(camera.GetDeviceProperties()->GetMultiDropId(), 7u);
    EXPECT_EQ(camera.GetDeviceProperties()->GetSerialProtocol(), NLX_PROTOCOL_COHU);
    EXPECT_TRUE(log.Contains(L"PelcoD - Address and protocol change requested by"));

    // An address above 254 is refused and nothing is answered.
    log.ExpectErrors();
    const Request refused = Process(nlx_test::WithSum({0xFF, 0xFE, 0x00, 0x0F, 0xFF, 0x04}));
    EXPECT_TRUE(refused.answer.empty());
    EXPECT_TRUE(log.Contains(L"PelcoD - Invalid camera address '255'"));
}

TEST_F(PelcoDDeviceTest, RemoteResetRebootsOnceTheAnswerIsWritten) {
    // The same code 0x0F that sets the configuration byte when sent to 254 is a remote reset when
    // sent to the camera's own address.
    const Request r = Process(nlx_test::WithSum({0xFF, 0x01, 0x00, 0x0F, 0x00, 0x00}));
    ASSERT_EQ(r.answer.size(), 4u);
    nlx_test::DrainWorker();
    EXPECT_FALSE(camera.IsRebooting());
    r.response->NotifyCallback(0, 100, NLX_STATUS_OK);
    nlx_test::DrainWorker();
    EXPECT_TRUE(camera.IsRebooting());
    EXPECT_TRUE(log.Contains(L"PelcoD - Remote reset requested by"));
}

TEST_F(PelcoDDeviceTest, PassThroughAcknowledgement) {
    SetOwn(3);
    NLX_Message* created = nullptr;
    NLX_MessagePelcoD::Create(0x4001, created);
    auto* request = dynamic_cast<NLX_MessagePelcoD*>(created);
    request->SetDevice(&camera);
    auto* reply = dynamic_cast<NLX_MessagePelcoD*>([] {
        NLX_Message* m = nullptr;
        NLX_MessagePelcoD::Create(0x4001, m);
        return m;
    }());
    EXPECT_EQ(request->AcknowledgePassThrough(reply), NLX_STATUS_OK);
    // No frame was received, so there is no request checksum to build on: the last byte is just
    // address plus alarm, 3 + 0.
    EXPECT_EQ(nlx_test::Frame(*reply), (Bytes{0xFF, 0x03, 0x00, 0x03}));
    // Neither message went through Process, so the fixture doesn't hold them and the test must
    // release both.
    reply->Release();
    request->Release();
}

TEST_F(PelcoDDeviceTest, SpecialPresetsActAndOtherNumbersAreNotSpecial) {
    WritesFailWithoutALink();
    nlx_test::TestPhysical message;
    message.SetDevice(&camera);
    NLX_CameraSettingRecord& defog = camera.GetSetting(NLX_CS_DefogMode);
    defog.value = 2;  // auto -> off
    EXPECT_EQ(NLX_MessagePelcoD::HandleSpecialPreset(message, 70), NLX_STATUS_OK);
    EXPECT_EQ(defog.pending.load(), 0);
    // Set by hand, because without a link the pending "off" never becomes the current value, and
    // the toggle decides by the current value.
    defog.value = 0;  // off -> on
    EXPECT_EQ(NLX_MessagePelcoD::HandleSpecialPreset(message, 70), NLX_STATUS_OK);
    EXPECT_EQ(defog.pending.load(), 1);
    EXPECT_EQ(message.GetTraceText(), L"<DefogToggle=Off><DefogToggle=On>");
    // Not found is how a caller learns that the number is an ordinary preset, as opposed to a
    // special one that was carried out or failed.
    EXPECT_EQ(NLX_MessagePelcoD::HandleSpecialPreset(message, 12), NLX_STATUS_NOT_FOUND);
}

}  // namespace
