#include "platform/render/RenderSurface.h"

#include <cstring>
#include <new>

#include "platform/render/RenderDevice.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Larger pictures than any screen or video frame are refused before
// anything is allocated.
constexpr uint32_t kMaxSide = 16384;
// Rows start on this many bytes, as drivers align them.
constexpr int32_t kPitchAlignment = 32;

bool NeedsEvenWidth(NLX_RenderFormat f) {
    return f == NLX_RenderFormat::UYVY || f == NLX_RenderFormat::YUY2 ||
           f == NLX_RenderFormat::NV12 || f == NLX_RenderFormat::YV12;
}

bool IsYuv420(NLX_RenderFormat f) {
    return f == NLX_RenderFormat::NV12 || f == NLX_RenderFormat::YV12;
}

struct Yuv {
    uint8_t y, u, v;
};

// BT.601 with the video range, as the scaler reads YUV by default.
Yuv ToYuv(uint32_t argb) {
    const int r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    return {static_cast<uint8_t>(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8)),
            static_cast<uint8_t>(128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8)),
            static_cast<uint8_t>(128 + ((112 * r - 94 * g - 18 * b + 128) >> 8))};
}

AVPixelFormat ToAv(NLX_RenderFormat f) {
    switch (f) {
        case NLX_RenderFormat::L8:
            return AV_PIX_FMT_GRAY8;
        case NLX_RenderFormat::R8G8B8:
            return AV_PIX_FMT_BGR24;
        case NLX_RenderFormat::A8R8G8B8:
            return AV_PIX_FMT_BGRA;
        case NLX_RenderFormat::X8R8G8B8:
            return AV_PIX_FMT_BGR0;
        case NLX_RenderFormat::R5G6B5:
            return AV_PIX_FMT_RGB565LE;
        case NLX_RenderFormat::A8B8G8R8:
            return AV_PIX_FMT_RGBA;
        case NLX_RenderFormat::UYVY:
            return AV_PIX_FMT_UYVY422;
        case NLX_RenderFormat::YUY2:
            return AV_PIX_FMT_YUYV422;
        case NLX_RenderFormat::NV12:
            return AV_PIX_FMT_NV12;
        case NLX_RenderFormat::YV12:
            return AV_PIX_FMT_YUV420P;  // with the chroma planes swapped
        default:
            return AV_PIX_FMT_NONE;
    }
}

bool RectInside(const NLX_RenderRect& r, const NLX_RenderSurfaceDesc& d) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<uint32_t>(r.right) <= d.width && static_cast<uint32_t>(r.bottom) <= d.height;
}

bool RectAligned(const NLX_RenderRect& r, NLX_RenderFormat f) {
    if (NeedsEvenWidth(f) && (r.left % 2 != 0 || r.right % 2 != 0))
        return false;
    return !IsYuv420(f) || (r.top % 2 == 0 && r.bottom % 2 == 0);
}

NLX_RenderRect WholeOf(const NLX_RenderSurfaceDesc& d) {
    return {0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
}

// Plane pointers and pitches of a rectangle, in the scaler's plane order.
struct Planes {
    uint8_t* data[4] = {};
    int pitch[4] = {};
};

Planes PlanesOf(const NLX_RenderSurface& s, const NLX_RenderRect& r) {
    Planes p;
    uint8_t* bits = const_cast<uint8_t*>(s.Bits());
    const int32_t pitch = s.Pitch();
    const uint32_t height = s.Desc().height;
    const NLX_RenderFormat f = s.Desc().format;
    const size_t bytesPerPixel = NLX_RenderFormatBits(f) / 8;
    p.data[0] = bits + static_cast<size_t>(r.top) * pitch + r.left * bytesPerPixel;
    p.pitch[0] = pitch;
    uint8_t* chroma = bits + static_cast<size_t>(pitch) * height;
    if (f == NLX_RenderFormat::NV12) {
        p.data[1] = chroma + static_cast<size_t>(r.top / 2) * pitch + r.left;
        p.pitch[1] = pitch;
    } else if (f == NLX_RenderFormat::YV12) {
        const int32_t half = pitch / 2;
        uint8_t* v = chroma;
        uint8_t* u = chroma + static_cast<size_t>(half) * (height / 2);
        const size_t offset = static_cast<size_t>(r.top / 2) * half + r.left / 2;
        p.data[1] = u + offset;
        p.data[2] = v + offset;
        p.pitch[1] = p.pitch[2] = half;
    }
    return p;
}

// Copies rows of equal rectangles of one format.
void CopyRows(const NLX_RenderSurface& from, const NLX_RenderRect& fr, NLX_RenderSurface& to,
              const NLX_RenderRect& tr) {
    const NLX_RenderFormat f = from.Desc().format;
    Planes a = PlanesOf(from, fr), b = PlanesOf(to, tr);
    const int32_t width = fr.right - fr.left, height = fr.bottom - fr.top;
    const size_t rowBytes = static_cast<size_t>(width) * NLX_RenderFormatBits(f) / 8;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(b.data[0] + static_cast<size_t>(y) * b.pitch[0],
                    a.data[0] + static_cast<size_t>(y) * a.pitch[0], rowBytes);
    if (f == NLX_RenderFormat::NV12) {
        for (int32_t y = 0; y < height / 2; ++y)
            std::memcpy(b.data[1] + static_cast<size_t>(y) * b.pitch[1],
                        a.data[1] + static_cast<size_t>(y) * a.pitch[1], width);
    } else if (f == NLX_RenderFormat::YV12) {
        for (int plane = 1; plane <= 2; ++plane)
            for (int32_t y = 0; y < height / 2; ++y)
                std::memcpy(b.data[plane] + static_cast<size_t>(y) * b.pitch[plane],
                            a.data[plane] + static_cast<size_t>(y) * a.pitch[plane], width / 2);
    }
}

// One scaler context per thread, reused while the conversion stays the same.
struct ScalerHolder {
    SwsContext* context = nullptr;
    ~ScalerHolder() { sws_freeContext(context); }
};

SwsContext* Scaler(int sw, int sh, AVPixelFormat sf, int dw, int dh, AVPixelFormat df, int flags) {
    thread_local ScalerHolder holder;
    holder.context = sws_getCachedContext(holder.context, sw, sh, sf, dw, dh, df, flags, nullptr,
                                          nullptr, nullptr);
    return holder.context;
}

bool Scale(const Planes& from, int sw, int sh, AVPixelFormat sf, Planes& to, int dw, int dh,
           AVPixelFormat df, int flags) {
    SwsContext* context = Scaler(sw, sh, sf, dw, dh, df, flags);
    if (context == nullptr)
        return false;
    return sws_scale(context, from.data, from.pitch, 0, sh, to.data, to.pitch) == dh;
}

}  // namespace

uint32_t NLX_RenderFormatBits(NLX_RenderFormat format) {
    switch (format) {
        case NLX_RenderFormat::L8:
        case NLX_RenderFormat::P8:
        case NLX_RenderFormat::NV12:
        case NLX_RenderFormat::YV12:
            return 8;
        case NLX_RenderFormat::R5G6B5:
        case NLX_RenderFormat::UYVY:
        case NLX_RenderFormat::YUY2:
            return 16;
        case NLX_RenderFormat::R8G8B8:
            return 24;
        case NLX_RenderFormat::A8R8G8B8:
        case NLX_RenderFormat::X8R8G8B8:
        case NLX_RenderFormat::A8B8G8R8:
            return 32;
        default:
            return 0;
    }
}

bool NLX_RenderFormatIsPlanar(NLX_RenderFormat format) {
    return IsYuv420(format);
}

std::shared_ptr<NLX_RenderSurface> NLX_RenderSurface::Make(uint32_t width, uint32_t height,
                                                           NLX_RenderFormat format,
                                                           NLX_RenderPool pool) {
    const uint32_t bits = NLX_RenderFormatBits(format);
    if (bits == 0 || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    if ((NeedsEvenWidth(format) && width % 2 != 0) || (IsYuv420(format) && height % 2 != 0))
        return nullptr;
    std::shared_ptr<NLX_RenderSurface> surface(new (std::nothrow) NLX_RenderSurface());
    if (!surface)
        return nullptr;
    const int32_t row = static_cast<int32_t>(width * bits / 8);
    surface->m_pitch = (row + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
    size_t size = static_cast<size_t>(surface->m_pitch) * height;
    if (IsYuv420(format))
        size = size * 3 / 2;
    surface->m_bits.reset(new (std::nothrow) uint8_t[size]());
    if (!surface->m_bits)
        return nullptr;
    surface->m_size = size;
    surface->m_desc = {format, pool, width, height};
    return surface;
}

NLX_RenderResult NLX_RenderSurface::GetDesc(NLX_RenderSurfaceDesc& desc) const {
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("GetDesc"); fault != NLX_D3D_OK)
        return fault;
    desc = m_desc;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderSurface::LockRect(NLX_RenderLockedRect& locked,
                                             const NLX_RenderRect* rect, uint32_t) {
    locked = {};
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("LockRect"); fault != NLX_D3D_OK)
        return fault;
    if (rect != nullptr || m_locked.exchange(true))
        return NLX_D3DERR_INVALIDCALL;
    locked.pitch = m_pitch;
    locked.bits = m_bits.get();
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderSurface::UnlockRect() {
    return m_locked.exchange(false) ? NLX_D3D_OK : NLX_D3DERR_INVALIDCALL;
}

NLX_RenderResult NLX_RenderSurface::Fill(const NLX_RenderRect* rect, uint32_t argb) {
    const NLX_RenderRect r = rect ? *rect : WholeOf(m_desc);
    const NLX_RenderFormat f = m_desc.format;
    if (!RectInside(r, m_desc) || !RectAligned(r, f) || IsLocked())
        return NLX_D3DERR_INVALIDCALL;
    const uint8_t a = argb >> 24, red = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
    const Yuv yuv = ToYuv(argb);
    uint8_t pattern[4] = {};
    size_t size = NLX_RenderFormatBits(f) / 8;
    size_t step = 1;  // pixels per pattern
    switch (f) {
        case NLX_RenderFormat::A8R8G8B8:
        case NLX_RenderFormat::X8R8G8B8:
            pattern[0] = b, pattern[1] = g, pattern[2] = red, pattern[3] = a;
            break;
        case NLX_RenderFormat::A8B8G8R8:
            pattern[0] = red, pattern[1] = g, pattern[2] = b, pattern[3] = a;
            break;
        case NLX_RenderFormat::R8G8B8:
            pattern[0] = b, pattern[1] = g, pattern[2] = red;
            break;
        case NLX_RenderFormat::R5G6B5: {
            const uint16_t v = static_cast<uint16_t>((red >> 3) << 11 | (g >> 2) << 5 | b >> 3);
            pattern[0] = v & 0xFF, pattern[1] = v >> 8;
            break;
        }
        case NLX_RenderFormat::L8:
        case NLX_RenderFormat::NV12:
        case NLX_RenderFormat::YV12:
            pattern[0] = yuv.y;
            break;
        case NLX_RenderFormat::UYVY:
            pattern[0] = yuv.u, pattern[1] = yuv.y, pattern[2] = yuv.v, pattern[3] = yuv.y;
            size = 4, step = 2;
            break;
        case NLX_RenderFormat::YUY2:
            pattern[0] = yuv.y, pattern[1] = yuv.u, pattern[2] = yuv.y, pattern[3] = yuv.v;
            size = 4, step = 2;
            break;
        default:
            return NLX_D3DERR_INVALIDCALL;
    }
    Planes p = PlanesOf(*this, r);
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = p.data[0] + static_cast<size_t>(y) * p.pitch[0];
        for (int32_t x = 0; x < width; x += static_cast<int32_t>(step))
            std::memcpy(row + static_cast<size_t>(x) / step * size, pattern, size);
    }
    if (f == NLX_RenderFormat::NV12) {
        for (int32_t y = 0; y < height / 2; ++y) {
            uint8_t* row = p.data[1] + static_cast<size_t>(y) * p.pitch[1];
            for (int32_t x = 0; x < width; x += 2) row[x] = yuv.u, row[x + 1] = yuv.v;
        }
    } else if (f == NLX_RenderFormat::YV12) {
        for (int32_t y = 0; y < height / 2; ++y) {
            std::memset(p.data[1] + static_cast<size_t>(y) * p.pitch[1], yuv.u, width / 2);
            std::memset(p.data[2] + static_cast<size_t>(y) * p.pitch[2], yuv.v, width / 2);
        }
    }
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderStretch(const NLX_RenderSurface& source,
                                   const NLX_RenderRect* sourceRect, NLX_RenderSurface& destination,
                                   const NLX_RenderRect* destinationRect, NLX_RenderFilter filter) {
    const NLX_RenderRect sr = sourceRect ? *sourceRect : WholeOf(source.Desc());
    const NLX_RenderRect dr = destinationRect ? *destinationRect : WholeOf(destination.Desc());
    const NLX_RenderFormat sf = source.Desc().format, df = destination.Desc().format;
    if (!RectInside(sr, source.Desc()) || !RectInside(dr, destination.Desc()) ||
        !RectAligned(sr, sf) || !RectAligned(dr, df) || source.IsLocked() ||
        destination.IsLocked() || &source == &destination)
        return NLX_D3DERR_INVALIDCALL;
    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    if (sf == df && sw == dw && sh == dh) {
        CopyRows(source, sr, destination, dr);
        return NLX_D3D_OK;
    }
    const AVPixelFormat from = ToAv(sf), to = ToAv(df);
    if (from == AV_PIX_FMT_NONE || to == AV_PIX_FMT_NONE)
        return NLX_D3DERR_INVALIDCALL;
    const int flags = filter == NLX_RenderFilter::Linear ? SWS_BILINEAR : SWS_POINT;
    Planes in = PlanesOf(source, sr), out = PlanesOf(destination, dr);
    return Scale(in, sw, sh, from, out, dw, dh, to, flags) ? NLX_D3D_OK : NLX_D3DERR_INVALIDCALL;
}

bool NLX_RenderScaleBgra(const uint8_t* source, int32_t sourcePitch, int32_t sourceWidth,
                         int32_t sourceHeight, uint8_t* destination, int32_t destinationPitch,
                         int32_t destinationWidth, int32_t destinationHeight) {
    Planes in, out;
    in.data[0] = const_cast<uint8_t*>(source);
    in.pitch[0] = sourcePitch;
    out.data[0] = destination;
    out.pitch[0] = destinationPitch;
    return Scale(in, sourceWidth, sourceHeight, AV_PIX_FMT_BGRA, out, destinationWidth,
                 destinationHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR);
}

std::shared_ptr<NLX_RenderTexture> NLX_RenderTexture::Make(uint32_t width, uint32_t height,
                                                           NLX_RenderFormat format,
                                                           NLX_RenderPool pool) {
    std::shared_ptr<NLX_RenderSurface> level = NLX_RenderSurface::Make(width, height, format, pool);
    if (!level)
        return nullptr;
    return std::shared_ptr<NLX_RenderTexture>(new (std::nothrow)
                                                  NLX_RenderTexture(std::move(level)));
}

NLX_RenderResult NLX_RenderTexture::GetLevelDesc(uint32_t level,
                                                 NLX_RenderSurfaceDesc& desc) const {
    if (level != 0)
        return NLX_D3DERR_INVALIDCALL;
    return m_level->GetDesc(desc);
}

NLX_RenderResult NLX_RenderTexture::LockRect(uint32_t level, NLX_RenderLockedRect& locked,
                                             const NLX_RenderRect* rect, uint32_t flags) {
    if (level != 0)
        return NLX_D3DERR_INVALIDCALL;
    return m_level->LockRect(locked, rect, flags);
}

NLX_RenderResult NLX_RenderTexture::UnlockRect(uint32_t level) {
    return level != 0 ? NLX_D3DERR_INVALIDCALL : m_level->UnlockRect();
}

NLX_RenderResult NLX_RenderTexture::GetSurfaceLevel(uint32_t level,
                                                    std::shared_ptr<NLX_RenderSurface>& surface) {
    surface.reset();
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("GetSurfaceLevel"); fault != NLX_D3D_OK)
        return fault;
    if (level != 0)
        return NLX_D3DERR_INVALIDCALL;
    surface = m_level;
    return NLX_D3D_OK;
}
