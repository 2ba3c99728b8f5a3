// The saved-device files (a whole configuration and the four templates) and
// a device's stored configuration element, read into a camera of one of the
// maker's two families: the first byte picks the kind (its value modulo 6)
// and the family (bit 7). What was read writes a document that reads again
// into a new camera of the family.

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "camera/CameraModels.h"
#include "camera/ConfigSavedDevice.h"
#include "comms/MessageFactory.h"
#include "protocols/Protocols.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

std::unique_ptr<NLX_Camera> MakeCamera(bool second) {
    if (second)
        return std::make_unique<NLX_CameraQuillarborII>(NLX_PROTOCOL_KVX);
    return std::make_unique<NLX_CameraQuillarbor>(NLX_PROTOCOL_KVX);
}

NLX_Status Read(NLX_Camera& camera, int32_t kind, const std::string& document) {
    NLX_ConfigSavedDevice content(&camera, kind);
    NLX_Status status = NLX_STATUS_OK;
    if (kind == NLX_CONFIG_KIND_DEVICE_STORED) {
        NLX_XmlReader reader;
        status = reader.Open(document, NLX_XML_FORM_STANDARD);
        if (status == NLX_STATUS_OK)
            status = content.Read(reader);
    } else {
        status = NLX_ReadConfigDocument(document, content);
    }
    nlx_fuzz::CheckStatus(status, "reading a saved device");
    return status;
}

// The document a save writes (the stored element: as the device keeps it).
std::string Written(NLX_Camera& camera, int32_t kind) {
    std::string document;
    NLX_XmlWriter writer;
    NLX_ConfigSavedDevice content(&camera, kind);
    const bool stored = kind == NLX_CONFIG_KIND_DEVICE_STORED;
    NLX_Status status =
        writer.Open(&document, stored ? NLX_XML_FORM_STANDARD : NLX_XML_FORM_INTERNAL_10, L"");
    if (status == NLX_STATUS_OK)
        status = stored ? camera.WriteConfiguration(writer) : content.Write(writer);
    if (status == NLX_STATUS_OK)
        status = writer.Close();
    nlx_fuzz::CheckStatus(status, "writing a saved device");
    return status == NLX_STATUS_OK ? document : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (NLX_RegisterAllProtocols(), true);
    (void)registered;
    if (size < 1)
        return 0;
    const int32_t kind = data[0] % 6;
    const bool second = (data[0] & 0x80) != 0;
    const std::string document(reinterpret_cast<const char*>(data + 1), size - 1);
    std::unique_ptr<NLX_Camera> camera = MakeCamera(second);
    if (Read(*camera, kind, document) != NLX_STATUS_OK)
        return 0;
    const std::string written = Written(*camera, kind);
    if (written.empty())
        return 0;
    std::unique_ptr<NLX_Camera> again = MakeCamera(second);
    nlx_fuzz::Require(Read(*again, kind, written) == NLX_STATUS_OK,
                      "a written saved device reads again");
    return 0;
}
