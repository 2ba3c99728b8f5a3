#pragma once
// The GUI thread's side of the figures: the Qt event loop, which sleeps until
// woken as a program's does, runs until the items counted reach the target.

#include <QEventLoop>
#include <cstdint>

class GuiLoopUntil {
  public:
    explicit GuiLoopUntil(int64_t target) : m_target(target) {}

    // On the GUI thread, as items arrive.
    void Count(int64_t items) {
        m_count += items;
        if (m_count >= m_target)
            m_loop.quit();
    }
    void Run() {
        if (m_count < m_target)
            m_loop.exec();
    }

  private:
    QEventLoop m_loop;
    const int64_t m_target;
    int64_t m_count = 0;
};
