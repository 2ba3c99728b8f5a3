#include "video/PixelRate.h"

#include <cstdint>
#include <initializer_list>

#include "core/Log.h"
#include "core/SourceFile.h"

NLX_Status NLX_PixelRate::SetReferenceRate(uint32_t rate) {
    if (rate == 0) {
        NLX_LOG(NLX_LOG_ERROR, L"PixelRate - Invalid reference frame rate %u", rate);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    m_reference = rate;
    return NLX_STATUS_OK;
}

NLX_Status NLX_PixelRate::Add(const NLX_VideoResolution& resolution, int32_t numerator,
                              uint32_t denominator) {
    const int32_t width = resolution.GetWidth();
    const int32_t height = resolution.GetHeight();
    if (width <= 0 || height <= 0) {
        NLX_LOG(NLX_LOG_ERROR, L"PixelRate - Invalid frame resolution %d x %d", width, height);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    if (numerator <= 0 || denominator == 0) {
        NLX_LOG(NLX_LOG_ERROR, L"PixelRate - Invalid frame rate %d/%d", numerator, denominator);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    // 64-bit products saturate: a sum past the budget stays past it
    uint64_t load = static_cast<uint64_t>(width);
    for (uint64_t factor : {static_cast<uint64_t>(height), static_cast<uint64_t>(numerator),
                            static_cast<uint64_t>(m_reference)}) {
        if (__builtin_mul_overflow(load, factor, &load))
            load = UINT64_MAX;
    }
    if (__builtin_add_overflow(m_pixelRate, load / denominator, &m_pixelRate))
        m_pixelRate = UINT64_MAX;
    return NLX_STATUS_OK;
}
