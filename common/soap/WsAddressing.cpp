#include "soap/WsAddressing.h"

#include "core/SourceFile.h"

namespace {

constexpr int32_t k04Address = 0;
constexpr int32_t k04ReferenceProperties = 1;
constexpr int32_t k04ReferenceParameters = 2;
constexpr int32_t k04PortType = 3;
constexpr int32_t k04ServiceName = 4;

constexpr int32_t k05Address = 0;
constexpr int32_t k05ReferenceParameters = 1;
constexpr int32_t k05Metadata = 2;

}  // namespace

NLX_Status NLX_WsAddr200408EndpointReferenceType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    portTypePresent = false;
    serviceNamePresent = false;
    NLX_TokenWsAddr200408EndpointReferenceType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case k04Address:
                address = token.Text();
                return token.ReadEndElement(reader);
            case k04ReferenceProperties:
                return NLX_SoapReadReplacing(referenceProperties, reader, token);
            case k04ReferenceParameters:
                return NLX_SoapReadReplacing(referenceParameters, reader, token);
            case k04PortType:
                portType = token.GetTextQName();
                portTypePresent = true;
                return token.ReadEndElement(reader);
            case k04ServiceName:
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
    status = token.SetElementString(k04Address, address).WriteElement();
    if (status == 0) {
        status = NLX_SoapWriteIfPresent(referenceProperties.get(), writer, token,
                                        k04ReferenceProperties);
    }
    if (status == 0) {
        status = NLX_SoapWriteIfPresent(referenceParameters.get(), writer, token,
                                        k04ReferenceParameters);
    }
    if (status == 0 && portTypePresent) {
        status = token.SetElementQName(k04PortType, portType).WriteElement();
    }
    if (status == 0 && serviceNamePresent) {
        token.SetElementQName(k04ServiceName, serviceName);
        if (portNamePresent)
            status = token.AddAttribute(L"PortName", nullptr, portName);
        if (status == 0)
            status = token.WriteElement();
    }
    if (status == 0)
        status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsAddr200508EndpointReferenceType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenWsAddr200508EndpointReferenceType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case k05Address:
                address = token.Text();
                return token.ReadEndElement(reader);
            case k05ReferenceParameters:
                return NLX_SoapReadReplacing(referenceParameters, reader, token);
            case k05Metadata:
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
    status = token.SetElementString(k05Address, address).WriteElement();
    if (status == 0) {
        status = NLX_SoapWriteIfPresent(referenceParameters.get(), writer, token,
                                        k05ReferenceParameters);
    }
    if (status == 0)
        status = NLX_SoapWriteIfPresent(metadata.get(), writer, token, k05Metadata);
    if (status == 0)
        status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}
