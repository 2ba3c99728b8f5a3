#pragma once
// The named dock state of the main frame as a layout file stores it: the
// screen and frame sizes and one record per control bar, named through
// NLX_ControlBarNames. It is captured from and applied to the frame's dock
// model (ui::DockModel), where the floating panes are the bars of floating
// frames, as the docking kit has them.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "core/Status.h"
#include "platform/ui/DockModel.h"
#include "xml/Token.h"

class NLX_ControlBarNames;
class NLX_XmlReader;
class NLX_XmlWriter;

// The dock bar id of every floating frame.
inline constexpr int32_t NLX_DOCKBAR_FLOAT = 0xE81F;
// Above this many bars a dock state is not applied.
inline constexpr size_t NLX_DOCKSTATE_MOST_BARS = 128;

struct NLX_DockBarState {
    static constexpr int32_t kNoFloatPosition = INT32_MIN;  // 0x80000000

    std::wstring name;
    bool visible = true;
    bool docking = false;                  // the bar can dock
    bool floating = false;                 // a floating frame's dock bar
    std::vector<std::wstring> dockedBars;  // a dock bar's bars, "__separator__" a row break
    NLX_Rect mruDockRect;
    uint32_t mruWidth = 32767;
    int32_t mruDockId = 0;
    uint32_t floatStyle = 0;
    NLX_Point mruFloatPosition{kNoFloatPosition, kNoFloatPosition};
    NLX_Point position;
    ui::DockSize floatSize;  // panes only
    ui::DockSize horzSize;
    ui::DockSize vertSize;
    bool operator==(const NLX_DockBarState&) const = default;
};

class NLX_DockState {
  public:
    virtual ~NLX_DockState() = default;

    NLX_Status Capture(const ui::DockModel& model, const NLX_ControlBarNames& names);
    // Fills an empty model; bars that do not resolve are left out.
    NLX_Status Apply(ui::DockModel& model, const ui::Frame& frame,
                     const NLX_ControlBarNames& names) const;
    // The reader stands after the start tag of "dockstate".
    virtual NLX_Status Read(NLX_XmlReader& reader);
    virtual NLX_Status Write(NLX_XmlWriter& writer) const;
    void Clear();

    ui::DockSize screenSize;
    ui::DockSize frameSize;
    std::vector<NLX_DockBarState> bars;
};

// The layout manager's steps: the frame's dock state into the document's
// (cleared when capturing fails), and the document's onto the frame.
NLX_Status CaptureDockState(ui::Frame& frame, const NLX_ControlBarNames& names,
                            NLX_DockState& state);
NLX_Status ApplyDockState(ui::Frame& frame, const NLX_ControlBarNames& names,
                          const NLX_DockState& state);
