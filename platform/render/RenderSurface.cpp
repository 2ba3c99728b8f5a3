#include "platform/render/RenderSurface.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// The scaler converts a row in whole blocks of pixels and may write up to a
// block past its end, past the pitch too. What it writes into therefore ends
// with this many spare bytes, and it writes whole rows down to the end only.
constexpr size_t kScalerSlack = 256;

int32_t AlignedPitch(int32_t rowBytes) {
    return (rowBytes + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
}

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

// Lays planes of (pitch, rows) out one after the other in the buffer, each
// followed by the scaler's slack.
Planes LayOut(std::vector<uint8_t>& buffer, std::initializer_list<std::pair<int, int>> planes) {
    size_t size = 0;
    for (const auto& [pitch, rows] : planes)
        size += static_cast<size_t>(pitch) * rows + kScalerSlack;
    buffer.resize(size);
    Planes p;
    uint8_t* at = buffer.data();
    int i = 0;
    for (const auto& [pitch, rows] : planes) {
        p.data[i] = at;
        p.pitch[i++] = pitch;
        at += static_cast<size_t>(pitch) * rows + kScalerSlack;
    }
    return p;
}

// Copies the planes of equal rectangles of one format.
void CopyPlanes(const Planes& a, const Planes& b, NLX_RenderFormat f, int32_t width,
                int32_t height) {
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

void CopyRows(const NLX_RenderSurface& from, const NLX_RenderRect& fr, NLX_RenderSurface& to,
              const NLX_RenderRect& tr) {
    CopyPlanes(PlanesOf(from, fr), PlanesOf(to, tr), from.Desc().format, fr.right - fr.left,
               fr.bottom - fr.top);
}

// Repeats the pattern along the first row by doubling what is already
// there, then copies that row into the others: whole-row copies instead of
// one small copy per pixel.
void FillRows(uint8_t* first, int32_t pitch, size_t rowBytes, int32_t rows, const uint8_t* pattern,
              size_t size) {
    if (rows <= 0 || rowBytes == 0)
        return;
    size_t done = std::min(size, rowBytes);
    std::memcpy(first, pattern, done);
    while (done < rowBytes) {
        const size_t more = std::min(done, rowBytes - done);
        std::memcpy(first + done, first, more);
        done += more;
    }
    for (int32_t y = 1; y < rows; ++y)
        std::memcpy(first + static_cast<size_t>(y) * pitch, first, rowBytes);
}

// Bilinear taps of one axis: destination pixel centres mapped onto source
// pixel centres, each mixing a source pixel with the next one by a weight
// of 0..256 (clamped at both edges). The weights are also kept as 16-bit
// pairs (256 - weight, weight), once for each of a pixel's four channels.
struct Taps {
    std::vector<int32_t> first;
    std::vector<uint32_t> weight;
    std::vector<int16_t> pairs;
};

Taps TapsOf(int32_t from, int32_t to) {
    Taps taps;
    taps.first.resize(static_cast<size_t>(to));
    taps.weight.resize(static_cast<size_t>(to));
    taps.pairs.resize(static_cast<size_t>(to) * 8);
    for (int32_t i = 0; i < to; ++i) {
        // 16.16 fixed point: (i + 1/2) * from / to - 1/2
        const int64_t at =
            std::max<int64_t>(((2 * int64_t{i} + 1) * from << 15) / to - (int64_t{1} << 15), 0);
        int32_t first = static_cast<int32_t>(at >> 16);
        uint32_t weight = static_cast<uint32_t>(at & 0xFFFF) >> 8;
        if (first >= from - 1)
            first = from - 1, weight = 0;
        const size_t n = static_cast<size_t>(i);
        taps.first[n] = first;
        taps.weight[n] = weight;
        for (size_t c = 0; c < 4; ++c) {
            taps.pairs[n * 8 + c] = static_cast<int16_t>(256 - weight);
            taps.pairs[n * 8 + 4 + c] = static_cast<int16_t>(weight);
        }
    }
    return taps;
}

// Every byte of two rows mixed, the lower one by weight / 256.
void MixRows(const uint8_t* upper, const uint8_t* lower, uint32_t weight, uint8_t* out,
             size_t bytes) {
    const uint16_t keep = static_cast<uint16_t>(256 - weight), take = static_cast<uint16_t>(weight);
    for (size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>((upper[i] * keep + lower[i] * take + 128) >> 8);
}

// Two BGRA pixels mixed, two channels at a time in the halves of a word.
uint32_t MixPixels(uint32_t a, uint32_t b, uint32_t weight) {
    constexpr uint32_t kLanes = 0x00FF00FF, kHalf = 0x00800080;
    const uint32_t keep = 256 - weight;
    const uint32_t rb = (((a & kLanes) * keep + (b & kLanes) * weight + kHalf) >> 8) & kLanes;
    const uint32_t ag =
        (((a >> 8) & kLanes) * keep + ((b >> 8) & kLanes) * weight + kHalf) & ~kLanes;
    return rb | ag;
}

// One row scaled across: each destination pixel mixes the source pixel of
// its tap with the next one (the row holds one pixel more than it needs).
void MixAcross(const uint32_t* row, const Taps& taps, uint8_t* out, int32_t width) {
    int32_t x = 0;
#if defined(__SSE2__)
    // a pixel's pair as eight 16-bit channels (first, then next) times its
    // weights (256 - w four times, then w four times); the halves of two
    // pixels are then added, which stays within 16 bits as 255 * 256 does
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    auto weighted = [&](int32_t at) {
        const size_t n = static_cast<size_t>(at);
        const __m128i pair = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + taps.first[n])), zero);
        return _mm_mullo_epi16(
            pair, _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps.pairs.data() + n * 8)));
    };
    auto mixedTwo = [&](int32_t at) {
        const __m128i a = weighted(at), b = weighted(at + 1);
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
        return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    for (; x + 3 < width; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(x) * 4),
                         _mm_packus_epi16(mixedTwo(x), mixedTwo(x + 2)));
    for (; x + 1 < width; x += 2) {
        const __m128i two = mixedTwo(x);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + static_cast<size_t>(x) * 4),
                         _mm_packus_epi16(two, two));
    }
#endif
    for (; x < width; ++x) {
        const uint32_t* pair = row + taps.first[static_cast<size_t>(x)];
        const uint32_t pixel = MixPixels(pair[0], pair[1], taps.weight[static_cast<size_t>(x)]);
        std::memcpy(out + static_cast<size_t>(x) * 4, &pixel, 4);
    }
}

// Scaler contexts per thread, each reused while its conversion stays the
// same; a stretch that takes two steps keeps one context for each.
struct ScalerHolder {
    SwsContext* context = nullptr;
    ~ScalerHolder() { sws_freeContext(context); }
};

enum class Step { Whole, Planes, Convert };

SwsContext* Scaler(Step step, int sw, int sh, AVPixelFormat sf, int dw, int dh, AVPixelFormat df,
                   int flags) {
    thread_local ScalerHolder holders[3];
    ScalerHolder& holder = holders[static_cast<int>(step)];
    holder.context = sws_getCachedContext(holder.context, sw, sh, sf, dw, dh, df, flags, nullptr,
                                          nullptr, nullptr);
    return holder.context;
}

bool Scale(const Planes& from, int sw, int sh, AVPixelFormat sf, Planes& to, int dw, int dh,
           AVPixelFormat df, int flags, Step step = Step::Whole) {
    SwsContext* context = Scaler(step, sw, sh, sf, dw, dh, df, flags);
    if (context == nullptr)
        return false;
    return sws_scale(context, from.data, from.pitch, 0, sh, to.data, to.pitch) == dh;
}

bool IsRgb32(NLX_RenderFormat f) {
    return f == NLX_RenderFormat::A8R8G8B8 || f == NLX_RenderFormat::X8R8G8B8 ||
           f == NLX_RenderFormat::A8B8G8R8;
}

// 4:2:0 video onto 32-bit RGB of another size: the planes are scaled first
// and then converted at the destination's size. The scaler's vectorised
// paths cover both steps, where its one-step scaling into RGB is scalar and
// costs more than the two together; the colours stay within a level or two.
bool ScaleYuvThenConvert(const Planes& from, int sw, int sh, AVPixelFormat sf, Planes& to, int dw,
                         int dh, AVPixelFormat df, int flags) {
    const int cw = (dw + 1) / 2, ch = (dh + 1) / 2;
    thread_local std::vector<uint8_t> between;
    Planes scaled = LayOut(between, {{dw, dh}, {cw, ch}, {cw, ch}});
    return Scale(from, sw, sh, sf, scaled, dw, dh, AV_PIX_FMT_YUV420P, flags, Step::Planes) &&
           Scale(scaled, dw, dh, AV_PIX_FMT_YUV420P, to, dw, dh, df, flags, Step::Convert);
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
    surface->m_pitch = AlignedPitch(row);
    size_t size = static_cast<size_t>(surface->m_pitch) * height;
    if (IsYuv420(format))
        size = size * 3 / 2;
    surface->m_bits.reset(new (std::nothrow) uint8_t[size + kScalerSlack]());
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
    FillRows(p.data[0], p.pitch[0], static_cast<size_t>(width) / step * size, height, pattern,
             size);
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
    const Planes in = PlanesOf(source, sr);
    auto scale = [&](Planes& out) {
        return IsYuv420(sf) && IsRgb32(df) && (sw != dw || sh != dh)
                   ? ScaleYuvThenConvert(in, sw, sh, from, out, dw, dh, to, flags)
                   : Scale(in, sw, sh, from, out, dw, dh, to, flags);
    };
    // Whole rows of one plane down to the end: a row's overrun is written
    // over by the next, and the last one's lands in the surface's slack.
    if (!IsYuv420(df) && dr.left == 0 &&
        static_cast<uint32_t>(dr.right) == destination.Desc().width &&
        static_cast<uint32_t>(dr.bottom) == destination.Desc().height) {
        Planes out = PlanesOf(destination, dr);
        return scale(out) ? NLX_D3D_OK : NLX_D3DERR_INVALIDCALL;
    }
    // Otherwise the overrun would land beside the rectangle or on a plane
    // already written: the scaler fills planes of its own, which are then
    // copied. Their rows are as long as a surface's, since the scaler
    // converts a row's last block only where the pitch holds it.
    thread_local std::vector<uint8_t> staging;
    const int32_t pitch = AlignedPitch(dw * static_cast<int32_t>(NLX_RenderFormatBits(df) / 8));
    Planes out = df == NLX_RenderFormat::NV12 ? LayOut(staging, {{pitch, dh}, {pitch, dh / 2}})
                 : df == NLX_RenderFormat::YV12
                     ? LayOut(staging, {{pitch, dh}, {pitch / 2, dh / 2}, {pitch / 2, dh / 2}})
                     : LayOut(staging, {{pitch, dh}});
    if (!scale(out))
        return NLX_D3DERR_INVALIDCALL;
    CopyPlanes(out, PlanesOf(destination, dr), df, dw, dh);
    return NLX_D3D_OK;
}

bool NLX_RenderScaleBgra(const uint8_t* source, int32_t sourcePitch, int32_t sourceWidth,
                         int32_t sourceHeight, uint8_t* destination, int32_t destinationPitch,
                         int32_t destinationWidth, int32_t destinationHeight) {
    if (source == nullptr || destination == nullptr || sourceWidth <= 0 || sourceHeight <= 0 ||
        destinationWidth <= 0 || destinationHeight <= 0)
        return false;
    const Taps columns = TapsOf(sourceWidth, destinationWidth);
    const Taps rows = TapsOf(sourceHeight, destinationHeight);
    const size_t sourceBytes = static_cast<size_t>(sourceWidth) * 4;
    // one mixed source row, its last pixel repeated so that every pair exists
    std::vector<uint32_t> mixed(static_cast<size_t>(sourceWidth) + 1);
    for (int32_t y = 0; y < destinationHeight; ++y) {
        const uint8_t* upper = source + static_cast<size_t>(rows.first[y]) * sourcePitch;
        const int32_t below = std::min(rows.first[y] + 1, sourceHeight - 1);
        const uint8_t* lower = source + static_cast<size_t>(below) * sourcePitch;
        uint8_t* out = destination + static_cast<size_t>(y) * destinationPitch;
        const bool sameWidth = sourceWidth == destinationWidth;
        uint8_t* row = sameWidth ? out : reinterpret_cast<uint8_t*>(mixed.data());
        if (rows.weight[y] == 0)
            std::memcpy(row, upper, sourceBytes);
        else
            MixRows(upper, lower, rows.weight[y], row, sourceBytes);
        if (sameWidth)
            continue;
        mixed[static_cast<size_t>(sourceWidth)] = mixed[static_cast<size_t>(sourceWidth) - 1];
        MixAcross(mixed.data(), columns, out, destinationWidth);
    }
    return true;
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
