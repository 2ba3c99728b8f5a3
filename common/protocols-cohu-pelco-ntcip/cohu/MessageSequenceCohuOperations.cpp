#include "protocols-cohu-pelco-ntcip/cohu/MessageSequenceCohuOperations.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comms/CameraCommParams.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/MessagePhysical.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"
#include "protocols-cohu-pelco-ntcip/pelco/PelcoDCodes.h"

namespace {

constexpr size_t kLatchValues = 6;
constexpr size_t kLatchZoomFast = 2;
constexpr size_t kLatchHeater = 4;
constexpr size_t kLatchWiper = 5;

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- shared

void NLX_MessageSequenceCohuOperation::Probe(NLX_Message* child, uint32_t timeoutMs,
                                             int32_t expected) {
    child->SetRetryLimit(1);
    child->SetResponsesExpected(expected);
    if (auto* physical = dynamic_cast<NLX_MessagePhysical*>(child); physical && timeoutMs)
        physical->SetTimeoutOverride(timeoutMs);
}

NLX_Status NLX_MessageSequenceCohuOperation::LatchValue(size_t index, int32_t& value) const {
    const NLX_Status status = GetStatus();
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_Message* reply = GetFirstChild();
    if (!reply || reply->GetResponseValueCount() != kLatchValues)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    return ChildValue(index, value);
}

// ---------------------------------------------------------------- presets

namespace {

enum TimerTag : int32_t { kArrivalTimer = 1, kZoomTimer, kRetryTimer };

constexpr uint32_t kArrivalLimitMs = 10000;
constexpr uint32_t kArrivalProbeMs = 1000;
constexpr uint32_t kZoomLimitMs = 10000;
constexpr int kZoomPauseMs = 500;

}  // namespace

NLX_Status NLX_MessageSequenceCohuPresetGotoSave::SendPresetCommand(NLX_Message*& child) {
    NLX_Status status = GetRequestArgInt(0, m_index);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint8_t code = 0;
    if ((status = NLX_CohuPresetCode(m_index, code)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const bool save = GetMessageId() == NLX_MESSID_PRESET_SAVE;
    std::string text(1, save ? 'P' : 'H');
    text.push_back(static_cast<char>(code));
    std::wostringstream trace;
    trace << (save ? L"<SavePreset>" : L"<GotoPreset>") << L"<" << m_index + 1 << L">";
    return MakeCommand(text, trace.str().c_str(), child);
}

NLX_Status NLX_MessageSequenceCohuPresetGotoSave::SendZoomProbe(NLX_Message*& child) {
    NLX_Status status = NLX_STATUS_OK;
    if (!m_havePreviousZoom && (status = Pause(kZoomPauseMs)) != NLX_STATUS_OK)
        return status;
    const NLX_Camera* camera = Camera();
    const bool extended = camera && camera->IsFeatureSupported(70);
    if ((status = MakeCommand(extended ? "#WAZ?" : "V?", L"", child)) != NLX_STATUS_OK)
        return status;
    // The operation's own trace goes with its probe.
    child->TraceText() << TraceText().str() << L"<WaitZoom>";
    ClearTraceText();
    const NLX_CameraCommParams* params = GetCommParams();
    uint32_t timeout = (params ? params->GetResponseTimeout2() : 0) + 1000;
    if (m_zoomTimeouts == 0)
        timeout -= 500;
    Probe(child, timeout, static_cast<int32_t>(m_zoomTimeouts + 1));
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceCohuPresetGotoSave::CheckZoom(bool& again) {
    again = false;
    const NLX_Status status = GetStatus();
    const bool timedOut = status == NLX_STATUS_TIME_OUT;
    if (status != NLX_STATUS_OK && !timedOut)
        return status;
    int32_t zoom = 0;
    if (timedOut) {
        ++m_zoomTimeouts;
    } else {
        m_zoomTimeouts = 0;
        const NLX_Message* reply = GetFirstChild();
        if (!reply || reply->GetResponseValueCount() == 0 ||
            reply->GetResponseInt(0, zoom) != NLX_STATUS_OK)
            return NLX_STATUS_OK;
    }
    NLX_Camera* camera = Camera();
    if (m_havePreviousZoom)
        NLX_LOG(NLX_LOG_MSG_SEQ,
                L"Cohu - Checking for preset zoom complete: %.2f -> %.2f (timeo %u)",
                m_previousZoom / 100.0, zoom / 100.0, m_zoomTimeouts);
    const int32_t settled = camera ? camera->GetZoomOpticalMax() / 100 : 0;
    if (timedOut || !m_havePreviousZoom || std::abs(zoom - m_previousZoom) > settled) {
        if (!timedOut) {
            m_previousZoom = zoom;
            m_havePreviousZoom = true;
        }
        const NLX_Status waited =
            RetryWindow(kZoomTimer, kZoomLimitMs, timedOut ? 0 : kZoomPauseMs, again);
        if (waited != NLX_STATUS_OK)
            return waited;
        if (!again)
            NLX_LOG(NLX_LOG_MSG_SEQ, L"Cohu - Timeout waiting for zoom to complete");
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Cohu - Zoom complete");
    if (camera)
        camera->SetZoomPosition(zoom, true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceCohuPresetGotoSave::RunStep() {
    const bool save = GetMessageId() == NLX_MESSID_PRESET_SAVE;
    for (;;) {
        const int32_t step = NextStep();
        if (save)
            NLX_LOG(NLX_LOG_MSG_SEQ, L"PresetSave step %d", step);
        else
            NLX_LOG(NLX_LOG_MSG_SEQ, L"PresetGoto step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                status = SendPresetCommand(child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 2:
                if ((status = GetStatus()) != NLX_STATUS_OK)
                    return Fail(status);
                m_attempt = 1;
                continue;
            case 3:
                // The unit answers no query while it moves or stores.
                if ((status = MakeCommand("A?", L"<WaitPreset>", child)) != NLX_STATUS_OK)
                    return Fail(status);
                Probe(child, kArrivalProbeMs, m_attempt);
                return Next(child);
            case 4:
                status = GetStatus();
                if (status == NLX_STATUS_TIME_OUT) {
                    ++m_attempt;
                    bool again = false;
                    const NLX_Status waited = RetryWindow(kArrivalTimer, kArrivalLimitMs, 0, again);
                    if (waited != NLX_STATUS_OK)
                        return Fail(waited);
                    if (!again)
                        return Fail(status);
                    SetStep(2);
                    continue;
                }
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                if (NLX_Camera* camera = Camera())
                    camera->SetCurrentPreset(m_index, NLX_STATUS_OK);
                continue;
            case 5:
                status = SendZoomProbe(child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 6: {
                bool again = false;
                if ((status = CheckZoom(again)) != NLX_STATUS_OK)
                    return Fail(status);
                if (again)
                    SetStep(4);
                continue;
            }
            case 7: {
                std::wstring name;
                if (GetRequestArgCount() < 2 || GetRequestString(1, name) != NLX_STATUS_OK) {
                    SetStep(8);
                    continue;
                }
                status = NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_PRESET_NAME_SET,
                                                  static_cast<uint32_t>(m_index), child);
                if (status == NLX_STATUS_OK &&
                    (status = child->AppendRequestArgString(name)) != NLX_STATUS_OK) {
                    child->Release();
                    child = nullptr;
                }
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            case 8:
                m_nameStatus = GetStatus();
                if (m_nameStatus == NLX_STATUS_OK)
                    if (NLX_Camera* camera = Camera())
                        if ((status = camera->SetPresetNameWriteState(m_index, NLX_STATUS_OK)) !=
                            NLX_STATUS_OK)
                            return Fail(status);
                continue;
            default:
                if (save)
                    NLX_LOG(NLX_LOG_MSG_SEQ, L"PresetSave step %d. --- Success.", step);
                else
                    NLX_LOG(NLX_LOG_MSG_SEQ, L"PresetGoto step %d. --- Success.", step);
                return m_nameStatus == NLX_STATUS_OK ? Finish() : Fail(m_nameStatus);
        }
    }
}

// ---------------------------------------------------------------- switches

NLX_Status NLX_MessageSequenceCohuToggle::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"%S step %d", m_switch.name, step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                if ((status = GetRequestArgInt(0, m_requested)) != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 2:
                status = MakeChild(NLX_MESSID_COHU_LATCH_STATUS_GET, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 3: {
                int32_t latch = 0;
                status = LatchValue(m_switch.latch, latch);
                if (status == NLX_STATUS_TIME_OUT) {
                    NLX_LOG(NLX_LOG_ERROR, L"Quillarbor did not respond to Get %S Request",
                            m_switch.read);
                    m_current = m_switch.silentState;
                    continue;
                }
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                m_current = StateOf(latch);
                continue;
            }
            case 4:
                if (const wchar_t* state = AlreadyMet()) {
                    NLX_LOG(NLX_LOG_MSG_SEQ, L"Ignoring command since %S is already %S.",
                            m_switch.subject, state);
                    SetStep(6);
                }
                continue;
            case 5:
                status = MakeCommand(m_switch.command, m_switch.trace, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 6: {
                bool again = false;
                if ((status = AfterToggle(again)) != NLX_STATUS_OK)
                    return Fail(status);
                if (again)
                    SetStep(4);
                continue;
            }
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"%S step %d. --- Success", m_switch.name, step);
                return Finish();
        }
    }
}

namespace {

const NLX_MessageSequenceCohuToggle::Switch kHeater = {
    .name = L"Heater Power Set",
    .subject = L"heater power",
    .read = L"Latch Status",
    .latch = kLatchHeater,
    .silentState = 0,
    .command = "L4",
    .trace = L"<ToggleHeaterPower>",
};
const NLX_MessageSequenceCohuToggle::Switch kWiper = {
    .name = L"Wiper Set",
    .subject = L"wiper",
    .read = L"Wiper",
    .latch = kLatchWiper,
    .silentState = -1,
    .command = "L3",
    .trace = L"<ToggleWiper>",
};
const NLX_MessageSequenceCohuToggle::Switch kZoomSpeed = {
    .name = L"Zoom Speed Set",
    .subject = L"zoom speed",
    .read = L"Zoom Speed",
    .latch = kLatchZoomFast,
    .silentState = -1,
    .command = "LL",
    .trace = L"<ToggleZoomSpeed>",
};

constexpr int32_t kZoomFast = 0x7FFF;

}  // namespace

NLX_MessageSequenceCohuHeaterPowerSet::NLX_MessageSequenceCohuHeaterPowerSet()
    : NLX_MessageSequenceCohuToggle(kHeater) {}

int32_t NLX_MessageSequenceCohuHeaterPowerSet::StateOf(int32_t latch) const {
    return latch == 1 ? 1 : 2;
}

const wchar_t* NLX_MessageSequenceCohuHeaterPowerSet::AlreadyMet() const {
    if (m_current != m_requested)
        return nullptr;
    return m_current == 1 ? L"on" : L"off";
}

NLX_Status NLX_MessageSequenceCohuHeaterPowerSet::AfterToggle(bool&) {
    Pause(500);  // the toggle's own answer does not tell the heater's state
    return NLX_STATUS_OK;
}

NLX_MessageSequenceCohuWiperSet::NLX_MessageSequenceCohuWiperSet()
    : NLX_MessageSequenceCohuToggle(kWiper) {}

int32_t NLX_MessageSequenceCohuWiperSet::StateOf(int32_t latch) const {
    return latch;
}

const wchar_t* NLX_MessageSequenceCohuWiperSet::AlreadyMet() const {
    if (m_current == 1 && m_requested == 1)
        return L"on";
    if (m_current == 0 && m_requested == 0)
        return L"off";
    return nullptr;
}

NLX_Status NLX_MessageSequenceCohuWiperSet::AfterToggle(bool& again) {
    if (m_requested == 2) {
        m_requested = 0;  // one wipe: on and off again
        again = true;
    }
    return NLX_STATUS_OK;
}

NLX_MessageSequenceCohuZoomSpeedSet::NLX_MessageSequenceCohuZoomSpeedSet()
    : NLX_MessageSequenceCohuToggle(kZoomSpeed) {}

int32_t NLX_MessageSequenceCohuZoomSpeedSet::StateOf(int32_t latch) const {
    return NLX_MapRange(latch, 0, 1, 0, 0xFFFF);
}

const wchar_t* NLX_MessageSequenceCohuZoomSpeedSet::AlreadyMet() const {
    if (m_current < kZoomFast && m_requested < kZoomFast)
        return L"low";
    if (m_current >= kZoomFast && m_requested >= kZoomFast)
        return L"high";
    return nullptr;
}

NLX_Status NLX_MessageSequenceCohuZoomSpeedSet::AfterToggle(bool&) {
    return GetStatus();
}

// ---------------------------------------------------------------- menu

namespace {

struct MenuMove {
    const char* command;
    const wchar_t* trace;
};

const MenuMove kMenuMoves[] = {
    {"l1", L"<OnScreenMenuLeft>"}, {"r1", L"<OnScreenMenuRight>"}, {"u1", L"<OnScreenMenuUp>"},
    {"d1", L"<OnScreenMenuDown>"}, {"+s", L"<OnScreenMenuEnter>"}, {"+c", L"<OnScreenMenuEscape>"},
};

}  // namespace

NLX_Status NLX_MessageSequenceCohuMenuMove::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"MenuMove step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = step > 1 ? GetStatus() : NLX_STATUS_OK;
        if (status != NLX_STATUS_OK)
            return Fail(status);
        switch (step) {
            case 1: {
                int32_t move = -1;
                if ((status = GetRequestArgInt(0, move)) != NLX_STATUS_OK)
                    return Fail(status);
                if (move < 0 || move >= static_cast<int32_t>(std::size(kMenuMoves))) {
                    NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown menu movement command %d", move);
                    return Fail(NLX_STATUS_INVALID_PARAMETER);
                }
                status = MakeCommand(kMenuMoves[move].command, kMenuMoves[move].trace, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            case 2:
                status = MakeCommand("PSTS", L"<OnScreenMenuStop>", child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"MenuMove step %d. --- Success.", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- white-balance gains

namespace {

constexpr int32_t kLongestGainChangeMs = 5000;

bool IsTimedGainCommand(int32_t command) {
    return command == 1 || command == 3;
}

}  // namespace

NLX_Status NLX_MessageSequenceCohuWhiteBalanceGainSet::SendCommand(NLX_Message*& child) {
    std::string text;
    std::wstring trace;
    const bool red = m_command <= 1;
    switch (m_command) {
        case 0:
        case 1:
        case 2:
        case 3:
            if (m_value > 0) {
                text = red ? "cWR" : "cWB";
                trace = red ? L"Gain=MoreRed" : L"Gain=MoreBlue";
            } else if (m_value < 0) {
                text = red ? "cWr" : "cWb";
                trace = red ? L"Gain=LessRed" : L"Gain=LessBlue";
            } else {
                text = "cWQ";
                trace = L"Gain=Stop";
            }
            break;
        case 4:
            text = "cWQ";
            trace = L"Gain=Stop";
            break;
        case 5:
            text = "cWSR" + Hex(static_cast<uint32_t>(m_value) & 0xFF, 2);
            trace = L"Red=" + std::to_wstring(m_value);
            break;
        case 6:
            text = "cWSB" + Hex(static_cast<uint32_t>(m_value) & 0xFF, 2);
            trace = L"Blue=" + std::to_wstring(m_value);
            break;
        case 9:
            text = "cWXR";
            trace = L"Gain=RedReset";
            break;
        default:
            text = "cWXB";
            trace = L"Gain=BlueReset";
            break;
    }
    m_sentAt = NLX_ClockTicks();
    return MakeCommand(text, (L"<WhiteBalance" + trace + L">").c_str(), child);
}

NLX_Status NLX_MessageSequenceCohuWhiteBalanceGainSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"White Balance Gain Set step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                if ((status = ReadWhiteBalanceCommand(L"Cohu", m_command)) != NLX_STATUS_OK)
                    return Fail(status);
                if ((m_command <= 3 || m_command == 5 || m_command == 6) &&
                    (status = GetRequestArgInt(1, m_value)) != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 2:
                status = SendCommand(child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 3:
                // A timed change goes on whatever its command's answer was.
                if (IsTimedGainCommand(m_command))
                    continue;
                if ((status = GetStatus()) != NLX_STATUS_OK)
                    return Fail(status);
                SetStep(5);
                continue;
            case 4: {
                const int64_t due = std::min<int64_t>(std::llabs(m_value), kLongestGainChangeMs);
                const int64_t left = due - static_cast<int64_t>(NLX_ClockTicks() - m_sentAt);
                if (left > 0 && (status = Pause(static_cast<int>(left))) != NLX_STATUS_OK)
                    return Fail(status);
                status = MakeCommand("cWQ", L"<StopColorChange>", child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            case 5:
                if ((status = GetStatus()) != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"White Balance Gain Set step %d. --- Success", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- camera pass-through

NLX_Status NLX_MessageSequenceCohuCameraPassThroughSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Pass Through step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                int32_t value = 0;
                if ((status = GetRequestArgInt(0, value)) != NLX_STATUS_OK)
                    return Fail(status);
                m_on = value != 0;
                continue;
            }
            case 2: {
                if (m_on) {
                    status = MakeCommand("Pu", L"<SetCameraPassThrough=On>", child);
                    return status == NLX_STATUS_OK ? Next(child) : Fail(status);
                }
                if (!EndsPassThroughWithCommand(L"Cohu"))
                    return Fail(NLX_STATUS_NOT_IMPLEMENTED);
                // The block camera's own command, not in a Cohu frame.
                if ((status = MakeChild(NLX_MESSID_COHU_RAW_FRAME, child)) != NLX_STATUS_OK)
                    return Fail(status);
                auto* physical = dynamic_cast<NLX_MessagePhysical*>(child);
                status = physical ? physical->AppendRawBytes(NLX_END_PASS_THROUGH,
                                                             sizeof NLX_END_PASS_THROUGH)
                                  : NLX_STATUS_INTERNAL_ERROR;
                if (status != NLX_STATUS_OK) {
                    child->Release();
                    return Fail(status);
                }
                child->TraceText() << L"<SetCameraPassThrough=Off>";
                return Next(child);
            }
            case 3:
                if ((status = GetStatus()) != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Pass Through Set step %d. --- Success", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- resets

NLX_Status NLX_MessageSequenceCohuReset::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunReset step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                if (NLX_Camera* camera = Camera())
                    camera->ResetCurrentPreset();
                status = MakeCommand("rs", L"<Reset>", child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 2: {
                // The unit may reset before it answers.
                int32_t wait = 0;
                GetRequestArgInt(0, wait);
                if (wait == 0)
                    SetStep(4);
                continue;
            }
            case 3:
                return SendModelGet();
            case 4: {
                // A unit not found again is no success.
                bool again = false;
                if ((status = LookAgain(1000, 2, -1, again)) != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            }
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunReset step %d. --- Success.", step);
                return Finish();
        }
    }
}

NLX_Status NLX_MessageSequenceCohuCameraSettingsReset::RunStep() {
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
                if (m_startProtocol == -1)
                    m_startProtocol = camera->GetProtocol();
                int32_t type = -1;
                if ((status = GetRequestArgInt(0, type)) != NLX_STATUS_OK)
                    return Fail(status);
                if (type == 0) {
                    status = MakeCommand("#WRSD", L"<ResetCameraSettings>", child);
                } else if (type == 2) {
                    status = MakeCommand("#WRSI", L"<ResetQueryHardware>", child);
                } else {
                    NLX_LOG(NLX_LOG_ERROR, L"Unsupported settings reset type %d", type);
                    return Fail(NLX_STATUS_INVALID_PARAMETER);
                }
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            case 2:
                status = GetStatus();
                if (status != NLX_STATUS_OK && status != NLX_STATUS_TIME_OUT)
                    return Fail(status);
                continue;
            case 3:
                NextTrialProtocol(*camera, m_trialProtocol);
                return SendModelGet();
            default: {
                bool again = false;
                if ((status = LookAgain(500, 2, m_startProtocol, again)) != NLX_STATUS_OK)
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

bool NLX_MessageSequenceCohuCommProtocolSet::ProtocolCode(int32_t protocol, char& code,
                                                          const wchar_t*& name) {
    switch (protocol) {
        case NLX_PROTOCOL_PELCO_D:
            code = '2';
            name = L"<PelcoD>";
            return true;
        case NLX_PROTOCOL_COHU:
            code = '0';
            name = L"<Cohu>";
            return true;
        case NLX_PROTOCOL_PELCO_P:
            code = '<';
            name = L"<PelcoP>";
            return true;
        case NLX_PROTOCOL_JAVELIN:
            code = '3';
            name = L"<Javelin>";
            return true;
        case NLX_PROTOCOL_BOSCH:
            code = '4';
            name = L"<Bosch>";
            return true;
        default:
            return false;
    }
}

NLX_Status NLX_MessageSequenceCohuCommProtocolSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetCommProtocol step %d", step);
        NLX_Camera* camera = Camera();
        if (!camera)
            return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                m_startProtocol = camera->GetProtocol();
                char code = 0;
                const wchar_t* name = nullptr;
                if ((status = GetRequestArgInt(0, m_protocol)) != NLX_STATUS_OK)
                    return Fail(status);
                if (!ProtocolCode(m_protocol, code, name))
                    return Fail(NLX_STATUS_INVALID_PARAMETER);
                status = MakeCommand(std::string("cP") + code,
                                     (std::wstring(L"<SetCommProtocol>") + name).c_str(), child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                Probe(child, 0, 1);
                return Next(child);
            }
            case 2:
                continue;  // the unit may change over before it answers
            case 3: {
                if (KeepsProtocolOnNetwork() || m_protocol == NLX_PROTOCOL_COHU) {
                    SetStep(6);
                    continue;
                }
                camera->SetProtocol(static_cast<NLX_eMessageProtocol>(m_protocol));
                if (m_protocol != NLX_PROTOCOL_PELCO_D && m_protocol != NLX_PROTOCOL_PELCO_P) {
                    SetStep(6);
                    continue;
                }
                // A reset in the new protocol, framed by it.
                status = NLX_CreateDeviceMessage2(GetDevice(), NLX_MESSID_PELCO_EXTENDED_COMMAND,
                                                  0x000F, 0, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<Reset>";
                return Next(child);
            }
            case 4:
                return SendModelGet();
            case 5: {
                // Not without limit: the unit gets the window the resets give
                // it, then the link goes back to where it started.
                bool again = false;
                if ((status = LookAgain(1000, 3, m_startProtocol, again)) != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            }
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetCommProtocol step %d. --- Success.", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- address

NLX_Status NLX_MessageSequenceCohuMultiDropIDSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetMultiDropID step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                int32_t address = 0;
                if ((status = GetRequestArgInt(0, address)) != NLX_STATUS_OK)
                    return Fail(status);
                m_change.newAddress = std::clamp(address, 1, 254);
                m_change.oldAddress = DeviceAddress();
                char digits[4];
                std::snprintf(digits, sizeof digits, "%03d", m_change.newAddress);
                std::wostringstream trace;
                trace << L"<AddressSet><" << m_change.newAddress << L">";
                status = MakeCommand(std::string("As") + digits, trace.str().c_str(), child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                Probe(child, 0, 1);
                return Next(child);
            }
            case 2:
                if ((status = GetStatus()) != NLX_STATUS_OK)
                    return Fail(status);
                UseDeviceAddress(m_change.newAddress);
                continue;
            default:
                return FollowAddressChange(step, 3, kRetryTimer, m_change);
        }
    }
}

// ---------------------------------------------------------------- video output format

namespace {

constexpr uint32_t kPowerOnLimitMs = 5000;
constexpr uint32_t kReadBackLimitMs = 10000;
constexpr int kSettlePauseMs = 6000;

}  // namespace

NLX_MessageSequenceCohuVideoOutputFormatSet::Settling
NLX_MessageSequenceCohuVideoOutputFormatSet::SettlingOf() const {
    const NLX_Camera* camera = Camera();
    const int32_t model =
        camera && camera->GetModelInfo() ? camera->GetModelInfo()->model.load() : -1;
    const int32_t block = GetDevice() ? GetDevice()->GetCameraLinkProtocol() : -1;
    switch (model) {
        case 6:
        case 22:
            return Settling::kPause;
        case 7:
        case 21:
            return block == 7 || block == 12 ? Settling::kNow : Settling::kPowerCycle;
        case 13:
            return block == 19 ? Settling::kNow : Settling::kPowerCycle;
        case 15:
        case 23: {
            int32_t current = -1;
            if (camera)
                camera->GetVideoOutputFormat(current);
            const bool standardChanges =
                (NLX_IsPelcoNtscVideoFormat(m_format) && current == NLX_PELCO_VIDEO_FORMAT_PAL) ||
                (m_format == NLX_PELCO_VIDEO_FORMAT_PAL && current != NLX_PELCO_VIDEO_FORMAT_PAL);
            return standardChanges ? Settling::kPowerCycle : Settling::kNow;
        }
        case 31:
            return block == 19 ? Settling::kNow : Settling::kPause;
        default:
            return Settling::kPause;
    }
}

NLX_Status NLX_MessageSequenceCohuVideoOutputFormatSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetVideoOutputFormat step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                const NLX_PelcoVideoFormat* format = nullptr;
                if ((status = ReadVideoFormat(L"Cohu", m_format, format)) != NLX_STATUS_OK)
                    return Fail(status);
                status = MakeCommand(
                    "#WV" + Hex(format->code, 2),
                    (std::wstring(L"<VideoOutputFormatSet=") + format->name + L">").c_str(), child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            case 2:
                if ((status = GetStatus()) != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 3:
                switch (SettlingOf()) {
                    case Settling::kPause:
                        Pause(kSettlePauseMs);
                        return Finish();
                    case Settling::kNow:
                        return Finish();
                    case Settling::kPowerCycle:
                        break;
                }
                status =
                    NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_CAMERA_POWER_SET, 2, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 4:
                if (GetStatus() == NLX_STATUS_TIME_OUT)
                    NLX_LOG(NLX_LOG_ERROR, L"Cohu - Ignoring camera power off timeout");
                continue;
            case 5:
                status =
                    NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_CAMERA_POWER_SET, 1, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 6:
                if (GetStatus() == NLX_STATUS_TIME_OUT) {
                    NLX_LOG(NLX_LOG_ERROR, L"Cohu - Camera power on timeout; trying again");
                    bool again = false;
                    const NLX_Status waited =
                        RetryWindow(kArrivalTimer, kPowerOnLimitMs, 500, again);
                    if (waited != NLX_STATUS_OK)
                        return Fail(waited);
                    if (!again)
                        return Fail(NLX_STATUS_TIME_OUT);
                    SetStep(4);
                    continue;
                }
                Pause(1000);
                continue;
            case 7:
                if ((status = MakeChild(NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET, child)) !=
                    NLX_STATUS_OK)
                    return Fail(status);
                child->SetResponsesExpected(m_readBackExpected);
                return Next(child);
            case 8: {
                status = GetStatus();
                if (status == NLX_STATUS_TIME_OUT) {
                    m_readBackExpected += 3;
                    NLX_LOG(NLX_LOG_ERROR, L"Cohu - Read new video format timeout; trying again");
                    bool again = false;
                    const NLX_Status waited = RetryWindow(kZoomTimer, kReadBackLimitMs, 500, again);
                    if (waited != NLX_STATUS_OK)
                        return Fail(waited);
                    if (!again)
                        return Fail(status);
                    SetStep(6);
                    continue;
                }
                int32_t format = -1;
                if ((status = GetResponseInt(0, format)) != NLX_STATUS_OK)
                    return Fail(status);
                if (format != m_format)
                    NLX_LOG(NLX_LOG_ERROR,
                            L"Cohu - New video format %d is not the same as expected value %d",
                            format, m_format);
                if (NLX_Camera* camera = Camera())
                    camera->SetVideoOutputFormatValue(format);
                continue;
            }
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetVideoOutputFormat step %d. --- Success.", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- tracking

namespace {

constexpr uint32_t kTrackingReadMs = 2000;
constexpr int32_t kTrackingDone = 7;

}  // namespace

NLX_Status NLX_MessageSequenceCohuCameraTrackingInfoGet::MakeRead(int32_t id, int32_t attempt,
                                                                  NLX_Message*& child) {
    const NLX_Status status = MakeChild(id, child);
    if (status == NLX_STATUS_OK)
        Probe(child, kTrackingReadMs, attempt);
    return status;
}

bool NLX_MessageSequenceCohuCameraTrackingInfoGet::UserMoves() const {
    const NLX_Camera* camera = Camera();
    if (!camera || !camera->IsPanTiltZoomWritePending())
        return false;
    NLX_LOG(NLX_LOG_INFO, L"Cohu - Cancelling tracking info wait due to user request");
    return true;
}

NLX_Status NLX_MessageSequenceCohuCameraTrackingInfoGet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Tracking step %d", step);
        NLX_Camera* camera = Camera();
        if (!camera)
            return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        int32_t value = 0;
        switch (step) {
            case 1:
                if ((status = GetRequestArgInt(0, value)) != NLX_STATUS_OK)
                    return Fail(status);
                m_mask = static_cast<uint32_t>(value);
                if (!(m_mask & 1) || !camera->IsFeatureSupported(60)) {
                    SetStep(2);
                    continue;
                }
                status = MakeRead(NLX_MESSID_CURRENT_PRESET_GET, ++m_presetAttempts, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 2:
                status = GetStatus();
                if (status == NLX_STATUS_TIME_OUT) {
                    if (m_presetAttempts <= 2)
                        SetStep(0);
                    continue;
                }
                if (status != NLX_STATUS_OK || (status = GetResponseInt(0, value)) != NLX_STATUS_OK)
                    return Fail(status);
                camera->SetCurrentPreset(value, NLX_STATUS_OK);
                if (UserMoves())
                    SetStep(kTrackingDone - 1);
                continue;
            case 3:
                if (!(m_mask & 4) ||
                    !(camera->IsFeatureSupported(6) || camera->IsFeatureSupported(7))) {
                    SetStep(4);
                    continue;
                }
                status = MakeRead(NLX_MESSID_PAN_TILT_POSITION_GET, ++m_panTiltAttempts, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 4: {
                status = GetStatus();
                if (status == NLX_STATUS_TIME_OUT) {
                    if (m_panTiltAttempts >= 3)
                        return Fail(status);
                    SetStep(0);
                    continue;
                }
                int32_t tilt = 0;
                if (status != NLX_STATUS_OK ||
                    (status = GetResponseInt(0, value)) != NLX_STATUS_OK ||
                    (status = GetResponseInt(1, tilt)) != NLX_STATUS_OK)
                    return Fail(status);
                camera->SetPanPosition(value, true);
                camera->SetTiltPosition(tilt, true);
                if (UserMoves())
                    SetStep(kTrackingDone - 1);
                continue;
            }
            case 5:
                if (!(m_mask & 2) || !camera->IsFeatureSupported(73)) {
                    SetStep(6);
                    continue;
                }
                status = MakeRead(NLX_MESSID_IDLE_STATE_GET, ++m_idleAttempts, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 6: {
                status = GetStatus();
                if (status == NLX_STATUS_TIME_OUT) {
                    if (m_idleAttempts >= 3)
                        return Fail(status);
                    SetStep(0);
                    continue;
                }
                if (status != NLX_STATUS_OK || (status = GetResponseInt(0, value)) != NLX_STATUS_OK)
                    return Fail(status);
                int32_t time = 0;
                if (GetResponseValueCount() < 2 || GetResponseInt(1, time) != NLX_STATUS_OK)
                    camera->GetIdleTime(time);
                camera->SetIdleStatus(value, time);
                UserMoves();
                continue;
            }
            default:
                if ((status = SetResponseUInt(0)) != NLX_STATUS_OK)
                    return Fail(status);
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Tracking step %d. --- Success", step);
                return Finish();
        }
    }
}
