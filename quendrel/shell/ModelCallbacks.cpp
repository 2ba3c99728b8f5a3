/*
 * Turns the reports of cameras, video pipelines, transports and file transfers into model events.
 * Each override puts its arguments into one event and gives it to Post of the base template, which
 * queues a task for the callback's own source. Video and transport reports first pass through
 * PostState and PostData, which add a kind, so that one event type serves several reports.
 */
#include "quendrel/shell/ModelCallbacks.h"

#include "camera/Camera.h"

// ---- devices

void NLX_ModelEventCameraCallback::OnSettingChanged(NLX_Camera* camera, int32_t code) {
    Post(NLX_ModelCameraSettingEvent(m_model, camera, code));
}

void NLX_ModelEventCameraCallback::OnOpenState(NLX_Camera* camera, int32_t state,
                                               NLX_Status status) {
    Post(NLX_ModelCameraOpenEvent(m_model, camera, state, status));
}

void NLX_ModelEventCameraCallback::OnPropertyChanged(NLX_Camera* camera,
                                                     NLX_DevicePropertiesBase* object,
                                                     int32_t code) {
    // The event takes the code before the object, the reverse of the report's order; the
    // script-state event below does the same.
    Post(NLX_ModelCameraPropertyEvent(m_model, camera, code, object));
}

void NLX_ModelEventCameraCallback::OnScriptState(NLX_Camera* camera, NLX_DeviceScript* script,
                                                 int32_t state) {
    Post(NLX_ModelCameraScriptStateEvent(m_model, camera, state, script));
}

// ---- video pipelines

void NLX_ModelEventVideoStateCallback::PostState(void* owner, NLX_VideoComponent* pipeline,
                                                 int32_t kind, int32_t value) {
    // The cast from void* holds only when the owner was registered as an NLX_Camera pointer, so a
    // pipeline with another kind of owner must not report here.
    Post(NLX_ModelCameraVideoStateEvent(m_model, static_cast<NLX_Camera*>(owner), pipeline, kind,
                                        value));
}

void NLX_ModelEventVideoStateCallback::OnConnectionChanged(void* owner,
                                                           NLX_VideoComponent* pipeline,
                                                           int32_t value) {
    PostState(owner, pipeline, NLX_VIDEO_STATE_CONNECTION, value);
}

void NLX_ModelEventVideoStateCallback::OnDecodedBytes(void* owner, NLX_VideoComponent* pipeline,
                                                      int32_t value) {
    PostState(owner, pipeline, NLX_VIDEO_STATE_DECODED_BYTES, value);
}

void NLX_ModelEventVideoStateCallback::OnError(void* owner, NLX_VideoComponent* pipeline,
                                               int32_t status) {
    // The status travels in the event's value, so a sink has to look at the kind before it reads
    // the value.
    PostState(owner, pipeline, NLX_VIDEO_STATE_ERROR, status);
}

void NLX_ModelEventVideoStateCallback::OnOtherReport(void* owner, NLX_VideoComponent* pipeline,
                                                     int32_t) {
    // The reported number is dropped and 0 sent instead: sinks learn that there was a notice, not
    // which one.
    PostState(owner, pipeline, NLX_VIDEO_STATE_PIPELINE_NOTICE, 0);
}

// ---- transports

void NLX_ModelEventTransportCallback::PostData(NLX_Transport* transport, int32_t kind,
                                               uint32_t count, NLX_Status status) {
    // The four traffic kinds come with a count and an OK status, the two failure kinds with a
    // count of 0 and the reported status.
    Post(NLX_ModelCameraCommDataEvent(m_model, transport, kind, count, status));
}

void NLX_ModelEventTransportCallback::OnBytesSent(NLX_Transport* transport, uint32_t count) {
    PostData(transport, NLX_COMM_DATA_BYTES_WRITTEN, count, NLX_STATUS_OK);
}

void NLX_ModelEventTransportCallback::OnBytesReceived(NLX_Transport* transport, uint32_t count) {
    PostData(transport, NLX_COMM_DATA_BYTES_READ, count, NLX_STATUS_OK);
}

void NLX_ModelEventTransportCallback::OnMessagesSent(NLX_Transport* transport, uint32_t count) {
    PostData(transport, NLX_COMM_DATA_MESSAGE_WRITTEN, count, NLX_STATUS_OK);
}

void NLX_ModelEventTransportCallback::OnFramesReceived(NLX_Transport* transport, uint32_t count) {
    PostData(transport, NLX_COMM_DATA_MESSAGE_PROCESSED, count, NLX_STATUS_OK);
}

void NLX_ModelEventTransportCallback::OnWriteError(NLX_Transport* transport, NLX_Status status) {
    PostData(transport, NLX_COMM_DATA_WRITE_FAILED, 0, status);
}

void NLX_ModelEventTransportCallback::OnReceiveResult(NLX_Transport* transport, NLX_Status status) {
    PostData(transport, NLX_COMM_DATA_READ_FAILED, 0, status);
}

// ---- file transfers

void NLX_ModelEventFileCallback::OnMessageProgress(void* context, NLX_Status status, int32_t step,
                                                   uint32_t elapsedMilliseconds, int32_t percent) {
    // The context must be the device pointer given when the transfer was started; the controller
    // passes the device there for all its file operations.
    Post(NLX_ModelCameraFileStateEvent(m_model, static_cast<NLX_Camera*>(context), status, step,
                                       elapsedMilliseconds, percent));
}
