#include "kvxprotocol/MessageSequenceKvxCan.h"

#include <algorithm>
#include <new>
#include <string>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxCan.h"

namespace {

using Creator = NLX_Status (*)(int32_t, NLX_Message*&);

template <class T>
NLX_Status Make(int32_t, NLX_Message*& out) {
    out = new (std::nothrow) T;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

struct SequenceRow {
    int32_t messageId;
    Creator create;
};

// clang-format off
const SequenceRow kSequences[] = {
    {16, &Make<NLX_MessageSequenceKvxCanModelGet>},
    {17, &Make<NLX_MessageSequenceKvxCanDefaultsGet>},
    {112, &Make<NLX_MessageSequenceKvxCanPositionListSet>},
    {113, &NLX_CreateMessageSequencePositionWaitComplete},
    {173, &Make<NLX_MessageSequenceKvxCanCameraSequence>},
    {210, &Make<NLX_MessageSequenceKvxCanCameraSequence>},
    {211, &Make<NLX_MessageSequenceKvxCanCameraSequence>},
    {242, &Make<NLX_MessageSequenceKvxCanCameraSequence>},
    {249, &Make<NLX_MessageSequenceKvxCanCameraSequence>},
    {250, &Make<NLX_MessageSequenceKvxCanCameraSequence>},
    {262, &Make<NLX_MessageSequenceKvxCanBlockCameraTypeGet>},
    {271, &Make<NLX_MessageSequenceKvxCanCameraSequence>},
    {272, &Make<NLX_MessageSequenceKvxCanCameraSequence>},
    {NLX_MESSID_CAN_FILE_INSTALL, &Make<NLX_MessageSequenceKvxCanFileInstall>},
    {NLX_MESSID_CAN_FILE_INSTALL_MULTI, &Make<NLX_MessageSequenceKvxCanFileInstallMulti>},
};
// clang-format on

// The device models behind a bridge.
constexpr int32_t kMotorBoardModel = 17;
constexpr int32_t kCameraBoardModel = 18;
constexpr int32_t kInterfaceModel = 19;
constexpr int32_t kVideoInterfaceModel = 24;

// The internal camera's sequences that the CAN sequences run.
constexpr int32_t kCameraModelGet = 16;
constexpr int32_t kCameraPositionListSet = 112;

// The board files of a multi-board image.
constexpr uint32_t kInterfaceDfu = 76;
constexpr uint32_t kCameraApplication = 78;
constexpr uint32_t kCameraBootLoader = 79;
constexpr uint32_t kMotorApplication = 80;
constexpr uint32_t kMotorBootLoader = 81;
constexpr uint32_t kVideoInterfaceFile = 82;
constexpr uint32_t kMultiBoardFileCode = 9;

const wchar_t kNoExpectedVersion[] = L"Expected Version Not Implemented";

NLX_Status Traced(NLX_Status status) {
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// A text value of a finished child (empty for null or another type).
std::wstring TextValue(const NLX_Message& message, size_t index) {
    std::wstring text;
    NLX_Variant value;
    if (message.GetResponseValue(index, value) == NLX_STATUS_OK &&
        value.GetType() == NLX_VARIANT_STRING_UNICODE)
        message.GetResponseString(index, text);
    return text;
}

}  // namespace

NLX_Status NLX_MessageSequenceKvxCan::CopyValues(const NLX_Message& from) {
    // Through the getters: a CAN request's values sit in its inner request.
    ClearResponseValues();
    for (size_t i = 0; i < from.GetResponseValueCount(); ++i) {
        NLX_Variant value;
        NLX_Status status = from.GetResponseValue(i, value);
        if (status == NLX_STATUS_OK)
            status = AppendResponseValue(value);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_CreateMessageSequenceKvxCan(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    for (const SequenceRow& row : kSequences)
        if (row.messageId == messageId)
            return row.create(messageId, out);
    return NLX_CreateMessageSequenceKvx(messageId, out);
}

// ---------------------------------------------------------------- model

NLX_Status NLX_MessageSequenceKvxCanModelGet::RunStep() {
    return RunLoggedSteps(L"Run ModelGet step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceKvxCanModelGet::AskBoard(int32_t board, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = CreateGet(
        {NLX_KMGID_MODEL, NLX_KMGID_DEVICE_NAME_0, NLX_KMGID_MAIN_SOFTWARE_VERSION}, child);
    if (status == NLX_STATUS_OK)
        child->SetBusMessageId(board);
    return out.Send(status);
}

NLX_Status NLX_MessageSequenceKvxCanModelGet::TakeBoard(uint32_t& model, std::wstring& name,
                                                        std::wstring& version) const {
    const NLX_Message* child = GetFirstChild();
    if (!child)
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    int32_t value = -1;
    NLX_Status status = child->GetResponseInt(0, value);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    model = static_cast<uint32_t>(value);
    name = TextValue(*child, 1);
    version = TextValue(*child, 2);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxCanModelGet::TakeOtherBoard(const wchar_t* board,
                                                             std::wstring& version) {
    const NLX_Status status = ChildStatus();
    if (status == NLX_STATUS_TIME_OUT) {
        NLX_LOG(NLX_LOG_ERROR, L"ModelGet - %S board not found", std::wstring(board));
        return NLX_STATUS_OK;
    }
    if (status != NLX_STATUS_OK)
        return status;
    uint32_t model = 0;
    std::wstring name;
    NLX_Status taken = TakeBoard(model, name, version);
    if (taken != NLX_STATUS_OK)
        return taken;
    NLX_LOG(NLX_LOG_DEV, L"ModelGet - %S board model %u, name %S, version %S", std::wstring(board),
            model, name, version);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxCanModelGet::Perform(int32_t step, StepOutcome& out) {
    enum : int32_t {
        kInterface = 1,
        kInterfaceDone,
        kMotor,
        kMotorDone,
        kCamera,
        kCameraDone,
        kEnd
    };
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kInterface:
            return AskBoard(NLX_KVX_CAN_INTERFACE_BOARD, out);
        case kInterfaceDone: {
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            uint32_t model = 0;
            std::wstring version;
            if ((status = TakeBoard(model, m_name, version)) != NLX_STATUS_OK)
                return status;
            m_model = static_cast<int32_t>(model);
            switch (m_model) {
                case kInterfaceModel:
                    m_interfaceVersion = version;
                    return NLX_STATUS_OK;
                case kMotorBoardModel:
                    m_motorVersion = version;
                    break;
                case kCameraBoardModel:
                    m_cameraVersion = version;
                    break;
                case kVideoInterfaceModel:
                    m_videoInterfaceVersion = version;
                    break;
                default:
                    NLX_LOG(NLX_LOG_ERROR, L"ModelGet - Unknown model received: %u", model);
                    break;
            }
            GoTo(kEnd);
            return NLX_STATUS_OK;
        }
        case kMotor:
            return AskBoard(NLX_KVX_CAN_MOTOR_BOARD, out);
        case kMotorDone:
            return TakeOtherBoard(L"Motor", m_motorVersion);
        case kCamera:
            return AskBoard(NLX_KVX_CAN_CAMERA_BOARD, out);
        case kCameraDone:
            return TakeOtherBoard(L"Camera", m_cameraVersion);
        default:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"ModelGet step %d. --- Success", step);
            ClearResponseValues();
            AppendResponseUInt(static_cast<uint32_t>(m_model));
            for (const std::wstring* text : {&m_name, &m_interfaceVersion, &m_motorVersion,
                                             &m_cameraVersion, &m_videoInterfaceVersion})
                if ((status = AppendResponseString(*text)) != NLX_STATUS_OK)
                    return NLX_FAIL(status);
            return out.Finish();
    }
}

// ---------------------------------------------------------------- block camera
// type

NLX_Status NLX_MessageSequenceKvxCanBlockCameraTypeGet::RunStep() {
    return RunLoggedSteps(L"RunGetBlockCameraType step", [this](int32_t step, StepOutcome& out) {
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                return out.Send(NLX_CreateMessage(GetDevice(), NLX_PROTOCOL_KVX_INTERNAL_CAMERA,
                                                  kCameraModelGet, out.result.nextChild));
            case 2: {
                if ((status = ChildStatus()) != NLX_STATUS_OK)
                    return status;
                int32_t value = 0;
                if ((status = GetFirstChild()->GetResponseInt(0, value)) != NLX_STATUS_OK)
                    return NLX_FAIL(status);
                const uint32_t code = static_cast<uint32_t>(value);
                static const struct {
                    uint32_t code;
                    uint32_t type;
                } kTypes[] = {{0x0014, 9}, {0x001A, 16}, {0x001B, 17}, {0x001D, 18}, {0x0020, 19}};
                m_type = 255;
                for (const auto& row : kTypes)
                    if (row.code == code)
                        m_type = row.type;
                if (m_type == 255)
                    NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unhandled block camera model 0x%04X",
                            code);
                return NLX_STATUS_OK;
            }
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ,
                        L"RunGetBlockCameraType step %d; read cam type %d --- Success", step,
                        static_cast<int32_t>(m_type));
                ClearResponseValues();
                if ((status = AppendResponseUInt(m_type)) != NLX_STATUS_OK)
                    return NLX_FAIL(status);
                return out.Finish();
        }
    });
}

// ---------------------------------------------------------------- defaults

NLX_Status NLX_MessageSequenceKvxCanDefaultsGet::RunStep() {
    return RunLoggedSteps(L"RunGetDefaults step", [this](int32_t step, StepOutcome& out) {
        auto* camera = dynamic_cast<NLX_Camera*>(GetDevice());
        if (!camera)
            return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        switch (step) {
            case 1:
                return Traced(camera->SetKvxCanDefaults());
            case 2:
                return NLX_STATUS_OK;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetDefaults  --- Success");
                return out.Finish();
        }
    });
}

// ---------------------------------------------------------------- positions

NLX_Status NLX_MessageSequenceKvxCanPositionListSet::RunStep() {
    return RunLoggedSteps(L"Run PositionListSet step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceKvxCanPositionListSet::ReadSlots() {
    for (Slot& slot : m_slots) slot = Slot{};
    for (size_t i = 0; i + 3 < GetRequestArgCount(); i += 4) {
        uint32_t axis = 0;
        Slot slot;
        NLX_Status status = GetRequestArgUInt(i, axis);
        if (status == NLX_STATUS_OK)
            status = GetRequestArgUInt(i + 1, slot.command);
        if (status == NLX_STATUS_OK)
            status = GetRequestArgUInt(i + 2, slot.value);
        if (status == NLX_STATUS_OK)
            status = GetRequestArgUInt(i + 3, slot.speed);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (axis > 9 || slot.command > 5)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        m_slots[axis] = slot;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxCanPositionListSet::CreateMotorSet(NLX_Message*& out) {
    out = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_KVX_POSITIONS_SET, out);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out->SetBusMessageId(NLX_KVX_CAN_MOTOR_BOARD);
    for (uint32_t axis = 0; axis < 2; ++axis) {
        const Slot& slot = m_slots[axis];
        if (slot.command == 0)
            continue;
        for (uint32_t v : {axis, slot.command, slot.value, slot.speed})
            out->AppendRequestArgUInt(v);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxCanPositionListSet::CreateCameraSet(NLX_Message*& out) {
    out = nullptr;
    // Axes 5 and 9 have no place on the camera block.
    for (uint32_t axis : {2u, 3u, 4u, 8u, 6u, 7u}) {
        const Slot& slot = m_slots[axis];
        if (slot.command == 0)
            continue;
        if (!out) {
            NLX_Status status = NLX_CreateMessage(GetDevice(), NLX_PROTOCOL_KVX_INTERNAL_CAMERA,
                                                  kCameraPositionListSet, out);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            out->SetBusMessageId(NLX_KVX_CAN_CAMERA_BOARD);
        }
        for (uint32_t v : {axis, slot.command, slot.value, slot.speed})
            out->AppendRequestArgUInt(v);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxCanPositionListSet::Perform(int32_t step, StepOutcome& out) {
    enum : int32_t { kMotorDone = 4, kCamera = 5, kCameraDone = 6, kEnd = 7 };
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case 1:
            if ((status = ReadSlots()) != NLX_STATUS_OK)
                return status;
            return NLX_STATUS_OK;
        case 2:
            return NLX_STATUS_OK;
        case 3:
            if (m_slots[0].command == 0 && m_slots[1].command == 0) {
                GoTo(kCamera);
                return NLX_STATUS_OK;
            }
            return out.Send(CreateMotorSet(out.result.nextChild));
        case kMotorDone:
            return ChildStatus();
        case kCamera:
            if ((status = CreateCameraSet(out.result.nextChild)) != NLX_STATUS_OK)
                return status;
            if (!out.result.nextChild) {
                GoTo(kEnd);
                return NLX_STATUS_OK;
            }
            return out.Send(status);
        case kCameraDone:
            return ChildStatus();
        default:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d. --- Success", step);
            return out.Finish();
    }
}

// ---------------------------------------------------------------- camera
// sequences

NLX_Status NLX_MessageSequenceKvxCanCameraSequence::RunStep() {
    const std::wstring text = NLX_Format(L"RunCameraSequence 0x%04X, step", GetMessageId());
    return RunLoggedSteps(text.c_str(), [this](int32_t step, StepOutcome& out) {
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                NLX_Message*& child = out.result.nextChild;
                status = NLX_CreateMessage(GetDevice(), NLX_PROTOCOL_KVX_INTERNAL_CAMERA,
                                           GetMessageId(), child);
                if (status == NLX_STATUS_OK)
                    status = child->AppendRequestArgsFrom(this);
                return out.Send(status);
            }
            case 2:
                if ((status = ChildStatus()) != NLX_STATUS_OK)
                    return status;
                return Traced(CopyValues(*GetFirstChild()));
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunCameraSequence 0x%04X complete", GetMessageId());
                return out.Finish();
        }
    });
}

// ---------------------------------------------------------------- one board's
// file

namespace {

enum InstallStep : int32_t {
    kIntoBootLoader = 1,
    kIntoBootLoaderDone = 2,
    kBeforeHello = 3,
    kHello = 4,
    kHelloDone = 5,
    kStart = 6,
    kStartDone = 7,
    kPacket = 8,
    kPacketDone = 9,
    kReboot = 10,
    kRebootDone = 11,
    kFindNormal = 12,
    kFindNormalDone = 13,
    kFindBootLoader = 14,
    kFindBootLoaderDone = 15,
    kFailedHello = 16,
    kFailedHelloDone = 17,
    kInstallEnd = 18,
};

bool IsBootLoaderFile(uint32_t fileType) {
    return fileType == kCameraBootLoader || fileType == kMotorBootLoader;
}

void PutLittleEndian32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

NLX_MessageSequenceKvxCanFileInstall::~NLX_MessageSequenceKvxCanFileInstall() {
    CancelChildrenAndWait();
    NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 2);  // a run that never took it
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::RunStep() {
    if (GetStep() == 0 && GetCameraModel() != kInterfaceModel)
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_CAMERA_MODEL_INCORRECT)});
    return RunLoggedSteps(L"Quillarbor FW Install step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::AnswerByte(uint32_t& value) const {
    value = 0;
    const NLX_Message* child = GetFirstChild();
    if (!child)
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    int32_t v = 0;
    NLX_Status status = child->GetResponseInt(0, v);
    value = static_cast<uint32_t>(v);
    return Traced(status);
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::Perform(int32_t step, StepOutcome& out) {
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kIntoBootLoader:
            return Prepare(out);
        case kIntoBootLoaderDone:
            // The board may go quiet while it restarts into its boot loader.
            status = ChildStatus();
            return status == NLX_STATUS_TIME_OUT ? NLX_STATUS_OK : status;
        case kBeforeHello:
            return NLX_STATUS_OK;
        case kHello:
        case kFindBootLoader:
        case kFailedHello:
            if (step == kFailedHello)
                NLX_LOG(NLX_LOG_INFO,
                        L"FwInst - Failed install; attempting to find the "
                        L"device in boot loader "
                        L"mode");
            return SendHello(out);
        case kHelloDone:
            return TakeHello(out);
        case kStart:
            return SendStart(out);
        case kStartDone:
            return TakeStart();
        case kPacket:
            return SendPacket(out);
        case kPacketDone:
            return TakePacket();
        case kReboot:
            if (IsBootLoaderFile(m_fileType)) {
                GoTo(kFindBootLoader);
                return NLX_STATUS_OK;
            }
            status = NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_CAN_BOOT_REBOOT, m_node,
                                              out.result.nextChild);
            if (status == NLX_STATUS_OK)
                out.result.nextChild->SetRetryLimit(1);
            return out.Send(status);
        case kRebootDone:
            status = ChildStatus();
            if (status != NLX_STATUS_OK && status != NLX_STATUS_TIME_OUT)
                return status;
            if (m_failed)
                GoTo(kFailedHello);
            return NLX_STATUS_OK;
        case kFindNormal:
            status = CreateGet({NLX_KMGID_MAIN_SOFTWARE_VERSION}, out.result.nextChild);
            if (status == NLX_STATUS_OK)
                out.result.nextChild->SetBusMessageId(m_board);
            return out.Send(status);
        case kFindNormalDone:
            if (ChildStatus() == NLX_STATUS_OK) {
                NLX_LOG(NLX_LOG_INFO, L"FwInst - Device found in normal mode");
                GoTo(kInstallEnd);
            }
            return NLX_STATUS_OK;
        case kFindBootLoaderDone:
            return TakeSearchHello(false);
        case kFailedHelloDone:
            return TakeSearchHello(true);
        default:
            return Finish(out);
    }
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::Prepare(StepOutcome& out) {
    NLX_Status status = GetRequestArgUInt(1, m_fileType);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (m_fileType < kCameraApplication || m_fileType > kMotorBootLoader)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::unique_ptr<NLX_Buffer> buffer = NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 2);
    if (!buffer)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_FlashImageFile image;
    NLX_DataEncodingBinaryDefault encoding;
    if ((status = image.Read(*buffer, encoding)) != NLX_STATUS_OK ||
        (status = image.DetachFileBuffer(m_fileType, m_file)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (!m_file)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const bool cameraBoard = m_fileType == kCameraApplication || m_fileType == kCameraBootLoader;
    m_board = cameraBoard ? NLX_KVX_CAN_CAMERA_BOARD : NLX_KVX_CAN_MOTOR_BOARD;
    m_node = cameraBoard ? 1 : 2;
    if (!GetDevice() || GetDevice()->GetMessageProtocol() != NLX_PROTOCOL_KVX_CAN)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    NLX_Message*& child = out.result.nextChild;
    status = NLX_CreateDeviceMessage2(GetDevice(), NLX_MESSID_KVX_MODE_SET, 1, 0, child);
    if (status == NLX_STATUS_OK)
        child->SetBusMessageId(m_board);
    SetProgressStepId(NLX_KVX_STAGE_REBOOTING);
    SetProgress(1);
    return out.Send(status);
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::SendHello(StepOutcome& out) {
    return out.Send(NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_CAN_BOOT_HELLO, m_node,
                                             out.result.nextChild));
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::TakeHello(StepOutcome&) {
    const NLX_Status status = ChildStatus();
    if (status == NLX_STATUS_TIME_OUT) {
        // The hello is sent again for a while after its first miss.
        bool inWindow = false;
        NLX_Status paused = PauseInWindow(kHelloDone, kHelloWindowMs, kHelloPauseMs, inWindow);
        if (paused != NLX_STATUS_OK)
            return NLX_FAIL(paused);
        if (!inWindow)
            return NLX_FAIL(NLX_STATUS_TIME_OUT);
        GoTo(kHello);
        return NLX_STATUS_OK;
    }
    if (status != NLX_STATUS_OK)
        return status;
    return Traced(m_file->GetReadAvailable(m_fileSize));
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::SendStart(StepOutcome& out) {
    std::string record;
    PutLittleEndian32(
        record, m_fileType == kCameraApplication || m_fileType == kMotorApplication ? 0x2000u : 0u);
    PutLittleEndian32(record, m_fileSize);
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status =
        NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_CAN_BOOT_START, m_node, child);
    if (status == NLX_STATUS_OK)
        status = child->AppendRequestArgBytes(record);
    SetProgressStepId(NLX_KVX_STAGE_OPENING);
    return out.Send(status);
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::TakeStart() {
    NLX_Status status = ChildStatus();
    uint32_t value = 0;
    if (status != NLX_STATUS_OK || (status = AnswerByte(value)) != NLX_STATUS_OK)
        return status;
    if (value == 0)
        return NLX_STATUS_OK;
    if (value == 1)
        NLX_LOG(NLX_LOG_ERROR,
                L"FwInst - FW install start failed with error 0x%02X; please retry "
                L"the install",
                value);
    else
        NLX_LOG(NLX_LOG_ERROR,
                L"FwInst - FW install received unknown start response %u from "
                L"device; cancelling "
                L"install",
                value);
    m_failed = true;
    GoTo(kFailedHello);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::SendPacket(StepOutcome& out) {
    NLX_Status status = m_file->GetReadAvailable(m_remaining);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint32_t n = std::min(kPacketSize, m_remaining);
    std::string packet(n, '\0');
    if ((status = m_file->Read(packet.data(), n)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    packet.resize(n);
    NLX_Message*& child = out.result.nextChild;
    status = NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_CAN_BOOT_PACKET, m_node, child);
    if (status == NLX_STATUS_OK)
        status = child->AppendRequestArgBytes(packet);
    if (status == NLX_STATUS_OK)
        child->SetRetryLimit(10);
    SetProgressStepId(NLX_KVX_STAGE_WRITING);
    if (m_fileSize > 0)
        SetProgress(static_cast<int32_t>(uint64_t{m_fileSize - m_remaining} * 98 / m_fileSize + 2));
    return out.Send(status);
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::TakePacket() {
    NLX_Status status = ChildStatus();
    if (status == NLX_STATUS_TIME_OUT) {
        NLX_LOG(NLX_LOG_ERROR, L"FwInst - Error while downloading file: %S; %d bytes remaining",
                std::wstring(NLX_StatusName(status)), static_cast<int32_t>(m_remaining));
        m_failed = true;
        GoTo(kFindNormal);
        return NLX_STATUS_OK;
    }
    uint32_t value = 0;
    if (status != NLX_STATUS_OK || (status = AnswerByte(value)) != NLX_STATUS_OK)
        return status;
    if (value != 0) {
        if (value == 1)
            NLX_LOG(NLX_LOG_ERROR,
                    L"FwInst - FW install packet write failed with error 0x%02X; "
                    L"please retry the "
                    L"install",
                    value);
        else
            NLX_LOG(NLX_LOG_ERROR,
                    L"FwInst - FW install received unknown response %u from device; "
                    L"cancelling "
                    L"install",
                    value);
        m_failed = true;
        GoTo(kFailedHello);
        return NLX_STATUS_OK;
    }
    uint32_t left = 0;
    if ((status = m_file->GetReadAvailable(left)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (left > 0)
        GoTo(kPacket);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::TakeSearchHello(bool afterFailure) {
    if (ChildStatus() == NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_INFO, L"FwInst - Device found in boot loader mode");
        GoTo(kInstallEnd);
        return NLX_STATUS_OK;
    }
    if (afterFailure)
        NLX_LOG(NLX_LOG_ERROR, L"FwInst - Device not found in boot loader mode");
    else
        NLX_LOG(NLX_LOG_ERROR, L"FwInst - Device not found in boot loader or normal mode");
    if (m_searchRetries < kSearchRetries) {
        if (afterFailure)
            NLX_LOG(NLX_LOG_INFO,
                    L"FwInst - Retrying attempt to find device in boot loader mode %d",
                    static_cast<int32_t>(m_searchRetries));
        else
            NLX_LOG(NLX_LOG_INFO, L"FwInst - Retrying attempt to find device %d",
                    static_cast<int32_t>(m_searchRetries));
        ++m_searchRetries;
        GoTo(afterFailure ? kFailedHello : kFindNormal);
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_ERROR, L"FwInst - Cancelling device search due to excessive retries: %d",
            static_cast<int32_t>(m_searchRetries));
    ++m_searchRetries;
    // A board that was written but never answers again is no success.
    m_lost = !afterFailure;
    GoTo(kInstallEnd);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxCanFileInstall::Finish(StepOutcome& out) {
    const int32_t step = GetStep();
    SetProgressStepId(NLX_KVX_STAGE_COMPLETE);
    ClearResponseValues();
    AppendResponseString(kNoExpectedVersion);
    AppendResponseUInt(7);
    AppendResponseUInt(1);
    if (m_failed) {
        NLX_LOG(NLX_LOG_ERROR, L"Quillarbor FW Install step %d. --- Failure", step);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    if (m_lost)
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    NLX_LOG(NLX_LOG_INFO, L"Quillarbor FW Install step %d. --- Success", step);
    return out.Finish();
}

// ---------------------------------------------------------------- every
// board's files

NLX_MessageSequenceKvxCanFileInstallMulti::~NLX_MessageSequenceKvxCanFileInstallMulti() {
    CancelChildrenAndWait();
    NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 2);  // a run that never took it
}

NLX_Status NLX_MessageSequenceKvxCanFileInstallMulti::RunStep() {
    return RunLoggedSteps(L"Quillarbor control FW Install step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceKvxCanFileInstallMulti::Perform(int32_t step, StepOutcome& out) {
    enum : int32_t { kPrepare = 1, kNext = 2, kChildDone = 3 };
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kPrepare:
            return Prepare();
        case kNext:
            return SendNext(out);
        case kChildDone:
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            ++m_done;
            if (!m_queue.empty())
                GoTo(kNext);
            return NLX_STATUS_OK;
        default:
            SetProgressStepId(NLX_KVX_STAGE_COMPLETE);
            ClearResponseValues();
            AppendResponseString(kNoExpectedVersion);
            AppendResponseUInt(kMultiBoardFileCode);
            AppendResponseUInt(1);
            return out.Finish();
    }
}

NLX_Status NLX_MessageSequenceKvxCanFileInstallMulti::Prepare() {
    uint32_t code = 0;
    NLX_Status status = GetRequestArgUInt(1, code);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (code != kMultiBoardFileCode)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_source = NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 2);
    if (!m_source)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_DataEncodingBinaryDefault encoding;
    if ((status = m_image.Read(*m_source, encoding)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    auto holds = [this](uint32_t type) { return m_image.IndexOfFileType(type) >= 0; };
    if (holds(kMotorBootLoader) && !holds(kMotorApplication)) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FwInst - Cannot install motor control boot loader "
                L"without also installing motor "
                L"control application");
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_OPERATION);
    }
    if (holds(kCameraBootLoader) && !holds(kCameraApplication)) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FwInst - Cannot install Quendrel boot loader "
                L"without also installing Quendrel "
                L"application");
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_OPERATION);
    }
    switch (GetCameraModel()) {
        case kMotorBoardModel:
            m_queue = {kMotorBootLoader, kMotorApplication};
            break;
        case kCameraBoardModel:
            m_queue = {kCameraBootLoader, kCameraApplication};
            break;
        case kInterfaceModel:
            m_queue = {kInterfaceDfu, kMotorBootLoader, kMotorApplication, kCameraBootLoader,
                       kCameraApplication};
            break;
        case kVideoInterfaceModel:
            m_queue = {kVideoInterfaceFile};
            break;
        default:
            return NLX_FAIL(NLX_STATUS_CAMERA_MODEL_INCORRECT);
    }
    m_total = static_cast<uint32_t>(m_queue.size());
    m_done = 0;
    SetProgressStepId(NLX_KVX_STAGE_STARTING);
    SetProgress(1);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxCanFileInstallMulti::SendNext(StepOutcome& out) {
    while (!m_queue.empty()) {
        m_current = m_queue.front();
        m_queue.pop_front();
        if (m_image.IndexOfFileType(m_current) < 0) {
            NLX_LOG(NLX_LOG_INFO, L"FwInst - File type %d not found; skipping",
                    static_cast<int32_t>(m_current));
            ++m_done;
            continue;
        }
        if (m_current == kInterfaceDfu) {
            NLX_LOG(NLX_LOG_INFO,
                    L"FwInst - Skipping interface DFU install on non-QZ2 application");
            ++m_done;
            continue;
        }
        if (m_current < kCameraApplication || m_current > kMotorBootLoader) {
            NLX_LOG(NLX_LOG_ERROR, L"FwInst - Unknown file type %d",
                    static_cast<int32_t>(m_current));
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
        return out.Send(CreateInstall(m_current, out.result.nextChild));
    }
    GoTo(4);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxCanFileInstallMulti::CreateInstall(uint32_t fileType,
                                                                    NLX_Message*& out) {
    out = nullptr;
    // The board install reads a flash image: the taken file goes to it as
    // an image of its own.
    const int32_t index = m_image.IndexOfFileType(fileType);
    std::string name = index >= 0 ? m_image.GetHeader().fileTypeNames[index].data() : "";
    if (name.empty())
        name = "file";
    std::unique_ptr<NLX_BufferRam> file;
    NLX_Status status = m_image.DetachFileBuffer(fileType, file);
    if (status == NLX_STATUS_OK && !file)
        status = NLX_STATUS_UNEXPECTED_NULL_POINTER;
    auto single = std::make_unique<NLX_BufferRam>();
    if (status == NLX_STATUS_OK) {
        NLX_FlashImageFile image;
        NLX_DataEncodingBinaryDefault encoding;
        file->RewindRead();
        status = image.AddFile(std::move(file), fileType, name.c_str());
        if (status == NLX_STATUS_OK)
            status = image.Write(*single, encoding);
    }
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"FwInst - Error removing payload from flash image: %S",
                std::wstring(NLX_StatusName(status)));
        NLX_LOG(NLX_LOG_ERROR, L"FwInst - Skipping install for file type %d",
                static_cast<int32_t>(fileType));
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    if ((status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_CAN_FILE_INSTALL, out)) !=
        NLX_STATUS_OK)
        return NLX_FAIL(status);
    out->SetCallback(&m_forward, this, GetReportInterval(), GetProgressStep(), false);
    out->AppendRequestArgUInt(0);
    out->AppendRequestArgUInt(fileType);
    out->AppendRequestArgObject(single.release());
    return NLX_STATUS_OK;
}

void NLX_MessageSequenceKvxCanFileInstallMulti::OnChildProgress(void* context, NLX_Status status,
                                                                int32_t step, uint32_t,
                                                                int32_t percent) {
    auto* self = static_cast<NLX_MessageSequenceKvxCanFileInstallMulti*>(context);
    int32_t progress = self->GetProgress();
    if (self->m_total == 1) {
        progress = percent;
    } else {
        switch (self->m_current) {
            case kInterfaceDfu:
                progress = percent * 6 / 100;
                break;
            case kMotorBootLoader:
                progress = percent * 3 / 100 + 6;
                break;
            case kMotorApplication:
                progress = percent * 44 / 100 + 9;
                break;
            case kCameraBootLoader:
                progress = percent * 3 / 100 + 53;
                break;
            case kCameraApplication:
                progress = percent * 44 / 100 + 56;
                break;
            default:
                NLX_LOG(NLX_LOG_ERROR, L"FwInst - Unhandled file type %d",
                        static_cast<int32_t>(self->m_current));
                break;
        }
    }
    if (step != NLX_KVX_STAGE_COMPLETE)
        self->SetProgressStepId(step);
    NLX_LOG(NLX_LOG_DEV, L"Multi-file install child write percent: %u%%",
            static_cast<uint32_t>(percent));
    NLX_LOG(NLX_LOG_DEV, L"Multi-file install percent: %u%%; file %u/%u",
            static_cast<uint32_t>(progress), self->m_done + 1, self->m_total);
    self->TakeChildProgress(progress, status);
}
