#pragma once
// Helpers of the GUI tests: pumping the Qt loop until a condition holds,
// grabbing a widget, and scripted stand-ins of the message boxes.

#include <QImage>
#include <QPoint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Desktop.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/MessageBox.h"

class QWidget;
class QString;

namespace ui {
class Window;
class LinkText;
}  // namespace ui

namespace nlx_test {

// Runs the Qt loop until the condition holds, checked before and after each
// round of events; false when the limit (real time) passes first.
bool PumpUntil(const std::function<bool()>& condition, int milliseconds = 10000);
// Delivers what is posted now, without waiting for more.
void Pump();

// The user's actions on a control of a window, by id; false when the id has
// no control of a fitting kind.
bool ClickControl(ui::Window& window, int id);
// Gives the control the focus and types the text key by key.
bool TypeInto(ui::Window& window, int id, const QString& text);
// Picks an item as the user does: a combo box through its list, a list box,
// report list or tab bar by a click on the item.
bool SelectItem(ui::Window& window, int id, int index);
// The text the control shows (edit, combo box, static text, button).
std::wstring ReadText(ui::Window& window, int id);
// A point of the link text over its link n (found by hovering), or (-1, -1).
QPoint LinkPoint(ui::LinkText& text, int link);

// The widget as it paints now; also written as a PNG when a path is given.
QImage Grab(QWidget* widget, const std::string& pngPath = std::string());

// Runs tests of this program in a child process on another Qt platform (for
// example "offscreen:configfile=screens.json"), disabled ones included, and
// returns its exit code (-1 when it could not run); its output goes to output.
int RunTestsInChild(const std::string& filter, const std::string& platform, std::string& output);

struct RecordedBox {
    std::wstring text;
    std::wstring caption;
    uint32_t style;
};

// Records every message box and answers from a script (then with a default).
// Installs itself for its lifetime.
class ScriptedMessageBoxes : public ui::MessageBoxes {
  public:
    explicit ScriptedMessageBoxes(int defaultAnswer = 1);
    ~ScriptedMessageBoxes() override;

    int Show(std::wstring_view text, std::wstring_view caption, uint32_t style) override;
    void Answer(int answer) { m_answers.push_back(answer); }
    const std::vector<RecordedBox>& Shown() const { return m_shown; }

  private:
    std::deque<int> m_answers;
    std::vector<RecordedBox> m_shown;
    int m_defaultAnswer;
    ui::MessageBoxes* m_previous;
};

// Records every file dialog and answers from a script: a path chooses it
// (with the default extension added), an empty one cancels.
class ScriptedFileDialogs : public ui::FileDialogs {
  public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;

    bool Run(ui::FileDialogRequest& request) override;
    void Choose(std::wstring path) { m_answers.push_back(std::move(path)); }
    const std::vector<ui::FileDialogRequest>& Shown() const { return m_shown; }

  private:
    std::deque<std::wstring> m_answers;
    std::vector<ui::FileDialogRequest> m_shown;
    ui::FileDialogs* m_previous;
};

// Records what the program asks of the desktop and does none of it.
class ScriptedDesktop : public ui::Desktop {
  public:
    ScriptedDesktop();
    ~ScriptedDesktop() override;

    bool OpenUrl(std::wstring_view url) override;
    bool OpenFile(std::wstring_view path) override;
    NLX_Status StartProgram(const std::vector<std::wstring>& arguments,
                            std::wstring_view workingFolder) override;
    void Beep() override { ++beeps; }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }

    std::vector<std::wstring> opened;  // URLs, and files as given
    std::vector<std::vector<std::wstring>> started;
    int beeps = 0;
    int waitDepth = 0;

  private:
    ui::Desktop* m_previous;
};

// Keys held as the test sets them.
class SettableKeyState : public ui::KeyState {
  public:
    SettableKeyState();
    ~SettableKeyState() override;
    int16_t GetKeyState(int virtualKey) const override;
    void SetDown(int virtualKey, bool down);

  private:
    std::vector<int> m_down;
    ui::KeyState* m_previous;
};

}  // namespace nlx_test
