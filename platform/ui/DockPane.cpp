/*
 * Files each resize of a pane under the state the pane is in at that moment, and publishes its id
 * as both the object name and a property.
 */
#include "platform/ui/DockPane.h"

#include <QMainWindow>
#include <QResizeEvent>

namespace ui {

DockPane::DockPane(int id, const QString& caption, QWidget* parent) : QDockWidget(caption, parent) {
    SetId(id);
}

void DockPane::SetId(int id) {
    m_id = id;
    setObjectName(QStringLiteral("pane%1").arg(id));
    setProperty("nlxBarId", id);
}

void DockPane::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    if (isFloating()) {
        m_float = event->size();
        return;
    }
    auto* frame = qobject_cast<QMainWindow*>(parentWidget());
    // While hidden or without a main window as parent, the pane has no dock area to file the size
    // under, so the stored sizes stay.
    if (frame == nullptr || isHidden())
        return;
    Qt::DockWidgetArea area = frame->dockWidgetArea(this);
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea)
        m_vert = event->size();
    else if (area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea)
        m_horz = event->size();
}

}  // namespace ui
