#pragma once
// The single-channel scene of the controller's video window, with in-place
// editing of the device's overlay objects: selection by mouse and keyboard,
// dragging with snapping to other objects or to the guide grid, adding and
// deleting, the context menu; and the grid, the pan/tilt cross and the zoom
// bar when not editing. Every change goes straight to the overlay objects of
// the camera's configuration.
//
// Everything here runs on the video window's thread. The lists are changed
// under the scene's lock, since a render may run elsewhere.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "video-pipeline/SelectionVisitor.h"
#include "video-pipeline/TextEditor.h"
#include "video-pipeline/VideoSceneGrid.h"
#include "video-pipeline/VideoScenePtzIndicator.h"
#include "video-pipeline/VideoSceneSingleChannel.h"
#include "video-pipeline/VideoSceneZoomControl.h"

class NLX_DevicePropertiesVideo;
class NLX_DevicePropertiesVideoOverlay;

// Key flags of the mouse operations (the video window converts the
// system's), and the buttons.
inline constexpr uint32_t NLX_EDIT_KEY_CONTROL = 1;
inline constexpr uint32_t NLX_EDIT_KEY_SHIFT = 2;
inline constexpr uint32_t NLX_EDIT_KEY_LBUTTON = 4;
inline constexpr uint32_t NLX_EDIT_KEY_RBUTTON = 8;
inline constexpr uint32_t NLX_EDIT_KEY_MBUTTON = 16;
inline constexpr int32_t NLX_EDIT_BUTTON_LEFT = 0;
inline constexpr int32_t NLX_EDIT_BUTTON_RIGHT = 1;
inline constexpr int32_t NLX_EDIT_BUTTON_MIDDLE = 2;

// HitTest's answers besides an overlay index.
inline constexpr int32_t NLX_HIT_NOTHING = -1;
inline constexpr int32_t NLX_HIT_ZOOM = -2;

// The overlay context menu and its submenus.
inline constexpr int32_t NLX_MENU_OVERLAY = 165;
inline constexpr int32_t NLX_MENU_OVERLAY_MIXED = 0;
inline constexpr int32_t NLX_MENU_OVERLAY_TEXT = 1;
inline constexpr int32_t NLX_MENU_OVERLAY_BITMAP = 2;

// The default text of a new text overlay.
inline constexpr int32_t NLX_STRING_NEW_OVERLAY_TEXT = 205;

struct NLX_SelectionDetails {
    int32_t count = 0;
    bool hasText = false;
    bool hasPicture = false;  // a text object showing one of the group's images
    bool uniform = true;
};

class NLX_VideoSceneEdit : public NLX_VideoSceneSingleChannel {
  public:
    static constexpr int32_t kSnapThreshold = 150;

    NLX_VideoSceneEdit();
    ~NLX_VideoSceneEdit() override;

    void SetEditMode(bool edit) override;
    NLX_Status Init(const NLX_AspectRatio& virtualSize, const NLX_VideoFormatInfo& format,
                    NLX_VideoDevice* device) override;
    NLX_Status SetViewport(const NLX_VideoRect& viewport) override;
    void OnHostResize(NLX_VideoDevice* device, int32_t width, int32_t height) override;
    NLX_Status RenderVideo(const NLX_SceneRenderArgs& args) override;
    // Rebuilds the overlay elements from the camera's overlay group.
    NLX_Status SetCamera(NLX_Camera* camera) override;

    // Window pixels; with cycle, a click walks down a stack of objects.
    int32_t HitTest(int32_t x, int32_t y, bool cycle);
    // Mode 0 none, 1 to the other objects, 2 to the grid lines; both in
    // virtual units.
    void SnapToGuides(int32_t mode, NLX_VideoRect& rect, NLX_VideoPoint& delta);

    // Window pixels and the key flags above.
    void OnButtonDown(int32_t button, uint32_t keys, int32_t x, int32_t y);
    void OnButtonUp(int32_t button, uint32_t keys, int32_t x, int32_t y);
    void OnMouseMove(uint32_t keys, int32_t x, int32_t y);
    void OnButtonDoubleClick(int32_t button, uint32_t keys, int32_t x, int32_t y);
    // Tab, Escape, Delete and F2 (virtual keys); Shift in the key flags
    // turns Tab backwards. False for a key the scene does not use.
    bool OnKeyDown(uint32_t virtualKey, uint32_t keys = 0);
    // The window lost the mouse.
    void CancelDrag();
    // Desktop pixels; (-1, -1) opens it at the video's top-left corner.
    NLX_Status ShowContextMenu(int32_t x, int32_t y, NLX_WindowHandle owner);

    NLX_Status SelectElement(NLX_VideoSceneElementOverlay* element, bool on);
    void ClearSelection();
    // 201 without overlay elements.
    NLX_Status SelectNext(bool forward);

    // The object goes to the overlay group; the element shows it.
    NLX_Status AddOverlayObject(std::unique_ptr<NLX_VideoOverlayObject> object,
                                NLX_VideoSceneElementOverlay*& element);
    NLX_Status AddTextOverlay(NLX_VideoSceneElementOverlay*& element);
    NLX_Status DeleteSelected();
    NLX_Status DeleteAllElements();
    // 200 when the element is not listed; the element is destroyed and null.
    NLX_Status RemoveElement(NLX_VideoSceneElementOverlay*& element);

    void ShowGrid(bool visible, bool invalidate);
    void SetGridLineCounts(int32_t vertical, int32_t horizontal, bool invalidate);
    void SetGridMargins(int32_t horizontal1, int32_t vertical1, int32_t horizontal2,
                        int32_t vertical2, bool invalidate);
    // Modes 0..2; another is logged and ignored.
    void SetBorderMode(int32_t mode, bool invalidate);

    void GetSelectionDetails(NLX_SelectionDetails& details);
    // 0 text, 1 image, -1 for an empty or mixed selection.
    int32_t GetSelectionType();
    bool IsSelectionAllText() { return GetSelectionType() == NLX_OVERLAY_OBJECT_TEXT; }
    bool IsSelectionAllImage() { return GetSelectionType() == NLX_OVERLAY_OBJECT_IMAGE; }
    bool IsSelectionUniform() { return GetSelectionType() >= 0; }

    const std::vector<NLX_VideoSceneElementOverlay*>& GetSelection() const { return m_selection; }
    NLX_DevicePropertiesVideoOverlay* GetOverlayGroup() const { return m_overlayGroup; }
    NLX_VideoSceneGrid& GetGrid() { return m_grid; }
    NLX_VideoScenePtzIndicator& GetPtzIndicator() { return m_ptz; }
    NLX_VideoSceneZoomControl& GetZoomControl() { return m_zoom; }
    const NLX_VideoRect& GetDragBox() const { return m_dragBox; }
    bool IsZoomDragged() const { return m_zoom.IsSelected(); }

    // The selection in order; see SelectionVisitor.h.
    void VisitSelection(NLX_SelectionVisitor& visitor);

    // The properties of every selected object at once. "Text" operations
    // pass image objects over. A get gives the common value, or the mixed
    // value named at it when the objects differ; with nothing selected it
    // leaves the output alone unless it names a start value.
    NLX_Status SetSelectedElementsPredefinedText(const std::vector<int32_t>& labels);
    NLX_Status AppendSelectedElementsPredefinedText(const std::vector<int32_t>& labels);
    NLX_Status SetSelectedElementsText(const std::wstring& text);
    NLX_Status GetSelectedElementsText(std::wstring& text);  // mixed: empty
    NLX_Status SetSelectedElementsFontIndex(int32_t index);
    NLX_Status GetSelectedElementsFontIndex(int32_t& index);  // from -1; mixed: -1
    // Fonts are shared: every element is laid out again.
    NLX_Status SetSelectedElementsFontSpacing(int32_t spacing);
    NLX_Status GetSelectedElementsFontSpacing(int32_t& spacing);  // from 0; mixed: 0
    // Types 0..2 (text, background, border) on texts, 3 (the colour key) on
    // images; another pairing ends the visit with 201, and the objects
    // visited before keep their new colour.
    NLX_Status SetSelectedElementsColor(NLX_Color color, int32_t colorType);
    NLX_Status GetSelectedElementsColor(NLX_Color& color, int32_t colorType);  // mixed: black
    NLX_Status SetSelectedElementsColorAlpha(uint32_t alpha, int32_t colorType);
    NLX_Status GetSelectedElementsColorAlpha(int32_t& alpha, int32_t colorType);  // mixed: 256
    NLX_Status SetSelectedElementsNativeResolution(const NLX_FontSize& size);
    NLX_Status GetSelectedElementsNativeResolution(NLX_FontSize& size);  // mixed: 0 x 0
    NLX_Status SetSelectedElementsFitToVideoWidth(bool on);
    NLX_Status GetSelectedElementsFitToVideoWidth(bool& on);  // mixed: false
    NLX_Status SetSelectedElementsAutoSizeAlignment(NLX_VideoOverlayAlign alignment);
    NLX_Status GetSelectedElementsAutoSizeAlignment(int32_t& alignment);  // mixed: -1
    NLX_Status SetSelectedElementsAlphaMultiplier(uint32_t alpha);
    NLX_Status GetSelectedElementsAlphaMultiplier(uint32_t& alpha);  // mixed: 256
    NLX_Status SetSelectedElementsImageIndex(const std::wstring& imageName);
    NLX_Status GetSelectedElementsImageIndex(std::wstring& imageName);  // mixed: empty
    NLX_Status SetSelectedElementsUpdateLocked(bool on);

    // The overlay group's fonts and images; failures are logged and
    // returned.
    int32_t GetFontCount();
    int32_t GetImageCount();
    NLX_Status AddFont(const NLX_SystemFont& description);
    NLX_Status ReplaceFont(int32_t index, const NLX_SystemFont& description);
    NLX_Status DeleteFont(int32_t index);
    bool IsFontUsed(int32_t index);
    NLX_Status GetFontDescription(int32_t index, NLX_SystemFont& description);
    NLX_Status DeleteAllFonts();
    NLX_Status DeleteAllImages();
    NLX_Status AddImage(const NLX_Image& picture, const std::wstring& imageName);
    NLX_Status AddBitmapOverlay(const NLX_Image& picture, const std::wstring& imageName,
                                NLX_VideoSceneElementOverlay*& element);

    // In-place text editing over the first selected text object.
    void SetTextEditorFactory(NLX_TextEditorFactory factory) {
        m_editorFactory = std::move(factory);
    }
    NLX_Status BeginTextEdit();
    NLX_Status EndTextEdit(bool commit);
    bool IsTextEditing() const;
    NLX_TextEditor* GetTextEditor() const { return m_editor.get(); }
    NLX_VideoSceneElementOverlay* GetEditedElement() const { return m_editedElement; }
    // Steps the font's height until the text just fits the rectangle
    // (window pixels), measuring with the device's fonts.
    NLX_Status FitFontToRect(NLX_SystemFont& font, const std::wstring& text,
                             const NLX_VideoRect& rect);
    // The device the scene shows, or null.
    NLX_Camera* GetCamera() const { return m_camera; }

  protected:
    NLX_DevicePropertiesVideo* GetVideoProperties() const { return m_videoProperties; }
    // The native resolution of new objects: by the camera model.
    int32_t NativeFormatCode() const;

  private:
    bool ContainsPoint(const NLX_VideoRect& area, const NLX_VideoPoint& point) const;
    bool InZoomControl(int32_t x, int32_t y) const;
    int32_t IndexOf(const NLX_VideoSceneElementOverlay* element) const;
    // True when the state changed.
    bool SetSelected(NLX_VideoSceneElementOverlay& element, bool on);
    void LockSelectionUpdates(bool locked);
    void DestroyOverlayElements();
    NLX_Status BindCamera(NLX_Camera* camera);
    void SnapToObjects(NLX_VideoRect& rect, NLX_VideoPoint& delta);
    void SnapToGrid(NLX_VideoRect& rect, NLX_VideoPoint& delta);
    void DragSelection(uint32_t keys, int32_t x, int32_t y);
    // Limits the move so that the drag box stays inside the video frame.
    void KeepInFrame(NLX_VideoPoint& delta);
    void AutoSizeSelection();
    NLX_Status MeasureDeviceText(const NLX_SystemFont& font, const std::wstring& text,
                                 NLX_FontSize& size);
    NLX_VideoRect TextEditRect(const NLX_VideoSceneElementOverlay& element,
                               const std::wstring& text, const NLX_Font* font);

    std::vector<NLX_VideoSceneElementOverlay*> m_selection;
    NLX_DevicePropertiesVideo* m_videoProperties = nullptr;
    NLX_DevicePropertiesVideoOverlay* m_overlayGroup = nullptr;
    NLX_VideoPoint m_mouseDown;        // virtual units
    NLX_VideoPoint m_mouseDownWindow;  // window pixels, for the drag threshold
    bool m_moved = false;
    NLX_VideoRect m_dragBox;
    NLX_VideoSceneGrid m_grid;
    NLX_VideoScenePtzIndicator m_ptz;
    NLX_VideoSceneZoomControl m_zoom;
    NLX_VideoSceneElementOverlay* m_editedElement = nullptr;
    NLX_TextEditorFactory m_editorFactory;
    std::unique_ptr<NLX_TextEditor> m_editor;
    bool m_endingEdit = false;
};
