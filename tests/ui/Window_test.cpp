/*
 * Records what a window subclass's handlers receive and checks when timers fire and application
 * messages arrive. With a test clock, a test steps the time by hand and then pumps, because the
 * pump is what delivers a due timer; one test runs on the system clock instead. The message test
 * contrasts a post, which waits for the pump, with a send, which returns the handler's result.
 */
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Clock.h"
#include "support/gui/GuiTest.h"

namespace {

class TimedWindow : public ui::Window {
  public:
    std::vector<uintptr_t> fired;
    std::vector<std::pair<uint32_t, bool>> messages;  // message, flag seen
    bool flag = false;

  protected:
    void OnTimer(uintptr_t id) override { fired.push_back(id); }
    intptr_t OnAppMessage(uint32_t message, intptr_t wParam, intptr_t) override {
        if (message == ui::kAppMessage + 2) {
            // Posts and then sets the flag: the message comes after.
            PostAppMessage(ui::kAppMessage + 1);
            flag = true;
            return 0;
        }
        messages.push_back({message, flag});
        // Doubling wParam lets a sender recognise this handler's own result: 21 sent comes back as
        // 42.
        return wParam * 2;
    }
};

TEST(WindowTimers, FireWhenDueOnTheTestClock) {
    NLX_TestClock clock;
    TimedWindow window;
    window.SetTimer(3, 500);
    // One short of the period of 500, so the next step of 1 tests the exact due time.
    clock.Advance(499);
    nlx_test::Pump();
    EXPECT_TRUE(window.fired.empty());
    clock.Advance(1);
    nlx_test::Pump();
    EXPECT_EQ(window.fired, std::vector<uintptr_t>{3});
    // Late by two periods: once, and the next period counts from now.
    clock.Advance(1000);
    nlx_test::Pump();
    EXPECT_EQ(window.fired.size(), 2u);
    // The late timer fired at 1500, so the next is due at 2000; this stops at 1999.
    clock.Advance(499);
    nlx_test::Pump();
    EXPECT_EQ(window.fired.size(), 2u);
    EXPECT_TRUE(window.KillTimer(3));
    EXPECT_FALSE(window.KillTimer(3));
    clock.Advance(5000);
    nlx_test::Pump();
    EXPECT_EQ(window.fired.size(), 2u);
}

TEST(WindowTimers, SettingAnIdAgainKeepsOneTimerWithTheNewPeriod) {
    NLX_TestClock clock;
    TimedWindow window;
    window.SetTimer(1, 100);
    window.SetTimer(2, 150);
    clock.Advance(60);
    window.SetTimer(1, 200);
    // The clock is now at 200. Timer 2 was due at 150, while timer 1, set again at 60, is due at
    // 260 and no longer at 100.
    clock.Advance(140);
    nlx_test::Pump();
    EXPECT_EQ(window.fired, std::vector<uintptr_t>{2});
    clock.Advance(60);
    nlx_test::Pump();
    EXPECT_EQ(window.fired, (std::vector<uintptr_t>{2, 1}));
}

TEST(WindowTimers, ADestroyedWindowsTimersGo) {
    NLX_TestClock clock;
    {
        TimedWindow window;
        window.SetTimer(1, 10);
        EXPECT_TRUE(ui::HasTimer(&window, 1));
    }
    clock.Advance(20);
    nlx_test::Pump();  // nothing fires into the gone window
}

TEST(WindowTimers, RunOnTheSystemClock) {
    TimedWindow window;
    window.SetTimer(7, 1);
    // Two firings are awaited, as one would not show that the timer repeats.
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return window.fired.size() >= 2; }));
    window.KillTimer(7);
}

TEST(WindowMessages, PostedAfterTheHandlerReturnsSentAtOnce) {
    TimedWindow window;
    window.PostAppMessage(ui::kAppMessage + 2);
    EXPECT_TRUE(window.messages.empty());
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !window.messages.empty(); }));
    EXPECT_EQ(window.messages,
              (std::vector<std::pair<uint32_t, bool>>{{ui::kAppMessage + 1, true}}));
    EXPECT_EQ(window.SendAppMessage(ui::kAppMessage + 1, 21), 42);
}

}  // namespace
