// The model's side of the configuration files: applying a document to a
// device (with the guard against another device's access control), writing
// a device's configuration or template to a file, the per-device file name,
// a fresh configuration and the backup after every change.

#include <memory>
#include <new>

#include "camera/Camera.h"
#include "camera/ConfigSavedDevice.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "quendrel/shell/QuendrelModel.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoSceneEdit.h"
#include "xml/XmlReader.h"

namespace {

// "The specified configuration contained Access Control information from a
// different device ..."
constexpr int32_t kForeignAccessControlId = 457;

// What a document may not change: the device's access control and overlay
// as they were before it was read.
struct KeptGroups {
    std::unique_ptr<NLX_DevicePropertiesAccessControl> accessControl;
    std::unique_ptr<NLX_DevicePropertiesVideoOverlay> overlay;
};

NLX_Status KeepGroups(NLX_DeviceProperties& properties, KeptGroups& kept) {
    NLX_LockObject hold(properties.GetLock());
    if (const NLX_DevicePropertiesAccessControl* access = properties.GetAccessControl()) {
        kept.accessControl.reset(new (std::nothrow) NLX_DevicePropertiesAccessControl(*access));
        if (!kept.accessControl)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    const NLX_DevicePropertiesVideo* video = properties.GetVideo();
    if (video != nullptr && video->GetOverlay() != nullptr) {
        kept.overlay.reset(new (std::nothrow)
                               NLX_DevicePropertiesVideoOverlay(*video->GetOverlay()));
        if (!kept.overlay)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    return NLX_STATUS_OK;
}

// A streams template never changes the overlay.
NLX_Status RestoreOverlay(NLX_DeviceProperties& properties, const KeptGroups& kept) {
    NLX_LockObject hold(properties.GetLock());
    NLX_DevicePropertiesVideo* video = properties.GetVideo();
    if (video == nullptr)
        return NLX_STATUS_OK;
    if (video->GetOverlay() == nullptr) {
        const NLX_Status status = video->ResetOverlay();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    if (kept.overlay)
        *video->GetOverlay() = *kept.overlay;
    return NLX_STATUS_OK;
}

// True when the access control read belongs to another device; it is then
// set back to the kept one.
NLX_Status GuardAccessControl(NLX_Camera& device, NLX_DeviceProperties& properties,
                              KeptGroups& kept, int32_t kind, bool& foreign) {
    foreign = false;
    if (!kept.accessControl)
        return NLX_STATUS_OK;
    const NLX_MacAddress mac = device.GetMacAddress();
    std::wstring identity = mac.ToString();
    if (kind == NLX_CONFIG_KIND_ACCESS) {
        const NLX_Status status =
            kept.accessControl->FillIdentityDefaults(mac, device.GetSerialNumberRead());
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        identity = kept.accessControl->GetAuthDeviceId();
    }
    NLX_LockObject hold(properties.GetLock());
    NLX_DevicePropertiesAccessControl* access = properties.GetAccessControl();
    if (access == nullptr || access->GetAuthDeviceId() == identity)
        return NLX_STATUS_OK;
    *access = *kept.accessControl;
    foreign = true;
    return NLX_STATUS_OK;
}

// Reads the document into the device's properties.
NLX_Status ReadDocument(NLX_Camera& device, const std::string& document, int32_t kind) {
    NLX_ConfigSavedDevice content(&device, kind);
    if (kind != NLX_CONFIG_KIND_DEVICE_STORED)
        return NLX_TRACED(NLX_ReadConfigDocument(document, content));
    // The device's own element, from the start of the document.
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(document, NLX_XML_FORM_NONE);
    if (status == NLX_STATUS_OK)
        status = content.Read(reader);
    if (status == NLX_STATUS_OK)
        status = reader.Close();
    return NLX_TRACED(status);
}

}  // namespace

NLX_VideoPipeline* NLX_QuendrelModel::FindPipeline(const NLX_VideoSceneEdit* editor) const {
    if (editor == nullptr)
        return nullptr;
    for (const auto& pipeline : m_pipelines)
        if (pipeline->GetStatusScene() == editor)
            return pipeline.get();
    return nullptr;
}

NLX_QuendrelModel::SceneEditorDetach::SceneEditorDetach(NLX_QuendrelModel& model,
                                                        NLX_DeviceRecord* record,
                                                        NLX_Camera* device)
    : m_model(model), m_editor(record ? record->sceneEditor.get() : nullptr), m_device(device) {
    if (m_editor)
        m_editor->SetCamera(nullptr);
}

NLX_QuendrelModel::SceneEditorDetach::~SceneEditorDetach() {
    if (!m_editor)
        return;
    m_editor->SetCamera(m_device);
    if (NLX_VideoPipeline* pipeline = m_model.FindPipeline(m_editor))
        pipeline->PropagateFormat(nullptr);
}

NLX_Status NLX_QuendrelModel::ApplyConfiguration(NLX_Camera* device, const std::string& document,
                                                 int32_t kind, bool quiet,
                                                 NLX_ModelEventSink* excepted) {
    NLX_DeviceRecord* record = nullptr;
    NLX_Status status = GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_DeviceProperties* properties = device->GetDeviceProperties();
    if (properties == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const SceneEditorDetach detach(*this, record, device);
    KeptGroups kept;
    status = KeepGroups(*properties, kept);
    if (status == NLX_STATUS_OK)
        status = ReadDocument(*device, document, kind);
    if (status == NLX_STATUS_OK && kind == NLX_CONFIG_KIND_STREAMS)
        status = RestoreOverlay(*properties, kept);
    bool foreign = false;
    if (status == NLX_STATUS_OK)
        status = GuardAccessControl(*device, *properties, kept, kind, foreign);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (foreign && !quiet) {
        std::wstring text;
        NLX_LoadStringResource(kForeignAccessControlId, text);
        if (NLX_UIServices* services = NLX_GetUIServices())
            services->MessageBox(text, m_title, NLX_MB_OK | NLX_MB_ICONWARNING);
    }
    NLX_ModelSettingEvent event(this, NLX_MODEL_SETTING_CONFIGURATION);
    m_settingSource.Fire(event, excepted);
    return NLX_TRACED(SaveBackupIfSupported(device));
}

NLX_Status NLX_QuendrelModel::WriteConfiguration(NLX_Camera* device, const std::wstring& path,
                                                 int32_t kind) {
    if (!IsDeviceOpen(device))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_ConfigSavedDevice content(device, kind);
    const NLX_Status status = NLX_SaveConfigFile(path, content);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_TRACED(SaveBackupIfSupported(device));
}

NLX_Status NLX_QuendrelModel::SaveBackupIfSupported(NLX_Camera* device) {
    if (device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!device->IsFeatureSupported(NLX_FEATURE_DEVICE_PROPERTIES))
        return NLX_STATUS_OK;
    return NLX_TRACED(m_localStorage.SaveBackup(*device));
}

NLX_Status NLX_QuendrelModel::NewConfiguration(NLX_Camera* device, NLX_ModelEventSink* excepted) {
    if (device == nullptr || device->GetDeviceProperties() == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_DeviceRecord* record = nullptr;
    const NLX_Status status = GetDeviceRecord(device, record);
    if (record != nullptr)
        record->configurationFileName.clear();
    {
        const SceneEditorDetach detach(*this, record, device);
        NLX_DeviceProperties& properties = *device->GetDeviceProperties();
        auto fresh = std::unique_ptr<NLX_DeviceProperties>(new (std::nothrow) NLX_DeviceProperties);
        if (!fresh)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        fresh->SetCameraType(static_cast<uint32_t>(device->GetCameraModel()));
        NLX_LockObject hold(properties.GetLock());
        // The refresh's own state is not part of a configuration.
        fresh->SetPropertiesRead(properties.GetPropertiesRead());
        properties = *fresh;
    }
    NLX_ModelSettingEvent event(this, NLX_MODEL_SETTING_CONFIGURATION);
    m_settingSource.Fire(event, excepted);
    return NLX_TRACED(status);
}

const std::wstring* NLX_QuendrelModel::GetConfigFileName(NLX_Camera* device) {
    NLX_DeviceRecord* record = nullptr;
    if (GetDeviceRecord(device, record) != NLX_STATUS_OK)
        return nullptr;
    return &record->configurationFileName;
}

NLX_Status NLX_QuendrelModel::SetConfigFileName(NLX_Camera* device, const std::wstring& path) {
    NLX_DeviceRecord* record = nullptr;
    const NLX_Status status = GetDeviceRecord(device, record);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    record->configurationFileName = path;
    return NLX_STATUS_OK;
}
