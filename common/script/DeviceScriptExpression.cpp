#include "script/DeviceScriptExpression.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/Format.h"
#include "core/SourceFile.h"

namespace {

bool IsCSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Skips C white space and reads an optional sign.
size_t SkipSpaceAndSign(std::wstring_view text, bool& negative) {
    size_t at = 0;
    while (at < text.size() && IsCSpace(text[at])) ++at;
    negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) {
        negative = text[at] == L'-';
        ++at;
    }
    return at;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The ASCII characters from 'at' on; the first other character ends them.
std::string AsciiRest(std::wstring_view text, size_t at) {
    std::string out;
    for (; at < text.size() && text[at] > 0 && text[at] < 0x80; ++at)
        out.push_back(static_cast<char>(text[at]));
    return out;
}

// A number beyond double range: its exponent or its integer digits tell
// whether it overflowed or underflowed.
float OutOfRange(const char* begin, const char* end, bool hex) {
    bool tiny = true;
    for (const char* p = begin; p < end; ++p) {
        if (*p == (hex ? 'p' : 'e') || *p == (hex ? 'P' : 'E'))
            return p + 1 < end && p[1] == '-' ? 0.0f : std::numeric_limits<float>::infinity();
        if (*p == '.')
            break;
        if (*p != '0')
            tiny = false;
    }
    return tiny ? 0.0f : std::numeric_limits<float>::infinity();
}

bool ReadMagnitude(const std::string& rest, float& value) {
    if (rest.empty() || rest[0] == '+' || rest[0] == '-')
        return false;
    const char* begin = rest.data();
    const char* end = rest.data() + rest.size();
    bool hex = rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') &&
               (IsHexDigit(rest[2]) || (rest[2] == '.' && rest.size() > 3 && IsHexDigit(rest[3])));
    if (hex)
        begin += 2;
    const std::chars_format format = hex ? std::chars_format::hex : std::chars_format::general;
    double wide = 0.0;
    auto [matched, error] = std::from_chars(begin, end, wide, format);
    if (error == std::errc::invalid_argument)
        return false;
    if (error == std::errc::result_out_of_range) {
        value = OutOfRange(begin, matched, hex);
        return true;
    }
    if (std::fabs(wide) > std::numeric_limits<float>::max() && std::isfinite(wide)) {
        value = std::numeric_limits<float>::infinity();
        return true;
    }
    // Read straight as float to round once, as strtof does.
    float narrow = 0.0f;
    auto single = std::from_chars(begin, end, narrow, format);
    value = single.ec == std::errc() ? narrow : static_cast<float>(wide);
    return true;
}

// Truncation toward zero; a value outside 32 bits saturates, NaN gives 0.
int32_t TruncateToInt32(float real) {
    if (std::isnan(real))
        return 0;
    if (real >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (real <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(real);
}

}  // namespace

bool NLX_ScriptReadInteger(std::wstring_view text, int32_t& value) {
    bool negative = false;
    size_t at = SkipSpaceAndSign(text, negative);
    if (at >= text.size() || text[at] < L'0' || text[at] > L'9')
        return false;
    // Accumulated negatively, so INT_MIN fits; saturates beyond 32 bits.
    constexpr int64_t kLimit = -static_cast<int64_t>(std::numeric_limits<int32_t>::min());
    int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        magnitude = magnitude * 10 + (text[at] - L'0');
        if (magnitude > kLimit)
            magnitude = kLimit + 1;
    }
    if (negative)
        value = magnitude >= kLimit ? std::numeric_limits<int32_t>::min()
                                    : static_cast<int32_t>(-magnitude);
    else
        value = magnitude >= kLimit ? std::numeric_limits<int32_t>::max()
                                    : static_cast<int32_t>(magnitude);
    return true;
}

bool NLX_ScriptReadReal(std::wstring_view text, float& value) {
    bool negative = false;
    size_t at = SkipSpaceAndSign(text, negative);
    float magnitude = 0.0f;
    if (!ReadMagnitude(AsciiRest(text, at), magnitude))
        return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

NLX_Status NLX_DeviceScriptPrimaryExpression::ConvertTo(int32_t target) {
    if (target == type)
        return NLX_STATUS_OK;
    const bool toText = target == NLX_SCRIPT_TYPE_UNTYPED || target == NLX_SCRIPT_TYPE_STRING;
    switch (type) {
        case NLX_SCRIPT_TYPE_UNTYPED:
        case NLX_SCRIPT_TYPE_STRING:
            if (target == NLX_SCRIPT_TYPE_INTEGER) {
                if (!NLX_ScriptReadInteger(text, integer))
                    return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            } else if (target == NLX_SCRIPT_TYPE_REAL) {
                if (!NLX_ScriptReadReal(text, real))
                    return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            } else if (!toText) {
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            }
            break;
        case NLX_SCRIPT_TYPE_INTEGER:
            if (toText)
                text = NLX_Format(L"%d", integer);
            else if (target == NLX_SCRIPT_TYPE_REAL)
                real = static_cast<float>(integer);
            else
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            break;
        case NLX_SCRIPT_TYPE_REAL:
            if (toText)
                text = NLX_Format(L"%g", static_cast<double>(real));
            else if (target == NLX_SCRIPT_TYPE_INTEGER)
                integer = TruncateToInt32(real);
            else
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            break;
        default:
            return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    }
    type = target;
    return NLX_STATUS_OK;
}

const NLX_DeviceScriptPrimaryExpression* NLX_AsScriptPrimary(
    const NLX_DeviceScriptExpression* node) {
    if (!node || node->kind != NLX_SCRIPT_EXPRESSION_PRIMARY)
        return nullptr;
    return static_cast<const NLX_DeviceScriptPrimaryExpression*>(node);
}

bool NLX_IsScriptIdentifier(const NLX_DeviceScriptExpression* node) {
    const NLX_DeviceScriptPrimaryExpression* primary = NLX_AsScriptPrimary(node);
    return primary && primary->type == NLX_SCRIPT_TYPE_UNTYPED;
}
