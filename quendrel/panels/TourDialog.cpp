/*
 * Shows a device's tours in a combo, lists the chosen tour's steps and lets the user edit them in
 * place. Model and camera events refill the lists through UpdateControls, FillTours and
 * FillTourSteps. An edit travels from the list's end-of-edit notification through OnNotify to
 * OnStepEdited, which writes straight into the row that Points returns, and WriteRow then redraws
 * it. Enter is caught in eventFilter and walks from cell to cell through CommitStepEdit, which
 * relies on the cell that OpenCell last recorded. Storing first passes ValidateTour, so an
 * incomplete tour opens its faulty cell instead of being saved.
 */
#include "quendrel/panels/TourDialog.h"

#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <charconv>

#include "camera/Camera.h"
#include "camera/CameraCallback.h"
#include "core/Format.h"
#include "core/SourceFile.h"
#include "core/Status.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "video-pipeline/ProgramResources.h"

namespace {

using T = NLX_TourDialog;
using ui::ControlKind;

constexpr int32_t kFeatureTours = 14;
constexpr int32_t kAppTitle = 57344;

constexpr ui::ControlTemplate kControls[] = {
    {T::kTourLabel, ControlKind::StaticText, L"&Tour:", 0, 0, 0},
    {T::kTours, ControlKind::DropList, L"", 0, 0, 0},
    {T::kStepsLabel, ControlKind::StaticText, L"Tour &Steps:", 0, 0, 1},
    {T::kSteps, ControlKind::ReportList, L"", 0, 0, 2},
};
const ui::DialogTemplate kTemplate{L"Tours", kControls};

constexpr ui::ToolBarTemplate kButtons[] = {
    {T::kStoreTour}, {T::kStartTour}, {T::kStopTour}, {T::kDeleteAll}};

// Widths are shares of the list's width, counted in kUnits; a share of 0 marks the column that
// takes what the others leave.
struct Column {
    const wchar_t* title;
    int units;  // 0: the rest
    int32_t editor;
};
constexpr Column kColumns[] = {
    {L"Step", 2, NLX_LIST_EDIT_NONE},
    {L"Preset Number", 5, NLX_LIST_EDIT_NUMBER},
    {L"Preset Name", 6, NLX_LIST_EDIT_COMBO},
    {L"Dwell Time", 0, NLX_LIST_EDIT_NUMBER},
};
// The first three columns use 2 + 5 + 6 = 13 units, so about 3 of the 16 remain for the dwell
// time.
constexpr int kUnits = 16;

// One layout expression shared by several controls; OnInitDialog parses it once and adds it for
// each id.
struct Constraint {
    const char* expression;
    std::initializer_list<int> ids;
};
const Constraint kConstraints[] = {
    {"CX[.1]", {T::kTourLabel, T::kStepsLabel}},
    {"X[.1]+CX[.9]", {T::kTours, T::kToolBar}},
    {"CX+CY", {T::kSteps}},
};

// The whole text as a decimal number.
bool ParseUnsigned(const std::wstring& text, uint32_t& number) {
    // from_chars skips no white space and takes no sign for an unsigned type, and the end check
    // refuses trailing text. "12" gives 12, while "12s", "+5", " 7", an empty text and a number
    // too big for 32 bits fail.
    const std::string narrow(text.begin(), text.end());
    const char* end = narrow.data() + narrow.size();
    const auto result = std::from_chars(narrow.data(), end, number);
    return result.ec == std::errc() && result.ptr == end;
}

void ShowBox(const wchar_t* text) {
    std::wstring caption;
    NLX_LoadStringResource(kAppTitle, caption);
    ui::GetMessageBoxes().Show(text, caption, NLX_MB_OK | NLX_MB_ICONWARNING);
}

}  // namespace

NLX_TourDialog::NLX_TourDialog(QWidget* parent) : NLX_ModelViewDialog(kTemplate, parent) {}

NLX_TourDialog::~NLX_TourDialog() = default;

// Null while there is no model or no open camera; callers test for it before they use the device.
NLX_Camera* NLX_TourDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

NLX_ComboBoxEnum* NLX_TourDialog::TourList() const {
    return Control<NLX_ComboBoxEnum>(kTours);
}

NLX_ListCtrlEdit* NLX_TourDialog::GetSteps() const {
    return Control<NLX_ListCtrlEdit>(kSteps);
}

// Number and name are two views of the same stored preset. This picks the one the user last opened
// by a click, so keyboard editing stays in that column.
int NLX_TourDialog::PresetColumn() const {
    return m_presetByNumber ? kPresetNumberColumn : kPresetNameColumn;
}

bool NLX_TourDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    // The bar moves the template's controls before the bound controls take
    // their places (which puts them last in the panel's list).
    CreateToolBar();
    NLX_AttachControl<NLX_ComboBoxEnum>(*this, kTours, false);
    NLX_AttachControl<NLX_ListCtrlEdit>(*this, kSteps);
    // Nothing can be used until UpdateControls finds a device that supports tours.
    EnableAllControls(false);
    // The bar stays enabled: its buttons follow the update handlers.
    if (m_toolBar != nullptr)
        AddControl(kToolBar, m_toolBar);
    // Needs the list attached above, since it reaches it through GetSteps.
    SetUpSteps();
    for (const Constraint& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        for (int id : constraint.ids) AddConstraint(id, parsed, this);
    }
    AddCommands();
    return true;
}

void NLX_TourDialog::CreateToolBar() {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    QImage strip;
    // Without its image strip the panel gets no bar: m_toolBar stays null, the controls keep their
    // template places, and OnInitDialog skips adding it.
    if (!NLX_FindResourceBitmap(NLX_RESOURCE_TOOLBAR_TOUR, bytes, count) ||
        !strip.loadFromData(bytes, static_cast<int>(count)))
        return;
    m_toolBar = new NLX_ModelViewDialogToolBar(kToolBar, QString(), Commands(), this, this);
    m_toolBar->RemoveBarStyle(NLX_BAR_STYLE_BORDER_BOTTOM);
    m_toolBar->SetGripper(false);
    m_toolBar->SetBorders(false);
    m_toolBar->Load(kButtons, strip);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge and + 4 the gap.
    // A combo whose bottom() is 29 puts the top of the bar at 34.
    const QRect combo = ControlRect(kTours);
    m_toolBar->setGeometry(QRect(QPoint(combo.left(), combo.bottom() + 1 + 4),
                                 m_toolBar->GetButtonsExtent() + QSize(4, 4)));
    setTabOrder(GetControl(kTours), m_toolBar);
    // The label and the list move down below the bar; the list keeps its
    // bottom.
    const int d =
        m_toolBar->height() + combo.bottom() + 1 + 4 - (ControlRect(kStepsLabel).bottom() + 1);
    // Taken before anything moves, so that adding d to the top alone shrinks the list and leaves
    // its bottom in place. With the combo's bottom() at 29, a bar 30 high and the label's bottom()
    // at 49, d is 30 + 29 + 1 + 4 - 50 = 14, which brings the label's lower edge level with the
    // bar's at 64.
    QRect list = ControlRect(kSteps);
    MoveControls(0, d, kStepsLabel, 0);
    list.setTop(list.top() + d);
    MoveControl(kSteps, list);
    UpdateRect(kSteps, this);
    m_toolBar->show();
}

void NLX_TourDialog::SetUpSteps() {
    NLX_ListCtrlEdit* steps = GetSteps();
    steps->setSelectionBehavior(QAbstractItemView::SelectRows);
    steps->setAllColumnsShowFocus(true);
    steps->setRootIsDecorated(false);
    // Grid lines between the cells.
    steps->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid palette(mid); }"));
    // Qt would otherwise stretch the last column itself and override the width worked out below.
    steps->header()->setStretchLastSection(false);
    // Room for the vertical scroll bar is set aside from the start, so the columns still fit when
    // a long tour makes it appear.
    const int scrollBar = steps->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int client = steps->contentsRect().width() - scrollBar - 2;
    const int unit = client / kUnits;
    int used = 0;
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        const Column& column = kColumns[i];
        // The last column also takes the remainder of the division. With client at 335 a unit is
        // 20, the first three columns get 40, 100 and 120, and the last gets 335 - 260 = 75.
        const int width = column.units != 0 ? column.units * unit : client - used;
        steps->InsertColumn(i, column.title, width);
        steps->SetColumnEditor(i, column.editor);
        used += width;
    }
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    QImage images;
    if (NLX_FindResourceBitmap(NLX_RESOURCE_BITMAP_TOUR_STEPS, bytes, count) &&
        images.loadFromData(bytes, static_cast<int>(count))) {
        // One picture serves for the icon of each step, so just the leading square is kept. If the
        // bitmap can't be loaded, m_stepIcon stays null and WriteRow sets no icon.
        const QImage first =
            ui::MaskMagenta(images).copy(0, 0, NLX_TOUR_STEP_IMAGE_SIZE, NLX_TOUR_STEP_IMAGE_SIZE);
        m_stepIcon = QIcon(QPixmap::fromImage(first));
        steps->setIconSize(QSize(NLX_TOUR_STEP_IMAGE_SIZE, NLX_TOUR_STEP_IMAGE_SIZE));
    }
    // Lets eventFilter see Enter, Escape and F2 before the list handles them.
    steps->installEventFilter(this);
}

void NLX_TourDialog::AddCommands() {
    ui::CommandMap& map = Commands();
    // Validation comes first because it also shows the box and opens the incomplete cell; the save
    // is skipped on any status but OK.
    map.On(kStoreTour, [this] {
        if (ValidateTour() == NLX_STATUS_OK && GetController() != nullptr)
            GetController()->SaveSelectedTour();
    });
    map.On(kStartTour, [this] {
        if (GetController() != nullptr)
            GetController()->StartSelectedTour();
    });
    map.On(kStopTour, [this] {
        if (GetController() != nullptr)
            GetController()->StopSelectedTour();
    });
    map.On(kDeleteAll, [this] {
        if (GetController() == nullptr)
            return;
        GetController()->DeleteSelectedTour();
        GetSteps()->DeleteAllItems();
    });
    // These three act on the selected tour, so besides a usable device they need a selection in
    // the combo.
    for (int id : {kStoreTour, kStartTour, kStopTour})
        map.OnUpdate(id, [this](ui::CommandUpdate& update) {
            update.Enable(Device() != nullptr && GetController() != nullptr &&
                          GetController()->CanUseTours() && TourList()->GetCurSel() >= 0);
        });
    map.OnUpdate(kDeleteAll, [this](ui::CommandUpdate& update) {
        update.Enable(Device() != nullptr && GetController() != nullptr &&
                      GetController()->CanUseTours());
    });
}

NLX_Status NLX_TourDialog::OnModelAttached(NLX_QuendrelModel* model) {
    // The base class runs first because Device() gets the camera through the model that the base
    // class holds.
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    UpdateControls(Device());
    return status;
}

NLX_Status NLX_TourDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    // A new selection or configuration may mean another device, so the feature test and both lists
    // are redone rather than just the steps.
    if (event.setting == NLX_MODEL_SETTING_SELECTION ||
        event.setting == NLX_MODEL_SETTING_CONFIGURATION) {
        UpdateControls(Device());
        return NLX_STATUS_OK;
    }
    NLX_Camera* device = Device();
    if (event.setting != NLX_MODEL_SETTING_TOUR || GetController() == nullptr || device == nullptr)
        return NLX_STATUS_OK;
    // Follows a tour chosen elsewhere. It reads the controller's selection and doesn't set it
    // again, so the change isn't sent back. A failed query counts as no tour and empties the
    // steps.
    int32_t tour = -1;
    if (GetController()->GetSelectedTour(device, tour) != NLX_STATUS_OK)
        tour = -1;
    NLX_ComboBoxEnum* list = TourList();
    list->SelectValue(tour);
    // Combo values run from 0 to count - 1, as FillTours adds them, so comparing the tour with the
    // count is a range check. The current selection is tested too, in case SelectValue found
    // nothing.
    if (tour >= 0 && tour < list->GetCount() && list->GetCurSel() >= 0)
        FillTourSteps(list->GetSelectedValue(), *device);
    else
        GetSteps()->DeleteAllItems();
    return NLX_STATUS_OK;
}

NLX_Status NLX_TourDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    NLX_Camera* device = Device();
    // Events of cameras other than the open one are ignored.
    if (device == nullptr || event.camera != device)
        return NLX_STATUS_OK;
    switch (event.code) {
        case NLX_CAMERA_CODE_TOURS:
            FillTours(*device);
            break;
        // Preset names appear both in the rows and in the name choices, so the steps are rebuilt
        // although the tour itself hasn't changed.
        case NLX_CAMERA_CODE_PRESETS:
            if (TourList()->GetCurSel() >= 0)
                FillTourSteps(TourList()->GetSelectedValue(), *device);
            break;
        // After these changes the feature test is run again, which can enable or disable the whole
        // panel.
        case NLX_CAMERA_CODE_TRANSPORT:
        case NLX_CAMERA_CODE_VERSIONS:
        case NLX_CAMERA_CODE_FEATURES:
            UpdateControls(device);
            break;
        default:
            break;
    }
    return NLX_STATUS_OK;
}

void NLX_TourDialog::UpdateControls(NLX_Camera* device) {
    // One test decides both filling and enabling, so a null device simply disables the four
    // controls.
    const bool tours = device != nullptr && device->IsFeatureSupported(kFeatureTours);
    if (tours)
        FillTours(*device);
    for (int id : {kTourLabel, kTours, kStepsLabel, kSteps}) EnableControlById(id, tours);
}

// Rebuilds the combo but tries to keep the user's tour, then refills the steps and reports the
// outcome to the controller.
void NLX_TourDialog::FillTours(NLX_Camera& device) {
    NLX_ComboBoxEnum* list = TourList();
    const int32_t remembered = list->GetSelectedValue();
    list->ResetContent();
    // Read once, so the loop works with a single value even if the atomic count changes meanwhile.
    const int32_t count = device.GetTours().count.load();
    // Labels count from 1 and values from 0: "Tour 3" has the value 2.
    for (int32_t i = 0; i < count; ++i) list->AddItem(NLX_Format(L"Tour %d", i + 1), i);
    if (list->GetCount() == 0) {
        GetSteps()->DeleteAllItems();
        return;
    }
    // With "Tour 3" (value 2) selected and the count down to 2, the value is gone and the first
    // tour is taken; with 4 tours it stays selected.
    if (list->SelectValue(remembered) < 0)
        list->SetCurSel(0);
    const int32_t tour = list->GetSelectedValue();
    FillTourSteps(tour, device);
    // The controller's store, start, stop and delete work on its own selected tour, so it must be
    // told which one is shown here, even when the choice came from the fallback above.
    if (GetController() != nullptr)
        GetController()->SetSelectedTour(&device, tour, &GetModelView());
}

// Points into the device record's table, so a write through it changes the tour being edited.
// Callers fetch it anew for each operation instead of keeping it.
NLX_DeviceTourRow* NLX_TourDialog::Points() {
    NLX_Camera* device = Device();
    NLX_DeviceRecord* record = nullptr;
    const int32_t tour = TourList()->GetSelectedValue();
    // The device test comes first and also covers GetModel(), because Device() returns null
    // without a model.
    if (device == nullptr || tour < 0 || GetModel()->GetDeviceRecord(device, record) != 0 ||
        record == nullptr || static_cast<size_t>(tour) >= record->tours.size())
        return nullptr;
    return &record->tours[static_cast<size_t>(tour)];
}

// The tour passed in must be the one selected in the combo: the number of rows comes from this
// argument, but WriteRow takes their contents from Points, which asks the combo.
void NLX_TourDialog::FillTourSteps(int32_t tour, NLX_Camera& device) {
    NLX_ListCtrlEdit* steps = GetSteps();
    steps->setUpdatesEnabled(false);
    steps->DeleteAllItems();
    m_choices.clear();
    NLX_DeviceTourRow points;
    const NLX_Status status = GetController() != nullptr
                                  ? GetController()->GetTourPoints(&device, tour, points)
                                  : NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // Repainting has to be switched on again on this way out too, or the list would stay frozen.
    // It is left without rows.
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        steps->setUpdatesEnabled(true);
        return;
    }
    // Gives each preset a choice at its own index, so m_choices[i].value is i. WriteRow and the
    // edit code index by preset number and depend on this, which is why an unnamed preset gets a
    // substitute instead of being skipped: the third one becomes "Preset 3" with the value 2.
    const auto presets = static_cast<int32_t>(device.GetPresetCount());
    for (int32_t i = 0; i < presets; ++i) {
        std::wstring name;
        if (device.GetPresetName(i, name) != NLX_STATUS_OK || name.empty())
            name = NLX_Format(L"Preset %d", i + 1);
        m_choices.push_back({name, i});
    }
    // The choices must be complete by now, since WriteRow looks up the preset names in them.
    for (size_t row = 0; row < points.size(); ++row) {
        steps->InsertItem(static_cast<int>(row), L"");
        WriteRow(static_cast<int>(row));
    }
    steps->setUpdatesEnabled(true);
    steps->SetComboChoices(m_choices);
}

void NLX_TourDialog::WriteRow(int row) {
    NLX_DeviceTourRow* points = Points();
    NLX_ListCtrlEdit* steps = GetSteps();
    if (points == nullptr || row < 0 || static_cast<size_t>(row) >= points->size())
        return;
    const NLX_DeviceTourPoint& point = (*points)[static_cast<size_t>(row)];
    // The sign is tested before the cast, as -1 would turn into a huge index. A preset beyond the
    // device's list is shown blank, and the stored point isn't touched.
    const bool preset = point.preset >= 0 && static_cast<size_t>(point.preset) < m_choices.size();
    // A first step with preset 4 and dwell 10 reads "1", "5", the name of choice 4 and "10". An
    // unset value, stored as -1, leaves its cell blank.
    steps->SetItemText(row, kStepColumn, NLX_Format(L"%d", row + 1));
    steps->SetItemText(row, kPresetNumberColumn,
                       preset ? NLX_Format(L"%d", point.preset + 1) : std::wstring());
    steps->SetItemText(row, kPresetNameColumn,
                       preset ? m_choices[static_cast<size_t>(point.preset)].text : std::wstring());
    steps->SetItemText(row, kDwellColumn,
                       point.dwell != -1 ? NLX_Format(L"%d", point.dwell) : std::wstring());
    if (QTreeWidgetItem* item = steps->topLevelItem(row); item != nullptr && !m_stepIcon.isNull())
        item->setIcon(kStepColumn, m_stepIcon);
}

// Checks the text and stores it in the tour table; on false nothing has been stored, and OnNotify
// reports the edit as refused.
bool NLX_TourDialog::OnStepEdited(const NLX_ListEditNotify& edit) {
    NLX_DeviceTourRow* points = Points();
    if (points == nullptr || edit.row < 0 || static_cast<size_t>(edit.row) >= points->size())
        return false;
    NLX_DeviceTourPoint& point = (*points)[static_cast<size_t>(edit.row)];
    // A missing text counts as empty, which clears the value to -1 in the cases below.
    const std::wstring text = edit.text != nullptr ? *edit.text : std::wstring();
    uint32_t number = 0;
    switch (edit.column) {
        // The user types numbers from 1 and the table holds them from 0. With 16 presets, "3" is
        // stored as 2, while "0" and "17" are refused.
        case kPresetNumberColumn:
            if (text.empty())
                point.preset = -1;
            else if (ParseUnsigned(text, number) && number >= 1 && number <= m_choices.size())
                point.preset = static_cast<int32_t>(number) - 1;
            else
                return false;
            break;
        case kPresetNameColumn: {
            if (text.empty()) {
                point.preset = -1;
                break;
            }
            // The text must match a choice exactly. If several presets share a name, the lowest
            // one is taken.
            auto found = std::find_if(m_choices.begin(), m_choices.end(),
                                      [&](const NLX_ListChoice& c) { return c.text == text; });
            if (found == m_choices.end())
                return false;
            point.preset = found->value;
            break;
        }
        // 0 to kMaxDwell is accepted; 0 is a real value here and differs from -1, which means not
        // set.
        case kDwellColumn:
            if (text.empty())
                point.dwell = -1;
            else if (ParseUnsigned(text, number) && number <= kMaxDwell)
                point.dwell = static_cast<int32_t>(number);
            else
                return false;
            break;
        default:
            return false;
    }
    // Redraws the whole row, because a new preset number changes the name cell as well, and the
    // other way round.
    WriteRow(edit.row);
    // The cell's info tip.
    if (QTreeWidgetItem* item = GetSteps()->topLevelItem(edit.row))
        item->setToolTip(edit.column, ui::ToQString(text));
    return true;
}

NLX_Status NLX_TourDialog::OpenCell(int column, int row, const wchar_t* text) {
    NLX_ListCtrlEdit* steps = GetSteps();
    const NLX_Status status = steps->BeginEdit(column, row, text);
    if (status != NLX_STATUS_OK)
        return status;
    // Recorded only once the editor is open, so that CommitStepEdit knows which cell it is
    // finishing.
    m_openColumn = column;
    m_openRow = row;
    // The editors exist once opened; their keys come here first.
    if (QLineEdit* edit = steps->EditBox())
        edit->installEventFilter(this);
    // An editable combo gives the keyboard focus to its inner line edit, so both are watched. Qt
    // keeps one entry per filter object, so doing this at each opening doesn't deliver a key
    // twice.
    if (NLX_ModelViewComboBox* combo = steps->ComboBox()) {
        combo->installEventFilter(this);
        if (combo->lineEdit() != nullptr)
            combo->lineEdit()->installEventFilter(this);
    }
    return NLX_STATUS_OK;
}

void NLX_TourDialog::BeginStepEdit() {
    NLX_ListCtrlEdit* steps = GetSteps();
    // With no row selected, editing starts at the first step.
    const int selected = steps->GetNextSelected();
    OpenCell(PresetColumn(), selected < 0 ? 0 : selected);
}

// Lets repeated Enter fill a tour. If step 1 has preset 2 and dwell 10 and step 2 is empty, Enter
// in step 1's dwell cell opens step 2's preset cell with "3" filled in. The next Enter stores it,
// copies the dwell of 10 and opens the dwell cell, and another goes on to step 3.
void NLX_TourDialog::CommitStepEdit() {
    NLX_ListCtrlEdit* steps = GetSteps();
    // Copied because OpenCell overwrites both members when it opens the next cell.
    const int column = m_openColumn;
    const int row = m_openRow;
    if (steps->EndEdit(true, true) != NLX_STATUS_OK)
        return;
    // Fetched after EndEdit, so the values read below include the edit just stored.
    NLX_DeviceTourRow* points = Points();
    if (points == nullptr || row < 0 || static_cast<size_t>(row) >= points->size())
        return;
    int nextColumn = -1;
    int nextRow = row;
    std::wstring text;
    if (column == kPresetNumberColumn || column == kPresetNameColumn) {
        // Carries the previous step's dwell over only after a suggested preset, and only into an
        // unset dwell, so a time the user entered is kept.
        if (m_autoDwell && row > 0) {
            const NLX_DeviceTourPoint& previous = (*points)[static_cast<size_t>(row) - 1];
            NLX_DeviceTourPoint& point = (*points)[static_cast<size_t>(row)];
            if (previous.dwell != -1 && point.dwell == -1) {
                point.dwell = previous.dwell;
                WriteRow(row);
            }
        }
        // The suggestion holds for one preset commit; the dwell commit sets it again if the next
        // step qualifies.
        m_autoDwell = false;
        nextColumn = kDwellColumn;
    } else if (column == kDwellColumn) {
        // After the last step the walk returns to the first.
        const bool last = static_cast<size_t>(row) + 1 >= points->size();
        nextRow = last ? 0 : row + 1;
        if (!last) {
            const NLX_DeviceTourPoint& point = (*points)[static_cast<size_t>(row)];
            const NLX_DeviceTourPoint& next = (*points)[static_cast<size_t>(row) + 1];
            // Suggests a preset only when this step is complete, the next one is wholly empty and
            // the device has a following preset. With 8 presets, a step at index 7 gets no
            // suggestion.
            if (point.preset != -1 && point.dwell != -1 && next.preset == -1 && next.dwell == -1 &&
                static_cast<size_t>(point.preset) + 1 < m_choices.size()) {
                m_autoDwell = true;
                // Adding 2 makes two moves at once: on to the next preset, and from counting at 0
                // to counting at 1. Index 1 gives "3".
                text = m_presetByNumber ? NLX_Format(L"%d", point.preset + 2)
                                        : m_choices[static_cast<size_t>(point.preset) + 1].text;
            }
        }
        nextColumn = PresetColumn();
    }
    if (nextColumn < 0)
        return;
    OpenCell(nextColumn, nextRow, text.empty() ? nullptr : text.c_str());
}

// Stops at the first gap, so the user gets one box per attempt and finds the cell to fill already
// open.
NLX_Status NLX_TourDialog::ValidateTour() {
    NLX_Camera* device = Device();
    NLX_ModelController* controller = GetController();
    if (device == nullptr || controller == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    int32_t tour = -1;
    NLX_Status status = controller->GetSelectedTour(device, tour);
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    int32_t count = 0;
    status = controller->GetTourPointCount(device, tour, count);
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    NLX_DeviceTourRow points;
    status = controller->GetTourPoints(device, tour, points);
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    // Bounded by both the reported count and the row's size, so a disagreement between them can't
    // lead past the end. Points beyond the count aren't checked.
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < points.size(); ++i) {
        const NLX_DeviceTourPoint& point = points[static_cast<size_t>(i)];
        if (point.preset == -1) {
            ShowBox(L"There is an invalid preset selection");
            OpenCell(PresetColumn(), i);
            return NLX_STATUS_OPERATION_FAILED;
        }
        if (point.dwell == -1) {
            ShowBox(L"There is an invalid dwell time");
            OpenCell(kDwellColumn, i);
            return NLX_STATUS_OPERATION_FAILED;
        }
    }
    return NLX_STATUS_OK;
}

// Handles a choice made in the combo: the steps are refilled and the controller is told, as at the
// end of FillTours.
bool NLX_TourDialog::OnCommand(int id, int code) {
    if (id == kTours && code == ui::code::kComboSelChange) {
        NLX_Camera* device = Device();
        const int32_t tour = TourList()->GetSelectedValue();
        if (device != nullptr && tour >= 0) {
            FillTourSteps(tour, *device);
            if (GetController() != nullptr)
                GetController()->SetSelectedTour(device, tour, &GetModelView());
        }
        return true;
    }
    return NLX_ModelViewDialog::OnCommand(id, code);
}

intptr_t NLX_TourDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id != kSteps)
        return NLX_ModelViewDialog::OnNotify(id, code, record);
    if (code == ui::code::kListEditEnd) {
        const auto& edit = static_cast<const NLX_ListEditNotify&>(record);
        // OnStepEdited needs a device and a selected tour to find the row, so without them the
        // edit is refused. 0 accepts the text and 1 refuses it.
        const bool accepted =
            Device() != nullptr && TourList()->GetCurSel() >= 0 && OnStepEdited(edit);
        return accepted ? 0 : 1;
    }
    if (code == ui::code::kClick) {
        const auto& click = static_cast<const ui::ListNotify&>(record);
        NLX_ListCtrlEdit* steps = GetSteps();
        // A click outside the rows has a negative item, and the step number column has no editor,
        // so neither opens a cell.
        if (click.item >= 0 && steps->GetColumnEditor(click.subItem) != NLX_LIST_EDIT_NONE &&
            OpenCell(click.subItem, click.item) == NLX_STATUS_OK) {
            // The preferred preset column changes only after its cell has really opened; a click
            // on the dwell time leaves it as it was.
            if (click.subItem == kPresetNumberColumn)
                m_presetByNumber = true;
            else if (click.subItem == kPresetNameColumn)
                m_presetByNumber = false;
        }
        return 0;
    }
    return NLX_ModelViewDialog::OnNotify(id, code, record);
}

// True means that the key is used up here and goes no further.
bool NLX_TourDialog::OnListKey(int key) {
    NLX_ListCtrlEdit* steps = GetSteps();
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The same key finishes an open cell or starts editing when none is open.
            if (steps->IsEditing())
                CommitStepEdit();
            else
                BeginStepEdit();
            return true;
        case Qt::Key_Escape:
            steps->CancelEdit(true);
            return true;
        case Qt::Key_F2:
            BeginStepEdit();
            return false;
        default:
            return false;
    }
}

bool NLX_TourDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        NLX_ListCtrlEdit* steps = GetSteps();
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only keys from the list or its cell editors count. The event type was checked above, so
        // the cast to QKeyEvent is valid; keys that OnListKey doesn't use up go on to the base
        // class.
        if (steps != nullptr && widget != nullptr &&
            (widget == steps || steps->IsEditorWindow(widget)) &&
            OnListKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return NLX_ModelViewDialog::eventFilter(watched, event);
}
