#pragma once
// Services that the framework calls and the user interface provides: posting
// work to the user-interface thread, message boxes, the clipboard, the
// theme's colours, timers by id, the mouse pointer, the keyboard focus and
// popup menus. The programs install their Qt forms at start-up; tests and
// tools install stand-ins.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"

// Message box styles and answers (the values the stored texts and callers use).
// The low four bits choose the button set, the next four the icon, the next
// four the default button (the first of the set when 0).
inline constexpr uint32_t NLX_MB_OK = 0x00;
inline constexpr uint32_t NLX_MB_OKCANCEL = 0x01;
inline constexpr uint32_t NLX_MB_ABORTRETRYIGNORE = 0x02;
inline constexpr uint32_t NLX_MB_YESNOCANCEL = 0x03;
inline constexpr uint32_t NLX_MB_YESNO = 0x04;
inline constexpr uint32_t NLX_MB_RETRYCANCEL = 0x05;
inline constexpr uint32_t NLX_MB_TYPEMASK = 0x0F;
inline constexpr uint32_t NLX_MB_ICONERROR = 0x10;
inline constexpr uint32_t NLX_MB_ICONQUESTION = 0x20;
inline constexpr uint32_t NLX_MB_ICONWARNING = 0x30;
inline constexpr uint32_t NLX_MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t NLX_MB_ICONMASK = 0xF0;
inline constexpr uint32_t NLX_MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t NLX_MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t NLX_MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t NLX_MB_DEFBUTTON4 = 0x300;
inline constexpr uint32_t NLX_MB_DEFMASK = 0xF00;

inline constexpr int NLX_IDOK = 1;
inline constexpr int NLX_IDCANCEL = 2;
inline constexpr int NLX_IDABORT = 3;
inline constexpr int NLX_IDRETRY = 4;
inline constexpr int NLX_IDIGNORE = 5;
inline constexpr int NLX_IDYES = 6;
inline constexpr int NLX_IDNO = 7;

// System colour indexes of GetThemeColor.
inline constexpr int NLX_SYSCOLOR_SCROLLBAR = 0;
inline constexpr int NLX_SYSCOLOR_BACKGROUND = 1;
inline constexpr int NLX_SYSCOLOR_ACTIVECAPTION = 2;
inline constexpr int NLX_SYSCOLOR_INACTIVECAPTION = 3;
inline constexpr int NLX_SYSCOLOR_MENU = 4;
inline constexpr int NLX_SYSCOLOR_WINDOW = 5;
inline constexpr int NLX_SYSCOLOR_WINDOWFRAME = 6;
inline constexpr int NLX_SYSCOLOR_MENUTEXT = 7;
inline constexpr int NLX_SYSCOLOR_WINDOWTEXT = 8;
inline constexpr int NLX_SYSCOLOR_CAPTIONTEXT = 9;
inline constexpr int NLX_SYSCOLOR_APPWORKSPACE = 12;
inline constexpr int NLX_SYSCOLOR_HIGHLIGHT = 13;
inline constexpr int NLX_SYSCOLOR_HIGHLIGHTTEXT = 14;
inline constexpr int NLX_SYSCOLOR_BTNFACE = 15;
inline constexpr int NLX_SYSCOLOR_BTNSHADOW = 16;
inline constexpr int NLX_SYSCOLOR_GRAYTEXT = 17;
inline constexpr int NLX_SYSCOLOR_BTNTEXT = 18;
inline constexpr int NLX_SYSCOLOR_BTNHIGHLIGHT = 20;
inline constexpr int NLX_SYSCOLOR_3DDKSHADOW = 21;
inline constexpr int NLX_SYSCOLOR_3DLIGHT = 22;
inline constexpr int NLX_SYSCOLOR_INFOTEXT = 23;
inline constexpr int NLX_SYSCOLOR_INFOBK = 24;
inline constexpr int NLX_SYSCOLOR_HOTLIGHT = 26;

class NLX_RenderWindow;

// A receiver of timers by id (the UI services' StartTimer). Its timers stop
// when it goes.
class NLX_UITimerTarget {
  public:
    virtual ~NLX_UITimerTarget();
    virtual void OnUITimer(uint32_t id) = 0;
};

// A point on the desktop, in pixels.
struct NLX_ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const NLX_ScreenPoint&) const = default;
};

// One screen of the desktop, in place of a display adapter and its monitor.
struct NLX_ScreenInfo {
    std::wstring name;         // the output's name ("DP-1"); empty when unknown
    std::wstring description;  // maker and model; empty when unknown
    // The screen's place on the virtual desktop, in pixels.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;  // Hz; 0 when unknown
    // The screen without panels and docks, right and bottom exclusive.
    NLX_Rect workArea;
    bool primary = false;

    NLX_Rect Rect() const { return {x, y, x + width, y + height}; }
    bool operator==(const NLX_ScreenInfo&) const = default;
};

// Every call may come from any thread. Calls that change the user interface
// run on the user-interface thread: from another thread they are queued and
// return at once (timers, the pointer, the focus) or wait for it (message
// boxes, the clipboard, popup menus). Calls that read it answer from a copy
// the user-interface thread keeps current (theme colours, the drag distance)
// or wait for it (the clipboard, screens, the pointer's position, the focus).
// A call that waits must not come from a thread the user-interface thread
// itself waits for.
class NLX_UIServices {
  public:
    virtual ~NLX_UIServices() = default;

    // True on the thread that runs the user interface.
    virtual bool IsUIThread() const = 0;
    // Queues work to run on the user-interface thread. False when it cannot
    // be queued (the service is shutting down); the work is then dropped.
    virtual bool PostToUIThread(std::function<void()> work) = 0;

    // Shows a modal message box and returns the answer (NLX_IDOK ...). Waits.
    virtual int MessageBox(std::wstring_view text, std::wstring_view caption, uint32_t style) = 0;

    // Asks for a file to save or to open, a name without an extension taking
    // the default one (without the dot): true with its path when the user
    // chose one. Waits.
    virtual bool ChooseFile(bool /*save*/, std::wstring_view /*defaultExtension*/,
                            std::wstring& /*path*/) {
        return false;
    }

    // Both wait.
    virtual bool GetClipboardText(std::wstring& text) = 0;
    virtual bool SetClipboardText(std::wstring_view text) = 0;

    // A colour of the current theme (0xAABBGGRR), by the system colour index.
    // From the kept copy.
    virtual uint32_t GetThemeColor(int index) const = 0;

    // The screens, the primary one first; empty without a display. Waits.
    virtual std::vector<NLX_ScreenInfo> GetScreens() const { return {}; }

    // Timers by id on the user-interface thread, on the framework clock.
    // Starting an id again keeps one timer with the new period; a timer fires
    // until stopped. Queued from another thread, in the order of the calls:
    // once a call has returned, a timer it replaced or stopped no longer
    // fires (a call to the target already running still ends).
    virtual bool StartTimer(NLX_UITimerTarget*, uint32_t /*id*/, uint32_t /*milliseconds*/) {
        return false;
    }
    // False when the target had no timer of that id.
    virtual bool StopTimer(NLX_UITimerTarget*, uint32_t /*id*/) { return false; }
    // Every timer of the target; its destructor calls it.
    virtual void StopTimers(NLX_UITimerTarget*) {}

    // The pointer's display count, raised (show) or lowered by one; the
    // pointer shows while the count is not negative. Returns the new count at
    // once; the pointer follows on the user-interface thread.
    virtual int32_t ShowPointer(bool show) { return show ? 0 : -1; }
    // Waits.
    virtual NLX_ScreenPoint GetPointerPosition() const { return {}; }
    // How far the pointer moves, in pixels, before a drag begins. From the
    // kept copy.
    virtual void GetDragDistance(int32_t& x, int32_t& y) const { x = y = 4; }

    // The keyboard focus. HasFocus waits; SetFocus is queued.
    virtual bool HasFocus(NLX_RenderWindow*) const { return false; }
    virtual void SetFocus(NLX_RenderWindow*) {}

    // Shows a submenu of one of the program's menus at the point (desktop
    // pixels) and waits; the chosen command goes to the owner window. False
    // when the program has no such menu.
    virtual bool TrackPopupMenu(int32_t /*menu*/, int32_t /*submenu*/, NLX_ScreenPoint,
                                NLX_RenderWindow* /*owner*/) {
        return false;
    }
};

// The installed services, or null before the program installs them.
NLX_UIServices* NLX_GetUIServices();
void NLX_SetUIServices(NLX_UIServices* services);
