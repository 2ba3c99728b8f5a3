/*
 * Models the items drawn over a device's video as objects behind one interface, so a caller can
 * clone, update, store and render them without knowing their kind. A text object keeps a template
 * string and, derived from it on first use, a list of literal and field parts. Update refreshes
 * the field values from one parameter set, and composing joins all parts into the text. Setters
 * and updates leave their results in the changed, modified and redraw flags. Each object has its
 * own lock. Fonts and images are only pointed at, so the lists given to a text object must outlive
 * it or be replaced first.
 */
#pragma once
// Items of a device's video overlay: text objects with live fields, the
// older text-pan and image objects, their XML form, layout, blinking and how
// a text object draws itself into an image.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/Lock.h"
#include "core/Status.h"
#include "core/Timestamp.h"
#include "core/Variant.h"
#include "video/Font.h"
#include "video/Image.h"
#include "video/ViaEvent.h"
#include "video/VideoOverlayCamera.h"
#include "xml/Token.h"

// The overlay group's fonts and named images, which text objects refer to.
using NLX_FontList = std::deque<std::unique_ptr<NLX_Font>>;
using NLX_ImageMap = std::map<std::wstring, std::unique_ptr<NLX_Image>>;

// NONE doubles as the "must be computed again" state: DropRendering and every replacement of a
// text template go back to it.
enum NLX_VideoOverlayBlendMode : int32_t {
    NLX_OVERLAY_BLEND_NONE = 0,  // not computed
    NLX_OVERLAY_BLEND_OPAQUE = 1,
    NLX_OVERLAY_BLEND_COLOR_KEYED = 2,  // only fully transparent or opaque pixels
    NLX_OVERLAY_BLEND_ALPHA = 3,
};

enum NLX_VideoOverlayAlign : int32_t {
    NLX_OVERLAY_ALIGN_LEFT = 0,
    NLX_OVERLAY_ALIGN_RIGHT = 1,
    NLX_OVERLAY_ALIGN_CENTER = 2,
};

// The type number does not separate all classes: the text-pan object inherits GetObjectType from
// the text object and therefore reports 0 too.
inline constexpr int32_t NLX_OVERLAY_OBJECT_TEXT = 0;
inline constexpr int32_t NLX_OVERLAY_OBJECT_IMAGE = 1;
inline constexpr uint32_t NLX_OVERLAY_FLAG_LINE_POS = 1;

// The input of one update pass.
class NLX_VideoOverlayParameters {
  public:
    // May be null. Name, position, serial and address fields then keep their last value, load and
    // rate fields take theirs from a default-built statistics record, and clock fields still
    // refresh.
    const NLX_VideoOverlayCamera* camera = nullptr;  // not owned
    NLX_Timestamp time;                              // local date and time
    // An unsigned 32-bit count of milliseconds wraps after about 49.7 days, so elapsed time has to
    // be taken by unsigned subtraction, which stays right across the wrap: 5 - 4294967290 gives
    // 11.
    uint32_t tickCount = 0;                          // milliseconds
    // Text fields look only at the first object of the first event; later ones do not reach the
    // overlay text.
    std::deque<NLX_ViaEventData> events;
};

struct NLX_OverlayArea {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

// Base of all overlay items. Copying is deleted because a copy through the base would lose the
// derived part and the lock belongs to one object; Clone makes copies instead, and the protected
// Assign carries over the base fields. A new kind of item must at least supply Clone,
// GetObjectType, DropRendering, BuildRendering and GetColor.
class NLX_VideoOverlayObject {
  public:
    NLX_VideoOverlayObject() = default;
    NLX_VideoOverlayObject(const NLX_VideoOverlayObject&) = delete;
    NLX_VideoOverlayObject& operator=(const NLX_VideoOverlayObject&) = delete;
    virtual ~NLX_VideoOverlayObject() = default;

    virtual std::unique_ptr<NLX_VideoOverlayObject> Clone() const = 0;
    virtual int32_t GetObjectType() const = 0;
    virtual NLX_FontSize GetNaturalSize(const std::optional<NLX_FontSize>& target) const;
    virtual bool IsModified(bool recursive) const;
    virtual void Update(const NLX_VideoOverlayParameters& parameters);
    // Empty here, so a caller can run the text steps over a mixed list of objects; items without
    // text ignore them.
    virtual void ComposeText() {}
    virtual void ResetText() {}
    // The reader is past the start tag of the object's element.
    virtual NLX_Status ReadToken(NLX_XmlReader& reader, const NLX_Token& start);
    virtual NLX_Status WriteToken(NLX_XmlWriter& writer);
    // The overrides only reset the blend mode to "not computed", so calling this repeatedly is
    // cheap and harmless.
    virtual void DropRendering() = 0;
    virtual NLX_VideoOverlayBlendMode BuildRendering() = 0;
    virtual NLX_Status Render(NLX_Image& target, const std::optional<NLX_FontSize>& size,
                              int32_t* width, bool force);
    // The text colour of a text object, the colour key of an image object.
    virtual NLX_Color GetColor() const = 0;

    // Full width is reported as left 0 and right 10000.
    NLX_OverlayArea GetArea() const;
    NLX_OverlayArea GetStoredArea() const;
    void SetArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    bool IsFullWidth() const;
    void SetFullWidth(bool on);
    void SetLinePosEnabled(bool on);
    void SetLinePos(const NLX_Point& point);
    NLX_Point GetLinePos() const { return m_linePos; }
    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags);
    void SetNativeResolution(int32_t width, int32_t height);
    void SetNativeResolutionForFormat(int32_t format);
    NLX_FontSize GetNativeResolution() const { return {m_nativeWidth, m_nativeHeight}; }
    // Height for a width scaled to 10000, so shapes can be compared without regard to the pixel
    // size.
    NLX_FontSize GetNativeAspect() const { return {10000, m_nativeAspectHeight}; }
    uint32_t GetAlphaMultiplier() const { return m_alpha; }
    void SetAlphaMultiplier(uint32_t alpha);
    int32_t GetPublicIndex() const { return m_publicIndex; }
    void SetPublicIndex(int32_t index);
    // The device's number for the object: the public index.
    int32_t GetDeviceIndex() const { return GetPublicIndex(); }
    void SetDeviceIndex(int32_t index) { SetPublicIndex(index); }
    NLX_VideoOverlayAlign GetAutoSizeAlign() const { return m_align; }
    void SetAutoSizeAlign(NLX_VideoOverlayAlign align);
    int32_t GetShowInterval() const { return m_showInterval; }
    int32_t GetHideInterval() const { return m_hideInterval; }
    void SetBlinkIntervals(int32_t show, int32_t hide);

    // The inline getters read their fields without taking the lock. A caller that needs several
    // values to belong together holds GetLock() around the reads.
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible);
    bool NeedsRender() const { return m_changed; }
    void SetNeedsRender(bool on) { m_changed = on; }
    bool IsEmpty() const { return m_empty; }
    bool NeedsFullRedraw() const { return m_fullRedraw; }
    void SetModified(bool modified);
    NLX_Lock& GetLock() const { return m_lock; }
    NLX_Status RenderLocked(NLX_Image& target, const std::optional<NLX_FontSize>& size,
                            int32_t* width, bool force);

  protected:
    // Copies the base fields.
    void Assign(const NLX_VideoOverlayObject& other);
    // Modified, changed and full redraw.
    void MarkAll();
    NLX_Status ReadObjectElement(NLX_XmlReader& reader, const NLX_Token& start);
    NLX_Status WriteObjectElement(NLX_XmlWriter& writer);

    // Mutable so that const methods can hand it out for locking. Text setters nest while holding
    // it (SetKeyword calls AppendKeyword, which locks again), so the lock must let the thread that
    // owns it enter a second time.
    mutable NLX_Lock m_lock;
    int32_t m_showInterval = -1;
    int32_t m_hideInterval = -1;
    uint32_t m_flags = 0;
    NLX_OverlayArea m_area;
    NLX_Point m_linePos;
    int32_t m_nativeWidth = 720;
    int32_t m_nativeHeight = 480;
    // Matches the default resolution: 480 * 10000 / 720 = 6666.67, rounded to 6667. The three
    // defaults have to be changed together.
    int32_t m_nativeAspectHeight = 6667;
    uint32_t m_alpha = 255;
    int32_t m_publicIndex = -1;
    NLX_VideoOverlayAlign m_align = NLX_OVERLAY_ALIGN_LEFT;
    uint32_t m_lastBlinkTick = 0;
    bool m_blinkTaken = false;
    bool m_modified = false;
    bool m_changed = false;
    bool m_visible = true;
    bool m_empty = true;
    bool m_fullRedraw = false;
};

// Keyword numbers of the overlay fields.
inline constexpr int32_t NLX_OVERLAY_KEYWORD_LITERAL = 0;
// These numbers are repeated in the Keyword enum beside the field table. NAME must stay 1 and PAN
// must stay 5 in both places.
inline constexpr int32_t NLX_OVERLAY_KEYWORD_NAME = 1;
inline constexpr int32_t NLX_OVERLAY_KEYWORD_PAN = 5;
// Numbers start at 1, so this is the size of the table and also the highest valid keyword number;
// 43 itself is a real field.
inline constexpr int32_t NLX_OVERLAY_KEYWORD_COUNT = 43;

// The number is not the entry's index: CPULOAD (33) stands before VIDEOURL (32) in the table. Go
// through the two lookup functions instead of indexing.
struct NLX_VideoOverlayKeyword {
    const wchar_t* name;
    int32_t number;
};
// The 43 field keywords in lookup order.
extern const NLX_VideoOverlayKeyword NLX_VideoOverlayKeywords[NLX_OVERLAY_KEYWORD_COUNT];
// The number of a name (case-sensitive), or -1.
int32_t NLX_FindOverlayKeyword(std::wstring_view name);
// The name of a number, or null.
const wchar_t* NLX_OverlayKeywordName(int32_t number);

class NLX_VideoOverlayObjectText : public NLX_VideoOverlayObject {
  public:
    // One piece of a template. For a literal the value is the text itself; for a field it is the
    // last raw reading, such as the integer 12345 for a pan of 123.45. Formatting waits until the
    // text is composed, so changes can be detected on raw values.
    struct Part {
        int32_t keyword = NLX_OVERLAY_KEYWORD_LITERAL;
        NLX_Variant value;
    };

    NLX_VideoOverlayObjectText();
    ~NLX_VideoOverlayObjectText() override = default;

    std::unique_ptr<NLX_VideoOverlayObject> Clone() const override;
    int32_t GetObjectType() const override { return NLX_OVERLAY_OBJECT_TEXT; }
    NLX_FontSize GetNaturalSize(const std::optional<NLX_FontSize>& target) const override;
    void Update(const NLX_VideoOverlayParameters& parameters) override;
    void ComposeText() override;
    void ResetText() override;
    NLX_Status ReadToken(NLX_XmlReader& reader, const NLX_Token& start) override;
    NLX_Status WriteToken(NLX_XmlWriter& writer) override;
    void DropRendering() override { m_blendMode = NLX_OVERLAY_BLEND_NONE; }
    NLX_VideoOverlayBlendMode BuildRendering() override;
    NLX_Status Render(NLX_Image& target, const std::optional<NLX_FontSize>& size, int32_t* width,
                      bool force) override;
    NLX_Color GetColor() const override { return m_foreColor; }

    // Not virtual, and it hides the protected base Assign, which copies the base fields alone.
    void Assign(const NLX_VideoOverlayObjectText& other);

    // ---- the template and its fields
    void SetText(const std::wstring& text);
    // Refers to the member itself. Hold GetLock() while using it if another thread may set the
    // template.
    const std::wstring& GetTemplate() const { return m_template; }
    // The template becomes the IMAGE field naming the image.
    void SetImage(const std::wstring& name);
    void SetImageText(const std::wstring& name) { SetImage(name); }
    NLX_Status AppendKeyword(int32_t number);
    NLX_Status AppendKeywords(const std::vector<int32_t>& numbers);
    NLX_Status SetKeyword(int32_t number);
    NLX_Status SetKeywords(const std::vector<int32_t>& numbers);
    NLX_Status SetKeywordText(int32_t number) { return SetKeyword(number); }
    void GetComposedText(std::wstring& text);
    void GetComposedTextAscii(std::string& text);
    // The composed text as a result (also the "GetText" of the camera).
    std::wstring GetText() {
        std::wstring text;
        GetComposedText(text);
        return text;
    }
    std::vector<Part> GetParts();

    // ---- style and the group's lists
    NLX_Color GetForeColor() const { return m_foreColor; }
    NLX_Color GetBackColor() const { return m_backColor; }
    NLX_Color GetBorderColor() const { return m_borderColor; }
    void SetForeColor(const NLX_Color& color);
    void SetBackColor(const NLX_Color& color);
    void SetBorderColor(const NLX_Color& color);
    int32_t GetFontIndex() const { return m_fontIndex; }
    void SetFontIndex(int32_t index);
    void SetFontList(const NLX_FontList* fonts);
    void SetImageList(const NLX_ImageMap* images);
    const std::wstring& GetImageName() const { return m_imageName; }
    void SetImageName(const std::wstring& name);
    // Whether a remote controller has switched the text on; kept beside the
    // object, not in its XML.
    uint8_t GetEnabled() const { return m_enabled; }
    // Neither marks the object changed nor modified, so switching the text on or off does not by
    // itself ask for a new rendering.
    void SetEnabled(uint8_t enabled) { m_enabled = enabled; }

  protected:
    const NLX_Font* FindFont() const;
    const NLX_Image* FindImage() const;
    void ParseTemplate();
    // True when the value changed.
    bool UpdatePart(Part& part, const NLX_VideoOverlayParameters& parameters);
    void FormatPart(const Part& part, std::wstring& out);
    void ClearTemplateParts();

  private:
    void AddPart(int32_t keyword, const std::wstring& literal);
    bool ParseField(const std::wstring& field);
    // The two Locked methods do not take the lock themselves; the caller must already hold m_lock.
    void ComposeLocked(std::wstring& text);
    void ComposeAsciiLocked(std::string& text);

    // The source from which the parts are derived. Code that changes it must also empty m_parts,
    // or the old parts stay in use.
    std::wstring m_template;
    std::string m_lastDrawn;
    // Borrowed, like the image map below, and null until the list is set. The destructor does not
    // free them.
    const NLX_FontList* m_fonts = nullptr;
    int32_t m_fontIndex = 0;
    const NLX_ImageMap* m_images = nullptr;
    // Filled by an IMAGE field during parsing or by SetImageName, and cleared by SetText.
    std::wstring m_imageName;
    NLX_Color m_foreColor;
    NLX_Color m_backColor;
    NLX_Color m_borderColor;
    NLX_VideoOverlayBlendMode m_blendMode = NLX_OVERLAY_BLEND_NONE;
    uint8_t m_enabled = 1;
    // Empty means not parsed yet, or an empty template. ParseTemplate does nothing while parts
    // exist.
    std::vector<Part> m_parts;
};

// Older text object that follows the pan position.
class NLX_VideoOverlayObjectTextPan : public NLX_VideoOverlayObjectText {
  public:
    ~NLX_VideoOverlayObjectTextPan() override = default;

    std::unique_ptr<NLX_VideoOverlayObject> Clone() const override;
    void Update(const NLX_VideoOverlayParameters& parameters) override;
    NLX_Status ReadToken(NLX_XmlReader& reader, const NLX_Token& start) override;
    NLX_Status WriteToken(NLX_XmlWriter& writer) override;

    void SetPan(int32_t pan);
    int32_t GetPan() const { return m_pan; }

  private:
    int32_t m_pan = INT32_MIN;
};

// Older image object.
class NLX_VideoOverlayObjectImage : public NLX_VideoOverlayObject {
  public:
    NLX_VideoOverlayObjectImage();
    ~NLX_VideoOverlayObjectImage() override = default;

    std::unique_ptr<NLX_VideoOverlayObject> Clone() const override;
    int32_t GetObjectType() const override { return NLX_OVERLAY_OBJECT_IMAGE; }
    NLX_FontSize GetNaturalSize(const std::optional<NLX_FontSize>& target) const override;
    NLX_Status ReadToken(NLX_XmlReader& reader, const NLX_Token& start) override;
    NLX_Status WriteToken(NLX_XmlWriter& writer) override;
    void DropRendering() override { m_blendMode = NLX_OVERLAY_BLEND_NONE; }
    NLX_VideoOverlayBlendMode BuildRendering() override;
    NLX_Color GetColor() const override { return m_colorKey; }

    void Assign(const NLX_VideoOverlayObjectImage& other);
    NLX_Color GetColorKey() const { return m_colorKey; }
    void SetColorKey(const NLX_Color& key);
    // Borrowed pointer, null without a picture. The object keeps ownership, so it must not be used
    // after SetBitmap has replaced the picture.
    const NLX_Bitmap* GetBitmap() const { return m_picture.get(); }
    // Takes ownership of the picture.
    void SetBitmap(std::unique_ptr<NLX_Bitmap> picture);

  private:
    std::unique_ptr<NLX_Bitmap> m_picture;
    NLX_Color m_colorKey;
    NLX_VideoOverlayBlendMode m_blendMode = NLX_OVERLAY_BLEND_NONE;
};

// The blend mode that a picture's alphas call for.
NLX_VideoOverlayBlendMode NLX_ScanImageBlendMode(const NLX_Image& image);
