/*
 * Checks the password policy value and the group that stores it. The policy part tests that the
 * rule text of DescribeRules and the decision of IsPasswordAllowed follow from the same flags and
 * limits. The group part sends a policy through SetPolicy, WriteGroup and ReadGroup and watches
 * the modified flag. Contradictory length limits are treated differently on the two ways in:
 * SetPolicy refuses them, while a read repairs and logs them.
 */
#include "deviceprops/DevicePropertiesPasswordPolicy.h"

#include <gtest/gtest.h>

#include "CompactXml.h"
#include "GroupTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadGroup;
using nlx_test::WriteGroup;

class PasswordPolicyTest : public nlx_test::LogTest {};

// Builds a policy field by field. Limits left at 0 and an empty character set let a test look at
// the effect of the flags alone.
NLX_PasswordPolicy Policy(uint32_t flags, uint32_t minLength = 0, uint32_t maxLength = 0,
                          const std::wstring& special = L"") {
    NLX_PasswordPolicy policy;
    policy.flags = flags;
    policy.minLength = minLength;
    policy.maxLength = maxLength;
    policy.specialCharacters = special;
    return policy;
}

TEST_F(PasswordPolicyTest, DefaultPolicyChecksAndDescribesItself) {
    const NLX_PasswordPolicy policy = NLX_DefaultPasswordPolicy();
    // 0x2E is 0x20 + 0x08 + 0x04 + 0x02, one bit for each of the four rules in the description
    // below. The special characters are filled in although the bit that demands one, 0x10, is
    // clear.
    EXPECT_EQ(policy.flags, 0x2Eu);
    EXPECT_EQ(policy.specialCharacters, L" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
    EXPECT_EQ(policy.DescribeRules(),
              L"At least 6 characters; An uppercase letter; A lowercase letter; A number");
    // "Abcde1" has exactly the six characters required and meets each rule. Each refused text
    // breaks one rule only: "Abcd1" has five characters, "Abcdef" no number and "abcde1" no
    // uppercase letter.
    EXPECT_TRUE(policy.IsPasswordAllowed(L"Abcde1"));
    EXPECT_FALSE(policy.IsPasswordAllowed(L"Abcd1"));
    EXPECT_FALSE(policy.IsPasswordAllowed(L"Abcdef"));
    EXPECT_FALSE(policy.IsPasswordAllowed(L"abcde1"));
}

TEST_F(PasswordPolicyTest, RulesOfSingleFlags) {
    struct Case {
        NLX_PasswordPolicy policy;
        std::wstring text;
        const wchar_t* allowed;
        const wchar_t* refused;  // null: nothing is refused
    };
    const std::wstring special = NLX_DefaultPasswordPolicy().specialCharacters;
    // Flags combine, and the description merges what belongs together. 0x05 holds the bits 0x01
    // and 0x04, but only the stricter uppercase rule is named. 0x60 holds 0x20 for the minimum and
    // 0x40 for the maximum, which become one "Between" phrase. Both limits are inclusive: "abcd"
    // passes for 2 to 4, and "abcde" does not.
    const Case cases[] = {
        {Policy(0), L"<No Restrictions>", L"", nullptr},
        {Policy(0x01), L"A letter", L"1x", L"123"},
        {Policy(0x05), L"An uppercase letter", L"X", L"x"},
        {Policy(0x10), L"", L"", L"!"},  // no special characters: nothing passes
        {Policy(0x10, 0, 0, special), L"A special character (" + special + L")", L"~", L"a"},
        {Policy(0x20, 3), L"At least 3 characters", L"\u00e9\u00e9\u00e9", L"ab"},
        {Policy(0x60, 2, 4), L"Between 2 and 4 characters", L"abcd", L"abcde"},
        {Policy(0x40, 0, 4), L"At most 4 characters", L"", L"abcde"},
        // 0 is no maximum, never "between 2 and 0"
        {Policy(0x60, 2, 0), L"At least 2 characters", L"abcdefgh", L"a"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the checks in the loop are the same for each
        // row.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.policy.DescribeRules(), c.text);
        if (c.policy.flags != 0x10) {
            EXPECT_TRUE(c.policy.IsPasswordAllowed(c.allowed));
        }
        if (c.refused) {
            EXPECT_FALSE(c.policy.IsPasswordAllowed(c.refused));
        }
    }
    // characters beyond the BMP count two units, as the device counts them
    EXPECT_TRUE(Policy(0x20, 2).IsPasswordAllowed(L"\U0001F600"));
}

TEST_F(PasswordPolicyTest, InconsistentLimitsNeverLiftTheMinimum) {
    // Both limits are switched on, but the minimum of 8 is above the maximum of 4. The maximum is
    // then ignored: 3 characters are refused, 11 are allowed, and the description names the
    // minimum alone.
    const NLX_PasswordPolicy policy = Policy(0x60, 8, 4);
    EXPECT_FALSE(policy.IsPasswordAllowed(L"abc"));
    EXPECT_TRUE(policy.IsPasswordAllowed(L"abcdefghijk"));
    EXPECT_EQ(policy.DescribeRules(), L"At least 8 characters");

    log.ExpectErrors();
    NLX_DevicePropertiesPasswordPolicy group;
    // The setter rejects the policy as a whole, so the group keeps its empty policy and does not
    // count as modified.
    EXPECT_EQ(group.SetPolicy(policy), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(group.GetPolicy(), NLX_PasswordPolicy{});
    EXPECT_FALSE(group.IsModified(false));

    // read from a file: logged with minimum and maximum, the maximum dropped
    ASSERT_EQ(ReadGroup<NLX_TokenPasswordPolicyProperties>(
                  group,
                  "<passwordpolicy><policy><flags>0x20</flags><minlen>8</minlen>"
                  "<maxlen>4</maxlen></policy></passwordpolicy>"),
              0);
    EXPECT_TRUE(log.Contains(L"PasswordPolicy - Invalid length limits 8/4"));
    // The flags in the text switch on the minimum only, yet the pair 8/4 is still checked. The
    // maximum is set to 0, which means none, while flags and minimum stay as read.
    EXPECT_EQ(group.GetPolicy().flags, 0x20u);
    EXPECT_EQ(group.GetPolicy().minLength, 8u);
    EXPECT_EQ(group.GetPolicy().maxLength, 0u);
    EXPECT_FALSE(group.GetPolicy().IsPasswordAllowed(L"short"));
}

TEST_F(PasswordPolicyTest, GroupRoundTrip) {
    NLX_DevicePropertiesPasswordPolicy group;
    group.SetName(L"Default Password Policy");
    NLX_PasswordPolicy policy = NLX_DefaultPasswordPolicy();
    // Adds the bits for a special character and for a maximum: 0x2E with 0x50 is 0x7E, the 126
    // expected in the written text.
    policy.flags |= 0x50;
    policy.maxLength = 12;
    ASSERT_EQ(group.SetPolicy(policy), 0);
    EXPECT_TRUE(group.IsModified(false));
    // Starts at a value that is no success, so the check for 0 proves that WriteGroup has set it.
    NLX_Status status = -1;
    const std::string text = nlx_test::CompactXml(WriteGroup(group, &status));
    ASSERT_EQ(status, 0);
    // Writing the group clears the flag that SetPolicy has set.
    EXPECT_FALSE(group.IsModified(false));
    // The special characters are written as a quoted string: a quote opens it, and the quote among
    // the characters gets a backslash. Each quote then becomes an XML entity. The leading blank of
    // the set is kept this way.
    EXPECT_NE(text.find("<passwordpolicy name=\"Default Password Policy\"><policy>"
                        "<flags>126</flags><punct>&quot; !\\&quot;#"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<minlen>6</minlen><maxlen>12</maxlen></policy></passwordpolicy>"),
              std::string::npos)
        << text;

    NLX_DevicePropertiesPasswordPolicy back;
    // The text has no id, so this one must be gone after the read; attributes that are missing are
    // cleared, not left as they were.
    back.SetId(L"x");
    ASSERT_EQ(ReadGroup<NLX_TokenPasswordPolicyProperties>(back, text), 0);
    EXPECT_EQ(back.GetPolicy(), policy);
    EXPECT_EQ(back.GetName(), L"Default Password Policy");
    EXPECT_EQ(back.GetId(), L"");
    EXPECT_FALSE(back.IsModified(false));

    std::unique_ptr<NLX_DevicePropertiesBase> clone(back.Clone());
    EXPECT_EQ(static_cast<NLX_DevicePropertiesPasswordPolicy&>(*clone).GetPolicy(), policy);
    // Reset leads to the empty policy without rules, not to the default policy with its four
    // rules.
    back.ResetPolicy();
    EXPECT_EQ(back.GetPolicy(), NLX_PasswordPolicy{});
}

// Each text is wrong at one place: an unknown element in the policy, a policy element directly
// under the group, and a policy nested in a policy. All three end in the same format error.
TEST_F(PasswordPolicyTest, UnknownElementsFail) {
    log.ExpectErrors();
    NLX_DevicePropertiesPasswordPolicy group;
    EXPECT_EQ(ReadGroup<NLX_TokenPasswordPolicyProperties>(
                  group, "<passwordpolicy><policy><size>1</size></policy></passwordpolicy>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadGroup<NLX_TokenPasswordPolicyProperties>(
                  group, "<passwordpolicy><flags>1</flags></passwordpolicy>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadGroup<NLX_TokenPasswordPolicyProperties>(
                  group, "<passwordpolicy><policy><policy/></policy></passwordpolicy>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

}  // namespace
