#include <gtest/gtest.h>

#include <atomic>

#include "CameraTestSupport.h"
#include "camera/CameraModels.h"
#include "core/Lock.h"
#include "support/LogCapture.h"

namespace {

// A transport thread that only records what is asked of it.
struct FakeTransport : NLX_CameraTransportLink, NLX_TransportQueue {
    explicit FakeTransport(int32_t type) : type(type) { ++alive; }
    ~FakeTransport() override { --alive; }
    int32_t GetTransportType() const override { return type; }
    NLX_TransportQueue* GetQueue() override { return this; }
    NLX_Status Start() override { return startStatus; }
    NLX_Status RequestShutdown() override {
        ++shutdownRequests;
        return NLX_STATUS_OK;
    }
    NLX_Status Shutdown() override { return NLX_STATUS_OK; }
    NLX_Status QueueMessage(NLX_MessagePhysical*) override {
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }

    int32_t type;
    int shutdownRequests = 0;
    static inline std::atomic<int> alive{0};
    static inline std::atomic<int> created{0};
    static inline NLX_Status startStatus = NLX_STATUS_OK;
};

NLX_Status MakeFake(const NLX_Address& address, std::unique_ptr<NLX_CameraTransportLink>& out) {
    ++FakeTransport::created;
    out = std::make_unique<FakeTransport>(
        address.GetType() == NLX_ADDRESS_SERIAL ? 2 : address.GetTransport());
    return NLX_STATUS_OK;
}

NLX_Address Network(const wchar_t* text, int32_t transport) {
    NLX_Address address;
    address.Parse(text);
    address.SetTransport(transport);
    return address;
}

class CameraConnectionTest : public nlx_test::LogTest {
  protected:
    CameraConnectionTest() {
        NLX_Camera::SetTransportFactory(&MakeFake);
        FakeTransport::created = 0;
        FakeTransport::startStatus = NLX_STATUS_OK;
        camera.SetCallback(&callback);
    }
    ~CameraConnectionTest() override { NLX_Camera::SetTransportFactory(nullptr); }

    nlx_test::RecordingCameraCallback callback;
    NLX_CameraLearn camera{static_cast<NLX_eMessageProtocol>(0)};
};

TEST_F(CameraConnectionTest, ConnectKeepsRetargetsOrReplacesTheTransport) {
    ASSERT_EQ(camera.Connect(Network(L"127.0.0.1:4000", 0)), 0);
    NLX_CameraTransportLink* first = camera.GetLinkParams()->GetTransportLink();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(camera.GetLinkParams()->GetTransport(), dynamic_cast<FakeTransport*>(first));
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 1);

    // The same address again changes nothing; another port only re-targets.
    ASSERT_EQ(camera.Connect(Network(L"127.0.0.1:4000", 0)), 0);
    ASSERT_EQ(camera.Connect(Network(L"127.0.0.1:4001", 0)), 0);
    EXPECT_EQ(camera.GetLinkParams()->GetTransportLink(), first);
    EXPECT_EQ(camera.GetLinkParams()->GetAddress().GetPort(), 4001);
    EXPECT_EQ(FakeTransport::created.load(), 1);
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 1);

    // Another kind of link: the old transport is stopped and deleted first.
    camera.SetReadingAnnounced(true);
    ASSERT_EQ(camera.Connect(Network(L"127.0.0.1:4001", 1)), 0);
    EXPECT_EQ(FakeTransport::created.load(), 2);
    EXPECT_EQ(FakeTransport::alive.load(), 1);
    EXPECT_EQ(camera.GetLinkParams()->GetTransportType(), 1);
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 3);  // detach, then the new one
    EXPECT_FALSE(camera.IsReadingAnnounced());
}

TEST_F(CameraConnectionTest, RefusedAddressesAndStartFailures) {
    log.ExpectErrors();
    for (int32_t transport : {3, -1}) {
        EXPECT_EQ(camera.Connect(Network(L"127.0.0.1:4000", transport)), NLX_STATUS_MALLOC_FAILED);
        EXPECT_TRUE(log.Contains(L"Invalid transport type " + std::to_wstring(transport)));
    }
    EXPECT_EQ(camera.Connect(NLX_Address()), NLX_STATUS_MALLOC_FAILED);
    EXPECT_TRUE(log.Contains(L"Invalid address type 0"));
    FakeTransport::startStatus = NLX_STATUS_MALLOC_FAILED;
    EXPECT_EQ(camera.Connect(Network(L"127.0.0.1:4000", 0)), NLX_STATUS_MALLOC_FAILED);
    EXPECT_EQ(camera.GetLinkParams()->GetTransportLink(), nullptr);
    EXPECT_EQ(FakeTransport::alive.load(), 0);
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 0);
}

TEST_F(CameraConnectionTest, TransportMovesFromTheLearnCameraToTheFamily) {
    ASSERT_EQ(camera.Connect(Network(L"127.0.0.1:4000", 0)), 0);
    NLX_CameraQuillarbor family(static_cast<NLX_eMessageProtocol>(0));
    std::unique_ptr<NLX_CameraTransportLink> link = camera.DetachTransport();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(camera.GetLinkParams()->GetTransport(), nullptr);
    EXPECT_FALSE(camera.GetLinkParams()->GetAddress().IsSet());
    NLX_CameraTransportLink* raw = link.get();
    ASSERT_EQ(family.AttachTransport(std::move(link), Network(L"127.0.0.1:4000", 0)), 0);
    EXPECT_EQ(family.GetLinkParams()->GetTransportLink(), raw);
    EXPECT_EQ(camera.StopTransport(), 0);  // nothing left to stop
    EXPECT_EQ(FakeTransport::alive.load(), 1);
}

struct Responder : NLX_CameraResponder {
    explicit Responder(std::vector<std::string>& events) : events(events) {}
    NLX_Status RequestStop() override {
        events.push_back("stop");
        return NLX_STATUS_OK;
    }
    NLX_Status WaitUntilStopped() override {
        events.push_back("wait");
        return NLX_STATUS_OK;
    }
    std::vector<std::string>& events;
};

// A script that finishes only when the test lets it. The stop request is
// recorded outside the object, which the camera deletes at shut-down.
struct Script : NLX_CameraScriptRun {
    explicit Script(std::atomic<bool>& stopRequested) : stopRequested(stopRequested) {}
    void RequestStop() override { stopRequested = true; }
    NLX_Status WaitUntilFinished(int milliseconds) override { return finished.Wait(milliseconds); }
    std::atomic<bool>& stopRequested;
    NLX_Condition finished;
};

TEST_F(CameraConnectionTest, ShutdownStopsInOrderAndRefusesLaterTasks) {
    std::vector<std::string> events;
    ASSERT_EQ(camera.AddResponder(std::make_unique<Responder>(events)), 0);
    ASSERT_EQ(camera.AddResponder(std::make_unique<Responder>(events)), 0);
    std::atomic<bool> stopRequested{false};
    auto script = std::make_unique<Script>(stopRequested);
    script->finished.Set();
    ASSERT_EQ(camera.SetScriptRun(std::move(script)), 0);
    ASSERT_EQ(camera.Connect(Network(L"127.0.0.1:4000", 0)), 0);
    ASSERT_EQ(camera.QueueTask(new NLX_TaskNull, 0, 60000), 0);

    EXPECT_EQ(camera.Shutdown(), 0);
    // Each responder is asked to stop (twice: by the request and by the stop), then waited for.
    EXPECT_EQ(events, (std::vector<std::string>{"stop", "stop", "stop", "stop", "wait", "wait"}));
    EXPECT_TRUE(log.Contains(L"Waiting for 2 responders to stop"));
    EXPECT_TRUE(stopRequested.load());
    auto* transport = dynamic_cast<FakeTransport*>(camera.GetLinkParams()->GetTransportLink());
    ASSERT_NE(transport, nullptr);  // stays attached until the camera is deleted
    EXPECT_GE(transport->shutdownRequests, 2);

    log.ExpectErrors();
    EXPECT_EQ(camera.QueueTask(new NLX_TaskNull, 0, 10), NLX_STATUS_ABORT);
}

TEST_F(CameraConnectionTest, DelayedTaskRunsOnTheCameraDelayQueue) {
    struct Flag : NLX_Task {
        explicit Flag(NLX_Condition& done) : done(done) {}
        NLX_Status Run() override { return done.Set(); }
        NLX_Condition& done;
    };
    NLX_Condition done;
    ASSERT_EQ(camera.QueueTask(new Flag(done), 0, 0), 0);
    EXPECT_EQ(done.Wait(5000), 0);
    EXPECT_EQ(camera.Shutdown(), 0);
}

}  // namespace
