// The application base's configuration-file commands: the open and save
// dialogs over the model's configurations of the selected devices.

#include <array>

#include "camera/Camera.h"
#include "camera/ConfigSavedDevice.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/FileDialogs.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/shell/QuendrelModel.h"

namespace {

constexpr int32_t kFilterId = 190;
constexpr int32_t kWholeExtensionId = 191;
constexpr int32_t kPropertiesChangedId = 194;
constexpr int32_t kLoadErrorId = 195;
constexpr int32_t kSaveErrorId = 196;
constexpr int32_t kNoFileChosen = -1;

// The default extension's string id of each template kind, from kind 1.
constexpr std::array<int32_t, 4> kTemplateExtensionIds = {678, 728, 46, 47};

// Lets a string resource be used inside an expression.
std::wstring LoadString(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// Guards the index into kTemplateExtensionIds, so the kinds in this range and the array's entries
// must stay in step.
bool IsTemplateKind(int32_t kind) {
    return kind >= NLX_CONFIG_KIND_OVERLAY && kind <= NLX_CONFIG_KIND_STREAMS;
}

// The name without its extension, when it has one.
std::wstring WithoutExtension(const std::wstring& name) {
    // A dot counts only when it stands after the last slash: in "site.v2/cam" the dot at 4 lies
    // before the slash at 7, so the name stays whole, while "cam.cfg" becomes "cam".
    const size_t dot = name.rfind(L'.');
    const size_t slash = name.find_last_of(L"/\\");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return name;
    return name.substr(0, dot);
}

// Without user-interface services nobody can agree, so the answer is no. The second button is the
// default, so a hasty Enter keeps the changes too.
bool AskOpenOverChanges() {
    NLX_UIServices* services = NLX_GetUIServices();
    if (services == nullptr)
        return false;
    return services->MessageBox(LoadString(kPropertiesChangedId), L"",
                                NLX_MB_YESNO | NLX_MB_ICONQUESTION | NLX_MB_DEFBUTTON2) ==
           NLX_IDYES;
}

}  // namespace

// Fills in only the name, the extension and the filter fields; the save flags of the request are
// left to the caller. A device without a configuration file name counts as no device.
bool NLX_AppBaseUI::GetFileDialogSettings(int32_t kind, ui::FileDialogRequest& request) const {
    NLX_Camera* device = m_model ? m_model->GetCamera() : nullptr;
    const std::wstring* name = device ? m_model->GetConfigFileName(device) : nullptr;
    if (name == nullptr)
        return false;
    request.filter = LoadString(kFilterId);
    if (IsTemplateKind(kind)) {
        // Kind 2, for example, takes entry 1 of the array, string 728, and filter index 3, since
        // the whole configuration holds index 1.
        const std::wstring extension = LoadString(kTemplateExtensionIds[kind - 1]);
        request.fileName = WithoutExtension(*name) + extension;
        // The loaded extension starts with its dot, which the file name needs and the default
        // extension goes without. The string must not be empty, as substr(1) would throw.
        request.defaultExtension = extension.substr(1);
        request.filterIndex = kind + 1;
    } else {
        request.fileName = *name;
        request.defaultExtension = LoadString(kWholeExtensionId).substr(1);
        request.filterIndex = 1;
    }
    return true;
}

// Checks the selection, asks about unsaved changes, runs the dialog, then reads the file once and
// applies it to each selected device. Leaving before a file is chosen gives -1; after that the
// file's kind is returned even when loading failed.
int32_t NLX_AppBaseUI::OpenConfigurationFile(int32_t kind, bool quiet,
                                             NLX_ModelEventSink* excepted) {
    if (!m_model || m_model->GetSelection().empty())
        return kNoFileChosen;
    NLX_Camera* current = m_model->GetCamera();
    const NLX_DeviceProperties* properties = current ? current->GetDeviceProperties() : nullptr;
    if (m_model->GetMultiDevice() == 0 && properties != nullptr) {
        bool modified = false;
        {
            // The lock covers just the reading of the flag and is released before the question
            // appears, so the properties aren't held while the user thinks.
            NLX_LockObject hold(properties->GetLock());
            modified = properties->IsModified(true);
        }
        if (modified && !AskOpenOverChanges())
            return kNoFileChosen;
    }
    ui::FileDialogRequest request;
    if (!GetFileDialogSettings(kind, request))
        return kNoFileChosen;
    if (!ui::GetFileDialogs().Run(request))
        return kNoFileChosen;
    const ui::WaitCursor wait;
    const std::wstring& path = request.fileName;
    // A template chosen through "All Files" is what its extension says.
    kind = NLX_ConfigFileKindFromPath(path);
    std::string document;
    NLX_Status status = NLX_ReadConfigFileBytes(path, document);
    // A copy: the selection may change while the sinks see the events.
    const std::vector<NLX_Camera*> selection = m_model->GetSelection();
    // The first failure ends the loop. Devices already done keep the new configuration, and a file
    // that can't be read leaves all of them untouched.
    for (size_t i = 0; status == NLX_STATUS_OK && i < selection.size(); ++i) {
        status = m_model->ApplyConfiguration(selection[i], document, kind, quiet, excepted);
        // Only a whole configuration becomes the device's file; applying a template leaves the
        // remembered name alone.
        if (status == NLX_STATUS_OK && kind == NLX_CONFIG_KIND_WHOLE)
            status = m_model->SetConfigFileName(selection[i], path);
    }
    NLX_ShowStatusErrorId(kLoadErrorId, NLX_TRACED(status));
    return kind;
}

int32_t NLX_AppBaseUI::SaveConfigurationFile(int32_t kind) {
    NLX_Camera* device = m_model ? m_model->GetCamera() : nullptr;
    ui::FileDialogRequest request;
    // Set before GetFileDialogSettings, which doesn't touch these flags.
    request.save = true;
    request.overwritePrompt = true;
    if (device == nullptr || !GetFileDialogSettings(kind, request))
        return kNoFileChosen;
    if (!ui::GetFileDialogs().Run(request))
        return kNoFileChosen;
    const ui::WaitCursor wait;
    const std::wstring& path = request.fileName;
    // The extension the user ended up with decides what is written, even if the command asked for
    // another kind.
    kind = NLX_ConfigFileKindFromPath(path);
    NLX_Status status = m_model->WriteConfiguration(device, path, kind);
    // The name is taken over only after a successful write, so the device never points to a file
    // that failed to save.
    if (status == NLX_STATUS_OK && kind == NLX_CONFIG_KIND_WHOLE)
        status = m_model->SetConfigFileName(device, path);
    NLX_ShowStatusErrorId(kSaveErrorId, NLX_TRACED(status));
    return kind;
}
