// The video panel's overlay editing commands.

#include <QMenu>

#include "quendrel/dialogs/video/VideoDialog.h"

void NLX_VideoDialog::AddOverlayCommands() {}

void NLX_VideoDialog::FillImageMenu(QMenu&) {}
