#pragma once
// A stage of the live-video chain: links to the stages before and after it,
// a queue of incoming frames, input and output formats, a frame allocator,
// state reports, an optional thread that runs the stage's steps, a six-state
// machine driven by run, pause and stop requests, format negotiation and a
// status text on the video scene.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/Lock.h"
#include "core/Task.h"
#include "core/Thread.h"
#include "video-pipeline/VideoFrame.h"

class NLX_RenderWindow;
class NLX_VideoComponent;

// The owner's receiver of state reports, called on the reporting thread.
class NLX_VideoStateCallback {
  public:
    // 1 connected, 0 not connected.
    virtual void OnConnectionChanged(void* owner, NLX_VideoComponent* component, int32_t value) = 0;
    // Compressed bytes decoded since the previous report.
    virtual void OnDecodedBytes(void* owner, NLX_VideoComponent* component, int32_t value) = 0;
    virtual void OnError(void* owner, NLX_VideoComponent* component, int32_t status) = 0;
    // A report whose value carries nothing; the pipeline passes it on.
    virtual void OnOtherReport(void* owner, NLX_VideoComponent* component, int32_t value) = 0;

  protected:
    ~NLX_VideoStateCallback() = default;
};

// A status text element of a scene.
class NLX_VideoStatusText {
  public:
    virtual void SetFontHeight(int32_t height) = 0;
    // In 1/10000 of the frame.
    virtual void SetArea(const NLX_VideoRect& area) = 0;
    virtual void SetText(const std::wstring& text) = 0;
    virtual void SetColor(NLX_Color color) = 0;
    virtual NLX_Status UpdateLayout() = 0;
    virtual void SetVisible(bool visible) = 0;

  protected:
    ~NLX_VideoStatusText() = default;
};

// What components and the pipeline need of the scene that shows their status.
class NLX_VideoStatusScene {
  public:
    // The text of the component's chain (found or made; the scene owns it).
    virtual NLX_Status CreateStatusText(NLX_VideoComponent* component,
                                        NLX_VideoStatusText*& text) = 0;
    // A non-zero time hides the element when it has passed; 0 keeps it shown.
    virtual NLX_Status ShowElementFor(NLX_VideoStatusText* element, uint32_t milliseconds) = 0;
    virtual void Invalidate() = 0;
    virtual NLX_Status RemoveStatusTexts() = 0;
    // The render device that draws the scene, and the window of its host;
    // null when there is none.
    virtual NLX_VideoDevice* GetDevice() { return nullptr; }
    virtual NLX_RenderWindow* GetWindow() { return nullptr; }

  protected:
    ~NLX_VideoStatusScene() = default;
};

// Component states and requests.
inline constexpr int32_t NLX_VIDEO_STATE_STOPPING = 0;
inline constexpr int32_t NLX_VIDEO_STATE_STOPPED = 1;
inline constexpr int32_t NLX_VIDEO_STATE_PAUSING = 2;
inline constexpr int32_t NLX_VIDEO_STATE_PAUSED = 3;
inline constexpr int32_t NLX_VIDEO_STATE_STARTING = 4;
inline constexpr int32_t NLX_VIDEO_STATE_RUNNING = 5;

inline constexpr int32_t NLX_VIDEO_REQUEST_STOP = 0;
inline constexpr int32_t NLX_VIDEO_REQUEST_RUN = 1;
inline constexpr int32_t NLX_VIDEO_REQUEST_PAUSE = 2;

// Calls the component's steps until a stop is requested.
class NLX_ThreadVideoComponent : public NLX_Thread {
  public:
    NLX_ThreadVideoComponent(std::wstring name, NLX_VideoComponent& component)
        : NLX_Thread(std::move(name)), m_component(component) {}
    ~NLX_ThreadVideoComponent() override;
    NLX_Status Run() override;

  private:
    NLX_VideoComponent& m_component;
};

class NLX_VideoComponent {
  public:
    // A queued frame and who sent it; a pair without a frame only wakes the
    // consumer.
    struct QueuedFrame {
        NLX_VideoComponent* sender;
        NLX_VideoFrame* frame;
    };

    explicit NLX_VideoComponent(void* owner);
    // The thread must have been joined (the pipeline stops every component
    // first); frames still queued are released.
    virtual ~NLX_VideoComponent();
    NLX_VideoComponent(const NLX_VideoComponent&) = delete;
    NLX_VideoComponent& operator=(const NLX_VideoComponent&) = delete;

    virtual NLX_Status Shutdown();
    // 0 stop, 1 run, 2 pause; other requests change nothing.
    virtual NLX_Status SetState(int32_t request);
    virtual NLX_Status CreateFrameAllocator(std::unique_ptr<NLX_VideoFrameAllocator>& allocator);
    virtual NLX_Status SetFrameAllocator(NLX_VideoFrameAllocator* allocator);
    virtual NLX_Status PropagateFormat(NLX_VideoComponent* excluded);
    virtual NLX_Status SetInputFormat(NLX_VideoComponent* from,
                                      const NLX_VideoComponentFormat& format);
    // Offers the pixel formats in order to the allocator; the first it
    // accepts becomes the output format's.
    virtual NLX_Status NegotiateFormat();
    virtual NLX_Status AddInput(NLX_VideoComponent* component);
    virtual NLX_Status AddOutput(NLX_VideoComponent* component);
    virtual bool HasNoInputs();
    virtual NLX_Status OnThreadStart();
    virtual NLX_Status RunStep();
    virtual NLX_Status Flush();
    virtual NLX_Status SetStatusScene(NLX_VideoStatusScene* scene);
    // Sees every new state first; non-zero refuses it.
    virtual NLX_Status OnStateChange(int32_t newState);
    virtual NLX_Status BeginStateChange(int32_t request);
    virtual NLX_Status EndStateChange(int32_t request);
    virtual NLX_Status OnLowPowerChanged();
    virtual NLX_Status OnHardwareDecodeChanged();
    virtual NLX_Status AddInputLink(NLX_VideoComponent* component, bool reciprocal);
    virtual NLX_Status AddOutputLink(NLX_VideoComponent* component, bool reciprocal);
    // Takes a reference on the frame for the queue.
    virtual NLX_Status QueueFrame(NLX_VideoComponent* sender, NLX_VideoFrame* frame);

    void SetCallback(NLX_VideoStateCallback* callback) { m_callback = callback; }
    NLX_VideoStateCallback* GetCallback() const { return m_callback; }
    NLX_Status SetLowPower(bool lowPower);
    NLX_Status SetHardwareDecode(bool hardwareDecode);
    NLX_Status SetStatusCode(NLX_Status status);
    NLX_Status GetStatusCode() const { return m_statusCode.load(); }
    NLX_Status SetStateValue(int32_t newState);
    int32_t GetState();
    NLX_Status ReportConnected(bool connected);
    NLX_Status ReportDecodedBytes(int32_t count);
    NLX_Status ReportError(NLX_Status status);
    // Queues the frame to every output; the caller keeps its reference.
    NLX_Status DeliverFrame(NLX_VideoFrame* frame);
    NLX_Status AllocateOutputFrame(NLX_VideoFrame*& frame);
    NLX_Status StartThread(const std::wstring& name);
    NLX_Status RequestThreadStop();
    NLX_Status JoinThread();
    NLX_Status WaitThreadStarted();
    // False when the time ran out; true on a stop request or without a thread.
    bool SleepUnlessStopping(int milliseconds);
    NLX_Status DrainQueue();
    NLX_Status ShowStatus(const std::wstring& text, bool isError, uint32_t hideAfterMilliseconds);
    NLX_VideoComponent* FindSource();
    int32_t CountFramesInUse();

    // Takes the next queued pair, waiting up to the time (203 when none).
    NLX_Status TakeQueued(int milliseconds, NLX_VideoComponent*& sender, NLX_VideoFrame*& frame);
    size_t GetQueuedCount() const { return m_queue.GetCount(); }

    // The process-wide identity that names the chain's status text.
    uint32_t GetId() const { return m_id; }
    void* GetOwner() const { return m_owner; }
    const std::deque<NLX_VideoComponent*>& GetInputs() const { return m_inputs; }
    const std::deque<NLX_VideoComponent*>& GetOutputs() const { return m_outputs; }
    NLX_VideoComponentFormat& GetInputFormat() { return m_inputFormat; }
    NLX_VideoComponentFormat& GetOutputFormat() { return m_outputFormat; }
    NLX_VideoFrameAllocator* GetFrameAllocator() const { return m_allocator; }
    bool IsLowPower();
    bool IsHardwareDecode();
    NLX_ThreadVideoComponent* GetThread() { return Thread(); }
    NLX_VideoStatusScene* GetStatusScene();

  protected:
    NLX_Lock& GetLock() { return m_lock; }
    // The state without the hook (a source's own reconnect).
    void SetStateDirect(int32_t state);
    // The flag alone, without OnHardwareDecodeChanged.
    void StoreHardwareDecode(bool hardwareDecode);
    // The next status text makes a new element of the scene.
    void ForgetStatusElement();
    // Puts a taken pair back at the front of the queue (its reference with it).
    NLX_Status RequeueFront(NLX_VideoComponent* sender, NLX_VideoFrame* frame);

  private:
    void PushWakeUp();
    NLX_ThreadVideoComponent* Thread();

    std::deque<NLX_VideoComponent*> m_inputs;
    std::deque<NLX_VideoComponent*> m_outputs;
    void* m_owner;
    NLX_VideoStatusScene* m_scene = nullptr;
    std::unique_ptr<NLX_ThreadVideoComponent> m_thread;
    // Threads that had not ended when a new one replaced them: kept, and
    // joined with the component, never deleted while they run.
    std::vector<std::unique_ptr<NLX_ThreadVideoComponent>> m_runaways;
    int32_t m_state = NLX_VIDEO_STATE_STOPPED;
    NLX_CollectionSafeWaitable<QueuedFrame> m_queue;
    NLX_VideoComponentFormat m_inputFormat;
    NLX_VideoComponentFormat m_outputFormat;
    NLX_VideoFrameAllocator* m_allocator = nullptr;
    NLX_VideoStateCallback* m_callback = nullptr;
    NLX_Lock m_lock;
    std::atomic<NLX_Status> m_statusCode{NLX_STATUS_OK};
    bool m_lowPower = false;
    bool m_hardwareDecode = false;
    NLX_VideoStatusText* m_statusElement = nullptr;
    const uint32_t m_id;
};

// Frames on the render device of the scene: 101 (traced) without one.
NLX_Status NLX_CreateDeviceFrameAllocator(NLX_VideoStatusScene* scene,
                                          std::unique_ptr<NLX_VideoFrameAllocator>& allocator);
