/*
 * Carries out the camera operations that need several exchanges over Pelco D or Pelco P: resets,
 * protocol and address changes, tours, menu moves and picture settings. Each RunStep is a loop
 * over numbered steps: returning Next(child) hands over one message, and the following call picks
 * up at the next step, while continue goes on to the next step at once. SetStep(n) makes n + 1 the
 * next step, which is how steps are skipped or repeated. Locals do not survive an exchange, so
 * whatever a later step needs is kept in a member or read again from the request. The changes that
 * can leave the link out of touch with the unit go on to query it again before they report
 * success.
 */
#include "protocols-cohu-pelco-ntcip/pelco/MessageSequencePelcoDOperations.h"

#include <algorithm>

#include "camera/Camera.h"
#include "comms/CameraCommParams.h"
#include "comms/IoHandleSocket.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"
#include "protocols-cohu-pelco-ntcip/pelco/PelcoDCodes.h"

namespace {

// The extended command takes two arguments, a command word and a data word; the standard command
// takes all four bytes packed in one argument.
constexpr int32_t kExtended = NLX_MESSID_PELCO_EXTENDED_COMMAND;
constexpr int32_t kStandard = NLX_MESSID_PELCO_STANDARD_COMMAND_4003;
// RetryWindow and the address change both use this timer number, so one sequence can run only one
// such window at a time.
constexpr int32_t kRetryTimer = 1;

// A null device counts as not Pelco P.
bool IsPelcoP(const NLX_MessageDevice* device) {
    return device && device->GetMessageProtocol() == NLX_PROTOCOL_PELCO_P;
}

}  // namespace

// ---------------------------------------------------------------- shared

NLX_Status NLX_MessageSequencePelcoDOperation::MakeConfigurationQuery(NLX_Message*& child) {
    // The answer is read later with GetResponseInt(0), and a set command has to be built from it,
    // because that command writes the whole configuration and not single bits.
    NLX_Status status = MakeChild2(kExtended, 0x0045, 0x0045, child);
    if (status == NLX_STATUS_OK)
        child->TraceText() << L"<QueryConfigurationByte>";
    return status;
}

// Address and configuration travel in one data word, so a caller changing one must pass the
// present value of the other. The address fills the high byte and the low seven bits of the
// configuration the low byte: address 5 with configuration 0x02 gives 0x0502. Bit 7 of the
// configuration is dropped.
NLX_Status NLX_MessageSequencePelcoDOperation::MakeConfigurationSet(uint32_t address,
                                                                    uint32_t configuration,
                                                                    NLX_Message*& child) {
    // Checked before the child is made, so this failure leaves no child behind.
    const NLX_CameraCommParams* params = GetCommParams();
    if (!params)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Status status =
        MakeChild2(kExtended, 0x000F, ((address & 0xFF) << 8) | (configuration & 0x7F), child);
    if (status != NLX_STATUS_OK)
        return status;
    // Every unit takes the broadcast; a Pelco P frame carries it as 254.
    NLX_Address broadcast = params->GetAddress();
    // Only the device address is replaced, and on a local copy; the rest of the link's address
    // goes into the child as it stands, and the link's own settings are not touched.
    broadcast.SetDeviceAddress(IsPelcoP(GetDevice()) ? 255 : 254);
    child->SetAddressOverride(broadcast);
    return NLX_STATUS_OK;
}

// The codes occupy bits 1 and 2 of the configuration byte. For a protocol with no code the result
// is false and both outputs are left as they were, so the caller must test the result before using
// them.
bool NLX_MessageSequencePelcoDOperation::ProtocolBits(int32_t protocol, uint32_t& bits,
                                                      const wchar_t*& name) {
    switch (protocol) {
        case NLX_PROTOCOL_PELCO_D:
            bits = 0x00;
            name = L"<PelcoD>";
            return true;
        case NLX_PROTOCOL_PELCO_P:
            bits = 0x02;
            name = L"<PelcoP>";
            return true;
        case NLX_PROTOCOL_COHU:
            bits = 0x04;
            name = L"<Cohu>";
            return true;
        case NLX_PROTOCOL_JAVELIN:
            bits = 0x06;
            name = L"<Javelin>";
            return true;
        default:
            return false;
    }
}

// Ties the base class's window to this file's timer, so callers give only the limit and the pause.
NLX_Status NLX_MessageSequencePelcoDOperation::RetryWindow(uint32_t limitMs, int pauseMs,
                                                           bool& again) {
    return NLX_MessageSequenceCohuPelco::RetryWindow(kRetryTimer, limitMs, pauseMs, again);
}

// ---------------------------------------------------------------- settings reset

NLX_Status NLX_MessageSequencePelcoDCameraSettingsReset::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Settings Reset step %d", step);
        NLX_Camera* camera = Camera();
        if (!camera)
            return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                // -1 means nothing is saved yet. The protocol is recorded before step 3 can begin
                // trying others, so LookAgain is given the one the link really started with.
                if (m_savedProtocol == -1)
                    m_savedProtocol = camera->GetProtocol();
                int32_t type = 0;
                status = GetRequestArgInt(0, type);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // Type 0 is the only reset this command can express; another type is refused
                // before anything is sent.
                if (type != 0) {
                    NLX_LOG(NLX_LOG_ERROR, L"Unsupported settings reset type %d", type);
                    return Fail(NLX_STATUS_INVALID_PARAMETER);
                }
                status = MakeChild2(kExtended, 0x0029, 0, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<ResetCameraSettings>";
                return Next(child);
            }
            case 2:
                status = GetStatus();
                // A time-out is accepted because a unit that is resetting may not answer. Whether
                // it came back is decided by the model get, not by this status.
                if (status != NLX_STATUS_OK && status != NLX_STATUS_TIME_OUT)
                    return Fail(status);
                continue;
            case 3:
                // The trial protocol is settled before the model get is sent, so that the query
                // goes out under it. m_tryingProtocol carries the state of the trials from one
                // round to the next.
                NextTrialProtocol(*camera, m_tryingProtocol);
                return SendModelGet();
            default: {
                bool again = false;
                // Examines the model get. While the window is open and the unit has not answered
                // as wanted, again is true and the loop carries on; success is reported only when
                // again is false.
                if ((status = LookAgain(500, 2, m_savedProtocol, again)) != NLX_STATUS_OK)
                    return Fail(status);
                if (again)
                    continue;
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Settings Reset step %d. --- Success", step);
                return Finish();
            }
        }
    }
}

// ---------------------------------------------------------------- protocol

NLX_Status NLX_MessageSequencePelcoDCommProtocolSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetCommProtocol step %d", step);
        NLX_Camera* camera = Camera();
        if (!camera)
            return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        int32_t protocol = 0;
        switch (step) {
            case 1:
                // Kept so that LookAgain can be told which protocol to return to; step 4
                // overwrites the camera's own record.
                m_startProtocol = camera->GetProtocol();
                status = MakeConfigurationQuery(child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 2: {
                int32_t value = 0;
                // Unlike the resets, a time-out fails here: without the present configuration byte
                // the set command would write invented values over the unit's other settings.
                status = GetStatus();
                if (status == NLX_STATUS_OK)
                    status = GetResponseInt(0, value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                m_configuration = static_cast<uint32_t>(value);
                continue;
            }
            case 3: {
                uint32_t bits = 0;
                const wchar_t* name = nullptr;
                status = GetRequestArgInt(0, protocol);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                if (!ProtocolBits(protocol, bits, name))
                    return Fail(NLX_STATUS_INVALID_PARAMETER);
                // Clears bits 1, 2 and 7, then puts in the new protocol's code, leaving the other
                // settings alone. A byte of 0x8B becomes 0x09 after the mask and, for Cohu, 0x0D
                // with its code 0x04.
                const uint32_t configuration = (m_configuration & ~0x86u) | bits;
                // The unit's present address is sent back unchanged, since the same data word also
                // sets the address.
                status = MakeConfigurationSet(static_cast<uint32_t>(DeviceAddress()), configuration,
                                              child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<SetCommProtocol>" << name;
                return Next(child);
            }
            case 4: {
                // When the link keeps its protocol on the network, the camera's record must stay
                // as it is, so the operation ends here without the model get.
                if (KeepsProtocolOnNetwork()) {
                    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetCommProtocol step %d. --- Success.", step);
                    return Finish();
                }
                // Step 3 returned after sending, so its local value is gone and the argument is
                // read again. Its status needs no test, because step 3 got past the same read.
                GetRequestArgInt(0, protocol);
                // Has to come before the model get in step 5, which must speak the protocol the
                // unit has just been told to use.
                camera->SetProtocol(static_cast<NLX_eMessageProtocol>(protocol));
                continue;
            }
            case 5:
                return SendModelGet();
            case 6: {
                // Not without limit: the unit gets the window the resets give
                // it, then the link goes back to where it started.
                bool again = false;
                if ((status = LookAgain(1000, 4, m_startProtocol, again)) != NLX_STATUS_OK)
                    return Fail(status);
                // The flag again is not tested: the loop takes whichever step the sequence now
                // stands at, and reaching step 7 means success.
                continue;
            }
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetCommProtocol step %d. --- Success.", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- image stabilisation

NLX_Status NLX_MessageSequencePelcoDImageStabilizationSet::RunStep() {
    // Mode 0 is off, 1 is on at 10 Hz and 2 is on at 5 Hz. Off takes one command, 80. The other
    // modes take two, 81 to switch on and then 83 or 82 for the frequency, with a pause after each
    // command.
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Image Stabilization Set step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                // Kept in a member because step 4 needs the mode again after the first exchange.
                status = GetRequestArgInt(0, m_mode);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 2: {
                if (m_mode < 0 || m_mode > 2) {
                    NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Unknown EIS mode: %d", m_mode);
                    return Fail(NLX_STATUS_COM_MESSAGE_BAD);
                }
                status = MakeChild2(kExtended, 0x0003, m_mode == 0 ? 80 : 81, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << (m_mode == 0 ? L"<SetEIS=OFF>" : L"<SetEIS=ON>");
                return Next(child);
            }
            // Both commands are checked the same way, and the pause follows only a good status.
            // Step 3 therefore holds the frequency command back until the switching on has had
            // time to act.
            case 3:
            case 5:
                status = GetStatus();
                if (status == NLX_STATUS_OK)
                    status = Pause(2000);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 4:
                if (m_mode == 0) {
                    // Off has no frequency to set, so the next step is 6, which finishes.
                    SetStep(5);
                    continue;
                }
                status = MakeChild2(kExtended, 0x0003, m_mode == 1 ? 83 : 82, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << (m_mode == 1 ? L"<SetEISFreq=10Hz>" : L"<SetEISFreq=5Hz>");
                return Next(child);
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Image Stabilization Set step %d. --- Success", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- menu

namespace {

// One menu key as a whole standard command, with command 1 in the highest byte. Left, 0x00040A00,
// has 0x04 in command 2 and 0x0A in data 1; up, 0x0008000A, has its 0x0A in data 2 instead.
struct MenuMove {
    uint32_t word;  // command 1, command 2, data 1, data 2
    const wchar_t* trace;
};

// The request's direction is the index here: 0 left, 1 right, 2 up, 3 down, 4 enter, 5 escape.
// Reordering the rows would change what existing requests do.
const MenuMove kMenuMoves[] = {
    {0x00040A00, L"<OnScreenMenuLeft>"},  {0x00020A00, L"<OnScreenMenuRight>"},
    {0x0008000A, L"<OnScreenMenuUp>"},    {0x0010000A, L"<OnScreenMenuDown>"},
    {0x03000000, L"<OnScreenMenuEnter>"}, {0x04000000, L"<OnScreenMenuEscape>"},
};

}  // namespace

// A key press is a pair of commands: step 1 sends the move and step 3 the stop, which is the same
// standard command with all four bytes zero. Both go through one piece of code, so word and trace
// start out as the stop and only step 1 replaces them.
NLX_Status NLX_MessageSequencePelcoDMenuMove::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"MenuMove step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
            case 3: {
                uint32_t word = 0;
                const wchar_t* trace = L"<OnScreenMenuStop>";
                if (step == 1) {
                    int32_t direction = 0;
                    status = GetRequestArgInt(0, direction);
                    if (status != NLX_STATUS_OK)
                        return Fail(status);
                    // Guards the table lookup below; the limit follows the table's size when rows
                    // are added.
                    if (direction < 0 || direction >= static_cast<int32_t>(std::size(kMenuMoves))) {
                        NLX_LOG(NLX_LOG_ERROR, L"Pelco D - Unknown menu movement command %d",
                                direction);
                        return Fail(NLX_STATUS_INVALID_PARAMETER);
                    }
                    word = kMenuMoves[direction].word;
                    trace = kMenuMoves[direction].trace;
                }
                status = MakeChild1(kStandard, word, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << trace;
                // Applies to the move and to the stop alike, as both steps pass here.
                if (GetCameraModel() == 8)
                    child->SetRetryLimit(1);
                return Next(child);
            }
            case 2:
            case 4:
                status = GetStatus();
                // A time-out does not end the sequence, so a move that got no answer is still
                // followed by its stop.
                if (status != NLX_STATUS_OK && status != NLX_STATUS_TIME_OUT)
                    return Fail(status);
                continue;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"MenuMove step %d. --- Success.", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- multi-drop address

NLX_Status NLX_MessageSequencePelcoDMultiDropIDSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetMultiDropID step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                int32_t address = 0;
                status = GetRequestArgInt(0, address);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // An address out of range is moved to the nearest end and not refused: 0 becomes 1
                // and 300 becomes 254. The later steps use this clamped value, not the request's.
                m_change.newAddress = std::clamp(address, 1, 254);
                status = MakeConfigurationQuery(child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            case 2: {
                int32_t value = 0;
                status = GetStatus();
                if (status == NLX_STATUS_OK)
                    status = GetResponseInt(0, value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // Sent back with the new address in step 3, since one data word sets both; that is
                // why the query must succeed before anything is changed.
                m_configuration = static_cast<uint32_t>(value);
                continue;
            }
            case 3:
                // Must be noted before step 4 moves the link to the new address, after which
                // DeviceAddress would no longer give the old one.
                m_change.oldAddress = DeviceAddress();
                status = MakeConfigurationSet(static_cast<uint32_t>(m_change.newAddress),
                                              m_configuration, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<AddressSet><" << m_change.newAddress << L">";
                return Next(child);
            case 4:
                status = GetStatus();
                // The unit may already have moved to its new address and leave this command
                // unanswered, so a time-out still goes on to the new address.
                if (status != NLX_STATUS_OK && status != NLX_STATUS_TIME_OUT)
                    return Fail(status);
                UseDeviceAddress(m_change.newAddress);
                continue;
            default:
                // Steps 5 and up belong to the base class, which gets 5 as its first step and both
                // addresses in m_change. A step added above must shift that number too.
                return FollowAddressChange(step, 5, kRetryTimer, m_change);
        }
    }
}

// ---------------------------------------------------------------- reset

NLX_Status NLX_MessageSequencePelcoDReset::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunReset step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                // After a restart the unit can no longer be taken to stand at the preset last
                // recalled. The reset is sent even when there is no camera object to update.
                if (NLX_Camera* camera = Camera())
                    camera->ResetCurrentPreset();
                // The same command word as the configuration set, but with zero data and no
                // address override, so it goes to this unit alone.
                status = MakeChild2(kExtended, 0x000F, 0, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<Reset>";
                return Next(child);
            case 2:
                continue;  // a unit that resets may not answer
            case 3: {
                uint32_t wait = 0;
                // Waiting for the unit is optional: a missing, unreadable or zero argument ends
                // the operation as soon as the reset has been sent.
                if (GetRequestArgCount() == 0 || GetRequestArgUInt(0, wait) != NLX_STATUS_OK ||
                    wait == 0) {
                    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunReset step %d. --- Success.", step);
                    return Finish();
                }
                return SendModelGet();
            }
            default: {
                bool again = false;
                // -1 stands where the other sequences pass a protocol to return to; this one does
                // not change the protocol.
                if ((status = LookAgain(1000, 2, -1, again)) != NLX_STATUS_OK)
                    return Fail(status);
                if (again)
                    continue;
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunReset step %d. --- Success.", step);
                return Finish();
            }
        }
    }
}

// ---------------------------------------------------------------- tour

NLX_Status NLX_MessageSequencePelcoDTourSet::ReadTour() {
    // The request is a tour number followed by pairs of preset and dwell, so the count must be
    // odd. Five arguments give two entries, from arguments 1 and 2, then 3 and 4. An empty request
    // fails the odd test before the count is reduced by one, and a lone tour number gives a tour
    // with no entries. Old entries are cleared first, so none survive from an earlier request.
    for (Entry& e : m_entries) e = Entry();
    const size_t count = GetRequestArgCount();
    if (count % 2 != 1 || (count - 1) / 2 > std::size(m_entries))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = GetRequestArgInt(0, m_tour);
    m_count = static_cast<int32_t>((count - 1) / 2);
    for (int32_t i = 0; i < m_count && status == NLX_STATUS_OK; ++i) {
        status = GetRequestArgInt(1 + 2 * i, m_entries[i].preset);
        if (status == NLX_STATUS_OK)
            status = GetRequestArgInt(2 + 2 * i, m_entries[i].dwell);
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Records the tour as a pattern: stop a running tour, start recording, drive to each preset in
// turn, stop recording. Steps 4 to 7 repeat for each entry, and within them steps 6 and 7 repeat
// until the unit has arrived.
NLX_Status NLX_MessageSequencePelcoDTourSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"StoreTour step %d", step);
        const NLX_CameraCommParams* params = GetCommParams();
        const bool responses = params && params->AreResponsesEnabled();
        NLX_Message* child = nullptr;
        // Every step after the first examines the child before it.
        NLX_Status status = step == 1 ? ReadTour() : GetStatus();
        if (status != NLX_STATUS_OK)
            return Fail(status);
        switch (step) {
            case 1:
                status = MakeChild(NLX_MESSID_TOUR_STOP, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 2:
                // Tour and preset numbers count from 0 in the request and from 1 on the wire.
                status = MakeChild2(kExtended, 0x001F, static_cast<uint32_t>(m_tour + 1), child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<SetPatternStart><" << m_tour + 1 << L">";
                return Next(child);
            case 3:
                m_current = 0;
                continue;
            case 4: {
                // Tested before an entry is used, so a tour without entries goes straight to step
                // 8, which ends the recording.
                if (m_current >= m_count) {
                    SetStep(7);
                    continue;
                }
                const Entry& e = m_entries[m_current];
                // Dwell goes in the high byte and the preset in the low byte: a dwell of 10 at
                // preset 2 gives 0x0A03.
                const uint32_t data = ((static_cast<uint32_t>(e.dwell) & 0xFF) << 8) |
                                      (static_cast<uint32_t>(e.preset + 1) & 0xFF);
                status = MakeChild2(kExtended, 0x0007, data, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<GotoTourPreset><Dwell=" << e.dwell << L"><Preset="
                                   << e.preset + 1 << L">";
                return Next(child);
            }
            case 5:
                // The counters start afresh for each preset. The polling loop returns to step 6
                // and not here, or they would never add up.
                m_lastPan = 0;
                m_equal = 0;
                m_readings = 0;
                status = Pause(responses ? 5000 : 1000);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 6:
                status = MakeChild(NLX_MESSID_PAN_POSITION_GET, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 7: {
                // The unit has arrived when its pan reading stands still; a link
                // without answers waits out the dwell instead.
                int32_t reading = 0;
                if (responses)
                    GetResponseInt(0, reading);
                ++m_readings;
                // Counts readings in a row that match the one before. With answers, a pan resting
                // at 1500 gives 0 on the first reading and reaches 5 on the sixth. Without answers
                // the reading stays 0, so the count grows by one each pass and a dwell of 3 ends
                // on the third.
                m_equal = reading == m_lastPan ? m_equal + 1 : 0;
                m_lastPan = reading;
                const bool arrived =
                    responses ? m_equal >= 5 : m_equal >= m_entries[m_current].dwell;
                if (arrived) {
                    ++m_current;
                    // Back to step 4 for the next entry.
                    SetStep(3);
                    continue;
                }
                // Tested after arrival, so an eleventh reading that completes the run still
                // counts; otherwise the sequence gives up there instead of polling for ever.
                if (responses && m_readings > 10)
                    return Fail(NLX_STATUS_TIME_OUT);
                status = Pause(1000);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                SetStep(5);
                continue;
            }
            case 8:
                status = MakeChild2(kExtended, 0x0021, 0, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<SetPatternStop>";
                return Next(child);
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"StoreTour step %d. --- Success.", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- video output format

int32_t NLX_MessageSequencePelcoDVideoOutputFormatSet::Settling() const {
    const NLX_Camera* camera = Camera();
    const int32_t model = GetCameraModel();
    const int32_t internal = camera ? camera->GetCameraLinkProtocol() : -1;
    // Tells step 3 what the camera needs after a format change: 0 nothing, 1 a pause, 2 the power
    // commands. The answer depends on the model and, for some models, on the internal link
    // protocol. Without a camera object that protocol is -1, which matches none of the exceptions.
    switch (model) {
        case 6:
        case 22:
            return 1;
        case 7:
        case 21:
            return internal == 7 || internal == 12 ? 0 : 2;
        case 13:
            return internal == 19 ? 0 : 2;
        case 15:
        case 23: {
            int32_t current = 0;
            if (camera)
                camera->GetVideoOutputFormat(current);
            // These models need the power commands only when the change crosses between PAL and
            // NTSC, in either direction; going from one NTSC format to another needs nothing. The
            // test relies on the camera object still holding the format from before the command.
            const bool standardChanges =
                (current == NLX_PELCO_VIDEO_FORMAT_PAL && NLX_IsPelcoNtscVideoFormat(m_format)) ||
                (NLX_IsPelcoNtscVideoFormat(current) && m_format == NLX_PELCO_VIDEO_FORMAT_PAL);
            return standardChanges ? 2 : 0;
        }
        case 31:
            return internal == 19 ? 0 : 1;
        default:
            return 1;
    }
}

// The format command is followed by one of two paths chosen in step 3. The long one runs through
// steps 4 to 6, with the two power commands and a pause after each; the short one jumps to the
// end, with or without a single pause.
NLX_Status NLX_MessageSequencePelcoDVideoOutputFormatSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetVideoOutputFormat step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                const NLX_PelcoVideoFormat* format = nullptr;
                // Fills m_format as well, which Settling compares with the camera's format in step
                // 3.
                if ((status = ReadVideoFormat(L"Pelco-D", m_format, format)) != NLX_STATUS_OK)
                    return Fail(status);
                // The format's code belongs in the high data byte; the low byte stays zero.
                status = MakeChild2(kExtended, 0x007F, format->code << 8, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<VideoOutputFormatSet=" << format->name << L">";
                return Next(child);
            }
            case 2:
            case 4:
            case 6:
                // One status check serves three commands. Step 2 does not pause, because how long
                // to wait is decided in step 3.
                status = GetStatus();
                if (status == NLX_STATUS_OK && step == 4)
                    status = Pause(2000);
                if (status == NLX_STATUS_OK && step == 6)
                    status = Pause(3000);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 3: {
                const int32_t settling = Settling();
                if (settling == 2) {
                    status = MakeChild1(NLX_MESSID_CAMERA_POWER_SET, 2, child);
                    return status == NLX_STATUS_OK ? Next(child) : Fail(status);
                }
                if (settling == 1 && (status = Pause(6000)) != NLX_STATUS_OK)
                    return Fail(status);
                // Passes over the power steps, so the next step is 7, which finishes.
                SetStep(6);
                continue;
            }
            case 5:
                status = MakeChild1(NLX_MESSID_CAMERA_POWER_SET, 1, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetVideoOutputFormat step %d. --- Success.", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- white-balance gains

NLX_Status NLX_MessageSequencePelcoDWhiteBalanceGainSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"White Balance Gain Set step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                if ((status = ReadWhiteBalanceCommand(L"PelcoD", m_command)) != NLX_STATUS_OK)
                    return Fail(status);
                // Pulses are logged and end as a success with nothing sent, so a caller cannot
                // tell from the result that no change was made.
                if (m_command == 1 || m_command == 3) {
                    NLX_LOG(NLX_LOG_ERROR, L"PelcoD - White balance gain pulse not supported.");
                    return Finish();
                }
                // Stop is the one command that needs no amount; for the others a missing amount is
                // an error.
                if (m_command != 4 && (status = GetRequestArgInt(1, m_amount)) != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 2: {
                // The low byte only, so an amount of 18 for command 5 gives data 0x0412, and -1
                // would go out as 0xFF.
                const uint32_t amount = static_cast<uint32_t>(m_amount) & 0xFF;
                uint32_t data = 0;
                std::wstring text;
                switch (m_command) {
                    case 0:
                    case 2:
                        // A relative change of nothing has no command to send, so the operation
                        // succeeds here without reaching step 3.
                        if (m_amount == 0)
                            return Finish();
                        // Only the sign of the amount counts for a relative change: -5 on red
                        // sends 0x0300, just as -1 does.
                        data = m_command == 0 ? (m_amount > 0 ? 0x0200 : 0x0300)
                                              : (m_amount > 0 ? 0x0600 : 0x0700);
                        text = m_command == 0
                                   ? (m_amount > 0 ? L"Gain=MoreRed" : L"Gain=LessRed")
                                   : (m_amount > 0 ? L"Gain=MoreBlue" : L"Gain=LessBlue");
                        break;
                    case 4:
                        data = 0x0900;
                        text = L"Gain=Stop";
                        break;
                    case 5:
                        data = 0x0400 | amount;
                        text = L"GainRed=" + std::to_wstring(m_amount);
                        break;
                    case 6:
                        data = 0x0800 | amount;
                        text = L"GainBlue=" + std::to_wstring(m_amount);
                        break;
                    case 9:
                        data = 0x0100 | amount;
                        text = L"Gain=RedReset";
                        break;
                    // Takes whatever other command ReadWhiteBalanceCommand lets through, so a new
                    // command number needs its own case above or it goes out as a blue reset.
                    default:
                        data = 0x0500 | amount;
                        text = L"Gain=BlueReset";
                        break;
                }
                status = MakeChild2(kExtended, 0x003B, data, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<WhiteBalance" << text << L">";
                return Next(child);
            }
            default:
                // The command's own result is the operation's.
                status = GetStatus();
                NLX_LOG(NLX_LOG_MSG_SEQ, L"White Balance Gain Set step %d. --- Success", step);
                return status == NLX_STATUS_OK ? Finish() : Fail(status);
        }
    }
}
