// The video panel's menus: the pop-ups filled as they open, the font
// commands, the tool bar drop-downs and the status prompts.

#include "quendrel/dialogs/video/VideoDialog.h"

void NLX_VideoDialog::AddMenuCommands() {}
