#pragma once
// The controller's application object in the test process: fresh settings
// and data folders for each test, the application's runs, and what its
// program log and settings file hold.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "core/Log.h"
#include "core/UIServices.h"
#include "core/WorkerThread.h"
#include "quendrel/MainFrame.h"
#include "quendrel/QuendrelApp.h"
#include "quendrel/uiframework/SelectUIDialog.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"
#include "uiframework/ComponentStandIns.h"

namespace nlx_test {

// The build's quendrel program.
const char* QuendrelExecutable();

// Sets an environment variable for its lifetime.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        if (const char* previous = std::getenv(name))
            m_previous = previous;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (m_previous)
            setenv(m_name, m_previous->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* m_name;
    std::optional<std::string> m_previous;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class AppTest : public ::testing::Test {
  protected:
    // The config folder is the given one when not empty (a child test's).
    explicit AppTest(const std::string& configHome = {})
        : m_config("XDG_CONFIG_HOME", configHome.empty() ? config.Path().string() : configHome),
          m_data("XDG_DATA_HOME", data.Path().string()),
          m_bus("DBUS_SESSION_BUS_ADDRESS", SessionBusAddress()) {}
    ~AppTest() override {
        if (app)
            Stop();
        NLX_WorkerThread::Reopen();
    }

    // The choice of user interface that the start offers is cancelled.
    bool Start(const std::vector<std::wstring>& arguments = {}) {
        app = std::make_unique<CQuendrelApp>();
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [this] {
            if (auto* dialog =
                    dynamic_cast<NLX_SelectUIDialog*>(QApplication::activeModalWidget())) {
                ++selectorsOffered;
                dialog->EndDialog(NLX_IDCANCEL);
            }
        });
        chooser.start(10);
        return app->InitInstance(arguments);
    }
    // Fails the test on an Error entry of the program log, then stops.
    int Stop() {
        ExpectNoErrors();
        int code = app->ExitInstance();
        app.reset();
        return code;
    }
    struct Entry {
        int32_t type;
        std::wstring text;
    };
    // The program log's entries in memory.
    std::vector<Entry> Entries() const {
        std::vector<Entry> entries;
        NLX_Log* log = app->GetLog();
        for (size_t i = 0; log != nullptr && i < log->GetEntryCount(); ++i) {
            NLX_LogEntryHolder entry(new NLX_LogEntry);
            if (log->GetEntry(static_cast<int64_t>(i), *entry.operator->()) == NLX_STATUS_OK)
                entries.push_back({entry->type, entry->text});
        }
        return entries;
    }
    // The test provokes Error entries itself.
    void ExpectErrors() { m_errorsExpected = true; }
    void ExpectNoErrors() {
        ASSERT_NE(app->GetLog(), nullptr);
        if (m_errorsExpected)
            return;
        for (const Entry& entry : Entries())
            EXPECT_NE(entry.type, NLX_LOG_ERROR) << Narrow(entry.text);
    }
    bool Logged(std::wstring_view fragment) const {
        for (const Entry& entry : Entries()) {
            if (entry.text.find(fragment) != std::wstring::npos)
                return true;
        }
        return false;
    }
    // Closes the frame as the user does and ends the run.
    int CloseAndStop() {
        app->GetMainWindow()->close();
        return Stop();
    }

    std::string SettingsPath() const {
        const char* home = std::getenv("XDG_CONFIG_HOME");
        return std::string(home ? home : "") + "/KVX/Quendrel 3.10.ini";
    }
    void WriteSettings(const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(SettingsPath()).parent_path());
        std::ofstream(SettingsPath()) << text;
    }
    // The build date a first run stores.
    std::string StoredSoftwareDate() {
        std::istringstream lines(ReadFile(SettingsPath()));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("SoftwareDate=", 0) == 0)
                return line;
        return {};
    }
    static std::string Narrow(const std::wstring& text) {
        return std::string(text.begin(), text.end());
    }

    TempFolder config;
    TempFolder data;
    // The panels the tree does not have yet stand in.
    StandInRegistry standIns;
    std::unique_ptr<CQuendrelApp> app;
    int selectorsOffered = 0;

  private:
    // A test's own bus (tests/automation) or none: the user's session bus
    // is no place for a test's controller.
    static std::string SessionBusAddress() {
        const char* own = std::getenv("NLX_TEST_OWN_SESSION_BUS");
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (own != nullptr && address != nullptr)
            return address;
        return "unix:path=/nonexistent/nlx-test-bus";
    }

    ScopedEnvironment m_config;
    ScopedEnvironment m_data;
    ScopedEnvironment m_bus;
    bool m_errorsExpected = false;
};

}  // namespace nlx_test
