/*
 * Runs the requests for a Javelin device as numbered steps, built mainly on one raw message that
 * carries a command number and a data value. A RunStep returns when it has a child message to
 * send; called again, it goes on with the following step, which as a rule checks that child.
 * SetStep names the step before the one wanted. The toggle command flips a setting instead of
 * setting it, so the toggle and power sequences read the status first. Reset polls through the
 * model sequence, which may itself run the pass-through sequence to get an answer.
 */
#include "protocols-other/MessageSequenceJavelin.h"

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Version.h"
#include "protocols-other/MessageJavelin.h"

namespace {

constexpr uint32_t kInquiryCommand = 1;
constexpr uint32_t kResetCommand = 2;
constexpr uint32_t kResetData = 0x40;
constexpr uint32_t kStatusCommand = 3;
constexpr uint32_t kMoveCommand = 4;
constexpr uint32_t kPassThroughCommand = 5;
constexpr uint32_t kPassThroughOnData = 0xC4;
constexpr uint32_t kToggleCommand = 6;
constexpr uint32_t kPowerBit = 0x40;
constexpr int kToggleWaitMs = 2000;
constexpr int kResetPollMs = 1000;
constexpr uint32_t kResetWaitMs = 90000;
constexpr int32_t kResetTimer = 1;
constexpr int32_t kVersionsChanged = 60;
// These three number both the request's argument and the state read back; kPowerCycle occurs only
// as a request, so it never equals the current state.
constexpr int32_t kPowerOn = 1;
constexpr int32_t kPowerOff = 2;
constexpr int32_t kPowerCycle = 3;

// The move data byte of an axis by the sign of its speed, with the trace
// tags; the stop byte also ends a stop command.
struct AxisMove {
    // Only the sign of the speed picks the byte: speeds of 1 and 50 send the same, and 0 counts as
    // a stop.
    uint8_t positive;
    uint8_t negative;
    uint8_t stop;
    const wchar_t* positiveTag;
    const wchar_t* negativeTag;
    const wchar_t* stopTag;
};

// clang-format off
const AxisMove kAxisMoves[5] = {
    {0x80, 0xC0, 0x00, L"<PanRight>",  L"<PanLeft>",   L"<PanStop>"},
    {0xC1, 0x81, 0x01, L"<TiltUp>",    L"<TiltDown>",  L"<TiltStop>"},
    {0xC2, 0x82, 0x02, L"<ZoomTele>",  L"<ZoomWide>",  L"<ZoomStop>"},
    {0x83, 0xC3, 0x03, L"<FocusFar>",  L"<FocusNear>", L"<FocusStop>"},
    {0x84, 0xC4, 0x04, L"<IrisClose>", L"<IrisOpen>",  L"<IrisStop>"},
};
// clang-format on

const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequenceJavelinModelGet>},
    {NLX_MESSID_DEFAULTS_GET, &NLX_MakeSequence<NLX_MessageSequenceJavelinDefaultsGet>},
    {NLX_MESSID_AUTO_IRIS_SET, &NLX_MakeSequence<NLX_MessageSequenceJavelinAutoIrisSet>},
    {NLX_MESSID_AUTO_FOCUS_SET, &NLX_MakeSequence<NLX_MessageSequenceJavelinAutoFocusSet>},
    {NLX_MESSID_POSITION_LIST_SET, &NLX_MakeSequence<NLX_MessageSequenceJavelinPositionListSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
    {NLX_MESSID_CAMERA_POWER_SET, &NLX_MakeSequence<NLX_MessageSequenceJavelinCameraPowerSet>},
    {NLX_MESSID_RESET, &NLX_MakeSequence<NLX_MessageSequenceJavelinReset>},
    {NLX_MESSID_CAMERA_PASS_THROUGH_SET,
     &NLX_MakeSequence<NLX_MessageSequenceJavelinCameraPassThroughSet>},
};

}  // namespace

NLX_Status NLX_CreateMessageSequenceJavelin(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

// ---------------------------------------------------------------- shared

NLX_Status NLX_MessageSequenceJavelin::SendRaw(uint32_t command, uint32_t data,
                                               const std::wstring& trace, int32_t retryLimit) {
    // Builds the raw message, puts the trace text on it and hands it to Next; until then the child
    // belongs to this method. A retryLimit of 0 or less leaves the child's own limit in place.
    NLX_Message* child = nullptr;
    NLX_Status status =
        NLX_CreateDeviceMessage2(GetDevice(), NLX_MSG_JAVELIN_RAW, command, data, child);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    if (retryLimit > 0)
        child->SetRetryLimit(retryLimit);
    child->TraceText() << trace;
    ClearTraceText();
    return Next(child);
}

NLX_Status NLX_MessageSequenceJavelin::SendStatusRequest() {
    return SendRaw(kStatusCommand, 0, L"");
}

// Takes the answer to SendStatusRequest apart. It must hold exactly three values, which the
// callers index as 0 for auto iris, 1 for auto focus and 2 for camera power. Any other count is
// refused as a bad message, so no caller decides on a value that was not sent. Reading stops at
// the first value that fails.
NLX_Status NLX_MessageSequenceJavelin::ReadStatus(int32_t (&values)[3]) {
    NLX_Status status = Checked();
    if (status != NLX_STATUS_OK)
        return status;
    if (GetResponseValueCount() != 3)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    for (size_t i = 0; i < 3 && status == NLX_STATUS_OK; ++i) status = GetResponseInt(i, values[i]);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// A failed toggle returns at once. After an accepted one the step itself waits for kToggleWaitMs,
// so that the next command, such as the second toggle of a power cycle, does not follow
// immediately.
NLX_Status NLX_MessageSequenceJavelin::SettleAfterToggle() {
    const NLX_Status status = Checked();
    if (status != NLX_STATUS_OK)
        return status;
    WaitForRootCancel(kToggleWaitMs);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- auto focus and auto iris

const NLX_MessageSequenceJavelinToggle::Texts& NLX_MessageSequenceJavelinAutoFocusSet::GetTexts()
    const {
    // Status index 1 shows the state that bit 0x10 flips. The two must belong to the same setting,
    // or step 3 would compare one and switch another. The object is static, so the returned
    // reference stays valid.
    static const Texts texts = {1, 0x10, L"<ToggleAutoFocus>", L"Auto Focus Set", L"auto focus"};
    return texts;
}

const NLX_MessageSequenceJavelinToggle::Texts& NLX_MessageSequenceJavelinAutoIrisSet::GetTexts()
    const {
    static const Texts texts = {0, 0x08, L"<ToggleAutoIris>", L"Auto Iris Set", L"auto iris"};
    return texts;
}

// Serves both settings; the derived class supplies only its Texts. The status is requested in step
// 2 and compared in step 3, and the toggle goes out only on a difference, because sent blindly it
// would switch off a setting that is already on as wanted.
NLX_Status NLX_MessageSequenceJavelinToggle::RunStep() {
    const Texts& texts = GetTexts();
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"%S step %d", std::wstring(texts.name), step);
        switch (step) {
            case 1: {
                int32_t wanted = 0;
                const NLX_Status status = GetRequestArgInt(0, wanted);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                m_wanted = wanted != 0;
                continue;
            }
            case 2:
                return SendStatusRequest();
            case 3: {
                int32_t values[3] = {};
                const NLX_Status status = ReadStatus(values);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // Both sides are reduced to true or false, so a status of 3 and a request of 1
                // agree.
                if ((values[texts.statusIndex] != 0) == m_wanted) {
                    NLX_LOG(NLX_LOG_MSG_SEQ, L"Ignoring command since %S is already %S.",
                            std::wstring(texts.setting), std::wstring(m_wanted ? L"on" : L"off"));
                    SetStep(6);
                    continue;
                }
                return SendRaw(kToggleCommand, texts.toggleBit, texts.trace);
            }
            case 4: {
                const NLX_Status status = SettleAfterToggle();
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                continue;
            }
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"%S step %d. --- Success", std::wstring(texts.name),
                        step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- camera power

NLX_Status NLX_MessageSequenceJavelinCameraPowerSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Power Set step %d", step);
        switch (step) {
            case 1: {
                const NLX_Status status = GetRequestArgInt(0, m_wanted);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            }
            case 2:
                return SendStatusRequest();
            case 3: {
                int32_t values[3] = {};
                const NLX_Status status = ReadStatus(values);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // Maps the status onto the request's numbers: anything but zero becomes 1, zero
                // becomes 2.
                m_current = values[2] != 0 ? kPowerOn : kPowerOff;
                // Off and on again on a device that is off: switching it on
                // is all that is left.
                if (m_wanted == kPowerCycle && m_current == kPowerOff)
                    m_wanted = kPowerOn;
                if (m_current == m_wanted) {
                    NLX_LOG(NLX_LOG_MSG_SEQ, L"Ignoring command since camera power is already %S.",
                            std::wstring(m_current == kPowerOn ? L"on" : L"off"));
                    SetStep(5);
                    continue;
                }
                return SendRaw(kToggleCommand, kPowerBit, L"<ToggleCameraPower>");
            }
            case 4: {
                const NLX_Status status = SettleAfterToggle();
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                // Second half of a cycle. The first toggle switched the camera off, since 3 did
                // not match the current state of 1. m_wanted becomes on before the second toggle,
                // so the return to step 4 ends the sequence; left at 3, it would toggle again and
                // again.
                if (m_wanted == kPowerCycle) {
                    m_wanted = kPowerOn;
                    SetStep(3);
                    return SendRaw(kToggleCommand, kPowerBit, L"<ToggleCameraPower>");
                }
                continue;
            }
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Power Set step %d. --- Success", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- model and defaults

NLX_Status NLX_MessageSequenceJavelinModelGet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d", step);
        switch (step) {
            case 1:
                return SendRaw(kInquiryCommand, 0, L"<InquireType>");
            case 2: {
                NLX_Status status = Checked();
                // Perhaps stuck in camera pass-through: switched off once,
                // so that a silent device still ends with the time-out.
                if (status == NLX_STATUS_TIME_OUT && !m_recovered) {
                    m_recovered = true;
                    continue;
                }
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                int32_t model = 8;
                status = GetResponseInt(0, model);
                if (status == NLX_STATUS_OK)
                    status = GetResponseString(1, m_name);
                if (status == NLX_STATUS_OK)
                    status = GetResponseString(2, m_version);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                m_model = model;
                return Answer();
            }
            case 3:
                return Send(NLX_MESSID_CAMERA_PASS_THROUGH_SET, {0}, L"<CameraPassThroughSet=Off>");
            default: {
                const NLX_Status status = Checked();
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                // 0 makes step 1 next, so the inquiry is sent a second time. m_recovered stays
                // set, so another time-out ends the sequence in step 2. If switching pass-through
                // off fails, that status is the result.
                SetStep(0);
                continue;
            }
        }
    }
}

// Turns the inquiry's answer into the sequence's own, the model number alone, and updates the
// camera object if there is one. Name and version must already be in m_name and m_version, because
// the response values are cleared here.
NLX_Status NLX_MessageSequenceJavelinModelGet::Answer() {
    NLX_Version version;
    version.major = version.minor = version.build = version.suffix = 0;
    version.date = NLX_Timestamp();
    version.FromString(m_version, NLX_FORMAT_VERSION_SHORT);
    version.date = NLX_Timestamp();
    ClearResponseValues();
    const NLX_Status status = AppendResponseUInt(static_cast<uint32_t>(m_model));
    if (const NLX_Message* first = GetFirstChild())
        SetAddress(first->GetEffectiveAddress());
    if (NLX_Camera* camera = Camera()) {
        camera->SetModelDescription(m_name);
        // Only a changed version updates the features and notifies, so the polls after a reset,
        // which repeat this inquiry, cause no notice when the version is the same. The description
        // is set in either case.
        if (camera->GetVersion(NLX_MessageDevice::kApplication) != version) {
            camera->SetApplicationVersion(version, false);
            camera->UpdateFeatures(true);
            camera->NotifySettingChanged(kVersionsChanged);
        }
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel %d %S step %d. --- Success", m_model, m_version,
            GetStep());
    return Finish(status);
}

NLX_Status NLX_MessageSequenceJavelinDefaultsGet::RunStep() {
    return RunDefaults(&NLX_Camera::ApplyJavelinDefaults, false);
}

// ---------------------------------------------------------------- axis commands

bool NLX_MessageSequenceJavelinPositionListSet::NextAxis(uint32_t& data, std::wstring& trace) {
    // Finds the next axis with a stop or a move, fills in its data and trace tag, and returns
    // false when the list is used up. Absent axes and other commands are skipped. The cursor is a
    // member because RunStep returns after each message and has to go on from there.
    for (; m_cursor < NLX_AXIS_COUNT; ++m_cursor) {
        const NLX_AxisCommandList::Entry& e = m_list.Get(m_cursor);
        if (!e.present || (e.command != NLX_AXIS_CMD_STOP && e.command != NLX_AXIS_CMD_MOVE_AT))
            continue;
        // Moved on here because the returns below leave the loop without its increment; otherwise
        // the same axis would come up for ever.
        const int32_t axis = m_cursor++;
        data = 0;
        trace.clear();
        // kAxisMoves has rows for axes 0 to 4 only, so a higher axis must not index it.
        if (axis >= 5) {
            if (e.command == NLX_AXIS_CMD_STOP)
                trace = L"<Stop>";
            return true;
        }
        const AxisMove& move = kAxisMoves[axis];
        // A move at speed 0 is sent as a stop. Axis 0 at speed -5 gives 0xC0 and the PanLeft tag.
        if (e.command == NLX_AXIS_CMD_STOP || e.speed == 0) {
            data = move.stop;
            trace = move.stopTag;
        } else {
            data = e.speed > 0 ? move.positive : move.negative;
            trace = e.speed > 0 ? move.positiveTag : move.negativeTag;
        }
        return true;
    }
    return false;
}

NLX_Status NLX_MessageSequenceJavelinPositionListSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PositionListSet step %d", step);
        switch (step) {
            case 1: {
                const NLX_Status status = m_list.Read(*this);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                m_cursor = 0;
                continue;
            }
            case 2: {
                // On the first pass nothing has been sent, so there is no result to check. Later
                // passes check the previous axis, and its failure ends the sequence with the
                // remaining axes unsent.
                if (m_sent) {
                    const NLX_Status status = Checked();
                    if (status != NLX_STATUS_OK)
                        return Finish(status);
                }
                uint32_t data = 0;
                std::wstring trace;
                if (!NextAxis(data, trace)) {
                    SetStep(3);
                    continue;
                }
                SetStep(1);  // the check comes back here
                m_sent = true;
                return SendRaw(kMoveCommand, data, trace, 1);
            }
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d. --- Success", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- reset and pass-through

NLX_Status NLX_MessageSequenceJavelinReset::RunStep() {
    // Without a wait the reset counts as done once it was sent. With one, model inquiries go out
    // from step 3 until an answer comes, the window closes or an error other than a time-out turns
    // up. A break out of the switch leads to the success below.
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunReset step %d", step);
        switch (step) {
            case 1: {
                int32_t wait = 0;
                const NLX_Status status = GetRequestArgInt(0, wait);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                m_wait = wait != 0;
                return SendRaw(kResetCommand, kResetData, L"<Reset>");
            }
            case 2:
                continue;  // the reset's own result is not checked
            case 3:
                if (!m_wait)
                    break;
                return Send(NLX_MESSID_MODEL_GET, {}, L"");
            case 4: {
                NLX_Status status = Checked();
                if (status == NLX_STATUS_OK)
                    break;
                if (status != NLX_STATUS_TIME_OUT)
                    return Finish(status);
                // A restarting device does not answer for a while.
                bool again = false;
                // As long as RetryWindow sets again, SetStep(2) leads to another inquiry in step
                // 3. Once the 90000 ms are over, the silence is only logged and the reset still
                // ends as a success.
                status = RetryWindow(kResetTimer, kResetWaitMs, kResetPollMs, again);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                if (again) {
                    SetStep(2);
                    continue;
                }
                NLX_LOG(NLX_LOG_INFO, L"Javelin - Device did not answer within %u ms of its reset",
                        kResetWaitMs);
                break;
            }
            default:
                break;
        }
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunReset step %d. --- Success.", step);
        return Finish();
    }
}

NLX_Status NLX_MessageSequenceJavelinCameraPassThroughSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Pass Through step %d", step);
        switch (step) {
            case 1: {
                int32_t on = 0;
                NLX_Status status = GetRequestArgInt(0, on);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                if (on != 0)
                    return SendRaw(kPassThroughCommand, kPassThroughOnData,
                                   L"<SetCameraPassThrough=On>");
                // Only switching on uses a numbered command. Switching off sends a fixed byte
                // sequence through a message whose raw buffer is set directly, and only if
                // EndsPassThroughWithCommand agrees; otherwise the request ends as not
                // implemented.
                if (!EndsPassThroughWithCommand(L"Javelin"))
                    return Fail(NLX_STATUS_NOT_IMPLEMENTED);
                NLX_Message* child = nullptr;
                status = NLX_CreateDeviceMessage(GetDevice(), NLX_MSG_JAVELIN_RECEIVED, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                auto* physical = dynamic_cast<NLX_MessagePhysical*>(child);
                // The cast gives null for a child that is no physical message; that becomes an
                // internal error instead of a call through a null pointer.
                status = physical ? physical->SetRawBuffer(NLX_END_PASS_THROUGH,
                                                           sizeof NLX_END_PASS_THROUGH)
                                  : NLX_STATUS_INTERNAL_ERROR;
                if (status != NLX_STATUS_OK) {
                    // Next has not taken the child yet, so this method still has to release it.
                    child->Release();
                    return Fail(status);
                }
                // The camera's own answer is no Javelin frame.
                child->SetResponsesExpected(0);
                child->TraceText() << L"<SetCameraPassThrough=Off>";
                ClearTraceText();
                return Next(child);
            }
            case 2: {
                const NLX_Status status = Checked();
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                continue;
            }
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Pass Through Set step %d. --- Success", step);
                return Finish();
        }
    }
}
