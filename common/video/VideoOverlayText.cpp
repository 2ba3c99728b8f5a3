// The fields of overlay texts: parsing a template into literal and field
// parts, refreshing the field values on every update and writing them.

#include <cwctype>

#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/Version.h"
#include "video/VideoOverlayObject.h"

namespace {

// Counts up from 1 in declaration order, leaving 0 for literals. Inserting a name in the middle
// shifts all later numbers, which callers of AppendKeyword pass in and which the header's
// constants repeat; new fields belong at the end, together with a higher count and a table entry.
enum Keyword : int32_t {
    kName = 1,
    kIdLine1,
    kIdLine2,
    kPreset,
    kPan,
    kTilt,
    kCompass1,
    kCompass1_8,
    kSerialAddress,
    kSerialProtocol,
    kBaud,
    kIpAddress,
    kMacAddress,
    kVersion,
    kDate,
    kYyyy,
    kYy,
    kMm,
    kMmm,
    kDd,
    kDdd,
    kTime,
    kTime12,
    kTime12Lower,
    kHh,
    kH12,
    kMn,
    kSs,
    kAmPm,
    kAmPmLower,
    kUptime,
    kVideoUrl,
    kCpuLoad,
    kCaptureFps,
    kDropFps,
    kStreamFps,
    kSkipFps,
    kVideoFps,
    kDebugFps,
    kEventName,
    kEventObjectClass,
    kEventObjectSpeed,
    kEventObjectOccupancy,
};

// Clockwise from north in steps of 22.5 degrees. Even entries are the eight main directions, which
// is what the eight-sector compass field relies on.
const wchar_t* const kCompass[16] = {L"North", L"NNE", L"NE",    L"ENE", L"East", L"ESE",
                                     L"SE",    L"SSE", L"South", L"SSW", L"SW",   L"WSW",
                                     L"West",  L"WNW", L"NW",    L"NNW"};

// A line made only of blanks becomes empty, so that composing shows the placeholder for it instead
// of invisible spaces.
std::wstring TrimRight(std::wstring text) {
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back()))) text.pop_back();
    return text;
}

// Midnight and noon both show as 12: 0 gives 12, 12 stays 12, 13 gives 1 and 23 gives 11.
int32_t TwelveHour(int32_t hour) {
    if (hour == 0)
        return 12;
    return hour > 12 ? hour - 12 : hour;
}

// Numbers without a case, including ones added elsewhere later, show as "<Unknown>"; -1 stands for
// a disabled port.
const wchar_t* SerialProtocolName(int32_t protocol) {
    switch (protocol) {
        case -1:
            return L"Serial Disabled";
        case 3:
            return L"Pelco-D";
        case 4:
        case 5:
            return L"NTCIP";
        case 6:
            return L"Cohu";
        case 11:
            return L"Pelco-P";
        case 13:
            return L"Pass-Through";
        case 14:
            return L"Javelin";
        case 15:
            return L"Bosch";
        case 16:
            return L"Diamond";
        case 17:
            return L"FAST";
        default:
            return L"<Unknown>";
    }
}

// Speed to show when the settings give none. A result of 0 means that no default is known for the
// protocol, and the caller then keeps the configured value.
int32_t DefaultBaud(int32_t protocol) {
    switch (protocol) {
        case 3:
            return 2400;
        case 11:
            return 4800;
        case 4:
        case 5:
        case 6:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
            return 9600;
        default:
            return 0;
    }
}

}  // namespace

// Names are matched exactly, and two pairs differ only in case: TIME12 and time12, AMPM and ampm.
// Making the lookup ignore case would leave the lower-case variants out of reach.
const NLX_VideoOverlayKeyword NLX_VideoOverlayKeywords[NLX_OVERLAY_KEYWORD_COUNT] = {
    {L"NAME", kName},
    {L"IDLINE1", kIdLine1},
    {L"IDLINE2", kIdLine2},
    {L"PRESET", kPreset},
    {L"PAN", kPan},
    {L"TILT", kTilt},
    {L"COMPASS1", kCompass1},
    {L"COMPASS1_8", kCompass1_8},
    {L"SERIALADDRESS", kSerialAddress},
    {L"SERIALPROTOCOL", kSerialProtocol},
    {L"BAUD", kBaud},
    {L"IPADDRESS", kIpAddress},
    {L"MACADDRESS", kMacAddress},
    {L"VERSION", kVersion},
    {L"DATE", kDate},
    {L"YYYY", kYyyy},
    {L"YY", kYy},
    {L"MM", kMm},
    {L"MMM", kMmm},
    {L"DD", kDd},
    {L"DDD", kDdd},
    {L"TIME", kTime},
    {L"TIME12", kTime12},
    {L"time12", kTime12Lower},
    {L"HH", kHh},
    {L"H12", kH12},
    {L"MN", kMn},
    {L"SS", kSs},
    {L"AMPM", kAmPm},
    {L"ampm", kAmPmLower},
    {L"UPTIME", kUptime},
    {L"CPULOAD", kCpuLoad},
    {L"VIDEOURL", kVideoUrl},
    {L"CAPTURE_FPS", kCaptureFps},
    {L"DROP_FPS", kDropFps},
    {L"STREAM_FPS", kStreamFps},
    {L"SKIP_FPS", kSkipFps},
    {L"VIDEO_FPS", kVideoFps},
    {L"DEBUG_FPS", kDebugFps},
    {L"EVENT_NAME", kEventName},
    {L"EVENT_OBJECT_CLASS", kEventObjectClass},
    {L"EVENT_OBJECT_SPEED", kEventObjectSpeed},
    {L"EVENT_OBJECT_OCCUPANCY", kEventObjectOccupancy},
};

// Literals have no entry, so a found number is greater than 0 and -1 is the only other result.
int32_t NLX_FindOverlayKeyword(std::wstring_view name) {
    for (const auto& keyword : NLX_VideoOverlayKeywords)
        if (name == keyword.name)
            return keyword.number;
    return -1;
}

const wchar_t* NLX_OverlayKeywordName(int32_t number) {
    for (const auto& keyword : NLX_VideoOverlayKeywords)
        if (keyword.number == number)
            return keyword.name;
    return nullptr;
}

// ---- setting the template

void NLX_VideoOverlayObjectText::ClearTemplateParts() {
    // Run before each template change is parsed. Emptying the parts is what lets ParseTemplate
    // work again; dropping the blend mode makes the old rendering stale. The last field values go
    // too, so fields stay without a value until the next Update.
    m_parts.clear();
    m_blendMode = NLX_OVERLAY_BLEND_NONE;
    MarkAll();
}

void NLX_VideoOverlayObjectText::SetText(const std::wstring& text) {
    NLX_LockObject lock(m_lock);
    m_template = text;
    // Parsing sets the image name only when it meets an IMAGE field, so without this the image of
    // the previous template would remain.
    m_imageName.clear();
    ClearTemplateParts();
    ParseTemplate();
}

void NLX_VideoOverlayObjectText::SetImage(const std::wstring& name) {
    NLX_LockObject lock(m_lock);
    // For "logo" the template is "%IMAGE#logo%". Parsing stores "logo" as the image name and
    // leaves the literal "%IMAGE%" as the only part, since IMAGE is not in the keyword table.
    m_template = L"%IMAGE#" + name + L"%";
    ClearTemplateParts();
    ParseTemplate();
}

// Adds the field to the template text only; the parts are built at the next Update or read. An
// unknown number leaves the template as it was, but the parts are already dropped and get rebuilt
// from it.
NLX_Status NLX_VideoOverlayObjectText::AppendKeyword(int32_t number) {
    NLX_LockObject lock(m_lock);
    ClearTemplateParts();
    const wchar_t* name = NLX_OverlayKeywordName(number);
    if (name == nullptr)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    m_template += L" %";
    m_template += name;
    m_template += L'%';
    return 0;
}

NLX_Status NLX_VideoOverlayObjectText::AppendKeywords(const std::vector<int32_t>& numbers) {
    NLX_LockObject lock(m_lock);
    ClearTemplateParts();
    // Collected apart from the template, so an unknown number in the middle of the list returns
    // before anything is appended.
    std::wstring fields;
    for (int32_t number : numbers) {
        const wchar_t* name = NLX_OverlayKeywordName(number);
        if (name == nullptr)
            return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
        if (!fields.empty())
            fields += L' ';
        fields += L'%';
        fields += name;
        fields += L'%';
    }
    // One blank separates old text and new fields: "Cam" with the numbers 15 and 22 becomes "Cam
    // %DATE% %TIME%". An empty template gets no leading blank, and an empty list adds nothing.
    if (!m_template.empty() && !fields.empty())
        m_template += L' ';
    m_template += fields;
    return 0;
}

NLX_Status NLX_VideoOverlayObjectText::SetKeyword(int32_t number) {
    NLX_LockObject lock(m_lock);
    // Cleared before the number is checked, so after a failure the template is empty and not the
    // previous one. The lock is held across both steps so that no other thread sees the gap.
    m_template.clear();
    NLX_Status status = AppendKeyword(number);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_VideoOverlayObjectText::SetKeywords(const std::vector<int32_t>& numbers) {
    NLX_LockObject lock(m_lock);
    // As with a single keyword, an unknown number leaves an empty template behind.
    m_template.clear();
    NLX_Status status = AppendKeywords(numbers);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// ---- parsing

void NLX_VideoOverlayObjectText::AddPart(int32_t keyword, const std::wstring& literal) {
    if (keyword == NLX_OVERLAY_KEYWORD_LITERAL) {
        if (literal.empty())
            return;
        // Neighbouring literals are joined, because parsing hands over odd percent signs and
        // unknown fields in pieces: "%FOO" followed by "%" ends as the one part "%FOO%".
        if (!m_parts.empty() && m_parts.back().keyword == NLX_OVERLAY_KEYWORD_LITERAL) {
            m_parts.back().value.SetUnicodeString(m_parts.back().value.ToUnicodeString() + literal);
            return;
        }
        Part part;
        part.value.SetUnicodeString(literal);
        m_parts.push_back(part);
        return;
    }
    // The value stays unset here; UpdatePart fills it.
    Part part;
    part.keyword = keyword;
    m_parts.push_back(part);
}

// True when the field named a keyword; otherwise it went in as a literal.
bool NLX_VideoOverlayObjectText::ParseField(const std::wstring& field) {
    std::wstring name = field, argument;
    // Splits at the last '#', so the argument itself cannot contain one. It is used for IMAGE
    // only; for a keyword it is dropped.
    const size_t hash = field.rfind(L'#');
    if (hash != std::wstring::npos) {
        name = field.substr(0, hash);
        argument = field.substr(hash + 1);
    }
    // Leading digits, dots and blanks are skipped, so "%5.2PAN%" means the same as "%PAN%"; the
    // numbers have no effect on the format. A field made only of such characters is kept whole,
    // which lets "100% 50%" come out unchanged.
    size_t prefix = 0;
    while (prefix < name.size() && (std::iswdigit(static_cast<wint_t>(name[prefix])) ||
                                    name[prefix] == L'.' || name[prefix] == L' '))
        ++prefix;
    if (prefix < name.size())
        name = name.substr(prefix);
    const int32_t number = NLX_FindOverlayKeyword(name);
    if (number > 0) {
        AddPart(number, L"");
        return true;
    }
    // IMAGE has no value to show, so it only records the name and then goes in as a literal like
    // an unknown field.
    if (name == L"IMAGE")
        m_imageName = argument;
    // Only the opening percent sign is put back. The closing one has not been consumed as text:
    // the caller treats it as the start of the next field.
    AddPart(NLX_OVERLAY_KEYWORD_LITERAL, L"%" + name);
    return false;
}

void NLX_VideoOverlayObjectText::ParseTemplate() {
    // Makes parsing lazy and repeatable: every reader calls it first, and only the first call
    // after a change does work. The caller must hold the lock.
    if (!m_parts.empty() || m_template.empty())
        return;
    const std::wstring& t = m_template;
    const size_t n = t.size();
    // First character of the current literal or field; for a field it is the one after the opening
    // percent sign.
    size_t start = 0;
    bool inField = false;
    for (size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        if (!inField) {
            if (t[i] == L'%') {
                // Ends the literal before the sign. At the start of the template it is empty, and
                // AddPart ignores it.
                AddPart(NLX_OVERLAY_KEYWORD_LITERAL, t.substr(start, i - start));
                start = i + 1;
                inField = true;
            } else if (last) {
                AddPart(NLX_OVERLAY_KEYWORD_LITERAL, t.substr(start));
            }
            continue;
        }
        if (t[i] == L'%') {
            // Nothing lies between two signs. "%%NAME%" gives a literal "%" and then the NAME
            // field, while "%%" at the very end keeps both signs because no field can follow.
            if (i == start) {
                // "%%": one percent sign, and the second opens a new field
                AddPart(NLX_OVERLAY_KEYWORD_LITERAL, last ? L"%%" : L"%");
                start = i + 1;
                if (last)
                    inField = false;
                continue;
            }
            // After an unknown name the parser stays inside a field, so in "%FOO%NAME%" the middle
            // sign still opens NAME: the parts are the literal "%FOO" and the field.
            if (ParseField(t.substr(start, i - start))) {
                inField = false;
            }  // else the closing sign opens the next field
            start = i + 1;
        } else if (last) {
            // an unterminated field stays as it was written
            AddPart(NLX_OVERLAY_KEYWORD_LITERAL, L"%" + t.substr(start));
            inField = false;
            start = n;
        }
    }
    // The template ended right after a sign that opened a field, as in "50%". That sign has not
    // been stored yet and is added here.
    if (inField && start >= n)
        AddPart(NLX_OVERLAY_KEYWORD_LITERAL, L"%");
}

std::vector<NLX_VideoOverlayObjectText::Part> NLX_VideoOverlayObjectText::GetParts() {
    NLX_LockObject lock(m_lock);
    ParseTemplate();
    // A copy, so the caller can walk through it after the lock is released.
    return m_parts;
}

// ---- field values

void NLX_VideoOverlayObjectText::Update(const NLX_VideoOverlayParameters& parameters) {
    // Runs before this method takes the lock, and handles the base object's own state for the
    // pass.
    NLX_VideoOverlayObject::Update(parameters);
    NLX_LockObject lock(m_lock);
    ParseTemplate();
    bool changed = false;
    // UpdatePart stands on the left of "||" on purpose: the other way round, the first changed
    // part would stop all later parts from being refreshed.
    for (Part& part : m_parts) changed = UpdatePart(part, parameters) || changed;
    // New field values call for a new drawing only. The template is the same, so m_modified is
    // left alone.
    if (changed)
        m_changed = true;
}

bool NLX_VideoOverlayObjectText::UpdatePart(Part& part, const NLX_VideoOverlayParameters& p) {
    if (part.keyword == NLX_OVERLAY_KEYWORD_LITERAL)
        return false;
    // A number outside the valid range turns the part into a literal, so from then on its value is
    // treated as fixed text.
    if (part.keyword < -1 || part.keyword > NLX_OVERLAY_KEYWORD_COUNT) {
        part.keyword = NLX_OVERLAY_KEYWORD_LITERAL;
        return false;
    }
    // Works on a copy. A case that breaks out without setting it, such as a failed position read,
    // leaves it equal to the old value, so the last good reading stays on screen.
    NLX_Variant value = part.value;
    const NLX_VideoOverlayCamera* camera = p.camera;
    const NLX_Timestamp& time = p.time;
    auto text = [&value](const std::wstring& t) { value.SetUnicodeString(t); };
    auto integer = [&value](int32_t v) { value.SetInt32(v); };
    // Cuts a piece out of the full date and time text. A failed conversion or a text that is too
    // short gives an empty string.
    auto timeText = [&time](size_t from, size_t count) {
        std::wstring t;
        if (time.ToString(t, NLX_FORMAT_DATE_TIME) != 0)
            return std::wstring();
        return from < t.size() ? t.substr(from, count) : std::wstring();
    };
    const NLX_ViaEventObject* event = nullptr;
    if (!p.events.empty() && !p.events.front().objects.empty())
        event = &p.events.front().objects.front();
    // Read afresh for each field part, so the cost of this call grows with the number of fields in
    // the template.
    NLX_VideoOverlayStatistics statistics;
    if (camera != nullptr)
        camera->GetVideoStatistics(statistics);
    switch (part.keyword) {
        case kName: {
            std::wstring name;
            if (camera != nullptr && camera->GetDeviceName(name))
                text(name);
            break;
        }
        case kIdLine1:
        case kIdLine2: {
            std::wstring line;
            if (camera == nullptr)
                break;
            // A failed read blanks the line instead of keeping the old one, unlike the position
            // fields.
            if (camera->GetIdLineText(part.keyword == kIdLine1 ? 0 : 1, line) != 0)
                line.clear();
            text(TrimRight(line));
            break;
        }
        case kPreset: {
            if (camera == nullptr)
                break;
            int32_t index = -1;
            std::wstring name;
            // No current preset, a negative index and an unreadable name all end as an empty text,
            // which is composed as "<Not at Preset>".
            if (camera->GetCurrentPresetIndex(index) != 0 || index < 0 ||
                camera->GetPresetName(index, name) != 0)
                name.clear();
            text(TrimRight(name));
            break;
        }
        case kPan:
        case kTilt: {
            int32_t position = 0;
            if (camera == nullptr)
                break;
            NLX_Status s = part.keyword == kPan ? camera->GetPanPosition(position)
                                                : camera->GetTiltPosition(position);
            if (s == 0)
                integer(position);
            break;
        }
        case kCompass1:
        case kCompass1_8: {
            int32_t sector = 0;
            if (camera == nullptr)
                break;
            if (part.keyword == kCompass1 && camera->GetCompassSector(16, sector) == 0)
                integer(sector);
            // Doubled to fit the 16-entry compass table: sector 3 of 8 becomes entry 6, "SE".
            if (part.keyword == kCompass1_8 && camera->GetCompassSector(8, sector) == 0)
                integer(sector * 2);
            break;
        }
        case kSerialAddress:
        case kSerialProtocol:
        case kBaud: {
            NLX_VideoOverlaySerial serial;
            if (camera == nullptr || !camera->GetSerialSettings(serial))
                break;
            if (part.keyword == kSerialProtocol) {
                text(SerialProtocolName(serial.protocol));
            } else if (part.keyword == kSerialAddress) {
                // A disabled port and pass-through have no address of their own; the 0 stored here
                // is composed as nothing.
                integer(serial.protocol == -1 || serial.protocol == 13 ? 0 : serial.address);
            } else {
                int32_t baud = serial.baudRate;
                // A disabled port stores 0, which is composed as nothing. Otherwise a speed of -1
                // or 0 counts as not configured and gives way to the protocol's default: protocol
                // 3 with -1 shows 2400.
                if (serial.protocol == -1)
                    baud = 0;
                else if ((baud == -1 || baud == 0) && DefaultBaud(serial.protocol) != 0)
                    baud = DefaultBaud(serial.protocol);
                integer(baud);
            }
            break;
        }
        case kIpAddress: {
            std::wstring address;
            if (camera != nullptr && camera->GetAddressText(address))
                text(address);
            break;
        }
        case kMacAddress: {
            if (camera == nullptr)
                break;
            const NLX_MacAddress mac = camera->GetMacAddress();
            const uint8_t* b = mac.GetBytes();
            text(NLX_Format(L"%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]));
            break;
        }
        case kVersion: {
            std::wstring version;
            NLX_Version().ToString(version);
            text(version);
            break;
        }
        case kDate:
            // Relies on a layout of ten date characters, one separator and then the time, which is
            // why the time field starts at position 11.
            text(timeText(0, 10));
            break;
        case kTime:
            text(timeText(11, std::wstring::npos));
            break;
        case kYyyy:
        case kYy:
            // Both year fields store the full year; the two-digit form is made when composing.
            integer(time.year);
            break;
        case kMm:
            integer(time.month);
            break;
        case kMmm:
            text(NLX_MonthShortName(time.month));
            break;
        case kDd:
            integer(time.day);
            break;
        case kDdd: {
            int32_t weekday = time.dayOfWeek;
            // A negative weekday means the timestamp came without one, so it is worked out from
            // the date. If that fails too, -1 goes to the name lookup.
            if (weekday < 0 && NLX_DayOfWeek(time.year, time.month, time.day, weekday) != 0)
                weekday = -1;
            text(NLX_WeekdayShortName(weekday));
            break;
        }
        case kTime12:
        case kTime12Lower: {
            // Hour 12 is already afternoon: 12:30:00 shows "12:30:00 PM" and 00:30:00 shows
            // "12:30:00 AM".
            const bool pm = time.hour > 11;
            const bool upper = part.keyword == kTime12;
            text(NLX_Format(L"%02d:%02d:%02d %c%c", TwelveHour(time.hour), time.minute, time.second,
                            pm ? (upper ? L'P' : L'p') : (upper ? L'A' : L'a'),
                            upper ? L'M' : L'm'));
            break;
        }
        case kHh:
        case kH12:
            // The 12-hour field also stores the 24-hour value and is converted when composing.
            integer(time.hour);
            break;
        case kMn:
            integer(time.minute);
            break;
        case kSs:
            integer(time.second);
            break;
        case kAmPm:
        case kAmPmLower:
            // Stored as 0 or 1, so the part changes only at noon and midnight.
            integer(time.hour > 11 ? 1 : 0);
            break;
        case kUptime: {
            if (camera == nullptr)
                break;
            NLX_Duration duration;
            // The division comes first to cut off the milliseconds: 61500 becomes 61 and then
            // 61000000. With whole seconds the text changes at most once a second and does not
            // force a redraw on each pass.
            duration.FromMicroseconds(camera->GetUptimeMilliseconds() / 1000 * 1000000);
            duration.milliseconds = 0;
            std::wstring t;
            if (duration.ToString(t, NLX_FORMAT_DAYS_TIME) == 0)
                text(t);
            break;
        }
        case kVideoUrl: {
            if (camera == nullptr)
                break;
            std::wstring address;
            int32_t port = 554;
            const bool configured = camera->GetVideoAddress(address, port);
            std::wstring url = L"rtsp://" + address;
            // Port 554 is the standard RTSP port and is left out; any other configured port is
            // written, such as ":8000". Without a configured address the port is fixed at 8554.
            if (!configured)
                url += L":8554";
            else if (port != 554)
                url += NLX_Format(L":%d", port);
            text(url + L"/qzVideo");
            break;
        }
        case kCpuLoad:
            // Rounds hundredths to whole numbers: 1249 gives 12 and 1250 gives 13. Small changes
            // in load therefore do not cause a redraw.
            value.SetUInt32((statistics.processorLoad + 50) / 100);
            break;
        case kCaptureFps:
            value.SetUInt32(statistics.captureRate);
            break;
        case kDropFps:
            value.SetUInt32(statistics.dropRate);
            break;
        case kStreamFps:
            value.SetUInt32(statistics.streamRate);
            break;
        case kSkipFps:
            value.SetUInt32(statistics.skipRate);
            break;
        case kVideoFps:
            value.SetUInt32(statistics.displayRate);
            break;
        case kDebugFps:
            text(statistics.caption);
            break;
        case kEventName:
            // Without an event object the event fields fall back to an empty text or 0, so the
            // previous event does not linger.
            text(event ? event->GetFirstEntryName() : L"");
            break;
        case kEventObjectClass:
            text(event ? event->GetClassName() : L"");
            break;
        case kEventObjectSpeed:
            integer(event ? event->GetSpeedHundredths() : 0);
            break;
        case kEventObjectOccupancy:
            value.SetUInt32(event ? event->GetFirstEntryOccupancy() : 0);
            break;
        default:
            break;
    }
    // Comparing raw values keeps the object from being drawn again when nothing has moved. The
    // result feeds m_changed in Update.
    if (value == part.value)
        return false;
    part.value = value;
    return true;
}

// ---- composing

void NLX_VideoOverlayObjectText::FormatPart(const Part& part, std::wstring& out) {
    const std::wstring text = part.value.ToUnicodeString();
    uint32_t u = 0;
    int32_t i = 0;
    // Some fields are stored signed and others unsigned. The signed read is tried first and the
    // unsigned one covers the rest; both i and u then hold the same bits, and 0 if neither read
    // succeeds.
    if (part.value.GetInteger(i) != 0 && part.value.GetInteger(u) == 0)
        i = static_cast<int32_t>(u);
    u = static_cast<uint32_t>(i);
    auto padded = [&out](int32_t v, int width) {
        out += width == 4 ? NLX_Format(L"%04d", v) : NLX_Format(L"%02d", v);
    };
    switch (part.keyword) {
        case kName:
            // The placeholders keep an empty field visible on the video, so it can be told apart
            // from a field that is absent.
            out += text.empty() ? L"<Unnamed Device>" : text;
            return;
        case kIdLine1:
        case kIdLine2:
            out += text.empty() ? L"<Blank ID Line>" : text;
            return;
        case kPreset:
            out += text.empty() ? L"<Not at Preset>" : text;
            return;
        case kTilt: {
            // tilt is signed (-9000..9000): below the horizon it is negative
            const uint32_t magnitude = i < 0 ? 0u - u : u;
            out += NLX_Format(L"%s%u.%02u", i < 0 ? L"-" : L"", magnitude / 100, magnitude % 100);
            return;
        }
        case kPan:
        case kCaptureFps:
        case kDropFps:
        case kStreamFps:
        case kSkipFps:
        case kVideoFps:
        case kEventObjectSpeed:
        case kEventObjectOccupancy:
            // These values are in hundredths: 2997 shows "29.97" and 5 shows "0.05".
            out += NLX_Format(L"%u.%02u", u / 100, u % 100);
            return;
        case kCompass1:
        case kCompass1_8:
            // The range check guards the table access; a sector outside it is written with its
            // number.
            if (i >= 0 && i < 16)
                out += kCompass[i];
            else
                out += NLX_Format(L"<InvalidCompass=%d>", i);
            return;
        case kSerialAddress:
            // Zero is the mark for "no address", so nothing is written, not even a placeholder.
            if (u != 0)
                out += NLX_Format(L"%u", u);
            return;
        case kBaud:
            if (i != 0)
                out += NLX_Format(L"%d", i);
            return;
        case kCpuLoad:
            out += NLX_Format(L"%u", u);
            return;
        case kYyyy:
            padded(i, 4);
            return;
        // the year within its century: two digits, never three
        case kYy:
            // 2024 gives "24" and 2005 gives "05".
            padded(i % 100, 2);
            return;
        case kMm:
        case kDd:
        case kHh:
        case kMn:
        case kSs:
            padded(i, 2);
            return;
        case kH12:
            padded(TwelveHour(i), 2);
            return;
        case kAmPm:
            out += i != 0 ? L"PM" : L"AM";
            return;
        case kAmPmLower:
            out += i != 0 ? L"pm" : L"am";
            return;
        default:
            // Literals and fields already stored as finished text, such as dates, names and the
            // video address, also arrive here and are written as they are.
            if (part.keyword < 0 || part.keyword > NLX_OVERLAY_KEYWORD_COUNT) {
                NLX_LOG(NLX_LOG_ERROR,
                        L"Overlay - Unhandled label type %d; changing to custom type",
                        part.keyword);
                // Turning the part into a literal keeps the error from being logged again on every
                // compose. The cast is valid because ComposeLocked passes elements of m_parts,
                // which are not const.
                const_cast<Part&>(part).keyword = NLX_OVERLAY_KEYWORD_LITERAL;
                return;
            }
            out += text;
            return;
    }
}

void NLX_VideoOverlayObjectText::ComposeLocked(std::wstring& text) {
    ParseTemplate();
    // The caller's string is replaced, not extended; an empty template gives an empty text.
    text.clear();
    for (const Part& part : m_parts) FormatPart(part, text);
}

void NLX_VideoOverlayObjectText::ComposeAsciiLocked(std::string& text) {
    std::wstring wide;
    ComposeLocked(wide);
    // Characters without an ASCII form are handled by the replace mode, so this text may differ
    // from the wide one.
    NLX_WideToAscii(wide, text, NLX_CONVERT_REPLACE);
}

void NLX_VideoOverlayObjectText::GetComposedText(std::wstring& text) {
    // The lock covers parsing as well as formatting, since both can change m_parts.
    NLX_LockObject lock(m_lock);
    ComposeLocked(text);
}

void NLX_VideoOverlayObjectText::GetComposedTextAscii(std::string& text) {
    NLX_LockObject lock(m_lock);
    ComposeAsciiLocked(text);
}
