#pragma once
// The text helpers of the RTSP replies and the session descriptions.

#include <charconv>
#include <string_view>

// Equal but for the case of ASCII letters.
bool NLX_RtspSameText(std::string_view a, std::string_view b);
// Without the spaces, tabs and carriage returns around it.
std::string_view NLX_RtspTrim(std::string_view text);

// The number at the start of the text, after spaces; with 'whole' the text
// must be the number alone, but for the spaces around it.
template <class T>
bool NLX_RtspReadNumber(std::string_view text, T& value, bool whole = false, int base = 10) {
    text = NLX_RtspTrim(text);
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value, base);
    return error == std::errc() && end != text.data() && (!whole || end == last);
}
