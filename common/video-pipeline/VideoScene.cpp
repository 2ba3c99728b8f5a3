/*
 * Keeps a list of named overlay texts, draws the visible ones and hides one element when the
 * host's timer fires. Components reach their text through CreateStatusText, which gets a name from
 * DescribeStatus and lets FindOrCreateOverlayText look it up or make it. The list owns the texts
 * and callers hold plain pointers, so removal must also clear m_timedElement. m_sceneLock guards
 * this state and is taken again by nested calls, so it must be re-entrant.
 */
#include "video-pipeline/VideoScene.h"

#include <algorithm>
#include <new>

#include "core/Format.h"
#include "core/SourceFile.h"
#include "platform/render/RenderWindow.h"

NLX_VideoScene::~NLX_VideoScene() {
    // Stops a pending timer and hides its element, so the host is not left timing for a scene that
    // is gone.
    DetachHost();
}

void NLX_VideoScene::StopElementTimer() {
    // Expects the caller to hold the lock. Without a host there is no timer to stop, and the
    // element is forgotten without being hidden.
    if (m_host != nullptr && m_timedElement != nullptr) {
        m_host->StopTimer(m_timerId);
        m_timedElement->SetVisible(false);
    }
    m_timedElement = nullptr;
}

NLX_Status NLX_VideoScene::AttachHost(NLX_VideoSceneWindowHost* host) {
    NLX_LockObject hold(m_sceneLock);
    // Must run before m_host changes, because the timer was started on the old host.
    StopElementTimer();
    m_host = host;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoScene::DetachHost() {
    return AttachHost(nullptr);
}

NLX_Status NLX_VideoScene::SetDevice(NLX_VideoDevice* device) {
    NLX_LockObject hold(m_sceneLock);
    m_sceneDevice = device;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoScene::ReleaseDeviceResources() {
    NLX_LockObject hold(m_sceneLock);
    // The texts stay listed and lose only their fonts.
    for (auto& text : m_texts) text->DropFont();
    m_sceneDevice = nullptr;
    return NLX_STATUS_OK;
}

NLX_VideoDevice* NLX_VideoScene::GetDevice() {
    NLX_LockObject hold(m_sceneLock);
    return m_sceneDevice;
}

NLX_RenderWindow* NLX_VideoScene::GetWindow() {
    NLX_LockObject hold(m_sceneLock);
    return m_host != nullptr ? m_host->GetWindow() : nullptr;
}

NLX_Status NLX_VideoScene::RenderElements(const NLX_SceneRenderArgs& args) {
    NLX_LockObject hold(m_sceneLock);
    for (auto& text : m_texts)
        if (text->IsVisible())
            text->Render(args);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoScene::DescribeStatus(NLX_VideoComponent* component, std::wstring& name) {
    // Components that share a source get the same name: an id of 26 gives
    // "VideoScene.Status.0x0000001A". Without a component, the low 32 bits of the scene's address
    // serve instead.
    const uint32_t identity = component != nullptr
                                  ? component->FindSource()->GetId()
                                  : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
    name = NLX_Format(L"VideoScene.Status.0x%08X", identity);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoScene::Init(const NLX_AspectRatio& virtualSize,
                                const NLX_VideoFormatInfo& format, NLX_VideoDevice* device) {
    NLX_LockObject hold(m_sceneLock);
    NLX_VideoSceneElement::Init(virtualSize, format, device);
    // Reaches the texts that exist now; later ones get the stored values when
    // FindOrCreateOverlayText makes them.
    for (auto& text : m_texts) text->Init(virtualSize, format, device);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoScene::SetViewport(const NLX_VideoRect& viewport) {
    NLX_LockObject hold(m_sceneLock);
    NLX_VideoSceneElement::SetViewport(viewport);
    for (auto& text : m_texts) text->SetViewport(viewport);
    return NLX_STATUS_OK;
}

void NLX_VideoScene::Invalidate() {
    NLX_LockObject hold(m_sceneLock);
    NLX_RenderWindow* window = m_host != nullptr ? m_host->GetWindow() : nullptr;
    if (window != nullptr)
        window->Invalidate(false);
}

NLX_Status NLX_VideoScene::ShowElementFor(NLX_VideoSceneElement* element, uint32_t milliseconds) {
    NLX_LockObject hold(m_sceneLock);
    if (m_host == nullptr)
        return NLX_STATUS_OK;
    // Does not make the element visible; that is left to the caller. There is one slot, so after A
    // for 5000 and then B for 2000, only B is left for OnTimer to hide. With 0 the element
    // argument is unused, and the one being timed is released without being hidden.
    if (milliseconds != 0) {
        m_timedElement = element;
        m_host->StartTimer(m_timerId, milliseconds);
    } else {
        m_timedElement = nullptr;
        m_host->StopTimer(m_timerId);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoScene::ShowElementFor(NLX_VideoStatusText* element, uint32_t milliseconds) {
    // The status text and scene element types are separate bases of the overlay text, so crossing
    // between them needs a dynamic_cast. A null or unrelated object becomes null, and OnTimer then
    // hides nothing.
    return ShowElementFor(dynamic_cast<NLX_VideoSceneElement*>(element), milliseconds);
}

void NLX_VideoScene::OnTimer(int32_t timerId) {
    NLX_LockObject hold(m_sceneLock);
    // Stopping the timer first makes it fire once per ShowElementFor call.
    if (m_host != nullptr)
        m_host->StopTimer(timerId);
    if (m_timedElement != nullptr)
        m_timedElement->SetVisible(false);
    m_timedElement = nullptr;
}

NLX_Status NLX_VideoScene::FindOrCreateOverlayText(const std::wstring& name,
                                                   NLX_VideoSceneDeviceOverlayText*& text) {
    text = nullptr;
    {
        NLX_LockObject hold(m_sceneLock);
        auto it = std::find_if(m_texts.begin(), m_texts.end(),
                               [&](const auto& t) { return t->GetName() == name; });
        if (it != m_texts.end()) {
            text = it->get();
        } else {
            std::unique_ptr<NLX_VideoSceneDeviceOverlayText> made(
                new (std::nothrow) NLX_VideoSceneDeviceOverlayText(name));
            if (!made)
                return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
            // A new text is given the scene's size, format, device and viewport before it joins
            // the list, where RenderElements can find it.
            made->Init(m_virtualSize, m_format, m_device);
            made->SetViewport(m_viewport);
            // Read before the move, which leaves made empty. The text itself stays put when the
            // vector grows, so the pointer holds until the text is removed.
            text = made.get();
            m_texts.push_back(std::move(made));
        }
    }
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoScene::CreateStatusText(NLX_VideoComponent* component,
                                            NLX_VideoSceneDeviceOverlayText*& text) {
    std::wstring name;
    DescribeStatus(component, name);
    // Held across both the lookup and the marking, so RemoveStatusTexts on another thread cannot
    // destroy the text in between.
    NLX_LockObject hold(m_sceneLock);
    NLX_Status status = FindOrCreateOverlayText(name, text);
    if (status != NLX_STATUS_OK)
        return status;
    text->MarkStatusText();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoScene::CreateStatusText(NLX_VideoComponent* component,
                                            NLX_VideoStatusText*& text) {
    NLX_VideoSceneDeviceOverlayText* made = nullptr;
    NLX_Status status = CreateStatusText(component, made);
    text = made;
    return status;
}

NLX_Status NLX_VideoScene::RemoveStatusText(NLX_VideoComponent* component,
                                            NLX_VideoSceneDeviceOverlayText*& text) {
    std::wstring name;
    DescribeStatus(component, name);
    {
        NLX_LockObject hold(m_sceneLock);
        // The name is read through the caller's pointer before the list is searched, so a non-null
        // pointer must still refer to a live text.
        if (text == nullptr || text->GetName() != name)
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        auto it = std::find_if(m_texts.begin(), m_texts.end(),
                               [&](const auto& t) { return t.get() == text; });
        if (it == m_texts.end())
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        // Cleared before the erase destroys the text, or OnTimer would use a dangling pointer. The
        // host's timer keeps running and finds nothing to hide.
        if (m_timedElement == text)
            m_timedElement = nullptr;
        m_texts.erase(it);
        text = nullptr;
    }
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoScene::RemoveStatusTexts() {
    {
        NLX_LockObject hold(m_sceneLock);
        // Texts that never went through MarkStatusText stay, such as those made by calling
        // FindOrCreateOverlayText directly.
        std::erase_if(m_texts, [&](const auto& t) {
            if (!t->IsStatusText())
                return false;
            if (m_timedElement == t.get())
                m_timedElement = nullptr;
            return true;
        });
    }
    Invalidate();
    return NLX_STATUS_OK;
}

int32_t NLX_VideoScene::GetTextCount() {
    NLX_LockObject hold(m_sceneLock);
    return static_cast<int32_t>(m_texts.size());
}
