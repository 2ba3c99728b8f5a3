#pragma once
// The communication parameters of one device that every message reads: the
// transport, the link address, the time-outs, the held-off list and the run
// lock that serialises the device's sequences.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "comms/User.h"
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

// The link parameters a message is sent with, copied when it is queued:
// the link thread reads this copy, never the parameters that other threads
// may be changing meanwhile.
struct NLX_CommSnapshot {
    NLX_Address destination;
    NLX_Address localAddress;  // not set: any interface
    uint32_t sendInterval = 0;
    uint32_t timeout1 = 0;
    uint32_t timeout2 = 0;
    bool responsesEnabled = true;
};

// Every accessor is safe from any thread: the worker, the user interface and
// the link thread all read these while a connection or a baud-rate search
// changes them.
class NLX_CameraCommParams {
  public:
    NLX_CameraCommParams() = default;
    NLX_CameraCommParams(const NLX_CameraCommParams&) = delete;
    NLX_CameraCommParams& operator=(const NLX_CameraCommParams&) = delete;

    NLX_TransportQueue* GetTransport() const { return m_transport.load(); }
    void SetTransport(NLX_TransportQueue* transport) { m_transport.store(transport); }
    // Copies (const, so that a change to the copy does not compile).
    const NLX_Address GetAddress() const;
    void SetAddress(const NLX_Address& address);
    // Changes the address in place, under the parameters' lock.
    template <class Edit>
    void EditAddress(Edit&& edit) {
        std::lock_guard<std::mutex> guard(m_lock);
        edit(m_address);
    }
    // The local interface a UDP transport binds to; used only when set.
    const NLX_Address GetLocalAddress() const;
    void SetLocalAddress(const NLX_Address& address);

    // Milliseconds between two sends.
    uint32_t GetSendInterval() const { return m_sendInterval.load(); }
    void SetSendInterval(uint32_t ms) { m_sendInterval.store(ms); }
    // The response time-out of a message is the sum of the two.
    uint32_t GetResponseTimeout1() const { return m_timeout1.load(); }
    uint32_t GetResponseTimeout2() const { return m_timeout2.load(); }
    void SetResponseTimeouts(uint32_t first, uint32_t second);
    // The two as one pair.
    uint32_t GetResponseTimeoutSum() const;
    // Off: physical messages expect no response.
    bool AreResponsesEnabled() const { return m_responsesEnabled.load(); }
    void SetResponsesEnabled(bool on) { m_responsesEnabled.store(on); }
    // The login that HTTP Basic sends: a copy of the device's user record and
    // the key its password is kept under. Null clears it.
    void SetLoginUser(const NLX_User* user, const NLX_CredentialsContext& key);
    // The user name and the plain password (type 3); 108 (untraced) without a
    // user record or when the password cannot be produced.
    NLX_Status GetLoginCredentials(std::wstring& user, std::wstring& password) const;

    int32_t GetCameraModel() const { return m_cameraModel; }
    void SetCameraModel(int32_t model) { m_cameraModel = model; }

    // The checksum of the last request frame built for this link, for the
    // protocols whose replies are checked against it (Pelco D compares its
    // low byte). Kept per link: several links run at once.
    uint32_t GetLastRequestChecksum() const { return m_lastRequestChecksum.load(); }
    void SetLastRequestChecksum(uint32_t value) { m_lastRequestChecksum.store(value); }

    // All link parameters at one moment.
    NLX_CommSnapshot Snapshot() const;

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
    // Guards the addresses, and the time-out pair as one.
    mutable std::mutex m_lock;
    NLX_Address m_address;
    NLX_Address m_localAddress;
    std::unique_ptr<NLX_User> m_loginUser;
    NLX_CredentialsContext m_loginKey;
    std::atomic<uint32_t> m_sendInterval{0};
    std::atomic<uint32_t> m_timeout1{1000};
    std::atomic<uint32_t> m_timeout2{1000};
    std::atomic<bool> m_responsesEnabled{true};
    int32_t m_cameraModel = 8;
    std::atomic<uint32_t> m_lastRequestChecksum{0};
    NLX_CollectionSafeWaitable<NLX_Message> m_heldOff;
    NLX_Semaphore m_runLock{1, 1};
    std::mutex m_tokenLock;
    std::atomic<int32_t> m_currentToken{0};
    int32_t m_tokenCounter = 0;
};
