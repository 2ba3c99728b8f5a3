#pragma once
// The program's own picture in memory: size, pixel format with up to three
// planes, an optional palette and the pixels, with per-pixel access in every
// format, RGB/YUV conversion, filling, copying, a smoothing stretch and an
// XML form. NLX_Bitmap adds reading of Windows BMP files.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Buffer.h"
#include "core/Color.h"
#include "core/Lock.h"
#include "core/Status.h"
#include "video/PixelFormat.h"
#include "xml/Token.h"

struct NLX_ImageRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;  // exclusive
    int32_t bottom = 0;
};

// Y, U (blue difference), V (red difference) of a colour, BT.709 in 1/1024.
struct NLX_Yuv {
    uint8_t y = 0;
    uint8_t u = 0;
    uint8_t v = 0;
};
NLX_Yuv NLX_RgbToYuv(const NLX_Color& color);
NLX_Color NLX_YuvToRgb(uint8_t y, uint8_t u, uint8_t v, uint8_t alpha);

inline constexpr int NLX_IMAGE_PLANES = 3;

class NLX_Image {
  public:
    NLX_Image();
    NLX_Image(const NLX_Image&) = delete;
    NLX_Image& operator=(const NLX_Image&) = delete;
    virtual ~NLX_Image();

    virtual NLX_Status Clear();
    virtual NLX_Status CopyFrom(const NLX_Image& other);
    // A new image of the same class, or null.
    virtual std::unique_ptr<NLX_Image> Clone() const;
    // A pitch of 0 takes the computed row pitch. Given data or palette
    // memory is referred to, not copied: the image must not outlive it.
    virtual NLX_Status Create(int32_t width, int32_t height, NLX_PixelFormat format, int32_t pitch,
                              uint8_t* data, uint8_t* palette);
    // Reads and writes the caller's planes from now on.
    virtual NLX_Status Attach(int32_t width, int32_t height, NLX_PixelFormat format,
                              const int32_t* pitches, uint8_t* const* planes);
    // The reader is past the start tag of the element (the start token).
    virtual NLX_Status ReadXml(NLX_XmlReader& reader, const NLX_Token& start);
    virtual NLX_Status WriteXml(NLX_XmlWriter& writer) const;

    NLX_Lock& GetLock() const { return m_lock; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    NLX_PixelFormat GetPixelFormat() const { return m_format; }
    // -1 for a plane that does not exist.
    int32_t GetPitch(int plane) const;
    uint8_t* GetPlane(int plane) const;
    uint8_t* GetPalette() const;
    int32_t GetPaletteEntryCount() const { return PaletteEntries(m_format); }
    int32_t GetPaletteSize() const { return PaletteEntries(m_format) * 4; }
    bool HasOwnStorage() const { return m_storage.GetData() != nullptr; }
    // Palette part and planes of the own storage.
    uint64_t GetStorageSize() const;

    static int32_t PaletteEntries(NLX_PixelFormat format);
    // Bytes of one row of the plane, rounded up to the alignment when one
    // is given; 0 (200 traced) for a plane the format does not have.
    static int32_t GetRowPitch(int32_t width, NLX_PixelFormat format, int plane, int32_t alignment);

    void SetPaletteEntry(int32_t index, const NLX_Color& color);
    NLX_Color GetPaletteEntry(int32_t index) const;
    int32_t FindPaletteEntry(const NLX_Color& color) const;

    // Coordinates are clamped into the image.
    NLX_Color GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, const NLX_Color& color);
    void FillRect(const NLX_ImageRect& rect, const NLX_Color& color);
    void Fill(const NLX_Color& color) { FillRect({0, 0, m_width, m_height}, color); }
    // Replaces the pixels under the source; alpha 0..255 scales its alpha.
    void Blit(int32_t x, int32_t y, const NLX_Image& source, uint32_t alpha);
    void StretchBlit(int32_t x, int32_t y, int32_t width, int32_t height, const NLX_Image& source,
                     int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                     uint32_t alpha);
    NLX_Status FlipVertical();

  protected:
    NLX_Status ReadImageElement(NLX_XmlReader& reader);
    NLX_Status WriteImageElement(NLX_XmlWriter& writer) const;

  private:
    bool IsEmpty() const;
    void Clamp(int32_t& x, int32_t& y) const;
    uint64_t PlaneBytes(int plane) const;
    void SetYuvPixel(int32_t x, int32_t y, const NLX_Yuv& yuv, uint8_t alpha);
    NLX_Color PaletteColorOf(const uint8_t* palette, int32_t entries, int32_t index) const;
    NLX_Color SampleSmoothed(const NLX_Image& source, int32_t cx, int32_t cy, int32_t w,
                             int32_t h) const;
    NLX_Status StoreScan(const NLX_Token& token, const std::string& palette, int32_t& scans,
                         int32_t& scanBytes);

    mutable NLX_Lock m_lock;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_pitch[NLX_IMAGE_PLANES] = {0, 0, 0};
    NLX_PixelFormat m_format = NLX_PF_NONE;
    NLX_BufferFixed m_storage;
    uint8_t* m_planes[NLX_IMAGE_PLANES] = {nullptr, nullptr, nullptr};
    NLX_BufferFixed m_paletteStorage;
};

class NLX_Bitmap : public NLX_Image {
  public:
    NLX_Bitmap() = default;
    ~NLX_Bitmap() override = default;

    std::unique_ptr<NLX_Image> Clone() const override;
    // The reader is past the start tag of "bitmap".
    NLX_Status ReadXml(NLX_XmlReader& reader, const NLX_Token& start) override;
    NLX_Status WriteXml(NLX_XmlWriter& writer) const override;

    // A whole BMP file (1, 4, 8, 24 or 32 bits, uncompressed).
    NLX_Status ReadBmp(NLX_Buffer& buffer);
    NLX_Status ReadBmp(std::wstring_view path);
    NLX_Status ReadBmp(const uint8_t* bytes, size_t count);
};
