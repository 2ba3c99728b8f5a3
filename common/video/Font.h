#pragma once
// Bitmap fonts of the overlay texts: one three-colour glyph (text,
// background, border) for each printable ASCII character, packed into one
// glyph sheet, built once from a system font (FreeType, matched through
// fontconfig) and then drawn pixel by pixel into images.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Color.h"
#include "core/Status.h"
#include "video/Image.h"
#include "xml/Token.h"

// What a font is built from, in place of the desktop's logical font: a
// negative height is the character height in pixels, a positive one the cell
// height.
struct NLX_SystemFont {
    std::wstring face;
    int32_t height = 0;
    bool bold = false;
    bool italic = false;
};

// The installed file (and the face's index in it) that fontconfig matches to
// the font: metric-compatible faces stand in for the desktop faces that
// configurations name ("Arial" is Liberation Sans).
NLX_Status NLX_FindFontFile(const NLX_SystemFont& font, std::string& path, int& index);

struct NLX_FontGlyph {
    uint8_t character = 0;
    int32_t bitmapOffsetX = 0;
    int32_t bitmapOffsetY = 0;
    int32_t bitmapWidth = 0;
    int32_t bitmapHeight = 0;
    int32_t characterWidth = 0;
    int32_t characterHeight = 0;
    const uint8_t* pixels = nullptr;  // into the glyph sheet, not owned

    bool SameMetrics(const NLX_FontGlyph& other) const;
};

struct NLX_FontSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const NLX_FontSize&) const = default;
};

struct NLX_FontRenderParams {
    const char* text = nullptr;
    const char* previousText = nullptr;
    int32_t x = 0;  // in/out
    int32_t y = 0;  // in/out
    std::optional<NLX_FontSize> designSize;
    std::optional<NLX_FontSize> targetSize;
    std::optional<NLX_Color> textColor;    // white
    std::optional<NLX_Color> backColor;    // black
    std::optional<NLX_Color> borderColor;  // black
};

class NLX_Font {
  public:
    NLX_Font();
    NLX_Font(const NLX_Font& other);
    NLX_Font& operator=(const NLX_Font& other);
    ~NLX_Font();

    // The system font this font describes.
    NLX_SystemFont CreateSystemFont() const;
    // Rasterises characters 32 to 126 of the font.
    NLX_Status BuildFromSystemFont(const NLX_SystemFont& font);

    NLX_FontSize MeasureText(const char* text, const std::optional<NLX_FontSize>& designSize,
                             const std::optional<NLX_FontSize>& targetSize) const;
    NLX_FontSize MeasureText(const std::wstring& text,
                             const std::optional<NLX_FontSize>& designSize,
                             const std::optional<NLX_FontSize>& targetSize) const;
    void RenderText(NLX_Image& target, NLX_FontRenderParams& params) const;

    NLX_Status WriteXml(NLX_XmlWriter& writer) const;
    // The reader is past the start tag of "font".
    NLX_Status ReadXml(NLX_XmlReader& reader, const NLX_Token& start);

    std::wstring Describe() const;

    const std::wstring& GetFaceName() const { return m_face; }
    int32_t GetPointSize() const { return m_pointSize; }
    bool IsBold() const { return m_bold; }
    bool IsItalic() const { return m_italic; }
    int32_t GetLineHeight() const { return m_lineHeight; }
    int32_t GetCharSpacing() const { return m_charSpacing; }
    void SetCharSpacing(int32_t spacing) { m_charSpacing = spacing; }
    // Null for a character without a glyph.
    const NLX_FontGlyph* GetGlyph(int32_t character) const;
    const NLX_Bitmap& GetGlyphSheet() const { return m_sheet; }
    const NLX_Bitmap& GetStoredSheet() const { return m_storedSheet; }

  private:
    void FreeGlyphs();
    NLX_Status CreateSheet(int32_t width, int32_t height);
    NLX_Status CreateStoredSheet();
    // Points the glyphs of 32 to 126 into the glyph sheet; 602 when the sheet
    // cannot hold them.
    NLX_Status PointGlyphs();
    NLX_Status ReadGlyphLong(NLX_XmlReader& reader);
    NLX_Status ReadGlyphShort(const NLX_Token& token);
    NLX_Status StoreGlyph(const NLX_FontGlyph& glyph);

    std::wstring m_face;
    int32_t m_pointSize = 0;
    bool m_bold = false;
    bool m_italic = false;
    int32_t m_lineHeight = 0;
    int32_t m_charSpacing = 0;
    NLX_Bitmap m_sheet;
    std::array<std::unique_ptr<NLX_FontGlyph>, 256> m_glyphs;
    NLX_Bitmap m_storedSheet;
};
