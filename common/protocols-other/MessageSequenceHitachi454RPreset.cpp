/*
 * Drives zoom and focus from a list of axis commands, and saves or recalls presets held in the
 * block's own records. The sequences loop over their steps: a step that starts a child returns,
 * while one that only evaluates an answer continues straight to the next. Save copies nine
 * registers into a record and then marks it as saved. Recall tests that mark before it starts the
 * lens, then polls until the camera reports an end. Both rely on the same record address from
 * PresetBlock and on the flag at offset 17.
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

// ---------------------------------------------------------------- axis commands

NLX_Status NLX_MessageSequenceHitachi454RPositionListSet::Axis(int32_t axis, NLX_Message*& child) {
    // Leaves child as it is when the axis needs no message, which the caller takes as a sign to
    // try the next axis. An OK status therefore does not mean that something will be sent.
    const NLX_AxisCommandList::Entry& e = m_list.Get(axis);
    if (!e.present)
        return NLX_STATUS_OK;
    // Zoom and focus also end up with the iris name here, but it is used only in the branch for
    // pan, tilt and iris.
    const wchar_t* name = axis == NLX_CameraParameters::kPan    ? L"Pan"
                          : axis == NLX_CameraParameters::kTilt ? L"Tilt"
                                                                : L"Iris";
    // Stop and speed commands of both lens axes go to one register and differ only in code and
    // label. The lambda fills the caller's child, and adds the label only after the message was
    // created.
    auto drive = [&](uint32_t code, const wchar_t* label) {
        NLX_Status status = NLX_CreateDeviceMessage2(GetDevice(), kWrite8, kLensDrive, code, child);
        if (status == NLX_STATUS_OK)
            child->TraceText() << label;
        return status;
    };
    const bool zoom = axis == NLX_CameraParameters::kZoom;
    const bool focus = axis == NLX_CameraParameters::kFocus;
    // Commands for these axes are traced and answered with OK, so a list that mixes pan with zoom
    // still performs the zoom. A command not matched below leaves the text null and is passed over
    // without a trace.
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
        // Only the sign of the speed counts: 10 and 100 give the same code. A speed of 0 falls
        // through to the stop code.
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
    // A relative move starts from the stored position, not from a fresh reading: with 400 stored
    // and a value of 50 the target is 450.
    const int32_t target =
        e.command == NLX_AXIS_CMD_MOVE_BY ? reading.position.load() + e.value : e.value;
    // Returns before the stored position is changed, as no movement is requested. The trace shows
    // the low 12 bits in hex, so a target of 37 appears as v025.
    if (focus) {
        // No message carries a focus position on these blocks: traced only.
        TraceText() << L"<Focus><" << NLX_Format(L"v%03X", static_cast<uint32_t>(target) & 0xFFF)
                    << L">";
        return NLX_STATUS_OK;
    }
    // Stored before the zoom message is created, so a following relative move counts from this
    // target and not from where the lens is at that moment.
    reading.position = target;
    NLX_Status status = NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_ZOOM_66,
                                                 static_cast<uint32_t>(target), child);
    if (status == NLX_STATUS_OK)
        child->TraceText() << L"<Zoom><" << target << L">";
    return status;
}

// Each call checks the previous child and then searches for the next axis that yields one. m_axis
// survives between calls, so no axis is handled twice, and the list itself is read only in step 1.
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
        // Also reached with an empty list or one that holds only ignored axes; both end as success
        // without a message.
        if (!child) {
            NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d. --- Success", step);
            return Finish();
        }
        ClearTraceText();
        return Next(child);
    }
}

// ---------------------------------------------------------------- presets

NLX_Status NLX_MessageSequenceHitachi454RPresetSave::RunStep() {
    struct Source {
        uint32_t reg;
        bool wide;
        const wchar_t* label;
    };
    // Entry i is the source for entry i of kTargets, so both tables must keep the same order and
    // agree on wide, which selects 16-bit access.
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
    // Offsets count bytes from the start of the record: eight words fill 0 to 15, the single byte
    // sits at 16 and the saved flag at 17. The last two entries are therefore not in address
    // order.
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
        // Computed anew on each pass because m_preset is set only during step 1; the result of
        // that first pass is not used.
        const uint32_t block = PresetBlock(m_preset);
        if (step == 1) {
            status = GetRequestArgUInt(0, m_preset);
            if (status != NLX_STATUS_OK)
                return Fail(status);
            // m_preset counts from 0 while the traces count from 1, so kPresetCount itself is
            // already out of range.
            if (m_preset >= static_cast<uint32_t>(kPresetCount))
                return Fail(NLX_STATUS_INVALID_PARAMETER);
            return Send(NLX_MESSID_AUTO_FOCUS_SET, {0}, L"<AutoFocusOff>");
        }
        if (step == 2)
            continue;  // the focus stays as it is either way
        // Steps 3 to 20 handle the nine sources in pairs, the odd step reading and the even one
        // storing: 3 and 4 give i = 0, 19 and 20 give i = 8. All values are collected before the
        // record is touched, so a failed read leaves it as it was.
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
        // The writes use the same pairing: 21 and 22 handle entry 0, 37 and 38 entry 8. A failed
        // write ends the save before the flag is written.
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
                // If bit 7 is already set, SetStep(42) makes the next pass step 43 and skips the
                // write and its check. Otherwise the bit is added and the others are kept, so 0x05
                // is written back as 0x85.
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
                // The flag goes in after the data writes have been checked, because the recall
                // accepts the record as soon as it reads this value.
                return Write8(block + 17, kPresetSaved, L"<PresetSaved>");
            default:
                break;
        }
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunSetPreset_%d step %d. --- Success",
                static_cast<int32_t>(m_preset + 1), step);
        return Finish();
    }
}

// Clears the old command state, tests the saved flag, starts the recall and polls for its end.
// SetStep is given the step before the wanted one, since NextStep counts up from it.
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
                // A status of 0 needs no clearing, so step 7 comes next. Any other value is
                // cleared first, because a 2 left from an earlier command would look like the end
                // of this one in step 12.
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
                // Only the exact mark written by the save is accepted; any other value fails
                // before the lens is started.
                if (value != kPresetSaved) {
                    NLX_LOG(NLX_LOG_ERROR, L"Goto Preset %d failed. Unexpected preset flag 0x%02X",
                            number, value);
                    return Fail(NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
                }
                continue;
            }
            case 9:
                // The command number follows the preset, counted from 0: preset 0 sends 0x0201 and
                // preset 1 sends 0x0202.
                return Write16(kLensCommand, 0x0201 + m_preset,
                               NLX_Format(L"<GotoPreset><%u>", static_cast<uint32_t>(m_preset)));
            case 11:
                return Read8(kLensCommandStatus, L"<GetLensCommandStatus>");
            case 12:
                status = Value(value);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // 0 means that the command still runs: BusyPoll applies the time limit and
                // SetStep(10) leads back to the read in step 11. 2 is the end, and any other value
                // fails as an error from the camera.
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
                // Switches continuous digital zoom off once the recall has ended; the last step
                // checks the outcome, so a failure here fails the whole recall.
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
