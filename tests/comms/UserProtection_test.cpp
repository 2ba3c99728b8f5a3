#include "comms/UserProtection.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/Base64.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

class UserProtectionTest : public nlx_test::LogTest {
  protected:
    nlx_test::TempFolder m_folder;
    nlx_test::ScopedEnv m_data{"XDG_DATA_HOME", m_folder.Path().string()};
};

TEST_F(UserProtectionTest, SealsUnderAPrivateKeyOfTheUser) {
    std::string sealed;
    ASSERT_EQ(NLX_ProtectForUser("s3cret", sealed), NLX_STATUS_OK);
    EXPECT_EQ(sealed.find("s3cret"), std::string::npos);
    std::string decoded;
    ASSERT_EQ(NLX_Base64Decode(sealed, decoded), NLX_STATUS_OK);
    EXPECT_EQ(decoded.find("s3cret"), std::string::npos);
    std::string again;
    ASSERT_EQ(NLX_ProtectForUser("s3cret", again), NLX_STATUS_OK);
    EXPECT_NE(again, sealed);  // a new nonce each time

    struct stat info {};
    ASSERT_EQ(stat(NLX_UserProtectionKeyPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    std::string plain;
    ASSERT_EQ(NLX_UnprotectForUser(sealed, plain), NLX_STATUS_OK);
    EXPECT_EQ(plain, "s3cret");
    ASSERT_EQ(NLX_ProtectForUser("", again), NLX_STATUS_OK);
    ASSERT_EQ(NLX_UnprotectForUser(again, plain), NLX_STATUS_OK);
    EXPECT_EQ(plain, "");
}

TEST_F(UserProtectionTest, OtherKeysDamageAndOpenKeyFilesAreRefused) {
    log.ExpectErrors();
    std::string sealed;
    ASSERT_EQ(NLX_ProtectForUser("s3cret", sealed), NLX_STATUS_OK);
    std::string plain = "left";
    {
        nlx_test::TempFolder other;
        nlx_test::ScopedEnv otherData("XDG_DATA_HOME", other.Path().string());
        EXPECT_EQ(NLX_UnprotectForUser(sealed, plain), NLX_STATUS_FILE_INVALID_FORMAT);
        EXPECT_TRUE(plain.empty());
    }
    std::string damaged = sealed;
    damaged[20] = damaged[20] == 'A' ? 'B' : 'A';
    for (const std::string& text : {damaged, std::string("AAAA"), std::string("not base64!")})
        EXPECT_EQ(NLX_UnprotectForUser(text, plain), NLX_STATUS_FILE_INVALID_FORMAT) << text;

    ASSERT_EQ(chmod(NLX_UserProtectionKeyPath().c_str(), 0640), 0);
    EXPECT_EQ(NLX_UnprotectForUser(sealed, plain), NLX_STATUS_FILE_OPEN_FAILED);
    EXPECT_EQ(NLX_ProtectForUser("s3cret", sealed), NLX_STATUS_FILE_OPEN_FAILED);
    EXPECT_TRUE(sealed.empty());
}

}  // namespace
