#include "video-pipeline/VideoDeviceD3D.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "platform/render/RenderWindow.h"
#include "video-pipeline/ProgramResources.h"
#include "video/Font.h"

namespace {

// Every failing render call of the device writes this entry.
void LogD3DError(const char* operation, int call, NLX_RenderResult result) {
    NLX_LOG(NLX_LOG_ERROR, L"%s(%d): Direct3D Error 0x%08X (%s)", operation, call,
            static_cast<uint32_t>(result), NLX_GetD3DErrorName(result));
}

// NLX_Color is 0xAABBGGRR, the render layer takes 0xAARRGGBB.
uint32_t ToArgb(NLX_Color color) {
    const uint32_t v = color.GetValue();
    return (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
}

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

NLX_RenderRect ToRender(const NLX_VideoRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The pixel format a render format describes itself as; NONE when the
// table does not accept it.
NLX_PixelFormat SurfacePixelFormat(NLX_RenderFormat f) {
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
    return reinterpret_cast<uint32_t*>(locked.bits + static_cast<size_t>(row) * locked.pitch);
}

const char* const kAttemptNames[4] = {"HAL HVP", "HAL SVP", "REF HVP", "REF SVP"};

}  // namespace

std::wstring NLX_GetD3DErrorName(NLX_RenderResult result) {
    switch (result) {
#define NLX_RENDER_RESULT(value, name)         \
    case static_cast<NLX_RenderResult>(value): \
        return L"" #name;
#include "platform/render/RenderResults.inc"
#undef NLX_RENDER_RESULT
        default:
            return NLX_Format(L"D3DERR_0x%08lX", static_cast<uint32_t>(result));
    }
}

NLX_RenderFormat NLX_RenderFormatOf(NLX_PixelFormat format) {
    switch (format) {
        case NLX_PF_INTENSITY_8:
            return NLX_RenderFormat::L8;
        case NLX_PF_PALETTIZED_RGB_8:
            return NLX_RenderFormat::P8;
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
        case NLX_PF_YUV_420_PLANAR:
            return NLX_RenderFormat::YV12;
        case NLX_PF_RGB_565:
            return NLX_RenderFormat::R5G6B5;
        default:
            return NLX_RenderFormat::Unknown;
    }
}

// ---- surfaces

NLX_SurfaceD3D::~NLX_SurfaceD3D() {
    m_access.Wait(NLX_INFINITE);
    std::shared_ptr<NLX_RenderSurface> held;
    {
        std::lock_guard<std::mutex> guard(m_holdLock);
        held = std::move(m_surface);
    }
    m_access.Release(1);
    if (held)
        m_device.ReleaseSurface(this);
}

std::shared_ptr<NLX_RenderSurface> NLX_SurfaceD3D::Held() const {
    std::lock_guard<std::mutex> guard(m_holdLock);
    return m_surface;
}

bool NLX_SurfaceD3D::IsValid() {
    return Held() != nullptr;
}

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

NLX_Status NLX_SurfaceD3D::Lock(uint8_t*& pixels, NLX_VideoFormatInfo& format) {
    pixels = nullptr;
    m_access.Wait(NLX_INFINITE);
    std::shared_ptr<NLX_RenderSurface> surface = Held();
    if (!surface) {
        m_access.Release(1);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    NLX_RenderLockedRect locked;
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
    pixels = locked.bits;
    return NLX_STATUS_OK;
}

NLX_Status NLX_SurfaceD3D::Unlock(uint8_t*& pixels) {
    if (std::shared_ptr<NLX_RenderSurface> surface = Held())
        surface->UnlockRect();
    pixels = nullptr;
    m_access.Release(1);
    return NLX_STATUS_OK;
}

NLX_Status NLX_SurfaceD3D::CopyFrom(NLX_Surface& source) {
    return m_device.CopySurface(this, &source);
}

NLX_Status NLX_SurfaceD3D::DropResources() {
    m_access.Wait(NLX_INFINITE);
    {
        std::lock_guard<std::mutex> guard(m_holdLock);
        m_surface.reset();
    }
    m_access.Release(1);
    return NLX_STATUS_OK;
}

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
    if (m_texture) {
        m_texture.reset();
        m_device.ReleaseTexture(this);
    }
}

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

NLX_Status NLX_TextureD3D::Lock(uint8_t*& pixels, NLX_VideoFormatInfo& format) {
    pixels = nullptr;
    NLX_RenderLockedRect locked;
    if (!m_texture || NLX_RenderFailed(m_texture->LockRect(0, locked, nullptr, 0)))
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    NLX_Status status = Describe(format, &locked.pitch);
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

void NLX_TextureD3D::Attach(std::shared_ptr<NLX_RenderTexture> texture) {
    if (m_texture) {
        m_texture.reset();
        m_device.ReleaseTexture(this);
    }
    m_texture = std::move(texture);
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
    m_system.reset();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDisplayD3D::CreateDevice(NLX_WindowHandle window,
                                             std::unique_ptr<NLX_VideoDevice>& device) {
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

void NLX_VideoDeviceD3D::LogAdapters(NLX_RenderSystem& system, uint32_t count,
                                     uint32_t& largestWidth, uint32_t& largestHeight) {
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

NLX_Status NLX_VideoDeviceD3D::Create(NLX_WindowHandle window, NLX_VideoDisplayD3D& display) {
    if (m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_RenderSystem* system = display.GetRenderSystem();
    if (system == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const uint32_t count = system->GetAdapterCount();
    const NLX_RenderScreen screen = system->ScreenFromWindow(window);
    uint32_t adapter = 0;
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
    if (width == 0 || height == 0) {
        width = static_cast<uint32_t>(std::max(virtualWidth, 0));
        height = static_cast<uint32_t>(std::max(virtualHeight, 0));
    }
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
        const uint32_t flags = NLX_RENDER_CREATE_FPU_PRESERVE | NLX_RENDER_CREATE_MULTITHREADED |
                               attempts[i].vertexProcessing;
        result = system->CreateDevice(adapter, attempts[i].type, window, flags, m_presentation,
                                      m_device);
        if (NLX_RenderFailed(result)) {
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
    if (CreateDeviceManager() != NLX_STATUS_OK)
        NLX_LOG(NLX_LOG_INFO,
                L"D3D - Failed to create D3D device manager; hardware decoding will not be "
                L"available");
    m_display = &display;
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
    NLX_WindowHandle target = window ? window : m_presentation.deviceWindow;
    if (target != nullptr)
        target->Invalidate(erase);
}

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
    if (m_deviceLost) {
        const NLX_RenderResult level = m_device->TestCooperativeLevel();
        if (level != NLX_D3D_OK)
            LogD3DError("NLX_VideoDeviceD3D::BeginRender", 1, level);
        if (level == NLX_D3DERR_DEVICELOST) {
            InvalidateWindow(window, false);
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
        NLX_Status status = ResetDevice(window);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    const NLX_RenderResult result = m_device->BeginScene();
    if (NLX_RenderFailed(result)) {
        LogD3DError("NLX_VideoDeviceD3D::BeginRender", 2, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::EndRender() {
    if (m_device)
        m_device->EndScene();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::Present(NLX_WindowHandle window) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_RenderResult result = m_device->Present(window);
    if (result == NLX_D3DERR_DEVICELOST) {
        const NLX_RenderResult level = m_device->TestCooperativeLevel();
        if (level != NLX_D3D_OK)
            LogD3DError("NLX_VideoDeviceD3D::Present", 2, level);
        NLX_Status status = NLX_STATUS_OK;
        if (level != NLX_D3DERR_DEVICELOST) {
            status = ResetDevice(window);
            if (status == NLX_STATUS_OK)
                return NLX_STATUS_OK;
        }
        m_deviceLost = true;
        return status;
    }
    if (NLX_RenderFailed(result)) {
        // The caller must learn of it, or it would never make its frame again.
        LogD3DError("NLX_VideoDeviceD3D::Present", 1, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::ResetDevice(NLX_WindowHandle window) {
    NLX_LockObject hold(m_lock);
    ReleaseDeviceResources();
    NLX_Status status = DoReset();
    InvalidateWindow(window, true);
    if (status == NLX_STATUS_OK)
        RestoreDeviceResources();
    return status;
}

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
    m_deviceLost = false;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::RestoreDeviceResources() {
    m_device->SetRenderState(NLX_RenderState::Lighting, 0);
    // a reset restores the device's sampler defaults
    m_samplerFilter[0] = m_samplerFilter[1] = NLX_RenderFilter::Point;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::SetRequiredBackBufferSize(int32_t width, int32_t height) {
    NLX_LockObject hold(m_lock);
    if (width < 0 || height < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_required = {width, height};
    const uint32_t oldWidth = m_presentation.backBufferWidth;
    const uint32_t oldHeight = m_presentation.backBufferHeight;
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

NLX_VideoSize NLX_VideoDeviceD3D::GetBackBufferSize() {
    return {static_cast<int32_t>(m_presentation.backBufferWidth),
            static_cast<int32_t>(m_presentation.backBufferHeight)};
}

NLX_VideoSize NLX_VideoDeviceD3D::GetRequiredBackBufferSize() {
    return m_required;
}

NLX_Status NLX_VideoDeviceD3D::GetViewport(NLX_VideoViewport& viewport) {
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
    if (x == 0 && y == 0 && width == 0 && height == 0) {
        width = m_presentation.backBufferWidth;
        height = m_presentation.backBufferHeight;
    }
    m_viewport = {x, y, width, height, minZ, maxZ};
    const NLX_RenderResult result = m_device
                                        ? m_device->SetViewport({x, y, width, height, minZ, maxZ})
                                        : NLX_D3DERR_INVALIDCALL;
    if (NLX_RenderFailed(result))
        LogD3DError("NLX_VideoDeviceD3D::SetViewport", 1, result);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::Clear(uint32_t flags, uint32_t argb, float z) {
    if (m_device && (flags & NLX_VIDEO_CLEAR_TARGET) != 0) {
        const NLX_RenderResult result = m_device->Clear(NLX_RENDER_CLEAR_TARGET, argb, z, 0);
        if (NLX_RenderFailed(result))
            LogD3DError("NLX_VideoDeviceD3D::Clear", 1, result);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::SetOrthographicView(float left, float top, float width,
                                                   float height) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_device->SetTransform(
        NLX_RenderTransform::Projection,
        NLX_RenderMatrix::OrthoOffCenterRH(left, left + width, top + height, top, -256, 256));
    m_device->SetTransform(NLX_RenderTransform::View,
                           NLX_RenderMatrix::LookAtRH({0, 0, 0, 1}, {0, 0, -1, 1}, {0, 1, 0, 1}));
    return NLX_STATUS_OK;
}

// ---- format tests

NLX_Status NLX_VideoDeviceD3D::TestFormatWith(const char* operation, NLX_PixelFormat format,
                                              bool texture, uint32_t usage, bool logFailure) {
    NLX_RenderCreationParameters creation;
    if (!m_device || m_display == nullptr || m_display->GetRenderSystem() == nullptr ||
        NLX_RenderFailed(m_device->GetCreationParameters(creation)))
        return NLX_FAIL(logFailure ? NLX_STATUS_INVALID_CALL : NLX_STATUS_INTERNAL_ERROR);
    const NLX_RenderSystem& system = *m_display->GetRenderSystem();
    const NLX_RenderFormat renderFormat = NLX_RenderFormatOf(format);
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
        LogD3DError(operation, 1, result);
    return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
}

NLX_Status NLX_VideoDeviceD3D::TestTextureFormat(NLX_PixelFormat format) {
    return TestFormatWith("NLX_VideoDeviceD3D::TestTextureFormat", format, true, 0, true);
}

NLX_Status NLX_VideoDeviceD3D::TestTextureFilterFormat(NLX_PixelFormat format) {
    return TestFormatWith("NLX_VideoDeviceD3D::TestTextureFilterFormat", format, true,
                          NLX_RENDER_USAGE_QUERY_FILTER, false);
}

NLX_Status NLX_VideoDeviceD3D::TestSurfaceStretchFormat(NLX_PixelFormat format) {
    return TestFormatWith("NLX_VideoDeviceD3D::TestSurfaceStretchFormat", format, false, 0, true);
}

NLX_Status NLX_VideoDeviceD3D::TestFormat(NLX_PixelFormat) {
    return NLX_STATUS_OK;
}

// ---- render states

NLX_Status NLX_VideoDeviceD3D::SetAlphaBlendEnabled(bool enabled) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_device->SetRenderState(NLX_RenderState::AlphaBlendEnable, enabled ? 1 : 0);
    return NLX_STATUS_OK;
}

namespace {
uint32_t BlendOf(int32_t mode) {
    switch (mode) {
        case 0:
            return NLX_RENDER_BLEND_SRCALPHA;
        case 1:
            return NLX_RENDER_BLEND_INVSRCALPHA;
        default:
            return NLX_RENDER_BLEND_ZERO;
    }
}
}  // namespace

NLX_Status NLX_VideoDeviceD3D::SetSourceBlend(int32_t mode) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_device->SetRenderState(NLX_RenderState::SourceBlend, BlendOf(mode));
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::SetDestinationBlend(int32_t mode) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_device->SetRenderState(NLX_RenderState::DestinationBlend, BlendOf(mode));
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::SetTextureFactor(NLX_Color color) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_device->SetRenderState(NLX_RenderState::TextureFactor, ToArgb(color));
    return NLX_STATUS_OK;
}

// With alpha blending on, true fades a whole texture by the factor's alpha.
NLX_Status NLX_VideoDeviceD3D::SetTextureFactorAlpha(bool enabled) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_device->SetTextureStageState(0, NLX_RenderStageState::AlphaOp, NLX_RENDER_TOP_SELECTARG1);
    m_device->SetTextureStageState(0, NLX_RenderStageState::AlphaArg1,
                                   enabled ? NLX_RENDER_TA_TFACTOR : NLX_RENDER_TA_CURRENT);
    m_device->SetTextureStageState(0, NLX_RenderStageState::ColorOp,
                                   enabled ? NLX_RENDER_TOP_MODULATE : NLX_RENDER_TOP_SELECTARG1);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::SetTextureFiltering(bool enabled) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_RenderFilter filter = enabled ? NLX_RenderFilter::Linear : NLX_RenderFilter::None;
    if (m_samplerFilter[0] == filter && m_samplerFilter[1] == filter)
        return NLX_STATUS_OK;
    m_samplerFilter[0] = m_samplerFilter[1] = filter;
    m_device->SetSamplerState(0, NLX_RenderSamplerState::MagFilter, static_cast<uint32_t>(filter));
    m_device->SetSamplerState(0, NLX_RenderSamplerState::MinFilter, static_cast<uint32_t>(filter));
    return NLX_STATUS_OK;
}

// ---- primitives

namespace {
NLX_RenderVertex ToRender(const NLX_VideoVertex& v) {
    return {v.x, v.y, v.z, ToArgb(v.color), v.u, v.v};
}
}  // namespace

NLX_Status NLX_VideoDeviceD3D::DrawTriangle(const NLX_VideoVertex& a, const NLX_VideoVertex& b,
                                            const NLX_VideoVertex& c) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_RenderVertex v[3] = {ToRender(a), ToRender(b), ToRender(c)};
    m_device->DrawPrimitiveUP(1, v);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::DrawLine(const NLX_VideoVertex& from, const NLX_VideoVertex& to,
                                        double width) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    {
        NLX_LockObject hold(m_lock);
        if (!m_line) {
            const NLX_RenderResult result = NLX_RenderLine::Create(*m_device, m_line);
            if (NLX_RenderFailed(result)) {
                LogD3DError("NLX_VideoDeviceD3D::DrawLine", 1, result);
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
        }
    }
    const NLX_RenderPoint points[2] = {{from.x, from.y}, {to.x, to.y}};
    m_line->SetWidth(static_cast<float>(width));
    m_line->Begin();
    m_line->Draw(points, 2, ToArgb(from.color));
    m_line->End();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::DrawTexture(NLX_Texture* texture, float x, float y, float width,
                                           float height) {
    std::shared_ptr<NLX_RenderTexture> d3d;
    NLX_Status status = GetD3DTexture(texture, d3d);
    if (status != NLX_STATUS_OK)
        return status;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    const NLX_RenderVertex topLeft{x, y, 0, kWhite, 0, 0};
    const NLX_RenderVertex topRight{x + width, y, 0, kWhite, 1, 0};
    const NLX_RenderVertex bottomRight{x + width, y + height, 0, kWhite, 1, 1};
    const NLX_RenderVertex bottomLeft{x, y + height, 0, kWhite, 0, 1};
    const NLX_RenderVertex v[6] = {topLeft, topRight,    bottomRight,
                                   topLeft, bottomRight, bottomLeft};
    m_device->SetTexture(0, d3d);
    m_device->DrawPrimitiveUP(2, v);
    m_device->SetTexture(0, nullptr);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::MakeSprite(const char* operation) {
    if (m_sprite)
        return NLX_STATUS_OK;
    const NLX_RenderResult result = NLX_RenderSprite::Create(*m_device, m_sprite);
    if (NLX_RenderFailed(result)) {
        LogD3DError(operation, 2, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::StretchTextureScreenSpace(NLX_Texture* texture, int32_t x, int32_t y,
                                                         int32_t width, int32_t height,
                                                         NLX_Color color) {
    NLX_LockObject hold(m_lock);
    std::shared_ptr<NLX_RenderTexture> d3d;
    NLX_Status status = GetD3DTexture(texture, d3d);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = MakeSprite("NLX_VideoDeviceD3D::StretchTextureScreenSpace");
    if (status != NLX_STATUS_OK)
        return status;
    NLX_RenderSurfaceDesc desc;
    if (NLX_RenderFailed(d3d->GetLevelDesc(0, desc)) || desc.width == 0 || desc.height == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    m_sprite->SetTransform(NLX_RenderScalingAbout(fx, fy, static_cast<float>(width) / desc.width,
                                                  static_cast<float>(height) / desc.height));
    m_sprite->Begin(NLX_RENDER_SPRITE_ALPHABLEND);
    m_sprite->Draw(*d3d, {0, 0}, {fx, fy}, ToArgb(color));
    m_sprite->End();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::SetTexture(NLX_Texture* texture, uint32_t stage) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    std::shared_ptr<NLX_RenderTexture> d3d;
    if (texture != nullptr) {
        NLX_Status status = GetD3DTexture(texture, d3d);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    m_device->SetTexture(stage, std::move(d3d));
    return NLX_STATUS_OK;
}

// ---- fonts and text

NLX_DeviceFontD3D::~NLX_DeviceFontD3D() {
    if (m_device != nullptr) {
        m_device->ReleaseFont(this);
        m_device = nullptr;
    }
}

NLX_Status NLX_DeviceFontD3D::Bind(NLX_VideoDeviceD3D& device,
                                   std::shared_ptr<NLX_RenderFont> font) {
    if (m_font)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_device = &device;
    m_font = std::move(font);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::CreateFont(const std::wstring& faceName, int32_t height,
                                          std::unique_ptr<NLX_VideoDeviceFont>& font) {
    font.reset();
    static const char* const kOperation = "NLX_VideoDeviceD3D::CreateFontW";
    NLX_LockObject hold(m_lock);
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_SystemFont description;
    description.face = faceName.substr(0, 31);
    description.height = height;
    std::string path;
    int index = 0;
    NLX_RenderResult result = NLX_E_FAIL;
    std::shared_ptr<NLX_RenderFont> made;
    if (NLX_FindFontFile(description, path, index) == NLX_STATUS_OK)
        result = NLX_RenderFont::Create(path, index, height, made);
    if (NLX_RenderFailed(result)) {
        LogD3DError(kOperation, 1, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    NLX_Status status = MakeSprite(kOperation);
    if (status != NLX_STATUS_OK)
        return status;
    std::unique_ptr<NLX_DeviceFontD3D> object(new (std::nothrow) NLX_DeviceFontD3D());
    if (!object)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    status = object->Bind(*this, made);
    if (status != NLX_STATUS_OK)
        return status;
    m_fonts.emplace_back(object.get(), std::move(made));
    font = std::move(object);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::ReleaseFont(NLX_VideoDeviceFont* font) {
    NLX_LockObject hold(m_lock);
    auto it = std::find_if(m_fonts.begin(), m_fonts.end(),
                           [font](const auto& entry) { return entry.first == font; });
    if (font == nullptr || it == m_fonts.end())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_fonts.erase(it);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::DrawTextOnce(NLX_RenderFont& font, const std::wstring& text,
                                            NLX_RenderRect& rect, uint32_t format, uint32_t argb) {
    font.DrawText(*m_sprite, text, -1, rect, format, argb);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::DrawText(const std::wstring& text, NLX_VideoRect& rect,
                                        NLX_VideoDeviceFont* font, NLX_Color color, double scaleX,
                                        double scaleY, uint32_t flags) {
    NLX_LockObject hold(m_lock);
    auto it = std::find_if(m_fonts.begin(), m_fonts.end(),
                           [font](const auto& entry) { return entry.first == font; });
    if (font == nullptr || it == m_fonts.end() || !m_sprite)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_RenderFont& d3dFont = *it->second;
    // left wins over right and top over bottom; nothing centres
    uint32_t format = 0;
    if ((flags & 0x1) == 0 && (flags & 0x4) != 0)
        format |= NLX_RENDER_DT_RIGHT;
    if ((flags & 0x2) == 0 && (flags & 0x8) != 0)
        format |= NLX_RENDER_DT_BOTTOM;
    if ((flags & 0x10) != 0)
        format |= NLX_RENDER_DT_SINGLELINE;
    if ((flags & 0x20) != 0)
        format |= NLX_RENDER_DT_NOCLIP;
    if ((flags & 0x40) != 0)
        format |= NLX_RENDER_DT_CALCRECT;
    if ((flags & 0x100) != 0)
        format |= NLX_RENDER_DT_WORDBREAK;
    NLX_RenderRect r = ToRender(rect);
    m_sprite->SetTransform(
        NLX_RenderScalingAbout(static_cast<float>(r.left), static_cast<float>(r.top),
                               static_cast<float>(scaleX), static_cast<float>(scaleY)));
    m_sprite->Begin(NLX_RENDER_SPRITE_ALPHABLEND);
    if ((flags & 0x80) != 0 && (flags & 0x40) == 0) {
        // twelve copies to the lower right, at a sixth of the text's alpha
        const uint32_t shadow = (color.GetAlpha() / 3 / 2) << 24;
        constexpr double kPi = 3.14159265358979323846;
        for (int radius = 0; radius < 4; ++radius) {
            for (int degrees : {300, 315, 330}) {
                const double angle = degrees * kPi / 180;
                const int32_t dx = static_cast<int32_t>(std::cos(angle) * radius);
                const int32_t dy = static_cast<int32_t>(-std::sin(angle) * radius);
                NLX_RenderRect moved{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
                DrawTextOnce(d3dFont, text, moved, format, shadow);
            }
        }
    }
    DrawTextOnce(d3dFont, text, r, format, ToArgb(color));
    m_sprite->End();
    if ((flags & 0x40) != 0)
        rect = {r.left, r.top, r.right, r.bottom};
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::SetSurfaceFiltering(bool enabled) {
    NLX_LockObject hold(m_lock);
    m_surfaceFilter = enabled ? NLX_RenderFilter::Linear : NLX_RenderFilter::None;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::ColorFillRenderTarget(NLX_Color color, const NLX_VideoRect* rect) {
    std::shared_ptr<NLX_RenderSurface> target;
    if (!m_device || NLX_RenderFailed(m_device->GetRenderTarget(0, target)))
        return NLX_STATUS_OK;
    const NLX_RenderRect r = rect ? ToRender(*rect) : NLX_RenderRect{};
    m_device->ColorFill(target.get(), rect ? &r : nullptr, ToArgb(color));
    return NLX_STATUS_OK;
}

// ---- registries

NLX_Status NLX_VideoDeviceD3D::GetD3DTexture(NLX_Texture* texture,
                                             std::shared_ptr<NLX_RenderTexture>& out) {
    NLX_LockObject hold(m_lock);
    out.reset();
    auto it = m_textures.find(dynamic_cast<NLX_TextureD3D*>(texture));
    if (texture == nullptr || it == m_textures.end())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!it->second)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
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
    auto it = m_textures.find(dynamic_cast<NLX_TextureD3D*>(texture));
    if (texture == nullptr || it == m_textures.end() || !it->second)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_textures.erase(it);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::ReleaseSurface(NLX_Surface* surface) {
    NLX_LockObject hold(m_lock);
    auto it = m_surfaces.find(dynamic_cast<NLX_SurfaceD3D*>(surface));
    if (surface == nullptr || it == m_surfaces.end() || !it->second)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_surfaces.erase(it);
    return NLX_STATUS_OK;
}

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
    made->Attach(texture);
    NLX_LockObject hold(m_lock);
    m_textures[made.get()] = std::move(texture);
    out = std::move(made);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::RegisterSurface(std::unique_ptr<NLX_SurfaceD3D>& made,
                                               std::shared_ptr<NLX_RenderSurface> surface,
                                               std::unique_ptr<NLX_Surface>& out) {
    made->Attach(surface);
    NLX_LockObject hold(m_lock);
    m_surfaces[made.get()] = std::move(surface);
    out = std::move(made);
    return NLX_STATUS_OK;
}

// ---- creation

template <class Made, class Out>
NLX_Status NLX_VideoDeviceD3D::BeginCreate(std::unique_ptr<Out>& out, std::unique_ptr<Made>& made) {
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
    NLX_RenderResult result = m_device->CreateTexture(
        static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)), 1,
        NLX_RenderFormatOf(format), NLX_RenderPool::Managed, created);
    if (NLX_RenderFailed(result)) {
        LogD3DError("NLX_VideoDeviceD3D::CreateTexture", 1, result);
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    if (fillBlack) {
        std::shared_ptr<NLX_RenderSurface> level;
        created->GetSurfaceLevel(0, level);
        result = level ? level->Fill(nullptr, kOpaqueBlack) : NLX_D3DERR_INVALIDCALL;
        if (NLX_RenderFailed(result)) {
            LogD3DError("NLX_VideoDeviceD3D::CreateTexture", 2, result);
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        }
    }
    return RegisterTexture(made, std::move(created), texture);
}

NLX_Status NLX_VideoDeviceD3D::CreateOffscreenSurface(int32_t width, int32_t height,
                                                      NLX_PixelFormat format, bool fillBlack,
                                                      std::unique_ptr<NLX_Surface>& surface) {
    NLX_LockObject hold(m_lock);
    std::unique_ptr<NLX_SurfaceD3D> made;
    if (NLX_Status status = BeginCreate(surface, made); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::shared_ptr<NLX_RenderSurface> created;
    NLX_RenderResult result = m_device->CreateOffscreenPlainSurface(
        static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)),
        NLX_RenderFormatOf(format), NLX_RenderPool::Default, created);
    if (NLX_RenderFailed(result)) {
        LogD3DError("NLX_VideoDeviceD3D::CreateOffscreenSurface", 1, result);
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    if (fillBlack) {
        result = m_device->ColorFill(created.get(), nullptr, kOpaqueBlack);
        if (NLX_RenderFailed(result))
            LogD3DError("NLX_VideoDeviceD3D::CreateOffscreenSurface", 2, result);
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
    NLX_LockObject holdImage(image.GetLock());
    const NLX_PixelFormat format = image.GetPixelFormat();
    // formats without pixel access cannot be copied
    if (format == NLX_PF_NONE || format == NLX_PF_UYVY_422 || format == NLX_PF_YUYV_422 ||
        format == NLX_PF_RGB_565)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    if (width == 0 && height == 0) {
        width = image.GetWidth();
        height = image.GetHeight();
    }
    std::shared_ptr<NLX_RenderSurface> created;
    NLX_RenderResult result = m_device->CreateOffscreenPlainSurface(
        static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0)),
        m_displayMode.format, NLX_RenderPool::Default, created);
    if (NLX_RenderFailed(result)) {
        LogD3DError("NLX_VideoDeviceD3D::CreateBitmapSurface", 1, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    NLX_RenderLockedRect locked;
    result = created->LockRect(locked, nullptr, 0);
    if (NLX_RenderFailed(result)) {
        LogD3DError("NLX_VideoDeviceD3D::CreateBitmapSurface", 2, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // a copy that picks the nearest pixel, as a stretching blit does
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = RowOf(locked, y);
        const int32_t sy = static_cast<int32_t>(int64_t{y} * image.GetHeight() / height);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = static_cast<int32_t>(int64_t{x} * image.GetWidth() / width);
            row[x] = ToArgb(image.GetPixel(sx, sy)) | 0xFF000000u;
        }
    }
    created->UnlockRect();
    return RegisterSurface(made, std::move(created), surface);
}

NLX_Status NLX_VideoDeviceD3D::LoadResourceTexture(const char* operation, int32_t resource,
                                                   int32_t width, int32_t height,
                                                   NLX_Color colorKey, NLX_RenderPool pool,
                                                   std::shared_ptr<NLX_RenderTexture>& texture) {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    if (!NLX_FindResourceBitmap(resource, bytes, count)) {
        LogD3DError(operation, 1, NLX_D3DERR_NOTFOUND);
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    NLX_Bitmap bitmap;
    if (bitmap.ReadBmp(bytes, count) != NLX_STATUS_OK) {
        LogD3DError(operation, 1, NLX_D3DXERR_INVALIDDATA);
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
    if (!NLX_RenderFailed(result))
        result = texture->LockRect(0, locked, nullptr, 0);
    if (NLX_RenderFailed(result)) {
        texture.reset();
        LogD3DError(operation, 1, result);
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    const uint32_t key = ToArgb(colorKey);
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = RowOf(locked, y);
        const int32_t sy = static_cast<int32_t>(int64_t{y} * bitmap.GetHeight() / height);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = static_cast<int32_t>(int64_t{x} * bitmap.GetWidth() / width);
            const uint32_t argb = ToArgb(bitmap.GetPixel(sx, sy));
            row[x] = argb == key ? 0 : argb;
        }
    }
    texture->UnlockRect(0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::CreateResourceTexture(int32_t resource, int32_t width,
                                                     int32_t height, NLX_Color colorKey,
                                                     std::unique_ptr<NLX_Texture>& texture) {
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
    NLX_Status status =
        LoadResourceTexture("NLX_VideoDeviceD3D::CreateResourceSurface", resource, width, height,
                            colorKey, NLX_RenderPool::Default, created);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::shared_ptr<NLX_RenderSurface> level;
    const NLX_RenderResult result = created->GetSurfaceLevel(0, level);
    if (NLX_RenderFailed(result)) {
        LogD3DError("NLX_VideoDeviceD3D::CreateResourceSurface", 2, result);
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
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
    const NLX_RenderRect r = rect ? ToRender(*rect) : NLX_RenderRect{};
    if (!NLX_RenderFailed(result))
        result = m_device->ColorFill(level.get(), rect ? &r : nullptr, ToArgb(color));
    if (NLX_RenderFailed(result))
        LogD3DError("NLX_VideoDeviceD3D::ColorFill", 1, result);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::ColorFill(NLX_Surface* surface, NLX_Color color,
                                         const NLX_VideoRect* rect) {
    NLX_LockObject hold(m_lock);
    std::shared_ptr<NLX_RenderSurface> found;
    NLX_Status status = GetD3DSurface(surface, found);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const NLX_RenderRect r = rect ? ToRender(*rect) : NLX_RenderRect{};
    const NLX_RenderResult result =
        m_device->ColorFill(found.get(), rect ? &r : nullptr, ToArgb(color));
    if (NLX_RenderFailed(result))
        LogD3DError("NLX_VideoDeviceD3D::ColorFill", 2, result);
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
        LogD3DError("NLX_VideoDeviceD3D::StretchSurface", 1, result);
    NLX_RenderRect to{x, y, x + width, y + height};
    if (width == 0 && height == 0 && target)
        to = {x, y, x + static_cast<int32_t>(target->Desc().width),
              y + static_cast<int32_t>(target->Desc().height)};
    NLX_RenderRect from{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight};
    if (sourceWidth == 0 && sourceHeight == 0)
        from = {sourceX, sourceY, sourceX + static_cast<int32_t>(source->Desc().width),
                sourceY + static_cast<int32_t>(source->Desc().height)};
    result = m_device->StretchRect(source.get(), &from, target.get(), &to, m_surfaceFilter);
    if (result == NLX_D3DERR_INVALIDCALL) {
        LogD3DError("NLX_VideoDeviceD3D::StretchSurface", 2, result);
        if (m_surfaceFilter == NLX_RenderFilter::None)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        const NLX_RenderFilter previous = m_surfaceFilter;
        NLX_LOG(NLX_LOG_DEV, L"D3D - Disabling surface filtering");
        m_surfaceFilter = NLX_RenderFilter::None;
        result = m_device->StretchRect(source.get(), &from, target.get(), &to, m_surfaceFilter);
        if (NLX_RenderFailed(result)) {
            LogD3DError("NLX_VideoDeviceD3D::StretchSurface", 3, result);
            NLX_LOG(NLX_LOG_DEV, L"D3D - Enabling surface filtering");
            m_surfaceFilter = previous;
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
    } else if (NLX_RenderFailed(result)) {
        // The caller must learn of it, or it would never make its frame again.
        LogD3DError("NLX_VideoDeviceD3D::StretchSurface", 2, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::CopySurface(NLX_Surface* destination, NLX_Surface* source) {
    if (destination == nullptr || source == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    source->Acquire();
    destination->Acquire();
    std::shared_ptr<NLX_RenderSurface> from, to;
    NLX_Status status = GetD3DSurface(source, from);
    if (status == NLX_STATUS_OK)
        status = GetD3DSurface(destination, to);
    if (status == NLX_STATUS_OK) {
        const NLX_RenderRect rect{0, 0, static_cast<int32_t>(from->Desc().width),
                                  static_cast<int32_t>(from->Desc().height)};
        NLX_RenderResult result =
            m_device->StretchRect(from.get(), &rect, to.get(), &rect, m_surfaceFilter);
        if (NLX_RenderFailed(result) && m_surfaceFilter != NLX_RenderFilter::None) {
            NLX_LOG(NLX_LOG_DEV, L"D3D - Disabling surface filtering");
            m_surfaceFilter = NLX_RenderFilter::None;
            result = m_device->StretchRect(from.get(), &rect, to.get(), &rect, m_surfaceFilter);
        }
        if (NLX_RenderFailed(result)) {
            LogD3DError("NLX_VideoDeviceD3D::CopySurface", 1, result);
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
    const NLX_RenderRect toRect{x, y, x + width, y + height};
    if (NLX_RenderFailed(m_device->StretchRect(fromLevel.get(), &fromRect, toLevel.get(), &toRect,
                                               m_surfaceFilter)))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}
