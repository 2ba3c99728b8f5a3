#pragma once
// The activation file of the automation service, which lets the session bus
// start the controller when a client calls it:
// <data home>/dbus-1/services/com.kvx.Quendrel.service.

#include <string>

#include "core/Status.h"

namespace automation {

// Empty without a data home.
std::string ServiceFilePath();
// The file's text for the executable (an absolute path), quoted when it
// holds blanks or quoting characters.
std::string ServiceFileText(const std::string& executable);
// Writes the file in one step (the folders made as needed); 105 on failure.
NLX_Status WriteServiceFile(const std::string& executable);
// Removes the file; a missing one is no failure.
NLX_Status RemoveServiceFile();

}  // namespace automation
