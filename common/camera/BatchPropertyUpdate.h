#pragma once
// Changes that must wait until an answer has gone out with the old link
// settings: a device side attaches one of the two callbacks to its answer,
// and the progress call that follows the answer's write (step 0, 100 %)
// posts its task to the front of the worker queue. The batch task applies
// its setters to the camera inside one pair of property notices; the reboot
// task reboots the camera after its delay. An answer that is never written
// changes nothing: its callback releases the task with it. A task reaches its
// camera through the camera's task link, so one that runs after the camera
// went does nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comms/Message.h"
#include "core/Task.h"
#include "deviceprops/DevicePropertiesBase.h"

class NLX_Camera;
class NLX_CameraTaskLink;

class NLX_BatchPropertyUpdate {
  public:
    // 'notify' picks the closing notice's code: 2 when set, else 1.
    NLX_BatchPropertyUpdate(NLX_Camera* camera, bool notify) : m_camera(camera), m_notify(notify) {}
    virtual ~NLX_BatchPropertyUpdate() = default;

    // Append a pending setter: 0, or 101 when memory ran out (nothing appended).
    NLX_Status AddSerialMessageProtocol(NLX_eMessageProtocol protocol);
    NLX_Status AddCameraAddress(uint32_t address);
    // The notices (0, then 2 or 1) around every setter in the order added.
    void Apply();
    size_t GetSetterCount() const { return m_setters.size(); }

  private:
    NLX_Status Add(std::unique_ptr<NLX_PropertySetter> setter);

    NLX_Camera* m_camera;
    std::vector<std::unique_ptr<NLX_PropertySetter>> m_setters;
    bool m_notify;
};

class NLX_TaskBatchPropertyUpdate : public NLX_Task {
  public:
    NLX_TaskBatchPropertyUpdate(NLX_Camera* camera, bool notify);
    NLX_Status Run() override;
    NLX_BatchPropertyUpdate& GetBatch() { return m_batch; }

  private:
    NLX_BatchPropertyUpdate m_batch;
    std::shared_ptr<NLX_CameraTaskLink> m_link;  // null without a camera
};

class NLX_TaskRebootDevice : public NLX_Task {
  public:
    NLX_TaskRebootDevice(NLX_Camera* camera, std::wstring requester, int32_t delayMs);
    // NLX_Camera::Reboot's status; 0 when the camera has gone.
    NLX_Status Run() override;

  private:
    std::shared_ptr<NLX_CameraTaskLink> m_link;  // null without a camera
    std::wstring m_requester;
    int32_t m_delayMs;
};

// Holds one task until the written answer's progress call posts it; any
// other call, and every call after that, does nothing.
class NLX_MessageCallbackPostTask : public NLX_MessageCallback {
  public:
    void OnMessageProgress(void* context, NLX_Status status, int32_t step,
                           uint32_t elapsedMilliseconds, int32_t percent) override;
    bool HoldsTask() const { return m_task != nullptr; }

  protected:
    explicit NLX_MessageCallbackPostTask(NLX_Task* task) : m_task(task) {}
    NLX_Task* GetTask() const { return m_task.get(); }

  private:
    NLX_TaskPtr m_task;
};

class NLX_MessageCallbackBatchPropertyUpdate : public NLX_MessageCallbackPostTask {
  public:
    NLX_MessageCallbackBatchPropertyUpdate(NLX_Camera* camera, bool notify);
    // The batch to add setters to before the answer goes; null once posted
    // (or when memory ran out).
    NLX_BatchPropertyUpdate* GetBatch() const;
};

class NLX_MessageCallbackRebootDevice : public NLX_MessageCallbackPostTask {
  public:
    NLX_MessageCallbackRebootDevice(NLX_Camera* camera, const std::wstring& requester,
                                    int32_t delayMs);
};
