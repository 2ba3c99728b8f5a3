#include "quendrel/shell/EnterResolutionDialog.h"

#include <string>

#include "core/UIServices.h"
#include "platform/ui/Notify.h"
#include "quendrel/shell/EnterTextDialog.h"

namespace {

using ui::ControlKind;
using Prompt = NLX_EnterResolutionDialog;

constexpr int kStatic = -1;

constexpr ui::ControlTemplate kControls[] = {
    {kStatic, ControlKind::StaticText, L"&Width:", 0, 0, 0},
    {Prompt::kWidth, ControlKind::Edit, L"", 0, 0, 0},
    {kStatic, ControlKind::StaticText, L"&Height:", 0, 0, 1},
    {Prompt::kHeight, ControlKind::Edit, L"", 0, 0, 1},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 2},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 2},
};

constexpr ui::DialogTemplate kTemplate{L"Enter Custom Native Resolution", kControls};

}  // namespace

NLX_EnterResolutionDialog::NLX_EnterResolutionDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {}

bool NLX_EnterResolutionDialog::OnInitDialog() {
    SetControlText(kWidth, std::to_wstring(width));
    SetControlText(kHeight, std::to_wstring(height));
    CheckValid();
    return ui::Dialog::OnInitDialog();
}

void NLX_EnterResolutionDialog::CheckValid() {
    int32_t value = 0;
    EnableControl(NLX_IDOK, NLX_ReadLeadingInteger(GetControlText(kWidth), value) &&
                                NLX_ReadLeadingInteger(GetControlText(kHeight), value));
}

bool NLX_EnterResolutionDialog::OnCommand(int id, int code) {
    if ((id == kWidth || id == kHeight) && code == ui::code::kEditChange) {
        CheckValid();
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

void NLX_EnterResolutionDialog::OnOK() {
    if (!NLX_ReadLeadingInteger(GetControlText(kWidth), width) ||
        !NLX_ReadLeadingInteger(GetControlText(kHeight), height))
        return;
    EndDialog(NLX_IDOK);
}
