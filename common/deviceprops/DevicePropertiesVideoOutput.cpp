/*
 * Keeps the settings of video outputs and profiles in memory and moves them to and from XML
 * through token objects. The setters store a value and mark the object modified, while Read and
 * Write clear that mark only once the whole element has gone through. Frame rates take one path:
 * the legacy code and the "n,m" pair both end in SetFrameRate, which clamps and checks before
 * storing. The display builds on the output's shared read and write helpers, whereas the profile
 * derives straight from the base and holds nothing but four ids.
 */
#include "deviceprops/DevicePropertiesVideoOutput.h"

#include <algorithm>
#include <new>

#include "video/VideoResolution.h"

// The numbers are the ids that GetResolutionSize hands to NLX_VideoResolution::SetFromId, so they
// must stay in step with that class. Entry order is free, but the null entry has to stay last: it
// ends the table and carries the no-match value.
const NLX_TokenEntry NLX_VideoResolutionNames[] = {
    {L"3840x2160", 9, nullptr}, {L"1920x1080", 4, nullptr}, {L"1280x720", 5, nullptr},
    {L"720x480", 0, nullptr},   {L"640x480", 1, nullptr},   {L"640x240", 2, nullptr},
    {L"352x240", 7, nullptr},   {L"320x240", 3, nullptr},   {L"704x240", 6, nullptr},
    {L"704x480", 8, nullptr},   {nullptr, -1, nullptr},
};

const NLX_TokenEntry NLX_VideoOverlayModeNames[] = {
    {L"on", 1, nullptr}, {L"off", 0, nullptr}, {nullptr, -1, nullptr}};

// The values are indexes into kFrames of NLX_LegacyFrameRateFrames, so both lists must change
// together: L"8" gives 3, and kFrames[3] is 8.
const NLX_TokenEntry NLX_VideoLegacyFrameRateNames[] = {
    {L"1", 0, nullptr},  {L"2", 1, nullptr},  {L"4", 2, nullptr},     {L"8", 3, nullptr},
    {L"15", 4, nullptr}, {L"30", 5, nullptr}, {nullptr, -1, nullptr},
};

// The no-match value here is 0 rather than -1, which works because the real codes start at 1.
const NLX_TokenEntry NLX_VideoCodecNames[] = {
    {L"H264", 2, nullptr}, {L"MJPEG", 3, nullptr}, {L"MPEG4", 1, nullptr},
    {L"H265", 4, nullptr}, {L"MPEG2", 5, nullptr}, {nullptr, 0, nullptr},
};

int32_t NLX_LegacyFrameRateFrames(int32_t code) {
    static constexpr int32_t kFrames[] = {1, 2, 4, 8, 15, 30};
    // -1 is what the name table yields for an unknown text, so an unreadable legacy rate counts as
    // the full 30 frames and is not traced as an error.
    if (code == -1)
        return 30;
    // The bound 5 is the last index of kFrames and must grow with it. The -1 returned here is a
    // failure mark, not a frame count.
    if (code < 0 || code > 5) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return -1;
    }
    return kFrames[code];
}

namespace {

// NLX_FrameRate::Set without its trace: a refused pair is an expected input.
void SetIfValid(NLX_FrameRate& rate, int32_t numerator, int32_t denominator) {
    // Zero is allowed as numerator but not as denominator, and the rate may not exceed 1. So 15/30
    // and 30/30 pass, while 30/15 leaves the rate untouched.
    if (numerator >= 0 && numerator <= 256 && denominator >= 1 && denominator <= 256 &&
        numerator <= denominator) {
        rate.Set(numerator, denominator);
    }
}

}  // namespace

// ---- output

NLX_DevicePropertiesVideoOutput& NLX_DevicePropertiesVideoOutput::operator=(
    const NLX_DevicePropertiesVideoOutput& other) {
    // The copy takes over the base part first, then the output's own fields. A new member must be
    // added here as well, because the copy constructor also works through this operator.
    if (&other != this) {
        NLX_DevicePropertiesBase::operator=(other);
        m_resolution = other.m_resolution;
        m_frameRate = other.m_frameRate;
        m_overlayMode = other.m_overlayMode;
        m_overlayFlags = other.m_overlayFlags;
    }
    return *this;
}

void NLX_DevicePropertiesVideoOutput::SetResolution(int32_t code) {
    m_resolution = code;
    SetModified(true);
}

void NLX_DevicePropertiesVideoOutput::SetOverlayMode(int32_t mode) {
    m_overlayMode = mode;
    SetModified(true);
}

void NLX_DevicePropertiesVideoOutput::SetOverlayFlags(const std::vector<uint32_t>& flags) {
    m_overlayFlags = flags;
    SetModified(true);
}

void NLX_DevicePropertiesVideoOutput::SetFrameRate(const NLX_FrameRate& rate) {
    // Clamping comes before the check, so a 0 numerator is raised rather than refused: 0/30
    // becomes 1/30, and 300/300 becomes 256/256. Only a numerator still above the denominator,
    // such as 30/15, is turned away.
    SetIfValid(m_frameRate, std::clamp(rate.GetNumerator(), 1, 256),
               std::clamp(rate.GetDenominator(), 1, 256));
    SetModified(true);
}

void NLX_DevicePropertiesVideoOutput::GetResolutionSize(int32_t& width, int32_t& height) const {
    NLX_VideoResolution resolution;
    // An unknown code is not an error for the caller, who has to test for a zero size before
    // dividing by it.
    if (resolution.SetFromId(m_resolution) != NLX_STATUS_OK) {
        width = height = 0;
        return;
    }
    width = resolution.GetWidth();
    height = resolution.GetHeight();
}

NLX_Status NLX_DevicePropertiesVideoOutput::ReadFrameRateNofM(const NLX_Token& token) {
    NLX_Point pair;
    NLX_Status status = token.GetTextPoint(pair);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Starting from 1/1 means a refused pair resets the output to the full rate instead of keeping
    // its earlier one: "30,15" ends as 1/1, "10,30" as 10/30.
    NLX_FrameRate rate(1, 1);
    SetIfValid(rate, pair.x, pair.y);
    SetFrameRate(rate);
    return NLX_STATUS_OK;
}

void NLX_DevicePropertiesVideoOutput::ApplyLegacyFrameRate(int32_t code) {
    const int32_t frames = NLX_LegacyFrameRateFrames(code);
    // Legacy codes count frames out of 30, so code 2 becomes 4/30 and -1 becomes 30/30. A code
    // outside the table comes back as -1 and falls to 1/1, which keeps a negative count out of the
    // rate.
    SetFrameRate(frames > 0 ? NLX_FrameRate(frames, 30) : NLX_FrameRate(1, 1));
}

NLX_Status NLX_DevicePropertiesVideoOutput::ReadOverlayFlags(const NLX_Token& token) {
    // Clearing first drops the default marker that a new object starts with, which would otherwise
    // stay in front and make the list still count as default.
    m_overlayFlags.clear();
    NLX_Status status = token.GetTextUIntList(m_overlayFlags, NLX_TOKEN_LIST_QUOTED);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoOutput::WriteOverlayFlags(NLX_Token& token, int32_t id) const {
    // Leaving the element out is enough to keep the default, since a newly built output already
    // holds the marker when it is read back. An empty list is not the default and is written.
    if (NLX_IsDefaultOverlayFlags(m_overlayFlags))
        return NLX_STATUS_OK;
    return NLX_WriteValueElement(
        token.SetElementUIntList(id, m_overlayFlags, NLX_TOKEN_LIST_QUOTED));
}

// ---- display

namespace {

// The first entry is the display element itself, the others its children. The values must match
// the ids that NLX_TokenVideoDisplay reports through Id().
enum DisplayElement : int32_t {
    kDisplay = 0,
    kDisplaySource = 1,
    kDisplayEnabled = 2,
    kDisplayResolution = 3,
    kDisplayFrameRate = 4,
    kDisplayFrameRateNofM = 5,
    kDisplayOverlayMode = 6,
    kDisplayOverlayFlags = 7,
};

}  // namespace

NLX_DevicePropertiesVideoDisplay& NLX_DevicePropertiesVideoDisplay::operator=(
    const NLX_DevicePropertiesVideoDisplay& other) {
    if (&other != this) {
        NLX_DevicePropertiesVideoOutput::operator=(other);
        m_enabled = other.m_enabled;
        m_sourceId = other.m_sourceId;
    }
    return *this;
}

// Returns nullptr when the object cannot be allocated, so callers must check. The caller owns the
// result.
NLX_DevicePropertiesBase* NLX_DevicePropertiesVideoDisplay::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesVideoDisplay(*this);
}

void NLX_DevicePropertiesVideoDisplay::SetSourceId(const std::wstring& id) {
    m_sourceId = id;
    // Has to follow the rule Read applies to the source element: once a source is named, even by
    // an empty id, the enabled flag no longer holds.
    m_enabled = false;
    SetModified(true);
}

// Each step runs only while status is still OK, so the first failure skips the rest and is
// reported once at the end. The enabled flag and the legacy frame rate are never written; the rate
// goes out as an "n,m" pair.
NLX_Status NLX_DevicePropertiesVideoDisplay::Write(NLX_XmlWriter& writer) {
    NLX_TokenVideoDisplay token;
    NLX_Status status = WriteElement(token, kDisplay, writer);
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementString(kDisplaySource, m_sourceId));
    if (status == NLX_STATUS_OK) {
        status = NLX_WriteValueElement(
            token.SetElementEnum(kDisplayResolution, GetResolution(), NLX_VideoResolutionNames));
    }
    if (status == NLX_STATUS_OK) {
        const NLX_FrameRate& rate = GetFrameRate();
        status = NLX_WriteValueElement(token.SetElementPoint(
            kDisplayFrameRateNofM, {rate.GetNumerator(), rate.GetDenominator()}));
    }
    if (status == NLX_STATUS_OK) {
        status = NLX_WriteValueElement(
            token.SetElementEnum(kDisplayOverlayMode, GetOverlayMode(), NLX_VideoOverlayModeNames));
    }
    if (status == NLX_STATUS_OK)
        status = WriteOverlayFlags(token, kDisplayOverlayFlags);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

// Elements are applied in document order, so of two that touch the same value the later one wins.
// An absent element leaves its member as it was before the call.
NLX_Status NLX_DevicePropertiesVideoDisplay::Read(NLX_XmlReader& reader, NLX_Token& start) {
    ReadAttributes(start);
    NLX_TokenVideoDisplay token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        NLX_Status result = NLX_STATUS_OK;
        switch (child.Id()) {
            case kDisplaySource:
                m_enabled = false;
                m_sourceId = child.Text();
                break;
            case kDisplayEnabled:
                m_enabled = child.IsTextTrue();
                break;
            case kDisplayResolution:
                SetResolution(child.GetTextEnum(NLX_VideoResolutionNames));
                break;
            case kDisplayFrameRate:
                ApplyLegacyFrameRate(child.GetTextEnum(NLX_VideoLegacyFrameRateNames));
                break;
            case kDisplayFrameRateNofM:
                result = ReadFrameRateNofM(child);
                break;
            case kDisplayOverlayMode:
                SetOverlayMode(child.GetTextEnum(NLX_VideoOverlayModeNames));
                break;
            case kDisplayOverlayFlags:
                result = ReadOverlayFlags(child);
                break;
            default:
                // An unknown child fails the whole read instead of being skipped.
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        if (result != NLX_STATUS_OK)
            return NLX_FAIL(result);
        return child.ReadEndElement(reader);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The setters used above have marked the object modified, although its values now equal the
    // stored ones.
    SetModified(false);
    return NLX_STATUS_OK;
}

// ---- profile

namespace {

enum ProfileElement : int32_t {
    kProfile = 0,
    kProfileSource = 1,
    kProfileEncoder = 2,
    kProfilePtz = 3,
    kProfileMetadata = 4,
};

}  // namespace

NLX_DevicePropertiesVideoProfile& NLX_DevicePropertiesVideoProfile::operator=(
    const NLX_DevicePropertiesVideoProfile& other) {
    if (&other != this) {
        NLX_DevicePropertiesBase::operator=(other);
        m_sourceId = other.m_sourceId;
        m_encoderId = other.m_encoderId;
        m_ptzId = other.m_ptzId;
        m_metadataId = other.m_metadataId;
    }
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesVideoProfile::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesVideoProfile(*this);
}

void NLX_DevicePropertiesVideoProfile::SetSourceId(const std::wstring& id) {
    m_sourceId = id;
    SetModified(true);
}

void NLX_DevicePropertiesVideoProfile::SetEncoderId(const std::wstring& id) {
    m_encoderId = id;
    SetModified(true);
}

void NLX_DevicePropertiesVideoProfile::SetPtzId(const std::wstring& id) {
    m_ptzId = id;
    SetModified(true);
}

void NLX_DevicePropertiesVideoProfile::SetMetadataId(const std::wstring& id) {
    m_metadataId = id;
    SetModified(true);
}

NLX_Status NLX_DevicePropertiesVideoProfile::Write(NLX_XmlWriter& writer) {
    NLX_TokenVideoProfile token;
    NLX_Status status = WriteElement(token, kProfile, writer);
    // Pointers avoid copying the strings, and the array order is the order of the elements in the
    // output.
    const std::pair<int32_t, const std::wstring*> ids[] = {{kProfileSource, &m_sourceId},
                                                           {kProfileEncoder, &m_encoderId},
                                                           {kProfilePtz, &m_ptzId},
                                                           {kProfileMetadata, &m_metadataId}};
    for (const auto& [id, text] : ids) {
        if (status == NLX_STATUS_OK)
            status = NLX_WriteValueElement(token.SetElementString(id, *text));
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoProfile::Read(NLX_XmlReader& reader, NLX_Token& start) {
    // Emptying the ids first makes an absent element read as an empty id, so nothing of an earlier
    // read survives.
    m_sourceId.clear();
    m_encoderId.clear();
    m_ptzId.clear();
    m_metadataId.clear();
    ReadAttributes(start);
    NLX_TokenVideoProfile token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        std::wstring* target = nullptr;
        switch (child.Id()) {
            case kProfileSource:
                target = &m_sourceId;
                break;
            case kProfileEncoder:
                target = &m_encoderId;
                break;
            case kProfilePtz:
                target = &m_ptzId;
                break;
            case kProfileMetadata:
                target = &m_metadataId;
                break;
            // Returning here is what guarantees that target is set when the text is stored below.
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        *target = child.Text();
        return child.ReadEndElement(reader);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}
