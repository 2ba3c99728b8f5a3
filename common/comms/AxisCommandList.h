#pragma once
// The request of message 112 (axis commands), which every protocol's
// position-list sequence carries out: request arguments in groups of four
// {axis, command, speed, value}, read into a table of the ten axes.

#include <array>
#include <cstdint>

#include "comms/Message.h"
#include "comms/MessageDevice.h"

// The commands of one axis.
enum NLX_eAxisCommand : int32_t {
    NLX_AXIS_CMD_NONE = 0,
    NLX_AXIS_CMD_STOP = 1,
    NLX_AXIS_CMD_MOVE_BY = 2,  // by the value
    NLX_AXIS_CMD_MOVE_TO = 3,  // to the value
    NLX_AXIS_CMD_MOVE_AT = 4,  // continuously at the signed speed (full scale 65535)
    NLX_AXIS_CMD_STEP = 5,     // as 2, but nothing for a value of 0
    NLX_AXIS_CMD_LAST = NLX_AXIS_CMD_STEP,
};

inline constexpr int32_t NLX_AXIS_SPEED_FULL_SCALE = 65535;

class NLX_AxisCommandList {
  public:
    struct Entry {
        bool present = false;
        int32_t command = NLX_AXIS_CMD_NONE;
        int32_t speed = 0;  // signed
        int32_t value = 0;
    };

    // Clears the table, then reads the groups in order; a later group for
    // an axis replaces an earlier one. 200 for an axis above 9, a command
    // above 5 or an incomplete group (the table then holds the groups read
    // before it).
    NLX_Status Read(const NLX_Message& request);
    void Clear() { m_entries.fill(Entry{}); }

    // Axis 0..9; an axis outside gives an empty entry.
    const Entry& Get(int32_t axis) const;
    bool Has(int32_t axis) const { return Get(axis).present; }
    int32_t GetCount() const;

  private:
    std::array<Entry, NLX_AXIS_COUNT> m_entries{};
};
