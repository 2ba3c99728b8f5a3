/*
 * Runs Hitachi block-camera operations as small state machines. A message id is looked up in
 * kSequences, which builds the matching sequence; its RunStep is then entered again for each step,
 * and NextStep tells which one it is. A step typically starts one child message and returns, and
 * the following call takes that child's outcome through Value or Checked before it goes on.
 * Anything needed across steps lives in a member, as locals end with the call. Response values are
 * appended only in the last step, once the reads have succeeded.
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

namespace {

using namespace hitachi454r;

// Maps a message id to the function that builds its sequence. Most rows instantiate a class
// through NLX_MakeSequence, while the wait for a position uses a creator function of its own. 74
// is the id that the preset recall sends with argument 0 to switch continuous digital zoom off.
const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RModelGet>},
    {NLX_MESSID_DEFAULTS_GET, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RDefaultsGet>},
    {NLX_MESSID_ZOOM_RANGE_GET, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RZoomRangeGet>},
    {NLX_MESSID_ZOOM_66, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RZoom>},
    {NLX_MESSID_ZOOM_67, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RZoomByX>},
    {NLX_MESSID_ZOOM_POSITION_GET, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RZoomGet>},
    {74, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RContinousDigitalSet>},
    {NLX_MESSID_AUTO_FOCUS_SET, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RFocusAutoSet>},
    {NLX_MESSID_POSITION_LIST_SET,
     &NLX_MakeSequence<NLX_MessageSequenceHitachi454RPositionListSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
    {NLX_MESSID_PRESET_SAVE, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RPresetSave>},
    {NLX_MESSID_PRESET_GOTO, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RPresetGoto>},
    {NLX_MESSID_IR_CORRECTION_TYPE_SET, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RIrTypeSet>},
    {NLX_MESSID_IR_CORRECTION_TYPE_GET, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RIrTypeGet>},
    {NLX_MESSID_BRIGHTNESS_SET, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RBrightnessSet>},
    {NLX_MESSID_BRIGHTNESS_GET, &NLX_MakeSequence<NLX_MessageSequenceHitachi454RBrightnessGet>},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET,
     &NLX_MakeSequence<NLX_MessageSequenceHitachiDisc220VideoOutputFormatGet>},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET,
     &NLX_MakeSequence<NLX_MessageSequenceHitachiDisc220VideoOutputFormatSet>},
};

}  // namespace

// Integer division gives hundredths: a register of 129 yields 25600 / 128 = 200, or 2.00x, and 255
// yields 100. The guard is needed because 1 would divide by zero, and 0 would wrap the unsigned
// subtraction to the largest value and yield a factor of 0.
uint32_t NLX_HitachiDigitalFactorBelow(uint32_t reg) {
    return reg <= 1 ? 100 : 25600 / (reg - 1);
}

// For the same register of 129 this form yields 25600 / 130 = 196 where the other one yields 200.
// A register of 0 needs no guard here and yields 25600, but the largest uint32_t would wrap to a
// zero divisor, so the argument has to stay below it.
uint32_t NLX_HitachiDigitalFactorAbove(uint32_t reg) {
    return 25600 / (reg + 1);
}

NLX_Status NLX_CreateMessageSequenceHitachi454R(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

// ---------------------------------------------------------------- base

NLX_Status NLX_MessageSequenceHitachi454R::Read8(uint32_t reg, const std::wstring& label) {
    // The register helpers only start a child; what the camera answered is known in the next step.
    // Reads pass 0 as the second argument, which gives reads and writes the same two-argument
    // shape.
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

// Looks at the child's outcome first, because its response value means something only after
// success. If Checked fails, the caller gets 0 together with the error, so the status has to be
// tested before the value is used.
NLX_Status NLX_MessageSequenceHitachi454R::Value(uint32_t& value) {
    int32_t v = 0;
    NLX_Status status = Checked();
    if (status == NLX_STATUS_OK)
        status = GetResponseInt(0, v);
    value = static_cast<uint32_t>(v);
    return status;
}

NLX_Status NLX_MessageSequenceHitachi454R::BusyPoll() {
    // The first poll only starts the timer and counts as within the limit. m_polling marks that
    // the timer runs, so later polls measure from that first one instead of restarting it. A
    // caller that sees the camera finish calls EndBusyPoll, otherwise a later wait in the same
    // sequence would inherit the old start time.
    if (!m_polling) {
        m_polling = true;
        StartTimer(1);
        return NLX_STATUS_OK;
    }
    // Nothing here waits: OK means that the caller may read the status again, so the pace comes
    // from its own register reads. A poll at 29999 ms passes and one at 30000 ms fails.
    if (TimerElapsedMs() < kBusyLimitMs)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"Hitachi - Camera still busy after %u ms", kBusyLimitMs);
    // Cleared so that a further poll would begin a new period.
    m_polling = false;
    return NLX_FAIL(NLX_STATUS_TIME_OUT);
}

// ---------------------------------------------------------------- model, defaults

NLX_Status NLX_MessageSequenceHitachi454RModelGet::RunStep() {
    // Step 1 asks for the block type, step 2 keeps it and asks for the version, and step 3 builds
    // the answer. If either read fails, the sequence ends with no response value appended.
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d", step);
    if (step == 1)
        return Read8(kBlockType, L"<GetModel>");
    uint32_t value = 0;
    const NLX_Status status = Value(value);
    if (status != NLX_STATUS_OK)
        return Finish(status);
    if (step == 2) {
        // Has to be a member, since the version arrives in the next call.
        m_type = value;
        return Read8(kBlockVersion, L"<GetModelVersion>");
    }
    // Follows the first-child links down to the message at the bottom and takes over its effective
    // address, so the sequence ends up carrying the address used for the exchange itself. Without
    // a child the address stays as it was.
    const NLX_Message* answer = GetFirstChild();
    while (answer && answer->GetFirstChild()) answer = answer->GetFirstChild();
    if (answer)
        SetAddress(answer->GetEffectiveAddress());
    // Cleared first so that the type is response value 0 and the version value 1.
    ClearResponseValues();
    AppendResponseUInt(m_type);
    AppendResponseUInt(value);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel read %02X %02X step %d. --- Success", m_type, value,
            step);
    return Finish();
}

// Does its work in one call: it applies the defaults to the camera object and finishes, starting
// no child of its own. That is why the step number is traced but not tested.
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
    // Both limits are stored together after the second read has succeeded, so a failed read leaves
    // the previous pair in the parameters. They are kept as raw register positions, not as
    // magnifications.
    p->zoomWidePosition = static_cast<int32_t>(m_wide);
    p->zoomTelePosition = static_cast<int32_t>(value);
    const int32_t model = p->model.load();
    // The reported range comes from the model number, not from the limits just read. It is in
    // hundredths, so model 2 answers 100 to 3500, or 1x to 35x. A model not listed here answers
    // 100 to 100, a range without any zoom.
    const int32_t maximum = model == 1 ? 2300 : model == 2 ? 3500 : model == 11 ? 2000 : 100;
    ClearResponseValues();
    AppendResponseUInt(100);
    AppendResponseUInt(static_cast<uint32_t>(maximum));
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetZoomZange read %d to %d step %d. --- Success",
            static_cast<int32_t>(m_wide), static_cast<int32_t>(value), step);
    return Finish();
}

// Combines two readings into one magnification. The optical position from step 1 waits in
// m_optical while step 2 fetches the digital register; step 3 converts both to hundredths and
// multiplies them.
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
    // Both factors are in hundredths, so one 100 has to be divided out again: optical 1000 and
    // digital 200 give 2000, or 20x. Multiplying first keeps the fraction that an early division
    // would drop.
    const int32_t total = optical * digital / 100;
    NLX_LOG(NLX_LOG_EVENT,
            L"RunGetZoom                                   Optical = %d  Digital = %d  Total = %d",
            optical, digital, total);
    ClearResponseValues();
    AppendResponseUInt(static_cast<uint32_t>(total));
    return Finish();
}

// ---------------------------------------------------------------- continuous digital, auto focus

NLX_Status NLX_MessageSequenceHitachi454RContinousDigitalSet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunContinousDigitalSet step %d", step);
    int32_t on = 0;
    // The present setting is read but not compared; step 2 writes the wanted one whatever it was.
    // A failed read still ends the sequence before anything is written.
    if (step == 1)
        return Read8(kContinuousDigital, L"<GetContDigitalZoom>");
    const NLX_Status status = Checked();
    if (status != NLX_STATUS_OK)
        return Finish(status);
    GetRequestArgInt(0, on);
    // Any non-zero argument becomes 1, so a request of 5 writes the same as a request of 1.
    if (step == 2)
        return Write8(kContinuousDigital, on != 0 ? 1 : 0, L"<SetContDigitalZoom>");
    // The value of this last read is not used, but its failure becomes the result of the sequence.
    if (step == 3)
        return Read8(kCurrentDigital, L"<GetDigitalZoom>");
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunContinousDigitalSet to %d step %d. --- Success", on, step);
    return Finish();
}

// Reaches the wanted mode through a toggle, so the present mode has to be known first. Step 2
// finishes at once when it already matches; otherwise the steps toggle, read the mode again, send
// the lock message and finish.
NLX_Status NLX_MessageSequenceHitachi454RFocusAutoSet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunFocusAutoSet step %d", step);
    if (step == 1) {
        const NLX_Status status = GetRequestArgInt(0, m_wanted);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        // Only 1 means on; any other argument, such as 2, becomes 0. Step 2 relies on this form,
        // since it compares the reported mode for equality.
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
            // Sent only when the modes differ, because a toggle in the right mode would switch
            // away from it.
            return Send(NLX_MSG_HITACHI_AUTO_FOCUS_TOGGLE, {}, L"");
        case 3:
            return Send(NLX_MESSID_AUTO_FOCUS_GET, {}, L"");
        // The lock follows the toggle for either wanted mode, and is skipped along with it when
        // the mode already matched.
        case 4:
            return Send(NLX_MSG_HITACHI_AUTO_FOCUS_LOCK, {}, L"");
        default:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"RunFocusAutoSet to %d step %d. --- Success", m_wanted, step);
            return Finish();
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
    // From here each stage runs only if the one before succeeded, so one test at the end covers
    // the read, missing parameters and the conversion. A failed read keeps its own status even if
    // the parameters are missing too.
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

// Writes the same value to two registers, first the default and then the current one. The first
// write is checked before the second starts, so if it fails the current register is not written.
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
        // Converted before anything is sent, so a failed conversion leaves the camera unchanged.
        // m_register carries the result to step 2, which does not convert again.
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
    // Callers test the result against 0 before any register access and answer
    // NLX_STATUS_NOT_IMPLEMENTED, so a model has to be listed here for brightness to be read or
    // set at all.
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
        // The default register is not read here; asking for it only tells whether the model is
        // supported, so reading and setting brightness accept the same models.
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
    // Maps the range held in the parameters to 0 to 255, the reverse of the mapping in the set
    // sequence. If that range holds fewer than 256 values, several settings share one register
    // value, so the number read back can differ from the one that was set.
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
        // The default register depends on the model, while step 2 writes the current one at the
        // same address for each supported model.
        const uint32_t reg = BrightnessDefaultRegister(p->model.load());
        if (reg == 0)
            return Fail(NLX_STATUS_NOT_IMPLEMENTED);
        const int32_t brightness =
            NLX_MapRange(wanted, 0, 255, p->brightnessRange.minimum, p->brightnessRange.maximum);
        int32_t value = 0;
        // Goes from brightness to register value in spite of its name, as the counterpart of
        // ToBrightnessRegister in the get sequence. A failure ends the sequence before the first
        // write.
        const NLX_Status status = p->FromBrightnessRegister(brightness, value);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        // Kept for step 2, so that both registers receive the same number.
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
    // The raw register value is not passed on: if the conversion fails, the sequence ends without
    // a response value.
    if (status == NLX_STATUS_OK)
        status = p->FromVideoFormatRegister(static_cast<int32_t>(value), format);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    ClearResponseValues();
    AppendResponseUInt(static_cast<uint32_t>(format));
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Get VideoOutputFormat step %d. --- Success", step);
    return Finish();
}

// Writes the format register and then resets the block. m_format is taken from the request during
// step 1 and kept for the later traces, so the trace at the start of step 1 still shows 0.
NLX_Status NLX_MessageSequenceHitachiDisc220VideoOutputFormatSet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Set VideoOutputFormat to %d step %d", m_format, step);
    switch (step) {
        case 1: {
            NLX_CameraParameters* p = Parameters();
            if (!p)
                return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
            // Argument and conversion are both settled before the write, so a failure of either
            // leaves the camera as it is.
            NLX_Status status = GetRequestArgInt(0, m_format);
            int32_t reg = 0;
            if (status == NLX_STATUS_OK)
                status = p->ToVideoFormatRegister(m_format, reg);
            if (status != NLX_STATUS_OK)
                return Fail(status);
            return Write8(kVideoFormat, static_cast<uint32_t>(reg),
                          NLX_Format(L"<SetVideoOutputFormat><%d>", m_format));
        }
        // The format write has to succeed first, so a refused write does not restart the block.
        case 2: {
            const NLX_Status status = Checked();
            if (status != NLX_STATUS_OK)
                return Fail(status);
            // The block restarts in the new format; it may not answer.
            return Send(NLX_MESSID_RESET, {}, L"");
        }
        // Finishes without looking at the outcome of the reset, so a block that stays silent while
        // it restarts still counts as success.
        default:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"Set VideoOutputFormat to %d step %d. --- Success", m_format,
                    step);
            return Finish();
    }
}
