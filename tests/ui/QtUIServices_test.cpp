/*
 * Checks the Qt side of the UI services, mostly for calls made on a worker thread whose effect
 * belongs on the GUI thread. The tests themselves run on the GUI thread, so such work is done only
 * while they pump events or wait in a way that does. A worker that needs an answer must therefore
 * not be joined before the pumping. Calls that return without the GUI thread, such as posting
 * tasks or starting timers, are made from workers that are joined at once. The last tests cover
 * clipboard text, theme colours and the screen list.
 */
#include "platform/ui/QtUIServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "core/Clipboard.h"
#include "core/Clock.h"
#include "core/Task.h"
#include "core/UIThread.h"
#include "platform/ui/MessageBox.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"

namespace {

// Shared by all tasks of one test, which hold it by reference, so it must outlive them, including
// those that are released without running.
struct TaskRecord {
    // Has no lock: tasks are expected to append on the GUI thread, the same one that reads it in
    // the tests.
    std::vector<int> ran;
    std::atomic<int> released{0};
    std::atomic<int> offThread{0};
};

class RecordingTask : public NLX_Task {
  public:
    RecordingTask(TaskRecord& record, int number) : m_record(record), m_number(number) {}
    // Counts a release whether or not the task ran, so a leak shows as too few and a double delete
    // as too many.
    ~RecordingTask() override { m_record.released++; }
    NLX_Status Run() override {
        // Counted instead of checked here, so that the test reports it once after all tasks are
        // done.
        if (!NLX_GetUIServices()->IsUIThread())
            m_record.offThread++;
        m_record.ran.push_back(m_number);
        return NLX_STATUS_OK;
    }

  private:
    TaskRecord& m_record;
    int m_number;
};

class UIThreadOnQt : public nlx_test::LogTest {
  protected:
    void SetUp() override { ASSERT_EQ(ui.Initialize(), NLX_STATUS_OK); }
    void TearDown() override { ui.Shutdown(); }
    // One instance serves the whole process, which is why every test starts it and shuts it down
    // again.
    NLX_UIThread& ui = NLX_UIThread::Instance();
};

TEST_F(UIThreadOnQt, TasksFromAWorkerRunOnTheGuiThreadInPostingOrder) {
    TaskRecord record;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) ui.PostTask(new RecordingTask(record, i));
    });
    // The worker finishes while the GUI thread is blocked here, so posting must not wait for a
    // task to run.
    worker.join();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return record.ran.size() == 1000; }));
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(record.ran[i], i);
    EXPECT_EQ(record.offThread.load(), 0);
    EXPECT_EQ(record.released.load(), 1000);
}

TEST_F(UIThreadOnQt, PurgeReleasesQueuedTasksUnrunOnce) {
    TaskRecord record;
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) ui.PostTask(new RecordingTask(record, i));
    });
    worker.join();
    // With the worker joined, all 50 tasks are queued and none can arrive after the purge.
    EXPECT_EQ(ui.PurgeTasks(), NLX_STATUS_OK);
    EXPECT_EQ(record.released.load(), 50);
    // The posted events find the queue empty.
    nlx_test::Pump();
    EXPECT_TRUE(record.ran.empty());
    EXPECT_EQ(record.released.load(), 50);
}

TEST(QtUIServices, UndeliveredWorkIsReleasedWithTheServices) {
    auto owned = std::make_shared<int>(1);
    std::weak_ptr<int> watch = owned;
    {
        ui::QtUIServices inner;
        // The posted function holds its own reference to the number. It is never delivered,
        // because nothing pumps events before the services go.
        EXPECT_TRUE(inner.PostToUIThread([owned] {}));
        // From here the queued function is the sole owner, so the weak pointer tells whether it
        // still exists.
        owned.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

TEST(QtUIServices, AFileIsChosenOnTheGuiThreadForAWorker) {
    nlx_test::ScriptedFileDialogs dialogs;
    dialogs.Choose(L"/tmp/presets");
    dialogs.Choose(L"");
    // Runs the call on a thread of its own. The path is captured by reference and must live until
    // the future is ready.
    auto ask = [](bool save, std::wstring& path) {
        return std::async(std::launch::async, [save, &path] {
            return NLX_GetUIServices()->ChooseFile(save, L"txt", path);
        });
    };
    std::wstring chosen;
    std::future<bool> first = ask(true, chosen);
    // Waits while handling events, since the worker cannot go on until the GUI thread has served
    // its dialog. A plain get() here would leave both waiting for each other.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return first.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(first.get());
    // The chosen name had no extension, so the default one is added.
    EXPECT_EQ(chosen, L"/tmp/presets.txt");
    std::wstring none = L"kept";
    std::future<bool> second = ask(false, none);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_FALSE(second.get());
    // When nothing is chosen the call returns false and the caller's path is left as it was.
    EXPECT_EQ(none, L"kept");
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_TRUE(dialogs.Shown()[0].save);
    EXPECT_TRUE(dialogs.Shown()[0].overwritePrompt);
    EXPECT_FALSE(dialogs.Shown()[1].save);
    EXPECT_EQ(dialogs.Shown()[1].defaultExtension, L"txt");
}

// Counts its timers and where they ran.
class CountingTarget : public NLX_UITimerTarget {
  public:
    // Ignores the timer's id, so a target with several timers gets one total.
    void OnUITimer(uint32_t) override {
        ++fired;
        if (!NLX_GetUIServices()->IsUIThread())
            ++offThread;
    }
    std::atomic<int> fired{0};
    std::atomic<int> offThread{0};
};

ui::QtUIServices& Services() {
    return *static_cast<ui::QtUIServices*>(NLX_GetUIServices());
}

// Returns only after the worker has ended, so calls keep their order and the work may refer to the
// caller's locals. The GUI thread serves no events meanwhile, so the work must not need it.
void FromWorker(const std::function<void()>& work) {
    std::thread worker(work);
    worker.join();
}

TEST(QtUIServicesTimers, TimersFromAWorkerRunOnTheGuiThreadAndStopInCallOrder) {
    NLX_TestClock clock;
    CountingTarget target;
    // True comes back before the GUI thread has set any timer, since it is blocked in the join.
    FromWorker([&] { EXPECT_TRUE(Services().StartTimer(&target, 7, 100)); });
    nlx_test::Pump();  // its period counts from when the GUI thread takes it
    clock.Advance(100);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return target.fired == 1; }));
    EXPECT_EQ(target.offThread.load(), 0);

    // Due already, then stopped from a worker before the GUI thread comes to
    // it: it no longer fires.
    clock.Advance(100);
    // The first stop finds the timer and returns true, although the real one has yet to be stopped
    // on the GUI thread. The second finds none and returns false.
    FromWorker([&] { EXPECT_TRUE(Services().StopTimer(&target, 7)); });
    FromWorker([&] { EXPECT_FALSE(Services().StopTimer(&target, 7)); });
    nlx_test::Pump();
    clock.Advance(500);
    nlx_test::Pump();
    EXPECT_EQ(target.fired.load(), 1);

    // A worker's new period replaces the one the GUI thread set, even when
    // the old one fell due first.
    Services().StartTimer(&target, 7, 100);
    clock.Advance(100);
    FromWorker([&] { Services().StartTimer(&target, 7, 300); });
    nlx_test::Pump();
    // The old period of 100 ms was already over, but its timer was replaced before events were
    // handled, so the count stays at 1.
    EXPECT_EQ(target.fired.load(), 1);
    // The new period began at the pump above, so the full 300 ms are still to come.
    clock.Advance(300);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return target.fired == 2; }));
    Services().StopTimer(&target, 7);
}

TEST(QtUIServicesTimers, ATargetsForwarderGoesWithItsLastTimerOrWithTheTarget) {
    NLX_TestClock clock;
    // The services are shared by the whole process, so the counts are compared with what was there
    // before.
    const size_t before = Services().TimerTargetCount();
    {
        CountingTarget going;
        Services().StartTimer(&going, 1, 100);
        EXPECT_EQ(Services().TimerTargetCount(), before + 1);
    }
    // The target went out of scope with its timer running; its destruction alone must remove the
    // entry, or a later tick would reach a dead object.
    EXPECT_EQ(Services().TimerTargetCount(), before);
    CountingTarget target;
    Services().StartTimer(&target, 1, 100);
    Services().StartTimer(&target, 2, 100);
    EXPECT_TRUE(Services().StopTimer(&target, 1));
    // Both timers share one forwarder, which stays until the second is stopped too.
    EXPECT_EQ(Services().TimerTargetCount(), before + 1);
    EXPECT_TRUE(Services().StopTimer(&target, 2));
    EXPECT_EQ(Services().TimerTargetCount(), before);
    clock.Advance(100);
    nlx_test::Pump();
    EXPECT_EQ(target.fired.load(), 0);
}

TEST(QtUIServicesPointer, APointerHiddenFromAWorkerIsBlankedOnTheGuiThread) {
    int32_t count = 0;
    FromWorker([&] { count = Services().ShowPointer(false); });
    // The count is kept apart from the cursor: it is returned to the worker at once, while the
    // cursor itself changes when the GUI thread next handles events.
    EXPECT_EQ(count, -1);
    ASSERT_TRUE(nlx_test::PumpUntil([] { return QGuiApplication::overrideCursor() != nullptr; }));
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    FromWorker([&] { count = Services().ShowPointer(true); });
    // Each hide needs its own show; back at 0 the override cursor is taken away.
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(nlx_test::PumpUntil([] { return QGuiApplication::overrideCursor() == nullptr; }));
}

// Presses a key in the modal box once it shows.
void PressInModal(Qt::Key key) {
    // Must be called before the box is shown, because showing it blocks. The timer then fires
    // inside the box's own event loop, and the key is captured by value since this function has
    // long returned.
    QTimer::singleShot(0, [key] {
        nlx_test::PumpUntil([] { return QApplication::activeModalWidget() != nullptr; });
        QWidget* modal = QApplication::activeModalWidget();
        if (modal)
            QTest::keyClick(modal, key);
    });
}

TEST(QtMessageBoxes, YesNoWithSecondDefaultAnswersNoOnEnter) {
    std::unique_ptr<QMessageBox> box = ui::MakeMessageBox(
        L"Delete?", L"Camera", NLX_MB_YESNO | NLX_MB_ICONWARNING | NLX_MB_DEFBUTTON2, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    // Dropped first, so that the box opened below is the only one around when the key is pressed.
    box.reset();

    PressInModal(Qt::Key_Return);
    EXPECT_EQ(NLX_GetUIServices()->MessageBox(
                  L"Delete?", L"Camera", NLX_MB_YESNO | NLX_MB_ICONWARNING | NLX_MB_DEFBUTTON2),
              NLX_IDNO);
}

TEST(QtMessageBoxes, ButtonSetsDefaultsAndEscape) {
    struct Case {
        uint32_t style;
        // The answer when Enter presses the default button; DEFBUTTON2 with OK and Cancel gives
        // Cancel.
        int onEnter;
        int onEscape;  // 0: Escape does not close the box
    } cases[] = {
        {NLX_MB_OK, NLX_IDOK, NLX_IDOK},
        {NLX_MB_OKCANCEL | NLX_MB_DEFBUTTON2, NLX_IDCANCEL, NLX_IDCANCEL},
        {NLX_MB_ABORTRETRYIGNORE | NLX_MB_DEFBUTTON3, NLX_IDIGNORE, 0},
        {NLX_MB_YESNOCANCEL, NLX_IDYES, NLX_IDCANCEL},
        {NLX_MB_RETRYCANCEL, NLX_IDRETRY, NLX_IDCANCEL},
        // A default beyond the set falls back to the first button.
        {NLX_MB_YESNO | NLX_MB_DEFBUTTON4, NLX_IDYES, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        PressInModal(Qt::Key_Return);
        EXPECT_EQ(ui::GetMessageBoxes().Show(L"t", L"c", c.style), c.onEnter);
        // A second box is shown without blocking for the Escape check. Sets without Cancel, such
        // as Yes and No, stay open on Escape, and a blocking call would never return.
        std::unique_ptr<QMessageBox> box = ui::MakeMessageBox(L"t", L"c", c.style, nullptr);
        box->show();
        QTest::keyClick(box.get(), Qt::Key_Escape);
        if (c.onEscape == 0) {
            EXPECT_TRUE(box->isVisible());
        } else {
            EXPECT_FALSE(box->isVisible());
            EXPECT_EQ(ui::MessageBoxAnswer(*box), c.onEscape);
        }
    }
}

TEST(QtMessageBoxes, OutsideTextIsPlainText) {
    std::unique_ptr<QMessageBox> box =
        ui::MakeMessageBox(L"<img src=x>Cam <b>1</b>", L"c", NLX_MB_OK, nullptr);
    // Qt's default for labels guesses the format and would render these tags; device names and
    // other outside text must appear as written.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QStringLiteral("<img src=x>Cam <b>1</b>"));
}

TEST(QtMessageBoxes, AWorkerThreadsBoxIsShownOnTheGuiThread) {
    nlx_test::ScriptedMessageBoxes boxes;
    boxes.Answer(NLX_IDRETRY);
    // Zero stands for no answer yet, which works because NLX_IDRETRY is not zero.
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = NLX_GetUIServices()->MessageBox(L"Link lost", L"Cam", NLX_MB_RETRYCANCEL);
    });
    // The worker is blocked in its call until the GUI thread handles the request, so the pumping
    // has to come before the join.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return answer.load() != 0; }));
    worker.join();
    EXPECT_EQ(answer.load(), NLX_IDRETRY);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Link lost");
    EXPECT_EQ(boxes.Shown()[0].caption, L"Cam");
    EXPECT_EQ(boxes.Shown()[0].style, NLX_MB_RETRYCANCEL);
}

TEST(QtUIServices, ClipboardTextRoundTrips) {
    NLX_Clipboard clipboard;
    ASSERT_EQ(clipboard.Open(), NLX_STATUS_OK);
    ASSERT_EQ(clipboard.SetText(std::wstring(L"Kamera S\u00fcd \u2013 3")), NLX_STATUS_OK);
    std::wstring text;
    ASSERT_EQ(clipboard.GetText(text), NLX_STATUS_OK);
    EXPECT_EQ(text, L"Kamera S\u00fcd \u2013 3");
    std::string bytes;
    ASSERT_EQ(clipboard.GetTextUtf8(bytes), NLX_STATUS_OK);
    // The literal is split after \xbc because the following d is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(bytes,
              "Kamera S\xc3\xbc"
              "d \xe2\x80\x93 3");
}

TEST(QtUIServices, ThemeColorsComeFromThePaletteAsAbgr) {
    QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 120, 215));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(0x12, 0x34, 0x56));
    QApplication::setPalette(palette);
    // Alpha is the top byte and red the lowest: red 0, green 120 (0x78) and blue 215 (0xD7) give
    // 0xFFD77800.
    EXPECT_EQ(NLX_GetUIServices()->GetThemeColor(NLX_SYSCOLOR_HIGHLIGHT), 0xFFD77800u);
    EXPECT_EQ(NLX_GetUIServices()->GetThemeColor(NLX_SYSCOLOR_WINDOW), 0xFF563412u);
    QApplication::setPalette(saved);
}

// A video thread asks for the screens while the GUI thread, not serving its
// loop, waits for it (as a synchronous stop of a pipeline does).
TEST(QtUIServices, AnotherThreadGetsTheScreensWithoutTheGuiThread) {
    const std::vector<NLX_ScreenInfo> onGui = NLX_GetUIServices()->GetScreens();
    ASSERT_FALSE(onGui.empty());
    std::future<std::vector<NLX_ScreenInfo>> offGui =
        std::async(std::launch::async, [] { return NLX_GetUIServices()->GetScreens(); });
    // Waits without handling events. If the other thread needed the GUI thread for its answer, the
    // time would run out here.
    const bool answered = offGui.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(answered);
    // After a failed wait the events are handled after all, so that the thread can finish and
    // get() below does not hang the run.
    if (!answered) {
        nlx_test::PumpUntil(
            [&] { return offGui.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    }
    const std::vector<NLX_ScreenInfo> screens = offGui.get();
    ASSERT_EQ(screens.size(), onGui.size());
    EXPECT_EQ(screens[0].name, onGui[0].name);
    EXPECT_EQ(screens[0].Rect(), onGui[0].Rect());
    EXPECT_TRUE(screens[0].primary);
}

// Runs in a child process on two configured screens (see below).
TEST(ScreenListChild, DISABLED_HoldsTheConfiguredScreens) {
    std::vector<NLX_ScreenInfo> screens = NLX_GetUIServices()->GetScreens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].name, L"A");
    EXPECT_EQ(screens[0].Rect(), (NLX_Rect{0, 0, 1920, 1080}));
    EXPECT_TRUE(screens[0].primary);
    EXPECT_EQ(screens[1].name, L"B");
    EXPECT_EQ(screens[1].Rect(), (NLX_Rect{1920, 0, 3200, 1024}));
    // The offscreen platform reserves no strip, so the work area equals the screen.
    EXPECT_EQ(screens[1].workArea, screens[1].Rect());
    EXPECT_FALSE(screens[1].primary);
}

// Starts the child test above with two screens described in a file; an exit code other than 0
// prints the child's output.
TEST(QtUIServices, ScreenListHoldsEveryScreenWithNameAndRectangle) {
    nlx_test::TempFolder folder;
    std::string config = folder / "screens.json";
    std::ofstream(config) << R"({"screens": [
        {"name": "A", "x": 0, "y": 0, "width": 1920, "height": 1080},
        {"name": "B", "x": 1920, "y": 0, "width": 1280, "height": 1024}]})";
    std::string output;
    EXPECT_EQ(
        nlx_test::RunTestsInChild("ScreenListChild.*", "offscreen:configfile=" + config, output), 0)
        << output;
}

}  // namespace
