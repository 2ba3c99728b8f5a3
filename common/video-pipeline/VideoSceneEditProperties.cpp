// The editing scene's operations on the properties of the selection and on
// the overlay group's fonts and images.

#include <functional>
#include <new>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

using Context = NLX_SelectionContext;

// A visitor made of functions; an empty one is not called.
class Visitor : public NLX_SelectionVisitor {
  public:
    // Called for each visited object before its typed handler, whatever the object's type. A
    // property that texts and images share needs only this one.
    std::function<void(Context&, NLX_VideoOverlayObject&)> any;
    // Called for text objects only. An operation that fills in just this handler passes selected
    // images over without an error.
    std::function<void(Context&, NLX_VideoOverlayObjectText&)> text;
    std::function<void(Context&, NLX_VideoOverlayObjectImage&)> image;

    void VisitAny(Context& c, NLX_VideoOverlayObject& o) override {
        if (any)
            any(c, o);
    }
    void VisitText(Context& c, NLX_VideoOverlayObjectText& o) override {
        if (text)
            text(c, o);
    }
    void VisitImage(Context& c, NLX_VideoOverlayObjectImage& o) override {
        if (image)
            image(c, o);
    }
};

// The common value of the visited objects: the first sets it, the first
// that differs replaces it by the mixed value and ends the visit.
template <class T>
class Common {
  public:
    // Keeps a reference to the caller's variable and writes nothing yet. If no object is ever
    // taken, the caller's value stays as it was, so a getter that needs a defined start value must
    // set it first.
    Common(T& out, T mixed) : m_out(out), m_mixed(std::move(mixed)) {}
    void Take(Context& context, const T& value) {
        if (m_first) {
            m_out = value;
            m_first = false;
        } else if (!(value == m_out)) {
            // With mixed value -1 and objects holding 2, 2 and 5, the first sets 2, the second
            // agrees and the third puts -1 in its place. The result is settled then, so the rest
            // of the selection is not visited.
            m_out = m_mixed;
            context.goOn = false;
        }
    }

  private:
    T& m_out;
    T m_mixed;
    bool m_first = true;
};

// An unknown type gives colour 0 and no error. Setters therefore can't detect a bad type here and
// rely on the answer of SetTextColor.
NLX_Color TextColor(const NLX_VideoOverlayObjectText& text, int32_t type) {
    switch (type) {
        case 0:
            return text.GetForeColor();
        case 1:
            return text.GetBackColor();
        case 2:
            return text.GetBorderColor();
        default:
            return NLX_Color(0);
    }
}

// False means that a text has no colour of this type and that the object was left alone. The
// callers turn this into a failed status.
bool SetTextColor(NLX_VideoOverlayObjectText& text, int32_t type, NLX_Color color) {
    switch (type) {
        case 0:
            text.SetForeColor(color);
            return true;
        case 1:
            text.SetBackColor(color);
            return true;
        case 2:
            text.SetBorderColor(color);
            return true;
        default:
            return false;
    }
}

}  // namespace

// Each object gets VisitAny first and then the visit for its type. Since goOn is checked after
// both, a VisitAny that clears it also keeps the typed visit of the same object from happening.
void NLX_VideoSceneEdit::VisitSelection(NLX_SelectionVisitor& visitor) {
    // Held until the last visitor call has returned, so all handlers run under the scene's lock. A
    // handler must not wait for another thread that needs this lock.
    NLX_LockObject hold(m_sceneLock);
    // A copy: an operation may change the selection.
    const std::vector<NLX_VideoSceneElementOverlay*> selection = m_selection;
    // One context serves the whole visit, so a visitor can carry on from object to object through
    // it, and a cleared goOn is final.
    NLX_SelectionContext context;
    for (NLX_VideoSceneElementOverlay* element : selection) {
        // The copied list holds bare pointers. A visitor may select or deselect elements, but it
        // must not destroy one that is still to come, as its pointer would be used here.
        NLX_VideoOverlayObject* object = element->GetObject();
        if (object == nullptr)
            continue;
        context.element = element;
        visitor.VisitAny(context, *object);
        if (!context.goOn)
            return;
        // An object that is neither a text nor an image gets the VisitAny call alone, and still
        // counts in the index.
        if (auto* text = dynamic_cast<NLX_VideoOverlayObjectText*>(object))
            visitor.VisitText(context, *text);
        else if (auto* image = dynamic_cast<NLX_VideoOverlayObjectImage*>(object))
            visitor.VisitImage(context, *image);
        if (!context.goOn)
            return;
        // Counts the objects visited, not places in the selection: with three elements of which
        // the second has no object, the third is visited with the index one above the first's.
        ++context.index;
    }
}

// A separate pass over the selection. Setters that change a text, its font or its image call it
// after their own visit, so that sizing works with the new contents of the objects.
void NLX_VideoSceneEdit::AutoSizeSelection() {
    NLX_AutoSize autoSize;
    VisitSelection(autoSize);
}

// With no text object selected nothing changes and the result is still OK. The other setters that
// have no type to refuse behave the same way.
NLX_Status NLX_VideoSceneEdit::SetSelectedElementsPredefinedText(
    const std::vector<int32_t>& labels) {
    Visitor v;
    v.text = [&](Context&, NLX_VideoOverlayObjectText& o) {
        // A text object can show one of the group's images instead of text. The image name is
        // emptied before the keywords are set, so the object no longer names a picture.
        o.SetImageName(std::wstring());
        o.SetKeywords(labels);
    };
    VisitSelection(v);
    AutoSizeSelection();
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::AppendSelectedElementsPredefinedText(
    const std::vector<int32_t>& labels) {
    Visitor v;
    v.text = [&](Context&, NLX_VideoOverlayObjectText& o) { o.AppendKeywords(labels); };
    VisitSelection(v);
    AutoSizeSelection();
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::SetSelectedElementsText(const std::wstring& text) {
    Visitor v;
    v.text = [&](Context&, NLX_VideoOverlayObjectText& o) { o.SetText(text); };
    VisitSelection(v);
    AutoSizeSelection();
    Invalidate();
    return NLX_STATUS_OK;
}

// An empty result can mean that the texts differ or that they all share an empty text. With no
// text object selected the caller's string is not touched.
NLX_Status NLX_VideoSceneEdit::GetSelectedElementsText(std::wstring& text) {
    Common<std::wstring> common(text, std::wstring());
    Visitor v;
    v.text = [&](Context& c, NLX_VideoOverlayObjectText& o) { common.Take(c, o.GetTemplate()); };
    VisitSelection(v);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::SetSelectedElementsFontIndex(int32_t index) {
    Visitor v;
    v.text = [&](Context&, NLX_VideoOverlayObjectText& o) { o.SetFontIndex(index); };
    VisitSelection(v);
    AutoSizeSelection();
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::GetSelectedElementsFontIndex(int32_t& index) {
    // Set before the visit, so that -1 also answers a selection without texts. A caller can't tell
    // that case from differing fonts.
    index = -1;
    Common<int32_t> common(index, -1);
    Visitor v;
    v.text = [&](Context& c, NLX_VideoOverlayObjectText& o) { common.Take(c, o.GetFontIndex()); };
    VisitSelection(v);
    return NLX_STATUS_OK;
}

// The spacing belongs to the font and not to the overlay object, so unselected texts that use the
// same font change too. Two selected texts with one font just set the same value twice.
NLX_Status NLX_VideoSceneEdit::SetSelectedElementsFontSpacing(int32_t spacing) {
    if (m_overlayGroup == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    Visitor v;
    v.text = [&](Context&, NLX_VideoOverlayObjectText& o) {
        NLX_Font* font = nullptr;
        if (m_overlayGroup->GetFont(o.GetFontIndex(), font) == NLX_STATUS_OK && font != nullptr)
            font->SetCharSpacing(spacing);
    };
    VisitSelection(v);
    // The visit changed fonts and no property of an overlay object, so the modification is passed
    // to the group here.
    m_overlayGroup->MergeModified(true);
    {
        NLX_LockObject hold(m_sceneLock);
        // Runs over all elements and not just the selection, because an unselected text may share
        // a font whose spacing has just changed.
        for (auto& overlay : m_overlays) overlay->UpdateLayout();
    }
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::GetSelectedElementsFontSpacing(int32_t& spacing) {
    spacing = 0;
    // Unlike the setter, a missing overlay group is no failure here: the caller gets OK and the 0
    // set above.
    if (m_overlayGroup == nullptr)
        return NLX_STATUS_OK;
    Common<int32_t> common(spacing, 0);
    Visitor v;
    v.text = [&](Context& c, NLX_VideoOverlayObjectText& o) {
        NLX_Font* font = nullptr;
        // A text whose font can't be found takes no part in the comparison. Spacings of 2, no
        // font, 2 therefore still give 2 and not the mixed value.
        if (m_overlayGroup->GetFont(o.GetFontIndex(), font) == NLX_STATUS_OK && font != nullptr)
            common.Take(c, font->GetCharSpacing());
    };
    VisitSelection(v);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::SetSelectedElementsColor(NLX_Color color, int32_t colorType) {
    NLX_Status status = NLX_STATUS_OK;
    // Visitor handlers return nothing, so the refusal leaves through the captured status while
    // goOn stops the visit. For type 1 with a text and then an image selected, the text gets its
    // background, the image refuses, and the call ends with NLX_STATUS_INVALID_CALL.
    auto refuse = [&](Context& c) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - Colour type %d does not fit the object", colorType);
        status = NLX_STATUS_INVALID_CALL;
        c.goOn = false;
    };
    Visitor v;
    v.text = [&](Context& c, NLX_VideoOverlayObjectText& o) {
        if (!SetTextColor(o, colorType, color))
            refuse(c);
    };
    v.image = [&](Context& c, NLX_VideoOverlayObjectImage& o) {
        if (colorType == 3)
            o.SetColorKey(color);
        else
            refuse(c);
    };
    VisitSelection(v);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    Invalidate();
    return NLX_STATUS_OK;
}

// Nothing is refused here, unlike in the setter. An object without a colour of this type enters
// the comparison as colour 0, so type 0 on a red text and an image finds red and then 0, and
// reports the mixed black.
NLX_Status NLX_VideoSceneEdit::GetSelectedElementsColor(NLX_Color& color, int32_t colorType) {
    Common<NLX_Color> common(color, NLX_Color::FromChannels(0, 0, 0, 255));
    Visitor v;
    v.text = [&](Context& c, NLX_VideoOverlayObjectText& o) {
        common.Take(c, TextColor(o, colorType));
    };
    v.image = [&](Context& c, NLX_VideoOverlayObjectImage& o) {
        common.Take(c, colorType == 3 ? o.GetColorKey() : NLX_Color(0));
    };
    VisitSelection(v);
    return NLX_STATUS_OK;
}

// Only texts are handled: images are passed over even for type 3, while a text answers type 3 with
// a failure.
NLX_Status NLX_VideoSceneEdit::SetSelectedElementsColorAlpha(uint32_t alpha, int32_t colorType) {
    NLX_Status status = NLX_STATUS_OK;
    Visitor v;
    v.text = [&](Context& c, NLX_VideoOverlayObjectText& o) {
        // The whole colour is read, given the new alpha and written back, which keeps its other
        // channels. For an unknown type the 0 read here is dropped, since SetTextColor refuses it.
        NLX_Color color = TextColor(o, colorType);
        color.SetAlpha(alpha);
        if (SetTextColor(o, colorType, color))
            return;
        NLX_LOG(NLX_LOG_ERROR, L"Scene - Colour type %d has no alpha to set", colorType);
        status = NLX_STATUS_INVALID_CALL;
        c.goOn = false;
    };
    VisitSelection(v);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::GetSelectedElementsColorAlpha(int32_t& alpha, int32_t colorType) {
    // 256 is one more than an 8-bit channel can hold, so a mixed answer can't be taken for a real
    // alpha.
    Common<int32_t> common(alpha, 256);
    Visitor v;
    v.text = [&](Context& c, NLX_VideoOverlayObjectText& o) {
        common.Take(c, static_cast<int32_t>(TextColor(o, colorType).GetAlpha()));
    };
    VisitSelection(v);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::SetSelectedElementsNativeResolution(const NLX_FontSize& size) {
    Visitor v;
    v.any = [&](Context& c, NLX_VideoOverlayObject&) {
        // Set through the scene's element, whereas the getter below reads the value from the
        // overlay object.
        c.element->SetNativeResolution(size.width, size.height);
    };
    VisitSelection(v);
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::GetSelectedElementsNativeResolution(NLX_FontSize& size) {
    Common<NLX_FontSize> common(size, NLX_FontSize{0, 0});
    Visitor v;
    v.any = [&](Context& c, NLX_VideoOverlayObject& o) { common.Take(c, o.GetNativeResolution()); };
    VisitSelection(v);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::SetSelectedElementsFitToVideoWidth(bool on) {
    Visitor v;
    v.any = [&](Context& c, NLX_VideoOverlayObject& o) {
        o.SetFullWidth(on);
        // The layout has to follow the flag, since it is the element that must take up the
        // object's new setting. The alignment setter keeps the same order.
        c.element->UpdateLayout();
    };
    VisitSelection(v);
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::GetSelectedElementsFitToVideoWidth(bool& on) {
    Common<bool> common(on, false);
    Visitor v;
    v.any = [&](Context& c, NLX_VideoOverlayObject& o) { common.Take(c, o.IsFullWidth()); };
    VisitSelection(v);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::SetSelectedElementsAutoSizeAlignment(
    NLX_VideoOverlayAlign alignment) {
    Visitor v;
    v.any = [&](Context& c, NLX_VideoOverlayObject& o) {
        o.SetAutoSizeAlign(alignment);
        c.element->UpdateLayout();
    };
    VisitSelection(v);
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::GetSelectedElementsAutoSizeAlignment(int32_t& alignment) {
    Common<int32_t> common(alignment, -1);
    Visitor v;
    v.any = [&](Context& c, NLX_VideoOverlayObject& o) {
        // Converted to a plain integer, so that -1 can stand for differing alignments beside the
        // enumeration's own values.
        common.Take(c, static_cast<int32_t>(o.GetAutoSizeAlign()));
    };
    VisitSelection(v);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::SetSelectedElementsAlphaMultiplier(uint32_t alpha) {
    Visitor v;
    // Asks for no new layout or sizing, only for the redraw after the visit.
    v.any = [&](Context&, NLX_VideoOverlayObject& o) { o.SetAlphaMultiplier(alpha); };
    VisitSelection(v);
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::GetSelectedElementsAlphaMultiplier(uint32_t& alpha) {
    Common<uint32_t> common(alpha, 256);
    Visitor v;
    v.any = [&](Context& c, NLX_VideoOverlayObject& o) { common.Take(c, o.GetAlphaMultiplier()); };
    VisitSelection(v);
    return NLX_STATUS_OK;
}

// Works with an image name in spite of the method's name, and on text objects only: image objects
// in the selection keep their picture.
NLX_Status NLX_VideoSceneEdit::SetSelectedElementsImageIndex(const std::wstring& imageName) {
    Visitor v;
    v.text = [&](Context&, NLX_VideoOverlayObjectText& o) { o.SetImage(imageName); };
    VisitSelection(v);
    AutoSizeSelection();
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::GetSelectedElementsImageIndex(std::wstring& imageName) {
    Common<std::wstring> common(imageName, std::wstring());
    Visitor v;
    v.text = [&](Context& c, NLX_VideoOverlayObjectText& o) { common.Take(c, o.GetImageName()); };
    VisitSelection(v);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::SetSelectedElementsUpdateLocked(bool on) {
    Visitor v;
    // The lock is a state of the scene's element, not of the overlay object, and setting it asks
    // for no redraw.
    v.any = [&](Context& c, NLX_VideoOverlayObject&) { c.element->SetUpdateLocked(on); };
    VisitSelection(v);
    return NLX_STATUS_OK;
}

int32_t NLX_VideoSceneEdit::GetFontCount() {
    return m_overlayGroup != nullptr ? static_cast<int32_t>(m_overlayGroup->GetFonts().size()) : 0;
}

int32_t NLX_VideoSceneEdit::GetImageCount() {
    return m_overlayGroup != nullptr ? static_cast<int32_t>(m_overlayGroup->GetImages().size()) : 0;
}

NLX_Status NLX_VideoSceneEdit::AddFont(const NLX_SystemFont& description) {
    if (m_overlayGroup == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The non-throwing form gives null when memory runs out, which lets the failure be logged and
    // returned as a status.
    auto font = std::unique_ptr<NLX_Font>(new (std::nothrow) NLX_Font);
    if (!font) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot create a font");
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    NLX_Status status = font->BuildFromSystemFont(description);
    // The font is handed over only once it is built. If the build fails, the group is not touched
    // and the font is freed on return.
    if (status == NLX_STATUS_OK)
        status = m_overlayGroup->AddFont(std::move(font));
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot add the font \"%S\" (%d)", description.face,
                status);
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// Rebuilds the existing font object in place, so its index stays valid and texts that use it need
// no new index. Selected or not, each text with this index is laid out again.
NLX_Status NLX_VideoSceneEdit::ReplaceFont(int32_t index, const NLX_SystemFont& description) {
    if (m_overlayGroup == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_Font* font = nullptr;
    NLX_Status status = m_overlayGroup->GetFont(index, font);
    if (status == NLX_STATUS_OK && font != nullptr) {
        status = font->BuildFromSystemFont(description);
        if (status != NLX_STATUS_OK)
            NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot rebuild font %d (%d)", index, status);
        NLX_LockObject hold(m_sceneLock);
        for (auto& overlay : m_overlays) {
            auto* text = dynamic_cast<NLX_VideoOverlayObjectText*>(overlay->GetObject());
            if (text == nullptr || text->GetFontIndex() != index)
                continue;
            // The text's own properties have not changed, as its font index is the same, so it
            // must be marked by hand.
            text->SetModified(true);
            overlay->UpdateLayout();
        }
    }
    Invalidate();
    return status != NLX_STATUS_OK ? NLX_FAIL(status) : NLX_STATUS_OK;
}

// The group removes fonts by pointer, so the index is looked up first. A failed lookup skips the
// removal, and both failures are logged and returned by the same branch.
NLX_Status NLX_VideoSceneEdit::DeleteFont(int32_t index) {
    if (m_overlayGroup == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_Font* font = nullptr;
    NLX_Status status = m_overlayGroup->GetFont(index, font);
    if (status == NLX_STATUS_OK)
        status = m_overlayGroup->RemoveFont(font);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot delete font %d (%d)", index, status);
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

bool NLX_VideoSceneEdit::IsFontUsed(int32_t index) {
    // The count comes from the overlay group, so the selection plays no part in it. Without a
    // group the answer is false.
    return m_overlayGroup != nullptr && m_overlayGroup->CountTextObjectsUsingFont(index) > 0;
}

NLX_Status NLX_VideoSceneEdit::GetFontDescription(int32_t index, NLX_SystemFont& description) {
    if (m_overlayGroup == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_Font* font = nullptr;
    NLX_Status status = m_overlayGroup->GetFont(index, font);
    if (status != NLX_STATUS_OK || font == nullptr) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - No font %d", index);
        // A lookup that reports OK but gives no font is turned into NLX_STATUS_INVALID_PARAMETER.
        // An OK from this method thus means that the description was filled in; on failure it is
        // left alone.
        return NLX_FAIL(status != NLX_STATUS_OK ? status : NLX_STATUS_INVALID_PARAMETER);
    }
    description = font->CreateSystemFont();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::DeleteAllFonts() {
    if (m_overlayGroup == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The list is read anew in each round, since every removal changes it. The loop ends only
    // because a successful RemoveFont takes the font out of this list.
    while (!m_overlayGroup->GetFonts().empty()) {
        NLX_Font* font = m_overlayGroup->GetFonts().front().get();
        NLX_Status status = m_overlayGroup->RemoveFont(font);
        if (status != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot delete a font (%d)", status);
            // Leaving here is needed, as the same font would stay at the front and be tried
            // forever. Fonts removed in earlier rounds stay removed.
            return NLX_FAIL(status);
        }
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::DeleteAllImages() {
    if (m_overlayGroup == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    while (!m_overlayGroup->GetImages().empty()) {
        // The first entry is fetched again each time, because an iterator kept from the last round
        // would point at a removed entry. A failure ends the loop for the same reason as with the
        // fonts.
        NLX_Image* image = m_overlayGroup->GetImages().begin()->second.get();
        NLX_Status status = m_overlayGroup->RemoveImage(image);
        if (status != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot delete an image (%d)", status);
            return NLX_FAIL(status);
        }
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::AddImage(const NLX_Image& picture, const std::wstring& imageName) {
    if (m_overlayGroup == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    auto bitmap = std::unique_ptr<NLX_Bitmap>(new (std::nothrow) NLX_Bitmap);
    if (!bitmap) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot create an image");
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    // The group gets its own bitmap, filled from the caller's picture, and takes it over by move.
    // If the copy fails, nothing is added to the group.
    NLX_Status status = bitmap->CopyFrom(picture);
    if (status == NLX_STATUS_OK)
        status = m_overlayGroup->SetImage(std::move(bitmap), imageName);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot add the image \"%S\" (%d)", imageName, status);
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// Creates a text object that shows an image, not an NLX_VideoOverlayObjectImage. The text
// operations therefore apply to it, while the colour key, type 3, is refused.
NLX_Status NLX_VideoSceneEdit::AddBitmapOverlay(const NLX_Image& picture,
                                                const std::wstring& imageName,
                                                NLX_VideoSceneElementOverlay*& element) {
    // Cleared first, so that the early returns below don't leave an old pointer with the caller.
    element = nullptr;
    if (m_overlayGroup == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    auto text =
        std::unique_ptr<NLX_VideoOverlayObjectText>(new (std::nothrow) NLX_VideoOverlayObjectText);
    // The object is created before the image is added, so running out of memory here leaves no
    // unused image in the group.
    if (!text) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot create a bitmap overlay");
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    NLX_Status status = AddImage(picture, imageName);
    if (status == NLX_STATUS_OK) {
        // The object refers to the image by name, so the image goes into the group first. The move
        // on the next line gives the object away, and it must not be used after that.
        text->SetImage(imageName);
        status = AddOverlayObject(std::move(text), element);
    }
    Invalidate();
    return status != NLX_STATUS_OK ? NLX_FAIL(status) : NLX_STATUS_OK;
}
