#pragma once
// Open and save dialogs. Filters come as the stored texts write them,
// "Name (*.a)|*.a|Other (*.b;*.c)|*.b;*.c||"; a chosen name without an
// extension gets the default one. Tests install a scripted stand-in.

#include <QStringList>
#include <string>
#include <string_view>

namespace ui {

struct FileDialogRequest {
    bool save = false;
    std::wstring title;
    std::wstring filter;
    std::wstring defaultExtension;  // without the dot, empty for none
    std::wstring folder;            // where the dialog starts
    std::wstring fileName;          // the proposed name; the chosen path after Run
    bool overwritePrompt = true;    // save: ask before replacing a file
    int filterIndex = 1;            // the filter shown first / chosen, from 1
    bool caseInsensitive = false;   // the patterns match names whatever their letter case
};

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // True when the user chose a file (request.fileName is then its path).
    virtual bool Run(FileDialogRequest& request) = 0;
};

class QtFileDialogs : public FileDialogs {
  public:
    bool Run(FileDialogRequest& request) override;
};

FileDialogs& GetFileDialogs();
// Installs a stand-in, null for the Qt form; returns the previous one.
FileDialogs* SetFileDialogs(FileDialogs* dialogs);

// "Name (*.a)|*.a|All Files (*.*)|*.*||" -> {"Name (*.a)", "All Files (*)"}.
QStringList ToQtFilters(std::wstring_view filter);
// The name with ".ext" added when its last part has no extension.
std::wstring WithDefaultExtension(std::wstring_view path, std::wstring_view extension);

}  // namespace ui
