// Keys and certificates made by openssl: PEM and DER in, PEM out, read back
// by openssl as the same key or certificate.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "comms/Pkcs8Key.h"
#include "comms/X509Certificate.h"
#include "comms/peer/PeerProcess.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"

namespace {

using nlx_test::ReadWholeFile;
using nlx_test::RunProgram;

// Each byte becomes one wide character with no decoding, which is enough for PEM because it is
// plain ASCII.
std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}
std::string Narrow(const std::wstring& s) {
    return std::string(s.begin(), s.end());
}

class KeyCertificate : public nlx_test::LogTest {
  protected:
    void SetUp() override { NLX_REQUIRE_PROGRAM("openssl", "openssl"); }
    std::string File(const std::string& name) { return dir.File(name); }
    // What openssl prints for the data in the file (for example the public key).
    std::string OpensslOutput(std::vector<std::string> args) {
        // Both runs of a comparison write the same out.txt: RunProgram truncates it, and the text
        // is read into a string before the next run starts.
        EXPECT_EQ(RunProgram(args, File("out.txt")), 0);
        return ReadWholeFile(File("out.txt"));
    }
    nlx_test::ScratchFolder dir;
};

TEST_F(KeyCertificate, Pkcs8KeysComeBackInTheirLibraryForm) {
    struct Case {
        const char* algorithm;
        const char* option;
        // The header of the algorithm's own key format. genpkey writes the generic "BEGIN PRIVATE
        // KEY" form, so finding this marker shows that the key was converted, not passed through.
        const wchar_t* marker;
    };
    for (const Case& c : {Case{"RSA", "rsa_keygen_bits:2048", L"BEGIN RSA PRIVATE KEY"},
                          Case{"EC", "ec_paramgen_curve:P-256", L"BEGIN EC PRIVATE KEY"}}) {
        SCOPED_TRACE(c.algorithm);
        ASSERT_EQ(RunProgram({"openssl", "genpkey", "-algorithm", c.algorithm, "-pkeyopt", c.option,
                              "-out", File("key.pem")}),
                  0);
        NLX_Pkcs8Key key;
        ASSERT_EQ(key.ParseText(Wide(ReadWholeFile(File("key.pem")))), NLX_STATUS_OK);
        std::wstring pem;
        ASSERT_EQ(key.WritePemText(pem), NLX_STATUS_OK);
        EXPECT_NE(pem.find(c.marker), std::wstring::npos);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before openssl reads it.
        std::ofstream(File("ours.pem")) << Narrow(pem);
        // The two files differ as text, so the keys are compared by the public half that openssl
        // derives from each.
        EXPECT_EQ(OpensslOutput({"openssl", "pkey", "-in", File("ours.pem"), "-pubout"}),
                  OpensslOutput({"openssl", "pkey", "-in", File("key.pem"), "-pubout"}));

        // Declared first and assigned after, so that the assignment operator runs and not the copy
        // constructor.
        NLX_Pkcs8Key copy;
        copy = key;  // through the PEM text
        std::wstring copied;
        ASSERT_EQ(copy.WritePemText(copied), NLX_STATUS_OK);
        EXPECT_EQ(copied, pem);
    }
}

TEST_F(KeyCertificate, DerKeyParsesAndEncryptedKeyIsRefused) {
    ASSERT_EQ(RunProgram({"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt",
                          "ec_paramgen_curve:P-256", "-out", File("key.pem")}),
              0);
    ASSERT_EQ(RunProgram({"openssl", "pkey", "-in", File("key.pem"), "-outform", "DER", "-out",
                          File("key.der")}),
              0);
    const std::string der = ReadWholeFile(File("key.der"));
    NLX_Pkcs8Key key;
    EXPECT_EQ(
        key.Parse(reinterpret_cast<const uint8_t*>(der.data()), der.size(), NLX_KEY_FORMAT_DER),
        NLX_STATUS_OK);

    ASSERT_EQ(RunProgram({"openssl", "pkey", "-in", File("key.pem"), "-aes256", "-passout",
                          "pass:secret", "-out", File("encrypted.pem")}),
              0);
    log.ExpectErrors();
    // No passphrase is given, so the key can't be decrypted. The object still held the good DER
    // key, and the failed parse must clear it: IsParsed() turns false.
    EXPECT_EQ(key.ParseText(Wide(ReadWholeFile(File("encrypted.pem")))),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_FALSE(key.IsParsed());
    EXPECT_TRUE(log.Contains(L"Pkcs - Failed to parse key: -0x"));
}

TEST_F(KeyCertificate, EmptyObjectsRefuseAndCopyOnlyTheirId) {
    log.ExpectErrors();
    NLX_Pkcs8Key key;
    std::string pem;
    EXPECT_EQ(key.WritePem(pem), NLX_STATUS_INVALID_CALL);
    ASSERT_EQ(key.SetId(L"device key"), NLX_STATUS_OK);
    // An empty id is refused without touching the one set before, as the next check shows.
    EXPECT_EQ(key.SetId(L""), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(key.GetId(), L"device key");
    std::unique_ptr<NLX_Pkcs8Key> clone = key.Clone();
    EXPECT_EQ(clone->GetId(), L"device key");
    EXPECT_FALSE(clone->IsParsed());

    NLX_X509Certificate certificate;
    const uint8_t byte = 0;
    // Pointer and length are valid here, so it is the format argument that is refused; the next
    // call has a valid format and a null pointer.
    EXPECT_EQ(certificate.Parse(&byte, 1, 2), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(certificate.Parse(nullptr, 0, NLX_KEY_FORMAT_PEM),
              NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_FALSE(certificate.IsParsed());
    EXPECT_EQ(certificate.ParseText(L"caf\u00e9"), NLX_STATUS_OPERATION_FAILED);
}

TEST_F(KeyCertificate, CertificatesFromDerAndBundles) {
    ASSERT_TRUE(nlx_test::MakeTestAuthority(dir));
    ASSERT_EQ(RunProgram({"openssl", "x509", "-in", File("server.pem"), "-outform", "DER", "-out",
                          File("server.der")}),
              0);
    const std::string der = ReadWholeFile(File("server.der"));
    NLX_X509Certificate certificate;
    ASSERT_EQ(certificate.Parse(reinterpret_cast<const uint8_t*>(der.data()), der.size(),
                                NLX_KEY_FORMAT_DER),
              NLX_STATUS_OK);
    std::string pem;
    ASSERT_EQ(certificate.WritePem(pem), NLX_STATUS_OK);
    EXPECT_EQ(pem, ReadWholeFile(File("server.pem")));  // openssl writes the same 64-column PEM

    // A bundle of two: both parse, the first is written.
    const std::string bundle = ReadWholeFile(File("server.pem")) + ReadWholeFile(File("ca.pem"));
    NLX_X509Certificate chain;
    ASSERT_EQ(chain.ParseText(Wide(bundle)), NLX_STATUS_OK);
    // The parsed certificates form a linked list; a second entry shows that ca.pem was read too,
    // though writing covers just the first.
    ASSERT_NE(chain.GetChain().next, nullptr);
    std::wstring first;
    ASSERT_EQ(chain.WritePemText(first), NLX_STATUS_OK);
    EXPECT_EQ(Narrow(first), ReadWholeFile(File("server.pem")));

    NLX_X509Certificate copy(chain);
    std::string copied;
    ASSERT_EQ(copy.WritePem(copied), NLX_STATUS_OK);
    // pem came from the single certificate read as DER, so the copied bundle must again write its
    // first certificate alone.
    EXPECT_EQ(copied, pem);

    log.ExpectErrors();
    // The markers are right, but four base64 characters hold only three bytes, far too few for a
    // certificate.
    const std::string broken = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
    EXPECT_EQ(certificate.ParseText(Wide(broken)), NLX_STATUS_OPERATION_FAILED);
    // The object held the server certificate until now; a failed parse leaves it empty, not with
    // the old content.
    EXPECT_FALSE(certificate.IsParsed());
}

}  // namespace
