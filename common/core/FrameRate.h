#pragma once
// A video frame rate as a fraction of at most 256/256 frames per second.

#include <cstdint>
#include <string>

#include "core/Status.h"

class NLX_FrameRate {
  public:
    NLX_FrameRate() = default;
    // An invalid pair is traced and 1/30 stays.
    NLX_FrameRate(int32_t numerator, int32_t denominator);
    NLX_FrameRate(const NLX_FrameRate& other) { Assign(other); }
    NLX_FrameRate& operator=(const NLX_FrameRate& other) {
        Assign(other);
        return *this;
    }

    // Numerator 0..256, denominator 1..256 and not below the numerator.
    NLX_Status Set(int32_t numerator, int32_t denominator);
    // Copies a valid pair; an invalid one is traced and ignored.
    void Assign(const NLX_FrameRate& other);
    // "15/30"; 105 when the text holds no two numbers.
    NLX_Status Parse(const std::wstring& text);
    NLX_Status ToString(std::wstring& text) const;

    int32_t GetNumerator() const { return m_numerator; }
    int32_t GetDenominator() const { return m_denominator; }

  private:
    int32_t m_numerator = 1;
    int32_t m_denominator = 30;
    uint32_t m_reserved[2] = {0, 0};
};
