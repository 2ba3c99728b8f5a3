#pragma once
// The pictures the video device draws: surfaces (plain pixel rectangles for
// decoded frames and pictures stretched onto the back buffer) and textures
// (drawn as quads and sprites). NLX_SurfaceMemory is a surface in ordinary
// memory, for frames that never reach a device.

#include <cstdint>

#include "core/Buffer.h"
#include "core/Lock.h"
#include "core/Status.h"
#include "video-pipeline/VideoFormatInfo.h"

class NLX_Surface {
  public:
    virtual ~NLX_Surface() = default;
    virtual NLX_Status GetFormat(NLX_VideoFormatInfo& format) = 0;
    // Keeps the surface locked until Unlock (which another thread may call).
    virtual NLX_Status Lock(uint8_t*& pixels, NLX_VideoFormatInfo& format) = 0;
    virtual NLX_Status Unlock(uint8_t*& pixels) = 0;
    virtual NLX_Status CopyFrom(NLX_Surface& source) = 0;
    // Bracket the device's copies.
    virtual NLX_Status Acquire() = 0;
    virtual NLX_Status ReleaseAccess() = 0;
    virtual bool IsValid() = 0;
    // Frees the pixels (before a device reset).
    virtual NLX_Status DropResources() = 0;
};

class NLX_Texture {
  public:
    virtual ~NLX_Texture() = default;
    virtual NLX_Status GetFormat(NLX_VideoFormatInfo& format) = 0;
    virtual NLX_Status Lock(uint8_t*& pixels, NLX_VideoFormatInfo& format) = 0;
    virtual NLX_Status Unlock(uint8_t*& pixels) = 0;
    // Whole copies only: any non-zero position, size or reserved value is
    // 202. Equal formats copy the frame at once; otherwise rows of the
    // smaller pitch, as many as the lower picture has.
    virtual NLX_Status CopyFrom(int32_t x, int32_t y, int32_t width, int32_t height,
                                NLX_Surface& source, int32_t reserved1, int32_t reserved2);
    virtual bool IsValid() = 0;
};

class NLX_SurfaceMemory : public NLX_Surface {
  public:
    explicit NLX_SurfaceMemory(const NLX_VideoFormatInfo& format) : m_format(format) {}

    NLX_Status GetFormat(NLX_VideoFormatInfo& format) override;
    // The storage is made on the first lock: the format's frame size, zeroed.
    NLX_Status Lock(uint8_t*& pixels, NLX_VideoFormatInfo& format) override;
    NLX_Status Unlock(uint8_t*& pixels) override;
    // Copies the whole frame size of the format (no more than the source's).
    NLX_Status CopyFrom(NLX_Surface& source) override;
    NLX_Status Acquire() override { return m_access.Wait(NLX_INFINITE); }
    NLX_Status ReleaseAccess() override { return m_access.Release(1); }
    bool IsValid() override { return true; }
    NLX_Status DropResources() override;

  private:
    NLX_BufferFixed m_storage;
    NLX_VideoFormatInfo m_format;
    NLX_Semaphore m_access{1, 1};
};
