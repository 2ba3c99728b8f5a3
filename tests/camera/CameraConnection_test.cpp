/*
 * Checks how a camera gains, keeps, swaps and gives up its transport link, and how shutdown and
 * deletion wind down what it owns. The fixture installs a factory that makes fake transports, so
 * connecting needs no network, and static counters tell how many fakes were made and how many
 * still live. These counters and the start status are shared by all fakes, so a test that leaves
 * one alive would upset the counts of the next. The later tests hold a responder, a task or a
 * callback at a gate and run Shutdown or the deletion on a second thread, which lets the test
 * thread look at the state in between. Where the test clock is used, a test first waits until the
 * blocked thread has registered as a waiter, and only then advances time or opens the gate.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CameraTestSupport.h"
#include "camera/CameraModels.h"
#include "comms/User.h"
#include "core/Clock.h"
#include "core/Lock.h"
#include "core/SyncTestUtil.h"
#include "deviceprops/DeviceGuid.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesUsers.h"
#include "support/LogCapture.h"

namespace {

// A transport thread that only records what is asked of it.
struct FakeTransport : NLX_CameraTransportLink, NLX_TransportQueue {
    // Constructor and destructor keep the live count, so a test can tell that a replaced or failed
    // transport was really deleted.
    explicit FakeTransport(int32_t type) : type(type) { ++alive; }
    ~FakeTransport() override { --alive; }
    int32_t GetTransportType() const override { return type; }
    // The fake is link and queue in one object. That is why a test can compare the camera's queue
    // pointer with its link pointer after a cast.
    NLX_TransportQueue* GetQueue() override { return this; }
    NLX_Status Start() override { return startStatus; }
    NLX_Status RequestShutdown() override {
        ++shutdownRequests;
        return NLX_STATUS_OK;
    }
    NLX_Status Shutdown() override { return NLX_STATUS_OK; }
    // The message is refused and neither kept nor freed here.
    NLX_Status QueueMessage(NLX_MessagePhysical*) override {
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }

    int32_t type;
    int shutdownRequests = 0;
    static inline std::atomic<int> alive{0};
    static inline std::atomic<int> created{0};
    // Read by Start on any fake, so it has to be set before the Connect or StartTransportLink call
    // that is meant to fail.
    static inline NLX_Status startStatus = NLX_STATUS_OK;
};

// Counts a fake as created before its start is tried, so one that fails to start is included. A
// serial address gives type 2, while a network address passes on the transport number it carries.
NLX_Status MakeFake(const NLX_Address& address, std::unique_ptr<NLX_CameraTransportLink>& out) {
    ++FakeTransport::created;
    out = std::make_unique<FakeTransport>(
        address.GetType() == NLX_ADDRESS_SERIAL ? 2 : address.GetTransport());
    return NLX_STATUS_OK;
}

// The transport number is stored as given, which lets tests build addresses with 3 or -1 that the
// camera has to refuse.
NLX_Address Network(const wchar_t* text, int32_t transport) {
    NLX_Address address;
    address.Parse(text);
    address.SetTransport(transport);
    return address;
}

class CameraConnectionTest : public nlx_test::LogTest {
  protected:
    // The live count is not reset here. It returns to zero because the camera member is destroyed
    // after each test together with the transport it holds.
    CameraConnectionTest() {
        NLX_Camera::SetTransportFactory(&MakeFake);
        FakeTransport::created = 0;
        FakeTransport::startStatus = NLX_STATUS_OK;
        camera.SetCallback(&callback);
    }
    // The factory is static state of the camera class, so it is cleared here to keep later tests
    // in the same process from getting fakes.
    ~CameraConnectionTest() override { NLX_Camera::SetTransportFactory(nullptr); }

    // Declared before the camera, so it is destroyed after it and can still take a report made
    // during the camera's destruction.
    nlx_test::RecordingCameraCallback callback;
    NLX_CameraLearn camera{static_cast<NLX_eMessageProtocol>(0)};
};

TEST_F(CameraConnectionTest, ConnectKeepsRetargetsOrReplacesTheTransport) {
    ASSERT_EQ(camera.Connect(Network(L"127.0.0.1:4000", 0)), 0);
    NLX_CameraTransportLink* first = camera.GetLinkParams()->GetTransportLink();
    ASSERT_NE(first, nullptr);
    // GetTransport gives the queue side and GetTransportLink the link side, so the link is cast to
    // the whole fake before the two are compared.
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
    // Two were created and one lives, so the replaced transport has been deleted by the time
    // Connect returns.
    EXPECT_EQ(FakeTransport::alive.load(), 1);
    EXPECT_EQ(camera.GetLinkParams()->GetTransportType(), 1);
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 3);  // detach, then the new one
    // The flag was set on the old link just before; replacing the transport has to clear it.
    EXPECT_FALSE(camera.IsReadingAnnounced());
}

// The device account the configuration keeps reaches the new link's HTTP
// messages; without one the link keeps the account it was given.
TEST_F(CameraConnectionTest, TheStoredDeviceAccountReachesTheLink) {
    std::wstring user;
    std::wstring password;
    ASSERT_EQ(camera.Connect(Network(L"127.0.0.1:4000", 0)), 0);
    EXPECT_EQ(camera.GetLinkParams()->GetHttpCredentials(user, password), NLX_STATUS_NOT_FOUND);

    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    NLX_DevicePropertiesAccessControl& access = *properties.GetAccessControl();
    // The realm and the MAC address stored here are the same two values that make the password
    // context below. They have to agree for the link to hand back the password in clear text.
    ASSERT_EQ(access.SetAuthDeviceId(L"00-1A-2B-3C-4D-5E"), 0);
    ASSERT_EQ(access.SetAuthRealm("Device S/N 7"), 0);
    NLX_MacAddress mac;
    ASSERT_EQ(mac.Parse(L"00-1A-2B-3C-4D-5E"), 0);
    NLX_User* viewer = nullptr;
    NLX_User* admin = nullptr;
    // The viewer is added before the admin and gets no password, so the check for "admin" would
    // fail if the first user in the list were simply taken.
    ASSERT_EQ(access.GetUsers()->FindOrAddUser(L"viewer", viewer), 0);
    ASSERT_EQ(access.GetUsers()->FindOrAddUser(L"admin", admin), 0);
    ASSERT_EQ(admin->SetPassword("s3cret", NLX_MakeDevicePasswordContext("Device S/N 7", mac)), 0);
    // Transport 1 in place of 0 forces a new link, and it is the new link that has to receive the
    // account.
    ASSERT_EQ(camera.Connect(Network(L"127.0.0.1:4000", 1)), 0);
    ASSERT_EQ(camera.GetLinkParams()->GetHttpCredentials(user, password), NLX_STATUS_OK);
    EXPECT_EQ(user, L"admin");
    EXPECT_EQ(password, L"s3cret");
}

// An unknown transport number and a missing address fail with different statuses, and the log text
// names the refused value. The last case gets past the factory and fails in Start: the fake must
// be deleted, no link attached and nothing reported.
TEST_F(CameraConnectionTest, RefusedAddressesAndStartFailures) {
    log.ExpectErrors();
    for (int32_t transport : {3, -1}) {
        EXPECT_EQ(camera.Connect(Network(L"127.0.0.1:4000", transport)), NLX_STATUS_MALLOC_FAILED);
        EXPECT_TRUE(log.Contains(L"Invalid transport type " + std::to_wstring(transport)));
    }
    EXPECT_EQ(camera.Connect(NLX_Address()), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Invalid address type 0"));
    FakeTransport::startStatus = NLX_STATUS_MALLOC_FAILED;
    EXPECT_EQ(camera.Connect(Network(L"127.0.0.1:4000", 0)), NLX_STATUS_MALLOC_FAILED);
    EXPECT_EQ(camera.GetLinkParams()->GetTransportLink(), nullptr);
    EXPECT_EQ(FakeTransport::alive.load(), 0);
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 0);
}

// A link made for a caller that attaches it itself: from the installed
// factory, started, and not given to the camera; nothing is left when the
// address is refused or the start fails.
TEST_F(CameraConnectionTest, AStartedLinkComesFromTheInstalledFactory) {
    ASSERT_EQ(camera.Connect(Network(L"127.0.0.1:4000", 1)), 0);
    NLX_CameraTransportLink* attached = camera.GetLinkParams()->GetTransportLink();
    std::unique_ptr<NLX_CameraTransportLink> link;
    // Type and port both differ from the attached link's, so a mix-up of the two links would show
    // in the checks below.
    ASSERT_EQ(NLX_Camera::StartTransportLink(Network(L"127.0.0.1:53935", 0), link), NLX_STATUS_OK);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetTransportType(), 0);
    EXPECT_EQ(FakeTransport::created.load(), 2);
    EXPECT_EQ(camera.GetLinkParams()->GetTransportLink(), attached);
    EXPECT_EQ(camera.GetLinkParams()->GetAddress().GetPort(), 4000);
    // Frees the good link now, so that the final live count of 1 speaks for the two failed
    // attempts.
    link.reset();

    log.ExpectErrors();
    EXPECT_EQ(NLX_Camera::StartTransportLink(Network(L"127.0.0.1:53935", 3), link),
              NLX_STATUS_MALLOC_FAILED);
    // The count stays at 2, because transport 3 is refused before the factory is asked.
    EXPECT_EQ(FakeTransport::created.load(), 2);
    FakeTransport::startStatus = NLX_STATUS_SOCKET_OPEN_FAILED;
    EXPECT_EQ(NLX_Camera::StartTransportLink(Network(L"127.0.0.1:53935", 0), link),
              NLX_STATUS_SOCKET_OPEN_FAILED);
    EXPECT_EQ(link, nullptr);
    EXPECT_EQ(FakeTransport::alive.load(), 1);  // the camera's own
}

// A link that works stays when its successor cannot be had: a refused
// address, a transport that cannot be made or one that does not start.
TEST_F(CameraConnectionTest, FailedConnectKeepsTheWorkingLink) {
    const NLX_Address udp = Network(L"127.0.0.1:4000", 0);
    ASSERT_EQ(camera.Connect(udp), 0);
    NLX_CameraTransportLink* working = camera.GetLinkParams()->GetTransportLink();
    log.ExpectErrors();
    // The rows fail at successive stages: two addresses that are refused, a factory that makes
    // nothing, and a transport that is made but does not start.
    struct Case {
        NLX_Address address;
        NLX_CameraTransportFactory factory;
        NLX_Status startStatus;
    };
    const Case cases[] = {
        {Network(L"127.0.0.1:4001", 3), &MakeFake, NLX_STATUS_OK},
        {NLX_Address(), &MakeFake, NLX_STATUS_OK},
        {Network(L"127.0.0.1:4001", 1),
         [](const NLX_Address&, std::unique_ptr<NLX_CameraTransportLink>&) -> NLX_Status {
             return NLX_STATUS_MALLOC_FAILED;
         },
         NLX_STATUS_OK},
        {Network(L"127.0.0.1:4001", 1), &MakeFake, NLX_STATUS_OPERATION_FAILED},
    };
    for (const Case& c : cases) {
        NLX_Camera::SetTransportFactory(c.factory);
        FakeTransport::startStatus = c.startStatus;
        EXPECT_NE(camera.Connect(c.address), NLX_STATUS_OK);
        EXPECT_EQ(camera.GetLinkParams()->GetTransportLink(), working);
        EXPECT_TRUE(camera.GetLinkParams()->GetAddress() == udp);
        EXPECT_EQ(FakeTransport::alive.load(), 1);
        // The working link may not even be asked to stop before its successor has started, since
        // it could not be kept afterwards.
        EXPECT_EQ(dynamic_cast<FakeTransport*>(working)->shutdownRequests, 0);
    }
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 1);
}

// Ownership travels through the unique_ptr, and detaching also clears the learn camera's address.
// The live count of 1 at the end shows that the same transport was handed on, not remade.
TEST_F(CameraConnectionTest, TransportMovesFromTheLearnCameraToTheFamily) {
    ASSERT_EQ(camera.Connect(Network(L"127.0.0.1:4000", 0)), 0);
    NLX_CameraQuillarbor family(static_cast<NLX_eMessageProtocol>(0));
    std::unique_ptr<NLX_CameraTransportLink> link = camera.DetachTransport();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(camera.GetLinkParams()->GetTransport(), nullptr);
    EXPECT_FALSE(camera.GetLinkParams()->GetAddress().IsSet());
    // Taken before the move, which leaves the unique_ptr null.
    NLX_CameraTransportLink* raw = link.get();
    ASSERT_EQ(family.AttachTransport(std::move(link), Network(L"127.0.0.1:4000", 0)), 0);
    EXPECT_EQ(family.GetLinkParams()->GetTransportLink(), raw);
    EXPECT_EQ(camera.StopTransport(), 0);  // nothing left to stop
    EXPECT_EQ(FakeTransport::alive.load(), 1);
}

struct Responder : NLX_CameraResponder {
    // Responders of one test share a vector, so the order of calls across them can be checked too.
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

// Requests to stop go to all responders before the first wait, so they wind down side by side
// instead of one after the other.
TEST_F(CameraConnectionTest, ShutdownStopsInOrderAndRefusesLaterTasks) {
    std::vector<std::string> events;
    ASSERT_EQ(camera.AddResponder(std::make_unique<Responder>(events)), 0);
    ASSERT_EQ(camera.AddResponder(std::make_unique<Responder>(events)), 0);
    std::atomic<bool> stopRequested{false};
    auto script = std::make_unique<Script>(stopRequested);
    // Finished beforehand, so Shutdown's wait for the script can end at once.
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
    // The task refers to the local condition, so the camera is shut down before that goes out of
    // scope.
    EXPECT_EQ(camera.Shutdown(), 0);
}

// A gate a test opens once; waiting on it is no wait of the framework clock.
class Gate {
  public:
    // A gate stays open, so a Wait that comes after Open returns at once and the order of the two
    // does not matter.
    void Open() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    // The standard condition variable keeps a thread held here out of NLX_ClockWaiterCount. The
    // tests that compare this count depend on it. The predicate guards against spurious wake-ups.
    void Wait() {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_open; });
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Still running at its first wait; stopped once the gate opens.
struct LateResponder : NLX_CameraResponder {
    LateResponder(Gate& gate, std::atomic<int>& waits, std::atomic<bool>& deleted)
        : gate(gate), waits(waits), deleted(deleted) {}
    ~LateResponder() override { deleted = true; }
    NLX_Status RequestStop() override { return NLX_STATUS_OK; }
    // The first wait reports a time-out at once, so no real time passes; each later one blocks
    // until the gate opens.
    NLX_Status WaitUntilStopped() override {
        if (++waits == 1)
            return NLX_STATUS_TIME_OUT;
        gate.Wait();
        return NLX_STATUS_OK;
    }
    Gate& gate;
    std::atomic<int>& waits;
    std::atomic<bool>& deleted;
};

// Shutdown returns 0 although the responder is still running, and only the log tells. The object
// must stay alive until the camera's deletion has waited for it a second time.
TEST_F(CameraConnectionTest, ResponderThatDidNotStopIsKeptUntilItHas) {
    Gate gate;
    std::atomic<int> waits{0};
    std::atomic<bool> deleted{false};
    auto owned = std::make_unique<NLX_CameraLearn>(static_cast<NLX_eMessageProtocol>(0));
    ASSERT_EQ(owned->AddResponder(std::make_unique<LateResponder>(gate, waits, deleted)), 0);
    log.ExpectErrors();
    EXPECT_EQ(owned->Shutdown(), 0);
    EXPECT_EQ(waits.load(), 1);
    EXPECT_FALSE(deleted.load());
    EXPECT_TRUE(log.Contains(L"1 responders did not stop in their time"));

    // Deleting the camera waits for it again, and frees it only once stopped.
    std::thread destroy([&] { owned.reset(); });
    // A count of 2 means that the deleting thread is inside the second wait, so the next check
    // looks at a deletion that is really under way.
    ASSERT_TRUE(nlx_test::Eventually([&] { return waits.load() == 2; }));
    EXPECT_FALSE(deleted.load());
    gate.Open();
    destroy.join();
    EXPECT_TRUE(deleted.load());
}

// A delay-queue thread that outlived Shutdown's wait is parked; deleting the
// camera stops it and waits for its exit before the queue object goes.
TEST_F(CameraConnectionTest, ParkedDelayQueueIsStoppedBeforeItIsFreed) {
    NLX_TestClock clock;
    struct Held : NLX_Task {
        Held(Gate& started, Gate& release) : started(started), release(release) {}
        NLX_Status Run() override {
            started.Open();
            release.Wait();
            return NLX_STATUS_OK;
        }
        Gate& started;
        Gate& release;
    };
    Gate started;
    Gate release;
    auto owned = std::make_unique<NLX_CameraLearn>(static_cast<NLX_eMessageProtocol>(0));
    ASSERT_EQ(owned->QueueTask(new Held(started, release), 0, 0), 0);
    // The task must be running before Shutdown is called; otherwise the queue's thread might stop
    // in time and never be parked.
    started.Wait();
    log.ExpectErrors();
    // A baseline, so that the checks below look for one waiter more instead of a fixed number.
    const int waiters = NLX_ClockWaiterCount();
    std::thread shutdown([&] { EXPECT_EQ(owned->Shutdown(), NLX_STATUS_TIME_OUT); });
    // Time is advanced only once Shutdown is waiting. If the clock moved earlier, the wait would
    // start afterwards and might never run out.
    ASSERT_TRUE(nlx_test::ClockWaitersReach(waiters + 1));
    clock.Advance(NLX_CAMERA_THREAD_STOP_WAIT_MS);
    shutdown.join();

    std::thread destroy([&] { owned.reset(); });
    ASSERT_TRUE(nlx_test::ClockWaitersReach(waiters + 1));  // waiting for the parked thread
    release.Open();
    destroy.join();
    EXPECT_FALSE(log.Contains(L"Destroyed while running"));
}

// Holds the first report of a completion until the test lets it go.
class HeldCallback : public nlx_test::RecordingCameraCallback {
  public:
    void OnSettingChanged(NLX_Camera* camera, int32_t code) override {
        // The exchange returns false to the first caller alone, so only that report is held. It is
        // recorded after the release, and later ones pass straight through.
        if (!m_held.exchange(true)) {
            entered.Open();
            release.Wait();
        }
        nlx_test::RecordingCameraCallback::OnSettingChanged(camera, code);
    }
    Gate entered;
    Gate release;

  private:
    std::atomic<bool> m_held{false};
};

class AnsweredMessage : public NLX_Message {
  public:
    NLX_Status Run() override { return NLX_STATUS_OK; }
};

// A completion whose message has already left the child list still runs in
// the camera: a family camera is deleted only after it has ended.
TEST_F(CameraConnectionTest, DeletionWaitsForTheCompletionInFlight) {
    NLX_TestClock clock;
    HeldCallback held;
    auto owned = std::make_unique<NLX_CameraSony>();
    owned->SetCallback(&held);
    auto* message = new AnsweredMessage;
    ASSERT_EQ(message->Initialize(owned.get(), 174), 0);
    message->AppendResponseUInt(1);
    ASSERT_EQ(owned->AddChild(message), 0);
    std::thread complete([&] { message->NotifyParent(); });
    held.entered.Wait();
    // The message has left the child list while its completion is still held in the callback, so
    // an empty list is not enough to make deletion possible.
    EXPECT_EQ(owned->GetChildCount(), 0u);

    // The walk the completion goes on with has no protocol to make messages.
    log.ExpectErrors();
    const int waiters = NLX_ClockWaiterCount();
    std::atomic<bool> deleted{false};
    std::thread destroy([&] {
        owned.reset();
        deleted = true;
    });
    // One more waiter means that the deletion is blocked on the completion, which the unset flag
    // then confirms.
    ASSERT_TRUE(nlx_test::ClockWaitersReach(waiters + 1));
    EXPECT_FALSE(deleted.load());
    held.release.Open();
    complete.join();
    destroy.join();
    EXPECT_EQ(held.Count(11), 1);
}

}  // namespace
