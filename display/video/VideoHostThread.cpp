#include "display/video/VideoHostThread.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/Log.h"
#include "core/SourceFile.h"

// Set when the request's task has run, or when it goes unrun.
struct NLX_VideoHostRequestDone {
    NLX_Condition event;
    std::atomic<bool> ran{false};
};

namespace {

constexpr int kIdleWaitMs = 5000;

// A request that a user-interface thread waits for.
class HostRequest : public NLX_Task {
  public:
    explicit HostRequest(std::shared_ptr<NLX_VideoHostRequestDone> done)
        : m_done(std::move(done)) {}
    ~HostRequest() override { m_done->event.Set(); }
    NLX_Status Run() final {
        Carry();
        m_done->ran = true;
        return NLX_STATUS_OK;
    }
    bool Signals(const NLX_VideoHostRequestDone* done) const { return m_done.get() == done; }

  protected:
    virtual void Carry() = 0;

  private:
    std::shared_ptr<NLX_VideoHostRequestDone> m_done;
};

}  // namespace

class NLX_TaskCreateHostWindow : public HostRequest {
  public:
    NLX_TaskCreateHostWindow(std::shared_ptr<NLX_VideoHostRequestDone> done,
                             NLX_VideoHostThread& thread, NLX_VideoHostWindow& host,
                             const NLX_RenderRect& rect)
        : HostRequest(std::move(done)), m_thread(thread), m_host(host), m_rect(rect) {}

  protected:
    void Carry() override;

  private:
    NLX_VideoHostThread& m_thread;
    NLX_VideoHostWindow& m_host;
    NLX_RenderRect m_rect;
};

class NLX_TaskDestroyHostWindow : public HostRequest {
  public:
    NLX_TaskDestroyHostWindow(std::shared_ptr<NLX_VideoHostRequestDone> done,
                              NLX_VideoHostThread& thread, NLX_VideoHostWindow& host)
        : HostRequest(std::move(done)), m_thread(thread), m_host(host) {}

  protected:
    void Carry() override;

  private:
    NLX_VideoHostThread& m_thread;
    NLX_VideoHostWindow& m_host;
};

class NLX_TaskReleaseHostScene : public HostRequest {
  public:
    NLX_TaskReleaseHostScene(std::shared_ptr<NLX_VideoHostRequestDone> done,
                             NLX_VideoHostThread& thread, NLX_VideoHostWindow& host)
        : HostRequest(std::move(done)), m_thread(thread), m_host(host) {}

  protected:
    void Carry() override;

  private:
    NLX_VideoHostThread& m_thread;
    NLX_VideoHostWindow& m_host;
};

namespace {

// A paint or a resize of a window, which may be gone when the task runs.
class WindowTask : public NLX_Task {
  public:
    using Step = void (NLX_VideoHostThreadWindow::*)();
    WindowTask(std::weak_ptr<NLX_VideoHostThreadWindow> window, Step step)
        : m_window(std::move(window)), m_step(step) {}
    NLX_Status Run() override {
        if (std::shared_ptr<NLX_VideoHostThreadWindow> window = m_window.lock())
            ((*window).*m_step)();
        return NLX_STATUS_OK;
    }

  private:
    std::weak_ptr<NLX_VideoHostThreadWindow> m_window;
    Step m_step;
};

}  // namespace

// ---- the window

NLX_VideoHostThreadWindow::NLX_VideoHostThreadWindow(NLX_VideoHostThread& thread,
                                                     NLX_VideoHostWindow& host,
                                                     const NLX_RenderRect& rect)
    : m_thread(thread), m_host(host), m_rect(rect) {}

void NLX_VideoHostThreadWindow::GetClientSize(int32_t& width, int32_t& height) const {
    std::lock_guard<std::mutex> guard(m_rectLock);
    width = std::max(m_rect.right - m_rect.left, 0);
    height = std::max(m_rect.bottom - m_rect.top, 0);
}

NLX_RenderRect NLX_VideoHostThreadWindow::GetDesktopRect() const {
    std::lock_guard<std::mutex> guard(m_rectLock);
    return m_rect;
}

void NLX_VideoHostThreadWindow::Invalidate(bool) {
    if (m_paintQueued.exchange(true))
        return;  // the queued paint draws this change too
    NLX_Task* task =
        new (std::nothrow) WindowTask(weak_from_this(), &NLX_VideoHostThreadWindow::RunPaint);
    if (task == nullptr || !m_thread.Queue(task))
        m_paintQueued = false;
}

void NLX_VideoHostThreadWindow::ShowPicture(const NLX_RenderPicture& picture) {
    std::lock_guard<std::mutex> guard(m_targetLock);
    if (m_target != nullptr)
        m_target->ShowPicture(picture);
}

void NLX_VideoHostThreadWindow::SetPresentTarget(NLX_RenderWindow* target) {
    std::lock_guard<std::mutex> guard(m_targetLock);
    m_target = target;
}

void NLX_VideoHostThreadWindow::SetRect(const NLX_RenderRect& rect) {
    bool resized;
    {
        std::lock_guard<std::mutex> guard(m_rectLock);
        resized = rect.right - rect.left != m_rect.right - m_rect.left ||
                  rect.bottom - rect.top != m_rect.bottom - m_rect.top;
        m_rect = rect;
    }
    if (!resized || m_resizeQueued.exchange(true))
        return;
    NLX_Task* task =
        new (std::nothrow) WindowTask(weak_from_this(), &NLX_VideoHostThreadWindow::RunResize);
    if (task == nullptr || !m_thread.Queue(task))
        m_resizeQueued = false;
}

void NLX_VideoHostThreadWindow::RunPaint() {
    m_paintQueued = false;
    m_host.Paint();
}

void NLX_VideoHostThreadWindow::RunResize() {
    m_resizeQueued = false;
    int32_t width = 0, height = 0;
    GetClientSize(width, height);
    m_host.HandleSize(width, height);
    Invalidate(false);
}

// ---- the requests

void NLX_TaskCreateHostWindow::Carry() {
    m_thread.MakeWindow(m_host, m_rect);
}

void NLX_TaskDestroyHostWindow::Carry() {
    m_thread.DropWindow(m_host);
}

void NLX_TaskReleaseHostScene::Carry() {
    m_thread.DropScene(m_host);
}

// ---- the thread

NLX_VideoHostThread::NLX_VideoHostThread() = default;

NLX_VideoHostThread::~NLX_VideoHostThread() {
    Stop();
    m_thread.Stop();
}

NLX_Status NLX_VideoHostThread::Main(void* data) {
    return static_cast<NLX_VideoHostThread*>(data)->Body();
}

NLX_Status NLX_VideoHostThread::Body() {
    {
        std::lock_guard<std::mutex> guard(m_acceptLock);
        m_accepting = true;
    }
    m_thread.SignalStarted();
    m_ready.Set();
    while (!m_thread.IsShutdownRequested()) {
        m_thread.Heartbeat();
        NLX_Task* task = nullptr;
        if (m_queue.PopFront(m_thread.CapWaitTimeout(kIdleWaitMs), task) != NLX_STATUS_OK ||
            task == nullptr)
            continue;
        task->Run();
        task->Release();
    }
    Close();
    DropAllWindows();
    m_ready.Set();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoHostThread::Start() {
    if (m_thread.IsRunning())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_thread.RequestShutdown(false);
    m_ready.Reset();
    NLX_Status status = m_thread.Start(&NLX_VideoHostThread::Main, this);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // the body sets it first and last, so this ends with the body at the latest
    m_ready.Wait(NLX_INFINITE);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoHostThread::Stop() {
    NLX_Status status = m_thread.RequestShutdown(true);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (NLX_Task* wake = new (std::nothrow) NLX_TaskNull())
        Queue(wake);
    return NLX_STATUS_OK;
}

bool NLX_VideoHostThread::IsAccepting() {
    std::lock_guard<std::mutex> guard(m_acceptLock);
    return m_accepting;
}

bool NLX_VideoHostThread::Queue(NLX_Task* task) {
    {
        std::lock_guard<std::mutex> guard(m_acceptLock);
        if (m_accepting) {
            m_queue.PushBack(task);
            return true;
        }
    }
    task->Release();
    return false;
}

void NLX_VideoHostThread::Close() {
    {
        std::lock_guard<std::mutex> guard(m_acceptLock);
        m_accepting = false;
    }
    NLX_Task* task = nullptr;
    while (m_queue.PopFront(0, task) == NLX_STATUS_OK)
        if (task != nullptr)
            task->Release();
}

NLX_Status NLX_VideoHostThread::Submit(NLX_TaskPtr task,
                                       const std::shared_ptr<NLX_VideoHostRequestDone>& done,
                                       const wchar_t* what) {
    if (!task)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    if (!Queue(task.release()))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (done->event.Wait(kRequestWaitMs) != NLX_STATUS_OK) {
        NLX_Task* withdrawn = nullptr;
        auto mine = [&](NLX_Task* queued) {
            const auto* request = dynamic_cast<const HostRequest*>(queued);
            return request != nullptr && request->Signals(done.get());
        };
        if (m_queue.TakeMatching(mine, withdrawn) == NLX_STATUS_OK && withdrawn != nullptr)
            withdrawn->Release();
        NLX_LOG(NLX_LOG_ERROR, L"VideoHostThread - %S: no answer within %d ms", what,
                kRequestWaitMs);
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    }
    if (!done->ran)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);  // the thread ended first
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoHostThread::CreateHostWindow(NLX_VideoHostWindow& host,
                                                 const NLX_RenderRect* rect) {
    if (!IsAccepting())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    auto done = std::make_shared<NLX_VideoHostRequestDone>();
    NLX_TaskPtr task(new (std::nothrow) NLX_TaskCreateHostWindow(
        done, *this, host, rect != nullptr ? *rect : NLX_RenderRect{}));
    return Submit(std::move(task), done, L"Creating the host window");
}

NLX_Status NLX_VideoHostThread::DestroyHostWindow(NLX_VideoHostWindow& host) {
    if (!IsAccepting())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (FindWindow(host) == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    auto done = std::make_shared<NLX_VideoHostRequestDone>();
    NLX_TaskPtr task(new (std::nothrow) NLX_TaskDestroyHostWindow(done, *this, host));
    return Submit(std::move(task), done, L"Destroying the host window");
}

NLX_Status NLX_VideoHostThread::ReleaseHostScene(NLX_VideoHostWindow& host) {
    if (!IsAccepting())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (FindWindow(host) == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    auto done = std::make_shared<NLX_VideoHostRequestDone>();
    NLX_TaskPtr task(new (std::nothrow) NLX_TaskReleaseHostScene(done, *this, host));
    return Submit(std::move(task), done, L"Releasing the host's scene");
}

NLX_VideoHostThreadWindow* NLX_VideoHostThread::FindWindow(NLX_VideoHostWindow& host) {
    std::lock_guard<std::mutex> guard(m_windowsLock);
    auto it = m_windows.find(&host);
    return it != m_windows.end() ? it->second.window.get() : nullptr;
}

void NLX_VideoHostThread::MakeWindow(NLX_VideoHostWindow& host, const NLX_RenderRect& rect) {
    if (FindWindow(host) != nullptr) {
        NLX_TRACE(NLX_STATUS_INVALID_CALL);
        return;
    }
    Entry entry;
    entry.window = std::make_shared<NLX_VideoHostThreadWindow>(*this, host, rect);
    host.SetWindow(entry.window.get());
    NLX_Status status = NLX_STATUS_OK;
    if (m_display.GetRenderSystem() == nullptr)
        status = m_display.Initialize();
    if (status == NLX_STATUS_OK)
        status = m_display.CreateDevice(entry.window.get(), entry.device);
    if (status == NLX_STATUS_OK) {
        int32_t width = 0, height = 0;
        entry.window->GetClientSize(width, height);
        entry.device->SetRequiredBackBufferSize(width, height);
        host.SetDevice(entry.device.get());
        if (NLX_VideoScene* scene = host.GetScene()) {
            scene->AttachHost(&host.GetHost());
            scene->SetDevice(entry.device.get());
        }
    } else {
        NLX_TRACE(status);  // the window stays, without a device
    }
    std::lock_guard<std::mutex> guard(m_windowsLock);
    m_windows.emplace(&host, std::move(entry));
}

void NLX_VideoHostThread::DropScene(NLX_VideoHostWindow& host) {
    if (NLX_VideoScene* scene = host.GetScene()) {
        scene->ReleaseDeviceResources();
        scene->DetachHost();
        host.SetScene(nullptr);
    }
}

void NLX_VideoHostThread::DropWindow(NLX_VideoHostWindow& host) {
    Entry entry;
    {
        std::lock_guard<std::mutex> guard(m_windowsLock);
        auto it = m_windows.find(&host);
        if (it == m_windows.end()) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return;
        }
        entry = std::move(it->second);
        m_windows.erase(it);
    }
    DropScene(host);
    host.SetDevice(nullptr);
    if (entry.device) {
        entry.device->ForgetWindow(entry.window.get());
        entry.device.reset();
    }
    host.SetWindow(nullptr);
    entry.window.reset();
}

void NLX_VideoHostThread::DropAllWindows() {
    for (;;) {
        NLX_VideoHostWindow* host = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_windowsLock);
            if (m_windows.empty())
                return;
            host = m_windows.begin()->first;
        }
        DropWindow(*host);
    }
}
