/*
 * Builds a tool bar with a label and two lists, and sends periodic refresh requests to the current
 * camera. Create must come first, since it makes the controls that the other methods read. A
 * chosen interval is saved and restarts the timer, while a chosen type is saved and read from the
 * list at the next tick. Model and camera events lead to DeviceUpdate, which enables the controls
 * and starts the timer again.
 */
#include "quendrel/uiframework/RefreshBar.h"

#include <QLabel>

#include "camera/Camera.h"
#include "camera/CameraGlobalOption.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/UserTexts.h"
#include "platform/ui/QtString.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/QuendrelStrings.h"

namespace {

// The positions matter: Create puts its controls at 0, 1 and 3, and the 0 entry at position 2
// separates the lists.
constexpr ui::ToolBarTemplate kRefreshBar[] = {
    {NLX_ID_REFRESH_LABEL}, {NLX_ID_REFRESH_INTERVAL}, {0},
    {NLX_ID_REFRESH_TYPE},  {NLX_ID_REFRESH_SPARE},
};

// Pairs of a refresh value and the string id of its text; the value is what gets saved and sent,
// so 3 shows string 4, "Sensors Refresh".
constexpr NLX_ValueStringId kRefreshTypes[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
constexpr int32_t kFullRefresh = 1;
constexpr int32_t kPartialRefresh = 2;

constexpr uint32_t kIntervalSeconds[] = {0, 1, 2, 5, 10, 30, 60};

// Device setting codes that change what the bar offers.
constexpr int32_t kDeviceProtocolChanged = 32;
constexpr int32_t kDeviceIdentityChanged = 60;
constexpr int32_t kDeviceFeaturesChanged = 96;

// 0 and 1 have fixed texts, because the counted format of 745 has only a plural form.
std::wstring IntervalText(uint32_t seconds) {
    std::wstring text;
    if (seconds <= 1) {
        NLX_LoadStringResource(seconds == 0 ? 743 : 744, text);
        return text;
    }
    return NLX_FormatStringResource(745, seconds);
}

NLX_SettingsQuendrel* Settings() {
    return NLX_SettingsQuendrel::Instance();
}

}  // namespace

std::span<const ui::ToolBarTemplate> NLX_RefreshToolBarTemplate() {
    return kRefreshBar;
}

NLX_RefreshBar::NLX_RefreshBar(int id, ui::CommandTarget& target, ui::Window* notify,
                               QWidget* parent)
    : NLX_BaseToolBar(id, QString(), target, notify, parent) {}

NLX_RefreshBar::~NLX_RefreshBar() = default;

NLX_Status NLX_RefreshBar::Create() {
    // The label and the lists take the places of their buttons.
    std::vector<ui::ToolBarTemplate> buttons(kRefreshBar, kRefreshBar + std::size(kRefreshBar));
    // Only the spare entry keeps its id. The others become 0, which makes them separators that
    // SetSeparatorWidget can fill below.
    for (ui::ToolBarTemplate& button : buttons)
        if (button.id != NLX_ID_REFRESH_SPARE)
            button.id = 0;
    Load(buttons, QImage());

    std::wstring caption;
    NLX_LoadStringResource(5, caption);
    m_label = new QLabel(ui::ToQString(caption));
    m_interval = new NLX_ComboBoxEnum(nullptr, NLX_ID_REFRESH_INTERVAL, false, nullptr);
    m_type = new NLX_ComboBoxEnum(nullptr, NLX_ID_REFRESH_TYPE, false, nullptr);
    for (QWidget* control : {static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_interval),
                             static_cast<QWidget*>(m_type)})
        control->setFont(font());
    m_interval->setEnabled(false);
    m_type->setEnabled(false);
    m_label->setEnabled(false);

    QFontMetrics metrics(font());
    const int w = metrics.averageCharWidth();
    m_label->setContentsMargins(w, 0, 0, 0);
    if (!SetSeparatorWidget(0, 10 * w, m_label) || !SetSeparatorWidget(1, 20 * w, m_interval) ||
        !SetSeparatorWidget(3, 30 * w, m_type))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);

    NLX_SettingsQuendrel* settings = Settings();
    const int32_t chosen = settings ? settings->refreshTimer.value : 0;
    // The list shows seconds but stores milliseconds, the unit of both the setting and the timer:
    // 5 seconds becomes 5000.
    for (uint32_t seconds : kIntervalSeconds)
        m_interval->AddItem(IntervalText(seconds), static_cast<int32_t>(seconds * 1000));
    m_interval->SetCurSel(ui::kNoItem);
    m_interval->SelectValue(chosen);
    FillTypes();

    // The signal comes only from a user's choice, so the selections made by code above and in
    // FillTypes don't save the settings.
    QObject::connect(m_interval, &QComboBox::activated, this, [this] { IntervalChosen(); });
    QObject::connect(m_type, &QComboBox::activated, this, [this] { TypeChosen(); });
    return NLX_STATUS_OK;
}

// Rebuilds the whole list from the saved type, and so also serves when developer mode changes.
// Values 1 and 2 are offered only in that mode.
void NLX_RefreshBar::FillTypes() {
    m_type->ResetContent();
    m_type->AddItems(kRefreshTypes);
    m_type->SetCurSel(ui::kNoItem);
    NLX_SettingsQuendrel* settings = Settings();
    m_type->SelectValue(settings ? settings->refreshType.value : 0);
    if (!NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE)) {
        m_type->RemoveValue(kFullRefresh);
        m_type->RemoveValue(kPartialRefresh);
    }
}

// Without a settings object the choice isn't saved but still takes effect on the timer.
void NLX_RefreshBar::IntervalChosen() {
    const int32_t milliseconds = m_interval->GetSelectedValue();
    if (NLX_SettingsQuendrel* settings = Settings()) {
        settings->refreshTimer.value = milliseconds;
        settings->Save();
    }
    RestartTimer(milliseconds);
}

void NLX_RefreshBar::TypeChosen() {
    if (NLX_SettingsQuendrel* settings = Settings()) {
        settings->refreshType.value = m_type->GetSelectedValue();
        settings->Save();
    }
}

// The old timer is stopped first, so an interval of 0, "No Auto Refresh", leaves none running.
void NLX_RefreshBar::RestartTimer(int32_t milliseconds) {
    ui::KillTimer(this, kTimerId);
    if (milliseconds > 0)
        ui::SetTimer(this, kTimerId, static_cast<uint32_t>(milliseconds));
}

void NLX_RefreshBar::OnTimerDue(uintptr_t id) {
    if (id != kTimerId)
        return;
    NLX_QuendrelModel* model = GetModelView().GetModel();
    NLX_Camera* device = model ? model->GetCamera() : nullptr;
    // The timer ends itself once the camera is gone; DeviceUpdate starts it again when there is
    // one.
    if (device == nullptr) {
        ui::KillTimer(this, kTimerId);
        return;
    }
    // With no row selected the type falls back to 0, the normal refresh.
    const int32_t type = m_type->GetCurSel() < 0 ? 0 : m_type->GetSelectedValue();
    device->SendRefresh(type);
}

// Returns early before Create, when the controls don't exist yet. A null device disables the
// controls but leaves the timer to stop at its next tick. With a device the interval starts
// afresh, so an update midway through 30 seconds puts the next refresh a full 30 seconds off.
void NLX_RefreshBar::DeviceUpdate(NLX_Camera* device) {
    if (m_interval == nullptr)
        return;
    const bool open = device != nullptr;
    m_label->setEnabled(open);
    m_interval->setEnabled(open);
    m_type->setEnabled(open);
    if (open && m_interval->GetCurSel() >= 0)
        RestartTimer(m_interval->GetSelectedValue());
    m_interval->SetWheelGuard(false);
    m_type->SetWheelGuard(false);
}

void NLX_RefreshBar::OnModelAttached(NLX_QuendrelModel* model) {
    NLX_BaseToolBar::OnModelAttached(model);
    DeviceUpdate(model->GetCamera());
}

NLX_Status NLX_RefreshBar::OnSettingEvent(NLX_ModelSettingEvent& event) {
    NLX_QuendrelModel* model = GetModelView().GetModel();
    // A new selection or configuration may bring another camera or none, so the model is asked
    // again. The developer mode branch needs m_type, which is null until Create.
    if (event.setting == NLX_MODEL_SETTING_SELECTION ||
        event.setting == NLX_MODEL_SETTING_CONFIGURATION)
        DeviceUpdate(model ? model->GetCamera() : nullptr);
    else if (event.setting == NLX_MODEL_SETTING_DEVELOPER_MODE && m_type)
        FillTypes();
    return NLX_STATUS_OK;
}

// Only these three codes matter here; other camera settings pass without restarting the timer,
// which would delay the next refresh.
NLX_Status NLX_RefreshBar::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    if (event.code == kDeviceProtocolChanged || event.code == kDeviceIdentityChanged ||
        event.code == kDeviceFeaturesChanged)
        DeviceUpdate(event.camera);
    return NLX_STATUS_OK;
}
