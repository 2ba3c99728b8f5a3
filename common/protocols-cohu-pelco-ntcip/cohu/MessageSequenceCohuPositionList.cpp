#include "protocols-cohu-pelco-ntcip/cohu/MessageSequenceCohuPositionList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "camera/CameraParameters.h"
#include "camera/CameraSettings.h"
#include "comms/AxisCommandList.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

enum AxisCommand : int32_t { kNone = 0, kStop, kRelative, kAbsolute, kContinuous, kStep };

using Axis = NLX_CameraParameters::Axis;

constexpr int32_t kFullTurn = 36000;

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string Decimal(int32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    return text;
}

// Into 0..35999: -1 is 35999.
int32_t Wrap(int32_t position) {
    const int32_t wrapped = position % kFullTurn;
    return wrapped < 0 ? wrapped + kFullTurn : wrapped;
}

char SpeedDigit(int32_t speed) {
    const int32_t level = NLX_ScaleMagnitude(std::abs(speed), 0xFFFF, 15);
    return static_cast<char>('0' + (level & 0xF));
}

bool Moves(int32_t command, int32_t value) {
    return command == kRelative || command == kAbsolute || (command == kStep && value != 0);
}

}  // namespace

bool NLX_MessageSequenceCohuPositionListSet::MenuActive() const {
    const NLX_Camera* camera = Camera();
    int32_t state = -1;
    if (camera)
        camera->GetOnScreenMenuState(state);
    return !(state == 0 || state == 4 || state == 5 || state == -1);
}

int32_t NLX_MessageSequenceCohuPositionListSet::Current(int32_t axis) const {
    NLX_Camera* camera = Camera();
    NLX_CameraAxis* axes = camera ? camera->GetAxisStates() : nullptr;
    return axes ? axes[axis].position.load() : 0;
}

void NLX_MessageSequenceCohuPositionListSet::Store(int32_t axis, int32_t value) {
    NLX_Camera* camera = Camera();
    if (NLX_CameraAxis* axes = camera ? camera->GetAxisStates() : nullptr)
        axes[axis].position = value;
}

void NLX_MessageSequenceCohuPositionListSet::Couple() {
    AxisRequest& pan = m_axes[Axis::kPan];
    AxisRequest& tilt = m_axes[Axis::kTilt];
    const int32_t panBefore = pan.command;
    const int32_t tiltBefore = tilt.command;
    // A continuous pan moves with its tilt stopped, and the other way round.
    if ((panBefore == kStop || panBefore == kContinuous) && tiltBefore == kNone)
        tilt.command = kStop;
    if ((tiltBefore == kStop || tiltBefore == kContinuous) && panBefore == kNone)
        pan.command = kStop;
}

NLX_MessageSequenceCohuPositionListSet::Command NLX_MessageSequenceCohuPositionListSet::Continuous(
    bool menu) {
    Command out;
    std::wostringstream trace;
    NLX_Camera* camera = Camera();
    // The menu keys replace what the walk has so far.
    auto menuKey = [&](const char* key, const wchar_t* text, bool reread) {
        out.text = key;
        trace.str(L"");
        trace << text;
        if (reread && camera)
            camera->GetSetting(NLX_CS_OsdMenuState).readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    };
    for (uint32_t axis = m_nextAxis; axis < 10; ++axis) {
        const AxisRequest& r = m_axes[axis];
        if (r.command == kStop || r.command == kContinuous) {
            const bool stop = r.command == kStop;
            switch (axis) {
                case Axis::kPan:
                    if (stop || r.speed == 0) {
                        out.text += "PS";
                        trace << (stop ? L"<PanStop>" : L"<PanNone>");
                    } else if (menu) {
                        r.speed > 0 ? menuKey("r1", L"<OnScreenMenuRight>", true)
                                    : menuKey("l1", L"<OnScreenMenuLeft>", true);
                    } else {
                        out.text += r.speed > 0 ? 'r' : 'l';
                        out.text += SpeedDigit(r.speed);
                        trace << (r.speed > 0 ? L"<PanRight><" : L"<PanLeft><")
                              << NLX_ScaleMagnitude(std::abs(r.speed), 0xFFFF, 15) << L">";
                    }
                    break;
                case Axis::kTilt:
                    if (stop || r.speed == 0) {
                        out.text += "TS";
                        trace << (stop ? L"<TiltStop>" : L"<TiltNone>");
                    } else if (menu) {
                        r.speed > 0 ? menuKey("u1", L"<OnScreenMenuUp>", false)
                                    : menuKey("d1", L"<OnScreenMenuDown>", false);
                    } else {
                        out.text += r.speed > 0 ? 'u' : 'd';
                        out.text += SpeedDigit(r.speed);
                        trace << (r.speed > 0 ? L"<TiltUp><" : L"<TiltDown><")
                              << NLX_ScaleMagnitude(std::abs(r.speed), 0xFFFF, 15) << L">";
                    }
                    break;
                case Axis::kZoom:
                    if (stop || r.speed == 0) {
                        out.text += "ZS";
                        trace << (stop ? L"<ZoomStop>" : L"<ZoomNone>");
                    } else {
                        const int64_t level = std::min<int64_t>(
                            std::llabs(static_cast<int64_t>(r.speed)) * 3 / 65536, 2);
                        out.text += r.speed > 0 ? "cZ" : "cz";
                        out.text += static_cast<char>('0' + level);
                        trace << (r.speed > 0 ? L"<ZoomTele><Speed=" : L"<ZoomWide><Speed=")
                              << (level == 0   ? L"Low>"
                                  : level == 1 ? L"Med>"
                                               : L"High>");
                    }
                    break;
                case Axis::kFocus:
                    if (stop || r.speed == 0) {
                        out.text += "FS";
                        trace << (stop ? L"<FocusStop>" : L"<FocusNone>");
                    } else {
                        out.text += r.speed > 0 ? "FF" : "FN";
                        trace << (r.speed > 0 ? L"<FocusFar>" : L"<FocusNear>");
                    }
                    break;
                case Axis::kIris:
                    if (stop || r.speed == 0) {
                        out.text += "IS";
                        trace << (stop ? L"<IrisStop>" : L"<IrisNone>");
                    } else if (menu) {
                        r.speed > 0 ? menuKey("+c", L"<OnScreenMenuEscape>", true)
                                    : menuKey("+s", L"<OnScreenMenuEnter>", true);
                    } else {
                        out.text += r.speed > 0 ? "IC" : "IO";
                        trace << (r.speed > 0 ? L"<IrisClose>" : L"<IrisOpen>");
                    }
                    break;
                default:
                    if (stop)
                        trace << L"<Stop>";
                    break;
            }
        }
        // Pan's text travels with the next axis's.
        if (axis != Axis::kPan && !out.text.empty()) {
            m_nextAxis = axis + 1;
            out.trace = trace.str();
            return out;
        }
    }
    m_nextAxis = 10;
    out.trace = trace.str();
    return out;
}

NLX_MessageSequenceCohuPositionListSet::Command NLX_MessageSequenceCohuPositionListSet::PanTilt() {
    Command out;
    std::wostringstream trace;
    NLX_Camera* camera = Camera();
    const AxisRequest& pan = m_axes[Axis::kPan];
    const AxisRequest& tilt = m_axes[Axis::kTilt];
    m_panTarget = Current(Axis::kPan);
    m_tiltTarget = Current(Axis::kTilt);
    if (pan.command == kRelative) {
        m_panTarget += pan.speed < 0 ? -std::abs(pan.value) : std::abs(pan.value);
        if (camera)
            camera->ClampPanPosition(m_panTarget);
        Store(Axis::kPan, m_panTarget);
    } else if (pan.command == kAbsolute) {
        m_panTarget = pan.value;
        Store(Axis::kPan, m_panTarget);
    } else if (pan.command == kStep && pan.speed != 0) {
        out.text += pan.speed > 0 ? "rn" : "ln";
        trace << (pan.speed > 0 ? L"<PanRightNudge>" : L"<PanLeftNudge>");
    }
    if (tilt.command == kRelative) {
        // Past the vertical the tilt counts the other way.
        const int32_t step = tilt.speed < 0 ? -std::abs(tilt.value) : std::abs(tilt.value);
        m_tiltTarget += m_tiltTarget >= 9000 && m_tiltTarget <= 26999 ? step : -step;
        if (camera)
            camera->ClampTiltPosition(m_tiltTarget);
        Store(Axis::kTilt, m_tiltTarget);
    } else if (tilt.command == kAbsolute) {
        m_tiltTarget = tilt.value;
        Store(Axis::kTilt, m_tiltTarget);
    } else if (tilt.command == kStep && tilt.speed != 0) {
        out.text += tilt.speed > 0 ? "un" : "dn";
        trace << (tilt.speed > 0 ? L"<TiltUpNudge>" : L"<TiltDownNudge>");
    }
    const bool absolute = pan.command == kRelative || pan.command == kAbsolute ||
                          tilt.command == kRelative || tilt.command == kAbsolute;
    m_panSent = m_tiltSent = kNoTarget;
    if (absolute) {
        if (camera && camera->IsFeatureSupported(70)) {
            m_panSent = Wrap(m_panTarget);
            m_tiltSent = Wrap(m_tiltTarget);
            out.text += "#WAP" + Hex(static_cast<uint32_t>(m_panSent) * 10, 5) +
                        Hex(static_cast<uint32_t>(m_tiltSent) * 10, 5);
        } else {
            m_panSent = Wrap((m_panTarget + 5) / 10 * 10);
            m_tiltSent = Wrap((m_tiltTarget + 5) / 10 * 10);
            out.text += "cp" + Decimal(m_panSent / 10, 4) + Decimal(m_tiltSent / 10, 4);
        }
        trace << L"<Pan><" << m_panSent << L"><Tilt><" << m_tiltSent << L">";
    }
    out.trace = trace.str();
    return out;
}

NLX_MessageSequenceCohuPositionListSet::Command
NLX_MessageSequenceCohuPositionListSet::ZoomFocus() {
    Command out;
    NLX_Camera* camera = Camera();
    if (!camera)
        return out;
    const AxisRequest& zoom = m_axes[Axis::kZoom];
    const AxisRequest& focus = m_axes[Axis::kFocus];
    int32_t magnification = Current(Axis::kZoom);
    const bool zoomMoves = Moves(zoom.command, zoom.value);
    if (zoomMoves) {
        if (zoom.command == kAbsolute) {
            magnification = zoom.value;
        } else {
            magnification += zoom.value;
            camera->ClampZoomMagnification(magnification);
        }
        Store(Axis::kZoom, magnification);
    }
    int32_t focusValue = Current(Axis::kFocus);
    if (focus.command == kRelative)
        focusValue += focus.value;
    else if (focus.command == kAbsolute)
        focusValue = focus.value;
    else if (!zoomMoves)
        return out;
    m_zoomTarget = magnification;
    std::wostringstream trace;
    if (camera->IsFeatureSupported(70)) {
        out.text = "#WAZ" + Hex(static_cast<uint32_t>(magnification * 10) & 0xFFFFF, 5) +
                   Hex(static_cast<uint32_t>(focusValue * 10) & 0xFFFFF, 5);
        trace << L"<ZoomW><" << magnification / 100 << L"><FocusW><" << focusValue / 100 << L">";
    } else {
        const int32_t model = camera->GetModelInfo() ? camera->GetModelInfo()->model.load() : -1;
        const int32_t top = model == 8 || model == 15 || model == 23 ? 4095 : 3971;
        const int32_t code =
            NLX_MapRange(magnification, 100, camera->GetZoomMagnificationMax(), 1, top);
        out.text = "v";
        for (int shift = 8; shift >= 0; shift -= 4)
            out.text += static_cast<char>('0' + ((code >> shift) & 0xF));
        out.text += "000";
        trace << L"<Zoom><" << magnification / 100 << L"><Focus><" << focusValue << L">";
    }
    out.trace = trace.str();
    return out;
}

NLX_MessageSequenceCohuPositionListSet::Command NLX_MessageSequenceCohuPositionListSet::Iris() {
    Command out;
    const NLX_Camera* camera = Camera();
    const AxisRequest& r = m_axes[Axis::kIris];
    if (!camera || !camera->IsFeatureSupported(70) || !Moves(r.command, r.value))
        return out;
    const int32_t value = r.command == kAbsolute ? r.value : Current(Axis::kIris) + r.value;
    Store(Axis::kIris, value);
    const int32_t code = NLX_MapRange(value, 0, 255, 64, 3904);
    out.text = "ci" + Hex(static_cast<uint32_t>(code), 3);
    out.trace = L"<IrisPositionSet=" + std::to_wstring(code) + L">";
    return out;
}

NLX_MessageSequenceCohuPositionListSet::Command NLX_MessageSequenceCohuPositionListSet::Gain() {
    Command out;
    const NLX_Camera* camera = Camera();
    const AxisRequest& r = m_axes[Axis::kGain];
    if (!camera || !camera->IsFeatureSupported(51) || !Moves(r.command, r.value))
        return out;
    const int32_t value = r.command == kAbsolute ? r.value : Current(Axis::kGain) + r.value;
    Store(Axis::kGain, value);
    const int32_t code = NLX_MapRange(value, 0, 255, 17, 56);
    out.text = "#WG" + Hex(static_cast<uint32_t>(code), 2);
    out.trace = L"<GainPositionSet=" + std::to_wstring(code) + L">";
    return out;
}

NLX_MessageSequenceCohuPositionListSet::Command
NLX_MessageSequenceCohuPositionListSet::ExposureCompensation() {
    Command out;
    NLX_Camera* camera = Camera();
    const AxisRequest& r = m_axes[Axis::kExposureCompensation];
    if (!camera || !camera->IsFeatureSupported(64) || !camera->GetCameraParameters())
        return out;
    if (r.command == kStep) {
        if (r.speed != 0) {
            out.text = r.speed > 0 ? "ceu" : "ced";
            out.trace = r.speed > 0 ? L"<ExposureComp=Up>" : L"<ExposureComp=Down>";
        }
        return out;
    }
    if (r.command != kRelative && r.command != kAbsolute)
        return out;
    const int32_t value =
        r.command == kAbsolute ? r.value : Current(Axis::kExposureCompensation) + r.value;
    Store(Axis::kExposureCompensation, value);
    const NLX_CameraRange& range = camera->GetCameraParameters()->exposureCompensationRange;
    const int32_t code = NLX_MapRange(value, 0, 255, range.minimum.load(), range.maximum.load());
    out.text = "ce";
    out.text += static_cast<char>('0' + code);
    out.trace = L"<ExpCompPositionSet=" + std::to_wstring(code) + L">";
    return out;
}

NLX_MessageSequenceCohuPositionListSet::Command
NLX_MessageSequenceCohuPositionListSet::Brightness() {
    Command out;
    const NLX_Camera* camera = Camera();
    const AxisRequest& r = m_axes[Axis::kBrightness];
    if (!camera || !camera->IsFeatureSupported(49) || !Moves(r.command, r.value))
        return out;
    int32_t value = r.value;
    if (r.command != kAbsolute)
        value = std::clamp(Current(Axis::kBrightness) + (r.speed < 0 ? -r.value : r.value), 0, 255);
    Store(Axis::kBrightness, value);
    const std::string digits = Hex(static_cast<uint32_t>(NLX_MapRange(value, 0, 255, 0, 64)), 2);
    out.text = "#WN" + digits;
    out.trace = L"<BrightnessPositionSet=" + std::wstring(digits.begin(), digits.end()) + L">";
    return out;
}

NLX_MessageSequenceCohuPositionListSet::Command NLX_MessageSequenceCohuPositionListSet::Contrast() {
    Command out;
    const NLX_Camera* camera = Camera();
    const AxisRequest& r = m_axes[Axis::kContrast];
    if (!camera || !camera->IsFeatureSupported(85))
        return out;
    if (r.command == kStep) {
        if (r.speed != 0) {
            out.text = r.speed > 0 ? "#WCAU" : "#WCAD";
            out.trace = r.speed > 0 ? L"<ContrastIncreaseNudge>" : L"<ContrastDecreaseNudge>";
        }
        return out;
    }
    if (r.command != kRelative && r.command != kAbsolute)
        return out;
    int32_t value = r.value;
    if (r.command == kRelative)
        value = std::clamp(Current(Axis::kContrast) + (r.speed < 0 ? -r.value : r.value), 0, 255);
    Store(Axis::kContrast, value);
    out.text = "#WCA" + Hex(static_cast<uint32_t>(value) & 0xFF, 2);
    out.trace = L"<ContrastPositionSet=" + std::to_wstring(value) + L">";
    return out;
}

NLX_Status NLX_MessageSequenceCohuPositionListSet::Send(const Command& command,
                                                        NLX_Message*& child) {
    NLX_Status status = MakeCommand(command.text, L"", child);
    if (status != NLX_STATUS_OK)
        return status;
    child->SetRetryLimit(1);
    child->TraceText() << TraceText().str() << command.trace;
    ClearTraceText();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceCohuPositionListSet::SendWait(const int32_t* triples, size_t count,
                                                            NLX_Message*& child) {
    NLX_Status status = MakeChild(NLX_MESSID_POSITION_WAIT_COMPLETE, child);
    for (size_t i = 0; status == NLX_STATUS_OK && i < count; ++i)
        status = child->AppendRequestArgUInt(static_cast<uint32_t>(triples[i]));
    if (status != NLX_STATUS_OK && child) {
        child->Release();
        child = nullptr;
    }
    return status;
}

NLX_Status NLX_MessageSequenceCohuPositionListSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PositionListSet step %d", step);
        const bool menu = MenuActive();
        NLX_Camera* camera = Camera();
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        // The odd steps from 5 on check the child that the step before sent.
        if (step >= 5 && step % 2 == 1 && step < 24 && (status = GetStatus()) != NLX_STATUS_OK)
            return Fail(status);
        Command command;
        switch (step) {
            case 1:
                for (AxisRequest& r : m_axes) r = AxisRequest();
                continue;
            case 2:
                if ((status = ReadAxisRequests(m_axes)) != NLX_STATUS_OK)
                    return Fail(NLX_STATUS_INVALID_PARAMETER);
                m_nextAxis = 0;
                continue;
            case 3:
                Couple();
                continue;
            case 4:
                command = Continuous(menu);
                if (command.text.empty()) {
                    SetStep(5);
                    continue;
                }
                break;
            case 5:
                SetStep(3);
                continue;
            case 6:
                command = PanTilt();
                if (command.text.empty()) {
                    SetStep(9);
                    continue;
                }
                break;
            case 7:
                if (m_panSent == kNoTarget)
                    SetStep(9);
                continue;
            case 8: {
                if (!camera)
                    return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
                NLX_CameraAxis* axes = camera->GetAxisStates();
                const int32_t triples[] = {
                    Axis::kPan,  axes[Axis::kPan].readState.load(),  m_panSent,
                    Axis::kTilt, axes[Axis::kTilt].readState.load(), m_tiltSent};
                status = SendWait(triples, std::size(triples), child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            case 10:
                command = ZoomFocus();
                if (command.text.empty()) {
                    SetStep(13);
                    continue;
                }
                break;
            case 12: {
                if (!camera)
                    return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
                const int32_t triples[] = {Axis::kZoom,
                                           camera->GetAxisStates()[Axis::kZoom].readState.load(),
                                           m_zoomTarget};
                status = SendWait(triples, std::size(triples), child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            case 14:
            case 16:
            case 18:
            case 20:
            case 22:
                command = step == 14   ? Iris()
                          : step == 16 ? Gain()
                          : step == 18 ? ExposureCompensation()
                          : step == 20 ? Brightness()
                                       : Contrast();
                if (command.text.empty()) {
                    SetStep(step + 1);
                    continue;
                }
                break;
            case 9:
            case 11:
            case 13:
            case 15:
            case 17:
            case 19:
            case 21:
            case 23:
                continue;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d. --- Success", step);
                return Finish();
        }
        status = Send(command, child);
        return status == NLX_STATUS_OK ? Next(child) : Fail(status);
    }
}
