// The vostrane program as a child process, with a settings and a data
// folder of the test's own: the register and unregister runs; and the
// program on an X server of its own, whose screenshot shows the coloured rows
// and the docked log pane.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "comms/peer/PeerProcess.h"
#include "manager/MainFrame.h"
#include "manager/VostraneApp.h"
#include "manager/VostraneView.h"
#include "quendrel/shell/DeviceRecord.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/LogDialog.h"
#include "support/PeerTools.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"

const char* VostraneExecutable();

namespace {

// Marks the second pass of the screenshot test. Without it the test starts itself again under
// xvfb-run; with it the test runs its real body, so the child does not start another child.
constexpr char kOwnServerVariable[] = "NLX_TEST_OWN_X_SERVER";

class VostraneProgramTest : public ::testing::Test {
  protected:
    // Puts the program's path in front of the arguments and returns the run's result, 0 being
    // success. Every run logs to the same file name, which is what a failed assertion prints.
    int Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), VostraneExecutable());
        return nlx_test::RunProgram(arguments, folder / "vostrane.log");
    }
    bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    // Counts regular files at any depth, so folders alone add nothing: a/b.ini beside an empty
    // folder c gives 1. A missing path gives 0, where the iterator would throw.
    size_t FilesIn(const std::string& path) {
        if (!Exists(path))
            return 0;
        size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    // The order of these members matters. They are initialised from top to bottom, so the folder
    // comes before the paths built on it, and the paths before the environment variables that take
    // them. Destruction runs the other way, and the folder goes last.
    nlx_test::TempFolder folder;
    const std::string config = folder / "config";
    const std::string data = folder / "data";
    const std::string mime = data + "/mime/packages/vostrane.xml";
    const std::string entry = data + "/applications/vostrane.desktop";
    nlx_test::ScopedEnv configHome{"XDG_CONFIG_HOME", config};
    nlx_test::ScopedEnv dataHome{"XDG_DATA_HOME", data};
};

TEST_F(VostraneProgramTest, RegisterWritesTheTypeAndTheEntryAndUnregisterRemovesThem) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    NLX_REQUIRE_PROGRAM("desktop-file-validate", "desktop-file-utils");
    NLX_REQUIRE_PROGRAM("update-mime-database", "shared-mime-info");
    // no window: the run would fail without a display
    nlx_test::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    ASSERT_EQ(Run({"--register"}), 0) << nlx_test::ReadWholeFile(folder / "vostrane.log");
    ASSERT_TRUE(Exists(mime));
    ASSERT_TRUE(Exists(entry));
    EXPECT_EQ(FilesIn(config), 0u) << "the settings are neither loaded nor saved";
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", mime}, folder / "xmllint.log"), 0)
        << nlx_test::ReadWholeFile(folder / "xmllint.log");
    EXPECT_EQ(nlx_test::RunProgram({"desktop-file-validate", entry}, folder / "validate.log"), 0)
        << nlx_test::ReadWholeFile(folder / "validate.log");
    const std::string text = nlx_test::ReadWholeFile(entry);
    EXPECT_NE(text.find("MimeType=application/x-kvxcameras;"), std::string::npos) << text;
    // The path has to stand in quotes in the Exec line; %f is the desktop entry's placeholder for
    // a single file.
    EXPECT_NE(text.find(std::string("Exec=\"") + VostraneExecutable() + "\" %f"), std::string::npos)
        << text;
    ASSERT_EQ(nlx_test::RunProgram({"update-mime-database", data + "/mime"}, folder / "mime.log"),
              0);
    // A line of globs2 is weight, type and pattern, parted by colons. The search leaves the weight
    // out, and finding the rest shows that the database tool accepted the registered pattern.
    EXPECT_NE(nlx_test::ReadWholeFile(data + "/mime/globs2")
                  .find("application/x-kvxcameras:*.kvxcameras"),
              std::string::npos);

    ASSERT_EQ(Run({"--unregister"}), 0) << nlx_test::ReadWholeFile(folder / "vostrane.log");
    EXPECT_FALSE(Exists(mime));
    EXPECT_FALSE(Exists(entry));
    EXPECT_EQ(FilesIn(config), 0u);
}

// The pixels of the rectangle whose colour the test accepts.
int CountPixels(const QImage& image, const QRect& rect, bool (*accept)(QRgb)) {
    int count = 0;
    // Cutting the rectangle to the image keeps pixel() inside its valid coordinates. QRect's
    // bottom and right are the last row and column inside, hence the <= in the loops; with no
    // overlap they lie before top and left, and the count is 0.
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) count += accept(image.pixel(x, y));
    return count;
}

// Green has to stay below 80, which keeps this apart from IsOrange, where it must exceed 80: (220,
// 50, 40) is red, (255, 140, 0) is not.
bool IsRed(QRgb pixel) {
    return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Green is held between 80 and 170, so (255, 140, 0) passes while pure red and the yellow (255,
// 255, 0) both fail.
bool IsOrange(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) > 80 && qGreen(pixel) < 170 && qBlue(pixel) < 60;
}

bool IsDark(QRgb pixel) {
    return qRed(pixel) < 90 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

// The screenshot is of the root window, so screen coordinates serve directly as image coordinates.
// That holds while one logical pixel is one screen pixel.
QRect ScreenRect(const QWidget& widget) {
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// The test runs again in a child under xvfb-run on the X platform; the
// screenshot is the X server's, taken by ImageMagick.
TEST_F(VostraneProgramTest, AScreenshotShowsTheColouredRowsAndTheDockedLog) {
    NLX_REQUIRE_PROGRAM("xvfb-run", "xvfb");
    NLX_REQUIRE_PROGRAM("import", "imagemagick");
    // The first pass only launches the child and judges its result; everything after this block
    // runs in the child.
    if (std::getenv(kOwnServerVariable) == nullptr) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QString::fromLatin1(kOwnServerVariable), QStringLiteral("1"));
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess child;
        child.setProcessEnvironment(variables);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The -a option lets xvfb-run pick a free server number, and the filter names this one
        // test, so the child runs nothing else of the binary.
        child.start(
            QStringLiteral("xvfb-run"),
            {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x900x24"),
             QCoreApplication::applicationFilePath(),
             QString::fromStdString(std::string("--gtest_filter=") + test->test_suite_name() + "." +
                                    test->name())});
        // Waits three minutes at most. A failed assertion in the child makes its exit code
        // non-zero, and the merged output is printed here, since the child's own report is not
        // otherwise seen.
        const bool finished = child.waitForFinished(180000);
        const std::string output = child.readAll().toStdString();
        EXPECT_TRUE(finished) << output;
        EXPECT_EQ(child.exitCode(), 0) << output;
        return;
    }
    // two devices never heard from (orange), one refused (red)
    const std::string path = folder / "devices.kvxcameras";
    std::string document = CVostraneApp::SimulatedDocument();
    const std::string device = "<device><publicaddress>127.0.0.1</publicaddress>";
    // Puts a copy of the first device in front of the original. The 9 is the length of the closing
    // tag: with the device at 100 and its closing tag at 400, 309 characters are copied.
    document.insert(document.find(device),
                    document.substr(document.find(device),
                                    document.find("</device>") + 9 - document.find(device)));
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // InitInstance opens it.
    std::ofstream(path) << document;
    CVostraneApp app;
    ASSERT_TRUE(app.InitInstance({std::filesystem::path(path).wstring()}));
    CMainFrame& frame = *app.GetMainWindow();
    // placed once the X server has shown it where it starts, so that the
    // server's answer to that first size cannot come after the placing
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    // Fits the 1280 by 900 screen: the right edge falls at 20 + 1200 = 1220 and the bottom at 40 +
    // 760 = 800.
    frame.setGeometry(20, 40, 1200, 760);
    frame.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CVostraneView& view = *frame.GetVostraneView();
    ASSERT_EQ(view.GetRowCount(), 2);
    NLX_DeviceRecord* record = nullptr;
    ASSERT_EQ(app.GetModel()->GetDeviceRecord(view.GetRowDevice(1), record), NLX_STATUS_OK);
    // Changes the record behind row 1 alone; row 0 keeps the state it had after loading, so the
    // two rows can differ in colour.
    NLX_SetDeviceStatus(L"IP conflict found", *record, 110);
    // A selection highlight could cover the row colours counted below.
    app.GetModel()->SetSelection({});
    view.OnUpdate();
    NLX_LOG(NLX_LOG_INFO, L"Screenshot entry");
    NLX_LogEdit& logView = *frame.GetLogPane()->GetLogDialog()->GetView();
    // Events are pumped until the pane has a height and the entry has arrived. A view of no height
    // would give an empty rectangle, in which no dark pixel could be counted.
    ASSERT_TRUE(nlx_test::PumpUntil([&] {
        return logView.height() > 0 &&
               logView.toPlainText().contains(QStringLiteral("Screenshot entry"));
    })) << "the log view is "
        << logView.height() << " pixels high";
    // repaint() draws at once, where update() would wait for the event loop.
    view.GetList()->viewport()->repaint();
    logView.viewport()->repaint();
    // Our drawing reaches the X server before the screenshot's client asks.
    QGuiApplication::sync();

    const std::string shot = folder / "screen.png";
    ASSERT_EQ(nlx_test::RunProgram({"import", "-window", "root", shot}, folder / "import.log"), 0)
        << nlx_test::ReadWholeFile(folder / "import.log");
    const QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    const QRect list = ScreenRect(*view.GetList()->viewport());
    const QRect pane = ScreenRect(*frame.GetLogPane());
    EXPECT_GE(pane.top(), list.bottom()) << "the log pane docks below the list";
    // More than 20 matching pixels asks for a visible patch of the colour and not a stray dot.
    EXPECT_GT(CountPixels(image, list, IsRed), 20);
    EXPECT_GT(CountPixels(image, list, IsOrange), 20);
    EXPECT_GT(CountPixels(image, ScreenRect(logView), IsDark), 20);
    frame.close();
    app.ExitInstance();
}

}  // namespace
