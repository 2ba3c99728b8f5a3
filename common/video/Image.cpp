/*
 * Holds a picture as a palette followed by its planes in one block of storage, or as planes that
 * stay in the caller's memory, and finds pixels through a table of bits and subsampling per
 * format. Create fixes size, format and pitches before anything else, because storage size and
 * plane offsets are computed from those fields on demand. Fills, blits and stretches end in
 * SetPixel or, for semi-planar YUV targets, in SetYuvPixel. The XML and BMP readers clear the
 * picture first and get their pixel storage through Create, so its size limit covers them too.
 * After a failed read the status decides, not the contents.
 */
#include "video/Image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "xml/TokenTables.h"

namespace {

// A plane's sample size in bits and the divisors of picture width and height that give its samples
// and rows. An interleaved chroma pair counts as one sample of 16 bits, so NV12 has 16 bits with
// both divisors 2.
struct PlaneLayout {
    int32_t bits;
    int32_t hdiv;
    int32_t vdiv;
};

// Planes of each format in memory order; {0, 0, 0} ends a format's list.
const PlaneLayout kLayouts[15][NLX_IMAGE_PLANES] = {
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},   // 0
    {{1, 1, 1}, {0, 0, 0}, {0, 0, 0}},   // 1 Monochrome_1
    {{8, 1, 1}, {0, 0, 0}, {0, 0, 0}},   // 2 Intensity_8
    {{2, 1, 1}, {0, 0, 0}, {0, 0, 0}},   // 3 Palettized_RGB_2
    {{4, 1, 1}, {0, 0, 0}, {0, 0, 0}},   // 4 Palettized_RGB_4
    {{8, 1, 1}, {0, 0, 0}, {0, 0, 0}},   // 5 Palettized_RGB_8
    {{24, 1, 1}, {0, 0, 0}, {0, 0, 0}},  // 6 BGR_888
    {{32, 1, 1}, {0, 0, 0}, {0, 0, 0}},  // 7 ABGR_8888
    {{32, 1, 1}, {0, 0, 0}, {0, 0, 0}},  // 8 ARGB_8888
    {{16, 1, 1}, {0, 0, 0}, {0, 0, 0}},  // 9 UYVY_422
    {{16, 1, 1}, {0, 0, 0}, {0, 0, 0}},  // 10 YUYV_422
    {{8, 1, 1}, {16, 2, 2}, {8, 1, 1}},  // 11 luma, chroma pairs, alpha
    {{8, 1, 1}, {16, 2, 2}, {0, 0, 0}},  // 12 NV12
    // the two chroma planes are full size; their top-left quarter is used
    {{8, 1, 1}, {8, 1, 1}, {8, 1, 1}},  // 13
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},  // 14: no layout
};

// Null means "no such plane", both for an index out of range and for a zero entry of the table, so
// callers need a single test.
const PlaneLayout* Layout(NLX_PixelFormat format, int plane) {
    if (format < 0 || format > 14 || plane < 0 || plane >= NLX_IMAGE_PLANES)
        return nullptr;
    const PlaneLayout* layout = &kLayouts[format][plane];
    return layout->bits == 0 ? nullptr : layout;
}

// Counts up to the first missing plane: 3 for format 11, 2 for NV12, and 0 for formats 0, 14 or
// unknown values, which Create refuses on that ground.
int PlaneCount(NLX_PixelFormat format) {
    int n = 0;
    while (n < NLX_IMAGE_PLANES && Layout(format, n) != nullptr) ++n;
    return n;
}

// Indexed by the format's number, so the order must follow kLayouts. These names are written to
// and read from the XML; changing one makes stored pictures unreadable. Formats 13 and 14 have no
// name here.
const wchar_t* const kFormatNames[] = {
    nullptr,
    L"Monochrome_1",
    L"Intensity_8",
    L"Palettized_RGB_2",
    L"Palettized_RGB_4",
    L"Palettized_RGB_8",
    L"BGR_888",
    L"ABGR_8888",
    L"ARGB_8888",
    L"UYVY_422",
    L"YUYV_422",
    L"NLX_PF_YUV_420_SEMI",
    L"NV12",
};

// Takes a signed value because colour sums can fall below 0 as well as rise above 255.
uint8_t Clamp255(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Divides a value with 10 fraction bits by 1024, moving it half a unit away from zero before the
// shift. The shift itself rounds down, so 600 gives 1 and -100 gives -1.
int32_t Round10(int32_t t) {
    return t >= 0 ? (t + 512) >> 10 : (t - 512) >> 10;
}

// Both formats keep U and V side by side in plane 1; they differ in that NLX_PF_YUV_420_SEMI has
// an alpha plane as well.
bool IsYuvSemi(NLX_PixelFormat f) {
    return f == NLX_PF_YUV_420_SEMI || f == NLX_PF_NV12;
}

// Storage beyond this is refused: no picture of the system comes close.
constexpr uint64_t kMaxStorage = 1u << 30;

// Assembled byte by byte, so neither the alignment of the pointer nor the byte order of the
// machine matters. The casts come before the shifts because a top byte of 128 or more would not
// fit a signed int.
uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

// Null for a format without a name; WriteImageElement then writes question marks in its place.
const wchar_t* NLX_PixelFormatName(NLX_PixelFormat format) {
    if (format < 0 || format >= static_cast<int32_t>(std::size(kFormatNames)))
        return nullptr;
    return kFormatNames[format];
}

// Starts at 1 because entry 0 is null and cannot be compared with a string. The match is exact,
// including case, and an unknown name gives NLX_PF_NONE, which makes StoreScan refuse the first
// row.
NLX_PixelFormat NLX_PixelFormatFromName(std::wstring_view name) {
    for (size_t i = 1; i < std::size(kFormatNames); ++i)
        if (name == kFormatNames[i])
            return static_cast<NLX_PixelFormat>(i);
    return NLX_PF_NONE;
}

// Weights are in 1/1024. Those of y add up to 1024 and those of u and v to 0, so any grey keeps
// its level as y and gets 128 for both chroma values. The channels are made signed because the
// chroma sums can be negative. Pure blue shows why the clamp is needed: 512 * 255 rounds to 128,
// and adding 128 gives 256, stored as 255.
NLX_Yuv NLX_RgbToYuv(const NLX_Color& c) {
    const int32_t r = static_cast<int32_t>(c.GetRed());
    const int32_t g = static_cast<int32_t>(c.GetGreen());
    const int32_t b = static_cast<int32_t>(c.GetBlue());
    NLX_Yuv yuv;
    yuv.y = Clamp255((218 * r + 732 * g + 74 * b + 512) >> 10);
    yuv.u = Clamp255(Round10(512 * b - 395 * g - 117 * r) + 128);
    yuv.v = Clamp255(Round10(514 * r - 467 * g - 47 * b) + 128);
    return yuv;
}

// The chroma offset of 128 is folded into the constants: 1613 * 128 = 206464, (191 + 478) * 128 =
// 85632 and 1900 * 128 = 243200. With U and V at 128 these cancel out and all three channels equal
// Y. Changing a weight means changing its constant as well.
NLX_Color NLX_YuvToRgb(uint8_t y, uint8_t u, uint8_t v, uint8_t alpha) {
    const int32_t Y = y, U = u, V = v;
    const uint8_t r = Clamp255(Round10(1024 * Y + 1613 * V - 206464));
    const uint8_t g = Clamp255(Round10(1024 * Y + 85632 - 191 * U - 478 * V));
    const uint8_t b = Clamp255(Round10(1024 * Y + 1900 * U - 243200));
    return NLX_Color::FromChannels(r, g, b, alpha);
}

// ---- construction and layout

NLX_Image::NLX_Image() = default;
NLX_Image::~NLX_Image() = default;

// Two to the power of the bits per pixel for indexed formats. Intensity_8 stores its level
// directly, so it has no palette and falls to 0.
int32_t NLX_Image::PaletteEntries(NLX_PixelFormat format) {
    switch (format) {
        case NLX_PF_MONOCHROME_1:
            return 2;
        case NLX_PF_PALETTIZED_RGB_2:
            return 4;
        case NLX_PF_PALETTIZED_RGB_4:
            return 16;
        case NLX_PF_PALETTIZED_RGB_8:
            return 256;
        default:
            return 0;
    }
}

// Counts samples, rounded up, then bits rounded up to whole bytes, then rounds up to the
// alignment; 0 or 1 means no alignment. Ten monochrome pixels take 10 bits, so 2 bytes, or 4 when
// aligned to 4. Plane 1 of NV12 at width 5 has 3 pairs, so 6 bytes. Returns 0 for a plane the
// format lacks or a negative width.
int32_t NLX_Image::GetRowPitch(int32_t width, NLX_PixelFormat format, int plane,
                               int32_t alignment) {
    const PlaneLayout* layout = Layout(format, plane);
    if (layout == nullptr || width < 0) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return 0;
    }
    const int64_t samples = (static_cast<int64_t>(width) + layout->hdiv - 1) / layout->hdiv;
    int64_t pitch = (layout->bits * samples + 7) / 8;
    if (alignment > 1)
        pitch = (pitch + alignment - 1) / alignment * alignment;
    // A pitch too large for 32 bits is capped instead of wrapping to a negative number. One row of
    // that size already exceeds kMaxStorage, so Create still refuses it.
    return static_cast<int32_t>(std::min<int64_t>(pitch, std::numeric_limits<int32_t>::max()));
}

// -1 marks a bad index, while 0 is the pitch of a plane that is not in use.
int32_t NLX_Image::GetPitch(int plane) const {
    if (plane < 0 || plane >= NLX_IMAGE_PLANES)
        return -1;
    return m_pitch[plane];
}

// Rows are rounded up like samples: an NV12 picture of height 5 has 3 chroma rows. A pitch of 0,
// as after an XML picture without scans, makes the plane take no bytes.
uint64_t NLX_Image::PlaneBytes(int plane) const {
    const PlaneLayout* layout = Layout(m_format, plane);
    if (layout == nullptr || m_height <= 0 || m_pitch[plane] <= 0)
        return 0;
    const uint64_t rows = (static_cast<uint64_t>(m_height) + layout->vdiv - 1) / layout->vdiv;
    return static_cast<uint64_t>(m_pitch[plane]) * rows;
}

// Must agree with the offsets in GetPlane and GetPalette: the palette takes room at the front of
// the block unless the caller attached one separately. Create relies on this by attaching the
// palette before it asks for the size.
uint64_t NLX_Image::GetStorageSize() const {
    uint64_t size = m_paletteStorage.GetData() == nullptr ? GetPaletteSize() : 0;
    for (int i = 0; i < NLX_IMAGE_PLANES; ++i) size += PlaneBytes(i);
    return size;
}

// Planes lie one after another behind the palette, so the address is the sum of what comes before.
// In a 4 by 4 NV12 picture without padding, plane 1 starts at byte 16. Without own storage the
// pointers given to Attach are returned, or null after Clear.
uint8_t* NLX_Image::GetPlane(int plane) const {
    if (plane < 0 || plane >= NLX_IMAGE_PLANES)
        return nullptr;
    if (!HasOwnStorage())
        return m_planes[plane];
    uint64_t offset = m_paletteStorage.GetData() == nullptr ? GetPaletteSize() : 0;
    for (int i = 0; i < plane; ++i) offset += PlaneBytes(i);
    return m_storage.GetData() + offset;
}

// Null for formats that are not indexed. An attached palette takes precedence; otherwise the
// palette is the very start of the storage.
uint8_t* NLX_Image::GetPalette() const {
    if (GetPaletteSize() == 0)
        return nullptr;
    if (m_paletteStorage.GetData() != nullptr)
        return m_paletteStorage.GetData();
    return m_storage.GetData();
}

// The plane pointers are dropped without freeing, because Attach stores the caller's pointers as
// they are. The status is constant, which lets CopyFrom return the call directly.
NLX_Status NLX_Image::Clear() {
    m_width = m_height = 0;
    std::fill(std::begin(m_pitch), std::end(m_pitch), 0);
    m_format = NLX_PF_NONE;
    m_storage.Clear();
    m_paletteStorage.Clear();
    std::fill(std::begin(m_planes), std::end(m_planes), nullptr);
    return 0;
}

// A pitch of 0 asks for the tightest one per plane; any other value is used for all planes of the
// format. With data, the caller must supply GetStorageSize() bytes, starting with the palette when
// the format has one and none was passed separately. Bad parameters leave the old picture as it
// was, whereas later failures leave an empty one.
NLX_Status NLX_Image::Create(int32_t width, int32_t height, NLX_PixelFormat format, int32_t pitch,
                             uint8_t* data, uint8_t* palette) {
    if (width < 0 || height < 0 || pitch < 0 || PlaneCount(format) == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    Clear();
    m_width = width;
    m_height = height;
    m_format = format;
    if (palette != nullptr && GetPaletteSize() > 0)
        m_paletteStorage.Attach(palette, static_cast<uint32_t>(GetPaletteSize()));
    // From here on PlaneBytes gives real sizes; GetStorageSize below would count no plane while
    // the pitches are still 0.
    for (int i = 0; i < PlaneCount(format); ++i)
        m_pitch[i] = pitch != 0 ? pitch : GetRowPitch(width, format, i, 0);
    const uint64_t size = GetStorageSize();
    // The limit also keeps the casts to 32 bits below from cutting the size short.
    if (size > kMaxStorage) {
        Clear();
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    if (data != nullptr) {
        m_storage.Attach(data, static_cast<uint32_t>(size));
        return 0;
    }
    // a picture without pixels still gets storage, so it counts as having its own
    NLX_Status status = m_storage.Reserve(static_cast<uint32_t>(std::max<uint64_t>(size, 1)));
    if (status != 0) {
        Clear();
        return NLX_FAIL(status);
    }
    // Rows may be padded and palettes partly filled, so everything starts from zero. Until it is
    // set, an entry of an own palette therefore has alpha 0.
    m_storage.FillAll(0);
    return 0;
}

// Takes the pointers as given, without copying or checking. Both arrays need an element for each
// plane of the format, and the pixel memory must outlive this picture's use of it. Clearing first
// matters, since GetPlane prefers own storage over these pointers.
NLX_Status NLX_Image::Attach(int32_t width, int32_t height, NLX_PixelFormat format,
                             const int32_t* pitches, uint8_t* const* planes) {
    Clear();
    m_width = width;
    m_height = height;
    m_format = format;
    for (int i = 0; i < PlaneCount(format); ++i) {
        m_pitch[i] = pitches[i];
        m_planes[i] = planes[i];
    }
    return 0;
}

// The copy always gets storage of its own, even when the source's palette or data was attached, so
// it does not depend on the caller's buffers. A source whose format has no layout simply empties
// this picture.
NLX_Status NLX_Image::CopyFrom(const NLX_Image& other) {
    if (&other == this)
        return 0;
    if (PlaneCount(other.m_format) == 0)
        return Clear();
    NLX_Status status =
        Create(other.m_width, other.m_height, other.m_format, other.m_pitch[0], nullptr, nullptr);
    if (status != 0)
        return NLX_FAIL(status);
    // A source without storage of its own passes on its size, format and first pitch, but no
    // pixels; the copy stays zeroed.
    if (!other.HasOwnStorage())
        return 0;
    if (other.GetPalette() != nullptr)
        std::memcpy(GetPalette(), other.GetPalette(), static_cast<size_t>(GetPaletteSize()));
    // plane by plane: the other's planes may have pitches of their own
    for (int i = 0; i < PlaneCount(m_format); ++i) {
        const uint64_t n = std::min(PlaneBytes(i), other.PlaneBytes(i));
        if (n > 0)
            std::memcpy(GetPlane(i), other.GetPlane(i), static_cast<size_t>(n));
    }
    return 0;
}

// Null when the copy fails, for example because storage could not be reserved.
std::unique_ptr<NLX_Image> NLX_Image::Clone() const {
    auto copy = std::make_unique<NLX_Image>();
    if (copy->CopyFrom(*this) != 0)
        return nullptr;
    return copy;
}

// ---- palette

void NLX_Image::SetPaletteEntry(int32_t index, const NLX_Color& color) {
    uint8_t* palette = GetPalette();
    if (palette == nullptr || index < 0 || index >= GetPaletteEntryCount())
        return;
    // Entries are four bytes in the order blue, green, red, alpha. A BMP colour table has the same
    // order, which lets ReadBmp copy the table in whole.
    uint8_t* entry = palette + index * 4;
    entry[0] = static_cast<uint8_t>(color.GetBlue());
    entry[1] = static_cast<uint8_t>(color.GetGreen());
    entry[2] = static_cast<uint8_t>(color.GetRed());
    entry[3] = static_cast<uint8_t>(color.GetAlpha());
}

// An index outside the palette, or a missing palette, reads as opaque black, so a bad index in the
// pixels cannot read past the table.
NLX_Color NLX_Image::PaletteColorOf(const uint8_t* palette, int32_t entries, int32_t index) const {
    if (palette == nullptr || index < 0 || index >= entries)
        return NLX_Color::FromChannels(0, 0, 0, 255);
    const uint8_t* e = palette + index * 4;
    return NLX_Color::FromChannels(e[2], e[1], e[0], e[3]);
}

NLX_Color NLX_Image::GetPaletteEntry(int32_t index) const {
    return PaletteColorOf(GetPalette(), GetPaletteEntryCount(), index);
}

// Looks for an exact match from the start, so the lowest index wins among duplicates. There is no
// nearest colour: SetPixel leaves the pixel unchanged on -1.
int32_t NLX_Image::FindPaletteEntry(const NLX_Color& color) const {
    const uint8_t* palette = GetPalette();
    if (palette == nullptr)
        return -1;
    for (int32_t i = 0; i < GetPaletteEntryCount(); ++i)
        if (GetPaletteEntry(i) == color)
            return i;
    return -1;
}

// ---- pixels

bool NLX_Image::IsEmpty() const {
    // Having a size is not enough: a picture read from XML without scans has width and height but
    // no pixels.
    return m_width <= 0 || m_height <= 0 || GetPlane(0) == nullptr;
}

// Moves a point outside the picture to the nearest edge pixel. Width and height must be at least
// 1, since std::clamp is undefined when the upper bound is below the lower one; callers test
// IsEmpty first.
void NLX_Image::Clamp(int32_t& x, int32_t& y) const {
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
}

// Coordinates outside the picture read the nearest edge pixel, and an empty picture gives
// NLX_Color(0). Indexed formats go through the palette, and YUV is converted back to RGB for each
// call.
NLX_Color NLX_Image::GetPixel(int32_t x, int32_t y) const {
    if (IsEmpty())
        return NLX_Color(0);
    Clamp(x, y);
    const uint8_t* row = GetPlane(0) + static_cast<size_t>(y) * m_pitch[0];
    switch (m_format) {
        case NLX_PF_MONOCHROME_1:
            // The leftmost pixel is in the highest bit: x = 10 is bit 5 of byte 1.
            return GetPaletteEntry(row[x / 8] >> (7 - x % 8) & 1);
        case NLX_PF_PALETTIZED_RGB_2:
            // Here the leftmost pixel sits in the lowest bits, the opposite of the 1-bit and 4-bit
            // formats: x = 5 is bits 2 and 3 of byte 1. SetPixel must use the same order.
            return GetPaletteEntry(row[x / 4] >> (2 * (x % 4)) & 3);
        case NLX_PF_PALETTIZED_RGB_4:
            // Even columns are in the high half of the byte.
            return GetPaletteEntry(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0xF);
        case NLX_PF_PALETTIZED_RGB_8:
            return GetPaletteEntry(row[x]);
        case NLX_PF_INTENSITY_8:
            return NLX_Color::FromChannels(row[x], row[x], row[x], 255);
        case NLX_PF_BGR_888: {
            const uint8_t* p = row + x * 3;
            return NLX_Color::FromChannels(p[2], p[1], p[0], 255);
        }
        // The name gives the byte order in memory, alpha first. For ARGB_8888 below it is the
        // reverse: blue first, alpha last.
        case NLX_PF_ABGR_8888: {
            const uint8_t* p = row + x * 4;
            return NLX_Color::FromChannels(p[3], p[2], p[1], p[0]);
        }
        case NLX_PF_ARGB_8888: {
            const uint8_t* p = row + x * 4;
            return NLX_Color::FromChannels(p[2], p[1], p[0], p[3]);
        }
        case NLX_PF_YUV_420_SEMI:
        case NLX_PF_NV12: {
            // Clearing the lowest bit of x finds the U byte of the pair, with V right after it:
            // columns 4 and 5 both use bytes 4 and 5.
            const uint8_t* chroma =
                GetPlane(1) + static_cast<size_t>(y / 2) * m_pitch[0] + (x & ~1);
            const uint8_t alpha = m_format == NLX_PF_YUV_420_SEMI
                                      ? GetPlane(2)[static_cast<size_t>(y) * m_pitch[0] + x]
                                      : 255;
            return NLX_YuvToRgb(row[x], chroma[0], chroma[1], alpha);
        }
        case NLX_PF_YUV_420_PLANAR: {
            const uint8_t u = GetPlane(1)[static_cast<size_t>(y / 2) * m_pitch[1] + x / 2];
            const uint8_t v = GetPlane(2)[static_cast<size_t>(y / 2) * m_pitch[2] + x / 2];
            return NLX_YuvToRgb(row[x], u, v, 255);
        }
        // UYVY_422 and YUYV_422 end up here: they have a layout, so Create accepts them, but their
        // pixels can be reached only through GetPlane.
        default:
            NLX_LOG(NLX_LOG_ERROR, L"GetPixel unsupported format %d", m_format);
            NLX_TRACE(NLX_STATUS_NOT_IMPLEMENTED);
            return NLX_Color(0);
    }
}

// Expects coordinates already inside the picture and one of the three 4:2:0 formats; what is not
// semi-planar is written as planar. Chroma is shared by a block of 2 by 2 pixels, so the last
// pixel written decides the colour of the other three, while luma stays separate. Alpha is kept
// just by the format with an alpha plane.
void NLX_Image::SetYuvPixel(int32_t x, int32_t y, const NLX_Yuv& yuv, uint8_t alpha) {
    GetPlane(0)[static_cast<size_t>(y) * m_pitch[0] + x] = yuv.y;
    if (IsYuvSemi(m_format)) {
        uint8_t* chroma = GetPlane(1) + static_cast<size_t>(y / 2) * m_pitch[0] + (x & ~1);
        chroma[0] = yuv.u;
        chroma[1] = yuv.v;
        if (m_format == NLX_PF_YUV_420_SEMI)
            GetPlane(2)[static_cast<size_t>(y) * m_pitch[0] + x] = alpha;
        return;
    }
    GetPlane(1)[static_cast<size_t>(y / 2) * m_pitch[1] + x / 2] = yuv.u;
    GetPlane(2)[static_cast<size_t>(y / 2) * m_pitch[2] + x / 2] = yuv.v;
}

// Overwrites without blending. A point outside is not skipped but written to the nearest edge
// pixel, so callers that want clipping must do it themselves, as FillRect does.
void NLX_Image::SetPixel(int32_t x, int32_t y, const NLX_Color& color) {
    if (IsEmpty())
        return;
    Clamp(x, y);
    uint8_t* row = GetPlane(0) + static_cast<size_t>(y) * m_pitch[0];
    switch (m_format) {
        case NLX_PF_MONOCHROME_1:
        case NLX_PF_PALETTIZED_RGB_2:
        case NLX_PF_PALETTIZED_RGB_4:
        case NLX_PF_PALETTIZED_RGB_8: {
            // A colour that is not in the palette leaves the pixel as it is, so the palette has to
            // be set up before drawing. The branches below change the pixel's own bits and keep
            // its neighbours in the same byte.
            const int32_t index = FindPaletteEntry(color);
            if (index < 0)
                return;
            if (m_format == NLX_PF_MONOCHROME_1) {
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
                row[x / 8] = static_cast<uint8_t>(index ? row[x / 8] | bit : row[x / 8] & ~bit);
            } else if (m_format == NLX_PF_PALETTIZED_RGB_2) {
                const int shift = 2 * (x % 4);
                row[x / 4] = static_cast<uint8_t>((row[x / 4] & ~(3 << shift)) | index << shift);
            } else if (m_format == NLX_PF_PALETTIZED_RGB_4) {
                uint8_t& b = row[x / 2];
                b = static_cast<uint8_t>(x % 2 == 0 ? (b & 0x0F) | index << 4 : (b & 0xF0) | index);
            } else {
                row[x] = static_cast<uint8_t>(index);
            }
            return;
        }
        case NLX_PF_INTENSITY_8:
            // A plain mean of the channels, not the weighted luma of NLX_RgbToYuv: pure red gives
            // 85.
            row[x] =
                static_cast<uint8_t>((color.GetRed() + color.GetGreen() + color.GetBlue()) / 3);
            return;
        case NLX_PF_BGR_888: {
            uint8_t* p = row + x * 3;
            p[0] = static_cast<uint8_t>(color.GetBlue());
            p[1] = static_cast<uint8_t>(color.GetGreen());
            p[2] = static_cast<uint8_t>(color.GetRed());
            return;
        }
        case NLX_PF_ABGR_8888: {
            uint8_t* p = row + x * 4;
            p[0] = static_cast<uint8_t>(color.GetAlpha());
            p[1] = static_cast<uint8_t>(color.GetBlue());
            p[2] = static_cast<uint8_t>(color.GetGreen());
            p[3] = static_cast<uint8_t>(color.GetRed());
            return;
        }
        case NLX_PF_ARGB_8888: {
            uint8_t* p = row + x * 4;
            p[0] = static_cast<uint8_t>(color.GetBlue());
            p[1] = static_cast<uint8_t>(color.GetGreen());
            p[2] = static_cast<uint8_t>(color.GetRed());
            p[3] = static_cast<uint8_t>(color.GetAlpha());
            return;
        }
        case NLX_PF_YUV_420_SEMI:
        case NLX_PF_NV12:
        case NLX_PF_YUV_420_PLANAR:
            SetYuvPixel(x, y, NLX_RgbToYuv(color), static_cast<uint8_t>(color.GetAlpha()));
            return;
        default:
            NLX_TRACE(NLX_STATUS_NOT_IMPLEMENTED);
            return;
    }
}

// Right and bottom are exclusive. The rectangle is cut to the picture first, because SetPixel
// would otherwise draw the outside part onto the edge. In a picture 10 wide, left -5 and right 3
// fill columns 0 to 2. A rectangle with its sides swapped draws nothing.
void NLX_Image::FillRect(const NLX_ImageRect& rect, const NLX_Color& color) {
    if (IsEmpty())
        return;
    const int32_t left = std::clamp(rect.left, 0, m_width);
    const int32_t right = std::clamp(rect.right, 0, m_width);
    const int32_t top = std::clamp(rect.top, 0, m_height);
    const int32_t bottom = std::clamp(rect.bottom, 0, m_height);
    if (IsYuvSemi(m_format)) {
        // one conversion for the whole rectangle
        const NLX_Yuv yuv = NLX_RgbToYuv(color);
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                SetYuvPixel(x, y, yuv, static_cast<uint8_t>(color.GetAlpha()));
        return;
    }
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) SetPixel(x, y, color);
}

// Copies colours over the target; alpha scales the alpha that is stored and does not mix with what
// was there. The copied size is limited to the smaller picture, but the position is not taken into
// account: what runs over the edge lands on the edge pixels. With a target 10 wide, x = 8 and 4
// source columns, the last three are all written to column 9.
void NLX_Image::Blit(int32_t x, int32_t y, const NLX_Image& source, uint32_t alpha) {
    if (IsEmpty() || source.IsEmpty())
        return;
    const int32_t w = std::min(source.m_width, m_width);
    const int32_t h = std::min(source.m_height, m_height);
    // This pair of formats skips the format switches of GetPixel and SetPixel by reading the
    // indexes straight from the row. It therefore has to clamp the target position itself, as
    // SetYuvPixel does not.
    const bool direct = IsYuvSemi(m_format) && source.m_format == NLX_PF_PALETTIZED_RGB_8;
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t* indexes = source.GetPlane(0) + static_cast<size_t>(row) * source.m_pitch[0];
        for (int32_t column = 0; column < w; ++column) {
            if (direct) {
                const int32_t dx = std::clamp(x + column, 0, m_width - 1);
                const int32_t dy = std::clamp(y + row, 0, m_height - 1);
                const NLX_Color c = source.GetPaletteEntry(indexes[column]);
                SetYuvPixel(dx, dy, NLX_RgbToYuv(c),
                            static_cast<uint8_t>(c.GetAlpha() * alpha / 256));
                continue;
            }
            NLX_Color c = source.GetPixel(column, row);
            // On this path 255 means "keep the source alpha"; scaling by it would turn 255 into
            // 255 * 255 / 256 = 254.
            if (alpha != 255)
                c.SetAlpha(alpha * c.GetAlpha() / 256);
            SetPixel(x + column, y + row, c);
        }
    }
}

// Averages the pixel with its four direct neighbours, weighted 60 and 10 each. Neighbours outside
// w by h are left out and the sum is divided by the weights actually used, so edges do not darken:
// at a corner that is 60 + 10 + 10 = 80.
NLX_Color NLX_Image::SampleSmoothed(const NLX_Image& source, int32_t cx, int32_t cy, int32_t w,
                                    int32_t h) const {
    static const int32_t kWeights[3][3] = {{0, 10, 0}, {10, 60, 10}, {0, 10, 0}};
    uint32_t sum[4] = {0, 0, 0, 0};
    uint32_t weights = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int32_t weight = kWeights[dy + 1][dx + 1];
            const int32_t sx = cx + dx, sy = cy + dy;
            if (weight == 0 || sx < 0 || sy < 0 || sx >= w || sy >= h)
                continue;
            const NLX_Color c = source.GetPixel(sx, sy);
            sum[0] += c.GetRed() * weight;
            sum[1] += c.GetGreen() * weight;
            sum[2] += c.GetBlue() * weight;
            sum[3] += c.GetAlpha() * weight;
            weights += weight;
        }
    }
    // Nothing is sampled when the source area has no width or height; dividing by 1 then gives
    // zero in all channels.
    if (weights == 0)
        weights = 1;
    return NLX_Color::FromChannels(sum[0] / weights, sum[1] / weights, sum[2] / weights,
                                   sum[3] / weights);
}

// Walks the target pixels and maps each one back to a source pixel, which is then smoothed with
// its neighbours. Like Blit it replaces target pixels and puts what runs over the edge onto the
// edge.
void NLX_Image::StretchBlit(int32_t x, int32_t y, int32_t width, int32_t height,
                            const NLX_Image& source, int32_t sourceX, int32_t sourceY,
                            int32_t sourceWidth, int32_t sourceHeight, uint32_t alpha) {
    // Equal sizes at the origin need no scaling and go to Blit, which copies without the
    // smoothing.
    if (x == 0 && y == 0 && sourceX == 0 && sourceY == 0 && width == sourceWidth &&
        height == sourceHeight) {
        Blit(0, 0, source, alpha);
        return;
    }
    if (IsEmpty() || source.IsEmpty() || width <= 0 || height <= 0)
        return;
    const int32_t sw = std::clamp(sourceWidth, 0, source.m_width);
    const int32_t sh = std::clamp(sourceHeight, 0, source.m_height);
    const bool direct = IsYuvSemi(m_format) && source.m_format == NLX_PF_PALETTIZED_RGB_8;
    // The loops stop at the target's size, but the scale below still divides by the full width and
    // height. A stretch to 200 columns on a target of 100 thus shows the left half at the right
    // scale.
    const int32_t w = std::min(width, m_width);
    const int32_t h = std::min(height, m_height);
    for (int32_t i = 0; i < h; ++i) {
        // Rounds down, so the result stays below sh because i is below height: stretching 100 rows
        // to 50 maps row 10 to row 20. The product is formed in 64 bits so that it cannot
        // overflow.
        const int32_t cy = static_cast<int32_t>(static_cast<int64_t>(i) * sh / height);
        for (int32_t j = 0; j < w; ++j) {
            const int32_t cx = static_cast<int32_t>(static_cast<int64_t>(j) * sw / width);
            NLX_Color c = SampleSmoothed(source, cx, cy, sw, sh);
            c.SetAlpha(c.GetAlpha() * alpha / 256);
            if (direct) {
                const int32_t dx = std::clamp(x + j, 0, m_width - 1);
                const int32_t dy = std::clamp(y + i, 0, m_height - 1);
                SetYuvPixel(dx, dy, NLX_RgbToYuv(c), static_cast<uint8_t>(c.GetAlpha()));
            } else {
                SetPixel(x + j, y + i, c);
            }
        }
    }
}

// Swaps rows from both ends towards the middle; with an odd height the middle row stays put. Just
// plane 0 is turned, which suits the single-plane formats that ReadBmp produces.
NLX_Status NLX_Image::FlipVertical() {
    if (m_pitch[0] <= 0 || m_height <= 0 || GetPlane(0) == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    std::vector<uint8_t> temporary(static_cast<size_t>(m_pitch[0]));
    uint8_t* plane = GetPlane(0);
    const size_t pitch = static_cast<size_t>(m_pitch[0]);
    for (int32_t k = 0; k < m_height / 2; ++k) {
        uint8_t* a = plane + k * pitch;
        uint8_t* b = plane + static_cast<size_t>(m_height - 1 - k) * pitch;
        std::memcpy(temporary.data(), a, pitch);
        std::memcpy(a, b, pitch);
        std::memcpy(b, temporary.data(), pitch);
    }
    return 0;
}

// ---- XML

NLX_Status NLX_Image::WriteXml(NLX_XmlWriter& writer) const {
    return WriteImageElement(writer);
}

// Size, format and palette must come before the scans, because the reader creates the picture from
// them at the first scan. Rows come from plane 0.
NLX_Status NLX_Image::WriteImageElement(NLX_XmlWriter& writer) const {
    NLX_TokenImage token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenImageId::image).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    token.SetElementInt(NLX_TokenImageId::width, m_width).WriteElement();
    token.SetElementInt(NLX_TokenImageId::height, m_height).WriteElement();
    const wchar_t* name = NLX_PixelFormatName(m_format);
    token.SetElementText(NLX_TokenImageId::pixelformat, name != nullptr ? name : L"???")
        .WriteElement();
    if (GetPalette() != nullptr)
        token
            .SetElementHex(NLX_TokenImageId::palette, GetPalette(),
                           static_cast<size_t>(GetPaletteSize()))
            .WriteElement();
    const uint8_t* plane = GetPlane(0);
    // Rows are written at full pitch, padding included, and the reader takes the pitch from that
    // length. A picture without pixels writes no scans and is read back as size and format alone.
    for (int32_t row = 0; plane != nullptr && row < m_height; ++row)
        token
            .SetElementHex(NLX_TokenImageId::scan, plane + static_cast<size_t>(row) * m_pitch[0],
                           static_cast<size_t>(m_pitch[0]))
            .WriteElement();
    status = token.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// An element such as an empty tag has no children or end tag to wait for, so it is handled before
// the loop of ReadImageElement.
NLX_Status NLX_Image::ReadXml(NLX_XmlReader& reader, const NLX_Token& start) {
    Clear();
    if (start.IsEmptyElement())
        return 0;
    return ReadImageElement(reader);
}

// Stores one row, with scans serving as both the number of rows so far and the index of the next.
// The first row creates the picture: 10 monochrome pixels need at least 2 bytes, and a row of 4
// bytes makes the pitch 4. Later rows must have exactly the same length.
NLX_Status NLX_Image::StoreScan(const NLX_Token& token, const std::string& palette, int32_t& scans,
                                int32_t& scanBytes) {
    const size_t bytes = token.GetTextHexLength();
    if (m_width <= 0 || m_height <= 0 || m_format == NLX_PF_NONE)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    if (scans == 0) {
        // the first scan fixes the pitch, which must hold a whole row
        if (bytes == 0 || bytes > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
            static_cast<int32_t>(bytes) < GetRowPitch(m_width, m_format, 0, 0))
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        const int32_t width = m_width, height = m_height;
        const NLX_PixelFormat format = m_format;
        NLX_Status status =
            Create(width, height, format, static_cast<int32_t>(bytes), nullptr, nullptr);
        if (status != 0)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        // Indexed formats need a palette of exactly their size, so a missing one, with size 0, is
        // refused too. For other formats a palette in the XML is ignored.
        if (GetPaletteSize() > 0) {
            if (palette.size() != static_cast<size_t>(GetPaletteSize()))
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            std::memcpy(GetPalette(), palette.data(), palette.size());
        }
        scanBytes = static_cast<int32_t>(bytes);
    }
    // Checked before the row address is used, so a surplus scan cannot write behind the picture.
    if (static_cast<int32_t>(bytes) != scanBytes || scans >= m_height)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    uint8_t* row = GetPlane(0) + static_cast<size_t>(scans) * m_pitch[0];
    size_t count = 0;
    NLX_Status status = token.GetTextHex(row, bytes, &count);
    if (status != 0 || count != bytes)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    ++scans;
    return 0;
}

// Gathers size, format and palette in locals and hands them over at the first scan; values that
// follow it no longer change the picture. Fewer scans than rows are accepted and leave the rest
// zero. A failure part way can leave the rows read so far.
NLX_Status NLX_Image::ReadImageElement(NLX_XmlReader& reader) {
    Clear();
    NLX_TokenImage token;
    std::string palette;
    int32_t width = 0, height = 0, scans = 0, scanBytes = 0;
    NLX_PixelFormat format = NLX_PF_NONE;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != 0)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == NLX_TokenImageId::image)
            break;
        // The end tags of child elements are consumed at the bottom of the loop, so any other end
        // tag here is out of place.
        if (kind == NLX_XML_NODE_END)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        switch (token.Id()) {
            case NLX_TokenImageId::width:
                status = token.GetTextInt(width);
                break;
            case NLX_TokenImageId::height:
                status = token.GetTextInt(height);
                break;
            case NLX_TokenImageId::pixelformat:
                format = NLX_PixelFormatFromName(token.Text());
                break;
            case NLX_TokenImageId::palette: {
                const size_t n = token.GetTextHexLength();
                // The byte lengths of 2, 4, 16 and 256 entries of four bytes. Whether the length
                // suits the format is tested in StoreScan, as the format element may come later.
                if (n != 8 && n != 16 && n != 64 && n != 1024)
                    return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
                palette.assign(n, '\0');
                size_t count = 0;
                status = token.GetTextHex(reinterpret_cast<uint8_t*>(palette.data()), n, &count);
                if (status == 0 && count != n)
                    status = NLX_STATUS_FILE_INVALID_FORMAT;
                break;
            }
            case NLX_TokenImageId::scan:
                if (scans == 0) {
                    if (width < 0 || height < 0 || width >= 32768 || height >= 32768)
                        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
                    m_width = width;
                    m_height = height;
                    m_format = format;
                }
                status = StoreScan(token, palette, scans, scanBytes);
                break;
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);  // "image", "colorkey"
        }
        if (status != 0)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        status = token.ReadEndElement(reader);
        if (status != 0)
            return NLX_FAIL(status);
    }
    // No pitch is set and no storage is made here, so IsEmpty still reports the picture as empty.
    if (scans == 0) {
        // no pixels: the size and format alone
        m_width = width;
        m_height = height;
        m_format = format;
    }
    return 0;
}

// ---- bitmap

std::unique_ptr<NLX_Image> NLX_Bitmap::Clone() const {
    // Creates an NLX_Bitmap, not the base class, so that the copy keeps its type and with it the
    // extra bitmap element in the XML.
    auto copy = std::make_unique<NLX_Bitmap>();
    if (copy->CopyFrom(*this) != 0)
        return nullptr;
    return copy;
}

NLX_Status NLX_Bitmap::WriteXml(NLX_XmlWriter& writer) const {
    NLX_TokenImageBitmap token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenImageBitmapId::bitmap).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    status = WriteImageElement(writer);
    if (status != 0)
        return NLX_FAIL(status);
    status = token.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Reads up to the end tag of the bitmap element. No image inside leaves an empty picture, and of
// several the last one counts, because each read starts by clearing.
NLX_Status NLX_Bitmap::ReadXml(NLX_XmlReader& reader, const NLX_Token& start) {
    Clear();
    if (start.IsEmptyElement())
        return 0;
    NLX_TokenImageBitmap token;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != 0)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == NLX_TokenImageBitmapId::bitmap)
            return 0;
        if (kind == NLX_XML_NODE_START && token.Id() == NLX_TokenImageBitmapId::image) {
            status = ReadImageElement(reader);
            if (status != 0)
                return NLX_FAIL(status);
            continue;
        }
        // An empty image element has no end tag, so it must not reach ReadImageElement, which
        // would read on for one.
        if (kind == NLX_XML_NODE_EMPTY && token.Id() == NLX_TokenImageBitmapId::image) {
            Clear();
            continue;
        }
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
}

NLX_Status NLX_Bitmap::ReadBmp(std::wstring_view path) {
    NLX_BufferDiskFile file;
    NLX_Status status = file.Open(path, NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING);
    if (status != 0)
        return NLX_FAIL(status);
    status = ReadBmp(file);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Takes what the buffer has available in one read and leaves the checks to the overload for bytes.
// An empty buffer skips the read and fails there for lack of headers.
NLX_Status NLX_Bitmap::ReadBmp(NLX_Buffer& buffer) {
    uint32_t available = 0;
    NLX_Status status = buffer.GetReadAvailable(available);
    if (status != 0)
        return NLX_FAIL(status);
    // Tested before the vector is allocated, so the reported size cannot demand an unlimited
    // amount of memory.
    if (available > kMaxStorage)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    std::vector<uint8_t> bytes(available);
    uint32_t count = available;
    status = available > 0 ? buffer.Read(bytes.data(), count) : 0;
    if (status != 0)
        return NLX_FAIL(status);
    status = ReadBmp(bytes.data(), count);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Reads uncompressed files with 1, 4, 8, 24 or 32 bits. The 54 bytes are the 14 of the file header
// and the 40 of the information header. The colour table and then the pixels are expected right
// behind them, filling the rest of the file exactly.
NLX_Status NLX_Bitmap::ReadBmp(const uint8_t* bytes, size_t count) {
    constexpr size_t kHeaders = 54;
    Clear();
    if (count < kHeaders) {
        NLX_LOG(NLX_LOG_ERROR, L"Bitmap file does not contain headers");
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        NLX_LOG(NLX_LOG_ERROR, L"Bitmap file header does not specify correct file type");
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    if (ReadLe32(bytes + 2) != count) {
        NLX_LOG(NLX_LOG_ERROR, L"Bitmap file header does not specify correct file size");
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    if (ReadLe32(bytes + 10) > count) {
        NLX_LOG(NLX_LOG_ERROR, L"Bitmap file header does not specify correct file bitmap offset");
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // Compares the four reserved bytes, the string's closing zero included. The result decides at
    // the end whether palette alpha is kept as stored.
    const bool makersMark = std::memcmp(bytes + 6, "KVX", 4) == 0;
    if (ReadLe32(bytes + 14) != 40) {
        NLX_LOG(NLX_LOG_ERROR, L"Bitmap header does not specify correct bitmap information size");
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    const int32_t width = static_cast<int32_t>(ReadLe32(bytes + 18));
    const int32_t storedHeight = static_cast<int32_t>(ReadLe32(bytes + 22));
    const uint16_t bits = ReadLe16(bytes + 28);
    const uint32_t compression = ReadLe32(bytes + 30);
    const uint32_t imageSize = ReadLe32(bytes + 34);
    const uint32_t colorsUsed = ReadLe32(bytes + 46);
    if (compression != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Bitmap header specifies unsupported compression: %d",
                static_cast<int32_t>(compression));
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // In a BMP a positive height means that the bottom row comes first. The sign is noted here
    // because only the absolute height is used from now on.
    const bool bottomUp = storedHeight > 0;
    // Negated in 64 bits, since the smallest 32-bit value has no positive counterpart; it becomes
    // 2147483648 and fails the size test.
    const int64_t height = storedHeight < 0 ? -static_cast<int64_t>(storedHeight) : storedHeight;
    // a negative width is as unusable as an oversized one
    if (width < 0 || width >= 32767 || height >= 32767) {
        NLX_LOG(NLX_LOG_ERROR, L"Bitmap header specifies very large image (%d x %d)", width,
                storedHeight);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    NLX_PixelFormat format = NLX_PF_NONE;
    // These formats pack their pixels just as the file does, including the blue-first byte order
    // at 24 and 32 bits, so the pixels can be copied without conversion.
    switch (bits) {
        case 1:
            format = NLX_PF_MONOCHROME_1;
            break;
        case 4:
            format = NLX_PF_PALETTIZED_RGB_4;
            break;
        case 8:
            format = NLX_PF_PALETTIZED_RGB_8;
            break;
        case 24:
            format = NLX_PF_BGR_888;
            break;
        case 32:
            format = NLX_PF_ARGB_8888;
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Bitmap header specifies unsupported bits per pixel: %d",
                    static_cast<int32_t>(bits));
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // BMP rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes and are stored in 16.
    // Using the same pitch for the picture allows a single copy of all rows.
    const int32_t pitch = GetRowPitch(width, format, 0, 4);
    // The pixels must be in the file before an image is made for them: the
    // header's sizes alone may ask for gigabytes.
    const uint64_t left = count - kHeaders;
    const uint64_t pixelBytes = static_cast<uint64_t>(pitch) * static_cast<uint64_t>(height);
    if (pixelBytes > left) {
        NLX_LOG(NLX_LOG_ERROR, L"Bitmap buffer not allocated properly: %I64d (%I64d expected)",
                static_cast<int64_t>(left), static_cast<int64_t>(pixelBytes));
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    NLX_Status status =
        Create(width, static_cast<int32_t>(height), format, pitch, nullptr, nullptr);
    if (status != 0)
        return NLX_FAIL(status);
    const uint64_t entries = static_cast<uint64_t>(GetPaletteEntryCount());
    // A table with more entries than the palette holds would be copied over the pixels behind it.
    if (entries > 0 && colorsUsed > entries) {
        Clear();
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // 64-bit sums: a huge colour count cannot wrap round to a small table
    const uint64_t paletteBytes = colorsUsed != 0 ? uint64_t{colorsUsed} * 4 : entries * 4;
    // The image size may be 0 in uncompressed files and is then not checked; otherwise table and
    // image must account for all bytes after the headers.
    if (imageSize != 0 && paletteBytes + imageSize != left) {
        NLX_LOG(NLX_LOG_ERROR,
                L"Bitmap header specifies invalid image size: %I64d (%I64d expected)",
                static_cast<int64_t>(paletteBytes + imageSize), static_cast<int64_t>(left));
        Clear();
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // The first test keeps the subtraction from wrapping. For 2 by 2 pixels of 24 bits the pitch
    // is 8, so 16 bytes must remain and the file has 70.
    if (paletteBytes > left || left - paletteBytes != pixelBytes) {
        NLX_LOG(NLX_LOG_ERROR, L"Bitmap buffer not allocated properly: %I64d (%I64d expected)",
                static_cast<int64_t>(left) - static_cast<int64_t>(paletteBytes),
                static_cast<int64_t>(pixelBytes));
        Clear();
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    const uint8_t* data = bytes + kHeaders;
    // A table shorter than the palette leaves the other entries at the zeros from Create.
    if (entries > 0)
        std::memcpy(GetPalette(), data, static_cast<size_t>(paletteBytes));
    // Moves past the table for formats without a palette too, as such a file may still declare
    // colours.
    data += paletteBytes;
    if (pixelBytes > 0)
        std::memcpy(GetPlane(0), data, static_cast<size_t>(pixelBytes));
    // Row 0 is the top row in this class, so a bottom-up file is turned over; a single row needs
    // no turning.
    if (bottomUp && height > 1) {
        status = FlipVertical();
        if (status != 0)
            return NLX_FAIL(status);
    }
    // The fourth byte of a BMP colour is reserved and commonly 0, which would read as fully
    // transparent here. It becomes 255 unless the file carries the mark, in which case a 0 is
    // meant as alpha. Entries the table did not supply turn into opaque black the same way.
    if (!makersMark) {
        uint8_t* palette = GetPalette();
        for (uint64_t i = 0; palette != nullptr && i < entries; ++i)
            if (palette[i * 4 + 3] == 0)
                palette[i * 4 + 3] = 255;
    }
    return 0;
}
