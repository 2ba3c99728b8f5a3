#include "protocols-cohu-pelco-ntcip/MessageSequenceCohuPelco.h"

#include "camera/Camera.h"
#include "comms/CameraCommParams.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/pelco/PelcoDCodes.h"

NLX_Status NLX_MessageSequenceCohuPelco::FollowAddressChange(int32_t step, int32_t first,
                                                             int32_t tag,
                                                             NLX_AddressChange& change) {
    if (step == first)
        return SendAddressProbe(change);
    NLX_Status status = GetStatus();
    if (status != NLX_STATUS_OK && !change.fellBack) {
        bool again = false;
        const NLX_Status waited = RetryWindow(tag, change.limitMs, change.pauseMs, again);
        if (waited != NLX_STATUS_OK)
            return Fail(waited);
        if (!again) {
            if (change.newAddress == change.oldAddress)
                return Fail(status);
            change.newAddressStatus = status;
            change.fellBack = true;
        }
        SetStep(first);
        return SendAddressProbe(change);
    }
    NLX_LOG(NLX_LOG_INFO, L"%S - Camera address is currently %u", std::wstring(change.protocol),
            static_cast<uint32_t>(DeviceAddress()));
    if (status == NLX_STATUS_OK)
        status = change.newAddressStatus;
    if (status != NLX_STATUS_OK)
        return Fail(status);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetMultiDropID step %d. --- Success.", step);
    return Finish();
}

NLX_Status NLX_MessageSequenceCohuPelco::SendAddressProbe(const NLX_AddressChange& change) {
    if (change.fellBack) {
        NLX_LOG(NLX_LOG_ERROR, L"%S - Camera not found at address %u; switching back to address %u",
                std::wstring(change.protocol), static_cast<uint32_t>(change.newAddress),
                static_cast<uint32_t>(change.oldAddress));
        UseDeviceAddress(change.oldAddress);
    }
    return SendModelGet();
}

NLX_Status NLX_MessageSequenceCohuPelco::SendModelGet() {
    NLX_Message* child = nullptr;
    const NLX_Status status = MakeChild(NLX_MESSID_MODEL_GET, child);
    return status == NLX_STATUS_OK ? Next(child) : Fail(status);
}

NLX_Status NLX_MessageSequenceCohuPelco::ReadVideoFormat(const wchar_t* protocol, int32_t& format,
                                                         const NLX_PelcoVideoFormat*& row) const {
    row = nullptr;
    const NLX_Status status = GetRequestArgInt(0, format);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    row = NLX_FindPelcoVideoOutputFormat(format);
    if (row)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"%S - Unknown video format %d", std::wstring(protocol), format);
    return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

NLX_Status NLX_MessageSequenceCohuPelco::ReadWhiteBalanceCommand(const wchar_t* protocol,
                                                                 int32_t& command) const {
    const NLX_Status status = GetRequestArgInt(0, command);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (command >= 0 && command <= 10 && command != 7 && command != 8)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"%S - Invalid white balance command: %d", std::wstring(protocol),
            command);
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

NLX_Status NLX_MessageSequenceCohuPelco::SendPassThroughOff() {
    NLX_Message* child = nullptr;
    const NLX_Status status =
        NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_CAMERA_PASS_THROUGH_SET, 0, child);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    child->TraceText() << L"<CameraPassThroughSet=Off>";
    return Next(child);
}

NLX_Status NLX_MessageSequenceCohuPelco::LookAgain(int pauseMs, int32_t retryStep, int32_t protocol,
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

bool NLX_MessageSequenceCohuPelco::KeepsProtocolOnNetwork() const {
    const int32_t model = GetCameraModel();
    const bool network =
        model == 6 || model == 9 || model == 12 || model == 22 || model == 28 || model == 31;
    const NLX_CameraCommParams* params = GetCommParams();
    const bool serial = params && params->GetAddress().GetTransport() == NLX_TRANSPORT_SERIAL;
    return network && !serial;
}

void NLX_MessageSequenceCohuPelco::NextTrialProtocol(NLX_Camera& camera, int32_t& trial) {
    if (trial == -1) {
        trial = NLX_PROTOCOL_COHU;
        return;
    }
    trial = trial == NLX_PROTOCOL_COHU ? NLX_PROTOCOL_PELCO_D : NLX_PROTOCOL_COHU;
    camera.SetProtocol(static_cast<NLX_eMessageProtocol>(trial));
}

NLX_Status NLX_MessageSequenceCohuPelco::EndModelGet(const NLX_ModelGetRules& rules, NLX_Status any,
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

NLX_Status NLX_MessageSequenceCohuPelco::SucceedModelGet(const NLX_ModelGetRules& rules,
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
