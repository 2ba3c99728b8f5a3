#pragma once
// SHA-1 digests (FIPS 180-1) and HMAC-SHA1 (RFC 2104) codes, 20 bytes each.

#include <cstddef>
#include <cstdint>

#include "core/Status.h"

inline constexpr size_t NLX_SHA1_DIGEST_SIZE = 20;

// 200 when the digest size is not 20 (nothing written); 105 when hashing fails.
NLX_Status NLX_Sha1(const uint8_t* data, size_t length, uint8_t* digest, size_t digestSize);

// A key longer than the 64-byte block is replaced by its digest first.
NLX_Status NLX_HmacSha1(const uint8_t* message, size_t messageLength, const uint8_t* key,
                        size_t keyLength, uint8_t* digest, size_t digestSize);
