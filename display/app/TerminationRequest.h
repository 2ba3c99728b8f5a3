#pragma once
// SIGTERM and SIGINT ask the main window to close, as the desktop's close
// does (a modified document still asks first). The handler only writes to a
// pipe that the Qt loop watches; the default handling comes back when the
// object goes.

#include <memory>

class QSocketNotifier;
class QWidget;

class NLX_TerminationRequest {
  public:
    explicit NLX_TerminationRequest(QWidget& window);
    ~NLX_TerminationRequest();
    NLX_TerminationRequest(const NLX_TerminationRequest&) = delete;
    NLX_TerminationRequest& operator=(const NLX_TerminationRequest&) = delete;

  private:
    void OnRequest();

    QWidget& m_window;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
