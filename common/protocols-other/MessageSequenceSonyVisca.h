#pragma once
// The Sony VISCA operations of more than one exchange, or that need the
// camera object: the model read (the probe of a VISCA link), the defaults,
// axis commands, power, reset, day/night, video output format, white-balance
// gains, slow shutter, the multi-drop address and the switch of a maker's
// device into the maker's protocol. Each step sends at most one
// NLX_MessageSonyVisca.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "camera/MessageSequenceSteps.h"
#include "comms/AxisCommandList.h"

class NLX_Camera;
class NLX_CameraParameters;

// The factory's creator for the VISCA sequence identifiers.
NLX_Status NLX_CreateMessageSequenceSonyVisca(int32_t messageId, NLX_Message*& out);

class NLX_MessageSequenceSonyVisca : public NLX_MessageSequenceSteps {
  public:
    // Power and reset poll every 500 ms for this long before they give up
    // waiting (a camera that restarts does not answer meanwhile).
    static constexpr uint32_t kPowerPollMs = 500;
    static constexpr uint32_t kPowerWaitMs = 6000;

  protected:
    // Checked, then the answer's first value.
    NLX_Status CheckedValue(int32_t& value);
    // After a power inquiry that did not show the wanted state: the pause,
    // the cancel and the time limit; 'again' tells whether to poll again.
    NLX_Status PausePowerPoll(const wchar_t* name, bool& again);
    // Steps 2 on of a power change: the command's answer, then the power
    // inquiry until it reports 'wanted' or the wait ends. 'countFirst' reads
    // the answer only when it has a value.
    NLX_Status AwaitPower(int32_t step, const wchar_t* name, int32_t wanted, bool countFirst);
    // A set of a switch and a value: step 1 reads the mode (request
    // argument 0) and sends the switch, step 3 the value unless the mode is
    // 'switchOnly'; every answer is checked. 'name' is the sequence's in its
    // step lines.
    template <class SendSwitch, class SendValue>
    NLX_Status RunSwitchAndValue(const wchar_t* name, int32_t& mode, int32_t switchOnly,
                                 SendSwitch sendSwitch, SendValue sendValue);
    // The read of such a pair: step 1 asks for the switch, and an answer of
    // 'switchAnswer' gives 'switchMode' without asking for the value (step
    // 3); 'takeValue' sets the mode from the value. The answer is the mode.
    template <class SendSwitch, class SendValue, class TakeValue>
    NLX_Status RunSwitchAndValueGet(const wchar_t* name, int32_t& mode, int32_t switchAnswer,
                                    int32_t switchMode, SendSwitch sendSwitch, SendValue sendValue,
                                    TakeValue takeValue);
};

class NLX_MessageSequenceSonyViscaModelGet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;
    // The model of a version reply and its version text.
    struct Identity {
        int32_t model = -1;
        std::wstring version;
    };
    static Identity Identify(uint32_t vendor, uint32_t modelCode, uint32_t revision);
};

class NLX_MessageSequenceSonyViscaDefaultsGet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceSonyViscaPositionListSet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;

  private:
    enum Step {
        kZoomSpeed = 1,
        kFocusSpeed = 3,
        kIrisSpeed = 5,
        kBrightnessSpeed = 7,
        kZoomRepliesOn = 9,
        kZoomSet = 11,
        kZoomRepliesOff = 13,
        kZoomDone = 15,
        kIrisPosition = 17,
        kGain = 19,
        kBrightnessPosition = 21,
        kExposureCompensation = 23,
        kSuccess = 25,
    };
    // Each makes the child of its step, or none when the axis has nothing
    // for it.
    NLX_Status Speed(int32_t axis, uint8_t command, const wchar_t* stop, const wchar_t* up,
                     const wchar_t* down, const wchar_t* none, NLX_Message*& child);
    NLX_Status Repeat(int32_t axis, uint8_t command, const wchar_t* stop, const wchar_t* positive,
                      const wchar_t* negative, const wchar_t* none, NLX_Message*& child);
    NLX_Status ZoomTarget(bool& moves);
    NLX_Status IrisPosition(NLX_Message*& child);
    NLX_Status Gain(NLX_Message*& child);
    NLX_Status Adjust(int32_t axis, uint8_t positionCode, uint8_t stepCode, bool blockSmall,
                      const wchar_t* label, const wchar_t* positive, uint8_t positiveValue,
                      const wchar_t* negative, uint8_t negativeValue, NLX_Message*& child);
    NLX_Status Make(int32_t id, uint32_t a, uint32_t b, const std::wstring& label,
                    NLX_Message*& child);

    NLX_AxisCommandList m_list;
    int32_t m_zoomTarget = 0;
    NLX_Status m_zoomStatus = NLX_STATUS_OK;
};

class NLX_MessageSequenceSonyViscaCameraPowerSet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_wanted = 0;
};

class NLX_MessageSequenceSonyViscaDayNightModeSet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_mode = 0;
};

class NLX_MessageSequenceSonyViscaDayNightModeGet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_mode = -1;
};

class NLX_MessageSequenceSonyViscaReset : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceSonyViscaVideoOutputFormatSet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceSonyViscaWhiteBalanceGainGet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_red = 0;
};

class NLX_MessageSequenceSonyViscaWhiteBalanceGainSet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status Act(int32_t command, int32_t value, bool& sent);
    NLX_Status Continuous(bool red, int32_t value);
};

class NLX_MessageSequenceSonyViscaSlowShutterGet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_mode = -1;
};

class NLX_MessageSequenceSonyViscaSlowShutterSet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_mode = 0;
};

class NLX_MessageSequenceSonyViscaMultiDropIDSet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_address = 1;
};

class NLX_MessageSequenceSonyViscaKvxModeSet : public NLX_MessageSequenceSonyVisca {
  public:
    NLX_Status RunStep() override;
};
