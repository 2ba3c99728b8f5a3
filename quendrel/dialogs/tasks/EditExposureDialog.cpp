#include "quendrel/dialogs/tasks/EditExposureDialog.h"

#include <vector>

#include "camera/Camera.h"
#include "core/UserTexts.h"
#include "quendrel/dialogs/ExposureChoices.h"

namespace {

using Editor = NLX_EditExposureDialog;
using Kind = NLX_SetValueKind;

constexpr NLX_ValueText kOnOff[] = {{1, L"On"}, {0, L"Off"}};

constexpr NLX_SetValue List(int id, std::span<const NLX_ValueText> choices = {}) {
    return {id, Kind::kList, choices};
}
constexpr NLX_SetValue Slider(int id) {
    return {id, Kind::kSlider};
}

constexpr NLX_SetRow kRows[] = {
    {Editor::kSetMode, L"Set &Exposure Mode:", 0, NLX_EXP_FLAG_MODE, {List(Editor::kMode)}},
    {Editor::kSetShutter,
     L"Set S&hutter Speed:",
     0,
     NLX_EXP_FLAG_SHUTTER,
     {List(Editor::kShutter, NLX_ShutterSpeedChoices)}},
    {Editor::kSetDayNight,
     L"Set &Day/Night Mode:",
     0,
     NLX_EXP_FLAG_DAY_NIGHT,
     {List(Editor::kDayNight, NLX_DayNightChoices)}},
    {Editor::kSetIris, L"Set &Iris Position:", 0, NLX_EXP_FLAG_IRIS, {Slider(Editor::kIris)}},
    {Editor::kSetGain, L"Set &Gain Position:", 0, NLX_EXP_FLAG_GAIN, {Slider(Editor::kGain)}},
    {Editor::kSetMaxAgc, L"Set &Maximum AGC:", 0, NLX_EXP_FLAG_MAX_AGC, {Slider(Editor::kMaxAgc)}},
    {Editor::kSetBrightness,
     L"Set &Brightness Position:",
     0,
     NLX_EXP_FLAG_BRIGHTNESS,
     {Slider(Editor::kBrightness)}},
    {Editor::kSetContrast,
     L"Set Co&ntrast:",
     0,
     NLX_EXP_FLAG_CONTRAST,
     {Slider(Editor::kContrast)}},
    {Editor::kSetExpComp,
     L"Set Exp. &Comp.:",
     0,
     NLX_EXP_FLAG_EXP_COMP,
     {List(Editor::kExpCompMode, kOnOff), Slider(Editor::kExpCompPosition)}},
    {Editor::kSetBacklight,
     L"Set Bac&k. Comp.:",
     0,
     NLX_EXP_FLAG_BACKLIGHT_COMP,
     {List(Editor::kBacklight, kOnOff)}},
    {Editor::kSetIrCut,
     L"Set IR Cut &Threshold:",
     0,
     NLX_EXP_FLAG_IR_CUT,
     {Slider(Editor::kIrCut)}},
    {Editor::kSetDefog, L"Set Def&og Mode:", 0, NLX_EXP_FLAG_DEFOG, {List(Editor::kDefog)}},
    {Editor::kSetHighSensitivity,
     L"Set High &Sensitivity Mode:",
     0,
     NLX_EXP_FLAG_HIGH_SENSITIVITY,
     {List(Editor::kHighSensitivity, kOnOff)}},
    {Editor::kSetWdr, L"Set &Wide Dyn. Range:", 0, NLX_EXP_FLAG_WDR, {List(Editor::kWdr)}},
};

// Each value control with its field of the record.
constexpr struct {
    int id;
    int32_t NLX_stExposureParams::*field;
} kFields[] = {
    {Editor::kMode, &NLX_stExposureParams::mode},
    {Editor::kShutter, &NLX_stExposureParams::shutter},
    {Editor::kDayNight, &NLX_stExposureParams::dayNight},
    {Editor::kIris, &NLX_stExposureParams::iris},
    {Editor::kGain, &NLX_stExposureParams::gain},
    {Editor::kMaxAgc, &NLX_stExposureParams::maxAgc},
    {Editor::kBrightness, &NLX_stExposureParams::brightness},
    {Editor::kContrast, &NLX_stExposureParams::contrast},
    {Editor::kExpCompMode, &NLX_stExposureParams::expCompMode},
    {Editor::kExpCompPosition, &NLX_stExposureParams::expCompPosition},
    {Editor::kBacklight, &NLX_stExposureParams::backlightCompMode},
    {Editor::kIrCut, &NLX_stExposureParams::irCutThreshold},
    {Editor::kDefog, &NLX_stExposureParams::defogMode},
    {Editor::kHighSensitivity, &NLX_stExposureParams::highSensitivityMode},
    {Editor::kWdr, &NLX_stExposureParams::wdrMode},
};

// The check boxes with a tip, by the string of the tip.
constexpr struct {
    int id;
    int32_t text;
} kTips[] = {{Editor::kSetExpComp, 1042}, {Editor::kSetIrCut, 1049}, {Editor::kSetWdr, 1392}};

const ui::DialogTemplate& Template() {
    static const std::vector<ui::ControlTemplate> controls = NLX_SetRowsTemplate(kRows);
    static const ui::DialogTemplate dialog{L"Edit Exposure Control Action", controls};
    return dialog;
}

void AddModes(NLX_ComboBoxEnum* list, const std::vector<int32_t>& modes,
              std::wstring (*text)(int32_t)) {
    if (list == nullptr)
        return;
    for (int32_t mode : modes) list->AddItem(text(mode), mode);
}

}  // namespace

NLX_EditExposureDialog::NLX_EditExposureDialog(QWidget* parent)
    : NLX_SetRowsDialog(Template(), kRows, L"dialog_actionsetexposure.htm", parent) {}

void NLX_EditExposureDialog::SetParams(NLX_Camera* camera, const NLX_stExposureParams& params) {
    m_camera = camera;
    m_params = params;
}

bool NLX_EditExposureDialog::OnInitDialog() {
    m_rows.Attach(*this, {&m_params.flags});
    std::vector<int32_t> modes;
    std::vector<int32_t> defog;
    std::vector<int32_t> wdr;
    if (m_camera != nullptr) {
        NLX_ExposureOptions options;
        if (m_camera->GetExposureOptions(options) == NLX_STATUS_OK)
            for (const NLX_ExposureOption& option : options.items) modes.push_back(option.mode);
        m_camera->GetDefogChoices(defog);
        m_camera->GetWideDynamicRangeChoices(wdr);
    }
    AddModes(Control<NLX_ComboBoxEnum>(kMode), modes, NLX_ExposureModeText);
    AddModes(Control<NLX_ComboBoxEnum>(kDefog), defog, NLX_DefogModeText);
    AddModes(Control<NLX_ComboBoxEnum>(kWdr), wdr, NLX_WdrModeText);
    for (const auto& field : kFields) m_rows.Show(field.id, m_params.*field.field);
    m_rows.ShowMasks();
    return NLX_SetRowsDialog::OnInitDialog();
}

void NLX_EditExposureDialog::OnOK() {
    for (const auto& field : kFields) m_params.*field.field = m_rows.Read(field.id);
    EndDialog(NLX_IDOK);
}

bool NLX_EditExposureDialog::OnToolTipText(int id, std::wstring& text) {
    for (const auto& tip : kTips) {
        if (tip.id == id) {
            NLX_LoadStringResource(tip.text, text);
            return true;
        }
    }
    return false;
}
