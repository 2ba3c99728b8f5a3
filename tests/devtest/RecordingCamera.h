#pragma once
// A camera that keeps every axis command it queues, for a reader on another
// thread.

#include <mutex>
#include <vector>

#include "camera/Camera.h"

namespace nlx_test {

template <class Camera>
class RecordingCamera : public Camera {
  public:
    using Camera::SetAxisCommands;
    NLX_Status SetAxisCommands(const NLX_CameraAxisCommand* commands, size_t count) override {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_commands.insert(m_commands.end(), commands, commands + count);
        }
        return Camera::SetAxisCommands(commands, count);
    }
    std::vector<NLX_CameraAxisCommand> Commands() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_commands;
    }

  private:
    std::mutex m_lock;
    std::vector<NLX_CameraAxisCommand> m_commands;
};

}  // namespace nlx_test
