// The written "view" document against xmllint.

#include <gtest/gtest.h>

#include <fstream>

#include "comms/peer/PeerProcess.h"
#include "display/config/ConfigDisplay.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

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

}  // namespace
