/*
 * Builds Qt menus from flat template rows and links each one to a MenuOwner. The command id is
 * kept as a property on the QAction, and lookup, updating and dispatch all read it through
 * MenuItemId. Fill attaches each submenu it creates, so every level reports to the owner itself:
 * on opening, the owner may change the items and then the update pass runs; on a choice, the id
 * goes to the owner's command target.
 */
#include "platform/ui/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/Commands.h"
#include "platform/ui/QtString.h"

namespace ui {
namespace {

const char kIdProperty[] = "nlxCommandId";
const char kAttachedProperty[] = "nlxMenuOwner";

// The menu is the action's parent and deletes it; a null 'before' appends.
QAction* MakeItem(QMenu& menu, int id, std::wstring_view text, QAction* before) {
    auto* action = new QAction(ToQString(text), &menu);
    action->setProperty(kIdProperty, id);
    menu.insertAction(before, action);
    return action;
}

// Rows up to the matching end; returns the index after it.
size_t Fill(QMenu& menu, std::span<const MenuTemplate> rows, size_t at, MenuOwner& owner) {
    while (at < rows.size()) {
        const MenuTemplate& row = rows[at++];
        switch (row.kind) {
            case MenuTemplate::kEnd:
                return at;
            case MenuTemplate::kSeparator:
                menu.addSeparator();
                break;
            case MenuTemplate::kItem:
                MakeItem(menu, row.id, row.text ? row.text : L"", nullptr);
                break;
            case MenuTemplate::kPopup: {
                auto* sub = new QMenu(ToQString(row.text ? row.text : L""), &menu);
                menu.addMenu(sub);
                AttachMenu(*sub, owner);
                at = Fill(*sub, rows, at, owner);
                break;
            }
        }
    }
    return at;
}

}  // namespace

void MenuOwner::OnInitMenuPopup(QMenu&) {}

void MenuOwner::OnMenuSelect(int) {}

void AttachMenu(QMenu& menu, MenuOwner& owner) {
    // A second call does nothing, so signals are not connected twice and commands are not sent
    // twice; the first owner stays.
    if (menu.property(kAttachedProperty).toBool())
        return;
    menu.setProperty(kAttachedProperty, true);
    // The lambdas hold the owner by reference, so it must live as long as the menu can send
    // signals. With the menu as context, the connections end with it.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, &owner] {
        owner.OnInitMenuPopup(menu);
        // The actions are read after OnInitMenuPopup, so items the owner has just added are
        // updated too.
        for (QAction* action : menu.actions()) {
            int id = MenuItemId(*action);
            if (id != 0)
                UpdateAction(*action, id, owner.MenuCommands());
        }
    });
    QObject::connect(&menu, &QMenu::hovered, &menu,
                     [&owner](QAction* action) { owner.OnMenuSelect(MenuItemId(*action)); });
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [&owner] { owner.OnMenuSelect(0); });
    // Items of submenus reach their own menu's signal; only direct items here.
    QObject::connect(&menu, &QMenu::triggered, &menu, [&menu, &owner](QAction* action) {
        // Qt also emits triggered on the parent menus of the one clicked. Without this test, a
        // command two levels down would be sent once per level.
        if (!menu.actions().contains(action))
            return;
        int id = MenuItemId(*action);
        if (id != 0)
            owner.MenuCommands().OnCmdMsg(id, nullptr);
    });
}

void BuildMenu(QMenu& menu, std::span<const MenuTemplate> rows, MenuOwner& owner) {
    AttachMenu(menu, owner);
    Fill(menu, rows, 0, owner);
}

void BuildMenuBar(QMenuBar& bar, std::span<const MenuTemplate> rows, MenuOwner& owner) {
    size_t at = 0;
    while (at < rows.size()) {
        const MenuTemplate& row = rows[at++];
        // Rows outside a popup have no place in the bar and are skipped.
        if (row.kind != MenuTemplate::kPopup)
            continue;
        auto* menu = new QMenu(ToQString(row.text ? row.text : L""), &bar);
        bar.addMenu(menu);
        AttachMenu(*menu, owner);
        at = Fill(*menu, rows, at, owner);
    }
}

int MenuItemId(const QAction& action) {
    // An action that never got the property reads as 0, which is why 0 cannot serve as a command
    // id.
    return action.property(kIdProperty).toInt();
}

QString MenuItemText(const QAction& action) {
    QString text = action.text();
    // "&Open\tCtrl+O" splits into "&Open" here and "Ctrl+O" in MenuItemShortcutText; the mnemonic
    // sign stays.
    qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab >= 0 ? text.left(tab) : text;
}

QString MenuItemShortcutText(const QAction& action) {
    QString text = action.text();
    qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab >= 0 ? text.mid(tab + 1) : QString();
}

QAction* FindMenuItem(QWidget& menuOrBar, int id) {
    // Depth first: a submenu is searched before the items after it, and the first match wins. An
    // id of 0 would match a separator or a popup's own entry.
    for (QAction* action : menuOrBar.actions()) {
        if (MenuItemId(*action) == id)
            return action;
        if (QMenu* sub = action->menu())
            if (QAction* found = FindMenuItem(*sub, id))
                return found;
    }
    return nullptr;
}

QAction* InsertMenuItem(QMenu& menu, int position, int id, std::wstring_view text) {
    QList<QAction*> actions = menu.actions();
    // Separators and popups count as positions; one outside the menu appends.
    QAction* before = position >= 0 && position < actions.size() ? actions[position] : nullptr;
    return MakeItem(menu, id, text, before);
}

bool RemoveMenuItem(QWidget& menuOrBar, int id) {
    QAction* action = FindMenuItem(menuOrBar, id);
    if (action == nullptr)
        return false;
    delete action;  // leaves every menu that shows it
    return true;
}

int TrackPopupMenu(QMenu& menu, const QPoint& screenPoint, MenuOwner& owner) {
    // The chosen item's menu sends the id to the owner.
    AttachMenu(menu, owner);
    // The command has already been sent through the triggered signal when exec returns, so a
    // caller that also acts on the returned id would run it twice.
    QAction* chosen = menu.exec(screenPoint);
    return chosen ? MenuItemId(*chosen) : 0;
}

}  // namespace ui
