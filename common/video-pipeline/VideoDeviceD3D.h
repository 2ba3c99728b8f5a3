/*
 * Implements the display and device interfaces over the render layer. The display owns the render
 * system, and each device it makes borrows that system to choose an adapter and test formats.
 * Pictures and fonts belong to the caller, while the device keeps a registry with its own
 * reference to each render object. That registry lets a reset strip all listed surfaces before the
 * render device is reset. Create must succeed before drawing, and the display must outlive its
 * devices.
 */
#pragma once
// The display and the device over the software render layer, with the
// surfaces and textures they make. The class names are those the log lines
// carry ("NLX_VideoDeviceD3D::Present(1): Direct3D Error 0x...").

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/Lock.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderDraw.h"
#include "platform/render/RenderFont.h"
#include "video-pipeline/VideoDevice.h"

// The symbolic name of a render result ("D3DERR_DEVICELOST"); another code
// as "D3DERR_0x" and eight upper-case hexadecimal digits.
std::wstring NLX_GetD3DErrorName(NLX_RenderResult result);

// The render format of a pixel format (Unknown when it has none).
NLX_RenderFormat NLX_RenderFormatOf(NLX_PixelFormat format);

// Every failing render call of the device writes this entry.
void NLX_LogD3DError(const char* operation, int call, NLX_RenderResult result);

// NLX_Color is 0xAABBGGRR, the render layer takes 0xAARRGGBB.
inline uint32_t NLX_ToRenderArgb(NLX_Color color) {
    // Alpha and green keep their places while red and blue change sides: 0x80112233 keeps
    // 0x80002200, moves 0x33 up and 0x11 down, and gives 0x80332211. Applying it twice returns the
    // original value.
    const uint32_t v = color.GetValue();
    return (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
}

inline NLX_RenderRect NLX_ToRenderRect(const NLX_VideoRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Declared ahead because the pictures and fonts below point back to the device that is defined
// last.
class NLX_VideoDeviceD3D;

// A surface object is a shell around shared pixels: it starts empty, gets them through Attach, and
// can lose them in a device reset while its owner still holds the object. Callers therefore have
// to expect a surface that is no longer valid.
class NLX_SurfaceD3D : public NLX_Surface {
  public:
    explicit NLX_SurfaceD3D(NLX_VideoDeviceD3D& device) : m_device(device) {}
    ~NLX_SurfaceD3D() override;

    NLX_Status GetFormat(NLX_VideoFormatInfo& format) override;
    NLX_Status Lock(uint8_t*& pixels, NLX_VideoFormatInfo& format) override;
    NLX_Status Unlock(uint8_t*& pixels) override;
    NLX_Status CopyFrom(NLX_Surface& source) override;
    // Waits without a time limit, so a holder that asks again before ReleaseAccess blocks itself
    // for good. Being a semaphore, it is not tied to a thread: one thread may acquire and another
    // release.
    NLX_Status Acquire() override { return m_access.Wait(NLX_INFINITE); }
    NLX_Status ReleaseAccess() override { return m_access.Release(1); }
    bool IsValid() override;
    // Called by ReleaseDeviceResources with the device lock held, just before a reset. Nothing
    // attaches new pixels afterwards.
    NLX_Status DropResources() override;
    // With a pitch (while locked) or without (computed from the width).
    virtual NLX_Status Describe(NLX_VideoFormatInfo& format, const int32_t* pitch);

    // By the device at creation.
    void Attach(std::shared_ptr<NLX_RenderSurface> surface);

  private:
    // Returns its own reference, so pixels in use stay alive even if DropResources clears the
    // member on another thread meanwhile.
    std::shared_ptr<NLX_RenderSurface> Held() const;

    // A plain reference, so the device must still exist whenever the surface uses it, its
    // destruction included.
    NLX_VideoDeviceD3D& m_device;
    // Mutable because Held is const and still has to lock.
    mutable std::mutex m_holdLock;  // guards the pointer; the semaphore the pixels
    std::shared_ptr<NLX_RenderSurface> m_surface;
    // One permit, free at the start: one holder of the pixels at a time.
    NLX_Semaphore m_access{1, 1};
};

// Unlike a surface, a texture has no lock or semaphore of its own, since a reset leaves its pixels
// in place and no other thread has to take them away.
class NLX_TextureD3D : public NLX_Texture {
  public:
    explicit NLX_TextureD3D(NLX_VideoDeviceD3D& device) : m_device(device) {}
    ~NLX_TextureD3D() override;

    NLX_Status GetFormat(NLX_VideoFormatInfo& format) override;
    NLX_Status Lock(uint8_t*& pixels, NLX_VideoFormatInfo& format) override;
    NLX_Status Unlock(uint8_t*& pixels) override;
    bool IsValid() override { return m_texture != nullptr; }
    virtual NLX_Status Describe(NLX_VideoFormatInfo& format, const int32_t* pitch);

    // Until this is called with a texture, IsValid is false.
    void Attach(std::shared_ptr<NLX_RenderTexture> texture);

  private:
    NLX_VideoDeviceD3D& m_device;
    std::shared_ptr<NLX_RenderTexture> m_texture;
};

// A font of the device: one reference to the render font, and the device
// that lists it (none once detached). Deleting it takes it off the list.
class NLX_DeviceFontD3D : public NLX_VideoDeviceFont {
  public:
    NLX_DeviceFontD3D() = default;
    ~NLX_DeviceFontD3D() override;
    // A copy would be a second object that the device's list does not know, and Detach would not
    // reach it.
    NLX_DeviceFontD3D(const NLX_DeviceFontD3D&) = delete;
    NLX_DeviceFontD3D& operator=(const NLX_DeviceFontD3D&) = delete;

    // 201 when already bound.
    NLX_Status Bind(NLX_VideoDeviceD3D& device, std::shared_ptr<NLX_RenderFont> font);
    // By a device that goes away while the font lives on.
    void Detach() { m_device = nullptr; }

  private:
    // Null before Bind and after Detach; in both cases there is no list to leave on deletion.
    NLX_VideoDeviceD3D* m_device = nullptr;
    std::shared_ptr<NLX_RenderFont> m_font;
};

// The hardware decoding library. This platform has none, so loading fails
// and the device carries on without a device manager.
class NLX_Dxva2Library {
  public:
    NLX_Status Load();
    // Does nothing, so the device's destructor can call it whether or not Load was ever tried.
    void Unload() {}
};

// Initialize has to come before CreateDevice, because a device asks for the render system while it
// is being created and fails without one.
class NLX_VideoDisplayD3D : public NLX_VideoDisplay {
  public:
    NLX_VideoDisplayD3D() = default;
    ~NLX_VideoDisplayD3D() override = default;

    NLX_Status Initialize() override;
    NLX_Status Uninitialize() override;
    NLX_Status CreateDevice(NLX_WindowHandle window,
                            std::unique_ptr<NLX_VideoDevice>& device) override;
    NLX_Status DestroyDevice(std::unique_ptr<NLX_VideoDevice>& device) override;

    // Null before Initialize and after Uninitialize. The pointer is borrowed, so callers check it
    // and fetch it again for each use instead of storing it.
    NLX_RenderSystem* GetRenderSystem() const { return m_system.get(); }

  private:
    std::unique_ptr<NLX_RenderSystem> m_system;
};

// Ties the render device to its registries, cached states and reset parameters. Callers work frame
// by frame: BeginRender, drawing, EndRender, Present. A lost device is noticed in Present and
// recovered there or in the next BeginRender, at the price of the surfaces.
class NLX_VideoDeviceD3D : public NLX_VideoDevice {
  public:
    NLX_VideoDeviceD3D() = default;
    ~NLX_VideoDeviceD3D() override;
    // Surfaces, textures and fonts hold this object's address, so it can be neither copied nor
    // moved.
    NLX_VideoDeviceD3D(const NLX_VideoDeviceD3D&) = delete;
    NLX_VideoDeviceD3D& operator=(const NLX_VideoDeviceD3D&) = delete;

    NLX_Status BeginRender(NLX_WindowHandle window) override;
    NLX_Status EndRender() override;
    NLX_Status Present(NLX_WindowHandle window) override;
    void ForgetWindow(NLX_WindowHandle window) override;
    NLX_Status GetViewport(NLX_VideoViewport& viewport) override;
    NLX_Status SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ,
                           float maxZ) override;
    NLX_Status SetRequiredBackBufferSize(int32_t width, int32_t height) override;
    NLX_VideoSize GetBackBufferSize() override;
    NLX_VideoSize GetRequiredBackBufferSize() override;
    NLX_Status Clear(uint32_t flags, uint32_t argb, float z) override;
    NLX_Status ColorFill(NLX_Texture* texture, NLX_Color color, const NLX_VideoRect* rect) override;
    NLX_Status ColorFill(NLX_Surface* surface, NLX_Color color, const NLX_VideoRect* rect) override;
    NLX_Status ColorFillRenderTarget(NLX_Color color, const NLX_VideoRect* rect) override;
    NLX_Status SetOrthographicView(float left, float top, float width, float height) override;

    NLX_Status SetAlphaBlendEnabled(bool enabled) override;
    NLX_Status SetSourceBlend(int32_t mode) override;
    NLX_Status SetDestinationBlend(int32_t mode) override;
    NLX_Status SetTextureFactor(NLX_Color color) override;
    NLX_Status SetTextureFactorAlpha(bool enabled) override;
    NLX_Status SetTextureFiltering(bool enabled) override;
    NLX_Status SetSurfaceFiltering(bool enabled) override;
    NLX_Status DrawTriangle(const NLX_VideoVertex& a, const NLX_VideoVertex& b,
                            const NLX_VideoVertex& c) override;
    NLX_Status DrawLine(const NLX_VideoVertex& from, const NLX_VideoVertex& to,
                        double width) override;
    NLX_Status CreateFont(const std::wstring& faceName, int32_t height,
                          std::unique_ptr<NLX_VideoDeviceFont>& font) override;
    NLX_Status ReleaseFont(NLX_VideoDeviceFont* font) override;
    NLX_Status DrawText(const std::wstring& text, NLX_VideoRect& rect, NLX_VideoDeviceFont* font,
                        NLX_Color color, double scaleX, double scaleY, uint32_t flags) override;

    NLX_Status TestTextureFilterFormat(NLX_PixelFormat format) override;
    NLX_Status TestFormat(NLX_PixelFormat format) override;
    NLX_Status TestTextureFormat(NLX_PixelFormat format) override;
    NLX_Status TestSurfaceStretchFormat(NLX_PixelFormat format) override;

    NLX_Status DrawTexture(NLX_Texture* texture, float x, float y, float width,
                           float height) override;
    NLX_Status StretchTextureScreenSpace(NLX_Texture* texture, int32_t x, int32_t y, int32_t width,
                                         int32_t height, NLX_Color color) override;
    NLX_Status SetTexture(NLX_Texture* texture, uint32_t stage) override;

    NLX_Status StretchTexture(NLX_Texture* destination, int32_t x, int32_t y, int32_t width,
                              int32_t height, NLX_Texture* source, int32_t sourceX,
                              int32_t sourceY) override;
    NLX_Status CreateTexture(int32_t width, int32_t height, NLX_PixelFormat format, bool fillBlack,
                             std::unique_ptr<NLX_Texture>& texture) override;
    NLX_Status ReleaseTexture(NLX_Texture* texture) override;
    NLX_Status StretchSurface(NLX_Surface* surface, int32_t x, int32_t y, int32_t width,
                              int32_t height, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                              int32_t sourceHeight) override;
    NLX_Status CopySurface(NLX_Surface* destination, NLX_Surface* source) override;
    NLX_Status CreateOffscreenSurface(int32_t width, int32_t height, NLX_PixelFormat format,
                                      bool fillBlack,
                                      std::unique_ptr<NLX_Surface>& surface) override;
    NLX_Status ReleaseSurface(NLX_Surface* surface) override;
    NLX_Status CreateBitmapSurface(const NLX_Image& image, int32_t width, int32_t height,
                                   std::unique_ptr<NLX_Surface>& surface) override;
    NLX_Status CreateResourceSurface(int32_t resource, int32_t width, int32_t height,
                                     NLX_Color colorKey,
                                     std::unique_ptr<NLX_Surface>& surface) override;
    NLX_Status CreateResourceTexture(int32_t resource, int32_t width, int32_t height,
                                     NLX_Color colorKey,
                                     std::unique_ptr<NLX_Texture>& texture) override;

    NLX_Status Create(NLX_WindowHandle window, NLX_VideoDisplayD3D& display);
    NLX_Status ReleaseDevice();

    // Registry look-ups (no reference is added for the caller).
    NLX_Status GetD3DTexture(NLX_Texture* texture, std::shared_ptr<NLX_RenderTexture>& out);
    NLX_Status GetD3DSurface(NLX_Surface* surface, std::shared_ptr<NLX_RenderSurface>& out);
    // The render device, for the drawing code and tests.
    NLX_RenderDevice* GetRenderDevice() const { return m_device.get(); }
    // Tells whether the last recovery in Present is still outstanding; it reads the atomic flag
    // without taking m_lock.
    bool IsDeviceLost() const { return m_deviceLost.load(); }
    int32_t GetSurfaceCount();
    int32_t GetTextureCount();

  private:
    void LogAdapters(NLX_RenderSystem& system, uint32_t count, uint32_t& largestWidth,
                     uint32_t& largestHeight);
    NLX_Status CreateDeviceManager();
    // The path for a lost device. SetRequiredBackBufferSize runs the same release, reset and
    // restore steps itself, but without asking for a repaint.
    NLX_Status ResetDevice(NLX_WindowHandle window);
    void ReleaseDeviceResources();
    NLX_Status DoReset();
    NLX_Status RestoreDeviceResources();
    void InvalidateWindow(NLX_WindowHandle window, bool erase);
    // The shared body of the format tests: texture chooses between a texture check and a surface
    // conversion check.
    NLX_Status TestFormatWith(const char* operation, NLX_PixelFormat format, bool texture,
                              uint32_t usage, bool logFailure);
    // The start of every factory: the output emptied, a device, the object
    // made.
    template <class Made, class Out>
    NLX_Status BeginCreate(std::unique_ptr<Out>& out, std::unique_ptr<Made>& made);
    NLX_Status RegisterTexture(std::unique_ptr<NLX_TextureD3D>& made,
                               std::shared_ptr<NLX_RenderTexture> texture,
                               std::unique_ptr<NLX_Texture>& out);
    NLX_Status RegisterSurface(std::unique_ptr<NLX_SurfaceD3D>& made,
                               std::shared_ptr<NLX_RenderSurface> surface,
                               std::unique_ptr<NLX_Surface>& out);
    NLX_Status MakeSprite(const char* operation);
    NLX_Status DrawTextOnce(NLX_RenderFont& font, const std::wstring& text, NLX_RenderRect& rect,
                            uint32_t format, uint32_t argb);
    NLX_Status LoadResourceTexture(const char* operation, int32_t resource, int32_t width,
                                   int32_t height, NLX_Color colorKey, NLX_RenderPool pool,
                                   std::shared_ptr<NLX_RenderTexture>& texture);

    // Not owned, and null until Create has succeeded.
    NLX_VideoDisplayD3D* m_display = nullptr;
    // Null before Create and after ReleaseDevice, so methods test it before drawing or resetting.
    std::unique_ptr<NLX_RenderDevice> m_device;
    // Read once in Create. It supplies the back buffer format and is the display format that later
    // format tests compare with.
    NLX_RenderDisplayMode m_displayMode;
    // Holds the real back buffer size, which after Create can only grow, and the window that
    // repaints fall back on.
    NLX_RenderPresentParameters m_presentation;
    // Keyed by the caller's object, with a second reference to its render texture. A reset leaves
    // this map alone.
    std::map<NLX_TextureD3D*, std::shared_ptr<NLX_RenderTexture>> m_textures;
    // Emptied before a reset: a reference left here would keep default-pool pixels alive and stand
    // in the way of Reset.
    std::map<NLX_SurfaceD3D*, std::shared_ptr<NLX_RenderSurface>> m_surfaces;
    // Each font with the list's own reference to its render font.
    std::vector<std::pair<NLX_DeviceFontD3D*, std::shared_ptr<NLX_RenderFont>>> m_fonts;
    // These two helpers are released before m_device wherever the device goes away.
    std::unique_ptr<NLX_RenderLine> m_line;
    std::unique_ptr<NLX_RenderSprite> m_sprite;
    // The sampler filters last sent (Direct3D's default is point).
    NLX_RenderFilter m_samplerFilter[2] = {NLX_RenderFilter::Point, NLX_RenderFilter::Point};
    // The viewport last requested, or last read back from the render device by GetViewport.
    NLX_VideoViewport m_viewport;
    // The size last asked for; it can be smaller than the back buffer but is not used to shrink
    // it.
    NLX_VideoSize m_required;
    // Taken again by methods that already hold it, as ResetDevice does through
    // ReleaseDeviceResources, so it must be recursive.
    NLX_Lock m_lock;
    // Not touched by a reset, unlike the sampler filters, which go back to point.
    NLX_RenderFilter m_surfaceFilter = NLX_RenderFilter::None;
    // Atomic because BeginRender, Present and IsDeviceLost use it without holding m_lock.
    std::atomic<bool> m_deviceLost{false};
    NLX_Dxva2Library m_dxva2;
};
