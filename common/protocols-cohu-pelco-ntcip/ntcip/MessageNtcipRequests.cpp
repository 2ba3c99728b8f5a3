// The NTCIP requests per camera operation, and what the camera takes from
// their answers.

#include <vector>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcip.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"

namespace {

// How the bindings come from the arguments.
enum class Build : uint8_t {
    kGet,          // the row's objects
    kLensFeature,  // feature byte, then 0x80 when argument 0 is not 0
    kCameraPower,  // 0x80, then 0x80 for argument 1 and 0x00 for 2
    kPreset,       // argument 0 + 1
    kThreshold,    // two bytes: argument 0 / 100, argument 1 / 100
    kMenuState,    // 255 for argument 1, 0 for 0
    kMenuCommand,  // argument 0 mapped to the object's command codes
    kModules,      // four objects per module: argument 0 modules from argument 1 (or 1)
    kAnswer,       // the arguments are the triples of a GetResponse
    kSet,          // the arguments are the triples of a SetRequest
    kNothing,      // a received request before its PDU is known
};

// What the camera takes from the answer's values.
enum class Convert : uint8_t {
    kValues,
    kIndexValue,     // (index, value)
    kZeroFirst,      // (0, limit)
    kMagnification,  // the zoom position as magnification
    kBit7,           // one byte: 1 when bit 7 is set, else 0
    kBit6,           // one byte: 1 when bit 6 is set, else 0
    kPower,          // one byte: 1 when bit 7 is set, else 2
    kMinusOne,       // value - 1
    kTimes100,       // one byte x 100
    kPairTimes100,   // two bytes, each x 100
    kNonZero,        // 1 when not 0
};

struct RequestRow {
    int32_t id;
    Build build;
    int32_t objects[2];
    uint8_t feature;
    Convert convert;
};

// clang-format off
const RequestRow kRequests[] = {
    {NLX_MESSID_PAN_POSITION_GET, Build::kGet, {NLX_MIB_POSITION_QUERY_PAN, NLX_MIB_POSITION_QUERY_TILT}, 0, Convert::kValues},
    {NLX_MESSID_PAN_TILT_POSITION_GET, Build::kGet, {NLX_MIB_POSITION_QUERY_PAN, NLX_MIB_POSITION_QUERY_TILT}, 0, Convert::kValues},
    {NLX_MESSID_TILT_POSITION_GET, Build::kGet, {NLX_MIB_POSITION_QUERY_PAN, NLX_MIB_POSITION_QUERY_TILT}, 0, Convert::kValues},
    {NLX_MESSID_PAN_RANGE_GET, Build::kGet, {NLX_MIB_RANGE_PAN_LEFT_LIMIT, NLX_MIB_RANGE_PAN_RIGHT_LIMIT}, 0, Convert::kValues},
    {NLX_MESSID_TILT_RANGE_GET, Build::kGet, {NLX_MIB_RANGE_TILT_UP_LIMIT, NLX_MIB_RANGE_TILT_DOWN_LIMIT}, 0, Convert::kValues},
    {NLX_MESSID_ZOOM_RANGE_GET, Build::kGet, {NLX_MIB_RANGE_ZOOM_LIMIT, 0}, 0, Convert::kZeroFirst},
    {NLX_MESSID_ZOOM_POSITION_GET, Build::kGet, {NLX_MIB_POSITION_QUERY_ZOOM, 0}, 0, Convert::kMagnification},
    {NLX_MESSID_AUTO_IRIS_SET, Build::kLensFeature, {NLX_MIB_SYSTEM_LENS_FEATURE_CONTROL, 0}, 0x80, Convert::kValues},
    {NLX_MESSID_AUTO_IRIS_GET, Build::kGet, {NLX_MIB_SYSTEM_LENS_FEATURE_STATUS, 0}, 0, Convert::kBit7},
    {NLX_MESSID_AUTO_FOCUS_SET, Build::kLensFeature, {NLX_MIB_SYSTEM_LENS_FEATURE_CONTROL, 0}, 0x40, Convert::kValues},
    {NLX_MESSID_AUTO_FOCUS_GET, Build::kGet, {NLX_MIB_SYSTEM_LENS_FEATURE_STATUS, 0}, 0, Convert::kBit6},
    {NLX_MESSID_PRESET_SAVE, Build::kPreset, {NLX_MIB_PRESET_STORE_POSITION, 0}, 0, Convert::kIndexValue},
    {NLX_MESSID_PRESET_GOTO, Build::kPreset, {NLX_MIB_PRESET_GOTO_POSITION, 0}, 0, Convert::kIndexValue},
    {NLX_MESSID_PRESET_NAME_SET, Build::kPreset, {NLX_MIB_PRESET_STORE_POSITION, 0}, 0, Convert::kIndexValue},
    {NLX_MESSID_CURRENT_PRESET_GET, Build::kGet, {NLX_MIB_PRESET_QUERY_POSITION, 0}, 0, Convert::kMinusOne},
    {NLX_MESSID_CAMERA_POWER_SET, Build::kCameraPower, {NLX_MIB_SYSTEM_CAMERA_FEATURE_CONTROL, 0}, 0x80, Convert::kValues},
    {NLX_MESSID_CAMERA_POWER_GET, Build::kGet, {NLX_MIB_SYSTEM_CAMERA_FEATURE_STATUS, 0}, 0, Convert::kPower},
    {NLX_MESSID_INTERNAL_PRESSURE_GET, Build::kGet, {NLX_MIB_ALARM_PRESURE_CURRENT_VALUE, 0}, 0, Convert::kTimes100},
    {NLX_MESSID_PRESSURE_LIMITS_SET, Build::kThreshold, {NLX_MIB_ALARM_PRESURE_HIGH_LOW_THRESHOLD, 0}, 0, Convert::kValues},
    {NLX_MESSID_PRESSURE_LIMITS_GET, Build::kGet, {NLX_MIB_ALARM_PRESURE_HIGH_LOW_THRESHOLD, 0}, 0, Convert::kPairTimes100},
    {NLX_MESSID_INTERNAL_TEMPERATURE_GET, Build::kGet, {NLX_MIB_ALARM_TEMPARATURE_CURRENT_VALUE, 0}, 0, Convert::kTimes100},
    {NLX_MESSID_TEMPERATURE_LIMITS_SET, Build::kThreshold, {NLX_MIB_ALARM_TEMPARATURE_HIGH_LOW_THRESHOLD, 0}, 0, Convert::kValues},
    {NLX_MESSID_TEMPERATURE_LIMITS_GET, Build::kGet, {NLX_MIB_ALARM_TEMPARATURE_HIGH_LOW_THRESHOLD, 0}, 0, Convert::kPairTimes100},
    {NLX_MESSID_OSD_MENU_STATE_GET, Build::kGet, {NLX_MIB_MENU_ACTIVE, 0}, 0, Convert::kNonZero},
    {NLX_MESSID_OSD_MENU_STATE_SET, Build::kMenuState, {NLX_MIB_MENU_ACTIVE, 0}, 0, Convert::kValues},
    {NLX_MESSID_OSD_MENU_COMMAND, Build::kMenuCommand, {NLX_MIB_MENU_CONTROL, 0}, 0, Convert::kValues},
    {NLX_MESSID_IRIS_POSITION_GET, Build::kGet, {NLX_MIB_POSITION_QUERY_IRIS, 0}, 0, Convert::kValues},
    {NLX_MESSID_NTCIP_MAX_MODULES_GET, Build::kGet, {NLX_MIB_GLOBAL_MAX_MODULES, 0}, 0, Convert::kValues},
    {NLX_MESSID_NTCIP_MODULES_GET, Build::kModules, {0, 0}, 0, Convert::kValues},
    {NLX_MESSID_NTCIP_RECEIVED, Build::kNothing, {0, 0}, 0, Convert::kValues},
    {NLX_MESSID_NTCIP_HDLC_RECEIVED, Build::kNothing, {0, 0}, 0, Convert::kValues},
    {NLX_MESSID_NTCIP_GET_RESPONSE, Build::kAnswer, {0, 0}, 0, Convert::kValues},
    {NLX_MESSID_NTCIP_HDLC_GET_RESPONSE, Build::kAnswer, {0, 0}, 0, Convert::kValues},
    {NLX_MESSID_NTCIP_SET_REQUEST, Build::kSet, {0, 0}, 0, Convert::kValues},
    {NLX_MESSID_NTCIP_HDLC_SET_REQUEST, Build::kSet, {0, 0}, 0, Convert::kValues},
};
// clang-format on

// The menu command codes of argument 0 = 0 .. 4.
constexpr int32_t kMenuCommands[] = {6, 5, 3, 4, 9};

const RequestRow* FindRow(int32_t id) {
    for (const RequestRow& row : kRequests)
        if (row.id == id)
            return &row;
    return nullptr;
}

int32_t PduOf(Build build) {
    switch (build) {
        case Build::kGet:
        case Build::kModules:
            return NLX_NTCIP_PDU_GET;
        case Build::kAnswer:
            return NLX_NTCIP_PDU_GET_RESPONSE;
        case Build::kNothing:
            return NLX_NTCIP_PDU_NONE;
        default:
            return NLX_NTCIP_PDU_SET;
    }
}

std::string Octets(std::initializer_list<uint32_t> bytes) {
    std::string out;
    for (uint32_t b : bytes) out.push_back(static_cast<char>(static_cast<uint8_t>(b)));
    return out;
}

// The value a Set row writes: 0 with the value, or the failure.
NLX_Status SetValue(const RequestRow& row, NLX_Message& message, NLX_Variant& value) {
    int32_t a = 0;
    NLX_Status status = message.GetRequestArgInt(0, a);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    switch (row.build) {
        case Build::kLensFeature:
            value.SetOctetString(Octets({row.feature, a != 0 ? 0x80u : 0x00u}));
            return NLX_STATUS_OK;
        case Build::kCameraPower:
            if (a != 1 && a != 2)
                return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
            value.SetOctetString(Octets({row.feature, a == 1 ? 0x80u : 0x00u}));
            return NLX_STATUS_OK;
        case Build::kPreset:
            value.SetInt32(a + 1);
            return NLX_STATUS_OK;
        case Build::kThreshold: {
            int32_t b = 0;
            status = message.GetRequestArgInt(1, b);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            value.SetOctetString(
                Octets({static_cast<uint32_t>(a / 100), static_cast<uint32_t>(b / 100)}));
            return NLX_STATUS_OK;
        }
        case Build::kMenuState:
            if (a != 0 && a != 1) {
                NLX_LOG(NLX_LOG_ERROR, L"NTCIP - Unknown menu state: %d", a);
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            }
            value.SetInt32(a == 1 ? 255 : 0);
            return NLX_STATUS_OK;
        case Build::kMenuCommand:
            if (a < 0 || a >= static_cast<int32_t>(std::size(kMenuCommands))) {
                NLX_LOG(NLX_LOG_ERROR, L"NTCIP - Unknown menu command: %d", a);
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            }
            value.SetInt32(kMenuCommands[a]);
            return NLX_STATUS_OK;
        default:
            return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
}

NLX_Status AppendPair(NLX_Message& message, int32_t object, uint32_t index) {
    NLX_Status status = message.AppendRequestArgUInt(static_cast<uint32_t>(object));
    if (status == NLX_STATUS_OK)
        status = message.AppendRequestArgUInt(index);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The bindings of a row: its objects at index 0, or one Set binding.
NLX_Status RowBindings(const RequestRow& row, NLX_Message& message) {
    if (row.build == Build::kGet) {
        message.ClearRequestArgs();
        for (int32_t object : row.objects) {
            if (object == 0)
                continue;
            NLX_Status status = AppendPair(message, object, 0);
            if (status != NLX_STATUS_OK)
                return status;
        }
        return NLX_STATUS_OK;
    }
    if (row.build == Build::kModules) {
        uint32_t count = 0;
        uint32_t first = 1;
        NLX_Status status = message.GetRequestArgUInt(0, count);
        if (status == NLX_STATUS_OK && message.GetRequestArgCount() > 1)
            status = message.GetRequestArgUInt(1, first);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        message.ClearRequestArgs();
        for (uint32_t module = first; module < first + count; ++module)
            for (int32_t object : {NLX_MIB_MODULE_NUMBER, NLX_MIB_MODULE_MODEL,
                                   NLX_MIB_MODULE_VERSION, NLX_MIB_MODULE_TYPE}) {
                status = AppendPair(message, object, module);
                if (status != NLX_STATUS_OK)
                    return status;
            }
        return NLX_STATUS_OK;
    }
    NLX_Variant value;
    NLX_Status status = SetValue(row, message, value);
    if (status != NLX_STATUS_OK)
        return status;
    message.ClearRequestArgs();
    status = AppendPair(message, row.objects[0], 0);
    if (status == NLX_STATUS_OK)
        status = message.AppendRequestArg(value);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

}  // namespace

NLX_Status NLX_MessageNtcip::BuildBindings() {
    const RequestRow* row = FindRow(GetMessageId());
    if (!row) {
        NLX_LOG(NLX_LOG_ERROR,
                L"NLX_MessageNtcip::GenerateRawSendBuffer does not recognize NLX_MESSID_0x%04X  %d",
                static_cast<uint32_t>(GetMessageId()), GetMessageId());
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    m_pduType = PduOf(row->build);
    if (row->id == NLX_MESSID_PAN_POSITION_GET || row->id == NLX_MESSID_TILT_POSITION_GET)
        SetMessageId(NLX_MESSID_PAN_TILT_POSITION_GET);
    if (m_bindingsBuilt || row->build == Build::kAnswer || row->build == Build::kSet ||
        row->build == Build::kNothing)
        return NLX_STATUS_OK;
    NLX_Status status = RowBindings(*row, *this);
    if (status != NLX_STATUS_OK)
        return status;
    m_bindingsBuilt = true;
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- answers

namespace {

// The one- or two-byte string of a value: 301 for another size or type.
NLX_Status Bytes(const NLX_Variant& value, size_t size, std::string& out) {
    if (value.GetOctetString(out) != NLX_STATUS_OK || out.size() != size)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    return NLX_STATUS_OK;
}

int32_t Byte(const std::string& bytes, size_t i) {
    return static_cast<uint8_t>(bytes[i]);
}

NLX_Status ToMagnification(const NLX_Message& message, const NLX_Variant& value, NLX_Variant& out) {
    int32_t position = 0;
    if (value.GetInteger(position) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    auto* camera = dynamic_cast<NLX_Camera*>(message.GetDevice());
    NLX_CameraParameters* parameters = camera ? camera->GetCameraParameters() : nullptr;
    if (!parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    int32_t magnification = 100;
    NLX_Status status = parameters->DevicePositionToMagnification(position, magnification);
    if (status == NLX_STATUS_OK)
        status = camera->ClampZoomMagnification(magnification);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out.SetInt32(magnification);
    return NLX_STATUS_OK;
}

// The values of a converted answer, from the bindings' values.
NLX_Status ConvertValues(const NLX_Message& message, Convert convert,
                         const std::vector<NLX_Variant>& values,
                         const std::vector<uint32_t>& indexes, std::vector<NLX_Variant>& out) {
    std::string bytes;
    NLX_Status status = NLX_STATUS_OK;
    for (size_t i = 0; i < values.size(); ++i) {
        const NLX_Variant& value = values[i];
        int32_t n = 0;
        switch (convert) {
            case Convert::kValues:
                out.push_back(value);
                break;
            case Convert::kIndexValue:
                out.emplace_back(indexes[i]);
                out.push_back(value);
                break;
            case Convert::kZeroFirst:
                out.emplace_back(int32_t{0});
                out.push_back(value);
                break;
            case Convert::kMagnification:
                out.emplace_back();
                status = ToMagnification(message, value, out.back());
                break;
            case Convert::kBit7:
            case Convert::kBit6:
            case Convert::kPower: {
                status = Bytes(value, 1, bytes);
                if (status != NLX_STATUS_OK)
                    break;
                const int32_t bit = convert == Convert::kBit6 ? 0x40 : 0x80;
                const bool on = (Byte(bytes, 0) & bit) != 0;
                out.emplace_back(int32_t{on ? 1 : (convert == Convert::kPower ? 2 : 0)});
                break;
            }
            case Convert::kMinusOne:
            case Convert::kNonZero:
                if (value.GetInteger(n) != NLX_STATUS_OK) {
                    status = NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
                    break;
                }
                out.emplace_back(convert == Convert::kMinusOne ? n - 1 : int32_t{n != 0 ? 1 : 0});
                break;
            case Convert::kTimes100:
                status = Bytes(value, 1, bytes);
                if (status == NLX_STATUS_OK)
                    out.emplace_back(Byte(bytes, 0) * 100);
                break;
            case Convert::kPairTimes100:
                status = Bytes(value, 2, bytes);
                if (status != NLX_STATUS_OK)
                    break;
                out.emplace_back(Byte(bytes, 0) * 100);
                out.emplace_back(Byte(bytes, 1) * 100);
                break;
        }
        if (status != NLX_STATUS_OK)
            return status;
    }
    return NLX_STATUS_OK;
}

}  // namespace

NLX_Status NLX_MessageNtcip::CheckResponseMatchesRequest() {
    const auto* request = dynamic_cast<const NLX_Message*>(GetParent());
    if (!request)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const RequestRow* row = FindRow(request->GetMessageId());
    const Convert convert = row ? row->convert : Convert::kValues;
    // The bindings' values (and indexes) in binding order.
    const size_t stride = m_pduType == NLX_NTCIP_PDU_GET_RESPONSE ? 3 : 2;
    std::vector<NLX_Variant>& values = m_bindingValues;
    std::vector<uint32_t>& indexes = m_bindingIndexes;
    values.clear();
    indexes.clear();
    NLX_Variant item;
    for (size_t i = 0; i + stride <= GetResponseValueCount(); i += stride) {
        uint32_t index = 0;
        NLX_Status status = GetResponseValue(i + 1, item);
        if (status == NLX_STATUS_OK)
            status = item.GetInteger(index);
        if (status == NLX_STATUS_OK && stride == 3)
            status = GetResponseValue(i + 2, item);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        indexes.push_back(index);
        values.push_back(stride == 3 ? item : NLX_Variant());
    }
    m_converted.clear();
    NLX_Status status = ConvertValues(*this, convert, values, indexes, m_converted);
    if (status != NLX_STATUS_OK)
        return status;
    ClearResponseValues();
    for (NLX_Variant& value : m_converted) {
        status = AppendResponseValue(std::move(value));
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}
