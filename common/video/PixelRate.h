#pragma once
// The pixel load of the configured video streams, summed stream by stream
// and checked against a model's budget.

#include <cstdint>

#include "core/Status.h"
#include "video/VideoResolution.h"

class NLX_PixelRate {
  public:
    NLX_PixelRate() = default;

    // 0 is logged and refused with 200; the reference stays.
    NLX_Status SetReferenceRate(uint32_t rate);
    // Adds width x height x numerator x reference / denominator. A zero side,
    // a numerator below 1 or a zero denominator is logged and gives 200.
    NLX_Status Add(const NLX_VideoResolution& resolution, int32_t numerator, uint32_t denominator);

    uint32_t GetReferenceRate() const { return m_reference; }
    // 64 bits: one 4K stream at full rate already passes 2^32.
    uint64_t GetPixelRate() const { return m_pixelRate; }

  private:
    uint32_t m_reference = 30;
    uint64_t m_pixelRate = 0;
};
