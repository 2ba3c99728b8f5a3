/*
 * Turns one camera request, such as a model query, a power switch or a tour upload, into Cohu text
 * commands and reads the replies. A table maps the message id to a sequence object, whose RunStep
 * is a state machine: a step builds a child message and returns it through Next, and the following
 * step reads the outcome with GetStatus and ChildValue. A continue goes on without sending, and
 * SetStep(n) makes n + 1 the next step. The defaults sequence instead fills the camera's stored
 * settings and marks unsupported ones as read.
 */
#include "protocols-cohu-pelco-ntcip/cohu/MessageSequenceCohu.h"

#include <iterator>
#include <sstream>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraMessages.h"
#include "camera/CameraParameters.h"
#include "camera/CameraSettings.h"
#include "comms/CameraCommParams.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/cohu/CohuTables.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageSequenceCohuOperations.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageSequenceCohuPositionList.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessageSequencePelcoD.h"

namespace {

// A new request needs a row here to be reachable. Saving and going to a preset share one class,
// and waiting for a position uses a plain factory function instead of the template.
const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequenceCohuModelGet>},
    {NLX_MESSID_DEFAULTS_GET, &NLX_MakeSequence<NLX_MessageSequenceCohuDefaultsGet>},
    {NLX_MESSID_POSITION_LIST_SET, &NLX_MakeSequence<NLX_MessageSequenceCohuPositionListSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
    {NLX_MESSID_PRESET_SAVE, &NLX_MakeSequence<NLX_MessageSequenceCohuPresetGotoSave>},
    {NLX_MESSID_PRESET_GOTO, &NLX_MakeSequence<NLX_MessageSequenceCohuPresetGotoSave>},
    {NLX_MESSID_TOUR_SET, &NLX_MakeSequence<NLX_MessageSequenceCohuTourSet>},
    {NLX_MESSID_TOUR_GET, &NLX_MakeSequence<NLX_MessageSequenceCohuTourGet>},
    {NLX_MESSID_CAMERA_POWER_SET, &NLX_MakeSequence<NLX_MessageSequenceCohuCameraPowerSet>},
    {NLX_MESSID_HEATER_POWER_SET, &NLX_MakeSequence<NLX_MessageSequenceCohuHeaterPowerSet>},
    {NLX_MESSID_IMAGE_STABILIZATION_SET,
     &NLX_MakeSequence<NLX_MessageSequenceCohuImageStabilizationSet>},
    {NLX_MESSID_IMAGE_STABILIZATION_GET,
     &NLX_MakeSequence<NLX_MessageSequenceCohuImageStabilizationGet>},
    {NLX_MESSID_SERIAL_PROTOCOL_SET, &NLX_MakeSequence<NLX_MessageSequenceCohuCommProtocolSet>},
    {NLX_MESSID_RESET, &NLX_MakeSequence<NLX_MessageSequenceCohuReset>},
    {NLX_MESSID_WIPER_SET, &NLX_MakeSequence<NLX_MessageSequenceCohuWiperSet>},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET,
     &NLX_MakeSequence<NLX_MessageSequenceCohuVideoOutputFormatSet>},
    {NLX_MESSID_OSD_MENU_COMMAND, &NLX_MakeSequence<NLX_MessageSequenceCohuMenuMove>},
    {NLX_MESSID_WHITE_BALANCE_GAIN_SET,
     &NLX_MakeSequence<NLX_MessageSequenceCohuWhiteBalanceGainSet>},
    {NLX_MESSID_CAMERA_SETTINGS_RESET,
     &NLX_MakeSequence<NLX_MessageSequenceCohuCameraSettingsReset>},
    {NLX_MESSID_ZOOM_SPEED_SET, &NLX_MakeSequence<NLX_MessageSequenceCohuZoomSpeedSet>},
    {NLX_MESSID_CAMERA_PASS_THROUGH_SET,
     &NLX_MakeSequence<NLX_MessageSequenceCohuCameraPassThroughSet>},
    {NLX_MESSID_MULTI_DROP_ID_SET, &NLX_MakeSequence<NLX_MessageSequenceCohuMultiDropIDSet>},
    {NLX_MESSID_TRACKING_INFORMATION_GET,
     &NLX_MakeSequence<NLX_MessageSequenceCohuCameraTrackingInfoGet>},
};

// Values of the request argument. The first two also describe the state read from the unit, where
// 0 stands for a state that could not be read.
constexpr int32_t kPowerOn = 1;
constexpr int32_t kPowerOff = 2;
constexpr int32_t kPowerCycle = 3;
// A latch status reply with a different number of values is refused; the camera power is the value
// at index 1.
constexpr uint32_t kLatchValues = 6;
constexpr int kPowerToggleWaitMs = 2000;

// Tours are numbered from 0 in requests, so 0 to 8 are valid and go out as the single digits 1 to
// 9. A tenth tour would not fit in that one character.
constexpr uint32_t kTours = 9;
constexpr int32_t kLastPreset = 63;
constexpr int32_t kLongestDwell = 60;
// The reply repeats the tour index ahead of the entries, hence the extra value.
constexpr uint32_t kTourReplyValues = 1 + NLX_COHU_TOUR_ENTRIES;

}  // namespace

NLX_Status NLX_CreateMessageSequenceCohu(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

// ---------------------------------------------------------------- base

NLX_Status NLX_MessageSequenceCohu::MakeCommand(const std::string& text, const wchar_t* trace,
                                                NLX_Message*& out) {
    NLX_Status status = MakeChild(NLX_MESSID_COHU_RAW_COMMAND, out);
    if (status != NLX_STATUS_OK)
        return status;
    // Widening goes character by character with no code page, so the bytes 0x10 to 0x50 that the
    // tour commands carry keep their values.
    status = out->AppendRequestArgString(std::wstring(text.begin(), text.end()));
    if (status != NLX_STATUS_OK) {
        // The half-built child is released here and out is set to null, so a caller can return the
        // status with nothing to free.
        out->Release();
        out = nullptr;
        return NLX_FAIL(status);
    }
    out->TraceText() << trace;
    return NLX_STATUS_OK;
}

// Reads one value from the reply of the first child, which the steps take to be the message sent
// just before. A getter status other than OK is passed on, so callers must check it before they
// use value.
NLX_Status NLX_MessageSequenceCohu::ChildValue(size_t index, int32_t& value) const {
    const NLX_Message* child = GetFirstChild();
    if (!child)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_Status status = child->GetResponseInt(index, value);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---------------------------------------------------------------- model get

namespace {

// A table code is compared over this many characters, and the version text starts right after it.
constexpr size_t kModelCodeLength = 13;
constexpr size_t kVersionTextLength = 11;
constexpr int32_t kBroadcastAddress = 255;
// How long, counted from the first collision, the model query keeps starting over. A collision
// 12000 ms later is retried after the pause; one at 30000 ms or more ends the search with no
// model.
constexpr uint32_t kCollisionWindowMs = 30000;
constexpr int kCollisionPauseMs = 1000;

// Returns exactly width characters: longer text is cut and shorter text is padded with blanks.
// With width 11, "5.1.28c" gains four blanks.
std::wstring Fitted(const std::wstring& text, size_t width) {
    std::wstring out = text.substr(0, width);
    out.resize(width, L' ');
    return out;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

// Derives model, name and version from the version reply by trying two fixed prefixes and then the
// code table. "Quillarbor SD-V5.1.28c" gives kind "SD", model 7, name "Quillarbor SD" and version
// "5.1.28c". Text that fits nothing gives model 8 with an invalid version.
NLX_MessageSequenceCohuModelGet::Identity NLX_MessageSequenceCohuModelGet::Identify(
    const std::wstring& text) {
    Identity id;
    id.version.Invalidate();
    std::wstring version;
    if (StartsWith(text, L"Quillarbor")) {
        // Without "-V" the version becomes all blanks and the name is the whole text, because
        // substr accepts npos as a length.
        const size_t v = text.find(L"-V");
        version = Fitted(v == std::wstring::npos ? std::wstring() : text.substr(v + 2),
                         kVersionTextLength);
        // The prefix is 10 characters long, so the kind sits at index 11 after one separator. The
        // size test keeps substr from throwing on a shorter text.
        const std::wstring kind = text.size() >= 13 ? text.substr(11, 2) : std::wstring();
        if (kind == L"SD") {
            // One kind splits into two models by version: a version text holding ".6" gives 21,
            // others give 7.
            id.model = version.find(L".6") != std::wstring::npos ? 21 : 7;
        } else if (kind == L"HD") {
            id.model = 13;
        } else if (kind == L"TI") {
            id.model = 14;
        } else {
            // An unknown or missing kind is logged and then handled like a plain SD unit.
            NLX_LOG(NLX_LOG_INFO, L"Cohu - Unknown Quillarbor analog model: %S", kind);
            id.model = 7;
        }
        id.text = text.substr(0, v);
    } else if (StartsWith(text, L"V-ORN")) {
        // The same scheme with another mark: the version follows the three characters of "-XQ" and
        // the name precedes them. A version holding ".5" gives model 23, otherwise 15.
        const size_t x = text.find(L"-XQ");
        version = Fitted(x == std::wstring::npos ? std::wstring() : text.substr(x + 3),
                         kVersionTextLength);
        id.model = version.find(L".5") != std::wstring::npos ? 23 : 15;
        id.text = text.substr(0, x);
    } else {
        // The first matching row wins. Only textLength characters of its code become the name,
        // while the version is cut from the reply after the full code length.
        for (const NLX_CohuModelCode& row : NLX_CohuModelCodes())
            if (text.compare(0, kModelCodeLength, row.code) == 0) {
                id.model = row.model;
                id.text = std::wstring(row.code).substr(0, row.textLength);
                version = Fitted(text.substr(kModelCodeLength), kVersionTextLength);
                break;
            }
    }
    // Here -1 means that no branch set a model. The version stays invalid, as there is no text to
    // parse.
    if (id.model == -1) {
        id.model = 8;
        return id;
    }
    // A version that does not parse costs only the version; the model and name found above are
    // kept.
    if (id.version.FromString(version, NLX_FORMAT_VERSION_SHORT) != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Read invalid version from camera: %S", version);
        id.version.Invalidate();
    }
    return id;
}

// Asks for the unit's address, either at the configured address or by broadcast. The argument
// expected matters only for a broadcast, since the plain query returns before it is used.
NLX_Status NLX_MessageSequenceCohuModelGet::MakeAddressQuery(bool broadcast, int32_t expected,
                                                             NLX_Message*& child) {
    NLX_Status status =
        MakeCommand("A?", broadcast ? L"<Broadcast><GetAddress>" : L"<GetAddress>", child);
    if (status != NLX_STATUS_OK || !broadcast)
        return status;
    // Only this message is redirected: the address is a local copy, so the configured parameters
    // stay as they are.
    if (const NLX_CameraCommParams* params = GetCommParams()) {
        NLX_Address address = params->GetAddress();
        address.SetDeviceAddress(kBroadcastAddress);
        child->SetAddressOverride(address);
    }
    // More than one answer can arrive for a broadcast. After a collision step 1 asks for 2
    // replies, while step 3 asks for 1.
    child->SetResponsesExpected(expected);
    return NLX_STATUS_OK;
}

// Evaluates the reply to the version query. Returns true only if the run is to start over after a
// collision. Otherwise status holds the result, and an OK status means that m_identity was set.
bool NLX_MessageSequenceCohuModelGet::ReadVersion(int32_t step, NLX_Status& status) {
    std::wstring text;
    const NLX_Message* reply = GetFirstChild();
    status = GetStatus();
    if (status == NLX_STATUS_OK)
        status = reply ? reply->GetResponseString(0, text) : NLX_STATUS_UNEXPECTED_NULL_POINTER;
    // A reply without readable text may be a late answer to the address query. It counts as one
    // only if it holds a single number equal to the unit's own address; anything else keeps the
    // error status.
    if (status == NLX_STATUS_INVALID_PARAMETER && reply) {
        NLX_LOG(NLX_LOG_DEV, L"Checking for GetAddr response collision with GetModel response");
        int32_t value = -1;
        if (reply->GetResponseValueCount() == 1 &&
            reply->GetResponseInt(0, value) == NLX_STATUS_OK && value == DeviceAddress()) {
            NLX_LOG(NLX_LOG_DEV, L"   Found valid GetAddr response");
            const uint32_t now = NLX_ClockTicks();
            // Only the first collision sets the start time, so repeated ones cannot extend the
            // window.
            if (!m_collisionSeen) {
                m_collisionSeen = true;
                m_firstCollision = now;
            }
            if (now - m_firstCollision < kCollisionWindowMs) {
                // Makes step 1 ask by broadcast from now on. If the pause fails, false is returned
                // with its status, which lets step 8 end the run on an abort.
                m_collision = true;
                status = Pause(kCollisionPauseMs);
                return status == NLX_STATUS_OK;
            }
            // Past the window: no model.
            status = NLX_STATUS_OK;
            // With an OK status and a fresh identity the run goes on to Decide instead of starting
            // over.
            m_identity = Identity();
            return false;
        }
    }
    if (status == NLX_STATUS_OK)
        m_identity = Identify(text);
    (void)step;
    return false;
}

// A unit that answers goes through steps 1, 2, 7, 8 and 9. A failed address query adds a broadcast
// in steps 3 and 4, and if both time out, steps 5 and 6 switch pass-through off and start over.
NLX_Status NLX_MessageSequenceCohuModelGet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        int32_t value = 0;
        switch (step) {
            case 1:
                status = MakeAddressQuery(m_collision, 2, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 2:
                // Kept for step 4, which looks at both address queries. Step 8 later overwrites it
                // with the result of the version query.
                m_lastStatus = GetStatus();
                if (m_lastStatus == NLX_STATUS_OK && ChildValue(0, value) == NLX_STATUS_OK)
                    m_reported = static_cast<uint32_t>(value);
                if (m_lastStatus == NLX_STATUS_OK)
                    SetStep(6);
                continue;
            case 3:
                status = MakeAddressQuery(true, 1, child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 4:
                m_broadcastStatus = GetStatus();
                if (m_broadcastStatus == NLX_STATUS_OK && ChildValue(0, value) == NLX_STATUS_OK)
                    m_reported = static_cast<uint32_t>(value);
                // Pass-through is suspected only when both queries timed out. Any other outcome,
                // an error included, goes straight to the version query in step 7.
                if (m_broadcastStatus != NLX_STATUS_TIME_OUT || m_lastStatus != NLX_STATUS_TIME_OUT)
                    SetStep(6);
                continue;
            case 5:
                // A unit that passes its camera through answers no query:
                // switch that off and start again, once per run.
                if (m_restarted) {
                    SetStep(6);
                    continue;
                }
                return SendPassThroughOff();
            case 6:
                // If switching off failed, the run goes on with step 7. Otherwise m_restarted
                // keeps step 5 from sending the command again after the restart.
                if (GetStatus() == NLX_STATUS_OK) {
                    m_restarted = true;
                    SetStep(0);
                }
                continue;
            case 7:
                status = MakeCommand("RS", L"<VersionGet>", child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 8:
                if (ReadVersion(step, status)) {
                    SetStep(0);
                    continue;
                }
                // An abort ends the run at once; other errors are left for Decide to weigh.
                if (status == NLX_STATUS_ABORT)
                    return Finish(status);
                m_lastStatus = status;
                continue;
            default:
                return Decide(step);
        }
    }
}

// Hands what the run gathered to EndModelGet together with the Cohu rules. By now m_lastStatus
// holds the result of the version query, not of the address query, and m_reported is the address
// the unit gave.
NLX_Status NLX_MessageSequenceCohuModelGet::Decide(int32_t step) {
    static constexpr NLX_ModelGetRules kRules = {.protocol = L"Cohu",
                                                 .ownAddressIsFlaky = true,
                                                 .traceSilence = false,
                                                 .updateFeatures = true};
    return EndModelGet(kRules, m_broadcastStatus, m_lastStatus, step, m_identity,
                       static_cast<int32_t>(m_reported));
}

// ---------------------------------------------------------------- defaults

// clang-format off
const NLX_MessageSequenceCohuDefaultsGet::ReadRule NLX_MessageSequenceCohuDefaultsGet::kMarkedRead[] = {
    {NLX_MESSID_DEVICE_TIME_GET, -1},
    {NLX_MESSID_WHITE_BALANCE_MODE_GET, 19},
    {NLX_MESSID_WHITE_BALANCE_GAINS_GET, 20},
    {NLX_MESSID_EXPOSURE_MODE_GET, 44},
    {NLX_MESSID_DEFOG_MODE_GET, 45},
    {NLX_MESSID_DEFOG_AUTO_GET, 46},
    {NLX_MESSID_IRIS_POSITION_GET, 50},
    {NLX_MESSID_GAIN_POSITION_GET, 51},
    {NLX_MESSID_BRIGHTNESS_GET, 49},
    {NLX_MESSID_DAY_SHUTTER_GET, 28},
    {NLX_MESSID_NIGHT_SHUTTER_GET, 29},
    {NLX_MESSID_LOW_LIGHT_SENSITIVITY_GET, 32},
    {NLX_MESSID_CAMERA_TYPE_GET, 53},
    {NLX_MESSID_CAMERA_PASS_THROUGH_GET, 58},
    {NLX_MESSID_CURRENT_PRESET_GET, 60},
};
const size_t NLX_MessageSequenceCohuDefaultsGet::kMarkedReadCount = std::size(kMarkedRead);

// Read states that are passed to ClearStateIfUnsupported with the feature they depend on. Several
// messages may hang on one feature: the five idle reads all depend on 73.
const NLX_MessageSequenceCohuDefaultsGet::ReadRule NLX_MessageSequenceCohuDefaultsGet::kClearedUnlessSupported[] = {
    {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_GET, 64},
    {NLX_MESSID_EXPOSURE_COMPENSATION_GET, 64},
    {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_GET, 65},
    {NLX_MESSID_IR_CUT_THRESHOLD_GET, 66},
    {NLX_MESSID_CONTRAST_GET, 85},
    {NLX_MESSID_HIGH_SENSITIVITY_GET, 47},
    {NLX_MESSID_WIDE_DYNAMIC_RANGE_GET, 48},
    {NLX_MESSID_SLOW_SHUTTER_GET, 30},
    {NLX_MESSID_VIDEO_INTERFACE_VERSION_GET, 80},
    {NLX_MESSID_CAMERA_INTERFACE_VERSION_GET, 81},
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
    {NLX_MESSID_DIRECTION_LABEL_GET, 72},
    {NLX_MESSID_POSITION_LABEL_GET, 72},
    {NLX_MESSID_PRESET_LABEL_GET, 72},
    {NLX_MESSID_SECTOR_LABEL_GET, 72},
};
const size_t NLX_MessageSequenceCohuDefaultsGet::kClearedUnlessSupportedCount = std::size(kClearedUnlessSupported);
// clang-format on

namespace {

// The count also bounds the text array. Raising it without adding a text would leave a null
// pointer there, which ApplyIdLines would then assign to a line.
constexpr int32_t kIdLineCount = 5;
const wchar_t* const kIdLineTexts[kIdLineCount] = {L"ID Line 1", L"ID Line 2",
                                                   L"ID Line 3 (Alarm 1)", L"ID Line 4 (Alarm 2)",
                                                   L"ID Line 5 (Alarm Line 3)"};

// These are the models Identify gives to Quillarbor units, except for 21. An SD unit whose version
// holds ".6" therefore skips the preset name handling.
bool IsAnalogModel(int32_t model) {
    return model == 7 || model == 13 || model == 14;
}

}  // namespace

// Fills in preset names that are not to be read from the unit. For other models, or without
// parameters, the names and their read state are left as they are.
void NLX_MessageSequenceCohuDefaultsGet::ApplyPresetNames(NLX_Camera& camera) {
    const NLX_CameraParameters* p = camera.GetCameraParameters();
    if (!p || !IsAnalogModel(p->model.load()))
        return;
    const NLX_Version version = camera.GetVersion(NLX_MessageDevice::kApplication);
    NLX_Version lastWithout;
    lastWithout.FromString(L"5.1.28c", NLX_FORMAT_VERSION_SHORT);
    NLX_CameraPresetTable& presets = camera.GetPresets();
    // An invalid version is treated like a firmware without names, so default names are used then
    // too.
    if (!version.IsValid() || !lastWithout.IsOlderRelease(version)) {
        // These firmwares cannot tell their preset names.
        wchar_t text[32] = L"";
        version.Format(text, std::size(text), NLX_FORMAT_VERSION_SHORT, false);
        NLX_LOG(NLX_LOG_INFO, L"Cohu - Skip reading preset names for version %S",
                std::wstring(text));
        // Slots count from 0 and names from 1, so slot 0 becomes "Preset 1". The table is then
        // marked as read, which lets these defaults stand as the names.
        for (uint32_t i = 0; i < NLX_CAMERA_PRESET_COUNT; ++i)
            camera.SetPresetName(i, L"Preset " + std::to_wstring(i + 1));
        presets.namesReadState = NLX_STATUS_OK;
        return;
    }
    // Slots 34 and 51 are presets 35 and 52 when counted from 1. On this path namesReadState stays
    // as it was.
    if (version.build < 94)
        for (uint32_t i : {34u, 51u}) camera.SetPresetName(i, L"Unable to read");
}

// Decides for each zone whether its name still has to be read. The first 16 entries depend on
// feature 75 and the rest on 75 and 76 together; with 75 alone, entries from 16 on are marked as
// read.
void NLX_MessageSequenceCohuDefaultsGet::ApplyZones(NLX_Camera& camera) {
    NLX_CameraZoneTable& zones = camera.GetZones();
    // Starts as read and is taken back in the loop by an applicable zone that still waits. Without
    // feature 75 no zone applies, so it stays read.
    zones.namesReadState = NLX_STATUS_OK;
    const bool sectors = camera.IsFeatureSupported(75);
    const bool privacy = sectors && camera.IsFeatureSupported(76);
    for (int32_t i = 0; i < NLX_CAMERA_ZONE_COUNT; ++i) {
        NLX_CameraZone& zone = zones.entries[i];
        const bool applies = i < 16 ? sectors : privacy;
        if (!applies) {
            zone.nameReadState = NLX_STATUS_OK;
            continue;
        }
        // Only these two states count as waiting. A zone whose read ended with another status does
        // not reopen the table.
        const int32_t state = zone.nameReadState.load();
        if (state == NLX_STATUS_COM_READ_STATUS_NOT_READ ||
            state == NLX_STATUS_COM_READ_STATUS_DELAYED)
            zones.namesReadState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    }
}

// The number of lines and their place at the top are fixed values here, not answers from the unit.
void NLX_MessageSequenceCohuDefaultsGet::ApplyIdLines(NLX_Camera& camera) {
    NLX_CameraIdLineTable& lines = camera.GetIdLines();
    lines.count.value = kIdLineCount;
    lines.count.readState = NLX_STATUS_OK;
    camera.GetSetting(NLX_CS_IdLinesAtTop).value = 1;
    camera.GetSetting(NLX_CS_IdLinesAtTop).readState = NLX_STATUS_OK;
    for (int32_t i = 0; i < kIdLineCount; ++i) {
        NLX_CameraIdLine& line = lines.entries[i];
        // Only a line with no value yet gets the default text, so an earlier text is kept. The
        // lock covers the text assignment, which is not a single atomic store like the states. The
        // text's read state is left alone, so the default is not recorded as read.
        if (NLX_HasNoValueYet(line.textReadState.load())) {
            NLX_LockObject hold(camera.GetLock());
            line.text = kIdLineTexts[i];
        }
        camera.ClearStateIfUnsupported(71, line.enabledReadState);
        line.blinkReadState = NLX_STATUS_OK;
    }
}

// Fills in the values this protocol takes as given, then settles the read states of messages the
// unit does not support. Without camera parameters it fails before anything is stored.
NLX_Status NLX_MessageSequenceCohuDefaultsGet::ApplyDefaults(NLX_Camera& camera) {
    NLX_CameraParameters* p = camera.GetCameraParameters();
    if (!p)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Loaded once, so the zoom limit, the applied parameters and the preset count below are
    // derived from the same type even if the setting changes meanwhile.
    const int32_t cameraType = camera.GetSetting(NLX_CS_CameraType).value.load();
    NLX_StoreCameraMessageRead(camera, NLX_MESSID_DEVICE_MODE_GET, 0);
    p->panRange.SetRead(0, 35999);
    p->tiltRange.SetRead(0, 35999);
    p->zoomWideMagnification = 100;
    p->zoomTeleMagnification =
        NLX_MessageSequencePelcoDDefaultsGet::OpticalZoomMaximum(p->model.load(), cameraType);
    // A Cohu unit has no zoom range query: the range set here is the one.
    p->zoomRangeReadState = NLX_STATUS_OK;
    p->redGainRange.SetRead(0, 255);
    p->blueGainRange.SetRead(0, 255);
    // A feature of -1 marks the message as read for every unit. The other rows are marked only if
    // their feature is missing, and a supported one keeps its read state.
    for (const ReadRule& rule : kMarkedRead)
        if (rule.feature < 0 || !camera.IsFeatureSupported(rule.feature))
            NLX_MarkCameraMessageRead(camera, rule.messageId);
    // One message can have several read states, so each of them is put through the feature test.
    for (const ReadRule& rule : kClearedUnlessSupported)
        NLX_ForEachCameraReadState(camera, rule.messageId, [&](NLX_AtomicI32& state) {
            camera.ClearStateIfUnsupported(rule.feature, state);
        });
    p->ApplyCameraType(cameraType);
    NLX_MarkCameraMessageRead(camera, NLX_MESSID_BRIGHTNESS_RANGE_GET);
    NLX_MarkCameraMessageRead(camera, NLX_MESSID_IR_CORRECTION_TYPE_GET);
    ApplyPresetNames(camera);
    // Without feature 59 the count stays 0. With it the camera type must be known: a negative
    // result means an unknown type and is turned into 0, so no negative count is stored.
    int32_t presets = 0;
    if (camera.IsFeatureSupported(59)) {
        presets = NLX_MessageSequencePelcoDDefaultsGet::CameraPresetCount(cameraType);
        if (presets < 0) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"Cohu - Camera presets are supported but the block camera type is unknown "
                    L"(%d); setting zero presets",
                    cameraType);
            presets = 0;
        }
    }
    camera.GetSettingsPresets().count = presets;
    NLX_MarkCameraMessageRead(camera, NLX_MESSID_CAMERA_PRESET_COUNT_GET);
    ApplyZones(camera);
    ApplyIdLines(camera);
    for (size_t i = 0; i < NLX_MessageSequencePelcoDDefaultsGet::kSensorRecordCount; ++i)
        NLX_StoreCameraMessageRead(camera, NLX_MessageSequencePelcoDDefaultsGet::kSensorRecords[i],
                                   0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceCohuDefaultsGet::RunStep() {
    // The stepping is done by RunDefaults. ApplyDefaults is passed as a plain function pointer, so
    // it must stay static and get the camera as an argument.
    return RunDefaults(&ApplyDefaults, true);
}

// ---------------------------------------------------------------- camera power

NLX_Status NLX_MessageSequenceCohuCameraPowerSet::RunStep() {
    // The only power command sent here is a toggle, so the present state is read first. With the
    // power on, a request to cycle runs steps 1 to 6, then 5 and 6 again, and ends with the power
    // on.
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Power Set step %d", step);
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
                status = GetStatus();
                // A timeout does not end the run. State 0 matches neither test in step 4, so the
                // toggle is sent without a known state.
                if (status == NLX_STATUS_TIME_OUT) {
                    NLX_LOG(NLX_LOG_ERROR, L"Quillarbor did not respond to Get Power Request");
                    m_current = 0;
                    continue;
                }
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                const NLX_Message* reply = GetFirstChild();
                // The count is checked before a value is picked, since index 1 has its meaning
                // only in a reply of the expected size.
                if (!reply || reply->GetResponseValueCount() != kLatchValues)
                    return Fail(NLX_STATUS_COM_MESSAGE_BAD);
                int32_t power = 0;
                if ((status = ChildValue(1, power)) != NLX_STATUS_OK)
                    return Fail(status);
                m_current = power == 0 ? kPowerOff : kPowerOn;
                continue;
            }
            case 4:
                // A toggle would undo a state that is already the requested one, so such a request
                // ends here with success.
                if (m_current == kPowerOn && m_requested == kPowerOn) {
                    NLX_LOG(NLX_LOG_MSG_SEQ, L"Ignoring command since camera power is already on.");
                    return Finish();
                }
                if (m_current == kPowerOff && m_requested == kPowerOff) {
                    NLX_LOG(NLX_LOG_MSG_SEQ,
                            L"Ignoring command since camera power is already off.");
                    return Finish();
                }
                continue;
            case 5:
                status = MakeCommand("LP", L"<ToggleCameraPower>", child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 6:
                if ((status = GetStatus()) != NLX_STATUS_OK)
                    return Fail(status);
                // The wait follows each toggle, so it comes before a second toggle as well as
                // before success is reported.
                if ((status = Pause(kPowerToggleWaitMs)) != NLX_STATUS_OK)
                    return Fail(status);
                if (m_requested == kPowerCycle) {
                    // The jump goes to step 5 and must not pass step 4: m_current still holds the
                    // state from before the first toggle, so a cycle begun with the power on would
                    // end there with the power off. The changed request also keeps step 6 from
                    // looping again.
                    m_requested = kPowerOn;  // the second toggle
                    SetStep(4);
                }
                continue;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Camera Power Set step %d. --- Success", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- image stabilisation

NLX_Status NLX_MessageSequenceCohuImageStabilizationGet::RunStep() {
    // Asks for mode and frequency separately and joins them into one value: 0 for off, 1 for 10 Hz
    // and 2 for 5 Hz. These are the values the set sequence accepts.
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Image Stabilization Get step %d", step);
        NLX_Message* child = nullptr;
        // Step 1 has no reply to judge. In later steps a failed child ends the run before its
        // values are read.
        NLX_Status status = step > 1 ? GetStatus() : NLX_STATUS_OK;
        if (status != NLX_STATUS_OK)
            return Fail(status);
        switch (step) {
            case 1:
                status = MakeCommand("cES", L"<GetEISMode>", child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 2:
                if ((status = ChildValue(0, m_mode)) != NLX_STATUS_OK)
                    return Fail(status);
                status = MakeCommand("cEFS", L"<GetEISFrequency>", child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 3: {
                if ((status = ChildValue(0, m_frequency)) != NLX_STATUS_OK)
                    return Fail(status);
                uint32_t value = 0;
                // With the mode off, the frequency is not checked and the result is 0. Otherwise
                // frequency 1 gives 2, and a frequency other than 0 or 1 is refused rather than
                // mapped.
                if (m_mode != 0) {
                    if (m_frequency != 0 && m_frequency != 1)
                        return Fail(NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
                    value = m_frequency == 0 ? 1 : 2;
                }
                if ((status = SetResponseUInt(value)) != NLX_STATUS_OK)
                    return Fail(status);
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Image Stabilization Get step %d. --- Success", step);
                return Finish();
            }
            default:
                return Fail(NLX_STATUS_INTERNAL_ERROR);
        }
    }
}

NLX_Status NLX_MessageSequenceCohuImageStabilizationSet::RunStep() {
    // Switching on takes two commands, first the mode and then the frequency; switching off takes
    // one. A value outside 0 to 2 fails in step 1 with nothing sent.
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Image Stabilization Set step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = step > 1 ? GetStatus() : NLX_STATUS_OK;
        if (status != NLX_STATUS_OK)
            return Fail(status);
        switch (step) {
            case 1:
                if ((status = GetRequestArgInt(0, m_value)) != NLX_STATUS_OK)
                    return Fail(status);
                if (m_value == 0)
                    status = MakeCommand("cE0", L"<SetEIS=OFF>", child);
                else if (m_value == 1 || m_value == 2)
                    status = MakeCommand("cE1", L"<SetEIS=ON>", child);
                else
                    return Fail(NLX_STATUS_COM_MESSAGE_BAD);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 2:
                // Off needs no frequency, so the run moves on to the closing step.
                if (m_value == 0)
                    continue;
                status = m_value == 1 ? MakeCommand("cEF0", L"<SetEISFreq=10Hz>", child)
                                      : MakeCommand("cEF1", L"<SetEISFreq=5Hz>", child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Image Stabilization Set step %d. --- Success", step);
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- tours

NLX_Status NLX_MessageSequenceCohuTourGet::ReadColumn(bool presets) {
    // Stores one half of each entry, the presets or the dwells. Steps 2 and 3 call it in turn, and
    // an entry is complete only after both.
    const NLX_Message* reply = GetFirstChild();
    if (!reply || reply->GetResponseValueCount() != kTourReplyValues)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    int32_t tour = -1;
    NLX_Status status = ChildValue(0, tour);
    if (status != NLX_STATUS_OK)
        return status;
    // The reply repeats the tour index. Accepting a mismatch would pair the presets of one tour
    // with the dwells of another.
    if (tour != static_cast<int32_t>(m_tour)) {
        if (presets)
            NLX_LOG(NLX_LOG_ERROR,
                    L"Cohu - Tour presets send index does not match receive index: send %u / "
                    L"recv %u",
                    m_tour, static_cast<uint32_t>(tour));
        else
            NLX_LOG(NLX_LOG_ERROR,
                    L"Cohu - Tour dwells send index does not match receive index: send %u / "
                    L"recv %u",
                    m_tour, static_cast<uint32_t>(tour));
        return NLX_FAIL(NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
    }
    for (uint32_t i = 0; i < NLX_COHU_TOUR_ENTRIES; ++i) {
        int32_t value = 0;
        if ((status = ChildValue(i + 1, value)) != NLX_STATUS_OK)
            return status;
        // A preset above 63 becomes -1, which makes step 3 drop the entry. Dwells are stored as
        // they come and their range is checked there.
        if (presets)
            m_entries[i].preset = value > kLastPreset ? -1 : value;
        else
            m_entries[i].dwell = value;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceCohuTourGet::RunStep() {
    // Reads use lower case letters, "*Tp" and "*Td", while the set sequence writes with "*TP" and
    // "*TD".
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Run Tour Get step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = step > 1 ? GetStatus() : NLX_STATUS_OK;
        if (status != NLX_STATUS_OK)
            return Fail(status);
        switch (step) {
            case 1: {
                for (NLX_CohuTourEntry& e : m_entries) e = {16, 16};
                int32_t tour = 0;
                if ((status = GetRequestArgInt(0, tour)) != NLX_STATUS_OK)
                    return Fail(status);
                // A tour the command cannot name would read another one.
                if (tour < 0 || static_cast<uint32_t>(tour) >= kTours)
                    return Fail(NLX_STATUS_INVALID_PARAMETER);
                m_tour = static_cast<uint32_t>(tour);
                std::wostringstream trace;
                trace << L"<GetTourPresets><Tour=" << m_tour + 1 << L">";
                // Tour 0 goes out as "*Tp1" and tour 8 as "*Tp9".
                status = MakeCommand(std::string("*Tp") + static_cast<char>('1' + m_tour),
                                     trace.str().c_str(), child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            case 2: {
                if ((status = ReadColumn(true)) != NLX_STATUS_OK)
                    return Fail(status);
                std::wostringstream trace;
                trace << L"<GetTourDwells><Tour=" << m_tour + 1 << L">";
                status = MakeCommand(std::string("*Td") + static_cast<char>('1' + m_tour),
                                     trace.str().c_str(), child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            case 3: {
                if ((status = ReadColumn(false)) != NLX_STATUS_OK)
                    return Fail(status);
                // The answer is the tour followed by preset and dwell pairs, with out-of-range
                // entries left out. Tour 0 with {4, 10}, {-1, 0}, {7, 5} gives 0, 4, 10, 7, 5,
                // which is the argument layout that ReadTour accepts.
                ClearResponseValues();
                status = AppendResponseUInt(m_tour);
                for (const NLX_CohuTourEntry& e : m_entries) {
                    if (e.preset < 0 || e.preset > kLastPreset || e.dwell < 0 ||
                        e.dwell > kLongestDwell)
                        continue;
                    // The first failed append stays in status and blocks further ones, so one test
                    // after the loop is enough.
                    if (status == NLX_STATUS_OK)
                        status = AppendResponseUInt(static_cast<uint32_t>(e.preset));
                    if (status == NLX_STATUS_OK)
                        status = AppendResponseUInt(static_cast<uint32_t>(e.dwell));
                }
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Tour Get step %d. --- Success", step);
                return Finish();
            }
            default:
                return Fail(NLX_STATUS_INTERNAL_ERROR);
        }
    }
}

// Gives a digit only after ReadTour has limited m_tour to 0 to 8.
char NLX_MessageSequenceCohuTourSet::TourCharacter() const {
    return static_cast<char>('1' + m_tour);
}

NLX_Status NLX_MessageSequenceCohuTourSet::ReadTour() {
    for (NLX_CohuTourEntry& e : m_entries) e = {16, 0};
    const size_t n = GetRequestArgCount();
    // A tour plus pairs makes the count odd, so 5 arguments give 2 entries. No arguments at all is
    // an even count and refused. The tour alone is accepted and gives no entries, which writes the
    // tour as empty.
    if (n % 2 == 0 || n > 1 + 2 * NLX_COHU_TOUR_ENTRIES)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    int32_t tour = 0;
    NLX_Status status = GetRequestArgInt(0, tour);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Refused before anything is sent: a tour, preset or dwell the command
    // cannot carry would land on another one.
    if (tour < 0 || static_cast<uint32_t>(tour) >= kTours)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_tour = static_cast<uint32_t>(tour);
    m_count = static_cast<uint32_t>((n - 1) / 2);
    for (uint32_t i = 0; i < m_count; ++i) {
        NLX_CohuTourEntry& e = m_entries[i];
        if ((status = GetRequestArgInt(1 + 2 * i, e.preset)) != NLX_STATUS_OK ||
            (status = GetRequestArgInt(2 + 2 * i, e.dwell)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (e.preset < 0 || e.preset > kLastPreset || e.dwell < 0 || e.dwell > kLongestDwell)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceCohuTourSet::RunStep() {
    // The order is stop, presets, dwells. No step starts the tour again, and if the dwells fail,
    // the new presets have already been sent.
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Run Tour Set step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                if ((status = ReadTour()) != NLX_STATUS_OK)
                    return Finish(status);
                continue;
            case 2:
                status = MakeCommand(std::string("*TS") + TourCharacter() + "0",
                                     L"<SetTourStateStop><", child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            case 3: {
                // The stop's reply is not examined.
                std::string text = std::string("*TP") + TourCharacter();
                std::wostringstream trace;
                trace << L"<SetTourPresets><Tour=" << m_tour + 1 << L">";
                // The command carries NLX_COHU_TOUR_ENTRIES characters whatever the tour's length,
                // so the places beyond m_count are overwritten too.
                for (uint32_t i = 0; i < NLX_COHU_TOUR_ENTRIES; ++i) {
                    if (i < m_count) {
                        // Presets 0 to 63 become 0x11 to 0x50, which leaves 0x10 free for an
                        // unused place. The mask changes nothing for values that ReadTour let
                        // through. The trace shows presets counted from 1.
                        text.push_back(static_cast<char>((m_entries[i].preset & 0x3F) + 0x11));
                        trace << L"<" << m_entries[i].preset + 1 << L">";
                    } else {
                        text.push_back(0x10);
                    }
                }
                status = MakeCommand(text, trace.str().c_str(), child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            case 4: {
                // Dwells are sent only after the presets were accepted.
                if ((status = GetStatus()) != NLX_STATUS_OK)
                    return Fail(status);
                std::string text = std::string("*TD") + TourCharacter();
                std::wostringstream trace;
                trace << L"<SetTourDwells><Tour=" << m_tour + 1 << L">";
                for (uint32_t i = 0; i < NLX_COHU_TOUR_ENTRIES; ++i) {
                    if (i < m_count) {
                        // Dwells 0 to 60 become 0x10 to 0x4C, so 5 becomes 0x15. The filler equals
                        // a dwell of 0, so an unused place can be told only by its preset
                        // character.
                        text.push_back(static_cast<char>(m_entries[i].dwell % 61 + 0x10));
                        trace << L"<" << m_entries[i].dwell << L">";
                    } else {
                        text.push_back(0x10);
                    }
                }
                status = MakeCommand(text, trace.str().c_str(), child);
                return status == NLX_STATUS_OK ? Next(child) : Fail(status);
            }
            default:
                if ((status = GetStatus()) != NLX_STATUS_OK)
                    return Fail(status);
                NLX_LOG(NLX_LOG_MSG_SEQ, L"Tour Set step %d. --- Success", step);
                return Finish();
        }
    }
}
