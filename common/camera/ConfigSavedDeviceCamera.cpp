// The parts of the configuration content that talk to the camera; kept
// apart because the camera's headers and the behaviour group's do not mix.

#include "camera/ConfigSavedDevice.h"

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

constexpr int32_t kConfigDevice = 2;  // NLX_TokenConfig

// Ids of the device element's table (NLX_TokenDevice).
enum DeviceId : int32_t {
    kDeviceElement = 0,
    kSimulator = 6,
    kDeviceQuillarbor = 7,
    kDeviceQuillarborII = 8,
    kDeviceTrevo = 9,
};

constexpr int32_t kSimulatorModel = 0;
constexpr int32_t kGenericModel = 8;

bool IsEnd(const NLX_Token& token) {
    return token.Element().Kind() == NLX_XML_NODE_END;
}

}  // namespace

NLX_DeviceProperties* NLX_ConfigSavedDevice::GetProperties() const {
    return m_camera ? m_camera->GetDeviceProperties() : nullptr;
}

NLX_Status NLX_ConfigSavedDevice::WriteDevice(NLX_XmlWriter& writer) {
    if (!m_camera)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_TokenConfig token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(kConfigDevice).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = m_camera->WriteConfiguration(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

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
            case kDeviceElement:
                if (IsEnd(token))
                    return NLX_STATUS_OK;
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            case kSimulator:
                if (!m_camera)
                    return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
                if (m_camera->GetCameraModel() != kSimulatorModel)
                    return NLX_FAIL(NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
                status = m_camera->ReadConfiguration(reader, token);
                if (status != NLX_STATUS_OK)
                    return NLX_FAIL(status);
                continue;
            case kDeviceQuillarbor:
                break;
            case kDeviceQuillarborII:
                line = ProductLine::kQuillarborII;
                break;
            case kDeviceTrevo:
                line = ProductLine::kTrevo;
                break;
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        // The camera's reader consumes the product line's end tag.
        if (IsEnd(token))
            continue;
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
    if (!NLX_IsConfigFileCameraModel(model))
        return NLX_FAIL(NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
    // The generic device belongs to both lines of the maker's cameras.
    const bool generic = model == kGenericModel && line != ProductLine::kTrevo;
    if (line != ExpectedProductLine(model) && !generic) {
        NLX_LOG(NLX_LOG_ERROR,
                L"ConfigFile - The configuration element '%S' is for another product line than "
                L"camera model %d",
                token.Element().Name(), model);
        return NLX_FAIL(NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
    }
    if (token.Element().Kind() == NLX_XML_NODE_EMPTY)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_Status status = m_camera->ReadConfiguration(reader, token);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
