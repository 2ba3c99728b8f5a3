/*
 * Runs code that blocks in a modal dialog while a timer plays the user. Both forms of RunModal
 * first build a watcher and then make the blocking call; the watcher's timer fires inside the
 * dialog's own event loop, finds a newly shown modal widget and hands it to the next step list in
 * order. If the steps leave the dialog open, the time limit cancels it.
 */
#include "support/gui/RunModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstddef>

#include "core/UIServices.h"
#include "platform/ui/Dialog.h"

namespace nlx_test {
namespace {

// Ends a dialog as Cancel does, also one whose own cancel would refuse.
void Cancel(QWidget& modal) {
    if (auto* dialog = dynamic_cast<ui::Dialog*>(&modal))
        dialog->EndDialog(NLX_IDCANCEL);
    else
        modal.close();
}

// Watches the modal widgets from the Qt loop, nested loops included.
class ModalWatcher {
  public:
    // The limit counts from here and covers all the dialogs of one run together, not each one.
    ModalWatcher(std::vector<ModalSteps> steps, int milliseconds)
        : m_steps(std::move(steps)), m_limit(milliseconds) {
        m_elapsed.start();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Check(); });
        m_timer.start();
    }

    ~ModalWatcher() {
        m_timer.stop();
        if (m_next < m_steps.size())
            ADD_FAILURE() << "RunModal: " << m_steps.size() - m_next
                          << " step list(s) left without a modal dialog";
    }

  private:
    void Check() {
        // A dialog that was hidden and is shown again counts as new and takes another step list.
        // An outer dialog under a nested one stays visible, so it is not served twice.
        std::erase_if(m_seen, [](const QPointer<QWidget>& seen) {
            return seen.isNull() || !seen->isVisible();
        });
        // Past the limit each tick cancels the active modal, so nested dialogs unwind from the
        // inside out.
        if (m_elapsed.elapsed() > m_limit) {
            CloseAll();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() ||
            std::find(m_seen.begin(), m_seen.end(), modal) != m_seen.end())
            return;
        m_seen.emplace_back(modal);
        if (m_next == m_steps.size()) {
            ADD_FAILURE() << "RunModal: no step list for the modal dialog \""
                          << modal->windowTitle().toStdString() << "\"; cancelled";
            Cancel(*modal);
            return;
        }
        // A timer of its own, so that this one still fires in the loops the
        // steps open.
        QPointer<QWidget> target(modal);
        // The list is copied and m_next advanced now, before the steps run, so a dialog they open
        // gets the following list.
        QTimer::singleShot(0, [target, steps = m_steps[m_next++]] {
            if (!target.isNull() && steps)
                steps(*target);
        });
    }

    void CloseAll() {
        if (!m_timedOut)
            ADD_FAILURE() << "RunModal: the modal dialog is still open after " << m_limit << " ms";
        m_timedOut = true;
        if (QWidget* modal = QApplication::activeModalWidget())
            Cancel(*modal);
    }

    std::vector<ModalSteps> m_steps;
    std::size_t m_next = 0;
    std::vector<QPointer<QWidget>> m_seen;
    QElapsedTimer m_elapsed;
    int m_limit;
    bool m_timedOut = false;
    QTimer m_timer;
};

}  // namespace

int RunModal(ui::Dialog& dialog, std::vector<ModalSteps> steps, int milliseconds) {
    ModalWatcher watcher(std::move(steps), milliseconds);
    return dialog.DoModal();
}

void RunModal(const std::function<void()>& action, std::vector<ModalSteps> steps,
              int milliseconds) {
    ModalWatcher watcher(std::move(steps), milliseconds);
    action();
}

}  // namespace nlx_test
