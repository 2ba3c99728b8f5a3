#pragma once
// Switches a device between its operating modes: sets the mode and reboots
// it, then proves that it restarted (its unique boot ID changed) and finds
// it again, at its address, at a search address or by broadcast.
//
// Request arguments: the mode (1 boot loader, 3 application), force (not 0:
// switch and reboot even when the device is in the mode already), and up to
// two NLX_Address objects where the device may come back (taken over).

#include <cstdint>
#include <vector>

#include "core/Address.h"
#include "kvxprotocol/MessageSequenceKvx.h"

class NLX_Camera;

class NLX_MessageSequenceKvxModeSet : public NLX_MessageSequenceKvx {
  public:
    NLX_Status RunStep() override;

    static constexpr uint32_t kBootLoaderWindowMs = 60000;
    static constexpr uint32_t kApplicationWindowMs = 90000;
    static constexpr uint32_t kMaxExtraReboots = 3;

  private:
    enum Step : int32_t {
        kReadStart = 1,
        kTakeStart = 2,
        kDecide = 3,
        kRebootFirst = 101,
        kRebootFirstDone = 102,
        kRebootNow = 103,
        kCanBootLoader = 104,
        kChoosePath = 105,
        kBootPoll = 201,
        kBootPollDone = 202,
        kBootCheck = 203,
        kBootBackToApplication = 204,
        kBootBackDone = 205,
        kAppPoll = 301,
        kAppPollDone = 302,
        kAppCheck = 303,
        kHello = 350,
        kHelloDone = 351,
        kSuccess = 401,
    };
    NLX_Status ReadArguments();
    NLX_Status BuildSearchList();
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status TakeModeAndBootId(size_t modeAt, uint32_t& mode, uint32_t& bootId) const;
    NLX_Status CheckBootLoader(StepOutcome& out);
    NLX_Status CheckApplication(StepOutcome& out);
    NLX_Status SendHello(StepOutcome& out);
    NLX_Status TakeHelloAnswer();
    // The device's MAC address as the address's filter, when it is known.
    void AddMacFilter(NLX_Address& address) const;
    // The boot ID did not change: true when another reboot is due.
    bool RebootAgain(bool countAfterLog);
    NLX_Camera* Camera() const;

    uint32_t m_requestedMode = 0;
    bool m_force = false;
    uint32_t m_currentMode = 0;
    uint32_t m_bootIdBefore = 0;
    uint32_t m_newMode = 0;
    uint32_t m_newBootId = 0;
    uint32_t m_sameIdCount = 0;
    uint32_t m_rebootCount = 0;
    bool m_searchListBuilt = false;
    std::vector<NLX_Address> m_searchList;
    size_t m_searchIndex = 0;
};
