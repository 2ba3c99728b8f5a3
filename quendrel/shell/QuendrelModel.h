#pragma once
// The controller's one model: the open devices with the current one and a
// record per device, the known devices the connection panel lists, the
// burn-in scripts and the persistent developer/factory mode. Its callback
// members receive the devices', transports', video pipelines', file
// transfers' and the program log's reports on any thread and deliver them as
// model events on the user-interface thread through eight event sources.
// The model itself is used on the user-interface thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Timestamp.h"
#include "protocols-other/LearnOptions.h"
#include "quendrel/shell/DeviceRecord.h"
#include "quendrel/shell/LocalDeviceStorage.h"
#include "quendrel/shell/ModelCallbacks.h"
#include "quendrel/shell/ModelLearnParent.h"
#include "quendrel/shell/ModelLogCallback.h"
#include "quendrel/shell/SerialPorts.h"

class NLX_Camera;
class NLX_DeviceScript;
class NLX_VideoDevice;
class NLX_VideoDisplayD3D;
class NLX_VideoPipeline;
class NLX_VideoScene;
class NLX_VideoSceneEdit;
struct NLX_VideoSourceRequest;

// The name of the persistent developer/factory-mode marker in the
// application-data folder.
inline constexpr const wchar_t* NLX_FACTORY_MODE_MARKER = L"FactoryMode.txt";
// The feature of the maker's property protocol: the device has a name and a
// backup of its configuration.
inline constexpr int32_t NLX_FEATURE_DEVICE_PROPERTIES = 10;
// The burn-in scripts' folder in the application-data folder.
inline constexpr const wchar_t* NLX_BURN_IN_SCRIPT_FOLDER = L"BurnInScripts";

class NLX_QuendrelModel {
  public:
    // Installs the log callback as the program log's receiver; its text log
    // is named after the log name, its pages start with
    // "<title> running since <start time>".
    NLX_QuendrelModel(const std::wstring& title, const std::wstring& logName);
    ~NLX_QuendrelModel();
    NLX_QuendrelModel(const NLX_QuendrelModel&) = delete;
    NLX_QuendrelModel& operator=(const NLX_QuendrelModel&) = delete;

    // Shuts the video pipelines down and closes every device.
    NLX_Status Shutdown();

    // ---- open devices
    // Takes an opened device; with the multi-device flag 0 the open device
    // is closed first. 200 for null.
    NLX_Status AddDevice(std::unique_ptr<NLX_Camera> device);
    // Ends its record, stops the developer tests, shuts the device down and
    // drops every task still queued for the user-interface thread, so that
    // no report of it reaches a sink. 200 when it is not open. A selected
    // device empties the selection; with the multi-device flag set it only
    // leaves it.
    NLX_Status CloseDevice(NLX_Camera* device);
    NLX_Status CloseAllDevices();
    NLX_Camera* GetCamera() const { return m_selection.empty() ? nullptr : m_selection.front(); }
    // The selected devices, the current one first.
    const std::vector<NLX_Camera*>& GetSelection() const { return m_selection; }
    int32_t GetMultiDevice() const { return m_multiDevice; }
    // Null clears the selection; 200 for a device that is not open. Fires
    // model setting 0 in every other case.
    NLX_Status SetCurrentDevice(NLX_Camera* device);
    // The open devices of the list, in its order, become the selection; 200
    // (and no change) when one is not open. Fires model setting 0.
    NLX_Status SetSelection(const std::vector<NLX_Camera*>& devices);
    // Appends an open device to the selection, once; 200 when it is not
    // open. Fires model setting 0.
    NLX_Status AddToSelection(NLX_Camera* device);
    bool IsDeviceOpen(const NLX_Camera* device) const;
    size_t GetDeviceCount() const { return m_devices.size(); }
    // The open devices in the order they were added.
    std::vector<NLX_Camera*> GetDevices() const;
    NLX_Camera* FindDeviceByTransport(const NLX_Transport* transport) const;
    void SetMultiDevice(int32_t multiDevice) { m_multiDevice = multiDevice; }

    // ---- known devices (the connection panel's directory; not open)
    // 201 when it is listed already.
    NLX_Status AddKnownDevice(std::unique_ptr<NLX_Camera> device);
    // The first whose address's port name is the text, with its port as it
    // is, then with port 0; null when none.
    NLX_Camera* FindKnownDeviceByPort(const std::wstring& portName) const;
    // In the order they were added.
    const std::vector<std::unique_ptr<NLX_Camera>>& GetKnownDevices() const {
        return m_knownDevices;
    }

    // ---- learning
    // Learn-and-connect with exactly one option (else 200): fires model
    // setting 5 to every sink but the excepted one. 201 while a learn runs,
    // or the failure of setting the learn up or starting it.
    NLX_Status Learn(const NLX_LearnOptions& options, NLX_ModelEventSink* excepted);
    // A learn that only finds devices, over any number of options.
    NLX_Status FindDevices(const NLX_LearnOptions& options);
    // Cancels the running learn and waits for its end, at most 30 s on the
    // framework clock; past that the flags are cleared and the learn ends on
    // its own. 201 when none runs.
    NLX_Status StopLearn();
    // Cancels and waits up to the time; the learn-in-progress flag is
    // cleared when it ended.
    NLX_Status CancelLearn(int milliseconds);
    // 201 while a learn runs; else clears the connect-pending flag.
    NLX_Status AcknowledgeLearn();
    void ClearLearnInProgress() { m_learnInProgress = false; }
    bool IsLearnInProgress() const { return m_learnInProgress; }
    bool IsConnectPending() const { return m_connectPending; }
    bool IsLearnRunning() const { return m_learnParent.IsRunning(); }
    // The option of the last learn-and-connect.
    const NLX_LearnOption& GetLearnOption() const { return m_learnOption; }

    // Takes a device a learn found: its transport reports to the comm-data
    // events, it heads the recent-device list (saved at once), becomes open
    // and current and has its whole state read; that read's status. Clears
    // the learn-in-progress flag.
    NLX_Status CompleteConnection(std::unique_ptr<NLX_Camera> device);

    // ---- links
    // The any-adapter link, one per network adapter, then the serial ports.
    NLX_Status RescanLinks();
    // Unless a link of the name is listed: the any-adapter link first, any
    // other last. 0 in both cases.
    NLX_Status AddLink(const NLX_CommLink& link);
    // Replaces the caller's list by the links in order.
    void GetLinks(std::vector<NLX_CommLink>& links) const { links = m_links; }
    size_t GetLinkCount() const { return m_links.size(); }
    // Where the serial ports are looked for (tests).
    void SetTtyClassFolder(const std::string& folder) { m_ttyClassFolder = folder; }

    void GetStartTime(NLX_Timestamp& time) const { time = m_startTime; }

    // Kind 0 (may the application close) with query, else kind 1; false
    // when a sink vetoed.
    bool FireApplicationEvent(bool query);

    // ---- event sources
    NLX_ModelEventSource& GetVideoStateEventSource() { return m_videoCallback.GetEventSource(); }
    NLX_ModelEventSource& GetLearnEventSource() { return m_learnSource; }
    NLX_ModelEventSource& GetApplicationEventSource() { return m_applicationSource; }
    NLX_ModelEventSource& GetSettingEventSource() { return m_settingSource; }
    NLX_ModelEventSource& GetLogEventSource() { return m_logCallback.GetEventSource(); }
    // The paged text log that every program log entry goes to.
    NLX_LogTextFile& GetTextLog() { return m_logCallback.GetTextLog(); }
    NLX_ModelEventSource& GetFileEventSource() { return m_fileCallback.GetEventSource(); }
    NLX_ModelEventSource& GetCommDataEventSource() { return m_transportCallback.GetEventSource(); }
    NLX_ModelEventSource& GetDeviceEventSource() { return m_cameraCallback.GetEventSource(); }
    // What a device's file transfer reports to.
    NLX_MessageCallback* GetFileCallback() { return &m_fileCallback; }
    // What a device's transport reports its traffic to.
    NLX_TransportCallback* GetTransportCallback() { return &m_transportCallback; }
    NLX_VideoStateCallback* GetVideoStateCallback() { return &m_videoCallback; }

    // ---- developer/factory mode and burn-in scripts
    // The marker present turns the mode and the developer option on.
    NLX_Status CheckFactoryMode();
    // Writes or removes the marker; the flag follows only when that worked.
    NLX_Status SetFactoryMode(bool on);
    bool IsFactoryMode() const { return m_factoryMode != 0; }
    // Stops the open devices' scripts and loads every "*.txt" of the folder;
    // 104 when there is none.
    NLX_Status LoadBurnInScripts();
    // The first script whose file name without folder and extension is the
    // name; -1 when none.
    int32_t FindBurnInScript(const std::wstring& name) const;
    bool IsBurnInScriptIndex(int32_t index) const {
        return index >= 0 && index < static_cast<int32_t>(m_burnInScripts.size());
    }
    NLX_DeviceScript* GetBurnInScript(int32_t index) const {
        return IsBurnInScriptIndex(index) ? m_burnInScripts[index].get() : nullptr;
    }

    // ---- configurations (NLX_CONFIG_KIND_...)
    // Reads the document (a file's bytes; kind 5 the device's own element)
    // into the device's properties. A streams template keeps the overlay;
    // access control of another device is set back and, unless quiet,
    // box 457 says so. Then model setting 3 to every sink but the excepted
    // one and the backup. The scene editor is detached meanwhile.
    NLX_Status ApplyConfiguration(NLX_Camera* device, const std::string& document, int32_t kind,
                                  bool quiet, NLX_ModelEventSink* excepted);
    // Writes the configuration or template of the kind to the file (a new
    // file renamed over the old one), then the backup.
    NLX_Status WriteConfiguration(NLX_Camera* device, const std::wstring& path, int32_t kind);
    // The backup when the device has the maker's properties (feature 10).
    NLX_Status SaveBackupIfSupported(NLX_Camera* device);
    // Fresh properties typed for the device's model, keeping the refresh's
    // state; clears the file name and fires model setting 3. The record's
    // status.
    NLX_Status NewConfiguration(NLX_Camera* device, NLX_ModelEventSink* excepted);
    // The name the file dialogs propose; null (traced) without a record.
    const std::wstring* GetConfigFileName(NLX_Camera* device);
    NLX_Status SetConfigFileName(NLX_Camera* device, const std::wstring& path);
    NLX_LocalDeviceStorage& GetLocalStorage() { return m_localStorage; }

    // ---- video (NLX_VIDEO_REQUEST_... requests)
    // The device's source for the request, a decoder and an output into the
    // scene, drawn on the display; listed and the model's until released.
    // Video-state kind 3 comes first, then the pipeline's own reports. The
    // record's video URL is the request's.
    NLX_Status BuildVideoPipeline(NLX_Camera* device, NLX_VideoDevice* display,
                                  NLX_VideoScene* scene, NLX_VideoSourceRequest& request,
                                  NLX_VideoPipeline*& pipeline);
    // Stops it and clears the variable; a listed one is deleted, any other
    // gives 200. 102 for none.
    NLX_Status ReleaseVideoPipeline(NLX_VideoPipeline*& pipeline);
    NLX_Status SetPipelineState(NLX_VideoPipeline* pipeline, int32_t request);
    // The state of the pipeline that feeds the device's scene editor; -1
    // with 0 when there is none.
    NLX_Status GetVideoState(NLX_Camera* device, int32_t& state);
    // The request to that pipeline and a video-state event of kind 0 with
    // it; 105 without a scene editor (the event goes all the same).
    NLX_Status SetVideoState(NLX_Camera* device, int32_t request);
    NLX_Status SetHardwareDecoding(NLX_Camera* device, bool on);
    // 106 when the device has one already.
    NLX_Status CreateSceneEditor(NLX_Camera* device, NLX_VideoSceneEdit*& editor);
    // Stops the pipeline feeding it, which stays listed (and keeps the
    // editor it draws into until it goes); 200 for null.
    NLX_Status ReleaseSceneEditor(NLX_Camera* device);
    NLX_Status SetSceneEditMode(NLX_Camera* device, bool mode);
    bool GetSceneEditMode(NLX_Camera* device);
    NLX_Status GetVideoUrl(NLX_Camera* device, std::wstring& url);
    // The URL without user and password on the clipboard.
    NLX_Status CopyVideoUrl(NLX_Camera* device);
    // The display all video windows share, made on first use; recreate
    // releases the one there is first.
    NLX_Status GetDisplay(NLX_VideoDisplayD3D*& display, bool recreate);

    // ---- device records
    // The device's record, made on first request; 200 when the device is
    // not open, 101 when no record can be made. Null on failure.
    NLX_Status GetDeviceRecord(NLX_Camera* device, NLX_DeviceRecord*& record);
    // Each gives the record's failure, traced.
    NLX_Status ReserveDevice(NLX_Camera* device, int32_t kind, int32_t direction,
                             NLX_DeviceReservation& handle);
    NLX_Status ReleaseDevice(NLX_Camera* device, NLX_DeviceReservation& handle);
    bool IsDeviceReserved(NLX_Camera* device);
    // Whether a file transfer to the device runs: reserved and not
    // finished (the model controller's transfer-only reservation test).
    bool IsFileTransferRunning(NLX_Camera* device);
    bool IsDeviceSuspended(NLX_Camera* device);
    NLX_Status SuspendDevice(NLX_Camera* device, NLX_DeviceReservation& handle);
    NLX_Status ResumeDevice(NLX_Camera* device, NLX_DeviceReservation& handle);
    NLX_Status SetFileTransfer(NLX_Camera* device, int32_t status, int32_t state, int32_t progress1,
                               int32_t progress2);
    NLX_Status GetFileTransfer(NLX_Camera* device, NLX_FileTransferRecord& transfer);
    NLX_Status GetSelectedTour(NLX_Camera* device, int32_t& tour);
    NLX_Status SetSelectedTour(NLX_Camera* device, int32_t tour);
    NLX_Status GetSelectedPreset(NLX_Camera* device, int32_t& preset);
    NLX_Status SetSelectedPreset(NLX_Camera* device, int32_t preset);
    NLX_Status GetPointsPerTour(NLX_Camera* device, int32_t& points);
    NLX_Status GetTourRow(NLX_Camera* device, int32_t row, NLX_DeviceTourRow& points);
    NLX_Status GetTourRowUsedPoints(NLX_Camera* device, int32_t row, int32_t& used);
    NLX_Status ClearTourRow(NLX_Camera* device, int32_t row);
    NLX_Status GetSelectedVideoStream(NLX_Camera* device, int32_t& index, bool& flag);
    NLX_Status SetSelectedVideoStream(NLX_Camera* device, int32_t index, bool flag);
    NLX_Status GetLabelDisplay(NLX_Camera* device, int32_t& first, int32_t& second);
    NLX_Status SetLabelDisplay(NLX_Camera* device, int32_t first, int32_t second);
    NLX_Status SetVideoStoppedForReboot(NLX_Camera* device, bool stopped);
    bool IsVideoStoppedForReboot(NLX_Camera* device);
    NLX_Status SetInstallFilePath(NLX_Camera* device, int32_t fileType, const std::wstring& path);
    NLX_Status GetInstallFilePath(NLX_Camera* device, int32_t fileType, std::wstring& path);
    // The record's statistics, which the caller updates in place; null
    // (traced) when the device is not open or no record can be made.
    NLX_CommStatistics* GetCommStatistics(NLX_Camera* device);

  private:
    // Detaches the record's scene editor from the device for its lifetime;
    // then attaches it again and lets the pipeline feeding it re-propagate
    // its format.
    class SceneEditorDetach {
      public:
        SceneEditorDetach(NLX_QuendrelModel& model, NLX_DeviceRecord* record, NLX_Camera* device);
        ~SceneEditorDetach();
        SceneEditorDetach(const SceneEditorDetach&) = delete;
        SceneEditorDetach& operator=(const SceneEditorDetach&) = delete;

      private:
        NLX_QuendrelModel& m_model;
        NLX_VideoSceneEdit* m_editor;
        NLX_Camera* m_device;
    };

    // The listed pipeline whose scene is the editor; null when none.
    NLX_VideoPipeline* FindPipeline(const NLX_VideoSceneEdit* editor) const;
    // The record's operation, or the failure of getting the record.
    template <class Operation>
    NLX_Status WithRecord(NLX_Camera* device, Operation operation);
    template <class Field>
    NLX_Status ReadRecord(NLX_Camera* device, Field NLX_DeviceRecord::*field, Field& value);
    template <class Field>
    NLX_Status WriteRecord(NLX_Camera* device, Field NLX_DeviceRecord::*field, const Field& value);
    NLX_Status FireSetting(int32_t setting);
    NLX_Status MakeFactoryMarkerPath(std::wstring& path) const;
    NLX_Status StartLearnSequence(const NLX_LearnOptions& options);
    void HookTransport(NLX_Camera& device);
    void AddRecentDevice(const NLX_Camera& device);

    std::wstring m_title;
    NLX_LocalDeviceStorage m_localStorage;
    std::vector<std::unique_ptr<NLX_Camera>> m_devices;
    std::vector<NLX_Camera*> m_selection;  // a subset of m_devices
    int32_t m_multiDevice = 0;
    NLX_ModelEventCameraCallback m_cameraCallback{this};
    // Editors of closed devices that a listed pipeline still draws into;
    // they go after the pipelines.
    std::vector<std::pair<NLX_VideoPipeline*, std::unique_ptr<NLX_VideoSceneEdit>>>
        m_retiredEditors;
    std::vector<std::unique_ptr<NLX_VideoPipeline>> m_pipelines;
    NLX_ModelEventVideoStateCallback m_videoCallback{this};
    std::map<NLX_Camera*, std::unique_ptr<NLX_DeviceRecord>> m_records;
    std::vector<std::unique_ptr<NLX_Camera>> m_knownDevices;
    std::vector<std::unique_ptr<NLX_DeviceScript>> m_burnInScripts;
    NLX_ModelEventSource m_learnSource;
    NLX_ModelLearnParent m_learnParent{this, m_learnSource};
    bool m_learnInProgress = false;
    bool m_connectPending = false;
    NLX_LearnOption m_learnOption;
    std::vector<NLX_CommLink> m_links;
    std::string m_ttyClassFolder = NLX_TTY_CLASS_FOLDER;
    NLX_ModelEventSource m_applicationSource;
    NLX_ModelEventSource m_settingSource;
    NLX_Timestamp m_startTime;
    NLX_ModelEventLogCallback m_logCallback;
    NLX_ModelEventFileCallback m_fileCallback{this};
    NLX_ModelEventTransportCallback m_transportCallback{this};
    std::unique_ptr<NLX_VideoDisplayD3D> m_display;
    int32_t m_factoryMode = 0;
};

// The model's device event source.
inline NLX_ModelEventSource& NLX_GetEventSource(NLX_QuendrelModel& model) {
    return model.GetDeviceEventSource();
}
