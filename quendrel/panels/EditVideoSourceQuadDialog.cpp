/*
 * Edits a grid of video sources in a dialog whose lower part grows and shrinks with the grid. At
 * the start the fields fill the controls, and the template's first cell label and list are
 * measured and deleted. BuildCells then makes a label and a list for each cell from those
 * measures. Leaving the columns or rows edit changes the grid and runs BuildCells again. OK checks
 * the four upper lists and copies the choices back to the fields.
 */
#include "quendrel/panels/EditVideoSourceQuadDialog.h"

#include <cwchar>

#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Edits.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Statics.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/QuendrelStrings.h"

namespace {

using ui::ControlKind;
using Editor = NLX_EditVideoSourceQuadDialog;

constexpr int kStatic = -1;
constexpr int32_t kUnknownText = 359;
constexpr int32_t kNoneText = 393;
constexpr int32_t kCellLabelFormat = 36;

// Only the first cell's label and list stand here, as a pattern for the others; OnInitDialog takes
// their places and deletes them.
constexpr ui::ControlTemplate kControls[] = {
    {kStatic, ControlKind::StaticText, L"Output Frame &Rate:", 0, 0, 0},
    {Editor::kFrameRate, ControlKind::DropList, nullptr, 0, 0, 0},
    {kStatic, ControlKind::StaticText, L"Output Re&solution:", 0, 0, 1},
    {Editor::kResolution, ControlKind::DropList, nullptr, 0, 0, 1},
    {kStatic, ControlKind::StaticText, L"Output &Aspect Ratio:", 0, 0, 2},
    {Editor::kAspectRatio, ControlKind::DropList, nullptr, 0, 0, 2},
    {kStatic, ControlKind::StaticText, L"So&urce Aspect Ratio Mode:", 0, 0, 3},
    {Editor::kAspectMode, ControlKind::DropList, nullptr, 0, 0, 3},
    {kStatic, ControlKind::StaticText, L"&Columns x Rows:", 0, 0, 4},
    {Editor::kColumns, ControlKind::Edit, L"", ui::style::kNumber, 0, 4},
    {kStatic, ControlKind::StaticText, L"x", 0, 0, 4},
    {Editor::kRows, ControlKind::Edit, L"", ui::style::kNumber, 0, 4},
    {Editor::kFirstLabel, ControlKind::StaticText, L"__DNT_SET_AT_RUNTIME", 0, 0, 5},
    {Editor::kFirstList, ControlKind::DropList, nullptr, 0, 0, 5},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 6},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 6},
};

constexpr ui::DialogTemplate kTemplate{L"Edit Grid Video Compositor", kControls};

// The number is what frameRate holds, a thousand times the rate shown: 30 FPS is 30000.
constexpr NLX_ValueText kFrameRates[] = {{30000, L"30 FPS"}, {60000, L"60 FPS"}};
// The numbers are the ids that NLX_VideoResolution is read and set by; they do not follow the
// order of the list.
constexpr NLX_ValueText kResolutions[] = {
    {9, L"3840 x 2160 (4K UHD)"},  {4, L"1920 x 1080 (1080P HD)"}, {5, L"1280 x 720 (720P HD)"},
    {0, L"720 x 480 (NTSC D1)"},   {8, L"704 x 480 (4CIF)"},       {6, L"704 x 240 (2CIF)"},
    {1, L"640 x 480 (NTSC SDTV)"}, {2, L"640 x 240 (HVGA)"},       {7, L"352 x 240 (CIF)"},
    {3, L"320 x 240 (QVGA)"},
};
constexpr NLX_ValueText kAspectRatios[] = {{1, L"16:9"}, {0, L"4:3"}, {2, L"1:1"}};
constexpr NLX_ValueText kAspectModes[] = {{0, L"Fill destination"}, {1, L"Center in destination"}};

// Text without a number gives 0. A number beyond 32 bits counts as the largest, so 5000000000
// becomes 4294967295 and does not wrap to a small size.
uint32_t UnsignedOf(const std::wstring& text) {
    unsigned long long value = std::wcstoull(text.c_str(), nullptr, 10);
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

}  // namespace

NLX_EditVideoSourceQuadDialog::NLX_EditVideoSourceQuadDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {}

bool NLX_EditVideoSourceQuadDialog::OnInitDialog() {
    ShowGrid();
    FillLists();
    // These rectangles describe the dialog with one cell. They must be read before BuildCells
    // moves the buttons and resizes the dialog, and they stay unchanged afterwards.
    m_dialog = geometry();
    m_firstLabel = ControlRect(kFirstLabel);
    m_firstList = ControlRect(kFirstList);
    m_ok = ControlRect(NLX_IDOK);
    m_cancel = ControlRect(NLX_IDCANCEL);
    // The rows edit stands one row above the first list, so tops at 100 and 130 give a pitch of
    // 30.
    m_pitch = m_firstList.top() - ControlRect(kRows).top();
    delete GetControl(kFirstLabel);
    delete GetControl(kFirstList);
    BuildCells();
    return ui::Dialog::OnInitDialog();
}

void NLX_EditVideoSourceQuadDialog::ShowGrid() {
    // While this is set GridEditLeft returns at once, so text written by the code is not taken for
    // an edit by the user.
    m_applying = true;
    SetControlText(kColumns, std::to_wstring(grid.columns));
    SetControlText(kRows, std::to_wstring(grid.rows));
    m_applying = false;
}

void NLX_EditVideoSourceQuadDialog::FillLists() {
    const std::wstring unknown = Text(kUnknownText);
    if (auto* rates = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kFrameRate, false)) {
        // No rate is 0, so 0 can stand for no choice here.
        rates->AddItemsWithPlaceholder(kFrameRates, 0);
        rates->SetCurSel(ui::kNoItem);
        rates->SelectValue(frameRate, 0, unknown.c_str());
    }
    // In these lists 0 is a real resolution, ratio or mode, so -1 stands for no choice.
    const struct {
        int id;
        std::span<const NLX_ValueText> items;
        int32_t value;
    } lists[] = {
        {kResolution, kResolutions, resolution.GetId()},
        {kAspectRatio, kAspectRatios, aspectRatio.GetIndex()},
        {kAspectMode, kAspectModes, aspectMode},
    };
    for (const auto& list : lists) {
        auto* combo = NLX_AttachControl<NLX_ComboBoxEnum>(*this, list.id, false);
        if (combo == nullptr)
            continue;
        combo->AddItemsWithPlaceholder(list.items, 0);
        combo->SetCurSel(ui::kNoItem);
        combo->SelectValue(list.value, -1, unknown.c_str());
    }
}

bool NLX_EditVideoSourceQuadDialog::OnCommand(int id, int code) {
    if (code == ui::code::kComboSelChange) {
        // The aspect ratio keeps its placeholder on a choice.
        if (id == kFrameRate || id == kResolution || id == kAspectMode) {
            // The value must be the one FillLists gave the placeholder: 0 for the rate, -1 for the
            // others.
            if (auto* list = Control<NLX_ComboBoxEnum>(id))
                list->RemovePlaceholder(id == kFrameRate ? 0 : -1);
            return true;
        }
    }
    if ((id == kColumns || id == kRows) && code == ui::code::kEditKillFocus) {
        GridEditLeft(id);
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

void NLX_EditVideoSourceQuadDialog::GridEditLeft(int id) {
    if (m_applying)
        return;
    m_applying = true;
    const uint32_t columns = UnsignedOf(GetControlText(kColumns));
    const uint32_t rows = UnsignedOf(GetControlText(kRows));
    // The edit being left goes last, so it wins the cell limit.
    NLX_QuadGridSize size;
    if (id == kColumns) {
        size.SetRows(rows);
        size.SetColumns(columns);
    } else {
        size.SetColumns(columns);
        size.SetRows(rows);
    }
    // With an unchanged size the cell lists and what is selected in them stay. Otherwise both
    // edits are rewritten, as the limit may have changed either number.
    if (size.columns != grid.columns || size.rows != grid.rows) {
        grid = size;
        SetControlText(kColumns, std::to_wstring(grid.columns));
        SetControlText(kRows, std::to_wstring(grid.rows));
        const int other = id == kColumns ? kRows : kColumns;
        // New text clears the selection of a line edit, so the edit that has just received the
        // focus is selected again for overtyping.
        if (FocusedControl() == other)
            if (auto* edit = Control<ui::Edit>(other))
                edit->selectAll();
        BuildCells();
    }
    m_applying = false;
}

// Replaces all cell controls, then fits the tab order, the buttons and the height to the new
// number of cells.
void NLX_EditVideoSourceQuadDialog::BuildCells() {
    // Updates are stopped only for a visible dialog and turned on again below, so no return may
    // come in between.
    const bool visible = isVisible();
    if (visible)
        setUpdatesEnabled(false);
    int focusedCell = -1;
    const int focused = FocusedControl();
    // Every possible cell is cleared, whatever the former size was; deleting a null pointer does
    // nothing. Label ids start at 1649 and list ids at 1665, which leaves room for 16 cells.
    for (int i = 0; i < static_cast<int>(NLX_QUAD_CELL_COUNT); ++i) {
        if (focused == kFirstList + i)
            focusedCell = i;
        delete GetControl(kFirstLabel + i);
        delete GetControl(kFirstList + i);
    }
    const int cells = static_cast<int>(grid.columns * grid.rows);
    QWidget* previous = GetControl(kRows);
    for (int i = 0; i < cells; ++i) {
        // Cells run row by row. With 3 columns, i = 4 gives row 1 and column 1, which the label
        // shows counted from one, as 2 and 2.
        const uint32_t row = static_cast<uint32_t>(i) / grid.columns;
        const uint32_t column = static_cast<uint32_t>(i) % grid.columns;
        auto* label = new ui::StaticText(
            this, kFirstLabel + i,
            ui::ToQString(NLX_FormatStringResource(kCellLabelFormat, row + 1, column + 1)), this);
        label->setGeometry(m_firstLabel.translated(0, i * m_pitch));
        auto* list = new NLX_ComboBoxEnum(this, kFirstList + i, false, this);
        list->setGeometry(m_firstList.translated(0, i * m_pitch));
        // The first entry, with the value -1, means no source. The others carry their index in
        // availableSources, by which OnOK finds the name.
        list->AddItem(Text(kNoneText), -1);
        int chosen = 0;
        for (size_t s = 0; s < availableSources.size(); ++s) {
            int index = list->AddItem(availableSources[s], static_cast<int32_t>(s));
            // The first match wins when a name occurs twice; without a match the entry for no
            // source stays chosen.
            if (chosen == 0 && availableSources[s] == cellSources[i])
                chosen = index;
        }
        list->SetCurSel(chosen);
        for (QWidget* made : {static_cast<QWidget*>(label), static_cast<QWidget*>(list)}) {
            made->setFont(font());
            // Qt keeps a child hidden that is added to a dialog already on screen, until it is
            // shown explicitly.
            made->show();
        }
        // Puts the new controls between the rows edit and OK; by order of creation they would come
        // after the buttons.
        QWidget::setTabOrder(previous, label);
        QWidget::setTabOrder(label, list);
        previous = list;
    }
    // The template already has room for one cell. A 2 x 2 grid with a pitch of 30 moves the
    // buttons down by 90, counted from their first places, so repeated calls do not add up.
    const int offset = (cells - 1) * m_pitch;
    MoveControl(NLX_IDOK, m_ok.translated(0, offset));
    MoveControl(NLX_IDCANCEL, m_cancel.translated(0, offset));
    if (QWidget* ok = GetControl(NLX_IDOK))
        QWidget::setTabOrder(previous, ok);
    // A minimum height still in force would keep the resize from shrinking the dialog.
    setMinimumHeight(0);
    resize(m_dialog.width(), m_dialog.height() + offset);
    if (visible)
        setUpdatesEnabled(true);
    // The focused list was deleted above; the new one with its id takes the focus.
    if (focusedCell >= 0)
        FocusControl(kFirstList + focusedCell);
}

void NLX_EditVideoSourceQuadDialog::Refuse(int32_t stringId, int control) {
    ui::GetMessageBoxes().Show(Text(stringId), kTemplate.caption, NLX_MB_OK | NLX_MB_ICONWARNING);
    FocusControl(control);
}

void NLX_EditVideoSourceQuadDialog::OnOK() {
    // The edits are read again, so the grid does not depend on a focus change before OK.
    NLX_QuadGridSize size = grid;
    size.SetColumns(UnsignedOf(GetControlText(kColumns)));
    size.SetRows(UnsignedOf(GetControlText(kRows)));
    grid = size;
    auto value = [this](int id) {
        auto* list = Control<NLX_ComboBoxEnum>(id);
        return list ? list->GetSelectedValue() : -1;
    };
    const int32_t rate = value(kFrameRate);
    // Refuses the placeholder's 0 as well as the -1 of a missing list; in the three checks below 0
    // is a valid choice.
    if (rate <= 0)
        return Refuse(43, kFrameRate);
    if (value(kResolution) < 0)
        return Refuse(733, kResolution);
    if (value(kAspectRatio) < 0)
        return Refuse(738, kAspectRatio);
    if (value(kAspectMode) < 0)
        return Refuse(741, kAspectMode);
    // Reached only when all four lists have passed, so a refusal leaves these fields as they were.
    frameRate = rate;
    resolution.SetFromId(value(kResolution));
    aspectRatio.SetFromIndex(value(kAspectRatio));
    aspectMode = value(kAspectMode);
    for (size_t i = 0; i < NLX_QUAD_CELL_COUNT; ++i) {
        auto* list = Control<NLX_ComboBoxEnum>(kFirstList + static_cast<int>(i));
        // A cell without a list keeps its stored name.
        if (list == nullptr)
            continue;
        const int32_t source = list->GetSelectedValue();
        // The -1 of the entry for no source must not be used as an index; it is stored as an empty
        // name.
        const bool valid = source >= 0 && static_cast<size_t>(source) < availableSources.size();
        cellSources[i] = valid ? availableSources[source] : std::wstring();
    }
    EndDialog(NLX_IDOK);
}

bool NLX_EditVideoSourceQuadDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(NLX_HELP_EDIT_VIDEO_SOURCE_QUAD);
}
