#pragma once
// Keeps the machine from sleeping or shutting down while it is held: one
// lock of logind (org.freedesktop.login1.Manager.Inhibit on the system bus,
// DBUS_SYSTEM_BUS_ADDRESS when set). logind keeps the lock while the
// descriptor it handed out stays open; releasing closes it.

#include <string>

#include "core/Status.h"

class NLX_PowerInhibitor {
  public:
    NLX_PowerInhibitor() = default;
    NLX_PowerInhibitor(const NLX_PowerInhibitor&) = delete;
    NLX_PowerInhibitor& operator=(const NLX_PowerInhibitor&) = delete;
    ~NLX_PowerInhibitor() { Release(); }

    // 201 while a lock is held; 105 (untraced) without the bus, without
    // logind or when logind refuses.
    NLX_Status Acquire(const std::wstring& what, const std::wstring& who, const std::wstring& why,
                       const std::wstring& mode);
    // Closes the lock's descriptor; nothing without one.
    void Release();
    bool IsHeld() const { return m_descriptor >= 0; }

  private:
    int m_descriptor = -1;
};
