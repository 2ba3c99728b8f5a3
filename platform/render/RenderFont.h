#pragma once
// The font object of the render layer (in place of a D3DX font): a FreeType
// face at one height, drawing anti-aliased text through a sprite's
// transform. Which file holds the face is the caller's choice.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/render/RenderDraw.h"

class NLX_RenderFont {
  public:
    // A negative height is the character height in pixels, a positive one
    // the cell height (ascent plus descent). E_FAIL when the face cannot be
    // opened, E_INVALIDARG for a height of 0 or beyond 1024 pixels.
    static NLX_RenderResult Create(const std::string& path, int32_t index, int32_t height,
                                   std::shared_ptr<NLX_RenderFont>& font);
    ~NLX_RenderFont();
    NLX_RenderFont(const NLX_RenderFont&) = delete;
    NLX_RenderFont& operator=(const NLX_RenderFont&) = delete;

    // Draws the first 'count' characters (all for -1) into the rectangle
    // with the format (NLX_RENDER_DT_...) through the sprite, which must be
    // begun. With NLX_RENDER_DT_CALCRECT nothing is drawn and the rectangle
    // becomes the text's extent. Returns the height of the text, 0 on
    // failure.
    int32_t DrawText(NLX_RenderSprite& sprite, const std::wstring& text, int32_t count,
                     NLX_RenderRect& rect, uint32_t format, uint32_t argb);
    int32_t GetLineHeight() const { return m_lineHeight; }

  private:
    struct Glyph {
        std::vector<uint8_t> coverage;
        int32_t width = 0;
        int32_t height = 0;
        int32_t left = 0;
        int32_t top = 0;  // from the baseline up
        int32_t advance = 0;
    };
    struct Line {
        std::u32string text;
        int32_t width = 0;
    };
    struct Face;

    NLX_RenderFont() = default;
    const Glyph& GlyphOf(char32_t c);
    int32_t Width(const std::u32string& text);
    std::vector<Line> Layout(const std::u32string& text, const NLX_RenderRect& rect,
                             uint32_t format);

    std::mutex m_lock;
    std::unique_ptr<Face> m_face;
    int32_t m_ascent = 0;
    int32_t m_lineHeight = 0;
    std::map<char32_t, Glyph> m_glyphs;
};
