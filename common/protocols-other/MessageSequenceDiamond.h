#pragma once
// The Diamond operations of more than one frame, or that the one-way
// protocol can only imitate: the model get, the axis commands (one standard
// frame for the continuous moves; menu keys while the on-screen menu is
// navigable and for steps) and the programming of a tour, which waits at
// each preset for the dwell (or for the pan reading to settle).

#include <cstdint>
#include <vector>

#include "comms/AxisCommandList.h"
#include "protocols-other/MessageSequenceOneWay.h"

NLX_Status NLX_CreateMessageSequenceDiamond(int32_t messageId, NLX_Message*& out);

// False for the menu states in which the menu keys do not apply: hidden (0),
// the edit menus (4, 5) and unknown (-1).
bool NLX_IsOnScreenMenuNavigable(int32_t state);

class NLX_MessageSequenceDiamond : public NLX_MessageSequenceOneWay {};

class NLX_MessageSequenceDiamondModelGet : public NLX_MessageSequenceDiamond {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceDiamondDefaultsGet : public NLX_MessageSequenceDiamond {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceDiamondPositionListSet : public NLX_MessageSequenceDiamond {
  public:
    NLX_Status RunStep() override;

  private:
    // The continuous moves' frame as the raw frame's arguments; false when
    // no axis was counted. Menu keys of pan and tilt are sent on the way.
    bool Compose(uint32_t (&data)[4], std::wstring& trace);
    // The menu key of a pan (axis 0) or tilt step; -1 for none.
    int32_t StepKey(int32_t axis) const;

    NLX_AxisCommandList m_list;
    bool m_menuMode = false;
};

class NLX_MessageSequenceDiamondTourSet : public NLX_MessageSequenceDiamond {
  public:
    NLX_Status RunStep() override;

  private:
    struct Stop {
        uint32_t preset = 16;
        uint32_t dwell = 0;
    };
    NLX_Status ReadStops();
    // Enters (start) or leaves tour programming.
    NLX_Status Program(bool start);
    // After a pan reading: true when the current stop has been held long
    // enough; 203 past the poll limit.
    NLX_Status Settled(bool& done);
    bool Answers() const;

    uint32_t m_tour = 0;
    std::vector<Stop> m_stops;
    size_t m_current = 0;
    int32_t m_lastPan = 0;
    uint32_t m_equal = 0;
    uint32_t m_polls = 0;
};
