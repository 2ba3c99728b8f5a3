/*
 * Answers requests without a camera, in two ways that share one table of message ids, names and
 * answer shapes. SimulateResponse writes the answer into the request itself, from values the
 * device object holds or from neutral ones, and the unsupported-message sequence is built on it.
 * NLX_MessageSimulator instead posts a task that plays the camera: it keeps its state in statics
 * shared by all simulator requests, builds a separate response message, attaches it to the request
 * as a child and notifies the parent. There a Set is stored under the id of its Get, which is how
 * a later Get finds it.
 */
#include "comms/MessageSimulator.h"

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "comms/MessageDevice.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/WorkerThread.h"

namespace {

// What a Get answers: one number, a pair, a text; an entry of a table
// (the index asked for, then its text or number, or a list: a tour's
// preset and dwell pairs, none when empty); a byte string (the uptime's
// eight bytes); the interface replies
// (a type word, then two words and a packed version; then a part-number
// text; then a word and the major and minor number) and the analytics
// model (a number and two identity texts).
enum Shape {
    // A shape without a case of its own in NeutralValues answers a single zero, as kOne and
    // kIndexOne do.
    kOne,
    kPair,
    kText,
    kIndexText,
    kIndexOne,
    kIndexList,
    kBytes,
    kVideoInterface,
    kCameraInterface,
    kInternalCamera,
    kNumberTwoTexts
};

// The name is more than trace text. IsGet and GetOfSet decide from its beginning and end whether
// an id reads, stores or merely acts, so renaming an entry changes how it is answered. The shape
// matters for reads only.
struct IdName {
    int32_t id;
    const wchar_t* name;
    Shape shape;
};

// An id missing here is refused by SimulateResponse, while the simulator task still answers the
// ones its own switch handles, such as 36 or 80. Find takes the first match, so each id should
// appear once. A Set can be stored by the simulator only if its Get is listed as well.
const IdName kNames[] = {
    {16, L"ModelGet", kOne},
    {17, L"DefaultsGet", kOne},
    {18, L"PropertiesGet", kOne},
    {19, L"PropertiesTasksGet", kOne},
    {20, L"PropertiesActionsGet", kOne},
    {37, L"PanGet", kOne},
    {39, L"PanRangeGet", kPair},
    {42, L"TiltRangeGet", kPair},
    {49, L"TiltGet", kOne},
    {64, L"OpticalZoomRange", kPair},
    {71, L"ZoomGet", kOne},
    {72, L"MaxDigitalZoomSet", kOne},
    {73, L"MaxDigitalZoomGet", kOne},
    {84, L"GetAutoIrisEnabled", kOne},
    {100, L"GetAutoFocusEnabled", kOne},
    {128, L"PresetSave", kOne},
    {129, L"PresetGoto", kOne},
    {130, L"PresetNameSet", kOne},
    {131, L"PresetNameGet", kIndexText},
    {132, L"PresetIndexGet", kOne},
    {145, L"TourGet", kIndexList},
    {147, L"TourStop", kOne},
    {160, L"ZoneDelete", kOne},
    {161, L"ZoneLeftSave", kOne},
    {162, L"ZoneRightSave", kOne},
    {166, L"ZoneTextGet", kIndexText},
    {168, L"IRTypeGet", kOne},
    {172, L"BrightnessGet", kOne},
    {174, L"CameraPowerGet", kOne},
    {175, L"HeaterPowerSet", kOne},
    {176, L"HeaterPowerGet", kOne},
    {177, L"VideoOutputSet", kOne},
    {178, L"VideoOutputGet", kOne},
    {180, L"WhiteBalanceGet", kOne},
    {182, L"DirectionLabelGet", kOne},
    {184, L"PositionLabelGet", kOne},
    {186, L"PresetLabelGet", kOne},
    {187, L"PresetLabelSet", kOne},
    {188, L"SectorLabelGet", kOne},
    {189, L"SectorLabelSet", kOne},
    {190, L"IDCountGet", kOne},
    {192, L"IDTextGet", kIndexText},
    {193, L"IDEnable", kOne},
    {194, L"IDEnableGet", kIndexOne},
    {195, L"IDBlinkSet", kOne},
    {196, L"IDBlinkGet", kIndexOne},
    {197, L"IDBlinkCapableGet", kIndexOne},
    {198, L"IDLineDisplayAtTop", kOne},
    {199, L"IDLineDisplayAtTopGet", kOne},
    {200, L"ImageStabilizationSet", kOne},
    {201, L"ImageStabilizationGet", kOne},
    {203, L"MaxAGCGet", kOne},
    {205, L"ShutterSpeedGet", kOne},
    {207, L"DayShutterSpeedGet", kOne},
    {209, L"NightShutterSpeedGet", kOne},
    {211, L"DayNightModeGet", kOne},
    {213, L"LowLightSensitivityGet", kOne},
    {214, L"PressureGet", kOne},
    {215, L"PressureThresholdSet", kOne},
    {216, L"PressureThresholdGet", kPair},
    {217, L"TemperatureGet", kOne},
    {218, L"TemperatureThresholdSet", kOne},
    {219, L"TemperatureThresholdGet", kPair},
    {220, L"BaseTemperatureGet", kOne},
    {221, L"BaseCpuThermTemperatureGet", kOne},
    {222, L"InVoltage", kOne},
    {223, L"PowerDissipation", kOne},
    {224, L"CommProtocolGet", kOne},
    {226, L"UtcTimeGet", kText},
    {228, L"UptimeGet", kBytes},
    {230, L"DeviceModeGet", kOne},
    {231, L"GetSerialNumber", kText},
    {233, L"RefreshState", kOne},
    {234, L"WiperSet", kOne},
    {235, L"WiperGet", kOne},
    {236, L"UserListCountGet", kOne},
    {237, L"UserListNameGet", kText},
    {241, L"VideoOutputFormatGet", kOne},
    {242, L"VideoOutputFormatSet", kOne},
    {243, L"OnScreenMenuGet", kOne},
    {244, L"OnScreenMenuSet", kOne},
    {245, L"OnScreenMenuCommand", kOne},
    {246, L"OnScreenMenuChar", kOne},
    {247, L"WhiteBalanceGainRangeRedGet", kPair},
    {248, L"WhiteBalanceGainRangeBlueGet", kPair},
    {249, L"WhiteBalanceGainGet", kPair},
    {251, L"ExposureModeGet", kOne},
    {252, L"ExposureModeSet", kOne},
    {253, L"BrightnessRangeGet", kPair},
    {254, L"IrisPositionGet", kOne},
    {255, L"GainPositionGet", kOne},
    {256, L"MaintenanceModeGet", kOne},
    {257, L"MaintenanceModeSet", kOne},
    {258, L"IDLineGroupingSet", kOne},
    {259, L"IDLineGroupingGet", kOne},
    {260, L"EISPanTiltGet", kOne},
    {261, L"EISPanTiltSet", kOne},
    {262, L"BlockCameraTypeGet", kOne},
    {263, L"DefogModeGet", kOne},
    {264, L"DefogModeSet", kOne},
    {265, L"DefogAutoGet", kOne},
    {266, L"DefogAutoSet", kOne},
    {267, L"HighSensitivityModeGet", kOne},
    {268, L"HighSensitivityModeSet", kOne},
    {269, L"WideDynamicRangeModeGet", kOne},
    {270, L"WideDynamicRangeModeSet", kOne},
    {271, L"SlowShutterModeGet", kOne},
    {272, L"SlowShutterModeSet", kOne},
    {274, L"ZoomSpeedSet", kOne},
    {275, L"PassThroughGet", kOne},
    {276, L"PassThroughSet", kOne},
    {277, L"CameraPresetCountGet", kOne},
    {278, L"CameraPresetSave", kOne},
    {279, L"CameraPresetLoad", kOne},
    {280, L"CameraPresetReset", kOne},
    {281, L"OverlayCmd", kOne},
    {282, L"OverlayHorzGet", kOne},
    {283, L"OverlayVertGet", kOne},
    {284, L"ReticleGet", kOne},
    {285, L"ReticleSet", kOne},
    {286, L"AddressGet", kOne},
    {287, L"AddressSet", kOne},
    {288, L"ExposureCompPositionGet", kOne},
    {289, L"ExposureCompGet", kOne},
    {290, L"ExposureCompSet", kOne},
    {291, L"BacklightCompGet", kOne},
    {292, L"BacklightCompSet", kOne},
    {293, L"IrCutFilterThresholdGet", kOne},
    {294, L"IrCutFilterThresholdSet", kOne},
    {295, L"ContrastSet", kOne},
    {296, L"ContrastGet", kOne},
    {298, L"DigitalSharpnessGet", kOne},
    {299, L"DigitalSharpnessSet", kOne},
    {300, L"BaseAccelXGet", kOne},
    {301, L"BaseAccelYGet", kOne},
    {302, L"BaseAccelZGet", kOne},
    {303, L"TubeAccelXGet", kOne},
    {304, L"TubeAccelYGet", kOne},
    {305, L"TubeAccelZGet", kOne},
    {306, L"GyroXGet", kOne},
    {307, L"GyroYGet", kOne},
    {308, L"GyroZGet", kOne},
    {309, L"MagnetometerXGet", kOne},
    {310, L"MagnetometerYGet", kOne},
    {311, L"MagnetometerZGet", kOne},
    {312, L"BaseHumidityGet", kOne},
    {313, L"TubeHumidityGet", kOne},
    {314, L"BootModeGet", kOne},
    {315, L"BootModeSet", kOne},
    {316, L"InvertFlipGet", kOne},
    {317, L"InvertFlipSet", kOne},
    {318, L"IdleActionGet", kOne},
    {319, L"IdleActionSet", kOne},
    {320, L"IdleTimeoutGet", kOne},
    {321, L"IdleTimeoutSet", kOne},
    {322, L"IdleIndexGet", kOne},
    {323, L"IdleIndexSet", kOne},
    {324, L"IdleStateGet", kOne},
    {325, L"IdleTimeGet", kOne},
    {326, L"PTSpeedModeGet", kOne},
    {327, L"PTSpeedModeSet", kOne},
    {328, L"TiltLimitModeGet", kOne},
    {329, L"TiltLimitModeSet", kOne},
    {332, L"CameraTracking", kOne},
    {333, L"PresetVideoModeGet", kOne},
    {334, L"PresetVideoModeSet", kOne},
    {339, L"VideoInterfaceGet", kVideoInterface},
    {340, L"CameraInterfaceGet", kCameraInterface},
    {341, L"InternalCameraGet", kInternalCamera},
    {345, L"DiagRunGet", kOne},
    {346, L"DiagStatusGet", kOne},
    {347, L"DiagRefresh", kOne},
    {348, L"SavedLogOptionsGet", kOne},
    {349, L"SavedLogOptionBitSet", kOne},
    {350, L"HardwareOptionsGet", kOne},
    {351, L"HardwareOptionBitSet", kOne},
    {353, L"SavedSensorLogEnabledGet", kOne},
    {354, L"SavedSensorLogEnabledSet", kOne},
    {355, L"SavedSensorLogFlagsGet", kOne},
    {356, L"SavedSensorLogFlagsSet", kOne},
    {357, L"SavedSensorLogFlagBitSet", kOne},
    {358, L"SavedSensorLogFrequencyUnitsGet", kOne},
    {359, L"SavedSensorLogFrequencyUnitsSet", kOne},
    {360, L"SavedSensorLogFrequencyValueGet", kOne},
    {361, L"SavedSensorLogFrequencyValueSet", kOne},
    {363, L"AnalyticsModelGet", kNumberTwoTexts},
    {8202, L"ConsoleCommand", kOne},
};

const IdName* Find(int32_t id) {
    for (const IdName& n : kNames)
        if (n.id == id)
            return &n;
    return nullptr;
}

bool IsGet(const std::wstring& name) {
    // Three forms count as a read: a name that ends in Get, like ZoomGet, one that begins with it,
    // like GetSerialNumber, and the three reads named without it. The rfind from position 0 tests
    // the beginning only. Everything else is taken for a Set or a command.
    const size_t n = name.size();
    return (n > 3 && name.compare(n - 3, 3, L"Get") == 0) || name.rfind(L"Get", 0) == 0 ||
           name == L"InVoltage" || name == L"PowerDissipation" || name == L"OpticalZoomRange";
}

// Sets that also answer the device's current value of their setting.
int32_t EchoedGet(int32_t setId) {
    // 0 stands for no echo, which works because no table entry has that id. The caller answers
    // these with shape kOne, so a new pair whose Get has another shape needs a change there too.
    switch (setId) {
        case 177:
            return 178;
        case 200:
            return 201;
        case 295:
            return 296;
        default:
            return 0;
    }
}

// The neutral answer of a setting that the device holds no value for.
void NeutralValues(Shape shape, std::vector<NLX_Variant>& values) {
    auto text = [&values] {
        values.emplace_back();
        values.back().SetUnicodeString(L"");
    };
    // The number and the types of the values have to match the shape even though they are empty,
    // so that code which reads a reply value by value finds each one. A video interface reply, for
    // example, is four zeros and not one.
    switch (shape) {
        case kText:
        case kIndexText:
            text();
            return;
        case kPair:
            values.emplace_back(0u);
            values.emplace_back(0u);
            return;
        case kIndexList:
            return;  // an empty list
        case kBytes:
            values.emplace_back();
            values.back().SetOctetString(std::string(8, '\0'));
            return;
        case kVideoInterface:
            values.insert(values.end(), 4, NLX_Variant(0u));
            return;
        case kCameraInterface:
            values.emplace_back(0u);
            text();
            return;
        case kInternalCamera:
            values.insert(values.end(), 3, NLX_Variant(0u));
            return;
        case kNumberTwoTexts:
            values.emplace_back(0u);
            text();
            text();
            return;
        default:
            values.emplace_back(0u);
            return;
    }
}

// The neutral answer to the request; a table entry answers with the index
// that was asked for.
void NeutralReply(const NLX_Message& request, Shape shape, std::vector<NLX_Variant>& values) {
    // The index goes in front of the values. IDTextGet for index 3 gives 3 and an empty text, and
    // TourGet for index 3 gives just the 3, because its list is empty. The index starts at 0 in
    // case the request has no argument to read.
    if (shape == kIndexText || shape == kIndexOne || shape == kIndexList) {
        uint32_t index = 0;
        request.GetRequestArgUInt(0, index);
        values.emplace_back(index);
    }
    NeutralValues(shape, values);
}

void AnswerSetting(NLX_MessageDevice& device, NLX_Message& m, int32_t getId, Shape shape) {
    std::vector<NLX_Variant> values;
    // GetSettingValues is asked by id alone and has no place for an index, so table entries get
    // the neutral reply without asking the device.
    if (shape == kIndexText || shape == kIndexOne || shape == kIndexList) {
        NeutralReply(m, shape, values);
    } else if (!device.GetSettingValues(getId, values)) {
        // Drops anything that the failed lookup may have left, as the neutral values are appended
        // and would otherwise come after it.
        values.clear();
        NeutralValues(shape, values);
    }
    m.TraceText() << L"<";
    for (size_t i = 0; i < values.size(); ++i) {
        std::wstring text;
        int32_t number = 0;
        // Text is tried first and a number second, so a pair of 100 and 2300 is traced as
        // <100,2300>. A value that is neither, such as a byte string, leaves its place in the
        // trace empty but is still appended to the response.
        if (values[i].GetUnicodeString(text) != NLX_STATUS_OK &&
            values[i].GetInteger(number) == NLX_STATUS_OK)
            text = std::to_wstring(number);
        m.TraceText() << (i ? L"," : L"") << text;
        m.AppendResponseValue(values[i]);
    }
    m.TraceText() << L">";
}

}  // namespace

const wchar_t* NLX_MessageIdName(int32_t messageId) {
    // Null for an id that is not in the table, so callers have to check before they print it.
    const IdName* n = Find(messageId);
    return n ? n->name : nullptr;
}

NLX_Status NLX_MessageDevice::SimulateResponse(NLX_Message& m) {
    const int32_t id = m.GetMessageId();
    const IdName* entry = Find(id);
    if (!entry) {
        NLX_LOG(NLX_LOG_ERROR, L"Unsuported Message %d (0x%X) not recognized", id, id);
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
    // The message carries its own answer, so values from an earlier run would otherwise stay in
    // front of the new ones.
    m.ClearResponseValues();
    if (id >= 37)
        m.TraceText() << L"<Simulating>";
    m.TraceText() << L"<" << entry->name << L">";
    // The order of the stages decides the answer. Many of the ids handled here and below also have
    // names that IsGet accepts, so their cases must return before the general read further down,
    // which would ask the device's settings instead.
    switch (id) {
        case 16:
            m.TraceText() << L"<Generic>";
            return m.AppendResponseUInt(8);
        case 17:
            // Success without a single response value: whoever reads this answer must not count on
            // one. The same holds for the three property ids below.
            m.TraceText() << L"<NoDefaults>";
            return NLX_STATUS_OK;
        case 18:
        case 19:
        case 20:
            m.TraceText() << L"<GettingNothing>";
            return NLX_STATUS_OK;
        case 226:
            m.TraceText() << L"<none>";
            return m.AppendResponseString(L"");
        case 228:
            m.TraceText() << L"<0>";
            return m.AppendResponseBytes(std::string(8, '\0'));
        case 236:
        case 277:
            m.TraceText() << L"<0>";
            return m.AppendResponseUInt(0);
        case 262:
            m.TraceText() << L"<Unknown>";
            return m.AppendResponseUInt(255);
        case 8202:
            return NLX_STATUS_OK;
        default:
            break;
    }
    // The acceleration, gyro, magnetometer and humidity reads all answer one zero, and the
    // device's stored settings are not consulted for them.
    if (id >= 300 && id <= 313) {
        m.TraceText() << L"<0>";
        return m.AppendResponseUInt(0);
    }
    uint32_t index = 0;
    switch (id) {
        case 130:
        case 131: {
            NLX_Status status = m.GetRequestArgUInt(0, index);
            if (status != NLX_STATUS_OK)
                return status;
            // Both limits apply to reading and to writing a name. With 100 presets, index 63 is
            // accepted and 64 refused; with 10 presets, 9 is the last one.
            if (index >= 64 || index >= GetPresetCount())
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            if (id == 130) {
                std::wstring name;
                if ((status = m.GetRequestString(1, name)) != NLX_STATUS_OK)
                    return status;
                SetPresetName(index, name);
                m.TraceText() << L"<" << index << L"><" << name << L">";
                return NLX_STATUS_OK;
            }
            m.TraceText() << L"<" << index << L"><" << GetPresetName(index) << L">";
            // Index first, then the text, which is the order of shape kIndexText.
            m.AppendResponseUInt(index);
            return m.AppendResponseString(GetPresetName(index));
        }
        case 132: {
            // -1 means that the camera is not at a preset. The signed value goes into the variant
            // as it is, so a reader has to fetch it as a signed number and test for -1 before
            // using it as an index.
            const int32_t preset = GetCurrentPresetIndex();
            if (preset == -1)
                m.TraceText() << L"NotAtPreset>";
            else
                m.TraceText() << L"<" << preset << L">";
            return m.AppendResponseValue(NLX_Variant(preset));
        }
        case 166: {
            NLX_Status status = m.GetRequestArgUInt(0, index);
            if (status != NLX_STATUS_OK)
                return status;
            // Zone indexes run from 0 to 23.
            if (index >= 24)
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            m.TraceText() << L"<" << index << L"><" << GetZoneText(index) << L">";
            m.AppendResponseUInt(index);
            return m.AppendResponseString(GetZoneText(index));
        }
        case 145: {
            NLX_Status status = m.GetRequestArgUInt(0, index);
            if (status != NLX_STATUS_OK)
                return status;
            m.TraceText() << L"<" << index << L">";
            // The index alone is a complete answer here: it stands for a tour with an empty list
            // of preset and dwell pairs.
            return m.AppendResponseUInt(index);
        }
        default:
            break;
    }
    // By now the special cases have returned, so this is the general read: the device's own value
    // if it has one, otherwise the neutral answer of the shape.
    if (IsGet(entry->name)) {
        AnswerSetting(*this, m, id, entry->shape);
        return NLX_STATUS_OK;
    }
    // What remains is a Set or a command. Its arguments are only traced, as text or as a number;
    // none of them is stored, and the message succeeds whatever they are.
    for (size_t i = 0; i < m.GetRequestArgCount(); ++i) {
        NLX_Variant arg;
        m.GetRequestArg(i, arg);
        uint32_t v = 0;
        std::wstring text;
        if (arg.GetType() == NLX_VARIANT_STRING_UNICODE &&
            arg.GetUnicodeString(text) == NLX_STATUS_OK)
            m.TraceText() << L"<" << text << L">";
        else if (m.GetRequestArgUInt(i, v) == NLX_STATUS_OK)
            m.TraceText() << L"<" << v << L">";
    }
    // The echo is what the device holds under the Get's id, not the argument just sent.
    // ImageStabilizationSet (200), for example, answers the device's value for 201, or a zero if
    // it has none.
    if (const int32_t get = EchoedGet(id))
        AnswerSetting(*this, m, get, kOne);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- unsupported

NLX_Status NLX_CreateMessageSequenceUnsupported(int32_t, NLX_Message*& out) {
    out = new (std::nothrow) NLX_MessageSequenceUnsupported;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

NLX_Status NLX_MessageSequenceUnsupported::RunStep() {
    // No step starts a child, so one call goes through all three: answer, log, finish. The loop
    // ends only through HandleStepResult, which sets the status, ends the request and notifies the
    // parent.
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Unsupported Message step %d", step);
        if (step == 1) {
            NLX_MessageDevice* device = GetDevice();
            // The sequence passes itself as the message, so the response values end up on it and
            // its parent can read them there.
            NLX_Status status =
                device ? device->SimulateResponse(*this) : NLX_STATUS_UNEXPECTED_NULL_POINTER;
            if (status != NLX_STATUS_OK)
                return HandleStepResult({nullptr, true, status});
        } else if (step == 2) {
            // Comes after the answer, so that the response values and the trace text are already
            // filled in.
            LogTraffic(NLX_LOG_MSG_PARSED);
        } else {
            NLX_LOG(NLX_LOG_MSG_SEQ, L"Unsupported Message  --- Success");
            return HandleStepResult({nullptr, true, NLX_STATUS_OK});
        }
    }
}

// ---------------------------------------------------------------- simulator

NLX_SimulatedDeviceState& NLX_GetSimulatedDeviceState() {
    // Created at the first call and kept until the program ends, so what one request changes the
    // next one sees, whichever device it was sent for. Nothing here locks it; this file uses it
    // only in tasks that are posted to the worker thread.
    static NLX_SimulatedDeviceState state;
    return state;
}

namespace {
// Values of the settings that the simulated device keeps beyond its fixed
// state, by the identifier of their Get; Sets store into their Get's entry.
std::map<int32_t, std::vector<NLX_Variant>>& SimulatedSettings() {
    // There is one entry for each Get, not one for each index, and a new Set replaces the entry as
    // a whole.
    static std::map<int32_t, std::vector<NLX_Variant>> settings;
    return settings;
}

int32_t GetOfSet(const std::wstring& setName) {
    // The length test also protects the subtraction, which would wrap round for a name shorter
    // than three characters. ContrastSet becomes ContrastGet and yields 296. ZoomSpeedSet has no
    // ZoomSpeedGet in the table and yields 0, which the caller takes as nothing to store.
    if (setName.size() < 4 || setName.compare(setName.size() - 3, 3, L"Set") != 0)
        return 0;
    const std::wstring get = setName.substr(0, setName.size() - 3) + L"Get";
    for (const IdName& n : kNames)
        if (get == n.name)
            return n.id;
    return 0;
}
}  // namespace

NLX_Status NLX_CreateMessageSimulator(int32_t, NLX_Message*& out) {
    out = new (std::nothrow) NLX_MessageSimulator;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

NLX_Status NLX_MessageSimulator::Run() {
    // The answer is worked out in a posted task and not in this call. The status returned here
    // therefore tells only whether the task was posted; the outcome of the request reaches the
    // parent through NotifyParent.
    NLX_Task* task = new (std::nothrow) NLX_MessageSimulatorResponseTask(this);
    if (!task)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    return NLX_WorkerThread::PostTask(task);
}

namespace {
// The Hitachi 454R block's optical zoom: 1x to 23x.
constexpr uint32_t kZoomRangeWide = 100;
constexpr uint32_t kZoomRangeTele = 2300;

// Ends a request that could not be answered: its parent learns the status.
NLX_Status FinishWithFailure(NLX_MessageSimulator& request, NLX_Status status) {
    // The status is set first, so that the parent finds it when it is notified. A failed
    // notification is only traced, and the caller gets the original reason.
    request.SetStatus(status);
    NLX_Status notified = request.NotifyParent();
    if (notified != NLX_STATUS_OK)
        (void)NLX_FAIL(notified);
    return NLX_FAIL(status);
}
}  // namespace

NLX_Status NLX_MessageSimulatorResponseTask::Run() {
    NLX_MessageSimulator& request = *m_request;
    NLX_Message* response = nullptr;
    // The response is a new message with the request's id. Until AddChild it belongs to this
    // method, which has to release it on the way out if something fails.
    NLX_Status status =
        NLX_CreateDeviceMessage(request.GetDevice(), request.GetMessageId(), response);
    if (status != NLX_STATUS_OK)
        return FinishWithFailure(request, status);
    NLX_SimulatedDeviceState& s = NLX_GetSimulatedDeviceState();
    uint32_t arg = 0;
    // Reads the first argument and leaves any failure in status. A case that cannot read it simply
    // breaks, and the check after the switch turns the status into a failed request, so a case
    // must not overwrite it.
    auto readArg = [&]() {
        status = request.GetRequestArgUInt(0, arg);
        return status == NLX_STATUS_OK;
    };
    // Only the sign of the speed counts: 5 and 50 both move the axis by 1 for each message. The
    // argument arrives unsigned, and the cast turns 0xFFFFFFFF back into -1, which moves it down.
    // The clamp stops at the ends and does not wrap, so 35999 stays 35999. It also pulls in a
    // position that a PanSet or TiltSet stored outside the range.
    auto move = [](int32_t& axis, uint32_t speed) {
        axis += static_cast<int32_t>(speed) > 0 ? 1 : -1;
        axis = std::clamp(axis, 0, 35999);
    };
    const int32_t id = request.GetMessageId();
    switch (id) {
        case 16:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- ModelGet");
            response->SetResponseUInt2(s.model, s.model);
            break;
        case 36:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- PanSet");
            if (!readArg())
                break;
            // Stored as sent, without a range check, and echoed in the response; the speed
            // messages answer no value.
            s.pan = static_cast<int32_t>(arg);
            response->SetResponseUInt(s.pan);
            break;
        case 37:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- PanGet");
            response->SetResponseUInt(s.pan);
            break;
        case 38:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- PanSpeedSet");
            if (readArg())
                move(s.pan, arg);
            break;
        case 48:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- TiltSet");
            if (!readArg())
                break;
            s.tilt = static_cast<int32_t>(arg);
            response->SetResponseUInt(s.tilt);
            break;
        case 49:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- TiltGet");
            response->SetResponseUInt(s.tilt);
            break;
        case 50:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- TiltSpeedSet");
            if (readArg())
                move(s.tilt, arg);
            break;
        case 64:
            // The magnification range of the simulated block, in hundredths.
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- ZoomRangeGet");
            response->SetResponseUInt2(kZoomRangeWide, kZoomRangeTele);
            break;
        case 80:
            // The three iris movements are acknowledged with an empty response and change no
            // state.
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- IrisMoveOpen");
            break;
        case 81:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- IrisMoveClose");
            break;
        case 82:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- IrisStop");
            break;
        case 83:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- IrisEnabledSet");
            if (readArg())
                s.settings.irisEnabled = arg != 0;
            break;
        case 84:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- IrisEnabledGet");
            // The answer does not use the number that the Set takes. A Set of 1 enables the iris,
            // and the Get then answers 0; a Set of 0 disables it, and the Get answers 8. Autofocus
            // below works the same way.
            response->SetResponseUInt(s.settings.irisEnabled ? 0 : 8);
            break;
        case 99:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- AutoFocusEnabledSet");
            if (readArg())
                s.settings.autoFocusEnabled = arg != 0;
            break;
        case 100:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- AutoFocusEnabledGet");
            response->SetResponseUInt(s.settings.autoFocusEnabled ? 0 : 8);
            break;
        case 128:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- PresetSave");
            // There is one preset slot, and the request's preset number is not read, so every save
            // overwrites the last one. Pan and tilt lie outside settings: PresetGoto brings back
            // the iris, autofocus and IR type but does not move the camera.
            s.preset = s.settings;
            break;
        case 129:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- PresetGoto");
            s.settings = s.preset;
            break;
        case 167:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- IRTypeSet");
            if (readArg())
                s.settings.irType = static_cast<int32_t>(arg);
            break;
        case 168:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- IRTypeGet");
            response->SetResponseUInt(s.settings.irType);
            break;
        case 171:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- BrightnessSet (Not Implemented)");
            break;
        case 172:
            NLX_LOG(NLX_LOG_INFO, L"Simulator <-- BrightnessGet (Not Implemented)");
            // Answered here with a fixed zero, so the simulated store is not used for brightness.
            response->SetResponseUInt(0);
            break;
        default: {
            // Every other setting answers from the simulated store.
            const IdName* entry = Find(id);
            // An unknown id is no failure here: the request is answered with an empty response.
            if (!entry)
                break;
            if (IsGet(entry->name)) {
                auto it = SimulatedSettings().find(id);
                // A stored setting is replayed value by value as its Set sent it; until the first
                // Set the neutral reply is given.
                if (it != SimulatedSettings().end()) {
                    for (const NLX_Variant& v : it->second) response->AppendResponseValue(v);
                } else {
                    // Every value of the reply's shape, as the device reads it.
                    std::vector<NLX_Variant> values;
                    NeutralReply(request, entry->shape, values);
                    for (const NLX_Variant& v : values) response->AppendResponseValue(v);
                }
            } else if (const int32_t get = GetOfSet(entry->name)) {
                // All arguments are kept in their order, since the Get returns the whole list.
                // HeaterPowerSet with 1 stores a 1 under 176, and HeaterPowerGet then answers 1
                // where it answered 0 before. A name that is neither a read nor a Set with a Get,
                // such as TourStop, stores nothing and gets an empty response.
                std::vector<NLX_Variant> values;
                for (size_t i = 0; i < request.GetRequestArgCount(); ++i) {
                    NLX_Variant v;
                    request.GetRequestArg(i, v);
                    values.push_back(v);
                }
                SimulatedSettings()[get] = values;
            }
            break;
        }
    }
    if (status != NLX_STATUS_OK) {
        // Not attached to the request yet, so nobody else would release it.
        response->Release();
        return FinishWithFailure(request, status);
    }
    // Attached before the parent is notified, because the parent finds the answer as a child of
    // the request. On this path the request's own status is left as it was.
    request.AddChild(response);
    status = request.NotifyParent();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
