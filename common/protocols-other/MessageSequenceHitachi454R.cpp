#include "protocols-other/MessageSequenceHitachi454R.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-other/MessageHitachi454R.h"

namespace {

template <class T>
NLX_Status Make(int32_t, NLX_Message*& out) {
    out = new (std::nothrow) T;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

struct SequenceRow {
    int32_t id;
    NLX_MessageCreator create;
};

const SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &Make<NLX_MessageSequenceHitachi454RModelGet>},
    {NLX_MESSID_DEFAULTS_GET, &Make<NLX_MessageSequenceHitachi454RDefaultsGet>},
    {NLX_MESSID_ZOOM_RANGE_GET, &Make<NLX_MessageSequenceHitachi454RZoomRangeGet>},
    {NLX_MESSID_ZOOM_66, &Make<NLX_MessageSequenceHitachi454RZoom>},
    {NLX_MESSID_ZOOM_67, &Make<NLX_MessageSequenceHitachi454RZoomByX>},
    {NLX_MESSID_ZOOM_POSITION_GET, &Make<NLX_MessageSequenceHitachi454RZoomGet>},
    {74, &Make<NLX_MessageSequenceHitachi454RContinousDigitalSet>},
    {NLX_MESSID_AUTO_FOCUS_SET, &Make<NLX_MessageSequenceHitachi454RFocusAutoSet>},
    {NLX_MESSID_POSITION_LIST_SET, &Make<NLX_MessageSequenceHitachi454RPositionListSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
    {NLX_MESSID_PRESET_SAVE, &Make<NLX_MessageSequenceHitachi454RPresetSave>},
    {NLX_MESSID_PRESET_GOTO, &Make<NLX_MessageSequenceHitachi454RPresetGoto>},
    {NLX_MESSID_IR_CORRECTION_TYPE_SET, &Make<NLX_MessageSequenceHitachi454RIrTypeSet>},
    {NLX_MESSID_IR_CORRECTION_TYPE_GET, &Make<NLX_MessageSequenceHitachi454RIrTypeGet>},
    {NLX_MESSID_BRIGHTNESS_SET, &Make<NLX_MessageSequenceHitachi454RBrightnessSet>},
    {NLX_MESSID_BRIGHTNESS_GET, &Make<NLX_MessageSequenceHitachi454RBrightnessGet>},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET,
     &Make<NLX_MessageSequenceHitachiDisc220VideoOutputFormatGet>},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET,
     &Make<NLX_MessageSequenceHitachiDisc220VideoOutputFormatSet>},
};

// Registers.
constexpr uint32_t kBlockType = 0xE1ED;
constexpr uint32_t kBlockVersion = 0xE1EE;
constexpr uint32_t kOpticalZoom = 0xF714;
constexpr uint32_t kWideLimit = 0xF71C;
constexpr uint32_t kTeleLimit = 0xF71E;
constexpr uint32_t kLensStatus = 0xF751;
constexpr uint32_t kCurrentDigital = 0xFC91;
constexpr uint32_t kLensDrive = 0xFCBB;
constexpr uint32_t kContinuousDigital = 0xFCCB;
constexpr uint32_t kMaxDigital = 0xFDF0;
constexpr uint32_t kZoomStepClear = 0xFDFC;
constexpr uint32_t kLensCommand = 0xF8B0;
constexpr uint32_t kLensCommandStatus = 0xF8B2;
constexpr uint32_t kPresetBase = 0x1800;
constexpr uint32_t kPresetSize = 18;
constexpr uint32_t kPresetData = 0x11E1;
constexpr uint32_t kBrightnessNow = 0xFD9E;
constexpr uint32_t kIrTypeNow = 0x1356;
constexpr uint32_t kIrTypeDefault = 0xF8A4;
constexpr uint32_t kVideoFormat = 0x1701;

constexpr uint32_t kDriveTele = 0x99;
constexpr uint32_t kDriveWide = 0x9B;
constexpr uint32_t kDriveFocusFar = 0xA9;
constexpr uint32_t kDriveFocusNear = 0xAA;
constexpr uint32_t kDriveStop = 0xFE;
constexpr uint32_t kZoomMoving = 0x20;
constexpr uint32_t kRestoredMaxDigital = 235;
constexpr uint32_t kPresetSaved = 2;
constexpr uint32_t kPresetNotSaved = 0xFF;
constexpr int32_t kPresetCount = 64;

constexpr int32_t kRead8 = NLX_MSG_HITACHI_READ8;
constexpr int32_t kWrite8 = NLX_MSG_HITACHI_WRITE8;

uint32_t PresetBlock(uint32_t preset) {
    return kPresetBase + kPresetSize * preset;
}

// 256 - 256 / (factor / 100): the maximum-digital-zoom register of a factor.
uint32_t MaxDigitalRegister(uint32_t factor) {
    return 256 - 256 / std::max<uint32_t>(factor / 100, 1);
}

}  // namespace

uint32_t NLX_HitachiDigitalFactorBelow(uint32_t reg) {
    return reg <= 1 ? 100 : 25600 / (reg - 1);
}

uint32_t NLX_HitachiDigitalFactorAbove(uint32_t reg) {
    return 25600 / (reg + 1);
}

NLX_Status NLX_CreateMessageSequenceHitachi454R(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    for (const SequenceRow& row : kSequences)
        if (row.id == messageId) {
            const NLX_Status status = row.create(messageId, out);
            return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
        }
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

// ---------------------------------------------------------------- base

NLX_Camera* NLX_MessageSequenceHitachi454R::Camera() const {
    return dynamic_cast<NLX_Camera*>(GetDevice());
}

NLX_CameraParameters* NLX_MessageSequenceHitachi454R::Parameters() const {
    NLX_Camera* camera = Camera();
    return camera ? camera->GetCameraParameters() : nullptr;
}

NLX_Status NLX_MessageSequenceHitachi454R::Send(int32_t id, std::initializer_list<uint32_t> args,
                                                const std::wstring& label) {
    NLX_Message* child = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), id, child);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    for (uint32_t a : args) {
        status = child->AppendRequestArgUInt(a);
        if (status != NLX_STATUS_OK) {
            child->Release();
            return Fail(status);
        }
    }
    child->TraceText() << label;
    ClearTraceText();
    return HandleStepResult({child, false, NLX_STATUS_OK});
}

NLX_Status NLX_MessageSequenceHitachi454R::Read8(uint32_t reg, const std::wstring& label) {
    return Send(kRead8, {reg, 0}, label);
}

NLX_Status NLX_MessageSequenceHitachi454R::Read16(uint32_t reg, const std::wstring& label) {
    return Send(NLX_MSG_HITACHI_READ16, {reg, 0}, label);
}

NLX_Status NLX_MessageSequenceHitachi454R::Write8(uint32_t reg, uint32_t value,
                                                  const std::wstring& label) {
    return Send(kWrite8, {reg, value}, label);
}

NLX_Status NLX_MessageSequenceHitachi454R::Write16(uint32_t reg, uint32_t value,
                                                   const std::wstring& label) {
    return Send(NLX_MSG_HITACHI_WRITE16, {reg, value}, label);
}

NLX_Status NLX_MessageSequenceHitachi454R::Fail(NLX_Status status) {
    NLX_TRACE(status);
    return HandleStepResult({nullptr, true, status});
}

NLX_Status NLX_MessageSequenceHitachi454R::Finish(NLX_Status status) {
    return HandleStepResult({nullptr, true, status});
}

NLX_Status NLX_MessageSequenceHitachi454R::Checked() {
    const NLX_Status status = GetStatus();
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    return status;
}

NLX_Status NLX_MessageSequenceHitachi454R::Value(uint32_t& value) {
    int32_t v = 0;
    NLX_Status status = Checked();
    if (status == NLX_STATUS_OK)
        status = GetResponseInt(0, v);
    value = static_cast<uint32_t>(v);
    return status;
}

NLX_Status NLX_MessageSequenceHitachi454R::BusyPoll() {
    if (!m_polling) {
        m_polling = true;
        StartTimer(1);
        return NLX_STATUS_OK;
    }
    if (TimerElapsedMs() < kBusyLimitMs)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"Hitachi - Camera still busy after %u ms", kBusyLimitMs);
    m_polling = false;
    return NLX_FAIL(NLX_STATUS_TIME_OUT);
}

// ---------------------------------------------------------------- model, defaults

NLX_Status NLX_MessageSequenceHitachi454RModelGet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d", step);
    if (step == 1)
        return Read8(kBlockType, L"<GetModel>");
    uint32_t value = 0;
    const NLX_Status status = Value(value);
    if (status != NLX_STATUS_OK)
        return Finish(status);
    if (step == 2) {
        m_type = value;
        return Read8(kBlockVersion, L"<GetModelVersion>");
    }
    const NLX_Message* answer = GetFirstChild();
    while (answer && answer->GetFirstChild()) answer = answer->GetFirstChild();
    if (answer)
        SetAddress(answer->GetEffectiveAddress());
    ClearResponseValues();
    AppendResponseUInt(m_type);
    AppendResponseUInt(value);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel read %02X %02X step %d. --- Success", m_type, value,
            step);
    return Finish();
}

NLX_Status NLX_MessageSequenceHitachi454RDefaultsGet::RunStep() {
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetDefaults step %d", NextStep());
    NLX_Camera* camera = Camera();
    if (!camera)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_Status status = camera->ApplyHitachi454RDefaults();
    if (status != NLX_STATUS_OK)
        return Fail(status);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetDefaults  --- Success");
    return Finish();
}

// ---------------------------------------------------------------- zoom range and reading

NLX_Status NLX_MessageSequenceHitachi454RZoomRangeGet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetZoomZange step %d", step);
    if (step == 1)
        return Read16(kWideLimit, L"<GetZoomWideLimit>");
    uint32_t value = 0;
    const NLX_Status status = Value(value);
    if (status != NLX_STATUS_OK)
        return Finish(status);
    if (step == 2) {
        m_wide = value;
        return Read16(kTeleLimit, L"<GetZoomTeleLimit>");
    }
    NLX_CameraParameters* p = Parameters();
    if (!p)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    p->zoomWidePosition = static_cast<int32_t>(m_wide);
    p->zoomTelePosition = static_cast<int32_t>(value);
    const int32_t model = p->model.load();
    const int32_t maximum = model == 1 ? 2300 : model == 2 ? 3500 : model == 11 ? 2000 : 100;
    ClearResponseValues();
    AppendResponseUInt(100);
    AppendResponseUInt(static_cast<uint32_t>(maximum));
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetZoomZange read %d to %d step %d. --- Success",
            static_cast<int32_t>(m_wide), static_cast<int32_t>(value), step);
    return Finish();
}

NLX_Status NLX_MessageSequenceHitachi454RZoomGet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetZoom step %d", step);
    if (step == 1)
        return Read16(kOpticalZoom, L"<GetZoomOptical>");
    uint32_t value = 0;
    NLX_Status status = Value(value);
    if (status != NLX_STATUS_OK)
        return Finish(status);
    if (step == 2) {
        m_optical = value;
        return Read8(kCurrentDigital, L"<GetZoomDigital>");
    }
    NLX_CameraParameters* p = Parameters();
    if (!p)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t digital = static_cast<int32_t>(NLX_HitachiDigitalFactorBelow(value));
    int32_t optical = 100;
    status = p->ReversedPositionToMagnification(static_cast<int32_t>(m_optical), optical);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    const int32_t total = optical * digital / 100;
    NLX_LOG(NLX_LOG_EVENT,
            L"RunGetZoom                                   Optical = %d  Digital = %d  Total = %d",
            optical, digital, total);
    ClearResponseValues();
    AppendResponseUInt(static_cast<uint32_t>(total));
    return Finish();
}

// ---------------------------------------------------------------- zoom to a magnification

NLX_Status NLX_MessageSequenceHitachi454RZoom::Plan() {
    NLX_Camera* camera = Camera();
    if (!camera || !camera->GetCameraParameters())
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_Status status = GetRequestArgInt(0, m_target);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t optical = camera->GetZoomOpticalMax();
    const int32_t total = camera->GetZoomMagnificationMax();
    if (optical > 0 && optical < m_target) {
        m_optical = optical;
        m_factor = static_cast<uint32_t>(std::min(total, m_target) * 100 / optical);
    } else {
        m_optical = m_target;
        m_factor = 100;
    }
    NLX_LOG(NLX_LOG_MSG_SEQ,
            L"RunSetZoom                                   ***** Setting Optical = %d  Digital = "
            L"%d  Total = %d",
            m_optical, static_cast<int32_t>(m_factor), m_target);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceHitachi454RZoom::Compare(uint32_t current) {
    NLX_CameraParameters* p = Parameters();
    if (!p)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    int32_t magnification = 0;
    int32_t position = 0;
    NLX_Status status =
        p->ReversedPositionToMagnification(static_cast<int32_t>(current), magnification);
    if (status == NLX_STATUS_OK)
        status = p->MagnificationToReversedPosition(m_optical, position);
    if (status != NLX_STATUS_OK)
        return status;
    m_position = static_cast<uint32_t>(position);
    if (magnification == m_optical) {
        SetStep(999);
    } else if (magnification < m_optical) {
        NLX_LOG(NLX_LOG_MSG_SEQ, L"ZOOM TELE from %d to %d", magnification, m_optical);
        SetStep(200);
    } else {
        NLX_LOG(NLX_LOG_MSG_SEQ, L"ZOOM WIDE from %d to %d", magnification, m_optical);
        SetStep(100);
    }
    return NLX_STATUS_OK;
}

bool NLX_MessageSequenceHitachi454RZoom::Restore(NLX_Status status, int32_t restoreStep) {
    if (status == NLX_STATUS_OK)
        return false;
    if (m_failure == NLX_STATUS_OK) {
        m_failure = status;
        SetStep(restoreStep - 1);
    }
    return true;
}

NLX_Status NLX_MessageSequenceHitachi454RZoom::Succeed(int32_t step) {
    if (m_failure != NLX_STATUS_OK)
        return Fail(m_failure);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetZoom to %d step %d. --- Success", m_optical, step);
    return Finish();
}

NLX_Status NLX_MessageSequenceHitachi454RZoom::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetZoom step %d", step);
        NLX_CameraParameters* p = Parameters();
        NLX_Status status = NLX_STATUS_OK;
        uint32_t value = 0;
        // Checks of the restore steps keep the first failure and go on.
        const bool restoring = m_failure != NLX_STATUS_OK;
        switch (step) {
            case 1:
                status = Plan();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 2:
                if (m_factor >= 101) {
                    NLX_LOG(NLX_LOG_MSG_SEQ, L"DIGITAL ZOOM REQUIRED");
                    SetStep(300);
                }
                continue;
            case 3:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"OPTICAL ZOOM ONLY");
                continue;
            case 4:
                return Write8(kContinuousDigital, 0, L"<ContinousDigitalZoomOff>");
            case 6:
                return Read16(kOpticalZoom, L"<GetOpticalZoomPosition>");
            case 7:
                status = Value(value);
                if (status == NLX_STATUS_OK)
                    status = Compare(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            // ---- wide
            case 101:
                return Write16(kWideLimit, m_position,
                               NLX_Format(L"<SetTempZoomWideLimit><%u>", m_position));
            case 103:
                return Write8(kLensDrive, kDriveWide, L"<ZoomWide>");
            case 105:
                return Read8(kLensStatus, L"<ZoomStop>");
            case 106:
                status = Value(value);
                if (status == NLX_STATUS_OK && (++m_polls < 3 || (value & kZoomMoving) != 0)) {
                    status = BusyPoll();
                    if (status == NLX_STATUS_OK) {
                        SetStep(104);
                        continue;
                    }
                }
                EndBusyPoll();
                Restore(status, 107);
                continue;
            case 107:
                return Write8(kLensDrive, kDriveStop, L"<ZoomStop>");
            case 109: {
                const uint32_t minimum = static_cast<uint32_t>(p ? p->zoomWidePosition.load() : 0);
                return Write16(kWideLimit, minimum,
                               NLX_Format(L"<RestoreZoomWideLimit><%u>", minimum));
            }
            case 111:
                return Succeed(step);
            // ---- tele
            case 201:
                return Read8(kContinuousDigital, L"<GetContDigitalZoom>");
            case 202:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                m_savedDigital = value;
                continue;
            case 203:
                return Write8(kContinuousDigital, 0, L"<ContDigitalZoomOff>");
            case 205:
                return Write16(kTeleLimit, m_position,
                               NLX_Format(L"<SetTempZoomTeleLimit><%u>", m_position));
            case 207:
                return Write8(kLensDrive, kDriveTele, L"<ZoomTele>");
            case 209:
                return Read8(kLensStatus, L"<CheckIfZoomStoped>");
            case 210:
                status = Value(value);
                if (status == NLX_STATUS_OK && (value & kZoomMoving) != 0) {
                    status = BusyPoll();
                    if (status == NLX_STATUS_OK) {
                        SetStep(208);
                        continue;
                    }
                }
                EndBusyPoll();
                Restore(status, 211);
                continue;
            case 211:
                return Write8(kLensDrive, kDriveStop, L"<ZoomStop>");
            case 213: {
                const uint32_t maximum = static_cast<uint32_t>(p ? p->zoomTelePosition.load() : 0);
                return Write16(kTeleLimit, maximum,
                               NLX_Format(L"<RestoreZoomTeleLimit><%u>", maximum));
            }
            case 215:
                return Write8(kContinuousDigital, m_savedDigital,
                              NLX_Format(L"<RestoreContDigitalZoom><%u>", m_savedDigital));
            case 217:
                return Succeed(step);
            // ---- digital
            case 301:
                return Write8(kContinuousDigital, 1, L"<EnableContDigitalZoom>");
            case 303:
                return Read8(kMaxDigital, L"<GetMaxContDigitalZoom>");
            case 304:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 305:
                return Read8(kCurrentDigital, L"<GetDigitalZoom>");
            case 306:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                m_current = NLX_HitachiDigitalFactorAbove(value);
                if (m_current < m_factor)
                    SetStep(500);
                else if (m_current > m_factor)
                    SetStep(400);
                else
                    return Succeed(step);
                continue;
            // ---- digital zoom-out
            case 401:
                return Read8(kCurrentDigital, L"<GetDigitalZoom>");
            case 402:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                m_current = NLX_HitachiDigitalFactorBelow(value);
                continue;
            case 403:
                if (m_factor >= m_current)
                    return Succeed(step);
                continue;
            case 404:
                m_current = m_current > 40 ? m_current - 40 : 0;
                continue;
            case 405: {
                const uint32_t reg = MaxDigitalRegister(m_current);
                return Write8(kMaxDigital, reg, NLX_Format(L"<SetDigitalZoom><%u>", reg));
            }
            case 406:
                status = Checked();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                SetStep(402);
                continue;
            // ---- digital zoom-in
            case 501: {
                const uint32_t reg = MaxDigitalRegister(m_factor);
                return Write8(kMaxDigital, reg, NLX_Format(L"<SetDigitalZoom><%u>", reg));
            }
            case 503:
                return Write8(kLensDrive, kDriveTele, L"<ZoomTele>");
            case 505:
                return Read8(kCurrentDigital, L"<GetContinousMag>");
            case 506: {
                status = Value(value);
                const uint32_t g = NLX_HitachiDigitalFactorAbove(value);
                const uint32_t apart = g > m_factor ? g - m_factor : m_factor - g;
                if (status == NLX_STATUS_OK && apart > 120) {
                    status = BusyPoll();
                    if (status == NLX_STATUS_OK) {
                        SetStep(504);
                        continue;
                    }
                }
                EndBusyPoll();
                Restore(status, 507);
                continue;
            }
            case 507:
                return Write8(kLensDrive, kDriveStop, L"<ZoomStop>");
            case 509:
                return Write8(kMaxDigital, kRestoredMaxDigital,
                              NLX_Format(L"<RestoreMaxDigitalZoom><%u>", kRestoredMaxDigital));
            case 511:
                return Succeed(step);
            case 1000:
                return Succeed(step);
            default:
                break;
        }
        // The check after each write: before the drive a failure ends the
        // sequence; once it changed the camera the restore steps run first.
        status = Checked();
        if (status == NLX_STATUS_OK || restoring)
            continue;
        if (step == 104 || step == 108)
            Restore(status, step == 104 ? 107 : 109);
        else if (step == 102)
            Restore(status, 109);
        else if (step == 206 || step == 208)
            Restore(status, 211);
        else if (step == 204)
            Restore(status, 215);
        else if (step == 212 || step == 214)
            Restore(status, step + 1);
        else if (step == 502 || step == 504)
            Restore(status, step == 502 ? 509 : 507);
        else if (step == 508)
            Restore(status, 509);
        else
            return Fail(status);
    }
}

// ---------------------------------------------------------------- zoom step

NLX_Status NLX_MessageSequenceHitachi454RZoomByX::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetZoom to %d step %d", static_cast<int32_t>(m_x), step);
        uint32_t value = 0;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                uint32_t y = 0;
                status = GetRequestArgUInt(0, m_x);
                if (status == NLX_STATUS_OK)
                    status = GetRequestArgUInt(1, y);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // The second number is checked, not sent.
                if (m_x < 1 || m_x > 23 || y < 1 || y > 12)
                    return Fail(NLX_STATUS_INVALID_PARAMETER);
                return Read8(kZoomStepClear, L"<GetZoomStep>");
            }
            case 2:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                if (value == 0)
                    SetStep(4);
                continue;
            case 3:
                return Write8(kZoomStepClear, 0, L"<ClearZoomStep>");
            case 5:
                return Read8(kLensCommandStatus, L"<GetLensCommandStatus>");
            case 6:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                m_status = value;
                continue;
            case 7:
                return Write16(kLensCommand, 0, L"<ClearLensCommand>");
            case 8:
                status = Checked();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                if (m_status == 0)
                    SetStep(10);
                continue;
            case 9:
                return Write8(kLensCommandStatus, 0, L"<ClearLensCommandStatus>");
            case 11:
                return Write16(kLensCommand, 0x0400 + m_x,
                               NLX_Format(L"<ZoomStep><%u>", static_cast<uint32_t>(m_x)));
            case 13:
                return Read8(kLensCommandStatus, L"<GetLensCommandStatus>");
            case 14:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                if (value == 2) {
                    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetZoom to %d step %d. --- Success",
                            static_cast<int32_t>(m_x), step);
                    return Finish();
                }
                if (value == 1) {
                    NLX_LOG(NLX_LOG_ERROR,
                            L"RunSetZoom to %d step %d. --- Camera reported an Error",
                            static_cast<int32_t>(m_x), step);
                    return Fail(NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
                }
                status = BusyPoll();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                SetStep(12);
                continue;
            default:
                status = Checked();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
        }
    }
}

// ---------------------------------------------------------------- continuous digital, auto focus

NLX_Status NLX_MessageSequenceHitachi454RContinousDigitalSet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunContinousDigitalSet step %d", step);
    int32_t on = 0;
    if (step == 1)
        return Read8(kContinuousDigital, L"<GetContDigitalZoom>");
    const NLX_Status status = Checked();
    if (status != NLX_STATUS_OK)
        return Finish(status);
    GetRequestArgInt(0, on);
    if (step == 2)
        return Write8(kContinuousDigital, on != 0 ? 1 : 0, L"<SetContDigitalZoom>");
    if (step == 3)
        return Read8(kCurrentDigital, L"<GetDigitalZoom>");
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunContinousDigitalSet to %d step %d. --- Success", on, step);
    return Finish();
}

NLX_Status NLX_MessageSequenceHitachi454RFocusAutoSet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunFocusAutoSet step %d", step);
    if (step == 1) {
        const NLX_Status status = GetRequestArgInt(0, m_wanted);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        m_wanted = m_wanted == 1 ? 1 : 0;
        return Send(NLX_MESSID_AUTO_FOCUS_GET, {}, L"");
    }
    uint32_t value = 0;
    const NLX_Status status = Value(value);
    if (status != NLX_STATUS_OK)
        return Finish(status);
    switch (step) {
        case 2:
            if (static_cast<int32_t>(value) == m_wanted) {
                NLX_LOG(NLX_LOG_DEV,
                        L"RunFocusAutoSet is skipping the toggle since it already is in the "
                        L"correct mode %d==%d",
                        static_cast<int32_t>(value), m_wanted);
                return Finish();
            }
            return Send(NLX_MSG_HITACHI_AUTO_FOCUS_TOGGLE, {}, L"");
        case 3:
            return Send(NLX_MESSID_AUTO_FOCUS_GET, {}, L"");
        case 4:
            return Send(NLX_MSG_HITACHI_AUTO_FOCUS_LOCK, {}, L"");
        default:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"RunFocusAutoSet to %d step %d. --- Success", m_wanted, step);
            return Finish();
    }
}

// ---------------------------------------------------------------- axis commands

NLX_Status NLX_MessageSequenceHitachi454RPositionListSet::Axis(int32_t axis, NLX_Message*& child) {
    const NLX_AxisCommandList::Entry& e = m_list.Get(axis);
    if (!e.present)
        return NLX_STATUS_OK;
    const wchar_t* name = axis == NLX_CameraParameters::kPan    ? L"Pan"
                          : axis == NLX_CameraParameters::kTilt ? L"Tilt"
                                                                : L"Iris";
    auto drive = [&](uint32_t code, const wchar_t* label) {
        NLX_Status status = NLX_CreateDeviceMessage2(GetDevice(), kWrite8, kLensDrive, code, child);
        if (status == NLX_STATUS_OK)
            child->TraceText() << label;
        return status;
    };
    const bool zoom = axis == NLX_CameraParameters::kZoom;
    const bool focus = axis == NLX_CameraParameters::kFocus;
    if (axis == NLX_CameraParameters::kPan || axis == NLX_CameraParameters::kTilt ||
        axis == NLX_CameraParameters::kIris) {
        const bool iris = axis == NLX_CameraParameters::kIris;
        const wchar_t* what = nullptr;
        if (e.command == NLX_AXIS_CMD_STOP)
            what = L"Stop";
        else if (e.command == NLX_AXIS_CMD_MOVE_AT)
            what = iris ? (e.speed > 0 ? L"Close" : e.speed < 0 ? L"Open" : L"Stop") : L"Speed";
        else if (!iris && e.command == NLX_AXIS_CMD_MOVE_BY)
            what = L"Delta";
        else if (!iris && e.command == NLX_AXIS_CMD_MOVE_TO)
            what = L"Absolute";
        if (what)
            NLX_LOG(NLX_LOG_DEV, L"Ignoring %S %S command", std::wstring(name), std::wstring(what));
        return NLX_STATUS_OK;
    }
    if (!zoom && !focus)
        return NLX_STATUS_OK;
    if (e.command == NLX_AXIS_CMD_STOP)
        return drive(kDriveStop, zoom ? L"<ZoomStop>" : L"<FocusStop>");
    if (e.command == NLX_AXIS_CMD_MOVE_AT) {
        if (e.speed > 0)
            return drive(zoom ? kDriveTele : kDriveFocusFar, zoom ? L"<ZoomTele>" : L"<FocusFar>");
        if (e.speed < 0)
            return drive(zoom ? kDriveWide : kDriveFocusNear,
                         zoom ? L"<ZoomWide>" : L"<FocusNear>");
        return drive(kDriveStop, zoom ? L"<ZoomNone>" : L"<FocusNone>");
    }
    if (e.command != NLX_AXIS_CMD_MOVE_BY && e.command != NLX_AXIS_CMD_MOVE_TO)
        return NLX_STATUS_OK;
    NLX_Camera* camera = Camera();
    if (!camera || !camera->GetAxisStates())
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_CameraAxis& reading = camera->GetAxisStates()[axis];
    const int32_t target =
        e.command == NLX_AXIS_CMD_MOVE_BY ? reading.position.load() + e.value : e.value;
    if (focus) {
        // No message carries a focus position on these blocks: traced only.
        TraceText() << L"<Focus><" << NLX_Format(L"v%03X", static_cast<uint32_t>(target) & 0xFFF)
                    << L">";
        return NLX_STATUS_OK;
    }
    reading.position = target;
    NLX_Status status = NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_ZOOM_66,
                                                 static_cast<uint32_t>(target), child);
    if (status == NLX_STATUS_OK)
        child->TraceText() << L"<Zoom><" << target << L">";
    return status;
}

NLX_Status NLX_MessageSequenceHitachi454RPositionListSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d", step);
        NLX_Status status = NLX_STATUS_OK;
        if (step == 1) {
            status = m_list.Read(*this);
            if (status != NLX_STATUS_OK)
                return Fail(status);
        } else if (GetFirstChild()) {
            // Every axis message is checked.
            status = Checked();
            if (status != NLX_STATUS_OK)
                return Finish(status);
        }
        NLX_Message* child = nullptr;
        while (!child && m_axis < NLX_CameraParameters::kAxisCount) {
            status = Axis(m_axis++, child);
            if (status != NLX_STATUS_OK)
                return Fail(status);
        }
        if (!child) {
            NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d. --- Success", step);
            return Finish();
        }
        ClearTraceText();
        return HandleStepResult({child, false, NLX_STATUS_OK});
    }
}

// ---------------------------------------------------------------- presets

NLX_Status NLX_MessageSequenceHitachi454RPresetSave::RunStep() {
    struct Source {
        uint32_t reg;
        bool wide;
        const wchar_t* label;
    };
    static const Source kSources[9] = {
        {0xF710, true, L"<GetFocusData1>"},  {0xF714, true, L"<GetFocusData2>"},
        {0xF718, true, L"<GetFocusData3>"},  {0xF71A, true, L"<GetFocusData4>"},
        {0xF7BE, true, L"<SaveFocusData1>"}, {0xF7C2, true, L"<SaveFocusData2>"},
        {0xF7C4, true, L"<SaveFocusData3>"}, {0xF895, false, L"<SaveFocusData4>"},
        {0xFC6E, true, L"<SaveZoom>"}};
    struct Target {
        uint32_t offset;
        bool wide;
        const wchar_t* label;
    };
    static const Target kTargets[9] = {
        {0, true, L"<SetFocusPosition>"}, {2, true, L"<SetZoom>"},
        {4, true, L"<SetFocusFarLimit>"}, {6, true, L"<SetFocusNearLimit>"},
        {8, true, L"<SetFocusData>"},     {10, true, L"<SetFocusData>"},
        {12, true, L"<SetFocusData>"},    {16, false, L"<SetFocusData>"},
        {14, true, L"<SetDigitalZoom>"}};
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetPreset_%d step %d", static_cast<int32_t>(m_preset + 1),
                step);
        NLX_Status status = NLX_STATUS_OK;
        uint32_t value = 0;
        const uint32_t block = PresetBlock(m_preset);
        if (step == 1) {
            status = GetRequestArgUInt(0, m_preset);
            if (status != NLX_STATUS_OK)
                return Fail(status);
            if (m_preset >= static_cast<uint32_t>(kPresetCount))
                return Fail(NLX_STATUS_INVALID_PARAMETER);
            return Send(NLX_MESSID_AUTO_FOCUS_SET, {0}, L"<AutoFocusOff>");
        }
        if (step == 2)
            continue;  // the focus stays as it is either way
        if (step >= 3 && step <= 20) {
            const int32_t i = (step - 3) / 2;
            if (step % 2 == 1) {
                const Source& s = kSources[i];
                return s.wide ? Read16(s.reg, s.label) : Read8(s.reg, s.label);
            }
            status = Value(m_values[i]);
            if (status != NLX_STATUS_OK)
                return Fail(status);
            continue;
        }
        if (step >= 21 && step <= 38) {
            const int32_t i = (step - 21) / 2;
            if (step % 2 == 1) {
                const Target& t = kTargets[i];
                return t.wide ? Write16(block + t.offset, m_values[i], t.label)
                              : Write8(block + t.offset, m_values[i], t.label);
            }
            status = Checked();
            if (status != NLX_STATUS_OK)
                return Fail(status);
            continue;
        }
        switch (step) {
            case 39:
                return Read8(kPresetData, L"<GetPresetData>");
            case 40:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                if ((value & 0x80) != 0) {
                    SetStep(42);
                    continue;
                }
                return Write8(kPresetData, value | 0x80, L"<SetPresetData>");
            case 41:
            case 44:
                status = Checked();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 42:
                continue;
            case 43:
                return Write8(block + 17, kPresetSaved, L"<PresetSaved>");
            default:
                break;
        }
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetPreset_%d step %d. --- Success",
                static_cast<int32_t>(m_preset + 1), step);
        return Finish();
    }
}

NLX_Status NLX_MessageSequenceHitachi454RPresetGoto::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Goto Preset %d step %d", static_cast<int32_t>(m_preset + 1),
                step);
        NLX_Status status = NLX_STATUS_OK;
        uint32_t value = 0;
        switch (step) {
            case 1:
                status = GetRequestArgUInt(0, m_preset);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                if (m_preset >= static_cast<uint32_t>(kPresetCount))
                    return Fail(NLX_STATUS_INVALID_PARAMETER);
                return Write16(kLensCommand, 0, L"<ClearLensCommand>");
            case 2:
            case 6:
            case 10:
                status = Checked();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 3:
                return Read8(kLensCommandStatus, L"<GetLensCommandStatus>");
            case 4:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                if (value == 0)
                    SetStep(6);
                continue;
            case 5:
                return Write8(kLensCommandStatus, 0, L"<ClearLensCommandStatus>");
            case 7:
                return Read8(PresetBlock(m_preset) + 17, L"<GetPresetFlag>");
            case 8: {
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                const int32_t number = static_cast<int32_t>(m_preset + 1);
                if (value == kPresetNotSaved) {
                    // Recalling a preset never saved would drive the lens to
                    // whatever the record holds.
                    NLX_LOG(NLX_LOG_ERROR, L"Goto Preset %d failed.  Preset %d is not saved",
                            number, number);
                    return Fail(NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
                }
                if (value != kPresetSaved) {
                    NLX_LOG(NLX_LOG_ERROR, L"Goto Preset %d failed. Unexpected preset flag 0x%02X",
                            number, value);
                    return Fail(NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
                }
                continue;
            }
            case 9:
                return Write16(kLensCommand, 0x0201 + m_preset,
                               NLX_Format(L"<GotoPreset><%u>", static_cast<uint32_t>(m_preset)));
            case 11:
                return Read8(kLensCommandStatus, L"<GetLensCommandStatus>");
            case 12:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                if (value == 0) {
                    status = BusyPoll();
                    if (status != NLX_STATUS_OK)
                        return Fail(status);
                    SetStep(10);
                    continue;
                }
                if (value != 2)
                    return Fail(NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
                EndBusyPoll();
                continue;
            case 13:
                return Send(74, {0}, L"");
            default:
                status = Checked();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Goto Preset %d step %d. --- Success",
                        static_cast<int32_t>(m_preset + 1), step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- IR type, brightness

NLX_Status NLX_MessageSequenceHitachi454RIrTypeGet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Get IrType step %d", step);
    if (step == 1)
        return Read8(kIrTypeNow, L"<GetIRType>");
    uint32_t value = 0;
    NLX_Status status = Value(value);
    NLX_CameraParameters* p = Parameters();
    if (status == NLX_STATUS_OK && !p)
        status = NLX_STATUS_UNEXPECTED_NULL_POINTER;
    int32_t type = 0;
    if (status == NLX_STATUS_OK)
        status = p->FromIrTypeRegister(static_cast<int32_t>(value), type);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    ClearResponseValues();
    AppendResponseUInt(static_cast<uint32_t>(type));
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Get IrType step %d. --- Success", step);
    return Finish();
}

NLX_Status NLX_MessageSequenceHitachi454RIrTypeSet::RunStep() {
    const int32_t step = NextStep();
    int32_t type = 0;
    GetRequestArgInt(0, type);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Set IrType to %d step %d", type, step);
    if (step == 1) {
        NLX_CameraParameters* p = Parameters();
        if (!p)
            return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        int32_t reg = 0;
        const NLX_Status status = p->ToIrTypeRegister(type, reg);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        m_register = static_cast<uint32_t>(reg);
        return Write8(kIrTypeDefault, m_register, L"<SetIRTypeDefault>");
    }
    const NLX_Status status = Checked();
    if (status != NLX_STATUS_OK)
        return Fail(status);
    if (step == 2)
        return Write8(kIrTypeNow, m_register, L"<SetIRTypeNow>");
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Set IrType to %d step %d. --- Success", type, step);
    return Finish();
}

namespace {

// The brightness default register of the model; 0 when it has none.
uint32_t BrightnessDefaultRegister(int32_t model) {
    if (model == 1 || model == 11)
        return 0xE09E;
    if (model == 2)
        return 0x1651;
    NLX_LOG(NLX_LOG_ERROR, L"Unknown own Model");
    return 0;
}

}  // namespace

NLX_Status NLX_MessageSequenceHitachi454RBrightnessGet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Get Brightness step %d", step);
    NLX_CameraParameters* p = Parameters();
    if (!p)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (step == 1) {
        if (BrightnessDefaultRegister(p->model.load()) == 0)
            return Fail(NLX_STATUS_NOT_IMPLEMENTED);
        return Read8(kBrightnessNow, L"<GetBrightness>");
    }
    uint32_t value = 0;
    NLX_Status status = Value(value);
    // The register counts from 91 (the parameters' register-to-value form).
    int32_t brightness = 0;
    if (status == NLX_STATUS_OK)
        status = p->ToBrightnessRegister(static_cast<int32_t>(value), brightness);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    const int32_t mapped =
        NLX_MapRange(brightness, p->brightnessRange.minimum, p->brightnessRange.maximum, 0, 255);
    ClearResponseValues();
    AppendResponseUInt(static_cast<uint32_t>(mapped));
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Get Brightness: %d step %d. --- Success", mapped, step);
    return Finish();
}

NLX_Status NLX_MessageSequenceHitachi454RBrightnessSet::RunStep() {
    const int32_t step = NextStep();
    int32_t wanted = 0;
    GetRequestArgInt(0, wanted);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Set Brightness to %d step %d", wanted, step);
    NLX_CameraParameters* p = Parameters();
    if (!p)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (step == 1) {
        const uint32_t reg = BrightnessDefaultRegister(p->model.load());
        if (reg == 0)
            return Fail(NLX_STATUS_NOT_IMPLEMENTED);
        const int32_t brightness =
            NLX_MapRange(wanted, 0, 255, p->brightnessRange.minimum, p->brightnessRange.maximum);
        int32_t value = 0;
        const NLX_Status status = p->FromBrightnessRegister(brightness, value);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        m_register = static_cast<uint32_t>(value);
        return Write8(reg, m_register, NLX_Format(L"<SetBrightnessDefault><%u>", m_register));
    }
    // Each write is checked.
    const NLX_Status status = Checked();
    if (status != NLX_STATUS_OK)
        return Fail(status);
    if (step == 2)
        return Write8(kBrightnessNow, m_register,
                      NLX_Format(L"<SetBrightnessNow><%u>", m_register));
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Set Brightness to %d step %d. --- Success", wanted, step);
    return Finish();
}

// ---------------------------------------------------------------- DISC220 video output format

NLX_Status NLX_MessageSequenceHitachiDisc220VideoOutputFormatGet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Get VideoOutputFormat step %d", step);
    if (step == 1)
        return Read8(kVideoFormat, L"<GetVideoOutputFormat>");
    uint32_t value = 0;
    NLX_Status status = Value(value);
    NLX_CameraParameters* p = Parameters();
    if (status == NLX_STATUS_OK && !p)
        status = NLX_STATUS_UNEXPECTED_NULL_POINTER;
    int32_t format = 0;
    if (status == NLX_STATUS_OK)
        status = p->FromVideoFormatRegister(static_cast<int32_t>(value), format);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    ClearResponseValues();
    AppendResponseUInt(static_cast<uint32_t>(format));
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Get VideoOutputFormat step %d. --- Success", step);
    return Finish();
}

NLX_Status NLX_MessageSequenceHitachiDisc220VideoOutputFormatSet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Set VideoOutputFormat to %d step %d", m_format, step);
    switch (step) {
        case 1: {
            NLX_CameraParameters* p = Parameters();
            if (!p)
                return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
            NLX_Status status = GetRequestArgInt(0, m_format);
            int32_t reg = 0;
            if (status == NLX_STATUS_OK)
                status = p->ToVideoFormatRegister(m_format, reg);
            if (status != NLX_STATUS_OK)
                return Fail(status);
            return Write8(kVideoFormat, static_cast<uint32_t>(reg),
                          NLX_Format(L"<SetVideoOutputFormat><%d>", m_format));
        }
        case 2: {
            const NLX_Status status = Checked();
            if (status != NLX_STATUS_OK)
                return Fail(status);
            // The block restarts in the new format; it may not answer.
            return Send(NLX_MESSID_RESET, {}, L"");
        }
        default:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"Set VideoOutputFormat to %d step %d. --- Success", m_format,
                    step);
            return Finish();
    }
}
