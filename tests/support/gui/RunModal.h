#pragma once
// Runs modal dialogs under a test's script: each modal dialog that shows gets
// the next step list, run once it is the active modal widget. A dialog left
// without a list is cancelled, and one still open when the limit (real time)
// passes is closed; both fail the test.

#include <functional>
#include <vector>

class QWidget;

namespace ui {
class Dialog;
}

namespace nlx_test {

// What the test does in one modal dialog (the dialog's widget is given).
using ModalSteps = std::function<void(QWidget& modal)>;

// Runs the dialog's DoModal; steps[0] answers it, the further lists answer
// the dialogs that the code under test opens, in the order they show.
int RunModal(ui::Dialog& dialog, std::vector<ModalSteps> steps, int milliseconds = 10000);
// Runs the action (which opens modal dialogs, for example a command) with
// the same answers; every step list goes to a dialog the action opens.
void RunModal(const std::function<void()>& action, std::vector<ModalSteps> steps,
              int milliseconds = 10000);

}  // namespace nlx_test
