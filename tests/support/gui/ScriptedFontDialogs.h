#pragma once
// A scripted stand-in of the font dialog.

#include <deque>
#include <optional>
#include <vector>

#include "platform/ui/FontDialogs.h"

namespace nlx_test {

// Records every font dialog and answers from a script: a font chooses it,
// none cancels (as does an empty script). Installs itself for its lifetime.
class ScriptedFontDialogs : public ui::FontDialogs {
  public:
    ScriptedFontDialogs();
    ~ScriptedFontDialogs() override;

    bool Run(ui::FontDialogRequest& request) override;
    void Choose(std::optional<NLX_SystemFont> font) { m_answers.push_back(std::move(font)); }
    const std::vector<ui::FontDialogRequest>& Shown() const { return m_shown; }

  private:
    std::deque<std::optional<NLX_SystemFont>> m_answers;
    std::vector<ui::FontDialogRequest> m_shown;
    ui::FontDialogs* m_previous;
};

}  // namespace nlx_test
