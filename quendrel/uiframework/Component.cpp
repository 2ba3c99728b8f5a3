/*
 * Steps through a panel's widget tree in Qt's child order, with the caller's pointer as the only
 * position: success moves it, and Child and Sibling leave it alone when nothing follows.
 */
#include "quendrel/uiframework/Component.h"

#include <QWidget>

NLX_Status NLX_ComponentWindowIterator::First(QWidget*& window) const {
    window = m_panel;
    return window ? NLX_STATUS_OK : NLX_STATUS_NO_MORE_ITEMS;
}

NLX_Status NLX_ComponentWindowIterator::Child(QWidget*& window) const {
    if (!window)
        return NLX_STATUS_NO_MORE_ITEMS;
    QWidget* child = window->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (!child)
        return NLX_STATUS_NO_MORE_ITEMS;
    window = child;
    return NLX_STATUS_OK;
}

NLX_Status NLX_ComponentWindowIterator::Sibling(QWidget*& window) const {
    // The panel is the root of the walk, so its own siblings are never visited.
    if (!window || window == m_panel || !window->parentWidget())
        return NLX_STATUS_NO_MORE_ITEMS;
    const auto siblings =
        window->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const auto at = siblings.indexOf(window);
    if (at < 0 || at + 1 >= siblings.size())
        return NLX_STATUS_NO_MORE_ITEMS;
    window = siblings[at + 1];
    return NLX_STATUS_OK;
}
