#include "onvif-messages/OnvifMediaMessages.h"

#include <gtest/gtest.h>

#include "onvif-messages/OnvifMessageTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/media/wsdl\"";
const wchar_t* const kMedia = NLX_NAMESPACE_ONVIF_MEDIA;

std::wstring Root(const NLX_OnvifTypeInfo& info) {
    return std::wstring(info.className).substr(17);
}

std::string Write(NLX_SoapType& element, const NLX_OnvifTypeInfo& info) {
    std::string xml;
    NLX_Status status = WriteOnvif(element, Root(info), xml, NLX_XML_WRITER_COMPACT, kMedia);
    return status == 0 ? xml : "status " + std::to_string(status);
}

NLX_Status Read(NLX_SoapType& element, const NLX_OnvifTypeInfo& info, const std::string& content,
                const std::string& attrs = "") {
    const std::string name = nlx_test::Narrow(Root(info));
    return ReadOnvif(element,
                     "<m:" + name + " xmlns:m=\"http://www.onvif.org/ver10/media/wsdl\"" + attrs +
                         ">" + content + "</m:" + name + ">",
                     Root(info), kMedia);
}

template <class T>
std::string Write(T& element) {
    return Write(element, T::kInfo);
}

template <class T>
NLX_Status Read(T& element, const std::string& content, const std::string& attrs = "") {
    return Read(element, T::kInfo, content, attrs);
}

class MediaMessagesTest : public nlx_test::LogTest {};

// The nine add/remove pairs, one row per configuration kind: the request
// names, their children and order, the empty responses, and their place in
// the media body table.
TEST_F(MediaMessagesTest, TheAddRemoveFamilyHasOneRowPerKind) {
    NLX_RegisterOnvifMessages();
    const wchar_t* const kinds[] = {L"VideoEncoder", L"VideoSource", L"AudioEncoder",
                                    L"AudioSource",  L"PTZ",         L"VideoAnalytics",
                                    L"Metadata",     L"AudioOutput", L"AudioDecoder"};
    const NLX_TokenEntry* body = NLX_TokenOnvifMediaMsg::Table();
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const std::wstring add = std::wstring(L"Add") + kinds[k] + L"Configuration";
        const std::wstring remove = std::wstring(L"Remove") + kinds[k] + L"Configuration";
        SCOPED_TRACE(nlx_test::Narrow(add));
        EXPECT_EQ(body[14 + 2 * k].name, add);
        EXPECT_EQ(body[32 + 2 * k].name, remove);
        const NLX_OnvifTypeInfo* addInfo = NLX_OnvifFindClass(L"NLX_OnvifMediaMsg" + add);
        const NLX_OnvifTypeInfo* removeInfo = NLX_OnvifFindClass(L"NLX_OnvifMediaMsg" + remove);
        ASSERT_TRUE(addInfo && removeInfo);
        const std::string a = nlx_test::Narrow(add);
        const std::string r = nlx_test::Narrow(remove);

        auto request = addInfo->create();
        EXPECT_EQ(Write(*request, *addInfo), "<" + a + kNs +
                                                 "><ProfileToken></ProfileToken><Configuration"
                                                 "Token></ConfigurationToken></" +
                                                 a + ">");
        ASSERT_EQ(Read(*request, *addInfo,
                       "<m:ConfigurationToken>c1</m:ConfigurationToken>"
                       "<m:ProfileToken>p1</m:ProfileToken>"),
                  0);
        EXPECT_EQ(Write(*request, *addInfo), "<" + a + kNs +
                                                 "><ProfileToken>p1</ProfileToken><Configuration"
                                                 "Token>c1</ConfigurationToken></" +
                                                 a + ">");
        auto removal = removeInfo->create();
        ASSERT_EQ(Read(*removal, *removeInfo, "<m:ProfileToken>p1</m:ProfileToken>"), 0);
        EXPECT_EQ(Write(*removal, *removeInfo),
                  "<" + r + kNs + "><ProfileToken>p1</ProfileToken></" + r + ">");

        log.ExpectErrors();
        EXPECT_EQ(Read(*removal, *removeInfo, "<m:ConfigurationToken>c1</m:ConfigurationToken>"),
                  NLX_STATUS_FILE_INVALID_FORMAT);
        for (const std::wstring& response : {add + L"Response", remove + L"Response"}) {
            const NLX_OnvifTypeInfo* info = NLX_OnvifFindClass(L"NLX_OnvifMediaMsg" + response);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->memberCount, 0u);
            auto empty = info->create();
            EXPECT_EQ(Read(*empty, *info, "<m:ProfileToken/>"), NLX_STATUS_FILE_INVALID_FORMAT);
        }
        log.Strict();
    }
}

TEST_F(MediaMessagesTest, ProfileMessagesKeepTheirOrderAndTheLastProfile) {
    NLX_OnvifMediaMsgGetProfilesResponse profiles;
    EXPECT_EQ(Write(profiles), "<GetProfilesResponse" + kNs + "></GetProfilesResponse>");
    const std::string three =
        "<m:Profiles token=\"a\" fixed=\"true\"><tt:Name xmlns:tt=\"http://www.onvif.org/ver10/"
        "schema\">A</tt:Name></m:Profiles><m:Profiles token=\"b\"/><m:Profiles token=\"c\"/>";
    ASSERT_EQ(Read(profiles, three), 0);
    ASSERT_EQ(profiles.Profiles.size(), 3u);
    EXPECT_EQ(profiles.Profiles[0]->Name, L"A");
    EXPECT_EQ(profiles.Profiles[2]->token, L"c");
    const std::string xml = Write(profiles);
    EXPECT_LT(xml.find("token=\"a\""), xml.find("token=\"b\""));
    EXPECT_LT(xml.find("token=\"b\""), xml.find("token=\"c\""));

    NLX_OnvifMediaMsgGetProfileResponse one;
    ASSERT_EQ(Read(one, ""), 0);
    EXPECT_FALSE(one.Profile);
    EXPECT_EQ(Write(one), "<GetProfileResponse" + kNs + "></GetProfileResponse>");
    ASSERT_EQ(Read(one, "<m:Profile token=\"first\"/><m:Profile token=\"second\"/>"), 0);
    ASSERT_TRUE(one.Profile);
    EXPECT_EQ(one.Profile->token, L"second");

    NLX_OnvifMediaMsgCreateProfile create;
    create.Name = L"Main";
    EXPECT_EQ(Write(create),
              "<CreateProfile" + kNs + "><Name>Main</Name><Token></Token></CreateProfile>");
    ASSERT_EQ(Read(create, "<m:Name>Sub</m:Name>"), 0);
    EXPECT_FALSE(create.TokenPresent);
    EXPECT_EQ(Write(create), "<CreateProfile" + kNs + "><Name>Sub</Name></CreateProfile>");

    log.ExpectErrors();
    NLX_OnvifMediaMsgGetVideoSources sources;
    EXPECT_EQ(Read(sources, "<m:VideoSource/>"), NLX_STATUS_FILE_INVALID_FORMAT);
}

// The capabilities are attributes; what the helpers do not know is skipped.
TEST_F(MediaMessagesTest, CapabilitiesAreAttributesAndSkipExtensions) {
    NLX_OnvifMediaMsgCapabilities fresh;
    EXPECT_EQ(Write(fresh),
              "<Capabilities" + kNs +
                  " SnapshotUri=\"false\" Rotation=\"false\" VideoSourceMode=\"false\""
                  " OSD=\"false\" TemporaryOSDText=\"false\" EXICompression=\"false\">"
                  "</Capabilities>");
    NLX_OnvifMediaMsgCapabilities caps;
    ASSERT_EQ(Read(caps,
                   "<x:Before xmlns:x=\"urn:x\"><x:Deep/></x:Before>"
                   "<m:ProfileCapabilities MaximumNumberOfProfiles=\"0x10\">text<m:Any/>"
                   "</m:ProfileCapabilities><m:OSD/>"
                   "<m:StreamingCapabilities RTP_TCP=\"1\" RTPMulticast=\"no\"/><x:After "
                   "xmlns:x=\"urn:x\"/>",
                   " SnapshotUri=\"true\" Rotation=\"false\""),
              0);
    EXPECT_TRUE(caps.SnapshotUri && caps.SnapshotUriPresent);
    // a boolean attribute "false" reads as absent
    EXPECT_FALSE(caps.Rotation || caps.RotationPresent || caps.OSDPresent);
    ASSERT_TRUE(caps.ProfileCapabilities && caps.StreamingCapabilities);
    EXPECT_EQ(caps.ProfileCapabilities->MaximumNumberOfProfiles, 16);
    EXPECT_EQ(caps.ProfileCapabilities->text, L"text");
    // booleans read as XML Schema reads them
    EXPECT_TRUE(caps.StreamingCapabilities->RTP_TCP && caps.StreamingCapabilities->RTP_TCPPresent);
    EXPECT_FALSE(caps.StreamingCapabilities->RTPMulticastPresent);
    EXPECT_EQ(Write(caps), "<Capabilities" + kNs +
                               " SnapshotUri=\"true\"><ProfileCapabilities"
                               " MaximumNumberOfProfiles=\"16\"></ProfileCapabilities>"
                               "<StreamingCapabilities RTP_TCP=\"true\"></StreamingCapabilities>"
                               "</Capabilities>");
    std::unique_ptr<NLX_OnvifMediaMsgStreamingCapabilities> again;
    ASSERT_EQ(NLX_CreateOnvifMediaMsgStreamingCapabilities(again), 0);
    EXPECT_TRUE(again->RTP_TCPPresent);
    std::unique_ptr<NLX_OnvifMediaMsgProfileCapabilities> profile;
    ASSERT_EQ(NLX_CreateOnvifMediaMsgProfileCapabilities(profile), 0);
    EXPECT_TRUE(profile->MaximumNumberOfProfilesPresent);
}

}  // namespace
