#pragma once
// Tool bars by command id, from a template: buttons with square images cut
// from one strip (as tall as the images, 20 by default) whose magenta pixels are transparent, and
// separators. A separator can take a width and hold a widget (a combo box); a button can get a
// drop-down arrow (or open a drop-down from its whole face), whose click sends kToolDropDown with
// the button's id and rectangle to the window under the tool bar's id, or show its text. Tips are
// the string table's tip part. Buttons are enabled, checked and retitled by the update pass of the
// command route.

#include <QToolBar>
#include <span>
#include <string>

#include "platform/ui/Notify.h"

class QImage;

namespace ui {

class CommandTarget;
class Window;

namespace code {
inline constexpr int kToolDropDown = -710;
}

// The drop-down notification: the button's rectangle in the tool bar.
struct ToolDropDownNotify : NotifyRecord {
    int button = 0;
    QRect rect;
};

struct ToolBarTemplate {
    int id;  // 0: a separator
};

class ToolBar : public QToolBar {
  public:
    static constexpr int kImageSize = 20;

    // Commands go to the target, drop-down notifications to the window.
    ToolBar(int id, const QString& title, CommandTarget& target, Window* notify, QWidget* parent);
    int Id() const { return m_id; }

    // The buttons take their images in order from the strip.
    void Load(std::span<const ToolBarTemplate> buttons, const QImage& strip);
    QAction* Button(int id) const;
    // The command of a button's action, 0 for a separator or another action.
    static int ButtonId(const QAction& action);
    int GetButtonCount() const;
    // The separator at the index of the template becomes a space of the
    // width holding the widget (the tool bar takes it over).
    bool SetSeparatorWidget(int index, int width, QWidget* widget);
    // With whole set a click anywhere on the button opens the drop-down,
    // else only its arrow does.
    void SetDropDown(int id, bool whole = false);
    void ClearDropDown(int id);
    void SetShowText(int id, bool show);
    // Without the gripper the bar cannot be moved.
    void SetGripper(bool shown);
    void SetBorders(bool shown);
    // The update pass of every button.
    void UpdateButtons();

  private:
    int m_id;
    CommandTarget& m_target;
    Window* m_notify;
    std::vector<QAction*> m_items;  // in template order, separators included
};

// Magenta (255, 0, 255) pixels of the picture become transparent.
QImage MaskMagenta(const QImage& picture);

}  // namespace ui
