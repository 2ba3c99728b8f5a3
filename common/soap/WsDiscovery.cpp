/*
 * Reads and writes the WS-Discovery messages together with their addressing and sequence headers.
 * The body class picks one of six message objects by the id of the body's child, and selected
 * remembers which one Write has to send. Messages read their children through a token of their own
 * and pass nested elements on to the type that models them. The two header extensions take one
 * header element per Read but write all they hold in one Write. A failing status is handed up to
 * the caller, and what was read until then stays in the objects.
 */
#include "soap/WsDiscovery.h"

#include "core/SourceFile.h"

namespace {

// The messages hold deques, but the token's list setters are given vectors, so each list is copied
// before it is written.
template <class T>
std::vector<T> ToVector(const std::deque<T>& items) {
    return std::vector<T>(items.begin(), items.end());
}

NLX_Status ReadTypes(NLX_XmlReader& reader, NLX_Token& token, std::deque<NLX_XsQName>& types) {
    std::vector<NLX_XsQName> names = token.GetTextQNameList(NLX_TOKEN_LIST_BLANKS);
    // Replaces the names of an earlier Types element, whereas scopes and transport addresses add
    // up.
    types.assign(names.begin(), names.end());
    return token.ReadEndElement(reader);
}

NLX_Status ReadScopes(NLX_XmlReader& reader, NLX_Token& token, std::deque<std::wstring>& scopes,
                      std::wstring& matchBy, bool& matchByPresent) {
    // matchBy and its flag are those of the last Scopes element, while the items are appended: an
    // element with 2 scopes and then one with 3 leave 5 in the list.
    matchBy = token.GetAttributeNs(L"MatchBy", nullptr, &matchByPresent);
    std::vector<std::wstring> items;
    token.GetTextList(items, NLX_TOKEN_LIST_BLANKS);
    scopes.insert(scopes.end(), items.begin(), items.end());
    return token.ReadEndElement(reader);
}

NLX_Status WriteScopes(NLX_Token& token, int32_t id, const std::deque<std::wstring>& scopes,
                       const std::wstring& matchBy, bool matchByPresent) {
    token.SetElementList(id, ToVector(scopes), NLX_TOKEN_LIST_BLANKS);
    // The flag decides, not an empty matchBy, so an attribute that was present but empty is kept
    // apart from a missing one.
    if (matchByPresent) {
        NLX_Status status = token.AddAttribute(L"MatchBy", nullptr, matchBy);
        if (status != 0)
            return NLX_FAIL(status);
    }
    return token.WriteElement();
}

NLX_Status ReadEndpointReference(std::unique_ptr<NLX_WsAddr200408EndpointReferenceType>& slot,
                                 NLX_XmlReader& reader, NLX_Token& token) {
    // Starts from a new object, so nothing of an earlier reference is mixed in. If its Read fails,
    // the partly filled object stays in the slot.
    slot = std::make_unique<NLX_WsAddr200408EndpointReferenceType>();
    NLX_Status status = slot->Read(reader, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status WriteEndpointReference(const NLX_WsAddr200408EndpointReferenceType* reference,
                                  NLX_XmlWriter& writer, NLX_Token& token, int32_t id) {
    // A null reference means that the element is left out, which counts as success. The cast
    // further down is needed because Write in NLX_SoapType is not const; the 2004/08 Write changes
    // no member of the object and has to stay that way for the const pointer here to be true.
    if (reference == nullptr)
        return 0;
    token.SetElement(id);
    NLX_Status status =
        const_cast<NLX_WsAddr200408EndpointReferenceType*>(reference)->Write(writer, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

}  // namespace

// ---- Hello, Bye, ProbeMatch, ResolveMatch

NLX_Status NLX_WsDiscAnnouncementType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    // scopesPresent has to drop before the children come, since only a Scopes element raises it
    // again. ReadStarts() runs before the first child and MetadataVersionRead() only after the
    // number was parsed, so the pair tells whether this input had a version.
    scopesPresent = false;
    ReadStarts();
    // The Hello names serve for each message type read through this method, so a child is
    // recognised only if the Hello table has it; others are skipped.
    NLX_TokenWsDiscHelloType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case NLX_TokenWsDiscHelloTypeId::EndpointReference:
                return ReadEndpointReference(endpointReference, reader, token);
            case NLX_TokenWsDiscHelloTypeId::Types:
                return ReadTypes(reader, token, types);
            case NLX_TokenWsDiscHelloTypeId::Scopes:
                scopesPresent = true;
                return ReadScopes(reader, token, scopes, matchBy, matchByPresent);
            case NLX_TokenWsDiscHelloTypeId::XAddrs: {
                std::vector<std::wstring> items;
                token.GetTextList(items, NLX_TOKEN_LIST_BLANKS);
                xAddrs.insert(xAddrs.end(), items.begin(), items.end());
                return token.ReadEndElement(reader);
            }
            case NLX_TokenWsDiscHelloTypeId::MetadataVersion: {
                // A version that cannot be parsed fails the whole message instead of being skipped
                // like an unknown child.
                NLX_Status status = token.GetTextUInt(metadataVersion);
                if (status != 0)
                    return NLX_FAIL(status);
                MetadataVersionRead();
                return token.ReadEndElement(reader);
            }
            default:
                return token.SkipElement(reader);
        }
    });
}

NLX_Status NLX_WsDiscAnnouncementType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenWsDiscHelloType token;
    token.SetWriter(&writer);
    // The children go out in the order of the WS-Discovery schema: EndpointReference, Types,
    // Scopes, XAddrs, MetadataVersion. Types and XAddrs are written without a presence check,
    // Scopes goes by its flag and the version by WritesMetadataVersion().
    status = WriteEndpointReference(endpointReference.get(), writer, token,
                                    NLX_TokenWsDiscHelloTypeId::EndpointReference);
    if (status == 0) {
        status = token
                     .SetElementQNameList(NLX_TokenWsDiscHelloTypeId::Types, ToVector(types),
                                          NLX_TOKEN_LIST_BLANKS)
                     .WriteElement();
    }
    if (status == 0 && scopesPresent) {
        status =
            WriteScopes(token, NLX_TokenWsDiscHelloTypeId::Scopes, scopes, matchBy, matchByPresent);
    }
    if (status == 0) {
        status = token
                     .SetElementList(NLX_TokenWsDiscHelloTypeId::XAddrs, ToVector(xAddrs),
                                     NLX_TOKEN_LIST_BLANKS)
                     .WriteElement();
    }
    if (status == 0 && WritesMetadataVersion()) {
        status = token
                     .SetElementUInt(NLX_TokenWsDiscHelloTypeId::MetadataVersion, metadataVersion,
                                     NLX_TOKEN_UINT_DECIMAL)
                     .WriteElement();
    }
    if (status == 0)
        status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// ---- Probe, Resolve, ProbeMatches, ResolveMatches

NLX_Status NLX_WsDiscProbeType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    // Without this, an object read a second time could write a Scopes element that only the first
    // probe had. The lists are not cleared here: types is replaced and scopes grows when their
    // elements come.
    scopesPresent = false;
    NLX_TokenWsDiscProbeType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case NLX_TokenWsDiscProbeTypeId::Types:
                return ReadTypes(reader, token, types);
            case NLX_TokenWsDiscProbeTypeId::Scopes:
                scopesPresent = true;
                return ReadScopes(reader, token, scopes, matchBy, matchByPresent);
            default:
                return token.SkipElement(reader);
        }
    });
}

NLX_Status NLX_WsDiscProbeType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenWsDiscProbeType token;
    token.SetWriter(&writer);
    status = token
                 .SetElementQNameList(NLX_TokenWsDiscProbeTypeId::Types, ToVector(types),
                                      NLX_TOKEN_LIST_BLANKS)
                 .WriteElement();
    if (status == 0 && scopesPresent) {
        status =
            WriteScopes(token, NLX_TokenWsDiscProbeTypeId::Scopes, scopes, matchBy, matchByPresent);
    }
    if (status == 0)
        status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsDiscResolveType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenWsDiscResolveType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        // Other children are consumed whole by SkipElement, so that the loop goes on at the next
        // sibling.
        if (token.Id() == NLX_TokenWsDiscResolveTypeId::EndpointReference)
            return ReadEndpointReference(endpointReference, reader, token);
        return token.SkipElement(reader);
    });
}

NLX_Status NLX_WsDiscResolveType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenWsDiscResolveType token;
    token.SetWriter(&writer);
    status = WriteEndpointReference(endpointReference.get(), writer, token,
                                    NLX_TokenWsDiscResolveTypeId::EndpointReference);
    if (status == 0)
        status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsDiscProbeMatchesType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenWsDiscProbeMatchesType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        if (token.Id() != NLX_TokenWsDiscProbeMatchesTypeId::ProbeMatch)
            return token.SkipElement(reader);
        // The object joins the vector before it is read, so a match that fails half way stays as
        // the last item. Matches keep the order of the input and follow those of an earlier Read.
        probeMatch.push_back(std::make_unique<NLX_WsDiscProbeMatchType>());
        return probeMatch.back()->Read(reader, token);
    });
}

NLX_Status NLX_WsDiscProbeMatchesType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenWsDiscProbeMatchesType token;
    token.SetWriter(&writer);
    for (const auto& match : probeMatch) {
        // Write of a type expects its element to be the token's current one, so it is set anew for
        // each match. Entries must not be null, as they are used without a check.
        token.SetElement(NLX_TokenWsDiscProbeMatchesTypeId::ProbeMatch);
        status = match->Write(writer, token);
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsDiscResolveMatchesType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenWsDiscResolveMatchesType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        if (token.Id() != NLX_TokenWsDiscResolveMatchesTypeId::ResolveMatch)
            return token.SkipElement(reader);
        // Only one match is held: a second ResolveMatch takes the place of the first.
        resolveMatch = std::make_unique<NLX_WsDiscResolveMatchType>();
        return resolveMatch->Read(reader, token);
    });
}

NLX_Status NLX_WsDiscResolveMatchesType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    // An unset match is no error; ResolveMatches is then written without a child.
    if (resolveMatch) {
        NLX_TokenWsDiscResolveMatchesType token;
        token.SetWriter(&writer);
        token.SetElement(NLX_TokenWsDiscResolveMatchesTypeId::ResolveMatch);
        status = resolveMatch->Write(writer, token);
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// ---- AppSequence

NLX_Status NLX_WsDiscAppSequenceType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    // The data sits in attributes of the start tag that the parent token already holds, so it is
    // taken before any further node is read.
    NLX_Status status = parent.GetAttributeUInt(L"InstanceId", nullptr, instanceId);
    if (status == 0)
        status = parent.GetAttributeUInt(L"MessageNumber", nullptr, messageNumber);
    if (status != 0)
        return NLX_FAIL(status);
    sequenceId = parent.GetAttributeNs(L"SequenceId", nullptr, &sequenceIdPresent);
    // An empty element has no end tag to wait for. Otherwise the very next node must be that end
    // tag: a child element is an invalid format here, not something to skip as in the messages.
    if (parent.IsEmptyElement())
        return 0;
    NLX_TokenWsDiscAppSequenceType token;
    status = token.ReadNext(reader);
    if (status != 0)
        return NLX_FAIL(status);
    if (!token.IsEndOf(parent))
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    return 0;
}

NLX_Status NLX_WsDiscAppSequenceType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    // The attributes must be on the parent's current element before WriteElement sends it out
    // whole. Only SequenceId depends on a flag.
    NLX_Status status =
        parent.AddAttributeUInt(L"InstanceId", nullptr, instanceId, NLX_TOKEN_UINT_DECIMAL);
    if (status == 0 && sequenceIdPresent) {
        status = parent.AddAttribute(L"SequenceId", nullptr, sequenceId);
    }
    if (status == 0) {
        status = parent.AddAttributeUInt(L"MessageNumber", nullptr, messageNumber,
                                         NLX_TOKEN_UINT_DECIMAL);
    }
    if (status == 0)
        status = parent.WriteElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// ---- header extensions

const NLX_TokenEntry* NLX_WsAddressingHeaderExtension::GetNameTable() const {
    return NLX_TokenWsAddr200408Elements::Table();
}

NLX_Status NLX_WsAddressingHeaderExtension::Read(NLX_XmlReader& reader, NLX_SoapEnvelope&) {
    // Reads the start tag itself, unlike the NLX_SoapType classes, which get a token that has
    // already read it. The switch only picks the target, a string or an endpoint reference;
    // exactly one of the two pointers is set when it is left, and the code below goes by that.
    NLX_TokenWsAddr200408Elements token;
    NLX_Status status = token.ReadNext(reader);
    if (status != 0)
        return NLX_FAIL(status);
    std::wstring* text = nullptr;
    std::unique_ptr<NLX_WsAddr200408EndpointReferenceType>* reference = nullptr;
    switch (token.Id()) {
        case NLX_TokenWsAddr200408ElementsId::MessageID:
            text = &messageId;
            break;
        case NLX_TokenWsAddr200408ElementsId::RelatesTo:
            text = &relatesTo;
            break;
        case NLX_TokenWsAddr200408ElementsId::To:
            text = &to;
            break;
        case NLX_TokenWsAddr200408ElementsId::Action:
            text = &action;
            break;
        case NLX_TokenWsAddr200408ElementsId::From:
            reference = &from;
            break;
        case NLX_TokenWsAddr200408ElementsId::ReplyTo:
            reference = &replyTo;
            break;
        case NLX_TokenWsAddr200408ElementsId::FaultTo:
            reference = &faultTo;
            break;
        // An element outside these seven is an error rather than skipped, so only headers of this
        // name table should be routed here.
        default:
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    if (text != nullptr) {
        *text = token.Text();
        status = token.ReadEndElement(reader);
        return status == 0 ? 0 : NLX_FAIL(status);
    }
    // An object already there is read into again, not replaced, and keeps members that the new
    // element lacks. Clear() between messages gives a fresh start.
    if (!*reference)
        *reference = std::make_unique<NLX_WsAddr200408EndpointReferenceType>();
    status = (*reference)->Read(reader, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsAddressingHeaderExtension::Write(NLX_XmlWriter& writer) {
    NLX_TokenWsAddr200408Elements token;
    token.SetWriter(&writer);
    // An empty string means that the header is absent, as a null pointer does for the references,
    // so an object after Clear() writes nothing and succeeds.
    auto text = [&](int32_t id, const std::wstring& value) -> NLX_Status {
        return value.empty() ? 0 : token.SetElementString(id, value).WriteElement();
    };
    NLX_Status status = text(NLX_TokenWsAddr200408ElementsId::Action, action);
    if (status == 0)
        status = text(NLX_TokenWsAddr200408ElementsId::MessageID, messageId);
    if (status == 0)
        status = text(NLX_TokenWsAddr200408ElementsId::RelatesTo, relatesTo);
    if (status == 0)
        status = WriteEndpointReference(replyTo.get(), writer, token,
                                        NLX_TokenWsAddr200408ElementsId::ReplyTo);
    if (status == 0)
        status = text(NLX_TokenWsAddr200408ElementsId::To, to);
    if (status == 0)
        status = WriteEndpointReference(from.get(), writer, token,
                                        NLX_TokenWsAddr200408ElementsId::From);
    if (status == 0)
        status = WriteEndpointReference(faultTo.get(), writer, token,
                                        NLX_TokenWsAddr200408ElementsId::FaultTo);
    return status == 0 ? 0 : NLX_FAIL(status);
}

const NLX_TokenEntry* NLX_WsDiscoveryHeaderExtension::GetNameTable() const {
    return NLX_TokenWsDiscoveryHeader::Table();
}

NLX_Status NLX_WsDiscoveryHeaderExtension::Read(NLX_XmlReader& reader, NLX_SoapEnvelope&) {
    NLX_TokenWsDiscoveryHeader token;
    NLX_Status status = token.ReadNext(reader);
    if (status != 0)
        return NLX_FAIL(status);
    if (token.Id() != NLX_TokenWsDiscoveryHeaderId::AppSequence)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    // Unlike a reused endpoint reference, a reused sequence is overwritten: a Read that succeeds
    // sets both numbers, the sequence id and its flag anew.
    if (!appSequence)
        appSequence = std::make_unique<NLX_WsDiscAppSequenceType>();
    status = appSequence->Read(reader, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_WsDiscoveryHeaderExtension::Write(NLX_XmlWriter& writer) {
    if (!appSequence)
        return 0;
    NLX_TokenWsDiscoveryHeader token;
    token.SetWriter(&writer);
    token.SetElement(NLX_TokenWsDiscoveryHeaderId::AppSequence);
    NLX_Status status = appSequence->Write(writer, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// ---- body

NLX_SoapType* NLX_SoapBodyWsDiscovery::Slot(int32_t type, bool create) {
    // The lambda is generic because the members point to different types; T comes from the member
    // itself, so make_unique builds the matching one. With create false a null member stays null,
    // which is how Write learns that the chosen message is missing.
    auto slot = [create](auto& pointer) -> NLX_SoapType* {
        using T = typename std::remove_reference_t<decltype(pointer)>::element_type;
        if (!pointer && create)
            pointer = std::make_unique<T>();
        return pointer.get();
    };
    // Read passes token ids in here, so the NLX_WSDISC_ values must equal the row ids of
    // NLX_TokenWsDiscElements. A new message needs a case here and a reset in Clear().
    switch (type) {
        case NLX_WSDISC_HELLO:
            return slot(hello);
        case NLX_WSDISC_BYE:
            return slot(bye);
        case NLX_WSDISC_PROBE:
            return slot(probe);
        case NLX_WSDISC_PROBE_MATCHES:
            return slot(probeMatches);
        case NLX_WSDISC_RESOLVE:
            return slot(resolve);
        case NLX_WSDISC_RESOLVE_MATCHES:
            return slot(resolveMatches);
        default:
            return nullptr;
    }
}

void NLX_SoapBodyWsDiscovery::Clear() {
    hello.reset();
    bye.reset();
    probe.reset();
    probeMatches.reset();
    resolve.reset();
    resolveMatches.reset();
    selected = NLX_WSDISC_NONE;
}

void NLX_WsAddressingHeaderExtension::Clear() {
    messageId.clear();
    relatesTo.clear();
    to.clear();
    action.clear();
    from.reset();
    replyTo.reset();
    faultTo.reset();
}

NLX_Status NLX_SoapBodyWsDiscovery::Read(NLX_XmlReader& reader) {
    // Drops the earlier message first, so that at most one is set after a Read. Just one element
    // is read; the closing tag of the body is left to the caller.
    Clear();
    NLX_TokenWsDiscElements token;
    NLX_Status status = token.ReadNext(reader);
    while (status == 0 && token.Element().Kind() == NLX_XML_NODE_COMMENT) {
        status = token.ReadNext(reader);
    }
    if (status != 0)
        return NLX_FAIL(status);
    const NLX_XmlNodeKind kind = token.Element().Kind();
    // An end node means an empty body and must not create an object, so it is tested before Slot
    // is called. An empty body and an unknown element end in the same status.
    NLX_SoapType* content = kind == NLX_XML_NODE_END ? nullptr : Slot(token.Id(), true);
    if (content == nullptr)
        return NLX_FAIL(NLX_STATUS_SOAP_INVALID_METHOD);
    status = content->Read(reader, token);
    if (status != 0)
        return NLX_FAIL(status);
    // Set only once the whole message was read. If that fails half way, the partial object stays
    // in its member but selected is still NLX_WSDISC_NONE, for which Slot has no case, so Write
    // refuses with NLX_STATUS_INVALID_CALL.
    selected = token.Id();
    return 0;
}

NLX_Status NLX_SoapBodyWsDiscovery::Write(NLX_XmlWriter& writer) {
    // A caller that builds a message has to set both selected and the matching member; otherwise
    // this fails before anything is written.
    NLX_SoapType* content = Slot(selected, false);
    if (content == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_TokenWsDiscElements token;
    token.SetWriter(&writer);
    token.SetElement(selected);
    NLX_Status status = content->Write(writer, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}
