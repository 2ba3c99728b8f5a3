/*
 * Holds the settings of three kinds of video source, a camera, a network stream and a grid of
 * several sources, and moves them to and from XML. Write opens the element through the base class,
 * emits the values as child elements and closes it. Read takes the attributes first and then
 * handles the children in a callback passed to NLX_ReadValueChildren. The two sides depend on each
 * other: they share the element ids and name tables, and a value that Write leaves out relies on
 * Read putting its default back before parsing. The first failed status stops further output or
 * parsing and goes up to the caller, and a successful Read ends by clearing the modified mark.
 */
#include "deviceprops/DevicePropertiesVideoSource.h"

#include <algorithm>
#include <cwctype>
#include <new>

#include "comms/User.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"

// Write turns the number into the name and Read turns the name back, so both columns are part of
// the file format. The entry with the null name closes the table; new names go before it.
const NLX_TokenEntry NLX_NetworkSourceTypeNames[] = {
    {L"rtp", 0, nullptr}, {L"rtsp", 1, nullptr}, {L"udp", 2, nullptr}, {nullptr, -1, nullptr}};

// The numbers are what m_aspectMode holds; the default of 1 set by SetDefaults is therefore
// written as centersourcear.
const NLX_TokenEntry NLX_QuadSourceAspectModeNames[] = {
    {L"filldest", 0, nullptr}, {L"centersourcear", 1, nullptr}, {nullptr, -1, nullptr}};

namespace {

// Every side that protects or reads RTSP passwords derives the key from this
// label and the device GUID, the device included.
constexpr char kRtspLabel[] = "RtspSource";
// sizeof counts the terminating zero, hence the minus 1. The label goes into the key, so changing
// its text would make passwords that are already stored unreadable.
static_assert(sizeof kRtspLabel - 1 == 10);

template <class S>
void Wipe(S& text) {
    NLX_SecureClearString(text);
}

// 1.0.0.0 to 223.255.255.255, or 224.0.1.0 to 239.255.255.255.
bool IsRtpAddress(const NLX_Address& address) {
    // Another address type has no 32-bit value to compare, so it is refused before GetIpv4 is
    // called.
    if (address.GetType() != NLX_ADDRESS_IPV4)
        return false;
    const uint32_t ip = address.GetIpv4();
    const bool unicast = ip >= 0x01000000u && ip <= 0xDFFFFFFFu;
    // The range starts at 0xE0000100, not 0xE0000000, so the 256 addresses of the link-local
    // multicast block fall between the two ranges and are refused.
    const bool multicast = ip >= 0xE0000100u && ip <= 0xEFFFFFFFu;
    return unicast || multicast;
}

std::wstring Trim(const std::wstring& text) {
    // Characters from 256 up are not tested and count as text, so a wide blank such as U+3000
    // stays in the result.
    auto space = [](wchar_t c) { return c < 256 && std::iswspace(static_cast<wint_t>(c)); };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && space(text[begin])) ++begin;
    while (end > begin && space(text[end - 1])) --end;
    // For " ab " begin is 1 and end is 3, which gives "ab". For a text of blanks only, begin has
    // run up to end, the second loop does nothing and the result is empty.
    return text.substr(begin, end - begin);
}

// A value element's text is read; its end tag must follow.
NLX_Status EndOf(NLX_Token& child, NLX_XmlReader& reader) {
    NLX_Status status = child.ReadEndElement(reader);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

}  // namespace

// ---- camera source

NLX_DevicePropertiesBase* NLX_DevicePropertiesVideoSourceCamera::Clone() const {
    // The caller owns the copy and must test for null, which nothrow returns when the object
    // cannot be allocated.
    return new (std::nothrow) NLX_DevicePropertiesVideoSourceCamera(*this);
}

NLX_Status NLX_DevicePropertiesVideoSourceCamera::Write(NLX_XmlWriter& writer) {
    NLX_TokenVideoSourceCamera token;
    // A camera source has no values of its own to write, so the element consists of what the base
    // puts in it and the end tag.
    NLX_Status status = WriteElement(token, NLX_TokenVideoSourceCameraId::camerasource, writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DevicePropertiesVideoSourceCamera::Read(NLX_XmlReader& reader, NLX_Token& start) {
    ReadAttributes(start);
    NLX_TokenVideoSourceCamera token;
    // The callback refuses whatever child it is given, so a camera element with a child element
    // fails as an invalid format.
    NLX_Status status = NLX_ReadValueChildren(
        reader, start, token, [](NLX_Token&) { return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT); });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

// ---- network source

namespace {

// These ids go into the token when writing and are compared with child.Id() when reading, so they
// must agree with the names in NLX_TokenVideoSourceNetwork. The numbers are not consecutive, as 7
// has no constant here; do not renumber them to close the gap.
enum NetworkElement : int32_t {
    kNetworkSource = 0,
    kSourceType = 1,
    kCodec = 2,
    kRtpAddress = 3,
    kPayloadType = 4,
    kClockRate = 5,
    kRtspUrl = 6,
    kUser = 8,
    kPassword = 9,
    kStreamOverTcp = 10,
    kAutoDetectCodec = 11,
};

}  // namespace

// The members are copied by the assignment operator, which keeps the list of fields in one place.
// A new field has to be added there, or Clone loses it without an error.
NLX_DevicePropertiesVideoSourceNetwork::NLX_DevicePropertiesVideoSourceNetwork(
    const NLX_DevicePropertiesVideoSourceNetwork& other)
    : NLX_DevicePropertiesVideoSource(other) {
    *this = other;
}

NLX_DevicePropertiesVideoSourceNetwork& NLX_DevicePropertiesVideoSourceNetwork::operator=(
    const NLX_DevicePropertiesVideoSourceNetwork& other) {
    if (&other != this) {
        NLX_DevicePropertiesBase::operator=(other);
        m_sourceType = other.m_sourceType;
        m_codec = other.m_codec;
        m_autoDetectCodec = other.m_autoDetectCodec;
        m_rtspUrl = other.m_rtspUrl;
        m_userName = other.m_userName;
        // The password is copied in its stored form, so a copy needs the same credentials context
        // as the original to read it.
        m_password = other.m_password;
        m_streamOverTcp = other.m_streamOverTcp;
        m_rtpAddress = other.m_rtpAddress;
        m_payloadType = other.m_payloadType;
        m_clockRate = other.m_clockRate;
    }
    return *this;
}

NLX_DevicePropertiesVideoSourceNetwork::~NLX_DevicePropertiesVideoSourceNetwork() {
    // Each copy holds its own password string, so each clears its own before the memory is given
    // back.
    Wipe(m_password);
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesVideoSourceNetwork::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesVideoSourceNetwork(*this);
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetSourceType(int32_t type) {
    return SetField(m_sourceType, type);
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetCodec(int32_t codec) {
    return SetField(m_codec, codec);
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetAutoDetectCodec(bool on) {
    return SetField(m_autoDetectCodec, on);
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetStreamOverTcp(bool on) {
    return SetField(m_streamOverTcp, on);
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetRtpPayloadType(uint32_t type) {
    return SetField(m_payloadType, type);
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetRtpClockRate(uint32_t rate) {
    return SetField(m_clockRate, rate);
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetRtspUrl(const std::wstring& url) {
    return SetField(m_rtspUrl, url);
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetUserName(const std::wstring& name) {
    return SetField(m_userName, name);
}

// Takes an address that is already parsed and makes no range test here; the test for usable RTP
// addresses belongs to SetRtpAddress, which takes text.
NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetRtpAddressValue(const NLX_Address& address) {
    return SetField(m_rtpAddress, address);
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetRtpAddress(const std::wstring& text) {
    // Empty text is valid input and means that no address is set; Write then leaves the address
    // element out.
    if (text.empty()) {
        m_rtpAddress.Clear();
        return NLX_STATUS_OK;
    }
    // the old address stays until the new one has passed every check
    NLX_Address address;
    NLX_Status status = address.ParseQuiet(text);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Text can be a well-formed address and still be refused here, for example one in the
    // link-local multicast block. The caller then gets the invalid parameter status and the former
    // address remains in use.
    if (!IsRtpAddress(address))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_rtpAddress = address;
    SetModified(true);
    return NLX_STATUS_OK;
}

void NLX_DevicePropertiesVideoSourceNetwork::GetRtpAddressText(std::wstring& text) const {
    text = m_rtpAddress.GetText();
}

void NLX_DevicePropertiesVideoSourceNetwork::GetDisplayText(std::wstring& text,
                                                            bool noneText) const {
    text.clear();
    // RTP and UDP share the one address field, while RTSP is shown by its URL. Any other source
    // type leaves the text empty, so it too becomes "<None>" when noneText is set.
    if (m_sourceType == NLX_NETWORK_SOURCE_RTP || m_sourceType == NLX_NETWORK_SOURCE_UDP) {
        if (m_rtpAddress.IsSet())
            text = m_rtpAddress.GetText();
    } else if (m_sourceType == NLX_NETWORK_SOURCE_RTSP) {
        text = m_rtspUrl;
    }
    if (noneText && text.empty())
        text = L"<None>";
}

// Stores the text as it is, without protecting it. GetPassword later runs the same field through
// NLX_UnprotectText, so the text passed here must already be in protected form; plain text belongs
// in SetPassword.
NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetPasswordText(const std::wstring& text) {
    // The old characters are cleared first because an assignment may move to a new buffer and
    // release the old one with its contents. The argument must therefore not be a reference to
    // m_password itself, which would be cleared before it is read.
    Wipe(m_password);
    m_password = text;
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::SetPassword(const std::wstring& plain,
                                                               NLX_CredentialsContext& context) {
    // The label is filled in here, so the caller prepares only the rest of the context and finds
    // its text member changed afterwards. GetPassword must set the same label, or the derived key
    // differs.
    context.text = kRtspLabel;
    // The result goes to a local first, so when protecting fails the stored password is still the
    // old one.
    std::wstring stored;
    NLX_Status status = NLX_ProtectText(plain, context, stored);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    Wipe(m_password);
    m_password = std::move(stored);
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::GetPassword(
    std::wstring& plain, NLX_CredentialsContext& context) const {
    context.text = kRtspLabel;
    return NLX_TRACED(NLX_UnprotectText(m_password, context, plain));
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::Write(NLX_XmlWriter& writer) {
    NLX_TokenVideoSourceNetwork token;
    NLX_Status status = WriteElement(token, kNetworkSource, writer);
    // Once a status has failed, put writes nothing more and keeps that first failure, so the calls
    // below need no test of their own. The SetElement calls all load the same token, so each
    // element has to be written before the next one is set.
    auto put = [&](NLX_Token& element) {
        if (status == NLX_STATUS_OK)
            status = NLX_WriteValueElement(element);
    };
    put(token.SetElementEnum(kSourceType, m_sourceType, NLX_NetworkSourceTypeNames));
    put(token.SetElementEnum(kCodec, m_codec, NLX_VideoCodecNames));
    // False is written by leaving the element out, which Read turns back into false by its reset.
    // Changing a default in Read would change the meaning of files that lack the element.
    if (m_autoDetectCodec)
        put(token.SetElementBool(kAutoDetectCodec, true));
    if (m_rtpAddress.IsSet())
        put(token.SetElementString(kRtpAddress, m_rtpAddress.GetText()));
    put(token.SetElementUInt(kPayloadType, m_payloadType, NLX_TOKEN_UINT_DECIMAL));
    put(token.SetElementUInt(kClockRate, m_clockRate, NLX_TOKEN_UINT_DECIMAL));
    if (!m_rtspUrl.empty())
        put(token.SetElementString(kRtspUrl, m_rtspUrl));
    if (!m_userName.empty())
        put(token.SetElementString(kUser, m_userName));
    // Written in its stored form; Read puts it back unchanged, so neither needs a credentials
    // context.
    if (!m_password.empty())
        put(token.SetElementString(kPassword, m_password));
    if (m_streamOverTcp)
        put(token.SetElementBool(kStreamOverTcp, true));
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DevicePropertiesVideoSourceNetwork::Read(NLX_XmlReader& reader, NLX_Token& start) {
    // what an element left out means in a file
    m_rtpAddress.Clear();
    m_rtspUrl.clear();
    m_userName.clear();
    Wipe(m_password);
    m_streamOverTcp = false;
    m_autoDetectCodec = false;
    // 96 is the first of the dynamic RTP payload types and 90000 Hz the usual RTP clock for video.
    // The source type and the codec are not reset in this block: Write always emits them, and a
    // file without them leaves the object's current values.
    m_payloadType = 96;
    m_clockRate = 90000;
    ReadAttributes(start);
    NLX_TokenVideoSourceNetwork token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        NLX_Status result = NLX_STATUS_OK;
        switch (child.Id()) {
            case kSourceType:
                m_sourceType = child.GetTextEnum(NLX_NetworkSourceTypeNames);
                break;
            case kCodec:
                m_codec = child.GetTextEnum(NLX_VideoCodecNames);
                break;
            case kRtpAddress: {
                NLX_Address address;
                // A bad address is logged and dropped instead of failing the read, so the other
                // settings still load. The number elements below are stricter: text they cannot
                // parse ends the whole read.
                if (address.ParseQuiet(child.Text()) == NLX_STATUS_OK) {
                    m_rtpAddress = address;
                } else {
                    NLX_LOG(NLX_LOG_ERROR, L"NetworkSource - Ignoring invalid RTP address '%S'",
                            child.Text());
                    m_rtpAddress.Clear();
                }
                break;
            }
            case kPayloadType:
                result = child.GetTextUInt(m_payloadType);
                break;
            case kClockRate:
                result = child.GetTextUInt(m_clockRate);
                break;
            case kRtspUrl:
                m_rtspUrl = child.Text();
                break;
            case kUser:
                m_userName = child.Text();
                break;
            case kPassword:
                m_password = child.Text();
                break;
            case kStreamOverTcp:
                m_streamOverTcp = child.IsTextTrue();
                break;
            case kAutoDetectCodec:
                m_autoDetectCodec = child.IsTextTrue();
                break;
            // An element id that is not handled above makes the whole file invalid, so a new
            // element needs its case here before Write may emit it.
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        if (result != NLX_STATUS_OK)
            return NLX_FAIL(result);
        // The cases above take only the text of the element. Its end tag is consumed here once for
        // all of them, so a case must not read it itself.
        return EndOf(child, reader);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

// ---- quad source

void NLX_QuadGridSize::SetColumns(uint32_t n) {
    // The count is held to 1 to 16, so 0 becomes 1 and 20 becomes 16.
    columns = n <= 1 ? 1 : n < 16 ? n : 16;
    // The last setter wins and the other side gives way, so that columns times rows stays within
    // 16. With 4 rows, SetColumns(6) allows 16 / 6 = 2 rows, which makes 12 cells. A later
    // SetColumns(2) would allow 8 rows but leaves the 2, as trimmed rows do not come back. Because
    // columns is at most 16, the upper limit is at least 1, as std::clamp needs.
    rows = std::clamp<uint32_t>(rows, 1, 16 / columns);
}

void NLX_QuadGridSize::SetRows(uint32_t n) {
    // Mirrors SetColumns: from 4 by 4, SetRows(5) allows 16 / 5 = 3 columns, which makes 15 cells.
    rows = n <= 1 ? 1 : n < 16 ? n : 16;
    columns = std::clamp<uint32_t>(columns, 1, 16 / rows);
}

namespace {

// Cells have two forms in a file. The corner elements, 1 to 4 for sources and 8 to 11 for flags,
// name the cell by their id; kSourceId and kCellOverlayFlags carry it in an attribute named by
// kIndex. Read accepts both and Write emits only the second. Each corner group must stay
// consecutive and in this order, since Read subtracts its first id to get the cell.
enum QuadElement : int32_t {
    kQuadSource = 0,
    kUpperLeft = 1,
    kUpperRight = 2,
    kLowerLeft = 3,
    kLowerRight = 4,
    kQuadResolution = 5,
    kAspectRatio = 6,
    kSourceAspectMode = 7,
    kFlagsUpperLeft = 8,
    kFlagsUpperRight = 9,
    kFlagsLowerLeft = 10,
    kFlagsLowerRight = 11,
    kColumns = 12,
    kRows = 13,
    kSourceId = 14,
    kCellOverlayFlags = 15,
    kIndex = 16,
    kQuadFrameRate = 17,
};

// Guards the cell arrays and has to come before they are indexed. The number is unsigned, so a
// negative value converted to it is large and fails too.
bool IsCell(uint32_t cell) {
    return cell < NLX_QUAD_CELL_COUNT;
}

}  // namespace

NLX_DevicePropertiesVideoSourceQuad::NLX_DevicePropertiesVideoSourceQuad() {
    SetDefaults();
}

void NLX_DevicePropertiesVideoSourceQuad::SetDefaults() {
    m_grid = NLX_QuadGridSize{};
    m_frameRate = NLX_QUAD_DEFAULT_FRAME_RATE;
    m_resolution.SetFromId(NLX_VIDEO_RESOLUTION_1920X1080);
    m_aspectX = 16;
    m_aspectY = 9;
    m_aspectMode = 1;
    // Each cell starts with a list of one entry, not with an empty list.
    for (auto& flags : m_cellFlags) flags.assign(1, NLX_OVERLAY_FLAGS_DEFAULT);
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesVideoSourceQuad::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesVideoSourceQuad(*this);
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::SetColumns(uint32_t n) {
    // A count out of range is adjusted, not refused, so the call succeeds in any case. It can also
    // lower the number of rows; callers that show both should read both again.
    m_grid.SetColumns(n);
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::SetRows(uint32_t n) {
    m_grid.SetRows(n);
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::SetResolution(int32_t width, int32_t height) {
    // A zero side is refused before SetSize sees it; what else counts as a valid size is decided
    // there. The modified mark is set only once the size has been accepted.
    if (width == 0 || height == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = m_resolution.SetSize(width, height);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::SetAspectRatio(int32_t x, int32_t y) {
    // Both parts are checked before either is stored, so a refused call leaves the old ratio
    // whole.
    if (x <= 0 || y <= 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_aspectX = x;
    m_aspectY = y;
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::SetSourceAspectRatioMode(int32_t mode) {
    return SetField(m_aspectMode, mode);
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::SetFrameRate(uint32_t rate) {
    return SetField(m_frameRate, rate);
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::GetCellSourceId(std::wstring& id,
                                                                uint32_t cell) const {
    if (!IsCell(cell)) {
        // The output is emptied on failure so that a caller who ignores the status does not go on
        // with the id of another cell.
        id.clear();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    id = m_cellIds[cell];
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::SetCellSourceId(uint32_t cell,
                                                                const std::wstring& id) {
    if (!IsCell(cell))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_cellIds[cell] = id;
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::GetCellOverlayFlags(std::vector<uint32_t>& flags,
                                                                    uint32_t cell) const {
    if (!IsCell(cell)) {
        flags.clear();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    flags = m_cellFlags[cell];
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::SetCellOverlayFlags(
    uint32_t cell, const std::vector<uint32_t>& flags) {
    if (!IsCell(cell))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_cellFlags[cell] = flags;
    SetModified(true);
    return NLX_STATUS_OK;
}

void NLX_DevicePropertiesVideoSourceQuad::GetCellSourceIds(std::vector<std::wstring>& ids) const {
    // Empty cells are included, so the position in the list is the cell number.
    ids.assign(m_cellIds.begin(), m_cellIds.end());
}

void NLX_DevicePropertiesVideoSourceQuad::SetCellSourceIds(const std::vector<std::wstring>& ids) {
    // The list replaces all cells: entries beyond the last cell are ignored and cells beyond the
    // list become empty. {" a ", "b"} gives cell 0 "a", cell 1 "b" and clears the others. Ids are
    // trimmed here, whereas SetCellSourceId stores its text as given.
    for (size_t i = 0; i < NLX_QUAD_CELL_COUNT; ++i)
        m_cellIds[i] = i < ids.size() ? Trim(ids[i]) : std::wstring();
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::Write(NLX_XmlWriter& writer) {
    NLX_TokenVideoSourceQuad token;
    NLX_Status status = WriteElement(token, kQuadSource, writer);
    auto put = [&](NLX_Token& element) {
        if (status == NLX_STATUS_OK)
            status = NLX_WriteValueElement(element);
    };
    put(token.SetElementPoint(kQuadResolution,
                              {m_resolution.GetWidth(), m_resolution.GetHeight()}));
    put(token.SetElementPoint(kAspectRatio, {m_aspectX, m_aspectY}));
    put(token.SetElementEnum(kSourceAspectMode, m_aspectMode, NLX_QuadSourceAspectModeNames));
    // Reading the two counts back one after the other restores the same grid. For 4 by 4, the
    // columns come first and may trim the rows, then SetRows(4) sets the rows and keeps 4 columns,
    // because 16 / 4 is 4.
    put(token.SetElementInt(kColumns, static_cast<int32_t>(m_grid.columns)));
    put(token.SetElementInt(kRows, static_cast<int32_t>(m_grid.rows)));
    const wchar_t* index = token.GetNameById(kIndex);
    // The loop has to stop on a failed status because its body assigns status directly; another
    // round would overwrite the failure.
    for (uint32_t cell = 0; cell < NLX_QUAD_CELL_COUNT && status == NLX_STATUS_OK; ++cell) {
        // Empty cells take no space in the file, as the index attribute names the cell: with only
        // cells 0 and 5 in use, two elements with the indexes 0 and 5 are written.
        if (m_cellIds[cell].empty())
            continue;
        token.SetElementString(kSourceId, m_cellIds[cell]);
        // The attribute belongs to the element just loaded into the token, so it is added after
        // SetElementString and before put writes the token.
        status = token.AddAttributeUInt(index, nullptr, cell, NLX_TOKEN_UINT_DECIMAL);
        put(token);
    }
    for (uint32_t cell = 0; cell < NLX_QUAD_CELL_COUNT && status == NLX_STATUS_OK; ++cell) {
        if (NLX_IsDefaultOverlayFlags(m_cellFlags[cell]))
            continue;
        // The list format must be the one ReadCellElement asks for when it parses the flags.
        token.SetElementUIntList(kCellOverlayFlags, m_cellFlags[cell], NLX_TOKEN_LIST_QUOTED);
        status = token.AddAttributeUInt(index, nullptr, cell, NLX_TOKEN_UINT_DECIMAL);
        put(token);
    }
    if (m_frameRate != NLX_QUAD_DEFAULT_FRAME_RATE)
        put(token.SetElementUInt(kQuadFrameRate, m_frameRate, NLX_TOKEN_UINT_DECIMAL));
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::ReadCellElement(NLX_Token& child) {
    NLX_TokenVideoSourceQuad names;
    uint32_t cell = 0;  // a missing index means cell 0
    NLX_Status status = child.GetAttributeUInt(names.GetNameById(kIndex), nullptr, cell);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // An index outside the grid is passed over without an error, so the rest of the file still
    // loads. The caller then reads the end tag as for any other cell.
    if (!IsCell(cell))
        return NLX_STATUS_OK;
    if (child.Id() == kSourceId) {
        m_cellIds[cell] = child.Text();
        return NLX_STATUS_OK;
    }
    // Read calls this for two element ids only, so what is not a source id is a flags list.
    status = child.GetTextUIntList(m_cellFlags[cell], NLX_TOKEN_LIST_QUOTED);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DevicePropertiesVideoSourceQuad::Read(NLX_XmlReader& reader, NLX_Token& start) {
    ReadAttributes(start);
    // Write omits default flags and the default frame rate, so without this reset an object that
    // is read again would keep its earlier values for them. The grid also starts afresh, because
    // each count is limited by the other one.
    for (auto& flags : m_cellFlags) flags.assign(1, NLX_OVERLAY_FLAGS_DEFAULT);
    m_grid = NLX_QuadGridSize{};
    m_frameRate = NLX_QUAD_DEFAULT_FRAME_RATE;
    NLX_TokenVideoSourceQuad token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        NLX_Status result = NLX_STATUS_OK;
        const int32_t id = child.Id();
        switch (id) {
            case kUpperLeft:
            case kUpperRight:
            case kLowerLeft:
            case kLowerRight:
                // The corner order gives the cell number: kLowerLeft is 3, and 3 - 1 makes it cell
                // 2.
                m_cellIds[id - kUpperLeft] = child.Text();
                break;
            case kQuadResolution: {
                NLX_Point size;
                result = child.GetTextPoint(size);
                if (result != NLX_STATUS_OK)
                    break;
                // Text that is not a point fails the read, but a negative size is only logged and
                // replaced, so the other settings survive.
                if (size.x < 0 || size.y < 0) {
                    NLX_LOG(NLX_LOG_ERROR, L"%S - Invalid resolution %d x %d; using default",
                            GetName(), size.x, size.y);
                    m_resolution.SetFromId(NLX_VIDEO_RESOLUTION_1920X1080);
                } else {
                    m_resolution.SetSize(size.x, size.y);
                }
                break;
            }
            case kAspectRatio: {
                NLX_Point ratio;
                result = child.GetTextPoint(ratio);
                if (result == NLX_STATUS_OK) {
                    m_aspectX = ratio.x;
                    m_aspectY = ratio.y;
                }
                break;
            }
            case kSourceAspectMode:
                m_aspectMode = child.GetTextEnum(NLX_QuadSourceAspectModeNames);
                break;
            case kFlagsUpperLeft:
            case kFlagsUpperRight:
            case kFlagsLowerLeft:
            case kFlagsLowerRight:
                // Same mapping as for the corner sources: kFlagsLowerRight is 11, and 11 - 8 makes
                // it cell 3.
                result =
                    child.GetTextUIntList(m_cellFlags[id - kFlagsUpperLeft], NLX_TOKEN_LIST_QUOTED);
                break;
            case kColumns:
            case kRows: {
                uint32_t n = 0;
                result = child.GetTextUInt(n);
                // A count outside 1 to 16 is ignored, not adjusted: 20 in a file leaves the grid
                // as it is, while SetColumns(20) would make it 16.
                if (result == NLX_STATUS_OK && n >= 1 && n <= 16)
                    id == kColumns ? m_grid.SetColumns(n) : m_grid.SetRows(n);
                break;
            }
            case kSourceId:
            case kCellOverlayFlags:
                result = ReadCellElement(child);
                break;
            case kQuadFrameRate: {
                uint32_t rate = 0;
                result = child.GetTextUInt(rate);
                if (result != NLX_STATUS_OK)
                    break;
                // Zero and values above 1000000 are replaced by the default without failing the
                // read. The log call comes first so that it shows the rejected number.
                if (rate == 0 || rate > 1000000) {
                    NLX_LOG(NLX_LOG_ERROR, L"%S - Invalid frame rate %u; using default", GetName(),
                            rate);
                    rate = NLX_QUAD_DEFAULT_FRAME_RATE;
                }
                m_frameRate = rate;
                break;
            }
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        if (result != NLX_STATUS_OK)
            return NLX_FAIL(result);
        return EndOf(child, reader);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Reached only when the whole element was read; after a failure the object may hold a mix of
    // new and old values, and the mark is not cleared here.
    SetModified(false);
    return NLX_STATUS_OK;
}
