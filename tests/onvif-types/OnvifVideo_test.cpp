/*
 * Checks how ONVIF video and streaming types are read from XML and written back. Each test takes a
 * document from a fixture or from Doc, passes it to ReadOnvif, looks at the fields and in most
 * cases compares what WriteOnvif makes of the same object. Nested elements hang on pointers, so
 * the status of the read is asserted before they are followed. Fresh objects are written as well,
 * since their output differs from that of an object that has been read. Tests that provoke
 * failures announce them to the log beforehand.
 */
#include "onvif-types/OnvifVideo.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

// The writer declares the schema as the default namespace on the root, while Doc binds it to the
// prefix tt. Input and expected output therefore spell the same names differently.
const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";

// The attributes are pasted straight behind the namespace declaration, so a non-empty string has
// to begin with a blank, as in " token=...".
std::string Doc(const std::string& name, const std::string& attributes, const std::string& body) {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\"" + attributes + ">" +
           body + "</tt:" + name + ">";
}

class OnvifVideoTest : public nlx_test::LogTest {};

TEST_F(OnvifVideoTest, VideoSourceCarriesBothImagingForms) {
    // The second pass reads the same fixture as WithComments returns it; every expectation below
    // has to hold for both forms.
    for (const std::string& xml :
         {Fixture("video-source.xml"), WithComments(Fixture("video-source.xml"))}) {
        // A new object for each pass, so that the second cannot succeed on values left over from
        // the first.
        NLX_OnvifVideoSource source;
        ASSERT_EQ(ReadOnvif(source, xml), 0) << xml;
        EXPECT_EQ(source.token, L"VideoSource_1");
        EXPECT_FLOAT_EQ(source.Framerate, 30);
        ASSERT_TRUE(source.Resolution && source.Imaging && source.Extension);
        EXPECT_EQ(source.Resolution->Height, 1080);
        EXPECT_EQ(source.Imaging->IrCutFilter, 2);
        EXPECT_EQ(source.Imaging->Exposure->Priority, 1);
        ASSERT_TRUE(source.Extension->Imaging);
        // The same source carries its imaging settings twice: the older form directly, and this
        // newer one inside Extension. Here the focus mode is a list of strings, not a number.
        const NLX_OnvifImagingSettings20& imaging = *source.Extension->Imaging;
        ASSERT_TRUE(imaging.Focus && imaging.Exposure && imaging.Extension);
        EXPECT_EQ(imaging.Focus->AFMode, (std::vector<std::wstring>{L"OnceAfterMove"}));
        // Whether an optional scalar was read is told by its Present flag, as the value alone
        // cannot show it.
        EXPECT_FALSE(imaging.Exposure->PriorityPresent);
        EXPECT_FALSE(imaging.Focus->NearLimitPresent);
        ASSERT_TRUE(imaging.Extension->ImageStabilization);
        EXPECT_EQ(imaging.Extension->ImageStabilization->Mode, 0);
    }
}

TEST_F(OnvifVideoTest, EncoderConfiguration) {
    NLX_OnvifVideoEncoderConfiguration c;
    // A fresh object writes its strings, numbers and both attributes even when empty or zero, but
    // nothing for the nested elements whose pointers are null. An enumeration without a valid
    // value comes out as three question marks. The backslashes in the literal matter: two question
    // marks followed by the next tag's opening bracket would form a trigraph.
    EXPECT_EQ(WriteOnvif(c), "<VideoEncoderConfiguration" + kNs +
                                 " token=\"\" GuaranteedFrameRate=\"false\"><Name></Name>"
                                 "<UseCount>0</UseCount><Encoding>?\?\?</Encoding>"
                                 "<Quality>0.000000</Quality><SessionTimeout>PT0S</SessionTimeout>"
                                 "</VideoEncoderConfiguration>");
    // The object that was just written is read into, so the flags it started with must give way to
    // what the document holds. The unknown Vendor child inside Multicast is skipped and the read
    // still succeeds.
    ASSERT_EQ(
        ReadOnvif(c, Doc("VideoEncoderConfiguration", " token=\"V1\" GuaranteedFrameRate=\"false\"",
                         "<tt:Name>Main</tt:Name><tt:UseCount>1</tt:UseCount>"
                         "<tt:Encoding>H264</tt:Encoding><tt:Resolution><tt:Width>1280"
                         "</tt:Width><tt:Height>720</tt:Height></tt:Resolution>"
                         "<tt:Quality>4.5</tt:Quality><tt:RateControl><tt:FrameRateLimit>25"
                         "</tt:FrameRateLimit><tt:EncodingInterval>1</tt:EncodingInterval>"
                         "<tt:BitrateLimit>4096</tt:BitrateLimit></tt:RateControl>"
                         "<tt:H264><tt:GovLength>50</tt:GovLength><tt:H264Profile>High"
                         "</tt:H264Profile></tt:H264><tt:Multicast><tt:Address><tt:Type>IPv4"
                         "</tt:Type><tt:IPv4Address>239.0.0.1</tt:IPv4Address></tt:Address>"
                         "<tt:Port>5000</tt:Port><tt:TTL>5</tt:TTL><tt:AutoStart>1"
                         "</tt:AutoStart><tt:Vendor/></tt:Multicast>"
                         "<tt:SessionTimeout>PT1M</tt:SessionTimeout>")),
        0);
    EXPECT_EQ(c.token, L"V1");
    EXPECT_FALSE(c.GuaranteedFrameRatePresent) << "false reads as absent";
    // Enumerated words are stored as their place in the schema's list, counted from 0: JPEG, MPEG4
    // and H264 make this 2.
    EXPECT_EQ(c.Encoding, 2);
    EXPECT_EQ(c.RateControl->BitrateLimit, 4096);
    EXPECT_EQ(c.H264->H264Profile, 3);
    // The document says 1 here and not true; both spellings are valid.
    EXPECT_TRUE(c.Multicast->AutoStart) << "an XML Schema boolean";
    // Duration parts are kept as written: PT1M gives one minute, not sixty seconds.
    EXPECT_EQ(c.SessionTimeout.minutes, 1);
    std::string written = WriteOnvif(c);
    // Since false cleared the Present flag, the attribute is left out, although the fresh object
    // above did write it.
    EXPECT_EQ(written.find("GuaranteedFrameRate"), std::string::npos);
    // The schema fixes the order of the children, so Multicast has to follow H264 directly.
    EXPECT_NE(written.find("<H264><GovLength>50</GovLength><H264Profile>High</H264Profile></H264>"
                           "<Multicast>"),
              std::string::npos)
        << written;
    log.ExpectErrors();
    // A known element whose text cannot be parsed gives a different status from a document of the
    // wrong shape, which the next read covers.
    EXPECT_EQ(ReadOnvif(c, Doc("VideoEncoderConfiguration", "",
                               "<tt:SessionTimeout>one minute</tt:SessionTimeout>")),
              NLX_STATUS_OPERATION_FAILED);
    // This type refuses an unknown child of its own level, while Multicast above let one pass.
    EXPECT_EQ(ReadOnvif(c, Doc("VideoEncoderConfiguration", "", "<tt:Profile/>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(OnvifVideoTest, TunnelChainsRoundTrip) {
    // The document grows from both sides: body collects the opening tags and end the closing ones.
    // After three rounds end holds three Tunnel closings followed by that of Transport.
    std::string body = "<tt:Stream>RTP-Unicast</tt:Stream><tt:Transport>";
    std::string end = "</tt:Transport>";
    for (const char* protocol : {"RTSP", "HTTP", "TCP"}) {
        body += std::string("<tt:Protocol>") + protocol + "</tt:Protocol><tt:Tunnel>";
        end = "</tt:Tunnel>" + end;
    }
    // The innermost transport has no tunnel and ends the chain. The unknown Extra element holds a
    // Stream of its own, which must be skipped together with its parent and must not overwrite the
    // value read before.
    body += "<tt:Protocol>UDP</tt:Protocol>" + end + "<tt:Extra><tt:Stream/></tt:Extra>";
    NLX_OnvifStreamSetup setup;
    ASSERT_EQ(ReadOnvif(setup, Doc("StreamSetup", "", body)), 0);
    std::vector<int32_t> chain;
    // The walk only borrows pointers; each transport owns the next one through Tunnel, and setup
    // owns the first.
    for (const NLX_OnvifTransport* t = setup.Transport.get(); t != nullptr; t = t->Tunnel.get())
        chain.push_back(t->Protocol);
    // Outermost first: RTSP is 2, HTTP 3, TCP 1 and UDP 0.
    EXPECT_EQ(chain, (std::vector<int32_t>{2, 3, 1, 0}));
    EXPECT_EQ(WriteOnvif(setup),
              "<StreamSetup" + kNs +
                  "><Stream>RTP-Unicast</Stream><Transport><Protocol>RTSP</Protocol><Tunnel>"
                  "<Protocol>HTTP</Protocol><Tunnel><Protocol>TCP</Protocol><Tunnel><Protocol>UDP"
                  "</Protocol></Tunnel></Tunnel></Tunnel></Transport></StreamSetup>");
}

// A chain deeper than the reader's limit ends with 602, and what was read of
// it is freed link by link (the sanitizer build sees a deep recursion or a
// leak); a long chain built in memory goes the same way.
TEST_F(OnvifVideoTest, DeepTunnelChainsAreBoundedAndFreedLinkByLink) {
    log.ExpectErrors();
    // None of the tunnels is closed again. The reader is expected to stop at its depth limit, long
    // before the missing end tags could matter.
    std::string body = "<tt:Transport>";
    for (size_t i = 0; i < NLX_XML_MAX_DEPTH + 20; ++i)
        body += "<tt:Protocol>TCP</tt:Protocol><tt:Tunnel>";
    // Held on the heap so that the chain can be freed at a chosen point inside the test.
    auto setup = std::make_unique<NLX_OnvifStreamSetup>();
    EXPECT_EQ(ReadOnvif(*setup, Doc("StreamSetup", "", body)), NLX_STATUS_FILE_INVALID_FORMAT);
    size_t depth = 0;
    for (const NLX_OnvifTransport* t = setup->Transport.get(); t != nullptr; t = t->Tunnel.get())
        ++depth;
    // A failed read leaves in the object what it had built so far. The slack of 10 allows for
    // levels that are not links, such as StreamSetup and Transport, and still proves that the
    // limit was what ended the read.
    EXPECT_GT(depth, NLX_XML_MAX_DEPTH - 10);
    setup.reset();
    auto transport = std::make_unique<NLX_OnvifTransport>();
    NLX_OnvifTransport* last = transport.get();
    // Built in memory, the chain is not held to the reader's limit. Freeing it with nested
    // destructor calls would take stack space for each of the 200000 links.
    for (int i = 0; i < 200000; ++i) {
        NLX_NewPointee(last->Tunnel);
        // The tail pointer owns nothing; the whole chain belongs to transport.
        last = last->Tunnel.get();
    }
    transport.reset();
}

TEST_F(OnvifVideoTest, MediaUri) {
    NLX_OnvifMediaUri uri;
    ASSERT_EQ(ReadOnvif(uri, Doc("MediaUri", "",
                                 "<tt:Uri>rtsp://192.0.2.1/stream1?a=1&amp;b=2</tt:Uri>"
                                 "<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect>"
                                 "<tt:InvalidAfterReboot>true</tt:InvalidAfterReboot>"
                                 "<tt:Timeout>PT60S</tt:Timeout><tt:Vendor>x</tt:Vendor>")),
              0);
    // The escaped ampersand is decoded on reading and has to be escaped again on writing, as the
    // expected output below shows.
    EXPECT_EQ(uri.Uri, L"rtsp://192.0.2.1/stream1?a=1&b=2");
    EXPECT_TRUE(uri.InvalidAfterReboot);
    // Sixty seconds are not carried over into a minute, so PT60S is also what gets written.
    EXPECT_EQ(uri.Timeout.seconds, 60);
    // An element holding false is written, unlike the false attribute of the encoder
    // configuration. The unknown Vendor element is gone.
    EXPECT_EQ(WriteOnvif(uri), "<MediaUri" + kNs +
                                   "><Uri>rtsp://192.0.2.1/stream1?a=1&amp;b=2</Uri>"
                                   "<InvalidAfterConnect>false</InvalidAfterConnect>"
                                   "<InvalidAfterReboot>true</InvalidAfterReboot>"
                                   "<Timeout>PT60S</Timeout></MediaUri>");
}

TEST_F(OnvifVideoTest, SourceConfigurationWithLenses) {
    NLX_OnvifVideoSourceConfiguration c;
    EXPECT_EQ(WriteOnvif(c), "<VideoSourceConfiguration" + kNs +
                                 " token=\"\" ViewMode=\"\"><Name></Name><UseCount>0</UseCount>"
                                 "<SourceToken></SourceToken></VideoSourceConfiguration>");
    std::string lenses;
    // The factor goes into both Angle and XFactor, so each lens can be told from its neighbours
    // and a changed order would show.
    for (const char* factor : {"1", "2", "3"}) {
        lenses += std::string(
                      "<tt:LensDescription FocalLength=\"4.5\"><tt:Offset x=\"0.1\"/>"
                      "<tt:Projection><tt:Angle>") +
                  factor + "</tt:Angle><tt:Radius>0.5</tt:Radius></tt:Projection><tt:XFactor>" +
                  factor + "</tt:XFactor></tt:LensDescription>";
    }
    // Only the token attribute is given, SPIN is no known rotation mode, and the rotation's own
    // extension holds an unknown child. None of this makes the read fail.
    ASSERT_EQ(
        ReadOnvif(c, Doc("VideoSourceConfiguration", " token=\"VSC\"",
                         "<tt:Name>src</tt:Name><tt:SourceToken>VideoSource_1</tt:SourceToken>"
                         "<tt:Bounds x=\"0\" y=\"0\" width=\"1920\" height=\"1080\"/>"
                         "<tt:Extension><tt:Rotate><tt:Mode>SPIN</tt:Mode><tt:Extension>"
                         "<tt:Any/></tt:Extension></tt:Rotate><tt:Extension>" +
                             lenses +
                             "<tt:SceneOrientation><tt:Mode>AUTO</tt:Mode>"
                             "</tt:SceneOrientation></tt:Extension></tt:Extension>")),
        0);
    EXPECT_FALSE(c.ViewModePresent);
    ASSERT_TRUE(c.Bounds && c.Extension && c.Extension->Rotate && c.Extension->Extension);
    EXPECT_EQ(c.Bounds->width, 1920);
    // An unknown word is stored as -1.
    EXPECT_EQ(c.Extension->Rotate->Mode, -1);
    EXPECT_FALSE(c.Extension->Rotate->DegreePresent);
    // A reference into c, so it is good only until c is read into again.
    const auto& descriptions = c.Extension->Extension->LensDescription;
    ASSERT_EQ(descriptions.size(), 3u);
    EXPECT_FLOAT_EQ(descriptions[2]->XFactor, 3);
    EXPECT_FLOAT_EQ(descriptions[1]->Projection[0]->Angle, 2);
    // The lens offsets gave x alone; y is flagged separately.
    EXPECT_FALSE(descriptions[0]->Offset->yPresent);
    EXPECT_EQ(c.Extension->Extension->SceneOrientation->Mode, 1);
    std::string written = WriteOnvif(c);
    // The word SPIN is not kept, so -1 is written as question marks. The extension element
    // survives, but empty.
    EXPECT_NE(written.find("<Rotate><Mode>?\?\?</Mode><Extension></Extension></Rotate>"),
              std::string::npos)
        << written;
    EXPECT_EQ(written.find("ViewMode"), std::string::npos);
    // The last lens comes directly before the scene orientation, which shows that the list is
    // written in one run and in its place.
    EXPECT_NE(written.find("<XFactor>3.000000</XFactor></LensDescription><SceneOrientation>"),
              std::string::npos);
    log.ExpectErrors();
    // LensOffset takes x as an attribute, as in the lenses above; the same name as a child element
    // is refused.
    NLX_OnvifLensOffset offset;
    EXPECT_EQ(ReadOnvif(offset, Doc("LensOffset", "", "<tt:x>1</tt:x>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

}  // namespace
