#include "support/gui/ScriptedFontDialogs.h"

namespace nlx_test {

ScriptedFontDialogs::ScriptedFontDialogs() : m_previous(ui::SetFontDialogs(this)) {}

ScriptedFontDialogs::~ScriptedFontDialogs() {
    ui::SetFontDialogs(m_previous);
}

bool ScriptedFontDialogs::Run(ui::FontDialogRequest& request) {
    m_shown.push_back(request);
    if (m_answers.empty())
        return false;
    std::optional<NLX_SystemFont> answer = std::move(m_answers.front());
    m_answers.pop_front();
    if (!answer)
        return false;
    request.font = *answer;
    return true;
}

}  // namespace nlx_test
