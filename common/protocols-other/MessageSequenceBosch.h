#pragma once
// The Bosch operations of more than one frame, or that the one-way protocol
// can only imitate: the model get (a harmless command that must be
// accepted) and the axis commands, continuous moves as one op 5 frame and
// step moves as one op 8 frame.

#include <cstdint>

#include "comms/AxisCommandList.h"
#include "protocols-other/MessageSequenceOneWay.h"

NLX_Status NLX_CreateMessageSequenceBosch(int32_t messageId, NLX_Message*& out);

class NLX_MessageSequenceBosch : public NLX_MessageSequenceOneWay {};

class NLX_MessageSequenceBoschModelGet : public NLX_MessageSequenceBosch {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceBoschPositionListSet : public NLX_MessageSequenceBosch {
  public:
    NLX_Status RunStep() override;

  private:
    // The frame of the continuous moves (commands 1 and 4) or of the step
    // moves (2 and 5) as the raw command's arguments; false when no axis
    // takes part.
    bool Compose(bool steps, uint32_t (&args)[4], std::wstring& trace) const;

    NLX_AxisCommandList m_list;
};
