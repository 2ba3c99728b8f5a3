#pragma once
// The rules a new password must meet (kinds of characters and length), with
// the check of a candidate and the one-line text that tells a user the rules,
// and the configuration group "passwordpolicy" that carries them.

#include <cstdint>
#include <string>

#include "deviceprops/DevicePropertiesBase.h"

// Rule bits of NLX_PasswordPolicy::flags.
inline constexpr uint32_t NLX_PASSWORD_RULE_LETTER = 0x01;
inline constexpr uint32_t NLX_PASSWORD_RULE_DIGIT = 0x02;
inline constexpr uint32_t NLX_PASSWORD_RULE_UPPER = 0x04;
inline constexpr uint32_t NLX_PASSWORD_RULE_LOWER = 0x08;
inline constexpr uint32_t NLX_PASSWORD_RULE_SPECIAL = 0x10;
inline constexpr uint32_t NLX_PASSWORD_RULE_MIN_LENGTH = 0x20;
inline constexpr uint32_t NLX_PASSWORD_RULE_MAX_LENGTH = 0x40;
inline constexpr uint32_t NLX_PASSWORD_RULES_ALL = 0x7F;

// The name the access-control group gives the default policy.
inline constexpr const wchar_t* NLX_DEFAULT_PASSWORD_POLICY_NAME = L"Default Password Policy";

class NLX_PasswordPolicy {
  public:
    virtual ~NLX_PasswordPolicy() = default;

    // A maximum other than 0 that is below the minimum. Such a maximum is
    // never taken to lift the minimum: it is ignored, the minimum holds.
    bool HasInconsistentLimits() const { return maxLength != 0 && maxLength < minLength; }

    bool IsPasswordAllowed(const std::wstring& password) const;
    std::wstring DescribeRules() const;

    // The token holds the "policy" start tag. Limits that contradict each
    // other are logged and repaired by dropping the maximum.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start);
    // The parent token's current element is "policy".
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) const;

    bool operator==(const NLX_PasswordPolicy&) const = default;

    uint32_t flags = 0;
    std::wstring specialCharacters;
    uint32_t minLength = 0;
    uint32_t maxLength = 0;  // 0 = no maximum

  private:
    bool MeetsLengthRule(const std::wstring& password) const;
};

// Flags 0x2E, at least 6 characters, the blank and every ASCII punctuation
// character as special characters.
NLX_PasswordPolicy NLX_DefaultPasswordPolicy();

class NLX_DevicePropertiesPasswordPolicy : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesPasswordPolicy() = default;
    NLX_DevicePropertiesPasswordPolicy(const NLX_DevicePropertiesPasswordPolicy& other);
    NLX_DevicePropertiesPasswordPolicy& operator=(const NLX_DevicePropertiesPasswordPolicy& other);

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    const NLX_PasswordPolicy& GetPolicy() const { return m_policy; }
    // 200 for limits that contradict each other; the policy stays as it was.
    NLX_Status SetPolicy(const NLX_PasswordPolicy& policy);
    // No restrictions and no policy of the user's; the modified flag is not
    // touched.
    void ResetPolicy() {
        m_policy = NLX_PasswordPolicy{};
        m_userSet = false;
    }
    // The default policy for a policy that neither a user nor a file set;
    // the modified flag stays as it was.
    void ApplyDefaultPolicy();
    // True once SetPolicy or a read gave the policy.
    bool IsUserSet() const { return m_userSet; }

  private:
    NLX_PasswordPolicy m_policy;
    bool m_userSet = false;
};
