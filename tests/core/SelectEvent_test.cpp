#include "core/SelectEvent.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "SyncTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ClockWaitersReach;

constexpr NLX_WaitTime kNoWait{0, 0};
constexpr NLX_WaitTime kLongWait{10, 0};

struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
    ~SocketPair() {
        for (int f : fd) {
            if (f != -1)
                close(f);
        }
    }
    void CloseOther() {
        close(fd[1]);
        fd[1] = -1;
    }
};

class SelectEventTest : public nlx_test::LogTest {};

TEST_F(SelectEventTest, EachSignalWakesOneWait) {
    NLX_SelectEvent event;
    ASSERT_EQ(event.Create(), NLX_STATUS_OK);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(event.Signal(), NLX_STATUS_OK);
    NLX_SelectEventList list;
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_EQ(list.AddHandle(event.GetHandle(), 1), NLX_STATUS_OK);
        ASSERT_EQ(list.Wait(kLongWait), NLX_STATUS_OK) << pass;
        EXPECT_TRUE(list.IsSignalled(event.GetHandle()));
        EXPECT_EQ(event.Consume(), NLX_STATUS_OK);
        list.Reset();
    }
    ASSERT_EQ(list.AddHandle(event.GetHandle(), 1), NLX_STATUS_OK);
    EXPECT_EQ(list.Wait({0, 20000}), NLX_STATUS_TIME_OUT);
    EXPECT_FALSE(list.IsSignalled(event.GetHandle()));
}

TEST_F(SelectEventTest, RefusesUseBeforeCreationAndASecondCreate) {
    log.ExpectErrors();
    NLX_SelectEvent event;
    EXPECT_EQ(event.GetHandle(), -1);
    EXPECT_EQ(event.Signal(), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(event.Consume(), NLX_STATUS_INVALID_CALL);
    ASSERT_EQ(event.Create(), NLX_STATUS_OK);
    EXPECT_EQ(event.Create(), NLX_STATUS_INVALID_CALL);
    EXPECT_NE(event.GetHandle(), -1);
}

// Descriptor 0 is a valid event when standard input was closed.
TEST_F(SelectEventTest, AnEventOnDescriptorZeroIsClosedToo) {
    const int savedInput = dup(0);
    ASSERT_NE(savedInput, -1);
    close(0);
    {
        NLX_SelectEvent event;
        ASSERT_EQ(event.Create(), NLX_STATUS_OK);
        EXPECT_EQ(event.GetHandle(), 0);
    }
    const bool closed = fcntl(0, F_GETFD) == -1;
    dup2(savedInput, 0);
    close(savedInput);
    EXPECT_TRUE(closed);
}

TEST_F(SelectEventTest, SignalFromAnotherThreadWakesTheWaiter) {
    NLX_SelectEvent event;
    ASSERT_EQ(event.Create(), NLX_STATUS_OK);
    auto waited = std::async(std::launch::async, [&] {
        NLX_SelectEventList list;
        list.AddHandle(event.GetHandle(), 1);
        NLX_Status status = list.Wait(kLongWait);
        return status == NLX_STATUS_OK && list.IsSignalled(event.GetHandle());
    });
    ASSERT_EQ(event.Signal(), NLX_STATUS_OK);
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(waited.get());
}

TEST_F(SelectEventTest, TheEntryAddedFirstIsReportedFirst) {
    NLX_SelectEvent first, second;
    ASSERT_EQ(first.Create(), NLX_STATUS_OK);
    ASSERT_EQ(second.Create(), NLX_STATUS_OK);
    second.Signal();
    first.Signal();
    NLX_SelectEventList list;
    for (NLX_SelectEvent* expected : {&first, &second}) {
        list.AddHandle(first.GetHandle(), 1);
        list.AddHandle(second.GetHandle(), 1);
        ASSERT_EQ(list.Wait(kNoWait), NLX_STATUS_OK);
        EXPECT_TRUE(list.IsSignalled(expected->GetHandle()));
        EXPECT_FALSE(list.IsSignalled((expected == &first ? second : first).GetHandle()));
        list.Reset();
    }
    list.AddHandle(first.GetHandle(), 1);
    list.AddHandle(second.GetHandle(), 1);
    EXPECT_EQ(list.Wait(kNoWait), NLX_STATUS_TIME_OUT);
}

TEST_F(SelectEventTest, AddRefusals) {
    log.ExpectErrors();
    NLX_SelectEvent event;
    ASSERT_EQ(event.Create(), NLX_STATUS_OK);
    NLX_SelectEventList list;
    EXPECT_EQ(list.AddHandle(-1, 1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(list.AddHandle(event.GetHandle(), 2), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(
        NLX_Format(L"Invalid flags for event handle 0x%08X: 0x00000002", event.GetHandle())));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.AddSocket(-1, 5), NLX_STATUS_OK);  // a closed socket adds nothing
    EXPECT_EQ(list.GetCount(), 0);
    int closedFd = dup(event.GetHandle());
    close(closedFd);
    EXPECT_EQ(list.AddSocket(closedFd, 5), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"WSAEventSelect failed."));

    SocketPair pair;
    for (int i = 0; i < NLX_SELECT_LIST_SIZE; ++i)
        ASSERT_EQ(list.AddHandle(event.GetHandle(), 1), NLX_STATUS_OK);
    EXPECT_EQ(list.AddHandle(event.GetHandle(), 1), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(list.AddSocket(pair.fd[0], 5), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(list.GetCount(), NLX_SELECT_LIST_SIZE);
    for (int i = 0; i < NLX_SELECT_LIST_SIZE; ++i) EXPECT_EQ(list.GetState(i), 0);
}

TEST(SelectEventList, TimeoutMilliseconds) {
    struct Case {
        NLX_WaitTime time;
        int ms;
    };
    for (const Case& c : {Case{{0, 499}, 0}, Case{{0, 500}, 1}, Case{{1, 500}, 1001},
                          Case{{2, 0}, 2000}, Case{{0, 1499}, 1}, Case{{-1, 0}, 0}}) {
        EXPECT_EQ(NLX_SelectEventList::TimeoutMilliseconds(c.time), c.ms)
            << c.time.seconds << " " << c.time.microseconds;
    }
}

TEST_F(SelectEventTest, BrokenWaitsFailInsteadOfReportingNothingReady) {
    log.ExpectErrors();
    NLX_SelectEventList list;
    EXPECT_EQ(list.Wait(kNoWait), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"Wait returned error: "));

    // A descriptor closed after it was added.
    SocketPair pair;
    int fd = dup(pair.fd[0]);
    ASSERT_EQ(list.AddSocket(fd, 5), NLX_STATUS_OK);
    close(fd);
    EXPECT_EQ(list.Wait(kLongWait), NLX_STATUS_OPERATION_FAILED);
}

TEST_F(SelectEventTest, SocketsAndEventsInOneList) {
    NLX_SelectEvent wakeup;
    ASSERT_EQ(wakeup.Create(), NLX_STATUS_OK);
    SocketPair pair;
    NLX_SelectEventList list;
    auto build = [&] {
        list.Reset();
        list.AddHandle(wakeup.GetHandle(), 1);
        list.AddSocket(pair.fd[0], NLX_SELECT_READ | NLX_SELECT_ERRORS);
    };
    build();
    EXPECT_EQ(list.Wait(kNoWait), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(list.GetSocketEvents(pair.fd[0]), 0u);

    // Data written by another thread wakes the waiter.
    build();
    std::thread writer([&] { EXPECT_EQ(write(pair.fd[1], "x", 1), 1); });
    ASSERT_EQ(list.Wait(kLongWait), NLX_STATUS_OK);
    writer.join();
    EXPECT_TRUE(list.IsSignalled(pair.fd[0]));
    EXPECT_FALSE(list.IsSignalled(wakeup.GetHandle()));
    EXPECT_EQ(list.GetSocketEvents(pair.fd[0]), NLX_SOCKET_READABLE);
    // Read once per pass: the bits stay although the data is gone.
    char c;
    ASSERT_EQ(read(pair.fd[0], &c, 1), 1);
    EXPECT_EQ(list.GetSocketEvents(pair.fd[0]), NLX_SOCKET_READABLE);
    EXPECT_EQ(list.GetSocketEvents(pair.fd[1]), 0u);  // not in the list

    // A ready event added first wins; the socket's events are still read.
    ASSERT_EQ(write(pair.fd[1], "y", 1), 1);
    wakeup.Signal();
    build();
    ASSERT_EQ(list.Wait(kNoWait), NLX_STATUS_OK);
    EXPECT_TRUE(list.IsSignalled(wakeup.GetHandle()));
    EXPECT_FALSE(list.IsSignalled(pair.fd[0]));
    EXPECT_EQ(list.GetSocketEvents(pair.fd[0]), NLX_SOCKET_READABLE);
    ASSERT_EQ(read(pair.fd[0], &c, 1), 1);

    // The peer's closure reads as readable.
    pair.CloseOther();
    build();
    ASSERT_EQ(list.Wait(kLongWait), NLX_STATUS_OK);
    EXPECT_TRUE(list.IsSignalled(pair.fd[0]));
    EXPECT_EQ(list.GetSocketEvents(pair.fd[0]) & NLX_SOCKET_READABLE, NLX_SOCKET_READABLE);
}

TEST_F(SelectEventTest, WritableSocket) {
    SocketPair pair;
    NLX_SelectEventList list;
    ASSERT_EQ(list.AddSocket(pair.fd[0], NLX_SELECT_READ | NLX_SELECT_WRITE | NLX_SELECT_ERRORS),
              NLX_STATUS_OK);
    EXPECT_EQ(list.GetState(0), NLX_SelectEventList::kSocket | NLX_SelectEventList::kReportErrors);
    ASSERT_EQ(list.Wait(kNoWait), NLX_STATUS_OK);
    EXPECT_EQ(list.GetSocketEvents(pair.fd[0]), NLX_SOCKET_WRITABLE);
}

TEST_F(SelectEventTest, WaitEndsWhenTheTestClockPassesItsTimeOut) {
    NLX_TestClock clock;
    NLX_SelectEvent event;
    ASSERT_EQ(event.Create(), NLX_STATUS_OK);
    auto waited = std::async(std::launch::async, [&] {
        NLX_SelectEventList list;
        list.AddHandle(event.GetHandle(), 1);
        return list.Wait({30, 0});
    });
    ASSERT_TRUE(ClockWaitersReach(1));
    clock.Advance(29999);
    EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    clock.Advance(1);
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(waited.get(), NLX_STATUS_TIME_OUT);
}

}  // namespace
