#include "protocols-cohu-pelco-ntcip/MessageSequenceSteps.h"

#include "camera/Camera.h"
#include "comms/AxisCommandList.h"
#include "comms/CameraCommParams.h"
#include "core/Log.h"
#include "core/SourceFile.h"

bool NLX_EndsPassThroughWithCommand(int32_t cameraType) {
    for (int32_t t : {1, 2, 3, 9, 13, 14, 16, 17, 18, 19, 255})
        if (t == cameraType)
            return true;
    return false;
}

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

NLX_Status NLX_MessageSequenceSteps::MakeChild(int32_t id, NLX_Message*& out) {
    const NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), id, out);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageSequenceSteps::Pause(int milliseconds) const {
    return WaitForRootCancel(milliseconds) == NLX_STATUS_OK ? NLX_STATUS_ABORT : NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceSteps::Fail(NLX_Status status) {
    NLX_TRACE(status);
    return HandleStepResult({nullptr, true, status});
}

NLX_Status NLX_MessageSequenceSteps::Next(NLX_Message* child) {
    return HandleStepResult({child, false, NLX_STATUS_OK});
}

NLX_Status NLX_MessageSequenceSteps::Finish(NLX_Status status) {
    return HandleStepResult({nullptr, true, status});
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

NLX_Status NLX_MessageSequenceSteps::LookAgain(int pauseMs, int32_t retryStep, int32_t protocol,
                                               bool& again) {
    // A timer of its own: the sequences that look again wait for nothing else.
    constexpr int32_t kLookAgainTimer = 100;
    again = false;
    const NLX_Status status = GetStatus();
    if (status != NLX_STATUS_TIME_OUT)
        return status;
    const NLX_Status waited = RetryWindow(kLookAgainTimer, NLX_FIND_AGAIN_LIMIT_MS, pauseMs, again);
    if (waited != NLX_STATUS_OK)
        return waited;
    if (again) {
        SetStep(retryStep);
        return NLX_STATUS_OK;
    }
    NLX_Camera* camera = Camera();
    if (camera && protocol != -1 && camera->GetProtocol() != protocol)
        camera->SetProtocol(static_cast<NLX_eMessageProtocol>(protocol));
    return status;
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

bool NLX_MessageSequenceSteps::KeepsProtocolOnNetwork() const {
    const int32_t model = GetCameraModel();
    const bool network =
        model == 6 || model == 9 || model == 12 || model == 22 || model == 28 || model == 31;
    const NLX_CameraCommParams* params = GetCommParams();
    const bool serial = params && params->GetAddress().GetTransport() == NLX_TRANSPORT_SERIAL;
    return network && !serial;
}

void NLX_MessageSequenceSteps::NextTrialProtocol(NLX_Camera& camera, int32_t& trial) {
    if (trial == -1) {
        trial = NLX_PROTOCOL_COHU;
        return;
    }
    trial = trial == NLX_PROTOCOL_COHU ? NLX_PROTOCOL_PELCO_D : NLX_PROTOCOL_COHU;
    camera.SetProtocol(static_cast<NLX_eMessageProtocol>(trial));
}

NLX_Status NLX_MessageSequenceSteps::EndModelGet(const NLX_ModelGetRules& rules, NLX_Status any,
                                                 NLX_Status own, int32_t step,
                                                 const NLX_ModelIdentity& identity,
                                                 int32_t responder) {
    const int32_t unit = DeviceAddress();
    // A shut-down ends the sequence without touching the camera.
    if (any == NLX_STATUS_SHUTTING_DOWN || own == NLX_STATUS_SHUTTING_DOWN)
        return Finish(NLX_STATUS_SHUTTING_DOWN);
    if (any == NLX_STATUS_OK && own == NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel %S %S step %d. --- Success", rules.protocol,
                identity.text, step);
        return SucceedModelGet(rules, identity);
    }
    if (any == NLX_STATUS_OK) {
        if (rules.ownAddressIsFlaky && responder == unit) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"RunGetModel %S step %d. --- Error responded to Broadcast but not normal "
                    L"message. possible intermitent COM since the address matched.",
                    rules.protocol, step);
            return Finish(own);
        }
        NLX_LOG(NLX_LOG_MSG_SEQ,
                L"RunGetModel %S %S step %d. --- Failed. Found unit at different address.",
                rules.protocol, identity.text, step);
        NLX_LOG(NLX_LOG_ERROR, L"%S Model %S responded to Address %d rather than %d",
                rules.protocol, identity.text, responder, unit);
        // The answering address is the sequence's own, for the caller (the
        // learn) to follow.
        if (const NLX_CameraCommParams* params = GetCommParams()) {
            NLX_Address answered = params->GetAddress();
            answered.SetDeviceAddress(responder);
            SetAddress(answered);
        }
        return Fail(NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS);
    }
    if (own == NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_MSG_SEQ,
                L"RunGetModel %S step %d. --- Success.  (Multiple units probably exist "
                L"blocking Broadcast Query)",
                rules.protocol, step);
        return SucceedModelGet(rules, identity);
    }
    if (any == NLX_STATUS_TIME_OUT && own == NLX_STATUS_TIME_OUT) {
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel %S step %d. --- TIME OUT Error. No response.",
                rules.protocol, step);
        return rules.traceSilence ? Fail(own) : Finish(own);
    }
    if (any == NLX_STATUS_COM_OPEN_FAILED || own == NLX_STATUS_COM_OPEN_FAILED) {
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel %S step %d. --- COM port could not be opened.",
                rules.protocol, step);
        NLX_LOG(NLX_LOG_MSG_SEQ,
                L"If you are using a USB to serial adapter, please make sure the correct port is "
                L"selected in the Communications Link drop down.");
        return rules.traceSilence ? Fail(own) : Finish(own);
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel %S step %d. --- Unexpected Error.", rules.protocol,
            step);
    return Fail(NLX_STATUS_INTERNAL_ERROR);
}

NLX_Status NLX_MessageSequenceSteps::SucceedModelGet(const NLX_ModelGetRules& rules,
                                                     const NLX_ModelIdentity& identity) {
    // The address that answered is the caller's to judge.
    if (const NLX_Message* child = GetFirstChild())
        SetAddress(child->GetEffectiveAddress());
    const NLX_Status status = SetResponseUInt(static_cast<uint32_t>(identity.model));
    if (status != NLX_STATUS_OK)
        return Fail(status);
    if (NLX_Camera* camera = Camera()) {
        camera->SetModelDescription(identity.text);
        if (camera->GetVersion(NLX_MessageDevice::kApplication) != identity.version) {
            camera->SetApplicationVersion(identity.version, true);
            if (rules.updateFeatures)
                camera->UpdateFeatures(true);
        }
    }
    return Finish();
}
