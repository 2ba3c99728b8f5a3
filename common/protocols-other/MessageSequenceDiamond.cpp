#include "protocols-other/MessageSequenceDiamond.h"

#include <cstdlib>
#include <sstream>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "camera/CameraParameters.h"
#include "comms/CameraCommParams.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-other/MessageDiamond.h"

namespace {

constexpr uint32_t kStop = 128;
constexpr int32_t kSpeedScale = 127;
constexpr int32_t kHalfTurn = 18000;
constexpr uint32_t kTourCommand = 0x5C;
constexpr uint32_t kTourPresetCommand = 0x50;
constexpr size_t kMostTourArgs = 66;
constexpr uint32_t kFirstWaitAnsweringMs = 5000;
constexpr uint32_t kFirstWaitMs = 1000;
constexpr uint32_t kPollWaitMs = 1000;
constexpr uint32_t kEqualReadings = 5;
constexpr uint32_t kMostPolls = 10;
constexpr uint32_t kSilentPollMargin = 5;

// The flags byte of focus and iris, and the traces of every axis.
struct Axis {
    uint32_t positiveFlag;
    uint32_t negativeFlag;
    const wchar_t* positive;
    const wchar_t* negative;
    const wchar_t* stop;
};
// clang-format off
const Axis kAxes[5] = {
    {0, 0, L"<PanRight=", L"<PanLeft=", L"<PanStop>"},
    {0, 0, L"<TiltUp=", L"<TiltDown=", L"<TiltStop>"},
    {0, 0, L"<ZoomTele=", L"<ZoomWide=", L"<ZoomStop>"},
    {0x10, 0x08, L"<FocusFar>", L"<FocusNear>", L"<FocusStop>"},
    {0x04, 0x02, L"<IrisClose>", L"<IrisOpen>", L"<IrisStop>"},
};
// clang-format on

// The speed byte of pan, tilt or zoom; 'up' is the direction that counts
// up from 128 (pan right, tilt down, zoom tele).
uint32_t SpeedByte(uint32_t s, bool up) {
    if (up)
        return s == 0 ? kStop + 1 : kStop + s;
    return kStop - 1 - s;
}

}  // namespace

bool NLX_IsOnScreenMenuNavigable(int32_t state) {
    return state != 0 && state != 4 && state != 5 && state != -1;
}

namespace {

const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequenceDiamondModelGet>},
    {NLX_MESSID_DEFAULTS_GET, &NLX_MakeSequence<NLX_MessageSequenceDiamondDefaultsGet>},
    {NLX_MESSID_POSITION_LIST_SET, &NLX_MakeSequence<NLX_MessageSequenceDiamondPositionListSet>},
    {NLX_MESSID_TOUR_SET, &NLX_MakeSequence<NLX_MessageSequenceDiamondTourSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
};

}  // namespace

NLX_Status NLX_CreateMessageSequenceDiamond(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

// ---------------------------------------------------------------- model

NLX_Status NLX_MessageSequenceDiamondModelGet::RunStep() {
    return RunGenericModelGet(NLX_MSG_DIAMOND_RAW_STANDARD, {0x80, 0x80, 0x80, 0x00},
                              L"Diamond Generic");
}

// ---------------------------------------------------------------- defaults

NLX_Status NLX_MessageSequenceDiamondDefaultsGet::RunStep() {
    return RunDefaults(&NLX_Camera::ApplyDiamondDefaults, false);
}

// ---------------------------------------------------------------- axis commands

bool NLX_MessageSequenceDiamondPositionListSet::Compose(uint32_t (&data)[4], std::wstring& trace) {
    data[0] = data[1] = data[2] = kStop;
    data[3] = 0;
    NLX_Camera* camera = Camera();
    std::wostringstream text;
    bool counted = false;
    for (int32_t axis = 0; axis < NLX_AXIS_COUNT; ++axis) {
        const NLX_AxisCommandList::Entry& e = m_list.Get(axis);
        if (!e.present || (e.command != NLX_AXIS_CMD_STOP && e.command != NLX_AXIS_CMD_MOVE_AT))
            continue;
        if (axis >= 5) {
            counted = true;
            text << (e.command == NLX_AXIS_CMD_STOP ? L"<Stop>" : L"");
            continue;
        }
        const Axis& a = kAxes[axis];
        const bool panOrTilt = axis <= NLX_CameraParameters::kTilt;
        const bool stops = e.command == NLX_AXIS_CMD_STOP || e.speed == 0;
        if (m_menuMode && panOrTilt) {
            if (stops) {
                // A stop of an axis that does not move needs no frame.
                NLX_CameraAxis* axes = camera ? camera->GetAxisStates() : nullptr;
                const int32_t current = axes ? axes[axis].command.load() : 0;
                if (current == NLX_AXIS_CMD_NONE || current == NLX_AXIS_CMD_STOP)
                    continue;
                counted = true;
                text << a.stop;
                continue;
            }
            const int32_t key = axis == NLX_CameraParameters::kPan
                                    ? (e.speed > 0 ? NLX_DIAMOND_MENU_RIGHT : NLX_DIAMOND_MENU_LEFT)
                                    : (e.speed > 0 ? NLX_DIAMOND_MENU_UP : NLX_DIAMOND_MENU_DOWN);
            if (camera)
                camera->SendOnScreenMenuCommand(key);
            continue;
        }
        counted = true;
        if (stops) {
            text << a.stop;
            continue;
        }
        const bool positive = e.speed > 0;
        if (axis >= NLX_CameraParameters::kFocus) {
            data[3] |= positive ? a.positiveFlag : a.negativeFlag;
            text << (positive ? a.positive : a.negative);
            continue;
        }
        const uint32_t s = static_cast<uint32_t>(
            NLX_ScaleMagnitude(std::abs(e.speed), NLX_AXIS_SPEED_FULL_SCALE, kSpeedScale));
        // Tilt counts up from 128 downwards; pan and zoom in their positive
        // direction.
        const bool up = axis == NLX_CameraParameters::kTilt ? !positive : positive;
        data[axis] = SpeedByte(s, up);
        text << (positive ? a.positive : a.negative) << s << L">";
    }
    trace = text.str();
    return counted;
}

int32_t NLX_MessageSequenceDiamondPositionListSet::StepKey(int32_t axis) const {
    const NLX_AxisCommandList::Entry& e = m_list.Get(axis);
    const bool pan = axis == NLX_CameraParameters::kPan;
    const int32_t positive = pan ? NLX_DIAMOND_MENU_RIGHT : NLX_DIAMOND_MENU_UP;
    const int32_t negative = pan ? NLX_DIAMOND_MENU_LEFT : NLX_DIAMOND_MENU_DOWN;
    if (!e.present)
        return -1;
    if (e.command == NLX_AXIS_CMD_MOVE_BY || (e.command == NLX_AXIS_CMD_STEP && e.value != 0))
        return e.speed < 0 ? negative : positive;
    if (e.command == NLX_AXIS_CMD_MOVE_TO) {
        // Pan: right below half a turn; tilt: down below it.
        if (pan)
            return e.value < kHalfTurn ? positive : negative;
        return e.value < kHalfTurn ? negative : positive;
    }
    return -1;
}

NLX_Status NLX_MessageSequenceDiamondPositionListSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PositionListSet step %d", step);
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                NLX_Camera* camera = Camera();
                int32_t state = -1;
                if (camera)
                    camera->GetOnScreenMenuState(state);
                m_menuMode = NLX_IsOnScreenMenuNavigable(state);
                status = m_list.Read(*this);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            }
            case 2: {
                uint32_t data[4] = {};
                std::wstring trace;
                if (!Compose(data, trace)) {
                    SetStep(step + 1);
                    continue;
                }
                return Send(NLX_MSG_DIAMOND_RAW_STANDARD, {data[0], data[1], data[2], data[3]},
                            trace);
            }
            case 4:
            case 6: {
                const int32_t key =
                    StepKey(step == 4 ? NLX_CameraParameters::kPan : NLX_CameraParameters::kTilt);
                if (key < 0) {
                    SetStep(step + 1);
                    continue;
                }
                return Send(NLX_MESSID_OSD_MENU_COMMAND, {static_cast<uint32_t>(key)}, L"");
            }
            case 3:
            case 5:
            case 7:
                status = Checked();
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                continue;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d. --- Success", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- tour

NLX_Status NLX_MessageSequenceDiamondTourSet::ReadStops() {
    const size_t count = GetRequestArgCount();
    if (count < 1 || count > kMostTourArgs || count % 2 == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = GetRequestArgUInt(0, m_tour);
    m_stops.assign((count - 1) / 2, Stop{});
    for (size_t i = 0; status == NLX_STATUS_OK && i < m_stops.size(); ++i) {
        status = GetRequestArgUInt(1 + 2 * i, m_stops[i].preset);
        if (status == NLX_STATUS_OK)
            status = GetRequestArgUInt(2 + 2 * i, m_stops[i].dwell);
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

bool NLX_MessageSequenceDiamondTourSet::Answers() const {
    NLX_MessageDevice* device = GetDevice();
    const NLX_CameraCommParams* params = device ? device->GetCommParams() : nullptr;
    return params && params->AreResponsesEnabled();
}

NLX_Status NLX_MessageSequenceDiamondTourSet::Program(bool start) {
    std::wostringstream trace;
    if (start)
        trace << L"<StartProgramTour><" << m_tour + 1 << L">";
    else
        trace << L"<StopProgramTour>";
    return Send(NLX_MSG_DIAMOND_RAW_EXTENDED, {kTourCommand, 0, 1, m_tour, 0}, trace.str());
}

NLX_Status NLX_MessageSequenceDiamondTourSet::Settled(bool& done) {
    done = false;
    const bool answers = Answers();
    ++m_polls;
    if (answers) {
        int32_t pan = 0;  // the reading, which the child's completion left here
        if (GetResponseValueCount() > 0)
            GetResponseInt(0, pan);
        m_equal = m_polls > 1 && pan == m_lastPan ? m_equal + 1 : 1;
        m_lastPan = pan;
    }
    // A device that does not answer is polled for the dwell: its limit
    // leaves room for dwells above the answering device's limit.
    const uint32_t limit = answers ? kMostPolls : m_stops[m_current].dwell + kSilentPollMargin;
    if (m_polls > limit)
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    done = answers ? m_equal >= kEqualReadings : m_polls >= m_stops[m_current].dwell;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceDiamondTourSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"StoreTour step %d", step);
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                status = ReadStops();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 2:
            case 3:
                continue;
            case 4:
                return Program(true);
            case 6: {
                if (m_current >= m_stops.size()) {
                    SetStep(9);
                    continue;
                }
                const Stop& stop = m_stops[m_current];
                std::wostringstream trace;
                trace << L"<GotoTourPreset><Preset=" << stop.preset + 1 << L"><Dwell=" << stop.dwell
                      << L">";
                return Send(NLX_MSG_DIAMOND_RAW_EXTENDED,
                            {kTourPresetCommand, 0, stop.preset, stop.dwell, 0}, trace.str());
            }
            case 7:
                status = Checked();
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                m_polls = 0;
                m_equal = 0;
                if (WaitForRootCancel(static_cast<int>(Answers() ? kFirstWaitAnsweringMs
                                                                 : kFirstWaitMs)) == NLX_STATUS_OK)
                    return Finish(NLX_STATUS_ABORT);
                continue;
            case 8:
                return Send(NLX_MESSID_PAN_POSITION_GET, {}, L"");
            case 9: {
                status = Checked();
                bool done = false;
                if (status == NLX_STATUS_OK)
                    status = Settled(done);
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                if (!done) {
                    if (WaitForRootCancel(static_cast<int>(kPollWaitMs)) == NLX_STATUS_OK)
                        return Finish(NLX_STATUS_ABORT);
                    SetStep(7);
                } else {
                    ++m_current;
                    SetStep(5);
                }
                continue;
            }
            case 10:
                return Program(false);
            case 5:
            case 11:
                status = Checked();
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                if (step == 5)
                    continue;
                NLX_LOG(NLX_LOG_MSG_SEQ, L"StoreTour step %d. --- Success.", step);
                return Finish();
            default:
                return Finish(NLX_STATUS_INTERNAL_ERROR);
        }
    }
}
