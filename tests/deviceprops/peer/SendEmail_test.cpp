// The e-mail action hands its mail to msmtp, which sends it over STARTTLS
// with AUTH to an aiosmtpd sink on loopback; msmtp trusts the sink's test CA.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../MailEnvironment.h"
#include "comms/peer/PeerProcess.h"
#include "deviceprops/CameraActionSendEmail.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadWholeFile;

// Stores each message as NNN.eml with the envelope, TLS and AUTH state
// prepended; STARTTLS and AUTH are required.
constexpr const char* kSmtpSink = R"PY(
import os, signal, ssl, sys, threading
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

port, outdir, cert, key, user, password = sys.argv[1:7]

class Sink:
    count = 0
    async def handle_DATA(self, server, session, envelope):
        Sink.count += 1
        head = "X-Envelope-From: %s\nX-Envelope-To: %s\nX-TLS: %s\nX-Auth: %s\n" % (
            envelope.mail_from, ",".join(envelope.rcpt_tos),
            "yes" if session.ssl else "no", "yes" if session.authenticated else "no")
        path = os.path.join(outdir, "%03d.eml" % Sink.count)
        with open(path + ".part", "wb") as f:
            f.write(head.encode() + envelope.original_content)
        os.rename(path + ".part", path)
        return "250 OK"

def check(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == user.encode() \
        and data.password == password.encode()
    return AuthResult(success=ok, handled=False)

context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
controller = Controller(Sink(), hostname="127.0.0.1", port=int(port), tls_context=context,
                        require_starttls=True, authenticator=check, auth_required=True)
controller.start()
signal.signal(signal.SIGTERM, lambda *a: os._exit(0))
threading.Event().wait()
)PY";

class SendEmailPeerTest : public nlx_test::LogTest {
  protected:
    SendEmailPeerTest() : environment(scratch.File("run")) {}

    void SetUp() override {
        ASSERT_TRUE(nlx_test::MakeTestAuthority(scratch));
        std::filesystem::create_directory(scratch.File("mail"));
        std::ofstream(scratch.File("smtp_sink.py")) << kSmtpSink;
        port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_TRUE(
            sink.Start({"/usr/bin/python3", scratch.File("smtp_sink.py"), std::to_string(port),
                        scratch.File("mail"), scratch.File("server.pem"),
                        scratch.File("server.key"), "mailer", "mail-pw-1"},
                       scratch.File("sink.log")));
        ASSERT_TRUE(sink.WaitUntilBound(true, port)) << ReadWholeFile(scratch.File("sink.log"));
        environment.settings.mailTrustFile.value =
            std::filesystem::path(scratch.File("ca.pem")).wstring();
    }

    NLX_Status Send(const std::wstring& password, const NLX_EmailTexts& texts) {
        NLX_CameraActionSendEmail action;
        return action.Send(L"127.0.0.1", static_cast<uint32_t>(port), L"mailer", password, texts);
    }
    NLX_Status Send(const std::wstring& password) {
        return Send(password, {L"", L"cam@example.org", L"ops@example.org", L"Alarm on Gate Camera",
                               L"Motion seen at the gate.\nSecond line."});
    }
    std::string Mail(int number) const {
        char name[16];
        std::snprintf(name, sizeof(name), "%03d.eml", number);
        // SMTP carries CR LF line ends
        std::string mail = ReadWholeFile(scratch.File("mail") + "/" + name);
        std::erase(mail, '\r');
        return mail;
    }

    nlx_test::ScratchFolder scratch;
    nlx_test::MailEnvironment environment;
    nlx_test::PeerProcess sink;
    int port = 0;
};

TEST_F(SendEmailPeerTest, TheComposedMailArrivesOverTlsWithAuth) {
    ASSERT_EQ(Send(L"mail-pw-1"), 0) << ReadWholeFile(scratch.File("sink.log"));
    const std::string mail = Mail(1);
    EXPECT_NE(mail.find("X-Envelope-To: ops@example.org\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("X-TLS: yes\nX-Auth: yes\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("From: cam@example.org"), std::string::npos) << mail;
    EXPECT_NE(mail.find("To: ops@example.org"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Subject: Alarm on Gate Camera"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Motion seen at the gate.\nSecond line."), std::string::npos) << mail;

    // the envelope sender is the From address, which a real server checks
    EXPECT_NE(mail.find("X-Envelope-From: cam@example.org\n"), std::string::npos) << mail;

    EXPECT_TRUE(environment.Files().empty());
    struct stat info {};
    ASSERT_EQ(::stat(environment.mailFolder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(log.Contains(L"Action - Sending email with subject 'Alarm on Gate Camera'"));
    EXPECT_FALSE(log.Contains(L"mail-pw-1"));
}

TEST_F(SendEmailPeerTest, AWrongPasswordFailsWithTheClientsExitStatus) {
    log.ExpectErrors();
    EXPECT_EQ(Send(L"wrong-pw"), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"Action - Email client exited with status 77"));
    EXPECT_FALSE(log.Contains(L"wrong-pw"));
    EXPECT_TRUE(environment.Files().empty());
    EXPECT_EQ(Mail(1), "");
}

// A subject (a composed device name) with a line break adds no header and
// no recipient: the break is sent as "?", as is a character above 127. (A
// From text with one is no plain sender address and is refused before.)
TEST_F(SendEmailPeerTest, LineBreaksInHeaderTextsAddNoHeader) {
    ASSERT_EQ(Send(L"mail-pw-1", {L"", L"cam@example.org", L"ops@example.org",
                                  L"Alarm on Gate\r\nBcc: thief@example.org \u00e9", L"m"}),
              0);
    const std::string mail = Mail(1);
    EXPECT_NE(mail.find("X-Envelope-To: ops@example.org\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Subject: Alarm on Gate??Bcc: thief@example.org ?\n"), std::string::npos)
        << mail;
    EXPECT_EQ(mail.find("\nBcc:"), std::string::npos) << mail;
}

TEST_F(SendEmailPeerTest, AClientThatDoesNotFinishIsStopped) {
    log.ExpectErrors();
    const std::string client = scratch.File("slow-client");
    std::ofstream(client) << "#!/bin/sh\nexec sleep 60\n";
    ::chmod(client.c_str(), 0700);
    environment.settings.mailClientPath.value = std::filesystem::path(client).wstring();
    environment.settings.mailClientTimeout.value = 200;
    EXPECT_EQ(Send(L"mail-pw-1"), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"Action - Email client did not finish within 200 ms"));
    EXPECT_TRUE(environment.Files().empty());
}

// Two mails at the same time, each to a server of its own with a login of
// its own: each arrives at its own server, with its own sender.
TEST_F(SendEmailPeerTest, TwoMailsAtOnceEachReachTheirOwnServer) {
    std::filesystem::create_directory(scratch.File("mail2"));
    const int port2 = nlx_test::FreeLoopbackPort(SOCK_STREAM);
    nlx_test::PeerProcess sink2;
    ASSERT_TRUE(
        sink2.Start({"/usr/bin/python3", scratch.File("smtp_sink.py"), std::to_string(port2),
                     scratch.File("mail2"), scratch.File("server.pem"), scratch.File("server.key"),
                     "other", "mail-pw-2"},
                    scratch.File("sink2.log")));
    ASSERT_TRUE(sink2.WaitUntilBound(true, port2)) << ReadWholeFile(scratch.File("sink2.log"));
    constexpr int kRounds = 3;
    NLX_Status first = NLX_STATUS_OK;
    std::thread other([&] {
        for (int i = 0; i < kRounds && first == NLX_STATUS_OK; ++i) first = Send(L"mail-pw-1");
    });
    NLX_Status second = NLX_STATUS_OK;
    for (int i = 0; i < kRounds && second == NLX_STATUS_OK; ++i) {
        NLX_CameraActionSendEmail action;
        second = action.Send(L"127.0.0.1", static_cast<uint32_t>(port2), L"other", L"mail-pw-2",
                             {L"", L"yard@example.org", L"ops2@example.org", L"Yard", L"m"});
    }
    other.join();
    ASSERT_EQ(first, 0) << ReadWholeFile(scratch.File("sink.log"));
    ASSERT_EQ(second, 0) << ReadWholeFile(scratch.File("sink2.log"));
    for (int i = 1; i <= kRounds; ++i) {
        EXPECT_NE(Mail(i).find("X-Envelope-From: cam@example.org\n"), std::string::npos);
        std::string mail =
            ReadWholeFile(scratch.File("mail2") + "/00" + std::to_string(i) + ".eml");
        EXPECT_NE(mail.find("X-Envelope-From: yard@example.org\n"), std::string::npos) << mail;
        EXPECT_NE(mail.find("Subject: Yard"), std::string::npos) << mail;
    }
    EXPECT_TRUE(environment.Files().empty());
}

}  // namespace
