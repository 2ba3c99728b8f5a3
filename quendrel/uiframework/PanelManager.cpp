/*
 * Owns the dockable panes of a frame, from their creation through moving the focus among them to
 * saving and reloading their layout. The list m_panels is the shared state: a new pane's id is the
 * first id plus the current count, and cycling and writing follow the list's order. Init has to
 * come before any creation, because it sets the frame and the id range. The model given to
 * AttachModel is kept for panes made later. Panes leave the list through Destroy, or through a
 * handler when something else deletes them.
 */
#include "quendrel/uiframework/PanelManager.h"

#include <QApplication>

#include "core/SourceFile.h"
#include "platform/ui/DockModel.h"
#include "platform/ui/Frame.h"
#include "platform/ui/QtColor.h"
#include "quendrel/uiframework/BasePane.h"
#include "quendrel/uiframework/DockState.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "video-pipeline/UiTheme.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

constexpr int kUntitledPanel = 209;  // "Panel &%d"
constexpr int kPaneSize = 200;

// A dock bar that is neither one of these sites nor NLX_DOCKBAR_FLOAT leaves a new pane without a
// place in the frame.
bool IsDockSite(int32_t id) {
    return id == ui::kDockSiteTop || id == ui::kDockSiteBottom || id == ui::kDockSiteLeft ||
           id == ui::kDockSiteRight;
}

}  // namespace

NLX_PanelManager::NLX_PanelManager() = default;

NLX_PanelManager::~NLX_PanelManager() {
    DestroyAllPanels();
}

NLX_Status NLX_PanelManager::Init(ui::Frame* frame, int32_t firstId, int32_t lastId) {
    // Existing panes carry ids from the current range, so the range stays fixed while there are
    // any.
    if (!m_panels.empty())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (lastId < firstId) {
        m_frame = nullptr;
        // With a capacity of zero, CreatePanelEx refuses every request until a valid Init.
        m_firstId = m_lastId = m_capacity = 0;
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    m_frame = frame;
    m_firstId = firstId;
    m_lastId = lastId;
    // lastId itself is not given out: 100 to 104 makes a capacity of four, with the ids 100 to
    // 103.
    m_capacity = lastId - firstId;
    return NLX_STATUS_OK;
}

void NLX_PanelManager::AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller) {
    m_model = model;
    m_controller = controller;
    for (Entry& entry : m_panels) entry.pane->AttachModel(model, controller);
}

NLX_Status NLX_PanelManager::CreatePanel(NLX_BasePane*& pane, int32_t dockBar, bool visible) {
    const NLX_Status status = CreatePanelEx(pane, true, dockBar, visible);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_PanelManager::CreatePanelEx(NLX_BasePane*& pane, bool attach, int32_t dockBar,
                                           bool visible) {
    // Set again only after the last step that can fail, so the caller holds null after an error.
    pane = nullptr;
    // One limit for the whole program: a pane for every id of the range.
    if (static_cast<int32_t>(m_panels.size()) >= m_capacity)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const int32_t id = m_firstId + static_cast<int32_t>(m_panels.size());
    auto made = std::make_unique<NLX_BasePane>(id, QString(), m_frame);
    // Stays hidden while it is sized and docked; setVisible below decides whether it shows.
    made->hide();
    made->resize(kPaneSize, kPaneSize);
    QPalette palette = made->palette();
    palette.setColor(QPalette::Window, ui::ToQColor(NLX_GetUiTheme().windowBackground));
    palette.setColor(QPalette::Button, QColor(192, 192, 192));
    palette.setColor(QPalette::Mid, QColor(192, 192, 192));
    made->setPalette(palette);
    made->setAllowedAreas(Qt::AllDockWidgetAreas);
    // A floating pane still joins the frame first, then floats centred over it. A frame centre of
    // (960, 540) puts the pane's corner at (860, 440).
    if (m_frame != nullptr && dockBar == NLX_DOCKBAR_FLOAT) {
        m_frame->AddPane(made.get(), ui::kDockSiteTop);
        made->setFloating(true);
        const QPoint centre = m_frame->frameGeometry().center();
        made->setGeometry(centre.x() - kPaneSize / 2, centre.y() - kPaneSize / 2, kPaneSize,
                          kPaneSize);
    } else if (m_frame != nullptr && IsDockSite(dockBar)) {
        m_frame->AddPane(made.get(), dockBar);
    }
    made->setVisible(visible);
    if (const NLX_Status status = made->Host().GenerateUniqueId(); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (attach)
        made->AttachModel(m_model, m_controller);
    pane = made.get();
    // If something other than this manager deletes the pane, such as its Qt parent, the entry must
    // let go of the pointer before it is erased, or the pane would be deleted twice. The handler
    // only compares addresses, since the pane is already being destroyed.
    QMetaObject::Connection destroyed = QObject::connect(pane, &QObject::destroyed, [this, pane] {
        for (Entry& entry : m_panels)
            if (entry.pane.get() == pane)
                entry.pane.release();
        std::erase_if(m_panels, [](const Entry& entry) { return !entry.pane; });
    });
    m_panels.push_back({std::move(made), false, destroyed});
    return NLX_STATUS_OK;
}

// Doesn't detach the model or renumber later panes; callers do that first where it is needed. The
// pane itself is deleted when the local entry goes out of scope, after the frame has removed it.
void NLX_PanelManager::Destroy(size_t index) {
    Entry entry = std::move(m_panels[index]);
    m_panels.erase(m_panels.begin() + static_cast<std::ptrdiff_t>(index));
    // Without this, deleting the pane below would call the handler for an entry already taken out
    // of the list.
    QObject::disconnect(entry.destroyed);
    entry.pane->hide();
    if (m_frame != nullptr)
        m_frame->RemovePane(entry.pane.get());
}

void NLX_PanelManager::DestroyAllPanels() {
    // Every pane loses the model before the first one is destroyed.
    for (Entry& entry : m_panels) entry.pane->AttachModel(nullptr, nullptr);
    while (!m_panels.empty()) Destroy(0);
}

NLX_Status NLX_PanelManager::DeletePanel(NLX_BasePane* pane) {
    const int index = Find(pane);
    if (index < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    pane->hide();
    // Later ids move down by one to keep the numbering free of gaps. With the ids 100, 101 and
    // 102, deleting the first leaves 100 and 101, so the next pane can take 102 without a clash.
    for (size_t i = static_cast<size_t>(index) + 1; i < m_panels.size(); ++i) {
        NLX_BasePane& later = *m_panels[i].pane;
        if (m_frame != nullptr)
            m_frame->RenumberPane(&later, later.Id() - 1);
        else
            later.SetId(later.Id() - 1);
    }
    pane->AttachModel(nullptr, nullptr);
    Destroy(static_cast<size_t>(index));
    return NLX_STATUS_OK;
}

// On failure the caller's pointer keeps its old value.
NLX_Status NLX_PanelManager::GetActivePanel(NLX_BasePane*& pane) const {
    if (NLX_BasePane* active = FindActivePanel()) {
        pane = active;
        return NLX_STATUS_OK;
    }
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

NLX_BasePane* NLX_PanelManager::FindActivePanel() const {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return nullptr;
    // The focus usually sits on a control inside the pane, so descendants count too.
    for (const Entry& entry : m_panels)
        if (entry.pane.get() == focus || entry.pane->isAncestorOf(focus))
            return entry.pane.get();
    return nullptr;
}

// Moves pane to the next visible one in list order. A null pane is accepted and stays null;
// without wrap, running off either end fails and leaves pane as it was.
NLX_Status NLX_PanelManager::NextVisiblePanel(NLX_BasePane*& pane, bool wrap, bool forward) const {
    if (pane == nullptr)
        return NLX_STATUS_OK;
    const int start = Find(pane);
    if (start < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const int count = static_cast<int>(m_panels.size());
    for (int at = start;;) {
        at += forward ? 1 : -1;
        if (at < 0 || at >= count) {
            if (!wrap)
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            // Going forward from index 2 of three panes gives 3, which is out of range, so 0 is
            // tried next.
            at = forward ? 0 : count - 1;
        }
        // After a full round no other pane was visible; pane stays the same and the call succeeds.
        // This also ends the loop.
        if (at == start)
            return NLX_STATUS_OK;
        if (m_panels[static_cast<size_t>(at)].pane->isVisible()) {
            pane = m_panels[static_cast<size_t>(at)].pane.get();
            return NLX_STATUS_OK;
        }
    }
}

NLX_Status NLX_PanelManager::CyclePanels(bool wrap, bool forward) {
    if (m_panels.empty())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    NLX_BasePane* pane = FindActivePanel();
    // With no pane focused, cycling starts at the end of the list it would enter from, without
    // checking visibility.
    if (pane == nullptr) {
        (forward ? m_panels.front() : m_panels.back()).pane->FocusContent();
        return NLX_STATUS_OK;
    }
    if (const NLX_Status status = NextVisiblePanel(pane, wrap, forward); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    pane->FocusContent();
    return NLX_STATUS_OK;
}

NLX_Status NLX_PanelManager::ActivateFirstVisiblePanel() {
    if (m_panels.empty())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    for (Entry& entry : m_panels) {
        if (entry.pane->isVisible()) {
            entry.pane->FocusContent();
            return NLX_STATUS_OK;
        }
    }
    // No pane is visible, so the first one gets the focus call anyway.
    m_panels.front().pane->FocusContent();
    return NLX_STATUS_OK;
}

NLX_Status NLX_PanelManager::ActivateComponent(const std::wstring& hostId,
                                               const std::wstring& component) {
    if (m_panels.empty())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    for (Entry& entry : m_panels) {
        NLX_ComponentHostTabbed& host = entry.pane->Host();
        // A hidden pane is passed over even when its host id matches.
        if (!entry.pane->isVisible() || host.GetUniqueId() != hostId)
            continue;
        // The first visible host with this id decides; later panes are not searched for the
        // component.
        if (!host.HasComponent(component))
            return NLX_FAIL(NLX_STATUS_NOT_FOUND);
        host.ShowComponent(component);
        return NLX_STATUS_OK;
    }
    return NLX_FAIL(NLX_STATUS_NOT_FOUND);
}

NLX_Status NLX_PanelManager::SetTransient(NLX_BasePane* pane, bool transient) {
    const int index = Find(pane);
    if (index < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The flag keeps the pane out of Write, and the host is locked for as long as it is set.
    m_panels[static_cast<size_t>(index)].transient = transient;
    pane->Host().SetLocked(transient);
    return NLX_STATUS_OK;
}

bool NLX_PanelManager::IsTransient(const NLX_BasePane* pane) const {
    const int index = Find(pane);
    return index >= 0 && m_panels[static_cast<size_t>(index)].transient;
}

NLX_BasePane* NLX_PanelManager::GetAt(size_t index) const {
    return index < m_panels.size() ? m_panels[index].pane.get() : nullptr;
}

int NLX_PanelManager::Find(const NLX_BasePane* pane) const {
    for (size_t i = 0; i < m_panels.size(); ++i)
        if (m_panels[i].pane.get() == pane)
            return static_cast<int>(i);
    return -1;
}

// The pane starts hidden and without a model; Read attaches it later. After a failure it may
// remain in the list, and Read then clears everything.
NLX_Status NLX_PanelManager::ReadPanel(NLX_XmlReader& reader, bool empty) {
    NLX_BasePane* pane = nullptr;
    NLX_Status status = CreatePanelEx(pane, false, ui::kDockSiteTop, false);
    if (status == NLX_STATUS_OK && !empty)
        status = pane->ReadLayout(reader);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    pane->Host().RecalcLayout();
    pane->Host().ShowCurrentHost(true);
    // The count already includes this pane, so an unnamed first pane gets number 1.
    if (pane->GetName().empty())
        pane->SetName(NLX_FormatStringResource(kUntitledPanel, static_cast<int>(m_panels.size())));
    return NLX_STATUS_OK;
}

// Replaces all panes with those in the file. The reader must already be inside the panelmanager
// element, because its start tag would be rejected here as a format error.
NLX_Status NLX_PanelManager::Read(NLX_XmlReader& reader) {
    DestroyAllPanels();
    NLX_TokenPanelManager token;
    NLX_Status status = NLX_STATUS_OK;
    for (;;) {
        status = token.ReadNext(reader);
        if (status != NLX_STATUS_OK)
            break;
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == NLX_TokenPanelManagerId::panelmanager)
            break;
        // Apart from comments and the closing tag, only panel elements are accepted.
        if (kind == NLX_XML_NODE_END || token.Id() != NLX_TokenPanelManagerId::panel)
            status = NLX_STATUS_FILE_INVALID_FORMAT;
        else
            status = ReadPanel(reader, kind == NLX_XML_NODE_EMPTY);
        if (status != NLX_STATUS_OK)
            break;
    }
    if (status != NLX_STATUS_OK) {
        // A layout that breaks off leaves no panes at all, not the ones read so far.
        DestroyAllPanels();
        return NLX_FAIL(status);
    }
    // Attaching waits until the whole layout is read, so panes of a failed one never receive the
    // model.
    for (Entry& entry : m_panels) entry.pane->AttachModel(m_model, m_controller);
    return NLX_STATUS_OK;
}

NLX_Status NLX_PanelManager::Write(NLX_XmlWriter& writer) const {
    NLX_TokenPanelManager token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenPanelManagerId::panelmanager).WriteStartElement();
    // After the first error nothing more is written, and that error is returned. With no panes to
    // save, the element is still written, but empty.
    for (const Entry& entry : m_panels)
        if (status == NLX_STATUS_OK && !entry.transient)
            status = entry.pane->WriteLayout(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
