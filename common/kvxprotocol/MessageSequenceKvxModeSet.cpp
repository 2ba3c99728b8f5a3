#include "kvxprotocol/MessageSequenceKvxModeSet.h"

#include "camera/Camera.h"
#include "comms/CameraCommParams.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvx.h"

namespace {

constexpr int32_t kBootReadyMode = 1;
constexpr uint32_t kApplicationMode = 3;
constexpr uint32_t kPollPauseBootMs = 250;
constexpr uint32_t kPollPauseApplicationMs = 500;
constexpr int32_t kProgressStep = 5;
constexpr uint32_t kSameIdLimit = 5;

}  // namespace

NLX_Camera* NLX_MessageSequenceKvxModeSet::Camera() const {
    return dynamic_cast<NLX_Camera*>(GetDevice());
}

NLX_Status NLX_MessageSequenceKvxModeSet::ReadArguments() {
    uint32_t force = 0;
    NLX_Status status = GetRequestArgUInt(0, m_requestedMode);
    if (status == NLX_STATUS_OK)
        status = GetRequestArgUInt(1, force);
    m_force = force != 0;
    return status;
}

NLX_Status NLX_MessageSequenceKvxModeSet::BuildSearchList() {
    m_searchListBuilt = true;
    if (GetRequestArgCount() <= 2)
        return NLX_STATUS_OK;
    const NLX_CameraCommParams* params = GetCommParams();
    if (!params)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_searchList.push_back(params->GetAddress());
    for (size_t i = 2; i < GetRequestArgCount() && i < 4; ++i) {
        NLX_Address address;
        const NLX_Status status = NLX_KvxTakeRequestArgAddress(*this, i, address);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        m_searchList.push_back(address);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxModeSet::RunStep() {
    const NLX_Status status = ReadArguments();
    if (status != NLX_STATUS_OK)
        return HandleStepResult({nullptr, true, NLX_FAIL(status)});
    return RunLoggedSteps(L"Kvx Mode Set step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceKvxModeSet::TakeModeAndBootId(size_t modeAt, uint32_t& mode,
                                                            uint32_t& bootId) const {
    const NLX_Message* child = GetFirstChild();
    if (!child)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    int32_t m = 0, id = 0;
    NLX_Status status = child->GetResponseInt(modeAt, m);
    if (status == NLX_STATUS_OK)
        status = child->GetResponseInt(modeAt + 1, id);
    mode = static_cast<uint32_t>(m);
    bootId = static_cast<uint32_t>(id);
    return status;
}

NLX_Status NLX_MessageSequenceKvxModeSet::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    auto send = [&](NLX_Status created) { return out.Send(created); };
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kReadStart:
            if ((status = BuildSearchList()) != NLX_STATUS_OK)
                return status;
            return send(
                CreateGet({NLX_KMGID_MODE_UBOOT, NLX_KMGID_MODE, NLX_KMGID_UNIQUE_BOOT_ID}, child));
        case kTakeStart: {
            uint32_t mode = 0, bootId = 0;
            if ((status = ChildStatus()) != NLX_STATUS_OK ||
                (status = TakeModeAndBootId(1, mode, bootId)) != NLX_STATUS_OK)
                return status;
            m_currentMode = mode;
            m_bootIdBefore = bootId;
            return NLX_STATUS_OK;
        }
        case kDecide:
            if (m_force || m_currentMode != m_requestedMode) {
                m_sameIdCount = 0;
                GoTo(kRebootFirst);
            } else {
                GoTo(kSuccess);
            }
            return NLX_STATUS_OK;
        case kRebootFirst:
            return send(CreateSet({{NLX_KMGID_MODE, static_cast<int32_t>(m_requestedMode)},
                                   {NLX_KMGID_REBOOT_DELAY_MS, 3000},
                                   {NLX_KMGID_REBOOT, 1}},
                                  child));
        case kRebootFirstDone:
        case kBootBackDone:
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            if (step == kBootBackDone)
                GoTo(kSuccess);
            return NLX_STATUS_OK;
        case kRebootNow:
            status = CreateSet({{NLX_KMGID_MODE, static_cast<int32_t>(m_requestedMode)},
                                {NLX_KMGID_REBOOT_DELAY_MS, 1},
                                {NLX_KMGID_REBOOT, 1}},
                               child);
            if (status == NLX_STATUS_OK && GetProtocol() == NLX_PROTOCOL_KVX_CAN) {
                if (auto* kvx = dynamic_cast<NLX_MessageKvx*>(child))
                    kvx->SetDisconnectAfterCompletion();
            }
            return send(status);
        case kCanBootLoader:
            if (GetProtocol() == NLX_PROTOCOL_KVX_CAN && m_requestedMode == 1)
                GoTo(kSuccess);
            return NLX_STATUS_OK;
        case kChoosePath:
            if (m_requestedMode == 1) {
                GoTo(kBootPoll);
            } else {
                SetProgress(GetProgress() + kProgressStep);
                GoTo(kAppPoll);
            }
            return NLX_STATUS_OK;
        case kBootPoll:
            return send(
                CreateGet({NLX_KMGID_MODE_UBOOT, NLX_KMGID_MODE, NLX_KMGID_UNIQUE_BOOT_ID}, child));
        case kBootPollDone: {
            status = ChildStatus();
            if (status == NLX_STATUS_TIME_OUT) {
                bool inWindow = false;
                if ((status = PauseInWindow(kBootPollDone, kBootLoaderWindowMs, kPollPauseBootMs,
                                            inWindow)) != NLX_STATUS_OK)
                    return status;
                if (!inWindow)
                    return NLX_STATUS_TIME_OUT;
                GoTo(kBootPoll);
                return NLX_STATUS_OK;
            }
            if (status != NLX_STATUS_OK)
                return status;
            return TakeModeAndBootId(1, m_newMode, m_newBootId);
        }
        case kBootCheck:
            return CheckBootLoader(out);
        case kBootBackToApplication:
            return send(CreateSet({{NLX_KMGID_MODE, static_cast<int32_t>(kApplicationMode)},
                                   {NLX_KMGID_REBOOT_DELAY_MS, 300000},
                                   {NLX_KMGID_REBOOT, 1}},
                                  child));
        case kAppPoll:
            status = CreateGet({NLX_KMGID_MODE, NLX_KMGID_UNIQUE_BOOT_ID}, child);
            if (status == NLX_STATUS_OK && !m_searchList.empty())
                child->SetAddressOverride(m_searchList[m_searchIndex]);
            return send(status);
        case kAppPollDone: {
            status = ChildStatus();
            if (status == NLX_STATUS_TIME_OUT) {
                if (!m_searchList.empty())
                    m_searchIndex = (m_searchIndex + 1) % m_searchList.size();
                bool inWindow = false;
                if ((status = PauseInWindow(kAppPollDone, kApplicationWindowMs,
                                            kPollPauseApplicationMs, inWindow)) != NLX_STATUS_OK)
                    return status;
                SetProgress(GetProgress() + kProgressStep);
                if (!inWindow)
                    return NLX_STATUS_TIME_OUT;
                GoTo(kAppPoll);
                return NLX_STATUS_OK;
            }
            if (status != NLX_STATUS_OK)
                return status;
            return TakeModeAndBootId(0, m_newMode, m_newBootId);
        }
        case kAppCheck:
            return CheckApplication(out);
        case kHello:
            return SendHello(out);
        case kHelloDone:
            return TakeHelloAnswer();
        case kSuccess:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"Kvx Mode Set step %d. --- Success", step);
            return out.Finish();
        default:
            return NLX_STATUS_NOT_IMPLEMENTED;
    }
}

bool NLX_MessageSequenceKvxModeSet::RebootAgain(bool countAfterLog) {
    if (m_rebootCount >= kMaxExtraReboots || ++m_sameIdCount <= kSameIdLimit)
        return false;
    if (countAfterLog) {
        NLX_LOG(NLX_LOG_ERROR, L"KvxModeSet - Unique boot ID has not changed; rebooting again %u.",
                m_rebootCount);
        ++m_rebootCount;
    } else {
        ++m_rebootCount;
        NLX_LOG(NLX_LOG_ERROR, L"KvxModeSet - Unique boot ID has not changed; rebooting again %u.",
                m_rebootCount);
    }
    m_sameIdCount = 0;
    GoTo(kRebootFirst);
    return true;
}

NLX_Status NLX_MessageSequenceKvxModeSet::CheckBootLoader(StepOutcome&) {
    if (m_newBootId == m_bootIdBefore) {
        if (RebootAgain(true))
            return NLX_STATUS_OK;
        bool inWindow = false;
        const NLX_Status status =
            PauseInWindow(kBootCheck, kBootLoaderWindowMs, kPollPauseBootMs, inWindow);
        if (status != NLX_STATUS_OK)
            return status;
        if (!inWindow)
            return NLX_STATUS_OPERATION_FAILED;
        GoTo(kBootPoll);
        return NLX_STATUS_OK;
    }
    if (m_newMode != 1)
        return NLX_STATUS_CAMERA_INCORRECT_MODE;
    if (NLX_Camera* camera = Camera())
        camera->SetDeviceMode(kBootReadyMode);
    m_rebootCount = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxModeSet::CheckApplication(StepOutcome&) {
    if (m_newBootId == m_bootIdBefore) {
        if (RebootAgain(false))
            return NLX_STATUS_OK;
        bool inWindow = false;
        const NLX_Status status =
            PauseInWindow(kAppCheck, kApplicationWindowMs, kPollPauseApplicationMs, inWindow);
        if (status != NLX_STATUS_OK)
            return status;
        if (!inWindow)
            return NLX_STATUS_OPERATION_FAILED;
        SetProgress(GetProgress() + kProgressStep);
        GoTo(kAppPoll);
        return NLX_STATUS_OK;
    }
    int32_t cameraMode = -1;
    if (NLX_ZidUdoiceModeToCameraMode(m_newMode, cameraMode) != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"KvxModeSet - Unknown mode %u", m_newMode);
        cameraMode = -1;
    }
    if (NLX_Camera* camera = Camera())
        camera->SetDeviceMode(cameraMode);
    m_rebootCount = 0;
    if (!m_searchList.empty()) {
        const NLX_Address& entry = m_searchList[m_searchIndex];
        if (entry.IsIpBroadcast()) {
            NLX_LOG(NLX_LOG_INFO, L"KvxModeSet - Found camera via broadcast message");
            GoTo(kHello);
            return NLX_STATUS_OK;
        }
        NLX_LOG(NLX_LOG_INFO, L"KvxModeSet - Found camera via normal message at address '%S'",
                entry.GetText());
        if (NLX_CameraCommParams* params = GetCommParams())
            params->SetAddress(entry);
    }
    if (m_newMode != kApplicationMode)
        return NLX_STATUS_CAMERA_INCORRECT_MODE;
    GoTo(kSuccess);
    return NLX_STATUS_OK;
}

void NLX_MessageSequenceKvxModeSet::AddMacFilter(NLX_Address& address) const {
    if (const NLX_MessageDevice* device = GetDevice()) {
        const NLX_MacAddress mac = device->GetMacAddress();
        if (mac.IsSet())
            address.SetMacFilter(mac);
    }
}

NLX_Status NLX_MessageSequenceKvxModeSet::SendHello(StepOutcome& out) {
    if (m_searchList.empty()) {
        NLX_LOG(NLX_LOG_ERROR,
                L"KvxModeSet - Cannot send non-broadcast message with no search address list");
        GoTo(kSuccess);
        return NLX_STATUS_OK;
    }
    NLX_Address hello = GetEffectiveAddress();
    hello.SetPort(m_searchList[m_searchIndex].GetPort());
    hello.SetTransport(m_searchList[m_searchIndex].GetTransport());
    AddMacFilter(hello);
    NLX_Status status = CreateGet({NLX_KMGID_MODEL}, out.result.nextChild);
    if (status != NLX_STATUS_OK)
        return status;
    out.result.nextChild->SetAddressOverride(hello);
    NLX_LOG(NLX_LOG_EVENT,
            L"KvxModeSet - Sending non-broadcast hello to address '%S' to test communication "
            L"with camera",
            hello.GetText());
    out.stop = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxModeSet::TakeHelloAnswer() {
    const NLX_Address& entry = m_searchList[m_searchIndex];
    NLX_Address chosen;
    if (ChildStatus() != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_INFO,
                L"KvxModeSet - Could not find camera via non-broadcast message; "
                L"leaving broadcasts enabled");
        // A broadcast address reaches every device on the subnet: it is
        // only kept when its MAC filter narrows it to this device.
        NLX_MacAddress filter;
        entry.GetMacFilter(filter);
        if (!filter.IsSet())
            return NLX_STATUS_TIME_OUT;
        chosen = entry;
    } else {
        chosen = GetEffectiveAddress();
        chosen.SetPort(entry.GetPort());
        chosen.SetTransport(entry.GetTransport());
        // The device answers only frames that name it, as the hello did.
        AddMacFilter(chosen);
        NLX_LOG(NLX_LOG_INFO, L"KvxModeSet - Found camera via normal message at address '%S'",
                chosen.GetText());
    }
    if (NLX_CameraCommParams* params = GetCommParams())
        params->SetAddress(chosen);
    const NLX_Camera* camera = Camera();
    if (camera && camera->GetDeviceMode() != 0)
        return NLX_FAIL(NLX_STATUS_CAMERA_INCORRECT_MODE);
    GoTo(kSuccess);
    return NLX_STATUS_OK;
}
