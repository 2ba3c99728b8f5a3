#pragma once
// One SOAP 1.2 document: an envelope whose header entries go to header
// extensions registered by namespace and whose body is one body object, with
// the SOAP fault model. The document knows nothing of HTTP or UDP: messages
// open a reader or writer on their bytes and call it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Status.h"
#include "soap/SoapTables.h"
#include "soap/SoapType.h"
#include "xml/Namespace.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

class NLX_SoapEnvelope;

// Fault code values (ids of NLX_TokenSoapFaultCodeValue); -1 is not set.
inline constexpr int32_t NLX_SOAP_FAULT_CODE_NONE = -1;
inline constexpr int32_t NLX_SOAP_FAULT_CODE_DATA_ENCODING_UNKNOWN =
    NLX_TokenSoapFaultCodeValueId::DataEncodingUnknown;
inline constexpr int32_t NLX_SOAP_FAULT_CODE_MUST_UNDERSTAND =
    NLX_TokenSoapFaultCodeValueId::MustUnderstand;
inline constexpr int32_t NLX_SOAP_FAULT_CODE_RECEIVER = NLX_TokenSoapFaultCodeValueId::Receiver;
inline constexpr int32_t NLX_SOAP_FAULT_CODE_SENDER = NLX_TokenSoapFaultCodeValueId::Sender;
inline constexpr int32_t NLX_SOAP_FAULT_CODE_VERSION_MISMATCH =
    NLX_TokenSoapFaultCodeValueId::VersionMismatch;

// A fault's subcode chain read from outside input ends here (602 past it).
inline constexpr size_t NLX_SOAP_MAX_SUBCODE_DEPTH = 16;

// Handles the header entries of one namespace.
class NLX_SoapHeaderExtension {
  public:
    virtual ~NLX_SoapHeaderExtension() = default;
    // The header elements handled, for finding an extension by element name.
    virtual const NLX_TokenEntry* GetNameTable() const = 0;
    // The reader stands in front of the entry's start tag.
    virtual NLX_Status Read(NLX_XmlReader& reader, NLX_SoapEnvelope& envelope) = 0;
    virtual NLX_Status Write(NLX_XmlWriter& writer) = 0;
};

// The content of the Body element.
class NLX_SoapBody {
  public:
    virtual ~NLX_SoapBody() = default;
    // Called after the Body start tag; leaves the reader before its end tag.
    virtual NLX_Status Read(NLX_XmlReader& reader) = 0;
    // Called inside the open Body element.
    virtual NLX_Status Write(NLX_XmlWriter& writer) = 0;
    // Called for a self-closing Body. Every body names its operation with
    // an element, so the base refuses it as a Body without one (2001).
    virtual NLX_Status ReadEmpty();
};

struct NLX_SoapFaultSubcode {
    NLX_SoapFaultSubcode() = default;
    NLX_SoapFaultSubcode(const NLX_SoapFaultSubcode&) = delete;
    NLX_SoapFaultSubcode& operator=(const NLX_SoapFaultSubcode&) = delete;
    // unlinks the chain one by one, so a long one does not recurse
    ~NLX_SoapFaultSubcode();

    NLX_XsQName value;
    std::unique_ptr<NLX_SoapFaultSubcode> subcode;
};

struct NLX_SoapFaultCode {
    int32_t value = NLX_SOAP_FAULT_CODE_NONE;
    std::unique_ptr<NLX_SoapFaultSubcode> subcode;
};

struct NLX_SoapReasonText {
    std::wstring text;
    std::wstring lang;
};

struct NLX_SoapFaultDetail {
    std::unique_ptr<NLX_SoapType> content;
    NLX_XsQName name;  // the content's element
};

class NLX_SoapFault {
  public:
    virtual ~NLX_SoapFault() = default;
    // The parent token's current element is Fault.
    virtual NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent);
    virtual NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent);
    void Clear();

    NLX_SoapFaultCode code;
    std::vector<NLX_SoapReasonText> reasons;
    NLX_SoapFaultDetail detail;

  private:
    NLX_Status ReadCode(NLX_XmlReader& reader, NLX_Token& parent);
    NLX_Status ReadSubcode(NLX_XmlReader& reader, NLX_Token& parent, NLX_SoapFaultSubcode& subcode,
                           size_t depth);
    NLX_Status ReadReason(NLX_XmlReader& reader, NLX_Token& parent);
    NLX_Status WriteCode(NLX_XmlWriter& writer);
    NLX_Status WriteReason(NLX_XmlWriter& writer);
    NLX_Status WriteDetail(NLX_XmlWriter& writer);
};

class NLX_SoapBodyFault : public NLX_SoapBody {
  public:
    NLX_Status Read(NLX_XmlReader& reader) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;

    NLX_SoapFault fault;
};

class NLX_SoapEnvelope {
  public:
    NLX_SoapEnvelope() = default;
    NLX_SoapEnvelope(const NLX_SoapEnvelope&) = delete;
    NLX_SoapEnvelope& operator=(const NLX_SoapEnvelope&) = delete;
    virtual ~NLX_SoapEnvelope() = default;

    // The content after the Envelope start tag, up to its end tag.
    NLX_Status Read(NLX_XmlReader& reader);
    // The whole Envelope element.
    NLX_Status Write(NLX_XmlWriter& writer);
    virtual NLX_Status ReadHeader(NLX_XmlReader& reader);
    virtual NLX_Status ReadBody(NLX_XmlReader& reader);
    virtual NLX_Status WriteHeader(NLX_XmlWriter& writer);
    virtual NLX_Status WriteBody(NLX_XmlWriter& writer);

    NLX_Status SetBody(std::unique_ptr<NLX_SoapBody> body);
    NLX_SoapBody* Body() const { return m_body.get(); }
    // Takes the extension; a namespace already registered keeps its first
    // extension, and the refused one is deleted (201).
    NLX_Status RegisterHeaderExtension(const std::wstring& ns,
                                       std::unique_ptr<NLX_SoapHeaderExtension> extension);
    // By namespace, else the first extension whose table has the name.
    NLX_SoapHeaderExtension* FindHeaderExtension(const std::wstring& localName,
                                                 const std::wstring& ns) const;
    NLX_SoapHeaderExtension* FindHeaderExtensionByNamespace(const std::wstring& ns) const;
    void Clear();

    // When set, the fault is written in place of the body.
    bool hasFault = false;
    NLX_SoapBodyFault fault;

  private:
    std::unique_ptr<NLX_SoapBody> m_body;
    std::map<std::wstring, std::unique_ptr<NLX_SoapHeaderExtension>> m_extensions;
};

class NLX_SoapDocument {
  public:
    virtual ~NLX_SoapDocument() = default;

    // One SOAP 1.2 envelope; anything else as the first element is 602.
    NLX_Status Read(NLX_XmlReader& reader);
    NLX_Status Write(NLX_XmlWriter& writer);
    NLX_SoapEnvelope& GetEnvelope() { return m_envelope; }
    const NLX_SoapEnvelope& GetEnvelope() const { return m_envelope; }
    // Made ready for reuse: no body, no fault, no extensions.
    void Clear() { m_envelope.Clear(); }

  private:
    NLX_SoapEnvelope m_envelope;
};
