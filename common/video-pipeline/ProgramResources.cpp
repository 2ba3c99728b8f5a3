/*
 * Supplies bitmap resources by number as complete BMP files in memory. The lookup at the end tries
 * a small table of fixed byte arrays first, then a set of images computed from geometry. Each
 * computed image is a function from pixel position to a palette index or colour; a BMP writer
 * calls it for every pixel, and strip builders put several such cells side by side. The whole
 * computed set is built once, on the first request for one of its numbers, and is kept until the
 * program ends. Callers therefore receive pointers into storage they do not own.
 */
#include "video-pipeline/ProgramResources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

// 20 x 20 magnifiers of 4 bits a pixel, drawn for the zoom bar; palette
// entry 0 is the key colour, opaque magenta.
const uint8_t kZoomIn[] = {
    0x42, 0x4D, 0x66, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x76, 0x00, 0x00, 0x00, 0x28, 0x00,
    0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xF0, 0x00, 0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x10, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x40,
    0x40, 0x00, 0xE6, 0xC8, 0x96, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x22,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22, 0x22, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x22, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x22, 0x22, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x22, 0x22, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x11, 0x10, 0x22, 0x22, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x11, 0x11, 0x11, 0x11, 0x12, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x11, 0x33, 0x33, 0x31,
    0x11, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x13, 0x33, 0x13, 0x33, 0x11, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x11, 0x33, 0x33, 0x13, 0x33, 0x31, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11,
    0x33, 0x33, 0x13, 0x33, 0x31, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x31, 0x11, 0x11, 0x11,
    0x31, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x33, 0x33, 0x13, 0x33, 0x31, 0x10, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x11, 0x33, 0x33, 0x13, 0x33, 0x31, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x13, 0x33, 0x13, 0x33, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x11, 0x33, 0x33, 0x31,
    0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x11, 0x11, 0x11, 0x10, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x11, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

const uint8_t kZoomOut[] = {
    0x42, 0x4D, 0x66, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x76, 0x00, 0x00, 0x00, 0x28, 0x00,
    0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xF0, 0x00, 0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x10, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x40,
    0x40, 0x00, 0xE6, 0xC8, 0x96, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x22,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22, 0x22, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x22, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x22, 0x22, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x22, 0x22, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x11, 0x10, 0x22, 0x22, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x11, 0x11, 0x11, 0x11, 0x12, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x11, 0x33, 0x33, 0x31,
    0x11, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x13, 0x33, 0x33, 0x33, 0x11, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x11, 0x33, 0x33, 0x33, 0x33, 0x31, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11,
    0x33, 0x33, 0x33, 0x33, 0x31, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x31, 0x11, 0x11, 0x11,
    0x31, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x33, 0x33, 0x33, 0x33, 0x31, 0x10, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x11, 0x33, 0x33, 0x33, 0x33, 0x31, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x13, 0x33, 0x33, 0x33, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x11, 0x33, 0x33, 0x31,
    0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x11, 0x11, 0x11, 0x10, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x11, 0x11, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// Refers to a byte array without owning it, so the array must outlive the entry; both arrays in
// the table below are static. The size travels along because a pointer no longer knows it.
struct Resource {
    int32_t id;
    const uint8_t* bytes;
    size_t count;
};

// Searched from the front before the drawn art is considered. std::size takes each length from the
// array itself, so a changed array needs no second edit here.
const Resource kBitmaps[] = {
    {NLX_RESOURCE_BITMAP_ZOOM_IN, kZoomIn, std::size(kZoomIn)},
    {NLX_RESOURCE_BITMAP_ZOOM_OUT, kZoomOut, std::size(kZoomOut)},
};

// ---- the display program's art, drawn when first asked for

using Bytes = std::vector<uint8_t>;

// Stores the low 16 bits, lowest byte first, and drops the rest: 0x1234 becomes 34 12. The buffer
// must already reach at + 1, since nothing here grows it.
void PutLe16(Bytes& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The low half goes first, which makes the four bytes little-endian as BMP requires: 0x00E0B020
// becomes 20 B0 E0 00.
void PutLe32(Bytes& out, size_t at, uint32_t value) {
    PutLe16(out, at, value & 0xFFFF);
    PutLe16(out, at + 2, value >> 16);
}

// A bottom-up BMP file of 8 bits (with its palette) or 32 bits a pixel;
// 'pixel' gives a palette index or 0xAARRGGBB, top row first.
template <class Pixel>
Bytes MakeBmp(int32_t width, int32_t height, uint16_t bits, const std::vector<uint32_t>& palette,
              Pixel pixel) {
    // The 14-byte file header plus the 40-byte info header. The palette follows directly, then the
    // pixels.
    constexpr size_t kHeaders = 54;
    // BMP rows occupy a multiple of four bytes. A row of 30 pixels at 8 bits needs 30 bytes and
    // gets (30 + 3) / 4 * 4 = 32; a row of 24 pixels at 32 bits needs 96 and stays at 96.
    const size_t pitch = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
    const size_t paletteBytes = palette.size() * 4;
    const size_t pixelBytes = pitch * static_cast<size_t>(height);
    // The zero fill is part of the format: the fields not written below, among them the
    // compression (0 means uncompressed) and the reserved words, must read as zero, and so does
    // the padding at the end of each row.
    Bytes out(kHeaders + paletteBytes + pixelBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    PutLe32(out, 2, static_cast<uint32_t>(out.size()));
    // The offset of the pixels from the start of the file. It moves with the palette size, so it
    // has to be computed from the same sum as the row pointer below.
    PutLe32(out, 10, static_cast<uint32_t>(kHeaders + paletteBytes));
    // The size of the info header itself, by which readers recognise the header's form.
    PutLe32(out, 14, 40);
    PutLe32(out, 18, static_cast<uint32_t>(width));
    // A positive height declares the rows bottom-up, which the row order in the loop below must
    // match.
    PutLe32(out, 22, static_cast<uint32_t>(height));
    PutLe16(out, 26, 1);
    PutLe16(out, 28, bits);
    PutLe32(out, 34, static_cast<uint32_t>(pixelBytes));
    // The number of colours in use. At 8 bits a zero here would mean a full 256 entries, and a
    // reader would take pixel data for palette, as the palettes here are shorter.
    PutLe32(out, 46, static_cast<uint32_t>(palette.size()));
    // An entry written as 0x00RRGGBB lands in memory as blue, green, red, zero, the order a BMP
    // palette uses.
    for (size_t i = 0; i < palette.size(); ++i) PutLe32(out, kHeaders + i * 4, palette[i]);
    uint8_t* rows = out.data() + kHeaders + paletteBytes;
    for (int32_t y = 0; y < height; ++y) {
        // Turns the top-first coordinates of the drawing functions into the bottom-up file order:
        // with a height of 20, y = 0 is written to stored row 19 and y = 19 to stored row 0.
        uint8_t* row = rows + static_cast<size_t>(height - 1 - y) * pitch;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t value = pixel(x, y);
            if (bits == 8) {
                // The index is not checked against the palette, so a drawing function must return
                // only indices that its palette holds.
                row[x] = static_cast<uint8_t>(value);
            } else {
                // Lowest byte first gives blue, green, red, alpha for a value of 0xAARRGGBB.
                for (int b = 0; b < 4; ++b) row[x * 4 + b] = static_cast<uint8_t>(value >> (8 * b));
            }
        }
    }
    return out;
}

// Most round shapes pass x + 0.5 and y + 0.5, the centre of the pixel, so that a circle around a
// whole-number point comes out symmetrical.
double Distance(double x, double y, double cx, double cy) {
    return std::hypot(x - cx, y - cy);
}

// Twelve dots on a ring, the frame's own dot brightest and the ones before
// it fading; palette entry 0 is the black ground, 1 to 12 the grey ramp.
Bytes MakeBusyFrame(int32_t frame) {
    constexpr int32_t kSize = 32;
    constexpr double kPi = 3.14159265358979323846;
    const int32_t dots = NLX_RESOURCE_BITMAP_BUSY_COUNT;
    // One entry more than there are dots, as entry 0 is the ground.
    std::vector<uint32_t> palette(static_cast<size_t>(dots) + 1, 0);
    for (int32_t age = 0; age < dots; ++age) {
        // Spreads the grey evenly from 255 down to 55. With twelve dots, age 0 gives 255, age 1
        // gives 255 - 200 / 11 = 237 and age 11 gives 55. The division needs at least two dots.
        const uint32_t level = static_cast<uint32_t>(255 - age * 200 / (dots - 1));
        palette[static_cast<size_t>(age) + 1] = level << 16 | level << 8 | level;
    }
    return MakeBmp(kSize, kSize, 8, palette, [&](int32_t x, int32_t y) -> uint32_t {
        for (int32_t dot = 0; dot < dots; ++dot) {
            // The quarter turn taken off puts dot 0 at the top, (16, 5). Since y grows downwards,
            // rising angles run clockwise: with twelve dots, dot 3 sits at the right, (27, 16).
            const double angle = 2 * kPi * dot / dots - kPi / 2;
            const double cx = 16 + 11 * std::cos(angle), cy = 16 + 11 * std::sin(angle);
            // With twelve dots, neighbouring centres are about 5.7 pixels apart and a dot is 5.2
            // wide, so no pixel belongs to two dots and the order of the search does not matter.
            if (Distance(x + 0.5, y + 0.5, cx, cy) <= 2.6)
                return static_cast<uint32_t>((frame - dot + dots) % dots + 1);
        }
        return 0;
    });
}

// An orange disc with a white exclamation mark, its edge smoothed in alpha.
Bytes MakeStatusIcon() {
    constexpr int32_t kSize = 24;
    return MakeBmp(kSize, kSize, 32, {}, [](int32_t x, int32_t y) -> uint32_t {
        const double d = Distance(x + 0.5, y + 0.5, 12, 12);
        // Fully opaque up to 10.5 pixels from the centre, fully clear from 11.5 on, and linear
        // between: at distance 11 the coverage is 0.5 and the alpha becomes 128.
        const double coverage = std::clamp(11.5 - d, 0.0, 1.0);
        if (coverage <= 0)
            return 0;
        // Two columns on either side of the centre line x = 12, with a long stroke above and a
        // short dot below; rows 15 and 16 separate them.
        const bool mark = (x >= 11 && x <= 12) && ((y >= 5 && y <= 14) || (y >= 17 && y <= 18));
        const uint32_t rgb = mark ? 0xFFFFFF : 0xE8601C;
        // Only the alpha carries the smoothing. The colour is not multiplied by it, so whoever
        // blends the icon must treat it as straight alpha.
        return static_cast<uint32_t>(coverage * 255 + 0.5) << 24 | rgb;
    });
}

// ---- the controller's tool-bar images and arrows: 20 x 20 cells of 8 bits
// on the magenta key, drawn from simple shapes.

constexpr int32_t kCell = 20;
// Each value is an index into the palette below, so the two lists must keep the same order and
// length. The key colour stays at 0; the drawing functions return it for a pixel they leave open,
// and others compare with it to lay one shape over another.
enum Ink : uint32_t { kKey, kBlack, kGrey, kWhite, kBlue, kGreen, kRed, kYellow, kLight };
const std::vector<uint32_t> kInks = {0xFF00FF, 0x000000, 0x606060, 0xFFFFFF, 0x2060C0,
                                     0x209040, 0xC02020, 0xE0B020, 0xC8C8C8};

using Cell = uint32_t (*)(int32_t x, int32_t y);

// Both ends count: 5 to 14 covers ten pixels. Coordinates may lie outside the cell, even below
// zero, since some images call others with shifted positions.
bool Inside(int32_t v, int32_t low, int32_t high) {
    return v >= low && v <= high;
}

// A page with a folded corner and text lines of the ink.
uint32_t Page(int32_t x, int32_t y, uint32_t lines) {
    // The last condition cuts the top right corner along a diagonal: in row 2 everything right of
    // x = 11 is outside, in row 3 right of 12, and from row 6 on nothing more is cut. Positions
    // far off the page also end here, which CopyImage relies on.
    if (!Inside(x, 4, 15) || !Inside(y, 2, 17) || x - 11 > y - 2 + 0)
        return kKey;
    // The diagonal x - 11 == y - 2 is outlined together with the four sides, otherwise the cut
    // corner would have no edge.
    if (x == 4 || x == 15 || y == 2 || y == 17 || x - 11 == y - 2)
        return kBlack;
    if (Inside(x, 6, 13) && (y == 7 || y == 10 || y == 13))
        return lines;
    return kWhite;
}

// Tested from the outside in: black border, white panel at the top, light panel at the bottom with
// a blue slot in it, and blue for what remains.
uint32_t SaveImage(int32_t x, int32_t y) {
    if (!Inside(x, 2, 17) || !Inside(y, 2, 17))
        return kKey;
    if (x == 2 || x == 17 || y == 2 || y == 17)
        return kBlack;
    if (Inside(x, 5, 14) && Inside(y, 3, 8))
        return kWhite;
    if (Inside(x, 6, 13) && Inside(y, 12, 16))
        return Inside(x, 10, 11) && Inside(y, 13, 15) ? kBlue : kLight;
    return kBlue;
}

uint32_t ClearImage(int32_t x, int32_t y) {
    if (!Inside(x, 4, 15) || !Inside(y, 4, 15))
        return kKey;
    // The two diagonals of the cell, three pixels wide in most rows. Columns run from 0 to 19, so
    // a mirrored pair adds up to 19, hence x + y - 19. Pixels off the cross stay key-coloured,
    // which lets DeleteOver and ClearNorthImage lay the cross over another picture.
    return std::abs(x - y) <= 1 || std::abs(x + y - 19) <= 1 ? kRed : kKey;
}

uint32_t RefreshImage(int32_t x, int32_t y) {
    const double d = Distance(x + 0.5, y + 0.5, 10, 10);
    // The arrow head at the ring's open end, top right.
    if (Inside(y, 2, 8) && Inside(x, 11, 17) && x - 11 >= y - 2 && 17 - x >= y - 2 - 0 && y <= 8 &&
        x + y >= 17 && x - y <= 11)
        return kGreen;
    // A ring 2.5 pixels thick whose top right quarter is left out.
    if (d >= 4.5 && d <= 7.0 && !(x >= 10 && y < 10))
        return kGreen;
    return kKey;
}

// The standard bar: an open folder, a page sent up to the device, and a
// question mark in a lamp.
uint32_t OpenImage(int32_t x, int32_t y) {
    // The tab is tested before the body and both include row 6. Columns 3 to 7 of that row
    // therefore come out yellow instead of black, and the tab opens into the body with no line
    // between them.
    if (Inside(x, 2, 8) && Inside(y, 4, 6))
        return y == 4 || x == 2 || x == 8 ? kBlack : kYellow;
    if (Inside(x, 2, 17) && Inside(y, 6, 16))
        return x == 2 || x == 17 || y == 6 || y == 16 ? kBlack : kYellow;
    return kKey;
}
uint32_t SendImage(int32_t x, int32_t y) {
    if (Inside(x, 3, 16) && Inside(y, 13, 17))
        return x == 3 || x == 16 || y == 13 || y == 17 ? kBlack : kGrey;
    if (Inside(x, 9, 10) && Inside(y, 6, 11))
        return kBlue;
    // The arrow head widens by one pixel on each side per row: row 2 allows a difference of 1 and
    // paints x = 9 and 10, row 6 allows 9 and paints x = 5 to 14.
    if (Inside(y, 2, 6) && std::abs(2 * x - 19) <= 2 * (y - 2) + 1)
        return kBlue;
    return kKey;
}
uint32_t AboutImage(int32_t x, int32_t y) {
    const double d = Distance(x + 0.5, y + 0.5, 10, 10);
    if (d > 8.0)
        return kKey;
    // Five rectangles approximate the question mark, from the top stroke down to the separate dot.
    const bool mark =
        (Inside(y, 4, 5) && Inside(x, 8, 11)) || (Inside(x, 12, 13) && Inside(y, 5, 8)) ||
        (Inside(x, 9, 11) && Inside(y, 9, 10)) || (Inside(x, 9, 10) && Inside(y, 11, 12)) ||
        (Inside(x, 9, 10) && Inside(y, 14, 15));
    return mark ? kWhite : kBlue;
}

// The log images share the page and differ in the ink of its lines; the persistent one also
// carries a badge.
uint32_t ProgramLogImage(int32_t x, int32_t y) {
    return Page(x, y, kGrey);
}
uint32_t RecentLogImage(int32_t x, int32_t y) {
    return Page(x, y, kBlue);
}
uint32_t PersistentLogImage(int32_t x, int32_t y) {
    // The badge comes before the page because it covers the page's lower right corner and reaches
    // past its edges at x = 15 and y = 17.
    if (Inside(x, 11, 17) && Inside(y, 12, 18))
        return x == 11 || x == 17 || y == 12 || y == 18 ? kBlack : kYellow;
    return Page(x, y, kGreen);
}

// Camera presets: recall (a frame with an arrow out), save (an arrow in),
// reset (a circle with a bar).
uint32_t Frame(int32_t x, int32_t y) {
    // An outline with a solid block in its middle. The space between them stays key-coloured.
    if (Inside(x, 2, 13) && Inside(y, 5, 15) &&
        (x == 2 || x == 13 || y == 5 || y == 15 || (Inside(x, 6, 9) && Inside(y, 8, 12))))
        return kBlack;
    return kKey;
}
uint32_t RecallPresetImage(int32_t x, int32_t y) {
    // The shaft runs along row 10 and the head narrows to the right: it spans three rows either
    // way at x = 14 and none at x = 17. Tested first, the arrow passes over the frame's right edge
    // at x = 13.
    if ((y == 10 && Inside(x, 10, 17)) || (Inside(x, 14, 17) && std::abs(y - 10) <= 17 - x))
        return kGreen;
    return Frame(x, y);
}
uint32_t SavePresetImage(int32_t x, int32_t y) {
    // The same head mirrored: its tip is at x = 11, inside the frame, and it widens to the right
    // up to x = 14.
    if ((y == 10 && Inside(x, 11, 18)) || (Inside(x, 11, 14) && std::abs(y - 10) <= x - 11))
        return kBlue;
    return Frame(x, y);
}
uint32_t ResetPresetImage(int32_t x, int32_t y) {
    const double d = Distance(x + 0.5, y + 0.5, 10, 10);
    if (d >= 5.5 && d <= 7.5)
        return kRed;
    if (Inside(x, 9, 10) && Inside(y, 5, 12))
        return kRed;
    return kKey;
}

// Arrows of the on-screen menu: a solid triangle pointing the way.
uint32_t ArrowUp(int32_t x, int32_t y) {
    // The middle of a 20-pixel cell lies at 9.5; doubling both sides keeps the test in whole
    // numbers. Row 5 paints x = 9 and 10, row 14 paints all twenty columns. The other three
    // directions are derived from this one, so a change here changes them as well.
    return Inside(y, 5, 14) && std::abs(2 * x - 19) <= 2 * (y - 5) + 1 ? kBlack : kKey;
}
uint32_t ArrowDown(int32_t x, int32_t y) {
    // Flips the rows, which moves the tip from row 5 to row 14.
    return ArrowUp(x, 19 - y);
}
uint32_t ArrowLeft(int32_t x, int32_t y) {
    // Swapping x and y turns the shape on its side, with the tip at x = 5.
    return ArrowUp(y, x);
}
uint32_t ArrowRight(int32_t x, int32_t y) {
    // Swapped and mirrored, with the tip at x = 14.
    return ArrowUp(y, 19 - x);
}
// White-balance gains: a red or blue arrow up or down; one-push: a yellow
// disc in a grey ring.
uint32_t Tint(uint32_t shape, uint32_t ink) {
    // Every pixel that is not key-coloured takes the one ink, so a shape of several inks would
    // come out flat.
    return shape == kKey ? kKey : ink;
}
uint32_t RedUpImage(int32_t x, int32_t y) {
    return Tint(ArrowUp(x, y), kRed);
}
uint32_t RedDownImage(int32_t x, int32_t y) {
    return Tint(ArrowDown(x, y), kRed);
}
uint32_t BlueUpImage(int32_t x, int32_t y) {
    return Tint(ArrowUp(x, y), kBlue);
}
uint32_t BlueDownImage(int32_t x, int32_t y) {
    return Tint(ArrowDown(x, y), kBlue);
}
uint32_t OnePushImage(int32_t x, int32_t y) {
    const double d = Distance(x + 0.5, y + 0.5, 10, 10);
    if (d <= 4.5)
        return kYellow;
    // Between 4.5 and 6.0 neither test holds, which leaves an open gap between disc and ring.
    return d >= 6.0 && d <= 7.5 ? kGrey : kKey;
}
// Focus: a near flower and far mountains; iris: a wide and a narrow
// opening in a grey ring.
uint32_t FocusNearImage(int32_t x, int32_t y) {
    // The blossom is centred at (10, 8), above the middle of the cell, to leave room for the stem.
    // The stem starts in row 13, directly below the last red pixel of its column.
    const double d = Distance(x + 0.5, y + 0.5, 10, 8);
    if (d <= 2.0)
        return kYellow;
    if (d <= 5.0)
        return kRed;
    return x == 10 && Inside(y, 13, 18) ? kGreen : kKey;
}
uint32_t FocusFarImage(int32_t x, int32_t y) {
    // Twice the distance from the peak line x = 6.5. The value is odd, so row 5 with its limit of
    // 0 paints nothing; the visible peak is x = 6 and 7 in row 6, and rows 6 and 7 form the white
    // cap.
    const int32_t peak = std::abs(2 * x - 13);
    if (Inside(y, 5, 16) && peak <= 2 * (y - 5))
        return y < 8 ? kWhite : kGrey;
    // The second mountain, around x = 14.5, is tested later and so appears behind the first.
    return Inside(y, 9, 16) && std::abs(2 * x - 29) <= 2 * (y - 9) ? kBlack : kKey;
}
// The opening must stay below 8.5, the outer radius, or no grey ring is left.
uint32_t Aperture(int32_t x, int32_t y, double opening) {
    const double d = Distance(x + 0.5, y + 0.5, 10, 10);
    if (d <= opening)
        return kWhite;
    return d <= 8.5 ? kGrey : kKey;
}
uint32_t IrisOpenImage(int32_t x, int32_t y) {
    return Aperture(x, y, 6.0);
}
uint32_t IrisCloseImage(int32_t x, int32_t y) {
    return Aperture(x, y, 2.0);
}
uint32_t EnterImage(int32_t x, int32_t y) {
    const double d = Distance(x + 0.5, y + 0.5, 10, 10);
    if (d <= 4.5)
        return kBlack;
    return d <= 7.0 ? kGrey : kKey;
}

// Positions, zones and tours: a crosshair (go to, reticle), play and stop,
// limit bars, a check box, a compass with spokes and ID-line strips.
uint32_t CrosshairImage(int32_t x, int32_t y) {
    const double d = Distance(x + 0.5, y + 0.5, 10, 10);
    // Tested before the lines, so the red ring is unbroken where the black lines cross it.
    if (d >= 5.0 && d <= 6.5)
        return kRed;
    return (x == 10 || y == 10) && d <= 8.5 ? kBlack : kKey;
}
// The doubled distance from the middle is odd, while its limit falls by one per column, so the
// height shrinks by two rows every second column: x = 5 paints rows 5 to 14, x = 12 rows 8 to 11,
// and x = 13 and 14 only rows 9 and 10.
uint32_t StartImage(int32_t x, int32_t y) {
    // A triangle pointing right, its tip at x = 15.
    return Inside(x, 5, 15) && std::abs(2 * y - 19) <= 15 - x ? kGreen : kKey;
}
uint32_t StopImage(int32_t x, int32_t y) {
    return Inside(x, 5, 14) && Inside(y, 5, 14) ? kRed : kKey;
}
uint32_t StoreNameImage(int32_t x, int32_t y) {
    return Page(x, y, kBlue);
}
uint32_t LeftLimitImage(int32_t x, int32_t y) {
    if (Inside(x, 3, 4) && Inside(y, 3, 16))
        return kBlack;
    // Reading the arrow at x + 2 shifts it two pixels to the left, so its tip falls at x = 3. The
    // bar, tested first, covers that tip, and the arrow seems to touch the bar.
    return Tint(ArrowLeft(x + 2, y), kBlue);
}
uint32_t RightLimitImage(int32_t x, int32_t y) {
    // Mirrors the whole picture, bar and arrow together.
    return LeftLimitImage(19 - x, y);
}
uint32_t CheckedBoxImage(int32_t x, int32_t y) {
    if (!Inside(x, 3, 16) || !Inside(y, 3, 16))
        return kKey;
    if (x == 3 || x == 16 || y == 3 || y == 16)
        return kBlack;
    // Two strokes, each three rows thick: down along y = x + 4 and up along y = 22 - x. Both give
    // y = 13 at x = 9, where they meet.
    const bool tick = (Inside(x, 6, 9) && std::abs(y - (x + 4)) <= 1) ||
                      (Inside(x, 9, 14) && std::abs(y - (22 - x)) <= 1);
    return tick ? kGreen : kWhite;
}
uint32_t DeleteOver(int32_t x, int32_t y, uint32_t ground) {
    // The cross wins over the ground. It spans 4 to 15 and the ground 2 to 17, so a rim of the
    // ground remains visible around it.
    if (ClearImage(x, y) != kKey)
        return kRed;
    return Inside(x, 2, 17) && Inside(y, 2, 17) ? ground : kKey;
}
uint32_t DeleteSectorsImage(int32_t x, int32_t y) {
    return DeleteOver(x, y, kYellow);
}
uint32_t DeletePrivacyImage(int32_t x, int32_t y) {
    return DeleteOver(x, y, kGrey);
}
uint32_t Compass(int32_t x, int32_t y, int32_t spokes) {
    constexpr double kPi = 3.14159265358979323846;
    const double dx = x + 0.5 - 10, dy = y + 0.5 - 10;
    const double d = std::hypot(dx, dy);
    if (d >= 7.5 && d <= 8.5)
        return kGrey;
    // The spokes keep clear of the ring, and the innermost pixel or so is left open, where all
    // spokes would run together.
    if (d > 7.0 || d < 1.0)
        return kKey;
    const double step = 2 * kPi / spokes;
    // atan2 gives -pi to pi; the added pi makes the angle non-negative, as fmod would otherwise
    // return negative remainders. It also places angle 0 at the left, which is where the spoke
    // points when there is only one.
    const double angle = std::atan2(dy, dx) + kPi;
    // The signed angle to the nearest spoke. With eight spokes the step is 45 degrees: an angle of
    // 50 gives (50 + 22.5) mod 45 - 22.5 = 5 degrees past the spoke at 45.
    const double off = std::fmod(angle + step / 2, step) - step / 2;
    // Angle times radius is the length along the arc, so each spoke keeps the same width from the
    // centre outwards. Comparing the bare angle would draw wedges.
    return std::abs(off * d) <= 0.6 ? kBlue : kKey;
}
uint32_t SetNorthImage(int32_t x, int32_t y) {
    return Tint(ArrowUp(x, y), kBlue);
}
uint32_t ClearNorthImage(int32_t x, int32_t y) {
    // The red cross lies over a greyed arrow, the same shape that SetNorthImage shows in blue.
    return ClearImage(x, y) != kKey ? kRed : Tint(ArrowUp(x, y), kGrey);
}
uint32_t SingleDirectionImage(int32_t x, int32_t y) {
    return Compass(x, y, 1);
}
uint32_t EightZonesImage(int32_t x, int32_t y) {
    return Compass(x, y, 8);
}
uint32_t SixteenZonesImage(int32_t x, int32_t y) {
    return Compass(x, y, 16);
}
// ID lines: strips of text on a screen.
uint32_t Screen(int32_t x, int32_t y, int32_t top, uint32_t ink) {
    if (!Inside(x, 2, 17) || !Inside(y, 3, 16))
        return kKey;
    if (x == 2 || x == 17 || y == 3 || y == 16)
        return kBlack;
    // The text strip covers two rows, 'top' and the one below. The frame is tested earlier, so a
    // strip can never overwrite it.
    return Inside(x, 4, 15) && Inside(y, top, top + 1) ? ink : kLight;
}
uint32_t IdEnableImage(int32_t x, int32_t y) {
    return Screen(x, y, 12, kBlue);
}
uint32_t BlinkImage(int32_t x, int32_t y) {
    return Screen(x, y, 12, kYellow);
}
uint32_t AtTopImage(int32_t x, int32_t y) {
    return Screen(x, y, 5, kBlue);
}
uint32_t GroupedImage(int32_t x, int32_t y) {
    const uint32_t ink = Screen(x, y, 12, kBlue);
    // Adds a second strip by recolouring only the light ground, so the frame and the first strip
    // stay as Screen drew them.
    return ink == kLight && Inside(x, 4, 15) && Inside(y, 9, 10) ? kGreen : ink;
}
uint32_t OverlayLeft(int32_t x, int32_t y) {
    return Tint(ArrowLeft(x, y), kBlue);
}
uint32_t OverlayRight(int32_t x, int32_t y) {
    return Tint(ArrowRight(x, y), kBlue);
}
uint32_t OverlayUp(int32_t x, int32_t y) {
    return Tint(ArrowUp(x, y), kBlue);
}
uint32_t OverlayDown(int32_t x, int32_t y) {
    return Tint(ArrowDown(x, y), kBlue);
}

// The tour steps' image: a blue dot with a white core.
Bytes MakeTourStepImages() {
    constexpr int32_t kSize = NLX_TOUR_STEP_IMAGE_SIZE;
    return MakeBmp(kSize, kSize, 8, kInks, [](int32_t x, int32_t y) -> uint32_t {
        // The centre is fixed at (8, 8), so the dot sits in the middle only while the image size
        // is 16; a different size needs new numbers here.
        const double d = Distance(x + 0.5, y + 0.5, 8, 8);
        return d <= 2.0 ? kWhite : d <= 5.5 ? kBlue : kKey;
    });
}

// Diagnostics: a green triangle that starts a run, two pages that copy.
uint32_t RunImage(int32_t x, int32_t y) {
    // Twice as steep as StartImage: x = 15 paints rows 9 and 10, and x = 6 the full twenty rows.
    return Inside(x, 6, 15) && std::abs(2 * y - 19) <= 2 * (15 - x) + 1 ? kGreen : kKey;
}
uint32_t CopyImage(int32_t x, int32_t y) {
    // The front page is shifted to columns 7 to 18 and rows 4 to 19, the back one to columns 3 to
    // 14 and rows 1 to 16. Where the front is key-coloured, its cut corner included, the back page
    // shows through.
    const uint32_t front = Page(x - 3, y - 2, kGrey);
    return front != kKey ? front : Page(x + 1, y + 1, kGrey);
}

// A cell's place in the list is its image index within the strip, so inserting or reordering cells
// changes which picture each index shows.
Bytes MakeStrip(std::initializer_list<Cell> cells) {
    // Copied because an initializer_list has no indexing.
    std::vector<Cell> list(cells);
    const auto count = static_cast<int32_t>(list.size());
    return MakeBmp(kCell * count, kCell, 8, kInks, [&](int32_t x, int32_t y) -> uint32_t {
        // The quotient picks the cell and the remainder the column within it: x = 45 is column 5
        // of cell 2. Each cell function thus sees only 0 to 19.
        return list[static_cast<size_t>(x / kCell)](x % kCell, y);
    });
}

// The video panel's strip: 16 x 16 cells in the order of its buttons.
constexpr int32_t kSmallCell = NLX_VIDEO_TOOL_IMAGE_SIZE;

uint32_t VideoPlay(int32_t x, int32_t y) {
    // These cells have their middle at 7.5, hence 2 * y - 15. The left side at x = 4 fills all
    // sixteen rows; the last painted column is x = 11 with rows 7 and 8, as the limit of 0 at x =
    // 12 is never met by an odd value.
    return Inside(x, 4, 12) && std::abs(2 * y - 15) <= 2 * (12 - x) ? kGreen : kKey;
}
uint32_t VideoStop(int32_t x, int32_t y) {
    return Inside(x, 4, 11) && Inside(y, 4, 11) ? kRed : kKey;
}
uint32_t VideoTcp(int32_t x, int32_t y) {
    // Two linked boxes.
    const bool left = Inside(x, 1, 6) && Inside(y, 5, 10);
    const bool right = Inside(x, 9, 14) && Inside(y, 5, 10);
    // One outline test serves both boxes, since the edge columns of one lie outside the other.
    if (left || right)
        return (x == 1 || x == 6 || x == 9 || x == 14 || y == 5 || y == 10) ? kBlack : kBlue;
    return Inside(x, 7, 8) && Inside(y, 7, 8) ? kBlack : kKey;
}
uint32_t VideoEditMode(int32_t x, int32_t y) {
    // A pencil across the cell.
    const int32_t d = x - (15 - y);
    // A band three pixels wide around the line x + y = 15, rising from the lower left to the upper
    // right; its two lowest columns, 3 and 4, form the black point.
    if (std::abs(d) <= 1 && Inside(x, 3, 13))
        return x <= 4 ? kBlack : kYellow;
    return kKey;
}
uint32_t VideoGrid(int32_t x, int32_t y) {
    if (!Inside(x, 1, 14) || !Inside(y, 1, 14))
        return kKey;
    // Within 1 to 14 the remainder is zero only at 1 and 14, the outer lines. The inner lines at 5
    // and 10 divide the field into three parts each way.
    return (x - 1) % 13 == 0 || (y - 1) % 13 == 0 || x == 5 || x == 10 || y == 5 || y == 10 ? kGrey
                                                                                            : kKey;
}
// A letter T of the ink, with a mark at the right.
uint32_t Letter(int32_t x, int32_t y, uint32_t ink) {
    // The callers test their mark before the letter and place it from x = 10 on, to the right of
    // the stem.
    if ((Inside(x, 2, 10) && Inside(y, 2, 3)) || (Inside(x, 5, 7) && Inside(y, 2, 13)))
        return ink;
    return kKey;
}
uint32_t VideoNewText(int32_t x, int32_t y) {
    if ((x == 13 && Inside(y, 9, 15)) || (y == 12 && Inside(x, 10, 15)))
        return kGreen;
    return Letter(x, y, kBlack);
}
uint32_t VideoSetDynamic(int32_t x, int32_t y) {
    if (Inside(x, 11, 14) && Inside(y, 10, 13))
        return kYellow;
    return Letter(x, y, kBlue);
}
uint32_t VideoAppendDynamic(int32_t x, int32_t y) {
    // This test and the next together make one plus sign with its crossing at (13, 12).
    if (y == 12 && Inside(x, 10, 15))
        return kYellow;
    if (x == 13 && Inside(y, 9, 15))
        return kYellow;
    return Letter(x, y, kBlue);
}
uint32_t VideoNewBitmap(int32_t x, int32_t y) {
    // The plus is looked at only outside the picture, so the picture covers its left end: row 12
    // is green from x = 13 on, while x = 10 to 12 belong to the black edge.
    if (!Inside(x, 1, 12) || !Inside(y, 3, 12))
        return (x == 13 && Inside(y, 9, 15)) || (y == 12 && Inside(x, 10, 15)) ? kGreen : kKey;
    if (x == 1 || x == 12 || y == 3 || y == 12)
        return kBlack;
    return y > 8 ? kGreen : kBlue;
}
// With 'frame' the ink forms a two-pixel border around white; without it the ink fills a one-pixel
// black border.
uint32_t Swatch(int32_t x, int32_t y, uint32_t ink, bool frame) {
    if (!Inside(x, 2, 13) || !Inside(y, 2, 13))
        return kKey;
    const bool edge = x == 2 || x == 13 || y == 2 || y == 13;
    if (frame)
        return edge || x == 3 || x == 12 || y == 3 || y == 12 ? ink : kWhite;
    return edge ? kBlack : ink;
}
uint32_t VideoTextColour(int32_t x, int32_t y) {
    return Letter(x, y, kRed) == kRed ? kRed : kKey;
}
uint32_t VideoBackColour(int32_t x, int32_t y) {
    return Swatch(x, y, kBlue, false);
}
uint32_t VideoBorderColour(int32_t x, int32_t y) {
    return Swatch(x, y, kRed, true);
}
uint32_t VideoEditBitmap(int32_t x, int32_t y) {
    const uint32_t picture = Swatch(x, y, kGreen, false);
    // Recolours only the fill above row 8, so the black border keeps its colour.
    return picture == kGreen && y < 8 ? kBlue : picture;
}
uint32_t VideoStatistics(int32_t x, int32_t y) {
    // Bars of three heights.
    if ((Inside(x, 2, 4) && Inside(y, 9, 13)) || (Inside(x, 6, 8) && Inside(y, 5, 13)) ||
        (Inside(x, 10, 12) && Inside(y, 2, 13)))
        return kBlue;
    return y == 14 && Inside(x, 1, 14) ? kBlack : kKey;
}
uint32_t VideoLowPower(int32_t x, int32_t y) {
    // A battery a quarter full.
    if (Inside(x, 14, 15) && Inside(y, 6, 9))
        return kBlack;
    if (!Inside(x, 1, 13) || !Inside(y, 4, 11))
        return kKey;
    if (x == 1 || x == 13 || y == 4 || y == 11)
        return kBlack;
    // The charge fills columns 2 to 4 of the eleven inside the case; the rest stays key-coloured.
    return x <= 4 ? kGreen : kKey;
}

// Works like MakeStrip with the smaller cell. The order in the table is the image index and has to
// agree with the order of the panel's buttons.
Bytes MakeVideoStrip() {
    // Static storage lets the lambda below use the table without capturing it.
    static constexpr Cell kCells[] = {
        VideoPlay,       VideoStop,         VideoTcp,           VideoEditMode,   VideoGrid,
        VideoNewText,    VideoSetDynamic,   VideoAppendDynamic, VideoNewBitmap,  VideoTextColour,
        VideoBackColour, VideoBorderColour, VideoEditBitmap,    VideoStatistics, VideoLowPower,
    };
    constexpr auto count = static_cast<int32_t>(std::size(kCells));
    return MakeBmp(kSmallCell * count, kSmallCell, 8, kInks, [](int32_t x, int32_t y) -> uint32_t {
        return kCells[static_cast<size_t>(x / kSmallCell)](x % kSmallCell, y);
    });
}

// One caption button's ink at (x, y) of its 16 x 16 square.
bool ButtonInk(int32_t image, int32_t x, int32_t y) {
    // A chevron pointing down with its tip at row 'tip', two pixels thick.
    const auto chevron = [](int32_t x, int32_t y, int32_t tip) {
        // The distance in rows above the tip. With the tip at 7, row 7 paints x = 6 to 9, and row
        // 4 paints 3, 4, 11 and 12, so the two arms open upwards.
        const int32_t rise = tip - y;
        return rise >= 0 && rise <= 3 &&
               (x == 7 - rise || x == 8 + rise || x == 6 - rise || x == 9 + rise);
    };
    switch (image) {
        case 0:  // expand: double chevron down
            return chevron(x, y, 7) || chevron(x, y, 12);
        case 1:  // collapse: double chevron up
            // Flipping the rows makes the same chevron point up.
            return chevron(x, 15 - y, 7) || chevron(x, 15 - y, 12);
        case 2:  // double chevron left
            // Exchanging the axes turns it sideways. With 15 - x as the row, the tips lie at x = 8
            // and x = 3 and the arms open to the right.
            return chevron(y, 15 - x, 7) || chevron(y, 15 - x, 12);
        case 3:  // double chevron right
            return chevron(y, x, 7) || chevron(y, x, 12);
        case 4: {  // up-and-down arrows
            // The distance from the nearer end of the shaft, so a single test draws both heads.
            // Rows beyond the shaft give a negative value.
            const int32_t head = std::min(y - 2, 13 - y);
            // A head reaches from x = 6 to 9 one row from the end and from x = 4 to 11 three rows
            // from it. The end row itself needs no head, as the shaft already paints its two
            // pixels.
            return ((x == 7 || x == 8) && y >= 2 && y <= 13) ||
                   (head >= 0 && head <= 3 && std::abs(2 * x - 15) <= 2 * head + 1 && head > 0);
        }
        case 5: {  // question mark
            static constexpr const char* kMark[] = {
                "....####....", "...######...", "..##....##..", "........##..",
                ".......##...", "......##....", ".....##.....", ".....##.....",
                "............", ".....##.....", ".....##.....",
            };
            const int32_t row = y - 2;
            const int32_t column = x - 2;
            // The pattern has 11 rows of 12 characters and is placed at (2, 2). Both ranges are
            // checked before the lookup, because the pixels around the mark would index outside
            // the table.
            return row >= 0 && row < static_cast<int32_t>(std::size(kMark)) && column >= 0 &&
                   column < 12 && kMark[row][column] == '#';
        }
        default:
            return false;
    }
}

// Palette 0 is the key colour, opaque magenta; 1 the ink.
Bytes MakeCaptionButtons() {
    // Must equal the number of cases in ButtonInk: a further square would stay empty, and a
    // smaller count would drop the last buttons.
    constexpr int32_t kCount = 6;
    return MakeBmp(
        NLX_CAPTION_BUTTON_SIZE * kCount, NLX_CAPTION_BUTTON_SIZE, 8, {0xFF00FF, 0x404040},
        [](int32_t x, int32_t y) -> uint32_t {
            return ButtonInk(x / NLX_CAPTION_BUTTON_SIZE, x % NLX_CAPTION_BUTTON_SIZE, y) ? 1 : 0;
        });
}

// Palette: the field, the body, the lens ring, the glass, a highlight.
Bytes MakeMainViewPicture() {
    return MakeBmp(NLX_MAIN_VIEW_PICTURE_WIDTH, NLX_MAIN_VIEW_PICTURE_HEIGHT, 8,
                   {0x2B3A4A, 0x5B6B7B, 0x101820, 0x3A7BD5, 0xD0D8E0},
                   [](int32_t x, int32_t y) -> uint32_t {
                       // The shapes are tested from front to back, so the first match is the one
                       // on top. All positions are fixed pixel numbers and do not follow the
                       // picture's size.
                       const double lens = Distance(x, y, 200, 160);
                       // The highlight lies wholly in the glass: its centre is about 21 pixels
                       // from the lens centre, and with its radius of 8 it reaches 29 of the 42.
                       if (Distance(x, y, 185, 145) < 8)
                           return 4;
                       if (lens < 42)
                           return 3;
                       if (lens < 55)
                           return 2;
                       // Upper bounds are exclusive: the body is 220 by 140 pixels, and the finder
                       // stands on its top edge at y = 90.
                       const bool body = x >= 90 && x < 310 && y >= 90 && y < 230;
                       const bool finder = x >= 130 && x < 190 && y >= 70 && y < 90;
                       return body || finder ? 1 : 0;
                   });
}

// Holds each drawn image as a finished BMP file. FindArt gives out addresses of these members, so
// they must not be changed once built.
struct Art {
    std::array<Bytes, NLX_RESOURCE_BITMAP_BUSY_COUNT> busy;
    Bytes status;
    Bytes logToolBar;
    Bytes standardToolBar;
    Bytes presetToolBar;
    Bytes presets, zones, tour, direction, idLines, tourPreset, overlay, tourSteps;
    Bytes arrowLeft, arrowRight, arrowDown, arrowUp, enter;
    Bytes redUp, redDown, blueUp, blueDown, onePush;
    Bytes focusNear, focusFar, irisOpen, irisClose;
    Bytes diagnosticsRefresh, diagnosticsStart, diagnosticsCopy;
    Bytes captionButtons;
    Bytes video;
    Bytes mainView;
};

const Art& GetArt() {
    // A function-local static: the first call draws every image, and the language guarantees that
    // this happens once even when several threads arrive together. Later calls only return the
    // reference.
    static const Art art = [] {
        Art made;
        for (int32_t i = 0; i < NLX_RESOURCE_BITMAP_BUSY_COUNT; ++i)
            made.busy[i] = MakeBusyFrame(i);
        made.status = MakeStatusIcon();
        // In this and the following strips, the list order fixes the image indices that the users
        // of the strip count on.
        made.logToolBar = MakeStrip({SaveImage, ClearImage, RefreshImage, ProgramLogImage,
                                     RecentLogImage, PersistentLogImage});
        made.standardToolBar =
            MakeStrip({OpenImage, SaveImage, SendImage, RefreshImage, AboutImage});
        made.presetToolBar = MakeStrip({RecallPresetImage, SavePresetImage, ResetPresetImage});
        made.presets = MakeStrip({CrosshairImage, SaveImage, StoreNameImage, RefreshImage});
        made.zones = MakeStrip({CheckedBoxImage, StoreNameImage, LeftLimitImage, RightLimitImage,
                                ClearImage, DeleteSectorsImage, DeletePrivacyImage});
        made.tour = MakeStrip({SaveImage, StartImage, StopImage, ClearImage});
        made.direction = MakeStrip({SetNorthImage, ClearNorthImage, SingleDirectionImage,
                                    EightZonesImage, SixteenZonesImage});
        made.idLines =
            MakeStrip({IdEnableImage, BlinkImage, StoreNameImage, AtTopImage, GroupedImage});
        made.tourPreset = MakeStrip({StartImage, StopImage, CrosshairImage});
        made.overlay =
            MakeStrip({OverlayLeft, OverlayRight, OverlayUp, OverlayDown, CrosshairImage});
        made.tourSteps = MakeTourStepImages();
        made.arrowLeft = MakeStrip({ArrowLeft});
        made.arrowRight = MakeStrip({ArrowRight});
        made.arrowDown = MakeStrip({ArrowDown});
        made.arrowUp = MakeStrip({ArrowUp});
        made.enter = MakeStrip({EnterImage});
        made.redUp = MakeStrip({RedUpImage});
        made.redDown = MakeStrip({RedDownImage});
        made.blueUp = MakeStrip({BlueUpImage});
        made.blueDown = MakeStrip({BlueDownImage});
        made.onePush = MakeStrip({OnePushImage});
        made.focusNear = MakeStrip({FocusNearImage});
        made.focusFar = MakeStrip({FocusFarImage});
        made.irisOpen = MakeStrip({IrisOpenImage});
        made.irisClose = MakeStrip({IrisCloseImage});
        // The same drawing as in the tool bars, kept as a separate one-cell bitmap because it has
        // its own resource number.
        made.diagnosticsRefresh = MakeStrip({RefreshImage});
        made.diagnosticsStart = MakeStrip({RunImage});
        made.diagnosticsCopy = MakeStrip({CopyImage});
        made.captionButtons = MakeCaptionButtons();
        made.video = MakeVideoStrip();
        made.mainView = MakeMainViewPicture();
        return made;
    }();
    return art;
}

// Returns the drawn file for a number, or null for an unknown one. GetArt is called only in the
// branches that match, so asking for an unknown number does not set off the drawing.
const Bytes* FindArt(int32_t id) {
    // The busy frames occupy consecutive numbers, and the offset from the first is the frame
    // index.
    if (id >= NLX_RESOURCE_BITMAP_BUSY_FIRST &&
        id < NLX_RESOURCE_BITMAP_BUSY_FIRST + NLX_RESOURCE_BITMAP_BUSY_COUNT)
        return &GetArt().busy[static_cast<size_t>(id - NLX_RESOURCE_BITMAP_BUSY_FIRST)];
    switch (id) {
        case NLX_RESOURCE_BITMAP_STATUS:
            return &GetArt().status;
        case NLX_RESOURCE_BITMAP_CAPTION_BUTTONS:
            return &GetArt().captionButtons;
        case NLX_RESOURCE_TOOLBAR_LOG:
            return &GetArt().logToolBar;
        case NLX_RESOURCE_TOOLBAR_STANDARD:
            return &GetArt().standardToolBar;
        case NLX_RESOURCE_TOOLBAR_CAMERA_PRESETS:
            return &GetArt().presetToolBar;
        case NLX_RESOURCE_TOOLBAR_PRESETS:
            return &GetArt().presets;
        case NLX_RESOURCE_TOOLBAR_ZONES:
            return &GetArt().zones;
        case NLX_RESOURCE_TOOLBAR_TOUR:
            return &GetArt().tour;
        case NLX_RESOURCE_TOOLBAR_DIRECTION:
            return &GetArt().direction;
        case NLX_RESOURCE_TOOLBAR_ID_LINES:
            return &GetArt().idLines;
        case NLX_RESOURCE_TOOLBAR_TOUR_PRESET:
            return &GetArt().tourPreset;
        case NLX_RESOURCE_TOOLBAR_OVERLAY:
            return &GetArt().overlay;
        case NLX_RESOURCE_TOOLBAR_VIDEO:
            return &GetArt().video;
        case NLX_RESOURCE_BITMAP_TOUR_STEPS:
            return &GetArt().tourSteps;
        case NLX_RESOURCE_BITMAP_ARROW_LEFT:
            return &GetArt().arrowLeft;
        case NLX_RESOURCE_BITMAP_ARROW_RIGHT:
            return &GetArt().arrowRight;
        case NLX_RESOURCE_BITMAP_ARROW_DOWN:
            return &GetArt().arrowDown;
        case NLX_RESOURCE_BITMAP_ARROW_UP:
            return &GetArt().arrowUp;
        case NLX_RESOURCE_BITMAP_ENTER:
            return &GetArt().enter;
        case NLX_RESOURCE_BITMAP_RED_UP:
            return &GetArt().redUp;
        case NLX_RESOURCE_BITMAP_RED_DOWN:
            return &GetArt().redDown;
        case NLX_RESOURCE_BITMAP_BLUE_UP:
            return &GetArt().blueUp;
        case NLX_RESOURCE_BITMAP_BLUE_DOWN:
            return &GetArt().blueDown;
        case NLX_RESOURCE_BITMAP_ONE_PUSH:
            return &GetArt().onePush;
        case NLX_RESOURCE_BITMAP_MAIN_VIEW:
            return &GetArt().mainView;
        case NLX_RESOURCE_BITMAP_FOCUS_NEAR:
            return &GetArt().focusNear;
        case NLX_RESOURCE_BITMAP_FOCUS_FAR:
            return &GetArt().focusFar;
        case NLX_RESOURCE_BITMAP_IRIS_OPEN:
            return &GetArt().irisOpen;
        case NLX_RESOURCE_BITMAP_IRIS_CLOSE:
            return &GetArt().irisClose;
        case NLX_RESOURCE_BITMAP_DIAGNOSTICS_REFRESH:
            return &GetArt().diagnosticsRefresh;
        case NLX_RESOURCE_BITMAP_DIAGNOSTICS_START:
            return &GetArt().diagnosticsStart;
        case NLX_RESOURCE_BITMAP_DIAGNOSTICS_COPY:
            return &GetArt().diagnosticsCopy;
        default:
            return nullptr;
    }
}

}  // namespace

// Gives the address and size of a whole BMP file, headers included. The bytes belong to this
// module and stay valid until the program's static objects are destroyed, so the caller must
// neither free nor alter them.
bool NLX_FindResourceBitmap(int32_t id, const uint8_t*& bytes, size_t& count) {
    // The fixed table goes first, so a zoom image is found without drawing any of the art.
    for (const Resource& r : kBitmaps) {
        if (r.id == id) {
            bytes = r.bytes;
            count = r.count;
            return true;
        }
    }
    if (const Bytes* art = FindArt(id)) {
        bytes = art->data();
        count = art->size();
        return true;
    }
    // On failure both outputs are cleared, so a caller never keeps values from an earlier lookup.
    bytes = nullptr;
    count = 0;
    return false;
}
