#pragma once
// A camera that keeps every axis-command list that reaches it.

#include <vector>

#include "core/Status.h"
#include "deviceprops/CameraAction.h"

namespace nlx_test {

template <class Camera>
class AxisCommandRecorder : public Camera {
  public:
    using Camera::Camera;
    using Camera::SetAxisCommands;
    NLX_Status SetAxisCommands(const NLX_CameraAxisCommand* commands, size_t count) override {
        lists.emplace_back(commands, commands + count);
        return Camera::SetAxisCommands(commands, count);
    }
    std::vector<std::vector<NLX_CameraAxisCommand>> lists;
};

}  // namespace nlx_test
