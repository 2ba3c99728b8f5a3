#include "soap/WsSecurity.h"

#include "core/SourceFile.h"

NLX_Status NLX_WsSecUsernameTokenType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    id = parent.GetAttributeNs(L"Id", NLX_NAMESPACE_WSU, &idPresent);
    NLX_TokenWsSecUsernameTokenType token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        if (token.Id() != NLX_TokenWsSecUsernameTokenTypeId::Username)
            return token.SkipElement(reader);
        usernameId = token.GetAttributeNs(L"Id", NLX_NAMESPACE_WSU, &usernameIdPresent);
        username = token.Text();
        return token.ReadEndElement(reader);
    });
}

NLX_Status NLX_WsSecUsernameTokenType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = idPresent ? parent.AddAttribute(L"Id", NLX_NAMESPACE_WSU, id) : 0;
    if (status == 0)
        status = parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    NLX_TokenWsSecUsernameTokenType token;
    token.SetWriter(&writer);
    token.SetElementString(NLX_TokenWsSecUsernameTokenTypeId::Username, username);
    if (usernameIdPresent)
        status = token.AddAttribute(L"Id", NLX_NAMESPACE_WSU, usernameId);
    if (status == 0)
        status = token.WriteElement();
    if (status == 0)
        status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_OnvifSecurityUsernameToken::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    passwordPresent = false;
    createdPresent = false;
    noncePresent = false;
    id = parent.GetAttributeNs(L"Id", NLX_NAMESPACE_WSU, &idPresent);
    NLX_TokenOasisSecurityUsernameToken token;
    return NLX_ReadChildElements(reader, parent, token, [&]() -> NLX_Status {
        switch (token.Id()) {
            case NLX_TokenOasisSecurityUsernameTokenId::Username:
                usernameId = token.GetAttributeNs(L"Id", NLX_NAMESPACE_WSU, &usernameIdPresent);
                username = token.Text();
                break;
            case NLX_TokenOasisSecurityUsernameTokenId::Password:
                password.id = token.GetAttributeNs(L"Id", NLX_NAMESPACE_WSU, &password.idPresent);
                password.type =
                    token.GetAttributeNs(L"Type", NLX_NAMESPACE_WSSE, &password.typePresent);
                password.text = token.Text();
                passwordPresent = true;
                break;
            case NLX_TokenOasisSecurityUsernameTokenId::Created:
                created = token.Text();
                createdPresent = true;
                break;
            case NLX_TokenOasisSecurityUsernameTokenId::Nonce:
                nonce.id = token.GetAttributeNs(L"Id", NLX_NAMESPACE_WSU, &nonce.idPresent);
                nonce.encodingType = token.GetAttributeNs(L"EncodingType", NLX_NAMESPACE_WSSE,
                                                          &nonce.encodingTypePresent);
                nonce.text = token.Text();
                noncePresent = true;
                break;
            default:
                return token.SkipElement(reader);
        }
        return token.ReadEndElement(reader);
    });
}

NLX_Status NLX_OnvifSecurityUsernameToken::Write(NLX_XmlWriter&, NLX_Token&) {
    return 0;
}

const NLX_TokenEntry* NLX_SoapHeaderExtensionOasisSecurity::GetNameTable() const {
    return NLX_TokenWsSecElements::Table();
}

NLX_Status NLX_SoapHeaderExtensionOasisSecurity::Read(NLX_XmlReader& reader, NLX_SoapEnvelope&) {
    NLX_TokenWsSecElements entry;
    NLX_Status status = entry.ReadNext(reader);
    if (status != 0)
        return NLX_FAIL(status);
    if (entry.Id() != NLX_TokenWsSecElementsId::Security) {
        status = entry.SkipElement(reader);
        return status == 0 ? 0 : NLX_FAIL(status);
    }
    tokenPresent = false;
    NLX_TokenWsSecElements child;
    return NLX_ReadChildElements(reader, entry, child, [&]() -> NLX_Status {
        if (child.Id() != NLX_TokenWsSecElementsId::UsernameToken)
            return child.SkipElement(reader);
        tokenPresent = true;
        return token.Read(reader, child);
    });
}

NLX_Status NLX_SoapHeaderExtensionOasisSecurity::Write(NLX_XmlWriter&) {
    return 0;
}
