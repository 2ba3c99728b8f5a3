// Replies that carry several values, a list or a packed status word: the
// position list, presets, tours, ID lines, interface versions, the analytics
// unit, the maker's property list, the combined camera data and the status
// words of the block cameras. They run inside the response handler, under
// the camera lock; a value that cannot be read stops the handler with its
// status, keeping what was stored before it.

#include <algorithm>
#include <array>
#include <span>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"

namespace {

// Written into a read state when the stored value has gone stale, as after a name write or a
// change of the digital zoom maximum.
constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kReadError = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
constexpr int32_t kDelayed = NLX_STATUS_COM_READ_STATUS_DELAYED;
// The pause between two readings of the analytics ready flag while the unit is not ready.
constexpr uint32_t kRereadDelayMs = 1000;
// An exclusive limit on the values after the tour index. Those values come in pairs, so the
// largest count that passes is 64, which is 32 pairs.
constexpr uint32_t kMaxTourValues = 66;

using Axis = NLX_CameraParameters::Axis;

// A response value with its state, to be stored by the caller.
struct Item {
    int32_t value = 0;
    NLX_AtomicI32 state{0};
};

// Reads one reply value without touching a camera setting, for items that must be decoded or
// combined first. The local write state stays 0, so no pending write can hold the value back. The
// value is copied out on failure too, so the caller must check the status before using it.
NLX_Status ReadItem(NLX_Camera& camera, NLX_Message& message, size_t index, Item& item) {
    NLX_AtomicI32 value{0};
    NLX_AtomicI32 noWrite{0};
    const NLX_Status status =
        camera.StoreReplyItem(index, item.state, value, noWrite, message, false, -1);
    item.value = value.load();
    return status;
}

// Stores a decoded item unless the setting's write is pending.
void StoreDecoded(NLX_Camera& camera, NLX_CameraSettingRecord& record, int32_t value, int32_t state,
                  int32_t code) {
    // The reading is dropped whole: value and state stay as they are and no notification goes out,
    // so a value waiting to be written is not replaced by an older one from the camera.
    if (NLX_IsWritePending(record.writeState.load()))
        return;
    record.value = value;
    record.readState = state;
    camera.NotifySettingChanged(code);
}

// ---- decoding tables of the status words

struct ValuePair {
    int32_t from;
    int32_t to;
};

// false for a value outside the table (the fallback is stored then).
bool Decode(std::span<const ValuePair> table, int32_t fallback, int32_t value, int32_t& out) {
    // Scans for the first matching pair, so the tables need no order. With kDigitalZoom, 2 gives
    // 500 and true, while 9 is not listed and gives the fallback 100 and false.
    for (const ValuePair& pair : table) {
        if (pair.from == value) {
            out = pair.to;
            return true;
        }
    }
    // The output is set on a miss as well, so callers can log the unknown value and then store the
    // result without a second branch.
    out = fallback;
    return false;
}

// In all these tables the left number is what the status word carries and the right one is what
// the setting record holds. Here 3 is stored as 13.
constexpr ValuePair kWhiteBalance[] = {{0, 7},  {1, 1},  {2, 8},  {3, 13}, {4, 12},
                                       {5, 15}, {6, 10}, {7, 14}, {8, 11}};
constexpr ValuePair kDigitalZoom[] = {{0, 100}, {1, 200}, {2, 500}, {3, 1000}, {4, 1200}};
constexpr ValuePair kShutter[] = {
    {0, 0},   {1, 2},   {2, 4},    {3, 8},     {4, 15},    {5, 30},    {6, 60},     {7, 120},
    {8, 180}, {9, 250}, {10, 500}, {11, 1000}, {12, 2000}, {13, 4000}, {14, 10000}, {15, 30000}};
// The numbers are equal on both sides, but the table still does work: a value outside 0 to 3 is
// turned into the caller's fallback of -1 instead of being stored as it came.
constexpr ValuePair kWideDynamicRange[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
constexpr ValuePair kDayNight[] = {{0, 0}, {1, 1}, {2, 2}};
// Not sorted by the left number, which the linear search in Decode allows. The caller's fallback 6
// is also the result for 48.
constexpr ValuePair kSerialProtocol[] = {{50, 3}, {51, 14}, {52, 15}, {60, 11}, {48, 6}};
// The caller's fallback is 0, which is neither of the two listed results, so an unknown output
// mode stays distinguishable from a known one.
constexpr ValuePair kVideoOutput[] = {{0, 2}, {1, 1}};

// Lies outside both preset ranges in DecodeHome, so it cannot be mistaken for a preset.
constexpr int32_t kHomeNone = 73;

// The home status word names the preset the camera stands at.
bool DecodeHome(int32_t value, int32_t& preset) {
    // The result -1 with true means a valid answer of "no preset", which callers must keep apart
    // from false, an unknown word.
    if (value == kHomeNone) {
        preset = -1;
        return true;
    }
    // The first range gives presets 0 to 46: 16 becomes 0 and 62 becomes 46.
    if (value >= 16 && value <= 62) {
        preset = value - 16;
        return true;
    }
    // The second range carries on where the first ends: 96 becomes 47 and 112 becomes 63. Both
    // offsets must change together if a range moves, or presets would overlap or leave a gap.
    if (value >= 96 && value <= 112) {
        preset = value - 49;
        return true;
    }
    // The output is left untouched here, so the caller has to choose its own value for an unknown
    // word.
    return false;
}

// ---- the combined camera-data reply: where each item goes

enum class Target { kSetting, kAxis, kAutoFocus, kAutoIris };

// One row of the mapping from a position in the reply to the place that keeps the value.
// StoreDataItems walks the rows in table order, so that order decides what has been stored when an
// item fails.
struct DataItem {
    int32_t item;
    Target target;
    // Ignored for the auto focus and auto iris targets, which have a single record each; their
    // rows hold 0.
    int32_t index;  // the setting or the axis
    // Handed to StoreReplyItem as the change code for this value.
    int32_t code;
    // A number from 0 up makes the row depend on IsFeatureSupported; an unsupported row is skipped
    // and its item is not examined.
    int32_t feature;  // -1: always
    // Passed on to StoreReplyItem as its last argument; set for the two automatic modes, whose
    // values are on or off.
    bool boolean;
};

// Items 0, 12, 13, 20 and 23 to 26 have rules of their own (below).
constexpr DataItem kCameraData[] = {
    {1, Target::kAutoFocus, 0, 5, -1, true},
    {2, Target::kAutoIris, 0, 7, -1, true},
    {9, Target::kAxis, Axis::kContrast, 91, 85, false},
    {4, Target::kSetting, NLX_CS_ExposureCompensationMode, 56, -1, false},
    {3, Target::kSetting, NLX_CS_BacklightCompensationMode, 57, -1, false},
    {7, Target::kSetting, NLX_CS_CameraPower, 11, -1, false},
    {8, Target::kSetting, NLX_CS_VideoOutput, 13, 55, false},
    {10, Target::kSetting, NLX_CS_ExposureMode, 39, -1, false},
    {11, Target::kSetting, NLX_CS_ShutterSpeed, 19, -1, false},
};
// Kept apart from the first table because items 12 and 13, the slow shutter, are combined by hand
// between the two.
constexpr DataItem kCameraDataExposure[] = {
    {14, Target::kAxis, Axis::kIris, 44, -1, false},
    {15, Target::kSetting, NLX_CS_MaximumAgc, 18, -1, false},
    {16, Target::kAxis, Axis::kBrightness, 6, -1, false},
    {17, Target::kAxis, Axis::kExposureCompensation, 55, -1, false},
    {19, Target::kSetting, NLX_CS_DayNightMode, 43, -1, false},
};
// Kept apart because item 20 depends on the camera type and is handled just before these rows.
constexpr DataItem kCameraDataTail[] = {
    {21, Target::kAxis, Axis::kGain, 45, -1, false},
    {22, Target::kSetting, NLX_CS_WhiteBalanceMode, 15, 54, false},
};
// These items may be absent from the end of a short reply, so they are checked against the value
// count instead of a feature number.
constexpr std::pair<int32_t, NLX_eCameraSetting> kCameraDataOptional[] = {
    {24, NLX_CS_ImageStabilization}, {25, NLX_CS_DefogMode}, {26, NLX_CS_WideDynamicRange}};

// Borrowed pointers to the three atomics of one setting or axis, so that both kinds can be stored
// by the same call. They point into the camera's own records and must not outlive them. All three
// are null when the camera has no parameter block.
struct Slot {
    NLX_AtomicI32* value = nullptr;
    NLX_AtomicI32* readState = nullptr;
    NLX_AtomicI32* writeState = nullptr;
};

// Turns a table row into the atomics it names. An axis has its value in `position`, a setting
// record in `value`; the slot hides that difference from StoreDataItems.
Slot Resolve(NLX_Camera& camera, Target target, int32_t index) {
    NLX_CameraParameters* p = camera.GetCameraParameters();
    auto record = [](NLX_CameraSettingRecord& r) {
        return Slot{&r.value, &r.readState, &r.writeState};
    };
    switch (target) {
        case Target::kSetting:
            return record(camera.GetSetting(static_cast<NLX_eCameraSetting>(index)));
        case Target::kAxis:
            // An empty slot reports the missing parameter block; StoreDataItems turns it into an
            // unexpected-null status before anything is dereferenced.
            if (p == nullptr)
                return {};
            return Slot{&p->GetAxis(index).position, &p->GetAxis(index).readState,
                        &p->GetAxis(index).writeState};
        case Target::kAutoFocus:
            return p ? record(p->autoFocus) : Slot{};
        case Target::kAutoIris:
            return p ? record(p->autoIris) : Slot{};
    }
    // Reached only if the target holds a number outside the enumeration, since each enumerator
    // returns above.
    return {};
}

// Stores the rows in order and stops at the first item that fails. Rows before it stay stored and
// rows after it keep their earlier values, so a failure leaves a partly updated camera.
NLX_Status StoreDataItems(NLX_Camera& camera, NLX_Message& message,
                          std::span<const DataItem> items) {
    for (const DataItem& row : items) {
        // The test against 0 comes first because -1 means that no feature is needed and must not
        // be looked up.
        if (row.feature >= 0 && !camera.IsFeatureSupported(row.feature))
            continue;
        Slot slot = Resolve(camera, row.target, row.index);
        if (slot.value == nullptr)
            return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        const NLX_Status status =
            camera.StoreReplyItem(static_cast<size_t>(row.item), *slot.readState, *slot.value,
                                  *slot.writeState, message, true, row.code, row.boolean);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// The four-character suffix word, first character in the low byte.
constexpr int32_t SuffixWord(char c) {
    // 'W' is 0x57, so the word is 0x20202057: the letter followed by three spaces. The cast to an
    // unsigned byte keeps a negative char from spreading ones over the spaces.
    return static_cast<int32_t>(0x20202000u | static_cast<uint8_t>(c));
}

}  // namespace

// ---- position list

NLX_Status NLX_Camera::ReplyPositionList(const Row&, NLX_Message& message) {
    NLX_CameraParameters* p = m_parameters.get();
    if (p == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Runs ahead of the status check, so the write states of all axes are handled for failed
    // replies as well as good ones, and the failure branch below sees their result.
    for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index)
        AfterWrite(&message, p->GetAxis(index).writeState, p->GetAxis(index).readState);
    const NLX_Status status = message.GetStatus();
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_DEV, L"Camera - Position list failed: %S", NLX_StatusName(status));
        for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index) {
            NLX_CameraAxis& axis = p->GetAxis(index);
            const int32_t writeState = axis.writeState.load();
            // An axis with neither a position command nor a write state has nothing to report or
            // undo.
            if (!NLX_IsPositionCommand(axis.command.load()) && writeState == 0)
                continue;
            NLX_LOG(NLX_LOG_DEV, L"Camera - Write status for state %u: %S",
                    static_cast<uint32_t>(index), NLX_StatusName(writeState));
            // An axis whose write has not gone out yet keeps its command, so a failed message does
            // not cancel a move that was not part of it. For the others, command and write state
            // are both cleared.
            if (writeState != NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN) {
                axis.command = 0;
                axis.writeState = 0;
            }
        }
        DropAxisMovesInMenu();
        // The failure ends here: it has been logged and the axes have been tidied, so the handler
        // itself reports success.
        return NLX_STATUS_OK;
    }
    auto command = [p](int32_t axis) { return p->GetAxis(axis).command.load(); };
    // Commands 0 and 1 both count as still; every other command number makes the axis count as
    // busy.
    auto still = [&](int32_t axis) { return command(axis) == 0 || command(axis) == 1; };
    // Exposure and focus are settled here only while pan, tilt and zoom are all still. The
    // commands are examined before the loop below resets them to 0; moved after it, these tests
    // would miss position commands that have just finished.
    if (still(Axis::kPan) && still(Axis::kTilt) && still(Axis::kZoom)) {
        // A mode counts as manual only if the camera supports the automatic one and it is switched
        // off; an unsupported mode does not trigger this branch.
        const bool manualIris = IsFeatureSupported(5) && p->autoIris.value.load() == 0;
        const bool manualFocus = IsFeatureSupported(3) && p->autoFocus.value.load() == 0;
        if (manualIris || manualFocus) {
            CompleteExposureWrites(&message);
            AfterWrite(&message, p->autoFocus.writeState, p->autoFocus.readState);
        } else if (!still(Axis::kIris) || !still(Axis::kGain) || !still(Axis::kBrightness) ||
                   !still(Axis::kContrast)) {
            CompleteExposureWrites(&message);
        }
    }
    for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index) {
        NLX_CameraAxis& axis = p->GetAxis(index);
        // Axes whose write state is not back to 0 keep their command, so a move that is still
        // unfinished is picked up again by a later reply.
        if (!NLX_IsPositionCommand(axis.command.load()) || axis.writeState.load() != 0)
            continue;
        axis.command = 0;
        // A finished focus or iris move also concerns the matching automatic mode or exposure
        // values, so their writes are settled along with it.
        if (index == Axis::kFocus)
            AfterWrite(&message, p->autoFocus.writeState, p->autoFocus.readState);
        else if (index == Axis::kIris)
            CompleteExposureWrites(&message);
    }
    RereadIdleStatus();
    DropAxisMovesInMenu();
    return NLX_STATUS_OK;
}

// ---- presets

NLX_Status NLX_Camera::ReplyPreset(const Row&, NLX_Message& message) {
    // The preset number comes from the request that was sent, which also identifies the entry for
    // save and go-to commands.
    uint32_t index = 0;
    NLX_Status status = message.GetRequestArgUInt(0, index);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Must precede the array access below. The number is unsigned, so one comparison covers the
    // whole range.
    if (index >= static_cast<uint32_t>(NLX_CAMERA_PRESET_COUNT))
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    NLX_CameraPreset& preset = m_presets.entries[index];
    NLX_CameraParameters* p = m_parameters.get();
    switch (message.GetMessageId()) {
        case NLX_MESSID_PRESET_SAVE: {
            status = CompleteWrite(preset.saveWriteState, message);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            // Saving may move the lens to its stored focus.
            if (p != nullptr) {
                p->autoFocus.readState = kNotRead;
                RereadLater(p->autoFocus.readState);
            }
            // If this name was not known before the save, the whole name list is marked unread,
            // since the names are read through the state of the list.
            if (NLX_NeedsRead(preset.nameReadState.load())) {
                m_presets.namesReadState = kNotRead;
                AfterWrite(&message, preset.nameWriteState, m_presets.namesReadState);
            }
            RereadIdleStatus();
            return NLX_STATUS_OK;
        }
        case NLX_MESSID_PRESET_GOTO: {
            status = CompleteWrite(preset.gotoWriteState, message);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            if (p != nullptr) {
                // The move changes where the camera points and how the lens stands, so the stored
                // positions no longer hold and are read again later.
                for (int32_t axis : {Axis::kPan, Axis::kTilt, Axis::kZoom, Axis::kFocus})
                    RereadLater(p->GetAxis(axis).readState);
                RereadLater(p->autoFocus.readState);
            }
            // No message is passed: this reply answers the go-to command and not a write of an
            // exposure value.
            CompleteExposureWrites(nullptr);
            // Without feature 60 the requested preset is taken as the current one at once. With it
            // the record is left alone here, though the notification below goes out in both cases.
            if (!IsFeatureSupported(60))
                SetCurrentPreset(static_cast<int32_t>(index), NLX_STATUS_OK);
            NotifySettingChanged(NLX_CAMERA_CODE_CURRENT_PRESET);
            RereadIdleStatus();
            return NLX_STATUS_OK;
        }
        case NLX_MESSID_PRESET_NAME_SET:
            status = CompleteWrite(preset.nameWriteState, message);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            // Both levels are marked: the state of the entry says that this name is stale, the
            // state of the list is the one a name reading is stored under.
            m_presets.namesReadState = kNotRead;
            preset.nameReadState = kNotRead;
            RereadIdleStatus();
            return NLX_STATUS_OK;
        // Any other message id is treated as the reply to a name reading.
        default: {
            status = StoreReplyTextEntry(TextTable::kPresets, m_presets.namesReadState, message,
                                         NLX_CAMERA_CODE_PRESETS);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            // Tested after the store: if the entry still needs reading, the reading is tied to the
            // state of the list again.
            if (NLX_NeedsRead(preset.nameReadState.load()))
                AfterWrite(&message, preset.nameWriteState, m_presets.namesReadState);
            return NLX_STATUS_OK;
        }
    }
}

NLX_Status NLX_Camera::ReplyCurrentPreset(const Row&, NLX_Message& message) {
    // The answer goes into locals first. Storing it straight into the record would destroy the old
    // preset and state, which the decisions below depend on.
    NLX_AtomicI32 state{0};
    NLX_AtomicI32 value{-1};
    NLX_CameraSettingRecord& current = m_settings[NLX_CS_CurrentPreset];
    const NLX_Status status = StoreReplyInt(state, value, message, -1);
    if (status != NLX_STATUS_OK) {
        // The reading is not left in progress.
        if (current.readState.load() == NLX_STATUS_COM_READ_STATUS_IN_PROGRESS) {
            current.readState = kReadError;
            NotifySettingChanged(NLX_CAMERA_CODE_CURRENT_PRESET);
        }
        return NLX_FAIL(status);
    }
    // Tests the record and not the new answer. If the old preset is not valid, there is nothing to
    // compare with and the answer is stored directly; otherwise SetCurrentPreset handles the
    // change.
    if (NLX_NeedsRead(current.readState.load())) {
        current.value = value.load();
        current.readState = state.load();
        AfterWrite(&message, current.writeState, current.readState);
        return NLX_STATUS_OK;
    }
    return SetCurrentPreset(value.load(), state.load());
}

// ---- tours

NLX_Status NLX_Camera::ReplyTour(const Row&, NLX_Message& message) {
    // Keeps the number from the request, so that the right tour can be marked as failed even when
    // the reply is unreadable or names another tour.
    uint32_t sent = 0;
    NLX_Status status = message.GetRequestArgUInt(0, sent);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = ReadTour(message, sent);
    // A tour whose reply failed is not left in progress.
    if (status != NLX_STATUS_OK && sent < static_cast<uint32_t>(NLX_CAMERA_TOUR_COUNT)) {
        NLX_AtomicI32& state = m_tours.entries[sent].readState;
        int32_t reading = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
        // Replaces the state only if it is still "in progress", in one atomic step. A state set by
        // someone else in the meantime survives, and the notification is sent only for a real
        // change.
        if (state.compare_exchange_strong(reading, kReadError))
            NotifySettingChanged(NLX_CAMERA_CODE_TOURS);
    }
    return status;
}

// Expects the tour index followed by pairs of preset and dwell. Five values, for example, are an
// index and two pairs. The stored tour changes only after the complete list has been read and
// checked.
NLX_Status NLX_Camera::ReadTour(NLX_Message& message, uint32_t sent) {
    int32_t back = 0;
    NLX_Status status = message.GetResponseInt(0, back);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // A negative number becomes a very large one here, so the upper bounds below reject it as
    // well: -1 turns into 4294967295.
    const uint32_t index = static_cast<uint32_t>(back);
    // The array size protects the memory access; the camera's own tour count may be smaller and
    // rejects tours that it does not have.
    if (index >= static_cast<uint32_t>(NLX_CAMERA_TOUR_COUNT) ||
        index >= static_cast<uint32_t>(m_tours.count.load()))
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    if (index != sent) {
        NLX_LOG(NLX_LOG_ERROR, L"Tour send index does not match receive index: send %u / recv %u",
                sent, index);
        return NLX_FAIL(NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
    }
    const size_t n = message.GetResponseValueCount();
    // The smaller of the camera's limit and the array size, so a large limit from the camera
    // cannot push the copy beyond the local or the stored array.
    const int32_t maximum = std::min(m_tours.maximumEntries.load(), NLX_CAMERA_TOUR_ENTRY_COUNT);
    // The test for zero must come first, because n - 1 would wrap around for an empty reply. An
    // even count means half a pair at the end: with 6 values the division still gives 2 pairs, and
    // only the parity test catches the extra one.
    if (n == 0 || n - 1 >= kMaxTourValues || static_cast<int32_t>((n - 1) / 2) > maximum ||
        n % 2 == 0)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const int32_t pairs = static_cast<int32_t>((n - 1) / 2);
    // A local copy, so that a value that fails halfway leaves the previous tour complete.
    std::array<NLX_CameraTourEntry, NLX_CAMERA_TOUR_ENTRY_COUNT> entries;
    for (int32_t p = 0; p < pairs; ++p) {
        NLX_CameraTourEntry& entry = entries[static_cast<size_t>(p)];
        status = message.GetResponseInt(static_cast<size_t>(1 + 2 * p), entry.preset);
        if (status == NLX_STATUS_OK)
            status = message.GetResponseInt(static_cast<size_t>(2 + 2 * p), entry.dwell);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);  // a torn list is not shown as the tour
    }
    NLX_LockObject hold(m_lock);
    NLX_CameraTour& tour = m_tours.entries[index];
    // Only the first `pairs` entries are replaced. After a shorter tour, old entries remain behind
    // them, so readers must stop at entryCount.
    std::copy_n(entries.begin(), pairs, tour.entries.begin());
    tour.entryCount = pairs;
    tour.readState = NLX_STATUS_OK;
    NotifySettingChanged(NLX_CAMERA_CODE_TOURS);
    return NLX_STATUS_OK;
}

// ---- ID lines

NLX_Status NLX_Camera::ReplyIdLine(const Row&, NLX_Message& message) {
    // The line number is taken from the request. The readings below take their value from position
    // 1 of the reply.
    uint32_t index = 0;
    NLX_Status status = message.GetRequestArgUInt(0, index);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Guards the reference into the line array that is taken next.
    if (index >= static_cast<uint32_t>(NLX_CAMERA_ID_LINE_COUNT))
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    NLX_CameraIdLine& line = m_idLines.entries[index];
    NLX_AtomicI32& group = m_idLines.groupReadState;
    switch (message.GetMessageId()) {
        case NLX_MESSID_ID_LINE_TEXT_SET:
            status = CompleteWrite(line.textWriteState, message);
            // The line and its group are marked unread whatever CompleteWrite returned: after a
            // failed write, too, the text has to be fetched before it can be shown as the
            // camera's.
            group = kNotRead;
            line.textReadState = kNotRead;
            AfterWrite(&message, m_idLines.groupWriteState, group);
            AfterWrite(&message, line.textWriteState, line.textReadState);
            break;
        case NLX_MESSID_ID_LINE_TEXT_GET:
            status =
                StoreReplyTextEntry(TextTable::kIdLines, group, message, NLX_CAMERA_CODE_ID_LINES);
            if (status == NLX_STATUS_OK && NLX_NeedsRead(line.textReadState.load()))
                AfterWrite(&message, line.textWriteState, group);
            break;
        case NLX_MESSID_ID_LINE_ENABLE_SET:
            status = CompleteWrite(line.enabledWriteState, message);
            group = kNotRead;
            NotifySettingChanged(NLX_CAMERA_CODE_ID_LINES);
            AfterWrite(&message, line.enabledWriteState, line.enabledReadState);
            break;
        case NLX_MESSID_ID_LINE_ENABLE_GET:
            status = StoreReplyItem(1, line.enabledReadState, line.enabled, line.enabledWriteState,
                                    message, true, NLX_CAMERA_CODE_ID_LINES, true);
            // Runs if the stored state still asks for a reading after a successful store; the
            // group is then marked unread so that the line is fetched again.
            if (status == NLX_STATUS_OK && NLX_NeedsRead(line.enabledReadState.load())) {
                group = kNotRead;
                AfterWrite(nullptr, line.enabledWriteState, group);
            }
            break;
        case NLX_MESSID_ID_LINE_BLINK_SET:
            status = CompleteWrite(line.blinkWriteState, message);
            NotifySettingChanged(NLX_CAMERA_CODE_ID_LINES);
            break;
        case NLX_MESSID_ID_LINE_BLINK_GET:
            status = StoreReplyItem(1, line.blinkReadState, line.blink, line.blinkWriteState,
                                    message, true, NLX_CAMERA_CODE_ID_LINES, true);
            if (status == NLX_STATUS_OK && NLX_NeedsRead(line.blinkReadState.load()))
                AfterWrite(&message, line.textWriteState, group);
            break;
        case NLX_MESSID_ID_LINE_BLINK_CAPABLE_GET: {
            int32_t capable = 0;
            status = message.GetResponseInt(1, capable);
            if (status != NLX_STATUS_OK) {
                // Only the read state changes on failure; the last known capability is kept.
                line.blinkCapableReadState = kReadError;
            } else {
                // Any number other than 0 counts as capable, so 5 is stored as 1.
                line.blinkCapable = capable != 0 ? 1 : 0;
                // A value can be present and still carry a status of its own, which is kept as the
                // read state. The status starts as OK, which stands if the call does not set it.
                NLX_Status valueStatus = NLX_STATUS_OK;
                message.GetResponseValueStatus(1, valueStatus);
                StoreValueStatus(line.blinkCapableReadState, valueStatus, 47);
            }
            NotifySettingChanged(NLX_CAMERA_CODE_ID_LINES);
            if (status == NLX_STATUS_OK && NLX_NeedsRead(line.blinkCapableReadState.load()))
                AfterWrite(&message, line.textWriteState, group);
            break;
        }
        // Other message ids change nothing and return success.
        default:
            break;
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- interface versions

NLX_Status NLX_Camera::ReplyInterfaceVersion(const Row&, NLX_Message& message) {
    const int32_t id = message.GetMessageId();
    // This version has a different reply layout, with its values starting at position 0, and is
    // handled apart.
    if (id == NLX_MESSID_INTERNAL_CAMERA_VERSION_GET)
        return ReplyInternalCameraVersion(message);
    const bool video = id == NLX_MESSID_VIDEO_INTERFACE_VERSION_GET;
    NLX_CameraSettingRecord& record =
        m_settings[video ? NLX_CS_VideoInterfaceVersion : NLX_CS_CameraInterfaceVersion];
    const VersionSlot slot = video ? kVideoInterface : kCameraInterface;
    // Must be taken before StoreReplyInt overwrites the record; the comparison at the end decides
    // whether the features are worked out again.
    const int32_t oldWord = record.value.load();
    NLX_Status status = StoreReplyInt(record.readState, record.value, message, video ? 89 : 90);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Sampled before the new version is set, since afterwards it could no longer be told whether
    // this is the first valid one.
    const bool hadVersion = GetVersion(slot).IsValid();
    NLX_Version version;
    if (video) {
        int32_t words[3] = {0, 0, 0};
        // Values 1 to 3 follow the version word at position 0. The loop ends at the first failure,
        // and nothing from the three words is kept in that case.
        for (size_t i = 0; i < 3 && status == NLX_STATUS_OK; ++i)
            status = message.GetResponseInt(i + 1, words[i]);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        m_interfaceWords[0] = words[0];
        m_interfaceWords[1] = words[1];
        const uint32_t packed = static_cast<uint32_t>(words[2]);
        // Splits the word with its lowest byte first, whatever the byte order of the machine:
        // 0x04030201 gives 1, 2, 3, 4.
        const uint8_t bytes[4] = {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                                  static_cast<uint8_t>(packed >> 16),
                                  static_cast<uint8_t>(packed >> 24)};
        version.FromPacked2(bytes, sizeof bytes, NLX_FORMAT_PACKED2);
        SetVideoInterfaceVersion(version, true);
    } else {
        std::wstring part;
        status = message.GetResponseString(1, part);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        {
            // GetCameraInterfacePartNumber copies this string under the same lock, so neither side
            // sees it half changed.
            NLX_LockObject hold(m_lock);
            // Stored before the prefix is cut off, so callers get the part number as the camera
            // sent it.
            m_cameraInterfacePart = part;
        }
        // The prefix is not part of the version: "SD-1234" is parsed as "1234". At most one of the
        // two prefixes is removed.
        if (part.starts_with(L"SD-"))
            part.erase(0, 3);
        else if (part.starts_with(L"DI-2_"))
            part.erase(0, 5);
        // Brings the text to exactly 17 characters: "1234" gets 13 spaces and a longer text is
        // cut. An empty text becomes all spaces, which the test below recognises as no part
        // number.
        part.resize(17, L' ');
        // No part number, or one that is no version, leaves the version unknown.
        if (part.find_first_not_of(L' ') == std::wstring::npos ||
            version.FromString(part, NLX_FORMAT_VERSION_SHORT) != NLX_STATUS_OK)
            version.Invalidate();
        SetCameraInterfaceVersion(version, true);
    }
    // The features depend on this word, so they are worked out again only when it has changed. The
    // argument is true if there was no valid version before.
    if (record.value.load() != oldWord)
        UpdateFeatures(!hadVersion);
    return NLX_STATUS_OK;
}

// Reads three values: the version word, an extra word kept in m_interfaceWords, and the packed
// major and minor numbers. The value and the version are set only after all three could be read.
NLX_Status NLX_Camera::ReplyInternalCameraVersion(NLX_Message& message) {
    NLX_CameraSettingRecord& record = m_settings[NLX_CS_InternalCameraVersion];
    int32_t words[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        const NLX_Status status = message.GetResponseInt(i, words[i]);
        if (status != NLX_STATUS_OK) {
            // Marks the reading as failed, while the value and version of an earlier reply stay in
            // place.
            record.readState = kReadError;
            return NLX_FAIL(status);
        }
        NLX_Status valueStatus = NLX_STATUS_OK;
        message.GetResponseValueStatus(i, valueStatus);
        record.readState = valueStatus;
    }
    record.value = words[0];
    m_interfaceWords[2] = words[1];
    NLX_Version version;
    // The major number is in the second byte and the minor in the lowest: 0x0215 gives major 2 and
    // minor 21.
    version.major = words[2] >> 8 & 0xFF;
    version.minor = words[2] & 0xFF;
    version.build = 0;
    version.date = NLX_Timestamp{0, 0, 0, 0, 0, 0, 0, 0};
    version.suffix = 0;
    // A version word of 0 leaves the suffix at 0. Otherwise the camera type is asked first and the
    // word second, so type 19 gets 'W' even when the word is 32.
    if (words[0] != 0) {
        // Uses the type stored so far, so the suffix depends on the camera type having been read
        // before this reply.
        const int32_t type = m_settings[NLX_CS_CameraType].value.load();
        if (type == 19)
            version.suffix = SuffixWord('W');
        else if (type == 18)
            version.suffix = SuffixWord('K');
        else if (words[0] == 32)
            version.suffix = SuffixWord('S');
    }
    SetInternalCameraVersion(version, true);
    AfterWrite(&message, record.writeState, record.readState);
    return NLX_STATUS_OK;
}

// ---- analytics unit

NLX_Status NLX_Camera::ReplyAnalytics(const Row&, NLX_Message& message) {
    NLX_CameraAnalyticsUnit& unit = m_analytics;
    // Leaving a position has no reading of its own, but AfterWrite takes a read state, so it gets
    // this throwaway one.
    NLX_AtomicI32 noReadState{0};
    NLX_Status status = NLX_STATUS_OK;
    // Takes the lock because the object list is a container shared with other users of the unit;
    // called after a preset move or a departure has succeeded.
    auto clearObjects = [this, &unit] {
        NLX_LockObject hold(m_lock);
        unit.objects.clear();
    };
    // Shared by both URL readings. It sets the outer `status`, which the end of the handler
    // returns. On failure the old text is kept, the read state holds the error and the
    // notification is still sent.
    auto url = [&](NLX_CameraTextSetting& setting, int32_t code) {
        std::wstring text;
        status = message.GetResponseString(0, text);
        {
            NLX_LockObject hold(m_lock);
            if (status == NLX_STATUS_OK)
                setting.text = text;
        }
        setting.readState = status;
        AfterWrite(&message, setting.writeState, setting.readState);
        NotifySettingChanged(code);
    };
    switch (message.GetMessageId()) {
        case NLX_MESSID_ANALYTICS_MODEL_GET: {
            status = StoreReplyInt(unit.modelReadState, unit.model, message,
                                   NLX_CAMERA_CODE_ANALYTICS_MODEL);
            if (status != NLX_STATUS_OK)
                break;
            std::wstring first;
            std::wstring second;
            // The two texts may fail without failing the reply: their statuses end up in their own
            // read states and not in the handler's result.
            const NLX_Status firstStatus = message.GetResponseString(1, first);
            const NLX_Status secondStatus = message.GetResponseString(2, second);
            {
                NLX_LockObject hold(m_lock);
                unit.identityText1 = first;
                unit.identityText2 = second;
            }
            unit.identityText1ReadState = firstStatus;
            unit.identityText2ReadState = secondStatus;
            // The version has no value of its own in this reply; its state follows that of the
            // first text.
            unit.identityVersionReadState = firstStatus;
            NotifySettingChanged(NLX_CAMERA_CODE_ANALYTICS_IDENTITY);
            break;
        }
        case NLX_MESSID_ANALYTICS_PRESET_SAVE:
            status = CompleteWrite(unit.presetSave.writeState, message);
            AfterWrite(&message, unit.presetSave.writeState, unit.presetSave.readState);
            if (status == NLX_STATUS_OK) {
                // The number comes from the request that was kept as pending. Saving makes the
                // present position that preset, so it is marked and becomes the expected position
                // too.
                const int32_t preset = unit.presetSave.pending.load();
                MarkAnalyticsPreset(0, preset);
                unit.pendingPosition = preset;
            }
            break;
        case NLX_MESSID_ANALYTICS_PRESET_SET:
            status = CompleteWrite(unit.preset.writeState, message);
            AfterWrite(&message, unit.preset.writeState, unit.preset.readState);
            if (status == NLX_STATUS_OK) {
                // The objects reported for the previous position are dropped once the move to the
                // preset has been accepted.
                unit.pendingPosition = unit.preset.pending.load();
                clearObjects();
            }
            break;
        case NLX_MESSID_ANALYTICS_POSITION_LEFT:
            status = CompleteWrite(unit.positionLeftWriteState, message);
            AfterWrite(&message, unit.positionLeftWriteState, noReadState);
            if (status == NLX_STATUS_OK) {
                // Stands for no preset: the unit has left its position and no new one is expected.
                unit.pendingPosition = -1;
                clearObjects();
            }
            break;
        case NLX_MESSID_ANALYTICS_STREAM_URL_GET:
            url(unit.streamUrl, 104);
            break;
        case NLX_MESSID_ANALYTICS_EVENTS_URL_GET:
            url(unit.eventsUrl, 105);
            break;
        case NLX_MESSID_ANALYTICS_STREAM_URL_SET:
        case NLX_MESSID_ANALYTICS_EVENTS_URL_SET: {
            NLX_CameraTextSetting& setting =
                message.GetMessageId() == NLX_MESSID_ANALYTICS_STREAM_URL_SET ? unit.streamUrl
                                                                              : unit.eventsUrl;
            status = CompleteWrite(setting.writeState, message);
            AfterWrite(&message, setting.writeState, setting.readState);
            break;
        }
        case NLX_MESSID_ANALYTICS_READY_GET:
            status = StoreReplyInt(unit.readyReadState, unit.ready, message,
                                   NLX_CAMERA_CODE_ANALYTICS_READY);
            if (status != NLX_STATUS_OK)
                break;
            // Without position reports the flag is forced to 0 and its state to 0, which counts as
            // read, so no further polling is started.
            if (unit.positionReport.load() == 0) {
                unit.ready = 0;
                unit.readyReadState = 0;
            } else if (unit.ready.load() == 0 || unit.readyReadState.load() != 0) {
                // Polled until the unit says it is ready.
                unit.readyReadState = kDelayed;
                // The state is set to delayed first and the reading queued after it, 1000 ms
                // ahead. Each reply that is not ready queues the next one; a ready flag with state
                // 0 ends the chain.
                QueueDelayedRead(unit.readyReadState, kRereadDelayMs);
            }
            break;
        default:
            // 362 (the defaults) belongs to the unit's own protocol.
            NLX_LOG(NLX_LOG_ABORT, L"Unknown Child messageId %d (0x%X)", message.GetMessageId(),
                    message.GetMessageId());
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- the maker's property list

NLX_Status NLX_Camera::ReplyPropertyList(const Row&, NLX_Message& message) {
    NLX_DeviceProperties* properties = m_properties.get();
    if (properties == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // The link thread fills the identity while a dialog may edit the tree.
    NLX_ConfigurationHold hold(properties);
    // The reply holds texts without their property numbers. Value i answers argument i of the
    // request, so the two must be walked with the same index.
    const size_t count = message.GetResponseValueCount();
    for (size_t i = 0; i < count; ++i) {
        uint32_t property = 0;
        NLX_Status status = message.GetRequestArgUInt(i, property);
        std::wstring text;
        if (status == NLX_STATUS_OK)
            status = message.GetResponseString(i, text);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        NLX_Address* address = nullptr;
        switch (property) {
            case 11:
                address = &properties->EditAddress(false);
                break;
            case 12:
                address = &properties->EditGateway(false);
                break;
            case 13:
                address = &properties->EditNetmask(false);
                break;
            case 16:
                // The name is plain text and needs no parsing; `continue` leaves the switch and
                // moves on to the next property.
                properties->EditDeviceName(false) = text;
                continue;
            default:
                // An unknown number stops the list. Properties set before it stay changed, but
                // they are not marked as read.
                return NLX_FAIL(NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
        }
        // An empty answer means no address, so the old one is cleared rather than handing the
        // parser an empty text.
        if (text.empty()) {
            address->Clear();
            continue;
        }
        status = address->ParseText(text, false);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    // Reached only when every property in the reply has been stored.
    properties->SetPropertiesRead(3);
    return NLX_STATUS_OK;
}

// ---- the combined camera data

NLX_Status NLX_Camera::ReplyCameraData(const Row&, NLX_Message& message) {
    NLX_CameraParameters* p = m_parameters.get();
    if (p == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_CameraSettingRecord& type = m_settings[NLX_CS_CameraType];
    bool typeChanged = false;
    // The type is stored before the rest because the decision about item 20 below uses it.
    if (IsFeatureSupported(53)) {
        // Read before the store, so that a change can be recognised afterwards.
        const int32_t old = type.value.load();
        const NLX_Status status = StoreReplyItem(0, type.readState, type.value, type.writeState,
                                                 message, true, NLX_CAMERA_CODE_CAMERA_TYPE);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        typeChanged = type.value.load() != old;
        if (typeChanged)
            p->defaultsMustBeRead = true;
    }
    NLX_Status status = StoreDataItems(*this, message, kCameraData);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);

    // Item 12 holds the slow-shutter speed, item 13 whether slow shutter is on.
    Item speed;
    // The speed counts only while slow shutter is on, so it waits in a local until item 13 has
    // been stored. With speed 4, item 13 at 1 ends as 4 and item 13 at 0 stays 0.
    status = ReadItem(*this, message, 12, speed);
    NLX_CameraSettingRecord& slow = m_settings[NLX_CS_SlowShutter];
    if (status == NLX_STATUS_OK)
        status = StoreReplyItem(13, slow.readState, slow.value, slow.writeState, message, false,
                                NLX_CAMERA_CODE_SLOW_SHUTTER);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // With a write pending the record holds the user's value, which the speed from the camera must
    // not replace.
    if (!NLX_IsWritePending(slow.writeState.load()) && slow.value.load() != 0)
        slow.value = speed.value;
    // Sent here and not by the store above, so listeners find the final speed rather than the bare
    // on/off value.
    NotifySettingChanged(NLX_CAMERA_CODE_SLOW_SHUTTER);

    status = StoreDataItems(*this, message, kCameraDataExposure);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const int32_t cameraType = type.value.load();
    // Item 20 is stored for cameras with feature 66 and for types 13 and 14, even if these lack
    // the feature.
    if (IsFeatureSupported(66) || cameraType == 13 || cameraType == 14) {
        NLX_CameraSettingRecord& ir = m_settings[NLX_CS_IrCutThreshold];
        status = StoreReplyItem(20, ir.readState, ir.value, ir.writeState, message, true,
                                NLX_CAMERA_CODE_IR_CUT_THRESHOLD);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    status = StoreDataItems(*this, message, kCameraDataTail);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (IsFeatureSupported(56)) {
        NLX_CameraSettingRecord& digital = p->digitalZoomMaximum;
        // The old maximum is needed to see whether the stored zoom position has lost its basis.
        const int32_t old = digital.value.load();
        status = StoreReplyItem(23, digital.readState, digital.value, digital.writeState, message,
                                true, 3);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        NLX_AtomicI32& zoomState = p->GetAxis(Axis::kZoom).readState;
        // A new digital maximum makes the zoom position stale, so it is read again. A delayed
        // state is left alone, because a later reading is already planned for it.
        if (digital.value.load() != old && zoomState.load() != kDelayed)
            zoomState = kNotRead;
    }
    const size_t count = message.GetResponseValueCount();
    for (const auto& [index, setting] : kCameraDataOptional) {
        if (static_cast<size_t>(index) >= count)
            continue;  // older firmware sends fewer items
        Item item;
        status = ReadItem(*this, message, static_cast<size_t>(index), item);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // A setting without an info entry is stored all the same, with -1 as its change code.
        const NLX_CameraSettingInfo* info = NLX_GetCameraSettingInfo(setting);
        StoreDecoded(*this, m_settings[setting], item.value, item.state.load(),
                     info ? info->code : -1);
    }
    // Done last, so that all items of this reply are judged by the same set of features.
    if (typeChanged)
        UpdateFeatures(true);
    return NLX_STATUS_OK;
}

// ---- latched and DSP status words

NLX_Status NLX_Camera::ReplyStatusWord(const Row&, NLX_Message& message) {
    NLX_CameraParameters* p = m_parameters.get();
    if (p == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Two messages share this handler: the DSP word has 16 items, the latched word 6.
    const bool dsp = message.GetMessageId() == NLX_MESSID_COHU_DSP_STATUS_GET;
    std::array<Item, 16> items;
    const size_t used = dsp ? 16 : 6;
    // All items are read before the first one is stored, so a failure here leaves every setting
    // unchanged.
    for (size_t i = 0; i < used; ++i) {
        if (dsp && (i == 9 || i == 11 || i == 12))
            continue;  // not decoded
        const NLX_Status status = ReadItem(*this, message, i, items[i]);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    // The latched word's first four items stand at 5..8 in the DSP word.
    const size_t base = dsp ? 5 : 0;
    // Binds each decoded value to the state of the item it came from; StoreDecoded then respects
    // pending writes.
    auto store = [&](NLX_CameraSettingRecord& record, const Item& item, int32_t value,
                     int32_t code) { StoreDecoded(*this, record, value, item.state.load(), code); };
    const Item& iris = items[base];
    // The word is inverted: 0 means automatic and is stored as 1. Auto focus below follows the
    // same rule.
    store(p->autoIris, iris, iris.value == 0 ? 1 : 0, NLX_CAMERA_CODE_AUTO_IRIS);
    const Item& power = items[base + 1];
    // Power uses 1 and 2 in the settings and not 0: a 0 in the word is stored as 2, anything else
    // as 1.
    store(m_settings[NLX_CS_CameraPower], power, power.value == 0 ? 2 : 1,
          NLX_CAMERA_CODE_CAMERA_POWER);
    if (NLX_IsWriteIdle(p->zoomSpeedWriteState.load())) {
        // The word knows two speeds, which are mapped to the ends of the range: 0 becomes 1 and
        // any other value 0xFFFF. The speed has a write state but no read state here, hence the
        // separate check.
        p->zoomSpeed = NLX_MapRange(items[base + 2].value != 0 ? 1 : 0, 0, 1, 1, 0xFFFF);
        NotifySettingChanged(NLX_CAMERA_CODE_ZOOM_SPEED);
    }
    const Item& focus = items[base + 3];
    store(p->autoFocus, focus, focus.value == 0 ? 1 : 0, NLX_CAMERA_CODE_AUTO_FOCUS);
    // Heater and wiper are the last two items of the latched word. The DSP word has no heater item
    // and carries the wiper at position 10.
    if (!dsp) {
        store(m_settings[NLX_CS_HeaterPower], items[4], items[4].value == 0 ? 2 : 1,
              NLX_CAMERA_CODE_HEATER_POWER);
        store(m_settings[NLX_CS_Wiper], items[5], items[5].value != 0 ? 1 : 0,
              NLX_CAMERA_CODE_WIPER);
        return NLX_STATUS_OK;
    }
    store(m_settings[NLX_CS_Wiper], items[10], items[10].value != 0 ? 1 : 0, NLX_CAMERA_CODE_WIPER);
    StoreDspStatus(items[0].value, items[0].state.load(), 0);
    // The remaining decoded items. Those at 5 to 8 and 10 have been stored above and must not be
    // listed here, since StoreDspStatus ignores them.
    for (size_t i : {4, 1, 2, 3, 13, 14, 15})
        StoreDspStatus(items[i].value, items[i].state.load(), i);
    return NLX_STATUS_OK;
}

// Decodes one item of the DSP word and stores it. An unknown value is logged and the fallback is
// stored in its place. ReplyStatusWord has checked that the parameter block exists, and item 4
// relies on that.
void NLX_Camera::StoreDspStatus(int32_t value, int32_t state, size_t item) {
    int32_t decoded = 0;
    NLX_CameraParameters* p = m_parameters.get();
    switch (item) {
        case 0:
            if (!Decode(kWhiteBalance, 0, value, decoded))
                NLX_LOG(NLX_LOG_ERROR, L"DSP status return unknown White Balance value of %d",
                        value);
            StoreDecoded(*this, m_settings[NLX_CS_WhiteBalanceMode], decoded, state,
                         NLX_CAMERA_CODE_WHITE_BALANCE_MODE);
            return;
        case 4:
            if (!Decode(kDigitalZoom, 100, value, decoded))
                NLX_LOG(NLX_LOG_ERROR, L"DSP status returned unknown MAX digital Zoom value of %d",
                        value);
            StoreDecoded(*this, p->digitalZoomMaximum, decoded, state,
                         NLX_CAMERA_CODE_DIGITAL_ZOOM_MAXIMUM);
            // The zoom position is marked for reading with each DSP status, whether or not the
            // maximum has changed.
            p->GetAxis(Axis::kZoom).readState = kNotRead;
            return;
        case 1:
            if (!Decode(kShutter, -1, value, decoded))
                NLX_LOG(NLX_LOG_ERROR, L"DSP status returned unknown Shutter Speed value of %d",
                        value);
            StoreDecoded(*this, m_settings[NLX_CS_ShutterSpeed], decoded, state,
                         NLX_CAMERA_CODE_SHUTTER_SPEED);
            return;
        case 2:
            if (!Decode(kWideDynamicRange, -1, value, decoded))
                NLX_LOG(NLX_LOG_ERROR,
                        L"DSP status returned unknown Wide Dynamic Range Mode value of %d", value);
            StoreDecoded(*this, m_settings[NLX_CS_WideDynamicRange], decoded, state,
                         NLX_CAMERA_CODE_WIDE_DYNAMIC_RANGE);
            return;
        case 3:
            if (!Decode(kDayNight, -1, value, decoded))
                NLX_LOG(NLX_LOG_ERROR, L"DSP status returned unknown Day/Night Mode value of %d",
                        value);
            StoreDecoded(*this, m_settings[NLX_CS_DayNightMode], decoded, state,
                         NLX_CAMERA_CODE_DAY_NIGHT_MODE);
            return;
        case 13: {
            int32_t preset = 0;
            // Three outcomes: 20 selects preset 4 and 100 selects preset 51, 73 clears the current
            // preset, and an unknown word leaves the record as it is.
            if (!DecodeHome(value, preset)) {
                NLX_LOG(NLX_LOG_ERROR, L"DSP status command returned unknown home status 0x%02X",
                        static_cast<uint32_t>(value));
                // Falls back to the preset already stored, so the analytics unit below is told the
                // last known one.
                preset = m_settings[NLX_CS_CurrentPreset].value.load();
                NotifySettingChanged(NLX_CAMERA_CODE_CURRENT_PRESET);
            } else if (preset == -1) {
                ClearCurrentPreset(state);
            } else {
                SetCurrentPreset(preset, state);
            }
            // Runs for all three outcomes; with no preset it passes on -1.
            MarkAnalyticsPreset(0, preset);
            return;
        }
        case 14:
            if (!Decode(kSerialProtocol, 6, value, decoded))
                NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown communications protocol 0x%02X",
                        static_cast<uint32_t>(value));
            StoreDecoded(*this, m_settings[NLX_CS_SerialProtocol], decoded, state,
                         NLX_CAMERA_CODE_TRANSPORT);
            return;
        case 15:
            if (!Decode(kVideoOutput, 0, value, decoded))
                NLX_LOG(NLX_LOG_ERROR, L"DSP status returned unknown Video output Mode value of %d",
                        value);
            StoreDecoded(*this, m_settings[NLX_CS_VideoOutput], decoded, state,
                         NLX_CAMERA_CODE_VIDEO_OUTPUT);
            return;
        default:
            return;
    }
}

// ---- status readings

NLX_Status NLX_Camera::ReplyStatusReadings(const Row&, NLX_Message& message) {
    Item bits;
    NLX_Status status = ReadItem(*this, message, 0, bits);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Handles one bit of the shared status word. Both settings take their read state from the same
    // item, and each is skipped on its own if its write is pending.
    auto power = [&](NLX_eCameraSetting setting, int32_t bit, int32_t code) {
        NLX_CameraSettingRecord& record = m_settings[setting];
        if (NLX_IsWritePending(record.writeState.load()))
            return;
        // A set bit is stored as 1 and a clear one as 2. A word of 1 therefore gives heater 1 and
        // camera 2, and a word of 3 gives 1 for both.
        record.value = (bits.value & bit) != 0 ? 1 : 2;
        record.readState = bits.state.load();
        NotifySettingChanged(code);
    };
    power(NLX_CS_HeaterPower, 1, 12);
    power(NLX_CS_CameraPower, 2, 11);
    // Positions in the reply, starting at 1 because item 0 is the bit word. A setting added here
    // needs an entry in the setting table, since its info is used directly for the change code.
    constexpr std::pair<size_t, NLX_eCameraSetting> kReadings[] = {
        {1, NLX_CS_InternalTemperature}, {2, NLX_CS_InternalPressure},
        {3, NLX_CS_TubeHumidity},        {4, NLX_CS_TubeAccelerometerX},
        {5, NLX_CS_TubeAccelerometerY},  {6, NLX_CS_TubeAccelerometerZ}};
    for (const auto& [item, setting] : kReadings) {
        NLX_CameraSettingRecord& record = m_settings[setting];
        status = StoreReplyItem(item, record.readState, record.value, record.writeState, message,
                                true, NLX_GetCameraSettingInfo(setting)->code);
        // Readings before the failed one stay stored; the later ones keep their old values and
        // states.
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

std::wstring NLX_Camera::GetCameraInterfacePartNumber() const {
    // The copy is made while the lock is held, so the caller gets a text of its own that a later
    // reply cannot change.
    NLX_LockObject hold(m_lock);
    return m_cameraInterfacePart;
}
