/*
 * Carries window rectangles between the settings and the screen. They are stored in workspace
 * coordinates; on the way back they are clipped to the work area and go through
 * NLX_ApplyWindowPlacement, which converts them to screen coordinates, sets the geometry and then
 * applies the show command. Dialogs take the same path with the hide command.
 */
#include "quendrel/shell/WindowPlacement.h"

#include <QWidget>

#include "core/Settings.h"
#include "platform/ui/MonitorList.h"

namespace {

// Its width and height are zero, so it cannot be mistaken for the rectangle of a visible window.
constexpr NLX_Rect kNeverStored{-1, -1, -1, -1};

// Both corners move by the same offset, so the size is kept: with an origin of (0, 30), {10, 20,
// 210, 120} becomes {10, 50, 210, 150}.
NLX_Rect ToScreen(const NLX_Rect& workspace) {
    int32_t dx = 0;
    int32_t dy = 0;
    NLX_GetWorkspaceOrigin(dx, dy);
    return {workspace.left + dx, workspace.top + dy, workspace.right + dx, workspace.bottom + dy};
}

void Show(QWidget& window, uint32_t showCommand) {
    switch (showCommand) {
        case NLX_WindowPlacement::kHide:
            window.hide();
            break;
        case NLX_WindowPlacement::kShowMinimized:
            window.showMinimized();
            break;
        case NLX_WindowPlacement::kShowMaximized:
            window.showMaximized();
            break;
        default:
            window.showNormal();
            break;
    }
}

}  // namespace

NLX_Status NLX_SaveWindowPlacement(NLX_ProgramSettings& settings, const QWidget& window) {
    NLX_WindowPlacement placement;
    NLX_GetWindowPlacementOnMonitor(&window, placement);
    settings.mainWnd.value = placement.normalPosition;
    // A window closed while minimised is stored as not maximised and comes back in its normal
    // state.
    settings.mainWndMax.value = placement.showCommand == NLX_WindowPlacement::kShowMaximized;
    return NLX_STATUS_OK;
}

NLX_Status NLX_RestoreWindowPlacement(const NLX_ProgramSettings& settings, QWidget& window) {
    const uint32_t show = settings.mainWndMax.value != 0 ? NLX_WindowPlacement::kShowMaximized
                                                         : NLX_WindowPlacement::kShowNormal;
    if (settings.mainWnd.value == kNeverStored) {
        Show(window, show);
        return NLX_STATUS_OK;
    }
    // Filled from the window first, so that fields other than the two replaced below hold its
    // current values.
    NLX_WindowPlacement placement;
    NLX_GetWindowPlacementOnMonitor(&window, placement);
    NLX_Rect rect = settings.mainWnd.value;
    NLX_ClipRectToMonitor(rect, NLX_CLIP_WORKAREA | NLX_CLIP_WORKSPACE);
    placement.normalPosition = rect;
    placement.showCommand = show;
    return NLX_ApplyWindowPlacement(window, placement);
}

NLX_Status NLX_ApplyWindowPlacement(QWidget& window, const NLX_WindowPlacement& placement) {
    const NLX_Rect rect = ToScreen(placement.normalPosition);
    // An empty or inverted rectangle leaves the geometry alone, but the show command below still
    // applies.
    if (rect.right > rect.left && rect.bottom > rect.top) {
        // A maximised window keeps this as the rectangle it returns to.
        if (window.isMaximized() || window.isMinimized())
            window.showNormal();
        window.setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
    Show(window, placement.showCommand);
    return NLX_STATUS_OK;
}

void NLX_RestoreDialogRect(QWidget& dialog, const NLX_Rect& stored) {
    if (stored == kNeverStored)
        return;
    NLX_Rect rect = stored;
    NLX_ClipRectToMonitor(rect, NLX_CLIP_WORKAREA | NLX_CLIP_WORKSPACE);
    NLX_WindowPlacement placement;
    NLX_GetWindowPlacementOnMonitor(&dialog, placement);
    placement.normalPosition = rect;
    placement.showCommand = NLX_WindowPlacement::kHide;
    NLX_ApplyWindowPlacement(dialog, placement);
}

NLX_Rect NLX_GetDialogRect(const QWidget& dialog) {
    NLX_WindowPlacement placement;
    NLX_GetWindowPlacementOnMonitor(&dialog, placement);
    return placement.normalPosition;
}
