#include "core/Format.h"

#include "core/StringConvert.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

struct Conversion {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    wchar_t letter = 0;         // d, s, x, ...
    bool wideModifier = false;  // %S, %ls, %ws
};

// Widths and precisions stop growing here, whether written in the format or
// passed for '*': a field never asks for more than about a megabyte.
constexpr int kFieldLimit = 999999;

int BoundField(int value) {
    return value > kFieldLimit ? kFieldLimit : value;
}

// Narrow text shown in wide output: a byte that does not start a valid
// UTF-8 sequence stands for itself (Latin-1).
void AppendNarrow(std::wstring& out, std::string_view text, size_t limit) {
    size_t at = 0;
    for (size_t count = 0; at < text.size() && count < limit; ++count) {
        uint32_t value = 0;
        NLX_ReadUtf8(text, at, value, NLX_UTF8_LATIN1);
        out.push_back(static_cast<wchar_t>(value));
    }
}

// Text pieces are collected in the output's own character type.
template <class CharT>
void AppendText(std::basic_string<CharT>& out, std::string_view text, size_t limit) {
    if constexpr (std::is_same_v<CharT, char>) {
        out.append(text.substr(0, limit));
    } else {
        AppendNarrow(out, text, limit);
    }
}

template <class CharT>
void AppendText(std::basic_string<CharT>& out, std::wstring_view text, size_t limit) {
    text = text.substr(0, limit);
    if constexpr (std::is_same_v<CharT, wchar_t>) {
        out.append(text);
    } else {
        for (wchar_t c : text) NLX_AppendUtf8(out, static_cast<uint32_t>(c));
    }
}

template <class CharT>
void AppendChar(std::basic_string<CharT>& out, uint32_t cp) {
    if constexpr (std::is_same_v<CharT, wchar_t>) {
        out.push_back(static_cast<wchar_t>(cp));
    } else {
        NLX_AppendUtf8(out, cp);
    }
}

// Pads the piece that starts at 'from' to the field width.
template <class CharT>
void Pad(std::basic_string<CharT>& out, size_t from, const Conversion& conversion, size_t length) {
    if (conversion.width <= 0 || length >= static_cast<size_t>(conversion.width))
        return;
    size_t pad = static_cast<size_t>(conversion.width) - length;
    if (conversion.left) {
        out.append(pad, CharT(' '));
    } else {
        out.insert(from, pad, CharT(' '));
    }
}

// Number of characters appended since 'from' (UTF-8 counts code points).
template <class CharT>
size_t Length(const std::basic_string<CharT>& out, size_t from) {
    if constexpr (std::is_same_v<CharT, wchar_t>) {
        return out.size() - from;
    } else {
        size_t n = 0;
        for (size_t i = from; i < out.size(); ++i) {
            if ((static_cast<unsigned char>(out[i]) & 0xC0) != 0x80)
                ++n;
        }
        return n;
    }
}

template <class CharT>
void AppendAscii(std::basic_string<CharT>& out, std::string_view text) {
    for (char c : text) out.push_back(static_cast<CharT>(c));
}

template <class CharT>
void FormatInteger(std::basic_string<CharT>& out, const Conversion& conversion,
                   const NLX_FormatArg& arg) {
    wchar_t conv = conversion.letter;
    bool isSigned = conv == L'd' || conv == L'i';
    uint64_t magnitude = 0;
    bool negative = false;
    int size = arg.GetSize() == 0 ? 8 : arg.GetSize();
    uint64_t raw = arg.GetKind() == NLX_FormatArg::Kind::Signed
                       ? static_cast<uint64_t>(arg.GetSigned())
                       : arg.GetUnsigned();
    if (arg.GetKind() == NLX_FormatArg::Kind::Double) {
        double d = arg.GetDouble();
        raw = std::isfinite(d) ? static_cast<uint64_t>(static_cast<int64_t>(d)) : 0;
        size = 8;
    }
    // Truncate to the argument's own width, as C reads a 32-bit int.
    if (size < 8)
        raw &= (uint64_t{1} << (size * 8)) - 1;
    if (isSigned) {
        int64_t value = static_cast<int64_t>(raw);
        if (size < 8 && (raw >> (size * 8 - 1)) & 1)
            value = static_cast<int64_t>(raw | ~((uint64_t{1} << (size * 8)) - 1));
        negative = value < 0;
        magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    } else {
        magnitude = raw;
    }
    int base = conv == L'x' || conv == L'X' || conv == L'p' ? 16 : conv == L'o' ? 8 : 10;
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof digits, magnitude, base);
    std::string_view body(digits, static_cast<size_t>(result.ptr - digits));
    std::string text;
    if (conv == L'X' || conv == L'p') {
        for (char c : body)
            text.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
    } else {
        text = body;
    }
    if (conversion.precision == 0 && magnitude == 0)
        text.clear();
    if (conversion.precision > 0 && text.size() < static_cast<size_t>(conversion.precision)) {
        text.insert(0, static_cast<size_t>(conversion.precision) - text.size(), '0');
    }
    std::string prefix;
    if (isSigned) {
        prefix = negative ? "-" : conversion.plus ? "+" : conversion.space ? " " : "";
    } else if (conversion.alt && magnitude != 0) {
        prefix = conv == L'x'                     ? "0x"
                 : conv == L'X'                   ? "0X"
                 : conv == L'o' && text[0] != '0' ? "0"
                                                  : "";
    }
    if (conversion.zero && !conversion.left && conversion.precision < 0) {
        size_t total = prefix.size() + text.size();
        if (conversion.width > 0 && total < static_cast<size_t>(conversion.width)) {
            text.insert(0, static_cast<size_t>(conversion.width) - total, '0');
        }
    }
    size_t from = out.size();
    AppendAscii(out, prefix);
    AppendAscii(out, text);
    Pad(out, from, conversion, out.size() - from);
}

template <class CharT>
void FormatFloat(std::basic_string<CharT>& out, const Conversion& conversion,
                 const NLX_FormatArg& arg) {
    double value = 0;
    switch (arg.GetKind()) {
        case NLX_FormatArg::Kind::Double:
            value = arg.GetDouble();
            break;
        case NLX_FormatArg::Kind::Signed:
            value = static_cast<double>(arg.GetSigned());
            break;
        case NLX_FormatArg::Kind::Unsigned:
        case NLX_FormatArg::Kind::Char:
        case NLX_FormatArg::Kind::WideChar:
            value = static_cast<double>(arg.GetUnsigned());
            break;
        default:
            break;
    }
    wchar_t conv = conversion.letter;
    int precision = conversion.precision < 0 ? 6 : conversion.precision;
    std::chars_format fmt = conv == L'f' || conv == L'F'   ? std::chars_format::fixed
                            : conv == L'e' || conv == L'E' ? std::chars_format::scientific
                            : conv == L'a' || conv == L'A' ? std::chars_format::hex
                                                           : std::chars_format::general;
    bool negative = std::signbit(value);
    double magnitude = std::fabs(value);
    char buffer[400];
    std::string text;
    if (std::isnan(value)) {
        text = "nan";
        negative = false;
    } else if (std::isinf(value)) {
        text = "inf";
    } else {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, fmt, precision);
        text.assign(buffer, result.ec == std::errc() ? result.ptr : buffer);
        if (conversion.alt && precision == 0 && fmt == std::chars_format::fixed)
            text.push_back('.');
    }
    if (conv == L'E' || conv == L'G' || conv == L'F' || conv == L'A') {
        for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    std::string prefix = negative ? "-" : conversion.plus ? "+" : conversion.space ? " " : "";
    if (conversion.zero && !conversion.left && std::isfinite(value)) {
        size_t total = prefix.size() + text.size();
        if (conversion.width > 0 && total < static_cast<size_t>(conversion.width)) {
            text.insert(0, static_cast<size_t>(conversion.width) - total, '0');
        }
    }
    size_t from = out.size();
    AppendAscii(out, prefix);
    AppendAscii(out, text);
    Pad(out, from, conversion, out.size() - from);
}

template <class CharT>
void FormatString(std::basic_string<CharT>& out, const Conversion& conversion,
                  const NLX_FormatArg& arg) {
    size_t limit =
        conversion.precision < 0 ? std::string::npos : static_cast<size_t>(conversion.precision);
    size_t from = out.size();
    switch (arg.GetKind()) {
        case NLX_FormatArg::Kind::Narrow:
            if (arg.IsNullText()) {
                AppendText(out, std::string_view("(null)"), limit);
            } else {
                AppendText(out, arg.GetNarrow(), limit);
            }
            break;
        case NLX_FormatArg::Kind::Wide:
            if (arg.IsNullText()) {
                AppendText(out, std::string_view("(null)"), limit);
            } else {
                AppendText(out, arg.GetWide(), limit);
            }
            break;
        case NLX_FormatArg::Kind::Char:
        case NLX_FormatArg::Kind::WideChar:
            if (limit > 0)
                AppendChar(out, static_cast<uint32_t>(arg.GetUnsigned()));
            break;
        case NLX_FormatArg::Kind::None:
            break;
        default:
            // A number given for a string: show the number rather than read memory.
            AppendText(out, std::string_view("(not a string)"), limit);
            break;
    }
    Pad(out, from, conversion, Length(out, from));
}

template <class CharT>
void FormatCharacter(std::basic_string<CharT>& out, const Conversion& conversion,
                     const NLX_FormatArg& arg) {
    size_t from = out.size();
    switch (arg.GetKind()) {
        case NLX_FormatArg::Kind::Signed:
            AppendChar(out, static_cast<uint32_t>(arg.GetSigned()) & 0xFFFF);
            break;
        case NLX_FormatArg::Kind::Unsigned:
        case NLX_FormatArg::Kind::Char:
        case NLX_FormatArg::Kind::WideChar:
            AppendChar(out, static_cast<uint32_t>(arg.GetUnsigned()) & 0x1FFFFF);
            break;
        case NLX_FormatArg::Kind::Narrow:
        case NLX_FormatArg::Kind::Wide: {
            Conversion first = conversion;
            first.precision = 1;
            first.width = 0;
            FormatString(out, first, arg);
            break;
        }
        default:
            break;
    }
    Pad(out, from, conversion, Length(out, from));
}

template <class CharT>
void FormatPointer(std::basic_string<CharT>& out, Conversion conversion, const NLX_FormatArg& arg) {
    conversion.letter = L'p';
    conversion.precision = static_cast<int>(sizeof(void*) * 2);
    conversion.alt = false;
    NLX_FormatArg value(static_cast<uint64_t>(arg.GetKind() == NLX_FormatArg::Kind::Signed
                                                  ? static_cast<uint64_t>(arg.GetSigned())
                                                  : arg.GetUnsigned()));
    FormatInteger(out, conversion, value);
}

template <class CharT>
int TakeInt(std::span<const NLX_FormatArg> args, size_t& next) {
    if (next >= args.size())
        return 0;
    const NLX_FormatArg& arg = args[next++];
    if (arg.GetKind() == NLX_FormatArg::Kind::Signed)
        return static_cast<int>(arg.GetSigned());
    if (arg.GetKind() == NLX_FormatArg::Kind::Unsigned)
        return static_cast<int>(arg.GetUnsigned());
    return 0;
}

template <class CharT>
void FormatAppend(std::basic_string<CharT>& out, std::basic_string_view<CharT> format,
                  std::span<const NLX_FormatArg> args) {
    size_t next = 0;
    const NLX_FormatArg none{};
    size_t i = 0;
    const size_t n = format.size();
    while (i < n) {
        CharT c = format[i];
        if (c != CharT('%')) {
            size_t stop = format.find(CharT('%'), i);
            if (stop == std::basic_string_view<CharT>::npos)
                stop = n;
            out.append(format.substr(i, stop - i));
            i = stop;
            continue;
        }
        size_t start = i++;
        if (i < n && format[i] == CharT('%')) {
            out.push_back(CharT('%'));
            ++i;
            continue;
        }
        Conversion conversion;
        for (; i < n; ++i) {
            CharT f = format[i];
            if (f == CharT('-'))
                conversion.left = true;
            else if (f == CharT('+'))
                conversion.plus = true;
            else if (f == CharT(' '))
                conversion.space = true;
            else if (f == CharT('#'))
                conversion.alt = true;
            else if (f == CharT('0'))
                conversion.zero = true;
            else
                break;
        }
        if (i < n && format[i] == CharT('*')) {
            const int width = TakeInt<CharT>(args, next);
            if (width < 0)
                conversion.left = true;
            conversion.width = BoundField(width == INT32_MIN ? 0 : width < 0 ? -width : width);
            ++i;
        } else {
            for (; i < n && format[i] >= CharT('0') && format[i] <= CharT('9'); ++i)
                conversion.width = BoundField(conversion.width * 10 + (format[i] - CharT('0')));
        }
        if (i < n && format[i] == CharT('.')) {
            ++i;
            conversion.precision = 0;
            if (i < n && format[i] == CharT('*')) {
                const int precision = TakeInt<CharT>(args, next);
                conversion.precision = precision < 0 ? -1 : BoundField(precision);
                ++i;
            } else {
                for (; i < n && format[i] >= CharT('0') && format[i] <= CharT('9'); ++i) {
                    conversion.precision =
                        BoundField(conversion.precision * 10 + (format[i] - CharT('0')));
                }
            }
        }
        // Length modifiers: the argument's type decides, so they are skipped.
        for (; i < n; ++i) {
            CharT m = format[i];
            if (m == CharT('I') && i + 2 < n &&
                ((format[i + 1] == CharT('6') && format[i + 2] == CharT('4')) ||
                 (format[i + 1] == CharT('3') && format[i + 2] == CharT('2')))) {
                i += 2;
            } else if (m == CharT('l') || m == CharT('w')) {
                conversion.wideModifier = true;
            } else if (m == CharT('h') || m == CharT('L') || m == CharT('z') || m == CharT('j') ||
                       m == CharT('t') || m == CharT('q') || m == CharT('I')) {
            } else {
                break;
            }
        }
        if (i >= n) {
            out.append(format.substr(start));
            break;
        }
        conversion.letter = static_cast<wchar_t>(format[i++]);
        const bool hasArg = next < args.size();
        const NLX_FormatArg& arg = hasArg ? args[next] : none;
        bool consumed = conversion.letter != 0;
        switch (conversion.letter) {
            case L'd':
            case L'i':
            case L'u':
            case L'x':
            case L'X':
            case L'o':
                FormatInteger(out, conversion, arg);
                break;
            case L'f':
            case L'F':
            case L'e':
            case L'E':
            case L'g':
            case L'G':
            case L'a':
            case L'A':
                FormatFloat(out, conversion, arg);
                break;
            case L's':
            case L'S':
                FormatString(out, conversion, arg);
                break;
            case L'c':
            case L'C':
                FormatCharacter(out, conversion, arg);
                break;
            case L'p':
                FormatPointer(out, conversion, arg);
                break;
            case L'n':
                break;  // never writes through an argument
            default:
                // Not a conversion: shown as written, and the argument is not used.
                consumed = false;
                out.append(format.substr(start, i - start));
                break;
        }
        if (consumed && hasArg)
            ++next;
    }
}

}  // namespace

void NLX_FormatArgsAppend(std::wstring& out, std::wstring_view format,
                          std::span<const NLX_FormatArg> args) {
    FormatAppend(out, format, args);
}

void NLX_FormatArgsAppend(std::string& out, std::string_view format,
                          std::span<const NLX_FormatArg> args) {
    FormatAppend(out, format, args);
}
