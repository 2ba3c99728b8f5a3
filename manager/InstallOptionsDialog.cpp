#include "manager/InstallOptionsDialog.h"

#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"

namespace {

using ui::ControlKind;
using Options = NLX_InstallOptionsDialog;

constexpr ui::ControlTemplate kControls[] = {
    {Options::kAutoMainboard, ControlKind::CheckBox,
     L"Install new mainboard fi&rmware (for applicable camera devices)", 0, 0, 0},
    {Options::kAutoAllFiles, ControlKind::CheckBox,
     L"Install software eve&n if it is already up to date", 0, 0, 1},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 2},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 2},
};

constexpr ui::DialogTemplate kTemplate{L"Install Software", kControls, 231, 58};

}  // namespace

NLX_InstallOptionsDialog::NLX_InstallOptionsDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {}

bool NLX_InstallOptionsDialog::OnInitDialog() {
    if (const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance()) {
        m_autoMainboard = settings->installAutoMainboard.value != 0 ? 1 : 0;
        m_autoAllFiles = settings->installAutoAllFiles.value != 0 ? 1 : 0;
    }
    UpdateData(false);
    return ui::Dialog::OnInitDialog();
}

void NLX_InstallOptionsDialog::DoDataExchange(ui::DataExchange& exchange) {
    exchange.Check(kAutoMainboard, m_autoMainboard);
    exchange.Check(kAutoAllFiles, m_autoAllFiles);
}

void NLX_InstallOptionsDialog::OnOK() {
    if (!UpdateData(true))
        return;
    if (NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance()) {
        settings->installAutoMainboard.value = m_autoMainboard != 0 ? 1 : 0;
        settings->installAutoAllFiles.value = m_autoAllFiles != 0 ? 1 : 0;
    }
    EndDialog(NLX_IDOK);
}
