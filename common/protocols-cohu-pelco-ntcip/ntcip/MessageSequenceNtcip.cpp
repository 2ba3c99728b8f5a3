/*
 * Runs the NTCIP operations that need several steps or exchanges. A sequence's RunStep takes the
 * next step number, builds a child message and hands it to Next, or reads the finished child's
 * status and values, and ends through Finish or Fail. The model get asks for the module count,
 * reads the module table in batches into m_modules and derives the camera's identity from the
 * collected rows. The defaults get fills camera parameters and read states from fixed rule tables.
 * The position list set packs the axis commands into one SetRequest.
 */
#include "protocols-cohu-pelco-ntcip/ntcip/MessageSequenceNtcip.h"

#include <algorithm>
#include <functional>
#include <new>

#include "camera/Camera.h"
#include "camera/CameraMessages.h"
#include "camera/CameraParameters.h"
#include "comms/AxisCommandList.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcip.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"

namespace {

// A sequence becomes reachable through this factory by its row here. The position wait has its own
// creator function instead of the template, but is listed the same way.
const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequenceNtcipModelGet>},
    {NLX_MESSID_DEFAULTS_GET, &NLX_MakeSequence<NLX_MessageSequenceNtcipDefaultsGet>},
    {NLX_MESSID_POSITION_LIST_SET, &NLX_MakeSequence<NLX_MessageSequenceNtcipPositionListSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
};

}  // namespace

NLX_Status NLX_CreateMessageSequenceNtcip(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

// ---------------------------------------------------------------- model get

namespace {

struct ModelText {
    const wchar_t* text;
    int32_t model;
};

// Identify compares the whole text, so a name that begins with another row's name is still told
// apart and the order of the rows does not matter.
const ModelText kModelTexts[] = {
    {L"Quillarbor QZ720P-H.264", 6},
    {L"Quillarbor QZ720P-H.264 PM72", 22},
    {L"Quillarbor QZ720P-H.264 HD", 9},
    {L"Quillarbor Video Encoder-H.264", 10},
    {L"Quillarbor QZ720P-H.264 Thermal", 12},
    {L"Quillarbor RT418", 28},
    {L"Quillarbor RT418 II", 31},
};

constexpr int32_t kCameraModuleType = 3;

// The cast through uint8_t keeps bytes above 127 from being sign-extended: 0xE9 becomes the wide
// character 0x00E9, not a huge or negative value. One byte gives one character, with no multi-byte
// decoding.
std::wstring Widened(const std::string& bytes) {
    std::wstring out;
    for (char c : bytes) out.push_back(static_cast<wchar_t>(static_cast<uint8_t>(c)));
    return out;
}

}  // namespace

// Works on the collected modules alone, without device access. With module 1 of type 1 and module
// 2 of type 3 and model text "Quillarbor RT418", the text comes from module 2 and the model number
// is 28. An empty module list gives an empty text, model 8 and an invalid version.
NLX_MessageSequenceNtcipModelGet::Identity NLX_MessageSequenceNtcipModelGet::Identify(
    const std::vector<Module>& modules) {
    Identity id;
    id.version.Invalidate();
    std::string model;
    std::string version;
    for (const Module& module : modules)
        if (module.type == kCameraModuleType) {
            model = module.model;
            version = module.version;
            break;
        }
    // Model and version fall back separately: a camera module that reports its model but no
    // version keeps its model and takes the version of module 1.
    if (!modules.empty()) {
        if (model.empty())
            model = modules.front().model;
        if (version.empty())
            version = modules.front().version;
    }
    id.text = Widened(model);
    id.model = 8;
    for (const ModelText& row : kModelTexts)
        if (id.text == row.text)
            id.model = row.model;
    // Parsing goes into a separate object, so a version text that does not parse leaves id.version
    // invalid rather than half filled.
    NLX_Version parsed;
    if (!version.empty() &&
        parsed.FromString(Widened(version), NLX_FORMAT_DATE_VERSION) == NLX_STATUS_OK)
        id.version = parsed;
    return id;
}

// Appends the modules of one response to m_modules, so successive batches add up in table order.
// The response is a flat list of four values per module: number, model, version, type. An
// incomplete group at the end is ignored, and a value that cannot be read fails the whole get.
NLX_Status NLX_MessageSequenceNtcipModelGet::ReadModules() {
    const size_t count = GetResponseValueCount();
    for (size_t i = 0; i + 4 <= count; i += 4) {
        Module module;
        int32_t type = 0;
        // The number (value 0) is not needed; model and version are text.
        NLX_Status status = GetResponseBytes(i + 1, module.model);
        if (status == NLX_STATUS_OK)
            status = GetResponseBytes(i + 2, module.version);
        if (status == NLX_STATUS_OK)
            status = GetResponseInt(i + 3, type);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        module.type = type;
        m_modules.push_back(std::move(module));
    }
    return NLX_STATUS_OK;
}

// Steps 1 and 2 ask for the module count and read it; steps 3 and 4 request a batch and collect
// it, and repeat until m_next passes m_count. With 20 modules the batches start at 1, 9 and 17 and
// hold 8, 8 and 4 modules; m_next is then 21 and step 5 succeeds.
NLX_Status NLX_MessageSequenceNtcipModelGet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d", step);
        NLX_Message* child = nullptr;
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                status =
                    NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_NTCIP_MAX_MODULES_GET, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                return Next(child);
            case 2: {
                int32_t count = 0;
                status = GetStatus();
                if (status == NLX_STATUS_OK)
                    status = GetResponseInt(0, count);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // A count of 0, below or above what a device may hold would
                // make the module read fail or run away.
                m_count = static_cast<uint32_t>(
                    std::clamp<int32_t>(count, 1, static_cast<int32_t>(NLX_NTCIP_MODULE_LIMIT)));
                if (static_cast<uint32_t>(count) != m_count || count < 1)
                    NLX_LOG(NLX_LOG_DEV, L"NTCIP - Module count %d read as %u", count, m_count);
                continue;
            }
            case 3: {
                // The subtraction cannot wrap: m_count is at least 1 and m_next starts at 1, and
                // step 4 returns here only while m_next is not above m_count. The batch is
                // therefore 1 to 8.
                const uint32_t batch =
                    std::min(NLX_NTCIP_MODULES_PER_REQUEST, m_count - m_next + 1);
                status = NLX_CreateDeviceMessage2(GetDevice(), NLX_MESSID_NTCIP_MODULES_GET, batch,
                                                  m_next, child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // Moved on before the answer arrives, so in step 4 m_next already names the first
                // module not yet requested.
                m_next += batch;
                return Next(child);
            }
            case 4:
                status = GetStatus();
                if (status == NLX_STATUS_OK)
                    status = ReadModules();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                // Setting the step to 2 makes the following NextStep give 3, which requests the
                // next batch.
                if (m_next <= m_count)
                    SetStep(2);
                continue;
            default:
                return Succeed(step);
        }
    }
}

// Publishes the result once all batches are in. The response value is set before the camera is
// touched, so a failure there leaves the camera's description and version unchanged.
NLX_Status NLX_MessageSequenceNtcipModelGet::Succeed(int32_t step) {
    const Identity identity = Identify(m_modules);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel Ntcip %S step %d. --- Success", identity.text, step);
    // The address that answered the first child becomes this sequence's own address.
    if (const NLX_Message* child = GetFirstChild())
        SetAddress(child->GetEffectiveAddress());
    NLX_Status status = SetResponseUInt(static_cast<uint32_t>(identity.model));
    if (status != NLX_STATUS_OK)
        return Fail(status);
    if (NLX_Camera* camera = Camera()) {
        camera->SetModelDescription(identity.text);
        // The version is written only when it differs from the stored one, so repeated model gets
        // do not set the same version again. An invalid version takes part in this comparison too.
        if (camera->GetVersion(NLX_MessageDevice::kApplication) != identity.version)
            camera->SetApplicationVersion(identity.version, true);
    }
    return Finish();
}

// ---------------------------------------------------------------- defaults

namespace {

// Ties a message to a feature number. The two tables use the feature differently: kMarkedRead acts
// when the camera lacks it, while kClearedUnlessSupported passes it on to the camera, which
// decides for itself.
struct Rule {
    int32_t messageId;
    int32_t feature;  // -1: always
};

// clang-format off
const Rule kMarkedRead[] = {
    {NLX_MESSID_DEVICE_TIME_GET, -1},
    {NLX_MESSID_UPTIME_GET, -1},
    {NLX_MESSID_EXPOSURE_MODE_GET, -1},
    {NLX_MESSID_DEFOG_MODE_GET, -1},
    {NLX_MESSID_DEFOG_AUTO_GET, -1},
    {NLX_MESSID_WIDE_DYNAMIC_RANGE_GET, -1},
    {NLX_MESSID_SLOW_SHUTTER_GET, -1},
    {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_GET, -1},
    {NLX_MESSID_EXPOSURE_COMPENSATION_GET, -1},
    {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_GET, -1},
    {NLX_MESSID_BRIGHTNESS_RANGE_GET, -1},
    {NLX_MESSID_IR_CORRECTION_TYPE_GET, -1},
    {NLX_MESSID_CAMERA_PRESET_COUNT_GET, -1},
    {NLX_MESSID_IRIS_POSITION_GET, 50},
    {NLX_MESSID_GAIN_POSITION_GET, 51},
    {NLX_MESSID_BRIGHTNESS_GET, 49},
    {NLX_MESSID_AUTO_FOCUS_GET, 3},
    {NLX_MESSID_AUTO_IRIS_GET, 5},
    {NLX_MESSID_OSD_MENU_STATE_GET, 43},
    {NLX_MESSID_CAMERA_TYPE_GET, 53},
    {NLX_MESSID_CAMERA_PASS_THROUGH_GET, 58},
    {NLX_MESSID_CURRENT_PRESET_GET, 60},
};

// Several messages may share one feature, such as 73 for the idle settings, so a camera without it
// has the whole group handled alike.
const Rule kClearedUnlessSupported[] = {
    {NLX_MESSID_IR_CUT_THRESHOLD_GET, 66},
    {NLX_MESSID_HIGH_SENSITIVITY_GET, 47},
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
};

// Sensors and diagnostics an NTCIP unit does not report.
const int32_t kSensorRecords[] = {
    220, 221, 222, 223, 300, 301, 302, 306, 307, 308, 309, 310, 311, 312,
    345, 346, 347, 348, 349, 350, 351, 352, 353, 354, 355, 356, 357, 358, 359, 360, 361,
};
// clang-format on

}  // namespace

// The model is tested first, and the listed models know just two results. Model 31 with camera
// type 17 gives 3000, that is 30x, and with type 4 gives 2000; model 6 with type 4 gives 2300. An
// unlisted type on another model gives 3500.
int32_t NLX_MessageSequenceNtcipDefaultsGet::OpticalZoomMaximum(int32_t model, int32_t cameraType) {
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
        default:
            return 3500;
    }
}

// Uses the model and camera type already stored in the camera, so both should be known before this
// runs; otherwise the zoom maximum follows from whatever values are there. Fails before changing
// anything when the camera has no parameters.
NLX_Status NLX_MessageSequenceNtcipDefaultsGet::ApplyDefaults(NLX_Camera& camera) {
    NLX_CameraParameters* p = camera.GetCameraParameters();
    if (!p)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t cameraType = camera.GetSetting(NLX_CS_CameraType).value.load();
    NLX_StoreCameraMessageRead(camera, NLX_MESSID_DEVICE_MODE_GET, 0);
    // The device tells its pan and tilt ranges.
    p->panRange.readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    // Marked as not read, unlike the values below, so that the ranges still count as outstanding
    // and are not taken for defaults.
    p->tiltRange.readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    p->zoomWideMagnification = 100;
    p->zoomTeleMagnification = OpticalZoomMaximum(p->model.load(), cameraType);
    p->redGainRange.SetRead(0, 255);
    p->blueGainRange.SetRead(0, 255);
    // A rule with a feature marks the message read when the camera does not support that feature.
    // A supported one is left alone, so its read state stays as it was.
    for (const Rule& rule : kMarkedRead)
        if (rule.feature < 0 || !camera.IsFeatureSupported(rule.feature))
            NLX_MarkCameraMessageRead(camera, rule.messageId);
    // One message may stand for more than one read state, so the visitor hands each of them to the
    // camera with the rule's feature.
    for (const Rule& rule : kClearedUnlessSupported)
        NLX_ForEachCameraReadState(camera, rule.messageId, [&](NLX_AtomicI32& state) {
            camera.ClearStateIfUnsupported(rule.feature, state);
        });
    p->ApplyCameraType(cameraType);
    {
        // The line count becomes a known 0, and the entries' states are marked read as well, so no
        // line property is left waiting for a read.
        NLX_CameraIdLineTable& lines = camera.GetIdLines();
        lines.count.value = 0;
        lines.count.readState = NLX_STATUS_OK;
        for (NLX_CameraIdLine& line : lines.entries) {
            line.textReadState = NLX_STATUS_OK;
            line.enabledReadState = NLX_STATUS_OK;
            line.blinkCapableReadState = NLX_STATUS_OK;
            line.blinkReadState = NLX_STATUS_OK;
        }
        NLX_CameraTourTable& tours = camera.GetTours();
        tours.editIndex = -1;
        for (NLX_CameraTour& tour : tours.entries) {
            tour.running = 0;
            tour.startRequested = 0;
        }
    }
    NLX_StoreCameraMessageRead(camera, NLX_MESSID_SERIAL_PROTOCOL_GET, NLX_PROTOCOL_NTCIP_HDLC);
    // Stores 0 as a value that has been read, so these records do not stay outstanding.
    for (int32_t id : kSensorRecords) NLX_StoreCameraMessageRead(camera, id, 0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceNtcipDefaultsGet::RunStep() {
    return RunDefaults(&ApplyDefaults, true);
}

// ---------------------------------------------------------------- position list

namespace {

// The position objects of axes 0 to 4.
constexpr int32_t kPositionObjects[] = {NLX_MIB_POSITION_PAN, NLX_MIB_POSITION_TILT,
                                        NLX_MIB_POSITION_ZOOM_LENS, NLX_MIB_POSITION_FOCUS_LENS,
                                        NLX_MIB_POSITION_IRIS_LENS};

// The first byte of the position value: 1 moves by a distance, 2 to a position, 3 continuously.
// Any other command gives 0, the stop mode.
uint8_t MoveMode(int32_t command) {
    switch (command) {
        case NLX_AXIS_CMD_MOVE_BY:
        case NLX_AXIS_CMD_STEP:
            return 1;
        case NLX_AXIS_CMD_MOVE_TO:
            return 2;
        case NLX_AXIS_CMD_MOVE_AT:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

// Builds mode, signed speed and a 16-bit position, high byte first. A move to 300 at full positive
// speed gives the bytes 02 7F 01 2C.
std::string NLX_MessageSequenceNtcipPositionListSet::AxisValue(int32_t command, int32_t speed,
                                                               int32_t value) {
    int32_t level =
        NLX_MapRange(speed, -NLX_AXIS_SPEED_FULL_SCALE, NLX_AXIS_SPEED_FULL_SCALE, -127, 127);
    // A slow speed can scale down to 0, which would lose both the motion and its direction; the
    // smallest step of the same sign is sent instead.
    if (level == 0 && speed != 0)
        level = speed > 0 ? 1 : -1;
    if (value < 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Changing Position %d to a positive value", value);
        // INT32_MIN has no positive counterpart in 32 bits and negating it would overflow. It
        // becomes INT32_MAX, which the next check lowers to 65535.
        value = value == INT32_MIN ? INT32_MAX : -value;
    }
    if (value > 65535) {
        NLX_LOG(NLX_LOG_ERROR, L"Changing Position from %d to the Max value of %d", value, 65535);
        value = 65535;
    }
    std::string out;
    out.push_back(static_cast<char>(MoveMode(command)));
    out.push_back(static_cast<char>(static_cast<uint8_t>(level)));
    out.push_back(static_cast<char>(static_cast<uint8_t>(value >> 8)));
    out.push_back(static_cast<char>(static_cast<uint8_t>(value)));
    return out;
}

// On success the caller owns the child and passes it to Next. If appending an argument fails, the
// child is released here and the pointer cleared, so the caller has nothing to free.
NLX_Status NLX_MessageSequenceNtcipPositionListSet::MakeRequest(NLX_Message*& child) {
    NLX_AxisCommandList list;
    NLX_Status status = list.Read(*this);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_NTCIP_SET_REQUEST, child);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Axes without a command add nothing, so the request carries just the axes to be moved. The
    // loop condition ends it at the first failed append.
    for (int32_t axis = 0; axis < NLX_AXIS_COUNT && status == NLX_STATUS_OK; ++axis) {
        const NLX_AxisCommandList::Entry& e = list.Get(axis);
        if (e.command == NLX_AXIS_CMD_NONE)
            continue;
        // kPositionObjects is indexed by axis and covers fewer axes than the list may have. A
        // command for a further axis is logged and skipped, and the others are still sent.
        if (axis >= static_cast<int32_t>(std::size(kPositionObjects))) {
            NLX_LOG(NLX_LOG_ERROR, L"Unknown NTCIP Position ID %d", axis);
            continue;
        }
        NLX_Variant value;
        value.SetOctetString(AxisValue(e.command, e.speed, e.value));
        // Three arguments describe one axis, in this order: object id, 0, then the octet string.
        status = child->AppendRequestArgUInt(static_cast<uint32_t>(kPositionObjects[axis]));
        if (status == NLX_STATUS_OK)
            status = child->AppendRequestArgUInt(0);
        if (status == NLX_STATUS_OK)
            status = child->AppendRequestArg(value);
    }
    if (status != NLX_STATUS_OK) {
        child->Release();
        child = nullptr;
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// Step 1 sends the single request, step 2 checks its status, and step 3 finishes. Since all axes
// share one request, there is one status for the whole list and no result per axis.
NLX_Status NLX_MessageSequenceNtcipPositionListSet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PositionListSet step %d", step);
        switch (step) {
            case 1: {
                NLX_Message* child = nullptr;
                const NLX_Status status = MakeRequest(child);
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                return Next(child);
            }
            case 2: {
                const NLX_Status status = GetStatus();
                if (status != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            }
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d. --- Success", step);
                return Finish();
        }
    }
}
