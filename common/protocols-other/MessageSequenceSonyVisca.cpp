/*
 * Carries out camera operations that take several message exchanges, each as a small state
 * machine. NLX_CreateMessageSequenceSonyVisca looks up the message id in kSequences and builds the
 * matching sequence; its RunStep is then entered again after a child message ends, and NextStep
 * tells it where to carry on. A step either sends one child and returns, or checks the last answer
 * and moves on, so whatever a later step needs is kept in members such as m_mode, m_wanted or
 * m_zoomStatus. Two step patterns, a switch followed by a value and a wait for a power state, are
 * shared through the base class. White balance and axis moves also change state held by the camera
 * object: stored axis positions and queued repeat tasks.
 */
#include "protocols-other/MessageSequenceSonyVisca.h"

#include <cstdlib>
#include <new>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comms/CameraCommParams.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Version.h"
#include "protocols-other/ContinuousTasks.h"
#include "protocols-other/MessageSonyVisca.h"

namespace {

// Maps a message id to the function that builds its sequence. Most rows use the NLX_MakeSequence
// template; the wait for position completion has a creator function of its own. A new sequence
// class can't be reached through this creator until it has a row here.
const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaModelGet>},
    {NLX_MESSID_DEFAULTS_GET, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaDefaultsGet>},
    {NLX_MESSID_POSITION_LIST_SET, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaPositionListSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
    {173, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaCameraPowerSet>},
    {210, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaDayNightModeSet>},
    {211, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaDayNightModeGet>},
    {NLX_MESSID_RESET, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaReset>},
    {242, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaVideoOutputFormatSet>},
    {249, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaWhiteBalanceGainGet>},
    {250, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaWhiteBalanceGainSet>},
    {271, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaSlowShutterGet>},
    {272, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaSlowShutterSet>},
    {287, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaMultiDropIDSet>},
    {28427, &NLX_MakeSequence<NLX_MessageSequenceSonyViscaKvxModeSet>},
};

// Short names for the message ids handed to Send and Make. The 16 variants carry the white balance
// gains and the absolute iris, gain, brightness and exposure positions; the register pair carries
// the slow shutter limit (0x59) and the video format (0x72).
constexpr int32_t kInquiry = NLX_MSG_VISCA_CAMERA_INQUIRY;
constexpr int32_t kInquiry16 = NLX_MSG_VISCA_CAMERA_INQUIRY16;
constexpr int32_t kCommand = NLX_MSG_VISCA_CAMERA_COMMAND;
constexpr int32_t kCommand16 = NLX_MSG_VISCA_CAMERA_COMMAND16;
constexpr int32_t kRegisterGet = NLX_MSG_VISCA_REGISTER_GET;
constexpr int32_t kRegisterSet = NLX_MSG_VISCA_REGISTER_SET;

// The power inquiry's answers.
constexpr int32_t kViscaOn = 2;
constexpr int32_t kViscaStandby = 3;

// Tags the timer that limits the wait for a power state. Whether it is running also tells
// PausePowerPoll if this is its first call in the sequence.
enum TimerTag { kPowerTimer = 1 };

}  // namespace

NLX_Status NLX_CreateMessageSequenceSonyVisca(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

// ---------------------------------------------------------------- base

NLX_Status NLX_MessageSequenceSonyVisca::CheckedValue(int32_t& value) {
    // The answer is read only after the child passed Checked; on a failed exchange that status is
    // returned and value keeps what the caller put in it.
    const NLX_Status status = Checked();
    return status == NLX_STATUS_OK ? GetResponseInt(0, value) : status;
}

// Waits one poll interval and decides whether AwaitPower asks again. There are three outcomes: an
// error status when the root was cancelled, OK with again true to ask once more, and OK with again
// false when the time is used up. The caller therefore has to look at both the status and the
// flag.
NLX_Status NLX_MessageSequenceSonyVisca::PausePowerPoll(const wchar_t* name, bool& again) {
    again = false;
    // The wait doubles as the cancel check: OK here means that a cancel arrived during the pause,
    // not that the pause went well, so it turns into an abort.
    if (WaitForRootCancel(static_cast<int>(kPowerPollMs)) == NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_ABORT);
    // The timer starts after the first pause, so the time limit counts from there and not from the
    // power command. Later calls find it running and compare the elapsed time.
    if (!IsTimerRunning(kPowerTimer)) {
        StartTimer(kPowerTimer);
    } else if (TimerElapsedMs() >= kPowerWaitMs) {
        // A camera that restarts stays silent or in its old state for a
        // while; the command itself was taken.
        NLX_LOG(NLX_LOG_INFO, L"%S - Camera did not report the new power state within %u ms",
                std::wstring(name), kPowerWaitMs);
        return NLX_STATUS_OK;
    }
    again = true;
    return NLX_STATUS_OK;
}

// Shared tail of the power and reset sequences, entered with the step the caller has just taken.
// Step 2 checks the command's own answer once, step 3 sends the power inquiry, and step 4 judges
// its answer. While the wanted state isn't reported, the steps alternate 3, 4, 3, 4 until
// PausePowerPoll ends the wait. countFirst asks for at least one response value before the answer
// is read.
NLX_Status NLX_MessageSequenceSonyVisca::AwaitPower(int32_t step, const wchar_t* name,
                                                    int32_t wanted, bool countFirst) {
    for (;;) {
        switch (step) {
            case 2: {
                // Only the command itself must succeed. The inquiries that follow aren't passed
                // through Checked, since a restarting camera may leave some of them unanswered.
                const NLX_Status status = Checked();
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                break;
            }
            case 3:
                return Send(kInquiry, {0x00}, L"<PowerGet>");
            default: {
                // Starts at -1, which is neither of the two power answers (2 and 3), so an answer
                // that can't be read doesn't count as the wanted state.
                int32_t value = -1;
                // A timed-out inquiry is treated like a wrong state: it leads to another pause and
                // inquiry instead of ending the sequence.
                if (GetStatus() != NLX_STATUS_TIME_OUT &&
                    (!countFirst || GetResponseValueCount() > 0) &&
                    GetResponseInt(0, value) == NLX_STATUS_OK && value == wanted) {
                    NLX_LOG(NLX_LOG_MSG_SEQ, L"%S step %d. --- Success", std::wstring(name), step);
                    return Finish();
                }
                bool again = false;
                const NLX_Status status = PausePowerPoll(name, again);
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                if (!again)
                    return Finish();
                // SetStep names the step just done, so the NextStep below yields 3 and the inquiry
                // goes out again without repeating the command check of step 2.
                SetStep(2);
                break;
            }
        }
        step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"%S step %d", std::wstring(name), step);
    }
}

// Reads a setting the camera holds in two parts, a switch and a value, and answers with one mode
// number. Steps 1 and 2 ask for the switch, steps 3 and 4 for the value, and step 5 reports. mode
// is a reference to a member because RunStep returns between the steps and a local would be lost.
// The template is defined in a .cpp file, so the sequences that use it have to be implemented here
// as well.
template <class SendSwitch, class SendValue, class TakeValue>
NLX_Status NLX_MessageSequenceSonyVisca::RunSwitchAndValueGet(
    const wchar_t* name, int32_t& mode, int32_t switchAnswer, int32_t switchMode,
    SendSwitch sendSwitch, SendValue sendValue, TakeValue takeValue) {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"%S step %d", std::wstring(name), step);
        int32_t value = 0;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                return sendSwitch();
            case 3:
                return sendValue();
            case 2:
            case 4:
                status = CheckedValue(value);
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                if (step == 4) {
                    // takeValue turns the camera's value into the mode. For a value it doesn't
                    // know it only logs, mode keeps what it held, and the sequence still goes on
                    // to its report.
                    takeValue(value);
                } else if (value == switchAnswer) {
                    // The switch alone settles the mode, so the value inquiry is skipped: setting
                    // step 4 makes NextStep yield 5, the report. For day/night, a switch answer of
                    // 2 gives mode 0 without asking for the filter state.
                    mode = switchMode;
                    SetStep(4);
                }
                continue;
            default:
                // The answers collected so far are the camera's raw codes. They are cleared so
                // that the caller finds the translated mode as the only response value.
                ClearResponseValues();
                AppendResponseUInt(static_cast<uint32_t>(mode));
                NLX_LOG(NLX_LOG_MSG_SEQ, L"%S complete", std::wstring(name));
                return Finish();
        }
    }
}

// Write counterpart of RunSwitchAndValueGet: step 1 reads the requested mode and sends the switch,
// step 3 sends the value, steps 2 and 4 check the answers. The switch goes first and must succeed
// before the value is sent. For the mode given as switchOnly the value step is left out.
template <class SendSwitch, class SendValue>
NLX_Status NLX_MessageSequenceSonyVisca::RunSwitchAndValue(const wchar_t* name, int32_t& mode,
                                                           int32_t switchOnly,
                                                           SendSwitch sendSwitch,
                                                           SendValue sendValue) {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"%S step %d", std::wstring(name), step);
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                // The request argument is read once, in step 1, and stored through the reference,
                // because both the senders and the test in step 2 need it on later entries.
                status = GetRequestArgInt(0, mode);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                return sendSwitch();
            case 2:
            case 4:
                status = Checked();
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                if (step == 2 && mode == switchOnly)
                    SetStep(4);
                continue;
            case 3:
                return sendValue();
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"%S complete", std::wstring(name));
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- model get

NLX_MessageSequenceSonyViscaModelGet::Identity NLX_MessageSequenceSonyViscaModelGet::Identify(
    uint32_t vendor, uint32_t modelCode, uint32_t revision) {
    // A row matches on vendor and code together, so the same code under another vendor id is a
    // different camera. For example, vendor 0x0020 with code 0x0467 gives model 20.
    struct ModelCode {
        uint32_t vendor;
        uint32_t code;
        int32_t model;
    };
    static const ModelCode kModels[] = {
        {0x0020, 0x0466, 32}, {0x0020, 0x0467, 20}, {0x0020, 0x046F, 26},
        {0x0020, 0x0640, 27}, {0x4B56, 0x4C30, 24}, {0x0052, 0x52C9, 29},
    };
    Identity id;
    // An unknown vendor isn't an error for the sequence: the default Identity is returned, and
    // RunStep reports its values and finishes normally.
    if (vendor != 0x0020 && vendor != 0x4B56 && vendor != 0x0052) {
        NLX_LOG(NLX_LOG_ERROR, L"Unknown camera manufacturer 0x%08X", vendor);
        return id;
    }
    // 8 stands for a known vendor with an unlisted model code. It is set before the search and
    // then tested to see whether a row matched, so no row of the table may use 8 as its model.
    id.model = 8;
    for (const ModelCode& row : kModels)
        if (row.vendor == vendor && row.code == modelCode)
            id.model = row.model;
    if (id.model == 8 && vendor == 0x0052)
        NLX_LOG(NLX_LOG_ERROR, L"Unknown KTC camera model 0x%08X", modelCode);
    else if (id.model == 8)
        NLX_LOG(NLX_LOG_ERROR, L"Unknown Sony camera model 0x%08X", modelCode);
    NLX_Version version;
    // This vendor packs its revision differently: the low byte goes first into a two-byte buffer
    // that NLX_Version decodes. The other vendors hold major and minor as plain bytes, so 0x0123
    // becomes major 1, minor 35.
    if (vendor == 0x4B56) {
        const uint8_t packed[2] = {static_cast<uint8_t>(revision & 0xFF),
                                   static_cast<uint8_t>(revision >> 8 & 0xFF)};
        version.FromPacked2(packed, 2, NLX_FORMAT_PACKED2);
    } else {
        version.major = static_cast<int32_t>(revision >> 8 & 0xFF);
        version.minor = static_cast<int32_t>(revision & 0xFF);
        version.build = 0;
        version.suffix = NLX_VERSION_SUFFIX_RELEASE;
    }
    version.ToFixedString(id.version, NLX_FORMAT_VERSION_SHORT);
    return id;
}

// Sends the version inquiry in step 1 and evaluates its answer on the next entry. The response
// values are used in the order vendor, model code, revision, and are replaced by the model number
// and the version text.
NLX_Status NLX_MessageSequenceSonyViscaModelGet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d", step);
    if (step == 1)
        return Send(NLX_MSG_VISCA_VERSION_INQUIRY, {}, L"");
    NLX_Status status = Checked();
    if (status != NLX_STATUS_OK)
        return Finish(status);
    int32_t values[3] = {0, 0, 0};
    // Stops at the first value that can't be read, so a short answer fails the sequence instead of
    // being identified from the zeros.
    for (size_t i = 0; i < 3 && status == NLX_STATUS_OK; ++i) status = GetResponseInt(i, values[i]);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    const Identity id = Identify(static_cast<uint32_t>(values[0]), static_cast<uint32_t>(values[1]),
                                 static_cast<uint32_t>(values[2]));
    // The answer's address, for the learn's follow of another address.
    const NLX_Message* answer = GetFirstChild();
    while (answer && answer->GetFirstChild()) answer = answer->GetFirstChild();
    // The innermost first child is the message that actually got the answer. Its effective address
    // is copied to this sequence, so that the owner sees where the camera replied from.
    if (answer)
        SetAddress(answer->GetEffectiveAddress());
    // The raw values were copied out above; clearing them earlier would lose the input of
    // Identify.
    ClearResponseValues();
    AppendResponseUInt(static_cast<uint32_t>(id.model));
    AppendResponseString(id.version);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel %d %S step %d. --- Success", id.model, id.version, step);
    return Finish();
}

// ---------------------------------------------------------------- defaults

NLX_Status NLX_MessageSequenceSonyViscaDefaultsGet::RunStep() {
    // Finishes in a single entry and sends nothing: the defaults are applied to the camera object,
    // not asked from the device. The camera must exist and have parameters.
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetDefaults step %d", NextStep());
    NLX_Camera* camera = Camera();
    if (!camera || !camera->GetCameraParameters())
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_Status status = camera->ApplySonyDefaults();
    if (status != NLX_STATUS_OK)
        return Fail(status);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetDefaults  --- Success");
    return Finish();
}

// ---------------------------------------------------------------- power and reset

NLX_Status NLX_MessageSequenceSonyViscaCameraPowerSet::RunStep() {
    // Request mode 1 switches on and mode 2 to standby; other values fail before anything is sent.
    // The later steps belong to AwaitPower, so the sequence finishes when the camera reports the
    // state, when the wait runs out, or on an error or cancel.
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunCameraPowerSet step %d", step);
    if (step != 1)
        return AwaitPower(step, L"RunCameraPowerSet", m_wanted, false);
    int32_t power = 0;
    const NLX_Status status = GetRequestArgInt(0, power);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    if (power != 1 && power != 2) {
        NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unhandled power mode %u",
                static_cast<uint32_t>(power));
        return Fail(NLX_STATUS_COM_MESSAGE_BAD);
    }
    // Kept in a member because AwaitPower compares it with each inquiry answer on later entries.
    // The camera uses the same codes for command and answer: request mode 2 sends 3, and 3 is then
    // the answer waited for.
    m_wanted = power == 1 ? kViscaOn : kViscaStandby;
    return Send(kCommand, {0x00, static_cast<uint32_t>(m_wanted)},
                std::wstring(L"<PowerSet=") + (power == 1 ? L"On>" : L"Off>"), 2);
}

NLX_Status NLX_MessageSequenceSonyViscaReset::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunReset step %d", step);
    // After a reset the state to wait for is on, whatever the camera did in between. Unlike the
    // power sequence, this one asks for a response value to be there before reading it.
    if (step != 1)
        return AwaitPower(step, L"RunReset", kViscaOn, true);
    return Send(kCommand, {0x19, 3}, L"<CameraReset>", 1);
}

// ---------------------------------------------------------------- day/night

NLX_Status NLX_MessageSequenceSonyViscaDayNightModeGet::RunStep() {
    // Reports 0 for automatic, 1 for day and 2 for night. A switch answer of 2 means automatic and
    // ends the inquiry; otherwise the filter state decides.
    return RunSwitchAndValueGet(
        L"RunDayNightModeGet", m_mode, 2, 0,
        [this] { return Send(kInquiry, {0x51}, L"<DayNodeAutoGet>"); },
        [this] { return Send(kInquiry, {0x01}, L"<DayNightModeGet>"); },
        [this](int32_t value) {
            // The codes run against the mode numbers: 2 from the camera is night (mode 2) and 3 is
            // day (mode 1). The set sequence uses the same pairs the other way round.
            if (value == 2)
                m_mode = 2;
            else if (value == 3)
                m_mode = 1;
            else
                NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unknown ICR mode 0x%02X",
                        static_cast<uint32_t>(value));
        });
}

NLX_Status NLX_MessageSequenceSonyViscaDayNightModeSet::RunStep() {
    // Mode 0 needs only the automatic switch. For day and night, automatic is turned off first and
    // the fixed state is sent in step 3.
    return RunSwitchAndValue(
        L"RunDayNightModeSet", m_mode, 0,
        [this] {
            if (m_mode == 0)
                return Send(kCommand, {0x51, 2}, L"<DayNightAutoSet=On>", 2);
            return Send(kCommand, {0x51, 3}, L"<DayNightAutoSet=Off>", 2);
        },
        [this] {
            if (m_mode == 1)
                return Send(kCommand, {0x01, 3}, L"<DayNightModeSet=Day>", 2);
            if (m_mode == 2)
                return Send(kCommand, {0x01, 2}, L"<DayNightModeSet=Night>", 2);
            NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unknown day/night mode 0x%02X",
                    static_cast<uint32_t>(m_mode));
            return Fail(NLX_STATUS_COM_MESSAGE_BAD);
        });
}

// ---------------------------------------------------------------- video output format

NLX_Status NLX_MessageSequenceSonyViscaVideoOutputFormatSet::RunStep() {
    // Three steps: write the format register, reset the camera, check the reset. The format is
    // looked up before anything is sent, so an unsupported one fails without touching the camera.
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunVideoOutputFormatSet step %d", step);
    if (step == 1) {
        int32_t format = 0;
        const NLX_Status status = GetRequestArgInt(0, format);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        const NLX_SonyViscaCode* row =
            NLX_SonyViscaFindValue(NLX_SonyViscaTable::kVideoFormat, format);
        if (!row) {
            NLX_LOG(NLX_LOG_ERROR, L"Visca - Unsupported video output format %u",
                    static_cast<uint32_t>(format));
            return Fail(NLX_STATUS_COM_MESSAGE_BAD);
        }
        return Send(kRegisterSet, {0x72, static_cast<uint32_t>(row->code)},
                    std::wstring(L"<VideoOutputFormatSet=") + row->name + L">", 2);
    }
    const NLX_Status status = Checked();
    if (status != NLX_STATUS_OK)
        return Finish(status);
    if (step == 2) {
        // The reset runs as a child sequence, made for the internal protocol rather than for the
        // device's own. It goes out only after the register write succeeded, and its result
        // becomes this sequence's result in step 3.
        NLX_Message* reset = nullptr;
        const NLX_Status made =
            NLX_CreateMessage(GetDevice(), NLX_PROTOCOL_KVX_HD_INTERNAL, NLX_MESSID_RESET, reset);
        return made == NLX_STATUS_OK ? Next(reset) : Fail(made);
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunVideoOutputFormatSet complete");
    return Finish();
}

// ---------------------------------------------------------------- white balance

NLX_Status NLX_MessageSequenceSonyViscaWhiteBalanceGainGet::RunStep() {
    // Asks for the red gain, then for the blue one, and answers with both in that order, scaled to
    // 0 to 255. The check before step 2 covers red on one entry and blue on the next.
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunWhiteBalanceGainGet step %d", step);
    if (step == 1)
        return Send(kInquiry16, {0x43}, L"<WhiteBalanceRedGainGet>");
    NLX_CameraParameters* p = Parameters();
    if (!p)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    int32_t value = 0;
    NLX_Status status = CheckedValue(value);
    if (status != NLX_STATUS_OK)
        return Finish(status);
    if (step == 2) {
        // Red has to wait in a member: the blue inquiry ends this entry, and its answer is what
        // CheckedValue delivers next time. The scaling goes from the camera's own range to 0 to
        // 255, the reverse of what the set sequence does.
        m_red = NLX_MapRange(value, p->redGainRange.minimum, p->redGainRange.maximum, 0, 255);
        return Send(kInquiry16, {0x44}, L"<WhiteBalanceBlueGainGet>");
    }
    const int32_t blue =
        NLX_MapRange(value, p->blueGainRange.minimum, p->blueGainRange.maximum, 0, 255);
    ClearResponseValues();
    AppendResponseUInt(static_cast<uint32_t>(m_red));
    AppendResponseUInt(static_cast<uint32_t>(blue));
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunWhiteBalanceGainGet complete");
    return Finish();
}

// Starts or ends the repeated gain changes of one colour. Red and blue have separate keys, so
// stopping one leaves the other running. A value of 0 cancels; another value queues a task under
// the key, repeated every kRepeatMs.
NLX_Status NLX_MessageSequenceSonyViscaWhiteBalanceGainSet::Continuous(bool red, int32_t value) {
    NLX_Camera* camera = Camera();
    NLX_CameraParameters* p = Parameters();
    if (!camera || !p)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    const uintptr_t key = p->GetContinuousTaskKey(red ? NLX_CameraParameters::kRedGainTask
                                                      : NLX_CameraParameters::kBlueGainTask);
    if (value == 0) {
        camera->CancelDelayedTask(key);
        return NLX_STATUS_OK;
    }
    // The task gets 0 for red and 2 for blue, the same numbers that Act takes as commands for
    // these colours.
    auto* task = new (std::nothrow) NLX_WhiteBalanceContinuousTask(*camera, red ? 0 : 2, value);
    if (!task)
        return NLX_STATUS_MALLOC_FAILED;
    return camera->QueueTask(task, key, NLX_WhiteBalanceContinuousTask::kRepeatMs);
}

// Carries out one command in step 1. sent tells RunStep what to do with the result: true means it
// must be returned as it is, either a child under way or a failure; false means nothing was sent
// and the sequence can complete at once.
NLX_Status NLX_MessageSequenceSonyViscaWhiteBalanceGainSet::Act(int32_t command, int32_t value,
                                                                bool& sent) {
    // Set before the first check, so that a failure is returned by RunStep too and isn't mistaken
    // for a command with nothing to send.
    sent = true;
    NLX_CameraParameters* p = Parameters();
    if (!p)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    switch (command) {
        case 0:
        case 2: {
            const bool red = command == 0;
            // The repeat task is set up or cancelled before the message goes out. If that fails,
            // no message is sent. The sign of the value picks the direction, for example 2 for a
            // positive and 3 for a negative value.
            const NLX_Status status = Continuous(red, value);
            if (status != NLX_STATUS_OK)
                return Fail(status);
            const wchar_t* word = value > 0   ? (red ? L"MoreRed" : L"MoreBlue")
                                  : value < 0 ? (red ? L"LessRed" : L"LessBlue")
                                              : (red ? L"StopRed" : L"StopBlue");
            const uint32_t direction = value > 0 ? 2 : value < 0 ? 3 : 0;
            return Send(kCommand, {red ? 0x03u : 0x04u, direction},
                        std::wstring(L"<WhiteBalanceGain=") + word + L">", 2);
        }
        case 1:
        case 3:
            NLX_LOG(NLX_LOG_ERROR, L"Visca - White balance pulse not implemented");
            sent = false;
            return NLX_STATUS_OK;
        case 4:
            // Ends the repeats of both colours. This only cancels queued tasks, so there is no
            // answer to wait for.
            Continuous(true, 0);
            Continuous(false, 0);
            sent = false;
            return NLX_STATUS_OK;
        case 5:
        case 6: {
            const bool red = command == 5;
            const NLX_CameraRange& range = red ? p->redGainRange : p->blueGainRange;
            // The request uses 0 to 255 for both colours; the range of the colour in question
            // turns it into the camera's own scale, which is also the number shown in the trace
            // text.
            const int32_t v = NLX_MapRange(value, 0, 255, range.minimum, range.maximum);
            return Send(kCommand16, {red ? 0x43u : 0x44u, static_cast<uint32_t>(v)},
                        NLX_Format(L"<WhiteBalance%S=%d>", std::wstring(red ? L"Red" : L"Blue"), v),
                        2);
        }
        case 9:
            return Send(kCommand, {0x03, 0}, L"<WhiteBalanceGain=RedReset>", 2);
        case 10:
            return Send(kCommand, {0x04, 0}, L"<WhiteBalanceGain=BlueReset>", 2);
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Visca - Invalid white balance command: %d", command);
            return Fail(NLX_STATUS_INVALID_PARAMETER);
    }
}

NLX_Status NLX_MessageSequenceSonyViscaWhiteBalanceGainSet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunWhiteBalanceGainSet step %d", step);
    if (step == 1) {
        int32_t command = 0;
        int32_t value = 0;
        NLX_Status status = GetRequestArgInt(0, command);
        // Commands 4, 9 and 10 carry no value, so a second argument is required only for those
        // listed here. If it is missing, the request fails before Act runs.
        const bool takesValue = command == 0 || command == 1 || command == 2 || command == 3 ||
                                command == 5 || command == 6;
        if (status == NLX_STATUS_OK && takesValue)
            status = GetRequestArgInt(1, value);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        bool sent = false;
        const NLX_Status acted = Act(command, value, sent);
        if (sent)
            return acted;
    } else {
        const NLX_Status status = Checked();
        if (status != NLX_STATUS_OK)
            return Finish(status);
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunWhiteBalanceGainSet complete");
    return Finish();
}

// ---------------------------------------------------------------- slow shutter

NLX_Status NLX_MessageSequenceSonyViscaSlowShutterGet::RunStep() {
    // Mode 9 means off and is settled by a switch answer of 3. Otherwise the limit register is
    // read and shifted into the mode numbers.
    return RunSwitchAndValueGet(
        L"RunSlowShutterGet", m_mode, 3, 9,
        [this] { return Send(kInquiry, {0x5A}, L"<SlowShutterModeGet>"); },
        [this] { return Send(kRegisterGet, {0x59}, L"<SlowShutterLimitGet>"); },
        [this](int32_t value) {
            // Limits 1 to 6 become modes 3 to 8. A limit of 3, for instance, gives mode 5, which
            // kLimits writes back as 3 (1/8).
            if (value >= 1 && value <= 6)
                m_mode = value + 2;
            else
                NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unknown slow shutter limit 0x%02X",
                        static_cast<uint32_t>(value));
        });
}

NLX_Status NLX_MessageSequenceSonyViscaSlowShutterSet::RunStep() {
    struct Limit {
        int32_t mode;
        uint32_t value;
        const wchar_t* name;
    };
    // Links a mode to the register value and the label of its limit. Modes 0 and 6 both write 4,
    // so the register alone can't tell them apart: reading it back gives 6. Mode 9 has no row
    // because it ends after the switch.
    static const Limit kLimits[] = {{0, 4, L"Auto>"}, {3, 1, L"1/30>"}, {4, 2, L"1/15>"},
                                    {5, 3, L"1/8>"},  {6, 4, L"1/4>"},  {7, 5, L"1/2>"},
                                    {8, 6, L"1/1>"}};
    return RunSwitchAndValue(
        L"RunSlowShutterSet", m_mode, 9,
        [this] {
            if (m_mode == 9)
                return Send(kCommand, {0x5A, 3}, L"<SlowShutterModeSet=Off>", 2);
            return Send(kCommand, {0x5A, 2}, L"<SlowShutterModeSet=On>", 2);
        },
        [this] {
            for (const Limit& limit : kLimits)
                if (limit.mode == m_mode)
                    return Send(kRegisterSet, {0x59, limit.value},
                                std::wstring(L"<SlowShutterLimitSet=") + limit.name, 2);
            NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unknown slow shutter limit 0x%02X",
                    static_cast<uint32_t>(m_mode));
            return Fail(NLX_STATUS_COM_MESSAGE_BAD);
        });
}

// ---------------------------------------------------------------- multi-drop address

NLX_Status NLX_MessageSequenceSonyViscaMultiDropIDSet::RunStep() {
    // Step 1 broadcasts the new address, step 2 stores it and asks for the model, and step 3
    // checks that inquiry. The link's own address is changed only after the camera took the new
    // one.
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetMultiDropID step %d", step);
    switch (step) {
        case 1: {
            int32_t address = 0;
            const NLX_Status status = GetRequestArgInt(0, address);
            if (status != NLX_STATUS_OK)
                return Fail(status);
            // Clamps to 1 to 7, the device addresses VISCA has: 0 becomes 1 and 9 becomes 7. The
            // clamped value is what is sent and later stored.
            m_address = address < 2 ? 1 : address > 6 ? 7 : address;
            NLX_Message* child = nullptr;
            const NLX_Status made = NLX_CreateDeviceMessage1(
                GetDevice(), NLX_MSG_VISCA_ADDRESS_SET, static_cast<uint32_t>(m_address), child);
            if (made != NLX_STATUS_OK)
                return Fail(made);
            // The override starts from the request's destination or, without one, from the link's
            // address, so the route to the camera stays the same and only the broadcast flag is
            // added.
            NLX_Address broadcast;
            if (const NLX_Address* destination = GetDestinationAddress())
                broadcast = *destination;
            else if (const NLX_CameraCommParams* params = GetCommParams())
                broadcast = params->GetAddress();
            // A broadcast reaches the camera whatever address it has now, which a message to a
            // single address couldn't do if that address were wrong.
            broadcast.SetIpBroadcast(true);
            child->SetAddressOverride(broadcast);
            ClearTraceText();
            return Next(child);
        }
        case 2: {
            NLX_Status status = Checked();
            // A camera that answers with another address refused it: the
            // link keeps the address it has.
            NLX_Status refused = NLX_STATUS_OK;
            // An answer without values counts as accepted, as refused then stays OK.
            if (status == NLX_STATUS_OK && GetResponseValueCount() > 0)
                GetResponseValueStatus(0, refused);
            if (status == NLX_STATUS_OK)
                status = refused;
            if (status != NLX_STATUS_OK)
                return Fail(status);
            if (NLX_CameraCommParams* params = GetCommParams()) {
                // A local copy is captured by value, so the edit function doesn't depend on this
                // sequence.
                const int32_t address = m_address;
                params->EditAddress([address](NLX_Address& a) { a.SetDeviceAddress(address); });
            }
            // The model inquiry comes after the address was edited and shows whether the camera
            // can still be reached; its failure is the failure of the whole sequence.
            NLX_Message* model = nullptr;
            status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_MODEL_GET, model);
            return status == NLX_STATUS_OK ? Next(model) : Fail(status);
        }
        default: {
            const NLX_Status status = Checked();
            if (status != NLX_STATUS_OK)
                return Finish(status);
            NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetMultiDropID step %d. --- Success", step);
            return Finish();
        }
    }
}

// ---------------------------------------------------------------- maker's protocol

NLX_Status NLX_MessageSequenceSonyViscaKvxModeSet::RunStep() {
    // Sends two reboot commands in a row, a slow one and then a quick one. As the slow reboot is
    // already accepted by then, the sequence counts as done even if the quick one isn't answered.
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunModeSet step %d", step);
    switch (step) {
        case 1: {
            int32_t mode = 0;
            const NLX_Status status = GetRequestArgInt(0, mode);
            if (status != NLX_STATUS_OK)
                return Fail(status);
            // 1 is the only mode handled here; another value is refused before a reboot command
            // goes out.
            if (mode != 1)
                return Fail(NLX_STATUS_INVALID_PARAMETER);
            return Send(kCommand, {0x00, 0x5A}, L"<Reboot=3s>", 1);
        }
        case 2: {
            const NLX_Status status = Checked();
            if (status != NLX_STATUS_OK)
                return Finish(status);
            return Send(kCommand, {0x00, 0x5B}, L"<Reboot=1ms>", 1);
        }
        default:
            // The status is read directly instead of through Checked, because a missing answer is
            // expected to be possible here: it is logged and the sequence still finishes with
            // success.
            if (GetStatus() != NLX_STATUS_OK)
                NLX_LOG(NLX_LOG_INFO,
                        L"RunModeSet - Failed to receive quick reboot response; slow reboot in "
                        L"progress");
            NLX_LOG(NLX_LOG_MSG_SEQ, L"RunModeSet step %d - complete", step);
            return Finish();
    }
}

// ---------------------------------------------------------------- axis commands

namespace {

using Axis = NLX_CameraParameters::Axis;

// The speed on the camera's eight zoom and focus speeds.
uint32_t SpeedLevel(int32_t speed) {
    // Only the size of the speed counts; the callers take the direction from its sign. Thus 0
    // gives level 0, and 65535 and -65535 both give 7.
    return static_cast<uint32_t>(NLX_MapRange(std::abs(speed), 0, 65535, 0, 7));
}

// Positions 1 and 2 are sent as 0, 3 and 4 as 5 (the iris and brightness
// blocks skip those steps).
int32_t SkipSmall(int32_t value) {
    if (value == 1 || value == 2)
        return 0;
    if (value == 3 || value == 4)
        return 5;
    return value;
}

}  // namespace

// Builds a command child without sending it; RunStep hands it to Next. The expected count is 2
// because a VISCA command is answered twice, first with an acknowledgement and then with the
// completion.
NLX_Status NLX_MessageSequenceSonyViscaPositionListSet::Make(int32_t id, uint32_t a, uint32_t b,
                                                             const std::wstring& label,
                                                             NLX_Message*& child) {
    NLX_Status status = NLX_CreateDeviceMessage2(GetDevice(), id, a, b, child);
    if (status != NLX_STATUS_OK)
        return status;
    child->SetResponsesExpected(2);
    child->TraceText() << label;
    return NLX_STATUS_OK;
}

// Makes the speed command for zoom or focus. child stays null when the list has nothing for the
// axis or holds another kind of command, and RunStep then goes on to the next axis. A move to a
// position is left for the later steps.
NLX_Status NLX_MessageSequenceSonyViscaPositionListSet::Speed(
    int32_t axis, uint8_t command, const wchar_t* stop, const wchar_t* up, const wchar_t* down,
    const wchar_t* none, NLX_Message*& child) {
    const NLX_AxisCommandList::Entry& e = m_list.Get(axis);
    if (!e.present)
        return NLX_STATUS_OK;
    if (e.command == NLX_AXIS_CMD_STOP)
        return Make(kCommand, command, 0x00, stop, child);
    if (e.command != NLX_AXIS_CMD_MOVE_AT)
        return NLX_STATUS_OK;
    // The direction is in the high digit and the level in the low one: full positive speed gives
    // 0x20 + 7 = 0x27, full negative speed 0x37. A level above 7 would spoil this layout, so
    // SpeedLevel's range matters.
    const uint32_t s = SpeedLevel(e.speed);
    if (e.speed > 0)
        return Make(kCommand, command, 0x20 + s, NLX_Format(L"%S<Speed=%u>", std::wstring(up), s),
                    child);
    if (e.speed < 0)
        return Make(kCommand, command, 0x30 + s, NLX_Format(L"%S<Speed=%u>", std::wstring(down), s),
                    child);
    // Reached only with speed 0, where the level is 0 too, so the value sent equals that of a stop
    // and just the label differs.
    return Make(kCommand, command, s, none, child);
}

// Gives iris and brightness a speed by repeating single steps: the first step goes out as the
// child, and a queued task supplies the rest at an interval taken from the speed. An axis missing
// from the list is left alone, so its running repeat goes on.
NLX_Status NLX_MessageSequenceSonyViscaPositionListSet::Repeat(
    int32_t axis, uint8_t command, const wchar_t* stop, const wchar_t* positive,
    const wchar_t* negative, const wchar_t* none, NLX_Message*& child) {
    const NLX_AxisCommandList::Entry& e = m_list.Get(axis);
    NLX_Camera* camera = Camera();
    NLX_CameraParameters* p = Parameters();
    if (!e.present)
        return NLX_STATUS_OK;
    if (!camera || !p)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    const uintptr_t key =
        p->GetContinuousTaskKey(axis == Axis::kIris ? NLX_CameraParameters::kIrisTask
                                                    : NLX_CameraParameters::kBrightnessTask);
    if (e.command != NLX_AXIS_CMD_MOVE_AT || e.speed == 0) {
        // Any other command of the axis ends the repeats.
        if (e.command == NLX_AXIS_CMD_STOP)
            TraceText() << stop;
        else if (e.command == NLX_AXIS_CMD_MOVE_AT)
            TraceText() << none;
        // Cancelling for position and step commands as well matters because those are sent in
        // later steps of this sequence; a repeat still running would move the axis away again.
        camera->CancelDelayedTask(key);
        return NLX_STATUS_OK;
    }
    const uint32_t interval = NLX_PositionContinuousTask::RepeatInterval(e.speed);
    // A positive speed sends 3 and a negative one 2. What the label shows as speed is the repeat
    // interval, not the requested speed.
    NLX_Status status =
        Make(kCommand, command, e.speed > 0 ? 3 : 2,
             NLX_Format(L"%S<Speed=%u>", std::wstring(e.speed > 0 ? positive : negative), interval),
             child);
    if (status != NLX_STATUS_OK)
        return status;
    auto* task = new (std::nothrow) NLX_PositionContinuousTask(*camera, axis);
    if (!task)
        return NLX_STATUS_MALLOC_FAILED;
    // A failure to queue is only traced. The first step is already built, so the axis still moves
    // once and the rest of the list is carried out.
    status = camera->QueueTask(task, key, interval);
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    return NLX_STATUS_OK;
}

// Works out where the zoom should go and stores it in m_zoomTarget for the kZoomSet step. moves
// false lets RunStep skip the whole zoom part, both when the list has no zoom position and when a
// step of 0 asks for no motion.
NLX_Status NLX_MessageSequenceSonyViscaPositionListSet::ZoomTarget(bool& moves) {
    moves = false;
    const NLX_AxisCommandList::Entry& e = m_list.Get(Axis::kZoom);
    NLX_Camera* camera = Camera();
    NLX_CameraAxis* axes = camera ? camera->GetAxisStates() : nullptr;
    const bool relative = e.command == NLX_AXIS_CMD_MOVE_BY || e.command == NLX_AXIS_CMD_STEP;
    if (!e.present || (!relative && e.command != NLX_AXIS_CMD_MOVE_TO))
        return NLX_STATUS_OK;
    if (!axes)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    int32_t target = e.value;
    // Relative moves start from the stored position, and only they are clamped here; a MOVE_TO
    // value is taken as it is. From 300, a MOVE_BY of -50 aims at 250 before clamping.
    if (relative) {
        target = axes[Axis::kZoom].position.load() + e.value;
        camera->ClampZoomMagnification(target);
    }
    // The target is stored as the position before the camera has moved, so a relative move that
    // follows adds to the target. kZoomDone later marks the reading as not read.
    axes[Axis::kZoom].position = target;
    m_zoomTarget = target;
    moves = !(e.command == NLX_AXIS_CMD_STEP && e.value == 0);
    return NLX_STATUS_OK;
}

// Handles absolute and relative iris positions; speeds were dealt with by Repeat. A step of 0
// sends nothing.
NLX_Status NLX_MessageSequenceSonyViscaPositionListSet::IrisPosition(NLX_Message*& child) {
    const NLX_AxisCommandList::Entry& e = m_list.Get(Axis::kIris);
    NLX_Camera* camera = Camera();
    NLX_CameraParameters* p = Parameters();
    const bool relative =
        e.command == NLX_AXIS_CMD_MOVE_BY || (e.command == NLX_AXIS_CMD_STEP && e.value != 0);
    if (!e.present || (!relative && e.command != NLX_AXIS_CMD_MOVE_TO))
        return NLX_STATUS_OK;
    if (!camera || !p)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_CameraAxis& axis = camera->GetAxisStates()[Axis::kIris];
    const int32_t target = relative ? axis.position.load() + e.value : e.value;
    axis.position = target;
    // The stored position stays on the 0 to 255 scale, while the scaled and adjusted number goes
    // only to the camera. A scaled value of 4, for example, is sent as 5.
    const int32_t m = SkipSmall(
        NLX_MapRange(std::abs(target), 0, 255, p->irisRange.minimum, p->irisRange.maximum));
    return Make(kCommand16, 0x4B, static_cast<uint32_t>(m), NLX_Format(L"<IrisPositionSet=%d>", m),
                child);
}

// Handles the gain axis. Absolute positions are scaled from 0 to 255 to the camera's gain range,
// and steps are sent as plain up or down commands.
NLX_Status NLX_MessageSequenceSonyViscaPositionListSet::Gain(NLX_Message*& child) {
    const NLX_AxisCommandList::Entry& e = m_list.Get(Axis::kGain);
    NLX_Camera* camera = Camera();
    NLX_CameraParameters* p = Parameters();
    if (!e.present)
        return NLX_STATUS_OK;
    if (!camera || !p)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_CameraAxis& axis = camera->GetAxisStates()[Axis::kGain];
    switch (e.command) {
        case NLX_AXIS_CMD_MOVE_BY:
            axis.position = axis.position.load() + e.value;
            return NLX_STATUS_OK;
        case NLX_AXIS_CMD_MOVE_TO: {
            axis.position = e.value;
            const int32_t g =
                NLX_MapRange(std::abs(e.value), 0, 255, p->gainRange.minimum, p->gainRange.maximum);
            return Make(kCommand16, 0x4C, static_cast<uint32_t>(g),
                        NLX_Format(L"<GainPositionSet=%d>", g), child);
        }
        case NLX_AXIS_CMD_STEP:
            // The direction of a step comes from the sign of speed, not from value as with zoom
            // and iris. The size of the speed plays no part, and 0 sends nothing.
            if (e.speed > 0)
                return Make(kCommand, 0x0C, 2, L"<GainUp>", child);
            if (e.speed < 0)
                return Make(kCommand, 0x0C, 3, L"<GainDown>", child);
            return NLX_STATUS_OK;
        default:
            return NLX_STATUS_OK;
    }
}

// Shared by brightness and exposure compensation. The step codes are passed in because the two
// axes run in opposite directions: a positive step sends 3 (down) for brightness but 2 (up) for
// exposure compensation. Steps leave the stored position alone; moves update it.
NLX_Status NLX_MessageSequenceSonyViscaPositionListSet::Adjust(
    int32_t axis, uint8_t positionCode, uint8_t stepCode, bool blockSmall, const wchar_t* label,
    const wchar_t* positive, uint8_t positiveValue, const wchar_t* negative, uint8_t negativeValue,
    NLX_Message*& child) {
    const NLX_AxisCommandList::Entry& e = m_list.Get(axis);
    NLX_Camera* camera = Camera();
    NLX_CameraParameters* p = Parameters();
    if (!e.present)
        return NLX_STATUS_OK;
    if (!camera || !p)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_CameraAxis& reading = camera->GetAxisStates()[axis];
    if (e.command == NLX_AXIS_CMD_STEP) {
        if (e.speed > 0)
            return Make(kCommand, stepCode, positiveValue, positive, child);
        if (e.speed < 0)
            return Make(kCommand, stepCode, negativeValue, negative, child);
        return NLX_STATUS_OK;
    }
    if (e.command != NLX_AXIS_CMD_MOVE_BY && e.command != NLX_AXIS_CMD_MOVE_TO)
        return NLX_STATUS_OK;
    const int32_t target =
        e.command == NLX_AXIS_CMD_MOVE_BY ? reading.position.load() + e.value : e.value;
    reading.position = target;
    // Each axis other than brightness gets the exposure compensation range, so a third user of
    // this method would need a choice of its own here.
    const NLX_CameraRange& range =
        axis == Axis::kBrightness ? p->brightnessRange : p->exposureCompensationRange;
    int32_t v = NLX_MapRange(std::abs(target), 0, 255, range.minimum, range.maximum);
    if (blockSmall)
        v = SkipSmall(v);
    return Make(kCommand16, positionCode, static_cast<uint32_t>(v),
                NLX_Format(L"%S%d>", std::wstring(label), v), child);
}

// Works through the axes in a fixed order: speeds first, then the zoom position, iris, gain,
// brightness and exposure compensation. Odd steps build at most one child, even steps check it, so
// the step constants have to be odd. The loop goes on inside one call until a child is sent or the
// list is done.
NLX_Status NLX_MessageSequenceSonyViscaPositionListSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        if (step == 1) {
            // Reading the list doesn't use up step 1: control goes on into the switch below, which
            // needs a case for this step because its default ends the sequence. The list stays in
            // a member for the later entries.
            status = m_list.Read(*this);
            if (status != NLX_STATUS_OK)
                return Fail(status);
        } else if (step % 2 == 0) {
            // Every message of this sequence is checked by the step after it.
            status = Checked();
            if (step == kZoomSet + 1) {
                // A zoom that failed still turns the position replies off.
                if (status != NLX_STATUS_OK)
                    NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - ZoomSet failed: %S",
                            std::wstring(NLX_StatusName(status)));
                // The failure is held back here and reported in kZoomDone, after the replies were
                // turned off.
                m_zoomStatus = status;
                status = NLX_STATUS_OK;
            }
            if (status != NLX_STATUS_OK)
                return Finish(status);
            continue;
        }
        switch (step) {
            case kZoomSpeed:
                status = Speed(Axis::kZoom, 0x07, L"<ZoomStop>", L"<ZoomTele>", L"<ZoomWide>",
                               L"<ZoomNone>", child);
                break;
            case kFocusSpeed:
                status = Speed(Axis::kFocus, 0x08, L"<FocusStop>", L"<FocusFar>", L"<FocusNear>",
                               L"<FocusNone>", child);
                break;
            case kIrisSpeed:
                status = Repeat(Axis::kIris, 0x0B, L"<IrisStop>", L"<IrisClose>", L"<IrisOpen>",
                                L"<IrisNone>", child);
                break;
            case kBrightnessSpeed:
                status = Repeat(Axis::kBrightness, 0x0D, L"<BrightStop>", L"<BrightDown>",
                                L"<BrightUp>", L"<BrightNone>", child);
                break;
            case kZoomRepliesOn: {
                bool moves = false;
                status = ZoomTarget(moves);
                if (status == NLX_STATUS_OK && !moves) {
                    // Skips the four zoom steps: NextStep then yields kIrisPosition itself.
                    // Jumping straight to it would run its check step instead.
                    SetStep(kIrisPosition - 1);
                    continue;
                }
                if (status == NLX_STATUS_OK)
                    status = Make(kCommand, 0x69, 0x02, L"<ZoomContReply=On>", child);
                break;
            }
            case kZoomSet:
                // The zoom itself is a message of its own rather than a plain command, placed
                // between switching the continuous replies on and off.
                status = NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_ZOOM_66,
                                                  static_cast<uint32_t>(m_zoomTarget), child);
                if (status == NLX_STATUS_OK)
                    child->TraceText() << L"<ZoomSet><" << m_zoomTarget << L">";
                break;
            case kZoomRepliesOff:
                status = Make(kCommand, 0x69, 0x03, L"<ZoomContReply=Off>", child);
                break;
            case kZoomDone:
                // The stored position is only the target, so it is marked as not read, whether the
                // zoom succeeded or not.
                if (NLX_Camera* camera = Camera())
                    camera->GetAxisStates()[Axis::kZoom].readState =
                        NLX_STATUS_COM_READ_STATUS_NOT_READ;
                // A failed zoom ends the sequence here, so the iris and the axes after it are not
                // positioned.
                if (m_zoomStatus != NLX_STATUS_OK)
                    return Fail(m_zoomStatus);
                SetStep(kIrisPosition - 1);
                continue;
            case kIrisPosition:
                status = IrisPosition(child);
                break;
            case kGain:
                status = Gain(child);
                break;
            case kBrightnessPosition:
                status = Adjust(Axis::kBrightness, 0x4D, 0x0D, true, L"<BrightnessPositionSet=",
                                L"<BrightnessDown>", 3, L"<BrightnessUp>", 2, child);
                break;
            case kExposureCompensation:
                status = Adjust(Axis::kExposureCompensation, 0x4E, 0x0E, false,
                                L"<ExposureCompPosition=", L"<ExposureComp=Up>", 2,
                                L"<ExposureComp=Down>", 3, child);
                break;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d. --- Success", step);
                return Finish();
        }
        // A helper can fail after it made the child, as Repeat does when the task can't be
        // allocated. The child hasn't been handed to Next, so it has to be released here.
        if (status != NLX_STATUS_OK) {
            if (child)
                child->Release();
            return Fail(status);
        }
        if (child) {
            // The child carries its own label, so text that Repeat left on the sequence in an
            // earlier step without a message is dropped.
            ClearTraceText();
            return Next(child);
        }
        // Passes over the even step. Otherwise the next round would run Checked although this step
        // sent nothing.
        NextStep();  // nothing to check
    }
}
