#pragma once
// The one object through which the user interface starts a device's file
// operations (configuration read, send and erase, device log, installs),
// reboots it, runs its menu scripts and switches the hidden modes; and the
// selections several panels share for a device. Every per-device value lives
// in the model's device record; each change is announced as a model event to
// every sink but the one that asked for it (the originator). While a
// transfer runs the machine is kept from sleeping. Used on the
// user-interface thread only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Status.h"
#include "platform/automation/PowerInhibitor.h"
#include "quendrel/shell/DeviceRecord.h"

class NLX_Camera;
class NLX_ModelEventSink;
class NLX_QuendrelModel;
class NLX_SoftwareInstallParameters;
struct NLX_SoftwareInstallRequest;

// Operation kinds of a reservation beside the install file types.
inline constexpr int32_t NLX_TRANSFER_KIND_CONFIGURATION = 5;
inline constexpr int32_t NLX_TRANSFER_KIND_DEVICE_LOG = 6;
inline constexpr int32_t NLX_TRANSFER_KIND_MULTI_FILE = 8;

class NLX_ModelController {
  public:
    NLX_ModelController();
    virtual ~NLX_ModelController();
    NLX_ModelController(const NLX_ModelController&) = delete;
    NLX_ModelController& operator=(const NLX_ModelController&) = delete;

    void SetModel(NLX_QuendrelModel* model) { m_model = model; }
    NLX_QuendrelModel* GetModel() const { return m_model; }

    // ---- busy state: the first begin takes the power lock, the last end
    // lets it go; both always 0.
    NLX_Status BeginBusy();
    NLX_Status EndBusy();
    int32_t GetBusyCount() const { return m_busyCount.load(); }

    // ---- selections (the record's failure, traced)
    NLX_Status GetSelectedPreset(NLX_Camera* device, int32_t& preset);
    NLX_Status GetSelectedTour(NLX_Camera* device, int32_t& tour);
    NLX_Status GetTourPoints(NLX_Camera* device, int32_t tour, NLX_DeviceTourRow& points);
    NLX_Status GetTourPointCount(NLX_Camera* device, int32_t tour, int32_t& count);
    NLX_Status GetSelectedVideoStream(NLX_Camera* device, int32_t& index, bool& flag);
    NLX_Status GetLabelDisplay(NLX_Camera* device, int32_t& first, int32_t& second);
    // Each fires its model setting (1, 2, 7, 8) to all but the originator.
    NLX_Status SetSelectedTour(NLX_Camera* device, int32_t tour, NLX_ModelEventSink* originator);
    NLX_Status SetSelectedPreset(NLX_Camera* device, int32_t preset,
                                 NLX_ModelEventSink* originator);
    NLX_Status SetSelectedVideoStream(NLX_Camera* device, int32_t index, bool flag,
                                      NLX_ModelEventSink* originator);
    NLX_Status SetLabelDisplay(NLX_Camera* device, int32_t first, int32_t second,
                               NLX_ModelEventSink* originator);
    // An open device with the feature (presets 13, tours 14) and a selection.
    bool CanUsePresets();
    bool CanUseTours();

    // ---- preset and tour commands on the open device; a failure shows its
    // box. 201 without an open device.
    NLX_Status GoToSelectedPreset();
    NLX_Status SaveSelectedPreset();
    NLX_Status StartSelectedTour();
    NLX_Status StopSelectedTour();
    NLX_Status SaveSelectedTour();
    // Empties the record's row first; 200 for a row the record does not have.
    NLX_Status DeleteSelectedTour();

    // ---- video
    // Steps through the encoder streams; a stream of transmit mode 1 is
    // visited twice, without and with the flag. 102 without video properties.
    NLX_Status SelectPreviousVideoStream(NLX_Camera* device);
    NLX_Status SelectNextVideoStream(NLX_Camera* device);
    // Stops and starts running video.
    NLX_Status RestartVideo(NLX_Camera* device);
    NLX_Status StopVideoForReboot(NLX_Camera* device);
    NLX_Status RestartVideoAfterReboot(NLX_Camera* device);
    NLX_Status OnDeviceModeChanged(NLX_Camera* device, int32_t mode);
    NLX_Status RebootDevice(NLX_Camera* device);

    // ---- file operations: each begins the busy state and reserves the
    // device (201 when it is reserved already); the handle is the caller's
    // until OnFileTransferState ends the transfer.
    NLX_Status ReadConfiguration(NLX_Camera* device, NLX_ModelEventSink* originator,
                                 NLX_DeviceReservation& handle);
    NLX_Status ReadDeviceLog(NLX_Camera* device, int32_t logType, NLX_ModelEventSink* originator,
                             NLX_DeviceReservation& handle);
    NLX_Status SendConfiguration(NLX_Camera* device, NLX_ModelEventSink* originator,
                                 NLX_DeviceReservation& handle);
    // File type 2 kernel, 3 application, 5 configuration.
    NLX_Status EraseDeviceFiles(NLX_Camera* device, int32_t fileType,
                                NLX_ModelEventSink* originator, NLX_DeviceReservation& handle);
    // 200 without files.
    virtual NLX_Status StartInstall(NLX_Camera* device, NLX_SoftwareInstallParameters& parameters,
                                    NLX_ModelEventSink* originator, NLX_DeviceReservation& handle);
    // The whole install with its checks and boxes; the refusals the user is
    // told about (449, 440, 414) give 0.
    NLX_Status InstallSoftware(NLX_Camera* device, const NLX_SoftwareInstallRequest& request,
                               NLX_ModelEventSink* originator, NLX_DeviceReservation& handle);
    // The newest file of the model's mainboard or analog software in the
    // folder; 105 when there is none or the model has none.
    NLX_Status FindInstallFile(int32_t cameraModel, const std::wstring& folder, std::wstring& path);
    // Every report of a device's transfer (the frame's): stored, a finished
    // or failed transfer nobody owns is cleared, the video follows a
    // reboot, and model setting 4 fires.
    void UpdateFileTransferState(NLX_Camera* device, NLX_Status status, int32_t state,
                                 int32_t progress1, int32_t progress2);
    // The owner's end of a transfer: the reservation goes, a configuration
    // read is applied, the finished event fires and the busy state ends.
    NLX_Status OnFileTransferState(NLX_Camera* device, NLX_Status status,
                                   NLX_ModelEventSink* originator, NLX_DeviceReservation& handle);

    // ---- reservations
    // False without a record; with transferOnly also once it finished.
    bool IsDeviceReserved(NLX_Camera* device, bool transferOnly);
    bool IsReservationValid(NLX_Camera* device, NLX_DeviceReservation handle);
    // Suspends the reservation (its owner lets go for a while); 201 when
    // there is none or it is suspended.
    NLX_Status ReleaseReservation(NLX_Camera* device, NLX_DeviceReservation& handle);
    // Takes a suspended reservation of the kind back; else 104.
    NLX_Status Reserve(NLX_Camera* device, int32_t ownerKind, NLX_DeviceReservation& handle);
    NLX_Status GetFileTransferState(NLX_Camera* device, NLX_FileTransferRecord& transfer);
    // Asks before a running transfer and modified properties are dropped;
    // false when the user said No.
    bool ConfirmDiscard(NLX_Camera* device, int32_t questionId);

    // ---- scripts and hidden modes
    NLX_Status RunMenuScript(int32_t index);
    NLX_Status RunScript(NLX_Camera* device, int32_t index);
    // True when the text is one of the two access codes.
    bool RunHiddenCommand(const std::wstring& text);
    NLX_Status InitDeveloperMode();
    NLX_Status FireDeveloperModeChanged();

    // ---- the connection panel's forwarders
    NLX_Status AddKnownDevice(std::unique_ptr<NLX_Camera> device);
    NLX_Status CompleteConnection(std::unique_ptr<NLX_Camera> device);

    // Where the built-in software is looked for (tests); empty is the
    // program's own folder.
    void SetProgramFolder(const std::wstring& folder) { m_programFolder = folder; }

  protected:
    // The model's video services; a test stands in for them.
    virtual NLX_Status GetVideoState(NLX_Camera* device, int32_t& state);
    virtual NLX_Status SetVideoState(NLX_Camera* device, int32_t request);

  private:
    struct FileOperation;
    // The string's box; its answer (No without a user interface).
    static int ShowBox(int32_t textId, uint32_t style);
    NLX_Status StartFileOperation(const FileOperation& operation);
    NLX_Status FireSetting(int32_t setting, NLX_ModelEventSink* originator);
    // The open device and its record, for the preset and tour commands.
    NLX_Status GetOpenDevice(NLX_Camera*& device, NLX_DeviceRecord*& record);
    NLX_Status StoreVideoStream(NLX_Camera* device, int32_t index, bool flag);
    NLX_Status ApplyConfigurationRead(NLX_Camera& device, NLX_Status status);
    NLX_Status InstallBuiltIn(NLX_Camera& device, const NLX_SoftwareInstallRequest& request,
                              NLX_SoftwareInstallParameters& parameters, bool& shown);
    NLX_Status InstallChosen(NLX_Camera& device, const NLX_SoftwareInstallRequest& request,
                             NLX_SoftwareInstallParameters& parameters, bool& shown);
    NLX_Status BuiltInFolder(std::wstring& folder) const;

    NLX_QuendrelModel* m_model = nullptr;
    std::atomic<int32_t> m_busyCount{0};
    NLX_PowerInhibitor m_inhibitor;
    std::wstring m_programFolder;
};
