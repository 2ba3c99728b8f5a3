// TLS client sockets against socat's TLS listener with a test CA: a verified
// echo, the close notify, a wrong CA, a wrong host name and verification off.

#include "comms/IoHandleSocketTls.h"

#include <gtest/gtest.h>
#include <netinet/in.h>

#include <memory>
#include <string>

#include "comms/peer/PeerProcess.h"
#include "core/SelectEvent.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"

namespace {

using nlx_test::PeerProcess;
using nlx_test::ScratchFolder;

class TlsPeer : public nlx_test::LogTest {
  protected:
    // The test CA and its certificates are made once for the whole suite. With a program missing,
    // s_dir stays null and s_ready false.
    static void SetUpTestSuite() {
        if (!nlx_test::HasProgram("socat") || !nlx_test::HasProgram("openssl"))
            return;
        s_dir = std::make_unique<ScratchFolder>();
        s_ready = nlx_test::MakeTestAuthority(*s_dir);
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // The programs are asked for before s_ready is checked, because that flag is also false when
    // SetUpTestSuite returned early over a missing one.
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("socat", "socat");
        NLX_REQUIRE_PROGRAM("openssl", "openssl");
        ASSERT_TRUE(s_ready) << "openssl could not make the test CA";
    }

    // socat's TLS listener for one connection, running the command on it.
    void StartServer(const std::string& certificate, const std::string& command) {
        port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        const std::string listen =
            "OPENSSL-LISTEN:" + std::to_string(port) +
            ",bind=127.0.0.1,reuseaddr,cert=" + s_dir->File(certificate + ".pem") +
            ",key=" + s_dir->File(certificate + ".key") + ",verify=0";
        ASSERT_TRUE(server.Start({"socat", listen, command}));
        // Readiness is read from /proc/net/tcp, not tried with a connection, which would use up
        // the single one this listener takes.
        ASSERT_TRUE(server.WaitUntilBound(true, port));
    }

    void Trust(const std::string& ca) {
        std::string pem = nlx_test::ReadWholeFile(s_dir->File(ca + ".pem"));
        // The length counts the terminating zero that c_str() supplies, so PEM text of N
        // characters goes in as N + 1 bytes.
        ASSERT_EQ(context.AddTrustedCertificates(reinterpret_cast<const uint8_t*>(pem.c_str()),
                                                 pem.size() + 1),
                  NLX_STATUS_OK);
    }

    // The calling order of the TCP transport, up to the handshake's result.
    NLX_Status Connect(NLX_IoHandleSocketTls& s) {
        EXPECT_EQ(context.Seed("test link"), NLX_STATUS_OK);
        EXPECT_EQ(s.Open(NLX_TRANSPORT_TCP_TLS), NLX_STATUS_OK);
        EXPECT_EQ(s.SetNonBlocking(true), NLX_STATUS_OK);
        NLX_Address peer;
        peer.SetIpv4(INADDR_LOOPBACK);
        peer.SetPort(port);
        EXPECT_EQ(s.Connect(peer, 0), NLX_STATUS_OK);
        NLX_SelectEventList list;
        // A TCP socket turns writable once its non-blocking connect has ended, so this wait must
        // come before the handshake, which needs an established connection.
        list.AddSocket(s.GetHandle(), NLX_SELECT_WRITE | NLX_SELECT_ERRORS);
        EXPECT_EQ(list.Wait({5, 0}), NLX_STATUS_OK);
        return s.Handshake();
    }

    // Reads until bytes come or the read reports a failure.
    NLX_Status ReadSome(NLX_IoHandleSocketTls& s, std::string& text) {
        char buffer[256];
        for (int pass = 0; pass < 100; ++pass) {
            // Bytes already decrypted inside the TLS layer no longer show on the socket, so
            // waiting there first could time out with data at hand.
            if (!s.HasBufferedData()) {
                NLX_SelectEventList list;
                list.AddSocket(s.GetHandle(), NLX_SELECT_READ);
                if (list.Wait({5, 0}) != NLX_STATUS_OK)
                    return NLX_STATUS_TIME_OUT;
            }
            uint32_t length = sizeof(buffer);
            NLX_Status status = s.ReadBuffer(buffer, length, nullptr);
            if (status != NLX_STATUS_OK)
                return status;
            // An OK read of zero bytes is not the end: a TLS record may carry no application data,
            // such as a session ticket. The loop then tries again, for at most 100 passes.
            if (length > 0) {
                text.assign(buffer, length);
                return NLX_STATUS_OK;
            }
        }
        return NLX_STATUS_TIME_OUT;
    }

    static inline std::unique_ptr<ScratchFolder> s_dir;
    static inline bool s_ready = false;
    PeerProcess server;
    int port = 0;
    NLX_TlsSharedContext context;
};

TEST_F(TlsPeer, VerifiedEchoThenCloseNotifyGives502) {
    StartServer("server", "EXEC:head -c 5");  // echoes five bytes, then closes the session
    Trust("ca");
    NLX_IoHandleSocketTls s(&context);
    ASSERT_EQ(Connect(s), NLX_STATUS_OK);
    log.ExpectErrors();
    EXPECT_EQ(s.Handshake(), NLX_STATUS_INVALID_CALL);  // once per connection
    log.Strict();
    uint32_t length = 5;
    ASSERT_EQ(s.Send("hello", length, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(length, 5u);
    std::string echoed;
    ASSERT_EQ(ReadSome(s, echoed), NLX_STATUS_OK);
    EXPECT_EQ(echoed, "hello");
    std::string more;
    // head ends after five bytes and socat closes the session, which must arrive as its own
    // status, not as an empty OK read.
    EXPECT_EQ(ReadSome(s, more), NLX_STATUS_SOCKET_CLOSED);
    EXPECT_EQ(s.Close(0, NLX_SHUTDOWN_BOTH), NLX_STATUS_OK);
}

TEST_F(TlsPeer, CertificateFromAnotherCaFails) {
    StartServer("server", "EXEC:cat");
    // The server's certificate is signed by "ca", so a client trusting just "otherca" finds no
    // chain to a trusted root.
    Trust("otherca");
    log.ExpectErrors();
    NLX_IoHandleSocketTls s(&context);
    EXPECT_EQ(Connect(s), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"did not verify"));
}

TEST_F(TlsPeer, CertificateNamingAnotherHostFails) {
    StartServer("otherhost", "EXEC:cat");
    // Here the chain is good, as "ca" signed this certificate too; the name alone is wrong,
    // because it lists DNS:otherhost while the client connects to 127.0.0.1.
    Trust("ca");
    log.ExpectErrors();
    NLX_IoHandleSocketTls s(&context);
    EXPECT_EQ(Connect(s), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"did not verify"));
}

TEST_F(TlsPeer, VerificationOffAcceptsAndWarns) {
    StartServer("otherhost", "EXEC:cat");
    // No CA is added here and the certificate names another host, so either check would stop the
    // handshake if it still ran.
    context.SetVerifyPeer(false);
    NLX_IoHandleSocketTls s(&context);
    ASSERT_EQ(Connect(s), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"peer verification is off"));
    uint32_t length = 3;
    ASSERT_EQ(s.Send("abc", length, nullptr), NLX_STATUS_OK);
    std::string echoed;
    ASSERT_EQ(ReadSome(s, echoed), NLX_STATUS_OK);
    EXPECT_EQ(echoed, "abc");
}

TEST_F(TlsPeer, SocketRefusesPlainKind) {
    log.ExpectErrors();
    NLX_IoHandleSocketTls s(&context);
    EXPECT_EQ(s.Open(NLX_TRANSPORT_TCP), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Socket - Invalid transport for TLS socket: 1"));
}

}  // namespace
