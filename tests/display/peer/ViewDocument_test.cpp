// The written "view" and the saved display document against xmllint; the
// saved document opens again as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "comms/peer/PeerProcess.h"
#include "display/config/ConfigDisplay.h"
#include "display/config/MainWindowPlacement.h"
#include "display/config/MorikelDoc.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/UIServicesStandIn.h"

namespace {

TEST(ViewDocument, XmllintAcceptsTheWrittenView) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    nlx_test::LogCapture log;
    nlx_test::TempFolder folder;
    nlx_test::ScopedEnv data("XDG_DATA_HOME", folder.Path().string());
    NLX_ConfigDisplay config;
    config.hwaccel = true;
    config.SetElementUrl(0, 0, L"rtsp://op:s3cret@127.0.0.1:8554/red");
    config.SetElementUrl(1, 1, L"/media/caf\u00e9 & <b>.mkv");
    config.SetElementStreamTcp(1, 1, true);
    std::string document;
    ASSERT_EQ(NLX_WriteDisplayView(config, document), NLX_STATUS_OK);
    const std::string path = folder / "view.xml";
    std::ofstream(path, std::ios::binary) << document;
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", path}, folder / "xmllint.log"), 0)
        << nlx_test::ReadWholeFile(folder / "xmllint.log") << document;
}

// A cell password is sealed for the user: the file is the user's alone, and
// it opens again in the same data folder.
TEST(ViewDocument, ASavedDocumentOpensAgainTheSame) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    nlx_test::LogCapture log;
    log.ExpectErrors();  // the media file is not there
    nlx_test::TempFolder folder;
    nlx_test::ScopedEnv data("XDG_DATA_HOME", folder.Path().string());
    nlx_test::UIServicesStandIn ui;
    NLX_MainWindowPlacement placement;
    placement.noDocumentPlacement = false;
    placement.documentPlacement.normalPosition = {100, 80, 900, 680};
    placement.toolBarShown = false;
    CMorikelDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    NLX_ConfigDisplay& config = doc.GetConfiguration();
    config.columns = 2;
    config.rows = 1;
    config.autoplay = false;
    config.hwaccel = true;
    config.SetElementUrl(0, 0, L"rtsp://op:secret7@127.0.0.9:8554/v");
    config.SetElementStreamTcp(0, 0, true);
    config.SetElementUrl(1, 0, L"/srv/video/a.mkv");
    const NLX_ConfigDisplay saved = config;
    const std::string path = folder / "grid.kvxdisplay";
    const std::wstring wide(path.begin(), path.end());
    ASSERT_TRUE(doc.OnSaveDocument(wide));
    struct stat status = {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string bytes = nlx_test::ReadWholeFile(path);
    EXPECT_EQ(bytes.find("secret7"), std::string::npos) << bytes;
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", path}, folder / "xmllint.log"), 0)
        << nlx_test::ReadWholeFile(folder / "xmllint.log") << bytes;

    placement.documentPlacement = {};
    placement.toolBarShown = true;
    CMorikelDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(wide));
    const NLX_ConfigDisplay& read = reopened.GetConfiguration();
    EXPECT_EQ(read.columns, saved.columns);
    EXPECT_EQ(read.rows, saved.rows);
    EXPECT_EQ(read.autoplay, saved.autoplay);
    EXPECT_EQ(read.hwaccel, saved.hwaccel);
    ASSERT_EQ(read.elements.size(), saved.elements.size());
    for (size_t i = 0; i < saved.elements.size(); ++i) {
        EXPECT_EQ(read.elements[i].location, saved.elements[i].location);
        EXPECT_EQ(read.elements[i].size, saved.elements[i].size);
        EXPECT_EQ(read.elements[i].url, saved.elements[i].url);
        EXPECT_EQ(read.elements[i].streamTcp, saved.elements[i].streamTcp);
    }
    EXPECT_EQ(placement.documentPlacement.normalPosition, (NLX_Rect{100, 80, 900, 680}));
    EXPECT_FALSE(placement.toolBarShown);
}

}  // namespace
