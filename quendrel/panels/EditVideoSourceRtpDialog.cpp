/*
 * Edits the address, payload type and clock rate of an RTP source as text. OnInitDialog writes the
 * fields into the edits; OnOK reads them into locals, checks them one by one and either refuses
 * with a message and the focus on the faulty edit, or stores all three and closes.
 */
#include "quendrel/panels/EditVideoSourceRtpDialog.h"

#include <cwchar>

#include "core/Address.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/MessageBox.h"
#include "quendrel/panels/EditorHelp.h"

namespace {

using ui::ControlKind;
using Editor = NLX_EditVideoSourceRtpDialog;

constexpr int kStatic = -1;

constexpr ui::ControlTemplate kControls[] = {
    {kStatic, ControlKind::StaticText, L"RTP &Address and Port:", 0, 0, 0},
    {Editor::kAddress, ControlKind::Edit, L"", 0, 0, 0},
    {kStatic, ControlKind::StaticText, L"RTP Payload Type (0 for any):", 0, 0, 1},
    {Editor::kPayloadType, ControlKind::Edit, L"", ui::style::kNumber, 0, 1},
    {kStatic, ControlKind::StaticText, L"RTP &Clock Rate:", 0, 0, 2},
    {Editor::kClockRate, ControlKind::Edit, L"", ui::style::kNumber, 0, 2},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 3},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 3},
};

constexpr ui::DialogTemplate kTemplate{L"Edit RTP Video Source", kControls};

// Digits only; a number beyond 32 bits counts as the largest.
uint32_t UnsignedOf(const std::wstring& text) {
    // An empty edit gives 0, which is accepted as payload type but refused as clock rate.
    unsigned long long value = std::wcstoull(text.c_str(), nullptr, 10);
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

}  // namespace

NLX_EditVideoSourceRtpDialog::NLX_EditVideoSourceRtpDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {}

bool NLX_EditVideoSourceRtpDialog::OnInitDialog() {
    SetControlText(kAddress, address);
    SetControlText(kPayloadType, std::to_wstring(payloadType));
    SetControlText(kClockRate, std::to_wstring(clockRate));
    return ui::Dialog::OnInitDialog();
}

void NLX_EditVideoSourceRtpDialog::Refuse(int32_t stringId, int control) {
    std::wstring text;
    NLX_LoadStringResource(stringId, text);
    ui::GetMessageBoxes().Show(text, kTemplate.caption, NLX_MB_OK | NLX_MB_ICONWARNING);
    FocusControl(control);
}

void NLX_EditVideoSourceRtpDialog::OnOK() {
    const std::wstring text = GetControlText(kAddress);
    const uint32_t payload = UnsignedOf(GetControlText(kPayloadType));
    const uint32_t rate = UnsignedOf(GetControlText(kClockRate));
    // An empty address skips the check. Any other text must parse as an IPv4 address that is set
    // and has a port, since port 0 is refused too.
    if (!text.empty()) {
        NLX_Address parsed;
        const bool valid = parsed.ParseText(text, true) == NLX_STATUS_OK &&
                           parsed.GetType() == NLX_ADDRESS_IPV4 && parsed.IsSet() &&
                           parsed.GetPort() != 0;
        if (!valid)
            return Refuse(684, kAddress);
    }
    // An RTP payload type has seven bits, so 127 is the highest accepted. The limit also makes the
    // later cast to a signed number exact.
    if (payload >= 128)
        return Refuse(682, kPayloadType);
    if (rate == 0)
        return Refuse(683, kClockRate);
    // Assigned only after the last check, so a refusal changes none of the fields. The address is
    // kept as typed, not rewritten from its parsed form.
    address = text;
    payloadType = static_cast<int32_t>(payload);
    clockRate = static_cast<int32_t>(rate);
    EndDialog(NLX_IDOK);
}

bool NLX_EditVideoSourceRtpDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(NLX_HELP_EDIT_VIDEO_SOURCE_RTP);
}
