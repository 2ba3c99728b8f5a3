/*
 * Runs a TLS client on top of the TCP socket of the base class, with Mbed TLS doing the protocol.
 * The base class opens and connects the descriptor, Handshake then builds a session on it, and
 * Send and ReadBuffer pass application data through the library, which reaches the descriptor
 * through two callbacks. The calls therefore go Open, Connect, Handshake, and data moves only
 * while the session is marked established. The shared context holds the random generator and the
 * trusted certificates; sessions keep pointers into it, so it must be seeded and filled before a
 * handshake and must outlive the sessions that use it.
 */
#include "comms/IoHandleSocketTls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <mbedtls/asn1.h>
#include <mbedtls/error.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/oid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/Clock.h"
#include "core/FilePath.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SelectEvent.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

namespace {

constexpr char kSeedPrefix[] = "NlxTlsLinkClient";  // 16 characters

// The socket's own send and receive: MSG_NOSIGNAL keeps a peer that closed
// from raising SIGPIPE in the program.
int SendCallback(void* context, const unsigned char* data, size_t length) {
    // The context is the address of the session's fd, as Handshake registers it with
    // mbedtls_ssl_set_bio.
    int fd = *static_cast<int*>(context);
    ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
    if (sent >= 0)
        return static_cast<int>(sent);
    // An interrupted call counts as "try again", like a full send buffer: the library returns
    // WANT_WRITE to Handshake or Send, which wait and call it once more.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return MBEDTLS_ERR_SSL_WANT_WRITE;
    if (errno == EPIPE || errno == ECONNRESET)
        return MBEDTLS_ERR_NET_CONN_RESET;
    return MBEDTLS_ERR_NET_SEND_FAILED;
}

int ReceiveCallback(void* context, unsigned char* data, size_t length) {
    int fd = *static_cast<int*>(context);
    ssize_t got = recv(fd, data, length, 0);
    // A result of 0, the end of the stream, is passed on as it is; the library takes it for a
    // closed connection and not for "nothing yet", which is WANT_READ.
    if (got >= 0)
        return static_cast<int>(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return MBEDTLS_ERR_SSL_WANT_READ;
    if (errno == ECONNRESET)
        return MBEDTLS_ERR_NET_CONN_RESET;
    return MBEDTLS_ERR_NET_RECV_FAILED;
}

// True when the certificate lists the IPv4 address (network order) among
// its subject alternative names. Mbed TLS 2 matches only DNS names and the
// common name, while devices reached by address carry iPAddress entries.
bool HasIpAddressName(const mbedtls_x509_crt& certificate, const uint8_t (&ip)[4]) {
    // v3_ext covers the raw extension list: a SEQUENCE of extensions, each a SEQUENCE of an OID,
    // an optional critical flag and an OCTET STRING with the value. The walk goes down these
    // levels by hand, and malformed data at any of them ends it with false, so the name mismatch
    // stands.
    unsigned char* p = certificate.v3_ext.p;
    if (!p || certificate.v3_ext.len == 0)
        return false;
    const unsigned char* end = p + certificate.v3_ext.len;
    size_t length = 0;
    if (mbedtls_asn1_get_tag(&p, end, &length, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) !=
        0)
        return false;
    end = p + length;
    while (p < end) {
        if (mbedtls_asn1_get_tag(&p, end, &length,
                                 MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
            return false;
        // Remembered because p stops at different places inside an extension; the next round has
        // to start exactly behind this one.
        const unsigned char* extensionEnd = p + length;
        mbedtls_x509_buf oid = {};
        if (mbedtls_asn1_get_tag(&p, extensionEnd, &oid.len, MBEDTLS_ASN1_OID) != 0)
            return false;
        oid.p = p;
        p += oid.len;
        int critical = 0;
        // The result is ignored on purpose: the flag is left out of the encoding when it is false,
        // and the call then leaves p where it was, at the OCTET STRING.
        mbedtls_asn1_get_bool(&p, extensionEnd, &critical);
        if (mbedtls_asn1_get_tag(&p, extensionEnd, &length, MBEDTLS_ASN1_OCTET_STRING) != 0)
            return false;
        if (MBEDTLS_OID_CMP(MBEDTLS_OID_SUBJECT_ALT_NAME, &oid) == 0) {
            const unsigned char* namesEnd = p + length;
            if (mbedtls_asn1_get_tag(&p, namesEnd, &length,
                                     MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
                return false;
            while (p < namesEnd) {
                // The names carry different tags, so the tag is taken by hand and the length is
                // read on its own. That call also checks that the value ends within namesEnd,
                // which keeps the comparison and the step over the value in bounds.
                int tag = *p++;
                if (mbedtls_asn1_get_len(&p, namesEnd, &length) != 0)
                    return false;
                if (tag == (MBEDTLS_ASN1_CONTEXT_SPECIFIC | 7) && length == 4 &&
                    std::memcmp(p, ip, 4) == 0)
                    return true;
                p += length;
            }
            // A certificate may hold this extension once at most, so there is no point in looking
            // at later ones.
            return false;
        }
        // Skips the value of an extension of another kind; the cast is needed because the ASN.1
        // readers take a pointer to non-const bytes.
        p = const_cast<unsigned char*>(extensionEnd);
    }
    return false;
}

}  // namespace

// The library state of one connection. The library keeps the addresses of config, fd and the
// session itself, so a session must stay where it was created; it is held by pointer and replaced,
// not moved or reused. An fd of -1 means that no handshake was begun on it.
struct NLX_IoHandleSocketTls::Session {
    Session() {
        mbedtls_ssl_init(&ssl);
        mbedtls_ssl_config_init(&config);
    }
    ~Session() {
        // The context goes first because it refers to the configuration.
        mbedtls_ssl_free(&ssl);
        mbedtls_ssl_config_free(&config);
    }
    // Accepts a name mismatch of the server's certificate when it names the
    // connected address as an iPAddress; every other finding stands.
    static int Verify(void* context, mbedtls_x509_crt* certificate, int depth, uint32_t* flags) {
        const Session* session = static_cast<const Session*>(context);
        // Depth 0 is the server's own certificate; issuers further up are not expected to name the
        // address. Only the mismatch bit is cleared: flags 0x05 (expired 0x01, mismatch 0x04)
        // become 0x01, and the handshake still fails.
        if (depth == 0 && (*flags & MBEDTLS_X509_BADCERT_CN_MISMATCH) &&
            HasIpAddressName(*certificate, session->ip))
            *flags &= ~static_cast<uint32_t>(MBEDTLS_X509_BADCERT_CN_MISMATCH);
        // 0 means that the callback itself worked; the verdict is in the flags, and whatever is
        // left there refuses the certificate.
        return 0;
    }

    mbedtls_ssl_config config;
    mbedtls_ssl_context ssl;
    int fd = -1;
    uint8_t ip[4] = {};
    // Set when Handshake succeeds and cleared by Shutdown; Send and ReadBuffer refuse to work
    // without it.
    bool established = false;
};

NLX_TlsSharedContext::NLX_TlsSharedContext() {
    mbedtls_entropy_init(&m_entropy);
    mbedtls_ctr_drbg_init(&m_drbg);
    mbedtls_x509_crt_init(&m_trusted);
}

NLX_TlsSharedContext::~NLX_TlsSharedContext() {
    // Freed in the reverse order of their setup: the generator draws on the entropy source, so it
    // goes before it.
    mbedtls_x509_crt_free(&m_trusted);
    mbedtls_ctr_drbg_free(&m_drbg);
    mbedtls_entropy_free(&m_entropy);
}

// Seeds the generator from the entropy source. The personal text only sets instances apart: for an
// object at 0x7F12345678 it is "NlxTlsLinkClient0x12345678_" followed by the caller's text, as the
// cast keeps the low 32 bits.
NLX_Status NLX_TlsSharedContext::Seed(const std::string& callerText) {
    std::wstring first = NLX_Format(L"%s0x%08X_", std::wstring(kSeedPrefix, kSeedPrefix + 16),
                                    static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
    if (first.empty())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    std::string personal(first.begin(), first.end());
    personal += callerText;
    int result = mbedtls_ctr_drbg_seed(&m_drbg, mbedtls_entropy_func, &m_entropy,
                                       reinterpret_cast<const unsigned char*>(personal.data()),
                                       personal.size());
    if (result != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Tls - Entropy seed failed: 0x%08X\n",
                static_cast<uint32_t>(-result));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

// Adds to the certificates already trusted, from DER or PEM. For PEM the length has to include a
// terminating zero byte, or the library does not recognise the format.
NLX_Status NLX_TlsSharedContext::AddTrustedCertificates(const uint8_t* data, size_t length) {
    if (!data)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    int result = mbedtls_x509_crt_parse(&m_trusted, data, length);
    // A positive result is the number of certificates in a PEM bundle that could not be parsed;
    // the others were added, so it counts as success.
    if (result < 0) {
        NLX_LOG(NLX_LOG_ERROR, L"X509 - Unable to parse certificate: 0x%08X",
                static_cast<uint32_t>(-result));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

std::string NLX_GetTrustedDeviceFolder() {
    NLX_FilePath folder;
    // An empty result tells AddTrustStore that there is no device folder to read.
    if (folder.SetToSubfolder(NLX_FOLDER_APP_DATA, L"TrustedDevices") != NLX_STATUS_OK)
        return {};
    std::string narrow;
    NLX_WideToUtf8(folder, narrow);
    return narrow;
}

// Fills the trust list from the system's folder and then from the user's device folder. Both are
// optional and the result is 0 even if neither gave a certificate; a verifying handshake then
// fails for lack of a trusted issuer.
NLX_Status NLX_TlsSharedContext::AddTrustStore() {
    // parse_path counts the files it could not parse; only a negative
    // result (no folder) means nothing was read
    const int system = mbedtls_x509_crt_parse_path(&m_trusted, NLX_TLS_SYSTEM_CA_FOLDER);
    if (system < 0)
        NLX_LOG(NLX_LOG_DEV, L"Tls - No system certificates in %S: -0x%04X",
                std::wstring(NLX_TLS_SYSTEM_CA_FOLDER,
                             NLX_TLS_SYSTEM_CA_FOLDER + std::strlen(NLX_TLS_SYSTEM_CA_FOLDER)),
                static_cast<uint32_t>(-system));
    const std::string devices = NLX_GetTrustedDeviceFolder();
    if (!devices.empty())
        AddTrustedFolder(devices);
    return NLX_STATUS_OK;
}

namespace {
// The bytes of a trusted-certificate file, when it is a regular file of the
// user that only the user may read and write; checked on the open file, so
// that it cannot be swapped between the check and the read.
bool ReadPrivateFile(const std::string& path, std::string& bytes) {
    // O_NOFOLLOW refuses a symbolic link in place of the file, and O_NONBLOCK keeps the open from
    // hanging on a named pipe, which the check for a regular file then rejects.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info = {};
    // The mask 077 covers the group's and others' bits: 0600 gives 0 and passes, 0640 leaves 040
    // and is refused. The size must stay below 1 MiB (1048576 bytes), which bounds the allocation
    // that follows.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
              (info.st_mode & 077) == 0 && info.st_size < (1 << 20);
    if (ok) {
        bytes.assign(static_cast<size_t>(info.st_size), '\0');
        size_t done = 0;
        // A read may return less than asked, so it goes on until the size seen by fstat is
        // reached. An error, or an early end because the file shrank, makes the whole file fail,
        // so a truncated certificate is not used.
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            ok = n > 0;
            done += ok ? static_cast<size_t>(n) : 0;
        }
    }
    ::close(fd);
    return ok;
}
}  // namespace

// Trusts the certificates of each ".pem" file in the folder. A file that is refused or unreadable
// costs a warning and the loop goes on, so one bad file does not block the others.
NLX_Status NLX_TlsSharedContext::AddTrustedFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return NLX_STATUS_OK;  // no folder: nothing trusted
    for (const auto& entry : entries) {
        const std::string path = entry.path().string();
        // The comparison is case-sensitive: "device.PEM" is skipped without a warning.
        if (entry.path().extension() != ".pem")
            continue;
        std::wstring name;
        NLX_DecodeUtf8(path, name, NLX_UTF8_REPLACE);
        std::string bytes;
        if (!ReadPrivateFile(path, bytes)) {
            NLX_LOG(NLX_LOG_SYSTEM,
                    L"Tls - Warning: %S is not trusted: it must be a file of this user with mode "
                    L"0600",
                    name);
            continue;
        }
        // The added 1 takes in the zero byte that c_str guarantees behind the text; the library
        // needs it to accept PEM.
        const int result = mbedtls_x509_crt_parse(
            &m_trusted, reinterpret_cast<const unsigned char*>(bytes.c_str()), bytes.size() + 1);
        if (result != 0)
            NLX_LOG(NLX_LOG_SYSTEM, L"Tls - Warning: %S holds no certificate that can be read",
                    name);
    }
    return NLX_STATUS_OK;
}

// Trusts a parsed certificate together with the rest of its chain by feeding each one's DER bytes
// to the parser again. If one fails, those before it stay trusted.
NLX_Status NLX_TlsSharedContext::AddTrustedCertificate(const NLX_X509Certificate& certificate) {
    if (!certificate.IsParsed())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // An initialised but empty list node has no raw bytes, so the test of raw.p ends the walk
    // there.
    for (const mbedtls_x509_crt* c = &certificate.GetChain(); c && c->raw.p; c = c->next) {
        NLX_Status status = AddTrustedCertificates(c->raw.p, c->raw.len);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_IoHandleSocketTls::NLX_IoHandleSocketTls(NLX_TlsSharedContext* context)
    : m_context(context), m_session(std::make_unique<Session>()) {}

// Closes here because virtual calls made from the base destructor no longer reach this class, and
// the session would already be gone.
NLX_IoHandleSocketTls::~NLX_IoHandleSocketTls() {
    if (m_handle != -1)
        Close(0, NLX_SHUTDOWN_BOTH);
}

// Accepts the TLS kind alone, but opens the base as plain TCP, since the base knows no TLS kind.
// The kind and the address are relabelled afterwards; Handshake checks the address's transport.
NLX_Status NLX_IoHandleSocketTls::Open(int32_t kind, const NLX_Address* local) {
    if (kind != NLX_TRANSPORT_TCP_TLS) {
        NLX_LOG(NLX_LOG_ERROR, L"Socket - Invalid transport for TLS socket: %d", kind);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    NLX_Status status = NLX_IoHandleSocket::Open(NLX_TRANSPORT_TCP, local);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_kind = NLX_TRANSPORT_TCP_TLS;
    m_address.SetTransport(NLX_TRANSPORT_TCP_TLS);
    // Close and Reset drop the session, so a socket that is opened again needs a new one.
    if (!m_session)
        m_session = std::make_unique<Session>();
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocketTls::Attach(int32_t kind, int handle, bool owns,
                                         const NLX_Address* address) {
    NLX_Status status = NLX_IoHandleSocket::Attach(kind, handle, owns, address);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The new session is never established, so Send and ReadBuffer refuse the adopted descriptor
    // as well.
    m_session = std::make_unique<Session>();
    m_session->fd = handle;  // no session runs on it: Handshake refuses
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocketTls::Reset() {
    // Dropped without a close notify: the descriptor stays open for someone else, and nothing is
    // written to it.
    m_session.reset();
    return NLX_IoHandleSocket::Reset();
}

// Makes the TCP connection only; no TLS byte is sent before Handshake, which the caller has to
// call next.
NLX_Status NLX_IoHandleSocketTls::Connect(const NLX_Address& peer, uint32_t timeoutMs) {
    if (!m_context)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Status status = NLX_IoHandleSocket::Connect(peer, timeoutMs);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Set again after the base's connect, because Handshake refuses an address that is not marked
    // as TLS.
    m_address.SetTransport(NLX_TRANSPORT_TCP_TLS);
    return NLX_STATUS_OK;
}

// Waits for what the library asked for, within a budget that runs from start over all rounds of
// the caller's loop. With 5000 ms allowed and 1200 ms gone, the wait gets 3800 ms; a time-out of 0
// gives false at once.
bool NLX_IoHandleSocketTls::WaitForLibrary(int result, uint32_t start, uint32_t timeoutMs) const {
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    uint32_t elapsed = NLX_ClockTicks() - start;
    if (elapsed >= timeoutMs)
        return false;
    int options = (result == MBEDTLS_ERR_SSL_WANT_WRITE ? NLX_SELECT_WRITE : NLX_SELECT_READ) |
                  NLX_SELECT_ERRORS;
    // An error event counts as ready too, so the library is called again and meets the error
    // itself. A time-out (0) and a failed wait (-1) both give false.
    return WaitReady(options, timeoutMs - elapsed) > 0;
}

NLX_Status NLX_IoHandleSocketTls::Handshake() {
    // Cleared first, so that the flag speaks of this attempt and not of an earlier one.
    m_certificateRefused = false;
    // A session allows one handshake. Its fd is set below before anything can fail, so after a
    // failed attempt the socket has to be closed and opened again before another try.
    if (!m_session || m_session->fd != -1 || m_handle == -1)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (m_address.GetTransport() != NLX_TRANSPORT_TCP_TLS) {
        NLX_LOG(NLX_LOG_ERROR, L"Socket - Invalid transport for TLS socket: %d",
                m_address.GetTransport());
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    if (!m_context)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    Session& s = *m_session;
    s.fd = m_handle;
    if (mbedtls_ssl_config_defaults(&s.config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                    MBEDTLS_SSL_PRESET_DEFAULT) != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    const bool verify = m_context->GetVerifyPeer();
    if (verify) {
        mbedtls_ssl_conf_authmode(&s.config, MBEDTLS_SSL_VERIFY_REQUIRED);
        mbedtls_ssl_conf_ca_chain(&s.config, m_context->GetTrustedCertificates(), nullptr);
        const uint32_t ip = htonl(m_address.GetIpv4());
        std::memcpy(s.ip, &ip, 4);
        mbedtls_ssl_conf_verify(&s.config, &Session::Verify, &s);
    } else {
        mbedtls_ssl_conf_authmode(&s.config, MBEDTLS_SSL_VERIFY_OPTIONAL);
        NLX_LOG(NLX_LOG_SYSTEM,
                L"Tls - Warning: peer verification is off; the server at %S is not authenticated",
                m_address.GetText());
    }
    // The configuration is completed before mbedtls_ssl_setup, which ties the context to it.
    mbedtls_ssl_conf_rng(&s.config, mbedtls_ctr_drbg_random, m_context->GetGenerator());
    if (mbedtls_ssl_setup(&s.ssl, &s.config) != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    if (verify) {
        const uint32_t a = m_address.GetIpv4();
        std::string host = std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." +
                           std::to_string((a >> 8) & 0xFF) + "." + std::to_string(a & 0xFF);
        if (mbedtls_ssl_set_hostname(&s.ssl, host.c_str()) != 0)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    mbedtls_ssl_set_bio(&s.ssl, &s.fd, SendCallback, ReceiveCallback, nullptr);

    const uint32_t start = NLX_ClockTicks();
    // Each call takes the exchange as far as the socket allows. The time limit covers the
    // handshake as a whole, not each message.
    for (;;) {
        int result = mbedtls_ssl_handshake(&s.ssl);
        if (result == 0) {
            s.established = true;
            return NLX_STATUS_OK;
        }
        if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE) {
            if (WaitForLibrary(result, start, m_handshakeTimeoutMs))
                continue;
            NLX_LOG(NLX_LOG_ERROR, L"Tls - Handshake with %S timed out after %u ms",
                    m_address.GetText(), m_handshakeTimeoutMs);
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
        if (result == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED) {
            // The returned status is the same for every failed exchange; this flag lets the caller
            // tell a refused certificate from a time-out or a protocol error.
            m_certificateRefused = true;
            char reason[512] = {};
            mbedtls_x509_crt_verify_info(reason, sizeof(reason), "",
                                         mbedtls_ssl_get_verify_result(&s.ssl));
            // The library writes one finding per line. The last line break is dropped and the
            // inner ones become semicolons, so two findings "A" and "B" are logged as "A;B" on a
            // single line.
            std::string text(reason);
            while (!text.empty() && text.back() == '\n') text.pop_back();
            for (char& c : text)
                if (c == '\n')
                    c = ';';
            NLX_LOG(NLX_LOG_ERROR, L"Tls - The certificate of %S did not verify: %S",
                    m_address.GetText(), std::wstring(text.begin(), text.end()));
        } else {
            char reason[160] = {};
            mbedtls_strerror(result, reason, sizeof(reason));
            NLX_LOG(NLX_LOG_ERROR, L"Tls - Handshake with %S failed: -0x%04X (%S)",
                    m_address.GetText(), static_cast<uint32_t>(-result),
                    std::wstring(reason, reason + std::strlen(reason)));
        }
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
}

// Sends through the session; the destination is ignored because the stream has one peer. The
// library may take less than asked, at most one record, so the caller must go by the returned
// length. After an error that length is 0.
NLX_Status NLX_IoHandleSocketTls::Send(const void* data, uint32_t& length, const NLX_Address*) {
    const uint32_t asked = length;
    length = 0;
    if (!m_session || !m_session->established)
        return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
    const uint32_t start = NLX_ClockTicks();
    for (;;) {
        // After a WANT result the library expects the same data and length again, as part of the
        // record may already be on its way; hence asked is kept apart from length.
        int result =
            mbedtls_ssl_write(&m_session->ssl, static_cast<const unsigned char*>(data), asked);
        if (result >= 0) {
            length = static_cast<uint32_t>(result);
            return NLX_STATUS_OK;
        }
        if ((result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE) &&
            WaitForLibrary(result, start, m_writeTimeoutMs))
            continue;
        return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
    }
}

// Returns decrypted bytes. When no application data is ready the status is 0 with length 0, unlike
// the base class's 503, so callers must look at the length.
NLX_Status NLX_IoHandleSocketTls::ReadBuffer(void* buffer, uint32_t& length, NLX_Address* sender) {
    const uint32_t capacity = length;
    length = 0;
    if (!m_session || !m_session->established)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The library also returns WANT_READ after records without application data or with a part of
    // one, so it is asked again at once, up to 20 calls in all, without waiting for readiness.
    for (int call = 1;; ++call) {
        int result =
            mbedtls_ssl_read(&m_session->ssl, static_cast<unsigned char*>(buffer), capacity);
        if (result > 0) {
            // A stream does not report a sender per read, so the connected peer's address is
            // given. Without data the sender is left untouched.
            if (sender && m_kind == NLX_TRANSPORT_TCP_TLS) {
                *sender = m_address;
                sender->SetTransport(NLX_TRANSPORT_TCP_TLS);
            }
            length = static_cast<uint32_t>(result);
            return NLX_STATUS_OK;
        }
        if (result == MBEDTLS_ERR_SSL_WANT_READ) {
            if (call < 20)
                continue;
            return NLX_STATUS_OK;
        }
        if (result == MBEDTLS_ERR_SSL_WANT_WRITE)
            return NLX_STATUS_OK;
        // An orderly end and a reset by the peer are ordinary ways to lose the link, so they
        // return without a log entry; other errors are logged below but give the same status.
        if (result == 0 || result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY ||
            result == MBEDTLS_ERR_NET_CONN_RESET)
            return NLX_STATUS_SOCKET_CLOSED;
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        if (result == MBEDTLS_ERR_NET_RECV_FAILED)
            NLX_LOG(NLX_LOG_ERROR, L"Socket receive failed");
        else
            NLX_LOG(NLX_LOG_ERROR, L"Socket receive returned %d", result);
        return NLX_FAIL(NLX_STATUS_SOCKET_CLOSED);
    }
}

// Tells of bytes that are decrypted but not yet fetched. If a record held 1000 bytes and the
// caller read 400, the other 600 sit in the library and the descriptor need not become readable,
// so a readiness wait alone would miss them.
bool NLX_IoHandleSocketTls::HasBufferedData() const {
    return m_handle != -1 && m_session && mbedtls_ssl_get_bytes_avail(&m_session->ssl) != 0;
}

NLX_Status NLX_IoHandleSocketTls::Shutdown(uint32_t timeoutMs, int32_t direction) {
    if (m_handle == -1)
        return NLX_STATUS_OK;
    if (m_session && m_session->established) {
        // The notify has to go out before the base class shuts the sending side. It is tried once,
        // whatever the direction, and a full send buffer is accepted instead of waited for.
        int result = mbedtls_ssl_close_notify(&m_session->ssl);
        if (result != 0 && result != MBEDTLS_ERR_SSL_WANT_WRITE)
            NLX_LOG(NLX_LOG_ERROR, L"Socket - TLS close notify failed");
        // Stops Send and ReadBuffer, and keeps a second Shutdown from sending another notify.
        m_session->established = false;
    }
    NLX_Status status = NLX_IoHandleSocket::Shutdown(timeoutMs, direction);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// Can be called repeatedly: without a descriptor it just drops the session and returns 0. A
// failing base close is traced and returned, but the session goes in that case too.
NLX_Status NLX_IoHandleSocketTls::Close(uint32_t timeoutMs, int32_t direction) {
    NLX_Status status = NLX_STATUS_OK;
    if (m_handle != -1) {
        status = NLX_IoHandleSocket::Close(timeoutMs, direction);
        if (status != NLX_STATUS_OK)
            NLX_TRACE(status);
    }
    m_session.reset();  // the descriptor is already closed
    return status;
}

// The mode matters to the time limits of Handshake and Send: on a non-blocking descriptor the
// callbacks return WANT results and WaitForLibrary does the waiting, while on a blocking one the
// wait happens inside send or recv and the limit is checked after they return.
NLX_Status NLX_IoHandleSocketTls::SetNonBlocking(bool on) {
    NLX_Status status = NLX_IoHandleSocket::SetNonBlocking(on);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}
