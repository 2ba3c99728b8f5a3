#pragma once
// The Javelin operations of more than one frame. The protocol switches auto
// focus, auto iris and camera power only by toggling them, so those
// sequences read the status first and toggle only on a difference. The
// model get recovers a device stuck in camera pass-through; axis commands
// go one axis a frame; the reset may wait for the device to come back.

#include <cstdint>
#include <string>

#include "comms/AxisCommandList.h"
#include "protocols-other/MessageSequenceOneWay.h"

NLX_Status NLX_CreateMessageSequenceJavelin(int32_t messageId, NLX_Message*& out);

class NLX_MessageSequenceJavelin : public NLX_MessageSequenceOneWay {
  protected:
    // A raw command {command, data} of the device's protocol as the next
    // child; 'retryLimit' 0 keeps the message's own.
    NLX_Status SendRaw(uint32_t command, uint32_t data, const std::wstring& trace,
                       int32_t retryLimit = 0);
    // The status request; the check gives its three values (auto iris, auto
    // focus, camera power; 1 on), 301 for another count.
    NLX_Status SendStatusRequest();
    NLX_Status ReadStatus(int32_t (&values)[3]);
    // After a toggle command: its status, then the camera's settling time
    // (cut short by a cancel of the root).
    NLX_Status SettleAfterToggle();
};

// Auto focus (99) and auto iris (83): the status value and toggle bit of
// each, and their log texts.
class NLX_MessageSequenceJavelinToggle : public NLX_MessageSequenceJavelin {
  public:
    NLX_Status RunStep() override;

  protected:
    struct Texts {
        size_t statusIndex;
        uint32_t toggleBit;
        const wchar_t* trace;
        const wchar_t* name;     // "Auto Focus Set"
        const wchar_t* setting;  // "auto focus"
    };
    virtual const Texts& GetTexts() const = 0;

  private:
    bool m_wanted = false;
};

class NLX_MessageSequenceJavelinAutoFocusSet : public NLX_MessageSequenceJavelinToggle {
  protected:
    const Texts& GetTexts() const override;
};

class NLX_MessageSequenceJavelinAutoIrisSet : public NLX_MessageSequenceJavelinToggle {
  protected:
    const Texts& GetTexts() const override;
};

// Argument 1 on, 2 off, 3 off and on again.
class NLX_MessageSequenceJavelinCameraPowerSet : public NLX_MessageSequenceJavelin {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_wanted = 0;
    int32_t m_current = 0;
};

class NLX_MessageSequenceJavelinModelGet : public NLX_MessageSequenceJavelin {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status Answer();

    int32_t m_model = 8;
    bool m_recovered = false;
    std::wstring m_name;
    std::wstring m_version;
};

class NLX_MessageSequenceJavelinDefaultsGet : public NLX_MessageSequenceJavelin {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceJavelinPositionListSet : public NLX_MessageSequenceJavelin {
  public:
    NLX_Status RunStep() override;

  private:
    // The next axis with a stop or a move at speed from the cursor on as
    // its data byte and trace; false when none is left.
    bool NextAxis(uint32_t& data, std::wstring& trace);

    NLX_AxisCommandList m_list;
    int32_t m_cursor = 0;
    bool m_sent = false;
};

// Argument: wait for the device to answer again when non-zero.
class NLX_MessageSequenceJavelinReset : public NLX_MessageSequenceJavelin {
  public:
    NLX_Status RunStep() override;

  private:
    bool m_wait = false;
};

// Argument: on when non-zero.
class NLX_MessageSequenceJavelinCameraPassThroughSet : public NLX_MessageSequenceJavelin {
  public:
    NLX_Status RunStep() override;
};
