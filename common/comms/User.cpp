/*
 * Keeps a user's password as derived forms and encrypts other configuration secrets under keys
 * computed from a text and a device GUID. Encryption runs from the key derivation through AES to
 * Base64, and decryption takes the same path backwards, so both sides need the same text and GUID.
 * NLX_User holds the forms in a map by type, filled by SetPassword, from a device's list or from
 * XML. The forms depend on the user name, so a name change drops them, and Read needs the name
 * ahead of the passwords.
 */
#include "comms/User.h"

#include <mbedtls/platform_util.h>

#include <new>

#include "comms/Aes.h"
#include "comms/HttpAuth.h"
#include "comms/HttpHeader.h"
#include "comms/Sha1.h"
#include "core/Base64.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "xml/TokenTables.h"

// Read turns the text of a level into its number with this table and Write turns the number back
// into text. The null entry ends the table, as the array is passed without a size.
const NLX_TokenEntry NLX_AccessLevelNames[] = {
    {L"anonymous", NLX_ACCESS_ANONYMOUS, nullptr},
    {L"user", NLX_ACCESS_USER, nullptr},
    {L"operator", NLX_ACCESS_OPERATOR, nullptr},
    {L"administrator", NLX_ACCESS_ADMINISTRATOR, nullptr},
    {L"adminstrator", NLX_ACCESS_ADMINISTRATOR, nullptr},  // older files
    {nullptr, -1, nullptr},
};

namespace {

// The index of a name is its NLX_PASSWORD_ value, so the order here must follow those constants
// and kPasswordTypeCount must match the number of names.
const wchar_t* const kPasswordTypeNames[] = {L"http-md5", L"onvif-hmac-sha1", L"onvif-normal",
                                             L"onvif-pkcs7"};
constexpr int32_t kPasswordTypeCount = 4;

// Separators of a device's password list: "type:value, type:value".
class PasswordListParser : public NLX_NameValueListParser {
  public:
    PasswordListParser() : NLX_NameValueListParser(L',', L':', false, L' ') {}
    // The pairs hold password values, and freeing a string leaves its characters in memory, so
    // each value is overwritten first.
    ~PasswordListParser() {
        for (NLX_NameValuePair& pair : pairs) NLX_SecureClearString(pair.value);
    }
};

// These bytes go into every derived key; any change to them makes the stored secrets
// undecryptable.
constexpr char kDerivationText[] = "ONVIF password";  // 14 bytes, no terminator

// The caller's text is the HMAC key; the message is the 16 value bytes followed by the 14 bytes of
// kDerivationText, 30 in all. SHA-1 gives 20 bytes, of which the first 16 become the AES-128 key.
// When the HMAC fails, key keeps its old content.
NLX_Status DeriveKey(const std::string& hmacKey, const uint8_t (&value)[16], std::string& key) {
    uint8_t message[16 + sizeof(kDerivationText) - 1];
    std::copy(value, value + 16, message);
    std::copy(kDerivationText, kDerivationText + sizeof(kDerivationText) - 1, message + 16);
    uint8_t digest[NLX_SHA1_DIGEST_SIZE];
    NLX_Status status =
        NLX_HmacSha1(message, sizeof(message), reinterpret_cast<const uint8_t*>(hmacKey.data()),
                     hmacKey.size(), digest, sizeof(digest));
    if (status == 0)
        key.assign(reinterpret_cast<const char*>(digest), 16);
    // A plain memset on a buffer that is about to go out of scope may be optimised away; this call
    // is not.
    mbedtls_platform_zeroize(digest, sizeof(digest));
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status EncryptUnder(const std::string& key, const std::string& plain, std::string& stored) {
    std::string cipher;
    NLX_Status status = NLX_AesEncrypt(plain, key, cipher);
    if (status != 0)
        return NLX_FAIL(status);
    status =
        NLX_Base64Encode(reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size(), stored);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Mirror of EncryptUnder: the Base64 comes off first, then AES is undone. A text that does not
// decode fails before the key is used.
NLX_Status DecryptUnder(const std::string& key, const std::string& stored, std::string& plain) {
    std::string cipher;
    NLX_Status status = NLX_Base64Decode(stored, cipher);
    if (status != 0)
        return NLX_FAIL(status);
    status = NLX_AesDecrypt(cipher, key, plain);
    return status == 0 ? 0 : NLX_FAIL(status);
}

}  // namespace

// Compares the whole name including its case, so L"HTTP-MD5" gives -1.
NLX_PasswordType NLX_PasswordTypeFromName(const std::wstring& name) {
    for (int32_t type = 0; type < kPasswordTypeCount; ++type) {
        if (name == kPasswordTypeNames[type])
            return type;
    }
    return -1;
}

// The range check comes before the index, so a type outside 0 to 3 gives null, which Write turns
// into an error.
const wchar_t* NLX_PasswordTypeName(NLX_PasswordType type) {
    return type >= 0 && type < kPasswordTypeCount ? kPasswordTypeNames[type] : nullptr;
}

// The characters are zeroed before clear(), which only resets the length and would leave them in
// the buffer. The count is in bytes: 8 characters of a 4-byte wchar_t are 32 bytes.
void NLX_SecureClearString(std::wstring& text) {
    mbedtls_platform_zeroize(text.data(), text.size() * sizeof(wchar_t));
    text.clear();
}

void NLX_SecureClearString(std::string& text) {
    mbedtls_platform_zeroize(text.data(), text.size());
    text.clear();
}

NLX_Status NLX_ComputeHttpDigestHa1(const std::string& user, const std::string& realm,
                                    const std::string& password, std::string& ha1) {
    NLX_SecretBytes joined;
    // Reserving the full length keeps append from reallocating, which would free a buffer with
    // part of the password unwiped. The 2 is for the colons: "ann", "dev" and "pw" need 3 + 3 + 2
    // + 2 = 10 characters for "ann:dev:pw".
    joined.bytes.reserve(user.size() + realm.size() + password.size() + 2);
    joined.bytes.append(user).append(":").append(realm).append(":").append(password);
    NLX_Status status = NLX_HttpDigestHash(L"MD5", joined.bytes, ha1);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// User and realm are joined with nothing between them: "ann" and "dev" key the HMAC with "anndev".
// A separator would change every key, and passwords already stored would no longer decrypt.
NLX_Status NLX_DeriveUserPasswordKey(const std::string& user, const std::string& realm,
                                     const uint8_t (&value)[16], std::string& key) {
    NLX_Status status = DeriveKey(user + realm, value, key);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_DeriveSecretKey(const std::string& text, const uint8_t (&value)[16],
                               std::string& key) {
    NLX_Status status = DeriveKey(text, value, key);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// The key depends on the user name, context.text and the GUID, so the result can be decrypted only
// with the same three.
NLX_Status NLX_EncryptUserPassword(const std::string& user, const std::string& password,
                                   const NLX_CredentialsContext& context, std::string& stored) {
    NLX_SecretBytes key;
    uint8_t value[16];
    context.guid.GetBytes(value);
    NLX_Status status = NLX_DeriveUserPasswordKey(user, context.text, value, key.bytes);
    if (status == 0)
        status = EncryptUnder(key.bytes, password, stored);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_DecryptUserPassword(const std::string& user, const std::string& stored,
                                   const NLX_CredentialsContext& context, std::string& password) {
    NLX_SecretBytes key;
    uint8_t value[16];
    context.guid.GetBytes(value);
    NLX_Status status = NLX_DeriveUserPasswordKey(user, context.text, value, key.bytes);
    if (status == 0)
        status = DecryptUnder(key.bytes, stored, password);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Differs from NLX_EncryptUserPassword only in the key: the key text alone keys the HMAC, and the
// caller supplies the 16 value bytes itself.
NLX_Status NLX_EncryptSecret(const std::string& plain, const std::string& keyText,
                             const uint8_t (&value)[16], std::string& stored) {
    NLX_SecretBytes key;
    NLX_Status status = NLX_DeriveSecretKey(keyText, value, key.bytes);
    if (status == 0)
        status = EncryptUnder(key.bytes, plain, stored);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_DecryptSecret(const std::string& stored, const std::string& keyText,
                             const uint8_t (&value)[16], std::string& plain) {
    NLX_SecretBytes key;
    NLX_Status status = NLX_DeriveSecretKey(keyText, value, key.bytes);
    if (status == 0)
        status = DecryptUnder(key.bytes, stored, plain);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Only the UTF-8 copy of the secret needs wiping, which its NLX_SecretBytes does on return; the
// Base64 text in cipher is already encrypted. Each step runs only if the one before it succeeded.
NLX_Status NLX_ProtectText(const std::wstring& plain, const NLX_CredentialsContext& context,
                           std::wstring& stored) {
    NLX_SecretBytes narrow;
    std::string cipher;
    uint8_t value[16];
    context.guid.GetBytes(value);
    NLX_Status status = NLX_WideToUtf8(plain, narrow.bytes);
    if (status == 0)
        status = NLX_EncryptSecret(narrow.bytes, context.text, value, cipher);
    if (status == 0)
        status = NLX_AsciiToWide(cipher, stored, NLX_CONVERT_FAIL);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_UnprotectText(const std::wstring& stored, const NLX_CredentialsContext& context,
                             std::wstring& plain) {
    // The output is wiped before stored is read, so the two must not be the same string.
    NLX_SecureClearString(plain);
    if (stored.empty())
        return 0;
    std::string cipher;
    NLX_SecretBytes narrow;
    uint8_t value[16];
    context.guid.GetBytes(value);
    // NLX_CONVERT_FAIL rejects a stored text with a non-ASCII character here, before any key is
    // derived.
    NLX_Status status = NLX_WideToAscii(stored, cipher, NLX_CONVERT_FAIL);
    if (status == 0)
        status = NLX_DecryptSecret(cipher, context.text, value, narrow.bytes);
    if (status == 0)
        status = NLX_Utf8ToWide(narrow.bytes, plain, NLX_CONVERT_FAIL);
    if (status != 0) {
        // A failed conversion may have left part of the secret in the output.
        NLX_SecureClearString(plain);
        return NLX_FAIL(status);
    }
    return 0;
}

// ---- NLX_User

NLX_User& NLX_User::operator=(const NLX_User& other) {
    // Without this check a self-assignment would wipe the very passwords it is about to copy.
    if (this == &other)
        return *this;
    // Assigning the map would release the old strings without overwriting them, so they are wiped
    // first.
    ClearPasswords();
    userName = other.userName;
    userNameWide = other.userNameWide;
    passwords = other.passwords;
    accessLevel = other.accessLevel;
    realm = other.realm;
    realmSet = other.realmSet;
    modified = other.modified;
    return *this;
}

NLX_User::~NLX_User() {
    ClearPasswords();
}

std::unique_ptr<NLX_User> NLX_User::Clone() const {
    return std::unique_ptr<NLX_User>(new (std::nothrow) NLX_User(*this));
}

// The values are overwritten while the map still owns them. Code that drops passwords should go
// through here rather than call passwords.clear() directly.
void NLX_User::ClearPasswords() {
    for (auto& entry : passwords) NLX_SecureClearString(entry.second);
    passwords.clear();
}

// The stored forms contain the old name, as part of the HA1 text or of the encryption key, so they
// cannot carry over. Dropping the realm also lets SetRealm succeed again; the access level stays.
NLX_Status NLX_User::SetUserName(const std::string& name) {
    userName = name;
    userNameWide.clear();
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        userNameWide += byte < 0x80 ? static_cast<wchar_t>(byte) : L'?';
    }
    ClearPasswords();
    realm.clear();
    realmSet = false;
    modified = true;
    return 0;
}

// Takes effect once; only SetUserName and Read reset realmSet. SetPassword does not come through
// here and may replace a realm that is already set.
NLX_Status NLX_User::SetRealm(const std::string& text) {
    if (realmSet)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    realm = text;
    realmSet = true;
    return 0;
}

// The user name must be set first, as both forms are computed from it and a later SetUserName
// discards them.
NLX_Status NLX_User::SetPassword(const std::string& password,
                                 const NLX_CredentialsContext& context) {
    ClearPasswords();
    realm.clear();
    std::string ha1;
    NLX_Status status = NLX_ComputeHttpDigestHa1(userName, context.text, password, ha1);
    if (status != 0)
        return NLX_FAIL(status);
    passwords[NLX_PASSWORD_HTTP_MD5] = std::move(ha1);
    std::string encrypted;
    status = NLX_EncryptUserPassword(userName, password, context, encrypted);
    if (status != 0)
        return NLX_FAIL(status);
    passwords[NLX_PASSWORD_ONVIF_PKCS7] = std::move(encrypted);
    // Both forms were computed with context.text, so the realm has to be that same text for the
    // HA1 to match it.
    realm = context.text;
    realmSet = true;
    modified = true;
    return 0;
}

// The old forms go before the text is parsed, so a text that does not parse leaves the user
// without passwords. The realm is not touched, and the modified flag is set only on success.
NLX_Status NLX_User::SetPasswordList(const std::wstring& text) {
    ClearPasswords();
    PasswordListParser list;
    NLX_Status status = list.Parse(text);
    if (status != 0)
        return NLX_FAIL(status);
    for (const NLX_NameValuePair& pair : list.pairs) {
        NLX_PasswordType type = NLX_PasswordTypeFromName(pair.name);
        if (type < 0) {
            // A piece without a value may be a bare password: never logged.
            NLX_LOG(NLX_LOG_ERROR, L"Auth - Skipping invalid password type '%S'",
                    pair.value.empty() ? std::wstring(L"*****") : pair.name);
            continue;
        }
        NLX_SecretBytes value;
        status = NLX_WideToAscii(pair.value, value.bytes, NLX_CONVERT_REPLACE);
        // a "?" in place of a character would store a wrong password
        if (status != 0)
            return NLX_FAIL(status);
        // When a type is listed twice the first value stays, since try_emplace leaves an existing
        // entry alone.
        passwords.try_emplace(type, value.bytes);
    }
    modified = true;
    return 0;
}

NLX_Status NLX_User::GetStoredPassword(NLX_PasswordType type, std::string& stored) const {
    stored.clear();
    auto found = passwords.find(type);
    // Returned without NLX_FAIL, so a caller can probe for a type without tracing an error.
    if (found == passwords.end())
        return NLX_STATUS_NOT_FOUND;
    stored = found->second;
    return 0;
}

// Decrypts with context.text and not with the realm member, so the caller must pass the text and
// GUID that SetPassword was given. Whatever goes wrong in decryption is reported as
// NLX_STATUS_OPERATION_FAILED.
NLX_Status NLX_User::GetPassword(NLX_PasswordType type, const NLX_CredentialsContext& context,
                                 std::string& password) const {
    NLX_SecureClearString(password);
    auto found = passwords.find(type);
    if (found == passwords.end())
        return NLX_FAIL(NLX_STATUS_NOT_FOUND);
    // Checked after the lookup: type 0 gives NLX_STATUS_NOT_FOUND when it is absent and
    // NLX_STATUS_INVALID_PARAMETER when it is stored, because an HA1 is a hash and cannot be
    // turned back.
    if (type != NLX_PASSWORD_ONVIF_PKCS7)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (NLX_DecryptUserPassword(userName, found->second, context, password) != 0) {
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return 0;
}

// ---- XML

NLX_Status NLX_User::ReadPassword(NLX_Token& child) {
    NLX_TokenUserPassword names;
    std::wstring typeName =
        child.GetAttributeNs(names.GetNameById(NLX_TokenUserPasswordId::type), nullptr);
    NLX_PasswordType type = NLX_PasswordTypeFromName(typeName);
    // An unknown type name fails the whole read here, whereas SetPasswordList skips it and goes
    // on.
    if (type < 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Auth - Invalid password type '%S'", typeName);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    if (type >= kPasswordTypeCount) {
        NLX_LOG(NLX_LOG_ERROR, L"Auth - Unknown password type %d ('%S')", type, typeName);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    std::string stored;
    // stored forms are ASCII; anything else cannot match and stays as "?"
    NLX_WideToAscii(child.Text(), stored, NLX_CONVERT_REPLACE);
    // Of two password elements with the same type, the first one read stays.
    passwords.try_emplace(type, std::move(stored));
    return 0;
}

// The lambda runs for the child elements of the user and picks the member by token id. An error it
// returns, such as the one for an unexpected element, becomes the result of the read.
NLX_Status NLX_User::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    ClearPasswords();
    realm.clear();
    realmSet = false;
    modified = false;
    NLX_TokenUser child;
    return NLX_ReadChildElements(reader, parent, child, [&]() -> NLX_Status {
        std::string ascii;
        switch (child.Id()) {
            case NLX_TokenUserId::username:
                NLX_WideToAscii(child.Text(), ascii, NLX_CONVERT_REPLACE);
                userName = ascii;
                NLX_AsciiToWide(ascii, userNameWide, NLX_CONVERT_REPLACE);
                // Passwords read ahead of the name are dropped here, so the username element has
                // to come first, as Write puts it.
                ClearPasswords();
                break;
            case NLX_TokenUserId::password:
                if (NLX_Status status = ReadPassword(child); status != 0)
                    return NLX_FAIL(status);
                break;
            case NLX_TokenUserId::accesslevel:
                accessLevel = child.GetTextEnum(NLX_AccessLevelNames);
                // A level that is not in the table does not fail the read; the user gets the
                // lowest level instead.
                if (accessLevel < 0) {
                    NLX_LOG(NLX_LOG_ERROR,
                            L"Auth - Unknown user access level '%S'; setting user to anonymous",
                            child.Text());
                    accessLevel = NLX_ACCESS_ANONYMOUS;
                }
                break;
            case NLX_TokenUserId::authrealm:
                NLX_WideToAscii(child.Text(), realm, NLX_CONVERT_REPLACE);
                // Set even for an empty element, so an empty realm stays distinct from no realm at
                // all.
                realmSet = true;
                break;
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        return child.ReadEndElement(reader);
    });
}

// Emits the name before the passwords, because Read clears the passwords when it meets the name.
// The first failure stops the writing and leaves the user element without its end. The modified
// flag is left for the caller to clear.
NLX_Status NLX_User::Write(NLX_XmlWriter& writer) const {
    NLX_TokenUser t;
    NLX_TokenUserPassword names;
    t.SetWriter(&writer);
    NLX_Status status = t.SetElement(NLX_TokenUserId::user).WriteStartElement();
    if (status == 0)
        status = t.SetElementAscii(NLX_TokenUserId::username, userName.c_str()).WriteElement();
    if (status == 0) {
        status = t.SetElementEnum(NLX_TokenUserId::accesslevel, accessLevel, NLX_AccessLevelNames)
                     .WriteElement();
    }
    // Tests the flag and not the text, so a realm that was set to an empty string is still
    // written.
    if (status == 0 && realmSet) {
        status = t.SetElementAscii(NLX_TokenUserId::authrealm, realm.c_str()).WriteElement();
    }
    // The map is ordered by type, so type 0 comes before type 3 whatever the order in which they
    // were stored.
    for (auto it = passwords.begin(); status == 0 && it != passwords.end(); ++it) {
        const wchar_t* typeName = NLX_PasswordTypeName(it->first);
        if (typeName == nullptr) {
            NLX_LOG(NLX_LOG_ERROR, L"Auth - Invalid password type %d", it->first);
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        }
        // The type attribute belongs to the element prepared here, so it is added before
        // WriteElement sends the element out.
        t.SetElementAscii(NLX_TokenUserId::password, it->second.c_str());
        status =
            t.AddAttributeText(names.GetNameById(NLX_TokenUserPasswordId::type), nullptr, typeName);
        if (status == 0)
            status = t.WriteElement();
    }
    if (status == 0)
        status = t.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}
