#pragma once
// Everything a device draws over its video: the overlay objects, the bitmap
// fonts their texts use, the named images they can show and the font scale
// that follows the video resolution. Older image and text-pan objects are
// turned into text objects when read.

#include <cstdint>
#include <memory>
#include <string>

#include "deviceprops/DevicePropertiesBase.h"
#include "video/VideoOverlayObject.h"

class NLX_DevicePropertiesVideoOverlay : public NLX_DevicePropertiesBase {
  public:
    using Objects = std::deque<std::unique_ptr<NLX_VideoOverlayObject>>;

    NLX_DevicePropertiesVideoOverlay() = default;
    NLX_DevicePropertiesVideoOverlay(const NLX_DevicePropertiesVideoOverlay& other);
    NLX_DevicePropertiesVideoOverlay& operator=(const NLX_DevicePropertiesVideoOverlay& other);
    ~NLX_DevicePropertiesVideoOverlay() override;

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    bool IsModified(bool recursive) const override;
    void SetCameraType(uint32_t type) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override {
        return {L"VideoOverlay", L"Video Overlay"};
    }

    int32_t GetDefaultFontPointSize() const { return m_defaultPointSize; }
    bool IsHd() const { return m_hd; }
    int32_t GetBaseFontScale() const { return m_baseFontScale; }
    void SetBaseFontScale(int32_t scale) { m_baseFontScale = scale; }
    int32_t GetEffectiveFontScale() const { return m_effectiveFontScale; }
    // Also derives the overlay frame's height from the code.
    void UpdateFontSizeForResolution(int32_t resolution);
    // The coordinate frame of the overlay objects, 10000 x 10000 at first;
    // the video output sets it from the stream's display shape.
    int32_t GetFrameWidth() const { return m_frameWidth; }
    int32_t GetFrameHeight() const { return m_frameHeight; }
    void SetFrameSize(int32_t width, int32_t height);

    // Ownership passes to the group; the remove operations delete the item
    // and null the caller's pointer.
    NLX_Status AddFont(std::unique_ptr<NLX_Font> font);
    NLX_Status GetFont(int32_t index, NLX_Font*& font) const;
    NLX_Status GetDefaultFont(NLX_Font*& font);
    NLX_Status RemoveFont(NLX_Font*& font);
    int32_t CountTextObjectsUsingFont(int32_t index) const;
    const NLX_FontList& GetFonts() const { return m_fonts; }

    NLX_Status SetImage(std::unique_ptr<NLX_Image> image, const std::wstring& name);
    NLX_Status RemoveImage(NLX_Image*& image);
    NLX_Status ReleaseObjectImage(const NLX_VideoOverlayObject& object);
    const NLX_ImageMap& GetImages() const { return m_images; }

    NLX_Status AddObject(std::unique_ptr<NLX_VideoOverlayObject> object);
    NLX_Status RemoveObject(NLX_VideoOverlayObject*& object);
    NLX_VideoOverlayObject* GetObject(uint32_t index) const;
    int32_t IndexOfObject(const NLX_VideoOverlayObject* object) const;
    NLX_VideoOverlayObject* GetObjectForDeviceIndex(int32_t index);
    size_t GetObjectCount() const { return m_objects.size(); }

    void Clear();
    void AttachFonts(bool keepModified);
    void AttachImages(bool keepModified);
    NLX_Status ReadImageList(NLX_XmlReader& reader, NLX_Token& start);
    NLX_Status WriteImageList(NLX_XmlWriter& writer);

  private:
    NLX_Status ReadContent(NLX_XmlReader& reader, NLX_Token& start);
    NLX_Status ReadLegacyImage(NLX_XmlReader& reader, NLX_Token& token);
    NLX_Status ReadLegacyTextPan(NLX_XmlReader& reader, NLX_Token& token);
    template <class F>
    void ForEachText(F f) const;

    int32_t m_defaultPointSize = 16;
    bool m_hd = false;
    NLX_FontList m_fonts;
    NLX_ImageMap m_images;
    Objects m_objects;
    int32_t m_baseFontScale = 10000;
    int32_t m_effectiveFontScale = 10000;
    int32_t m_frameWidth = 10000;
    int32_t m_frameHeight = 10000;
};
