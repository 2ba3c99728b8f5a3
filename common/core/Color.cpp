#include "core/Color.h"

namespace {

constexpr uint32_t kStandard[NLX_COLOR_STANDARD_COUNT] = {
    0xFFFFFFFF, 0xFFFF0000, 0xFF008000, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF,
    0xFF2D52A0, 0xFFFFF8F8, 0xFF808080, 0xFFE16941, 0xFF00FC7C, 0xFFFFFFE0,
    0xFF8080FF, 0xFFFF80FF, 0xFF00FFFF, 0xFFFFFFFF, 0xFF000000, 0x00000000,
};

constexpr const wchar_t* kNames[NLX_COLOR_STANDARD_COUNT] = {
    L"",          L"Blue",          L"Green",  L"Cyan",         L"Red",         L"Magenta",
    L"Brown",     L"White",         L"Grey",   L"Light Blue",   L"Light Green", L"Light Cyan",
    L"Light Red", L"Light Magenta", L"Yellow", L"Bright White", L"Black",       L"Transparent",
};

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | (a & 0xFF) << 24;
}

}  // namespace

NLX_Color NLX_Color::FromRgbAlpha(uint32_t bgr, uint32_t alpha) {
    return NLX_Color((bgr & 0xFFFFFF) | (alpha & 0xFF) << 24);
}

NLX_Color NLX_Color::FromChannels(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return NLX_Color(Pack(red, green, blue, alpha));
}

NLX_Color NLX_Color::FromStandardIndex(int index) {
    return index >= 0 && index < NLX_COLOR_STANDARD_COUNT ? NLX_Color(kStandard[index])
                                                          : NLX_Color();
}

NLX_Color NLX_Color::FromStandardIndexWithAlpha(int index, uint32_t alpha) {
    return FromRgbAlpha(FromStandardIndex(index).GetRgb(), alpha);
}

void NLX_Color::SetRgba(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    m_value = Pack(red, green, blue, alpha);
}

uint32_t NLX_Color::SetAlpha(uint32_t alpha) {
    m_value = (m_value & 0xFFFFFF) | (alpha & 0xFF) << 24;
    return alpha & 0xFF;
}

int NLX_Color::GetStandardIndex() const {
    for (int i = 1; i < NLX_COLOR_STANDARD_COUNT; ++i) {
        if (kStandard[i] == m_value)
            return i;
    }
    return 0;
}

NLX_Color NLX_Color::Blend(const NLX_Color& other, float t) const {
    auto mix = [t](uint32_t a, uint32_t b) {
        float v = static_cast<float>(a) * (1.0f - t) + static_cast<float>(b) * t;
        return static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFF;
    };
    return NLX_Color(Pack(mix(GetRed(), other.GetRed()), mix(GetGreen(), other.GetGreen()),
                          mix(GetBlue(), other.GetBlue()), mix(GetAlpha(), other.GetAlpha())));
}

NLX_Color NLX_Color::Scale(uint32_t numerator, uint32_t denominator) const {
    if (denominator == 0)
        return NLX_Color();
    auto scale = [=](uint32_t c) {
        return static_cast<uint32_t>(uint64_t{c} * numerator / denominator);
    };
    return NLX_Color(Pack(scale(GetRed()), scale(GetGreen()), scale(GetBlue()), scale(GetAlpha())));
}

const wchar_t* NLX_StandardColorName(int index) {
    return index >= 1 && index < NLX_COLOR_STANDARD_COUNT ? kNames[index] : L"";
}
