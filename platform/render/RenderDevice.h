#pragma once
// The software render device (in place of a Direct3D 9 device) and the
// render system that lists the adapters and makes devices (in place of the
// Direct3D 9 object). Adapters are the screens of the UI services' screen
// list. A device has one 32-bit BGRA back buffer; Present scales it into the
// window's client area and hands it to the window's present target.
//
// What the video device reacts to is modelled: a device reports itself lost
// (the test hooks start and end a loss), a reset fails while surfaces of the
// default pool are still held, and any named call can be made to fail.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/render/RenderRaster.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/RenderWindow.h"

class NLX_RenderDevice {
  public:
    NLX_RenderDevice(const NLX_RenderCreationParameters& creation,
                     const NLX_RenderPresentParameters& presentation);
    NLX_RenderDevice(const NLX_RenderDevice&) = delete;
    NLX_RenderDevice& operator=(const NLX_RenderDevice&) = delete;

    // D3D_OK, D3DERR_DEVICELOST while lost, D3DERR_DEVICENOTRESET once the
    // loss is over and until a reset.
    NLX_RenderResult TestCooperativeLevel();
    NLX_RenderResult Reset(const NLX_RenderPresentParameters& presentation);
    // The whole back buffer into the window's client area (the device window
    // when none is given).
    NLX_RenderResult Present(NLX_WindowHandle window);
    NLX_RenderResult BeginScene();
    NLX_RenderResult EndScene();
    // Fills the viewport of the render target when NLX_RENDER_CLEAR_TARGET is set.
    NLX_RenderResult Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil);
    NLX_RenderResult SetViewport(const NLX_RenderViewport& viewport);
    NLX_RenderResult GetViewport(NLX_RenderViewport& viewport);
    NLX_RenderResult SetTransform(NLX_RenderTransform which, const NLX_RenderMatrix& matrix);
    NLX_RenderResult GetTransform(NLX_RenderTransform which, NLX_RenderMatrix& matrix);
    NLX_RenderResult SetRenderState(NLX_RenderState state, uint32_t value);
    NLX_RenderResult GetRenderState(NLX_RenderState state, uint32_t& value);
    NLX_RenderResult GetCreationParameters(NLX_RenderCreationParameters& creation);

    NLX_RenderResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels,
                                   NLX_RenderFormat format, NLX_RenderPool pool,
                                   std::shared_ptr<NLX_RenderTexture>& texture);
    NLX_RenderResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height,
                                                 NLX_RenderFormat format, NLX_RenderPool pool,
                                                 std::shared_ptr<NLX_RenderSurface>& surface);
    NLX_RenderResult GetRenderTarget(uint32_t index, std::shared_ptr<NLX_RenderSurface>& surface);
    NLX_RenderResult StretchRect(NLX_RenderSurface* source, const NLX_RenderRect* sourceRect,
                                 NLX_RenderSurface* destination,
                                 const NLX_RenderRect* destinationRect, NLX_RenderFilter filter);
    NLX_RenderResult ColorFill(NLX_RenderSurface* surface, const NLX_RenderRect* rect,
                               uint32_t argb);

    // Drawing. Only stage and sampler 0 exist.
    NLX_RenderResult SetTexture(uint32_t stage, std::shared_ptr<NLX_RenderTexture> texture);
    std::shared_ptr<NLX_RenderTexture> GetTexture(uint32_t stage);
    NLX_RenderResult SetSamplerState(uint32_t sampler, NLX_RenderSamplerState state,
                                     uint32_t value);
    NLX_RenderResult GetSamplerState(uint32_t sampler, NLX_RenderSamplerState state,
                                     uint32_t& value);
    NLX_RenderResult SetTextureStageState(uint32_t stage, NLX_RenderStageState state,
                                          uint32_t value);
    NLX_RenderResult GetTextureStageState(uint32_t stage, NLX_RenderStageState state,
                                          uint32_t& value);
    // A triangle list from user memory, through the view, the projection and
    // the viewport, with the device's states.
    NLX_RenderResult DrawPrimitiveUP(uint32_t triangles, const NLX_RenderVertex* vertices);
    // Triangles already in render-target pixels, clipped to the viewport, with
    // the pipeline given (the sprite, line and font objects draw so).
    NLX_RenderResult DrawScreenTriangles(const NLX_RasterVertex* vertices, size_t count,
                                         const NLX_RasterPipeline& pipeline);
    // Coverage (0..255 per pixel) in one colour, scaled by (scaleX, scaleY)
    // about the origin and placed at (x, y) in render-target pixels, clipped
    // to the clip rectangle and the viewport; blended by its alpha.
    NLX_RenderResult DrawCoverage(const uint8_t* coverage, int32_t pitch, int32_t width,
                                  int32_t height, float x, float y, float scaleX, float scaleY,
                                  uint32_t argb, const NLX_RenderRect* clip);

    // The window is going: a Present without a window of its own finds none.
    void ForgetWindow(NLX_WindowHandle window);

    // How many sampler states were set, for the tests of the callers.
    uint64_t GetSamplerStateCalls();

  private:
    friend class NLX_RenderSystem;
    enum class Loss { None, Lost, NotReset };
    NLX_RenderResult MakeBackBuffer(const NLX_RenderPresentParameters& presentation);
    void ResetStates();
    NLX_RenderRect ViewportRect() const;
    NLX_RenderResult CheckLoss();
    bool HoldsDefaultPoolResources();

    std::recursive_mutex m_lock;  // a multithreaded device serialises its calls
    NLX_RenderCreationParameters m_creation;
    NLX_RenderPresentParameters m_presentation;
    std::shared_ptr<NLX_RenderSurface> m_backBuffer;
    std::vector<std::weak_ptr<NLX_RenderSurface>> m_defaultPool;
    NLX_RenderViewport m_viewport;
    NLX_RenderMatrix m_transforms[static_cast<int>(NLX_RenderTransform::Count)];
    uint32_t m_states[static_cast<int>(NLX_RenderState::Count)] = {};
    uint32_t m_samplerStates[static_cast<int>(NLX_RenderSamplerState::Count)] = {};
    uint32_t m_stageStates[static_cast<int>(NLX_RenderStageState::Count)] = {};
    std::shared_ptr<NLX_RenderTexture> m_texture;
    uint64_t m_samplerStateCalls = 0;
    bool m_inScene = false;
    Loss m_loss = Loss::None;
    uint64_t m_lossEndsAfter = 0;
    std::vector<uint8_t> m_presentBuffer;
};

class NLX_RenderSystem {
  public:
    // In place of Direct3DCreate9: null when the hooks fail "Create".
    static std::unique_ptr<NLX_RenderSystem> Create();

    uint32_t GetAdapterCount() const;
    NLX_RenderResult GetAdapterIdentifier(uint32_t adapter, uint32_t flags,
                                          NLX_RenderAdapterIdentifier& identifier) const;
    NLX_RenderResult GetAdapterDisplayMode(uint32_t adapter, NLX_RenderDisplayMode& mode) const;
    NLX_RenderScreen GetAdapterScreen(uint32_t adapter) const;
    // The screen that holds most of the window, else the nearest one.
    NLX_RenderScreen ScreenFromWindow(NLX_WindowHandle window) const;
    // The size of the box around every screen.
    void GetVirtualScreenSize(int32_t& width, int32_t& height) const;

    // The capability table: textures of A8R8G8B8 and A8B8G8R8; surfaces of
    // YV12, NV12, A8R8G8B8, A8B8G8R8, R8G8B8 and R5G6B5 stretch onto the back
    // buffer. Everything else is D3DERR_NOTAVAILABLE.
    NLX_RenderResult CheckDeviceFormat(uint32_t adapter, NLX_RenderDeviceType type,
                                       NLX_RenderFormat adapterFormat, uint32_t usage,
                                       NLX_RenderResourceType resource,
                                       NLX_RenderFormat format) const;
    NLX_RenderResult CheckDeviceFormatConversion(uint32_t adapter, NLX_RenderDeviceType type,
                                                 NLX_RenderFormat source,
                                                 NLX_RenderFormat target) const;
    NLX_RenderResult CreateDevice(uint32_t adapter, NLX_RenderDeviceType type,
                                  NLX_WindowHandle focusWindow, uint32_t behaviorFlags,
                                  const NLX_RenderPresentParameters& presentation,
                                  std::unique_ptr<NLX_RenderDevice>& device) const;

  private:
    NLX_RenderSystem() = default;
};

// Test hooks, process-wide.
class NLX_RenderTestHooks {
  public:
    // The named call ("CreateDevice", "Present", "StretchRect", "LockRect",
    // ...) answers the result the next 'times' times (-1: until Clear).
    static void FailCall(const char* call, NLX_RenderResult result, int times = 1);
    // The next Present of any device reports the device lost; it stays lost
    // until EndDeviceLoss.
    static void LoseDeviceAtNextPresent();
    static void EndDeviceLoss();
    static void Clear();

    // The text draws of every font while recording is on (geometry and
    // colours, not glyphs).
    struct TextDraw {
        std::wstring text;
        NLX_RenderRect rect;
        uint32_t format = 0;
        uint32_t argb = 0;
    };
    static void RecordTextDraws(bool on);
    static std::vector<TextDraw> TakeTextDraws();
    static void AddTextDraw(const TextDraw& draw);

    // D3D_OK, or the result a test asked this call to fail with.
    static NLX_RenderResult Fault(const char* call);
    static bool TakeLossAtPresent();
    static uint64_t LossEndCount();
};
