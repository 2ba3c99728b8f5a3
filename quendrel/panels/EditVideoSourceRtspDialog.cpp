/*
 * Edits an RTSP source: the fields go into the controls at the start and come back on OK, which
 * accepts them without a check. In between, the only command handled here is the click on the box
 * that shows or hides the password.
 */
#include "quendrel/panels/EditVideoSourceRtspDialog.h"

#include "core/UIServices.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "quendrel/panels/EditorHelp.h"

namespace {

using ui::ControlKind;
using Editor = NLX_EditVideoSourceRtspDialog;

constexpr int kStatic = -1;

constexpr ui::ControlTemplate kControls[] = {
    {kStatic, ControlKind::StaticText, L"RTSP &URL:", 0, 0, 0},
    {Editor::kUrl, ControlKind::Edit, L"", 0, 0, 0},
    {Editor::kStreamOverTcp, ControlKind::CheckBox, L"Stream over &TCP", 0, 0, 1},
    {kStatic, ControlKind::StaticText, L"User &Name:", 0, 0, 2},
    {Editor::kUserName, ControlKind::Edit, L"", 0, 0, 2},
    {kStatic, ControlKind::StaticText, L"&Password:", 0, 0, 3},
    {Editor::kPassword, ControlKind::Edit, L"", ui::style::kPassword, 0, 3},
    {Editor::kShowPassword, ControlKind::CheckBox, L"&Show Password", 0, 0, 4},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 5},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 5},
};

constexpr ui::DialogTemplate kTemplate{L"Edit RTSP Video Source", kControls};

}  // namespace

NLX_EditVideoSourceRtspDialog::NLX_EditVideoSourceRtspDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {}

bool NLX_EditVideoSourceRtspDialog::OnInitDialog() {
    SetControlText(kUrl, url);
    SetControlText(kUserName, userName);
    SetControlText(kPassword, password);
    // The edit's own echo mode is remembered before a click can change it, so hiding the password
    // again restores exactly that mode.
    if (auto* edit = Control<ui::Edit>(kPassword))
        m_echo = edit->echoMode();
    if (auto* box = Control<ui::CheckBox>(kStreamOverTcp))
        box->SetCheck(streamOverTcp ? ui::kChecked : ui::kUnchecked);
    return ui::Dialog::OnInitDialog();
}

bool NLX_EditVideoSourceRtspDialog::OnCommand(int id, int code) {
    // Everything but a click on this box goes on to the base class.
    if (id != kShowPassword || code != ui::code::kClicked)
        return ui::Dialog::OnCommand(id, code);
    auto* show = Control<ui::CheckBox>(kShowPassword);
    auto* edit = Control<ui::Edit>(kPassword);
    if (show && edit) {
        // Only the display changes; the text in the edit stays the same, so OnOK reads the same
        // password in both modes.
        edit->setEchoMode(show->GetCheck() == ui::kChecked ? QLineEdit::Normal : m_echo);
        edit->update();
    }
    return true;
}

void NLX_EditVideoSourceRtspDialog::OnOK() {
    url = GetControlText(kUrl);
    // If the box is missing, the stored setting stays; otherwise it becomes exactly 0 or 1.
    if (auto* box = Control<ui::CheckBox>(kStreamOverTcp))
        streamOverTcp = box->GetCheck() == ui::kChecked ? 1 : 0;
    userName = GetControlText(kUserName);
    password = GetControlText(kPassword);
    EndDialog(NLX_IDOK);
}

bool NLX_EditVideoSourceRtspDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(NLX_HELP_EDIT_VIDEO_SOURCE_RTSP);
}
