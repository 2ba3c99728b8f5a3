/*
 * Turns a system font into a small bitmap font for ASCII text, stores and loads it as XML, and
 * measures and draws text with it. A build finds the font file through fontconfig, rasterises with
 * FreeType in two passes (measure, then draw) and packs the glyphs into one 8-bit sheet of text,
 * background and border indices. A 2-bit copy of that sheet goes into the XML, and reading expands
 * it again. Glyphs hold only pointers into the sheet, so these are recomputed whenever the sheet
 * is built, copied or loaded. Drawing needs those pointers and colours the indices through a
 * palette made for each call.
 */
#include "video/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "xml/TokenTables.h"

namespace {

// The printable ASCII range, 95 characters. Building and sheet layout cover just these; a glyph
// read from XML with a code outside the range is kept with its metrics but gets no pixels.
constexpr int kFirst = 32;
constexpr int kLast = 126;
// Glyph sizes beyond this come only from damaged files.
constexpr int32_t kMaxGlyphSize = 4096;

const NLX_Color kWhite = NLX_Color::FromChannels(255, 255, 255, 255);
const NLX_Color kBlack = NLX_Color::FromChannels(0, 0, 0, 255);
const NLX_Color kGrey = NLX_Color::FromChannels(128, 128, 128, 255);

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int32_t RoundAway(double v) {
    return static_cast<int32_t>(std::round(v));
}
// Odd values go up by one, negative ones too: 33 becomes 34 and -3 becomes -2.
int32_t RoundUpEven(int32_t v) {
    return v % 2 != 0 ? v + 1 : v;
}

// The FreeType library and face of one build, released on every path.
class FaceHolder {
  public:
    // The face goes first because it belongs to the library: FT_Done_FreeType also destroys the
    // faces still open, so the reverse order would release the face twice.
    ~FaceHolder() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// One fontconfig configuration for the process, released at exit (the
// library's implicit default would stay allocated).
class FontConfig {
  public:
    // The configuration may be null when loading fails. The holder is a function-local static, so
    // a failed load is not tried again in this process.
    FontConfig() : config(FcInitLoadConfigAndFonts()) {}
    ~FontConfig() {
        if (config)
            FcConfigDestroy(config);
    }
    FcConfig* config;
};

FcConfig* SharedFontConfig() {
    static FontConfig shared;
    return shared.config;
}

}  // namespace

// Asks fontconfig for the closest scalable font to the face name, weight and slant. The match may
// be another family when the wanted one is not installed, so success does not prove that the name
// exists. The path and index are written only on success.
NLX_Status NLX_FindFontFile(const NLX_SystemFont& font, std::string& path, int& index) {
    std::string family;
    NLX_WideToUtf8(font.face, family);
    FcConfig* config = SharedFontConfig();
    if (config == nullptr)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before the match: they apply the configuration's rules and
    // aliases and fill in the values the pattern leaves open.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return NLX_FAIL(NLX_STATUS_NOT_FOUND);
    FcChar8* file = nullptr;
    NLX_Status status = NLX_STATUS_NOT_FOUND;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        // The string belongs to the match pattern, so it is copied before the pattern is destroyed
        // below.
        path = reinterpret_cast<const char*>(file);
        // The index selects a face inside a collection file; 0 stays in place when the match names
        // none.
        index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        status = 0;
    }
    FcPatternDestroy(match);
    return status == 0 ? 0 : NLX_FAIL(status);
}

namespace {

// One character drawn in one bit per pixel into a cell, clipped.
struct Cell {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    // Coordinates outside the cell read as empty, which lets the border search look at neighbours
    // beyond the edge.
    bool At(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               pixels[static_cast<size_t>(y) * width + x] != 0;
    }
    // Draws the face's currently loaded glyph, so LoadChar has to come directly before. The origin
    // is the top left of the character's line box, and FreeType's bitmap_top counts upwards from
    // the baseline, hence ascent minus bitmap_top. Pixels closer to the cell's edge than the inset
    // are dropped.
    void Draw(FT_Face face, int32_t ascent, int32_t originX, int32_t originY, int32_t inset) {
        std::fill(pixels.begin(), pixels.end(), 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int32_t left = originX + face->glyph->bitmap_left;
        const int32_t top = originY + ascent - face->glyph->bitmap_top;
        for (int32_t r = 0; r < static_cast<int32_t>(bitmap.rows); ++r) {
            // The pitch is signed in FreeType, so the row offset is computed in a signed type.
            const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
            for (int32_t q = 0; q < static_cast<int32_t>(bitmap.width); ++q) {
                // Monochrome rows hold eight pixels a byte with the leftmost in the top bit: pixel
                // 10 is bit 5 of byte 1. Other bitmaps are read as one byte per pixel and cut at
                // half coverage.
                const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                    ? (row[q / 8] >> (7 - q % 8) & 1)
                                    : row[q] >= 128;
                const int32_t x = left + q, y = top + r;
                if (!on || x < inset || y < inset || x >= width - inset || y >= height - inset)
                    continue;
                pixels[static_cast<size_t>(y) * width + x] = 1;
            }
        }
    }
};

// Renders into the face's single glyph slot, so each call replaces the previous character's bitmap
// and advance. A character the font lacks normally yields the font's missing-glyph picture, not an
// error.
NLX_Status LoadChar(FT_Face face, int c) {
    if (FT_Load_Char(face, static_cast<FT_ULong>(c),
                     FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return 0;
}

}  // namespace

// Compares the layout only. The pixel pointers are left out because they point into each font's
// own sheet and would differ even between equal fonts.
bool NLX_FontGlyph::SameMetrics(const NLX_FontGlyph& o) const {
    return character == o.character && bitmapOffsetX == o.bitmapOffsetX &&
           bitmapOffsetY == o.bitmapOffsetY && bitmapWidth == o.bitmapWidth &&
           bitmapHeight == o.bitmapHeight && characterWidth == o.characterWidth &&
           characterHeight == o.characterHeight;
}

NLX_Font::NLX_Font() = default;
NLX_Font::~NLX_Font() = default;

NLX_Font::NLX_Font(const NLX_Font& other) {
    *this = other;
}

// Copies the glyph records and both sheets, then points the copies into this font's own sheet. If
// a sheet can't be copied, the failure is only traced and the glyphs keep their metrics without
// pixels.
NLX_Font& NLX_Font::operator=(const NLX_Font& other) {
    if (&other == this)
        return *this;
    m_face = other.m_face;
    m_pointSize = other.m_pointSize;
    m_bold = other.m_bold;
    m_italic = other.m_italic;
    m_lineHeight = other.m_lineHeight;
    m_charSpacing = other.m_charSpacing;
    FreeGlyphs();
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        if (!other.m_glyphs[i])
            continue;
        m_glyphs[i] = std::make_unique<NLX_FontGlyph>(*other.m_glyphs[i]);
        // The copied pointer still refers to the other font's sheet and would dangle once that
        // font is gone.
        m_glyphs[i]->pixels = nullptr;
    }
    if (m_sheet.CopyFrom(other.m_sheet) != 0 || m_storedSheet.CopyFrom(other.m_storedSheet) != 0) {
        NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
        return *this;
    }
    PointGlyphs();
    return *this;
}

void NLX_Font::FreeGlyphs() {
    for (auto& glyph : m_glyphs) glyph.reset();
}

// Null for codes above 127 and for codes without a glyph; measuring and drawing skip such
// characters without advancing.
const NLX_FontGlyph* NLX_Font::GetGlyph(int32_t character) const {
    if (character < 0 || character > 127)
        return nullptr;
    return m_glyphs[static_cast<size_t>(character)].get();
}

// The stored height keeps its sign, so a build from this result reads it the same way, as an em
// size or a cell height. The face name is cut to 31 characters.
NLX_SystemFont NLX_Font::CreateSystemFont() const {
    NLX_SystemFont font;
    font.face = m_face.substr(0, 31);
    font.height = m_pointSize;
    font.bold = m_bold;
    font.italic = m_italic;
    return font;
}

// The index order 0 text, 1 background, 2 border is shared with the second build pass and with the
// palette in RenderText; all three have to change together.
NLX_Status NLX_Font::CreateSheet(int32_t width, int32_t height) {
    NLX_Status status = m_sheet.Create(width, height, NLX_PF_PALETTIZED_RGB_8, 0, nullptr, nullptr);
    if (status != 0)
        return NLX_FAIL(status);
    m_sheet.SetPaletteEntry(0, kWhite);
    m_sheet.SetPaletteEntry(1, kBlack);
    m_sheet.SetPaletteEntry(2, kGrey);
    return 0;
}

// Two bits are enough for the three indices in use. The palette is copied before the blit, so that
// both sheets give an index the same colour.
NLX_Status NLX_Font::CreateStoredSheet() {
    NLX_Status status = m_storedSheet.Create(m_sheet.GetWidth(), m_sheet.GetHeight(),
                                             NLX_PF_PALETTIZED_RGB_2, 0, nullptr, nullptr);
    if (status != 0)
        return NLX_FAIL(status);
    for (int i = 0; i < 4; ++i) m_storedSheet.SetPaletteEntry(i, m_sheet.GetPaletteEntry(i));
    m_storedSheet.Blit(0, 0, m_sheet, 255);
    return 0;
}

// The sheet is used as one run of bytes, not as a picture: each glyph occupies width times height
// bytes directly behind the previous one, in code order. A 10 by 12 glyph at offset 0 puts the
// next one at 120. The positions follow from the box sizes alone, so changing a box or the order
// moves every later glyph.
NLX_Status NLX_Font::PointGlyphs() {
    const uint8_t* base = m_sheet.GetPlane(0);
    const uint64_t size = base != nullptr ? static_cast<uint64_t>(m_sheet.GetPitch(0)) *
                                                static_cast<uint64_t>(m_sheet.GetHeight())
                                          : 0;
    uint64_t offset = 0;
    // Old pointers are cleared first, so that a failure below leaves the remaining glyphs without
    // pixels instead of pointing into an earlier sheet.
    for (auto& glyph : m_glyphs) {
        if (glyph)
            glyph->pixels = nullptr;
    }
    for (int c = kFirst; c <= kLast; ++c) {
        NLX_FontGlyph* glyph = m_glyphs[static_cast<size_t>(c)].get();
        if (glyph == nullptr)
            continue;
        const uint64_t bytes =
            static_cast<uint64_t>(glyph->bitmapWidth) * static_cast<uint64_t>(glyph->bitmapHeight);
        // Box sizes may come from a file, so a glyph that would reach past the sheet ends the
        // layout with an error.
        if (offset + bytes > size)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        glyph->pixels = base + offset;
        offset += bytes;
    }
    return 0;
}

// Replaces the glyphs and the description before the first step that can fail, so a failed build
// does not bring the previous font back.
NLX_Status NLX_Font::BuildFromSystemFont(const NLX_SystemFont& font) {
    FreeGlyphs();
    m_pointSize = font.height;
    m_face = font.face;
    m_bold = font.bold;
    m_italic = font.italic;

    std::string path;
    int index = 0;
    NLX_Status status = NLX_FindFontFile(font, path, index);
    if (status != 0)
        return NLX_FAIL(status);
    FaceHolder holder;
    if (FT_Init_FreeType(&holder.library) != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    if (FT_New_Face(holder.library, path.c_str(), index, &holder.face) != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    FT_Face face = holder.face;
    // A negative height is the em size in pixels: -20 gives 20. Zero falls back to 16.
    uint32_t pixels =
        font.height < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(font.height)) : 16;
    if (font.height > 0) {
        // a positive height is the cell height: scale the em to it
        const int64_t cellUnits = face->ascender - face->descender;
        // With 2048 units per em, ascender 1900 and descender -500, a height of 20 gives 20 * 2048
        // / 2400 = 17 pixels. The descender is negative below the baseline, so the subtraction
        // adds it.
        pixels = static_cast<uint32_t>(cellUnits > 0 ? font.height * face->units_per_EM / cellUnits
                                                     : font.height);
    }
    if (pixels == 0 || pixels > 1024 || FT_Set_Pixel_Sizes(face, 0, pixels) != 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // FreeType's metrics are in 1/64 pixel, and both parts are rounded up so that no partial row
    // is lost: an ascender of 900 gives 15, a descender of -230 gives 4, together a height of 19.
    const int32_t ascent = static_cast<int32_t>((face->size->metrics.ascender + 63) >> 6);
    const int32_t descent = static_cast<int32_t>((-face->size->metrics.descender + 63) >> 6);
    const int32_t height = ascent + descent;

    // widest character: its advance or its ink, whichever reaches further
    int32_t maxWidth = 1;
    for (int c = kFirst; c <= kLast; ++c) {
        // A character that fails here only drops out of the width search; the pass below loads it
        // again and fails the build if the error persists.
        if (LoadChar(face, c) != 0)
            continue;
        // Rounded to the nearest pixel: 500/64 is 7.8 and gives 8.
        const int32_t advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
        const int32_t ink =
            face->glyph->bitmap_left + static_cast<int32_t>(face->glyph->bitmap.width);
        maxWidth = std::max({maxWidth, advance, ink});
    }
    Cell cell;
    // One spare pixel on each side for the border ring around the outermost ink.
    cell.width = maxWidth + 2;
    cell.height = height + 2;
    cell.pixels.assign(static_cast<size_t>(cell.width) * cell.height, 0);
    // Starts below any height, so that the first glyph sets it.
    m_lineHeight = INT32_MIN;

    uint64_t total = 0;
    for (int c = kFirst; c <= kLast; ++c) {
        status = LoadChar(face, c);
        if (status != 0)
            return NLX_FAIL(status);
        const int32_t cx = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
        // First pass: drawn at the origin just to find the ink's extent. Ink left of or above the
        // origin is clipped here, and the shifted and inset second drawing drops the same pixels,
        // so the boxes fit both.
        cell.Draw(face, ascent, 0, 0, 0);
        int32_t left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < maxWidth; ++x)
                if (cell.At(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        auto glyph = std::make_unique<NLX_FontGlyph>();
        glyph->character = static_cast<uint8_t>(c);
        // A right edge still at -1 means that no ink was found, as for a space.
        if (right >= 0) {
            glyph->bitmapOffsetX = left;
            glyph->bitmapOffsetY = top;
            // The ink's width plus one ring column on each side: ink in columns 2 to 6 gives 7.
            // The offset stays at 2 because the second pass draws one pixel further in, with ink
            // in 3 to 7 and the box covering 2 to 8.
            glyph->bitmapWidth = right - left + 3;
            glyph->bitmapHeight = bottom - top + 3;
        }
        // The character is at least as wide as its box reaches: an advance of 8 with a box of 7 at
        // offset 2 gives 9. The background fill in RenderText then covers the border too.
        glyph->characterWidth = std::max(cx, glyph->bitmapWidth + glyph->bitmapOffsetX);
        glyph->characterHeight = std::max(height, glyph->bitmapHeight + glyph->bitmapOffsetY);
        total += static_cast<uint64_t>(glyph->bitmapWidth) * glyph->bitmapHeight;
        m_lineHeight = std::max(m_lineHeight, glyph->characterHeight);
        m_glyphs[static_cast<size_t>(c)] = std::move(glyph);
    }
    // A font without any ink would give a sheet width of 0 and a division by zero below.
    if (total == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);

    // A roughly square sheet with room for all bytes: a total of 1000 gives width 31 and height
    // 1031 / 31 = 33, or 1023 pixels. Adding the whole width before dividing leaves spare space
    // even when the total divides evenly.
    const int32_t sheetWidth = static_cast<int32_t>(std::sqrt(static_cast<double>(total)));
    const int32_t sheetHeight = static_cast<int32_t>((total + sheetWidth) / sheetWidth);
    status = CreateSheet(sheetWidth, sheetHeight);
    if (status != 0)
        return NLX_FAIL(status);
    // Needs the final box sizes and the new sheet; the second pass writes through the pointers set
    // here.
    status = PointGlyphs();
    if (status != 0)
        return NLX_FAIL(status);

    // second pass: drawn one pixel in, so the glyph gets its border ring
    for (int c = kFirst; c <= kLast; ++c) {
        // The first pass has stored a glyph for every code in the range or has returned, so the
        // pointer is set.
        NLX_FontGlyph& glyph = *m_glyphs[static_cast<size_t>(c)];
        if (glyph.bitmapWidth == 0)
            continue;
        status = LoadChar(face, c);
        if (status != 0)
            return NLX_FAIL(status);
        cell.Draw(face, ascent, 1, 1, 1);
        // The pixels are const for readers, but they lie in this font's own sheet, which is being
        // filled here.
        uint8_t* out = const_cast<uint8_t*>(glyph.pixels);
        for (int32_t r = 0; r < glyph.bitmapHeight; ++r) {
            for (int32_t q = 0; q < glyph.bitmapWidth; ++q) {
                const int32_t x = glyph.bitmapOffsetX + q, y = glyph.bitmapOffsetY + r;
                uint8_t index = 1;
                if (cell.At(x, y)) {
                    index = 0;
                } else {
                    // A background pixel with ink among its eight neighbours becomes border. The
                    // outer condition is needed because the break leaves only the inner loop.
                    for (int32_t dy = -1; dy <= 1 && index == 1; ++dy)
                        for (int32_t dx = -1; dx <= 1; ++dx)
                            if (cell.At(x + dx, y + dy)) {
                                index = 2;
                                break;
                            }
                }
                *out++ = index;
            }
        }
    }
    // Comes last, because it copies the finished pixels; made earlier it would store an unfilled
    // sheet.
    status = CreateStoredSheet();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// ---- measuring and drawing

NLX_FontSize NLX_Font::MeasureText(const char* text, const std::optional<NLX_FontSize>& designSize,
                                   const std::optional<NLX_FontSize>& targetSize) const {
    if (text == nullptr)
        return {0, 0};
    // Scaling needs both sizes, a difference between them and a design size without zeros, since
    // it is the divisor. Otherwise the text is measured at its built size.
    const bool scaled = designSize && targetSize && *designSize != *targetSize &&
                        designSize->width != 0 && designSize->height != 0;
    const double fx = scaled ? static_cast<double>(targetSize->width) / designSize->width : 1;
    const double fy = scaled ? static_cast<double>(targetSize->height) / designSize->height : 1;
    int64_t width = 0;
    for (const char* p = text; *p != 0; ++p) {
        const NLX_FontGlyph* glyph = GetGlyph(static_cast<unsigned char>(*p));
        if (glyph == nullptr)
            continue;
        const int32_t amount = glyph->characterWidth + m_charSpacing;
        // Each advance is rounded by itself, as RenderText does, so that measure and drawing
        // agree. At factor 1.5 three characters of 7 give 11 each, 33 in all, and the width
        // becomes 34.
        width += scaled ? RoundAway(fx * amount) : amount;
    }
    NLX_FontSize size;
    // The upper limit is even and one below the type's maximum, so rounding up to even can't
    // overflow.
    size.width =
        RoundUpEven(static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN + 1, INT32_MAX - 1)));
    // One line height whatever the text holds; there is no line breaking here or in RenderText.
    size.height = scaled ? RoundAway(fy * m_lineHeight) : m_lineHeight;
    return size;
}

NLX_FontSize NLX_Font::MeasureText(const std::wstring& text,
                                   const std::optional<NLX_FontSize>& designSize,
                                   const std::optional<NLX_FontSize>& targetSize) const {
    std::string ascii;
    NLX_WideToAscii(text, ascii, NLX_CONVERT_REPLACE_SILENT);
    return MeasureText(ascii.c_str(), designSize, targetSize);
}

void NLX_Font::RenderText(NLX_Image& target, NLX_FontRenderParams& params) const {
    if (params.text == nullptr)
        return;
    uint8_t palette[256 * 4] = {};
    // In the order of the sheet's indices. Unset colours give white text on black with a black
    // border.
    const NLX_Color colors[3] = {params.textColor.value_or(kWhite),
                                 params.backColor.value_or(kBlack),
                                 params.borderColor.value_or(kBlack)};
    for (int i = 0; i < 3; ++i) {
        // Palette entries are stored as blue, green, red, alpha.
        palette[i * 4 + 0] = static_cast<uint8_t>(colors[i].GetBlue());
        palette[i * 4 + 1] = static_cast<uint8_t>(colors[i].GetGreen());
        palette[i * 4 + 2] = static_cast<uint8_t>(colors[i].GetRed());
        palette[i * 4 + 3] = static_cast<uint8_t>(colors[i].GetAlpha());
    }
    const NLX_Color back = colors[1];
    const bool scaled = params.designSize && params.targetSize &&
                        *params.designSize != *params.targetSize && params.designSize->width != 0 &&
                        params.designSize->height != 0;
    const double fx =
        scaled ? static_cast<double>(params.targetSize->width) / params.designSize->width : 1;
    const double fy =
        scaled ? static_cast<double>(params.targetSize->height) / params.designSize->height : 1;
    const size_t previousLength = params.previousText ? std::strlen(params.previousText) : 0;
    bool drawn = false;
    double px = params.x;
    const double y = params.y;
    for (size_t i = 0; params.text[i] != 0; ++i) {
        const unsigned char c = static_cast<unsigned char>(params.text[i]);
        const NLX_FontGlyph* glyph = GetGlyph(c);
        if (glyph == nullptr)
            continue;
        const int32_t step = glyph->characterWidth + m_charSpacing;
        double advance = step, ox = glyph->bitmapOffsetX, bw = glyph->bitmapWidth;
        double oy = glyph->bitmapOffsetY, bh = glyph->bitmapHeight;
        if (scaled) {
            advance = RoundAway(fx * step);
            ox = fx * glyph->bitmapOffsetX;
            bw = fx * glyph->bitmapWidth;
            oy = fy * glyph->bitmapOffsetY;
            bh = fy * glyph->bitmapHeight;
            // Rounding the advance can leave it shorter than the scaled box: at factor 0.8 a box
            // of 7 at offset 2 ends at 7.2 while the step of 9 becomes 7. The glyph then moves
            // left to end at the advance, here from 1.6 to 1.4, so that the next character's fill
            // does not cut it.
            if (ox > 0 && advance < ox + bw)
                ox = advance - bw;
        }
        // Text ends at the first character whose box would cross the target's right edge; no
        // character is drawn partly there.
        if (px + ox + bw > target.GetWidth())
            break;
        // The leading characters shared with the previous text are skipped, which relies on the
        // target still showing them at the same place. Going from "12:34" to "12:35" draws only
        // the last one. After the first difference everything is drawn, as the following
        // characters may have moved.
        const bool unchanged = params.previousText != nullptr && !drawn && i < previousLength &&
                               params.previousText[i] == params.text[i];
        if (!unchanged) {
            drawn = true;
            const bool hasPixels =
                glyph->pixels != nullptr && glyph->bitmapWidth > 0 && glyph->bitmapHeight > 0;
            NLX_Image view;
            // The glyph's rows are packed without padding, so the pitch is the box width. The
            // call's palette takes the place of the sheet's white, black and grey.
            if (hasPixels)
                view.Create(glyph->bitmapWidth, glyph->bitmapHeight, NLX_PF_PALETTIZED_RGB_8,
                            glyph->bitmapWidth, const_cast<uint8_t*>(glyph->pixels), palette);
            if (!scaled) {
                const int32_t x0 = static_cast<int32_t>(px), y0 = static_cast<int32_t>(y);
                // The background covers the full step including the spacing, so an older character
                // there is replaced before the glyph goes on top.
                target.FillRect({x0, y0, x0 + step, y0 + glyph->characterHeight}, back);
                if (hasPixels)
                    target.Blit(x0 + glyph->bitmapOffsetX, y0 + glyph->bitmapOffsetY, view, 255);
            } else {
                const int32_t x0 = RoundAway(px), y0 = RoundAway(y);
                target.FillRect({x0, y0, x0 + static_cast<int32_t>(advance),
                                 y0 + RoundAway(fy * glyph->characterHeight)},
                                back);
                // The size is rounded once and the position is taken from the rounded far edge, so
                // a glyph keeps the same size wherever it lands: with px 10, offset 1.6 and width
                // 5.6, w is 6, the right edge 17 and the left 11.
                const int32_t w = RoundAway(bw), h = RoundAway(bh);
                const int32_t right = RoundAway(px + ox + bw), bottom = RoundAway(y + oy + bh);
                if (hasPixels)
                    target.StretchBlit(right - w, bottom - h, w, h, view, 0, 0, glyph->bitmapWidth,
                                       glyph->bitmapHeight, 255);
            }
        }
        px += advance;
    }
    // Hands the end position back, so that a following call can continue behind this text. It is
    // rounded up to even like the measured width.
    params.x = RoundUpEven(scaled ? RoundAway(px) : static_cast<int32_t>(px));
    params.y = scaled ? RoundAway(y) : params.y;
}

// ---- XML

NLX_Status NLX_Font::WriteXml(NLX_XmlWriter& writer) const {
    NLX_TokenFont token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenFontId::font).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    // every element's result counts, not only the last one's
    auto keep = [&status](NLX_Status written) {
        if (status == 0)
            status = written;
    };
    keep(token.SetElementString(NLX_TokenFontId::name, m_face).WriteElement());
    keep(token.SetElementInt(NLX_TokenFontId::pointsize, m_pointSize).WriteElement());
    keep(token.SetElementBool(NLX_TokenFontId::bold, m_bold).WriteElement());
    keep(token.SetElementBool(NLX_TokenFontId::italic, m_italic).WriteElement());
    keep(token.SetElementInt(NLX_TokenFontId::lineheight, m_lineHeight).WriteElement());
    // Only a positive spacing is written; ReadXml changes the spacing only when the element is
    // present.
    if (m_charSpacing > 0)
        keep(token.SetElementInt(NLX_TokenFontId::charspacing, m_charSpacing).WriteElement());
    if (status != 0)
        return NLX_FAIL(status);
    // Glyphs go out in code order without their sheet positions, which the reader works out again
    // from the box sizes.
    for (const auto& glyph : m_glyphs) {
        if (!glyph)
            continue;
        NLX_TokenFontCharacterCompressed chr;
        chr.SetWriter(&writer);
        chr.SetElement(NLX_TokenFontCharacterCompressedId::chr);
        // ReadGlyphShort requires each of these seven attributes, so names have to change on both
        // sides.
        chr.AddAttributeInt(L"v", nullptr, glyph->character);
        chr.AddAttributeInt(L"ox", nullptr, glyph->bitmapOffsetX);
        chr.AddAttributeInt(L"oy", nullptr, glyph->bitmapOffsetY);
        chr.AddAttributeInt(L"bw", nullptr, glyph->bitmapWidth);
        chr.AddAttributeInt(L"bh", nullptr, glyph->bitmapHeight);
        chr.AddAttributeInt(L"w", nullptr, glyph->characterWidth);
        chr.AddAttributeInt(L"h", nullptr, glyph->characterHeight);
        status = chr.WriteElement();
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = m_storedSheet.WriteXml(writer);
    if (status != 0)
        return NLX_FAIL(status);
    status = token.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Shared by both glyph formats. The caller has to check that the code is below 128, as it indexes
// the table directly. A second glyph for the same code replaces the first, and the pixels stay
// null until PointGlyphs runs.
NLX_Status NLX_Font::StoreGlyph(const NLX_FontGlyph& glyph) {
    auto inRange = [](int32_t v) { return v >= 0 && v <= kMaxGlyphSize; };
    if (!inRange(glyph.bitmapWidth) || !inRange(glyph.bitmapHeight) ||
        !inRange(glyph.characterWidth) || !inRange(glyph.characterHeight) ||
        std::abs(glyph.bitmapOffsetX) > kMaxGlyphSize ||
        std::abs(glyph.bitmapOffsetY) > kMaxGlyphSize)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    auto stored = std::make_unique<NLX_FontGlyph>(glyph);
    stored->pixels = nullptr;
    m_glyphs[glyph.character] = std::move(stored);
    return 0;
}

NLX_Status NLX_Font::ReadGlyphShort(const NLX_Token& token) {
    int32_t values[7] = {};
    // The order matches the fields of NLX_FontGlyph, which are filled by position below.
    const wchar_t* const names[7] = {L"v", L"ox", L"oy", L"bw", L"bh", L"w", L"h"};
    for (int i = 0; i < 7; ++i) {
        bool present = false;
        NLX_Status status = token.GetAttributeInt(names[i], nullptr, values[i], &present);
        if (status != 0 || !present)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // Checked before the narrowing to eight bits, where 300 would turn into 44 and pass for a
    // comma.
    if (values[0] < 0 || values[0] >= 128)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_FontGlyph glyph{static_cast<uint8_t>(values[0]),
                        values[1],
                        values[2],
                        values[3],
                        values[4],
                        values[5],
                        values[6],
                        nullptr};
    NLX_Status status = StoreGlyph(glyph);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Reads the form with one child element per value. The child's token id is its slot in the array:
// 1 is the code, 2 to 7 follow the glyph's fields, so the ids' order matters. A missing child
// counts as 0, unlike in the short form, and a repeated one overwrites.
NLX_Status NLX_Font::ReadGlyphLong(NLX_XmlReader& reader) {
    NLX_TokenFontCharacter token;
    int32_t values[8] = {};
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != 0)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        // Has to come before the next test, which treats every other end tag as an error.
        if (kind == NLX_XML_NODE_END && token.Id() == NLX_TokenFontCharacterId::character)
            break;
        if (kind == NLX_XML_NODE_END || token.Id() <= 0)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        status = token.GetTextInt(values[token.Id()]);
        if (status != 0)
            return NLX_FAIL(status);
        status = token.ReadEndElement(reader);
        if (status != 0)
            return NLX_FAIL(status);
    }
    if (values[1] < 0 || values[1] > 127)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_FontGlyph glyph{static_cast<uint8_t>(values[1]),
                        values[2],
                        values[3],
                        values[4],
                        values[5],
                        values[6],
                        values[7],
                        nullptr};
    NLX_Status status = StoreGlyph(glyph);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Drops the glyphs and both sheets first; an empty element therefore succeeds with a font that has
// none. Name, size and flags keep their old values unless their elements appear.
NLX_Status NLX_Font::ReadXml(NLX_XmlReader& reader, const NLX_Token& start) {
    FreeGlyphs();
    m_sheet.Clear();
    m_storedSheet.Clear();
    if (start.IsEmptyElement())
        return 0;
    NLX_TokenFont token;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != 0)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == NLX_TokenFontId::font)
            break;
        if (kind == NLX_XML_NODE_END || token.Id() == NLX_TokenFontId::font)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        // Marks the elements whose end tag is still to be read after the switch. Long glyphs, the
        // bitmap and skipped elements clear it because their branches deal with the whole element.
        bool simple = true;
        switch (token.Id()) {
            case NLX_TokenFontId::name:
                m_face = token.Text();
                break;
            case NLX_TokenFontId::pointsize:
                status = token.GetTextInt(m_pointSize);
                break;
            case NLX_TokenFontId::bold:
                m_bold = token.IsTextTrue();
                break;
            case NLX_TokenFontId::italic:
                m_italic = token.IsTextTrue();
                break;
            case NLX_TokenFontId::lineheight:
                status = token.GetTextInt(m_lineHeight);
                break;
            case NLX_TokenFontId::charspacing:
                // added to every glyph's width: bounded like the glyphs, so
                // that no measure overflows
                status = token.GetTextInt(m_charSpacing);
                if (status == 0 &&
                    (m_charSpacing < -kMaxGlyphSize || m_charSpacing > kMaxGlyphSize)) {
                    // Reset so that the rejected value does not stay in the font after the
                    // failure.
                    m_charSpacing = 0;
                    status = NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
                }
                break;
            case NLX_TokenFontId::character:
                simple = false;
                if (!token.IsEmptyElement())
                    status = ReadGlyphLong(reader);
                break;
            case NLX_TokenFontId::chr:
                status = ReadGlyphShort(token);
                break;
            case NLX_TokenFontId::bitmap:
                simple = false;
                status = m_storedSheet.ReadXml(reader, token);
                if (status == 0) {
                    // The 2-bit sheet is expanded to one byte per pixel, the form that PointGlyphs
                    // lays out and RenderText reads.
                    status = CreateSheet(m_storedSheet.GetWidth(), m_storedSheet.GetHeight());
                    if (status == 0)
                        m_sheet.Blit(0, 0, m_storedSheet, 255);
                }
                break;
            default:
                simple = false;
                // Unknown elements are passed over with their content, so they don't make the font
                // unreadable.
                status = token.SkipElement(reader);
                break;
        }
        if (status != 0)
            return NLX_FAIL(status);
        if (simple) {
            status = token.ReadEndElement(reader);
            if (status != 0)
                return NLX_FAIL(status);
        }
    }
    // the glyphs are pointed once all are known, wherever the sheet stood
    NLX_Status status = PointGlyphs();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// The pixel figure is the line height, not the requested size: for example "Arial; 19 px; bold".
std::wstring NLX_Font::Describe() const {
    std::wstring text = NLX_Format(L"%s; %d px", m_face, m_lineHeight);
    if (m_bold)
        text += L"; bold";
    if (m_italic)
        text += L"; italic";
    return text;
}
