#include "video-pipeline/VideoFormatInfo.h"

#include "core/SourceFile.h"

void NLX_VideoFormatInfo::SetRaw(int32_t w, int32_t h, NLX_PixelFormat format) {
    width = w;
    height = h;
    pitch = 0;
    strideWidth = w;
    lines = h;
    pixelFormat = format;
    sampleType = NLX_SAMPLE_RAW;
    bufferSize = 0;
}

void NLX_VideoFormatInfo::SetFull(int32_t w, int32_t h, int32_t stride, int32_t p, int32_t l,
                                  NLX_PixelFormat format) {
    width = w;
    height = h;
    strideWidth = stride;
    pitch = p;
    lines = l;
    pixelFormat = format;
    sampleType = NLX_SAMPLE_RAW;
    bufferSize = 0;
}

void NLX_VideoFormatInfo::SetCompressed(int32_t type, int32_t size) {
    width = height = pitch = strideWidth = lines = 0;
    pixelFormat = NLX_PF_NONE;
    sampleType = type;
    bufferSize = size;
}

bool NLX_VideoFormatInfo::Equals(const NLX_VideoFormatInfo& other) const {
    return EqualsIgnoringPitch(other) && (sampleType != NLX_SAMPLE_RAW || pitch == other.pitch);
}

bool NLX_VideoFormatInfo::EqualsIgnoringPitch(const NLX_VideoFormatInfo& other) const {
    if (sampleType != other.sampleType)
        return false;
    if (sampleType != NLX_SAMPLE_RAW)
        return bufferSize == other.bufferSize;
    return width == other.width && height == other.height && pixelFormat == other.pixelFormat;
}

int32_t NLX_VideoFormatInfo::GetBitsPerPixel(NLX_PixelFormat format) {
    switch (format) {
        case NLX_PF_MONOCHROME_1:
            return 1;
        case NLX_PF_INTENSITY_8:
        case NLX_PF_PALETTIZED_RGB_8:
        case NLX_PF_YUV_420_SEMI:
        case NLX_PF_NV12:
        case NLX_PF_YUV_420_PLANAR:
            return 8;
        case NLX_PF_PALETTIZED_RGB_2:
            return 2;
        case NLX_PF_PALETTIZED_RGB_4:
            return 4;
        case NLX_PF_BGR_888:
            return 24;
        case NLX_PF_ABGR_8888:
        case NLX_PF_ARGB_8888:
            return 32;
        case NLX_PF_UYVY_422:
        case NLX_PF_RGB_565:
            return 16;
        default:
            NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
            return 1;
    }
}

int32_t NLX_VideoFormatInfo::GetPitch() const {
    if (pitch != 0)
        return pitch;
    return GetBitsPerPixel(pixelFormat) * (strideWidth != 0 ? strideWidth : width) / 8;
}

int32_t NLX_VideoFormatInfo::GetBufferSize() const {
    if (sampleType != NLX_SAMPLE_RAW)
        return bufferSize;
    const int64_t bytes = int64_t{pitch} * height;
    switch (pixelFormat) {
        case NLX_PF_YUV_420_SEMI:
            return static_cast<int32_t>(bytes * 5 / 2);
        case NLX_PF_NV12:
        case NLX_PF_YUV_420_PLANAR:
            return static_cast<int32_t>(bytes * 3 / 2);
        default:
            return static_cast<int32_t>(bytes);
    }
}
