#pragma once
// The model's receivers of the devices', transports', video pipelines' and
// file transfers' reports. Each is entered on the reporting thread, turns the
// report into an event and posts a task that fires it on its source on the
// user-interface thread (at once when the report comes from there). A report
// whose task cannot be made or posted is dropped.

#include <new>

#include "camera/CameraCallback.h"
#include "comms/Message.h"
#include "comms/Transport.h"
#include "core/UIThread.h"
#include "quendrel/shell/ModelEventTask.h"
#include "video-pipeline/VideoComponent.h"

// The interface, the model and the one source the callback fires on.
template <class Interface>
class NLX_BaseModelCallbackT : public Interface {
  public:
    explicit NLX_BaseModelCallbackT(NLX_QuendrelModel* model) : m_model(model) {}
    NLX_BaseModelCallbackT(const NLX_BaseModelCallbackT&) = delete;
    NLX_BaseModelCallbackT& operator=(const NLX_BaseModelCallbackT&) = delete;

    NLX_ModelEventSource& GetEventSource() { return m_source; }
    NLX_QuendrelModel* GetModel() const { return m_model; }

  protected:
    template <class Event>
    void Post(const Event& event) {
        auto* task = new (std::nothrow) NLX_ModelEventTask<Event>(m_source, event);
        if (task != nullptr)
            NLX_UIThread::Instance().PostTask(task);
    }

    NLX_QuendrelModel* m_model;
    NLX_ModelEventSource m_source;
};

// Setting, open-state, property and script-state reports; the others are
// not the model's business.
class NLX_ModelEventCameraCallback : public NLX_BaseModelCallbackT<NLX_CameraCallback> {
  public:
    using NLX_BaseModelCallbackT::NLX_BaseModelCallbackT;
    void OnSettingPending(NLX_Camera*, int32_t) override {}
    void OnSettingChanged(NLX_Camera* camera, int32_t code) override;
    void OnOpenState(NLX_Camera* camera, int32_t state, NLX_Status status) override;
    void OnPropertyChanged(NLX_Camera* camera, NLX_DevicePropertiesBase* object,
                           int32_t code) override;
    void OnVideoPropertiesRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                                  const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoSourceRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoOutputRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnScriptState(NLX_Camera* camera, NLX_DeviceScript* script, int32_t state) override;
};

// The pipelines the model builds have their device as their owner.
class NLX_ModelEventVideoStateCallback : public NLX_BaseModelCallbackT<NLX_VideoStateCallback> {
  public:
    using NLX_BaseModelCallbackT::NLX_BaseModelCallbackT;
    void OnConnectionChanged(void* owner, NLX_VideoComponent* pipeline, int32_t value) override;
    void OnDecodedBytes(void* owner, NLX_VideoComponent* pipeline, int32_t value) override;
    void OnError(void* owner, NLX_VideoComponent* pipeline, int32_t status) override;
    void OnOtherReport(void* owner, NLX_VideoComponent* pipeline, int32_t value) override;

  private:
    void PostState(void* owner, NLX_VideoComponent* pipeline, int32_t kind, int32_t value);
};

class NLX_ModelEventTransportCallback : public NLX_BaseModelCallbackT<NLX_TransportCallback> {
  public:
    using NLX_BaseModelCallbackT::NLX_BaseModelCallbackT;
    void OnBytesSent(NLX_Transport* transport, uint32_t count) override;
    void OnBytesReceived(NLX_Transport* transport, uint32_t count) override;
    void OnMessagesSent(NLX_Transport* transport, uint32_t count) override;
    void OnFramesReceived(NLX_Transport* transport, uint32_t count) override;
    void OnWriteError(NLX_Transport* transport, NLX_Status status) override;
    void OnReceiveResult(NLX_Transport* transport, NLX_Status status) override;

  private:
    void PostData(NLX_Transport* transport, int32_t kind, uint32_t count, NLX_Status status);
};

// A device's file transfer reports with the device as its context.
class NLX_ModelEventFileCallback : public NLX_BaseModelCallbackT<NLX_MessageCallback> {
  public:
    using NLX_BaseModelCallbackT::NLX_BaseModelCallbackT;
    void OnMessageProgress(void* context, NLX_Status status, int32_t step,
                           uint32_t elapsedMilliseconds, int32_t percent) override;
};
