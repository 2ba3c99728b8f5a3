#include "platform/ui/Desktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "platform/ui/FileDialogs.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/QtString.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"

// Receives the URLs that QDesktopServices hands to the test.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public Q_SLOTS:
    // QDesktopServices calls this by its name, given as the string "Open", so it must remain a
    // slot and keep that name.
    void Open(const QUrl& url) { urls << url; }
};

namespace {

TEST(FileDialogs, FilterTextBecomesQtFilters) {
    // Labels and patterns alternate between bars. Several patterns are parted by ";" here but by
    // spaces in Qt, and "*.*" becomes "*", because Qt's "*.*" would demand a dot in the name.
    EXPECT_EQ(
        ui::ToQtFilters(L"Configurations (*.cfg)|*.cfg|Scripts (*.txt;*.scr)|*.txt;*.scr|"
                        L"All Files (*.*)|*.*||"),
        (QStringList{QStringLiteral("Configurations (*.cfg)"),
                     QStringLiteral("Scripts (*.txt *.scr)"), QStringLiteral("All Files (*)")}));
    // A label without its pattern in brackets gets it added.
    EXPECT_EQ(ui::ToQtFilters(L"Logs|*.log||"), QStringList{QStringLiteral("Logs (*.log)")});
    EXPECT_TRUE(ui::ToQtFilters(L"").isEmpty());
}

TEST(FileDialogs, DefaultExtensionOnlyForANameWithout) {
    EXPECT_EQ(ui::WithDefaultExtension(L"/tmp/setup", L"cfg"), L"/tmp/setup.cfg");
    EXPECT_EQ(ui::WithDefaultExtension(L"/tmp/setup.xml", L"cfg"), L"/tmp/setup.xml");
    // The dot belongs to the folder a.b, not to the file name, so the extension is still added.
    EXPECT_EQ(ui::WithDefaultExtension(L"/tmp/a.b/setup", L"cfg"), L"/tmp/a.b/setup.cfg");
    EXPECT_EQ(ui::WithDefaultExtension(L"/tmp/setup", L""), L"/tmp/setup");
}

TEST(FileDialogs, ATypedNameGetsTheDefaultExtension) {
    nlx_test::TempFolder folder;
    ui::FileDialogRequest request;
    request.save = true;
    request.title = L"Save Configuration";
    request.filter = L"Configurations (*.cfg)|*.cfg|All Files (*.*)|*.*||";
    request.defaultExtension = L"cfg";
    request.folder = ui::FromQString(QString::fromStdString(folder.Path().string()));
    QStringList shownFilters;
    // Run blocks until the dialog closes, so the answer is queued beforehand and runs from the
    // event loop. It captures locals by reference, which holds because Run returns after the
    // answer.
    QTimer::singleShot(0, [&] {
        nlx_test::PumpUntil([] { return QApplication::activeModalWidget() != nullptr; });
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownFilters = dialog->nameFilters();
        // The object name of the name field in Qt's own file dialog; a native dialog would have no
        // such child.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("setup"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_TRUE(ui::GetFileDialogs().Run(request));
    EXPECT_EQ(shownFilters.size(), 2);
    EXPECT_EQ(std::filesystem::path(request.fileName), folder.Path() / "setup.cfg");
    // The filter index counts from 1, so this is the first filter.
    EXPECT_EQ(request.filterIndex, 1);
}

TEST(FileDialogs, TheScriptedStandInRecordsAndAnswers) {
    nlx_test::ScriptedFileDialogs dialogs;
    dialogs.Choose(L"/data/layout");
    // An empty name cancels, so the second Run below returns false, yet both dialogs are recorded.
    dialogs.Choose(L"");
    ui::FileDialogRequest request;
    request.defaultExtension = L"xml";
    ASSERT_TRUE(ui::GetFileDialogs().Run(request));
    EXPECT_EQ(request.fileName, L"/data/layout.xml");
    EXPECT_FALSE(ui::GetFileDialogs().Run(request));
    EXPECT_EQ(dialogs.Shown().size(), 2u);
}

TEST(Desktop, AnOpenedFileReachesTheHandlerAsFileUrl) {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");
    // The space and the non-ASCII letter show that the path is turned into a URL and back without
    // loss.
    EXPECT_TRUE(ui::GetDesktop().OpenFile(L"/tmp/Kamera S\u00fcd.log"));
    // Unset before the checks, as the recorder dies with this test and an early return must not
    // leave the handler pointing to it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(QStringLiteral("/tmp/Kamera S\u00fcd.log")));
    EXPECT_EQ(recorder.urls[0].scheme(), QStringLiteral("file"));
}

TEST(Desktop, AProgramGetsItsArgumentsWithoutAShell) {
    nlx_test::TempFolder folder;
    std::wstring where = ui::FromQString(QString::fromStdString(folder.Path().string()));
    // The second string is a single argument. A shell would split it at ";" and make the files "a"
    // and "x"; passed on directly, it names one file "a; touch x".
    ASSERT_EQ(ui::GetDesktop().StartProgram({L"touch", L"a; touch x"}, where), NLX_STATUS_OK);
    EXPECT_TRUE(
        nlx_test::PumpUntil([&] { return std::filesystem::exists(folder.Path() / "a; touch x"); }));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "x"));
}

// Changes the working folder for its lifetime.
class InFolder {
  public:
    // The saved path is taken before the change. The working folder belongs to the whole process,
    // so relative paths elsewhere are affected too while this lives.
    explicit InFolder(const std::filesystem::path& folder)
        : m_saved(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_saved); }

  private:
    std::filesystem::path m_saved;
};

TEST(Desktop, ProgramsAreNeverLookedUpInTheWorkingFolder) {
    nlx_test::TempFolder here;
    nlx_test::TempFolder tools;
    // Both folders hold a runnable nlxtool, so the path found tells which one was chosen.
    for (const nlx_test::TempFolder* folder : {&here, &tools}) {
        std::string path = *folder / "nlxtool";
        std::ofstream(path) << "#!/bin/sh\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::wstring toolsPath = ui::FromQString(QString::fromStdString(tools.Path().string()));
    // Declared after the temporary folders and so destroyed before them: the process leaves the
    // folder before it is removed.
    InFolder inside(here.Path());
    // The empty entry, "." and the relative "bin" are passed over, although the first two would
    // mean the working folder; the absolute entry gives the hit.
    EXPECT_EQ(ui::FindProgram(L"nlxtool", L":.:bin:" + toolsPath), toolsPath + L"/nlxtool");
    EXPECT_EQ(ui::FindProgram(L"nlxtool", L"::."), L"");
    // A relative name with a slash is refused, even though the working folder has that file; an
    // absolute one is taken without a search path.
    EXPECT_EQ(ui::FindProgram(L"./nlxtool", toolsPath), L"");
    EXPECT_EQ(ui::FindProgram(toolsPath + L"/nlxtool", L""), toolsPath + L"/nlxtool");
    EXPECT_EQ(ui::GetDesktop().StartProgram({L"./nlxtool"}, L""), NLX_STATUS_INVALID_PARAMETER);
}

TEST(Desktop, WaitCursorNestsThroughTheStandIn) {
    nlx_test::ScriptedDesktop desktop;
    {
        // The two cursors overlap, so the depth reaches 2 and must fall back to 0 as they go out
        // of scope.
        ui::WaitCursor outer;
        ui::WaitCursor inner;
        EXPECT_EQ(desktop.waitDepth, 2);
    }
    EXPECT_EQ(desktop.waitDepth, 0);
    ui::GetDesktop().Beep();
    ui::GetDesktop().OpenUrl(L"https://example.invalid/help");
    EXPECT_EQ(desktop.beeps, 1);
    EXPECT_EQ(desktop.opened, std::vector<std::wstring>{L"https://example.invalid/help"});
}

TEST(KeyState, HeldBetweenPressAndReleaseAutorepeatIgnored) {
    ui::QtKeyState keys;
    QWidget widget;
    widget.show();
    QTest::keyPress(&widget, Qt::Key_Left);
    EXPECT_TRUE(ui::GetKeyState(ui::vk::kLeft) & ui::kKeyDown);
    // The toggle bit after the first press is kept for comparison; repeats must not flip it.
    int16_t toggled = ui::GetKeyState(ui::vk::kLeft) & ui::kKeyToggled;
    // X11 repeats a held key as release and press pairs.
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an automatic repeat, which tells it from a real
        // release.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&widget, &release);
        EXPECT_TRUE(ui::GetKeyState(ui::vk::kLeft) & ui::kKeyDown);
        QApplication::sendEvent(&widget, &press);
    }
    EXPECT_EQ(ui::GetKeyState(ui::vk::kLeft) & ui::kKeyToggled, toggled);
    QTest::keyRelease(&widget, Qt::Key_Left);
    // Compares the whole state: the down bit is gone and the toggle bit is as it was after the
    // press.
    EXPECT_EQ(ui::GetKeyState(ui::vk::kLeft), toggled);

    QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(ui::GetKeyState(ui::vk::kLeftButton) & ui::kKeyDown);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(ui::GetKeyState(ui::vk::kLeftButton) & ui::kKeyDown);

    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_A), 'A');
    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_F6), ui::vk::kF1 + 5);
    // The second argument says that the key is on the keypad, which gives the digit 5 another code
    // than the main row.
    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_5, true), ui::vk::kNumpad0 + 5);
    // The keypad's plus and minus apart from the main keyboard's.
    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_Plus, true), ui::vk::kAdd);
    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_Plus), ui::vk::kOemPlus);
    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_Minus, true), ui::vk::kSubtract);
    EXPECT_EQ(ui::VirtualKeyOf(Qt::Key_Minus), ui::vk::kOemMinus);
}

TEST(KeyState, TheSettableStandIn) {
    nlx_test::SettableKeyState keys;
    keys.SetDown(ui::vk::kControl, true);
    EXPECT_EQ(ui::GetKeyState(ui::vk::kControl), ui::kKeyDown);
    keys.SetDown(ui::vk::kControl, false);
    EXPECT_EQ(ui::GetKeyState(ui::vk::kControl), 0);
}

}  // namespace

#include "Desktop_test.moc"
