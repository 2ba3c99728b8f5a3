// Secrets in the types: every marked member is masked by the masked write,
// with the mask text of the HTTP traces, and no log entry shows one.
#include <gtest/gtest.h>

#include <set>

#include "comms/HttpHeader.h"
#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

const std::wstring kSecrets[] = {L"user-pw-4711",           L"remote-pw-0815", L"A1B2C3D4E5F6",
                                 L"yard-secret-passphrase", L"eap-pw-42",      L"PRIVATEKEYBYTES"};

struct Secrets {
    NLX_OnvifUser user;
    NLX_OnvifRemoteUser remote;
    NLX_OnvifDot11PSKSet psk;
    NLX_OnvifEAPMethodConfiguration eap;
    NLX_OnvifCertificateWithPrivateKey keyed;

    Secrets() {
        user.Password = kSecrets[0];
        remote.Password = kSecrets[1];
        psk.Key = kSecrets[2];
        psk.Passphrase = kSecrets[3];
        eap.Password = kSecrets[4];
        NLX_NewPointee(keyed.PrivateKey);
        keyed.PrivateKey->Data = kSecrets[5];
    }

    // Every object, each as the root element of its type.
    std::string WriteAll() {
        return WriteOnvif(user) + WriteOnvif(remote) + WriteOnvif(psk) + WriteOnvif(eap) +
               WriteOnvif(keyed);
    }
};

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class OnvifSecretsTest : public nlx_test::LogTest {};

TEST_F(OnvifSecretsTest, TheDescriptorsMarkEverySecret) {
    std::set<std::wstring> marked;
    for (const NLX_OnvifTypeInfo* info : NLX_OnvifRegistry()) {
        for (const NLX_OnvifMember& m : info->Members()) {
            if (m.secret)
                marked.insert(std::wstring(info->className) + L"." + m.name);
        }
    }
    EXPECT_EQ(marked, (std::set<std::wstring>{
                          L"NLX_OnvifUser.Password", L"NLX_OnvifRemoteUser.Password",
                          L"NLX_OnvifDot11PSKSet.Key", L"NLX_OnvifDot11PSKSet.Passphrase",
                          L"NLX_OnvifEAPMethodConfiguration.Password",
                          L"NLX_OnvifCertificateWithPrivateKey.PrivateKey"}));
}

TEST_F(OnvifSecretsTest, TheMaskedWriteShowsNoSecret) {
    Secrets secrets;
    const std::string plain = secrets.WriteAll();
    for (const std::wstring& secret : kSecrets)
        EXPECT_NE(plain.find(nlx_test::Narrow(secret)), std::string::npos);
    std::string masked;
    {
        NLX_OnvifMaskSecrets mask;
        NLX_OnvifMaskSecrets nested;
        masked = secrets.WriteAll();
    }
    for (const std::wstring& secret : kSecrets)
        EXPECT_EQ(masked.find(nlx_test::Narrow(secret)), std::string::npos) << masked;
    EXPECT_EQ(Count(masked, nlx_test::Narrow(NLX_LOG_SECRET_MASK)), 6u) << masked;
    EXPECT_NE(masked.find("<PrivateKey>*****</PrivateKey>"), std::string::npos) << masked;
    EXPECT_FALSE(NLX_OnvifMaskSecrets::Active());
    EXPECT_EQ(secrets.WriteAll(), plain);
    // one form in every log: the HTTP traces mask with the same text
    EXPECT_EQ(
        NLX_MaskHttpSecrets("GET / HTTP/1.1\r\nAuthorization: Digest x\r\n\r\n"),
        "GET / HTTP/1.1\r\nAuthorization: " + nlx_test::Narrow(NLX_LOG_SECRET_MASK) + "\r\n\r\n");
}

// A read that fails after the secrets were taken traces its failure, never
// a value: each document cut just after its secret, and a user with a
// foreign child after its password.
TEST_F(OnvifSecretsTest, AFailingReadLogsNoSecret) {
    log.ExpectErrors();
    Secrets secrets;
    struct Case {
        NLX_SoapType& object;
        std::string xml;
        std::wstring root;
    };
    const Case cases[] = {
        {secrets.user, WriteOnvif(secrets.user), L"User"},
        {secrets.remote, WriteOnvif(secrets.remote), L"RemoteUser"},
        {secrets.psk, WriteOnvif(secrets.psk), L"Dot11PSKSet"},
        {secrets.eap, WriteOnvif(secrets.eap), L"EAPMethodConfiguration"},
        {secrets.keyed, WriteOnvif(secrets.keyed), L"CertificateWithPrivateKey"},
    };
    size_t failed = 0;
    for (const Case& c : cases) {
        for (const std::wstring& secret : kSecrets) {
            const size_t at = c.xml.find(nlx_test::Narrow(secret));
            if (at == std::string::npos)
                continue;
            EXPECT_NE(ReadOnvif(c.object, c.xml.substr(0, at + secret.size()), c.root), 0);
            ++failed;
        }
    }
    EXPECT_EQ(failed, 6u);
    std::string user = WriteOnvif(secrets.user);
    user.insert(user.find("</Password>") + 11, "<v:Note xmlns:v=\"urn:v\">x</v:Note>");
    EXPECT_EQ(ReadOnvif(secrets.user, user, L"User"), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_FALSE(log.Entries().empty());
    for (const std::wstring& secret : kSecrets) EXPECT_FALSE(log.Contains(secret));
}

}  // namespace
