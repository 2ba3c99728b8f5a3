/*
 * Routes each model event to the one sink operation for its class and passes the sink's status
 * back unchanged. Two classes do more: the communication-data event looks up its camera first, and
 * the learn-status event frees on destruction what it still owns.
 */
#include "quendrel/shell/ModelEvent.h"

#include "camera/Camera.h"
#include "protocols-other/MessageSequenceLearn.h"
#include "quendrel/shell/QuendrelModel.h"

NLX_Status NLX_ModelCameraScriptStateEvent::Dispatch(NLX_ModelEventSink& sink) {
    return sink.OnCameraScriptStateEvent(*this);
}

NLX_Status NLX_ModelCameraCommDataEvent::Dispatch(NLX_ModelEventSink& sink) {
    // A camera found here stays in the event, so a later dispatch to another sink skips the
    // lookup; sinks must still expect null.
    if (camera == nullptr && model != nullptr)
        camera = model->FindDeviceByTransport(transport);
    return sink.OnCameraCommDataEvent(*this);
}

NLX_ModelLearnStatusEvent::~NLX_ModelLearnStatusEvent() {
    // Sinks get the event by reference, so one that keeps the device must clear ownsDevice, or the
    // device dies with the event.
    if (ownsDevice)
        delete foundDevice;
    if (ownsSequence && sequence != nullptr)
        sequence->Release();
}

NLX_Status NLX_ModelLearnStatusEvent::Dispatch(NLX_ModelEventSink& sink) {
    return sink.OnLearnStatusEvent(*this);
}

NLX_Status NLX_ModelCameraVideoStateEvent::Dispatch(NLX_ModelEventSink& sink) {
    return sink.OnCameraVideoStateEvent(*this);
}

NLX_Status NLX_ModelCameraOpenEvent::Dispatch(NLX_ModelEventSink& sink) {
    return sink.OnCameraOpenEvent(*this);
}

NLX_Status NLX_ModelCameraFileStateEvent::Dispatch(NLX_ModelEventSink& sink) {
    return sink.OnCameraFileStateEvent(*this);
}

NLX_Status NLX_ModelCameraPropertyEvent::Dispatch(NLX_ModelEventSink& sink) {
    return sink.OnCameraPropertyEvent(*this);
}

NLX_Status NLX_ModelCameraSettingEvent::Dispatch(NLX_ModelEventSink& sink) {
    return sink.OnCameraSettingEvent(*this);
}

NLX_Status NLX_ModelLogEvent::Dispatch(NLX_ModelEventSink& sink) {
    return sink.OnLogEvent(*this);
}

NLX_Status NLX_ModelSettingEvent::Dispatch(NLX_ModelEventSink& sink) {
    return sink.OnSettingEvent(*this);
}

NLX_Status NLX_ModelApplicationEvent::Dispatch(NLX_ModelEventSink& sink) {
    return sink.OnApplicationEvent(*this);
}
