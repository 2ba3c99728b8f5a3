#pragma once
// TLS client connections over the stream socket, on Mbed TLS 2. The shared
// context holds the random generator and the peer-verification settings; the
// transport makes one context and one socket per connection.
//
// Debian builds Mbed TLS with its pthread threading layer, whose mutex hooks
// are in place from program start and are never torn down, so contexts and
// sockets on several link threads work side by side without set-up here.

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <memory>
#include <string>

#include "comms/IoHandleSocket.h"
#include "comms/X509Certificate.h"

class NLX_TlsSharedContext {
  public:
    NLX_TlsSharedContext();
    virtual ~NLX_TlsSharedContext();
    NLX_TlsSharedContext(const NLX_TlsSharedContext&) = delete;
    NLX_TlsSharedContext& operator=(const NLX_TlsSharedContext&) = delete;

    // Seeds the generator with a text unique to this context and the caller's
    // text; 0 or 105.
    NLX_Status Seed(const std::string& callerText);

    // On by default: the server's chain must verify against the trusted
    // certificates and name the address connected to. Every connection made
    // with it off logs a warning.
    void SetVerifyPeer(bool on) { m_verifyPeer = on; }
    bool GetVerifyPeer() const { return m_verifyPeer; }
    // Adds CA certificates (PEM with its terminating zero, or DER); 0 or 105.
    NLX_Status AddTrustedCertificates(const uint8_t* data, size_t length);
    NLX_Status AddTrustedCertificate(const NLX_X509Certificate& certificate);
    // The trust store of device links: the CAs of the system's folder and the
    // program's folder of trusted device certificates (NLX_GetTrustedDeviceFolder).
    // A missing folder adds nothing; 0.
    NLX_Status AddTrustStore();
    // The PEM files (".pem") of a folder. Only a regular file of the user that
    // nobody else may read or change (mode 0600) counts: anything else is
    // skipped with a log line, so that nothing is trusted that the user did
    // not put there.
    NLX_Status AddTrustedFolder(const std::string& folder);

    mbedtls_ctr_drbg_context* GetGenerator() { return &m_drbg; }
    mbedtls_x509_crt* GetTrustedCertificates() { return &m_trusted; }

  private:
    mbedtls_entropy_context m_entropy;
    mbedtls_ctr_drbg_context m_drbg;
    bool m_verifyPeer = true;
    mbedtls_x509_crt m_trusted;
};

// The system's folder of trusted CA certificates.
inline constexpr char NLX_TLS_SYSTEM_CA_FOLDER[] = "/etc/ssl/certs";
// The program's folder of the device certificates the user trusts: the
// "TrustedDevices" folder of the program's data folder.
std::string NLX_GetTrustedDeviceFolder();

class NLX_IoHandleSocketTls : public NLX_IoHandleSocket {
  public:
    // The context is not owned; it must outlive the connection.
    explicit NLX_IoHandleSocketTls(NLX_TlsSharedContext* context);
    ~NLX_IoHandleSocketTls() override;

    // Kind 5 only (200 otherwise).
    NLX_Status Open(int32_t kind, const NLX_Address* local = nullptr) override;
    // An adopted descriptor has no TLS session: Handshake answers 201.
    NLX_Status Attach(int32_t kind, int handle, bool owns,
                      const NLX_Address* address = nullptr) override;
    NLX_Status Reset() override;
    NLX_Status Connect(const NLX_Address& peer, uint32_t timeoutMs) override;
    // Runs the client handshake, waiting for socket readiness between steps
    // within the handshake time-out: 0, 105 (refused certificate or name
    // included), 200, 201 (twice, or without a socket).
    NLX_Status Handshake() override;
    // The last handshake failed because the server's certificate did not
    // verify (another try would fail the same way).
    bool WasCertificateRefused() const { return m_certificateRefused; }
    // Sends the close notify, then the plain shutdown.
    NLX_Status Shutdown(uint32_t timeoutMs, int32_t direction) override;
    NLX_Status Close(uint32_t timeoutMs, int32_t direction) override;
    NLX_Status SetNonBlocking(bool on) override;
    bool HasBufferedData() const override;
    // 0 or 500; waits for readiness within the write time-out.
    NLX_Status Send(const void* data, uint32_t& length, const NLX_Address* destination) override;
    // 0 (possibly with 0 bytes), or 502 when the peer closed or the read failed.
    NLX_Status ReadBuffer(void* buffer, uint32_t& length, NLX_Address* sender) override;

    void SetTimeouts(uint32_t handshakeMs, uint32_t writeMs) {
        m_handshakeTimeoutMs = handshakeMs;
        m_writeTimeoutMs = writeMs;
    }

  private:
    struct Session;
    // Waits for the readiness that the library asked for; false on time-out.
    bool WaitForLibrary(int result, uint32_t start, uint32_t timeoutMs) const;

    NLX_TlsSharedContext* m_context;
    std::unique_ptr<Session> m_session;
    bool m_certificateRefused = false;
    uint32_t m_handshakeTimeoutMs = 10000;
    uint32_t m_writeTimeoutMs = 10000;
};
