#pragma once
// The display program's document: the grid configuration, the multi-channel
// scene that draws it and the pipeline that feeds it; the ".kvxdisplay" file
// with the main window's element; the grid commands Play All, Stop All and
// Configure Display; and handing a cell's camera to the controller.
//
// Playing and stopping run on the worker thread. Each request holds a share
// of the pipeline, so clearing the document never deletes a pipeline that a
// queued or running request still uses; its completion comes back on the
// user-interface thread to the active view with the pipeline's generation,
// which the document compares with its current one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Address.h"
#include "core/Status.h"
#include "core/Task.h"
#include "display/config/ConfigDisplay.h"
#include "platform/ui/Document.h"

class CMorikelDoc;
class NLX_MainWindowPlacement;
class NLX_VideoPipeline;
class NLX_VideoSceneMultiChannel;

inline constexpr int NLX_ID_PLAY_ALL = 32772;
inline constexpr int NLX_ID_CONFIGURE_DISPLAY = 32773;
inline constexpr int NLX_ID_STOP_ALL = 32774;

// View hints.
inline constexpr int NLX_HINT_CONFIGURATION_APPLIED = 1;  // attach scene and pipeline, show
inline constexpr int NLX_HINT_CONFIGURATION_CLEARED = 2;  // hide, detach
inline constexpr int NLX_HINT_STOP_COMPLETED = 3;         // repaint

// The document's side of a display view.
class NLX_MorikelView {
  public:
    // Stops being the active view.
    virtual ~NLX_MorikelView();

    virtual void OnUpdate(int hint) = 0;
    // The command, to run after the current event as from an accelerator.
    virtual void PostCommand(int id) = 0;
    // A state request of a pipeline has completed: the view hands it to its
    // document (CMorikelDoc::OnPipelineState).
    virtual void OnPipelineState(uint64_t generation, int32_t request) = 0;

    // The view that completions go to; null when there is none.
    static NLX_MorikelView* Active();
    static void SetActive(NLX_MorikelView* view);
};

// A state request (0 stop, 1 run) for the worker thread; posts its completion
// to the user-interface thread.
class NLX_PipelineStateTask : public NLX_Task {
  public:
    NLX_PipelineStateTask(std::shared_ptr<NLX_VideoPipeline> pipeline, uint64_t generation,
                          int32_t request);
    NLX_Status Run() override;

  private:
    std::shared_ptr<NLX_VideoPipeline> m_pipeline;
    uint64_t m_generation;
    int32_t m_request;
};

// The document as bytes, the main window's element going to and from the
// placement (none: the element is skipped, and not written). Read also as
// internal 1.1 and standard XML 1.0; 602 for another root, a "window" whose
// "id" or a "view" whose "site" is not "mainwindow", or a missing end tag.
NLX_Status NLX_ReadDisplayDocument(std::string_view bytes, NLX_ConfigDisplay& configuration,
                                   NLX_MainWindowPlacement* placement);
NLX_Status NLX_WriteDisplayDocument(const NLX_ConfigDisplay& configuration,
                                    NLX_MainWindowPlacement* placement, std::string& bytes);

// The camera address of a cell URL: without a leading "rtsp://", after the
// last "@", before the last ":"; 200 (traced) when that is no address.
NLX_Status NLX_ExtractCellHost(const std::wstring& url, NLX_Address& address);

class CMorikelDoc : public ui::Document {
  public:
    static constexpr int32_t kMaximumConfiguredCells = 36;

    CMorikelDoc();
    ~CMorikelDoc() override;

    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;
    void OnCloseDocument() override;
    bool OnNewDocument() override;
    // A new document of this grid; it plays at once when it has autoplay.
    bool OnNewDocument(const NLX_ConfigDisplay& configuration);
    bool OnOpenDocument(const std::wstring& path) override;
    bool OnSaveDocument(const std::wstring& path) override;

    void AddView(NLX_MorikelView* view);
    void RemoveView(NLX_MorikelView* view);

    void OnPlayAll();
    void OnStopAll();
    void OnConfigureDisplay();
    // 0 without a cell element or URL; a failure of the address or the
    // launch otherwise.
    NLX_Status LaunchQuendrel(int32_t column, int32_t row);
    NLX_Status ReadDisplayFile(const std::wstring& path);
    NLX_Status WriteDisplayFile(const std::wstring& path);
    // The view's state handler: a completion of the current pipeline clears
    // the pending flags; after a stop the sources are built again. Others
    // are ignored.
    void OnPipelineState(uint64_t generation, int32_t request);

    const NLX_ConfigDisplay& GetConfiguration() const { return m_configuration; }
    NLX_ConfigDisplay& GetConfiguration() { return m_configuration; }
    NLX_VideoPipeline* GetPipeline() const { return m_pipeline.get(); }
    NLX_VideoSceneMultiChannel* GetScene() const { return m_scene.get(); }
    uint64_t GetPipelineGeneration() const { return m_generation; }
    bool IsPlayPending() const { return m_playPending; }
    bool IsStopPending() const { return m_stopPending; }

  protected:
    bool HoldsData() const override { return true; }
    void DeleteContents() override;
    std::wstring FileFilter() const override {
        return L"KVX Morikel (*.kvxdisplay)|*.kvxdisplay||";
    }
    std::wstring DefaultExtension() const override { return L"kvxdisplay"; }

  private:
    void CreateVideo();
    void ApplyConfiguration();
    void UpdateAllViews(int hint);
    bool PostState(int32_t request);

    NLX_ConfigDisplay m_configuration;
    std::unique_ptr<NLX_VideoSceneMultiChannel> m_scene;
    std::shared_ptr<NLX_VideoPipeline> m_pipeline;  // shared with the state requests
    uint64_t m_generation = 0;                      // of m_pipeline; 0 without one
    bool m_playPending = false;
    bool m_stopPending = false;
    std::vector<NLX_MorikelView*> m_views;
};
