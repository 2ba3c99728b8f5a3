// Replies that do more than store one value: writes that invalidate other
// readings, position replies, text entries, the exposure and idle re-reads,
// and the replies that ask for a fresh start. The plain reads and writes
// fall through to the setting table (CameraResponse.cpp).

#include <algorithm>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kReadError = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
constexpr int32_t kDelayed = NLX_STATUS_COM_READ_STATUS_DELAYED;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
constexpr int32_t kWriting = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
constexpr uint32_t kRereadDelayMs = 1000;

bool IsNotYet(NLX_Status status) {
    return status == kNotRead || status == NLX_STATUS_COM_READ_STATUS_IN_PROGRESS ||
           status == kDelayed;
}

bool IsOneOf(int32_t id, std::initializer_list<int32_t> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void LogBanner(const wchar_t* line) {
    const wchar_t* stars = L"     **********************************";
    const wchar_t* blank = L"     ***                            ***";
    for (const wchar_t* text : {stars, stars, blank, line, blank, stars, stars})
        NLX_LOG(NLX_LOG_INFO, L"%S", std::wstring(text));
}

}  // namespace

NLX_Status NLX_Camera::StoreReplyItem(size_t item, NLX_AtomicI32& readState, NLX_AtomicI32& value,
                                      NLX_AtomicI32& writeState, NLX_Message& message, bool notify,
                                      int32_t code, bool boolean) {
    int32_t number = 0;
    const NLX_Status status = message.GetResponseInt(item, number);
    if (status != NLX_STATUS_OK) {
        readState = kReadError;
        return status;
    }
    const bool writePending = NLX_IsWritePending(writeState.load());
    if (!writePending) {
        value = boolean ? (number != 0 ? 1 : 0) : number;
        NLX_Status valueStatus = NLX_STATUS_OK;
        message.GetResponseValueStatus(item, valueStatus);
        StoreValueStatus(readState, valueStatus, code);
    }
    if (notify && code != -1 && !writePending)
        NotifySettingChanged(code);
    return status;
}

NLX_Status NLX_Camera::StoreReplyTextEntry(TextTable table, NLX_AtomicI32& groupReadState,
                                           NLX_Message& message, int32_t code) {
    NLX_LockObject hold(m_lock);
    uint32_t sent = 0;
    int32_t received = -1;
    NLX_Status result = message.GetRequestArgUInt(0, sent);
    if (result == NLX_STATUS_OK)
        result = message.GetResponseInt(0, received);
    std::wstring text;
    if (result == NLX_STATUS_OK && static_cast<int64_t>(sent) != received) {
        NLX_LOG(NLX_LOG_ERROR, L"Send index does not match receive index: send %u / recv %u", sent,
                static_cast<uint32_t>(received));
        result = NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;
    } else if (result == NLX_STATUS_OK) {
        result = message.GetResponseString(1, text);
    }
    const uint32_t last = table == TextTable::kPresets   ? NLX_CAMERA_PRESET_COUNT - 1
                          : table == TextTable::kIdLines ? NLX_CAMERA_ID_LINE_COUNT - 1
                                                         : NLX_CAMERA_ZONE_COUNT - 1;
    uint32_t index = sent;
    if (index > last) {
        NLX_LOG(NLX_LOG_ERROR, L"Text index \"%d\" is out of bounds", static_cast<int32_t>(index));
        index = 0;
        if (result == NLX_STATUS_OK)
            result = NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;
    }
    NLX_AtomicI32* entryState = nullptr;
    std::wstring* name = nullptr;
    NLX_AtomicI32* nextState = nullptr;
    // A run of preset names ends at the camera's last preset.
    const uint32_t lastPreset =
        static_cast<uint32_t>(std::clamp(m_presets.count.load(), 1, NLX_CAMERA_PRESET_COUNT)) - 1;
    switch (table) {
        case TextTable::kPresets:
            entryState = &m_presets.entries[index].nameReadState;
            name = &m_presets.entries[index].name;
            if (index < lastPreset)
                nextState = &m_presets.entries[index + 1].nameReadState;
            break;
        case TextTable::kIdLines:
            entryState = &m_idLines.entries[index].textReadState;
            name = &m_idLines.entries[index].text;
            break;
        case TextTable::kZones:
            entryState = &m_zones.entries[index].nameReadState;
            name = &m_zones.entries[index].name;
            break;
    }
    if (result != NLX_STATUS_OK) {
        *entryState = kReadError;
        *name = L"Read Error";
        NLX_LOG(NLX_LOG_ERROR, L"Camera - Timeout or invalid response was ignored: %S; continuing",
                NLX_StatusName(result));
        result = NLX_STATUS_OK;
    } else {
        NLX_Status valueStatus = NLX_STATUS_OK;
        message.GetResponseValueStatus(1, valueStatus);
        if (groupReadState.load() != 0) {
            *entryState = valueStatus;
        } else if (IsNotYet(valueStatus)) {
            *entryState = kNotRead;
            if (code == -1) {
                groupReadState = kNotRead;
            } else {
                groupReadState = kDelayed;
                QueueDelayedRead(groupReadState, kRereadDelayMs);
            }
        } else {
            *entryState = valueStatus;
        }
        *name = text;
    }
    // One notification ends a run of preset name reads.
    if (code != -1 &&
        (code != NLX_CAMERA_CODE_PRESETS || nextState == nullptr || nextState->load() != kNotRead))
        NotifySettingChanged(code);
    return result;
}

void NLX_Camera::CompleteExposureWrites(NLX_Message* message) {
    NLX_CameraParameters* p = m_parameters.get();
    auto setting = [&](NLX_eCameraSetting s) {
        AfterWrite(message, m_settings[s].writeState, m_settings[s].readState);
    };
    auto axis = [&](int32_t a) {
        if (p != nullptr)
            AfterWrite(message, p->GetAxis(a).writeState, p->GetAxis(a).readState);
    };
    setting(NLX_CS_ExposureMode);
    setting(NLX_CS_ShutterSpeed);
    setting(NLX_CS_SlowShutter);
    if (p != nullptr)
        AfterWrite(message, p->autoIris.writeState, p->autoIris.readState);
    axis(NLX_CameraParameters::kIris);
    axis(NLX_CameraParameters::kExposureCompensation);
    setting(NLX_CS_MaximumAgc);
    axis(NLX_CameraParameters::kBrightness);
    setting(NLX_CS_DayNightMode);
    axis(NLX_CameraParameters::kGain);
    setting(NLX_CS_DefogMode);
    setting(NLX_CS_DefogAuto);
    setting(NLX_CS_HighSensitivity);
    setting(NLX_CS_WideDynamicRange);
    axis(NLX_CameraParameters::kContrast);
}

void NLX_Camera::RereadIdleStatus() {
    RereadLater(m_settings[NLX_CS_IdleState].readState);
    RereadLater(m_settings[NLX_CS_IdleTime].readState);
}

void NLX_Camera::DropAxisMovesInMenu() {
    const int32_t menu = m_settings[NLX_CS_OsdMenuState].value.load();
    if (menu == 0 || menu == 4 || menu == 5 || menu == -1 || !m_parameters)
        return;
    // The menu takes the axis keys: moves waiting to go out are dropped.
    for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index) {
        NLX_CameraAxis& axis = m_parameters->GetAxis(index);
        if (axis.writeState.load() != kNotWritten) {
            axis.commandValue = 0;
            axis.commandSpeed = 0;
            if (axis.command.load() != 1) {
                axis.command = 0;
                axis.writeState = 0;
            }
            axis.readState = 0;
        }
    }
}

void NLX_Camera::RequeueAxisWrites() {
    if (!m_parameters)
        return;
    NLX_LockObject hold(m_lock);
    for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index) {
        NLX_AtomicI32& state = m_parameters->GetAxis(index).writeState;
        int32_t expected = kWriting;
        state.compare_exchange_strong(expected, kNotWritten);
    }
}

// The position list timed out after the open: sent again up to ten times
// in a row, then the commands are given up and the positions read again.
NLX_Status NLX_Camera::PositionListTimedOut(bool& process) {
    RequeueAxisWrites();
    const int32_t count = m_consecutiveTimeouts.load();
    if (count < 10) {
        NLX_LOG(NLX_LOG_DEV, L"SendPositionList failed - attempt %u / 10",
                static_cast<uint32_t>(count + 1));
        process = false;
        return NLX_STATUS_OK;
    }
    process = false;
    if (!m_parameters)
        return NLX_STATUS_TIME_OUT;
    for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index) {
        NLX_CameraAxis& axis = m_parameters->GetAxis(index);
        if (axis.command.load() != 0) {
            axis.writeState = NLX_STATUS_TIME_OUT;
            axis.command = 0;
        }
        if (!IsOneOf(index, {NLX_CameraParameters::kIris, NLX_CameraParameters::kGain,
                             NLX_CameraParameters::kBrightness, NLX_CameraParameters::kContrast}))
            axis.readState = kNotRead;
    }
    InvalidateReading(50, m_parameters->GetAxis(NLX_CameraParameters::kIris).readState);
    InvalidateReading(51, m_parameters->GetAxis(NLX_CameraParameters::kGain).readState);
    InvalidateReading(49, m_parameters->GetAxis(NLX_CameraParameters::kBrightness).readState);
    InvalidateReading(85, m_parameters->GetAxis(NLX_CameraParameters::kContrast).readState);
    return NLX_STATUS_TIME_OUT;
}

// True when the message has a row here; status is the handler's outcome.
bool NLX_Camera::HandleSpecificReply(NLX_Message& message, NLX_Status& status) {
    const int32_t id = message.GetMessageId();
    NLX_CameraParameters* p = m_parameters.get();
    status = NLX_STATUS_OK;
    auto write = [&](NLX_CameraSettingRecord& r) {
        status = CompleteWrite(r.writeState, message);
        AfterWrite(&message, r.writeState, r.readState);
    };
    auto read = [&](NLX_CameraSettingRecord& r, int32_t code) {
        status = StoreReplyInt(r.readState, r.value, message, code);
    };
    auto setting = [&](NLX_eCameraSetting s) -> NLX_CameraSettingRecord& { return m_settings[s]; };
    auto axisAfterMove = [&](int32_t axis) {
        NLX_CameraAxis& a = p->GetAxis(axis);
        a.readState = kNotRead;
        AfterWrite(&message, a.writeState, a.readState);
    };
    auto writeThenExposure = [&](NLX_eCameraSetting s) {
        status = CompleteWrite(m_settings[s].writeState, message);
        CompleteExposureWrites(&message);
    };

    if (p != nullptr) {
        switch (id) {
            case NLX_MESSID_PAN_36:
            case NLX_MESSID_PAN_38:
                axisAfterMove(NLX_CameraParameters::kPan);
                return true;
            case NLX_MESSID_TILT_48:
            case NLX_MESSID_TILT_50:
                axisAfterMove(NLX_CameraParameters::kTilt);
                return true;
            case NLX_MESSID_ZOOM_66:
            case NLX_MESSID_ZOOM_67:
            case NLX_MESSID_ZOOM_70:
                axisAfterMove(NLX_CameraParameters::kZoom);
                return true;
            case NLX_MESSID_PAN_TILT_POSITION_GET: {
                NLX_CameraAxis& pan = p->GetAxis(NLX_CameraParameters::kPan);
                NLX_CameraAxis& tilt = p->GetAxis(NLX_CameraParameters::kTilt);
                status = StoreReplyItem(0, pan.readState, pan.position, pan.writeState, message,
                                        true, 9);
                const NLX_Status second =
                    StoreReplyItem(1, tilt.readState, tilt.position, tilt.writeState, message, true,
                                   NLX_CAMERA_CODE_TILT);
                if (status == NLX_STATUS_OK)
                    status = second;
                return true;
            }
            case NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_SET:
            case NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_GET: {
                if (id == NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_SET)
                    write(p->digitalZoomMaximum);
                else
                    read(p->digitalZoomMaximum, NLX_CAMERA_CODE_DIGITAL_ZOOM_MAXIMUM);
                NLX_AtomicI32& zoom = p->GetAxis(NLX_CameraParameters::kZoom).readState;
                if (zoom.load() != kDelayed)
                    zoom = kNotRead;
                return true;
            }
            case NLX_MESSID_AUTO_IRIS_SET:
                CompleteExposureWrites(&message);
                RereadIdleStatus();
                return true;
            case NLX_MESSID_AUTO_FOCUS_SET:
                AfterWrite(&message, p->autoFocus.writeState, p->autoFocus.readState);
                RereadIdleStatus();
                return true;
            case NLX_MESSID_POSITION_WAIT_COMPLETE:
                for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index)
                    AfterWrite(&message, p->GetAxis(index).writeState, p->GetAxis(index).readState);
                return true;
            case NLX_MESSID_BRIGHTNESS_SET:
            case NLX_MESSID_BRIGHTNESS_GET: {
                NLX_CameraAxis& brightness = p->GetAxis(NLX_CameraParameters::kBrightness);
                if (id == NLX_MESSID_BRIGHTNESS_SET) {
                    status = CompleteWrite(brightness.writeState, message);
                    CompleteExposureWrites(&message);
                } else {
                    status = StoreReplyInt(brightness.readState, brightness.position, message,
                                           NLX_CAMERA_CODE_BRIGHTNESS);
                    AfterWrite(&message, brightness.writeState, brightness.readState);
                }
                return true;
            }
            case NLX_MESSID_NORTH_SET:
                status = CompleteWrite(setting(NLX_CS_NorthCommand).writeState, message);
                for (int32_t axis : {NLX_CameraParameters::kPan, NLX_CameraParameters::kTilt})
                    AfterWrite(&message, p->GetAxis(axis).writeState, p->GetAxis(axis).readState);
                return true;
            case NLX_MESSID_IRIS_POSITION_GET:
            case NLX_MESSID_GAIN_POSITION_GET: {
                NLX_CameraAxis& a =
                    p->GetAxis(id == NLX_MESSID_IRIS_POSITION_GET ? NLX_CameraParameters::kIris
                                                                  : NLX_CameraParameters::kGain);
                status = StoreReplyInt(a.readState, a.position, message,
                                       id == NLX_MESSID_IRIS_POSITION_GET ? 44 : 45);
                AfterWrite(&message, a.writeState, a.readState);
                return true;
            }
            case NLX_MESSID_EXPOSURE_COMPENSATION_MODE_SET:
                write(setting(NLX_CS_ExposureCompensationMode));
                AfterWrite(&message, setting(NLX_CS_ExposureCompensationMode).writeState,
                           p->GetAxis(NLX_CameraParameters::kExposureCompensation).readState);
                return true;
            case NLX_MESSID_CONTRAST_COMMAND:
                write(setting(NLX_CS_ContrastCommand));
                AfterWrite(&message, setting(NLX_CS_ContrastCommand).writeState,
                           p->GetAxis(NLX_CameraParameters::kContrast).readState);
                return true;
            default:
                break;
        }
    }

    switch (id) {
        case NLX_MESSID_TOUR_SET: {
            uint32_t index = 0;
            if (message.GetRequestArgUInt(0, index) == NLX_STATUS_OK &&
                index < static_cast<uint32_t>(NLX_CAMERA_TOUR_COUNT)) {
                NLX_AtomicI32& state = m_tours.entries[index].writeState;
                if (state.load() == kWriting)
                    status = CompleteWrite(state, message);
                NotifySettingChanged(NLX_CAMERA_CODE_TOURS);
            }
            RereadIdleStatus();
            return true;
        }
        case NLX_MESSID_TOUR_START:
        case NLX_MESSID_TOUR_STOP:
            RereadIdleStatus();
            return true;
        case NLX_MESSID_ZONE_NAME_SET:
        case NLX_MESSID_ZONE_NAME_GET: {
            uint32_t index = 0;
            status = message.GetRequestArgUInt(0, index);
            if (status != NLX_STATUS_OK || index >= NLX_CAMERA_ZONE_COUNT) {
                status = NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
                return true;
            }
            NLX_CameraZone& zone = m_zones.entries[index];
            if (id == NLX_MESSID_ZONE_NAME_SET) {
                status = CompleteWrite(zone.nameWriteState, message);
                NotifySettingChanged(NLX_CAMERA_CODE_ZONE_NAMES);
                if (NLX_NeedsRead(zone.nameReadState.load()))
                    m_zones.namesReadState = kNotRead;
            } else {
                status = StoreReplyTextEntry(TextTable::kZones, m_zones.namesReadState, message,
                                             NLX_CAMERA_CODE_ZONE_NAMES);
            }
            if (NLX_NeedsRead(zone.nameReadState.load()))
                AfterWrite(&message, zone.nameWriteState, m_zones.namesReadState);
            return true;
        }
        case NLX_MESSID_BUFFER_WRITE:
        case NLX_MESSID_BUFFER_READ:
            LogBanner(id == NLX_MESSID_BUFFER_WRITE ? L"     ***   File Write Complete      ***"
                                                    : L"     ***   File Read Complete       ***");
            if (id == NLX_MESSID_BUFFER_WRITE)
                Refresh(0);
            return true;
        case NLX_MESSID_WHITE_BALANCE_MODE_SET:
            write(setting(NLX_CS_WhiteBalanceMode));
            AfterWrite(&message, m_redGain.writeState, m_redGain.readState);
            AfterWrite(&message, m_blueGain.writeState, m_blueGain.readState);
            return true;
        case NLX_MESSID_ID_LINE_COUNT_GET: {
            NLX_CameraSettingRecord& count = m_idLines.count;
            status = StoreReplyInt(count.readState, count.value, message, NLX_CAMERA_CODE_ID_LINES);
            if (status != NLX_STATUS_OK) {
                status = NLX_FAIL(status);
                return true;
            }
            AfterWrite(&message, m_idLines.groupWriteState, count.readState);
            if (NLX_NeedsRead(count.readState.load()))
                AfterWrite(&message, m_idLines.groupWriteState, m_idLines.groupReadState);
            return true;
        }
        case NLX_MESSID_ID_LINES_AT_TOP_SET:
        case NLX_MESSID_ID_LINES_GROUPED_SET:
            status =
                CompleteWrite(setting(id == NLX_MESSID_ID_LINES_AT_TOP_SET ? NLX_CS_IdLinesAtTop
                                                                           : NLX_CS_IdLinesGrouped)
                                  .writeState,
                              message);
            NotifySettingChanged(NLX_CAMERA_CODE_ID_LINES);
            return true;
        case NLX_MESSID_ID_LINES_AT_TOP_GET:
        case NLX_MESSID_ID_LINES_GROUPED_GET:
            read(setting(id == NLX_MESSID_ID_LINES_AT_TOP_GET ? NLX_CS_IdLinesAtTop
                                                              : NLX_CS_IdLinesGrouped),
                 NLX_CAMERA_CODE_ID_LINES);
            if (status != NLX_STATUS_OK)
                status = NLX_FAIL(status);
            return true;
        case NLX_MESSID_MAXIMUM_AGC_SET:
            writeThenExposure(NLX_CS_MaximumAgc);
            return true;
        case NLX_MESSID_SHUTTER_SPEED_SET:
            writeThenExposure(NLX_CS_ShutterSpeed);
            return true;
        case NLX_MESSID_DAY_NIGHT_MODE_SET:
            writeThenExposure(NLX_CS_DayNightMode);
            return true;
        case NLX_MESSID_EXPOSURE_MODE_SET:
            writeThenExposure(NLX_CS_ExposureMode);
            return true;
        case NLX_MESSID_DEFOG_MODE_SET:
            writeThenExposure(NLX_CS_DefogMode);
            return true;
        case NLX_MESSID_DEFOG_AUTO_SET:
            writeThenExposure(NLX_CS_DefogAuto);
            return true;
        case NLX_MESSID_HIGH_SENSITIVITY_SET:
            writeThenExposure(NLX_CS_HighSensitivity);
            return true;
        case NLX_MESSID_WIDE_DYNAMIC_RANGE_SET:
            writeThenExposure(NLX_CS_WideDynamicRange);
            return true;
        case NLX_MESSID_SLOW_SHUTTER_SET:
            writeThenExposure(NLX_CS_SlowShutter);
            return true;
        case NLX_MESSID_PRESSURE_LIMITS_SET:
        case NLX_MESSID_TEMPERATURE_LIMITS_SET: {
            NLX_CameraSettingRecord& limits =
                setting(id == NLX_MESSID_PRESSURE_LIMITS_SET ? NLX_CS_PressureLimits
                                                             : NLX_CS_TemperatureLimits);
            status = CompleteWrite(limits.writeState, message);
            limits.readState = kNotRead;
            return true;
        }
        case NLX_MESSID_SERIAL_PROTOCOL_SET:
        case NLX_MESSID_RESET:
        case NLX_MESSID_CAMERA_SETTINGS_RESET:
        case NLX_MESSID_CAN_FILE_INSTALL:
        case NLX_MESSID_CAN_2207:
        case NLX_MESSID_CAN_FILE_INSTALL_MULTI:
        case NLX_MESSID_VIDEO_INTERFACE_INSTALL:
        case NLX_MESSID_FILE_INSTALL:
        case NLX_MESSID_MULTI_FILE_INSTALL: {
            if (id >= NLX_MESSID_FILE_INSTALL) {
                // The device asks for a fresh start when value says so.
                int32_t again = 1;
                if (message.GetResponseInt(id == NLX_MESSID_MULTI_FILE_INSTALL ? 0 : 2, again) !=
                    NLX_STATUS_OK)
                    again = 1;
                if (id == NLX_MESSID_FILE_INSTALL || id == NLX_MESSID_MULTI_FILE_INSTALL)
                    LogBanner(L"     ***   File Install Complete    ***");
                if (again == 0)
                    return true;
            }
            Refresh(1);
            return true;
        }
        case NLX_MESSID_DEVICE_TIME_SET:
            Refresh(0);
            return true;
        case NLX_MESSID_ANALOG_SERIAL_INSTALL:
            if (m_protocol != NLX_PROTOCOL_KVX_SERIAL_INSTALL)
                Refresh(1);
            return true;
        case NLX_MESSID_OSD_MENU_COMMAND:
        case NLX_MESSID_OSD_MENU_CHARACTER: {
            NLX_CameraSettingRecord& r =
                setting(id == NLX_MESSID_OSD_MENU_COMMAND ? NLX_CS_OsdMenuCommand
                                                          : NLX_CS_OsdMenuCharacter);
            status = CompleteWrite(r.writeState, message);
            if (r.writeState.load() != kNotWritten)
                r.pending = id == NLX_MESSID_OSD_MENU_COMMAND ? -1 : 0;
            DropAxisMovesInMenu();
            AfterWrite(&message, setting(NLX_CS_OsdMenuState).writeState,
                       setting(NLX_CS_OsdMenuState).readState);
            return true;
        }
        case NLX_MESSID_WHITE_BALANCE_GAINS_GET: {
            // One reply, both gains.
            status =
                StoreReplyItem(0, m_redGain.readState, m_redGain.readValue, m_redGain.writeState,
                               message, false, NLX_CAMERA_CODE_WHITE_BALANCE_GAINS);
            const NLX_Status blue =
                StoreReplyItem(1, m_blueGain.readState, m_blueGain.readValue, m_blueGain.writeState,
                               message, false, NLX_CAMERA_CODE_WHITE_BALANCE_GAINS);
            if (status == NLX_STATUS_OK)
                status = blue;
            NotifySettingChanged(NLX_CAMERA_CODE_WHITE_BALANCE_GAINS);
            return true;
        }
        case NLX_MESSID_WHITE_BALANCE_GAIN_SET:
            // Only the pair that went out completes; the other keeps its mark.
            for (WhiteBalanceGainPair* pair : {&m_redGain, &m_blueGain}) {
                if (pair->writeState.load() == kWriting)
                    status = CompleteWrite(pair->writeState, message);
                AfterWrite(&message, pair->writeState, pair->readState);
                if (pair->writeState.load() != kNotWritten)
                    pair->type = -1;
            }
            return true;
        case NLX_MESSID_CAMERA_PRESET_COUNT_GET:
            status = StoreReplyInt(m_settingsPresets.countReadState, m_settingsPresets.count,
                                   message, NLX_CAMERA_CODE_CAMERA_PRESETS);
            if (status != NLX_STATUS_OK)
                status = NLX_FAIL(status);
            return true;
        case NLX_MESSID_CAMERA_PRESET_SAVE:
        case NLX_MESSID_CAMERA_PRESET_RECALL:
        case NLX_MESSID_CAMERA_PRESET_RESET: {
            uint32_t index = 0;
            status = message.GetRequestArgUInt(0, index);
            if (status != NLX_STATUS_OK || index >= NLX_CAMERA_SETTINGS_PRESET_COUNT) {
                status = NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
                return true;
            }
            NLX_CameraSettingsPreset& preset = m_settingsPresets.entries[index];
            NLX_AtomicI32& state = id == NLX_MESSID_CAMERA_PRESET_SAVE     ? preset.saveWriteState
                                   : id == NLX_MESSID_CAMERA_PRESET_RECALL ? preset.recallWriteState
                                                                           : preset.resetWriteState;
            status = CompleteWrite(state, message);
            if (status != NLX_STATUS_OK)
                status = NLX_FAIL(status);
            return true;
        }
        case NLX_MESSID_OVERLAY_COMMAND:
            status = CompleteWrite(setting(NLX_CS_OverlayCommand).writeState, message);
            for (NLX_eCameraSetting s : {NLX_CS_OverlayOffsetX, NLX_CS_OverlayOffsetY})
                AfterWrite(&message, setting(s).writeState, setting(s).readState);
            return true;
        case NLX_MESSID_MULTI_DROP_ID_SET:
            NotifySettingChanged(NLX_CAMERA_CODE_MULTI_DROP_ID);
            return true;
        case NLX_MESSID_IDLE_SETTINGS_GET: {
            const NLX_eCameraSetting idle[] = {NLX_CS_IdleAction, NLX_CS_IdleTimeout,
                                               NLX_CS_IdleIndex};
            for (size_t k = 0; k < 3; ++k) {
                NLX_CameraSettingRecord& r = setting(idle[k]);
                const NLX_Status s = StoreReplyItem(k, r.readState, r.value, r.writeState, message,
                                                    true, 81 + int32_t(k));
                if (status == NLX_STATUS_OK)
                    status = s;
            }
            return true;
        }
        case NLX_MESSID_IDLE_STATUS_GET: {
            NLX_AtomicI32 none{0};
            for (size_t k = 0; k < 2; ++k) {
                NLX_CameraSettingRecord& r = setting(k == 0 ? NLX_CS_IdleState : NLX_CS_IdleTime);
                const NLX_Status s =
                    StoreReplyItem(k, r.readState, r.value, none, message, true, 84 + int32_t(k));
                if (status == NLX_STATUS_OK)
                    status = s;
            }
            return true;
        }
        case NLX_MESSID_DIAGNOSTICS_RUN: {
            NLX_CameraSettingRecord& run = setting(NLX_CS_DiagnosticsRun);
            AfterWrite(&message, run.writeState, setting(NLX_CS_DiagnosticsRunState).readState);
            AfterWrite(&message, run.writeState, setting(NLX_CS_DiagnosticsStatus).readState);
            return true;
        }
        case NLX_MESSID_DIAGNOSTICS_RUN_STATE_GET:
            read(setting(NLX_CS_DiagnosticsRunState), NLX_CAMERA_CODE_DIAGNOSTICS_RUN_STATE);
            if (!IsNotYet(setting(NLX_CS_DiagnosticsRunState).readState.load()))
                CompleteDelayedRead(&m_diagnosticsListReadState, false);
            return true;
        case NLX_MESSID_DIAGNOSTICS_LIST_GET:
            m_diagnosticsListReadState = message.GetStatus();
            NotifySettingChanged(NLX_CAMERA_CODE_DIAGNOSTICS_STATUS);
            return true;
        case NLX_MESSID_SENSOR_LOG_FLAG_SET:
            write(setting(NLX_CS_SensorLogFlags));
            return true;
        default:
            break;
    }
    if (IsOneOf(id, {NLX_MESSID_ZOOM_68,
                     NLX_MESSID_ZOOM_69,
                     NLX_MESSID_IRIS_80,
                     NLX_MESSID_IRIS_81,
                     NLX_MESSID_IRIS_82,
                     NLX_MESSID_FOCUS_96,
                     NLX_MESSID_FOCUS_97,
                     NLX_MESSID_FOCUS_98,
                     NLX_MESSID_ZONE_DELETE,
                     NLX_MESSID_ZONE_LEFT_LIMIT_SET,
                     NLX_MESSID_ZONE_RIGHT_LIMIT_SET,
                     NLX_MESSID_PRIVACY_ZONE_ENABLE_SET,
                     NLX_MESSID_SECTOR_ENABLE_SET,
                     NLX_MESSID_REFRESH,
                     NLX_MESSID_VIDEO_EDIT,
                     NLX_MESSID_VIDEO_SOURCES_APPLY,
                     NLX_MESSID_VIDEO_OUTPUTS_APPLY,
                     NLX_MESSID_MOTOR_POWER_TOGGLE,
                     NLX_MESSID_ANALYTICS_DEFAULTS_GET,
                     NLX_MESSID_KVX_PROPERTIES_SET,
                     NLX_MESSID_CONSOLE_COMMAND,
                     NLX_MESSID_PASS_THROUGH}))
        return true;
    return false;
}
