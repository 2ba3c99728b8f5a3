#include "protocols-other/ContinuousTasks.h"

#include <cstdlib>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"

uint32_t NLX_PositionContinuousTask::RepeatInterval(int32_t speed) {
    return static_cast<uint32_t>(NLX_MapRange(std::abs(speed), 0, 65535, 750, 250));
}

NLX_Status NLX_PositionContinuousTask::Run() {
    NLX_CameraAxis* axes = m_camera.GetAxisStates();
    if (!axes || m_axis < 0 || m_axis >= NLX_CameraParameters::kAxisCount)
        return NLX_STATUS_OK;
    const NLX_CameraAxis& axis = axes[m_axis];
    const int32_t command = axis.command.load();
    if (command != 0 && command != 1)
        m_camera.SetAxisCommand(m_axis, 4, axis.commandSpeed.load(), 0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_WhiteBalanceContinuousTask::Run() {
    int32_t pending = 0;
    if (m_type == 0)
        pending = m_camera.GetRedGain().type.load();
    else if (m_type == 2)
        pending = m_camera.GetBlueGain().type.load();
    else
        return NLX_STATUS_OK;
    if (pending == m_type || pending == -1)
        m_camera.SetWhiteBalanceGain(m_type, m_value);
    return NLX_STATUS_OK;
}
