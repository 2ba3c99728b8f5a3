/*
 * Owns the overlay of a video picture: its objects, the fonts and the named images that text
 * objects draw on. Text objects refer to fonts by index and to images by name, and are handed
 * pointers to this overlay's two lists, so changes to a list are followed by attaching it again.
 * Reading fills the lists directly, turns the legacy image and text pan elements into text
 * objects, and attaches everything at the end. Writing puts out fonts, then images, then objects.
 * Apart from that, the code derives font scale and picture height from a resolution code.
 */
#include "deviceprops/DevicePropertiesVideoOverlay.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/Format.h"
#include "core/Log.h"

namespace {

// The desktop's logical pixels per inch that point sizes are converted with.
constexpr int32_t kPixelsPerInch = 96;

// The type check must come before the static_cast, as other object kinds share the same base
// pointer. Null input gives null, so callers need no check of their own.
NLX_VideoOverlayObjectText* AsText(NLX_VideoOverlayObject* object) {
    return object != nullptr && object->GetObjectType() == NLX_OVERLAY_OBJECT_TEXT
               ? static_cast<NLX_VideoOverlayObjectText*>(object)
               : nullptr;
}

}  // namespace

// The base starts out empty and is filled by the assignment, which does all of the copying.
NLX_DevicePropertiesVideoOverlay::NLX_DevicePropertiesVideoOverlay(
    const NLX_DevicePropertiesVideoOverlay& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

NLX_DevicePropertiesVideoOverlay::~NLX_DevicePropertiesVideoOverlay() {
    Clear();
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesVideoOverlay::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesVideoOverlay(*this);
}

NLX_DevicePropertiesVideoOverlay& NLX_DevicePropertiesVideoOverlay::operator=(
    const NLX_DevicePropertiesVideoOverlay& other) {
    NLX_DevicePropertiesBase::operator=(other);
    // Without this test a self-assignment would empty the very lists it is about to copy from.
    if (&other == this)
        return *this;
    m_hd = other.m_hd;
    m_baseFontScale = other.m_baseFontScale;
    m_effectiveFontScale = other.m_effectiveFontScale;
    m_frameWidth = other.m_frameWidth;
    m_frameHeight = other.m_frameHeight;
    Clear();
    for (const auto& font : other.m_fonts) m_fonts.push_back(std::make_unique<NLX_Font>(*font));
    // Images are cloned through a virtual-style Clone rather than copied as NLX_Image, since the
    // map can also hold NLX_Bitmap objects. If one clone fails, the copy stops with the fonts and
    // the images done so far, and no objects.
    for (const auto& [name, image] : other.m_images) {
        std::unique_ptr<NLX_Image> copy = image->Clone();
        if (!copy) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return *this;
        }
        m_images.emplace(name, std::move(copy));
    }
    for (const auto& object : other.m_objects) m_objects.push_back(object->Clone());
    // The clones must point at this overlay's own lists and not at those of the source. Passing
    // false keeps the attaching itself from counting as a change.
    AttachFonts(false);
    AttachImages(false);
    return *this;
}

void NLX_DevicePropertiesVideoOverlay::Clear() {
    // Objects go first because the text objects among them were given pointers to the font and
    // image lists.
    m_objects.clear();
    m_fonts.clear();
    m_images.clear();
    SetModified(false);
}

// The own flag covers added and removed fonts, images and objects. A change inside an object shows
// only with recursive set; fonts and images are not asked.
bool NLX_DevicePropertiesVideoOverlay::IsModified(bool recursive) const {
    if (NLX_DevicePropertiesBase::IsModified(false))
        return true;
    if (!recursive)
        return false;
    return std::any_of(m_objects.begin(), m_objects.end(),
                       [](const auto& o) { return o->IsModified(true); });
}

// Chooses the default point size and the wide-picture flag by model. UpdateFontSizeForResolution
// reads the flag but is not called from here, so a model change needs that call afterwards. Fonts
// that already exist keep their size.
void NLX_DevicePropertiesVideoOverlay::SetCameraType(uint32_t type) {
    NLX_DevicePropertiesBase::SetCameraType(type);
    m_hd = false;
    switch (type) {
        case 9:
        case 17:
        case 18:
        case 19:
        case 24:
        case 25:
        case 28:
        case 30:
        case 31:
        case 33:
            m_defaultPointSize = 36;
            m_hd = true;
            return;
        default:
            m_defaultPointSize = 16;
            // Types outside 6 to 33, and 16, are logged as unknown but still get the 16 point
            // default.
            if (type < 6 || type > 33 || type == 16)
                NLX_LOG(NLX_LOG_ERROR,
                        L"Overlay - Unknown model while setting default font size: %d", type);
            return;
    }
}

namespace {

// The picture height per width of a resolution code, applied to 'base';
// 'base' itself for an unknown code.
uint32_t ScaleForResolution(uint32_t base, int32_t resolution, bool hd, bool& known) {
    // Multiplying before shifting means rounding down only once, at the end: 1920 * 9 >> 4 is
    // 1080, and 640 * 9 >> 5 is 180.
    const uint32_t nine16 = base * 9 >> 4, nine32 = base * 9 >> 5;
    known = true;
    switch (resolution) {
        case 0:
        case 7:
        case 8:
            // Without hd, a base of 720 gives 480 here; with hd it gives 405.
            return hd ? nine16 : 2 * base / 3;
        case 1:
        case 3:
            return hd ? nine16 : base * 3 >> 2;
        case 2:
            // Half the height of the case above, for pictures with half the lines: a base of 640
            // gives 240 without hd and 180 with it.
            return hd ? nine32 : base * 3 >> 3;
        case 4:
        case 5:
        case 9:
            return nine16;
        case 6:
            return hd ? nine32 : 2 * base / 6;
        default:
            known = false;
            return base;
    }
}

}  // namespace

void NLX_DevicePropertiesVideoOverlay::UpdateFontSizeForResolution(int32_t resolution) {
    bool known = true;
    // Always starts from the base scale, never from the last effective one, so repeated calls do
    // not shrink the font step by step.
    const uint32_t effective =
        ScaleForResolution(static_cast<uint32_t>(m_baseFontScale), resolution, m_hd, known);
    if (!known)
        NLX_LOG(NLX_LOG_ERROR, L"Overlay - Invalid video resolution %d; using 1:1", resolution);
    m_effectiveFontScale = static_cast<int32_t>(effective);
    // The height follows from the current frame width, so the width must be set first, and any
    // height given to SetFrameSize is replaced. For an unknown code the height equals the width.
    m_frameHeight = static_cast<int32_t>(
        ScaleForResolution(static_cast<uint32_t>(m_frameWidth), resolution, m_hd, known));
}

void NLX_DevicePropertiesVideoOverlay::SetFrameSize(int32_t width, int32_t height) {
    NLX_LockObject hold(GetLock());
    m_frameWidth = width;
    m_frameHeight = height;
}

// Visits the text objects in list order and skips the rest. The function gets a changeable object
// even though this method is const, because constness does not pass through the owning pointers.
template <class F>
void NLX_DevicePropertiesVideoOverlay::ForEachText(F f) const {
    for (const auto& object : m_objects)
        if (NLX_VideoOverlayObjectText* text = AsText(object.get()))
            f(*text);
}

void NLX_DevicePropertiesVideoOverlay::AttachFonts(bool keepModified) {
    ForEachText([&](NLX_VideoOverlayObjectText& text) {
        // The flag is noted before the list is set, because setting it may mark the text modified.
        // With keepModified false, a text that was unmodified is put back to that state, while one
        // with pending changes keeps its mark.
        const bool was = text.IsModified(true);
        text.SetFontList(&m_fonts);
        if (!keepModified && !was)
            text.SetModified(false);
    });
}

void NLX_DevicePropertiesVideoOverlay::AttachImages(bool keepModified) {
    // Same flag handling as in AttachFonts, for the image map.
    ForEachText([&](NLX_VideoOverlayObjectText& text) {
        const bool was = text.IsModified(true);
        text.SetImageList(&m_images);
        if (!keepModified && !was)
            text.SetModified(false);
    });
}

// ---- fonts

NLX_Status NLX_DevicePropertiesVideoOverlay::AddFont(std::unique_ptr<NLX_Font> font) {
    m_fonts.push_back(std::move(font));
    SetModified(true);
    AttachFonts(true);
    return 0;
}

NLX_Status NLX_DevicePropertiesVideoOverlay::GetFont(int32_t index, NLX_Font*& font) const {
    // The negative test has to come before the cast, which would turn -1 into a huge index. On
    // failure the caller's pointer is left unchanged; on success the overlay still owns the font.
    if (index < 0 || static_cast<size_t>(index) >= m_fonts.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    font = m_fonts[static_cast<size_t>(index)].get();
    return 0;
}

// Despite its name this can change the overlay: with an empty list it builds an Arial font and
// adds it, which marks the overlay modified. Otherwise the first font is the default.
NLX_Status NLX_DevicePropertiesVideoOverlay::GetDefaultFont(NLX_Font*& font) {
    if (!m_fonts.empty()) {
        font = m_fonts.front().get();
        return 0;
    }
    NLX_SystemFont system;
    system.face = L"Arial";
    // Turns points into pixels at 72 points per inch; adding 36, half the divisor, rounds to the
    // nearest pixel. 36 points give 3492 / 72 = 48, and 16 points give 1572 / 72 = 21, both stored
    // negated.
    system.height = -((m_defaultPointSize * kPixelsPerInch + 36) / 72);
    auto created = std::make_unique<NLX_Font>();
    NLX_Status status = created->BuildFromSystemFont(system);
    if (status != 0)
        return NLX_FAIL(status);
    // The pointer is taken before ownership moves into the list. It stays valid because the move
    // hands over the object without relocating it.
    font = created.get();
    status = AddFont(std::move(created));
    return status == 0 ? 0 : NLX_FAIL(status);
}

int32_t NLX_DevicePropertiesVideoOverlay::CountTextObjectsUsingFont(int32_t index) const {
    int32_t count = 0;
    ForEachText([&](NLX_VideoOverlayObjectText& text) { count += text.GetFontIndex() == index; });
    return count;
}

// A font still used by a text object is refused with INVALID_CALL, and a pointer not in the list
// with INVALID_PARAMETER. In both cases nothing changes.
NLX_Status NLX_DevicePropertiesVideoOverlay::RemoveFont(NLX_Font*& font) {
    auto it = std::find_if(m_fonts.begin(), m_fonts.end(),
                           [&](const auto& f) { return f.get() == font; });
    if (it == m_fonts.end())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const int32_t index = static_cast<int32_t>(it - m_fonts.begin());
    if (CountTextObjectsUsingFont(index) >= 1)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // Text objects hold positions, so those behind the gap move down by one: after font 1 of three
    // is removed, a text using index 2 must use index 1 to keep its font.
    ForEachText([&](NLX_VideoOverlayObjectText& text) {
        if (text.GetFontIndex() > index)
            text.SetFontIndex(text.GetFontIndex() - 1);
    });
    m_fonts.erase(it);
    // The caller's pointer is cleared because the font it named has just been destroyed.
    font = nullptr;
    AttachFonts(true);
    SetModified(true);
    return 0;
}

// ---- images

NLX_Status NLX_DevicePropertiesVideoOverlay::SetImage(std::unique_ptr<NLX_Image> image,
                                                      const std::wstring& name) {
    // An image already stored under this name is destroyed and replaced, so pointers to the old
    // one must not be used afterwards.
    m_images[name] = std::move(image);
    SetModified(true);
    AttachImages(true);
    return 0;
}

NLX_Status NLX_DevicePropertiesVideoOverlay::RemoveImage(NLX_Image*& image) {
    // The map is keyed by name, so finding an image by its address takes a search through all
    // entries.
    auto it = std::find_if(m_images.begin(), m_images.end(),
                           [&](const auto& entry) { return entry.second.get() == image; });
    if (it == m_images.end())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_images.erase(it);
    // Unlike RemoveFont, this does not refuse an image that a text object still names; the text
    // objects are only handed the map again.
    AttachImages(true);
    image = nullptr;
    SetModified(true);
    return 0;
}

// Drops the image of an object about to be removed, unless another text object uses the same name.
// If two texts show "logo", removing the first keeps the image and removing the second erases it.
NLX_Status NLX_DevicePropertiesVideoOverlay::ReleaseObjectImage(
    const NLX_VideoOverlayObject& object) {
    // The cast only serves to reuse AsText; the object is not changed here.
    NLX_VideoOverlayObjectText* text = AsText(const_cast<NLX_VideoOverlayObject*>(&object));
    if (text == nullptr || text->GetImageName().empty())
        return 0;
    const std::wstring name = text->GetImageName();
    bool shared = false;
    ForEachText([&](NLX_VideoOverlayObjectText& other) {
        shared = shared || (&other != text && other.GetImageName() == name);
    });
    if (!shared)
        m_images.erase(name);
    return 0;
}

// ---- objects

NLX_Status NLX_DevicePropertiesVideoOverlay::AddObject(
    std::unique_ptr<NLX_VideoOverlayObject> object) {
    NLX_LockObject hold(GetLock());
    // Taken before the move, since the parameter is empty afterwards. The object itself stays
    // where it is, so the pointer remains good.
    NLX_VideoOverlayObjectText* text = AsText(object.get());
    m_objects.push_back(std::move(object));
    SetModified(true);
    if (text == nullptr)
        return 0;
    // A text object needs at least one font to refer to, so the first one brings in the default.
    // If that fails, the error is returned with the object already in the list.
    if (m_fonts.empty()) {
        NLX_Font* font = nullptr;
        NLX_Status status = GetDefaultFont(font);
        if (status != 0)
            return NLX_FAIL(status);
    }
    text->SetFontList(&m_fonts);
    text->SetImageList(&m_images);
    return 0;
}

NLX_Status NLX_DevicePropertiesVideoOverlay::RemoveObject(NLX_VideoOverlayObject*& object) {
    NLX_LockObject hold(GetLock());
    auto it = std::find_if(m_objects.begin(), m_objects.end(),
                           [&](const auto& o) { return o.get() == object; });
    if (it == m_objects.end())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Must run before the erase, because it reads the image name from the object and compares the
    // object with the others still in the list.
    ReleaseObjectImage(**it);
    m_objects.erase(it);
    object = nullptr;
    SetModified(true);
    return 0;
}

// Any index past the end gives nullptr, which includes a negative value converted to unsigned. The
// overlay keeps ownership.
NLX_VideoOverlayObject* NLX_DevicePropertiesVideoOverlay::GetObject(uint32_t index) const {
    return index < m_objects.size() ? m_objects[index].get() : nullptr;
}

int32_t NLX_DevicePropertiesVideoOverlay::IndexOfObject(
    const NLX_VideoOverlayObject* object) const {
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].get() == object)
            return static_cast<int32_t>(i);
    return -1;
}

// Looks for an object already bound to the index, and otherwise binds a free one, so the lookup
// can change state. With device indexes 3 and -1, asking for 5 gives the second object index 5,
// and later calls find it in the first loop. Returns nullptr when none is free.
NLX_VideoOverlayObject* NLX_DevicePropertiesVideoOverlay::GetObjectForDeviceIndex(int32_t index) {
    for (const auto& object : m_objects)
        if (object->GetDeviceIndex() == index)
            return object.get();
    for (const auto& object : m_objects) {
        if (object->GetDeviceIndex() != -1)
            continue;
        NLX_VideoOverlayObjectText* text = AsText(object.get());
        // Text objects that show an image are never bound this way; they are returned only if they
        // already carry the index.
        if (text != nullptr && !text->GetImageName().empty())
            continue;
        object->SetDeviceIndex(index);
        return object.get();
    }
    return nullptr;
}

// ---- XML

NLX_Status NLX_DevicePropertiesVideoOverlay::Write(NLX_XmlWriter& writer) {
    NLX_TokenVideoOverlay token;
    token.SetWriter(&writer);
    NLX_Status status = WriteElement(token, NLX_TokenVideoOverlayId::overlay, writer);
    if (status != 0)
        return NLX_FAIL(status);
    // Fonts are written in list order and read back by appending, which keeps the font indexes
    // stored in the text objects correct.
    for (const auto& font : m_fonts) {
        status = font->WriteXml(writer);
        if (status != 0)
            return NLX_FAIL(status);
    }
    // With no images the list element is left out; Read has emptied the map beforehand, so the
    // result is the same.
    if (!m_images.empty()) {
        status = WriteImageList(writer);
        if (status != 0)
            return NLX_FAIL(status);
    }
    for (const auto& object : m_objects) {
        status = object->WriteToken(writer);
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = token.WriteEndElement();
    SetModified(false);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_DevicePropertiesVideoOverlay::WriteImageList(NLX_XmlWriter& writer) {
    NLX_TokenImageList token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenImageListId::imagelist).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    if (!m_images.empty()) {
        std::vector<std::wstring> names;
        // Names and images are written by two passes over the same unchanged map, so they come out
        // in the same order. ReadImageList depends on that to pair them by position.
        for (const auto& entry : m_images) names.push_back(entry.first);
        status = token.SetElementList(NLX_TokenImageListId::names, names, NLX_TOKEN_LIST_QUOTED)
                     .WriteElement();
        if (status != 0)
            return NLX_FAIL(status);
    }
    for (const auto& entry : m_images) {
        status = entry.second->WriteXml(writer);
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = token.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Replaces the whole content. After a failure the overlay is emptied again, so no half-read lists
// remain and the helpers below need not undo their own partial work.
NLX_Status NLX_DevicePropertiesVideoOverlay::Read(NLX_XmlReader& reader, NLX_Token& start) {
    Clear();
    ReadAttributes(start);
    NLX_Status status = ReadContent(reader, start);
    if (status != 0) {
        Clear();
        return NLX_FAIL(status);
    }
    // Attaching waits until the end because fonts, images and objects are accepted in any order.
    AttachFonts(false);
    AttachImages(false);
    SetModified(false);
    return 0;
}

NLX_Status NLX_DevicePropertiesVideoOverlay::ReadContent(NLX_XmlReader& reader, NLX_Token& start) {
    NLX_TokenVideoOverlay token;
    return NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) -> NLX_Status {
        switch (child.Id()) {
            case NLX_TokenVideoOverlayId::font: {
                auto font = std::make_unique<NLX_Font>();
                NLX_Status status = font->ReadXml(reader, child);
                // The font is added even when its read failed; Read then clears everything.
                m_fonts.push_back(std::move(font));
                return status == 0 ? 0 : NLX_FAIL(status);
            }
            case NLX_TokenVideoOverlayId::image:
                return ReadLegacyImage(reader, child);
            case NLX_TokenVideoOverlayId::text: {
                auto text = std::make_unique<NLX_VideoOverlayObjectText>();
                NLX_Status status = text->ReadToken(reader, child);
                m_objects.push_back(std::move(text));
                return status == 0 ? 0 : NLX_FAIL(status);
            }
            case NLX_TokenVideoOverlayId::textpan:
                return ReadLegacyTextPan(reader, child);
            case NLX_TokenVideoOverlayId::imagelist:
                return ReadImageList(reader, child);
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
    });
}

// Turns a legacy image object into a text object that shows the image by name, carrying over area,
// native resolution, colour key as text colour, and alpha.
NLX_Status NLX_DevicePropertiesVideoOverlay::ReadLegacyImage(NLX_XmlReader& reader,
                                                             NLX_Token& token) {
    NLX_VideoOverlayObjectImage old;
    NLX_Status status = old.ReadToken(reader, token);
    if (status != 0)
        return NLX_FAIL(status);
    auto text = std::make_unique<NLX_VideoOverlayObjectText>();
    NLX_VideoOverlayObjectText* added = text.get();
    m_objects.push_back(std::move(text));
    const NLX_OverlayArea area = old.GetStoredArea();
    added->SetArea(area.x1, area.y1, area.x2, area.y2);
    const NLX_FontSize native = old.GetNativeResolution();
    added->SetNativeResolution(native.width, native.height);
    added->SetForeColor(old.GetColorKey());
    added->SetAlphaMultiplier(old.GetAlphaMultiplier());
    auto image = std::make_unique<NLX_Image>();
    if (old.GetBitmap() != nullptr) {
        status = image->CopyFrom(*old.GetBitmap());
        if (status != 0)
            return NLX_FAIL(status);
    }
    // The current map size serves as the name, so the first legacy image becomes "0" and the next
    // "1".
    const std::wstring name = NLX_Format(L"%u", static_cast<uint32_t>(m_images.size()));
    // straight into the map: the read ends by attaching the lists unmodified
    m_images[name] = std::move(image);
    added->SetImageText(name);
    // The setters above may have marked the object modified, but converting while reading is not a
    // change by the user.
    added->SetModified(false);
    return 0;
}

// Turns a legacy text pan object into a text object with the pan keyword. Its font index is taken
// over unchanged, so it relies on the fonts keeping their order in the file. The object joins the
// list only once the conversion has succeeded.
NLX_Status NLX_DevicePropertiesVideoOverlay::ReadLegacyTextPan(NLX_XmlReader& reader,
                                                               NLX_Token& token) {
    NLX_VideoOverlayObjectTextPan old;
    NLX_Status status = old.ReadToken(reader, token);
    if (status != 0)
        return NLX_FAIL(status);
    auto text = std::make_unique<NLX_VideoOverlayObjectText>();
    const NLX_OverlayArea area = old.GetStoredArea();
    text->SetArea(area.x1, area.y1, area.x2, area.y2);
    const NLX_FontSize native = old.GetNativeResolution();
    text->SetNativeResolution(native.width, native.height);
    text->SetFontIndex(old.GetFontIndex());
    text->SetForeColor(old.GetColor());
    text->SetBackColor(old.GetBackColor());
    text->SetBorderColor(old.GetBorderColor());
    status = text->SetKeywordText(NLX_OVERLAY_KEYWORD_PAN);
    if (status != 0)
        return NLX_FAIL(status);
    text->SetModified(false);
    m_objects.push_back(std::move(text));
    return 0;
}

NLX_Status NLX_DevicePropertiesVideoOverlay::ReadImageList(NLX_XmlReader& reader,
                                                           NLX_Token& start) {
    // An image list replaces whatever images were gathered before it.
    m_images.clear();
    std::vector<std::wstring> names;
    std::vector<std::unique_ptr<NLX_Image>> images;
    NLX_TokenImageList token;
    NLX_ReadChildrenRules rules;
    // Unknown children are let through to the handler, which skips them, so here they do not fail
    // the read as they do in ReadContent.
    rules.passUnknown = true;
    NLX_Status status = NLX_ReadValueChildren(
        reader, start, token,
        [&](NLX_Token& child) {
            NLX_Status read = NLX_STATUS_OK;
            if (child.Id() == NLX_TokenImageListId::names) {
                child.GetTextList(names, NLX_TOKEN_LIST_QUOTED);
                read = child.ReadEndElement(reader);
            } else if (child.Id() == NLX_TokenImageListId::image ||
                       child.Id() == NLX_TokenImageListId::bitmap) {
                std::unique_ptr<NLX_Image> image;
                if (child.Id() == NLX_TokenImageListId::image)
                    image = std::make_unique<NLX_Image>();
                else
                    image = std::make_unique<NLX_Bitmap>();
                read = image->ReadXml(reader, child);
                if (read == 0)
                    images.push_back(std::move(image));
            } else {
                read = child.SkipElement(reader);  // passed over
            }
            return NLX_TRACED(read);
        },
        rules);
    if (status != 0)
        return NLX_FAIL(status);
    // Names and images are paired only now, so their order among the children does not matter. An
    // image without a name gets its position instead: the names {"logo"} with two images give
    // "logo" and "1". Surplus names are ignored.
    for (size_t i = 0; i < images.size(); ++i) {
        const std::wstring name =
            i < names.size() ? names[i] : NLX_Format(L"%u", static_cast<uint32_t>(i));
        m_images.emplace(name, std::move(images[i]));  // a repeated name keeps its first image
    }
    return 0;
}
