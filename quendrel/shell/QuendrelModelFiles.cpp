// The model's files in the application-data folder: the persistent
// developer/factory-mode marker and the burn-in scripts.

#include <algorithm>
#include <filesystem>
#include <new>

#include "camera/Camera.h"
#include "camera/CameraGlobalOption.h"
#include "core/Buffer.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "quendrel/shell/QuendrelModel.h"
#include "script/DeviceScript.h"

namespace {

bool IsScriptFile(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    // The error-code overload makes an entry whose type cannot be read count as no script; the
    // plain overload would throw out of the folder scan.
    if (!entry.is_regular_file(error))
        return false;
    // A file named just ".txt" has no extension for std::filesystem and is left out.
    std::string extension = entry.path().extension().string();
    // The cast to unsigned char matters, as tolower is undefined for negative char values.
    // "Soak.TXT" gives ".txt" and is accepted.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".txt";
}

// The script files of the folder, by name; empty when there is none.
std::vector<std::filesystem::path> FindScriptFiles(const std::wstring& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // A folder that cannot be opened sets the error and yields the end iterator, so the loop is
    // skipped and the list stays empty.
    for (const auto& entry :
         std::filesystem::directory_iterator(NLX_FileSystemPath(folder), error)) {
        if (IsScriptFile(entry))
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the indexes that FindBurnInScript returns the
    // same from one load to the next.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// ---- developer/factory mode

NLX_Status NLX_QuendrelModel::MakeFactoryMarkerPath(std::wstring& path) const {
    NLX_FilePath marker;
    const NLX_Status status = marker.SetToFile(NLX_FOLDER_APP_DATA, NLX_FACTORY_MODE_MARKER);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    path = marker;
    return NLX_STATUS_OK;
}

NLX_Status NLX_QuendrelModel::CheckFactoryMode() {
    std::wstring path;
    const NLX_Status status = MakeFactoryMarkerPath(path);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The marker's presence alone decides; its text is not read.
    if (!NLX_FilePath(path).Exists()) {
        m_factoryMode = 0;
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_INFO, L"Persistent developer/factory mode enabled");
    m_factoryMode = 1;
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_QuendrelModel::SetFactoryMode(bool on) {
    std::wstring path;
    NLX_Status status = MakeFactoryMarkerPath(path);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (on) {
        NLX_LOG(NLX_LOG_INFO, L"Persistent developer/factory mode set to enabled");
        // The marker's folder may not exist yet, so it is created before the write. If that fails,
        // the write is skipped and the shared check below returns the error with m_factoryMode
        // unchanged.
        status = NLX_FilePath(path).CreateFolders();
        if (status == NLX_STATUS_OK)
            status = NLX_BufferDiskFile::WriteTextFile(path, "kvx");
    } else {
        NLX_LOG(NLX_LOG_INFO, L"Persistent developer/factory mode set to disabled");
        status = NLX_BufferDiskFile::RemoveFile(path, false);
    }
    // The flag says what the marker says.
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_factoryMode = on ? 1 : 0;
    return NLX_STATUS_OK;
}

// ---- burn-in scripts

NLX_Status NLX_QuendrelModel::LoadBurnInScripts() {
    // The list owns the script objects, so the devices' scripts are stopped before the clear below
    // destroys them. NLX_STATUS_NOT_FOUND is accepted; another failure returns with the old list
    // still in place.
    for (const auto& device : m_devices) {
        const NLX_Status status = device->StopScript(NLX_CAMERA_SCRIPT_STOP_WAIT_MS);
        if (status != NLX_STATUS_OK && status != NLX_STATUS_NOT_FOUND)
            return NLX_FAIL(status);
    }
    m_burnInScripts.clear();
    NLX_FilePath folder;
    NLX_Status status = folder.SetToSubfolder(NLX_FOLDER_APP_DATA, NLX_BURN_IN_SCRIPT_FOLDER);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const std::vector<std::filesystem::path> files = FindScriptFiles(folder);
    // The old scripts are gone by now, so this status comes with an empty list.
    if (files.empty())
        return NLX_STATUS_NO_MORE_ITEMS;
    for (const std::filesystem::path& file : files) {
        auto script = std::unique_ptr<NLX_DeviceScript>(new (std::nothrow) NLX_DeviceScript);
        if (!script)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        std::wstring path;
        NLX_Utf8ToWide(file.string(), path, NLX_CONVERT_REPLACE_SILENT);
        // Only the path is stored here, not the script's text; FindBurnInScript later matches
        // against this path.
        script->SetSourceName(path);
        m_burnInScripts.push_back(std::move(script));
    }
    return NLX_STATUS_OK;
}

// Compares the name, case-sensitively, with each file name cut at its last dot: "soak.v2.txt" is
// found as "soak.v2", not as "soak". Returns the index into m_burnInScripts, the first one if
// several match, or -1. The next LoadBurnInScripts makes the index stale.
int32_t NLX_QuendrelModel::FindBurnInScript(const std::wstring& name) const {
    for (size_t i = 0; i < m_burnInScripts.size(); ++i) {
        NLX_FilePath path(m_burnInScripts[i]->GetSourceName());
        std::wstring stem;
        path.GetFileName(stem);
        const size_t dot = stem.rfind(L'.');
        if (dot != std::wstring::npos)
            stem.resize(dot);
        if (stem == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}
