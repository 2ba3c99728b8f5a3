#include "comms/Message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "../core/SyncTestUtil.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Eventually;

class PlainMessage : public NLX_Message {
  public:
    NLX_Status Run() override { return NLX_STATUS_OK; }
};

class MessageTest : public nlx_test::LogTest {};

TEST_F(MessageTest, TreeOwnershipRules) {
    PlainMessage a, b, child;
    log.ExpectErrors();
    EXPECT_EQ(a.AddChild(nullptr), NLX_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(a.AddChild(&child), NLX_STATUS_OK);
    EXPECT_EQ(b.AddChild(&child), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(child.GetParent(), &a);
    EXPECT_EQ(b.GetChildCount(), 0u);
    EXPECT_EQ(child.ResetForReuse(), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"still owned by parent"));
    EXPECT_EQ(a.RemoveChild(&child), &child);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(a.GetChildCount(), 0u);
    EXPECT_EQ(child.ResetForReuse(), NLX_STATUS_OK);
}

TEST_F(MessageTest, ResponseGettersPreferTheErrorStatusThenTheChild) {
    PlainMessage request, response;
    request.SetResponseUInt(1);
    response.SetResponseUInt2(7, 8);
    request.AddChild(&response);
    int32_t v = 0;
    EXPECT_EQ(request.GetResponseInt(1, v), NLX_STATUS_OK);
    EXPECT_EQ(v, 8);
    EXPECT_EQ(request.GetResponseValueCount(), 2u);
    request.SetStatus(NLX_STATUS_TIME_OUT);
    EXPECT_EQ(request.GetResponseInt(0, v), NLX_STATUS_TIME_OUT);
    request.SetStatus(NLX_STATUS_OK);
    response.SetStatus(NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(request.GetStatus(), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(request.GetResponseInt(0, v), NLX_STATUS_COM_MESSAGE_BAD);
    request.RemoveChild(&response);
    log.ExpectErrors();
    std::wstring text = L"x";
    EXPECT_EQ(request.GetResponseString(0, text), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(request.GetResponseInt(5, v), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(MessageTest, ValueListLimits) {
    PlainMessage m;
    log.ExpectErrors();
    for (int i = 0; i < 255; ++i) ASSERT_EQ(m.AppendRequestArgUInt(i), NLX_STATUS_OK);
    EXPECT_EQ(m.AppendRequestArgUInt(255), NLX_STATUS_INVALID_PARAMETER);
    for (int i = 0; i < 255; ++i) ASSERT_EQ(m.AppendResponseUInt(i), NLX_STATUS_OK);
    EXPECT_EQ(m.AppendResponseUInt(255), NLX_STATUS_INVALID_PARAMETER);
    std::vector<uint32_t> values(257, 3);
    EXPECT_EQ(m.SetRequestArgsUInt(256, values.data()), NLX_STATUS_OK);
    EXPECT_EQ(m.GetRequestArgCount(), 256u);
    EXPECT_EQ(m.SetRequestArgsUInt(257, values.data()), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m.GetRequestArgCount(), 0u);
    EXPECT_EQ(m.Initialize(nullptr, 1, 4, 1, 2, 3), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m.GetRequestArgCount(), 0u);
    int32_t v = 0;
    m.AppendRequestArgString(L"text");
    EXPECT_EQ(m.GetRequestArgInt(0, v), NLX_STATUS_INVALID_PARAMETER);
}

// A reset message has no values; its short texts come back as empty texts
// with their buffers once the next response clears the list, long ones not.
TEST_F(MessageTest, ResetDropsTheValuesAndKeepsShortTextBuffers) {
    PlainMessage m;
    const std::wstring shortText(40, L's');
    const std::wstring longText(500, L'l');
    m.AppendResponseString(shortText);
    m.AppendResponseUInt(9);
    m.AppendResponseString(longText);
    ASSERT_EQ(m.ResetForReuse(), NLX_STATUS_OK);
    EXPECT_EQ(m.GetResponseValueCount(), 0u);
    m.AppendResponseUInt(1);
    ASSERT_EQ(m.ResetForReuse(), NLX_STATUS_OK);
    m.ClearResponseValues();
    std::unique_ptr<std::wstring> spare = m.TakeSpareText();
    ASSERT_TRUE(spare);
    EXPECT_TRUE(spare->empty());
    EXPECT_GE(spare->capacity(), shortText.size());
    spare = m.TakeSpareText();
    ASSERT_TRUE(spare);
    EXPECT_LT(spare->capacity(), longText.size());

    m.AppendResponseString(L"next");
    std::wstring out;
    ASSERT_EQ(m.GetResponseString(0, out), NLX_STATUS_OK);
    EXPECT_EQ(out, L"next");
}

TEST_F(MessageTest, CancelSetsCancelDoneWhenTheLastChildLeaves) {
    PlainMessage root;
    EXPECT_EQ(root.Cancel(), NLX_STATUS_OK);
    EXPECT_EQ(root.WaitForCancel(0), NLX_STATUS_OK);
    ASSERT_EQ(root.ResetEvents(), NLX_STATUS_OK);

    PlainMessage child;
    root.AddChild(&child);
    root.Cancel();
    EXPECT_TRUE(child.IsRootCancelled());
    EXPECT_EQ(child.WaitForRootCancel(0), NLX_STATUS_OK);
    EXPECT_EQ(root.WaitForCancel(0), NLX_STATUS_TIME_OUT);
    root.RemoveChildAndCheckCancelDone(&child);
    EXPECT_EQ(root.WaitForCancel(0), NLX_STATUS_OK);
}

TEST_F(MessageTest, LogTrafficBannerAndAddress) {
    nlx_test::FakeDevice device;
    NLX_Address address;
    address.Parse(L"127.0.0.1:5000");
    device.params.SetAddress(address);
    PlainMessage m;
    m.Initialize(&device, 1);
    m.LogTraffic(NLX_LOG_MSG_PARSED);
    m.TraceText() << L"<PanGet>";
    m.SetAddress(device.params.GetAddress());
    m.LogTraffic(NLX_LOG_RSP_PARSED);
    auto sent = log.EntriesOfType(NLX_LOG_MSG_PARSED);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, L" ---> " + device.params.GetAddress().GetText() +
                                L"  ----------------------------------------  Message to Child");
    auto received = log.EntriesOfType(NLX_LOG_RSP_PARSED);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].text, L" <--- " + device.params.GetAddress().GetText() + L" <PanGet>");
    EXPECT_TRUE(m.GetTraceText().empty());
}

TEST_F(MessageTest, SequenceNumbersFromAGenerator) {
    NLX_MessageSequenceGenerator generator;
    generator.instanceId = 9;
    PlainMessage a, b;
    a.SetSequenceGenerator(&generator);
    a.AssignSequenceNumberFromGenerator();
    b.InheritFrom(a);
    b.AssignSequenceNumberFromGenerator();
    EXPECT_EQ(a.GetSequenceNumber(), 1u);
    EXPECT_EQ(b.GetSequenceNumber(), 2u);
    EXPECT_EQ(b.GetInstanceId(), 9u);
}

// A message that completes only when told to, from the worker thread.
class HeldMessage : public NLX_Message {
  public:
    NLX_Status Run() override { return NLX_STATUS_OK; }
    NLX_Status Cancel() override {
        NLX_Message::Cancel();
        SetStatus(NLX_STATUS_ABORT);
        return PostCompletion();
    }
};

// A parent that counts completions into itself after it is gone.
class CountingParent : public NLX_MessageParent {
  public:
    ~CountingParent() override { CancelChildrenAndWait(); }
    NLX_Status OnChildComplete(NLX_Message* child) override {
        RemoveChild(child);
        child->Release();
        return NLX_STATUS_OK;
    }
};

TEST_F(MessageTest, ParentDestroyedFirstWaitsForItsCancelledChildren) {
    auto parent = std::make_unique<CountingParent>();
    auto* child = new HeldMessage;
    parent->AddChild(child);
    parent.reset();  // cancels the child, whose completion runs on the worker
    EXPECT_FALSE(log.Contains(L"may be orphaned"));
    log.ExpectErrors();
    NLX_WorkerThread::Shutdown();
    NLX_WorkerThread::Reopen();
}

// Runs a function on the worker.
class FunctionTask : public NLX_Task {
  public:
    explicit FunctionTask(std::function<void()> body) : m_body(std::move(body)) {}
    NLX_Status Run() override {
        m_body();
        return NLX_STATUS_OK;
    }

  private:
    std::function<void()> m_body;
};

TEST_F(MessageTest, ParentDestroyedOnTheWorkerWithChildrenIsAnErrorNotAWait) {
    auto* child = new HeldMessage;
    std::atomic<bool> destroyed{false}, drained{false};
    log.ExpectErrors();  // before the task, which may log at once
    NLX_WorkerThread::PostTask(new FunctionTask([&] {
        auto parent = std::make_unique<CountingParent>();
        parent->AddChild(child);
        parent.reset();  // the child's completion is queued behind this task
        destroyed = true;
    }));
    ASSERT_TRUE(Eventually([&] { return destroyed.load(); }));
    EXPECT_TRUE(log.Contains(L"destroyed on the worker thread with 1 messages in progress"));
    NLX_WorkerThread::PostTask(new FunctionTask([&] { drained = true; }));
    ASSERT_TRUE(Eventually([&] { return drained.load(); }));
    child->Release();  // orphaned: nobody else releases it
}

}  // namespace
