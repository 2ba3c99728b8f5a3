/*
 * Tests the camera action that changes video settings: its XML form, its description, and what it
 * gives the camera on Execute and Cancel. All of it turns on one change set with six parts, each
 * with a target id, a bit that enables it and flags for its changed fields. The test camera
 * records every hand-over instead of applying it, so tests compare recorded change sets. Cancel
 * has the camera fill the change set from a real device-properties tree, which the later tests
 * prepare first. Passwords stay protected in the setting and the XML and are decoded with the
 * camera's GUID when they are handed over.
 */
#include "deviceprops/CameraActionVideoProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CompactXml.h"
#include "FakeCameraActionTarget.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesMetadata.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "support/LogCapture.h"
#include "xml/TokenTables.h"

namespace {

using Action = NLX_CameraActionSetVideoProcessorParams;
using ChangeSet = NLX_VideoProcessorChangeSetParams;

// A camera whose video configuration is a real device-properties tree; it
// records what is handed to its owner and names objects by kind ("S:id"
// for a source), so that a description shows which name function it used.
class VideoCamera : public nlx_test::FakeCameraActionTarget {
  public:
    // One recorded call. The change set is held by value, so it shows the state at the time of the
    // call whatever the action does later.
    struct Handed {
        std::wstring kind;
        std::wstring id;
        ChangeSet changes;
    };

    NLX_Status GetDeviceGuid(NLX_Guid& out) const override {
        // The GUID is written in both cases; with hasGuid false only the status tells the caller
        // not to use it.
        out = guid;
        return hasGuid ? NLX_STATUS_OK : NLX_STATUS_NOT_FOUND;
    }
    void ApplyVideoProfileChanges(const std::wstring& id, const ChangeSet& changes) override {
        handed.push_back({L"profile", id, changes});
    }
    void ApplyVideoSourceChanges(const std::wstring& id, const ChangeSet& changes) override {
        handed.push_back({L"source", id, changes});
    }
    // Encoder, stream, display and metadata parts all arrive through this one call, so a test
    // tells them apart by id.
    void ApplyVideoOutputChanges(const std::wstring& id, const ChangeSet& changes) override {
        handed.push_back({L"output", id, changes});
    }
    void FillVideoProcessorChangeSet(ChangeSet& changes) const override {
        // Runs the real fill function on the tree below. This is where Cancel gets the configured
        // values from.
        NLX_FillVideoProcessorChangeSet(&properties, changes);
    }
    // An empty id goes to the base class, which supplies texts such as "<No Video Source Id>".
    // Other ids get a letter in front: Profile_1 becomes "P:Profile_1".
    std::wstring GetMediaProfileName(const std::wstring& id) const override {
        return id.empty() ? NLX_CameraActionTarget::GetMediaProfileName(id) : L"P:" + id;
    }
    std::wstring GetVideoSourceName(const std::wstring& id) const override {
        return id.empty() ? NLX_CameraActionTarget::GetVideoSourceName(id) : L"S:" + id;
    }
    std::wstring GetVideoEncoderName(const std::wstring& id) const override {
        return id.empty() ? NLX_CameraActionTarget::GetVideoEncoderName(id) : L"E:" + id;
    }
    std::wstring GetVideoDisplayName(const std::wstring& id) const override {
        return id.empty() ? NLX_CameraActionTarget::GetVideoDisplayName(id) : L"D:" + id;
    }
    std::wstring GetPtzConfigName(const std::wstring& id) const override {
        return id.empty() ? NLX_CameraActionTarget::GetPtzConfigName(id) : L"Z:" + id;
    }
    std::wstring GetMetadataConfigName(const std::wstring& id) const override {
        return id.empty() ? NLX_CameraActionTarget::GetMetadataConfigName(id) : L"M:" + id;
    }

    // Passwords are bound to this value: one encoded under it no longer decodes once a bit of it
    // changes.
    NLX_Guid guid{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    bool hasGuid = true;
    NLX_DeviceProperties properties;
    // Calls in the order they came. Nothing clears the list within a test, so expected counts add
    // up over several Execute and Cancel calls.
    std::vector<Handed> handed;
};

// The helpers run an action against the fixture's camera and expect status 0. A test that wants
// another status has to call the action itself.
class VideoProcessorActionTest : public nlx_test::LogTest {
  protected:
    void Execute(Action& action) {
        NLX_CameraActionParameters parameters;
        parameters.camera = &camera;
        EXPECT_EQ(action.Execute(parameters), 0);
    }
    void Cancel(Action& action) {
        NLX_CameraActionParameters parameters;
        parameters.camera = &camera;
        EXPECT_EQ(action.Cancel(parameters), 0);
    }
    std::wstring Describe(const Action& action) {
        std::wstring text;
        action.Describe(text, &camera);
        return text;
    }

    VideoCamera camera;
};

// Compacted, so that the result can be compared with text put together in this file.
std::string WriteAction(const NLX_CameraAction& action) {
    NLX_XmlWriter writer;
    std::string out;
    writer.Open(&out, NLX_XML_FORM_BARE, L"");
    EXPECT_EQ(action.Write(writer), 0);
    writer.Close();
    return nlx_test::CompactXml(out);
}

// Reads the text as the only action of a list, as stored files hold it.
NLX_Status ReadAction(Action& action, const std::string& setvpp) {
    const std::string text = "<actions>" + setvpp + "</actions>";  // the reader keeps no copy
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(text, NLX_XML_FORM_STANDARD);
    NLX_TokenCameraActionList list;
    if (status == 0)
        status = list.ReadNext(reader);
    // The first ReadNext reaches <actions>, this one the <setvpp> inside it, and the same token is
    // then passed to the action. The list class and its factory take no part, so the caller's own
    // action is filled.
    if (status == 0)
        status = list.ReadNext(reader);
    if (status == 0)
        status = action.Read(reader, list);
    return status;
}

// Part("videostream", true, "X", "") gives <videostream en="true" target="X"></videostream>.
// Nothing is escaped, so target and children must already be valid XML.
std::string Part(const std::string& element, bool enabled, const std::string& target,
                 const std::string& children) {
    return "<" + element + " en=\"" + (enabled ? "true" : "false") + "\" target=\"" + target +
           "\">" + children + "</" + element + ">";
}

const std::string kDefaultXml =
    "<setvpp>" +
    Part("mediaprofile", false, "",
         "<videosourceid en=\"false\"></videosourceid><videoencoderid en=\"false\">"
         "</videoencoderid><ptzid en=\"false\"></ptzid><metadataid en=\"false\"></metadataid>") +
    Part(
        "videosource", false, "",
        "<networksourcetype en=\"false\">?\?\?</networksourcetype><codec en=\"false\"></codec>"
        "<autodetectcodec en=\"false\">false</autodetectcodec><rtpaddress en=\"false\">"
        "</rtpaddress><rtppayloadtype en=\"false\">0</rtppayloadtype><rtpclockrate "
        "en=\"false\">0</rtpclockrate><rtspurl en=\"false\"></rtspurl><username en=\"false\">"
        "</username><password en=\"false\"></password><streamovertcp en=\"false\">false"
        "</streamovertcp><resolution en=\"false\">?\?\?</resolution><aspectratio en=\"false\">0,0"
        "</aspectratio><aspectratiomode en=\"false\">?\?\?</aspectratiomode>" +
            [] {
                std::string cells;
                // All sixteen cells, index 0 to 15, are written even when none is set.
                for (int i = 0; i < 16; ++i)
                    cells += "<quadsourceid index=\"" + std::to_string(i) +
                             "\" en=\"false\"></quadsourceid>";
                return cells;
            }()) +
    Part("videoencoder", false, "",
         "<videocodec en=\"false\"></videocodec><videocodecprofile en=\"false\">?\?\?"
         "</videocodecprofile><resolution en=\"false\">?\?\?</resolution><framerate en=\"false\">"
         "1,1</framerate><bitrate en=\"false\">0</bitrate><bitratemode en=\"false\">?\?\?"
         "</bitratemode><idrrate en=\"false\">0</idrrate><quality en=\"false\">0</quality>"
         "<slicemode en=\"false\">?\?\?</slicemode>") +
    Part("videostream", false, "",
         "<transmitmode en=\"false\">?\?\?</transmitmode><destination en=\"false\"></destination>"
         "<container en=\"false\">?\?\?</container>") +
    Part("videodisplay", false, "",
         "<sourceid en=\"false\"></sourceid><resolution en=\"false\">?\?\?</resolution>"
         "<framerate en=\"false\">1,1</framerate>") +
    Part(
        "metadatastream", false, "",
        "<transmitmode en=\"false\">?\?\?</transmitmode><destination en=\"false\"></destination>") +
    "</setvpp>";

// A change set that uses every part, with values away from the defaults.
ChangeSet FullChangeSet() {
    ChangeSet c;
    // The six low bits, one for each part.
    c.partFlags = 0x3F;
    c.profileTargetId = L"Profile_1";
    c.sourceTargetId = L"VideoSource_1";
    c.encoderTargetId = L"VideoEncoder_0";
    c.streamTargetId = L"VideoEncoder_1";
    c.displayTargetId = L"VideoDisplay_0";
    c.metadataTargetId = L"MetadataConfiguration_0";
    // The encoder and metadata ids are neither flagged nor set, so a description must leave them
    // out.
    c.profile.fieldFlags = NLX_VPP_PROFILE_SOURCE_ID | NLX_VPP_PROFILE_PTZ_ID;
    c.profile.videoSourceId = L"VideoSource_2";
    c.profile.ptzId = L"PtzConfiguration_0";
    // RTP address, payload type, clock rate, user name and the TCP setting get values below but no
    // flag here. They must survive the XML as disabled fields and stay out of the description.
    c.source.fieldFlags = NLX_VPP_SOURCE_NETWORK_TYPE | NLX_VPP_SOURCE_CODEC |
                          NLX_VPP_SOURCE_AUTO_DETECT_CODEC | NLX_VPP_SOURCE_RTSP_URL |
                          NLX_VPP_SOURCE_RESOLUTION | NLX_VPP_SOURCE_ASPECT_RATIO |
                          NLX_VPP_SOURCE_ASPECT_RATIO_MODE | NLX_VPP_SOURCE_QUAD_CELL_IDS;
    c.source.networkSourceType = NLX_NETWORK_SOURCE_RTSP;
    c.source.codec = 4;
    c.source.autoDetectCodec = true;
    c.source.rtpAddress = L"239.1.2.3";
    c.source.rtpPayloadType = 96;
    c.source.rtpClockRate = 90000;
    // Holds &, < and >, which have to be escaped in the XML and restored on reading.
    c.source.rtspUrl = L"rtsp://10.0.0.5/qzVideo?a=1&b=<2>";
    c.source.userName = L"viewer";
    c.source.streamOverTcp = true;
    c.source.resolution = 5;
    c.source.aspectRatio = {16, 9};
    c.source.aspectRatioMode = 0;
    c.source.quadCellSourceIds[0] = L"VideoSource_0";
    c.source.quadCellSourceIds[5] = L"VideoSource_3";
    // Only bit 5 is set. Cell 0 has an id but a clear bit, so it is kept and written, but does not
    // count as a change.
    c.source.quadCellMask = 1u << 5;
    // Nine bits for the nine encoder fields set below.
    c.encoder.fieldFlags = 0x1FF;
    c.encoder.codec = 4;
    c.encoder.codecProfile = 5;
    c.encoder.resolution = 9;
    c.encoder.frameRate.Set(15, 30);
    c.encoder.bitRate = 6000;
    c.encoder.bitRateMode = 1;
    c.encoder.idrRate = 60;
    c.encoder.quality = 70;
    c.encoder.sliceMode = 3;
    c.stream.fieldFlags = NLX_VPP_STREAM_TRANSMIT_MODE | NLX_VPP_STREAM_CONTAINER;
    // Has no flag, so Execute does not mark it as changed; the test with missing targets still
    // finds it in the set that is handed over.
    c.stream.transmitMode = 1;
    c.stream.destination = L"239.0.0.9";
    c.stream.container = 3;
    c.display.fieldFlags = NLX_VPP_DISPLAY_SOURCE_ID | NLX_VPP_DISPLAY_FRAME_RATE;
    c.display.sourceId = L"VideoSource_1";
    c.display.resolution = 4;
    c.display.frameRate.Set(1, 2);
    c.metadata.fieldFlags = NLX_VPP_METADATA_DESTINATION;
    c.metadata.transmitMode = 0;
    c.metadata.destination = L"10.0.0.7";
    return c;
}

TEST_F(VideoProcessorActionTest, DefaultActionWritesEveryPartDisabledAndReadsBackTheSame) {
    Action action;
    EXPECT_EQ(action.GetType(), NLX_CAMERA_ACTION_SET_VIDEO_PROCESSOR);
    const std::string xml = WriteAction(action);
    EXPECT_EQ(xml, kDefaultXml);

    Action read;
    // Starts from a full set, so the read has to overwrite every stored value with its default.
    // Reading into a new action would pass even if elements were ignored.
    read.SetParams(FullChangeSet());
    ASSERT_EQ(ReadAction(read, xml), 0);
    EXPECT_EQ(WriteAction(read), kDefaultXml);
    const ChangeSet& s = read.GetSetting();
    // The three question marks read back as -1 and are no error.
    EXPECT_EQ(s.source.networkSourceType, -1);
    EXPECT_EQ(s.source.codec, 0);
    EXPECT_EQ(s.encoder.codecProfile, -1);
    EXPECT_EQ(s.stream.container, -1);
    // No XML element carries this or the frame rate below, and FullChangeSet leaves both alone, so
    // these are the values a change set starts with.
    EXPECT_EQ(s.source.quadColumns, 2u);
    EXPECT_EQ(s.source.quadFrameRate, 30000u);
}

TEST_F(VideoProcessorActionTest, FullChangeSetRoundTripsThroughTheListAndClone) {
    Action action;
    action.SetParams(FullChangeSet());
    const std::string xml = WriteAction(action);
    EXPECT_NE(xml.find("<mediaprofile en=\"true\" target=\"Profile_1\">"), std::string::npos);
    EXPECT_NE(xml.find("<quadsourceid index=\"5\" en=\"true\">VideoSource_3</quadsourceid>"),
              std::string::npos);
    // a cell whose mask bit is clear is written disabled, with its id
    EXPECT_NE(xml.find("<quadsourceid index=\"0\" en=\"false\">VideoSource_0</quadsourceid>"),
              std::string::npos);
    // Frame rates are written as the two numbers given to Set, here 15 and 30, with a comma
    // between them.
    EXPECT_NE(xml.find("<framerate en=\"true\">15,30</framerate>"), std::string::npos);
    EXPECT_NE(xml.find("<container en=\"true\">mpeg2ts-udp</container>"), std::string::npos);

    NLX_CameraActionList list;
    // The <stoptour/> after the action shows that the action stops reading at its own end tag: if
    // it read too far or too little, the second entry would be lost or the list would fail.
    const std::string text = "<actions>" + xml + "<stoptour/></actions>";
    NLX_XmlReader reader;
    ASSERT_EQ(reader.Open(text, NLX_XML_FORM_STANDARD), 0);
    NLX_TokenCameraActionList token;
    ASSERT_EQ(token.ReadNext(reader), 0);
    ASSERT_EQ(list.Read(reader, token), 0);
    // Stops the test here if an entry is missing, since the lines below index the list.
    ASSERT_EQ(list.GetCount(), 2u);
    ASSERT_EQ(list.GetActions()[0]->GetType(), NLX_CAMERA_ACTION_SET_VIDEO_PROCESSOR);
    EXPECT_EQ(WriteAction(*list.GetActions()[0]), xml);
    EXPECT_EQ(list.GetActions()[1]->GetType(), NLX_CAMERA_ACTION_STOP_TOUR);

    // The caller owns the clone. Comparing the written text covers every field that has an
    // element.
    std::unique_ptr<NLX_CameraAction> clone(action.Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(WriteAction(*clone), xml);
}

TEST_F(VideoProcessorActionTest, QuadCellElementsSetAndClearTheirMaskBits) {
    struct Case {
        const char* name;
        std::string children;
        uint32_t cellMask;
        bool cellIdsFlag;
        std::wstring cell0, cell3;
    };
    // In the fourth case cell 2 sets bit 2 and the flag, cell 3 sets bit 3 and then clears it
    // again. That leaves mask 4, the flag still set, and the id D from the last element. A skipped
    // index stores no id either. In the legacy case "ul" is cell 0 and "lr" is cell 3; the
    // disabled one stores its id without its bit.
    const Case cases[] = {
        {"index 16 is skipped", "<quadsourceid index=\"16\" en=\"true\">X</quadsourceid>", 0, false,
         L"", L""},
        {"unreadable index is skipped", "<quadsourceid index=\"x\" en=\"true\">X</quadsourceid>", 0,
         false, L"", L""},
        {"missing index is skipped", "<quadsourceid en=\"true\">X</quadsourceid>", 0, false, L"",
         L""},
        {"cleared cell keeps the flag another cell set",
         "<quadsourceid index=\"2\" en=\"true\">B</quadsourceid>"
         "<quadsourceid index=\"3\" en=\"true\">C</quadsourceid>"
         "<quadsourceid index=\"3\" en=\"false\">D</quadsourceid>",
         1u << 2, true, L"", L"D"},
        {"legacy corner elements are cells 0 to 3",
         "<quadsourceidul en=\"true\">UL</quadsourceidul>"
         "<quadsourceidlr en=\"false\">LR</quadsourceidlr>",
         1u << 0, true, L"UL", L"LR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Action action;
        ASSERT_EQ(ReadAction(action,
                             "<setvpp>" + Part("videosource", true, "Q", c.children) + "</setvpp>"),
                  0);
        const NLX_VideoProcessorSourcePart& s = action.GetSetting().source;
        EXPECT_EQ(s.quadCellMask, c.cellMask);
        EXPECT_EQ(s.Has(NLX_VPP_SOURCE_QUAD_CELL_IDS), c.cellIdsFlag);
        EXPECT_EQ(s.quadCellSourceIds[0], c.cell0);
        EXPECT_EQ(s.quadCellSourceIds[3], c.cell3);
    }
}

TEST_F(VideoProcessorActionTest, ReadErrorsKeepWhatWasReadBefore) {
    log.ExpectErrors();
    struct Case {
        std::string xml;
        NLX_Status status;
    };
    // Put in front of the faulty part in each case, so there is something read before the error
    // that can be checked.
    const std::string profile = Part("mediaprofile", true, "P1", "");
    // Two kinds of failure: an element that does not belong where it stands, such as <codec>
    // inside a stream, is a format error, while a value that cannot be read gives INVALID_CALL.
    // "16" fails because an aspect ratio needs two numbers.
    const Case cases[] = {
        {"<setvpp>" + profile + "<bogus/></setvpp>", NLX_STATUS_FILE_INVALID_FORMAT},
        {"<setvpp>" + profile + Part("videostream", true, "", "<codec>H264</codec>") + "</setvpp>",
         NLX_STATUS_FILE_INVALID_FORMAT},
        {"<setvpp>" + profile +
             Part("videoencoder", true, "", "<framerate en=\"true\">fast</framerate>") +
             "</setvpp>",
         NLX_STATUS_INVALID_CALL},
        {"<setvpp>" + profile +
             Part("videosource", true, "", "<aspectratio en=\"true\">16</aspectratio>") +
             "</setvpp>",
         NLX_STATUS_INVALID_CALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Action action;
        EXPECT_EQ(ReadAction(action, c.xml), c.status);
        EXPECT_TRUE(action.GetSetting().HasPart(NLX_VPP_PART_PROFILE));
        EXPECT_EQ(action.GetSetting().profileTargetId, L"P1");
    }
}

TEST_F(VideoProcessorActionTest, EnabledPartWithoutFieldsIsHandedOverAndShownUnchanged) {
    Action action;
    // The stream has no "en" attribute, so it counts as disabled, yet its target is stored.
    ASSERT_EQ(ReadAction(action,
                         "<setvpp><videodisplay en=\"true\" target=\"VideoDisplay_0\"/>"
                         "<videostream target=\"X\"/></setvpp>"),
              0);
    EXPECT_EQ(action.GetSetting().partFlags, NLX_VPP_PART_DISPLAY);
    EXPECT_EQ(action.GetSetting().streamTargetId, L"X");
    Execute(action);
    // The part's bit alone decides on the hand-over, even when none of its fields is flagged.
    ASSERT_EQ(camera.handed.size(), 1u);
    EXPECT_EQ(camera.handed[0].kind, L"output");
    EXPECT_EQ(camera.handed[0].id, L"VideoDisplay_0");
    EXPECT_EQ(camera.handed[0].changes.display.fieldFlags, 0u);
    EXPECT_EQ(Describe(action),
              L"Set video processor parameters; [display \"D:VideoDisplay_0\"; <no change>]");

    // With no part enabled, "<no change>" stands directly after the heading, without brackets.
    Action empty;
    ASSERT_EQ(ReadAction(empty, "<setvpp/>"), 0);
    EXPECT_EQ(Describe(empty), L"Set video processor parameters; <no change>");
}

TEST_F(VideoProcessorActionTest, ExecuteHandsOverEveryEnabledPartInOrder) {
    Action action;
    action.SetParams(FullChangeSet());
    Execute(action);
    std::vector<std::wstring> calls;
    // Kind and id go into one string, so a single comparison checks the order, the chosen call and
    // the target.
    for (const auto& h : camera.handed) calls.push_back(h.kind + L" " + h.id);
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"profile Profile_1", L"source VideoSource_1",
                                                L"output VideoEncoder_0", L"output VideoEncoder_1",
                                                L"output VideoDisplay_0",
                                                L"output MetadataConfiguration_0"}));

    // Parameters without a camera; this must fail with a status before anything is handed over.
    NLX_CameraActionParameters none;
    log.ExpectErrors();
    EXPECT_EQ(action.Execute(none), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST_F(VideoProcessorActionTest, SourcePasswordTextIsUtf8) {
    Action action;
    // Encoding and decoding have to use the same context, the GUID included.
    NLX_CredentialsContext context{std::string(), camera.guid};
    // In UTF-8 the u-umlaut and the sharp s take two bytes each and the euro sign takes three, so
    // a conversion that keeps one byte per character would not give the text back.
    ASSERT_EQ(action.EncodeRtspPassword(L"gr\u00fc\u00dfe\u20ac", context), 0);
    std::wstring clear;
    ASSERT_EQ(action.DecodeRtspPassword(clear, context), 0);
    EXPECT_EQ(clear, L"gr\u00fc\u00dfe\u20ac");
    // one scheme under the action's label
    std::wstring direct;
    ASSERT_EQ(NLX_UnprotectText(action.GetSetting().source.password,
                                NLX_CredentialsContext{context.text, camera.guid}, direct),
              0);
    EXPECT_EQ(direct, clear);
}

TEST_F(VideoProcessorActionTest, SourcePasswordIsHandedOverInClearOrEmpty) {
    Action action;
    ChangeSet c;
    c.partFlags = NLX_VPP_PART_SOURCE;
    c.sourceTargetId = L"VideoSource_1";
    c.source.fieldFlags = NLX_VPP_SOURCE_PASSWORD | NLX_VPP_SOURCE_USER_NAME;
    // SetParams hands in a whole change set, whose password is empty here, so the password has to
    // be encoded after it.
    action.SetParams(c);
    NLX_CredentialsContext context{std::string(), camera.guid};
    ASSERT_EQ(action.EncodeRtspPassword(L"s3cret!", context), 0);
    // A copy, not a reference, so that the check after Execute compares with the earlier state.
    const std::wstring stored = action.GetSetting().source.password;
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find(L"s3cret"), std::wstring::npos);
    EXPECT_EQ(WriteAction(action).find("s3cret"), std::string::npos);
    // Starts with other text, to show that decoding replaces it and does not append.
    std::wstring clear = L"old";
    ASSERT_EQ(action.DecodeRtspPassword(clear, context), 0);
    EXPECT_EQ(clear, L"s3cret!");
    // User name and password are both flagged, so the description names them as changed but hides
    // their values.
    EXPECT_EQ(Describe(action),
              L"Set video processor parameters; [source \"S:VideoSource_1\"; username <not "
              L"shown>; password <not shown>]");

    Execute(action);
    ASSERT_EQ(camera.handed.size(), 1u);
    // The camera gets clear text: the action decodes into the change set it hands over, not into
    // its own setting.
    EXPECT_EQ(camera.handed[0].changes.source.password, L"s3cret!");
    // the action's own setting stays protected
    EXPECT_EQ(action.GetSetting().source.password, stored);

    log.ExpectErrors();
    // One flipped bit is enough. The Execute helper still expects 0, so a password that cannot be
    // decoded does not stop the change; it is handed over empty.
    camera.guid.data1 ^= 1;  // another device: the password does not decode
    Execute(action);
    // Having no GUID at all leads to the same result as a wrong one.
    camera.hasGuid = false;
    Execute(action);
    ASSERT_EQ(camera.handed.size(), 3u);
    EXPECT_EQ(camera.handed[1].changes.source.password, L"");
    EXPECT_EQ(camera.handed[2].changes.source.password, L"");
}

TEST_F(VideoProcessorActionTest, Descriptions) {
    struct Case {
        const char* name;
        ChangeSet changes;
        std::wstring text;
    };
    // Filled step by step in the blocks below. Each push_back copies the change set, so a block
    // can alter its own and add it again as another case.
    std::vector<Case> cases;
    {
        ChangeSet c;
        c.partFlags = NLX_VPP_PART_ENCODER;
        c.encoderTargetId = L"VideoEncoder_1";
        c.encoder.fieldFlags = NLX_VPP_ENCODER_CODEC | NLX_VPP_ENCODER_PROFILE;
        // The profile is flagged and set in both cases. With MJPEG it is left out; with H.264 the
        // same value 2 is shown as High.
        c.encoder.codec = NLX_VIDEO_CODEC_MJPEG;
        c.encoder.codecProfile = 2;
        cases.push_back({"MJPEG shows the codec, not the profile", c,
                         L"[encoder \"E:VideoEncoder_1\"; codec MJPEG]"});
        c.encoder.codec = NLX_VIDEO_CODEC_H264;
        cases.push_back({"H.264 shows its profile", c,
                         L"[encoder \"E:VideoEncoder_1\"; codec/profile H.264 (High)]"});
    }
    {
        ChangeSet c;
        c.partFlags = NLX_VPP_PART_STREAM;
        c.streamTargetId = L"VideoEncoder_2";
        // The three low bits: transmit mode, destination and container.
        c.stream.fieldFlags = 7;
        c.stream.transmitMode = 1;
        c.stream.destination = L"239.0.0.9";
        c.stream.container = 2;
        cases.push_back({"a stream is named as an encoder stream", c,
                         L"[stream \"E:VideoEncoder_2\"; transmit mode Multicast; destination "
                         L"\"239.0.0.9\"; container MPEG-2 TS (UDP)]"});
    }
    {
        ChangeSet c;
        c.partFlags = NLX_VPP_PART_SOURCE;
        // Auto-detect is flagged with its value left at false, which gives "<No Auto Detect>".
        c.source.fieldFlags = NLX_VPP_SOURCE_AUTO_DETECT_CODEC | NLX_VPP_SOURCE_QUAD_COLUMNS |
                              NLX_VPP_SOURCE_QUAD_ROWS | NLX_VPP_SOURCE_QUAD_CELL_IDS;
        c.source.quadColumns = 3;
        c.source.quadRows = 4;
        // Cells are counted from 0 in the mask and from 1 in the text, so bits 0 and 15 appear as
        // "num 1" and "num 16". Cell 0 has no id and shows "<None>".
        c.source.quadCellMask = (1u << 0) | (1u << 15);
        c.source.quadCellSourceIds[15] = L"VideoSource_9";
        cases.push_back({"quad layout with an empty source id", c,
                         L"[source \"<No Video Source Id>\"; codec <No Auto Detect>; set 3 cols x "
                         L"4 rows ; num 1 src = \"<None>\"; num 16 src = \"S:VideoSource_9\"]"});
    }
    {
        // The expected text covers the flagged fields only: the RTP address, user name and stream
        // destination are missing from it, and of the quad cells just number 5 appears, as "num
        // 6".
        ChangeSet c = FullChangeSet();
        cases.push_back(
            {"every part", c,
             L"[profile \"P:Profile_1\"; video source = \"S:VideoSource_2\"; PTZ = "
             L"\"Z:PtzConfiguration_0\"]; [source \"S:VideoSource_1\"; source type RTSP Video; "
             L"codec H.265 <Auto Detect>; RTSP URL \"rtsp://10.0.0.5/qzVideo?a=1&b=<2>\"; "
             L"resolution 1280x720; aspect ratio 16:9; aspect ratio mode Fill Destination; num 6 "
             L"src = \"S:VideoSource_3\"]; [encoder \"E:VideoEncoder_0\"; codec/profile H.265 "
             L"(Main 10); resolution 3840x2160; frame rate 15/30; bit rate 6000 Kbps; bit rate "
             L"mode VBR; IDR rate 60; quality 70; slice mode Macroblock Row Count]; [stream "
             L"\"E:VideoEncoder_1\"; transmit mode Multicast; container MPEG-2 TS (UDP CBR)]; "
             L"[display \"D:VideoDisplay_0\"; video source = \"S:VideoSource_1\"; frame rate "
             L"1/2]; [metadata \"M:MetadataConfiguration_0\"; destination \"10.0.0.7\"]"});
    }
    {
        ChangeSet c;
        c.partFlags = NLX_VPP_PART_SOURCE | NLX_VPP_PART_ENCODER | NLX_VPP_PART_METADATA;
        // Rows are flagged without columns, which gives "set 2 rows" from the starting value 2.
        c.source.fieldFlags = NLX_VPP_SOURCE_NETWORK_TYPE | NLX_VPP_SOURCE_CODEC |
                              NLX_VPP_SOURCE_ASPECT_RATIO_MODE | NLX_VPP_SOURCE_QUAD_ROWS |
                              NLX_VPP_SOURCE_STREAM_OVER_TCP;
        c.source.networkSourceType = 7;
        // Codec 0 is not unknown: it is shown as "<Auto Detect>".
        c.source.codec = 0;
        // Bit rate mode and slice mode are flagged but never set, so their starting values are
        // described, and these have no name either.
        c.encoder.fieldFlags =
            NLX_VPP_ENCODER_CODEC | NLX_VPP_ENCODER_BIT_RATE_MODE | NLX_VPP_ENCODER_SLICE_MODE;
        c.encoder.codec = 9;
        c.metadata.fieldFlags = NLX_VPP_METADATA_TRANSMIT_MODE;
        cases.push_back({"values outside the tables", c,
                         L"[source \"<No Video Source Id>\"; source type <unknown>; codec <Auto "
                         L"Detect>; stream over TCP \"false\"; aspect ratio mode <unknown>; set 2 "
                         L"rows]; [encoder \"<No Video Encoder Id>\"; codec <unknown>; bit rate "
                         L"mode <unknown>; slice mode <unknown>]; [metadata \"<No Metadata "
                         L"Config Id>\"; transmit mode <unknown>]"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Action action;
        action.SetParams(c.changes);
        // The heading is the same for every case, so the table leaves it out.
        EXPECT_EQ(Describe(action), L"Set video processor parameters; " + c.text);
    }
}

TEST_F(VideoProcessorActionTest, DescriptionWithoutCameraUsesTheIds) {
    Action action;
    ChangeSet c;
    c.partFlags = NLX_VPP_PART_PROFILE;
    c.profileTargetId = L"Profile_0";
    c.profile.fieldFlags = NLX_VPP_PROFILE_ENCODER_ID | NLX_VPP_PROFILE_METADATA_ID;
    // The metadata id is flagged but stays empty, so the placeholder for a missing id has to
    // appear without a camera to ask for it.
    c.profile.videoEncoderId = L"VideoEncoder_0";
    action.SetParams(c);
    std::wstring text;
    action.Describe(text, nullptr);
    EXPECT_EQ(text,
              L"Set video processor parameters; [profile \"Profile_0\"; video encoder = "
              L"\"VideoEncoder_0\"; metadata = \"<No Metadata Config Id>\"]");
}

// Gives the camera a configured property tree, so that Cancel and the fill function have something
// to read. Both pointers refer to objects of that tree and must not be freed.
class VideoProcessorCancelTest : public VideoProcessorActionTest {
  protected:
    void SetUp() override {
        // Comes first, because the video object and its stream are fetched from the tree
        // afterwards.
        camera.properties.SetCameraType(6);
        video = camera.properties.GetVideo();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers without checking them.
        ASSERT_NE(video, nullptr);
        stream = video->GetStream(0);
        ASSERT_NE(stream, nullptr);
    }
    NLX_DevicePropertiesVideo* video = nullptr;
    NLX_DevicePropertiesVideoStreaming* stream = nullptr;
};

TEST_F(VideoProcessorCancelTest, CancelHandsOverTheConfiguredValuesOfTheChangedFieldsOnly) {
    NLX_Address destination;
    ASSERT_EQ(destination.Parse(L"10.1.2.3"), 0);
    stream->SetDestination(destination);
    ChangeSet c;
    c.partFlags = NLX_VPP_PART_STREAM;
    // The encoder part is not enabled, but its target is set as well, because the stream's
    // configured values are looked up through it.
    c.encoderTargetId = stream->GetId();
    c.streamTargetId = stream->GetId();
    c.stream.fieldFlags = NLX_VPP_STREAM_DESTINATION;
    c.stream.destination = L"10.9.9.9";
    Action action;
    action.SetParams(c);
    Cancel(action);
    ASSERT_EQ(camera.handed.size(), 1u);
    const ChangeSet& handed = camera.handed[0].changes;
    EXPECT_EQ(camera.handed[0].id, stream->GetId());
    EXPECT_EQ(handed.partFlags, NLX_VPP_PART_STREAM);
    // Filling a stream part flags all three stream fields. Cancel has to reduce that to the
    // action's own flags, or it would also reset fields the action never changed.
    EXPECT_EQ(handed.stream.fieldFlags, NLX_VPP_STREAM_DESTINATION);
    EXPECT_EQ(handed.encoder.fieldFlags, 0u);
    EXPECT_EQ(handed.stream.destination, L"10.1.2.3");
    // The id of the configured object is filled in although no flag stands for it.
    EXPECT_EQ(handed.stream.id, stream->GetId());
    // the action itself is unchanged
    EXPECT_EQ(action.GetSetting().stream.destination, L"10.9.9.9");
}

TEST_F(VideoProcessorCancelTest, CancelRestoresTheConfiguredNetworkSourcePassword) {
    NLX_DevicePropertiesVideoSource* added = nullptr;
    ASSERT_EQ(video->AddSource(NLX_VIDEO_SOURCE_NETWORK, added), 0);
    // The cast is unchecked and valid because a network source was asked for in the call above.
    auto* network = static_cast<NLX_DevicePropertiesVideoSourceNetwork*>(added);
    NLX_CredentialsContext context{std::string(), camera.guid};
    // Protected under the GUID that the camera reports; with another one Cancel could not decode
    // it.
    ASSERT_EQ(network->SetPassword(L"configured", context), 0);
    ASSERT_EQ(network->SetRtspUrl(L"rtsp://10.0.0.5/qzVideo"), 0);

    Action action;
    ChangeSet c;
    c.partFlags = NLX_VPP_PART_SOURCE;
    c.sourceTargetId = network->GetId();
    c.source.fieldFlags = NLX_VPP_SOURCE_PASSWORD;
    action.SetParams(c);
    // After SetParams, which brings a change set without a password.
    ASSERT_EQ(action.EncodeRtspPassword(L"temporary", context), 0);

    Execute(action);
    Cancel(action);
    ASSERT_EQ(camera.handed.size(), 2u);
    EXPECT_EQ(camera.handed[0].changes.source.password, L"temporary");
    const NLX_VideoProcessorSourcePart& reverted = camera.handed[1].changes.source;
    EXPECT_EQ(reverted.password, L"configured");
    EXPECT_EQ(reverted.fieldFlags, NLX_VPP_SOURCE_PASSWORD);
    // The other fields of the source are filled too. The flags, not the values, tell the receiver
    // what to apply.
    EXPECT_EQ(reverted.rtspUrl, L"rtsp://10.0.0.5/qzVideo");

    // a source without a password hands over none, without a failure
    ASSERT_EQ(network->SetPasswordText(L""), 0);
    Cancel(action);
    ASSERT_EQ(camera.handed.size(), 3u);
    EXPECT_EQ(camera.handed[2].changes.source.password, L"");
}

TEST_F(VideoProcessorCancelTest, MissingTargetsLeaveTheActionsOwnValues) {
    Action action;
    // Only the stream keeps its target. That does not help it, as its values are found through the
    // encoder's target, which is changed below.
    ChangeSet c = FullChangeSet();
    c.profileTargetId = L"nowhere";
    c.sourceTargetId = L"nowhere";
    c.encoderTargetId = L"nowhere";
    c.displayTargetId = L"nowhere";
    c.metadataTargetId = L"nowhere";
    action.SetParams(c);
    Cancel(action);
    // A target that is not found does not cancel the hand-over: all six parts still go out.
    ASSERT_EQ(camera.handed.size(), 6u);
    // Each call carries the whole change set, so the first one is enough to check every part.
    const ChangeSet& handed = camera.handed[0].changes;
    EXPECT_EQ(handed.profile.videoSourceId, L"VideoSource_2");
    EXPECT_EQ(handed.encoder.bitRate, 6000u);
    EXPECT_EQ(handed.stream.destination, L"239.0.0.9");
    EXPECT_EQ(handed.metadata.destination, L"10.0.0.7");
    // Only an object that was found fills in an id, so an empty one shows that nothing was copied.
    EXPECT_TRUE(handed.profile.id.empty());
}

TEST_F(VideoProcessorCancelTest, ConfigurationObjectsFillTheirParts) {
    NLX_DevicePropertiesVideoSource* added = nullptr;
    ASSERT_EQ(video->AddSource(NLX_VIDEO_SOURCE_QUAD, added), 0);
    auto* quad = static_cast<NLX_DevicePropertiesVideoSourceQuad*>(added);
    ASSERT_EQ(quad->SetColumns(4), 0);
    ASSERT_EQ(quad->SetCellSourceId(7, L"VideoSource_0"), 0);
    ASSERT_EQ(quad->SetCellOverlayFlags(7, {1, 2}), 0);
    stream->SetBitRate(2500);
    stream->SetTransmitMode(1);
    // Makes sure the list has an item, because front() below needs one.
    camera.properties.GetMetadata()->AddDefaultItemIfEmpty();
    NLX_DevicePropertiesMetadataConfig& meta = *camera.properties.GetMetadata()->GetItems().front();
    ASSERT_EQ(meta.SetEventFilterExpr(L"tns1:VideoSource/*"), 0);
    NLX_DevicePropertiesVideoDisplay* display = video->GetDisplay();
    ASSERT_NE(display, nullptr);
    NLX_DevicePropertiesVideoProfile* profile = video->GetProfile(0);
    ASSERT_NE(profile, nullptr);

    ChangeSet c;
    c.partFlags = 0x3F;
    c.profileTargetId = profile->GetId();
    c.sourceTargetId = quad->GetId();
    // No stream target is set in this test, yet the stream part is filled below from the object
    // this id names.
    c.encoderTargetId = stream->GetId();
    c.displayTargetId = display->GetId();
    c.metadataTargetId = meta.GetId();
    // Changes the set in place: parts and targets are the input, values and flags the output.
    NLX_FillVideoProcessorChangeSet(&camera.properties, c);

    EXPECT_EQ(c.profile.id, profile->GetId());
    EXPECT_EQ(c.profile.videoEncoderId, profile->GetEncoderId());
    EXPECT_EQ(c.profile.fieldFlags, 0u);  // the profile sets only its part bit

    EXPECT_EQ(c.source.name, quad->GetName());
    EXPECT_EQ(c.source.quadColumns, 4u);
    EXPECT_EQ(c.source.quadCellSourceIds[7], L"VideoSource_0");
    EXPECT_EQ(c.source.quadCellOverlayFlags[7], (std::vector<uint32_t>{1, 2}));
    // All sixteen cells are marked although only cell 7 was given a source, so empty cells are
    // handed over as well.
    EXPECT_EQ(c.source.quadCellMask, 0xFFFFu);
    // Bits 9 to 15 and bit 17. A network source gives 0x101FF, bits 0 to 8 and bit 16, so the two
    // kinds have no flag in common.
    EXPECT_EQ(c.source.fieldFlags, 0x2FE00u);

    EXPECT_EQ(c.encoder.bitRate, 2500u);
    EXPECT_EQ(c.encoder.codec, stream->GetVideoCodec());
    // Ten bits, one more than the nine that FullChangeSet uses.
    EXPECT_EQ(c.encoder.fieldFlags, 0x3FFu);
    EXPECT_EQ(c.stream.transmitMode, 1);
    EXPECT_EQ(c.stream.fieldFlags, 7u);

    EXPECT_EQ(c.display.resolution, display->GetResolution());
    EXPECT_EQ(c.display.fieldFlags, 0xEu);  // not the source id

    EXPECT_EQ(c.metadata.eventFilterExpr, L"tns1:VideoSource/*");
    EXPECT_EQ(c.metadata.transmitMode, meta.GetTransmitMode());
    EXPECT_EQ(c.metadata.fieldFlags, 3u);

    // only enabled parts are filled, and the display only when it is the target
    ChangeSet d;
    // The display named here is not the configured one, and the encoder target is valid but its
    // part is off. Neither may be filled.
    d.partFlags = NLX_VPP_PART_DISPLAY;
    d.displayTargetId = L"VideoDisplay_9";
    d.encoderTargetId = stream->GetId();
    NLX_FillVideoProcessorChangeSet(&camera.properties, d);
    EXPECT_EQ(d.partFlags, NLX_VPP_PART_DISPLAY);
    EXPECT_EQ(d.display.fieldFlags, 0u);
    EXPECT_EQ(d.encoder.fieldFlags, 0u);
}

TEST_F(VideoProcessorCancelTest, NetworkSourceFillsItsPartWithTheProtectedPassword) {
    NLX_DevicePropertiesVideoSource* added = nullptr;
    ASSERT_EQ(video->AddSource(NLX_VIDEO_SOURCE_NETWORK, added), 0);
    auto* network = static_cast<NLX_DevicePropertiesVideoSourceNetwork*>(added);
    NLX_CredentialsContext context{std::string(), camera.guid};
    ASSERT_EQ(network->SetPassword(L"pw", context), 0);
    ASSERT_EQ(network->SetRtpAddress(L"10.1.2.3"), 0);
    ASSERT_EQ(network->SetUserName(L"viewer"), 0);
    ChangeSet c;
    // Called on the source itself with an empty change set, so the source has to set its part's
    // bit on its own.
    network->ExportToVideoProcessorParams(c);
    EXPECT_EQ(c.partFlags, NLX_VPP_PART_SOURCE);
    EXPECT_EQ(c.source.fieldFlags, 0x101FFu);
    // The export passes the protected text on as stored. Decoding is left to the hand-over, which
    // is why the Cancel test above sees clear text.
    EXPECT_EQ(c.source.password, network->GetPasswordText());
    EXPECT_EQ(c.source.rtpAddress, L"10.1.2.3");
    EXPECT_EQ(c.source.userName, L"viewer");
    EXPECT_EQ(c.source.networkSourceType, network->GetSourceTypeValue());

    // a camera source has nothing to give
    ChangeSet none;
    NLX_DevicePropertiesVideoSourceCamera own;
    own.ExportToVideoProcessorParams(none);
    EXPECT_EQ(none.partFlags, 0u);
}

}  // namespace
