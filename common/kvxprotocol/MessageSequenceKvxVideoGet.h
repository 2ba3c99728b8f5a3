#pragma once
// The video reads of the maker's protocol.

#include <cstdint>

#include "kvxprotocol/MessageSequenceKvxListGet.h"

// The type, maker, model and software version of the video interface
// board. Its own response values, all unsigned: the three numbers and the
// version packed into 16 bits; each carries the first per-value status of
// the device's four answers.
class NLX_MessageSequenceKvxVideoInterfaceInfoGet : public NLX_MessageSequenceKvxListGet {
  public:
    NLX_MessageSequenceKvxVideoInterfaceInfoGet()
        : NLX_MessageSequenceKvxListGet(L"RunVideoInterfaceInfoGet") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t { kGet = 1, kTake, kSuccess };
    NLX_Status Take();
};

// The 16-bit form of a version text: 16 characters are the version alone,
// 36 the version and its date, "" is 0; any other length is logged and 0.
uint32_t NLX_KvxPackVideoInterfaceVersion(const std::wstring& text);
