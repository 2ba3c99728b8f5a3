#include "platform/ui/VideoTextEdit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <memory>

#include "camera/CameraModels.h"
#include "platform/ui/VideoHostWidget.h"
#include "support/gui/GuiTest.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoHostWindow.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

// The editing scene in a real host widget of 800 x 450 pixels.
class VideoTextEditTest : public testing::Test {
  protected:
    void SetUp() override {
        widget.SetHost(&host);
        widget.resize(800, 450);
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        widget.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
        ASSERT_EQ(display.Initialize(), 0);
        ASSERT_EQ(display.CreateDevice(&widget, device), 0);
        host.SetDevice(device.get());
        host.SetScene(&scene);
        scene.AttachHost(&host.GetHost());
        ASSERT_EQ(scene.SetDevice(device.get()), 0);
        scene.SetTextEditorFactory(ui::VideoTextEditorFactory());
        camera.SetCameraModel(9, true);
        scene.SetCamera(&camera);
        NLX_VideoFormatInfo format;
        format.SetRaw(1920, 1080, NLX_PF_ARGB_8888);
        ASSERT_EQ(scene.Init({10000, 5625}, format, device.get()), 0);
        scene.OnHostResize(device.get(), 800, 450);
        scene.SetEditMode(true);
        ASSERT_EQ(scene.AddTextOverlay(element), 0);
        element->SetArea({1000, 1000, 3000, 1500});
        ASSERT_EQ(scene.SelectElement(element, true), 0);
    }
    void TearDown() override {
        scene.EndTextEdit(false);
        scene.SetCamera(nullptr);
        scene.DetachHost();
        host.SetScene(nullptr);
        host.SetDevice(nullptr);
        scene.SetDevice(nullptr);
        display.DestroyDevice(device);
        display.Uninitialize();
        widget.SetHost(nullptr);
    }

    QLineEdit* Editor() { return widget.findChild<QLineEdit*>(QStringLiteral("VideoTextEdit")); }
    std::wstring Template() {
        return static_cast<NLX_VideoOverlayObjectText*>(element->GetObject())->GetTemplate();
    }
    void Begin() {
        ASSERT_EQ(scene.BeginTextEdit(), 0);
        ASSERT_NE(Editor(), nullptr);
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return Editor()->hasFocus(); }));
    }

    NLX_CameraQuillarbor camera{static_cast<NLX_eMessageProtocol>(0)};
    NLX_VideoSceneEdit scene;
    NLX_VideoHostWindow host;
    ui::VideoHostWidget widget;
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
    NLX_VideoSceneElementOverlay* element = nullptr;
};

TEST_F(VideoTextEditTest, EscapeKeepsTheTextAndShowsTheElementAgain) {
    Begin();
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(Editor()->text(), QStringLiteral("Enter Text Here"));
    EXPECT_EQ(Editor()->selectedText(), Editor()->text());
    EXPECT_FALSE(element->IsVisible());
    QTest::keyClicks(Editor(), QStringLiteral("Gate"));
    // Tab stays in the editor.
    QTest::keyClick(Editor(), Qt::Key_Tab);
    EXPECT_TRUE(Editor()->hasFocus());
    EXPECT_TRUE(scene.IsTextEditing());
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_TRUE(element->IsVisible());
    EXPECT_EQ(Template(), L"Enter Text Here");
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return widget.hasFocus(); }));
}

TEST_F(VideoTextEditTest, EnterOrAClickElsewhereCommits) {
    Begin();
    QTest::keyClicks(Editor(), QStringLiteral("Gate"));
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_FALSE(scene.IsTextEditing());
    EXPECT_EQ(Template(), L"Gate");

    Begin();
    QTest::keyClicks(Editor(), QStringLiteral("Yard"));
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(700, 400));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !scene.IsTextEditing(); }));
    EXPECT_EQ(Template(), L"Yard");
    EXPECT_TRUE(element->IsVisible());
}

TEST_F(VideoTextEditTest, TypingWidensTheEditorUpToTheVideosRightEdge) {
    element->SetArea({6000, 1000, 7000, 1500});
    Begin();
    const QRect start = Editor()->geometry();
    ASSERT_LT(start.right(), 800);
    QTest::keyClicks(Editor(), QStringLiteral("Wide"));
    const QRect grown = Editor()->geometry();
    EXPECT_EQ(grown.left(), start.left());
    EXPECT_GE(grown.width(), start.width());
    QTest::keyClicks(Editor(),
                     QStringLiteral(" and wider still, far past the right edge of the video"));
    EXPECT_EQ(Editor()->geometry().x() + Editor()->geometry().width(), 800);
    // Deleting text never shrinks it.
    Editor()->setText(QStringLiteral("W"));
    EXPECT_EQ(Editor()->geometry().x() + Editor()->geometry().width(), 800);
}

}  // namespace
