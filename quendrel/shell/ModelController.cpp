/*
 * Carries out the shell's commands on the model and its devices. The selection setters change the
 * model first and then fire a setting event, leaving out the sink that asked. File operations
 * share StartFileOperation, which takes the busy count and a reservation in the device's record;
 * UpdateFileTransferState then records the progress, and OnFileTransferState applies the result,
 * frees the reservation and ends the busy state. Stopping video for a reboot and starting it again
 * are tied together by a mark in the same record. The model pointer is used unchecked, so it must
 * be set before any command runs.
 */
#include "quendrel/shell/ModelController.h"

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraGlobalOption.h"
#include "camera/CameraTypes.h"
#include "camera/ConfigSavedDevice.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "platform/ui/Desktop.h"
#include "quendrel/shell/DeviceScriptContextQuendrelScript.h"
#include "quendrel/shell/QuendrelModel.h"
#include "script/TaskCameraScriptRun.h"

namespace {

// Camera features of the preset and tour commands.
constexpr int32_t kFeaturePresets = 13;
constexpr int32_t kFeatureTours = 14;
// Every device file operation reports at this interval and step.
constexpr uint32_t kReportInterval = 500;
constexpr int32_t kProgressStep = 1;
// Video pipeline states and requests.
constexpr int32_t kVideoStopping = 0;
constexpr int32_t kVideoStopped = 1;
constexpr int32_t kVideoStarting = 4;
constexpr int32_t kVideoRunning = 5;
constexpr int32_t kVideoRequestStop = 0;
constexpr int32_t kVideoRequestRun = 1;
// Boxes of the commands and the busy state.
constexpr int32_t kBoxGoToPreset = 214;
constexpr int32_t kBoxSavePreset = 213;
constexpr int32_t kBoxSaveTour = 238;
constexpr int32_t kBoxStartTour = 239;
constexpr int32_t kBoxStopTour = 240;
constexpr int32_t kBoxDeleteTour = 241;
constexpr int32_t kTextTransferRunning = 549;
constexpr int32_t kBoxCancelTransfer = 550;
// The transfer stays when the machine would sleep, shut down or idle.
constexpr const wchar_t* kInhibitWhat = L"sleep:shutdown:idle";
constexpr const wchar_t* kInhibitWho = L"KVX Quendrel";
constexpr const wchar_t* kInhibitMode = L"block";
constexpr const wchar_t* kRebootReason = L"User Interface";
constexpr int32_t kRebootDelayMs = 1;

// Normal modes, and -1 (not known).
bool IsNormalOrUnknownMode(int32_t mode) {
    // Mode -1 passes as normal, so a device whose mode is not known still gets its video back
    // after a reboot.
    return mode == 0 || mode == 3 || mode == 4 || mode == 5 || mode == -1;
}

// A stream of transmit mode 1 is selected twice, without and with the flag.
bool IsVisitedTwice(const NLX_DevicePropertiesVideo& video, int32_t index) {
    // The stream is looked up and read under one hold of the properties' lock. A negative index,
    // such as -1 for no selection, finds no stream and gives false.
    NLX_LockObject hold(video.GetLock());
    const NLX_DevicePropertiesVideoStreaming* stream =
        index >= 0 ? video.GetStream(static_cast<uint32_t>(index)) : nullptr;
    return stream != nullptr && stream->GetTransmitMode() == 1;
}

int32_t ReservationKind(NLX_DeviceReservation reservation) {
    // The kind sits in bits 16 to 30 and the mask drops bit 31: 0x80050012 shifted right by 16
    // leaves 0x8005 in the low bits, and the mask makes that 5.
    return static_cast<int32_t>((reservation >> 16) & 0x7FFF);
}

// The whole text against the code, in a time that does not depend on where
// they differ; an empty code matches nothing.
bool MatchesCode(const std::wstring& text, const std::wstring& code) {
    if (code.empty())
        return false;
    // Starts at 1 for unequal lengths, so a text that merely begins with the code fails: for the
    // code "abc" and the text "abcd" the loop finds no difference, but the 1 stays.
    uint32_t difference = text.size() == code.size() ? 0 : 1;
    for (size_t i = 0; i < code.size(); ++i) {
        // A text that is too short is filled up with zeros, so the loop runs over the code's full
        // length whatever was typed.
        const wchar_t typed = i < text.size() ? text[i] : L'\0';
        difference |= static_cast<uint32_t>(typed ^ code[i]);
    }
    return difference == 0;
}

}  // namespace

// What the five file operations differ in.
struct NLX_ModelController::FileOperation {
    NLX_Camera* device;
    // Part of the reservation. An erase uses its file type here, and so does an install of a
    // single file.
    int32_t kind;
    // 0 for the two operations that read from the device, 1 for those that send, erase or install.
    int32_t direction;
    NLX_ModelEventSink* originator;
    // The caller's own variable: StartFileOperation clears it first and has the reservation
    // written straight into it.
    NLX_DeviceReservation& handle;
    // Called inside StartFileOperation before it returns, so the lambdas may capture the caller's
    // parameters by reference.
    std::function<NLX_Status()> start;
};

NLX_ModelController::NLX_ModelController() = default;

NLX_ModelController::~NLX_ModelController() = default;

int NLX_ModelController::ShowBox(int32_t textId, uint32_t style) {
    NLX_UIServices* services = NLX_GetUIServices();
    // Without a user interface nobody can agree, so the answer is No and ConfirmDiscard refuses.
    if (services == nullptr)
        return NLX_IDNO;
    std::wstring text;
    NLX_LoadStringResource(textId, text);
    return services->MessageBox(text, L"", style);
}

// ---- busy state

NLX_Status NLX_ModelController::BeginBusy() {
    // fetch_add gives the count before the addition, so only the step from 0 to 1 takes the
    // inhibitor; overlapping operations are merely counted.
    if (m_busyCount.fetch_add(1) != 0)
        return NLX_STATUS_OK;
    std::wstring why;
    NLX_LoadStringResource(kTextTransferRunning, why);
    // A failure is traced and not returned: the transfer goes ahead even if the machine cannot be
    // kept awake.
    if (m_inhibitor.Acquire(kInhibitWhat, kInhibitWho, why, kInhibitMode) != NLX_STATUS_OK)
        NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ModelController::EndBusy() {
    // Never below 0: a transfer dropped by the user ends again when its
    // report comes, and a count below 0 would keep the next one unlocked.
    int32_t count = m_busyCount.load();
    // A failed exchange loads the present count into the variable, so the loop tries again with a
    // fresh value and gives up at 0.
    while (count > 0 && !m_busyCount.compare_exchange_weak(count, count - 1)) {
    }
    // The variable still holds the count before the decrement. 1 means that this call ended the
    // last operation; 0 means that nothing was running and there is nothing to release.
    if (count == 1)
        m_inhibitor.Release();
    return NLX_STATUS_OK;
}

// ---- selections

NLX_Status NLX_ModelController::FireSetting(int32_t setting, NLX_ModelEventSink* originator) {
    // The sinks run before this returns. The first non-zero status from one of them ends the walk
    // and becomes the setter's result, although the model has already changed by then.
    NLX_ModelSettingEvent event(m_model, setting);
    return m_model->GetSettingEventSource().Fire(event, originator);
}

NLX_Status NLX_ModelController::GetSelectedPreset(NLX_Camera* device, int32_t& preset) {
    return NLX_TRACED(m_model->GetSelectedPreset(device, preset));
}

NLX_Status NLX_ModelController::GetSelectedTour(NLX_Camera* device, int32_t& tour) {
    return NLX_TRACED(m_model->GetSelectedTour(device, tour));
}

NLX_Status NLX_ModelController::GetTourPoints(NLX_Camera* device, int32_t tour,
                                              NLX_DeviceTourRow& points) {
    return NLX_TRACED(m_model->GetTourRow(device, tour, points));
}

NLX_Status NLX_ModelController::GetTourPointCount(NLX_Camera* device, int32_t tour,
                                                  int32_t& count) {
    // Cleared first, so the caller's old number does not survive a lookup that writes nothing.
    count = 0;
    return NLX_TRACED(m_model->GetTourRowUsedPoints(device, tour, count));
}

NLX_Status NLX_ModelController::GetSelectedVideoStream(NLX_Camera* device, int32_t& index,
                                                       bool& flag) {
    return NLX_TRACED(m_model->GetSelectedVideoStream(device, index, flag));
}

NLX_Status NLX_ModelController::GetLabelDisplay(NLX_Camera* device, int32_t& first,
                                                int32_t& second) {
    return NLX_TRACED(m_model->GetLabelDisplay(device, first, second));
}

NLX_Status NLX_ModelController::SetSelectedTour(NLX_Camera* device, int32_t tour,
                                                NLX_ModelEventSink* originator) {
    // The model changes first and the event follows only on success, so a sink that reads the
    // model back finds the new tour. The other selection setters keep the same order.
    const NLX_Status status = m_model->SetSelectedTour(device, tour);
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    return FireSetting(NLX_MODEL_SETTING_TOUR, originator);
}

NLX_Status NLX_ModelController::SetSelectedPreset(NLX_Camera* device, int32_t preset,
                                                  NLX_ModelEventSink* originator) {
    const NLX_Status status = m_model->SetSelectedPreset(device, preset);
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    return FireSetting(NLX_MODEL_SETTING_PRESET, originator);
}

NLX_Status NLX_ModelController::SetSelectedVideoStream(NLX_Camera* device, int32_t index, bool flag,
                                                       NLX_ModelEventSink* originator) {
    const NLX_Status status = m_model->SetSelectedVideoStream(device, index, flag);
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    return FireSetting(NLX_MODEL_SETTING_VIDEO_STREAM, originator);
}

NLX_Status NLX_ModelController::SetLabelDisplay(NLX_Camera* device, int32_t first, int32_t second,
                                                NLX_ModelEventSink* originator) {
    const NLX_Status status = m_model->SetLabelDisplay(device, first, second);
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    return FireSetting(NLX_MODEL_SETTING_LABEL_DISPLAY, originator);
}

// True only with a current device that has the feature and a selection other than -1. The
// conditions are tested from left to right, so the model is not asked for a selection without a
// device.
bool NLX_ModelController::CanUsePresets() {
    NLX_Camera* device = m_model->GetCamera();
    int32_t preset = -1;
    return device != nullptr && device->IsFeatureSupported(kFeaturePresets) &&
           m_model->GetSelectedPreset(device, preset) == NLX_STATUS_OK && preset != -1;
}

bool NLX_ModelController::CanUseTours() {
    NLX_Camera* device = m_model->GetCamera();
    int32_t tour = -1;
    return device != nullptr && device->IsFeatureSupported(kFeatureTours) &&
           m_model->GetSelectedTour(device, tour) == NLX_STATUS_OK && tour != -1;
}

// ---- preset and tour commands

NLX_Status NLX_ModelController::GetOpenDevice(NLX_Camera*& device, NLX_DeviceRecord*& record) {
    // Gives the model's current device and its record. The commands below may use either only when
    // this returns OK, which is why each of them tests the status before its next step.
    record = nullptr;
    device = m_model->GetCamera();
    if (device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    return NLX_TRACED(m_model->GetDeviceRecord(device, record));
}

namespace {

// The command's status, shown in its box.
NLX_Status Shown(int32_t boxId, NLX_Status status) {
    // Takes the status of every command, success included, and returns it unchanged, so that a
    // command can end with it.
    NLX_ShowStatusErrorId(boxId, status);
    return status;
}

}  // namespace

NLX_Status NLX_ModelController::GoToSelectedPreset() {
    NLX_Camera* device = nullptr;
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = GetOpenDevice(device, record);
    // Each step runs only while the status is OK, so the box shows the first error. The other
    // preset and tour commands work the same way.
    if (status == NLX_STATUS_OK)
        status = NLX_TRACED(device->GotoPreset(record->selectedPreset));
    return Shown(kBoxGoToPreset, status);
}

NLX_Status NLX_ModelController::SaveSelectedPreset() {
    NLX_Camera* device = nullptr;
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = GetOpenDevice(device, record);
    if (status == NLX_STATUS_OK)
        status = NLX_TRACED(device->SavePreset(record->selectedPreset));
    return Shown(kBoxSavePreset, status);
}

NLX_Status NLX_ModelController::StartSelectedTour() {
    NLX_Camera* device = nullptr;
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = GetOpenDevice(device, record);
    if (status == NLX_STATUS_OK)
        status = NLX_TRACED(device->StartTour(record->selectedTour));
    return Shown(kBoxStartTour, status);
}

NLX_Status NLX_ModelController::StopSelectedTour() {
    NLX_Camera* device = nullptr;
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = GetOpenDevice(device, record);
    if (status == NLX_STATUS_OK)
        status = NLX_TRACED(device->StopTour(record->selectedTour));
    return Shown(kBoxStopTour, status);
}

NLX_Status NLX_ModelController::SaveSelectedTour() {
    NLX_Camera* device = nullptr;
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = GetOpenDevice(device, record);
    NLX_DeviceTourRow row;
    if (status == NLX_STATUS_OK)
        status = NLX_TRACED(record->GetTourRow(record->selectedTour, row));
    // The used points are counted only after GetTourRow has accepted the selected tour.
    if (status == NLX_STATUS_OK) {
        const int32_t count = record->GetUsedPoints(record->selectedTour);
        // The device gets the row's full length with the count beside it: a row with 3 used points
        // is passed whole, with a count of 3.
        std::vector<NLX_CameraTourEntry> entries(row.size());
        for (size_t i = 0; i < row.size(); ++i) entries[i] = {row[i].preset, row[i].dwell};
        status = NLX_TRACED(device->SetTour(record->selectedTour, count, entries.data()));
    }
    return Shown(kBoxSaveTour, status);
}

NLX_Status NLX_ModelController::DeleteSelectedTour() {
    NLX_Camera* device = nullptr;
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = GetOpenDevice(device, record);
    // The record's own rows bound the tour, up to the eight a device has.
    if (status == NLX_STATUS_OK)
        status = NLX_TRACED(record->ClearTourRow(record->selectedTour));
    if (status == NLX_STATUS_OK)
        status = NLX_TRACED(device->ClearTour(record->selectedTour));
    return Shown(kBoxDeleteTour, status);
}

// ---- video

NLX_Status NLX_ModelController::GetVideoState(NLX_Camera* device, int32_t& state) {
    return m_model->GetVideoState(device, state);
}

NLX_Status NLX_ModelController::SetVideoState(NLX_Camera* device, int32_t request) {
    return m_model->SetVideoState(device, request);
}

NLX_Status NLX_ModelController::RestartVideo(NLX_Camera* device) {
    // Starts as -1, so a state lookup that writes nothing counts as not running.
    int32_t state = -1;
    GetVideoState(device, state);
    // Only a starting or running video is taken through stop and run. A stopped one stays stopped,
    // so choosing another stream does not start it.
    if (state != kVideoStarting && state != kVideoRunning)
        return NLX_STATUS_OK;
    // The result of the stop is not looked at; the caller gets the status of the run request.
    SetVideoState(device, kVideoRequestStop);
    return SetVideoState(device, kVideoRequestRun);
}

NLX_Status NLX_ModelController::StoreVideoStream(NLX_Camera* device, int32_t index, bool flag) {
    // The originator is null, so the view that asked for the step hears of the new selection too.
    const NLX_Status status = SetSelectedVideoStream(device, index, flag, nullptr);
    if (status != NLX_STATUS_OK)
        return status;
    return RestartVideo(device);
}

// Walks the order of SelectNextVideoStream backwards. With streams 0, 1 and 2, of which 1 has
// transmit mode 1, the steps from stream 2 are 1 with the flag, 1 without it, then 0.
NLX_Status NLX_ModelController::SelectPreviousVideoStream(NLX_Camera* device) {
    NLX_DevicePropertiesVideo* video = device != nullptr ? device->GetVideoProperties() : nullptr;
    if (video == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    int32_t index = -1;
    bool flag = false;
    if (m_model->GetSelectedVideoStream(device, index, flag) != NLX_STATUS_OK) {
        // Both are set again, since nothing may rest on what a failed lookup left in them; the
        // search then starts from -1.
        index = -1;
        flag = false;
    }
    // The second stop on the same stream: the flag is dropped before the index moves.
    if (IsVisitedTwice(*video, index) && flag)
        return StoreVideoStream(device, index, false);
    const int32_t previous = video->GetPreviousStreamIndex(index);
    // No stream lies before this one, so the selection stays and the video is not restarted.
    if (previous == -1)
        return NLX_STATUS_OK;
    // A stream visited twice is entered from behind, with its flag set, because its stop without
    // the flag comes next. Any other stream takes the flag as it is.
    return StoreVideoStream(device, previous, IsVisitedTwice(*video, previous) ? true : flag);
}

// A stream of transmit mode 1 takes two steps, any other stream one. With streams 0, 1 and 2, of
// which 1 has mode 1, the order is 0, 1 without the flag, 1 with it, then 2.
NLX_Status NLX_ModelController::SelectNextVideoStream(NLX_Camera* device) {
    NLX_DevicePropertiesVideo* video = device != nullptr ? device->GetVideoProperties() : nullptr;
    if (video == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    int32_t index = -1;
    bool flag = false;
    if (m_model->GetSelectedVideoStream(device, index, flag) != NLX_STATUS_OK) {
        index = -1;
        flag = false;
    }
    if (IsVisitedTwice(*video, index) && !flag)
        return StoreVideoStream(device, index, true);
    const int32_t next = video->GetNextStreamIndex(index);
    if (next == -1)
        return NLX_STATUS_OK;
    // A stream is entered without the flag going forward; the next call sets it if the stream is
    // visited twice.
    return StoreVideoStream(device, next, false);
}

NLX_Status NLX_ModelController::StopVideoForReboot(NLX_Camera* device) {
    int32_t state = -1;
    GetVideoState(device, state);
    // Nothing to stop when the state is unknown, stopping or stopped. The mark is not set either,
    // so video that was off before the reboot is not started after it.
    if (state == -1 || state == kVideoStopping || state == kVideoStopped)
        return NLX_STATUS_OK;
    ui::WaitCursor wait;
    NLX_LOG(NLX_LOG_DEV, L"Controller - Stopping video during reboot");
    // Marked before the request, so whatever reacts to the stop already finds the mark in place.
    m_model->SetVideoStoppedForReboot(device, true);
    return SetVideoState(device, kVideoRequestStop);
}

NLX_Status NLX_ModelController::RestartVideoAfterReboot(NLX_Camera* device) {
    // Both a mode change and the end of a transfer lead here. Without the mark this does nothing,
    // so whichever comes first does the restart.
    if (!m_model->IsVideoStoppedForReboot(device))
        return NLX_STATUS_OK;
    ui::WaitCursor wait;
    // Cleared before the checks below, so one stop leads to at most one restart, and a restart
    // that is skipped uses up the mark as well.
    m_model->SetVideoStoppedForReboot(device, false);
    const NLX_CameraLinkParams* link = device->GetLinkParams();
    // A device without link parameters counts as not broadcasting.
    const bool broadcast = link != nullptr && link->GetAddress().IsIpBroadcast();
    if (broadcast || !IsNormalOrUnknownMode(device->GetDeviceMode())) {
        NLX_LOG(NLX_LOG_DEV,
                L"Controller - Not restarting video after reboot due to broadcasting or device "
                L"being in boot loader mode");
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_DEV, L"Controller - Restarting video after reboot");
    return SetVideoState(device, kVideoRequestRun);
}

NLX_Status NLX_ModelController::OnDeviceModeChanged(NLX_Camera* device, int32_t mode) {
    // Another mode leaves the mark untouched, so the restart waits for a later change to a normal
    // mode.
    if (!IsNormalOrUnknownMode(mode))
        return NLX_STATUS_OK;
    return RestartVideoAfterReboot(device);
}

NLX_Status NLX_ModelController::RebootDevice(NLX_Camera* device) {
    if (device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The video is stopped before the reboot request goes out. The status is not tested, so a stop
    // that fails does not hold up the reboot.
    StopVideoForReboot(device);
    return NLX_TRACED(device->Reboot(kRebootReason, kRebootDelayMs));
}

// ---- file operations

NLX_Status NLX_ModelController::StartFileOperation(const FileOperation& operation) {
    // Takes the busy count, the record and the reservation in this order, and each failure gives
    // back what was taken so far. After success the busy count and the reservation stay held until
    // OnFileTransferState or, for a suspended reservation, UpdateFileTransferState ends them.
    NLX_Camera* device = operation.device;
    // Cleared first, so a failure before Reserve leaves the caller with 0, which
    // IsReservationValid refuses.
    operation.handle = 0;
    BeginBusy();
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = m_model->GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK) {
        EndBusy();
        return NLX_TRACED(status);
    }
    // A running transfer stays as it is, whatever handle the caller holds.
    if (record->IsReserved()) {
        EndBusy();
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    status =
        record->Reserve(operation.kind, operation.direction, NLX_ClockTicks(), operation.handle);
    if (status != NLX_STATUS_OK) {
        EndBusy();
        return NLX_TRACED(status);
    }
    // Written before the start, because a report of the running operation could come in early and
    // this first state must not overwrite it.
    record->SetTransfer(NLX_STATUS_OK, NLX_TRANSFER_STATE_STARTED, 0, 0);
    status = operation.start();
    if (status != NLX_STATUS_OK) {
        EndBusy();
        record->Release(operation.handle);
        return NLX_TRACED(status);
    }
    // Fired only once the start has succeeded, so no sink hears of a transfer that never ran. The
    // sinks' status is ignored, as the transfer is already under way.
    NLX_ModelCameraFileStateEvent started(m_model, device, NLX_STATUS_OK,
                                          NLX_TRANSFER_STATE_STARTED, 0, 0);
    m_model->GetFileEventSource().Fire(started, operation.originator);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ModelController::ReadConfiguration(NLX_Camera* device,
                                                  NLX_ModelEventSink* originator,
                                                  NLX_DeviceReservation& handle) {
    // The configuration kind together with direction 0 is what makes OnFileTransferState apply the
    // document at the end.
    return StartFileOperation(
        {device, NLX_TRANSFER_KIND_CONFIGURATION, 0, originator, handle,
         [&] { return device->ReadDeviceConfiguration(m_model->GetFileCallback(), device); }});
}

NLX_Status NLX_ModelController::ReadDeviceLog(NLX_Camera* device, int32_t logType,
                                              NLX_ModelEventSink* originator,
                                              NLX_DeviceReservation& handle) {
    return StartFileOperation({device, NLX_TRANSFER_KIND_DEVICE_LOG, 0, originator, handle, [&] {
                                   // Done in the start step and not before it: when a transfer is
                                   // already running, StartFileOperation refuses first and the
                                   // present log is kept.
                                   if (NLX_DeviceOperationsLog* log = device->GetOperationsLog()) {
                                       log->Clear();
                                       log->SetLogType(logType);
                                   }
                                   return device->ReadDeviceLog(logType, m_model->GetFileCallback(),
                                                                device);
                               }});
}

NLX_Status NLX_ModelController::SendConfiguration(NLX_Camera* device,
                                                  NLX_ModelEventSink* originator,
                                                  NLX_DeviceReservation& handle) {
    const NLX_Status status =
        StartFileOperation({device, NLX_TRANSFER_KIND_CONFIGURATION, 1, originator, handle, [&] {
                                return device->SendConfiguration(m_model->GetFileCallback(), device,
                                                                 kReportInterval, kProgressStep);
                            }});
    if (status != NLX_STATUS_OK)
        return status;
    // A failure from here on concerns the backup alone: the transfer has started and the caller
    // holds its handle.
    return NLX_TRACED(m_model->SaveBackupIfSupported(device));
}

NLX_Status NLX_ModelController::EraseDeviceFiles(NLX_Camera* device, int32_t fileType,
                                                 NLX_ModelEventSink* originator,
                                                 NLX_DeviceReservation& handle) {
    // The file type serves as the transfer kind too, so the reservation is made under the type
    // being erased.
    return StartFileOperation({device, fileType, 1, originator, handle, [&] {
                                   return device->EraseFiles(fileType, m_model->GetFileCallback(),
                                                             device, kReportInterval,
                                                             kProgressStep);
                               }});
}

NLX_Status NLX_ModelController::StartInstall(NLX_Camera* device,
                                             NLX_SoftwareInstallParameters& parameters,
                                             NLX_ModelEventSink* originator,
                                             NLX_DeviceReservation& handle) {
    // Cleared here as well, because the return for an empty file list does not reach
    // StartFileOperation.
    handle = 0;
    const size_t count = parameters.GetFileCount();
    if (count == 0) {
        BeginBusy();
        EndBusy();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    // Several files are reserved under the multi-file kind, a single one under its own type: with
    // a count of 1, GetFileType replaces the value set here.
    int32_t kind = NLX_TRANSFER_KIND_MULTI_FILE;
    if (count == 1)
        parameters.GetFileType(0, kind);
    return StartFileOperation({device, kind, 1, originator, handle, [&] {
                                   return device->InstallFiles(parameters,
                                                               m_model->GetFileCallback(), device,
                                                               kReportInterval, kProgressStep);
                               }});
}

// Expects the document that was read in the device's backup buffer. A failed read discards the
// buffer and passes its status on; after a good one the document is applied and the buffer then
// dropped, whatever the outcome.
NLX_Status NLX_ModelController::ApplyConfigurationRead(NLX_Camera& device, NLX_Status status) {
    if (status != NLX_STATUS_OK) {
        device.SetConfigBackupBuffer(nullptr);
        return status;
    }
    NLX_BufferRam* buffer = device.GetConfigBackupBuffer();
    if (buffer == nullptr)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    uint32_t size = 0;
    buffer->GetReadAvailable(size);
    // Copied with an explicit length, so no terminating zero is needed and the text does not
    // depend on the buffer, which goes away below.
    const std::string document(reinterpret_cast<const char*>(buffer->GetData()), size);
    status = m_model->ApplyConfiguration(&device, document, NLX_CONFIG_KIND_DEVICE_STORED, false,
                                         nullptr);
    device.SetConfigBackupBuffer(nullptr);
    return NLX_TRACED(status);
}

NLX_Status NLX_ModelController::OnFileTransferState(NLX_Camera* device, NLX_Status status,
                                                    NLX_ModelEventSink* originator,
                                                    NLX_DeviceReservation& handle) {
    NLX_ModelCameraFileStateEvent finished(m_model, device, status, NLX_TRANSFER_STATE_FINISHED, 0,
                                           0);
    NLX_DeviceRecord* record = nullptr;
    const NLX_Status lookup = m_model->GetDeviceRecord(device, record);
    if (lookup != NLX_STATUS_OK) {
        // The lookup error replaces the transfer's status. The event is still fired and the busy
        // state still ended, so neither the sinks nor the sleep lock wait for a transfer that is
        // over.
        finished.status = NLX_TRACED(lookup);
    } else {
        // Copied before the release, so the steps below do not depend on what releasing does to
        // the record.
        const NLX_FileTransferRecord transfer = record->transfer;
        finished.progress1 = static_cast<uint32_t>(transfer.progress1);
        finished.progress2 = transfer.progress2;
        // Only the handle that matches the present reservation frees it; 0 or a handle from an
        // earlier transfer leaves it alone.
        if (handle != 0 && handle == record->reservation)
            record->Release(handle);
        if (transfer.kind == NLX_TRANSFER_KIND_CONFIGURATION && transfer.direction == 0)
            finished.status = ApplyConfigurationRead(*device, status);
    }
    // Fired after the configuration has been applied, so sinks find the new values and the final
    // status, which may be an error of applying and not of the transfer.
    m_model->GetFileEventSource().Fire(finished, originator);
    // Reached on every path, to match the BeginBusy that StartFileOperation left open.
    EndBusy();
    return finished.status;
}

void NLX_ModelController::UpdateFileTransferState(NLX_Camera* device, NLX_Status status,
                                                  int32_t state, int32_t progress1,
                                                  int32_t progress2) {
    NLX_DeviceRecord* record = nullptr;
    if (NLX_TRACED(m_model->GetDeviceRecord(device, record)) != NLX_STATUS_OK)
        return;
    record->SetTransfer(status, state, progress1, progress2);
    // A suspended reservation has no owner to call OnFileTransferState, so the end or the failure
    // of its transfer is settled here.
    if (record->IsSuspended() &&
        (state == NLX_TRANSFER_STATE_FINISHED || status != NLX_STATUS_OK)) {
        NLX_DeviceReservation own = record->reservation;
        record->Release(own);
        // Its owner let go and never ends it: the lock would stay.
        EndBusy();
    }
    // A failure drops the mark, so the video is not restarted by a later event. While the device
    // reboots, the video is stopped once, as long as progress2 is below 100. The cast to unsigned
    // makes a negative progress large: -1 becomes 4294967295, which is not below 100, and the
    // video is left alone. The finished state starts the video again only if the mark is set.
    if (status != NLX_STATUS_OK)
        record->videoStoppedForReboot = false;
    else if (state == NLX_TRANSFER_STATE_REBOOTING && !record->videoStoppedForReboot &&
             static_cast<uint32_t>(progress2) < 100)
        StopVideoForReboot(device);
    else if (state == NLX_TRANSFER_STATE_FINISHED)
        RestartVideoAfterReboot(device);
    // Without an originator, so every attached sink can refresh its view of the transfer.
    FireSetting(NLX_MODEL_SETTING_FILE_TRANSFER, nullptr);
}

// ---- reservations

bool NLX_ModelController::IsDeviceReserved(NLX_Camera* device, bool transferOnly) {
    return transferOnly ? m_model->IsFileTransferRunning(device)
                        : m_model->IsDeviceReserved(device);
}

bool NLX_ModelController::IsReservationValid(NLX_Camera* device, NLX_DeviceReservation handle) {
    NLX_DeviceRecord* record = nullptr;
    // 0 is refused by itself, so an empty handle does not match even a record whose reservation is
    // 0 too.
    return handle != 0 && m_model->GetDeviceRecord(device, record) == NLX_STATUS_OK &&
           handle == record->reservation;
}

NLX_Status NLX_ModelController::ReleaseReservation(NLX_Camera* device,
                                                   NLX_DeviceReservation& handle) {
    NLX_DeviceRecord* record = nullptr;
    const NLX_Status status = m_model->GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    // Suspended and not released: the transfer runs on without an owner. Reserve can take it up
    // again, and otherwise UpdateFileTransferState frees it when it ends.
    return record->Suspend(handle);
}

NLX_Status NLX_ModelController::Reserve(NLX_Camera* device, int32_t ownerKind,
                                        NLX_DeviceReservation& handle) {
    handle = 0;
    NLX_DeviceRecord* record = nullptr;
    const NLX_Status status = m_model->GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    // Makes no new reservation but takes up a suspended one, and only of the kind asked for. A
    // device that is free, or whose owner has not let go, gives this status and a handle of 0.
    if (!record->IsSuspended() || ReservationKind(record->reservation) != ownerKind)
        return NLX_FAIL(NLX_STATUS_NO_MORE_ITEMS);
    return record->Resume(handle);
}

NLX_Status NLX_ModelController::GetFileTransferState(NLX_Camera* device,
                                                     NLX_FileTransferRecord& transfer) {
    transfer = {0, 0, 0, 0, 0, 0};
    return NLX_TRACED(m_model->GetFileTransfer(device, transfer));
}

bool NLX_ModelController::ConfirmDiscard(NLX_Camera* device, int32_t questionId) {
    // Without a current device there is nothing to lose, so no question is asked.
    NLX_Camera* open = m_model->GetCamera();
    if (open == nullptr)
        return true;
    NLX_DeviceRecord* record = nullptr;
    // A device without a record counts as having no transfer; the question about unsaved changes
    // is still asked.
    if (NLX_TRACED(m_model->GetDeviceRecord(device, record)) != NLX_STATUS_OK)
        record = nullptr;
    // The transfer is that of the given device, while the changes checked below are those of the
    // current one.
    const bool transferRunning = record != nullptr && record->IsTransferRunning();
    if (transferRunning && ShowBox(kBoxCancelTransfer, NLX_MB_YESNO | NLX_MB_ICONWARNING |
                                                           NLX_MB_DEFBUTTON2) != NLX_IDYES)
        return false;
    const NLX_DeviceProperties* properties = open->GetDeviceProperties();
    bool modified = false;
    if (properties != nullptr) {
        // The lock is held for this check alone and is released before the box opens, as a box
        // waiting for the user would block every other thread that needs the properties.
        NLX_LockObject hold(properties->GetLock());
        modified = properties->IsModified(true);
    }
    if (modified &&
        ShowBox(questionId, NLX_MB_YESNO | NLX_MB_ICONQUESTION | NLX_MB_DEFBUTTON2) != NLX_IDYES)
        return false;
    // Ended only after both questions were answered with Yes, so a No to the second one leaves the
    // running transfer's busy count as it was.
    if (transferRunning)
        EndBusy();
    return true;
}

// ---- scripts and hidden modes

NLX_Status NLX_ModelController::RunMenuScript(int32_t index) {
    NLX_Camera* device = m_model->GetCamera();
    if (device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    return RunScript(device, index);
}

NLX_Status NLX_ModelController::RunScript(NLX_Camera* device, int32_t index) {
    // The index is tested before a script is fetched with it, so a bad index and a script that is
    // not there give different errors.
    if (!m_model->IsBurnInScriptIndex(index))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_DeviceScript* script = m_model->GetBurnInScript(index);
    if (script == nullptr || device == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // The non-throwing new turns a lack of memory into a status. The context then belongs to the
    // task, to which it is moved.
    auto context = std::unique_ptr<NLX_DeviceScriptContextQuendrelScript>(
        new (std::nothrow) NLX_DeviceScriptContextQuendrelScript);
    if (!context)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    return NLX_TRACED(NLX_TaskCameraScriptRun::Start(*device, *script, std::move(context)));
}

bool NLX_ModelController::RunHiddenCommand(const std::wstring& text) {
    const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (settings == nullptr)
        return false;
    // Both codes are compared, so that the time tells neither.
    const bool developer = MatchesCode(text, settings->developerModeCode.value);
    const bool factory = MatchesCode(text, settings->factoryModeCode.value);
    // The factory code is tested first and wins if both codes are the same. Each entry toggles
    // factory mode but sets developer mode to on, so entering it twice leaves factory mode as it
    // was and developer mode on. The developer code toggles developer mode alone.
    if (factory) {
        m_model->SetFactoryMode(!m_model->IsFactoryMode());
        NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, true);
    } else if (developer) {
        NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE,
                            !NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE));
    } else {
        // Neither code matched: nothing has changed and no event is fired.
        return false;
    }
    FireSetting(NLX_MODEL_SETTING_DEVELOPER_MODE, nullptr);
    return true;
}

NLX_Status NLX_ModelController::InitDeveloperMode() {
    // The event goes out whatever the check finds, so the sinks attached by now can take their
    // starting state from it.
    m_model->CheckFactoryMode();
    return FireSetting(NLX_MODEL_SETTING_DEVELOPER_MODE, nullptr);
}

NLX_Status NLX_ModelController::FireDeveloperModeChanged() {
    // Only announces the mode: it has to be changed before the call, since a sink may read it back
    // at once.
    return FireSetting(NLX_MODEL_SETTING_DEVELOPER_MODE, nullptr);
}

// ---- forwarders

NLX_Status NLX_ModelController::AddKnownDevice(std::unique_ptr<NLX_Camera> device) {
    // Ownership moves on to the model, so the caller's pointer is empty afterwards, even if the
    // model returns an error.
    return m_model->AddKnownDevice(std::move(device));
}

NLX_Status NLX_ModelController::CompleteConnection(std::unique_ptr<NLX_Camera> device) {
    return m_model->CompleteConnection(std::move(device));
}
