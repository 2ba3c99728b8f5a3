#include "comms/UrlDevice.h"

#include <cerrno>
#include <cwchar>
#include <vector>

#include "core/Address.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

struct NameValue {
    const wchar_t* name;
    int32_t value;
};

constexpr NameValue kProtocols[] = {
    {L"kvx", 0},      {L"kvxhdlc", 1},   {L"kvxcan", 18},  {L"intcam", 2}, {L"pelcod", 3},
    {L"ntcip", 4},    {L"ntciphdlc", 5}, {L"cohu", 6},     {L"sim", 7},    {L"serb", 8},
    {L"rcus", 9},     {L"qzas", 10},     {L"pelcop", 11},  {L"onvif", 12}, {L"pass", 13},
    {L"javelin", 14}, {L"bosch", 15},    {L"diamond", 16}, {L"fast", 17},  {L"hdintcam", 19},
    {nullptr, -1},
};
constexpr NameValue kTransports[] = {
    {L"udp", 0}, {L"tcp", 1}, {L"serial", 2}, {L"tcptls", 5}, {nullptr, -1}};
constexpr NameValue kParities[] = {{L"none", 0}, {L"odd", 1}, {L"even", 2}, {nullptr, -1}};
constexpr NameValue kStopBits[] = {{L"one", 1}, {L"onefive", 2}, {L"two", 3}, {nullptr, 0}};

const wchar_t* NameOf(const NameValue* table, int32_t value) {
    for (; table->name; ++table) {
        if (table->value == value)
            return table->name;
    }
    return L"";
}

int32_t ValueOf(const NameValue* table, const std::wstring& name) {
    for (; table->name; ++table) {
        if (name == table->name)
            return table->value;
    }
    return table->value;
}

// "%u": leading decimal digits; none (or an overflow) gives 0.
uint32_t ScanUnsigned(const std::wstring& text, bool* scanned = nullptr) {
    uint64_t value = 0;
    size_t i = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && value <= 0xFFFFFFFFu) {
        value = value * 10 + static_cast<uint64_t>(text[i++] - L'0');
    }
    if (scanned)
        *scanned = i > 0 && value <= 0xFFFFFFFFu;
    return i > 0 && value <= 0xFFFFFFFFu ? static_cast<uint32_t>(value) : 0;
}

// "%i": optional sign, then 0x hexadecimal, 0 octal or decimal.
bool ScanInteger(const std::wstring& text, uint32_t& value) {
    wchar_t* end = nullptr;
    errno = 0;
    long long v = std::wcstoll(text.c_str(), &end, 0);
    if (end == text.c_str() || errno != 0)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

const std::wstring* Value(const NLX_NameValueListParser& list, const wchar_t* key) {
    auto it = list.Find(key);
    return it == list.End() ? nullptr : &it->value;
}

// "/" + parts joined with single separators, "." and ".." resolved.
std::wstring JoinPath(std::initializer_list<const std::wstring*> parts) {
    std::vector<std::wstring> segments;
    for (const std::wstring* part : parts) {
        size_t pos = 0;
        while (pos <= part->size()) {
            size_t end = part->find_first_of(L"/\\", pos);
            if (end == std::wstring::npos)
                end = part->size();
            std::wstring segment = part->substr(pos, end - pos);
            if (segment == L"..") {
                if (!segments.empty())
                    segments.pop_back();
            } else if (!segment.empty() && segment != L".") {
                segments.push_back(segment);
            }
            pos = end + 1;
        }
    }
    std::wstring path;
    for (const std::wstring& s : segments) path += L"/" + s;
    return path.empty() ? L"/" : path;
}

}  // namespace

void NLX_QueryStringFtpImageUpload::Clear() {
    m_frequency.Clear();
    m_start = NLX_Timestamp{};
    m_end = NLX_Timestamp{};
    m_timeOfDay = false;
    m_pretrigger = false;
}

NLX_Status NLX_QueryStringFtpImageUpload::Parse(const std::wstring& text) {
    Clear();
    NLX_QueryString::Parse(text);
    if (const std::wstring* v = Value(*this, L"freq")) {
        NLX_Status status = m_frequency.FromString(*v, NLX_FORMAT_XS_DURATION);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    const std::pair<const wchar_t*, NLX_Timestamp*> times[] = {{L"start", &m_start},
                                                               {L"end", &m_end}};
    for (const auto& [key, field] : times) {
        if (const std::wstring* v = Value(*this, key)) {
            NLX_Status status = field->FromString(*v, NLX_FORMAT_XS_TIME);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
        }
    }
    const std::wstring* pretrig = Value(*this, L"pretrig");
    m_pretrigger = pretrig && *pretrig == L"true";
    const std::wstring* tod = Value(*this, L"tod");
    m_timeOfDay = tod && *tod == L"true";
    return NLX_STATUS_OK;
}

NLX_Status NLX_QueryStringFtpImageUpload::SetFrequency(const NLX_Duration& value) {
    m_frequency = value;
    std::wstring text;
    NLX_Status status = value.ToString(text, NLX_FORMAT_XS_DURATION);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return SetValue(L"freq", text.c_str());
}

NLX_Status NLX_QueryStringFtpImageUpload::SetTime(const wchar_t* key, const NLX_Timestamp& value,
                                                  NLX_Timestamp& field) {
    field = value;
    std::wstring text;
    NLX_Status status = value.ToString(text, NLX_FORMAT_XS_TIME);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return SetValue(key, text.c_str());
}

NLX_Status NLX_QueryStringFtpImageUpload::SetStart(const NLX_Timestamp& value) {
    return SetTime(L"start", value, m_start);
}
NLX_Status NLX_QueryStringFtpImageUpload::SetEnd(const NLX_Timestamp& value) {
    return SetTime(L"end", value, m_end);
}

NLX_Status NLX_QueryStringFtpImageUpload::SetFlag(const wchar_t* key, bool value, bool& field) {
    field = value;
    return value ? SetValue(key, L"true") : Remove(key);
}

NLX_Status NLX_QueryStringFtpImageUpload::SetTimeOfDay(bool value) {
    return SetFlag(L"tod", value, m_timeOfDay);
}
NLX_Status NLX_QueryStringFtpImageUpload::SetPretrigger(bool value) {
    return SetFlag(L"pretrig", value, m_pretrigger);
}

NLX_Status NLX_QueryStringFtpImageUpload::GetFrequency(NLX_Duration& value) const {
    value = m_frequency;
    return NLX_STATUS_OK;
}
NLX_Status NLX_QueryStringFtpImageUpload::GetStart(NLX_Timestamp& value) const {
    value = m_start;
    return NLX_STATUS_OK;
}
NLX_Status NLX_QueryStringFtpImageUpload::GetEnd(NLX_Timestamp& value) const {
    value = m_end;
    return NLX_STATUS_OK;
}
NLX_Status NLX_QueryStringFtpImageUpload::GetTimeOfDay(bool& value) const {
    value = m_timeOfDay;
    return NLX_STATUS_OK;
}
NLX_Status NLX_QueryStringFtpImageUpload::GetPretrigger(bool& value) const {
    value = m_pretrigger;
    return NLX_STATUS_OK;
}

void NLX_QueryStringDevice::Clear() {
    protocol = -1;
    transport = -1;
    tms = 0;
    baud = -1;
    byteSize = 8;
    parity = 0;
    stopBits = 1;
    deviceId.clear();
    description.clear();
}

NLX_Status NLX_QueryStringDevice::Parse(const std::wstring& text) {
    Clear();
    NLX_QueryString::Parse(text);
    if (const std::wstring* v = Value(*this, L"prot"))
        protocol = ValueOf(kProtocols, *v);
    if (const std::wstring* v = Value(*this, L"tran"))
        transport = ValueOf(kTransports, *v);
    if (const std::wstring* v = Value(*this, L"tms"))
        tms = ScanUnsigned(*v);
    if (const std::wstring* v = Value(*this, L"baud")) {
        bool scanned = false;
        uint32_t number = ScanUnsigned(*v, &scanned);
        if (*v == L"deflist") {
            baud = -1;
        } else if (*v == L"eth") {
            baud = 1;
        } else if (scanned && number <= 0x7FFFFFFF) {
            baud = static_cast<int32_t>(number);
        }
    }
    if (const std::wstring* v = Value(*this, L"byte"))
        byteSize = ScanUnsigned(*v);
    if (const std::wstring* v = Value(*this, L"par"))
        parity = ValueOf(kParities, *v);
    if (const std::wstring* v = Value(*this, L"stop"))
        stopBits = ValueOf(kStopBits, *v);
    if (const std::wstring* v = Value(*this, L"devid"))
        deviceId = *v;
    if (const std::wstring* v = Value(*this, L"devdes"))
        description = *v;
    return NLX_STATUS_OK;
}

NLX_Status NLX_QueryStringDevice::SetProtocol(int32_t value) {
    protocol = value;
    return value == -1 ? Remove(L"prot") : SetValue(L"prot", NameOf(kProtocols, value));
}

NLX_Status NLX_QueryStringDevice::SetTransport(int32_t value) {
    transport = value;
    return value == -1 ? Remove(L"tran") : SetValue(L"tran", NameOf(kTransports, value));
}

NLX_Status NLX_QueryStringDevice::SetTms(uint32_t value) {
    tms = value;
    return value == 0 ? Remove(L"tms") : SetValue(L"tms", NLX_Format(L"%u", value).c_str());
}

NLX_Status NLX_QueryStringDevice::SetBaud(int32_t value) {
    baud = value;
    std::wstring text = value == -1 ? L"def" : value == 1 ? L"eth" : NLX_Format(L"%d", value);
    return SetValue(L"baud", text.c_str());
}

NLX_Status NLX_QueryStringDevice::SetByteSize(uint32_t value) {
    byteSize = value;
    return value == 0 ? Remove(L"byte") : SetValue(L"byte", NLX_Format(L"%u", value).c_str());
}

NLX_Status NLX_QueryStringDevice::SetParity(int32_t value) {
    parity = value;
    return value == 0 || value == -1 ? Remove(L"par") : SetValue(L"par", NameOf(kParities, value));
}

NLX_Status NLX_QueryStringDevice::SetStopBits(int32_t value) {
    stopBits = value;
    return value == 0 ? Remove(L"stop") : SetValue(L"stop", NameOf(kStopBits, value));
}

NLX_Status NLX_QueryStringDevice::SetDeviceId(const std::wstring& value) {
    deviceId = value;
    return value.empty() ? Remove(L"devid") : SetValue(L"devid", value.c_str());
}

NLX_Status NLX_QueryStringDevice::SetDescription(const std::wstring& value) {
    description = value;
    return value.empty() ? Remove(L"devdes") : SetValue(L"devdes", value.c_str());
}

NLX_Status NLX_UrlDevice::Compose(int32_t protocol, const std::wstring& linkName,
                                  const NLX_Address* address, uint32_t tms,
                                  const std::wstring& description, const std::wstring& deviceId,
                                  NLX_UrlEscapeClass escapeClass) {
    std::wstring scheme = NLX_UrlSchemeName(NLX_URL_SCHEME_DEVICE);
    NLX_QueryStringDevice query;
    query.SetProtocol(protocol);
    query.SetTms(tms);
    query.SetDeviceId(deviceId);
    std::wstring escapedDescription = description;
    NLX_UrlEscape(escapedDescription, NLX_URL_ESCAPE_QUERY);
    query.SetDescription(escapedDescription);
    std::wstring authority;
    if (address) {
        query.SetTransport(address->GetTransport());
        if (address->IsSet()) {
            if (address->GetType() == NLX_ADDRESS_IPV4) {
                std::wstring name = linkName;
                NLX_UrlEscape(name, NLX_URL_ESCAPE_USERINFO);
                authority = L"eth" + name + L"@" + address->GetText();
            } else if (address->GetType() == NLX_ADDRESS_SERIAL) {
                authority = linkName + L"@" + NLX_Format(L"%d", address->GetDeviceAddress());
            } else {
                NLX_LOG(NLX_LOG_ERROR, L"UrlDev - Unknown address type %d", address->GetType());
            }
        }
        if (address->GetType() == NLX_ADDRESS_SERIAL) {
            int32_t baud = -1, byteSize = 0, parity = 0, stopBits = 0;
            address->GetBaudRate(baud);
            address->GetByteSize(byteSize);
            address->GetParity(parity);
            address->GetStopBits(stopBits);
            query.SetBaud(baud);
            query.SetByteSize(static_cast<uint32_t>(byteSize < 0 ? 0 : byteSize));
            query.SetParity(parity);
            query.SetStopBits(stopBits);
        }
    }
    std::wstring queryText;
    NLX_Status status = query.Build(queryText);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::wstring path = L"/";
    if (escapeClass != NLX_URL_ESCAPE_NONE) {
        NLX_UrlEscape(scheme, escapeClass);
        NLX_UrlEscape(authority, escapeClass);
        NLX_UrlEscape(path, escapeClass);
    }
    status = NLX_Url::Compose(&scheme, &authority, &path, &queryText, nullptr, NLX_URL_ESCAPE_NONE);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_UrlDevice::Decode(int32_t* protocol, std::wstring* linkName, NLX_Address* address,
                                 uint32_t* tms, std::wstring* description,
                                 std::wstring* deviceId) const {
    std::wstring authority, path, queryText;
    NLX_Status status = GetParts(nullptr, &authority, &path, &queryText, nullptr);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_Address parsed;
    size_t at = authority.find(L'@');
    if (at != std::wstring::npos) {
        std::wstring head = authority.substr(0, at);
        std::wstring tail = authority.substr(at + 1);
        std::wstring name;
        if (head.compare(0, 3, L"eth") == 0) {
            // undoes the composer's path escape (not the form class: "+" stays "+"), then the
            // user-info one
            name = head.substr(3);
            NLX_UrlUnescape(name, NLX_URL_ESCAPE_PATH);
            NLX_UrlUnescape(name, NLX_URL_ESCAPE_USERINFO);
            if (name.empty())
                name = L"Ethernet (any adapter)";
            if (address) {
                status = parsed.Parse(tail.c_str());
                if (status != NLX_STATUS_OK)
                    return NLX_FAIL(status);
            }
        } else {
            name = head;
            status = parsed.Parse(head.c_str());
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            bool scanned = false;
            uint32_t device = ScanUnsigned(tail, &scanned);
            if (scanned) {
                status = parsed.SetDeviceAddress(static_cast<int32_t>(device));
                if (status != NLX_STATUS_OK)
                    return NLX_FAIL(status);
            }
        }
        if (linkName)
            *linkName = name;
    } else if (address) {
        status = parsed.Parse(authority.c_str());
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    NLX_QueryStringDevice query;
    status = query.Parse(queryText);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (address) {
        parsed.SetTransport(query.transport);
        parsed.SetBaudRate(query.baud);
        parsed.SetByteSize(static_cast<int32_t>(query.byteSize));
        parsed.SetParity(query.parity);
        parsed.SetStopBits(query.stopBits);
        *address = parsed;
    }
    if (protocol)
        *protocol = query.protocol;
    if (tms)
        *tms = query.tms;
    if (description) {
        *description = query.description;
        NLX_UrlUnescape(*description, NLX_URL_ESCAPE_QUERY);
    }
    if (deviceId)
        *deviceId = query.deviceId;
    return NLX_STATUS_OK;
}

NLX_Status NLX_UrlDevice::SetTextAndCheck(const std::wstring& text) {
    SetText(text);
    NLX_Status status = Decode(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_UrlFtp::Compose(const std::wstring& host, const uint32_t* port, std::wstring& user,
                               std::wstring& password, std::wstring& directory,
                               std::wstring& fileName, const std::wstring& query) {
    std::wstring scheme = NLX_UrlSchemeName(NLX_URL_SCHEME_FTP);
    NLX_UrlEscape(user, NLX_URL_ESCAPE_USERINFO);
    NLX_UrlEscape(password, NLX_URL_ESCAPE_USERINFO);
    NLX_UrlEscape(directory, NLX_URL_ESCAPE_PATH);
    NLX_UrlEscape(fileName, NLX_URL_ESCAPE_PATH);
    std::wstring authority;
    NLX_ComposeAuthority(authority, host, port, user, password, 21);
    std::wstring safeDirectory = NLX_ReplaceFileNameChars(directory, L'_', true);
    std::wstring safeName = NLX_ReplaceFileNameChars(fileName, L'_', true);
    std::wstring root = L"/";
    std::wstring path = JoinPath({&root, &safeDirectory, &safeName});
    NLX_Status status =
        NLX_Url::Compose(&scheme, &authority, &path, &query, nullptr, NLX_URL_ESCAPE_NONE);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_UrlFtp::Decode(std::wstring* host, uint32_t* port, std::wstring* user,
                              std::wstring* password, std::wstring* directory,
                              std::wstring* fileName, std::wstring* query) const {
    std::wstring authority, path;
    NLX_Status status = GetParts(nullptr, &authority, &path, query, nullptr);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_SplitAuthority(authority, host, port, user, password, 21);
    size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos)
        slash = path.rfind(L'\\');
    std::wstring dir = slash == std::wstring::npos ? L"" : path.substr(0, slash);
    std::wstring name = slash == std::wstring::npos ? L"" : path.substr(slash + 1);
    if (user)
        NLX_UrlUnescape(*user, NLX_URL_ESCAPE_USERINFO);
    if (password)
        NLX_UrlUnescape(*password, NLX_URL_ESCAPE_USERINFO);
    NLX_UrlUnescape(dir, NLX_URL_ESCAPE_PATH);
    NLX_UrlUnescape(name, NLX_URL_ESCAPE_PATH);
    if (directory)
        *directory = dir;
    if (fileName)
        *fileName = name;
    return NLX_STATUS_OK;
}

NLX_Status NLX_SplitAuthority(const std::wstring& authority, std::wstring* host, uint32_t* port,
                              std::wstring* user, std::wstring* password, uint32_t defaultPort) {
    for (std::wstring* s : {host, user, password}) {
        if (s)
            s->clear();
    }
    if (port)
        *port = defaultPort;
    std::wstring rest = authority;
    size_t at = authority.find(L'@');
    if (at != std::wstring::npos) {
        std::wstring info = authority.substr(0, at);
        size_t colon = info.find(L':');
        if (user)
            *user = info.substr(0, colon);
        if (password && colon != std::wstring::npos)
            *password = info.substr(colon + 1);
        rest = authority.substr(at + 1);
    }
    size_t colon = rest.find(L':');
    if (host)
        *host = rest.substr(0, colon);
    uint32_t value = 0;
    if (colon != std::wstring::npos && port && ScanInteger(rest.substr(colon + 1), value))
        *port = value;
    return NLX_STATUS_OK;
}

NLX_Status NLX_ComposeAuthority(std::wstring& text, const std::wstring& host, const uint32_t* port,
                                const std::wstring& user, const std::wstring& password,
                                uint32_t defaultPort) {
    text.clear();
    if (!user.empty()) {
        text += user + L":" + password;
    } else if (!password.empty()) {
        text += L":" + password;
    }
    if (!user.empty() || !password.empty())
        text += L"@";
    text += host;
    if (port && *port != 0 && *port != defaultPort)
        text += NLX_Format(L":%u", *port);
    return NLX_STATUS_OK;
}

std::wstring NLX_ReplaceFileNameChars(const std::wstring& text, wchar_t replacement,
                                      bool keepSeparators) {
    std::wstring out = text;
    for (wchar_t& c : out) {
        bool forbidden =
            c == L'"' || c == L'*' || c == L':' || c == L'<' || c == L'>' || c == L'?' || c == L'|';
        if (forbidden || (!keepSeparators && (c == L'/' || c == L'\\')))
            c = replacement;
    }
    return out;
}
