/*
 * Owns the open and known devices, the selection, a record of working state for each device and
 * the one learn that may run at a time, and tells listeners about changes through event sources.
 * An open device is identified by its pointer: selection and records hold that raw pointer, so
 * CloseDevice has to clear both before the object dies. Accessors for device state go through
 * GetDeviceRecord, which refuses devices that are not open and makes the record on first use.
 * Learn and FindDevices share StartLearnSequence, and StopLearn must come before teardown.
 */
#include "quendrel/shell/QuendrelModel.h"

#include <algorithm>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/UIThread.h"
#include "protocols-other/MessageSequenceLearn.h"
#include "quendrel/shell/DeveloperTests.h"
#include "script/DeviceScript.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

std::wstring StartTimeText(const NLX_Timestamp& time) {
    std::wstring text;
    time.ToString(text, NLX_FORMAT_DATE_TIME);
    return text;
}

}  // namespace

// The log callback's text is built from m_startTime, and members are initialized in the order of
// their declaration, not of this list, so m_startTime has to stay declared before m_logCallback.
NLX_QuendrelModel::NLX_QuendrelModel(const std::wstring& title, const std::wstring& logName)
    : m_title(title),
      m_startTime(NLX_ClockLocalNow()),
      m_logCallback(this, logName, title + L" running since " + StartTimeText(m_startTime)) {
    if (NLX_Log* log = NLX_Log::Instance())
        log->SetCallback(&m_logCallback);
}

namespace {

// How long stopping waits for the learn's end.
constexpr int kStopLearnWaitMs = 30000;

}  // namespace

// The log holds a pointer to m_logCallback, a member of this object, so it is taken back before
// the members go. The learn is stopped first, while the rest of the model still exists.
NLX_QuendrelModel::~NLX_QuendrelModel() {
    StopLearn();
    m_display.reset();
    if (NLX_Log* log = NLX_Log::Instance())
        log->SetCallback(nullptr);
    // The devices go before the sources their tasks fire on; a task still
    // queued would fire on a source that is gone.
    m_devices.clear();
    m_knownDevices.clear();
    NLX_UIThread::Instance().PurgeTasks();
}

// Pipelines and scene editors go before the devices, and the display goes last. StopLearn's result
// is ignored because having no learn to stop is an ordinary case here.
NLX_Status NLX_QuendrelModel::Shutdown() {
    StopLearn();
    for (auto& pipeline : m_pipelines) pipeline->Shutdown();
    m_pipelines.clear();
    m_retiredEditors.clear();
    CloseAllDevices();
    m_devices.clear();
    if (m_display) {
        m_display->Uninitialize();
        m_display.reset();
    }
    return NLX_STATUS_OK;
}

// ---- open devices

NLX_Status NLX_QuendrelModel::AddDevice(std::unique_ptr<NLX_Camera> device) {
    if (!device)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // In single-device mode a new device replaces the open one, which is fully shut down before
    // the new one enters the list.
    if (m_multiDevice == 0 && !m_devices.empty())
        CloseDevice(m_devices.front().get());
    // Without a settings object the stream option is set to false, the same as when the setting is
    // 0.
    const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (NLX_CameraLinkParams* link = device->GetLinkParams())
        link->SetVideoStreamOption(settings != nullptr && settings->streamOverTCP.value != 0);
    device->SetCallback(&m_cameraCallback);
    m_devices.push_back(std::move(device));
    return NLX_STATUS_OK;
}

// Takes the device out of the model step by step: selection, scene editor, record, list, and then
// the device's own shutdown. The object is destroyed on return, so the caller's pointer is dead
// after an OK.
NLX_Status NLX_QuendrelModel::CloseDevice(NLX_Camera* device) {
    auto it = std::find_if(m_devices.begin(), m_devices.end(),
                           [device](const auto& open) { return open.get() == device; });
    if (it == m_devices.end())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const auto selected = std::find(m_selection.begin(), m_selection.end(), device);
    // With several devices allowed just this one leaves the selection; otherwise the selection is
    // emptied. Listeners are told while the device is still in the list, so it is still a valid
    // object during the event.
    if (selected != m_selection.end()) {
        if (m_multiDevice != 0)
            m_selection.erase(selected);
        else
            m_selection.clear();
        FireSetting(NLX_MODEL_SETTING_SELECTION);
    }
    ReleaseSceneEditor(device);
    // Records are keyed by pointer. One left behind could be picked up by a later device that
    // happens to be allocated at the same address.
    m_records.erase(device);
    // Ownership moves to a local so that the device is already off the list, and IsDeviceOpen says
    // false, while Shutdown runs. It also keeps the object alive until the function ends, past the
    // purge.
    std::unique_ptr<NLX_Camera> closing = std::move(*it);
    m_devices.erase(it);
    // The call names no device, so closing one device stops the tests of others too.
    NLX_StopAllDeveloperTests();
    closing->Shutdown();
    // Nothing it reports from here on reaches the model.
    closing->SetCallback(nullptr);
    // Purged while the closing device still exists, so no task queued during its shutdown is left
    // to refer to it afterwards.
    NLX_UIThread::Instance().PurgeTasks();
    return NLX_STATUS_OK;
}

// The pointers are borrowed, in the order of opening, and each goes stale once CloseDevice has
// taken its device.
std::vector<NLX_Camera*> NLX_QuendrelModel::GetDevices() const {
    std::vector<NLX_Camera*> devices;
    for (const std::unique_ptr<NLX_Camera>& device : m_devices) devices.push_back(device.get());
    return devices;
}

// Closing the front device erases it from the list, so each pass shortens the list by one and the
// loop ends.
NLX_Status NLX_QuendrelModel::CloseAllDevices() {
    while (!m_devices.empty()) CloseDevice(m_devices.front().get());
    return NLX_STATUS_OK;
}

// Null is allowed and leaves nothing selected. The event is fired even if the selection comes out
// the same.
NLX_Status NLX_QuendrelModel::SetCurrentDevice(NLX_Camera* device) {
    if (device != nullptr && !IsDeviceOpen(device))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_selection.clear();
    if (device != nullptr)
        m_selection.push_back(device);
    FireSetting(NLX_MODEL_SETTING_SELECTION);
    return NLX_STATUS_OK;
}

// Each device is checked before the old selection is cleared, so one that is not open leaves
// everything as it was. Duplicates are dropped and the first position is kept: A, B, A becomes A,
// B. An empty list clears the selection.
NLX_Status NLX_QuendrelModel::SetSelection(const std::vector<NLX_Camera*>& devices) {
    for (const NLX_Camera* device : devices)
        if (!IsDeviceOpen(device))
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_selection.clear();
    for (NLX_Camera* device : devices)
        if (std::find(m_selection.begin(), m_selection.end(), device) == m_selection.end())
            m_selection.push_back(device);
    FireSetting(NLX_MODEL_SETTING_SELECTION);
    return NLX_STATUS_OK;
}

// A device already selected is not added twice, but the event still goes out and the result is OK.
NLX_Status NLX_QuendrelModel::AddToSelection(NLX_Camera* device) {
    if (!IsDeviceOpen(device))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (std::find(m_selection.begin(), m_selection.end(), device) == m_selection.end())
        m_selection.push_back(device);
    FireSetting(NLX_MODEL_SETTING_SELECTION);
    return NLX_STATUS_OK;
}

// Compares addresses and never looks inside the object, so it can be asked about a pointer whose
// device has since been closed.
bool NLX_QuendrelModel::IsDeviceOpen(const NLX_Camera* device) const {
    return std::any_of(m_devices.begin(), m_devices.end(),
                       [device](const auto& open) { return open.get() == device; });
}

NLX_Camera* NLX_QuendrelModel::FindDeviceByTransport(const NLX_Transport* transport) const {
    if (transport == nullptr)
        return nullptr;
    // The match is by identity: the device must be using this very transport object. Devices
    // without link parameters or without a transport are passed over.
    for (const auto& device : m_devices) {
        const NLX_CameraLinkParams* link = device->GetLinkParams();
        const NLX_TransportQueue* queue = link ? link->GetTransport() : nullptr;
        if (queue != nullptr && queue == static_cast<const NLX_TransportQueue*>(transport))
            return device.get();
    }
    return nullptr;
}

NLX_Status NLX_QuendrelModel::FireSetting(int32_t setting) {
    NLX_ModelSettingEvent event(this, setting);
    return m_settingSource.Fire(event, nullptr);
}

// With query set, listeners are asked whether the application may close, and one that objects sets
// veto on the event; otherwise they are told that it is closing. False means vetoed.
bool NLX_QuendrelModel::FireApplicationEvent(bool query) {
    NLX_ModelApplicationEvent event(this,
                                    query ? NLX_APPLICATION_MAY_CLOSE : NLX_APPLICATION_CLOSING);
    m_applicationSource.Fire(event, nullptr);
    return !event.veto;
}

// ---- learning

NLX_Status NLX_QuendrelModel::Learn(const NLX_LearnOptions& options, NLX_ModelEventSink* excepted) {
    // One learn at a time: a second request is refused rather than queued, and the running one is
    // not disturbed.
    if (m_learnParent.IsRunning())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (options.GetCount() != 1)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The option is kept before the sequence starts, so it is already in place if the learn
    // reports early. It stays overwritten even when the start then fails.
    options.Get(0, m_learnOption);
    const NLX_Status status = StartLearnSequence(options);
    if (status != NLX_STATUS_OK)
        return status;
    // Both flags are set before the event, so a listener that looks at the model sees the connect
    // as pending. The excepted sink is left out of the event.
    m_learnInProgress = true;
    m_connectPending = true;
    NLX_ModelSettingEvent event(this, NLX_MODEL_SETTING_LEARN_AND_CONNECT);
    m_settingSource.Fire(event, excepted);
    return NLX_STATUS_OK;
}

// Unlike Learn, this takes any number of options that the sequence accepts, marks no connect as
// pending and sends no event.
NLX_Status NLX_QuendrelModel::FindDevices(const NLX_LearnOptions& options) {
    if (m_learnParent.IsRunning())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_Status status = StartLearnSequence(options);
    if (status == NLX_STATUS_OK)
        m_learnInProgress = true;
    return status;
}

// The sequence is reference counted. If setting the options or starting fails, the reference made
// here is released; after a successful start it is left in place for the running learn. A failed
// SetOptions skips the start, so its status is the one returned.
NLX_Status NLX_QuendrelModel::StartLearnSequence(const NLX_LearnOptions& options) {
    auto* sequence = new (std::nothrow) NLX_MessageSequenceLearn;
    if (sequence == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = sequence->SetOptions(options);
    if (status == NLX_STATUS_OK)
        status = m_learnParent.StartLearn(sequence);
    if (status != NLX_STATUS_OK)
        sequence->Release();
    return status;
}

// Having no learn is reported without a failure trace, since the destructor and Shutdown call this
// without asking first. The result is OK even if the wait runs out.
NLX_Status NLX_QuendrelModel::StopLearn() {
    if (!m_learnParent.IsRunning())
        return NLX_STATUS_INVALID_CALL;
    // Cleared before the cancel, so that however quickly the learn ends, no connect is pending by
    // then.
    m_connectPending = false;
    m_learnParent.Cancel();
    if (m_learnParent.Wait(kStopLearnWaitMs) != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Model - The learn did not end within %d ms; it ends on its own",
                kStopLearnWaitMs);
        m_learnInProgress = false;
    }
    return NLX_STATUS_OK;
}

// The caller chooses the wait. If it runs out, that status is returned and m_learnInProgress stays
// set, so the caller can tell that the learn has not ended. The pending connect is left alone,
// unlike in StopLearn.
NLX_Status NLX_QuendrelModel::CancelLearn(int milliseconds) {
    NLX_Status status = m_learnParent.Cancel();
    if (status != NLX_STATUS_OK)
        return status;
    status = m_learnParent.Wait(milliseconds);
    if (status == NLX_STATUS_OK)
        m_learnInProgress = false;
    return status;
}

// Ends the pending state that Learn began. It is refused while the learn still runs, because its
// outcome is not known yet.
NLX_Status NLX_QuendrelModel::AcknowledgeLearn() {
    if (m_learnParent.IsRunning())
        return NLX_STATUS_INVALID_CALL;
    m_connectPending = false;
    return NLX_STATUS_OK;
}

// ---- known devices

NLX_Status NLX_QuendrelModel::AddKnownDevice(std::unique_ptr<NLX_Camera> device) {
    if (!device)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The comparison is of objects, not of addresses on the network: two separate camera objects
    // for the same device would both be listed.
    for (const auto& known : m_knownDevices) {
        if (known.get() == device.get()) {
            // Already ours: the caller's pointer is the listed one.
            device.release();
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        }
    }
    m_knownDevices.push_back(std::move(device));
    return NLX_STATUS_OK;
}

NLX_Camera* NLX_QuendrelModel::FindKnownDeviceByPort(const std::wstring& portName) const {
    for (const auto& known : m_knownDevices) {
        const NLX_CameraLinkParams* link = known->GetLinkParams();
        if (link == nullptr)
            continue;
        // A copy, so setting its port to 0 below leaves the device's own link unchanged. Each
        // device is tried with its full name first and then with port 0, so a name given without a
        // particular port can match too.
        NLX_Address address = link->GetAddress();
        if (address.GetPortName() == portName)
            return known.get();
        address.SetPort(0);
        if (address.GetPortName() == portName)
            return known.get();
    }
    return nullptr;
}

// ---- device records

NLX_Status NLX_QuendrelModel::GetDeviceRecord(NLX_Camera* device, NLX_DeviceRecord*& record) {
    // Nulled first, so the caller never keeps an old pointer after a failure.
    record = nullptr;
    if (!IsDeviceOpen(device))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    auto found = m_records.find(device);
    if (found != m_records.end()) {
        record = found->second.get();
        return NLX_STATUS_OK;
    }
    auto made = std::unique_ptr<NLX_DeviceRecord>(new (std::nothrow) NLX_DeviceRecord);
    if (!made)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // When this fails the new record is discarded and nothing is stored, so the next call for the
    // device tries again from the start.
    const NLX_Status status = made->InitializeFromDevice(*device);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Taken before the move; moving the unique_ptr does not move the record itself, so the pointer
    // stays good until CloseDevice erases the entry.
    record = made.get();
    m_records.emplace(device, std::move(made));
    return NLX_STATUS_OK;
}

// The common path of the record accessors: find or make the record, then run the operation on it.
// If there is no record the operation is not run, so the caller's outputs stay as they were.
template <class Operation>
NLX_Status NLX_QuendrelModel::WithRecord(NLX_Camera* device, Operation operation) {
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = GetDeviceRecord(device, record);
    if (status == NLX_STATUS_OK)
        status = operation(*record);
    return NLX_TRACED(status);
}

// The member pointer picks the field at compile time. Field is deduced from both arguments, so the
// output variable must have exactly the field's type.
template <class Field>
NLX_Status NLX_QuendrelModel::ReadRecord(NLX_Camera* device, Field NLX_DeviceRecord::*field,
                                         Field& value) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) {
        value = record.*field;
        return NLX_STATUS_OK;
    });
}

// The first write to a device creates its record, so a value can be set before anything has been
// read.
template <class Field>
NLX_Status NLX_QuendrelModel::WriteRecord(NLX_Camera* device, Field NLX_DeviceRecord::*field,
                                          const Field& value) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) {
        record.*field = value;
        return NLX_STATUS_OK;
    });
}

NLX_Status NLX_QuendrelModel::ReserveDevice(NLX_Camera* device, int32_t kind, int32_t direction,
                                            NLX_DeviceReservation& handle) {
    // Zeroed ahead of the lookup, so a failed call does not leave an older reservation in the
    // caller's hands.
    handle = 0;
    return WithRecord(device, [&](NLX_DeviceRecord& record) {
        return record.Reserve(kind, direction, NLX_ClockTicks(), handle);
    });
}

NLX_Status NLX_QuendrelModel::ReleaseDevice(NLX_Camera* device, NLX_DeviceReservation& handle) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) { return record.Release(handle); });
}

// No is also the answer when the device is not open or its record cannot be made, so false does
// not prove that the device is there. The other yes or no questions about a record work the same
// way.
bool NLX_QuendrelModel::IsDeviceReserved(NLX_Camera* device) {
    NLX_DeviceRecord* record = nullptr;
    return GetDeviceRecord(device, record) == NLX_STATUS_OK && record->IsReserved();
}

bool NLX_QuendrelModel::IsFileTransferRunning(NLX_Camera* device) {
    NLX_DeviceRecord* record = nullptr;
    return GetDeviceRecord(device, record) == NLX_STATUS_OK && record->IsTransferRunning();
}

bool NLX_QuendrelModel::IsDeviceSuspended(NLX_Camera* device) {
    NLX_DeviceRecord* record = nullptr;
    return GetDeviceRecord(device, record) == NLX_STATUS_OK && record->IsSuspended();
}

NLX_Status NLX_QuendrelModel::SuspendDevice(NLX_Camera* device, NLX_DeviceReservation& handle) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) { return record.Suspend(handle); });
}

NLX_Status NLX_QuendrelModel::ResumeDevice(NLX_Camera* device, NLX_DeviceReservation& handle) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) { return record.Resume(handle); });
}

NLX_Status NLX_QuendrelModel::SetFileTransfer(NLX_Camera* device, int32_t status, int32_t state,
                                              int32_t progress1, int32_t progress2) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) {
        record.SetTransfer(status, state, progress1, progress2);
        return NLX_STATUS_OK;
    });
}

NLX_Status NLX_QuendrelModel::GetFileTransfer(NLX_Camera* device,
                                              NLX_FileTransferRecord& transfer) {
    return ReadRecord(device, &NLX_DeviceRecord::transfer, transfer);
}

NLX_Status NLX_QuendrelModel::GetSelectedTour(NLX_Camera* device, int32_t& tour) {
    return ReadRecord(device, &NLX_DeviceRecord::selectedTour, tour);
}

NLX_Status NLX_QuendrelModel::SetSelectedTour(NLX_Camera* device, int32_t tour) {
    return WriteRecord(device, &NLX_DeviceRecord::selectedTour, tour);
}

NLX_Status NLX_QuendrelModel::GetSelectedPreset(NLX_Camera* device, int32_t& preset) {
    return ReadRecord(device, &NLX_DeviceRecord::selectedPreset, preset);
}

NLX_Status NLX_QuendrelModel::SetSelectedPreset(NLX_Camera* device, int32_t preset) {
    return WriteRecord(device, &NLX_DeviceRecord::selectedPreset, preset);
}

NLX_Status NLX_QuendrelModel::GetPointsPerTour(NLX_Camera* device, int32_t& points) {
    return ReadRecord(device, &NLX_DeviceRecord::pointsPerTour, points);
}

NLX_Status NLX_QuendrelModel::GetTourRow(NLX_Camera* device, int32_t row,
                                         NLX_DeviceTourRow& points) {
    return WithRecord(device,
                      [&](NLX_DeviceRecord& record) { return record.GetTourRow(row, points); });
}

// The status speaks for the device alone: the record's count is handed on with OK whatever row was
// asked for.
NLX_Status NLX_QuendrelModel::GetTourRowUsedPoints(NLX_Camera* device, int32_t row, int32_t& used) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) {
        used = record.GetUsedPoints(row);
        return NLX_STATUS_OK;
    });
}

NLX_Status NLX_QuendrelModel::ClearTourRow(NLX_Camera* device, int32_t row) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) { return record.ClearTourRow(row); });
}

// Index and flag are read in one step, as they are written in SetSelectedVideoStream, so the pair
// belongs together.
NLX_Status NLX_QuendrelModel::GetSelectedVideoStream(NLX_Camera* device, int32_t& index,
                                                     bool& flag) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) {
        index = record.videoStream;
        flag = record.videoStreamFlag;
        return NLX_STATUS_OK;
    });
}

NLX_Status NLX_QuendrelModel::SetSelectedVideoStream(NLX_Camera* device, int32_t index, bool flag) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) {
        record.videoStream = index;
        record.videoStreamFlag = flag;
        return NLX_STATUS_OK;
    });
}

NLX_Status NLX_QuendrelModel::GetLabelDisplay(NLX_Camera* device, int32_t& first, int32_t& second) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) {
        first = record.labelDisplayFirst;
        second = record.labelDisplaySecond;
        return NLX_STATUS_OK;
    });
}

NLX_Status NLX_QuendrelModel::SetLabelDisplay(NLX_Camera* device, int32_t first, int32_t second) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) {
        record.labelDisplayFirst = first;
        record.labelDisplaySecond = second;
        return NLX_STATUS_OK;
    });
}

NLX_Status NLX_QuendrelModel::SetVideoStoppedForReboot(NLX_Camera* device, bool stopped) {
    return WriteRecord(device, &NLX_DeviceRecord::videoStoppedForReboot, stopped);
}

bool NLX_QuendrelModel::IsVideoStoppedForReboot(NLX_Camera* device) {
    NLX_DeviceRecord* record = nullptr;
    return GetDeviceRecord(device, record) == NLX_STATUS_OK && record->videoStoppedForReboot;
}

// The record's own status comes back here, so a file type it refuses reaches the caller as a
// failure.
NLX_Status NLX_QuendrelModel::SetInstallFilePath(NLX_Camera* device, int32_t fileType,
                                                 const std::wstring& path) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) {
        return record.SetInstallFilePath(fileType, path);
    });
}

NLX_Status NLX_QuendrelModel::GetInstallFilePath(NLX_Camera* device, int32_t fileType,
                                                 std::wstring& path) {
    return WithRecord(device, [&](NLX_DeviceRecord& record) {
        return record.GetInstallFilePath(fileType, path);
    });
}

// Points into the device's record, which CloseDevice destroys, so it must not be kept beyond that.
// Null when the device is not open or its record could not be made.
NLX_CommStatistics* NLX_QuendrelModel::GetCommStatistics(NLX_Camera* device) {
    NLX_DeviceRecord* record = nullptr;
    if (GetDeviceRecord(device, record) != NLX_STATUS_OK)
        return nullptr;
    return &record->statistics;
}
