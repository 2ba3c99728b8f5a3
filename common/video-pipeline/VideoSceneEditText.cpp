// The editing scene's in-place text editor.

#include <algorithm>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

// What a group without fonts measures a text as, in native pixels.
constexpr NLX_FontSize kTextSizeWithoutFont{64, 128};
// The device draws nothing with these: it only gives the text's extent.
constexpr uint32_t kMeasureFlags = 0x10 | 0x20 | 0x40;
// Caps the measured height, not the font height. FitFontToRect stops stepping as soon as a text
// measures taller than this.
constexpr int32_t kMaxTextHeight = 1000;
// Heights beyond any font: the steps end here whatever the text does.
constexpr int32_t kMaxFitSteps = 2 * kMaxTextHeight;

NLX_VideoRect ClampInto(const NLX_VideoRect& r, const NLX_VideoRect& bounds) {
    auto clamp = [](int32_t v, int32_t low, int32_t high) {
        return std::max(low, std::min(v, high));
    };
    return {clamp(r.left, bounds.left, bounds.right), clamp(r.top, bounds.top, bounds.bottom),
            clamp(r.right, bounds.left, bounds.right), clamp(r.bottom, bounds.top, bounds.bottom)};
}

}  // namespace

// The editor object outlives an edit and is only hidden, so its visibility tells whether an edit
// is running, not its existence.
bool NLX_VideoSceneEdit::IsTextEditing() const {
    return m_editor != nullptr && m_editor->IsVisible();
}

// Creates a device font for this one call and takes the extent from a measuring DrawText. Each
// step of FitFontToRect therefore costs a font creation. The size is written only on success; on
// failure the caller's value stays as it was.
NLX_Status NLX_VideoSceneEdit::MeasureDeviceText(const NLX_SystemFont& font,
                                                 const std::wstring& text, NLX_FontSize& size) {
    if (m_sceneDevice == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The device forgets the font when it goes.
    std::unique_ptr<NLX_VideoDeviceFont> deviceFont;
    NLX_Status status = m_sceneDevice->CreateFont(font.face, font.height, deviceFont);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_VideoRect rect;
    status = m_sceneDevice->DrawText(text, rect, deviceFont.get(), NLX_Color(0), 1.0, 1.0,
                                     kMeasureFlags);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    size = {rect.right - rect.left, rect.bottom - rect.top};
    return NLX_STATUS_OK;
}

// Changes the font's height in place, one unit per step, and measures again after each. If a
// measurement fails midway, the font keeps the height reached so far.
NLX_Status NLX_VideoSceneEdit::FitFontToRect(NLX_SystemFont& font, const std::wstring& text,
                                             const NLX_VideoRect& rect) {
    // Without text there is no extent to compare, so the font stays as it came.
    if (text.empty())
        return NLX_STATUS_OK;
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    NLX_FontSize size;
    NLX_Status status = MeasureDeviceText(font, text, size);
    if (status != NLX_STATUS_OK)
        return status;
    const bool fitsFirst = size.width <= width && size.height <= height;
    const int32_t step = fitsFirst ? -1 : 1;
    for (int32_t i = 0; i < kMaxFitSteps && size.height <= kMaxTextHeight; ++i) {
        font.height += step;
        status = MeasureDeviceText(font, text, size);
        if (status != NLX_STATUS_OK)
            return status;
        if (size.height > kMaxTextHeight)
            break;
        if (step < 0 && size.width > width && size.height > height) {
            font.height += 1;
            break;
        }
        if (step > 0 && size.width < width && size.height < height) {
            font.height -= 1;
            break;
        }
    }
    return NLX_STATUS_OK;
}

// Only the area's top left corner is used; the size comes from the text itself. It is measured in
// native pixels, converted to virtual units, then to window pixels, and finally cut to the
// viewport.
NLX_VideoRect NLX_VideoSceneEdit::TextEditRect(const NLX_VideoSceneElementOverlay& element,
                                               const std::wstring& text, const NLX_Font* font) {
    const NLX_VideoOverlayObject* object = element.GetObject();
    NLX_FontSize size = kTextSizeWithoutFont;
    if (font != nullptr)
        size = font->MeasureText(text, std::nullopt, std::nullopt);
    const NLX_FontSize native = object != nullptr ? object->GetNativeResolution() : NLX_FontSize{};
    const NLX_AspectRatio& extent = GetVirtualDisplaySize();
    // A zero resolution cannot be divided by, so the measured size is then taken as virtual units
    // unchanged. Otherwise a text 192 wide at native width 1920 and virtual width 10000 becomes
    // 1000. The product is formed in 64 bits so that it cannot overflow.
    if (native.width != 0 && native.height != 0) {
        size.width = static_cast<int32_t>(int64_t{size.width} * extent.width / native.width);
        size.height = static_cast<int32_t>(int64_t{size.height} * extent.height / native.height);
    }
    const NLX_VideoRect& area = element.GetArea();
    const NLX_VideoRect rect{area.left, area.top, area.left + size.width, area.top + size.height};
    return ClampInto(VirtualToWindowRect(rect), GetVideoViewport());
}

// Opens the editor over the selected text element, and does nothing, successfully, for another
// kind of selection. EndTextEdit undoes what is set up here.
NLX_Status NLX_VideoSceneEdit::BeginTextEdit() {
    if (GetSelectionType() != NLX_OVERLAY_OBJECT_TEXT)
        return NLX_STATUS_OK;
    // Created on first use and kept for later edits.
    if (!m_editor) {
        if (!m_editorFactory || m_host == nullptr)
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        m_editor = m_editorFactory(m_host->GetWindow(), *this);
        if (!m_editor) {
            NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot create the text editor");
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        }
    }
    // front() needs a selection that is not empty, so this must stay behind the type check above.
    // The element is hidden so that its text does not show together with the editor's; EndTextEdit
    // shows it again.
    m_editedElement = m_selection.front();
    m_editedElement->SetVisible(false);
    std::wstring text;
    GetSelectedElementsText(text);

    const NLX_Font* groupFont = nullptr;
    if (m_overlayGroup != nullptr) {
        int32_t index = -1;
        GetSelectedElementsFontIndex(index);
        NLX_Font* found = nullptr;
        // An index without a font falls back to the group's default font. If that is missing too,
        // the editor's own default is used below.
        if (m_overlayGroup->GetFont(index, found) != NLX_STATUS_OK || found == nullptr)
            m_overlayGroup->GetDefaultFont(found);
        groupFont = found;
    }
    NLX_SystemFont font;
    if (groupFont != nullptr)
        font = groupFont->CreateSystemFont();
    else
        font = m_editor->GetDefaultFont();

    const NLX_VideoRect rect = TextEditRect(*m_editedElement, text, groupFont);
    // The status is dropped on purpose of continuing: when the device cannot measure, editing
    // still starts, with the font as far as it was fitted.
    FitFontToRect(font, text, rect);
    // Must come before the character width and text height are read below, as both are wanted for
    // this font.
    m_editor->SetFont(font);
    const NLX_VideoRect& viewport = GetVideoViewport();
    const int32_t average = m_editor->GetAverageCharWidth();
    // Room for at least five average characters plus one spare, but no wider than the viewport.
    // With an average of 8, a rectangle 30 wide gives 40 + 8 = 48, and one 200 wide gives 208.
    const int32_t width = std::min(std::max(rect.right - rect.left, 5 * average) + average,
                                   viewport.right - viewport.left);
    const int32_t height = std::max(rect.bottom - rect.top, m_editor->GetTextHeight());
    m_editor->SetText(text);
    m_editor->SetGeometry({rect.left, rect.top, rect.left + width, rect.top + height});
    m_editor->SelectAll();
    // Shown last, with text, place and selection already set. From here on IsTextEditing is true.
    m_editor->Show();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::EndTextEdit(bool commit) {
    // Hiding the editor moves the focus, and a focus loss ends editing: only
    // the first call counts.
    if (!IsTextEditing() || m_endingEdit)
        return NLX_STATUS_OK;
    m_endingEdit = true;
    // Focus and text are read before Hide, because hiding moves the focus.
    const bool hadFocus = m_editor->HasFocus();
    const std::wstring text = m_editor->GetText();
    m_editor->Hide();
    // The focus goes back to the host window only if the editor still had it. When the user has
    // already moved it elsewhere, it stays there.
    if (hadFocus && m_host != nullptr)
        if (NLX_UIServices* services = NLX_GetUIServices())
            services->SetFocus(m_host->GetWindow());
    if (m_editedElement != nullptr)
        m_editedElement->SetVisible(true);
    m_editedElement = nullptr;
    m_endingEdit = false;
    // The text goes to the current selection, not through m_editedElement, which is already null
    // here. The guard is cleared before, so it does not stay set if this call fails.
    if (commit)
        return SetSelectedElementsText(text);
    Invalidate();
    return NLX_STATUS_OK;
}
