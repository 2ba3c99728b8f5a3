// The single-setting tests and the Cohu temperature/pressure log tests.

#include <iterator>
#include <string>
#include <string_view>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "core/Buffer.h"
#include "core/FilePath.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Timestamp.h"
#include "devtest/CameraDeveloperTest.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"

namespace {

// Applies one camera setting per run from a table, and talks to the camera's temperature/pressure
// log with raw Cohu commands. The settings test looks up the last two digits of m_test and calls
// the function in the matching row. The log tests pass each command from SendCohuCommand through
// RunChild to WaitChild, which waits on m_condition for the message to complete. One parent object
// serves all commands of a run; a message that does not complete takes that parent with it, so the
// parent must be checked before it is used again.
constexpr int32_t kBrightnessAxis = 8;
constexpr int32_t kGoTo = 3;
constexpr int32_t kRed = 0;
constexpr int32_t kBlue = 2;
constexpr const wchar_t* kSeparator =
    L"-------------------------------------------------------------------------------";
// Already 12 characters long, so unlike the empty mark it is compared whole.
constexpr const wchar_t* kLogEnd = L"9999999999.9";
constexpr std::wstring_view kLogEmpty = L"010101010111.1";
// The reply of a log read carries 12 characters: the empty mark comes cut.
constexpr size_t kLogReplyLength = 12;

// Accepts the full 14-character mark as well as its first 12 characters, 010101010111.
bool IsEmptyLogMark(const std::wstring& reply) {
    return reply == kLogEmpty || reply == kLogEmpty.substr(0, kLogReplyLength);
}

// One row of the single-setting tests: its log line and its operation.
struct SettingRow {
    int k;
    const wchar_t* text;
    // One signature for all rows lets the table hold plain function pointers. Functions that need
    // fewer arguments leave the rest unnamed.
    NLX_Status (*run)(NLX_Camera& camera, int32_t a, int32_t b);
    int32_t a = 0;
    int32_t b = 0;
};

// A read: its state, and the value logged when it was read.
template <class Get>
NLX_Status Read(NLX_Camera& camera, Get get, const wchar_t* name) {
    int32_t value = 0;
    // The value is logged only after a successful read; on failure the status alone goes back.
    const NLX_Status status = get(camera, value);
    if (status == NLX_STATUS_OK)
        NLX_LOG(NLX_LOG_INFO, L"%d == %S()", value, name);
    return status;
}

NLX_Status GetPower(NLX_Camera& camera, int32_t, int32_t) {
    return Read(
        camera, [](NLX_Camera& c, int32_t& v) { return c.GetCameraPower(v); }, L"GetCameraPower");
}
NLX_Status GetVideo(NLX_Camera& camera, int32_t, int32_t) {
    return Read(
        camera, [](NLX_Camera& c, int32_t& v) { return c.GetVideoOutput(v); }, L"GetVideoOutput");
}
NLX_Status GetBalance(NLX_Camera& camera, int32_t, int32_t) {
    return Read(
        camera, [](NLX_Camera& c, int32_t& v) { return c.GetWhiteBalance(v); }, L"GetWhiteBalance");
}
NLX_Status Power(NLX_Camera& camera, int32_t a, int32_t) {
    return camera.SetCameraPower(a);
}
NLX_Status Video(NLX_Camera& camera, int32_t a, int32_t) {
    return camera.SetVideoOutput(a);
}
NLX_Status Balance(NLX_Camera& camera, int32_t a, int32_t) {
    return camera.SetWhiteBalance(a);
}
// The one row function that uses both arguments: a selects the colour and b is the signed amount.
NLX_Status Gain(NLX_Camera& camera, int32_t a, int32_t b) {
    return camera.SetWhiteBalanceGain(a, b);
}
NLX_Status Compass(NLX_Camera& camera, int32_t a, int32_t) {
    return camera.SetCompassLabel(a);
}
NLX_Status North(NLX_Camera& camera, int32_t a, int32_t) {
    return camera.SendNorthCommand(a);
}
NLX_Status Position(NLX_Camera& camera, int32_t a, int32_t) {
    return camera.SetPositionLabel(a);
}
NLX_Status Exposure(NLX_Camera& camera, int32_t a, int32_t) {
    return camera.SetExposureMode(a);
}
// Brightness is set as an axis move: the value goes in as the target position and the speed is 0.
NLX_Status Brightness(NLX_Camera& camera, int32_t a, int32_t) {
    return camera.SetAxisCommand(kBrightnessAxis, kGoTo, 0, a);
}
NLX_Status Backlight(NLX_Camera& camera, int32_t a, int32_t) {
    return camera.SetBacklightCompensationMode(a);
}

// Rows are found by number, not by place, so gaps such as 23 are allowed and end in the
// invalid-option error. A number must not appear twice, since the first match wins.
const SettingRow kSettingRows[] = {
    {0, L"Get Camera Power", &GetPower},
    {1, L"Camera Power On", &Power, 1},
    {2, L"Camera Power Off", &Power, 2},
    {3, L"Camera Power Pulse Off", &Power, 3},
    {10, L"Get Video Output", &GetVideo},
    {11, L"Set Video Output Live", &Video, 1},
    {12, L"Set Video Output Freeze", &Video, 2},
    {13, L"Set Video Output Live/Freeze toggle", &Video, 3},
    {20, L"Get White Balance", &GetBalance},
    {21, L"Set White Balance AUTO", &Balance, 7},
    {22, L"Set White Balance MANUAL", &Balance, 1},
    {24, L"Set White Balance RED +500", &Gain, kRed, 500},
    {25, L"Set White Balance RED -500", &Gain, kRed, -500},
    {26, L"Set White Balance BLUE +500", &Gain, kBlue, 500},
    {27, L"Set White Balance BLUE -500", &Gain, kBlue, -500},
    {28, L"Set White Balance RED +1000", &Gain, kRed, 1000},
    {29, L"Set White Balance RED -1000", &Gain, kRed, -1000},
    {30, L"Set White Balance BLUE +1000", &Gain, kBlue, 1000},
    {31, L"Set White Balance BLUE -1000", &Gain, kBlue, -1000},
    {32, L"Set White Balance RED +2000", &Gain, kRed, 2000},
    {33, L"Set White Balance RED -2000", &Gain, kRed, -2000},
    {34, L"Set White Balance BLUE +2000", &Gain, kBlue, 2000},
    {35, L"Set White Balance BLUE -2000", &Gain, kBlue, -2000},
    {36, L"Set White Balance RED +5000", &Gain, kRed, 5000},
    {37, L"Set White Balance RED -5000", &Gain, kRed, -5000},
    {38, L"Set White Balance BLUE +5000", &Gain, kBlue, 5000},
    {39, L"Set White Balance BLUE -5000", &Gain, kBlue, -5000},
    {40, L"Set Direction Label Enable", &Compass, 1},
    {41, L"Set Direction Label Disable", &Compass, 2},
    {42, L"Set Direction Label show then timeout", &Compass, 3},
    {43, L"Set Direction Label always present", &Compass, 4},
    {44, L"Set Direction Label 8 zones", &Compass, 5},
    {45, L"Set Direction Label 16 zones", &Compass, 6},
    {50, L"Clear North", &North, 1},
    {51, L"Set North to current pan position", &North, 2},
    {60, L"Set Pan/Tilt Label Enable", &Position, 1},
    {61, L"Set Pan/Tilt Label Disable", &Position, 2},
    {62, L"Set Pan/Tilt Label show then timeout", &Position, 3},
    {63, L"Set Pan/Tilt Label always present", &Position, 4},
    {80, L"Set Exposure mode Auto", &Exposure, 0},
    {81, L"Set Exposure mode Manual", &Exposure, 1},
    {82, L"Set Exposure mode Shutter Priority", &Exposure, 2},
    {83, L"Set Exposure mode Iris Priority", &Exposure, 3},
    {84, L"Set Exposure mode Brightness Priority", &Exposure, 4},
    {85, L"Set Exposure mode AE Spot", &Exposure, 5},
    {86, L"Set Exposure mode ProgramAE+ (DSS) (Manual day/night mode)", &Exposure, 6},
    {87, L"Set Exposure mode ProgramAER+ (DSS) (Auto day/night mode)", &Exposure, 7},
    {88, L"Set Exposure mode ProgramAE (Auto shutter, manual day/night mode)", &Exposure, 8},
    {89, L"Set Brightness 255", &Brightness, 255},
    {90, L"Set Brightness 128", &Brightness, 128},
    {91, L"Set Brightness 0", &Brightness, 0},
    {92, L"Set Backlight Compensation On", &Backlight, 1},
    {93, L"Set Backlight Compensation Off", &Backlight, 0},
};

}  // namespace

// Runs exactly one row and returns its status. A test number ending in 24 finds the row that calls
// Gain with red and 500.
NLX_Status DeveloperTestThread::RunSettingsTest() {
    NLX_LOG(NLX_LOG_INFO, L"Test Group 700 etc");
    const int k = static_cast<int>(m_test % 100);
    for (const SettingRow& row : kSettingRows) {
        if (row.k != k)
            continue;
        NLX_LOG(NLX_LOG_INFO, L"%S", row.text);
        return NLX_TRACED(row.run(*m_camera, row.a, row.b));
    }
    NLX_LOG(NLX_LOG_ERROR, L"Invalid test option %d", k);
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

// ---- messages on a test parent

NLX_Status DeveloperTestThread::WaitChild(NLX_TestMessageParent& parent, NLX_Message* message,
                                          int milliseconds) {
    // Clears a signal left by an earlier message, which would otherwise end the wait below at
    // once. It has to come before the message can run.
    m_condition.Reset();
    NLX_Status status = parent.AddChild(message);
    if (status != NLX_STATUS_OK) {
        // The parent did not take the message, so it is released here. RunChild recognizes this
        // case by a child count of 0.
        message->Release();
        return NLX_FAIL(status);
    }
    // From here on the message belongs to the parent's children, so a failed start or a timed-out
    // wait leaves it there for RunChild to deal with.
    status = message->RunAsync(0);
    if (status == NLX_STATUS_OK)
        status = m_condition.Wait(milliseconds);
    return status;
}

// On OK the message is still a child of parent, and the caller must read what it needs and then
// call FinishChild. On failure the message has already been dealt with and must not be touched,
// and parent may have been given away.
NLX_Status DeveloperTestThread::RunChild(std::unique_ptr<NLX_TestMessageParent>& parent,
                                         NLX_Message* message, int milliseconds) {
    NLX_Status status = WaitChild(*parent, message, milliseconds);
    // Completion decides, not the wait status, so a message that finishes just as the wait runs
    // out still counts as done.
    if (!parent->HasCompleted()) {
        if (parent->GetChildCount() == 0)
            return status;  // never added
        // The message may still be running and may report to its parent later, so both are handed
        // over together instead of being destroyed here.
        NLX_TestMessageParent::Abandon(std::move(parent), message);
        if (IsShutdownRequested())
            return NLX_STATUS_SHUTTING_DOWN;
        // A wait that was signalled without a completion is reported as a timeout, so this path
        // cannot return OK.
        return NLX_FAIL(status == NLX_STATUS_OK ? NLX_STATUS_TIME_OUT : status);
    }
    // Cleared before the next command, which would otherwise look complete before it had run.
    parent->ClearCompletion();
    status = parent->GetChildStatus();
    if (status != NLX_STATUS_OK) {
        FinishChild(*parent, message);
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// Takes the message off the parent before releasing it, then clears the condition so that the next
// command starts without an old signal.
void DeveloperTestThread::FinishChild(NLX_TestMessageParent& parent, NLX_Message* message) {
    parent.RemoveChildAndCheckCancelDone(message);
    message->Release();
    m_condition.Reset();
}

NLX_Status DeveloperTestThread::SendCohuCommand(std::unique_ptr<NLX_TestMessageParent>& parent,
                                                const std::wstring& command, const wchar_t* trace,
                                                int milliseconds, std::wstring* reply) {
    NLX_Message* message = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(m_camera, NLX_MESSID_COHU_RAW_COMMAND, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = message->AppendRequestArgString(command);
    // The message has no parent yet at this point, so a failure releases it directly.
    if (status != NLX_STATUS_OK) {
        message->Release();
        return NLX_FAIL(status);
    }
    if (trace != nullptr)
        message->TraceText() << trace;
    status = RunChild(parent, message, milliseconds);
    // RunChild has cleaned up after a failure, so there is nothing to finish here.
    if (status != NLX_STATUS_OK)
        return status;
    // The reply must be copied out before FinishChild releases the message. A null reply pointer
    // means the caller wants only the status, and a failed read is still returned after the
    // cleanup.
    if (reply != nullptr)
        status = NLX_TRACED(message->GetResponseString(0, *reply));
    FinishChild(*parent, message);
    return status;
}

// ---- the Cohu temperature/pressure log

NLX_Status DeveloperTestThread::RunTemperatureLogTest() {
    // The commands below are raw Cohu text, so other protocols are turned away before anything is
    // created.
    if (m_camera->GetMessageProtocol() != NLX_PROTOCOL_COHU) {
        NLX_LOG(NLX_LOG_ERROR,
                L"The camera temperature/pressure log can only be read using the cohu protocol");
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // Held by unique_ptr and passed by reference, so that RunChild can move it away when a message
    // does not complete.
    auto parent = std::make_unique<NLX_TestMessageParent>(m_condition);
    NLX_Status status = NLX_STATUS_OK;
    switch (m_test % 100) {
        case 0:
            if (!IsShutdownRequested())
                status = SendCohuCommand(parent, L"mL1", nullptr, 500, nullptr);
            break;
        case 1:
            if (!IsShutdownRequested())
                status = SendCohuCommand(parent, L"mRTS", nullptr, 500, nullptr);
            break;
        case 2: {
            NLX_Timestamp now;
            now.SetToCurrentLocal();
            // Hour, minute, day, month and year follow the command letters, each padded to at
            // least two digits: 09:05 starts as mRTs0905.
            const std::wstring command = NLX_Format(L"mRTs%02d%02d%02d%02d%02d", now.hour,
                                                    now.minute, now.day, now.month, now.year);
            if (!IsShutdownRequested())
                status = SendCohuCommand(parent, command, nullptr, 10000, nullptr);
            break;
        }
        case 3:
            status = ReadTemperatureLog(parent);
            break;
        // Other endings send nothing and return OK.
        default:
            break;
    }
    // An abandoned parent went with its message.
    if (parent) {
        // Cancels what is left and waits for that to finish before parent is destroyed at the end
        // of the method.
        parent->Cancel();
        parent->WaitForCancel(100000);
    }
    return status;
}

// Requests entries one at a time until the end mark, the empty mark, a failed command or shutdown.
// Each entry goes to the log and, if the file opened, to a CSV line.
NLX_Status DeveloperTestThread::ReadTemperatureLog(std::unique_ptr<NLX_TestMessageParent>& parent) {
    NLX_LOG(NLX_LOG_INFO, L"Reading temperature/pressure log");
    NLX_LOG(NLX_LOG_INFO, L"%S", kSeparator);
    NLX_FilePath path;
    NLX_BufferDiskFile file;
    NLX_Status status = path.SetToFile(NLX_FOLDER_APP_DATA, L"TemperaturePressure.csv");
    // Creating always replaces the file of an earlier run, so it holds one reading of the log.
    if (status == NLX_STATUS_OK)
        status = file.Open(path, NLX_FILE_ACCESS_WRITE, NLX_FILE_CREATE_ALWAYS);
    if (status != NLX_STATUS_OK)
        NLX_LOG(NLX_LOG_ERROR,
                L"Failed to open temperature/pressure log file at '%S'; not saving data to disk",
                path.c_str());
    else
        NLX_LOG(NLX_LOG_INFO, L"Writing temperature/pressure log to file '%S'", path.c_str());
    // A file that cannot be opened does not fail the test: its status is dropped here and entries
    // still go to the log.
    status = NLX_STATUS_OK;
    for (int entry = 0; !IsShutdownRequested(); ++entry) {
        std::wstring reply;
        // The first request uses a different command from the ones after it. The reply string is
        // new in each pass, so no text carries over from the previous entry.
        status = SendCohuCommand(parent, entry == 0 ? L"mLSd" : L"mL3", nullptr, 5000, &reply);
        if (status != NLX_STATUS_OK)
            break;
        // Checked before the entry is logged or written, so neither mark ends up as data in the
        // file.
        if (reply == kLogEnd || IsEmptyLogMark(reply)) {
            NLX_LOG(NLX_LOG_INFO, L"%S",
                    reply == kLogEnd ? L"End of temperature/pressure log"
                                     : L"Temperature/pressure log is empty");
            NLX_LOG(NLX_LOG_INFO, L"%S", kSeparator);
            break;
        }
        NLX_LOG(NLX_LOG_INFO, L"Entry %d - %S", entry + 1, reply);
        if (file.IsOpen()) {
            // Entries count from 1 in the file as in the log, so the first line starts with "1, ".
            const std::string line = NLX_Format("%d, %S\n", entry + 1, reply);
            uint32_t count = static_cast<uint32_t>(line.size());
            // A failed write is traced but does not change status, so reading goes on.
            NLX_TRACED(file.Write(line.data(), count));
        }
    }
    return status;
}
