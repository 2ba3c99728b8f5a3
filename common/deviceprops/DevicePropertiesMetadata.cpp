/*
 * Reads and writes metadata-stream configurations as XML and holds the setters for their fields. A
 * configuration's Read maps child elements by id to members, and its Write puts the same children
 * out in id order, leaving out empty texts and an unset destination. The group class leaves the
 * list handling to ReadConfigList and WriteConfigList.
 */
#include "deviceprops/DevicePropertiesMetadata.h"

#include "core/SourceFile.h"

namespace {

// Element ids within NLX_TokenMetadataConfiguration: 0 is the configuration itself, 1 to 4 are its
// children. Read and Write both use these numbers, so they must agree with the token's own rows.
enum MetadataElement : int32_t {
    kConfig = 0,
    kEventFilterExpr = 1,
    kEventFilterDialect = 2,
    kTransmitMode = 3,
    kDestination = 4
};

// One table serves both directions: GetTextEnum turns text into a mode and SetElementEnum turns
// the mode back into text. The row with the null name ends the table, and its -1 is the mode for
// an unknown name.
const NLX_TokenEntry kTransmitModes[] = {
    {L"unicast", NLX_METADATA_UNICAST, nullptr},
    {L"multicast", NLX_METADATA_MULTICAST, nullptr},
    {nullptr, -1, nullptr},
};

}  // namespace

NLX_DevicePropertiesBase* NLX_DevicePropertiesMetadataConfig::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesMetadataConfig(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesMetadataConfig::GetDefaultIdAndNamePrefixes()
    const {
    return {L"MetadataConfig", L"Metadata Configuration"};
}

NLX_Status NLX_DevicePropertiesMetadataConfig::SetEventFilterExpr(const std::wstring& text) {
    return SetField(m_eventFilterExpr, text);
}

NLX_Status NLX_DevicePropertiesMetadataConfig::SetEventFilterDialect(const std::wstring& text) {
    return SetField(m_eventFilterDialect, text);
}

NLX_Status NLX_DevicePropertiesMetadataConfig::SetTransmitMode(int32_t mode) {
    return SetField(m_transmitMode, mode);
}

NLX_Status NLX_DevicePropertiesMetadataConfig::SetDestination(const NLX_Address& address) {
    return SetField(m_destination, address);
}

NLX_Status NLX_DevicePropertiesMetadataConfig::Read(NLX_XmlReader& reader, NLX_Token& start) {
    // Write leaves empty filter texts out, so a missing child has to mean empty. Without the
    // clearing, texts from an earlier read would remain.
    m_eventFilterExpr.clear();
    m_eventFilterDialect.clear();
    ReadAttributes(start);
    NLX_TokenMetadataConfiguration token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        switch (child.Id()) {
            case kEventFilterExpr:
                m_eventFilterExpr = child.Text();
                break;
            case kEventFilterDialect:
                m_eventFilterDialect = child.Text();
                break;
            case kTransmitMode:
                m_transmitMode = child.GetTextEnum(kTransmitModes);
                break;
            case kDestination: {
                NLX_Status s = m_destination.Parse(child.Text().c_str());
                if (s != NLX_STATUS_OK) {
                    // A failed parse must not leave a partly filled address behind, so it is
                    // emptied before the error is passed up.
                    m_destination.Clear();
                    return NLX_FAIL(s);
                }
                break;
            }
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        // The cases take just the text. The end tag is consumed here for all four, so a new case
        // has to break, not return, to get here.
        NLX_Status s = child.ReadEndElement(reader);
        return s == NLX_STATUS_OK ? s : NLX_FAIL(s);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesMetadataConfig::Write(NLX_XmlWriter& writer) {
    NLX_TokenMetadataConfiguration token;
    NLX_Status status = WriteElement(token, kConfig, writer);
    if (status == NLX_STATUS_OK && !m_eventFilterExpr.empty())
        status = NLX_WriteValueElement(token.SetElementString(kEventFilterExpr, m_eventFilterExpr));
    if (status == NLX_STATUS_OK && !m_eventFilterDialect.empty())
        status = NLX_WriteValueElement(
            token.SetElementString(kEventFilterDialect, m_eventFilterDialect));
    // Unlike the other fields, the mode has no test for being unset and is written each time.
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(
            token.SetElementEnum(kTransmitMode, m_transmitMode, kTransmitModes));
    if (status == NLX_STATUS_OK && m_destination.IsSet())
        status = NLX_WriteValueElement(
            token.SetElementString(kDestination, m_destination.GetPortName()));
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // A failed write has returned by now, so changes that did not go out stay marked as modified.
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesMetadata::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesMetadata(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesMetadata::GetDefaultIdAndNamePrefixes() const {
    return {L"Metadata", L"Metadata"};
}

// With no extra reader, a child other than metadataconfiguration fails as an invalid format. An
// element without configurations still succeeds and yields one default item.
NLX_Status NLX_DevicePropertiesMetadata::Read(NLX_XmlReader& reader, NLX_Token& start) {
    NLX_Status status =
        ReadConfigList(reader, start, NLX_TokenMetadataId::metadataconfiguration, nullptr);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DevicePropertiesMetadata::Write(NLX_XmlWriter& writer) {
    // The group has no fields of its own to put before the items, hence the null callback.
    NLX_Status status = WriteConfigList(writer, nullptr);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
