// The small operations around the walk: accessors that return a value with
// its read state, stores of what a protocol sequence reported directly,
// sends that bypass the walk, and the helpers shared with the panels.
// Accessors read single words without the camera lock unless noted.

#include <algorithm>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "camera/CameraTypes.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceGuid.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAnalytics.h"
#include "deviceprops/DevicePropertiesMetadata.h"
#include "deviceprops/DevicePropertiesPtz.h"
#include "deviceprops/DevicePropertiesServers.h"
#include "deviceprops/DevicePropertiesVideo.h"

namespace {

// Life of a read or write state as used here: the "not" values mark work still to be done, the "in
// progress" values are stored just before a message is sent, and a failed send replaces them with
// the matching error code.
constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kReading = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
constexpr int32_t kWriting = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;

// The maker's property identifiers of message 8196.
enum : uint32_t {
    // In the argument list each identifier is a plain word followed at once by its value, so one
    // message can carry several properties.
    kPropIpConfigMode = 0x0F,
    kPropIpAddress = 0x0B,
    kPropGateway = 0x0C,
    kPropNetmask = 0x0D,
    kPropSerialProtocol = 0x60,
    kPropSerialBaudRate = 0x61,
    kPropSerialMode = 0x6F,
    kPropReceiveTerminator = 0x70,
    kPropTransmitTerminator = 0x71,
    kPropEthernetMtu = 0xFF,
    kPropExpectResponse = 0x114,
    kPropMultiDropId = 0x137,
    kPropConfigSetupState = 0x251,
    kPropSaveToFlash = 0xD00,
};

// These lists decide which models a send is allowed for. The serial and transcoder models are both
// contained in the network list and share no member: model 25, for instance, takes the IP settings
// but is refused the serial ones.
constexpr std::initializer_list<int32_t> kSerialModels = {6, 9, 10, 12, 22};
constexpr std::initializer_list<int32_t> kNetworkModels = {6, 9, 10, 12, 22, 25, 28, 30, 31, 33};
constexpr std::initializer_list<int32_t> kTranscoderModels = {25, 30, 33};

bool IsOneOf(int32_t value, std::initializer_list<int32_t> list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The value is filled in whatever the state is, so a caller has to look at the returned state
// before using it. The two loads are separate and taken without the lock, so they are not one
// snapshot of the record.
int32_t Read(const NLX_CameraSettingRecord& record, int32_t& value) {
    value = record.value.load();
    return record.readState.load();
}

// Without parameters the result is a value of 0 and an error code in the place where a read state
// is otherwise returned.
int32_t ReadAxis(const NLX_CameraParameters* p, int32_t axis, int32_t& value) {
    if (p == nullptr) {
        value = 0;
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    }
    value = p->GetAxis(axis).position.load();
    return p->GetAxis(axis).readState.load();
}

NLX_Variant Text(const std::wstring& text) {
    NLX_Variant value;
    value.SetUnicodeString(text);
    return value;
}

// The cast keeps the bit pattern, so a negative number travels as its two's complement: -1 is sent
// as 0xFFFFFFFF.
NLX_Variant Word(int32_t value) {
    return NLX_Variant(static_cast<uint32_t>(value));
}

}  // namespace

// ---- helpers

int32_t NLX_MapRange(int32_t value, int32_t fromMin, int32_t fromMax, int32_t toMin, int32_t toMax,
                     int32_t& remainder) {
    // Stays 0 on the early return, where the overload without a remainder does the mapping.
    remainder = 0;
    // Besides equal or identical ranges and values at or beyond the ends, this also catches a
    // source range that runs downwards, because any value then meets one of the two bounds. Below
    // this line the span is therefore positive and the value lies strictly inside the range.
    if (fromMin == fromMax || (fromMin == toMin && fromMax == toMax) || value <= fromMin ||
        value >= fromMax)
        return NLX_MapRange(value, fromMin, fromMax, toMin, toMax);
    // Computed in 64 bits because the difference of two 32-bit ends can exceed 32 bits.
    const int64_t span = static_cast<int64_t>(fromMax) - fromMin;
    // Adding half the span rounds to the nearest step. Mapping 3 from 0..10 to 0..4 gives 4 * 3 +
    // 5 = 17, so the result is 1 and the remainder 7. The remainder includes the added half: 7 - 5
    // = 2 is what the exact product 12 has beyond 1 * 10.
    const int64_t scaled =
        (static_cast<int64_t>(toMax) - toMin) * (static_cast<int64_t>(value) - fromMin) + span / 2;
    remainder = static_cast<int32_t>(scaled % span);
    return static_cast<int32_t>(toMin + scaled / span);
}

// Scales the size of the value and puts the sign back at the end, so positive and negative inputs
// give mirrored results. Sizes at or above the range are held at the full scale.
int32_t NLX_ScaleMagnitude(int32_t value, int32_t range, int32_t scale) {
    // A range or scale of zero or less is treated as 1, which also keeps the divisions below from
    // dividing by zero.
    range = std::max(range, 1);
    scale = std::max(scale, 1);
    // Widened before the sign is turned, since the lowest 32-bit value has no positive 32-bit
    // counterpart.
    const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    // With value -3, range 8 and scale 100 the sum is 300 + 100 / 8 / 2 = 306, and 306 / 8 gives
    // 38, returned as -38. The added term is half of one input step's worth of output, in whole
    // numbers.
    const int64_t result =
        magnitude < range ? (static_cast<int64_t>(scale) * magnitude + scale / range / 2) / range
                          : scale;
    return static_cast<int32_t>(value < 0 ? -result : result);
}

int32_t NLX_MapFloatToRange(float value, float inMin, float inMax, int32_t outMin, int32_t outMax) {
    return NLX_InterpolateInt(value, inMin, inMax, outMin, outMax);
}

// Nothing is clamped: a value outside the input range is carried on along the same line, so 15
// mapped from 0..10 to 0..1 gives 1.5.
float NLX_MapIntToFloatRange(int32_t value, int32_t inMin, int32_t inMax, float outMin,
                             float outMax) {
    // An empty input range would divide by zero, so it answers with the lower output end.
    if (inMin == inMax)
        return outMin;
    // Each operand is widened to double before subtracting, so the difference cannot overflow an
    // int32_t and large integers are not rounded as they would be in float.
    const double t = (static_cast<double>(value) - inMin) / (static_cast<double>(inMax) - inMin);
    return static_cast<float>(outMin + t * (static_cast<double>(outMax) - outMin));
}

// Straight-line interpolation without clamping: value 2.5 between 2 and 3, with a = 10 and b = 20,
// gives 15. Equal ends return a, which avoids a division by zero.
float NLX_InterpolateFloat(float value, float from, float to, float a, float b) {
    if (from == to)
        return a;
    return a + (value - from) / (to - from) * (b - a);
}

// The accepted commands are not one continuous range: 4 is left out.
bool NLX_IsPositionCommand(int32_t command) {
    return command == 1 || command == 2 || command == 3 || command == 5;
}

// ---- accessors

void NLX_Camera::SetModelDescription(const std::wstring& text) {
    // A string is more than one word, so unlike the atomic settings it can be replaced or copied
    // only under the lock.
    NLX_LockObject hold(m_lock);
    m_modelDescription = text;
}

std::wstring NLX_Camera::GetModelDescription() const {
    // The return value is copied before the guard is destroyed, so the caller gets a string of its
    // own that a later store cannot change.
    NLX_LockObject hold(m_lock);
    return m_modelDescription;
}

// While a write is pending this answers with the requested value instead of the stored one, so a
// caller sees its own change before the write has finished. No parameters reads as 0.
int32_t NLX_Camera::GetFocusAutoEnabled() const {
    if (!m_parameters)
        return 0;
    const NLX_CameraSettingRecord& record = m_parameters->autoFocus;
    return NLX_IsWritePending(record.writeState.load()) ? record.pending.load()
                                                        : record.value.load();
}

int32_t NLX_Camera::GetIrisAutoEnabled() const {
    if (!m_parameters)
        return 0;
    const NLX_CameraSettingRecord& record = m_parameters->autoIris;
    return NLX_IsWritePending(record.writeState.load()) ? record.pending.load()
                                                        : record.value.load();
}

// In these range accessors, missing parameters give 0, which a caller cannot tell from a range end
// that really is 0.
int32_t NLX_Camera::GetPanRangeMin() const {
    return m_parameters ? m_parameters->panRange.minimum.load() : 0;
}
int32_t NLX_Camera::GetTiltRangeMin() const {
    return m_parameters ? m_parameters->tiltRange.minimum.load() : 0;
}
int32_t NLX_Camera::GetBrightnessRangeMin() const {
    return m_parameters ? m_parameters->brightnessRange.minimum.load() : 0;
}
int32_t NLX_Camera::GetBrightnessRangeMax() const {
    return m_parameters ? m_parameters->brightnessRange.maximum.load() : 0;
}
int32_t NLX_Camera::GetWhiteBalanceRedGainMin() const {
    return m_parameters ? m_parameters->redGainRange.minimum.load() : 0;
}
int32_t NLX_Camera::GetWhiteBalanceRedGainMax() const {
    return m_parameters ? m_parameters->redGainRange.maximum.load() : 0;
}
int32_t NLX_Camera::GetWhiteBalanceBlueGainMin() const {
    return m_parameters ? m_parameters->blueGainRange.minimum.load() : 0;
}
int32_t NLX_Camera::GetWhiteBalanceBlueGainMax() const {
    return m_parameters ? m_parameters->blueGainRange.maximum.load() : 0;
}

// This and the similar accessors below pass on the record's read state as their result. A result
// other than NLX_STATUS_OK can therefore just mean that the setting is unread or being read.
int32_t NLX_Camera::GetBootMode(int32_t& value) const {
    return Read(m_settings[NLX_CS_BootMode], value);
}
int32_t NLX_Camera::GetInvertFlip(int32_t& value) const {
    return Read(m_settings[NLX_CS_InvertFlip], value);
}
int32_t NLX_Camera::GetPanTiltSpeedMode(int32_t& value) const {
    return Read(m_settings[NLX_CS_PanTiltSpeedMode], value);
}
int32_t NLX_Camera::GetTiltLimitMode(int32_t& value) const {
    return Read(m_settings[NLX_CS_TiltLimitMode], value);
}
int32_t NLX_Camera::GetIdleAction(int32_t& value) const {
    return Read(m_settings[NLX_CS_IdleAction], value);
}
int32_t NLX_Camera::GetIdleTimeout(int32_t& value) const {
    return Read(m_settings[NLX_CS_IdleTimeout], value);
}
int32_t NLX_Camera::GetIdleIndex(int32_t& value) const {
    return Read(m_settings[NLX_CS_IdleIndex], value);
}
int32_t NLX_Camera::GetIdleState(int32_t& value) const {
    return Read(m_settings[NLX_CS_IdleState], value);
}
int32_t NLX_Camera::GetIdleTime(int32_t& value) const {
    return Read(m_settings[NLX_CS_IdleTime], value);
}
// Takes its value from the record of the serial protocol setting.
int32_t NLX_Camera::GetCommProtocol(int32_t& value) const {
    return Read(m_settings[NLX_CS_SerialProtocol], value);
}
// Iris is kept as an axis of the parameters and not in the settings table, so this one can also
// return the null pointer status.
int32_t NLX_Camera::GetIris(int32_t& value) const {
    return ReadAxis(m_parameters.get(), NLX_CameraParameters::kIris, value);
}
int32_t NLX_Camera::GetCameraPower(int32_t& value) const {
    return Read(m_settings[NLX_CS_CameraPower], value);
}
int32_t NLX_Camera::GetHeaterPower(int32_t& value) const {
    return Read(m_settings[NLX_CS_HeaterPower], value);
}
int32_t NLX_Camera::GetVideoOutput(int32_t& value) const {
    return Read(m_settings[NLX_CS_VideoOutput], value);
}
int32_t NLX_Camera::GetPresetVideoMode(int32_t& value) const {
    return Read(m_settings[NLX_CS_PresetVideoMode], value);
}
int32_t NLX_Camera::GetVideoOutputFormat(int32_t& value) const {
    return Read(m_settings[NLX_CS_VideoOutputFormat], value);
}
int32_t NLX_Camera::GetExposureMode(int32_t& value) const {
    return Read(m_settings[NLX_CS_ExposureMode], value);
}
int32_t NLX_Camera::GetHighSensitivityMode(int32_t& value) const {
    return Read(m_settings[NLX_CS_HighSensitivity], value);
}
int32_t NLX_Camera::GetWideDynamicRangeMode(int32_t& value) const {
    return Read(m_settings[NLX_CS_WideDynamicRange], value);
}
int32_t NLX_Camera::GetTubeHumidity(int32_t& value) const {
    return Read(m_settings[NLX_CS_TubeHumidity], value);
}
int32_t NLX_Camera::GetBaseAmbientTemperature(int32_t& value) const {
    return Read(m_settings[NLX_CS_BaseAmbientTemperature], value);
}
int32_t NLX_Camera::GetBaseCpuTemperature(int32_t& value) const {
    return Read(m_settings[NLX_CS_BaseProcessorTemperature], value);
}
int32_t NLX_Camera::GetVoltage(int32_t& value) const {
    return Read(m_settings[NLX_CS_SupplyVoltage], value);
}
int32_t NLX_Camera::GetPower(int32_t& value) const {
    return Read(m_settings[NLX_CS_Power], value);
}
int32_t NLX_Camera::GetBaseHumidity(int32_t& value) const {
    return Read(m_settings[NLX_CS_BaseHumidity], value);
}
int32_t NLX_Camera::GetTubeAccelerometerX(int32_t& value) const {
    return Read(m_settings[NLX_CS_TubeAccelerometerX], value);
}
int32_t NLX_Camera::GetTubeAccelerometerY(int32_t& value) const {
    return Read(m_settings[NLX_CS_TubeAccelerometerY], value);
}
int32_t NLX_Camera::GetTubeAccelerometerZ(int32_t& value) const {
    return Read(m_settings[NLX_CS_TubeAccelerometerZ], value);
}
// Unlike the accessors around it this one takes the camera lock, so it may have to wait for
// whoever holds it.
int32_t NLX_Camera::GetDefogMode(int32_t& value) const {
    NLX_LockObject hold(m_lock);
    return Read(m_settings[NLX_CS_DefogMode], value);
}

// The result is a fixed OK and not the read state, so it does not tell whether the value has been
// read. The accessors below that return NLX_STATUS_OK directly work the same way.
int32_t NLX_Camera::GetInternalTemperature(int32_t& value) const {
    value = m_settings[NLX_CS_InternalTemperature].value.load();
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetInternalPressure(int32_t& value) const {
    value = m_settings[NLX_CS_InternalPressure].value.load();
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetWiper(int32_t& value) const {
    value = m_settings[NLX_CS_Wiper].value.load();
    return NLX_STATUS_OK;
}

// Returns the readValue words, which are kept apart from the value words that
// SendWhiteBalanceGains puts into its message.
int32_t NLX_Camera::GetWhiteBalanceGains(int32_t& red, int32_t& blue) const {
    red = m_redGain.readValue.load();
    blue = m_blueGain.readValue.load();
    return NLX_STATUS_OK;
}

// These are the words SendWhiteBalanceGains sends, so they can differ from what
// GetWhiteBalanceGains returns.
int32_t NLX_Camera::GetWhiteBalancePendingGains(int32_t& red, int32_t& blue) const {
    red = m_redGain.value.load();
    blue = m_blueGain.value.load();
    return NLX_STATUS_OK;
}

// A single record holds both limits, the low one in value and the high one in value2, as
// SetTemperatureLimits stores them.
int32_t NLX_Camera::GetTemperatureLimits(int32_t& low, int32_t& high) const {
    low = m_settings[NLX_CS_TemperatureLimits].value.load();
    high = m_settings[NLX_CS_TemperatureLimits].value2.load();
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetPressureLimits(int32_t& low, int32_t& high) const {
    low = m_settings[NLX_CS_PressureLimits].value.load();
    high = m_settings[NLX_CS_PressureLimits].value2.load();
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetIdLineAtTop(int32_t& value) const {
    value = m_settings[NLX_CS_IdLinesAtTop].value.load();
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetIdLineEnable(int32_t index, uint8_t& enabled) const {
    // The index has to be below both the line count and the size of the array, so a count larger
    // than the array cannot lead past its end. On failure the output is left untouched.
    if (index < 0 || index >= GetIdLineCount() || index >= NLX_CAMERA_ID_LINE_COUNT)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const NLX_CameraIdLine& line = m_idLines.entries[index];
    enabled = static_cast<uint8_t>(line.enabled.load());
    return line.enabledReadState.load();
}

int32_t NLX_Camera::GetCompassSector(int32_t mode, int32_t& sector) const {
    // Only a stored value of exactly 1 counts as reversed; any other value, including one not yet
    // read, counts as normal.
    const int32_t reversed = m_settings[NLX_CS_InvertFlip].value.load() == 1 ? 1 : 0;
    sector = NLX_GetCompassSector(mode, GetPanPosition(), GetTiltPosition(), reversed);
    // The returned state is that of the pan axis alone, although the tilt position also goes into
    // the sector. The sector is filled in even when there are no parameters.
    return m_parameters ? m_parameters->GetAxis(NLX_CameraParameters::kPan).readState.load()
                        : NLX_STATUS_UNEXPECTED_NULL_POINTER;
}

// Folds three write states into one: a pending save comes before a pending goto, and the name
// state is returned when neither is pending, whatever it is.
int32_t NLX_Camera::GetPresetWriteState(int32_t index) const {
    NLX_LockObject hold(m_lock);
    // The error code comes back through the same result as the write states, so a caller has to
    // tell the two apart by value.
    if (index < 0 || index >= NLX_CAMERA_PRESET_COUNT || index >= m_presets.count.load())
        return NLX_STATUS_INVALID_PARAMETER;
    const NLX_CameraPreset& preset = m_presets.entries[index];
    if (NLX_IsWritePending(preset.saveWriteState.load()))
        return preset.saveWriteState.load();
    if (NLX_IsWritePending(preset.gotoWriteState.load()))
        return preset.gotoWriteState.load();
    return preset.nameWriteState.load();
}

int32_t NLX_Camera::GetPresetNameReadState(int32_t index) const {
    NLX_LockObject hold(m_lock);
    if (index < 0 || index >= NLX_CAMERA_PRESET_COUNT || index >= m_presets.count.load())
        return NLX_STATUS_INVALID_PARAMETER;
    return m_presets.entries[index].nameReadState.load();
}

NLX_Status NLX_Camera::GetSectorEnabled(int32_t index, uint8_t& enabled) const {
    // Sectors and privacy zones share one entries table. The index is a position in that table,
    // not one relative to the first sector: with sectors 4 to 7, index 4 is the first one
    // accepted. Both ends are included.
    if (index < 0 || index >= NLX_CAMERA_ZONE_COUNT || index < m_zones.firstSector.load() ||
        index > m_zones.lastSector.load())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    enabled = static_cast<uint8_t>(m_zones.entries[index].sectorEnable.load());
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetPrivacyZoneEnabled(int32_t index, uint8_t& enabled) const {
    // The same shared table as for the sectors, bounded by the privacy zone range, and a different
    // enable word of the entry is read.
    if (index < 0 || index >= NLX_CAMERA_ZONE_COUNT || index < m_zones.firstPrivacyZone.load() ||
        index > m_zones.lastPrivacyZone.load())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    enabled = static_cast<uint8_t>(m_zones.entries[index].privacyEnable.load());
    return NLX_STATUS_OK;
}

// The count works both ways: on entry it is the room in the caller's array, on success the number
// of entries copied, and on failure 0.
NLX_Status NLX_Camera::GetTour(int32_t index, int32_t& count, NLX_CameraTourEntry* entries) const {
    // Has to be saved before the next line clears the count, or the caller's room would be lost.
    const int32_t room = count;
    count = 0;
    if (index < 0 || index >= NLX_CAMERA_TOUR_COUNT || index >= m_tours.count.load())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // From here on the tour's entry count and its entries have to agree, so the check and the copy
    // run under one hold of the lock.
    NLX_LockObject hold(m_lock);
    const NLX_CameraTour& tour = m_tours.entries[index];
    // A tour is copied whole or not at all: five entries with room for four fail. A null array is
    // accepted only for an empty tour.
    if (room < tour.entryCount || (entries == nullptr && tour.entryCount > 0))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::copy_n(tour.entries.begin(), tour.entryCount, entries);
    count = tour.entryCount;
    return NLX_STATUS_OK;
}

// ---- stores of what a sequence reported

NLX_Status NLX_Camera::SetVideoOutputFormatValue(int32_t value) {
    // The value goes in before the state, and both before the notification, so a listener that
    // reads back on the notification finds the new value. The notification is sent even if the
    // value did not change.
    m_settings[NLX_CS_VideoOutputFormat].value = value;
    m_settings[NLX_CS_VideoOutputFormat].readState = NLX_STATUS_OK;
    NotifySettingChanged(14);
    return NLX_STATUS_OK;
}

// Same order and same unconditional notification as for the video output format, with the device
// mode's own code.
NLX_Status NLX_Camera::SetDeviceMode(int32_t mode) {
    m_settings[NLX_CS_DeviceMode].value = mode;
    m_settings[NLX_CS_DeviceMode].readState = NLX_STATUS_OK;
    NotifySettingChanged(36);
    return NLX_STATUS_OK;
}

// Notifies only about what changed, so a status reported repeatedly with the same words stays
// silent.
NLX_Status NLX_Camera::SetIdleStatus(int32_t idleState, int32_t idleTime) {
    NLX_LockObject hold(m_lock);
    NLX_CameraSettingRecord& state = m_settings[NLX_CS_IdleState];
    NLX_CameraSettingRecord& time = m_settings[NLX_CS_IdleTime];
    // Both records are marked as read before the first notification goes out, even when neither
    // value changes.
    state.readState = NLX_STATUS_OK;
    time.readState = NLX_STATUS_OK;
    // The exchange stores the new word and returns the old one in a single step, so storing and
    // detecting a change cannot be separated by another store. A reported time of 30 over a stored
    // 30 sends nothing.
    if (time.value.exchange(idleTime) != idleTime)
        NotifySettingChanged(85);
    if (state.value.exchange(idleState) != idleState)
        NotifySettingChanged(84);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetNorthPosition(int32_t pan) {
    // Both range ends are allowed. A refused position leaves the earlier north position in place.
    if (pan < GetPanRangeMin() || pan > GetPanRangeMax())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_northPosition = pan;
    return NLX_STATUS_OK;
}

// Stores the two words without touching a read state or sending a notification;
// GetTemperatureLimits does not look at the read state either.
NLX_Status NLX_Camera::SetTemperatureLimits(int32_t low, int32_t high) {
    m_settings[NLX_CS_TemperatureLimits].value = low;
    m_settings[NLX_CS_TemperatureLimits].value2 = high;
    return NLX_STATUS_OK;
}

// Slots are counted from 1, so slot 1 is element 0. A slot outside the array is ignored without a
// report.
void NLX_Camera::SetResponderValue(int32_t slot, int32_t value) {
    if (slot >= 1 && slot <= static_cast<int32_t>(m_responderValues.size()))
        m_responderValues[static_cast<size_t>(slot - 1)] = value;
}

// An invalid slot returns 0, the same as a slot that holds 0.
int32_t NLX_Camera::GetResponderValue(int32_t slot) const {
    if (slot >= 1 && slot <= static_cast<int32_t>(m_responderValues.size()))
        return m_responderValues[static_cast<size_t>(slot - 1)].load();
    return 0;
}

// Two separate stores, so the pair is not replaced as one unit for a reader running at the same
// time.
void NLX_Camera::SetResponderPair(int32_t a, int32_t b) {
    m_responderPair[0] = a;
    m_responderPair[1] = b;
}

void NLX_Camera::GetResponderPair(int32_t& a, int32_t& b) const {
    a = m_responderPair[0].load();
    b = m_responderPair[1].load();
}

// Looks for writes that have not been sent yet. One already in progress does not count.
bool NLX_Camera::IsPanTiltZoomWritePending() const {
    NLX_LockObject hold(m_lock);
    // The preset group state comes first because it does not depend on the parameters, which may
    // be missing.
    if (m_presets.groupWriteState.load() == kNotWritten)
        return true;
    if (!m_parameters)
        return false;
    for (int32_t axis :
         {NLX_CameraParameters::kPan, NLX_CameraParameters::kTilt, NLX_CameraParameters::kZoom}) {
        if (m_parameters->GetAxis(axis).writeState.load() == kNotWritten)
            return true;
    }
    return false;
}

// Raises the group state that IsPanTiltZoomWritePending tests first. It never clears that state:
// when no preset has work left, the state stays as it was.
void NLX_Camera::FindPendingPreset() {
    NLX_LockObject hold(m_lock);
    // The count is limited to the array size, so the loop stays inside the entries whatever count
    // is stored.
    const int32_t count = std::min(m_presets.count.load(), NLX_CAMERA_PRESET_COUNT);
    for (int32_t i = 0; i < count; ++i) {
        const NLX_CameraPreset& preset = m_presets.entries[i];
        // One unsent save, goto or name is enough, so the search ends at the first preset that has
        // one.
        if (preset.saveWriteState.load() == kNotWritten ||
            preset.gotoWriteState.load() == kNotWritten ||
            preset.nameWriteState.load() == kNotWritten) {
            m_presets.groupWriteState = kNotWritten;
            return;
        }
    }
}

NLX_Status NLX_Camera::GetDeviceGuid(NLX_Guid& guid) const {
    // The GUID is made from the MAC address on each call, so a later SetMacAddress changes the
    // result. The lock keeps the address from being replaced halfway through.
    NLX_LockObject hold(m_lock);
    guid = NLX_MakeDeviceGuid(m_macAddress);
    return NLX_STATUS_OK;
}

NLX_MacAddress NLX_Camera::GetMacAddress() const {
    NLX_LockObject hold(m_lock);
    return m_macAddress;
}

NLX_DevicePropertiesServers* NLX_Camera::GetServers() const {
    return m_properties ? m_properties->GetServers() : nullptr;
}

NLX_Status NLX_Camera::SetMacAddress(const NLX_MacAddress& mac) {
    NLX_LockObject hold(m_lock);
    m_macAddress = mac;
    return NLX_STATUS_OK;
}

void NLX_Camera::NotifyScriptState(NLX_DeviceScript* script, int32_t state) {
    // The pointer is loaded once into a local, so the one tested is the one called even if the
    // callback is replaced in between.
    if (NLX_CameraCallback* callback = m_callback.load())
        callback->OnScriptState(this, script, state);
}

void NLX_Camera::SetFeatures(std::initializer_list<int32_t> features) {
    for (int32_t feature : features) SetFeature(feature, true);
}

void NLX_Camera::ClearFeatures(std::initializer_list<int32_t> features) {
    for (int32_t feature : features) SetFeature(feature, false);
}

// ---- direct sends

NLX_Status NLX_Camera::SendDirect(int32_t messageId, const std::vector<NLX_Variant>& args,
                                  int32_t retryLimit) {
    NLX_Message* message = nullptr;
    // Until a message exists there is nothing to start, so this failure returns right away, unlike
    // a failure while adding arguments.
    NLX_Status status = NLX_CreateDeviceMessage(this, messageId, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The first argument that cannot be added stops further ones from being added. The message is
    // not abandoned then: StartChild receives it together with the failed status.
    for (const NLX_Variant& arg : args) {
        if (status == NLX_STATUS_OK)
            status = message->AppendRequestArg(arg);
    }
    // A negative limit means the caller has no wish, and the message keeps the limit it was
    // created with.
    if (retryLimit >= 0)
        message->SetRetryLimit(retryLimit);
    return StartChild(message, status);
}

namespace {

// A reading or write whose message never went out is reported as failed,
// never left in progress.
NLX_Status FailedSend(NLX_Camera& camera, NLX_AtomicI32& state, int32_t failed, int32_t code,
                      NLX_Status status) {
    // The error is stored before the notification, so a listener finds the final state. The status
    // is handed back unchanged, which lets callers report and return in one expression.
    state = failed;
    camera.NotifySettingChanged(code);
    return status;
}

}  // namespace

NLX_Status NLX_Camera::ReadModel() {
    const NLX_Status status = SendDirect(NLX_MESSID_MODEL_GET, {});
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::ReadDefaults() {
    const NLX_Status status = SendDirect(NLX_MESSID_DEFAULTS_GET, {});
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Common path for readings that need no request arguments. The message identifier serves twice: to
// create the message and, after a failure, to find the setting whose change is to be reported.
NLX_Status NLX_Camera::SendRead(NLX_AtomicI32& state, int32_t messageId) {
    // Marked before the send. Marked afterwards, it could overwrite a state that the running
    // sequence had already stored.
    state = kReading;
    const NLX_Status status = SendDirect(messageId, {});
    if (status != NLX_STATUS_OK) {
        // Not every message has to belong to a setting; without one the failure is reported with
        // code -1.
        const NLX_CameraSettingInfo* info = NLX_FindCameraSettingByMessage(messageId);
        return NLX_FAIL(FailedSend(*this, state, NLX_STATUS_COM_READ_STATUS_READ_ERROR,
                                   info ? info->code : -1, status));
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReadDeviceTime() {
    return SendRead(m_settings[NLX_CS_DeviceTime].readState, 226);
}

NLX_Status NLX_Camera::ReadUptime() {
    return SendRead(m_settings[NLX_CS_Uptime].readState, 228);
}

// Does not go through SendRead because the request carries an argument, the record's pending word.
// A failure is reported with code -1.
NLX_Status NLX_Camera::ReadTrackingInfo() {
    NLX_CameraSettingRecord& record = m_settings[NLX_CS_TrackingInformation];
    record.readState = kReading;
    const NLX_Status status =
        SendDirect(NLX_MESSID_TRACKING_INFORMATION_GET, {Word(record.pending.load())});
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(
            FailedSend(*this, record.readState, NLX_STATUS_COM_READ_STATUS_READ_ERROR, -1, status));
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::WriteSerialNumber() {
    std::wstring text;
    {
        // The text is copied under the lock and the lock released before sending, so it is not
        // held while the message is created and started.
        NLX_LockObject hold(m_lock);
        text = m_serialNumber.pending;
    }
    // SetSerialNumber leaves this at not written. Moving it on before the send means a failure
    // below can still replace it with the write error.
    m_serialNumber.writeState = kWriting;
    const NLX_Status status = SendDirect(NLX_MESSID_SERIAL_NUMBER_SET, {Text(text)});
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(FailedSend(*this, m_serialNumber.writeState,
                                   NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR, 28, status));
    return NLX_STATUS_OK;
}

// Sends the given protocol without touching the setting's record, so no pending value or write
// state follows this send.
NLX_Status NLX_Camera::SendCommProtocol(int32_t protocol) {
    const NLX_Status status = SendDirect(NLX_MESSID_SERIAL_PROTOCOL_SET, {Word(protocol)});
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::SendMultiDropId(int32_t id) {
    const NLX_Status status = SendDirect(NLX_MESSID_MULTI_DROP_ID_SET, {Word(id)});
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The power-on default is preset 0 of the device.
NLX_Status NLX_Camera::SavePowerOnDefault() {
    const NLX_Status status = SendDirect(NLX_MESSID_PRESET_SAVE, {Word(0)});
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::RecallPowerOnDefault() {
    const NLX_Status status = SendDirect(NLX_MESSID_PRESET_GOTO, {Word(0)});
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::ResetSettings(int32_t resetType) {
    // Every setting is to be read again after the device's reset.
    SetAllReadStates(kNotRead);
    // The read states stay cleared even when this send fails; the settings then simply count as
    // unread.
    const NLX_Status status = SendDirect(NLX_MESSID_CAMERA_SETTINGS_RESET, {Word(resetType)});
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The mode sent is the record's pending one, so it has to be stored there before the call.
NLX_Status NLX_Camera::SendWhiteBalanceMode() {
    NLX_CameraSettingRecord& record = m_settings[NLX_CS_WhiteBalanceMode];
    record.writeState = kWriting;
    const NLX_Status status =
        SendDirect(NLX_MESSID_WHITE_BALANCE_MODE_SET, {Word(record.pending.load())});
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(FailedSend(*this, record.writeState,
                                   NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR, 15, status));
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SendWhiteBalanceGains() {
    // A red type of -1 stands for no red gain to send, and the blue pair is taken instead. One
    // call sends one pair: if both types are set, it is the red one.
    const WhiteBalanceGainPair& pair = m_redGain.type.load() == -1 ? m_blueGain : m_redGain;
    const NLX_Status status = SendDirect(NLX_MESSID_WHITE_BALANCE_GAIN_SET,
                                         {Word(pair.type.load()), Word(pair.value.load())});
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Common gate for the property settings. The pairs form a flat list in which identifier and value
// alternate, passed on exactly as the caller built it.
NLX_Status NLX_Camera::SendPropertyPairs(const std::vector<NLX_Variant>& pairs,
                                         std::initializer_list<int32_t> models,
                                         int32_t retryLimit) {
    // Needs protocol 0 and a model from the caller's list; otherwise nothing is sent.
    if (m_protocol != 0 || !IsOneOf(GetCameraModel(), models))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The property tree is not used to build the message, but a camera without one is refused.
    if (!m_properties)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_Status status = SendDirect(NLX_MESSID_KVX_PROPERTIES_SET, pairs, retryLimit);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Sends the caller's settings straight to the device and does not store them on the camera object.
NLX_Status NLX_Camera::TestApplySerialSettings(const SerialSettings& s) {
    return SendPropertyPairs(
        {Word(kPropSerialProtocol), Word(s.protocol), Word(kPropSerialBaudRate), Word(s.baudRate),
         Word(kPropSerialMode), Word(s.mode), Word(kPropReceiveTerminator),
         Word(s.receiveTermination), Word(kPropTransmitTerminator), Word(s.transmitTermination),
         Word(kPropExpectResponse), Word(s.expectResponse), Word(kPropMultiDropId),
         Word(s.multiDropId)},
        kSerialModels);
}

// Addresses travel as text while the mode and the MTU travel as words. The wider network list
// applies here, so models without the serial settings are accepted too.
NLX_Status NLX_Camera::TestApplyIpSettings(const IpSettings& s) {
    return SendPropertyPairs(
        {Word(kPropIpConfigMode), Word(s.configMode), Word(kPropIpAddress), Text(s.address),
         Word(kPropNetmask), Text(s.netmask), Word(kPropGateway), Text(s.gateway),
         Word(kPropEthernetMtu), Word(s.mtu)},
        kNetworkModels);
}

NLX_Status NLX_Camera::TestApplyConfigSetupState(int32_t state, bool flag) {
    // The state takes the low 16 bits and the flag bit 16: state 3 with the flag set gives
    // 0x10003. The mask keeps a negative state from spilling into the flag, so -1 becomes 0xFFFF.
    // A result of 0 passes -1 below and so keeps the message's own retry limit.
    const uint32_t value = (static_cast<uint32_t>(state) & 0xFFFFu) | (flag ? 0x10000u : 0u);
    // A set-up state is sent once: a resend after a time-out could undo a
    // later one.
    return SendPropertyPairs({Word(kPropConfigSetupState), NLX_Variant(value)}, kNetworkModels,
                             value != 0 ? 1 : -1);
}

NLX_Status NLX_Camera::ApplyVideoOutputSettings() {
    // Only the model is checked here; the protocol and the property tree are not, in contrast to
    // SendPropertyPairs.
    if (!IsOneOf(GetCameraModel(), kNetworkModels))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_Status status = SendDirect(NLX_MESSID_VIDEO_OUTPUTS_APPLY, {});
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::ApplyVideoSourceSettings() {
    if (!IsOneOf(GetCameraModel(), kTranscoderModels))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_Status status = SendDirect(NLX_MESSID_VIDEO_SOURCES_APPLY, {});
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::SaveSettingsToFlash(int32_t option) {
    // Uses the same message as the property pairs but is gated by feature 10 in place of a model
    // list, which is why it does not go through SendPropertyPairs.
    if (m_protocol != 0 || !IsFeatureSupported(10))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_Status status =
        SendDirect(NLX_MESSID_KVX_PROPERTIES_SET, {Word(kPropSaveToFlash), Word(option)});
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- device-property lists and notifications

bool NLX_Camera::IsVideoOutputEnabled(const NLX_DevicePropertiesVideoOutput& output) const {
    // Either the property tree or its video group may be missing; both cases answer false.
    NLX_DevicePropertiesVideo* video = m_properties ? m_properties->GetVideo() : nullptr;
    return video != nullptr && video->IsOutputConnected(output);
}

uint32_t NLX_Camera::GetVideoOutputCount(int32_t outputType) const {
    NLX_DevicePropertiesVideo* video = m_properties ? m_properties->GetVideo() : nullptr;
    return video != nullptr ? video->CountOutputsOfType(outputType) : 0;
}

void NLX_Camera::GetPeriodicPtzInit(bool& enabled, NLX_Timestamp& time) const {
    NLX_ReadPeriodicPtzInit(m_properties.get(), enabled, time);
}

bool NLX_Camera::IsAnalyticsEnabled() const {
    NLX_DevicePropertiesAnalytics* analytics =
        m_properties ? m_properties->GetAnalytics() : nullptr;
    return analytics != nullptr && analytics->GetEnabled();
}

namespace {

// Gives access to the entry at the index and appends a new one when the index is just past the
// end. With three entries, index 2 returns the existing last one, 3 adds one and 4 fails, so the
// list never gets gaps.
template <class Item, class List>
NLX_Status CreateEntry(NLX_Camera& camera, List* list, Item*& out, int32_t index, int32_t code) {
    // Cleared first, so the failures below leave the caller with null and not with an old pointer.
    out = nullptr;
    if (list == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    bool grew = false;
    {
        // One hold covers the check, the append and the lookup. Otherwise another thread could
        // change the count in between and the index would mean a different entry.
        NLX_LockObject hold(list->GetLock());
        if (index < 0 || static_cast<size_t>(index) > list->GetCount())
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        if (static_cast<size_t>(index) == list->GetCount()) {
            auto item = std::make_unique<Item>();
            // Set while the item is still private to this call, so it already carries its camera
            // type when it enters the list.
            item->SetCameraType(static_cast<uint32_t>(camera.GetCameraModel()));
            list->AddItem(std::move(item));
            grew = true;
        }
        // The list owns the entry; the caller gets a plain pointer that it must not delete and
        // that ends with the entry's removal.
        out = list->GetItem(static_cast<size_t>(index));
    }
    // Sent after the lock's scope has closed, and only for a new entry: fetching an existing one
    // is no change.
    if (grew)
        camera.NotifyPropertyChanged(list, code);
    return NLX_STATUS_OK;
}

template <class List>
NLX_Status DeleteEntries(NLX_Camera& camera, List* list, int32_t code) {
    if (list == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Holds the removed entries until the function returns, so they still exist while the
    // notification runs.
    typename List::Items taken;
    list->TakeAllItems(taken);
    // The panels let go of the entries before they are deleted.
    camera.NotifyPropertyChanged(list, code);
    return NLX_STATUS_OK;
}

}  // namespace

// Creating and deleting metadata entries notify with the same code, 251, so a listener has to look
// at the list to learn which happened. The PTZ and server lists do likewise with 258 and 264.
NLX_Status NLX_Camera::CreateMetadataConfiguration(NLX_DevicePropertiesMetadataConfig*& out,
                                                   int32_t index) {
    return CreateEntry(*this, m_properties ? m_properties->GetMetadata() : nullptr, out, index,
                       251);
}

NLX_Status NLX_Camera::CreatePtzConfiguration(NLX_DevicePropertiesPtzConfig*& out, int32_t index) {
    return CreateEntry(*this, m_properties ? m_properties->GetPtz() : nullptr, out, index, 258);
}

NLX_Status NLX_Camera::CreateServer(NLX_DevicePropertiesServerConfig*& out, int32_t index) {
    return CreateEntry(*this, m_properties ? m_properties->GetServers() : nullptr, out, index, 264);
}

NLX_Status NLX_Camera::DeleteAllMetadataConfigurations() {
    return DeleteEntries(*this, m_properties ? m_properties->GetMetadata() : nullptr, 251);
}

NLX_Status NLX_Camera::DeleteAllPtzConfigurations() {
    return DeleteEntries(*this, m_properties ? m_properties->GetPtz() : nullptr, 258);
}

NLX_Status NLX_Camera::DeleteAllServers() {
    return DeleteEntries(*this, m_properties ? m_properties->GetServers() : nullptr, 264);
}

std::wstring NLX_Camera::GetPtzConfigurationText(int32_t index) const {
    std::wstring text;
    NLX_DevicePropertiesPtz* ptz = m_properties ? m_properties->GetPtz() : nullptr;
    // A negative index is refused before the cast below, which would turn it into a huge unsigned
    // one.
    if (ptz == nullptr || index < 0)
        return text;
    // The list's lock is held while the entry is in use, since the pointer is into the list. An
    // index without an entry leaves the text empty.
    NLX_LockObject hold(ptz->GetLock());
    if (const NLX_DevicePropertiesPtzConfig* config = ptz->GetItem(static_cast<size_t>(index)))
        config->GetDisplayName(text);
    return text;
}

namespace {

// A missing group or a camera without a callback makes this a silent no-op.
void NotifyGroup(NLX_Camera& camera, NLX_DevicePropertiesBase* group, int32_t code) {
    if (group != nullptr && camera.GetCallback() != nullptr)
        camera.NotifyPropertyChanged(group, code);
}

}  // namespace

// Tasks, trigger sets and action lists all report the same behavior group; the code alone, 124,
// 126 or 125, tells a listener which of them was read.
void NLX_Camera::NotifyTasksRead() {
    NotifyGroup(*this,
                m_properties ? m_properties->GetChild(NLX_DeviceProperties::kBehavior) : nullptr,
                124);
}

void NLX_Camera::NotifyTriggerSetsRead() {
    NotifyGroup(*this,
                m_properties ? m_properties->GetChild(NLX_DeviceProperties::kBehavior) : nullptr,
                126);
}

void NLX_Camera::NotifyActionListsRead() {
    NotifyGroup(*this,
                m_properties ? m_properties->GetChild(NLX_DeviceProperties::kBehavior) : nullptr,
                125);
}

void NLX_Camera::NotifyVideoSourcesRead() {
    NotifyGroup(*this,
                m_properties ? m_properties->GetChild(NLX_DeviceProperties::kVideo) : nullptr, 222);
}

namespace {

// The id of the source at the index among the video group's sources; empty
// when there is none.
std::wstring VideoSourceId(const NLX_DevicePropertiesVideo& video, int32_t index) {
    const NLX_DevicePropertiesVideo::IdNameList sources = video.ListSources(-1);
    // The sign is tested first because the cast would make a negative index a very large one.
    if (index < 0 || static_cast<size_t>(index) >= sources.size())
        return std::wstring();
    return sources[static_cast<size_t>(index)].first;
}

// The id of the output at the index among all outputs, displays and
// streams alike; empty when there is none.
std::wstring VideoOutputId(const NLX_DevicePropertiesVideo& video, int32_t index) {
    if (index < 0)
        return std::wstring();
    const NLX_DevicePropertiesVideo::IdNameList outputs = video.ListOutputs(-1);
    return static_cast<size_t>(index) < outputs.size() ? outputs[static_cast<size_t>(index)].first
                                                       : std::wstring();
}

}  // namespace

// The meaning of the argument depends on the kind. Kinds 0 and 2 send it as a word; kinds 1 and 3
// take it as an index, into the outputs and the sources respectively, and send the id found there.
NLX_Status NLX_Camera::SendVideoEditCommand(int32_t kind, int32_t argument) {
    if (kind < 0 || kind > 3)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Feature 9 is needed for all kinds, and kind 2 needs feature 84 as well.
    if (!IsFeatureSupported(9) || (kind == 2 && !IsFeatureSupported(84)))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    std::vector<NLX_Variant> args = {Word(kind)};
    if (kind == 0 || kind == 2) {
        args.push_back(Word(argument));
    } else {
        const NLX_DevicePropertiesVideo* video = m_properties ? m_properties->GetVideo() : nullptr;
        if (video == nullptr)
            return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        // A removed output or source goes by its id.
        const std::wstring item =
            kind == 1 ? VideoOutputId(*video, argument) : VideoSourceId(*video, argument);
        // An index outside the list gives an empty id, and the command is refused before anything
        // is sent. With kind 1 and argument 2 the id of the third output goes out, if there is
        // one.
        if (item.empty())
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        args.push_back(Text(item));
    }
    const NLX_Status status = SendDirect(NLX_MESSID_VIDEO_EDIT, args);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- mode writes

NLX_Status NLX_Camera::SetBootMode(int32_t mode) {
    // These mode writes do not send anything themselves, in contrast to the direct sends above:
    // they mark the wanted value on its record and then call TryWalk, whose status is the result.
    MarkWrite(NLX_CS_BootMode, mode, ReadMark::kIfReadable);
    return TryWalk();
}

NLX_Status NLX_Camera::SetInvertFlip(int32_t value) {
    MarkWrite(NLX_CS_InvertFlip, value, ReadMark::kIfReadable);
    return TryWalk();
}

NLX_Status NLX_Camera::SetPanTiltSpeedMode(int32_t mode) {
    MarkWrite(NLX_CS_PanTiltSpeedMode, mode, ReadMark::kIfReadable);
    return TryWalk();
}

NLX_Status NLX_Camera::SetTiltLimitMode(int32_t mode) {
    MarkWrite(NLX_CS_TiltLimitMode, mode, ReadMark::kIfReadable);
    return TryWalk();
}

NLX_Status NLX_Camera::SetIdleAction(int32_t action) {
    MarkWrite(NLX_CS_IdleAction, action, ReadMark::kIfReadable);
    return TryWalk();
}

NLX_Status NLX_Camera::SetIdleTimeout(int32_t timeout) {
    MarkWrite(NLX_CS_IdleTimeout, timeout, ReadMark::kIfReadable);
    return TryWalk();
}

NLX_Status NLX_Camera::SetIdleIndex(int32_t index) {
    MarkWrite(NLX_CS_IdleIndex, index, ReadMark::kIfReadable);
    return TryWalk();
}

// The new value goes into both the pending and the stored word, so GetFocusAutoEnabled returns it
// whether or not the write still counts as pending.
NLX_Status NLX_Camera::SetFocusAutoEnabled(int32_t on) {
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_CameraSettingRecord& record = m_parameters->autoFocus;
    record.pending = on;
    record.value = on;
    // Marked after the value is in place, so whoever sees the unsent write finds the right word to
    // send. Clearing the read state as well asks for the device's own value again.
    record.writeState = kNotWritten;
    record.readState = kNotRead;
    RecordMotionActivity();
    return TryWalk();
}

NLX_Status NLX_Camera::SetIrisAutoEnabled(int32_t on) {
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Only the pending word is set here, unlike for the focus, so GetIrisAutoEnabled returns the
    // old stored value once the write no longer counts as pending, unless that has been updated by
    // then.
    m_parameters->autoIris.pending = on;
    m_parameters->autoIris.writeState = kNotWritten;
    // The exposure follows the iris: its readings change with it.
    InvalidateExposureReadings();
    RecordMotionActivity();
    return TryWalk();
}

NLX_Status NLX_Camera::SetSerialNumber(const std::wstring& text) {
    {
        NLX_LockObject hold(m_lock);
        // Kept apart from the text that was read, so GetSerialNumberRead goes on returning the
        // earlier number. WriteSerialNumber picks this one up.
        m_serialNumber.pending = text;
    }
    // Has to follow the store of the text, or a writer seeing the mark early could send the
    // previous number.
    m_serialNumber.writeState = kNotWritten;
    m_serialNumber.readState = kNotRead;
    return TryWalk();
}

// Stores a number that was read: the text first, then its state, then the notification, which goes
// out after the lock has been released.
void NLX_Camera::SetSerialNumberRead(const std::wstring& text) {
    {
        NLX_LockObject hold(m_lock);
        m_serialNumber.text = text;
    }
    m_serialNumber.readState = 0;
    NotifyPropertyChanged(nullptr, 28);
}

std::wstring NLX_Camera::GetSerialNumberRead() const {
    NLX_LockObject hold(m_lock);
    return m_serialNumber.text;
}

void NLX_Camera::SetDeviceTimeRead(const NLX_Timestamp& time) {
    NLX_LockObject hold(m_lock);
    // Element 0 holds the device time and element 1 the device start time. The accessors of both
    // rely on this order.
    m_times[0] = time;
}

NLX_Timestamp NLX_Camera::GetDeviceTimeRead() const {
    NLX_LockObject hold(m_lock);
    return m_times[0];
}

void NLX_Camera::SetDeviceStartTime(const NLX_Timestamp& time) {
    NLX_LockObject hold(m_lock);
    m_times[1] = time;
}

NLX_Timestamp NLX_Camera::GetDeviceStartTime() const {
    NLX_LockObject hold(m_lock);
    return m_times[1];
}

void NLX_Camera::SetLastCommTime(const NLX_Timestamp& time) {
    NLX_LockObject hold(m_lock);
    m_lastCommTime = time;
}

NLX_Timestamp NLX_Camera::GetLastCommTime() const {
    NLX_LockObject hold(m_lock);
    return m_lastCommTime;
}

NLX_Status NLX_Camera::SetIrCorrectionType(int32_t type) {
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // The stored value is left alone, so GetIrCorrectionType does not show the requested type on
    // account of this call.
    m_parameters->irCorrectionType.pending = type;
    m_parameters->irCorrectionType.writeState = kNotWritten;
    return TryWalk();
}

int32_t NLX_Camera::GetIrCorrectionType(int32_t& type) const {
    // Missing parameters are reported as not read, and the output is left untouched, so the caller
    // should set it beforehand.
    if (!m_parameters)
        return NLX_STATUS_COM_READ_STATUS_NOT_READ;
    type = m_parameters->irCorrectionType.value.load();
    return m_parameters->irCorrectionType.readState.load();
}

NLX_Status NLX_Camera::DeleteAllSectors() {
    // Both ends are included, and a first index above the last means there are no sectors: the
    // loop does not run and the result is OK. The last index is loaded afresh on each round.
    for (int32_t index = m_zones.firstSector.load(); index <= m_zones.lastSector.load(); ++index) {
        const NLX_Status status = DeleteZone(index);
        // Stops at the first zone that fails; the calls already made for earlier zones are not
        // undone.
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::DeleteAllPrivacyZones() {
    // Goes through DeleteZone as the sectors do, since both kinds share one index space, and
    // follows the same rules for an empty range and a failure.
    for (int32_t index = m_zones.firstPrivacyZone.load(); index <= m_zones.lastPrivacyZone.load();
         ++index) {
        const NLX_Status status = DeleteZone(index);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetAxisCommandList(const std::vector<AxisCommand>& list) {
    const NLX_Status status = SetAxisCommands(list.data(), list.size());
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Takes the commands as a flat array with four numbers each. The count is that of commands, not of
// numbers, so the array must hold four times as many.
NLX_Status NLX_Camera::SetAxisCommandsV(size_t count, const int32_t* values) {
    // Null is accepted together with a count of 0, which passes on an empty list.
    if (values == nullptr && count != 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::vector<AxisCommand> list;
    list.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // With a count of 2 the groups start at values 0 and 4, and values 0 to 7 are read.
        const int32_t* group = values + 4 * i;
        list.push_back(AxisCommand{group[0], group[1], group[2], group[3]});
    }
    return SetAxisCommandList(list);
}
