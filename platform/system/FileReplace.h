#pragma once
// Replaces a file's content so that a crash, a full disk or a power cut never
// leaves a truncated file: the bytes go to a new file in the same folder,
// which is synced and renamed over the old one, and the folder is synced so
// that the rename itself lasts.

#include <string>
#include <string_view>

enum NLX_FileMode : int {
    NLX_FILE_MODE_PRIVATE = 0600,  // the user's alone: settings, secrets
    NLX_FILE_MODE_SHARED = 0666,   // as the umask allows
};

// 0, or the errno of the step that failed; the old file is then as it was
// and no temporary file is left. 'created' (when given) tells whether the
// new file could be made at all, so that callers can report "cannot open"
// apart from "cannot write".
int NLX_ReplaceFile(const std::string& path, std::string_view bytes, NLX_FileMode mode,
                    bool* created = nullptr);
