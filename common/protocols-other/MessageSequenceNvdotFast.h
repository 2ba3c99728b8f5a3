#pragma once
// The FAST operations of more than one exchange: the model get (a pan
// status request that must be answered), the defaults, and the axis
// commands: continuous moves become one mode request per axis, pan and tilt
// steps and absolute positions the pan and tilt set commands.

#include <cstdint>

#include "comms/AxisCommandList.h"
#include "protocols-other/MessageSequenceOneWay.h"

NLX_Status NLX_CreateMessageSequenceNvdotFast(int32_t messageId, NLX_Message*& out);

class NLX_MessageSequenceNvdotFast : public NLX_MessageSequenceOneWay {};

class NLX_MessageSequenceNvdotFastModelGet : public NLX_MessageSequenceNvdotFast {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceNvdotFastDefaultsGet : public NLX_MessageSequenceNvdotFast {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceNvdotFastPositionListSet : public NLX_MessageSequenceNvdotFast {
  public:
    NLX_Status RunStep() override;

  private:
    // The next continuous move from the cursor on; false when none is left.
    bool NextMove(uint32_t (&args)[3], std::wstring& trace);
    // The pan (axis 0) or tilt target; false when nothing is to be sent.
    bool Target(int32_t axis, int32_t& target);

    NLX_AxisCommandList m_list;
    int32_t m_cursor = 0;
};
