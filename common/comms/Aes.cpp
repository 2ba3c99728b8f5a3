#include "comms/Aes.h"

#include <mbedtls/aes.h>
#include <mbedtls/platform_util.h>

#include <algorithm>

#include "comms/Sha1.h"
#include "core/Guid.h"
#include "core/SourceFile.h"

struct NLX_Aes128Schedule::Contexts {
    Contexts() {
        mbedtls_aes_init(&encrypt);
        mbedtls_aes_init(&decrypt);
    }
    ~Contexts() {
        mbedtls_aes_free(&encrypt);  // clears the round keys
        mbedtls_aes_free(&decrypt);
    }
    mbedtls_aes_context encrypt;
    mbedtls_aes_context decrypt;
};

namespace {

// Clears a prepared key copy on every way out.
struct PreparedKey {
    ~PreparedKey() { mbedtls_platform_zeroize(bytes, sizeof(bytes)); }
    uint8_t bytes[16];
};

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

enum class Direction { Encrypt, Decrypt };

NLX_Status RunCbc(Direction direction, const std::string& input, const std::string& key,
                  const std::string& vector, std::string& output) {
    PreparedKey prepared;
    NLX_Status status = NLX_AesPrepareKey(key, prepared.bytes);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_Aes128Schedule schedule;
    status = NLX_Aes128ExpandKey(prepared.bytes, schedule);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    output.clear();
    output.reserve(input.size());
    uint8_t chain[16], block[16], result[16];
    std::copy_n(Bytes(vector), 16, chain);
    for (size_t at = 0; at < input.size(); at += 16) {
        std::copy_n(Bytes(input) + at, 16, block);
        if (direction == Direction::Encrypt) {
            for (int i = 0; i < 16; ++i) block[i] ^= chain[i];
            NLX_Aes128EncryptBlock(schedule, block, result);
            std::copy_n(result, 16, chain);
        } else {
            NLX_Aes128DecryptBlock(schedule, block, result);
            for (int i = 0; i < 16; ++i) result[i] ^= chain[i];
            std::copy_n(block, 16, chain);
        }
        output.append(reinterpret_cast<const char*>(result), 16);
    }
    mbedtls_platform_zeroize(result, sizeof(result));
    mbedtls_platform_zeroize(block, sizeof(block));
    return NLX_STATUS_OK;
}

bool IsWholeBlocks(const std::string& text) {
    return text.size() >= 16 && text.size() % 16 == 0;
}

}  // namespace

NLX_Aes128Schedule::NLX_Aes128Schedule() : m_contexts(std::make_unique<Contexts>()) {}

NLX_Aes128Schedule::~NLX_Aes128Schedule() = default;

uint32_t NLX_Aes128Schedule::GetWord(int index) const {
    if (index < 0 || index >= 44 || m_contexts->encrypt.rk == nullptr)
        return 0;
    // The library keeps the words as little-endian loads of the key bytes.
    uint32_t w = m_contexts->encrypt.rk[index];
    return (w & 0xFF) << 24 | (w >> 8 & 0xFF) << 16 | (w >> 16 & 0xFF) << 8 | w >> 24;
}

NLX_Status NLX_Aes128ExpandKey(const uint8_t (&key)[16], NLX_Aes128Schedule& schedule) {
    if (mbedtls_aes_setkey_enc(&schedule.m_contexts->encrypt, key, 128) != 0 ||
        mbedtls_aes_setkey_dec(&schedule.m_contexts->decrypt, key, 128) != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

void NLX_Aes128EncryptBlock(const NLX_Aes128Schedule& schedule, const uint8_t (&in)[16],
                            uint8_t (&out)[16]) {
    mbedtls_aes_crypt_ecb(&schedule.m_contexts->encrypt, MBEDTLS_AES_ENCRYPT, in, out);
}

void NLX_Aes128DecryptBlock(const NLX_Aes128Schedule& schedule, const uint8_t (&in)[16],
                            uint8_t (&out)[16]) {
    mbedtls_aes_crypt_ecb(&schedule.m_contexts->decrypt, MBEDTLS_AES_DECRYPT, in, out);
}

NLX_Status NLX_AesPrepareKey(const std::string& key, uint8_t (&prepared)[16]) {
    if (key.empty() || key.size() > 16)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::fill_n(prepared, 16, uint8_t{0});
    std::copy(key.begin(), key.end(), prepared);
    if (key.size() < 16)
        prepared[15] = static_cast<uint8_t>(16 - key.size());
    return NLX_STATUS_OK;
}

void NLX_AesPadPkcs7(std::string& text) {
    size_t pad = 16 - text.size() % 16;
    text.append(pad, static_cast<char>(pad));
}

NLX_Status NLX_AesUnpadPkcs7(std::string& text) {
    if (text.empty())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    size_t n = static_cast<unsigned char>(text.back());
    if (n < 1 || n > 16 || n > text.size())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    for (size_t i = text.size() - n; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) != n)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    text.resize(text.size() - n);
    return NLX_STATUS_OK;
}

NLX_Status NLX_AesEncryptCbc(const std::string& plaintext, const std::string& key,
                             const std::string& vector, std::string& output) {
    if (!IsWholeBlocks(plaintext) || vector.size() != 16)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = RunCbc(Direction::Encrypt, plaintext, key, vector, output);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_AesDecryptCbc(const std::string& ciphertext, const std::string& key,
                             const std::string& vector, std::string& output) {
    if (!IsWholeBlocks(ciphertext) || vector.size() != 16)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = RunCbc(Direction::Decrypt, ciphertext, key, vector, output);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (output.size() < 16)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_AesEncryptWithIv(const std::string& plaintext, const std::string& key,
                                std::string& output) {
    std::string padded = plaintext;
    NLX_AesPadPkcs7(padded);
    NLX_Guid guid;
    NLX_Status status = guid.Generate();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint8_t guidBytes[16], digest[NLX_SHA1_DIGEST_SIZE];
    guid.GetBytes(guidBytes);
    status = NLX_Sha1(guidBytes, sizeof(guidBytes), digest, sizeof(digest));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::string vector(reinterpret_cast<const char*>(digest), 16);
    std::string ciphertext;
    status = NLX_AesEncryptCbc(padded, key, vector, ciphertext);
    mbedtls_platform_zeroize(padded.data(), padded.size());
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    output = vector + ciphertext;
    return NLX_STATUS_OK;
}

NLX_Status NLX_AesDecryptWithIv(const std::string& input, const std::string& key,
                                std::string& output) {
    if (input.size() < 32)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::string plain;
    NLX_Status status = NLX_AesDecryptCbc(input.substr(16), key, input.substr(0, 16), plain);
    if (status == NLX_STATUS_OK)
        status = NLX_AesUnpadPkcs7(plain);
    if (status != NLX_STATUS_OK) {
        mbedtls_platform_zeroize(plain.data(), plain.size());
        return NLX_FAIL(status);
    }
    output = std::move(plain);
    return NLX_STATUS_OK;
}

NLX_Status NLX_AesEncrypt(const std::string& plaintext, const std::string& key,
                          std::string& output) {
    NLX_Status status = NLX_AesEncryptWithIv(plaintext, key, output);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_AesDecrypt(const std::string& input, const std::string& key, std::string& output) {
    NLX_Status status = NLX_AesDecryptWithIv(input, key, output);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}
