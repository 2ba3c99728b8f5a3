/*
 * Checks how the ONVIF media messages are read from and written to XML, comparing exact text where
 * it can. The Read helpers wrap a fragment in the message's root element and parse it into an
 * object, and the Write helpers turn an object back into compact XML or into a status text. Some
 * tests use concrete message types directly; the table-driven ones look classes up by name, so
 * they first call NLX_RegisterOnvifMessages and then walk the type descriptions. Most objects are
 * written fresh, read, then written again, because a read changes which optional parts are
 * written. Steps meant to fail come after log.ExpectErrors, and the loops call log.Strict before
 * the next row.
 */
#include "onvif-messages/OnvifMediaMessages.h"

#include <gtest/gtest.h>

#include "onvif-messages/OnvifMessageTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

// Starts with a space so that it can be joined straight onto an element name, as in "<GetOSDs" +
// kNs + ">". Only the root carries it in the expected text; children inherit the default namespace
// and are written without a prefix.
const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/media/wsdl\"";
// Both helpers pass this same namespace, so a message is written and read back under one name.
const wchar_t* const kMedia = NLX_NAMESPACE_ONVIF_MEDIA;

// The element name is the class name without its first 17 characters, the length of
// "NLX_OnvifMediaMsg": "NLX_OnvifMediaMsgGetOSD" gives "GetOSD". A class name shorter than that
// makes substr throw, so only media message types may be passed.
std::wstring Root(const NLX_OnvifTypeInfo& info) {
    return std::wstring(info.className).substr(17);
}

// Folds the result into one string so that a test can compare success and failure the same way:
// zero yields the XML, and a refusal yields text such as "status 200". That text contains no
// markup, so a search for an element in the output also fails when the write was refused.
std::string Write(NLX_SoapType& element, const NLX_OnvifTypeInfo& info) {
    std::string xml;
    NLX_Status status = WriteOnvif(element, Root(info), xml, NLX_XML_WRITER_COMPACT, kMedia);
    return status == 0 ? xml : "status " + std::to_string(status);
}

// Wraps content in the message's root element, which binds the prefix m to the media namespace;
// children in content must therefore be written as m:Name. The attrs text follows a closing quote
// directly, so it has to begin with a space. The element may already hold data, and several tests
// read into the same object more than once.
NLX_Status Read(NLX_SoapType& element, const NLX_OnvifTypeInfo& info, const std::string& content,
                const std::string& attrs = "") {
    const std::string name = nlx_test::Narrow(Root(info));
    return ReadOnvif(element,
                     "<m:" + name + " xmlns:m=\"http://www.onvif.org/ver10/media/wsdl\"" + attrs +
                         ">" + content + "</m:" + name + ">",
                     Root(info), kMedia);
}

// Takes the type description from the static type T. Objects made through info->create() are known
// only as NLX_SoapType, so they need the overload that is given the description explicitly.
template <class T>
std::string Write(T& element) {
    return Write(element, T::kInfo);
}

// The type description does not convert to a string and a string literal does not convert to a
// description, so a call with three arguments picks the right overload by its second one.
template <class T>
NLX_Status Read(T& element, const std::string& content, const std::string& attrs = "") {
    return Read(element, T::kInfo, content, attrs);
}

// Names every enumeration an object read without them would write unset, as
// a caller fills a configuration before it is sent.
void NameEnumerations(const NLX_OnvifTypeInfo& info, NLX_SoapType& object) {
    // Walks the described members instead of naming fields, so one helper serves every
    // configuration kind. Pointers that are null are passed over, not created, and lists of
    // enumerations are left alone.
    for (const NLX_OnvifMember& m : info.Members()) {
        // The address of the member inside the object, untyped; kind and occurrence decide below
        // what it may be cast to.
        void* at = m.member(object);
        if (m.kind == NLX_ONVIF_KIND_ENUM && m.occurrence != NLX_ONVIF_OCC_LIST) {
            int32_t& value = *static_cast<int32_t*>(at);
            // A negative value marks an enumeration as unset. It becomes 0, the first valid
            // choice, while a value that was read from the document stays as it is.
            value = value < 0 ? 0 : value;
        } else if (m.kind == NLX_ONVIF_KIND_CLASS && m.occurrence == NLX_ONVIF_OCC_PTR &&
                   m.childInfo && m.child->get(at)) {
            // Goes down into the object behind the pointer, since an unset enumeration at a deeper
            // level would make the write fail just as well.
            NameEnumerations(*m.childInfo(), *static_cast<NLX_SoapType*>(m.child->get(at)));
        } else if (m.kind == NLX_ONVIF_KIND_CLASS && m.occurrence == NLX_ONVIF_OCC_LIST &&
                   m.childInfo) {
            for (size_t i = 0, n = m.child->count(at); i < n; ++i)
                NameEnumerations(*m.childInfo(), *static_cast<NLX_SoapType*>(m.child->item(at, i)));
        }
    }
}

// The base class supplies the log member through which a test announces that errors are expected
// or are no longer allowed.
class MediaMessagesTest : public nlx_test::LogTest {};

// The nine add/remove pairs, one row per configuration kind: the request
// names, their children and order, the empty responses, and their place in
// the media body table.
TEST_F(MediaMessagesTest, TheAddRemoveFamilyHasOneRowPerKind) {
    // Has to run before the NLX_OnvifFindClass calls below, which look the message classes up by
    // name.
    NLX_RegisterOnvifMessages();
    // The order matters: the index of a kind is also its position in the body table, so a new kind
    // must go where the table has it.
    const wchar_t* const kinds[] = {L"VideoEncoder", L"VideoSource", L"AudioEncoder",
                                    L"AudioSource",  L"PTZ",         L"VideoAnalytics",
                                    L"Metadata",     L"AudioOutput", L"AudioDecoder"};
    const NLX_TokenEntry* body = NLX_TokenOnvifMediaMsg::Table();
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const std::wstring add = std::wstring(L"Add") + kinds[k] + L"Configuration";
        const std::wstring remove = std::wstring(L"Remove") + kinds[k] + L"Configuration";
        SCOPED_TRACE(nlx_test::Narrow(add));
        // Requests sit two entries apart. The nine add requests take 14, 16 and so on up to 14 + 2
        // * 8 = 30, and the remove requests carry on at 32. The entries in between are not checked
        // by name here.
        EXPECT_EQ(body[14 + 2 * k].name, add);
        EXPECT_EQ(body[32 + 2 * k].name, remove);
        const NLX_OnvifTypeInfo* addInfo = NLX_OnvifFindClass(L"NLX_OnvifMediaMsg" + add);
        const NLX_OnvifTypeInfo* removeInfo = NLX_OnvifFindClass(L"NLX_OnvifMediaMsg" + remove);
        // Stops the test here when a class is not found, because both pointers are dereferenced
        // from here on.
        ASSERT_TRUE(addInfo && removeInfo);
        const std::string a = nlx_test::Narrow(add);
        const std::string r = nlx_test::Narrow(remove);

        // A fresh object writes both tokens as empty elements although nothing was assigned.
        auto request = addInfo->create();
        EXPECT_EQ(Write(*request, *addInfo), "<" + a + kNs +
                                                 "><ProfileToken></ProfileToken><Configuration"
                                                 "Token></ConfigurationToken></" +
                                                 a + ">");
        // The children arrive in the reverse order, yet the expected output has ProfileToken
        // first: the order of writing comes from the type, not from the document that was read.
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
        // A removal names only the profile, so the ConfigurationToken that the add request accepts
        // is refused here as an unknown child.
        EXPECT_EQ(Read(*removal, *removeInfo, "<m:ConfigurationToken>c1</m:ConfigurationToken>"),
                  NLX_STATUS_FILE_INVALID_FORMAT);
        for (const std::wstring& response : {add + L"Response", remove + L"Response"}) {
            const NLX_OnvifTypeInfo* info = NLX_OnvifFindClass(L"NLX_OnvifMediaMsg" + response);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->memberCount, 0u);
            auto empty = info->create();
            // A response without members accepts no child at all, not even one that is valid in
            // the matching request.
            EXPECT_EQ(Read(*empty, *info, "<m:ProfileToken/>"), NLX_STATUS_FILE_INVALID_FORMAT);
        }
        // Ends the tolerance for errors so that the valid reads and writes of the next row run
        // without it.
        log.Strict();
    }
}

// An unset enumeration is refused at any depth of a request, never sent as
// "???"; set, the same request is written.
TEST_F(MediaMessagesTest, UnsetValuesInsideTypesAreNotWritten) {
    NLX_OnvifMediaMsgSetVideoEncoderConfiguration encoder;
    // Gives the null pointer a new object whose enumerations start unset. From here the test sets
    // one enumeration at a time and then adds the next nested object, so each refusal comes from
    // the level just added.
    ASSERT_EQ(NLX_NewPointee(encoder.Configuration), 0);
    log.ExpectErrors();
    EXPECT_EQ(Write(encoder), "status 200");
    // The value 2 is written as H264, as the check further down shows. With it set, only the
    // profile inside the new H264 object can still hold the write back.
    encoder.Configuration->Encoding = 2;
    ASSERT_EQ(NLX_NewPointee(encoder.Configuration->H264), 0);
    EXPECT_EQ(Write(encoder), "status 200");
    // Zero is a real value and not the unset state, so this is enough for the write to go through.
    encoder.Configuration->H264->H264Profile = 0;
    const std::string written = Write(encoder);
    EXPECT_NE(written.find(">H264</Encoding>"), std::string::npos) << written;
    EXPECT_EQ(written.find("???"), std::string::npos) << written;

    NLX_OnvifMediaMsgGetStreamUri uri;
    ASSERT_EQ(NLX_NewPointee(uri.StreamSetup), 0);
    EXPECT_EQ(Write(uri), "status 200");
    // The same steps for a stream request: setup, transport and tunnel each bring one enumeration
    // that has to be set before anything is written.
    uri.StreamSetup->Stream = 0;
    ASSERT_EQ(NLX_NewPointee(uri.StreamSetup->Transport), 0);
    EXPECT_EQ(Write(uri), "status 200");
    uri.StreamSetup->Transport->Protocol = 2;
    ASSERT_EQ(NLX_NewPointee(uri.StreamSetup->Transport->Tunnel), 0);
    EXPECT_EQ(Write(uri), "status 200");  // a tunnel two levels down
    uri.StreamSetup->Transport->Tunnel->Protocol = 3;
    EXPECT_NE(Write(uri).find(">RTSP</Protocol>"), std::string::npos) << Write(uri);
}

TEST_F(MediaMessagesTest, ProfileMessagesKeepTheirOrderAndTheLastProfile) {
    NLX_OnvifMediaMsgGetProfilesResponse profiles;
    // An empty list leaves no trace in the output, not even an empty Profiles element.
    EXPECT_EQ(Write(profiles), "<GetProfilesResponse" + kNs + "></GetProfilesResponse>");
    const std::string three =
        "<m:Profiles token=\"a\" fixed=\"true\"><tt:Name xmlns:tt=\"http://www.onvif.org/ver10/"
        "schema\">A</tt:Name></m:Profiles><m:Profiles token=\"b\"/><m:Profiles token=\"c\"/>";
    // One full entry and two bare ones: a profile with only a token attribute is still an entry of
    // its own, so the count must be three.
    ASSERT_EQ(Read(profiles, three), 0);
    ASSERT_EQ(profiles.Profiles.size(), 3u);
    EXPECT_EQ(profiles.Profiles[0]->Name, L"A");
    EXPECT_EQ(profiles.Profiles[2]->token, L"c");
    const std::string xml = Write(profiles);
    // find returns npos, the largest size_t, for text that is absent, so a missing left-hand token
    // fails the comparison as well.
    EXPECT_LT(xml.find("token=\"a\""), xml.find("token=\"b\""));
    EXPECT_LT(xml.find("token=\"b\""), xml.find("token=\"c\""));

    NLX_OnvifMediaMsgGetProfileResponse one;
    // A missing Profile is valid and leaves the pointer null, and a null pointer is then left out
    // of the output.
    ASSERT_EQ(Read(one, ""), 0);
    EXPECT_FALSE(one.Profile);
    EXPECT_EQ(Write(one), "<GetProfileResponse" + kNs + "></GetProfileResponse>");
    ASSERT_EQ(Read(one, "<m:Profile token=\"first\"/><m:Profile token=\"second\"/>"), 0);
    ASSERT_TRUE(one.Profile);
    // A member that holds one object takes the last of several repeated elements; repetition is no
    // error.
    EXPECT_EQ(one.Profile->token, L"second");

    NLX_OnvifMediaMsgCreateProfile create;
    create.Name = L"Main";
    // Token was never assigned but appears as an empty element, because a new object has its
    // presence flags set.
    EXPECT_EQ(Write(create),
              "<CreateProfile" + kNs + "><Name>Main</Name><Token></Token></CreateProfile>");
    ASSERT_EQ(Read(create, "<m:Name>Sub</m:Name>"), 0);
    // Reading sets the flag by what the document contains. Without a Token element it is cleared,
    // and the next write drops the element instead of sending it empty.
    EXPECT_FALSE(create.TokenPresent);
    EXPECT_EQ(Write(create), "<CreateProfile" + kNs + "><Name>Sub</Name></CreateProfile>");

    log.ExpectErrors();
    NLX_OnvifMediaMsgGetVideoSources sources;
    EXPECT_EQ(Read(sources, "<m:VideoSource/>"), NLX_STATUS_FILE_INVALID_FORMAT);
}

// The capabilities are attributes; what the helpers do not know is skipped.
TEST_F(MediaMessagesTest, CapabilitiesAreAttributesAndSkipExtensions) {
    // The six boolean attributes all show up as false on a fresh object, while the two nested
    // capability objects are null and stay out.
    NLX_OnvifMediaMsgCapabilities fresh;
    EXPECT_EQ(Write(fresh),
              "<Capabilities" + kNs +
                  " SnapshotUri=\"false\" Rotation=\"false\" VideoSourceMode=\"false\""
                  " OSD=\"false\" TemporaryOSDText=\"false\" EXICompression=\"false\">"
                  "</Capabilities>");
    NLX_OnvifMediaMsgCapabilities caps;
    // Mixes known and unknown parts on purpose: foreign elements before and after, an unknown
    // child and text inside ProfileCapabilities, and a child element called OSD. Since OSD is an
    // attribute of this type, the element of that name is skipped and must not set OSDPresent.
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
    // Integers may be given in hexadecimal: "0x10" is read as 16 and written back below in
    // decimal.
    EXPECT_EQ(caps.ProfileCapabilities->MaximumNumberOfProfiles, 16);
    EXPECT_EQ(caps.ProfileCapabilities->text, L"text");
    // booleans read as XML Schema reads them
    EXPECT_TRUE(caps.StreamingCapabilities->RTP_TCP && caps.StreamingCapabilities->RTP_TCPPresent);
    // The word "no" is not a valid XML Schema boolean; here it leaves the attribute absent and
    // does not make the read fail.
    EXPECT_FALSE(caps.StreamingCapabilities->RTPMulticastPresent);
    // The value "1" comes back as "true", and the text kept from ProfileCapabilities is not
    // written.
    EXPECT_EQ(Write(caps), "<Capabilities" + kNs +
                               " SnapshotUri=\"true\"><ProfileCapabilities"
                               " MaximumNumberOfProfiles=\"16\"></ProfileCapabilities>"
                               "<StreamingCapabilities RTP_TCP=\"true\"></StreamingCapabilities>"
                               "</Capabilities>");
    std::unique_ptr<NLX_OnvifMediaMsgStreamingCapabilities> again;
    ASSERT_EQ(NLX_CreateOnvifMediaMsgStreamingCapabilities(again), 0);
    // Objects from the create functions start with their flags set, like those declared directly,
    // so an untouched value would be written with its default.
    EXPECT_TRUE(again->RTP_TCPPresent);
    std::unique_ptr<NLX_OnvifMediaMsgProfileCapabilities> profile;
    ASSERT_EQ(NLX_CreateOnvifMediaMsgProfileCapabilities(profile), 0);
    EXPECT_TRUE(profile->MaximumNumberOfProfilesPresent);
}

// The get, get-one, get-compatible and set messages over the eight
// configuration kinds, one row per kind and operation: the names and body
// places, the children with their configuration type, and a document read
// and written back.
TEST_F(MediaMessagesTest, TheConfigurationFamiliesHaveOneRowPerKindAndOperation) {
    NLX_RegisterOnvifMessages();
    // Pairs the name used in the message names with the configuration type expected as their
    // child.
    struct Kind {
        const wchar_t* name;
        const NLX_OnvifTypeInfo* type;
    };
    const Kind kinds[] = {
        {L"VideoSource", &NLX_OnvifVideoSourceConfiguration::kInfo},
        {L"VideoEncoder", &NLX_OnvifVideoEncoderConfiguration::kInfo},
        {L"AudioSource", &NLX_OnvifAudioSourceConfiguration::kInfo},
        {L"AudioEncoder", &NLX_OnvifAudioEncoderConfiguration::kInfo},
        {L"VideoAnalytics", &NLX_OnvifVideoAnalyticsConfiguration::kInfo},
        {L"Metadata", &NLX_OnvifMetadataConfiguration::kInfo},
        {L"AudioOutput", &NLX_OnvifAudioOutputConfiguration::kInfo},
        {L"AudioDecoder", &NLX_OnvifAudioDecoderConfiguration::kInfo},
    };
    // What a message may contain: a list of configurations, a single one, one token, a
    // configuration with ForcePersistence, or nothing. Request and response each get one of these,
    // and the switch below checks them with the same code.
    enum Shape { kList, kOne, kToken, kSet, kNone };
    struct Operation {
        const wchar_t* prefix;
        const wchar_t* suffix;
        size_t firstSlot;
        bool encoderFirst;  // the body lists the video and audio encoders before their sources
        Shape request;
        Shape response;
        // Read only for requests of shape kToken, so the rows with another request shape can leave
        // it null.
        const wchar_t* token;  // the request's one string child
    };
    // Each operation covers eight kinds at two entries each, so the first slots lie 16 apart: 52,
    // 68, 84, 100.
    const Operation operations[] = {
        {L"Get", L"Configurations", 52, false, kNone, kList, nullptr},
        {L"Get", L"Configuration", 68, false, kToken, kOne, L"ConfigurationToken"},
        {L"GetCompatible", L"Configurations", 84, true, kToken, kList, L"ProfileToken"},
        {L"Set", L"Configuration", 100, false, kSet, kNone, nullptr},
    };
    const NLX_TokenEntry* body = NLX_TokenOnvifMediaMsg::Table();
    for (const Operation& op : operations) {
        for (size_t k = 0; k < std::size(kinds); ++k) {
            const std::wstring name = op.prefix + std::wstring(kinds[k].name) + op.suffix;
            SCOPED_TRACE(nlx_test::Narrow(name));
            // Flipping the lowest bit swaps neighbours: 0 with 1 and 2 with 3, which exchanges
            // each source with its encoder. The compatible VideoSource request, k = 0, is thus
            // expected at 84 + 2 * 1 = 86 and VideoEncoder at 84. Kinds from 4 on keep their
            // place.
            const size_t place = op.encoderFirst && k < 4 ? k ^ 1 : k;
            EXPECT_EQ(body[op.firstSlot + 2 * place].name, name);
            const NLX_OnvifTypeInfo* request = NLX_OnvifFindClass(L"NLX_OnvifMediaMsg" + name);
            const NLX_OnvifTypeInfo* response =
                NLX_OnvifFindClass(L"NLX_OnvifMediaMsg" + name + L"Response");
            ASSERT_TRUE(request && response);
            for (auto [info, shape] : {std::pair{request, op.request}, {response, op.response}}) {
                const std::string element = nlx_test::Narrow(Root(*info));
                auto object = info->create();
                // Set for every shape, since each case but kSet ends with a read that must be
                // refused; the Strict call after the switch takes it back.
                log.ExpectErrors();
                switch (shape) {
                    case kNone:
                        EXPECT_EQ(info->memberCount, 0u);
                        EXPECT_EQ(Read(*object, *info, "<m:Configuration/>"),
                                  NLX_STATUS_FILE_INVALID_FORMAT);
                        break;
                    case kToken: {
                        ASSERT_EQ(info->memberCount, 1u);
                        EXPECT_STREQ(info->members[0].name, op.token);
                        const std::string token = nlx_test::Narrow(op.token);
                        EXPECT_EQ(Write(*object, *info), "<" + element + kNs + "><" + token +
                                                             "></" + token + "></" + element + ">");
                        // The request takes a token only, so the element that belongs to the list
                        // response is refused.
                        EXPECT_EQ(Read(*object, *info, "<m:Configurations/>"),
                                  NLX_STATUS_FILE_INVALID_FORMAT);
                        break;
                    }
                    case kList:
                    case kOne: {
                        ASSERT_EQ(info->memberCount, 1u);
                        const NLX_OnvifMember& m = info->members[0];
                        const bool list = shape == kList;
                        EXPECT_STREQ(m.name, list ? L"Configurations" : L"Configuration");
                        EXPECT_EQ(m.occurrence, list ? NLX_ONVIF_OCC_LIST : NLX_ONVIF_OCC_PTR);
                        // Compares addresses: the member must refer to the very same type
                        // description object, not merely to one with an equal name.
                        EXPECT_EQ(m.childInfo(), kinds[k].type);
                        const std::string child = nlx_test::Narrow(m.name);
                        // The first element has just a token and the second also a name. That
                        // tells apart a list, which keeps both, from a single object, which keeps
                        // the second.
                        ASSERT_EQ(Read(*object, *info,
                                       "<m:" + child + " token=\"a\"/><m:" + child +
                                           " token=\"b\"><tt:Name xmlns:tt=\"http://www.onvif."
                                           "org/ver10/schema\">B</tt:Name></m:" +
                                           child + ">"),
                                  0);
                        // The document names no enumerations, and some kinds, such as the video
                        // encoder, have one that would otherwise make the write fail.
                        NameEnumerations(*info, *object);
                        const std::string xml = Write(*object, *info);
                        // a list keeps both in order, one object the last
                        if (list)
                            EXPECT_LT(xml.find("token=\"a\""), xml.find("token=\"b\"")) << xml;
                        else
                            EXPECT_EQ(xml.find("token=\"a\""), std::string::npos) << xml;
                        // Checked for both shapes. It also gives weight to the absence of token a
                        // above, which a refused write would satisfy too.
                        EXPECT_NE(xml.find("token=\"b\""), std::string::npos) << xml;
                        EXPECT_NE(xml.find(">B<"), std::string::npos) << xml;
                        // the plural for the lists, the singular for one
                        const std::string other = list ? "Configuration" : "Configurations";
                        EXPECT_EQ(Read(*object, *info, "<m:" + other + "/>"),
                                  NLX_STATUS_FILE_INVALID_FORMAT);
                        break;
                    }
                    case kSet: {
                        ASSERT_EQ(info->memberCount, 2u);
                        EXPECT_STREQ(info->members[0].name, L"Configuration");
                        EXPECT_EQ(info->members[0].childInfo(), kinds[k].type);
                        EXPECT_STREQ(info->members[1].name, L"ForcePersistence");
                        // The null Configuration is left out, while the plain boolean is written
                        // with its default.
                        EXPECT_EQ(Write(*object, *info),
                                  "<" + element + kNs +
                                      "><ForcePersistence>false</ForcePersistence></" + element +
                                      ">");
                        // ForcePersistence comes first in the document but must follow the
                        // configuration in the output, in the order of the two members checked
                        // above.
                        ASSERT_EQ(Read(*object, *info,
                                       "<m:ForcePersistence>true</m:ForcePersistence>"
                                       "<m:Configuration token=\"c\"/>"),
                                  0);
                        NameEnumerations(*info, *object);
                        const std::string xml = Write(*object, *info);
                        EXPECT_LT(xml.find("<Configuration token=\"c\""),
                                  xml.find("<ForcePersistence>true</ForcePersistence>"))
                            << xml;
                        break;
                    }
                }
                log.Strict();
            }
        }
    }
}

// The seven option pairs, one row per kind: the optional tokens of the
// request and the options type of the response.
TEST_F(MediaMessagesTest, TheOptionFamilyHasOneRowPerKind) {
    NLX_RegisterOnvifMessages();
    // VideoAnalytics has no row here, so the indexes differ from the previous test: Metadata is k
    // = 4 and is expected at 116 + 2 * 4 = 124.
    const std::pair<const wchar_t*, const NLX_OnvifTypeInfo*> kinds[] = {
        {L"VideoSource", &NLX_OnvifVideoSourceConfigurationOptions::kInfo},
        {L"VideoEncoder", &NLX_OnvifVideoEncoderConfigurationOptions::kInfo},
        {L"AudioSource", &NLX_OnvifAudioSourceConfigurationOptions::kInfo},
        {L"AudioEncoder", &NLX_OnvifAudioEncoderConfigurationOptions::kInfo},
        {L"Metadata", &NLX_OnvifMetadataConfigurationOptions::kInfo},
        {L"AudioOutput", &NLX_OnvifAudioOutputConfigurationOptions::kInfo},
        {L"AudioDecoder", &NLX_OnvifAudioDecoderConfigurationOptions::kInfo},
    };
    const NLX_TokenEntry* body = NLX_TokenOnvifMediaMsg::Table();
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const std::wstring name = L"Get" + std::wstring(kinds[k].first) + L"ConfigurationOptions";
        SCOPED_TRACE(nlx_test::Narrow(name));
        EXPECT_EQ(body[116 + 2 * k].name, name);
        const NLX_OnvifTypeInfo* request = NLX_OnvifFindClass(L"NLX_OnvifMediaMsg" + name);
        const NLX_OnvifTypeInfo* response =
            NLX_OnvifFindClass(L"NLX_OnvifMediaMsg" + name + L"Response");
        ASSERT_TRUE(request && response);
        const std::string element = nlx_test::Narrow(name);
        auto ask = request->create();
        EXPECT_EQ(Write(*ask, *request), "<" + element + kNs +
                                             "><ConfigurationToken></ConfigurationToken>"
                                             "<ProfileToken></ProfileToken></" +
                                             element + ">");
        // Only one token is given, so the other one, written empty a moment ago, must vanish from
        // the output.
        ASSERT_EQ(Read(*ask, *request, "<m:ProfileToken>p</m:ProfileToken>"), 0);
        EXPECT_EQ(Write(*ask, *request),
                  "<" + element + kNs + "><ProfileToken>p</ProfileToken></" + element + ">");
        // The same object is read again with both tokens in reverse order. ConfigurationToken has
        // to return, and to be written first.
        ASSERT_EQ(Read(*ask, *request,
                       "<m:ProfileToken>p</m:ProfileToken>"
                       "<m:ConfigurationToken>c</m:ConfigurationToken>"),
                  0);
        EXPECT_EQ(Write(*ask, *request), "<" + element + kNs +
                                             "><ConfigurationToken>c</ConfigurationToken>"
                                             "<ProfileToken>p</ProfileToken></" +
                                             element + ">");

        ASSERT_EQ(response->memberCount, 1u);
        EXPECT_STREQ(response->members[0].name, L"Options");
        EXPECT_EQ(response->members[0].occurrence, NLX_ONVIF_OCC_PTR);
        EXPECT_EQ(response->members[0].childInfo(), kinds[k].second);
        auto answer = response->create();
        // An empty Options element still creates the object, so it is written again. No
        // enumerations are filled in beforehand, as the write has to succeed without that.
        ASSERT_EQ(Read(*answer, *response, "<m:Options/>"), 0);
        EXPECT_NE(Write(*answer, *response).find("<Options"), std::string::npos);
        log.ExpectErrors();
        EXPECT_EQ(Read(*answer, *response, "<m:Configuration/>"), NLX_STATUS_FILE_INVALID_FORMAT);
        log.Strict();
    }
}

TEST_F(MediaMessagesTest, GuaranteedInstancesHaveFlaggedCounts) {
    NLX_OnvifMediaMsgGetGuaranteedNumberOfVideoEncoderInstancesResponse counts;
    const std::string element = "GetGuaranteedNumberOfVideoEncoderInstancesResponse";
    // All four counts are written as 0 by a fresh object; after a read the three counts per
    // encoding depend on their flags.
    EXPECT_EQ(Write(counts), "<" + element + kNs +
                                 "><TotalNumber>0</TotalNumber><JPEG>0</JPEG><H264>0</H264>"
                                 "<MPEG4>0</MPEG4></" +
                                 element + ">");
    ASSERT_EQ(Read(counts, "<m:TotalNumber>4</m:TotalNumber>"), 0);
    EXPECT_FALSE(counts.JPEGPresent || counts.H264Present || counts.MPEG4Present);
    EXPECT_EQ(Write(counts),
              "<" + element + kNs + "><TotalNumber>4</TotalNumber></" + element + ">");
    // TotalNumber is missing this time and keeps the 4 from the previous read, still being
    // written. JPEG and H264 return in the order of the type although H264 was read first, "0x10"
    // becomes 16, a negative count is accepted, and MPEG4 stays out.
    ASSERT_EQ(Read(counts, "<m:H264>0x10</m:H264><m:JPEG>-1</m:JPEG>"), 0);
    EXPECT_EQ(counts.TotalNumber, 4);
    EXPECT_EQ(Write(counts), "<" + element + kNs +
                                 "><TotalNumber>4</TotalNumber><JPEG>-1</JPEG><H264>16</H264></" +
                                 element + ">");
    log.ExpectErrors();
    NLX_OnvifMediaMsgGetGuaranteedNumberOfVideoEncoderInstances ask;
    EXPECT_EQ(Read(ask, "<m:ProfileToken>p</m:ProfileToken>"), NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(MediaMessagesTest, StreamAddressesWriteTheSetupFirst) {
    NLX_OnvifMediaMsgGetStreamUri uri;
    uri.ProfileToken = L"main";
    // No StreamSetup object exists yet, so nothing is written for it and no unset enumeration
    // stands in the way.
    EXPECT_EQ(Write(uri),
              "<GetStreamUri" + kNs + "><ProfileToken>main</ProfileToken></GetStreamUri>");
    // The document gives the token before the setup, to show that the output does not follow it.
    // Naming the stream type is enough to make the setup writable; the missing transport is simply
    // left out.
    ASSERT_EQ(Read(uri,
                   "<m:ProfileToken>sub</m:ProfileToken><m:StreamSetup><tt:Stream "
                   "xmlns:tt=\"http://www.onvif.org/ver10/schema\">RTP-Unicast</tt:Stream>"
                   "</m:StreamSetup>"),
              0);
    ASSERT_TRUE(uri.StreamSetup);
    const std::string xml = Write(uri);
    EXPECT_LT(xml.find("<StreamSetup"), xml.find("<ProfileToken>sub</ProfileToken>")) << xml;
    EXPECT_NE(xml.find("RTP-Unicast"), std::string::npos) << xml;

    NLX_OnvifMediaMsgSetVideoSourceModeResponse reboot;
    ASSERT_EQ(Read(reboot, "<m:Reboot>1</m:Reboot>"), 0);
    // booleans read as XML Schema reads them
    EXPECT_TRUE(reboot.Reboot);
}

// A source mode: its token and state attributes, the encodings as one list
// of words, and an extension that keeps its text and writes none.
TEST_F(MediaMessagesTest, VideoSourceModesCarryAttributesWordsAndAnExtension) {
    NLX_OnvifMediaMsgGetVideoSourceModesResponse modes;
    // The first mode uses nearly every part, including a word list separated by mixed blanks, a
    // tab and a line break. The second has nothing but Enabled="false", to show how absent values
    // behave next to it.
    ASSERT_EQ(Read(modes,
                   "<m:VideoSourceModes token=\"m1\" Enabled=\"true\">"
                   "<m:MaxFramerate>29.97</m:MaxFramerate>"
                   "<m:MaxResolution><tt:Width xmlns:tt=\"http://www.onvif.org/ver10/schema\">"
                   "1920</tt:Width></m:MaxResolution>"
                   "<m:Encodings>H264 \t\n JPEG</m:Encodings><m:Reboot>true</m:Reboot>"
                   "<m:Extension>kept<x:Vendor xmlns:x=\"urn:x\"><x:Deep/></x:Vendor>"
                   "</m:Extension></m:VideoSourceModes>"
                   "<m:VideoSourceModes Enabled=\"false\"/>"),
              0);
    ASSERT_EQ(modes.VideoSourceModes.size(), 2u);
    const NLX_OnvifMediaMsgVideoSourceMode& first = *modes.VideoSourceModes[0];
    EXPECT_EQ(first.token, L"m1");
    EXPECT_TRUE(first.Enabled && first.EnabledPresent);
    // Compared as floats, since 29.97 has no exact binary form. For the same reason the output
    // below reads 29.969999 with its six decimals.
    EXPECT_FLOAT_EQ(first.MaxFramerate, 29.97f);
    ASSERT_TRUE(first.MaxResolution);
    EXPECT_EQ(first.MaxResolution->Width, 1920);
    EXPECT_EQ(first.Encodings, (std::vector<std::wstring>{L"H264", L"JPEG"}));
    // a second Encodings adds its words
    NLX_OnvifMediaMsgVideoSourceMode twice;
    // Reads the mode as a root element of its own, without the response around it. The words of
    // both elements gather in one list, unlike a single object, where the last one wins.
    ASSERT_EQ(Read(twice, "<m:Encodings>H264</m:Encodings><m:Encodings>JPEG MPEG4</m:Encodings>"),
              0);
    EXPECT_EQ(twice.Encodings, (std::vector<std::wstring>{L"H264", L"JPEG", L"MPEG4"}));
    EXPECT_TRUE(first.Reboot);
    EXPECT_FALSE(first.DescriptionPresent);
    ASSERT_TRUE(first.Extension);
    EXPECT_EQ(first.Extension->text, L"kept");
    const NLX_OnvifMediaMsgVideoSourceMode& second = *modes.VideoSourceModes[1];
    // As with the capabilities, a false attribute counts as absent, so Enabled does not appear on
    // the second mode in the output below.
    EXPECT_FALSE(second.Enabled || second.EnabledPresent);
    const std::string xml = Write(modes);
    EXPECT_NE(xml.find("<VideoSourceModes token=\"m1\" Enabled=\"true\"><MaxFramerate>29.969999"
                       "</MaxFramerate>"),
              std::string::npos)
        << xml;
    // The words are joined by single spaces whatever separated them before, and Description is
    // skipped because it was not read. The second mode had no token, yet its token attribute is
    // still written, empty.
    EXPECT_NE(xml.find("<Encodings>H264 JPEG</Encodings><Reboot>true</Reboot><Extension>"
                       "</Extension></VideoSourceModes><VideoSourceModes token=\"\">"),
              std::string::npos)
        << xml;

    NLX_OnvifMediaMsgVideoSourceMode fresh;
    // The defaults of a mode that was never read: every plain value appears, even when empty or
    // zero, while the null resolution and extension do not.
    EXPECT_EQ(Write(fresh), "<VideoSourceMode" + kNs +
                                " token=\"\" Enabled=\"false\"><MaxFramerate>0.000000"
                                "</MaxFramerate><Encodings></Encodings><Reboot>false</Reboot>"
                                "<Description></Description></VideoSourceMode>");
    std::unique_ptr<NLX_OnvifMediaMsgVideoSourceModeExtension> extension;
    ASSERT_EQ(NLX_CreateOnvifMediaMsgVideoSourceModeExtension(extension), 0);
    EXPECT_TRUE(extension->text.empty());
    log.ExpectErrors();
    // The token is an attribute of this type, so a child element with that name is refused as
    // unknown.
    EXPECT_EQ(Read(fresh, "<m:token>t</m:token>"), NLX_STATUS_FILE_INVALID_FORMAT);
}

// The OSD messages skip what they do not know, but for the list and its
// request; the set and delete responses keep their text.
TEST_F(MediaMessagesTest, OsdMessagesSkipButTheListStaysStrict) {
    NLX_OnvifMediaMsgGetOSDs list;
    EXPECT_EQ(Write(list),
              "<GetOSDs" + kNs + "><ConfigurationToken></ConfigurationToken></GetOSDs>");
    // An empty document is valid for the list request, and it clears the flag, so the optional
    // token is no longer written.
    ASSERT_EQ(Read(list, ""), 0);
    EXPECT_EQ(Write(list), "<GetOSDs" + kNs + "></GetOSDs>");

    // Has a nested child so that skipping must pass over the whole subtree and not just the
    // opening element.
    const std::string vendor = "<x:Vendor xmlns:x=\"urn:x\"><x:Deep>1</x:Deep></x:Vendor>";
    NLX_OnvifMediaMsgGetOSD one;
    // The unknown elements stand on both sides of the token, one foreign and one in the media
    // namespace. Neither may stop the known child between them from being read.
    ASSERT_EQ(Read(one, vendor + "<m:OSDToken>osd1</m:OSDToken><m:Other/>"), 0);
    EXPECT_EQ(one.OSDToken, L"osd1");
    EXPECT_EQ(Write(one), "<GetOSD" + kNs + "><OSDToken>osd1</OSDToken></GetOSD>");
    NLX_OnvifMediaMsgSetOSDResponse set;
    ASSERT_EQ(Read(set, "done" + vendor), 0);
    // The text is available to the caller after a read but is not sent back out.
    EXPECT_EQ(set.text, L"done");
    EXPECT_EQ(Write(set), "<SetOSDResponse" + kNs + "></SetOSDResponse>");
    NLX_OnvifMediaMsgDeleteOSDResponse deleted;
    EXPECT_EQ(Read(deleted, vendor), 0);

    log.ExpectErrors();
    EXPECT_EQ(Read(list, vendor), NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_OnvifMediaMsgGetOSDsResponse osds;
    EXPECT_EQ(Read(osds, "<m:OSDs token=\"o\"/>" + vendor), NLX_STATUS_FILE_INVALID_FORMAT);
    // A refused read is not rolled back: the OSD parsed before the unknown element stays in the
    // list, so a caller must go by the status and not by the contents.
    EXPECT_EQ(osds.OSDs.size(), 1u);
}

}  // namespace
