/*
 * Searches one link through a learn device of its own and leaves the cameras it identified in
 * m_found. Start connects the learn device and must come before Run; then each pass sends a probe
 * and, once that has completed, turns the reply into cameras. A pass may ask for another with a
 * changed option: one more ignored MAC, another device address or another baud rate. The last step
 * either stops the transport or, for a connect that found exactly one device, hands it to that
 * device. m_lock guards m_transport, through which a cancel ends a waiting probe.
 */
#include "protocols-other/MessageSequenceLearnLink.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "comms/MessageFactory.h"
#include "comms/MessagePhysical.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Timestamp.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"

namespace {

// The maker's properties get and the get identifiers the learn asks for.
constexpr int32_t kKvxPropertiesGet = 0x2003;
constexpr uint32_t kGetModel = 1;
constexpr uint32_t kGetDeviceName = 16;
constexpr uint32_t kGetMacAddress = 114;
constexpr uint32_t kGetSoftwareVersion = 102;
constexpr uint32_t kGetBootMode = 3;
constexpr int32_t kRecoverRetryLimit = 150;
constexpr int32_t kSearchResponses = 4;
constexpr int32_t kModelGeneric = 8;
constexpr int32_t kModelSerialInstall = 7;
constexpr int32_t kSerialNumberChanged = 28;

bool Holds(std::initializer_list<int32_t> set, int32_t value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The collect of each protocol.
using Collector = NLX_Status (NLX_MessageSequenceLearnLink::*)(NLX_Message&, bool&);
struct CollectKind {
    std::initializer_list<int32_t> protocols;
    Collector collect;
};
// Collect takes the first entry that holds the protocol. A protocol probed by the model get needs
// an entry both here and in kModelGetProtocols: without the latter Probe ends with
// NOT_IMPLEMENTED, without this one the reply is logged and dropped.
const CollectKind kCollectKinds[] = {
    {{0, 1}, &NLX_MessageSequenceLearnLink::CollectKvx},
    {{2}, &NLX_MessageSequenceLearnLink::CollectInternalCamera},
    {{3, 4, 5, 6, 11, 14, 15, 16, 17}, &NLX_MessageSequenceLearnLink::CollectGeneric},
    {{10}, &NLX_MessageSequenceLearnLink::CollectSerialInstall},
    {{12}, &NLX_MessageSequenceLearnLink::CollectOnvif},
    {{18}, &NLX_MessageSequenceLearnLink::CollectKvxCan},
    {{19}, &NLX_MessageSequenceLearnLink::CollectSony},
};

// Protocols whose probe is the model get (16); the others have a rule of
// their own or none.
const std::initializer_list<int32_t> kModelGetProtocols = {2,  3,  4,  5,  6,  10, 11,
                                                           14, 15, 16, 17, 18, 19};
// Wrong-address answers are followed on these multi-drop protocols.
const std::initializer_list<int32_t> kFollowProtocols = {3, 6, 11};

// Only the generic model (8) gets the description added in quotes, because the model text alone
// would not tell such devices apart.
std::wstring UnnamedName(int32_t model, const std::wstring& description) {
    std::wstring name = L"<Unnamed> " + NLX_CameraModelText(model);
    if (model == kModelGeneric)
        name += L" '" + description + L"'";
    return name;
}

// A response value, or the fallback when the reply has none at the index.
int32_t IntValue(const NLX_Message& reply, size_t index, int32_t fallback) {
    int32_t value = fallback;
    // The fallback is put back after a failed read too, in case the call changed the value. The
    // collects pass -1 and treat it as a reply without a model.
    if (index >= reply.GetResponseValueCount() ||
        reply.GetResponseInt(index, value) != NLX_STATUS_OK)
        value = fallback;
    return value;
}

// Missing and unreadable values both give an empty text, so callers cannot tell them from a value
// that is really empty.
std::wstring TextValue(const NLX_Message& reply, size_t index) {
    std::wstring text;
    if (index >= reply.GetResponseValueCount() ||
        reply.GetResponseString(index, text) != NLX_STATUS_OK)
        text.clear();
    return text;
}

// Gives null when memory runs out; RegisterDevice turns that into MALLOC_FAILED, so callers can
// pass the result on unchecked.
template <class T, class... Args>
std::unique_ptr<NLX_Camera> Make(Args... args) {
    return std::unique_ptr<NLX_Camera>(new (std::nothrow) T(args...));
}

std::unique_ptr<NLX_Camera> MakeQuillarbor(int32_t protocol, bool second) {
    const auto p = static_cast<NLX_eMessageProtocol>(protocol);
    return second ? Make<NLX_CameraQuillarborII>(p, 0) : Make<NLX_CameraQuillarbor>(p, 0);
}

}  // namespace

NLX_MessageSequenceLearnLink::~NLX_MessageSequenceLearnLink() {
    {
        // A probe in progress ends at once rather than at its time-out.
        NLX_LockObject hold(m_lock);
        if (m_transport)
            m_transport->RequestShutdown();
    }
    // The children end before the transport is stopped, since a probe still runs over it. The lock
    // is released by now, so a completing child that needs it is not held up.
    CancelChildrenAndWait();
    StopTransport();
}

// Good for one call: the learn device stays set even when Connect fails, so a second Start gives
// INVALID_CALL. A new attempt needs a new object.
NLX_Status NLX_MessageSequenceLearnLink::Start(const NLX_LearnOption& option) {
    if (m_learnDevice)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // An option that a refused Set left has nowhere to search.
    if (option.GetLinkAddress().GetType() == NLX_ADDRESS_UNSET) {
        NLX_LOG(NLX_LOG_ERROR, L"Learn option without a link address: '%S'", option.Describe());
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    m_option = option;
    m_learnDevice.reset(new (std::nothrow) NLX_CameraLearn(
        static_cast<NLX_eMessageProtocol>(option.GetProtocol())));
    if (!m_learnDevice || !m_learnDevice->GetLinkParams())
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_CameraLinkParams* params = m_learnDevice->GetLinkParams();
    // Set ahead of Connect, so that the connection can be made from the chosen local interface.
    params->SetLocalInterfaceAddress(option.GetLocalInterfaceAddress());
    const NLX_Status status = m_learnDevice->Connect(option.GetLinkAddress());
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // From here on a cancel from another thread can reach the transport. The pointer is only
    // borrowed; the learn device keeps the transport until Summary detaches it.
    NLX_LockObject hold(m_lock);
    m_transport = params->GetTransportLink();
    return NLX_STATUS_OK;
}

// Needs both ways: the flag stops the next probe or collect, and the transport shutdown ends a
// probe that is waiting now. Before Start has set m_transport, the flag alone does the work. The
// result of the base cancel is not passed on.
NLX_Status NLX_MessageSequenceLearnLink::Cancel() {
    m_cancelled.store(true);
    NLX_MessageSequence::Cancel();
    NLX_LockObject hold(m_lock);
    if (m_transport)
        m_transport->RequestShutdown();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceLearnLink::Run() {
    SetStep(0);
    return RunStep();
}

// Can be called repeatedly: the first caller clears m_transport under the lock and later ones
// return at once. The same early return keeps the destructor from stopping a transport that
// Summary has handed to a device.
void NLX_MessageSequenceLearnLink::StopTransport() {
    {
        NLX_LockObject hold(m_lock);
        if (!m_transport)
            return;
        m_transport->RequestShutdown();
        m_transport = nullptr;
    }
    // Joined outside the lock, so that a cancel meanwhile does not wait.
    if (m_learnDevice)
        m_learnDevice->StopTransport();
}

// On a failure the transport is stopped before the sequence is reported as finished, so nothing
// runs on the link any more when the parent hears of it.
NLX_Status NLX_MessageSequenceLearnLink::Finish(NLX_Status status) {
    if (status != NLX_STATUS_OK)
        StopTransport();
    return HandleStepResult({nullptr, true, status});
}

// Returns while a probe is out and is entered again when it has completed; the other steps run on
// within the loop. A failure in any step leaves through Finish.
NLX_Status NLX_MessageSequenceLearnLink::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"LearnLink step %d", step);
        NLX_Status status = NLX_STATUS_OK;
        bool restart = false;
        switch (step) {
            case kProbe: {
                NLX_Message* probe = nullptr;
                status = Probe(probe);
                // OK without a probe comes only from an option that expects no responses. Probe
                // has then already moved the step on, and the loop goes straight to the summary.
                if (status == NLX_STATUS_OK && probe)
                    return HandleStepResult({probe, false, NLX_STATUS_OK});
                break;
            }
            case kCollect:
                status = AfterProbe(restart);
                // Step 0 makes NextStep give the probe again, now with the option the collect has
                // changed.
                if (status == NLX_STATUS_OK && restart)
                    SetStep(0);
                break;
            case kIdle:
                break;
            default:
                Summary();
                NLX_LOG(NLX_LOG_MSG_SEQ, L"LearnLink: step %d. --- Success", step);
                return HandleStepResult({nullptr, true, NLX_STATUS_OK});
        }
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            return Finish(status);
        }
    }
}

// ---------------------------------------------------------------- step 1

NLX_Status NLX_MessageSequenceLearnLink::Probe(NLX_Message*& probe) {
    probe = nullptr;
    if (IsCancelled())
        return NLX_STATUS_ABORT;
    if (!m_learnDevice)
        return NLX_STATUS_INVALID_CALL;
    NLX_CameraLinkParams* params = m_learnDevice->GetLinkParams();
    // Protocol, address and time-out are set again on each pass, because a restart may have put
    // another device address or baud rate into m_option.
    NLX_Status status =
        m_learnDevice->SetProtocol(static_cast<NLX_eMessageProtocol>(m_option.GetProtocol()));
    if (status != NLX_STATUS_OK)
        return status;
    params->SetAddress(m_option.GetLinkAddress());
    params->SetResponseTimeouts(params->GetResponseTimeout1(), m_option.GetTimeout());

    status = CreateProbe(probe);
    if (status == NLX_STATUS_OK)
        status = m_learnDevice->SetProtocolCommDefaults();
    // Nobody will answer, so the probe just created is released unsent and the device is entered
    // from the option alone.
    if (status == NLX_STATUS_OK && m_option.IsNoResponses()) {
        if (probe)
            probe->Release();
        probe = nullptr;
        status = CreateNonResponsiveDevice();
        // NextStep moves on by one, so the step before the summary is set to get the summary next.
        SetStep(kSummary - 1);
        return status;
    }
    if (status == NLX_STATUS_OK && !probe)
        status = NLX_STATUS_NOT_IMPLEMENTED;  // nothing to probe with: nothing would complete
    // CreateKvxProbe can fail with the message already created. It is released here, so that a
    // failure never hands a probe to the caller.
    if (status != NLX_STATUS_OK && probe) {
        probe->Release();
        probe = nullptr;
    }
    return status;
}

// Gives the probe in 'probe', owned by the caller. An unhandled protocol returns OK with a null
// probe, which Probe turns into NOT_IMPLEMENTED; a caller must therefore check both.
NLX_Status NLX_MessageSequenceLearnLink::CreateProbe(NLX_Message*& probe) {
    const int32_t protocol = m_option.GetProtocol();
    if (protocol == NLX_PROTOCOL_KVX || protocol == NLX_PROTOCOL_KVX_HDLC)
        return CreateKvxProbe(probe);
    if (protocol == NLX_PROTOCOL_ONVIF && !m_option.IsConnect()) {
        NLX_LOG(NLX_LOG_ERROR, L"WS-Discovery learn is not implemented");
        return NLX_STATUS_OPERATION_FAILED;
    }
    if (!Holds(kModelGetProtocols, protocol) && protocol != NLX_PROTOCOL_ONVIF) {
        NLX_LOG(NLX_LOG_ERROR, L"Learn - Unhandled protocol %d", protocol);
        return NLX_STATUS_OK;
    }
    // These protocols need something in place before their message is created: the MIB for the
    // NTCIP ones, the link address for the serial install and the communication defaults for
    // ONVIF. Probe sets the defaults only after this method returns, which would be too late for
    // the last.
    if (protocol == NLX_PROTOCOL_NTCIP_IP || protocol == NLX_PROTOCOL_NTCIP_HDLC) {
        const NLX_Status status = NLX_LoadNtcipMib();
        if (status != NLX_STATUS_OK)
            return status;
    } else if (protocol == NLX_PROTOCOL_KVX_SERIAL_INSTALL) {
        m_learnDevice->GetLinkParams()->SetAddress(m_option.GetLinkAddress());
    } else if (protocol == NLX_PROTOCOL_ONVIF) {
        const NLX_Status status = m_learnDevice->SetProtocolCommDefaults();
        if (status != NLX_STATUS_OK)
            return status;
    }
    return NLX_CreateDeviceMessage(m_learnDevice.get(), NLX_MESSID_MODEL_GET, probe);
}

// Builds the properties get in one of three modes. A connect expects one device and needs no reply
// delay; a search and a recover use the delay of the link address, as several devices may answer.
NLX_Status NLX_MessageSequenceLearnLink::CreateKvxProbe(NLX_Message*& probe) {
    const bool connect = m_option.IsConnect();
    const bool recover = m_option.IsRecover();
    const int32_t delay = connect ? 0 : m_option.GetLinkAddress().GetReplyDelay();
    m_learnDevice->GetLinkParams()->EditAddress(
        [delay](NLX_Address& a) { a.SetReplyDelay(delay); });
    NLX_Status status = NLX_CreateDeviceMessage(m_learnDevice.get(), kKvxPropertiesGet, probe);
    if (status != NLX_STATUS_OK)
        return status;
    // The fourth value depends on the mode, and CollectKvx reads index 3 by the same rule: boot
    // mode for a recover, software version otherwise. Both places have to change together.
    const uint32_t last = recover ? kGetBootMode : kGetSoftwareVersion;
    const uint32_t ids[] = {kGetModel, kGetDeviceName, kGetMacAddress, last};
    status = probe->SetRequestArgsUInt(4, ids);
    if (recover)
        probe->SetRetryLimit(kRecoverRetryLimit);
    // Only a search waits for several answers. The count is kept in m_expectedResponses, as
    // CollectKvx compares it with the answers that came to decide on another pass.
    if (!connect && !recover) {
        m_expectedResponses = kSearchResponses;
        probe->SetResponsesExpected(kSearchResponses);
    }
    // Comes after the recover limit on purpose of order: a non-zero limit in the option replaces
    // the 150, while 0 leaves it as it is.
    if (m_option.GetRetryLimit() != 0)
        probe->SetRetryLimit(static_cast<int32_t>(m_option.GetRetryLimit()));
    if (m_option.GetResponseTimeoutOverride() != 0) {
        if (auto* physical = dynamic_cast<NLX_MessagePhysical*>(probe))
            physical->SetTimeoutOverride(m_option.GetResponseTimeoutOverride());
    }
    return status;
}

// ---------------------------------------------------------------- step 2

NLX_Status NLX_MessageSequenceLearnLink::AfterProbe(bool& restart) {
    restart = false;
    NLX_Message* probe = GetFirstChild();
    if (IsCancelled() || !probe)
        return IsCancelled() ? NLX_STATUS_ABORT : NLX_STATUS_INTERNAL_ERROR;
    const NLX_Status status = GetStatus();
    const bool connect = m_option.IsConnect();
    if (status == NLX_STATUS_OK)
        return Collect(*probe, restart);
    if (status == NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS && !connect)
        return FollowAnsweringAddress(*probe, restart);
    // After an earlier pass found devices, silence means that no more are left. Without this case
    // the search would go on through the baud rates and could end the link with a time-out in
    // spite of its devices.
    if (status == NLX_STATUS_TIME_OUT && !m_found.empty()) {
        SetStep(kSummary - 1);
        return NLX_STATUS_OK;
    }
    if (status == NLX_STATUS_ABORT)
        return status;
    return NextBaudRate(status, restart);
}

NLX_Status NLX_MessageSequenceLearnLink::SetOptionAgain(const NLX_Address& link) {
    // The copy keeps the old values readable while Set overwrites m_option. Only the link address
    // changes; protocol, link name and the recover and connect flags are carried over.
    const NLX_LearnOption old = m_option;
    NLX_Status status = m_option.Set(link, old.GetProtocol(), old.GetLinkName(), old.IsRecover(),
                                     old.IsConnect(), false);
    return status;
}

// Makes the address that answered the option's own and asks for another pass. Example: the probe
// to 1 is answered by 5, the one to 5 by 1, the next to 1 by 5 again. Both are in m_followed by
// then, so the link ends with the wrong-address status.
NLX_Status NLX_MessageSequenceLearnLink::FollowAnsweringAddress(const NLX_Message& probe,
                                                                bool& restart) {
    if (!Holds(kFollowProtocols, m_option.GetProtocol()))
        return NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS;
    NLX_Address address = m_learnDevice->GetLinkParams()->GetAddress();
    const int32_t answered = probe.GetEffectiveAddress().GetDeviceAddress();
    // Each answering address once: devices that keep naming each other end
    // the link instead of keeping it going.
    if (answered == address.GetDeviceAddress() || !m_followed.insert(answered).second)
        return NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS;
    NLX_Status status = address.SetDeviceAddress(answered);
    if (status == NLX_STATUS_OK)
        status = SetOptionAgain(address);
    restart = status == NLX_STATUS_OK;
    return status;
}

NLX_Status NLX_MessageSequenceLearnLink::NextBaudRate(NLX_Status probeStatus, bool& restart) {
    NLX_CameraLinkParams* params = m_learnDevice->GetLinkParams();
    // With no further baud rate, the link ends with the probe's own failure, which says more than
    // that of NextBaudRate.
    if (params->NextBaudRate() != NLX_STATUS_OK)
        return probeStatus;
    // The new rate is in the address of the link parameters. It has to go into the option as well,
    // because Probe sets the address from there and would undo the change.
    const NLX_Status status = SetOptionAgain(params->GetAddress());
    restart = status == NLX_STATUS_OK;
    return status;
}

// A protocol without an entry gives OK and no restart, so the link goes on to its summary without
// a new device.
NLX_Status NLX_MessageSequenceLearnLink::Collect(NLX_Message& probe, bool& restart) {
    const int32_t protocol = m_option.GetProtocol();
    for (const CollectKind& kind : kCollectKinds) {
        if (!Holds(kind.protocols, protocol))
            continue;
        const NLX_Status status = (this->*kind.collect)(probe, restart);
        return status;
    }
    NLX_LOG(NLX_LOG_ERROR, L"Learn - Unhandled protocol %d", protocol);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- devices

NLX_Status NLX_MessageSequenceLearnLink::FindDevice(const NLX_Address& address,
                                                    NLX_Camera*& device) const {
    device = nullptr;
    for (const auto& found : m_found) {
        const NLX_CameraLinkParams* params = found->GetLinkParams();
        if (params && params->GetAddress() == address) {
            device = found.get();
            break;
        }
    }
    return NLX_STATUS_OK;
}

// Adds the device unless its address is already in m_found; then the new object is dropped and the
// result is OK with 'created' false. The collects rely on that flag to end their passes, and only
// when it is true is m_found.back() the device just passed in.
NLX_Status NLX_MessageSequenceLearnLink::RegisterDevice(const NLX_Address& address,
                                                        std::unique_ptr<NLX_Camera> device,
                                                        const Identity& identity, bool& created) {
    created = false;
    NLX_Camera* existing = nullptr;
    FindDevice(address, existing);
    if (existing)
        return NLX_STATUS_OK;
    if (!device || !device->GetLinkParams())
        return NLX_STATUS_MALLOC_FAILED;
    device->SetModelDescription(identity.description);
    // The features are updated after the version is set, and only when it differs from what the
    // new object already has.
    if (!(device->GetVersion(NLX_MessageDevice::kApplication) == identity.version)) {
        device->SetDeviceVersion(NLX_MessageDevice::kApplication, identity.version, false);
        device->UpdateFeatures(false);
    }
    // A refused model returns before the device is added, so m_found holds no half-prepared entry.
    if (identity.setModel) {
        const NLX_Status status = device->SetCameraModel(identity.model, true);
        if (status != NLX_STATUS_OK)
            return status;
    }
    // The link values come from the learn device, so that the found device is later reached the
    // same way as the probe reached it. The first response time-out remains the device's own.
    const NLX_CameraLinkParams* learn = m_learnDevice->GetLinkParams();
    NLX_CameraLinkParams* params = device->GetLinkParams();
    params->SetAddress(address);
    params->SetLocalInterfaceAddress(learn->GetLocalAddress());
    params->SetTransportType(learn->GetTransportType());
    params->SetResponseTimeouts(params->GetResponseTimeout1(), learn->GetResponseTimeout2());
    if (NLX_DeviceProperties* properties = device->GetDeviceProperties()) {
        NLX_LockObject hold(properties->GetLock());
        properties->SetDeviceName(identity.name);
    }
    m_found.push_back(std::move(device));
    created = true;
    return NLX_STATUS_OK;
}

// Enters a generic camera at the option's address without having heard from it. Name and model are
// fixed texts and numbers; only the version is taken from the learn device.
NLX_Status NLX_MessageSequenceLearnLink::CreateNonResponsiveDevice() {
    const NLX_Address& link = m_option.GetLinkAddress();
    NLX_Camera* existing = nullptr;
    FindDevice(link, existing);
    if (existing)
        return NLX_STATUS_OK;
    const int32_t protocol = m_option.GetProtocol();
    Identity identity;
    identity.model = kModelGeneric;
    identity.version = m_learnDevice->GetVersion(NLX_MessageDevice::kApplication);
    identity.name = L"<Unnamed> " + NLX_CameraModelText(kModelGeneric) + L" <NonResponsiveDevice>";
    bool created = false;
    NLX_Status status = RegisterDevice(
        link, MakeQuillarbor(protocol, protocol == NLX_PROTOCOL_KVX_CAN), identity, created);
    if (status != NLX_STATUS_OK)
        return status;
    if (created)
        m_found.back()->GetLinkParams()->SetResponsesEnabled(false);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- collects

NLX_Status NLX_MessageSequenceLearnLink::CollectKvx(NLX_Message& probe, bool& restart) {
    static const std::initializer_list<int32_t> kKnown = {6, 9, 10, 12, 22, 25, 28, 30, 31, 33};
    static const std::initializer_list<int32_t> kSecondLine = {25, 28, 30, 31, 33};
    const bool recover = m_option.IsRecover();
    const bool search = !recover && !m_option.IsConnect();
    const size_t answers = probe.GetChildCount();
    size_t created = 0;
    while (NLX_Message* answer = probe.GetFirstChild()) {
        int32_t model = IntValue(*answer, 0, -1);
        const std::wstring name = TextValue(*answer, 1);
        const std::wstring macText = TextValue(*answer, 2);
        const int32_t bootMode = recover ? IntValue(*answer, 3, -1) : -1;
        const std::wstring versionText = recover ? std::wstring() : TextValue(*answer, 3);
        NLX_MacAddress mac;
        const bool parsed = mac.Parse(macText) == NLX_STATUS_OK;
        // Asked before the MAC is added below; afterwards it would be true for each readable MAC
        // and a recover would never start another pass.
        const bool wasIgnored = parsed && m_option.IsMacIgnored(mac);
        if (parsed)
            m_option.AddIgnoredMac(mac);
        NLX_Status status = NLX_STATUS_OK;
        if (recover && bootMode == 0) {
            // Only a MAC the next probe can name keeps the pass going: a
            // device whose MAC cannot be read would answer every probe.
            if (parsed)
                restart |= !wasIgnored;
            else
                ReportUnreadableMac(*answer, macText);
        } else {
            // A reply without a model gives -1 and also ends up here, so it is registered as
            // generic rather than dropped.
            if (!Holds(kKnown, model)) {
                NLX_LOG(NLX_LOG_INFO,
                        L"LearnLink received unknown model '%u' for KVX camera on link '%S'; "
                        L"using Generic camera model",
                        static_cast<uint32_t>(model), m_option.Describe());
                model = kModelGeneric;
            }
            Identity identity;
            identity.model = model;
            identity.description = NLX_CameraModelText(model);
            if (!recover)
                identity.version.FromString(versionText, NLX_FORMAT_VERSION_DATE);
            identity.name = name;
            bool isNew = false;
            status = RegisterDevice(
                answer->GetAddress(),
                MakeQuillarbor(m_option.GetProtocol(), Holds(kSecondLine, model)), identity, isNew);
            if (status == NLX_STATUS_OK && isNew) {
                ++created;
                if (parsed)
                    m_found.back()->SetMacAddress(mac);
            }
        }
        // Removed and released before the status is checked, so that an early return does not
        // leave this answer without an owner.
        probe.RemoveChild(answer);
        answer->Release();
        if (status != NLX_STATUS_OK)
            return status;
    }
    // A full set of answers suggests that more devices are waiting. With 4 expected, 4 answers of
    // which 1 is new start another pass; 3 answers, or 4 from known addresses, end the search.
    if (search && created > 0 && answers == static_cast<size_t>(m_expectedResponses))
        restart = true;
    return NLX_STATUS_OK;
}

// Logs once for each port name, since a skipped device may answer again in each later pass.
void NLX_MessageSequenceLearnLink::ReportUnreadableMac(const NLX_Message& answer,
                                                       const std::wstring& macText) {
    const std::wstring from = answer.GetAddress().GetPortName();
    if (!m_unreadableMacs.insert(from).second)
        return;
    NLX_LOG(NLX_LOG_INFO,
            L"LearnLink skipped a running device at '%S' on link '%S': its MAC address '%S' "
            L"cannot be read",
            from, m_option.Describe(), macText);
}

NLX_Status NLX_MessageSequenceLearnLink::CollectKvxCan(NLX_Message& probe, bool& restart) {
    const int32_t model = IntValue(probe, 0, -1);
    const std::wstring description = TextValue(probe, 1);
    // Three version texts come with the reply, and the model decides which one counts: 17 uses
    // response value 3, 18 and 24 use value 4, and 19 uses value 2. Another model is logged and
    // keeps the default version, but is still registered unless it is -1.
    const std::wstring versions[3] = {TextValue(probe, 2), TextValue(probe, 3),
                                      TextValue(probe, 4)};
    Identity identity;
    identity.model = model;
    identity.description = description;
    const std::wstring* versionText = nullptr;
    if (model == 17)
        versionText = &versions[1];
    else if (model == 18 || model == 24)
        versionText = &versions[2];
    else if (model == 19)
        versionText = &versions[0];
    else
        NLX_LOG(NLX_LOG_ERROR, L"LearnLink - Unknown model %u", static_cast<uint32_t>(model));
    if (versionText)
        identity.version.FromString(*versionText, NLX_FORMAT_VERSION_DATE);
    if (model == -1) {
        NLX_LOG(NLX_LOG_INFO, L"LearnLink found '%S' camera with unknown model",
                m_learnDevice->GetModelDescription());
        return NLX_STATUS_OK;
    }
    identity.name = UnnamedName(model, description);
    bool isNew = false;
    const NLX_Status status = RegisterDevice(
        probe.GetEffectiveAddress(), MakeQuillarbor(m_option.GetProtocol(), true), identity, isNew);
    // A new device asks for another pass. When the next answer comes from a known address, isNew
    // stays false and the search ends. A connect needs one pass only.
    restart = isNew && !m_option.IsConnect();
    return status;
}

// Type and version together pick the camera class: 128 with version 4 to 7, 65 with version 1, or
// 225 with version 132. Other pairs give OK without a device. The order matters, as the plain test
// for 128 must come after the one with the version range.
NLX_Status NLX_MessageSequenceLearnLink::CollectInternalCamera(NLX_Message& probe, bool& restart) {
    const int32_t type = IntValue(probe, 0, -1);
    const int32_t version = IntValue(probe, 1, -1);
    std::unique_ptr<NLX_Camera> device;
    bool disc220 = false;
    if (type == 128 && version >= 4 && version <= 7) {
        device = Make<NLX_CameraHitachi654R>();
    } else if (type == 65 && version == 1) {
        device = Make<NLX_CameraHitachi454R>();
    } else if (type == 225 && version == 132) {
        device = Make<NLX_CameraHitachiDisc220>();
        disc220 = true;
    } else if (type == 128) {
        NLX_LOG(NLX_LOG_INFO,
                L"LearnLink found KVX Internal Camera with unsupported version '%02X'",
                static_cast<uint32_t>(version));
        return NLX_STATUS_OK;
    } else if (type != 65) {
        NLX_LOG(NLX_LOG_INFO,
                L"LearnLink found invalid KVX Internal Camera model 0x%02X  type 0x%02X",
                static_cast<uint32_t>(type), static_cast<uint32_t>(version));
        return NLX_STATUS_OK;
    } else {
        return NLX_STATUS_OK;  // a 454R block of another version
    }
    if (!device)
        return NLX_STATUS_MALLOC_FAILED;
    Identity identity;
    identity.description = m_learnDevice->GetModelDescription();
    identity.version = m_learnDevice->GetVersion(NLX_MessageDevice::kApplication);
    // Only this class has its model set explicitly, to 11; the other two keep the model their own
    // class reports.
    identity.setModel = disc220;
    identity.model = disc220 ? 11 : device->GetCameraModel();
    identity.name = L"<Unnamed> " + NLX_CameraModelText(identity.model);
    bool isNew = false;
    const NLX_Status status =
        RegisterDevice(probe.GetEffectiveAddress(), std::move(device), identity, isNew);
    restart = isNew && !m_option.IsConnect();
    return status;
}

// Model and version come from the reply itself, with the version in the short format. Without a
// model nothing is registered and no further pass is asked for.
NLX_Status NLX_MessageSequenceLearnLink::CollectSony(NLX_Message& probe, bool& restart) {
    const int32_t model = IntValue(probe, 0, -1);
    const std::wstring versionText = TextValue(probe, 1);
    if (model == -1) {
        NLX_LOG(NLX_LOG_INFO, L"LearnLink found '%S' camera with unknown model",
                m_learnDevice->GetModelDescription());
        return NLX_STATUS_OK;
    }
    Identity identity;
    identity.model = model;
    identity.description = NLX_CameraModelText(model);
    identity.version.FromString(versionText, NLX_FORMAT_VERSION_SHORT);
    identity.name = UnnamedName(model, identity.description);
    bool isNew = false;
    const NLX_Status status =
        RegisterDevice(probe.GetEffectiveAddress(), Make<NLX_CameraSony>(), identity, isNew);
    restart = isNew && !m_option.IsConnect();
    return status;
}

// Only the model is read from the reply; description and version are taken from the learn device.
// Example: the first pass registers a device and restarts, the second gets the same address again,
// registers nothing and ends the search.
NLX_Status NLX_MessageSequenceLearnLink::CollectGeneric(NLX_Message& probe, bool& restart) {
    const int32_t model = IntValue(probe, 0, -1);
    const std::wstring description = m_learnDevice->GetModelDescription();
    if (model == -1) {
        NLX_LOG(NLX_LOG_INFO, L"LearnLink found '%S' camera with unknown model", description);
        return NLX_STATUS_OK;
    }
    Identity identity;
    identity.model = model;
    identity.description = description;
    identity.version = m_learnDevice->GetVersion(NLX_MessageDevice::kApplication);
    identity.name = UnnamedName(model, description);
    bool isNew = false;
    const NLX_Status status =
        RegisterDevice(probe.GetEffectiveAddress(), MakeQuillarbor(m_option.GetProtocol(), false),
                       identity, isNew);
    restart = isNew && !m_option.IsConnect();
    return status;
}

// The model in the reply is not read, as this protocol stands for one fixed model. 'restart' is
// left alone and stays false from AfterProbe, so there is a single pass.
NLX_Status NLX_MessageSequenceLearnLink::CollectSerialInstall(NLX_Message& probe, bool&) {
    Identity identity;
    identity.model = kModelSerialInstall;
    identity.description = m_learnDevice->GetModelDescription();
    identity.version = m_learnDevice->GetVersion(NLX_MessageDevice::kApplication);
    identity.name = L"<Unnamed> " + NLX_CameraModelText(kModelSerialInstall);
    bool isNew = false;
    return RegisterDevice(probe.GetEffectiveAddress(),
                          MakeQuillarbor(NLX_PROTOCOL_KVX_SERIAL_INSTALL, false), identity, isNew);
}

NLX_Status NLX_MessageSequenceLearnLink::CollectOnvif(NLX_Message& probe, bool& restart) {
    static const std::initializer_list<int32_t> kAccepted = {6,  8,  9,  10, 12, 22,
                                                             25, 28, 30, 31, 33};
    const int32_t model = IntValue(probe, 0, -1);
    const std::wstring macText = TextValue(probe, 1);
    NLX_MacAddress mac;
    const bool parsed = mac.Parse(macText) == NLX_STATUS_OK;
    // Done before the model is checked, so a device that is turned down below is also on the
    // ignored list.
    if (parsed)
        m_option.AddIgnoredMac(mac);
    if (!Holds(kAccepted, model)) {
        NLX_LOG(NLX_LOG_INFO,
                L"LearnLink received incorrect model '%d' for KVX camera on link '%s'", model,
                m_option.Describe());
        return NLX_STATUS_OK;
    }
    Identity identity;
    identity.model = model;
    identity.description = m_learnDevice->GetModelDescription();
    identity.version = m_learnDevice->GetVersion(NLX_MessageDevice::kApplication);
    identity.name = L"<Unnamed> " + NLX_CameraModelText(model);
    bool isNew = false;
    NLX_Status status =
        RegisterDevice(probe.GetEffectiveAddress(), MakeQuillarbor(m_option.GetProtocol(), false),
                       identity, isNew);
    // Stops here for a known address as well: m_found.back() would then be some other device, and
    // the MAC and serial number below would go to the wrong one.
    if (status != NLX_STATUS_OK || !isNew)
        return status;
    NLX_Camera& device = *m_found.back();
    if (parsed)
        device.SetMacAddress(mac);
    // Copied through a local, so that the locks of the two devices are never held at the same time
    // and cannot block each other.
    std::wstring serial;
    {
        NLX_LockObject hold(m_learnDevice->GetLock());
        serial = m_learnDevice->GetSerialNumber().text;
    }
    {
        NLX_LockObject hold(device.GetLock());
        device.GetSerialNumber().text = serial;
        device.GetSerialNumber().readState = 0;
    }
    // Sent after the lock is released, so that a listener reading the serial number can take it.
    device.NotifyPropertyChanged(nullptr, kSerialNumberChanged);
    restart = !m_option.IsConnect() && !m_option.IsRecover();
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- step 4

void NLX_MessageSequenceLearnLink::Summary() {
    const bool connect = m_option.IsConnect();
    const NLX_Address local = m_learnDevice->GetLinkParams()->GetLocalAddress();
    NLX_LOG(NLX_LOG_INFO,
            L"LearnLink found %d devices on link '%S'; local interface address '%S' %S",
            static_cast<int32_t>(m_found.size()), m_option.Describe(),
            local.IsSet() ? local.GetPortName() : std::wstring(L"any"),
            std::wstring(connect ? L"" : L":"));
    if (!connect) {
        for (const auto& device : m_found) {
            const NLX_CameraLinkParams* params = device->GetLinkParams();
            const NLX_DeviceProperties* properties = device->GetDeviceProperties();
            std::wstring name;
            if (properties) {
                NLX_LockObject hold(properties->GetLock());
                name = properties->GetDeviceName();
            }
            NLX_LOG(NLX_LOG_INFO, L"   '%S' at address '%S' %S/%S", name,
                    params->GetAddress().GetPortName(),
                    NLX_MessageProtocolText(device->GetProtocol()),
                    NLX_EthernetTransportText(params->GetTransportType()));
        }
    }
    if (connect && m_found.size() == 1) {
        NLX_CameraLinkParams* learn = m_learnDevice->GetLinkParams();
        const NLX_Address address = learn->GetAddress();
        NLX_Camera& device = *m_found.front();
        {
            // Cleared before the transport is detached: from now on neither a cancel nor the
            // destructor can shut down a connection that belongs to the device.
            NLX_LockObject hold(m_lock);
            m_transport = nullptr;
        }
        // The address was copied beforehand, while the learn device still had its transport, and
        // goes along with it.
        device.AttachTransport(m_learnDevice->DetachTransport(), address);
        // The reply delay spreads the answers of several devices; a single connected one does not
        // need it.
        device.GetLinkParams()->EditAddress([](NLX_Address& a) { a.SetReplyDelay(0); });
        return;
    }
    StopTransport();
}
