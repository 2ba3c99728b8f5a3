// Time stamp and duration texts in every format the framework reads: the
// first byte picks the format, the rest is the text (or the bytes of a binary
// format). What parses formats to a text that parses and formats the same.

#include <array>
#include <string>

#include "FuzzSupport.h"
#include "core/Timestamp.h"

namespace {

constexpr NLX_TextFormat kTextFormats[] = {NLX_FORMAT_DATE,        NLX_FORMAT_TIME,
                                           NLX_FORMAT_XS_TIME,     NLX_FORMAT_DATE_TIME,
                                           NLX_FORMAT_XS_DATETIME, NLX_FORMAT_HTTP_DATE};
constexpr NLX_TextFormat kBinaryFormats[] = {NLX_FORMAT_TIME_T32, NLX_FORMAT_PACKED8};

// The wide flag chooses the overload for the first parse only. Format writes wide text, so the
// second parse takes wide characters in both cases.
template <class Value>
void CheckText(const uint8_t* text, size_t size, NLX_TextFormat format, bool wide) {
    Value value;
    const std::wstring wideText = nlx_fuzz::Widened(text, size);
    const NLX_Status status = wide ? value.Parse(wideText.c_str(), wideText.size(), format)
                                   : value.Parse(reinterpret_cast<const char*>(text), size, format);
    nlx_fuzz::CheckStatus(status, "Parse");
    if (status != NLX_STATUS_OK)
        return;
    std::array<wchar_t, 128> first{};
    if (value.Format(first.data(), first.size(), format) != NLX_STATUS_OK)
        return;  // a value that parses need not be one the format can write
    Value again;
    // The length is counted up to the terminator; passing the array's 128 would hand the parser
    // the zeros behind the text as well.
    nlx_fuzz::Require(
        again.Parse(first.data(), std::wstring(first.data()).size(), format) == NLX_STATUS_OK,
        "a formatted value parses");
    std::array<wchar_t, 128> second{};
    // Compared as strings, so whatever lies behind the terminator does not count.
    nlx_fuzz::Require(again.Format(second.data(), second.size(), format) == NLX_STATUS_OK &&
                          std::wstring(first.data()) == std::wstring(second.data()),
                      "a formatted value formats the same after a parse");
}

// Unlike the text check, this one uses whole buffers: all 16 bytes are parsed again and compared,
// whatever length the format fills. Both arrays start zeroed, so bytes that Format leaves alone
// are equal on both sides.
template <class Value>
void CheckBinary(const uint8_t* bytes, size_t size, NLX_TextFormat format) {
    Value value;
    const NLX_Status status = value.Parse(bytes, size, format);
    nlx_fuzz::CheckStatus(status, "Parse");
    if (status != NLX_STATUS_OK)
        return;
    std::array<uint8_t, 16> first{};
    if (value.Format(first.data(), first.size(), format) != NLX_STATUS_OK)
        return;
    Value again;
    std::array<uint8_t, 16> second{};
    nlx_fuzz::Require(again.Parse(first.data(), first.size(), format) == NLX_STATUS_OK &&
                          again.Format(second.data(), second.size(), format) == NLX_STATUS_OK &&
                          first == second,
                      "a binary value reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // One byte makes three choices: the remainder by 10 picks the case, bit 7 the wide parse, and
    // bit 4 the binary format. For example, 128 leaves 8 and has bit 7 set, which gives a duration
    // parsed from wide text.
    const uint8_t pick = data[0];
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    const bool wide = (pick & 0x80) != 0;
    switch (pick % 10) {
        case 8:
            CheckText<NLX_Duration>(rest, length, NLX_FORMAT_XS_DURATION, wide);
            break;
        case 9:
            // A pick of 9 shifts to 0 and takes NLX_FORMAT_TIME_T32; 19 shifts to 1 and takes
            // NLX_FORMAT_PACKED8.
            CheckBinary<NLX_Timestamp>(rest, length, kBinaryFormats[(pick >> 4) % 2]);
            CheckBinary<NLX_Duration>(rest, length, NLX_FORMAT_PACKED8);
            break;
        default:
            // Remainders 0 to 5 index the table directly, while 6 and 7 wrap to its first two
            // entries, so those formats are picked more often.
            CheckText<NLX_Timestamp>(rest, length, kTextFormats[(pick % 10) % 6], wide);
            break;
    }
    return 0;
}
