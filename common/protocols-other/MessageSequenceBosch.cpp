#include "protocols-other/MessageSequenceBosch.h"

#include <cstdlib>
#include <sstream>

#include "camera/CameraHelpers.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-other/MessageBosch.h"

namespace {

constexpr uint32_t kDummyOp = 2;
constexpr uint32_t kContinuousOp = 5;
constexpr uint32_t kStepOp = 8;
constexpr int32_t kPanTiltScale = 15;
constexpr int32_t kZoomScale = 7;
constexpr uint32_t kStepPanTiltSpeed = 5;
constexpr uint32_t kStepZoomSpeed = 7;

// The direction bits of one axis: the data byte (1 = d2, 2 = d3) and bit
// for a positive and a negative speed, and the trace tags.
struct Direction {
    int positiveByte;
    uint32_t positiveBit;
    int negativeByte;
    uint32_t negativeBit;
    bool speedShown;
    const wchar_t* positive;
    const wchar_t* negative;
    const wchar_t* nudgePositive;
    const wchar_t* nudgeNegative;
    const wchar_t* stop;
};

// clang-format off
const Direction kDirections[5] = {
    {2, 0x01, 2, 0x02, true, L"<PanRight=", L"<PanLeft=", L"<NudgeRight=", L"<NudgeLeft=", L"<PanStop>"},
    {2, 0x08, 2, 0x04, true, L"<TiltUp=", L"<TiltDown=", L"<NudgeUp=", L"<NudgeDown=", L"<TiltStop>"},
    {2, 0x20, 2, 0x10, true, L"<ZoomTele=", L"<ZoomWide=", L"<NudgeTele=", L"<NudgeWide=", L"<ZoomStop>"},
    {1, 0x01, 2, 0x40, false, L"<FocusFar>", L"<FocusNear>", L"<NudgeFar>", L"<NudgeNear>", L"<FocusStop>"},
    {1, 0x02, 1, 0x04, false, L"<IrisClose>", L"<IrisOpen>", L"<NudgeClose>", L"<NudgeOpen>", L"<IrisStop>"},
};
// clang-format on

const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequenceBoschModelGet>},
    {NLX_MESSID_POSITION_LIST_SET, &NLX_MakeSequence<NLX_MessageSequenceBoschPositionListSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
};

}  // namespace

NLX_Status NLX_CreateMessageSequenceBosch(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

NLX_Status NLX_MessageSequenceBoschModelGet::RunStep() {
    return RunGenericModelGet(NLX_MSG_BOSCH_RAW, {kDummyOp, 0, 0}, L"Bosch Generic");
}

bool NLX_MessageSequenceBoschPositionListSet::Compose(bool steps, uint32_t (&args)[4],
                                                      std::wstring& trace) const {
    uint32_t data[3] = {};  // d1 (speeds), d2, d3
    uint32_t speeds[3] = {};
    std::wostringstream text;
    bool any = false;
    for (int32_t axis = 0; axis < NLX_AXIS_COUNT; ++axis) {
        const NLX_AxisCommandList::Entry& e = m_list.Get(axis);
        if (!e.present)
            continue;
        const bool takes =
            steps ? (e.command == NLX_AXIS_CMD_MOVE_BY ||
                     (e.command == NLX_AXIS_CMD_STEP && e.value != 0))
                  : (e.command == NLX_AXIS_CMD_STOP || e.command == NLX_AXIS_CMD_MOVE_AT);
        if (!takes || (steps && axis >= 5))
            continue;
        any = true;
        if (axis >= 5) {
            text << (e.command == NLX_AXIS_CMD_STOP ? L"<Stop>" : L"");
            continue;
        }
        const Direction& d = kDirections[axis];
        if (e.command == NLX_AXIS_CMD_STOP || e.speed == 0) {
            text << d.stop;
            continue;
        }
        uint32_t speed = 0;
        if (axis < 3) {
            const bool zoom = axis == 2;
            speed = steps ? (zoom ? kStepZoomSpeed : kStepPanTiltSpeed)
                          : static_cast<uint32_t>(
                                NLX_ScaleMagnitude(std::abs(e.speed), NLX_AXIS_SPEED_FULL_SCALE,
                                                   zoom ? kZoomScale : kPanTiltScale));
            speeds[axis] = speed;
        }
        const bool positive = e.speed > 0;
        data[positive ? d.positiveByte : d.negativeByte] |=
            positive ? d.positiveBit : d.negativeBit;
        text << (steps ? (positive ? d.nudgePositive : d.nudgeNegative)
                       : (positive ? d.positive : d.negative));
        if (d.speedShown)
            text << speed << L">";
    }
    data[0] = ((speeds[2] << 4) & 0x7F) | (speeds[1] & 0x0F);
    data[1] |= (speeds[0] & 0x0F) << 3;
    args[0] = steps ? kStepOp : kContinuousOp;
    args[1] = data[0];
    args[2] = data[1];
    args[3] = data[2];
    trace = text.str();
    return any;
}

NLX_Status NLX_MessageSequenceBoschPositionListSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PositionListSet step %d", step);
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                status = m_list.Read(*this);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 2:
            case 4: {
                uint32_t args[4] = {};
                std::wstring trace;
                if (!Compose(step == 4, args, trace)) {
                    SetStep(step + 1);  // nothing sent, nothing to check
                    continue;
                }
                return Send(NLX_MSG_BOSCH_RAW, {args[0], args[1], args[2], args[3]}, trace);
            }
            case 3:
            case 5:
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
