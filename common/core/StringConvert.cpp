/*
 * Converts between wide and 8-bit text in two families. The policy-driven converters empty their
 * output, stop at the first zero character and report through a status; they share SevenBit,
 * DecodeUtf8 and EncodeUtf8, with Unconvertible applying the policy to each bad character and
 * Finish tracing a lossy result. The rule-driven functions at the end append to their output, keep
 * zero characters and return a bool. Both families decode through DecodeOne and encode through
 * NLX_AppendUtf8, so a change to either helper affects both.
 */
#include "core/StringConvert.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "core/Buffer.h"
#include "core/SourceFile.h"

// The decoders store a whole code point in one element and never write surrogate pairs, which a
// 16-bit wchar_t would need.
static_assert(sizeof(wchar_t) == 4, "a wide character holds one code point");

namespace {

constexpr char kMark = '?';

// The source up to its first zero character.
template <class C>
std::basic_string_view<C> Terminated(std::basic_string_view<C> text) {
    // A view may hold zero characters inside its length, so the cut has to be made explicitly.
    size_t end = text.find(C(0));
    return end == text.npos ? text : text.substr(0, end);
}

// With the "trace once" policy a lossy result is traced at the end.
NLX_Status Finish(NLX_Status status, NLX_ConvertPolicy policy) {
    // Other policies pass through untraced: a stop under NLX_CONVERT_FAIL was already traced where
    // it happened.
    if (status != NLX_STATUS_OK && policy == NLX_CONVERT_REPLACE_TRACE)
        return NLX_FAIL(status);
    return status;
}

// One character the target cannot hold. False when the conversion stops.
template <class S>
bool Unconvertible(S& out, NLX_ConvertPolicy policy, NLX_Status& status, bool& dropped) {
    // Only the two reporting replace policies set the status. Dropping is merely flagged, because
    // the callers treat it differently: SevenBit skips the character, DecodeUtf8 gives up.
    switch (policy) {
        case NLX_CONVERT_FAIL:
            out.clear();
            return false;
        case NLX_CONVERT_REPLACE_TRACE:
        case NLX_CONVERT_REPLACE:
            status = NLX_STATUS_OPERATION_FAILED;
            out.push_back(kMark);
            return true;
        case NLX_CONVERT_REPLACE_SILENT:
            out.push_back(kMark);
            return true;
        default:
            dropped = true;
            return true;
    }
}

// Serves both directions, since 7-bit values are the same in either type. A dropped character
// leaves the status unchanged, so dropping alone still returns 0.
template <class From, class To>
NLX_Status SevenBit(std::basic_string_view<From> source, std::basic_string<To>& out,
                    NLX_ConvertPolicy policy) {
    NLX_Status status = NLX_STATUS_OK;
    for (From c : Terminated(source)) {
        uint32_t value = static_cast<std::make_unsigned_t<From>>(c);
        if (value < 0x80) {
            out.push_back(static_cast<To>(value));
            continue;
        }
        bool dropped = false;
        if (!Unconvertible(out, policy, status, dropped))
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return Finish(status, policy);
}

// The smallest value that needs a sequence of each length (index = length).
constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

// Reads one sequence starting at 'at', by the lead byte's length (up to six
// bytes); false when it is malformed. 'at' moves past everything consumed,
// never past the end: a byte that breaks a sequence is consumed with it.
bool DecodeOne(std::string_view bytes, size_t& at, uint32_t& value) {
    // The caller must make sure that 'at' is inside the bytes; the lead byte is read without a
    // check.
    uint8_t lead = static_cast<uint8_t>(bytes[at++]);
    if (lead < 0x80) {
        value = lead;
        return true;
    }
    // Length 0 marks bytes that cannot lead a sequence: the continuation bytes 0x80 to 0xBF, and
    // 0xFE and 0xFF.
    int length = lead >= 0xFE   ? 0
                 : lead >= 0xFC ? 6
                 : lead >= 0xF8 ? 5
                 : lead >= 0xF0 ? 4
                 : lead >= 0xE0 ? 3
                 : lead >= 0xC0 ? 2
                                : 0;
    if (length == 0)
        return false;
    // The shift leaves the lead byte's payload bits: for length 3 the mask is 0x0F, so 0xE2
    // contributes 2.
    value = lead & (0x7Fu >> length);
    for (int k = 1; k < length; ++k) {
        if (at >= bytes.size())
            return false;
        uint8_t next = static_cast<uint8_t>(bytes[at++]);
        if ((next & 0xC0) != 0x80)
            return false;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // The minimum refuses overlong forms, such as C0 80 for zero. The test for length 6 keeps the
    // index inside kMinimum. Five and six byte forms are consumed whole but always fail the last
    // limit, while surrogates pass and are left to IsScalarValue.
    return value >= kMinimum[length] && (length == 6 || value < kMinimum[length + 1]) &&
           value <= 0x10FFFF;
}

// Applied only by the rule-driven functions; the policy-driven converters let surrogates through.
bool IsScalarValue(uint32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Appends the decoded text; malformed sequences follow the policy.
NLX_Status DecodeUtf8(std::string_view source, std::wstring& out, NLX_ConvertPolicy policy) {
    // Most texts are 7-bit bytes up to their end or terminator: those are
    // widened in one pass, into the buffer the output already has.
    const size_t start = out.size();
    // Sized for the longest possible result, one character per byte, so the loop can write without
    // growing the string.
    out.resize(start + source.size());
    wchar_t* to = out.data() + start;
    size_t plain = 0;
    for (; plain < source.size(); ++plain) {
        const uint8_t b = static_cast<uint8_t>(source[plain]);
        // Subtracting 1 wraps zero to 0xFF, so a single comparison stops at the terminator as well
        // as at bytes from 0x80 up.
        if (static_cast<uint8_t>(b - 1) >= 0x7F)
            break;
        to[plain] = static_cast<wchar_t>(b);
    }
    if (plain == source.size() || source[plain] == '\0') {
        out.resize(start + plain);
        return NLX_STATUS_OK;
    }
    // The widened prefix is thrown away, because the general loop below starts again at the first
    // byte.
    out.resize(start);
    std::string_view bytes = Terminated(source);
    NLX_Status status = NLX_STATUS_OK;
    // A byte gives at most one character.
    out.reserve(out.size() + bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        uint32_t value = 0;
        // The byte that breaks a sequence is lost with it: C3 41 42 becomes "?B" under a replace
        // policy.
        if (DecodeOne(bytes, at, value)) {
            out.push_back(static_cast<wchar_t>(value));
            continue;
        }
        bool dropped = false;
        if (!Unconvertible(out, policy, status, dropped))
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        // Reached only with a policy above 3; the text decoded so far stays in the output.
        if (dropped)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    return status;
}

void EncodeUtf8(std::wstring_view source, std::string& out) {
    for (wchar_t c : Terminated(source)) NLX_AppendUtf8(out, static_cast<uint32_t>(c));
}

// Everything the buffer has left to read.
NLX_Status ReadRest(NLX_Buffer& source, std::vector<uint8_t>& bytes) {
    uint32_t count = 0;
    NLX_Status status = source.GetReadAvailable(count);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    bytes.resize(count);
    uint32_t done = 0;
    while (done < count) {
        // Goes in as the number of bytes wanted and comes back as the number read.
        uint32_t got = count - done;
        status = source.Read(bytes.data() + done, got);
        // An early end is not an error, and stopping on an empty read keeps the loop from running
        // forever.
        if (status == NLX_STATUS_FILE_END_OF_FILE || got == 0)
            break;
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        done += got;
    }
    // Trims the part that was never filled after an early end.
    bytes.resize(done);
    return NLX_STATUS_OK;
}

}  // namespace

NLX_Status NLX_AsciiToWide(const char* source, std::wstring& out, NLX_ConvertPolicy policy) {
    out.clear();
    // Checked before the view is built, since a string_view made from a null pointer is undefined.
    // The output is already empty by then.
    if (source == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return NLX_AsciiToWide(std::string_view(source), out, policy);
}

NLX_Status NLX_AsciiToWide(std::string_view source, std::wstring& out, NLX_ConvertPolicy policy) {
    out.clear();
    return SevenBit(source, out, policy);
}

NLX_Status NLX_Latin1ToWide(const char* source, std::wstring& out) {
    out.clear();
    if (source == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return NLX_Latin1ToWide(std::string_view(source), out);
}

NLX_Status NLX_Latin1ToWide(std::string_view source, std::wstring& out) {
    out.clear();
    // Going through uint8_t keeps byte 0xE9 as U+00E9 where char is signed, instead of
    // sign-extending it.
    for (char c : Terminated(source)) out.push_back(static_cast<wchar_t>(static_cast<uint8_t>(c)));
    return NLX_STATUS_OK;
}

NLX_Status NLX_Utf8ToWide(const char* source, std::wstring& out, NLX_ConvertPolicy policy) {
    out.clear();
    if (source == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return NLX_Utf8ToWide(std::string_view(source), out, policy);
}

NLX_Status NLX_Utf8ToWide(std::string_view source, std::wstring& out, NLX_ConvertPolicy policy) {
    out.clear();
    return Finish(DecodeUtf8(source, out, policy), policy);
}

NLX_Status NLX_BufferUtf8ToWide(NLX_Buffer& source, std::wstring& out, NLX_ConvertPolicy policy) {
    out.clear();
    std::vector<uint8_t> bytes;
    // The buffer is read to its end even when a zero byte ends the decoded text earlier.
    NLX_Status status = ReadRest(source, bytes);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Finish(DecodeUtf8(text, out, policy), policy);
}

NLX_Status NLX_RedecodeUtf8(std::wstring& text, NLX_ConvertPolicy policy) {
    NLX_Status status = NLX_STATUS_OK;
    std::string bytes;
    bytes.reserve(text.size());
    // The loop reads a view into the text itself, so the text is cleared only after its bytes are
    // collected. The characters U+00C3 U+00A9 become bytes C3 A9 and decode to U+00E9.
    for (wchar_t c : Terminated(std::wstring_view(text))) {
        uint32_t value = static_cast<uint32_t>(c);
        if (value < 0x100) {
            bytes.push_back(static_cast<char>(value));
        } else if (policy == NLX_CONVERT_FAIL) {
            text.clear();
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        } else if (policy <= NLX_CONVERT_REPLACE_SILENT) {
            bytes.push_back(kMark);
            if (policy != NLX_CONVERT_REPLACE_SILENT)
                status = NLX_STATUS_OPERATION_FAILED;
        } else {
            // U+0141 becomes byte 0x41, and the status does not show the loss.
            bytes.push_back(static_cast<char>(value & 0xFF));
        }
    }
    text.clear();
    // The fixed policy neither stops nor traces, which leaves a single trace to Finish.
    NLX_Status decoded = DecodeUtf8(bytes, text, NLX_CONVERT_REPLACE);
    // A clean decode must not erase a failure noted while the bytes were collected.
    if (decoded != NLX_STATUS_OK)
        status = decoded;
    return Finish(status, policy);
}

NLX_Status NLX_WideToAscii(const wchar_t* source, std::string& out, NLX_ConvertPolicy policy) {
    out.clear();
    if (source == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return NLX_WideToAscii(std::wstring_view(source), out, policy);
}

NLX_Status NLX_WideToAscii(std::wstring_view source, std::string& out, NLX_ConvertPolicy policy) {
    out.clear();
    return SevenBit(source, out, policy);
}

// The lead byte carries the length and the top bits, each following byte six more: U+00E9 gives C3
// A9, and U+1F600 gives F0 9F 98 80. Surrogates are not checked here, so callers that must refuse
// them test beforehand.
void NLX_AppendUtf8(std::string& out, uint32_t u) {
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(kMark);
    }
}

NLX_Status NLX_WideToUtf8(const wchar_t* source, std::string& out) {
    out.clear();
    if (source == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return NLX_WideToUtf8(std::wstring_view(source), out);
}

NLX_Status NLX_WideToUtf8(std::wstring_view source, std::string& out) {
    out.clear();
    // Stops at the first zero character, unlike NLX_EncodeUtf8.
    EncodeUtf8(source, out);
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferWideToUtf8(NLX_Buffer& source, std::string& out) {
    out.clear();
    std::vector<uint8_t> bytes;
    NLX_Status status = ReadRest(source, bytes);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // An odd last byte stands alone as the low byte of a unit.
    std::wstring units((bytes.size() + 1) / 2, L'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Even positions hold the low byte and odd ones the high byte, so 41 01 becomes 0x0141.
        // Surrogate pairs are not joined; each half is encoded by itself.
        units[i / 2] |= static_cast<wchar_t>(bytes[i] << (8 * (i % 2)));
    }
    EncodeUtf8(units, out);
    return NLX_STATUS_OK;
}

bool NLX_ReadUtf8(std::string_view bytes, size_t& at, uint32_t& value, NLX_Utf8Rule rule) {
    // Decoding works on a copy, so a failed attempt leaves 'at' on the lead byte. 'at' must be
    // below the size on entry, and the value means nothing when false is returned.
    size_t next = at;
    if (DecodeOne(bytes, next, value) && IsScalarValue(value)) {
        at = next;
        return true;
    }
    if (rule == NLX_UTF8_STRICT)
        return false;
    // Decoding goes on at the next byte, which may start a good sequence.
    const uint8_t lead = static_cast<uint8_t>(bytes[at++]);
    // Only the lead byte is given up: C3 41 yields U+FFFD, or U+00C3 under NLX_UTF8_LATIN1, and
    // then "A".
    value = rule == NLX_UTF8_LATIN1 ? lead : 0xFFFD;
    return true;
}

bool NLX_DecodeUtf8(std::string_view bytes, std::wstring& out, NLX_Utf8Rule rule) {
    out.reserve(out.size() + bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        uint32_t value = 0;
        // Each successful read moves 'at' by at least one byte, which guarantees that the loop
        // ends.
        if (!NLX_ReadUtf8(bytes, at, value, rule))
            return false;
        out.push_back(static_cast<wchar_t>(value));
    }
    return true;
}

bool NLX_EncodeUtf8(std::wstring_view text, std::string& out, NLX_Utf8Rule rule) {
    out.reserve(out.size() + text.size());
    for (wchar_t c : text) {
        uint32_t value = static_cast<uint32_t>(c);
        if (!IsScalarValue(value)) {
            // On refusal the output keeps the characters encoded before this one.
            if (rule == NLX_UTF8_STRICT)
                return false;
            value = 0xFFFD;
        }
        NLX_AppendUtf8(out, value);
    }
    return true;
}

NLX_Status NLX_CopyNarrow(const char* source, std::string& out) {
    // The source must not point into the output, which is emptied before the copy.
    out.clear();
    if (source == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    out = source;
    return NLX_STATUS_OK;
}
