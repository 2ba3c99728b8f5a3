#include "protocols-other/MessageSequenceOnvif.h"

#include <new>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-other/MessageOnvif.h"

namespace {

template <class T>
NLX_Status Make(int32_t, NLX_Message*& out) {
    out = new (std::nothrow) T;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

struct SequenceRow {
    int32_t id;
    NLX_MessageCreator create;  // null: the class is still to come (202)
};

const SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, nullptr},
    {NLX_MESSID_DEFAULTS_GET, nullptr},
    {NLX_MESSID_PROPERTIES_GET, nullptr},
    {NLX_MESSID_POSITION_LIST_SET, &Make<NLX_MessageSequenceOnvifPositionListSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
    {NLX_MESSID_PRESET_NAME_SET, &Make<NLX_MessageSequenceOnvifPresetNameSet>},
};

constexpr int32_t kPan = 0;
constexpr int32_t kTilt = 1;
constexpr int32_t kZoom = 2;

bool IsContinuous(int32_t command) {
    return command == NLX_AXIS_CMD_STOP || command == NLX_AXIS_CMD_MOVE_AT;
}

// Whether the axis's command moves it to a position.
bool MovesToPosition(const NLX_AxisCommandList::Entry& entry) {
    switch (entry.command) {
        case NLX_AXIS_CMD_MOVE_BY:
        case NLX_AXIS_CMD_MOVE_TO:
            return true;
        case NLX_AXIS_CMD_STEP:
            return entry.value != 0;
        default:
            return false;
    }
}

bool IsRelative(int32_t command) {
    return command == NLX_AXIS_CMD_MOVE_BY || command == NLX_AXIS_CMD_STEP;
}

// The amount with the sign of the speed.
int32_t SignedAmount(const NLX_AxisCommandList::Entry& entry) {
    return entry.speed < 0 ? -entry.value : entry.value;
}

float Speed(const NLX_AxisCommandList::Entry& entry, bool zoom) {
    if (entry.command != NLX_AXIS_CMD_MOVE_AT)
        return 0.0f;
    return zoom ? NLX_MapIntToFloatRange(entry.speed, 0, NLX_AXIS_SPEED_FULL_SCALE, 0.0f, 1.0f)
                : NLX_MapIntToFloatRange(entry.speed, -NLX_AXIS_SPEED_FULL_SCALE,
                                         NLX_AXIS_SPEED_FULL_SCALE, -1.0f, 1.0f);
}

}  // namespace

NLX_Status NLX_CreateMessageSequenceOnvif(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    for (const SequenceRow& row : kSequences) {
        if (row.id != messageId)
            continue;
        if (!row.create)
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
        const NLX_Status status = row.create(messageId, out);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

// ---------------------------------------------------------------- base

NLX_Camera* NLX_MessageSequenceOnvif::Camera() const {
    return dynamic_cast<NLX_Camera*>(GetDevice());
}

NLX_Status NLX_MessageSequenceOnvif::NewRequest(int32_t serviceId, NLX_MessageOnvif*& request) {
    request = nullptr;
    NLX_Message* child = nullptr;
    const NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), serviceId, child);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    request = dynamic_cast<NLX_MessageOnvif*>(child);
    if (!request) {
        child->Release();
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceOnvif::Send(NLX_MessageOnvif* request) {
    request->TraceText() << GetTraceText();
    ClearTraceText();
    return HandleStepResult({request, false, NLX_STATUS_OK});
}

NLX_Status NLX_MessageSequenceOnvif::Fail(NLX_Status status) {
    NLX_TRACE(status);
    return HandleStepResult({nullptr, true, status});
}

NLX_Status NLX_MessageSequenceOnvif::Finish(NLX_Status status) {
    return HandleStepResult({nullptr, true, status});
}

NLX_Status NLX_MessageSequenceOnvif::GetDeviceResponseBody(
    NLX_SoapBodyOnvifDeviceMsg*& body) const {
    body = nullptr;
    const auto* child = dynamic_cast<const NLX_MessageOnvif*>(GetFirstChild());
    if (!child)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return NLX_TRACED(child->GetDeviceResponseBody(body));
}

// ---------------------------------------------------------------- preset name

NLX_Status NLX_MessageSequenceOnvifPresetNameSet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PresetNameSet step %d", step);
    if (step == 1) {
        NLX_Status status = GetRequestArgUInt(0, m_preset);
        if (status == NLX_STATUS_OK)
            status = GetRequestString(1, m_name);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        m_token = L"Preset_" + std::to_wstring(m_preset);
        return SendGoto();
    }
    const NLX_Status status = GetStatus();
    if (status != NLX_STATUS_OK)
        return Fail(status);
    if (step == 2)
        return SendSet();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"PresetNameSet step %d. --- Success", step);
    return Finish();
}

NLX_Status NLX_MessageSequenceOnvifPresetNameSet::SendGoto() {
    NLX_MessageOnvif* request = nullptr;
    NLX_Status status = NewRequest(NLX_MSG_ONVIF_PTZ, request);
    if (status == NLX_STATUS_OK && (status = request->GetPtzBody()->CreateGotoPreset()) != 0)
        request->Release();
    if (status != NLX_STATUS_OK)
        return Fail(status);
    NLX_OnvifPTZMsgGotoPreset& go = *request->GetPtzBody()->GotoPreset();
    go.PresetToken = m_token;
    go.PresetNamePresent = false;
    return Send(request);
}

NLX_Status NLX_MessageSequenceOnvifPresetNameSet::SendSet() {
    NLX_MessageOnvif* request = nullptr;
    NLX_Status status = NewRequest(NLX_MSG_ONVIF_PTZ, request);
    if (status == NLX_STATUS_OK && (status = request->GetPtzBody()->CreateSetPreset()) != 0)
        request->Release();
    if (status != NLX_STATUS_OK)
        return Fail(status);
    NLX_OnvifPTZMsgSetPreset& set = *request->GetPtzBody()->SetPreset();
    set.PresetToken = m_token;
    set.PresetName = m_name;
    return Send(request);
}

// ---------------------------------------------------------------- position list

bool NLX_MessageSequenceOnvifPositionListSet::FillContinuousMove(
    const NLX_AxisCommandList& list, NLX_OnvifPTZMsgContinuousMove& request) {
    const auto& pan = list.Get(kPan);
    const auto& tilt = list.Get(kTilt);
    const auto& zoom = list.Get(kZoom);
    // Pan and tilt move together: the one without a command stops.
    const bool panTilt = IsContinuous(pan.command) || IsContinuous(tilt.command);
    const bool zooms = IsContinuous(zoom.command);
    request.TimeoutPresent = false;
    if (!panTilt && !zooms)
        return false;
    if (NLX_NewPointee(request.Velocity) != NLX_STATUS_OK)
        return false;
    if (panTilt && NLX_NewPointee(request.Velocity->PanTilt) == NLX_STATUS_OK) {
        request.Velocity->PanTilt->x = Speed(pan, false);
        request.Velocity->PanTilt->y = Speed(tilt, false);
        request.Velocity->PanTilt->spacePresent = false;
    }
    if (zooms && NLX_NewPointee(request.Velocity->Zoom) == NLX_STATUS_OK) {
        request.Velocity->Zoom->x = Speed(zoom, true);
        request.Velocity->Zoom->spacePresent = false;
    }
    return true;
}

bool NLX_MessageSequenceOnvifPositionListSet::FillAbsoluteMove(
    NLX_Camera& camera, const NLX_AxisCommandList& list, NLX_OnvifPTZMsgAbsoluteMove& request) {
    const auto& pan = list.Get(kPan);
    const auto& tilt = list.Get(kTilt);
    const auto& zoom = list.Get(kZoom);
    int32_t panPosition = camera.GetPanPosition();
    if (IsRelative(pan.command) || pan.command == NLX_AXIS_CMD_MOVE_TO) {
        panPosition =
            pan.command == NLX_AXIS_CMD_MOVE_TO ? pan.value : panPosition + SignedAmount(pan);
        camera.ClampPanPosition(panPosition);
        camera.SetPanPosition(panPosition, true);
    }
    int32_t tiltPosition = camera.GetTiltPosition();
    if (IsRelative(tilt.command) || tilt.command == NLX_AXIS_CMD_MOVE_TO) {
        if (tilt.command == NLX_AXIS_CMD_MOVE_TO)
            tiltPosition = tilt.value;
        else if (tiltPosition < 9000 || tiltPosition > 26999)
            tiltPosition -= SignedAmount(tilt);  // below the horizon the axis runs the other way
        else
            tiltPosition += SignedAmount(tilt);
        camera.ClampTiltPosition(tiltPosition);
        camera.SetTiltPosition(tiltPosition, true);
    }
    int32_t zoomPosition = camera.GetAxisPosition(NLX_CameraParameters::kZoom);
    if (IsRelative(zoom.command) || zoom.command == NLX_AXIS_CMD_MOVE_TO) {
        zoomPosition =
            zoom.command == NLX_AXIS_CMD_MOVE_TO ? zoom.value : zoomPosition + zoom.value;
        // a magnification, so it is kept within the zoom range
        camera.ClampZoomMagnification(zoomPosition);
        camera.SetZoomPosition(zoomPosition, true);
    }
    const bool panTilt = MovesToPosition(pan) || MovesToPosition(tilt);
    const bool zooms = MovesToPosition(zoom);
    if (!panTilt && !zooms)
        return false;
    if (NLX_NewPointee(request.Destination) != NLX_STATUS_OK)
        return false;
    if (panTilt && NLX_NewPointee(request.Destination->PanTilt) == NLX_STATUS_OK) {
        request.Destination->PanTilt->x = NLX_MapIntToFloatRange(
            panPosition, camera.GetPanRangeMin(), camera.GetPanRangeMax(), -1.0f, 1.0f);
        request.Destination->PanTilt->y = NLX_MapIntToFloatRange(
            tiltPosition, camera.GetTiltRangeMin(), camera.GetTiltRangeMax(), -1.0f, 1.0f);
        request.Destination->PanTilt->spacePresent = false;
    }
    if (zooms && NLX_NewPointee(request.Destination->Zoom) == NLX_STATUS_OK) {
        request.Destination->Zoom->x =
            NLX_MapIntToFloatRange(zoomPosition, NLX_Camera::GetZoomMagnificationMin(),
                                   camera.GetZoomMagnificationMax(), 0.0f, 1.0f);
        request.Destination->Zoom->spacePresent = false;
    }
    return true;
}

NLX_Status NLX_MessageSequenceOnvifPositionListSet::RunStep() {
    int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PositionListSet step %d", step);
    NLX_Camera* camera = Camera();
    if (!camera)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (step > kRead) {
        const NLX_Status status = GetStatus();
        if (status != NLX_STATUS_OK)
            return Fail(status);
    }
    if (step == kRead) {
        const NLX_Status status = m_list.Read(*this);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        step = NextStep();
    }
    if (step == kContinuous) {
        NLX_MessageOnvif* request = nullptr;
        NLX_Status status = NewRequest(NLX_MSG_ONVIF_PTZ, request);
        if (status == NLX_STATUS_OK &&
            (status = request->GetPtzBody()->CreateContinuousMove()) != NLX_STATUS_OK)
            request->Release();
        if (status != NLX_STATUS_OK)
            return Fail(status);
        if (FillContinuousMove(m_list, *request->GetPtzBody()->ContinuousMove()))
            return Send(request);
        request->Release();
        step = NextStep();
    }
    if (step == kContinuousDone)
        step = NextStep();
    if (step == kAbsolute) {
        NLX_MessageOnvif* request = nullptr;
        NLX_Status status = NewRequest(NLX_MSG_ONVIF_PTZ, request);
        if (status == NLX_STATUS_OK &&
            (status = request->GetPtzBody()->CreateAbsoluteMove()) != NLX_STATUS_OK)
            request->Release();
        if (status != NLX_STATUS_OK)
            return Fail(status);
        if (FillAbsoluteMove(*camera, m_list, *request->GetPtzBody()->AbsoluteMove()))
            return Send(request);
        request->Release();
        step = NextStep();
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d. --- Success", step);
    return Finish();
}
