// NTCIP GetRequest/GetResponse round trips over loopback UDP, our controller
// side against our device side: once warm, an exchange takes its messages
// from the pools and allocates nothing on either end. The program replaces
// the global operator new to count, so it runs apart from the other tests.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/TransportEthernet.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/CohuPelcoNtcip.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"
#include "support/FakeDevice.h"
#include "support/WorkerDrain.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};

void* Allocate(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace {

class DeviceCamera : public NLX_CameraLearn {
  public:
    DeviceCamera() : NLX_CameraLearn(NLX_PROTOCOL_SIMULATION) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
        GetDeviceProperties()->SetSerialProtocol(NLX_PROTOCOL_NTCIP_IP);
    }
    ~DeviceCamera() override {
        StopResponders();
        StopForDestruction();
    }
};

// Counts the requests that complete into it; keeps none of their values.
class ControllerDevice : public nlx_test::FakeDevice {
  public:
    using FakeDevice::FakeDevice;

    NLX_Status OnChildComplete(NLX_Message* child) override {
        const bool answered = child->GetStatus() == NLX_STATUS_OK;
        RemoveChild(child);
        child->Release();
        {
            std::lock_guard<std::mutex> guard(m_doneLock);
            ++m_done;
            m_failed += answered ? 0 : 1;
        }
        m_cv.notify_one();
        return NLX_STATUS_OK;
    }
    // The failed requests among the first 'count'.
    uint64_t WaitFor(uint64_t count) {
        std::unique_lock<std::mutex> lock(m_doneLock);
        m_cv.wait(lock, [&] { return m_done >= count; });
        return m_failed;
    }

  private:
    std::mutex m_doneLock;
    std::condition_variable m_cv;
    uint64_t m_done = 0;
    uint64_t m_failed = 0;
};

TEST(NtcipSteadyState, RoundTripsAllocateNothingOnEitherEnd) {
    NLX_RegisterCohuPelcoNtcipProtocols();
    NLX_LoadMib1205();
    DeviceCamera camera;
    NLX_ResponderLink link;
    link.transport = NLX_TRANSPORT_UDP;
    link.address.Parse(L"127.0.0.1:0");
    NLX_CameraDeviceResponder* responder = nullptr;
    ASSERT_EQ(camera.StartResponder(NLX_PROTOCOL_NTCIP_IP, link, &responder), NLX_STATUS_OK);
    const int port = responder->GetResponder().GetLocalAddress().GetPort();

    ControllerDevice device(NLX_PROTOCOL_NTCIP_IP);
    NLX_TransportEthernet transport;
    NLX_Address address;
    address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
    address.SetTransport(NLX_TRANSPORT_UDP);
    device.params.SetAddress(address);
    device.params.SetTransport(&transport);
    transport.Start();
    ASSERT_EQ(transport.WaitUntilStarted(5000), NLX_STATUS_OK);

    // 'count' exchanges, each waited for: the number that failed.
    uint64_t sent = 0;
    uint64_t failed = 0;
    auto exchanges = [&](int count) -> uint64_t {
        const uint64_t before = failed;
        for (int i = 0; i < count; ++i) {
            NLX_Message* message = nullptr;
            if (NLX_CreateMessage(&device, NLX_PROTOCOL_NTCIP_IP, NLX_MESSID_PAN_RANGE_GET,
                                  message) != NLX_STATUS_OK) {
                ADD_FAILURE() << "no request made";
                return uint64_t{1};
            }
            auto* request = static_cast<NLX_MessagePhysical*>(message);
            device.AddChild(request);
            transport.QueueMessage(request);
            failed = device.WaitFor(++sent);
        }
        return failed - before;
    };
    // The first exchanges fill the pools, the kept lists and the queues.
    // Which pooled message takes which part, and how many are out at once,
    // varies with the threads' timing (a request that times out on a busy
    // machine takes another path), so the warm-up ends with the first round
    // that is answered whole and allocates nothing. A round is far longer
    // than any container's growth step, so that an allocation now and then
    // shows in every round.
    constexpr int kRound = 1000;
    constexpr int kRounds = 10;
    std::string rounds;
    bool clean = false;
    for (int round = 0; round < kRounds && !clean && !HasFailure(); ++round) {
        g_allocations = 0;
        g_counting = true;
        const uint64_t unanswered = exchanges(kRound);
        g_counting = false;
        const uint64_t allocations = g_allocations.load();
        rounds += " " + std::to_string(allocations) + "/" + std::to_string(unanswered);
        clean = allocations == 0 && unanswered == 0;
    }
    EXPECT_TRUE(clean) << "allocations/unanswered requests per round of " << kRound << ":"
                       << rounds;

    transport.Shutdown();
    camera.StopResponders();
    nlx_test::DrainWorker();
}

}  // namespace
