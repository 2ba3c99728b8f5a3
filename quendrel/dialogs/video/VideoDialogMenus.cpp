// The video panel's menus: the pop-ups filled as they open, the font
// commands, the tool bar drop-downs and the status prompts.

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <optional>

#include "core/Color.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "platform/ui/FontDialogs.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/dialogs/video/VideoDialog.h"
#include "quendrel/dialogs/video/VideoMenu.h"
#include "quendrel/dialogs/video/VideoMenuItems.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "video-pipeline/UiTheme.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

// Caps the fonts the pop-ups list and NewFont adds. With 20 fonts the last edit id is 32918 + 19 =
// 32937 and the last delete id 33459 + 19 = 33478, so both stay inside their command ranges.
constexpr int32_t kMaxFonts = 20;
// Colour indexes run from 1 to 17, and a colour pop-up gives them 17 consecutive command ids. The
// last index is the transparent entry, for which Swatch leaves the inside empty.
constexpr int kStandardColors = 17;
constexpr int kTransparent = 17;
constexpr int kSwatchWidth = 32;

// Commands.
constexpr int kNewFont = 32917;
constexpr int kEditFontFirst = 32918;
constexpr int kEditFontLast = 32938;
constexpr int kFontFirst = 32939;
constexpr int kFontLast = 32959;
constexpr int kDeleteFontFirst = 33459;
constexpr int kDeleteFontLast = 33478;
constexpr int kFontSpacing = 33723;
// VideoDialogOverlay.cpp has its own copy of these two ids; they must agree, because it fills the
// pop-up recognised here and handles its items.
constexpr int kImageFirst = 33229;
constexpr int kImageLast = 33261;
constexpr int kSetDynamicText = 33270;
constexpr int kAppendDynamicText = 33271;
// The tool bar's drop-down buttons.
constexpr int kDropTextColor = 32910;
constexpr int kDropBackColor = 32960;
constexpr int kDropBorderColor = 33222;
constexpr int kDropImages = 33224;
constexpr int kDropGrid = 33299;

// Strings.
constexpr int32_t kSpacingCaption = 17;
constexpr int32_t kSpacingPrompt = 18;
constexpr int32_t kPromptTextColor = 186;
constexpr int32_t kPromptBackColor = 187;
constexpr int32_t kPromptEditFont = 188;
constexpr int32_t kPromptFont = 189;
constexpr int32_t kNewFontError = 204;
constexpr int32_t kPromptBorderColor = 361;
constexpr int32_t kPromptImage = 362;
constexpr int32_t kPromptDeleteFont = 715;
constexpr int32_t kFontInUse = 716;
constexpr wchar_t kSpacingHelp[] = L"dialog_editfontspacing.htm";

// The ranges whose items all show the prompt of the first.
struct PromptRange {
    // The first id of a range doubles as the id of its string resource, so a new entry in
    // kPromptRanges needs a string under that number.
    int first;
    int last;
};
constexpr PromptRange kPromptRanges[] = {
    {NLX_VideoDialog::kMonitorFirst, NLX_VideoDialog::kMonitorLast},
    {NLX_ID_STREAM_FIRST, NLX_VideoDialog::kStreamLast},
    {NLX_ID_STREAM_UNICAST_FIRST, NLX_ID_STREAM_UNICAST_FIRST + 19},
    {NLX_ID_LABEL_TARGET_FIRST, NLX_VideoDialog::kLabelTargetLast},
};

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

std::wstring ColorName(int index) {
    return Text(NLX_COLOR_NAME_ID_BASE + index);
}

bool InRange(int id, int first, int last) {
    return id >= first && id <= last;
}

// The colour menu of a standard colour's command, and the colour's index.
const NLX_OverlayColorMenu* ColorMenuOf(int id, int& index) {
    // Searches the menus' ranges of 17 ids. A menu's first id gives index 1 and first + 16 gives
    // 17; when nothing matches, the result is null and index keeps the caller's value.
    int32_t count = 0;
    const NLX_OverlayColorMenu* menus = NLX_GetOverlayColorMenus(count);
    for (int32_t i = 0; i < count; ++i) {
        const int first = static_cast<int>(menus[i].first);
        if (InRange(id, first, first + kStandardColors - 1)) {
            index = id - first + 1;
            return &menus[i];
        }
    }
    return nullptr;
}

bool IsColorMenuFirst(int id) {
    int index = 0;
    return ColorMenuOf(id, index) != nullptr && index == 1;
}

// The height the style gives a menu item of the menu's font.
int MenuItemHeight(const QMenu& menu) {
    QStyleOptionMenuItem option;
    option.initFrom(&menu);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = QStringLiteral("X");
    const QSize text(0, menu.fontMetrics().height());
    return menu.style()->sizeFromContents(QStyle::CT_MenuItem, &option, text, &menu).height();
}

// An outline filled with the colour's red, green and blue; only the
// outline for "Transparent".
QIcon Swatch(int index, int height, const QColor& outline) {
    // At least 3 pixels high, so that a row is left to fill between the top and bottom outline: 3
    // - 2 = 1.
    QPixmap pixmap(kSwatchWidth, std::max(height, 3));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    // Qt's one-pixel pen draws a rectangle one pixel wider and higher than its given size, hence
    // the - 1 that keeps the right and bottom edges inside the pixmap.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    if (index != kTransparent) {
        const NLX_Color color = NLX_Color::FromStandardIndex(index);
        painter.fillRect(
            1, 1, pixmap.width() - 2, pixmap.height() - 2,
            QColor(static_cast<int>(color.GetRed()), static_cast<int>(color.GetGreen()),
                   static_cast<int>(color.GetBlue())));
    }
    painter.end();
    // A disabled item shows its colour too.
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

void ShowWarning(int32_t id) {
    if (NLX_UIServices* services = NLX_GetUIServices())
        services->MessageBox(Text(id), L"", NLX_MB_OK | NLX_MB_ICONWARNING);
}

// Null for a null menu, a position outside the menu or an item without a pop-up, so lookups can be
// nested without tests in between.
QMenu* PopupAt(QMenu* menu, int position) {
    if (menu == nullptr)
        return nullptr;
    const QList<QAction*> items = menu->actions();
    return position >= 0 && position < items.size() ? items[position]->menu() : nullptr;
}

}  // namespace

// ---- fillers

void NLX_VideoDialog::OnInitMenuPopup(QMenu& menu) {
    // A pop-up is recognised by its item count together with the command id of its first item, so
    // a change to the menu's layout has to be repeated in these tests. An empty menu gets id 0 and
    // is left alone.
    const QList<QAction*> items = menu.actions();
    const qsizetype count = items.size();
    const int first = count > 0 ? ui::MenuItemId(*items.front()) : 0;
    // Filling turns the 5 items into 4 + 17 = 21, so a colour pop-up opened again no longer
    // matches and is not filled twice.
    if (count == 5 && IsColorMenuFirst(first)) {
        FillColorMenu(menu, first);
    } else if ((count == 3 && first == kEditFontFirst) || (count == 5 && first == kFontFirst)) {
        FillFontMenu(menu, first);
    } else if (count == 1 && first == kDeleteFontFirst) {
        FillDeleteFontMenu(menu);
    } else if (count == 3 && (first == kImageFirst || first == kImageLast)) {
        FillImageMenu(menu);
    } else if (count == 4 && first == kPreviousStream) {
        // Deleting the action takes the placeholder out of the menu; the stream items of the open
        // device then start at its position, 3.
        delete items[3];
        NLX_BuildStreamMenuItems(menu, 3, OpenDevice());
    } else if (count == 7 && first == kEditLabelDisplay) {
        NLX_BuildLabelTargetMenuItems(menu, 6, OpenDevice());
    }
    // Comes last so that the update pass finds the new items and gives them their enabled and
    // checked states.
    NLX_ModelViewDialog::OnInitMenuPopup(menu);
}

void NLX_VideoDialog::FillColorMenu(QMenu& menu, int first) {
    m_colorItemHeight = MenuItemHeight(menu) - 2;
    // The caller read the placeholder's id before this and passed it as first; the first colour
    // takes that id over.
    delete menu.actions().front();
    const QColor outline = menu.palette().color(QPalette::WindowText);
    // Index 3, for example, goes to position 2 with command id first + 2. Ids must follow the
    // index, because ColorMenuOf works the index out of the id.
    for (int index = 1; index <= kStandardColors; ++index) {
        QAction* item = ui::InsertMenuItem(menu, index - 1, first + index - 1, ColorName(index));
        item->setData(index);
        item->setIcon(Swatch(index, m_colorItemHeight, outline));
    }
}

void NLX_VideoDialog::FillFontMenu(QMenu& menu, int first) {
    delete menu.actions().front();
    NLX_DevicePropertiesVideoOverlay* group =
        m_scene != nullptr ? m_scene->GetOverlayGroup() : nullptr;
    const size_t fonts = group != nullptr ? group->GetFonts().size() : 0;
    // With no fonts to list, the item after the placeholder is removed too, so that the fixed
    // items stand alone.
    if (fonts == 0) {
        delete menu.actions().front();
        return;
    }
    // Position, command id and font index run in step: font 2 of the edit pop-up has id 32918 + 2
    // = 32920, from which the command gets the index back.
    for (size_t i = 0; i < fonts && i < static_cast<size_t>(kMaxFonts); ++i) {
        const int position = static_cast<int>(i);
        QAction* item =
            ui::InsertMenuItem(menu, position, first + position, group->GetFonts()[i]->Describe());
        item->setData(position);
    }
}

void NLX_VideoDialog::FillDeleteFontMenu(QMenu& menu) {
    NLX_DevicePropertiesVideoOverlay* group =
        m_scene != nullptr ? m_scene->GetOverlayGroup() : nullptr;
    // Unlike in FillFontMenu, the placeholder stays when there is nothing to delete, so the pop-up
    // is not empty. It has the id of font 0, whose update handler disables it because 0 < 0 fails.
    if (group == nullptr || group->GetFonts().empty())
        return;
    delete menu.actions().front();
    const size_t fonts = group->GetFonts().size();
    for (size_t i = 0; i < fonts && i < static_cast<size_t>(kMaxFonts); ++i) {
        const int position = static_cast<int>(i);
        QAction* item = ui::InsertMenuItem(menu, position, kDeleteFontFirst + position,
                                           group->GetFonts()[i]->Describe());
        item->setData(position);
    }
}

// ---- font commands

bool NLX_VideoDialog::IsEditingOverlays() const {
    // True implies that m_scene is set; handlers rely on this when they use the scene right after
    // the test.
    return m_scene != nullptr && m_scene->IsEditMode();
}

void NLX_VideoDialog::AddMenuCommands() {
    // Handlers are registered for the whole id ranges up front, since the font items come and go
    // as the pop-ups are filled. They look at the scene when they run, as it changes with the
    // device.
    ui::CommandMap& map = Commands();
    const auto editing = [this](ui::CommandUpdate& update) { update.Enable(IsEditingOverlays()); };
    for (int id = kEditFontFirst; id <= kEditFontLast; ++id) {
        map.On(id, [this, id] { EditFont(id - kEditFontFirst); });
        map.OnUpdate(id, editing);
    }
    map.On(kNewFont, [this] { NewFont(); });
    map.OnUpdate(kNewFont, [this](ui::CommandUpdate& update) {
        update.Enable(IsEditingOverlays() && m_scene->GetFontCount() < kMaxFonts);
    });
    for (int id = kFontFirst; id <= kFontLast; ++id) {
        const int32_t index = id - kFontFirst;
        map.On(id, [this, index] {
            if (IsEditingOverlays())
                NLX_TRACED(m_scene->SetSelectedElementsFontIndex(index));
        });
        map.OnUpdate(id, [this, index](ui::CommandUpdate& update) {
            update.Enable(IsEditingOverlays());
            // Starts at -1, which equals no font index, so an item stays unchecked unless the
            // scene supplies its index.
            int32_t common = -1;
            if (m_scene != nullptr)
                NLX_TRACED(m_scene->GetSelectedElementsFontIndex(common));
            update.SetCheck(m_scene != nullptr && common == index ? 1 : 0);
        });
    }
    for (int id = kDeleteFontFirst; id <= kDeleteFontLast; ++id) {
        const int32_t index = id - kDeleteFontFirst;
        map.On(id, [this, index] { DeleteFont(index); });
        map.OnUpdate(id, [this, index](ui::CommandUpdate& update) {
            update.Enable(IsEditingOverlays() && index < m_scene->GetFontCount());
            // The mark shows the fonts in use, the ones DeleteFont refuses to remove.
            update.SetRadio(m_scene != nullptr && index < m_scene->GetFontCount() &&
                            m_scene->IsFontUsed(index));
        });
    }
    map.On(kFontSpacing, [this] { EditFontSpacing(); });
    map.OnUpdate(kFontSpacing, [this](ui::CommandUpdate& update) {
        update.Enable(IsEditingOverlays() && !m_scene->GetSelection().empty());
    });
    // Whole drop-down buttons without a command of their own.
    for (int id : {kSetDynamicText, kAppendDynamicText})
        map.OnUpdate(id, [](ui::CommandUpdate& update) { update.Enable(); });
}

void NLX_VideoDialog::EditFont(int32_t index) {
    if (!IsEditingOverlays())
        return;
    ui::FontDialogRequest request;
    if (m_scene->GetFontDescription(index, request.font) != NLX_STATUS_OK)
        return;
    request.hasFont = true;
    if (!ui::GetFontDialogs().Run(request))
        return;
    NLX_TRACED(m_scene->ReplaceFont(index, request.font));
}

void NLX_VideoDialog::NewFont() {
    if (!IsEditingOverlays() || m_scene->GetFontCount() >= kMaxFonts)
        return;
    ui::FontDialogRequest request;
    if (!ui::GetFontDialogs().Run(request))
        return;
    // Adds the font, then gives it to the selected objects. The new font is taken to be the last
    // one: with 4 fonts after the addition its index is 3. If the second step fails, the error box
    // appears and the font is not taken back here.
    NLX_Status status = m_scene->AddFont(request.font);
    if (status == NLX_STATUS_OK)
        status = m_scene->SetSelectedElementsFontIndex(m_scene->GetFontCount() - 1);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        NLX_ShowStatusErrorId(kNewFontError, status);
    }
}

void NLX_VideoDialog::DeleteFont(int32_t index) {
    if (!IsEditingOverlays() || index >= m_scene->GetFontCount())
        return;
    // Objects refer to fonts by index, so a font still in use is refused with a warning rather
    // than pulled from under them.
    if (m_scene->IsFontUsed(index)) {
        ShowWarning(kFontInUse);
        return;
    }
    NLX_TRACED(m_scene->DeleteFont(index));
}

void NLX_VideoDialog::EditFontSpacing() {
    if (!IsEditingOverlays() || m_scene->GetSelection().empty())
        return;
    NLX_NumberRange range;
    range.minimum = 0;
    range.maximum = 500;
    NLX_TRACED(m_scene->GetSelectedElementsFontSpacing(range.value));
    if (!NLX_AskNumber(kSpacingCaption, kSpacingPrompt, range, kSpacingHelp))
        return;
    NLX_TRACED(m_scene->SetSelectedElementsFontSpacing(range.value));
}

// ---- tool bar drop-downs

intptr_t NLX_VideoDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id != kToolBarId || code != ui::code::kToolDropDown || m_toolBar == nullptr)
        return NLX_ModelViewDialog::OnNotify(id, code, record);
    const auto& drop = static_cast<const ui::ToolDropDownNotify&>(record);
    // Button and screen point are copied out now, as the record may be gone when the timer runs.
    const int button = drop.button;
    const QPoint at = m_toolBar->mapToGlobal(drop.rect.bottomLeft());
    // After the button's own menu has come and gone: the notice arrives as
    // it opens, and a popup tracked in there would leave it open after.
    QTimer::singleShot(0, this, [this, button, at] { ShowDropDown(button, at); });
    return 0;
}

void NLX_VideoDialog::ShowDropDown(int button, const QPoint& screenPoint) {
    // Builds the whole video menu afresh and shows one of its pop-ups. The pop-up comes out of
    // holder, which therefore has to live until tracking has ended.
    QMenu holder;
    ui::BuildMenu(holder, NLX_GetVideoMenu(), *this);
    QMenu* text = PopupAt(&holder, NLX_MENU_OVERLAY_TEXT);
    const qsizetype count = text != nullptr ? text->actions().size() : 0;
    // The positions in the switch assume this layout. A different count is logged and the lookup
    // goes on, so a new item in the text menu means changing both the constant and the positions.
    if (count != NLX_VIDEO_MENU_TEXT_ITEMS)
        NLX_LOG(NLX_LOG_ERROR,
                L"VideoDialog - Menu has unexpected count of %d; submenu lookup must be changed",
                static_cast<int32_t>(count));
    QMenu* shown = nullptr;
    switch (button) {
        case kDropTextColor:
            shown = PopupAt(text, 2);
            break;
        case kDropBackColor:
            shown = PopupAt(text, 3);
            break;
        case kDropBorderColor:
            shown = PopupAt(text, 4);
            break;
        case kSetDynamicText:
            shown = PopupAt(text, 8);
            break;
        case kAppendDynamicText:
            shown = PopupAt(text, 9);
            break;
        case kDropImages:
            shown = PopupAt(PopupAt(&holder, NLX_MENU_OVERLAY_BITMAP), 2);
            break;
        case kDropGrid:
            shown = PopupAt(&holder, NLX_VIDEO_MENU_GRID);
            break;
        default:
            break;
    }
    if (shown != nullptr)
        ui::TrackPopupMenu(*shown, screenPoint, *this);
}

// ---- status prompts

bool NLX_VideoDialog::GetCommandPrompt(int id, std::wstring& text) {
    int index = 0;
    if (const NLX_OverlayColorMenu* menu = ColorMenuOf(id, index)) {
        int32_t format = 0;
        switch (menu->target) {
            case NLX_OVERLAY_COLOR_TARGET_TEXT:
                format = kPromptTextColor;
                break;
            case NLX_OVERLAY_COLOR_TARGET_BACKGROUND:
                format = kPromptBackColor;
                break;
            case NLX_OVERLAY_COLOR_TARGET_BORDER:
                format = kPromptBorderColor;
                break;
            default:
                NLX_LOG(NLX_LOG_ERROR, L"VideoDlg - Unhandled color type %d", menu->target);
                return false;
        }
        const std::wstring name = ColorName(index);
        const NLX_FormatArg args[] = {NLX_FormatArg(name)};
        // The format call appends, so what the caller had in text is cleared first.
        text.clear();
        NLX_FormatArgsAppend(text, Text(format), args);
        return true;
    }
    int32_t prompt = 0;
    if (InRange(id, kEditFontFirst, kEditFontLast))
        prompt = kPromptEditFont;
    else if (InRange(id, kDeleteFontFirst, kDeleteFontLast))
        prompt = kPromptDeleteFont;
    else if (InRange(id, kFontFirst, kFontLast))
        prompt = kPromptFont;
    else if (InRange(id, kImageFirst, kImageLast))
        prompt = kPromptImage;
    // A match here replaces the prompt chosen above. Id 33355 lies in the monitor range 33352 to
    // 33359 and so loads string 33352.
    for (const PromptRange& range : kPromptRanges)
        if (InRange(id, range.first, range.last))
            prompt = range.first;
    if (prompt == 0)
        return false;
    text = NLX_StringPrompt(Text(prompt));
    return true;
}
