/*
 * Saves and loads camera configurations as XML, either a whole device or one template group such
 * as overlay, tasks, access control or streams. The kind given to SetCamera or SetOverlay decides
 * which element is written and which is accepted on reading, so it has to be set first. Saving
 * builds the complete document in memory and then replaces the target file. Loading reads the file
 * into memory, consumes the root start tag and hands the reader to the object, whose loop fills
 * the camera's own property groups in place, so a load that fails midway can leave earlier changes
 * behind.
 */
#include "camera/ConfigSavedDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "camera/Camera.h"
#include "core/Buffer.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "platform/system/FileReplace.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

constexpr int32_t kSimulatorModel = 0;
constexpr int32_t kGenericModel = 8;

// The simulator's model 0 is absent on purpose of the product-line check: ReadDevice handles it
// through its own element and never consults this list for it.
constexpr int32_t kAcceptedModels[] = {6,  7,  8,  9,  10, 12, 13, 14, 15,
                                       21, 22, 23, 25, 28, 30, 31, 33};

bool IsEnd(const NLX_Token& token) {
    return token.Element().Kind() == NLX_XML_NODE_END;
}
// A self-closed element has no separate end tag, so code that reads on until an end tag has to
// treat it apart.
bool IsEmpty(const NLX_Token& token) {
    return token.Element().Kind() == NLX_XML_NODE_EMPTY;
}

}  // namespace

// Only the text after the last dot counts, and the comparison is case-sensitive: "a.b.kvxtasks" is
// a tasks template, while "a.KVXTASKS" or a name without a dot is taken as a whole configuration.
int32_t NLX_ConfigFileKindFromPath(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    const std::wstring extension =
        dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
    if (extension == L"kvxoverlay")
        return NLX_CONFIG_KIND_OVERLAY;
    if (extension == L"kvxtasks")
        return NLX_CONFIG_KIND_TASKS;
    if (extension == L"kvxaccess")
        return NLX_CONFIG_KIND_ACCESS;
    if (extension == L"kvxstreams")
        return NLX_CONFIG_KIND_STREAMS;
    return NLX_CONFIG_KIND_WHOLE;
}

bool NLX_IsConfigFileCameraModel(int32_t model) {
    return std::find(std::begin(kAcceptedModels), std::end(kAcceptedModels), model) !=
           std::end(kAcceptedModels);
}

// ---- the object

void NLX_ConfigSavedDevice::SetCamera(NLX_Camera* camera, int32_t kind) {
    m_camera = camera;
    m_kind = kind;
    // Clearing the directly set groups makes the getters fall back to the new camera; a leftover
    // pointer would take precedence over it.
    m_overlay = nullptr;
    m_behavior = nullptr;
    m_accessControl = nullptr;
    m_video = nullptr;
}

void NLX_ConfigSavedDevice::SetOverlay(NLX_DevicePropertiesVideoOverlay* overlay) {
    // This has to come before the assignment, because SetCamera resets m_overlay. With no camera,
    // the other groups resolve to null unless they are set directly.
    SetCamera(nullptr, NLX_CONFIG_KIND_OVERLAY);
    m_overlay = overlay;
}

NLX_DeviceProperties* NLX_ConfigSavedDevice::GetProperties() const {
    return m_camera ? m_camera->GetDeviceProperties() : nullptr;
}

// A directly set overlay wins; otherwise it is looked up through the video group, so a directly
// set video group supplies its overlay too. Null means that neither source has one.
NLX_DevicePropertiesBase* NLX_ConfigSavedDevice::GetOverlay() const {
    if (m_overlay)
        return m_overlay;
    NLX_DevicePropertiesVideo* video = GetVideo();
    return video ? video->GetOverlay() : nullptr;
}

NLX_DevicePropertiesBehavior* NLX_ConfigSavedDevice::GetBehavior() const {
    if (m_behavior)
        return m_behavior;
    NLX_DeviceProperties* properties = GetProperties();
    return properties ? properties->GetBehavior() : nullptr;
}

NLX_DevicePropertiesAccessControl* NLX_ConfigSavedDevice::GetAccessControl() const {
    if (m_accessControl)
        return m_accessControl;
    NLX_DeviceProperties* properties = GetProperties();
    return properties ? properties->GetAccessControl() : nullptr;
}

NLX_DevicePropertiesVideo* NLX_ConfigSavedDevice::GetVideo() const {
    if (m_video)
        return m_video;
    NLX_DeviceProperties* properties = GetProperties();
    return properties ? properties->GetVideo() : nullptr;
}

// Unlisted models fall into the default line, so the answer means something only after
// NLX_IsConfigFileCameraModel has accepted the model, as ReadCameraConfiguration does.
NLX_ConfigSavedDevice::ProductLine NLX_ConfigSavedDevice::ExpectedProductLine(int32_t model) {
    switch (model) {
        case 28:
        case 31:
            return ProductLine::kQuillarborII;
        case 25:
        case 30:
        case 33:
            return ProductLine::kTrevo;
        default:
            return ProductLine::kQuillarbor;
    }
}

// ---- writing

NLX_Status NLX_ConfigSavedDevice::Write(NLX_XmlWriter& writer) {
    NLX_TokenConfig token;
    token.SetWriter(&writer);
    // The root is opened here for all kinds and closed only after the content succeeded. On
    // failure the document stays incomplete, and NLX_SaveConfigFile returns before using it.
    NLX_Status status = token.SetElement(NLX_TokenConfigId::kvxconfiguration).WriteStartElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = WriteContent(writer);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Reading and writing both resolve the group here, so a kind maps to the same object in both
// directions. Whole and streams kinds return null because they have their own read and write
// paths.
NLX_DevicePropertiesBase* NLX_ConfigSavedDevice::GetTemplateGroup(int32_t kind) const {
    switch (kind) {
        case NLX_CONFIG_KIND_OVERLAY:
            return GetOverlay();
        case NLX_CONFIG_KIND_TASKS:
            return GetBehavior();
        case NLX_CONFIG_KIND_ACCESS:
            return GetAccessControl();
        default:
            return nullptr;
    }
}

NLX_Status NLX_ConfigSavedDevice::WriteContent(NLX_XmlWriter& writer) {
    // NLX_CONFIG_KIND_DEVICE_STORED is not listed, so an object of that kind can be read but
    // writing it ends in NLX_STATUS_INVALID_CALL.
    switch (m_kind) {
        case NLX_CONFIG_KIND_WHOLE:
            return WriteDevice(writer);
        case NLX_CONFIG_KIND_STREAMS:
            return WriteStreams(writer);
        case NLX_CONFIG_KIND_OVERLAY:
        case NLX_CONFIG_KIND_TASKS:
        case NLX_CONFIG_KIND_ACCESS:
            break;
        default:
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    NLX_DevicePropertiesBase* group = GetTemplateGroup(m_kind);
    // The group is missing when it was neither set directly nor offered by the camera, which is
    // reported as a model mismatch rather than a format error.
    if (!group)
        return NLX_FAIL(NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
    NLX_Status status = group->Write(writer);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ConfigSavedDevice::WriteDevice(NLX_XmlWriter& writer) {
    if (!m_camera)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_TokenConfig token;
    token.SetWriter(&writer);
    // Each step runs only if the one before it succeeded, so the first error is the one returned.
    NLX_Status status = token.SetElement(NLX_TokenConfigId::device).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = m_camera->WriteConfiguration(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The streams template carries the video group without its overlay: a copy
// is written so that the camera's group stays as it is.
NLX_Status NLX_ConfigSavedDevice::WriteStreams(NLX_XmlWriter& writer) {
    NLX_DevicePropertiesVideo* video = GetVideo();
    if (!video)
        return NLX_FAIL(NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
    std::unique_ptr<NLX_DevicePropertiesVideo> copy(
        static_cast<NLX_DevicePropertiesVideo*>(video->Clone()));
    if (!copy)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // The overlay has to go before the copy is written. The unique_ptr frees the copy on each
    // return path, including the failing ones.
    NLX_Status status = copy->RemoveOverlay();
    NLX_TokenConfig token;
    token.SetWriter(&writer);
    if (status == NLX_STATUS_OK)
        status = token.SetElement(NLX_TokenConfigId::videostreams).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = copy->Write(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- reading

NLX_Status NLX_ConfigSavedDevice::Read(NLX_XmlReader& reader) {
    // Only the stored kind may have a product-line element directly under the root; for the other
    // kinds ReadRoot refuses it.
    NLX_Status status = ReadRoot(reader, m_kind == NLX_CONFIG_KIND_DEVICE_STORED);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// A file keeps its configuration under "device"; a device keeps the
// product-line element alone under the root, and reading ends with it.
NLX_Status NLX_ConfigSavedDevice::ReadRoot(NLX_XmlReader& reader, bool stored) {
    if (stored && !m_camera)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_TokenConfig token;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        switch (token.Id()) {
            case NLX_TokenConfigId::kvxconfiguration:
                // The root's end tag is the normal end of a file. Its start tag was already
                // consumed by NLX_OpenConfigDocument, so a second one is a format error.
                if (IsEnd(token))
                    return NLX_STATUS_OK;
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            case NLX_TokenConfigId::quillarbor:
            case NLX_TokenConfigId::quillarborii:
            case NLX_TokenConfigId::trevo: {
                // A product-line end tag carries nothing to read at this level and is passed over,
                // even for kinds that refuse the start tag.
                if (IsEnd(token))
                    continue;
                if (!stored)
                    return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
                const ProductLine line =
                    token.Id() == NLX_TokenConfigId::quillarbor     ? ProductLine::kQuillarbor
                    : token.Id() == NLX_TokenConfigId::quillarborii ? ProductLine::kQuillarborII
                                                                    : ProductLine::kTrevo;
                status = ReadCameraConfiguration(reader, token, line);
                return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
            }
            default:
                break;
        }
        // Reached for nodes that are neither the root nor a product line. Success sends the loop
        // on to the next node, so several matching elements under one root are read in turn into
        // the same group.
        status = ReadGroupElement(reader, token);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

// One node under the root other than the root and the product lines: the
// element of the object's kind is read, one of another kind refused, and
// everything else ("version", "devicelist", unknown names) passed over.
NLX_Status NLX_ConfigSavedDevice::ReadGroupElement(NLX_XmlReader& reader, NLX_Token& token) {
    int32_t kind = -1;
    switch (token.Id()) {
        case NLX_TokenConfigId::device:
            if (m_kind != NLX_CONFIG_KIND_WHOLE)
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            // An empty "device" is accepted and changes nothing. It must not reach ReadDevice,
            // which would keep reading in search of an end tag that does not exist.
            if (IsEnd(token) || IsEmpty(token))
                return NLX_STATUS_OK;
            return ReadDevice(reader);
        case NLX_TokenConfigId::overlay:
            kind = NLX_CONFIG_KIND_OVERLAY;
            break;
        case NLX_TokenConfigId::behavior:
            kind = NLX_CONFIG_KIND_TASKS;
            break;
        case NLX_TokenConfigId::accesscontrol:
            kind = NLX_CONFIG_KIND_ACCESS;
            break;
        case NLX_TokenConfigId::videostreams:
            if (m_kind != NLX_CONFIG_KIND_STREAMS)
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            if (IsEnd(token) || IsEmpty(token))
                return NLX_STATUS_OK;
            return ReadStreams(reader);
        default:
            return NLX_STATUS_OK;
    }
    // Example: with a tasks object, "behavior" matches and is read, while "overlay" fails the
    // whole load with NLX_STATUS_FILE_INVALID_FORMAT. A whole configuration refuses all three
    // template elements at this level.
    if (m_kind != kind)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    if (IsEnd(token))
        return NLX_STATUS_OK;
    // Looked up only when there is something to read, so a file without the group's element loads
    // without needing the group.
    NLX_DevicePropertiesBase* group = GetTemplateGroup(kind);
    if (!group)
        return NLX_FAIL(NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
    NLX_Status status = group->Read(reader, token);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Runs from just after the "device" start tag until its end tag. Unlike the root level, which
// passes over unknown names, an unknown element here fails the load.
NLX_Status NLX_ConfigSavedDevice::ReadDevice(NLX_XmlReader& reader) {
    NLX_TokenDevice token;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (token.Element().Kind() == NLX_XML_NODE_COMMENT)
            continue;
        ProductLine line = ProductLine::kQuillarbor;
        switch (token.Id()) {
            case NLX_TokenDeviceId::device:
                if (IsEnd(token))
                    return NLX_STATUS_OK;
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            case NLX_TokenDeviceId::simulator:
                if (!m_camera)
                    return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
                // The simulator element is valid only for model 0, and conversely model 0 is
                // refused for the product-line elements because it is not an accepted model.
                if (m_camera->GetCameraModel() != kSimulatorModel)
                    return NLX_FAIL(NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
                status = m_camera->ReadConfiguration(reader, token);
                if (status != NLX_STATUS_OK)
                    return NLX_FAIL(status);
                continue;
            case NLX_TokenDeviceId::quillarbor:
                break;
            case NLX_TokenDeviceId::quillarborii:
                line = ProductLine::kQuillarborII;
                break;
            case NLX_TokenDeviceId::trevo:
                line = ProductLine::kTrevo;
                break;
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        // The camera's reader consumes the product line's end tag.
        if (IsEnd(token))
            continue;
        // The loop continues after a product line, so a second one is checked and read as well,
        // and one for the wrong line fails the load after the first has been applied.
        status = ReadCameraConfiguration(reader, token, line);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

// The product line is checked before anything is read into the camera: a
// configuration of another line would leave a half-read camera behind.
NLX_Status NLX_ConfigSavedDevice::ReadCameraConfiguration(NLX_XmlReader& reader, NLX_Token& token,
                                                          ProductLine line) {
    if (!m_camera)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    const int32_t model = m_camera->GetCameraModel();
    // Tested first because ExpectedProductLine gives unknown models the default line, which would
    // let them pass the comparison below.
    if (!NLX_IsConfigFileCameraModel(model))
        return NLX_FAIL(NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
    // The generic device belongs to both lines of the maker's cameras.
    const bool generic = model == kGenericModel && line != ProductLine::kTrevo;
    // Model 28 passes only with "quillarborii" and model 25 only with "trevo". Model 8 passes with
    // "quillarbor" through the table and with "quillarborii" through the generic exception, but
    // not with "trevo".
    if (line != ExpectedProductLine(model) && !generic) {
        NLX_LOG(NLX_LOG_ERROR,
                L"ConfigFile - The configuration element '%S' is for another product line than "
                L"camera model %d",
                token.Element().Name(), model);
        return NLX_FAIL(NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
    }
    // The camera's reader expects content followed by an end tag, and an empty element has
    // neither.
    if (token.Element().Kind() == NLX_XML_NODE_EMPTY)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_Status status = m_camera->ReadConfiguration(reader, token);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// "videostreams" holds one "video" element.
NLX_Status NLX_ConfigSavedDevice::ReadStreams(NLX_XmlReader& reader) {
    NLX_DevicePropertiesVideo* video = GetVideo();
    if (!video)
        return NLX_FAIL(NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
    NLX_TokenConfig child;
    NLX_Status status = NLX_STATUS_OK;
    // Comments may stand before and after "video"; the first other node has to be the element
    // itself.
    do {
        status = child.ReadNext(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    } while (child.Element().Kind() == NLX_XML_NODE_COMMENT);
    // An empty "video" is let through to the group's own reader; text or an end tag at this point
    // is a format error.
    if (child.Element().Kind() != NLX_XML_NODE_START && !IsEmpty(child))
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    if (child.Element().Name() != L"video")
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    status = video->Read(reader, child);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    do {
        status = child.ReadNext(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    } while (child.Element().Kind() == NLX_XML_NODE_COMMENT);
    // The next node has to close "videostreams", so video->Read must leave the reader past the end
    // of "video". A second "video" is refused here, after the first has already been read into the
    // group.
    if (child.Id() != NLX_TokenConfigId::videostreams || !IsEnd(child))
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    return NLX_STATUS_OK;
}

// ---- files

namespace {

void LogFileError(const wchar_t* what, const std::wstring& path, int error) {
    std::wstring text;
    // If the system has no text for the error, its number is logged instead, so the cause is not
    // lost.
    if (NLX_GetSystemErrorText(error, text) != NLX_STATUS_OK)
        text = NLX_Format(L"error %d", error);
    NLX_LOG(NLX_LOG_ERROR, L"ConfigFile - %s '%S': %S", what, path, text);
}

NLX_Status ReplaceFile(const std::wstring& path, const std::string& bytes, NLX_FileMode mode) {
    const std::string target = NLX_FileSystemPath(path);
    // An empty result means the path gave no usable file system name, so nothing is attempted.
    if (target.empty())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    bool created = false;
    const int error = NLX_ReplaceFile(target, bytes, mode, &created);
    // The created flag separates the two failures: without it no new file could be made, which
    // counts as an open failure; with it, a later step such as writing failed.
    if (error != 0 && !created) {
        LogFileError(L"Failed to create a file beside", path, error);
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    }
    if (error != 0) {
        LogFileError(L"Failed to write", path, error);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

// The whole file; its size is checked against the document bound before
// anything is allocated.
NLX_Status ReadWholeFile(const std::wstring& path, std::string& bytes) {
    const std::string name = NLX_FileSystemPath(path);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LogFileError(L"Failed to open", path, errno);
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    }
    struct stat info {};
    NLX_Status status = NLX_STATUS_OK;
    // Only a regular file has a size that can be relied on for the bound and the allocation, so
    // directories and devices are refused. Failures are kept in status so that the single close
    // below covers them.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        status = NLX_STATUS_FILE_OPEN_FAILED;
    } else if (static_cast<uint64_t>(info.st_size) > NLX_XML_MAX_DOCUMENT_BYTES) {
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    } else {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        // One read may return fewer bytes than asked for, so the loop continues at the offset
        // reached, and a call interrupted by a signal is repeated.
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        // If the file became shorter after its size was taken, the zero bytes that resize put at
        // the end are cut off again.
        bytes.resize(done);
    }
    ::close(fd);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

}  // namespace

NLX_Status NLX_SaveConfigFile(const std::wstring& path, NLX_ConfigSavedDevice& content) {
    std::string document;
    NLX_XmlWriter writer;
    NLX_Status status = writer.Open(&document, NLX_XML_FORM_INTERNAL_10, L"");
    if (status == NLX_STATUS_OK)
        status = content.Write(writer);
    // The document is used only after Close has succeeded; an error up to this point leaves the
    // existing file untouched.
    if (status == NLX_STATUS_OK)
        status = writer.Close();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Overlay templates alone get the shared mode; whole configurations and the other templates
    // are written as private files.
    const NLX_FileMode mode =
        content.GetKind() == NLX_CONFIG_KIND_OVERLAY ? NLX_FILE_MODE_SHARED : NLX_FILE_MODE_PRIVATE;
    status = ReplaceFile(path, document, mode);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_LoadConfigFile(const std::wstring& path, NLX_ConfigSavedDevice& content) {
    // Checked before the file is opened. The test relies on the numeric order of the kinds, so a
    // kind whose value lies outside whole..streams is refused.
    if (content.GetKind() < NLX_CONFIG_KIND_WHOLE || content.GetKind() > NLX_CONFIG_KIND_STREAMS)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    std::string document;
    NLX_Status status = ReadWholeFile(path, document);
    if (status == NLX_STATUS_OK)
        status = NLX_ReadConfigDocument(document, content);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Gives the raw content without parsing it or checking a kind. The size bound still applies, and
// bytes keeps its old value if the file cannot be opened or is refused.
NLX_Status NLX_ReadConfigFileBytes(const std::wstring& path, std::string& bytes) {
    return NLX_TRACED(ReadWholeFile(path, bytes));
}

NLX_Status NLX_OpenConfigDocument(const std::string& document, NLX_XmlReader& reader,
                                  NLX_TokenConfig& root) {
    NLX_Status status = reader.Open(document, NLX_XML_FORM_NONE);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = root.ReadNext(reader);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The root has to be a start tag, so an empty root element is refused. On success the reader
    // stands just inside the root, which is where ReadRoot begins.
    if (root.Id() != NLX_TokenConfigId::kvxconfiguration ||
        root.Element().Kind() != NLX_XML_NODE_START)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ReadConfigDocument(const std::string& document, NLX_ConfigSavedDevice& content) {
    // Repeated from NLX_LoadConfigFile because this function can also be called directly with a
    // document held in memory.
    if (content.GetKind() < NLX_CONFIG_KIND_WHOLE || content.GetKind() > NLX_CONFIG_KIND_STREAMS)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_XmlReader reader;
    NLX_TokenConfig root;
    NLX_Status status = NLX_OpenConfigDocument(document, reader, root);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = content.Read(reader);
    // Close can still report an error after the content was read, so a failure returned here does
    // not mean that the camera is unchanged.
    if (status == NLX_STATUS_OK)
        status = reader.Close();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
