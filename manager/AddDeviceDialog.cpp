/*
 * Builds a small dialog from a static template and, on OK, turns the edit's text into a single
 * line in addressText before the dialog ends.
 */
#include "manager/AddDeviceDialog.h"

#include "core/UIServices.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {NLX_AddDeviceDialog::kAddressLabel, ControlKind::StaticText, L"&Address:", 0, 0, 0},
    {NLX_AddDeviceDialog::kAddress, ControlKind::Edit, L"", 0, 0, 0},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 1},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 1},
};

constexpr ui::DialogTemplate kTemplate{L"Add Device", kControls, 157, 69};

bool IsLineBreak(wchar_t c) {
    return c == L'\r' || c == L'\n';
}

}  // namespace

NLX_AddDeviceDialog::NLX_AddDeviceDialog(QWidget* parent) : ui::Dialog(kTemplate, parent) {}

void NLX_AddDeviceDialog::OnOK() {
    const std::wstring text = GetControlText(kAddress);
    addressText.clear();
    // Only the first break of a run adds a blank: "a\r\n\r\nb" becomes "a b". Testing i == 0 first
    // keeps text[i - 1] in range when the text starts with a break.
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text[i]))
            addressText += text[i];
        else if (i == 0 || !IsLineBreak(text[i - 1]))
            addressText += L' ';
    }
    EndDialog(NLX_IDOK);
}
