#pragma once
// The model's events: what a device, a transport, a video pipeline, a file
// transfer, a learn, the program log or the model itself reports, as small
// objects that a task carries to the user-interface thread. There each is
// dispatched to the sink operation of its class.

#include <cstdint>
#include <memory>

#include "core/Status.h"
#include "protocols-other/LearnOptions.h"

class NLX_Camera;
class NLX_DevicePropertiesBase;
class NLX_DeviceScript;
class NLX_MessageSequenceLearn;
class NLX_ModelLogQueue;
class NLX_QuendrelModel;
class NLX_Transport;
class NLX_VideoComponent;

class NLX_ModelCameraScriptStateEvent;
class NLX_ModelCameraCommDataEvent;
class NLX_ModelLearnStatusEvent;
class NLX_ModelCameraVideoStateEvent;
class NLX_ModelCameraOpenEvent;
class NLX_ModelCameraFileStateEvent;
class NLX_ModelCameraPropertyEvent;
class NLX_ModelCameraSettingEvent;
class NLX_ModelLogEvent;
class NLX_ModelSettingEvent;
class NLX_ModelApplicationEvent;

// The receiver of every model event; each operation returns 0 to let the
// event go on to the next sink.
class NLX_ModelEventSink {
  public:
    virtual ~NLX_ModelEventSink() = default;
    virtual NLX_Status OnCameraScriptStateEvent(NLX_ModelCameraScriptStateEvent& event) = 0;
    virtual NLX_Status OnCameraCommDataEvent(NLX_ModelCameraCommDataEvent& event) = 0;
    virtual NLX_Status OnLearnStatusEvent(NLX_ModelLearnStatusEvent& event) = 0;
    virtual NLX_Status OnCameraVideoStateEvent(NLX_ModelCameraVideoStateEvent& event) = 0;
    virtual NLX_Status OnCameraOpenEvent(NLX_ModelCameraOpenEvent& event) = 0;
    virtual NLX_Status OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event) = 0;
    virtual NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) = 0;
    virtual NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) = 0;
    virtual NLX_Status OnLogEvent(NLX_ModelLogEvent& event) = 0;
    virtual NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) = 0;
    virtual NLX_Status OnApplicationEvent(NLX_ModelApplicationEvent& event) = 0;
};

// An event for sinks of the given kind: Dispatch calls the sink operation of
// the event's class and returns its result.
template <class Sink>
class NLX_EventT {
  public:
    virtual ~NLX_EventT() = default;
    virtual NLX_Status Dispatch(Sink& sink) = 0;
};

class NLX_ModelEvent : public NLX_EventT<NLX_ModelEventSink> {
  public:
    explicit NLX_ModelEvent(NLX_QuendrelModel* model) : model(model) {}
    NLX_QuendrelModel* model;
};

class NLX_ModelCameraEvent : public NLX_ModelEvent {
  public:
    NLX_ModelCameraEvent(NLX_QuendrelModel* model, NLX_Camera* camera)
        : NLX_ModelEvent(model), camera(camera) {}
    NLX_Camera* camera;
};

// 2 running, 1 yielding, 0 ended.
class NLX_ModelCameraScriptStateEvent : public NLX_ModelCameraEvent {
  public:
    NLX_ModelCameraScriptStateEvent(NLX_QuendrelModel* model, NLX_Camera* camera, int32_t state,
                                    NLX_DeviceScript* script)
        : NLX_ModelCameraEvent(model, camera), state(state), script(script) {}
    NLX_Status Dispatch(NLX_ModelEventSink& sink) override;
    int32_t state;
    NLX_DeviceScript* script;
};

// Kinds of the communication-data event.
enum NLX_eCommDataKind : int32_t {
    NLX_COMM_DATA_BYTES_WRITTEN = 0,
    NLX_COMM_DATA_BYTES_READ = 1,
    NLX_COMM_DATA_MESSAGE_WRITTEN = 2,
    NLX_COMM_DATA_MESSAGE_PROCESSED = 3,
    NLX_COMM_DATA_WRITE_FAILED = 4,
    NLX_COMM_DATA_READ_FAILED = 5,
};

// Posted without its device: the dispatch finds the open device of the
// transport (none when it has been closed).
class NLX_ModelCameraCommDataEvent : public NLX_ModelCameraEvent {
  public:
    NLX_ModelCameraCommDataEvent(NLX_QuendrelModel* model, NLX_Transport* transport, int32_t kind,
                                 uint32_t count, NLX_Status status)
        : NLX_ModelCameraEvent(model, nullptr),
          transport(transport),
          kind(kind),
          count(count),
          status(status) {}
    NLX_Status Dispatch(NLX_ModelEventSink& sink) override;
    NLX_Transport* transport;
    int32_t kind;
    uint32_t count;     // kinds 0 to 3
    NLX_Status status;  // kinds 4 and 5
};

// Owns the found device and the learn sequence while its flags say so; a
// copy shares the pointers and the flags, and the sender clears the flags of
// its own copy once the copy is posted.
class NLX_ModelLearnStatusEvent : public NLX_ModelEvent {
  public:
    explicit NLX_ModelLearnStatusEvent(NLX_QuendrelModel* model) : NLX_ModelEvent(model) {}
    NLX_ModelLearnStatusEvent(const NLX_ModelLearnStatusEvent&) = default;
    NLX_ModelLearnStatusEvent& operator=(const NLX_ModelLearnStatusEvent&) = delete;
    ~NLX_ModelLearnStatusEvent() override;
    NLX_Status Dispatch(NLX_ModelEventSink& sink) override;

    NLX_MessageSequenceLearn* sequence = nullptr;
    NLX_Status learnStatus = NLX_STATUS_OK;
    NLX_Camera* foundDevice = nullptr;
    NLX_LearnOption option;
    bool ownsDevice = false;
    bool ownsSequence = false;
    int32_t percent = 0;
};

// Kinds of the video-state event.
enum NLX_eVideoStateKind : int32_t {
    NLX_VIDEO_STATE_CONNECTION = 0,
    NLX_VIDEO_STATE_DECODED_BYTES = 1,
    NLX_VIDEO_STATE_ERROR = 2,
    NLX_VIDEO_STATE_PIPELINE_NOTICE = 3,
};

class NLX_ModelCameraVideoStateEvent : public NLX_ModelCameraEvent {
  public:
    NLX_ModelCameraVideoStateEvent(NLX_QuendrelModel* model, NLX_Camera* camera,
                                   NLX_VideoComponent* pipeline, int32_t kind, int32_t value)
        : NLX_ModelCameraEvent(model, camera), pipeline(pipeline), kind(kind), value(value) {}
    NLX_Status Dispatch(NLX_ModelEventSink& sink) override;
    NLX_VideoComponent* pipeline;
    int32_t kind;
    // The connection state, the decoded byte count or the error status.
    int32_t value;
};

class NLX_ModelCameraOpenEvent : public NLX_ModelCameraEvent {
  public:
    NLX_ModelCameraOpenEvent(NLX_QuendrelModel* model, NLX_Camera* camera, int32_t state,
                             NLX_Status status)
        : NLX_ModelCameraEvent(model, camera), state(state), status(status) {}
    NLX_Status Dispatch(NLX_ModelEventSink& sink) override;
    int32_t state;
    NLX_Status status;
};

class NLX_ModelCameraFileStateEvent : public NLX_ModelCameraEvent {
  public:
    NLX_ModelCameraFileStateEvent(NLX_QuendrelModel* model, NLX_Camera* camera, NLX_Status status,
                                  int32_t state, uint32_t progress1, int32_t progress2)
        : NLX_ModelCameraEvent(model, camera),
          status(status),
          state(state),
          progress1(progress1),
          progress2(progress2) {}
    NLX_Status Dispatch(NLX_ModelEventSink& sink) override;
    NLX_Status status;
    int32_t state;
    uint32_t progress1;
    int32_t progress2;
};

class NLX_ModelCameraPropertyEvent : public NLX_ModelCameraEvent {
  public:
    NLX_ModelCameraPropertyEvent(NLX_QuendrelModel* model, NLX_Camera* camera, int32_t code,
                                 NLX_DevicePropertiesBase* object)
        : NLX_ModelCameraEvent(model, camera), code(code), object(object) {}
    NLX_Status Dispatch(NLX_ModelEventSink& sink) override;
    int32_t code;
    // The group that changed; a receiver finds what it shows again under
    // the configuration lock.
    NLX_DevicePropertiesBase* object;
};

class NLX_ModelCameraSettingEvent : public NLX_ModelCameraEvent {
  public:
    NLX_ModelCameraSettingEvent(NLX_QuendrelModel* model, NLX_Camera* camera, int32_t code)
        : NLX_ModelCameraEvent(model, camera), code(code) {}
    NLX_Status Dispatch(NLX_ModelEventSink& sink) override;
    int32_t code;
};

// Kinds of the log event.
enum NLX_eLogEventKind : int32_t {
    NLX_LOG_EVENT_NEW_ENTRIES = 0,
    NLX_LOG_EVENT_SETTINGS_CHANGED = 1,
    NLX_LOG_EVENT_CLEARED = 2,
};

// New entries come in a queue that sinks read during the dispatch; the other
// kinds carry none.
class NLX_ModelLogEvent : public NLX_ModelEvent {
  public:
    NLX_ModelLogEvent(NLX_QuendrelModel* model, int32_t kind,
                      std::shared_ptr<NLX_ModelLogQueue> queue)
        : NLX_ModelEvent(model), kind(kind), queue(std::move(queue)) {}
    NLX_Status Dispatch(NLX_ModelEventSink& sink) override;
    int32_t kind;
    std::shared_ptr<NLX_ModelLogQueue> queue;
};

// Numbers of the model-setting event.
enum NLX_eModelSetting : int32_t {
    NLX_MODEL_SETTING_SELECTION = 0,
    NLX_MODEL_SETTING_TOUR = 1,
    NLX_MODEL_SETTING_PRESET = 2,
    NLX_MODEL_SETTING_CONFIGURATION = 3,
    NLX_MODEL_SETTING_FILE_TRANSFER = 4,
    NLX_MODEL_SETTING_LEARN_AND_CONNECT = 5,
    NLX_MODEL_SETTING_DEVELOPER_MODE = 6,
    NLX_MODEL_SETTING_VIDEO_STREAM = 7,
    NLX_MODEL_SETTING_LABEL_DISPLAY = 8,
};

class NLX_ModelSettingEvent : public NLX_ModelEvent {
  public:
    NLX_ModelSettingEvent(NLX_QuendrelModel* model, int32_t setting)
        : NLX_ModelEvent(model), setting(setting) {}
    NLX_Status Dispatch(NLX_ModelEventSink& sink) override;
    int32_t setting;
};

// Kinds of the application event.
enum NLX_eApplicationEventKind : int32_t {
    NLX_APPLICATION_MAY_CLOSE = 0,
    NLX_APPLICATION_CLOSING = 1,
};

class NLX_ModelApplicationEvent : public NLX_ModelEvent {
  public:
    NLX_ModelApplicationEvent(NLX_QuendrelModel* model, int32_t kind)
        : NLX_ModelEvent(model), kind(kind) {}
    NLX_Status Dispatch(NLX_ModelEventSink& sink) override;
    int32_t kind;
    // A sink sets it to refuse closing.
    bool veto = false;
};
