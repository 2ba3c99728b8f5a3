#pragma once
// What passes between the stages of the video pipeline: the format a
// component receives and produces, reference-counted frames holding
// compressed bytes or a decoded picture, and the allocators that lend frames
// and take them back into a bounded pool (in memory, or in surfaces and
// textures of a render device).

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "core/Buffer.h"
#include "core/Lock.h"
#include "core/Status.h"
#include "video-pipeline/Surface.h"
#include "video-pipeline/VideoDevice.h"
#include "video-pipeline/VideoFormatInfo.h"

class NLX_VideoComponentFormat {
  public:
    NLX_VideoComponentFormat() = default;
    NLX_VideoComponentFormat(const NLX_VideoComponentFormat& other) { *this = other; }
    // Copies the info and bit rate and replaces the configuration bytes.
    NLX_VideoComponentFormat& operator=(const NLX_VideoComponentFormat& other);
    virtual ~NLX_VideoComponentFormat() = default;

    NLX_VideoFormatInfo info;
    int32_t bitRate = 0;  // kbit/s from the session description; 0 unknown
    // The codec's configuration (parameter sets), empty when none.
    NLX_BufferFixed configuration;
};

// Picture types of compressed frames.
inline constexpr int32_t NLX_PICTURE_KEY = 1;
inline constexpr int32_t NLX_PICTURE_OTHER = 2;

class NLX_VideoFrameAllocator;

// Born with one reference; the last Release hands it back to its allocator.
class NLX_VideoFrame {
  public:
    explicit NLX_VideoFrame(NLX_VideoFrameAllocator* allocator) : m_allocator(allocator) {}
    virtual ~NLX_VideoFrame() = default;
    NLX_VideoFrame(const NLX_VideoFrame&) = delete;
    NLX_VideoFrame& operator=(const NLX_VideoFrame&) = delete;

    // The texture's, else the surface's, pixels; 0 and nothing with neither.
    virtual NLX_Status Lock(uint8_t*& data, NLX_VideoFormatInfo& format);
    virtual NLX_Status Unlock(uint8_t*& data);
    // Unlocks, then records the data length and presentation time.
    virtual NLX_Status UnlockWithData(uint8_t*& data, uint32_t length, int64_t presentationTime);
    // 200 when the buffer is smaller than the bytes.
    virtual NLX_Status CopyIn(const uint8_t* data, uint32_t length, int64_t presentationTime);

    void AddRef() { m_references.fetch_add(1, std::memory_order_relaxed); }
    // The new count.
    int32_t Release();
    int32_t GetReferenceCount() const { return m_references.load(); }

    void SetTimes(uint64_t sequence, int64_t presentationTime);
    void SetPictureType(int32_t type) { m_pictureType = type; }
    // The presentation time and the picture: texture to texture, surface to
    // surface.
    NLX_Status CopyPictureFrom(NLX_VideoFrame& other);
    bool HasBuffer();
    bool MatchesFormat(const NLX_VideoFormatInfo& format, bool withPitch);
    void SetTexture(std::unique_ptr<NLX_Texture> texture);
    void SetSurface(std::unique_ptr<NLX_Surface> surface);

    uint64_t GetSequence() const { return m_sequence; }
    int64_t GetPresentationTime() const { return m_presentationTime; }
    uint32_t GetDataLength() const { return m_dataLength; }
    int32_t GetPictureType() const { return m_pictureType; }
    NLX_Texture* GetTexture() const { return m_texture.get(); }
    NLX_Surface* GetSurface() const { return m_surface.get(); }
    NLX_VideoFrameAllocator* GetAllocator() const { return m_allocator; }

  private:
    friend class NLX_VideoFrameAllocator;

    std::atomic<int32_t> m_references{1};
    uint64_t m_sequence = 0;
    int64_t m_presentationTime = 0;
    uint32_t m_dataLength = 0;
    std::unique_ptr<NLX_Texture> m_texture;
    std::unique_ptr<NLX_Surface> m_surface;
    NLX_VideoFrameAllocator* m_allocator;
    int32_t m_pictureType = 0;
};

class NLX_VideoFrameAllocator {
  public:
    NLX_VideoFrameAllocator() = default;
    // Deletes the pooled frames; every frame in use must have come back.
    virtual ~NLX_VideoFrameAllocator();
    NLX_VideoFrameAllocator(const NLX_VideoFrameAllocator&) = delete;
    NLX_VideoFrameAllocator& operator=(const NLX_VideoFrameAllocator&) = delete;

    // The surface test in surface mode, else the texture test.
    virtual NLX_Status TestFormat(const NLX_VideoFormatInfo& format);
    virtual NLX_Status TestTextureFormat(const NLX_VideoFormatInfo& format) = 0;
    virtual NLX_Status TestSurfaceFormat(const NLX_VideoFormatInfo& format) = 0;
    // A pooled frame of the format when one is free within the wait, else a
    // new one. The wait happens before the allocator's lock is taken, so a
    // release can always return a frame meanwhile.
    virtual NLX_Status AllocateFrame(int waitMilliseconds, const NLX_VideoFormatInfo& format,
                                     bool fill, NLX_VideoFrame*& frame);
    // Pools the frame while in-use plus free frames stay below the limit,
    // else deletes it. The caller's pointer is cleared.
    virtual NLX_Status ReleaseFrame(NLX_VideoFrame*& frame);

    void SetSurfaceMode(bool surfaceMode);
    bool IsSurfaceMode();
    // 200 for 0.
    NLX_Status SetLimit(int32_t limit);
    int32_t GetLimit();
    int32_t GetFramesInUse();
    int32_t GetFramesFree();

  protected:
    // The device allocator compares pitches too.
    virtual bool ComparesPitch() const = 0;
    // Gives a new frame its buffer; 'waited' tells whether a free count was
    // taken.
    virtual NLX_Status GiveBuffer(NLX_VideoFrame& frame, const NLX_VideoFormatInfo& format,
                                  bool fill, bool waited) = 0;
    // Fills a reused frame's buffer when asked to.
    virtual void FillReused(NLX_VideoFrame&) {}

  private:
    NLX_Lock m_lock;
    bool m_surfaceMode = false;
    NLX_Semaphore m_freeCount{0, 0x7FFFFFFF};
    std::deque<std::unique_ptr<NLX_VideoFrame>> m_free;
    std::deque<NLX_VideoFrame*> m_inUse;
    int32_t m_limit = 10;
};

// Frames in ordinary memory: surfaces only.
class NLX_VideoFrameAllocatorMemory : public NLX_VideoFrameAllocator {
  public:
    NLX_Status TestTextureFormat(const NLX_VideoFormatInfo& format) override;
    NLX_Status TestSurfaceFormat(const NLX_VideoFormatInfo& format) override;

  protected:
    bool ComparesPitch() const override { return false; }
    NLX_Status GiveBuffer(NLX_VideoFrame& frame, const NLX_VideoFormatInfo& format, bool fill,
                          bool waited) override;
};

// Frames in off-screen surfaces or textures of a render device, so that the
// scene can draw them directly.
class NLX_VideoFrameAllocatorDevice : public NLX_VideoFrameAllocator {
  public:
    explicit NLX_VideoFrameAllocatorDevice(NLX_VideoDevice& device) : m_device(device) {}
    NLX_Status TestTextureFormat(const NLX_VideoFormatInfo& format) override;
    NLX_Status TestSurfaceFormat(const NLX_VideoFormatInfo& format) override;

  protected:
    bool ComparesPitch() const override { return true; }
    NLX_Status GiveBuffer(NLX_VideoFrame& frame, const NLX_VideoFormatInfo& format, bool fill,
                          bool waited) override;
    void FillReused(NLX_VideoFrame& frame) override;

  private:
    NLX_VideoDevice& m_device;
};
