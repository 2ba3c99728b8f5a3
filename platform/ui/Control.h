#pragma once
// What every control of the layer has: the window that hears its
// notifications and its id there.

#include <cstdint>

#include "platform/ui/Notify.h"

class QWidget;

namespace ui {

class Window;

class Control {
  public:
    // Registers the control with the window under the id.
    Control(Window* owner, int id, QWidget* self);
    virtual ~Control() = default;

    Window* Owner() const { return m_owner; }
    // The window is going: nothing more reaches it.
    void Detach() { m_owner = nullptr; }
    int Id() const { return m_id; }

  protected:
    bool SendCommand(int code) const;
    intptr_t SendNotify(int code, NotifyRecord& record) const;
    intptr_t SendNotify(int code) const;

  private:
    Window* m_owner;
    int m_id;
    QWidget* m_self;
};

}  // namespace ui
