/*
 * Supplies the static data for the main window's menu bar and its keyboard shortcuts, handed out
 * as read-only spans by two accessor functions. The menu is a flat list in which position and
 * begin/end markers express the nesting, so the order of the rows is the structure. The two tables
 * are joined only by command number: a key and a menu row that carry the same number stand for the
 * same command. Text after a tab in a label merely displays a shortcut, and the key itself is
 * bound by the accelerator table, so both must change together.
 */
#include "quendrel/MainMenu.h"

namespace {

using ui::MenuTemplate;
// These short names keep each row of the table below on one line.
constexpr MenuTemplate::Kind kPopup = MenuTemplate::kPopup;
constexpr MenuTemplate::Kind kItem = MenuTemplate::kItem;
constexpr MenuTemplate::Kind kSeparator = MenuTemplate::kSeparator;
constexpr MenuTemplate::Kind kEnd = MenuTemplate::kEnd;

// Each kPopup row opens a menu that runs until its matching kEnd, and a popup inside another one
// nests. In the View menu, for example, the Layout popup raises the depth from 1 to 2, the kEnd
// after "Reset User Interface" brings it back to 1, and the Refresh row therefore belongs to View
// again. A missing or extra kEnd would shift every later row to another level. Popups, separators
// and end rows carry command 0, and there is no final terminator beyond the last popup's own kEnd,
// as the span supplies the length.
constexpr MenuTemplate kMenu[] = {
    {kPopup, 0, L"&File"},
    {kItem, 57665, L"E&xit"},
    {kEnd, 0, nullptr},

    {kPopup, 0, L"&Device"},
    {kItem, 32773, L"Disco&ver"},
    {kSeparator, 0, nullptr},
    {kItem, 32771, L"&Connect\tCtrl+O"},
    {kItem, 32772, L"&Disconnect\tCtrl+D"},
    {kSeparator, 0, nullptr},
    {kItem, 33323, L"&New Configuration"},
    {kItem, 32966, L"&Open Configuration..."},
    {kItem, 32965, L"&Save Configuration..."},
    {kSeparator, 0, nullptr},
    {kItem, 33453, L"Open Overla&y Template..."},
    {kItem, 33454, L"Save Overlay &Template..."},
    {kItem, 33746, L"O&pen Video Streams Template..."},
    {kItem, 33747, L"Save Video Streams Te&mplate..."},
    {kItem, 33522, L"Open Sc&heduled Tasks Template..."},
    {kItem, 33523, L"Save Scheduled Tas&ks Template..."},
    {kItem, 33744, L"Open &Access Control Template..."},
    {kItem, 33745, L"Save Access Contro&l Template..."},
    {kSeparator, 0, nullptr},
    {kItem, 33294, L"&Read Configuration"},
    {kItem, 33184, L"S&end Configuration"},
    {kSeparator, 0, nullptr},
    {kItem, 32824, L"&Install Software..."},
    {kSeparator, 0, nullptr},
    {kItem, 33482, L"__DNT__RECENT_DEVICES\tCtrl+Alt+1"},
    {kEnd, 0, nullptr},

    {kPopup, 0, L"&Log"},
    {kItem, 32781, L"&Clear\tCtrl+E"},
    {kItem, 32797, L"&Save Log (displayed)"},
    {kItem, 32798, L"S&ave Log (memory)"},
    {kSeparator, 0, nullptr},
    {kItem, 32814, L"&View\tCtrl+L"},
    {kSeparator, 0, nullptr},
    {kItem, 33188, L"Ena&ble Diagnostic Log"},
    {kSeparator, 0, nullptr},
    {kItem, 33362, L"Show &Time of Day"},
    {kItem, 32813, L"Show &Information"},
    {kItem, 32812, L"Show Detailed &Errors"},
    {kItem, 32800, L"Show C&ommands"},
    {kItem, 32801, L"Show &Raw Commands"},
    {kItem, 32802, L"Show Raw &Wrapped Commands"},
    {kItem, 32810, L"Show &Message Sequences"},
    {kItem, 32818, L"Show Source &File Information"},
    {kItem, 32827, L"Show &Hex Messages"},
    {kItem, 32828, L"Show &Parsed Messages"},
    {kItem, 33154, L"Show &Developer Messages"},
    {kEnd, 0, nullptr},

    {kPopup, 0, L"&Presets"},
    {kItem, 32805, L"&Save Power On Default"},
    {kItem, 32806, L"&Recall Power On Default"},
    {kEnd, 0, nullptr},

    {kPopup, 0, L"&View"},
    {kItem, 59392, L"&Toolbar"},
    {kItem, 33187, L"T&our/Preset Bar"},
    {kItem, 33528, L"Re&fresh Bar"},
    {kItem, 59393, L"&Status Bar"},
    {kSeparator, 0, nullptr},
    {kItem, 32968, L"__DNT__PANELS"},
    {kSeparator, 0, nullptr},
    {kPopup, 0, L"La&yout"},
    {kItem, 33059, L"Revert to &Default"},
    {kSeparator, 0, nullptr},
    {kItem, 32993, L"__DNT__LAYOUT"},
    {kSeparator, 0, nullptr},
    {kItem, 33141, L"&Create Panel..."},
    {kItem, 33151, L"&Paste Panel"},
    {kSeparator, 0, nullptr},
    {kItem, 33168, L"Create &New Layout..."},
    {kItem, 33175, L"&Import Layout..."},
    {kItem, 33176, L"&Export Layout..."},
    {kSeparator, 0, nullptr},
    {kItem, 33150, L"Reset User Interface"},
    {kEnd, 0, nullptr},
    {kSeparator, 0, nullptr},
    {kItem, 32807, L"&Refresh\tF5"},
    {kSeparator, 0, nullptr},
    {kItem, 33456, L"&Hardware Accelerated Video Decoding"},
    {kEnd, 0, nullptr},

    {kPopup, 0, L"&Help"},
    {kItem, 33298, L"&Contents"},
    {kItem, 57666, L"&Index"},
    {kItem, 33345, L"&Search"},
    {kSeparator, 0, nullptr},
    {kItem, 33344, L"&Printable User Guide"},
    {kSeparator, 0, nullptr},
    {kItem, 33457, L"Open &Log Files Folder"},
    {kItem, 33458, L"Open &Network Connections Folder"},
    {kSeparator, 0, nullptr},
    {kItem, 57664, L"&About KVX Quendrel..."},
    {kEnd, 0, nullptr},
};

// Several keys may share a command: F5 and Ctrl+F5 both send 32807, the number of the Refresh row.
// The digit keys run from 33482 for Ctrl+Alt+1 to 33491 for Ctrl+Alt+0, so 0 counts as the tenth.
// Only the first of these has a row in the menu table; the others, like F6 or Ctrl+P, exist as
// keys alone.
constexpr ui::AcceleratorTemplate kAccelerators[] = {
    {L"Ctrl+O", 32771},     {L"Ctrl+D", 32772},      {L"Ctrl+Alt+1", 33482},
    {L"Ctrl+Alt+2", 33483}, {L"Ctrl+Alt+3", 33484},  {L"Ctrl+Alt+4", 33485},
    {L"Ctrl+Alt+5", 33486}, {L"Ctrl+Alt+6", 33487},  {L"Ctrl+Alt+7", 33488},
    {L"Ctrl+Alt+8", 33489}, {L"Ctrl+Alt+9", 33490},  {L"Ctrl+Alt+0", 33491},
    {L"Ctrl+Alt+M", 731},   {L"Ctrl+Alt+D", 32825},  {L"Ctrl+E", 32781},
    {L"Ctrl+Tab", 33169},   {L"F6", 33368},          {L"Ctrl+Shift+Tab", 33170},
    {L"Shift+F6", 33369},   {L"Ctrl+Alt+Right", 29}, {L"Ctrl+Alt+Left", 28},
    {L"Ctrl+P", 33348},     {L"Ctrl+L", 32814},      {L"F5", 32807},
    {L"Ctrl+F5", 32807},
};

}  // namespace

// The span refers to an array with static storage, so callers may keep it for the life of the
// program and must not free it.
std::span<const ui::MenuTemplate> NLX_MainMenu() {
    return kMenu;
}

// Same lifetime as the menu span; the count comes from the array, so a new row needs no other
// change here.
std::span<const ui::AcceleratorTemplate> NLX_MainAccelerators() {
    return kAccelerators;
}
