#pragma once
// Pixel rectangles of the render layer: surfaces, and textures of one level.
// Both are shared objects (std::shared_ptr), as Direct3D's are counted:
// whoever holds a pointer holds a reference.

#include <atomic>
#include <memory>

#include "platform/render/RenderTypes.h"

class NLX_RenderSurface {
  public:
    // Null when the size or format cannot be stored (odd sizes of the YUV
    // formats, Unknown, zero sizes) or memory runs out.
    static std::shared_ptr<NLX_RenderSurface> Make(uint32_t width, uint32_t height,
                                                   NLX_RenderFormat format, NLX_RenderPool pool);

    NLX_RenderSurface(const NLX_RenderSurface&) = delete;
    NLX_RenderSurface& operator=(const NLX_RenderSurface&) = delete;

    NLX_RenderResult GetDesc(NLX_RenderSurfaceDesc& desc) const;
    // The whole surface (the rectangle must be null). D3DERR_INVALIDCALL when
    // already locked.
    NLX_RenderResult LockRect(NLX_RenderLockedRect& locked, const NLX_RenderRect* rect,
                              uint32_t flags);
    NLX_RenderResult UnlockRect();

    const NLX_RenderSurfaceDesc& Desc() const { return m_desc; }
    int32_t Pitch() const { return m_pitch; }
    uint8_t* Bits() { return m_bits.get(); }
    const uint8_t* Bits() const { return m_bits.get(); }
    size_t Size() const { return m_size; }
    bool IsLocked() const { return m_locked.load(); }

    // Fills the rectangle (the whole surface when null) with a colour
    // 0xAARRGGBB; D3DERR_INVALIDCALL for a rectangle outside the surface or a
    // format without a fill.
    NLX_RenderResult Fill(const NLX_RenderRect* rect, uint32_t argb);

  private:
    NLX_RenderSurface() = default;

    NLX_RenderSurfaceDesc m_desc;
    int32_t m_pitch = 0;
    std::unique_ptr<uint8_t[]> m_bits;
    size_t m_size = 0;
    std::atomic<bool> m_locked{false};
};

// Copies the source rectangle onto the destination rectangle, converting the
// format and scaling with the filter (none and point pick the nearest
// pixel). Null rectangles are the whole surfaces. D3DERR_INVALIDCALL for
// rectangles outside their surfaces, odd rectangles of the YUV formats, a
// locked surface or a conversion the layer does not make.
NLX_RenderResult NLX_RenderStretch(const NLX_RenderSurface& source,
                                   const NLX_RenderRect* sourceRect, NLX_RenderSurface& destination,
                                   const NLX_RenderRect* destinationRect, NLX_RenderFilter filter);

// Scales 32-bit BGRA rows bilinearly into another BGRA buffer.
bool NLX_RenderScaleBgra(const uint8_t* source, int32_t sourcePitch, int32_t sourceWidth,
                         int32_t sourceHeight, uint8_t* destination, int32_t destinationPitch,
                         int32_t destinationWidth, int32_t destinationHeight);

class NLX_RenderTexture {
  public:
    static std::shared_ptr<NLX_RenderTexture> Make(uint32_t width, uint32_t height,
                                                   NLX_RenderFormat format, NLX_RenderPool pool);

    NLX_RenderResult GetLevelDesc(uint32_t level, NLX_RenderSurfaceDesc& desc) const;
    NLX_RenderResult LockRect(uint32_t level, NLX_RenderLockedRect& locked,
                              const NLX_RenderRect* rect, uint32_t flags);
    NLX_RenderResult UnlockRect(uint32_t level);
    // The level's surface, sharing the texture's pixels.
    NLX_RenderResult GetSurfaceLevel(uint32_t level, std::shared_ptr<NLX_RenderSurface>& surface);

  private:
    explicit NLX_RenderTexture(std::shared_ptr<NLX_RenderSurface> level)
        : m_level(std::move(level)) {}
    std::shared_ptr<NLX_RenderSurface> m_level;
};
