// Certificates and keys made by openssl, carried through the security
// group's XML and back.

#include <gtest/gtest.h>

#include <string>

#include "comms/peer/PeerProcess.h"
#include "deviceprops/DevicePropertiesSecurity.h"
#include "deviceprops/GroupTestUtil.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"

namespace {

using nlx_test::ReadWholeFile;
using nlx_test::RunProgram;

std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

class StoresOpenssl : public nlx_test::LogTest {
  protected:
    void SetUp() override { NLX_REQUIRE_PROGRAM("openssl", "openssl"); }
    std::string File(const std::string& name) { return dir.File(name); }
    nlx_test::ScratchFolder dir;
};

TEST_F(StoresOpenssl, CertificatesAndKeysRoundTripThroughTheXml) {
    ASSERT_EQ(RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                          File("rsa.key"), "-out", File("rsa.pem"), "-days", "2", "-subj",
                          "/CN=Test camera"}),
              0);
    ASSERT_EQ(RunProgram({"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt",
                          "ec_paramgen_curve:P-256", "-out", File("ec.key")}),
              0);
    NLX_X509Certificate parsed;
    ASSERT_EQ(parsed.ParseText(Wide(ReadWholeFile(File("rsa.pem")))), 0);
    std::wstring certificatePem;
    ASSERT_EQ(parsed.WritePemText(certificatePem), 0);

    // the device's form: PEM texts as element texts
    const std::string xml =
        "<security><keystore><key id=\"rsa\">" + ReadWholeFile(File("rsa.key")) +
        "</key><key id=\"ec\">" + ReadWholeFile(File("ec.key")) +
        "</key></keystore><certificatestore><certificate id=\"web\">" +
        ReadWholeFile(File("rsa.pem")) + "</certificate></certificatestore></security>";
    NLX_DevicePropertiesSecurity security;
    ASSERT_EQ(nlx_test::ReadGroup<NLX_TokenSecurity>(security, xml), 0);
    const auto& keys = security.GetKeyStore()->GetKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(keys[0]->IsParsed());
    EXPECT_TRUE(keys[1]->IsParsed());
    const NLX_DevicePropertiesCertificateStore& certificates = *security.GetCertificateStore();
    ASSERT_EQ(certificates.GetCount(), 1u);
    std::wstring pem;
    ASSERT_EQ(certificates.FindCertificateById(L"web")->WritePemText(pem), 0);
    EXPECT_EQ(pem, certificatePem);

    NLX_Status status = -1;
    const std::string written = nlx_test::WriteGroup(security, &status);
    ASSERT_EQ(status, 0);
    NLX_DevicePropertiesSecurity back;
    ASSERT_EQ(nlx_test::ReadGroup<NLX_TokenSecurity>(back, written), 0);
    ASSERT_EQ(back.GetKeyStore()->GetKeys().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        std::wstring before, after;
        ASSERT_EQ(keys[i]->WritePemText(before), 0);
        ASSERT_EQ(back.GetKeyStore()->GetKeys()[i]->WritePemText(after), 0);
        EXPECT_EQ(after, before);
        EXPECT_EQ(back.GetKeyStore()->GetKeys()[i]->GetId(), keys[i]->GetId());
    }
    ASSERT_EQ(back.GetCertificateStore()->GetCertificate(0)->WritePemText(pem), 0);
    EXPECT_EQ(pem, certificatePem);
    EXPECT_EQ(nlx_test::WriteGroup(back), written);

    // a copy holds its own parsed entries
    NLX_DevicePropertiesSecurity copy(back);
    ASSERT_EQ(copy.GetKeyStore()->GetKeys().size(), 2u);
    EXPECT_TRUE(copy.GetKeyStore()->GetKeys()[1]->IsParsed());
    EXPECT_EQ(nlx_test::WriteGroup(copy), written);
}

}  // namespace
