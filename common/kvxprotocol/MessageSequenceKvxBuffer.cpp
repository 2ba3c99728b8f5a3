#include "kvxprotocol/MessageSequenceKvxBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "flash-image/FlashImage.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvx.h"

namespace {

// A file type without a name in the identifier tables, transferred like the
// child application.
constexpr uint32_t kFileType75 = 75;
constexpr uint32_t kOperationWrite = NLX_KVX_FILE_OPEN_WRITE;
constexpr uint32_t kOperationErase = NLX_KVX_FILE_OPEN_ERASE;
constexpr int32_t kWriteSends = 10;
constexpr uint32_t kApplicationMode = 3;
constexpr uint32_t kBootLoaderMode = 1;
constexpr uint32_t kCommitPauseMs = 2000;
constexpr uint32_t kCommitTimeOutPauseMs = 500;
constexpr uint32_t kChildApplicationCommitLimitMs = 300000;
const char kInternalXmlHeader[] = "<?KVX internal XML format version 1.1?>";

// The header, message type 4 and the operation, traced.
NLX_Status Begin(NLX_MessageKvx& m, uint32_t operation, const wchar_t* word) {
    NLX_Status status = m.WriteHeader();
    if (status == NLX_STATUS_OK)
        status = m.AppendRawVarUint(NLX_KVX_FILE_REQUEST);
    if (status == NLX_STATUS_OK)
        status = m.AppendRawVarUint(operation);
    m.TraceText() << L"<FileRequest>" << word;
    return status;
}

NLX_Status Number(NLX_MessageKvx& m, const wchar_t* name, uint32_t value, NLX_Status status) {
    if (status != NLX_STATUS_OK)
        return status;
    m.TraceText() << L'<' << name << L'=' << value << L'>';
    return m.AppendRawVarUint(value);
}

NLX_Status OpenWithSize(NLX_MessageKvx& m, uint32_t operation, const wchar_t* word,
                        uint32_t fileType, uint32_t size) {
    m.SetGapTimeout(NLX_KVX_OPEN_STATUS_GAP_MS);
    NLX_Status status = Begin(m, operation, word);
    if (status == NLX_STATUS_OK)
        status = m.AppendRawVarUint(fileType);
    m.TraceText() << L"<FileId=" << NLX_KvxFileTypeName(fileType) << L'>';
    status = Number(m, L"BaseAddress", 0, status);
    return Number(m, L"Size", size, status);
}

}  // namespace

uint32_t NLX_KvxChunkSize(uint32_t left, uint32_t maximum, uint32_t mtu) {
    uint32_t chunk = std::min(left, maximum);
    if (mtu > NLX_KVX_MTU_OVERHEAD)
        chunk = std::min(chunk, mtu - NLX_KVX_MTU_OVERHEAD);
    return chunk;
}

// ---------------------------------------------------------------- requests

NLX_Status NLX_KvxFileRequest::OpenWrite(NLX_MessageKvx& m, uint32_t fileType, uint32_t size) {
    return OpenWithSize(m, NLX_KVX_FILE_OPEN_WRITE, L"<OpenWrite>", fileType, size);
}

NLX_Status NLX_KvxFileRequest::OpenErase(NLX_MessageKvx& m, uint32_t fileType) {
    return OpenWithSize(m, NLX_KVX_FILE_OPEN_ERASE, L"<OpenErase>", fileType, 0);
}

NLX_Status NLX_KvxFileRequest::OpenRead(NLX_MessageKvx& m, uint32_t fileType, uint32_t logType) {
    m.SetGapTimeout(NLX_KVX_OPEN_STATUS_GAP_MS);
    NLX_Status status = Begin(m, NLX_KVX_FILE_OPEN_READ, L"<OpenRead>");
    if (status == NLX_STATUS_OK)
        status = m.AppendRawVarUint(fileType);
    m.TraceText() << L"<FileId=" << NLX_KvxFileTypeName(fileType) << L'>';
    if (fileType == NLX_KMFTID_OPERATIONS_LOG) {
        if (status == NLX_STATUS_OK)
            status = m.AppendRawVarUint(logType);
        m.TraceText() << L"<OpLogType=" << NLX_KvxOpLogTypeName(logType) << L'>';
    }
    return status;
}

NLX_Status NLX_KvxFileRequest::Write(NLX_MessageKvx& m, uint32_t handle, uint32_t address,
                                     NLX_Buffer& data, uint32_t size) {
    NLX_Status status = Begin(m, NLX_KVX_FILE_WRITE, L"<Write>");
    status = Number(m, L"Handle", handle, status);
    status = Number(m, L"Address", address, status);
    status = Number(m, L"Size", size, status);
    if (status != NLX_STATUS_OK)
        return status;
    uint32_t count = size;
    status = m.AppendRawFromBuffer(&data, count);
    if (status == NLX_STATUS_OK && count != size)
        status = NLX_FAIL(NLX_STATUS_FILE_END_OF_FILE);
    m.TraceText() << L"<Data>";
    return status;
}

NLX_Status NLX_KvxFileRequest::Read(NLX_MessageKvx& m, uint32_t handle, uint32_t address,
                                    uint32_t size) {
    NLX_Status status = Begin(m, NLX_KVX_FILE_READ, L"<Read>");
    status = Number(m, L"Handle", handle, status);
    status = Number(m, L"Address", address, status);
    return Number(m, L"Size", size, status);
}

NLX_Status NLX_KvxFileRequest::Commit(NLX_MessageKvx& m, uint32_t handle) {
    return Number(m, L"Handle", handle, Begin(m, NLX_KVX_FILE_COMMIT, L"<Commit>"));
}

NLX_Status NLX_KvxFileRequest::Close(NLX_MessageKvx& m, uint32_t handle) {
    return Number(m, L"Handle", handle, Begin(m, NLX_KVX_FILE_CLOSE, L"<Close>"));
}

// ---------------------------------------------------------------- UDP switch

bool NLX_KvxUdpSwitch::Applies(const NLX_Message& message) {
    const NLX_CameraCommParams* params = message.GetCommParams();
    return params && params->GetAddress().GetTransport() == NLX_TRANSPORT_TCP;
}

NLX_Status NLX_KvxUdpSwitch::Begin(NLX_Message& message) {
    auto* camera = dynamic_cast<NLX_Camera*>(message.GetDevice());
    if (!camera || !message.GetCommParams())
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_LOG(NLX_LOG_INFO,
            L"File download to boot loader requires UDP communication.  Testing UDP "
            L"communication now...");
    const NLX_Address saved = message.GetCommParams()->GetAddress();
    NLX_Address udp = saved;
    udp.SetTransport(NLX_TRANSPORT_UDP);
    udp.SetPort(NLX_KVX_UDP_PORT);
    std::unique_ptr<NLX_CameraTransportLink> link;
    if (NLX_Camera::StartTransportLink(udp, link) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    m_saved = camera->DetachTransport();
    m_savedAddress = saved;
    m_camera = camera;
    return camera->AttachTransport(std::move(link), udp);
}

void NLX_KvxUdpSwitch::Restore() {
    if (!m_camera)
        return;
    NLX_Camera* camera = m_camera;
    m_camera = nullptr;
    std::unique_ptr<NLX_CameraTransportLink> temporary = camera->DetachTransport();
    if (temporary) {
        temporary->RequestShutdown();
        temporary->Shutdown();
    }
    camera->AttachTransport(std::move(m_saved), m_savedAddress);
}

// ---------------------------------------------------------------- file base

NLX_Camera* NLX_MessageSequenceKvxFileBase::Camera() const {
    return dynamic_cast<NLX_Camera*>(GetDevice());
}

uint32_t NLX_MessageSequenceKvxFileBase::DeviceMtu() const {
    const NLX_Camera* camera = Camera();
    const NLX_DeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    if (!properties)
        return 0;
    NLX_ConfigurationHold hold(properties);
    return properties->GetEthernetMtu();
}

NLX_Status NLX_MessageSequenceKvxFileBase::CreateFileRequest(
    const std::function<NLX_Status(NLX_MessageKvx&)>& build, NLX_Message*& out) {
    const NLX_CameraCommParams* params = GetCommParams();
    if (!params)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_KVX_RAW, out);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    auto* kvx = dynamic_cast<NLX_MessageKvx*>(out);
    if (!kvx) {
        out->Release();
        out = nullptr;
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    // The frame is built now, so its header needs the destination (and the
    // bus message id) that the queue and the parent would give it later.
    kvx->SetAddressOverride(params->GetAddress());
    if (GetBusMessageId() != -1 && kvx->GetBusMessageId() == -1)
        kvx->SetBusMessageId(GetBusMessageId());
    status = build(*kvx);
    if (status != NLX_STATUS_OK) {
        out->Release();
        out = nullptr;
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

void NLX_MessageSequenceKvxFileBase::CheckClose() const {
    const NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        NLX_LOG(NLX_LOG_INFO, L"Warning File close returned a status of: %S",
                std::wstring(NLX_StatusName(status)));
}

NLX_Status NLX_MessageSequenceKvxFileBase::TakeOpenAnswer() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_Message* child = GetFirstChild();
    uint32_t values[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        int32_t v = 0;
        if ((status = child->GetResponseInt(i, v)) != NLX_STATUS_OK)
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        values[i] = static_cast<uint32_t>(v);
    }
    m_handle = values[0];
    m_startAddress = values[1];
    m_size = values[2];
    m_openStatus = static_cast<NLX_Status>(values[3]);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- write

namespace {

enum WriteStep : int32_t {
    kWriteStart = 1,
    kWriteUdpChecked = 2,
    kWriteMode = 3,
    kWriteModeDone = 4,
    kWriteOpen = 5,
    kWriteOpenDone = 6,
    kWriteOpenCheck = 7,
    kWriteChunk = 8,
    kWriteChunkDone = 9,
    kWriteAdvance = 10,
    kWriteKeptAlive = 11,
    kWriteCommit = 12,
    kWriteCommitDone = 13,
    kWriteClose = 14,
    kWriteCloseDone = 15,
    kWriteReboot = 16,
    kWriteRebootDone = 17,
    kWriteSuccess = 18,
};

}  // namespace

NLX_MessageSequenceKvxBufferWrite::~NLX_MessageSequenceKvxBufferWrite() {
    CancelChildrenAndWait();
    // A run refused before it took the buffer still frees it.
    NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 3);
}

NLX_Status NLX_MessageSequenceKvxBufferWrite::RunStep() {
    return RunLoggedSteps(L"Write file to Camera step", [this](int32_t step, StepOutcome& out) {
        const NLX_Status status = Perform(step, out);
        if (status != NLX_STATUS_OK || (out.stop && out.result.finished))
            m_switch.Restore();
        return status;
    });
}

int32_t NLX_MessageSequenceKvxBufferWrite::WriteScale() const {
    if (m_fileType == NLX_KMFTID_CHILD_APPLICATION)
        return 5;
    if (m_fileType == kFileType75)
        return 10;
    return (m_flags & NLX_KVX_BUFFER_WRITE_REBOOT_APPLICATION) ? 40 : 56;
}

NLX_Status NLX_MessageSequenceKvxBufferWrite::ReadArguments(StepOutcome& out) {
    if (!GetCommParams())
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Status status = GetRequestArgUInt(0, m_operation);
    if (status == NLX_STATUS_OK)
        status = GetRequestArgUInt(1, m_fileType);
    if (status == NLX_STATUS_OK)
        status = GetRequestArgUInt(2, m_flags);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Taken first: a refused run frees it too.
    m_buffer = NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 3);
    if (m_operation != kOperationWrite && m_operation != kOperationErase)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (m_operation == kOperationWrite && !m_buffer)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (m_operation == kOperationErase && m_buffer)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!NLX_KvxUdpSwitch::Applies(*this) || (m_flags & NLX_KVX_BUFFER_WRITE_KEEP_TCP)) {
        GoTo(kWriteMode);
        return NLX_STATUS_OK;
    }
    if ((status = m_switch.Begin(*this)) != NLX_STATUS_OK)
        return status;
    SetProgressStepId(NLX_KVX_STAGE_TESTING_UDP);
    return out.Send(
        NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_MODEL_GET, out.result.nextChild));
}

NLX_Status NLX_MessageSequenceKvxBufferWrite::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kWriteStart:
            return ReadArguments(out);
        case kWriteUdpChecked:
            return ChildStatus() == NLX_STATUS_OK ? NLX_STATUS_OK
                                                  : NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        case kWriteMode:
            if (m_flags & NLX_KVX_BUFFER_WRITE_REBOOT_FIRST) {
                SetProgressStepId(NLX_KVX_STAGE_REBOOTING);
                status = NLX_CreateDeviceMessage2(GetDevice(), NLX_MESSID_KVX_MODE_SET,
                                                  kBootLoaderMode, 1, child);
                return out.Send(status);
            }
            return out.Send(CreateGet({NLX_KMGID_MODE}, child));
        case kWriteModeDone: {
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            m_keepAlive = true;
            int32_t mode = 0;
            if (GetFirstChild()->GetResponseInt(0, mode) == NLX_STATUS_OK && mode >= 3 && mode <= 5)
                m_keepAlive = false;
            SetProgress(GetProgress() + 2);
            m_tick.Restart();
            return NLX_STATUS_OK;
        }
        case kWriteOpen: {
            SetProgressStepId(NLX_KVX_STAGE_OPENING);
            uint32_t size = 0;
            if (m_buffer)
                m_buffer->GetReadAvailable(size);
            return out.Send(CreateFileRequest(
                [&](NLX_MessageKvx& m) {
                    return m_operation == kOperationWrite
                               ? NLX_KvxFileRequest::OpenWrite(m, m_fileType, size)
                               : NLX_KvxFileRequest::OpenErase(m, m_fileType);
                },
                child));
        }
        case kWriteOpenDone:
            if ((status = TakeOpenAnswer()) != NLX_STATUS_OK)
                return status;
            SetProgress(GetProgress() + 3);
            return NLX_STATUS_OK;
        case kWriteOpenCheck: {
            if (m_openStatus != NLX_STATUS_OK) {
                if (!m_handle)
                    return m_openStatus;
                GoTo(kWriteClose);
                return NLX_STATUS_OK;
            }
            if (!m_handle)
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            uint32_t size = 0;
            if (m_buffer)
                m_buffer->GetReadAvailable(size);
            if (m_operation == kOperationWrite && m_size != size)
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            m_address = m_startAddress;
            return NLX_STATUS_OK;
        }
        case kWriteChunk:
            return SendChunk(out);
        case kWriteChunkDone:
            return ChildStatus();
        case kWriteAdvance:
            m_address += m_chunk;
            if (!m_keepAlive || m_fileType == NLX_KMFTID_CHILD_APPLICATION ||
                m_fileType == kFileType75 || m_tick.ElapsedMs() <= kKeepAliveMs) {
                GoTo(kWriteChunk);
                return NLX_STATUS_OK;
            }
            return out.Send(CreateSet({{NLX_KMGID_MODE, static_cast<int32_t>(kApplicationMode)},
                                       {NLX_KMGID_REBOOT_DELAY_MS, 300000},
                                       {NLX_KMGID_REBOOT, 1}},
                                      child));
        case kWriteKeptAlive:
            m_tick.Restart();
            GoTo(kWriteChunk);
            return NLX_STATUS_OK;
        case kWriteCommit:
            SetProgressStepId(NLX_KVX_STAGE_COMMITTING);
            return out.Send(CreateFileRequest(
                [&](NLX_MessageKvx& m) { return NLX_KvxFileRequest::Commit(m, m_handle); }, child));
        case kWriteCommitDone:
            return PollCommit();
        case kWriteClose:
            SetProgressStepId(NLX_KVX_STAGE_CLOSING);
            return out.Send(CreateFileRequest(
                [&](NLX_MessageKvx& m) { return NLX_KvxFileRequest::Close(m, m_handle); }, child));
        case kWriteCloseDone:
            return EndAfterClose();
        case kWriteReboot:
            return SendReboot(out);
        case kWriteRebootDone:
            return ChildStatus();
        case kWriteSuccess:
            m_switch.Restore();
            NLX_LOG(NLX_LOG_MSG_SEQ, L"Write file to Camera step %d. --- Success", step);
            SetProgressStepId(NLX_KVX_STAGE_COMPLETE);
            return out.Finish();
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status NLX_MessageSequenceKvxBufferWrite::SendChunk(StepOutcome& out) {
    const uint32_t end = m_startAddress + m_size;
    m_chunk = NLX_KvxChunkSize(end - m_address, NLX_KVX_WRITE_CHUNK_MAX, DeviceMtu());
    if (m_chunk == 0) {
        GoTo(kWriteCommit);
        return NLX_STATUS_OK;
    }
    if (!m_buffer)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);  // an erase the device gave a size
    NLX_Status status = CreateFileRequest(
        [&](NLX_MessageKvx& m) {
            return NLX_KvxFileRequest::Write(m, m_handle, m_address, *m_buffer, m_chunk);
        },
        out.result.nextChild);
    if (status != NLX_STATUS_OK)
        return status;
    out.result.nextChild->SetRetryLimit(kWriteSends);
    SetProgressStepId(NLX_KVX_STAGE_WRITING);
    const uint64_t done = m_address - m_startAddress;
    SetProgress(static_cast<int32_t>(WriteScale() * done / m_size) + 5);
    return out.Send(NLX_STATUS_OK);
}

NLX_Status NLX_MessageSequenceKvxBufferWrite::PollCommit() {
    NLX_Status status = ChildStatus();
    bool inWindow = false;
    if (status == NLX_STATUS_TIME_OUT) {
        SetProgress(GetProgress() + 3);
        if ((status = PauseInWindow(kWriteCommitDone * 10, kCommitTimeOutWindowMs,
                                    kCommitTimeOutPauseMs, inWindow)) != NLX_STATUS_OK)
            return status;
        if (!inWindow)
            return NLX_FAIL(NLX_STATUS_TIME_OUT);
        GoTo(kWriteCommit);
        return NLX_STATUS_OK;
    }
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_Message* child = GetFirstChild();
    int32_t handle = 0, percentValue = 0;
    if (child->GetResponseInt(0, handle) != NLX_STATUS_OK ||
        child->GetResponseInt(1, percentValue) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    if (static_cast<uint32_t>(handle) != m_handle)
        return NLX_FAIL(NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
    const uint32_t percent = static_cast<uint32_t>(percentValue);
    if (percent > 99) {
        if (percent > 999)
            m_commitFailure = static_cast<NLX_Status>(percent);
        return NLX_STATUS_OK;
    }
    uint32_t limitMs = percent * 7000 + 120000;
    if (m_fileType == kFileType75) {
        SetProgress(static_cast<int32_t>(percent * 85 / 100 + 15));
        limitMs = kChildApplicationCommitLimitMs;
    } else if (m_fileType == NLX_KMFTID_CHILD_APPLICATION) {
        SetProgress(static_cast<int32_t>(percent * 90 / 100 + 10));
    } else {
        const int32_t grow =
            (static_cast<int32_t>(percent) - static_cast<int32_t>(m_lastPercent)) * 35 / 100;
        if (grow != 0)
            SetProgress(GetProgress() + grow);
    }
    m_lastPercent = percent;
    if ((status = PauseInWindow(kWriteCommitDone, limitMs, kCommitPauseMs, inWindow)) !=
        NLX_STATUS_OK)
        return status;
    if (!inWindow)
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    GoTo(kWriteCommit);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxBufferWrite::EndAfterClose() {
    CheckClose();
    SetProgress(GetProgress() + 4);
    if (m_commitFailure != NLX_STATUS_OK) {
        const std::wstring dashes(67, L'-');
        NLX_LOG(NLX_LOG_ERROR, L"%S", dashes);
        if (m_commitFailure == NLX_STATUS_FILE_COMMIT_FAILURE_FILE_INVALID) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"FATAL ERROR: Flash commit failed; the downloaded file was invalid");
        } else if (m_commitFailure == NLX_STATUS_FILE_COMMIT_FAILURE_REDUNDANCY_LOW) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"WARNING: Flash commit succeeded, however, the commit redundancy was below "
                    L"threshold");
        } else {
            NLX_LOG(NLX_LOG_ERROR,
                    L"FATAL ERROR: Flash commit failed.  Please copy this information and "
                    L"contact customer service.");
            NLX_LOG(NLX_LOG_ERROR, L"   %S (%d)", std::wstring(NLX_StatusName(m_commitFailure)),
                    static_cast<int32_t>(m_commitFailure));
        }
        NLX_LOG(NLX_LOG_ERROR, L"%S", dashes);
        return m_commitFailure;
    }
    return m_openStatus;
}

NLX_Status NLX_MessageSequenceKvxBufferWrite::SendReboot(StepOutcome& out) {
    uint32_t mode = 0;
    if (m_flags & NLX_KVX_BUFFER_WRITE_REBOOT_APPLICATION)
        mode = kApplicationMode;
    else if (m_flags & NLX_KVX_BUFFER_WRITE_REBOOT_BOOT_LOADER)
        mode = kBootLoaderMode;
    if (mode == 0) {
        GoTo(kWriteSuccess);
        return NLX_STATUS_OK;
    }
    const uint32_t force = (m_flags & NLX_KVX_BUFFER_WRITE_FORCE_REBOOT) ? 1 : 0;
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status =
        NLX_CreateDeviceMessage2(GetDevice(), NLX_MESSID_KVX_MODE_SET, mode, force, child);
    if (status != NLX_STATUS_OK)
        return status;
    child->SetCallback(&m_rebootCallback, this, 0, 1, false);
    SetProgressStepId(NLX_KVX_STAGE_REBOOTING);
    return out.Send(NLX_STATUS_OK);
}

void NLX_MessageSequenceKvxBufferWrite::OnRebootProgress(void* context, NLX_Status, int32_t,
                                                         uint32_t, int32_t percent) {
    auto* self = static_cast<NLX_MessageSequenceKvxBufferWrite*>(context);
    self->SetProgress(84 + percent * 16 / 100);
    NLX_LOG(NLX_LOG_DEV, L"Buffer write child percent: %d%%", percent);
}

// ---------------------------------------------------------------- read

namespace {

enum ReadStep : int32_t {
    kReadOpen = 1,
    kReadOpenDone = 2,
    kReadOpenCheck = 3,
    kReadChunk = 4,
    kReadChunkDone = 5,
    kReadAdvance = 6,
    kReadClose = 7,
    kReadCloseDone = 8,
    kReadDeliver = 9,
};

}  // namespace

NLX_Status NLX_MessageSequenceKvxBufferRead::RunStep() {
    return RunLoggedSteps(L"Read file from Camera step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceKvxBufferRead::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kReadOpen: {
            if (!GetCommParams())
                return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
            if ((status = GetRequestArgUInt(0, m_fileType)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            uint32_t logType = 0;
            if (m_fileType == NLX_KMFTID_OPERATIONS_LOG &&
                (status = GetRequestArgUInt(1, logType)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            m_data.reset(new (std::nothrow) NLX_BufferRam);
            if (!m_data)
                return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
            SetProgressStepId(NLX_KVX_STAGE_OPENING);
            return out.Send(CreateFileRequest(
                [&](NLX_MessageKvx& m) {
                    return NLX_KvxFileRequest::OpenRead(m, m_fileType, logType);
                },
                child));
        }
        case kReadOpenDone:
            return TakeOpenAnswer();
        case kReadOpenCheck:
            if (m_openStatus != NLX_STATUS_OK) {
                if (!m_handle)
                    return m_openStatus;
                GoTo(kReadClose);
                return NLX_STATUS_OK;
            }
            if (!m_handle)
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            m_address = m_startAddress;
            return NLX_STATUS_OK;
        case kReadChunk: {
            const uint32_t end = m_startAddress + m_size;
            m_chunk = NLX_KvxChunkSize(end - m_address, NLX_KVX_READ_CHUNK_MAX, DeviceMtu());
            if (m_chunk == 0) {
                GoTo(kReadClose);
                return NLX_STATUS_OK;
            }
            SetProgressStepId(NLX_KVX_STAGE_READING);
            SetProgress(static_cast<int32_t>(uint64_t{m_address - m_startAddress} * 100 / m_size));
            return out.Send(CreateFileRequest(
                [&](NLX_MessageKvx& m) {
                    return NLX_KvxFileRequest::Read(m, m_handle, m_address, m_chunk);
                },
                child));
        }
        case kReadChunkDone:
            return TakeChunk();
        case kReadAdvance:
            GoTo(kReadChunk);
            return NLX_STATUS_OK;
        case kReadClose:
            SetProgressStepId(NLX_KVX_STAGE_CLOSING);
            return out.Send(CreateFileRequest(
                [&](NLX_MessageKvx& m) { return NLX_KvxFileRequest::Close(m, m_handle); }, child));
        case kReadCloseDone:
            CheckClose();
            return m_openStatus;
        case kReadDeliver:
            if ((status = Deliver()) != NLX_STATUS_OK)
                return status;
            NLX_LOG(NLX_LOG_MSG_SEQ, L"Read file from Camera step %d. --- Success", step);
            SetProgressStepId(NLX_KVX_STAGE_COMPLETE);
            return out.Finish();
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status NLX_MessageSequenceKvxBufferRead::TakeChunk() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_Message* child = GetFirstChild();
    int32_t handle = 0, address = 0, size = 0;
    std::string data;
    if (child->GetResponseInt(0, handle) != NLX_STATUS_OK ||
        child->GetResponseInt(1, address) != NLX_STATUS_OK ||
        child->GetResponseInt(2, size) != NLX_STATUS_OK ||
        child->GetResponseBytes(3, data) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    if (static_cast<uint32_t>(handle) != m_handle)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    // The reply must be the chunk asked for: a size of 0 would read the
    // same address for ever, and a larger one would run past the file.
    const uint32_t received = static_cast<uint32_t>(size);
    if (static_cast<uint32_t>(address) != m_address || received == 0 || received > m_chunk ||
        data.size() != received)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    uint32_t count = received;
    if ((status = m_data->Write(data.data(), count)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_address += received;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxBufferRead::UnpackConfiguration() {
    const size_t prefix = 4;
    uint32_t held = 0;
    m_data->GetReadAvailable(held);
    if (held >= prefix && std::memcmp(m_data->GetData(), kInternalXmlHeader, prefix) == 0)
        return NLX_STATUS_OK;
    NLX_FlashImageFile image;
    NLX_DataEncodingBinaryDefault encoding;
    NLX_Status status = image.Read(*m_data, encoding);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"KvxMsg - Error reading flash image file: %S",
                std::wstring(NLX_StatusName(status)));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    std::unique_ptr<NLX_BufferRam> file;
    status = image.DetachFileBuffer(NLX_KMFTID_CONFIGURATION, file);
    if (status != NLX_STATUS_OK || !file) {
        NLX_LOG(
            NLX_LOG_ERROR, L"KvxMsg - Failed to find config payload in flash image file: %S",
            std::wstring(NLX_StatusName(status != NLX_STATUS_OK ? status : NLX_STATUS_NOT_FOUND)));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    m_data = std::move(file);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxBufferRead::Deliver() {
    NLX_Camera* camera = Camera();
    NLX_Status status = NLX_STATUS_OK;
    switch (m_fileType) {
        case NLX_KMFTID_CONFIGURATION:
            if ((status = UnpackConfiguration()) != NLX_STATUS_OK)
                return status;
            if (!camera)
                return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
            m_data->RewindRead();
            return camera->SetConfigBackupBuffer(std::move(m_data));
        case NLX_KMFTID_OPERATIONS_LOG:
            if (!camera || !camera->GetOperationsLog())
                return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
            m_data->RewindRead();
            return camera->GetOperationsLog()->Load(*m_data);
        case NLX_KMFTID_CONSOLE_COMMAND:
            m_data->RewindRead();
            if ((status = AppendResponseObject(m_data.get())) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            m_data.release();  // the caller owns it now
            return NLX_STATUS_OK;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Unknown file type in KVX file read");
            return AppendResponseUInt(0);
    }
}
