#pragma once
// One overlay object of the device configuration on screen. The element's
// area is in virtual display units, the object's in object units (10000 across
// the frame, its native aspect down); each area follows the other. The
// object's rendering is kept in a texture of its natural size.

#include <memory>

#include "video-pipeline/VideoSceneElement.h"
#include "video/VideoOverlayObject.h"

class NLX_VideoSceneElementOverlay : public NLX_VideoSceneElement {
  public:
    // The object belongs to the overlay group.
    explicit NLX_VideoSceneElementOverlay(NLX_VideoOverlayObject* object) : m_object(object) {}
    ~NLX_VideoSceneElementOverlay() override;

    bool NeedsRedraw() const override;
    void SetArea(const NLX_VideoRect& area) override;
    // Auto-size: the object's natural size by its alignment, kept inside the
    // frame.
    NLX_Status UpdateLayout() override;
    NLX_Status SetNativeResolution(int32_t width, int32_t height) override;
    NLX_Status Init(const NLX_AspectRatio& virtualSize, const NLX_VideoFormatInfo& format,
                    NLX_VideoDevice* device) override;
    NLX_Status Render(const NLX_SceneRenderArgs& args) override;
    // True when the object changed for the parameters.
    virtual bool UpdateContent(const NLX_VideoOverlayParameters& parameters);

    NLX_VideoOverlayObject* GetObject() const { return m_object; }
    void ForgetObject() { m_object = nullptr; }
    NLX_Texture* GetTexture() const { return m_texture.get(); }

  private:
    void AreaFromObject();
    void WriteObjectArea(const NLX_OverlayArea& area);
    NLX_Status Rebuild(NLX_VideoDevice& device);

    NLX_VideoOverlayObject* m_object;
    std::unique_ptr<NLX_Texture> m_texture;
    NLX_VideoDevice* m_textureDevice = nullptr;
    NLX_FontSize m_textureSize;
};
