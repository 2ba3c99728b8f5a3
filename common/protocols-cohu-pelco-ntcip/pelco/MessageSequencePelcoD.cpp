/*
 * Runs the multi-message operations of Pelco D cameras as step machines.
 * NLX_CreateMessageSequencePelcoD picks a sequence by message id; the sequence's RunStep then
 * loops over numbered steps, where continue goes straight to the following step and Next(child)
 * hands over one message and leaves the loop until that message has ended. The step after a sent
 * message reads its result through GetStatus, so send steps and check steps come in pairs. SetStep
 * takes the number before the wanted step, because NextStep advances first. Progress between calls
 * lives in members, while camera-wide results such as axis positions and read states are stored in
 * the NLX_Camera object.
 */
#include "protocols-cohu-pelco-ntcip/pelco/MessageSequencePelcoD.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <sstream>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "camera/CameraMessages.h"
#include "camera/CameraParameters.h"
#include "comms/AxisCommandList.h"
#include "comms/CameraCommParams.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessageSequencePelcoDOperations.h"

namespace {

// Maps a message id to the function that creates its sequence. Most rows use the NLX_MakeSequence
// template; waiting for a position to complete has a creator function of its own. A new sequence
// needs a row here to be reachable through NLX_CreateMessageSequencePelcoD.
const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequencePelcoDModelGet>},
    {NLX_MESSID_DEFAULTS_GET, &NLX_MakeSequence<NLX_MessageSequencePelcoDDefaultsGet>},
    {NLX_MESSID_POSITION_LIST_SET, &NLX_MakeSequence<NLX_MessageSequencePelcoDPositionListSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
    {NLX_MESSID_PRESET_NAME_SET, &NLX_MakeSequence<NLX_MessageSequencePelcoDPresetNameSet>},
    {NLX_MESSID_TOUR_SET, &NLX_MakeSequence<NLX_MessageSequencePelcoDTourSet>},
    {NLX_MESSID_IMAGE_STABILIZATION_SET,
     &NLX_MakeSequence<NLX_MessageSequencePelcoDImageStabilizationSet>},
    {NLX_MESSID_SERIAL_PROTOCOL_SET, &NLX_MakeSequence<NLX_MessageSequencePelcoDCommProtocolSet>},
    {NLX_MESSID_RESET, &NLX_MakeSequence<NLX_MessageSequencePelcoDReset>},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET,
     &NLX_MakeSequence<NLX_MessageSequencePelcoDVideoOutputFormatSet>},
    {NLX_MESSID_OSD_MENU_COMMAND, &NLX_MakeSequence<NLX_MessageSequencePelcoDMenuMove>},
    {NLX_MESSID_WHITE_BALANCE_GAIN_SET,
     &NLX_MakeSequence<NLX_MessageSequencePelcoDWhiteBalanceGainSet>},
    {NLX_MESSID_CAMERA_SETTINGS_RESET,
     &NLX_MakeSequence<NLX_MessageSequencePelcoDCameraSettingsReset>},
    {NLX_MESSID_CAMERA_PASS_THROUGH_SET,
     &NLX_MakeSequence<NLX_MessageSequencePelcoDCameraPassThroughSet>},
    {NLX_MESSID_MULTI_DROP_ID_SET, &NLX_MakeSequence<NLX_MessageSequencePelcoDMultiDropIDSet>},
};

// A null device counts as not Pelco P, so callers need no check of their own.
bool IsPelcoP(const NLX_MessageDevice* device) {
    return device && device->GetMessageProtocol() == NLX_PROTOCOL_PELCO_P;
}

// A raw extended command (command word, data word) with its trace.
constexpr int32_t kExtended = NLX_MESSID_PELCO_EXTENDED_COMMAND;

}  // namespace

// Does no work beyond the lookup: the table decides which ids are handled, and the new sequence
// comes back through out.
NLX_Status NLX_CreateMessageSequencePelcoD(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

// ---------------------------------------------------------------- base

NLX_Status NLX_MessageSequencePelcoD::MakeChild1(int32_t id, uint32_t a, NLX_Message*& out) {
    // Creates the child for this sequence's own device. A failure has already gone through
    // NLX_FAIL when it returns, so callers just pass the status on to Fail.
    const NLX_Status status = NLX_CreateDeviceMessage1(GetDevice(), id, a, out);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageSequencePelcoD::MakeChild2(int32_t id, uint32_t a, uint32_t b,
                                                 NLX_Message*& out) {
    // Same contract as MakeChild1 with two arguments. For kExtended these are the command word and
    // the data word, in that order.
    const NLX_Status status = NLX_CreateDeviceMessage2(GetDevice(), id, a, b, out);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---------------------------------------------------------------- model get

namespace {

// One row per unit that identifies itself with a fixed code. Identify compares the whole code, so
// a row shorter or longer than kModelCodeLength could never match.
struct ModelCode {
    const wchar_t* code;  // 12 characters
    int32_t model;
};

// The blank that ends the last code is part of it: it fills the code up to 12 characters. Identify
// cuts it off again for the displayed text.
const ModelCode kModelCodes[] = {
    {L"QZ720P-H.264", 6},  {L"QZPM72-H.264", 22}, {L"QZ720HDH.264", 9},  {L"QZVEnc-H.264", 10},
    {L"QZThrm-H.264", 12}, {L"QZ720P-RT418", 28}, {L"QZ720P-RTII ", 31},
};

// A query answer of this kind is the 12 character code followed by three version characters, one
// each for major, minor and build.
constexpr size_t kQueryTextLength = 15;
constexpr size_t kModelCodeLength = 12;

// The version text of an analog model, cut or padded with blanks.
bool ParseAnalogVersion(const std::wstring& text, size_t from, NLX_Version& version) {
    // from must not exceed the text length, or substr throws. The callers have checked the length
    // first, and from equal to the length gives an empty part that becomes eleven blanks.
    std::wstring part = text.substr(from);
    part.resize(11, L' ');
    return version.FromString(part, NLX_FORMAT_VERSION_SHORT) == NLX_STATUS_OK;
}

}  // namespace

NLX_MessageSequencePelcoDModelGet::Identity NLX_MessageSequencePelcoDModelGet::Identify(
    const std::wstring& text) {
    // Tries the coded form first, then the two analog forms, told apart by what follows the first
    // two letters: "-V" or "-XQ". Text that fits none of them, including the empty text passed
    // after a failed query, ends as model 8 with an invalid version.
    Identity id;
    id.version.Invalidate();
    // The exact length is what selects this form. A 15 character text whose code is not in the
    // table falls through to the analog tests below.
    if (text.size() == kQueryTextLength) {
        const std::wstring code = text.substr(0, kModelCodeLength);
        for (const ModelCode& row : kModelCodes)
            if (code == row.code) {
                // Example: "QZ720P-H.2641:3" matches the first row and gives model 6, version
                // 1.10.3, since ':' follows '9' in the character set.
                id.model = row.model;
                // Each version character counts from '0' (the units send
                // ':' for 10).
                id.version.major = text[12] - L'0';
                id.version.minor = text[13] - L'0';
                id.version.build = text[14] - L'0';
                id.version.suffix = NLX_VERSION_SUFFIX_RELEASE;
                // Model 31 is the row whose code ends in a blank; 11 characters keep the text
                // without it.
                id.text = row.model == 31 ? code.substr(0, 11) : code;
                return id;
            }
    }
    NLX_Version version;
    // The min is for readability of intent at short lengths: two holds what there is, down to
    // nothing for an empty text. It serves both analog forms as the series prefix.
    const std::wstring two = text.substr(0, std::min<size_t>(2, text.size()));
    // The length test has to come first, because compare throws when its start position lies past
    // the end of the text.
    if (text.size() >= 4 && text.compare(2, 2, L"-V") == 0) {
        // If the version does not parse, the model stays at -1 and the fallback at the end turns
        // it into 8, so a matching prefix alone does not identify a unit.
        if (ParseAnalogVersion(text, 4, version)) {
            // The search starts behind the "-V", and looks for ".6" anywhere in the rest.
            // "SD-V1.6" therefore gives model 21, and "SD-V1.4" model 7. The result matters for
            // the SD series alone.
            const bool six = text.find(L".6", 4) != std::wstring::npos;
            if (two == L"SD") {
                id.model = six ? 21 : 7;
            } else if (two == L"HD") {
                id.model = 13;
            } else if (two == L"TI") {
                id.model = 14;
            } else {
                // An unknown prefix still counts as an analog unit and is treated as model 7; its
                // own two letters stay visible in the text.
                NLX_LOG(NLX_LOG_INFO, L"PelcoD - Unknown Quillarbor analog model: %S", two);
                id.model = 7;
            }
            id.text = L"Quillarbor " + two;
            id.version = version;
        }
    } else if (text.size() >= 5 && text.compare(2, 3, L"-XQ") == 0) {
        if (ParseAnalogVersion(text, 5, version)) {
            // Here ".5" separates the two models: "TI-XQ1.5" gives 23 with the text "VORN TI",
            // while "TI-XQ1.4" gives 15 with "VORN IIIR TI".
            const bool five = text.find(L".5", 5) != std::wstring::npos;
            id.model = five ? 23 : 15;
            id.text = (five ? L"VORN " : L"VORN IIIR ") + two;
            id.version = version;
        }
    }
    // Model -1 is the mark for "nothing matched". It must not leave this function, since 8 is the
    // generic model that later code tests for, for example Quick in the position list.
    if (id.model == -1)
        id.model = 8;
    return id;
}

NLX_Status NLX_MessageSequencePelcoDModelGet::RunStep() {
    // Normal path: version query (1, 2), pan query (3, 4), tilt query (7, 8), then Decide. Steps 5
    // and 6 are a detour taken when both the version and the pan query timed out; it can lead back
    // to step 1.
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                status = MakeChild2(kExtended, 0x0045, 0, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<Query>";
                return Next(child);
            case 2: {
                std::wstring text;
                // The status is kept in a member because GetStatus will describe the pan query by
                // the time step 4 and Decide need it. A missing response string counts as a failed
                // query too.
                m_modelStatus = GetStatus();
                if (m_modelStatus == NLX_STATUS_OK)
                    m_modelStatus = GetResponseString(0, text);
                // Runs after a failure as well, so that m_identity is reset to the generic model
                // and does not keep a result from before a restart.
                m_identity = Identify(m_modelStatus == NLX_STATUS_OK ? text : std::wstring());
                const NLX_Message* request = GetFirstChild();
                // The address sits in the physical reply, which is the first child of the request,
                // itself the first child of this sequence. Either may be absent, hence the null
                // test before the cast.
                const auto* reply =
                    request ? dynamic_cast<const NLX_MessagePhysical*>(request->GetFirstChild())
                            : nullptr;
                // The responder's address is taken from replies of these two raw lengths;
                // otherwise m_responder keeps its value. Decide passes it on together with the
                // identity.
                if (m_modelStatus == NLX_STATUS_OK && reply &&
                    (reply->GetRawLength() == 18 || reply->GetRawLength() == 19))
                    m_responder = static_cast<uint32_t>(reply->GetAddress().GetDeviceAddress());
                continue;
            }
            case 3:
                status = MakeChild2(kExtended, 0x0051, 0, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<PanGet>";
                return Next(child);
            case 4:
                m_positionStatus = GetStatus();
                // An answer to either query, even an error other than a time-out, shows that the
                // unit is listening. The detour is then skipped by going on at step 7.
                if (m_modelStatus != NLX_STATUS_TIME_OUT || m_positionStatus != NLX_STATUS_TIME_OUT)
                    SetStep(6);
                continue;
            case 5:
                // A unit that passes its camera through answers no query: switch
                // that off and start again, once per run.
                if (m_restarted) {
                    // Second silence after a restart: go on with the tilt query instead of looping
                    // for ever between steps 1 and 6.
                    SetStep(6);
                    continue;
                }
                return SendPassThroughOff();
            case 6:
                // When switching off worked, the queries start over from step 1. When it did not,
                // that is no failure of the sequence: m_restarted stays as it is and the tilt
                // query follows.
                if (GetStatus() == NLX_STATUS_OK) {
                    m_restarted = true;
                    SetStep(0);
                }
                continue;
            case 7:
                status = MakeChild2(kExtended, 0x0053, 0, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<TiltGet>";
                return Next(child);
            case 8:
                // Replaces the status of the pan query, so Decide judges the position by the tilt
                // query.
                m_positionStatus = GetStatus();
                continue;
            default:
                // Steps from 9 on belong to the shared end phase, which uses the step number to
                // find its own place.
                return Decide(step);
        }
    }
}

NLX_Status NLX_MessageSequencePelcoDModelGet::Decide(int32_t step) {
    // The settings by which the shared EndModelGet is adapted to this protocol. The collected
    // statuses, the identity and the responder address go along as arguments, so this class holds
    // no decision logic itself.
    static constexpr NLX_ModelGetRules kRules = {.protocol = L"PelcoD",
                                                 .ownAddressIsFlaky = false,
                                                 .traceSilence = true,
                                                 .updateFeatures = false};
    return EndModelGet(kRules, m_modelStatus, m_positionStatus, step, m_identity,
                       static_cast<int32_t>(m_responder));
}

// ---------------------------------------------------------------- defaults

// clang-format off
const NLX_MessageSequencePelcoDDefaultsGet::ReadRule NLX_MessageSequencePelcoDDefaultsGet::kMarkedRead[] = {
    {NLX_MESSID_DEVICE_TIME_GET, -1},
    {NLX_MESSID_WHITE_BALANCE_MODE_GET, 19},
    {NLX_MESSID_WHITE_BALANCE_GAINS_GET, 20},
    {NLX_MESSID_EXPOSURE_MODE_GET, 44},
    {NLX_MESSID_AUTO_FOCUS_GET, 44},
    {NLX_MESSID_AUTO_IRIS_GET, 44},
    {NLX_MESSID_DEFOG_MODE_GET, 45},
    {NLX_MESSID_DEFOG_AUTO_GET, 45},
    {NLX_MESSID_IRIS_POSITION_GET, 50},
    {NLX_MESSID_GAIN_POSITION_GET, 51},
    {NLX_MESSID_BRIGHTNESS_GET, 49},
    {NLX_MESSID_CAMERA_TYPE_GET, 53},
    {NLX_MESSID_CAMERA_PASS_THROUGH_GET, 58},
    {NLX_MESSID_SLOW_SHUTTER_GET, -1},
    {NLX_MESSID_BRIGHTNESS_RANGE_GET, -1},
    {NLX_MESSID_CAMERA_PRESET_COUNT_GET, -1},
    {NLX_MESSID_CURRENT_PRESET_GET, -1},
    {NLX_MESSID_IR_CORRECTION_TYPE_GET, -1},
};
// The count is taken next to the definition, where the array size is known, and follows when rows
// are added.
const size_t NLX_MessageSequencePelcoDDefaultsGet::kMarkedReadCount = std::size(kMarkedRead);

// Pairs a message with the feature it depends on. In ApplyDefaults each read state behind the
// message is handed to ClearStateIfUnsupported with that feature. Several messages may share a
// feature, as the idle settings do with 73. Unlike in kMarkedRead, -1 has no special meaning here.
const NLX_MessageSequencePelcoDDefaultsGet::ReadRule NLX_MessageSequencePelcoDDefaultsGet::kClearedUnlessSupported[] = {
    {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_GET, 64},
    {NLX_MESSID_EXPOSURE_COMPENSATION_GET, 64},
    {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_GET, 65},
    {NLX_MESSID_IR_CUT_THRESHOLD_GET, 66},
    {NLX_MESSID_WIDE_DYNAMIC_RANGE_GET, 48},
    {NLX_MESSID_HIGH_SENSITIVITY_GET, 47},
    {NLX_MESSID_VIDEO_INTERFACE_VERSION_GET, 80},
    {NLX_MESSID_INTERNAL_CAMERA_VERSION_GET, 82},
    {NLX_MESSID_OVERLAY_RETICLE_GET, 62},
    {NLX_MESSID_OVERLAY_OFFSET_X_GET, 61},
    {NLX_MESSID_OVERLAY_OFFSET_Y_GET, 61},
    {NLX_MESSID_BOOT_MODE_GET, 68},
    {NLX_MESSID_INVERT_FLIP_GET, 69},
    {NLX_MESSID_PAN_TILT_SPEED_MODE_GET, 77},
    {NLX_MESSID_TILT_LIMIT_MODE_GET, 78},
    {NLX_MESSID_IDLE_ACTION_GET, 73},
    {NLX_MESSID_IDLE_TIMEOUT_GET, 73},
    {NLX_MESSID_IDLE_INDEX_GET, 73},
    {NLX_MESSID_IDLE_STATE_GET, 73},
    {NLX_MESSID_IDLE_TIME_GET, 73},
    {NLX_MESSID_PRESET_VIDEO_MODE_GET, 74},
};
// ApplyDefaults walks the array itself; this count gives the size to code that cannot see the
// definition.
const size_t NLX_MessageSequencePelcoDDefaultsGet::kClearedUnlessSupportedCount = std::size(kClearedUnlessSupported);

// Sensors and diagnostics a Pelco D unit does not have.
const int32_t NLX_MessageSequencePelcoDDefaultsGet::kSensorRecords[] = {
    220, 221, 222, 223, 300, 301, 302, 306, 307, 308, 309, 310, 311, 312,
    345, 346, 347, 348, 349, 350, 351, 352, 353, 354, 355, 356, 357, 358, 359, 360, 361,
};
// The ids listed above are stored as read with the value 0, whatever the model or its features.
const size_t NLX_MessageSequencePelcoDDefaultsGet::kSensorRecordCount = std::size(kSensorRecords);
// clang-format on

int32_t NLX_MessageSequencePelcoDDefaultsGet::OpticalZoomMaximum(int32_t model,
                                                                 int32_t cameraType) {
    // Results use the scale on which the wide end is 100, so 3000 is thirty times the wide end.
    // These four models are decided first and know just two values: camera type 17 gives 3000,
    // type 4 gives 2000, although type 4 on another model gives 2300.
    if (model == 9 || model == 13 || model == 28 || model == 31)
        return cameraType == 9 || (cameraType >= 16 && cameraType <= 19) ? 3000 : 2000;
    switch (cameraType) {
        case 4:
        case 10:
            return 2300;
        case 7:
        case 12:
        case 14:
            return 3600;
        case 13:
            return 4000;
        case 15:
            // Equal to the wide end: this camera type has no optical zoom range.
            return 100;
        default:
            return 3500;
    }
}

int32_t NLX_MessageSequencePelcoDDefaultsGet::CameraPresetCount(int32_t cameraType) {
    switch (cameraType) {
        case 2:
        case 13:
        case 14:
            return 6;
        case 9:
        case 16:
        case 17:
        case 18:
            return 16;
        case 19:
            return 8;
        case 255:
            return 0;
        // -1 means an unknown type and differs from 0, which type 255 returns as a valid count.
        // ApplyDefaults logs the first and turns it into 0.
        default:
            return -1;
    }
}

NLX_Status NLX_MessageSequencePelcoDDefaultsGet::ApplyDefaults(NLX_Camera& camera) {
    // Fills in what is known without asking the unit. It depends on the model, the camera type and
    // the feature flags being set already, since the zoom limit, the preset count and the two rule
    // tables are derived from them.
    NLX_CameraParameters* p = camera.GetCameraParameters();
    if (!p)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t cameraType = camera.GetSetting(NLX_CS_CameraType).value.load();
    NLX_StoreCameraMessageRead(camera, NLX_MESSID_DEVICE_MODE_GET, 0);
    // Positions are in hundredths of a degree, so 0 to 35999 is a full turn.
    p->panRange.SetRead(0, 35999);
    p->tiltRange.SetRead(0, 35999);
    p->zoomWideMagnification = 100;
    p->zoomTeleMagnification = OpticalZoomMaximum(p->model.load(), cameraType);
    p->zoomRangeReadState = NLX_STATUS_OK;
    p->redGainRange.SetRead(0, 255);
    p->blueGainRange.SetRead(0, 255);
    // Marks a value as read when the unit cannot supply it. A rule with feature -1 applies to each
    // unit; {IRIS_POSITION_GET, 50} applies when feature 50 is missing. With the feature present
    // the state is left alone, so the value still counts as unread.
    for (const ReadRule& rule : kMarkedRead)
        if (rule.feature < 0 || !camera.IsFeatureSupported(rule.feature))
            NLX_MarkCameraMessageRead(camera, rule.messageId);
    // One message can stand behind several read states, so the rule is applied to each of them in
    // turn.
    for (const ReadRule& rule : kClearedUnlessSupported)
        NLX_ForEachCameraReadState(camera, rule.messageId, [&](NLX_AtomicI32& state) {
            camera.ClearStateIfUnsupported(rule.feature, state);
        });
    p->ApplyCameraType(cameraType);
    int32_t presets = 0;
    // Without feature 59 the count is 0 with no log entry; the error is for a unit that claims
    // presets while its camera type is not in the list.
    if (camera.IsFeatureSupported(59)) {
        presets = CameraPresetCount(cameraType);
        if (presets < 0) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"PelcoD - Camera presets are supported but the block camera type is unknown "
                    L"(%d); setting zero presets",
                    cameraType);
            presets = 0;
        }
    }
    // Stored in both cases, so a count left from another camera type does not survive.
    camera.GetSettingsPresets().count = presets;
    // A unit that cannot switch its serial protocol is taken to speak Pelco D, and the value is
    // stored as if it had been read.
    if (!camera.IsFeatureSupported(16))
        NLX_StoreCameraMessageRead(camera, NLX_MESSID_SERIAL_PROTOCOL_GET, NLX_PROTOCOL_PELCO_D);
    for (int32_t id : kSensorRecords) NLX_StoreCameraMessageRead(camera, id, 0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequencePelcoDDefaultsGet::RunStep() {
    // The shared runner drives the steps and calls ApplyDefaults as its protocol-specific part,
    // which is why ApplyDefaults takes the camera as a parameter and uses no member of the
    // sequence.
    return RunDefaults(&ApplyDefaults, true);
}

// ---------------------------------------------------------------- position list

namespace {

// What is requested for an axis. StandardCommand serves kStop and kContinuous for the axes
// together in one frame; the remaining kinds are served by the method of the axis, each with a
// message of its own.
enum AxisCommand : int32_t { kNone = 0, kStop, kRelative, kAbsolute, kContinuous, kStep };

int32_t SpeedLevel(int32_t speed) {
    // Reduces a speed of up to 65535 to level 0, 1 or 2, whatever its sign. 21845 * 3 = 65535 is
    // still level 0, 21846 * 3 = 65538 is level 1, and 43691 starts level 2. The 64 bit type keeps
    // the product from overflowing.
    return static_cast<int32_t>(std::llabs(static_cast<int64_t>(speed)) * 3 / 65536);
}

uint8_t SpeedByte(int32_t speed) {
    // The sign is dropped because the direction travels as a bit in the command word; the byte
    // carries just the size on a scale that ends at 64.
    return static_cast<uint8_t>(NLX_ScaleMagnitude(std::abs(speed), 0xFFFF, 64));
}

bool Moves(int32_t command, int32_t value, bool stepNeedsValue) {
    // Tells whether a position message is due. Relative and absolute moves count even with value
    // 0. With stepNeedsValue a step of 0 is ignored; without it the step is sent and repeats the
    // current position.
    return command == kRelative || command == kAbsolute ||
           (command == kStep && (!stepNeedsValue || value != 0));
}

}  // namespace

void NLX_MessageSequencePelcoDPositionListSet::Quick(NLX_Message* child) const {
    // A generic device may not answer: one try, a short wait.
    const NLX_Camera* camera = Camera();
    // Model 8 is what Identify reports for an unrecognised unit. Any other model keeps the normal
    // retries and time-out.
    if (!camera || !camera->GetModelInfo() || camera->GetModelInfo()->model.load() != 8)
        return;
    child->SetRetryLimit(1);
    // The time-out belongs to physical messages; a child that is itself a sequence just gets the
    // retry limit.
    if (auto* physical = dynamic_cast<NLX_MessagePhysical*>(child))
        physical->SetTimeoutOverride(50);
}

NLX_Status NLX_MessageSequencePelcoDPositionListSet::ZoomSpeed(NLX_Message*& child) {
    const AxisRequest& zoom = m_axes[NLX_CameraParameters::kZoom];
    NLX_Camera* camera = Camera();
    // A speed message is sent when the level changes, not the exact speed. With a default of 10000
    // (level 0) a request for 20000 sends nothing, while 30000 (level 1) does. Leaving child null
    // tells RunStep that there is nothing to send.
    if (zoom.command != kContinuous || !camera ||
        SpeedLevel(zoom.speed) == SpeedLevel(camera->GetZoomSpeedDefault()))
        return NLX_STATUS_OK;
    NLX_Status status =
        MakeChild1(NLX_MESSID_ZOOM_SPEED_SET, static_cast<uint32_t>(zoom.speed), child);
    // Remembered as the new default so that the next zoom at the same level needs no message. The
    // sign is removed, as the direction is not part of the speed.
    if (status == NLX_STATUS_OK)
        camera->SetZoomSpeedDefault(std::abs(zoom.speed), 0, 0xFFFF);
    return status;
}

NLX_Status NLX_MessageSequencePelcoDPositionListSet::StandardCommand(NLX_Message*& child) {
    // Collects the stops and continuous moves of the axes in one frame, because a standard command
    // always states the whole motion: an axis without its bit stands still. A stop therefore sets
    // no bit and shows up in the trace alone.
    uint32_t command1 = 0, command2 = 0, panSpeed = 0, tiltSpeed = 0;
    bool any = false;
    std::wostringstream trace;
    struct Direction {
        uint32_t* word;
        uint32_t positive, negative;
        const wchar_t *up, *down, *none, *stop;
    };
    // Indexed by axis number, so the rows must stay in the order pan, tilt, zoom, focus, iris.
    // Each row holds the command word and its bits for positive and negative speed. The 0 for
    // focus is a placeholder, as focus near has its bit in the other word.
    const Direction directions[5] = {
        {&command2, 0x02, 0x04, L"<PanRight>", L"<PanLeft>", L"<PanNone>", L"<PanStop>"},
        {&command2, 0x08, 0x10, L"<TiltUp>", L"<TiltDown>", L"<TiltNone>", L"<TiltStop>"},
        {&command2, 0x20, 0x40, L"<ZoomTele>", L"<ZoomWide>", L"", L"<ZoomStop>"},
        {&command2, 0x80, 0, L"<FocusFar>", L"<FocusNear>", L"", L"<FocusStop>"},
        {&command1, 0x04, 0x02, L"<IrisClose>", L"<IrisOpen>", L"", L"<IrisStop>"},
    };
    for (int32_t axis = 0; axis < 10; ++axis) {
        const AxisRequest& r = m_axes[axis];
        if (r.command != kStop && r.command != kContinuous)
            continue;
        // Set for a stop as well. A request that does nothing but stop still sends a frame, with
        // the word 0.
        any = true;
        // Axes from 5 up have no row in directions and no bit in the frame, so they must leave the
        // loop body before the table is indexed.
        if (axis >= 5) {
            trace << (r.command == kStop ? L"<Stop>" : L"");
            continue;
        }
        const Direction& d = directions[axis];
        if (r.command == kStop) {
            trace << d.stop;
            continue;
        }
        if (r.speed > 0) {
            *d.word |= d.positive;
            trace << d.up;
        } else if (r.speed < 0) {
            if (axis == NLX_CameraParameters::kFocus)
                command1 |= 0x01;  // focus near is in command 1
            else
                *d.word |= d.negative;
            trace << d.down;
        } else {
            trace << d.none;
        }
        // Pan and tilt are the two axes whose speed fits in this frame. Zoom speed has been sent
        // before by ZoomSpeed; focus and iris use the sign of their speed only.
        if (axis == NLX_CameraParameters::kPan)
            panSpeed = SpeedByte(r.speed);
        if (axis == NLX_CameraParameters::kTilt)
            tiltSpeed = SpeedByte(r.speed);
    }
    if (!any)
        return NLX_STATUS_OK;
    if (panSpeed)
        trace << L"<PanSpeed=" << panSpeed << L">";
    if (tiltSpeed)
        trace << L"<TiltSpeed=" << tiltSpeed << L">";
    // From the top byte down: command 1, command 2, pan speed, tilt speed. Pan left at speed 0x20
    // with focus near gives command1 = 0x01, command2 = 0x04 and the word 0x01042000.
    const uint32_t word =
        (command1 << 24) | ((command2 & 0xFF) << 16) | (panSpeed << 8) | (tiltSpeed & 0xFF);
    NLX_Status status = MakeChild1(NLX_MESSID_PELCO_STANDARD_COMMAND_4003, word, child);
    if (status == NLX_STATUS_OK)
        child->TraceText() << trace.str();
    return status;
}

NLX_Status NLX_MessageSequencePelcoDPositionListSet::Pan(NLX_Message*& child) {
    const AxisRequest& r = m_axes[NLX_CameraParameters::kPan];
    NLX_Camera* camera = Camera();
    // Stops and continuous pans are left to StandardCommand; a step of 0 would not move and is
    // dropped.
    if (!camera || !Moves(r.command, r.value, true))
        return NLX_STATUS_OK;
    NLX_CameraAxis& axis = camera->GetAxisStates()[NLX_CameraParameters::kPan];
    int32_t position = r.value;
    if (r.command != kAbsolute) {
        // For relative moves and steps the speed gives the direction and the value the distance;
        // the sign of the value is ignored and speed 0 counts as positive. From 10000, value 500
        // with speed -1 leads to 9500.
        const int32_t step = r.speed < 0 ? -std::abs(r.value) : std::abs(r.value);
        position = axis.position.load() + step;
        camera->ClampPanPosition(position);
    }
    // The target is stored when the message is made, so a following relative move builds on the
    // target.
    axis.position = position;
    return MakeChild1(NLX_MESSID_PAN_36, static_cast<uint32_t>(position), child);
}

NLX_Status NLX_MessageSequencePelcoDPositionListSet::Tilt(NLX_Message*& child) {
    const AxisRequest& r = m_axes[NLX_CameraParameters::kTilt];
    NLX_Camera* camera = Camera();
    if (!camera || !Moves(r.command, r.value, true))
        return NLX_STATUS_OK;
    NLX_CameraAxis& axis = camera->GetAxisStates()[NLX_CameraParameters::kTilt];
    int32_t position = r.value;
    if (r.command != kAbsolute) {
        // Past the vertical the tilt counts the other way.
        const int32_t current = axis.position.load();
        int32_t step = r.speed < 0 ? -std::abs(r.value) : std::abs(r.value);
        // Example with value 200 and positive speed: from 500 the step is turned round and leads
        // to 300; from 10000 it is kept and leads to 10200. The test uses the position before the
        // move, and clamping comes after it.
        if (current < 9000 || current > 26999)
            step = -step;
        position = current + step;
        camera->ClampTiltPosition(position);
    }
    axis.position = position;
    return MakeChild1(NLX_MESSID_TILT_48, static_cast<uint32_t>(position), child);
}

NLX_Status NLX_MessageSequencePelcoDPositionListSet::Zoom(NLX_Message*& child) {
    const AxisRequest& r = m_axes[NLX_CameraParameters::kZoom];
    NLX_Camera* camera = Camera();
    if (!camera || !Moves(r.command, r.value, false))
        return NLX_STATUS_OK;
    NLX_CameraAxis& axis = camera->GetAxisStates()[NLX_CameraParameters::kZoom];
    int32_t magnification = r.value;
    if (r.command != kAbsolute) {
        // Unlike pan and tilt, the value is added with its own sign and the speed plays no part.
        magnification = axis.position.load() + r.value;
        camera->ClampZoomMagnification(magnification);
    }
    axis.position = magnification;
    return MakeChild1(NLX_MESSID_ZOOM_66, static_cast<uint32_t>(magnification), child);
}

NLX_Status NLX_MessageSequencePelcoDPositionListSet::Iris(NLX_Message*& child) {
    const AxisRequest& r = m_axes[NLX_CameraParameters::kIris];
    NLX_Camera* camera = Camera();
    if (!camera || !camera->IsFeatureSupported(50) || !Moves(r.command, r.value, false))
        return NLX_STATUS_OK;
    NLX_CameraAxis& axis = camera->GetAxisStates()[NLX_CameraParameters::kIris];
    // Stored positions run from 0 to 255 whatever the camera; the range the camera works with
    // comes in through the mapping below.
    const int32_t value = r.command == kAbsolute ? r.value : axis.position.load() + r.value;
    axis.position = value;
    const NLX_CameraRange& range = camera->GetCameraParameters()->irisRange;
    const int32_t mapped = NLX_MapRange(value, 0, 255, range.minimum.load(), range.maximum.load());
    // The high byte 4 means "set to this value", as mode 4 does in Adjust; the low byte is the
    // mapped position. A mapped value of 10 is sent as 0x040A.
    NLX_Status status = MakeChild2(kExtended, 0x007D, 0x0400 | (mapped & 0xFF), child);
    if (status == NLX_STATUS_OK)
        child->TraceText() << L"<IrisPositionSet><" << mapped << L">";
    return status;
}

NLX_Status NLX_MessageSequencePelcoDPositionListSet::Gain(NLX_Message*& child) {
    const AxisRequest& r = m_axes[NLX_CameraParameters::kGain];
    NLX_Camera* camera = Camera();
    // Here a step of 0 is dropped, while Iris sends one.
    if (!camera || !camera->IsFeatureSupported(51) || !Moves(r.command, r.value, true))
        return NLX_STATUS_OK;
    NLX_CameraAxis& axis = camera->GetAxisStates()[NLX_CameraParameters::kGain];
    const int32_t value = r.command == kAbsolute ? r.value : axis.position.load() + r.value;
    axis.position = value;
    // The stored position stays on the 0 to 255 scale, and just the transmitted byte is mapped to
    // the gain range of the camera. The trace shows the position before mapping.
    const int32_t mapped =
        NLX_MapRange(value, 0, 255, camera->GetGainRangeMin(), camera->GetGainRangeMax());
    NLX_Status status = MakeChild2(kExtended, 0x003F, 0x0400 | (mapped & 0xFF), child);
    if (status == NLX_STATUS_OK)
        child->TraceText() << L"<GainPositionSet><" << value << L">";
    return status;
}

// Exposure compensation and brightness: a value (mode 4), or a step up
// (mode 2) or down (mode 3) by the sign of the speed.
NLX_Status NLX_MessageSequencePelcoDPositionListSet::Adjust(NLX_Message*& child, int32_t axisIndex,
                                                            int32_t feature, uint16_t command,
                                                            int32_t low, int32_t high,
                                                            const wchar_t* up, const wchar_t* down,
                                                            const wchar_t* set) {
    const AxisRequest& r = m_axes[axisIndex];
    NLX_Camera* camera = Camera();
    if (!camera || !camera->IsFeatureSupported(feature))
        return NLX_STATUS_OK;
    NLX_CameraAxis& axis = camera->GetAxisStates()[axisIndex];
    // Mode 4 is the starting assumption, and the step branch is the one that changes it. Stops,
    // continuous moves and steps with speed 0 reach the last branch and send nothing.
    int32_t mode = 4;
    int32_t value = 0;
    const wchar_t* text = nullptr;
    if (r.command == kRelative) {
        value = axis.position.load() + r.value;
    } else if (r.command == kAbsolute) {
        value = r.value;
    } else if (r.command == kStep && r.speed != 0) {
        // The unit does the stepping itself, so the value in the request is not used, and the
        // resulting position is unknown here.
        mode = r.speed > 0 ? 2 : 3;
        text = r.speed > 0 ? up : down;
    } else {
        return NLX_STATUS_OK;
    }
    // A step leaves the stored position untouched, since its result is not known.
    if (mode == 4)
        axis.position = value;
    const int32_t mapped = NLX_MapRange(value, 0, 255, low, high);
    // The mode goes in the high byte, the value in the low byte. For brightness with its range 0
    // to 31, a mapped value of 31 is sent as 0x041F and a step down as 0x0300.
    NLX_Status status =
        MakeChild2(kExtended, command, static_cast<uint32_t>((mode << 8) | (mapped & 0xFF)), child);
    if (status != NLX_STATUS_OK)
        return status;
    if (mode == 4)
        child->TraceText() << set << mapped << L">";
    else
        child->TraceText() << text;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequencePelcoDPositionListSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PositionListSet step %d", step);
        NLX_Status status = NLX_STATUS_OK;
        if (step == 1) {
            // The requests are read once into m_axes, and the later steps, which run in separate
            // calls, work from that copy.
            status = ReadAxisRequests(m_axes);
            if (status != NLX_STATUS_OK)
                return Fail(status);
            continue;
        }
        if (step >= 20) {
            NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d. --- Success", step);
            return Finish();
        }
        // Odd steps check the message sent by the even step before them; the first failure ends
        // the sequence, and the remaining axes are not sent. Step 1 has been handled above and
        // must not get here, as no message precedes it.
        if (step % 2 == 1) {
            status = GetStatus();
            if (status != NLX_STATUS_OK)
                return Fail(status);
            continue;
        }
        NLX_Message* child = nullptr;
        NLX_Camera* camera = Camera();
        // The zoom speed has to go out before the standard command, so that a continuous zoom
        // starts at the requested speed.
        switch (step) {
            case 2:
                status = ZoomSpeed(child);
                break;
            case 4:
                status = StandardCommand(child);
                break;
            case 6:
                status = Pan(child);
                break;
            case 8:
                status = Tilt(child);
                break;
            case 10:
                status = Zoom(child);
                break;
            case 12:
                status = Iris(child);
                break;
            case 14:
                status = Gain(child);
                break;
            case 16: {
                // Without a camera or its parameters there is no range to map to; child then stays
                // null and the axis is skipped.
                const NLX_CameraRange* range =
                    camera && camera->GetCameraParameters()
                        ? &camera->GetCameraParameters()->exposureCompensationRange
                        : nullptr;
                if (range)
                    status =
                        Adjust(child, NLX_CameraParameters::kExposureCompensation, 64, 0x0075,
                               range->minimum.load(), range->maximum.load(), L"<ExposureComp=Up>",
                               L"<ExposureComp=Down>", L"<ExposureCompSet=");
                break;
            }
            // Step 18, the last even number below the end at 20. Brightness has a fixed range, so
            // no parameters are needed.
            default:
                status = Adjust(child, NLX_CameraParameters::kBrightness, 49, 0x0071, 0, 31,
                                L"<Brightness=Up>", L"<Brightness=Down>", L"<BrightnessSet=");
                break;
        }
        if (status != NLX_STATUS_OK)
            return Fail(status);
        if (!child) {
            // Skips the odd step that would follow. With no new message, GetStatus there would not
            // speak about this axis.
            SetStep(step + 1);  // nothing to check
            continue;
        }
        Quick(child);
        return Next(child);
    }
}

// ---------------------------------------------------------------- preset name

NLX_Status NLX_MessageSequencePelcoDPresetNameSet::RunStep() {
    // Moves to the preset (2, 3), writes the name one character per message (4 to 6, repeated),
    // then saves the preset (7, 8). The goto comes first so that the save at the end stores the
    // preset's own position under the same number.
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PresetNameSet step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                // The request must hold exactly the preset number and the name.
                if (GetRequestArgCount() != 2)
                    return Fail(NLX_STATUS_COM_MESSAGE_BAD);
                std::wstring name;
                status = GetRequestArgUInt(0, m_preset);
                if (status == NLX_STATUS_OK)
                    status = GetRequestString(1, name);
                if (status == NLX_STATUS_OK)
                    status = NLX_WideToAscii(name, m_name, NLX_CONVERT_REPLACE);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // The on-screen title line: where it starts and how long it is.
                const int32_t model = GetCameraModel();
                const bool wide =
                    model == 7 || model == 14 || model == 15 || model == 21 || model == 23;
                // Longer names are cut to the line. The length is taken after the conversion to
                // ASCII, since m_next indexes the converted text.
                m_count = static_cast<uint32_t>(std::min<size_t>(m_name.size(), wide ? 24 : 20));
                // Models outside the wide group, except 13, start at column 20. With 20 characters
                // at most they use columns 20 to 39.
                m_column = wide || model == 13 ? 0 : 20;
                m_next = 0;
                continue;
            }
            case 2:
                status = MakeChild1(NLX_MESSID_PRESET_GOTO, m_preset, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 4:
                // Head of the write loop. When the name is used up, or was empty from the start,
                // SetStep(6) leads to the save in step 7; otherwise step 5 writes the next
                // character.
                if (m_next >= m_count) {
                    SetStep(6);
                    continue;
                }
                continue;
            case 5: {
                const uint8_t character = static_cast<uint8_t>(m_name[m_next]);
                // Column in the high byte, character in the low byte: 'A' (0x41) at column 20 is
                // 0x1441. The trace counts columns from 1, the message from 0.
                status = MakeChild2(kExtended, 0x0015, (m_column << 8) | character, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                child->TraceText() << L"<WriteCharScreen><" << m_column + 1 << L"><"
                                   << static_cast<wchar_t>(character) << L">";
                ++m_next;
                ++m_column;
                return Next(child);
            }
            case 6:
                status = GetStatus();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // Back to step 4 for the next character, after this one has been confirmed.
                SetStep(3);
                continue;
            case 7:
                status = MakeChild1(NLX_MESSID_PRESET_SAVE, m_preset, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 3:
            case 8:
                status = GetStatus();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"PresetNameSet step %d. --- Success", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- pass-through

NLX_Status NLX_MessageSequencePelcoDCameraPassThroughSet::RunStep() {
    // Step 1 reads the switch, step 2 sends the message for on or off, step 3 checks its result.
    // On is an ordinary extended command; off is a raw byte frame.
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Pass Through step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1: {
                uint32_t on = 0;
                status = GetRequestArgUInt(0, on);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // Any value but 0 means on.
                m_on = on != 0;
                continue;
            }
            case 2: {
                if (m_on) {
                    status = MakeChild2(kExtended, 0x0003, 0x0045, child);
                    if (status != NLX_STATUS_OK)
                        return Fail(status);
                    child->TraceText() << L"<SetCameraPassThrough=On>";
                    return Next(child);
                }
                // Not each unit can end the mode by a command. The sequence then finishes with
                // NOT_IMPLEMENTED before a message is made.
                if (!EndsPassThroughWithCommand(L"PelcoD"))
                    return Finish(NLX_STATUS_NOT_IMPLEMENTED);
                const NLX_MessageDevice* device = GetDevice();
                status = MakeChild(NLX_MESSID_PELCO_D_RAW_FRAME, child);
                // The bytes are appended through the Pelco D message class, so a child of another
                // type cannot be used. It is released here, because it has not been handed to Next
                // yet.
                auto* raw = dynamic_cast<NLX_MessagePelcoD*>(child);
                if (status == NLX_STATUS_OK && !raw) {
                    child->Release();
                    status = NLX_STATUS_INTERNAL_ERROR;
                }
                // After the first failed append the remaining bytes are skipped and the status of
                // that failure is kept.
                for (uint8_t b : NLX_END_PASS_THROUGH)
                    if (status == NLX_STATUS_OK)
                        status = raw->AppendRawUInt8(b);
                if (status != NLX_STATUS_OK) {
                    // raw is null when creation failed or the child was released above, so the
                    // message is released once at most.
                    if (raw)
                        raw->Release();
                    return Fail(status);
                }
                raw->TraceText() << L"<SetCameraPassThrough=Off>";
                // The camera acknowledges with the plain address + alarm sum.
                const int32_t address = DeviceAddress();
                // The expected sum is set by hand for this raw frame. Pelco P counts addresses
                // from 0 on the wire, so device address 1 gives 0 there and 1 for Pelco D.
                raw->SetLastChecksum(
                    static_cast<uint32_t>(IsPelcoP(device) ? address - 1 : address));
                return Next(child);
            }
            case 3:
                status = GetStatus();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Pass Through Set step %d. --- Success", step);
                return Finish();
        }
    }
}
