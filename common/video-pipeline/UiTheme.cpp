#include "video-pipeline/UiTheme.h"

#include <iterator>

#include "core/UIServices.h"

namespace {

// clang-format off
constexpr NLX_OverlayColorMenu kColorMenus[] = {
    {NLX_OVERLAY_COLOR_TARGET_TEXT,       L"&Text Colors",       32846, 32866, 618, 32907, 32910},
    {NLX_OVERLAY_COLOR_TARGET_BACKGROUND, L"&Background Colors", 32884, 32904, 617, 32906, 32960},
    {NLX_OVERLAY_COLOR_TARGET_BORDER,     L"B&order Colors",     33200, 33222, 619, 33221, 33222},
};
// clang-format on

constexpr uint32_t kStandardColorCommands = 17;

uint32_t ThemeColor(const NLX_UIServices* services, int index) {
    return services != nullptr ? services->GetThemeColor(index) & 0xFFFFFF : 0;
}

}  // namespace

NLX_UiTheme NLX_UiTheme::FromServices(const NLX_UIServices* services) {
    NLX_UiTheme theme;
    theme.frame = ThemeColor(services, NLX_SYSCOLOR_HIGHLIGHT);
    theme.text = ThemeColor(services, NLX_SYSCOLOR_WINDOWTEXT);
    const NLX_Color background = NLX_Color::FromRgb(theme.windowBackground);
    theme.caption = background.Blend(NLX_Color::FromRgb(theme.frame), 0.75f).GetRgb();
    return theme;
}

const NLX_UiTheme& NLX_GetUiTheme() {
    static const NLX_UiTheme theme = NLX_UiTheme::FromServices(NLX_GetUIServices());
    return theme;
}

const NLX_OverlayColorMenu* NLX_GetOverlayColorMenus(int32_t& count) {
    count = static_cast<int32_t>(std::size(kColorMenus));
    return kColorMenus;
}

std::optional<NLX_Color> NLX_GetOverlayMenuColor(uint32_t command) {
    for (const NLX_OverlayColorMenu& menu : kColorMenus)
        if (command >= menu.first && command < menu.first + kStandardColorCommands)
            return NLX_Color::FromStandardIndex(static_cast<int>(command - menu.first + 1));
    return std::nullopt;
}

int32_t NLX_GetOverlayMenuColorTarget(uint32_t command) {
    for (const NLX_OverlayColorMenu& menu : kColorMenus)
        if ((command >= menu.first && command <= menu.last) || command == menu.opacity ||
            command == menu.custom || command == menu.edit)
            return menu.target;
    return NLX_OVERLAY_COLOR_TARGET_NONE;
}
