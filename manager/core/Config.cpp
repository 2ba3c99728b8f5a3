#include "manager/core/Config.h"

#include <new>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "core/Address.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "manager/core/CameraSimulator.h"
#include "manager/core/DeviceReadStates.h"
#include "xml/TokenTables.h"

namespace {

using DeviceId = NLX_TokenDeviceId::Row;
using ConfigId = NLX_TokenConfigId::Row;

// What one "device" element gives its last device object.
struct DeviceEntry {
    NLX_Address address;
    NLX_DeviceReadStates readStates;
    int32_t protocol = -1;
    int32_t transport = -1;
    int32_t model = -1;
    NLX_Camera* device = nullptr;
};

// The device object of an element, or null for another element; 'made'
// false when it could not be allocated.
std::unique_ptr<NLX_Camera> CreateDeviceObject(int32_t id, bool& made) {
    std::unique_ptr<NLX_Camera> device;
    const auto maker = static_cast<NLX_eMessageProtocol>(0);
    if (id == DeviceId::simulator)
        device.reset(new (std::nothrow) NLX_CameraSimulator());
    else if (id == DeviceId::quillarbor)
        device.reset(new (std::nothrow) NLX_CameraQuillarbor(maker));
    else if (id == DeviceId::quillarborii || id == DeviceId::trevo)
        device.reset(new (std::nothrow) NLX_CameraQuillarborII(maker));
    else
        return device;
    made = device != nullptr;
    return device;
}

// Reads on past the rest of an element whose reading failed: until the
// start tags open before it are all that is left.
NLX_Status SkipRestOfElement(NLX_XmlReader& reader, size_t openBefore) {
    NLX_XmlElement node;
    while (reader.OpenElementCount() > openBefore) {
        const NLX_Status status = reader.ReadNode(node);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// The device object's own element.
NLX_Status ReadDeviceObject(NLX_Config& config, DeviceEntry& entry, NLX_XmlReader& reader,
                            NLX_Token& token) {
    bool made = false;
    std::unique_ptr<NLX_Camera> device = CreateDeviceObject(token.Id(), made);
    if (!made)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // The maker's families take only their model's product line: a model
    // read before the element picks it.
    if (entry.model >= 0 && token.Id() != DeviceId::simulator)
        device->SetCameraModel(entry.model, true);
    const size_t openBefore = reader.OpenElementCount() - (token.IsEmptyElement() ? 0 : 1);
    const NLX_Status status = device->ReadConfiguration(reader, token);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        device.reset();
        return SkipRestOfElement(reader, openBefore);
    }
    entry.device = device.get();
    config.devices.push_back(std::move(device));
    return NLX_STATUS_OK;
}

NLX_Status ReadDeviceChild(NLX_Config& config, DeviceEntry& entry, NLX_XmlReader& reader,
                           NLX_Token& token) {
    NLX_Status status = NLX_STATUS_OK;
    switch (token.Id()) {
        case DeviceId::publicaddress:
            // An address that does not parse is left out.
            entry.address.ParseText(token.Text(), true);
            break;
        case DeviceId::protocol:
            status = token.GetTextInt(entry.protocol);
            break;
        case DeviceId::model:
            status = token.GetTextInt(entry.model);
            break;
        case DeviceId::transport:
            entry.transport = token.GetTextEnum(NLX_ServiceTransportNames());
            break;
        case DeviceId::readstates:
            status = entry.readStates.Read(reader, token);
            return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
        case DeviceId::simulator:
        case DeviceId::quillarbor:
        case DeviceId::quillarborii:
        case DeviceId::trevo:
            status = ReadDeviceObject(config, entry, reader, token);
            return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
        default:
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    if (status == NLX_STATUS_OK)
        status = token.ReadEndElement(reader);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void ApplyEntry(const DeviceEntry& entry) {
    NLX_Camera& device = *entry.device;
    NLX_Address address = entry.address;
    address.SetTransport(entry.transport);
    if (NLX_CameraLinkParams* link = device.GetLinkParams())
        link->SetAddress(address);
    if (entry.protocol >= 0)
        device.SetProtocol(static_cast<NLX_eMessageProtocol>(entry.protocol));
    if (entry.model >= 0)
        device.SetCameraModel(entry.model, true);
    entry.readStates.ApplyTo(device);
}

}  // namespace

NLX_Config::~NLX_Config() = default;

NLX_Status NLX_Config::ReadDevice(NLX_XmlReader& reader, const NLX_Token& start) {
    DeviceEntry entry;
    NLX_TokenDevice token;
    const NLX_Status status = NLX_ReadChildElements(
        reader, start, token, [&] { return ReadDeviceChild(*this, entry, reader, token); });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (entry.device != nullptr)
        ApplyEntry(entry);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Config::WriteDevice(NLX_Camera& device, NLX_XmlWriter& writer) {
    NLX_CameraLinkParams* link = device.GetLinkParams();
    if (link == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_Address address = link->GetAddress();
    NLX_TokenDevice token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(DeviceId::device).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementString(DeviceId::publicaddress, address.GetText()).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementInt(DeviceId::protocol, device.GetProtocol()).WriteElement();
    if (status == NLX_STATUS_OK)
        status = token
                     .SetElementEnum(DeviceId::transport, address.GetTransport(),
                                     NLX_ServiceTransportNames())
                     .WriteElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementInt(DeviceId::model, link->GetCameraModel()).WriteElement();
    if (status == NLX_STATUS_OK) {
        NLX_DeviceReadStates readStates;
        readStates.CaptureFrom(device);
        status = readStates.Write(writer);
    }
    if (status == NLX_STATUS_OK)
        status = device.WriteConfiguration(writer);
    if (status == NLX_STATUS_OK)
        status = token.SetElement(DeviceId::device).WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Config::ReadDeviceList(NLX_XmlReader& reader, const NLX_Token& start) {
    NLX_TokenConfig token;
    const NLX_Status status = NLX_ReadChildElements(reader, start, token, [&] {
        if (token.Id() != ConfigId::device)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        return ReadDevice(reader, token);
    });
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Config::WriteDeviceList(NLX_XmlWriter& writer,
                                       const std::vector<NLX_Camera*>& list) {
    NLX_TokenConfig token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(ConfigId::devicelist).WriteStartElement();
    for (NLX_Camera* device : list) {
        if (status == NLX_STATUS_OK)
            status = WriteDevice(*device, writer);
    }
    if (status == NLX_STATUS_OK)
        status = token.SetElement(ConfigId::devicelist).WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Config::Read(NLX_XmlReader& reader, const NLX_Token& start) {
    NLX_TokenConfig token;
    const NLX_Status status = NLX_ReadChildElements(reader, start, token, [&] {
        switch (token.Id()) {
            case ConfigId::version:
                // A version that does not parse stays unset.
                if (token.GetTextVersion(version) != NLX_STATUS_OK)
                    version.Invalidate();
                return token.ReadEndElement(reader);
            case ConfigId::device:
                return ReadDevice(reader, token);
            case ConfigId::devicelist:
                return ReadDeviceList(reader, token);
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
    });
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Config::Write(NLX_XmlWriter& writer) {
    NLX_TokenConfig token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(ConfigId::kvxconfiguration).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = token.SetElementVersion(ConfigId::version, version).WriteElement();
    if (status == NLX_STATUS_OK && devices.size() == 1) {
        status = WriteDevice(*devices.front(), writer);
    } else if (status == NLX_STATUS_OK && devices.size() > 1) {
        std::vector<NLX_Camera*> list;
        for (const std::unique_ptr<NLX_Camera>& device : devices) list.push_back(device.get());
        status = WriteDeviceList(writer, list);
    }
    if (status == NLX_STATUS_OK)
        status = token.SetElement(ConfigId::kvxconfiguration).WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ReadDeviceListDocument(std::string_view bytes, NLX_Config& config) {
    NLX_XmlReader reader;
    NLX_TokenVostrane root;
    NLX_Status status = reader.Open(bytes, NLX_XML_FORM_NONE);
    if (status == NLX_STATUS_OK)
        status = root.ReadNext(reader);
    if (status == NLX_STATUS_OK && (root.Id() != NLX_TokenVostraneId::vostrane ||
                                    (root.Element().Kind() != NLX_XML_NODE_START &&
                                     root.Element().Kind() != NLX_XML_NODE_EMPTY)))
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    if (status == NLX_STATUS_OK) {
        NLX_TokenVostrane token;
        status = NLX_ReadChildElements(reader, root, token, [&] {
            if (token.Id() != NLX_TokenVostraneId::devicelist)
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            return config.ReadDeviceList(reader, token);
        });
    }
    if (status == NLX_STATUS_OK)
        status = reader.Close();
    if (status != NLX_STATUS_OK) {
        config.devices.clear();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_WriteDeviceListDocument(const std::vector<NLX_Camera*>& devices,
                                       std::string& bytes) {
    bytes.clear();
    NLX_XmlWriter writer;
    NLX_TokenVostrane token;
    token.SetWriter(&writer);
    NLX_Config config;
    NLX_Status status = writer.Open(&bytes, NLX_XML_FORM_INTERNAL_10, L"");
    if (status == NLX_STATUS_OK)
        status = token.SetElement(NLX_TokenVostraneId::vostrane).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = config.WriteDeviceList(writer, devices);
    if (status == NLX_STATUS_OK)
        status = token.SetElement(NLX_TokenVostraneId::vostrane).WriteEndElement();
    if (status == NLX_STATUS_OK)
        status = writer.Close();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
