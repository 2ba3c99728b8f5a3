/*
 * Joins a tool bar to five of the model's event sources and gives its buttons their drop-down and
 * text forms. Attaching adds the bar's model view as a sink to the sources in one shared list, and
 * detaching walks the same list, so the two stay matched.
 */
#include "quendrel/uiframework/BaseToolBar.h"

#include <QToolButton>

#include "core/UserTexts.h"
#include "platform/ui/QtString.h"
#include "quendrel/shell/QuendrelModel.h"

namespace {

std::vector<NLX_ModelEventSource*> Sources(NLX_QuendrelModel& model) {
    return {&model.GetDeviceEventSource(), &model.GetSettingEventSource(),
            &model.GetVideoStateEventSource(), &model.GetLearnEventSource(),
            &model.GetApplicationEventSource()};
}

}  // namespace

NLX_BaseToolBar::NLX_BaseToolBar(int id, const QString& title, ui::CommandTarget& target,
                                 ui::Window* notify, QWidget* parent)
    : ui::ToolBar(id, title, target, notify, parent) {}

NLX_BaseToolBar::~NLX_BaseToolBar() = default;

void NLX_BaseToolBar::OnModelAttached(NLX_QuendrelModel* model) {
    for (NLX_ModelEventSource* source : Sources(*model)) source->AddSink(&m_modelView);
}

NLX_Status NLX_BaseToolBar::OnModelDetached(NLX_QuendrelModel* model) {
    NLX_Status status = NLX_STATUS_OK;
    for (NLX_ModelEventSource* source : Sources(*model)) status = source->RemoveSink(&m_modelView);
    return status;
}

// One border bit left is enough to keep the borders: taking 0x0800 from the initial 0x00400800
// leaves 0x00400000, so the borders go and the gripper stays.
void NLX_BaseToolBar::RemoveBarStyle(uint32_t bits) {
    m_barStyle &= ~bits;
    SetGripper((m_barStyle & NLX_BAR_STYLE_GRIPPER) != 0);
    SetBorders((m_barStyle & NLX_BAR_STYLE_BORDER_ANY) != 0);
}

void NLX_BaseToolBar::SetButtonDropDown(int id, bool show, bool whole) {
    // The old form goes first, so show false only clears.
    ClearDropDown(id);
    if (show)
        SetDropDown(id, whole);
}

void NLX_BaseToolBar::ShowButtonText(int id, bool keepImage) {
    QAction* action = Button(id);
    if (action == nullptr)
        return;
    std::wstring entry;
    NLX_LoadStringResource(id, entry);
    // The part after the last newline is shown: "Open a file\nOpen" gives "Open".
    size_t newline = entry.rfind(L'\n');
    action->setText(
        ui::ToQString(newline == std::wstring::npos ? entry : entry.substr(newline + 1)));
    SetShowText(id, true);
    if (keepImage)
        return;
    action->setIcon(QIcon());
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action)))
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
}
