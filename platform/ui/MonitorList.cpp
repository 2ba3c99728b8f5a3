/*
 * Lists the screens that the UI services report and fits window rectangles to them. Refresh fills
 * the records that GetAt and FindByName copy from, so it has to run before either finds anything.
 * The free functions do not use those records: they ask the services anew through NearestScreen
 * and NLX_GetWorkspaceOrigin. Two coordinate systems meet here, screen coordinates and workspace
 * coordinates, whose origin is the top-left corner of the primary screen's work area. Rectangles
 * exclude their right and bottom edges.
 */
#include "platform/ui/MonitorList.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"

namespace {

bool IsEmpty(const NLX_Rect& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

int64_t OverlapArea(const NLX_Rect& a, const NLX_Rect& b) {
    // Widened before subtracting, as the width between two 32-bit edges may need 33 bits. Edges 0
    // to 100 against 50 to 200 give 100 - 50 = 50; a negative result means a gap.
    int64_t w = int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
    int64_t h = int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared; in floating point, as the square of a gap across the whole range
// does not fit 64 bits.
double Distance(const NLX_Rect& a, const NLX_Rect& b) {
    // At most one of the two differences is positive, and 0 covers overlap on this axis. Gaps of
    // 30 and 40 give 900 + 1600 = 2500; the root is not needed for comparing.
    const double dx = static_cast<double>(
        std::max<int64_t>({0, int64_t{b.left} - a.right, int64_t{a.left} - b.right}));
    const double dy = static_cast<double>(
        std::max<int64_t>({0, int64_t{b.top} - a.bottom, int64_t{a.top} - b.bottom}));
    return dx * dx + dy * dy;
}

// The screen the rectangle overlaps most, or else the nearest one.
bool NearestScreen(const NLX_Rect& rect, NLX_ScreenInfo& found) {
    NLX_UIServices* services = NLX_GetUIServices();
    if (services == nullptr)
        return false;
    std::vector<NLX_ScreenInfo> screens = services->GetScreens();
    if (screens.empty())
        return false;
    const NLX_ScreenInfo* best = &screens.front();
    // Below any real overlap, so the first screen is always taken and sets the distance to beat.
    int64_t bestOverlap = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const NLX_ScreenInfo& screen : screens) {
        int64_t overlap = OverlapArea(rect, screen.Rect());
        double distance = Distance(rect, screen.Rect());
        // Distance decides only while no screen overlaps at all; any overlap then beats every
        // distance. Equal values keep the screen listed first.
        if (overlap > bestOverlap ||
            (overlap == 0 && bestOverlap == 0 && distance < bestDistance)) {
            best = &screen;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    found = *best;
    return true;
}

void Offset(NLX_Rect& rect, int32_t dx, int32_t dy) {
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

// A rectangle computed in 64 bits, so that a stored one of any size clips
// without overflow.
struct WideRect {
    int64_t left, top, right, bottom;
};

int32_t Narrow(int64_t value) {
    // Clamps to the nearest 32-bit limit instead of wrapping, which could turn a far right edge
    // into a negative one.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

NLX_Rect Narrow(const WideRect& rect) {
    return {Narrow(rect.left), Narrow(rect.top), Narrow(rect.right), Narrow(rect.bottom)};
}

}  // namespace

void NLX_GetWorkspaceOrigin(int32_t& x, int32_t& y) {
    x = 0;
    y = 0;
    NLX_UIServices* services = NLX_GetUIServices();
    if (services == nullptr)
        return;
    const std::vector<NLX_ScreenInfo> screens = services->GetScreens();
    auto primary = std::find_if(screens.begin(), screens.end(),
                                [](const NLX_ScreenInfo& screen) { return screen.primary; });
    // When no screen is marked primary, the first one takes its place; with no screens the origin
    // stays (0, 0).
    if (primary == screens.end())
        primary = screens.begin();
    if (primary != screens.end()) {
        // With a bar 40 pixels high along the top of the primary screen, the origin is (0, 40).
        x = primary->workArea.left;
        y = primary->workArea.top;
    }
}

NLX_Status NLX_MonitorList::Refresh() {
    // Cleared before the services are checked, so a failed refresh leaves an empty list rather
    // than old records.
    m_records.clear();
    NLX_UIServices* services = NLX_GetUIServices();
    if (services == nullptr)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    std::vector<NLX_ScreenInfo> screens = services->GetScreens();
    std::wstring error;
    NLX_GetWindowsErrorText(ENODEV, error);
    for (size_t i = 0; i < screens.size(); ++i) {
        const NLX_ScreenInfo& screen = screens[i];
        NLX_MonitorRecord record;
        // Numbered by place in the services' list, not in m_records. If the second of three
        // screens is skipped, the records at 0 and 1 hold monitors 1 and 3.
        record.monitor = static_cast<uint32_t>(i + 1);
        // A screen without an area has no monitor information to read.
        if (IsEmpty(screen.Rect())) {
            NLX_LOG(NLX_LOG_ERROR, L"Error reading monitor info for 0x%08X: %S", record.monitor,
                    error);
            NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            continue;
        }
        record.rect = screen.Rect();
        record.workArea = screen.workArea;
        record.flags = screen.primary ? NLX_MonitorRecord::kPrimary : 0;
        record.deviceName = screen.name;
        if (screen.name.empty()) {
            NLX_LOG(NLX_LOG_ERROR, L"Error reading display device info for '%S': %S", screen.name,
                    error);
            NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            // A skipped screen is logged but does not fail the refresh, so NLX_STATUS_OK does not
            // mean that every screen has a record.
            continue;
        }
        record.stateFlags = NLX_MonitorRecord::kAttachedToDesktop |
                            (screen.primary ? NLX_MonitorRecord::kPrimaryDevice : 0);
        m_records.push_back(std::move(record));
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MonitorList::GetAt(size_t index, NLX_MonitorRecord& record) const {
    if (index >= m_records.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    record = m_records[index];
    return NLX_STATUS_OK;
}

NLX_Status NLX_MonitorList::FindByName(const std::wstring& name, NLX_MonitorRecord& record) const {
    for (const NLX_MonitorRecord& entry : m_records) {
        // Exact, case-sensitive comparison; the first match is copied. On a miss the caller's
        // record is left as it was.
        if (entry.deviceName == name) {
            record = entry;
            return NLX_STATUS_OK;
        }
    }
    return NLX_STATUS_INVALID_PARAMETER;
}

void NLX_ClipRectToMonitor(NLX_Rect& rect, uint32_t flags) {
    int32_t dx = 0;
    int32_t dy = 0;
    if (flags & NLX_CLIP_WORKSPACE)
        NLX_GetWorkspaceOrigin(dx, dy);
    // Workspace input is moved into screen coordinates for the fitting and moved back at the end.
    // Without the flag both offsets are 0, and when no screen is found the rectangle comes back
    // unchanged.
    WideRect wide{int64_t{rect.left} + dx, int64_t{rect.top} + dy, int64_t{rect.right} + dx,
                  int64_t{rect.bottom} + dy};
    NLX_ScreenInfo screen;
    if (NearestScreen(Narrow(wide), screen)) {
        const int64_t w = wide.right - wide.left;
        const int64_t h = wide.bottom - wide.top;
        const NLX_Rect whole = screen.Rect();
        // The screen is chosen by its whole area even when the rectangle is then fitted to the
        // work area.
        const NLX_Rect& target = (flags & NLX_CLIP_WORKAREA) ? screen.workArea : whole;
        if (flags & NLX_CLIP_CENTER) {
            // Centering keeps the size: 800 wide on 0 to 1920 gives 560 to 1360, while 2500 wide
            // gives -290 to 2210 and hangs over both sides.
            wide.left = target.left + (int64_t{target.right} - target.left - w) / 2;
            wide.top = target.top + (int64_t{target.bottom} - target.top - h) / 2;
            wide.right = wide.left + w;
            wide.bottom = wide.top + h;
        } else {
            // Moves first and cuts only what cannot fit. On 0 to 1920, a rectangle 800 wide at
            // 1500 moves to 1120. One 2500 wide gets min(left, -580), which the outer max raises
            // to 0, so an oversized rectangle keeps its top-left corner on the target.
            wide.left = std::max<int64_t>(target.left, std::min(wide.left, target.right - w));
            wide.top = std::max<int64_t>(target.top, std::min(wide.top, target.bottom - h));
            // Takes effect only when the rectangle is larger than the target, as in the 2500 case,
            // where the right edge is cut to 1920.
            wide.right = std::min<int64_t>(target.right, wide.left + w);
            wide.bottom = std::min<int64_t>(target.bottom, wide.top + h);
        }
    }
    rect = Narrow({wide.left - dx, wide.top - dy, wide.right - dx, wide.bottom - dy});
}

void NLX_AdjustPlacementOnMonitor(NLX_WindowPlacement& placement, const NLX_Rect& windowRect) {
    if (placement.showCommand != NLX_WindowPlacement::kShowNormal)
        return;
    NLX_ScreenInfo screen;
    if (!NearestScreen(windowRect, screen))
        return;
    if (windowRect == placement.normalPosition)
        return;
    const NLX_Rect& work = screen.workArea;
    // Three shared edges mark a window that fills one side of the work area. On a work area of
    // 1920 x 1040, a left half of 960 x 1040 shares left, top and bottom and is taken over; a
    // quarter in a corner shares only two and is left alone.
    int edges = (windowRect.left == work.left) + (windowRect.top == work.top) +
                (windowRect.right == work.right) + (windowRect.bottom == work.bottom);
    if (edges < 3)
        return;
    placement.normalPosition = windowRect;
    int32_t dx = 0;
    int32_t dy = 0;
    NLX_GetWorkspaceOrigin(dx, dy);
    // windowRect is in screen coordinates, while normalPosition is kept in workspace coordinates.
    Offset(placement.normalPosition, -dx, -dy);
}

NLX_Status NLX_GetWindowPlacementOnMonitor(const QWidget* window, NLX_WindowPlacement& placement) {
    // Reset first, so a null window yields a default placement along with NLX_STATUS_OK.
    placement = NLX_WindowPlacement();
    if (window == nullptr)
        return NLX_STATUS_OK;
    // The order decides when several hold: a hidden window reports kHide even if it is also
    // minimized or maximized.
    placement.showCommand = window->isHidden()      ? NLX_WindowPlacement::kHide
                            : window->isMinimized() ? NLX_WindowPlacement::kShowMinimized
                            : window->isMaximized() ? NLX_WindowPlacement::kShowMaximized
                                                    : NLX_WindowPlacement::kShowNormal;
    QRect normal = window->normalGeometry();
    // An empty normalGeometry is not valid, so the current geometry stands in for it.
    if (!normal.isValid())
        normal = window->geometry();
    // QRect::right() is left + width - 1, so the exclusive edge is computed from the width: 100
    // pixels from 0 end at 100, not 99.
    NLX_Rect screenNormal{normal.left(), normal.top(), normal.left() + normal.width(),
                          normal.top() + normal.height()};
    int32_t dx = 0;
    int32_t dy = 0;
    NLX_GetWorkspaceOrigin(dx, dy);
    placement.normalPosition = screenNormal;
    Offset(placement.normalPosition, -dx, -dy);
    // The frame includes the title bar and borders, unlike the normal geometry above, so the edge
    // test compares the window's full outline with the work area.
    QRect frame = window->frameGeometry();
    NLX_Rect windowRect{frame.left(), frame.top(), frame.left() + frame.width(),
                        frame.top() + frame.height()};
    NLX_AdjustPlacementOnMonitor(placement, windowRect);
    return NLX_STATUS_OK;
}
