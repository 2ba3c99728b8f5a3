// The device's drawing: render states, primitives, sprites, fonts and text.
#include "video-pipeline/VideoDeviceD3D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "video/Font.h"

// ---- render states

NLX_Status NLX_VideoDeviceD3D::SetAlphaBlendEnabled(bool enabled) {
    // A null m_device fails the call before anything is dereferenced; the render-state setters
    // below open with the same test.
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The result of SetRenderState is not looked at, so OK means only that there was a device to
    // tell.
    m_device->SetRenderState(NLX_RenderState::AlphaBlendEnable, enabled ? 1 : 0);
    return NLX_STATUS_OK;
}

namespace {
// Maps the mode numbers that SetSourceBlend and SetDestinationBlend share. Source 0 with
// destination 1 gives the usual fade: at alpha 0.25 the new pixel counts for a quarter and the old
// one for three quarters. Any other number becomes ZERO, which takes that side out of the sum.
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

// The factor is one constant colour kept by the device. It shows only where a texture stage reads
// it, as stage 0 does for its alpha after SetTextureFactorAlpha(true).
NLX_Status NLX_VideoDeviceD3D::SetTextureFactor(NLX_Color color) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_device->SetRenderState(NLX_RenderState::TextureFactor, NLX_ToRenderArgb(color));
    return NLX_STATUS_OK;
}

// With alpha blending on, true fades a whole texture by the factor's alpha.
NLX_Status NLX_VideoDeviceD3D::SetTextureFactorAlpha(bool enabled) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // Alpha passes its first argument on unchanged, so the next call decides where a pixel's alpha
    // comes from: the texture factor when enabled, otherwise CURRENT, which at stage 0 means the
    // vertex's diffuse alpha.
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
    // m_samplerFilter remembers what the sampler was last given, so a repeated call costs no state
    // change. Code that changes the sampler elsewhere must update both entries, or this shortcut
    // would skip a call that is needed.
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
    return {v.x, v.y, v.z, NLX_ToRenderArgb(v.color), v.u, v.v};
}
}  // namespace

NLX_Status NLX_VideoDeviceD3D::DrawTriangle(const NLX_VideoVertex& a, const NLX_VideoVertex& b,
                                            const NLX_VideoVertex& c) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // DrawPrimitiveUP reads its vertices from the caller's memory, so the converted ones are laid
    // out in a local array. Its first argument counts triangles, not vertices.
    const NLX_RenderVertex v[3] = {ToRender(a), ToRender(b), ToRender(c)};
    m_device->DrawPrimitiveUP(1, v);
    return NLX_STATUS_OK;
}

// The whole line takes the colour of its first point; the second point's colour and the depths and
// texture coordinates of both are not used.
NLX_Status NLX_VideoDeviceD3D::DrawLine(const NLX_VideoVertex& from, const NLX_VideoVertex& to,
                                        double width) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    {
        NLX_LockObject hold(m_lock);
        // The line object is made on first use and kept for later calls. The lock stops two
        // threads from both finding it empty and creating one each.
        if (!m_line) {
            const NLX_RenderResult result = NLX_RenderLine::Create(*m_device, m_line);
            if (NLX_RenderFailed(result)) {
                NLX_LogD3DError("NLX_VideoDeviceD3D::DrawLine", 1, result);
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
        }
    }
    const NLX_RenderPoint points[2] = {{from.x, from.y}, {to.x, to.y}};
    m_line->SetWidth(static_cast<float>(width));
    m_line->Begin();
    m_line->Draw(points, 2, NLX_ToRenderArgb(from.color));
    m_line->End();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::DrawTexture(NLX_Texture* texture, float x, float y, float width,
                                           float height) {
    std::shared_ptr<NLX_RenderTexture> d3d;
    // This turns away null and unregistered textures. The reference it hands back keeps the
    // texture alive for the draw, even if another thread releases it meanwhile.
    NLX_Status status = GetD3DTexture(texture, d3d);
    if (status != NLX_STATUS_OK)
        return status;
    constexpr uint32_t kWhite = 0xFFFFFFFFu;
    // White vertices leave the texture's colours as they are when the stage multiplies the two.
    // With x 10 and width 100 the corners lie at 10 and 110, where u is 0 and 1.
    const NLX_RenderVertex topLeft{x, y, 0, kWhite, 0, 0};
    const NLX_RenderVertex topRight{x + width, y, 0, kWhite, 1, 0};
    const NLX_RenderVertex bottomRight{x + width, y + height, 0, kWhite, 1, 1};
    const NLX_RenderVertex bottomLeft{x, y + height, 0, kWhite, 0, 1};
    // Two triangles share the diagonal from top left to bottom right, and both run clockwise on
    // the screen, so culling treats them alike.
    const NLX_RenderVertex v[6] = {topLeft, topRight,    bottomRight,
                                   topLeft, bottomRight, bottomLeft};
    m_device->SetTexture(0, d3d);
    m_device->DrawPrimitiveUP(2, v);
    // Unbinding keeps a later DrawTriangle from picking up this texture.
    m_device->SetTexture(0, nullptr);
    return NLX_STATUS_OK;
}

// Creates the shared sprite on first use and keeps it afterwards. It takes no lock and does not
// test m_device, so callers come with m_lock held and a device present. The operation text only
// names the caller in the log.
NLX_Status NLX_VideoDeviceD3D::MakeSprite(const char* operation) {
    if (m_sprite)
        return NLX_STATUS_OK;
    const NLX_RenderResult result = NLX_RenderSprite::Create(*m_device, m_sprite);
    if (NLX_RenderFailed(result)) {
        NLX_LogD3DError(operation, 2, result);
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
    // The size is a divisor just below, so an empty texture is refused here.
    if (NLX_RenderFailed(d3d->GetLevelDesc(0, desc)) || desc.width == 0 || desc.height == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The sprite draws the texture in its own size, and scaling about (x, y) stretches it while
    // that corner stays put. A texture 64 wide drawn 128 wide gets the factor 2, so its right edge
    // moves from x + 64 to x + 128.
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    m_sprite->SetTransform(NLX_RenderScalingAbout(fx, fy, static_cast<float>(width) / desc.width,
                                                  static_cast<float>(height) / desc.height));
    m_sprite->Begin(NLX_RENDER_SPRITE_ALPHABLEND);
    m_sprite->Draw(*d3d, {0, 0}, {fx, fy}, NLX_ToRenderArgb(color));
    m_sprite->End();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::SetTexture(NLX_Texture* texture, uint32_t stage) {
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    std::shared_ptr<NLX_RenderTexture> d3d;
    // Null is allowed and unbinds the stage; anything else must be in the registry.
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
    // m_device is a plain pointer, so the device has to outlive its bound fonts. If ReleaseFont
    // was already called for this font, this second call finds no entry and its failure is
    // ignored.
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
    // The caller's old font goes first, so font is empty on every failing path.
    font.reset();
    static const char* const kOperation = "NLX_VideoDeviceD3D::CreateFontW";
    NLX_LockObject hold(m_lock);
    if (!m_device)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_SystemFont description;
    // A Windows LOGFONT holds 32 characters of face name with the terminator, which leaves 31 for
    // the name itself.
    description.face = faceName.substr(0, 31);
    description.height = height;
    std::string path;
    int index = 0;
    // Starting as a failure sends a font file that was not found down the same path as a font that
    // could not be created.
    NLX_RenderResult result = NLX_E_FAIL;
    std::shared_ptr<NLX_RenderFont> made;
    if (NLX_FindFontFile(description, path, index) == NLX_STATUS_OK)
        result = NLX_RenderFont::Create(path, index, height, made);
    if (NLX_RenderFailed(result)) {
        NLX_LogD3DError(kOperation, 1, result);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // DrawText needs the sprite but does not create it, so it is made along with the font.
    NLX_Status status = MakeSprite(kOperation);
    if (status != NLX_STATUS_OK)
        return status;
    std::unique_ptr<NLX_DeviceFontD3D> object(new (std::nothrow) NLX_DeviceFontD3D());
    if (!object)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    status = object->Bind(*this, made);
    if (status != NLX_STATUS_OK)
        return status;
    // The entry is keyed by the object's address, which must be read before the move below empties
    // object. Registry and font object share the same render font.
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
    // From here on DrawText refuses this font.
    m_fonts.erase(it);
    return NLX_STATUS_OK;
}

// Must run between the sprite's Begin and End. The -1 stands for the whole string, and rect is a
// reference because a measuring call changes it.
NLX_Status NLX_VideoDeviceD3D::DrawTextOnce(NLX_RenderFont& font, const std::wstring& text,
                                            NLX_RenderRect& rect, uint32_t format, uint32_t argb) {
    font.DrawText(*m_sprite, text, -1, rect, format, argb);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::DrawText(const std::wstring& text, NLX_VideoRect& rect,
                                        NLX_VideoDeviceFont* font, NLX_Color color, double scaleX,
                                        double scaleY, uint32_t flags) {
    NLX_LockObject hold(m_lock);
    // The search compares addresses only, so an unknown font is refused without being
    // dereferenced.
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
    // The drawing works on this copy; the caller's rectangle changes only when measuring.
    NLX_RenderRect r = NLX_ToRenderRect(rect);
    m_sprite->SetTransform(
        NLX_RenderScalingAbout(static_cast<float>(r.left), static_cast<float>(r.top),
                               static_cast<float>(scaleX), static_cast<float>(scaleY)));
    m_sprite->Begin(NLX_RENDER_SPRITE_ALPHABLEND);
    // The shadow goes first so that the text lies on top of it, and is left out when 0x40 asks
    // only for a measurement. It is black with nothing but alpha set: an alpha of 255 gives 255 /
    // 3 / 2 = 42, or 0x2A000000.
    if ((flags & 0x80) != 0 && (flags & 0x40) == 0) {
        // twelve copies to the lower right, at a sixth of the text's alpha
        const uint32_t shadow = (color.GetAlpha() / 3 / 2) << 24;
        constexpr double kPi = 3.14159265358979323846;
        for (int radius = 0; radius < 4; ++radius) {
            for (int degrees : {300, 315, 330}) {
                // The angles count anticlockwise with y pointing up, while screen rows grow
                // downwards, hence the negated sine. The casts cut the fraction: radius 3 at 315
                // degrees gives 2.12 both ways, so the copy moves by (2, 2).
                const double angle = degrees * kPi / 180;
                const int32_t dx = static_cast<int32_t>(std::cos(angle) * radius);
                const int32_t dy = static_cast<int32_t>(-std::sin(angle) * radius);
                NLX_RenderRect moved{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
                DrawTextOnce(d3dFont, text, moved, format, shadow);
            }
        }
    }
    DrawTextOnce(d3dFont, text, r, format, NLX_ToRenderArgb(color));
    m_sprite->End();
    if ((flags & 0x40) != 0)
        rect = {r.left, r.top, r.right, r.bottom};
    return NLX_STATUS_OK;
}

// Only stores the choice, which StretchSurface, CopySurface and StretchTexture read later. It is
// separate from m_samplerFilter, which applies to drawn textures.
NLX_Status NLX_VideoDeviceD3D::SetSurfaceFiltering(bool enabled) {
    NLX_LockObject hold(m_lock);
    m_surfaceFilter = enabled ? NLX_RenderFilter::Linear : NLX_RenderFilter::None;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDeviceD3D::ColorFillRenderTarget(NLX_Color color, const NLX_VideoRect* rect) {
    std::shared_ptr<NLX_RenderSurface> target;
    // Having no device or no render target counts as nothing to fill, not as an error.
    if (!m_device || NLX_RenderFailed(m_device->GetRenderTarget(0, target)))
        return NLX_STATUS_OK;
    const NLX_RenderRect r = rect ? NLX_ToRenderRect(*rect) : NLX_RenderRect{};
    m_device->ColorFill(target.get(), rect ? &r : nullptr, NLX_ToRenderArgb(color));
    return NLX_STATUS_OK;
}
