#pragma once
// A scripted stand-in of the colour chooser.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/ui/ColorDialogs.h"

namespace nlx_test {

// Records the colour each chooser starts from and answers from a script: a
// colour (0x00BBGGRR) chooses it, Cancel or an empty script cancels.
// Installs itself for its lifetime.
class ScriptedColorDialogs : public ui::ColorDialogs {
  public:
    ScriptedColorDialogs();
    ~ScriptedColorDialogs() override;

    bool Run(uint32_t& color) override;
    void Choose(uint32_t color) { m_answers.emplace_back(color); }
    void Cancel() { m_answers.emplace_back(std::nullopt); }
    const std::vector<uint32_t>& Shown() const { return m_shown; }

  private:
    std::deque<std::optional<uint32_t>> m_answers;
    std::vector<uint32_t> m_shown;
    ui::ColorDialogs* m_previous;
};

}  // namespace nlx_test
