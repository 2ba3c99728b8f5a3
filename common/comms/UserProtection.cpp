/*
 * Seals a text with AES-256-GCM under a key file that belongs to the current user, and opens it
 * again. Both directions start with Sealer::SetKey, which goes through LoadKey to read the key
 * file or, if there is none, to create it. Sealing then builds version, nonce, cipher text and tag
 * in one buffer and encodes it as Base64; opening checks that layout before it loads the key.
 * Losing or replacing the key file makes every text sealed under it unreadable.
 */
#include "comms/UserProtection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/gcm.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "core/Base64.h"
#include "core/SourceFile.h"
#include "platform/system/FileReplace.h"
#include "platform/system/UserFolders.h"

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// First byte of a sealed text. NLX_UnprotectForUser accepts only this value, so a changed layout
// needs a new number.
constexpr uint8_t kVersion = 1;

using Key = std::array<uint8_t, kKeyBytes>;

// Closes the descriptor on every path.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

  private:
    int m_fd;
};

// Seeds a new generator from the entropy source on each call and frees both contexts whether or
// not it worked. One request to the generator is limited to 1024 bytes by default; the callers
// here ask for 32 and 12.
NLX_Status RandomBytes(uint8_t* bytes, size_t count) {
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_entropy_init(&entropy);
    mbedtls_ctr_drbg_init(&drbg);
    static constexpr unsigned char kPersonal[] = "NLX user protection";
    int result = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, kPersonal,
                                       sizeof kPersonal - 1);
    if (result == 0)
        result = mbedtls_ctr_drbg_random(&drbg, bytes, count);
    mbedtls_ctr_drbg_free(&drbg);
    mbedtls_entropy_free(&entropy);
    return result == 0 ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

// 0 with the key; 108 when there is no file; 600 for a file that is not the
// user's own regular file of mode 0600 (or stricter) and the key's length.
NLX_Status ReadKey(const std::string& path, Key& key) {
    // With O_NOFOLLOW a symbolic link in place of the key file fails to open.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // Only ENOENT may become NLX_STATUS_NOT_FOUND, because LoadKey answers that by writing a new
    // key. Any other error has to stay an error, or an existing key could be replaced.
    if (file.Get() < 0)
        return errno == ENOENT ? NLX_STATUS_NOT_FOUND : NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    struct stat info {};
    // fstat looks at the open descriptor, so the checks apply to the very file that is read below.
    // The mask 077 covers group and others: 0600 leaves 0 and passes, 0640 leaves 040 and is
    // refused.
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0 || info.st_size != static_cast<off_t>(kKeyBytes))
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    if (read(file.Get(), key.data(), key.size()) != static_cast<ssize_t>(key.size()))
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    return NLX_STATUS_OK;
}

// The user's key, made on first use.
NLX_Status LoadKey(Key& key) {
    const std::string path = NLX_UserProtectionKeyPath();
    if (path.empty())
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    NLX_Status status = ReadKey(path, key);
    if (status != NLX_STATUS_NOT_FOUND)
        return status;
    if (NLX_MakeProgramFolders(path.substr(0, path.rfind('/'))) != 0)
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    Key made{};
    status = RandomBytes(made.data(), made.size());
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const std::string_view bytes(reinterpret_cast<const char*>(made.data()), made.size());
    if (NLX_ReplaceFile(path, bytes, NLX_FILE_MODE_PRIVATE) != 0)
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    // read back: of two first uses at once, the file that stays is the key
    status = ReadKey(path, key);
    // A key that is still missing after the write must not look like a first use to the caller, so
    // each failure becomes NLX_STATUS_FILE_OPEN_FAILED.
    return status == NLX_STATUS_OK ? status : NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
}

// Holds a GCM context keyed with the user's key.
class Sealer {
  public:
    Sealer() { mbedtls_gcm_init(&m_gcm); }
    ~Sealer() { mbedtls_gcm_free(&m_gcm); }
    // The GCM context owns memory that the destructor frees, so a copy would free it twice.
    Sealer(const Sealer&) = delete;
    Sealer& operator=(const Sealer&) = delete;

    // Must succeed before Get() is used for sealing or opening. The key length passed to mbedtls
    // is in bits: 32 bytes are 256.
    NLX_Status SetKey() {
        Key key{};
        NLX_Status status = LoadKey(key);
        if (status != NLX_STATUS_OK)
            return status;
        const int result = mbedtls_gcm_setkey(&m_gcm, MBEDTLS_CIPHER_ID_AES, key.data(), 256);
        key.fill(0);
        return result == 0 ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    mbedtls_gcm_context* Get() { return &m_gcm; }

  private:
    mbedtls_gcm_context m_gcm;
};

const uint8_t* Bytes(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

}  // namespace

std::string NLX_UserProtectionKeyPath() {
    const std::string home = NLX_UserDataHome();
    return home.empty() ? std::string() : home + "/KVX/UserProtectionKey";
}

NLX_Status NLX_ProtectForUser(const std::string& plain, std::string& protectedText) {
    // Cleared before plain is read, so the two arguments must not be the same string.
    protectedText.clear();
    Sealer sealer;
    NLX_Status status = sealer.SetKey();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // A plain text of 5 bytes takes 1 + 12 + 5 + 16 = 34 bytes, which become 48 Base64 characters.
    // An empty one still takes 29.
    std::string sealed(1 + kNonceBytes + plain.size() + kTagBytes, '\0');
    uint8_t* out = reinterpret_cast<uint8_t*>(sealed.data());
    out[0] = kVersion;
    uint8_t* nonce = out + 1;
    // GCM must not use a nonce twice under one key, so each call draws a new one. Sealing the same
    // text again therefore gives a different result.
    status = RandomBytes(nonce, kNonceBytes);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint8_t* cipher = nonce + kNonceBytes;
    if (mbedtls_gcm_crypt_and_tag(sealer.Get(), MBEDTLS_GCM_ENCRYPT, plain.size(), nonce,
                                  kNonceBytes, nullptr, 0, Bytes(plain), cipher, kTagBytes,
                                  cipher + plain.size()) != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    status = NLX_Base64Encode(out, sealed.size(), protectedText);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_UnprotectForUser(const std::string& protectedText, std::string& plain) {
    plain.clear();
    std::string sealed;
    // The size test comes before the version byte is read and also keeps the length below from
    // wrapping under zero: 29 bytes are the minimum and give length 0. A malformed text is refused
    // here, before SetKey could create a key file.
    if (NLX_Base64Decode(protectedText, sealed) != NLX_STATUS_OK ||
        sealed.size() < 1 + kNonceBytes + kTagBytes || Bytes(sealed)[0] != kVersion)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    Sealer sealer;
    NLX_Status status = sealer.SetKey();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const size_t length = sealed.size() - 1 - kNonceBytes - kTagBytes;
    const uint8_t* nonce = Bytes(sealed) + 1;
    const uint8_t* cipher = nonce + kNonceBytes;
    std::string opened(length, '\0');
    // Recomputes the tag and fails if the key, nonce, cipher text or tag differs. plain is filled
    // only after this check and stays empty otherwise.
    if (mbedtls_gcm_auth_decrypt(sealer.Get(), length, nonce, kNonceBytes, nullptr, 0,
                                 cipher + length, kTagBytes, cipher,
                                 reinterpret_cast<uint8_t*>(opened.data())) != 0)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    plain = std::move(opened);
    return NLX_STATUS_OK;
}
