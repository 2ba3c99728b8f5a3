/*
 * Turns SIGTERM and SIGINT into an ordinary close of the window. The signal handler puts a byte
 * into a pipe, the notifier on its read end wakes the Qt loop, and OnRequest queues the close. The
 * handlers go in after the pipe exists and come out before it is closed.
 */
#include "display/app/TerminationRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <csignal>

namespace {

// The pipe's ends while an object lives; one object at a time.
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    (void)!write(g_pipe[1], &byte, 1);
    errno = saved;
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

NLX_TerminationRequest::NLX_TerminationRequest(QWidget& window) : m_window(window) {
    // On this return m_notifier stays null, which tells the destructor to undo nothing.
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { OnRequest(); });
    Handle(SIGTERM, OnSignal);
    Handle(SIGINT, OnSignal);
}

NLX_TerminationRequest::~NLX_TerminationRequest() {
    if (!m_notifier)
        return;
    Handle(SIGTERM, SIG_DFL);
    Handle(SIGINT, SIG_DFL);
    m_notifier.reset();
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void NLX_TerminationRequest::OnRequest() {
    char bytes[16];
    // Bytes left behind would wake the notifier again.
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    // Closed from the loop, not from inside the notifier's call.
    QTimer::singleShot(0, &m_window, [this] { m_window.close(); });
}
