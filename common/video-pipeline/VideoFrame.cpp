#include "video-pipeline/VideoFrame.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/Log.h"
#include "core/SourceFile.h"

NLX_VideoComponentFormat& NLX_VideoComponentFormat::operator=(
    const NLX_VideoComponentFormat& other) {
    if (this == &other)
        return *this;
    info = other.info;
    bitRate = other.bitRate;
    configuration.Clear();
    if (other.configuration.GetUsed() > 0)
        configuration.Append(other.configuration.GetData(), other.configuration.GetUsed());
    return *this;
}

// ---- frames

NLX_Status NLX_VideoFrame::Lock(uint8_t*& data, NLX_VideoFormatInfo& format) {
    data = nullptr;
    if (m_texture)
        return m_texture->Lock(data, format);
    if (m_surface)
        return m_surface->Lock(data, format);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoFrame::Unlock(uint8_t*& data) {
    if (m_texture)
        return m_texture->Unlock(data);
    if (m_surface)
        return m_surface->Unlock(data);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoFrame::UnlockWithData(uint8_t*& data, uint32_t length,
                                          int64_t presentationTime) {
    NLX_Status status = Unlock(data);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_dataLength = length;
    m_presentationTime = presentationTime;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoFrame::CopyIn(const uint8_t* data, uint32_t length, int64_t presentationTime) {
    m_dataLength = 0;
    m_presentationTime = 0;
    uint8_t* pixels = nullptr;
    NLX_VideoFormatInfo format;
    NLX_Status status = Lock(pixels, format);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const int32_t size = format.GetBufferSize();
    if (pixels == nullptr || size < 0 || static_cast<uint32_t>(size) < length) {
        status = NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    } else {
        if (length > 0)
            std::memcpy(pixels, data, length);
        m_dataLength = length;
        m_presentationTime = presentationTime;
    }
    if (pixels != nullptr)
        Unlock(pixels);
    return status;
}

int32_t NLX_VideoFrame::Release() {
    const int32_t count = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) {
        NLX_VideoFrame* self = this;
        if (m_allocator != nullptr)
            m_allocator->ReleaseFrame(self);
        else
            delete self;
    }
    return count;
}

void NLX_VideoFrame::SetTimes(uint64_t sequence, int64_t presentationTime) {
    m_sequence = sequence;
    m_presentationTime = presentationTime;
    m_dataLength = 0;
}

namespace {

// Rows of the smaller pitch, as many as the lower picture has.
NLX_Status CopyTexturePicture(NLX_Texture& to, NLX_Texture& from) {
    uint8_t* target = nullptr;
    NLX_VideoFormatInfo targetFormat;
    NLX_Status status = to.Lock(target, targetFormat);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint8_t* source = nullptr;
    NLX_VideoFormatInfo sourceFormat;
    status = from.Lock(source, sourceFormat);
    if (status == NLX_STATUS_OK) {
        if (targetFormat.pixelFormat != sourceFormat.pixelFormat) {
            status = NLX_FAIL(NLX_STATUS_VIDEO_INVALID_FORMAT);
        } else {
            const int32_t rows = std::min(targetFormat.height, sourceFormat.height);
            const int32_t bytes = std::min(targetFormat.pitch, sourceFormat.pitch);
            for (int32_t row = 0; row < rows && bytes > 0; ++row)
                std::memcpy(target + static_cast<size_t>(row) * targetFormat.pitch,
                            source + static_cast<size_t>(row) * sourceFormat.pitch, bytes);
        }
        from.Unlock(source);
    } else {
        NLX_TRACE(status);
    }
    to.Unlock(target);
    return status;
}

}  // namespace

NLX_Status NLX_VideoFrame::CopyPictureFrom(NLX_VideoFrame& other) {
    m_presentationTime = other.m_presentationTime;
    if (m_texture && other.m_texture)
        return CopyTexturePicture(*m_texture, *other.m_texture);
    if (m_surface && other.m_surface) {
        NLX_Status status = m_surface->CopyFrom(*other.m_surface);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    return NLX_FAIL(NLX_STATUS_INVALID_CALL);
}

bool NLX_VideoFrame::HasBuffer() {
    return (m_texture && m_texture->IsValid()) || (m_surface && m_surface->IsValid());
}

bool NLX_VideoFrame::MatchesFormat(const NLX_VideoFormatInfo& format, bool withPitch) {
    NLX_VideoFormatInfo own;
    NLX_Status status = m_texture   ? m_texture->GetFormat(own)
                        : m_surface ? m_surface->GetFormat(own)
                                    : NLX_STATUS_UNEXPECTED_NULL_POINTER;
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return false;
    }
    return withPitch ? own.Equals(format) : own.EqualsIgnoringPitch(format);
}

void NLX_VideoFrame::SetTexture(std::unique_ptr<NLX_Texture> texture) {
    m_texture.reset();
    m_surface.reset();
    m_texture = std::move(texture);
}

void NLX_VideoFrame::SetSurface(std::unique_ptr<NLX_Surface> surface) {
    m_texture.reset();
    m_surface.reset();
    m_surface = std::move(surface);
}

// ---- allocators

NLX_VideoFrameAllocator::~NLX_VideoFrameAllocator() {
    while (!m_free.empty()) {
        m_freeCount.Wait(5000);
        m_free.pop_front();
    }
}

NLX_Status NLX_VideoFrameAllocator::TestFormat(const NLX_VideoFormatInfo& format) {
    return IsSurfaceMode() ? TestSurfaceFormat(format) : TestTextureFormat(format);
}

void NLX_VideoFrameAllocator::SetSurfaceMode(bool surfaceMode) {
    NLX_LockObject hold(m_lock);
    m_surfaceMode = surfaceMode;
}

bool NLX_VideoFrameAllocator::IsSurfaceMode() {
    NLX_LockObject hold(m_lock);
    return m_surfaceMode;
}

NLX_Status NLX_VideoFrameAllocator::SetLimit(int32_t limit) {
    NLX_LockObject hold(m_lock);
    if (limit == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_limit = limit;
    return NLX_STATUS_OK;
}

int32_t NLX_VideoFrameAllocator::GetLimit() {
    NLX_LockObject hold(m_lock);
    return m_limit;
}

int32_t NLX_VideoFrameAllocator::GetFramesInUse() {
    NLX_LockObject hold(m_lock);
    return static_cast<int32_t>(m_inUse.size());
}

int32_t NLX_VideoFrameAllocator::GetFramesFree() {
    NLX_LockObject hold(m_lock);
    return static_cast<int32_t>(m_free.size());
}

NLX_Status NLX_VideoFrameAllocator::AllocateFrame(int waitMilliseconds,
                                                  const NLX_VideoFormatInfo& format, bool fill,
                                                  NLX_VideoFrame*& frame) {
    frame = nullptr;
    // Waiting under the lock would keep ReleaseFrame from returning the
    // frame the wait is for.
    const bool waited = m_freeCount.Wait(waitMilliseconds) == NLX_STATUS_OK;
    if (waited) {
        NLX_LockObject hold(m_lock);
        std::unique_ptr<NLX_VideoFrame> pooled;
        if (!m_free.empty()) {
            pooled = std::move(m_free.front());
            m_free.pop_front();
        }
        if (pooled && pooled->HasBuffer() && pooled->MatchesFormat(format, ComparesPitch())) {
            m_inUse.push_back(pooled.get());
            if (fill)
                FillReused(*pooled);
            frame = pooled.release();
            return NLX_STATUS_OK;
        }
    }
    std::unique_ptr<NLX_VideoFrame> made(new (std::nothrow) NLX_VideoFrame(this));
    if (!made)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = GiveBuffer(*made, format, fill, waited);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_LockObject hold(m_lock);
    m_inUse.push_back(made.get());
    frame = made.release();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoFrameAllocator::ReleaseFrame(NLX_VideoFrame*& frame) {
    NLX_LockObject hold(m_lock);
    NLX_VideoFrame* released = frame;
    frame = nullptr;
    if (released == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    auto used = std::find(m_inUse.begin(), m_inUse.end(), released);
    if (used != m_inUse.end())
        m_inUse.erase(used);
    const bool pooled = std::any_of(m_free.begin(), m_free.end(),
                                    [&](const auto& f) { return f.get() == released; });
    if (pooled) {
        released->m_references = 1;
    } else if (static_cast<int64_t>(m_inUse.size() + m_free.size()) < m_limit) {
        released->m_references = 1;
        m_free.emplace_back(released);
        m_freeCount.Release(1);
    } else {
        delete released;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoFrameAllocatorMemory::TestTextureFormat(const NLX_VideoFormatInfo&) {
    NLX_LOG(NLX_LOG_DEV, L"AllocMem - Texture mode is not supported");
    return NLX_FAIL(NLX_STATUS_VIDEO_INVALID_FORMAT);
}

NLX_Status NLX_VideoFrameAllocatorMemory::TestSurfaceFormat(const NLX_VideoFormatInfo&) {
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoFrameAllocatorMemory::GiveBuffer(NLX_VideoFrame& frame,
                                                     const NLX_VideoFormatInfo& format, bool,
                                                     bool waited) {
    if (!IsSurfaceMode()) {
        NLX_LOG(NLX_LOG_ERROR, L"AllocMem - Texture mode is not supported");
        return waited ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_TIME_OUT);
    }
    std::unique_ptr<NLX_SurfaceMemory> surface(new (std::nothrow) NLX_SurfaceMemory(format));
    if (!surface)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    frame.SetSurface(std::move(surface));
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoFrameAllocatorDevice::TestTextureFormat(const NLX_VideoFormatInfo& format) {
    return m_device.TestTextureFormat(format.pixelFormat);
}

NLX_Status NLX_VideoFrameAllocatorDevice::TestSurfaceFormat(const NLX_VideoFormatInfo& format) {
    return m_device.TestSurfaceStretchFormat(format.pixelFormat);
}

NLX_Status NLX_VideoFrameAllocatorDevice::GiveBuffer(NLX_VideoFrame& frame,
                                                     const NLX_VideoFormatInfo& format, bool fill,
                                                     bool) {
    NLX_Status status;
    if (IsSurfaceMode()) {
        std::unique_ptr<NLX_Surface> surface;
        status = m_device.CreateOffscreenSurface(format.width, format.height, format.pixelFormat,
                                                 fill, surface);
        if (status == NLX_STATUS_OK)
            frame.SetSurface(std::move(surface));
    } else {
        std::unique_ptr<NLX_Texture> texture;
        status =
            m_device.CreateTexture(format.width, format.height, format.pixelFormat, fill, texture);
        if (status == NLX_STATUS_OK)
            frame.SetTexture(std::move(texture));
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_VideoFrameAllocatorDevice::FillReused(NLX_VideoFrame& frame) {
    const NLX_Color black = NLX_Color::FromStandardIndex(16);
    if (frame.GetSurface() != nullptr)
        m_device.ColorFill(frame.GetSurface(), black, nullptr);
    else if (frame.GetTexture() != nullptr)
        m_device.ColorFill(frame.GetTexture(), black, nullptr);
}
