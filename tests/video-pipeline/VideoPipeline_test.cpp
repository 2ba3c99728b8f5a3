/*
 * Checks how a pipeline starts and stops three members connected as source, decoder and output. A
 * run or stop request goes in through SetState, the pipeline hands it on as state changes, and
 * each member writes its name and the state number into one shared list whose order the tests
 * compare. Reports travel the other way, from a member through the pipeline to the owner's
 * callback. The fixture adds and connects the members before it sets the device and the callback,
 * and shuts the pipeline down after each test.
 */
#include "video-pipeline/VideoPipeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace {

using Steps = std::vector<std::string>;

// A member that writes its state changes into a shared list as "name state".
class Member : public NLX_VideoComponent {
  public:
    Member(std::string name, Steps& steps)
        : NLX_VideoComponent(nullptr), m_name(std::move(name)), m_steps(steps) {}
    NLX_Status OnStateChange(int32_t state) override {
        m_steps.push_back(m_name + " " + std::to_string(state));
        // The hook runs inside the pipeline's own SetState call, so a test can act in the middle
        // of a start, between two members.
        if (state == NLX_VIDEO_STATE_STARTING && onStart)
            onStart();
        return NLX_STATUS_OK;
    }
    NLX_Status CreateFrameAllocator(std::unique_ptr<NLX_VideoFrameAllocator>& allocator) override {
        if (failAllocator)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return NLX_VideoComponent::CreateFrameAllocator(allocator);
    }
    std::function<void()> onStart;
    bool failAllocator = false;

  private:
    std::string m_name;
    Steps& m_steps;
};

class Owner : public NLX_VideoStateCallback {
  public:
    void OnConnectionChanged(void* o, NLX_VideoComponent* c, int32_t v) override { Note(o, c, v); }
    void OnDecodedBytes(void* o, NLX_VideoComponent* c, int32_t v) override { Note(o, c, v); }
    void OnError(void* o, NLX_VideoComponent* c, int32_t v) override { Note(o, c, v); }
    void OnOtherReport(void* o, NLX_VideoComponent* c, int32_t v) override { Note(o, c, v); }
    void* owner = nullptr;
    NLX_VideoComponent* component = nullptr;
    int32_t value = -1;

  private:
    // All four callbacks end here, so the fields hold the last report whatever its kind, and a
    // test cannot tell from them which callback was called.
    void Note(void* o, NLX_VideoComponent* c, int32_t v) {
        owner = o;
        component = c;
        value = v;
    }
};

class VideoPipelineTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        auto add = [&](const char* name) {
            auto member = std::make_unique<Member>(name, steps);
            // The pointer is taken before the move. The pipeline owns the member from then on, and
            // the fixture's three pointers are borrowed.
            Member* raw = member.get();
            pipeline.AddComponent(std::move(member));
            return raw;
        };
        source = add("source");
        decoder = add("decoder");
        output = add("output");
        ASSERT_EQ(pipeline.Connect(source, decoder), 0);
        ASSERT_EQ(pipeline.Connect(decoder, output), 0);
        pipeline.SetRenderDevice(kDevice, 1);
        pipeline.SetCallback(&owner);
    }
    void TearDown() override { pipeline.Shutdown(); }

    // No device exists at this address. The pipeline needs a value other than null here, and
    // nothing in these tests may dereference it.
    NLX_VideoDevice* const kDevice = reinterpret_cast<NLX_VideoDevice*>(0x10);
    int context = 0;
    // Declared before the pipeline and so destroyed after it: the members hold a reference to this
    // list, and the pipeline holds pointers to the context and the owner.
    Steps steps;
    Owner owner;
    NLX_VideoPipeline pipeline{&context, nullptr, nullptr};
    Member* source = nullptr;
    Member* decoder = nullptr;
    Member* output = nullptr;
};

TEST_F(VideoPipelineTest, ConsumersStartBeforeTheSourceAndTheSourceStopsFirst) {
    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    EXPECT_EQ(pipeline.GetState(), NLX_VIDEO_STATE_RUNNING);
    // 4 is the starting state. The source comes last, so its consumers have been told to start
    // before it can deliver anything.
    EXPECT_EQ(steps, (Steps{"decoder 4", "output 4", "source 4"}));
    ASSERT_EQ(pipeline.GetAllocatorCount(), 3u);
    for (Member* member : {source, decoder, output}) {
        NLX_VideoFrameAllocator* allocator = member->GetFrameAllocator();
        ASSERT_NE(allocator, nullptr);
        EXPECT_EQ(allocator->GetLimit(), 16);
        EXPECT_TRUE(allocator->IsSurfaceMode());
        EXPECT_NE(member->GetCallback(), nullptr);
    }
    EXPECT_NE(source->GetFrameAllocator(), decoder->GetFrameAllocator()) << "one each";

    steps.clear();
    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_STOP), 0);
    // The stop makes two passes in the order of the data flow: all members get state 0 before the
    // first one gets state 1.
    EXPECT_EQ(steps,
              (Steps{"source 0", "decoder 0", "output 0", "source 1", "decoder 1", "output 1"}));

    // a new start replaces the allocators
    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    EXPECT_EQ(pipeline.GetAllocatorCount(), 3u);
}

TEST_F(VideoPipelineTest, ARunRequestRestartsOnlyTheMembersThatStopped) {
    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    // The members' handler does nothing that would bring them to running, so the test sets the
    // states by hand. The run request then takes the stopped decoder through 0, 1 and 4 and leaves
    // the two running members alone.
    source->SetStateValue(NLX_VIDEO_STATE_RUNNING);
    output->SetStateValue(NLX_VIDEO_STATE_RUNNING);
    decoder->SetStateValue(NLX_VIDEO_STATE_STOPPED);  // after an error
    steps.clear();
    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    EXPECT_EQ(steps, (Steps{"decoder 0", "decoder 1", "decoder 4"}));
}

TEST_F(VideoPipelineTest, ACancelDuringAStartLeavesTheRestUnstarted) {
    // The cancel arrives while the decoder, first in the start order, is being started. Output and
    // source are then passed over, yet SetState still returns 0.
    decoder->onStart = [&] { pipeline.Cancel(); };
    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    EXPECT_EQ(steps, (Steps{"decoder 4"}));
    // a stop clears the cancel first
    steps.clear();
    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_STOP), 0);
    EXPECT_EQ(steps.size(), 6u);
}

TEST_F(VideoPipelineTest, AMemberWithoutAllocatorEndsTheStartBeforeAnyStarts) {
    decoder->failAllocator = true;
    log.ExpectErrors();
    // Allocators are made for the members in the order they were added, before any state change
    // goes out. The decoder is second, so the source already has its allocator when the start
    // fails.
    EXPECT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_RUN), NLX_STATUS_MALLOC_FAILED);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(pipeline.GetState(), NLX_VIDEO_STATE_STOPPED);
    EXPECT_NE(source->GetFrameAllocator(), nullptr) << "the members before it are prepared";
}

TEST_F(VideoPipelineTest, LosingTheRenderDeviceStopsThePipelineAndDropsItsAllocators) {
    NLX_VideoPipeline fresh(&context, nullptr, nullptr);
    fresh.SetRenderDevice(kDevice, 1);
    EXPECT_EQ(fresh.GetState(), NLX_VIDEO_STATE_STOPPED) << "a first device stops nothing";

    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    steps.clear();
    ASSERT_EQ(pipeline.SetRenderDevice(nullptr, 0), 0);
    EXPECT_EQ(pipeline.GetState(), NLX_VIDEO_STATE_STOPPED);
    EXPECT_EQ(steps.front(), "source 0");
    EXPECT_EQ(pipeline.GetAllocatorCount(), 0u);
}

TEST_F(VideoPipelineTest, MemberReportsReachTheOwnerAsThePipelines) {
    ASSERT_EQ(pipeline.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    decoder->ReportError(NLX_STATUS_OPERATION_FAILED);
    // The pipeline puts its own context and itself in place of the member, so the owner sees one
    // component whichever member reported.
    EXPECT_EQ(owner.owner, &context);
    EXPECT_EQ(owner.component, &pipeline);
    EXPECT_EQ(owner.value, NLX_STATUS_OPERATION_FAILED);
    source->ReportConnected(true);
    EXPECT_EQ(owner.component, &pipeline);
    EXPECT_EQ(owner.value, 1);
}

}  // namespace
