/*
 * Holds a device's video configuration as owned lists of sources, outputs (streams and displays)
 * and profiles, plus one optional overlay, and turns it into XML and back. Profiles refer to
 * streams and sources by id, so default streams are made before the profiles naming them. Read
 * empties the lists, sends each child element to a reader for its kind and ends with
 * CompleteAfterRead, which fills in what the camera type needs; SetCameraType does similar work
 * for a group without outputs or profiles. Methods holding the group's lock call others that take
 * it too, so it has to allow re-entry.
 */
#include "deviceprops/DevicePropertiesVideo.h"

#include <new>

#include "core/Log.h"

// The entry with the null name and the value -1 ends the table.
const NLX_TokenEntry NLX_VideoAspectRatioNames[] = {
    {L"none", 0, nullptr}, {L"hdtosd43", 1, nullptr}, {nullptr, -1, nullptr}};

const NLX_TokenEntry NLX_VideoBootLogoNames[] = {
    {L"none", 0, nullptr}, {L"logo", 1, nullptr}, {nullptr, -1, nullptr}};

namespace {

// Element ids of NLX_TokenVideo.
enum VideoElement : int32_t {
    kVideo = 0,
    kProfile = 1,
    kDisplay = 2,
    kOverlay = 3,
    kEncoder = 4,
    kCameraSource = 5,
    kNetworkSource = 6,
    kQuadSource = 7,
    // An older form of kEncoder: ReadElement sends both to ReadStream, and this one also yields a
    // profile.
    kStreaming = 8,
    // These three older elements all end up in one display object, through ReadLegacyDisplay.
    kAnalogOutEnabled = 9,
    kAnalogOutputNofM = 10,
    kAnalogOverlay = 11,
    kSnapshotUploadEnabled = 12,
    kSnapshotUploadUrl = 13,
    kAspectRatio = 14,
    kBootLogo = 15,
    // The four option ids from here on must stay consecutive and in this order, because ReadValue
    // uses their distance from kMisbTimestamps as an index into its table of bits.
    kMisbTimestamps = 16,
    kMulticastAlwaysOn = 17,
    kShowBootOverlay = 18,
    kShowVideoLoss = 19,
};

constexpr const wchar_t* kDefaultSnapshotUrl =
    L"ftp:///quillarbor.jpg?freq=PT60S&start=09:00:00&end=17:00:00";

// Bounds the search for a free default index; the NextFree methods return this value itself when 0
// to 255 are all taken.
constexpr uint32_t kMaxDefaultIndex = 256;

// The encoders have no display output.
bool HasNoDisplay(uint32_t type) {
    return type == 28 || type == 31;
}

bool IsTranscoder(uint32_t type) {
    // The same three types get a network source in AddDefaultSource, so the two lists have to be
    // kept in step.
    return type == 25 || type == 30 || type == 33;
}

// The frame rate of an older display element; a pair the rate refuses
// leaves 1/1.
NLX_FrameRate LegacyDisplayRate(int32_t numerator, int32_t denominator) {
    // Starts from the fallback 1/1. Only 0 to 256 over 1 to 256, with the numerator not above the
    // denominator, is tried: 1/2 is passed on, while 3/2 is not and stays 1/1.
    NLX_FrameRate rate(1, 1);
    if (numerator >= 0 && numerator <= 256 && denominator >= 1 && denominator <= 256 &&
        numerator <= denominator) {
        rate.Set(numerator, denominator);
    }
    return rate;
}

// The camera type is set before the caller reads the element into the child, so values from the
// file are applied after it. Null means out of memory.
template <class T>
std::unique_ptr<T> MakeChild(uint32_t cameraType) {
    std::unique_ptr<T> child(new (std::nothrow) T());
    if (child)
        child->SetCameraType(cameraType);
    return child;
}

}  // namespace

// The result may be null, which is why m_overlay is tested where it is used. The group has a
// single overlay, hence the fixed index 0.
std::unique_ptr<NLX_DevicePropertiesVideoOverlay> NLX_DevicePropertiesVideo::NewOverlay() {
    std::unique_ptr<NLX_DevicePropertiesVideoOverlay> overlay(
        new (std::nothrow) NLX_DevicePropertiesVideoOverlay());
    if (overlay)
        overlay->AssignDefaultIdAndName(0);
    return overlay;
}

NLX_DevicePropertiesVideo::NLX_DevicePropertiesVideo()
    : m_overlay(NewOverlay()), m_snapshotUploadUrl(kDefaultSnapshotUrl) {
    // A freshly made group counts as unmodified, so its default URL and overlay are not taken for
    // edits.
    SetModified(false);
}

NLX_DevicePropertiesVideo::~NLX_DevicePropertiesVideo() = default;

NLX_DevicePropertiesVideo& NLX_DevicePropertiesVideo::operator=(
    const NLX_DevicePropertiesVideo& other) {
    NLX_DevicePropertiesBase::operator=(other);
    // Must come before ClearLists, which would empty the source of a self-assignment.
    if (&other == this)
        return *this;
    m_snapshotUploadEnabled = other.m_snapshotUploadEnabled;
    m_snapshotUploadUrl = other.m_snapshotUploadUrl;
    m_aspectRatio = other.m_aspectRatio;
    m_bootLogo = other.m_bootLogo;
    m_options = other.m_options;
    // Pointers obtained earlier from the lookups die here, since the lists own their items.
    ClearLists();
    // Deep-copies one list, skipping null items. Clone is virtual, so a camera source stays a
    // camera source in the mixed list; the cast only restores the list's item type from the base
    // pointer that Clone returns.
    auto copy = [](const auto& from, auto& to) {
        using Item = typename std::decay_t<decltype(to)>::value_type::element_type;
        for (const auto& item : from) {
            if (!item)
                continue;
            std::unique_ptr<Item> clone(static_cast<Item*>(item->Clone()));
            if (!clone)
                return false;
            to.push_back(std::move(clone));
        }
        return true;
    };
    // Stops at the first list that fails: what was copied up to then stays, later lists remain
    // empty and the overlay keeps its old content.
    if (!copy(other.m_sources, m_sources) || !copy(other.m_outputs, m_outputs) ||
        !copy(other.m_profiles, m_profiles)) {
        NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
        return *this;
    }
    if (!other.m_overlay) {
        m_overlay.reset();
        return *this;
    }
    // An existing overlay object is assigned in place, so its address does not change; a new one
    // is made only when there is none.
    if (!m_overlay) {
        m_overlay.reset(new (std::nothrow) NLX_DevicePropertiesVideoOverlay());
        if (!m_overlay) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return *this;
        }
    }
    *m_overlay = *other.m_overlay;
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesVideo::Clone() const {
    auto* copy = new (std::nothrow) NLX_DevicePropertiesVideo();
    if (!copy)
        return nullptr;
    // Locks the group being copied, as the copying of lists and fields in operator= takes no lock
    // of its own. The new object needs none, since nobody else knows it yet.
    NLX_LockObject hold(GetLock());
    *copy = *this;
    return copy;
}

void NLX_DevicePropertiesVideo::ClearLists() {
    m_sources.clear();
    m_outputs.clear();
    m_profiles.clear();
}

// ---- scalar settings

void NLX_DevicePropertiesVideo::SetSnapshotUploadEnabled(bool enabled) {
    m_snapshotUploadEnabled = enabled;
    SetModified(true);
}

// Returns a copy made under the lock, as a reference could be read while SetSnapshotUploadUrl
// replaces the string.
std::wstring NLX_DevicePropertiesVideo::GetSnapshotUploadUrl() const {
    NLX_LockObject hold(GetLock());
    return m_snapshotUploadUrl;
}

void NLX_DevicePropertiesVideo::SetSnapshotUploadUrl(const std::wstring& url) {
    SetModified(true);
    NLX_LockObject hold(GetLock());
    m_snapshotUploadUrl = url;
}

void NLX_DevicePropertiesVideo::SetAspectRatioConversion(int32_t value) {
    m_aspectRatio = value;
    SetModified(true);
}

void NLX_DevicePropertiesVideo::SetBootLogo(int32_t value) {
    m_bootLogo = value;
    SetModified(true);
}

void NLX_DevicePropertiesVideo::SetOption(uint32_t bit, bool on) {
    // bit is a mask, not a position; the other options keep their values.
    m_options = on ? (m_options | bit) : (m_options & ~bit);
    SetModified(true);
}

bool NLX_DevicePropertiesVideo::IsModified(bool recursive) const {
    // Asks only for the group's own flag; the recursive search below covers the children and stops
    // at the first modified one.
    if (NLX_DevicePropertiesBase::IsModified(false))
        return true;
    if (!recursive)
        return false;
    auto any = [](const auto& list) {
        for (const auto& item : list) {
            if (item && item->IsModified(true))
                return true;
        }
        return false;
    };
    if (any(m_sources) || any(m_outputs) || any(m_profiles))
        return true;
    return m_overlay && m_overlay->IsModified(true);
}

// ---- lookups

NLX_Status NLX_DevicePropertiesVideo::FindSource(const std::wstring& id,
                                                 NLX_DevicePropertiesVideoSource*& source) const {
    // Null items are skipped, and with duplicate ids the first one wins. The pointer handed out
    // stays owned by the list and is good only until the list is cleared or assigned.
    NLX_LockObject hold(GetLock());
    for (const auto& item : m_sources) {
        if (item && item->GetId() == id) {
            source = item.get();
            return NLX_STATUS_OK;
        }
    }
    source = nullptr;
    return NLX_STATUS_NOT_FOUND;
}

NLX_Status NLX_DevicePropertiesVideo::FindOutput(const std::wstring& id,
                                                 NLX_DevicePropertiesVideoOutput*& output) const {
    NLX_LockObject hold(GetLock());
    for (const auto& item : m_outputs) {
        if (item && item->GetId() == id) {
            output = item.get();
            return NLX_STATUS_OK;
        }
    }
    output = nullptr;
    return NLX_STATUS_NOT_FOUND;
}

NLX_DevicePropertiesVideoStreaming* NLX_DevicePropertiesVideo::FindStream(
    const std::wstring& id) const {
    NLX_LockObject hold(GetLock());
    for (const auto& item : m_outputs) {
        // The type is checked before the cast, so an id that belongs to a display gives null.
        if (item && item->GetOutputType() == NLX_VIDEO_OUTPUT_STREAM && item->GetId() == id)
            return static_cast<NLX_DevicePropertiesVideoStreaming*>(item.get());
    }
    return nullptr;
}

NLX_DevicePropertiesVideoProfile* NLX_DevicePropertiesVideo::FindProfile(
    const std::wstring& id) const {
    NLX_LockObject hold(GetLock());
    for (const auto& item : m_profiles) {
        if (item && item->GetId() == id)
            return item.get();
    }
    return nullptr;
}

// Counts only the streams: the type test comes before count++, so other outputs do not use up an
// index. With a display, stream A and stream B in the list, index 1 gives B.
NLX_DevicePropertiesVideoStreaming* NLX_DevicePropertiesVideo::GetStream(uint32_t index) const {
    NLX_LockObject hold(GetLock());
    uint32_t count = 0;
    for (const auto& item : m_outputs) {
        if (item && item->GetOutputType() == NLX_VIDEO_OUTPUT_STREAM && count++ == index)
            return static_cast<NLX_DevicePropertiesVideoStreaming*>(item.get());
    }
    return nullptr;
}

// -1 stands for no current stream and gives the last one; with no streams that is 0 - 1, again -1.
// With three streams, 2 gives 1, 0 gives -1, and 3, one past the end, still gives 2.
int32_t NLX_DevicePropertiesVideo::GetPreviousStreamIndex(int32_t index) const {
    NLX_LockObject hold(GetLock());
    const int32_t count = static_cast<int32_t>(CountOutputsOfType(NLX_VIDEO_OUTPUT_STREAM));
    if (index == -1)
        return count - 1;
    return index > 0 && index <= count ? index - 1 : -1;
}

// Goes forwards without wrapping round: with three streams, -1 gives 0, 1 gives 2 and 2 gives -1.
int32_t NLX_DevicePropertiesVideo::GetNextStreamIndex(int32_t index) const {
    NLX_LockObject hold(GetLock());
    const int32_t count = static_cast<int32_t>(CountOutputsOfType(NLX_VIDEO_OUTPUT_STREAM));
    if (index == -1)
        return count > 0 ? 0 : -1;
    return index >= 0 && index + 1 < count ? index + 1 : -1;
}

// The first display in the list counts as the display; further ones are not reached through here.
NLX_DevicePropertiesVideoDisplay* NLX_DevicePropertiesVideo::GetDisplay() const {
    NLX_LockObject hold(GetLock());
    for (const auto& item : m_outputs) {
        if (item && item->GetOutputType() == NLX_VIDEO_OUTPUT_DISPLAY)
            return static_cast<NLX_DevicePropertiesVideoDisplay*>(item.get());
    }
    return nullptr;
}

NLX_DevicePropertiesVideoStreaming* NLX_DevicePropertiesVideo::FindStreamByCodec(
    int32_t codec) const {
    // Held over the whole loop, which keeps the indexes stable between the GetStream calls.
    NLX_LockObject hold(GetLock());
    for (uint32_t i = 0;; ++i) {
        NLX_DevicePropertiesVideoStreaming* stream = GetStream(i);
        // One return serves both endings: the matching stream, or the null that GetStream gives
        // past the last one.
        if (!stream || stream->GetVideoCodec() == codec)
            return stream;
    }
}

// Tries the default ids in order and returns the first index not in use, so gaps are filled: with
// 0 and 2 taken the result is 1. Ids are compared, not list positions.
uint32_t NLX_DevicePropertiesVideo::NextFreeSourceIndex() const {
    NLX_LockObject hold(GetLock());
    std::wstring id;
    NLX_DevicePropertiesVideoSource* found = nullptr;
    for (uint32_t i = 0; i < kMaxDefaultIndex; ++i) {
        NLX_FormatDefaultId(id, L"VideoSource", i);
        if (FindSource(id, found) != NLX_STATUS_OK)
            return i;
    }
    return kMaxDefaultIndex;
}

// Streams and displays are numbered separately, each under its own prefix, though they share one
// list. An unknown type is logged and gives 0.
uint32_t NLX_DevicePropertiesVideo::NextFreeOutputIndex(int32_t outputType) const {
    const wchar_t* prefix = outputType == NLX_VIDEO_OUTPUT_STREAM    ? L"VideoEncoder"
                            : outputType == NLX_VIDEO_OUTPUT_DISPLAY ? L"VideoDisplay"
                                                                     : nullptr;
    if (!prefix) {
        NLX_LOG(NLX_LOG_ERROR, L"VideoOutput - Invalid output type %d", outputType);
        NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
        return 0;
    }
    NLX_LockObject hold(GetLock());
    std::wstring id;
    NLX_DevicePropertiesVideoOutput* found = nullptr;
    for (uint32_t i = 0; i < kMaxDefaultIndex; ++i) {
        NLX_FormatDefaultId(id, prefix, i);
        if (FindOutput(id, found) != NLX_STATUS_OK)
            return i;
    }
    return kMaxDefaultIndex;
}

// Profiles use the prefix "VideoStream" in their default ids, while the streams themselves use
// "VideoEncoder".
uint32_t NLX_DevicePropertiesVideo::NextFreeProfileIndex() const {
    NLX_LockObject hold(GetLock());
    std::wstring id;
    for (uint32_t i = 0; i < kMaxDefaultIndex; ++i) {
        NLX_FormatDefaultId(id, L"VideoStream", i);
        if (!FindProfile(id))
            return i;
    }
    return kMaxDefaultIndex;
}

// ---- creators of the defaults

NLX_Status NLX_DevicePropertiesVideo::GetOrAddDisplay(NLX_DevicePropertiesVideoDisplay*& display) {
    NLX_LockObject hold(GetLock());
    display = GetDisplay();
    if (!display) {
        std::unique_ptr<NLX_DevicePropertiesVideoDisplay> created(
            new (std::nothrow) NLX_DevicePropertiesVideoDisplay());
        if (!created)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        created->AssignDefaultIdAndName(0);
        display = created.get();
        m_outputs.push_back(std::move(created));
    }
    // Marked even when the display was already there. Callers that only complete a configuration
    // therefore clear the flag again, on the display and on the group.
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideo::AddStream(int32_t codec,
                                                NLX_DevicePropertiesVideoStreaming*& stream) {
    NLX_LockObject hold(GetLock());
    stream = nullptr;
    std::unique_ptr<NLX_DevicePropertiesVideoStreaming> created(
        new (std::nothrow) NLX_DevicePropertiesVideoStreaming());
    if (!created)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    created->SetVideoCodec(codec);
    // The index is worked out before the stream joins the list, so its own id cannot count as
    // taken.
    created->AssignDefaultIdAndName(NextFreeOutputIndex(NLX_VIDEO_OUTPUT_STREAM));
    stream = created.get();
    m_outputs.push_back(std::move(created));
    SetModified(true);
    return NLX_STATUS_OK;
}

// Searches by codec alone, so it never makes a second stream of the same codec; AddStream does
// that.
NLX_Status NLX_DevicePropertiesVideo::GetOrAddStreamByCodec(
    int32_t codec, NLX_DevicePropertiesVideoStreaming*& stream) {
    NLX_LockObject hold(GetLock());
    stream = FindStreamByCodec(codec);
    if (!stream) {
        NLX_Status status = AddStream(codec, stream);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    SetModified(true);
    return NLX_STATUS_OK;
}

// Takes ownership of a profile that must not be null, and finds its index before appending it.
NLX_Status NLX_DevicePropertiesVideo::AddProfile(
    std::unique_ptr<NLX_DevicePropertiesVideoProfile> profile) {
    NLX_LockObject hold(GetLock());
    profile->AssignDefaultIdAndName(NextFreeProfileIndex());
    m_profiles.push_back(std::move(profile));
    SetModified(true);
    return NLX_STATUS_OK;
}

// Ties a stream to a profile by id. A profile whose source, encoder and PTZ ids are all empty is
// filled in before a new one is made; once filled it no longer qualifies, because the PTZ id is
// set in every case.
NLX_DevicePropertiesVideoProfile* NLX_DevicePropertiesVideo::AddProfileForStream(
    const NLX_DevicePropertiesVideoStreaming& stream, bool withSource) {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    for (const auto& item : m_profiles) {
        if (item && item->GetSourceId().empty() && item->GetEncoderId().empty() &&
            item->GetPtzId().empty()) {
            profile = item.get();
            break;
        }
    }
    if (!profile) {
        std::unique_ptr<NLX_DevicePropertiesVideoProfile> created(
            new (std::nothrow) NLX_DevicePropertiesVideoProfile());
        if (!created) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return nullptr;
        }
        // Kept because AddProfile takes the profile away. The status of that call needs no check,
        // since it returns only NLX_STATUS_OK.
        profile = created.get();
        AddProfile(std::move(created));
    }
    std::wstring sourceId;
    // Without a source yet, the default id of index 0 is used. Both SetCameraType and
    // CompleteAfterRead make profiles before they add the default source, which is numbered 0 as
    // well.
    if (!m_sources.empty() && m_sources.front())
        sourceId = m_sources.front()->GetId();
    else
        NLX_FormatDefaultId(sourceId, L"VideoSource", 0);
    std::wstring ptzId;
    NLX_FormatDefaultId(ptzId, L"PtzConfiguration", 0);
    profile->SetEncoderId(stream.GetId());
    if (withSource)
        profile->SetSourceId(sourceId);
    profile->SetPtzId(ptzId);
    // Clears only the profile's flag; AddProfile may have marked the group, and that is left to
    // the callers.
    profile->SetModified(false);
    return profile;
}

NLX_Status NLX_DevicePropertiesVideo::CreateDefaultProfiles() {
    NLX_LockObject hold(GetLock());
    // Even a single existing profile keeps all the defaults away.
    if (!m_profiles.empty())
        return NLX_STATUS_OK;
    const uint32_t type = GetCameraType();
    for (uint32_t i = 0; i < 3; ++i) {
        NLX_DevicePropertiesVideoStreaming* stream = GetStream(i);
        if (!stream)
            continue;
        // Decides which of the first three streams are joined to the source. Types 28 and 31 get
        // it for streams 0 and 1, other types for stream 0 only; the remaining profiles carry no
        // source id.
        const bool withSource = HasNoDisplay(type) ? i < 2 : i == 0;
        if (!AddProfileForStream(*stream, withSource))
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    SetModified(true);
    return NLX_STATUS_OK;
}

// Adds a source only for the types listed and succeeds without one for others. It does not look
// for existing sources, so callers test m_sources first. The group's modified flag is not raised.
NLX_Status NLX_DevicePropertiesVideo::AddDefaultSource(uint32_t cameraType) {
    std::unique_ptr<NLX_DevicePropertiesVideoSource> source;
    switch (cameraType) {
        case 6:
        case 9:
        case 10:
        case 12:
        case 28:
        case 31:
            source.reset(new (std::nothrow) NLX_DevicePropertiesVideoSourceCamera());
            break;
        case 25:
        case 30:
        case 33:
            source.reset(new (std::nothrow) NLX_DevicePropertiesVideoSourceNetwork());
            break;
        default:
            return NLX_STATUS_OK;
    }
    if (!source)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    source->SetCameraType(cameraType);
    source->AssignDefaultIdAndName(0);
    if (source->GetSourceType() == NLX_VIDEO_SOURCE_CAMERA)
        source->SetName(cameraType == 10 ? L"External Camera" : L"Integrated Camera");
    source->SetModified(false);
    NLX_LockObject hold(GetLock());
    m_sources.push_back(std::move(source));
    return NLX_STATUS_OK;
}

// ---- camera type

void NLX_DevicePropertiesVideo::CreateTypeStreams(uint32_t type,
                                                  NLX_DevicePropertiesVideoStreaming*& typed) {
    // With another set, a new stream is added even if one of that codec exists; otherwise an
    // existing one is returned. A failure gives null, leaves that stream out and lets the rest go
    // on.
    auto add = [&](int32_t codec, bool another) {
        NLX_DevicePropertiesVideoStreaming* stream = nullptr;
        const NLX_Status status =
            another ? AddStream(codec, stream) : GetOrAddStreamByCodec(codec, stream);
        if (status != NLX_STATUS_OK)
            return static_cast<NLX_DevicePropertiesVideoStreaming*>(nullptr);
        stream->SetModified(false);
        return stream;
    };
    if (HasNoDisplay(type)) {
        // The order of the calls fixes the stream indexes that CreateDefaultProfiles goes by:
        // H.265 is 0, H.264 is 1 and MJPEG is 2, so the first two get a source.
        add(NLX_VIDEO_CODEC_H265, false);
        NLX_DevicePropertiesVideoStreaming* h264 = add(NLX_VIDEO_CODEC_H264, false);
        if (h264) {
            // The camera type comes first and the settings after it. Returning the stream through
            // typed makes SetCameraType leave it out of its pass over the outputs, which would
            // otherwise follow these settings.
            h264->SetCameraType(type);
            h264->SetResolution(5);  // 1280 x 720
            h264->SetBitRate(2000);
            if (type == 31)
                h264->SetFrameRate(NLX_FrameRate(30, 60));
            h264->SetModified(false);
            typed = h264;
        }
        add(NLX_VIDEO_CODEC_MJPEG, false);
    } else if (IsTranscoder(type)) {
        add(NLX_VIDEO_CODEC_H265, false);
        // Has to force a new stream, since looking up H.265 would just return the one added before
        // it.
        add(NLX_VIDEO_CODEC_H265, true);
    } else {
        add(NLX_VIDEO_CODEC_H264, false);
        add(NLX_VIDEO_CODEC_MJPEG, false);
    }
}

// The order of the steps matters. Streams come first because the profiles name them, and the
// display comes after the streams, as a display in the list would make m_outputs non-empty and
// keep them from being created.
void NLX_DevicePropertiesVideo::SetCameraType(uint32_t type) {
    NLX_DevicePropertiesBase::SetCameraType(type);
    NLX_DevicePropertiesVideoStreaming* typed = nullptr;
    if (m_outputs.empty()) {
        CreateTypeStreams(type, typed);
        // Creating defaults marks the group modified; clearing the flag after each step keeps them
        // from counting as edits in the IsModified test that decides on the default source.
        SetModified(false);
    }
    if (m_profiles.empty()) {
        CreateDefaultProfiles();
        SetModified(false);
    }
    if (!HasNoDisplay(type) && !GetDisplay()) {
        NLX_DevicePropertiesVideoDisplay* display = nullptr;
        if (GetOrAddDisplay(display) == NLX_STATUS_OK)
            display->SetModified(false);
        SetModified(false);
    }
    // a group already edited gets no default source
    if (!IsModified(true) && m_sources.empty())
        AddDefaultSource(type);
    if (m_overlay)
        m_overlay->SetCameraType(type);
    for (auto& output : m_outputs) {
        // Skips the stream that CreateTypeStreams has already given its type and settings.
        if (output && output.get() != typed)
            output->SetCameraType(type);
    }
    for (auto& profile : m_profiles) {
        if (profile)
            profile->SetCameraType(type);
    }
}

// ---- reading

NLX_Status NLX_DevicePropertiesVideo::Read(NLX_XmlReader& reader, NLX_Token& start) {
    ClearLists();
    // WriteValues leaves these out at their defaults, so an absent element has to mean the
    // default; without the reset a value from before the read would survive.
    m_aspectRatio = 0;
    m_bootLogo = 1;
    m_options = NLX_VIDEO_OPTIONS_DEFAULT;
    NLX_Status status = ReadAttributes(start);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_TokenVideo token;
    status = NLX_ReadValueChildren(reader, start, token,
                                   [&](NLX_Token& child) { return ReadElement(reader, child); });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Runs only after all children were read, because it judges what the file did not supply. A
    // failed read returns earlier, with the items read so far still in the lists.
    CompleteAfterRead();
    return NLX_STATUS_OK;
}

// Each group element goes to an object of its kind, which reads itself; anything not listed goes
// to ReadValue, which refuses unknown ids.
NLX_Status NLX_DevicePropertiesVideo::ReadElement(NLX_XmlReader& reader, NLX_Token& child) {
    NLX_Status status = NLX_STATUS_OK;
    switch (child.Id()) {
        case kProfile: {
            auto profile = MakeChild<NLX_DevicePropertiesVideoProfile>(GetCameraType());
            if (!profile)
                return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
            status = profile->Read(reader, child);
            if (status == NLX_STATUS_OK)
                status = AddProfile(std::move(profile));
            break;
        }
        case kDisplay: {
            auto display = MakeChild<NLX_DevicePropertiesVideoDisplay>(GetCameraType());
            if (!display)
                return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
            status = display->Read(reader, child);
            if (status == NLX_STATUS_OK) {
                display->AssignDefaultIdAndName(NextFreeOutputIndex(NLX_VIDEO_OUTPUT_DISPLAY));
                m_outputs.push_back(std::move(display));
            }
            break;
        }
        case kEncoder:
        case kStreaming:
            status = ReadStream(reader, child, child.Id() == kStreaming);
            break;
        case kCameraSource:
        case kNetworkSource:
        case kQuadSource:
            status = ReadSource(reader, child);
            break;
        case kOverlay:
            status = ReadOverlay(reader, child);
            break;
        case kAnalogOutEnabled:
        case kAnalogOutputNofM:
        case kAnalogOverlay:
            status = ReadLegacyDisplay(reader, child);
            break;
        default:
            status = ReadValue(reader, child);
            break;
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// In the older form the stream's own enabled state decides whether its profile gets a source: a
// disabled one is given a profile with encoder and PTZ ids only.
NLX_Status NLX_DevicePropertiesVideo::ReadStream(NLX_XmlReader& reader, NLX_Token& child,
                                                 bool legacy) {
    auto stream = MakeChild<NLX_DevicePropertiesVideoStreaming>(GetCameraType());
    if (!stream)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = stream->Read(reader, child);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    stream->AssignDefaultIdAndName(NextFreeOutputIndex(NLX_VIDEO_OUTPUT_STREAM));
    // The reference outlives the move, since the list takes over the pointer and the stream stays
    // where it is.
    NLX_DevicePropertiesVideoStreaming& added = *stream;
    m_outputs.push_back(std::move(stream));
    // an older "streaming" element stands for a stream and its profile
    if (legacy && !AddProfileForStream(added, added.IsEnabled()))
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideo::ReadSource(NLX_XmlReader& reader, NLX_Token& child) {
    std::unique_ptr<NLX_DevicePropertiesVideoSource> source;
    // Any id but the camera and network ones means a quad source here; ReadElement passes in just
    // these three.
    if (child.Id() == kCameraSource)
        source = MakeChild<NLX_DevicePropertiesVideoSourceCamera>(GetCameraType());
    else if (child.Id() == kNetworkSource)
        source = MakeChild<NLX_DevicePropertiesVideoSourceNetwork>(GetCameraType());
    else
        source = MakeChild<NLX_DevicePropertiesVideoSourceQuad>(GetCameraType());
    if (!source)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = source->Read(reader, child);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    source->AssignDefaultIdAndName(NextFreeSourceIndex());
    m_sources.push_back(std::move(source));
    return NLX_STATUS_OK;
}

// A group without an overlay group (it was removed) gets a new one for the
// element, so that nothing read is lost or misread.
NLX_Status NLX_DevicePropertiesVideo::ReadOverlay(NLX_XmlReader& reader, NLX_Token& child) {
    if (!m_overlay) {
        m_overlay = NewOverlay();
        if (!m_overlay)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        m_overlay->SetCameraType(GetCameraType());
    }
    // Reads into the object already present, so a second overlay element does not make another
    // overlay.
    NLX_Status status = m_overlay->Read(reader, child);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_overlay->AssignDefaultIdAndName(0);
    return NLX_STATUS_OK;
}

// The display settings of older configurations, each in its own element.
NLX_Status NLX_DevicePropertiesVideo::ReadLegacyDisplay(NLX_XmlReader& reader, NLX_Token& child) {
    NLX_DevicePropertiesVideoDisplay* display = nullptr;
    // Gives the same display for each of these elements, so their settings come together on one
    // object.
    NLX_Status status = GetOrAddDisplay(display);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    display->SetCameraType(GetCameraType());
    display->AssignDefaultIdAndName(NextFreeOutputIndex(NLX_VIDEO_OUTPUT_DISPLAY));
    if (child.Id() == kAnalogOverlay) {
        display->SetOverlayMode(child.GetTextEnum(NLX_VideoOverlayModeNames));
    } else {
        // A plain switch becomes a rate: true gives 1/1 and false 0/1. For kAnalogOutputNofM the
        // pair in the text replaces this one, so 1 and 2 give 1/2.
        NLX_Point pair{child.IsTextTrue() ? 1 : 0, 1};
        if (child.Id() == kAnalogOutputNofM) {
            status = child.GetTextPoint(pair);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
        }
        const NLX_FrameRate rate = LegacyDisplayRate(pair.x, pair.y);
        display->SetFrameRate(rate);
        // a display switched off shows no source
        if (rate.GetNumerator() == 0)
            display->SetSourceId(L"");
    }
    // These elements hold only text, taken from the token here, so the end element is consumed
    // here too.
    status = child.ReadEndElement(reader);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideo::ReadValue(NLX_XmlReader& reader, NLX_Token& child) {
    switch (child.Id()) {
        case kSnapshotUploadEnabled:
            m_snapshotUploadEnabled = child.IsTextTrue();
            break;
        case kSnapshotUploadUrl:
            m_snapshotUploadUrl = child.Text();
            break;
        case kAspectRatio:
            m_aspectRatio = child.GetTextEnum(NLX_VideoAspectRatioNames);
            break;
        case kBootLogo:
            m_bootLogo = child.GetTextEnum(NLX_VideoBootLogoNames);
            break;
        case kMisbTimestamps:
        case kMulticastAlwaysOn:
        case kShowBootOverlay:
        case kShowVideoLoss: {
            static constexpr uint32_t kBits[] = {
                NLX_VIDEO_OPTION_MISB0604_TIMESTAMPS, NLX_VIDEO_OPTION_MULTICAST_ALWAYS_ON,
                NLX_VIDEO_OPTION_SHOW_BOOT_OVERLAY, NLX_VIDEO_OPTION_SHOW_VIDEO_LOSS};
            // The distance between ids gives the table position: kShowBootOverlay is 18 - 16 = 2,
            // the boot overlay bit. False has to clear the bit, because the read starts from the
            // default options and not from zero bits.
            const uint32_t bit = kBits[child.Id() - kMisbTimestamps];
            m_options = child.IsTextTrue() ? (m_options | bit) : (m_options & ~bit);
            break;
        }
        default:
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    NLX_Status status = child.ReadEndElement(reader);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// Gives a configuration read from a file the display, streams, profiles and
// source that the camera type needs.
void NLX_DevicePropertiesVideo::CompleteAfterRead() {
    const uint32_t type = GetCameraType();
    bool displayCreated = false;
    // At least one profile and one stream of these codecs make a file complete; H.265 alone is
    // enough, and then no H.264 or MJPEG stream is added.
    const bool complete =
        !m_profiles.empty() && !m_outputs.empty() &&
        (FindStreamByCodec(NLX_VIDEO_CODEC_H264) || FindStreamByCodec(NLX_VIDEO_CODEC_H265) ||
         FindStreamByCodec(NLX_VIDEO_CODEC_MJPEG));
    if (!complete) {
        NLX_DevicePropertiesVideoDisplay* display = nullptr;
        if (!HasNoDisplay(type) && !GetDisplay() && GetOrAddDisplay(display) == NLX_STATUS_OK) {
            display->SetModified(false);
            displayCreated = true;
            display->AssignDefaultIdAndName(NextFreeOutputIndex(NLX_VIDEO_OUTPUT_DISPLAY));
        }
        // Each codec is added only if missing, and before the profiles that refer to the streams.
        // A file with a profile but no stream gets both streams and keeps its profiles, since
        // CreateDefaultProfiles then does nothing.
        for (int32_t codec : {NLX_VIDEO_CODEC_H264, NLX_VIDEO_CODEC_MJPEG}) {
            NLX_DevicePropertiesVideoStreaming* stream = nullptr;
            if (!FindStreamByCodec(codec) &&
                GetOrAddStreamByCodec(codec, stream) == NLX_STATUS_OK) {
                stream->SetModified(false);
            }
        }
        CreateDefaultProfiles();
    }
    // Comes before the display step, which needs the id of the first source.
    if (m_sources.empty())
        AddDefaultSource(type);
    NLX_DevicePropertiesVideoDisplay* display = GetDisplay();
    // An enabled display is pointed at the first source, whatever source id it had. One created
    // above gets it without being asked whether it is enabled, and an older one that is not
    // enabled is left alone.
    if (display && (display->IsEnabled() || displayCreated)) {
        std::wstring sourceId;
        if (!m_sources.empty() && m_sources.front())
            sourceId = m_sources.front()->GetId();
        else
            NLX_FormatDefaultId(sourceId, L"VideoSource", 0);
        display->SetSourceId(sourceId);
        display->SetModified(false);
    }
    // The helpers above mark the group modified while filling it in; a group just read counts as
    // unmodified.
    SetModified(false);
}

// ---- writing

NLX_Status NLX_DevicePropertiesVideo::Write(NLX_XmlWriter& writer) {
    NLX_TokenVideo token;
    NLX_Status status = WriteElement(token, kVideo, writer);
    if (status == NLX_STATUS_OK)
        status = WriteValues(token);
    if (status == NLX_STATUS_OK)
        status = WriteChildren(writer);
    if (status == NLX_STATUS_OK && m_overlay)
        status = m_overlay->Write(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Clears the group's own flag; what IsModified(true) then answers also depends on the
    // children. A failed write returns above and does not touch it.
    SetModified(false);
    return NLX_STATUS_OK;
}

// Values at their defaults are left out, the upload flag excepted.
NLX_Status NLX_DevicePropertiesVideo::WriteValues(NLX_Token& token) {
    NLX_Status status = NLX_STATUS_OK;
    // Once an element fails, later ones are not written and the first error is kept.
    auto put = [&](NLX_Token& element) {
        if (status == NLX_STATUS_OK)
            status = NLX_WriteValueElement(element);
    };
    put(token.SetElementBool(kSnapshotUploadEnabled, m_snapshotUploadEnabled));
    if (!m_snapshotUploadUrl.empty())
        put(token.SetElementString(kSnapshotUploadUrl, m_snapshotUploadUrl));
    // -1 is the value of the name table's closing entry and has no name to write, so it is left
    // out like the default 0.
    if (m_aspectRatio != 0 && m_aspectRatio != -1)
        put(token.SetElementEnum(kAspectRatio, m_aspectRatio, NLX_VideoAspectRatioNames));
    if (m_bootLogo != 1 && m_bootLogo != -1)
        put(token.SetElementEnum(kBootLogo, m_bootLogo, NLX_VideoBootLogoNames));
    // These tests mirror NLX_VIDEO_OPTIONS_DEFAULT, which Read starts from: the timestamps are
    // written only when on, the other three only when off. A changed default has to be followed
    // here.
    if (GetMisbTimestamps())
        put(token.SetElementBool(kMisbTimestamps, true));
    if (!GetMulticastAlwaysOn())
        put(token.SetElementBool(kMulticastAlwaysOn, false));
    if (!GetShowBootOverlay())
        put(token.SetElementBool(kShowBootOverlay, false));
    if (!GetShowVideoLoss())
        put(token.SetElementBool(kShowVideoLoss, false));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideo::WriteChildren(NLX_XmlWriter& writer) {
    // Null items are skipped, and the first failure ends the list and, through the status tests
    // below, the lists after it.
    auto write = [&writer](auto& list) {
        for (auto& item : list) {
            if (!item)
                continue;
            NLX_Status status = item->Write(writer);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
        }
        return NLX_STATUS_OK;
    };
    NLX_Status status = write(m_sources);
    if (status == NLX_STATUS_OK)
        status = write(m_outputs);
    if (status == NLX_STATUS_OK)
        status = write(m_profiles);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}
