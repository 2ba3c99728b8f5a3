// The camera element of a configuration document, the product-line element
// of the maker's families around it, and the boot strings that the maker's
// DM36x-based devices keep in their boot loader environment.

#include <array>

#include "camera/Camera.h"
#include "camera/CameraGlobalOption.h"
#include "camera/CameraModels.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "xml/TokenTables.h"

namespace {

// How a model boots: the boards with a device tree take the memory layout
// from the boot loader's own arguments.
struct BootModel {
    int32_t model;
    int32_t memoryMb;
    int32_t console;
    bool deviceTree;
};

constexpr BootModel kBootModels[] = {
    {6, 76, 0, false},  {9, 128, 0, false}, {10, 76, 1, false}, {12, 76, 0, false},
    {22, 76, 0, false}, {25, 0, 0, true},   {28, 0, 0, true},   {30, 0, 0, true},
    {31, 0, 0, true},   {33, 0, 0, true},
};
constexpr int32_t kDefaultMemoryMb = 76;
constexpr int32_t kVpfeBufferSize = 0;

const BootModel* FindBootModel(int32_t model) {
    for (const BootModel& row : kBootModels)
        if (row.model == model)
            return &row;
    return nullptr;
}

bool IsTranscoder(int32_t model) {
    return model == 25 || model == 30 || model == 33;
}

// The product-line element a model's configuration is stored in.
const wchar_t* ProductLineOf(int32_t model) {
    if (model == 28 || model == 31)
        return L"quillarborii";
    if (IsTranscoder(model))
        return L"trevo";
    return L"quillarbor";
}

// The dotted address alone: the address text may carry a port or a device
// address, which the kernel's "ip=" argument does not take.
std::wstring BareAddress(const NLX_Address& address) {
    if (address.GetType() != NLX_ADDRESS_IPV4)
        return address.GetText();
    const uint32_t a = address.GetIpv4();
    return NLX_Format(L"%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
}

NLX_Status WriteProductLine(NLX_Camera& camera, NLX_XmlWriter& writer, int32_t element) {
    NLX_TokenQuillarbor token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(element).WriteStartElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = camera.NLX_Camera::WriteConfiguration(writer);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

}  // namespace

// ---- boot strings

NLX_Status NLX_Camera::BuildBootArguments(std::wstring& text, bool console, bool dhcp) const {
    const int32_t model = GetCameraModel();
    const BootModel* row = FindBootModel(model);
    if (row == nullptr)
        NLX_LOG(NLX_LOG_INFO,
                L"Unknown hardware model '%d'; using mem size %d, VPFE buffer size %d", model,
                kDefaultMemoryMb, kVpfeBufferSize);
    const int32_t memoryMb = row ? row->memoryMb : kDefaultMemoryMb;
    const int32_t serial = row ? row->console : 0;
    const bool deviceTree = row && row->deviceTree;
    const NLX_DeviceProperties* properties = m_properties.get();

    std::wstring out =
        console ? NLX_Format(L"console=ttyS%d,115200n8 ", serial) : std::wstring(L" ");
    if (dhcp) {
        out += L"ip=off ";
    } else if (!deviceTree && properties != nullptr) {
        const std::wstring gateway = BareAddress(properties->GetGateway());
        NLX_FormatAppend(out, L"ip=%S:%S:%S:%S ", BareAddress(properties->GetAddress()), gateway,
                         gateway, BareAddress(properties->GetNetmask()));
    } else {
        out += L" ";
    }
    const wchar_t* quiet = console ? L"" : L"console= quiet loglevel=0 ";
    if (deviceTree) {
        NLX_FormatAppend(out, L"${cbootargs} root=/dev/ram0 rw initrd=${ramdisk_addr_r},256M %s",
                         quiet);
    } else {
        NLX_FormatAppend(
            out,
            L"root=/dev/ram0 rw initrd=0x84000000,10M %s mem=%dM video=davincifb:vid0=OFF:vid1=OFF:"
            L"osd0=720x480x8,4050K dm365_imp.oper_mode=0 davinci_capture.device_type=1 "
            L"vpfe_capture.cont_bufsize=%d",
            quiet, memoryMb, kVpfeBufferSize);
    }
    out += L" kvxmodel=${kvxmodel} kvxhwopt=${kvxhwopt} kvxbm=${kvxbm}";
    const NLX_DevicePropertiesVideo* video = properties ? properties->GetVideo() : nullptr;
    if (video != nullptr && (video->GetBootLogo() == 0 || video->GetBootLogo() == -1))
        out += L" logo.nologo";
    text = std::move(out);
    return NLX_STATUS_OK;
}

// ---- the camera element

NLX_Status NLX_Camera::WriteConfiguration(NLX_XmlWriter& writer) {
    if (!m_properties)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // The boot texts and the tree are written as one state of the tree.
    NLX_ConfigurationHold hold(m_properties.get());
    NLX_TokenCamera token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenCameraId::camera).WriteStartElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const bool bootStrings = !NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_NO_BOOT_STRINGS);
    if (bootStrings) {
        const int32_t model = GetCameraModel();
        const bool deviceTree = FindBootModel(model) && FindBootModel(model)->deviceTree;
        NLX_DeviceProperties& p = *m_properties;
        // Generated from the settings: no modified mark of their own.
        p.EditBootCommand(false) =
            std::wstring(
                L"setenv readu 'kvxfile read uimage'; setenv readr 'kvxfile read ramdisk'; setenv "
                L"bootmm '") +
            (deviceTree ? L"bootm 0xA6000000 - $fdt_addr" : L"bootm 0x80700000") +
            L"'; run readu readr bootmm";
        BuildBootArguments(p.EditBootArgsConsole(false), true, false);
        BuildBootArguments(p.EditBootArgsNoConsole(false), false, false);
        BuildBootArguments(p.EditBootArgsDhcpConsole(false), true, true);
        BuildBootArguments(p.EditBootArgsDhcpNoConsole(false), false, true);
    }
    status = m_properties->WriteProperties(writer, bootStrings);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReadConfiguration(NLX_XmlReader& reader, NLX_Token& start) {
    if (!m_properties)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (start.IsEmptyElement())
        return NLX_STATUS_OK;
    NLX_TokenCamera token;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const int32_t kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == NLX_TokenCameraId::camera)
            return NLX_STATUS_OK;
        if (kind == NLX_XML_NODE_END || token.Id() != NLX_TokenCameraId::properties)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        status = m_properties->Read(reader, token);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // The overlay font follows the first encoder stream's frame size.
        NLX_ConfigurationHold hold(m_properties.get());
        NLX_DevicePropertiesVideo* video = m_properties->GetVideo();
        auto* overlay =
            video ? dynamic_cast<NLX_DevicePropertiesVideoOverlay*>(video->GetOverlay()) : nullptr;
        const NLX_DevicePropertiesVideoStreaming* stream = video ? video->GetStream(0) : nullptr;
        if (overlay != nullptr && stream != nullptr)
            overlay->UpdateFontSizeForResolution(stream->GetResolution());
    }
}

// ---- the product-line element of the maker's families

NLX_Status NLX_CameraQuillarbor::WriteConfiguration(NLX_XmlWriter& writer) {
    return WriteProductLine(*this, writer, NLX_TokenQuillarborId::quillarbor);
}

NLX_Status NLX_CameraQuillarborII::WriteConfiguration(NLX_XmlWriter& writer) {
    const int32_t model = GetCameraModel();
    int32_t element = NLX_TokenQuillarborId::quillarborii;
    if (IsTranscoder(model))
        element = NLX_TokenQuillarborId::trevo;
    else if (model != 28 && model != 31)
        NLX_LOG(NLX_LOG_ERROR, L"Camera - Unknown model %d during config write; using qzii", model);
    return WriteProductLine(*this, writer, element);
}

NLX_Status NLX_CameraQuillarbor::ReadConfiguration(NLX_XmlReader& reader, NLX_Token& start) {
    // Another product line's configuration would set up this device wrongly:
    // it is refused before any of it reaches the device properties.
    const std::wstring_view line = NLX_XmlElement::LocalName(start.Element().Name());
    const wchar_t* expected = ProductLineOf(GetCameraModel());
    if (line != expected) {
        NLX_LOG(NLX_LOG_ERROR, L"Camera - Configuration for '%S' refused; model %d takes '%s'",
                std::wstring(line), GetCameraModel(), expected);
        return NLX_FAIL(NLX_STATUS_FILE_INCORRECT_CAMERA_MODEL);
    }
    if (start.IsEmptyElement())
        return NLX_STATUS_OK;
    NLX_TokenQuillarbor token;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const int32_t kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        const bool productLine = token.Id() >= NLX_TokenQuillarborId::quillarbor &&
                                 token.Id() <= NLX_TokenQuillarborId::trevo;
        if (kind == NLX_XML_NODE_END && productLine)
            return NLX_STATUS_OK;
        if (kind == NLX_XML_NODE_END || token.Id() != NLX_TokenQuillarborId::camera)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        status = NLX_Camera::ReadConfiguration(reader, token);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}
