#pragma once
// Continuous moves that VISCA cameras cannot do themselves (iris and
// brightness at a speed, red and blue gain): the axis-command and gain
// sequences send one step and queue one of these tasks on the camera's
// delay queue, under the camera's key for its kind; when it runs it asks
// the camera to repeat the move while the user's command still holds.

#include <cstdint>

#include "core/Task.h"

class NLX_Camera;

class NLX_PositionContinuousTask : public NLX_Task {
  public:
    // Axis 4 (iris) or 8 (brightness).
    NLX_PositionContinuousTask(NLX_Camera& camera, int32_t axis) : m_camera(camera), m_axis(axis) {}
    // Moves the axis again at its speed unless its command became none or stop.
    NLX_Status Run() override;
    // The repeat interval for a speed: 250 ms at full speed, 750 ms at the slowest.
    static uint32_t RepeatInterval(int32_t speed);

  private:
    NLX_Camera& m_camera;
    int32_t m_axis;
};

class NLX_WhiteBalanceContinuousTask : public NLX_Task {
  public:
    static constexpr uint32_t kRepeatMs = 500;
    // Type 0 (red continuous) or 2 (blue continuous) and the signed step.
    NLX_WhiteBalanceContinuousTask(NLX_Camera& camera, int32_t type, int32_t value)
        : m_camera(camera), m_type(type), m_value(value) {}
    // Steps the gain again while its pending command is still this one.
    NLX_Status Run() override;

  private:
    NLX_Camera& m_camera;
    int32_t m_type;
    int32_t m_value;
};
