// The request frame of each camera operation: reads and plain commands are
// rows (with the feature that picks another form), value choices are rows of
// (argument, command bytes, name), and the operations with indexes, texts or
// computed values are small builders.

#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"

namespace {

// A command without arguments; with 'feature' supported by the device the
// first form is sent, else the second. A new identifier (0: kept) makes the
// reply parse as that read.
struct ReadRow {
    // The lookup key. BuildRead walks kReads from the top and stops at the first row with this
    // identifier, so a second row for the same identifier would not be reached.
    int32_t id;
    // Zero means the first form is sent without asking the device. With a non-zero number the
    // device decides, and the row then needs the second form below as well.
    int32_t feature;
    // Only the command itself: the frame byte, the address and the checksum are added around it by
    // GenerateRawSendBuffer.
    const char* bytes;
    const wchar_t* trace;
    // Put on the message once the command is appended. A read of one value out of a larger block,
    // such as NLX_MESSID_AUTO_FOCUS_GET, becomes the read of the block that the device sends back,
    // here kData or kDsp depending on the feature.
    int32_t newId;
    // May stay null only in rows whose feature is 0. BuildRead hands this pointer straight on when
    // the device lacks the feature, so a row with a feature number and no second form would pass a
    // null pointer to the append call.
    const char* elseBytes = nullptr;
    const wchar_t* elseTrace = nullptr;
    // Separate from newId because the two forms can bring different replies.
    // NLX_MESSID_INTERNAL_PRESSURE_GET becomes kInterface after "#WZCg", but keeps its own
    // identifier after "mPS", hence 0 there.
    int32_t elseNewId = 0;
};

// The feature numbers that kReads uses to choose between two forms of a read. They are passed
// unchanged to IsFeatureSupported.
constexpr int32_t F53 = 53;  // the camera data block
constexpr int32_t F70 = 70;  // the wide position reads
constexpr int32_t F81 = 81;  // the camera interface status

// Identifiers of the block reads that kReads puts in place of single-value reads. Each of them
// also has a row of its own in the table, so a message that already carries the new identifier
// still finds a command if its frame is built again.
constexpr int32_t kLatch = NLX_MESSID_COHU_LATCH_STATUS_GET;
constexpr int32_t kDsp = NLX_MESSID_COHU_DSP_STATUS_GET;
constexpr int32_t kData = NLX_MESSID_COHU_CAMERA_DATA_GET;
constexpr int32_t kInterface = NLX_MESSID_COHU_INTERFACE_STATUS_GET;

// clang-format off
const ReadRow kReads[] = {
    {NLX_MESSID_PAN_POSITION_GET, F70, "#WAP?", L"<PanTiltGetW>", NLX_MESSID_PAN_TILT_POSITION_GET, "cPS", L"<PanTiltGet>", NLX_MESSID_PAN_TILT_POSITION_GET},
    {NLX_MESSID_PAN_TILT_POSITION_GET, F70, "#WAP?", L"<PanTiltGetW>", NLX_MESSID_PAN_TILT_POSITION_GET, "cPS", L"<PanTiltGet>", NLX_MESSID_PAN_TILT_POSITION_GET},
    {NLX_MESSID_TILT_POSITION_GET, F70, "#WAP?", L"<PanTiltGetW>", NLX_MESSID_PAN_TILT_POSITION_GET, "cPS", L"<PanTiltGet>", NLX_MESSID_PAN_TILT_POSITION_GET},
    {NLX_MESSID_ZOOM_68, 0, "ZI", L"<ZoomTele>", 0},
    {NLX_MESSID_ZOOM_69, 0, "ZO", L"<ZoomWide>", 0},
    {NLX_MESSID_ZOOM_70, 0, "ZS", L"<ZoomStop>", 0},
    {NLX_MESSID_ZOOM_POSITION_GET, F70, "#WAZ?", L"<ZoomFocusGetW>", 0, "V?", L"<ZoomGet>", 0},
    {NLX_MESSID_IRIS_80, 0, "IO", L"<IrisOpen>", 0},
    {NLX_MESSID_IRIS_81, 0, "IC", L"<IrisClose>", 0},
    {NLX_MESSID_IRIS_82, 0, "IS", L"<IrisStop>", 0},
    {NLX_MESSID_FOCUS_96, 0, "FF", L"<FocusFar>", 0},
    {NLX_MESSID_FOCUS_97, 0, "FN", L"<FocusNear>", 0},
    {NLX_MESSID_FOCUS_98, 0, "FS", L"<FocusStop>", 0},
    {NLX_MESSID_MOTOR_POWER_TOGGLE, 0, "Lw", L"<MotorPowerToggle>", 0},
    {NLX_MESSID_CURRENT_PRESET_GET, 0, "H?", L"<GetHomeStatus>", 0},
    {NLX_MESSID_DIRECTION_LABEL_GET, 0, "dN?", L"<DirectionLabelGet>", 0},
    {NLX_MESSID_POSITION_LABEL_GET, 0, "dp?", L"<PositionLabelGet>", 0},
    {NLX_MESSID_PRESET_LABEL_GET, 0, "dR?", L"<PresetLabelGet>", 0},
    {NLX_MESSID_SECTOR_LABEL_GET, 0, "dZ?", L"<SectorLabelGet>", 0},
    {NLX_MESSID_MAXIMUM_AGC_GET, 0, "cGS", L"<GetMaxAGC>", 0},
    {NLX_MESSID_DAY_SHUTTER_GET, 0, "cWSDS", L"<GetDayShutter>", 0},
    {NLX_MESSID_NIGHT_SHUTTER_GET, 0, "cWSNS", L"<GetNightShutter>", 0},
    {NLX_MESSID_LOW_LIGHT_SENSITIVITY_GET, 0, "cWLS", L"<GetLowLightSensitivty>", 0},
    {NLX_MESSID_WHITE_BALANCE_GAINS_GET, 0, "cWG", L"<WhiteBalanceGainGet>", 0},
    {NLX_MESSID_EXPOSURE_MODE_GET, 0, "#WE?", L"<ExposureModeGet>", 0},
    {NLX_MESSID_IRIS_POSITION_GET, 0, "ciS", L"<IrisPositionGet>", 0},
    {NLX_MESSID_GAIN_POSITION_GET, 0, "#WG?", L"<GainPositionGet>", 0},
    {NLX_MESSID_STABILIZATION_DURING_PAN_TILT_GET, 0, "cEPS", L"<EISPanTiltGet>", 0},
    {NLX_MESSID_HIGH_SENSITIVITY_GET, 0, "#WH?", L"<HighSensitivityModeGet>", 0},
    {NLX_MESSID_EXPOSURE_COMPENSATION_GET, F53, "#WX?", L"<ExposureCompGet>", kData, "ceS", L"<ExposureCompGet>", 0},
    {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_GET, F53, "#WX?", L"<BacklightCompGet>", kData, "#WB?", L"<BacklightCompGet>", 0},
    {NLX_MESSID_SERIAL_NUMBER_GET, 0, "mSs", L"<GetSerialNumber>", 0},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET, 0, "#WV?", L"<VideoOutputFormatGet>", 0},
    {NLX_MESSID_OSD_MENU_STATE_GET, 0, "#WM?", L"<OnScreenMenuGet>", 0},
    {NLX_MESSID_OVERLAY_OFFSET_X_GET, 0, "#WOH?", L"<OverlayHorzGet>", 0},
    {NLX_MESSID_OVERLAY_OFFSET_Y_GET, 0, "#WOV?", L"<OverlayVertGet>", 0},
    {NLX_MESSID_OVERLAY_RETICLE_GET, 0, "#WOR?", L"<ReticleGet>", 0},
    {NLX_MESSID_BOOT_MODE_GET, 0, "#WZ0?", L"<BootModeGet>", 0},
    {NLX_MESSID_INVERT_FLIP_GET, 0, "fS", L"<FlipGet>", 0},
    {NLX_MESSID_IDLE_ACTION_GET, 0, "#WZI?", L"<IdleInfoGet>", NLX_MESSID_IDLE_SETTINGS_GET},
    {NLX_MESSID_IDLE_TIMEOUT_GET, 0, "#WZI?", L"<IdleInfoGet>", NLX_MESSID_IDLE_SETTINGS_GET},
    {NLX_MESSID_IDLE_INDEX_GET, 0, "#WZI?", L"<IdleInfoGet>", NLX_MESSID_IDLE_SETTINGS_GET},
    {NLX_MESSID_IDLE_SETTINGS_GET, 0, "#WZI?", L"<IdleInfoGet>", NLX_MESSID_IDLE_SETTINGS_GET},
    {NLX_MESSID_IDLE_STATE_GET, 0, "#WZIS", L"<IdleStateGet>", NLX_MESSID_IDLE_STATUS_GET},
    {NLX_MESSID_IDLE_TIME_GET, 0, "#WZIS", L"<IdleStateGet>", NLX_MESSID_IDLE_STATUS_GET},
    {NLX_MESSID_IDLE_STATUS_GET, 0, "#WZIS", L"<IdleStateGet>", NLX_MESSID_IDLE_STATUS_GET},
    {NLX_MESSID_PAN_TILT_SPEED_MODE_GET, 0, "sS", L"<PTSpeedModeGet>", 0},
    {NLX_MESSID_TILT_LIMIT_MODE_GET, 0, "#WT?", L"<TiltLimitModeGet>", 0},
    {NLX_MESSID_PRESET_VIDEO_MODE_GET, 0, "mfS", L"<PresetVideoModeGet>", 0},
    {NLX_MESSID_VIDEO_INTERFACE_VERSION_GET, 0, "#WZS?", L"<VideoInterfaceGet>", 0},
    {NLX_MESSID_CAMERA_INTERFACE_VERSION_GET, 0, "#WZC?", L"<CameraInterfaceGet>", 0},
    {NLX_MESSID_INTERNAL_CAMERA_VERSION_GET, 0, "#WZCc", L"<CamVerInfoGet>", 0},
    // The composite status reads.
    {NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_GET, F53, "#WX?", L"<CameraDataGet>", kData, "cDS", L"<DspStatusRequest>", kDsp},
    {NLX_MESSID_AUTO_IRIS_GET, F53, "#WX?", L"<CameraDataGet>", kData, "cDS", L"<DspStatusRequest>", kDsp},
    {NLX_MESSID_AUTO_FOCUS_GET, F53, "#WX?", L"<CameraDataGet>", kData, "cDS", L"<DspStatusRequest>", kDsp},
    {NLX_MESSID_VIDEO_OUTPUT_GET, F53, "#WX?", L"<CameraDataGet>", kData, "cDS", L"<DspStatusRequest>", kDsp},
    {NLX_MESSID_WHITE_BALANCE_MODE_GET, F53, "#WX?", L"<CameraDataGet>", kData, "cDS", L"<DspStatusRequest>", kDsp},
    {NLX_MESSID_SHUTTER_SPEED_GET, F53, "#WX?", L"<CameraDataGet>", kData, "cDS", L"<DspStatusRequest>", kDsp},
    {NLX_MESSID_DAY_NIGHT_MODE_GET, F53, "#WX?", L"<CameraDataGet>", kData, "cDS", L"<DspStatusRequest>", kDsp},
    {NLX_MESSID_CAMERA_TYPE_GET, F53, "#WX?", L"<CameraDataGet>", kData, "cDS", L"<DspStatusRequest>", kDsp},
    {NLX_MESSID_WIDE_DYNAMIC_RANGE_GET, F53, "#WX?", L"<CameraDataGet>", kData, "cDS", L"<DspStatusRequest>", kDsp},
    {NLX_MESSID_IR_CUT_THRESHOLD_GET, F53, "#WX?", L"<CameraDataGet>", kData, "cDS", L"<DspStatusRequest>", kDsp},
    {kData, F53, "#WX?", L"<CameraDataGet>", kData, "cDS", L"<DspStatusRequest>", kDsp},
    {NLX_MESSID_BRIGHTNESS_GET, F53, "#WX?", L"<CameraDataGet>", kData, "#WN?", L"<BrightnessPositionGet>", 0},
    {NLX_MESSID_CAMERA_POWER_GET, F81, "#WZCg", L"<GetCamInterfaceStatus>", kInterface, "L?", L"<LatchStatusRequest>", kLatch},
    {NLX_MESSID_HEATER_POWER_GET, F81, "#WZCg", L"<GetCamInterfaceStatus>", kInterface, "L?", L"<LatchStatusRequest>", kLatch},
    {NLX_MESSID_INTERNAL_PRESSURE_GET, F81, "#WZCg", L"<GetCamInterfaceStatus>", kInterface, "mPS", L"<GetPressure>", 0},
    {NLX_MESSID_INTERNAL_TEMPERATURE_GET, F81, "#WZCg", L"<GetCamInterfaceStatus>", kInterface, "mTS", L"<GetTemperature>", 0},
    {NLX_MESSID_SERIAL_PROTOCOL_GET, 0, "cDS", L"<CommProtocolGet>", kDsp},
    {NLX_MESSID_WIPER_GET, 0, "L?", L"<LatchStatusRequest>", kLatch},
    {kLatch, 0, "L?", L"<LatchStatusRequest>", kLatch},
    {kDsp, 0, "cDS", L"<DspStatusRequest>", kDsp},
    {NLX_MESSID_DEFOG_MODE_GET, 0, "#WX?", L"<CameraDataGet>", kData},
    {NLX_MESSID_SLOW_SHUTTER_GET, 0, "#WX?", L"<CameraDataGet>", kData},
    {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_GET, 0, "#WX?", L"<CameraDataGet>", kData},
    {NLX_MESSID_CONTRAST_GET, 0, "#WX?", L"<CameraDataGet>", kData},
    {NLX_MESSID_TUBE_ACCELEROMETER_X_GET, 0, "#WZCg", L"<GetCamInterfaceStatus>", kInterface},
    {NLX_MESSID_TUBE_ACCELEROMETER_Y_GET, 0, "#WZCg", L"<GetCamInterfaceStatus>", kInterface},
    {NLX_MESSID_TUBE_ACCELEROMETER_Z_GET, 0, "#WZCg", L"<GetCamInterfaceStatus>", kInterface},
    {NLX_MESSID_TUBE_HUMIDITY_GET, 0, "#WZCg", L"<GetCamInterfaceStatus>", kInterface},
    {kInterface, 0, "#WZCg", L"<GetCamInterfaceStatus>", kInterface},
};
// clang-format on

// An argument value, its command bytes and its name in the trace.
struct Choice {
    // Compared for equality, with no rounding to a neighbour. For the digital zoom maximum 200
    // selects "cD1" and 500 selects "cD2", while 300 matches nothing and is refused.
    int32_t argument;
    // Listed in full because the bytes do not follow from the argument by a common rule: exposure
    // mode 0 sends "#WE1", slow shutter 0 sends "ck7", and backlight compensation runs backwards,
    // 0 sending "#WB2" and 1 sending "#WB1".
    const char* bytes;
    // A bare word where the row supplies the brackets, or a complete bracketed tag where open and
    // close are empty. Defog argument 2 gives <DefogMode=Auto>, north argument 1 gives
    // <NorthOffsetClear>.
    const wchar_t* name;
};

// The trace is open + name + close; an argument that no choice names logs
// the refusal line (if any, with the argument) and ends with 'status'.
struct ChoiceRow {
    int32_t id;
    // An initializer_list only points at its elements. Those arrays live as long as the row they
    // initialise, which is the whole program for the table below; a copy of a row must not outlive
    // the row it was taken from.
    std::initializer_list<Choice> choices;
    const wchar_t* open;
    const wchar_t* close;
    // A format text with one %d for the refused argument. With null the refusal is not logged here
    // and shows only in the returned status.
    const wchar_t* refusal;
    // Differs from row to row, so callers can get either kBad or kInternal for an argument that is
    // not listed. A new row has to pick the one its callers expect.
    NLX_Status status;
};

// Short names for the two refusal statuses, to keep the table rows below on one line each.
constexpr NLX_Status kBad = NLX_STATUS_COM_MESSAGE_BAD;
constexpr NLX_Status kInternal = NLX_STATUS_INTERNAL_ERROR;

// clang-format off
const ChoiceRow kChoices[] = {
    {NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_SET, {{100, "cD0", L"OFF"}, {200, "cD1", L"2X"}, {500, "cD2", L"5X"}, {1000, "cD3", L"10X"}, {1200, "cD4", L"12X"}}, L"<SetDigitalZoomRange><", L">", nullptr, kBad},
    {NLX_MESSID_NORTH_SET, {{1, "mNc", L"<NorthOffsetClear>"}, {2, "mNs", L"<NorthOffsetSet>"}}, L"", L"", nullptr, kBad},
    {NLX_MESSID_DIRECTION_LABEL_SET, {{1, "dNE", L"<DirectionEnable>"}, {2, "dND", L"<DirectionDisable>"}, {3, "dNT", L"<DirectionUseTimeout>"}, {4, "dNt", L"<DirectionPermanent>"}, {5, "dN0", L"<Direction8Zones>"}, {6, "dN1", L"<Direction16Zones>"}, {7, "dN2", L"<DirectionSingle>"}}, L"", L"", L"Unknown State %d for NLX_MESSID_DIRECTION_LABEL_SET", kBad},
    {NLX_MESSID_POSITION_LABEL_SET, {{1, "dpE", L"<PanTiltDisplayEnable>"}, {2, "dpD", L"<PanTiltDisplayDisable>"}, {3, "dpT", L"<PanTiltDisplayUseTimeout>"}, {4, "dpt", L"<PanTiltDisplayPermanent>"}}, L"", L"", L"Unknown State %d for NLX_MESSID_POSITION_LABEL_SET", kBad},
    {NLX_MESSID_PRESET_LABEL_SET, {{1, "dRE", L"<PresetLabelEnable>"}, {2, "dRD", L"<PresetLabelDisable>"}, {3, "dRT", L"<PresetLabelUseTimeout>"}, {4, "dRt", L"<PresetLabelPermanent>"}}, L"", L"", L"Unknown State %d for NLX_MESSID_PRESET_LABEL_SET", kBad},
    {NLX_MESSID_SECTOR_LABEL_SET, {{1, "dZE", L"<SectorLabelEnable>"}, {2, "dZD", L"<SectorLabelDisable>"}, {3, "dZT", L"<SectorLabelUseTimeout>"}, {4, "dZt", L"<SectorLabelPermanent>"}}, L"", L"", L"Unknown State %d for NLX_MESSID_SECTOR_LABEL_SET", kBad},
    {NLX_MESSID_WHITE_BALANCE_MODE_SET, {{1, "cW1", L"Manual"}, {7, "cW0", L"Auto"}, {8, "cW2", L"SodiumVapor"}, {9, "cW2", L"MercuryVapor"}, {10, "cW6", L"ManualOneShot"}, {11, "cW8", L"AutoFixedSodiumVapor"}, {12, "cW4", L"AutoOutdoor"}, {13, "cW3", L"AutoIndoor"}, {14, "cW7", L"AutoOutdoorSunriseSunsetPriority"}, {15, "cW5", L"AutoTracingWhiteMode"}}, L"<WhiteBalance=", L">", L"Cohu - Unknown white balance mode %d", kBad},
    {NLX_MESSID_DAY_NIGHT_MODE_SET, {{0, "cM0", L"Auto"}, {1, "cM1", L"Day"}, {2, "cM2", L"Night"}}, L"<DayNightModeSet=", L">", nullptr, kBad},
    {NLX_MESSID_LOW_LIGHT_SENSITIVITY_SET, {{0, "cWL0", L"<SetLowLightSensitivity><Low>"}, {1, "cWL1", L"<SetLowLightSensitivity><Manual>"}}, L"", L"", nullptr, kBad},
    {NLX_MESSID_EXPOSURE_MODE_SET, {{0, "#WE1", L"Auto"}, {1, "#WE2", L"Manual"}, {2, "#WE3", L"ShutterPriority"}, {3, "#WE4", L"IrisPriority"}, {4, "#WE5", L"BrightnessPriority"}, {5, "#WE6", L"SpotAuto"}, {6, "#WE7", L"ProgramAE01"}, {7, "#WE8", L"ProgramAE02"}, {8, "#WE9", L"ProgramAE03"}}, L"<ExposureMode=", L">", L"Cohu - Unknown exposure mode %d", kBad},
    {NLX_MESSID_STABILIZATION_DURING_PAN_TILT_SET, {{0, "cEP0", L"Off"}, {1, "cEP1", L"On"}}, L"<EISPanTilt=", L">", L"Cohu - Unknown EIS during pan/tilt state %d", kBad},
    {NLX_MESSID_DEFOG_MODE_SET, {{0, "#WDF0", L"Off"}, {1, "#WDF1", L"On"}, {2, "#WDF2", L"Auto"}}, L"<DefogMode=", L">", L"Cohu - Unknown defog mode %d", kBad},
    {NLX_MESSID_HIGH_SENSITIVITY_SET, {{0, "#WH00", L"Off"}, {1, "#WH01", L"On"}}, L"<HighSensitivityMode=", L">", L"Cohu - Unknown high sensitivity mode %d", kBad},
    {NLX_MESSID_WIDE_DYNAMIC_RANGE_SET, {{0, "cY0", L"Off"}, {1, "cY1", L"On"}, {2, "cY2", L"On (Glare 1)"}, {3, "cY3", L"On (Glare 2)"}}, L"<WideDynamicRangeMode=", L">", L"Cohu - Unknown WideDynamicRange mode %d", kBad},
    {NLX_MESSID_SLOW_SHUTTER_SET, {{0, "ck7", L"Auto"}, {1, "ck6", L"Manual"}, {2, "ck0", L"1/60"}, {3, "ck1", L"1/30"}, {4, "ck2", L"1/15"}, {5, "ck3", L"1/8"}, {6, "ck4", L"1/4"}, {7, "ck5", L"1/2"}}, L"<SlowShutterMode=", L">", L"Cohu - Unknown slow shutter mode %d", kBad},
    {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_SET, {{0, "#WC0", L"Off"}, {1, "#WC1", L"On"}, {2, "ceu", L"Up"}, {3, "ced", L"Down"}, {4, "#WCR", L"Reset"}}, L"<ExposureComp=", L">", L"Cohu - Unknown exposure compensation mode %d", kBad},
    {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_SET, {{0, "#WB2", L"Off"}, {1, "#WB1", L"On"}}, L"<BacklightComp=", L">", L"Cohu - Unknown backlight compensation mode %d", kBad},
    {NLX_MESSID_CONTRAST_COMMAND, {{0, "#WCAU", L"Up"}, {1, "#WCAD", L"Down"}, {2, "#WCAR", L"Reset"}}, L"<Contrast=", L">", L"Cohu - Unknown contrast command %d", kBad},
    {NLX_MESSID_VIDEO_OUTPUT_SET, {{1, "cFo", L"<VideoLive>"}, {2, "cFO", L"<VideoFreeze>"}, {3, "cFF", L"<VideoLiveFreezeToggle>"}}, L"", L"", L"Unknown State %d for NLX_MESSID_VIDEO_OUTPUT_SET", kBad},
    {NLX_MESSID_MAINTENANCE_MODE_SET, {{0, "dMD", L"Off"}, {1, "dME", L"On"}}, L"<MaintenanceMode=", L">", L"Cohu - Unknown maintenance mode state %d", kBad},
    {NLX_MESSID_OVERLAY_COMMAND, {{0, "#WOHL", L"OverlayLeft"}, {1, "#WOHR", L"OverlayRight"}, {2, "#WOVU", L"OverlayUp"}, {3, "#WOVD", L"OverlayDown"}}, L"<", L">", L"Cohu - Unsupported overlay command %d", kInternal},
    {NLX_MESSID_OVERLAY_RETICLE_SET, {{0, "#WOR0", L"None"}, {1, "#WOR1", L"MilDot"}}, L"<Reticle=", L">", L"Cohu - Unsupported overlay reticle style %d", kInternal},
    {NLX_MESSID_BOOT_MODE_SET, {{0, "#WZ000", L"StayHome"}, {1, "#WZ001", L"GotoPreset1"}, {2, "#WZ002", L"StartTour1"}, {3, "#WZ003", L"LastPosition"}, {4, "#WZ004", L"NoHomeSearchFactoryDebug"}}, L"<SetBootMode=", L">", L"Cohu - Unsupported boot mode option %d", kInternal},
    {NLX_MESSID_INVERT_FLIP_SET, {{0, "fE", L"Normal"}, {1, "fI", L"InvertFlip"}, {2, "fD", L"AutoFlipDisabledNormal"}, {3, "fZ", L"AutoFlipDisabledInvert"}}, L"<SetFlip=", L">", L"Cohu - Unsupported invert flip option %d", kInternal},
    {NLX_MESSID_IDLE_ACTION_SET, {{0, "#WZIA00", L"None"}, {1, "#WZIA01", L"GoPreset"}, {2, "#WZIA02", L"StartTour"}}, L"<IdleAction=", L">", L"Cohu - Unsupported idle action %d", kInternal},
    {NLX_MESSID_PAN_TILT_SPEED_MODE_SET, {{0, "s0", L"FixedMedium"}, {1, "s1", L"Variable"}, {2, "s2", L"Proportional"}, {3, "s3", L"ProportionalTrackZoom"}}, L"<PTSpeedMode=", L">", L"Cohu - Unsupported pan/tilt speed mode %d", kInternal},
    {NLX_MESSID_TILT_LIMIT_MODE_SET, {{0, "#WT0", L"NoLimit"}, {1, "#WT1", L"+20 to -90"}}, L"<TiltLimitMode=", L">", L"Cohu - Unsupported tilt limit mode %d", kInternal},
    {NLX_MESSID_PRESET_VIDEO_MODE_SET, {{1, "mf0", L"Live"}, {2, "mf1", L"Freeze"}}, L"<PresetVideoMode=", L">", L"Cohu - Unsupported preset video mode %d", kInternal},
};
// clang-format on

// Argument 0 non-zero sends the first form, zero the second.
struct ToggleRow {
    // Searched after kChoices has no match. Unlike a ChoiceRow there is no refusal here: 1, 2 and
    // -1 all select the first form, and only 0 selects the second.
    int32_t id;
    const char* onBytes;
    const wchar_t* onTrace;
    const char* offBytes;
    const wchar_t* offTrace;
};

// clang-format off
const ToggleRow kToggles[] = {
    {NLX_MESSID_AUTO_IRIS_SET, "cIA", L"<AutoIris>", "cIM", L"<ManualIris>"},
    {NLX_MESSID_AUTO_FOCUS_SET, "cFA", L"<AutoFocus>", "cFM", L"<ManualFocus>"},
    {NLX_MESSID_ID_LINES_AT_TOP_SET, "dIT", L"<IDLine><Top>", "dIB", L"<IDLine><Bottom>"},
    {NLX_MESSID_ID_LINES_GROUPED_SET, "dNI", L"<IDLine><GroupedWithDirection>", "dNi", L"<IDLine><SeparatedFromDirection>"},
};
// clang-format on

// ---------------------------------------------------------------- builders

class Builder {
  public:
    // Keeps a reference, not a copy, so the message must outlive the builder.
    // GenerateRawSendBuffer creates one on the stack for each frame and drops it when it returns.
    explicit Builder(NLX_MessageCohu& message) : m(message) {}

    // A failure passes through NLX_FAIL here, so the builders can return the status as they
    // receive it. Value is meaningful only after NLX_STATUS_OK.
    NLX_Status Arg(size_t index, int32_t& value) const {
        const NLX_Status status = m.GetRequestArgInt(index, value);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    // Request strings count among the arguments: after an index they are 1.
    NLX_Status Text(size_t index, std::wstring& value) const {
        const NLX_Status status = m.GetRequestString(index, value);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    // Appends to the raw buffer of the message, behind what is already there. The order of the
    // Put, Byte and Hex calls is therefore the order of the bytes in the frame.
    NLX_Status Put(const char* bytes) const { return m.AppendRawAscii(bytes); }
    // Only the character pointer is passed on, without a length, so a zero character inside the
    // string would end the text there.
    NLX_Status Put(const std::string& bytes) const { return Put(bytes.c_str()); }
    // One raw byte with the low 8 bits of the value. The builders use it for digits, letters and
    // coded values: '1' + 2 puts the character '3' in the frame.
    NLX_Status Byte(int32_t b) const { return m.AppendRawUInt8(static_cast<uint8_t>(b)); }
    // For values sent through AppendRawHexByte instead of as a raw byte. The mask keeps the low 8
    // bits, so 300 (0x12C) becomes 0x2C and -1 becomes 0xFF; a builder that wants a limit has to
    // apply it first.
    NLX_Status Hex(int32_t b) const {
        const NLX_Status status = m.AppendRawHexByte(static_cast<uint32_t>(b) & 0xFF);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    std::wostringstream& Trace() const { return m.TraceText(); }
    // A message without a device counts as lacking the feature, so BuildRead then falls back to
    // the second form of the row.
    bool Feature(int32_t feature) const {
        const NLX_MessageDevice* device = m.GetDevice();
        return device && device->IsFeatureSupported(feature);
    }
    // Null when the message has no device or when its device is not an NLX_Camera, so the result
    // must be tested before use.
    NLX_Camera* Camera() const { return dynamic_cast<NLX_Camera*>(m.GetDevice()); }

    // Being a reference, it lets the const methods above change the message. It is also used
    // directly for calls that have no wrapper here, such as AppendPresetCode, SetRetryLimit and
    // SetMessageId.
    NLX_MessageCohu& m;
};

// Returns the first failure in a list of results. The steps have already run when this function
// starts, because they are evaluated while the braced list is built; the language fixes that order
// as left to right, which keeps the frame bytes in sequence. A failing step does not stop the
// later ones, so a step that must depend on an earlier result needs an explicit test instead, as
// in PresetName.
NLX_Status Chain(std::initializer_list<NLX_Status> steps) {
    for (NLX_Status s : steps)
        if (s != NLX_STATUS_OK)
            return s;
    return NLX_STATUS_OK;
}

NLX_Status Refuse(NLX_Status status) {
    return NLX_FAIL(status);
}

// Reads or writes the name of a preset, with the steps tested one by one so that nothing is
// appended after a failure. The index argument starts at 0 and goes to AppendPresetCode as it is,
// while the trace counts from 1: index 0 is traced as <GetPresetName><1>.
NLX_Status PresetName(Builder& b, bool write) {
    int32_t n = 0;
    NLX_Status status = b.Arg(0, n);
    if (status != NLX_STATUS_OK)
        return status;
    // Checked before the first append and before the trace, so a refused index leaves no command
    // bytes and no trace text behind.
    if (n < 0 || n > 63)
        return Refuse(NLX_STATUS_INVALID_PARAMETER);
    if (!write) {
        b.Trace() << L"<GetPresetName><" << n + 1 << L">";
        status = b.Put("cdS");
        return status == NLX_STATUS_OK ? b.m.AppendPresetCode(n) : status;
    }
    // The text is fetched only for a write; the read form takes the index alone.
    std::wstring name;
    if ((status = b.Text(1, name)) != NLX_STATUS_OK)
        return status;
    b.Trace() << L"<SetPresetName><" << n + 1 << L"><" << name << L">";
    status = b.Put("dP");
    if (status == NLX_STATUS_OK)
        status = b.m.AppendPresetCode(n);
    // The frame carries the result of NLX_CohuFixedText, whereas the trace above shows the name as
    // the caller gave it, so the two can differ.
    return status == NLX_STATUS_OK ? b.Put(NLX_CohuFixedText(name, NLX_COHU_TEXT_LENGTH)) : status;
}

NLX_Status Tour(Builder& b, bool start) {
    int32_t n = 0;
    const NLX_Status status = b.Arg(0, n);
    if (status != NLX_STATUS_OK)
        return status;
    b.Trace() << L"<SetTourState><Tour=" << n + 1 << L">" << (start ? L"<Start>" : L"<Stop>");
    // The tour number goes out as a character counted from '1', followed by '1' for start or '0'
    // for stop. Starting tour index 0 gives "*TS11", stopping index 2 gives "*TS30".
    return Chain({b.Put("*TS"), b.Byte('1' + n), b.Byte(start ? '1' : '0')});
}

// Sectors 0..15 and privacy zones 16..23.
NLX_Status Zone(Builder& b, int32_t id) {
    // One index covers two kinds of area, and the command letters depend on which of them it falls
    // in. Both kinds are numbered from 1 again in the frame and in the trace.
    int32_t n = 0;
    NLX_Status status = b.Arg(0, n);
    if (status != NLX_STATUS_OK)
        return status;
    if (n < 0 || n > 23)
        return Refuse(NLX_STATUS_INVALID_PARAMETER);
    // From here on the index is known to lie in 0..23, so a value below 16 is a sector.
    const bool zone = n >= 16;
    if (id == NLX_MESSID_ZONE_DELETE) {
        if (zone) {
            b.Trace() << L"<ClearPrivacyZone><" << n - 15 << L">";
            // 0x21 is '1' minus 16, so the zones start at '1' again: index 16 gives 0x31, which is
            // '1', and index 23 gives 0x38, which is '8'. The trace does the same with n - 15,
            // showing 1 to 8.
            return Chain({b.Put("*PC"), b.Byte(n + 0x21)});
        }
        b.Trace() << L"<ClearSector><" << n + 1 << L">";
        // Sectors count on from '1' through the character table and not in decimal: index 8 is
        // '9', index 9 is ':' and index 15 is '@'.
        return Chain({b.Put("*SC"), b.Byte('1' + n)});
    }
    // The identifiers that reach this point are the two limit commands, so whatever is not the
    // left one is the right one.
    const bool left = id == NLX_MESSID_ZONE_LEFT_LIMIT_SET;
    const wchar_t* side = left ? L"Left" : L"Right";
    if (zone) {
        b.Trace() << L"<SetPrivacyZoneLimit" << side << L"><" << n - 15 << L">";
        status = Chain({b.Put("*PL"), b.Byte(n + 0x21)});
    } else {
        b.Trace() << L"<SetSectorLimit" << side << L"><" << n + 1 << L">";
        status = Chain({b.Put("*SL"), b.Byte('1' + n)});
    }
    // The side letter closes the command, after the area number, and is left out if the first part
    // failed. The left limit of sector index 0 is "*SL1L"; the right limit of index 17, the second
    // privacy zone, is "*PL2R". The L in "*SL" and "*PL" is part of the command and stays the same
    // for both sides.
    return status == NLX_STATUS_OK ? b.Byte(left ? 'L' : 'R') : status;
}

NLX_Status OnOff(Builder& b, int32_t id) {
    int32_t n = 0;
    int32_t on = 0;
    NLX_Status status = b.Arg(0, n);
    // The second argument is read only if the first one succeeded, so the status that comes back
    // belongs to the first argument that failed.
    if (status == NLX_STATUS_OK)
        status = b.Arg(1, on);
    if (status != NLX_STATUS_OK)
        return status;
    const wchar_t* state = on ? L"ON" : L"OFF";
    // The two identifiers share the index range of Zone but accept only their own part of it: 16
    // to 23 for privacy zones, 0 to 15 for sectors. Switching on index 16 gives "*PS11", switching
    // off sector index 2 gives "dSS30".
    if (id == NLX_MESSID_PRIVACY_ZONE_ENABLE_SET) {
        if (n < 16 || n > 23)
            return Refuse(NLX_STATUS_INVALID_PARAMETER);
        b.Trace() << L"<SetPrivacyZoneState><" << n - 15 << L"><" << state << L">";
        return Chain({b.Put("*PS"), b.Byte(n + 0x21), b.Byte(on ? '1' : '0')});
    }
    if (n < 0 || n > 15)
        return Refuse(NLX_STATUS_INVALID_PARAMETER);
    b.Trace() << L"<SetSectorIDState><" << n + 1 << L"><" << state << L">";
    return Chain({b.Put("dSS"), b.Byte('1' + n), b.Byte(on ? '1' : '0')});
}

NLX_Status SectorText(Builder& b, bool write) {
    int32_t n = 0;
    NLX_Status status = b.Arg(0, n);
    if (status != NLX_STATUS_OK)
        return status;
    if (!write) {
        // With feature 76 the read also accepts the indexes 16 to 23; without it, or without a
        // device, 15 is the last one.
        if (n < 0 || (n > 15 && !(b.Feature(76) && n <= 23)))
            return Refuse(NLX_STATUS_INVALID_PARAMETER);
        b.Trace() << L"<GetSectorIDText><" << n + 1 << L">";
        // The count from '1' simply runs on here, so index 16 is sent as 'A' and index 23 as 'H'.
        // This differs from Zone and OnOff, where index 16 starts again at '1'.
        return Chain({b.Put("cdSS"), b.Byte('1' + n)});
    }
    std::wstring text;
    if ((status = b.Text(1, text)) != NLX_STATUS_OK)
        return status;
    b.Trace() << L"<SetSectorIDText><" << n + 1 << L"><" << text << L">";
    // The text follows the sector number directly, with no separator, so the number has to stay a
    // single byte.
    return Chain(
        {b.Put("dST"), b.Byte('1' + n), b.Put(NLX_CohuFixedText(text, NLX_COHU_TEXT_LENGTH))});
}

NLX_Status CameraPreset(Builder& b, int32_t id) {
    int32_t n = 0;
    const NLX_Status status = b.Arg(0, n);
    if (status != NLX_STATUS_OK)
        return status;
    // The number of presets comes from the camera object, so the command is refused when the
    // message has no device or the device is not a camera. The index must be below that count.
    const NLX_Camera* camera = b.Camera();
    if (n < 0 || !camera || n >= camera->GetCameraPresetCount())
        return Refuse(NLX_STATUS_COM_MESSAGE_BAD);
    // Build sends only the save, recall and reset identifiers here, which makes the last branch
    // the reset. The same test picks the trace name below; a further identifier would need both
    // places changed.
    const char* bytes = id == NLX_MESSID_CAMERA_PRESET_SAVE     ? "#WPS"
                        : id == NLX_MESSID_CAMERA_PRESET_RECALL ? "#WPL"
                                                                : "#WPR";
    const wchar_t* name = id == NLX_MESSID_CAMERA_PRESET_SAVE     ? L"CameraPresetSave"
                          : id == NLX_MESSID_CAMERA_PRESET_RECALL ? L"CameraPresetLoad"
                                                                  : L"CameraPresetReset";
    b.Trace() << L"<" << name << L"><" << n + 1 << L">";
    return Chain({b.Put(bytes), b.Byte('a' + n % 26)});
}

NLX_Status IdLineText(Builder& b, bool write) {
    int32_t n = 0;
    NLX_Status status = b.Arg(0, n);
    if (status != NLX_STATUS_OK)
        return status;
    if (!write) {
        b.Trace() << L"<GetIDLineText><Line=" << n + 1 << L">";
        // The '1' that ends "cdS1" is part of the command; the line number follows it as a
        // character of its own. Line index 0 is therefore "cdS11" and index 1 is "cdS12".
        return Chain({b.Put("cdS1"), b.Byte('1' + n)});
    }
    std::wstring text;
    if ((status = b.Text(1, text)) != NLX_STATUS_OK)
        return status;
    b.Trace() << L"<SetIDLineText><Line=" << n + 1 << L"><" << text << L">";
    // Command, line number as one character from '1', then the text in the form NLX_CohuFixedText
    // gives it. The trace keeps the text as it was passed in.
    return Chain(
        {b.Put("dL"), b.Byte('1' + n), b.Put(NLX_CohuFixedText(text, NLX_COHU_TEXT_LENGTH))});
}

NLX_Status IdLineEnable(Builder& b, bool read) {
    int32_t n = 0;
    NLX_Status status = b.Arg(0, n);
    if (status != NLX_STATUS_OK)
        return status;
    // Five lines share this index: 0 and 1 are ID lines, 2 to 4 are alarm lines.
    if (n < 0 || n > 4)
        return Refuse(NLX_STATUS_INVALID_PARAMETER);
    if (read) {
        b.Trace() << L"<IDLineEnableGet><" << n + 1 << L">";
        // The read keeps the joint numbering, so the indexes 0 to 4 go out as '1' to '5',
        // whichever kind of line is meant.
        return Chain({b.Put("cdSs"), b.Byte('1' + n)});
    }
    int32_t on = 0;
    if ((status = b.Arg(1, on)) != NLX_STATUS_OK)
        return status;
    // The write has a command for each kind and numbers each kind from 1. Index 1 switched off
    // gives "dId2"; index 3 switched on is the second alarm line, gives "dAe2" and is traced as
    // <AlarmLine><enable><line=2>.
    const bool idLine = n <= 1;
    b.Trace() << (idLine ? L"<IDLine>" : L"<AlarmLine>") << (on ? L"<enable>" : L"<disable>")
              << L"<line=" << (idLine ? n + 1 : n - 1) << L">";
    return Chain(
        {b.Put(idLine ? "dI" : "dA"), b.Byte(on ? 'e' : 'd'), b.Byte('1' + (idLine ? n : n - 2))});
}

NLX_Status AlarmBlink(Builder& b) {
    int32_t n = 0;
    int32_t on = 0;
    NLX_Status status = b.Arg(0, n);
    if (status == NLX_STATUS_OK)
        status = b.Arg(1, on);
    if (status != NLX_STATUS_OK)
        return status;
    // Only the alarm line indexes of IdLineEnable are accepted. The index serves for this check
    // alone: the command carries no line number, so 2, 3 and 4 produce the same frame.
    if (n < 2 || n > 4)
        return Refuse(NLX_STATUS_INVALID_PARAMETER);
    b.Trace() << (on ? L"<AlarmBlink=On>" : L"<AlarmBlink=Off>");
    return b.Put(on ? "dAB" : "dAb");
}

NLX_Status MaxAgc(Builder& b) {
    int32_t v = 0;
    const NLX_Status status = b.Arg(0, v);
    if (status != NLX_STATUS_OK)
        return status;
    int32_t low = 0;
    int32_t high = 0;
    // The limits belong to the camera model, so they are asked from the device and not fixed here.
    if (const NLX_Camera* camera = b.Camera())
        camera->GetMaxAgcRange(low, high);
    // Converts from the range of the camera to the levels 17 to 56 of this command. The trace
    // shows the converted level, not the argument, and the level is sent as one raw byte.
    const int32_t level = NLX_MapRange(v, low, high, 17, 56);
    b.Trace() << L"<MaxAGCSet><" << level << L">";
    return Chain({b.Put("cG"), b.Byte(level)});
}

NLX_Status Shutter(Builder& b, int32_t id) {
    int32_t v = 0;
    NLX_Status status = b.Arg(0, v);
    if (status != NLX_STATUS_OK)
        return status;
    int32_t code = 0;
    // The conversion comes before the trace and the first append, so a shutter value without a
    // code leaves neither in the message.
    if ((status = NLX_MessageCohu::ShutterToCode(v, code)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // One code table serves three commands, which differ only in the prefix. Build passes three
    // identifiers, so the last branch stands for the night shutter.
    const char* bytes = id == NLX_MESSID_SHUTTER_SPEED_SET ? "cS"
                        : id == NLX_MESSID_DAY_SHUTTER_SET ? "cWSD"
                                                           : "cWSN";
    const wchar_t* tag = id == NLX_MESSID_SHUTTER_SPEED_SET ? L"<SetShutter>"
                         : id == NLX_MESSID_DAY_SHUTTER_SET ? L"<SetDayShutter>"
                                                            : L"<SetNightShutter>";
    b.Trace() << tag;
    // The argument is the lower part of the fraction: 60 is traced as <1/60>. Zero stands for
    // automatic and is kept apart so that the trace does not show 1/0.
    if (v == 0)
        b.Trace() << L"<Auto>";
    else
        b.Trace() << L"<1/" << v << L">";
    return Chain({b.Put(bytes), b.Byte(code)});
}

// Shared by commands that send a prefix and one value through Hex. The optional map converts the
// argument to the scale of the device; with null the argument is sent as it is. There is no range
// check, so only the low 8 bits of a larger value reach the frame.
NLX_Status HexValue(Builder& b, const char* bytes, const wchar_t* open, const wchar_t* close,
                    int32_t (*map)(int32_t)) {
    int32_t v = 0;
    const NLX_Status status = b.Arg(0, v);
    if (status != NLX_STATUS_OK)
        return status;
    // Shows the argument before the mapping, so for the IR cut threshold the traced number and the
    // byte sent can differ.
    b.Trace() << open << v << close;
    return Chain({b.Put(bytes), b.Hex(map ? map(v) : v)});
}

// Handed to HexValue as a plain function pointer. It brings an argument range of 0 to 255 down to
// the 0 to 127 that the command carries.
int32_t IrCutLevel(int32_t v) {
    return NLX_MapRange(v, 0, 255, 0, 127);
}

NLX_Status Truncated(Builder& b, const char* bytes, const wchar_t* open, const wchar_t* line) {
    int32_t v = 0;
    const NLX_Status status = b.Arg(0, v);
    if (status != NLX_STATUS_OK)
        return status;
    // The unsigned conversion lets one comparison catch both ends. An argument of -1 becomes
    // 4294967295, is above 255 and is limited like any other value that is too large.
    uint32_t value = static_cast<uint32_t>(v);
    if (value > 255) {
        // Logged before the limit is applied, so the line shows the value that was asked for. It
        // must be a format with one %u, to match the unsigned value.
        const NLX_FormatArg args[] = {NLX_FormatArg(value)};
        NLX_HERE.LogArgs(NLX_LOG_ERROR, line, std::span<const NLX_FormatArg>(args, 1));
        // The command is still sent, with the limit in place of the value: a timeout of 300 goes
        // out as 255 and the caller gets no error for it, only the log line.
        value = 255;
    }
    b.Trace() << open << value << L">";
    return Chain({b.Put(bytes), b.Hex(static_cast<int32_t>(value))});
}

NLX_Status SerialNumber(Builder& b) {
    // The text is the first argument here, with no index before it, hence position 0 and not 1 as
    // for the names.
    std::wstring text;
    const NLX_Status status = b.Text(0, text);
    if (status != NLX_STATUS_OK)
        return status;
    b.Trace() << L"<SetSerialNumber><" << text << L">";
    return Chain({b.Put("mS"), b.Put(NLX_CohuFixedText(text, NLX_COHU_SERIAL_NUMBER_LENGTH))});
}

NLX_Status Menu(Builder& b) {
    int32_t v = 0;
    const NLX_Status status = b.Arg(0, v);
    if (status != NLX_STATUS_OK)
        return status;
    // The menu states are a switch and not a row of choices because they need more than bytes and
    // a name: state 0 also changes the retry limit, and states 4 and 5 have fixed log texts of
    // their own.
    switch (v) {
        case 0:
            b.m.SetRetryLimit(1);  // sent once
            b.Trace() << L"<HideOnScreenMenu>";
            return b.Put("+e");
        case 1:
            b.Trace() << L"<ShowOnScreenMenu>";
            return b.Put("+E");
        case 2:
            b.Trace() << L"<ShowPresetsMenu>";
            return b.Put("#WMP");
        case 3:
            b.Trace() << L"<ShowSectorsMenu>";
            return b.Put("#WMS");
        case 4:
            // States 4 and 5 are known menus without a command, so they are logged and refused
            // with a status different from that of an unknown state.
            NLX_LOG(NLX_LOG_ERROR,
                    L"Cohu - Sector left/right edit menu cannot be activated via command");
            return Refuse(NLX_STATUS_COM_MESSAGE_BAD);
        case 5:
            NLX_LOG(NLX_LOG_ERROR,
                    L"Cohu - Preset position edit menu cannot be activated via command");
            return Refuse(NLX_STATUS_COM_MESSAGE_BAD);
        default:
            return Refuse(NLX_STATUS_INVALID_PARAMETER);
    }
}

NLX_Status RawCommand(Builder& b) {
    std::wstring text;
    NLX_Status status = b.Text(0, text);
    if (status != NLX_STATUS_OK)
        return status;
    // The command is sent as single-byte characters. The text gets no trace entry here, but the
    // address and checksum are added around it as for other commands; NLX_MESSID_COHU_RAW_FRAME is
    // the identifier that skips those.
    std::string ascii;
    NLX_WideToAscii(text, ascii, NLX_CONVERT_REPLACE);
    return b.Put(ascii);
}

// The operations with builders; false when the identifier has none.
bool Build(Builder& b, int32_t id, NLX_Status& status) {
    // The return value says whether the identifier belongs here, and status says how the builder
    // fared. A refused argument therefore still returns true; with false the caller would go on
    // searching the tables and report the message as not recognized.
    switch (id) {
        case NLX_MESSID_PRESET_NAME_SET:
        case NLX_MESSID_PRESET_NAME_GET:
            // Paired identifiers share one builder, and the comparison turns the identifier into
            // its flag. Most flags here mean write or start, but the one for IdLineEnable means
            // read.
            status = PresetName(b, id == NLX_MESSID_PRESET_NAME_SET);
            return true;
        case NLX_MESSID_TOUR_START:
        case NLX_MESSID_TOUR_STOP:
            status = Tour(b, id == NLX_MESSID_TOUR_START);
            return true;
        case NLX_MESSID_ZONE_DELETE:
        case NLX_MESSID_ZONE_LEFT_LIMIT_SET:
        case NLX_MESSID_ZONE_RIGHT_LIMIT_SET:
            status = Zone(b, id);
            return true;
        case NLX_MESSID_PRIVACY_ZONE_ENABLE_SET:
        case NLX_MESSID_SECTOR_ENABLE_SET:
            status = OnOff(b, id);
            return true;
        case NLX_MESSID_ZONE_NAME_SET:
        case NLX_MESSID_ZONE_NAME_GET:
            status = SectorText(b, id == NLX_MESSID_ZONE_NAME_SET);
            return true;
        case NLX_MESSID_CAMERA_PRESET_SAVE:
        case NLX_MESSID_CAMERA_PRESET_RECALL:
        case NLX_MESSID_CAMERA_PRESET_RESET:
            status = CameraPreset(b, id);
            return true;
        case NLX_MESSID_ID_LINE_TEXT_SET:
        case NLX_MESSID_ID_LINE_TEXT_GET:
            status = IdLineText(b, id == NLX_MESSID_ID_LINE_TEXT_SET);
            return true;
        case NLX_MESSID_ID_LINE_ENABLE_SET:
        case NLX_MESSID_ID_LINE_ENABLE_GET:
            status = IdLineEnable(b, id == NLX_MESSID_ID_LINE_ENABLE_GET);
            return true;
        case NLX_MESSID_ID_LINE_BLINK_SET:
            status = AlarmBlink(b);
            return true;
        case NLX_MESSID_MAXIMUM_AGC_SET:
            status = MaxAgc(b);
            return true;
        case NLX_MESSID_SHUTTER_SPEED_SET:
        case NLX_MESSID_DAY_SHUTTER_SET:
        case NLX_MESSID_NIGHT_SHUTTER_SET:
            status = Shutter(b, id);
            return true;
        case NLX_MESSID_IR_CUT_THRESHOLD_SET:
            // The only caller of HexValue that passes a mapping; the two below send their argument
            // unchanged.
            status = HexValue(b, "cMS", L"<IrCutFilterThresholdSet=", L">", &IrCutLevel);
            return true;
        case NLX_MESSID_CONTRAST_SET:
            status = HexValue(b, "#WCA", L"<Contrast=", L">", nullptr);
            return true;
        case NLX_MESSID_OSD_MENU_CHARACTER:
            status = HexValue(b, "#WMC", L"<OnScreenMenuChar><", L">", nullptr);
            return true;
        case NLX_MESSID_IDLE_TIMEOUT_SET:
            status = Truncated(b, "#WZIT", L"<IdleTimeout=",
                               L"Cohu - Invalid idle timeout %u; truncating to 255");
            return true;
        case NLX_MESSID_IDLE_INDEX_SET:
            status = Truncated(b, "#WZIV", L"<IdleIndex=",
                               L"Cohu - Invalid idle index %u; truncating to 255");
            return true;
        case NLX_MESSID_SERIAL_NUMBER_SET:
            status = SerialNumber(b);
            return true;
        case NLX_MESSID_OSD_MENU_STATE_SET:
            status = Menu(b);
            return true;
        case NLX_MESSID_COHU_RAW_COMMAND:
            status = RawCommand(b);
            return true;
        default:
            return false;
    }
}

// Same contract as Build: true once a row is found, whatever the append returned. Status is left
// untouched when there is no row.
bool BuildRead(Builder& b, int32_t id, NLX_Status& status) {
    for (const ReadRow& row : kReads) {
        if (row.id != id)
            continue;
        // The device is asked only when the row names a feature, and the one answer then selects
        // trace, bytes and new identifier together, so the three cannot come from different forms.
        const bool first = row.feature == 0 || b.Feature(row.feature);
        const int32_t newId = first ? row.newId : row.elseNewId;
        b.Trace() << (first ? row.trace : row.elseTrace);
        status = b.Put(first ? row.bytes : row.elseBytes);
        // The reply is parsed by the identifier the message holds, so it has to name the block
        // that was asked for. Without this a tilt read answered with pan and tilt together would
        // be parsed as a tilt value alone.
        if (newId != 0)
            b.m.SetMessageId(newId);
        return true;
    }
    return false;
}

// Serves both tables that depend on argument 0, first the lists of choices, then the toggles. It
// returns true for an identifier it knows even if the argument is missing or refused, so that the
// status of that failure reaches the caller.
bool BuildChoice(Builder& b, int32_t id, NLX_Status& status) {
    for (const ChoiceRow& row : kChoices) {
        if (row.id != id)
            continue;
        int32_t v = 0;
        if ((status = b.Arg(0, v)) != NLX_STATUS_OK)
            return true;
        for (const Choice& c : row.choices)
            if (c.argument == v) {
                b.Trace() << row.open << c.name << row.close;
                status = b.Put(c.bytes);
                return true;
            }
        // Reached only when no choice matched, and nothing has been appended or traced for the
        // command at that point.
        if (row.refusal) {
            const NLX_FormatArg args[] = {NLX_FormatArg(v)};
            NLX_HERE.LogArgs(NLX_LOG_ERROR, row.refusal, std::span<const NLX_FormatArg>(args, 1));
        }
        status = Refuse(row.status);
        return true;
    }
    for (const ToggleRow& row : kToggles) {
        if (row.id != id)
            continue;
        int32_t v = 0;
        if ((status = b.Arg(0, v)) != NLX_STATUS_OK)
            return true;
        // Bytes and trace are chosen by the same test, so what is logged is the form that is sent.
        b.Trace() << (v ? row.onTrace : row.offTrace);
        status = b.Put(v ? row.onBytes : row.offBytes);
        return true;
    }
    return false;
}

}  // namespace

// Asked by both Run and GenerateRawSendBuffer, so an operation added here is refused on both ways
// into the message.
bool NLX_MessageCohu::IsNotServed(int32_t messageId) {
    // Cohu has no command for the IR correction type.
    return messageId == NLX_MESSID_IR_CORRECTION_TYPE_SET;
}

NLX_Status NLX_MessageCohu::Run() {
    // Nothing goes on the bus for an operation Cohu has no command for.
    if (!IsNotServed(GetMessageId()))
        return NLX_MessagePhysical::Run();
    NLX_LOG(NLX_LOG_ERROR, L"HACK  Cohu protocol does not support setting the IR Type");
    // Finishes the message without the bus. The status is set before the callback and the
    // completion go out, so whoever looks at the message then finds the failure in place.
    SetRetryLimit(0);
    SetStatus(NLX_STATUS_NOT_IMPLEMENTED);
    NotifyCallback(0, 100, NLX_STATUS_NOT_IMPLEMENTED);
    PostCompletion();
    // OK here means that the message was dealt with. The failure itself travels in the status of
    // the message and in the callback.
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageCohu::GenerateRawSendBuffer() {
    const int32_t id = GetMessageId();
    // The buffer already holds a finished frame. Leaving before ClearRawBuffer keeps it, and no
    // address or checksum is added.
    if (id == NLX_MESSID_COHU_RAW_FRAME)
        return NLX_STATUS_OK;
    // Needed beside the check in Run for callers that ask for the frame directly. They get an
    // empty buffer and no retries.
    if (IsNotServed(id)) {
        ClearRawBuffer();
        SetRetryLimit(0);
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
    const NLX_Address* destination = GetDestinationAddress();
    if (!destination)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Starts from an empty buffer, since the calls below only append and an earlier frame would
    // otherwise stay in front. The finished layout is frame byte, address byte, command, checksum.
    ClearRawBuffer();
    NLX_Status status = AppendRawUInt8(NLX_COHU_FRAME);
    if (status == NLX_STATUS_OK)
        status = AppendRawUInt8(static_cast<uint8_t>(destination->GetDeviceAddress()));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    Builder b(*this);
    // The three searches run in this order and stop at the first that knows the identifier, so at
    // most one of them appends a command. Their result only tells whether it was found; status is
    // examined separately below.
    if (!Build(b, id, status) && !BuildRead(b, id, status) && !BuildChoice(b, id, status)) {
        // Removes the frame byte and address appended above, so that an unknown operation does not
        // leave half a frame.
        ClearRawBuffer();
        NLX_LOG(NLX_LOG_ERROR, L"Cohu Message %d (0x%X) not recognized", id,
                static_cast<uint32_t>(id));
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
    if (status != NLX_STATUS_OK)
        return status;
    // Must come last, because it covers what has been appended so far except the frame byte in
    // front. For "ZS" the buffer holds 4 bytes, and the checksum runs over 3 of them: the address,
    // 'Z' and 'S'.
    status = AppendRawUInt8(NLX_CohuChecksum(GetRawBuffer() + 1, GetRawLength() - 1));
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
