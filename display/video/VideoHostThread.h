#pragma once
// The thread that owns the display program's video windows ("Video Window
// Host Thread"): it makes a window and its render device for a host window
// object, destroys them, and does all their painting, so that rendering and
// device recovery never block the user interface. Requests cross as tasks on
// the thread's queue; the requester waits for its task, at most 10 s.
//
// The window is a render window of this thread's own: a repaint request from
// any thread queues one paint (requests already queued merge into it), a
// size change queues one resize, and each presented picture goes on to the
// window's present target (the widget that shows it), which may be set and
// cleared from any thread. No user-interface object is touched here.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "core/Lock.h"
#include "core/Task.h"
#include "core/Thread.h"
#include "platform/render/RenderWindow.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoHostWindow.h"

class NLX_VideoHostThread;
struct NLX_VideoHostRequestDone;

class NLX_VideoHostThreadWindow : public NLX_RenderWindow,
                                  public std::enable_shared_from_this<NLX_VideoHostThreadWindow> {
  public:
    NLX_VideoHostThreadWindow(NLX_VideoHostThread& thread, NLX_VideoHostWindow& host,
                              const NLX_RenderRect& rect);

    void GetClientSize(int32_t& width, int32_t& height) const override;
    NLX_RenderRect GetDesktopRect() const override;
    // From any thread: one paint request at a time is queued.
    void Invalidate(bool erase) override;
    // On the host thread: to the present target, when one is set.
    void ShowPicture(const NLX_RenderPicture& picture) override;

    // From any thread. Once cleared, the old target gets no later picture.
    void SetPresentTarget(NLX_RenderWindow* target);
    // From any thread: a new size reaches the host window on the host thread.
    void SetRect(const NLX_RenderRect& rect);

    NLX_VideoHostWindow& GetHost() { return m_host; }

  private:
    friend class NLX_VideoHostThread;
    // On the host thread.
    void RunPaint();
    void RunResize();

    NLX_VideoHostThread& m_thread;
    NLX_VideoHostWindow& m_host;
    mutable std::mutex m_rectLock;
    NLX_RenderRect m_rect;
    std::mutex m_targetLock;  // held while a picture goes to the target
    NLX_RenderWindow* m_target = nullptr;
    std::atomic<bool> m_paintQueued{false};
    std::atomic<bool> m_resizeQueued{false};
};

class NLX_VideoHostThread {
  public:
    static constexpr int kRequestWaitMs = 10000;

    NLX_VideoHostThread();
    // Stops the thread; windows still there go with it.
    ~NLX_VideoHostThread();
    NLX_VideoHostThread(const NLX_VideoHostThread&) = delete;
    NLX_VideoHostThread& operator=(const NLX_VideoHostThread&) = delete;

    // 201 while the thread runs; returns once the thread has started (or
    // ended again).
    NLX_Status Start();
    // Asks the thread to end and wakes it; the caller waits for the end
    // (GetThread().WaitForExit).
    NLX_Status Stop();
    // From the user-interface thread, while the thread runs (else 201).
    // Makes the host object a window of the rectangle's size (0 x 0 for
    // none) and its device: the host object gets both, and a scene it
    // already has is attached and given the device. 203 with an Error entry
    // when the thread has not carried the request out within 10 s.
    NLX_Status CreateHostWindow(NLX_VideoHostWindow& host, const NLX_RenderRect* rect);
    // Drops the host object's scene and device, then its window: 200 when
    // the object has no window of this thread, otherwise as above.
    NLX_Status DestroyHostWindow(NLX_VideoHostWindow& host);
    // Lets the host object's scene go (its device resources, then its host)
    // and keeps the window and device: no later paint draws the scene, so
    // the frames it showed may go before the device. Results as above.
    NLX_Status ReleaseHostScene(NLX_VideoHostWindow& host);

    // The host object's window, or null; valid until its destruction.
    NLX_VideoHostThreadWindow* FindWindow(NLX_VideoHostWindow& host);
    NLX_Thread& GetThread() { return m_thread; }

  private:
    friend class NLX_VideoHostThreadWindow;
    friend class NLX_TaskCreateHostWindow;
    friend class NLX_TaskDestroyHostWindow;
    friend class NLX_TaskReleaseHostScene;
    struct Entry {
        std::shared_ptr<NLX_VideoHostThreadWindow> window;
        std::unique_ptr<NLX_VideoDevice> device;
    };

    static NLX_Status Main(void* data);
    NLX_Status Body();
    bool IsAccepting();
    // False once the thread takes no more tasks (the task is then released).
    bool Queue(NLX_Task* task);
    // Queues the request and waits for it: 201 when the thread ended first,
    // 203 when the time ran out (a request still queued is withdrawn).
    NLX_Status Submit(NLX_TaskPtr task, const std::shared_ptr<NLX_VideoHostRequestDone>& done,
                      const wchar_t* what);
    // Takes no more tasks and releases the queued ones unrun.
    void Close();
    // On the host thread.
    void MakeWindow(NLX_VideoHostWindow& host, const NLX_RenderRect& rect);
    void DropScene(NLX_VideoHostWindow& host);
    void DropWindow(NLX_VideoHostWindow& host);
    void DropAllWindows();

    NLX_CollectionSafeWaitable<NLX_Task> m_queue;
    std::mutex m_acceptLock;  // the accepting flag and the pushes it allows
    bool m_accepting = false;
    NLX_Condition m_ready;  // the body started, or ended
    NLX_VideoDisplayD3D m_display;
    mutable std::mutex m_windowsLock;  // the map; its entries change on the thread only
    std::map<NLX_VideoHostWindow*, Entry> m_windows;
    NLX_Thread m_thread{L"Video Window Host Thread"};
};
