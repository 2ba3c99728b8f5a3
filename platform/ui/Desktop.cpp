#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <atomic>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "platform/ui/QtString.h"

namespace ui {
namespace {

QtDesktop g_qtDesktop;
std::atomic<Desktop*> g_desktop{nullptr};

bool IsExecutable(const std::wstring& path) {
    QFileInfo file(ToQString(path));
    // Folders usually carry the execute permission too, so the test for a regular file is needed.
    return file.isFile() && file.isExecutable();
}

}  // namespace

std::wstring FindProgram(std::wstring_view program, std::wstring_view searchPath) {
    std::wstring name(program);
    if (name.empty())
        return {};
    if (name.front() == L'/')
        return IsExecutable(name) ? name : std::wstring();
    // A relative path would depend on the working folder.
    if (name.find(L'/') != std::wstring::npos)
        return {};
    size_t start = 0;
    // With "bin::/usr/bin" and the name "ls", the entries "bin" and "" are skipped and
    // "/usr/bin/ls" is tried. The last entry sets start to size + 1, which ends the loop, and an
    // empty search path gives one empty entry.
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(L':', start);
        if (end == std::wstring_view::npos)
            end = searchPath.size();
        std::wstring folder(searchPath.substr(start, end - start));
        start = end + 1;
        // Empty and relative entries stand for the working folder.
        if (folder.empty() || folder.front() != L'/')
            continue;
        std::wstring candidate = folder + L"/" + name;
        if (IsExecutable(candidate))
            return candidate;
    }
    return {};
}

bool QtDesktop::OpenUrl(std::wstring_view url) {
    return QDesktopServices::openUrl(QUrl(ToQString(url)));
}

bool QtDesktop::OpenFile(std::wstring_view path) {
    // fromLocalFile takes the path literally, so a "#" in a file name does not begin a URL
    // fragment.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
}

NLX_Status QtDesktop::StartProgram(const std::vector<std::wstring>& arguments,
                                   std::wstring_view workingFolder) {
    if (arguments.empty())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::wstring program =
        FindProgram(arguments.front(), FromQString(qEnvironmentVariable("PATH")));
    if (program.empty()) {
        NLX_LOG(NLX_LOG_ERROR, L"Desktop - Program not found: '%S'", arguments.front());
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    QStringList rest;
    // Each argument stays a separate list item, so spaces and quotes in it need no escaping.
    for (size_t i = 1; i < arguments.size(); ++i) rest << ToQString(arguments[i]);
    // Success means that the program was started; its exit code is not awaited. An empty working
    // folder leaves it in the caller's.
    if (!QProcess::startDetached(ToQString(program), rest, ToQString(workingFolder)))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

void QtDesktop::Beep() {
    QApplication::beep();
}

void QtDesktop::BeginWaitCursor() {
    // Qt stacks override cursors, so each begin needs its own end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtDesktop::EndWaitCursor() {
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

Desktop& GetDesktop() {
    Desktop* desktop = g_desktop.load(std::memory_order_acquire);
    return desktop ? *desktop : g_qtDesktop;
}

Desktop* SetDesktop(Desktop* desktop) {
    return g_desktop.exchange(desktop, std::memory_order_acq_rel);
}

}  // namespace ui
