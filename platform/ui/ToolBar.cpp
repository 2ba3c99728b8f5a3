/*
 * Builds a tool bar from a template of command ids and stores each id as a property on its action,
 * which is how later calls find the button. Clicks go to the command target, while opening a
 * drop-down sends a record to the notify window. The calls that change a button or a separator
 * work on what Load created, so they come after it, and another Load starts without their effect.
 */
#include "platform/ui/ToolBar.h"

#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include "core/UserTexts.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

const char kIdProperty[] = "nlxCommandId";

}  // namespace

QImage MaskMagenta(const QImage& picture) {
    // The conversion gives every pixel 32 bits with alpha, so a scan line can be read as QRgb.
    QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        // The alpha byte is left out of the comparison; a match becomes 0, which is fully
        // transparent.
        for (int x = 0; x < masked.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0xFF00FF)
                row[x] = 0;
    }
    return masked;
}

ToolBar::ToolBar(int id, const QString& title, CommandTarget& target, Window* notify,
                 QWidget* parent)
    : QToolBar(title, parent), m_id(id), m_target(target), m_notify(notify) {
    setIconSize(QSize(kImageSize, kImageSize));
    setObjectName(QStringLiteral("toolbar%1").arg(id));
}

void ToolBar::Load(std::span<const ToolBarTemplate> buttons, const QImage& strip) {
    clear();
    m_items.clear();
    QImage masked = MaskMagenta(strip);
    // Square images as tall as the strip.
    const int size = masked.height() > 0 ? masked.height() : kImageSize;
    if (size != kImageSize)
        setIconSize(QSize(size, size));
    // Counts buttons alone: a separator takes no image from the strip.
    int image = 0;
    for (const ToolBarTemplate& button : buttons) {
        if (button.id == 0) {
            m_items.push_back(addSeparator());
            continue;
        }
        QIcon icon;
        // A strip 60 wide and 20 high serves three buttons, as (2 + 1) * 20 = 60; a fourth would
        // need 80 and gets an empty icon. With an empty strip no button has one.
        if ((image + 1) * size <= masked.width())
            icon = QIcon(QPixmap::fromImage(masked.copy(image * size, 0, size, size)));
        ++image;
        std::wstring text;
        NLX_LoadStringResource(button.id, text);
        QAction* action = addAction(icon, ToQString(NLX_StringTip(text)));
        action->setProperty(kIdProperty, button.id);
        action->setToolTip(ToQString(NLX_StringTip(text)));
        int id = button.id;
        QObject::connect(action, &QAction::triggered, this,
                         [this, id] { m_target.OnCmdMsg(id, nullptr); });
        m_items.push_back(action);
    }
}

// An action without the property reads as 0, so asking for id 0 finds the first separator or
// placed widget, if there is one.
QAction* ToolBar::Button(int id) const {
    for (QAction* action : m_items)
        if (action->property(kIdProperty).toInt() == id)
            return action;
    return nullptr;
}

int ToolBar::ButtonId(const QAction& action) {
    return action.property(kIdProperty).toInt();
}

int ToolBar::GetButtonCount() const {
    return static_cast<int>(m_items.size());
}

bool ToolBar::SetSeparatorWidget(int index, int width, QWidget* widget) {
    if (index < 0 || index >= GetButtonCount() || !m_items[index]->isSeparator())
        return false;
    auto* holder = new QWidget(this);
    holder->setFixedWidth(width);
    widget->setParent(holder);
    widget->setGeometry(0, 0, width, widget->sizeHint().height());
    holder->setFixedHeight(widget->sizeHint().height());
    // Inserting before the separator and then removing it keeps the position in the bar. The slot
    // in m_items is reused, so the template's other indexes stay valid; the new action is no
    // separator, so a second call for this index returns false.
    QAction* placed = insertWidget(m_items[index], holder);
    removeAction(m_items[index]);
    delete m_items[index];
    m_items[index] = placed;
    return true;
}

// Calling this again replaces the menu, and the old menu's connection goes with it, so one click
// still sends one notification. Nothing happens for an id without a tool button.
void ToolBar::SetDropDown(int id, bool whole) {
    QAction* action = Button(id);
    auto* button = action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
    if (button == nullptr)
        return;
    // The owner shows its own menu at the rectangle it is told, so the
    // button's menu only carries the click.
    delete button->menu();
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    button->setPopupMode(whole ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    QObject::connect(menu, &QMenu::aboutToShow, this, [this, id, button, menu] {
        // aboutToShow comes before the menu is on screen, so hiding it has to wait for the event
        // loop. With the menu as context, the call is dropped if the menu is deleted first.
        QTimer::singleShot(0, menu, [menu] { menu->hide(); });
        if (m_notify == nullptr)
            return;
        ToolDropDownNotify record;
        record.from = this;
        record.button = id;
        record.rect = button->geometry();
        m_notify->Notify(m_id, code::kToolDropDown, record);
    });
}

void ToolBar::ClearDropDown(int id) {
    QAction* action = Button(id);
    auto* button = action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
    if (button == nullptr || button->menu() == nullptr)
        return;
    delete button->menu();
    // Back to Qt's default mode, in which a click just triggers the command.
    button->setPopupMode(QToolButton::DelayedPopup);
}

void ToolBar::SetShowText(int id, bool show) {
    QAction* action = Button(id);
    auto* button = action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
    if (button)
        button->setToolButtonStyle(show ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

void ToolBar::SetGripper(bool shown) {
    setMovable(shown);
}

void ToolBar::SetBorders(bool shown) {
    setStyleSheet(shown ? QString() : QStringLiteral("QToolBar { border: none; }"));
}

void ToolBar::UpdateButtons() {
    for (QAction* action : m_items) {
        // Separators and placed widgets read as 0 and have no command to update.
        int id = action->property(kIdProperty).toInt();
        if (id != 0)
            UpdateAction(*action, id, m_target);
    }
}

}  // namespace ui
