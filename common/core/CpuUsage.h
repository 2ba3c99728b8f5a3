#pragma once
// The process-wide CPU-usage record that the program keeps from start to exit.

#include <cstdint>

class NLX_CpuUsage {
  public:
    virtual ~NLX_CpuUsage() = default;

    uint32_t counters[10] = {};
};
