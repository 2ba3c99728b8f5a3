#pragma once
// The main window's placement state, which the "window" element of a
// display document carries: where the normal window stands, whether it is
// maximized and which bars it shows. The main frame owns the one instance
// (Current() reaches it) and applies it at its first show; the document
// reads and writes the element through it.

#include <cstdint>

#include "core/Status.h"
#include "platform/ui/MonitorList.h"

class NLX_Token;
class NLX_XmlReader;
class NLX_XmlWriter;

// Full-screen modes.
inline constexpr uint32_t NLX_FULL_SCREEN_NONE = 0;
inline constexpr uint32_t NLX_FULL_SCREEN_MONITOR = 1;
inline constexpr uint32_t NLX_FULL_SCREEN_WORKAREA = 2;

class NLX_MainWindowPlacement {
  public:
    // The new instance becomes the current one until it is destroyed.
    NLX_MainWindowPlacement();
    virtual ~NLX_MainWindowPlacement();
    NLX_MainWindowPlacement(const NLX_MainWindowPlacement&) = delete;
    NLX_MainWindowPlacement& operator=(const NLX_MainWindowPlacement&) = delete;

    // Null while there is none.
    static NLX_MainWindowPlacement* Current();

    // The token stands on the "window" start. 201 for a "location" without
    // exactly four numbers, 602 for a value without its end tag.
    NLX_Status ReadWindow(NLX_XmlReader& reader, const NLX_Token& start);
    NLX_Status WriteWindow(NLX_XmlWriter& writer);

    bool noDocumentPlacement = true;
    NLX_WindowPlacement documentPlacement;
    bool toolBarShown = true;
    bool statusBarShown = true;
    NLX_WindowPlacement savedPlacement;  // the normal window's, while in full screen
    uint32_t fullScreenMode = NLX_FULL_SCREEN_NONE;

  protected:
    // The window's placement now; without a window, the document's.
    virtual NLX_WindowPlacement CurrentPlacement() const { return documentPlacement; }
    // Shows or hides the bars as the two flags say; the frame's to do.
    virtual void ApplyBars() {}
};
