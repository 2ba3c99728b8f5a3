#pragma once
// The device object: one per connected camera or video device. It is the
// root of its messages, owns its link parameters, lens model and device
// configuration, mirrors every setting with its read and write state, and
// reports every change through NLX_CameraCallback.
//
// The class is split by concern: the settings and tables (CameraSettings.h,
// reset in CameraReset.cpp), the lens model (CameraParameters.h), the zoom
// scale (CameraZoom.cpp), the link lifecycle (CameraConnection.cpp), the
// message-device side (CameraDevice.cpp), the families (CameraModels.h), the
// option lists (CameraOptions.cpp) and the edits of the configuration tree
// (CameraPropertySetters.h). Below, the public interface comes first, one
// section per concern (lifecycle, callback, owned objects, settings and
// their writes and reads, motion, overlay, accessors and direct sends,
// configuration, files, the walk and the replies), then the members the
// families use, then the private part.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camera/CameraAnalyticsUnit.h"
#include "camera/CameraCallback.h"
#include "camera/CameraCommParams.h"
#include "camera/CameraOverlayView.h"
#include "camera/CameraParameters.h"
#include "camera/CameraPropertySetters.h"
#include "camera/CameraResponder.h"
#include "camera/CameraSettings.h"
#include "comms/MessageDevice.h"
#include "core/Address.h"
#include "core/Buffer.h"
#include "core/DeviceOperationsLog.h"
#include "core/Diagnostic.h"
#include "core/Guid.h"
#include "core/Lock.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "deviceprops/CameraAction.h"

// Declared with its values by the message factory.
enum NLX_eMessageProtocol : int32_t;
class NLX_Color;
class NLX_DeviceProperties;
class NLX_DevicePropertiesBase;
class NLX_DevicePropertiesMetadataConfig;
class NLX_DevicePropertiesPtzConfig;
class NLX_DevicePropertiesSecurity;
class NLX_DevicePropertiesServerConfig;
class NLX_DevicePropertiesVideo;
class NLX_DevicePropertiesVideoOutput;
class NLX_DevicePropertiesVideoProfile;
class NLX_DevicePropertiesVideoSource;
class NLX_DevicePropertiesVideoStreaming;
class NLX_DeviceScript;
class NLX_FrameRate;
class NLX_LiveVideoSource;
class NLX_OverlayObjectIdList;
class NLX_TimeZone;
class NLX_VideoOverlayObject;
class NLX_VideoOverlayObjectText;
class NLX_X509Certificate;
struct NLX_FontSize;
struct NLX_Guid;
struct NLX_OverlayArea;
struct NLX_OverlayTextStyle;
class NLX_ThreadDelayQueue;
class NLX_Task;
class NLX_XmlReader;
class NLX_XmlWriter;
struct NLX_Token;

inline constexpr int32_t NLX_CAMERA_FEATURE_COUNT = 90;
inline constexpr int32_t NLX_CAMERA_OPEN_RETRIES = 5;
// Bounds of the waits of a stop.
inline constexpr int NLX_CAMERA_THREAD_STOP_WAIT_MS = 30000;
inline constexpr int NLX_CAMERA_SCRIPT_STOP_WAIT_MS = 10000;
inline constexpr int NLX_CAMERA_CANCEL_WAIT_MS = 30000;

// Creates the transport thread for an address (not yet started); the
// default makes the UDP, TCP, TLS or serial transport of the address.
using NLX_CameraTransportFactory = NLX_Status (*)(const NLX_Address& address,
                                                  std::unique_ptr<NLX_CameraTransportLink>& out);

struct NLX_ExposureOption {
    int32_t mode;
    int32_t control;
    int32_t reserved[2] = {0, 0};
};
struct NLX_ExposureOptions {
    std::vector<NLX_ExposureOption> items;
    std::vector<int32_t> values;
};
struct NLX_WhiteBalanceOption {
    int32_t mode;
    uint8_t flags[3] = {0, 0, 0};
};
// The device's saved sensor log: on or off, the sensors (flag bits) and the
// interval.
struct NLX_SavedSensorLogSettings {
    bool enabled = false;
    int32_t flags = 0;
    NLX_TimespanUnitValue interval;
};

// (value - from) / (to - from) x (b - a) + a, truncated; a for an empty span.
int32_t NLX_InterpolateInt(float value, float from, float to, int32_t a, int32_t b);

struct NLX_CameraMessageRow;

class NLX_Camera : public NLX_MessageDevice, public NLX_CameraActionTarget {
  public:
    ~NLX_Camera() override;

    // ---- virtual operations (families override a subset)
    NLX_Status OnChildComplete(NLX_Message* message) override;
    virtual NLX_Status OnTransportAttached();
    virtual NLX_Status SetCameraModel(int32_t model, bool retype);
    // The live video of one of the device's streams (camera/CameraQuillarborVideo.h):
    // 400, no video in the base; a family with video fills the request's URL
    // (without the password) and hands out the started source.
    virtual NLX_Status CreateVideoSource(struct NLX_VideoSourceRequest& request,
                                         std::unique_ptr<class NLX_LiveVideoSource>& source);
    // Lets go of a source CreateVideoSource handed out: 200 when there is none.
    virtual NLX_Status ReleaseObject(std::unique_ptr<NLX_LiveVideoSource>& source);
    virtual NLX_Status ReadConfiguration(NLX_XmlReader& reader, NLX_Token& token);
    virtual NLX_Status WriteConfiguration(NLX_XmlWriter& writer);
    virtual NLX_Status RequestRespondersStop();
    virtual NLX_Status StopResponders();
    virtual NLX_Status ReadProperties();
    // Checks the reply of the model get: 0 or 103 (or 200).
    virtual NLX_Status VerifyModel(NLX_Message& modelGet) = 0;
    virtual NLX_Status ResetReadStates();
    virtual NLX_Status SetAllReadStates(int32_t state);
    // Recomputes the readable-feature flags; the base clears them all.
    virtual NLX_Status UpdateFeatures(bool notify);

    // ---- connection lifecycle
    NLX_Status Connect(const NLX_Address& address);
    // Connect to the device's own link address.
    NLX_Status OpenTransportForLink();
    NLX_Status StopTransport();
    NLX_Status AttachTransport(std::unique_ptr<NLX_CameraTransportLink> transport,
                               const NLX_Address& address);
    // The transport goes to the caller (the camera that takes the link over).
    std::unique_ptr<NLX_CameraTransportLink> DetachTransport();
    NLX_Status Shutdown();
    // The task belongs to the call; event -1 for none, key 0 for none.
    NLX_Status QueueDelayedTask(NLX_Task* task, int event, uintptr_t key, uint32_t delayMs);
    NLX_Status QueueTask(NLX_Task* task, uintptr_t key, uint32_t delayMs) override {
        return QueueDelayedTask(task, -1, key, delayMs);
    }
    // Ownership passes to the camera.
    NLX_Status AddResponder(std::unique_ptr<NLX_CameraResponder> responder);
    // Answers 'protocol' as this camera on the link (CameraResponder.cpp): a
    // network link without an address listens on the program's listen
    // address at the protocol's service port and transport of the device
    // properties; the program's allow list admits its controllers. A
    // network link frames each request in 'protocol', the protocol of its
    // service; a serial link in the device's serial protocol when that
    // protocol has a device side, else in 'protocol'. An NTCIP responder
    // prepares the NTCIP object table first. 202 for a protocol without a
    // device side; the responder, when given, points to the one started.
    NLX_Status StartResponder(int32_t protocol, NLX_ResponderLink link,
                              NLX_CameraDeviceResponder** started = nullptr);
    NLX_Status SetScriptRun(std::unique_ptr<NLX_CameraScriptRun> script);
    // What a worker task posted for the camera reaches it through: the
    // destruction waits for a task that holds the camera, and the tasks
    // still queued then find none.
    const std::shared_ptr<NLX_CameraTaskLink>& GetTaskLink() const { return m_taskLink; }
    bool IsReadingAnnounced() const { return m_readingAnnounced.load(); }
    void SetReadingAnnounced(bool on) { m_readingAnnounced.store(on); }
    bool IsReadingFinished() const { return m_readingFinished.load(); }
    void SetReadingFinished(bool on) { m_readingFinished.store(on); }
    // For tests and tools: how Connect makes its transports (null restores
    // the default).
    static void SetTransportFactory(NLX_CameraTransportFactory factory);
    // Makes the link of an address through the installed factory and starts
    // it, for a caller that attaches it itself (a transfer that needs
    // another link for a while); nothing is left on failure.
    static NLX_Status StartTransportLink(const NLX_Address& address,
                                         std::unique_ptr<NLX_CameraTransportLink>& out);

    // ---- callback and features
    void SetCallback(NLX_CameraCallback* callback) { m_callback.store(callback); }
    NLX_CameraCallback* GetCallback() const { return m_callback.load(); }
    void NotifySettingChanged(int32_t code);
    void NotifySettingPending(int32_t code);
    // Reports a change of the configuration tree: the object and its property code.
    void NotifyPropertyChanged(NLX_DevicePropertiesBase* object, int32_t code);
    void NotifyOpenState(int32_t state, NLX_Status status);
    bool IsFeatureSupported(int32_t feature) const override;
    void SetFeature(int32_t feature, bool on);
    void ClearFeatures();
    // 0 without responses; with the flag set 310; else 0 unless already 310.
    void InvalidateReading(int32_t feature, NLX_AtomicI32& state) const;
    void ClearStateIfUnsupported(int32_t feature, NLX_AtomicI32& state) const;

    // ---- owned objects (null when their allocation failed)
    NLX_CameraLinkParams* GetLinkParams() const { return m_commParams.get(); }
    NLX_CameraParameters* GetCameraParameters() const { return m_parameters.get(); }
    NLX_DeviceProperties* GetDeviceProperties() const { return m_properties.get(); }
    NLX_DevicePropertiesVideo* GetVideoProperties() const;
    NLX_DeviceOperationsLog* GetOperationsLog() const { return m_operationsLog.get(); }
    NLX_Lock& GetLock() const { return m_lock; }
    NLX_Semaphore& GetSettingSemaphore() { return m_settingSemaphore; }
    NLX_eMessageProtocol GetProtocol() const { return m_protocol.load(); }
    // Stores the protocol the device talks from now on, marks every setting
    // to be read again and raises code 32.
    NLX_Status SetProtocol(NLX_eMessageProtocol protocol);
    // The model record: the camera parameters, whose model field holds the
    // model the device reported (null without them).
    NLX_CameraParameters* GetModelInfo() const { return m_parameters.get(); }

    // Versions (the slots of NLX_MessageDevice), kept under the camera lock.
    // A change of the application version recomputes the feature flags; a
    // change raises 60.
    NLX_Version GetVersion(VersionSlot slot) const override;
    void SetDeviceVersion(VersionSlot slot, const NLX_Version& version, bool notify) override {
        StoreVersion(slot, version, notify);
    }
    NLX_Status SetMode(int32_t mode);
    int32_t GetStartupMode() const { return m_startupMode.load(); }

    // ---- NLX_MessageDevice
    NLX_CameraCommParams* GetCommParams() override { return m_commParams.get(); }
    int32_t GetCameraModel() const override;
    int32_t GetMessageProtocol() const override { return m_protocol; }
    int32_t GetAxisPosition(int32_t axis) const override;
    bool IsPtzWritePending() const override;
    NLX_Status SetAxisTarget(int32_t axis, int32_t position, int32_t target, int32_t code) override;
    NLX_Status ClearAxisTarget(int32_t axis) override;
    void SetPanPosition(int32_t position, bool notify) override;
    void SetTiltPosition(int32_t position, bool notify) override;
    void SetZoomPosition(int32_t position, bool notify) override;
    void ClampPanPosition(int32_t& position) const override;
    void ClampTiltPosition(int32_t& position) const override;
    int32_t GetPanRangeMax() const override;
    int32_t GetTiltRangeMax() const override;
    bool IsCameraPassThroughOn() const override;
    int32_t GetCameraLinkProtocol() const override { return m_cameraLinkProtocol.load(); }
    NLX_Status SetCameraPassThrough(bool on) override;
    uint32_t GetPresetCount() const override;
    std::wstring GetPresetName(uint32_t index) const override;
    void SetPresetName(uint32_t index, const std::wstring& name) override;
    int32_t GetCurrentPresetIndex() const override;
    std::wstring GetZoneText(uint32_t zone) const override;
    bool GetSettingValues(int32_t messageId, std::vector<NLX_Variant>& values) const override;
    void AppendInterfaceValues(int32_t messageId, std::vector<NLX_Variant>& values) const;

    // ---- settings
    NLX_Status ResetAllSettings(int32_t state);
    NLX_CameraSettingRecord& GetSetting(NLX_eCameraSetting setting) { return m_settings[setting]; }
    const NLX_CameraSettingRecord& GetSetting(NLX_eCameraSetting setting) const {
        return m_settings[setting];
    }
    NLX_CameraPresetTable& GetPresets() { return m_presets; }
    NLX_CameraSettingsPresetTable& GetSettingsPresets() { return m_settingsPresets; }
    NLX_CameraIdLineTable& GetIdLines() { return m_idLines; }
    int32_t GetIdLineCount() const;
    NLX_CameraTourTable& GetTours() { return m_tours; }
    NLX_CameraZoneTable& GetZones() { return m_zones; }
    NLX_CameraTextSetting& GetSerialNumber() { return m_serialNumber; }
    NLX_CameraAnalyticsUnit& GetAnalyticsUnit() { return m_analytics; }
    // Texts of the tables, copied under the camera lock; 200 outside the table
    // (zones: outside the sector and privacy-zone ranges); a zone name gives
    // its read state.
    NLX_Status GetPresetNameText(int32_t index, std::wstring& name) const;
    NLX_Status GetZoneName(int32_t index, std::wstring& name) const;
    NLX_Status GetSettingsPresetName(int32_t index, std::wstring& name) const;
    NLX_CameraAxis* GetAxisStates() { return m_parameters ? m_parameters->GetAxes() : nullptr; }

    // ---- the developer tests, through their hook
    // (camera/CameraDeveloperTestHook.h): 105 while it is unfilled.
    NLX_Status RunDeveloperTest(int32_t test, const std::vector<NLX_Variant>* parameters);
    // Stops every test, whatever its device; 0.
    NLX_Status StopDeveloperTests();

    // ---- setting writes: each stores the pending value, marks the write
    // (315) and the readings it changes, and asks the pending-settings walk
    // to run (0 also while the walk is busy)
    NLX_Status SetCameraPower(int32_t value);
    NLX_Status SetHeaterPower(int32_t value);
    NLX_Status SetWiper(int32_t value);
    NLX_Status SetVideoOutput(int32_t value);
    NLX_Status SetPresetVideoMode(int32_t value);
    NLX_Status SetVideoOutputFormat(int32_t value);
    NLX_Status SetDigitalSharpness(int32_t value);
    NLX_Status SetWhiteBalance(int32_t mode);
    NLX_Status SetWhiteBalanceGain(int32_t type, int32_t value);
    NLX_Status SetExposureMode(int32_t mode);
    NLX_Status SetDefogMode(int32_t mode);
    NLX_Status SetHighSensitivityMode(int32_t mode);
    NLX_Status SetWideDynamicRangeMode(int32_t mode);
    NLX_Status SendNorthCommand(int32_t command);
    NLX_Status SetCompassLabel(int32_t value);
    NLX_Status SetPositionLabel(int32_t value);
    NLX_Status SetPresetLabel(int32_t value);
    NLX_Status SetZoneSectorLabel(int32_t value);
    NLX_Status SetIdLineDisplayAtTop(int32_t value);
    NLX_Status SetIdLinesGroupedWithDirection(int32_t value);
    NLX_Status SetIdLineText(int32_t line, const std::wstring& text);
    NLX_Status SetIdLineEnable(int32_t line, int32_t value);
    NLX_Status SetIdLineBlink(int32_t line, int32_t value);
    NLX_Status SetImageStabilization(int32_t value);
    NLX_Status SetEisDuringPanTilt(int32_t value);
    NLX_Status SetZoomDigitalMax(int32_t percent);
    NLX_Status SetMaxAgc(int32_t value);
    NLX_Status SetExposureCompensationMode(int32_t mode);
    NLX_Status SetBacklightCompensationMode(int32_t mode);
    NLX_Status SetShutterSpeed(int32_t value);
    NLX_Status SetSlowShutterMode(int32_t mode);
    NLX_Status SetDayShutterSpeed(int32_t value);
    NLX_Status SetNightShutterSpeed(int32_t value);
    NLX_Status SetDayNightMode(int32_t mode);
    NLX_Status SetIrCutFilterThreshold(int32_t value);
    NLX_Status SendContrastCommand(int32_t command);
    NLX_Status SetLowLightSensitivity(int32_t value);
    NLX_Status SetOnScreenMenuState(int32_t state);
    NLX_Status SendOnScreenMenuCommand(int32_t command);
    NLX_Status SendOnScreenMenuChar(int32_t character);
    NLX_Status SendCameraOverlayCommand(int32_t command);
    NLX_Status SetCameraOverlayReticle(int32_t value);
    NLX_Status SetMaintenanceMode(int32_t value);
    // The panels' pass-through switch (the message-device setter above
    // stores what a sequence learnt and sends nothing).
    NLX_Status WriteCameraPassThrough(bool on);
    NLX_Status RefreshCameraPassThrough();
    // Camera pass-through ended from outside (by the controller it passes
    // through): marked off with nothing sent, then read again.
    NLX_Status ClearCameraPassThrough();
    NLX_Status SetPressureLimits(int32_t first, int32_t second);
    NLX_Status SetZoomSpeed(int32_t value);
    NLX_Status SetZoomSpeedScaled(int32_t value, int32_t minimum, int32_t maximum);
    NLX_Status StartDiagnostics(int32_t option);
    NLX_Status RefreshDiagnostics();
    NLX_Status SetSavedLogOption(uint32_t mask, bool flag);
    NLX_Status SetHardwareOption(uint32_t mask, bool flag);
    NLX_Status SetSavedSensorLogEnabled(bool flag);
    NLX_Status SetSavedSensorLogFlags(int32_t value);
    NLX_Status SetSavedSensorLogFrequencyUnits(int32_t value);
    NLX_Status SetSavedSensorLogFrequencyValue(int32_t value);
    NLX_Status ToggleMotorPower();
    void MarkAnalyticsPreset(int32_t ignored, int32_t preset);
    void MarkAnalyticsPositionLeft(int32_t first, int32_t second);
    // The run is made by the script subsystem; 201 while one is kept.
    NLX_Status StartScript(NLX_DeviceScript* script, std::unique_ptr<NLX_CameraScriptRun> run);
    // Marks the exposure-related readings re-read where readable.
    NLX_Status InvalidateExposureReadings();
    // After a move to a new view: the position, focus and exposure readings.
    void InvalidateMoveReadings();
    // White-balance gain pairs {type, value, write state} and their readings.
    struct WhiteBalanceGainPair {
        NLX_AtomicI32 type{0};
        NLX_AtomicI32 value{0};
        NLX_AtomicI32 writeState{0};
        NLX_AtomicI32 readValue{0};
        NLX_AtomicI32 readState{0};
    };
    WhiteBalanceGainPair& GetRedGain() { return m_redGain; }
    WhiteBalanceGainPair& GetBlueGain() { return m_blueGain; }
    NLX_AtomicI32& GetDiagnosticsListReadState() { return m_diagnosticsListReadState; }

    // ---- setting reads: the value through the out argument, the read
    // state (or 0 where noted) as the result
    int32_t GetIdLinesGroupedWithDirection(uint8_t& value) const;  // 0
    int32_t GetImageStabilization(int32_t& value) const;
    int32_t GetEisDuringPanTilt(uint8_t& value) const;
    int32_t GetMaxAgc(int32_t& value) const;
    int32_t GetShutterSpeed(int32_t& value) const;  // 0
    int32_t GetShutterSpeedReadState() const;
    int32_t GetSlowShutterMode(int32_t& value) const;
    int32_t GetDayShutterSpeed(int32_t& value) const;    // 0
    int32_t GetNightShutterSpeed(int32_t& value) const;  // 0
    int32_t GetDayNightMode(int32_t& value) const;       // 0
    int32_t GetDayNightModeReadState() const;
    int32_t GetIrCutFilterThreshold(int32_t& value) const;
    int32_t GetLowLightSensitivity(int32_t& value) const;  // 0
    int32_t GetExposureCompensationMode(int32_t& value) const;
    int32_t GetBacklightCompensationMode(int32_t& value) const;
    int32_t GetOnScreenMenuState(int32_t& value) const;
    int32_t GetPendingMenuCommand(int32_t& value) const;  // the write state
    int32_t GetCameraOverlayOffsetX(int32_t& value) const;
    int32_t GetCameraOverlayOffsetY(int32_t& value) const;
    int32_t GetCameraOverlayReticle(int32_t& value) const;
    int32_t GetMaintenanceMode(int32_t& value) const;
    int32_t GetPendingMaintenanceMode(int32_t& value) const;  // the write state
    int32_t GetDiagnosticsStatus(int32_t& value) const;
    int32_t GetDiagnosticsResult(int32_t& value) const;
    int32_t GetTestCommandBitsA(int32_t& value) const;
    int32_t GetZoomDigitalMax(int32_t& percent) const;                        // 0
    int32_t GetZoomDigitalMaxRange(int32_t& lowest, int32_t& highest) const;  // 0
    int32_t GetMaxAgcRange(int32_t& minimum, int32_t& maximum) const;         // 0
    int32_t GetGainRangeMin() const;
    int32_t GetGainRangeMax() const;
    int32_t GetGain(int32_t& value) const;
    int32_t GetExposureCompensation(int32_t& value) const;
    int32_t GetContrast(int32_t& value) const;
    int32_t GetZoomMagnification() const;
    static int32_t GetZoomMagnificationMin() { return 100; }
    int32_t GetZoomOpticalMax() const;
    int32_t GetZoomSpeedDefault() const;
    int32_t GetFocusSpeedDefault() const;
    // The iris axis' default speed.
    int32_t GetIrisSpeed() const;
    int32_t MapZoomSpeedDefault(int32_t low, int32_t high) const;
    // Stores the speed of the range low..high as the zoom's default speed,
    // on 1..0xFFFF (0 at or below low, 0xFFFF at or above high).
    void SetZoomSpeedDefault(int32_t speed, int32_t low, int32_t high);
    static int32_t GetLabelCapacity() { return 255; }
    void SetVideoInterfaceVersion(const NLX_Version& version, bool notify);
    void SetCameraInterfaceVersion(const NLX_Version& version, bool notify);
    void SetInternalCameraVersion(const NLX_Version& version, bool notify);
    // 0 when the queued task of the key was rescheduled or removed; 104 when
    // there is no such task, no thread, or (reschedule) the queue stops.
    NLX_Status RescheduleDelayedTask(uintptr_t key, uint32_t delayMs);
    NLX_Status CancelDelayedTask(uintptr_t key);

    // ---- motion, presets, tours and zones
    struct AxisCommand {
        int32_t axis;
        int32_t command;
        int32_t speed;
        int32_t position;
    };
    NLX_Status SetAxisCommands(const AxisCommand* commands, size_t count);
    NLX_Status SetAxisCommand(int32_t axis, int32_t command, int32_t speed, int32_t position);
    NLX_Status SetZoomFromSlider(int32_t slider);
    NLX_Status SavePresetNamed(int32_t index, const std::wstring* name);
    NLX_Status SavePreset(int32_t index);
    NLX_Status SavePresetWithName(int32_t index, const std::wstring& name);
    NLX_Status GotoPreset(int32_t index);
    // Named apart from the message-device setter, which stores a name a
    // sequence read and marks nothing.
    NLX_Status WritePresetName(int32_t index, const std::wstring& name);
    NLX_Status RestorePresetName(int32_t index);
    // Marks the name for reading again (the walk asks the device); 200
    // outside the presets.
    NLX_Status ReadPresetName(int32_t index) { return RestorePresetName(index); }
    NLX_Status SaveCameraPreset(int32_t index);
    NLX_Status RecallCameraPreset(int32_t index);
    NLX_Status ResetCameraPreset(int32_t index);
    NLX_Status DeleteZone(int32_t index);
    NLX_Status SetZoneLeftLimit(int32_t index);
    NLX_Status SetZoneRightLimit(int32_t index);
    NLX_Status SetPrivacyZoneEnabled(int32_t index, uint8_t enabled);
    NLX_Status SetSectorEnabled(int32_t index, uint8_t enabled);
    NLX_Status SetZoneName(int32_t index, const std::wstring& name);
    NLX_Status StartTour(int32_t index);
    NLX_Status StopTour(int32_t index);
    NLX_Status SetTour(int32_t index, int32_t count, const NLX_CameraTourEntry* entries);
    NLX_Status ClearTour(int32_t index);
    NLX_Status EndTourEdit(int32_t index);
    NLX_Status HoldActivityRecording();
    NLX_Status ResumeActivityRecording();
    void RecordMotionActivity();
    uint64_t GetLastMotionTime() const { return m_lastMotionUs.load(); }

    // ---- position list and reading marks
    NLX_Status SendPositionList();
    NLX_Status MarkExposureReadingsInProgress();
    NLX_Status UnmarkExposureReadingsInProgress();
    NLX_Status SetCurrentPreset(int32_t index, int32_t state);
    NLX_Status ClearCurrentPreset(int32_t state);
    NLX_Status ResetCurrentPreset() { return ClearCurrentPreset(NLX_STATUS_OK); }
    NLX_Status SetPresetNameWriteState(int32_t index, int32_t state);
    NLX_Status InvalidateMenuStateAfterMove();
    NLX_Status DecrementDelayedReads();

    // ---- area move and tour editing
    struct AreaPtz {
        int32_t left;
        int32_t top;
        int32_t right;
        int32_t bottom;
        std::wstring profileToken;
    };
    // The device frames the rectangle of the profile's picture.
    NLX_Status SendAreaPtz(const AreaPtz& area);
    NLX_Status BeginTourEdit(int32_t index);
    NLX_Status AddTourEntry(int32_t preset, int32_t dwell);

    // ---- values the NTCIP device side reports and keeps (CameraDeviceValues.cpp)
    int32_t GetLastGotoPreset() const { return m_presets.lastGoneTo.load(); }
    int32_t GetLastStoredPreset() const { return m_presets.lastSaved.load(); }
    // The value of a camera power write still pending; 108 when none is.
    NLX_Status GetCameraPowerPending(int32_t& value) const;
    // The on-screen menu command sent last (0 before any).
    int32_t GetLastMenuCommand() const;
    int32_t GetTrueNorthOffset() const { return m_trueNorthOffset.load(); }
    // Hundredths of a degree 0..35999, or 65535 for none; 200 otherwise.
    NLX_Status SetTrueNorthOffset(int32_t offset);
    // The top of the iris range.
    int32_t GetIrisLimit() const;
    void GetWasherFluidThresholds(int32_t& low, int32_t& high) const;
    // Each 0..255, else 200.
    NLX_Status SetWasherFluidThresholds(int32_t low, int32_t high);
    int32_t GetWasherFluidLevel() const { return m_washerFluidLevel.load(); }
    static constexpr int32_t kAlarmLabelCount = 7;
    // The label byte of alarm 0..6; 200 outside.
    NLX_Status GetAlarmLabel(int32_t alarm, uint8_t& label) const;
    NLX_Status SetAlarmLabel(int32_t alarm, uint8_t label);
    // Whether an overlay text object is shown (its enabled byte).
    NLX_Status GetOverlayVisible(int32_t deviceIndex, bool& visible) const;
    NLX_Status SetOverlayVisible(int32_t deviceIndex, const NLX_OverlayTextStyle* style,
                                 bool visible, bool notify);

    // ---- overlay texts by device index (CameraOverlay.cpp) and what the
    // panels, scripts and answerers show (CameraDisplay.cpp)
    // 0 with null when there is no overlay group; 108 (untraced) when it has
    // no text object for the index.
    NLX_Status FindOverlayTextObject(int32_t deviceIndex,
                                     NLX_VideoOverlayObjectText*& object) const;
    NLX_Status GetOverlayObjectColor(int32_t deviceIndex, NLX_Color& color) const;
    NLX_Status GetOverlayTextEnabled(int32_t deviceIndex, uint8_t& enabled) const;
    NLX_Status GetOverlayText(int32_t deviceIndex, std::wstring& text) const;
    NLX_Status HasOverlayText(int32_t deviceIndex, bool& has) const;
    // The area in the units of a frame of the given size.
    NLX_Status GetOverlayArea(int32_t deviceIndex, const NLX_FontSize& frame,
                              NLX_OverlayArea& area) const;
    // A new text object is shown on the outputs and added to the overlay
    // group; the style may be null.
    NLX_Status GetOrCreateOverlayText(int32_t deviceIndex, const NLX_OverlayTextStyle* style,
                                      NLX_VideoOverlayObjectText*& object, bool* created);
    NLX_Status SetOverlayText(int32_t deviceIndex, const NLX_OverlayTextStyle* style,
                              const std::wstring& text, bool notify);
    // The area is given, and handed back clamped, in the units of the frame.
    NLX_Status SetOverlayArea(int32_t deviceIndex, const NLX_OverlayTextStyle* style,
                              const NLX_FontSize& frame, NLX_OverlayArea& area, bool notify);
    NLX_Status SetOverlayColor(int32_t deviceIndex, const NLX_OverlayTextStyle* style,
                               const NLX_Color& color, bool notify);
    NLX_Status SetOverlayTextEnabled(int32_t deviceIndex, const NLX_OverlayTextStyle* style,
                                     uint8_t enabled, bool notify);
    NLX_Status ApplyOverlayTextStyle(const NLX_OverlayTextStyle* style,
                                     NLX_VideoOverlayObjectText& object) const;
    // After overlay object 'index' was deleted: no output or quad cell shows
    // it and the later ids move down.
    NLX_Status RemoveOverlayObjectFromOutputs(NLX_DevicePropertiesVideo* video, int32_t index);
    // After the object was added to the overlay group: every output and quad
    // cell lists it (with show, one that shows all objects is left alone).
    // 102 without video properties, 200 when the group does not hold it.
    NLX_Status AddOverlayObjectIndex(NLX_DevicePropertiesVideo* video,
                                     const NLX_VideoOverlayObject* object, bool show);
    // "Shown" values: the pending value and the write state while a write
    // is pending, else the value read and the read state.
    int32_t GetCameraPowerShown(int32_t& value) const;
    int32_t GetImageStabilizationShown(int32_t& value) const;
    int32_t GetCompassLabel(int32_t& value) const;
    int32_t GetPositionLabel(int32_t& value) const;
    int32_t GetPresetLabel(int32_t& value) const;
    int32_t GetZoneSectorLabel(int32_t& value) const;
    // The count clamped to 16 (logged); the count's read state.
    int32_t GetIdLineCount(int32_t& count) const;
    // The name's read state; 200 outside the table or the model's count.
    NLX_Status GetPresetName(int32_t index, std::wstring& name) const;
    NLX_Status GetCameraPresetName(int32_t index, std::wstring& name) const;
    struct IdLineRecord {
        int32_t index = 0;
        uint8_t enabled = 0;
        uint8_t blink = 0;
        std::wstring text;
        uint8_t blinkCapable = 0;
    };
    NLX_Status GetIdLine(IdLineRecord& line) const;
    NLX_Status GetIdLineText(int32_t index, std::wstring& text) const;
    struct FactoryTestSettings {
        bool enabled = false;
        int32_t value = 0;
        NLX_TimespanUnitValue span;
    };
    NLX_Status GetFactoryTestSettings(FactoryTestSettings& settings) const;
    // The options as they will stand: a write still pending gives its value.
    // The interval stays cleared while its units or value are out of range.
    // Returns the enabled flag's read state.
    int32_t GetSavedSensorLog(NLX_SavedSensorLogSettings& settings) const;
    NLX_Status ClearDiagnosticsList();
    NLX_Status ClearAnalyticsObjectList();
    NLX_Status SetAnalyticsVersion(const NLX_Version& version, const std::wstring& text1,
                                   const std::wstring& text2);
    NLX_Status SetVideoOutputEnabled(NLX_DevicePropertiesVideoOutput& output, bool enabled);
    NLX_Status ApplyVideoOptionFlags(NLX_DevicePropertiesVideo& video, uint32_t flags);
    NLX_Status AddDeviceScopes(const std::vector<std::wstring>& texts);
    NLX_Status ReplaceDeviceScopes(const std::vector<std::wstring>& texts);
    // Only a network source takes the password, kept under the device's GUID.
    NLX_Status SetNetworkSourcePassword(NLX_DevicePropertiesVideoSource& source,
                                        const std::wstring& password);
    // The camera's entry of a diagnostics index (0 to 100), made on first
    // use; 200 for another index, 101 when it cannot be made. The entry
    // lives until the list is cleared: fill it under the camera lock.
    NLX_Status GetDiagnosticState(NLX_DiagnosticState*& state, int32_t index);
    // Appends a copy of every entry in order (null stays null); the caller
    // owns the copies. 101 when one cannot be made, with the copies so far.
    NLX_Status CopyDiagnosticsList(std::vector<std::unique_ptr<NLX_DiagnosticState>>& list) const;

    // ---- accessors, small stores and direct sends (CameraAccessors.cpp)
    int32_t GetDeviceMode() const { return m_settings[NLX_CS_DeviceMode].value.load(); }
    // The pending value while the write is under way.
    int32_t GetFocusAutoEnabled() const;
    int32_t GetIrisAutoEnabled() const;
    int32_t GetPanPosition() const { return GetAxisPosition(NLX_CameraParameters::kPan); }
    int32_t GetTiltPosition() const { return GetAxisPosition(NLX_CameraParameters::kTilt); }
    int32_t GetBrightness() const { return GetAxisPosition(NLX_CameraParameters::kBrightness); }
    int32_t GetBrightnessReadState() const;
    int32_t GetPanRangeMin() const;
    int32_t GetTiltRangeMin() const;
    int32_t GetBrightnessRangeMin() const;
    int32_t GetBrightnessRangeMax() const;
    int32_t GetWhiteBalanceRedGainMin() const;
    int32_t GetWhiteBalanceRedGainMax() const;
    int32_t GetWhiteBalanceBlueGainMin() const;
    int32_t GetWhiteBalanceBlueGainMax() const;
    // The value through the out argument, the read state as the result.
    int32_t GetBootMode(int32_t& value) const;
    int32_t GetInvertFlip(int32_t& value) const;
    int32_t GetPanTiltSpeedMode(int32_t& value) const;
    int32_t GetTiltLimitMode(int32_t& value) const;
    int32_t GetIdleAction(int32_t& value) const;
    int32_t GetIdleTimeout(int32_t& value) const;
    int32_t GetIdleIndex(int32_t& value) const;
    int32_t GetIdleState(int32_t& value) const;
    int32_t GetIdleTime(int32_t& value) const;
    int32_t GetCommProtocol(int32_t& value) const;
    int32_t GetIris(int32_t& value) const;
    int32_t GetCameraPower(int32_t& value) const;
    int32_t GetHeaterPower(int32_t& value) const;
    int32_t GetVideoOutput(int32_t& value) const;
    int32_t GetPresetVideoMode(int32_t& value) const;
    int32_t GetVideoOutputFormat(int32_t& value) const;
    int32_t GetExposureMode(int32_t& value) const;
    int32_t GetHighSensitivityMode(int32_t& value) const;
    int32_t GetWideDynamicRangeMode(int32_t& value) const;
    int32_t GetTubeHumidity(int32_t& value) const;
    int32_t GetBaseAmbientTemperature(int32_t& value) const;
    int32_t GetBaseCpuTemperature(int32_t& value) const;
    int32_t GetVoltage(int32_t& value) const;
    int32_t GetPower(int32_t& value) const;
    int32_t GetBaseHumidity(int32_t& value) const;
    int32_t GetTubeAccelerometerX(int32_t& value) const;
    int32_t GetTubeAccelerometerY(int32_t& value) const;
    int32_t GetTubeAccelerometerZ(int32_t& value) const;
    int32_t GetDefogMode(int32_t& value) const;  // under the camera lock
    // These return 0.
    int32_t GetInternalTemperature(int32_t& value) const;
    int32_t GetInternalPressure(int32_t& value) const;
    int32_t GetWiper(int32_t& value) const;
    int32_t GetWhiteBalanceGains(int32_t& red, int32_t& blue) const;
    int32_t GetWhiteBalancePendingGains(int32_t& red, int32_t& blue) const;
    int32_t GetTemperatureLimits(int32_t& low, int32_t& high) const;
    int32_t GetPressureLimits(int32_t& low, int32_t& high) const;
    int32_t GetIdLineAtTop(int32_t& value) const;
    // The line's enabled byte with its read state; 200 outside the lines.
    int32_t GetIdLineEnable(int32_t index, uint8_t& enabled) const;
    int32_t GetCompassSector(int32_t mode, int32_t& sector) const;
    int32_t GetCameraPowerReadState() const {
        return m_settings[NLX_CS_CameraPower].readState.load();
    }
    int32_t GetWhiteBalanceRedGainReadState() const { return m_redGain.readState.load(); }
    int32_t GetWhiteBalanceBlueGainReadState() const { return m_blueGain.readState.load(); }
    int32_t GetExposureModeReadState() const {
        return m_settings[NLX_CS_ExposureMode].readState.load();
    }
    int32_t GetNorthPosition() const { return m_northPosition.load(); }
    int32_t GetCameraPresetCount() const { return m_settingsPresets.count.load(); }
    // Save before go-to before name; 200 for a bad index.
    int32_t GetPresetWriteState(int32_t index) const;
    int32_t GetPresetNameReadState(int32_t index) const;
    NLX_Status GetSectorEnabled(int32_t index, uint8_t& enabled) const;
    NLX_Status GetPrivacyZoneEnabled(int32_t index, uint8_t& enabled) const;
    // 'count' in: room in 'entries'; out: the entries copied.
    NLX_Status GetTour(int32_t index, int32_t& count, NLX_CameraTourEntry* entries) const;
    NLX_Status SetVideoOutputFormatValue(int32_t value);
    NLX_Status SetDeviceMode(int32_t mode);
    NLX_Status SetIdleStatus(int32_t idleState, int32_t idleTime);
    NLX_Status SetNorthPosition(int32_t pan);
    NLX_Status SetTemperatureLimits(int32_t low, int32_t high);
    // Values the device-side answerers keep between requests (1..7).
    void SetResponderValue(int32_t slot, int32_t value);
    int32_t GetResponderValue(int32_t slot) const;
    void SetResponderPair(int32_t a, int32_t b);
    void GetResponderPair(int32_t& a, int32_t& b) const;
    bool IsPanTiltZoomWritePending() const;
    void FindPendingPreset();
    NLX_Status GetDeviceGuid(NLX_Guid& guid) const override;
    NLX_MacAddress GetMacAddress() const override;
    NLX_DevicePropertiesServers* GetServers() const override;
    const NLX_VideoOverlayCamera* GetVideoOverlayCamera() const override { return &m_overlayView; }
    // The device's uptime as last read (0 before a read).
    int64_t GetUptimeMilliseconds() const { return m_uptime.load(); }
    NLX_Status SetMacAddress(const NLX_MacAddress& mac);
    // The model description text that the model get (or the learn) found,
    // kept under the camera lock.
    void SetModelDescription(const std::wstring& text);
    std::wstring GetModelDescription() const;
    void NotifyVersionsChanged() { NotifySettingChanged(60); }
    void NotifyScriptState(NLX_DeviceScript* script, int32_t state);
    void SetFeatures(std::initializer_list<int32_t> features);
    void ClearFeatures(std::initializer_list<int32_t> features);
    // Sends outside the walk: one message, run at once.
    NLX_Status ReadModel();
    NLX_Status ReadDefaults();
    // What a camera block cannot report, stored as read (CameraBlockDefaults.cpp):
    // a Sony VISCA block's ranges by model, a Hitachi block's fixed values.
    // 102 without camera parameters.
    NLX_Status ApplySonyDefaults();
    NLX_Status ApplyHitachi454RDefaults();
    // What a device behind the maker's CAN bridge cannot report, stored as
    // read: the boards' fixed ranges, no zones, ID lines or presets, and the
    // block camera's ranges by its type. 102 without camera parameters.
    NLX_Status SetKvxCanDefaults();
    // What the serial protocols without readings cannot report, stored as
    // read; one routine over a row per protocol (CameraSerialDefaults.cpp).
    // 102 without camera parameters.
    NLX_Status ApplyDiamondDefaults();
    NLX_Status ApplyJavelinDefaults();
    NLX_Status ApplyFastDefaults();
    NLX_Status ApplyPassThroughDefaults();
    struct SerialDefaults;  // a protocol's row
    NLX_Status ReadDeviceTime();
    NLX_Status ReadUptime();
    NLX_Status ReadTrackingInfo();
    NLX_Status WriteSerialNumber();
    NLX_Status SendCommProtocol(int32_t protocol);
    NLX_Status SendMultiDropId(int32_t id);
    NLX_Status SavePowerOnDefault();
    NLX_Status RecallPowerOnDefault();
    NLX_Status ResetSettings(int32_t resetType);
    NLX_Status SendRead(NLX_AtomicI32& state, int32_t messageId);
    NLX_Status SendWhiteBalanceMode();
    NLX_Status SendWhiteBalanceGains();
    struct SerialSettings {
        int32_t protocol = 0;
        int32_t baudRate = 0;
        int32_t mode = 0;
        uint8_t receiveTermination = 0;
        uint8_t transmitTermination = 0;
        uint8_t expectResponse = 0;
        int32_t multiDropId = 0;
    };
    struct IpSettings {
        int32_t configMode = 0;
        std::wstring address;
        std::wstring netmask;
        std::wstring gateway;
        int32_t mtu = 0;
    };
    NLX_Status TestApplySerialSettings(const SerialSettings& settings);
    NLX_Status TestApplyIpSettings(const IpSettings& settings);
    NLX_Status TestApplyConfigSetupState(int32_t state, bool flag);
    NLX_Status ApplyVideoOutputSettings();
    NLX_Status ApplyVideoSourceSettings();
    NLX_Status SaveSettingsToFlash(int32_t option);
    // Kinds 0 and 2 carry the argument; kind 1 (removal of an output) the id
    // of the output at that index among all outputs, displays counted; kind 3
    // (removal of a source) the id of the source at that index; 200 past them.
    NLX_Status SendVideoEditCommand(int32_t kind, int32_t argument);
    // Forwarded to the device properties; a missing group gives false, 0
    // or nothing.
    bool IsVideoOutputEnabled(const NLX_DevicePropertiesVideoOutput& output) const;
    uint32_t GetVideoOutputCount(int32_t outputType) const;
    void GetPeriodicPtzInit(bool& enabled, NLX_Timestamp& time) const;
    bool IsAnalyticsEnabled() const;
    // The entry at the index, a new one at the list's count; 200 beyond.
    NLX_Status CreateMetadataConfiguration(NLX_DevicePropertiesMetadataConfig*& out, int32_t index);
    NLX_Status CreatePtzConfiguration(NLX_DevicePropertiesPtzConfig*& out, int32_t index);
    NLX_Status CreateServer(NLX_DevicePropertiesServerConfig*& out, int32_t index);
    // Before the lists are read again from the device.
    NLX_Status DeleteAllMetadataConfigurations();
    NLX_Status DeleteAllPtzConfigurations();
    NLX_Status DeleteAllServers();
    std::wstring GetPtzConfigurationText(int32_t index) const;
    // The device's tasks, trigger sets, action lists or video sources were read.
    void NotifyTasksRead();
    void NotifyTriggerSetsRead();
    void NotifyActionListsRead();
    void NotifyVideoSourcesRead();
    NLX_BufferRam* GetConfigurationBackup() const { return m_configBackup.get(); }
    // Mode writes: the pending value, write 315, the reading marked where
    // readable, then the walk (a busy walk counts as success).
    NLX_Status SetBootMode(int32_t mode);
    NLX_Status SetInvertFlip(int32_t value);
    NLX_Status SetPanTiltSpeedMode(int32_t mode);
    NLX_Status SetTiltLimitMode(int32_t mode);
    NLX_Status SetIdleAction(int32_t action);
    NLX_Status SetIdleTimeout(int32_t timeout);
    NLX_Status SetIdleIndex(int32_t index);
    NLX_Status SetFocusAutoEnabled(int32_t on);
    NLX_Status SetIrisAutoEnabled(int32_t on);
    NLX_Status SetSerialNumber(const std::wstring& text);
    // The serial number as the device reports it (read state 0, code 28);
    // SetSerialNumber is the user's write.
    void SetSerialNumberRead(const std::wstring& text);
    std::wstring GetSerialNumberRead() const;
    // The device's clock as a properties read found it, under the camera
    // lock: its time, its start time and its uptime in milliseconds.
    void SetDeviceTimeRead(const NLX_Timestamp& time);
    NLX_Timestamp GetDeviceTimeRead() const;
    void SetDeviceStartTime(const NLX_Timestamp& time);
    NLX_Timestamp GetDeviceStartTime() const;
    void SetUptimeMs(int64_t milliseconds) { m_uptime = milliseconds; }
    int64_t GetUptimeMs() const { return m_uptime.load(); }
    // The time of the last communication with the device, as the caller
    // keeps it (local time), under the camera lock; unset at first.
    void SetLastCommTime(const NLX_Timestamp& time);
    NLX_Timestamp GetLastCommTime() const;
    NLX_Status SetIrCorrectionType(int32_t type);
    // The IR-correction type the device reported, and its read state (310
    // without camera parameters).
    int32_t GetIrCorrectionType(int32_t& type) const;
    // One delete after another, from the first to the last index.
    NLX_Status DeleteAllSectors();
    NLX_Status DeleteAllPrivacyZones();
    NLX_Status SetAxisCommandList(const std::vector<AxisCommand>& list);
    // 'values' holds count groups of {axis, command, speed, position}.
    NLX_Status SetAxisCommandsV(size_t count, const int32_t* values);

    // ---- model-dependent choice and option lists
    NLX_Status GetVideoOutputFormatChoices(std::vector<int32_t>& list) const;
    NLX_Status GetImageStabilizationChoices(std::vector<int32_t>& list) const;
    NLX_Status GetWideDynamicRangeChoices(std::vector<int32_t>& list) const;
    NLX_Status GetDefogChoices(std::vector<int32_t>& list) const;
    NLX_Status GetExposureOptions(NLX_ExposureOptions& options) const;
    NLX_Status GetWhiteBalanceOptions(std::vector<NLX_WhiteBalanceOption>& list) const;

    // ---- zoom scale
    NLX_Status ClampZoomMagnification(int32_t& magnification) const;
    int32_t ZoomToLogScale(int32_t magnification, bool clamp) const;
    int32_t LogScaleToZoom(int32_t slider, bool clamp) const;
    int32_t GetZoomLogPosition() const;
    int32_t GetZoomLogMin() const;
    int32_t GetZoomLogMax() const;
    int32_t GetZoomLogOpticalMax() const;
    static int32_t GetZoomLogDoublingStep();
    int32_t ScaleZoomSpeed(int32_t value, int32_t low, int32_t high);
    // Optical maximum x digital maximum / 100.
    int32_t GetZoomMagnificationMax() const override;

    // ---- the configuration tree (CameraDeviceProps.cpp); its edits are
    // the property setters' (CameraPropertySetters.h)
    NLX_CameraPropertySetters& GetPropertySetters() { return m_propertySetters; }
    std::wstring GetVideoProfileId(uint32_t index) const;
    std::wstring GetVideoSourceId(uint32_t index) const;
    std::wstring GetVideoEncoderId(uint32_t index) const;
    std::wstring GetVideoDisplayId(uint32_t index) const;
    // The id of the PTZ configuration at the index; empty past the end.
    std::wstring GetPtzId(uint32_t index) const;
    uint32_t GetVideoProfileCount() const;
    uint32_t GetVideoSourceCount() const;
    std::wstring GetMediaProfileName(const std::wstring& id) const;
    std::wstring GetVideoSourceName(const std::wstring& id) const;
    std::wstring GetVideoEncoderName(const std::wstring& id) const;
    std::wstring GetVideoDisplayName(const std::wstring& id) const;
    std::wstring GetPtzConfigName(const std::wstring& id) const;
    std::wstring GetMetadataConfigName(const std::wstring& id) const;
    // The set-video-processor action's parts: the profile, source or output
    // of the id is handed with the change set to the owner; a missing one is
    // traced (102 for a profile, the lookup's status otherwise).
    void ApplyVideoProfileChanges(const std::wstring& id,
                                  const NLX_VideoProcessorChangeSetParams& changes) override;
    void ApplyVideoSourceChanges(const std::wstring& id,
                                 const NLX_VideoProcessorChangeSetParams& changes) override;
    void ApplyVideoOutputChanges(const std::wstring& id,
                                 const NLX_VideoProcessorChangeSetParams& changes) override;
    // Null when its allocation failed.
    NLX_DevicePropertiesSecurity* GetDevicePropertiesSecurity() const { return m_security.get(); }

    // ---- configuration element, boot strings, files, script and reboot
    // (CameraConfiguration.cpp, CameraFiles.cpp). A completion callback is
    // the four values of NLX_Message::SetCallback.
    // One boot-argument string for the model and the device properties.
    NLX_Status BuildBootArguments(std::wstring& text, bool console, bool dhcp) const;
    // The device configuration as a flash image, rewound for reading.
    NLX_Status BuildConfigurationImage(NLX_BufferRam& out);
    NLX_Status SendConfiguration(NLX_MessageCallback* callback, void* context,
                                 uint32_t reportInterval, int32_t progressStep);
    NLX_Status InstallFiles(class NLX_SoftwareInstallParameters& parameters,
                            NLX_MessageCallback* callback, void* context, uint32_t reportInterval,
                            int32_t progressStep);
    // The install message owns the buffers handed to it as arguments.
    NLX_Status SendFiles(class NLX_SoftwareInstallParameters& parameters,
                         NLX_MessageCallback* callback, void* context, uint32_t reportInterval,
                         int32_t progressStep);
    NLX_Status InstallFile(int32_t type, std::unique_ptr<NLX_Buffer> buffer,
                           NLX_MessageCallback* callback, void* context, uint32_t reportInterval,
                           int32_t progressStep);
    NLX_Status EraseFiles(int32_t type, NLX_MessageCallback* callback, void* context,
                          uint32_t reportInterval, int32_t progressStep);
    NLX_Status ReadFileBuffer(int32_t type, const std::vector<NLX_Variant>& values,
                              NLX_MessageCallback* callback, void* context, uint32_t reportInterval,
                              int32_t progressStep);
    // "Read Configuration" and "Refresh Log": device file 72, or 73 with the
    // log type (1 the recent entries, 2 the persistent ones; else 200).
    NLX_Status ReadDeviceConfiguration(NLX_MessageCallback* callback, void* context);
    NLX_Status ReadDeviceLog(int32_t logType, NLX_MessageCallback* callback, void* context);
    NLX_Status SendConsoleCommand(const std::wstring& text);
    NLX_Status SetDeviceTime(const NLX_Timestamp& time);
    NLX_Status SetConfigBackupBuffer(std::unique_ptr<NLX_BufferRam> buffer);
    NLX_BufferRam* GetConfigBackupBuffer() const;
    // Waits for the script without holding the camera lock.
    NLX_Status StopScript(int timeoutMs);
    NLX_Status OnScriptRunFinished(NLX_CameraScriptRun* run);
    NLX_Status Reboot(const std::wstring& requester, int32_t delayMs);
    bool IsRebooting() const { return m_rebooting.load(); }
    void SetRebooting() { m_rebooting = true; }
    uint32_t GetBootId() const { return static_cast<uint32_t>(m_bootId.load()); }

    // ---- NLX_CameraActionTarget (CameraActions.cpp; the activity hold and
    // the white-balance setters above serve it as they are)
    NLX_Status GetCurrentPresetIndex(int32_t& index) override;
    NLX_Status GotoPreset(uint32_t index) override;
    bool IsTourRunning(uint32_t index) override;
    NLX_Status StartTour(uint32_t index) override;
    NLX_Status StopAllTours() override;
    NLX_Status GetWhiteBalance(int32_t& mode) override;
    NLX_Status GetExposureSetting(NLX_eExposureSetting setting, int32_t& value) override;
    NLX_Status SetExposureSetting(NLX_eExposureSetting setting, int32_t value) override;
    NLX_Status SetAxisCommands(const NLX_CameraAxisCommand* commands, size_t count) override;
    // Message 229; the device mode is read again after the restart.
    NLX_Status SendReset(const std::wstring& requester, bool flag) override;

    // ---- pending-settings walk (CameraWalk.cpp)
    // Only for the holder of the setting semaphore: starts the message of
    // the first setting that needs one (the semaphore stays held) or
    // releases the semaphore.
    NLX_Status ServicePendingSettings();
    // Tries the semaphore without waiting; a busy walk counts as success.
    NLX_Status TryServicePendingSettings();
    // A delayed re-read is due (delay-queue thread).
    NLX_Status CompleteDelayedRead(NLX_AtomicI32* readState, bool counted);
    bool IsRefreshPending() const { return m_refreshPending.load(); }
    int32_t GetDelayedReadCount() const { return m_delayedReads.load(); }

    // ---- reply helpers (CameraResponse.cpp)
    NLX_Status CompleteWrite(NLX_AtomicI32& writeState, NLX_Message& message);
    void AfterWrite(NLX_Message* message, NLX_AtomicI32& writeState, NLX_AtomicI32& readState);
    NLX_Status StoreReplyInt(NLX_AtomicI32& readState, NLX_AtomicI32& value, NLX_Message& message,
                             int32_t code);
    NLX_Status StoreReplyRange(NLX_CameraRange& range, NLX_Message& message, int32_t code);
    NLX_Status QueueDelayedRead(NLX_AtomicI32& readState, uint32_t delayMs);
    // A reading that needs one (310, 313) is read again after the usual delay.
    void RereadLater(NLX_AtomicI32& readState);
    // The read state a reply value's status gives: "not yet" (310, 311,
    // 313) is 310 without a code, else 313 with a delayed re-read.
    void StoreValueStatus(NLX_AtomicI32& readState, NLX_Status valueStatus, int32_t code);
    int32_t GetConsecutiveTimeouts() const { return m_consecutiveTimeouts.load(); }

    // ---- special replies: the handler of the message table's row
    // (CameraMessages.cpp), under the camera lock. 'handled' false for a
    // plain reply.
    NLX_Status HandleSpecialReply(NLX_Message& message, bool& handled);
    // Kept for display: index 0 and 1 are words 1 and 2 of the video
    // interface reply, index 2 word 1 of the internal camera reply.
    int32_t GetInterfaceWord(int32_t index) const {
        return index >= 0 && index < 3 ? m_interfaceWords[index].load() : 0;
    }
    std::wstring GetCameraInterfacePartNumber() const;

    // ---- refresh (CameraRefresh.cpp), the outgoing queue and the list
    // steps of the walk (CameraWalkLists.cpp)
    // Marks groups for reading again by mode (0 normal, 1 full with the
    // model, 2 partial, 3 sensors, 4 analytics unit) and starts the walk.
    NLX_Status Refresh(int32_t mode);
    // Refresh, then tells the device (message 233).
    NLX_Status SendRefresh(int32_t mode);
    void MarkCameraParametersForRead();
    // A ready-made message, sent before any setting; the replace-queued
    // mark aborts what still waits.
    // The replace-queued mark is passed by the caller (the relay).
    NLX_Status QueueMessage(NLX_Message* message, bool replaceQueued = false);
    // A request from outside; one marked to supersede the queue completes
    // every request still waiting with 107 first.
    NLX_Status QueueRequest(NLX_Message* message);
    size_t GetQueuedMessageCount() const;
    // Set by the reboot operations: a reset reply that fails is expected.
    void SetRebootInProgress(bool on) { m_rebootInProgress.store(on); }
    // Reply helpers shared with the setting operations.
    enum class TextTable { kPresets, kIdLines, kZones };
    // 'boolean' stores any non-zero value as 1.
    NLX_Status StoreReplyItem(size_t item, NLX_AtomicI32& readState, NLX_AtomicI32& value,
                              NLX_AtomicI32& writeState, NLX_Message& message, bool notify,
                              int32_t code, bool boolean = false);
    NLX_Status StoreReplyTextEntry(TextTable table, NLX_AtomicI32& groupReadState,
                                   NLX_Message& message, int32_t code);
    void CompleteExposureWrites(NLX_Message* message);
    void RereadIdleStatus();
    void DropAxisMovesInMenu();
    void RequeueAxisWrites();

  protected:
    NLX_Camera(int32_t model, NLX_eMessageProtocol protocol);
    void SetCameraParameters(std::unique_ptr<NLX_CameraParameters> parameters);
    // Leaves the camera as a failed allocation of its configuration does;
    // only a derived class (a test's) can reach it.
    void DropDeviceProperties();
    // The destructor guard: every class that overrides an operation a thread
    // or a completion may call makes this the first step of its destructor.
    // Stops the responders, the script, the delay queue and whatever was
    // parked, cancels the messages and waits until no completion runs, each
    // for as long as it takes; only the first call does anything.
    void StopForDestruction();

  private:
    // The device account the configuration keeps (the one the live video
    // logs in with) goes to the link's HTTP messages; without one the link
    // keeps its own. Under the camera lock.
    void TakeHttpAccount();
    NLX_Status ApplySerialDefaults(const SerialDefaults& row);
    void ApplySerialIdLines(const SerialDefaults& row);
    // ---- refresh, the outgoing queue and the walk's list steps
    void ApplyRefreshDefaults(int32_t mode);
    NLX_Status WalkQueuedMessage();
    NLX_Status WalkDiagnostics();
    NLX_Status WalkPositionWait();
    NLX_Status WalkPresetWrites();
    NLX_Status WalkAnalyticsWrites();
    NLX_Status WalkCameraPresets();
    NLX_Status WalkWhiteBalanceGains();
    NLX_Status WalkIdLineWrites();
    NLX_Status WalkIdLineReads();
    NLX_Status WalkPresetNames();
    NLX_Status WalkZoneReads();
    NLX_Status WalkTours();
    NLX_Status WalkZoneOperations();
    NLX_Status WalkAnalyticsReads();
    NLX_Status WalkPositionRead(int32_t readId, int32_t axis);
    NLX_Status PositionListTimedOut(bool& process);
    void ContinueWalk();
    NLX_Status WalkListStep(int32_t step);
    NLX_Status StartProtocolMessage(int32_t protocol, int32_t messageId,
                                    const std::vector<uint32_t>& args, const std::wstring* text);
    NLX_Status StartTaken(NLX_Message* message);
    // Who a child belongs to: the walk passes its semaphore on through its
    // own messages only; a direct send completes beside it.
    enum class ChildRole { kDirect, kWalk };
    // Adds a message built with status 'built' as a child and runs it; a
    // message that cannot start is released and the failure returned.
    NLX_Status StartChild(NLX_Message* message, NLX_Status built = NLX_STATUS_OK,
                          ChildRole role = ChildRole::kDirect);
    mutable NLX_Lock m_queueLock;
    std::vector<NLX_Message*> m_outgoing;  // m_queueLock; owned until taken
    NLX_Semaphore m_outgoingItems{0, 0x7FFFFFFF};
    std::atomic<bool> m_rebootInProgress{false};
    // The walk's semaphore passes from one walk message to the next: the
    // message it has out (m_lock) and whether a completion owes it its next
    // step (m_lock). Only the walk's own start paths note a message, on
    // whatever thread the walk runs.
    void NoteWalkMessage(NLX_Message* message);
    NLX_Message* m_walkMessage = nullptr;
    bool m_walkOwed = false;

    // ---- the special replies, one handler per row kind of the message
    // table; the rows name them (CameraMessages.cpp).
    friend struct NLX_CameraMessageTable;
    using Row = NLX_CameraMessageRow;
    // replies with several values (CameraCompound.cpp)
    NLX_Status ReplyPositionList(const Row& row, NLX_Message& message);
    NLX_Status ReplyPreset(const Row& row, NLX_Message& message);
    NLX_Status ReplyCurrentPreset(const Row& row, NLX_Message& message);
    NLX_Status ReplyTour(const Row& row, NLX_Message& message);
    NLX_Status ReadTour(NLX_Message& message, uint32_t sent);
    NLX_Status ReplyIdLine(const Row& row, NLX_Message& message);
    NLX_Status ReplyInterfaceVersion(const Row& row, NLX_Message& message);
    NLX_Status ReplyInternalCameraVersion(NLX_Message& message);
    NLX_Status ReplyAnalytics(const Row& row, NLX_Message& message);
    NLX_Status ReplyPropertyList(const Row& row, NLX_Message& message);
    NLX_Status ReplyCameraData(const Row& row, NLX_Message& message);
    NLX_Status ReplyStatusWord(const Row& row, NLX_Message& message);
    void StoreDspStatus(int32_t value, int32_t state, size_t item);
    NLX_Status ReplyStatusReadings(const Row& row, NLX_Message& message);
    // the open's identification and the device's texts (CameraResponse.cpp)
    NLX_Status ReplyModel(const Row& row, NLX_Message& message);
    NLX_Status ReplyDefaults(const Row& row, NLX_Message& message);
    NLX_Status ReplyProperties(const Row& row, NLX_Message& message);
    NLX_Status ReplyDeviceTime(const Row& row, NLX_Message& message);
    NLX_Status ReplyUptime(const Row& row, NLX_Message& message);
    NLX_Status ReplySerialNumber(const Row& row, NLX_Message& message);
    // writes that invalidate other readings, moves, lists and the replies
    // that ask for a fresh start (CameraReplies.cpp)
    NLX_Status ReplyIgnored(const Row& row, NLX_Message& message);
    // The plain read or write; the handlers that need the camera parameters
    // fall back to it without them.
    NLX_Status ReplyPlain(const Row& row, NLX_Message& message);
    NLX_Status ReplyAxisMove(const Row& row, NLX_Message& message);
    NLX_Status ReplyAxisPosition(const Row& row, NLX_Message& message);
    NLX_Status ReplyPanTiltPosition(const Row& row, NLX_Message& message);
    NLX_Status ReplyPositionWaitComplete(const Row& row, NLX_Message& message);
    NLX_Status ReplyDigitalZoomMaximum(const Row& row, NLX_Message& message);
    NLX_Status ReplyAutoIrisSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyAutoFocusSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyBrightness(const Row& row, NLX_Message& message);
    NLX_Status ReplyNorthSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyExposureWrite(const Row& row, NLX_Message& message);
    NLX_Status ReplyExposureCompensationModeSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyContrastCommand(const Row& row, NLX_Message& message);
    NLX_Status CompleteWriteRereadingAxis(const Row& row, NLX_Message& message, int32_t axis);
    NLX_Status ReplyWhiteBalanceModeSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyWhiteBalanceGains(const Row& row, NLX_Message& message);
    NLX_Status ReplyWhiteBalanceGainSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyLimitsSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyTourSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyTourCommand(const Row& row, NLX_Message& message);
    NLX_Status ReplyZoneName(const Row& row, NLX_Message& message);
    NLX_Status ReplyIdLineCount(const Row& row, NLX_Message& message);
    NLX_Status ReplyIdLinesFlagSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyIdLinesFlagGet(const Row& row, NLX_Message& message);
    NLX_Status ReplyCameraPresetCount(const Row& row, NLX_Message& message);
    NLX_Status ReplyCameraPreset(const Row& row, NLX_Message& message);
    NLX_Status ReplyOsdMenu(const Row& row, NLX_Message& message);
    NLX_Status ReplyOverlayCommand(const Row& row, NLX_Message& message);
    NLX_Status ReplyIdleSettings(const Row& row, NLX_Message& message);
    NLX_Status ReplyIdleStatus(const Row& row, NLX_Message& message);
    NLX_Status ReplyDiagnosticsRun(const Row& row, NLX_Message& message);
    NLX_Status ReplyDiagnosticsRunState(const Row& row, NLX_Message& message);
    NLX_Status ReplyDiagnosticsList(const Row& row, NLX_Message& message);
    NLX_Status ReplySensorLogFlagSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyMultiDropIdSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyBuffer(const Row& row, NLX_Message& message);
    NLX_Status ReplyDeviceTimeSet(const Row& row, NLX_Message& message);
    NLX_Status ReplyFreshStart(const Row& row, NLX_Message& message);
    NLX_Status ReplyFileInstall(const Row& row, NLX_Message& message);
    NLX_Status ReplyAnalogSerialInstall(const Row& row, NLX_Message& message);
    // ---- direct sends
    // One message with typed arguments, added as a child and run at once.
    NLX_Status SendDirect(int32_t messageId, const std::vector<NLX_Variant>& args,
                          int32_t retryLimit = -1);
    // Message 8196 with {property, value} pairs, for the maker's own models.
    NLX_Status SendPropertyPairs(const std::vector<NLX_Variant>& pairs,
                                 std::initializer_list<int32_t> models, int32_t retryLimit = -1);
    std::array<NLX_AtomicI32, 3> m_interfaceWords{};
    std::wstring m_cameraInterfacePart;  // camera lock
    std::array<NLX_AtomicI32, 7> m_responderValues{};
    std::array<NLX_AtomicI32, 2> m_responderPair{};

    // ---- lifecycle (CameraConnection.cpp) and resets (CameraReset.cpp)
    // OnChildComplete counts itself from its start, while its message is
    // still a child, to its end; the destructor guard waits for none.
    class CompletionScope {
      public:
        explicit CompletionScope(NLX_Camera& camera);
        ~CompletionScope();
        CompletionScope(const CompletionScope&) = delete;
        CompletionScope& operator=(const CompletionScope&) = delete;

      private:
        NLX_Camera& m_camera;
    };
    // The destructor guard's steps: the threads that reach the camera, and
    // the completions running and the messages left.
    void StopStragglers();
    void EndCompletions();
    // Stops the delay-queue thread and the script run that Shutdown took
    // out; what did not stop in time is kept until the destructor.
    NLX_Status StopDelayQueueAndScript(std::unique_ptr<NLX_ThreadDelayQueue> queue,
                                       std::unique_ptr<NLX_CameraScriptRun> script);
    // Cancels the outstanding messages and waits (bounded) for the cancel;
    // what is left is completed with 107 by the transport's shutdown.
    NLX_Status CancelMessages(NLX_CameraTransportLink* transport);
    static void OnDelayQueueIdle(void* camera);
    void ResetPresetsAndTours(int32_t state, bool hadPreset);
    void ResetZonesAndIdLines(int32_t state);
    void ResetParameters(int32_t state);
    void ResetScalarSettings(int32_t state);

    // ---- setting writes
    enum class ReadMark { kNone, kReRead, kIfReadable };
    // Stores the pending value (and the value read when asked), marks the
    // write 315 and the read state as the mark says.
    void MarkWrite(NLX_eCameraSetting setting, int32_t value, ReadMark mark,
                   bool alsoValue = false);
    // Asks the pending-settings walk to run: a busy walk counts as success.
    NLX_Status TryWalk();
    NLX_Status SetBitOption(NLX_eCameraSetting setting, uint32_t mask, bool flag);
    NLX_Status CheckIdLine(int32_t line) const;
    void ForgetCurrentPresetForAnalytics(int32_t oldPreset);
    void StoreVersion(VersionSlot slot, const NLX_Version& version, bool notify);
    WhiteBalanceGainPair m_redGain;
    WhiteBalanceGainPair m_blueGain;
    NLX_AtomicI32 m_diagnosticsListReadState{0};
    NLX_AtomicI32 m_diagnosticsOption{-1};
    // Index-addressed; an index not reported yet holds null. Camera lock.
    std::vector<std::unique_ptr<NLX_DiagnosticState>> m_diagnosticsList;
    // Motion activity: last motion (monotonic microseconds), first-motion
    // flag, and the hold that camera actions set while they run.
    std::atomic<uint64_t> m_lastMotionUs{0};
    NLX_AtomicI32 m_firstMotion{-1};
    std::atomic<bool> m_holdActivity{false};

    // ---- walk and replies
    // What one message reads or writes: its state word, the values it
    // carries and the callback code; a write names the reading it affects.
    struct WalkTarget {
        enum Kind { kInt, kPair, kRange, kText } kind = kInt;
        NLX_AtomicI32* state = nullptr;
        NLX_AtomicI32* value = nullptr;
        NLX_AtomicI32* value2 = nullptr;
        NLX_AtomicI32* readState = nullptr;
        int32_t code = -1;
    };
    enum class StepForm { kTest, kSelected };
    bool FindReadTarget(int32_t readId, WalkTarget& target);
    bool FindWriteTarget(int32_t writeId, WalkTarget& target);
    // 0: sent; 104: nothing to send at this step; else the failure.
    NLX_Status StartMessage(int32_t messageId, const std::vector<uint32_t>& args,
                            const std::wstring* text);
    NLX_Status ReadStep(int32_t readId, StepForm form);
    NLX_Status WriteStep(int32_t writeId, StepForm form);
    NLX_Status EndWalkWithFailure(NLX_Status status);
    NLX_Status WalkIdentification();
    bool PropertiesNeedReading() const;
    NLX_Status WalkWrites();
    NLX_Status WalkReads();
    NLX_Status ScreenStatus(NLX_Message& message, NLX_Status status, bool& process, bool& stop);
    NLX_Status HandleReply(NLX_Message& message);
    void MarkMessageFailed(NLX_Message& message);
    void MarkMessageSent(NLX_Message& message);
    void FinishFailedReply(NLX_Status status);
    NLX_AtomicI32 m_consecutiveTimeouts{0};

    // ---- open retries
    NLX_AtomicI32 m_quickRetries{NLX_CAMERA_OPEN_RETRIES};
    NLX_AtomicI32 m_openRetries{NLX_CAMERA_OPEN_RETRIES};

    // ---- settings
    std::array<NLX_CameraSettingRecord, NLX_CS_COUNT> m_settings;
    NLX_CameraPresetTable m_presets;
    NLX_CameraSettingsPresetTable m_settingsPresets;
    NLX_CameraIdLineTable m_idLines;
    NLX_CameraTourTable m_tours;
    NLX_CameraZoneTable m_zones;
    NLX_CameraTextSetting m_serialNumber;
    NLX_AtomicI32 m_deviceMode2{0};
    NLX_AtomicI32 m_northPosition{0};
    std::atomic<int64_t> m_uptime{0};
    NLX_AtomicI32 m_cameraLinkProtocol{255};

    // ---- owned objects
    NLX_CameraPropertySetters m_propertySetters{*this};
    NLX_CameraOverlayView m_overlayView{*this};
    std::unique_ptr<NLX_CameraLinkParams> m_commParams;
    std::unique_ptr<NLX_CameraParameters> m_parameters;
    std::unique_ptr<NLX_DeviceProperties> m_properties;
    std::unique_ptr<NLX_DeviceOperationsLog> m_operationsLog;
    std::unique_ptr<NLX_BufferRam> m_configBackup;
    std::unique_ptr<NLX_DevicePropertiesSecurity> m_security;

    mutable NLX_Lock m_lock;
    std::array<NLX_AtomicI32, NLX_CAMERA_FEATURE_COUNT> m_features{};
    std::atomic<NLX_CameraCallback*> m_callback{nullptr};

    // ---- open progress
    std::atomic<bool> m_openStep3Announced{false};
    std::atomic<bool> m_readingAnnounced{false};
    std::atomic<bool> m_readingFinished{false};
    std::atomic<bool> m_refreshPending{false};
    NLX_AtomicI32 m_delayedReads{0};
    std::atomic<NLX_eMessageProtocol> m_protocol;

    // ---- versions, clocks, identity (camera lock)
    std::array<NLX_Version, kVersionCount> m_versions;
    std::array<NLX_Timestamp, 4> m_times;
    NLX_Timestamp m_lastCommTime;
    NLX_AtomicI32 m_startupMode{0};
    NLX_AtomicI32 m_bootId{0};
    NLX_MacAddress m_macAddress;
    std::wstring m_modelDescription;
    std::wstring m_text;

    NLX_Semaphore m_settingSemaphore{1, 1};

    // ---- stop order: responders, script and delay queue, messages, transport
    std::vector<std::unique_ptr<NLX_CameraResponder>> m_responders;
    std::unique_ptr<NLX_ThreadDelayQueue> m_delayQueue;
    std::atomic<bool> m_delayQueueStopping{false};
    std::unique_ptr<NLX_CameraScriptRun> m_script;
    // A thread, responder or script that did not stop in its time: never
    // freed while it may still run; the destructor guard waits for them.
    std::vector<std::unique_ptr<NLX_ThreadDelayQueue>> m_lateThreads;
    std::vector<std::unique_ptr<NLX_CameraResponder>> m_lateResponders;
    std::unique_ptr<NLX_CameraScriptRun> m_lateScript;
    std::shared_ptr<NLX_CameraTaskLink> m_taskLink = std::make_shared<NLX_CameraTaskLink>(this);
    std::atomic<bool> m_shutDown{false};
    std::atomic<bool> m_destructionStopped{false};
    std::mutex m_completionLock;
    std::condition_variable m_completionDone;
    int m_completions = 0;  // m_completionLock

    // ---- device-side values (CameraDeviceValues.cpp)
    NLX_AtomicI32 m_trueNorthOffset{0};
    NLX_AtomicI32 m_washerFluidLow{0};
    NLX_AtomicI32 m_washerFluidHigh{0};
    NLX_AtomicI32 m_washerFluidLevel{0};
    std::array<std::atomic<uint8_t>, kAlarmLabelCount> m_alarmLabels{};

    NLX_CameraAnalyticsUnit m_analytics;
    uint64_t m_createdTick = 0;
    int32_t m_createdWord = -1;

    // ---- files, script and reboot (CameraFiles.cpp)
    struct FileCallback {
        NLX_MessageCallback* callback = nullptr;
        void* context = nullptr;
        uint32_t reportInterval = 0;
        int32_t progressStep = 0;
    };
    NLX_Status SendFiles(class NLX_SoftwareInstallParameters& parameters,
                         std::unique_ptr<NLX_MessageCallback> owned, const FileCallback& callback);
    // Adds the message (with its arguments) as a child and starts it; the
    // message is released on failure.
    NLX_Status StartFileMessage(NLX_Message* message, std::unique_ptr<NLX_MessageCallback> owned,
                                const FileCallback& callback);
    std::atomic<bool> m_rebooting{false};
    bool m_scriptStopping = false;  // camera lock
    NLX_CameraFinishedRuns m_finishedRuns;
};
