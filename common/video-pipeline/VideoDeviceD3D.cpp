// The display and the device's life: creation, the frames and the lost device,
// the back buffer, the viewport and the format tests.
#include "video-pipeline/VideoDeviceD3D.h"

#include <algorithm>
#include <new>

#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

namespace {

// Indexed in step with the attempts table in Create: entry i names the device type and vertex
// processing tried at step i, so reordering one means reordering the other.
const char* const kAttemptNames[4] = {"HAL HVP", "HAL SVP", "REF HVP", "REF SVP"};

}  // namespace

// The call number tells apart the render calls inside one operation: in BeginRender, 1 is the
// cooperative-level test and 2 is BeginScene.
void NLX_LogD3DError(const char* operation, int call, NLX_RenderResult result) {
    NLX_LOG(NLX_LOG_ERROR, L"%s(%d): Direct3D Error 0x%08X (%s)", operation, call,
            static_cast<uint32_t>(result), NLX_GetD3DErrorName(result));
}

std::wstring NLX_GetD3DErrorName(NLX_RenderResult result) {
    // The macro turns the entries of the included list into case labels, so two entries with the
    // same value would not compile. The wide literal in front of #name makes the joined string
    // wide.
    switch (result) {
#define NLX_RENDER_RESULT(value, name)         \
    case static_cast<NLX_RenderResult>(value): \
        return L"" #name;
#include "platform/render/RenderResults.inc"
#undef NLX_RENDER_RESULT
        default:
            // A code that is not in the list keeps its digits: 0x1234ABCD would come out as
            // D3DERR_0x1234ABCD.
            return NLX_Format(L"D3DERR_0x%08lX", static_cast<uint32_t>(result));
    }
}

NLX_RenderFormat NLX_RenderFormatOf(NLX_PixelFormat format) {
    switch (format) {
        case NLX_PF_INTENSITY_8:
            return NLX_RenderFormat::L8;
        case NLX_PF_PALETTIZED_RGB_8:
            return NLX_RenderFormat::P8;
        // Direct3D names R8G8B8 from the high bits down, so its bytes lie in memory as B, G, R;
        // hence the pairing with BGR_888.
        case NLX_PF_BGR_888:
            return NLX_RenderFormat::R8G8B8;
        case NLX_PF_ABGR_8888:
            return NLX_RenderFormat::A8B8G8R8;
        case NLX_PF_ARGB_8888:
            return NLX_RenderFormat::A8R8G8B8;
        case NLX_PF_UYVY_422:
            return NLX_RenderFormat::UYVY;
        case NLX_PF_YUYV_422:
            return NLX_RenderFormat::YUY2;
        case NLX_PF_NV12:
            return NLX_RenderFormat::NV12;
        // YV12 puts the V plane ahead of the U plane, which matters to code that fills the pixels.
        case NLX_PF_YUV_420_PLANAR:
            return NLX_RenderFormat::YV12;
        case NLX_PF_RGB_565:
            return NLX_RenderFormat::R5G6B5;
        // No error is raised here; TestFormatWith hands Unknown to the render system like any
        // other format and reports its answer.
        default:
            return NLX_RenderFormat::Unknown;
    }
}

// ---- hardware decoding library

NLX_Status NLX_Dxva2Library::Load() {
    // Expected on this platform: the log line is the whole report.
    NLX_LOG(NLX_LOG_DEV, L"D3D - Failed to load DXVA2: %S",
            L"hardware decoding is not available on this platform");
    return NLX_STATUS_OPERATION_FAILED;
}

// ---- display

NLX_Status NLX_VideoDisplayD3D::Initialize() {
    // A second call without Uninitialize in between fails and leaves the existing system in place,
    // since devices may be using it.
    if (m_system)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_system = NLX_RenderSystem::Create();
    if (!m_system) {
        NLX_LOG(NLX_LOG_ERROR,
                L"Failed to create Direct3D interface.  This machine may not have the correct "
                L"DirectX drivers.");
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDisplayD3D::Uninitialize() {
    // Devices keep a pointer to this display and fetch the system from it again for format tests,
    // so those tests fail from here on.
    m_system.reset();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDisplayD3D::CreateDevice(NLX_WindowHandle window,
                                             std::unique_ptr<NLX_VideoDevice>& device) {
    // Emptied first, so the caller holds no device after a failure. The new one is handed over
    // only once Create has succeeded; until then made owns it and deletes it on an early return.
    device.reset();
    std::unique_ptr<NLX_VideoDeviceD3D> made(new (std::nothrow) NLX_VideoDeviceD3D());
    if (!made)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = made->Create(window, *this);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    device = std::move(made);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDisplayD3D::DestroyDevice(std::unique_ptr<NLX_VideoDevice>& device) {
    if (!device)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    device.reset();
    return NLX_STATUS_OK;
}

// ---- device life

NLX_VideoDeviceD3D::~NLX_VideoDeviceD3D() {
    // The order matters: registries first, then fonts, then the line and sprite helpers, and the
    // render device after them, so that nothing listed here still refers to a device that is gone.
    NLX_LockObject hold(m_lock);
    // Owners release their pictures first; what is left only loses the
    // registry's reference.
    m_textures.clear();
    m_surfaces.clear();
    // a font that outlives its device must not call back into it
    for (auto& [object, font] : m_fonts) object->Detach();
    m_fonts.clear();
    m_line.reset();
    m_sprite.reset();
    m_device.reset();
    m_dxva2.Unload();
}

// Logs each adapter and returns the largest width and the largest height, taken independently.
// Adapters of 1920 x 1200 and 2560 x 1080 give 2560 x 1200, a size that covers either of them
// though neither has it.
void NLX_VideoDeviceD3D::LogAdapters(NLX_RenderSystem& system, uint32_t count,
                                     uint32_t& largestWidth, uint32_t& largestHeight) {
    // Signed 64-bit values hold any uint32_t size and can start below zero. With no adapters they
    // stay negative and the results become 0, which makes Create fall back on the virtual screen
    // size.
    int64_t widest = INT32_MIN, highest = INT32_MIN;
    for (uint32_t i = 0; i < count; ++i) {
        NLX_RenderAdapterIdentifier id;
        NLX_RenderDisplayMode mode;
        system.GetAdapterIdentifier(i, 0, id);
        system.GetAdapterDisplayMode(i, mode);
        std::wstring driver, description, name;
        NLX_AsciiToWide(id.driver, driver, NLX_CONVERT_REPLACE);
        NLX_AsciiToWide(id.description, description, NLX_CONVERT_REPLACE);
        NLX_AsciiToWide(id.deviceName, name, NLX_CONVERT_REPLACE);
        // The 64-bit driver version holds four 16-bit parts, highest first: 0x0006000E000A1234
        // splits into 0x0006000E and 0x000A1234 and prints as 6.14.10.4660.
        const uint32_t high = static_cast<uint32_t>(id.driverVersion >> 32);
        const uint32_t low = static_cast<uint32_t>(id.driverVersion);
        NLX_LOG(NLX_LOG_DEV,
                L"D3D - Adapter %u: name: '%S'; desc: '%S'; size: %d x %d; drv: '%S' ver: "
                L"%u.%u.%u.%u; ven: 0x%08X; id: 0x%08X 0x%08X 0x%08X; WHQL: %04u/%02u/%02u 0x%08X",
                i, name, description, static_cast<int32_t>(mode.width),
                static_cast<int32_t>(mode.height), driver, high >> 16, high & 0xFFFF, low >> 16,
                low & 0xFFFF, id.vendorId, id.deviceId, id.subSysId, id.revision,
                id.whqlLevel >> 16, id.whqlLevel >> 8 & 0xFF, id.whqlLevel & 0xFF, id.whqlLevel);
        widest = std::max<int64_t>(widest, mode.width);
        highest = std::max<int64_t>(highest, mode.height);
    }
    largestWidth = widest > 0 ? static_cast<uint32_t>(widest) : 0;
    largestHeight = highest > 0 ? static_cast<uint32_t>(highest) : 0;
}

// Picks the adapter, sizes the back buffer, then tries the device kinds in turn. A failure returns
// before m_display is set. A device that already exists is refused rather than replaced.
NLX_Status NLX_VideoDeviceD3D::Create(NLX_WindowHandle window, NLX_VideoDisplayD3D& display) {
    if (m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_RenderSystem* system = display.GetRenderSystem();
    if (system == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const uint32_t count = system->GetAdapterCount();
    const NLX_RenderScreen screen = system->ScreenFromWindow(window);
    uint32_t adapter = 0;
    // Finds the adapter that drives the window's screen; if none matches, adapter 0 stays chosen.
    for (uint32_t i = 0; i < count; ++i) {
        if (system->GetAdapterScreen(i) == screen) {
            adapter = i;
            break;
        }
    }
    int32_t virtualWidth = 0, virtualHeight = 0;
    system->GetVirtualScreenSize(virtualWidth, virtualHeight);
    NLX_LOG(NLX_LOG_DEV, L"D3D - Virtual display size is %d x %d", virtualWidth, virtualHeight);
    NLX_LOG(NLX_LOG_DEV, L"D3D - Adapter information for %u adapters:", count);
    uint32_t width = 0, height = 0;
    LogAdapters(*system, count, width, height);
    // Either dimension being zero discards both, so width and height come from the same source.
    // The virtual size is signed and is clamped at 0 before the cast, or a negative value would
    // turn into a huge one.
    if (width == 0 || height == 0) {
        width = static_cast<uint32_t>(std::max(virtualWidth, 0));
        height = static_cast<uint32_t>(std::max(virtualHeight, 0));
    }
    // The required size starts equal to the back buffer; SetRequiredBackBufferSize may later set
    // it lower without shrinking the buffer.
    m_required = {static_cast<int32_t>(width), static_cast<int32_t>(height)};

    NLX_RenderAdapterIdentifier id;
    system->GetAdapterIdentifier(adapter, 0, id);
    system->GetAdapterDisplayMode(adapter, m_displayMode);
    std::wstring description;
    NLX_AsciiToWide(id.description, description, NLX_CONVERT_REPLACE);
    NLX_LOG(NLX_LOG_INFO, L"D3D - Current display adapter index %u: '%S'; size %d x %d", adapter,
            description, static_cast<int32_t>(m_displayMode.width),
            static_cast<int32_t>(m_displayMode.height));
    NLX_LOG(NLX_LOG_DEV, L"D3D - Back buffer size is %d x %d", m_required.width, m_required.height);

    // Kept as a member because DoReset passes the same parameters again; a change made here or in
    // SetRequiredBackBufferSize therefore lasts through later resets.
    m_presentation = {};
    m_presentation.backBufferWidth = width;
    m_presentation.backBufferHeight = height;
    m_presentation.backBufferFormat = m_displayMode.format;
    m_presentation.backBufferCount = 1;
    m_presentation.swapEffect = NLX_RENDER_SWAPEFFECT_DISCARD;
    m_presentation.deviceWindow = window;
    m_presentation.windowed = true;
    m_presentation.flags = NLX_RENDER_PRESENTFLAG_VIDEO;
    m_presentation.presentationInterval = NLX_RENDER_PRESENT_INTERVAL_DEFAULT;

    // Ordered by preference: hardware devices before the reference device, and within each type
    // hardware vertex processing before software. The loop stops at the first attempt that yields
    // a device.
    const struct {
        NLX_RenderDeviceType type;
        uint32_t vertexProcessing;
    } attempts[4] = {
        {NLX_RenderDeviceType::Hardware, NLX_RENDER_CREATE_HARDWARE_VERTEXPROCESSING},
        {NLX_RenderDeviceType::Hardware, NLX_RENDER_CREATE_SOFTWARE_VERTEXPROCESSING},
        {NLX_RenderDeviceType::Reference, NLX_RENDER_CREATE_HARDWARE_VERTEXPROCESSING},
        {NLX_RenderDeviceType::Reference, NLX_RENDER_CREATE_SOFTWARE_VERTEXPROCESSING},
    };
    NLX_RenderResult result = NLX_E_FAIL;
    for (int i = 0; i < 4 && !m_device; ++i) {
        // FPU_PRESERVE keeps Direct3D from lowering the calling thread's floating-point precision,
        // and MULTITHREADED asks for a device that several threads may call.
        const uint32_t flags = NLX_RENDER_CREATE_FPU_PRESERVE | NLX_RENDER_CREATE_MULTITHREADED |
                               attempts[i].vertexProcessing;
        result = system->CreateDevice(adapter, attempts[i].type, window, flags, m_presentation,
                                      m_device);
        if (NLX_RenderFailed(result)) {
            // The loop runs on while m_device is null, so a failed attempt must leave nothing
            // behind in it or the remaining kinds would be skipped.
            m_device.reset();
            NLX_LOG(NLX_LOG_DEV, L"Failed to create %s Direct3DDevice (error %S)", kAttemptNames[i],
                    NLX_GetD3DErrorName(result));
        }
    }
    if (!m_device) {
        NLX_LOG(NLX_LOG_ERROR, L"Failed to create Direct3DDevice (error 0x%08X)",
                static_cast<uint32_t>(result));
        NLX_LOG(NLX_LOG_ERROR,
                L"Direct3D is not available on this PC.  Please use another PC with a Direct3D 9 "
                L"compatible graphics card.");
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // Not fatal: drawing needs no device manager, so the status is logged and goes no further.
    if (CreateDeviceManager() != NLX_STATUS_OK)
        NLX_LOG(NLX_LOG_INFO,
                L"D3D - Failed to create D3D device manager; hardware decoding will not be "
                L"available");
    // Format tests go back to the display for its render system, so the display has to outlive
    // this device.
    m_display = &display;
    // The vertices carry their own colour and no normal, so lighting would replace that colour
    // with a computed one. A reset forgets this state, and RestoreDeviceResources sends it again.
    m_device->SetRenderState(NLX_RenderState::Lighting, 0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::CreateDeviceManager() {
    NLX_Status status = m_dxva2.Load();
    if (status != NLX_STATUS_OK)
        return status;
    // A library that loads would open its manager on the device here.
    return NLX_STATUS_OPERATION_FAILED;
}

// Drops the render device and its helpers but leaves the registries alone. Afterwards BeginRender
// and Present fail with an invalid call until Create makes a new device.
NLX_Status NLX_VideoDeviceD3D::ReleaseDevice() {
    if (!m_device)
        NLX_TRACE(NLX_STATUS_INVALID_CALL);
    NLX_LockObject hold(m_lock);
    m_line.reset();
    m_sprite.reset();
    m_device.reset();
    return NLX_STATUS_OK;
}

// ---- frames and the lost device

void NLX_VideoDeviceD3D::InvalidateWindow(NLX_WindowHandle window, bool erase) {
    NLX_LockObject hold(m_lock);
    // A null window stands for the device's own, which may itself be null after ForgetWindow; then
    // there is nothing to repaint.
    NLX_WindowHandle target = window ? window : m_presentation.deviceWindow;
    if (target != nullptr)
        target->Invalidate(erase);
}

// Has to run before the window is destroyed, because InvalidateWindow calls through the stored
// pointer. Both copies are cleared, the one in the reset parameters and the one in the render
// device.
void NLX_VideoDeviceD3D::ForgetWindow(NLX_WindowHandle window) {
    NLX_LockObject hold(m_lock);
    if (m_presentation.deviceWindow == window)
        m_presentation.deviceWindow = nullptr;
    if (m_device)
        m_device->ForgetWindow(window);
}

NLX_Status NLX_VideoDeviceD3D::BeginRender(NLX_WindowHandle window) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // Present sets this flag when it could not bring the device back, so recovery is tried here
    // before a new scene begins.
    if (m_deviceLost) {
        const NLX_RenderResult level = m_device->TestCooperativeLevel();
        if (level != NLX_D3D_OK)
            NLX_LogD3DError("NLX_VideoDeviceD3D::BeginRender", 1, level);
        if (level == NLX_D3DERR_DEVICELOST) {
            // The device cannot be reset yet. Asking for a repaint brings the window back here
            // later for another try; without it a still picture might not be drawn again.
            InvalidateWindow(window, false);
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
        // Any other level leads to a reset, even D3D_OK, because the flag is cleared only by a
        // successful DoReset.
        NLX_Status status = ResetDevice(window);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    const NLX_RenderResult result = m_device->BeginScene();
    if (NLX_RenderFailed(result)) {
        NLX_LogD3DError("NLX_VideoDeviceD3D::BeginRender", 2, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::EndRender() {
    // Without a device this does nothing and still reports success, so a caller may end a frame
    // whose BeginRender failed.
    if (m_device)
        m_device->EndScene();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::Present(NLX_WindowHandle window) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_RenderResult result = m_device->Present(window);
    // Loss is handled apart from other errors: if the device can be reset at once, the frame is
    // lost but the call succeeds, and the repaint asked for by ResetDevice produces the next one.
    if (result == NLX_D3DERR_DEVICELOST) {
        const NLX_RenderResult level = m_device->TestCooperativeLevel();
        if (level != NLX_D3D_OK)
            NLX_LogD3DError("NLX_VideoDeviceD3D::Present", 2, level);
        NLX_Status status = NLX_STATUS_OK;
        if (level != NLX_D3DERR_DEVICELOST) {
            status = ResetDevice(window);
            if (status == NLX_STATUS_OK)
                return NLX_STATUS_OK;
        }
        // Reached when the device is still lost, with status OK, or when the reset failed, with
        // its error. Either way the next BeginRender takes up the recovery.
        m_deviceLost = true;
        return status;
    }
    if (NLX_RenderFailed(result)) {
        // The caller must learn of it, or it would never make its frame again.
        NLX_LogD3DError("NLX_VideoDeviceD3D::Present", 1, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

// Runs the whole recovery under m_lock: free the default-pool surfaces, reset, ask for a repaint,
// restore states. ReleaseDeviceResources and InvalidateWindow take the same lock again, so it must
// allow re-entry by its holder.
NLX_Status NLX_VideoDeviceD3D::ResetDevice(NLX_WindowHandle window) {
    NLX_LockObject hold(m_lock);
    ReleaseDeviceResources();
    NLX_Status status = DoReset();
    InvalidateWindow(window, true);
    if (status == NLX_STATUS_OK)
        RestoreDeviceResources();
    return status;
}

// Must come before Reset, which Direct3D refuses while default-pool resources exist. Both
// references to the pixels have to go: the one in the surface object and the one in the map. The
// objects stay with their owners, and DropResources must not alter m_surfaces during the loop.
void NLX_VideoDeviceD3D::ReleaseDeviceResources() {
    NLX_LockObject hold(m_lock);
    // Surfaces live in the default pool, which a reset loses; textures stay.
    for (auto& [object, surface] : m_surfaces) object->DropResources();
    m_surfaces.clear();
}

NLX_Status NLX_VideoDeviceD3D::DoReset() {
    const NLX_RenderResult result = m_device->Reset(m_presentation);
    if (NLX_RenderFailed(result)) {
        NLX_LOG(NLX_LOG_ERROR, L"D3D - Failed to reset device: %S", NLX_GetD3DErrorName(result));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // Cleared only after success, so a failed reset leaves a lost device marked as lost.
    m_deviceLost = false;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::RestoreDeviceResources() {
    // States go back to their defaults in a reset, so whatever Create set on the device must be
    // repeated here. Surfaces are not made again; their owners have to create new ones.
    m_device->SetRenderState(NLX_RenderState::Lighting, 0);
    // a reset restores the device's sampler defaults
    m_samplerFilter[0] = m_samplerFilter[1] = NLX_RenderFilter::Point;
    return NLX_STATUS_OK;
}

// Grows the back buffer when needed and never shrinks it. With 1920 x 1080 in place, a request for
// 1280 x 720 only records the size, while 1280 x 1200 leads to a reset at 1920 x 1200.
NLX_Status NLX_VideoDeviceD3D::SetRequiredBackBufferSize(int32_t width, int32_t height) {
    NLX_LockObject hold(m_lock);
    if (width < 0 || height < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_required = {width, height};
    const uint32_t oldWidth = m_presentation.backBufferWidth;
    const uint32_t oldHeight = m_presentation.backBufferHeight;
    // The casts rely on the check for negative values above. Returning early matters because a
    // reset costs the callers all their surfaces.
    if (oldWidth >= static_cast<uint32_t>(width) && oldHeight >= static_cast<uint32_t>(height))
        return NLX_STATUS_OK;
    ReleaseDeviceResources();
    m_presentation.backBufferWidth = std::max(oldWidth, static_cast<uint32_t>(width));
    m_presentation.backBufferHeight = std::max(oldHeight, static_cast<uint32_t>(height));
    NLX_LOG(NLX_LOG_DEV, L"D3D - Back buffer size increasing from %d x %d to %d x %d",
            static_cast<int32_t>(oldWidth), static_cast<int32_t>(oldHeight),
            static_cast<int32_t>(m_presentation.backBufferWidth),
            static_cast<int32_t>(m_presentation.backBufferHeight));
    NLX_Status status = DoReset();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return RestoreDeviceResources();
}

// The allocated size, which can exceed the required one: after a request for 640 x 480 on a 1920 x
// 1080 buffer this still gives 1920 x 1080.
NLX_VideoSize NLX_VideoDeviceD3D::GetBackBufferSize() {
    return {static_cast<int32_t>(m_presentation.backBufferWidth),
            static_cast<int32_t>(m_presentation.backBufferHeight)};
}

NLX_VideoSize NLX_VideoDeviceD3D::GetRequiredBackBufferSize() {
    return m_required;
}

NLX_Status NLX_VideoDeviceD3D::GetViewport(NLX_VideoViewport& viewport) {
    // The render device's answer refreshes the stored viewport; without a device the last stored
    // values are returned.
    if (m_device) {
        NLX_RenderViewport v;
        m_device->GetViewport(v);
        m_viewport = {v.x, v.y, v.width, v.height, v.minZ, v.maxZ};
    }
    viewport = m_viewport;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                           float minZ, float maxZ) {
    // Four zeros mean the whole back buffer, not the required size. A zero in just some of them is
    // passed on as it is.
    if (x == 0 && y == 0 && width == 0 && height == 0) {
        width = m_presentation.backBufferWidth;
        height = m_presentation.backBufferHeight;
    }
    m_viewport = {x, y, width, height, minZ, maxZ};
    const NLX_RenderResult result = m_device
                                        ? m_device->SetViewport({x, y, width, height, minZ, maxZ})
                                        : NLX_D3DERR_INVALIDCALL;
    if (NLX_RenderFailed(result))
        NLX_LogD3DError("NLX_VideoDeviceD3D::SetViewport", 1, result);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::Clear(uint32_t flags, uint32_t argb, float z) {
    // Flags other than the target flag are ignored, and without it nothing is cleared. Failures
    // are logged but not returned.
    if (m_device && (flags & NLX_VIDEO_CLEAR_TARGET) != 0) {
        const NLX_RenderResult result = m_device->Clear(NLX_RENDER_CLEAR_TARGET, argb, z, 0);
        if (NLX_RenderFailed(result))
            NLX_LogD3DError("NLX_VideoDeviceD3D::Clear", 1, result);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::SetOrthographicView(float left, float top, float width,
                                                   float height) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // Bottom is top + height and top is the smaller value, so y grows downwards as on a screen: 0,
    // 0, 640, 480 puts (0, 0) at the upper left and (640, 480) at the lower right. Depths from
    // -256 to 256 are kept.
    m_device->SetTransform(
        NLX_RenderTransform::Projection,
        NLX_RenderMatrix::OrthoOffCenterRH(left, left + width, top + height, top, -256, 256));
    // Looking from the origin along -z with y up leaves right-handed coordinates unchanged, so the
    // projection alone decides where a vertex lands.
    m_device->SetTransform(NLX_RenderTransform::View,
                           NLX_RenderMatrix::LookAtRH({0, 0, 0, 1}, {0, 0, -1, 1}, {0, 1, 0, 1}));
    return NLX_STATUS_OK;
}

// ---- format tests

NLX_Status NLX_VideoDeviceD3D::TestFormatWith(const char* operation, NLX_PixelFormat format,
                                              bool texture, uint32_t usage, bool logFailure) {
    // The creation parameters tell which adapter and device type were really used, so the question
    // is put for this device and not for a default one. logFailure also selects the status
    // returned when there is no device to ask.
    NLX_RenderCreationParameters creation;
    if (!m_device || m_display == nullptr || m_display->GetRenderSystem() == nullptr ||
        NLX_RenderFailed(m_device->GetCreationParameters(creation)))
        return NLX_FAIL(logFailure ? NLX_STATUS_INVALID_CALL : NLX_STATUS_INTERNAL_ERROR);
    const NLX_RenderSystem& system = *m_display->GetRenderSystem();
    const NLX_RenderFormat renderFormat = NLX_RenderFormatOf(format);
    // Textures are checked against the display format with the given usage; surfaces are checked
    // for conversion from the given format to the display format, which is what stretching onto
    // the target needs.
    const NLX_RenderResult result =
        texture
            ? system.CheckDeviceFormat(creation.adapter, creation.deviceType, m_displayMode.format,
                                       usage, NLX_RenderResourceType::Texture, renderFormat)
            : system.CheckDeviceFormatConversion(creation.adapter, creation.deviceType,
                                                 renderFormat, m_displayMode.format);
    if (result == NLX_D3D_OK)
        return NLX_STATUS_OK;
    // Not available is an answer, not a failure.
    if (result == NLX_D3DERR_NOTAVAILABLE)
        return NLX_STATUS_VIDEO_INVALID_FORMAT;
    if (logFailure)
        NLX_LogD3DError(operation, 1, result);
    return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
}

NLX_Status NLX_VideoDeviceD3D::TestTextureFormat(NLX_PixelFormat format) {
    return TestFormatWith("NLX_VideoDeviceD3D::TestTextureFormat", format, true, 0, true);
}

NLX_Status NLX_VideoDeviceD3D::TestTextureFilterFormat(NLX_PixelFormat format) {
    // The filter query asks for more than TestTextureFormat does: a format may be usable as a
    // texture and still not be filterable. Failures stay out of the log here.
    return TestFormatWith("NLX_VideoDeviceD3D::TestTextureFilterFormat", format, true,
                          NLX_RENDER_USAGE_QUERY_FILTER, false);
}

NLX_Status NLX_VideoDeviceD3D::TestSurfaceStretchFormat(NLX_PixelFormat format) {
    return TestFormatWith("NLX_VideoDeviceD3D::TestSurfaceStretchFormat", format, false, 0, true);
}

NLX_Status NLX_VideoDeviceD3D::TestFormat(NLX_PixelFormat) {
    // Accepts any format without asking the render system; the other tests give answers for a
    // particular use.
    return NLX_STATUS_OK;
}
