/*
 * Runs three step machines over a serial boot loader link: one finds a device waiting in its boot
 * loader, one loads firmware into an analog camera, one loads it into the RCU. A step either
 * creates a child message or judges the child that has just finished. Without a GoTo the next step
 * number follows, so the order of each step enum is the control flow. Both installs share the
 * transfer state of the link class: the bytes left, the packet number and the count of resends. A
 * refused transfer sets m_failed and still runs on to the finish step, which reports the failure.
 */
#include "kvxprotocol/MessageSequenceKvxQza.h"

#include <algorithm>
#include <new>

#include "camera/Camera.h"
#include "camera/CameraCommParams.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "kvxprotocol/MessageKvxQza.h"

namespace {

// Request argument 1 of the camera install must hold this code; Start refuses another value before
// it resets the camera.
constexpr uint32_t kFileCodeAnalogSoftware = 3;
// The response value of all three sequences. The model get also keeps it as its model number, so a
// change here alters both the answers and GetModel.
constexpr uint32_t kResultValue = 7;
const wchar_t kBootLoaderModelName[] = L"Quillarbor (Boot Loader)";
const wchar_t kRcuFirmwareFileName[] = L"KvxRcuFirmware.bin";
// The three probes of the model get send this same text and differ in the answer they wait for.
const char kWakeText[] = "====";

// The camera models that the serial install accepts. RunStep refuses the others with
// CAMERA_MODEL_INCORRECT before the first step, so a new model has to be added here before it can
// be loaded.
bool IsAnalogModel(int32_t model) {
    return model == 7 || model == 13 || model == 14 || model == 15 || model == 21 || model == 23;
}

// The nothrow form of new turns a failed allocation into MALLOC_FAILED with a null 'out', where
// plain new would throw through the factory.
template <class T>
NLX_Status Make(NLX_Message*& out) {
    out = new (std::nothrow) T;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

}  // namespace

// A null settings object and an empty setting both fall through to the default file name, so the
// install does not depend on the settings being loaded.
std::wstring NLX_KvxRcuFirmwarePath() {
    if (const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance())
        if (!settings->rcuFirmwareImage.value.empty())
            return settings->rcuFirmwareImage.value;
    NLX_FilePath path;
    path.SetToFile(0, kRcuFirmwareFileName);
    return path;
}

NLX_Status NLX_CreateMessageSequenceKvxQzaModelGet(int32_t, NLX_Message*& out) {
    return Make<NLX_MessageSequenceKvxQzaModelGet>(out);
}

NLX_Status NLX_CreateMessageSequenceKvxQzaSerialInstall(int32_t, NLX_Message*& out) {
    return Make<NLX_MessageSequenceKvxQzaSerialInstall>(out);
}

NLX_Status NLX_CreateMessageSequenceKvxRcuSerialInstall(int32_t, NLX_Message*& out) {
    out = new (std::nothrow) NLX_MessageSequenceKvxRcuSerialInstall;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

// ---------------------------------------------------------------- the link

NLX_Camera* NLX_MessageSequenceKvxQzaLink::Camera() const {
    // Null when the device is not a camera. The RunStep methods test this on each run, which is
    // why the steps use the pointer without a further check.
    return dynamic_cast<NLX_Camera*>(GetDevice());
}

// Both texts travel as byte arguments, so control characters can be sent and awaited as well as
// words; CreateEndOfTransmission relies on this for its single bytes.
NLX_Status NLX_MessageSequenceKvxQzaLink::CreateSendExpect(const std::string& text,
                                                           const std::string& expected,
                                                           int32_t retryLimit, const wchar_t* label,
                                                           NLX_Message*& out) {
    NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_QZA_SEND_EXPECT, out);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out->AppendRequestArgBytes(text);
    out->AppendRequestArgBytes(expected);
    // A limit of 0 leaves the message's own default in place; the probes for the "C" handshake are
    // created this way.
    if (retryLimit > 0)
        out->SetRetryLimit(retryLimit);
    out->TraceText() << label;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxQzaLink::CreateFlush(NLX_Message*& out) {
    NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_QZA_FLUSH_INPUT, out);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out->SetRetryLimit(1);
    return NLX_STATUS_OK;
}

// A 300-byte file gives blocks of 128, 128 and 44 bytes, the last one keeping 84 pad bytes behind
// the data. An empty file still gives one packet, made of padding alone, because n is 0 and the
// read is skipped.
NLX_Status NLX_MessageSequenceKvxQzaLink::CreateNextPacket(NLX_Buffer& file, NLX_Message*& out) {
    std::string block(NLX_XMODEM_BLOCK, static_cast<char>(NLX_XMODEM_PAD));
    uint32_t n = std::min(NLX_XMODEM_BLOCK, m_remaining);
    NLX_Status status = n > 0 ? file.Read(block.data(), n) : NLX_STATUS_OK;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // RewindLastPacket has to seek back by what was really read, 44 bytes for a final 44-byte
    // block and not the full 128.
    m_lastPacketSize = n;
    m_remaining -= n;
    status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_QZA_XMODEM_PACKET, out);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out->AppendRequestArgUInt(m_packet);
    out->AppendRequestArgBytes(block);
    out->SetRetryLimit(10);
    return NLX_STATUS_OK;
}

// Moves the file position and m_remaining back together, the count only once the seek has worked,
// so that the two stay in step. The next CreateNextPacket then reads the same bytes again.
NLX_Status NLX_MessageSequenceKvxQzaLink::RewindLastPacket(NLX_Buffer& file) {
    // Zero means that the last packet was padding for an empty file, so there is nothing to step
    // back over.
    if (m_lastPacketSize == 0)
        return NLX_STATUS_OK;
    NLX_Status status =
        file.SeekRead(NLX_SEEK_CURRENT, -static_cast<int32_t>(m_lastPacketSize), nullptr);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_remaining += m_lastPacketSize;
    return NLX_STATUS_OK;
}

uint32_t NLX_MessageSequenceKvxQzaLink::PacketAnswer() const {
    const NLX_Message* child = GetFirstChild();
    int32_t answer = -1;
    // A missing child or answer becomes a value that matches none of the XMODEM answer bytes, so
    // the callers handle it as an unknown answer.
    if (!child || child->GetResponseInt(0, answer) != NLX_STATUS_OK)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(answer);
}

NLX_Status NLX_MessageSequenceKvxQzaLink::TakePacketAnswer(NLX_Buffer& file, uint32_t answer,
                                                           bool& again, bool& taken) {
    again = false;
    taken = true;
    if (answer == NLX_XMODEM_ACK) {
        // The packet number moves on only here, so a block that is sent again keeps its number.
        // When no bytes remain, 'again' stays false and the caller's next step is the end of
        // transmission.
        if (m_remaining > 0) {
            ++m_packet;
            m_naks = 0;
            again = true;
        }
        return NLX_STATUS_OK;
    }
    // With 128 NAKs in a row for one block there are 128 resends; the 129th finds m_naks at 128
    // and falls through with 'taken' false.
    if (answer == NLX_XMODEM_NAK && m_naks < kNakLimit) {
        const NLX_Status rewound = RewindLastPacket(file);
        if (rewound != NLX_STATUS_OK)
            return rewound;
        ++m_naks;
        again = true;
        return NLX_STATUS_OK;
    }
    taken = false;
    return NLX_STATUS_OK;
}

// Leftover input could be read as the answer to the first packet, so the flush repeats until one
// times out. That time-out is turned into OK here, since the step would otherwise count as failed.
NLX_Status NLX_MessageSequenceKvxQzaLink::FlushDone(int32_t flushStep) {
    const NLX_Status status = ChildStatus();
    if (status == NLX_STATUS_OK)
        GoTo(flushStep);
    return status == NLX_STATUS_TIME_OUT || status == NLX_STATUS_OK ? NLX_STATUS_OK : status;
}

// XMODEM closes a transfer with one EOT byte, which the receiver confirms with ACK. The camera
// install passes a retry limit of 1, the RCU install 3.
NLX_Status NLX_MessageSequenceKvxQzaLink::CreateEndOfTransmission(int32_t retryLimit,
                                                                  NLX_Message*& out) {
    return CreateSendExpect(std::string(1, static_cast<char>(NLX_XMODEM_EOT)),
                            std::string(1, static_cast<char>(NLX_XMODEM_ACK)), retryLimit,
                            L"<EndOfTransmission>", out);
}

int32_t NLX_MessageSequenceKvxQzaLink::Percent() const {
    // An empty file counts as complete, which also keeps a zero divisor out of the division below.
    if (m_fileSize == 0)
        return 100;
    // The product is formed in 64 bits because 100 times a count above about 42 million overflows
    // 32 bits. The share still open is rounded down, so progress is rounded up: 872 of 1000 bytes
    // left gives 87, which makes 13 percent.
    return 100 - static_cast<int32_t>(uint64_t{m_remaining} * 100u / m_fileSize);
}

// ---------------------------------------------------------------- model get

namespace {
// Each question is directly followed by its answer step, so a probe that fails falls through to
// the next question.
enum ModelGetStep : int32_t {
    kAskHandshake = 1,
    kHandshakeAnswered,
    kAskBootLoader,
    kBootLoaderAnswered,
    kAskFirmwareProblem,
    kFirmwareProblemAnswered,
    kModelFound,
};
}  // namespace

NLX_Status NLX_MessageSequenceKvxQzaModelGet::RunStep() {
    if (!GetCommParams() || !Camera())
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER)});
    return RunLoggedSteps(L"RunGetModel step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

// Asks the three questions in turn and jumps to kModelFound at the first one that is answered.
NLX_Status NLX_MessageSequenceKvxQzaModelGet::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    switch (step) {
        case kAskHandshake:
            return out.Send(
                CreateSendExpect(kWakeText, "C", 0, L"<QueryBootloaderHandshake>", child));
        case kAskBootLoader:
            return out.Send(
                CreateSendExpect(kWakeText, "-SEND FILE NOW-", 6, L"<QueryBootloader>", child));
        case kAskFirmwareProblem:
            return out.Send(CreateSendExpect(kWakeText, "\r\n\nFIRMWARE PROBLEM", 0,
                                             L"<QueryFirmwareProblem>", child));
        case kHandshakeAnswered:
        case kBootLoaderAnswered:
        case kFirmwareProblemAnswered: {
            const NLX_Status status = ChildStatus();
            // A failed probe is not an error while another question is left. Only the third one
            // passes its status on, as nothing follows it.
            if (status != NLX_STATUS_OK)
                return step == kFirmwareProblemAnswered ? status : NLX_STATUS_OK;
            // This sequence takes over the address under which the child got its answer.
            SetAddress(GetFirstChild()->GetEffectiveAddress());
            GoTo(kModelFound);
            return NLX_STATUS_OK;
        }
        case kModelFound:
            return Found(out);
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

// Gives the camera object the boot loader's name as its model description. Old response values are
// cleared first, so a successful run leaves exactly one.
NLX_Status NLX_MessageSequenceKvxQzaModelGet::Found(StepOutcome& out) {
    m_model = static_cast<int32_t>(kResultValue);
    m_modelName = kBootLoaderModelName;
    Camera()->SetModelDescription(m_modelName);
    ClearResponseValues();
    const NLX_Status status = AppendResponseUInt(kResultValue);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return out.Finish();
}

// ---------------------------------------------------------------- camera install

namespace {
// The numbering matters twice: a step without GoTo runs on to the next entry, and the two search
// answers go back with step - 1, so they must stay right behind their search steps.
enum InstallStep : int32_t {
    kStart = 1,
    kResetDone,
    kSwitchToBootLoader,
    kAskReceiver,
    kReceiverAnswered,
    kFlush,
    kFlushDone,
    kSendPacket,
    kPacketAnswered,
    kEndOfTransmission,
    kTransferEnded,
    kSearchCohu,
    kCohuAnswered,
    kSearchPelcoD,
    kPelcoDAnswered,
    kSearchBootLoader,
    kBootLoaderFound,
    kFinish,
};
}  // namespace

// Children are stopped first, so that none is still running while the members go away. The
// helper's result is an owning pointer, so dropping it frees a buffer that Start has not moved
// into m_file.
NLX_MessageSequenceKvxQzaSerialInstall::~NLX_MessageSequenceKvxQzaSerialInstall() {
    CancelChildrenAndWait();
    NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 2);  // a run that never took it
}

NLX_Status NLX_MessageSequenceKvxQzaSerialInstall::RunStep() {
    if (!GetCommParams() || !Camera())
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER)});
    // The model is tested only at step 0, so a change of the stored model during the install
    // cannot stop it halfway.
    if (GetStep() == 0 && !IsAnalogModel(Camera()->GetCameraModel()))
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_CAMERA_MODEL_INCORRECT)});
    return RunLoggedSteps(L"Quillarbor Firmware Serial Install step",
                          [this](int32_t step, StepOutcome& out) {
                              const NLX_Status status = Perform(step, out);
                              // After a failed step the camera object returns to the protocol it
                              // had before the install. A successful run keeps the protocol under
                              // which the camera was found.
                              if (status != NLX_STATUS_OK)
                                  RestoreProtocol();
                              return status;
                          });
}

// m_savedProtocol is -1 until Start has read it, so a failure before that point leaves the
// protocol alone.
void NLX_MessageSequenceKvxQzaSerialInstall::RestoreProtocol() {
    NLX_Camera* camera = Camera();
    if (m_savedProtocol >= 0 && camera->GetProtocol() != m_savedProtocol)
        camera->SetProtocol(static_cast<NLX_eMessageProtocol>(m_savedProtocol));
}

NLX_Status NLX_MessageSequenceKvxQzaSerialInstall::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = NLX_STATUS_OK;
    bool again = false;
    switch (step) {
        case kStart:
            return Start(out);
        case kResetDone:
            status = ChildStatus();
            // A camera that restarts may not answer the reset, so a time-out counts as done.
            return status == NLX_STATUS_TIME_OUT ? NLX_STATUS_OK : status;
        case kSwitchToBootLoader:
            return Camera()->SetProtocol(NLX_PROTOCOL_KVX_SERIAL_INSTALL);
        case kAskReceiver:
            return out.Send(CreateSendExpect(kWakeText, "C", 0, L"Start Download", child));
        case kReceiverAnswered:
            if ((status = Handshake(again)) != NLX_STATUS_OK)
                return status;
            if (again)
                GoTo(kAskReceiver);
            return NLX_STATUS_OK;
        case kFlush:
            SetProgressStepId(NLX_KVX_STAGE_OPENING);
            return out.Send(CreateFlush(child));
        case kFlushDone:
            return FlushDone(kFlush);
        case kSendPacket:
            // The packet is created before the progress is set, since it lowers m_remaining and
            // Percent reads that. The percentage therefore includes the block about to be sent.
            if ((status = CreateNextPacket(*m_file, child)) != NLX_STATUS_OK)
                return status;
            SetProgressStepId(NLX_KVX_STAGE_WRITING);
            SetProgress(Percent());
            return out.Send(NLX_STATUS_OK);
        case kPacketAnswered:
            if ((status = CheckPacket(again)) != NLX_STATUS_OK)
                return status;
            if (again)
                GoTo(kSendPacket);
            return NLX_STATUS_OK;
        case kEndOfTransmission:
            return out.Send(CreateEndOfTransmission(1, child));
        case kTransferEnded:
            // After a good transfer the camera is searched for under its own protocols, beginning
            // with the next step. After a failed one it is looked for in its boot loader.
            if (m_failed)
                GoTo(kSearchBootLoader);
            return NLX_STATUS_OK;
        case kSearchCohu:
            return SearchWith(NLX_PROTOCOL_COHU, L"Cohu", out);
        case kSearchPelcoD:
            return SearchWith(NLX_PROTOCOL_PELCO_D, L"Pelco-D", out);
        case kCohuAnswered:
        case kPelcoDAnswered:
            if ((status = CheckSearch(again)) != NLX_STATUS_OK)
                return status;
            // The search step lies one number below its answer, so this repeats the same protocol
            // at the baud rate that CheckSearch has just selected.
            if (again)
                GoTo(step - 1);
            return NLX_STATUS_OK;
        case kSearchBootLoader:
            NLX_LOG(NLX_LOG_INFO,
                    L"SerInst - Failed install; attempting to find the device using KVX Serial "
                    L"Install");
            Camera()->SetProtocol(NLX_PROTOCOL_KVX_SERIAL_INSTALL);
            return out.Send(NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_MODEL_GET, child));
        case kBootLoaderFound:
            if ((status = CheckBootLoaderSearch(again)) != NLX_STATUS_OK)
                return status;
            if (again)
                GoTo(kSearchBootLoader);
            return NLX_STATUS_OK;
        case kFinish:
            return Finish(out);
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

// Takes the file before it checks anything, so that m_file owns the buffer on the error paths too.
// A camera on Pelco D, Cohu or Pelco P is then reset; one already on the boot loader link skips
// both the reset and the protocol switch.
NLX_Status NLX_MessageSequenceKvxQzaSerialInstall::Start(StepOutcome& out) {
    uint32_t fileCode = 0;
    m_file = NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 2);
    if (GetRequestArgUInt(1, fileCode) != NLX_STATUS_OK || fileCode != kFileCodeAnalogSoftware)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!m_file)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Camera* camera = Camera();
    // Read before the install changes the protocol; from here on RestoreProtocol can bring it
    // back.
    m_savedProtocol = camera->GetProtocol();
    switch (m_savedProtocol) {
        case NLX_PROTOCOL_PELCO_D:
        case NLX_PROTOCOL_COHU:
        case NLX_PROTOCOL_PELCO_P: {
            NLX_Message*& child = out.result.nextChild;
            NLX_Status status = NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_RESET, 0, child);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            child->SetRetryLimit(6);
            SetProgressStepId(NLX_KVX_STAGE_REBOOTING);
            SetProgress(1);
            return out.Send(NLX_STATUS_OK);
        }
        case NLX_PROTOCOL_KVX_SERIAL_INSTALL:
            GoTo(kAskReceiver);
            return NLX_STATUS_OK;
        default:
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
}

NLX_Status NLX_MessageSequenceKvxQzaSerialInstall::Handshake(bool& again) {
    again = false;
    const NLX_Status status = ChildStatus();
    if (status == NLX_STATUS_TIME_OUT) {
        // The receiver may still be starting: ask again within the window,
        // then go on as if it had answered.
        bool inWindow = false;
        const NLX_Status paused =
            PauseInWindow(kReceiverAnswered, kHandshakeWindowMs, kHandshakePauseMs, inWindow);
        if (paused != NLX_STATUS_OK)
            return NLX_FAIL(paused);
        again = inWindow;
    } else if (status != NLX_STATUS_OK) {
        return status;
    }
    // The file is measured only on the run that moves on to the transfer. m_remaining must equal
    // m_fileSize when the first packet is created.
    if (!again) {
        m_file->GetReadAvailable(m_fileSize);
        m_remaining = m_fileSize;
    }
    return NLX_STATUS_OK;
}

// Chooses between the next block, a resend and giving up. A time-out or a refusal sets m_failed
// and returns OK, so that the search for the boot loader still runs; other child errors end the
// install here.
NLX_Status NLX_MessageSequenceKvxQzaSerialInstall::CheckPacket(bool& again) {
    again = false;
    const NLX_Status status = ChildStatus();
    if (status == NLX_STATUS_TIME_OUT) {
        NLX_LOG(NLX_LOG_ERROR, L"SerInst - Error while downloading file: %S; %d bytes remaining",
                std::wstring(NLX_StatusName(status)), m_remaining);
        // With no bytes left the final block has already gone out, so silence is not counted as a
        // failure. The search that follows shows whether the camera came back.
        if (m_remaining > 0)
            m_failed = true;
        else
            NLX_LOG(NLX_LOG_INFO, L"SerInst - Last packet was sent; ignoring timeout");
        return NLX_STATUS_OK;
    }
    if (status != NLX_STATUS_OK)
        return status;
    const uint32_t answer = PacketAnswer();
    bool taken = false;
    const NLX_Status moved = TakePacketAnswer(*m_file, answer, again, taken);
    if (moved != NLX_STATUS_OK || taken)
        return moved;
    // TakePacketAnswer handles a NAK itself until kNakLimit is reached, so one that arrives here
    // means the resends are used up.
    if (answer == NLX_XMODEM_NAK) {
        NLX_LOG(NLX_LOG_ERROR, L"SerInst - Cancelling install due to excessive retry count %d",
                m_naks);
        m_failed = true;
    } else if (answer == NLX_XMODEM_CAN) {
        NLX_LOG(NLX_LOG_ERROR,
                L"SerInst - Serial install received cancellation response from device; "
                L"cancelling install");
        m_failed = true;
    } else {
        NLX_LOG(NLX_LOG_ERROR,
                L"SerInst - Serial install received unknown response %u from device; cancelling "
                L"install",
                answer);
        m_failed = true;
    }
    return NLX_STATUS_OK;
}

// The protocol is set only when it differs, so a repeat at another baud rate neither sets nor logs
// it again.
NLX_Status NLX_MessageSequenceKvxQzaSerialInstall::SearchWith(NLX_eMessageProtocol protocol,
                                                              const wchar_t* name,
                                                              StepOutcome& out) {
    NLX_Camera* camera = Camera();
    if (camera->GetProtocol() != protocol) {
        NLX_LOG(NLX_LOG_INFO, L"SerInst - Attempting to find the device using %S",
                std::wstring(name));
        camera->SetProtocol(protocol);
    }
    return out.Send(
        NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_MODEL_GET, out.result.nextChild));
}

// Tries Cohu for as long as NextBaudRate finds another rate, then Pelco D in the same way, then
// starts the round again. A camera that answers ends the search at once with a jump to kFinish.
NLX_Status NLX_MessageSequenceKvxQzaSerialInstall::CheckSearch(bool& again) {
    again = false;
    const bool cohu = GetStep() == kCohuAnswered;
    if (ChildStatus() == NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_INFO, L"SerInst - Device found using %S",
                std::wstring(cohu ? L"Cohu" : L"Pelco-D"));
        GoTo(kFinish);
        return NLX_STATUS_OK;
    }
    NLX_CameraLinkParams* link = Camera()->GetLinkParams();
    if (link && link->NextBaudRate() == NLX_STATUS_OK) {
        again = true;
        return NLX_STATUS_OK;
    }
    if (cohu)
        return NLX_STATUS_OK;  // on to Pelco D
    NLX_LOG(NLX_LOG_ERROR, L"SerInst - Device not found using Cohu or Pelco-D protocols");
    // The counter runs from 0 to 10, so the first round is followed by up to ten more before the
    // search gives up.
    if (m_searchRetries < kSearchRetryLimit) {
        NLX_LOG(NLX_LOG_INFO, L"SerInst - Retrying attempt to find device %d", m_searchRetries);
        ++m_searchRetries;
        GoTo(kSearchCohu);
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_ERROR, L"SerInst - Cancelling device search due to excessive retries: %d",
            m_searchRetries);
    ++m_searchRetries;
    // Makes Finish report a time-out, which tells a lost camera from a failed transfer.
    m_notFound = true;
    GoTo(kFinish);
    return NLX_STATUS_OK;
}

// Comes after a failed transfer, so finding the boot loader does not turn the install into a
// success: m_failed is still set and Finish returns OPERATION_FAILED. The retry counter is shared
// with CheckSearch, but one run uses just one of the two searches.
NLX_Status NLX_MessageSequenceKvxQzaSerialInstall::CheckBootLoaderSearch(bool& again) {
    again = false;
    if (ChildStatus() == NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_INFO, L"SerInst - Device found using KVX Serial Install");
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_ERROR, L"SerInst - Device not found using KVX Serial Install protocol");
    if (m_searchRetries < kSearchRetryLimit) {
        NLX_LOG(NLX_LOG_INFO,
                L"SerInst - Retrying attempt to find device using KVX Serial Install %d",
                m_searchRetries);
        ++m_searchRetries;
        again = true;
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_ERROR, L"SerInst - Cancelling device search due to excessive retries: %d",
            m_searchRetries);
    ++m_searchRetries;
    return NLX_STATUS_OK;
}

// The response value is set before the outcome is decided, so a failed install carries it too.
NLX_Status NLX_MessageSequenceKvxQzaSerialInstall::Finish(StepOutcome& out) {
    ClearResponseValues();
    AppendResponseUInt(kResultValue);
    if (m_failed || m_notFound) {
        NLX_LOG(NLX_LOG_ERROR, L"Quillarbor Firmware Serial Install step %d. --- Failure", kFinish);
        // A transfer that went through but whose camera never answered again
        // is not a success either.
        return NLX_FAIL(m_failed ? NLX_STATUS_OPERATION_FAILED : NLX_STATUS_TIME_OUT);
    }
    NLX_LOG(NLX_LOG_INFO, L"Quillarbor Firmware Serial Install step %d. --- Success", kFinish);
    SetProgressStepId(NLX_KVX_STAGE_COMPLETE);
    return out.Finish();
}

// ---------------------------------------------------------------- RCU install

namespace {
// The order carries the flow here as well. No search follows the transfer, so kRcuEnded leads
// straight to kRcuFinish.
enum RcuStep : int32_t {
    kRcuOpen = 1,
    kRcuMenu,
    kRcuMenuAnswered,
    kRcuDownloadMode,
    kRcuDownloadModeAnswered,
    kRcuWaitMode,
    kRcuWaitModeAnswered,
    kRcuStartDownload,
    kRcuStartAnswered,
    kRcuFlush,
    kRcuFlushDone,
    kRcuSendPacket,
    kRcuPacketAnswered,
    kRcuEndOfTransmission,
    kRcuEnded,
    kRcuFinish,
};
}  // namespace

NLX_Status NLX_MessageSequenceKvxRcuSerialInstall::RunStep() {
    if (!GetCommParams() || !Camera())
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER)});
    return RunLoggedSteps(L"KVX RCU Serial Install step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

// Runs as the first step, so a missing or unreadable file ends the install before the RCU's menu
// is entered.
NLX_Status NLX_MessageSequenceKvxRcuSerialInstall::Open() {
    const std::wstring path = NLX_KvxRcuFirmwarePath();
    NLX_LOG(NLX_LOG_DEV, L"Opening RCU Firmware File %S", path);
    NLX_Status status = m_file.Open(path, NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING);
    if (status == NLX_STATUS_OK)
        status = m_file.GetReadAvailable(m_fileSize);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_remaining = m_fileSize;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxRcuSerialInstall::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = NLX_STATUS_OK;
    bool again = false;
    switch (step) {
        case kRcuOpen:
            return Open();
        case kRcuMenu:
            return out.Send(
                CreateSendExpect("\n", "Enter your choice now:", 1, L"Enter RCU Menu", child));
        case kRcuDownloadMode:
            return out.Send(CreateSendExpect("2",
                                             "   Q to Quit    C to initiate download sequence:", 1,
                                             L"Set RCU to Dowload Mode", child));
        case kRcuWaitMode:
            return out.Send(CreateSendExpect("c", "KVX:", 1, L"Wait for RCU Download Mode", child));
        case kRcuStartDownload:
            // The receiver takes a while to get ready for the start.
            if (!m_startPaused) {
                // This step runs twice: first to set the flag and pause, then to send. Without the
                // GoTo the sequence would move on to kRcuStartAnswered with no request sent, and
                // without the flag it would pause again and again.
                m_startPaused = true;
                Pause(kDownloadPauseMs);
                GoTo(kRcuStartDownload);
                return NLX_STATUS_OK;
            }
            // The expected text ends in the C with which an XMODEM receiver asks for a transfer
            // with CRC, so a match means that the prompt and the first request have both arrived.
            return out.Send(CreateSendExpect("=", "-SEND FILE NOW-C", 3, L"Start Download", child));
        case kRcuMenuAnswered:
        case kRcuDownloadModeAnswered:
        case kRcuWaitModeAnswered:
        case kRcuStartAnswered:
            // The menu has to be walked in order, so an answer step that fails ends the install
            // instead of going on to the next entry.
            return ChildStatus();
        case kRcuFlush:
            return out.Send(CreateFlush(child));
        case kRcuFlushDone:
            return FlushDone(kRcuFlush);
        case kRcuSendPacket:
            if ((status = CreateNextPacket(m_file, child)) != NLX_STATUS_OK)
                return status;
            LogPercent();
            return out.Send(NLX_STATUS_OK);
        case kRcuPacketAnswered:
            if ((status = CheckPacket(again)) != NLX_STATUS_OK)
                return status;
            if (again)
                GoTo(kRcuSendPacket);
            return NLX_STATUS_OK;
        case kRcuEndOfTransmission:
            return out.Send(CreateEndOfTransmission(3, child));
        case kRcuEnded:
            status = ChildStatus();
            // A missing ACK for the end of transmission is accepted; m_failed alone then decides
            // the result in the next step.
            return status == NLX_STATUS_TIME_OUT ? NLX_STATUS_OK : status;
        case kRcuFinish:
            ClearResponseValues();
            AppendResponseUInt(kResultValue);
            if (m_failed) {
                NLX_LOG(NLX_LOG_MSG_SEQ, L"KVX RCU Serial Install step %d. --- Failure", step);
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
            NLX_LOG(NLX_LOG_MSG_SEQ, L"KVX RCU Serial Install step %d. --- Success", step);
            return out.Finish();
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

// Logs a change of percentage, not each packet: in a 100000-byte file one percent is 1000 bytes,
// or about eight blocks. A resent block gives the same percentage and adds no line.
void NLX_MessageSequenceKvxRcuSerialInstall::LogPercent() {
    const int32_t percent = Percent();
    if (percent == m_loggedPercent)
        return;
    m_loggedPercent = percent;
    NLX_LOG(NLX_LOG_INFO, L"Downloading software %d percent (%d/%d bytes)", percent,
            m_fileSize - m_remaining, m_fileSize);
}

// A time-out is returned as an error even for the last block, unlike in the camera install.
// Refusals set m_failed and let the transfer be closed first.
NLX_Status NLX_MessageSequenceKvxRcuSerialInstall::CheckPacket(bool& again) {
    again = false;
    const NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    const uint32_t answer = PacketAnswer();
    bool taken = false;
    const NLX_Status moved = TakePacketAnswer(m_file, answer, again, taken);
    if (moved != NLX_STATUS_OK || taken)
        return moved;
    // A cancel, an unknown answer or too many resends: the transfer is ended
    // and the install fails.
    NLX_LOG(NLX_LOG_ERROR, L"RCU - Cancelling install on answer %u after %d resends", answer,
            m_naks);
    m_failed = true;
    return NLX_STATUS_OK;
}
