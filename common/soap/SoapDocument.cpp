#include "soap/SoapDocument.h"

#include "core/SourceFile.h"

namespace {

// The code and each subcode share one shape, read with the code's ids.
static_assert(int32_t{NLX_TokenSoapFaultSubcodeId::Value} == NLX_TokenSoapFaultCodeId::Value &&
              int32_t{NLX_TokenSoapFaultSubcodeId::Subcode} == NLX_TokenSoapFaultCodeId::Subcode);

NLX_Status Invalid() {
    return NLX_STATUS_FILE_INVALID_FORMAT;
}

// Reads past one element whose start tag (or empty element) was just read,
// counting nesting so that a child of the same name does not end it.
NLX_Status SkipNode(NLX_XmlReader& reader, const NLX_XmlElement& start) {
    if (start.Kind() != NLX_XML_NODE_START)
        return 0;
    NLX_XmlElement scratch;
    for (size_t depth = 1; depth > 0;) {
        NLX_Status status = reader.ReadNode(scratch);
        if (status != 0)
            return NLX_FAIL(status);
        if (scratch.Kind() == NLX_XML_NODE_START)
            ++depth;
        if (scratch.Kind() == NLX_XML_NODE_END)
            --depth;
    }
    return 0;
}

}  // namespace

NLX_SoapFaultSubcode::~NLX_SoapFaultSubcode() {
    std::unique_ptr<NLX_SoapFaultSubcode> next = std::move(subcode);
    while (next) next = std::move(next->subcode);
}

// ---- fault

void NLX_SoapFault::Clear() {
    code.value = NLX_SOAP_FAULT_CODE_NONE;
    code.subcode.reset();
    reasons.clear();
    detail.content.reset();
    detail.name.Clear();
}

NLX_Status NLX_SoapFault::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenSoapFault token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case NLX_TokenSoapFaultId::Code:
                return ReadCode(reader, token);
            case NLX_TokenSoapFaultId::Reason:
                return ReadReason(reader, token);
            case NLX_TokenSoapFaultId::Detail:
                return token.SkipElement(reader);
            default:
                return NLX_FAIL(Invalid());
        }
    });
}

// A value and an optional subcode chain; the code and each subcode share
// this shape, with the value read by 'readValue'.
template <class Token, class ReadValue, class ReadSubcode>
static NLX_Status ReadCodeShape(NLX_XmlReader& reader, NLX_Token& parent, ReadValue readValue,
                                ReadSubcode readSubcode) {
    Token token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        if (token.Id() == NLX_TokenSoapFaultCodeId::Value) {
            readValue(token);
            return token.ReadEndElement(reader);
        }
        if (token.Id() == NLX_TokenSoapFaultCodeId::Subcode)
            return readSubcode(token);
        return NLX_FAIL(Invalid());
    });
}

NLX_Status NLX_SoapFault::ReadCode(NLX_XmlReader& reader, NLX_Token& parent) {
    return ReadCodeShape<NLX_TokenSoapFaultCode>(
        reader, parent,
        [&](NLX_Token& token) {
            code.value = token.GetTextEnum(NLX_TokenSoapFaultCodeValue::Table());
        },
        [&](NLX_Token& token) {
            if (!code.subcode)
                code.subcode = std::make_unique<NLX_SoapFaultSubcode>();
            return ReadSubcode(reader, token, *code.subcode, 1);
        });
}

NLX_Status NLX_SoapFault::ReadSubcode(NLX_XmlReader& reader, NLX_Token& parent,
                                      NLX_SoapFaultSubcode& subcode, size_t depth) {
    if (depth > NLX_SOAP_MAX_SUBCODE_DEPTH)
        return NLX_FAIL(Invalid());
    return ReadCodeShape<NLX_TokenSoapFaultSubcode>(
        reader, parent, [&](NLX_Token& token) { subcode.value = token.GetTextQName(); },
        [&](NLX_Token& token) {
            if (!subcode.subcode)
                subcode.subcode = std::make_unique<NLX_SoapFaultSubcode>();
            return ReadSubcode(reader, token, *subcode.subcode, depth + 1);
        });
}

NLX_Status NLX_SoapFault::ReadReason(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenSoapFaultReason token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        if (token.Id() != NLX_TokenSoapFaultReasonId::Text)
            return NLX_FAIL(Invalid());
        // the xml prefix is bound by definition, declared or not
        bool present = false;
        std::wstring lang = token.GetAttributeNs(L"lang", NLX_NAMESPACE_XML, &present);
        if (!present)
            lang = token.GetAttribute(L"xml:lang");
        reasons.push_back({token.Text(), lang});
        return token.ReadEndElement(reader);
    });
}

NLX_Status NLX_SoapFault::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    if (status == 0)
        status = WriteCode(writer);
    if (status == 0)
        status = WriteReason(writer);
    if (status == 0)
        status = WriteDetail(writer);
    if (status == 0)
        status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_SoapFault::WriteCode(NLX_XmlWriter& writer) {
    NLX_TokenSoapFault fault;
    fault.SetWriter(&writer);
    NLX_Status status = fault.SetElement(NLX_TokenSoapFaultId::Code).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenSoapFaultCode token;
    token.SetWriter(&writer);
    status = token
                 .SetElementEnum(NLX_TokenSoapFaultCodeId::Value, code.value,
                                 NLX_TokenSoapFaultCodeValue::Table())
                 .WriteElement();
    if (status != 0)
        return NLX_FAIL(status);
    // the chain is written as nested elements without recursion
    size_t open = 0;
    NLX_TokenSoapFaultSubcode sub;
    sub.SetWriter(&writer);
    for (const NLX_SoapFaultSubcode* at = code.subcode.get(); at; at = at->subcode.get()) {
        status = sub.SetElement(NLX_TokenSoapFaultCodeId::Subcode).WriteStartElement();
        if (status != 0)
            return NLX_FAIL(status);
        ++open;
        status = sub.SetElementQName(NLX_TokenSoapFaultCodeId::Value, at->value).WriteElement();
        if (status != 0)
            return NLX_FAIL(status);
    }
    for (; open > 0; --open) {
        status = sub.WriteEndElement();
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = fault.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_SoapFault::WriteReason(NLX_XmlWriter& writer) {
    if (reasons.empty())
        return 0;
    NLX_TokenSoapFault fault;
    fault.SetWriter(&writer);
    NLX_Status status = fault.SetElement(NLX_TokenSoapFaultId::Reason).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenSoapFaultReason token;
    token.SetWriter(&writer);
    for (const NLX_SoapReasonText& reason : reasons) {
        token.SetElementString(NLX_TokenSoapFaultReasonId::Text, reason.text);
        status = token.AddAttribute(L"lang", NLX_NAMESPACE_XML, reason.lang);
        if (status == 0)
            status = token.WriteElement();
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = fault.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_SoapFault::WriteDetail(NLX_XmlWriter& writer) {
    if (!detail.content)
        return 0;
    NLX_TokenSoapFault fault;
    fault.SetWriter(&writer);
    NLX_Status status = fault.SetElement(NLX_TokenSoapFaultId::Detail).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenSoapFaultDetail token;
    token.SetWriter(&writer);
    token.SetElementName(detail.name.LocalName());
    token.SetNamespace(detail.name.Namespace().c_str());
    status = detail.content->Write(writer, token);
    if (status == 0)
        status = fault.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_SoapBody::ReadEmpty() {
    return NLX_FAIL(NLX_STATUS_SOAP_INVALID_METHOD);
}

NLX_Status NLX_SoapBodyFault::Read(NLX_XmlReader& reader) {
    NLX_TokenSoapBodyFault token;
    NLX_Status status = token.ReadNext(reader);
    if (status != 0)
        return NLX_FAIL(status);
    if (token.Id() != NLX_TokenSoapBodyFaultId::Fault || token.Element().Kind() == NLX_XML_NODE_END)
        return NLX_FAIL(Invalid());
    status = fault.Read(reader, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_SoapBodyFault::Write(NLX_XmlWriter& writer) {
    NLX_TokenSoapBodyFault token;
    token.SetWriter(&writer);
    token.SetElement(NLX_TokenSoapBodyFaultId::Fault);
    NLX_Status status = fault.Write(writer, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// ---- envelope

NLX_Status NLX_SoapEnvelope::SetBody(std::unique_ptr<NLX_SoapBody> body) {
    if (body.get() != m_body.get())
        m_body = std::move(body);
    return 0;
}

NLX_Status NLX_SoapEnvelope::RegisterHeaderExtension(
    const std::wstring& ns, std::unique_ptr<NLX_SoapHeaderExtension> extension) {
    if (!extension)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (m_extensions.contains(ns))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_extensions.emplace(ns, std::move(extension));
    return 0;
}

NLX_SoapHeaderExtension* NLX_SoapEnvelope::FindHeaderExtensionByNamespace(
    const std::wstring& ns) const {
    if (ns.empty())
        return nullptr;
    auto found = m_extensions.find(ns);
    return found == m_extensions.end() ? nullptr : found->second.get();
}

NLX_SoapHeaderExtension* NLX_SoapEnvelope::FindHeaderExtension(const std::wstring& localName,
                                                               const std::wstring& ns) const {
    if (NLX_SoapHeaderExtension* extension = FindHeaderExtensionByNamespace(ns))
        return extension;
    for (const auto& [key, extension] : m_extensions) {
        for (const NLX_TokenEntry* row = extension->GetNameTable(); row->name; ++row) {
            if (localName == row->name && ns == (row->ns ? row->ns : L""))
                return extension.get();
        }
    }
    return nullptr;
}

void NLX_SoapEnvelope::Clear() {
    m_body.reset();
    hasFault = false;
    fault.fault.Clear();
    m_extensions.clear();
}

NLX_Status NLX_SoapEnvelope::Read(NLX_XmlReader& reader) {
    NLX_TokenSoapEnvelope token;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != 0)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (token.Id() == NLX_TokenSoapEnvelopeId::Envelope && kind == NLX_XML_NODE_END)
            return 0;
        if (token.Id() == NLX_TokenSoapEnvelopeId::Header && kind == NLX_XML_NODE_START) {
            // traced where it arose; a refused mustUnderstand entry is not traced
            status = ReadHeader(reader);
            if (status != 0)
                return status;
        } else if (token.Id() == NLX_TokenSoapEnvelopeId::Header && kind == NLX_XML_NODE_EMPTY) {
            status = 0;
        } else if (token.Id() == NLX_TokenSoapEnvelopeId::Body && kind == NLX_XML_NODE_START) {
            status = ReadBody(reader);
            if (status == 0)
                status = token.ReadEndTag(reader);
        } else if (token.Id() == NLX_TokenSoapEnvelopeId::Body && kind == NLX_XML_NODE_EMPTY) {
            // nothing for the body object to read, but it must be there
            status = m_body ? m_body->ReadEmpty() : NLX_FAIL(NLX_STATUS_INVALID_CALL);
        } else {
            status = NLX_FAIL(Invalid());
        }
        if (status != 0)
            return NLX_FAIL(status);
    }
}

NLX_Status NLX_SoapEnvelope::ReadHeader(NLX_XmlReader& reader) {
    NLX_XmlElement entry;
    for (;;) {
        NLX_Status status = reader.PeekNode(entry);
        if (status != 0)
            return NLX_FAIL(status);
        if (entry.Kind() == NLX_XML_NODE_COMMENT) {
            status = reader.ReadNode(entry);
            if (status != 0)
                return NLX_FAIL(status);
            continue;
        }
        if (entry.NameMatches(L"Header", NLX_NAMESPACE_SOAP12)) {
            if (entry.Kind() != NLX_XML_NODE_END)
                return NLX_FAIL(Invalid());
            status = reader.ReadNode(entry);
            return status == 0 ? 0 : NLX_FAIL(status);
        }
        if (entry.Kind() == NLX_XML_NODE_END)
            return NLX_FAIL(Invalid());
        const std::wstring* must = entry.FindAttribute(L"mustUnderstand", NLX_NAMESPACE_SOAP12);
        const bool mustUnderstand = must != nullptr && (*must == L"1" || *must == L"true");
        std::wstring localName(NLX_XmlElement::LocalName(entry.Name()));
        NLX_SoapHeaderExtension* extension =
            FindHeaderExtension(localName, entry.ResolveNamespace(entry.Name()));
        if (extension != nullptr) {
            status = extension->Read(reader, *this);
            if (status != 0)
                return NLX_FAIL(status);
            continue;
        }
        // refused without a trace entry: the caller reports it
        if (mustUnderstand)
            return Invalid();
        status = reader.ReadNode(entry);
        if (status == 0)
            status = SkipNode(reader, entry);
        if (status != 0)
            return NLX_FAIL(status);
    }
}

NLX_Status NLX_SoapEnvelope::ReadBody(NLX_XmlReader& reader) {
    if (!m_body)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_Status status = m_body->Read(reader);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_SoapEnvelope::WriteHeader(NLX_XmlWriter& writer) {
    if (m_extensions.empty())
        return 0;
    NLX_TokenSoapEnvelope token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenSoapEnvelopeId::Header).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    for (const auto& [ns, extension] : m_extensions) {
        status = extension->Write(writer);
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = token.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_SoapEnvelope::WriteBody(NLX_XmlWriter& writer) {
    if (!m_body && !hasFault)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_TokenSoapEnvelope token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenSoapEnvelopeId::Body).WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    status = hasFault ? fault.Write(writer) : m_body->Write(writer);
    if (status != 0)
        return NLX_FAIL(status);
    status = token.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_SoapEnvelope::Write(NLX_XmlWriter& writer) {
    NLX_TokenSoapEnvelope token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenSoapEnvelopeId::Envelope).WriteStartElement();
    if (status == 0)
        status = WriteHeader(writer);
    if (status == 0)
        status = WriteBody(writer);
    if (status == 0)
        status = token.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// ---- document

NLX_Status NLX_SoapDocument::Read(NLX_XmlReader& reader) {
    NLX_TokenSoapDocument token;
    NLX_Status status = token.ReadNext(reader);
    while (status == 0 && token.Element().Kind() == NLX_XML_NODE_COMMENT) {
        status = token.ReadNext(reader);
    }
    if (status != 0)
        return status;
    if (token.Id() != NLX_TokenSoapDocumentId::Envelope ||
        token.Element().Kind() != NLX_XML_NODE_START) {
        return NLX_FAIL(Invalid());
    }
    // the envelope traces its own failures
    return m_envelope.Read(reader);
}

NLX_Status NLX_SoapDocument::Write(NLX_XmlWriter& writer) {
    NLX_Status status = m_envelope.Write(writer);
    return status == 0 ? 0 : NLX_FAIL(status);
}
