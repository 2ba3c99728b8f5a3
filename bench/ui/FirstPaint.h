#pragma once
// The start-up figures' side of the Qt loop: a main window that notes its
// first paint, and the loop run until a condition holds.

#include <QCoreApplication>
#include <QEventLoop>
#include <QMainWindow>

class PaintedWindow : public QMainWindow {
  public:
    bool painted = false;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QMainWindow::paintEvent(event);
        painted = true;
    }
};

template <typename Condition>
void PumpUntil(Condition condition) {
    while (!condition()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}
