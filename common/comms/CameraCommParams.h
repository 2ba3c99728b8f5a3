#pragma once
// The communication parameters of one device that every message reads: the
// transport, the link address, the time-outs, the held-off list and the run
// lock that serialises the device's sequences.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/Address.h"
#include "core/Lock.h"
#include "core/Status.h"
#include "core/Task.h"

class NLX_Message;
class NLX_MessagePhysical;

// What a physical message is queued on: the device's transport thread.
class NLX_TransportQueue {
  public:
    // The queue owns the message until it completes it (PostCompletion).
    virtual NLX_Status QueueMessage(NLX_MessagePhysical* message) = 0;

  protected:
    ~NLX_TransportQueue() = default;
};

class NLX_CameraCommParams {
  public:
    NLX_CameraCommParams() = default;
    NLX_CameraCommParams(const NLX_CameraCommParams&) = delete;
    NLX_CameraCommParams& operator=(const NLX_CameraCommParams&) = delete;

    NLX_TransportQueue* GetTransport() const { return m_transport.load(); }
    void SetTransport(NLX_TransportQueue* transport) { m_transport.store(transport); }
    NLX_Address& GetAddress() { return m_address; }
    const NLX_Address& GetAddress() const { return m_address; }
    // The local interface a UDP transport binds to; used only when set.
    NLX_Address& GetLocalAddress() { return m_localAddress; }

    // Milliseconds between two sends.
    uint32_t GetSendInterval() const { return m_sendInterval; }
    void SetSendInterval(uint32_t ms) { m_sendInterval = ms; }
    // The response time-out of a message is the sum of the two.
    uint32_t GetResponseTimeout1() const { return m_timeout1; }
    uint32_t GetResponseTimeout2() const { return m_timeout2; }
    void SetResponseTimeouts(uint32_t first, uint32_t second) {
        m_timeout1 = first;
        m_timeout2 = second;
    }
    // Off: physical messages expect no response.
    bool AreResponsesEnabled() const { return m_responsesEnabled; }
    void SetResponsesEnabled(bool on) { m_responsesEnabled = on; }
    int32_t GetCameraModel() const { return m_cameraModel; }
    void SetCameraModel(int32_t model) { m_cameraModel = model; }

    // Messages that found the run lock taken by another run; the sequence
    // that holds it restarts them when it ends.
    NLX_CollectionSafeWaitable<NLX_Message>& GetHeldOffList() { return m_heldOff; }

    // Takes the run lock without waiting and hands out a new non-zero token;
    // false (token 0) while another run holds it.
    bool BeginRequest(int32_t& token);
    // With a run outstanding: whether the token is its token. Without one:
    // true for token 0; another token is traced (100) and refused.
    bool IsCurrentRequest(int32_t token);
    // Releases the run lock held under the token; 200 for another token.
    NLX_Status EndRequest(int32_t token);
    int32_t GetCurrentToken() const { return m_currentToken.load(); }

  private:
    std::atomic<NLX_TransportQueue*> m_transport{nullptr};
    NLX_Address m_address;
    NLX_Address m_localAddress;
    uint32_t m_sendInterval = 0;
    uint32_t m_timeout1 = 1000;
    uint32_t m_timeout2 = 1000;
    bool m_responsesEnabled = true;
    int32_t m_cameraModel = 8;
    NLX_CollectionSafeWaitable<NLX_Message> m_heldOff;
    NLX_Semaphore m_runLock{1, 1};
    std::mutex m_tokenLock;
    std::atomic<int32_t> m_currentToken{0};
    int32_t m_tokenCounter = 0;
};
