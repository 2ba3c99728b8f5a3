#pragma once
// The thread that mails leave on: a mail client may take up to its longest
// wait, which no caller (the worker, a link thread) may spend. Mails go one
// after the other, in the order posted. Made on first use; the program's end
// stops it after the mail under way.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "core/Status.h"
#include "core/Thread.h"

class NLX_MailOutbox {
  public:
    // The outbox, or null once the program ends.
    static NLX_MailOutbox* Instance();

    // Queues the mail's hand-over; 204 once the program ends (the job is
    // then dropped unrun).
    static NLX_Status Post(std::function<void()> job);
    // 0 once every mail posted until now is done, else 203.
    static NLX_Status WaitUntilIdle(int milliseconds);

    ~NLX_MailOutbox();

  private:
    NLX_MailOutbox();
    static NLX_Status Main(void* data);
    bool TakeJob(std::function<void()>& job);
    void JobDone();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    int m_pending = 0;  // queued and under way
    NLX_Thread m_thread;
};
