#pragma once
// Menus from templates: popups and items with ids, "&" mnemonics, "\t" and
// the accelerator's text, separators; items added and removed by id at run
// time. A menu's owner fills it when it opens, runs the update pass, shows
// the prompts of the item under the pointer and receives the chosen id.

#include <span>
#include <string_view>

class QAction;
class QMenu;
class QMenuBar;
class QPoint;
class QString;
class QWidget;

namespace ui {

class CommandTarget;

struct MenuTemplate {
    enum Kind { kPopup, kItem, kSeparator, kEnd };
    Kind kind;
    int id;  // items; 0 for popups and separators
    const wchar_t* text;
};

class MenuOwner {
  public:
    virtual ~MenuOwner() = default;
    // Where the menu's commands and update requests go.
    virtual CommandTarget& MenuCommands() = 0;
    // Before the update pass of an opening menu: add or remove items here.
    virtual void OnInitMenuPopup(QMenu& menu);
    // The item under the pointer, or 0 when the menu closed.
    virtual void OnMenuSelect(int id);
};

// Builds the rows (a popup's items follow it up to its kEnd) into the bar.
void BuildMenuBar(QMenuBar& bar, std::span<const MenuTemplate> rows, MenuOwner& owner);
// Builds the rows into the menu (a context menu's popup, for example).
void BuildMenu(QMenu& menu, std::span<const MenuTemplate> rows, MenuOwner& owner);
// Makes a menu made elsewhere report to the owner.
void AttachMenu(QMenu& menu, MenuOwner& owner);

// The id of an item (0 for popups and separators).
int MenuItemId(const QAction& action);
// The text without the accelerator part, and the accelerator part alone.
QString MenuItemText(const QAction& action);
QString MenuItemShortcutText(const QAction& action);
// Items by id, searched through the submenus.
QAction* FindMenuItem(QWidget& menuOrBar, int id);
// Before the item at the position (-1: at the end); the new item.
QAction* InsertMenuItem(QMenu& menu, int position, int id, std::wstring_view text);
bool RemoveMenuItem(QWidget& menuOrBar, int id);

// Shows the menu at the point (screen coordinates) and waits; the chosen id
// goes to the owner's commands and is returned, 0 when nothing was chosen.
int TrackPopupMenu(QMenu& menu, const QPoint& screenPoint, MenuOwner& owner);

}  // namespace ui
