// The factory tests: preset positions and the tilt angle through text
// files, the burn-in tour, the reboot loop, preset names, motor power, tilt
// limits, heaters, block-camera commands, interface and temperature
// queries, saved sensor-log options and the boot mode.

#include <atomic>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "camera/CameraSettings.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Timestamp.h"
#include "core/UIServices.h"
#include "devtest/CameraDeveloperTest.h"
#include "devtest/PresetPositionFile.h"
#include "protocols-other/MessageSonyVisca.h"

namespace {

// Runs one factory test on the thread of a DeveloperTestThread: RunFactoryTest switches on the
// test number and either calls the camera directly or hands over to a step method. Device messages
// go out under an NLX_TestMessageParent, and its completion sets m_condition, the same condition
// that an answered prompt sets, so a test waits for one thing at a time. Moves are started and
// then polled through WaitUntilStopped before a position is saved. The text files link tests in
// pairs: 1100 writes what 1101 reads, and 1108 writes what 1109 reads. The open-ended loops look
// at IsShutdownRequested in each round, which is how a stop reaches them.
constexpr int32_t kPan = NLX_CameraParameters::kPan;
constexpr int32_t kTilt = NLX_CameraParameters::kTilt;
constexpr int32_t kZoom = NLX_CameraParameters::kZoom;
constexpr int32_t kFocus = 3;
constexpr int32_t kIris = 4;
// The command values for Axis and Axes. A go-to carries its target position in the value; a move
// passes 0 there and needs a later stop command to end it.
constexpr int32_t kStop = 1;
constexpr int32_t kGoTo = 3;
constexpr int32_t kMove = 4;
// The largest 16-bit value, passed as the speed of the go-to commands and of the iris move.
constexpr int32_t kFull = 65535;
constexpr int32_t kInterfaceStatusGet = 303;
constexpr int32_t kKModelCamera = 18;
constexpr int32_t kInternalCameraProtocol = 19;

// The reboot loop's counters, for the whole program run.
std::atomic<uint32_t> g_reboots{0};
// Counts reboots that did not complete within the wait. One that was then cancelled successfully
// also counts in g_reboots; one whose cancel timed out too counts here alone, as the loop is left
// before the other counter moves.
std::atomic<uint32_t> g_rebootTimeouts{0};

// A position or name counts as read once it is no longer waiting for a read.
bool IsSettingRead(int32_t state) {
    return !NLX_HasNoValueYet(state);
}

bool IsRefreshing(int32_t state) {
    // The wait ends on a state outside these three, so an error code ends it just as a good read
    // does.
    return state == NLX_STATUS_COM_READ_STATUS_NOT_READ ||
           state == NLX_STATUS_COM_READ_STATUS_IN_PROGRESS ||
           state == NLX_STATUS_COM_READ_STATUS_DELAYED;
}

// One raw command for the block camera, found by test number. The bytes must not contain 0xFF,
// because SendBlockCommand stops at that value.
struct BlockCommand {
    uint32_t test;
    uint8_t bytes[4];
    const wchar_t* refusal;
};

// Each test number that RunFactoryTest passes to RunBlockCommand needs a row here, since the row
// is used without a check that one was found.
const BlockCommand kBlockCommands[] = {
    {1114,
     {0x01, 0x04, 0x15, 0x03},
     L"The block camera commands are only supported when using the Sony VISCA protocol"},
    {1118,
     {0x01, 0x70, 0xEE, 0xEE},
     L"The block camera reset command is only supported when using the Sony VISCA protocol "
     L"with a \"K\" model internal camera"},
    {1119,
     {0x01, 0x70, 0xEF, 0xEF},
     L"The block camera reset command is only supported when using the Sony VISCA protocol "
     L"with a \"K\" model internal camera"},
    {1120,
     {0x01, 0x04, 0x18, 0x01},
     L"The block camera one push focus command is only supported when using the Sony VISCA "
     L"protocol"},
};

// One step of test 1116. The first four fields are compared with the camera's saved options to
// find the current step; the text serves the log alone.
struct SensorLogSet {
    bool enabled;
    int32_t flags;
    int32_t units;
    uint32_t value;
    const wchar_t* text;
};

// The order is the order of the steps, and the last row leads back to the first. No two rows may
// agree in the four compared fields: the search takes the first match, so the steps after the
// second of two equal rows would never be reached.
const SensorLogSet kSensorLogSets[] = {
    {true, 9, NLX_TIMESPAN_MINUTES, 3,
     L"Change to logging power consumption and base temperature every 3 minutes"},
    {true, 9, NLX_TIMESPAN_SECONDS, 5,
     L"Change to logging power consumption and base temperature every 5 seconds"},
    {true, 16, NLX_TIMESPAN_SECONDS, 1, L"Change to logging base accelerometer 1 second"},
    {false, 0, NLX_TIMESPAN_MINUTES, 3, L"Disable sensor logging"},
};

}  // namespace

// ---- prompts on the user-interface thread

// A question posted to the user-interface thread; the test may stop waiting
// for it, after which it is not shown (or its answer goes nowhere).
struct DeveloperTestPrompt {
    // Guards the fields below, which the test thread and the user-interface thread share.
    std::mutex lock;
    // The waiting test's condition, not owned. Null means that the test has stopped waiting and
    // its condition must not be touched again.
    NLX_Condition* wake;
    bool answered = false;
    int answer = 0;
    // For a file question: whether the user picked a file. The path counts only when this is true.
    bool chosen = false;
    std::wstring path;
};

// Posts the question, then sleeps until it is answered or a stop is requested. The prompt is
// shared between both threads, so whichever finishes last releases it.
bool DeveloperTestThread::AskOnUIThread(std::function<void(DeveloperTestPrompt&)> ask,
                                        std::shared_ptr<DeveloperTestPrompt>& prompt) {
    NLX_UIServices* services = NLX_GetUIServices();
    if (services == nullptr)
        return false;
    prompt = std::make_shared<DeveloperTestPrompt>();
    prompt->wake = &m_condition;
    // Clears a signal left from an earlier wait. A stop request lost by this is still seen,
    // because the loop below checks the flag before it first waits.
    m_condition.Reset();
    const bool posted = services->PostToUIThread([prompt, ask = std::move(ask)] {
        {
            std::lock_guard<std::mutex> hold(prompt->lock);
            // The test gave up while the question was still queued, so it is not shown.
            if (prompt->wake == nullptr)
                return;
        }
        // The question fills a local prompt with the lock free. Holding the lock while a dialog is
        // open would keep the test thread from noticing a stop until the user answered.
        DeveloperTestPrompt answer;
        ask(answer);
        std::lock_guard<std::mutex> hold(prompt->lock);
        prompt->answered = true;
        prompt->answer = answer.answer;
        prompt->chosen = answer.chosen;
        prompt->path = std::move(answer.path);
        // The pointer is checked again because the test may have left during the question. Setting
        // the condition under the lock keeps the test from leaving between the check and the call.
        if (prompt->wake != nullptr)
            prompt->wake->Set();
    });
    if (!posted)
        return false;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(prompt->lock);
            // An answer and a stop may arrive together; the answer then wins, as the result is the
            // answered flag and not the reason for waking.
            if (prompt->answered || IsShutdownRequested()) {
                // Must happen under the lock before returning: from here on a late answer finds
                // null and leaves the condition alone.
                prompt->wake = nullptr;
                m_condition.Reset();
                return prompt->answered;
            }
        }
        // The wait has no time limit, so it depends on both the answer and a stop request setting
        // the condition. The reset comes before the next look at the flags, so a signal that
        // arrives after it is not lost.
        m_condition.Wait(NLX_INFINITE);
        m_condition.Reset();
    }
}

int DeveloperTestThread::AskYesNo(const wchar_t* text) {
    std::shared_ptr<DeveloperTestPrompt> prompt;
    // The closure takes its own copy of the text, because it may still be queued or running after
    // this method has returned on a stop.
    const std::wstring question = text;
    if (!AskOnUIThread(
            [question](DeveloperTestPrompt& answer) {
                answer.answer = NLX_GetUIServices()->MessageBox(question, L"",
                                                                NLX_MB_YESNO | NLX_MB_ICONWARNING);
            },
            prompt))
        return NLX_IDCANCEL;
    // Read without the lock: a true result means that the closure has already stored its answer,
    // and it stores just once.
    return prompt->answer;
}

std::wstring DeveloperTestThread::ChooseFile(bool save) {
    std::wstring path;
    // With a parameter present the user is not asked, which lets the file tests run unattended.
    if (!m_parameters.empty()) {
        m_parameters[0].GetUnicodeString(path);
        return path;
    }
    std::shared_ptr<DeveloperTestPrompt> prompt;
    if (!AskOnUIThread(
            [save](DeveloperTestPrompt& answer) {
                answer.chosen = NLX_GetUIServices()->ChooseFile(save, L"txt", answer.path);
            },
            prompt) ||
        !prompt->chosen)
        return path;
    // A cancelled dialog, a stop and a missing user interface gave an empty path above; callers
    // treat that as nothing to do.
    return prompt->path;
}

// ---- shared steps

bool DeveloperTestThread::WaitUntilStopped() {
    // Polls every 250 ms until pan, tilt and zoom have no write pending and a position that has
    // been read. There is no time limit, so a camera that never settles holds the test until a
    // stop is requested.
    while (!IsShutdownRequested()) {
        const NLX_CameraAxis* axes = m_camera->GetAxisStates();
        // Without axis states there is nothing to poll, and the caller goes on as if the camera
        // stood still.
        if (axes == nullptr)
            return true;
        bool stopped = true;
        for (int32_t axis : {kPan, kTilt, kZoom})
            stopped = stopped && !NLX_IsWritePending(axes[axis].writeState.load()) &&
                      IsSettingRead(axes[axis].readState.load());
        if (stopped)
            return true;
        NLX_LOG(NLX_LOG_INFO, L"Waiting for camera to finish moving");
        if (Pause(250))
            return false;
    }
    return false;
}

NLX_Status DeveloperTestThread::SendBlockCommand(const uint8_t* bytes, size_t count) {
    auto parent = std::make_unique<NLX_TestMessageParent>(m_condition);
    NLX_Message* message = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(m_camera, NLX_MSG_VISCA_RAW, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Stops at the count, at 32 bytes or at the first 0xFF, the byte that ends a VISCA packet. The
    // row for test 1114, 01 04 15 03, is appended whole.
    for (size_t i = 0; i < count && i < 32 && bytes[i] != 0xFF; ++i)
        message->AppendRequestArgUInt(bytes[i]);
    message->SetResponsesExpected(1);
    message->SetRetryLimit(1);
    status = RunChild(parent, message, 500);
    // The message is still the parent's child only after success. After a failure it is already
    // gone, and after a time-out or stop the parent is null, so neither may be touched.
    if (status == NLX_STATUS_OK)
        FinishChild(*parent, message);
    return status;
}

NLX_Status DeveloperTestThread::SendQuery(int32_t messageId, int milliseconds) {
    auto parent = std::make_unique<NLX_TestMessageParent>(m_condition);
    NLX_Message* message = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(m_camera, messageId, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    message->SetResponsesExpected(1);
    message->SetRetryLimit(1);
    // The reply's values are not passed on; the caller learns only whether the query completed.
    status = RunChild(parent, message, milliseconds);
    if (status == NLX_STATUS_OK)
        FinishChild(*parent, message);
    return status;
}

NLX_Status DeveloperTestThread::SendCohuQueries(
    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> passes,
    std::initializer_list<const wchar_t*> logs) {
    // Walks beside the passes, one log line for each, so the caller must give at least as many log
    // lines as passes.
    auto text = logs.begin();
    for (const auto& [command, trace] : passes) {
        NLX_LOG(NLX_LOG_INFO, L"%S", *text++);
        // Created anew in each pass, because a time-out or stop abandons the parent and leaves the
        // pointer null.
        auto parent = std::make_unique<NLX_TestMessageParent>(m_condition);
        const NLX_Status status = SendCohuCommand(parent, command, trace, 500, nullptr);
        // The first failure ends the sequence; later queries are not sent.
        if (status != NLX_STATUS_OK)
            return status;
    }
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::Refuse(const wchar_t* text) {
    NLX_LOG(NLX_LOG_ERROR, L"%S", text);
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

// ---- the tests

NLX_Status DeveloperTestThread::RunFactoryTest() {
    NLX_LOG(NLX_LOG_INFO, L"Factory tests");
    // The protocol decides which commands are allowed: most cases that need a certain protocol log
    // an error and return before anything is sent.
    const int32_t protocol = m_camera->GetMessageProtocol();
    const bool cohu = protocol == NLX_PROTOCOL_COHU;
    switch (m_test) {
        case 1100:
            return CapturePresetPositions();
        case 1101:
            return ProgramPresetPositions();
        case 1102:
            return RunBurnInTour();
        case 1106:
            return RunRebootLoop();
        case 1107:
            return ResetPresetNames();
        case 1108:
            return CaptureTiltAngle();
        case 1109:
            return ReloadTiltAngle();
        case 1110:
            NLX_LOG(NLX_LOG_ERROR, L"Toggling motor power");
            if (protocol != NLX_PROTOCOL_KVX && !cohu)
                return Refuse(
                    L"The motor power toggle command is only supported when using the KVX or "
                    L"Cohu protocols");
            m_camera->ToggleMotorPower();
            Pause(100);
            return NLX_STATUS_OK;
        case 1111:
        case 1112:
            // One method serves both numbers: 1112 sets the limit and 1111 clears it.
            return SetTiltLimit(m_test == 1112);
        case 1113:
            if (!cohu)
                return Refuse(
                    L"The temperature commands are only supported when using the Cohu protocol");
            return SendCohuQueries(
                {{L"mTS", L"<GetTemperatureStandard>"}, {L"#WZCg", L"<GetCameraInterfaceStatus>"}},
                {L"Using standard temperature command",
                 L"Using advanced camera interface query command"});
        case 1114:
        case 1118:
        case 1119:
        case 1120:
            return RunBlockCommand();
        case 1115:
            return RunInterfaceStatusLoop();
        case 1116:
            return StepSensorLogOptions();
        case 1117:
            NLX_LOG(NLX_LOG_INFO, L"Setting boot mode to no-home-search factory/debug option");
            m_camera->SetBootMode(4);
            Pause(1000);
            return NLX_STATUS_OK;
        case 1121:
            // Unlike test 1113, another protocol is not refused here; the generic heater message
            // is sent instead.
            if (!cohu) {
                NLX_LOG(NLX_LOG_INFO, L"Using generic heater power get command");
                return SendQuery(NLX_MESSID_HEATER_POWER_GET, 500);
            }
            return SendCohuQueries(
                {{L"L?", L"<GetLatchStatus>"}, {L"#WZCg", L"<GetCameraInterfaceStatus>"}},
                {L"Using standard latch status command",
                 L"Using advanced camera interface query command"});
        case 1122:
        case 1123:
            NLX_LOG(NLX_LOG_INFO, L"%S",
                    m_test == 1122 ? L"Sending heater on command" : L"Sending heater off command");
            // The heater takes 1 for on and 2 for off, not 0.
            m_camera->SetHeaterPower(m_test == 1122 ? 1 : 2);
            return NLX_STATUS_OK;
        case 1124: {
            if (!cohu)
                return Refuse(
                    L"The camera heater toggle command can only be sent using the cohu protocol");
            NLX_LOG(NLX_LOG_INFO, L"Sending Cohu heater toggle command");
            auto parent = std::make_unique<NLX_TestMessageParent>(m_condition);
            return SendCohuCommand(parent, L"L4", L"<ToggleHeater>", 500, nullptr);
        }
        case 1125:
        case 1126:
            // Sends the same heater command again about every 15 seconds until a stop is
            // requested. The result of the pause is not needed, as the loop condition sees the
            // stop.
            while (!IsShutdownRequested()) {
                NLX_LOG(NLX_LOG_INFO, L"%S",
                        m_test == 1125 ? L"Sending heater on command then waiting 15 seconds ..."
                                       : L"Sending heater off command then waiting 15 seconds ...");
                m_camera->SetHeaterPower(m_test == 1125 ? 1 : 2);
                m_camera->Refresh(3);
                Pause(15000);
            }
            return NLX_STATUS_OK;
        // A number without a case, such as 1103, does nothing beyond the log line and reports
        // success.
        default:
            return NLX_STATUS_OK;
    }
}

NLX_Status DeveloperTestThread::CapturePresetPositions() {
    NLX_LOG(NLX_LOG_INFO, L"Capture first 4 preset positions to preset position file");
    const std::wstring path = ChooseFile(true);
    // Checked before the first move, so a cancelled choice leaves the camera where it is.
    if (path.empty())
        return NLX_STATUS_OK;
    std::string text;
    for (int32_t i = 0; i < 4; ++i) {
        m_camera->GotoPreset(i);
        NLX_LOG(NLX_LOG_INFO, L"Refreshing pan/tilt/zoom positions from camera");
        const NLX_CameraAxis* axes = m_camera->GetAxisStates();
        // The preset's number is waited for too: written before the device
        // reports it, it would be -1, a line that no program step reads.
        const NLX_CameraSettingRecord& current = m_camera->GetSetting(NLX_CS_CurrentPreset);
        // Reading the positions before the refresh is over would write those of an earlier place.
        // The null check on the axis states comes first because the later conditions index them.
        while (axes != nullptr && !IsShutdownRequested() &&
               (IsRefreshing(axes[kPan].readState.load()) ||
                !IsSettingRead(axes[kTilt].readState.load()) ||
                !IsSettingRead(axes[kZoom].readState.load()) ||
                !IsSettingRead(current.readState.load()))) {
            NLX_LOG(NLX_LOG_INFO, L"Waiting for pan/tilt/zoom refresh to complete");
            Pause(250);
        }
        // One line per preset, such as "1: 1500 -300 200" for index 1, pan 15.00, tilt -3.00 and
        // zoom 2.00, in hundredths. The index prints unsigned, so -1 would come out as 4294967295.
        text +=
            NLX_Format("%u: %d %d %d\n", static_cast<uint32_t>(m_camera->GetCurrentPresetIndex()),
                       m_camera->GetPanPosition(), m_camera->GetTiltPosition(),
                       m_camera->GetZoomMagnification());
        // Leaves the loop but not the method: the lines gathered so far are still written to the
        // file.
        if (IsShutdownRequested())
            break;
    }
    // A failed write is traced, but the test still returns success.
    NLX_TRACED(NLX_WriteSmallTextFile(path, text));
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::ProgramPresetPositions() {
    NLX_LOG(NLX_LOG_INFO, L"Set camera presets from preset positions in file");
    const std::wstring path = ChooseFile(false);
    // An optional second parameter, a 32-bit integer, changes the on-screen labels: non-zero gives
    // mode 3 and zero gives mode 2, the same for the four labels. Without it, or with another
    // type, the labels and ID lines stay as they are.
    if (m_parameters.size() >= 2 && m_parameters[1].GetType() == NLX_VARIANT_INT32) {
        int32_t flag = 0;
        m_parameters[1].GetInteger(flag);
        const int32_t mode = flag != 0 ? 3 : 2;
        m_camera->SetIdLineEnable(0, 0);
        m_camera->SetIdLineEnable(1, 0);
        m_camera->SetCompassLabel(mode);
        m_camera->SetPositionLabel(mode);
        m_camera->SetPresetLabel(mode);
        m_camera->SetZoneSectorLabel(mode);
    }
    NLX_PresetFileContent content;
    std::string bytes;
    // A missing or unreadable file does not end the test: the content stays as constructed, and
    // the contrast command and the diagnostics below still follow.
    if (!path.empty() && NLX_ReadSmallTextFile(path, bytes) == NLX_STATUS_OK) {
        content = NLX_ParsePresetFile(bytes);
        // Bad lines are reported and skipped; the valid positions of the same file are still
        // programmed.
        for (const NLX_PresetFileContent::Fault& fault : content.faults) {
            if (fault.badIndex)
                NLX_LOG(NLX_LOG_ERROR, L"Skipping invalid preset index %u", fault.index);
            else
                NLX_LOG(NLX_LOG_ERROR, L"Skipping invalid line");
        }
    }
    m_camera->SendContrastCommand(2);
    const int32_t state = SavePresetPositions(content);
    NLX_LOG(NLX_LOG_INFO, L"Waiting 2 seconds then starting hardware diagnostics");
    // A stop during the two seconds skips the diagnostics.
    if (!Pause(2000))
        m_camera->StartDiagnostics(1);
    // The last state polled while saving, or NLX_STATUS_OK when no entry got that far.
    return state;
}

int32_t DeveloperTestThread::SavePresetPositions(const NLX_PresetFileContent& content) {
    int32_t state = NLX_STATUS_OK;
    for (uint32_t i = 0; i < NLX_PRESET_FILE_ENTRIES && !IsShutdownRequested(); ++i) {
        const NLX_PresetFilePosition& entry = content.positions[i];
        // Entries not marked valid are passed over, and those presets keep what the camera holds.
        if (!entry.valid)
            continue;
        // File positions are in hundredths, so a pan of 1550 is logged as 15.50. The log counts
        // presets from 1 while the camera call below counts from 0: entry 0 is preset 1.
        NLX_LOG(NLX_LOG_INFO, L"Setting camera preset %u to pan %.2f, tilt %.2f, zoom %.2f", i + 1,
                entry.pan / 100.0, entry.tilt / 100.0, entry.zoom / 100.0);
        Axes({{kPan, kGoTo, kFull, entry.pan},
              {kTilt, kGoTo, kFull, entry.tilt},
              {kZoom, kGoTo, kFull, entry.zoom}});
        // The save must wait for rest, or the preset would hold a position on the way to the
        // target.
        if (!WaitUntilStopped())
            break;
        NLX_LOG(NLX_LOG_INFO, L"Movement stopped; saving camera preset %u", i + 1);
        const int32_t index = static_cast<int32_t>(i);
        m_camera->SavePreset(index);
        while (!IsShutdownRequested()) {
            // Two stages share one variable: first the write must no longer be pending, then the
            // preset's name must have been read. While either is open, the loop pauses and starts
            // again with the write state.
            state = m_camera->GetPresetWriteState(index);
            if (!NLX_IsWritePending(state)) {
                state = m_camera->GetPresetNameReadState(index);
                if (IsSettingRead(state))
                    break;
            }
            NLX_LOG(NLX_LOG_INFO, L"Waiting for preset %u save to complete", i + 1);
            if (Pause(250))
                break;
        }
        if (Pause(500))
            break;
    }
    return state;
}

NLX_Status DeveloperTestThread::RunBurnInTour() {
    NLX_LOG(NLX_LOG_INFO, L"Set default burn-in tour 1/2/1/3/1/4");
    // Each step: a log line, a move, its stop, the pauses after each.
    struct Step {
        const wchar_t* text;
        int32_t axis;
        int32_t speed;
        int moving;
        int after;
    };
    // Focus first, then iris: each axis moves for one second, is stopped and rests for one second,
    // which leaves the picture wrong on purpose so that the return to auto mode can be seen.
    const Step steps[] = {
        {L"Sending manual focus movement command", kFocus, m_camera->GetFocusSpeedDefault(), 1000,
         1000},
        {L"Sending manual iris movement command", kIris, kFull, 1000, 1000},
    };
    for (const Step& step : steps) {
        NLX_LOG(NLX_LOG_INFO, L"%S", step.text);
        Axis(step.axis, kMove, step.speed, 0);
        if (Pause(step.moving))
            return Stopped();
        Axis(step.axis, kStop, 0, 0);
        if (Pause(step.after))
            return Stopped();
    }
    NLX_LOG(NLX_LOG_INFO, L"Camera should be dark and out of focus now");
    if (Pause(1500))
        return Stopped();
    NLX_LOG(NLX_LOG_INFO, L"Sending pan movement command to go back to auto mode");
    // A short pan at a fifth of full speed, 65535 / 5 = 13107, stopped after 100 ms.
    Axis(kPan, kMove, 13107, 0);
    if (Pause(100))
        return Stopped();
    Axis(kPan, kStop, 0, 0);
    if (Pause(1000))
        return Stopped();
    NLX_LOG(NLX_LOG_INFO, L"Camera should be bright and in focus now");
    if (Pause(3000))
        return Stopped();
    // The first number of each entry is a preset counted from 0, so 0, 1, 0, 2, 0, 3 is the
    // 1/2/1/3/1/4 of the log line.
    const NLX_CameraTourEntry tour[] = {{0, 8}, {1, 8}, {0, 8}, {2, 8}, {0, 8}, {3, 8}};
    m_camera->SetTour(0, static_cast<int32_t>(std::size(tour)), tour);
    // The tour must be stored in slot 0 before that slot is started. The test then ends without
    // waiting for the tour.
    m_camera->StartTour(0);
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::RunRebootLoop() {
    // One parent serves round after round, so its completion flag must be cleared before each new
    // message; a flag left set would make the next reboot look finished at once.
    auto parent = std::make_unique<NLX_TestMessageParent>(m_condition);
    NLX_TickTimer timer;
    NLX_Status status = NLX_STATUS_OK;
    while (!IsShutdownRequested()) {
        NLX_LOG(NLX_LOG_INFO, L"Sending camera reboot %u; %u timed out so far", g_reboots.load(),
                g_rebootTimeouts.load());
        NLX_Message* message = nullptr;
        status = NLX_CreateDeviceMessage(m_camera, NLX_MESSID_KVX_MODE_SET, message);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        message->AppendRequestArgUInt(3);
        message->AppendRequestArgUInt(1);
        // Restarted right before the wait, so the logged time covers this reboot and not the pause
        // or the rounds before it.
        timer.Restart();
        status = WaitChild(*parent, message, 75000);
        // A stop while the reboot is still open: the parent and message are left to release
        // themselves, and neither may be used here afterwards.
        if (IsShutdownRequested() && !parent->HasCompleted()) {
            NLX_TestMessageParent::Abandon(std::move(parent), message);
            return NLX_STATUS_OK;
        }
        if (!parent->HasCompleted()) {
            NLX_LOG(NLX_LOG_ERROR, L"Timeout waiting for camera to boot");
            ++g_rebootTimeouts;
            // Cancelling does not finish the message at once, so up to 5 seconds are allowed for
            // its completion. HasCompleted, not the result of the wait, decides what follows.
            parent->Cancel();
            m_condition.Wait(5000);
            if (!parent->HasCompleted()) {
                NLX_LOG(NLX_LOG_ERROR, L"Timeout waiting for reboot abort; exiting test");
                // The message is still running and refers to its parent, so both are handed over
                // instead of being destroyed with this method, and the loop ends because no parent
                // is left.
                NLX_TestMessageParent::Abandon(std::move(parent), message);
                break;
            }
            NLX_LOG(NLX_LOG_INFO, L"Successfully cancelled reboot message; trying again");
            // The cancelled message has completed, so it can be released and the parent made ready
            // for another child.
            FinishChild(*parent, message);
            parent->ClearCompletion();
            parent->ResetEvents();
        } else {
            NLX_LOG(NLX_LOG_INFO, L"Successfully rebooted camera in %u ms", timer.ElapsedMs());
            parent->ClearCompletion();
            FinishChild(*parent, message);
        }
        Pause(500);
        // Counts finished rounds, cancelled ones included: three good reboots and one cancelled
        // give 4 reboots with 1 timed out.
        ++g_reboots;
    }
    NLX_LOG(NLX_LOG_INFO, L"Rebooted camera %u times; %u timed out", g_reboots.load(),
            g_rebootTimeouts.load());
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::ResetPresetNames() {
    const uint32_t count = m_camera->GetPresetCount();
    NLX_LOG(NLX_LOG_INFO, L"Moving to default home PTZ position");
    m_camera->SetExposureMode(0);
    Axes({{kPan, kGoTo, kFull, 0}, {kTilt, kGoTo, kFull, 0}, {kZoom, kGoTo, kFull, 0}});
    // The boot-up preset must be saved at the home position, so nothing is stored if a stop comes
    // before the camera rests there.
    if (!WaitUntilStopped())
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_INFO, L"Movement stopped; saving boot up preset");
    m_camera->SavePreset(0);
    NLX_LOG(NLX_LOG_INFO, L"Checking %u preset names for non-default names", count);
    for (uint32_t i = 0; i < count; ++i) {
        const std::wstring name = m_camera->GetPresetName(i);
        // A name counts as default when it contains this text anywhere, whatever number follows;
        // such presets are not written again.
        if (name.find(L"Undefined Preset") != std::wstring::npos)
            continue;
        // Names count from 1 while the index counts from 0, so index 0 becomes "Undefined Preset
        // 1".
        const std::wstring fresh = NLX_Format(L"Undefined Preset %u", i + 1);
        NLX_LOG(NLX_LOG_INFO, L"Resetting preset %u name '%S' to '%S'", i + 1, name, fresh);
        if (!WaitUntilStopped())
            break;
        NLX_LOG(NLX_LOG_INFO, L"Movement stopped; saving camera preset %u with name '%S'", i + 1,
                fresh);
        // The name is changed by saving the preset again, which is why the camera must be at rest
        // first.
        m_camera->SavePresetNamed(static_cast<int32_t>(i), &fresh);
        if (Pause(500))
            break;
    }
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::CaptureTiltAngle() {
    NLX_LOG(NLX_LOG_INFO, L"Capture tilt angle to a file for use with the camera alignment marker");
    const std::wstring path = ChooseFile(true);
    // Writes a single number in hundredths, so -1250 stands for a tilt of -12.50. ReloadTiltAngle
    // passes the number back to the camera unchanged.
    if (!path.empty())
        NLX_TRACED(NLX_WriteSmallTextFile(path, NLX_Format("%d\n", m_camera->GetTiltPosition())));
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::ReloadTiltAngle() {
    NLX_LOG(NLX_LOG_INFO, L"Reload tilt angle from a file to align the camera on the marker");
    const std::wstring path = ChooseFile(false);
    std::string bytes;
    // No choice and an unreadable file both end the test quietly, with success and without a move.
    if (path.empty() || NLX_ReadSmallTextFile(path, bytes) != NLX_STATUS_OK)
        return NLX_STATUS_OK;
    int32_t tilt = 0;
    uint32_t invalid = 0;
    const bool found = NLX_ParseTiltFile(bytes, tilt, invalid);
    // The parser gives just a count of the rejected lines, so the same message is logged once for
    // each. They are reported even when no usable angle was found.
    for (uint32_t i = 0; i < invalid; ++i) NLX_LOG(NLX_LOG_ERROR, L"Skipping invalid line");
    if (!found)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_INFO, L"Setting camera tilt position to %.2f", tilt / 100.0);
    Axis(kTilt, kGoTo, kFull, tilt);
    if (!WaitUntilStopped())
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_INFO, L"Movement stopped");
    Pause(500);
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::SetTiltLimit(bool limit) {
    // Starts as unknown, so a query that sets nothing gives the "none (or unknown)" line. Any mode
    // other than 0 and -1 is logged as +20/-90.
    int32_t mode = -1;
    m_camera->GetTiltLimitMode(mode);
    NLX_LOG(NLX_LOG_INFO, L"%S",
            mode != 0 && mode != -1 ? L"Tilt limit is currently +20/-90"
                                    : L"Tilt limit is currently none (or unknown)");
    NLX_LOG(NLX_LOG_INFO, L"%S", limit ? L"Setting tilt limit to +20/-90" : L"Clearing tilt limit");
    m_camera->SetTiltLimitMode(limit ? 1 : 0);
    Pause(500);
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::RunBlockCommand() {
    const BlockCommand* row = nullptr;
    for (const BlockCommand& candidate : kBlockCommands)
        if (candidate.test == m_test)
            row = &candidate;
    // The two reset commands have further conditions: the right camera type and the user's
    // consent.
    const bool reset = m_test == 1118 || m_test == 1119;
    int32_t cameraType = 0;
    if (reset)
        cameraType = m_camera->GetSetting(NLX_CS_CameraType).value.load();
    // Checked before the question, so the user is not asked about a command that would then be
    // refused.
    if (m_camera->GetMessageProtocol() != kInternalCameraProtocol ||
        (reset && cameraType != kKModelCamera))
        return Refuse(row->refusal);
    // Anything but Yes sends nothing. That includes the NLX_IDCANCEL that AskYesNo returns on a
    // stop or without a user interface, so a reset cannot run unconfirmed.
    if (reset &&
        AskYesNo(L"This will reset the internal camera to defaults. You may lose video and this "
                 L"may cause your camera to stop operating correctly.  Do you want to continue?") !=
            NLX_IDYES)
        return NLX_STATUS_OK;
    const NLX_Status status = SendBlockCommand(row->bytes, std::size(row->bytes));
    if (status != NLX_STATUS_OK)
        return status;
    // The pause after a row: a power or initialise command waits longer.
    int pause = 50;
    // Chosen from the row's bytes: 04 00 in the middle waits 5 s when the last byte is 03 and 15 s
    // when it is 02. Test 1114 has 15 as its third byte and keeps the 50 ms.
    if (m_test != 1120 && row->bytes[1] == 0x04 && row->bytes[2] == 0x00)
        pause = row->bytes[3] == 0x03 ? 5000 : row->bytes[3] == 0x02 ? 15000 : 50;
    Pause(pause);
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::RunInterfaceStatusLoop() {
    NLX_Status status = NLX_STATUS_OK;
    while (!IsShutdownRequested()) {
        // A failed query does not end the loop; the next round asks again, and the status of the
        // last query is what the test returns.
        status = SendQuery(kInterfaceStatusGet, 500);
        if (Pause(500))
            break;
    }
    return status;
}

NLX_Status DeveloperTestThread::StepSensorLogOptions() {
    NLX_SavedSensorLogSettings current;
    m_camera->GetSavedSensorLog(current);
    // Options that match no row start the steps at row 0.
    size_t next = 0;
    for (size_t i = 0; i < std::size(kSensorLogSets); ++i) {
        const SensorLogSet& set = kSensorLogSets[i];
        if (set.enabled == current.enabled && set.flags == current.flags &&
            set.units == current.interval.GetUnits() && set.value == current.interval.GetValue()) {
            // Wraps at the end: with four rows a match at 0 gives 1, and a match at 3 gives (3 +
            // 1) % 4 = 0.
            next = (i + 1) % std::size(kSensorLogSets);
            break;
        }
    }
    const SensorLogSet& set = kSensorLogSets[next];
    NLX_LOG(NLX_LOG_INFO, L"Sensors - %S", set.text);
    // No counter is kept between runs: the next run reads these saved values back and finds its
    // place from them, so the four that are compared must be set together.
    m_camera->SetSavedSensorLogEnabled(set.enabled);
    m_camera->SetSavedSensorLogFrequencyUnits(set.units);
    m_camera->SetSavedSensorLogFrequencyValue(static_cast<int32_t>(set.value));
    m_camera->SetSavedSensorLogFlags(set.flags);
    return NLX_STATUS_OK;
}
