/*
 * Tests a panel that shows either the program's log or a camera's operations log as lines of text.
 * Program entries go from NLX_LOG into the log and reach the view when the panel's drain timer is
 * due, which Drain() brings about by advancing the test clock and pumping events. AppendText puts
 * lines into the view directly, without the log. Commands go through the panel's command handler,
 * once to ask for their state and once to run them. Device tests load a hand-built log image into
 * an open camera and, for a read under way, fire the transfer events themselves.
 */
#include "quendrel/uiframework/LogDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/Buffer.h"
#include "core/DeviceOperationsLog.h"
#include "core/UserTexts.h"
#include "platform/ui/Menus.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "quendrel/uiframework/ComponentModelViewDialog.h"
#include "uiframework/PanelTest.h"

namespace {

using Log = NLX_LogDialog;

// Binary mode keeps carriage returns as written, so tests can compare exact bytes. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A device's operations-log image as the device delivers it: a ring area
// whose records hold the type, tick, time and text.
std::unique_ptr<NLX_BufferRam> DeviceLogImage(const std::vector<std::string>& texts) {
    // Records start at offset 22 and take 20 bytes plus their text, so all of them must fit into
    // these 1024 bytes.
    std::vector<uint8_t> bytes(1024, 0xFF);
    // Writes a 32-bit word low byte first, one byte at a time, so it works at unaligned offsets
    // such as 6 and 22 and on any host byte order.
    auto put = [&bytes](size_t at, uint32_t word) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
    };
    uint32_t end = 22;
    // Raised by 250 before each use: the first record gets 5250, the second 5500. The panel shows
    // them relative to the first, as 0 and 250.
    uint32_t tick = 5000;
    for (const std::string& text : texts) {
        // Every record carries the same time, which the device log test expects to read as
        // 2024/02/29 13:14:15.678.
        const uint8_t time[8] = {0x02, 0xA6, 15, 14, 13, 29, 0x72, 0xE8};
        put(end, NLX_LOG_SYSTEM);
        put(end + 4, tick += 250);
        std::memcpy(&bytes[end + 8], time, 8);
        put(end + 16, static_cast<uint32_t>(text.size()));
        std::memcpy(&bytes[end + 20], text.data(), text.size());
        // For "Booted" and "Kamera ready" the end moves from 22 to 48 and then to 80.
        end += 20 + static_cast<uint32_t>(text.size());
    }
    // The header comes last because the end offset is known only after the records. The word at 6
    // holds the offset of the first record, the word at 10 the offset just past the last.
    put(0, 1);
    bytes[4] = 7;
    bytes[5] = 0;
    put(6, 22);
    put(10, end);
    auto buffer = std::make_unique<NLX_BufferRam>();
    auto count = static_cast<uint32_t>(bytes.size());
    EXPECT_EQ(buffer->Write(bytes.data(), count), NLX_STATUS_OK);
    // Load must read the image from its first byte.
    buffer->RewindRead();
    return buffer;
}

class LogDialogTest : public nlx_test::PanelTest {
  protected:
    LogDialogTest() { log.SetOptions(NLX_LOG_OPTION_MEMORY_LIST, false); }

    Log* Make(bool withToolBar = true) {
        Log* panel = MakePanel<Log>(withToolBar);
        panel->resize(400, 300);
        return panel;
    }
    // The drain timer is due.
    void Drain() {
        // The clock has to move before the pump, or the pump would find the timer not yet due. No
        // real time passes, but the ticks of later entries move on too.
        clock.Advance(Log::kDrainDelay);
        nlx_test::Pump();
    }
    static std::vector<std::wstring> Lines(const Log& panel) {
        std::vector<std::wstring> lines;
        // An empty QTextDocument still has one block, which would otherwise count as one empty
        // line.
        if (panel.GetView()->document()->isEmpty())
            return lines;
        for (QTextBlock b = panel.GetView()->document()->begin(); b.isValid(); b = b.next())
            lines.push_back(b.text().toStdWString());
        return lines;
    }
    // Counts lines that contain the fragment; several hits in one line count once.
    static size_t CountOf(const Log& panel, const std::wstring& fragment) {
        size_t count = 0;
        for (const std::wstring& line : Lines(panel))
            if (line.find(fragment) != std::wstring::npos)
                ++count;
        return count;
    }
    static std::wstring Text(const Log& panel) {
        return panel.GetView()->toPlainText().toStdWString();
    }
    // Passing an update object asks for the command's state, whereas Run passes null to execute
    // it. The state may stay unset, so callers use value_or with the opposite of what they expect,
    // which makes an unset state fail the test.
    static ui::CommandUpdate Update(Log& panel, int id) {
        ui::CommandUpdate update(id);
        panel.Commands().OnCmdMsg(id, &update);
        return update;
    }
    static void Run(Log& panel, int id) { panel.Commands().OnCmdMsg(id, nullptr); }
    // Selects the lines from..to (whole lines) of the view.
    static void SelectLines(Log& panel, int from, int to) {
        QTextDocument* document = panel.GetView()->document();
        QTextCursor cursor(document);
        cursor.setPosition(document->findBlockByNumber(from).position());
        const QTextBlock last = document->findBlockByNumber(to);
        // A block's length includes its separator, so one is taken off to end the selection after
        // the last visible character.
        cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        panel.GetView()->setTextCursor(cursor);
    }
    std::wstring Path(const char* name) const {
        // Each byte is widened on its own, which suits ASCII paths only.
        const std::string path = (data.Path() / name).string();
        return std::wstring(path.begin(), path.end());
    }
};

TEST_F(LogDialogTest, TheViewIsAReadOnlyFixedPitchTextWithTheToolBarAboveIt) {
    Log* panel = Make();
    EXPECT_TRUE(panel->GetView()->isReadOnly());
    // Whatever fixed-pitch face fontconfig gives for it.
    EXPECT_EQ(panel->GetView()->font().family(), QStringLiteral("Courier New"));
    EXPECT_TRUE(QFontInfo(panel->GetView()->font()).fixedPitch());
    ASSERT_NE(panel->GetToolBar(), nullptr);
    EXPECT_EQ(panel->GetToolBar()->geometry().top(), 0);
    EXPECT_EQ(panel->GetView()->geometry().top(), panel->GetToolBar()->height());
    // QRect::bottom() is the last row inside the rectangle, hence height minus one.
    EXPECT_EQ(panel->GetView()->geometry().bottom(), panel->height() - 1);
    QAction* mode = panel->GetToolBar()->Button(Log::kShowRecentLog);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->text(), QStringLiteral("Device Log (Recent)"));
    EXPECT_NE(panel->GetToolBar()->Button(Log::kSaveDisplayed), nullptr);
    EXPECT_NE(panel->GetToolBar()->Button(Log::kRefresh), nullptr);
}

TEST_F(LogDialogTest, BurstsKeepTheNewestLinesUpToTheLimit) {
    Log* panel = Make();
    int n = 0;
    for (int burst = 0; burst < 30; ++burst) {
        // Thirty bursts of 100 number the entries 0 to 2999. With 2048 lines kept, the oldest one
        // left is 3000 - 2048 = 952.
        for (int i = 0; i < 100; ++i) NLX_LOG(NLX_LOG_INFO, L"Burst entry %d", n++);
        Drain();
    }
    const std::vector<std::wstring> lines = Lines(*panel);
    ASSERT_EQ(lines.size(), static_cast<size_t>(Log::kMaxLines));
    EXPECT_NE(lines.back().find(L"Burst entry 2999"), std::wstring::npos);
    EXPECT_NE(lines.front().find(L"Burst entry 952"), std::wstring::npos);
}

TEST_F(LogDialogTest, TheViewFollowsFromTheEndAndKeepsASelectionWhereItIs) {
    Log* panel = Make();
    for (int i = 0; i < 200; ++i) NLX_LOG(NLX_LOG_INFO, L"Line %d", i);
    Drain();
    QScrollBar* bar = panel->GetView()->verticalScrollBar();
    // Without something to scroll, the checks on following the end would pass trivially.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    for (int i = 0; i < 50; ++i) NLX_LOG(NLX_LOG_INFO, L"More %d", i);
    Drain();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(panel->GetView()->textCursor().blockNumber(),
              panel->GetView()->document()->blockCount() - 1);

    SelectLines(*panel, 20, 21);
    const QString selected = panel->GetView()->textCursor().selectedText();
    // With a selection away from the end and the view scrolled to 10, new lines must move neither.
    bar->setValue(10);
    for (int i = 0; i < 50; ++i) NLX_LOG(NLX_LOG_INFO, L"Later %d", i);
    Drain();
    EXPECT_EQ(panel->GetView()->textCursor().selectedText(), selected);
    EXPECT_EQ(bar->value(), 10);
    EXPECT_LT(bar->value(), bar->maximum());
}

TEST_F(LogDialogTest, AFullViewDeletesTheOldestLinesAndKeepsTheSelectedText) {
    Log* panel = Make();
    std::wstring text;
    for (int i = 0; i < 2045; ++i) text += NLX_Format(L"%sold %d", i ? L"\n" : L"", i);
    // The second argument is the number of lines in the text. 2045 and then 10 more make 2055,
    // seven over the limit of 2048, so "old 0" to "old 6" go and "old 7" becomes the first line.
    panel->AppendText(text, 2045);
    // This line moves up by seven when the oldest are deleted; the selection has to move with its
    // text, not stay at its position.
    SelectLines(*panel, 100, 100);
    panel->AppendText(L"new 0\nnew 1\nnew 2\nnew 3\nnew 4\nnew 5\nnew 6\nnew 7\nnew 8\nnew 9", 10);
    const std::vector<std::wstring> lines = Lines(*panel);
    ASSERT_EQ(lines.size(), 2048u);
    EXPECT_EQ(lines.front(), L"old 7");
    EXPECT_EQ(lines.back(), L"new 9");
    EXPECT_EQ(panel->GetView()->textCursor().selectedText(), QStringLiteral("old 100"));
}

TEST_F(LogDialogTest, ARebuildStartsTheTickColumnAtZeroAndShowsEveryEntryOnce) {
    Log* panel = Make();
    // Puts the first entry at a later tick, so that a 0 in its column can only come from counting
    // relative to it.
    clock.Advance(1234);
    NLX_LOG(NLX_LOG_INFO, L"First after a pause");
    clock.Advance(20);
    NLX_LOG(NLX_LOG_INFO, L"Second");
    // Entries still waiting for the timer when the rebuild reads the log.
    for (int i = 0; i < 5; ++i) NLX_LOG(NLX_LOG_INFO, L"Pending %d", i);
    // Changing the option makes the panel rebuild its text from the log, which already holds the
    // pending entries. The later drain must not add them a second time.
    log.SetOptions(NLX_LOG_OPTION_SHOW_FILE_LINE, true);
    nlx_test::Pump();
    const std::vector<std::wstring> lines = Lines(*panel);
    ASSERT_FALSE(lines.empty());
    // The tick is right-aligned in eight characters and followed by a space.
    EXPECT_EQ(lines.front().substr(0, 9), L"       0 ");
    Drain();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(CountOf(*panel, NLX_Format(L"Pending %d", i)), 1u) << i;
    // With the source option each line of an entry with a source names it.
    bool found = false;
    for (const std::wstring& line : Lines(*panel))
        if (line.find(L"Second") != std::wstring::npos) {
            found = true;
            // The match stops at the bracket because the source line number behind it changes
            // whenever this file is edited.
            EXPECT_NE(line.find(L"      20 Info         LogDialog_test.cpp("), std::wstring::npos)
                << nlx_test::Narrow(line);
        }
    EXPECT_TRUE(found);
}

TEST_F(LogDialogTest, TheTimeColumnShowsLocalTimeWithMilliseconds) {
    Log* panel = Make();
    log.SetOptions(NLX_LOG_OPTION_SHOW_TIME_OF_DAY, true);
    nlx_test::Pump();
    NLX_LOG(NLX_LOG_EVENT, L"Timed");
    Drain();
    const std::vector<std::wstring> lines = Lines(*panel);
    ASSERT_FALSE(lines.empty());
    const std::wstring& last = lines.back();
    // The test clock starts at 2026/01/01 00:00:00 UTC, local = UTC.
    EXPECT_EQ(last.substr(0, 11), L"2026/01/01 ");
    // The date and its space take 11 characters and the time of day 8, which puts the decimal
    // point at index 19.
    EXPECT_EQ(last[19], L'.');
    EXPECT_NE(last.find(L" Event        Timed"), std::wstring::npos) << nlx_test::Narrow(last);
}

TEST_F(LogDialogTest, ClearingTheLogEmptiesEveryLogPanel) {
    Log* first = Make();
    Log* second = Make(false);
    NLX_LOG(NLX_LOG_INFO, L"Something");
    Drain();
    ASSERT_EQ(CountOf(*first, L"Something"), 1u);
    ASSERT_EQ(CountOf(*second, L"Something"), 1u);
    EXPECT_TRUE(Update(*first, Log::kClear).enabled.value_or(false));
    // The command runs on one panel only; the other must empty because the shared log was cleared.
    Run(*first, Log::kClear);
    nlx_test::Pump();
    EXPECT_EQ(log.GetEntryCount(), 0u);
    EXPECT_TRUE(Lines(*first).empty());
    EXPECT_TRUE(Lines(*second).empty());
    // Saving and copying have nothing to work on in an empty view.
    EXPECT_FALSE(Update(*first, Log::kSaveDisplayed).enabled.value_or(true));
    EXPECT_FALSE(Update(*first, Log::kCopy).enabled.value_or(true));
}

TEST_F(LogDialogTest, TheManagersVariantHasNoToolBarAndFollowsTheProgramLog) {
    Log* panel = Make(false);
    EXPECT_EQ(panel->GetToolBar(), nullptr);
    EXPECT_EQ(panel->GetView()->geometry().top(), 0);
    NLX_LOG(NLX_LOG_INFO, L"Manager entry");
    Drain();
    EXPECT_EQ(CountOf(*panel, L"Manager entry"), 1u);
}

TEST_F(LogDialogTest, TheModeButtonsFollowTheDevicesFeatures) {
    Log* panel = Make();
    EXPECT_FALSE(Update(*panel, Log::kShowRecentLog).enabled.value_or(true));
    EXPECT_EQ(Update(*panel, Log::kShowProgramLog).check, 1);
    // Feature 41 enables the persistent log and feature 40 the recent one. Setting 40 later takes
    // effect without opening the camera again.
    nlx_test::ShellCamera* camera = OpenCamera({41});
    EXPECT_FALSE(Update(*panel, Log::kShowRecentLog).enabled.value_or(true));
    EXPECT_TRUE(Update(*panel, Log::kShowPersistentLog).enabled.value_or(false));
    // The tool bar keeps its own button states and takes them over from the panel here.
    panel->GetToolBar()->UpdateFromPanel();
    EXPECT_FALSE(panel->GetToolBar()->Button(Log::kShowRecentLog)->isEnabled());
    camera->SetFeature(40, true);
    EXPECT_TRUE(Update(*panel, Log::kShowRecentLog).enabled.value_or(false));
    EXPECT_TRUE(Update(*panel, Log::kRefresh).enabled.value_or(false));
}

TEST_F(LogDialogTest, DeviceLogsShowTheirEntriesOrWhyThereAreNone) {
    Log* panel = Make();
    nlx_test::ShellCamera* camera = OpenCamera({40, 41});
    NLX_DeviceOperationsLog* stored = camera->GetOperationsLog();
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Load(*DeviceLogImage({"Booted", "Kamera ready"})), NLX_STATUS_OK);
    // Marks the loaded entries as the persistent log. Recent mode therefore offers a refresh
    // instead of showing them.
    stored->SetLogType(Log::kPersistentLog);

    Run(*panel, Log::kShowRecentLog);
    EXPECT_EQ(panel->GetMode(), Log::kRecentLog);
    EXPECT_EQ(Text(*panel), L"Click Refresh Log to read the log from the device");
    EXPECT_EQ(Update(*panel, Log::kShowRecentLog).check, 1);

    Run(*panel, Log::kShowPersistentLog);
    const std::vector<std::wstring> lines = Lines(*panel);
    ASSERT_EQ(lines.size(), 2u);
    // The device's time as it is without a valid zone, the first tick 0.
    EXPECT_EQ(lines[0], L"2024/02/29 13:14:15.678       0 System       Booted");
    EXPECT_EQ(lines[1], L"2024/02/29 13:14:15.678     250 System       Kamera ready");

    stored->Clear();
    // The log is empty but its type now matches the mode, so the panel calls it blank instead of
    // asking for a refresh.
    stored->SetLogType(Log::kRecentLog);
    Run(*panel, Log::kShowRecentLog);
    EXPECT_EQ(Text(*panel), L"The device operations log is blank");

    // Clear in a device mode clears the device's log.
    ASSERT_EQ(stored->Load(*DeviceLogImage({"One"})), NLX_STATUS_OK);
    stored->SetLogType(Log::kRecentLog);
    Run(*panel, Log::kClear);
    EXPECT_EQ(stored->GetCount(), 0u);

    Run(*panel, Log::kShowProgramLog);
    EXPECT_EQ(panel->GetMode(), Log::kProgramLog);
}

TEST_F(LogDialogTest, ADeviceLogReadShowsItsProgressAndThenTheLogItRead) {
    log.ExpectErrors();  // the kinds that the attach does not find trace
    nlx_test::ShellCamera* camera = OpenCamera({40});
    // A read under way whose panel went: the new panel takes it back.
    NLX_DeviceReservation owner = 0;
    // Reserving, registering the transfer and suspending must all come before the panel is made,
    // since it takes over the suspended read when it opens.
    ASSERT_EQ(model->ReserveDevice(camera, NLX_TRANSFER_KIND_DEVICE_LOG, 0, owner), NLX_STATUS_OK);
    ASSERT_EQ(model->SetFileTransfer(camera, 0, 2, 0, 0), NLX_STATUS_OK);
    ASSERT_EQ(model->SuspendDevice(camera, owner), NLX_STATUS_OK);
    Log* panel = Make();
    ASSERT_NE(panel->GetReservation(), 0u);
    // A second read cannot be started while one is under way.
    EXPECT_FALSE(Update(*panel, Log::kRefresh).enabled.value_or(true));
    Run(*panel, Log::kShowRecentLog);

    // 3723400 milliseconds are 1 hour, 2 minutes and 3.4 seconds, shown as 01:02:03 with the
    // fraction dropped; 37 is the percentage.
    NLX_ModelCameraFileStateEvent running(model.get(), camera, NLX_STATUS_OK, 1, 3723400, 37);
    model->GetFileEventSource().Fire(running, nullptr);
    const std::wstring expected =
        NLX_FileStateText(1) + L": 37% - 01:02:03 (" + NLX_GetStatusText(NLX_STATUS_OK) + L")";
    EXPECT_EQ(Text(*panel), expected);
    EXPECT_EQ(panel->GetStatusText(), expected);

    // The log must be filled and typed before the finished event, because the panel shows its
    // contents in response to that event.
    ASSERT_EQ(camera->GetOperationsLog()->Load(*DeviceLogImage({"Read from the device"})),
              NLX_STATUS_OK);
    camera->GetOperationsLog()->SetLogType(Log::kRecentLog);
    NLX_ModelCameraFileStateEvent finished(model.get(), camera, NLX_STATUS_OK,
                                           NLX_TRANSFER_STATE_FINISHED, 0, 100);
    model->GetFileEventSource().Fire(finished, nullptr);
    EXPECT_EQ(panel->GetReservation(), 0u);
    // Finishing has to free the device in the controller as well as clear the panel's own
    // reservation.
    EXPECT_FALSE(controller.IsDeviceReserved(camera, false));
    EXPECT_EQ(CountOf(*panel, L"Read from the device"), 1u);
}

TEST_F(LogDialogTest, CopyPutsCarriageReturnLineFeedsOnTheClipboard) {
    Log* panel = Make();
    panel->AppendText(L"alpha\nbeta\ngamma", 3);
    EXPECT_FALSE(Update(*panel, Log::kCopy).enabled.value_or(true));
    SelectLines(*panel, 0, 1);
    EXPECT_TRUE(Update(*panel, Log::kCopy).enabled.value_or(false));
    Run(*panel, Log::kCopy);
    // Qt separates selected paragraphs with U+2029, so the copy has to turn that into CR LF. The
    // selection ends before the break after "beta", so none follows it.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("alpha\r\nbeta"));
}

TEST_F(LogDialogTest, TheKeyboardContextMenuOpensAtFiveFiveAndItsCopyReachesThePanel) {
    Log* panel = Make();
    panel->AppendText(L"first\nsecond", 2);
    SelectLines(*panel, 1, 1);
    QPoint shownAt;
    std::vector<QString> offered;
    // The event sent below returns only after the menu has closed, so the timer is started first
    // and works the menu from inside the menu's own event loop.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup == nullptr)
            return;
        poll->stop();
        // Deletion is deferred because this code runs inside the timer's own signal.
        poll->deleteLater();
        shownAt = popup->pos();
        for (QAction* action : popup->actions())
            if (!action->isSeparator())
                offered.push_back(ui::MenuItemText(*action));
        // Down selects the first item, Copy, and Return triggers it; the clipboard check at the
        // end shows that it reached the panel.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    poll->start(5);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0),
                          panel->GetView()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(panel->GetView(), &key);
    EXPECT_EQ(shownAt, panel->GetView()->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(offered, (std::vector<QString>{"&Copy", "C&lear", "Select &All", "&Help..."}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
}

TEST_F(LogDialogTest, SaveDisplayedWritesUtf8WithCarriageReturnLineFeeds) {
    Log* panel = Make();
    panel->AppendText(L"Kamera S\u00fcd\nzweite Zeile", 2);
    // The answer has to be in place before the command opens the file dialog.
    files.Choose(Path("displayed.txt"));
    Run(*panel, Log::kSaveDisplayed);
    ASSERT_EQ(files.Shown().size(), 1u);
    const ui::FileDialogRequest& request = files.Shown()[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.fileName, L"_KVXQuendrelLogDisplay");
    EXPECT_EQ(request.filter, L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(request.defaultExtension, L"txt");
    // The u-umlaut takes two bytes in UTF-8. The literal is split because a "d" right after \xBC
    // would be read as another hex digit.
    EXPECT_EQ(ReadFile((data.Path() / "displayed.txt").string()),
              "Kamera S\xC3\xBC"
              "d\r\nzweite Zeile");
}

TEST_F(LogDialogTest, SaveMemoryWritesTheTextLogLinesOrShowsWhyItCannot) {
    Log* panel = Make();
    NLX_LOG(NLX_LOG_INFO, L"Remembered entry");
    ASSERT_TRUE(Update(*panel, Log::kSaveMemory).enabled.value_or(false));
    files.Choose(Path("memory.txt"));
    Run(*panel, Log::kSaveMemory);
    ASSERT_EQ(files.Shown().size(), 1u);
    EXPECT_EQ(files.Shown()[0].fileName, L"_KVXQuendrelLogMemory");
    const std::string written = ReadFile((data.Path() / "memory.txt").string());
    EXPECT_NE(written.find("Remembered entry\r\n"), std::string::npos) << written;
    EXPECT_TRUE(boxes.Shown().empty());

    log.ExpectErrors();
    // The folder does not exist, so the file cannot be opened. The message box must give both the
    // general text and the status text for the cause.
    files.Choose(Path("missing/folder/memory.txt"));
    Run(*panel, Log::kSaveMemory);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(L"An error occurred while saving the file"),
              std::wstring::npos);
    EXPECT_NE(boxes.Shown()[0].text.find(NLX_GetStatusText(NLX_STATUS_FILE_OPEN_FAILED)),
              std::wstring::npos);
}

TEST_F(LogDialogTest, PrintingDrawsTheVisibleTextFromTheInset) {
    Log* panel = Make();
    panel->AppendText(L"WWWWWWWWWWWWWWWW", 1);
    QImage page(panel->size(), QImage::Format_RGB32);
    // Red differs from the view's background, so a pixel that the printing leaves untouched fails
    // the check of the inset.
    page.fill(Qt::red);
    QPainter painter(&page);
    ASSERT_TRUE(panel->PrintClient(painter));
    painter.end();
    // The printed text starts below the tool bar, at the view's own position.
    const int top = panel->GetView()->geometry().top();
    const QRgb ground = panel->GetView()->palette().color(QPalette::Base).rgb();
    bool inked = false;
    for (int y = top; y < top + 20; ++y) {
        // The first 15 columns must be plain background; ink may begin at column 15.
        for (int x = 0; x < 15; ++x) ASSERT_EQ(page.pixel(x, y), ground) << x << "," << y;
        for (int x = 15; x < 100; ++x) inked = inked || page.pixel(x, y) != ground;
    }
    EXPECT_TRUE(inked);
}

TEST_F(LogDialogTest, TheRegistryMakesTheLogPanelUnderItsName) {
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_Log");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 129);
    ui::Window window(&host);
    std::unique_ptr<NLX_Component> component;
    ASSERT_EQ(entry->create({&window, 3, L"Dialog_Log", 129, 1, 2, 50, 100}, component),
              NLX_STATUS_OK);
    // The static cast relies on the registry entry making a dialog component; the dynamic cast
    // then checks the real type of the panel inside.
    auto* made = static_cast<NLX_ComponentModelViewDialog*>(component.get());
    EXPECT_NE(dynamic_cast<NLX_LogDialog*>(made->GetPanel()), nullptr);
    // Destroyed while its parent window still exists.
    component->Destroy();
}

}  // namespace
