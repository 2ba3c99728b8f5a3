/*
 * Drives the zoom as numbered steps, in one sequence to a magnification and in another by a step
 * command. RunStep loops over steps that need no traffic and returns when it has a register read
 * or write to send; the next call goes on with the following step, which looks at the result.
 * SetStep names the step before the wanted one, because NextStep moves on by one. The
 * magnification sequence plans, then branches by hundreds into wide, tele and digital, and a
 * failure after a branch has changed the camera runs through restore steps before it is reported.
 */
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
#include "protocols-other/MessageSequenceHitachi454RRegisters.h"

using namespace hitachi454r;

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
    // Only a target beyond the optical range is split. With an optical maximum of 30, a total of
    // 360 and a target of 60, m_optical is 30 and the factor 60 * 100 / 30 = 200 percent. The
    // total caps the target, and an optical maximum of 0 takes the other branch, so it is never a
    // divisor.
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

// Chooses the branch from the register value read in step 6. That value becomes a magnification
// for the comparison, and m_optical is converted the other way into m_position, the temporary
// limit that steps 101 and 205 write before the drive starts. If a conversion fails, no branch is
// set and the caller ends the sequence.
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

// Keeps the first failure and sends the sequence to the given restore step; the minus one makes up
// for NextStep. A later failure neither replaces m_failure nor moves the step, so the restoring
// runs on to its end. With an OK status nothing changes.
bool NLX_MessageSequenceHitachi454RZoom::Restore(NLX_Status status, int32_t restoreStep) {
    if (status == NLX_STATUS_OK)
        return false;
    if (m_failure == NLX_STATUS_OK) {
        m_failure = status;
        SetStep(restoreStep - 1);
    }
    return true;
}

// The common end of the branches, reached after a failed run too, once its restore steps are
// through; the kept failure is then the result in place of success.
NLX_Status NLX_MessageSequenceHitachi454RZoom::Succeed(int32_t step) {
    if (m_failure != NLX_STATUS_OK)
        return Fail(m_failure);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetZoom to %d step %d. --- Success", m_optical, step);
    return Finish();
}

// A read or write must be followed by a step that takes its result: Value for a read, Checked for
// a write, the latter in the default case or, at 406, directly. That is why numbers such as 5, 102
// or 204 have no case of their own.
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
                // A target of 31 on an optical maximum of 30 gives 103 and goes to step 301. If
                // the total equals the optical maximum, the factor is capped at 100 and the zoom
                // stays optical.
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
                // At least three good reads are made, so an idle reading right after the drive
                // command does not end the move. From the third on the moving bit decides. Going
                // back to 104 makes step 105 read again, and a failed BusyPoll leaves the loop as
                // a failure.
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
                // Undoing runs backwards: the drive is stopped in 211, the limit goes back in 213
                // and continuous digital zoom in 215. A failure enters this chain at the point
                // that fits what was already changed.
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
                // Each pass lowers the factor by 40 without reading the camera again: from 300
                // towards 200 it tries 260, 220 and 180, and then step 403 ends the loop. The
                // floor keeps the subtraction from going below zero.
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
                // The maximum is written before the drive starts. For a factor of 400 the register
                // is 256 - 256 / 4 = 192.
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
                // Taking the smaller from the larger avoids an unsigned wrap. With m_factor at
                // 400, a reading of 250 is 150 apart and is polled again, while 290 is 110 apart
                // and ends the loop; 280 to 520 is accepted. After a failed read g means nothing,
                // so status is tested first.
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
                // The maximum from step 501 held for this drive only; a fixed value replaces it,
                // not the one read in step 303.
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
        // While restoring, a failed check is passed over too, so that one refused write does not
        // keep the remaining restore steps from running.
        if (status == NLX_STATUS_OK || restoring)
            continue;
        // The entry depends on how far the branch came. After 102 the drive was not started, so
        // only the limit is put back at 109; after 104 the drive command may have arrived, so 107
        // stops the lens first. The last checks, 110, 216 and 510, have no restore step after them
        // and fail at once.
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
    // Clears what earlier commands left, writes the command in step 11 and polls its status from
    // step 13. There are no restore steps, so a failure ends the sequence at once.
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
                // A status of 0 goes straight to step 11. Any other is cleared in step 9 first,
                // because a 1 or 2 left over would pass for the answer to the new command in step
                // 14.
                if (m_status == 0)
                    SetStep(10);
                continue;
            case 9:
                return Write8(kLensCommandStatus, 0, L"<ClearLensCommandStatus>");
            case 11:
                // The range check in step 1 keeps the sum between 0x0401 and 0x0417, so m_x never
                // reaches into the high byte.
                return Write16(kLensCommand, 0x0400 + m_x,
                               NLX_Format(L"<ZoomStep><%u>", static_cast<uint32_t>(m_x)));
            case 13:
                return Read8(kLensCommandStatus, L"<GetLensCommandStatus>");
            case 14:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // 2 ends well and 1 is an error; any other value, 0 included, counts as still
                // running and is read again in step 13 until BusyPoll fails.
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
