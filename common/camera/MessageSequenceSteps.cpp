#include "camera/MessageSequenceSteps.h"

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comms/AxisCommandList.h"
#include "comms/CameraCommParams.h"
#include "core/Log.h"

NLX_Status NLX_CreateSequenceFromRows(const NLX_SequenceRow* rows, size_t count, int32_t messageId,
                                      NLX_Message*& out) {
    out = nullptr;
    for (size_t i = 0; i < count; ++i)
        if (rows[i].id == messageId) {
            const NLX_Status status = rows[i].create(messageId, out);
            return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
        }
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

NLX_Camera* NLX_MessageSequenceSteps::Camera() const {
    return dynamic_cast<NLX_Camera*>(GetDevice());
}

NLX_CameraParameters* NLX_MessageSequenceSteps::Parameters() const {
    NLX_Camera* camera = Camera();
    return camera ? camera->GetCameraParameters() : nullptr;
}

NLX_Status NLX_MessageSequenceSteps::MakeChild(int32_t id, NLX_Message*& out) {
    const NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), id, out);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageSequenceSteps::Send(int32_t id, std::initializer_list<uint32_t> args,
                                          const std::wstring& trace, int32_t replies) {
    NLX_Message* child = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), id, child);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    for (uint32_t a : args) {
        status = child->AppendRequestArgUInt(a);
        if (status != NLX_STATUS_OK) {
            child->Release();
            return Fail(status);
        }
    }
    if (replies != kOwnReplies)
        child->SetResponsesExpected(replies);
    child->TraceText() << trace;
    ClearTraceText();
    return Next(child);
}

NLX_Status NLX_MessageSequenceSteps::Next(NLX_Message* child) {
    return HandleStepResult({child, false, NLX_STATUS_OK});
}

NLX_Status NLX_MessageSequenceSteps::Fail(NLX_Status status) {
    NLX_TRACE(status);
    return HandleStepResult({nullptr, true, status});
}

NLX_Status NLX_MessageSequenceSteps::Finish(NLX_Status status) {
    return HandleStepResult({nullptr, true, status});
}

NLX_Status NLX_MessageSequenceSteps::Checked() const {
    const NLX_Status status = GetStatus();
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    return status;
}

NLX_Status NLX_MessageSequenceSteps::Pause(int milliseconds) const {
    return WaitForRootCancel(milliseconds) == NLX_STATUS_OK ? NLX_STATUS_ABORT : NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceSteps::RetryWindow(int32_t tag, uint32_t limitMs, int pauseMs,
                                                 bool& again) {
    again = false;
    if (!IsTimerRunning(tag))
        StartTimer(tag);
    const NLX_Status status = Pause(pauseMs);
    if (status != NLX_STATUS_OK)
        return status;
    again = TimerElapsedMs() < limitMs;
    return NLX_STATUS_OK;
}

int32_t NLX_MessageSequenceSteps::DeviceAddress() const {
    const NLX_CameraCommParams* params = GetCommParams();
    return params ? params->GetAddress().GetDeviceAddress() : 0;
}

void NLX_MessageSequenceSteps::UseDeviceAddress(int32_t address) {
    if (NLX_CameraCommParams* params = GetCommParams())
        params->EditAddress([address](NLX_Address& a) { a.SetDeviceAddress(address); });
}

NLX_Status NLX_MessageSequenceSteps::ReadAxisRequests(
    NLX_AxisRequest (&axes)[NLX_POSITION_LIST_AXES]) const {
    NLX_AxisCommandList list;
    const NLX_Status status = list.Read(*this);
    for (int32_t axis = 0; axis < NLX_POSITION_LIST_AXES; ++axis) {
        const NLX_AxisCommandList::Entry& e = list.Get(axis);
        axes[axis] = {e.command, e.speed, e.value};
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

bool NLX_MessageSequenceSteps::EndsPassThroughWithCommand(const wchar_t* protocol) const {
    const NLX_MessageDevice* device = GetDevice();
    const int32_t type = device ? device->GetCameraLinkProtocol() : -1;
    for (int32_t t : {1, 2, 3, 9, 13, 14, 16, 17, 18, 19, 255})
        if (t == type)
            return true;
    NLX_LOG(NLX_LOG_INFO,
            L"%S - Unknown block camera type %d; please reboot the camera to disable pass-through "
            L"mode.",
            std::wstring(protocol), type);
    return false;
}

NLX_Status NLX_MessageSequenceSteps::RunDefaults(
    const std::function<NLX_Status(NLX_Camera&)>& apply, bool needsParameters) {
    for (int32_t step = NextStep(); step <= 3; step = NextStep()) {
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetDefaults step %d", step);
        if (step != 1)
            continue;
        NLX_Camera* camera = Camera();
        if (!camera || (needsParameters && !camera->GetCameraParameters()))
            return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        const NLX_Status status = apply(*camera);
        if (status != NLX_STATUS_OK)
            return Fail(status);
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetDefaults  --- Success");
    return Finish();
}
