/*
 * Turns the text of a link address into typed fields and back, and checks IPv4 settings and MAC
 * addresses. ParseText trims its input and offers it to ParseSerial, which says through 'handled'
 * whether the text has a serial form; other text goes to ParseNetwork. For IPv4 the address sits
 * in m_socketAddress in network byte order, with the port both there and in m_port, and the
 * setters call UpdateText so that the wide and narrow texts follow the numbers. Parsing does not
 * call Clear, so line settings, MAC filters and socket options set earlier survive it.
 */
#include "core/Address.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstring>

#include "core/Format.h"
#include "core/SourceFile.h"

namespace {

constexpr wchar_t kDevicePrefix[] = L"/dev/";
// Must equal the number of characters in kDevicePrefix, since substr uses it to cut the prefix
// off.
constexpr size_t kDevicePrefixLength = 5;
// The highest Windows port number still mapped to a /dev/ttyS port.
constexpr uint32_t kMaxComNumber = 256;
constexpr size_t kMaxDeviceNameLength = 64;

bool StartsWith(const std::wstring& text, std::wstring_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The C locale's white space, whatever locale the process runs in.
bool IsSpace(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

// Characters from 128 on become "?"; false when any did.
bool ToAscii(const std::wstring& text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    bool all = true;
    for (wchar_t c : text) {
        // wchar_t is signed on some platforms, so negative values must be ruled out as well. Each
        // character gives exactly one output character, so both texts keep the same length.
        if (c >= 0 && c < 128) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('?');
            all = false;
        }
    }
    return all;
}

// Writes the decimal digits of a value (a minus sign first when negative);
// returns the end. At most 11 characters.
wchar_t* AppendDecimal(wchar_t* out, int64_t value) {
    if (value < 0) {
        *out++ = L'-';
        value = -value;
    }
    // Digits come out lowest first and are then copied in reverse: 502 is stored as 2, 0, 5. The
    // do loop runs once even for 0, which gives "0".
    wchar_t digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// A Linux serial device name: "tty" and letters, digits, "_" or "-" (no path
// separators, so the name cannot leave /dev).
bool IsDeviceName(std::wstring_view name) {
    if (name.size() < 4 || name.size() > kMaxDeviceNameLength || name.substr(0, 3) != L"tty") {
        return false;
    }
    for (wchar_t c : name) {
        bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                  (c >= L'0' && c <= L'9') || c == L'_' || c == L'-';
        if (!ok)
            return false;
    }
    return true;
}

// "3" of "COM3": 1 .. kMaxComNumber, digits only; 0 otherwise.
uint32_t ComNumber(std::wstring_view digits) {
    if (digits.empty() || digits.size() > 3)
        return 0;
    uint32_t n = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return 0;
        n = n * 10 + static_cast<uint32_t>(c - L'0');
    }
    return n <= kMaxComNumber ? n : 0;
}

// 0xFFFFFF00 gives 24. The n < 32 test comes first because shifting a 32-bit value by 32 is
// undefined.
uint32_t LeadingOnes(uint32_t v) {
    uint32_t n = 0;
    while (n < 32 && (v & (0x80000000u >> n))) ++n;
    return n;
}

uint32_t TrailingZeros(uint32_t v) {
    uint32_t n = 0;
    while (n < 32 && !(v & (1u << n))) ++n;
    return n;
}

}  // namespace

// --- MAC addresses ---------------------------------------------------------

NLX_MacAddress::NLX_MacAddress(const uint8_t (&bytes)[6]) {
    std::memcpy(m_bytes, bytes, 6);
}

bool NLX_MacAddress::IsSet() const {
    for (int i = 0; i < 6; ++i) {
        if (m_bytes[i])
            return true;
    }
    return false;
}

bool NLX_MacAddress::operator==(const NLX_MacAddress& other) const {
    return std::memcmp(m_bytes, other.m_bytes, 6) == 0;
}

NLX_Status NLX_MacAddress::Parse(const std::wstring& text) {
    // Six groups of two digits and five dashes make 17, so with this length a group of one digit
    // leaves the rest too long and is refused further on.
    if (text.size() != 17)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Filled aside and copied at the end, so a refusal half way leaves m_bytes as it was.
    uint8_t bytes[6];
    size_t i = 0;
    for (int group = 0; group < 6; ++group) {
        if (group > 0) {
            if (i >= text.size() || text[i] != L'-')
                return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
            ++i;
        }
        int value = 0;
        int digits = 0;
        while (digits < 2 && i < text.size() && HexValue(text[i]) >= 0) {
            value = value * 16 + HexValue(text[i]);
            ++i;
            ++digits;
        }
        if (digits == 0)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        bytes[group] = static_cast<uint8_t>(value);
    }
    if (i != text.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::memcpy(m_bytes, bytes, 6);
    return NLX_STATUS_OK;
}

void NLX_MacAddress::WriteText(std::wostream& out) const {
    out << ToString();
}

std::wstring NLX_MacAddress::ToString() const {
    return NLX_Format(L"%02X-%02X-%02X-%02X-%02X-%02X", m_bytes[0], m_bytes[1], m_bytes[2],
                      m_bytes[3], m_bytes[4], m_bytes[5]);
}

NLX_Status NLX_MacAddress::ToString(std::wstring& text) const {
    text = ToString();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MacAddress::ToText(std::string& text) const {
    std::string out = NLX_Format("%02X-%02X-%02X-%02X-%02X-%02X", m_bytes[0], m_bytes[1],
                                 m_bytes[2], m_bytes[3], m_bytes[4], m_bytes[5]);
    if (out.size() != 17)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    text = out;
    return NLX_STATUS_OK;
}

// --- Addresses -------------------------------------------------------------

NLX_Address::NLX_Address() {
    Clear();
}

// Also sets the first state in the constructor. Parity -1 and stop bits 0 keep the port's own
// settings, and interface index -1 means that none is chosen, as IsBindable reads it.
void NLX_Address::Clear() {
    m_type = NLX_ADDRESS_UNSET;
    m_text.clear();
    m_narrowText.clear();
    m_baudRate = 0;
    m_byteSize = 0;
    m_parity = -1;
    m_stopBits = 0;
    m_deviceAddress = 0;
    m_port = 0;
    m_ipBroadcast = false;
    m_broadcast = false;
    m_macFilter = NLX_MacAddress();
    m_ignoredMacs.clear();
    m_replyDelay = 0;
    m_joinMulticast = false;
    m_reuseAddress = false;
    m_interfaceIndex = -1;
    m_transport = -1;
    // Zeroes the whole structure, padding included, because Equals compares it byte by byte.
    std::memset(&m_socketAddress, 0, sizeof(m_socketAddress));
}

// Keeps both texts in step. Characters outside ASCII stay in m_text and show as "?" in the narrow
// copy, which is no failure here.
void NLX_Address::SetText(const std::wstring& text) {
    m_text = text;
    ToAscii(m_text, m_narrowText);
}

NLX_Status NLX_Address::Parse(const wchar_t* text) {
    if (text == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = ParseText(text, false);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Address::ParseQuiet(const std::wstring& text) {
    return ParseText(text, true);
}

NLX_Status NLX_Address::ParseText(const std::wstring& input, bool quiet) {
    std::wstring text = input;
    NLX_TrimWhitespace(text);
    bool handled = false;
    // Serial goes first: its prefixes start with a letter, "/" or "\" and a network address with a
    // digit, so the two cannot be confused. 'handled' also stops a refused serial text such as
    // "COM999" from being tried as a network address.
    NLX_Status status = ParseSerial(text, quiet, handled);
    if (handled)
        return status;
    return ParseNetwork(text, quiet);
}

// Serial forms; 'handled' stays false for text that is not one.
NLX_Status NLX_Address::ParseSerial(const std::wstring& text, bool quiet, bool& handled) {
    std::wstring name;
    if (StartsWith(text, L"\\\\.\\COM") || StartsWith(text, L"COM")) {
        handled = true;
        // Finds the digits after either form: index 3 in "COM3", index 7 in "\\.\COM3".
        size_t digits = text.find(L"COM") + 3;
        uint32_t n = ComNumber(std::wstring_view(text).substr(digits));
        if (n == 0)
            return quiet ? NLX_STATUS_INVALID_PARAMETER : NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        // Windows counts its ports from 1 and Linux from 0, so "COM3" becomes "ttyS2".
        name = NLX_Format(L"ttyS%u", n - 1);
    } else if (StartsWith(text, kDevicePrefix) || StartsWith(text, L"tty")) {
        handled = true;
        // The prefix is taken off before the check and put back by SetText below, so "ttyUSB0" and
        // "/dev/ttyUSB0" end up with the same text.
        name = StartsWith(text, kDevicePrefix) ? text.substr(kDevicePrefixLength) : text;
        if (!IsDeviceName(name)) {
            return quiet ? NLX_STATUS_INVALID_PARAMETER : NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        }
    } else {
        return NLX_STATUS_OK;
    }
    // Fields change only from here on, so a refused serial text leaves the address as it was. The
    // device address and line settings are not touched.
    m_type = NLX_ADDRESS_SERIAL;
    SetText(kDevicePrefix + name);
    std::memset(&m_socketAddress, 0, sizeof(m_socketAddress));
    m_port = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Address::ParseNetwork(const std::wstring& text, bool quiet) {
    m_type = NLX_ADDRESS_UNSET;
    SetText(text);
    // The device address of a text without a ";" field; UpdateText can therefore leave 1 out.
    m_deviceAddress = 1;
    std::memset(&m_socketAddress, 0, sizeof(m_socketAddress));
    m_port = 0;
    auto refuse = [quiet]() {
        return quiet ? NLX_STATUS_INVALID_PARAMETER : NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    };
    if (text.empty())
        return refuse();

    uint32_t octets[4] = {};
    bool portGiven = false;
    wchar_t announced = 0;  // terminator that announced the current field
    int field = 1;
    size_t i = 0;
    while (true) {
        if (field > 6 || i >= text.size() || text[i] < L'0' || text[i] > L'9')
            return refuse();
        // The field's limit, checked as each digit arrives so nothing wraps.
        uint32_t limit =
            field <= 4 ? 255u : (announced == L':' ? 65535u : uint32_t(NLX_DEVICE_ADDRESS_MAX));
        uint32_t value = 0;
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
            value = value * 10 + static_cast<uint32_t>(text[i] - L'0');
            if (value > limit)
                return refuse();
            ++i;
        }
        if (field <= 4) {
            octets[field - 1] = value;
        } else if (announced == L':') {
            m_port = static_cast<int32_t>(value);
            m_socketAddress.sin_port = htons(static_cast<uint16_t>(value));
            portGiven = true;
        } else {
            m_deviceAddress = static_cast<int32_t>(value);
        }
        uint32_t partial = (octets[0] << 24) | (octets[1] << 16) | (octets[2] << 8) | octets[3];
        m_socketAddress.sin_addr.s_addr = htonl(partial);
        if (i == text.size())
            break;
        wchar_t t = text[i++];
        bool ok = (t == L'.' && field <= 3) || (t == L':' && field == 4) ||
                  (t == L';' && (field == 4 || (field == 5 && announced == L':')));
        if (!ok)
            return refuse();
        announced = t;
        ++field;
    }
    if (field < 4)
        return refuse();
    m_socketAddress.sin_family = AF_INET;
    if (!portGiven)
        m_socketAddress.sin_port = 0;
    m_type = NLX_ADDRESS_IPV4;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Address::SetIpv4(uint32_t address) {
    m_type = NLX_ADDRESS_IPV4;
    m_socketAddress.sin_family = AF_INET;
    m_socketAddress.sin_addr.s_addr = htonl(address);
    return UpdateText();
}

uint32_t NLX_Address::GetIpv4() const {
    return ntohl(m_socketAddress.sin_addr.s_addr);
}

NLX_Status NLX_Address::SetPort(int32_t port) {
    m_port = port;
    m_socketAddress.sin_port = htons(static_cast<uint16_t>(port));
    if (m_type == NLX_ADDRESS_IPV4)
        UpdateText();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Address::SetDeviceAddress(int32_t value) {
    m_deviceAddress = value;
    if (m_type == NLX_ADDRESS_IPV4)
        UpdateText();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Address::UpdateText() {
    if (m_type != NLX_ADDRESS_IPV4)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // Written digit by digit rather than through the format engine: a link
    // sets the sender of every datagram it receives, so this runs per frame.
    wchar_t text[48];
    // Longest result: 15 characters of address, then ":" and ";" with up to 11 characters each, 39
    // in all, which fits the 48.
    wchar_t* end = text;
    const uint32_t a = GetIpv4();
    for (int shift = 24; shift >= 0; shift -= 8) {
        end = AppendDecimal(end, (a >> shift) & 0xFF);
        if (shift != 0)
            *end++ = L'.';
    }
    if (m_port != 0) {
        *end++ = L':';
        end = AppendDecimal(end, m_port);
    }
    if (m_deviceAddress != 0 && m_deviceAddress != 1) {
        *end++ = L';';
        end = AppendDecimal(end, m_deviceAddress);
    }
    m_text.assign(text, end);
    if (!ToAscii(m_text, m_narrowText))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

std::wstring NLX_Address::GetPortName() const {
    if (m_type != NLX_ADDRESS_SERIAL)
        return m_text;
    if (!StartsWith(m_text, kDevicePrefix))
        return std::wstring();
    return m_text.substr(kDevicePrefixLength);
}

bool NLX_Address::IsSet() const {
    switch (m_type) {
        case NLX_ADDRESS_UNSET:
            return false;
        case NLX_ADDRESS_IPV4:
            return m_socketAddress.sin_addr.s_addr != 0;
        case NLX_ADDRESS_SERIAL:
            return !m_text.empty();
        default:
            return true;
    }
}

bool NLX_Address::IsBindable() const {
    switch (m_type) {
        case NLX_ADDRESS_IPV4:
            return m_port != 0 || m_socketAddress.sin_addr.s_addr != 0 || m_interfaceIndex != -1;
        case NLX_ADDRESS_SERIAL:
            return false;
        default:
            return true;
    }
}

bool NLX_Address::IsUnicast() const {
    uint32_t a = GetIpv4();
    return a >= 0x01000000u && a <= 0xDFFFFFFFu;
}

bool NLX_Address::IsMulticast() const {
    uint32_t a = GetIpv4();
    return a >= 0xE0000100u && a <= 0xEFFFFFFFu;
}

bool NLX_Address::IsSameText(const NLX_Address& other) const {
    return m_type == other.m_type && m_text == other.m_text;
}

// Compares what matters for the type: an IPv4 address by socket address and port, a serial port by
// text, line settings and device address, an unset one by all of these. The transport must match
// in each case.
bool NLX_Address::Equals(const NLX_Address& other) const {
    if (m_type != other.m_type)
        return false;
    if (m_type == NLX_ADDRESS_UNSET || m_type == NLX_ADDRESS_IPV4) {
        if (std::memcmp(&m_socketAddress, &other.m_socketAddress, sizeof(m_socketAddress)) != 0 ||
            m_port != other.m_port) {
            return false;
        }
    }
    if (m_type == NLX_ADDRESS_UNSET || m_type == NLX_ADDRESS_SERIAL) {
        if (m_text != other.m_text || m_baudRate != other.m_baudRate ||
            m_byteSize != other.m_byteSize || m_parity != other.m_parity ||
            m_stopBits != other.m_stopBits || m_deviceAddress != other.m_deviceAddress) {
            return false;
        }
    }
    return m_transport == other.m_transport;
}

NLX_Status NLX_Address::AddIgnoredMac(const NLX_MacAddress& mac) {
    for (const NLX_MacAddress& m : m_ignoredMacs) {
        if (m == mac)
            return NLX_STATUS_OK;
    }
    m_ignoredMacs.push_back(mac);
    return NLX_STATUS_OK;
}

int32_t NLX_ValidateIpv4Settings(const NLX_Address& address, const NLX_Address& gateway,
                                 const NLX_Address& mask) {
    const uint32_t a = address.GetIpv4();
    const uint32_t g = gateway.GetIpv4();
    const uint32_t m = mask.GetIpv4();
    if (a == 0x7F000001u)
        return NLX_IPV4_LOCALHOST;
    if (a == g)
        return NLX_IPV4_EQUALS_GATEWAY;
    if ((a | m) == 0xFFFFFFFFu)
        return NLX_IPV4_SUBNET_BROADCAST;
    if (m == 0)
        return NLX_IPV4_MASK_ZERO;
    uint32_t ones = LeadingOnes(m);
    if (ones == 0 || ones == 32 || TrailingZeros(m) != 32 - ones)
        return NLX_IPV4_MASK_ILLEGAL;
    if ((a & ~m) == 0)
        return NLX_IPV4_SUBNET_ZERO;
    if ((g & m) != (a & m))
        return NLX_IPV4_GATEWAY_OTHER_SUBNET;
    if (!address.IsUnicast())
        return NLX_IPV4_NOT_UNICAST;
    return NLX_IPV4_VALID;
}

void NLX_TrimWhitespace(std::wstring& text, bool start, bool end) {
    // The end is cut first, so erase has fewer characters to move, and text of white space only is
    // already empty when the start is handled.
    if (end) {
        size_t n = text.size();
        while (n > 0 && IsSpace(text[n - 1])) --n;
        text.resize(n);
    }
    if (start) {
        size_t n = 0;
        while (n < text.size() && IsSpace(text[n])) ++n;
        text.erase(0, n);
    }
}

void NLX_TrimWhitespaceNarrow(std::string& text, bool start, bool end) {
    auto space = [](char c) { return IsSpace(static_cast<unsigned char>(c)); };
    if (end) {
        size_t n = text.size();
        while (n > 0 && space(text[n - 1])) --n;
        text.resize(n);
    }
    if (start) {
        size_t n = 0;
        while (n < text.size() && space(text[n])) ++n;
        text.erase(0, n);
    }
}
