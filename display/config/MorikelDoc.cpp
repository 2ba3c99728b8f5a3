/*
 * Runs the video behind one grid document and moves its configuration to and from display files. A
 * play or stop request goes from OnPlayAll or OnStopAll through PostState to the worker thread,
 * where NLX_PipelineStateTask changes the pipeline's state; PipelineStateDoneTask then carries the
 * completion back through the active view to OnPipelineState. Until then the pending flags decide
 * which commands are enabled. Loading a configuration follows a fixed order: create scene and
 * pipeline, fill the configuration, apply it, then let the views attach. Clearing runs the other
 * way, with the views detached before the scene goes.
 */
#include "display/config/MorikelDoc.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "core/Buffer.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UIThread.h"
#include "core/UserTexts.h"
#include "core/WorkerThread.h"
#include "display/config/CellSources.h"
#include "display/config/ConfigureVideoDisplayDialog.h"
#include "display/config/MainWindowPlacement.h"
#include "display/config/SettingsMorikel.h"
#include "display/video/VideoSceneMultiChannel.h"
#include "platform/automation/LaunchQuendrel.h"
#include "platform/system/FileReplace.h"
#include "platform/ui/Desktop.h"
#include "video-pipeline/VideoPipeline.h"
#include "xml/Token.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Both OnNewDocument forms set this name as the site, the same one that ReadDisplayChild demands
// of a file.
constexpr wchar_t kSite[] = L"mainwindow";

// Borrowed and without a lock: the completion task reads it on the user-interface thread. The
// view's destructor resets it, so a late completion finds null and not a dead view.
NLX_MorikelView* g_activeView = nullptr;
// Generations of pipelines across documents: a number is never given twice.
std::atomic<uint64_t> g_generations{0};

// The completion of a state request, on the user-interface thread.
class PipelineStateDoneTask : public NLX_Task {
  public:
    PipelineStateDoneTask(uint64_t generation, int32_t request)
        : m_generation(generation), m_request(request) {}
    // The view is looked up now and not when the request was made, because it may have changed or
    // gone since.
    NLX_Status Run() override {
        if (NLX_MorikelView* view = NLX_MorikelView::Active())
            view->OnPipelineState(m_generation, m_request);
        return NLX_STATUS_OK;
    }

  private:
    uint64_t m_generation;
    int32_t m_request;
};

// Handles one child of the root and must consume it to its end, since the caller then goes on with
// the next sibling. Unknown elements are therefore skipped whole, and a file that has them still
// loads.
NLX_Status ReadDisplayChild(NLX_XmlReader& reader, NLX_TokenDisplay& token,
                            NLX_ConfigDisplay& configuration, NLX_MainWindowPlacement* placement) {
    namespace id = NLX_TokenDisplayId;
    switch (token.Id()) {
        case id::window:
            if (token.GetAttribute(L"id") != kSite)
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            if (placement == nullptr)
                return token.SkipElement(reader);
            return placement->ReadWindow(reader, token);
        case id::view: {
            const std::wstring site = token.GetAttribute(L"site");
            if (site != kSite)
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            configuration.site = site;
            return configuration.Read(reader, token);
        }
        default:
            return token.SkipElement(reader);
    }
}

}  // namespace

// ---- the view's side

NLX_MorikelView::~NLX_MorikelView() {
    // A view that is not the active one leaves the pointer alone; otherwise its end would cut the
    // active view off from completions.
    if (g_activeView == this)
        g_activeView = nullptr;
}

NLX_MorikelView* NLX_MorikelView::Active() {
    return g_activeView;
}

void NLX_MorikelView::SetActive(NLX_MorikelView* view) {
    g_activeView = view;
}

// ---- the state road

NLX_PipelineStateTask::NLX_PipelineStateTask(std::shared_ptr<NLX_VideoPipeline> pipeline,
                                             uint64_t generation, int32_t request)
    : m_pipeline(std::move(pipeline)), m_generation(generation), m_request(request) {}

// The completion is posted however the state change went, because the document's pending flag
// waits for it. It carries a generation number instead of a document pointer, as the document may
// have been cleared by then.
NLX_Status NLX_PipelineStateTask::Run() {
    if (m_pipeline)
        m_pipeline->SetState(m_request);
    NLX_Task* done = new (std::nothrow) PipelineStateDoneTask(m_generation, m_request);
    if (done == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    const NLX_Status status = NLX_UIThread::Instance().PostTask(done);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- the document as bytes

NLX_Status NLX_ReadDisplayDocument(std::string_view bytes, NLX_ConfigDisplay& configuration,
                                   NLX_MainWindowPlacement* placement) {
    NLX_XmlReader reader;
    NLX_TokenDisplay root;
    NLX_Status status = reader.Open(bytes, NLX_XML_FORM_NONE);
    if (status == NLX_STATUS_OK)
        status = root.ReadNext(reader);
    // An empty root element counts as a document without children; an end tag or another name does
    // not.
    if (status == NLX_STATUS_OK &&
        (root.Id() != NLX_TokenDisplayId::display || (root.Element().Kind() != NLX_XML_NODE_START &&
                                                      root.Element().Kind() != NLX_XML_NODE_EMPTY)))
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    if (status == NLX_STATUS_OK) {
        NLX_TokenDisplay token;
        status = NLX_ReadChildElements(reader, root, token, [&] {
            return ReadDisplayChild(reader, token, configuration, placement);
        });
    }
    if (status == NLX_STATUS_OK)
        status = reader.Close();
    // Input that ends inside the document means a cut-off file, and callers get the same status
    // for it as for a wrong root.
    if (status == NLX_STATUS_FILE_END_OF_FILE)
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_WriteDisplayDocument(const NLX_ConfigDisplay& configuration,
                                    NLX_MainWindowPlacement* placement, std::string& bytes) {
    // Each step below runs only after success so far, so the first failure is the one returned.
    // The bytes may then hold part of a document and are not to be used.
    bytes.clear();
    NLX_XmlWriter writer;
    NLX_TokenDisplay token;
    token.SetWriter(&writer);
    NLX_Status status = writer.Open(&bytes, NLX_XML_FORM_INTERNAL_10, L"");
    if (status == NLX_STATUS_OK)
        status = token.SetElement(NLX_TokenDisplayId::display).WriteStartElement();
    if (status == NLX_STATUS_OK && placement != nullptr)
        status = placement->WriteWindow(writer);
    if (status == NLX_STATUS_OK)
        status = configuration.Write(writer);
    if (status == NLX_STATUS_OK)
        status = token.SetElement(NLX_TokenDisplayId::display).WriteEndElement();
    if (status == NLX_STATUS_OK)
        status = writer.Close();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ExtractCellHost(const std::wstring& url, NLX_Address& address) {
    // Traced after the prefix is gone: "name:p@ss@host:554/live" becomes "host:554/live" at the
    // last "@", then "host" at the last colon, which takes the port and the path with it.
    std::wstring host = url;
    if (host.rfind(L"rtsp://", 0) == 0)
        host.erase(0, 7);
    const size_t at = host.rfind(L'@');
    if (at != std::wstring::npos)
        host.erase(0, at + 1);
    // This cut has to come last. With the prefix still there, a URL without a port would be cut at
    // the scheme's colon; with the credentials still there, at the one between name and password.
    const size_t colon = host.rfind(L':');
    if (colon != std::wstring::npos)
        host.erase(colon);
    const NLX_Status status = address.Parse(host.c_str());
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- the document

CMorikelDoc::CMorikelDoc() {
    SetTitle(L"KVX Morikel");
}

// The call is made here because the base destructor can no longer reach this class's override.
// Views still registered get a last OnUpdate from it, so they must be alive or removed by now.
CMorikelDoc::~CMorikelDoc() {
    DeleteContents();
}

// Null and repeated views are dropped, so a view gets one OnUpdate per hint. The pointers are
// borrowed: a view has to be removed before it is destroyed.
void CMorikelDoc::AddView(NLX_MorikelView* view) {
    if (view != nullptr && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CMorikelDoc::RemoveView(NLX_MorikelView* view) {
    std::erase(m_views, view);
}

void CMorikelDoc::UpdateAllViews(int hint) {
    // The loop runs over a copy, since a view that adds or removes itself in OnUpdate would
    // invalidate iterators into m_views. A view removed meanwhile is still called, so it must live
    // until the loop ends.
    const std::vector<NLX_MorikelView*> views = m_views;
    for (NLX_MorikelView* view : views) view->OnUpdate(hint);
}

void CMorikelDoc::CreateVideo() {
    m_scene.reset(new (std::nothrow) NLX_VideoSceneMultiChannel());
    // The pipeline gets a bare pointer to the scene, hence the scene is built first and, on
    // failure, released last. The document ends up with both or neither.
    if (m_scene != nullptr)
        m_pipeline.reset(new (std::nothrow) NLX_VideoPipeline(nullptr, nullptr, m_scene.get()));
    if (m_scene == nullptr || m_pipeline == nullptr) {
        NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
        m_pipeline.reset();
        m_scene.reset();
        m_generation = 0;
        return;
    }
    // The first number is 1, leaving 0 for "no pipeline". If the last pipeline had 3 and this one
    // gets 4, a late completion carrying 3 no longer matches.
    m_generation = ++g_generations;
}

// A failure is traced but not passed on: the document stays open and can be configured again.
void CMorikelDoc::ApplyConfiguration() {
    if (m_pipeline != nullptr && m_scene != nullptr)
        (void)NLX_TRACED(ApplyDisplayConfiguration(m_configuration, *m_pipeline, *m_scene));
}

bool CMorikelDoc::OnCmdMsg(int id, ui::CommandUpdate* update) {
    // With an update object the call asks whether the command is available; without one it carries
    // the command out.
    const bool pending = m_playPending || m_stopPending;
    switch (id) {
        case NLX_ID_PLAY_ALL:
            if (update != nullptr)
                update->Enable(!pending && !m_configuration.HasNoUrl());
            else
                OnPlayAll();
            return true;
        case NLX_ID_STOP_ALL:
            // Stop stays available while a play is pending, so that a start in progress can be
            // broken off, but not while another stop is under way. With nothing pending, the
            // pipeline's own state decides.
            if (update != nullptr)
                update->Enable((m_playPending && !m_stopPending) ||
                               (!pending && m_pipeline != nullptr &&
                                m_pipeline->GetState() != NLX_VIDEO_STATE_STOPPED));
            else
                OnStopAll();
            return true;
        case NLX_ID_CONFIGURE_DISPLAY:
            if (update != nullptr)
                update->Enable(!pending);
            else
                OnConfigureDisplay();
            return true;
        default:
            return ui::Document::OnCmdMsg(id, update);
    }
}

bool CMorikelDoc::OnNewDocument() {
    if (!ui::Document::OnNewDocument())
        return false;
    CreateVideo();
    m_configuration.elements.clear();
    m_configuration.columns = 2;
    m_configuration.rows = 2;
    m_configuration.site = kSite;
    ApplyConfiguration();
    UpdateAllViews(NLX_HINT_CONFIGURATION_APPLIED);
    return true;
}

bool CMorikelDoc::OnNewDocument(const NLX_ConfigDisplay& configuration) {
    if (!ui::Document::OnNewDocument())
        return false;
    CreateVideo();
    m_configuration = configuration;
    m_configuration.site = kSite;
    ApplyConfiguration();
    UpdateAllViews(NLX_HINT_CONFIGURATION_APPLIED);
    // Posted rather than called, so that playing starts after the current event, when the views
    // have taken the new configuration. Without a view there is nobody to take the command.
    if (m_configuration.autoplay && !m_views.empty())
        m_views.front()->PostCommand(NLX_ID_PLAY_ALL);
    return true;
}

bool CMorikelDoc::OnOpenDocument(const std::wstring& path) {
    if (!ui::Document::OnOpenDocument(path))
        return false;
    CreateVideo();
    const NLX_Status status = ReadDisplayFile(path);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        // With the path dropped, a later save is not aimed at the file that could not be read.
        SetPathName(L"");
        return false;
    }
    ApplyConfiguration();
    UpdateAllViews(NLX_HINT_CONFIGURATION_APPLIED);
    if (m_configuration.autoplay && !m_views.empty())
        m_views.front()->PostCommand(NLX_ID_PLAY_ALL);
    return true;
}

bool CMorikelDoc::OnSaveDocument(const std::wstring& path) {
    // The base class hears of the save only once the file has been written.
    const NLX_Status status = WriteDisplayFile(path);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return false;
    }
    return ui::Document::OnSaveDocument(path);
}

// The order matters: the pipeline stops, the views detach while scene and pipeline still exist,
// the pipeline lets go of the scene, and then the scene is deleted. A queued request can keep the
// pipeline alive beyond the reset, and it must not reach a deleted scene.
void CMorikelDoc::DeleteContents() {
    if (m_pipeline != nullptr) {
        if (m_playPending)
            m_pipeline->Cancel();
        m_pipeline->SetState(NLX_VIDEO_REQUEST_STOP);
    }
    UpdateAllViews(NLX_HINT_CONFIGURATION_CLEARED);
    if (m_pipeline != nullptr) {
        // A request still queued keeps the pipeline, emptied and without the
        // scene, until it has run.
        m_pipeline->SetStatusScene(nullptr);
        m_pipeline->Shutdown();
    }
    m_pipeline.reset();
    m_generation = 0;
    m_scene.reset();
    m_configuration.Clear();
    // Reset by hand, because completions of the old pipeline will be ignored from now on.
    m_playPending = false;
    m_stopPending = false;
}

void CMorikelDoc::OnCloseDocument() {
    if (m_pipeline != nullptr && m_playPending)
        m_pipeline->Cancel();
    ui::Document::OnCloseDocument();
}

// True tells the caller to expect a completion and leave its pending flag set. The task takes the
// pipeline and generation as they are now, whatever the document holds when it runs.
bool CMorikelDoc::PostState(int32_t request) {
    NLX_Task* task = new (std::nothrow) NLX_PipelineStateTask(m_pipeline, m_generation, request);
    if (task == nullptr) {
        NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
        return false;
    }
    const NLX_Status status = NLX_WorkerThread::PostTask(task);
    if (status != NLX_STATUS_OK) {
        // refused: no completion will come to clear a pending flag
        NLX_TRACE(status);
        return false;
    }
    return true;
}

void CMorikelDoc::OnPlayAll() {
    if (m_pipeline == nullptr)
        return;
    // Set until OnPipelineState clears it, and taken back when the request was refused; otherwise
    // the commands would stay disabled.
    m_playPending = true;
    if (!PostState(NLX_VIDEO_REQUEST_RUN))
        m_playPending = false;
}

void CMorikelDoc::OnStopAll() {
    if (m_pipeline == nullptr)
        return;
    // Cancelling happens directly on this thread, because a posted stop would have to wait behind
    // the play on the worker thread.
    if (m_playPending)
        m_pipeline->Cancel();
    m_stopPending = true;
    if (!PostState(NLX_VIDEO_REQUEST_STOP))
        m_stopPending = false;
}

void CMorikelDoc::OnPipelineState(uint64_t generation, int32_t request) {
    // The document was cleared or got a new pipeline since the request; acting on the completion
    // would clear flags that belong to a newer request.
    if (m_pipeline == nullptr || generation != m_generation)
        return;
    if (request == NLX_VIDEO_REQUEST_STOP) {
        ApplyConfiguration();
        UpdateAllViews(NLX_HINT_STOP_COMPLETED);
    }
    m_playPending = false;
    m_stopPending = false;
}

void CMorikelDoc::OnConfigureDisplay() {
    // Tested here as well as in OnCmdMsg, because the code below stops the pipeline on this
    // thread, which must not overlap with a request on the worker thread.
    if (m_playPending || m_stopPending) {
        NLX_TRACE(NLX_STATUS_INVALID_CALL);
        return;
    }
    NLX_ConfigureVideoDisplayWnd dialog;
    dialog.maximumCells = kMaximumConfiguredCells;
    dialog.columns = m_configuration.columns;
    dialog.rows = m_configuration.rows;
    std::wstring url;
    bool streamTcp = false;
    // The list is filled row by row, so a cell's index is row x columns + column: with 2 columns,
    // column 1 of row 1 is entry 3.
    for (int32_t row = 0; row < m_configuration.rows; ++row)
        for (int32_t column = 0; column < m_configuration.columns; ++column) {
            m_configuration.FindElement(column, row, url, streamTcp);
            dialog.cellUrls.push_back(url);
        }
    // the last cell's choice stands for all
    dialog.streamTcp = streamTcp;
    dialog.autoplay = m_configuration.autoplay;
    dialog.hardwareDecoding = m_configuration.hwaccel;
    if (dialog.DoModal() != NLX_IDOK)
        return;

    ui::WaitCursor wait;
    // Read before the stop, as it decides at the end whether the grid plays again.
    const int32_t state = m_pipeline != nullptr ? m_pipeline->GetState() : NLX_VIDEO_STATE_STOPPED;
    if (m_pipeline != nullptr)
        m_pipeline->SetState(NLX_VIDEO_REQUEST_STOP);
    UpdateAllViews(NLX_HINT_CONFIGURATION_CLEARED);
    m_configuration.elements.clear();
    m_configuration.columns = dialog.columns;
    m_configuration.rows = dialog.rows;
    // With 3 columns, 2 rows and 4 URLs, the first cell of row 1 has index 3 and gets an element;
    // the next has index 4 and gets none. The product is taken in 64 bits so that it cannot
    // overflow.
    for (int32_t row = 0; row < dialog.rows; ++row)
        for (int32_t column = 0; column < dialog.columns; ++column) {
            // cells beyond the dialog's list get no element
            if (int64_t{row} * dialog.columns + column >= int64_t(dialog.cellUrls.size()))
                continue;
            dialog.GetCellUrl(column, row, url);
            m_configuration.SetElementUrl(column, row, url);
            m_configuration.SetElementStreamTcp(column, row, dialog.streamTcp);
        }
    m_configuration.hwaccel = dialog.hardwareDecoding;
    m_configuration.autoplay = dialog.autoplay;
    ApplyConfiguration();
    UpdateAllViews(NLX_HINT_CONFIGURATION_APPLIED);
    // A grid that was running goes on with the new cells; a stopped one starts only with autoplay.
    if (state == NLX_VIDEO_STATE_RUNNING || m_configuration.autoplay)
        OnPlayAll();
    SetModifiedFlag();
}

NLX_Status CMorikelDoc::LaunchQuendrel(int32_t column, int32_t row) {
    NLX_SettingsMorikel& settings = NLX_SettingsMorikel::Instance();
    std::wstring url;
    bool streamTcp = false;
    if (m_configuration.FindElement(column, row, url, streamTcp) != NLX_STATUS_OK || url.empty())
        return NLX_STATUS_OK;
    NLX_Address address;
    NLX_Status status = NLX_ExtractCellHost(url, address);
    // The port in the cell URL was cut off with the path; the controller's port comes from the
    // settings. The text is updated after the port has changed.
    if (status == NLX_STATUS_OK)
        status = address.SetPort(settings.quendrelPort.value);
    if (status == NLX_STATUS_OK)
        status = address.UpdateText();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    address.SetTransport(settings.quendrelTransport.value);
    return NLX_LaunchQuendrel(address, settings.quendrelProtocol.value);
}

NLX_Status CMorikelDoc::ReadDisplayFile(const std::wstring& path) {
    std::string bytes;
    NLX_Status status = NLX_ReadXmlDocumentFile(path, bytes);
    if (status != NLX_STATUS_OK)
        return status;
    // Reads straight into the document's configuration, so a failure can leave it partly filled.
    // OnOpenDocument does not apply it in that case.
    status = NLX_ReadDisplayDocument(bytes, m_configuration, NLX_MainWindowPlacement::Current());
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The whole document is built in memory first, so an error while building it leaves an existing
// file untouched.
NLX_Status CMorikelDoc::WriteDisplayFile(const std::wstring& path) {
    std::string bytes;
    NLX_Status status =
        NLX_WriteDisplayDocument(m_configuration, NLX_MainWindowPlacement::Current(), bytes);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const int error = NLX_ReplaceFile(NLX_FileSystemPath(path), bytes, NLX_FILE_MODE_PRIVATE);
    if (error != 0) {
        std::wstring text;
        NLX_GetWindowsErrorText(error, text);
        NLX_LOG(NLX_LOG_DEV, L"BufferDiskFile - Failed to open file '%s' (%s)", path, text);
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    }
    return NLX_STATUS_OK;
}
