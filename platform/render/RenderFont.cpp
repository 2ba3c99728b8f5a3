/*
 * Loads a FreeType face at one pixel size, breaks text into lines and draws them glyph by glyph
 * through a sprite. DrawText is the entry point: it takes the lock, lets Layout split and measure
 * the text, then either reports the extent or places each glyph's coverage bitmap with the
 * sprite's transform. Measuring and drawing share the glyph cache filled by GlyphOf, so both use
 * the same advances. The private helpers take no lock themselves and rely on DrawText holding it.
 */
#include "platform/render/RenderFont.h"

#include <ft2build.h>

#include <algorithm>
#include <new>
#include FT_FREETYPE_H

// Owns the FreeType handles. The face is released before its library, because FT_Done_FreeType
// also destroys the faces still open in it. Null checks cover a Create that stopped halfway.
struct NLX_RenderFont::Face {
    ~Face() {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Defined here, where Face is complete, as the unique_ptr member needs in order to delete it.
NLX_RenderFont::~NLX_RenderFont() = default;

NLX_RenderResult NLX_RenderFont::Create(const std::string& path, int32_t index, int32_t height,
                                        std::shared_ptr<NLX_RenderFont>& font) {
    font.reset();
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("CreateFont"); fault)
        return fault;
    // Built aside and handed over at the end, so a failure on the way leaves the caller's pointer
    // null and frees what was opened.
    std::shared_ptr<NLX_RenderFont> made(new (std::nothrow) NLX_RenderFont());
    if (!made)
        return NLX_D3DERR_OUTOFVIDEOMEMORY;
    made->m_face = std::make_unique<Face>();
    Face& f = *made->m_face;
    if (FT_Init_FreeType(&f.library) != 0 ||
        FT_New_Face(f.library, path.c_str(), index, &f.face) != 0)
        return NLX_E_FAIL;
    // Widened first, so that negating the lowest int32_t cannot overflow.
    int64_t pixels = height < 0 ? -static_cast<int64_t>(height) : height;
    if (height > 0) {
        // the cell height: scale the em so that ascent plus descent fill it
        const int64_t cellUnits = f.face->ascender - f.face->descender;
        // FreeType's descender is normally negative, so the subtraction adds the two parts. With
        // 2048 units per em, ascender 1900 and descender -500, a height of 24 gives 24 * 2048 /
        // 2400 = 20 pixels.
        if (cellUnits > 0)
            pixels = height * static_cast<int64_t>(f.face->units_per_EM) / cellUnits;
    }
    // The range applies to the converted em size, not to the height passed in; a small positive
    // height that truncates to 0 is refused as well.
    if (pixels <= 0 || pixels > 1024 ||
        FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixels)) != 0)
        return NLX_E_INVALIDARG;
    // Metrics are in 1/64 pixel and valid once the size is set. Adding 63 rounds up: 1000 becomes
    // 1063 >> 6 = 16.
    made->m_ascent = static_cast<int32_t>((f.face->size->metrics.ascender + 63) >> 6);
    const int32_t descent = static_cast<int32_t>((-f.face->size->metrics.descender + 63) >> 6);
    made->m_lineHeight = made->m_ascent + descent;
    font = std::move(made);
    return NLX_D3D_OK;
}

// Renders a character on first use and caches it. The returned reference survives later
// insertions, since std::map does not move its nodes.
const NLX_RenderFont::Glyph& NLX_RenderFont::GlyphOf(char32_t c) {
    auto it = m_glyphs.find(c);
    if (it != m_glyphs.end())
        return it->second;
    // Inserted before loading, so a character that fails to load stays cached as an empty glyph
    // with no advance and is not tried again.
    Glyph& g = m_glyphs[c];
    FT_Face face = m_face->face;
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
        return g;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    g.width = static_cast<int32_t>(bitmap.width);
    g.height = static_cast<int32_t>(bitmap.rows);
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    // Rounds 1/64 pixels to the nearest whole: 650 becomes 682 >> 6 = 10.
    g.advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
    // Copied out with rows packed tightly, because the face's glyph slot is overwritten by the
    // next load.
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x)
            g.coverage[static_cast<size_t>(y) * g.width + x] =
                bitmap.pixel_mode == FT_PIXEL_MODE_GRAY
                    ? bitmap.buffer[y * bitmap.pitch + x]
                    : ((bitmap.buffer[y * bitmap.pitch + x / 8] >> (7 - x % 8)) & 1) * 255;
    return g;
}

int32_t NLX_RenderFont::Width(const std::u32string& text) {
    int32_t width = 0;
    for (char32_t c : text) width += GlyphOf(c).advance;
    return width;
}

std::vector<NLX_RenderFont::Line> NLX_RenderFont::Layout(const std::u32string& text,
                                                         const NLX_RenderRect& rect,
                                                         uint32_t format) {
    std::vector<std::u32string> paragraphs;
    if ((format & NLX_RENDER_DT_SINGLELINE) != 0) {
        std::u32string one = text;
        std::replace_if(
            one.begin(), one.end(), [](char32_t c) { return c == U'\n' || c == U'\r'; }, U' ');
        paragraphs.push_back(one);
    } else {
        // Carriage returns are dropped and each newline ends a paragraph, so "a\n" yields "a" and
        // an empty line, and empty text still yields one line.
        std::u32string current;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == U'\r')
                continue;
            if (text[i] == U'\n') {
                paragraphs.push_back(std::move(current));
                current.clear();
            } else {
                current += text[i];
            }
        }
        paragraphs.push_back(std::move(current));
    }
    const bool wrap = (format & NLX_RENDER_DT_WORDBREAK) != 0 &&
                      (format & NLX_RENDER_DT_SINGLELINE) == 0 && rect.right > rect.left;
    const int32_t limit = rect.right - rect.left;
    std::vector<Line> lines;
    for (const std::u32string& p : paragraphs) {
        if (!wrap || Width(p) <= limit) {
            lines.push_back({p, Width(p)});
            continue;
        }
        // break at spaces; a word wider than the rectangle keeps a line of its own
        std::u32string line;
        size_t start = 0;
        // The bound includes p.size(), so a trailing space yields a last empty word; the step past
        // the end then stops the loop.
        while (start <= p.size()) {
            size_t end = p.find(U' ', start);
            if (end == std::u32string::npos)
                end = p.size();
            const std::u32string word = p.substr(start, end - start);
            const std::u32string joined = line.empty() ? word : line + U' ' + word;
            // With 10 pixels per character and a limit of 50, "ab cd ef" keeps "ab cd" at exactly
            // 50 and moves "ef" down, dropping the space between.
            if (!line.empty() && Width(joined) > limit) {
                lines.push_back({line, Width(line)});
                line = word;
            } else {
                line = joined;
            }
            start = end + 1;
        }
        lines.push_back({line, Width(line)});
    }
    return lines;
}

int32_t NLX_RenderFont::DrawText(NLX_RenderSprite& sprite, const std::wstring& text, int32_t count,
                                 NLX_RenderRect& rect, uint32_t format, uint32_t argb) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!sprite.IsBegun())
        return 0;
    const size_t length =
        count < 0 ? text.size() : std::min(text.size(), static_cast<size_t>(count));
    std::u32string wide(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    const std::vector<Line> lines = Layout(wide, rect, format);
    int32_t widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    const int32_t height = static_cast<int32_t>(lines.size()) * m_lineHeight;
    const bool right = (format & NLX_RENDER_DT_RIGHT) != 0;
    // Bottom alignment counts up from the lower edge: bottom 100 and three lines of 20 start at
    // 40, even if that is above rect.top.
    const int32_t top = (format & NLX_RENDER_DT_BOTTOM) != 0 ? rect.bottom - height : rect.top;
    if ((format & NLX_RENDER_DT_CALCRECT) != 0) {
        // Right-aligned text keeps its right edge: right 200 and a widest line of 60 give left
        // 140.
        const int32_t left = right ? rect.right - widest : rect.left;
        rect = {left, top, left + widest, top + height};
        NLX_RenderTestHooks::AddTextDraw({text.substr(0, length), rect, format, argb});
        return height;
    }
    NLX_RenderTestHooks::AddTextDraw({text.substr(0, length), rect, format, argb});
    const NLX_RenderMatrix& t = sprite.GetTransform();
    const float scaleX = t.m[0][0], scaleY = t.m[1][1];
    NLX_RenderRect clip;
    const NLX_RenderRect* clipping = nullptr;
    if ((format & NLX_RENDER_DT_NOCLIP) == 0) {
        // The clip rectangle goes through the same transform as the glyphs, so both are in target
        // pixels.
        const NLX_RenderPoint a =
            sprite.Map(static_cast<float>(rect.left), static_cast<float>(rect.top));
        const NLX_RenderPoint b =
            sprite.Map(static_cast<float>(rect.right), static_cast<float>(rect.bottom));
        clip = {static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x),
                static_cast<int32_t>(b.y)};
        clipping = &clip;
    }
    int32_t y = top;
    for (const Line& l : lines) {
        // Each line is aligned by its own width, not by the widest.
        int32_t x = right ? rect.right - l.width : rect.left;
        for (char32_t c : l.text) {
            const Glyph& g = GlyphOf(c);
            // A space has no bitmap to draw but still moves the pen by its advance.
            if (g.width > 0 && g.height > 0) {
                // The baseline lies m_ascent below the line's top, and g.top counts up from it: y
                // = 10, ascent 12 and top 9 start the bitmap at row 13.
                const NLX_RenderPoint at = sprite.Map(static_cast<float>(x + g.left),
                                                      static_cast<float>(y + m_ascent - g.top));
                sprite.GetDevice().DrawCoverage(g.coverage.data(), g.width, g.width, g.height, at.x,
                                                at.y, scaleX, scaleY, argb, clipping);
            }
            x += g.advance;
        }
        y += m_lineHeight;
    }
    return height;
}
