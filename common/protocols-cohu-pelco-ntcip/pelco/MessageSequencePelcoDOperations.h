#pragma once
// The Pelco D operations that take several commands: settings reset, protocol
// and address changes (broadcast to the unit's configuration byte), image
// stabilisation, menu moves, a reset, tours, the video output format and the
// white-balance gains. Waits are on the root's cancel event, so a cancel ends
// them at once and tests run them on the test clock.

#include <cstdint>

#include "protocols-cohu-pelco-ntcip/pelco/MessageSequencePelcoD.h"

// Shared by the operations: the configuration byte and the search for the
// unit after a change.
class NLX_MessageSequencePelcoDOperation : public NLX_MessageSequencePelcoD {
  protected:
    // The query of the unit's configuration byte, and the broadcast of a new
    // one ((address << 8) | configuration) to every unit on the line.
    NLX_Status MakeConfigurationQuery(NLX_Message*& child);
    NLX_Status MakeConfigurationSet(uint32_t address, uint32_t configuration, NLX_Message*& child);
    // The configuration bits of a protocol; false for one without.
    static bool ProtocolBits(int32_t protocol, uint32_t& bits, const wchar_t*& name);
    // After a timed-out search: the window on the one retry timer.
    NLX_Status RetryWindow(uint32_t limitMs, int pauseMs, bool& again);
};

class NLX_MessageSequencePelcoDCameraSettingsReset : public NLX_MessageSequencePelcoDOperation {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_savedProtocol = -1;
    int32_t m_tryingProtocol = -1;
};

class NLX_MessageSequencePelcoDCommProtocolSet : public NLX_MessageSequencePelcoDOperation {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_startProtocol = -1;
    uint32_t m_configuration = 0;
};

class NLX_MessageSequencePelcoDImageStabilizationSet : public NLX_MessageSequencePelcoDOperation {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_mode = 0;
};

class NLX_MessageSequencePelcoDMenuMove : public NLX_MessageSequencePelcoDOperation {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequencePelcoDMultiDropIDSet : public NLX_MessageSequencePelcoDOperation {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_AddressChange m_change{L"PelcoD", 60000, 2000};
    uint32_t m_configuration = 0;
};

class NLX_MessageSequencePelcoDReset : public NLX_MessageSequencePelcoDOperation {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequencePelcoDTourSet : public NLX_MessageSequencePelcoDOperation {
  public:
    NLX_Status RunStep() override;

  private:
    struct Entry {
        int32_t preset = 16;
        int32_t dwell = 0;
    };
    NLX_Status ReadTour();
    Entry m_entries[32];
    int32_t m_tour = 0;
    int32_t m_count = 0;
    int32_t m_current = 0;
    int32_t m_lastPan = 0;
    int32_t m_equal = 0;
    int32_t m_readings = 0;
};

class NLX_MessageSequencePelcoDVideoOutputFormatSet : public NLX_MessageSequencePelcoDOperation {
  public:
    NLX_Status RunStep() override;

  private:
    // 0 finish, 1 after a pause, 2 a power cycle.
    int32_t Settling() const;
    int32_t m_format = 0;
};

class NLX_MessageSequencePelcoDWhiteBalanceGainSet : public NLX_MessageSequencePelcoDOperation {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_command = -1;
    int32_t m_amount = 0;
};
