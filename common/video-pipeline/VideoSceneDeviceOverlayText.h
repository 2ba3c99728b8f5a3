#pragma once
// A named line of text drawn with a device font: the scene's status texts
// and the texts that components show. The area is in virtual display units;
// the font height is in a 720 x 480 frame and scales with the viewport.

#include <memory>
#include <string>

#include "core/Lock.h"
#include "video-pipeline/VideoComponent.h"
#include "video-pipeline/VideoSceneElement.h"

class NLX_VideoSceneDeviceOverlayText : public NLX_VideoSceneElement, public NLX_VideoStatusText {
  public:
    explicit NLX_VideoSceneDeviceOverlayText(std::wstring name) : m_name(std::move(name)) {}
    ~NLX_VideoSceneDeviceOverlayText() override;

    const std::wstring& GetName() const { return m_name; }
    void SetText(const std::wstring& text) override;
    void SetColor(NLX_Color color) override;
    void SetFontHeight(int32_t height) override;
    void SetArea(const NLX_VideoRect& area) override { NLX_VideoSceneElement::SetArea(area); }
    void SetVisible(bool visible) override { NLX_VideoSceneElement::SetVisible(visible); }
    NLX_Status UpdateLayout() override;
    NLX_Status SetViewport(const NLX_VideoRect& viewport) override;
    NLX_Status Render(const NLX_SceneRenderArgs& args) override;

    // The font goes with the device; the next draw makes a new one.
    void DropFont();
    std::wstring GetText();
    NLX_Color GetColor();
    // In back-buffer pixels, after the last layout.
    NLX_VideoRect GetTextRect();
    bool IsStatusText() const { return m_statusText; }
    void MarkStatusText() { m_statusText = true; }

  private:
    NLX_Status MakeFont(NLX_VideoDevice& device);
    void Layout(NLX_VideoDevice& device, double sx, double sy, double fx, double fy);

    const std::wstring m_name;
    std::wstring m_text;
    NLX_Color m_color = NLX_Color::FromStandardIndex(16);
    int32_t m_fontHeight = 36;
    std::unique_ptr<NLX_VideoDeviceFont> m_font;
    NLX_VideoDevice* m_fontDevice = nullptr;
    bool m_recreateFont = false;
    bool m_layoutNeeded = false;
    NLX_VideoRect m_textRect;
    NLX_Lock m_lock;
    bool m_statusText = false;
};
