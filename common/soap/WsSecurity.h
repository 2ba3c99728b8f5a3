#pragma once
// WS-Security 1.0 UsernameToken types and the security header extension of
// ONVIF requests. A received token is kept exactly as it arrived: nothing in
// it is decoded or verified here, so holding one proves nothing about the
// sender. Its password and nonce are secrets and are never logged.

#include <string>

#include "soap/SoapDocument.h"
#include "soap/SoapTables.h"
#include "soap/SoapType.h"

class NLX_WsSecUsernameTokenType : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::wstring username;
    std::wstring usernameId;  // wsu:Id of Username
    bool usernameIdPresent = true;
    std::wstring id;  // wsu:Id of UsernameToken
    bool idPresent = true;
};

struct NLX_OnvifSecurityPassword {
    std::wstring text;
    std::wstring id;
    bool idPresent = true;
    std::wstring type;  // as received: the password-text or password-digest URI
    bool typePresent = true;
};

struct NLX_OnvifSecurityNonce {
    std::wstring text;  // as received, normally Base64
    std::wstring id;
    bool idPresent = true;
    std::wstring encodingType;
    bool encodingTypePresent = true;
};

class NLX_OnvifSecurityUsernameToken : public NLX_WsSecUsernameTokenType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    // Writes nothing.
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    NLX_OnvifSecurityPassword password;
    std::wstring created;  // the wsu:Created text as received
    NLX_OnvifSecurityNonce nonce;
    bool passwordPresent = true;
    bool createdPresent = true;
    bool noncePresent = true;
};

class NLX_SoapHeaderExtensionOasisSecurity : public NLX_SoapHeaderExtension {
  public:
    const NLX_TokenEntry* GetNameTable() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_SoapEnvelope& envelope) override;
    // Writes nothing: requests carry an empty Header.
    NLX_Status Write(NLX_XmlWriter& writer) override;

    NLX_OnvifSecurityUsernameToken token;
    bool tokenPresent = false;
};
