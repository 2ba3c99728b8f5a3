#pragma once
// The dock model: one neutral record per bar of a frame (tool bars, the
// status bar, docking panes and the four dock sites) with the screen and
// frame sizes, captured from a ui::Frame and applied to one. QMainWindow has
// no row model of its own, so the order of a site's bars and its row breaks
// are the model's: capturing takes the visible bars' order from where they
// lie and keeps hidden bars where the model last had them.

#include <cstdint>
#include <vector>

#include "core/Settings.h"

namespace ui {

class Frame;

// The ids of the status bar and the four dock sites.
inline constexpr int32_t kStatusBarId = 0xE801;
inline constexpr int32_t kDockSiteTop = 0xE81B;
inline constexpr int32_t kDockSiteBottom = 0xE81C;
inline constexpr int32_t kDockSiteLeft = 0xE81D;
inline constexpr int32_t kDockSiteRight = 0xE81E;

struct DockSize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const DockSize&) const = default;
};

struct DockBarRecord {
    enum Kind : int32_t { kToolBar, kStatusBar, kPane, kDockSite };
    int32_t id = 0;
    Kind kind = kToolBar;
    bool visible = true;
    bool docking = true;  // may dock at a site
    bool floating = false;
    int32_t site = 0;           // the site it is docked at, 0 when floating
    std::vector<int32_t> bars;  // a site: its bars in order, 0 for a row break
    int32_t x = 0;              // position in the frame (docked)
    int32_t y = 0;
    NLX_Rect floatRect;        // screen coordinates
    DockSize horz;             // panes: docked top or bottom
    DockSize vert;             // panes: docked left or right
    DockSize floatSize;        // panes: floating
    std::vector<int32_t> mru;  // the docking kit's own fields, carried through
    bool operator==(const DockBarRecord&) const = default;
};

struct DockModel {
    std::vector<DockBarRecord> bars;
    DockSize screen;
    DockSize frame;
    bool operator==(const DockModel&) const = default;

    const DockBarRecord* Find(int32_t id) const;
    DockBarRecord* Find(int32_t id);
};

DockModel CaptureDockModel(Frame& frame);
// Bars of the model that the frame does not have are left out.
void ApplyDockModel(Frame& frame, const DockModel& model);

}  // namespace ui
