#pragma once
// A display view stand-in for the document's tests: it records the hints and
// the completions it is given (and whether a request was still pending after
// each), hands the completions to its document and runs posted commands from
// the Qt loop. With a render device it gives the device to each pipeline
// applied (hint 1), as the display view does. It is the active view while it
// lives.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <utility>
#include <vector>

#include "display/config/MorikelDoc.h"
#include "display/video/VideoSceneMultiChannel.h"
#include "platform/ui/Commands.h"
#include "video-pipeline/VideoPipeline.h"

namespace nlx_test {

class MorikelViewStandIn : public NLX_MorikelView {
  public:
    explicit MorikelViewStandIn(CMorikelDoc& document) : m_document(document) {
        document.AddView(this);
        SetActive(this);
    }
    ~MorikelViewStandIn() override { m_document.RemoveView(this); }

    void OnUpdate(int hint) override {
        hints.push_back(hint);
        NLX_VideoSceneMultiChannel* scene = m_document.GetScene();
        if (device == nullptr || scene == nullptr || m_document.GetPipeline() == nullptr)
            return;
        if (hint == NLX_HINT_CONFIGURATION_APPLIED) {
            scene->SetDevice(device);
            m_document.GetPipeline()->SetRenderDevice(device, 1);
        } else if (hint == NLX_HINT_CONFIGURATION_CLEARED) {
            scene->ReleaseDeviceResources();
        }
    }
    void PostCommand(int id) override {
        posted.push_back(id);
        if (runPosted)
            QTimer::singleShot(0, &m_context, [this, id] { m_document.OnCmdMsg(id, nullptr); });
    }
    void OnPipelineState(uint64_t generation, int32_t request) override {
        completions.emplace_back(generation, request);
        m_document.OnPipelineState(generation, request);
        pendingAfter.push_back(m_document.IsPlayPending() || m_document.IsStopPending());
    }

    bool Enabled(int id) {
        ui::CommandUpdate update(id);
        m_document.OnCmdMsg(id, &update);
        return update.enabled.value_or(false);
    }

    std::vector<int> hints;
    std::vector<int> posted;
    std::vector<std::pair<uint64_t, int32_t>> completions;
    std::vector<bool> pendingAfter;  // a request still pending after each completion
    bool runPosted = false;
    NLX_VideoDevice* device = nullptr;

  private:
    CMorikelDoc& m_document;
    QObject m_context;
};

}  // namespace nlx_test
