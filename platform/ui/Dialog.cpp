/*
 * Runs template dialogs, either modally in a nested event loop or as a child panel. Both ways go
 * through Initialise, which builds the controls once, loads them through DoDataExchange and then
 * calls OnInitDialog. OK saves through the same exchange and ends the dialog only if every step
 * succeeded. Enter, Escape and closing the window become button clicks or commands, which
 * DefaultCommand maps to OnOK and OnCancel.
 */
#include "platform/ui/Dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>

#include "core/UIServices.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Lists.h"
#include "platform/ui/QtString.h"

namespace ui {

QWidget* DataExchange::Find(int id) {
    QWidget* control = m_dialog.GetControl(id);
    // The failure flag is never cleared and does not stop later steps, so a failed save may
    // already have changed some members.
    if (control == nullptr)
        m_failed = true;
    return control;
}

void DataExchange::Text(int id, std::wstring& value) {
    if (Find(id) == nullptr)
        return;
    if (auto* multi = m_dialog.Control<MultiLineEdit>(id)) {
        if (m_save)
            value = FromQString(multi->toPlainText());
        else
            multi->setPlainText(ToQString(value));
        return;
    }
    if (m_save)
        value = m_dialog.GetControlText(id);
    else
        m_dialog.SetControlText(id, value);
}

void DataExchange::Number(int id, int& value) {
    if (Find(id) == nullptr)
        return;
    if (!m_save) {
        m_dialog.SetControlText(id, std::to_wstring(value));
        return;
    }
    bool ok = false;
    // " 42 " reads as 42, while an empty field, "4x" or a number too large for an int fails and
    // leaves the member as it was.
    int read = ToQString(m_dialog.GetControlText(id)).trimmed().toInt(&ok);
    if (ok)
        value = read;
    else
        m_failed = true;
}

void DataExchange::Check(int id, int& value) {
    QWidget* control = Find(id);
    if (auto* check = dynamic_cast<CheckBox*>(control)) {
        if (m_save)
            value = check->GetCheck();
        else
            check->SetCheck(value);
    } else if (auto* radio = dynamic_cast<RadioButton*>(control)) {
        if (m_save)
            value = radio->GetCheck();
        else
            radio->SetCheck(value);
    } else {
        // A missing control ends up here too, because casting a null pointer gives null.
        m_failed = true;
    }
}

void DataExchange::Index(int id, int& value) {
    QWidget* control = Find(id);
    if (auto* combo = dynamic_cast<ComboBox*>(control)) {
        if (m_save)
            value = combo->GetCurSel();
        else
            combo->SetCurSel(value);
    } else if (auto* list = dynamic_cast<ListBox*>(control)) {
        if (m_save)
            value = list->GetCurSel();
        else
            list->SetCurSel(value);
    } else {
        m_failed = true;
    }
}

Dialog::Dialog(const DialogTemplate& dialog, QWidget* parent)
    : Window(parent, Qt::Dialog), m_template(dialog) {
    for (const ControlTemplate& entry : m_template.controls)
        if (entry.kind == ControlKind::PushButton && (entry.style & style::kDefault))
            m_defaultId = entry.id;
}

Dialog::~Dialog() = default;

void Dialog::Initialise() {
    if (!m_built) {
        // A second run keeps the controls and what was done to them, but reloads their data below.
        m_built = true;
        BuildFromTemplate(*this, m_template);
        SetDefaultButton(m_defaultId);
    }
    UpdateData(false);
    // An override that sets the focus itself returns false, or the first control would take it.
    if (OnInitDialog()) {
        int first = NextControl(0);
        if (first != 0)
            FocusControl(first);
    }
}

int Dialog::DoModal() {
    m_panel = false;
    // Cleared before Initialise, since OnInitDialog may call EndDialog. No loop exists at that
    // point, so m_ended is what keeps the dialog from being shown and run.
    m_ended = false;
    m_result = 0;
    setWindowModality(Qt::ApplicationModal);
    Initialise();
    if (!m_ended) {
        show();
        activateWindow();
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        // The loop lives on the stack, so the pointer is cleared before the block ends and a later
        // EndDialog cannot reach it.
        m_loop = nullptr;
    }
    hide();
    return m_result;
}

bool Dialog::CreatePanel(QWidget* parent) {
    m_panel = true;
    // Replaces the Qt::Dialog flag from the constructor, which would keep the panel a top-level
    // window. Changing the parent hides the widget, hence the show below.
    setParent(parent, Qt::Widget);
    Initialise();
    show();
    return true;
}

void Dialog::EndDialog(int result) {
    if (m_panel)
        return;
    m_result = result;
    m_ended = true;
    if (m_loop)
        m_loop->quit();
}

bool Dialog::UpdateData(bool save) {
    DataExchange exchange(*this, save);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

void Dialog::SetDefaultButton(int id) {
    if (auto* old = Control<PushButton>(m_defaultId))
        old->setDefault(false);
    m_defaultId = id;
    if (auto* button = Control<PushButton>(id))
        button->setDefault(true);
}

bool Dialog::OnInitDialog() {
    return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnOK() {
    if (m_panel)
        return;
    // A number field holding "4x" makes the save fail, and the dialog stays open.
    if (UpdateData(true))
        EndDialog(NLX_IDOK);
}

void Dialog::OnCancel() {
    if (m_panel)
        return;
    EndDialog(NLX_IDCANCEL);
}

bool Dialog::DefaultCommand(int id, int code) {
    if (code != code::kClicked)
        return false;
    if (id == NLX_IDOK) {
        OnOK();
        return true;
    }
    if (id == NLX_IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, so that one must pass. With Ctrl or Alt held, the
    // key goes to the base class.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        Window::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            auto* focused = dynamic_cast<PushButton*>(QApplication::focusWidget());
            PushButton* button = focused ? focused : Control<PushButton>(m_defaultId);
            // A default button that is disabled or hidden swallows Enter; IDOK is sent only when
            // there is no button at all.
            if (button && button->isEnabled() && button->isVisible())
                button->click();
            else if (!button)
                Command(NLX_IDOK, code::kClicked);
            return;
        }
        case Qt::Key_Escape:
            Command(NLX_IDCANCEL, code::kClicked);
            return;
        default:
            Window::keyPressEvent(event);
    }
}

void Dialog::closeEvent(QCloseEvent* event) {
    if (!m_panel && m_loop) {
        // Accepting the event would hide the window while the loop still ran. As a cancel command
        // it goes through OnCancel, and an override can keep the dialog open.
        event->ignore();
        Command(NLX_IDCANCEL, code::kClicked);
        return;
    }
    Window::closeEvent(event);
}

}  // namespace ui
