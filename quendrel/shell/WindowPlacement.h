#pragma once
// The main window's placement between runs: its normal rectangle in
// "MainWnd" and its maximised state in "MainWndMax" of the program's
// settings.

#include "core/Status.h"

class NLX_ProgramSettings;
class QWidget;
struct NLX_Rect;
struct NLX_WindowPlacement;

// The frame calls it when it closes; 0.
NLX_Status NLX_SaveWindowPlacement(NLX_ProgramSettings& settings, const QWidget& window);
// Fits a stored rectangle into the work area of its nearest screen and
// shows the window, maximised when "MainWndMax" is set. A rectangle never
// stored (all -1) leaves the window where the window manager puts it. 0.
NLX_Status NLX_RestoreWindowPlacement(const NLX_ProgramSettings& settings, QWidget& window);
// Gives a top-level window the placement's normal rectangle (workspace
// coordinates, as NLX_GetWindowPlacementOnMonitor reads them) and shows it
// by the placement's show command; 0.
NLX_Status NLX_ApplyWindowPlacement(QWidget& window, const NLX_WindowPlacement& placement);

// A dialog's remembered rectangle (a setting that is all -1 until stored):
// fitted into its screen's work area and given to the hidden window before
// the modal loop first shows it, so that it opens there.
void NLX_RestoreDialogRect(QWidget& dialog, const NLX_Rect& stored);
// The dialog's normal rectangle, in the form NLX_RestoreDialogRect takes.
NLX_Rect NLX_GetDialogRect(const QWidget& dialog);
