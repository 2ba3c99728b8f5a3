// The model's video: the pipelines it builds for its devices and keeps until
// they are released or the model shuts down, the scene editor of each
// device, the video address and the one display all video windows share.

#include <memory>
#include <new>

#include "camera/Camera.h"
#include "camera/CameraQuillarborVideo.h"
#include "comms/Url.h"
#include "core/Clipboard.h"
#include "core/SourceFile.h"
#include "quendrel/shell/QuendrelModel.h"
#include "video-pipeline/VideoDecoder.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoOutput.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoScene.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

// The pipeline's state "stopped".
constexpr int32_t kStateStopped = 1;

// The camera's live source as a pipeline component; null (and the source
// kept) when it is none.
std::unique_ptr<NLX_VideoComponent> AsComponent(std::unique_ptr<NLX_LiveVideoSource>& source) {
    auto* component = dynamic_cast<NLX_VideoComponent*>(source.get());
    if (component == nullptr)
        return nullptr;
    // Given up only after the cast has succeeded, so the object has exactly one owner whichever
    // way the function returns.
    source.release();
    return std::unique_ptr<NLX_VideoComponent>(component);
}

}  // namespace

// Builds the chain source, decoder, output and keeps it in m_pipelines. The caller gets a borrowed
// pointer, to be handed back through ReleaseVideoPipeline; it is null after every failure.
NLX_Status NLX_QuendrelModel::BuildVideoPipeline(NLX_Camera* device, NLX_VideoDevice* display,
                                                 NLX_VideoScene* scene,
                                                 NLX_VideoSourceRequest& request,
                                                 NLX_VideoPipeline*& pipeline) {
    pipeline = nullptr;
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Cleared before the source is requested, so that after a failed request GetVideoUrl does not
    // report the previous stream's address.
    record->videoUrl.clear();
    std::unique_ptr<NLX_LiveVideoSource> live;
    status = device->CreateVideoSource(request, live);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::unique_ptr<NLX_VideoComponent> source = AsComponent(live);
    if (!source) {
        // The failed cast left the source in live, and it goes back to the device that created it.
        device->ReleaseObject(live);
        return NLX_FAIL(NLX_STATUS_VIDEO_NOT_AVAILABLE);
    }
    record->videoUrl = request.url;
    auto output =
        std::unique_ptr<NLX_VideoOutput>(new (std::nothrow) NLX_VideoOutput(device, scene, device));
    auto decoder = std::unique_ptr<NLX_VideoDecoder>(new (std::nothrow) NLX_VideoDecoder(device));
    auto built = std::unique_ptr<NLX_VideoPipeline>(new (std::nothrow)
                                                        NLX_VideoPipeline(device, display, scene));
    // The three allocations are checked together; those that succeeded are freed by their
    // unique_ptr on return.
    if (!output || !decoder || !built)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    built->SetRenderDevice(display, 1);
    // The moves below empty the three unique_ptrs, but Connect still needs the components, so
    // their addresses are taken first.
    NLX_VideoComponent* from = source.get();
    NLX_VideoComponent* through = decoder.get();
    NLX_VideoComponent* to = output.get();
    // Each step runs only if the one before it succeeded, and both ends of a link are added before
    // they are connected. Until the end the pipeline is held by a local, so an error destroys it
    // and m_pipelines never sees a half-built one.
    status = built->AddComponent(std::move(source));
    if (status == NLX_STATUS_OK)
        status = built->AddComponent(std::move(decoder));
    if (status == NLX_STATUS_OK)
        status = built->AddComponent(std::move(output));
    if (status == NLX_STATUS_OK)
        status = built->Connect(from, through);
    if (status == NLX_STATUS_OK)
        status = built->Connect(through, to);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The pointer stays valid when the list grows, because the list moves the unique_ptr and not
    // the pipeline itself.
    pipeline = built.get();
    m_pipelines.push_back(std::move(built));
    // Announced before the pipeline reports anything of its own.
    m_videoCallback.OnOtherReport(device, pipeline, 0);
    pipeline->SetCallback(&m_videoCallback);
    return NLX_STATUS_OK;
}

// Takes a pipeline that BuildVideoPipeline returned and clears the caller's pointer even when the
// pipeline turns out not to be listed. It must still be alive, since the stop request is sent
// before the list is searched.
NLX_Status NLX_QuendrelModel::ReleaseVideoPipeline(NLX_VideoPipeline*& pipeline) {
    if (pipeline == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_VideoPipeline* releasing = pipeline;
    pipeline = nullptr;
    releasing->SetState(NLX_VIDEO_REQUEST_STOP);
    for (auto it = m_pipelines.begin(); it != m_pipelines.end(); ++it) {
        if (it->get() != releasing)
            continue;
        (*it)->Shutdown();
        m_pipelines.erase(it);
        // Done only after the erase has destroyed the pipeline, whose output may draw into these
        // editors until then. The released address is merely compared here, no longer
        // dereferenced.
        std::erase_if(m_retiredEditors,
                      [releasing](const auto& retired) { return retired.first == releasing; });
        return NLX_STATUS_OK;
    }
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

NLX_Status NLX_QuendrelModel::SetPipelineState(NLX_VideoPipeline* pipeline, int32_t request) {
    if (pipeline == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    pipeline->SetState(request);
    return NLX_STATUS_OK;
}

NLX_Status NLX_QuendrelModel::GetVideoState(NLX_Camera* device, int32_t& state) {
    state = -1;
    NLX_DeviceRecord* record = nullptr;
    const NLX_Status status = GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The pipeline is looked up by the device's scene editor. When none is found the state stays
    // -1 and the call still succeeds.
    if (NLX_VideoPipeline* pipeline = FindPipeline(record->sceneEditor.get()))
        state = pipeline->GetState();
    return NLX_STATUS_OK;
}

NLX_Status NLX_QuendrelModel::SetVideoState(NLX_Camera* device, int32_t request) {
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_VideoPipeline* pipeline = FindPipeline(record->sceneEditor.get());
    // A device without an editor is a failure; an editor without a pipeline is not, there is just
    // nothing to switch.
    if (!record->sceneEditor)
        status = NLX_STATUS_OPERATION_FAILED;
    else if (pipeline != nullptr)
        pipeline->SetState(request);
    // Reported in every case that has a device record, even the failing one, so the handler has to
    // expect a null pipeline.
    m_videoCallback.OnConnectionChanged(device, pipeline, request);
    return NLX_TRACED(status);
}

NLX_Status NLX_QuendrelModel::SetHardwareDecoding(NLX_Camera* device, bool on) {
    NLX_DeviceRecord* record = nullptr;
    const NLX_Status status = GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Without a pipeline there is no decoder to switch, and the call counts as a success.
    if (NLX_VideoPipeline* pipeline = FindPipeline(record->sceneEditor.get()))
        return NLX_TRACED(pipeline->SetHardwareDecode(on));
    return NLX_STATUS_OK;
}

// A device has at most one editor: a second request gets NLX_STATUS_BUSY until ReleaseSceneEditor
// has run. The record owns the editor and the caller only borrows it.
NLX_Status NLX_QuendrelModel::CreateSceneEditor(NLX_Camera* device, NLX_VideoSceneEdit*& editor) {
    editor = nullptr;
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (record->sceneEditor)
        return NLX_FAIL(NLX_STATUS_BUSY);
    auto made = std::unique_ptr<NLX_VideoSceneEdit>(new (std::nothrow) NLX_VideoSceneEdit);
    if (!made)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // The mode comes from the record, so one chosen through SetSceneEditMode before the editor
    // existed still takes effect.
    made->SetEditMode(record->sceneEditMode);
    status = made->SetCamera(device);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Stored only once the camera is set, so that a failure leaves the slot free for another try.
    record->sceneEditor = std::move(made);
    editor = record->sceneEditor.get();
    return NLX_STATUS_OK;
}

NLX_Status NLX_QuendrelModel::ReleaseSceneEditor(NLX_Camera* device) {
    if (device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Searched directly instead of through GetDeviceRecord: a device without a record or an editor
    // has nothing to release, and a repeated call simply succeeds.
    auto found = m_records.find(device);
    if (found == m_records.end() || !found->second->sceneEditor)
        return NLX_STATUS_OK;
    // The move empties the record's slot at once, so CreateSceneEditor can make a new editor while
    // this one still waits for its pipeline to go.
    std::unique_ptr<NLX_VideoSceneEdit> editor = std::move(found->second->sceneEditor);
    // Looked up while the editor still exists, as the editor is the key. If no pipeline is found,
    // the editor is destroyed when this function returns.
    NLX_VideoPipeline* pipeline = FindPipeline(editor.get());
    if (pipeline != nullptr && pipeline->GetState() != kStateStopped)
        pipeline->SetState(NLX_VIDEO_REQUEST_STOP);
    // A retired editor can stay around until its pipeline is released, so its tie to the camera is
    // cut now.
    editor->SetCamera(nullptr);
    // The pipeline stays listed and its output keeps drawing into the
    // editor: the editor goes with the pipeline.
    if (pipeline != nullptr)
        m_retiredEditors.emplace_back(pipeline, std::move(editor));
    return NLX_STATUS_OK;
}

NLX_Status NLX_QuendrelModel::SetSceneEditMode(NLX_Camera* device, bool mode) {
    if (device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_DeviceRecord* record = nullptr;
    const NLX_Status status = GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Remembered even without an editor; CreateSceneEditor applies it to the next one.
    record->sceneEditMode = mode;
    if (record->sceneEditor)
        record->sceneEditor->SetEditMode(mode);
    return NLX_STATUS_OK;
}

bool NLX_QuendrelModel::GetSceneEditMode(NLX_Camera* device) {
    NLX_DeviceRecord* record = nullptr;
    if (device == nullptr || GetDeviceRecord(device, record) != NLX_STATUS_OK) {
        // The status is only traced: the caller gets false and cannot tell an unknown device from
        // a mode that is off.
        NLX_TRACED(NLX_STATUS_INVALID_PARAMETER);
        return false;
    }
    return record->sceneEditMode;
}

NLX_Status NLX_QuendrelModel::GetVideoUrl(NLX_Camera* device, std::wstring& url) {
    NLX_DeviceRecord* record = nullptr;
    const NLX_Status status = GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Empty until BuildVideoPipeline has obtained a usable source for the device.
    url = record->videoUrl;
    return NLX_STATUS_OK;
}

NLX_Status NLX_QuendrelModel::CopyVideoUrl(NLX_Camera* device) {
    std::wstring text;
    NLX_Status status = GetVideoUrl(device, text);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The clipboard is readable by every program: no credentials on it.
    NLX_Url url(text);
    if (url.StripUserInfo() == NLX_STATUS_OK)
        text = url.GetText();
    NLX_Clipboard clipboard;
    status = clipboard.Open();
    if (status == NLX_STATUS_OK)
        status = clipboard.SetText(text);
    if (status == NLX_STATUS_OK)
        status = clipboard.Close();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Creates the display on first use and afterwards hands out the same one. With recreate set the
// old display is destroyed first, so pointers from earlier calls are no longer valid, and a
// failure then leaves no display at all.
NLX_Status NLX_QuendrelModel::GetDisplay(NLX_VideoDisplayD3D*& display, bool recreate) {
    display = nullptr;
    if (recreate && m_display) {
        m_display->Uninitialize();
        m_display.reset();
    }
    if (!m_display) {
        auto made = std::unique_ptr<NLX_VideoDisplayD3D>(new (std::nothrow) NLX_VideoDisplayD3D);
        if (!made)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        const NLX_Status status = made->Initialize();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // Kept only after Initialize has succeeded, so the next call starts afresh after a failure
        // instead of returning an unusable display.
        m_display = std::move(made);
    }
    display = m_display.get();
    return NLX_STATUS_OK;
}
