#pragma once
// WS-Addressing endpoint references: the 2004/08 member submission that
// WS-Discovery uses and the 2005/08 recommendation of WS-BaseNotification.
// Reference properties, reference parameters and metadata are not modelled
// but are written back as they were read.

#include <memory>
#include <string>

#include "soap/SoapTables.h"
#include "soap/SoapType.h"

class NLX_WsAddr200408ReferencePropertiesType : public NLX_SoapPlaceholderType {};
class NLX_WsAddr200408ReferenceParametersType : public NLX_SoapPlaceholderType {};
class NLX_WsAddr200508ReferenceParametersType : public NLX_SoapPlaceholderType {};
class NLX_WsAddr200508MetadataType : public NLX_SoapPlaceholderType {};

class NLX_WsAddr200408EndpointReferenceType : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::wstring address;
    std::unique_ptr<NLX_WsAddr200408ReferencePropertiesType> referenceProperties;
    std::unique_ptr<NLX_WsAddr200408ReferenceParametersType> referenceParameters;
    NLX_XsQName portType;
    NLX_XsQName serviceName;
    std::wstring portName;  // attribute of ServiceName
    bool portNamePresent = true;
    bool portTypePresent = true;
    bool serviceNamePresent = true;
};

class NLX_WsAddr200508EndpointReferenceType : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::wstring address;
    std::unique_ptr<NLX_WsAddr200508ReferenceParametersType> referenceParameters;
    std::unique_ptr<NLX_WsAddr200508MetadataType> metadata;
};
