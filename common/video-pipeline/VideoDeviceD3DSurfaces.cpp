// The device's surfaces and textures: the two picture classes, the
// registries, their factories and the fills, copies and stretches.
#include "video-pipeline/VideoDeviceD3D.h"

#include <algorithm>
#include <new>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "video-pipeline/ProgramResources.h"

namespace {

// The top byte is alpha; a plain 0 would be black but fully transparent in a format with alpha.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// The pixel format a render format describes itself as; NONE when the
// table does not accept it.
NLX_PixelFormat SurfacePixelFormat(NLX_RenderFormat f) {
    // X8R8G8B8 shares its layout with A8R8G8B8, so both describe themselves as ARGB; the top byte
    // of the X kind carries no meaning. R8G8B8 is named from its high bits down and has blue first
    // in memory, hence the BGR name.
    switch (f) {
        case NLX_RenderFormat::R8G8B8:
            return NLX_PF_BGR_888;
        case NLX_RenderFormat::A8R8G8B8:
        case NLX_RenderFormat::X8R8G8B8:
            return NLX_PF_ARGB_8888;
        case NLX_RenderFormat::R5G6B5:
            return NLX_PF_RGB_565;
        case NLX_RenderFormat::A8B8G8R8:
            return NLX_PF_ABGR_8888;
        case NLX_RenderFormat::NV12:
            return NLX_PF_NV12;
        case NLX_RenderFormat::YV12:
            return NLX_PF_YUV_420_PLANAR;
        default:
            return NLX_PF_NONE;
    }
}

// Textures accept a different set from surfaces: UYVY is added, while X8R8G8B8, NV12 and YV12 are
// missing. A texture in one of those cannot be described, and so cannot be locked through
// NLX_TextureD3D either.
NLX_PixelFormat TexturePixelFormat(NLX_RenderFormat f) {
    switch (f) {
        case NLX_RenderFormat::R8G8B8:
            return NLX_PF_BGR_888;
        case NLX_RenderFormat::A8R8G8B8:
            return NLX_PF_ARGB_8888;
        case NLX_RenderFormat::R5G6B5:
            return NLX_PF_RGB_565;
        case NLX_RenderFormat::A8B8G8R8:
            return NLX_PF_ABGR_8888;
        case NLX_RenderFormat::UYVY:
            return NLX_PF_UYVY_422;
        default:
            return NLX_PF_NONE;
    }
}

// With a pitch, the stored row length in pixels is worked out from it, as the driver may pad rows:
// 32 bits and a pitch of 512 give 512 * 8 / 32 = 128 pixels, though the picture may be only 100
// wide. Without one, rows count as unpadded, and the pitch is 100 * 32 / 8 = 400 if computePitch
// asks for it, else 0. The bits are a divisor, so callers reject NLX_PF_NONE first.
void FillDescribed(NLX_VideoFormatInfo& format, const NLX_RenderSurfaceDesc& desc,
                   NLX_PixelFormat pixelFormat, const int32_t* pitch, bool computePitch) {
    const int32_t bits = NLX_VideoFormatInfo::GetBitsPerPixel(pixelFormat);
    const int32_t width = static_cast<int32_t>(desc.width);
    const int32_t height = static_cast<int32_t>(desc.height);
    if (pitch != nullptr)
        format.SetFull(width, height, *pitch * 8 / bits, *pitch, height, pixelFormat);
    else
        format.SetFull(width, height, width, computePitch ? bits * width / 8 : 0, height,
                       pixelFormat);
}

// The rows of a locked picture as 0xAARRGGBB words.
uint32_t* RowOf(const NLX_RenderLockedRect& locked, int32_t row) {
    // Rows are found by pitch, not by width, because they can be padded. The cast makes the
    // product a size_t, so a tall picture does not overflow an int. The result suits only formats
    // with 32 bits a pixel.
    return reinterpret_cast<uint32_t*>(locked.bits + static_cast<size_t>(row) * locked.pitch);
}

}  // namespace

// ---- surfaces

NLX_SurfaceD3D::~NLX_SurfaceD3D() {
    // Waiting here lets a Lock that is still open reach its Unlock before the picture goes.
    m_access.Wait(NLX_INFINITE);
    std::shared_ptr<NLX_RenderSurface> held;
    {
        std::lock_guard<std::mutex> guard(m_holdLock);
        held = std::move(m_surface);
    }
    // Access is given back before ReleaseSurface takes the device's lock, so this method does not
    // hold the two together. Only a surface that still had a picture asks the device to drop its
    // entry.
    m_access.Release(1);
    if (held)
        m_device.ReleaseSurface(this);
}

// Hands out a shared copy, so the picture stays alive for the caller even if the member is emptied
// a moment later. It takes only m_holdLock and not m_access, because Describe and Unlock call it
// while m_access is already taken.
std::shared_ptr<NLX_RenderSurface> NLX_SurfaceD3D::Held() const {
    std::lock_guard<std::mutex> guard(m_holdLock);
    return m_surface;
}

bool NLX_SurfaceD3D::IsValid() {
    return Held() != nullptr;
}

// Runs with m_access held, as both GetFormat and Lock see to. A null pitch means the surface is
// not locked, and the pitch is then computed from the width.
NLX_Status NLX_SurfaceD3D::Describe(NLX_VideoFormatInfo& format, const int32_t* pitch) {
    std::shared_ptr<NLX_RenderSurface> surface = Held();
    NLX_RenderSurfaceDesc desc;
    if (!surface || NLX_RenderFailed(surface->GetDesc(desc)))
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    const NLX_PixelFormat pixelFormat = SurfacePixelFormat(desc.format);
    if (pixelFormat == NLX_PF_NONE)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    FillDescribed(format, desc, pixelFormat, pitch, true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_SurfaceD3D::GetFormat(NLX_VideoFormatInfo& format) {
    m_access.Wait(NLX_INFINITE);
    NLX_Status status = Held() ? Describe(format, nullptr) : NLX_STATUS_OPERATION_FAILED;
    m_access.Release(1);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// On success m_access stays taken until Unlock, which keeps Attach, DropResources and the
// destructor away from the picture while the caller writes to it. Each failing path gives it back
// itself, because the caller has no reason to call Unlock then.
NLX_Status NLX_SurfaceD3D::Lock(uint8_t*& pixels, NLX_VideoFormatInfo& format) {
    pixels = nullptr;
    m_access.Wait(NLX_INFINITE);
    std::shared_ptr<NLX_RenderSurface> surface = Held();
    if (!surface) {
        m_access.Release(1);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    NLX_RenderLockedRect locked;
    // Discard lets the driver throw the old picture away, so a caller should write every pixel and
    // not count on reading earlier ones.
    if (NLX_RenderFailed(surface->LockRect(locked, nullptr, NLX_RENDER_LOCK_DISCARD))) {
        m_access.Release(1);
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    NLX_Status status = Describe(format, &locked.pitch);
    if (status != NLX_STATUS_OK) {
        surface->UnlockRect();
        m_access.Release(1);
        return NLX_FAIL(status);
    }
    // Set last, so that pixels stays null whenever the call fails.
    pixels = locked.bits;
    return NLX_STATUS_OK;
}

// Must follow exactly one successful Lock, since it releases m_access without checking that it was
// taken. The picture is unlocked first, so the next one to get access does not meet a surface
// still locked.
NLX_Status NLX_SurfaceD3D::Unlock(uint8_t*& pixels) {
    if (std::shared_ptr<NLX_RenderSurface> surface = Held())
        surface->UnlockRect();
    pixels = nullptr;
    m_access.Release(1);
    return NLX_STATUS_OK;
}

// The device does the copy because it owns the registry and the filter setting; this surface is
// the destination.
NLX_Status NLX_SurfaceD3D::CopyFrom(NLX_Surface& source) {
    return m_device.CopySurface(this, &source);
}

// Lets go of the picture but leaves the object usable: until Attach brings a new picture, IsValid
// is false and Lock and GetFormat fail. The registry entry is not touched here.
NLX_Status NLX_SurfaceD3D::DropResources() {
    m_access.Wait(NLX_INFINITE);
    {
        std::lock_guard<std::mutex> guard(m_holdLock);
        m_surface.reset();
    }
    m_access.Release(1);
    return NLX_STATUS_OK;
}

// Swaps the picture in steps: take the old one out under m_access, let the device forget this
// surface, then store the new one. ReleaseSurface erases the entry under this object's address, so
// a new entry may be written only after Attach returns, as RegisterSurface does.
void NLX_SurfaceD3D::Attach(std::shared_ptr<NLX_RenderSurface> surface) {
    std::shared_ptr<NLX_RenderSurface> previous;
    m_access.Wait(NLX_INFINITE);
    {
        std::lock_guard<std::mutex> guard(m_holdLock);
        previous = std::move(m_surface);
    }
    m_access.Release(1);
    if (previous)
        m_device.ReleaseSurface(this);
    std::lock_guard<std::mutex> guard(m_holdLock);
    m_surface = std::move(surface);
}

// ---- textures

NLX_TextureD3D::~NLX_TextureD3D() {
    // The object's own reference goes first; the one in the registry goes when ReleaseTexture
    // erases the entry.
    if (m_texture) {
        m_texture.reset();
        m_device.ReleaseTexture(this);
    }
}

// Unlike a surface, a texture that is not locked reports a pitch of 0, because the last argument
// to FillDescribed is false.
NLX_Status NLX_TextureD3D::Describe(NLX_VideoFormatInfo& format, const int32_t* pitch) {
    NLX_RenderSurfaceDesc desc;
    if (!m_texture || NLX_RenderFailed(m_texture->GetLevelDesc(0, desc)))
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    const NLX_PixelFormat pixelFormat = TexturePixelFormat(desc.format);
    if (pixelFormat == NLX_PF_NONE)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    FillDescribed(format, desc, pixelFormat, pitch, false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_TextureD3D::GetFormat(NLX_VideoFormatInfo& format) {
    return Describe(format, nullptr);
}

// This class takes no lock of its own, so callers must keep Lock, Unlock and Attach from
// overlapping. No discard flag is passed, so the old pixels remain readable. Only level 0 is
// locked.
NLX_Status NLX_TextureD3D::Lock(uint8_t*& pixels, NLX_VideoFormatInfo& format) {
    pixels = nullptr;
    NLX_RenderLockedRect locked;
    if (!m_texture || NLX_RenderFailed(m_texture->LockRect(0, locked, nullptr, 0)))
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    NLX_Status status = Describe(format, &locked.pitch);
    // A format missing from the table is noticed only after locking, so the texture has to be
    // unlocked again before the call fails.
    if (status != NLX_STATUS_OK) {
        m_texture->UnlockRect(0);
        return NLX_FAIL(status);
    }
    pixels = locked.bits;
    return NLX_STATUS_OK;
}

NLX_Status NLX_TextureD3D::Unlock(uint8_t*& pixels) {
    if (m_texture)
        m_texture->UnlockRect(0);
    pixels = nullptr;
    return NLX_STATUS_OK;
}

// As with surfaces, the old entry is erased here, so the new one must be registered afterwards.
void NLX_TextureD3D::Attach(std::shared_ptr<NLX_RenderTexture> texture) {
    if (m_texture) {
        m_texture.reset();
        m_device.ReleaseTexture(this);
    }
    m_texture = std::move(texture);
}

// ---- registries

NLX_Status NLX_VideoDeviceD3D::GetD3DTexture(NLX_Texture* texture,
                                             std::shared_ptr<NLX_RenderTexture>& out) {
    // Several callers already hold m_lock when they get here, so the lock must allow the same
    // thread to take it again.
    NLX_LockObject hold(m_lock);
    out.reset();
    // The cast gives null for a texture of another class, and no entry has a null key, so such a
    // texture ends as INVALID_PARAMETER. INVALID_CALL means that the texture is registered but its
    // entry holds no picture.
    auto it = m_textures.find(dynamic_cast<NLX_TextureD3D*>(texture));
    if (texture == nullptr || it == m_textures.end())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!it->second)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The caller gets its own reference, which stays good after m_lock is released.
    out = it->second;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::GetD3DSurface(NLX_Surface* surface,
                                             std::shared_ptr<NLX_RenderSurface>& out) {
    NLX_LockObject hold(m_lock);
    out.reset();
    auto it = m_surfaces.find(dynamic_cast<NLX_SurfaceD3D*>(surface));
    if (surface == nullptr || it == m_surfaces.end())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!it->second)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    out = it->second;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::ReleaseTexture(NLX_Texture* texture) {
    NLX_LockObject hold(m_lock);
    // This also runs from the destructor of NLX_TextureD3D. The cast still works there, because
    // the object keeps that type until the destructor's body has ended; from a base class
    // destructor it would give null and the entry would stay.
    auto it = m_textures.find(dynamic_cast<NLX_TextureD3D*>(texture));
    if (texture == nullptr || it == m_textures.end() || !it->second)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_textures.erase(it);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::ReleaseSurface(NLX_Surface* surface) {
    NLX_LockObject hold(m_lock);
    // The same holds for a call from the destructor of NLX_SurfaceD3D: the cast finds the class as
    // long as that destructor's body is running.
    auto it = m_surfaces.find(dynamic_cast<NLX_SurfaceD3D*>(surface));
    if (surface == nullptr || it == m_surfaces.end() || !it->second)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_surfaces.erase(it);
    return NLX_STATUS_OK;
}

// Counts registry entries, including those that hold no picture.
int32_t NLX_VideoDeviceD3D::GetSurfaceCount() {
    NLX_LockObject hold(m_lock);
    return static_cast<int32_t>(m_surfaces.size());
}

int32_t NLX_VideoDeviceD3D::GetTextureCount() {
    NLX_LockObject hold(m_lock);
    return static_cast<int32_t>(m_textures.size());
}

NLX_Status NLX_VideoDeviceD3D::RegisterTexture(std::unique_ptr<NLX_TextureD3D>& made,
                                               std::shared_ptr<NLX_RenderTexture> texture,
                                               std::unique_ptr<NLX_Texture>& out) {
    // Attach gets a copy and the registry the original, so the two share one texture. Attach comes
    // first because it can erase the entry under this very address.
    made->Attach(texture);
    NLX_LockObject hold(m_lock);
    // The key is read from made before the next line moves it out; after that get() would return
    // null.
    m_textures[made.get()] = std::move(texture);
    out = std::move(made);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::RegisterSurface(std::unique_ptr<NLX_SurfaceD3D>& made,
                                               std::shared_ptr<NLX_RenderSurface> surface,
                                               std::unique_ptr<NLX_Surface>& out) {
    // The order is the same as for textures: attach, register, then hand the object to the caller.
    made->Attach(surface);
    NLX_LockObject hold(m_lock);
    m_surfaces[made.get()] = std::move(surface);
    out = std::move(made);
    return NLX_STATUS_OK;
}

// ---- creation

template <class Made, class Out>
NLX_Status NLX_VideoDeviceD3D::BeginCreate(std::unique_ptr<Out>& out, std::unique_ptr<Made>& made) {
    // The caller's old object goes before anything can fail, so out is empty after every error.
    // The new object has no picture yet, so if a later step fails, its destructor leaves the
    // registry alone.
    out.reset();
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    made.reset(new (std::nothrow) Made(*this));
    return made ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

NLX_Status NLX_VideoDeviceD3D::CreateTexture(int32_t width, int32_t height, NLX_PixelFormat format,
                                             bool fillBlack,
                                             std::unique_ptr<NLX_Texture>& texture) {
    std::unique_ptr<NLX_TextureD3D> made;
    if (NLX_Status status = BeginCreate(texture, made); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::shared_ptr<NLX_RenderTexture> created;
    // A negative size cast straight to unsigned would turn -1 into 4294967295, so it is raised to
    // 0 first. A managed texture is restored by Direct3D after a device reset.
    NLX_RenderResult result = m_device->CreateTexture(
        static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)), 1,
        NLX_RenderFormatOf(format), NLX_RenderPool::Managed, created);
    if (NLX_RenderFailed(result)) {
        NLX_LogD3DError("NLX_VideoDeviceD3D::CreateTexture", 1, result);
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    if (fillBlack) {
        std::shared_ptr<NLX_RenderSurface> level;
        created->GetSurfaceLevel(0, level);
        // The result of GetSurfaceLevel is not kept; a level left empty is reported as an invalid
        // call instead. A texture that cannot be blackened is not handed out at all.
        result = level ? level->Fill(nullptr, kOpaqueBlack) : NLX_D3DERR_INVALIDCALL;
        if (NLX_RenderFailed(result)) {
            NLX_LogD3DError("NLX_VideoDeviceD3D::CreateTexture", 2, result);
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        }
    }
    return RegisterTexture(made, std::move(created), texture);
}

NLX_Status NLX_VideoDeviceD3D::CreateOffscreenSurface(int32_t width, int32_t height,
                                                      NLX_PixelFormat format, bool fillBlack,
                                                      std::unique_ptr<NLX_Surface>& surface) {
    // The lock is held from here through RegisterSurface, which takes it once more on the same
    // thread.
    NLX_LockObject hold(m_lock);
    std::unique_ptr<NLX_SurfaceD3D> made;
    if (NLX_Status status = BeginCreate(surface, made); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::shared_ptr<NLX_RenderSurface> created;
    NLX_RenderResult result = m_device->CreateOffscreenPlainSurface(
        static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)),
        NLX_RenderFormatOf(format), NLX_RenderPool::Default, created);
    if (NLX_RenderFailed(result)) {
        NLX_LogD3DError("NLX_VideoDeviceD3D::CreateOffscreenSurface", 1, result);
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    if (fillBlack) {
        // A failed fill is only logged here, and the surface is still handed out with undefined
        // content. CreateTexture gives up in that case.
        result = m_device->ColorFill(created.get(), nullptr, kOpaqueBlack);
        if (NLX_RenderFailed(result))
            NLX_LogD3DError("NLX_VideoDeviceD3D::CreateOffscreenSurface", 2, result);
    }
    return RegisterSurface(made, std::move(created), surface);
}

NLX_Status NLX_VideoDeviceD3D::CreateBitmapSurface(const NLX_Image& image, int32_t width,
                                                   int32_t height,
                                                   std::unique_ptr<NLX_Surface>& surface) {
    NLX_LockObject hold(m_lock);
    std::unique_ptr<NLX_SurfaceD3D> made;
    if (NLX_Status status = BeginCreate(surface, made); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Holds the image for the whole copy, so its size and pixels cannot change between the reads.
    // The device's lock is taken before the image's; code that needs both must keep that order.
    NLX_LockObject holdImage(image.GetLock());
    const NLX_PixelFormat format = image.GetPixelFormat();
    // formats without pixel access cannot be copied
    if (format == NLX_PF_NONE || format == NLX_PF_UYVY_422 || format == NLX_PF_YUYV_422 ||
        format == NLX_PF_RGB_565)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    // Zero for both sides asks for the image's own size.
    if (width == 0 && height == 0) {
        width = image.GetWidth();
        height = image.GetHeight();
    }
    std::shared_ptr<NLX_RenderSurface> created;
    NLX_RenderResult result = m_device->CreateOffscreenPlainSurface(
        static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)),
        m_displayMode.format, NLX_RenderPool::Default, created);
    if (NLX_RenderFailed(result)) {
        NLX_LogD3DError("NLX_VideoDeviceD3D::CreateBitmapSurface", 1, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    NLX_RenderLockedRect locked;
    result = created->LockRect(locked, nullptr, 0);
    if (NLX_RenderFailed(result)) {
        NLX_LogD3DError("NLX_VideoDeviceD3D::CreateBitmapSurface", 2, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // a copy that picks the nearest pixel, as a stretching blit does
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = RowOf(locked, y);
        // Multiplying in 64 bits avoids overflow, and dividing last keeps the index in range.
        // Shrinking 4 rows to 2 reads rows 0 and 2; growing 2 rows to 4 reads 0, 0, 1, 1. The last
        // row gives (height - 1) * source / height, which is below the source height.
        const int32_t sy = static_cast<int32_t>(int64_t{y} * image.GetHeight() / height);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = static_cast<int32_t>(int64_t{x} * image.GetWidth() / width);
            // Alpha is forced to full, so see-through parts of the image come out opaque in their
            // stored colour.
            row[x] = NLX_ToRenderArgb(image.GetPixel(sx, sy)) | 0xFF000000u;
        }
    }
    // Unlocked before it is registered, since a surface that is still locked cannot take part in a
    // blit.
    created->UnlockRect();
    return RegisterSurface(made, std::move(created), surface);
}

// Finds the bitmap, decodes it, makes an A8R8G8B8 texture and copies the pixels across, scaled to
// the nearest one. It takes no lock and does not test m_device; both callers hold m_lock and have
// passed BeginCreate. The pool is theirs to choose.
NLX_Status NLX_VideoDeviceD3D::LoadResourceTexture(const char* operation, int32_t resource,
                                                   int32_t width, int32_t height,
                                                   NLX_Color colorKey, NLX_RenderPool pool,
                                                   std::shared_ptr<NLX_RenderTexture>& texture) {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (!NLX_FindResourceBitmap(resource, bytes, count)) {
        NLX_LogD3DError(operation, 1, NLX_D3DERR_NOTFOUND);
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    NLX_Bitmap bitmap;
    if (bitmap.ReadBmp(bytes, count) != NLX_STATUS_OK) {
        NLX_LogD3DError(operation, 1, NLX_D3DXERR_INVALIDDATA);
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    if (width == 0 && height == 0) {
        width = bitmap.GetWidth();
        height = bitmap.GetHeight();
    }
    NLX_RenderResult result = m_device->CreateTexture(static_cast<uint32_t>(std::max(width, 0)),
                                                      static_cast<uint32_t>(std::max(height, 0)), 1,
                                                      NLX_RenderFormat::A8R8G8B8, pool, texture);
    NLX_RenderLockedRect locked;
    // The lock is tried only if the texture was made, and one error path serves both steps. It
    // empties texture, so the caller never gets one that was left unfilled.
    if (!NLX_RenderFailed(result))
        result = texture->LockRect(0, locked, nullptr, 0);
    if (NLX_RenderFailed(result)) {
        texture.reset();
        NLX_LogD3DError(operation, 1, result);
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    // The key is compared as a whole word, alpha included: 0xFF00FF00 matches opaque green but not
    // green with a lower alpha. A match becomes 0, transparent black, so a key of 0 changes
    // nothing.
    const uint32_t key = NLX_ToRenderArgb(colorKey);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = RowOf(locked, y);
        const int32_t sy = static_cast<int32_t>(int64_t{y} * bitmap.GetHeight() / height);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = static_cast<int32_t>(int64_t{x} * bitmap.GetWidth() / width);
            const uint32_t argb = NLX_ToRenderArgb(bitmap.GetPixel(sx, sy));
            row[x] = argb == key ? 0 : argb;
        }
    }
    texture->UnlockRect(0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::CreateResourceTexture(int32_t resource, int32_t width,
                                                     int32_t height, NLX_Color colorKey,
                                                     std::unique_ptr<NLX_Texture>& texture) {
    // The lock covers loading and registering alike. LoadResourceTexture does not take it itself.
    NLX_LockObject hold(m_lock);
    std::unique_ptr<NLX_TextureD3D> made;
    if (NLX_Status status = BeginCreate(texture, made); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::shared_ptr<NLX_RenderTexture> created;
    NLX_Status status =
        LoadResourceTexture("NLX_VideoDeviceD3D::CreateResourceTexture", resource, width, height,
                            colorKey, NLX_RenderPool::Managed, created);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return RegisterTexture(made, std::move(created), texture);
}

NLX_Status NLX_VideoDeviceD3D::CreateResourceSurface(int32_t resource, int32_t width,
                                                     int32_t height, NLX_Color colorKey,
                                                     std::unique_ptr<NLX_Surface>& surface) {
    NLX_LockObject hold(m_lock);
    std::unique_ptr<NLX_SurfaceD3D> made;
    if (NLX_Status status = BeginCreate(surface, made); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::shared_ptr<NLX_RenderTexture> created;
    // The picture is loaded as a texture, which gives it the colour key and the scaling, and its
    // level 0 then serves as the surface. The default pool is chosen because Direct3D 9 blits with
    // StretchRect only between surfaces in that pool.
    NLX_Status status =
        LoadResourceTexture("NLX_VideoDeviceD3D::CreateResourceSurface", resource, width, height,
                            colorKey, NLX_RenderPool::Default, created);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::shared_ptr<NLX_RenderSurface> level;
    const NLX_RenderResult result = created->GetSurfaceLevel(0, level);
    if (NLX_RenderFailed(result)) {
        NLX_LogD3DError("NLX_VideoDeviceD3D::CreateResourceSurface", 2, result);
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    // Only the level is registered; the pointer to the texture ends with this method.
    return RegisterSurface(made, std::move(level), surface);
}

// ---- fills, copies and stretches

NLX_Status NLX_VideoDeviceD3D::ColorFill(NLX_Texture* texture, NLX_Color color,
                                         const NLX_VideoRect* rect) {
    NLX_LockObject hold(m_lock);
    std::shared_ptr<NLX_RenderTexture> found;
    NLX_Status status = GetD3DTexture(texture, found);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::shared_ptr<NLX_RenderSurface> level;
    NLX_RenderResult result = found->GetSurfaceLevel(0, level);
    // The device needs its own kind of rectangle, so the caller's is converted into r. Without
    // one, null is passed and the whole level is filled.
    const NLX_RenderRect r = rect ? NLX_ToRenderRect(*rect) : NLX_RenderRect{};
    if (!NLX_RenderFailed(result))
        result = m_device->ColorFill(level.get(), rect ? &r : nullptr, NLX_ToRenderArgb(color));
    // A fill that fails is logged and the call still answers OK; only a texture that GetD3DTexture
    // refuses makes it fail.
    if (NLX_RenderFailed(result))
        NLX_LogD3DError("NLX_VideoDeviceD3D::ColorFill", 1, result);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::ColorFill(NLX_Surface* surface, NLX_Color color,
                                         const NLX_VideoRect* rect) {
    NLX_LockObject hold(m_lock);
    std::shared_ptr<NLX_RenderSurface> found;
    NLX_Status status = GetD3DSurface(surface, found);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const NLX_RenderRect r = rect ? NLX_ToRenderRect(*rect) : NLX_RenderRect{};
    const NLX_RenderResult result =
        m_device->ColorFill(found.get(), rect ? &r : nullptr, NLX_ToRenderArgb(color));
    // Treated as for textures: the log learns of a failed fill, the caller does not.
    if (NLX_RenderFailed(result))
        NLX_LogD3DError("NLX_VideoDeviceD3D::ColorFill", 2, result);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::StretchSurface(NLX_Surface* surface, int32_t x, int32_t y,
                                              int32_t width, int32_t height, int32_t sourceX,
                                              int32_t sourceY, int32_t sourceWidth,
                                              int32_t sourceHeight) {
    NLX_LockObject hold(m_lock);
    std::shared_ptr<NLX_RenderSurface> source;
    NLX_Status status = GetD3DSurface(surface, source);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::shared_ptr<NLX_RenderSurface> target;
    NLX_RenderResult result = m_device->GetRenderTarget(0, target);
    if (NLX_RenderFailed(result))
        NLX_LogD3DError("NLX_VideoDeviceD3D::StretchSurface", 1, result);
    NLX_RenderRect to{x, y, x + width, y + height};
    // A width and height of 0 stand for the size of the whole render target. At (0, 0) on a target
    // of 1920 by 1080 this gives {0, 0, 1920, 1080}.
    if (width == 0 && height == 0 && target)
        to = {x, y, x + static_cast<int32_t>(target->Desc().width),
              y + static_cast<int32_t>(target->Desc().height)};
    NLX_RenderRect from{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight};
    // The source has the same rule, with its own size.
    if (sourceWidth == 0 && sourceHeight == 0)
        from = {sourceX, sourceY, sourceX + static_cast<int32_t>(source->Desc().width),
                sourceY + static_cast<int32_t>(source->Desc().height)};
    result = m_device->StretchRect(source.get(), &from, target.get(), &to, m_surfaceFilter);
    // An invalid call can mean that the driver cannot filter this blit, so it is tried once more
    // without a filter. If there was no filter to begin with, a second try would be the same call
    // again, and it fails at once.
    if (result == NLX_D3DERR_INVALIDCALL) {
        NLX_LogD3DError("NLX_VideoDeviceD3D::StretchSurface", 2, result);
        if (m_surfaceFilter == NLX_RenderFilter::None)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        // Kept so that the filter can be put back if the second try fails as well, since the
        // filter was then not to blame. If the second try works, filtering stays off for later
        // blits.
        const NLX_RenderFilter previous = m_surfaceFilter;
        NLX_LOG(NLX_LOG_DEV, L"D3D - Disabling surface filtering");
        m_surfaceFilter = NLX_RenderFilter::None;
        result = m_device->StretchRect(source.get(), &from, target.get(), &to, m_surfaceFilter);
        if (NLX_RenderFailed(result)) {
            NLX_LogD3DError("NLX_VideoDeviceD3D::StretchSurface", 3, result);
            NLX_LOG(NLX_LOG_DEV, L"D3D - Enabling surface filtering");
            m_surfaceFilter = previous;
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
    } else if (NLX_RenderFailed(result)) {
        // The caller must learn of it, or it would never make its frame again.
        NLX_LogD3DError("NLX_VideoDeviceD3D::StretchSurface", 2, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::CopySurface(NLX_Surface* destination, NLX_Surface* source) {
    // Both are tested before Acquire is called on them.
    if (destination == nullptr || source == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    // Access to both surfaces is taken after m_lock and given back in the opposite order. The
    // method therefore has a single way out from here on: errors go into status, and an early
    // return would leave the surfaces held.
    source->Acquire();
    destination->Acquire();
    std::shared_ptr<NLX_RenderSurface> from, to;
    NLX_Status status = GetD3DSurface(source, from);
    if (status == NLX_STATUS_OK)
        status = GetD3DSurface(destination, to);
    if (status == NLX_STATUS_OK) {
        // One rectangle with the source's size serves both sides, so nothing is scaled and the
        // destination must be at least that large.
        const NLX_RenderRect rect{0, 0, static_cast<int32_t>(from->Desc().width),
                                  static_cast<int32_t>(from->Desc().height)};
        NLX_RenderResult result =
            m_device->StretchRect(from.get(), &rect, to.get(), &rect, m_surfaceFilter);
        // Any failure leads to a second try without the filter, not just an invalid call as in
        // StretchSurface. The filter then stays off for later blits.
        if (NLX_RenderFailed(result) && m_surfaceFilter != NLX_RenderFilter::None) {
            NLX_LOG(NLX_LOG_DEV, L"D3D - Disabling surface filtering");
            m_surfaceFilter = NLX_RenderFilter::None;
            result = m_device->StretchRect(from.get(), &rect, to.get(), &rect, m_surfaceFilter);
        }
        if (NLX_RenderFailed(result)) {
            NLX_LogD3DError("NLX_VideoDeviceD3D::CopySurface", 1, result);
            status = NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
    } else {
        NLX_TRACE(status);
    }
    destination->ReleaseAccess();
    source->ReleaseAccess();
    return status;
}

NLX_Status NLX_VideoDeviceD3D::StretchTexture(NLX_Texture* destination, int32_t x, int32_t y,
                                              int32_t width, int32_t height, NLX_Texture* source,
                                              int32_t sourceX, int32_t sourceY) {
    // The two references keep both textures alive through the blit, as m_lock is held only inside
    // each lookup.
    std::shared_ptr<NLX_RenderTexture> to, from;
    NLX_Status status = GetD3DTexture(destination, to);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = GetD3DTexture(source, from);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::shared_ptr<NLX_RenderSurface> toLevel, fromLevel;
    if (NLX_RenderFailed(to->GetSurfaceLevel(0, toLevel)) ||
        NLX_RenderFailed(from->GetSurfaceLevel(0, fromLevel)))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    const NLX_RenderRect fromRect{sourceX, sourceY,
                                  sourceX + static_cast<int32_t>(fromLevel->Desc().width),
                                  sourceY + static_cast<int32_t>(fromLevel->Desc().height)};
    // The size is used as given; zeros do not stand for the whole target here, as they do in
    // StretchSurface.
    const NLX_RenderRect toRect{x, y, x + width, y + height};
    // The blit is tried once with the current filter, and a failure is returned without a second
    // try and without changing m_surfaceFilter.
    if (NLX_RenderFailed(m_device->StretchRect(fromLevel.get(), &fromRect, toLevel.get(), &toRect,
                                               m_surfaceFilter)))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}
