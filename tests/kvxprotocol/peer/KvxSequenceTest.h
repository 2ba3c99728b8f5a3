#pragma once
// A fixture for the sequences of the maker's protocol: a camera on protocol
// 0 linked over loopback UDP to the scripted device, runs of one sequence
// to its end, and (for sequences that pause or wait out silences) a pump
// that moves the test clock while nothing but a time-out or a pause can
// follow.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/TransportEthernet.h"
#include "comms/peer/PeerProcess.h"
#include "core/Clock.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/KvxTestSupport.h"
#include "kvxprotocol/peer/ScriptedKvxDevice.h"
#include "support/ClockPump.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace kvx_test {

inline NLX_Address Udp(const std::wstring& text) {
    NLX_Address address;
    address.Parse(text.c_str());
    address.SetTransport(NLX_TRANSPORT_UDP);
    return address;
}

// Also keeps the per-value statuses of the last completion.
class RecordingHost : public KvxDevice {
  public:
    NLX_Status OnChildComplete(NLX_Message* child) override {
        {
            std::lock_guard<std::mutex> hold(m_statusLock);
            m_statuses.assign(child->GetResponseValueCount(), NLX_STATUS_OK);
            for (size_t i = 0; i < m_statuses.size(); ++i)
                child->GetResponseValueStatus(i, m_statuses[i]);
        }
        return KvxDevice::OnChildComplete(child);
    }
    std::vector<NLX_Status> LastStatuses() {
        std::lock_guard<std::mutex> hold(m_statusLock);
        return m_statuses;
    }

  private:
    std::mutex m_statusLock;
    std::vector<NLX_Status> m_statuses;
};

// The camera is of the learning kind unless a test needs a product line's
// own (with its parameter object).
template <class CameraType>
class SequenceTestOn : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        peer = std::make_unique<ScriptedKvxDevice>(KvxLink::kUdp);
        ASSERT_TRUE(StartLink(L"127.0.0.1:" + std::to_wstring(peer->port)));
    }
    // The camera's address and its transport, started on the calling thread.
    bool StartLink(const std::wstring& address) {
        NLX_CameraCommParams* params = camera.GetCommParams();
        params->SetAddress(Udp(address));
        params->SetTransport(&transport);
        params->SetResponseTimeouts(5000, 5000);
        return transport.Start() == NLX_STATUS_OK &&
               transport.WaitUntilStarted(5000) == NLX_STATUS_OK;
    }
    void TearDown() override {
        m_pump.Stop();
        transport.Shutdown();
        nlx_test::DrainWorker();
    }
    // The device runs its application (not the boot loader), boot ID 700.
    void StoreRunningApplication() {
        peer->Store(NLX_KMGID_MODE_UBOOT, KvxValue::Int(0));
        peer->Store(NLX_KMGID_MODE, KvxValue::Int(3));
        peer->Store(NLX_KMGID_UNIQUE_BOOT_ID, KvxValue::Int(700));
    }
    void StartPump() {
        m_pump.Start(clock, 100, [this] {
            return nlx_test::ClockPump::Waited() &&
                   (peer->LastRequestSilent() || LastGetAnswered());
        });
    }
    // A Get or a Commit was answered: a pause or the next poll follows.
    bool LastGetAnswered() {
        const std::vector<KvxRequest> requests = peer->Requests();
        if (requests.empty() || !requests.back().answered)
            return false;
        const KvxRequest& last = requests.back();
        return last.type == 0 || (last.type == 4 && last.fileOperation == 5);
    }
    // Runs a sequence of the camera to its end: its status.
    NLX_Status Run(int32_t messageId, std::vector<NLX_Variant> args = {},
                   std::vector<NLX_Address> objects = {}, std::function<void()> during = nullptr) {
        const size_t before = host.CompletionCount();
        NLX_Message* sequence = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage(&camera, messageId, sequence), NLX_STATUS_OK);
        if (!sequence)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        for (const NLX_Variant& a : args) sequence->AppendRequestArg(a);
        for (const NLX_Address& a : objects) sequence->AppendRequestArgObject(new NLX_Address(a));
        host.AddChild(sequence);
        sequence->RunAsync(0);
        if (during)
            during();
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return host.CompletionCount() > before; }, 60000));
        const auto done = host.Completions();
        return done.empty() ? NLX_STATUS_UNEXPECTED_NULL_POINTER : done.back().status;
    }
    // Starts a message of the camera (or another) as a child of the host
    // (or another), without waiting for it.
    NLX_Message* Start(int32_t messageId, std::vector<NLX_Variant> args = {},
                       NLX_Camera* on = nullptr, NLX_MessageDevice* parent = nullptr) {
        NLX_Message* message = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage(on ? on : &camera, messageId, message), NLX_STATUS_OK);
        if (!message)
            return nullptr;
        for (const NLX_Variant& a : args) message->AppendRequestArg(a);
        (parent ? parent : &host)->AddChild(message);
        EXPECT_EQ(message->RunAsync(0), NLX_STATUS_OK);
        return message;
    }
    // The status the host saw the first message of the identifier end with.
    std::optional<NLX_Status> Ended(int32_t messageId) {
        for (const nlx_test::Completion& c : host.Completions())
            if (c.messageId == messageId)
                return c.status;
        return std::nullopt;
    }
    bool WaitForEnd(int32_t messageId) {
        return nlx_test::WaitUntil([&] { return Ended(messageId).has_value(); }, 60000);
    }
    NLX_Message* ModelGet(NLX_Camera* on = nullptr, NLX_MessageDevice* parent = nullptr) {
        return Start(NLX_MESSID_KVX_PROPERTY_LIST_GET, {NLX_Variant(uint32_t{NLX_KMGID_MODEL})}, on,
                     parent);
    }
    // The requests as letters: G for a Get, S for a Set.
    std::string Kinds() {
        std::string out;
        for (const KvxRequest& r : peer->Requests()) out += r.type == 0 ? 'G' : 'S';
        return out;
    }

    NLX_TestClock clock;
    std::unique_ptr<ScriptedKvxDevice> peer;
    NLX_TransportEthernet transport;
    CameraType camera{NLX_PROTOCOL_KVX};
    RecordingHost host;

  private:
    nlx_test::ClockPump m_pump;
};

class SequenceTest : public SequenceTestOn<NLX_CameraLearn> {};

}  // namespace kvx_test
