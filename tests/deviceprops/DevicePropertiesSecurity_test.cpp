/*
 * Checks the groups that hold certificates, private keys and server entries, and how a server
 * password is tied to its device. The store tests follow an entry from adding or reading through
 * default ids to writing, and show which bad entries are dropped, which are kept and which fail
 * the call. The security group owns one key store and one certificate store and reports their
 * edits when asked recursively. In the password tests, Protect plays the device, and GetPassword
 * must be given a context with the same GUID to recover the plain text.
 */
#include "deviceprops/DevicePropertiesSecurity.h"

#include <gtest/gtest.h>

#include "CompactXml.h"
#include "GroupTestUtil.h"
#include "core/Guid.h"
#include "deviceprops/DevicePropertiesServers.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::CompactXml;
using nlx_test::ReadGroup;
using nlx_test::WriteGroup;

class SecurityTest : public nlx_test::LogTest {};

// An empty id leaves the certificate without one, so that the store has to assign it. The check is
// an EXPECT because the fatal ASSERT macros work only in functions that return void.
std::unique_ptr<NLX_X509Certificate> Certificate(const std::wstring& id) {
    auto certificate = std::make_unique<NLX_X509Certificate>();
    if (!id.empty()) {
        EXPECT_EQ(certificate->SetId(id), 0);
    }
    return certificate;
}

TEST_F(SecurityTest, CertificateIdentifiers) {
    NLX_DevicePropertiesCertificateStore store;
    ASSERT_EQ(store.AddCertificate(Certificate(L"Certificate_0")), 0);
    ASSERT_EQ(store.AddCertificate(Certificate(L"Certificate_2")), 0);
    EXPECT_TRUE(store.IsModified(false));
    // The store gives the new certificate the first free number, not its index: 0 and 2 are taken,
    // so the entry at index 2 becomes "Certificate_1".
    ASSERT_EQ(store.AddCertificate(Certificate(L"")), 0);
    EXPECT_EQ(store.GetCertificate(2)->GetId(), L"Certificate_1");
    EXPECT_EQ(store.FindCertificateById(L"Certificate_2"), store.GetCertificate(1));
    // Ids are compared with regard to case.
    EXPECT_EQ(store.FindCertificateById(L"certificate_2"), nullptr);

    NLX_X509Certificate* created = nullptr;
    // Index 3 equals the count, so a certificate is appended, and with 0 to 2 in use it gets the
    // number 3. Index 1 further down exists and is returned as it is.
    ASSERT_EQ(store.GetOrCreateCertificate(3, created), 0);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetId(), L"Certificate_3");
    EXPECT_EQ(store.GetCount(), 4u);
    NLX_X509Certificate* existing = nullptr;
    ASSERT_EQ(store.GetOrCreateCertificate(1, existing), 0);
    EXPECT_EQ(existing, store.GetCertificate(1));

    NLX_DevicePropertiesCertificateStore copy(store);
    EXPECT_EQ(copy.GetCount(), 4u);
    // Copying the store copies the certificates too; the two stores do not share objects.
    EXPECT_NE(copy.GetCertificate(0), store.GetCertificate(0));

    NLX_DevicePropertiesCertificateStore::Certificates taken;
    // The adding above has set the flag. It is cleared so that the check below shows the effect of
    // taking alone.
    store.SetModified(false);
    // Ownership moves to the caller's list in the same order, which leaves the store empty and
    // counts as an edit.
    ASSERT_EQ(store.TakeAllCertificates(taken), 0);
    EXPECT_EQ(store.GetCount(), 0u);
    EXPECT_TRUE(store.IsModified(false));
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[3]->GetId(), L"Certificate_3");

    log.ExpectErrors();
    // The store is empty now, so index 0 is past the end and gives null.
    EXPECT_EQ(store.GetCertificate(0), nullptr);
    // every default identifier taken: nothing is created
    for (int i = 0; i < 256; ++i) ASSERT_EQ(store.AddCertificate(Certificate(L"")), 0);
    // Still points to a certificate that now belongs to the taken list; cleared so that the null
    // check below means something. The 256 certificates just added use up the default ids, so a
    // request for index 256 fails and leaves the count unchanged.
    created = nullptr;
    EXPECT_EQ(store.GetOrCreateCertificate(256, created), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(store.GetCount(), 256u);
}

TEST_F(SecurityTest, StoresDropEntriesWithoutIdAndKeepKeysWithoutData) {
    log.ExpectErrors();
    NLX_DevicePropertiesCertificateStore certificates;
    // One certificate lacks the id and the other has an empty one. Both are dropped with one error
    // each, and the read still succeeds. Their unreadable content does not matter, nor does the
    // unknown element in the first.
    ASSERT_EQ(ReadGroup<NLX_TokenCertificateStore>(
                  certificates,
                  "<certificatestore><certificate>junk<x/></certificate>"
                  "<certificate id=\"\">junk</certificate></certificatestore>"),
              0);
    EXPECT_EQ(certificates.GetCount(), 0u);
    EXPECT_EQ(log.EntriesOfType(NLX_LOG_ERROR).size(), 2u);
    EXPECT_TRUE(log.Contains(L"Discarding certificate with invalid ID"));
    // With a usable id the content does matter: data that is no certificate fails the whole read,
    // and the entry is not kept.
    EXPECT_EQ(ReadGroup<NLX_TokenCertificateStore>(
                  certificates,
                  "<certificatestore><certificate id=\"a\">junk</certificate></certificatestore>"),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(certificates.GetCount(), 0u);

    NLX_DevicePropertiesKeyStore keys;
    // Keys are treated more mildly than certificates. The one without an id is dropped, "k1" stays
    // although its data cannot be parsed, and "k2" stays without any data.
    ASSERT_EQ(ReadGroup<NLX_TokenKeyStore>(
                  keys,
                  "<keystore id=\"ks\"><key>x</key><key id=\"k1\">not a key</key>"
                  "<key id=\"k2\"/></keystore>"),
              0);
    ASSERT_EQ(keys.GetKeys().size(), 2u);
    EXPECT_FALSE(keys.GetKeys()[0]->IsParsed());
    EXPECT_TRUE(log.Contains(L"Discarding private key with invalid ID"));
    EXPECT_TRUE(log.Contains(L"Ignoring invalid private key data for key ID 'k1'"));
    // The message may name the key's id but must not repeat the key data, which could be secret.
    EXPECT_FALSE(log.Contains(L"not a key"));
    NLX_Status status = -1;
    // Keys that hold no parsed data are written as empty elements with their ids, and the write
    // succeeds. A certificate without data makes the write fail instead, as the end of this test
    // shows.
    EXPECT_EQ(CompactXml(WriteGroup(keys, &status)),
              "<keystore id=\"ks\"><key id=\"k1\"></key><key id=\"k2\"></key></keystore>");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadGroup<NLX_TokenKeyStore>(keys, "<keystore><keystore/></keystore>"),
              NLX_STATUS_FILE_INVALID_FORMAT);

    // a certificate without data stops the write after those before it
    NLX_DevicePropertiesCertificateStore empty;
    NLX_X509Certificate* created = nullptr;
    ASSERT_EQ(empty.GetOrCreateCertificate(0, created), 0);
    WriteGroup(empty, &status);
    EXPECT_EQ(status, NLX_STATUS_INVALID_CALL);
}

TEST_F(SecurityTest, SecurityGroupHoldsTwoStores) {
    NLX_DevicePropertiesSecurity security;
    // A new security group counts as modified from the start, until its first write clears the
    // flags of the group and of both stores.
    EXPECT_TRUE(security.IsModified(false));
    ASSERT_NE(security.GetKeyStore(), nullptr);
    ASSERT_NE(security.GetCertificateStore(), nullptr);
    NLX_Status status = -1;
    EXPECT_EQ(CompactXml(WriteGroup(security, &status)),
              "<security><keystore></keystore><certificatestore></certificatestore></security>");
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(security.IsModified(true));
    // The edit marks the store and not the group that holds it, so only the recursive question
    // gives true.
    security.EditCertificateStore(false)->SetName(L"Device");
    EXPECT_FALSE(security.IsModified(false));
    EXPECT_TRUE(security.IsModified(true));

    NLX_DevicePropertiesSecurity read;
    // A text without stores still leaves an empty key store in place, and the group is unmodified
    // after the read.
    ASSERT_EQ(ReadGroup<NLX_TokenSecurity>(read, "<security id=\"s\"/>"), 0);
    EXPECT_FALSE(read.IsModified(true));
    EXPECT_EQ(read.GetKeyStore()->GetKeys().size(), 0u);
    ASSERT_EQ(ReadGroup<NLX_TokenSecurity>(
                  read, "<security><certificatestore name=\"c\"></certificatestore></security>"),
              0);
    EXPECT_EQ(read.GetCertificateStore()->GetName(), L"c");
    ASSERT_NE(read.GetKeyStore(), nullptr);

    std::unique_ptr<NLX_DevicePropertiesBase> clone(read.Clone());
    auto& copy = static_cast<NLX_DevicePropertiesSecurity&>(*clone);
    EXPECT_EQ(copy.GetCertificateStore()->GetName(), L"c");
    // The clone has a certificate store of its own, so edits to one tree do not show in the other.
    EXPECT_NE(copy.GetCertificateStore(), read.GetCertificateStore());

    log.ExpectErrors();
    EXPECT_EQ(ReadGroup<NLX_TokenSecurity>(read, "<security><key/></security>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

// Makes a context with an empty text and a GUID that depends on the seed. Seed 3 gives the bytes
// 3, 10, 17 up to 108, and seed 9 gives 9, 16, 23 up to 114, so two seeds differ in each byte.
NLX_CredentialsContext DeviceContext(uint8_t seed) {
    uint8_t value[16];
    for (uint8_t i = 0; i < 16; ++i) value[i] = static_cast<uint8_t>(seed + i * 7);
    return NLX_CredentialsContext{std::string(), NLX_Guid::FromBytes(value)};
}

// What the device does: protects under the label and its GUID text.
std::wstring Protect(const std::string& plain, const NLX_CredentialsContext& context) {
    std::wstring text;
    EXPECT_EQ(context.guid.ToString(text), 0);
    uint8_t value[16];
    context.guid.GetBytes(value);
    std::string stored;
    EXPECT_EQ(
        NLX_EncryptSecret(plain, NLX_SERVER_PASSWORD_LABEL + std::string(text.begin(), text.end()),
                          value, stored),
        0);
    // Widens the stored text character by character, which is enough as long as it is plain ASCII.
    return std::wstring(stored.begin(), stored.end());
}

TEST_F(SecurityTest, ServerEntries) {
    NLX_DevicePropertiesServers servers;
    // The type is compared with regard to case: "smtp" is known, while "SMTP" gives no type but
    // does not fail the read. Entries without id and name get them from their index.
    ASSERT_EQ(ReadGroup<NLX_TokenServers>(
                  servers,
                  "<servers><server type=\"smtp\"><url>smtp://mail.example:25</url>"
                  "<username>cam</username><password>AAAA</password></server>"
                  "<server type=\"SMTP\"/></servers>"),
              0);
    ASSERT_EQ(servers.GetCount(), 2u);
    const NLX_DevicePropertiesServerConfig& mail = *servers.GetItem(0);
    EXPECT_EQ(mail.GetType(), NLX_SERVER_TYPE_SMTP);
    EXPECT_EQ(mail.GetId(), L"ServerConfig_0");
    EXPECT_EQ(servers.GetItem(1)->GetId(), L"ServerConfig_1");
    EXPECT_EQ(servers.GetItem(1)->GetName(), L"Server Configuration 2");
    EXPECT_EQ(servers.GetItem(1)->GetType(), NLX_SERVER_TYPE_NONE);
    EXPECT_EQ(mail.GetUrl().GetText(), L"smtp://mail.example:25");
    // The password is kept in its stored form; reading does not try to decode it, so "AAAA" goes
    // in and out unchanged.
    EXPECT_EQ(mail.GetPasswordText(), L"AAAA");
    EXPECT_FALSE(servers.IsModified(false));

    NLX_Status status = -1;
    // The second server has no type, so the attribute is left out, while url, username and
    // password are written even when empty.
    EXPECT_EQ(CompactXml(WriteGroup(servers, &status)),
              "<servers><server id=\"ServerConfig_0\" name=\"Server Configuration 1\" "
              "type=\"smtp\"><url>smtp://mail.example:25</url><username>cam</username>"
              "<password>AAAA</password></server><server id=\"ServerConfig_1\" "
              "name=\"Server Configuration 2\"><url></url><username></username>"
              "<password></password></server></servers>");
    EXPECT_EQ(status, 0);

    log.ExpectErrors();
    EXPECT_EQ(
        ReadGroup<NLX_TokenServers>(servers, "<servers><server><port>1</port></server></servers>"),
        NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(SecurityTest, ServerPasswordComesBackOnlyOnItsDevice) {
    const NLX_CredentialsContext device = DeviceContext(3);
    NLX_DevicePropertiesServerConfig server;
    NLX_CredentialsContext context = DeviceContext(3);
    // Filled beforehand to show that the call empties the output when no password is stored. The
    // context text stays empty too in that case.
    std::wstring password = L"left over";
    ASSERT_EQ(server.GetPassword(password, context), 0);  // none stored
    EXPECT_EQ(password, L"");
    EXPECT_EQ(context.text, "");

    // The plain text is UTF-8: the bytes C3 A9 come back as the single character U+00E9 in the
    // wide string.
    ASSERT_EQ(server.SetPasswordText(Protect("s3cr\xc3\xa9t", device)), 0);
    EXPECT_TRUE(server.IsModified(false));
    ASSERT_EQ(server.GetPassword(password, context), 0);
    EXPECT_EQ(password, L"s3cr\u00e9t");
    // GetPassword fills in the context text: the label with 15 characters followed by the GUID
    // text with 36. Protect builds the same string; the two must agree for the password to be
    // recovered.
    EXPECT_EQ(context.text.size(), 15u + 36u);
    EXPECT_EQ(context.text.rfind(NLX_SERVER_PASSWORD_LABEL, 0), 0u);

    // The copy carries the protected text, not the plain one, so a context with another GUID
    // cannot open it.
    NLX_DevicePropertiesServerConfig copy(server);
    NLX_CredentialsContext other = DeviceContext(9);
    log.ExpectErrors();
    EXPECT_NE(copy.GetPassword(password, other), 0);
    // The output still held the password from the successful call, and a failure must clear it.
    EXPECT_EQ(password, L"");
}

}  // namespace
