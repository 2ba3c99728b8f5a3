#include "kvxprotocol/MessageSequenceKvx.h"

#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageSequenceKvxBehaviorGet.h"
#include "kvxprotocol/MessageSequenceKvxBuffer.h"
#include "kvxprotocol/MessageSequenceKvxDevice.h"
#include "kvxprotocol/MessageSequenceKvxFileInstall.h"
#include "kvxprotocol/MessageSequenceKvxFileInstallMulti.h"
#include "kvxprotocol/MessageSequenceKvxListGet.h"
#include "kvxprotocol/MessageSequenceKvxModeSet.h"
#include "kvxprotocol/MessageSequenceKvxPropertiesGet.h"
#include "kvxprotocol/MessageSequenceKvxVideoApply.h"
#include "kvxprotocol/MessageSequenceKvxVideoGet.h"

namespace {

using Creator = NLX_Status (*)(int32_t, NLX_Message*&);

template <class T>
NLX_Status Make(int32_t, NLX_Message*& out) {
    out = new (std::nothrow) T;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

struct SequenceRow {
    int32_t messageId;
    Creator create;  // null: the class is still to come
};

// clang-format off
const SequenceRow kSequences[] = {
    {18, &Make<NLX_MessageSequenceKvxPropertiesGet>},
    {19, &Make<NLX_MessageSequenceKvxPropertiesTasksGet>},
    {20, &Make<NLX_MessageSequenceKvxPropertiesActionsGet>},
    {21, &Make<NLX_MessageSequenceKvxPropertiesVideoSourcesGet>},
    {22, &Make<NLX_MessageSequenceKvxPropertiesVideoOutputsGet>},
    {23, &Make<NLX_MessageSequenceKvxPropertiesVideoOutputListGet>},
    {24, &Make<NLX_MessageSequenceKvxPropertiesVideoProfileListGet>},
    {25, &Make<NLX_MessageSequenceKvxPropertiesCertificateListGet>},
    {32, &Make<NLX_MessageSequenceKvxPropertiesTriggersGet>},
    {33, &Make<NLX_MessageSequenceKvxPropertiesServerListGet>},
    {113, &NLX_CreateMessageSequencePositionWaitComplete},
    {169, &Make<NLX_MessageSequenceKvxBufferWrite>},
    {170, &Make<NLX_MessageSequenceKvxBufferRead>},
    {229, &Make<NLX_MessageSequenceKvxReset>},
    {335, &Make<NLX_MessageSequenceKvxVideoEditCommand>},
    {336, &Make<NLX_MessageSequenceKvxVideoSourcesApplySettings>},
    {337, &Make<NLX_MessageSequenceKvxVideoOutputsApplySettings>},
    {338, &Make<NLX_MessageSequenceKvxPropertiesVideoStreamObjectsGet>},
    {339, &Make<NLX_MessageSequenceKvxVideoInterfaceInfoGet>},
    {342, &Make<NLX_MessageSequenceKvxPropertiesMetadataListGet>},
    {343, &Make<NLX_MessageSequenceKvxPropertiesPtzListGet>},
    {347, &Make<NLX_MessageSequenceKvxDiagnosticsListGet>},
    {NLX_MESSID_KVX_MODE_SET, &Make<NLX_MessageSequenceKvxModeSet>},
    {NLX_MESSID_FILE_INSTALL, &Make<NLX_MessageSequenceKvxFileInstall>},
    {NLX_MESSID_MULTI_FILE_INSTALL, &Make<NLX_MessageSequenceKvxFileInstallMulti>},
    {NLX_MESSID_CONSOLE_COMMAND, &Make<NLX_MessageSequenceKvxConsoleCommand>},
};
// clang-format on

}  // namespace

NLX_Status NLX_CreateMessageSequenceKvx(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    for (const SequenceRow& row : kSequences) {
        if (row.messageId != messageId)
            continue;
        if (!row.create)
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
        return row.create(messageId, out);
    }
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

NLX_Status NLX_KvxSlotIdToIndex(uint32_t id, uint32_t first, uint32_t last, uint32_t secondFirst,
                                uint32_t secondLast, uint32_t& index) {
    if (first <= id && id <= last) {
        index = id - first;
        return NLX_STATUS_OK;
    }
    if (secondFirst <= id && id <= secondLast) {
        index = id - secondFirst;
        return NLX_STATUS_OK;
    }
    return NLX_STATUS_NO_MORE_ITEMS;
}

namespace {

const NLX_DevicePropertiesVideo* VideoOf(const NLX_Message& message) {
    const NLX_Camera* camera = dynamic_cast<const NLX_Camera*>(message.GetDevice());
    const NLX_DeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    return properties ? properties->GetVideo() : nullptr;
}

}  // namespace

NLX_Status NLX_KvxGetVideoOutputBySlotId(const NLX_Message& message, uint32_t id, uint32_t first,
                                         uint32_t last, uint32_t secondFirst, uint32_t secondLast,
                                         NLX_DevicePropertiesVideoOutput*& out) {
    out = nullptr;
    uint32_t index = 0;
    const NLX_DevicePropertiesVideo* video = VideoOf(message);
    if (NLX_KvxSlotIdToIndex(id, first, last, secondFirst, secondLast, index) != NLX_STATUS_OK ||
        !video || index >= video->GetOutputCount() ||
        video->GetOutput(index, out) != NLX_STATUS_OK || !out) {
        out = nullptr;
        return NLX_STATUS_NO_MORE_ITEMS;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_KvxGetVideoProfileBySlotId(const NLX_Message& message, uint32_t id, uint32_t first,
                                          uint32_t last, uint32_t secondFirst, uint32_t secondLast,
                                          NLX_DevicePropertiesVideoProfile*& out) {
    out = nullptr;
    uint32_t index = 0;
    const NLX_DevicePropertiesVideo* video = VideoOf(message);
    if (NLX_KvxSlotIdToIndex(id, first, last, secondFirst, secondLast, index) != NLX_STATUS_OK ||
        !video || index >= video->GetProfileCount() || (out = video->GetProfile(index)) == nullptr)
        return NLX_STATUS_NO_MORE_ITEMS;
    return NLX_STATUS_OK;
}

NLX_Status NLX_KvxGetRequestArgAddress(const NLX_Message& message, size_t index,
                                       NLX_Address*& out) {
    void* object = nullptr;
    const NLX_Status status = message.GetRequestArgObject(index, object);
    out = status == NLX_STATUS_OK ? static_cast<NLX_Address*>(object) : nullptr;
    return status;
}

NLX_Status NLX_KvxTakeRequestArgAddress(NLX_Message& message, size_t index, NLX_Address& out) {
    NLX_Address* given = nullptr;
    NLX_Status status = NLX_KvxGetRequestArgAddress(message, index, given);
    if (status != NLX_STATUS_OK)
        return status;
    if (!given)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    std::unique_ptr<NLX_Address> owned(given);
    out = *owned;
    NLX_KvxClearRequestArgObject(message, index);
    return NLX_STATUS_OK;
}

void NLX_KvxClearRequestArgObject(NLX_Message& message, size_t index) {
    // The list has no per-index setter: it is rebuilt with the pointer cleared.
    std::vector<NLX_Variant> args(message.GetRequestArgCount());
    for (size_t i = 0; i < args.size(); ++i) message.GetRequestArg(i, args[i]);
    if (index < args.size())
        args[index].SetPointer(nullptr);
    message.ClearRequestArgs();
    for (const NLX_Variant& a : args) message.AppendRequestArg(a);
}

// ---------------------------------------------------------------- base

NLX_Status NLX_MessageSequenceKvx::CreateGet(std::initializer_list<uint32_t> ids,
                                             NLX_Message*& out) {
    return CreateGet(std::vector<uint32_t>(ids), out);
}

NLX_Status NLX_MessageSequenceKvx::CreateGet(const std::vector<uint32_t>& ids, NLX_Message*& out) {
    NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_KVX_PROPERTY_LIST_GET, out);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (uint32_t id : ids) out->AppendRequestArgUInt(id);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvx::CreateVersionsGet(NLX_Message*& out) {
    return CreateGet({NLX_KMGID_MAIN_SOFTWARE_VERSION, NLX_KMGID_BOOTLOADER_SOFTWARE_VERSION,
                      NLX_KMGID_KERNEL_SOFTWARE_VERSION, NLX_KMGID_QUILLARBOR_SOFTWARE_VERSION,
                      NLX_KMGID_CONFIG_VERSION},
                     out);
}

NLX_Status NLX_MessageSequenceKvx::CreateSet(
    std::initializer_list<std::pair<uint32_t, int32_t>> fields, NLX_Message*& out) {
    NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_KVX_PROPERTIES_SET, out);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (const auto& [id, value] : fields) {
        out->AppendRequestArgUInt(id);
        out->AppendRequestArg(NLX_Variant(value));
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvx::RunLoggedSteps(const wchar_t* stepText,
                                                  const StepFunction& perform) {
    for (;;) {
        if (IsCancelled()) {
            m_pauseAsked = false;
            return HandleStepResult({nullptr, true, NLX_STATUS_ABORT});
        }
        if (m_endAfterPause != NLX_STATUS_OK) {
            const NLX_Status end = m_endAfterPause;
            m_endAfterPause = NLX_STATUS_OK;
            return HandleStepResult({nullptr, true, end});
        }
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"%S %d", std::wstring(stepText), step);
        StepOutcome out;
        const NLX_Status status = perform(step, out);
        const bool pause = m_pauseAsked;
        m_pauseAsked = false;
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            if (out.result.nextChild)
                out.result.nextChild->Release();
            if (!pause)
                return HandleStepResult({nullptr, true, status});
            m_endAfterPause = status;
            return StartPause();
        }
        if (out.stop)
            return HandleStepResult(out.result);
        if (pause)
            return StartPause();
    }
}

NLX_Status NLX_MessageSequenceKvx::ChildStatus() const {
    const NLX_Message* child = GetFirstChild();
    return child ? child->GetStatus() : NLX_STATUS_TIME_OUT;
}

NLX_Status NLX_MessageSequenceKvx::PauseInWindow(int32_t waitPoint, uint32_t windowMs,
                                                 uint32_t pauseMs, bool& inWindow) {
    if (!IsTimerRunning(waitPoint))
        StartTimer(waitPoint);
    inWindow = uint64_t{TimerElapsedMs()} + pauseMs < windowMs;
    Pause(pauseMs);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- pauses

NLX_Status NLX_MessageSequenceKvx::Cancel() {
    return m_pause.Cancel([this] { return NLX_MessageSequence::Cancel(); });
}

bool NLX_MessageSequenceKvx::IsCancelled() const {
    return m_pause.IsCancelled();
}

void NLX_MessageSequenceKvx::Pause(uint32_t milliseconds) {
    m_pauseAsked = true;
    m_pauseMs = milliseconds;
}

NLX_Status NLX_MessageSequenceKvx::StartPause() {
    const NLX_Status status = m_pause.Start(m_pauseMs);
    return status == NLX_STATUS_OK ? status : HandleStepResult({nullptr, true, status});
}

void NLX_MessageSequenceKvx::TakeChildProgress(int32_t progress, NLX_Status status) {
    if (progress >= 100)
        return;
    SetProgress(progress);
    ReportProgress(status, false);
}
