#pragma once
// Message 112 on a Cohu camera: the axis commands as short command texts,
// one child each, with the waits for pan/tilt and zoom moves through the
// position wait (113). Cameras of feature 70 take the extended "#W" forms.

#include <climits>
#include <cstdint>
#include <string>

#include "protocols-cohu-pelco-ntcip/cohu/MessageSequenceCohu.h"

class NLX_MessageSequenceCohuPositionListSet : public NLX_MessageSequenceCohu {
  public:
    NLX_Status RunStep() override;

  private:
    using AxisRequest = NLX_AxisRequest;
    // A command text and its trace; empty when the step has nothing.
    struct Command {
        std::string text;
        std::wstring trace;
    };

    void Couple();
    // The continuous commands from the next axis on, up to the text of one
    // child; empty when none are left.
    Command Continuous(bool menu);
    Command PanTilt();
    Command ZoomFocus();
    Command Iris();
    Command Gain();
    Command ExposureCompensation();
    Command Brightness();
    Command Contrast();
    NLX_Status Send(const Command& command, NLX_Message*& child);
    NLX_Status SendWait(const int32_t* triples, size_t count, NLX_Message*& child);
    bool MenuActive() const;
    int32_t Current(int32_t axis) const;
    void Store(int32_t axis, int32_t value);

    static constexpr int32_t kNoTarget = INT32_MAX;

    AxisRequest m_axes[NLX_POSITION_LIST_AXES];
    uint32_t m_nextAxis = 0;
    int32_t m_panTarget = 0;
    int32_t m_tiltTarget = 0;
    int32_t m_panSent = 0;
    int32_t m_tiltSent = 0;
    int32_t m_zoomTarget = 0;
};
