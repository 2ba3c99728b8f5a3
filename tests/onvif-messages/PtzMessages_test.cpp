/*
 * Checks PTZ message types one at a time, without a SOAP body around them: what new messages
 * write, what responses read into, and which children make a read fail. The Write and Read
 * templates take the root element's name from the type's own kInfo, so a test supplies just the
 * object and the content. Both work in the ver10 PTZ namespace.
 */
#include "onvif-messages/OnvifPtzMessages.h"

#include <gtest/gtest.h>

#include "onvif-messages/OnvifMessageTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/ptz/wsdl\"";
const wchar_t* const kPtzNs = NLX_NAMESPACE_ONVIF_PTZ;

// A failed write comes back as text such as "status 5", so it shows up in the caller's string
// comparison without a check of its own.
template <class T>
std::string Write(T& element) {
    // Drops the 15 characters of NLX_OnvifPTZMsg, so NLX_OnvifPTZMsgStop gives Stop. A class name
    // with another prefix length would give a wrong root.
    const std::wstring root = std::wstring(T::kInfo.className).substr(15);
    std::string xml;
    NLX_Status status = WriteOnvif(element, root, xml, NLX_XML_WRITER_COMPACT, kPtzNs);
    return status == 0 ? xml : "status " + std::to_string(status);
}

// The root binds p to the PTZ namespace and tt to the ONVIF schema, so content must use those two
// prefixes.
template <class T>
NLX_Status Read(T& element, const std::string& content) {
    const std::wstring root = std::wstring(T::kInfo.className).substr(15);
    const std::string name = nlx_test::Narrow(root);
    return ReadOnvif(element,
                     "<p:" + name + " xmlns:p=\"" + nlx_test::kPtz +
                         "\" xmlns:tt=\"http://www.onvif.org/ver10/schema\">" + content +
                         "</p:" + name + ">",
                     root, kPtzNs);
}

class PtzMessagesTest : public nlx_test::LogTest {};

// What a new request writes: every flagged child, no object.
TEST_F(PtzMessagesTest, NewRequestsWriteTheirFlaggedChildren) {
    NLX_OnvifPTZMsgGotoPreset gotoPreset;
    EXPECT_EQ(Write(gotoPreset), "<GotoPreset" + kNs +
                                     "><ProfileToken></ProfileToken><PresetName></PresetName>"
                                     "<PresetToken></PresetToken></GotoPreset>");
    // The flag alone removes the element. PresetToken keeps its flag and is written with its new
    // value.
    gotoPreset.PresetNamePresent = false;
    gotoPreset.PresetToken = L"3";
    EXPECT_EQ(Write(gotoPreset), "<GotoPreset" + kNs +
                                     "><ProfileToken></ProfileToken><PresetToken>3</PresetToken>"
                                     "</GotoPreset>");
    NLX_OnvifPTZMsgStop stop;
    EXPECT_EQ(Write(stop), "<Stop" + kNs +
                               "><ProfileToken></ProfileToken><PanTilt>false</PanTilt>"
                               "<Zoom>false</Zoom></Stop>");
    NLX_OnvifPTZMsgContinuousMove move;
    // A zero duration is written as PT0S and not left out.
    EXPECT_EQ(Write(move), "<ContinuousMove" + kNs +
                               "><ProfileToken></ProfileToken><Timeout>PT0S</Timeout>"
                               "</ContinuousMove>");
    NLX_OnvifPTZMsgSendAuxiliaryCommandResponse aux;
    EXPECT_EQ(Write(aux), "<SendAuxiliaryCommandResponse" + kNs +
                              "><AuxiliaryResponse></AuxiliaryResponse>"
                              "</SendAuxiliaryCommandResponse>");
}

TEST_F(PtzMessagesTest, ResponsesReadTheirObjects) {
    const std::string preset = "<p:PTZPreset token=\"p%d\"><tt:Name>n</tt:Name></p:PTZPreset>";
    std::string three;
    for (int i = 1; i <= 3; ++i) {
        std::string item = preset;
        // The two characters of the placeholder give way to the number, so i = 2 yields
        // token="p2".
        item.replace(item.find("%d"), 2, std::to_string(i));
        three += item;
    }
    NLX_OnvifPTZMsgGetPresetsResponse presets;
    ASSERT_EQ(Read(presets, three), 0);
    ASSERT_EQ(presets.PTZPreset.size(), 3u);
    EXPECT_EQ(presets.PTZPreset[2]->token, L"p3");

    NLX_OnvifPTZMsgGetStatusResponse status;
    // An empty response reads without error, so callers must check the pointer as well as the
    // status.
    ASSERT_EQ(Read(status, ""), 0);
    EXPECT_FALSE(status.PTZStatus);

    NLX_OnvifPTZMsgGetConfigurationResponse configuration;
    ASSERT_EQ(
        Read(configuration, "<p:PTZConfiguration token=\"c1\"/><p:PTZConfiguration token=\"c2\"/>"),
        0);
    ASSERT_TRUE(configuration.PTZConfiguration);
    // Where the type has room for one object, a repeated element does not fail; the last one wins.
    EXPECT_EQ(configuration.PTZConfiguration->token, L"c2");

    // booleans as XML Schema reads them
    NLX_OnvifPTZMsgStop stop;
    // ProfileToken is missing here, and that is no error when reading.
    ASSERT_EQ(Read(stop, "<p:PanTilt>1</p:PanTilt><p:Zoom>0</p:Zoom>"), 0);
    EXPECT_TRUE(stop.PanTilt);
    EXPECT_FALSE(stop.Zoom);
}

TEST_F(PtzMessagesTest, ChildrenATableLacksFail) {
    log.ExpectErrors();
    NLX_OnvifPTZMsgGetPresetsResponse presets;
    EXPECT_EQ(Read(presets, "<p:PTZPreset token=\"a\"/><p:Preset token=\"b\"/>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    // The preset read before the unknown element stays in the list.
    EXPECT_EQ(presets.PTZPreset.size(), 1u);
    NLX_OnvifPTZMsgContinuousMoveResponse done;
    // Timeout belongs to the ContinuousMove request; its response does not know it.
    EXPECT_EQ(Read(done, "<p:Timeout>PT1S</p:Timeout>"), NLX_STATUS_FILE_INVALID_FORMAT);
    // the published service's element names are not this dialect's
    NLX_OnvifPTZMsgGetConfiguration get;
    EXPECT_EQ(Read(get, "<p:PTZConfigurationToken>c</p:PTZConfigurationToken>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

}  // namespace
