#pragma once
// The desktop's monitors (from the screen list of the UI services), fitting a
// rectangle onto the monitor it lies on, and a window placement that restores
// a window snapped to a side of the work area at its snapped size.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "core/Status.h"

class QWidget;

struct NLX_MonitorRecord {
    uint32_t monitor = 0;  // the handle: the screen's place in the desktop's list, from 1
    NLX_Rect rect;
    NLX_Rect workArea;
    uint32_t flags = 0;       // kPrimary
    std::wstring deviceName;  // the screen's name
    uint32_t stateFlags = 0;  // kAttachedToDesktop, kPrimaryDevice

    static constexpr uint32_t kPrimary = 0x1;
    static constexpr uint32_t kAttachedToDesktop = 0x1;
    static constexpr uint32_t kPrimaryDevice = 0x4;
};

class NLX_MonitorList {
  public:
    virtual ~NLX_MonitorList() = default;

    // Every screen counts as attached to the desktop. 105 without a desktop.
    NLX_Status Refresh();
    // 200 (traced) for an index at or beyond the count.
    NLX_Status GetAt(size_t index, NLX_MonitorRecord& record) const;
    // The first record whose device name is the name exactly; 200 (not traced).
    NLX_Status FindByName(const std::wstring& name, NLX_MonitorRecord& record) const;
    size_t GetCount() const { return m_records.size(); }

  private:
    std::vector<NLX_MonitorRecord> m_records;
};

inline constexpr uint32_t NLX_CLIP_CENTER = 0x1;
inline constexpr uint32_t NLX_CLIP_WORKAREA = 0x2;
inline constexpr uint32_t NLX_CLIP_WORKSPACE = 0x4;

// Centres (flag 1) or clips the rectangle onto the monitor it lies on or is
// nearest to: its work area with flag 2; in workspace coordinates with flag 4.
void NLX_ClipRectToMonitor(NLX_Rect& rect, uint32_t flags);

// Workspace coordinates start at the top left of the primary screen's work
// area (of the first screen when none is primary), whichever screen a
// window is on: the origin in screen coordinates.
void NLX_GetWorkspaceOrigin(int32_t& x, int32_t& y);

// A window's placement; the normal position is in workspace coordinates.
struct NLX_WindowPlacement {
    uint32_t length = 44;
    uint32_t flags = 0;
    uint32_t showCommand = kShowNormal;
    int32_t minX = -1, minY = -1;
    int32_t maxX = -1, maxY = -1;
    NLX_Rect normalPosition;

    static constexpr uint32_t kHide = 0;
    static constexpr uint32_t kShowNormal = 1;
    static constexpr uint32_t kShowMinimized = 2;
    static constexpr uint32_t kShowMaximized = 3;
    bool operator==(const NLX_WindowPlacement&) const = default;
};

// A normally shown window whose rectangle (screen coordinates) differs from
// its normal position and shares three or four edges with its monitor's work
// area takes the rectangle as its normal position.
void NLX_AdjustPlacementOnMonitor(NLX_WindowPlacement& placement, const NLX_Rect& windowRect);

// Reads the top-level window's placement and adjusts it as above; always 0.
NLX_Status NLX_GetWindowPlacementOnMonitor(const QWidget* window, NLX_WindowPlacement& placement);
