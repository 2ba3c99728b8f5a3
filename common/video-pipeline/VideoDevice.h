#pragma once
// The rendering device of one video window and the process-wide display that
// makes devices. Scenes, overlay editing and frame allocation draw and
// allocate only through these two interfaces.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Color.h"
#include "core/Status.h"
#include "platform/render/RenderTypes.h"
#include "video-pipeline/Surface.h"
#include "video/Image.h"

// Right and bottom are exclusive.
struct NLX_VideoRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct NLX_VideoSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const NLX_VideoSize&) const = default;
};

struct NLX_VideoViewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0;
    float maxZ = 0;
};

// A vertex of the drawing operations (x, y in the orthographic view's units).
struct NLX_VideoVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float u = 0;
    float v = 0;
    NLX_Color color;
};

// A font made by a device; the device keeps a list of the fonts it made.
class NLX_VideoDeviceFont {
  public:
    virtual ~NLX_VideoDeviceFont() = default;
};

// Clear flags.
inline constexpr uint32_t NLX_VIDEO_CLEAR_TARGET = 0x1;

// The program resources of the scenes: the zoom bar's two magnifiers.
inline constexpr int32_t NLX_RESOURCE_BITMAP_ZOOM_IN = 133;
inline constexpr int32_t NLX_RESOURCE_BITMAP_ZOOM_OUT = 134;

class NLX_VideoDevice {
  public:
    virtual ~NLX_VideoDevice() = default;

    // Frames (none for the window: the device's own).
    virtual NLX_Status BeginRender(NLX_WindowHandle window) = 0;
    virtual NLX_Status EndRender() = 0;
    virtual NLX_Status Present(NLX_WindowHandle window) = 0;
    // The window is going: the device keeps no pointer to it.
    virtual void ForgetWindow(NLX_WindowHandle) {}
    virtual NLX_Status GetViewport(NLX_VideoViewport& viewport) = 0;
    virtual NLX_Status SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                   float minZ, float maxZ) = 0;
    virtual NLX_Status SetRequiredBackBufferSize(int32_t width, int32_t height) = 0;
    virtual NLX_VideoSize GetBackBufferSize() = 0;
    virtual NLX_VideoSize GetRequiredBackBufferSize() = 0;
    // The colour is 0xAARRGGBB.
    virtual NLX_Status Clear(uint32_t flags, uint32_t argb, float z) = 0;
    virtual NLX_Status ColorFill(NLX_Texture* texture, NLX_Color color,
                                 const NLX_VideoRect* rect) = 0;
    virtual NLX_Status ColorFill(NLX_Surface* surface, NLX_Color color,
                                 const NLX_VideoRect* rect) = 0;
    virtual NLX_Status ColorFillRenderTarget(NLX_Color color, const NLX_VideoRect* rect) = 0;
    virtual NLX_Status SetOrthographicView(float left, float top, float width, float height) = 0;

    // Render states and drawing.
    virtual NLX_Status SetAlphaBlendEnabled(bool enabled) = 0;
    virtual NLX_Status SetSourceBlend(int32_t mode) = 0;
    virtual NLX_Status SetDestinationBlend(int32_t mode) = 0;
    virtual NLX_Status SetTextureFactor(NLX_Color color) = 0;
    virtual NLX_Status SetTextureFactorAlpha(bool enabled) = 0;
    virtual NLX_Status SetTextureFiltering(bool enabled) = 0;
    virtual NLX_Status SetSurfaceFiltering(bool enabled) = 0;
    virtual NLX_Status DrawTriangle(const NLX_VideoVertex& a, const NLX_VideoVertex& b,
                                    const NLX_VideoVertex& c) = 0;
    virtual NLX_Status DrawLine(const NLX_VideoVertex& from, const NLX_VideoVertex& to,
                                double width) = 0;
    virtual NLX_Status CreateFont(const std::wstring& faceName, int32_t height,
                                  std::unique_ptr<NLX_VideoDeviceFont>& font) = 0;
    virtual NLX_Status ReleaseFont(NLX_VideoDeviceFont* font) = 0;
    virtual NLX_Status DrawText(const std::wstring& text, NLX_VideoRect& rect,
                                NLX_VideoDeviceFont* font, NLX_Color color, double scaleX,
                                double scaleY, uint32_t flags) = 0;

    // Format tests: 0 supported, 403 not available, 100 another failure.
    virtual NLX_Status TestTextureFilterFormat(NLX_PixelFormat format) = 0;
    virtual NLX_Status TestFormat(NLX_PixelFormat format) = 0;
    virtual NLX_Status TestTextureFormat(NLX_PixelFormat format) = 0;
    virtual NLX_Status TestSurfaceStretchFormat(NLX_PixelFormat format) = 0;

    virtual NLX_Status DrawTexture(NLX_Texture* texture, float x, float y, float width,
                                   float height) = 0;
    virtual NLX_Status StretchTextureScreenSpace(NLX_Texture* texture, int32_t x, int32_t y,
                                                 int32_t width, int32_t height,
                                                 NLX_Color color) = 0;
    virtual NLX_Status SetTexture(NLX_Texture* texture, uint32_t stage) = 0;

    // Pictures.
    virtual NLX_Status StretchTexture(NLX_Texture* destination, int32_t x, int32_t y, int32_t width,
                                      int32_t height, NLX_Texture* source, int32_t sourceX,
                                      int32_t sourceY) = 0;
    virtual NLX_Status CreateTexture(int32_t width, int32_t height, NLX_PixelFormat format,
                                     bool fillBlack, std::unique_ptr<NLX_Texture>& texture) = 0;
    virtual NLX_Status ReleaseTexture(NLX_Texture* texture) = 0;
    // Onto the render target; a width and height of 0 take the whole target
    // (destination) or surface (source) from the position.
    virtual NLX_Status StretchSurface(NLX_Surface* surface, int32_t x, int32_t y, int32_t width,
                                      int32_t height, int32_t sourceX, int32_t sourceY,
                                      int32_t sourceWidth, int32_t sourceHeight) = 0;
    virtual NLX_Status CopySurface(NLX_Surface* destination, NLX_Surface* source) = 0;
    virtual NLX_Status CreateOffscreenSurface(int32_t width, int32_t height, NLX_PixelFormat format,
                                              bool fillBlack,
                                              std::unique_ptr<NLX_Surface>& surface) = 0;
    virtual NLX_Status ReleaseSurface(NLX_Surface* surface) = 0;
    // A surface of the display format showing the picture; a width and
    // height of 0 keep the picture's size.
    virtual NLX_Status CreateBitmapSurface(const NLX_Image& image, int32_t width, int32_t height,
                                           std::unique_ptr<NLX_Surface>& surface) = 0;
    // From the program's resource bitmaps; texels of the key colour become
    // transparent black. A width and height of 0 keep the picture's size.
    virtual NLX_Status CreateResourceSurface(int32_t resource, int32_t width, int32_t height,
                                             NLX_Color colorKey,
                                             std::unique_ptr<NLX_Surface>& surface) = 0;
    virtual NLX_Status CreateResourceTexture(int32_t resource, int32_t width, int32_t height,
                                             NLX_Color colorKey,
                                             std::unique_ptr<NLX_Texture>& texture) = 0;
};

class NLX_VideoDisplay {
  public:
    virtual ~NLX_VideoDisplay() = default;
    virtual NLX_Status Initialize() = 0;
    virtual NLX_Status Uninitialize() = 0;
    // One device per window, owned by the caller.
    virtual NLX_Status CreateDevice(NLX_WindowHandle window,
                                    std::unique_ptr<NLX_VideoDevice>& device) = 0;
    virtual NLX_Status DestroyDevice(std::unique_ptr<NLX_VideoDevice>& device) = 0;
};
