#pragma once
// A program's document type on the desktop: a shared MIME type for its file
// pattern under $XDG_DATA_HOME/mime/packages and a desktop entry that opens
// such files with the program under $XDG_DATA_HOME/applications; then the
// desktop's databases are brought up to date when their tools are
// installed. The programs' register and unregister runs use it.

#include <string>

#include "core/Status.h"

namespace ui {

struct FileTypeRegistration {
    std::string mimeType;    // "application/x-kvxdisplay"
    std::string comment;     // the type's description
    std::string pattern;     // "*.kvxdisplay"
    std::string entryName;   // the file names: "<entryName>.xml", "<entryName>.desktop"
    std::string title;       // the desktop entry's Name
    std::string executable;  // absolute path of the program
};

// The two texts as written.
std::string MimePackageText(const FileTypeRegistration& type);
std::string DesktopEntryText(const FileTypeRegistration& type);
// The files' paths; empty without a data folder.
std::string MimePackagePath(const FileTypeRegistration& type);
std::string DesktopEntryPath(const FileTypeRegistration& type);

// Writes both files (each replaced whole) and runs the updates; 105 (logged)
// when a file cannot be written.
NLX_Status RegisterFileType(const FileTypeRegistration& type);
// Removes both (a missing one is no failure) and runs the updates.
NLX_Status UnregisterFileType(const FileTypeRegistration& type);

}  // namespace ui
