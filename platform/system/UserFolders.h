#pragma once
// The user's folders for the programs' files, worked out in one place by the
// XDG base-directory rules, and the program folders made in them. Program
// folders are the user's alone (mode 0700): they hold settings, devices and
// credentials.

#include <string>

// $HOME when it is an absolute path, else the password database's entry;
// empty when neither is known.
std::string NLX_UserHome();
// $XDG_DATA_HOME when it is an absolute path (the rules ignore relative
// ones), else <home>/.local/share; empty without a home.
std::string NLX_UserDataHome();
// $XDG_CONFIG_HOME when it is an absolute path, else <home>/.config; empty
// without a home.
std::string NLX_UserConfigHome();
// For files that no other user may read and that need not outlive the
// session: $XDG_RUNTIME_DIR when it is an absolute path, else the user's
// cache folder ($XDG_CACHE_HOME, else <home>/.cache); empty without either.
std::string NLX_UserPrivateHome();

// Creates the folder and every missing parent with mode 0700 (folders that
// exist keep theirs). 0, or the errno of the failure (ENOTDIR when a file
// stands where a folder should be).
int NLX_MakeProgramFolders(const std::string& folder);
