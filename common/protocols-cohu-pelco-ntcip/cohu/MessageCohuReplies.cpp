// The reply parser: the acknowledge forms, the tolerated checksum, the row
// of the reply's core and one decoder per decoding kind; then the response
// check with the device codes it turns into the camera's values.

#include <cstring>
#include <string>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "camera/CameraParameters.h"
#include "comms/MessageIds.h"
#include "core/HexText.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/cohu/CohuTables.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"

namespace {

// Shared by the decimal parsers and by the pressure and temperature checks, so all of them accept
// just the ASCII digits '0' to '9'.
bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Hexadecimal digits, strictly (false for any other character).
bool Hex(const uint8_t* p, uint32_t n, uint32_t& value) {
    return NLX_HexToUInt32(reinterpret_cast<const char*>(p), n, value) == NLX_STATUS_OK;
}

// Hexadecimal digits as far as they go.
uint32_t HexPrefix(const uint8_t* p, uint32_t n) {
    // Stops at the first character that is not a hex digit and keeps what it has: "1Fx" gives 31,
    // and text with no leading hex digit gives 0. A caller therefore can't tell a bad field from a
    // real zero; decoders that must reject bad digits use Hex instead.
    uint32_t value = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t c = p[i];
        uint32_t digit = 0;
        if (IsDigit(c))
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        // Callers here pass at most five digits, well within 32 bits; from nine digits on, the top
        // ones would be shifted out.
        value = value * 16 + digit;
    }
    return value;
}

// Reads digits from the left until the first other character: "045" gives 45, "12x" gives 12, and
// a leading space or empty input gives 0. It reports no error.
int32_t Decimal(const uint8_t* p, uint32_t n) {
    int32_t value = 0;
    for (uint32_t i = 0; i < n && IsDigit(p[i]); ++i) value = value * 10 + (p[i] - '0');
    return value;
}

// A sign and digits ("+123", "-045").
int32_t SignedDecimal(const uint8_t* p, uint32_t n) {
    // Needed before p[0] is read and before n - 1, which would wrap around for an unsigned zero.
    if (n == 0)
        return 0;
    if (p[0] == '-')
        return -Decimal(p + 1, n - 1);
    // A blank in the sign column counts as plus, so " 123" gives 123. Decimal alone would stop at
    // that blank and return 0.
    if (p[0] == '+' || p[0] == ' ')
        return Decimal(p + 1, n - 1);
    // With no sign column the first character is already a digit of the number, so all n
    // characters are parsed.
    return Decimal(p, n);
}

// Widens byte by byte with no character set conversion. The mask lets a caller strip bits first:
// with 0x7F the byte 0xC1 becomes 0x41, 'A'.
std::wstring Text(const uint8_t* p, uint32_t n, uint8_t mask = 0xFF) {
    std::wstring text;
    for (uint32_t i = 0; i < n; ++i) text.push_back(static_cast<wchar_t>(p[i] & mask));
    return text;
}

// One row of the translation CheckResponseMatchesRequest does for the video output format: code is
// the number found in the reply, index the value that replaces it, name the text written to the
// trace. Codes and indexes run in different orders (code 1 is index 17, code 4 is index 0), so
// neither can be computed from the other.
struct VideoFormat {
    int32_t code;
    const wchar_t* name;
    int32_t index;
};

// clang-format off
constexpr VideoFormat kVideoFormats[] = {
    {1, L"1080i/60", 17}, {2, L"720p/60", 1}, {3, L"1080i/50", 12}, {4, L"720p/50", 0},
    {5, L"1080i/59.94", 15}, {6, L"720p/59.94", 3}, {7, L"1080p/30", 10}, {8, L"720p/30", 4},
    {9, L"1080p/25", 8}, {10, L"720p/25", 5}, {11, L"720p/29.97 (NTSC)", 7}, {12, L"1080p/29.97", 9},
    {13, L"1080p/59.94", 14}, {14, L"1080p/50", 11}, {15, L"720p/29.97", 6}, {16, L"1080p/60", 19},
    {17, L"NTSC", 20}, {18, L"NTSC (Frame)", 21}, {19, L"PAL", 22}, {20, L"1080p/30 (SDI)", 23},
    {21, L"1080p/60 (SDI)", 24},
};
// clang-format on

// One reply's decoding context: the frame, its row, its data.
struct Reply {
    // The members are filled by position in ParseRawReadBufferForAResponse, so their order here
    // must match that initializer.
    NLX_MessageCohu& m;
    const NLX_CohuResponseRow& row;
    const uint8_t* frame;
    uint32_t length;
    // Points into the raw frame just behind the row's core and is not a copy, so a Reply is usable
    // only while the raw buffer stays unchanged. The count below covers the data alone, without
    // the checksum byte.
    const uint8_t* data;
    uint32_t count;

    // Null when the message has no device or the device is not a camera; the decoders that need
    // camera ranges test for it and keep 0 to 0 otherwise.
    NLX_Camera* Camera() const { return dynamic_cast<NLX_Camera*>(m.GetDevice()); }
    std::wostringstream& Trace() const { return m.TraceText(); }
    // Appends one response value and traces it. The 64-bit parameter holds both the full unsigned
    // 32-bit range and negative numbers, so the trace shows the true number while the stored value
    // is its low 32 bits: -45 is traced as <-45> and stored as 0xFFFFFFD3.
    NLX_Status Value(int64_t v) const {
        const NLX_Status status = m.AppendResponseUInt(static_cast<uint32_t>(v));
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        Trace() << L"<" << v << L">";
        return NLX_STATUS_OK;
    }
    // Appends like Value but leaves the trace alone, for decoders that write a more readable form
    // themselves, such as a scaled number or a one-based index.
    NLX_Status Quiet(int64_t v) const {
        const NLX_Status status = m.AppendResponseUInt(static_cast<uint32_t>(v));
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    NLX_Status String(const std::wstring& text) const {
        const NLX_Status status = m.AppendResponseString(text);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        Trace() << L"<" << text << L">";
        return NLX_STATUS_OK;
    }
    // Goes through SetResponseUInt where Value and Quiet append. It serves replies that yield a
    // single number, and like Quiet it writes no trace.
    NLX_Status Replace(uint32_t v) const {
        const NLX_Status status = m.SetResponseUInt(v);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
};

// The common result for a reply whose length or content does not fit its row. Decode passes it on,
// and the parser then returns before it stores the sender's address.
NLX_Status Bad() {
    return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

// Decodes six characters, three for zoom and three for focus, and appends them in that order. Zoom
// is rescaled to hundredths of a magnification, so 100 means 1.00x; focus is passed on as the raw
// 12-bit number. The trace shows both divided by 100.
NLX_Status Zoom(const Reply& r) {
    const auto nibbles = [&](uint32_t at) {
        return ((r.data[at] - '0') & 0xF) << 8 | ((r.data[at + 1] - '0') & 0xF) << 4 |
               ((r.data[at + 2] - '0') & 0xF);
    };
    const int32_t raw = static_cast<int32_t>(nibbles(0));
    const int32_t focus = static_cast<int32_t>(nibbles(3));
    const NLX_MessageDevice* device = r.m.GetDevice();
    const int32_t model = device ? device->GetCameraModel() : 0;
    // The raw reading at full zoom depends on the camera model: three models use the whole 12-bit
    // range, the others end at 3971. A wrong top would shift the magnification over the whole
    // range.
    const int32_t top = (model == 8 || model == 15 || model == 23) ? 4095 : 3971;
    const int32_t maximum = device ? device->GetZoomMagnificationMax() : 100;
    const int32_t zoom = NLX_MapRange(raw, 1, top, 100, maximum);
    NLX_LOG(NLX_LOG_DEV, L"                 Cohu Zoom = %d (0x%X)", raw,
            static_cast<uint32_t>(raw));
    NLX_Status status = r.Quiet(zoom);
    if (status == NLX_STATUS_OK)
        status = r.Quiet(focus);
    r.Trace() << L"<" << zoom / 100.0 << L"><" << focus / 100.0 << L">";
    return status;
}

// Two four-character signed fields, pan first and then tilt, each multiplied by ten before it is
// appended: "+123-045" gives 1230 and -450. The order matters because the values are told apart
// only by position.
NLX_Status PanTilt(const Reply& r) {
    const int32_t pan = SignedDecimal(r.data, 4) * 10;
    const int32_t tilt = SignedDecimal(r.data + 4, 4) * 10;
    NLX_Status status = r.Value(pan);
    return status == NLX_STATUS_OK ? r.Value(tilt) : status;
}

// Two five-digit hex fields, each divided by ten and rounded to nearest by adding 5 first: "0007D"
// is 125 and gives 13, while "0007B" is 123 and gives 12.
NLX_Status Wide(const Reply& r) {
    NLX_Status status = r.Value((HexPrefix(r.data, 5) + 5) / 10);
    return status == NLX_STATUS_OK ? r.Value((HexPrefix(r.data + 5, 5) + 5) / 10) : status;
}

// Splits a reply into a leading index character and the text after it. For the preset, ID line and
// zone messages the zero-based index is appended before the text, since
// CheckResponseMatchesRequest compares value 0 with the index that was sent. For other messages
// index stays -1 and only the text is appended, still without its first character.
NLX_Status IndexedText(const Reply& r) {
    const int32_t id = r.m.GetMessageId();
    const uint8_t first = r.count > 0 ? r.data[0] : 0;
    int32_t index = -1;
    if (id == NLX_MESSID_PRESET_NAME_GET) {
        if ((index = NLX_CohuPresetIndex(first)) < 0)
            return Bad();
    } else if (id == NLX_MESSID_ID_LINE_TEXT_GET || id == NLX_MESSID_ZONE_NAME_GET) {
        index = first - '1';
        // ID lines run from '1' to '5' and zones from '1' on through the ASCII table to 'H', which
        // is index 23. The upper limit is inclusive.
        if (index < 0 || index > (id == NLX_MESSID_ID_LINE_TEXT_GET ? 4 : 23))
            return Bad();
    }
    if (index >= 0) {
        const NLX_Status status = r.Quiet(index);
        if (status != NLX_STATUS_OK)
            return status;
    }
    return r.String(Text(r.data + 1, r.count > 0 ? r.count - 1 : 0));
}

// The data byte itself is the reading, not a digit character; it is mapped from 17 to 56 onto the
// camera's own gain range. The trace keeps the byte as it was received.
NLX_Status MaxAgc(const Reply& r) {
    int32_t low = 0;
    int32_t high = 0;
    if (const NLX_Camera* camera = r.Camera())
        camera->GetMaxAgcRange(low, high);
    r.Trace() << L"<" << r.data[0] << L">";
    return r.Quiet(NLX_MapRange(r.data[0], 17, 56, low, high));
}

NLX_Status Shutter(const Reply& r) {
    int32_t value = 0;
    const NLX_Status status = NLX_MessageCohu::CodeToShutter(r.data[0], value);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return r.Quiet(value);
}

// The first byte names the tour ('1' is tour 0) and each of the following bytes is one entry
// stored with a constant added. Decode passes 0x11 or 0x10 for the two kinds, so byte 0x13 gives 2
// or 3.
NLX_Status TourEntries(const Reply& r, uint8_t offset) {
    const int32_t tour = r.data[0] - '1';
    NLX_Status status = r.Quiet(tour);
    r.Trace() << L"<Tour=" << tour + 1 << L">";
    // Starts at 1 to skip the tour byte and stops at the first append that fails. The signed cast
    // lets a byte below the offset come out negative instead of wrapping.
    for (uint32_t i = 1; i < r.count && status == NLX_STATUS_OK; ++i)
        status = r.Value(static_cast<int32_t>(r.data[i]) - offset);
    return status;
}

// Recognizes a frame by fixed letters at positions 2, 4 and 6 of the whole frame, not of the data.
// The length test comes before those reads in the condition, so a short frame is never indexed
// past position 6.
bool IsAddressFrame(const Reply& r) {
    const uint8_t address = r.frame[1];
    return address >= 1 && address <= 254 && r.length > 6 && r.frame[2] == 'L' &&
           r.frame[4] == 'A' && r.frame[6] == 'X';
}

// Appends six one-bit flags, three from each of two positions. Callers see them by position only,
// so a new flag must not be put between the existing ones; the labels go along with each call.
NLX_Status LatchBits(Reply& r) {
    r.Trace() << L"<LatchedStatus>";
    struct Bit {
        uint32_t position;
        uint32_t shift;
        const wchar_t* label;
    };
    for (const Bit& b :
         {Bit{3, 0, L"ManualIris"}, Bit{3, 1, L"CameraPower"}, Bit{3, 2, L"ZoomFast"},
          Bit{5, 0, L"ManualFocus"}, Bit{5, 1, L"HeaterPower"}, Bit{5, 2, L"WiperState"}}) {
        const NLX_Status status = r.m.AppendBitField(b.position, b.shift, 1, b.label);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// The data length selects the form: five bytes are the plain status, eleven the same status with
// extra data that is ignored, and three are accepted with no status bits. The eleven-byte form
// must also look like an address frame, or it is rejected.
NLX_Status Latch(Reply& r) {
    switch (r.count) {
        case 5:
            return LatchBits(r);
        case 11:
            if (!IsAddressFrame(r))
                return Bad();
            NLX_LOG(NLX_LOG_INFO, L"Cohu - Ignoring extended data in latch status response");
            return LatchBits(r);
        case 3:
            // A unit that answers an address query with its latch frame.
            if (IsAddressFrame(r)) {
                // Here the useful answer is the sender's address from the frame header, so it is
                // appended as the response value in place of status bits.
                const NLX_Status status = r.Value(r.frame[1]);
                r.Trace() << L"<IncorrectLatchStatusResponseToGetAdr>";
                return status;
            }
            // Three bytes in a frame that is not an address frame still count as a good reply, but
            // one that carries no values.
            return NLX_STATUS_OK;
        default:
            return Bad();
    }
}

// Turns the code into a zero-based preset index, with -1 for a camera that is not at a preset. An
// unknown code is logged and also gives -1, so the reply as a whole still succeeds; only the trace
// tells the two cases apart.
NLX_Status HomeStatus(const Reply& r) {
    const uint8_t code = r.data[0];
    if (code == 'I') {
        r.Trace() << L"<NotAtPreset>";
        return r.Quiet(-1);
    }
    const int32_t index = NLX_CohuPresetIndex(code);
    if (index >= 0) {
        r.Trace() << L"<Preset" << index + 1 << L">";
        return r.Quiet(index);
    }
    NLX_LOG(NLX_LOG_ERROR, L"Cohu - Invalid preset index in home status response: 0x%02X",
            static_cast<uint32_t>(code));
    r.Trace() << L"<InvalidPreset>";
    return r.Quiet(-1);
}

// Takes exactly 32 or 36 data bytes and appends the fields in table order, which is the order a
// reader of the response values has to follow. Each row gives position, shift and mask: 15 keeps
// four bits, 1 a single flag, 255 a whole byte.
NLX_Status Dsp(Reply& r) {
    if (r.count != 32 && r.count != 36)
        return Bad();
    r.Trace() << L"<DspStatus>";
    struct Field {
        uint32_t position;
        uint32_t shift;
        uint32_t mask;
        const wchar_t* label;
    };
    // clang-format off
    static constexpr Field kFields[] = {
        {4, 0, 15, L"WhiteBalance"}, {6, 0, 15, L"Shutter"}, {8, 0, 15, L"WideDynamicRange"},
        {10, 0, 15, L"Day/Night"}, {12, 0, 15, L"DigitalZoom"}, {14, 0, 1, L"ManualIris"},
        {14, 1, 1, L"CameraPower"}, {14, 2, 1, L"ZoomFast"}, {16, 0, 1, L"ManualFocus"},
        {16, 1, 1, L"HeaterPower"}, {16, 2, 1, L"WiperState"}, {18, 1, 1, L"LowPressure"},
        {18, 2, 1, L"VideoLoss"}, {20, 0, 255, L"HomeStatus"}, {22, 0, 255, L"CommProtocol"},
        {28, 5, 1, L"VideoOutLive"},
    };
    // clang-format on
    for (const Field& f : kFields) {
        const NLX_Status status = r.m.AppendBitField(f.position, f.shift, f.mask, f.label);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// Appends the zero-based line index and then the state. '1' to '6' are accepted here, one more
// than the ID line text reply allows, and any state character other than '0' is traced as enabled.
NLX_Status IdLineState(const Reply& r) {
    const int32_t index = r.data[0] - '1';
    if (index < 0 || index >= 6)
        return Bad();
    const int32_t enabled = r.data[1] - '0';
    NLX_Status status = r.Quiet(index);
    if (status == NLX_STATUS_OK)
        status = r.Quiet(enabled);
    r.Trace() << L"<" << index + 1 << L">" << (enabled ? L"<enable>" : L"<disable>");
    return status;
}

// Reads a value such as "12.3" as tenths, 123, and appends it times ten as hundredths, 1230. Kind
// 18 has the same digits but stands for a negative value, so it gives -1230. Text that fails the
// check is logged and reported as 0, not as a failed reply.
NLX_Status Pressure(const Reply& r) {
    // Four bytes from the data start, whatever the frame's length.
    if (r.data + 4 > r.frame + r.length)
        return Bad();
    const uint8_t* p = r.data;
    int32_t value = 0;
    const bool point = p[2] == '.' || p[3] == '.';
    const bool digits = IsDigit(p[0]) && IsDigit(p[1]) && IsDigit(p[3]);
    if (!point || !digits) {
        NLX_LOG(NLX_LOG_ERROR,
                L"Cohu - Invalid pressure returned by camera: '%02X%02X%02X%02X'; setting "
                L"pressure to 0.",
                static_cast<uint32_t>(p[0]), static_cast<uint32_t>(p[1]),
                static_cast<uint32_t>(p[2]), static_cast<uint32_t>(p[3]));
    } else {
        value = (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[3] - '0');
        if (r.row.kind == 18) {
            NLX_LOG(NLX_LOG_INFO,
                    L"Cohu - Allowing negative pressure value from response '-%c%c%c%c'.",
                    static_cast<wchar_t>(p[0]), static_cast<wchar_t>(p[1]),
                    static_cast<wchar_t>(p[2]), static_cast<wchar_t>(p[3]));
            value = -value;
        }
    }
    // The sign is written apart from the number because whole and tenth parts are taken from the
    // absolute value; -5 tenths has a whole part of 0, which could not show a minus, and is traced
    // as <-0.5>.
    r.Trace() << L"<" << (value < 0 ? L"-" : L"") << std::abs(value) / 10 << L"."
              << std::abs(value) % 10 << L">";
    return r.Quiet(value * 10);
}

// Accepts one or two data bytes and appends hundredths of a degree, negated for kind 20: "25"
// gives 2500 or -2500. Two shortened forms are also taken, each for one sign only. Other content
// of a valid length is logged and reported as 0, while a wrong length rejects the reply.
NLX_Status Temperature(const Reply& r) {
    if (r.count != 1 && r.count != 2)
        return Bad();
    const uint8_t* p = r.data;
    const bool negative = r.row.kind == 20;
    int32_t degrees = 0;
    bool valid = false;
    // A positive single digit arrives padded with a zero byte: '7' followed by 0x00 gives 7
    // degrees, appended as 700.
    if (r.count == 2 && !negative && IsDigit(p[0]) && p[1] == 0x00) {
        NLX_LOG(NLX_LOG_INFO,
                L"Cohu - Fixing single digit temperature value from response '%c<00>'.",
                static_cast<wchar_t>(p[0]));
        degrees = p[0] - '0';
        // A negative single digit arrives alone, so '5' with kind 20 gives -5 degrees and is
        // appended as -500. A lone digit without the minus kind matches no branch and stays
        // invalid.
        valid = true;
    } else if (r.count == 1 && negative && IsDigit(p[0])) {
        NLX_LOG(NLX_LOG_INFO,
                L"Cohu - Fixing up truncated negative temperature value from response '-%c'.",
                static_cast<wchar_t>(p[0]));
        degrees = p[0] - '0';
        valid = true;
    } else if (r.count == 2 && IsDigit(p[0]) && IsDigit(p[1])) {
        degrees = (p[0] - '0') * 10 + (p[1] - '0');
        valid = true;
        if (negative)
            NLX_LOG(NLX_LOG_INFO,
                    L"Cohu - Allowing negative temperature value from response '-%c%c'.",
                    static_cast<wchar_t>(p[0]), static_cast<wchar_t>(p[1]));
    }
    if (!valid)
        NLX_LOG(NLX_LOG_ERROR,
                L"Cohu - Invalid temperature returned by camera; setting temperature to 0.");
    if (negative)
        degrees = -degrees;
    r.Trace() << L"<" << degrees << L">";
    return r.Quiet(degrees * 100);
}

// Reads adjacent hex fields of the given widths and appends each in turn. The widths must add up
// to the length DataLength demands for the kind (2+2+2 is 6, 2+8 is 10), because nothing here
// checks the end of the data. Eight digits is the widest field that fits a 32-bit value.
NLX_Status HexValues(const Reply& r, std::initializer_list<uint32_t> widths) {
    uint32_t at = 0;
    for (uint32_t width : widths) {
        uint32_t value = 0;
        if (!Hex(r.data + at, width, value))
            return Bad();
        const NLX_Status status = r.Value(value);
        if (status != NLX_STATUS_OK)
            return status;
        at += width;
    }
    return NLX_STATUS_OK;
}

// Strictly parses one hex field and scales it from low..high to 0..255. For the three-digit kind
// "040" is 64, the low end, and "F40" is 3904, the high end. The trace shows the raw number, the
// response value the scaled one.
NLX_Status MappedHex(const Reply& r, uint32_t width, int32_t low, int32_t high) {
    uint32_t raw = 0;
    if (!Hex(r.data, width, raw))
        return Bad();
    r.Trace() << L"<" << raw << L">";
    return r.Replace(
        static_cast<uint32_t>(NLX_MapRange(static_cast<int32_t>(raw), low, high, 0, 255)));
}

// Fourteen characters: a two-digit signed byte and three four-digit unsigned numbers. The int8_t
// cast makes "FF" come out as -1 and not 255.
NLX_Status VideoInterface(const Reply& r) {
    NLX_Status status = r.Value(static_cast<int8_t>(HexPrefix(r.data, 2)));
    for (uint32_t i = 0; i < 3 && status == NLX_STATUS_OK; ++i)
        status = r.Value(HexPrefix(r.data + 2 + 4 * i, 4));
    return status;
}

// A signed byte in two hex digits, then ten characters of text whose top bit is cleared before
// they are widened.
NLX_Status CameraInterface(const Reply& r) {
    const NLX_Status status = r.Value(static_cast<int8_t>(HexPrefix(r.data, 2)));
    return status == NLX_STATUS_OK ? r.String(Text(r.data + 2, 10, 0x7F)) : status;
}

// Twenty-six characters: an unsigned byte and six four-digit numbers of mixed sign, appended in
// frame order.
NLX_Status InterfaceStatus(const Reply& r) {
    NLX_Status status = r.Value(HexPrefix(r.data, 2));
    for (uint32_t i = 0; i < 6 && status == NLX_STATUS_OK; ++i) {
        const uint32_t raw = HexPrefix(r.data + 2 + 4 * i, 4);
        // The numbers at 0 and from 3 on are 16-bit two's complement, those at 1 and 2 are
        // unsigned: "FFFE" gives -2 in the first group and 65534 in the second. The cast through
        // int16_t does the sign extension before Value widens it.
        const bool isSigned = i == 0 || i >= 3;
        status = r.Value(isSigned ? static_cast<int64_t>(static_cast<int16_t>(raw)) : raw);
    }
    return status;
}

// Turns pairs of hex digits back into a byte block and hands it to the Pelco D decoder, which is
// given this message to work on. The pairs are read with HexPrefix, so a bad pair becomes 0 or its
// first digit and does not reject the reply.
NLX_Status CameraData(const Reply& r) {
    uint8_t block[NLX_PELCO_CAMERA_DATA_SIZE];
    for (uint32_t i = 0; i < NLX_PELCO_CAMERA_DATA_SIZE; ++i)
        block[i] = static_cast<uint8_t>(HexPrefix(r.data + 2 * i, 2));
    return NLX_MessagePelcoD::DecodeCameraData(r.m, block, NLX_PELCO_CAMERA_DATA_SIZE);
}

// Takes one digit and scales it from the camera's own compensation range to 0..255. The range
// comes from the camera parameters, so the same digit can give different values on different
// cameras.
NLX_Status ExposureCompensation(const Reply& r) {
    int32_t low = 0;
    int32_t high = 0;
    if (const NLX_Camera* camera = r.Camera()) {
        low = camera->GetCameraParameters()->exposureCompensationRange.minimum;
        high = camera->GetCameraParameters()->exposureCompensationRange.maximum;
    }
    const int32_t digit = r.data[0] - '0';
    r.Trace() << L"<" << digit << L">";
    return r.Quiet(NLX_MapRange(digit, low, high, 0, 255));
}

NLX_Status Flip(const Reply& r) {
    struct State {
        uint8_t code;
        const wchar_t* name;
    };
    // The place in this array is the value appended: 'E' is 0, 'I' 1, 'D' 2 and 'Z' 3. Reordering
    // the rows would change the numbers callers receive.
    const State states[] = {{'E', L"<AutoFlipNormal>"},
                            {'I', L"<AutoFlipInvert>"},
                            {'D', L"<AutoFlipDisabledNormal>"},
                            {'Z', L"<AutoFlipDisabledInvert>"}};
    for (int32_t i = 0; i < 4; ++i)
        if (states[i].code == r.data[0]) {
            r.Trace() << states[i].name;
            return r.Quiet(i);
        }
    NLX_LOG(NLX_LOG_ERROR, L"Cohu - Invalid flip status returned by camera: %d",
            static_cast<int32_t>(r.data[0]));
    // An unknown code is logged and reported as -1, with the reply still accepted.
    return r.Quiet(-1);
}

// The data length each kind takes (0: checked by its decoder, -n: at most n).
int32_t DataLength(int32_t kind) {
    // A kind without a case gets 0 and so passes the length check in Decode; it must then either
    // have a decoder that checks its own length or end in Decode's default. A new kind with a
    // fixed layout needs its length here, since most decoders index the data without testing
    // count.
    switch (kind) {
        case 1:
            return 3;
        case 2:
        case 9:
        case 10:
        case 14:
        case 34:
        case 35:
            return 1;
        case 3:
        case 30:
        case 31:
        case 33:
            return 2;
        case 4:
        case 24:
            return 6;
        case 5:
            return 8;
        case 6:
        case 25:
            return 10;
        case 7:
        case 8:
            return -25;
        case 11:
        case 12:
            return 33;
        case 16:
        case 29:
            return 3;
        case 21:
            return -7;
        case 22:
            return -12;
        case 23:
            return 4;
        case 26:
            return 14;
        case 27:
        case 36:
            return 12;
        case 28:
            return 26;
        case 32:
            return 34;
        default:
            return 0;  // 13, 15, 17 to 20
    }
}

NLX_Status Decode(Reply& r) {
    // The length gate for the decoders below. A positive length must match exactly and a negative
    // one is an upper limit: -25 lets 0 to 25 bytes through and rejects 26. Many decoders read
    // fixed offsets and rely on this having run first.
    const int32_t wanted = DataLength(r.row.kind);
    if ((wanted > 0 && r.count != static_cast<uint32_t>(wanted)) ||
        (wanted < 0 && r.count > static_cast<uint32_t>(-wanted)))
        return Bad();
    switch (r.row.kind) {
        case 1:
            return r.Value(Decimal(r.data, 3));
        case 2:
            return r.Value(r.data[0] - '0');
        case 3:
            return r.Value(Decimal(r.data, 2));
        case 4:
            return Zoom(r);
        case 5:
            return PanTilt(r);
        case 6:
            return Wide(r);
        case 7:
            return IndexedText(r);
        case 8:
        case 21:
        case 22:
            return r.String(Text(r.data, r.count));
        case 9:
            return MaxAgc(r);
        case 10:
            return Shutter(r);
        case 11:
            return TourEntries(r, 0x11);
        case 12:
            return TourEntries(r, 0x10);
        case 13:
            return Latch(r);
        case 14:
            return HomeStatus(r);
        case 15:
            return Dsp(r);
        case 16:
            return IdLineState(r);
        case 17:
        case 18:
            return Pressure(r);
        case 19:
        case 20:
            return Temperature(r);
        case 23: {
            uint32_t red = 0;
            uint32_t blue = 0;
            // Both halves are parsed before anything is stored, so a bad blue field leaves no red
            // value behind. "1A2B" gives red 26 and blue 43.
            if (!Hex(r.data, 2, red) || !Hex(r.data + 2, 2, blue))
                return Bad();
            r.Trace() << L"<" << red << L"><" << blue << L">";
            const NLX_Status status = r.m.SetResponseUInt2(red, blue);
            return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
        }
        case 24:
            return HexValues(r, {2, 2, 2});
        case 25:
            return HexValues(r, {2, 8});
        case 26:
            return VideoInterface(r);
        case 27:
            return CameraInterface(r);
        case 28:
            return InterfaceStatus(r);
        case 29:
            return MappedHex(r, 3, 64, 3904);
        case 30:
            return MappedHex(r, 2, 17, 56);
        case 31:
            return MappedHex(r, 2, 0, 64);
        case 32:
            return CameraData(r);
        case 33: {
            uint32_t value = 0;
            if (!Hex(r.data, 2, value))
                return Bad();
            r.Trace() << L"<" << value << L">";
            return r.Replace(value);
        }
        case 34:
            return ExposureCompensation(r);
        case 35:
            return Flip(r);
        case 36: {
            NLX_Status status = NLX_STATUS_OK;
            for (uint32_t i = 0; i < 3 && status == NLX_STATUS_OK; ++i)
                status = r.Value(HexPrefix(r.data + 4 * i, 4));
            return status;
        }
        // Reached when a table row names a kind that has no decoder. That is an error in the
        // table, not in the reply, hence the internal error and not the bad message status.
        default:
            r.Trace() << L"<?>";
            return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
}

}  // namespace

// Turns the raw buffer into response values. Acknowledge bytes are handled first; a full frame is
// then matched to a table row by its core, the text after the address, and the row's kind picks
// the decoder. Requests and values left from before are cleared at the start because most decoders
// append. An empty buffer or a lone acknowledge succeeds with no values.
NLX_Status NLX_MessageCohu::ParseRawReadBufferForAResponse() {
    ClearRequestArgs();
    ClearResponseValues();
    NLX_Address address = GetEffectiveAddress();
    uint32_t length = GetRawLength();
    uint8_t* frame = GetRawBuffer();
    if (length == 0)
        return NLX_STATUS_OK;
    if (frame[0] == NLX_COHU_ACK) {
        ClearTraceText();
        TraceText() << L"<ACK>";
        if (length == 1)
            return NLX_STATUS_OK;
        if (length < 4 || frame[1] != NLX_COHU_FRAME)
            return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
        // The acknowledge may be followed directly by a reply frame. Dropping it puts the frame
        // mark back at index 0, so the offsets below hold for both forms; the shorter length is
        // stored so that buffer and length stay in step.
        RemoveReadBytes(frame, length, 1);
        SetRawLength(length);
    } else if (frame[0] == NLX_COHU_NAK) {
        if (length != 1)
            return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
        ClearTraceText();
        TraceText() << L"<NAK>";
        // A refusal is a properly parsed reply, so the method succeeds and the error travels in
        // the message status. CheckResponseMatchesRequest sees that status and skips its
        // comparison.
        SetStatus(NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
        return NLX_STATUS_OK;
    } else if (frame[0] != NLX_COHU_FRAME || length < 4) {
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    } else {
        ClearTraceText();
    }
    // The sum runs from the address through the last data byte, leaving out the frame mark at the
    // front and the checksum at the end: for a ten-byte frame that is bytes 1 to 8.
    const uint8_t sum = NLX_CohuChecksum(frame + 1, length - 2);
    if (frame[length - 1] != sum)
        NLX_LOG(NLX_LOG_ERROR,
                L"TEMP HACK: Device is returning a Checksum of %02X rather than %02X.  Allowing "
                L"message to go through!!!!",
                static_cast<uint32_t>(frame[length - 1]), static_cast<uint32_t>(sum));
    // Frame mark, address and checksum are the three bytes that belong to neither core nor data,
    // hence length - 3. With a ten-byte frame and a two-character core, five data bytes remain for
    // the decoder.
    const NLX_CohuResponseRow* row = NLX_FindCohuResponseByCore(frame + 2, length - 3);
    if (!row)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    TraceText() << L"<" << row->queryName << L">";
    const uint32_t core = static_cast<uint32_t>(std::strlen(row->core));
    Reply reply{*this, *row, frame, length, frame + 2 + core, length - 3 - core};
    const NLX_Status status = Decode(reply);
    if (status != NLX_STATUS_OK)
        return status;
    // Done only after a successful decode, so a rejected frame can't change the message's address.
    // Only the device part is replaced by the sender's; the rest stays as taken from the effective
    // address at the start.
    address.SetDeviceAddress(frame[1]);
    SetAddress(address);
    return NLX_STATUS_OK;
}

// Runs on values the parser has already stored. For indexed texts it checks that the reply belongs
// to the request; for three other messages it replaces the device's code with the value callers
// use. Message ids outside these groups pass unchanged.
NLX_Status NLX_MessageCohu::CheckResponseMatchesRequest() {
    const auto* request = dynamic_cast<const NLX_Message*>(GetParent());
    if (!request)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // A reply that already carries an error status has no values to compare, so it is left as it
    // is.
    if (GetStatus() != NLX_STATUS_OK)
        return NLX_STATUS_OK;
    const int32_t id = request->GetMessageId();
    uint32_t value = 0;
    switch (id) {
        case NLX_MESSID_PRESET_NAME_GET:
        case NLX_MESSID_ZONE_NAME_GET:
        case NLX_MESSID_ID_LINE_TEXT_GET:
        case NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET:
        case NLX_MESSID_EXPOSURE_MODE_GET:
        case NLX_MESSID_PRESET_VIDEO_MODE_GET: {
            // These replies carry the code as their first value.
            int32_t read = 0;
            // A reply without values, such as a bare acknowledge, leaves the code at 0 and goes on
            // through the same checks.
            if (GetResponseValueCount() > 0)
                GetResponseInt(0, read);
            value = static_cast<uint32_t>(read);
            break;
        }
        default:
            return NLX_STATUS_OK;
    }
    switch (id) {
        case NLX_MESSID_PRESET_NAME_GET:
        case NLX_MESSID_ZONE_NAME_GET:
        case NLX_MESSID_ID_LINE_TEXT_GET: {
            uint32_t sent = 0;
            request->GetRequestArgUInt(0, sent);
            // Both sides are zero-based: a reply starting with '3' for an ID line was stored as 2
            // and matches only a request argument of 2. The log adds one to show the numbers as
            // they appear on the device.
            if (sent == value)
                return NLX_STATUS_OK;
            const wchar_t* what = id == NLX_MESSID_PRESET_NAME_GET ? L"Preset name"
                                  : id == NLX_MESSID_ZONE_NAME_GET ? L"Sector text"
                                                                   : L"ID line text";
            NLX_LOG(NLX_LOG_ERROR,
                    L"Cohu - %S send index does not match receive index: send %u / recv %u", what,
                    sent + 1, value + 1);
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM);
        }
        case NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET: {
            for (const VideoFormat& f : kVideoFormats)
                if (f.code == static_cast<int32_t>(value)) {
                    TraceText() << L"<" << f.name << L">";
                    // Overwrites the device code with the table index, so this must run once per
                    // reply; a second pass would look up the index as if it were a code.
                    return SetResponseUInt(static_cast<uint32_t>(f.index));
                }
            NLX_LOG(NLX_LOG_INFO, L"Cohu - Unknown video format %d", static_cast<int32_t>(value));
            // The escapes keep the two question marks before '>' from forming a trigraph, which
            // older language modes turn into a closing brace.
            TraceText() << L"<\?\?\?>";
            return SetResponseUInt(255);
        }
        case NLX_MESSID_EXPOSURE_MODE_GET:
            // Codes 1 to 9 become 0 to 8. A code outside that range is logged and the value stays
            // as it was read.
            if (value >= 1 && value <= 9)
                return SetResponseUInt(value - 1);
            NLX_LOG(NLX_LOG_INFO, L"Cohu - Unknown exposure mode %d", static_cast<int32_t>(value));
            return NLX_STATUS_OK;
        case NLX_MESSID_PRESET_VIDEO_MODE_GET:
            // Shifts the code up by one, live 0 to 1 and freeze 1 to 2, which leaves 0 free to
            // mean an unknown mode below.
            if (value == 0 || value == 1) {
                TraceText() << (value == 0 ? L"<Live>" : L"<Freeze>");
                return SetResponseUInt(value + 1);
            }
            NLX_LOG(NLX_LOG_INFO, L"Cohu - Unknown preset video mode %d",
                    static_cast<int32_t>(value));
            return SetResponseUInt(0);
        default:
            return NLX_STATUS_OK;
    }
}
