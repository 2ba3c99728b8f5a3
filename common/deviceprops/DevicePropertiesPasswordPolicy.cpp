/*
 * Checks passwords against a set of rule bits, describes the rules as text and carries them
 * through the configuration XML. NLX_PasswordPolicy holds the rules and reads and writes the inner
 * policy element; NLX_DevicePropertiesPasswordPolicy wraps it with the outer element, the modified
 * flag and a mark that the policy was set. That mark decides whether ApplyDefaultPolicy may
 * replace the policy. A maximum below the minimum is refused by the setter, dropped by Read, left
 * out by Write and ignored by the check.
 */
#include "deviceprops/DevicePropertiesPasswordPolicy.h"

#include <new>
#include <vector>

#include "core/Format.h"
#include "core/Log.h"
#include "deviceprops/ValueXml.h"

namespace {

// Ids of the policy element's children as NLX_TokenPasswordPolicy numbers them; Read and Write
// must use the same ones.
enum PolicyElement : int32_t {
    kPolicy = 0,
    kFlags = 1,
    kPunct = 2,
    kMinLength = 3,
    kMaxLength = 4
};

// The three tests cover ASCII alone. An accented capital is neither a letter nor upper case here,
// and counts only if it is listed among the special characters.
bool IsUpper(wchar_t c) {
    return c >= L'A' && c <= L'Z';
}
bool IsLower(wchar_t c) {
    return c >= L'a' && c <= L'z';
}
bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Length in UTF-16 units, as the device counts it.
size_t Utf16Length(const std::wstring& text) {
    size_t length = 0;
    // Where wchar_t has 32 bits, a character from 0x10000 up needs a surrogate pair and counts as
    // 2. Where it has 16 bits, the pair is already two elements of 1 each, so the sum is the same.
    for (wchar_t c : text) length += static_cast<uint32_t>(c) >= 0x10000 ? 2 : 1;
    return length;
}

}  // namespace

NLX_PasswordPolicy NLX_DefaultPasswordPolicy() {
    NLX_PasswordPolicy policy;
    // The special-character bit is not set, so the characters collected below are recognised but
    // not demanded.
    policy.flags = NLX_PASSWORD_RULE_DIGIT | NLX_PASSWORD_RULE_UPPER | NLX_PASSWORD_RULE_LOWER |
                   NLX_PASSWORD_RULE_MIN_LENGTH;
    policy.minLength = 6;
    policy.maxLength = 0;
    // The range holds 95 characters; without the 52 letters and 10 digits, 33 remain, the blank
    // first.
    for (wchar_t c = 0x20; c <= 0x7E; ++c) {
        if (!IsUpper(c) && !IsLower(c) && !IsDigit(c))
            policy.specialCharacters.push_back(c);
    }
    return policy;
}

// The minimum is tested first and holds in any case. With a minimum of 8 and a maximum of 4, the
// maximum is ignored: 7 units fail and 10 pass. A maximum of 0 sets no upper limit.
bool NLX_PasswordPolicy::MeetsLengthRule(const std::wstring& password) const {
    const size_t length = Utf16Length(password);
    if (length < minLength)
        return false;
    return HasInconsistentLimits() || maxLength == 0 || length <= maxLength;
}

// Collects the bits of the rules that the password meets, then asks whether the required ones are
// among them. With flags 0x2E and a minimum of 6, "Abc123" meets 0x6F, which covers 0x2E. "abc123"
// meets 0x6B, lacks the upper-case bit 0x04 and is refused.
bool NLX_PasswordPolicy::IsPasswordAllowed(const std::wstring& password) const {
    uint32_t met = 0;
    for (wchar_t c : password) {
        // A cased letter also sets the plain letter bit, so a policy that asks for just a letter
        // accepts either case.
        if (IsUpper(c))
            met |= NLX_PASSWORD_RULE_LETTER | NLX_PASSWORD_RULE_UPPER;
        else if (IsLower(c))
            met |= NLX_PASSWORD_RULE_LETTER | NLX_PASSWORD_RULE_LOWER;
        else if (IsDigit(c))
            met |= NLX_PASSWORD_RULE_DIGIT;
        else if (!specialCharacters.empty() && specialCharacters.find(c) != std::wstring::npos)
            met |= NLX_PASSWORD_RULE_SPECIAL;
    }
    // Both length bits are met or missed together, so a policy with either flag is held to the
    // result of the whole length check.
    if (MeetsLengthRule(password))
        met |= NLX_PASSWORD_RULE_MIN_LENGTH | NLX_PASSWORD_RULE_MAX_LENGTH;
    // Bits outside the known rules are masked off; they could never be met and would refuse every
    // password.
    const uint32_t required = flags & NLX_PASSWORD_RULES_ALL;
    return (required & met) == required;
}

// Builds the parts in a fixed order, length first, and joins them with semicolons. The default
// policy gives "At least 6 characters; An uppercase letter; A lowercase letter; A number".
std::wstring NLX_PasswordPolicy::DescribeRules() const {
    if (flags == 0)
        return L"<No Restrictions>";
    std::vector<std::wstring> parts;
    // A maximum below the minimum is ignored, and 0 means none: neither is
    // shown as a limit.
    const uint32_t maximum = HasInconsistentLimits() ? 0 : maxLength;
    const bool min = (flags & NLX_PASSWORD_RULE_MIN_LENGTH) != 0;
    const bool max = (flags & NLX_PASSWORD_RULE_MAX_LENGTH) != 0 && maximum != 0;
    if (min && max)
        parts.push_back(NLX_Format(L"Between %u and %u characters", minLength, maximum));
    else if (min)
        parts.push_back(NLX_Format(L"At least %u characters", minLength));
    else if (max)
        parts.push_back(NLX_Format(L"At most %u characters", maximum));
    // An upper-case or lower-case rule already implies a letter, so the plain letter rule is named
    // only when neither is set.
    if ((flags & NLX_PASSWORD_RULE_LETTER) != 0 &&
        (flags & (NLX_PASSWORD_RULE_UPPER | NLX_PASSWORD_RULE_LOWER)) == 0)
        parts.push_back(L"A letter");
    if ((flags & NLX_PASSWORD_RULE_UPPER) != 0)
        parts.push_back(L"An uppercase letter");
    if ((flags & NLX_PASSWORD_RULE_LOWER) != 0)
        parts.push_back(L"A lowercase letter");
    if ((flags & NLX_PASSWORD_RULE_DIGIT) != 0)
        parts.push_back(L"A number");
    if ((flags & NLX_PASSWORD_RULE_SPECIAL) != 0 && !specialCharacters.empty())
        parts.push_back(L"A special character (" + specialCharacters + L")");
    std::wstring text;
    for (const std::wstring& part : parts) {
        if (!text.empty())
            text += L"; ";
        text += part;
    }
    return text;
}

// The parent token writes the policy start tag, and the local token writes the children and the
// end tag. The caller must therefore close just its own outer element.
NLX_Status NLX_PasswordPolicy::Write(NLX_XmlWriter& writer, NLX_Token& parent) const {
    parent.SetWriter(&writer);
    NLX_Status status = parent.WriteStartElement();
    NLX_TokenPasswordPolicy token;
    token.SetWriter(&writer);
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementUInt(kFlags, flags, NLX_TOKEN_UINT_DECIMAL));
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(
            token.SetElementList(kPunct, {specialCharacters}, NLX_TOKEN_LIST_QUOTED));
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(
            token.SetElementUInt(kMinLength, minLength, NLX_TOKEN_UINT_DECIMAL));
    // A contradictory maximum is left out, so what is written holds the minimum alone. A maximum
    // of 0 is consistent and is written as 0.
    if (status == NLX_STATUS_OK && !HasInconsistentLimits())
        status = NLX_WriteValueElement(
            token.SetElementUInt(kMaxLength, maxLength, NLX_TOKEN_UINT_DECIMAL));
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_PasswordPolicy::Read(NLX_XmlReader& reader, NLX_Token& start) {
    NLX_TokenPasswordPolicy token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        NLX_Status s = NLX_STATUS_OK;
        switch (child.Id()) {
            case kFlags:
                s = child.GetTextUInt(flags);
                break;
            case kMinLength:
                s = child.GetTextUInt(minLength);
                break;
            case kMaxLength:
                s = child.GetTextUInt(maxLength);
                break;
            case kPunct: {
                std::vector<std::wstring> items;
                child.GetTextList(items, NLX_TOKEN_LIST_QUOTED);
                // An empty list has no front(), so it is turned into an empty string first.
                specialCharacters = items.empty() ? std::wstring() : items.front();
                break;
            }
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        if (s != NLX_STATUS_OK)
            return NLX_FAIL(s);
        return child.ReadEndElement(reader);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The limits can be compared only now, since the children may come in either order. The log
    // call comes before the repair so that it shows the values as read.
    if (HasInconsistentLimits()) {
        // Read as "no minimum" these limits would let any password through:
        // keep the minimum and drop the maximum.
        NLX_LOG(NLX_LOG_ERROR, L"PasswordPolicy - Invalid length limits %u/%u", minLength,
                maxLength);
        maxLength = 0;
    }
    return NLX_STATUS_OK;
}

// ---- NLX_DevicePropertiesPasswordPolicy

NLX_DevicePropertiesPasswordPolicy::NLX_DevicePropertiesPasswordPolicy(
    const NLX_DevicePropertiesPasswordPolicy& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

NLX_DevicePropertiesPasswordPolicy& NLX_DevicePropertiesPasswordPolicy::operator=(
    const NLX_DevicePropertiesPasswordPolicy& other) {
    // The copy constructor also goes through this operator, so the base's assignment decides what
    // a copy or a clone takes over from the base.
    NLX_DevicePropertiesBase::operator=(other);
    m_policy = other.m_policy;
    m_userSet = other.m_userSet;
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesPasswordPolicy::Clone() const {
    // If the object cannot be allocated, the result is null rather than an exception.
    return new (std::nothrow) NLX_DevicePropertiesPasswordPolicy(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesPasswordPolicy::GetDefaultIdAndNamePrefixes()
    const {
    return {L"PasswordPolicy", L"Password Policy"};
}

NLX_Status NLX_DevicePropertiesPasswordPolicy::SetPolicy(const NLX_PasswordPolicy& policy) {
    // The check comes before any change, so a refused policy leaves the old one, the user mark and
    // the modified flag alone.
    if (policy.HasInconsistentLimits())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_policy = policy;
    m_userSet = true;
    SetModified(true);
    return NLX_STATUS_OK;
}

void NLX_DevicePropertiesPasswordPolicy::ApplyDefaultPolicy() {
    if (m_userSet)
        return;
    m_policy = NLX_DefaultPasswordPolicy();
    if (GetName() != NLX_DEFAULT_PASSWORD_POLICY_NAME) {
        // Filling in a default is not an edit, so the flag is saved and put back around SetName,
        // which may change it.
        const bool modified = IsModified(false);
        SetName(NLX_DEFAULT_PASSWORD_POLICY_NAME);
        SetModified(modified);
    }
}

NLX_Status NLX_DevicePropertiesPasswordPolicy::Write(NLX_XmlWriter& writer) {
    NLX_TokenPasswordPolicyProperties token;
    NLX_Status status =
        WriteElement(token, NLX_TokenPasswordPolicyPropertiesId::passwordpolicy, writer);
    if (status == NLX_STATUS_OK) {
        // Selects the policy element as the token's current one; m_policy.Write relies on this
        // when it writes the start tag through the token.
        token.SetElement(NLX_TokenPasswordPolicyPropertiesId::policy);
        status = m_policy.Write(writer, token);
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesPasswordPolicy::Read(NLX_XmlReader& reader, NLX_Token& start) {
    ReadAttributes(start);
    NLX_TokenPasswordPolicyProperties token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        if (child.Id() != NLX_TokenPasswordPolicyPropertiesId::policy)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        return m_policy.Read(reader, child);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Reached only after a complete read. From here on ApplyDefaultPolicy leaves the policy alone
    // until ResetPolicy clears the mark.
    m_userSet = true;
    SetModified(false);
    return NLX_STATUS_OK;
}
