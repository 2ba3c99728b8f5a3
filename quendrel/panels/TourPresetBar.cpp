/*
 * Offers tours and presets of the current camera in two combo boxes and passes the user's choices
 * to the model controller. Create must run first, since it makes both lists; until then
 * UpdateControls returns at once. Model, camera and setting events then refill the lists or move
 * their selection, while a user's pick travels the other way through TourChosen and PresetChosen.
 * The command class keeps no selection of its own: it asks the controller to act on whatever is
 * selected there, so buttons, lists and the Enter key share one state.
 */
#include "quendrel/panels/TourPresetBar.h"

#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <algorithm>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraCallback.h"
#include "core/Format.h"
#include "core/SourceFile.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "video-pipeline/ProgramResources.h"

namespace {

// Positions matter here: Create places the lists by index, the tour list at 2 and the preset list
// at 5. Adding or moving an entry means changing those two numbers as well.
constexpr ui::ToolBarTemplate kButtons[] = {
    {NLX_ID_START_TOUR},
    {NLX_ID_STOP_TOUR},
    {NLX_ID_TOUR_PRESET_TOUR_LIST},
    {0},
    {NLX_ID_GO_TO_PRESET},
    {NLX_ID_TOUR_PRESET_PRESET_LIST},
};
// The lists' widths in average characters of the bar's font.
constexpr int kTourListChars = 16;
// The preset list is wider because it shows names read from the device, while tours get only a
// short numbered label.
constexpr int kPresetListChars = 30;
// The lists' height, their drop-down included.
constexpr int kListHeight = 200;

constexpr int32_t kFeaturePresets = 13;
constexpr int32_t kFeatureTours = 14;

}  // namespace

std::span<const ui::ToolBarTemplate> NLX_TourPresetToolBarTemplate() {
    return kButtons;
}

NLX_TourPresetCommands::NLX_TourPresetCommands(NLX_ModelController& controller)
    : m_controller(controller) {}

// One entry point serves two purposes. With an update object the call only asks whether the button
// should be enabled; without one it carries out the command. Both return true for the three known
// ids, even when the button ends up disabled, and false tells the caller that the id is not
// handled here.
bool NLX_TourPresetCommands::OnCmdMsg(int id, ui::CommandUpdate* update) {
    switch (id) {
        case NLX_ID_START_TOUR:
        case NLX_ID_STOP_TOUR:
            if (update != nullptr)
                update->Enable(m_controller.CanUseTours());
            else if (id == NLX_ID_START_TOUR)
                m_controller.StartSelectedTour();
            else
                m_controller.StopSelectedTour();
            return true;
        case NLX_ID_GO_TO_PRESET:
            if (update != nullptr)
                update->Enable(m_controller.CanUsePresets());
            else
                m_controller.GoToSelectedPreset();
            return true;
        default:
            return false;
    }
}

NLX_TourPresetBar::NLX_TourPresetBar(int id, ui::CommandTarget& target, ui::Window* notify,
                                     QWidget* parent)
    : NLX_BaseToolBar(id, QString(), target, notify, parent) {}

NLX_TourPresetBar::~NLX_TourPresetBar() = default;

// Loads the button strip first, then makes the lists and lays them over their separators. The
// signals are connected last, once both lists are in place.
NLX_Status NLX_TourPresetBar::Create() {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    QImage strip;
    if (!NLX_FindResourceBitmap(NLX_RESOURCE_TOOLBAR_TOUR_PRESET, bytes, count) ||
        !strip.loadFromData(bytes, static_cast<int>(count)))
        return NLX_FAIL(NLX_STATUS_NOT_FOUND);
    // The lists' places are separators until the lists go in.
    std::vector<ui::ToolBarTemplate> buttons(std::begin(kButtons), std::end(kButtons));
    for (ui::ToolBarTemplate& button : buttons)
        if (button.id == NLX_ID_TOUR_PRESET_TOUR_LIST ||
            button.id == NLX_ID_TOUR_PRESET_PRESET_LIST)
            button.id = 0;
    Load(buttons, strip);

    m_tours = new NLX_ComboBoxEnum(nullptr, NLX_ID_TOUR_PRESET_TOUR_LIST, false, nullptr);
    m_presets = new NLX_ComboBoxEnum(nullptr, NLX_ID_TOUR_PRESET_PRESET_LIST, false, nullptr);
    // Widths scale with the font: at an average of 7 pixels per character the tour list gets 16 *
    // 7 = 112 pixels and the preset list 30 * 7 = 210.
    const int w = QFontMetrics(font()).averageCharWidth();
    for (NLX_ComboBoxEnum* list : {m_tours, m_presets}) PrepareList(*list);
    if (!SetSeparatorWidget(2, kTourListChars * w, m_tours) ||
        !SetSeparatorWidget(5, kPresetListChars * w, m_presets))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    // QComboBox emits activated only when the user picks an entry, so filling a list or following
    // the controller from code does not send the selection back.
    QObject::connect(m_tours, &QComboBox::activated, this, [this] { TourChosen(); });
    QObject::connect(m_presets, &QComboBox::activated, this, [this] { PresetChosen(); });
    return NLX_STATUS_OK;
}

void NLX_TourPresetBar::PrepareList(NLX_ComboBoxEnum& list) {
    list.setFont(font());
    list.setEnabled(false);
    // The drop-down takes what is left of the lists' height.
    const int rows = (kListHeight - list.sizeHint().height()) / QFontMetrics(font()).height();
    list.setMaxVisibleItems(std::max(rows, 1));
    // Routes the list's key presses through eventFilter, which gives Enter its meaning.
    list.installEventFilter(this);
}

NLX_Camera* NLX_TourPresetBar::Device() {
    NLX_QuendrelModel* model = GetModelView().GetModel();
    return model != nullptr ? model->GetCamera() : nullptr;
}

// The camera comes straight from the attached model. A null model, as on detaching, leads to a
// null device and so to two disabled lists.
void NLX_TourPresetBar::OnModelAttached(NLX_QuendrelModel* model) {
    NLX_BaseToolBar::OnModelAttached(model);
    UpdateControls(model != nullptr ? model->GetCamera() : nullptr);
}

NLX_Status NLX_TourPresetBar::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    NLX_Camera* device = Device();
    // Events of cameras other than the current one are ignored, as the lists show just one device.
    if (device == nullptr || event.camera != device)
        return NLX_STATUS_OK;
    switch (event.code) {
        case NLX_CAMERA_CODE_TOURS:
            // The device is the same and only its list changed, so the user's place in it is kept
            // where possible.
            FillTours(*device, true);
            break;
        case NLX_CAMERA_CODE_PRESETS:
            FillPresets(*device, true);
            break;
        // Any of these can change which features the device supports, so support is checked anew
        // and the supported lists start again at their first entry.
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

NLX_Status NLX_TourPresetBar::OnSettingEvent(NLX_ModelSettingEvent& event) {
    // Another selected device or another configuration can bring different tours and presets, so
    // everything is rebuilt rather than just reselected.
    if (event.setting == NLX_MODEL_SETTING_SELECTION ||
        event.setting == NLX_MODEL_SETTING_CONFIGURATION) {
        UpdateControls(Device());
        return NLX_STATUS_OK;
    }
    NLX_ModelController* controller = GetModelView().GetController();
    NLX_Camera* device = Device();
    // Testing m_tours is enough for both lists, because Create makes them one right after the
    // other.
    if (controller == nullptr || device == nullptr || m_tours == nullptr)
        return NLX_STATUS_OK;
    int32_t selected = -1;
    // Follows a selection made elsewhere. When the controller can't give a selected value, the
    // list stays as it is.
    if (event.setting == NLX_MODEL_SETTING_TOUR &&
        controller->GetSelectedTour(device, selected) == NLX_STATUS_OK)
        m_tours->SelectValue(selected);
    else if (event.setting == NLX_MODEL_SETTING_PRESET &&
             controller->GetSelectedPreset(device, selected) == NLX_STATUS_OK)
        m_presets->SelectValue(selected);
    return NLX_STATUS_OK;
}

// Refills and enables each list by its own feature, so a device may have one without the other. A
// list without its feature is only disabled and keeps its entries until the next fill.
void NLX_TourPresetBar::UpdateControls(NLX_Camera* device) {
    if (m_tours == nullptr)
        return;
    const bool tours = device != nullptr && device->IsFeatureSupported(kFeatureTours);
    const bool presets = device != nullptr && device->IsFeatureSupported(kFeaturePresets);
    if (tours)
        FillTours(*device, false);
    if (presets)
        FillPresets(*device, false);
    m_tours->setEnabled(tours);
    m_presets->setEnabled(presets);
    m_tours->SetWheelGuard(false);
    m_presets->SetWheelGuard(false);
}

void NLX_TourPresetBar::FillTours(NLX_Camera& device, bool keepSelection) {
    // The position must be read before ResetContent empties the list. A list without a selection
    // counts as being at 0.
    int selected = keepSelection ? std::max(m_tours->GetCurSel(), 0) : 0;
    m_tours->ResetContent();
    // Read once, so that the loop and the range check below agree on one number.
    const int32_t count = device.GetTours().count.load();
    // Labels count from 1 and values from 0: the entry "Tour 3" carries the value 2, which is what
    // the controller receives.
    for (int32_t i = 0; i < count; ++i) m_tours->AddItem(NLX_Format(L"Tour %d", i + 1), i);
    // If entry 5 was selected and only 3 tours remain, the selection falls back to the first.
    if (selected >= count)
        selected = 0;
    m_tours->SetCurSel(selected);
}

void NLX_TourPresetBar::FillPresets(NLX_Camera& device, bool keepSelection) {
    int selected = keepSelection ? std::max(m_presets->GetCurSel(), 0) : 0;
    m_presets->ResetContent();
    const auto count = static_cast<int32_t>(device.GetPresetCount());
    for (int32_t i = 0; i < count; ++i) {
        // A fresh string for each preset, so a preset without a name can't inherit the previous
        // one and falls back to its number.
        std::wstring name;
        device.GetPresetName(i, name);
        m_presets->AddItem(name.empty() ? NLX_Format(L"Preset %d", i + 1) : name, i);
    }
    if (selected >= count)
        selected = 0;
    m_presets->SetCurSel(selected);
}

// Hands over the entry's stored value, not its position or label. Nothing is sent without a
// controller, a device or a selected entry.
void NLX_TourPresetBar::TourChosen() {
    NLX_ModelController* controller = GetModelView().GetController();
    NLX_Camera* device = Device();
    if (controller != nullptr && device != nullptr && m_tours->GetCurSel() >= 0)
        controller->SetSelectedTour(device, m_tours->GetSelectedValue(), &GetModelView());
}

void NLX_TourPresetBar::PresetChosen() {
    NLX_ModelController* controller = GetModelView().GetController();
    NLX_Camera* device = Device();
    if (controller != nullptr && device != nullptr && m_presets->GetCurSel() >= 0)
        controller->SetSelectedPreset(device, m_presets->GetSelectedValue(), &GetModelView());
}

bool NLX_TourPresetBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == m_tours || watched == m_presets)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        NLX_ModelController* controller = GetModelView().GetController();
        // Enter acts like the button that belongs to the list: start the tour or go to the preset.
        // The key is consumed then; without a controller it goes on to the base class.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && controller != nullptr) {
            if (watched == m_tours)
                controller->StartSelectedTour();
            else
                controller->GoToSelectedPreset();
            return true;
        }
    }
    return NLX_BaseToolBar::eventFilter(watched, event);
}
