#pragma once
// The type-safe printf-style formatter behind every log call and text of the
// system. Formats follow the C conventions with the system's additions:
// "%S" takes a wide string in wide and 8-bit formats alike, "%s" a string of
// either width, "%I64d"/"%I64u" 64-bit integers. The argument's own type
// decides how it is read, so a mismatch never reads past an argument.
// The result does not depend on the C locale.
//
// Formats must be literals (checked at compile time): outside text is passed
// as an argument to "%s", never as a format.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class NLX_FormatArg {
  public:
    enum class Kind : uint8_t {
        None,
        Signed,
        Unsigned,
        Double,
        Char,
        WideChar,
        Narrow,
        Wide,
        Pointer
    };

    constexpr NLX_FormatArg() = default;

    template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>) NLX_FormatArg(T value)
        : m_size(static_cast<uint8_t>(sizeof(T))) {
        if constexpr (std::is_enum_v<T>) {
            using U = std::underlying_type_t<T>;
            *this = NLX_FormatArg(static_cast<U>(value));
        } else if constexpr (std::is_same_v<T, char>) {
            m_kind = Kind::Char;
            m_unsigned = static_cast<unsigned char>(value);
        } else if constexpr (std::is_same_v<T, wchar_t> || std::is_same_v<T, char16_t> ||
                             std::is_same_v<T, char32_t>) {
            m_kind = Kind::WideChar;
            m_unsigned = static_cast<uint64_t>(value);
        } else if constexpr (std::is_same_v<T, bool>) {
            m_kind = Kind::Signed;
            m_signed = value ? 1 : 0;
        } else if constexpr (std::is_signed_v<T>) {
            m_kind = Kind::Signed;
            m_signed = value;
        } else {
            m_kind = Kind::Unsigned;
            m_unsigned = value;
        }
    }
    NLX_FormatArg(double value) : m_kind(Kind::Double), m_double(value) {}
    NLX_FormatArg(float value) : m_kind(Kind::Double), m_double(value) {}
    NLX_FormatArg(const char* text) : m_kind(Kind::Narrow), m_narrow(text, text ? Len(text) : 0) {
        m_null = text == nullptr;
    }
    NLX_FormatArg(char* text) : NLX_FormatArg(static_cast<const char*>(text)) {}
    NLX_FormatArg(const wchar_t* text) : m_kind(Kind::Wide), m_wide(text, text ? Len(text) : 0) {
        m_null = text == nullptr;
    }
    NLX_FormatArg(wchar_t* text) : NLX_FormatArg(static_cast<const wchar_t*>(text)) {}
    NLX_FormatArg(std::string_view text) : m_kind(Kind::Narrow), m_narrow(text) {}
    NLX_FormatArg(const std::string& text) : m_kind(Kind::Narrow), m_narrow(text) {}
    NLX_FormatArg(std::wstring_view text) : m_kind(Kind::Wide), m_wide(text) {}
    NLX_FormatArg(const std::wstring& text) : m_kind(Kind::Wide), m_wide(text) {}
    template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char> &&
             !std::is_same_v<std::remove_cv_t<T>, wchar_t>) NLX_FormatArg(T* pointer)
        : m_kind(Kind::Pointer), m_unsigned(reinterpret_cast<uintptr_t>(pointer)) {}
    NLX_FormatArg(std::nullptr_t) : m_kind(Kind::Pointer), m_unsigned(0) {}

    Kind GetKind() const { return m_kind; }
    // Size in bytes of the integer given, for the C rules of %u/%x on negative values.
    int GetSize() const { return m_size; }
    int64_t GetSigned() const { return m_signed; }
    uint64_t GetUnsigned() const { return m_unsigned; }
    double GetDouble() const { return m_double; }
    std::string_view GetNarrow() const { return m_narrow; }
    std::wstring_view GetWide() const { return m_wide; }
    bool IsNullText() const { return m_null; }

  private:
    template <class C>
    static constexpr size_t Len(const C* text) {
        size_t n = 0;
        while (text[n]) ++n;
        return n;
    }

    Kind m_kind = Kind::None;
    uint8_t m_size = 0;
    bool m_null = false;
    union {
        int64_t m_signed;
        uint64_t m_unsigned = 0;
        double m_double;
    };
    std::string_view m_narrow;
    std::wstring_view m_wide;
};

// A format known at compile time.
template <class CharT>
class NLX_FormatLiteral {
  public:
    template <size_t N>
    consteval NLX_FormatLiteral(const CharT (&text)[N]) : m_text(text, N - 1) {}
    constexpr std::basic_string_view<CharT> View() const { return m_text; }

  private:
    std::basic_string_view<CharT> m_text;
};

// The engine: appends the formatted text to the output.
void NLX_FormatArgsAppend(std::wstring& out, std::wstring_view format,
                          std::span<const NLX_FormatArg> args);
void NLX_FormatArgsAppend(std::string& out, std::string_view format,
                          std::span<const NLX_FormatArg> args);

template <class... A>
void NLX_FormatAppend(std::wstring& out, NLX_FormatLiteral<wchar_t> format, const A&... args) {
    const NLX_FormatArg list[sizeof...(A) + 1] = {NLX_FormatArg(args)...};
    NLX_FormatArgsAppend(out, format.View(), std::span<const NLX_FormatArg>(list, sizeof...(A)));
}

template <class... A>
void NLX_FormatAppend(std::string& out, NLX_FormatLiteral<char> format, const A&... args) {
    const NLX_FormatArg list[sizeof...(A) + 1] = {NLX_FormatArg(args)...};
    NLX_FormatArgsAppend(out, format.View(), std::span<const NLX_FormatArg>(list, sizeof...(A)));
}

template <class... A>
std::wstring NLX_Format(NLX_FormatLiteral<wchar_t> format, const A&... args) {
    std::wstring out;
    NLX_FormatAppend(out, format, args...);
    return out;
}

template <class... A>
std::string NLX_Format(NLX_FormatLiteral<char> format, const A&... args) {
    std::string out;
    NLX_FormatAppend(out, format, args...);
    return out;
}
