#include "kvxprotocol/MessageSequenceKvxDevice.h"

#include <algorithm>
#include <cwctype>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Diagnostic.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvx.h"
#include "kvxprotocol/MessageSequenceKvxBuffer.h"

std::vector<std::wstring> NLX_KvxConsolePieces(const std::wstring& text, size_t limit) {
    std::vector<std::wstring> pieces;
    size_t at = 0;
    while (text.size() - at > limit) {
        const size_t cut = text.find(L'\n', at + limit);
        if (cut == std::wstring::npos)
            break;
        pieces.push_back(text.substr(at, cut - at));
        at = cut;
    }
    pieces.push_back(text.substr(at));
    return pieces;
}

// ---------------------------------------------------------------- console

namespace {

enum ConsoleStep : int32_t {
    kConsoleTake = 1,
    kConsoleSend = 2,
    kConsoleSent = 3,
    kConsoleRead = 4,
    kConsoleAnswer = 5,
    kConsoleSuccess = 6,
};

constexpr size_t kCommandPeek = 32;

// Whether the command's first bytes are "read" in any letter case.
bool IsReadCommand(NLX_Buffer& command) {
    char bytes[kCommandPeek] = {};
    uint32_t count = kCommandPeek;
    if (command.Read(bytes, count) != NLX_STATUS_OK)
        count = 0;
    command.RewindRead();
    std::string head(bytes, count);
    std::transform(head.begin(), head.end(), head.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return head == "read";
}

}  // namespace

NLX_MessageSequenceKvxConsoleCommand::~NLX_MessageSequenceKvxConsoleCommand() {
    CancelChildrenAndWait();
    NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 0);  // a run that never took it
}

void NLX_MessageSequenceKvxConsoleCommand::OnChildProgress(void* context, NLX_Status status,
                                                           int32_t, uint32_t, int32_t) {
    static_cast<NLX_MessageSequenceKvxConsoleCommand*>(context)->ReportProgress(status, false);
}

NLX_Status NLX_MessageSequenceKvxConsoleCommand::RunStep() {
    return RunLoggedSteps(L"Boot loader command step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceKvxConsoleCommand::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kConsoleTake: {
            SetProgressStepId(NLX_KVX_STAGE_STARTING);
            m_command = NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 0);
            if (!GetCommParams() || !m_command)
                return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
            return NLX_STATUS_OK;
        }
        case kConsoleSend:
            if (IsReadCommand(*m_command)) {
                GoTo(kConsoleRead);
                return NLX_STATUS_OK;
            }
            return SendCommand(out);
        case kConsoleSent:
            return ChildStatus();
        case kConsoleRead:
            status = NLX_CreateDeviceMessage2(GetDevice(), NLX_MESSID_BUFFER_READ,
                                              NLX_KMFTID_CONSOLE_COMMAND, 0, child);
            if (status == NLX_STATUS_OK)
                child->SetCallback(&m_readCallback, this, 0, 1, false);
            return out.Send(status);
        case kConsoleAnswer:
            return LogAnswer();
        case kConsoleSuccess:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"Boot loader command step %d. --- Success", step);
            SetProgressStepId(NLX_KVX_STAGE_COMPLETE);
            return out.Finish();
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status NLX_MessageSequenceKvxConsoleCommand::SendCommand(StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status =
        NLX_CreateDeviceMessage3(GetDevice(), NLX_MESSID_BUFFER_WRITE, NLX_KVX_FILE_OPEN_WRITE,
                                 NLX_KMFTID_CONSOLE_COMMAND, 0, child);
    if (status != NLX_STATUS_OK)
        return status;
    if ((status = child->AppendRequestArgObject(m_command.get())) != NLX_STATUS_OK) {
        child->Release();
        child = nullptr;
        return NLX_FAIL(status);
    }
    m_command.release();  // the write owns it now
    child->SetCallback(&m_writeCallback, this, 0, 1, false);
    return out.Send(NLX_STATUS_OK);
}

NLX_Status NLX_MessageSequenceKvxConsoleCommand::LogAnswer() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    void* object = nullptr;
    if (GetFirstChild()->GetResponseObject(0, object) != NLX_STATUS_OK || !object)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    std::unique_ptr<NLX_Buffer> answer(static_cast<NLX_Buffer*>(object));
    std::wstring text;
    NLX_BufferUtf8ToWide(*answer, text, NLX_CONVERT_REPLACE_SILENT);
    const std::wstring dashes(79, L'-');
    NLX_LOG(NLX_LOG_INFO, L"Boot loader command results");
    NLX_LOG(NLX_LOG_INFO, L"%S", dashes);
    for (const std::wstring& piece : NLX_KvxConsolePieces(text))
        NLX_LOG(NLX_LOG_INFO, L"\n%S\n", piece);
    NLX_LOG(NLX_LOG_INFO, L"%S", dashes);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- diagnostics

namespace {

enum DiagnosticsStep : int32_t {
    kDiagnosticsCount = 1,
    kDiagnosticsTakeCount = 2,
    kDiagnosticsClear = 3,
    kDiagnosticsItem = 4,
    kDiagnosticsStore = 5,
    kDiagnosticsNext = 6,
    kDiagnosticsSuccess = 7,
};

}  // namespace

NLX_Status NLX_MessageSequenceKvxDiagnosticsListGet::RunStep() {
    return RunLoggedSteps(L"RunDiagnosticsListGet step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceKvxDiagnosticsListGet::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = NLX_STATUS_OK;
    auto* camera = dynamic_cast<NLX_Camera*>(GetDevice());
    switch (step) {
        case kDiagnosticsCount:
            if (!GetCommParams() || !camera)
                return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
            return out.Send(CreateGet({NLX_KMGID_DIAGNOSTICS_COUNT}, child));
        case kDiagnosticsTakeCount: {
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            NLX_Variant value;
            int32_t count = 0;
            if (GetFirstChild()->GetResponseValue(0, value) == NLX_STATUS_OK &&
                value.GetType() != NLX_VARIANT_NULL && value.GetInteger(count) == NLX_STATUS_OK &&
                count > 0)
                m_count = static_cast<uint32_t>(count);
            return NLX_STATUS_OK;
        }
        case kDiagnosticsClear:
            camera->ClearDiagnosticsList();
            m_index = 0;
            if (m_count == 0)
                GoTo(kDiagnosticsSuccess);
            return NLX_STATUS_OK;
        case kDiagnosticsItem: {
            const uint32_t at = m_index << 16;
            return out.Send(CreateGet(
                {NLX_KMGID_DIAGNOSTICS_NAME_INDEXED + at, NLX_KMGID_DIAGNOSTICS_NUMBER_INDEXED + at,
                 NLX_KMGID_DIAGNOSTICS_STATUS_INDEXED + at,
                 NLX_KMGID_DIAGNOSTICS_ERROR_MESSAGE_INDEXED + at,
                 NLX_KMGID_DIAGNOSTICS_ERROR_NUMBER_INDEXED + at},
                child));
        }
        case kDiagnosticsStore:
            return StoreState();
        case kDiagnosticsNext:
            if (++m_index < m_count)
                GoTo(kDiagnosticsItem);
            return NLX_STATUS_OK;
        case kDiagnosticsSuccess:
        default:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"RunDiagnosticsListGet step %d. --- Success.", step);
            return out.Finish();
    }
}

NLX_Status NLX_MessageSequenceKvxDiagnosticsListGet::StoreState() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    auto* camera = dynamic_cast<NLX_Camera*>(GetDevice());
    const NLX_Message* reply = GetFirstChild();
    NLX_LockObject hold(camera->GetLock());
    NLX_DiagnosticState* state = nullptr;
    if ((status = camera->GetDiagnosticState(state, static_cast<int32_t>(m_index))) !=
        NLX_STATUS_OK)
        return status;
    if (!state)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    int32_t result = 0;
    reply->GetResponseString(0, state->name);
    reply->GetResponseInt(1, state->number);
    if (reply->GetResponseInt(2, result) == NLX_STATUS_OK)
        state->result = static_cast<NLX_Status>(result);
    reply->GetResponseString(3, state->text);
    reply->GetResponseInt(4, state->subNumber);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- reset

namespace {

enum ResetStep : int32_t {
    kResetRead = 1,
    kResetKeep = 2,
    kResetSend = 3,
    kResetSent = 4,
    kResetPoll = 5,
    kResetCheck = 6,
    kResetSuccess = 7,
};

}  // namespace

NLX_Status NLX_MessageSequenceKvxReset::RunStep() {
    return RunLoggedSteps(L"RunReset step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceKvxReset::TakeBootId(uint32_t& bootId) const {
    int32_t value = 0;
    const NLX_Status status = GetFirstChild()->GetResponseInt(0, value);
    bootId = static_cast<uint32_t>(value);
    return status;
}

NLX_Status NLX_MessageSequenceKvxReset::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kResetRead:
            if (!GetCommParams())
                return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
            return out.Send(CreateGet({NLX_KMGID_UNIQUE_BOOT_ID}, child));
        case kResetKeep:
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            return TakeBootId(m_bootId);
        case kResetSend:
            status = CreateSet({{NLX_KMGID_REBOOT_DELAY_MS, 500}, {NLX_KMGID_RESET, 0}}, child);
            if (status == NLX_STATUS_OK && GetProtocol() == NLX_PROTOCOL_KVX_CAN) {
                if (auto* kvx = dynamic_cast<NLX_MessageKvx*>(child))
                    kvx->SetDisconnectAfterCompletion();
            }
            return out.Send(status);
        case kResetSent:
            return NLX_STATUS_OK;
        case kResetPoll:
            // Each poll follows a pause of its own.
            if (!m_pollPaused) {
                m_pollPaused = true;
                Pause(kPollPauseMs);
                GoTo(kResetPoll);
                return NLX_STATUS_OK;
            }
            m_pollPaused = false;
            return out.Send(CreateGet({NLX_KMGID_UNIQUE_BOOT_ID}, child));
        case kResetCheck:
            return CheckPoll();
        case kResetSuccess:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"RunReset step %d. --- Success.", step);
            return out.Finish();
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status NLX_MessageSequenceKvxReset::CheckPoll() {
    NLX_Status status = ChildStatus();
    if (status == NLX_STATUS_TIME_OUT || status == NLX_STATUS_COM_OPEN_FAILED) {
        bool inWindow = false;
        PauseInWindow(kResetCheck, kSilenceWindowMs, kPollPauseMs, inWindow);
        if (!inWindow) {
            const NLX_CameraCommParams* params = GetCommParams();
            NLX_LOG(NLX_LOG_ERROR, L"RunReset - No answer from the device at '%S' for %u s",
                    params ? params->GetAddress().GetText() : std::wstring(),
                    kSilenceWindowMs / 1000);
            return NLX_FAIL(NLX_STATUS_TIME_OUT);
        }
        GoTo(kResetPoll);
        return NLX_STATUS_OK;
    }
    if (status != NLX_STATUS_OK)
        return status;
    uint32_t bootId = 0;
    if ((status = TakeBootId(bootId)) != NLX_STATUS_OK)
        return status;
    if (bootId != m_bootId)
        return NLX_STATUS_OK;
    if (++m_unchanged > kUnchangedLimit)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    Pause(kPollPauseMs);
    GoTo(kResetPoll);
    return NLX_STATUS_OK;
}
