// The position list that carries every pending axis command in one message,
// and the reading marks around moves: readings a move changes are read
// again, and not read at all while a speed move runs.

#include <utility>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kInProgress = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
constexpr int32_t kWriting = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
constexpr int32_t kCodeCurrentPreset = 25;
constexpr int32_t kFeatureAnalytics = 88;
// The maker's property ids of an area move.
constexpr uint32_t kAreaPtzLeft = 436;
constexpr uint32_t kAreaPtzTop = 437;
constexpr uint32_t kAreaPtzRight = 438;
constexpr uint32_t kAreaPtzBottom = 439;
constexpr uint32_t kAreaPtzVideoProfile = 440;
constexpr uint32_t kAreaPtzRunCommand = 441;
constexpr int32_t kMakerProtocol = 0;

// The readable-feature index of each axis's position.
constexpr int32_t kAxisFeature[NLX_CameraParameters::kAxisCount] = {6,  7,  0,  2,  4,
                                                                    27, 51, 64, 49, 0};

}  // namespace

// Puts each axis with a pending command into one message as four values: axis index, command kind,
// value and speed. The reading marks are then adjusted according to whether the list holds a speed
// move (kind 4), and the message is started after the lock is left.
NLX_Status NLX_Camera::SendPositionList() {
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Message* message = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(this, NLX_MESSID_POSITION_LIST_SET, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = AddChild(message);
    // The message did not become a child, so it is released directly. The later error paths
    // release it only if RemoveChild hands it back, so that the reference is dropped once.
    if (status != NLX_STATUS_OK) {
        message->Release();
        return NLX_FAIL(status);
    }
    // Sent once: a repeated move would go too far.
    message->SetRetryLimit(1);
    bool empty = true;
    bool speedMove = false;
    {
        // Covers both the axis commands and the reading marks, so other users of m_lock see them
        // change together. ClearCurrentPreset below takes no lock and relies on this one.
        NLX_LockObject hold(m_lock);
        for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index) {
            NLX_CameraAxis& axis = m_parameters->GetAxis(index);
            const int32_t kind = axis.command.load();
            // Kind 0 means no command: the axis adds nothing to the message, and a leftover write
            // state is settled to OK.
            if (kind == 0) {
                if (axis.writeState.load() != NLX_STATUS_OK) {
                    NLX_LOG(NLX_LOG_DEV,
                            L"Camera - Setting write status on position ID state %d to OK", index);
                    axis.writeState = NLX_STATUS_OK;
                }
                continue;
            }
            empty = false;
            // Pan, tilt and zoom come first in the axis order, and a command to one of them means
            // the camera no longer counts as standing at its preset.
            if (index <= NLX_CameraParameters::kZoom)
                ClearCurrentPreset(NLX_STATUS_OK);
            axis.writeState = kWriting;
            message->AppendRequestArgUInt(static_cast<uint32_t>(index));
            message->AppendRequestArgUInt(static_cast<uint32_t>(kind));
            message->AppendRequestArgUInt(static_cast<uint32_t>(axis.commandValue.load()));
            message->AppendRequestArgUInt(static_cast<uint32_t>(axis.commandSpeed.load()));
            if (kind == 4) {
                speedMove = true;
                // A speed move of pan, tilt, zoom, focus or iris also ends the tours; the later
                // axes leave them running.
                if (index <= NLX_CameraParameters::kIris)
                    for (NLX_CameraTour& tour : m_tours.entries) tour.running = 0;
            } else if (kind >= 1 && kind <= 5) {
                InvalidateReading(kAxisFeature[index], axis.readState);
            }
        }
        const bool answers = !m_commParams || m_commParams->AreResponsesEnabled();
        NLX_AtomicI32& autoFocus = m_parameters->autoFocus.readState;
        if (speedMove) {
            // No position is read while the axes move.
            for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index) {
                NLX_CameraAxis& axis = m_parameters->GetAxis(index);
                if (!IsFeatureSupported(kAxisFeature[index]))
                    continue;
                // Remembers that this axis had a kind 1 command in the same list as a speed move.
                // The flag outlives this call, so that a later list without a speed move makes the
                // axis be read again.
                if (axis.command.load() == 1)
                    axis.inPositionList = 1;
                axis.readState = kInProgress;
            }
            MarkExposureReadingsInProgress();
            if (answers && IsFeatureSupported(3) && autoFocus.load() == kNotRead)
                autoFocus = kInProgress;
        } else {
            // No speed move: readings held by an earlier one are let go. Say zoom had kind 1
            // beside a pan speed move, and the next list moves only tilt. Zoom goes to not read
            // and loses its flag, while pan, if still in progress, goes to not read when it waits
            // for a position and to OK otherwise.
            for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index) {
                NLX_CameraAxis& axis = m_parameters->GetAxis(index);
                if (axis.readState.load() != kInProgress)
                    continue;
                if (axis.command.load() == 1 || axis.inPositionList.load() != 0) {
                    axis.readState = kNotRead;
                    axis.inPositionList = 0;
                } else {
                    axis.readState = axis.waitForPosition.load() != 0 ? kNotRead : NLX_STATUS_OK;
                }
            }
            UnmarkExposureReadingsInProgress();
            if (answers && IsFeatureSupported(3) && autoFocus.load() == kInProgress)
                autoFocus = kNotRead;
        }
    }
    // An empty list has still passed through the branch without a speed move, so held readings are
    // let go. The message is never started, so it is taken out and released here, and
    // m_settingSemaphore gets one count back.
    if (empty) {
        NLX_LOG(NLX_LOG_ERROR, L"Camera - Discarding empty PositionListSet message");
        if (RemoveChild(message) != nullptr)
            message->Release();
        m_settingSemaphore.Release(1);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    // Noted before the start, because the message runs asynchronously and may finish before the
    // next line. A failed start clears the note again.
    NoteWalkMessage(message);
    status = message->RunAsync(0);
    if (status != NLX_STATUS_OK) {
        // No completion comes for a message that never started.
        NoteWalkMessage(nullptr);
        if (RemoveChild(message) != nullptr)
            message->Release();
        RemoveChildAndCheckCancelDone(nullptr);
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// Sends the frame's four sides, the video profile token and a run command as pairs of property id
// and value. The readings a move affects are invalidated only once the message has started, so a
// failed start leaves them as they were.
NLX_Status NLX_Camera::SendAreaPtz(const AreaPtz& area) {
    // Nothing to frame on a device without a readable position.
    if (!IsFeatureSupported(6) && !IsFeatureSupported(7) && !IsFeatureSupported(0))
        return NLX_STATUS_OK;
    if (m_protocol != kMakerProtocol)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_Message* message = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(this, NLX_MESSID_KVX_PROPERTIES_SET, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const std::pair<uint32_t, int32_t> sides[] = {{kAreaPtzLeft, area.left},
                                                  {kAreaPtzTop, area.top},
                                                  {kAreaPtzRight, area.right},
                                                  {kAreaPtzBottom, area.bottom}};
    // Each step runs only while the status is OK, so the first failure skips the rest and one
    // cleanup further down serves them all.
    for (const auto& [id, value] : sides) {
        if (status == NLX_STATUS_OK)
            status = message->AppendRequestArgUInt(id);
        if (status == NLX_STATUS_OK)
            status = message->AppendRequestArgUInt(static_cast<uint32_t>(value));
    }
    if (status == NLX_STATUS_OK)
        status = message->AppendRequestArgUInt(kAreaPtzVideoProfile);
    if (status == NLX_STATUS_OK)
        status = message->AppendRequestArgString(area.profileToken);
    if (status == NLX_STATUS_OK)
        status = message->AppendRequestArgUInt(kAreaPtzRunCommand);
    if (status == NLX_STATUS_OK)
        status = message->AppendRequestArgUInt(1);
    if (status == NLX_STATUS_OK)
        status = AddChild(message);
    // AddChild is the last step of the chain, so on failure the message is not a child and is
    // released directly.
    if (status != NLX_STATUS_OK) {
        message->Release();
        return NLX_FAIL(status);
    }
    status = message->RunAsync(0);
    if (status != NLX_STATUS_OK) {
        if (RemoveChild(message) != nullptr)
            message->Release();
        RemoveChildAndCheckCancelDone(nullptr);
        return NLX_FAIL(status);
    }
    InvalidateMoveReadings();
    return NLX_STATUS_OK;
}

namespace {

// The exposure readings in the order they are marked, each with the feature
// that makes it readable: a setting record, an axis position or auto iris.
struct ExposureReading {
    enum Kind { kSetting, kAxis, kAutoIris } kind;
    int32_t index;    // setting or axis
    int32_t feature;  // -1: the setting's own
};

constexpr ExposureReading kExposureReadings[] = {
    {ExposureReading::kSetting, NLX_CS_ExposureMode, -1},
    {ExposureReading::kSetting, NLX_CS_ShutterSpeed, -1},
    {ExposureReading::kSetting, NLX_CS_SlowShutter, -1},
    {ExposureReading::kAutoIris, 0, 4},
    {ExposureReading::kAxis, NLX_CameraParameters::kIris, 50},
    {ExposureReading::kAxis, NLX_CameraParameters::kExposureCompensation, 64},
    {ExposureReading::kSetting, NLX_CS_MaximumAgc, -1},
    {ExposureReading::kAxis, NLX_CameraParameters::kBrightness, 49},
    {ExposureReading::kSetting, NLX_CS_DayNightMode, -1},
    {ExposureReading::kAxis, NLX_CameraParameters::kGain, 51},
    {ExposureReading::kSetting, NLX_CS_DefogMode, -1},
    {ExposureReading::kSetting, NLX_CS_DefogAuto, -1},
    {ExposureReading::kSetting, NLX_CS_HighSensitivity, -1},
    {ExposureReading::kSetting, NLX_CS_WideDynamicRange, -1},
    {ExposureReading::kAxis, NLX_CameraParameters::kContrast, 85},
};

// Visits (feature, read state) of each exposure reading in order; the lens
// readings are left out while the camera has no lens model.
template <class Visit>
void ForEachExposureReading(NLX_Camera& camera, Visit visit) {
    NLX_CameraParameters* parameters = camera.GetCameraParameters();
    for (const ExposureReading& reading : kExposureReadings) {
        if (reading.kind == ExposureReading::kSetting) {
            // Settings carry their feature in their info record, which is why their rows hold -1.
            // The visitor gets the state by reference, so it changes the camera's own record.
            const auto setting = static_cast<NLX_eCameraSetting>(reading.index);
            visit(NLX_GetCameraSettingInfo(setting)->feature, camera.GetSetting(setting).readState);
        } else if (parameters == nullptr) {
            continue;
        } else if (reading.kind == ExposureReading::kAxis) {
            visit(reading.feature, parameters->GetAxis(reading.index).readState);
        } else {
            visit(reading.feature, parameters->autoIris.readState);
        }
    }
}

}  // namespace

// Without a lens model the position and auto focus readings are skipped, but the exposure readings
// are still handled, since some of them are camera settings.
void NLX_Camera::InvalidateMoveReadings() {
    if (m_parameters) {
        InvalidateReading(6, m_parameters->GetAxis(NLX_CameraParameters::kPan).readState);
        InvalidateReading(7, m_parameters->GetAxis(NLX_CameraParameters::kTilt).readState);
        InvalidateReading(0, m_parameters->GetAxis(NLX_CameraParameters::kZoom).readState);
        InvalidateReading(2, m_parameters->GetAxis(NLX_CameraParameters::kFocus).readState);
        InvalidateReading(3, m_parameters->autoFocus.readState);
    }
    InvalidateExposureReadings();
}

NLX_Status NLX_Camera::InvalidateExposureReadings() {
    ForEachExposureReading(*this, [this](int32_t feature, NLX_AtomicI32& state) {
        InvalidateReading(feature, state);
    });
    return NLX_STATUS_OK;
}

// Moves supported exposure readings from not read to in progress, which holds them during a speed
// move; finished readings stay as they are. Does nothing when responses are disabled.
NLX_Status NLX_Camera::MarkExposureReadingsInProgress() {
    if (m_commParams && !m_commParams->AreResponsesEnabled())
        return NLX_STATUS_OK;
    ForEachExposureReading(*this, [this](int32_t feature, NLX_AtomicI32& state) {
        if (IsFeatureSupported(feature) && state.load() == kNotRead)
            state = kInProgress;
    });
    return NLX_STATUS_OK;
}

// Counterpart of MarkExposureReadingsInProgress: a reading that was not read before the speed move
// went to in progress and returns to not read here, while one that was OK stays OK through both.
NLX_Status NLX_Camera::UnmarkExposureReadingsInProgress() {
    if (m_commParams && !m_commParams->AreResponsesEnabled())
        return NLX_STATUS_OK;
    ForEachExposureReading(*this, [this](int32_t feature, NLX_AtomicI32& state) {
        if (IsFeatureSupported(feature) && state.load() == kInProgress)
            state = kNotRead;
    });
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetCurrentPreset(int32_t index, int32_t state) {
    NLX_LockObject hold(m_lock);
    NLX_CameraSettingRecord& current = m_settings[NLX_CS_CurrentPreset];
    // The same preset with a finished reading changes nothing, so no notification is sent and no
    // analytics report is queued a second time.
    if (index == current.value.load() && current.readState.load() == NLX_STATUS_OK)
        return NLX_STATUS_OK;
    current.readState = state;
    current.value = index;
    NotifySettingChanged(kCodeCurrentPreset);
    // With preset reporting on, a real preset is queued for the analytics by marking it not
    // written, and a pending position is dropped in its favour.
    if (IsFeatureSupported(kFeatureAnalytics) && m_analytics.presetReport.load() != 0 &&
        index != -1) {
        m_analytics.pendingPosition = -1;
        m_analytics.preset.pending = index;
        m_analytics.preset.writeState = kNotWritten;
    }
    return NLX_STATUS_OK;
}

// Takes no lock, unlike SetCurrentPreset; SendPositionList calls it with m_lock held. The old
// index is saved before it is overwritten, because the report below depends on it.
NLX_Status NLX_Camera::ClearCurrentPreset(int32_t state) {
    NLX_CameraSettingRecord& current = m_settings[NLX_CS_CurrentPreset];
    const int32_t old = current.value.load();
    current.readState = state;
    current.value = -1;
    // Reports leaving only if there was something to leave. With preset 5 current it is marked;
    // for a second moving axis the index is already -1, and it is marked again only if a position
    // is pending.
    if (IsFeatureSupported(kFeatureAnalytics) && m_analytics.positionReport.load() != 0 &&
        !(old == -1 && m_analytics.pendingPosition.load() == -1))
        m_analytics.positionLeftWriteState = kNotWritten;
    NotifySettingChanged(kCodeCurrentPreset);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetPresetNameWriteState(int32_t index, int32_t state) {
    if (index < 0 || index >= NLX_CAMERA_PRESET_COUNT || index >= m_presets.count.load())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    // Assumes no work is left and lets the scan below prove otherwise. If preset 3 is set to OK
    // while preset 7 still has an unwritten goto, the group ends as not written. A state of not
    // written passed in here is found by the same scan.
    m_presets.groupWriteState = NLX_STATUS_OK;
    m_presets.entries[index].nameWriteState = state;
    // The group stays marked while any preset still has work.
    const int32_t count = m_presets.count.load();
    for (int32_t i = 0; i < count && i < NLX_CAMERA_PRESET_COUNT; ++i) {
        const NLX_CameraPreset& preset = m_presets.entries[i];
        if (preset.saveWriteState.load() == kNotWritten ||
            preset.gotoWriteState.load() == kNotWritten ||
            preset.nameWriteState.load() == kNotWritten) {
            m_presets.groupWriteState = kNotWritten;
            break;
        }
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::InvalidateMenuStateAfterMove() {
    InvalidateReading(63, m_settings[NLX_CS_OsdMenuState].readState);
    return NLX_STATUS_OK;
}

// A decrement from 0 gives -1, which is undone and logged; cast to unsigned it is 4294967295. The
// method still returns OK.
NLX_Status NLX_Camera::DecrementDelayedReads() {
    const int32_t result = --m_delayedReads;
    if (result < 0) {
        ++m_delayedReads;
        std::wstring address;
        if (m_commParams)
            address = m_commParams->GetAddress().GetText();
        NLX_LOG(NLX_LOG_ERROR,
                L"%S - Delayed read explicit decrement invalid delayed read counter set to %u",
                address, static_cast<uint32_t>(result));
    }
    return NLX_STATUS_OK;
}
