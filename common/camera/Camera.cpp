/*
 * Builds and tears down the camera object and supplies the base behaviour that families override.
 * Construction leaves every setting marked unread and fixes the boot id; a protocol change later
 * marks the settings unread again. Single values and flags are atomics read without a lock, while
 * names, versions and times are copied under m_lock. Changes reach the user through one callback
 * pointer, which may be null.
 */
#include "camera/Camera.h"

#include "camera/CameraQuillarborVideo.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesSecurity.h"
#include "deviceprops/ThreadDelayQueue.h"

namespace {

// Each step of construction that can run out of memory leaves its pointer
// null; operations needing the object then report 102.
template <class T, class... Args>
std::unique_ptr<T> MakeOrNull(Args&&... args) {
    // Only running out of memory becomes null; any other exception from a constructor passes
    // through to the caller.
    try {
        return std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// m_parameters is still null throughout this constructor; it is filled through
// SetCameraParameters, so code reached from here must cope without it.
NLX_Camera::NLX_Camera(int32_t model, NLX_eMessageProtocol protocol) : m_protocol(protocol) {
    m_commParams = MakeOrNull<NLX_CameraLinkParams>();
    if (m_commParams)
        m_commParams->SetCameraModel(model);
    m_properties = MakeOrNull<NLX_DeviceProperties>();
    m_security = MakeOrNull<NLX_DevicePropertiesSecurity>();
    m_operationsLog = MakeOrNull<NLX_DeviceOperationsLog>();
    m_createdTick = NLX_ClockMicroseconds() / 1000u;
    // Starts the motion clock at creation, so GetLastMotionTime gives a real time rather than 0
    // before the first move. This one is in microseconds, m_createdTick in milliseconds.
    m_lastMotionUs = NLX_ClockMicroseconds();
    m_analytics.Reset(0);
    ResetAllSettings(NLX_STATUS_COM_READ_STATUS_NOT_READ);
    // Takes the startup mode from 0 to 3, after which SetMode refuses every further call on this
    // camera.
    SetMode(3);
    for (NLX_Version& version : m_versions) version.Invalidate();
    for (NLX_Timestamp& time : m_times) time.Invalidate();
}

NLX_Camera::~NLX_Camera() {
    // Nothing is freed while a thread or a completion may still reach the
    // camera (the families have done this already in their destructors).
    StopForDestruction();
    // Released by hand while the rest of the camera still exists. Left to implicit destruction,
    // m_lock, which is declared after these pointers, would go before the transport is shut down.
    m_parameters.reset();
    m_commParams.reset();  // shuts the transport down
    m_properties.reset();
    m_security.reset();
    m_operationsLog.reset();
    m_configBackup.reset();
    // Queued messages that never went out belong to the camera.
    for (NLX_Message* message : m_outgoing) message->Release();
    m_outgoing.clear();
}

void NLX_Camera::DropDeviceProperties() {
    m_properties.reset();
}

void NLX_Camera::SetCameraParameters(std::unique_ptr<NLX_CameraParameters> parameters) {
    // The previous parameters are destroyed under the lock, but GetCameraParameters hands out a
    // raw pointer without it, so a pointer fetched before the swap dangles.
    NLX_LockObject hold(m_lock);
    m_parameters = std::move(parameters);
}

// ---- virtual operations

NLX_Status NLX_Camera::OnTransportAttached() {
    // The account goes to the link's HTTP messages, so there is nothing to do until a link is
    // attached.
    if (m_commParams && m_commParams->GetTransportLink())
        TakeHttpAccount();
    NotifySettingChanged(NLX_CAMERA_CODE_TRANSPORT);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetCameraModel(int32_t model, bool retype) {
    if (m_commParams)
        m_commParams->SetCameraModel(model);
    if (m_parameters) {
        m_parameters->model = model;
        // The model is now known, so it need not be asked from the device.
        m_parameters->modelMustBeRead = false;
    }
    if (retype) {
        // One hold: an edit between the test and the re-typing would be lost.
        NLX_ConfigurationHold hold(m_properties.get());
        // A configuration with edits keeps its camera type; only an unmodified one is changed to
        // the new model.
        if (m_properties && !m_properties->IsModified(true))
            m_properties->SetCameraType(static_cast<uint32_t>(model));
    }
    NotifySettingChanged(NLX_CAMERA_CODE_MODEL);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::CreateVideoSource(NLX_VideoSourceRequest&,
                                         std::unique_ptr<NLX_LiveVideoSource>& source) {
    source.reset();
    return 400;
}

NLX_Status NLX_Camera::ReleaseObject(std::unique_ptr<NLX_LiveVideoSource>& source) {
    if (!source)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    source.reset();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetProtocol(NLX_eMessageProtocol protocol) {
    // Stored before the reset, so that whatever is read again is asked in the new protocol. The
    // notice goes out even when the reset fails, and the caller gets the reset's status.
    m_protocol = protocol;
    const NLX_Status status = ResetReadStates();
    NotifySettingChanged(NLX_CAMERA_CODE_TRANSPORT);
    return status;
}

NLX_Status NLX_Camera::ResetReadStates() {
    // Goes through the virtual SetAllReadStates, so a family that overrides that one is also
    // reached from here and from SetProtocol.
    return SetAllReadStates(NLX_STATUS_COM_READ_STATUS_NOT_READ);
}

NLX_Status NLX_Camera::SetAllReadStates(int32_t state) {
    return ResetAllSettings(state);
}

NLX_Status NLX_Camera::UpdateFeatures(bool) {
    ClearFeatures();
    return NLX_STATUS_OK;
}

// ---- callback and features

void NLX_Camera::NotifySettingChanged(int32_t code) {
    // The pointer is loaded once, so clearing the callback between the test and the call cannot
    // lead to a null call. It does not wait for a call already running, and the callback runs on
    // the notifying thread.
    if (NLX_CameraCallback* callback = m_callback.load())
        callback->OnSettingChanged(this, code);
}

void NLX_Camera::NotifySettingPending(int32_t code) {
    if (NLX_CameraCallback* callback = m_callback.load())
        callback->OnSettingPending(this, code);
}

void NLX_Camera::NotifyOpenState(int32_t state, NLX_Status status) {
    if (NLX_CameraCallback* callback = m_callback.load())
        callback->OnOpenState(this, state, status);
}

bool NLX_Camera::IsFeatureSupported(int32_t feature) const {
    if (feature < 0 || feature >= NLX_CAMERA_FEATURE_COUNT)
        return false;
    // An index outside the table reads as unsupported, just as SetFeature ignores one.
    return m_features[feature].load() != 0;
}

void NLX_Camera::SetFeature(int32_t feature, bool on) {
    if (feature >= 0 && feature < NLX_CAMERA_FEATURE_COUNT)
        m_features[feature] = on ? 1 : 0;
}

void NLX_Camera::ClearFeatures() {
    for (NLX_AtomicI32& flag : m_features) flag = 0;
}

void NLX_Camera::InvalidateReading(int32_t feature, NLX_AtomicI32& state) const {
    // With responses off no reading can ever arrive, so the state is settled at 0 instead of
    // waiting for one. Without the feature flag, a state of 313 becomes 0 while 310 stays 310.
    if (m_commParams && !m_commParams->AreResponsesEnabled())
        state = NLX_STATUS_OK;
    else if (IsFeatureSupported(feature))
        state = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    else if (state.load() != NLX_STATUS_COM_READ_STATUS_NOT_READ)
        state = NLX_STATUS_OK;
}

void NLX_Camera::ClearStateIfUnsupported(int32_t feature, NLX_AtomicI32& state) const {
    // Unlike InvalidateReading, this also clears a 310 when the feature is missing, and it never
    // marks anything for reading.
    if ((m_commParams && !m_commParams->AreResponsesEnabled()) || !IsFeatureSupported(feature))
        state = NLX_STATUS_OK;
}

// ---- tables

int32_t NLX_Camera::GetIdLineCount() const {
    const int32_t count = m_idLines.count.value.load();
    // The count is stored as the device reports it, so it is limited to the table here: -1 gives
    // 0, and anything above the table size gives the table size.
    return count < 0 ? 0 : (count > NLX_CAMERA_ID_LINE_COUNT ? NLX_CAMERA_ID_LINE_COUNT : count);
}

NLX_Status NLX_Camera::GetPresetNameText(int32_t index, std::wstring& name) const {
    // The index must fit both the table and the current preset count; with a count of 0 every
    // index is refused.
    if (index < 0 || index >= NLX_CAMERA_PRESET_COUNT || index >= m_presets.count.load())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    name = m_presets.entries[index].name;
    return NLX_STATUS_OK;
}

// Only the model's sector and privacy-zone ranges hold zones.
NLX_Status NLX_Camera::GetZoneName(int32_t index, std::wstring& name) const {
    auto inside = [index](const NLX_AtomicI32& first, const NLX_AtomicI32& last) {
        // Both ends are included, so a range of 3 to 5 admits three zones, and one whose first
        // lies above its last admits none.
        return index >= first.load() && index <= last.load();
    };
    if (index < 0 || index >= NLX_CAMERA_ZONE_COUNT ||
        !(inside(m_zones.firstSector, m_zones.lastSector) ||
          inside(m_zones.firstPrivacyZone, m_zones.lastPrivacyZone)))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    name = m_zones.entries[index].name;
    // The name is filled in whatever the state is, so a non-zero result other than 200 can come
    // with a text not yet confirmed by a read.
    return m_zones.entries[index].nameReadState.load();
}

NLX_Status NLX_Camera::GetSettingsPresetName(int32_t index, std::wstring& name) const {
    if (index < 0 || index >= NLX_CAMERA_SETTINGS_PRESET_COUNT)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    name = m_settingsPresets.entries[index].name;
    return NLX_STATUS_OK;
}

// ---- versions and boot mode

NLX_Version NLX_Camera::GetVersion(VersionSlot slot) const {
    NLX_LockObject hold(m_lock);
    return m_versions[slot];
}

NLX_Status NLX_Camera::SetMode(int32_t mode) {
    // Held across the test and the store, so two callers cannot both find the mode unset.
    NLX_LockObject hold(m_lock);
    if (m_startupMode.load() != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"SetMode should be called only once during the boot process.");
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    NLX_Timestamp& now = m_times[0];
    now.SetToCurrentUtc();
    m_times[1] = now;
    // Milliseconds with 31-day months and 12-month years, wrapping at 2^32.
    uint32_t id = static_cast<uint32_t>(now.month) * 31u + static_cast<uint32_t>(now.day);
    id = ((id * 24u + static_cast<uint32_t>(now.hour)) * 60u + static_cast<uint32_t>(now.minute)) *
             60u +
         static_cast<uint32_t>(now.second);
    // The year factor is 12 x 31 = 372 days of 86,400,000 ms. The product is formed in 64 bits and
    // then cut to its low 32, so ids identify a start but do not sort by time over longer spans.
    id = id * 1000u + static_cast<uint32_t>(now.millisecond) +
         static_cast<uint32_t>(static_cast<uint64_t>(static_cast<uint32_t>(now.year)) *
                               32140800000ull);
    m_bootId = static_cast<int32_t>(id);
    m_startupMode = mode;
    return NLX_STATUS_OK;
}
