#include <gtest/gtest.h>

#include <string>

#include "comms/Sha1.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::LogTest;

std::string Hex(const uint8_t* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

std::string Sha1(const std::string& data) {
    uint8_t digest[20];
    EXPECT_EQ(NLX_Sha1(Bytes(data), data.size(), digest, sizeof(digest)), NLX_STATUS_OK);
    return Hex(digest, 20);
}

std::string Hmac(const std::string& message, const std::string& key) {
    uint8_t digest[20];
    EXPECT_EQ(NLX_HmacSha1(Bytes(message), message.size(), Bytes(key), key.size(), digest,
                           sizeof(digest)),
              NLX_STATUS_OK);
    return Hex(digest, 20);
}

TEST(Sha1, Fips180Examples) {
    EXPECT_EQ(Sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Sha1(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Sha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(HmacSha1, Rfc2202Cases) {
    std::string key4;
    for (int i = 1; i <= 25; ++i) key4.push_back(static_cast<char>(i));
    struct Case {
        std::string key, message;
        const char* mac;
    };
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {key4, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation",
         "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hmac(c.message, c.key), c.mac) << c.message;

    // A key beyond the block is the same as its digest.
    std::string longKey(80, '\x5a');
    uint8_t keyDigest[20];
    ASSERT_EQ(NLX_Sha1(Bytes(longKey), longKey.size(), keyDigest, 20), NLX_STATUS_OK);
    EXPECT_EQ(Hmac("message", longKey),
              Hmac("message", std::string(reinterpret_cast<char*>(keyDigest), 20)));
}

TEST_F(LogTest, DigestSizeOtherThan20IsRefused) {
    log.ExpectErrors();
    uint8_t digest[20] = {};
    EXPECT_EQ(NLX_Sha1(Bytes("abc"), 3, digest, 16), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_HmacSha1(Bytes("abc"), 3, Bytes("k"), 1, digest, 16),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Hex(digest, 20), std::string(40, '0'));
}

}  // namespace
