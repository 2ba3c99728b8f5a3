// The event sources, the model attachments and their forwarders, and the
// road of a device's report from another thread to the sinks on the Qt loop.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ModelTestSupport.h"
#include "core/SourceFile.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "quendrel/shell/EventSource.h"
#include "quendrel/shell/QuendrelModelAttachment.h"
#include "support/WorkerDrain.h"
#include "support/gui/GuiTest.h"

namespace {

using nlx_test::RecordingSink;
using nlx_test::SeenEvent;

// Google Test builds the fixture anew for each test, so a sink left attached or a result set on it
// doesn't carry over into the next test.
class EventSourceTest : public nlx_test::LogTest {
  protected:
    // Fires a model-setting event with the number 7.
    NLX_Status Fire(NLX_ModelEventSink* excepted) {
        // The event lives on this stack frame and is gone when the call returns, so a sink has to
        // copy what it wants to keep.
        NLX_ModelSettingEvent event(nullptr, 7);
        return source.Fire(event, excepted);
    }
    NLX_ModelEventSource source;
    RecordingSink first, second, third;
};

TEST_F(EventSourceTest, FiresInAttachOrderSkippingOnlyTheExceptedSink) {
    // Each row names the sinks to attach, the one that Fire() is told to leave out, and the ones
    // that must have the event afterwards. An excepted sink that was never attached changes
    // nothing, and firing to nobody still returns OK.
    struct Case {
        const char* name;
        std::vector<RecordingSink*> attached;
        RecordingSink* excepted;
        std::vector<RecordingSink*> reached;
    };
    const Case cases[] = {
        {"all", {&first, &second, &third}, nullptr, {&first, &second, &third}},
        {"middle excepted", {&first, &second, &third}, &second, {&first, &third}},
        {"excepted alone", {&first}, &first, {}},
        {"excepted not attached", {&first}, &second, {&first}},
        {"none attached", {}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A source for each row, because a sink still attached from the row before would be
        // refused. The sinks are shared by all rows, so their records are cleared instead.
        NLX_ModelEventSource fresh;
        for (RecordingSink* sink : {&first, &second, &third}) sink->events.clear();
        for (RecordingSink* sink : c.attached) ASSERT_EQ(fresh.AddSink(sink), NLX_STATUS_OK);
        NLX_ModelSettingEvent event(nullptr, 7);
        EXPECT_EQ(fresh.Fire(event, c.excepted), NLX_STATUS_OK);
        for (RecordingSink* sink : {&first, &second, &third}) {
            const bool expected =
                std::find(c.reached.begin(), c.reached.end(), sink) != c.reached.end();
            // Exactly one event is asked for, so a sink that was reached twice fails as well as
            // one that was missed.
            EXPECT_EQ(sink->events.size(), expected ? 1u : 0u);
        }
    }
}

TEST_F(EventSourceTest, ANonZeroSinkStopsTheEventAndIsReturned) {
    for (RecordingSink* sink : {&first, &second, &third}) source.AddSink(sink);
    // The sink in the middle fails, so the test sees both sides of the stop. The first was served
    // before it, the second recorded the event and then returned its failure, and the third is
    // never called.
    second.result = NLX_STATUS_OPERATION_FAILED;
    EXPECT_EQ(Fire(nullptr), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_EQ(second.events.size(), 1u);
    EXPECT_TRUE(third.events.empty());
}

TEST_F(EventSourceTest, RefusesASecondAttachAndAnAbsentRemoval) {
    log.ExpectErrors();  // the refusals are traced
    EXPECT_EQ(source.AddSink(&first), NLX_STATUS_OK);
    // A second attach is an invalid call, while null and the removal of an absent sink are invalid
    // parameters, so a caller can tell the two kinds of refusal apart.
    EXPECT_EQ(source.AddSink(&first), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(source.AddSink(nullptr), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(source.RemoveSink(&second), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(source.RemoveSink(&first), NLX_STATUS_OK);
    EXPECT_EQ(source.RemoveSink(&first), NLX_STATUS_INVALID_PARAMETER);
    // One removal emptied the source, which shows that the refused second attach left no extra
    // entry behind.
    EXPECT_EQ(source.GetSinkCount(), 0u);
}

TEST_F(EventSourceTest, ASinkThatDetachesAnotherDuringTheEventSkipsIt) {
    struct Detacher : RecordingSink {
        NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override {
            // Both removals happen while Fire() is still going through its sinks. The source must
            // therefore stand the loss of the sink being called and of one still to come, and the
            // event under way is still recorded afterwards.
            source->RemoveSink(victim);
            source->RemoveSink(this);
            return RecordingSink::OnSettingEvent(event);
        }
        NLX_ModelEventSource* source = nullptr;
        RecordingSink* victim = nullptr;
    } detacher;
    detacher.source = &source;
    detacher.victim = &second;
    // The detacher must be attached first. In the other order the victim would have had the event
    // before anyone removed it.
    source.AddSink(&detacher);
    source.AddSink(&second);
    EXPECT_EQ(Fire(nullptr), NLX_STATUS_OK);
    EXPECT_EQ(detacher.events.size(), 1u);
    EXPECT_TRUE(second.events.empty());
}

// An owner with some of the handlers a window may have.
class Owner {
  public:
    // Owner derives from no sink interface, so the forwarder has to find this handler by itself.
    // The failure it returns differs from the OK of an event without a handler, so a test can tell
    // whose answer came back.
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) {
        calls.push_back("setting " + std::to_string(event.setting));
        return NLX_STATUS_OPERATION_FAILED;
    }
    void OnModelAttached(NLX_QuendrelModel*) { calls.push_back("attached"); }
    void OnModelDetached(NLX_QuendrelModel*) { calls.push_back("detached"); }
    std::vector<std::string> calls;
};

TEST(QuendrelModelAttachment, AttachingTheSameModelAgainDetachesAndAttachesAgain) {
    Owner owner;
    NLX_QuendrelModelViewForwarderT<Owner> attachment(&owner);
    auto* model = reinterpret_cast<NLX_QuendrelModel*>(&owner);  // only compared
    auto* controller = reinterpret_cast<NLX_ModelController*>(&owner);
    attachment.AttachModel(model, controller);
    // The same model again isn't a call without effect: the owner hears the detach and then a new
    // attach.
    attachment.AttachModel(model, controller);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"attached", "detached", "attached"}));
    EXPECT_EQ(attachment.GetController(), controller);
    // Attaching null only detaches. The calls are then attached, detached, attached, detached,
    // which makes the four counted below.
    attachment.AttachModel(nullptr, nullptr);
    EXPECT_EQ(owner.calls.back(), "detached");
    EXPECT_EQ(attachment.GetModel(), nullptr);
    EXPECT_EQ(owner.calls.size(), 4u);
}

TEST(QuendrelModelAttachment, ForwardsToTheOwnersHandlersAndDefaultsTheRest) {
    Owner owner;
    NLX_QuendrelModelViewForwarderT<Owner> attachment(&owner);
    NLX_ModelSettingEvent setting(nullptr, 3);
    NLX_ModelApplicationEvent application(nullptr, NLX_APPLICATION_MAY_CLOSE);
    EXPECT_EQ(setting.Dispatch(attachment), NLX_STATUS_OPERATION_FAILED);
    // Owner has no handler for application events, so the default answers OK and nothing is added
    // to the calls.
    EXPECT_EQ(application.Dispatch(attachment), NLX_STATUS_OK);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"setting 3"}));
    EXPECT_EQ(attachment.GetOwner(), &owner);
}

class ModelEventRoad : public nlx_test::ModelTest {};

// Calls the camera's setting report on the worker.
class NotifyTask : public NLX_Task {
  public:
    // The task keeps a reference and doesn't own the camera, so the camera must live until the
    // worker has run the task. The tests drain the worker before they close anything.
    NotifyTask(NLX_Camera& camera, int32_t code) : m_camera(camera), m_code(code) {}
    NLX_Status Run() override {
        m_camera.NotifySettingChanged(m_code);
        return NLX_STATUS_OK;
    }

  private:
    NLX_Camera& m_camera;
    int32_t m_code;
};

TEST_F(ModelEventRoad, AWorkersReportReachesTheSinksOnTheGuiThread) {
    NLX_Camera* camera = AddCamera();
    ASSERT_EQ(NLX_WorkerThread::PostTask(new NotifyTask(*camera, 9)), NLX_STATUS_OK);
    // After the drain the report has been made on the worker. That the sink is still empty then
    // shows the event is waiting for the loop, and not that the worker was slow.
    ASSERT_TRUE(nlx_test::DrainWorker());
    EXPECT_TRUE(sink.Of("setting").empty());  // nothing runs before the loop
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !sink.Of("setting").empty(); }));
    EXPECT_EQ(sink.Of("setting"), (std::vector<SeenEvent>{{"setting", camera, 9, true}}));
}

TEST_F(ModelEventRoad, EachReportOfTheGuiThreadIsItsEventAtOnce) {
    NLX_Camera* camera = AddCamera();
    NLX_CameraCallback& device = *camera->GetCallback();
    // No call here is followed by a pump, so every event compared at the end must have reached the
    // sink before its report returned.
    device.OnOpenState(camera, NLX_CAMERA_OPEN_STATE_READ, NLX_STATUS_OK);
    device.OnPropertyChanged(camera, nullptr, 3);
    device.OnScriptState(camera, nullptr, 2);
    device.OnSettingPending(camera, 11);  // not the model's business
    NLX_VideoStateCallback& video = *model->GetVideoStateCallback();
    video.OnConnectionChanged(camera, nullptr, 1);
    video.OnDecodedBytes(camera, nullptr, 4096);
    video.OnError(camera, nullptr, NLX_STATUS_TIME_OUT);
    // A report outside the three kinds above arrives as the fourth video kind, and its 99 isn't
    // passed on: the expected value is 0.
    video.OnOtherReport(camera, nullptr, 99);
    model->GetFileCallback()->OnMessageProgress(camera, NLX_STATUS_OK, 10, 500, 100);
    NLX_TransportCallback& transport = *model->GetTransportCallback();
    // Without a transport there is no device to look up, so the four comm events carry null. Their
    // value is the kind of traffic and not the number of bytes, so the 7 appears nowhere below.
    transport.OnBytesReceived(nullptr, 7);
    transport.OnMessagesSent(nullptr, 1);
    transport.OnFramesReceived(nullptr, 1);
    transport.OnWriteError(nullptr, NLX_STATUS_TIME_OUT);
    const std::vector<SeenEvent> expected = {
        {"open", camera, NLX_CAMERA_OPEN_STATE_READ, true},
        {"property", camera, 3, true},
        {"script", camera, 2, true},
        {"video0", camera, 1, true},
        {"video1", camera, 4096, true},
        {"video2", camera, NLX_STATUS_TIME_OUT, true},
        {"video3", camera, 0, true},
        {"file", camera, 10, true},
        {"comm", nullptr, NLX_COMM_DATA_BYTES_READ, true},
        {"comm", nullptr, NLX_COMM_DATA_MESSAGE_WRITTEN, true},
        {"comm", nullptr, NLX_COMM_DATA_MESSAGE_PROCESSED, true},
        {"comm", nullptr, NLX_COMM_DATA_WRITE_FAILED, true},
    };
    // The same sink also records log events. They are left out because only the device reports and
    // their order matter here.
    std::vector<SeenEvent> seen;
    for (const SeenEvent& event : sink.events)
        if (event.kind != "log")
            seen.push_back(event);
    EXPECT_EQ(seen, expected);
}

TEST_F(ModelEventRoad, AReportOfADeviceClosedBeforeTheLoopRunsReachesNoSink) {
    NLX_Camera* camera = AddCamera();
    ASSERT_EQ(NLX_WorkerThread::PostTask(new NotifyTask(*camera, 9)), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::DrainWorker());
    // This proves that a report is really waiting. Without it the empty result at the end would
    // also pass if nothing had ever been queued.
    ASSERT_EQ(NLX_UIThread::Instance().GetQueuedCount(), 1u);
    EXPECT_EQ(model->CloseDevice(camera), NLX_STATUS_OK);
    nlx_test::Pump();
    EXPECT_TRUE(sink.Of("setting").empty());
}

TEST_F(ModelEventRoad, CommDataOfAClosedDevicesTransportHasNoDevice) {
    // A transport on loopback that nothing answers.
    NLX_Address address;
    ASSERT_EQ(address.Parse(L"127.0.0.1:9"), NLX_STATUS_OK);
    // UDP needs no handshake, so connecting can succeed although nobody answers.
    address.SetTransport(NLX_TRANSPORT_UDP);
    auto owned = std::make_unique<nlx_test::ShellCamera>();
    ASSERT_EQ(owned->Connect(address), NLX_STATUS_OK);
    auto* transport = dynamic_cast<NLX_Transport*>(owned->GetLinkParams()->GetTransport());
    ASSERT_NE(transport, nullptr);
    // Taken before the move below, which leaves the unique_ptr null. From then on the model owns
    // the camera.
    NLX_Camera* camera = owned.get();
    ASSERT_EQ(model->AddDevice(std::move(owned)), NLX_STATUS_OK);
    EXPECT_EQ(model->FindDeviceByTransport(transport), camera);

    NLX_TransportCallback& callback = *model->GetTransportCallback();
    // The join makes sure the callback has returned before the loop is pumped, and keeps the
    // captured references valid for the whole life of the thread.
    std::thread([&] { callback.OnBytesSent(transport, 12); }).join();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return sink.Of("comm").size() == 1; }));
    EXPECT_EQ(sink.Of("comm").back(),
              (SeenEvent{"comm", camera, NLX_COMM_DATA_BYTES_WRITTEN, true}));

    // The link outlives its device: it is handed on before the close.
    std::unique_ptr<NLX_CameraTransportLink> link = camera->DetachTransport();
    EXPECT_EQ(model->CloseDevice(camera), NLX_STATUS_OK);
    std::thread([&] { callback.OnReceiveResult(transport, NLX_STATUS_TIME_OUT); }).join();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return sink.Of("comm").size() == 2; }));
    // The event still arrives, but with no device. The setting report of a closed device is
    // dropped altogether, as the test before this one shows.
    EXPECT_EQ(sink.Of("comm").back(),
              (SeenEvent{"comm", nullptr, NLX_COMM_DATA_READ_FAILED, true}));
    // The link belongs to the test since it was detached, so closing the device no longer ends it
    // and the test has to.
    link->RequestShutdown();
    link->Shutdown();
}

}  // namespace
