#pragma once
// The records and codes of the software render layer: our stand-in for the
// Direct3D 9 calls that the video device makes. Result values and formats
// keep Direct3D's meanings, so that the device above reacts to them as the
// system expects.

#include <cstdint>
#include <string>

using NLX_RenderResult = int32_t;

#define NLX_RENDER_RESULT(value, name) \
    inline constexpr NLX_RenderResult NLX_##name = static_cast<NLX_RenderResult>(value);
#include "platform/render/RenderResults.inc"
#undef NLX_RENDER_RESULT

inline constexpr bool NLX_RenderFailed(NLX_RenderResult result) {
    return result < 0;
}

// Pixel formats of surfaces and textures. Memory orders: R8G8B8 is blue,
// green, red; A8R8G8B8 and X8R8G8B8 blue, green, red, alpha (a little-endian
// 0xAARRGGBB word); A8B8G8R8 red, green, blue, alpha; R5G6B5 a little-endian
// 16-bit word; NV12 the luma plane, then interleaved blue- and red-difference
// bytes at the same pitch; YV12 the luma plane, then the red-difference and
// the blue-difference planes at half the pitch.
enum class NLX_RenderFormat : uint32_t {
    Unknown,
    L8,
    P8,
    R8G8B8,
    A8R8G8B8,
    X8R8G8B8,
    R5G6B5,
    A8B8G8R8,
    UYVY,
    YUY2,
    NV12,
    YV12,
};

// Bits per pixel of the first plane; 0 for Unknown.
uint32_t NLX_RenderFormatBits(NLX_RenderFormat format);
bool NLX_RenderFormatIsPlanar(NLX_RenderFormat format);

enum class NLX_RenderPool : uint32_t {
    Default,  // lost by a reset: released before it
    Managed,  // kept across resets
};

enum class NLX_RenderDeviceType : uint32_t {
    Hardware = 1,
    Reference = 2,
};

enum class NLX_RenderResourceType : uint32_t {
    Surface = 1,
    Texture = 3,
};

// Behaviour flags of CreateDevice.
inline constexpr uint32_t NLX_RENDER_CREATE_FPU_PRESERVE = 0x02;
inline constexpr uint32_t NLX_RENDER_CREATE_MULTITHREADED = 0x04;
inline constexpr uint32_t NLX_RENDER_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr uint32_t NLX_RENDER_CREATE_HARDWARE_VERTEXPROCESSING = 0x40;

// Usage of CheckDeviceFormat.
inline constexpr uint32_t NLX_RENDER_USAGE_QUERY_FILTER = 0x00020000;

// Lock flags.
inline constexpr uint32_t NLX_RENDER_LOCK_DISCARD = 0x2000;

// Clear flags.
inline constexpr uint32_t NLX_RENDER_CLEAR_TARGET = 0x1;

// Presentation.
inline constexpr uint32_t NLX_RENDER_SWAPEFFECT_DISCARD = 1;
inline constexpr uint32_t NLX_RENDER_PRESENTFLAG_VIDEO = 0x10;
inline constexpr uint32_t NLX_RENDER_PRESENT_INTERVAL_DEFAULT = 0;

enum class NLX_RenderFilter : uint32_t {
    None = 0,
    Point = 1,
    Linear = 2,
};

enum class NLX_RenderState : uint32_t {
    Lighting,
    AlphaBlendEnable,
    SourceBlend,
    DestinationBlend,
    TextureFactor,
    Count,
};

// Blend factors of SourceBlend and DestinationBlend.
inline constexpr uint32_t NLX_RENDER_BLEND_ZERO = 1;
inline constexpr uint32_t NLX_RENDER_BLEND_ONE = 2;
inline constexpr uint32_t NLX_RENDER_BLEND_SRCALPHA = 5;
inline constexpr uint32_t NLX_RENDER_BLEND_INVSRCALPHA = 6;

enum class NLX_RenderSamplerState : uint32_t {
    MagFilter,
    MinFilter,
    Count,
};

enum class NLX_RenderStageState : uint32_t {
    ColorOp,
    AlphaOp,
    AlphaArg1,
    Count,
};

// Texture stage operations and arguments.
inline constexpr uint32_t NLX_RENDER_TOP_SELECTARG1 = 2;
inline constexpr uint32_t NLX_RENDER_TOP_MODULATE = 4;
inline constexpr uint32_t NLX_RENDER_TA_CURRENT = 1;
inline constexpr uint32_t NLX_RENDER_TA_TEXTURE = 2;
inline constexpr uint32_t NLX_RENDER_TA_TFACTOR = 3;

// The vertex of DrawPrimitiveUP: position, diffuse colour 0xAARRGGBB,
// texture coordinates.
struct NLX_RenderVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    uint32_t diffuse = 0;
    float u = 0;
    float v = 0;
};

// Text formats of NLX_RenderFont::DrawText (left and top are 0).
inline constexpr uint32_t NLX_RENDER_DT_RIGHT = 0x2;
inline constexpr uint32_t NLX_RENDER_DT_BOTTOM = 0x8;
inline constexpr uint32_t NLX_RENDER_DT_WORDBREAK = 0x10;
inline constexpr uint32_t NLX_RENDER_DT_SINGLELINE = 0x20;
inline constexpr uint32_t NLX_RENDER_DT_NOCLIP = 0x100;
inline constexpr uint32_t NLX_RENDER_DT_CALCRECT = 0x400;

// Sprite flags.
inline constexpr uint32_t NLX_RENDER_SPRITE_ALPHABLEND = 0x10;

enum class NLX_RenderTransform : uint32_t {
    View,
    Projection,
    Count,
};

// Right and bottom are exclusive.
struct NLX_RenderRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const NLX_RenderRect&) const = default;
};

struct NLX_RenderSurfaceDesc {
    NLX_RenderFormat format = NLX_RenderFormat::Unknown;
    NLX_RenderPool pool = NLX_RenderPool::Default;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct NLX_RenderLockedRect {
    int32_t pitch = 0;
    uint8_t* bits = nullptr;
};

struct NLX_RenderViewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0;
    float maxZ = 0;
};

struct NLX_RenderVector {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;
};

// A row-vector matrix, as Direct3D multiplies (v × M).
struct NLX_RenderMatrix {
    float m[4][4] = {};

    static NLX_RenderMatrix Identity();
    // A right-handed orthographic projection onto the box given.
    static NLX_RenderMatrix OrthoOffCenterRH(float left, float right, float bottom, float top,
                                             float zNear, float zFar);
    // A right-handed view from the eye towards the target.
    static NLX_RenderMatrix LookAtRH(const NLX_RenderVector& eye, const NLX_RenderVector& target,
                                     const NLX_RenderVector& up);
    NLX_RenderVector Apply(const NLX_RenderVector& v) const;
};

class NLX_RenderWindow;
// A window as the render layer knows it: an identity of our own that the
// video code only passes on.
using NLX_WindowHandle = NLX_RenderWindow*;

struct NLX_RenderPresentParameters {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    NLX_RenderFormat backBufferFormat = NLX_RenderFormat::Unknown;
    uint32_t backBufferCount = 0;
    uint32_t swapEffect = 0;
    NLX_WindowHandle deviceWindow = nullptr;
    bool windowed = false;
    uint32_t flags = 0;
    uint32_t presentationInterval = 0;
};

struct NLX_RenderCreationParameters {
    uint32_t adapter = 0;
    NLX_RenderDeviceType deviceType = NLX_RenderDeviceType::Hardware;
    NLX_WindowHandle focusWindow = nullptr;
    uint32_t behaviorFlags = 0;
};

// What an adapter tells of itself; a screen fills only what it has.
struct NLX_RenderAdapterIdentifier {
    std::string driver;
    std::string description;
    std::string deviceName;
    uint64_t driverVersion = 0;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSysId = 0;
    uint32_t revision = 0;
    uint32_t whqlLevel = 0;
};

struct NLX_RenderDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    NLX_RenderFormat format = NLX_RenderFormat::Unknown;
};

// A screen, as MonitorFromWindow names one: its index in the screen list.
using NLX_RenderScreen = int32_t;
inline constexpr NLX_RenderScreen NLX_RENDER_NO_SCREEN = -1;
