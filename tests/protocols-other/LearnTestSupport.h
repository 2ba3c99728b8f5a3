/*
 * Replaces the transport under a learn, so that a test decides what a probe gets back and can read
 * afterwards what was sent. MakeLink hands out a Link whose QueueMessage passes the probe to the
 * one shared LearnScript, which records it, asks the test's responder and then completes the
 * message at once or parks it in the link. LearnParent takes the found devices and the final
 * status, and WaitDone lets the test thread wait for them. The script outlives a single test, so
 * Set has to run between learns to clear what the last one recorded.
 */
#pragma once
// The learn without a wire: the learn device's transport is a link whose
// queue answers each probe at once as a script says (values, the answering
// address, one child per answering device, a status), or holds it until the
// link is asked to stop. The probe is a plain physical message registered in
// the slot of the protocol's probe; the parent records what the learn gave.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "protocols-other/MessageSequenceLearn.h"
#include "support/FakeDevice.h"
#include "support/WorkerDrain.h"

namespace nlx_test {

struct LearnAnswer {
    NLX_Address address;  // where it came from
    std::vector<NLX_Variant> values;
};

struct LearnReply {
    NLX_Status status = NLX_STATUS_OK;
    // Answers are children of the probe; none and status 0 is an empty reply.
    std::vector<LearnAnswer> answers;
    bool hold = false;  // kept until the link stops (then 204)
};

// What one probe looked like when it was queued.
struct SentProbe {
    NLX_Address destination;
    int32_t messageId = 0;
    std::vector<uint32_t> args;
    int32_t responsesExpected = 0;
    int32_t retryLimit = 0;
    bool hasTimeoutOverride = false;
};

class LearnScript {
  public:
    using Responder = std::function<LearnReply(const SentProbe&, NLX_Camera& learnDevice)>;

    static LearnScript& Instance() {
        static LearnScript script;
        return script;
    }
    // Emptying the records here means that counts read later belong to the run that follows. A
    // null responder is allowed: Answer then gives the default reply, status OK with no children.
    void Set(Responder responder) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_responder = std::move(responder);
        m_sent.clear();
        m_links = 0;
        m_linksStopped = 0;
    }
    // Returns a copy made under the lock, so a test can walk it while probes are still being
    // recorded on another thread.
    std::vector<SentProbe> Sent() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sent;
    }
    int LinksMade() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_links;
    }
    int LinksStopped() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_linksStopped;
    }

    // The queue of one link.
    class Link : public NLX_CameraTransportLink, public NLX_TransportQueue {
      public:
        // A link that is simply dropped still completes its parked probe and still counts as
        // stopped.
        ~Link() override { Shutdown(); }
        int32_t GetTransportType() const override { return m_type; }
        NLX_TransportQueue* GetQueue() override { return this; }
        NLX_Status Start() override { return NLX_STATUS_OK; }
        NLX_Status RequestShutdown() override {
            ReleaseHeld();
            return NLX_STATUS_OK;
        }
        NLX_Status Shutdown() override {
            ReleaseHeld();
            // The exchange lets only the first call count. An explicit Shutdown followed by the
            // destructor adds one, not two, so LinksStopped can be compared with LinksMade.
            if (!m_stopped.exchange(true)) {
                std::lock_guard<std::mutex> guard(Instance().m_lock);
                ++Instance().m_linksStopped;
            }
            return NLX_STATUS_OK;
        }
        NLX_Status QueueMessage(NLX_MessagePhysical* message) override {
            return Instance().Answer(*this, message);
        }
        int32_t m_type = 0;

      private:
        friend class LearnScript;
        void ReleaseHeld() {
            // The pointer is taken out under the lock, but the probe is completed after the lock
            // is gone, so nothing reached from PostCompletion can meet a held m_heldLock. The swap
            // leaves null behind, so a second call does not complete the same probe again.
            NLX_MessagePhysical* held = nullptr;
            {
                std::lock_guard<std::mutex> guard(m_heldLock);
                std::swap(held, m_held);
            }
            if (held) {
                held->SetStatus(NLX_STATUS_SHUTTING_DOWN);
                held->PostCompletion();
            }
        }
        std::mutex m_heldLock;
        NLX_MessagePhysical* m_held = nullptr;
        std::atomic<bool> m_stopped{false};
    };

    static NLX_Status MakeLink(const NLX_Address& address,
                               std::unique_ptr<NLX_CameraTransportLink>& out) {
        auto link = std::make_unique<Link>();
        // Copied from the address so that GetTransportType reports the transport the learn asked
        // for.
        link->m_type = address.GetTransport();
        {
            std::lock_guard<std::mutex> guard(Instance().m_lock);
            ++Instance().m_links;
        }
        out = std::move(link);
        return NLX_STATUS_OK;
    }

  private:
    NLX_Status Answer(Link& link, NLX_MessagePhysical* message) {
        SentProbe sent;
        if (const NLX_CameraCommParams* params = message->GetCommParams())
            sent.destination = params->GetAddress();
        sent.messageId = message->GetMessageId();
        for (size_t i = 0; i < message->GetRequestArgCount(); ++i) {
            uint32_t value = 0;
            message->GetRequestArgUInt(i, value);
            sent.args.push_back(value);
        }
        sent.responsesExpected = message->GetResponsesExpected();
        sent.retryLimit = message->GetRetryLimit();
        sent.hasTimeoutOverride = message->HasTimeoutOverride();
        // The responder is copied under the lock and called without it, so it can call Sent()
        // itself without a deadlock.
        Responder responder;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_sent.push_back(sent);
            responder = m_responder;
        }
        auto* camera = dynamic_cast<NLX_Camera*>(message->GetDevice());
        // A probe whose device is not a camera skips the responder and gets the default empty
        // reply.
        const LearnReply reply = responder && camera ? responder(sent, *camera) : LearnReply();
        if (reply.hold) {
            std::lock_guard<std::mutex> guard(link.m_heldLock);
            link.m_held = message;
            // OK here means only that the probe was queued; its completion comes later from
            // ReleaseHeld.
            return NLX_STATUS_OK;
        }
        // Children and status must be in place before PostCompletion, because the learn may read
        // them as soon as the probe completes.
        for (const LearnAnswer& answer : reply.answers) {
            auto* child = new TestPhysical;
            child->SetAddress(answer.address);
            for (const NLX_Variant& v : answer.values) child->AppendResponseValue(v);
            message->AddChild(child);
        }
        message->SetStatus(reply.status);
        return message->PostCompletion();
    }

    std::mutex m_lock;
    Responder m_responder;
    std::vector<SentProbe> m_sent;
    int m_links = 0;
    int m_linksStopped = 0;
};

// Ignores the id, so this one function can fill several creator slots.
inline NLX_Status CreateProbe(int32_t, NLX_Message*& out) {
    out = new TestPhysical;
    return NLX_STATUS_OK;
}

// Progress reports of the learn: (indicator, percent, status).
struct LearnProgress : NLX_MessageCallback {
    struct Report {
        int32_t step;
        int32_t percent;
        NLX_Status status;
    };
    void OnMessageProgress(void*, NLX_Status status, int32_t step, uint32_t,
                           int32_t percent) override {
        std::lock_guard<std::mutex> guard(lock);
        // Other steps are dropped, which lets a test compare the whole list of reports exactly.
        if (step == NLX_LEARN_PROGRESS_LINK_STARTED || step == NLX_LEARN_PROGRESS_LINK_ENDED)
            reports.push_back({step, percent, status});
    }
    std::vector<Report> Reports() {
        std::lock_guard<std::mutex> guard(lock);
        return reports;
    }
    std::mutex lock;
    std::vector<Report> reports;
};

// The model's learn parent: takes the devices and the status.
class LearnParent : public NLX_MessageParent {
  public:
    // Waits in this class's own destructor, while the mutex and the other fields a late
    // OnChildComplete uses still exist.
    ~LearnParent() override { CancelChildrenAndWait(); }
    NLX_Status OnChildComplete(NLX_Message* child) override {
        auto* learn = dynamic_cast<NLX_MessageSequenceLearn*>(child);
        std::vector<std::unique_ptr<NLX_Camera>> devices;
        while (auto device = learn->TakeFirstFoundDevice()) devices.push_back(std::move(device));
        // Read before Release, after which the child may be gone.
        const NLX_Status status = child->GetStatus();
        RemoveChild(child);
        child->Release();
        std::lock_guard<std::mutex> guard(m_lock);
        m_devices = std::move(devices);
        m_status = status;
        m_done = true;
        m_cv.notify_all();
        return NLX_STATUS_OK;
    }
    bool WaitDone(int ms = 10000) {
        std::unique_lock<std::mutex> hold(m_lock);
        // The predicate makes a completion that came before the wait return at once. m_done is not
        // cleared again, so one parent serves one learn.
        return m_cv.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_done; });
    }
    NLX_Status Status() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_status;
    }
    // Hands out the vector itself without the lock, so call it after WaitDone has returned true.
    // Clearing it destroys the devices.
    std::vector<std::unique_ptr<NLX_Camera>>& Devices() { return m_devices; }

  private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_done = false;
    NLX_Status m_status = -1;
    std::vector<std::unique_ptr<NLX_Camera>> m_devices;
};

inline NLX_Variant Int(int32_t v) {
    NLX_Variant value;
    value.SetInt32(v);
    return value;
}
inline NLX_Variant Text(const std::wstring& text) {
    NLX_Variant value;
    value.SetUnicodeString(text);
    return value;
}

}  // namespace nlx_test
