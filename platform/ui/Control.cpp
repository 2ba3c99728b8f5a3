/*
 * Links a control to its owner window: it registers there when constructed and later forwards
 * commands and notifications under its id. Without an owner, sending does nothing and returns
 * false or 0.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Window.h"

namespace ui {

Control::Control(Window* owner, int id, QWidget* self) : m_owner(owner), m_id(id), m_self(self) {
    // The derived constructor's body has not run yet, so the window gets a widget that is not
    // fully set up.
    if (m_owner)
        m_owner->AddControl(id, self);
}

bool Control::SendCommand(int code) const {
    return m_owner && m_owner->Command(m_id, code);
}

intptr_t Control::SendNotify(int code, NotifyRecord& record) const {
    if (m_owner == nullptr)
        return 0;
    record.from = m_self;
    return m_owner->Notify(m_id, code, record);
}

intptr_t Control::SendNotify(int code) const {
    NotifyRecord record;
    return SendNotify(code, record);
}

}  // namespace ui
