/*
 * Lays out, paints, scrolls and stores a grid of panels that are created by name from the
 * component registry. Edits to the grid re-sort m_components and recount the rows and columns in
 * m_params; RecalcLayout then turns both into m_cells, which painting, hit testing and scrolling
 * read. Cells are in content coordinates, and the negated scroll positions in m_params map them to
 * the window. Cells point at panels without owning them, so they are cleared before a panel goes.
 * Layouts are read and written as XML, also through the clipboard.
 */
#include "quendrel/uiframework/ComponentHost.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cwctype>
#include <iterator>

#include "camera/CameraGlobalOption.h"
#include "core/Clipboard.h"
#include "core/Guid.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UserTexts.h"
#include "platform/ui/QtColor.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "video-pipeline/ProgramResources.h"
#include "video-pipeline/UiTheme.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// OnCmdMsg keeps this id from the panels, so no panel can take it.
constexpr int kExitCommand = 57665;
constexpr int kFocusSinkId = 65535;
// WriteComponent saves these words and ReadComponent compares with the second one, so changing
// them would make stored contracted panels open expanded.
constexpr const wchar_t* kExpanded = L"expanded";
constexpr const wchar_t* kContracted = L"contracted";

const ui::DialogTemplate kHostTemplate{L"", {}, 224, 49};
constexpr uint32_t kDeveloperOption = 8;
constexpr int32_t kEmptyHostHint = 326;

// The caption buttons' images, and their left edges from a cell's right.
enum : int { kImageExpand = 0, kImageCollapse = 1, kImageScrollTop = 4, kImageHelp = 5 };
// Painting and hit testing share the scroll-top and help distances, so picture and click area move
// together: for a cell whose right edge is 310 the help button starts at 248. The collapse button
// has no zone of its own in HitTest; a click on it counts as a caption click, which toggles the
// panel.
constexpr int kCollapseFromRight = 24;
constexpr int kScrollTopFromRight = 42;
constexpr int kHelpFromRight = 62;
// A setting above this many wheel lines stands for page scrolling.
constexpr int kMostWheelLines = 30;

// Menu 171's popup; the tab and panel commands are the owners'.
constexpr ui::MenuTemplate kPanelMenu[] = {
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 33363, L"&Add Tab"},
    {ui::MenuTemplate::kItem, 33364, L"Remo&ve Tab"},
    {ui::MenuTemplate::kItem, 33366, L"Re&name Tab"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 33147, L"&Copy Panel Layout"},
    {ui::MenuTemplate::kItem, 33149, L"&Paste Panel Layout"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 33153, L"&Rename Panel"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 33145, L"H&ide Panel"},
    {ui::MenuTemplate::kItem, 33144, L"&Delete Panel"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, NLX_ID_COMPONENT_HELP, L"&Help...\tF1"},
};

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
    // Equal with both ends given compares the lengths too, so a mere prefix does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
    });
}

// Registry entry i in key order; null outside.
const NLX_ComponentFactoryEntry* EntryAt(int index) {
    // Command ids and the menu count in this same key order, so an index is only good while the
    // registry stays unchanged.
    const auto& registry = NLX_GetComponentFactoryMap();
    if (index < 0 || index >= static_cast<int>(registry.size()))
        return nullptr;
    return &std::next(registry.begin(), index)->second;
}

// "&" drops, "&&" is a literal "&".
std::wstring WithoutMnemonics(const std::wstring& text) {
    // "Cut && &Paste" becomes "Cut & Paste", and a single "&" at the very end is dropped.
    std::wstring plain;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == L'&') {
            if (at + 1 < text.size() && text[at + 1] == L'&')
                plain += text[++at];
            continue;
        }
        plain += text[at];
    }
    return plain;
}

// The window's focusable descendants in their focus-chain order.
void AppendTabStops(QWidget& window, std::vector<QWidget*>& stops) {
    // The focus chain is a ring through the whole top-level window, so the walk ends at the first
    // widget outside this one or when it comes round to the start.
    for (QWidget* at = window.nextInFocusChain(); at != &window && window.isAncestorOf(at);
         at = at->nextInFocusChain()) {
        // Widgets that take focus by click alone lack the TabFocus bit and are left out.
        if (at->focusPolicy() & Qt::TabFocus)
            stops.push_back(at);
    }
}

// A line from the first point up to, not including, the second; both on one
// row or one column.
void LineTo(QPainter& painter, int x1, int y1, int x2, int y2) {
    // drawLine paints both ends, so dx and dy pull the second point one pixel back towards the
    // first. From (10,5) to (14,5) dx is -1 and pixels 10 to 13 are painted; from (10,5) to (11,5)
    // the shortened end meets the start, and a single point is drawn.
    const int dx = x2 > x1 ? -1 : (x2 < x1 ? 1 : 0);
    const int dy = y2 > y1 ? -1 : (y2 < y1 ? 1 : 0);
    if (x1 == x2 + dx && y1 == y2 + dy)
        painter.drawPoint(x1, y1);
    else if (x1 != x2 || y1 != y2)
        painter.drawLine(x1, y1, x2 + dx, y2 + dy);
}

}  // namespace

// Makes both scroll bars, hidden, before anything else, because the layout, ClientSize and the
// scroll code use them without a null check.
NLX_ComponentHost::NLX_ComponentHost(QWidget* parent) : ui::Dialog(kHostTemplate, parent) {
    // Children, not a scroll area: the layout pass moves the panels itself.
    for (QScrollBar** bar : {&m_vScroll, &m_hScroll}) {
        const Qt::Orientation orientation = bar == &m_vScroll ? Qt::Vertical : Qt::Horizontal;
        *bar = new QScrollBar(orientation, this);  // owned by the host as its child
        (*bar)->hide();
        // m_settingBars is set while the host moves a bar itself, so only the user's moves reach
        // OnScroll. Without it a range change inside RecalcLayout would start another layout from
        // within.
        connect(*bar, &QScrollBar::valueChanged, this, [this, orientation](int position) {
            if (!m_settingBars)
                OnScroll(orientation, ui::code::kSliderThumbPosition, position);
        });
    }
    // OnCmdMsg asks the panels before this map, so a panel can answer the help command itself.
    // With no focused panel no topic opens.
    m_commands.On(NLX_ID_COMPONENT_HELP, [this] {
        if (NLX_Component* focused = GetFocusedComponent())
            ShowHelp(*focused);
    });
    // When the bitmap is not found or does not load, PaintComponentFrame leaves out the pictures
    // and draws only the button frames.
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    QImage buttons;
    if (NLX_FindResourceBitmap(NLX_RESOURCE_BITMAP_CAPTION_BUTTONS, bytes, count) &&
        buttons.loadFromData(bytes, static_cast<int>(count), "BMP"))
        m_buttonImages = ui::MaskMagenta(buttons);
    // Without tracking, Qt sends move events only while a button is down, and the cursor would not
    // change over a caption.
    setMouseTracking(true);
    m_captionFont = QApplication::font();
    // Turns pixels into points: a 12-pixel font at 96 dpi gives 12 * 72 / 96 = 9. The floor of 1
    // keeps a zero dpi from dividing.
    const int dpi = std::max(1, logicalDpiY());
    m_captionFontSize = std::abs(QFontInfo(m_captionFont).pixelSize()) * 72 / dpi;
    UpdateMetrics();
}

// The cells go first because they point at the panels. Each panel gets its Destroy call while the
// vector still owns it, and all are gone before the widget base deletes the children that remain.
NLX_ComponentHost::~NLX_ComponentHost() {
    m_cells.clear();
    for (auto& component : m_components) component->Destroy();
    m_components.clear();
}

bool NLX_ComponentHost::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    return false;
}

// A lone panel has no caption unless m_showCaptions asks for one. With a caption font size of 9,
// two panels get a caption height of 21 and an outer margin of 4, while one panel gets 0 and 0.
// The result depends on the panel count, so it must run after a panel is added or removed and
// before the next layout.
void NLX_ComponentHost::UpdateMetrics() {
    const bool captions = m_components.size() > 1 || m_showCaptions;
    m_params.outerMarginX = m_params.outerMarginY = captions ? 4 : 0;
    m_params.columnGap = m_params.rowGap = 4;
    m_params.captionHeight = captions ? m_captionFontSize + 12 : 0;
    m_params.innerLeft = captions ? 6 : 3;
    m_params.innerTop = m_params.innerRight = m_params.innerBottom = 4;
}

// A tab control between them is no window.
ui::Window* NLX_ComponentHost::ParentWindow() const {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* window = dynamic_cast<ui::Window*>(up))
            return window;
    }
    return nullptr;
}

// The notice goes to the nearest ui::Window above; with none there it is dropped.
void NLX_ComponentHost::NotifyParent(int code) {
    if (ui::Window* parent = ParentWindow()) {
        ui::NotifyRecord record;
        record.from = this;
        parent->Notify(ControlId(this), code, record);
    }
}

// Each target found on the way up replaces the one before, so the outermost wins, or the host
// itself when none stands above it.
ui::CommandTarget& NLX_ComponentHost::MenuCommands() {
    ui::CommandTarget* outermost = this;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* target = dynamic_cast<ui::CommandTarget*>(up))
            outermost = target;
    }
    return *outermost;
}

// Asks only the nearest ancestor that can answer, and whether the request goes further up is that
// ancestor's choice. The interface is tried before the message, so a widget that is both answers
// through OnComponentRelayout. Zero means that nobody took the request, and the caller then has to
// lay out itself.
intptr_t NLX_SendRelayoutToParent(const QWidget& from) {
    for (QWidget* up = from.parentWidget(); up; up = up->parentWidget()) {
        if (auto* target = dynamic_cast<NLX_RelayoutTarget*>(up))
            return target->OnComponentRelayout();
        if (auto* window = dynamic_cast<ui::Window*>(up))
            return window->SendAppMessage(NLX_WM_COMPONENT_RELAYOUT, 0, 0);
    }
    return 0;
}

std::span<const ui::MenuTemplate> NLX_ComponentPanelMenu() {
    return kPanelMenu;
}

// Adds a panel to the grid but leaves the layout to the caller. An unknown name or a negative
// position is logged and still returns OK, so a stored layout naming a kind that is not registered
// keeps its other panels; a failing create is returned as an error. A state that is neither
// expanded nor contracted becomes expanded.
NLX_Status NLX_ComponentHost::AddComponent(const std::wstring& name, int32_t column, int32_t row,
                                           int32_t widthPercent, int32_t heightPercent,
                                           int32_t state) {
    if (state != NLX_COMPONENT_EXPANDED && state != NLX_COMPONENT_CONTRACTED)
        state = NLX_COMPONENT_EXPANDED;
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(name);
    if (entry == nullptr || entry->create == nullptr) {
        NLX_LOG(NLX_LOG_ERROR, L"Component not found: '%s'", name.c_str());
        return NLX_STATUS_OK;
    }
    if (column < 0 || row < 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Component invalid column or row: (%d, %d)", column, row);
        return NLX_STATUS_OK;
    }
    // The sink only stands in when nothing else takes the focus; FocusComponents shows it again if
    // it is still needed.
    if (m_focusSink)
        m_focusSink->hide();
    const NLX_ComponentDescriptor descriptor{
        this,         static_cast<int32_t>(m_components.size()) + 1,
        name,         entry->titleStringId,
        column,       row,
        widthPercent, heightPercent};
    std::unique_ptr<NLX_Component> component;
    // Nothing has joined the list yet, so a failed create leaves the other panels, the grid and
    // the metrics as they were.
    if (const NLX_Status status = entry->create(descriptor, component); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The host's AttachModel reaches only panels already in the list, so a new one gets the
    // current model here.
    component->AttachModel(m_model, m_controller);
    component->SetState(state);
    if (state == NLX_COMPONENT_CONTRACTED)
        component->Show(false);
    m_components.push_back(std::move(component));
    // The order matters: the metrics count the panels, the sort sets the grid size, and the window
    // order follows the sorted list. The parent hears of it last, when all three agree.
    UpdateMetrics();
    SortComponents();
    StackComponentWindows();
    NotifyParent(NLX_HOSTN_COMPONENT_ADDED);
    return NLX_STATUS_OK;
}

// A null pointer or a panel that is not held here returns OK and changes nothing, which lets
// RemoveComponentByName pass on FindComponent's result unchecked.
NLX_Status NLX_ComponentHost::RemoveComponent(NLX_Component* component) {
    const auto found =
        std::find_if(m_components.begin(), m_components.end(),
                     [component](const auto& held) { return held.get() == component; });
    if (found == m_components.end())
        return NLX_STATUS_OK;
    // The cells point at the panel about to go. They stay empty until the next layout, which the
    // caller has to run; until then CellOf and HitTest find nothing.
    m_cells.clear();
    // Taken out of the list before it is hidden and detached, so whatever those calls set off in
    // the host no longer finds it.
    std::unique_ptr<NLX_Component> removed = std::move(*found);
    m_components.erase(found);
    removed->Show(false);
    removed->AttachModel(nullptr, nullptr);
    removed.reset();
    UpdateMetrics();
    SortComponents();
    StackComponentWindows();
    // A lone panel is always laid out in full.
    if (m_components.size() == 1)
        m_components.front()->Show(true);
    NotifyParent(NLX_HOSTN_COMPONENT_REMOVED);
    FocusComponents();
    return NLX_STATUS_OK;
}

NLX_Status NLX_ComponentHost::RemoveComponentByName(const std::wstring& name) {
    return RemoveComponent(FindComponent(name));
}

// Empties the list from the front and sends one notice per panel, each after its panel is gone.
// Unlike RemoveComponent it does not recount the grid, update the metrics or move the focus;
// ReadToken zeroes the grid size itself before calling it.
NLX_Status NLX_ComponentHost::RemoveAllComponents() {
    m_cells.clear();
    while (!m_components.empty()) {
        std::unique_ptr<NLX_Component> removed = std::move(m_components.front());
        m_components.erase(m_components.begin());
        removed->Show(false);
        removed->AttachModel(nullptr, nullptr);
        removed.reset();
        NotifyParent(NLX_HOSTN_COMPONENT_REMOVED);
    }
    return NLX_STATUS_OK;
}

// Ignores case, while the registry lookup and CellOf compare exactly. Code that goes on to CellOf
// should therefore pass the found panel's own name.
NLX_Component* NLX_ComponentHost::FindComponent(const std::wstring& name) const {
    for (const auto& component : m_components) {
        if (SameNoCase(component->GetName(), name))
            return component.get();
    }
    return nullptr;
}

NLX_Component* NLX_ComponentHost::FindComponentAt(int32_t column, int32_t row) const {
    for (const auto& component : m_components) {
        if (component->GetColumn() == column && component->GetRow() == row)
            return component.get();
    }
    return nullptr;
}

int32_t NLX_ComponentHost::CountInRow(int32_t row) const {
    return static_cast<int32_t>(std::count_if(m_components.begin(), m_components.end(),
                                              [row](const auto& c) { return c->GetRow() == row; }));
}

int32_t NLX_ComponentHost::CountInColumn(int32_t column) const {
    return static_cast<int32_t>(
        std::count_if(m_components.begin(), m_components.end(),
                      [column](const auto& c) { return c->GetColumn() == column; }));
}

// Opens a free row: panels in rows 0, 1 and 2 move to 0, 2 and 3 when row 1 is inserted. The row
// count comes from the panels, so inserting at the end moves nothing and the count grows only once
// a panel is added there.
void NLX_ComponentHost::InsertRow(int32_t row) {
    for (auto& component : m_components) {
        if (component->GetRow() >= row)
            component->SetRow(component->GetRow() + 1);
    }
    SortComponents();
}

// Closes the gap an empty row leaves: panels in rows 0 and 2 end in 0 and 1 when row 1 is deleted.
// Panels in the row itself are neither moved nor removed, so callers first check that CountInRow
// is 0.
void NLX_ComponentHost::DeleteRow(int32_t row) {
    if (m_params.rows == 0)
        return;
    for (auto& component : m_components) {
        if (component->GetRow() > row)
            component->SetRow(component->GetRow() - 1);
    }
    SortComponents();
}

// Works as DeleteRow does, for columns: only panels to the right of the column move, one to the
// left.
void NLX_ComponentHost::DeleteColumn(int32_t column) {
    if (m_params.columns == 0)
        return;
    for (auto& component : m_components) {
        if (component->GetColumn() > column)
            component->SetColumn(component->GetColumn() - 1);
    }
    SortComponents();
}

// Row by row, then by column: this order drives stacking, tab order, focus order, command routing
// and the saved file. The sort is stable, so two panels at one position keep their order. The grid
// size is the highest index plus one, so panels in rows 0 and 3 alone give 4 rows, and an empty
// list gives 0 by 0.
void NLX_ComponentHost::SortComponents() {
    std::stable_sort(m_components.begin(), m_components.end(), [](const auto& a, const auto& b) {
        return a->GetRow() != b->GetRow() ? a->GetRow() < b->GetRow()
                                          : a->GetColumn() < b->GetColumn();
    });
    int32_t columns = 0;
    int32_t rows = 0;
    for (const auto& component : m_components) {
        columns = std::max(columns, component->GetColumn() + 1);
        rows = std::max(rows, component->GetRow() + 1);
    }
    m_params.columns = columns;
    m_params.rows = rows;
}

// Makes the window stack and the tab order match m_components. The first panel is raised to the
// top and each later one goes under the one before it. The tab stops of all panels are collected
// into one list, so Tab leads from the last control of a panel to the first of the next.
void NLX_ComponentHost::StackComponentWindows() {
    QWidget* previous = nullptr;
    std::vector<QWidget*> tabStops;
    for (const auto& component : m_components) {
        std::unique_ptr<NLX_ComponentWindowIterator> iterator;
        if (const NLX_Status status = component->CreateWindowIterator(iterator);
            status != NLX_STATUS_OK) {
            // A panel whose iterator cannot be made ends the walk, though the stops collected so
            // far are still linked. A panel without a window is merely passed over.
            NLX_TRACE(status);
            break;
        }
        QWidget* window = nullptr;
        if (iterator->First(window) != NLX_STATUS_OK)
            continue;
        if (previous)
            window->stackUnder(previous);
        else
            window->raise();
        previous = window;
        AppendTabStops(*window, tabStops);
    }
    // setTabOrder links one pair at a time, so the pairs run from first to last to build one
    // chain. Fewer than two stops need no link.
    for (size_t at = 1; at < tabStops.size(); ++at)
        QWidget::setTabOrder(tabStops[at - 1], tabStops[at]);
}

// A contracted panel stays hidden even with show true, since the host draws its caption band and
// the panel's window has no room.
void NLX_ComponentHost::ShowComponents(bool show) {
    for (auto& component : m_components)
        component->Show(show && component->GetState() != NLX_COMPONENT_CONTRACTED);
}

void NLX_ComponentHost::NotifyComponentsVisible(bool visible) {
    for (auto& component : m_components) component->NotifyVisible(visible);
}

// Opens, shows and focuses a panel and scrolls it into view; false means no panel of that name is
// here. A panel that was already expanded keeps its cell, so the layout runs only after a change
// of state.
bool NLX_ComponentHost::ShowComponent(const std::wstring& name) {
    NLX_Component* component = FindComponent(name);
    if (component == nullptr)
        return false;
    const bool wasExpanded = component->GetState() == NLX_COMPONENT_EXPANDED;
    if (!wasExpanded)
        component->SetState(NLX_COMPONENT_EXPANDED);
    // Shown before it is focused, because Qt gives no focus to a hidden widget.
    component->Show(true);
    component->FocusFirstControl();
    if (!wasExpanded) {
        RecalcLayoutToClient();
        update();
    }
    // Runs after the layout, so it sees the cell at its new height. It passes the panel's own name
    // because the argument may differ in case, and CellOf would not find it.
    EnsureComponentVisible(component->GetName());
    return true;
}

NLX_Component* NLX_ComponentHost::GetFocusedComponent() const {
    for (const auto& component : m_components) {
        if (component->HasFocus())
            return component.get();
    }
    return nullptr;
}

// Stored as well as passed on, so that panels added later get the same pair from AddComponent. Two
// nulls detach the panels held now and leave later ones without a model.
void NLX_ComponentHost::AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller) {
    m_model = model;
    m_controller = controller;
    for (auto& component : m_components) component->AttachModel(model, controller);
}

// Tries three things in turn: the panels in grid order, the topmost other child of the host, and
// at last the focus sink. The sink lets an empty host still hold the keyboard focus.
void NLX_ComponentHost::FocusComponents() {
    for (auto& component : m_components) {
        if (component->FocusFirstControl() == NLX_STATUS_OK)
            return;
    }
    // The host's first child window, or a dialog's first tab stop.
    QWidget* first = nullptr;
    // The top of the stack: the last of Qt's children.
    for (auto at = children().crbegin(); at != children().crend(); ++at) {
        // The host's own helpers are passed over, as focusing a scroll bar would not reach any
        // content, and the sink has its own step below.
        auto* window = qobject_cast<QWidget*>(*at);
        if (window && window != m_focusSink && window != m_vScroll && window != m_hScroll) {
            first = window;
            break;
        }
    }
    // A dialog is only a container, so its first tab stop takes the focus in its place. One
    // without tab stops leaves first null, and the sink is used.
    if (first && dynamic_cast<ui::Dialog*>(first)) {
        std::vector<QWidget*> stops;
        AppendTabStops(*first, stops);
        first = stops.empty() ? nullptr : stops.front();
    }
    if (first && first->isEnabled() && first->isVisible()) {
        first->setFocus();
        if (m_focusSink)
            m_focusSink->hide();
        return;
    }
    // Made on first need and then reused. The policy is set because a QLabel by default takes no
    // focus.
    if (!m_focusSink) {
        m_focusSink = new QLabel(this);  // owned by the host as its child
        m_focusSink->setGeometry(0, 0, 16, 16);
        m_focusSink->setFocusPolicy(Qt::StrongFocus);
        AddControl(kFocusSinkId, m_focusSink);
    }
    // A hidden widget takes no focus: the sink shows, empty and under the
    // panels, while it holds it.
    m_focusSink->lower();
    m_focusSink->show();
    m_focusSink->setFocus();
}

// m_name keeps the text with its mnemonics, and WriteToken saves that form; only the window title
// is stripped.
void NLX_ComponentHost::SetName(const std::wstring& name) {
    m_name = name;
    setWindowTitle(QString::fromStdWString(WithoutMnemonics(name)));
}

void NLX_ComponentHost::SetShowCaptions(bool show) {
    m_showCaptions = show;
    UpdateMetrics();
    RecalcLayoutToClient();
}

// m_uniqueId is set only after both steps succeed, so a failure keeps the old id.
NLX_Status NLX_ComponentHost::GenerateUniqueId() {
    NLX_Guid guid;
    if (const NLX_Status status = guid.Generate(); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::wstring text;
    if (const NLX_Status status = guid.ToString(text); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_uniqueId = std::move(text);
    return NLX_STATUS_OK;
}

void NLX_ComponentHost::ShowHelp(const NLX_Component& component) {
    NLX_ShowHelpTopic(component.GetName() + L".htm");
}

// Lays out the panels for a given client size and then fits the scroll bars to the result. The bar
// positions at entry are kept, so that the end of the pass can tell whether setting the bars moved
// them.
void NLX_ComponentHost::RecalcLayout(int32_t width, int32_t height) {
    const int32_t top = m_vScroll->value();
    const int32_t left = m_hScroll->value();
    m_params.width = width;
    m_params.height = height;
    // The offsets are the negated positions: scrolled down by 120, yOffset is -120 and a cell at y
    // 200 shows at 80.
    m_params.yOffset = -top;
    m_params.xOffset = -left;
    NLX_ComponentLayoutAlgorithm algorithm;
    algorithm.Layout(m_components, m_params, &m_cells);

    // The content's extent: expanded panels at least their minimum size,
    // contracted ones their band.
    int32_t right = 0;
    int32_t bottom = 0;
    for (const NLX_ComponentCell& cell : m_cells) {
        if (!cell.component)
            continue;
        const QSize current = cell.component->GetCurrentSize();
        const bool expanded = cell.component->GetState() == NLX_COMPONENT_EXPANDED;
        // A contracted panel needs only its band. The two inner margins are taken off its width
        // here because the sum for right adds them again, which puts its right edge at cell.x +
        // cell.width.
        QSize size =
            expanded ? cell.component->GetMinimumSize(current.width(), current.height())
                     : QSize(cell.width - m_params.innerRight - m_params.innerLeft, cell.height);
        // A panel larger than its minimum counts with the size it has now, so the content is never
        // measured smaller than what is shown.
        size = size.expandedTo(current);
        const int32_t above =
            expanded ? m_params.innerBottom + m_params.innerTop + m_params.captionHeight : 0;
        // An expanded panel at y 4 with a caption of 21, inner margins of 4 and 4 and a height of
        // 200 ends at 4 + 29 + 200 = 233. With an outer margin of 4 the content is then 237 high.
        bottom = std::max(bottom, cell.y + above + size.height());
        right = std::max(right, m_params.innerRight + m_params.innerLeft + cell.x + size.width());
    }
    const int32_t contentWidth = right + m_params.outerMarginX;
    const int32_t contentHeight = bottom + m_params.outerMarginY;

    // isVisibleTo, not isVisible: it tells whether a bar would show in the host even while the
    // host itself is not on screen, so a layout before the first show gets the same answer.
    const bool barsWere[2] = {m_vScroll->isVisibleTo(this), m_hScroll->isVisibleTo(this)};
    UpdateScrollBar(*m_vScroll, contentHeight, height);
    UpdateScrollBar(*m_hScroll, contentWidth, width);
    PlaceScrollBars();
    // A bar that came or went changes the client area, and a range that
    // moved the position moves the panels: once more, as a resize would.
    const bool changed = barsWere[0] != m_vScroll->isVisibleTo(this) ||
                         barsWere[1] != m_hScroll->isVisibleTo(this) || top != m_vScroll->value() ||
                         left != m_hScroll->value();
    // A bar that appears can shrink the client area so that the next pass changes the bars again.
    // The depth limit ends such a swing after at most two nested passes.
    if (changed && m_layoutDepth < 2) {
        ++m_layoutDepth;
        for (auto& component : m_components) component->Invalidate(nullptr);
        RecalcLayoutToClient();
        --m_layoutDepth;
    }
}

void NLX_ComponentHost::RecalcLayoutToClient() {
    const QSize client = ClientSize();
    RecalcLayout(client.width(), client.height());
}

// The room the visible bars leave: a width of 500 with a vertical bar of 17 gives 483. The floor
// at 0 keeps a very small host from passing a negative size to the layout.
QSize NLX_ComponentHost::ClientSize() const {
    const int barWidth = m_vScroll->isVisibleTo(this) ? m_vScroll->sizeHint().width() : 0;
    const int barHeight = m_hScroll->isVisibleTo(this) ? m_hScroll->sizeHint().height() : 0;
    return {std::max(0, width() - barWidth), std::max(0, height() - barHeight)};
}

// The bar spans 0 to the content with a page of the view; the last position
// shows the content's end at the view's end.
void NLX_ComponentHost::UpdateScrollBar(QScrollBar& bar, int32_t content, int32_t page) {
    // Content of 1000 in a view of 400 gives a page of 400, a step of 13 and a range of 0 to 600.
    // Qt pulls the value into a new range and signals the change; the flag keeps that signal from
    // reaching OnScroll in the middle of a layout.
    m_settingBars = true;
    if (content > page) {
        // A view with no extent takes the whole content as one page, so the range becomes 0 to 0
        // instead of running past the content.
        const int32_t shown = page < 1 ? content : page;
        bar.setPageStep(shown);
        bar.setSingleStep(std::max(1, shown / 30));
        bar.setRange(0, content - shown);
        bar.setVisible(true);
    } else {
        bar.setRange(0, 0);
        bar.setPageStep(0);
        bar.setValue(0);
        bar.setVisible(false);
    }
    m_settingBars = false;
}

// The bars lie in the strips that ClientSize leaves free, so the corner where both meet belongs to
// neither. They are raised each time because StackComponentWindows brings the first panel to the
// top.
void NLX_ComponentHost::PlaceScrollBars() {
    const QSize client = ClientSize();
    if (m_vScroll->isVisibleTo(this)) {
        m_vScroll->setGeometry(client.width(), 0, m_vScroll->sizeHint().width(), client.height());
        m_vScroll->raise();
    }
    if (m_hScroll->isVisibleTo(this)) {
        m_hScroll->setGeometry(0, client.height(), client.width(), m_hScroll->sizeHint().height());
        m_hScroll->raise();
    }
}

QScrollBar* NLX_ComponentHost::ScrollBar(Qt::Orientation bar) const {
    return bar == Qt::Vertical ? m_vScroll : m_hScroll;
}

int32_t NLX_ComponentHost::GetScrollPosition(Qt::Orientation bar) const {
    return ScrollBar(bar)->value();
}

// Turns a scroll code into a target position and leaves the limits to ScrollTo. A line is a
// thirtieth of the page, so with a page of 400 one line down from 100 leads to 113. The two thumb
// codes are the ones that use the position argument, and an unknown code does nothing.
void NLX_ComponentHost::OnScroll(Qt::Orientation orientation, int code, int position) {
    const QScrollBar& bar = *ScrollBar(orientation);
    const int page = bar.pageStep();
    const int now = bar.value();
    int next = now;
    switch (code) {
        case ui::code::kSliderLineUp:
            next = now - page / 30;
            break;
        case ui::code::kSliderLineDown:
            next = now + page / 30;
            break;
        case ui::code::kSliderPageUp:
            next = now - page;
            break;
        case ui::code::kSliderPageDown:
            next = now + page;
            break;
        case ui::code::kSliderThumbPosition:
        case ui::code::kSliderThumbTrack:
            next = position;
            break;
        case ui::code::kSliderTop:
            next = bar.minimum();
            break;
        case ui::code::kSliderBottom:
            next = bar.maximum();
            break;
        default:
            return;
    }
    ScrollTo(orientation, next);
}

// The offset the last pass used is the position the panels show.
void NLX_ComponentHost::ScrollTo(Qt::Orientation orientation, int position) {
    // On a drag the bar already holds the new value when this runs, so comparing with the bar
    // alone would see no move. The offset of the last layout tells whether the panels still have
    // to follow.
    QScrollBar& bar = *ScrollBar(orientation);
    const int shown = orientation == Qt::Vertical ? -m_params.yOffset : -m_params.xOffset;
    if (position == shown && bar.value() == shown)
        return;
    m_settingBars = true;
    bar.setValue(position);  // kept inside the range
    m_settingBars = false;
    // The range can pull the value back to what is shown, as with a step past the end, and then no
    // new layout is needed.
    if (bar.value() == shown)
        return;
    for (auto& component : m_components) component->Invalidate(nullptr);
    RecalcLayoutToClient();
    update();
}

// Compares the name exactly. The result points into m_cells, so it is good only until the next
// layout; callers take the numbers they need out of it before they scroll.
const NLX_ComponentCell* NLX_ComponentHost::CellOf(const std::wstring& name) const {
    for (const NLX_ComponentCell& cell : m_cells) {
        if (cell.component && cell.component->GetName() == name)
            return &cell;
    }
    return nullptr;
}

void NLX_ComponentHost::ScrollToComponent(const std::wstring& name) {
    if (const NLX_ComponentCell* cell = CellOf(name))
        ScrollTo(Qt::Vertical, cell->y);
}

void NLX_ComponentHost::EnsureComponentVisible(const std::wstring& name) {
    const NLX_ComponentCell* cell = CellOf(name);
    if (!cell)
        return;
    // Scrolls no further than needed. With a view of 400 at position 0, a cell at y 300 with
    // height 200 ends at 500, so next is 500 - 400 = 100. A cell taller than the view shows its
    // top instead, and one already in full view moves nothing.
    const int32_t position = m_vScroll->value();
    const int32_t view = ClientSize().height();
    int32_t next = position;
    if (cell->y < position)
        next = cell->y;
    else if (cell->y + cell->height - position > view)
        next = cell->height <= view ? cell->y + cell->height - view : cell->y;
    if (next != position)
        ScrollTo(Qt::Vertical, next);
}

// Finds the first cell whose area, widened by the inner margins, holds the point, and then names
// the zone inside it. It uses only the parameters and cells it is given, and info may be null when
// the zone alone is wanted.
int32_t NLX_ComponentHost::HitTest(QPoint point, const NLX_ComponentLayoutParams& params,
                                   const std::vector<NLX_ComponentCell>& cells,
                                   NLX_ComponentHitInfo* info) {
    NLX_ComponentHitInfo hit;
    // Window to content: with yOffset -120, a point at y 80 in the window is tested at y 200.
    hit.x = point.x() - params.xOffset;
    hit.y = point.y() - params.yOffset;
    for (const NLX_ComponentCell& cell : cells) {
        if (!cell.component)
            continue;
        const int32_t right = cell.x + cell.width;
        if (hit.x < cell.x - params.innerLeft || hit.x >= right + params.innerRight ||
            hit.y < cell.y - params.innerTop || hit.y >= cell.y + cell.height + params.innerBottom)
            continue;
        // The buttons lie inside the caption band, so they are tested before the caption, which
        // would otherwise claim them. With a caption height of 0 the band is empty, and a hit
        // always counts as the panel zone.
        const bool band = hit.y >= cell.y && hit.y < cell.y + params.captionHeight;
        if (band && hit.x >= right - kHelpFromRight &&
            hit.x < right - kHelpFromRight + NLX_CAPTION_BUTTON_SIZE)
            hit.zone = NLX_COMPONENT_HIT_HELP;
        else if (band && hit.x >= right - kScrollTopFromRight &&
                 hit.x < right - kScrollTopFromRight + NLX_CAPTION_BUTTON_SIZE)
            hit.zone = NLX_COMPONENT_HIT_SCROLL_TOP;
        else if (band && hit.x >= cell.x && hit.x < right)
            hit.zone = NLX_COMPONENT_HIT_CAPTION;
        else
            hit.zone = NLX_COMPONENT_HIT_PANEL;
        hit.cell = cell;
        break;
    }
    // A miss hands back a wholly default record, without the coordinates of the point.
    if (hit.zone == NLX_COMPONENT_HIT_NONE)
        hit = NLX_ComponentHitInfo{};
    if (info)
        *info = hit;
    return hit.zone;
}

void NLX_ComponentHost::mousePressEvent(QMouseEvent* event) {
    // A right press moves the focus into the host only when it lies elsewhere, so a control
    // already in use keeps it.
    if (event->button() == Qt::RightButton && !isAncestorOf(QApplication::focusWidget()))
        FocusComponents();
    if (event->button() != Qt::LeftButton) {
        ui::Dialog::mousePressEvent(event);
        return;
    }
    // Taken, the press holds the mouse until the release.
    event->accept();
    m_holdingMouse = true;
    FocusComponents();
    // The zone and cell under the press are kept, because mouseReleaseEvent chooses its action by
    // where the press began.
    HitTest(event->position().toPoint(), &m_press);
}

void NLX_ComponentHost::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        ui::Dialog::mouseReleaseEvent(event);
        return;
    }
    if (!m_holdingMouse) {
        ui::Dialog::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the handlers run, so that a cancel event arriving meanwhile finds no press to
    // undo.
    m_holdingMouse = false;
    NLX_ComponentHitInfo release;
    HitTest(event->position().toPoint(), &release);
    // Copied and reset first, so no old press is left behind whatever the handler sets off.
    const NLX_ComponentHitInfo press = m_press;
    m_press = NLX_ComponentHitInfo{};
    switch (press.zone) {
        case NLX_COMPONENT_HIT_CAPTION:
            // A caption click needs both ends on the caption of the same panel; dragging off it
            // before the release leaves the panel as it was.
            if (release.zone == NLX_COMPONENT_HIT_CAPTION &&
                release.cell.component == press.cell.component)
                OnCaptionReleased(release);
            break;
        case NLX_COMPONENT_HIT_SCROLL_TOP:
            OnScrollTopReleased(release);
            break;
        case NLX_COMPONENT_HIT_HELP:
            if (release.cell.component)
                ShowHelp(*release.cell.component);
            else
                NLX_LOG(NLX_LOG_ERROR, L"Component - Help button did not have component");
            break;
        default:
            break;
    }
    ui::Dialog::mouseReleaseEvent(event);
}

// Collapsing hands the focus to the panel below, else to the right.
void NLX_ComponentHost::OnCaptionReleased(const NLX_ComponentHitInfo& release) {
    // Never null here: HitTest reports the caption zone only together with a cell that has a
    // component.
    NLX_Component& component = *release.cell.component;
    const bool expanding = component.GetState() != NLX_COMPONENT_EXPANDED;
    if (expanding) {
        component.SetState(NLX_COMPONENT_EXPANDED);
        component.Show(true);
    } else {
        component.SetState(NLX_COMPONENT_CONTRACTED);
        component.Show(false);
        NLX_Component* next = FindComponentAt(component.GetColumn(), component.GetRow() + 1);
        if (!next)
            next = FindComponentAt(component.GetColumn() + 1, component.GetRow());
        if (next)
            next->FocusFirstControl();
    }
    // Laid out after the state has changed, so the scroll that follows an expansion works with the
    // cell's new height.
    RecalcLayoutToClient();
    update();
    if (expanding)
        EnsureComponentVisible(component.GetName());
}

void NLX_ComponentHost::OnScrollTopReleased(const NLX_ComponentHitInfo& release) {
    NLX_Component* component = release.cell.component;
    if (!component)
        return;
    if (component->GetState() != NLX_COMPONENT_EXPANDED) {
        component->SetState(NLX_COMPONENT_EXPANDED);
        component->Show(true);
        component->FocusFirstControl();
        // The panel must be laid out open before the scroll: ScrollTo keeps to the bar's range,
        // which may be too short while the panel is contracted.
        RecalcLayoutToClient();
    }
    // release.cell is a copy, so the layout just run, which fills m_cells again, does not disturb
    // it.
    ScrollTo(Qt::Vertical, release.cell.y);
    update();
}

void NLX_ComponentHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const NLX_UiTheme& theme = NLX_GetUiTheme();
    painter.fillRect(rect(), ui::ToQColor(theme.windowBackground));
    // With no panels the hint is the whole picture. It is measured with word wrap first, and the
    // block is then centred in the host.
    if (m_components.empty()) {
        std::wstring hint;
        NLX_LoadStringResource(kEmptyHostHint, hint);
        const QString text = QString::fromStdWString(hint);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        painter.setFont(m_captionFont);
        painter.setPen(ui::ToQColor(theme.text));
        QRect block = painter.boundingRect(rect(), flags, text);
        block.moveCenter(rect().center());
        painter.drawText(block, flags, text);
        return;
    }
    // Cells without a component or without area get no frame.
    for (const NLX_ComponentCell& cell : m_cells) {
        if (cell.component && cell.width != 0 && cell.height != 0)
            PaintComponentFrame(painter, m_params, cell);
    }
}

// Draws the host's part of a panel: the caption band with its border, corners, text and buttons.
// Later strokes cover earlier ones, so the band is filled first, the outer corners are cut after
// the border, and the buttons come last. Saving and restoring the painter keeps the shift and clip
// of one cell from reaching the next.
void NLX_ComponentHost::PaintComponentFrame(QPainter& painter,
                                            const NLX_ComponentLayoutParams& params,
                                            const NLX_ComponentCell& cell) {
    const NLX_UiTheme& theme = NLX_GetUiTheme();
    const QColor border = ui::ToQColor(theme.frame);
    const QColor corner = ui::ToQColor(theme.windowBackground);
    const int x = cell.x;
    const int y = cell.y;
    const int right = cell.x + cell.width;
    // A cell lower than the caption cuts the band short: a caption of 21 in a cell 15 high gives
    // 15.
    const int band = std::min(params.captionHeight, cell.height);
    painter.save();
    painter.translate(params.xOffset, params.yOffset);
    painter.setClipRect(QRect(x, y, cell.width, cell.height));
    painter.setBrush(Qt::NoBrush);

    painter.fillRect(QRect(x, y, cell.width, band), ui::ToQColor(theme.caption));
    painter.setPen(QPen(border, 1));
    // A lone panel in a one-by-one grid gets no border. drawRect with a one-pixel pen covers one
    // pixel more than the size given, hence the minus 1 that keeps it inside the clip.
    if (params.columns > 1 || params.rows > 1)
        painter.drawRect(x, y, cell.width - 1, band - 1);
    if (band > 3) {
        // Border-coloured strokes just inside the corners make them look round. With x and y at 0
        // they paint (1,1) to (1,3) and (1,1) to (3,1), mirrored at the right edge; a band of
        // three pixels or fewer has no room for them.
        LineTo(painter, x + 1, y + 1, x + 1, y + 4);
        LineTo(painter, x + 1, y + 1, x + 4, y + 1);
        LineTo(painter, right - 2, y + 1, right - 2, y + 4);
        LineTo(painter, right - 4, y + 1, right - 1, y + 1);
    }
    if (params.captionHeight > 0) {
        // Cut the outer corners round.
        painter.setPen(QPen(corner, 1));
        // Painted in the window background, these strokes take away the corner of the border: with
        // x and y at 0, four pixels along the top, four down the side and two in the second row.
        LineTo(painter, x, y, x + 4, y);
        LineTo(painter, x, y, x, y + 4);
        LineTo(painter, x, y + 1, x + 2, y + 1);
        LineTo(painter, right - 1, y, right - 5, y);
        LineTo(painter, right - 1, y, right - 1, y + 4);
        LineTo(painter, right - 1, y + 1, right - 3, y + 1);

        const QRect textRect(x + 5, y, right - (x + 5), band);
        painter.setFont(QApplication::font());
        painter.setPen(ui::ToQColor(theme.text));
        const QString caption = QString::fromStdWString(cell.component->GetCaption());
        painter.drawText(
            textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));

        // Centres the buttons in the band as it is drawn, so a band cut short by a low cell moves
        // them up.
        const int top = y + (band - NLX_CAPTION_BUTTON_SIZE) / 2;
        const bool expanded = cell.component->GetState() == NLX_COMPONENT_EXPANDED;
        const std::pair<int, int> buttons[] = {
            {kCollapseFromRight, expanded ? kImageCollapse : kImageExpand},
            {kScrollTopFromRight, kImageScrollTop},
            {kHelpFromRight, kImageHelp}};
        painter.setPen(QPen(border, 1));
        for (const auto& [fromRight, image] : buttons) {
            const int left = right - fromRight;
            // The pictures stand side by side in one strip, so the picture's number times the
            // button size is the left edge of its square.
            if (!m_buttonImages.isNull())
                painter.drawImage(QPoint(left, top), m_buttonImages,
                                  QRect(image * NLX_CAPTION_BUTTON_SIZE, 0, NLX_CAPTION_BUTTON_SIZE,
                                        NLX_CAPTION_BUTTON_SIZE));
            painter.drawRect(left, top, NLX_CAPTION_BUTTON_SIZE - 1, NLX_CAPTION_BUTTON_SIZE - 1);
        }
    }
    painter.restore();
}

void NLX_ComponentHost::mouseMoveEvent(QMouseEvent* event) {
    switch (HitTest(event->position().toPoint(), nullptr)) {
        case NLX_COMPONENT_HIT_CAPTION:
        case NLX_COMPONENT_HIT_SCROLL_TOP:
            setCursor(Qt::PointingHandCursor);
            break;
        case NLX_COMPONENT_HIT_HELP:
            setCursor(Qt::WhatsThisCursor);
            break;
        default:
            // Gives up the host's own cursor, so the one inherited from its parent shows again
            // away from the captions.
            unsetCursor();
            break;
    }
    ui::Dialog::mouseMoveEvent(event);
}

void NLX_ComponentHost::wheelEvent(QWheelEvent* event) {
    const Qt::Orientation orientation =
        event->modifiers() & Qt::ShiftModifier ? Qt::Horizontal : Qt::Vertical;
    const QScrollBar& bar = *ScrollBar(orientation);
    // Nothing to scroll here: the ignored event goes on to the parent, so an outer view can use
    // the wheel.
    if (bar.minimum() == bar.maximum()) {
        event->ignore();
        return;
    }
    // Some platforms report a turn with Shift held as a horizontal one, so the other axis is read
    // when the vertical one is 0.
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    const int line = bar.pageStep() / 30;
    int lines = QApplication::wheelScrollLines();
    int code = ui::code::kSliderThumbPosition;
    // Page scrolling goes by code alone. OnScroll does not use the position for those codes, and
    // zero lines keep a huge setting out of the product below.
    if (lines > kMostWheelLines) {
        code = delta <= 0 ? ui::code::kSliderPageDown : ui::code::kSliderPageUp;
        lines = 0;
    }
    // One wheel notch is 120 units. With a page of 400, a line is 13, so three lines for a turn of
    // -120 lead from 100 to 100 + 39 = 139.
    OnScroll(orientation, code, bar.value() - lines * line * delta / 120);
    event->accept();
}

// After a lost grab or a deactivated window the release may never arrive, so a held press is
// dropped here.
bool NLX_ComponentHost::event(QEvent* event) {
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate)
        OnCancelMode();
    return ui::Dialog::event(event);
}

void NLX_ComponentHost::OnCancelMode() {
    // Both events also come when no press is held, and then the panels must be left alone.
    if (!m_holdingMouse)
        return;
    m_holdingMouse = false;
    m_press = NLX_ComponentHitInfo{};
    ShowComponents(true);
}

void NLX_ComponentHost::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    RecalcLayoutToClient();
    update();
}

// Toggles a panel from its menu entry. The id's distance from NLX_ID_COMPONENT_UI_0 is the kind's
// place in the registry, as BuildComponentMenu numbers it, and false is returned for an id past
// the last entry.
bool NLX_ComponentHost::OnComponentCommand(int id) {
    const NLX_ComponentFactoryEntry* entry = EntryAt(id - NLX_ID_COMPONENT_UI_0);
    if (entry == nullptr)
        return false;
    // Refers to the registry's own string, so it still holds after the panel is removed.
    const std::wstring& name = entry->name;
    const bool removing = HasComponent(name);
    if (removing) {
        // Column and row are read now, because the removal destroys the panel.
        const NLX_Component* component = FindComponent(name);
        const int32_t column = component->GetColumn();
        const int32_t row = component->GetRow();
        RemoveComponentByName(name);
        if (!m_components.empty()) {
            // A row or column that became empty is closed up. If panels stand in rows 0 and 1 and
            // the upper one goes, the other moves to row 0.
            if (CountInRow(row) == 0)
                DeleteRow(row);
            if (CountInColumn(column) == 0)
                DeleteColumn(column);
        }
    } else {
        // A new panel goes into a row of its own below the rest: with rows 0 to 2 taken, rows is 3
        // and the panel lands in column 0 of row 3. The number is copied because adding the panel
        // changes the count.
        const int32_t rows = m_params.rows;
        InsertRow(rows);
        AddComponent(name, 0, rows, 100, 100, NLX_COMPONENT_EXPANDED);
        ShowComponent(name);
    }
    // Closing a row or column sorts the list again after RemoveComponent has stacked the windows,
    // so the stacking is repeated. The scroll to a new panel comes last, since its cell exists
    // only after the layout.
    StackComponentWindows();
    RecalcLayoutToClient();
    if (removing)
        update();
    else
        ScrollToComponent(name);
    return true;
}

// Uses the same mapping from id to kind as OnComponentCommand, and a check mark means the panel is
// in the host. A locked host still shows the marks but disables the entries.
void NLX_ComponentHost::OnUpdateComponentCommand(ui::CommandUpdate& update) {
    const NLX_ComponentFactoryEntry* entry = EntryAt(update.Id() - NLX_ID_COMPONENT_UI_0);
    if (entry == nullptr) {
        update.SetCheck(0);
        update.Enable(false);
        return;
    }
    update.SetCheck(HasComponent(entry->name) ? 1 : 0);
    update.Enable(!m_locked);
}

bool NLX_ComponentHost::OnCmdMsg(int id, ui::CommandUpdate* update) {
    // A command that comes back from a panel is not routed again.
    if (m_routing)
        return false;
    // The panels are asked in grid order, and the first that handles the command ends the search.
    // m_routing is set only around them, because a panel may pass the command back up to this
    // host.
    if (id != kExitCommand) {
        m_routing = true;
        const bool handled = std::any_of(m_components.begin(), m_components.end(),
                                         [&](const auto& c) { return c->OnCmdMsg(id, update); });
        m_routing = false;
        if (handled)
            return true;
    }
    // A non-null update asks only for the state of the entry, so the panel is not toggled.
    if (id >= NLX_ID_COMPONENT_UI_0 && id <= NLX_ID_COMPONENT_UI_64) {
        if (update == nullptr)
            return OnComponentCommand(id);
        OnUpdateComponentCommand(*update);
        return true;
    }
    return m_commands.OnCmdMsg(id, update);
}

intptr_t NLX_ComponentHost::OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message == NLX_WM_COMPONENT_RELAYOUT)
        return OnRelayoutRequest();
    return ui::Dialog::OnAppMessage(message, wParam, lParam);
}

// The outermost window that lays out handles it; the levels below repaint.
intptr_t NLX_ComponentHost::OnRelayoutRequest() {
    // Zero means that nobody above took the request, so this host is the outermost and lays out.
    // The 1 returned below tells an inner host that its request was handled, and that one then
    // only repaints.
    if (NLX_SendRelayoutToParent(*this) == 0)
        RecalcLayoutToClient();
    update();
    return 1;
}

bool NLX_ComponentHost::OnHelp(const ui::HelpRequest& request) {
    // A control request opens the topic of the panel that has the focus; the id in the request is
    // only logged.
    if (request.contextType == ui::HelpRequest::kControl) {
        NLX_LOG(NLX_LOG_DEV, L"Component - Help context window ID: %d", request.id);
        if (NLX_Component* focused = GetFocusedComponent())
            ShowHelp(*focused);
    } else if (request.contextType == ui::HelpRequest::kMenuItem) {
        NLX_LOG(NLX_LOG_DEV, L"Component - Help context menu ID: %d", request.id);
    } else {
        NLX_LOG(NLX_LOG_ERROR, L"Component - Unknown help context type %d", request.contextType);
    }
    return true;
}

// Writes name, unique id and panels inside one element. Each step runs only if all before it
// succeeded, so the first error is the one returned.
NLX_Status NLX_ComponentHost::WriteToken(NLX_XmlWriter& writer) {
    NLX_TokenComponentHost token;
    token.SetWriter(&writer);
    NLX_Status status =
        token.SetElement(NLX_TokenComponentHostId::componenthost).WriteStartElement();
    // A host without a name is saved under its window title. An empty name or id is left out, and
    // ReadToken does not need either.
    const std::wstring name = m_name.empty() ? windowTitle().toStdWString() : m_name;
    if (status == NLX_STATUS_OK && !name.empty())
        status = token.SetElementString(NLX_TokenComponentHostId::name, name).WriteElement();
    if (status == NLX_STATUS_OK && !m_uniqueId.empty())
        status =
            token.SetElementString(NLX_TokenComponentHostId::uniqueid, m_uniqueId).WriteElement();
    if (status == NLX_STATUS_OK)
        status = WriteComponents(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The panels are written in their sorted order. After a failure the loop passes over the rest, and
// the end tag is not written.
NLX_Status NLX_ComponentHost::WriteComponents(NLX_XmlWriter& writer) {
    NLX_TokenComponents token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenComponentsId::components).WriteStartElement();
    for (const auto& component : m_components) {
        if (status == NLX_STATUS_OK)
            status = WriteComponent(*component, writer);
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ComponentHost::WriteComponent(const NLX_Component& component,
                                             NLX_XmlWriter& writer) {
    using namespace NLX_TokenComponentId;
    NLX_TokenComponent token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenComponentId::component).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementString(id, component.GetName()).WriteElement();
    // Pairs each token with its value, so the four numbers are written in one fixed order and a
    // failure skips those that remain.
    for (const auto& [tokenId, value] :
         {std::pair{column, component.GetColumn()}, std::pair{row, component.GetRow()},
          std::pair{widthpct, component.GetWidthPercent()},
          std::pair{heightpct, component.GetHeightPercent()}}) {
        if (status == NLX_STATUS_OK)
            status = token.SetElementInt(tokenId, value).WriteElement();
    }
    // Any state but contracted is saved as expanded, which matches how ReadComponent treats the
    // text.
    const wchar_t* stateText =
        component.GetState() == NLX_COMPONENT_CONTRACTED ? kContracted : kExpanded;
    if (status == NLX_STATUS_OK)
        status = token.SetElementText(state, stateText).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Replaces the host's content with what the reader holds; the start tag must already have been
// read. The old panels go before the first token, so an error midway leaves only the panels read
// so far. It does not lay out, so the caller has to.
NLX_Status NLX_ComponentHost::ReadToken(NLX_XmlReader& reader) {
    m_params.columns = m_params.rows = 0;
    RemoveAllComponents();
    NLX_TokenComponentHost token;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        // Either name can close the host, because a pane stores the same content under its own
        // "panel" element. A start tag with one of these names, or an end tag with another, means
        // broken nesting and is refused.
        const bool ends = token.Id() == NLX_TokenComponentHostId::componenthost ||
                          token.Id() == NLX_TokenComponentHostId::panel;
        if (kind == NLX_XML_NODE_END && ends)
            return NLX_STATUS_OK;
        if (kind == NLX_XML_NODE_END || ends)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_Status status = NLX_STATUS_OK;
        switch (token.Id()) {
            case NLX_TokenComponentHostId::uniqueid:
                m_uniqueId = token.Text();
                status = token.ReadEndElement(reader);
                break;
            case NLX_TokenComponentHostId::name:
                SetName(token.Text());
                status = token.ReadEndElement(reader);
                break;
            case NLX_TokenComponentHostId::components:
                // An empty element brings no end tag, and ReadComponents would read on into
                // whatever follows it.
                status = token.IsEmptyElement() ? NLX_STATUS_OK : ReadComponents(reader);
                break;
            default:
                // Unknown elements are skipped whole, so a layout with further content still
                // loads.
                status = token.SkipElement(reader);
                break;
        }
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

NLX_Status NLX_ComponentHost::ReadComponents(NLX_XmlReader& reader) {
    // Compared at the end to see whether this list added exactly one panel. A kind that
    // AddComponent did not find adds nothing, so one known panel among unknown ones also opens
    // expanded. Only its state is set there, and showing it is left to the caller.
    const size_t before = m_components.size();
    NLX_TokenComponents token;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == NLX_TokenComponentsId::components)
            break;
        if (kind == NLX_XML_NODE_END || token.Id() == NLX_TokenComponentsId::components)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_Status status = NLX_STATUS_OK;
        // An empty component element has no name or position to offer, so it is skipped and no
        // panel is tried.
        if (token.Id() == NLX_TokenComponentsId::component && !token.IsEmptyElement())
            status = ReadComponent(reader);
        else
            status = token.SkipElement(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    // A lone panel is always shown in full.
    if (m_components.size() == before + 1)
        m_components.back()->SetState(NLX_COMPONENT_EXPANDED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ComponentHost::ReadComponent(NLX_XmlReader& reader) {
    using namespace NLX_TokenComponentId;
    std::wstring name;
    // Values for missing elements: with -1 AddComponent refuses a panel without a column or row,
    // while the size shares fall back to 100 and the state to expanded.
    int32_t columnValue = -1;
    int32_t rowValue = -1;
    int32_t widthPercent = 100;
    int32_t heightPercent = 100;
    int32_t stateValue = NLX_COMPONENT_EXPANDED;
    NLX_TokenComponent token;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == component)
            break;
        if (kind == NLX_XML_NODE_END || token.Id() == component)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_Status status = NLX_STATUS_OK;
        int32_t number = 0;
        switch (token.Id()) {
            case id:
                name = token.Text();
                break;
            case column:
                status = token.GetTextInt(columnValue);
                break;
            case row:
                status = token.GetTextInt(rowValue);
                break;
            case widthpct:
                status = token.GetTextInt(widthPercent);
                break;
            case heightpct:
                status = token.GetTextInt(heightPercent);
                break;
            // Sizes given in whole columns or rows become percentages, so 2 columns read as 200.
            // They share a variable with widthpct and heightpct, so the element that comes later
            // in the file wins.
            case widthcolumns:
                status = token.GetTextInt(number);
                widthPercent = number * 100;
                break;
            case heightrows:
                status = token.GetTextInt(number);
                heightPercent = number * 100;
                break;
            case state:
                // Anything but "contracted" reads as the default, expanded.
                stateValue =
                    token.Text() == kContracted ? NLX_COMPONENT_CONTRACTED : NLX_COMPONENT_EXPANDED;
                break;
            default:
                status = token.SkipElement(reader);
                if (status != NLX_STATUS_OK)
                    return NLX_FAIL(status);
                // SkipElement has already passed the end of the element, so the ReadEndElement
                // below must not run for it.
                continue;
        }
        if (status == NLX_STATUS_OK)
            status = token.ReadEndElement(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return AddComponent(name, columnValue, rowValue, widthPercent, heightPercent, stateValue);
}

// The document is finished in memory before the clipboard is opened, so an error while writing
// leaves the clipboard's content as it was.
NLX_Status NLX_ComponentHost::CopyLayoutToClipboard() {
    std::string document;
    NLX_XmlWriter writer;
    NLX_Status status = writer.Open(&document, NLX_XML_FORM_INTERNAL_10, L"");
    if (status == NLX_STATUS_OK)
        status = WriteToken(writer);
    if (status == NLX_STATUS_OK)
        status = writer.Close();
    std::wstring text;
    if (status == NLX_STATUS_OK)
        status = NLX_Utf8ToWide(document, text, NLX_CONVERT_REPLACE_SILENT);
    NLX_Clipboard clipboard;
    if (status == NLX_STATUS_OK)
        status = clipboard.Open();
    if (status == NLX_STATUS_OK)
        status = clipboard.SetText(text);
    if (clipboard.IsOpen() && status == NLX_STATUS_OK)
        status = clipboard.Close();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ComponentHost::PasteLayoutFromClipboard() {
    std::string document;
    NLX_Clipboard clipboard;
    NLX_Status status = clipboard.Open();
    if (status == NLX_STATUS_OK)
        status = clipboard.GetTextUtf8(document);
    // Closed even when reading the text failed. The earlier error is kept, and the status of the
    // close counts only if there was none.
    if (clipboard.IsOpen()) {
        const NLX_Status closed = clipboard.Close();
        if (status == NLX_STATUS_OK)
            status = closed;
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Outside input: read only through the bounded reader.
    NLX_XmlReader reader;
    status = reader.Open(document, NLX_XML_FORM_NONE);
    NLX_TokenComponentHost start;
    if (status == NLX_STATUS_OK)
        status = start.ReadNext(reader);
    // The root element is checked before ReadToken runs, because that call removes the present
    // panels. Text that is no layout is thus refused with the host unchanged.
    if (status == NLX_STATUS_OK && (start.Id() != NLX_TokenComponentHostId::componenthost ||
                                    start.Element().Kind() != NLX_XML_NODE_START))
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // A paste brings panels, not an identity: ReadToken may overwrite the id and name, so both are
    // put back, after a failure too. A host without a name takes the pasted one.
    const std::wstring uniqueId = m_uniqueId;
    const std::wstring name = m_name;
    status = ReadToken(reader);
    m_uniqueId = uniqueId;
    if (!name.empty())
        SetName(name);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // ReadToken has only filled the list. The windows still need their order, then their cells,
    // and then visibility by state, which also shows a lone panel that was read as contracted.
    StackComponentWindows();
    RecalcLayoutToClient();
    ShowComponents(true);
    update();
    // The new panels are already in place, so an error from the close does not mean that the old
    // layout is back.
    status = reader.Close();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_ComponentHost::BuildComponentMenu(QMenu& menu) {
    // The fixed entries go in first; the panel kinds are then inserted from position 0, above the
    // separator that begins kPanelMenu.
    ui::BuildMenu(menu, kPanelMenu, *this);
    const bool developer = NLX_IsGlobalOptionSet(kDeveloperOption);
    int position = 0;
    // index counts every registry entry, also those left out, because EntryAt finds a kind by its
    // place; position counts only the entries inserted. If the second of three kinds is left out,
    // the third still gets offset 2 but menu position 1.
    int index = 0;
    for (const auto& [name, entry] : NLX_GetComponentFactoryMap()) {
        const int id = NLX_ID_COMPONENT_UI_0 + index++;
        // A developer kind already in the host stays listed without the option, so it can still be
        // removed from the menu.
        if (entry.developerOnly && !developer && !HasComponent(name))
            continue;
        std::wstring title;
        NLX_LoadStringResource(entry.titleStringId, title);
        ui::InsertMenuItem(menu, position++, id, title);
    }
}

void NLX_ComponentHost::OnContextMenu(QWidget*, QPoint screenPoint) {
    ShowContextMenu(screenPoint);
}

void NLX_ComponentHost::ShowContextMenu(QPoint screenPoint) {
    // The focus moves into the host before the menu opens, and a control inside it that already
    // has the focus keeps it.
    if (!isAncestorOf(QApplication::focusWidget()))
        FocusComponents();
    // Windows marks a menu opened from the keyboard with (-1, -1). It has no mouse position, so
    // the menu opens 5 pixels inside the host's top left corner.
    if (screenPoint == QPoint(-1, -1))
        screenPoint = mapToGlobal(QPoint(5, 5));
    QMenu menu(this);
    BuildComponentMenu(menu);
    ui::TrackPopupMenu(menu, screenPoint, *this);
}
