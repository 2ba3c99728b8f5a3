#pragma once
// File-system paths as wide text, with the program's folders. Both "/" and
// "\" are separators; a separator that is added keeps the path's own style
// ("/" unless the path uses "\" alone).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Status.h"

// Folder kinds of NLX_FilePath::SetToFolder.
enum NLX_FolderKind : int32_t {
    NLX_FOLDER_PROGRAM = 0,           // beside the executable: firmware, default configurations
    NLX_FOLDER_APP_DATA = 1,          // $XDG_DATA_HOME/KVX/: devices, scripts, measurements
    NLX_FOLDER_DEVICE_LOG = 2,        // the persistent device log (the user's data folder)
    NLX_FOLDER_TEMP = 3,              // $TMPDIR, else /tmp/
    NLX_FOLDER_PROGRAM_OTHER = 4,     // beside the executable
    NLX_FOLDER_MAIL_SETTINGS = 5,     // the e-mail client's settings (the user's data folder)
    NLX_FOLDER_EXTERNAL_STORAGE = 6,  // set by another build of the framework only
    // The e-mail action's message and client settings: the program's folder
    // in NLX_UserPrivateHome, made with mode 0700 when it is missing.
    NLX_FOLDER_MAIL_PRIVATE = 7,
};

class NLX_FilePath : public std::wstring {
  public:
    NLX_FilePath() = default;
    NLX_FilePath(const NLX_FilePath&) = default;
    NLX_FilePath& operator=(const NLX_FilePath&) = default;
    using std::wstring::operator=;
    NLX_FilePath(const std::wstring& text) : std::wstring(text) {}
    NLX_FilePath(std::wstring_view text) : std::wstring(text) {}
    NLX_FilePath(const wchar_t* text) { Assign(text); }

    // A null text gives an empty path.
    void Assign(const wchar_t* text);

    // Replace the path with a folder of the program (ending with a
    // separator), a file in it, or a subfolder of it. Other kinds leave the
    // path as it is.
    NLX_Status SetToFolder(int32_t kind);
    NLX_Status SetToFile(int32_t kind, std::wstring_view name);
    NLX_Status SetToSubfolder(int32_t kind, std::wstring_view name);

    void EnsureTrailingSeparator();
    // Appends with exactly one separator before the name.
    void AppendFileName(std::wstring_view name);
    // As AppendFileName, and ends the result with a separator.
    void AppendFolder(std::wstring_view name);

    // The text after the last "/" (without one, after the last "\").
    void GetFileName(std::wstring& out) const;
    // The text before that separator.
    void GetFolder(std::wstring& out) const;
    // The text after the last ".".
    void GetExtension(std::wstring& out) const;
    // Cuts the path at its last ".".
    void RemoveExtension();
    // Cuts the path after its last separator of either kind.
    void RemoveFileName();
    bool EndsWithoutSeparator() const;

    bool Exists() const;
    // Creates every missing folder before each separator, new ones for the
    // user alone (0700); the text after the last separator is taken as a
    // file name and not created.
    NLX_Status CreateFolders() const;
    // The bytes free for the user on the volume of the path's folder; 0 when
    // it cannot be told.
    uint64_t GetFreeSpace() const;

    // Resolves "." and ".." components and collapses doubled separators.
    NLX_Status Normalize();
};

// True when the program-wide storage paths are set (never in these programs).
bool NLX_HasStoragePaths();
