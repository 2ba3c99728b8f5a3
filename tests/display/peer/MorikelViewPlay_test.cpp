// The display view over gst-rtsp-server's solid-colour mounts: a 2 x 2
// document with autoplay shows each cell's colour at its centre, the empty
// cell black, and after Stop All the grid is built again.

#include <gtest/gtest.h>

#include <QTest>
#include <fstream>
#include <string>

#include "comms/peer/PeerProcess.h"
#include "core/UIThread.h"
#include "display/app/MorikelView.h"
#include "display/config/SettingsMorikel.h"
#include "display/video/VideoSceneMultiChannel.h"
#include "platform/ui/VideoHostWidget.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"
#include "support/WorkerDrain.h"
#include "support/gui/GuiTest.h"
#include "video-pipeline/FFmpegSetup.h"

namespace {

// Masks off the alpha byte, so results compare directly with 0xRRGGBB values.
uint32_t Rgb(const QImage& picture, int x, int y) {
    return picture.pixel(x, y) & 0xFFFFFF;
}

// Compares blue, green and red in turn, since decoded video rarely gives back the exact colour. A
// channel may be off by 48: against 0xFF0000, 0xCF1010 passes (48, 16, 16) and 0xCE0000 does not
// (49).
bool Near(uint32_t colour, uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (colour >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
        if (std::abs(a - b) > 48)
            return false;
    }
    return true;
}

class MorikelViewPlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NLX_VideoApiFFmpegStartup();
        const NLX_Status status = NLX_UIThread::Instance().Initialize();
        ASSERT_TRUE(status == NLX_STATUS_OK || status == NLX_STATUS_INVALID_CALL);
        // Set before the steps that can fail, because gtest runs TearDown even after a failed
        // SetUp and it needs to know whether to shut the thread down.
        m_ownsUiThread = status == NLX_STATUS_OK;
        NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3-gi");
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_TRUE(
            m_server.Start({"/usr/bin/python3",
                            std::string(NLX_TEST_SOURCE_DIR) + "/../rtsp/peer/gst_rtsp_server.py",
                            "--port", std::to_string(m_port), "--auth", "none"},
                           m_folder / "gst.log"));
        ASSERT_TRUE(m_server.WaitUntilBound(true, m_port))
            << nlx_test::ReadWholeFile(m_folder / "gst.log");
    }
    void TearDown() override {
        // Requests must have come back and the worker be idle before the document is closed under
        // them.
        EXPECT_TRUE(Settled());
        EXPECT_TRUE(nlx_test::DrainWorker(60000));
        doc.OnCloseDocument();
        if (m_ownsUiThread)
            NLX_UIThread::Instance().Shutdown();
    }
    std::string Cell(int column, int row, const std::string& mount) const {
        return "<element><location>" + std::to_string(column) + "," + std::to_string(row) +
               "</location><url>rtsp://127.0.0.1:" + std::to_string(m_port) + mount +
               "</url></element>";
    }
    bool Settled() {
        return nlx_test::PumpUntil([&] { return !doc.IsPlayPending() && !doc.IsStopPending(); },
                                   60000);
    }

    nlx_test::LogCapture log;
    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_server;
    int m_port = 0;
    bool m_ownsUiThread = false;
    // The view is built on the document, so it is declared after it and destroyed before it.
    CMorikelDoc doc;
    CMorikelView view{doc};
};

TEST_F(MorikelViewPlayTest, AutoplayShowsEachCellsColourAndStopAllRebuildsTheGrid) {
    const std::string path = m_folder / "grid.kvxdisplay";
    std::ofstream(path, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<display><view site=\"mainwindow\">"
           "<matrix>2,2</matrix><autoplay>true</autoplay>"
        << Cell(0, 0, "/red") << Cell(1, 0, "/green") << Cell(0, 1, "/blue")
        << "</view></display>\n";
    // Fixes the geometry for all positions below: two columns and rows in 800 x 600 make cells of
    // 400 x 300, with centres at x 200 and 600 and y 150 and 450.
    view.resize(800, 600);
    view.OnInitialUpdate();
    view.show();
    ASSERT_TRUE(doc.OnOpenDocument(std::wstring(path.begin(), path.end())));
    view.ShowVideo();
    ui::VideoHostWidget* widget = view.GetDisplayWidget();
    // The width is checked first, so a picture of another size is refused before its pixels are
    // read. The cell without an element must be exactly black, as no video is decoded there.
    const auto colours = [&] {
        const QImage picture = widget->Picture();
        return picture.width() == 800 && Near(Rgb(picture, 200, 150), 0xFF0000) &&
               Near(Rgb(picture, 600, 150), 0x00FF00) && Near(Rgb(picture, 200, 450), 0x0000FF) &&
               Rgb(picture, 600, 450) == 0;
    };
    EXPECT_TRUE(nlx_test::PumpUntil(colours, 5000))
        << "the picture: " << nlx_test::Grab(widget, m_folder / "grid.png").width();
    // a click selects the green cell and draws its outline
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(600, 150));
    EXPECT_TRUE(nlx_test::PumpUntil([&] {
        const QImage picture = widget->Picture();
        // The columns meet at x = 400, so 398 to 403 covers both sides of the green cell's left
        // edge. The outline is drawn, not decoded, and is compared exactly.
        for (int x = 398; x < 404; ++x)
            if (Rgb(picture, x, 150) == 0x4080FF)
                return true;
        return false;
    })) << "the selection colour on the cell's inner edge";
    // The autoplay's completion has to be in before the stop, or the wait after it could end on
    // the play's completion.
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(doc.OnCmdMsg(NLX_ID_STOP_ALL, nullptr));
    ASSERT_TRUE(Settled());
    NLX_VideoSceneMultiChannel* scene = doc.GetScene();
    ASSERT_NE(scene, nullptr);
    // One for each element in the document; the empty fourth place has no cell.
    EXPECT_EQ(scene->GetCellCount(), 3u) << "the cells are built again";
    // The rebuilt scene must be on the view's own device, or the view could not draw it.
    EXPECT_EQ(scene->GetDevice(), view.GetHost().GetDevice());
}

}  // namespace
