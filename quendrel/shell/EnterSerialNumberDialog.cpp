#include "quendrel/shell/EnterSerialNumberDialog.h"

#include "core/Format.h"
#include "core/UIServices.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Notify.h"
#include "quendrel/shell/EnterTextDialog.h"

namespace {

using ui::ControlKind;
using Prompt = NLX_EnterSerialNumberDialog;

constexpr ui::ControlTemplate kControls[] = {
    {Prompt::kPrompt, ControlKind::StaticText, L"Camera model and batch number:", 0, 0, 0},
    {Prompt::kModel, ControlKind::DropList, L"", 0, 0, 1},
    {Prompt::kBatch, ControlKind::Edit, L"", ui::style::kNumber, 0, 1},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 2},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 2},
};

constexpr ui::DialogTemplate kTemplate{L"Enter camera model and batch number", kControls};

// The maker's hardware models by the code that starts a serial number.
struct HardwareModel {
    int32_t code;
    const wchar_t* name;
};

constexpr HardwareModel kModels[] = {
    {1, L"Quillarbor SD Dome"},         {2, L"Quillarbor SD Pan/Tilt"},
    {3, L"Quillarbor HD Dome"},         {4, L"Quillarbor HD Pan/Tilt"},
    {5, L"Quillarbor Thermal"},         {6, L"Quillarbor Dual Sensor"},
    {7, L"Quillarbor II HD Dome"},      {8, L"Quillarbor II HD Pan/Tilt"},
    {9, L"Quillarbor II 4K Pan/Tilt"},  {10, L"Quillarbor II Thermal"},
    {11, L"Quillarbor II Dual Sensor"}, {12, L"Trevo Encoder"},
    {13, L"Trevo Transcoder"},          {14, L"Trevo Decoder"},
    {15, L"Positioner Head"},           {40, L"Service Board"},
};

}  // namespace

NLX_EnterSerialNumberDialog::NLX_EnterSerialNumberDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {}

bool NLX_EnterSerialNumberDialog::OnInitDialog() {
    if (auto* models = Control<ui::ComboBox>(kModel)) {
        for (const HardwareModel& model : kModels) {
            const int index = models->AddString(NLX_Format(L"%02d - %s", model.code, model.name));
            models->SetItemData(index, model.code);
        }
    }
    CheckValid();
    return ui::Dialog::OnInitDialog();
}

int32_t NLX_EnterSerialNumberDialog::SelectedModel() const {
    const auto* models = Control<ui::ComboBox>(kModel);
    if (models == nullptr || models->GetCurSel() < 0)
        return 0;
    return static_cast<int32_t>(models->GetItemData(models->GetCurSel()));
}

int32_t NLX_EnterSerialNumberDialog::Batch() const {
    int32_t batch = 0;
    return NLX_ReadLeadingInteger(GetControlText(kBatch), batch) ? batch : 0;
}

void NLX_EnterSerialNumberDialog::CheckValid() {
    const bool valid = Batch() > 0 && SelectedModel() > 0;
    EnableControl(NLX_IDOK, valid);
    SetDefaultButton(valid ? NLX_IDOK : NLX_IDCANCEL);
}

bool NLX_EnterSerialNumberDialog::OnCommand(int id, int code) {
    if ((id == kBatch && code == ui::code::kEditChange) ||
        (id == kModel && code == ui::code::kComboSelChange)) {
        CheckValid();
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

void NLX_EnterSerialNumberDialog::OnOK() {
    const int32_t model = SelectedModel();
    const int32_t batch = Batch();
    if (model <= 0 || batch <= 0) {
        ui::GetMessageBoxes().Show(L"Invalid model and/or batch number", kTemplate.caption,
                                   NLX_MB_OK | NLX_MB_ICONWARNING);
        return;
    }
    result = NLX_Format(L"%02u-%02u", static_cast<uint32_t>(model), static_cast<uint32_t>(batch));
    EndDialog(NLX_IDOK);
}

bool NLX_AskSerialNumber(std::wstring& text) {
    NLX_EnterSerialNumberDialog dialog;
    if (dialog.DoModal() != NLX_IDOK)
        return false;
    text = dialog.result;
    return true;
}
