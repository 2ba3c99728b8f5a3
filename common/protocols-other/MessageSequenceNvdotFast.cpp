#include "protocols-other/MessageSequenceNvdotFast.h"

#include <cstdlib>
#include <new>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-other/MessageNvdotFast.h"

namespace {

constexpr uint32_t kSet = 0x80;
constexpr int32_t kFast = 0x8000;

// A continuous move of one axis as a mode request: the FAST command and the
// parameter of each direction.
struct Move {
    uint32_t command;
    uint32_t positive;
    uint32_t negative;
    const wchar_t* positiveTrace;
    const wchar_t* negativeTrace;
    const wchar_t* stop;
    bool hasFast;  // pan and tilt: a second speed from 0x8000 on
};
// clang-format off
const Move kMoves[5] = {
    {2, 3, 1, L"<PanRight=", L"<PanLeft=", L"<PanStop>", true},
    {1, 1, 3, L"<TiltUp=", L"<TiltDown=", L"<TiltStop>", true},
    {3, 1, 2, L"<ZoomTele>", L"<ZoomWide>", L"<ZoomStop>", false},
    {5, 1, 2, L"<FocusFar>", L"<FocusNear>", L"<FocusStop>", false},
    {12, 3, 2, L"<IrisClose>", L"<IrisOpen>", L"<IrisStop>", false},
};
// clang-format on

const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequenceNvdotFastModelGet>},
    {NLX_MESSID_DEFAULTS_GET, &NLX_MakeSequence<NLX_MessageSequenceNvdotFastDefaultsGet>},
    {NLX_MESSID_POSITION_LIST_SET, &NLX_MakeSequence<NLX_MessageSequenceNvdotFastPositionListSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
};

}  // namespace

NLX_Status NLX_CreateMessageSequenceNvdotFast(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

// ---------------------------------------------------------------- model and defaults

NLX_Status NLX_MessageSequenceNvdotFastModelGet::RunStep() {
    return RunGenericModelGet(NLX_MSG_FAST_MODE_REQUEST, {2, 0, 0}, L"FAST Generic",
                              L"<PanStatusGet>");
}

NLX_Status NLX_MessageSequenceNvdotFastDefaultsGet::RunStep() {
    return RunDefaults(&NLX_Camera::ApplyFastDefaults, false);
}

// ---------------------------------------------------------------- axis commands

bool NLX_MessageSequenceNvdotFastPositionListSet::NextMove(uint32_t (&args)[3],
                                                           std::wstring& trace) {
    for (; m_cursor < NLX_AXIS_COUNT; ++m_cursor) {
        const NLX_AxisCommandList::Entry& e = m_list.Get(m_cursor);
        if (!e.present || (e.command != NLX_AXIS_CMD_STOP && e.command != NLX_AXIS_CMD_MOVE_AT))
            continue;
        const bool stop = e.command == NLX_AXIS_CMD_STOP;
        const int32_t axis = m_cursor++;
        args[0] = kSet;
        args[1] = args[2] = 0;
        if (axis >= 5) {
            trace = stop ? L"<Stop>" : L"";
            return true;
        }
        const Move& m = kMoves[axis];
        args[0] = kSet + m.command;
        if (stop || e.speed == 0) {
            trace = axis == NLX_CameraParameters::kIris && !stop ? L"<IrisContinue>" : m.stop;
            return true;
        }
        const bool positive = e.speed > 0;
        const bool fast = m.hasFast && (positive ? e.speed >= kFast : e.speed < -(kFast - 1));
        args[1] = (positive ? m.positive : m.negative) + (fast ? 1 : 0);
        trace = positive ? m.positiveTrace : m.negativeTrace;
        if (m.hasFast)
            trace += fast ? L"Fast>" : L"Normal>";
        return true;
    }
    return false;
}

bool NLX_MessageSequenceNvdotFastPositionListSet::Target(int32_t axis, int32_t& target) {
    const NLX_AxisCommandList::Entry& e = m_list.Get(axis);
    NLX_Camera* camera = Camera();
    NLX_CameraAxis* axes = camera ? camera->GetAxisStates() : nullptr;
    if (!e.present || !axes)
        return false;
    if (e.command == NLX_AXIS_CMD_MOVE_TO) {
        target = e.value;
    } else if (e.command == NLX_AXIS_CMD_MOVE_BY || e.command == NLX_AXIS_CMD_STEP) {
        // Whole degrees: pan rounds at half a degree, tilt (two degrees a
        // step) at one and a half.
        const int32_t half = axis == NLX_CameraParameters::kPan ? 50 : 150;
        int32_t step = (std::abs(e.value) + half) / 100 * 100;
        if (e.speed < 0)
            step = -step;
        if (e.command == NLX_AXIS_CMD_STEP && step == 0)
            return false;
        target = axes[axis].position.load() + step;
        if (axis == NLX_CameraParameters::kPan)
            camera->ClampPanPosition(target);
        else
            camera->ClampTiltPosition(target);
    } else {
        return false;
    }
    axes[axis].position = target;
    return true;
}

NLX_Status NLX_MessageSequenceNvdotFastPositionListSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PositionListSet step %d", step);
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                status = m_list.Read(*this);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                m_cursor = 0;
                continue;
            case 2: {
                uint32_t args[3] = {};
                std::wstring trace;
                if (!NextMove(args, trace)) {
                    SetStep(3);
                    continue;
                }
                return Send(NLX_MSG_FAST_MODE_REQUEST, {args[0], args[1], args[2]}, trace, 0);
            }
            case 3:
                status = Checked();
                if (status != NLX_STATUS_OK)
                    return Finish(status);
                SetStep(1);  // the next move
                continue;
            case 4:
            case 6: {
                const int32_t axis =
                    step == 4 ? NLX_CameraParameters::kPan : NLX_CameraParameters::kTilt;
                int32_t target = 0;
                if (!Target(axis, target)) {
                    SetStep(step + 1);
                    continue;
                }
                return Send(step == 4 ? NLX_MESSID_PAN_36 : NLX_MESSID_TILT_48,
                            {static_cast<uint32_t>(target)}, L"", 0);
            }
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
