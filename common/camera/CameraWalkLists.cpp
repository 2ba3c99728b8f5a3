// The steps of the pending-settings walk that serve a table or a queue
// rather than one setting: the outgoing message queue, the diagnostics,
// the position wait, presets, camera presets, ID lines, zones, tours, the
// white-balance gain pair and the analytics unit. Each step takes the
// camera lock while it chooses, sends one message and keeps its flag
// pending while later entries still have work.

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "comms/Transport.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kReading = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
constexpr int32_t kReadError = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
constexpr int32_t kDelayed = NLX_STATUS_COM_READ_STATUS_DELAYED;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
constexpr int32_t kWriting = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
constexpr int32_t kWriteError = NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR;
constexpr NLX_Status kNothing = NLX_STATUS_NO_MORE_ITEMS;

bool ListNeedsRead(int32_t state) {
    return state == kNotRead || state == kDelayed;
}

// Takes a pending write: 315 becomes 316.
bool TakeWrite(NLX_AtomicI32& state) {
    int32_t expected = kNotWritten;
    return state.compare_exchange_strong(expected, kWriting);
}

bool TakeRequest(NLX_AtomicI32& request) {
    int32_t expected = 1;
    return request.compare_exchange_strong(expected, 0);
}

// A request taken for a send that could not start waits for the next pass.
void KeepRequestIfNotSent(NLX_AtomicI32& request, NLX_Status status) {
    if (status != NLX_STATUS_OK)
        request = 1;
}

uint32_t Arg(int32_t value) {
    return static_cast<uint32_t>(value);
}

}  // namespace

// ---- outgoing message queue

NLX_Status NLX_Camera::QueueMessage(NLX_Message* message, bool replaceQueued) {
    if (message == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (replaceQueued) {
        // What waits is replaced: in the transport and here.
        if (m_commParams)
            if (auto* transport = dynamic_cast<NLX_Transport*>(m_commParams->GetTransport()))
                transport->CancelQueuedMessages();
        std::vector<NLX_Message*> dropped;
        {
            NLX_LockObject hold(m_queueLock);
            dropped.swap(m_outgoing);
        }
        for (NLX_Message* old : dropped) {
            m_outgoingItems.Wait(0);
            old->SetStatus(NLX_STATUS_ABORT);
            old->NotifyCallback(1, 100, NLX_STATUS_ABORT);
            old->Release();
        }
    }
    {
        // Counted before the lock goes: a pass that finds it can take it.
        NLX_LockObject hold(m_queueLock);
        m_outgoing.push_back(message);
        m_outgoingItems.Release(1);
    }
    TryServicePendingSettings();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::QueueRequest(NLX_Message* message) {
    if (message == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    return QueueMessage(message, message->IsSupersedingQueue());
}

size_t NLX_Camera::GetQueuedMessageCount() const {
    NLX_LockObject hold(m_queueLock);
    return m_outgoing.size();
}

void NLX_Camera::NoteWalkMessage(NLX_Message* message) {
    NLX_LockObject hold(m_lock);
    m_walkMessage = message;
}

NLX_Status NLX_Camera::StartTaken(NLX_Message* message) {
    NoteWalkMessage(message);
    NLX_Status status = AddChild(message);
    if (status == NLX_STATUS_OK) {
        status = message->RunAsync(0);
        if (status != NLX_STATUS_OK)
            RemoveChildAndCheckCancelDone(message);
    }
    if (status == NLX_STATUS_OK)
        return status;
    NoteWalkMessage(nullptr);
    // No completion comes for it: its owner learns of the failure here.
    message->SetStatus(status);
    message->NotifyCallback(1, 100, status);
    message->Release();
    return NLX_FAIL(status);
}

NLX_Status NLX_Camera::WalkQueuedMessage() {
    NLX_Message* message = nullptr;
    {
        NLX_LockObject hold(m_queueLock);
        if (m_outgoing.empty())
            return kNothing;
        if (m_outgoingItems.Wait(0) != NLX_STATUS_OK)
            return kNothing;
        message = m_outgoing.front();
        m_outgoing.erase(m_outgoing.begin());
    }
    return StartTaken(message);
}

// ---- messages of another protocol

NLX_Status NLX_Camera::StartProtocolMessage(int32_t protocol, int32_t messageId,
                                            const std::vector<uint32_t>& args,
                                            const std::wstring* text) {
    NLX_Message* message = nullptr;
    NLX_Status status = protocol < 0 ? NLX_CreateDeviceMessage(this, messageId, message)
                                     : NLX_CreateMessage(this, protocol, messageId, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (uint32_t arg : args) {
        if (status == NLX_STATUS_OK)
            status = message->AppendRequestArgUInt(arg);
    }
    if (status == NLX_STATUS_OK && text != nullptr)
        status = message->AppendRequestArgString(*text);
    return StartChild(message, status, ChildRole::kWalk);
}

NLX_Status NLX_Camera::StartChild(NLX_Message* message, NLX_Status built, ChildRole role) {
    const bool walk = role == ChildRole::kWalk;
    NLX_Status status = built;
    if (status == NLX_STATUS_OK) {
        // Noted before it runs: its completion may come first.
        if (walk)
            NoteWalkMessage(message);
        status = AddChild(message);
    }
    if (status != NLX_STATUS_OK) {
        if (walk)
            NoteWalkMessage(nullptr);
        message->Release();
        return NLX_FAIL(status);
    }
    status = message->RunAsync(0);
    if (status != NLX_STATUS_OK) {
        // No completion comes for a message that never started.
        if (walk)
            NoteWalkMessage(nullptr);
        RemoveChildAndCheckCancelDone(message);
        message->Release();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// ---- diagnostics

NLX_Status NLX_Camera::WalkDiagnostics() {
    if (WriteStep(NLX_MESSID_DIAGNOSTICS_RUN, StepForm::kTest) == NLX_STATUS_OK ||
        ReadStep(NLX_MESSID_DIAGNOSTICS_RUN_STATE_GET, StepForm::kTest) == NLX_STATUS_OK ||
        ReadStep(NLX_MESSID_DIAGNOSTICS_STATUS_GET, StepForm::kTest) == NLX_STATUS_OK)
        return NLX_STATUS_OK;
    int32_t expected = kNotRead;
    if (!m_diagnosticsListReadState.compare_exchange_strong(expected, kReading))
        return kNothing;
    const NLX_Status status = StartMessage(NLX_MESSID_DIAGNOSTICS_LIST_GET, {}, nullptr);
    if (status != NLX_STATUS_OK)
        m_diagnosticsListReadState = kReadError;
    return status;
}

// ---- positions

// One message for every axis that waits for a position: axis, read state
// and target per axis. The read states stay 310, so that the ordinary
// position reads follow.
NLX_Status NLX_Camera::WalkPositionWait() {
    std::vector<uint32_t> args;
    {
        NLX_LockObject hold(m_lock);
        for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index) {
            NLX_CameraAxis& axis = m_parameters->GetAxis(index);
            if (axis.readState.load() != kNotRead || axis.waitForPosition.load() == 0)
                continue;
            args.push_back(Arg(index));
            args.push_back(Arg(axis.readState.load()));
            args.push_back(Arg(axis.waitTarget.load()));
            axis.waitForPosition = 0;
            axis.waitTarget = 0;
        }
    }
    if (args.empty())
        return kNothing;
    return StartMessage(NLX_MESSID_POSITION_WAIT_COMPLETE, args, nullptr);
}

// ---- white-balance gains: the red pair first, the blue pair on the next pass

NLX_Status NLX_Camera::WalkWhiteBalanceGains() {
    WhiteBalanceGainPair* pair = nullptr;
    if (m_redGain.writeState.load() == kNotWritten && m_redGain.type.load() != -1)
        pair = &m_redGain;
    else if (m_blueGain.writeState.load() == kNotWritten)
        pair = &m_blueGain;
    // A red mark without a gain type has nothing to send.
    int32_t marked = kNotWritten;
    if (pair == nullptr)
        m_redGain.writeState.compare_exchange_strong(marked, 0);
    if (pair == nullptr)
        return kNothing;
    pair->writeState = kWriting;
    const NLX_Status status =
        StartMessage(NLX_MESSID_WHITE_BALANCE_GAIN_SET,
                     {Arg(pair->type.load()), Arg(pair->value.load())}, nullptr);
    if (status != NLX_STATUS_OK) {
        pair->writeState = kWriteError;
        NotifySettingChanged(NLX_CAMERA_CODE_WHITE_BALANCE_GAINS);
    }
    return status;
}

// ---- presets and the analytics unit

NLX_Status NLX_Camera::WalkAnalyticsWrites() {
    NLX_CameraAnalyticsUnit& unit = m_analytics;
    NLX_Status status = kNothing;
    NLX_AtomicI32* state = nullptr;
    if (TakeWrite(unit.preset.writeState)) {
        state = &unit.preset.writeState;
        status = StartProtocolMessage(NLX_PROTOCOL_ANALYTICS_HTTP, NLX_MESSID_ANALYTICS_PRESET_SET,
                                      {Arg(unit.preset.pending.load())}, nullptr);
    } else if (TakeWrite(unit.positionLeftWriteState)) {
        state = &unit.positionLeftWriteState;
        status = StartProtocolMessage(NLX_PROTOCOL_ANALYTICS_HTTP,
                                      NLX_MESSID_ANALYTICS_POSITION_LEFT, {}, nullptr);
    } else if (TakeWrite(unit.presetSave.writeState)) {
        state = &unit.presetSave.writeState;
        status = StartProtocolMessage(NLX_PROTOCOL_ANALYTICS_HTTP, NLX_MESSID_ANALYTICS_PRESET_SAVE,
                                      {Arg(unit.presetSave.pending.load())}, nullptr);
    } else {
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    if (status != NLX_STATUS_OK)
        *state = kWriteError;
    return status;
}

NLX_Status NLX_Camera::WalkPresetWrites() {
    NLX_CameraAnalyticsUnit& unit = m_analytics;
    const bool presetsPending = m_presets.groupWriteState.load() == kNotWritten;
    const bool analyticsPending =
        unit.ready.load() != 0 && (unit.presetSave.writeState.load() == kNotWritten ||
                                   unit.preset.writeState.load() == kNotWritten ||
                                   unit.positionLeftWriteState.load() == kNotWritten);
    if (!presetsPending && !analyticsPending)
        return kNothing;
    if (unit.positionLeftWriteState.load() == kNotWritten || !presetsPending)
        return WalkAnalyticsWrites();

    NLX_LockObject hold(m_lock);
    m_presets.groupWriteState = 0;
    const int32_t count = std::min(m_presets.count.load(), NLX_CAMERA_PRESET_COUNT);
    NLX_Status status = kNothing;
    NLX_AtomicI32* taken[2] = {nullptr, nullptr};
    int32_t index = 0;
    for (; index < count && taken[0] == nullptr; ++index) {
        NLX_CameraPreset& preset = m_presets.entries[index];
        if (TakeWrite(preset.saveWriteState)) {
            taken[0] = &preset.saveWriteState;
            const bool named = TakeWrite(preset.nameWriteState);
            if (named)
                taken[1] = &preset.nameWriteState;
            std::wstring name = preset.pendingName;
            status = StartMessage(NLX_MESSID_PRESET_SAVE, {Arg(index)}, named ? &name : nullptr);
        } else if (TakeWrite(preset.gotoWriteState)) {
            taken[0] = &preset.gotoWriteState;
            status = StartMessage(NLX_MESSID_PRESET_GOTO, {Arg(index)}, nullptr);
        } else if (TakeWrite(preset.nameWriteState)) {
            taken[0] = &preset.nameWriteState;
            std::wstring name = preset.pendingName;
            status = StartMessage(NLX_MESSID_PRESET_NAME_SET, {Arg(index)}, &name);
        }
    }
    for (int32_t later = 0; later < count; ++later) {
        const NLX_CameraPreset& preset = m_presets.entries[later];
        if (preset.saveWriteState.load() == kNotWritten ||
            preset.gotoWriteState.load() == kNotWritten ||
            preset.nameWriteState.load() == kNotWritten)
            m_presets.groupWriteState = kNotWritten;
    }
    if (status != NLX_STATUS_OK && status != kNothing) {
        for (NLX_AtomicI32* state : taken)
            if (state != nullptr)
                *state = kWriteError;
        NotifySettingChanged(NLX_CAMERA_CODE_PRESETS);
    }
    return status;
}

NLX_Status NLX_Camera::WalkCameraPresets() {
    if (m_settingsPresets.groupWriteState.load() != kNotWritten)
        return kNothing;
    NLX_LockObject hold(m_lock);
    m_settingsPresets.groupWriteState = 0;
    const int32_t count =
        std::min(m_settingsPresets.count.load(), NLX_CAMERA_SETTINGS_PRESET_COUNT);
    NLX_Status status = kNothing;
    NLX_AtomicI32* taken = nullptr;
    for (int32_t index = 0; index < count; ++index) {
        NLX_CameraSettingsPreset& preset = m_settingsPresets.entries[index];
        if (taken != nullptr) {
            if (preset.saveWriteState.load() == kNotWritten ||
                preset.recallWriteState.load() == kNotWritten ||
                preset.resetWriteState.load() == kNotWritten)
                m_settingsPresets.groupWriteState = kNotWritten;
            continue;
        }
        const int32_t ids[] = {NLX_MESSID_CAMERA_PRESET_SAVE, NLX_MESSID_CAMERA_PRESET_RECALL,
                               NLX_MESSID_CAMERA_PRESET_RESET};
        NLX_AtomicI32* states[] = {&preset.saveWriteState, &preset.recallWriteState,
                                   &preset.resetWriteState};
        for (int32_t k = 0; k < 3 && taken == nullptr; ++k) {
            if (TakeWrite(*states[k])) {
                taken = states[k];
                status = StartMessage(ids[k], {Arg(index)}, nullptr);
            }
        }
        // The same entry may have more to do.
        if (taken != nullptr && (preset.saveWriteState.load() == kNotWritten ||
                                 preset.recallWriteState.load() == kNotWritten ||
                                 preset.resetWriteState.load() == kNotWritten))
            m_settingsPresets.groupWriteState = kNotWritten;
    }
    if (taken != nullptr && status != NLX_STATUS_OK)
        *taken = kWriteError;
    return status;
}

NLX_Status NLX_Camera::WalkPresetNames() {
    // A delayed group (313) waits for its re-read to fall due.
    if (m_presets.namesReadState.load() != kNotRead)
        return kNothing;
    NLX_LockObject hold(m_lock);
    m_presets.namesReadState = 0;
    const int32_t count = std::min(m_presets.count.load(), NLX_CAMERA_PRESET_COUNT);
    for (int32_t index = 0; index < count; ++index) {
        NLX_CameraPreset& preset = m_presets.entries[index];
        if (!ListNeedsRead(preset.nameReadState.load()))
            continue;
        preset.nameReadState = kReading;
        for (int32_t later = index + 1; later < count; ++later)
            if (ListNeedsRead(m_presets.entries[later].nameReadState.load()))
                m_presets.namesReadState = kNotRead;
        const NLX_Status status = StartMessage(NLX_MESSID_PRESET_NAME_GET, {Arg(index)}, nullptr);
        if (status != NLX_STATUS_OK)
            preset.nameReadState = kReadError;
        return status;
    }
    return kNothing;
}

// ---- ID lines

NLX_Status NLX_Camera::WalkIdLineWrites() {
    if (m_idLines.groupWriteState.load() != kNotWritten)
        return kNothing;
    NLX_LockObject hold(m_lock);
    m_idLines.groupWriteState = 0;
    NLX_Status status = kNothing;
    NLX_AtomicI32* taken = nullptr;
    bool more = false;
    for (int32_t index = 0; index < NLX_CAMERA_ID_LINE_COUNT; ++index) {
        NLX_CameraIdLine& line = m_idLines.entries[index];
        const bool work = line.textWriteState.load() == kNotWritten ||
                          line.enabledWriteState.load() == kNotWritten ||
                          line.blinkWriteState.load() == kNotWritten;
        if (taken != nullptr) {
            more = more || work;
            continue;
        }
        if (TakeWrite(line.textWriteState)) {
            taken = &line.textWriteState;
            std::wstring text = line.pendingText;
            status = StartMessage(NLX_MESSID_ID_LINE_TEXT_SET, {Arg(index)}, &text);
        } else if (TakeWrite(line.enabledWriteState)) {
            taken = &line.enabledWriteState;
            status = StartMessage(NLX_MESSID_ID_LINE_ENABLE_SET,
                                  {Arg(index), Arg(line.enabled.load() & 0xFF)}, nullptr);
        } else if (TakeWrite(line.blinkWriteState)) {
            taken = &line.blinkWriteState;
            status = StartMessage(NLX_MESSID_ID_LINE_BLINK_SET,
                                  {Arg(index), Arg(line.blink.load() & 0xFF)}, nullptr);
        }
        if (taken != nullptr)
            more = more || line.textWriteState.load() == kNotWritten ||
                   line.enabledWriteState.load() == kNotWritten ||
                   line.blinkWriteState.load() == kNotWritten;
    }
    NLX_CameraSettingRecord& top = m_settings[NLX_CS_IdLinesAtTop];
    NLX_CameraSettingRecord& grouped = m_settings[NLX_CS_IdLinesGrouped];
    if (taken == nullptr && TakeWrite(top.writeState)) {
        taken = &top.writeState;
        status = StartMessage(NLX_MESSID_ID_LINES_AT_TOP_SET,
                              {Arg(top.pending.load() != 0 ? 1 : 0)}, nullptr);
    } else if (taken == nullptr && TakeWrite(grouped.writeState)) {
        taken = &grouped.writeState;
        status = StartMessage(NLX_MESSID_ID_LINES_GROUPED_SET,
                              {Arg(grouped.pending.load() != 0 ? 1 : 0)}, nullptr);
    }
    if (more || top.writeState.load() == kNotWritten || grouped.writeState.load() == kNotWritten)
        m_idLines.groupWriteState = kNotWritten;
    if (taken == nullptr)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    if (status != NLX_STATUS_OK) {
        *taken = kWriteError;
        NotifySettingChanged(NLX_CAMERA_CODE_ID_LINES);
    }
    return status;
}

NLX_Status NLX_Camera::WalkIdLineReads() {
    if (m_idLines.groupReadState.load() != kNotRead)
        return kNothing;
    NLX_LockObject hold(m_lock);
    m_idLines.groupReadState = 0;
    struct Candidate {
        NLX_AtomicI32* state;
        int32_t id;
        int32_t line;  // -1: no line argument
    };
    std::vector<Candidate> work;
    work.push_back({&m_idLines.count.readState, NLX_MESSID_ID_LINE_COUNT_GET, -1});
    work.push_back(
        {&m_settings[NLX_CS_IdLinesAtTop].readState, NLX_MESSID_ID_LINES_AT_TOP_GET, -1});
    work.push_back(
        {&m_settings[NLX_CS_IdLinesGrouped].readState, NLX_MESSID_ID_LINES_GROUPED_GET, -1});
    for (int32_t index = 0; index < NLX_CAMERA_ID_LINE_COUNT; ++index) {
        NLX_CameraIdLine& line = m_idLines.entries[index];
        work.push_back({&line.textReadState, NLX_MESSID_ID_LINE_TEXT_GET, index});
        work.push_back({&line.enabledReadState, NLX_MESSID_ID_LINE_ENABLE_GET, index});
        work.push_back({&line.blinkCapableReadState, NLX_MESSID_ID_LINE_BLINK_CAPABLE_GET, index});
        work.push_back({&line.blinkReadState, NLX_MESSID_ID_LINE_BLINK_GET, index});
    }
    for (size_t i = 0; i < work.size(); ++i) {
        if (!ListNeedsRead(work[i].state->load()))
            continue;
        *work[i].state = kReading;
        for (size_t later = i + 1; later < work.size(); ++later)
            if (ListNeedsRead(work[later].state->load()))
                m_idLines.groupReadState = kNotRead;
        std::vector<uint32_t> args;
        if (work[i].line >= 0)
            args.push_back(Arg(work[i].line));
        const NLX_Status status = StartMessage(work[i].id, args, nullptr);
        if (status != NLX_STATUS_OK)
            *work[i].state = kReadError;
        return status;
    }
    return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
}

// ---- zones and tours

NLX_Status NLX_Camera::WalkZoneReads() {
    if (m_zones.namesReadState.load() != kNotRead)
        return kNothing;
    NLX_LockObject hold(m_lock);
    m_zones.namesReadState = 0;
    for (int32_t index = 0; index < NLX_CAMERA_ZONE_COUNT; ++index) {
        NLX_CameraZone& zone = m_zones.entries[index];
        if (!ListNeedsRead(zone.nameReadState.load()))
            continue;
        zone.nameReadState = kReading;
        for (int32_t later = index + 1; later < NLX_CAMERA_ZONE_COUNT; ++later)
            if (ListNeedsRead(m_zones.entries[later].nameReadState.load()))
                m_zones.namesReadState = kNotRead;
        const NLX_Status status = StartMessage(NLX_MESSID_ZONE_NAME_GET, {Arg(index)}, nullptr);
        if (status != NLX_STATUS_OK)
            zone.nameReadState = kReadError;
        return status;
    }
    NLX_LOG(NLX_LOG_ERROR, L"Camera - Discarding empty ZoneRead message");
    return NLX_FAIL(NLX_STATUS_INVALID_CALL);
}

NLX_Status NLX_Camera::WalkTours() {
    if (m_tours.operationsPending.load() == 0)
        return kNothing;
    NLX_LockObject hold(m_lock);
    m_tours.operationsPending = 0;
    auto hasWork = [](const NLX_CameraTour& tour) {
        return tour.writeState.load() == kNotWritten || tour.readState.load() == kNotRead ||
               tour.startRequested.load() != 0 || tour.stopRequested.load() != 0;
    };
    for (int32_t index = 0; index < NLX_CAMERA_TOUR_COUNT; ++index) {
        NLX_CameraTour& tour = m_tours.entries[index];
        if (!hasWork(tour))
            continue;
        NLX_Status status;
        NLX_AtomicI32* taken = nullptr;
        if (TakeWrite(tour.writeState)) {
            taken = &tour.writeState;
            std::vector<uint32_t> args = {Arg(index)};
            for (int32_t e = 0; e < tour.entryCount && e < NLX_CAMERA_TOUR_ENTRY_COUNT; ++e) {
                args.push_back(Arg(tour.entries[e].preset));
                args.push_back(Arg(tour.entries[e].dwell));
            }
            status = StartMessage(NLX_MESSID_TOUR_SET, args, nullptr);
        } else if (tour.readState.load() == kNotRead) {
            tour.readState = kReading;
            status = StartMessage(NLX_MESSID_TOUR_GET, {Arg(index)}, nullptr);
            if (status != NLX_STATUS_OK)
                tour.readState = kReadError;
        } else if (TakeRequest(tour.startRequested)) {
            status = StartMessage(NLX_MESSID_TOUR_START, {Arg(index)}, nullptr);
            KeepRequestIfNotSent(tour.startRequested, status);
        } else {
            tour.stopRequested = 0;
            status = StartMessage(NLX_MESSID_TOUR_STOP, {Arg(index)}, nullptr);
            KeepRequestIfNotSent(tour.stopRequested, status);
        }
        if (taken != nullptr && status != NLX_STATUS_OK)
            *taken = kWriteError;
        if (hasWork(tour))
            m_tours.operationsPending = 1;
        for (int32_t later = index + 1; later < NLX_CAMERA_TOUR_COUNT; ++later)
            if (hasWork(m_tours.entries[later]))
                m_tours.operationsPending = 1;
        return status;
    }
    return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
}

NLX_Status NLX_Camera::WalkZoneOperations() {
    if (m_zones.operationsPending.load() == 0)
        return kNothing;
    NLX_LockObject hold(m_lock);
    m_zones.operationsPending = 0;
    auto hasWork = [](const NLX_CameraZone& zone) {
        return zone.deleteRequest.load() != 0 || zone.leftLimitRequest.load() != 0 ||
               zone.rightLimitRequest.load() != 0 || zone.privacyEnableRequest.load() != 0 ||
               zone.sectorEnableRequest.load() != 0 || zone.nameWriteState.load() == kNotWritten;
    };
    for (int32_t index = 0; index < NLX_CAMERA_ZONE_COUNT; ++index) {
        NLX_CameraZone& zone = m_zones.entries[index];
        if (!hasWork(zone))
            continue;
        NLX_Status status;
        if (TakeRequest(zone.deleteRequest)) {
            status = StartMessage(NLX_MESSID_ZONE_DELETE, {Arg(index)}, nullptr);
            KeepRequestIfNotSent(zone.deleteRequest, status);
        } else if (TakeRequest(zone.leftLimitRequest)) {
            status = StartMessage(NLX_MESSID_ZONE_LEFT_LIMIT_SET, {Arg(index)}, nullptr);
            KeepRequestIfNotSent(zone.leftLimitRequest, status);
        } else if (TakeRequest(zone.rightLimitRequest)) {
            status = StartMessage(NLX_MESSID_ZONE_RIGHT_LIMIT_SET, {Arg(index)}, nullptr);
            KeepRequestIfNotSent(zone.rightLimitRequest, status);
        } else if (TakeRequest(zone.privacyEnableRequest)) {
            status = StartMessage(NLX_MESSID_PRIVACY_ZONE_ENABLE_SET,
                                  {Arg(index), Arg(zone.privacyEnable.load() & 0xFF)}, nullptr);
            KeepRequestIfNotSent(zone.privacyEnableRequest, status);
        } else if (TakeRequest(zone.sectorEnableRequest)) {
            status = StartMessage(NLX_MESSID_SECTOR_ENABLE_SET,
                                  {Arg(index), Arg(zone.sectorEnable.load() & 0xFF)}, nullptr);
            KeepRequestIfNotSent(zone.sectorEnableRequest, status);
        } else {
            zone.nameWriteState = kWriting;
            std::wstring name = zone.pendingName;
            status = StartMessage(NLX_MESSID_ZONE_NAME_SET, {Arg(index)}, &name);
            if (status != NLX_STATUS_OK)
                zone.nameWriteState = kWriteError;
        }
        for (int32_t later = index; later < NLX_CAMERA_ZONE_COUNT; ++later)
            if (hasWork(m_zones.entries[later]))
                m_zones.operationsPending = 1;
        return status;
    }
    return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
}

// ---- analytics-unit reads

NLX_Status NLX_Camera::WalkAnalyticsReads() {
    NLX_CameraAnalyticsUnit& unit = m_analytics;
    if (!IsFeatureSupported(88)) {
        // No analytics unit: nothing of it is due, and the opening ends.
        for (NLX_AtomicI32* state :
             {&unit.defaultsReadState, &unit.readyReadState, &unit.modelReadState,
              &unit.streamUrl.readState, &unit.eventsUrl.readState})
            if (state->load() == kNotRead)
                *state = 0;
        return kNothing;
    }
    struct Read {
        NLX_AtomicI32* state;
        int32_t id;
        bool needsReady;
    };
    const Read reads[] = {
        {&unit.defaultsReadState, NLX_MESSID_ANALYTICS_DEFAULTS_GET, false},
        {&unit.readyReadState, NLX_MESSID_ANALYTICS_READY_GET, false},
        {&unit.modelReadState, NLX_MESSID_ANALYTICS_MODEL_GET, true},
        {&unit.streamUrl.readState, NLX_MESSID_ANALYTICS_STREAM_URL_GET, true},
        {&unit.eventsUrl.readState, NLX_MESSID_ANALYTICS_EVENTS_URL_GET, true},
    };
    for (const Read& read : reads) {
        if (read.needsReady && unit.ready.load() == 0)
            return kNothing;
        int32_t expected = kNotRead;
        if (!read.state->compare_exchange_strong(expected, kReading))
            continue;
        std::vector<uint32_t> args;
        if (read.id == NLX_MESSID_ANALYTICS_READY_GET)
            args.push_back(1000);
        const NLX_Status status =
            StartProtocolMessage(NLX_PROTOCOL_ANALYTICS_HTTP, read.id, args, nullptr);
        if (status != NLX_STATUS_OK)
            *read.state = kReadError;
        return status;
    }
    return kNothing;
}
