/*
 * Carries out the component interface on one wrapped panel window. Init takes over the
 * descriptor's values, then Adopt builds the window and hands it to the guarded pointer. Without a
 * window, calls do nothing, report failure or give an empty size, so the component can outlive its
 * panel.
 */
#include "quendrel/uiframework/ComponentModelViewDialog.h"

#include <QApplication>
#include <QPainter>

#include "core/UserTexts.h"

// Covers an owner that never called Destroy; after an earlier call this does nothing.
NLX_ComponentModelViewDialog::~NLX_ComponentModelViewDialog() {
    Destroy();
}

// Must run before Adopt, which reads the caption back for the window title.
NLX_Status NLX_ComponentModelViewDialog::Init(const NLX_ComponentDescriptor& descriptor) {
    SetName(descriptor.name);
    std::wstring caption;
    NLX_LoadStringResource(descriptor.titleStringId, caption);
    SetCaption(std::move(caption));
    SetColumn(descriptor.column);
    SetRow(descriptor.row);
    SetWidthPercent(descriptor.widthPercent);
    SetHeightPercent(descriptor.heightPercent);
    return NLX_STATUS_OK;
}

// This version sets the values but makes no window; the template's override adds that step.
NLX_Status NLX_ComponentModelViewDialog::Create(const NLX_ComponentDescriptor& descriptor) {
    if (m_panel)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    return Init(descriptor);
}

// Expects that no panel is held, as the Create functions check first. On failure the unique
// pointer deletes the panel.
NLX_Status NLX_ComponentModelViewDialog::Adopt(std::unique_ptr<NLX_ModelViewDialog> panel,
                                               const NLX_ComponentDescriptor& descriptor) {
    if (!panel->CreatePanel(descriptor.parent))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    panel->hide();
    panel->setWindowTitle(QString::fromStdWString(GetCaption()));
    if (descriptor.parent)
        descriptor.parent->AddControl(descriptor.controlId, panel.get());
    // From here the window belongs to its Qt parent, if it has one, and to Destroy.
    m_panel = panel.release();
    return NLX_STATUS_OK;
}

NLX_Status NLX_ComponentModelViewDialog::Destroy() {
    if (m_panel) {
        // The panel lets go of the model while it is still whole. Deleting it then clears the
        // guarded pointer, so a second call finds nothing to do.
        m_panel->AttachModel(nullptr, nullptr);
        delete m_panel.data();
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_ComponentModelViewDialog::Show(bool show) {
    if (m_panel) {
        m_panel->setVisible(show);
        m_panel->OnComponentVisible(show);
    }
    return NLX_STATUS_OK;
}

// Passes on the notice alone; unlike Show it leaves the window's own visibility unchanged.
void NLX_ComponentModelViewDialog::NotifyVisible(bool visible) {
    if (m_panel)
        m_panel->OnComponentVisible(visible);
}

NLX_Status NLX_ComponentModelViewDialog::FocusFirstControl() {
    return m_panel ? m_panel->FocusFirstControl() : NLX_STATUS_OPERATION_FAILED;
}

// A dialog opened from the panel is a window of its own, so focus inside it does not count.
bool NLX_ComponentModelViewDialog::HasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && m_panel && (focus == m_panel || m_panel->isAncestorOf(focus));
}

bool NLX_ComponentModelViewDialog::Print(QPainter& painter) {
    if (!m_panel)
        return false;
    // The panel may draw itself; only if it declines does Qt render the background and the
    // children.
    if (m_panel->PrintClient(painter))
        return true;
    m_panel->render(&painter, QPoint(), QRegion(),
                    QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return true;
}

void NLX_ComponentModelViewDialog::Invalidate(const QRect* rect) {
    if (!m_panel)
        return;
    if (rect)
        m_panel->update(*rect);
    else
        m_panel->update();
}

NLX_Status NLX_ComponentModelViewDialog::Move(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (m_panel) {
        m_panel->setGeometry(x, y, width, height);
        m_panel->update();
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_ComponentModelViewDialog::CreateWindowIterator(
    std::unique_ptr<NLX_ComponentWindowIterator>& iterator) {
    iterator = std::make_unique<NLX_ComponentWindowIterator>(m_panel.data());
    return NLX_STATUS_OK;
}

QSize NLX_ComponentModelViewDialog::GetCurrentSize() const {
    return m_panel ? m_panel->size() : QSize(0, 0);
}

// The parameters carry the offered room in and the panel's answer out.
QSize NLX_ComponentModelViewDialog::GetMinimumSize(int32_t width, int32_t height) {
    if (!m_panel)
        return {0, 0};
    m_panel->GetMinimumSize(width, height);
    return {width, height};
}

// INT_MAX in either direction tells the layout that the panel is flexible there.
QSize NLX_ComponentModelViewDialog::GetMaximumSize(int32_t width, int32_t height) {
    if (!m_panel)
        return {0, 0};
    m_panel->GetMaximumSize(width, height);
    return {width, height};
}

// Without a panel the model is dropped, not kept for later, so attach it after the window exists.
void NLX_ComponentModelViewDialog::AttachModel(NLX_QuendrelModel* model,
                                               NLX_ModelController* controller) {
    if (m_panel)
        m_panel->AttachModel(model, controller);
}

bool NLX_ComponentModelViewDialog::OnCmdMsg(int id, ui::CommandUpdate* update) {
    return m_panel && m_panel->Commands().OnCmdMsg(id, update);
}
