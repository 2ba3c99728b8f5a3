// Replies that do more than store one value: writes that invalidate other
// readings, position replies, text entries, the exposure and idle re-reads,
// and the replies that ask for a fresh start. Each is the handler of its
// rows in the message table (CameraMessages.cpp); the plain reads and writes
// are stored through the table (CameraResponse.cpp).

#include <algorithm>

#include "camera/Camera.h"
#include "camera/CameraMessages.h"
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

using Row = NLX_CameraMessageRow;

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

// ---- the special replies of the message table

NLX_Status NLX_Camera::ReplyIgnored(const Row&, NLX_Message&) {
    return NLX_STATUS_OK;
}

// A move command: the axis (the row's) is read again once it has settled.
NLX_Status NLX_Camera::ReplyAxisMove(const Row& row, NLX_Message& message) {
    if (!m_parameters)
        return ReplyPlain(row, message);
    NLX_CameraAxis& axis = m_parameters->GetAxis(row.which);
    axis.readState = kNotRead;
    AfterWrite(&message, axis.writeState, axis.readState);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyAxisPosition(const Row& row, NLX_Message& message) {
    if (!m_parameters)
        return ReplyPlain(row, message);
    NLX_CameraAxis& axis = m_parameters->GetAxis(row.which);
    const NLX_Status status = StoreReplyInt(axis.readState, axis.position, message, row.code);
    AfterWrite(&message, axis.writeState, axis.readState);
    return status;
}

NLX_Status NLX_Camera::ReplyPanTiltPosition(const Row& row, NLX_Message& message) {
    if (!m_parameters)
        return ReplyPlain(row, message);
    NLX_CameraAxis& pan = m_parameters->GetAxis(NLX_CameraParameters::kPan);
    NLX_CameraAxis& tilt = m_parameters->GetAxis(NLX_CameraParameters::kTilt);
    const NLX_Status status = StoreReplyItem(0, pan.readState, pan.position, pan.writeState,
                                             message, true, NLX_CAMERA_CODE_PAN);
    const NLX_Status second = StoreReplyItem(1, tilt.readState, tilt.position, tilt.writeState,
                                             message, true, NLX_CAMERA_CODE_TILT);
    return status == NLX_STATUS_OK ? second : status;
}

NLX_Status NLX_Camera::ReplyPositionWaitComplete(const Row& row, NLX_Message& message) {
    if (!m_parameters)
        return ReplyPlain(row, message);
    for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index)
        AfterWrite(&message, m_parameters->GetAxis(index).writeState,
                   m_parameters->GetAxis(index).readState);
    return NLX_STATUS_OK;
}

// Either way the zoom range follows the maximum: the zoom is read again.
NLX_Status NLX_Camera::ReplyDigitalZoomMaximum(const Row& row, NLX_Message& message) {
    if (!m_parameters)
        return ReplyPlain(row, message);
    NLX_CameraSettingRecord& maximum = m_parameters->digitalZoomMaximum;
    NLX_Status status = NLX_STATUS_OK;
    if (row.kind == NLX_eCameraMessageKind::kWrite) {
        status = CompleteWrite(maximum.writeState, message);
        AfterWrite(&message, maximum.writeState, maximum.readState);
    } else {
        status = StoreReplyInt(maximum.readState, maximum.value, message, row.code);
    }
    NLX_AtomicI32& zoom = m_parameters->GetAxis(NLX_CameraParameters::kZoom).readState;
    if (zoom.load() != kDelayed)
        zoom = kNotRead;
    return status;
}

NLX_Status NLX_Camera::ReplyAutoIrisSet(const Row&, NLX_Message& message) {
    CompleteExposureWrites(&message);
    RereadIdleStatus();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyAutoFocusSet(const Row& row, NLX_Message& message) {
    if (!m_parameters)
        return ReplyPlain(row, message);
    AfterWrite(&message, m_parameters->autoFocus.writeState, m_parameters->autoFocus.readState);
    RereadIdleStatus();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyBrightness(const Row& row, NLX_Message& message) {
    if (!m_parameters)
        return ReplyPlain(row, message);
    NLX_CameraAxis& brightness = m_parameters->GetAxis(NLX_CameraParameters::kBrightness);
    if (row.kind != NLX_eCameraMessageKind::kRead) {
        const NLX_Status status = CompleteWrite(brightness.writeState, message);
        CompleteExposureWrites(&message);
        return status;
    }
    const NLX_Status status =
        StoreReplyInt(brightness.readState, brightness.position, message, row.code);
    AfterWrite(&message, brightness.writeState, brightness.readState);
    return status;
}

NLX_Status NLX_Camera::ReplyNorthSet(const Row& row, NLX_Message& message) {
    if (!m_parameters)
        return ReplyPlain(row, message);
    const NLX_Status status = CompleteWrite(m_settings[row.which].writeState, message);
    for (int32_t axis : {NLX_CameraParameters::kPan, NLX_CameraParameters::kTilt})
        AfterWrite(&message, m_parameters->GetAxis(axis).writeState,
                   m_parameters->GetAxis(axis).readState);
    return status;
}

// A write of the exposure group: every other exposure reading follows it.
NLX_Status NLX_Camera::ReplyExposureWrite(const Row& row, NLX_Message& message) {
    const NLX_Status status = CompleteWrite(m_settings[row.which].writeState, message);
    CompleteExposureWrites(&message);
    return status;
}

// A setting write after which an axis (exposure compensation, contrast) is
// read again.
NLX_Status NLX_Camera::CompleteWriteRereadingAxis(const Row& row, NLX_Message& message,
                                                  int32_t axis) {
    if (!m_parameters)
        return ReplyPlain(row, message);
    NLX_CameraSettingRecord& written = m_settings[row.which];
    const NLX_Status status = CompleteWrite(written.writeState, message);
    AfterWrite(&message, written.writeState, written.readState);
    AfterWrite(&message, written.writeState, m_parameters->GetAxis(axis).readState);
    return status;
}

NLX_Status NLX_Camera::ReplyExposureCompensationModeSet(const Row& row, NLX_Message& message) {
    return CompleteWriteRereadingAxis(row, message, NLX_CameraParameters::kExposureCompensation);
}

NLX_Status NLX_Camera::ReplyContrastCommand(const Row& row, NLX_Message& message) {
    return CompleteWriteRereadingAxis(row, message, NLX_CameraParameters::kContrast);
}

NLX_Status NLX_Camera::ReplyWhiteBalanceModeSet(const Row& row, NLX_Message& message) {
    NLX_CameraSettingRecord& mode = m_settings[row.which];
    const NLX_Status status = CompleteWrite(mode.writeState, message);
    AfterWrite(&message, mode.writeState, mode.readState);
    AfterWrite(&message, m_redGain.writeState, m_redGain.readState);
    AfterWrite(&message, m_blueGain.writeState, m_blueGain.readState);
    return status;
}

// One reply, both gains.
NLX_Status NLX_Camera::ReplyWhiteBalanceGains(const Row&, NLX_Message& message) {
    const NLX_Status status =
        StoreReplyItem(0, m_redGain.readState, m_redGain.readValue, m_redGain.writeState, message,
                       false, NLX_CAMERA_CODE_WHITE_BALANCE_GAINS);
    const NLX_Status blue =
        StoreReplyItem(1, m_blueGain.readState, m_blueGain.readValue, m_blueGain.writeState,
                       message, false, NLX_CAMERA_CODE_WHITE_BALANCE_GAINS);
    NotifySettingChanged(NLX_CAMERA_CODE_WHITE_BALANCE_GAINS);
    return status == NLX_STATUS_OK ? blue : status;
}

// Only the pair that went out completes; the other keeps its mark.
NLX_Status NLX_Camera::ReplyWhiteBalanceGainSet(const Row&, NLX_Message& message) {
    NLX_Status status = NLX_STATUS_OK;
    for (WhiteBalanceGainPair* pair : {&m_redGain, &m_blueGain}) {
        if (pair->writeState.load() == kWriting)
            status = CompleteWrite(pair->writeState, message);
        AfterWrite(&message, pair->writeState, pair->readState);
        if (pair->writeState.load() != kNotWritten)
            pair->type = -1;
    }
    return status;
}

NLX_Status NLX_Camera::ReplyLimitsSet(const Row& row, NLX_Message& message) {
    NLX_CameraSettingRecord& limits = m_settings[row.which];
    const NLX_Status status = CompleteWrite(limits.writeState, message);
    limits.readState = kNotRead;
    return status;
}

NLX_Status NLX_Camera::ReplyTourSet(const Row&, NLX_Message& message) {
    NLX_Status status = NLX_STATUS_OK;
    uint32_t index = 0;
    if (message.GetRequestArgUInt(0, index) == NLX_STATUS_OK &&
        index < static_cast<uint32_t>(NLX_CAMERA_TOUR_COUNT)) {
        NLX_AtomicI32& state = m_tours.entries[index].writeState;
        if (state.load() == kWriting)
            status = CompleteWrite(state, message);
        NotifySettingChanged(NLX_CAMERA_CODE_TOURS);
    }
    RereadIdleStatus();
    return status;
}

NLX_Status NLX_Camera::ReplyTourCommand(const Row&, NLX_Message&) {
    RereadIdleStatus();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyZoneName(const Row& row, NLX_Message& message) {
    uint32_t index = 0;
    NLX_Status status = message.GetRequestArgUInt(0, index);
    if (status != NLX_STATUS_OK || index >= NLX_CAMERA_ZONE_COUNT)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    NLX_CameraZone& zone = m_zones.entries[index];
    if (row.kind == NLX_eCameraMessageKind::kWrite) {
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
    return status;
}

NLX_Status NLX_Camera::ReplyIdLineCount(const Row&, NLX_Message& message) {
    NLX_CameraSettingRecord& count = m_idLines.count;
    const NLX_Status status =
        StoreReplyInt(count.readState, count.value, message, NLX_CAMERA_CODE_ID_LINES);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    AfterWrite(&message, m_idLines.groupWriteState, count.readState);
    if (NLX_NeedsRead(count.readState.load()))
        AfterWrite(&message, m_idLines.groupWriteState, m_idLines.groupReadState);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyIdLinesFlagSet(const Row& row, NLX_Message& message) {
    const NLX_Status status = CompleteWrite(m_settings[row.which].writeState, message);
    NotifySettingChanged(NLX_CAMERA_CODE_ID_LINES);
    return status;
}

NLX_Status NLX_Camera::ReplyIdLinesFlagGet(const Row& row, NLX_Message& message) {
    NLX_CameraSettingRecord& flag = m_settings[row.which];
    const NLX_Status status =
        StoreReplyInt(flag.readState, flag.value, message, NLX_CAMERA_CODE_ID_LINES);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::ReplyCameraPresetCount(const Row&, NLX_Message& message) {
    const NLX_Status status =
        StoreReplyInt(m_settingsPresets.countReadState, m_settingsPresets.count, message,
                      NLX_CAMERA_CODE_CAMERA_PRESETS);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::ReplyCameraPreset(const Row& row, NLX_Message& message) {
    uint32_t index = 0;
    NLX_Status status = message.GetRequestArgUInt(0, index);
    if (status != NLX_STATUS_OK || index >= NLX_CAMERA_SETTINGS_PRESET_COUNT)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    NLX_CameraSettingsPreset& preset = m_settingsPresets.entries[index];
    NLX_AtomicI32& state =
        row.states == NLX_eCameraMessageStates::kCameraPresetSave     ? preset.saveWriteState
        : row.states == NLX_eCameraMessageStates::kCameraPresetRecall ? preset.recallWriteState
                                                                      : preset.resetWriteState;
    status = CompleteWrite(state, message);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The menu's command or character; a menu that opens takes the axis keys.
NLX_Status NLX_Camera::ReplyOsdMenu(const Row& row, NLX_Message& message) {
    NLX_CameraSettingRecord& r = m_settings[row.which];
    const NLX_Status status = CompleteWrite(r.writeState, message);
    if (r.writeState.load() != kNotWritten)
        r.pending = row.which == NLX_CS_OsdMenuCommand ? -1 : 0;
    DropAxisMovesInMenu();
    AfterWrite(&message, m_settings[NLX_CS_OsdMenuState].writeState,
               m_settings[NLX_CS_OsdMenuState].readState);
    return status;
}

NLX_Status NLX_Camera::ReplyOverlayCommand(const Row& row, NLX_Message& message) {
    const NLX_Status status = CompleteWrite(m_settings[row.which].writeState, message);
    for (NLX_eCameraSetting s : {NLX_CS_OverlayOffsetX, NLX_CS_OverlayOffsetY})
        AfterWrite(&message, m_settings[s].writeState, m_settings[s].readState);
    return status;
}

NLX_Status NLX_Camera::ReplyIdleSettings(const Row&, NLX_Message& message) {
    NLX_Status status = NLX_STATUS_OK;
    const NLX_eCameraSetting idle[] = {NLX_CS_IdleAction, NLX_CS_IdleTimeout, NLX_CS_IdleIndex};
    for (size_t k = 0; k < 3; ++k) {
        NLX_CameraSettingRecord& r = m_settings[idle[k]];
        const NLX_Status s = StoreReplyItem(k, r.readState, r.value, r.writeState, message, true,
                                            81 + static_cast<int32_t>(k));
        if (status == NLX_STATUS_OK)
            status = s;
    }
    return status;
}

NLX_Status NLX_Camera::ReplyIdleStatus(const Row&, NLX_Message& message) {
    NLX_Status status = NLX_STATUS_OK;
    NLX_AtomicI32 none{0};
    for (size_t k = 0; k < 2; ++k) {
        NLX_CameraSettingRecord& r = m_settings[k == 0 ? NLX_CS_IdleState : NLX_CS_IdleTime];
        const NLX_Status s = StoreReplyItem(k, r.readState, r.value, none, message, true,
                                            84 + static_cast<int32_t>(k));
        if (status == NLX_STATUS_OK)
            status = s;
    }
    return status;
}

NLX_Status NLX_Camera::ReplyDiagnosticsRun(const Row& row, NLX_Message& message) {
    NLX_CameraSettingRecord& run = m_settings[row.which];
    AfterWrite(&message, run.writeState, m_settings[NLX_CS_DiagnosticsRunState].readState);
    AfterWrite(&message, run.writeState, m_settings[NLX_CS_DiagnosticsStatus].readState);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyDiagnosticsRunState(const Row& row, NLX_Message& message) {
    NLX_CameraSettingRecord& state = m_settings[row.which];
    const NLX_Status status = StoreReplyInt(state.readState, state.value, message, row.code);
    if (!IsNotYet(state.readState.load()))
        CompleteDelayedRead(&m_diagnosticsListReadState, false);
    return status;
}

NLX_Status NLX_Camera::ReplyDiagnosticsList(const Row& row, NLX_Message& message) {
    m_diagnosticsListReadState = message.GetStatus();
    NotifySettingChanged(row.code);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplySensorLogFlagSet(const Row&, NLX_Message& message) {
    NLX_CameraSettingRecord& flags = m_settings[NLX_CS_SensorLogFlags];
    const NLX_Status status = CompleteWrite(flags.writeState, message);
    AfterWrite(&message, flags.writeState, flags.readState);
    return status;
}

NLX_Status NLX_Camera::ReplyMultiDropIdSet(const Row&, NLX_Message&) {
    NotifySettingChanged(NLX_CAMERA_CODE_MULTI_DROP_ID);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyBuffer(const Row& row, NLX_Message&) {
    const bool write = row.id == NLX_MESSID_BUFFER_WRITE;
    LogBanner(write ? L"     ***   File Write Complete      ***"
                    : L"     ***   File Read Complete       ***");
    if (write)
        Refresh(0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyDeviceTimeSet(const Row&, NLX_Message&) {
    Refresh(0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyFreshStart(const Row&, NLX_Message&) {
    Refresh(1);
    return NLX_STATUS_OK;
}

// An install asks for a fresh start unless its reply says otherwise.
NLX_Status NLX_Camera::ReplyFileInstall(const Row& row, NLX_Message& message) {
    const bool multi = row.id == NLX_MESSID_MULTI_FILE_INSTALL;
    int32_t again = 1;
    if (message.GetResponseInt(multi ? 0 : 2, again) != NLX_STATUS_OK)
        again = 1;
    if (row.id == NLX_MESSID_FILE_INSTALL || multi)
        LogBanner(L"     ***   File Install Complete    ***");
    if (again != 0)
        Refresh(1);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplyAnalogSerialInstall(const Row&, NLX_Message&) {
    if (m_protocol != NLX_PROTOCOL_KVX_SERIAL_INSTALL)
        Refresh(1);
    return NLX_STATUS_OK;
}
