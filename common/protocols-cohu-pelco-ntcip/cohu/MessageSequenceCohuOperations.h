#pragma once
// The Cohu operations that take several exchanges or a state read first:
// presets with their arrival and zoom probes, the toggled switches (heater,
// wiper, zoom speed), menu moves, timed white-balance gains, camera
// pass-through, resets, protocol and address changes, the video output
// format and tracking reads. Waits are on the root's cancel event, so a
// cancel ends them at once and tests run them on the test clock.

#include <cstdint>
#include <string>

#include "protocols-cohu-pelco-ntcip/cohu/MessageSequenceCohu.h"

// Shared by the operations: one-shot probes and the latch status.
class NLX_MessageSequenceCohuOperation : public NLX_MessageSequenceCohu {
  protected:
    // Sent once, its reply due within 'timeoutMs' (0: the link's own), from
    // as many answers as 'expected'.
    static void Probe(NLX_Message* child, uint32_t timeoutMs, int32_t expected);
    // The latch status values (manual iris, camera power, zoom fast, manual
    // focus, heater power, wiper state): 203 when the unit stayed silent,
    // 301 for a reply of another size.
    NLX_Status LatchValue(size_t index, int32_t& value) const;
};

// 129 go to, 128 save; arguments: the preset, optionally its name.
class NLX_MessageSequenceCohuPresetGotoSave : public NLX_MessageSequenceCohuOperation {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status SendPresetCommand(NLX_Message*& child);
    NLX_Status SendZoomProbe(NLX_Message*& child);
    // True when the zoom is to be probed again.
    NLX_Status CheckZoom(bool& again);

    int32_t m_index = 0;
    int32_t m_attempt = 0;
    uint32_t m_zoomTimeouts = 0;
    bool m_havePreviousZoom = false;
    int32_t m_previousZoom = 0;
    NLX_Status m_nameStatus = NLX_STATUS_OK;
};

// A switch the unit toggles: the latch status tells its state and one
// command flips it. Steps: the request, the latch read, the check against
// the request, the toggle, then what follows the toggle.
class NLX_MessageSequenceCohuToggle : public NLX_MessageSequenceCohuOperation {
  public:
    struct Switch {
        const wchar_t* name;     // of the step log
        const wchar_t* subject;  // of the log when the request is met already
        const wchar_t* read;     // of the log when the latch read timed out
        size_t latch;            // the latch status value
        int32_t silentState;     // the state assumed then
        const char* command;
        const wchar_t* trace;
    };

    NLX_Status RunStep() override;

  protected:
    explicit NLX_MessageSequenceCohuToggle(const Switch& which) : m_switch(which) {}
    // The state a latch value stands for.
    virtual int32_t StateOf(int32_t latch) const = 0;
    // The state's word when the request is met already, else null.
    virtual const wchar_t* AlreadyMet() const = 0;
    // After the toggle, or in its place; 'again' toggles once more.
    virtual NLX_Status AfterToggle(bool& again) = 0;

    int32_t m_current = 0;
    int32_t m_requested = 0;

  private:
    const Switch& m_switch;
};

// Argument: 1 on, 2 off; the latch status tells whether to toggle.
class NLX_MessageSequenceCohuHeaterPowerSet : public NLX_MessageSequenceCohuToggle {
  public:
    NLX_MessageSequenceCohuHeaterPowerSet();

  private:
    int32_t StateOf(int32_t latch) const override;
    const wchar_t* AlreadyMet() const override;
    NLX_Status AfterToggle(bool& again) override;
};

// Argument: 0 off, 1 on, 2 one wipe.
class NLX_MessageSequenceCohuWiperSet : public NLX_MessageSequenceCohuToggle {
  public:
    NLX_MessageSequenceCohuWiperSet();

  private:
    int32_t StateOf(int32_t latch) const override;
    const wchar_t* AlreadyMet() const override;
    NLX_Status AfterToggle(bool& again) override;
};

// Argument: 0..0xFFFF, below 0x7FFF slow.
class NLX_MessageSequenceCohuZoomSpeedSet : public NLX_MessageSequenceCohuToggle {
  public:
    NLX_MessageSequenceCohuZoomSpeedSet();

  private:
    int32_t StateOf(int32_t latch) const override;
    const wchar_t* AlreadyMet() const override;
    NLX_Status AfterToggle(bool& again) override;
};

// Argument: 0 left, 1 right, 2 up, 3 down, 4 enter, 5 escape.
class NLX_MessageSequenceCohuMenuMove : public NLX_MessageSequenceCohuOperation {
  public:
    NLX_Status RunStep() override;
};

// Arguments: the command and its value; commands 1 and 3 change the gain for
// the value's milliseconds (at most 5 s), then stop.
class NLX_MessageSequenceCohuWhiteBalanceGainSet : public NLX_MessageSequenceCohuOperation {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status SendCommand(NLX_Message*& child);

    int32_t m_command = -1;
    int32_t m_value = 0;
    uint32_t m_sentAt = 0;
};

// Argument: 0 off, other on.
class NLX_MessageSequenceCohuCameraPassThroughSet : public NLX_MessageSequenceCohuOperation {
  public:
    NLX_Status RunStep() override;

  private:
    bool m_on = false;
};

// Argument: wait until the unit answers again (0 no).
class NLX_MessageSequenceCohuReset : public NLX_MessageSequenceCohuOperation {
  public:
    NLX_Status RunStep() override;
};

// Argument: the reset type, 0 or 2.
class NLX_MessageSequenceCohuCameraSettingsReset : public NLX_MessageSequenceCohuOperation {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_startProtocol = -1;
    int32_t m_trialProtocol = -1;
};

// Argument: the protocol (3 Pelco D, 6 Cohu, 11 Pelco P, 14 Javelin, 15 Bosch).
class NLX_MessageSequenceCohuCommProtocolSet : public NLX_MessageSequenceCohuOperation {
  public:
    NLX_Status RunStep() override;

    // The unit's code and the trace name of a protocol; false for another.
    static bool ProtocolCode(int32_t protocol, char& code, const wchar_t*& name);

  private:
    int32_t m_protocol = 0;
    int32_t m_startProtocol = -1;
};

// Argument: the new address, clamped to 1..254.
class NLX_MessageSequenceCohuMultiDropIDSet : public NLX_MessageSequenceCohuOperation {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_AddressChange m_change{L"Cohu", 5000, 1000};
};

// Argument: the format index 0..24 (not 2).
class NLX_MessageSequenceCohuVideoOutputFormatSet : public NLX_MessageSequenceCohuOperation {
  public:
    NLX_Status RunStep() override;

  private:
    enum class Settling { kNow, kPause, kPowerCycle };
    Settling SettlingOf() const;

    int32_t m_format = 0;
    int32_t m_readBackExpected = 1;
};

// Argument: bit 0 current preset, bit 1 idle state, bit 2 pan/tilt.
class NLX_MessageSequenceCohuCameraTrackingInfoGet : public NLX_MessageSequenceCohuOperation {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status MakeRead(int32_t id, int32_t attempt, NLX_Message*& child);
    bool UserMoves() const;

    uint32_t m_mask = 0;
    int32_t m_presetAttempts = 0;
    int32_t m_panTiltAttempts = 0;
    int32_t m_idleAttempts = 0;
};
