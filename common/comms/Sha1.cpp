/*
 * Computes SHA-1 digests and HMAC-SHA1 codes through Mbed TLS, after checks of sizes and pointers
 * that leave the digest buffer untouched when they refuse a call.
 */
#include "comms/Sha1.h"

#include <mbedtls/md.h>
#include <mbedtls/sha1.h>

#include "core/SourceFile.h"

NLX_Status NLX_Sha1(const uint8_t* data, size_t length, uint8_t* digest, size_t digestSize) {
    if (digestSize != NLX_SHA1_DIGEST_SIZE || digest == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (data == nullptr && length > 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    // Empty input may come with a null pointer. The library then gets the address of this byte
    // with length 0, so it has a valid pointer and nothing to read.
    static const uint8_t kEmpty = 0;
    if (mbedtls_sha1_ret(data ? data : &kEmpty, length, digest) != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_HmacSha1(const uint8_t* message, size_t messageLength, const uint8_t* key,
                        size_t keyLength, uint8_t* digest, size_t digestSize) {
    if (digestSize != NLX_SHA1_DIGEST_SIZE || digest == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // A null message or key passes only with length 0, and kEmpty then takes its place.
    if ((message == nullptr && messageLength > 0) || (key == nullptr && keyLength > 0))
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    static const uint8_t kEmpty = 0;
    const mbedtls_md_info_t* sha1 = mbedtls_md_info_from_type(MBEDTLS_MD_SHA1);
    if (sha1 == nullptr || mbedtls_md_hmac(sha1, key ? key : &kEmpty, keyLength,
                                           message ? message : &kEmpty, messageLength, digest) != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}
