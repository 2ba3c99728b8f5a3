#include "onvif-types/OnvifSystem.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";
const wchar_t* const kDevice = NLX_NAMESPACE_ONVIF_DEVICE;

std::string Doc(const std::string& name, const std::string& body, const std::string& attrs = "") {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\"" + attrs + ">" + body +
           "</tt:" + name + ">";
}

// The text of the first element of that name in a fixture.
std::string TextOf(const std::string& xml, const std::string& tag) {
    size_t open = xml.find("<" + tag + ">") + tag.size() + 2;
    return xml.substr(open, xml.find("</" + tag + ">") - open);
}

class OnvifSystemTest : public nlx_test::LogTest {};

TEST_F(OnvifSystemTest, DeviceAnswersReadIntoTheirMembers) {
    for (bool comments : {false, true}) {
        auto text = [&](const char* file) {
            return comments ? WithComments(Fixture(file)) : Fixture(file);
        };
        NLX_OnvifSystemDateTime clock;
        ASSERT_EQ(ReadOnvif(clock, text("system-date-time.xml"), L"SystemDateAndTime", kDevice), 0);
        EXPECT_EQ(clock.DateTimeType, 1);
        EXPECT_TRUE(clock.DaylightSavings);
        ASSERT_TRUE(clock.TimeZone);
        EXPECT_EQ(clock.TimeZone->TZ, L"CET-1CEST,M3.5.0,M10.5.0/3");
        ASSERT_TRUE(clock.UTCDateTime && clock.UTCDateTime->Date && clock.UTCDateTime->Time);
        EXPECT_EQ(clock.UTCDateTime->Date->Year, 2026);
        EXPECT_EQ(clock.UTCDateTime->Date->Month, 12);
        EXPECT_EQ(clock.UTCDateTime->Date->Day, 27);
        EXPECT_EQ(clock.UTCDateTime->Time->Hour, 9);
        EXPECT_EQ(clock.UTCDateTime->Time->Minute, 41);
        EXPECT_EQ(clock.UTCDateTime->Time->Second, 7);
        ASSERT_TRUE(clock.LocalDateTime && clock.LocalDateTime->Time);
        EXPECT_EQ(clock.LocalDateTime->Time->Hour, 10);
        EXPECT_TRUE(clock.Extension);

        NLX_OnvifUser user;
        ASSERT_EQ(ReadOnvif(user, text("user.xml"), L"User", kDevice), 0);
        EXPECT_EQ(user.Username, L"operator\u00a0<&\"'> desk");
        EXPECT_FALSE(user.PasswordPresent);
        EXPECT_EQ(user.UserLevel, 1);

        NLX_OnvifCertificate certificate;
        const std::string der = text("certificate.xml");
        ASSERT_EQ(ReadOnvif(certificate, der, L"NvtCertificate", kDevice), 0);
        EXPECT_EQ(certificate.CertificateID, L"cert-https-1");
        ASSERT_TRUE(certificate.Certificate);
        EXPECT_EQ(nlx_test::Narrow(certificate.Certificate->Data),
                  TextOf(Fixture("certificate.xml"), "tt:Data"));
        EXPECT_EQ(certificate.Certificate->contentType, L"application/pkix-cert");
    }
}

TEST_F(OnvifSystemTest, DatesAndTimesWriteWhatIsSet) {
    NLX_OnvifSystemDateTime clock;
    EXPECT_EQ(WriteOnvif(clock),
              "<SystemDateTime" + kNs +
                  "><DateTimeType>?\?\?</DateTimeType><DaylightSavings>false</DaylightSavings>"
                  "</SystemDateTime>");
    NLX_OnvifDateTime when;
    ASSERT_EQ(NLX_NewPointee(when.Date), 0);
    when.Date->Year = 2024;
    EXPECT_EQ(WriteOnvif(when), "<DateTime" + kNs +
                                    "><Date><Year>2024</Year><Month>0</Month><Day>0</Day></Date>"
                                    "</DateTime>");
    ASSERT_EQ(NLX_NewPointee(when.Time), 0);
    EXPECT_EQ(WriteOnvif(when).find("<DateTime" + kNs + "><Time><Hour>0</Hour>"), 0u);
}

TEST_F(OnvifSystemTest, RangesWriteTimestampsInTheSchemaForm) {
    NLX_OnvifDateTimeRange range;
    {
        nlx_test::LogCapture log;
        log.ExpectErrors();
        std::string xml;
        EXPECT_EQ(WriteOnvif(range, L"DateTimeRange", xml), NLX_STATUS_INVALID_CALL);
    }
    range.From.SetDateTime(2024, 3, 5, 7, 8, 9);
    range.Until.SetDateTime(2024, 3, 5, 7, 8, 9);
    range.Until.millisecond = 250;
    EXPECT_EQ(WriteOnvif(range), "<DateTimeRange" + kNs +
                                     "><From>2024-03-05T07:08:09Z</From>"
                                     "<Until>2024-03-05T07:08:09.250Z</Until></DateTimeRange>");
    NLX_OnvifDateTimeRange read;
    ASSERT_EQ(ReadOnvif(read, Doc("DateTimeRange",
                                  "<tt:From>2030-01-02T03:04:05+01:00</tt:From><tt:Note>x</tt:Note>"
                                  "<tt:Until>2031-01-02T03:04:05.5Z</tt:Until>")),
              0);
    EXPECT_EQ(read.From.year, 2030);
    EXPECT_EQ(read.From.hour, 2);
    EXPECT_EQ(read.Until.millisecond, 500);
}

TEST_F(OnvifSystemTest, UserPasswordsFollowTheirFlag) {
    NLX_OnvifUser user;
    EXPECT_EQ(WriteOnvif(user), "<User" + kNs +
                                    "><Username></Username><Password></Password>"
                                    "<UserLevel>?\?\?</UserLevel></User>");
    ASSERT_EQ(ReadOnvif(user, Doc("User",
                                  "<tt:Username>op</tt:Username>"
                                  "<tt:UserLevel>User</tt:UserLevel>")),
              0);
    EXPECT_EQ(WriteOnvif(user),
              "<User" + kNs + "><Username>op</Username><UserLevel>User</UserLevel></User>");
}

// A child the type does not take: skipped by the open types, 602 for a user.
TEST_F(OnvifSystemTest, UnknownChildrenFollowEachTypesVariant) {
    const std::string extra = "<tt:Note>x</tt:Note>";
    NLX_OnvifRemoteUser remote;
    EXPECT_EQ(ReadOnvif(remote, Doc("RemoteUser", "<tt:Username>r</tt:Username>" + extra)), 0);
    EXPECT_EQ(remote.Username, L"r");
    NLX_OnvifCertificateStatus status;
    EXPECT_EQ(ReadOnvif(status, Doc("CertificateStatus", extra + "<tt:Status>true</tt:Status>")),
              0);
    EXPECT_TRUE(status.Status);
    NLX_OnvifCertificateWithPrivateKey keyed;
    EXPECT_EQ(ReadOnvif(keyed, Doc("CertificateWithPrivateKey", extra)), 0);
    NLX_OnvifSystemLogUri uri;
    EXPECT_EQ(ReadOnvif(uri, Doc("SystemLogUri", "<tt:Type>Debug</tt:Type>" + extra)), 0);
    EXPECT_EQ(uri.Type, -1);
    EXPECT_EQ(WriteOnvif(uri),
              "<SystemLogUri" + kNs + "><Type>?\?\?</Type><Uri></Uri></SystemLogUri>");

    nlx_test::LogCapture log;
    log.ExpectErrors();
    NLX_OnvifUser user;
    EXPECT_EQ(ReadOnvif(user, Doc("User", "<tt:Username>u</tt:Username>" + extra)),
              NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_OnvifSystemLogUriList list;
    const std::string item =
        "<tt:SystemLog><tt:Type>Access</tt:Type><tt:Uri>u</tt:Uri></tt:SystemLog>";
    ASSERT_EQ(ReadOnvif(list, Doc("SystemLogUriList", item + item + item)), 0);
    EXPECT_EQ(list.SystemLog.size(), 3u);
    EXPECT_EQ(ReadOnvif(list, Doc("SystemLogUriList", item + "<tt:Log/>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(OnvifSystemTest, CertificateUsagesCarryTheirCriticalAttribute) {
    NLX_OnvifCertificateInformation info;
    ASSERT_EQ(
        ReadOnvif(info, Doc("CertificateInformation", "<tt:CertificateID>c1</tt:CertificateID>")),
        0);
    EXPECT_FALSE(info.IssuerDNPresent || info.SubjectDNPresent || info.KeyUsagePresent ||
                 info.ExtendedKeyUsagePresent || info.KeyLengthPresent || info.VersionPresent ||
                 info.SerialNumPresent || info.SignatureAlgorithmPresent);
    EXPECT_EQ(WriteOnvif(info), "<CertificateInformation" + kNs +
                                    "><CertificateID>c1</CertificateID></CertificateInformation>");
    ASSERT_EQ(ReadOnvif(info, Doc("CertificateInformation",
                                  "<tt:CertificateID>c1</tt:CertificateID>"
                                  "<tt:KeyUsage>digitalSignature</tt:KeyUsage>"
                                  "<tt:ExtendedKeyUsage Critical=\"true\">serverAuth"
                                  "</tt:ExtendedKeyUsage><tt:KeyLength>256</tt:KeyLength>")),
              0);
    EXPECT_EQ(info.KeyUsage, L"digitalSignature");
    EXPECT_FALSE(info.KeyUsageCritical);
    EXPECT_TRUE(info.ExtendedKeyUsageCritical);
    EXPECT_EQ(WriteOnvif(info),
              "<CertificateInformation" + kNs +
                  "><CertificateID>c1</CertificateID>"
                  "<KeyUsage Critical=\"false\">digitalSignature</KeyUsage>"
                  "<ExtendedKeyUsage Critical=\"true\">serverAuth</ExtendedKeyUsage>"
                  "<KeyLength>256</KeyLength></CertificateInformation>");
}

// contentType is qualified with the xmlmime namespace; Data is kept as text,
// valid base64 or not (the reader drops the blanks at its edges).
TEST_F(OnvifSystemTest, BinaryDataKeepsItsTextAndQualifiedContentType) {
    NLX_OnvifBinaryData data;
    ASSERT_EQ(ReadOnvif(data, Doc("BinaryData", "<tt:Data>not=base64 &amp;\n x</tt:Data>")), 0);
    EXPECT_EQ(data.Data, L"not=base64 &\n x");
    EXPECT_FALSE(data.contentTypePresent);
    EXPECT_EQ(WriteOnvif(data),
              "<BinaryData" + kNs + "><Data>not=base64 &amp;\n x</Data></BinaryData>");

    const std::string mime = " xmlns:m=\"http://www.w3.org/2005/05/xmlmime\"";
    ASSERT_EQ(ReadOnvif(data, Doc("BinaryData", "<tt:Data>AA==</tt:Data>",
                                  mime + " m:contentType=\"application/x-pem\" contentType=\"x\"")),
              0);
    EXPECT_EQ(data.contentType, L"application/x-pem");
    NLX_OnvifBinaryData again;
    ASSERT_EQ(ReadOnvif(again, WriteOnvif(data)), 0);
    EXPECT_EQ(again.contentType, L"application/x-pem");
    EXPECT_NE(WriteOnvif(data).find("http://www.w3.org/2005/05/xmlmime"), std::string::npos);

    // the XOP include refers to the attachment by its href
    NLX_OnvifAttachmentData attachment;
    ASSERT_EQ(
        ReadOnvif(attachment, Doc("AttachmentData",
                                  "<x:Include xmlns:x=\"http://www.w3.org/2004/08/xop/include\""
                                  " href=\"cid:firmware@cam\"/>")),
        0);
    ASSERT_TRUE(attachment.Include);
    EXPECT_EQ(attachment.Include->href, L"cid:firmware@cam");
    NLX_OnvifAttachmentData copy;
    ASSERT_EQ(ReadOnvif(copy, WriteOnvif(attachment)), 0);
    ASSERT_TRUE(copy.Include);
    EXPECT_EQ(copy.Include->href, L"cid:firmware@cam");
}

TEST_F(OnvifSystemTest, LocationsWriteTheirAttributes) {
    NLX_OnvifLocationEntity entity;
    EXPECT_EQ(WriteOnvif(entity), "<LocationEntity" + kNs +
                                      " Entity=\"\" Token=\"\" Fixed=\"false\" GeoSource=\"\""
                                      " AutoGeo=\"false\"></LocationEntity>");
    ASSERT_EQ(ReadOnvif(entity, Doc("LocationEntity",
                                    "<tt:GeoLocation lon=\"8.5\" elevation=\"410.25\">"
                                    "<tt:Note>x</tt:Note></tt:GeoLocation>")),
              0);
    ASSERT_TRUE(entity.GeoLocation);
    EXPECT_DOUBLE_EQ(entity.GeoLocation->lon, 8.5);
    EXPECT_FALSE(entity.GeoLocation->latPresent);
    EXPECT_EQ(WriteOnvif(entity), "<LocationEntity" + kNs +
                                      "><GeoLocation lon=\"8.500000000000\""
                                      " elevation=\"410.250000\"></GeoLocation></LocationEntity>");
    // a new part starts with its flags set
    ASSERT_EQ(NLX_NewPointee(entity.LocalOrientation), 0);
    EXPECT_TRUE(entity.LocalOrientation->panPresent && entity.LocalOrientation->rollPresent);
}

TEST_F(OnvifSystemTest, RelaysWriteTheirTokenAndDelay) {
    NLX_OnvifRelayOutput relay;
    EXPECT_EQ(WriteOnvif(relay), "<RelayOutput" + kNs + " token=\"\"></RelayOutput>");
    ASSERT_EQ(ReadOnvif(relay, Doc("RelayOutput",
                                   "<tt:Properties><tt:Mode>Monostable</tt:Mode>"
                                   "<tt:DelayTime>PT2.5S</tt:DelayTime>"
                                   "<tt:IdleState>open</tt:IdleState></tt:Properties>",
                                   " token=\"relay1\"")),
              0);
    EXPECT_EQ(relay.token, L"relay1");
    ASSERT_TRUE(relay.Properties);
    EXPECT_EQ(relay.Properties->IdleState, 1);
    EXPECT_EQ(WriteOnvif(relay), "<RelayOutput" + kNs +
                                     " token=\"relay1\"><Properties><Mode>Monostable</Mode>"
                                     "<DelayTime>PT2.500S</DelayTime><IdleState>open</IdleState>"
                                     "</Properties></RelayOutput>");
}

}  // namespace
