#include "display/config/ConfigDisplay.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Base64.h"
#include "display/config/CellSources.h"
#include "display/video/VideoSceneMultiChannel.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "video-pipeline/VideoPipeline.h"

namespace {

std::string View(const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<view site=\"mainwindow\">" + children +
           "</view>\n";
}

class ConfigDisplayTest : public nlx_test::LogTest {
  protected:
    NLX_ConfigDisplay Sample() const {
        NLX_ConfigDisplay config;
        config.columns = 3;
        config.rows = 1;
        config.autoplay = true;
        config.SetElementUrl(0, 0, L"rtsp://127.0.0.1:8554/red");
        config.SetElementUrl(1, 0, L"/media/clip \u00e9 & <b>.mkv");
        config.SetElementStreamTcp(1, 0, true);
        config.SetElementUrl(2, 0, L"");
        config.elements[2].size = {1, 1};
        return config;
    }

    nlx_test::TempFolder m_folder;
    nlx_test::ScopedEnv m_data{"XDG_DATA_HOME", m_folder.Path().string()};
};

void ExpectSame(const NLX_ConfigDisplay& a, const NLX_ConfigDisplay& b) {
    EXPECT_EQ(a.site, b.site);
    EXPECT_EQ(a.columns, b.columns);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.autoplay, b.autoplay);
    EXPECT_EQ(a.hwaccel, b.hwaccel);
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (size_t i = 0; i < a.elements.size(); ++i) {
        EXPECT_EQ(a.elements[i].location, b.elements[i].location) << i;
        EXPECT_EQ(a.elements[i].size, b.elements[i].size) << i;
        EXPECT_EQ(a.elements[i].url, b.elements[i].url) << i;
        EXPECT_EQ(a.elements[i].streamTcp, b.elements[i].streamTcp) << i;
    }
}

TEST_F(ConfigDisplayTest, WrittenViewReadsBackEqual) {
    const NLX_ConfigDisplay written = Sample();
    std::string document;
    ASSERT_EQ(NLX_WriteDisplayView(written, document), NLX_STATUS_OK);
    NLX_ConfigDisplay read;
    ASSERT_EQ(NLX_ReadDisplayView(document, read), NLX_STATUS_OK) << document;
    ExpectSame(written, read);
}

TEST_F(ConfigDisplayTest, GridCountsOutsideOneTo128CellsAreRefused) {
    const struct {
        const char* matrix;
        NLX_Status status;
    } rows[] = {
        {"16,8", NLX_STATUS_OK},
        {"1,128", NLX_STATUS_OK},
        {"16,9", NLX_STATUS_FILE_INVALID_FORMAT},
        {"12,11", NLX_STATUS_FILE_INVALID_FORMAT},
        {"-4,-4", NLX_STATUS_FILE_INVALID_FORMAT},
        {"-16,-8", NLX_STATUS_FILE_INVALID_FORMAT},
        {"0,6", NLX_STATUS_FILE_INVALID_FORMAT},
        {"65536,65536", NLX_STATUS_FILE_INVALID_FORMAT},
        {"129,1", NLX_STATUS_FILE_INVALID_FORMAT},
        {"3", NLX_STATUS_INVALID_CALL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.matrix);
        log.Clear();
        log.ExpectErrors();
        NLX_ConfigDisplay config;
        config.SetElementUrl(0, 0, L"x");
        EXPECT_EQ(
            NLX_ReadDisplayView(View(std::string("<matrix>") + row.matrix + "</matrix>"), config),
            row.status);
        EXPECT_EQ(log.Contains(L"A maximum of 128 camera views is supported"),
                  row.status == NLX_STATUS_FILE_INVALID_FORMAT);
        if (row.status != NLX_STATUS_OK) {
            EXPECT_EQ(config.columns, 0);
            EXPECT_EQ(config.rows, 0);
            EXPECT_TRUE(config.elements.empty());
        }
    }
}

TEST_F(ConfigDisplayTest, ReadingDefaultsAndFailures) {
    NLX_ConfigDisplay config;
    config.autoplay = config.hwaccel = true;
    ASSERT_EQ(NLX_ReadDisplayView(View("<matrix>2,3</matrix><other><x/></other>"
                                       "<element><url>a.mkv</url><later>1</later></element>"),
                                  config),
              NLX_STATUS_OK);
    EXPECT_FALSE(config.autoplay);
    EXPECT_FALSE(config.hwaccel);
    EXPECT_EQ(config.columns, 2);
    ASSERT_EQ(config.elements.size(), 1u);
    EXPECT_EQ(config.elements[0].location, (NLX_Point{0, 0}));
    EXPECT_EQ(config.elements[0].size, (NLX_Point{1, 1}));

    log.ExpectErrors();
    for (const char* children :
         {"<matrix>2,2</matrix><element><url>a.mkv</element>",
          "<element><location>1</location></element>", "<element><streamtcp>true</streamtcp>"}) {
        SCOPED_TRACE(children);
        config.SetElementUrl(0, 0, L"x");
        EXPECT_NE(NLX_ReadDisplayView(View(children), config), NLX_STATUS_OK);
        EXPECT_EQ(config.columns, 0);
        EXPECT_EQ(config.rows, 0);
        EXPECT_TRUE(config.elements.empty());
    }
    EXPECT_EQ(
        NLX_ReadDisplayView(View("<matrix>2,2</matrix><element><url>a.mkv</element>"), config),
        NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(ConfigDisplayTest, ElementsAreFoundByTheirFirstLocation) {
    NLX_ConfigDisplay config;
    EXPECT_TRUE(config.HasNoUrl());
    config.SetElementUrl(1, 1, L"");
    EXPECT_TRUE(config.HasNoUrl());
    config.SetElementUrl(1, 1, L"first");
    NLX_ConfigDisplayElement duplicate;
    duplicate.location = {1, 1};
    duplicate.url = L"second";
    config.elements.push_back(duplicate);
    std::wstring url = L"left";
    bool tcp = true;
    EXPECT_EQ(config.FindElement(1, 1, url, tcp), NLX_STATUS_OK);
    EXPECT_EQ(url, L"first");
    EXPECT_FALSE(tcp);
    EXPECT_EQ(config.FindElement(0, 1, url, tcp), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(url.empty());
    log.ExpectErrors();
    EXPECT_EQ(config.SetElementStreamTcp(5, 5, true), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_FALSE(config.HasNoUrl());
    EXPECT_EQ(config.elements.size(), 2u);
}

TEST_F(ConfigDisplayTest, PasswordIsSavedOnlySealedForTheUser) {
    NLX_ConfigDisplay config;
    config.SetElementUrl(0, 0, L"rtsp://op:s3cret@127.0.0.1:8554/red");
    std::string document;
    ASSERT_EQ(NLX_WriteDisplayView(config, document), NLX_STATUS_OK);
    EXPECT_NE(document.find("<url>rtsp://op@127.0.0.1:8554/red</url>"), std::string::npos)
        << document;
    EXPECT_EQ(document.find("s3cret"), std::string::npos);
    const size_t start = document.find("<urlpassword>");
    ASSERT_NE(start, std::string::npos);
    const size_t end = document.find("</urlpassword>");
    std::string decoded;
    NLX_Base64Decode(document.substr(start + 13, end - start - 13), decoded);
    EXPECT_EQ(decoded.find("s3cret"), std::string::npos);
    EXPECT_FALSE(log.Contains(L"s3cret"));

    NLX_ConfigDisplay read;
    ASSERT_EQ(NLX_ReadDisplayView(document, read), NLX_STATUS_OK);
    ASSERT_EQ(read.elements.size(), 1u);
    EXPECT_EQ(read.elements[0].url, L"rtsp://op:s3cret@127.0.0.1:8554/red");

    // another user's key: the error entry, and the URL without the password
    nlx_test::TempFolder other;
    nlx_test::ScopedEnv otherData("XDG_DATA_HOME", other.Path().string());
    log.ExpectErrors();
    ASSERT_EQ(NLX_ReadDisplayView(document, read), NLX_STATUS_OK);
    EXPECT_EQ(read.elements[0].url, L"rtsp://op@127.0.0.1:8554/red");
    EXPECT_TRUE(log.Contains(L"password could not be restored"));
    EXPECT_FALSE(log.Contains(L"s3cret"));
}

TEST_F(ConfigDisplayTest, OneSourcePerDistinctUrl) {
    log.ExpectErrors();  // the media files do not exist
    NLX_ConfigDisplay config;
    config.columns = 2;
    config.rows = 2;
    config.SetElementUrl(0, 0, L"/missing/a.mkv");
    config.SetElementUrl(1, 0, L"/missing/a.mkv");
    config.SetElementUrl(0, 1, L"/missing/b.mkv");
    config.SetElementUrl(1, 1, L"");
    NLX_VideoPipeline pipeline(nullptr, nullptr, nullptr);
    NLX_VideoSceneMultiChannel scene;
    ASSERT_EQ(ApplyDisplayConfiguration(config, pipeline, scene), NLX_STATUS_OK);
    EXPECT_EQ(pipeline.GetComponentCount(), 3u);  // the output and two file sources
    for (int32_t cell = 0; cell < 4; ++cell) {
        NLX_ViewportCell viewport;
        EXPECT_EQ(scene.GetCellViewport(cell % 2, cell / 2, viewport), NLX_STATUS_OK) << cell;
    }

    config.elements.clear();
    ASSERT_EQ(ApplyDisplayConfiguration(config, pipeline, scene), NLX_STATUS_OK);
    EXPECT_EQ(pipeline.GetComponentCount(), 0u);
    pipeline.Shutdown();
}

}  // namespace
