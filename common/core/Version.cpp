#include "core/Version.h"

#include <limits>

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

bool IsForm(NLX_TextFormat format) {
    return format == NLX_FORMAT_VERSION_SHORT || format == NLX_FORMAT_VERSION ||
           format == NLX_FORMAT_DATE_VERSION || format == NLX_FORMAT_VERSION_DATE;
}

bool IsRelease(int32_t suffix) {
    return suffix == NLX_VERSION_SUFFIX_RELEASE || suffix == NLX_VERSION_SUFFIX_RELEASE_PACKED;
}

bool IsLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Writes characters while room is left for the terminating zero.
class Out {
  public:
    Out(wchar_t* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}
    void Put(wchar_t c) {
        if (m_pos + 1 >= m_capacity) {
            m_full = true;
            return;
        }
        m_buffer[m_pos++] = c;
    }
    void Put(const std::wstring& text) {
        for (wchar_t c : text) Put(c);
    }
    size_t Pos() const { return m_pos; }
    bool HasRoom() const { return m_pos + 1 < m_capacity; }
    wchar_t Last() const { return m_pos > 0 ? m_buffer[m_pos - 1] : 0; }
    NLX_Status Finish() {
        if (m_full)
            return NLX_STATUS_OPERATION_FAILED;
        m_buffer[m_pos] = 0;
        return NLX_STATUS_OK;
    }

  private:
    wchar_t* m_buffer;
    size_t m_capacity;
    size_t m_pos = 0;
    bool m_full = false;
};

size_t FormWidth(NLX_TextFormat format) {
    switch (format) {
        case NLX_FORMAT_VERSION_SHORT:
        case NLX_FORMAT_VERSION:
            return 16;
        case NLX_FORMAT_DATE_VERSION:
            return 28;
        case NLX_FORMAT_VERSION_DATE:
            return 36;
        default:
            return 0;
    }
}

}  // namespace

void NLX_Version::SetToProgramVersion() {
    major = 3;
    minor = 10;
    build = 0;
    suffix = NLX_VERSION_SUFFIX_RELEASE;
    date = NLX_Timestamp{2026, 8, 24, -1, 0, 0, 0, 0};
    date.UpdateDayOfWeek();
}

void NLX_Version::Invalidate() {
    major = minor = build = suffix = -1;
    date.Invalidate();
}

NLX_Status NLX_Version::Assign(const NLX_Version& other) {
    *this = other;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Version::CopyTo(NLX_Version& other) const {
    other = *this;
    return NLX_STATUS_OK;
}

bool NLX_Version::operator<(const NLX_Version& o) const {
    if (major != o.major)
        return major < o.major;
    if (minor != o.minor)
        return minor < o.minor;
    return build < o.build;
}

bool NLX_Version::IsSameRelease(const NLX_Version& o) const {
    return major == o.major && minor == o.minor && build == o.build && suffix == o.suffix;
}

bool NLX_Version::IsOlderRelease(const NLX_Version& o) const {
    if (*this < o)
        return true;
    if (o < *this)
        return false;
    return suffix < o.suffix;
}

bool NLX_Version::operator==(const NLX_Version& o) const {
    const NLX_Timestamp& a = date;
    const NLX_Timestamp& b = o.date;
    return IsSameRelease(o) && a.year == b.year && a.month == b.month && a.day == b.day &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
           a.millisecond == b.millisecond;
}

NLX_Status NLX_Version::FromPacked2(const uint8_t* bytes, size_t length, NLX_TextFormat format) {
    if (format != NLX_FORMAT_PACKED2 || bytes == nullptr || length < 2) {
        Invalidate();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    uint16_t word = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    date = NLX_Timestamp{0, 0, 0, 0, 0, 0, 0, 0};
    major = word >> 11 & 0x1F;
    minor = word >> 6 & 0x1F;
    build = word >> 1 & 0x1F;
    suffix = word & 1 ? NLX_VERSION_SUFFIX_RELEASE_PACKED : NLX_VERSION_SUFFIX_BETA;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Version::ToPacked2(uint8_t* buffer, size_t capacity, NLX_TextFormat format) const {
    if (format != NLX_FORMAT_PACKED2 || buffer == nullptr || capacity < 2)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Five bits per number: a larger one would come back as another version.
    auto fits = [](int32_t v) { return v >= 0 && v <= 31; };
    if (!fits(major) || !fits(minor) || !fits(build))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    uint16_t word =
        static_cast<uint16_t>(major << 11 | minor << 6 | build << 1 | (IsRelease(suffix) ? 1 : 0));
    buffer[0] = static_cast<uint8_t>(word);
    buffer[1] = static_cast<uint8_t>(word >> 8);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Version::Format(wchar_t* buffer, size_t capacity, NLX_TextFormat format,
                               bool pad) const {
    if (buffer == nullptr || capacity == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    buffer[0] = 0;
    bool numbersValid = major > 0 && minor >= 0 && build >= 0;
    bool dateFree = format == NLX_FORMAT_VERSION_SHORT || format == NLX_FORMAT_VERSION;
    if (!numbersValid || !(dateFree || IsDateValid()))
        return NLX_STATUS_OK;

    Out out(buffer, capacity);
    std::wstring text;
    if (format == NLX_FORMAT_DATE_VERSION) {
        NLX_Status status = date.ToString(text, NLX_FORMAT_DATE);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        out.Put(text);
        out.Put(L" - v");
    }
    out.Put(std::to_wstring(major % 1000) + L"." + std::to_wstring(minor % 1000) + L"." +
            std::to_wstring(build % 1000));
    if (!(format == NLX_FORMAT_VERSION_SHORT && suffix == 0)) {
        bool dotted = false;
        if (pad) {
            out.Put(L'.');
            dotted = true;
        }
        for (int i = 0; i < 4; ++i) {
            wchar_t c = static_cast<wchar_t>(static_cast<uint32_t>(suffix) >> (8 * i) & 0xFF);
            if (c == 0)
                continue;
            if (!dotted)
                out.Put(L'.'), dotted = true;
            if (c != L' ')
                out.Put(c);
        }
    }
    if (format == NLX_FORMAT_VERSION_DATE) {
        if (out.Last() != L' ')
            out.Put(L' ');
        NLX_Status status = date.ToString(text, NLX_FORMAT_DATE_TIME);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        out.Put(text);
    }
    if (pad) {
        size_t width = FormWidth(format);
        if (width == 0) {
            NLX_LOG(NLX_LOG_ERROR, L"Version - Unknown type %d; padding to full buffer size",
                    format);
            width = capacity;
        }
        while (out.Pos() < width && out.HasRoom()) out.Put(L' ');
    }
    NLX_Status status = out.Finish();
    if (status != NLX_STATUS_OK) {
        buffer[0] = 0;
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Version::FormatFixed(wchar_t* buffer, size_t capacity, NLX_TextFormat format) const {
    if (capacity <= static_cast<size_t>(format) || !IsForm(format))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = Format(buffer, capacity, format, true);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Version::ToFixedString(std::wstring& text, NLX_TextFormat format) const {
    wchar_t buffer[37] = {};
    NLX_Status status = FormatFixed(buffer, 37, format);
    text = buffer;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

void NLX_Version::ToString(std::wstring& text) const {
    wchar_t buffer[64] = {};
    text.clear();
    bool numbersValid = major > 0 && minor >= 0 && build >= 0;
    if (HasDate()) {
        Format(buffer, 64, NLX_FORMAT_VERSION_DATE, false);
    } else if (numbersValid) {
        Format(buffer, 64, NLX_FORMAT_VERSION_SHORT, false);
    }
    text = buffer;
}

NLX_Status NLX_Version::Parse(const wchar_t* text, NLX_TextFormat format) {
    if (text == nullptr || !IsForm(format)) {
        Invalidate();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    auto fail = [this](NLX_Status status) {
        Invalidate();
        return NLX_FAIL(status);
    };
    major = minor = build = suffix = 0;
    date = NLX_Timestamp{0, 0, 0, 0, 0, 0, 0, 0};
    size_t pos = 0;
    if (format == NLX_FORMAT_DATE_VERSION) {
        NLX_Status status = date.Parse(text, 8, NLX_FORMAT_DATE);
        if (status != NLX_STATUS_OK)
            return fail(status);
        if (text[8] != L' ' || text[9] != L'-' || text[10] != L' ' || text[11] != L'v')
            return fail(NLX_STATUS_INVALID_PARAMETER);
        pos = 12;
    }

    // The numbers, then where the suffix begins (npos: no suffix).
    int32_t* numbers[] = {&major, &minor, &build};
    int index = 0;
    size_t suffixAt = std::wstring::npos;
    for (; text[pos] != 0 && index < 3; ++pos) {
        wchar_t c = text[pos];
        if (c >= L'0' && c <= L'9') {
            int64_t v = int64_t{*numbers[index]} * 10 + (c - L'0');
            if (v > std::numeric_limits<int32_t>::max())
                return fail(NLX_STATUS_INVALID_PARAMETER);
            *numbers[index] = static_cast<int32_t>(v);
        } else if (c == L'.' || c == L'-') {
            ++index;
        } else if (c == L' ') {
            suffixAt = pos + 1;
            // A dated text without a suffix: the date follows the blank.
            if (format == NLX_FORMAT_VERSION_DATE && text[pos + 1] >= L'0' && text[pos + 1] <= L'9')
                suffixAt = pos;
            break;
        } else if (IsLetter(c)) {
            // A letter before a later "." (a leading "v") is skipped.
            if (std::wstring_view(text + pos).find(L'.') != std::wstring_view::npos)
                continue;
            suffixAt = pos;
            break;
        } else {
            return fail(NLX_STATUS_INVALID_PARAMETER);
        }
    }
    if (index == 3)
        suffixAt = pos;
    if (suffixAt != std::wstring::npos) {
        pos = suffixAt;
        if (text[pos] == L' ')
            suffixAt = std::wstring::npos;
    }
    if (suffixAt != std::wstring::npos) {
        uint32_t word = 0;
        for (int i = 0; i < 4 && text[pos] != 0 && text[pos] != L' '; ++i, ++pos)
            word |= (static_cast<uint32_t>(text[pos]) & 0xFF) << (8 * i);
        suffix = static_cast<int32_t>(word);
    }

    if (format == NLX_FORMAT_VERSION_DATE) {
        if (text[pos] != L' ')
            return fail(NLX_STATUS_INVALID_PARAMETER);
        ++pos;
        NLX_Status status =
            date.Parse(text + pos, std::wstring_view(text + pos).size(), NLX_FORMAT_DATE_TIME);
        if (status != NLX_STATUS_OK)
            return fail(status);
    } else if (format != NLX_FORMAT_DATE_VERSION) {
        date.Invalidate();
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Version::FromString(const std::wstring& text, NLX_TextFormat format) {
    return Parse(text.c_str(), format);
}
