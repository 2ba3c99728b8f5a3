#include "video-pipeline/Surface.h"

#include <algorithm>
#include <cstring>

#include "core/SourceFile.h"

NLX_Status NLX_Texture::CopyFrom(int32_t x, int32_t y, int32_t width, int32_t height,
                                 NLX_Surface& source, int32_t reserved1, int32_t reserved2) {
    if (x != 0 || y != 0 || width != 0 || height != 0 || reserved1 != 0 || reserved2 != 0)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    uint8_t* to = nullptr;
    NLX_VideoFormatInfo toFormat;
    NLX_Status status = Lock(to, toFormat);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint8_t* from = nullptr;
    NLX_VideoFormatInfo fromFormat;
    status = source.Lock(from, fromFormat);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
    } else if (toFormat.Equals(fromFormat)) {
        std::memcpy(to, from, static_cast<size_t>(std::max(toFormat.GetBufferSize(), 0)));
    } else if (toFormat.pixelFormat != fromFormat.pixelFormat ||
               toFormat.pixelFormat == NLX_PF_PALETTIZED_RGB_4 ||
               toFormat.pixelFormat == NLX_PF_PALETTIZED_RGB_8) {
        status = NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    } else {
        const int32_t rows = std::min(toFormat.height, fromFormat.height);
        const int32_t bytes = std::min(toFormat.pitch, fromFormat.pitch);
        for (int32_t row = 0; row < rows && bytes > 0; ++row)
            std::memcpy(to + static_cast<size_t>(row) * toFormat.pitch,
                        from + static_cast<size_t>(row) * fromFormat.pitch, bytes);
    }
    if (from != nullptr)
        source.Unlock(from);
    Unlock(to);
    return status;
}

NLX_Status NLX_SurfaceMemory::GetFormat(NLX_VideoFormatInfo& format) {
    NLX_Status status = m_access.Wait(NLX_INFINITE);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    format = m_format;
    m_access.Release(1);
    return NLX_STATUS_OK;
}

NLX_Status NLX_SurfaceMemory::Lock(uint8_t*& pixels, NLX_VideoFormatInfo& format) {
    pixels = nullptr;
    NLX_Status status = m_access.Wait(NLX_INFINITE);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (m_storage.GetData() == nullptr) {
        const int32_t size = m_format.GetBufferSize();
        status =
            size > 0 ? m_storage.Reserve(static_cast<uint32_t>(size)) : NLX_STATUS_OPERATION_FAILED;
        if (status != NLX_STATUS_OK) {
            m_access.Release(1);
            return NLX_FAIL(status);
        }
    }
    pixels = m_storage.GetData();
    format = m_format;
    return NLX_STATUS_OK;
}

NLX_Status NLX_SurfaceMemory::Unlock(uint8_t*& pixels) {
    pixels = nullptr;
    m_access.Release(1);
    return NLX_STATUS_OK;
}

NLX_Status NLX_SurfaceMemory::CopyFrom(NLX_Surface& source) {
    uint8_t* from = nullptr;
    NLX_VideoFormatInfo fromFormat;
    NLX_Status status = source.Lock(from, fromFormat);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint8_t* to = nullptr;
    NLX_VideoFormatInfo toFormat;
    status = Lock(to, toFormat);
    if (status == NLX_STATUS_OK) {
        const int32_t bytes = std::min(toFormat.GetBufferSize(), fromFormat.GetBufferSize());
        if (bytes > 0)
            std::memcpy(to, from, static_cast<size_t>(bytes));
        Unlock(to);
    } else {
        NLX_TRACE(status);
    }
    source.Unlock(from);
    return status;
}

NLX_Status NLX_SurfaceMemory::DropResources() {
    NLX_Status status = m_access.Wait(NLX_INFINITE);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_storage.Clear();
    m_access.Release(1);
    return NLX_STATUS_OK;
}
