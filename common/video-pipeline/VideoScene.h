#pragma once
// A video scene: what a video window draws when painted, the live picture
// and the elements over it. The scene is an element itself, keeps the named
// texts that components and the window show, reaches its window through a
// host, and runs one element timer there that hides an element once.
//
// Locks: the scene's lock guards the host, the timer, the device and the
// text list; each text has its own. The scene's is always taken first.

#include <memory>
#include <string>
#include <vector>

#include "core/Lock.h"
#include "video-pipeline/VideoComponent.h"
#include "video-pipeline/VideoSceneDeviceOverlayText.h"
#include "video-pipeline/VideoSceneElement.h"

class NLX_VideoFrame;

// The window that shows a scene.
class NLX_VideoSceneWindowHost {
  public:
    virtual ~NLX_VideoSceneWindowHost() = default;
    virtual NLX_WindowHandle GetWindow() = 0;
    // The host's one element timer.
    virtual void StartTimer(int32_t& timerId, uint32_t milliseconds) = 0;
    virtual void StopTimer(int32_t timerId) = 0;
    // Renders the scene into the window now.
    virtual void Paint() = 0;
};

// A host that forwards each call to the same-named call of its window
// object, which it does not own.
template <class T>
class NLX_VideoSceneWindowHostForwarderT : public NLX_VideoSceneWindowHost {
  public:
    explicit NLX_VideoSceneWindowHostForwarderT(T* window) : m_window(window) {}
    NLX_WindowHandle GetWindow() override { return m_window->GetWindow(); }
    void StartTimer(int32_t& timerId, uint32_t milliseconds) override {
        m_window->StartTimer(timerId, milliseconds);
    }
    void StopTimer(int32_t timerId) override { m_window->StopTimer(timerId); }
    void Paint() override { m_window->Paint(); }

  private:
    T* m_window;
};

class NLX_VideoScene : public NLX_VideoSceneElement, public NLX_VideoStatusScene {
  public:
    NLX_VideoScene() = default;
    ~NLX_VideoScene() override;

    virtual NLX_Status AttachHost(NLX_VideoSceneWindowHost* host);
    virtual NLX_Status DetachHost();
    virtual NLX_Status SetDevice(NLX_VideoDevice* device);
    // Drops every text's font and forgets the device.
    virtual NLX_Status ReleaseDeviceResources();
    virtual NLX_Status RestoreDeviceResources() { return NLX_STATUS_OK; }
    virtual void OnHostResize(NLX_VideoDevice*, int32_t, int32_t) {}
    // The output hands each frame over on its thread.
    virtual NLX_Status SetVideoFrame(NLX_VideoComponent* component, NLX_VideoFrame* frame) = 0;
    virtual void ShowStatistics(bool) {}
    virtual bool IsStatisticsShown() { return false; }
    virtual NLX_Status RenderVideo(const NLX_SceneRenderArgs&) { return NLX_STATUS_OK; }
    // The visible texts, in creation order.
    virtual NLX_Status RenderElements(const NLX_SceneRenderArgs& args);
    // "VideoScene.Status.0x" and the identity of the chain's source (the
    // scene's own without a component): one text for a whole chain.
    virtual NLX_Status DescribeStatus(NLX_VideoComponent* component, std::wstring& name);

    NLX_Status Init(const NLX_AspectRatio& virtualSize, const NLX_VideoFormatInfo& format,
                    NLX_VideoDevice* device) override;
    NLX_Status SetViewport(const NLX_VideoRect& viewport) override;

    // Asks the host for a repaint (whole client area, no erase).
    void Invalidate() override;
    // Hides the element once the time has passed; 0 stops the timer.
    NLX_Status ShowElementFor(NLX_VideoSceneElement* element, uint32_t milliseconds);
    NLX_Status ShowElementFor(NLX_VideoSceneDeviceOverlayText* text, uint32_t milliseconds) {
        return ShowElementFor(static_cast<NLX_VideoSceneElement*>(text), milliseconds);
    }
    void OnTimer(int32_t timerId);
    // Exact, case-sensitive names; 101 when a new text cannot be made.
    NLX_Status FindOrCreateOverlayText(const std::wstring& name,
                                       NLX_VideoSceneDeviceOverlayText*& text);
    NLX_Status CreateStatusText(NLX_VideoComponent* component,
                                NLX_VideoSceneDeviceOverlayText*& text);
    // 201 when the text is not the component's, 200 when it is not listed.
    NLX_Status RemoveStatusText(NLX_VideoComponent* component,
                                NLX_VideoSceneDeviceOverlayText*& text);
    NLX_Status RemoveStatusTexts() override;

    // For the components.
    NLX_Status CreateStatusText(NLX_VideoComponent* component, NLX_VideoStatusText*& text) override;
    NLX_Status ShowElementFor(NLX_VideoStatusText* element, uint32_t milliseconds) override;
    NLX_VideoDevice* GetDevice() override;
    NLX_RenderWindow* GetWindow() override;

    int32_t GetTextCount();
    // Held by every call that reaches the host's window.
    NLX_Lock& GetLock() { return m_sceneLock; }

  protected:
    NLX_Lock m_sceneLock;
    NLX_VideoSceneWindowHost* m_host = nullptr;
    int32_t m_timerId = 0;
    NLX_VideoDevice* m_sceneDevice = nullptr;
    NLX_VideoSceneElement* m_timedElement = nullptr;
    std::vector<std::unique_ptr<NLX_VideoSceneDeviceOverlayText>> m_texts;

  private:
    void StopElementTimer();
};
