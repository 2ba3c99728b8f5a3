/*
 * Reads and writes endpoint references child by child. Read gives NLX_ReadChildElements a lambda
 * that consumes each child whole: text children end with ReadEndElement, nested types read
 * themselves, and other children are skipped. Write opens the parent element, sends the children
 * through one token in a fixed order and closes it; once a step fails, the later ones are left out
 * and the failure is returned. Members whose element is missing from the input keep their former
 * value, apart from the flags that Read clears first.
 */
#include "soap/WsAddressing.h"

#include "core/SourceFile.h"

NLX_Status NLX_WsAddr200408EndpointReferenceType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    // Both flags are true in a new object, so one that was never read writes PortType and
    // ServiceName. They must drop here, or Write would send out children that the input did not
    // have.
    portTypePresent = false;
    serviceNamePresent = false;
    NLX_TokenWsAddr200408EndpointReferenceType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case NLX_TokenWsAddr200408EndpointReferenceTypeId::Address:
                address = token.Text();
                return token.ReadEndElement(reader);
            case NLX_TokenWsAddr200408EndpointReferenceTypeId::ReferenceProperties:
                // If the element comes twice, the later one replaces the object of the earlier.
                return NLX_SoapReadReplacing(referenceProperties, reader, token);
            case NLX_TokenWsAddr200408EndpointReferenceTypeId::ReferenceParameters:
                return NLX_SoapReadReplacing(referenceParameters, reader, token);
            case NLX_TokenWsAddr200408EndpointReferenceTypeId::PortType:
                portType = token.GetTextQName();
                portTypePresent = true;
                return token.ReadEndElement(reader);
            case NLX_TokenWsAddr200408EndpointReferenceTypeId::ServiceName:
                // portNamePresent is set only when a ServiceName is met, which is enough, as Write
                // looks at it only for that element.
                portName = token.GetAttributeNs(L"PortName", nullptr, &portNamePresent);
                serviceName = token.GetTextQName();
                serviceNamePresent = true;
                return token.ReadEndElement(reader);
            default:
                return token.SkipElement(reader);
        }
    });
}

NLX_Status NLX_WsAddr200408EndpointReferenceType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenWsAddr200408EndpointReferenceType token;
    token.SetWriter(&writer);
    // Address has no presence flag, as WS-Addressing makes it mandatory.
    status = token.SetElementString(NLX_TokenWsAddr200408EndpointReferenceTypeId::Address, address)
                 .WriteElement();
    if (status == 0) {
        status = NLX_SoapWriteIfPresent(
            referenceProperties.get(), writer, token,
            NLX_TokenWsAddr200408EndpointReferenceTypeId::ReferenceProperties);
    }
    if (status == 0) {
        status = NLX_SoapWriteIfPresent(
            referenceParameters.get(), writer, token,
            NLX_TokenWsAddr200408EndpointReferenceTypeId::ReferenceParameters);
    }
    if (status == 0 && portTypePresent) {
        status =
            token.SetElementQName(NLX_TokenWsAddr200408EndpointReferenceTypeId::PortType, portType)
                .WriteElement();
    }
    if (status == 0 && serviceNamePresent) {
        token.SetElementQName(NLX_TokenWsAddr200408EndpointReferenceTypeId::ServiceName,
                              serviceName);
        // PortName is an attribute of ServiceName, so it is added after the element is set and
        // before it is written. Without a port name, status is still 0 and the element goes out
        // bare.
        if (portNamePresent)
            status = token.AddAttribute(L"PortName", nullptr, portName);
        if (status == 0)
            status = token.WriteElement();
    }
    // After a failure the element stays open, so the output is incomplete.
    if (status == 0)
        status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsAddr200508EndpointReferenceType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    // No flags to clear in this form: a null pointer already says that ReferenceParameters or
    // Metadata is absent. Pointers from an earlier Read stay until their element comes again.
    NLX_TokenWsAddr200508EndpointReferenceType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case NLX_TokenWsAddr200508EndpointReferenceTypeId::Address:
                address = token.Text();
                return token.ReadEndElement(reader);
            case NLX_TokenWsAddr200508EndpointReferenceTypeId::ReferenceParameters:
                return NLX_SoapReadReplacing(referenceParameters, reader, token);
            case NLX_TokenWsAddr200508EndpointReferenceTypeId::Metadata:
                return NLX_SoapReadReplacing(metadata, reader, token);
            default:
                return token.SkipElement(reader);
        }
    });
}

NLX_Status NLX_WsAddr200508EndpointReferenceType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenWsAddr200508EndpointReferenceType token;
    token.SetWriter(&writer);
    status = token.SetElementString(NLX_TokenWsAddr200508EndpointReferenceTypeId::Address, address)
                 .WriteElement();
    if (status == 0) {
        // ReferenceParameters goes before Metadata, the order of the 2005/08 schema.
        status = NLX_SoapWriteIfPresent(
            referenceParameters.get(), writer, token,
            NLX_TokenWsAddr200508EndpointReferenceTypeId::ReferenceParameters);
    }
    if (status == 0)
        status = NLX_SoapWriteIfPresent(metadata.get(), writer, token,
                                        NLX_TokenWsAddr200508EndpointReferenceTypeId::Metadata);
    if (status == 0)
        status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}
