#pragma once
// User accounts of a device: a name, an access level, an authentication realm
// and the password in its stored forms (never as plain text), and the key
// derivation with which the configuration encrypts other credentials.
//
//   type 0 "http-md5"         HA1 = md5hex(user ":" realm ":" password)
//   type 1 "onvif-hmac-sha1"  stored as received
//   type 2 "onvif-normal"     stored as received
//   type 3 "onvif-pkcs7"      Base64(AES-128-CBC under the derived key)
//
// Every buffer that held a key or a plain password is overwritten with zeros
// before it is released; none of them is ever logged.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/Guid.h"
#include "core/Status.h"
#include "xml/Token.h"

using NLX_AccessLevel = int32_t;
inline constexpr NLX_AccessLevel NLX_ACCESS_ANONYMOUS = 0;
inline constexpr NLX_AccessLevel NLX_ACCESS_USER = 1;
inline constexpr NLX_AccessLevel NLX_ACCESS_OPERATOR = 2;
inline constexpr NLX_AccessLevel NLX_ACCESS_ADMINISTRATOR = 3;

// Names of the levels in files; "adminstrator" is read as 3 as well.
extern const NLX_TokenEntry NLX_AccessLevelNames[];

using NLX_PasswordType = int32_t;
inline constexpr NLX_PasswordType NLX_PASSWORD_HTTP_MD5 = 0;
inline constexpr NLX_PasswordType NLX_PASSWORD_ONVIF_HMAC_SHA1 = 1;
inline constexpr NLX_PasswordType NLX_PASSWORD_ONVIF_NORMAL = 2;
inline constexpr NLX_PasswordType NLX_PASSWORD_ONVIF_PKCS7 = 3;

// The type number of a name, or -1.
NLX_PasswordType NLX_PasswordTypeFromName(const std::wstring& name);
// The name of a type, or null.
const wchar_t* NLX_PasswordTypeName(NLX_PasswordType type);

// What a stored credential is computed from besides the user name and the
// secret: a text (a user's realm, or the label that a protected secret of
// the configuration is bound to; the operations that label their secret
// store the label here) and the GUID of the device the credential belongs
// to. One context serves users, servers, video sources and actions; every
// 8-bit text of it and of the secrets is UTF-8.
struct NLX_CredentialsContext {
    std::string text;
    NLX_Guid guid;
};

// Overwrite every character with 0, then empty the string.
void NLX_SecureClearString(std::wstring& text);
void NLX_SecureClearString(std::string& text);

// A string that holds a key, a plain password or a digest of one: wiped when
// it goes.
struct NLX_SecretBytes {
    ~NLX_SecretBytes() { NLX_SecureClearString(bytes); }
    std::string bytes;
};

// Lower-case hexadecimal MD5 of "user:realm:password" (32 characters).
NLX_Status NLX_ComputeHttpDigestHa1(const std::string& user, const std::string& realm,
                                    const std::string& password, std::string& ha1);

// 16-byte keys: the first 16 bytes of HMAC-SHA1 keyed with the user name and
// realm (or the text alone) over the 16 value bytes and "ONVIF password".
NLX_Status NLX_DeriveUserPasswordKey(const std::string& user, const std::string& realm,
                                     const uint8_t (&value)[16], std::string& key);
NLX_Status NLX_DeriveSecretKey(const std::string& text, const uint8_t (&value)[16],
                               std::string& key);

// Type-3 forms: Base64 of the vector and ciphertext.
NLX_Status NLX_EncryptUserPassword(const std::string& user, const std::string& password,
                                   const NLX_CredentialsContext& context, std::string& stored);
NLX_Status NLX_DecryptUserPassword(const std::string& user, const std::string& stored,
                                   const NLX_CredentialsContext& context, std::string& password);

// The same scheme under a key derived from a key text, for the other
// credentials a configuration keeps.
NLX_Status NLX_EncryptSecret(const std::string& plain, const std::string& keyText,
                             const uint8_t (&value)[16], std::string& stored);
NLX_Status NLX_DecryptSecret(const std::string& stored, const std::string& keyText,
                             const uint8_t (&value)[16], std::string& plain);

// A wide secret protected under the context's text and GUID: its UTF-8 form
// encrypted as above, kept as the Base64 text. Secrets stored in ASCII read
// the same, since ASCII is UTF-8.
NLX_Status NLX_ProtectText(const std::wstring& plain, const NLX_CredentialsContext& context,
                           std::wstring& stored);
// An empty stored text gives an empty secret.
NLX_Status NLX_UnprotectText(const std::wstring& stored, const NLX_CredentialsContext& context,
                             std::wstring& plain);

class NLX_User {
  public:
    using Passwords = std::map<NLX_PasswordType, std::string>;

    NLX_User() = default;
    NLX_User(const NLX_User& other) = default;
    NLX_User& operator=(const NLX_User& other);
    virtual ~NLX_User();

    // A heap copy; null when allocation fails.
    std::unique_ptr<NLX_User> Clone() const;

    // Clears the passwords and the realm: a password never outlives the name
    // it was derived from.
    NLX_Status SetUserName(const std::string& name);
    void SetAccessLevel(NLX_AccessLevel level) {
        accessLevel = level;
        modified = true;
    }
    // 201 once a realm is set. Binding the realm is no edit: the modified
    // flag stays as it was.
    NLX_Status SetRealm(const std::string& text);
    // Stores the HA1 and the type-3 form; the realm becomes the context's.
    NLX_Status SetPassword(const std::string& password, const NLX_CredentialsContext& context);
    // Replaces the passwords from "type:value, type:value" as a device lists
    // them; unknown types are skipped with an error entry.
    NLX_Status SetPasswordList(const std::wstring& text);

    const std::string& GetUserName() const { return userName; }
    const std::wstring& GetUserNameWide() const { return userNameWide; }
    const Passwords& GetPasswords() const { return passwords; }
    NLX_AccessLevel GetAccessLevel() const { return accessLevel; }
    const std::string& GetRealm() const { return realm; }
    bool IsRealmSet() const { return realmSet; }
    // Set by the name, access-level and password setters; clear after a read
    // and once the list that holds the user has written it.
    bool IsModified() const { return modified; }
    void SetModified(bool on) { modified = on; }

    // 108 (untraced) when the type is not stored.
    NLX_Status GetStoredPassword(NLX_PasswordType type, std::string& stored) const;
    // The plain password; only type 3 can give it back.
    NLX_Status GetPassword(NLX_PasswordType type, const NLX_CredentialsContext& context,
                           std::string& password) const;

    // The parent token holds the "user" start element.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent);
    NLX_Status Write(NLX_XmlWriter& writer) const;

  private:
    void ClearPasswords();
    NLX_Status ReadPassword(NLX_Token& child);

    std::string userName;
    std::wstring userNameWide;
    Passwords passwords;
    NLX_AccessLevel accessLevel = NLX_ACCESS_ADMINISTRATOR;
    std::string realm;
    bool realmSet = false;
    bool modified = false;
};
