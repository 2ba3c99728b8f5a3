#pragma once
// A 32-bit colour laid out 0xAABBGGRR (red in the low byte, alpha 255 opaque),
// with the table of standard overlay colours.

#include <cstdint>

class NLX_Color {
  public:
    constexpr NLX_Color() = default;
    constexpr explicit NLX_Color(uint32_t value) : m_value(value) {}

    // 0xBBGGRR with an alpha (or 255).
    static NLX_Color FromRgbAlpha(uint32_t bgr, uint32_t alpha);
    static NLX_Color FromRgb(uint32_t bgr) { return FromRgbAlpha(bgr, 255); }
    // Each channel cut to 8 bits.
    static NLX_Color FromChannels(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
    // Indexes 0 to 17 of the standard table; another index gives 0.
    static NLX_Color FromStandardIndex(int index);
    static NLX_Color FromStandardIndexWithAlpha(int index, uint32_t alpha);

    void SetRgba(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
    // Returns the alpha cut to 8 bits.
    uint32_t SetAlpha(uint32_t alpha);
    uint32_t GetRgb() const { return m_value & 0xFFFFFF; }
    uint32_t GetValue() const { return m_value; }
    uint32_t GetRed() const { return m_value & 0xFF; }
    uint32_t GetGreen() const { return m_value >> 8 & 0xFF; }
    uint32_t GetBlue() const { return m_value >> 16 & 0xFF; }
    uint32_t GetAlpha() const { return m_value >> 24; }
    // The first index 1..17 whose value is this one exactly, else 0.
    int GetStandardIndex() const;

    bool operator==(const NLX_Color& other) const { return m_value == other.m_value; }
    bool operator!=(const NLX_Color& other) const { return m_value != other.m_value; }

    // Each channel this x (1 - t) + other x t, truncated.
    NLX_Color Blend(const NLX_Color& other, float t) const;
    // Each channel x numerator / denominator (a denominator of 0 gives 0).
    NLX_Color Scale(uint32_t numerator, uint32_t denominator) const;

  private:
    uint32_t m_value = 0;
};

inline constexpr int NLX_COLOR_STANDARD_COUNT = 18;
// The string-table ids of the standard colour names are this plus the index.
inline constexpr int NLX_COLOR_NAME_ID_BASE = 32866;
// "Blue" .. "Transparent" for 1 to 17; an empty text otherwise.
const wchar_t* NLX_StandardColorName(int index);
