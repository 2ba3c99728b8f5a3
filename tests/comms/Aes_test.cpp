/*
 * Checks AES-128 from the single block up to the complete encrypted form, against published
 * vectors and by round trips. The block tests expand a key into a schedule and use it in both
 * directions. The middle test covers how keys of other lengths are filled up and how padding is
 * added and removed. The last one combines these steps: a text is padded, encrypted in CBC mode
 * under a fresh vector and decrypted again, and bad lengths and wrong keys are tried.
 */
#include <gtest/gtest.h>

#include <string>

#include "comms/Aes.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::LogTest;

// Takes two digits at a time, so "0102" gives the bytes 1 and 2. A single digit left at the end is
// dropped.
std::string FromHex(const char* hex) {
    std::string bytes;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
    return bytes;
}

// N comes from the array, so the length check needs no extra argument. A failed ASSERT leaves only
// this function, with the array unchanged, and the calling test goes on.
template <size_t N>
void Load(const std::string& bytes, uint8_t (&out)[N]) {
    ASSERT_EQ(bytes.size(), N);
    std::copy(bytes.begin(), bytes.end(), out);
}

TEST(Aes128, Fips197Vectors) {
    uint8_t key[16], plain[16], cipher[16], back[16];
    Load(FromHex("000102030405060708090a0b0c0d0e0f"), key);
    Load(FromHex("00112233445566778899aabbccddeeff"), plain);
    NLX_Aes128Schedule schedule;
    ASSERT_EQ(NLX_Aes128ExpandKey(key, schedule), NLX_STATUS_OK);
    NLX_Aes128EncryptBlock(schedule, plain, cipher);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cipher), 16),
              FromHex("69c4e0d86a7b0430d8cdb78070b4c55a"));
    NLX_Aes128DecryptBlock(schedule, cipher, back);
    EXPECT_EQ(0, memcmp(back, plain, 16));

    // The key expansion example.
    Load(FromHex("2b7e151628aed2a6abf7158809cf4f3c"), key);
    ASSERT_EQ(NLX_Aes128ExpandKey(key, schedule), NLX_STATUS_OK);
    // Words are read with the first byte highest: 2b 7e 15 16 becomes 0x2b7e1516. Word 4 is the
    // first derived one, and word 43 the last of the 44 that eleven round keys of four words need.
    EXPECT_EQ(schedule.GetWord(0), 0x2b7e1516u);
    EXPECT_EQ(schedule.GetWord(4), 0xa0fafe17u);
    EXPECT_EQ(schedule.GetWord(43), 0xb6630ca6u);
}

TEST_F(LogTest, KeyPreparationAndPadding) {
    uint8_t prepared[16];
    ASSERT_EQ(NLX_AesPrepareKey("\x01\x02\x03", prepared), NLX_STATUS_OK);
    // A short key is filled with zeros and ends in the number of bytes added: 3 bytes, twelve
    // zeros and 0d, which is 13. A key of 16 bytes is used as it is.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(prepared), 16),
              FromHex("0102030000000000000000000000000d"));
    ASSERT_EQ(NLX_AesPrepareKey(std::string(16, 'k'), prepared), NLX_STATUS_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(prepared), 16), std::string(16, 'k'));

    struct Case {
        std::string text;
        NLX_Status status;
        size_t length;
    };
    // On success the length is what remains after the padding; on failure the text keeps its size.
    // Padding of 01 02 fails because a last byte of 2 requires the byte before it to be 2 as well,
    // and 17 is more than one block can add.
    const Case cases[] = {
        {std::string(15, 'a') + "\x01", NLX_STATUS_OK, 15},
        {std::string(16, '\x10'), NLX_STATUS_OK, 0},
        {std::string("abc") + std::string(13, '\x0d'), NLX_STATUS_OK, 3},
        {std::string(15, 'a') + '\0', NLX_STATUS_OPERATION_FAILED, 16},
        {std::string(17, '\x11'), NLX_STATUS_OPERATION_FAILED, 17},
        {std::string(14, 'a') + "\x01\x02", NLX_STATUS_OPERATION_FAILED, 16},
        {"", NLX_STATUS_OPERATION_FAILED, 0},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(NLX_AesUnpadPkcs7(text), c.status) << c.text.size();
        EXPECT_EQ(text.size(), c.length);
    }
    std::string padded = std::string(16, 'x');
    NLX_AesPadPkcs7(padded);
    // A text that already fills its block gets a whole block of padding, 16 bytes of value 16, so
    // that removal always finds a count.
    EXPECT_EQ(padded.size(), 32u);
    EXPECT_EQ(padded.back(), '\x10');

    EXPECT_EQ(NLX_AesPrepareKey("", prepared), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_AesPrepareKey(std::string(17, 'k'), prepared), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(LogTest, EncryptedFormRoundTrips) {
    const std::string key = "device key";
    std::string a, b, plain;
    ASSERT_EQ(NLX_AesEncrypt("", key, a), NLX_STATUS_OK);
    // 16 bytes of vector and one block of pure padding. The 16-byte secret below gives 48: vector,
    // text block and padding block.
    EXPECT_EQ(a.size(), 32u);
    ASSERT_EQ(NLX_AesDecrypt(a, key, plain), NLX_STATUS_OK);
    EXPECT_EQ(plain, "");

    const std::string secret = "sixteen byte pwd";
    ASSERT_EQ(NLX_AesEncrypt(secret, key, a), NLX_STATUS_OK);
    ASSERT_EQ(NLX_AesEncrypt(secret, key, b), NLX_STATUS_OK);
    EXPECT_EQ(a.size(), 48u);
    EXPECT_NE(a, b);  // a fresh vector each time
    ASSERT_EQ(NLX_AesDecrypt(a, key, plain), NLX_STATUS_OK);
    EXPECT_EQ(plain, secret);
    ASSERT_EQ(NLX_AesDecrypt(b, key, plain), NLX_STATUS_OK);
    EXPECT_EQ(plain, secret);

    // CBC over whole blocks matches the SP 800-38A example (F.2.1).
    std::string cipher;
    // This function adds no padding: 32 bytes go in and 32 come out.
    ASSERT_EQ(NLX_AesEncryptCbc(
                  FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"),
                  FromHex("2b7e151628aed2a6abf7158809cf4f3c"),
                  FromHex("000102030405060708090a0b0c0d0e0f"), cipher),
              NLX_STATUS_OK);
    EXPECT_EQ(cipher, FromHex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"));

    log.ExpectErrors();
    plain = "untouched";
    // 31 bytes are less than a vector and one block, and 40 do not end on a block boundary. Both
    // are refused before the output is written.
    EXPECT_EQ(NLX_AesDecrypt(a.substr(0, 31), key, plain), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_AesDecrypt(a.substr(0, 40), key, plain), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(plain, "untouched");
    // A wrong key turns the last block into noise that ends in valid padding about once in 256
    // tries. So nearly all 20 keys must fail, 15 is a wide margin, and a rare success must still
    // not give the secret.
    int badPadding = 0;
    for (char k = 'a'; k < 'a' + 20; ++k) {
        NLX_Status status = NLX_AesDecrypt(a, std::string(1, k), plain);
        if (status == NLX_STATUS_OPERATION_FAILED)
            ++badPadding;
        else
            EXPECT_NE(plain, secret);
    }
    EXPECT_GE(badPadding, 15);
    EXPECT_EQ(NLX_AesEncrypt(secret, std::string(17, 'k'), a), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_AesEncryptCbc(std::string(15, 'a'), key, std::string(16, 'v'), cipher),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_AesEncryptCbc(std::string(20, 'a'), key, std::string(16, 'v'), cipher),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_AesDecryptCbc(std::string(32, 'a'), key, std::string(15, 'v'), cipher),
              NLX_STATUS_INVALID_PARAMETER);
}

}  // namespace
