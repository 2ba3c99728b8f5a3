/*
 * Keeps one backup configuration per device, in a folder named by the device's MAC address. Saving
 * writes the device's whole configuration; loading reads the file into memory first and then
 * applies either the whole document or its overlay section alone. Both go through GetDeviceFolder
 * for the path. A backup file that cannot be opened is logged and reported as success, while other
 * read and write errors go back to the caller.
 */
#include "quendrel/shell/LocalDeviceStorage.h"

#include <sys/stat.h>

#include "camera/Camera.h"
#include "camera/ConfigSavedDevice.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"

namespace {

bool FileExists(const std::wstring& path) {
    // stat succeeds for a directory as well, so this tells only that something of that name can be
    // reached.
    struct stat info {};
    return ::stat(NLX_FileSystemPath(path).c_str(), &info) == 0;
}

}  // namespace

std::wstring NLX_DeviceMacText(const NLX_Camera& device) {
    const NLX_MacAddress mac = device.GetMacAddress();
    std::string text;
    if (!mac.IsSet() || mac.ToText(text) != NLX_STATUS_OK)
        return {};
    // Widened character by character, which holds for ASCII text only.
    return std::wstring(text.begin(), text.end());
}

NLX_Status NLX_LocalDeviceStorage::GetDeviceFolder(const NLX_Camera& device, std::wstring& path,
                                                   const wchar_t* fileName) const {
    const std::wstring mac = NLX_DeviceMacText(device);
    if (mac.empty())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_FilePath folder;
    NLX_Status status = folder.SetToSubfolder(NLX_FOLDER_APP_DATA, NLX_DEVICE_FOLDER);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    folder.AppendFolder(mac);
    if (fileName != nullptr)
        folder.AppendFileName(fileName);
    // Set before the folders are made, so SaveBackup, which ignores the status, still has the full
    // name when making them fails.
    path = folder;
    // The folders of a device hold its credentials: made for the user alone.
    status = folder.CreateFolders();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_LocalDeviceStorage::SaveBackup(NLX_Camera& device) {
    NLX_ConfigSavedDevice content(&device, NLX_CONFIG_KIND_WHOLE);
    const std::wstring mac = NLX_DeviceMacText(device);
    NLX_LOG(NLX_LOG_DEV, L"DevCfg - Saving backup configuration for device '%S'", mac);
    if (mac.empty())
        return NLX_STATUS_OK;
    std::wstring path;
    // A folder that cannot be made fails the save below, which is logged.
    GetDeviceFolder(device, path, NLX_BACKUP_CONFIG_FILE);
    // Built whole in memory and renamed over the old file: a failure keeps
    // the previous backup.
    const NLX_Status status = NLX_SaveConfigFile(path, content);
    // Only a file that cannot be opened is passed over; any other save error goes to the caller.
    if (status == NLX_STATUS_FILE_OPEN_FAILED) {
        NLX_LOG(NLX_LOG_INFO, L"DevCfg - Cannot create backup config at '%S': %S", path,
                NLX_GetStatusText(status));
        return NLX_STATUS_OK;
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_LOG(NLX_LOG_DEV, L"DevCfg - Done saving backup configuration");
    return NLX_STATUS_OK;
}

NLX_Status NLX_LocalDeviceStorage::LoadBackup(NLX_Camera& device, bool whole) {
    if (NLX_DeviceMacText(device).empty())
        return NLX_STATUS_OK;
    std::wstring path;
    // This makes the device's folder even when there turns out to be no backup in it. Unlike in
    // SaveBackup, a failure ends the call.
    NLX_Status status = GetDeviceFolder(device, path, NLX_BACKUP_CONFIG_FILE);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (!FileExists(path))
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_DEV, L"DevCfg - Loading backup configuration for device '%S'",
            NLX_DeviceMacText(device));
    std::string document;
    status = NLX_ReadConfigFileBytes(path, document);
    if (status == NLX_STATUS_FILE_OPEN_FAILED) {
        NLX_LOG(NLX_LOG_INFO, L"DevCfg - Cannot open backup config at '%S': %S", path,
                NLX_GetStatusText(status));
        return NLX_STATUS_OK;
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // With whole false, only the overlay section is applied and the rest of the document is passed
    // over.
    if (!whole)
        return LoadOverlay(device, document);
    NLX_ConfigSavedDevice content(&device, NLX_CONFIG_KIND_WHOLE);
    status = NLX_ReadConfigDocument(document, content);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_LOG(NLX_LOG_DEV, L"DevCfg - Done loading backup configuration");
    return NLX_STATUS_OK;
}

// Walks the tokens below the root to the first overlay start element, lets the overlay read itself
// from the reader at that point, and stops. A second overlay section would not be looked at.
NLX_Status NLX_LocalDeviceStorage::LoadOverlay(NLX_Camera& device, const std::string& document) {
    NLX_DeviceProperties* properties = device.GetDeviceProperties();
    if (properties == nullptr)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    NLX_XmlReader reader;
    NLX_TokenConfig root;
    NLX_Status status = NLX_OpenConfigDocument(document, reader, root);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Held through the whole read, because the overlay being filled belongs to the locked
    // properties.
    NLX_LockObject hold(properties->GetLock());
    NLX_DevicePropertiesVideo* video = properties->GetVideo();
    NLX_DevicePropertiesVideoOverlay* overlay = video ? video->GetOverlay() : nullptr;
    if (overlay == nullptr)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    NLX_TokenVideo token;
    // The loop also ends when the reader gives no further token, so a document that breaks off
    // before its overlay reaches the error below.
    while (token.ReadNext(reader) == NLX_STATUS_OK && !token.IsEndOf(root)) {
        // The id alone does not tell a start element from another node, so the kind is checked
        // too.
        if (token.Id() != NLX_TokenVideoId::overlay || token.Element().Kind() != NLX_XML_NODE_START)
            continue;
        status = overlay->Read(reader, token);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        NLX_LOG(NLX_LOG_DEV, L"DevCfg - Done loading backup configuration");
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_ERROR,
            L"DevCfg - The backup configuration for the device does not contain an overlay "
            L"section");
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}
