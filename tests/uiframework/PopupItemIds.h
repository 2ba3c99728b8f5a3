#pragma once
// What a context menu offers: runs the action, which opens a popup menu and
// waits in it, and closes the popup once it shows.

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/ui/Menus.h"

namespace nlx_test {

// The ids of the popup's items in order, 0 for separators and submenus;
// empty when no popup showed.
inline std::vector<int> PopupItemIds(const std::function<void()>& action) {
    std::vector<int> ids;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        poll.stop();
        for (QAction* item : popup->actions()) ids.push_back(ui::MenuItemId(*item));
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    poll.start(5);
    action();
    return ids;
}

}  // namespace nlx_test
