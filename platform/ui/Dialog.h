#pragma once
// Dialogs built from a template: modal (DoModal returns the EndDialog
// value, IDOK or IDCANCEL from OK and Cancel) or a child panel, whose OK and
// Cancel do nothing. Enter presses the focused push button, else the default
// one, else sends IDOK; Escape sends IDCANCEL.

#include <memory>
#include <string>

#include "platform/ui/Template.h"
#include "platform/ui/Window.h"

class QEventLoop;

namespace ui {

class Dialog;

// The binding step of DoDataExchange: loads controls from members, or with
// save, members from controls. A control of the wrong kind fails the step.
class DataExchange {
  public:
    DataExchange(Dialog& dialog, bool save) : m_dialog(dialog), m_save(save) {}
    bool IsSaving() const { return m_save; }
    bool Failed() const { return m_failed; }

    // The control of the id as the member's type (set once, in both ways).
    template <class T>
    void Bind(int id, T*& member);
    void Text(int id, std::wstring& value);
    void Number(int id, int& value);
    // A check box's or radio button's state (0, 1, 2).
    void Check(int id, int& value);
    // A combo box's or list's selected index.
    void Index(int id, int& value);

  private:
    QWidget* Find(int id);

    Dialog& m_dialog;
    bool m_save;
    bool m_failed = false;
};

class Dialog : public Window {
  public:
    explicit Dialog(const DialogTemplate& dialog, QWidget* parent = nullptr);
    ~Dialog() override;

    // Builds (once), initialises and runs the dialog modally.
    int DoModal();
    // Builds and initialises the dialog as a child panel of the parent.
    bool CreatePanel(QWidget* parent);
    void EndDialog(int result);
    bool IsPanel() const { return m_panel; }

    // Runs DoDataExchange; false when a step failed.
    bool UpdateData(bool save = true);
    void SetDefaultButton(int id);
    int GetDefaultButton() const { return m_defaultId; }

  protected:
    // After the controls exist and are loaded; true lets the dialog set the
    // focus to its first control.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& exchange);
    // Saves the data and ends with IDOK; a panel does nothing.
    virtual void OnOK();
    // Ends with IDCANCEL; a panel does nothing.
    virtual void OnCancel();

    bool DefaultCommand(int id, int code) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void Initialise();

    DialogTemplate m_template;  // the table itself is static
    bool m_built = false;
    bool m_panel = false;
    int m_defaultId = 0;
    int m_result = 0;
    bool m_ended = false;
    QEventLoop* m_loop = nullptr;
};

template <class T>
void DataExchange::Bind(int id, T*& member) {
    member = dynamic_cast<T*>(Find(id));
    if (member == nullptr)
        m_failed = true;
}

}  // namespace ui
