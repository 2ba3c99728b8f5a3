// The queries and list edits of the video group that the camera, the
// scripts and the video dialogs use; each runs under the group's lock.

#include <new>

#include "core/Log.h"
#include "deviceprops/DevicePropertiesVideo.h"

namespace {

// A profile counts as active once it names both a source and an encoder stream. The PTZ id plays
// no part, and neither id is looked up, so an id that matches no listed item still counts.
bool IsActive(const NLX_DevicePropertiesVideoProfile& profile) {
    return !profile.GetSourceId().empty() && !profile.GetEncoderId().empty();
}

// Stricter than the opposite of IsActive: a profile that holds nothing but a PTZ id is neither
// active nor empty. GetProfileForStream fills in only profiles that pass this test.
bool IsEmpty(const NLX_DevicePropertiesVideoProfile& profile) {
    return profile.GetSourceId().empty() && profile.GetEncoderId().empty() &&
           profile.GetPtzId().empty();
}

// Returns null when memory runs out, because of the nothrow new; SetOutput turns that into
// NLX_STATUS_MALLOC_FAILED.
std::unique_ptr<NLX_DevicePropertiesVideoOutput> MakeOutput(int32_t outputType) {
    if (outputType == NLX_VIDEO_OUTPUT_STREAM)
        return std::unique_ptr<NLX_DevicePropertiesVideoOutput>(
            new (std::nothrow) NLX_DevicePropertiesVideoStreaming());
    // Every type other than a stream ends here as a display, so the caller has to reject unknown
    // types first, as SetOutput does.
    return std::unique_ptr<NLX_DevicePropertiesVideoOutput>(new (std::nothrow)
                                                                NLX_DevicePropertiesVideoDisplay());
}

// The last branch builds a quad source for any type it does not recognise. AddSource and SetSource
// therefore check IsSourceType before they call this; without that check a bad number would
// quietly become a quad source.
std::unique_ptr<NLX_DevicePropertiesVideoSource> MakeSource(int32_t sourceType) {
    NLX_DevicePropertiesVideoSource* source = nullptr;
    if (sourceType == NLX_VIDEO_SOURCE_NETWORK)
        source = new (std::nothrow) NLX_DevicePropertiesVideoSourceNetwork();
    else if (sourceType == NLX_VIDEO_SOURCE_CAMERA)
        source = new (std::nothrow) NLX_DevicePropertiesVideoSourceCamera();
    else
        source = new (std::nothrow) NLX_DevicePropertiesVideoSourceQuad();
    return std::unique_ptr<NLX_DevicePropertiesVideoSource>(source);
}

bool IsSourceType(int32_t type) {
    return type == NLX_VIDEO_SOURCE_NETWORK || type == NLX_VIDEO_SOURCE_CAMERA ||
           type == NLX_VIDEO_SOURCE_QUAD;
}

// The assignment of the item's own class from an item of the same type.
template <class T, class Base>
void AssignAs(Base& to, const Base& from) {
    // The casts are unchecked: both objects must really be of class T, or the assignment reads and
    // writes past the smaller one. UpdateSource and UpdateOutput compare the type codes before
    // they get here.
    static_cast<T&>(to) = static_cast<const T&>(from);
}

}  // namespace

// ---- queries

NLX_Status NLX_DevicePropertiesVideo::GetSource(uint32_t index,
                                                NLX_DevicePropertiesVideoSource*& source) const {
    NLX_LockObject hold(GetLock());
    // Cleared before the index check, so the caller never keeps a stale pointer after a failure.
    source = nullptr;
    if (index >= m_sources.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The status can be OK with a null pointer, since SetSource pads the list with null entries
    // when it writes past the end. Callers have to test both, as GetSourceId does.
    source = m_sources[index].get();
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideo::GetOutput(uint32_t index,
                                                NLX_DevicePropertiesVideoOutput*& output) const {
    NLX_LockObject hold(GetLock());
    output = nullptr;
    if (index >= m_outputs.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // As with sources, a padded slot gives OK together with a null output.
    output = m_outputs[index].get();
    return NLX_STATUS_OK;
}

// Null has two meanings here: an index past the end, which is also traced, or a slot that holds no
// profile.
NLX_DevicePropertiesVideoProfile* NLX_DevicePropertiesVideo::GetProfile(uint32_t index) const {
    NLX_LockObject hold(GetLock());
    if (index >= m_profiles.size()) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return nullptr;
    }
    return m_profiles[index].get();
}

// The lock is taken here and again inside GetSource, so this group relies on a lock that the same
// thread can enter repeatedly. Holding it on the outside keeps the source in place until its id
// has been copied out.
std::wstring NLX_DevicePropertiesVideo::GetSourceId(uint32_t index) const {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesVideoSource* source = nullptr;
    if (GetSource(index, source) != NLX_STATUS_OK || !source)
        return std::wstring();
    return source->GetId();
}

std::wstring NLX_DevicePropertiesVideo::GetProfileId(uint32_t index) const {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesVideoProfile* profile = GetProfile(index);
    return profile ? profile->GetId() : std::wstring();
}

// The index counts encoder streams only, as in GetStream, and is not a position in the shared
// output list.
std::wstring NLX_DevicePropertiesVideo::GetStreamId(uint32_t index) const {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesVideoStreaming* stream = GetStream(index);
    return stream ? stream->GetId() : std::wstring();
}

std::wstring NLX_DevicePropertiesVideo::GetDisplayId(uint32_t index) const {
    NLX_LockObject hold(GetLock());
    uint32_t count = 0;
    for (const auto& item : m_outputs) {
        // The counter moves only after the null and type tests pass, so it numbers displays alone.
        // With outputs stream, display, null, display, index 1 skips the first display (0 == 1
        // fails, the count becomes 1) and returns the id of the fourth entry.
        if (item && item->GetOutputType() == NLX_VIDEO_OUTPUT_DISPLAY && count++ == index)
            return item->GetId();
    }
    return std::wstring();
}

uint32_t NLX_DevicePropertiesVideo::CountOutputsOfType(int32_t outputType) const {
    NLX_LockObject hold(GetLock());
    uint32_t count = 0;
    for (const auto& item : m_outputs) {
        // Null padding left by SetOutput is not counted, so the sum over both types can be smaller
        // than GetOutputCount.
        if (item && item->GetOutputType() == outputType)
            ++count;
    }
    return count;
}

uint32_t NLX_DevicePropertiesVideo::CountActiveProfiles() const {
    NLX_LockObject hold(GetLock());
    uint32_t count = 0;
    for (const auto& item : m_profiles) {
        if (item && IsActive(*item))
            ++count;
    }
    return count;
}

// Both the argument and the result are positions among the active profiles, the numbering
// GetStreamOfActiveProfile uses, and not indexes into m_profiles.
int32_t NLX_DevicePropertiesVideo::GetPreviousActiveProfileIndex(uint32_t index) const {
    NLX_LockObject hold(GetLock());
    const uint32_t count = CountActiveProfiles();
    if (count == 0)
        return -1;
    // With 3 active profiles, index 2 gives 1, index 0 wraps to 2, and an index past the end such
    // as 7 also lands on the last one, 2.
    if (index != 0 && index < count)
        return static_cast<int32_t>(index - 1);
    return static_cast<int32_t>(count - 1);
}

int32_t NLX_DevicePropertiesVideo::GetNextActiveProfileIndex(uint32_t index) const {
    NLX_LockObject hold(GetLock());
    const uint32_t count = CountActiveProfiles();
    if (count == 0)
        return -1;
    // The sum is made in 64 bits so that the largest index, 4294967295, does not wrap to 0 in the
    // comparison. With 3 active profiles, 0 gives 1, while 2 and anything above it fall through to
    // 0.
    if (static_cast<uint64_t>(index) + 1 < count)
        return static_cast<int32_t>(index + 1);
    return 0;
}

NLX_DevicePropertiesVideoStreaming* NLX_DevicePropertiesVideo::GetStreamOfActiveProfile(
    uint32_t index) const {
    NLX_LockObject hold(GetLock());
    uint32_t count = 0;
    for (const auto& item : m_profiles) {
        // The position advances for active profiles only. The encoder id is then resolved by
        // FindStream, so the result is also null when the profile names a stream that is not in
        // the output list.
        if (item && IsActive(*item) && count++ == index)
            return FindStream(item->GetEncoderId());
    }
    return nullptr;
}

std::wstring NLX_DevicePropertiesVideo::FindProfileOfStream(
    const NLX_DevicePropertiesVideoOutput& output,
    NLX_DevicePropertiesVideoProfile*& profile) const {
    NLX_LockObject hold(GetLock());
    profile = nullptr;
    // A display is never named as a profile's encoder, so it gives an empty id and a null profile,
    // the same answer as a stream that no profile uses.
    if (output.GetOutputType() != NLX_VIDEO_OUTPUT_STREAM)
        return std::wstring();
    for (const auto& item : m_profiles) {
        // The first match in list order wins when several profiles share the stream.
        if (item && item->GetEncoderId() == output.GetId()) {
            profile = item.get();
            return item->GetId();
        }
    }
    return std::wstring();
}

bool NLX_DevicePropertiesVideo::IsOutputConnected(
    const NLX_DevicePropertiesVideoOutput& output) const {
    NLX_LockObject hold(GetLock());
    // A display carries its source id itself, whereas a stream gets its source through a profile;
    // that is why only streams need the search below.
    if (output.GetOutputType() == NLX_VIDEO_OUTPUT_DISPLAY)
        return !static_cast<const NLX_DevicePropertiesVideoDisplay&>(output).GetSourceId().empty();
    for (const auto& item : m_profiles) {
        // One profile that names both this stream and a source is enough. A profile with the
        // stream but no source does not end the search, as a later one may have it.
        if (item && item->GetEncoderId() == output.GetId() && !item->GetSourceId().empty())
            return true;
    }
    return false;
}

std::wstring NLX_DevicePropertiesVideo::GetSourceDisplayName(const std::wstring& id) const {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesVideoSource* source = nullptr;
    // The status can be ignored: for an unknown id the pointer is null, and that null is what the
    // name lookup below receives.
    FindSource(id, source);
    std::wstring text;
    NLX_DisplayNameOrNotFound(text, id, source);
    return text;
}

std::wstring NLX_DevicePropertiesVideo::GetProfileDisplayName(const std::wstring& id) const {
    NLX_LockObject hold(GetLock());
    std::wstring text;
    NLX_DisplayNameOrNotFound(text, id, FindProfile(id));
    return text;
}

std::wstring NLX_DevicePropertiesVideo::GetStreamDisplayName(const std::wstring& id) const {
    NLX_LockObject hold(GetLock());
    std::wstring text;
    NLX_DisplayNameOrNotFound(text, id, FindStream(id));
    return text;
}

std::wstring NLX_DevicePropertiesVideo::GetDisplayDisplayName(const std::wstring& id) const {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    FindOutput(id, output);
    // Displays and streams share one list, so the id may belong to a stream; dropping it makes
    // such an id count as not found.
    if (output && output->GetOutputType() != NLX_VIDEO_OUTPUT_DISPLAY)
        output = nullptr;
    std::wstring text;
    NLX_DisplayNameOrNotFound(text, id, output);
    return text;
}

NLX_DevicePropertiesVideo::IdNameList NLX_DevicePropertiesVideo::ListSources(
    int32_t sourceType) const {
    NLX_LockObject hold(GetLock());
    IdNameList list;
    for (const auto& item : m_sources) {
        // The argument is the type to leave out, not the one to list: passing
        // NLX_VIDEO_SOURCE_QUAD returns the network and camera sources.
        if (item && item->GetSourceType() != sourceType)
            list.emplace_back(item->GetId(), item->GetName());
    }
    return list;
}

NLX_DevicePropertiesVideo::IdNameList NLX_DevicePropertiesVideo::ListOutputs(
    int32_t outputType) const {
    NLX_LockObject hold(GetLock());
    IdNameList list;
    for (const auto& item : m_outputs) {
        // Same exclusion as in ListSources: passing NLX_VIDEO_OUTPUT_DISPLAY returns the streams.
        if (item && item->GetOutputType() != outputType)
            list.emplace_back(item->GetId(), item->GetName());
    }
    return list;
}

// ---- edits

NLX_Status NLX_DevicePropertiesVideo::AddSource(int32_t sourceType,
                                                NLX_DevicePropertiesVideoSource*& source) {
    NLX_LockObject hold(GetLock());
    source = nullptr;
    if (!IsSourceType(sourceType)) {
        NLX_LOG(NLX_LOG_ERROR, L"VideoSource - Invalid source type %d", sourceType);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    std::unique_ptr<NLX_DevicePropertiesVideoSource> created = MakeSource(sourceType);
    if (!created)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    created->AssignDefaultIdAndName(NextFreeSourceIndex());
    // The raw pointer is read before the move, which leaves 'created' null. The list owns the
    // source from then on and the caller only borrows it.
    source = created.get();
    m_sources.push_back(std::move(created));
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideo::SetOutput(
    int32_t outputType, uint32_t index, NLX_DevicePropertiesVideoOutput*& output,
    std::unique_ptr<NLX_DevicePropertiesVideoOutput>& replaced) {
    NLX_LockObject hold(GetLock());
    output = nullptr;
    // Whatever the caller's pointer still held is destroyed here, so afterwards it is non-null
    // only if this call displaced an item.
    replaced.reset();
    if (index >= NLX_VIDEO_MAX_SLOTS)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (index < m_outputs.size()) {
        auto& slot = m_outputs[index];
        // An output of the right type stays as it is, with its id and settings, but the group is
        // still marked modified.
        if (slot && slot->GetOutputType() == outputType) {
            output = slot.get();
            SetModified(true);
            return NLX_STATUS_OK;
        }
        // The move leaves a null entry in the slot, to be filled below. If creation fails the slot
        // stays null and the old item is still with the caller.
        replaced = std::move(slot);
    } else {
        // New entries are null. With 2 outputs and index 5 the list grows to 6: entries 2 to 4
        // stay null and entry 5 receives the new output.
        m_outputs.resize(static_cast<size_t>(index) + 1);
    }
    if (outputType != NLX_VIDEO_OUTPUT_STREAM && outputType != NLX_VIDEO_OUTPUT_DISPLAY) {
        NLX_LOG(NLX_LOG_ERROR, L"Invalid output type: %d", outputType);
        m_outputs.erase(m_outputs.begin() + index);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    std::unique_ptr<NLX_DevicePropertiesVideoOutput> created = MakeOutput(outputType);
    if (!created)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // The new output gets a default id for its type and does not inherit that of the replaced
    // item, unlike in SetSource.
    created->AssignDefaultIdAndName(NextFreeOutputIndex(outputType));
    output = created.get();
    m_outputs[index] = std::move(created);
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideo::SetSource(
    int32_t sourceType, uint32_t index, NLX_DevicePropertiesVideoSource*& source,
    std::unique_ptr<NLX_DevicePropertiesVideoSource>& replaced) {
    NLX_LockObject hold(GetLock());
    source = nullptr;
    replaced.reset();
    if (index >= NLX_VIDEO_MAX_SLOTS)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (index < m_sources.size()) {
        auto& slot = m_sources[index];
        if (slot && slot->GetSourceType() == sourceType) {
            source = slot.get();
            SetModified(true);
            return NLX_STATUS_OK;
        }
        replaced = std::move(slot);
    } else {
        m_sources.resize(static_cast<size_t>(index) + 1);
    }
    if (!IsSourceType(sourceType)) {
        NLX_LOG(NLX_LOG_ERROR, L"VideoSource - Invalid source type %d", sourceType);
        m_sources.erase(m_sources.begin() + index);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    std::unique_ptr<NLX_DevicePropertiesVideoSource> created = MakeSource(sourceType);
    if (!created)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // These defaults last only when the slot was null or newly added; a replaced source passes on
    // its own id and name just below. Profiles refer to sources by id, so they need no change.
    created->AssignDefaultIdAndName(NextFreeSourceIndex());
    // the new source takes the old one's place for the profiles that name it
    if (replaced) {
        created->SetId(replaced->GetId());
        created->SetName(replaced->GetName());
    }
    source = created.get();
    m_sources[index] = std::move(created);
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideo::GetOrAddProfile(uint32_t index,
                                                      NLX_DevicePropertiesVideoProfile*& profile) {
    NLX_LockObject hold(GetLock());
    profile = nullptr;
    // An index inside the list returns that slot as it stands. Past the end, a single profile is
    // added however large the gap: with 2 profiles, index 9 adds one and pads nothing.
    if (index < m_profiles.size()) {
        profile = m_profiles[index].get();
        return NLX_STATUS_OK;
    }
    std::unique_ptr<NLX_DevicePropertiesVideoProfile> created(
        new (std::nothrow) NLX_DevicePropertiesVideoProfile());
    if (!created)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    profile = created.get();
    return AddProfile(std::move(created));
}

// Ends in one of three ways: a profile that already names the stream is returned unchanged, an
// empty one is filled in, or a new one is added. An empty id with a null profile means the output
// is no stream or the new profile could not be made.
std::wstring NLX_DevicePropertiesVideo::GetProfileForStream(
    const NLX_DevicePropertiesVideoOutput& output, NLX_DevicePropertiesVideoProfile*& profile) {
    NLX_LockObject hold(GetLock());
    profile = nullptr;
    if (output.GetOutputType() != NLX_VIDEO_OUTPUT_STREAM)
        return std::wstring();
    // The cast is valid only because the output type was tested just above.
    const auto& stream = static_cast<const NLX_DevicePropertiesVideoStreaming&>(output);
    NLX_DevicePropertiesVideoProfile* chosen = nullptr;
    for (const auto& item : m_profiles) {
        if (item && (item->GetEncoderId() == stream.GetId() || IsEmpty(*item))) {
            chosen = item.get();
            break;
        }
    }
    if (!chosen) {
        chosen = AddProfileForStream(stream, false);
        if (!chosen)
            return std::wstring();
    } else if (IsEmpty(*chosen)) {
        std::wstring ptzId;
        NLX_FormatDefaultId(ptzId, L"PtzConfiguration", 0);
        // Only the encoder and PTZ ids are set. The source stays empty, so the profile is not
        // active yet and CountActiveProfiles skips it until someone gives it a source.
        chosen->SetEncoderId(stream.GetId());
        chosen->SetPtzId(ptzId);
    }
    profile = chosen;
    return chosen->GetId();
}

// The argument's id selects the item to overwrite. The stored object is assigned in place and not
// exchanged, so pointers to it handed out earlier stay valid.
NLX_Status NLX_DevicePropertiesVideo::UpdateSource(const NLX_DevicePropertiesVideoSource& source) {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesVideoSource* found = nullptr;
    NLX_Status status = FindSource(source.GetId(), found);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // An edit cannot change a source's type; SetSource does that by building a new object. The
    // check also protects the unchecked casts in AssignAs.
    if (found->GetSourceType() != source.GetSourceType())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    switch (source.GetSourceType()) {
        case NLX_VIDEO_SOURCE_NETWORK:
            // The concrete class has to be named so that its own assignment runs, including the
            // fields that the base class does not know.
            AssignAs<NLX_DevicePropertiesVideoSourceNetwork>(*found, source);
            break;
        case NLX_VIDEO_SOURCE_CAMERA:
            AssignAs<NLX_DevicePropertiesVideoSourceCamera>(*found, source);
            break;
        case NLX_VIDEO_SOURCE_QUAD:
            AssignAs<NLX_DevicePropertiesVideoSourceQuad>(*found, source);
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"VideoSource - Invalid source type %d", source.GetSourceType());
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideo::UpdateOutput(const NLX_DevicePropertiesVideoOutput& output) {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesVideoOutput* found = nullptr;
    NLX_Status status = FindOutput(output.GetId(), found);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Guards the casts below as in UpdateSource, but reports a type mismatch with a different
    // status, NLX_STATUS_INTERNAL_ERROR.
    if (found->GetOutputType() != output.GetOutputType())
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    switch (output.GetOutputType()) {
        case NLX_VIDEO_OUTPUT_STREAM:
            AssignAs<NLX_DevicePropertiesVideoStreaming>(*found, output);
            break;
        case NLX_VIDEO_OUTPUT_DISPLAY:
            AssignAs<NLX_DevicePropertiesVideoDisplay>(*found, output);
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"VideoOutput - Invalid output type %d", output.GetOutputType());
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideo::UpdateProfile(
    const NLX_DevicePropertiesVideoProfile& profile) {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesVideoProfile* found = FindProfile(profile.GetId());
    // Unlike UpdateSource and UpdateOutput, an unknown id is not an error: a blank profile is
    // added first and then assigned from the argument.
    if (!found) {
        std::unique_ptr<NLX_DevicePropertiesVideoProfile> created(
            new (std::nothrow) NLX_DevicePropertiesVideoProfile());
        if (!created)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        found = created.get();
        AddProfile(std::move(created));
    }
    *found = profile;
    return NLX_STATUS_OK;
}

// Stores deep copies, so the caller keeps its own list. That list must not be the one GetProfiles
// returns from this same group, because it is cleared before anything is copied.
NLX_Status NLX_DevicePropertiesVideo::SetProfiles(const Profiles& profiles) {
    NLX_LockObject hold(GetLock());
    m_profiles.clear();
    for (const auto& item : profiles) {
        // Null entries are dropped, which can shift positions: A, null, B is stored as A, B.
        if (!item)
            continue;
        std::unique_ptr<NLX_DevicePropertiesVideoProfile> clone(
            static_cast<NLX_DevicePropertiesVideoProfile*>(item->Clone()));
        // The old profiles are gone by now, so after a failure the group holds just the copies
        // made so far.
        if (!clone)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        m_profiles.push_back(std::move(clone));
    }
    SetModified(true);
    return NLX_STATUS_OK;
}

void NLX_DevicePropertiesVideo::TakeSources(Sources& list) {
    NLX_LockObject hold(GetLock());
    // Items the caller's list held before are destroyed by the assignment. The group's items move
    // over without being copied, so pointers to them stay valid for as long as the caller keeps
    // them.
    list = std::move(m_sources);
    // A moved-from deque is valid but its contents are unspecified; clearing it makes sure the
    // group's list is really empty.
    m_sources.clear();
    SetModified(true);
}

void NLX_DevicePropertiesVideo::TakeOutputs(Outputs& list) {
    NLX_LockObject hold(GetLock());
    list = std::move(m_outputs);
    m_outputs.clear();
    SetModified(true);
}

void NLX_DevicePropertiesVideo::TakeProfiles(Profiles& list) {
    NLX_LockObject hold(GetLock());
    list = std::move(m_profiles);
    m_profiles.clear();
    SetModified(true);
}

// Splits the outputs in one pass and keeps the order on both sides. From stream A, display B,
// null, stream C, taking the streams gives the caller A and C and leaves B and the null entry, so
// the remaining outputs change their indexes.
void NLX_DevicePropertiesVideo::TakeOutputsOfType(Outputs& list, int32_t outputType) {
    NLX_LockObject hold(GetLock());
    // The caller's old items are destroyed first, so the list holds nothing but taken outputs
    // afterwards, or is empty when none has the type.
    list.clear();
    Outputs kept;
    for (auto& item : m_outputs) {
        // The null test has to come first; padded slots have no type and go to the kept side.
        if (item && item->GetOutputType() == outputType)
            list.push_back(std::move(item));
        else
            kept.push_back(std::move(item));
    }
    m_outputs = std::move(kept);
    SetModified(true);
}

void NLX_DevicePropertiesVideo::TakeStreams(Outputs& list) {
    TakeOutputsOfType(list, NLX_VIDEO_OUTPUT_STREAM);
}

void NLX_DevicePropertiesVideo::TakeDisplays(Outputs& list) {
    TakeOutputsOfType(list, NLX_VIDEO_OUTPUT_DISPLAY);
}

NLX_Status NLX_DevicePropertiesVideo::ResetOverlay() {
    NLX_LockObject hold(GetLock());
    // The previous overlay is destroyed even when the new one could not be made, and the group
    // then has none. Pointers obtained earlier from GetOverlay are invalid either way.
    m_overlay = NewOverlay();
    if (!m_overlay)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideo::RemoveOverlay() {
    NLX_LockObject hold(GetLock());
    // GetOverlay returns null from here on until an overlay is created again, and pointers it gave
    // out before no longer hold. Calling this without an overlay does no harm and also returns OK.
    m_overlay.reset();
    return NLX_STATUS_OK;
}
