// The media body in whole SOAP documents: the exchanges a client runs, each
// response read and written back, and what a foreign or faulty reply does.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "onvif-messages/MediaTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::MediaEnvelope;
using nlx_test::MediaReply;

// The tokens of the document in the order they stand.
bool InOrder(const std::string& xml, const std::vector<std::string>& parts) {
    // The search resumes where the last match ended, so parts must stand one after another but may
    // have other text between them. For "abcabc", {"b", "a"} holds and {"c", "c", "c"} does not.
    // An empty list of parts gives true.
    size_t at = 0;
    for (const std::string& part : parts) {
        at = xml.find(part, at);
        if (at == std::string::npos)
            return false;
        // Stepping past the whole match keeps one piece of text from serving two parts of the
        // list.
        at += part.size();
    }
    return true;
}

// The base supplies the log member, through which the tests announce expected errors and look up
// what was logged.
class MediaBodyTest : public nlx_test::LogTest {};

// Each request is written from its slot; the reply read into the same
// document lands in the slot after it and is written back in its order.
TEST_F(MediaBodyTest, MediaExchangesRunThroughOneBody) {
    // The whole run is done twice, the second time with comments put into the replies. The
    // expectations are the same for both, so a comment between elements must not change what is
    // read.
    for (bool comments : {false, true}) {
        SCOPED_TRACE(comments);
        auto reply = [&](const char* file) {
            return comments ? nlx_test::WithComments(MediaReply(file)) : MediaReply(file);
        };
        NLX_SoapDocument document;
        auto owned = std::make_unique<NLX_SoapBodyOnvifMediaMsg>();
        // The reference is taken before ownership moves into the envelope. Moving the unique_ptr
        // leaves the object at its address, so body stays usable for as long as the document holds
        // it.
        NLX_SoapBodyOnvifMediaMsg& body = *owned;
        document.GetEnvelope().SetBody(std::move(owned));
        std::string xml;

        // Create fills the slot and selects it; the write that follows takes whichever slot is
        // selected, so a request has to be created before it can be written.
        ASSERT_EQ(body.CreateGetProfiles(), 0);
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        EXPECT_NE(xml.find("<GetProfiles xmlns=\"http://www.onvif.org/ver10/media/wsdl\">"
                           "</GetProfiles>"),
                  std::string::npos)
            << xml;
        ASSERT_EQ(nlx_test::ReadDocument(document, reply("get-profiles-response.xml")), 0);
        // Reading the reply moves the selection to the response. The request object remains in its
        // own slot, which the next line checks.
        EXPECT_EQ(body.Selected(), 13);
        ASSERT_TRUE(body.GetProfiles() && body.GetProfilesResponse());
        const auto& profiles = body.GetProfilesResponse()->Profiles;
        ASSERT_EQ(profiles.size(), 3u);
        EXPECT_EQ(profiles[0]->token, L"Profile_1");
        EXPECT_EQ(profiles[1]->Name, L"SubStream");
        EXPECT_FALSE(profiles[2]->fixed);
        // These are ASSERTs because the lines below dereference the pointers; a missing element
        // ends the test here instead of crashing it.
        ASSERT_TRUE(profiles[0]->VideoEncoderConfiguration && profiles[0]->PTZConfiguration &&
                    profiles[0]->MetadataConfiguration && profiles[0]->Extension &&
                    profiles[0]->Extension->AudioDecoderConfiguration);
        ASSERT_TRUE(profiles[0]->VideoEncoderConfiguration->Resolution);
        EXPECT_EQ(profiles[0]->VideoEncoderConfiguration->Resolution->Width, 1920);
        ASSERT_TRUE(profiles[1]->VideoEncoderConfiguration);
        EXPECT_FLOAT_EQ(profiles[1]->VideoEncoderConfiguration->Quality, 3.5f);
        // Elements missing from the reply leave null pointers: the second profile has no audio
        // source and the third no video encoder.
        EXPECT_FALSE(profiles[1]->AudioSourceConfiguration ||
                     profiles[2]->VideoEncoderConfiguration);
        // Emptied before the string is used again, so the searches below cannot match text left
        // from the request.
        xml.clear();
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        // Were a part of the first profile missing, the search would run on into a later profile
        // or to the end, and token="Profile_2" would then not be found after it. The order
        // therefore also ties the configurations to the first profile.
        EXPECT_TRUE(InOrder(
            xml, {"<GetProfilesResponse", "token=\"Profile_1\"", "MainStream",
                  "<VideoSourceConfiguration", "<VideoEncoderConfiguration", "<PTZConfiguration",
                  "<MetadataConfiguration", "<AudioDecoderConfiguration", "token=\"Profile_2\"",
                  ">3.500000</Quality>", "token=\"Profile_3\""}))
            << xml;

        ASSERT_EQ(body.CreateGetStreamUri(), 0);
        body.GetStreamUri()->ProfileToken = L"Profile_1";
        // Nested objects do not come with the request. StreamSetup has to be allocated before its
        // Transport, and Transport before Protocol can be set.
        ASSERT_EQ(NLX_NewPointee(body.GetStreamUri()->StreamSetup), 0);
        // Enumerated values are held as numbers and turned into their text on writing: 0 comes out
        // as RTP-Unicast here, and Protocol 2 as RTSP.
        body.GetStreamUri()->StreamSetup->Stream = 0;  // RTP-Unicast
        ASSERT_EQ(NLX_NewPointee(body.GetStreamUri()->StreamSetup->Transport), 0);
        body.GetStreamUri()->StreamSetup->Transport->Protocol = 2;  // RTSP
        xml.clear();
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        // ProfileToken was assigned first but is expected last. The output follows the fixed
        // element order of the message, not the order of the assignments.
        EXPECT_TRUE(InOrder(xml, {"<GetStreamUri", "<StreamSetup>", ">RTP-Unicast<", "<Transport",
                                  ">RTSP<", "</StreamSetup>", "<ProfileToken>Profile_1<"}))
            << xml;
        ASSERT_EQ(nlx_test::ReadDocument(document, reply("get-stream-uri-response.xml")), 0);
        EXPECT_EQ(body.Selected(), 133);
        ASSERT_TRUE(body.GetStreamUriResponse() && body.GetStreamUriResponse()->MediaUri);
        // An ampersand must be escaped in XML text, so the bare one expected here shows that the
        // reader decodes the value.
        EXPECT_EQ(body.GetStreamUriResponse()->MediaUri->Uri,
                  L"rtsp://192.0.2.10:554/Streaming/Channels/101?transportmode=unicast&"
                  L"profile=Profile_1");
        // The timeout arrives as a parsed duration, not as text, and is compared by its seconds.
        EXPECT_EQ(body.GetStreamUriResponse()->MediaUri->Timeout.seconds, 60);

        // This request is not written; creating it fills its slot, and the reply is read straight
        // afterwards.
        ASSERT_EQ(body.CreateGetVideoEncoderConfigurations(), 0);
        ASSERT_EQ(nlx_test::ReadDocument(document,
                                         reply("get-video-encoder-configurations-response.xml")),
                  0);
        EXPECT_EQ(body.Selected(), 55);
        const auto& encoders = body.GetVideoEncoderConfigurationsResponse()->Configurations;
        ASSERT_EQ(encoders.size(), 2u);
        EXPECT_EQ(encoders[0]->token, L"VideoEncoderConfig_1");
        // The Present flag tells an attribute the reply left out from one that was sent as false.
        EXPECT_FALSE(encoders[0]->GuaranteedFrameRatePresent);
        ASSERT_TRUE(encoders[0]->H264 && encoders[0]->RateControl);
        EXPECT_EQ(encoders[0]->H264->GovLength, 50);
        EXPECT_EQ(encoders[0]->RateControl->BitrateLimit, 4096);
        EXPECT_EQ(encoders[1]->Name, L"VideoEncoderConfig_2");
        // The second configuration is a JPEG one, so its H264 pointer stays null and the writer
        // below gives >JPEG< for it.
        EXPECT_FALSE(encoders[1]->H264);
        xml.clear();
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        EXPECT_TRUE(InOrder(
            xml, {"<Configurations token=\"VideoEncoderConfig_1\"", ">H264<", ">4.500000</Quality>",
                  "<GovLength>50<", "<Configurations token=\"VideoEncoderConfig_2\"", ">JPEG<"}))
            << xml;

        ASSERT_EQ(body.CreateGetVideoEncoderConfigurationOptions(), 0);
        // Clearing the flag keeps the optional element out of the request. ProfileToken then has
        // to be the sole child, which the unbroken string searched for below proves.
        body.GetVideoEncoderConfigurationOptions()->ConfigurationTokenPresent = false;
        body.GetVideoEncoderConfigurationOptions()->ProfileToken = L"Profile_1";
        xml.clear();
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        EXPECT_NE(xml.find("<GetVideoEncoderConfigurationOptions xmlns=\"http://www.onvif.org/"
                           "ver10/media/wsdl\"><ProfileToken>Profile_1</ProfileToken>"
                           "</GetVideoEncoderConfigurationOptions>"),
                  std::string::npos)
            << xml;
        ASSERT_EQ(nlx_test::ReadDocument(
                      document, reply("get-video-encoder-configuration-options-response.xml")),
                  0);
        EXPECT_EQ(body.Selected(), 119);
        const auto& options = body.GetVideoEncoderConfigurationOptionsResponse()->Options;
        ASSERT_TRUE(options && options->QualityRange && options->JPEG && options->H264);
        EXPECT_EQ(options->QualityRange->Max, 10);
        EXPECT_EQ(options->JPEG->ResolutionsAvailable.size(), 2u);

        ASSERT_EQ(body.CreateGetVideoSourceModes(), 0);
        body.GetVideoSourceModes()->VideoSourceToken = L"VideoSource_1";
        ASSERT_EQ(nlx_test::ReadDocument(document, reply("get-video-source-modes-response.xml")),
                  0);
        EXPECT_EQ(body.Selected(), 143);
        const auto& modes = body.GetVideoSourceModesResponse()->VideoSourceModes;
        ASSERT_EQ(modes.size(), 2u);
        EXPECT_EQ(modes[0]->token, L"Mode_1080p");
        EXPECT_TRUE(modes[0]->Enabled && modes[0]->EnabledPresent);
        // The element holds one space-separated text, which is split into a list on reading and
        // joined again on writing, as the search for "H264 H265 JPEG" below shows.
        EXPECT_EQ(modes[0]->Encodings, (std::vector<std::wstring>{L"H264", L"H265", L"JPEG"}));
        EXPECT_EQ(modes[0]->Description, L"Full HD");
        ASSERT_TRUE(modes[0]->Extension && modes[1]->MaxResolution);
        EXPECT_EQ(modes[1]->MaxResolution->Height, 2160);
        EXPECT_TRUE(modes[1]->Reboot);
        // The second mode has neither an Enabled attribute nor a Description. Its start tag is
        // accordingly expected below with the token alone.
        EXPECT_FALSE(modes[1]->EnabledPresent || modes[1]->DescriptionPresent);
        xml.clear();
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        // Rates are floats written with six decimals. The float nearest to 29.97 is about
        // 29.9699993 and so gives 29.969999, while 12.5 is exact and gives 12.500000. The
        // Extension is written back as an empty element.
        EXPECT_TRUE(InOrder(xml, {"<VideoSourceModes token=\"Mode_1080p\" Enabled=\"true\">",
                                  "<MaxFramerate>29.969999</MaxFramerate>", ">1920</Width>",
                                  "<Encodings>H264 H265 JPEG</Encodings>",
                                  "<Description>Full HD</Description><Extension></Extension>",
                                  "<VideoSourceModes token=\"Mode_4K\">",
                                  "<MaxFramerate>12.500000</MaxFramerate>"}))
            << xml;

        ASSERT_EQ(body.CreateGetOSDs(), 0);
        ASSERT_EQ(nlx_test::ReadDocument(document, reply("get-osds-response.xml")), 0);
        EXPECT_EQ(body.Selected(), 147);
        const auto& osds = body.GetOSDsResponse()->OSDs;
        ASSERT_EQ(osds.size(), 2u);
        ASSERT_TRUE(osds[0]->TextString && osds[1]->Image);
        // The expected text holds decoded markup characters and a no-break space, so both entity
        // decoding and the conversion to wide characters are covered.
        EXPECT_EQ(osds[0]->TextString->PlainText, L"Gate <North> & \"Yard\" 'B'\u00a0cam");
        EXPECT_EQ(osds[1]->Image->ImgPath, L"http://192.0.2.10/osd/logo.png");

        ASSERT_EQ(body.CreateGetOSD(), 0);
        body.GetOSD()->OSDToken = L"OSD_1";
        ASSERT_EQ(nlx_test::ReadDocument(document, reply("get-osd-response.xml")), 0);
        EXPECT_EQ(body.Selected(), 149);
        ASSERT_TRUE(body.GetOSDResponse()->OSD);
        EXPECT_EQ(body.GetOSDResponse()->OSD->token, L"OSD_1");
        xml.clear();
        // The decoded text has to be escaped again on the way out, hence the search for &lt; and
        // &gt;.
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        // the vendor layer is skipped
        EXPECT_TRUE(InOrder(xml, {"<GetOSDResponse", "<OSD token=\"OSD_1\">", "Gate &lt;North&gt;",
                                  "</OSD></GetOSDResponse>"}))
            << xml;
        // every request stays in its slot beside its response
        EXPECT_TRUE(body.GetProfiles() && body.GetStreamUri() &&
                    body.GetVideoEncoderConfigurations() && body.GetVideoSourceModes() &&
                    body.GetOSDs());
    }
}

// A reply the media body does not know leaves slots and selection as the
// request left them; a fault is kept and logged.
TEST_F(MediaBodyTest, ForeignAndFailedRepliesLeaveTheBody) {
    // Announced before the first read, because the fault case below logs an error.
    log.ExpectErrors();
    // The env prefix is not declared here and has to come from the envelope placed around the
    // body, while ter is declared on the inner Value itself.
    const std::string fault =
        "<env:Fault><env:Code><env:Value>env:Receiver</env:Value><env:Subcode>"
        "<env:Value xmlns:ter=\"http://www.onvif.org/ver10/error\">ter:ActionNotSupported"
        "</env:Value></env:Subcode></env:Code><env:Reason><env:Text xml:lang=\"en\">No "
        "snapshots</env:Text></env:Reason></env:Fault>";
    // The content of one SOAP body and the status that reading it must return.
    struct Case {
        std::string body;
        NLX_Status status;
    };
    // Matching goes by namespace as well as local name: GetSnapshotUriResponse is refused under
    // both the device and the ver20 media namespace. An empty body gives the same status as an
    // unknown element.
    const Case cases[] = {
        // a media element in the device namespace, a device and a PTZ element
        {"<tds:GetSnapshotUriResponse xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\"/>",
         NLX_STATUS_SOAP_INVALID_METHOD},
        {"<tds:GetDeviceInformationResponse xmlns:tds=\"http://www.onvif.org/ver10/device/"
         "wsdl\"/>",
         NLX_STATUS_SOAP_INVALID_METHOD},
        {"<tptz:GetStatusResponse xmlns:tptz=\"http://www.onvif.org/ver10/ptz/wsdl\"/>",
         NLX_STATUS_SOAP_INVALID_METHOD},
        {"<tr2:GetSnapshotUriResponse xmlns:tr2=\"http://www.onvif.org/ver20/media/wsdl\"/>",
         NLX_STATUS_SOAP_INVALID_METHOD},
        {"", NLX_STATUS_SOAP_INVALID_METHOD},
        {fault, NLX_STATUS_SOAP_FAULT},
    };
    // A new document for each case keeps a fault or a selection from carrying over into the next
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        NLX_SoapDocument document;
        auto owned = std::make_unique<NLX_SoapBodyOnvifMediaMsg>();
        NLX_SoapBodyOnvifMediaMsg& body = *owned;
        ASSERT_EQ(body.CreateGetSnapshotUri(), 0);
        document.GetEnvelope().SetBody(std::move(owned));
        EXPECT_EQ(nlx_test::ReadDocument(document, MediaEnvelope(c.body)), c.status);
        // 140 is the slot of the request. A reply that had been accepted would have moved the
        // selection to 141, the slot of its response.
        EXPECT_EQ(body.Selected(), 140);
        EXPECT_NE(body.GetSnapshotUri(), nullptr);
        EXPECT_EQ(body.GetSnapshotUriResponse(), nullptr);
        // Two truth values are compared, so a fault must be there in the fault case and absent in
        // the others.
        EXPECT_EQ(body.Fault() != nullptr, c.status == NLX_STATUS_SOAP_FAULT);
    }
    // The logged line joins code, subcode and reason, with the env and ter prefixes dropped from
    // the two codes.
    EXPECT_TRUE(log.Contains(L"Receiver ActionNotSupported: No snapshots"));
}

// A selected slot whose Create found no memory writes nothing; a comment
// before the element is passed over; the same element read twice keeps the
// second; Create of an element that begins with Create.
TEST_F(MediaBodyTest, SlotsSelectionAndAnEmptySelectedSlot) {
    log.ExpectErrors();
    NLX_SoapBodyOnvifMediaMsg body;
    EXPECT_EQ(body.SlotCount(), 158u);
    // CreateCreateProfile is Create applied to the element CreateProfile. In the same way
    // CreateOSD() further down is the accessor of a slot and creates nothing.
    ASSERT_EQ(body.CreateCreateProfile(), 0);
    EXPECT_EQ(body.Selected(), 8);
    ASSERT_EQ(body.CreateCreateOSD(), 0);
    EXPECT_EQ(body.Selected(), 154);
    // From here creation of the named type fails, until the hook is given another type or null.
    NLX_OnvifFailCreation(&NLX_OnvifMediaMsgGetOSDOptions::kInfo);
    EXPECT_EQ(body.CreateGetOSDOptions(), NLX_STATUS_MALLOC_FAILED);
    // The failed Create leaves the selection on the slot chosen before, 154, and does not move it
    // to the slot it could not fill.
    EXPECT_EQ(body.Selected(), 154);
    // This time the failing type belongs to the slot that is already full and selected. The
    // earlier object is gone afterwards, so the selection points at an empty slot.
    NLX_OnvifFailCreation(&NLX_OnvifMediaMsgCreateOSD::kInfo);
    EXPECT_EQ(body.CreateCreateOSD(), NLX_STATUS_MALLOC_FAILED);
    NLX_OnvifFailCreation(nullptr);
    EXPECT_EQ(body.CreateOSD(), nullptr);
    EXPECT_EQ(body.Selected(), 154);

    NLX_SoapDocument document;
    auto owned = std::make_unique<NLX_SoapBodyOnvifMediaMsg>();
    NLX_SoapBodyOnvifMediaMsg& held = *owned;
    document.GetEnvelope().SetBody(std::move(owned));
    ASSERT_EQ(nlx_test::ReadDocument(
                  document, MediaEnvelope("<!-- first --><trt:GetSnapshotUriResponse><trt:MediaUri>"
                                          "<tt:Uri>http://a/1.jpg</tt:Uri></trt:MediaUri>"
                                          "</trt:GetSnapshotUriResponse>")),
              0);
    // The second element has no MediaUri. Finding null afterwards shows that the new object
    // replaces the first and that the two are not merged.
    ASSERT_EQ(nlx_test::ReadDocument(document, MediaEnvelope("<trt:GetSnapshotUriResponse/>")), 0);
    EXPECT_FALSE(held.GetSnapshotUriResponse()->MediaUri);
    NLX_OnvifFailCreation(&NLX_OnvifMediaMsgGetStreamUri::kInfo);
    EXPECT_EQ(held.CreateGetStreamUri(), NLX_STATUS_MALLOC_FAILED);
    NLX_OnvifFailCreation(nullptr);
    // selected by a Read whose Create failed: nothing is written through it
    NLX_OnvifFailCreation(&NLX_OnvifMediaMsgGetSnapshotUriResponse::kInfo);
    // The slot was full from the reads above, so the null checked below means the old response was
    // dropped even though no new one could be made.
    EXPECT_EQ(nlx_test::ReadDocument(document, MediaEnvelope("<trt:GetSnapshotUriResponse/>")),
              NLX_STATUS_MALLOC_FAILED);
    NLX_OnvifFailCreation(nullptr);
    EXPECT_EQ(held.Selected(), 141);
    EXPECT_EQ(held.GetSnapshotUriResponse(), nullptr);
    // The body is written directly, without an envelope around it, so the empty string shows that
    // not even a start tag came out.
    NLX_XmlWriter writer;
    std::string xml;
    ASSERT_EQ(writer.Open(&xml, NLX_XML_FORM_BARE, L""), 0);
    EXPECT_EQ(held.Write(writer), NLX_STATUS_INVALID_CALL);
    writer.Close();
    EXPECT_EQ(xml, "");
}

// The same documents give the same bytes under a comma-decimal locale.
TEST_F(MediaBodyTest, WrittenDocumentsDoNotDependOnTheLocale) {
    // The order matters: writeAll returns the documents in this order, and the last check picks
    // the video source modes as index 2.
    const char* const files[] = {"get-profiles-response.xml",
                                 "get-video-encoder-configurations-response.xml",
                                 "get-video-source-modes-response.xml", "get-osds-response.xml"};
    auto writeAll = [&] {
        std::vector<std::string> out;
        for (const char* file : files) {
            NLX_SoapDocument document;
            NLX_SoapBodyOnvifMediaMsg* body = nullptr;
            // EXPECT is used because the fatal ASSERT macros cannot stand in a function that
            // returns a value. After a failure the loop goes on and still adds an entry, so index
            // and file stay matched.
            EXPECT_EQ(nlx_test::ReadBody(document, MediaReply(file), body), 0) << file;
            std::string xml;
            EXPECT_EQ(nlx_test::WriteDocument(document, xml), 0) << file;
            out.push_back(xml);
        }
        return out;
    };
    // The reference set has to be written before the locale is switched.
    const std::vector<std::string> plain = writeAll();
    // With a null name setlocale only reports the current locale. The result is copied into a
    // string because a later setlocale call may overwrite the buffer it points to.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing (scripts/setup generates it)";
    // The C++ global locale is switched too, so that newly made streams would use the decimal
    // comma as well as the C conversion functions.
    std::locale::global(std::locale("de_DE.UTF-8"));
    const std::vector<std::string> german = writeAll();
    // Setting the classic locale globally also resets the C locale to "C", so the saved C locale
    // has to be restored after this line, not before it. Both come before the checks, so a
    // mismatch leaves no German locale behind.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(german, plain);
    // Equality alone would also hold if both runs wrote a comma; this check pins the decimal point
    // itself.
    EXPECT_NE(plain[2].find("<MaxFramerate>29.969999</MaxFramerate>"), std::string::npos);
}

}  // namespace
