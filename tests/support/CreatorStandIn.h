#pragma once
// A test's creator in message factory slots for the life of the object. Each
// slot gets back what it held before, so that the next test of the same
// program still finds the protocols' own creators there.

#include <initializer_list>
#include <utility>
#include <vector>

#include "comms/MessageFactory.h"

namespace nlx_test {

class CreatorStandIn {
  public:
    CreatorStandIn(NLX_MessageCreatorId slot, NLX_MessageCreator creator) { Take(slot, creator); }
    CreatorStandIn(std::initializer_list<NLX_MessageCreatorId> slots, NLX_MessageCreator creator) {
        for (NLX_MessageCreatorId slot : slots) Take(slot, creator);
    }
    template <class Slots>
    CreatorStandIn(const Slots& slots, NLX_MessageCreator creator) {
        for (NLX_MessageCreatorId slot : slots) Take(slot, creator);
    }
    ~CreatorStandIn() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            NLX_RegisterMessageCreator(it->first, it->second);
    }
    CreatorStandIn(const CreatorStandIn&) = delete;
    CreatorStandIn& operator=(const CreatorStandIn&) = delete;

  private:
    void Take(NLX_MessageCreatorId slot, NLX_MessageCreator creator) {
        m_saved.emplace_back(slot, NLX_GetMessageCreator(slot));
        NLX_RegisterMessageCreator(slot, creator);
    }

    std::vector<std::pair<NLX_MessageCreatorId, NLX_MessageCreator>> m_saved;
};

}  // namespace nlx_test
