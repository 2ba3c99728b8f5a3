#include "quendrel/dialogs/video/VideoMenu.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/ui/Menus.h"

namespace {

using M = ui::MenuTemplate;

constexpr M Popup(const wchar_t* text) {
    return {M::kPopup, 0, text};
}
constexpr M Item(int id, const wchar_t* text) {
    return {M::kItem, id, text};
}
constexpr M kSeparator{M::kSeparator, 0, nullptr};
constexpr M kEnd{M::kEnd, 0, nullptr};

template <size_t... N>
constexpr auto Join(const std::array<M, N>&... parts) {
    std::array<M, (N + ...)> rows{};
    size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), rows.begin() + at), at += N), ...);
    return rows;
}

// In both the text and the picture popups.
constexpr std::array<M, 13> kNativeSizes = {
    Popup(L"Native &Video Resolution"),
    Item(418, L"1920 x 1080"),
    Item(33293, L"1280 x 720"),
    Item(33191, L"720 x 480"),
    Item(33371, L"704 x 480"),
    Item(33297, L"704 x 240"),
    Item(33196, L"640 x 480"),
    Item(33197, L"640 x 240"),
    Item(567, L"352 x 240"),
    Item(33198, L"320 x 240"),
    kSeparator,
    Item(33199, L"&Custom..."),
    kEnd,
};

constexpr const wchar_t* kFieldTexts[] = {
    L"&Camera Name",
    L"P&reset Name",
    L"ID Line &1",
    L"ID Line &2",
    L"&Pan",
    L"&Tilt",
    L"Compass Directio&n",
    L"&Date",
    L"T&ime",
    L"Date/Time (Long &Format)",
    L"IP Addre&ss",
    L"Software &Version",
    L"M&AC Address",
    L"&Multidrop Address",
    L"&Baud Rate",
    L"Video &URL",
};
constexpr size_t kFieldCount = std::size(kFieldTexts);

// The Set and the Append popups list the same fields under their own ids.
constexpr std::array<M, kFieldCount + 2> DynamicText(const wchar_t* name,
                                                     const std::array<int, kFieldCount>& ids) {
    std::array<M, kFieldCount + 2> rows{};
    rows[0] = Popup(name);
    for (size_t i = 0; i < kFieldCount; ++i) rows[i + 1] = Item(ids[i], kFieldTexts[i]);
    rows[kFieldCount + 1] = kEnd;
    return rows;
}

constexpr std::array kGeneral = {
    Popup(L"__DNT__GENERAL"),
    Item(32835, L"New &Text Overlay"),
    Item(32961, L"New &Bitmap Overlay"),
    kSeparator,
    Popup(L"Edit &Fonts"),
    Item(32918, L"__DNT__DUMMY"),
    kSeparator,
    Item(32917, L"&New..."),
    kEnd,
    Popup(L"&Delete Font"),
    Item(33459, L"<No Fonts>"),
    kEnd,
    kSeparator,
    Item(33324, L"Delete A&ll"),
    kSeparator,
    Popup(L"&Video Stream Display"),
    Item(28, L"&Previous Video Stream\tCtrl+Alt+Left"),
    Item(29, L"&Next Video Stream\tCtrl+Alt+Right"),
    kSeparator,
    Item(33382, L"__DNT__STREAMS"),
    kEnd,
    Popup(L"L&abel Display"),
    Item(33713, L"&Edit Label Display Settings..."),
    kSeparator,
    Item(33583, L"Show &All Labels"),
    Item(33714, L"Show &No Labels"),
    Item(33712, L"Show Labels for &Displayed Stream"),
    kSeparator,
    Item(33584, L"__DNT__TARGETS"),
    kEnd,
    kSeparator,
    Item(33743, L"&Copy Video URL"),
    kSeparator,
    Item(33309, L"F&ullscreen\tF11"),
    kSeparator,
    Item(33350, L"&Help...\tF1"),
    kEnd,
};

constexpr std::array kTextHead = {
    Popup(L"__DNT__TEXT_STATIC"),
    Item(33310, L"Edit Te&xt\tF2"),
    kSeparator,
    Popup(L"&Text Colors"),
    Item(32846, L"__DNT__DUMMY"),
    kSeparator,
    Item(32907, L"&Custom..."),
    kSeparator,
    Item(618, L"__DNT_OPACITY"),
    kEnd,
    Popup(L"&Background Colors"),
    Item(32884, L"__DNT__DUMMY"),
    kSeparator,
    Item(32906, L"&Custom..."),
    kSeparator,
    Item(617, L"__DNT_OPACITY"),
    kEnd,
    Popup(L"B&order Colors"),
    Item(33200, L"__DNT__DUMMY"),
    kSeparator,
    Item(33221, L"&Custom..."),
    kSeparator,
    Item(619, L"__DNT_OPACITY"),
    kEnd,
    Popup(L"&Font"),
    Item(32939, L"__DNT__DUMMY"),
    kSeparator,
    Item(33723, L"&Spacing..."),
    kSeparator,
    Item(32917, L"&New..."),
    kEnd,
    Item(33347, L"O&pacity..."),
    kSeparator,
};
constexpr auto kSetDynamicText =
    DynamicText(L"&Set Dynamic Text", {33331, 33336, 33449, 33450, 33272, 33273, 676, 33279, 33280,
                                       33332, 33277, 33274, 33278, 33275, 33276, 33281});
constexpr auto kAppendDynamicText =
    DynamicText(L"&Append Dynamic Text", {33334, 33335, 33451, 33452, 33282, 33283, 677, 33289,
                                          33290, 33333, 33287, 33284, 33288, 33285, 33286, 33291});
constexpr std::array kTextMiddle = {
    kSeparator,
    Popup(L"Auto-Size A&lignment"),
    Item(33479, L"&Left"),
    Item(33480, L"&Right"),
    Item(33481, L"&Center"),
    kEnd,
};
constexpr std::array kTextTail = {
    Item(33346, L"Fit to Video &Width"), kSeparator, Item(32842, L"&Delete\tDel"), kSeparator,
    Item(32838, L"P&roperties..."),      kEnd,
};

constexpr std::array kImageHead = {
    Popup(L"__DNT__IMAGE"),
    Item(33310, L"Edit Te&xt\tF2"),
    kSeparator,
    Popup(L"&Images"),
    Item(33229, L"__DNT_DUMMY"),
    kSeparator,
    Item(33228, L"&New..."),
    kEnd,
    Item(33347, L"O&pacity..."),
    Item(32964, L"&Transparent Color..."),
    kSeparator,
};
constexpr std::array kImageTail = {
    kSeparator, Item(32842, L"&Delete\tDel"), kSeparator, Item(32838, L"P&roperties..."), kEnd,
};

constexpr std::array kGrid = {
    Popup(L"__DNT_GRID"),
    Item(33306, L"&2 x 2"),
    Item(33300, L"&3 x 3"),
    Item(33304, L"&4 x 4"),
    Item(33301, L"&5 x 5"),
    kSeparator,
    Item(33305, L"&No Border"),
    Item(33302, L"&Action Safe Border"),
    Item(33303, L"&Title Safe Border"),
    kEnd,
};

constexpr auto kVideoMenu =
    Join(kGeneral, kTextHead, kSetDynamicText, kAppendDynamicText, kTextMiddle, kNativeSizes,
         kTextTail, kImageHead, kNativeSizes, kImageTail, kGrid);

}  // namespace

std::span<const ui::MenuTemplate> NLX_GetVideoMenu() {
    return kVideoMenu;
}
