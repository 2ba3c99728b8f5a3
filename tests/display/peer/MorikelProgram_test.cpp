// The morikel program as a child process, with a settings and a data folder
// of the test's own: the register and unregister runs, a document that
// cannot be read, a start without a document and the simulated run (each
// closed by SIGTERM, as the desktop closes it), a close while a play waits,
// and the recent files kept across runs. The picture comes from the
// program's --snapshot file.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "comms/peer/PeerProcess.h"
#include "core/SettingsProfile.h"
#include "core/Version.h"
#include "display/peer/SilentListener.h"
#include "support/PeerTools.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"

const char* MorikelExecutable();

namespace {

// Generous bounds: a loaded machine is slow, never wrong.
constexpr int kStartMs = 60000;
constexpr int kExitMs = 60000;

class MorikelProgramTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished(kExitMs);
        }
    }
    int Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), MorikelExecutable());
        return nlx_test::RunProgram(arguments, folder / "morikel.log");
    }
    // The settings file of the program's profile (no "SoftwareDate": the
    // build-date reset keeps it).
    static std::wstring ProfileName() {
        const NLX_Version version;
        return NLX_MakeProfileName(L"Morikel", version.major, version.minor);
    }
    std::string SettingsPath() const {
        const std::wstring name = ProfileName();
        return config + "/KVX/" + std::string(name.begin(), name.end()) + ".ini";
    }
    std::unique_ptr<NLX_SettingsProfile> Stored() const {
        auto profile = std::make_unique<NLX_SettingsProfile>(L"KVX", ProfileName(), config);
        EXPECT_EQ(profile->Open(), NLX_STATUS_OK);
        return profile;
    }
    void WriteSettings(const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(SettingsPath()).parent_path());
        std::ofstream(SettingsPath(), std::ios::binary) << text;
    }
    void Start(const QStringList& arguments) {
        child.setStandardOutputFile(QString::fromStdString(folder / "morikel.log"));
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QString::fromUtf8(MorikelExecutable()), arguments);
    }
    // SIGTERM, then the exit code (-1 when it did not end, or ended by a signal).
    int Terminate() {
        child.terminate();
        if (!child.waitForFinished(kExitMs) || child.exitStatus() != QProcess::NormalExit)
            return -1;
        return child.exitCode();
    }
    std::string Output() { return nlx_test::ReadWholeFile(folder / "morikel.log"); }
    std::string TextLog() { return nlx_test::ReadWholeFile(data + "/KVX/_KVXMorikelLog1.txt"); }
    // The text log's entries of type Error.
    std::string Errors() {
        std::istringstream lines(TextLog());
        std::string errors;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string index, date, time, type;
            fields >> index >> date >> time >> type;
            if (type == "Error")
                errors += line + "\n";
        }
        return errors;
    }
    // Waits for a snapshot that the condition accepts; each one looked at
    // and refused is removed, and the program writes the next.
    bool WaitForPicture(const std::function<bool(const QImage&)>& accept, QImage& picture) {
        return nlx_test::PumpUntil(
            [&] {
                if (!std::filesystem::exists(snapshot))
                    return false;
                picture = QImage(QString::fromStdString(snapshot));
                std::filesystem::remove(snapshot);
                return !picture.isNull() && accept(picture);
            },
            kStartMs);
    }
    bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    size_t FilesIn(const std::string& path) {
        if (!Exists(path))
            return 0;
        size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    nlx_test::TempFolder folder;
    const std::string config = folder / "config";
    const std::string data = folder / "data";
    const std::string mime = data + "/mime/packages/kvx-morikel.xml";
    const std::string entry = data + "/applications/kvx-morikel.desktop";
    nlx_test::ScopedEnv configHome{"XDG_CONFIG_HOME", config};
    nlx_test::ScopedEnv dataHome{"XDG_DATA_HOME", data};
    nlx_test::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
    const std::string snapshot = folder / "snapshot.png";
    const QString snapshotSwitch = QString::fromStdString("--snapshot=" + snapshot);
    QProcess child;
};

// The clip's colour bars in the quarter of the picture: each of red, green,
// yellow, blue, magenta and cyan covers a part of it.
bool ShowsTheClip(const QImage& picture, int column, int row) {
    const QColor bars[] = {Qt::red, Qt::green, Qt::yellow, Qt::blue, Qt::magenta, Qt::cyan};
    const int width = picture.width() / 2, height = picture.height() / 2;
    int counts[6] = {};
    int samples = 0;
    for (int y = row * height; y < (row + 1) * height; y += 3)
        for (int x = column * width; x < (column + 1) * width; x += 3) {
            const QColor seen = picture.pixelColor(x, y);
            ++samples;
            for (int i = 0; i < 6; ++i)
                if (std::abs(seen.red() - bars[i].red()) < 60 &&
                    std::abs(seen.green() - bars[i].green()) < 60 &&
                    std::abs(seen.blue() - bars[i].blue()) < 60)
                    ++counts[i];
        }
    for (int count : counts)
        if (samples == 0 || count * 30 < samples)
            return false;
    return true;
}

bool AllFourShowTheClip(const QImage& picture) {
    return ShowsTheClip(picture, 0, 0) && ShowsTheClip(picture, 1, 0) &&
           ShowsTheClip(picture, 0, 1) && ShowsTheClip(picture, 1, 1);
}

TEST_F(MorikelProgramTest, RegisterWritesTheTypeAndTheEntryAndUnregisterRemovesThem) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    NLX_REQUIRE_PROGRAM("desktop-file-validate", "desktop-file-utils");
    NLX_REQUIRE_PROGRAM("update-mime-database", "shared-mime-info");
    ASSERT_EQ(Run({"--register"}), 0) << nlx_test::ReadWholeFile(folder / "morikel.log");
    ASSERT_TRUE(Exists(mime));
    ASSERT_TRUE(Exists(entry));
    EXPECT_EQ(FilesIn(config), 0u) << "the settings are neither loaded nor saved";
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", mime}, folder / "xmllint.log"), 0)
        << nlx_test::ReadWholeFile(folder / "xmllint.log");
    EXPECT_EQ(nlx_test::RunProgram({"desktop-file-validate", entry}, folder / "validate.log"), 0)
        << nlx_test::ReadWholeFile(folder / "validate.log");
    const std::string text = nlx_test::ReadWholeFile(entry);
    EXPECT_NE(text.find("MimeType=application/x-kvxdisplay;"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("Exec=\"") + MorikelExecutable() + "\" %f"), std::string::npos)
        << text;
    // the database maps the pattern to the type
    ASSERT_EQ(nlx_test::RunProgram({"update-mime-database", data + "/mime"}, folder / "mime.log"),
              0);
    EXPECT_NE(nlx_test::ReadWholeFile(data + "/mime/globs2")
                  .find("application/x-kvxdisplay:*.kvxdisplay"),
              std::string::npos);

    ASSERT_EQ(Run({"--unregister"}), 0) << nlx_test::ReadWholeFile(folder / "morikel.log");
    EXPECT_FALSE(Exists(mime));
    EXPECT_FALSE(Exists(entry));
    EXPECT_EQ(FilesIn(config), 0u);
}

TEST_F(MorikelProgramTest, ADocumentThatCannotBeReadEndsTheStartAndStaysAsItWas) {
    const std::string path = folder / "broken.kvxdisplay";
    const std::string bytes = "<display><view site=\"elsewhere\"></view></display>\n";
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_NE(Run({path}), 0);
    EXPECT_EQ(nlx_test::ReadWholeFile(path), bytes);
    EXPECT_NE(Run({folder / "missing.kvxdisplay"}), 0);
}

// Without a document: an empty 2 x 2 grid (black cells parted by the grid's
// lines) at the settings' placement, and SIGTERM ends the program cleanly;
// the placement goes back to the settings at exit.
TEST_F(MorikelProgramTest, AloneItShowsAnEmptyGridAtTheSettingsPlacementAndClosesOnSigterm) {
    WriteSettings(
        "[Settings]\nLogFlags=65535\nMainWndLeft=60\nMainWndTop=50\nMainWndRight=560\n"
        "MainWndBottom=450\n");
    Start({snapshotSwitch});
    QImage picture;
    // the window placed 500 wide: a picture of the view at that width
    ASSERT_TRUE(WaitForPicture([](const QImage& shown) { return shown.width() == 500; }, picture))
        << Output();
    for (const QPoint& centre :
         {QPoint(125, picture.height() / 4), QPoint(375, picture.height() / 4),
          QPoint(125, 3 * picture.height() / 4), QPoint(375, 3 * picture.height() / 4)})
        EXPECT_EQ(picture.pixel(centre) & 0xFFFFFF, 0u) << centre.x() << "," << centre.y();
    EXPECT_EQ(Terminate(), 0) << Output();
    EXPECT_NE(TextLog().find("Running KVX Morikel version"), std::string::npos) << TextLog();
    EXPECT_EQ(Errors(), "");
    const auto stored = Stored();
    EXPECT_EQ(stored->ReadInt(L"Settings", L"MainWndLeft", -1), 60);
    EXPECT_EQ(stored->ReadInt(L"Settings", L"MainWndTop", -1), 50);
    EXPECT_EQ(stored->ReadInt(L"Settings", L"MainWndRight", -1), 560);
    EXPECT_EQ(stored->ReadInt(L"Settings", L"MainWndBottom", -1), 450);
}

// scripts/run morikel: the simulated clip plays in all four cells, no Error
// entry is logged, and closing while it plays ends with exit code 0 (clean
// under the sanitizers, which would change it).
TEST_F(MorikelProgramTest, TheSimulatedRunPlaysTheClipInEveryCellAndClosesCleanly) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    const std::filesystem::path clip =
        std::filesystem::path(MorikelExecutable()).parent_path() / "SimulatorVideo.mkv";
    ASSERT_TRUE(std::filesystem::exists(clip)) << clip << ": the build makes it with ffmpeg";
    WriteSettings("[Settings]\nLogFlags=65535\n");
    Start({QStringLiteral("--simulated"), snapshotSwitch});
    QImage picture;
    EXPECT_TRUE(WaitForPicture(AllFourShowTheClip, picture)) << Output() << TextLog();
    EXPECT_EQ(Terminate(), 0) << Output();
    EXPECT_EQ(Errors(), "");
}

// The program closed while its autoplay waits on a camera that never
// answers: the play is cancelled and the program ends, leaving no thread.
TEST_F(MorikelProgramTest, ClosingDuringAPendingPlayEnds) {
    nlx_test::SilentListener listener;
    const std::string path = folder / "silent.kvxdisplay";
    std::ofstream(path, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<display><view site=\"mainwindow\">"
           "<matrix>2,2</matrix><autoplay>true</autoplay><element><location>0,0</location>"
           "<url>rtsp://127.0.0.1:"
        << listener.Port() << "/silent</url></element></view></display>\n";
    // long enough that only the cancel ends the play
    WriteSettings("[Settings]\nRTSPConnectTimeout=600\n");
    Start({QString::fromStdString(path)});
    ASSERT_TRUE(listener.Accept(kStartMs)) << Output();
    EXPECT_EQ(Terminate(), 0) << Output();
}

// Opened documents are kept in the settings for the next run, newest first.
TEST_F(MorikelProgramTest, OpenedDocumentsAreRememberedAcrossRuns) {
    const auto document = [&](const std::string& name) {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<display><view "
               "site=\"mainwindow\"><matrix>1,1</matrix></view></display>\n";
        return path;
    };
    for (const std::string& path : {document("first.kvxdisplay"), document("second.kvxdisplay")}) {
        Start({QString::fromStdString(path), snapshotSwitch});
        QImage picture;
        ASSERT_TRUE(WaitForPicture([](const QImage&) { return true; }, picture)) << Output();
        ASSERT_EQ(Terminate(), 0) << Output();
    }
    const auto stored = Stored();
    const auto file = [&](int n) {
        const std::wstring path =
            stored->ReadString(L"Recent File List", L"File" + std::to_wstring(n), L"");
        return std::string(path.begin(), path.end());
    };
    EXPECT_EQ(file(1), folder / "second.kvxdisplay");
    EXPECT_EQ(file(2), folder / "first.kvxdisplay");
    EXPECT_EQ(file(3), "");
}

}  // namespace
