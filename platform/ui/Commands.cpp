/*
 * Passes command ids along a list of targets and applies the answers to Qt actions. A null update
 * means run the command, and a non-null one asks for its state, so both kinds of request take the
 * same route.
 */
#include "platform/ui/Commands.h"

#include <QAction>

#include "platform/ui/QtString.h"

namespace ui {

bool RouteCommand(std::span<CommandTarget* const> targets, int id, CommandUpdate* update) {
    for (CommandTarget* target : targets)
        if (target && target->OnCmdMsg(id, update))
            return true;
    return false;
}

bool CommandMap::OnCmdMsg(int id, CommandUpdate* update) {
    if (update == nullptr) {
        auto found = m_commands.find(id);
        if (found == m_commands.end())
            return false;
        found->second();
        return true;
    }
    auto found = m_updates.find(id);
    if (found != m_updates.end()) {
        found->second(*update);
        return true;
    }
    // Reached when the id has no update handler: the update stays untouched and UpdateAction then
    // enables the item.
    return m_commands.count(id) != 0;
}

void UpdateAction(QAction& action, int id, CommandTarget& target) {
    CommandUpdate update(id);
    if (!target.OnCmdMsg(id, &update)) {
        action.setEnabled(id >= kFirstSystemCommand);
        return;
    }
    action.setEnabled(update.enabled.value_or(true));
    if (update.check || update.radio) {
        action.setCheckable(true);
        // Radio wins when both are set. A check state of 2 shows as checked, since an action has
        // only on and off.
        action.setChecked(update.radio ? *update.radio : *update.check != 0);
    }
    if (update.text) {
        // The shortcut text after the tab stays.
        QString old = action.text();
        // With "Open\tCtrl+O" as the old text, a new text "Open file" gives "Open file\tCtrl+O"; a
        // new text with its own tab replaces the whole.
        qsizetype tab = old.indexOf(QLatin1Char('\t'));
        QString shortcut = tab >= 0 ? old.mid(tab) : QString();
        QString fresh = ToQString(*update.text);
        action.setText(fresh.contains(QLatin1Char('\t')) ? fresh : fresh + shortcut);
    }
}

}  // namespace ui
