#pragma once
// The pass-through protocol's own operations: a model get that cannot ask
// the device (a generic camera) and the defaults.

#include <cstdint>

#include "protocols-other/MessageSequenceOneWay.h"

NLX_Status NLX_CreateMessageSequencePassThrough(int32_t messageId, NLX_Message*& out);

class NLX_MessageSequencePassThrough : public NLX_MessageSequenceOneWay {};

class NLX_MessageSequencePassThroughModelGet : public NLX_MessageSequencePassThrough {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequencePassThroughDefaultsGet : public NLX_MessageSequencePassThrough {
  public:
    NLX_Status RunStep() override;
};
