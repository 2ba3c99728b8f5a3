/*
 * Holds the shared state of objects drawn over video (area, blinking, flags, alpha, native
 * resolution) and three kinds built on it: text, text that follows a camera's pan position, and
 * pictures. Setters change fields under m_lock and raise flags that record unsaved changes and
 * pending redraws. For text, Render draws the composed string and ResetText then records it as the
 * last drawn one, so the two are used as a pair. BuildRendering picks a blend mode and caches it
 * in m_blendMode, which setters put back to NONE when colours or pictures change. Each kind saves
 * itself as an XML element that nests the shared object element, and reads it back the same way.
 */
#include "video/VideoOverlayObject.h"

#include <algorithm>

#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "xml/TokenTables.h"

namespace {

// The first failure of a run of element writes.
struct ElementWrites {
    // Zero means that no write has failed so far, so a run of writes can be tested once at its
    // end.
    NLX_Status status = 0;
    // Later failures don't replace the first: results of 0, 5 and 7 leave 5. The writes after a
    // failure still run, because nothing here stops the sequence.
    void Keep(NLX_Status written) {
        if (status == 0)
            status = written;
    }
};

// Indexed by the NLX_VideoOverlayAlign value. ReadObjectElement casts the matching index to the
// enum and WriteObjectElement indexes with the enum, so the order here and the enum values must
// stay in step.
const wchar_t* const kAlignNames[] = {L"left", L"right", L"center"};

// Reads the elements of one object element until its end tag, handing every
// start or empty child to the handler; a handler that reads a whole child
// sets consumed.
template <class Token, class Handler>
NLX_Status ReadChildren(NLX_XmlReader& reader, Token& token, Handler handler) {
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        // Running out of input inside an element means the document was cut short, so it is
        // reported as a format error. Other read errors keep their own status.
        if (status != 0)
            return NLX_FAIL(status == NLX_STATUS_FILE_END_OF_FILE ? NLX_STATUS_FILE_INVALID_FORMAT
                                                                  : status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        // An end tag with id 0 is taken as the end of the enclosing element and finishes the loop
        // normally. An end tag with another id at this level is a format error.
        if (kind == NLX_XML_NODE_END && token.Id() == 0)
            return 0;
        if (kind == NLX_XML_NODE_END)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        bool consumed = false;
        status = handler(consumed);
        if (status != 0)
            return NLX_FAIL(status);
        // A child whose text was taken by the handler still has its end tag ahead. A consumed
        // child is already past its own, and reading one more here would swallow a tag that
        // belongs to the parent.
        if (!consumed) {
            status = token.ReadEndElement(reader);
            if (status != 0)
                return NLX_FAIL(status);
        }
    }
}

NLX_Status TextUInt(const NLX_Token& token, uint32_t& value) {
    NLX_Status status = token.GetTextUInt(value);
    return status == 0 ? 0 : NLX_FAIL(status);
}

}  // namespace

// ---- base

NLX_FontSize NLX_VideoOverlayObject::GetNaturalSize(const std::optional<NLX_FontSize>&) const {
    // The text and image kinds fall back to the same 32 x 32 when they have nothing to measure, so
    // an empty object still has an area.
    return {32, 32};
}

// The argument has no influence on the answer here.
bool NLX_VideoOverlayObject::IsModified(bool) const {
    return m_modified;
}

// Takes no lock itself; the setters call it while holding m_lock. m_modified stands for unsaved
// changes and is cleared by a successful read or write, while m_fullRedraw makes the text object's
// Render repaint its background.
void NLX_VideoOverlayObject::MarkAll() {
    m_modified = true;
    m_changed = true;
    m_fullRedraw = true;
}

// Passing false clears the unsaved mark but keeps a pending full redraw; passing true also
// requests one.
void NLX_VideoOverlayObject::SetModified(bool modified) {
    m_modified = modified;
    m_fullRedraw = m_fullRedraw || modified;
}

void NLX_VideoOverlayObject::Update(const NLX_VideoOverlayParameters& parameters) {
    NLX_LockObject lock(m_lock);
    // The first call just records the tick, so the first phase is counted from the first update
    // and not from tick zero.
    if (!m_blinkTaken) {
        m_blinkTaken = true;
        m_lastBlinkTick = parameters.tickCount;
    }
    // Each phase has its own length, and -1 means that the current phase never ends by itself.
    const int32_t interval = m_visible ? m_showInterval : m_hideInterval;
    if (interval == -1)
        return;
    // A call flips the state at most once, and the new phase starts at the current tick, not at
    // the moment it was due. With an interval of 500 and a call after 530 ticks, the next phase
    // counts from 530. An interval of 0 flips on every call.
    if (parameters.tickCount - m_lastBlinkTick >= static_cast<uint32_t>(interval)) {
        m_visible = !m_visible;
        m_lastBlinkTick = parameters.tickCount;
    }
}

// The base has nothing to draw: it reports success and leaves the target and the width output
// untouched.
NLX_Status NLX_VideoOverlayObject::Render(NLX_Image&, const std::optional<NLX_FontSize>&, int32_t*,
                                          bool) {
    return 0;
}

NLX_Status NLX_VideoOverlayObject::RenderLocked(NLX_Image& target,
                                                const std::optional<NLX_FontSize>& size,
                                                int32_t* width, bool force) {
    // Holds the lock across the whole virtual Render. The text object's Render locks m_lock again
    // on the same thread, so the lock has to allow re-entry.
    NLX_LockObject lock(m_lock);
    return Render(target, size, width, force);
}

// Full width has no flag of its own: it is encoded as -1 in both x1 and x2, so an area with those
// two values can't mean anything else.
bool NLX_VideoOverlayObject::IsFullWidth() const {
    return m_area.x1 == -1 && m_area.x2 == -1;
}

// Gives callers usable coordinates by replacing the -1 markers with 0 to 10000, the span of the
// whole frame. GetStoredArea returns the markers as they are.
NLX_OverlayArea NLX_VideoOverlayObject::GetArea() const {
    NLX_OverlayArea area = m_area;
    if (IsFullWidth()) {
        area.x1 = 0;
        area.x2 = 10000;
    }
    return area;
}

NLX_OverlayArea NLX_VideoOverlayObject::GetStoredArea() const {
    return m_area;
}

// On a full-width object the x arguments are ignored, and SetFullWidth(false) is the setter that
// ends that mode. Passing -1 for both x values turns an ordinary object into a full-width one.
void NLX_VideoOverlayObject::SetArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    NLX_LockObject lock(m_lock);
    if (IsFullWidth())
        x1 = x2 = -1;  // a full-width object keeps spanning the frame
    // Compared after the x values were replaced, so moving a full-width object sideways counts as
    // no change and causes no redraw.
    if (m_area.x1 == x1 && m_area.y1 == y1 && m_area.x2 == x2 && m_area.y2 == y2)
        return;
    m_area = {x1, y1, x2, y2};
    MarkAll();
}

void NLX_VideoOverlayObject::SetFullWidth(bool on) {
    if (on) {
        NLX_LockObject lock(m_lock);
        if (IsFullWidth())
            return;
        m_area.x1 = m_area.x2 = -1;
        MarkAll();
        return;
    }
    if (!IsFullWidth())
        return;
    NLX_LockObject lock(m_lock);
    // measured as an object of its own width
    m_area.x1 = 0;
    m_area.x2 = 0;
    // The -1 markers must be gone before this call. While IsFullWidth holds, the text object
    // answers with the entire native width, and otherwise with the width of its composed text.
    const NLX_FontSize natural = GetNaturalSize(std::nullopt);
    m_area.x2 = natural.width;
    MarkAll();
}

void NLX_VideoOverlayObject::SetLinePosEnabled(bool on) {
    NLX_LockObject lock(m_lock);
    // Touches a single bit and keeps the other flags. If the bit already has the wanted value, the
    // method returns without marking anything.
    const uint32_t flags =
        on ? m_flags | NLX_OVERLAY_FLAG_LINE_POS : m_flags & ~NLX_OVERLAY_FLAG_LINE_POS;
    if (flags == m_flags)
        return;
    m_flags = flags;
    MarkAll();
}

void NLX_VideoOverlayObject::SetLinePos(const NLX_Point& point) {
    NLX_LockObject lock(m_lock);
    if (point == m_linePos)
        return;
    m_linePos = point;
    MarkAll();
}

// Replaces the whole flag word, the line position bit included, and marks the object even if the
// value is the same.
void NLX_VideoOverlayObject::SetFlags(uint32_t flags) {
    NLX_LockObject lock(m_lock);
    m_flags = flags;
    MarkAll();
}

void NLX_VideoOverlayObject::SetNativeResolution(int32_t width, int32_t height) {
    NLX_LockObject lock(m_lock);
    // Width is the divisor below, so zero can't be let through. A zero in either value is logged
    // and replaced by 720 x 480 with its matching aspect.
    if (width != 0 && height != 0) {
        m_nativeWidth = width;
        m_nativeHeight = height;
        // Height on a scale where the width is 10000; adding 0.5 before the cast rounds to
        // nearest. 640 x 480 gives 15.625 * 480 = 7500, and 720 x 480 gives 6666.67, stored as
        // 6667.
        m_nativeAspectHeight = static_cast<int32_t>(10000.0 / width * height + 0.5);
    } else {
        NLX_LOG(NLX_LOG_ERROR, L"Overlay - Invalid native resolution %d x %d", width, height);
        m_nativeWidth = 720;
        m_nativeHeight = 480;
        m_nativeAspectHeight = 6667;
    }
    MarkAll();
}

void NLX_VideoOverlayObject::SetNativeResolutionForFormat(int32_t format) {
    struct Row {
        int32_t width, height, aspect;
    };
    // The row number is the format value, so the order matters. The aspect is stored, not computed
    // from the other two columns: the 704 x 480 rows carry 6667, the same as 720 x 480.
    static const Row kRows[] = {
        {720, 480, 6667},  {640, 480, 7500}, {640, 480, 7500}, {320, 240, 7500}, {1920, 1080, 5625},
        {1280, 720, 5625}, {704, 480, 6667}, {352, 240, 6667}, {704, 480, 6667}, {3840, 2160, 5625},
    };
    // The bound 9 is the last row of the table and must grow with it. Values outside 0 to 9 use
    // row 0, so -1 and 10 both give 720 x 480, without a log entry.
    const Row& row = format >= 0 && format <= 9 ? kRows[format] : kRows[0];
    NLX_LockObject lock(m_lock);
    m_nativeWidth = row.width;
    m_nativeHeight = row.height;
    m_nativeAspectHeight = row.aspect;
    MarkAll();
}

void NLX_VideoOverlayObject::SetAlphaMultiplier(uint32_t alpha) {
    NLX_LockObject lock(m_lock);
    // 255 means unscaled. Render computes channel * m_alpha / 255, so the cap keeps a scaled
    // channel from exceeding its original value.
    m_alpha = std::min<uint32_t>(alpha, 255);
    DropRendering();
    MarkAll();
}

// Raises the unsaved and redraw marks directly and leaves m_changed as it was, unlike MarkAll.
void NLX_VideoOverlayObject::SetPublicIndex(int32_t index) {
    NLX_LockObject lock(m_lock);
    m_publicIndex = index;
    m_modified = true;
    m_fullRedraw = true;
}

void NLX_VideoOverlayObject::SetAutoSizeAlign(NLX_VideoOverlayAlign align) {
    NLX_LockObject lock(m_lock);
    m_align = align;
    m_modified = true;
    m_fullRedraw = true;
}

// The running phase isn't restarted. If an object has been visible for 400 ticks and the show
// interval becomes 300, the next Update hides it. Passing -1 for a phase makes the object stay in
// it once it is reached.
void NLX_VideoOverlayObject::SetBlinkIntervals(int32_t show, int32_t hide) {
    NLX_LockObject lock(m_lock);
    m_showInterval = show;
    m_hideInterval = hide;
    m_modified = true;
}

void NLX_VideoOverlayObject::SetVisible(bool visible) {
    NLX_LockObject lock(m_lock);
    if (m_visible == visible)
        return;
    // Visibility isn't written to the XML, so m_modified stays untouched. The blink timer keeps
    // running too, and a later Update can flip the state again.
    m_visible = visible;
    m_changed = true;
}

// Takes no lock: the derived Assign methods call it with both objects locked. The marks and the
// blink timing are copied as well, so a copy of an unsaved object is also unsaved. A new base
// field has to be added here, or Clone loses it.
void NLX_VideoOverlayObject::Assign(const NLX_VideoOverlayObject& o) {
    m_showInterval = o.m_showInterval;
    m_hideInterval = o.m_hideInterval;
    m_flags = o.m_flags;
    m_area = o.m_area;
    m_linePos = o.m_linePos;
    m_nativeWidth = o.m_nativeWidth;
    m_nativeHeight = o.m_nativeHeight;
    m_nativeAspectHeight = o.m_nativeAspectHeight;
    m_alpha = o.m_alpha;
    m_publicIndex = o.m_publicIndex;
    m_align = o.m_align;
    m_lastBlinkTick = o.m_lastBlinkTick;
    m_blinkTaken = o.m_blinkTaken;
    m_modified = o.m_modified;
    m_changed = o.m_changed;
    m_visible = o.m_visible;
    m_empty = o.m_empty;
    m_fullRedraw = o.m_fullRedraw;
}

NLX_Status NLX_VideoOverlayObject::ReadToken(NLX_XmlReader& reader, const NLX_Token& start) {
    return ReadObjectElement(reader, start);
}

NLX_Status NLX_VideoOverlayObject::WriteToken(NLX_XmlWriter& writer) {
    return WriteObjectElement(writer);
}

NLX_Status NLX_VideoOverlayObject::ReadObjectElement(NLX_XmlReader& reader,
                                                     const NLX_Token& start) {
    NLX_LockObject lock(m_lock);
    // Set before reading, so an element without a native resolution ends up with 720 x 480. Other
    // fields, such as the flags and line position, keep their earlier values when their elements
    // are absent.
    m_nativeWidth = 720;
    m_nativeHeight = 480;
    m_nativeAspectHeight = 6667;
    // Collected in locals because the far corner needs both position and size, and the elements
    // may come in any order. Absent ones count as 0.
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (!start.IsEmptyElement()) {
        NLX_TokenVideoOverlayObject token;
        NLX_Status status = ReadChildren(reader, token, [&](bool&) -> NLX_Status {
            uint32_t u = 0;
            NLX_Status s = 0;
            switch (token.Id()) {
                case NLX_TokenVideoOverlayObjectId::x:
                    return token.GetTextInt(x);
                case NLX_TokenVideoOverlayObjectId::y:
                    return token.GetTextInt(y);
                case NLX_TokenVideoOverlayObjectId::linepos:
                    return token.GetTextPoint(m_linePos);
                case NLX_TokenVideoOverlayObjectId::flags:
                    return TextUInt(token, m_flags);
                case NLX_TokenVideoOverlayObjectId::width:
                    return token.GetTextInt(width);
                case NLX_TokenVideoOverlayObjectId::height:
                    return token.GetTextInt(height);
                case NLX_TokenVideoOverlayObjectId::nativeresolution: {
                    NLX_Point size;
                    s = token.GetTextPoint(size);
                    // SetNativeResolution derives the aspect height and replaces zero sizes. It
                    // takes m_lock again under the lock held by this method, which relies on
                    // re-entry.
                    if (s == 0)
                        SetNativeResolution(size.x, size.y);
                    return s;
                }
                case NLX_TokenVideoOverlayObjectId::displaytimeout:
                    s = TextUInt(token, u);
                    // Fills the same field as showintervalms, so the later of the two elements
                    // wins. A timeout of 0 means the object stays shown, which Update expects as
                    // -1.
                    m_showInterval = u == 0 ? -1 : static_cast<int32_t>(u);
                    return s;
                case NLX_TokenVideoOverlayObjectId::showintervalms:
                    s = TextUInt(token, u);
                    // The writer stores -1 as the unsigned 4294967295, and this cast turns it back
                    // into -1.
                    m_showInterval = static_cast<int32_t>(u);
                    return s;
                case NLX_TokenVideoOverlayObjectId::hideintervalms:
                    s = TextUInt(token, u);
                    m_hideInterval = static_cast<int32_t>(u);
                    return s;
                case NLX_TokenVideoOverlayObjectId::alphamultiplier:
                    s = TextUInt(token, u);
                    m_alpha = std::min<uint32_t>(u, 255);
                    return s;
                case NLX_TokenVideoOverlayObjectId::publicindex:
                    s = TextUInt(token, u);
                    m_publicIndex = static_cast<int32_t>(u);
                    return s;
                // An unknown name isn't an error: no entry matches and the alignment keeps its
                // value.
                case NLX_TokenVideoOverlayObjectId::autosizealign:
                    for (int i = 0; i < 3; ++i)
                        if (token.Text() == kAlignNames[i])
                            m_align = static_cast<NLX_VideoOverlayAlign>(i);
                    return 0;
                default:
                    return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            }
        });
        // After a failure, fields read so far keep their new values, but the area is still the old
        // one because it is assigned below.
        if (status != 0)
            return NLX_FAIL(status);
    }
    m_area.x1 = x;
    m_area.y1 = y;
    // The full-width marker has to be kept apart from the sum: -1 + -1 would store -2, and
    // IsFullWidth would no longer recognise it. An ordinary x of 100 and width of 300 give 400.
    m_area.x2 = x == -1 && width == -1 ? -1 : x + width;
    m_area.y2 = y + height;
    // Must follow the loop, since SetNativeResolution marks the object as modified. What was just
    // read matches its source, but it still counts as changed for display.
    m_modified = false;
    m_changed = true;
    return 0;
}

NLX_Status NLX_VideoOverlayObject::WriteObjectElement(NLX_XmlWriter& writer) {
    NLX_LockObject lock(m_lock);
    NLX_TokenVideoOverlayObject token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenVideoOverlayObjectId::object).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    // Each element's result counts: a save with a missing element failed.
    ElementWrites writes;
    // The markers are written out explicitly for x and width. The subtraction used in the other
    // branch would give -1 - -1 = 0 and lose the full-width mode.
    if (IsFullWidth()) {
        writes.Keep(
            token.SetElementUInt(NLX_TokenVideoOverlayObjectId::x, 0xFFFFFFFF, NLX_TOKEN_UINT_HEX)
                .WriteElement());
        writes.Keep(
            token.SetElementInt(NLX_TokenVideoOverlayObjectId::y, m_area.y1).WriteElement());
        writes.Keep(token
                        .SetElementUInt(NLX_TokenVideoOverlayObjectId::width, 0xFFFFFFFF,
                                        NLX_TOKEN_UINT_HEX)
                        .WriteElement());
    } else {
        writes.Keep(
            token.SetElementInt(NLX_TokenVideoOverlayObjectId::x, m_area.x1).WriteElement());
        writes.Keep(
            token.SetElementInt(NLX_TokenVideoOverlayObjectId::y, m_area.y1).WriteElement());
        writes.Keep(token.SetElementInt(NLX_TokenVideoOverlayObjectId::width, m_area.x2 - m_area.x1)
                        .WriteElement());
    }
    writes.Keep(token.SetElementInt(NLX_TokenVideoOverlayObjectId::height, m_area.y2 - m_area.y1)
                    .WriteElement());
    // A line position with -1 in either coordinate counts as unset and gets no element.
    if (m_linePos.x != -1 && m_linePos.y != -1)
        writes.Keep(token.SetElementPoint(NLX_TokenVideoOverlayObjectId::linepos, m_linePos)
                        .WriteElement());
    if (m_flags != 0)
        writes.Keep(token
                        .SetElementUInt(NLX_TokenVideoOverlayObjectId::flags, m_flags,
                                        NLX_TOKEN_UINT_DECIMAL)
                        .WriteElement());
    // An interval of -1 goes out as 4294967295, which the reader casts back. The displaytimeout
    // form is accepted on reading but not written.
    writes.Keep(token
                    .SetElementUInt(NLX_TokenVideoOverlayObjectId::showintervalms,
                                    static_cast<uint32_t>(m_showInterval), NLX_TOKEN_UINT_DECIMAL)
                    .WriteElement());
    writes.Keep(token
                    .SetElementUInt(NLX_TokenVideoOverlayObjectId::hideintervalms,
                                    static_cast<uint32_t>(m_hideInterval), NLX_TOKEN_UINT_DECIMAL)
                    .WriteElement());
    writes.Keep(token
                    .SetElementUInt(NLX_TokenVideoOverlayObjectId::alphamultiplier, m_alpha,
                                    NLX_TOKEN_UINT_DECIMAL)
                    .WriteElement());
    writes.Keep(token
                    .SetElementUInt(NLX_TokenVideoOverlayObjectId::publicindex,
                                    static_cast<uint32_t>(m_publicIndex), NLX_TOKEN_UINT_DECIMAL)
                    .WriteElement());
    // Left gets no element. The range test also protects the index into kAlignNames.
    if (m_align != NLX_OVERLAY_ALIGN_LEFT && m_align >= 0 && m_align <= 2)
        writes.Keep(
            token.SetElementText(NLX_TokenVideoOverlayObjectId::autosizealign, kAlignNames[m_align])
                .WriteElement());
    if (m_nativeWidth != 0 || m_nativeHeight != 0)
        writes.Keep(token
                        .SetElementPoint(NLX_TokenVideoOverlayObjectId::nativeresolution,
                                         NLX_Point{m_nativeWidth, m_nativeHeight})
                        .WriteElement());
    // Tested before the end tag, so a failed run of writes leaves the element unclosed and the
    // object still marked as modified.
    if (writes.status != 0)
        return NLX_FAIL(writes.status);
    status = token.WriteEndElement();
    if (status != 0)
        return NLX_FAIL(status);
    m_modified = false;
    return 0;
}

// One partly transparent alpha settles on ALPHA at once, while a fully transparent one is just
// remembered until the scan ends. Alphas 255, 0, 255 give COLOR_KEYED; 255, 0, 128 give ALPHA; an
// image without pixels or palette gives OPAQUE.
NLX_VideoOverlayBlendMode NLX_ScanImageBlendMode(const NLX_Image& image) {
    bool transparent = false;
    auto classify = [&transparent](uint32_t alpha) {
        if (alpha > 0 && alpha < 255)
            return true;
        if (alpha == 0)
            transparent = true;
        return false;
    };
    // For a paletted image the entries are examined instead of the pixels, so an entry that no
    // pixel uses still influences the result.
    if (image.GetPaletteEntryCount() > 0) {
        for (int32_t i = 0; i < image.GetPaletteEntryCount(); ++i)
            if (classify(image.GetPaletteEntry(i).GetAlpha()))
                return NLX_OVERLAY_BLEND_ALPHA;
    } else {
        for (int32_t y = 0; y < image.GetHeight(); ++y)
            for (int32_t x = 0; x < image.GetWidth(); ++x)
                if (classify(image.GetPixel(x, y).GetAlpha()))
                    return NLX_OVERLAY_BLEND_ALPHA;
    }
    return transparent ? NLX_OVERLAY_BLEND_COLOR_KEYED : NLX_OVERLAY_BLEND_OPAQUE;
}

// ---- text object: style, XML, size and drawing (the fields are in
// VideoOverlayText.cpp)

NLX_VideoOverlayObjectText::NLX_VideoOverlayObjectText()
    : m_foreColor(NLX_Color::FromStandardIndex(7)),
      m_backColor(NLX_Color::FromStandardIndex(16)),
      m_borderColor(NLX_Color::FromStandardIndex(16)) {}

std::unique_ptr<NLX_VideoOverlayObject> NLX_VideoOverlayObjectText::Clone() const {
    auto copy = std::make_unique<NLX_VideoOverlayObjectText>();
    copy->Assign(*this);
    return copy;
}

void NLX_VideoOverlayObjectText::Assign(const NLX_VideoOverlayObjectText& o) {
    // Copying onto itself has nothing to do, and returning here avoids locking the same object
    // twice.
    if (&o == this)
        return;
    NLX_LockObject lock(m_lock);
    NLX_LockObject other(o.m_lock);
    NLX_VideoOverlayObject::Assign(o);
    m_template = o.m_template;
    m_lastDrawn = o.m_lastDrawn;
    // The font list, like the image list below, is copied as a pointer: both objects then use the
    // same list, which must outlive them.
    m_fonts = o.m_fonts;
    m_fontIndex = o.m_fontIndex;
    m_images = o.m_images;
    m_imageName = o.m_imageName;
    m_foreColor = o.m_foreColor;
    m_backColor = o.m_backColor;
    m_borderColor = o.m_borderColor;
    m_blendMode = o.m_blendMode;
    m_enabled = o.m_enabled;
    m_parts = o.m_parts;
}

void NLX_VideoOverlayObjectText::SetForeColor(const NLX_Color& color) {
    NLX_LockObject lock(m_lock);
    m_foreColor = color;
    // BuildRendering derives the mode from the alphas of the three colours, so the cached answer
    // is dropped whenever one of them is set.
    m_blendMode = NLX_OVERLAY_BLEND_NONE;
    MarkAll();
}

void NLX_VideoOverlayObjectText::SetBackColor(const NLX_Color& color) {
    NLX_LockObject lock(m_lock);
    m_backColor = color;
    m_blendMode = NLX_OVERLAY_BLEND_NONE;
    MarkAll();
}

void NLX_VideoOverlayObjectText::SetBorderColor(const NLX_Color& color) {
    NLX_LockObject lock(m_lock);
    m_borderColor = color;
    m_blendMode = NLX_OVERLAY_BLEND_NONE;
    MarkAll();
}

// The index isn't checked here; FindFont returns null for one that doesn't fit the list, so index
// and list can be set in either order. The blend mode doesn't depend on the font and stays cached.
void NLX_VideoOverlayObjectText::SetFontIndex(int32_t index) {
    NLX_LockObject lock(m_lock);
    m_fontIndex = index;
    MarkAll();
}

void NLX_VideoOverlayObjectText::SetFontList(const NLX_FontList* fonts) {
    NLX_LockObject lock(m_lock);
    m_fonts = fonts;
    MarkAll();
}

void NLX_VideoOverlayObjectText::SetImageList(const NLX_ImageMap* images) {
    NLX_LockObject lock(m_lock);
    m_images = images;
    m_blendMode = NLX_OVERLAY_BLEND_NONE;
    MarkAll();
}

void NLX_VideoOverlayObjectText::SetImageName(const std::wstring& name) {
    NLX_LockObject lock(m_lock);
    m_imageName = name;
    m_blendMode = NLX_OVERLAY_BLEND_NONE;
    MarkAll();
}

const NLX_Font* NLX_VideoOverlayObjectText::FindFont() const {
    if (m_fonts == nullptr || m_fontIndex < 0 ||
        static_cast<size_t>(m_fontIndex) >= m_fonts->size())
        return nullptr;
    return (*m_fonts)[static_cast<size_t>(m_fontIndex)].get();
}

// The returned picture still belongs to the map. A missing list, an empty name and an unknown name
// all give null, and the object is then treated as plain text.
const NLX_Image* NLX_VideoOverlayObjectText::FindImage() const {
    if (m_images == nullptr || m_imageName.empty())
        return nullptr;
    auto it = m_images->find(m_imageName);
    return it == m_images->end() ? nullptr : it->second.get();
}

NLX_Status NLX_VideoOverlayObjectText::ReadToken(NLX_XmlReader& reader, const NLX_Token& start) {
    if (start.IsEmptyElement())
        return 0;
    NLX_TokenVideoOverlayObjectText token;
    NLX_Status status = ReadChildren(reader, token, [&](bool& consumed) -> NLX_Status {
        uint32_t u = 0;
        NLX_Status s = 0;
        switch (token.Id()) {
            case NLX_TokenVideoOverlayObjectTextId::object:
                // ReadObjectElement reads up to and including the end tag of the nested element,
                // so ReadChildren must not look for another.
                consumed = true;
                return ReadObjectElement(reader, token);
            case NLX_TokenVideoOverlayObjectTextId::fontindex: {
                NLX_LockObject lock(m_lock);
                return token.GetTextInt(m_fontIndex);
            }
            case NLX_TokenVideoOverlayObjectTextId::forecolor:
            case NLX_TokenVideoOverlayObjectTextId::backcolor:
            case NLX_TokenVideoOverlayObjectTextId::bordercolor: {
                s = TextUInt(token, u);
                NLX_LockObject lock(m_lock);
                NLX_Color& color =
                    token.Id() == NLX_TokenVideoOverlayObjectTextId::forecolor   ? m_foreColor
                    : token.Id() == NLX_TokenVideoOverlayObjectTextId::backcolor ? m_backColor
                                                                                 : m_borderColor;
                color = NLX_Color(u);
                return s;
            }
            case NLX_TokenVideoOverlayObjectTextId::string:
                SetText(token.Text());
                return 0;
            case NLX_TokenVideoOverlayObjectTextId::bitmap: {
                // a picture inside a text element is read and dropped
                consumed = true;
                // Reading into a temporary moves the reader past the picture's end tag, so the
                // elements after it can still be read.
                NLX_Bitmap dropped;
                return dropped.ReadXml(reader, token);
            }
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
    });
    if (status != 0)
        return NLX_FAIL(status);
    // Cleared after all children are read, because applying them can raise the mark again.
    m_modified = false;
    m_changed = true;
    return 0;
}

NLX_Status NLX_VideoOverlayObjectText::WriteToken(NLX_XmlWriter& writer) {
    NLX_LockObject lock(m_lock);
    NLX_TokenVideoOverlayObjectText token;
    token.SetWriter(&writer);
    NLX_Status status =
        token.SetElement(NLX_TokenVideoOverlayObjectTextId::text).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    status = WriteObjectElement(writer);
    if (status != 0)
        return NLX_FAIL(status);
    ElementWrites writes;
    writes.Keep(token.SetElementInt(NLX_TokenVideoOverlayObjectTextId::fontindex, m_fontIndex)
                    .WriteElement());
    writes.Keep(token
                    .SetElementUInt(NLX_TokenVideoOverlayObjectTextId::forecolor,
                                    m_foreColor.GetValue(), NLX_TOKEN_UINT_HEX)
                    .WriteElement());
    writes.Keep(token
                    .SetElementUInt(NLX_TokenVideoOverlayObjectTextId::backcolor,
                                    m_backColor.GetValue(), NLX_TOKEN_UINT_HEX)
                    .WriteElement());
    writes.Keep(token
                    .SetElementUInt(NLX_TokenVideoOverlayObjectTextId::bordercolor,
                                    m_borderColor.GetValue(), NLX_TOKEN_UINT_HEX)
                    .WriteElement());
    // The template itself is saved, not the text composed from it, so its fields are evaluated
    // afresh after loading.
    writes.Keep(token.SetElementString(NLX_TokenVideoOverlayObjectTextId::string, m_template)
                    .WriteElement());
    if (writes.status != 0)
        return NLX_FAIL(writes.status);
    status = token.WriteEndElement();
    if (status != 0)
        return NLX_FAIL(status);
    m_modified = false;
    return 0;
}

NLX_FontSize NLX_VideoOverlayObjectText::GetNaturalSize(
    const std::optional<NLX_FontSize>& target) const {
    NLX_LockObject lock(m_lock);
    const NLX_FontSize native{m_nativeWidth, m_nativeHeight};
    // A picture takes precedence over text, as it does in Render and BuildRendering.
    if (const NLX_Image* image = FindImage()) {
        NLX_FontSize size{image->GetWidth(), image->GetHeight()};
        if (target && native.width != 0 && native.height != 0) {
            // Scales from native to target resolution: a picture 100 wide with a native width of
            // 720 and a target of 1440 becomes 200. The 64-bit product keeps large sizes from
            // overflowing before the division.
            size.width = static_cast<int32_t>(static_cast<int64_t>(size.width) * target->width /
                                              native.width);
            size.height = static_cast<int32_t>(static_cast<int64_t>(size.height) * target->height /
                                               native.height);
        }
        // Integer division can shrink a small picture to nothing: 1 * 320 / 720 is 0. The
        // placeholder size is used then.
        if (size.width == 0 || size.height == 0)
            return {32, 32};
        return size;
    }
    const NLX_Font* font = FindFont();
    if (font == nullptr || m_template.empty())
        return {32, 32};
    NLX_FontSize size;
    std::optional<NLX_FontSize> design;
    if (target)
        design = native;
    // A full-width object takes its width from the target or native resolution, so its text isn't
    // composed, and a single space is enough to measure the line height.
    if (IsFullWidth()) {
        size.height = font->MeasureText(" ", design, target).height;
        size.width = target ? target->width : native.width;
    } else {
        std::string text;
        // The cast is needed because composing isn't a const operation. ComposeAsciiLocked runs
        // under the lock taken at the top.
        const_cast<NLX_VideoOverlayObjectText*>(this)->ComposeAsciiLocked(text);
        size = font->MeasureText(text.c_str(), design, target);
    }
    // A negative width is turned into 0 x 0. The rounding below makes the width 8, but the height
    // stays 0, so the result is the 32 x 32 placeholder.
    if (size.width < 0)
        size = {0, 0};
    // Goes to the next multiple of 8 above the width, even from an exact multiple: 13 becomes 16
    // and 16 becomes 24.
    size.width = (size.width + 8) / 8 * 8;
    if (size.width == 0 || size.height == 0)
        return {32, 32};
    return size;
}

NLX_VideoOverlayBlendMode NLX_VideoOverlayObjectText::BuildRendering() {
    NLX_LockObject lock(m_lock);
    // Checked ahead of the cached mode, because any multiplier below 255 makes even opaque content
    // translucent.
    if (m_alpha != 255)
        return m_blendMode = NLX_OVERLAY_BLEND_ALPHA;
    if (m_blendMode != NLX_OVERLAY_BLEND_NONE)
        return m_blendMode;
    if (const NLX_Image* image = FindImage())
        return m_blendMode = NLX_ScanImageBlendMode(*image);
    const uint32_t fore = m_foreColor.GetAlpha(), back = m_backColor.GetAlpha();
    const uint32_t border = m_borderColor.GetAlpha();
    // A fully transparent colour is tested before partly transparent ones, so alphas of 0, 128 and
    // 255 give COLOR_KEYED. Without a zero, any value below 255 gives ALPHA.
    if (fore == 0 || back == 0)
        return m_blendMode = NLX_OVERLAY_BLEND_COLOR_KEYED;
    if (border == 0)
        return m_blendMode = NLX_OVERLAY_BLEND_COLOR_KEYED;
    if (fore == 255 && back == 255 && border == 255)
        return m_blendMode = NLX_OVERLAY_BLEND_OPAQUE;
    return m_blendMode = NLX_OVERLAY_BLEND_ALPHA;
}

NLX_Status NLX_VideoOverlayObjectText::Render(NLX_Image& target,
                                              const std::optional<NLX_FontSize>& size,
                                              int32_t* width, bool force) {
    NLX_LockObject lock(m_lock);
    const NLX_Font* font = FindFont();
    const NLX_Image* image = FindImage();
    if (target.GetPlane(0) == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    int32_t w = target.GetWidth(), h = target.GetHeight();
    // A requested size can narrow the drawing area but never extend it beyond the target.
    if (size) {
        w = std::min(w, size->width);
        h = std::min(h, size->height);
    }
    // The picture is stretched over the whole area, so the width reported is the full w, and the
    // text is not drawn.
    if (image != nullptr) {
        target.StretchBlit(0, 0, w, h, *image, 0, 0, image->GetWidth(), image->GetHeight(),
                           m_alpha);
        if (width)
            *width = w;
        return 0;
    }
    // Without a font the area gets the background colour and the reported width is 0, yet the call
    // counts as a success.
    if (font == nullptr) {
        target.Fill(m_backColor);
        if (width)
            *width = 0;
        return 0;
    }
    std::string text;
    ComposeAsciiLocked(text);
    NLX_Color fore = m_foreColor, back = m_backColor, border = m_borderColor;
    if (m_alpha < 255) {
        // every channel, alpha included, is scaled
        auto scale = [this](const NLX_Color& c) {
            // Integer division rounds down: a channel of 200 with a multiplier of 128 becomes 100.
            return NLX_Color::FromChannels(c.GetRed() * m_alpha / 255, c.GetGreen() * m_alpha / 255,
                                           c.GetBlue() * m_alpha / 255,
                                           c.GetAlpha() * m_alpha / 255);
        };
        fore = scale(fore);
        back = scale(back);
        border = scale(border);
    }
    // The two steps belong together. RenderText receives m_lastDrawn as the text already on the
    // target; after the fill nothing is there any more, so the record has to be empty too.
    if (force || m_fullRedraw) {
        m_lastDrawn.clear();
        target.Fill(back);
    }
    NLX_FontRenderParams params;
    params.text = text.c_str();
    params.previousText = m_lastDrawn.c_str();
    params.textColor = fore;
    params.backColor = back;
    params.borderColor = border;
    font->RenderText(target, params);
    // Clears what a longer earlier text left to the right of the new one. If the old text ended at
    // 120 and the new one at 80, the pixels from 80 to the requested width are painted over.
    if (size && params.x < size->width)
        target.FillRect({params.x, 0, size->width, h}, back);
    if (width)
        *width = params.x;
    return 0;
}

// Render doesn't clear m_fullRedraw or record its text. Until this is called after drawing, a
// pending full redraw is repeated by every text Render.
void NLX_VideoOverlayObjectText::ResetText() {
    NLX_LockObject lock(m_lock);
    ComposeAsciiLocked(m_lastDrawn);
    m_fullRedraw = false;
}

void NLX_VideoOverlayObjectText::ComposeText() {
    NLX_LockObject lock(m_lock);
    std::wstring text;
    ComposeLocked(text);
    // The composed text is discarded; the point is to learn whether there is anything to show. A
    // picture counts as content even when the text is empty.
    m_empty = text.empty() && FindImage() == nullptr;
}

// ---- text-pan object

std::unique_ptr<NLX_VideoOverlayObject> NLX_VideoOverlayObjectTextPan::Clone() const {
    auto copy = std::make_unique<NLX_VideoOverlayObjectTextPan>();
    copy->Assign(*this);
    // The inherited Assign knows just the text fields, so the pan value needs its own copy to
    // match the text that was copied.
    copy->m_pan = m_pan;
    return copy;
}

void NLX_VideoOverlayObjectTextPan::SetPan(int32_t pan) {
    NLX_LockObject lock(m_lock);
    m_pan = pan;
    const uint32_t value = static_cast<uint32_t>(pan);
    // The position is shown in hundredths with two padded digits: 1234 becomes 12.34 and 5 becomes
    // 0.05.
    SetText(NLX_Format(L"%u.%02u", value / 100, value % 100));
}

void NLX_VideoOverlayObjectTextPan::Update(const NLX_VideoOverlayParameters& parameters) {
    // Runs first so that blinking goes on even when there is no camera or no position to show.
    NLX_VideoOverlayObject::Update(parameters);
    int32_t pan = 0;
    // If no position can be had, the last text stays in place.
    if (parameters.camera == nullptr || parameters.camera->GetPanPosition(pan) != 0)
        return;
    // Setting the text just on a change avoids rebuilding it at every update while the camera
    // stands still.
    if (pan != m_pan)
        SetPan(pan);
}

NLX_Status NLX_VideoOverlayObjectTextPan::ReadToken(NLX_XmlReader& reader, const NLX_Token& start) {
    if (start.IsEmptyElement())
        return 0;
    NLX_TokenVideoOverlayObjectTextPan token;
    NLX_Status status = ReadChildren(reader, token, [&](bool& consumed) -> NLX_Status {
        if (token.Id() != NLX_TokenVideoOverlayObjectTextPanId::text)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        // The nested text element is read to its end by the text object's reader. The pan value
        // has no element of its own, so the loaded text stays until Update sees a position that
        // differs from m_pan.
        consumed = true;
        return NLX_VideoOverlayObjectText::ReadToken(reader, token);
    });
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_VideoOverlayObjectTextPan::WriteToken(NLX_XmlWriter& writer) {
    NLX_TokenVideoOverlayObjectTextPan token;
    token.SetWriter(&writer);
    NLX_Status status =
        token.SetElement(NLX_TokenVideoOverlayObjectTextPanId::textpan).WriteStartElement();
    // The qualified name calls the text version directly; a plain virtual call would come back to
    // this method. Each step runs only if the one before it succeeded, so a failure leaves the
    // outer element open.
    if (status == 0)
        status = NLX_VideoOverlayObjectText::WriteToken(writer);
    if (status == 0)
        status = token.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// ---- image object

NLX_VideoOverlayObjectImage::NLX_VideoOverlayObjectImage()
    : m_colorKey(NLX_Color::FromStandardIndex(17)) {}

std::unique_ptr<NLX_VideoOverlayObject> NLX_VideoOverlayObjectImage::Clone() const {
    auto copy = std::make_unique<NLX_VideoOverlayObjectImage>();
    copy->Assign(*this);
    return copy;
}

void NLX_VideoOverlayObjectImage::Assign(const NLX_VideoOverlayObjectImage& o) {
    if (&o == this)
        return;
    NLX_LockObject lock(m_lock);
    NLX_LockObject other(o.m_lock);
    NLX_VideoOverlayObject::Assign(o);
    m_colorKey = o.m_colorKey;
    m_blendMode = o.m_blendMode;
    // The old picture goes first and the new one is a deep copy, because SetColorKey edits pixels
    // in place and would otherwise alter the source object too. If copying fails, this object is
    // left without a picture and the failure is just traced.
    m_picture.reset();
    if (o.m_picture) {
        auto picture = std::make_unique<NLX_Bitmap>();
        if (picture->CopyFrom(*o.m_picture) == 0)
            m_picture = std::move(picture);
        else
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
    }
}

// Takes ownership; a null pointer removes the picture. The stored colour key isn't applied to the
// new pixels, so SetColorKey has to be called after this for it to take effect.
void NLX_VideoOverlayObjectImage::SetBitmap(std::unique_ptr<NLX_Bitmap> picture) {
    NLX_LockObject lock(m_lock);
    m_picture = std::move(picture);
    m_blendMode = NLX_OVERLAY_BLEND_NONE;
    MarkAll();
}

void NLX_VideoOverlayObjectImage::SetColorKey(const NLX_Color& key) {
    NLX_LockObject lock(m_lock);
    m_colorKey = key;
    // This format has no alpha channel to mark keyed pixels in, so the picture is copied into one
    // that has.
    if (m_picture && m_picture->GetPixelFormat() == NLX_PF_BGR_888) {
        auto converted = std::make_unique<NLX_Bitmap>();
        if (converted->Create(m_picture->GetWidth(), m_picture->GetHeight(), NLX_PF_ARGB_8888, 0,
                              nullptr, nullptr) == 0) {
            converted->Blit(0, 0, *m_picture, 255);
            m_picture = std::move(converted);
        }
    }
    if (m_picture) {
        const uint32_t keyRgb = key.GetRgb();
        auto keyed = [keyRgb](NLX_Color c) {
            // The key is matched by RGB alone. Other pixels are made fully opaque, which brings
            // back those hidden by an earlier key: after keying black and then white, black shows
            // again. Partial transparency in the picture is lost in this step.
            if (c.GetRgb() == keyRgb)
                c.SetAlpha(0);
            else if (c.GetAlpha() < 255)
                c.SetAlpha(255);
            return c;
        };
        // In a paletted picture, changing the entries changes every pixel that uses them, so the
        // pixels themselves needn't be visited.
        if (m_picture->GetPaletteEntryCount() > 0) {
            for (int32_t i = 0; i < m_picture->GetPaletteEntryCount(); ++i)
                m_picture->SetPaletteEntry(i, keyed(m_picture->GetPaletteEntry(i)));
        } else {
            for (int32_t y = 0; y < m_picture->GetHeight(); ++y)
                for (int32_t x = 0; x < m_picture->GetWidth(); ++x)
                    m_picture->SetPixel(x, y, keyed(m_picture->GetPixel(x, y)));
        }
        // No scan is needed, and the mode is set even when no pixel matched the key.
        m_blendMode = NLX_OVERLAY_BLEND_COLOR_KEYED;
    }
    m_changed = true;
    m_fullRedraw = true;
}

NLX_FontSize NLX_VideoOverlayObjectImage::GetNaturalSize(
    const std::optional<NLX_FontSize>& target) const {
    NLX_LockObject lock(m_lock);
    if (!m_picture)
        return {32, 32};
    NLX_FontSize size{m_picture->GetWidth(), m_picture->GetHeight()};
    // Same scaling as for a picture in a text object: a height of 100 with a native height of 480
    // and a target of 1080 becomes 225.
    if (target && m_nativeWidth != 0 && m_nativeHeight != 0) {
        size.width =
            static_cast<int32_t>(static_cast<int64_t>(size.width) * target->width / m_nativeWidth);
        size.height = static_cast<int32_t>(static_cast<int64_t>(size.height) * target->height /
                                           m_nativeHeight);
    }
    if (size.width == 0 || size.height == 0)
        return {32, 32};
    return size;
}

NLX_VideoOverlayBlendMode NLX_VideoOverlayObjectImage::BuildRendering() {
    NLX_LockObject lock(m_lock);
    if (!m_picture)
        return m_blendMode;
    // Returned without being cached, so the mode found from the pixels is still there when the
    // multiplier goes back to 255.
    if (m_alpha != 255)
        return NLX_OVERLAY_BLEND_ALPHA;
    if (m_blendMode != NLX_OVERLAY_BLEND_NONE)
        return m_blendMode;
    return m_blendMode = NLX_ScanImageBlendMode(*m_picture);
}

NLX_Status NLX_VideoOverlayObjectImage::ReadToken(NLX_XmlReader& reader, const NLX_Token& start) {
    // Dropped before anything else, so an element without a bitmap, even an empty one, leaves the
    // object with no picture.
    m_picture.reset();
    if (start.IsEmptyElement())
        return 0;
    NLX_TokenVideoOverlayObjectImage token;
    NLX_Status status = ReadChildren(reader, token, [&](bool& consumed) -> NLX_Status {
        uint32_t u = 0;
        switch (token.Id()) {
            case NLX_TokenVideoOverlayObjectImageId::object:
                consumed = true;
                return ReadObjectElement(reader, token);
            case NLX_TokenVideoOverlayObjectImageId::colorkey: {
                NLX_Status s = TextUInt(token, u);
                // Just stores the key; the pixels are not touched, unlike in SetColorKey.
                m_colorKey = NLX_Color(u);
                return s;
            }
            case NLX_TokenVideoOverlayObjectImageId::bitmap: {
                consumed = true;
                // Read into a separate bitmap, so a failed read never leaves a half-filled picture
                // in the object.
                auto picture = std::make_unique<NLX_Bitmap>();
                NLX_Status s = picture->ReadXml(reader, token);
                if (s != 0)
                    return NLX_FAIL(s);
                m_picture = std::move(picture);
                return 0;
            }
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
    });
    if (status != 0)
        return NLX_FAIL(status);
    m_modified = false;
    m_changed = true;
    return 0;
}

NLX_Status NLX_VideoOverlayObjectImage::WriteToken(NLX_XmlWriter& writer) {
    NLX_LockObject lock(m_lock);
    NLX_TokenVideoOverlayObjectImage token;
    token.SetWriter(&writer);
    NLX_Status status =
        token.SetElement(NLX_TokenVideoOverlayObjectImageId::image).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    status = WriteObjectElement(writer);
    if (status != 0)
        return NLX_FAIL(status);
    status = token
                 .SetElementUInt(NLX_TokenVideoOverlayObjectImageId::colorkey,
                                 m_colorKey.GetValue(), NLX_TOKEN_UINT_HEX)
                 .WriteElement();
    if (status != 0)
        return NLX_FAIL(status);
    // An object without a picture gets no bitmap element, and ReadToken turns that back into no
    // picture.
    if (m_picture) {
        status = m_picture->WriteXml(writer);
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = token.WriteEndElement();
    if (status != 0)
        return NLX_FAIL(status);
    // Reached only after the end tag was written, so the object counts as saved once its element
    // is complete.
    m_modified = false;
    return 0;
}
