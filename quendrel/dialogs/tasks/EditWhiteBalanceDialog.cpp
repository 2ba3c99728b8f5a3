/*
 * Edits a white balance action: a mode and the red and blue gains. The modes come from the
 * camera's own options, whose flags decide which gain fields are enabled for the selected mode.
 * OnInitDialog fills the list and the fields from m_params, a mode change runs UpdateGainControls,
 * and OnOK checks both gains before anything is stored.
 */
#include "quendrel/dialogs/tasks/EditWhiteBalanceDialog.h"

#include "core/UserTexts.h"
#include "platform/ui/Edits.h"
#include "quendrel/dialogs/tasks/SetFieldRows.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Editor = NLX_EditWhiteBalanceDialog;
using ui::ControlKind;

// The value of the extra list entry that stands for a mode the camera does not offer.
constexpr int32_t kPlaceholder = 0;

constexpr ui::ControlTemplate kControls[] = {
    {-1, ControlKind::StaticText, L"&White Balance Mode:", 0, 0, 0},
    {Editor::kMode, ControlKind::DropList, nullptr, 0, 0, 0},
    {Editor::kRedLabel, ControlKind::StaticText, L"&Red Gain:", 0, 0, 1},
    {Editor::kRedGain, ControlKind::Edit, L"", 0, 0, 1},
    {Editor::kRedRange, ControlKind::StaticText, L"0-255", 0, 0, 1},
    {Editor::kBlueLabel, ControlKind::StaticText, L"&Blue Gain:", 0, 0, 2},
    {Editor::kBlueGain, ControlKind::Edit, L"", 0, 0, 2},
    {Editor::kBlueRange, ControlKind::StaticText, L"0-255", 0, 0, 2},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 3},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 3},
};

constexpr ui::DialogTemplate kTemplate{L"Edit White Balance Action", kControls, 199, 80};

}  // namespace

NLX_EditWhiteBalanceDialog::NLX_EditWhiteBalanceDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {}

void NLX_EditWhiteBalanceDialog::SetParams(NLX_Camera* camera,
                                           const NLX_stWhiteBalanceParams& params) {
    m_camera = camera;
    m_params = params;
}

bool NLX_EditWhiteBalanceDialog::OnInitDialog() {
    m_modes.clear();
    // Without a camera there are no options, so the list gets no modes and both gains stay
    // disabled.
    if (m_camera != nullptr)
        m_camera->GetWhiteBalanceOptions(m_modes);
    if (auto* list = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kMode, false)) {
        list->ResetContent();
        list->SetCurSel(ui::kNoItem);
        for (const NLX_WhiteBalanceOption& option : m_modes)
            list->AddItem(NLX_WhiteBalanceText(option.mode), option.mode);
        // A stored mode missing from the options is shown as the unknown-value entry instead of
        // being silently replaced by another mode.
        list->SelectValue(m_params.mode, kPlaceholder, NLX_UnknownValueText().c_str());
    }
    // Must follow the selection, which it reads. The placeholder is kept here, because the user
    // has not chosen anything yet.
    UpdateGainControls(false);
    SetControlText(kRedGain, std::to_wstring(static_cast<uint32_t>(m_params.redGain)));
    SetControlText(kBlueGain, std::to_wstring(static_cast<uint32_t>(m_params.blueGain)));
    return ui::Dialog::OnInitDialog();
}

// Looks the selected mode up in m_modes and enables each gain by its own flag, the first for red
// and the second for blue. A mode that is not found leaves both disabled. Once the user has picked
// a mode the placeholder is removed, so it cannot be chosen again.
void NLX_EditWhiteBalanceDialog::UpdateGainControls(bool removePlaceholder) {
    auto* list = Control<NLX_ComboBoxEnum>(kMode);
    if (list != nullptr && removePlaceholder)
        list->RemovePlaceholder(kPlaceholder);
    // Neither nothing selected (-1) nor the placeholder (0) is a mode.
    const int32_t mode = list ? list->GetSelectedValue() : -1;
    bool red = false;
    bool blue = false;
    for (const NLX_WhiteBalanceOption& option : m_modes) {
        if (option.mode == mode) {
            red = option.flags[0] != 0;
            blue = option.flags[1] != 0;
            break;
        }
    }
    for (int id : {kRedLabel, kRedGain, kRedRange}) EnableControl(id, red);
    for (int id : {kBlueLabel, kBlueGain, kBlueRange}) EnableControl(id, blue);
}

bool NLX_EditWhiteBalanceDialog::OnCommand(int id, int code) {
    if (id == kMode && code == ui::code::kComboSelChange) {
        UpdateGainControls(true);
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

// Accepts digits only, ten at most, up to 2147483647: "2147483648" is refused by its value and an
// eleven-digit text by its length. Empty text, signs and spaces are refused too. On refusal the
// gain is left untouched and the field is focused with its text selected, ready to be retyped.
bool NLX_EditWhiteBalanceDialog::ReadGain(int id, int32_t& gain) {
    const std::wstring text = GetControlText(id);
    bool number = !text.empty() && text.size() <= 10;
    for (wchar_t c : text) number = number && c >= L'0' && c <= L'9';
    if (number && NLX_UnsignedOfText(text) <= static_cast<uint32_t>(INT32_MAX)) {
        gain = static_cast<int32_t>(NLX_UnsignedOfText(text));
        return true;
    }
    FocusControl(id);
    if (auto* edit = Control<ui::Edit>(id))
        edit->selectAll();
    return false;
}

void NLX_EditWhiteBalanceDialog::OnOK() {
    // Both gains are read into locals first, so a refused one leaves m_params unchanged and the
    // dialog open. Red is checked first; if it is refused, blue is not looked at and the focus
    // stays on red.
    int32_t red = 0;
    int32_t blue = 0;
    // Text that is no number is refused rather than stored as 0.
    if (!ReadGain(kRedGain, red) || !ReadGain(kBlueGain, blue))
        return;
    auto* list = Control<NLX_ComboBoxEnum>(kMode);
    m_params.mode = list ? list->GetSelectedValue() : -1;
    m_params.redGain = red;
    m_params.blueGain = blue;
    EndDialog(NLX_IDOK);
}

bool NLX_EditWhiteBalanceDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_actionsetwhitebalance.htm");
}
