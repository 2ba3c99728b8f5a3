/*
 * Answers each chooser from the front of the script but records its start colour first, so a
 * cancelled run is recorded too and leaves the caller's colour unchanged.
 */
#include "support/gui/ScriptedColorDialogs.h"

namespace nlx_test {

ScriptedColorDialogs::ScriptedColorDialogs() : m_previous(ui::SetColorDialogs(this)) {}

ScriptedColorDialogs::~ScriptedColorDialogs() {
    ui::SetColorDialogs(m_previous);
}

bool ScriptedColorDialogs::Run(uint32_t& color) {
    m_shown.push_back(color);
    if (m_answers.empty())
        return false;
    const std::optional<uint32_t> answer = m_answers.front();
    m_answers.pop_front();
    if (!answer)
        return false;
    color = *answer;
    return true;
}

}  // namespace nlx_test
