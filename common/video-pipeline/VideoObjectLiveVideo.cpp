/*
 * Keeps one reference-counted frame that SetFrame hands over and Render draws, both under m_lock.
 * A frame with a texture is drawn as two triangles, whose texture coordinates SetArea works out
 * from the picture and texture sizes; a frame with a surface is stretched over the viewport. When
 * the picture has to be set up anew, m_resetPending is raised, and the next SetFrame calls
 * RecreateFrame before it takes the new frame.
 */
#include "video-pipeline/VideoObjectLiveVideo.h"

#include <cmath>

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// 720 gives 1024, 1024 stays 1024, and zero or less gives 1. The cap at 1 << 30 keeps the shift
// from overflowing.
int32_t NextPowerOfTwo(int32_t n) {
    int32_t p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

const NLX_Color kOpaqueWhite = NLX_Color::FromChannels(255, 255, 255, 255);
const NLX_Color kDarkGrey = NLX_Color::FromChannels(32, 32, 32, 255);

}  // namespace

NLX_VideoObjectLiveVideo::~NLX_VideoObjectLiveVideo() {
    NLX_LockObject hold(m_lock);
    ReleaseFrameLocked();
}

// The caller holds m_lock. Clearing the pointer keeps a second call from releasing the frame
// twice.
void NLX_VideoObjectLiveVideo::ReleaseFrameLocked() {
    if (m_frame != nullptr)
        m_frame->Release();
    m_frame = nullptr;
}

NLX_Status NLX_VideoObjectLiveVideo::Init(const NLX_AspectRatio& virtualSize,
                                          const NLX_VideoFormatInfo& format,
                                          NLX_VideoFrameAllocator* allocator) {
    NLX_VideoSceneElement::Init(virtualSize, format, nullptr);
    {
        NLX_LockObject hold(m_lock);
        if (allocator != m_allocator)
            ReleaseFrameLocked();  // it may be the old allocator's
        m_allocator = allocator;
        m_textureFormat = format;
        if (allocator == nullptr || !allocator->IsSurfaceMode()) {
            m_textureFormat.width = NextPowerOfTwo(format.width);
            m_textureFormat.height = NextPowerOfTwo(format.height);
        }
    }
    // The texture coordinates depend on m_textureFormat, so the quad is computed again once that
    // is set. The lock is released before, as SetArea takes it itself.
    SetArea(m_area);
    if (allocator != nullptr) {
        NLX_LockObject hold(m_lock);
        // With an allocator the own frame is put off until SetFrame; without one, RecreateFrame
        // below allocates nothing and just colours the quad.
        m_resetPending = true;
        return NLX_STATUS_OK;
    }
    return RecreateFrame(false);
}

// The old frame stays referenced until its picture has been copied, and is then released whether
// or not the allocation worked. After a failure m_frame is null and m_resetPending keeps its
// value, so a pending reset is tried again at the next SetFrame.
NLX_Status NLX_VideoObjectLiveVideo::RecreateFrame(bool keepPicture) {
    NLX_LockObject hold(m_lock);
    NLX_VideoFrame* previous = m_frame;
    m_frame = nullptr;
    const NLX_Color color = m_allocator != nullptr ? kOpaqueWhite : kDarkGrey;
    NLX_Status status = NLX_STATUS_OK;
    if (m_allocator != nullptr) {
        NLX_VideoFrame* frame = nullptr;
        status = m_allocator->AllocateFrame(0, m_textureFormat, true, frame);
        if (status != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR, L"LiveVideo - Cannot allocate a frame (%d)", status);
        } else {
            if (keepPicture && previous != nullptr)
                frame->CopyPictureFrom(*previous);
            m_frame = frame;
        }
    }
    if (previous != nullptr)
        previous->Release();
    if (status != NLX_STATUS_OK)
        return status;
    for (auto& vertex : m_quad) vertex.color = color;
    m_resetPending = false;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoObjectLiveVideo::RestoreDeviceResources() {
    return RecreateFrame(true);
}

void NLX_VideoObjectLiveVideo::SetArea(const NLX_VideoRect& area) {
    NLX_VideoSceneElement::SetArea(area);
    NLX_LockObject hold(m_lock);
    const float w = static_cast<float>(area.right - area.left);
    const float h = static_cast<float>(area.bottom - area.top);
    // The share of the texture that the picture fills: 720 x 480 in a 1024 x 512 texture gives u =
    // 0.703 and v = 0.9375, which keeps the padding out of sight.
    const float u = m_textureFormat.width > 0
                        ? static_cast<float>(m_format.width) / m_textureFormat.width
                        : 1.0f;
    const float v = m_textureFormat.height > 0
                        ? static_cast<float>(m_format.height) / m_textureFormat.height
                        : 1.0f;
    // Clockwise from the top left, as x, y, u, v; DrawQuad relies on this order for its two
    // triangles.
    const float corners[4][4] = {{0, 0, 0, 0}, {w, 0, u, 0}, {w, h, u, v}, {0, h, 0, v}};
    for (int i = 0; i < 4; ++i) {
        m_quad[i].x = corners[i][0];
        m_quad[i].y = corners[i][1];
        m_quad[i].u = corners[i][2];
        m_quad[i].v = corners[i][3];
    }
}

NLX_Status NLX_VideoObjectLiveVideo::SetFrame(NLX_VideoFrame* frame) {
    bool recreate = false;
    {
        NLX_LockObject hold(m_lock);
        recreate = m_resetPending;
    }
    // Called with the lock released, since RecreateFrame takes it itself.
    if (recreate)
        RecreateFrame(false);
    NLX_LockObject hold(m_lock);
    // The new reference is taken before the old one is given up: if the same frame is set again,
    // its count cannot fall to zero in between.
    if (frame != nullptr)
        frame->AddRef();
    ReleaseFrameLocked();
    m_frame = frame;
    return NLX_STATUS_OK;
}

void NLX_VideoObjectLiveVideo::ClearFrame() {
    NLX_LockObject hold(m_lock);
    ReleaseFrameLocked();
    m_resetPending = true;
}

// No reference is added for the caller, so the pointer is good only while the frame is held
// elsewhere.
NLX_VideoFrame* NLX_VideoObjectLiveVideo::GetFrame() {
    NLX_LockObject hold(m_lock);
    return m_frame;
}

bool NLX_VideoObjectLiveVideo::IsResetPending() {
    NLX_LockObject hold(m_lock);
    return m_resetPending;
}

NLX_Status NLX_VideoObjectLiveVideo::DrawQuad(NLX_VideoDevice& device, NLX_Texture* texture) {
    NLX_Status status = device.SetTexture(texture, 0);
    if (status == NLX_STATUS_OK)
        status = device.DrawTriangle(m_quad[0], m_quad[1], m_quad[2]);
    if (status == NLX_STATUS_OK)
        status = device.DrawTriangle(m_quad[0], m_quad[2], m_quad[3]);
    // Unbound even after a failed draw, so the device does not keep hold of a texture whose frame
    // may soon be released.
    if (texture != nullptr)
        device.SetTexture(nullptr, 0);
    return status;
}

NLX_Status NLX_VideoObjectLiveVideo::Render(const NLX_SceneRenderArgs& args) {
    if (args.device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_VideoDevice& device = *args.device;
    // Held through the whole draw, so that SetFrame cannot release the frame while the device
    // reads it.
    NLX_LockObject hold(m_lock);
    if (m_frame == nullptr)
        return DrawQuad(device, nullptr);
    if (NLX_Texture* texture = m_frame->GetTexture())
        return DrawQuad(device, texture);
    NLX_Surface* surface = m_frame->GetSurface();
    if (surface == nullptr || !surface->IsValid()) {
        // A lost surface is not reported as an error: this paint draws no picture, and the next
        // SetFrame does the reset.
        m_resetPending = true;
        return NLX_STATUS_OK;
    }
    double sx = 1, sy = 1;
    NLX_GetBackBufferScale(&device, sx, sy);
    const NLX_VideoRect& v = m_viewport;
    auto px = [](double value) { return static_cast<int32_t>(std::lround(value)); };
    NLX_VideoFormatInfo format;
    surface->GetFormat(format);
    // The viewport is scaled to back-buffer pixels: at a scale of 1.5, a left edge of 10 and a
    // width of 100 become 15 and 150. The source is the whole surface.
    const NLX_Status status =
        device.StretchSurface(surface, px(v.left * sx), px(v.top * sy), px((v.right - v.left) * sx),
                              px((v.bottom - v.top) * sy), 0, 0, format.width, format.height);
    if (status != NLX_STATUS_OK)
        m_resetPending = true;
    return status;
}
