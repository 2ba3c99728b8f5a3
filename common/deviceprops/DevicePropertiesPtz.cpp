/*
 * Reads and writes PTZ configurations, each with three default speeds kept in one array. The array
 * index equals the distance of the element id from defpanspeed, and the setters, Read and Write
 * all rely on that order. The group class passes its list to ReadConfigList and WriteConfigList
 * and adds no children of its own.
 */
#include "deviceprops/DevicePropertiesPtz.h"

#include "core/SourceFile.h"

// The three speeds are the rows from "defpanspeed" to "defzoomspeed", in order.
namespace ids = NLX_TokenPtzConfigurationId;

NLX_DevicePropertiesBase* NLX_DevicePropertiesPtzConfig::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesPtzConfig(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesPtzConfig::GetDefaultIdAndNamePrefixes() const {
    return {L"PtzConfiguration", L"PTZ Configuration"};
}

NLX_Status NLX_DevicePropertiesPtzConfig::SetDefaultPanSpeed(uint32_t speed) {
    // Slot 0 is pan, 1 tilt and 2 zoom. A changed order here would store a speed under another
    // element's name.
    m_speeds[0] = speed;
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesPtzConfig::SetDefaultTiltSpeed(uint32_t speed) {
    m_speeds[1] = speed;
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesPtzConfig::SetDefaultZoomSpeed(uint32_t speed) {
    m_speeds[2] = speed;
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesPtzConfig::Read(NLX_XmlReader& reader, NLX_Token& start) {
    ReadAttributes(start);
    NLX_TokenPtzConfiguration token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        // This range check also guards the array: the id less defpanspeed is the index below, so
        // only 0 to 2 may pass. The tilt row, one after pan, gives index 1.
        if (child.Id() < ids::defpanspeed || child.Id() > ids::defzoomspeed)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_Status s = child.GetTextUInt(m_speeds[child.Id() - ids::defpanspeed]);
        if (s == NLX_STATUS_OK)
            s = child.ReadEndElement(reader);
        return s == NLX_STATUS_OK ? s : NLX_FAIL(s);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesPtzConfig::Write(NLX_XmlWriter& writer) {
    NLX_TokenPtzConfiguration token;
    NLX_Status status = WriteElement(token, NLX_TokenPtzConfigurationId::ptzconfiguration, writer);
    for (int32_t i = 0; status == NLX_STATUS_OK && i < 3; ++i) {
        // An unset speed is left out of the file altogether; a speed of 0 would go out if the
        // unset mark is another value.
        if (m_speeds[i] != NLX_PTZ_SPEED_UNSET)
            status = NLX_WriteValueElement(
                token.SetElementUInt(ids::defpanspeed + i, m_speeds[i], NLX_TOKEN_UINT_DECIMAL));
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Cleared only once the end tag is out, so a failed write does not hide pending changes.
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesPtz::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesPtz(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesPtz::GetDefaultIdAndNamePrefixes() const {
    return {L"Ptz", L"PTZ"};
}

NLX_Status NLX_DevicePropertiesPtz::Read(NLX_XmlReader& reader, NLX_Token& start) {
    // No extra reader is given, so a child other than ptzconfiguration is an invalid format. A
    // group read without items still ends up with one default configuration.
    NLX_Status status = ReadConfigList(reader, start, NLX_TokenPtzId::ptzconfiguration, nullptr);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DevicePropertiesPtz::Write(NLX_XmlWriter& writer) {
    NLX_Status status = WriteConfigList(writer, nullptr);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
