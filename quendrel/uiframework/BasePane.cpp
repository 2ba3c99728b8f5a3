/*
 * Wraps a panel host in a dock pane and forwards commands, focus, visibility, context menus and
 * layout to it. The host owns the title, so the pane copies it after calls that can change it.
 * Saving puts the host's output inside a panel element; reading starts after that element's
 * opening tag, which the caller must already have consumed, and ends at its closing tag.
 */
#include "quendrel/uiframework/BasePane.h"

#include <QContextMenuEvent>

#include "core/SourceFile.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

constexpr int kExitCommand = 57665;

}  // namespace

NLX_BasePane::NLX_BasePane(int id, const QString& caption, QWidget* parent)
    : ui::DockPane(id, caption, parent) {
    m_host.CreatePanel(this);
    m_host.setFocusPolicy(Qt::TabFocus);
    setWidget(&m_host);
    m_host.show();
}

NLX_BasePane::~NLX_BasePane() {
    // The host lets go of the model and controller while the pane's members are all still alive.
    m_host.AttachModel(nullptr, nullptr);
}

void NLX_BasePane::AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller) {
    m_model = model;
    m_controller = controller;
    m_host.AttachModel(model, controller);
}

// Sizes the pane around its panel, only when the current host holds exactly one. A panel 200 wide
// with inner margins of 4 and outer margins of 2 needs 200 + 4 + 4 + 2 * 2 = 212, plus the gripper
// and the sizing edge; the caption adds to the height alone.
void NLX_BasePane::FitToSinglePanel() {
    NLX_ComponentHost* host = m_host.GetCurrentHost();
    if (!host || host->Components().size() != 1)
        return;
    const QSize panel = host->Components().front()->GetCurrentSize();
    const NLX_ComponentLayoutParams& margins = m_host.GetMargins();
    const int width = panel.width() + kGripperHeight + kSizingEdge + margins.innerRight +
                      2 * margins.outerMarginX + margins.innerLeft;
    const int height = panel.height() + kGripperHeight + kSizingEdge + margins.innerBottom +
                       2 * margins.outerMarginY + margins.innerTop + margins.captionHeight;
    // All three get the same size, so the pane fits its panel whether docked either way or
    // floating.
    SetHorzSize({width, height});
    SetVertSize({width, height});
    SetFloatSize({width, height});
}

void NLX_BasePane::FocusContent() {
    m_host.FocusCurrentHost();
}

void NLX_BasePane::TakeCaption() {
    setWindowTitle(m_host.windowTitle());
}

void NLX_BasePane::SetName(const std::wstring& name) {
    m_host.SetName(name);
    TakeCaption();
}

NLX_Status NLX_BasePane::PastePanelLayout() {
    const NLX_Status status = m_host.PasteLayout();
    // Taken whatever the status, so the caption matches the host even after a failed paste.
    TakeCaption();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_BasePane::WriteLayout(NLX_XmlWriter& writer) {
    NLX_TokenPanel token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenPanelId::panel).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = m_host.WriteToken(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Elements of other names are walked through, so a closing "panel" inside
// them is found at its wrong depth.
NLX_Status NLX_BasePane::ReadLayout(NLX_XmlReader& reader) {
    // The layout read replaces the present tabs; after an error the pane holds only what was read
    // up to that point.
    m_host.RemoveAllTabs();
    NLX_TokenPanel token;
    // Counts open elements of other names. An unknown element around a host raises it to 1 and its
    // end tag brings it back to 0, where the closing "panel" is accepted. The host inside is still
    // read.
    int depth = 0;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        NLX_Status status = NLX_STATUS_OK;
        if (kind == NLX_XML_NODE_END) {
            if (token.Id() == NLX_TokenPanelId::panel)
                return depth == 0 ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            if (--depth < 0)
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            continue;
        }
        if (kind != NLX_XML_NODE_START && kind != NLX_XML_NODE_EMPTY)
            continue;
        const bool empty = kind == NLX_XML_NODE_EMPTY;
        // The host's readers have to consume their own end tags: one left over would lower the
        // depth above and could reject a valid layout.
        if (token.Id() == NLX_TokenPanelId::componenthost) {
            status = empty ? m_host.ReadEmptySingleHost() : m_host.ReadSingleHost(reader);
            TakeCaption();
        } else if (token.Id() == NLX_TokenPanelId::tabhost) {
            // An empty tab host has nothing to read, whereas an empty single host still goes
            // through its own call.
            if (!empty)
                status = m_host.ReadTabHost(reader);
            TakeCaption();
        } else if (!empty) {
            ++depth;
        }
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

bool NLX_BasePane::OnCmdMsg(int id, ui::CommandUpdate* update) {
    // If the host routes the command back to this pane, the nested call returns false here instead
    // of recursing without end. The exit command is never offered to the host.
    if (m_routing || id == kExitCommand)
        return false;
    m_routing = true;
    const bool handled = m_host.OnCmdMsg(id, update);
    m_routing = false;
    return handled;
}

// The frame above lays out when it takes the request; else the pane's host.
intptr_t NLX_BasePane::OnComponentRelayout() {
    if (NLX_SendRelayoutToParent(*this) == 0)
        m_host.RecalcLayout();
    update();
    return 1;
}

void NLX_BasePane::showEvent(QShowEvent* event) {
    ui::DockPane::showEvent(event);
    m_host.NotifyCurrentVisible(true);
}

void NLX_BasePane::hideEvent(QHideEvent* event) {
    ui::DockPane::hideEvent(event);
    m_host.NotifyCurrentVisible(false);
}

void NLX_BasePane::contextMenuEvent(QContextMenuEvent* event) {
    // A menu opened from the keyboard has no click point, so (-1, -1) is passed in its place.
    m_host.ShowContextMenu(event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1)
                                                                          : event->globalPos());
}
