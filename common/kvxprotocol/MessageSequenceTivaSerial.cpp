#include "kvxprotocol/MessageSequenceTivaSerial.h"

#include <algorithm>
#include <new>
#include <string>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "flash-image/FlashImage.h"
#include "kvxprotocol/MessageTivaSerial.h"

namespace {

constexpr int32_t kModeSetId = 0x2001;
constexpr int32_t kPropertiesGetId = 0x2003;
constexpr int32_t kInternalModeSetId = 0x6F0B;
constexpr uint32_t kBootLoaderMode = 1;
constexpr uint32_t kModelId = 1;
constexpr uint32_t kMainSoftwareVersionId = 102;
constexpr int32_t kPingRetryLimit = 30;
constexpr int32_t kDataRetryLimit = 10;

template <class T>
NLX_Status Make(NLX_Message*& out) {
    out = new (std::nothrow) T;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

bool IsNoAnswer(NLX_Status status) {
    return status == NLX_STATUS_TIME_OUT || status == NLX_STATUS_COM_OPEN_FAILED ||
           status == NLX_STATUS_COM_CAMERA_RETURNED_ERROR;
}

std::wstring StatusName(NLX_Status status) {
    return std::wstring(NLX_StatusName(status));
}

}  // namespace

NLX_Status NLX_CreateMessageSequenceTivaSerial(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    switch (messageId) {
        case NLX_MESSID_TIVA_AUTO_BAUD_SEQUENCE:
            return Make<NLX_MessageSequenceTivaSerialAutoBaud>(out);
        case NLX_MESSID_TIVA_GET_STATUS_SEQUENCE:
            return Make<NLX_MessageSequenceTivaSerialGetStatus>(out);
        case NLX_MESSID_TIVA_FILE_INSTALL:
            return Make<NLX_MessageSequenceTivaSerialFileInstall>(out);
        default:
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
}

NLX_Camera* NLX_MessageSequenceTivaSerial::Camera() const {
    return dynamic_cast<NLX_Camera*>(GetDevice());
}

// ---------------------------------------------------------------- auto-baud

namespace {
enum AutoBaudStep : int32_t {
    kSendAutoBaud = 1,
    kAutoBaudSent,
    kSendPing,
    kPingAnswered,
    kAutoBaudDone,
};
}  // namespace

NLX_Status NLX_MessageSequenceTivaSerialAutoBaud::RunStep() {
    return RunLoggedSteps(L"FwInst - Auto baud step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceTivaSerialAutoBaud::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    switch (step) {
        case kSendAutoBaud:
            return out.Send(NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_TIVA_AUTO_BAUD, child));
        case kAutoBaudSent:
            return NLX_STATUS_OK;  // its answer tells nothing
        case kSendPing:
            return out.Send(NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_TIVA_PING, child));
        case kPingAnswered:
            return CheckPing();
        case kAutoBaudDone:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"FwInst - Auto baud step %d -- Success", step);
            return out.Finish();
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status NLX_MessageSequenceTivaSerialAutoBaud::CheckPing() {
    const NLX_Status status = ChildStatus();
    if (status == NLX_STATUS_OK)
        return NLX_STATUS_OK;
    if (!IsNoAnswer(status))
        return status;
    if (++m_attempts >= kAttemptLimit)
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    bool inWindow = false;
    const NLX_Status paused = PauseInWindow(kPingAnswered, kRetryWindowMs, kPauseMs, inWindow);
    if (paused != NLX_STATUS_OK)
        return NLX_FAIL(paused);
    if (!inWindow)
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    GoTo(kSendAutoBaud);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- get status

namespace {
enum GetStatusStep : int32_t {
    kAskStatus = 1,
    kStatusAnswered,
    kAcknowledge,
    kStatusDone,
};
}  // namespace

NLX_Status NLX_MessageSequenceTivaSerialGetStatus::RunStep() {
    return RunLoggedSteps(L"FwInst - Get status step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceTivaSerialGetStatus::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    switch (step) {
        case kAskStatus:
            return out.Send(
                NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_TIVA_GET_STATUS, child));
        case kStatusAnswered: {
            NLX_Status status = ChildStatus();
            int32_t value = 0;
            if (status == NLX_STATUS_OK)
                status = GetFirstChild()->GetResponseInt(0, value);
            if (status != NLX_STATUS_OK)
                return status;
            ClearResponseValues();
            return AppendResponseUInt(static_cast<uint32_t>(value));
        }
        case kAcknowledge: {
            // The host acknowledges the status packet; the boot loader
            // answers nothing to it.
            NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_TIVA_RAW, child);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            auto* raw = dynamic_cast<NLX_MessagePhysical*>(child);
            const uint8_t ack[] = {0x00, NLX_TIVA_ACK};
            if (!raw || (status = raw->SetRawBuffer(ack, sizeof(ack))) != NLX_STATUS_OK)
                return NLX_FAIL(raw ? status : NLX_STATUS_INTERNAL_ERROR);
            raw->SetResponsesExpected(0);
            raw->TraceText() << L"<Ack>";
            return out.Send(NLX_STATUS_OK);
        }
        case kStatusDone:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"FwInst - Get status step %d -- Success", step);
            return out.Finish();
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

// ---------------------------------------------------------------- install

namespace {
enum InstallStep : int32_t {
    kInstallStart = 1,
    kEnterBootLoader,
    kFirstPing,
    kFirstPingAnswered,
    kRunAutoBaud,
    kAutoBaudEnded,
    kPingAfterAutoBaud,
    kPingAfterAutoBaudAnswered,
    kDownload,
    kDownloadAnswered,
    kReadStatus,
    kStatusRead,
    kSendData,
    kDataAnswered,
    kReset,
    kResetAnswered,
    kAskVersion,
    kVersionAnswered,
    kReadFailureStatus,
    kFailureStatusRead,
    kInstallFinish,
};
}  // namespace

NLX_MessageSequenceTivaSerialFileInstall::~NLX_MessageSequenceTivaSerialFileInstall() {
    CancelChildrenAndWait();
    NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 2);  // a run that never took it
}

NLX_Status NLX_MessageSequenceTivaSerialFileInstall::RunStep() {
    if (!Camera())
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER)});
    if (GetStep() == 0 && Camera()->GetCameraModel() != kVideoInterfaceModel)
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_CAMERA_MODEL_INCORRECT)});
    return RunLoggedSteps(L"Quillarbor Interface FW Install step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceTivaSerialFileInstall::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kInstallStart:
            return Start(out);
        case kEnterBootLoader:
            status = ChildStatus();
            if (status != NLX_STATUS_OK && status != NLX_STATUS_TIME_OUT)
                return status;
            m_savedProtocol = Camera()->GetProtocol();
            return Camera()->SetProtocol(NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL);
        case kFirstPing:
            if ((status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_TIVA_PING, child)) !=
                NLX_STATUS_OK)
                return NLX_FAIL(status);
            child->SetRetryLimit(kPingRetryLimit);
            return out.Send(NLX_STATUS_OK);
        case kFirstPingAnswered:
            status = ChildStatus();
            if (status == NLX_STATUS_OK)
                GoTo(kDownload);
            else if (status == NLX_STATUS_TIME_OUT ||
                     status == NLX_STATUS_COM_CAMERA_RETURNED_ERROR)
                status = NLX_STATUS_OK;  // on to the auto-baud
            return status;
        case kRunAutoBaud:
            return out.Send(
                NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_TIVA_AUTO_BAUD_SEQUENCE, child));
        case kPingAfterAutoBaud:
            return out.Send(NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_TIVA_PING, child));
        case kAutoBaudEnded:
        case kPingAfterAutoBaudAnswered:
        case kDownloadAnswered:
            return ChildStatus();
        case kDownload:
            SetProgressStepId(NLX_KVX_STAGE_OPENING);
            return out.Send(NLX_CreateDeviceMessage2(GetDevice(), NLX_MESSID_TIVA_DOWNLOAD, 0,
                                                     m_fileSize, child));
        case kReadStatus:
            return out.Send(
                NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_TIVA_GET_STATUS_SEQUENCE, child));
        case kStatusRead:
            return CheckStatus();
        case kSendData:
            return SendData(out);
        case kDataAnswered:
            return CheckData();
        case kReset:
            return out.Send(NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_RESET, child));
        case kResetAnswered:
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            // The board comes back with its application, which the internal
            // camera link reaches when the install started in its boot loader.
            return Camera()->SetProtocol(static_cast<NLX_eMessageProtocol>(
                m_savedProtocol == NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL
                    ? NLX_PROTOCOL_KVX_HD_INTERNAL
                    : m_savedProtocol));
        case kAskVersion:
            return AskVersion(out);
        case kVersionAnswered:
            return TakeVersion();
        case kReadFailureStatus:
            return out.Send(
                NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_TIVA_GET_STATUS_SEQUENCE, child));
        case kFailureStatusRead:
            LogFailureStatus();
            return NLX_STATUS_OK;
        case kInstallFinish:
            return Finish(out);
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status NLX_MessageSequenceTivaSerialFileInstall::Start(StepOutcome& out) {
    uint32_t fileCode = 0;
    if (GetRequestArgUInt(1, fileCode) != NLX_STATUS_OK || fileCode != kFileCode)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = ReadImage();
    if (status != NLX_STATUS_OK)
        return status;
    NLX_Message*& child = out.result.nextChild;
    switch (Camera()->GetProtocol()) {
        case NLX_PROTOCOL_KVX_CAN:
            status = NLX_CreateDeviceMessage2(GetDevice(), kModeSetId, kBootLoaderMode, 0, child);
            break;
        case NLX_PROTOCOL_KVX_HD_INTERNAL:
            // Reboots the board into its boot loader.
            status =
                NLX_CreateDeviceMessage1(GetDevice(), kInternalModeSetId, kBootLoaderMode, child);
            break;
        case NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL:
            break;  // the board is in its boot loader already
        default:
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetProgressStepId(NLX_KVX_STAGE_REBOOTING);
    SetProgress(1);
    return child ? out.Send(NLX_STATUS_OK) : NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceTivaSerialFileInstall::ReadImage() {
    std::unique_ptr<NLX_Buffer> image = NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 2);
    if (!image)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_FlashImageFile flash;
    NLX_DataEncodingBinaryDefault encoding;
    NLX_Status status = flash.Read(*image, encoding);
    if (status == NLX_STATUS_OK)
        status = flash.DetachFileBuffer(NLX_KMFTID_VIDEO_INTERFACE, m_file);
    if (status == NLX_STATUS_OK && !m_file)
        status = NLX_STATUS_NOT_FOUND;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_expected = flash.GetHeader().fileVersion;
    m_received.Invalidate();
    m_file->RewindRead();
    m_file->GetReadAvailable(m_fileSize);
    m_remaining = m_fileSize;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceTivaSerialFileInstall::CheckStatus() {
    const NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    int32_t value = 0;
    GetFirstChild()->GetResponseInt(0, value);
    if (value == NLX_TIVA_STATUS_SUCCESS)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"FwInst - Received failure status from device: 0x%02X",
            static_cast<uint32_t>(value));
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

NLX_Status NLX_MessageSequenceTivaSerialFileInstall::SendData(StepOutcome& out) {
    std::string data(std::min(NLX_TIVA_LARGEST_DATA, m_remaining), '\0');
    uint32_t n = static_cast<uint32_t>(data.size());
    const int32_t percent =
        m_fileSize == 0
            ? 100
            : static_cast<int32_t>(uint64_t{m_fileSize - m_remaining} * 98u / m_fileSize) + 2;
    NLX_Status status = n > 0 ? m_file->Read(data.data(), n) : NLX_STATUS_OK;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    data.resize(n);
    m_remaining -= n;
    NLX_Message*& child = out.result.nextChild;
    if ((status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_TIVA_SEND_DATA, child)) !=
        NLX_STATUS_OK)
        return NLX_FAIL(status);
    child->AppendRequestArgBytes(data);
    child->SetRetryLimit(kDataRetryLimit);
    SetProgressStepId(NLX_KVX_STAGE_WRITING);
    SetProgress(percent);
    return out.Send(NLX_STATUS_OK);
}

NLX_Status NLX_MessageSequenceTivaSerialFileInstall::CheckData() {
    const NLX_Status status = ChildStatus();
    if (status == NLX_STATUS_OK) {
        if (m_remaining > 0)
            GoTo(kReadStatus);
        return NLX_STATUS_OK;
    }
    if (status != NLX_STATUS_TIME_OUT && status != NLX_STATUS_COM_CAMERA_RETURNED_ERROR)
        return status;
    NLX_LOG(NLX_LOG_ERROR, L"FwInst - Error while downloading file: %S; %d bytes remaining",
            StatusName(status), static_cast<int32_t>(m_remaining));
    m_failed = true;
    GoTo(kReadFailureStatus);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceTivaSerialFileInstall::AskVersion(StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    switch (Camera()->GetProtocol()) {
        case NLX_PROTOCOL_KVX_CAN:
            return out.Send(NLX_CreateDeviceMessage2(GetDevice(), kPropertiesGetId, kModelId,
                                                     kMainSoftwareVersionId, child));
        case NLX_PROTOCOL_KVX_HD_INTERNAL:
            return out.Send(NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_MODEL_GET, child));
        default:
            GoTo(kInstallFinish);
            return NLX_STATUS_OK;
    }
}

NLX_Status NLX_MessageSequenceTivaSerialFileInstall::TakeVersion() {
    const NLX_Status status = ChildStatus();
    if (status == NLX_STATUS_OK) {
        std::wstring text;
        GetFirstChild()->GetResponseString(1, text);
        if (m_received.FromString(
                text, text.size() == 16 ? NLX_FORMAT_VERSION : NLX_FORMAT_VERSION_DATE) !=
            NLX_STATUS_OK) {
            m_received.Invalidate();
            NLX_LOG(NLX_LOG_ERROR, L"FwInst - Invalid version received from device: '%S'", text);
        }
        GoTo(kInstallFinish);
        return NLX_STATUS_OK;
    }
    if (status != NLX_STATUS_TIME_OUT && status != NLX_STATUS_COM_OPEN_FAILED)
        return status;
    // The board is still starting its application: ask again for a while.
    bool inWindow = false;
    const NLX_Status paused =
        PauseInWindow(kVersionAnswered, kVersionWindowMs + 1, kVersionPauseMs, inWindow);
    if (paused != NLX_STATUS_OK)
        return NLX_FAIL(paused);
    if (!inWindow)
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    GoTo(kAskVersion);
    return NLX_STATUS_OK;
}

void NLX_MessageSequenceTivaSerialFileInstall::LogFailureStatus() {
    const NLX_Status status = ChildStatus();
    int32_t value = 0;
    if (status == NLX_STATUS_OK && GetFirstChild()->GetResponseInt(0, value) == NLX_STATUS_OK)
        NLX_LOG(NLX_LOG_ERROR, L"FwInst - Failure status from device: 0x%02X",
                static_cast<uint32_t>(value));
    else
        NLX_LOG(NLX_LOG_ERROR, L"FwInst - Failed to read status from device: %S",
                StatusName(status));
    GoTo(kInstallFinish);
}

NLX_Status NLX_MessageSequenceTivaSerialFileInstall::Finish(StepOutcome& out) {
    const int32_t step = kInstallFinish;
    if (m_failed) {
        NLX_LOG(NLX_LOG_ERROR, L"Quillarbor video interface FW install step %d. --- Failure", step);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    NLX_LOG(NLX_LOG_INFO, L"Quillarbor video interface FW install step %d. --- Success", step);
    SetProgressStepId(NLX_KVX_STAGE_COMPLETE);
    std::wstring received;
    if (m_received.IsValid()) {
        std::wstring expected;
        m_expected.ToString(expected);
        m_received.ToString(received);
        // The date is not compared: the board reports its own build date.
        if (m_received.IsSameRelease(m_expected))
            NLX_LOG(NLX_LOG_INFO, L"   Installed version '%S' matches received version", received);
        else
            NLX_LOG(NLX_LOG_ERROR, L"   Expected version '%S' does not match received version '%S'",
                    expected, received);
    }
    ClearResponseValues();
    AppendResponseString(received);
    AppendResponseUInt(kFileCode);
    AppendResponseUInt(1);
    return out.Finish();
}
