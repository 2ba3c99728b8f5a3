/*
 * Acts on Qt widgets as a user would, with synthetic mouse and key events sent to a control found
 * by its id, and reads back what the control shows. The classes further down take the place of a
 * ui service while they live: the constructor installs the object and keeps what the setter
 * returns, and the destructor hands that back. Overlapping instances of one class must therefore
 * be destroyed in the reverse order of their creation.
 */
#include "support/gui/GuiTest.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Lists.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ReportList.h"
#include "platform/ui/Statics.h"
#include "platform/ui/Window.h"

namespace nlx_test {

// The condition is tested before the clock, so one that already holds returns true without running
// the loop, and one met in a round that overruns the limit still counts.
bool PumpUntil(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > milliseconds)
            return false;
        // A loop that may block, as the program's does: idle work runs too.
        QEventLoop loop;
        // Ends the loop after 5 ms even if no other event comes; without it exec might not return
        // and the condition would not be tested again.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void Pump() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool ClickControl(ui::Window& window, int id) {
    QWidget* control = window.GetControl(id);
    if (control == nullptr)
        return false;
    // A check box or radio button takes clicks on its indicator and label only.
    QStyle::SubElement indicator = dynamic_cast<QCheckBox*>(control) ? QStyle::SE_CheckBoxIndicator
                                   : dynamic_cast<QRadioButton*>(control)
                                       ? QStyle::SE_RadioButtonIndicator
                                       : QStyle::SE_CustomBase;
    // SE_CustomBase marks a control that is neither kind; it is clicked in its middle instead.
    if (indicator != QStyle::SE_CustomBase) {
        QStyleOptionButton option;
        option.initFrom(control);
        QRect box = control->style()->subElementRect(indicator, &option, control);
        QTest::mouseClick(control, Qt::LeftButton, {}, box.center());
        return true;
    }
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    return true;
}

bool TypeInto(ui::Window& window, int id, const QString& text) {
    QWidget* control = window.GetControl(id);
    if (control == nullptr)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    // A control that passes its focus to an inner widget gets the keys there; for an editable
    // combo box the line edit takes precedence. The old text is not cleared first.
    QWidget* target = control->focusProxy() ? control->focusProxy() : control;
    if (auto* combo = dynamic_cast<QComboBox*>(control); combo && combo->lineEdit())
        target = combo->lineEdit();
    QTest::keyClicks(target, text);
    return true;
}

// An id without a control fails all the casts and gives false. Only the combo box branch checks
// that the choice took effect; the others report that the click was sent.
bool SelectItem(ui::Window& window, int id, int index) {
    QWidget* control = window.GetControl(id);
    if (auto* combo = dynamic_cast<ui::ComboBox*>(control)) {
        if (index < 0 || index >= combo->count())
            return false;
        combo->setFocus(Qt::OtherFocusReason);
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        view->setCurrentIndex(combo->model()->index(index, combo->modelColumn()));
        QTest::keyClick(view, Qt::Key_Return);
        return combo->currentIndex() == index;
    }
    if (auto* list = dynamic_cast<QListWidget*>(control)) {
        QListWidgetItem* item = list->item(index);
        if (item == nullptr)
            return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
        return true;
    }
    if (auto* report = dynamic_cast<ui::ReportList*>(control)) {
        QRect cell = report->GetSubItemRect(index, 0);
        if (cell.isEmpty())
            return false;
        // Moves the centre from the coordinates of the list to those of its viewport: with the
        // viewport at (0, 20), a centre of (30, 45) becomes (30, 25).
        QTest::mouseClick(report->viewport(), Qt::LeftButton, {},
                          cell.center() - report->viewport()->pos());
        return true;
    }
    if (auto* tabs = dynamic_cast<QTabBar*>(control)) {
        if (index < 0 || index >= tabs->count())
            return false;
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        return true;
    }
    return false;
}

// Kinds without a cast here, and an id with no control, go to GetControlText. A button's text
// keeps its mnemonic ampersand, so "&Close" is read as "&Close".
std::wstring ReadText(ui::Window& window, int id) {
    QWidget* control = window.GetControl(id);
    if (auto* combo = dynamic_cast<QComboBox*>(control))
        return ui::FromQString(combo->currentText());
    if (auto* button = dynamic_cast<QAbstractButton*>(control))
        return ui::FromQString(button->text());
    if (auto* multi = dynamic_cast<QPlainTextEdit*>(control))
        return ui::FromQString(multi->toPlainText());
    return window.GetControlText(id);
}

QPoint LinkPoint(ui::LinkText& text, int link) {
    QString wanted = QString::number(link);
    QPoint found(-1, -1);
    QPoint at;
    // The handler runs while a move is being delivered and takes the point from at, which the scan
    // sets before moving. The first hit stays, since found.x() is then no longer negative.
    auto hovered = QObject::connect(&text, &QLabel::linkHovered, [&](const QString& href) {
        if (href == wanted && found.x() < 0)
            found = at;
    });
    QRect area = text.contentsRect();
    // Tries every second pixel, row by row: for an area starting at (0, 0) that is (1, 1), (3, 1)
    // and so on, then (1, 3).
    for (int y = area.top() + 1; y < area.bottom() && found.x() < 0; y += 2) {
        for (int x = area.left() + 1; x < area.right() && found.x() < 0; x += 2) {
            at = QPoint(x, y);
            QTest::mouseMove(&text, at);
        }
    }
    // The lambda refers to locals of this function and must not outlive them.
    QObject::disconnect(hovered);
    return found;
}

QImage Grab(QWidget* widget, const std::string& pngPath) {
    QImage image = widget->grab().toImage();
    if (!pngPath.empty())
        image.save(QString::fromStdString(pngPath), "PNG");
    return image;
}

int RunTestsInChild(const std::string& filter, const std::string& platform, std::string& output) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The main of the GUI tests sets this variable only when it is absent, so the value given here
    // wins in the child.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromStdString(platform));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromStdString("--gtest_filter=" + filter),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    bool finished = child.waitForFinished(120000);
    output = child.readAll().toStdString();
    // A child that did not start, ran past 120 seconds or crashed gives -1; otherwise the exit
    // code is the test program's own.
    if (!finished || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

ScriptedMessageBoxes::ScriptedMessageBoxes(int defaultAnswer)
    : m_defaultAnswer(defaultAnswer), m_previous(ui::SetMessageBoxes(this)) {}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    ui::SetMessageBoxes(m_previous);
}

// Answers are used up in order, then the default applies: with 6 and 7 queued and a default of 1,
// three boxes return 6, 7 and 1.
int ScriptedMessageBoxes::Show(std::wstring_view text, std::wstring_view caption, uint32_t style) {
    m_shown.push_back({std::wstring(text), std::wstring(caption), style});
    if (m_answers.empty())
        return m_defaultAnswer;
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

ScriptedFileDialogs::ScriptedFileDialogs() : m_previous(ui::SetFileDialogs(this)) {}

ScriptedFileDialogs::~ScriptedFileDialogs() {
    ui::SetFileDialogs(m_previous);
}

bool ScriptedFileDialogs::Run(ui::FileDialogRequest& request) {
    // Copied before fileName is filled in, so Shown gives the request as the program made it.
    m_shown.push_back(request);
    // No answer left cancels just as an empty answer does; in both cases fileName stays as it was.
    if (m_answers.empty())
        return false;
    std::wstring answer = std::move(m_answers.front());
    m_answers.pop_front();
    if (answer.empty())
        return false;
    request.fileName = ui::WithDefaultExtension(answer, request.defaultExtension);
    return true;
}

ScriptedDesktop::ScriptedDesktop() : m_previous(ui::SetDesktop(this)) {}

ScriptedDesktop::~ScriptedDesktop() {
    ui::SetDesktop(m_previous);
}

bool ScriptedDesktop::OpenUrl(std::wstring_view url) {
    opened.emplace_back(url);
    return true;
}

bool ScriptedDesktop::OpenFile(std::wstring_view path) {
    opened.emplace_back(path);
    return true;
}

NLX_Status ScriptedDesktop::StartProgram(const std::vector<std::wstring>& arguments,
                                         std::wstring_view) {
    started.push_back(arguments);
    return NLX_STATUS_OK;
}

SettableKeyState::SettableKeyState() : m_previous(ui::SetKeyState(this)) {}

SettableKeyState::~SettableKeyState() {
    ui::SetKeyState(m_previous);
}

int16_t SettableKeyState::GetKeyState(int virtualKey) const {
    for (int key : m_down)
        if (key == virtualKey)
            return ui::kKeyDown;
    return 0;
}

void SettableKeyState::SetDown(int virtualKey, bool down) {
    // Removing the key first keeps it in the list at most once, so one release undoes repeated
    // presses.
    std::erase(m_down, virtualKey);
    if (down)
        m_down.push_back(virtualKey);
}

}  // namespace nlx_test
