#include "core/FrameRate.h"

#include <charconv>

#include "core/Format.h"
#include "core/SourceFile.h"

namespace {

bool IsValidPair(int32_t numerator, int32_t denominator) {
    return numerator >= 0 && numerator <= 256 && denominator >= 1 && denominator <= 256 &&
           denominator >= numerator;
}

// One "%d" of scanf: blanks, an optional sign and digits.
bool ReadInt(const std::string& text, size_t& pos, int32_t& value) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n')) ++pos;
    size_t start = pos;
    if (pos < text.size() && text[pos] == '+')
        ++start, ++pos;
    auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (ec != std::errc())
        return false;
    pos = static_cast<size_t>(end - text.data());
    return true;
}

}  // namespace

NLX_FrameRate::NLX_FrameRate(int32_t numerator, int32_t denominator) {
    if (!IsValidPair(numerator, denominator)) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return;
    }
    m_numerator = numerator;
    m_denominator = denominator;
}

NLX_Status NLX_FrameRate::Set(int32_t numerator, int32_t denominator) {
    if (!IsValidPair(numerator, denominator))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_numerator = numerator;
    m_denominator = denominator;
    return NLX_STATUS_OK;
}

void NLX_FrameRate::Assign(const NLX_FrameRate& other) {
    if (this == &other)
        return;
    if (!IsValidPair(other.m_numerator, other.m_denominator)) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return;
    }
    m_numerator = other.m_numerator;
    m_denominator = other.m_denominator;
}

NLX_Status NLX_FrameRate::Parse(const std::wstring& text) {
    std::string narrow;
    for (wchar_t c : text) narrow.push_back(c >= 0 && c < 0x80 ? static_cast<char>(c) : '?');
    size_t pos = 0;
    int32_t numerator = 0, denominator = 0;
    if (!ReadInt(narrow, pos, numerator) || pos >= narrow.size() || narrow[pos++] != '/' ||
        !ReadInt(narrow, pos, denominator))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    NLX_Status status = Set(numerator, denominator);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_FrameRate::ToString(std::wstring& text) const {
    text = NLX_Format(L"%d/%d", m_numerator, m_denominator);
    return NLX_STATUS_OK;
}
