// The response handler: screens a completed message's status, stores the
// reply into the setting it belongs to, continues the pending-settings walk
// and reports a failed open. Runs on the worker thread under the camera lock.

#include <algorithm>

#include "camera/Camera.h"
#include "camera/CameraMessages.h"
#include "comms/MessagePhysical.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Task.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/ThreadDelayQueue.h"

namespace {

constexpr uint32_t kRereadDelayMs = 1000;

bool IsOneOf(int32_t id, std::initializer_list<int32_t> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool IsNotYet(NLX_Status status) {
    return status == NLX_STATUS_COM_READ_STATUS_NOT_READ ||
           status == NLX_STATUS_COM_READ_STATUS_IN_PROGRESS ||
           status == NLX_STATUS_COM_READ_STATUS_DELAYED;
}

// Runs a delayed re-read on the camera's delay-queue thread.
class NLX_TaskSettingRead : public NLX_Task {
  public:
    NLX_TaskSettingRead(NLX_Camera& camera, NLX_AtomicI32& readState)
        : m_camera(camera), m_readState(readState) {}
    NLX_Status Run() override { return m_camera.CompleteDelayedRead(&m_readState, true); }

  private:
    NLX_Camera& m_camera;
    NLX_AtomicI32& m_readState;
};

}  // namespace

// ---- reply helpers

NLX_Status NLX_Camera::CompleteWrite(NLX_AtomicI32& writeState, NLX_Message& message) {
    const NLX_Status status = message.GetStatus();
    if (status != NLX_STATUS_OK) {
        if (status != NLX_STATUS_TIME_OUT)
            NLX_LOG(NLX_LOG_ERROR, L"Camera - Invalid response was ignored: %S; continuing",
                    NLX_StatusName(status));
        writeState = NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR;
    } else if (writeState.load() == NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS) {
        writeState = NLX_STATUS_OK;
    }
    return status;
}

void NLX_Camera::AfterWrite(NLX_Message* message, NLX_AtomicI32& writeState,
                            NLX_AtomicI32& readState) {
    if (message != nullptr && writeState.load() == NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS)
        writeState = message->GetStatus();
    RereadLater(readState);
}

void NLX_Camera::RereadLater(NLX_AtomicI32& readState) {
    if (NLX_NeedsRead(readState.load())) {
        readState = NLX_STATUS_COM_READ_STATUS_DELAYED;
        QueueDelayedRead(readState, kRereadDelayMs);
    }
}

void NLX_Camera::StoreValueStatus(NLX_AtomicI32& readState, NLX_Status valueStatus, int32_t code) {
    if (!IsNotYet(valueStatus)) {
        readState = valueStatus;
    } else if (code == -1) {
        readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    } else {
        readState = NLX_STATUS_COM_READ_STATUS_DELAYED;
        QueueDelayedRead(readState, kRereadDelayMs);
    }
}

NLX_Status NLX_Camera::StoreReplyInt(NLX_AtomicI32& readState, NLX_AtomicI32& value,
                                     NLX_Message& message, int32_t code) {
    int32_t number = 0;
    const NLX_Status status = message.GetResponseInt(0, number);
    if (status != NLX_STATUS_OK) {
        readState = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
    } else {
        value = number;
        NLX_Status valueStatus = NLX_STATUS_OK;
        message.GetResponseValueStatus(0, valueStatus);
        StoreValueStatus(readState, valueStatus, code);
    }
    if (code != -1)
        NotifySettingChanged(code);
    return status;
}

NLX_Status NLX_Camera::StoreReplyRange(NLX_CameraRange& range, NLX_Message& message, int32_t code) {
    int32_t low = 0;
    int32_t high = 0;
    NLX_Status status = message.GetResponseInt(0, low);
    if (status == NLX_STATUS_OK)
        status = message.GetResponseInt(1, high);
    if (status == NLX_STATUS_OK) {
        range.Set(low, high);
        range.readState = NLX_STATUS_OK;
    } else {
        range.readState = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
    }
    if (code != -1)
        NotifySettingChanged(code);
    return status;
}

NLX_Status NLX_Camera::QueueDelayedRead(NLX_AtomicI32& readState, uint32_t delayMs) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(&readState);
    {
        NLX_LockObject hold(m_lock);
        if (m_delayQueue && !m_delayQueueStopping.load() &&
            m_delayQueue->Reschedule(key, delayMs) == NLX_STATUS_OK)
            return NLX_STATUS_OK;
    }
    NLX_Task* task = new (std::nothrow) NLX_TaskSettingRead(*this, readState);
    if (task == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    m_delayedReads.fetch_add(1);
    const NLX_Status status = QueueTask(task, key, delayMs);
    if (status != NLX_STATUS_OK) {
        m_delayedReads.fetch_sub(1);
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

bool NLX_Camera::PropertiesNeedReading() const {
    NLX_ConfigurationHold hold(m_properties.get());
    return m_properties && m_properties->GetPropertiesRead() == 0;
}

// ---- the handler

// Ends what a failed message's step marked: a reading in progress becomes a
// read error, a write in progress a write error, so that nothing stays in
// progress and the owner learns of it.
void NLX_Camera::MarkMessageFailed(NLX_Message& message) {
    NLX_CameraMessageRow row;
    if (!NLX_FindCameraMessage(message.GetMessageId(), row))
        return;
    uint32_t index = 0;
    if (message.GetRequestArgCount() > 0)
        message.GetRequestArgUInt(0, index);
    bool ended = false;
    for (const NLX_CameraMarkedState& marked : NLX_CameraMessageStates(*this, row, index)) {
        int32_t expected = marked.write ? NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS
                                        : NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
        const int32_t failed = marked.write ? NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR
                                            : NLX_STATUS_COM_READ_STATUS_READ_ERROR;
        if (marked.state->compare_exchange_strong(expected, failed))
            ended = true;
    }
    if (ended && row.code != -1)
        NotifySettingChanged(row.code);
}

// A device that does not answer: a write that went out counts as done.
void NLX_Camera::MarkMessageSent(NLX_Message& message) {
    NLX_CameraMessageRow row;
    if (!NLX_FindCameraMessage(message.GetMessageId(), row) ||
        row.kind != NLX_eCameraMessageKind::kWrite)
        return;
    uint32_t index = 0;
    if (message.GetRequestArgCount() > 0)
        message.GetRequestArgUInt(0, index);
    for (const NLX_CameraMarkedState& marked : NLX_CameraMessageStates(*this, row, index)) {
        int32_t expected = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
        if (marked.write)
            marked.state->compare_exchange_strong(expected, NLX_STATUS_OK);
    }
}

NLX_Status NLX_Camera::ScreenStatus(NLX_Message& message, NLX_Status status, bool& process,
                                    bool& stop) {
    const int32_t id = message.GetMessageId();
    const bool opened = m_readingAnnounced.load();
    process = false;
    stop = false;
    switch (status) {
        case NLX_STATUS_OK:
            m_consecutiveTimeouts = 0;
            process = true;
            return status;
        case NLX_STATUS_ABORT:
            NLX_LOG(NLX_LOG_DEV, L"Camera received abort signal");
            stop = true;
            return NLX_FAIL(status);
        case NLX_STATUS_CAMERA_INCORRECT_MODE:
            process = id == NLX_MESSID_FILE_INSTALL || id == NLX_MESSID_MULTI_FILE_INSTALL;
            return status;
        case NLX_STATUS_INVALID_PARAMETER:
        case NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE:
            process =
                IsOneOf(id, {NLX_MESSID_CURRENT_PRESET_GET, NLX_MESSID_DEFOG_MODE_SET,
                             NLX_MESSID_IDLE_STATE_GET, NLX_MESSID_IDLE_TIME_GET,
                             NLX_MESSID_IDLE_STATUS_GET, NLX_MESSID_TRACKING_INFORMATION_GET});
            return status;
        case NLX_STATUS_NOT_IMPLEMENTED:
        case NLX_STATUS_AUTHORIZATION_FAILED:
        case NLX_STATUS_COM_CAMERA_RETURNED_ERROR:
            process = true;
            return status;
        case NLX_STATUS_COM_MESSAGE_BAD:
            // A bad frame carries no reading: the setting records the error.
            NLX_LOG(NLX_LOG_ERROR, L"Camera - Ignoring bad comm message");
            return status;
        case NLX_STATUS_TIME_OUT:
            ++m_consecutiveTimeouts;
            if (!opened) {
                stop = true;
                return NLX_FAIL(status);
            }
            if (id == NLX_MESSID_POSITION_LIST_SET)
                return PositionListTimedOut(process);
            if (m_parameters && IsOneOf(id, {NLX_MESSID_PAN_36, NLX_MESSID_TILT_48,
                                             NLX_MESSID_ZOOM_66, NLX_MESSID_ZOOM_67})) {
                const int32_t axis =
                    id == NLX_MESSID_PAN_36 ? 0 : (id == NLX_MESSID_TILT_48 ? 1 : 2);
                m_parameters->GetAxis(axis).readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
            } else if (id == NLX_MESSID_PRESET_NAME_GET) {
                NLX_LOG(
                    NLX_LOG_DEV,
                    L"TEMP HACK: The Quillarbor does not respond to GetPresetName Request if the "
                    L"name has never been set.");
                NLX_LOG(NLX_LOG_DEV, L"Ignoring timeout.");
                process = true;
            } else if (id == NLX_MESSID_PASS_THROUGH) {
                // A message that had nothing to send has no answer to wait for.
                auto* physical = dynamic_cast<NLX_MessagePhysical*>(&message);
                process = physical != nullptr && physical->GetRawLength() == 0;
            } else {
                process = IsOneOf(
                    id, {NLX_MESSID_CURRENT_PRESET_GET, NLX_MESSID_DEFOG_MODE_SET,
                         NLX_MESSID_MULTI_DROP_ID_SET, NLX_MESSID_IDLE_STATE_GET,
                         NLX_MESSID_IDLE_TIME_GET, NLX_MESSID_IDLE_STATUS_GET,
                         NLX_MESSID_TRACKING_INFORMATION_GET, NLX_MESSID_DIAGNOSTICS_RUN,
                         NLX_MESSID_DIAGNOSTICS_RUN_STATE_GET, NLX_MESSID_DIAGNOSTICS_STATUS_GET,
                         NLX_MESSID_DIAGNOSTICS_LIST_GET, NLX_MESSID_ANALYTICS_READY_GET});
            }
            return status;
        case NLX_STATUS_COM_MESSAGE_NOT_SENT:
            if (!opened) {
                stop = true;
                return NLX_FAIL(status);
            }
            NLX_LOG(NLX_LOG_DEV, L"Ignoring message %d (0x%X) that was not sent.", id, id);
            process = true;
            return status;
        default:
            if (id == NLX_MESSID_DIAGNOSTICS_RUN) {
                process = true;
                return status;
            }
            stop = true;
            return NLX_FAIL(status);
    }
}

NLX_Status NLX_Camera::HandleSpecialReply(NLX_Message& message, bool& handled) {
    NLX_CameraMessageRow row;
    handled = NLX_FindCameraMessage(message.GetMessageId(), row) && row.reply != nullptr;
    return handled ? (this->*row.reply)(row, message) : NLX_STATUS_OK;
}

NLX_Status NLX_Camera::HandleReply(NLX_Message& message) {
    const int32_t id = message.GetMessageId();
    NLX_CameraMessageRow row;
    const bool known = NLX_FindCameraMessage(id, row);
    if (known && row.reply != nullptr)
        return (this->*row.reply)(row, message);
    if (known && row.kind == NLX_eCameraMessageKind::kCommand)
        return NLX_STATUS_OK;
    return ReplyPlain(row, message);
}

// A read stores its value, a write completes and asks for its reading.
NLX_Status NLX_Camera::ReplyPlain(const Row&, NLX_Message& message) {
    const int32_t id = message.GetMessageId();
    WalkTarget target;
    if (FindReadTarget(id, target)) {
        if (target.kind == WalkTarget::kInt)
            return StoreReplyInt(*target.state, *target.value, message, target.code);
        int32_t second = 0;
        NLX_Status status = message.GetResponseInt(1, second);
        if (status == NLX_STATUS_OK)
            status = StoreReplyInt(*target.state, *target.value, message, target.code);
        else
            *target.state = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
        if (status == NLX_STATUS_OK) {
            *target.value2 = second;
            if (target.kind == WalkTarget::kRange)
                *target.state = NLX_STATUS_OK;
        }
        return status;
    }
    if (FindWriteTarget(id, target)) {
        const NLX_Status status = CompleteWrite(*target.state, message);
        if (target.readState != nullptr)
            AfterWrite(&message, *target.state, *target.readState);
        NotifySettingChanged(target.code);
        return status;
    }
    NLX_LOG(NLX_LOG_ABORT, L"Unknown Child messageId %d (0x%X)", id, id);
    return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

// ---- the open's identification and the device's texts

NLX_Status NLX_Camera::ReplyModel(const Row&, NLX_Message& message) {
    int32_t model = 0;
    NLX_Status status = message.GetResponseInt(0, model);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = VerifyModel(message);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Failed to verify camera model");
        return NLX_FAIL(status);
    }
    // Open state 2 follows once the identification reads are done.
    if (!m_readingFinished.load())
        NLX_LOG(NLX_LOG_EVENT, L"Open camera model %d succeeded; reading camera state.", model);
    if (NLX_CameraParameters* parameters = m_parameters.get()) {
        parameters->modelMustBeRead = false;
        if (parameters->model.exchange(model) != model)
            SetAllReadStates(NLX_STATUS_COM_READ_STATUS_NOT_READ);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyDefaults(const Row&, NLX_Message&) {
    if (NLX_CameraParameters* parameters = m_parameters.get())
        parameters->defaultsMustBeRead = false;
    NotifySettingChanged(NLX_CAMERA_CODE_DEVICE_MODE);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyProperties(const Row&, NLX_Message&) {
    NLX_ConfigurationHold hold(m_properties.get());
    if (m_properties && m_properties->GetPropertiesRead() == 0)
        m_properties->SetPropertiesRead(1);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyDeviceTime(const Row&, NLX_Message& message) {
    std::wstring text;
    const NLX_Status status = message.GetResponseString(0, text);
    m_settings[NLX_CS_DeviceTime].readState = status;
    NLX_Timestamp& deviceTime = m_times[0];
    if (status != NLX_STATUS_OK || text.empty()) {
        deviceTime.Invalidate();
        return NLX_STATUS_OK;
    }
    NLX_Timestamp parsed;
    const NLX_Status parse = parsed.Parse(text.c_str(), text.size(), NLX_FORMAT_DATE_TIME);
    if (parse != NLX_STATUS_OK)
        return NLX_FAIL(parse);
    deviceTime = parsed;
    NotifySettingChanged(NLX_CAMERA_CODE_DEVICE_TIME);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyUptime(const Row&, NLX_Message& message) {
    std::string bytes;
    const NLX_Status status = message.GetResponseBytes(0, bytes);
    m_settings[NLX_CS_Uptime].readState = status;
    int64_t seconds = 0;
    if (status == NLX_STATUS_OK && bytes.size() == 8) {
        for (unsigned char c : bytes)
            seconds = static_cast<int64_t>((static_cast<uint64_t>(seconds) << 8) | c);
        m_uptime = seconds * 1000;
        NotifySettingChanged(NLX_CAMERA_CODE_UPTIME);
    } else {
        m_uptime = 0;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplySerialNumber(const Row&, NLX_Message& message) {
    std::wstring text;
    const NLX_Status status = message.GetResponseString(0, text);
    m_serialNumber.readState = status;
    if (status == NLX_STATUS_OK) {
        m_serialNumber.text = text;
        if (NLX_CameraCallback* callback = m_callback.load())
            callback->OnPropertyChanged(this, nullptr, 28);
    }
    return NLX_STATUS_OK;
}

void NLX_Camera::FinishFailedReply(NLX_Status status) {
    if (!m_readingAnnounced.load()) {
        if (status == NLX_STATUS_CAMERA_MODEL_INCORRECT) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"Open camera failed.  The wrong model number was reported by the camera.  "
                    L"Please select the correct model and try again.");
            NotifyOpenState(0, status);
            return;
        }
        // Out of retries on this rate: the next baud rate gets a full open.
        if (m_commParams && m_openRetries.load() == 0 &&
            m_commParams->NextBaudRate() == NLX_STATUS_OK) {
            Refresh(1);
            return;
        }
        NLX_LOG(NLX_LOG_ERROR,
                L"Open camera failed.    Check the camera connection and try again.");
        NotifyOpenState(0, status);
        if (m_quickRetries.load() != 0) {
            NLX_LOG(NLX_LOG_INFO, L"Cam - Timeout on initial ModelGet; quick retry %u",
                    static_cast<uint32_t>(m_quickRetries.load()));
            --m_quickRetries;
            return;
        }
        if (!m_commParams)
            return;
        int32_t baud = 0;
        m_commParams->GetAddress().GetBaudRate(baud);
        if (m_openRetries.load() != 0)
            --m_openRetries;
        if ((m_openRetries.load() != 0 || baud == 0) &&
            m_commParams->NextBaudRate() == NLX_STATUS_NO_MORE_ITEMS)
            m_commParams->NextBaudRate();  // the list starts again
        return;
    }
    if (m_refreshPending.load() && !m_readingFinished.load()) {
        m_refreshPending = false;
        NLX_LOG(NLX_LOG_ERROR,
                L"Open camera failed.    Check the camera connection and try again.");
        NotifyOpenState(0, status);
    }
}

// The walk goes on under the semaphore that its message held. A message
// that the walk did not start (a refresh command, a direct send) must take
// the semaphore first: a setter may hold it, about to send.
void NLX_Camera::ContinueWalk() {
    if (m_walkOwed) {
        m_walkOwed = false;
        ServicePendingSettings();
    } else {
        TryServicePendingSettings();
    }
}

NLX_Status NLX_Camera::OnChildComplete(NLX_Message* message) {
    if (message == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    CompletionScope running(*this);
    NLX_LockObject hold(m_lock);
    RemoveChild(message);
    NLX_Status status = IsRootCancelled() ? NLX_STATUS_ABORT : message->GetStatus();
    const int32_t id = message->GetMessageId();
    const bool refreshAtEntry = m_refreshPending.load();
    if (message == m_walkMessage) {
        // The walk's next step is owed, once no other message is out.
        m_walkMessage = nullptr;
        m_walkOwed = true;
    }
    if (id == NLX_MESSID_RESET && status != NLX_STATUS_OK && m_rebootInProgress.load()) {
        // A mainboard that resets does not answer its reset.
        NLX_LOG(NLX_LOG_SYSTEM, L"Reset mainboard returned status of %S", NLX_StatusName(status));
        m_consecutiveTimeouts = 0;
        status = NLX_STATUS_OK;
    }

    bool process = false;
    bool stop = false;
    status = ScreenStatus(*message, status, process, stop);
    bool walked = false;
    if (stop) {
        MarkMessageFailed(*message);
    } else if (m_commParams && !m_commParams->AreResponsesEnabled() &&
               !IsOneOf(id, {NLX_MESSID_MODEL_GET, NLX_MESSID_DEFAULTS_GET,
                             NLX_MESSID_PROPERTIES_GET, NLX_MESSID_POSITION_LIST_SET})) {
        // The device does not answer: a sent write counts as done.
        NLX_LOG(NLX_LOG_DEV, L"Camera - Not processing empty response message");
        MarkMessageSent(*message);
        status = NLX_STATUS_OK;
        if (GetChildCount() == 0) {
            walked = true;
            ContinueWalk();
        }
    } else {
        if (process)
            status = HandleReply(*message);
        // A reply that was skipped, failed or could not be stored ends its
        // states too.
        if (!process || status != NLX_STATUS_OK || message->GetStatus() != NLX_STATUS_OK)
            MarkMessageFailed(*message);
        // A reply that failed before the open succeeded ends the open.
        if (GetChildCount() == 0 && (status == NLX_STATUS_OK || m_readingAnnounced.load())) {
            walked = true;
            ContinueWalk();
        }
    }

    message->Release();
    if (status != NLX_STATUS_OK) {
        // The walk keeps the semaphore while its next message is out, and
        // while any other message is: the last completion frees it.
        if (!walked && GetChildCount() == 0 && m_walkOwed) {
            m_walkOwed = false;
            m_settingSemaphore.Release(1);
        }
        FinishFailedReply(status);
    }
    if (refreshAtEntry && !m_refreshPending.load() && m_delayedReads.load() == 0)
        NotifyOpenState(5, NLX_STATUS_OK);
    RemoveChildAndCheckCancelDone(nullptr);
    return NLX_STATUS_OK;
}
