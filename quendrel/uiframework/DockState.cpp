/*
 * Carries the main frame's docking layout between the live dock model and the XML of a layout
 * file, with names in place of control ids. On the way out the model becomes a list of named
 * records, which are then written as elements; on the way in the elements become records again,
 * and these are resolved against the frame as it is now, with sizes and positions fitted to it.
 * Names must be registered before a state is applied, because bars that do not resolve drop out. A
 * floating bar takes two records, its own and its floating frame's, which applying joins again in
 * a second pass.
 */
#include "quendrel/uiframework/DockState.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <optional>

#include "core/Format.h"
#include "core/SourceFile.h"
#include "platform/ui/DockPane.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MonitorList.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/uiframework/ControlBarNames.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// IdList turns this name into id 0 and Capture turns id 0 back into it, so no bar can be stored
// under it.
const wchar_t kSeparator[] = L"__separator__";
const wchar_t kUnnamedPrefix[] = L"ControlBar_";
// Serves twice: as the side of the square that FitFloating places on a monitor, and as the width
// and height of a floating bar that has no stored size.
constexpr int32_t kFloatingFrameSize = 200;

// The docking kit's fields that the dock model carries for a bar.
enum Carried : size_t {
    // These are positions in a record's mru list, filled by CarriedOf and read by CarriedAt. The
    // count also tells whether a list is ours, so a new field makes lists of the old length
    // unreadable.
    kMruWidth,
    kMruDockId,
    kFloatStyle,
    kDockLeft,
    kDockTop,
    kDockRight,
    kDockBottom,
    kFloatX,
    kFloatY,
    kCarriedCount
};

// Used in both directions, for writing "mrudockid" and for reading it back; the null row ends the
// table.
const NLX_TokenEntry kDockSiteNames[] = {
    {L"DockSiteLeft", ui::kDockSiteLeft, nullptr},
    {L"DockSiteTop", ui::kDockSiteTop, nullptr},
    {L"DockSiteRight", ui::kDockSiteRight, nullptr},
    {L"DockSiteBottom", ui::kDockSiteBottom, nullptr},
    {nullptr, -1, nullptr},
};

bool IsDockSite(int32_t id) {
    return id == ui::kDockSiteTop || id == ui::kDockSiteBottom || id == ui::kDockSiteLeft ||
           id == ui::kDockSiteRight;
}

std::wstring UnnamedName(uint32_t id) {
    return kUnnamedPrefix + NLX_Format(L"%X", id);
}

// Never fails: an id without a registered name gets its hexadecimal form, so 0xE81F becomes
// "ControlBar_E81F". UnnamedId reverses this.
std::wstring NameOf(uint32_t id, const NLX_ControlBarNames& names) {
    std::wstring name;
    return names.LookupName(id, name) == NLX_STATUS_OK ? name : UnnamedName(id);
}

// "ControlBar_%x": the id, or 0 for any other name.
uint32_t UnnamedId(const std::wstring& name) {
    const std::wstring_view prefix = kUnnamedPrefix;
    // At most eight digits are taken, which is what 32 bits can hold, so the sum below cannot
    // overflow. The bare prefix is no id either.
    if (!name.starts_with(prefix) || name.size() == prefix.size() ||
        name.size() > prefix.size() + 8)
        return 0;
    uint32_t id = 0;
    for (wchar_t c : std::wstring_view(name).substr(prefix.size())) {
        int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                    : c >= L'a' && c <= L'f' ? c - L'a' + 10
                    : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                             : -1;
        if (digit < 0)
            return 0;
        // "E81F" gives 14, then 14 * 16 + 8 = 232, then 3713, then 59423, which is 0xE81F.
        id = id * 16 + static_cast<uint32_t>(digit);
    }
    return id;
}

int32_t CarriedAt(const ui::DockBarRecord& record, Carried at, int32_t otherwise) {
    // A list of any other length was not built by CarriedOf, so its values are ignored and the
    // caller's default is used.
    return record.mru.size() == kCarriedCount ? record.mru[at] : otherwise;
}

// Packs the fields the model has no member for, so that they survive from Apply to the next
// Capture. The casts from unsigned are undone there by the opposite casts.
std::vector<int32_t> CarriedOf(const NLX_DockBarState& bar) {
    std::vector<int32_t> carried(kCarriedCount);
    carried[kMruWidth] = static_cast<int32_t>(bar.mruWidth);
    carried[kMruDockId] = bar.mruDockId;
    carried[kFloatStyle] = static_cast<int32_t>(bar.floatStyle);
    carried[kDockLeft] = bar.mruDockRect.left;
    carried[kDockTop] = bar.mruDockRect.top;
    carried[kDockRight] = bar.mruDockRect.right;
    carried[kDockBottom] = bar.mruDockRect.bottom;
    carried[kFloatX] = bar.mruFloatPosition.x;
    carried[kFloatY] = bar.mruFloatPosition.y;
    return carried;
}

void CaptureBarFields(const ui::DockBarRecord& record, NLX_DockBarState& bar) {
    // Other kinds keep the default sizes, which WriteBar leaves out.
    if (record.kind == ui::DockBarRecord::kPane) {
        bar.horzSize = record.horz;
        bar.vertSize = record.vert;
        bar.floatSize = record.floatSize;
    }
    bar.docking = record.docking;
    // A docked bar's last site is the one it is in now; a floating bar, or one without a site,
    // keeps the site carried from the applied layout.
    bar.mruDockId =
        record.floating || record.site == 0 ? CarriedAt(record, kMruDockId, 0) : record.site;
    bar.floatStyle = static_cast<uint32_t>(CarriedAt(record, kFloatStyle, 0));
    bar.mruDockRect = {CarriedAt(record, kDockLeft, 0), CarriedAt(record, kDockTop, 0),
                       CarriedAt(record, kDockRight, 0), CarriedAt(record, kDockBottom, 0)};
    // A current floating rectangle wins over the carried position; without either, the position is
    // marked as none.
    if (record.floatRect != NLX_Rect())
        bar.mruFloatPosition = {record.floatRect.left, record.floatRect.top};
    else
        bar.mruFloatPosition = {CarriedAt(record, kFloatX, NLX_DockBarState::kNoFloatPosition),
                                CarriedAt(record, kFloatY, NLX_DockBarState::kNoFloatPosition)};
    NLX_Rect& rect = bar.mruDockRect;
    // A rectangle at the origin with both far edges below -1 holds no place: 0, 0, -2, -2 becomes
    // 0, 0, 0, 0.
    if (rect.left == 0 && rect.top == 0 && rect.right < -1 && rect.bottom < -1)
        rect.right = rect.bottom = 0;
    NLX_Point& position = bar.mruFloatPosition;
    // Brings a missing position to the one form that WriteBar leaves out, x as kNoFloatPosition
    // and y as -1.
    if (position.x == NLX_DockBarState::kNoFloatPosition && position.y < -1)
        position.y = -1;
}

// Multiplies in 64 bits and rounds halves away from zero: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives
// -3. The denominator must be positive, which FitSize checks before calling.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
    const int64_t product = int64_t{value} * numerator;
    const int64_t half = denominator / 2;
    return static_cast<int32_t>((product >= 0 ? product + half : product - half) / denominator);
}

// A pane's size saved on a frame of another size, fitted to the current
// frame, then one dimension to the clip rectangle.
ui::DockSize FitSize(ui::DockSize size, ui::DockSize saved, ui::DockSize current,
                     ui::DockSize clip) {
    // Scaling needs a known saved frame size that differs from the current one, and a size that
    // exceeds the frame in at least one direction; both dimensions are then scaled. A 600 x 300
    // pane saved on a 1200 x 800 frame and loaded on a 500 x 400 one becomes 250 x 150.
    if (saved != ui::DockSize() && saved != current && saved.cx > 0 && saved.cy > 0 &&
        (size.cx > current.cx || size.cy > current.cy)) {
        size.cx = std::min(MulDiv(size.cx, current.cx, saved.cx), current.cx);
        size.cy = std::min(MulDiv(size.cy, current.cy, saved.cy), current.cy);
    }
    if (size.cx > clip.cx)
        size.cx = clip.cx;
    else if (size.cy > clip.cy)
        size.cy = clip.cy;
    return size;
}

// The top-left corner of the floating frame at the position, on its monitor.
NLX_Point FitFloating(NLX_Point position) {
    // The corner is fitted with a fixed square, whatever the bar's own size; only the corner goes
    // back to the caller.
    NLX_Rect rect{position.x, position.y, position.x + kFloatingFrameSize,
                  position.y + kFloatingFrameSize};
    NLX_ClipRectToMonitor(rect, 0);
    return {rect.left, rect.top};
}

// Looks among the bars the frame has now. No value means the frame has no such bar, which Apply
// takes as a floating frame if the record is floating and otherwise as a bar to leave out.
std::optional<ui::DockBarRecord::Kind> KindOf(const ui::Frame& frame, int32_t id) {
    if (id == ui::kStatusBarId)
        return ui::DockBarRecord::kStatusBar;
    if (IsDockSite(id))
        return ui::DockBarRecord::kDockSite;
    for (const ui::ToolBar* bar : frame.ToolBars())
        if (bar->Id() == id)
            return ui::DockBarRecord::kToolBar;
    for (const ui::DockPane* pane : frame.Panes())
        if (pane->Id() == id)
            return ui::DockBarRecord::kPane;
    return std::nullopt;
}

// A registered name, or for a floating bar the id of its "ControlBar_" name.
bool ResolveName(const NLX_DockBarState& bar, const NLX_ControlBarNames& names, int32_t& id) {
    uint32_t found = 0;
    // The hexadecimal form counts only for floating records, because floating frames are stored
    // under it. A fixed bar saved without a registered name therefore does not resolve, as its id
    // may belong to another bar in this session.
    if (names.LookupId(bar.name, found) != NLX_STATUS_OK && bar.floating)
        found = UnnamedId(bar.name);
    id = static_cast<int32_t>(found);
    return found != 0;
}

std::vector<int32_t> IdList(const std::vector<std::wstring>& dockedBars,
                            const NLX_ControlBarNames& names) {
    std::vector<int32_t> ids;
    // Keeps the order of the names, since row breaks have a meaning only between their neighbours.
    // Names that give no id are dropped without an error.
    for (const std::wstring& name : dockedBars) {
        uint32_t id = 0;
        if (name == kSeparator)
            ids.push_back(0);
        else if (names.LookupId(name, id) == NLX_STATUS_OK || (id = UnnamedId(name)) != 0)
            ids.push_back(static_cast<int32_t>(id));
    }
    return ids;
}

NLX_Status WriteBar(NLX_XmlWriter& writer, const NLX_DockBarState& bar) {
    using Id = NLX_TokenDockBarStateId::Row;
    NLX_TokenDockBarState token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(Id::dockbar).WriteStartElement();
    // After the first failure the remaining calls write nothing, and that first status is the one
    // returned.
    auto put = [&status](NLX_Token& element) {
        if (status == NLX_STATUS_OK)
            status = element.WriteElement();
    };
    put(token.SetElementString(Id::uniqueid, bar.name));
    put(token.SetElementBool(Id::visible, bar.visible));
    if (bar.docking)
        put(token.SetElementBool(Id::docking, true));
    else if (bar.floating)
        put(token.SetElementBool(Id::floating, true));
    // A record that holds other bars stores only their names here; the dock and float fields below
    // belong to single bars. Values equal to their defaults are left out to keep the file short.
    if (!bar.dockedBars.empty()) {
        for (const std::wstring& name : bar.dockedBars)
            put(token.SetElementString(Id::dockedbar, name));
    } else if (bar.docking || bar.floating) {
        if (bar.mruDockRect != NLX_Rect())
            put(token.SetElementRect(Id::dockposition, bar.mruDockRect));
        if (bar.mruDockId != 0)
            put(token.SetElementEnum(Id::mrudockid, bar.mruDockId, kDockSiteNames));
        if (bar.floatStyle != 0)
            put(token.SetElementUInt(Id::floatstyle, bar.floatStyle, NLX_TOKEN_UINT_DECIMAL));
        if (bar.mruFloatPosition != NLX_Point{NLX_DockBarState::kNoFloatPosition, -1})
            put(token.SetElementPoint(Id::floatposition, bar.mruFloatPosition));
        const std::pair<Id, ui::DockSize> sizes[] = {{Id::sizefloat, bar.floatSize},
                                                     {Id::sizehorz, bar.horzSize},
                                                     {Id::sizevert, bar.vertSize}};
        for (const auto& [id, size] : sizes)
            if (size != ui::DockSize())
                put(token.SetElementPoint(id, {size.cx, size.cy}));
    }
    // 32767 is also the member's initial value, so a file without the element reads back the same.
    if (bar.mruWidth != 32767)
        put(token.SetElementUInt(Id::mruwidth, bar.mruWidth, NLX_TOKEN_UINT_DECIMAL));
    if (bar.position != NLX_Point{-1, -1})
        put(token.SetElementPoint(Id::position, bar.position));
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status ReadSize(const NLX_Token& token, ui::DockSize& size) {
    NLX_Point value;
    const NLX_Status status = token.GetTextSize(value);
    size = {value.x, value.y};
    return status;
}

// Handles one child whose start tag has just been read; the caller moves past its end tag. An
// unknown child is a format error here, unlike in NLX_DockState::Read, which skips unknown
// elements.
NLX_Status ReadBarChild(const NLX_TokenDockBarState& token, NLX_DockBarState& bar) {
    using Id = NLX_TokenDockBarStateId::Row;
    switch (token.Id()) {
        case Id::uniqueid:
            bar.name = token.Text();
            return NLX_STATUS_OK;
        case Id::visible:
            bar.visible = token.IsTextTrue();
            return NLX_STATUS_OK;
        case Id::docking:
            bar.docking = token.IsTextTrue();
            return NLX_STATUS_OK;
        case Id::floating:
            bar.floating = token.IsTextTrue();
            return NLX_STATUS_OK;
        case Id::dockedbar:
            bar.dockedBars.push_back(token.Text());
            return NLX_STATUS_OK;
        case Id::dockposition:
            return token.GetTextRect(bar.mruDockRect);
        case Id::mruwidth:
            return token.GetTextUInt(bar.mruWidth);
        case Id::mrudockid:
            // A negative result from the table becomes 0, which stands for no known site and is
            // not written.
            bar.mruDockId = std::max(token.GetTextEnum(kDockSiteNames), 0);
            return NLX_STATUS_OK;
        case Id::floatstyle:
            return token.GetTextUInt(bar.floatStyle);
        case Id::floatposition:
            return token.GetTextPoint(bar.mruFloatPosition);
        case Id::position:
            return token.GetTextPoint(bar.position);
        case Id::sizefloat:
            return ReadSize(token, bar.floatSize);
        case Id::sizehorz:
            return ReadSize(token, bar.horzSize);
        case Id::sizevert:
            return ReadSize(token, bar.vertSize);
        default:
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
}

// The reader stands after the start tag of "dockbar".
NLX_Status ReadBar(NLX_XmlReader& reader, NLX_DockBarState& bar) {
    NLX_TokenDockBarState token;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == NLX_TokenDockBarStateId::dockbar)
            return NLX_STATUS_OK;
        // The end tags of children are consumed by ReadEndElement below, so any other end tag met
        // here is out of place.
        if (kind == NLX_XML_NODE_END)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_Status status = ReadBarChild(token, bar);
        if (status == NLX_STATUS_OK)
            status = token.ReadEndElement(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

}  // namespace

void NLX_DockState::Clear() {
    screenSize = {};
    frameSize = {};
    bars.clear();
}

NLX_Status NLX_DockState::Capture(const ui::DockModel& model, const NLX_ControlBarNames& names) {
    Clear();
    screenSize = model.screen;
    frameSize = model.frame;
    // Points into the model's own records, which stay unchanged during the call.
    std::vector<const ui::DockBarRecord*> floating;
    for (const ui::DockBarRecord& record : model.bars) {
        NLX_DockBarState bar;
        bar.name = NameOf(static_cast<uint32_t>(record.id), names);
        bar.visible = record.visible;
        bar.floating = record.floating;
        bar.mruWidth = static_cast<uint32_t>(CarriedAt(record, kMruWidth, 32767));
        bar.position = {record.x, record.y};
        if (record.kind == ui::DockBarRecord::kDockSite) {
            // Only the low 16 bits name the bar, so 0x1E801 is looked up as 0xE801. The test for a
            // row break looks at the whole value.
            for (int32_t id : record.bars)
                bar.dockedBars.push_back(id == 0 ? kSeparator : NameOf(id & 0xFFFF, names));
        } else {
            CaptureBarFields(record, bar);
        }
        if (record.floating)
            floating.push_back(&record);
        bars.push_back(std::move(bar));
    }
    // Each floating bar lies in a floating frame of its own.
    for (const ui::DockBarRecord* record : floating) {
        NLX_DockBarState frame;
        // All floating frames share this name and are told apart only by the bars they hold. The
        // floating flag set below is what lets ResolveName read the id back from it.
        frame.name = UnnamedName(NLX_DOCKBAR_FLOAT);
        frame.visible = record->visible;
        frame.floating = true;
        frame.dockedBars.push_back(NameOf(static_cast<uint32_t>(record->id), names));
        // Apply places the frame by this position, not by the bar's last floating position.
        frame.position = {record->floatRect.left, record->floatRect.top};
        bars.push_back(std::move(frame));
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_DockState::Apply(ui::DockModel& model, const ui::Frame& frame,
                                const NLX_ControlBarNames& names) const {
    // Emptied before the size check, so a state with too many bars still succeeds but yields an
    // empty model. A floating bar counts twice towards the limit, once for itself and once for its
    // frame.
    model = {};
    if (bars.size() > NLX_DOCKSTATE_MOST_BARS)
        return NLX_STATUS_OK;
    model.screen = screenSize;
    const ui::DockSize current{frame.width(), frame.height()};
    // Without a primary screen the frame's own size is the limit.
    ui::DockSize clip = current;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        clip = {screen->size().width(), screen->size().height()};
    // Floating frames wait until every bar has its record, because a frame may come before its bar
    // in the file and the second pass has to find that bar in the model.
    std::vector<std::pair<const NLX_DockBarState*, std::vector<int32_t>>> floatingFrames;
    for (const NLX_DockBarState& bar : bars) {
        int32_t id = 0;
        if (!ResolveName(bar, names, id))
            continue;
        const std::optional<ui::DockBarRecord::Kind> kind = KindOf(frame, id);
        if (!kind && !bar.floating)
            continue;
        // The id resolved but the frame has no bar with it: this is a floating frame, which gets
        // no record of its own and only passes its place on to its bars.
        if (!kind) {
            floatingFrames.emplace_back(&bar, IdList(bar.dockedBars, names));
            continue;
        }
        ui::DockBarRecord record;
        record.id = id;
        record.kind = *kind;
        record.visible = bar.visible;
        record.docking = bar.docking;
        record.floating = bar.floating;
        record.x = bar.position.x;
        record.y = bar.position.y;
        if (*kind == ui::DockBarRecord::kDockSite) {
            record.bars = IdList(bar.dockedBars, names);
        } else {
            if (*kind == ui::DockBarRecord::kPane) {
                record.horz = FitSize(bar.horzSize, frameSize, current, clip);
                record.vert = FitSize(bar.vertSize, frameSize, current, clip);
                record.floatSize = FitSize(bar.floatSize, frameSize, current, clip);
            }
            record.mru = CarriedOf(bar);
            // A floating bar is brought onto a monitor, while a docked one keeps its last floating
            // corner as stored. With no corner the rectangle stays at its default, and the next
            // Capture falls back to the carried position.
            const NLX_Point at = bar.floating ? FitFloating(bar.position) : bar.mruFloatPosition;
            if (at.x != NLX_DockBarState::kNoFloatPosition)
                record.floatRect = {at.x, at.y, at.x + record.floatSize.cx,
                                    at.y + record.floatSize.cy};
        }
        model.bars.push_back(std::move(record));
    }
    for (const auto& [bar, ids] : floatingFrames) {
        const NLX_Point at = FitFloating(bar->position);
        for (int32_t id : ids) {
            // Row breaks, bars that were left out and dock sites cannot float, so they are passed
            // over.
            ui::DockBarRecord* record = model.Find(id);
            if (id == 0 || record == nullptr || record->kind == ui::DockBarRecord::kDockSite)
                continue;
            // Overrides the bar's own record, which may lack the flag: WriteBar writes "floating"
            // only for bars that are not "docking".
            record->floating = true;
            record->site = 0;
            ui::DockSize size = record->floatSize;
            // Toolbars always end up here, as only panes get a floating size above. A corner at
            // 300, 150 then gives the rectangle 300, 150, 500, 350.
            if (size == ui::DockSize())
                size = {kFloatingFrameSize, kFloatingFrameSize};
            record->floatRect = {at.x, at.y, at.x + size.cx, at.y + size.cy};
        }
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_DockState::Write(NLX_XmlWriter& writer) const {
    using Id = NLX_TokenDockStateId::Row;
    NLX_TokenDockState token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(Id::dockstate).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status =
            token.SetElementPoint(Id::screensize, {screenSize.cx, screenSize.cy}).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementPoint(Id::appsize, {frameSize.cx, frameSize.cy}).WriteElement();
    for (const NLX_DockBarState& bar : bars)
        if (status == NLX_STATUS_OK)
            status = WriteBar(writer, bar);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DockState::Read(NLX_XmlReader& reader) {
    using Id = NLX_TokenDockStateId::Row;
    // Old content goes first, so a failed read leaves just what was read up to the error.
    Clear();
    NLX_TokenDockState token;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == Id::dockstate)
            return NLX_STATUS_OK;
        // Refuses a stray end tag and also a "dockstate" nested in itself.
        if (kind == NLX_XML_NODE_END || token.Id() == Id::dockstate)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_Status status = NLX_STATUS_OK;
        switch (token.Id()) {
            case Id::screensize:
                status = ReadSize(token, screenSize);
                break;
            case Id::appsize:
                status = ReadSize(token, frameSize);
                break;
            case Id::dockbar: {
                NLX_DockBarState bar;
                // An empty element has no end tag for ReadBar to stop at, so it is stored as a bar
                // with default values.
                if (!token.IsEmptyElement())
                    status = ReadBar(reader, bar);
                if (status == NLX_STATUS_OK)
                    bars.push_back(std::move(bar));
                if (status != NLX_STATUS_OK)
                    return NLX_FAIL(status);
                // ReadBar has already consumed the end tag; going on to ReadEndElement would take
                // one that belongs to something else. The same holds after SkipElement below.
                continue;
            }
            default:
                status = token.SkipElement(reader);
                if (status != NLX_STATUS_OK)
                    return NLX_FAIL(status);
                continue;
        }
        if (status == NLX_STATUS_OK)
            status = token.ReadEndElement(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

NLX_Status CaptureDockState(ui::Frame& frame, const NLX_ControlBarNames& names,
                            NLX_DockState& state) {
    const NLX_Status status = state.Capture(ui::CaptureDockModel(frame), names);
    if (status == NLX_STATUS_OK)
        return status;
    state.Clear();
    return NLX_FAIL(status);
}

NLX_Status ApplyDockState(ui::Frame& frame, const NLX_ControlBarNames& names,
                          const NLX_DockState& state) {
    ui::DockModel model;
    const NLX_Status status = state.Apply(model, frame, names);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The frame is touched only after the whole model is built, so a failure above leaves its
    // layout as it was.
    ui::ApplyDockModel(frame, model);
    return NLX_STATUS_OK;
}
