#include "comms/User.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Base64.h"
#include "support/LogCapture.h"
#include "xml/TokenTables.h"

namespace {

using UserTest = nlx_test::LogTest;

NLX_CredentialsContext Context(const char* realm, uint8_t fill) {
    uint8_t value[16];
    for (size_t i = 0; i < sizeof value; ++i) value[i] = static_cast<uint8_t>(fill + i);
    return NLX_CredentialsContext{realm, NLX_Guid::FromBytes(value)};
}

std::string WriteUser(const NLX_User& user) {
    NLX_XmlWriter w;
    std::string out;
    EXPECT_EQ(w.Open(&out, NLX_XML_FORM_BARE, L""), 0);
    EXPECT_EQ(user.Write(w), 0);
    EXPECT_EQ(w.Close(), 0);
    return out;
}

NLX_Status ReadUser(const std::string& data, NLX_User& user) {
    NLX_XmlReader r;
    EXPECT_EQ(r.Open(data, NLX_XML_FORM_STANDARD), 0);
    NLX_TokenUsers parent;
    EXPECT_EQ(parent.ReadNext(r), 0);
    return user.Read(r, parent);
}

TEST_F(UserTest, NewUserIsAnAdministratorWithoutPasswords) {
    NLX_User user;
    ASSERT_EQ(user.SetUserName("admin"), 0);
    EXPECT_EQ(WriteUser(user),
              "<user>\r\n"
              "   <username>admin</username>\r\n"
              "   <accesslevel>administrator</accesslevel>\r\n"
              "</user>\r\n");
    EXPECT_EQ(user.GetUserNameWide(), L"admin");
    NLX_User odd;
    odd.SetUserName("j\xF6rg");
    EXPECT_EQ(odd.GetUserNameWide(), L"j?rg");
}

TEST_F(UserTest, SetPasswordStoresDigestAndRecoverableForm) {
    log.ExpectErrors();  // the failing look-ups below are traced
    NLX_User user;
    user.SetUserName("admin");
    NLX_CredentialsContext context = Context("camera", 1);
    ASSERT_EQ(user.SetPassword("secret", context), 0);
    std::string stored;
    ASSERT_EQ(user.GetStoredPassword(NLX_PASSWORD_HTTP_MD5, stored), 0);
    EXPECT_EQ(stored, "72824d40fd91988f34136479bb7c85ff");
    EXPECT_EQ(user.GetRealm(), "camera");
    EXPECT_TRUE(user.IsRealmSet());
    ASSERT_EQ(user.GetStoredPassword(NLX_PASSWORD_ONVIF_PKCS7, stored), 0);
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    std::string bytes;
    ASSERT_EQ(NLX_Base64Decode(stored, bytes), 0);
    EXPECT_EQ(bytes.size(), 32u) << "vector and one block";

    std::string plain;
    ASSERT_EQ(user.GetPassword(NLX_PASSWORD_ONVIF_PKCS7, context, plain), 0);
    EXPECT_EQ(plain, "secret");
    NLX_Status other = user.GetPassword(NLX_PASSWORD_ONVIF_PKCS7, Context("camera", 2), plain);
    EXPECT_TRUE(other == NLX_STATUS_OPERATION_FAILED || plain != "secret");
    other = user.GetPassword(NLX_PASSWORD_ONVIF_PKCS7, Context("other", 1), plain);
    EXPECT_TRUE(other == NLX_STATUS_OPERATION_FAILED || plain != "secret");

    EXPECT_EQ(user.GetPassword(NLX_PASSWORD_HTTP_MD5, context, plain), 200);
    EXPECT_EQ(user.GetPassword(NLX_PASSWORD_ONVIF_NORMAL, context, plain), 108);
    EXPECT_EQ(user.GetStoredPassword(NLX_PASSWORD_ONVIF_NORMAL, stored), 108);
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(user.SetRealm("again"), 201);

    // a copy carries everything; a new name drops passwords and realm
    std::unique_ptr<NLX_User> copy = user.Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetPasswords(), user.GetPasswords());
    user.SetUserName("other");
    EXPECT_TRUE(user.GetPasswords().empty());
    EXPECT_FALSE(user.IsRealmSet());
    EXPECT_EQ(user.SetRealm("r"), 0);
    user = *copy;
    EXPECT_EQ(user.GetUserName(), "admin");
    EXPECT_EQ(user.GetRealm(), "camera");
}

TEST_F(UserTest, PasswordListFromDevice) {
    log.ExpectErrors();
    NLX_User user;
    user.SetUserName("admin");
    user.SetRealm("kept");
    ASSERT_EQ(user.SetPassword("x", Context("r", 0)), 0);
    ASSERT_EQ(user.SetPasswordList(L"http-md5:abc, bogus:x,onvif-normal:a:b, http-md5:late"), 0);
    EXPECT_EQ(user.GetPasswords(), (NLX_User::Passwords{{NLX_PASSWORD_HTTP_MD5, "abc"},
                                                        {NLX_PASSWORD_ONVIF_NORMAL, "a:b"}}));
    auto errors = log.EntriesOfType(NLX_LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, L"Auth - Skipping invalid password type 'bogus'");
    EXPECT_EQ(user.GetRealm(), "r") << "the realm stays";

    // A piece without a type may be a bare password: the line masks it.
    log.Clear();
    ASSERT_EQ(user.SetPasswordList(L"Op3n-Sesame, onvif-normal:ok"), 0);
    errors = log.EntriesOfType(NLX_LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, L"Auth - Skipping invalid password type '*****'");
    EXPECT_FALSE(log.Contains(L"Op3n"));

    // a character that ASCII cannot hold ends the list rather than store "?"
    EXPECT_EQ(user.SetPasswordList(L"onvif-normal:ok, http-md5:p\u00e4ss"), 105);
    EXPECT_EQ(user.GetPasswords(), (NLX_User::Passwords{{NLX_PASSWORD_ONVIF_NORMAL, "ok"}}));
}

TEST_F(UserTest, WritesAndReadsBack) {
    NLX_User user;
    user.SetUserName("op");
    user.SetAccessLevel(NLX_ACCESS_OPERATOR);
    ASSERT_EQ(user.SetPassword("pw", Context("realm", 7)), 0);
    std::string stored;
    user.GetStoredPassword(NLX_PASSWORD_ONVIF_PKCS7, stored);
    std::string ha1;
    user.GetStoredPassword(NLX_PASSWORD_HTTP_MD5, ha1);
    std::string out = WriteUser(user);
    EXPECT_EQ(out,
              "<user>\r\n"
              "   <username>op</username>\r\n"
              "   <accesslevel>operator</accesslevel>\r\n"
              "   <authrealm>realm</authrealm>\r\n"
              "   <password type=\"http-md5\">" +
                  ha1 +
                  "</password>\r\n"
                  "   <password type=\"onvif-pkcs7\">" +
                  stored +
                  "</password>\r\n"
                  "</user>\r\n");
    NLX_User back;
    ASSERT_EQ(ReadUser(out, back), 0);
    EXPECT_EQ(back.GetUserName(), "op");
    EXPECT_EQ(back.GetUserNameWide(), L"op");
    EXPECT_EQ(back.GetAccessLevel(), NLX_ACCESS_OPERATOR);
    EXPECT_EQ(back.GetRealm(), "realm");
    EXPECT_TRUE(back.IsRealmSet());
    EXPECT_EQ(back.GetPasswords(), user.GetPasswords());
    std::string plain;
    EXPECT_EQ(back.GetPassword(NLX_PASSWORD_ONVIF_PKCS7, Context("realm", 7), plain), 0);
    EXPECT_EQ(plain, "pw");
}

TEST_F(UserTest, ReadingFiles) {
    log.ExpectErrors();
    struct Case {
        const char* xml;
        NLX_Status status;
        NLX_AccessLevel level;
        size_t passwords;
        const wchar_t* error;
    };
    const Case cases[] = {
        {"<user><username>a</username><accesslevel>adminstrator</accesslevel></user>", 0, 3, 0,
         nullptr},
        {"<user><accesslevel>boss</accesslevel></user>", 0, 0, 0,
         L"Auth - Unknown user access level 'boss'; setting user to anonymous"},
        {"<user><password type=\"onvif-normal\">x</password><!-- c -->"
         "<password type=\"onvif-normal\">y</password><username>b</username>"
         "<password type=\"http-md5\">z</password></user>",
         0, 3, 1, nullptr},
        {"<user><password type=\"plain\">x</password></user>", 602, 3, 0,
         L"Auth - Invalid password type 'plain'"},
        {"<user><password>x</password></user>", 602, 3, 0, L"Auth - Invalid password type ''"},
        {"<user><group>x</group></user>", 602, 3, 0, nullptr},
        {"<user><username>a</username><user/></user>", 602, 3, 0, nullptr},
        {"<user/>", 0, 3, 0, nullptr},
    };
    for (const Case& c : cases) {
        log.Clear();
        NLX_User user;
        EXPECT_EQ(ReadUser(c.xml, user), c.status) << c.xml;
        EXPECT_EQ(user.GetAccessLevel(), c.level) << c.xml;
        EXPECT_EQ(user.GetPasswords().size(), c.passwords) << c.xml;
        if (c.error) {
            EXPECT_TRUE(log.Contains(c.error)) << c.xml;
        }
    }
    NLX_User user;
    ASSERT_EQ(ReadUser(cases[2].xml, user), 0);
    EXPECT_EQ(user.GetPasswords(), (NLX_User::Passwords{{NLX_PASSWORD_HTTP_MD5, "z"}}))
        << "passwords before the name are dropped";
}

TEST_F(UserTest, SecretsUnderKeyText) {
    log.ExpectErrors();
    const uint8_t value[16] = {9, 8, 7};
    std::string stored;
    ASSERT_EQ(NLX_EncryptSecret("rtsp-pass", "source 1", value, stored), 0);
    std::string plain;
    ASSERT_EQ(NLX_DecryptSecret(stored, "source 1", value, plain), 0);
    EXPECT_EQ(plain, "rtsp-pass");
    NLX_Status wrong = NLX_DecryptSecret(stored, "source 2", value, plain);
    EXPECT_TRUE(wrong != 0 || plain != "rtsp-pass");
    EXPECT_NE(NLX_DecryptSecret("not base64!", "source 1", value, plain), 0);

    // the same key text and value give the user key of an empty realm
    std::string a, b;
    ASSERT_EQ(NLX_DeriveSecretKey("adminrealm", value, a), 0);
    ASSERT_EQ(NLX_DeriveUserPasswordKey("admin", "realm", value, b), 0);
    EXPECT_EQ(a.size(), 16u);
    EXPECT_EQ(a, b);

    std::wstring wide = L"password";
    NLX_SecureClearString(wide);
    EXPECT_TRUE(wide.empty());
    EXPECT_EQ(NLX_PasswordTypeFromName(L"onvif-hmac-sha1"), 1);
    EXPECT_EQ(NLX_PasswordTypeFromName(L"HTTP-MD5"), -1);
}

}  // namespace
