// How a camera gets, re-targets, replaces and lets go of its transport, how
// its delay-queue thread comes and goes, and the orderly stop: responders,
// script run and delay queue, outstanding messages, transport.
//
// Every member change happens under the camera lock; every wait happens
// outside it, so that the threads being waited for can finish their work,
// which takes the same lock.

#include <atomic>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "comms/TransportEthernet.h"
#include "comms/TransportSerial.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceGuid.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/ThreadDelayQueue.h"

namespace {

// The framework's transport threads behind the camera's link interface.
class TransportThread final : public NLX_CameraTransportLink {
  public:
    explicit TransportThread(std::unique_ptr<NLX_Transport> transport)
        : m_transport(std::move(transport)) {}
    ~TransportThread() override { m_transport->Shutdown(); }
    int32_t GetTransportType() const override { return m_transport->GetKind(); }
    NLX_TransportQueue* GetQueue() override { return m_transport.get(); }
    NLX_Status Start() override { return m_transport->Start(); }
    NLX_Status RequestShutdown() override { return m_transport->RequestShutdown(); }
    NLX_Status Shutdown() override { return m_transport->Shutdown(); }

  private:
    std::unique_ptr<NLX_Transport> m_transport;
};

// UDP, TCP or TLS by the address's transport field; serial by its type.
NLX_Status CreateTransport(const NLX_Address& address,
                           std::unique_ptr<NLX_CameraTransportLink>& out) {
    std::unique_ptr<NLX_Transport> transport;
    try {
        if (address.GetType() == NLX_ADDRESS_SERIAL)
            transport = std::make_unique<NLX_TransportSerial>();
        else if (address.GetTransport() == NLX_TRANSPORT_UDP)
            transport = std::make_unique<NLX_TransportEthernet>();
        else
            transport = std::make_unique<NLX_TransportEthernetTcp>(address.GetTransport());
        out = std::make_unique<TransportThread>(std::move(transport));
    } catch (const std::bad_alloc&) {
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    return NLX_STATUS_OK;
}

std::atomic<NLX_CameraTransportFactory> g_transportFactory{&CreateTransport};

// How often a stop that takes its time says so.
constexpr int kStopReportMs = 10000;

// The transport kinds a network address may name.
bool IsNetworkTransport(int32_t transport) {
    return transport == 0 || transport == 1 || transport == 5;
}

// 0 for an address a transport can be made for; the failure is logged.
NLX_Status CheckAddress(const NLX_Address& address) {
    if (address.GetType() == NLX_ADDRESS_IPV4) {
        if (!IsNetworkTransport(address.GetTransport())) {
            NLX_LOG(NLX_LOG_ERROR, L"Invalid transport type %d", address.GetTransport());
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        }
    } else if (address.GetType() != NLX_ADDRESS_SERIAL) {
        NLX_LOG(NLX_LOG_ERROR, L"Invalid address type %d", address.GetType());
        // No address at all is the caller's fault, not a failed allocation.
        return NLX_FAIL(address.GetType() == NLX_ADDRESS_UNSET ? NLX_STATUS_INVALID_PARAMETER
                                                               : NLX_STATUS_MALLOC_FAILED);
    }
    return NLX_STATUS_OK;
}

// Makes and starts the transport of an address; nothing is left on failure.
NLX_Status StartTransport(const NLX_Address& address,
                          std::unique_ptr<NLX_CameraTransportLink>& out) {
    std::unique_ptr<NLX_CameraTransportLink> transport;
    NLX_Status status = g_transportFactory.load()(address, transport);
    if (status == NLX_STATUS_OK && !transport)
        status = NLX_STATUS_MALLOC_FAILED;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = transport->Start();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out = std::move(transport);
    return NLX_STATUS_OK;
}

}  // namespace

void NLX_Camera::SetTransportFactory(NLX_CameraTransportFactory factory) {
    g_transportFactory.store(factory ? factory : &CreateTransport);
}

NLX_Status NLX_Camera::StartTransportLink(const NLX_Address& address,
                                          std::unique_ptr<NLX_CameraTransportLink>& out) {
    NLX_Status status = CheckAddress(address);
    if (status == NLX_STATUS_OK)
        status = StartTransport(address, out);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_Camera::TakeHttpAccount() {
    const NLX_DeviceProperties* properties = GetDeviceProperties();
    if (!properties)
        return;
    std::unique_ptr<NLX_User> account;
    NLX_CredentialsContext context;
    {
        NLX_ConfigurationHold hold(properties);
        const NLX_DevicePropertiesAccessControl* access = properties->GetAccessControl();
        const NLX_User* chosen = access ? NLX_ChooseDeviceAccount(*access) : nullptr;
        if (!chosen)
            return;
        // the context the configuration protects its users' passwords under
        NLX_MacAddress mac;
        if (mac.Parse(access->GetAuthDeviceId()) != NLX_STATUS_OK)
            mac = m_macAddress;
        context = NLX_MakeDevicePasswordContext(access->GetAuthRealm(), mac);
        account = chosen->Clone();
    }
    if (account)
        m_commParams->SetHttpUser(std::move(account), context);
}

NLX_Status NLX_Camera::OpenTransportForLink() {
    if (!m_commParams)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Address address;
    {
        NLX_LockObject hold(m_lock);
        address = m_commParams->GetAddress();
    }
    return NLX_TRACED(Connect(address));
}

NLX_Status NLX_Camera::Connect(const NLX_Address& target) {
    const NLX_Address address = target;
    if (!m_commParams)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Status status = CheckAddress(address);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    bool replace = false;
    {
        NLX_LockObject hold(m_lock);
        if (m_commParams->GetTransportLink() != nullptr &&
            m_commParams->GetTransportType() == address.GetTransport()) {
            // Same kind of link: only the destination changes; the transport
            // thread picks it up on its next send.
            if (!(m_commParams->GetAddress() == address))
                m_commParams->SetAddress(address);
            return NLX_STATUS_OK;
        }
        replace = m_commParams->GetTransportLink() != nullptr;
    }
    // The working link stays until its successor runs.
    std::unique_ptr<NLX_CameraTransportLink> transport;
    status = StartTransport(address, transport);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (replace) {
        status = StopTransport();
        if (status != NLX_STATUS_OK) {
            transport->RequestShutdown();
            transport->Shutdown();
            return NLX_FAIL(status);
        }
    }
    NLX_LockObject hold(m_lock);
    m_commParams->SetAddress(address);
    m_commParams->SetTransportLink(std::move(transport));
    OnTransportAttached();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::CancelMessages(NLX_CameraTransportLink* transport) {
    {
        NLX_LockObject hold(m_lock);
        if (transport)
            transport->RequestShutdown();
        Cancel();
    }
    NLX_Status status = WaitForCancel(NLX_CAMERA_CANCEL_WAIT_MS);
    if (status != NLX_STATUS_OK && transport) {
        // The transport's shutdown completes what it still holds with 107.
        NLX_LOG(NLX_LOG_ERROR,
                L"Camera - Messages still outstanding after the cancel; stopping the transport");
        transport->Shutdown();
        status = WaitForCancel(NLX_CAMERA_CANCEL_WAIT_MS);
    }
    return status;
}

NLX_Status NLX_Camera::StopTransport() {
    if (!m_commParams)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_CameraTransportLink* current = nullptr;
    {
        NLX_LockObject hold(m_lock);
        current = m_commParams->GetTransportLink();
    }
    NLX_Status cancel = CancelMessages(current);
    ResetEvents();
    NLX_Status status = NLX_STATUS_OK;
    if (current != nullptr) {
        std::unique_ptr<NLX_CameraTransportLink> transport;
        {
            NLX_LockObject hold(m_lock);
            transport = m_commParams->TakeTransportLink();
            m_commParams->SetAddress(NLX_Address());
            OnTransportAttached();
        }
        transport->RequestShutdown();
        status = transport->Shutdown();
        if (status != NLX_STATUS_OK)
            NLX_LOG(NLX_LOG_ERROR, L"Camera - Error waiting for transport to stop: %S",
                    NLX_StatusName(status));
    }
    if (status == NLX_STATUS_OK && cancel != NLX_STATUS_OK)
        status = cancel;
    m_readingAnnounced = false;
    m_readingFinished = false;
    return status;
}

NLX_Status NLX_Camera::AttachTransport(std::unique_ptr<NLX_CameraTransportLink> transport,
                                       const NLX_Address& address) {
    if (!m_commParams)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_LockObject hold(m_lock);
    m_commParams->SetAddress(address);
    m_commParams->SetTransportLink(std::move(transport));
    OnTransportAttached();
    return NLX_STATUS_OK;
}

std::unique_ptr<NLX_CameraTransportLink> NLX_Camera::DetachTransport() {
    if (!m_commParams)
        return nullptr;
    NLX_LockObject hold(m_lock);
    std::unique_ptr<NLX_CameraTransportLink> transport = m_commParams->TakeTransportLink();
    m_commParams->SetAddress(NLX_Address());
    OnTransportAttached();
    return transport;
}

NLX_Status NLX_Camera::AddResponder(std::unique_ptr<NLX_CameraResponder> responder) {
    if (!responder)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    m_responders.push_back(std::move(responder));
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetScriptRun(std::unique_ptr<NLX_CameraScriptRun> script) {
    NLX_LockObject hold(m_lock);
    // A run being stopped still counts as the camera's one script.
    if (m_shutDown.load() || m_script || m_scriptStopping)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_script = std::move(script);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::RequestRespondersStop() {
    NLX_LockObject hold(m_lock);
    for (auto& responder : m_responders) responder->RequestStop();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::StopResponders() {
    const NLX_Status status = RequestRespondersStop();
    std::vector<std::unique_ptr<NLX_CameraResponder>> responders;
    {
        NLX_LockObject hold(m_lock);
        responders.swap(m_responders);
    }
    // Waited for outside the lock: a responder may need it to finish.
    std::vector<std::unique_ptr<NLX_CameraResponder>> late;
    for (size_t i = 0; i < responders.size(); ++i) {
        NLX_LOG(NLX_LOG_DEV, L"Waiting for %d responders to stop",
                static_cast<int32_t>(responders.size() - i));
        if (responders[i]->WaitUntilStopped() != NLX_STATUS_OK)
            late.push_back(std::move(responders[i]));
    }
    if (!late.empty()) {
        NLX_LOG(NLX_LOG_ERROR, L"Camera - %d responders did not stop in their time",
                static_cast<int32_t>(late.size()));
        NLX_LockObject hold(m_lock);
        for (auto& responder : late) m_lateResponders.push_back(std::move(responder));
    }
    return status;
}

NLX_Status NLX_Camera::StopDelayQueueAndScript(std::unique_ptr<NLX_ThreadDelayQueue> queue,
                                               std::unique_ptr<NLX_CameraScriptRun> script) {
    NLX_Status last = NLX_STATUS_OK;
    if (queue) {
        last = queue->WaitForExit(NLX_CAMERA_THREAD_STOP_WAIT_MS);
        if (last != NLX_STATUS_OK) {
            // Not deleted while it may still run: the destructor guard stops it.
            NLX_LockObject hold(m_lock);
            m_lateThreads.push_back(std::move(queue));
        }
    }
    if (script) {
        last = script->WaitUntilFinished(NLX_CAMERA_SCRIPT_STOP_WAIT_MS);
        if (last != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR, L"Camera - Timeout waiting for script to stop");
            NLX_LockObject hold(m_lock);
            m_lateScript = std::move(script);
        }
    }
    return last;
}

NLX_Status NLX_Camera::Shutdown() {
    NLX_Status status = RequestRespondersStop();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = StopResponders();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);

    std::unique_ptr<NLX_ThreadDelayQueue> queue;
    std::unique_ptr<NLX_CameraScriptRun> script;
    {
        NLX_LockObject hold(m_lock);
        m_shutDown = true;
        if (m_script) {
            m_script->RequestStop();
            script = std::move(m_script);
        }
        if (m_delayQueue) {
            m_delayQueueStopping = true;
            m_delayQueue->SetRequestToStop();
            queue = std::move(m_delayQueue);
        }
    }
    const NLX_Status waited = StopDelayQueueAndScript(std::move(queue), std::move(script));

    NLX_CameraTransportLink* transport = nullptr;
    {
        NLX_LockObject hold(m_lock);
        transport = m_commParams ? m_commParams->GetTransportLink() : nullptr;
    }
    CancelMessages(transport);
    if (transport == nullptr)
        return waited;
    // The transport stays attached; the communication parameters delete it.
    transport->RequestShutdown();
    status = transport->Shutdown();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

void NLX_Camera::OnDelayQueueIdle(void* argument) {
    auto* camera = static_cast<NLX_Camera*>(argument);
    NLX_LockObject hold(camera->m_lock);
    if (!camera->m_delayQueue)
        return;
    bool stopped = false;
    camera->m_delayQueue->StopIfIdle(stopped);
    if (stopped)
        camera->m_delayQueueStopping = true;
}

NLX_Status NLX_Camera::QueueDelayedTask(NLX_Task* task, int event, uintptr_t key,
                                        uint32_t delayMs) {
    NLX_TaskPtr owned(task);
    if (!owned)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::unique_ptr<NLX_ThreadDelayQueue> stopped;
    {
        NLX_LockObject hold(m_lock);
        if (m_shutDown.load() || (m_delayQueueStopping.load() && !m_delayQueue))
            return NLX_FAIL(NLX_STATUS_ABORT);
        if (m_delayQueueStopping.load()) {
            stopped = std::move(m_delayQueue);
            m_delayQueueStopping = false;
        }
    }
    if (stopped) {
        // It stopped itself after idling; waited for outside the lock.
        const NLX_Status status = stopped->WaitForExit(NLX_CAMERA_THREAD_STOP_WAIT_MS);
        if (status != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR, L"Cam - Delay queue stop failed: %S", NLX_StatusName(status));
            NLX_LockObject hold(m_lock);
            m_lateThreads.push_back(std::move(stopped));
        }
        stopped.reset();
    }

    NLX_LockObject hold(m_lock);
    if (m_shutDown.load())
        return NLX_FAIL(NLX_STATUS_ABORT);
    if (!m_delayQueue) {
        std::unique_ptr<NLX_ThreadDelayQueue> queue;
        try {
            queue = std::make_unique<NLX_ThreadDelayQueue>(L"Camera Delay Queue", 0,
                                                           &OnDelayQueueIdle, this);
        } catch (const std::bad_alloc&) {
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        }
        const NLX_Status status = queue->Start();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        m_delayQueue = std::move(queue);
    }
    // A key already queued only moves that entry's due time.
    if (key != 0 && m_delayQueue->Reschedule(key, delayMs) == NLX_STATUS_OK)
        return NLX_STATUS_OK;
    const NLX_Status status =
        event == -1 ? m_delayQueue->AddTask(owned.release(), key, delayMs)
                    : m_delayQueue->AddTaskWithEvent(owned.release(), event, key, delayMs);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// ---- the destructor guard

NLX_Camera::CompletionScope::CompletionScope(NLX_Camera& camera) : m_camera(camera) {
    std::lock_guard<std::mutex> hold(m_camera.m_completionLock);
    ++m_camera.m_completions;
}

NLX_Camera::CompletionScope::~CompletionScope() {
    std::lock_guard<std::mutex> hold(m_camera.m_completionLock);
    if (--m_camera.m_completions == 0)
        m_camera.m_completionDone.notify_all();
}

void NLX_Camera::StopForDestruction() {
    if (m_destructionStopped.exchange(true))
        return;
    // No new task, script or delay queue from here on. Not under the camera
    // lock: a completion in flight may hold it.
    m_shutDown = true;
    // A batch update or reboot task under way ends first; the queued ones
    // find the camera gone.
    m_taskLink->Cut();
    // Sets the destroyed mark: a completion from here on only releases its
    // message. One already running counted itself before its message left
    // the child list, so the count covers it.
    CancelChildrenAndWait();
    EndCompletions();
    StopStragglers();
    EndCompletions();  // what the stopped threads sent meanwhile
}

void NLX_Camera::StopStragglers() {
    std::vector<std::unique_ptr<NLX_CameraResponder>> responders;
    std::vector<std::unique_ptr<NLX_CameraScriptRun>> scripts;
    std::vector<std::unique_ptr<NLX_ThreadDelayQueue>> threads;
    {
        NLX_LockObject hold(m_lock);
        responders.swap(m_lateResponders);
        for (auto& responder : m_responders) responders.push_back(std::move(responder));
        m_responders.clear();
        if (m_script)
            scripts.push_back(std::move(m_script));
        if (m_lateScript)
            scripts.push_back(std::move(m_lateScript));
        threads.swap(m_lateThreads);
        if (m_delayQueue)
            threads.push_back(std::move(m_delayQueue));
    }
    for (auto& responder : responders) responder->RequestStop();
    for (auto& responder : responders)
        while (responder->WaitUntilStopped() != NLX_STATUS_OK)
            NLX_LOG(NLX_LOG_ERROR, L"Camera - Still waiting for a responder to stop");
    for (auto& script : scripts) {
        script->RequestStop();
        while (script->WaitUntilFinished(kStopReportMs) != NLX_STATUS_OK)
            NLX_LOG(NLX_LOG_ERROR, L"Camera - Still waiting for the script to finish");
    }
    for (auto& thread : threads) {
        // The wake task ends the queue's wait; Stop waits for as long as it takes.
        thread->SetRequestToStop();
        thread->Stop();
    }
}

void NLX_Camera::EndCompletions() {
    for (;;) {
        while (!NLX_WaitFor(m_completionLock, m_completionDone, kStopReportMs,
                            [this] { return m_completions == 0; }))
            NLX_LOG(NLX_LOG_ERROR, L"Camera - Still waiting for a message completion");
        if (GetChildCount() == 0)
            return;
        // A completion or a stopped thread started another message.
        if (!CancelAndWaitForChildren(NLX_MESSAGE_PARENT_DESTROY_WAIT_MS))
            return;  // the base reports what is left
    }
}
