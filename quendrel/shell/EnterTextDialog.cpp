#include "quendrel/shell/EnterTextDialog.h"

#include <cwchar>

#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Notify.h"
#include "quendrel/shell/AppBaseUI.h"

namespace {

using ui::ControlKind;
using Prompt = NLX_EnterTextDialog;

constexpr ui::ControlTemplate kControls[] = {
    {Prompt::kPrompt, ControlKind::StaticText, L"", 0, 0, 0},
    {Prompt::kText, ControlKind::Edit, L"", 0, 0, 1},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 2},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 2},
};

constexpr ui::DialogTemplate kTemplate{L"Enter Text", kControls};

std::wstring LoadString(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

bool Ask(NLX_EnterTextDialog& dialog, std::wstring& text) {
    dialog.text = text;
    if (dialog.DoModal() != NLX_IDOK)
        return false;
    text = dialog.text;
    return true;
}

}  // namespace

bool NLX_ReadLeadingInteger(const std::wstring& text, int32_t& value) {
    int read = 0;
    if (std::swscanf(text.c_str(), L"%d", &read) != 1)
        return false;
    value = read;
    return true;
}

NLX_EnterTextDialog::NLX_EnterTextDialog(int32_t captionId, int32_t promptId, QWidget* parent)
    : NLX_EnterTextDialog(LoadString(captionId), LoadString(promptId), parent) {}

NLX_EnterTextDialog::NLX_EnterTextDialog(std::wstring caption, std::wstring prompt, QWidget* parent)
    : ui::Dialog(kTemplate, parent), caption(std::move(caption)), prompt(std::move(prompt)) {}

bool NLX_EnterTextDialog::OnInitDialog() {
    setWindowTitle(QString::fromStdWString(caption));
    SetControlText(kPrompt, prompt);
    SetControlText(kText, text);
    if (!helpPage.empty())
        setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    CheckValid();
    return ui::Dialog::OnInitDialog();
}

bool NLX_EnterTextDialog::IsValid() const {
    const std::wstring edited = GetControlText(kText);
    if (!numeric)
        return !edited.empty();
    int32_t number = 0;
    return NLX_ReadLeadingInteger(edited, number) && number >= minimum && number <= maximum;
}

void NLX_EnterTextDialog::CheckValid() {
    const bool valid = IsValid();
    EnableControl(NLX_IDOK, valid);
    SetDefaultButton(valid ? NLX_IDOK : NLX_IDCANCEL);
}

bool NLX_EnterTextDialog::OnCommand(int id, int code) {
    if (id == kText && code == ui::code::kEditChange) {
        CheckValid();
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

void NLX_EnterTextDialog::OnOK() {
    if (!IsValid())
        return;
    text = GetControlText(kText);
    if (numeric)
        NLX_ReadLeadingInteger(text, value);
    EndDialog(NLX_IDOK);
}

bool NLX_EnterTextDialog::OnHelp(const ui::HelpRequest&) {
    if (helpPage.empty())
        return false;
    NLX_ShowHelpTopic(helpPage);
    return true;
}

bool NLX_AskText(int32_t captionId, int32_t promptId, std::wstring& text) {
    NLX_EnterTextDialog dialog(captionId, promptId);
    return Ask(dialog, text);
}

bool NLX_AskTextWithPrompt(const std::wstring& caption, const std::wstring& prompt,
                           std::wstring& text) {
    NLX_EnterTextDialog dialog(caption, prompt);
    return Ask(dialog, text);
}

bool NLX_AskNumber(int32_t captionId, int32_t promptId, NLX_NumberRange& range,
                   const std::wstring& helpPage) {
    NLX_EnterTextDialog dialog(captionId, promptId);
    dialog.numeric = true;
    dialog.minimum = range.minimum;
    dialog.maximum = range.maximum;
    dialog.helpPage = helpPage;
    std::wstring text = std::to_wstring(range.value);
    if (!Ask(dialog, text))
        return false;
    range.value = dialog.value;
    return true;
}
