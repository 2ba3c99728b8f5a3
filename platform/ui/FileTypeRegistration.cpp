/*
 * Turns a FileTypeRegistration into a MIME package and a desktop entry and puts both below the
 * user's data folder. The text and path functions only build strings; RegisterFileType and
 * UnregisterFileType pass their results to Write and Remove, then call RunUpdates. An empty data
 * folder travels through as an empty path, which fails a write but counts as success for a
 * removal. The outcome of the update tools never enters the returned status.
 */
#include "platform/ui/FileTypeRegistration.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "platform/system/FileReplace.h"
#include "platform/system/UserFolders.h"
#include "platform/ui/Desktop.h"

namespace ui {
namespace {

std::wstring Wide(const std::string& text) {
    std::wstring wide;
    NLX_Utf8ToWide(text, wide, NLX_CONVERT_REPLACE_SILENT);
    return wide;
}

// Works character by character, so an ampersand it adds is not escaped again: R&D becomes R&amp;D.
// The single quote can stay as it is because MimePackageText puts its attributes in double quotes.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The executable as one quoted argument of Exec, then as a desktop-entry
// string (whose backslashes are escaped again).
std::string ExecQuoted(const std::string& path) {
    // The first pass escapes for the quoted argument, the second doubles each backslash for the
    // entry string. The path /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b"; a backslash in
    // the path ends up as four.
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

// A desktop-entry string on one line.
std::string EntryValue(const std::string& text) {
    std::string value;
    for (char c : text) {
        if (c == '\n' || c == '\r')
            value += ' ';
        else if (c == '\\')
            value += "\\\\";
        else
            value += c;
    }
    return value;
}

// Empty without a data home, so that callers can test for it; appending regardless would give a
// path at the file system's root, such as /mime.
std::string Folder(const char* below) {
    const std::string home = NLX_UserDataHome();
    return home.empty() ? std::string() : home + below;
}

std::wstring SearchPath() {
    std::wstring path;
    if (const char* value = std::getenv("PATH"))
        NLX_Utf8ToWide(value, path, NLX_CONVERT_REPLACE_SILENT);
    return path;
}

void RunUpdate(const wchar_t* tool, const std::string& folder) {
    const std::wstring program = FindProgram(tool, SearchPath());
    // The tools are optional: one that is not found on the search path is skipped without a
    // message.
    if (program.empty() || folder.empty())
        return;
    (void)NLX_TRACED(GetDesktop().StartProgram({program, Wide(folder)}, std::wstring_view()));
}

void RunUpdates() {
    RunUpdate(L"update-mime-database", Folder("/mime"));
    RunUpdate(L"update-desktop-database", Folder("/applications"));
}

NLX_Status Write(const std::string& path, const std::string& text) {
    if (path.empty())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    // The folders may not exist yet for a new user, so they are made before the file is replaced;
    // an error there skips the replacement and is logged below.
    int error = NLX_MakeProgramFolders(std::filesystem::path(path).parent_path().string());
    if (error == 0)
        error = NLX_ReplaceFile(path, text, NLX_FILE_MODE_SHARED);
    if (error != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Cannot write %S: %S", Wide(path), Wide(std::strerror(error)));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status Remove(const std::string& path) {
    // errno is read only after std::remove has failed. ENOENT counts as success, so unregistering
    // twice gives no error.
    if (path.empty() || std::remove(path.c_str()) == 0 || errno == ENOENT)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"Cannot remove %S: %S", Wide(path), Wide(std::strerror(errno)));
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

}  // namespace

std::string MimePackageText(const FileTypeRegistration& type) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           XmlEscaped(type.mimeType) + "\">\n    <comment>" + XmlEscaped(type.comment) +
           "</comment>\n    <glob pattern=\"" + XmlEscaped(type.pattern) +
           "\"/>\n  </mime-type>\n</mime-info>\n";
}

std::string DesktopEntryText(const FileTypeRegistration& type) {
    // The launcher puts the path of the opened file in place of %f. The semicolon ends the MIME
    // type list, and NoDisplay keeps the entry out of menus while it still serves to open files.
    return "[Desktop Entry]\nType=Application\nName=" + EntryValue(type.title) +
           "\nExec=" + ExecQuoted(type.executable) + " %f\nMimeType=" + EntryValue(type.mimeType) +
           ";\nTerminal=false\nNoDisplay=true\n";
}

std::string MimePackagePath(const FileTypeRegistration& type) {
    const std::string folder = Folder("/mime/packages/");
    return folder.empty() ? folder : folder + type.entryName + ".xml";
}

std::string DesktopEntryPath(const FileTypeRegistration& type) {
    const std::string folder = Folder("/applications/");
    return folder.empty() ? folder : folder + type.entryName + ".desktop";
}

NLX_Status RegisterFileType(const FileTypeRegistration& type) {
    NLX_Status status = Write(MimePackagePath(type), MimePackageText(type));
    // The entry is written only after the package succeeded. The updates run in either case, so a
    // package stays and is picked up even when the entry fails.
    if (status == NLX_STATUS_OK)
        status = Write(DesktopEntryPath(type), DesktopEntryText(type));
    RunUpdates();
    return status;
}

NLX_Status UnregisterFileType(const FileTypeRegistration& type) {
    NLX_Status status = Remove(MimePackagePath(type));
    // The second removal is tried even if the first failed; the first failure is the one returned.
    const NLX_Status entry = Remove(DesktopEntryPath(type));
    if (status == NLX_STATUS_OK)
        status = entry;
    RunUpdates();
    return status;
}

}  // namespace ui
