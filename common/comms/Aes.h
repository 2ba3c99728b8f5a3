#pragma once
// AES-128 (FIPS-197) and the wrapper that encrypts short secrets: CBC with
// PKCS#7 padding and a fresh random vector in front of the ciphertext.
//
//   encrypted form: vector (16 bytes) | AES-128-CBC of the padded text (16 x n)
//
// The key always comes from the caller; nothing here keeps one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Status.h"

inline constexpr size_t NLX_AES_BLOCK_SIZE = 16;

// The expanded key: the 44 words of FIPS-197 for both directions. Cleared
// when destroyed.
class NLX_Aes128Schedule {
  public:
    NLX_Aes128Schedule();
    ~NLX_Aes128Schedule();
    NLX_Aes128Schedule(const NLX_Aes128Schedule&) = delete;
    NLX_Aes128Schedule& operator=(const NLX_Aes128Schedule&) = delete;

    // Word i (0..43) of the key expansion, as FIPS-197 writes it.
    uint32_t GetWord(int index) const;

  private:
    friend NLX_Status NLX_Aes128ExpandKey(const uint8_t (&key)[16], NLX_Aes128Schedule& schedule);
    friend void NLX_Aes128EncryptBlock(const NLX_Aes128Schedule&, const uint8_t (&)[16],
                                       uint8_t (&)[16]);
    friend void NLX_Aes128DecryptBlock(const NLX_Aes128Schedule&, const uint8_t (&)[16],
                                       uint8_t (&)[16]);
    struct Contexts;
    std::unique_ptr<Contexts> m_contexts;
};

NLX_Status NLX_Aes128ExpandKey(const uint8_t (&key)[16], NLX_Aes128Schedule& schedule);
void NLX_Aes128EncryptBlock(const NLX_Aes128Schedule& schedule, const uint8_t (&in)[16],
                            uint8_t (&out)[16]);
void NLX_Aes128DecryptBlock(const NLX_Aes128Schedule& schedule, const uint8_t (&in)[16],
                            uint8_t (&out)[16]);

// A key of 1 to 16 bytes made 16: a shorter one is zero-filled and its last
// byte set to the number of bytes added. 200 for an empty or longer key.
NLX_Status NLX_AesPrepareKey(const std::string& key, uint8_t (&prepared)[16]);

// Appends 1 to 16 bytes of the value of their count.
void NLX_AesPadPkcs7(std::string& text);
// Removes the padding: 105 unless the last byte n is 1 to 16, not above the
// length, and the last n bytes all equal n.
NLX_Status NLX_AesUnpadPkcs7(std::string& text);

// CBC over whole blocks with the prepared key: 200 for a text shorter than a
// block or not a multiple of it, or a vector of another size.
NLX_Status NLX_AesEncryptCbc(const std::string& plaintext, const std::string& key,
                             const std::string& vector, std::string& output);
NLX_Status NLX_AesDecryptCbc(const std::string& ciphertext, const std::string& key,
                             const std::string& vector, std::string& output);

// Pads, draws a fresh vector (the SHA-1 of a new GUID) and encrypts.
NLX_Status NLX_AesEncryptWithIv(const std::string& plaintext, const std::string& key,
                                std::string& output);
// 200 for an input shorter than 32 bytes; 105 for a wrong padding (in almost
// every case a wrong key).
NLX_Status NLX_AesDecryptWithIv(const std::string& input, const std::string& key,
                                std::string& output);

NLX_Status NLX_AesEncrypt(const std::string& plaintext, const std::string& key,
                          std::string& output);
NLX_Status NLX_AesDecrypt(const std::string& input, const std::string& key, std::string& output);
