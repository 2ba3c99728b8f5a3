#pragma once
// A display view stand-in for the document's tests: it records the hints and
// the completions it is given, hands the completions to its document and
// runs posted commands from the Qt loop. It is the active view while it
// lives.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <utility>
#include <vector>

#include "display/config/MorikelDoc.h"
#include "platform/ui/Commands.h"

namespace nlx_test {

class MorikelViewStandIn : public NLX_MorikelView {
  public:
    explicit MorikelViewStandIn(CMorikelDoc& document) : m_document(document) {
        document.AddView(this);
        SetActive(this);
    }
    ~MorikelViewStandIn() override { m_document.RemoveView(this); }

    void OnUpdate(int hint) override { hints.push_back(hint); }
    void PostCommand(int id) override {
        posted.push_back(id);
        if (runPosted)
            QTimer::singleShot(0, &m_context, [this, id] { m_document.OnCmdMsg(id, nullptr); });
    }
    void OnPipelineState(uint64_t generation, int32_t request) override {
        completions.emplace_back(generation, request);
        m_document.OnPipelineState(generation, request);
    }

    bool Enabled(int id) {
        ui::CommandUpdate update(id);
        m_document.OnCmdMsg(id, &update);
        return update.enabled.value_or(false);
    }

    std::vector<int> hints;
    std::vector<int> posted;
    std::vector<std::pair<uint64_t, int32_t>> completions;
    bool runPosted = false;

  private:
    CMorikelDoc& m_document;
    QObject m_context;
};

}  // namespace nlx_test
