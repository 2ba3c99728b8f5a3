/*
 * Keeps a row of tabs with one component host behind each, and shows one host at a time. m_hosts
 * and the items of m_tabs run in parallel, so one index serves both, and code that adds or removes
 * a tab changes the two together. The selection lives in the tab bar alone: CurrentIndex reads it
 * and calls for the current host start there. Changes made from code set m_changingTabs, so that
 * OnNotify reacts to the user's clicks only. The bar shows from two hosts on; a single host fills
 * the window. Commands go to the current host first, then to the tab commands here.
 */
#include "quendrel/uiframework/ComponentHostTabbed.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "core/Guid.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtColor.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "video-pipeline/UiTheme.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

constexpr int kExitCommand = 57665;
// Text ids: the hint that paintEvent draws without a host, then the titles and prompts of the
// dialogs in OnAddTab and OnRenameTab.
constexpr int32_t kNoHostsHint = 572;
constexpr int32_t kAddTabTitle = 568;
constexpr int32_t kAddTabPrompt = 569;
constexpr int32_t kRenameTabTitle = 570;
constexpr int32_t kRenameTabPrompt = 571;

const ui::DialogTemplate kTabbedTemplate{L"", {}, 224, 49};

// "&" drops, "&&" is a literal "&".
std::wstring WithoutMnemonics(const std::wstring& text) {
    std::wstring plain;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == L'&') {
            // The bounds test lets a lone "&" at the end drop as well. "A&&B&C" becomes "A&BC":
            // the pair adds one "&" and steps over its second half.
            if (at + 1 < text.size() && text[at + 1] == L'&')
                plain += text[++at];
            continue;
        }
        plain += text[at];
    }
    return plain;
}

// Moves the widget under another parent as shown or hidden as it was.
void Reparent(QWidget& widget, QWidget* parent) {
    if (widget.parentWidget() == parent)
        return;
    // setParent hides a widget, so its state is taken first. isHidden() tells whether the widget
    // itself was hidden, where isVisible() would also be false merely because a parent is not
    // shown yet.
    const bool shown = !widget.isHidden();
    widget.setParent(parent);
    widget.setVisible(shown);
}

}  // namespace

NLX_ComponentHostTabbed::NLX_ComponentHostTabbed(QWidget* parent)
    : ui::Dialog(kTabbedTemplate, parent) {
    m_margins.outerMarginX = m_margins.outerMarginY = 4;
    m_margins.innerLeft = m_margins.innerTop = m_margins.innerRight = m_margins.innerBottom = 4;
    m_tabs = new ui::TabBar(this, kTabControlId, this);  // owned by this window as its child
    m_tabs->setFocusPolicy(Qt::TabFocus);
    // The bar stays hidden until a second host arrives; see ShowTabs.
    m_tabs->hide();
    setFocusPolicy(Qt::TabFocus);
}

NLX_ComponentHostTabbed::~NLX_ComponentHostTabbed() {
    // The hosts belong to m_hosts but are also Qt children of this window or of the bar. Deleting
    // them here, while both still exist, takes them from their Qt parent, so the base destructor
    // finds none left to delete.
    m_hosts.clear();
}

void NLX_ComponentHostTabbed::AttachModel(NLX_QuendrelModel* model,
                                          NLX_ModelController* controller) {
    // Both pointers are kept because CreateHost passes them on to hosts made later. Null detaches
    // the present hosts.
    m_model = model;
    m_controller = controller;
    for (auto& host : m_hosts) host->AttachModel(model, controller);
}

QRect NLX_ComponentHostTabbed::TabControlRect() const {
    QRect area = rect().adjusted(m_margins.innerLeft, m_margins.innerTop, -m_margins.innerRight,
                                 -m_margins.innerBottom);
    // A window smaller than its margins would give a negative size. At a height of 5 with margins
    // of 4 and 4 the area is -3 high and becomes 1.
    area.setWidth(std::max(1, area.width()));
    area.setHeight(std::max(1, area.height()));
    return area;
}

// Every host gets the full area, hidden ones too, so a tab switch needs no layout of its own.
void NLX_ComponentHostTabbed::RecalcLayout() {
    QRect area = rect();
    // isVisibleTo asks whether the bar would show once this window does, so a layout before the
    // first show already counts the row of tabs.
    if (m_tabs->isVisibleTo(this)) {
        m_tabs->setGeometry(TabControlRect());
        // The display area: the tab control below its row of tabs.
        const int row = std::min(m_tabs->sizeHint().height(), m_tabs->height() - 1);
        // The hosts are children of the bar now, so the area is in the bar's coordinates. A bar
        // 200 high with a row of 24 leaves 176 from y = 24. The limit of height - 1 above leaves
        // the hosts at least one pixel: a bar 1 high gives a row of 0.
        area = QRect(0, row, m_tabs->width(), m_tabs->height() - row);
    }
    for (auto& host : m_hosts) {
        host->setGeometry(area);
        host->RecalcLayoutToClient();
        host->update();
    }
}

// With the bar shown the hosts are its children, without it they are children of this window.
// RecalcLayout relies on this for its coordinates. Callers that lay out afterwards themselves pass
// false for relayout.
void NLX_ComponentHostTabbed::ShowTabs(bool show, bool relayout) {
    if (show) {
        m_tabs->setGeometry(TabControlRect());
        for (auto& host : m_hosts) Reparent(*host, m_tabs);
        m_tabs->show();
    } else {
        // The hosts leave the bar before it hides, since children of a hidden widget are not
        // visible.
        for (auto& host : m_hosts) Reparent(*host, this);
        m_tabs->hide();
    }
    if (relayout)
        RecalcLayout();
}

// Makes a host with id, model and lock state but does not enter it in m_hosts or the bar; the
// caller does both. On failure host is left as it was. A null name leaves the naming to a later
// read.
NLX_Status NLX_ComponentHostTabbed::CreateHost(const std::wstring* name,
                                               std::unique_ptr<NLX_ComponentHost>& host) {
    auto made = std::make_unique<NLX_ComponentHost>();
    if (const NLX_Status status = made->GenerateUniqueId(); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The first host goes straight into this window, as no bar shows yet. A later one goes under
    // the bar, and ShowTabs(true, ...) then moves the first one there too.
    made->CreatePanel(m_hosts.empty() ? static_cast<QWidget*>(this) : m_tabs);
    made->SetShowCaptions(false);
    if (name)
        made->SetName(*name);
    made->SetLocked(m_locked);
    made->AttachModel(m_model, m_controller);
    host = std::move(made);
    return NLX_STATUS_OK;
}

void NLX_ComponentHostTabbed::AddTabItem(int index, const std::wstring& name) {
    // Inserting can change the bar's selection, and without the flag OnNotify would answer with
    // SelectTab in the middle of the caller's work.
    m_changingTabs = true;
    // Only the caption in the bar is cut to kMostCaptionLength; the host keeps its full name.
    m_tabs->InsertItem(index, std::wstring_view(name).substr(0, kMostCaptionLength));
    m_changingTabs = false;
}

// Adds a tab before index, or at the end for -1, and selects it. Any index from 0 to the count is
// valid. When the host can't be made, the tabs and the shown host stay as they were.
NLX_Status NLX_ComponentHostTabbed::InsertTab(const std::wstring& name, int index) {
    const int count = GetTabCount();
    if (index == -1)
        index = count;
    if (index < 0 || index > count)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Looked up before the insert, because afterwards the bar's index may mean another host. With
    // A and B and B current at 1, an insert at 0 makes m_hosts[1] A while the bar still says 1.
    NLX_ComponentHost* previous = GetCurrentHost();
    std::unique_ptr<NLX_ComponentHost> host;
    if (const NLX_Status status = CreateHost(&name, host); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_ComponentHost& added = *host;
    m_hosts.insert(m_hosts.begin() + index, std::move(host));
    if (previous) {
        previous->NotifyComponentsVisible(false);
        previous->hide();
    }
    AddTabItem(index, name);
    m_changingTabs = true;
    m_tabs->SetCurSel(index);
    m_changingTabs = false;
    added.ShowComponents(true);
    added.show();
    // The second tab brings up the bar. The layout follows below in any case, so ShowTabs need not
    // do one.
    if (m_hosts.size() > 1)
        ShowTabs(true, false);
    RecalcLayout();
    return NLX_STATUS_OK;
}

// The index must be valid, and the caller removes the bar's item. The host leaves m_hosts before
// it is detached and deleted, so a call back into this class meanwhile does not find it in the
// list. It is deleted when the local pointer goes out of scope.
void NLX_ComponentHostTabbed::DeleteHost(int index) {
    std::unique_ptr<NLX_ComponentHost> host = std::move(m_hosts[static_cast<size_t>(index)]);
    m_hosts.erase(m_hosts.begin() + index);
    host->AttachModel(nullptr, nullptr);
}

NLX_Status NLX_ComponentHostTabbed::RemoveTab(int index) {
    const int count = GetTabCount();
    if (index < 0 || index >= count)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The tab after the removed one takes over, or the one before it at the end: of three tabs,
    // removing 1 selects 2 and removing 2 selects 1. Selecting it first means the removed host is
    // no longer the shown one. For a single tab the result is -1 and nothing is selected.
    const int neighbour = index + 1 < count ? index + 1 : index - 1;
    if (neighbour >= 0)
        SelectTab(neighbour);
    m_changingTabs = true;
    m_tabs->removeTab(index);
    m_changingTabs = false;
    DeleteHost(index);
    // With one host left the bar goes away, and that host moves back into this window and fills
    // it.
    if (m_hosts.size() < 2)
        ShowTabs(false, true);
    return NLX_STATUS_OK;
}

void NLX_ComponentHostTabbed::RemoveAllTabs() {
    // The bar is emptied under the flag before any host is deleted, so no selection change reaches
    // SelectTab while the list shrinks.
    m_changingTabs = true;
    while (m_tabs->count() > 0) m_tabs->removeTab(0);
    m_changingTabs = false;
    while (!m_hosts.empty()) DeleteHost(0);
    ShowTabs(false, true);
}

// Hides every other host, then shows and focuses the chosen one. Selecting the current tab again
// is allowed and shows it anew. OnNotify also comes through here after a click, when the bar has
// already moved and only the hosts must follow.
NLX_Status NLX_ComponentHostTabbed::SelectTab(int index) {
    if (index < 0 || index >= GetTabCount())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    for (int at = 0; at < GetTabCount(); ++at) {
        if (at == index)
            continue;
        m_hosts[static_cast<size_t>(at)]->NotifyComponentsVisible(false);
        m_hosts[static_cast<size_t>(at)]->hide();
    }
    m_changingTabs = true;
    m_tabs->SetCurSel(index);
    m_changingTabs = false;
    NLX_ComponentHost& host = *m_hosts[static_cast<size_t>(index)];
    host.ShowComponents(true);
    host.show();
    host.FocusComponents();
    return NLX_STATUS_OK;
}

// -1 stands for no selection. An index beyond the hosts means that bar and list disagree; it is
// traced and treated as no selection, so callers can index m_hosts with any result that is not
// negative.
int NLX_ComponentHostTabbed::CurrentIndex() const {
    const int index = m_tabs->GetCurSel();
    if (index < 0)
        return -1;
    if (index >= GetTabCount()) {
        NLX_TRACE(NLX_STATUS_INTERNAL_ERROR);
        return -1;
    }
    return index;
}

NLX_ComponentHost* NLX_ComponentHostTabbed::GetCurrentHost() const {
    const int index = CurrentIndex();
    return index < 0 ? nullptr : m_hosts[static_cast<size_t>(index)].get();
}

NLX_ComponentHost* NLX_ComponentHostTabbed::GetHost(int index) const {
    return index < 0 || index >= GetTabCount() ? nullptr
                                               : m_hosts[static_cast<size_t>(index)].get();
}

void NLX_ComponentHostTabbed::SetName(const std::wstring& name) {
    // m_name keeps the ampersands, as WriteToken saves it; only the window title loses them.
    m_name = name;
    setWindowTitle(QString::fromStdWString(WithoutMnemonics(name)));
}

NLX_Status NLX_ComponentHostTabbed::GenerateUniqueId() {
    NLX_Guid guid;
    if (const NLX_Status status = guid.Generate(); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::wstring text;
    if (const NLX_Status status = guid.ToString(text); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Assigned only after both steps succeeded, so a failure keeps the old id.
    m_uniqueId = std::move(text);
    return NLX_STATUS_OK;
}

// The lock is handed to each host, and CreateHost gives it to new ones. For the tabs it is checked
// in OnCmdMsg only: InsertTab and RemoveTab called from code work on a locked panel as well.
void NLX_ComponentHostTabbed::SetLocked(bool locked) {
    m_locked = locked;
    for (auto& host : m_hosts) host->SetLocked(locked);
}

NLX_Status NLX_ComponentHostTabbed::AddComponent(const std::wstring& name, int32_t column,
                                                 int32_t row, int32_t widthPercent,
                                                 int32_t heightPercent, int32_t state) {
    // A component needs a host, so an empty panel first gets a tab under the panel's own name.
    // That tab stays even if adding the component then fails.
    if (m_hosts.empty()) {
        if (const NLX_Status status = InsertTab(m_name, -1); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    NLX_ComponentHost* host = GetCurrentHost();
    // With hosts but no selected tab the first host takes the component.
    if (!host)
        host = m_hosts.empty() ? nullptr : m_hosts.front().get();
    if (!host)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_Status status =
        host->AddComponent(name, column, row, widthPercent, heightPercent, state);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Searches all tabs, unlike the component getters below, which look at the current tab only.
bool NLX_ComponentHostTabbed::HasComponent(const std::wstring& name) const {
    return std::any_of(m_hosts.begin(), m_hosts.end(),
                       [&](const auto& host) { return host->HasComponent(name); });
}

void NLX_ComponentHostTabbed::ShowComponent(const std::wstring& name) {
    for (int at = 0; at < GetTabCount(); ++at) {
        if (m_hosts[static_cast<size_t>(at)]->HasComponent(name)) {
            // The tab comes to the front first, because the host's ShowComponent gives the panel
            // the focus and its host must be showing by then. The first tab holding the name wins;
            // without a match nothing changes.
            SelectTab(at);
            m_hosts[static_cast<size_t>(at)]->ShowComponent(name);
            return;
        }
    }
}

NLX_Component* NLX_ComponentHostTabbed::GetFocusedComponent() const {
    NLX_ComponentHost* host = GetCurrentHost();
    if (!host) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return nullptr;
    }
    return host->GetFocusedComponent();
}

int NLX_ComponentHostTabbed::GetCurrentComponentCount() const {
    NLX_ComponentHost* host = GetCurrentHost();
    return host ? static_cast<int>(host->Components().size()) : 0;
}

// The index counts within the current host and must lie from 0 to GetCurrentComponentCount() - 1;
// it is not checked here.
NLX_Component* NLX_ComponentHostTabbed::GetComponentAt(int index) const {
    NLX_ComponentHost* host = GetCurrentHost();
    if (!host) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return nullptr;
    }
    return host->Components()[static_cast<size_t>(index)].get();
}

void NLX_ComponentHostTabbed::ShowCurrentHost(bool show) {
    NLX_ComponentHost* host = GetCurrentHost();
    if (!host) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return;
    }
    if (show) {
        host->ShowComponents(true);
        host->show();
    } else {
        host->NotifyComponentsVisible(false);
        host->hide();
    }
}

void NLX_ComponentHostTabbed::NotifyCurrentVisible(bool visible) {
    if (NLX_ComponentHost* host = GetCurrentHost())
        host->NotifyComponentsVisible(visible);
}

NLX_Status NLX_ComponentHostTabbed::CopyCurrentLayout() {
    NLX_ComponentHost* host = GetCurrentHost();
    // Without a tab there is nothing to copy, which counts as success and leaves the clipboard
    // alone.
    if (!host)
        return NLX_STATUS_OK;
    const NLX_Status status = host->CopyLayoutToClipboard();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ComponentHostTabbed::PasteLayout() {
    NLX_ComponentHost* host = GetCurrentHost();
    if (!host) {
        // An empty panel gets an unnamed tab to paste into. As its name is empty, the host can
        // take over the name of the copied one.
        if (const NLX_Status status = InsertTab(L"", -1); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        host = GetCurrentHost();
        if (!host)
            return NLX_STATUS_OK;
    }
    if (const NLX_Status status = host->PasteLayoutFromClipboard(); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The panel takes the host's name only when it has none itself.
    if (m_name.empty())
        SetName(host->GetName());
    return NLX_STATUS_OK;
}

void NLX_ComponentHostTabbed::FocusCurrentHost() {
    if (NLX_ComponentHost* host = GetCurrentHost())
        host->FocusComponents();
    else
        setFocus();
}

// Writes one of three forms by the number of hosts: one host as its own "componenthost", none as a
// "componenthost" with just name and id, more as a "tabhost" around all of them. Each step runs
// only while the status is good, so the first failure is the one returned.
NLX_Status NLX_ComponentHostTabbed::WriteToken(NLX_XmlWriter& writer) {
    NLX_Status status = NLX_STATUS_OK;
    if (m_hosts.size() == 1) {
        // The single tab stands for the whole panel, under the panel's id.
        NLX_ComponentHost& host = *m_hosts.front();
        const std::wstring own = host.GetUniqueId();
        // The host lends its element to the panel: it carries the panel's id while it writes and
        // gets its own back even when writing fails. The name written is the host's.
        // ReadSingleHostFrom is the counterpart.
        host.SetUniqueId(m_uniqueId);
        status = host.WriteToken(writer);
        host.SetUniqueId(own);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    if (m_hosts.empty()) {
        NLX_TokenComponentHost token;
        token.SetWriter(&writer);
        status = token.SetElement(NLX_TokenComponentHostId::componenthost).WriteStartElement();
        if (status == NLX_STATUS_OK && !m_name.empty())
            status = token.SetElementString(NLX_TokenComponentHostId::name, m_name).WriteElement();
        if (status == NLX_STATUS_OK && !m_uniqueId.empty())
            status = token.SetElementString(NLX_TokenComponentHostId::uniqueid, m_uniqueId)
                         .WriteElement();
        if (status == NLX_STATUS_OK)
            status = token.WriteEndElement();
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    NLX_TokenTabHost token;
    token.SetWriter(&writer);
    status = token.SetElement(NLX_TokenTabHostId::tabhost).WriteStartElement();
    if (status == NLX_STATUS_OK && !m_name.empty())
        status = token.SetElementString(NLX_TokenTabHostId::name, m_name).WriteElement();
    if (status == NLX_STATUS_OK && !m_uniqueId.empty())
        status = token.SetElementString(NLX_TokenTabHostId::uniqueid, m_uniqueId).WriteElement();
    for (auto& host : m_hosts) {
        if (status == NLX_STATUS_OK)
            status = host->WriteToken(writer);
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Reading starts after the "tabhost" start tag and ends at its end tag. The present tabs go first.
// After a failure the tabs read so far remain.
NLX_Status NLX_ComponentHostTabbed::ReadTabHost(NLX_XmlReader& reader) {
    RemoveAllTabs();
    NLX_TokenTabHost token;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == NLX_TokenTabHostId::tabhost)
            return NLX_STATUS_OK;
        // Any other end tag here, or a "tabhost" inside a "tabhost", breaks the format. Unknown
        // elements are skipped further down instead.
        if (kind == NLX_XML_NODE_END || token.Id() == NLX_TokenTabHostId::tabhost)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_Status status = NLX_STATUS_OK;
        switch (token.Id()) {
            case NLX_TokenTabHostId::uniqueid:
                m_uniqueId = token.Text();
                status = token.ReadEndElement(reader);
                break;
            case NLX_TokenTabHostId::name:
                SetName(token.Text());
                status = token.ReadEndElement(reader);
                break;
            case NLX_TokenTabHostId::componenthost:
                // An empty element has no content and no end tag to read up to, so null tells
                // ReadHostTab to add a bare host.
                status = ReadHostTab(token.IsEmptyElement() ? nullptr : &reader);
                break;
            default:
                status = token.SkipElement(reader);
                break;
        }
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

NLX_Status NLX_ComponentHostTabbed::ReadComponentHostTab(NLX_XmlReader& reader) {
    return ReadHostTab(&reader);
}

// Adds one tab at the end from a "componenthost" element, or a bare one for null. The host enters
// list and bar only after it was read in full, so a failure deletes it and leaves the tabs as they
// were.
NLX_Status NLX_ComponentHostTabbed::ReadHostTab(NLX_XmlReader* reader) {
    std::unique_ptr<NLX_ComponentHost> host;
    if (const NLX_Status status = CreateHost(nullptr, host); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (reader) {
        if (const NLX_Status status = host->ReadToken(*reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    // CreateHost already gave an id; this covers a read that left it empty.
    if (host->GetUniqueId().empty()) {
        if (const NLX_Status status = host->GenerateUniqueId(); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    // ReadToken leaves the panels hidden and without a layout, so they are stacked and shown here
    // and placed by RecalcLayout at the end.
    host->StackComponentWindows();
    host->ShowComponents(true);
    NLX_ComponentHost& added = *host;
    // The list grows before the bar does, so that an index from the bar always finds its host.
    m_hosts.push_back(std::move(host));
    AddTabItem(GetTabCount() - 1, added.GetName());
    if (m_hosts.size() > 1)
        ShowTabs(true, false);
    // The first tab read stays selected.
    if (&added != GetCurrentHost()) {
        added.NotifyComponentsVisible(false);
        added.hide();
    }
    RecalcLayout();
    return NLX_STATUS_OK;
}

NLX_Status NLX_ComponentHostTabbed::ReadSingleHost(NLX_XmlReader& reader) {
    return ReadSingleHostFrom(&reader);
}

NLX_Status NLX_ComponentHostTabbed::ReadSingleHostFrom(NLX_XmlReader* reader) {
    if (const NLX_Status status = ReadHostTab(reader); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (m_hosts.empty())
        return NLX_STATUS_OK;
    SetName(m_hosts.front()->GetName());
    // Undoes the loan made in WriteToken: the id in the file is the panel's. It is copied before
    // the loop, which gives the hosts new ids and so overwrites it.
    const std::wstring panelId = m_hosts.front()->GetUniqueId();
    for (auto& host : m_hosts) {
        if (const NLX_Status status = host->GenerateUniqueId(); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    m_uniqueId = panelId;
    return NLX_STATUS_OK;
}

bool NLX_ComponentHostTabbed::CycleTab(int step) {
    const int count = GetTabCount();
    if (count < 2)
        return false;
    const int current = std::max(0, CurrentIndex());
    // Adding count keeps the sum from going negative, where % would give a negative index. With
    // three tabs, back from 0 is (0 - 1 + 3) % 3 = 2, and forward from 2 is (2 + 1 + 3) % 3 = 0.
    if (const NLX_Status status = SelectTab((current + step + count) % count);
        status != NLX_STATUS_OK)
        NLX_TRACE(status);
    return true;
}

void NLX_ComponentHostTabbed::OnAddTab() {
    NLX_EnterTextDialog prompt(kAddTabTitle, kAddTabPrompt, this);
    if (prompt.DoModal() != NLX_IDOK)
        return;
    if (const NLX_Status status = InsertTab(prompt.text, -1); status != NLX_STATUS_OK)
        NLX_TRACE(status);
}

void NLX_ComponentHostTabbed::OnRenameTab() {
    NLX_ComponentHost* host = GetCurrentHost();
    if (!host) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return;
    }
    NLX_EnterTextDialog prompt(kRenameTabTitle, kRenameTabPrompt, this);
    // The dialog starts with the full name, not with the caption, which may be cut.
    prompt.text = host->GetName();
    if (prompt.DoModal() != NLX_IDOK)
        return;
    host->SetName(prompt.text);
    m_changingTabs = true;
    m_tabs->setTabText(CurrentIndex(),
                       QString::fromStdWString(prompt.text.substr(0, kMostCaptionLength)));
    m_changingTabs = false;
}

// With update set a command is only asked for its state; with null it is carried out. The result
// tells whether the command was taken here.
bool NLX_ComponentHostTabbed::OnCmdMsg(int id, ui::CommandUpdate* update) {
    // A command that comes back from a host is not routed again.
    if (m_routing)
        return false;
    // kExitCommand is not offered to the host and goes straight to m_commands by the default case.
    if (id != kExitCommand) {
        if (NLX_ComponentHost* host = GetCurrentHost()) {
            m_routing = true;
            const bool handled = host->OnCmdMsg(id, update);
            m_routing = false;
            if (handled)
                return true;
        }
    }
    const bool selected = GetCurrentHost() != nullptr;
    switch (id) {
        case NLX_ID_ADD_TAB:
            if (update)
                update->Enable(!m_locked);
            else if (!m_locked)
                OnAddTab();
            // Add, remove and rename count as handled even while locked, so no other target gets
            // them.
            return true;
        case NLX_ID_REMOVE_TAB:
            if (update)
                update->Enable(!m_locked && selected);
            else if (!m_locked && selected)
                RemoveTab(CurrentIndex());
            return true;
        case NLX_ID_RENAME_TAB:
            if (update)
                update->Enable(!m_locked && selected);
            else if (!m_locked)
                OnRenameTab();
            return true;
        case NLX_ID_NEXT_TAB:
        case NLX_ID_PREVIOUS_TAB:
            // With fewer than two tabs there is nothing to switch, and the command is left to
            // other targets.
            if (GetTabCount() < 2)
                return false;
            if (update)
                update->Enable(true);
            else
                CycleTab(id == NLX_ID_NEXT_TAB ? 1 : -1);
            return true;
        default:
            return m_commands.OnCmdMsg(id, update);
    }
}

intptr_t NLX_ComponentHostTabbed::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id == kTabControlId && code == ui::code::kTabSelChange) {
        if (!m_changingTabs) {
            if (const NLX_Status status = SelectTab(m_tabs->GetCurSel()); status != NLX_STATUS_OK)
                NLX_TRACE(status);
        }
        return 0;
    }
    // Null for senders that are no component host; their notifications go to the base class.
    auto* host = dynamic_cast<NLX_ComponentHost*>(record.from);
    if (host && code == NLX_HOSTN_COMPONENT_ADDED) {
        if (host->Components().size() > 1)
            host->SetShowCaptions(true);
        return 0;
    }
    if (host && code == NLX_HOSTN_COMPONENT_REMOVED) {
        // A lone panel needs no caption. Captions come on with the second panel and go off when
        // one or none is left, after which the host is laid out again without them.
        if (host->Components().size() <= 1) {
            host->SetShowCaptions(false);
            host->RecalcLayoutToClient();
        }
        return 0;
    }
    return ui::Dialog::OnNotify(id, code, record);
}

intptr_t NLX_ComponentHostTabbed::OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message != NLX_WM_COMPONENT_RELAYOUT)
        return ui::Dialog::OnAppMessage(message, wParam, lParam);
    // A window above gets the request first, since its layout may resize this one. Only when none
    // takes it (0) does the panel lay out itself. The 1 returned tells the sender that the request
    // was met.
    if (NLX_SendRelayoutToParent(*this) == 0)
        RecalcLayout();
    m_tabs->update();
    return 1;
}

void NLX_ComponentHostTabbed::BuildTabMenu(QMenu& menu) {
    // The first entry is the leading separator, which would have nothing above it here.
    ui::BuildMenu(menu, NLX_ComponentPanelMenu().subspan(1), *this);
}

void NLX_ComponentHostTabbed::ShowContextMenu(QPoint screenPoint) {
    if (NLX_ComponentHost* host = GetCurrentHost()) {
        host->ShowContextMenu(screenPoint);
        return;
    }
    setFocus();
    // (-1, -1) means the menu key, which has no mouse position, so the menu opens just inside the
    // window's corner. Its commands go to this window, as there is no host to take them.
    if (screenPoint == QPoint(-1, -1))
        screenPoint = mapToGlobal(QPoint(5, 5));
    QMenu menu(this);
    BuildTabMenu(menu);
    ui::TrackPopupMenu(menu, screenPoint, *this);
}

void NLX_ComponentHostTabbed::OnContextMenu(QWidget*, QPoint screenPoint) {
    ShowContextMenu(screenPoint);
}

void NLX_ComponentHostTabbed::paintEvent(QPaintEvent*) {
    // Only a panel without hosts paints: the background and a hint in the middle, wrapped to the
    // window's width.
    if (!m_hosts.empty())
        return;
    QPainter painter(this);
    const NLX_UiTheme& theme = NLX_GetUiTheme();
    painter.fillRect(rect(), ui::ToQColor(theme.windowBackground));
    std::wstring hint;
    NLX_LoadStringResource(kNoHostsHint, hint);
    const QString text = QString::fromStdWString(hint);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    painter.setFont(m_tabs->font());
    painter.setPen(ui::ToQColor(theme.text));
    QRect block = painter.boundingRect(rect(), flags, text);
    block.moveCenter(rect().center());
    painter.drawText(block, flags, text);
}

void NLX_ComponentHostTabbed::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    RecalcLayout();
}
