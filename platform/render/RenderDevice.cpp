/*
 * Implements a Direct3D 9 style device in software. The system object presents the screens as
 * adapters and creates devices; a device draws into a back buffer in memory, and Present hands
 * that picture to a window, scaled if the sizes differ. Drawing reads the transforms, states and
 * texture set beforehand. Device methods share one recursive lock, since some call others. Test
 * hooks, shared by the whole process, inject call failures and a device loss, which the device
 * leaves again through Reset.
 */
#include "platform/render/RenderDevice.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/StringConvert.h"
#include "core/UIServices.h"

namespace {

// The screens stand in for the adapters; the virtual desktop is 32-bit BGRA.
constexpr NLX_RenderFormat kDisplayFormat = NLX_RenderFormat::X8R8G8B8;

// Adapter 0 is the primary screen, as Direct3D numbers them.
std::vector<NLX_ScreenInfo> Screens() {
    // The list is fetched anew at each call, so an adapter number can mean another screen once the
    // screens change. Without user-interface services there are no adapters.
    NLX_UIServices* services = NLX_GetUIServices();
    std::vector<NLX_ScreenInfo> screens =
        services ? services->GetScreens() : std::vector<NLX_ScreenInfo>();
    // A stable partition moves the primary screen to the front and keeps the others in order: A, B
    // (primary), C becomes B, A, C.
    std::stable_partition(screens.begin(), screens.end(),
                          [](const NLX_ScreenInfo& s) { return s.primary; });
    return screens;
}

// An inverted rectangle counts as 0 wide, so the later cast to unsigned cannot turn a negative
// width into a huge one.
int32_t WidthOf(const NLX_ScreenInfo& s) {
    return std::max(s.Rect().right - s.Rect().left, 0);
}
int32_t HeightOf(const NLX_ScreenInfo& s) {
    return std::max(s.Rect().bottom - s.Rect().top, 0);
}

// Checks and copies from the same snapshot of the list, so the index cannot go stale in between.
// The output is left alone on failure.
bool ScreenAt(uint32_t adapter, NLX_ScreenInfo& screen) {
    std::vector<NLX_ScreenInfo> screens = Screens();
    if (adapter >= screens.size())
        return false;
    screen = screens[adapter];
    return true;
}

// Textures are limited to these two 32-bit formats with alpha; surfaces accept more.
bool IsTextureFormat(NLX_RenderFormat f) {
    return f == NLX_RenderFormat::A8R8G8B8 || f == NLX_RenderFormat::A8B8G8R8;
}

// Formats that may be the source of a conversion to the display format.
// CheckDeviceFormatConversion answers from this list, and surface creation builds on it.
bool StretchesToDisplay(NLX_RenderFormat f) {
    switch (f) {
        case NLX_RenderFormat::YV12:
        case NLX_RenderFormat::NV12:
        case NLX_RenderFormat::A8R8G8B8:
        case NLX_RenderFormat::A8B8G8R8:
        case NLX_RenderFormat::R8G8B8:
        case NLX_RenderFormat::R5G6B5:
            return true;
        default:
            return false;
    }
}

// What a surface may be made of: what stretches, and the display format.
bool IsSurfaceFormat(NLX_RenderFormat f) {
    return StretchesToDisplay(f) || f == kDisplayFormat;
}

// The lock guards the fault map and the recorded text draws. The atomics can be read without it,
// which keeps the hooks cheap on the drawing path when no test uses them.
struct Hooks {
    std::mutex lock;
    std::map<std::string, std::pair<NLX_RenderResult, int>> faults;
    std::atomic<bool> armed{false};
    std::atomic<bool> loseAtPresent{false};
    // A running count instead of a flag: a lost device remembers the value at its loss and waits
    // for a higher one.
    std::atomic<uint64_t> lossEnds{0};
    std::atomic<bool> recordText{false};
    std::vector<NLX_RenderTestHooks::TextDraw> textDraws;
};

// Built on first use, which C++ makes thread-safe, so the hooks do not depend on the order in
// which static objects are initialised.
Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

}  // namespace

// ---- test hooks

void NLX_RenderTestHooks::FailCall(const char* call, NLX_RenderResult result, int times) {
    // The name must match the text that the method passes to Fault, such as Present or
    // CreateTexture. A second entry for the same name replaces the first.
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.faults[call] = {result, times};
    h.armed = true;
}

void NLX_RenderTestHooks::LoseDeviceAtNextPresent() {
    // The flag belongs to no particular device: the next Present that gets past its fault check
    // takes it.
    TheHooks().loseAtPresent = true;
}

void NLX_RenderTestHooks::EndDeviceLoss() {
    TheHooks().lossEnds.fetch_add(1);
}

void NLX_RenderTestHooks::Clear() {
    // The count of loss ends is left as it is. A device that is still lost compares it with a
    // saved value, so setting it back to 0 could keep that device lost.
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.faults.clear();
    h.armed = false;
    h.loseAtPresent = false;
    h.recordText = false;
    h.textDraws.clear();
}

NLX_RenderResult NLX_RenderTestHooks::Fault(const char* call) {
    Hooks& h = TheHooks();
    // A quick way out without the lock while no fault is armed. The flag stays set after the last
    // entry has run out, which costs no more than a map lookup.
    if (!h.armed.load(std::memory_order_relaxed))
        return NLX_D3D_OK;
    std::lock_guard<std::mutex> guard(h.lock);
    auto it = h.faults.find(call);
    if (it == h.faults.end())
        return NLX_D3D_OK;
    const NLX_RenderResult result = it->second.first;
    // A positive count is used up call by call: with 2, the first call lowers it to 1, the second
    // to 0 and erases the entry, and the third succeeds. A count of 0 or less fails until Clear.
    if (it->second.second > 0 && --it->second.second == 0)
        h.faults.erase(it);
    return result;
}

void NLX_RenderTestHooks::RecordTextDraws(bool on) {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    h.recordText = on;
    // Switching in either direction starts with an empty list, so take the draws before switching
    // recording off.
    h.textDraws.clear();
}

std::vector<NLX_RenderTestHooks::TextDraw> NLX_RenderTestHooks::TakeTextDraws() {
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> guard(h.lock);
    // Moves the list out and leaves an empty one behind; recording goes on if it was on.
    return std::exchange(h.textDraws, {});
}

void NLX_RenderTestHooks::AddTextDraw(const TextDraw& draw) {
    Hooks& h = TheHooks();
    if (!h.recordText.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> guard(h.lock);
    h.textDraws.push_back(draw);
}

bool NLX_RenderTestHooks::TakeLossAtPresent() {
    // Reads and clears in one atomic step, so a single request cannot lose two devices that
    // present at the same time.
    return TheHooks().loseAtPresent.exchange(false);
}

uint64_t NLX_RenderTestHooks::LossEndCount() {
    return TheHooks().lossEnds.load();
}

// ---- matrices

NLX_RenderMatrix NLX_RenderMatrix::Identity() {
    // Sets just the diagonal and relies on a new matrix starting out as zeros.
    NLX_RenderMatrix r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
}

// Maps the box to x and y from -1 to 1 and depth from 0 to 1. With l = 0 and r = 640, the scale is
// 2/640 and the offset -1, so x = 0 gives -1 and x = 640 gives 1. In this right-handed form z =
// -zn gives depth 0 and z = -zf gives 1. Opposite sides must differ, or the divisions are by zero.
NLX_RenderMatrix NLX_RenderMatrix::OrthoOffCenterRH(float l, float r, float b, float t, float zn,
                                                    float zf) {
    NLX_RenderMatrix o = Identity();
    o.m[0][0] = 2 / (r - l);
    o.m[1][1] = 2 / (t - b);
    o.m[2][2] = 1 / (zn - zf);
    o.m[3][0] = (l + r) / (l - r);
    o.m[3][1] = (t + b) / (b - t);
    o.m[3][2] = zn / (zn - zf);
    return o;
}

namespace {
// Scales x, y and z to length 1 and keeps w: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A
// zero vector is returned unchanged to avoid dividing by zero.
NLX_RenderVector Normalised(NLX_RenderVector v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0)
        v.x /= length, v.y /= length, v.z /= length;
    return v;
}
// The order of the arguments sets the sign: (0, 1, 0) with (0, 0, 1) gives (1, 0, 0), and swapping
// them gives (-1, 0, 0).
NLX_RenderVector Cross(const NLX_RenderVector& a, const NLX_RenderVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
float Dot(const NLX_RenderVector& a, const NLX_RenderVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
}  // namespace

NLX_RenderMatrix NLX_RenderMatrix::LookAtRH(const NLX_RenderVector& eye,
                                            const NLX_RenderVector& target,
                                            const NLX_RenderVector& up) {
    // The z axis points from the target back to the eye, so what the eye looks at ends up at
    // negative z, as OrthoOffCenterRH expects.
    const NLX_RenderVector z =
        Normalised({eye.x - target.x, eye.y - target.y, eye.z - target.z, 0});
    // The up vector must not be parallel to the line of sight: the cross product would be zero,
    // and the x and y axes with it.
    const NLX_RenderVector x = Normalised(Cross(up, z));
    const NLX_RenderVector y = Cross(z, x);
    NLX_RenderMatrix v = Identity();
    const NLX_RenderVector axes[3] = {x, y, z};
    // The axes go into the columns, and the last row moves the eye to the origin: for the eye
    // itself, the dot product and its negative cancel out.
    for (int c = 0; c < 3; ++c) {
        v.m[0][c] = axes[c].x;
        v.m[1][c] = axes[c].y;
        v.m[2][c] = axes[c].z;
        v.m[3][c] = -Dot(axes[c], eye);
    }
    return v;
}

// Treats the vector as a row on the left of the matrix. The translation sits in row 3, so it takes
// effect through w: points need w = 1, and with w = 0 it drops out.
NLX_RenderVector NLX_RenderMatrix::Apply(const NLX_RenderVector& v) const {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c] += in[r] * m[r][c];
    return {out[0], out[1], out[2], out[3]};
}

// ---- device

NLX_RenderDevice::NLX_RenderDevice(const NLX_RenderCreationParameters& creation,
                                   const NLX_RenderPresentParameters& presentation)
    : m_creation(creation), m_presentation(presentation) {
    // The device has no back buffer yet; CreateDevice calls MakeBackBuffer before handing the
    // device out.
    for (auto& t : m_transforms) t = NLX_RenderMatrix::Identity();
    ResetStates();
}

// Direct3D's defaults, which a reset also restores.
void NLX_RenderDevice::ResetStates() {
    m_states[static_cast<int>(NLX_RenderState::Lighting)] = 1;
    m_states[static_cast<int>(NLX_RenderState::AlphaBlendEnable)] = 0;
    m_states[static_cast<int>(NLX_RenderState::SourceBlend)] = NLX_RENDER_BLEND_ONE;
    m_states[static_cast<int>(NLX_RenderState::DestinationBlend)] = NLX_RENDER_BLEND_ZERO;
    m_states[static_cast<int>(NLX_RenderState::TextureFactor)] = 0xFFFFFFFFu;
    for (auto& f : m_samplerStates) f = static_cast<uint32_t>(NLX_RenderFilter::Point);
    m_stageStates[static_cast<int>(NLX_RenderStageState::ColorOp)] = NLX_RENDER_TOP_MODULATE;
    m_stageStates[static_cast<int>(NLX_RenderStageState::AlphaOp)] = NLX_RENDER_TOP_SELECTARG1;
    m_stageStates[static_cast<int>(NLX_RenderStageState::AlphaArg1)] = NLX_RENDER_TA_TEXTURE;
    // Dropping the texture also gives up the device's share in its ownership.
    m_texture.reset();
}

// Moves a lost device on to the state where Reset is allowed, once a loss end has been counted
// after the loss. If the count was 3 at the loss, the next EndDeviceLoss makes it 4 and the device
// becomes NotReset. It changes m_loss, so the callers hold the lock.
NLX_RenderResult NLX_RenderDevice::CheckLoss() {
    if (m_loss == Loss::Lost && NLX_RenderTestHooks::LossEndCount() > m_lossEndsAfter)
        m_loss = Loss::NotReset;
    switch (m_loss) {
        case Loss::Lost:
            return NLX_D3DERR_DEVICELOST;
        case Loss::NotReset:
            return NLX_D3DERR_DEVICENOTRESET;
        default:
            return NLX_D3D_OK;
    }
}

NLX_RenderResult NLX_RenderDevice::TestCooperativeLevel() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("TestCooperativeLevel"); fault)
        return fault;
    return CheckLoss();
}

// The list holds weak references, so it does not keep resources alive; expired entries are swept
// out first. A use count above 1 on the back buffer means that a caller still holds it from
// GetRenderTarget.
bool NLX_RenderDevice::HoldsDefaultPoolResources() {
    std::erase_if(m_defaultPool, [](const auto& w) { return w.expired(); });
    return !m_defaultPool.empty() || (m_backBuffer && m_backBuffer.use_count() > 1);
}

NLX_RenderResult NLX_RenderDevice::Reset(const NLX_RenderPresentParameters& presentation) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("Reset"); fault)
        return fault;
    // A device that is still lost cannot be reset. One that is ready for it, or was never lost,
    // goes on to the checks below.
    if (CheckLoss() == NLX_D3DERR_DEVICELOST)
        return NLX_D3DERR_DEVICELOST;
    // As Direct3D: every default-pool resource must be released first.
    if (HoldsDefaultPoolResources() || m_inScene)
        return NLX_D3DERR_INVALIDCALL;
    return MakeBackBuffer(presentation);
}

NLX_RenderResult NLX_RenderDevice::MakeBackBuffer(const NLX_RenderPresentParameters& presentation) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The new buffer is made before anything is changed, so if memory runs out the old buffer, the
    // settings and the loss state stay as they were.
    std::shared_ptr<NLX_RenderSurface> backBuffer =
        NLX_RenderSurface::Make(presentation.backBufferWidth, presentation.backBufferHeight,
                                kDisplayFormat, NLX_RenderPool::Default);
    if (!backBuffer)
        return NLX_D3DERR_OUTOFVIDEOMEMORY;
    m_backBuffer = std::move(backBuffer);
    m_presentation = presentation;
    // A new back buffer brings back the full viewport, identity transforms and default states, so
    // callers have to set theirs again after a Reset.
    m_viewport = {0, 0, presentation.backBufferWidth, presentation.backBufferHeight, 0, 1};
    for (auto& t : m_transforms) t = NLX_RenderMatrix::Identity();
    ResetStates();
    // Clearing the loss comes last and completes the recovery from Lost through NotReset.
    m_loss = Loss::None;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::Present(NLX_WindowHandle window) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("Present"); fault)
        return fault;
    // Comes after the fault check, so a Present that fails through an injected fault leaves the
    // loss request for the next one. The saved count makes loss ends from before this moment
    // ineffective.
    if (NLX_RenderTestHooks::TakeLossAtPresent()) {
        m_loss = Loss::Lost;
        m_lossEndsAfter = NLX_RenderTestHooks::LossEndCount();
    }
    // Reports a lost device even when it is ready for Reset; TestCooperativeLevel tells the two
    // states apart.
    if (NLX_RenderResult loss = CheckLoss(); loss != NLX_D3D_OK)
        return NLX_D3DERR_DEVICELOST;
    // A window given by the caller takes precedence over the one from the presentation parameters.
    NLX_RenderWindow* target = window ? window : m_presentation.deviceWindow;
    if (target == nullptr || !m_backBuffer)
        return NLX_D3DERR_INVALIDCALL;
    int32_t width = 0, height = 0;
    target->GetClientSize(width, height);
    if (width <= 0 || height <= 0)
        return NLX_D3D_OK;  // nothing to show in an empty client area
    const NLX_RenderSurfaceDesc& desc = m_backBuffer->Desc();
    if (static_cast<uint32_t>(width) == desc.width &&
        static_cast<uint32_t>(height) == desc.height) {
        // the picture is valid during the call only, so the back buffer itself will do
        target->ShowPicture({m_backBuffer->Bits(), m_backBuffer->Pitch(), width, height});
        return NLX_D3D_OK;
    }
    const int32_t pitch = width * 4;
    // The scaled picture has 4 bytes per pixel and no padding: 800 by 600 needs a pitch of 3200
    // and 1920000 bytes. The buffer is a member, so its memory can be reused by later calls.
    m_presentBuffer.resize(static_cast<size_t>(pitch) * height);
    if (!NLX_RenderScaleBgra(m_backBuffer->Bits(), m_backBuffer->Pitch(),
                             static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height),
                             m_presentBuffer.data(), pitch, width, height))
        return NLX_D3DERR_DRIVERINTERNALERROR;
    target->ShowPicture({m_presentBuffer.data(), pitch, width, height});
    return NLX_D3D_OK;
}

// The device keeps plain window pointers, so this has to run before the window is destroyed.
// Afterwards a Present without a window of its own returns an invalid call instead of using the
// dead pointer.
void NLX_RenderDevice::ForgetWindow(NLX_WindowHandle window) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_presentation.deviceWindow == window)
        m_presentation.deviceWindow = nullptr;
    if (m_creation.focusWindow == window)
        m_creation.focusWindow = nullptr;
}

NLX_RenderResult NLX_RenderDevice::BeginScene() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("BeginScene"); fault)
        return fault;
    // Scenes do not nest, and an open scene also makes Reset fail, so each BeginScene needs its
    // EndScene.
    if (m_inScene)
        return NLX_D3DERR_INVALIDCALL;
    m_inScene = true;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::EndScene() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_inScene)
        return NLX_D3DERR_INVALIDCALL;
    m_inScene = false;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::Clear(uint32_t flags, uint32_t argb, float, uint32_t) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("Clear"); fault)
        return fault;
    // Depth and stencil are ignored, so a call that asks just for those succeeds without doing
    // anything.
    if ((flags & NLX_RENDER_CLEAR_TARGET) == 0 || !m_backBuffer)
        return NLX_D3D_OK;
    // Clears the viewport, not the whole back buffer; pixels outside it keep their colour.
    const NLX_RenderRect rect{static_cast<int32_t>(m_viewport.x),
                              static_cast<int32_t>(m_viewport.y),
                              static_cast<int32_t>(m_viewport.x + m_viewport.width),
                              static_cast<int32_t>(m_viewport.y + m_viewport.height)};
    return m_backBuffer->Fill(&rect, argb);
}

NLX_RenderResult NLX_RenderDevice::SetViewport(const NLX_RenderViewport& viewport) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("SetViewport"); fault)
        return fault;
    // Added in 64 bits so that a large offset cannot wrap round: x = 0xFFFFFFFF with width 2 would
    // give 1 in 32 bits and pass the check.
    const uint64_t right = static_cast<uint64_t>(viewport.x) + viewport.width;
    const uint64_t bottom = static_cast<uint64_t>(viewport.y) + viewport.height;
    if (viewport.width == 0 || viewport.height == 0 || right > m_presentation.backBufferWidth ||
        bottom > m_presentation.backBufferHeight)
        return NLX_D3DERR_INVALIDCALL;
    // A stored viewport is not empty and lies inside the back buffer, which Clear and the drawing
    // methods count on.
    m_viewport = viewport;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::GetViewport(NLX_RenderViewport& viewport) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    viewport = m_viewport;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::SetTransform(NLX_RenderTransform which,
                                                const NLX_RenderMatrix& matrix) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Guards the array index. The matrix is just stored here and takes effect at the next
    // DrawPrimitiveUP.
    if (which >= NLX_RenderTransform::Count)
        return NLX_D3DERR_INVALIDCALL;
    m_transforms[static_cast<int>(which)] = matrix;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::GetTransform(NLX_RenderTransform which,
                                                NLX_RenderMatrix& matrix) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (which >= NLX_RenderTransform::Count)
        return NLX_D3DERR_INVALIDCALL;
    matrix = m_transforms[static_cast<int>(which)];
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::SetRenderState(NLX_RenderState state, uint32_t value) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The state is checked because it indexes the array; the value is stored unchecked.
    if (state >= NLX_RenderState::Count)
        return NLX_D3DERR_INVALIDCALL;
    m_states[static_cast<int>(state)] = value;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::GetRenderState(NLX_RenderState state, uint32_t& value) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (state >= NLX_RenderState::Count)
        return NLX_D3DERR_INVALIDCALL;
    value = m_states[static_cast<int>(state)];
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::GetCreationParameters(NLX_RenderCreationParameters& creation) {
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("GetCreationParameters"); fault)
        return fault;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    creation = m_creation;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels,
                                                 NLX_RenderFormat format, NLX_RenderPool pool,
                                                 std::shared_ptr<NLX_RenderTexture>& texture) {
    // Emptied first, so after a failure the caller holds no texture from an earlier call.
    texture.reset();
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("CreateTexture"); fault)
        return fault;
    // Exactly one level is accepted; 0, which in Direct3D asks for a full mipmap chain, is
    // refused.
    if (levels != 1 || !IsTextureFormat(format))
        return NLX_D3DERR_INVALIDCALL;
    texture = NLX_RenderTexture::Make(width, height, format, pool);
    if (!texture)
        return NLX_D3DERR_OUTOFVIDEOMEMORY;
    // Default-pool textures are tracked through their level 0 surface, because the list that Reset
    // checks holds surfaces.
    if (pool == NLX_RenderPool::Default) {
        std::shared_ptr<NLX_RenderSurface> level;
        texture->GetSurfaceLevel(0, level);
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_defaultPool.push_back(level);
    }
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::CreateOffscreenPlainSurface(
    uint32_t width, uint32_t height, NLX_RenderFormat format, NLX_RenderPool pool,
    std::shared_ptr<NLX_RenderSurface>& surface) {
    surface.reset();
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("CreateOffscreenPlainSurface"); fault)
        return fault;
    // Surfaces may also use the video formats and the display format, which textures may not, but
    // the managed pool is refused.
    if (!IsSurfaceFormat(format) || pool == NLX_RenderPool::Managed)
        return NLX_D3DERR_INVALIDCALL;
    surface = NLX_RenderSurface::Make(width, height, format, pool);
    if (!surface)
        return NLX_D3DERR_OUTOFVIDEOMEMORY;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_defaultPool.push_back(surface);
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::GetRenderTarget(uint32_t index,
                                                   std::shared_ptr<NLX_RenderSurface>& surface) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    surface.reset();
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("GetRenderTarget"); fault)
        return fault;
    if (index != 0 || !m_backBuffer)
        return NLX_D3DERR_INVALIDCALL;
    // The caller becomes a co-owner of the back buffer and must let go of it before Reset, which
    // otherwise fails.
    surface = m_backBuffer;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::StretchRect(NLX_RenderSurface* source,
                                               const NLX_RenderRect* sourceRect,
                                               NLX_RenderSurface* destination,
                                               const NLX_RenderRect* destinationRect,
                                               NLX_RenderFilter filter) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("StretchRect"); fault)
        return fault;
    if (source == nullptr || destination == nullptr)
        return NLX_D3DERR_INVALIDCALL;
    // The rectangles are passed on as they came, null included; the surfaces themselves must not
    // be null.
    return NLX_RenderStretch(*source, sourceRect, *destination, destinationRect, filter);
}

NLX_RenderResult NLX_RenderDevice::ColorFill(NLX_RenderSurface* surface, const NLX_RenderRect* rect,
                                             uint32_t argb) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("ColorFill"); fault)
        return fault;
    if (surface == nullptr)
        return NLX_D3DERR_INVALIDCALL;
    // Fills the given surface directly, so the viewport plays no part here, unlike in Clear.
    return surface->Fill(rect, argb);
}

// ---- drawing

NLX_RenderResult NLX_RenderDevice::SetTexture(uint32_t stage,
                                              std::shared_ptr<NLX_RenderTexture> texture) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // There is a single texture stage. A null texture is accepted and unbinds the current one.
    if (stage != 0)
        return NLX_D3DERR_INVALIDCALL;
    m_texture = std::move(texture);
    return NLX_D3D_OK;
}

std::shared_ptr<NLX_RenderTexture> NLX_RenderDevice::GetTexture(uint32_t stage) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return stage == 0 ? m_texture : nullptr;
}

NLX_RenderResult NLX_RenderDevice::SetSamplerState(uint32_t sampler, NLX_RenderSamplerState state,
                                                   uint32_t value) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (sampler != 0 || state >= NLX_RenderSamplerState::Count)
        return NLX_D3DERR_INVALIDCALL;
    // Counts accepted calls, even when the value does not change; refused ones are left out, and a
    // Reset does not set the count back.
    ++m_samplerStateCalls;
    m_samplerStates[static_cast<int>(state)] = value;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::GetSamplerState(uint32_t sampler, NLX_RenderSamplerState state,
                                                   uint32_t& value) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (sampler != 0 || state >= NLX_RenderSamplerState::Count)
        return NLX_D3DERR_INVALIDCALL;
    value = m_samplerStates[static_cast<int>(state)];
    return NLX_D3D_OK;
}

uint64_t NLX_RenderDevice::GetSamplerStateCalls() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_samplerStateCalls;
}

NLX_RenderResult NLX_RenderDevice::SetTextureStageState(uint32_t stage, NLX_RenderStageState state,
                                                        uint32_t value) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (stage != 0 || state >= NLX_RenderStageState::Count)
        return NLX_D3DERR_INVALIDCALL;
    m_stageStates[static_cast<int>(state)] = value;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderDevice::GetTextureStageState(uint32_t stage, NLX_RenderStageState state,
                                                        uint32_t& value) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (stage != 0 || state >= NLX_RenderStageState::Count)
        return NLX_D3DERR_INVALIDCALL;
    value = m_stageStates[static_cast<int>(state)];
    return NLX_D3D_OK;
}

// Takes no lock of its own; the drawing methods call it while they hold the lock. Right and bottom
// are exclusive: x = 10 with width 100 gives 10 to 110.
NLX_RenderRect NLX_RenderDevice::ViewportRect() const {
    return {static_cast<int32_t>(m_viewport.x), static_cast<int32_t>(m_viewport.y),
            static_cast<int32_t>(m_viewport.x + m_viewport.width),
            static_cast<int32_t>(m_viewport.y + m_viewport.height)};
}

// Turns model vertices into screen vertices and gathers the current states into a pipeline for
// DrawScreenTriangles. The array must hold three vertices per triangle, since its length cannot be
// checked here.
NLX_RenderResult NLX_RenderDevice::DrawPrimitiveUP(uint32_t triangles,
                                                   const NLX_RenderVertex* vertices) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("DrawPrimitiveUP"); fault)
        return fault;
    if (vertices == nullptr || !m_backBuffer)
        return NLX_D3DERR_INVALIDCALL;
    const NLX_RenderMatrix& view = m_transforms[static_cast<int>(NLX_RenderTransform::View)];
    const NLX_RenderMatrix& projection =
        m_transforms[static_cast<int>(NLX_RenderTransform::Projection)];
    NLX_RasterPipeline pipeline;
    // This reference keeps the surface alive during the call, because the pipeline stores a plain
    // pointer. With no texture bound, the pointer is null.
    std::shared_ptr<NLX_RenderSurface> level;
    if (m_texture)
        m_texture->GetSurfaceLevel(0, level);
    pipeline.texture = level.get();
    // The rasteriser takes one filter, so the higher of the first two sampler state values is
    // used.
    const uint32_t filter = std::max(m_samplerStates[0], m_samplerStates[1]);
    pipeline.filter = static_cast<NLX_RenderFilter>(filter);
    pipeline.colorOp = m_stageStates[static_cast<int>(NLX_RenderStageState::ColorOp)];
    pipeline.alphaOp = m_stageStates[static_cast<int>(NLX_RenderStageState::AlphaOp)];
    pipeline.alphaArg1 = m_stageStates[static_cast<int>(NLX_RenderStageState::AlphaArg1)];
    pipeline.textureFactor = m_states[static_cast<int>(NLX_RenderState::TextureFactor)];
    pipeline.blend = m_states[static_cast<int>(NLX_RenderState::AlphaBlendEnable)] != 0;
    pipeline.sourceBlend = m_states[static_cast<int>(NLX_RenderState::SourceBlend)];
    pipeline.destinationBlend = m_states[static_cast<int>(NLX_RenderState::DestinationBlend)];
    std::vector<NLX_RasterVertex> raster(static_cast<size_t>(triangles) * 3);
    for (size_t i = 0; i < raster.size(); ++i) {
        const NLX_RenderVertex& in = vertices[i];
        const NLX_RenderVector clip = projection.Apply(view.Apply({in.x, in.y, in.z, 1}));
        // Replaces a w of 0 by 1 to avoid dividing by zero.
        const float w = clip.w != 0 ? clip.w : 1;
        NLX_RasterVertex& out = raster[i];
        // Maps -1 to 1 onto the viewport and turns y over, because screen rows count downwards. In
        // a viewport of 640 by 480 at the origin, (-1, 1) lands on (0, 0) and (1, -1) on (640,
        // 480).
        out.x = static_cast<float>(m_viewport.x) +
                (clip.x / w + 1) * 0.5f * static_cast<float>(m_viewport.width);
        out.y = static_cast<float>(m_viewport.y) +
                (1 - clip.y / w) * 0.5f * static_cast<float>(m_viewport.height);
        // The colour is packed as ARGB and spread to the range 0 to 1: 0x80FF0000 gives red 1,
        // green and blue 0, and alpha 128/255, about 0.5.
        out.r = static_cast<float>(in.diffuse >> 16 & 0xFF) / 255.0f;
        out.g = static_cast<float>(in.diffuse >> 8 & 0xFF) / 255.0f;
        out.b = static_cast<float>(in.diffuse & 0xFF) / 255.0f;
        out.a = static_cast<float>(in.diffuse >> 24) / 255.0f;
        out.u = in.u;
        out.v = in.v;
    }
    return DrawScreenTriangles(raster.data(), raster.size(), pipeline);
}

// Takes vertices already in back buffer pixels. DrawPrimitiveUP ends here, and a caller with its
// own screen coordinates can skip the transforms. A locked back buffer is refused.
NLX_RenderResult NLX_RenderDevice::DrawScreenTriangles(const NLX_RasterVertex* vertices,
                                                       size_t count,
                                                       const NLX_RasterPipeline& pipeline) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (vertices == nullptr || !m_backBuffer || m_backBuffer->IsLocked())
        return NLX_D3DERR_INVALIDCALL;
    const NLX_RenderRect clip = ViewportRect();
    // Vertices left over after the last full triangle are ignored: 7 vertices make 2 triangles.
    // Writing the test as i + 2 < count also avoids the unsigned underflow that count - 2 would
    // have below 2.
    for (size_t i = 0; i + 2 < count; i += 3)
        NLX_RasterTriangle(*m_backBuffer, clip, vertices[i], vertices[i + 1], vertices[i + 2],
                           pipeline);
    return NLX_D3D_OK;
}

// Blends one colour through a mask with a byte per cell, as for text, scaled with nearest
// sampling. The mask must hold the given number of rows, each pitch bytes apart.
NLX_RenderResult NLX_RenderDevice::DrawCoverage(const uint8_t* coverage, int32_t pitch,
                                                int32_t width, int32_t height, float x, float y,
                                                float scaleX, float scaleY, uint32_t argb,
                                                const NLX_RenderRect* clip) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Written as a negated comparison so that a NaN scale is refused along with 0 and negative
    // ones.
    if (!m_backBuffer || m_backBuffer->IsLocked() || !(scaleX > 0) || !(scaleY > 0))
        return NLX_D3DERR_INVALIDCALL;
    // The optional clip can narrow the viewport but not widen it. If the two do not meet, the box
    // is empty and the loops below do not run.
    NLX_RenderRect box = ViewportRect();
    if (clip != nullptr)
        box = {std::max(box.left, clip->left), std::max(box.top, clip->top),
               std::min(box.right, clip->right), std::min(box.bottom, clip->bottom)};
    const float right = x + static_cast<float>(width) * scaleX;
    const float bottom = y + static_cast<float>(height) * scaleY;
    // Rounds outwards so that partly covered edge pixels are visited; the loops then drop those
    // whose centre lies outside the mask.
    const int32_t x0 = std::max(box.left, static_cast<int32_t>(std::floor(x)));
    const int32_t y0 = std::max(box.top, static_cast<int32_t>(std::floor(y)));
    const int32_t x1 = std::min(box.right, static_cast<int32_t>(std::ceil(right)));
    const int32_t y1 = std::min(box.bottom, static_cast<int32_t>(std::ceil(bottom)));
    for (int32_t py = y0; py < y1; ++py) {
        const int32_t sy = static_cast<int32_t>(std::floor((py + 0.5f - y) / scaleY));
        if (sy < 0 || sy >= height)
            continue;
        for (int32_t px = x0; px < x1; ++px) {
            // Maps the pixel's centre back to a mask column. With x = 10.5, scale 2 and width 3,
            // pixels 10 to 16 are visited: pixel 10 gives 0, pixel 13 gives 1, and pixel 16 gives
            // 3, which is outside and skipped.
            const int32_t sx = static_cast<int32_t>(std::floor((px + 0.5f - x) / scaleX));
            if (sx < 0 || sx >= width)
                continue;
            const uint8_t c = coverage[static_cast<size_t>(sy) * pitch + sx];
            if (c != 0)
                NLX_RasterBlendPixel(*m_backBuffer, px, py, argb, c);
        }
    }
    return NLX_D3D_OK;
}

// ---- system

std::unique_ptr<NLX_RenderSystem> NLX_RenderSystem::Create() {
    // A null result, whether from an injected fault or from a failed allocation, is the one sign
    // of failure here.
    if (NLX_RenderTestHooks::Fault("Create") != NLX_D3D_OK)
        return nullptr;
    return std::unique_ptr<NLX_RenderSystem>(new (std::nothrow) NLX_RenderSystem());
}

uint32_t NLX_RenderSystem::GetAdapterCount() const {
    return static_cast<uint32_t>(Screens().size());
}

NLX_RenderResult NLX_RenderSystem::GetAdapterIdentifier(
    uint32_t adapter, uint32_t, NLX_RenderAdapterIdentifier& identifier) const {
    // Cleared first, so a bad adapter number leaves no old data in the output.
    identifier = {};
    NLX_ScreenInfo screen;
    if (!ScreenAt(adapter, screen))
        return NLX_D3DERR_INVALIDCALL;
    // a screen has no driver: those fields stay empty or 0
    NLX_WideToUtf8(screen.name, identifier.deviceName);
    NLX_WideToUtf8(screen.description, identifier.description);
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderSystem::GetAdapterDisplayMode(uint32_t adapter,
                                                         NLX_RenderDisplayMode& mode) const {
    mode = {};
    NLX_ScreenInfo screen;
    if (!ScreenAt(adapter, screen))
        return NLX_D3DERR_INVALIDCALL;
    mode.width = static_cast<uint32_t>(WidthOf(screen));
    mode.height = static_cast<uint32_t>(HeightOf(screen));
    // A negative rate is reported as 0, which the unsigned field could not hold otherwise.
    mode.refreshRate = static_cast<uint32_t>(std::max(screen.refreshRate, 0));
    mode.format = kDisplayFormat;
    return NLX_D3D_OK;
}

// A screen handle is the adapter's index, so it matches what ScreenFromWindow returns as long as
// the screens do not change.
NLX_RenderScreen NLX_RenderSystem::GetAdapterScreen(uint32_t adapter) const {
    return adapter < GetAdapterCount() ? static_cast<NLX_RenderScreen>(adapter)
                                       : NLX_RENDER_NO_SCREEN;
}

// Picks the screen that shares the largest area with the window, or the nearest one if none
// overlaps. On a tie the earlier screen wins, which favours the primary one.
NLX_RenderScreen NLX_RenderSystem::ScreenFromWindow(NLX_WindowHandle window) const {
    std::vector<NLX_ScreenInfo> screens = Screens();
    if (window == nullptr || screens.empty())
        return NLX_RENDER_NO_SCREEN;
    const NLX_RenderRect w = window->GetDesktopRect();
    NLX_RenderScreen best = 0;
    // Starts below 0 so that the first screen is taken even without an overlap.
    int64_t bestArea = -1;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < screens.size(); ++i) {
        const NLX_Rect s = screens[i].Rect();
        // Computed in 64 bits, so neither the areas nor the squared distances below can overflow
        // with ordinary desktop coordinates.
        const int64_t left = std::max<int64_t>(w.left, s.left);
        const int64_t right = std::min<int64_t>(w.right, s.right);
        const int64_t top = std::max<int64_t>(w.top, s.top);
        const int64_t bottom = std::min<int64_t>(w.bottom, s.bottom);
        const int64_t area =
            right > left && bottom > top ? (right - left) * (bottom - top) : int64_t{0};
        // the gap between the two boxes, for a window on no screen
        const int64_t dx =
            std::max<int64_t>({0, int64_t{s.left} - w.right, int64_t{w.left} - s.right});
        const int64_t dy =
            std::max<int64_t>({0, int64_t{s.top} - w.bottom, int64_t{w.top} - s.bottom});
        // The squared distance is enough for comparing. A window starting at x = 4000, level with
        // screens that end at 1920 and 3840, has gaps of 2080 and 160, so the second screen is
        // nearer.
        const int64_t distance = dx * dx + dy * dy;
        // A larger overlap wins outright; distance decides just between screens that do not touch
        // the window.
        if (area > bestArea || (area == 0 && bestArea == 0 && distance < bestDistance)) {
            best = static_cast<NLX_RenderScreen>(i);
            bestArea = area;
            bestDistance = distance;
        }
    }
    return best;
}

// Measures the box around the screens, gaps included: one from -1920 to 0 beside one from 0 to
// 2560 gives a width of 4480.
void NLX_RenderSystem::GetVirtualScreenSize(int32_t& width, int32_t& height) const {
    std::vector<NLX_ScreenInfo> screens = Screens();
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (const NLX_ScreenInfo& s : screens) {
        left = std::min<int64_t>(left, s.Rect().left);
        top = std::min<int64_t>(top, s.Rect().top);
        right = std::max<int64_t>(right, s.Rect().right);
        bottom = std::max<int64_t>(bottom, s.Rect().bottom);
    }
    // The empty case is tested first because the starting values would overflow in the
    // subtraction.
    width = screens.empty() ? 0 : static_cast<int32_t>(right - left);
    height = screens.empty() ? 0 : static_cast<int32_t>(bottom - top);
}

NLX_RenderResult NLX_RenderSystem::CheckDeviceFormat(uint32_t adapter, NLX_RenderDeviceType,
                                                     NLX_RenderFormat adapterFormat, uint32_t,
                                                     NLX_RenderResourceType resource,
                                                     NLX_RenderFormat format) const {
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("CheckDeviceFormat"); fault)
        return fault;
    // A wrong adapter or display format is an invalid call, while an unsupported resource format
    // is reported as not available, so callers can tell a bad question from a negative answer.
    if (adapter >= GetAdapterCount() || adapterFormat != kDisplayFormat)
        return NLX_D3DERR_INVALIDCALL;
    const bool available = resource == NLX_RenderResourceType::Texture ? IsTextureFormat(format)
                                                                       : IsSurfaceFormat(format);
    return available ? NLX_D3D_OK : NLX_D3DERR_NOTAVAILABLE;
}

NLX_RenderResult NLX_RenderSystem::CheckDeviceFormatConversion(uint32_t adapter,
                                                               NLX_RenderDeviceType,
                                                               NLX_RenderFormat source,
                                                               NLX_RenderFormat target) const {
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("CheckDeviceFormatConversion"); fault)
        return fault;
    // The display format is the one conversion target; other targets are refused before the source
    // is looked at.
    if (adapter >= GetAdapterCount() || target != kDisplayFormat)
        return NLX_D3DERR_INVALIDCALL;
    return StretchesToDisplay(source) ? NLX_D3D_OK : NLX_D3DERR_NOTAVAILABLE;
}

NLX_RenderResult NLX_RenderSystem::CreateDevice(uint32_t adapter, NLX_RenderDeviceType type,
                                                NLX_WindowHandle focusWindow,
                                                uint32_t behaviorFlags,
                                                const NLX_RenderPresentParameters& presentation,
                                                std::unique_ptr<NLX_RenderDevice>& device) const {
    device.reset();
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("CreateDevice"); fault)
        return fault;
    // Devices are windowed and use the display format for the back buffer; full-screen requests
    // are refused.
    if (adapter >= GetAdapterCount() || focusWindow == nullptr ||
        presentation.backBufferFormat != kDisplayFormat || !presentation.windowed)
        return NLX_D3DERR_INVALIDCALL;
    std::unique_ptr<NLX_RenderDevice> made(new (std::nothrow) NLX_RenderDevice(
        {adapter, type, focusWindow, behaviorFlags}, presentation));
    if (!made)
        return NLX_D3DERR_OUTOFVIDEOMEMORY;
    // The device is handed out only once its back buffer exists. On failure the half-made device
    // is destroyed and the output stays null.
    if (NLX_RenderResult result = made->MakeBackBuffer(presentation); result != NLX_D3D_OK)
        return result;
    device = std::move(made);
    return NLX_D3D_OK;
}
