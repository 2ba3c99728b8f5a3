#pragma once
// Camera actions: small stored commands carried out on one camera (go to a
// preset, start or stop tours, set white balance or exposure, re-initialise
// the pan/tilt positioning), each with its XML element and its one-line
// description, and the ordered action list that is itself an action.
//
// Actions reach the camera through NLX_CameraActionTarget, which the camera
// object implements; tests give them a recording stand-in.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "comms/MessageDevice.h"
#include "core/Guid.h"
#include "core/Status.h"
#include "core/Timestamp.h"
#include "video/ViaEvent.h"
#include "xml/Token.h"

// Type ids; the element id of an action in NLX_TokenCameraActionList is its
// type plus one ("actions", the list, is 0).
inline constexpr int32_t NLX_CAMERA_ACTION_LIST = 0;
inline constexpr int32_t NLX_CAMERA_ACTION_GOTO_PRESET = 1;
inline constexpr int32_t NLX_CAMERA_ACTION_START_TOUR = 2;
inline constexpr int32_t NLX_CAMERA_ACTION_STOP_TOUR = 3;
inline constexpr int32_t NLX_CAMERA_ACTION_SET_WHITE_BALANCE = 4;
inline constexpr int32_t NLX_CAMERA_ACTION_SET_EXPOSURE = 5;
inline constexpr int32_t NLX_CAMERA_ACTION_SET_VIDEO_PROCESSOR = 6;
inline constexpr int32_t NLX_CAMERA_ACTION_INITIALIZE_PTZ = 7;
inline constexpr int32_t NLX_CAMERA_ACTION_SEND_EMAIL = 8;

inline constexpr uint32_t NLX_NO_PRESET_INDEX = 0xFFFFFFFF;
inline constexpr uint32_t NLX_NO_TOUR_INDEX = 0xFFFFFFFF;

// White-balance modes (table of NLX_WhiteBalanceModeNames).
inline constexpr int32_t NLX_WB_MANUAL = 1;
inline constexpr int32_t NLX_WB_AUTO = 7;
// Gain types of NLX_CameraActionTarget::SetWhiteBalanceGain for the red and
// blue gain of the manual mode.
inline constexpr int32_t NLX_WB_GAIN_RED = 5;
inline constexpr int32_t NLX_WB_GAIN_BLUE = 6;

// Axes (the iris is the device's NLX_AXIS_IRIS) and the absolute-position
// command of an axis command.
inline constexpr int32_t NLX_AXIS_GAIN = 6;
inline constexpr int32_t NLX_AXIS_EXPOSURE_COMPENSATION = 7;
inline constexpr int32_t NLX_AXIS_BRIGHTNESS = 8;
inline constexpr int32_t NLX_AXIS_CONTRAST = 9;
inline constexpr int32_t NLX_AXIS_COMMAND_GOTO = 3;
inline constexpr int32_t NLX_AXIS_SPEED_DEFAULT = 0xFFFF;

struct NLX_CameraAxisCommand {
    int32_t axis = 0;
    int32_t command = 0;
    int32_t speed = 0;
    int32_t position = 0;
    bool operator==(const NLX_CameraAxisCommand&) const = default;
};

// The camera settings that an exposure action reads, in the order the
// action treats them.
enum NLX_eExposureSetting : int32_t {
    NLX_EXPOSURE_MODE = 0,
    NLX_EXPOSURE_SHUTTER,
    NLX_EXPOSURE_DAY_NIGHT,
    NLX_EXPOSURE_MAX_AGC,
    NLX_EXPOSURE_IRIS,
    NLX_EXPOSURE_GAIN,
    NLX_EXPOSURE_BRIGHTNESS,
    NLX_EXPOSURE_COMPENSATION_MODE,
    NLX_EXPOSURE_COMPENSATION,
    NLX_EXPOSURE_BACKLIGHT_COMPENSATION,
    NLX_EXPOSURE_IR_CUT_THRESHOLD,
    NLX_EXPOSURE_DEFOG,
    NLX_EXPOSURE_HIGH_SENSITIVITY,
    NLX_EXPOSURE_WIDE_DYNAMIC_RANGE,
    NLX_EXPOSURE_CONTRAST,
};

class NLX_DevicePropertiesServers;
class NLX_VideoOverlayCamera;
class NLX_VideoProcessorChangeSetParams;

// What the actions need of a camera. The getters give the camera's current
// value through the out argument and its read state as the result; the
// setters record the change for the camera's pending-settings walk.
class NLX_CameraActionTarget {
  public:
    virtual ~NLX_CameraActionTarget() = default;

    // While held, the motion the actions start is not recorded as activity.
    virtual NLX_Status HoldActivityRecording() = 0;
    virtual NLX_Status ResumeActivityRecording() = 0;

    // -1 when the camera is at no preset.
    virtual NLX_Status GetCurrentPresetIndex(int32_t& index) = 0;
    virtual NLX_Status GotoPreset(uint32_t index) = 0;
    virtual bool IsTourRunning(uint32_t index) = 0;
    virtual NLX_Status StartTour(uint32_t index) = 0;
    virtual NLX_Status StopAllTours() = 0;

    virtual NLX_Status GetWhiteBalance(int32_t& mode) = 0;
    virtual NLX_Status SetWhiteBalance(int32_t mode) = 0;
    virtual NLX_Status SetWhiteBalanceGain(int32_t type, int32_t value) = 0;

    virtual NLX_Status GetExposureSetting(NLX_eExposureSetting setting, int32_t& value) = 0;
    // The mode-like settings; iris, gain, brightness, exposure compensation
    // and contrast positions move through SetAxisCommands.
    virtual NLX_Status SetExposureSetting(NLX_eExposureSetting setting, int32_t value) = 0;
    // One list, sent to the device together.
    virtual NLX_Status SetAxisCommands(const NLX_CameraAxisCommand* commands, size_t count) = 0;

    // Re-initialises the positioning (flag set) in the requester's name.
    virtual NLX_Status SendReset(const std::wstring& requester, bool flag) = 0;

    // ---- the video configuration, for the set-video-processor action. The
    // defaults behave as a camera without device properties does.

    // The GUID that binds stored passwords to the device; 108 (untraced)
    // when the camera cannot give one.
    virtual NLX_Status GetDeviceGuid(NLX_Guid& guid) const;
    // Find the profile, source or output by id and hand it with the change
    // set to the camera's owner; a missing one is traced (102 for a
    // profile, 108 otherwise).
    virtual void ApplyVideoProfileChanges(const std::wstring& id,
                                          const NLX_VideoProcessorChangeSetParams& changes);
    virtual void ApplyVideoSourceChanges(const std::wstring& id,
                                         const NLX_VideoProcessorChangeSetParams& changes);
    virtual void ApplyVideoOutputChanges(const std::wstring& id,
                                         const NLX_VideoProcessorChangeSetParams& changes);
    // Copies the configuration's current values into the enabled parts
    // (NLX_FillVideoProcessorChangeSet over the camera's properties).
    virtual void FillVideoProcessorChangeSet(NLX_VideoProcessorChangeSetParams& changes) const;
    // Display names of the video objects by id: a fixed "<No ... Id>" text
    // for an empty id, the id itself without a video group.
    virtual std::wstring GetMediaProfileName(const std::wstring& id) const;
    virtual std::wstring GetVideoSourceName(const std::wstring& id) const;
    virtual std::wstring GetVideoEncoderName(const std::wstring& id) const;
    virtual std::wstring GetVideoDisplayName(const std::wstring& id) const;
    virtual std::wstring GetPtzConfigName(const std::wstring& id) const;
    virtual std::wstring GetMetadataConfigName(const std::wstring& id) const;

    // ---- for the send-e-mail action; the defaults behave as a camera
    // without device properties does.

    // The device configuration's servers group; null without one.
    virtual NLX_DevicePropertiesServers* GetServers() const;
    // What the overlay text templates read of the camera; null when the
    // camera cannot give it (the templates' fields then stay empty).
    virtual const NLX_VideoOverlayCamera* GetVideoOverlayCamera() const;
};

// What triggered an action: the analytics events, when it was one.
class NLX_CameraActionTriggerData {
  public:
    virtual ~NLX_CameraActionTriggerData() = default;
    std::deque<NLX_ViaEventData> events;
};

class NLX_CameraActionParameters {
  public:
    virtual ~NLX_CameraActionParameters() = default;

    NLX_CameraActionTarget* camera = nullptr;  // not owned
    NLX_Timestamp time;                        // when the action was started
    NLX_TickTimer started;                     // runs from construction
    NLX_CameraActionTriggerData triggerData;
};

class NLX_CameraAction {
  public:
    NLX_CameraAction() = default;
    NLX_CameraAction(const NLX_CameraAction&) = default;
    NLX_CameraAction& operator=(const NLX_CameraAction&) = default;
    virtual ~NLX_CameraAction() = default;

    // The parent token holds the action's start element; the simple actions
    // leave its end tag to the list, the exposure action reads it itself.
    virtual NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) = 0;
    virtual NLX_Status Write(NLX_XmlWriter& writer) const = 0;
    // A deep copy; null when memory runs out.
    virtual NLX_CameraAction* Clone() const = 0;
    virtual int32_t GetType() const = 0;
    // 102 without a camera.
    virtual NLX_Status Execute(NLX_CameraActionParameters& parameters) = 0;
    virtual NLX_Status Cancel(NLX_CameraActionParameters& parameters);
    // Appends the one-line description; the context is the camera whose
    // names a description may need (may be null).
    virtual void Describe(std::wstring& text, const NLX_CameraActionTarget* context) const = 0;
};

// A new action of the type with its default setting; null for a type this
// build does not hold or when memory runs out.
std::unique_ptr<NLX_CameraAction> NLX_CreateCameraAction(int32_t type);

// ---- settings of the single-setting actions

struct NLX_stWhiteBalanceParams {
    int32_t mode = NLX_WB_AUTO;
    int32_t redGain = 0;  // the gains matter in manual mode only
    int32_t blueGain = 0;
    bool operator==(const NLX_stWhiteBalanceParams&) const = default;
};

// Flag bits of NLX_stExposureParams::flags: which fields the action changes.
inline constexpr uint32_t NLX_EXP_FLAG_MODE = 1u << 0;
inline constexpr uint32_t NLX_EXP_FLAG_SHUTTER = 1u << 1;
inline constexpr uint32_t NLX_EXP_FLAG_DAY_NIGHT = 1u << 2;
inline constexpr uint32_t NLX_EXP_FLAG_IRIS = 1u << 3;
inline constexpr uint32_t NLX_EXP_FLAG_GAIN = 1u << 4;
inline constexpr uint32_t NLX_EXP_FLAG_BRIGHTNESS = 1u << 5;
inline constexpr uint32_t NLX_EXP_FLAG_MAX_AGC = 1u << 6;
inline constexpr uint32_t NLX_EXP_FLAG_EXP_COMP = 1u << 7;  // mode and position
inline constexpr uint32_t NLX_EXP_FLAG_IR_CUT = 1u << 8;
inline constexpr uint32_t NLX_EXP_FLAG_DEFOG = 1u << 9;
inline constexpr uint32_t NLX_EXP_FLAG_WDR = 1u << 10;
inline constexpr uint32_t NLX_EXP_FLAG_CONTRAST = 1u << 11;
inline constexpr uint32_t NLX_EXP_FLAG_HIGH_SENSITIVITY = 1u << 12;
inline constexpr uint32_t NLX_EXP_FLAG_BACKLIGHT_COMP = 1u << 13;

struct NLX_stExposureParams {
    uint32_t flags = NLX_EXP_FLAG_MODE;
    int32_t mode = 0;     // 0 auto
    int32_t shutter = 0;  // 0 automatic, n = 1/n second, -1 no change
    int32_t dayNight = 0;
    int32_t iris = 0;
    int32_t gain = 0;
    int32_t brightness = 0;
    int32_t maxAgc = 0;
    int32_t expCompMode = 0;
    int32_t expCompPosition = 0;
    int32_t backlightCompMode = 0;
    int32_t irCutThreshold = 0;
    int32_t defogMode = 0;
    int32_t highSensitivityMode = 0;
    int32_t wdrMode = 0;
    int32_t contrast = 0;
    bool operator==(const NLX_stExposureParams&) const = default;
};

uint32_t NLX_GetDefaultPresetIndex();
uint32_t NLX_GetDefaultTourIndex();
NLX_stWhiteBalanceParams NLX_GetDefaultWhiteBalanceParams();
NLX_stExposureParams NLX_GetDefaultExposureParams();

// Element texts of the modes: "manual" 1, "auto" 7, ... and "auto" 0,
// "manual" 1, "shutter" 2, ...
const NLX_TokenEntry* NLX_WhiteBalanceModeNames();
const NLX_TokenEntry* NLX_ExposureModeNames();
// "Manual", "Auto (Sodium Vapor)", ...; "<unknown>" for another id.
const wchar_t* NLX_DescribeWhiteBalanceMode(int32_t mode);
const wchar_t* NLX_DescribeExposureMode(int32_t mode);

template <class T, T (*Default)()>
class NLX_CameraActionSettingT : public NLX_CameraAction {
  public:
    NLX_CameraActionSettingT() : m_setting(Default()) {}

    const T& GetSetting() const { return m_setting; }
    void SetSetting(const T& setting) { m_setting = setting; }

  protected:
    T m_setting;
};

class NLX_CameraActionGotoPreset
    : public NLX_CameraActionSettingT<uint32_t, NLX_GetDefaultPresetIndex> {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_CameraAction* Clone() const override;
    int32_t GetType() const override { return NLX_CAMERA_ACTION_GOTO_PRESET; }
    NLX_Status Execute(NLX_CameraActionParameters& parameters) override;
    void Describe(std::wstring& text, const NLX_CameraActionTarget* context) const override;
};

class NLX_CameraActionStartTour
    : public NLX_CameraActionSettingT<uint32_t, NLX_GetDefaultTourIndex> {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_CameraAction* Clone() const override;
    int32_t GetType() const override { return NLX_CAMERA_ACTION_START_TOUR; }
    NLX_Status Execute(NLX_CameraActionParameters& parameters) override;
    void Describe(std::wstring& text, const NLX_CameraActionTarget* context) const override;
};

class NLX_CameraActionStopTour : public NLX_CameraAction {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_CameraAction* Clone() const override;
    int32_t GetType() const override { return NLX_CAMERA_ACTION_STOP_TOUR; }
    NLX_Status Execute(NLX_CameraActionParameters& parameters) override;
    void Describe(std::wstring& text, const NLX_CameraActionTarget* context) const override;
};

class NLX_CameraActionSetWhiteBalance
    : public NLX_CameraActionSettingT<NLX_stWhiteBalanceParams, NLX_GetDefaultWhiteBalanceParams> {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_CameraAction* Clone() const override;
    int32_t GetType() const override { return NLX_CAMERA_ACTION_SET_WHITE_BALANCE; }
    // A manual action applies its gains also when the camera is already in
    // manual mode: the gains are what such an action is for.
    NLX_Status Execute(NLX_CameraActionParameters& parameters) override;
    void Describe(std::wstring& text, const NLX_CameraActionTarget* context) const override;
};

class NLX_CameraActionSetExposure
    : public NLX_CameraActionSettingT<NLX_stExposureParams, NLX_GetDefaultExposureParams> {
  public:
    // Reads up to and including its own end tag.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_CameraAction* Clone() const override;
    int32_t GetType() const override { return NLX_CAMERA_ACTION_SET_EXPOSURE; }
    // Changes only the enabled fields that differ from the camera's values;
    // the positions go out as one axis-command list.
    NLX_Status Execute(NLX_CameraActionParameters& parameters) override;
    void Describe(std::wstring& text, const NLX_CameraActionTarget* context) const override;
};

class NLX_CameraActionInitializePtz : public NLX_CameraAction {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_CameraAction* Clone() const override;
    int32_t GetType() const override { return NLX_CAMERA_ACTION_INITIALIZE_PTZ; }
    NLX_Status Execute(NLX_CameraActionParameters& parameters) override;
    void Describe(std::wstring& text, const NLX_CameraActionTarget* context) const override;
};

// An ordered list of owned actions, run one after another.
class NLX_CameraActionList : public NLX_CameraAction {
  public:
    using Actions = std::deque<std::unique_ptr<NLX_CameraAction>>;

    NLX_CameraActionList() = default;
    NLX_CameraActionList(const NLX_CameraActionList& other);
    // Clones of the other's actions; the first clone that fails is traced
    // (101) and ends the copy with those made so far.
    NLX_CameraActionList& operator=(const NLX_CameraActionList& other);

    // 102 for null; the list owns the action.
    NLX_Status Append(std::unique_ptr<NLX_CameraAction> action);
    // 200 past the end.
    NLX_Status RemoveAt(size_t index);
    void Clear() { m_actions.clear(); }

    size_t GetCount() const { return m_actions.size(); }
    const Actions& GetActions() const { return m_actions; }
    Actions::const_iterator begin() const { return m_actions.begin(); }
    Actions::const_iterator end() const { return m_actions.end(); }

    // The caller has read the "actions" start tag.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    // A nested list is never written: 201 after the actions before it.
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_CameraAction* Clone() const override;
    int32_t GetType() const override { return NLX_CAMERA_ACTION_LIST; }
    // Every action in turn; their results are ignored.
    NLX_Status Execute(NLX_CameraActionParameters& parameters) override;
    void Describe(std::wstring& text, const NLX_CameraActionTarget* context) const override;

  private:
    Actions m_actions;
};
