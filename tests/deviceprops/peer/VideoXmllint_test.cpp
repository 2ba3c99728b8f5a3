// What the video outputs, streams, profiles and sources write is well-formed
// XML for xmllint, texts that need escaping included.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "deviceprops/DevicePropertiesVideoSource.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/XmlTestUtil.h"
#include "xml/XmlWriter.h"

namespace {

class VideoXmllintTest : public nlx_test::LogTest {};

TEST_F(VideoXmllintTest, WrittenVideoElementsAreWellFormed) {
    std::vector<std::unique_ptr<NLX_DevicePropertiesBase>> groups;
    auto display = std::make_unique<NLX_DevicePropertiesVideoDisplay>();
    display->SetName(L"Front <1> & \"back\"");
    display->SetSourceId(L"a&b");
    display->SetOverlayFlags({1, 2});
    groups.push_back(std::move(display));
    auto stream = std::make_unique<NLX_DevicePropertiesVideoStreaming>();
    stream->SetOverlayFlags({});
    groups.push_back(std::move(stream));
    auto profile = std::make_unique<NLX_DevicePropertiesVideoProfile>();
    profile->SetSourceId(L"<src>");
    groups.push_back(std::move(profile));
    auto network = std::make_unique<NLX_DevicePropertiesVideoSourceNetwork>();
    network->SetRtspUrl(L"rtsp://10.0.0.5/qzVideo?a=1&b=2");
    network->SetRtpAddress(L"239.0.0.9:5004");
    groups.push_back(std::move(network));
    auto quad = std::make_unique<NLX_DevicePropertiesVideoSourceQuad>();
    quad->SetCellSourceId(3, L"x\"y");
    quad->SetCellOverlayFlags(2, {7});
    groups.push_back(std::move(quad));
    groups.push_back(std::make_unique<NLX_DevicePropertiesVideoSourceCamera>());

    NLX_XmlWriter writer;
    std::string out;
    ASSERT_EQ(writer.Open(&out, NLX_XML_FORM_BARE, L""), 0);
    NLX_TokenVideo root;
    root.SetWriter(&writer);
    root.SetElement(0);
    ASSERT_EQ(root.WriteStartElement(), 0);
    for (auto& group : groups) ASSERT_EQ(group->Write(writer), 0);
    ASSERT_EQ(root.WriteEndElement(), 0);
    ASSERT_EQ(writer.Close(), 0);

    nlx_test::TempFolder folder;
    const std::string path = folder / "video.xml";
    std::ofstream(path, std::ios::binary) << out;
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", path}), 0) << out;
}

}  // namespace
