// The video panel's menu 165 on a scene bound to a device whose overlay
// group comes from a configuration file, in edit mode: the popups filled as
// they open (colour swatches, fonts), the font commands, the tool bar's
// drop-downs, the scene's context menu and the status prompts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VideoOverlayTest.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "platform/ui/Frame.h"
#include "platform/ui/QtUIServices.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/VideoHostWidget.h"
#include "quendrel/dialogs/video/VideoDialog.h"
#include "quendrel/dialogs/video/VideoMenu.h"
#include "quendrel/dialogs/video/VideoWindow.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "quendrel/uiframework/MenuMnemonicForwarder.h"
#include "support/gui/RunModal.h"
#include "support/gui/ScriptedFontDialogs.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

using D = NLX_VideoDialog;

constexpr wchar_t kFace[] = L"DejaVu Sans";

class VideoDialogMenusTest : public nlx_test::VideoOverlayTest {
  protected:
    // The menu built on the panel as the scene's context menu builds it.
    void SetUp() override {
        VideoOverlayTest::SetUp();
        if (HasFatalFailure())
            return;
        group = scene->GetOverlayGroup();
        ASSERT_NE(group, nullptr);
        ui::BuildMenu(menu, NLX_GetVideoMenu(), *panel);
    }
    void TearDown() override {
        if (scene != nullptr)
            scene->ClearSelection();
    }

    QMenu* Popup(QMenu* parent, int position) {
        if (parent == nullptr || position >= parent->actions().size())
            return nullptr;
        return parent->actions()[position]->menu();
    }
    QMenu* Popup(int popup) { return Popup(&menu, popup); }
    // Shows the popup as it opens for the user, which fills it; the caller
    // hides it.
    static void Open(QMenu& popup) {
        popup.popup(QPoint(10, 10));
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return popup.isVisible(); }));
    }
    void AddFonts(int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(scene->AddFont({kFace, -10 - i, false, false}), NLX_STATUS_OK) << i;
    }
    static std::vector<int> Ids(const QMenu& popup) {
        std::vector<int> ids;
        for (QAction* action : popup.actions()) ids.push_back(ui::MenuItemId(*action));
        return ids;
    }
    // Waits for the next popup that shows, hands it to the check and
    // closes it.
    static void OnNextPopup(std::function<void(QMenu&)> check) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, check] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (popup == nullptr)
                return;
            poll->stop();
            poll->deleteLater();
            check(*popup);
            QTest::keyClick(popup, Qt::Key_Escape);
        });
        poll->start(5);
    }

    NLX_DevicePropertiesVideoOverlay* group = nullptr;
    QMenu menu;
};

TEST_F(VideoDialogMenusTest, TheMenuHasFourPopupsAndTheTextPopupEighteenItems) {
    ASSERT_EQ(menu.actions().size(), 4);
    QMenu* text = Popup(NLX_MENU_OVERLAY_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->actions().size(), NLX_VIDEO_MENU_TEXT_ITEMS);
    // The positions the tool bar's drop-downs take.
    const struct {
        int position;
        const char* title;
    } popups[] = {{2, "&Text Colors"},
                  {3, "&Background Colors"},
                  {4, "B&order Colors"},
                  {8, "&Set Dynamic Text"},
                  {9, "&Append Dynamic Text"}};
    for (const auto& popup : popups) {
        ASSERT_NE(Popup(text, popup.position), nullptr) << popup.title;
        EXPECT_EQ(Popup(text, popup.position)->title(), QString::fromLatin1(popup.title));
    }
    EXPECT_EQ(Popup(text, 9)->actions().size(), 16);
    EXPECT_EQ(Popup(Popup(NLX_MENU_OVERLAY_BITMAP), 2)->title(), QStringLiteral("&Images"));
    EXPECT_EQ(Ids(*Popup(NLX_VIDEO_MENU_GRID)),
              (std::vector<int>{33306, 33300, 33304, 33301, 0, 33305, 33302, 33303}));
}

TEST_F(VideoDialogMenusTest, TheStreamAndLabelPopupsListTheDevicesStreamsAndTargets) {
    QMenu* general = Popup(NLX_MENU_OVERLAY_MIXED);
    QMenu* streams = Popup(general, 8);
    QMenu* labels = Popup(general, 9);
    ASSERT_NE(streams, nullptr);
    ASSERT_NE(labels, nullptr);
    Open(*streams);
    EXPECT_EQ(Ids(*streams), (std::vector<int>{28, 29, 0, 33382, 33383, 33503}));
    streams->hide();
    Open(*labels);
    EXPECT_EQ(Ids(*labels), (std::vector<int>{33713, 0, 33583, 33714, 33712, 0, 33584, 33585, 33586,
                                              33587, 33588}));
    labels->hide();
}

TEST_F(VideoDialogMenusTest, TheColourPopupsGetSeventeenSwatchesDrawnInTheirColours) {
    Select({0});
    QMenu* colours = Popup(Popup(NLX_MENU_OVERLAY_TEXT), 2);
    ASSERT_NE(colours, nullptr);
    Open(*colours);
    const QList<QAction*> items = colours->actions();
    ASSERT_EQ(items.size(), 21);
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(ui::MenuItemId(*items[i]), 32846 + i);
        EXPECT_EQ(items[i]->data().toInt(), i + 1);
        EXPECT_FALSE(items[i]->icon().isNull()) << i;
    }
    EXPECT_EQ(items[3]->text(), QStringLiteral("Red"));
    EXPECT_EQ(items[16]->text(), QStringLiteral("Transparent"));
    EXPECT_EQ(Ids(*colours).back(), 618);
    const QList<QSize> sizes = items[3]->icon().availableSizes();
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_EQ(sizes.front().width(), 32);
    EXPECT_GT(sizes.front().height(), 8);
    EXPECT_LE(sizes.front().height(), colours->actionGeometry(items[3]).height());

    // In the grab: the Red row's swatch is red; on the Transparent row the
    // same place has an outline around the menu's own background.
    const QImage grab = nlx_test::Grab(colours).convertToFormat(QImage::Format_RGB32);
    const auto pixel = [&](QAction* item, QPoint at) {
        return QColor(grab.pixel(colours->actionGeometry(item).topLeft() + at));
    };
    const QRect row = colours->actionGeometry(items[3]);
    QRect swatch;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x) {
            const QColor c = pixel(items[3], {x, y});
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                swatch |= QRect(x, y, 1, 1);
        }
    ASSERT_GE(swatch.width(), 10);
    ASSERT_GE(swatch.height(), 6);
    const QColor background = pixel(items[16], {row.width() - 3, row.height() / 2});
    const auto differs = [&](const QColor& c) {
        return std::abs(c.lightness() - background.lightness()) > 40 || c.saturation() > 60;
    };
    EXPECT_FALSE(differs(pixel(items[16], swatch.center()))) << "no fill";
    EXPECT_TRUE(differs(pixel(items[15], swatch.center()))) << "Black is filled";
    int outline = 0;
    const QRect around = swatch.adjusted(-2, -2, 2, 2);
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x) {
            const QColor c = pixel(items[16], {x, y});
            EXPECT_LT(c.saturation(), 60) << x << "," << y;
            if (differs(c) && !swatch.adjusted(1, 1, -1, -1).contains(x, y))
                ++outline;
        }
    EXPECT_GT(outline, 2 * swatch.width()) << "top, bottom and sides";
    colours->hide();
}

TEST_F(VideoDialogMenusTest, DeleteFontMarksTheFontsInUseAndKeepsThem) {
    AddFonts(3);
    Select({0, 1, 2, 3});
    ASSERT_EQ(scene->SetSelectedElementsFontIndex(0), NLX_STATUS_OK);
    Select({1});
    ASSERT_EQ(scene->SetSelectedElementsFontIndex(2), NLX_STATUS_OK);
    scene->ClearSelection();

    QMenu* fonts = Popup(Popup(NLX_MENU_OVERLAY_MIXED), 4);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(Ids(*fonts), (std::vector<int>{33459}));
    Open(*fonts);
    ASSERT_EQ(Ids(*fonts), (std::vector<int>{33459, 33460, 33461}));
    std::vector<bool> marked;
    for (QAction* item : fonts->actions()) {
        EXPECT_TRUE(item->isEnabled());
        marked.push_back(item->isChecked());
    }
    EXPECT_EQ(marked, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(fonts->actions()[1]->text().toStdWString(), group->GetFonts()[1]->Describe());
    fonts->hide();

    Command(33461);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"The specified font is in use and cannot be deleted.");
    EXPECT_EQ(boxes.Shown()[0].style & 0xF0, NLX_MB_ICONWARNING);
    EXPECT_EQ(scene->GetFontCount(), 3);
    Command(33460);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(scene->GetFontCount(), 2);
    EXPECT_FALSE(Update(33461).enabled.value_or(true)) << "past the last font";
}

TEST_F(VideoDialogMenusTest, WithoutFontsThePopupsKeepOnlyTheirCommands) {
    ASSERT_EQ(scene->GetFontCount(), 0);
    QMenu* edit = Popup(Popup(NLX_MENU_OVERLAY_MIXED), 3);
    Open(*edit);
    EXPECT_EQ(Ids(*edit), (std::vector<int>{32917}));
    EXPECT_TRUE(edit->actions()[0]->isEnabled());
    edit->hide();
    QMenu* remove = Popup(Popup(NLX_MENU_OVERLAY_MIXED), 4);
    Open(*remove);
    EXPECT_EQ(Ids(*remove), (std::vector<int>{33459}));
    EXPECT_FALSE(remove->actions()[0]->isEnabled()) << "<No Fonts>";
    remove->hide();
}

TEST_F(VideoDialogMenusTest, WithTwentyFontsNewIsDisabledInBothFontPopups) {
    AddFonts(19);
    EXPECT_TRUE(Update(32917).enabled.value_or(false));
    AddFonts(1);
    Select({0});
    QMenu* edit = Popup(Popup(NLX_MENU_OVERLAY_MIXED), 3);
    QMenu* font = Popup(Popup(NLX_MENU_OVERLAY_TEXT), 5);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(font, nullptr);
    for (QMenu* popup : {edit, font}) {
        Open(*popup);
        const QList<QAction*> items = popup->actions();
        ASSERT_GT(items.size(), 20);
        EXPECT_EQ(ui::MenuItemId(*items[19]), ui::MenuItemId(*items[0]) + 19);
        EXPECT_EQ(ui::MenuItemId(*items.back()), 32917);
        EXPECT_FALSE(items.back()->isEnabled());
        popup->hide();
    }
    // The selection's font is checked in the Font popup.
    EXPECT_TRUE(font->actions()[0]->isChecked());
    EXPECT_FALSE(font->actions()[1]->isChecked());
}

TEST_F(VideoDialogMenusTest, TheFontDialogMakesAndEditsTheGroupsFonts) {
    nlx_test::ScriptedFontDialogs dialogs;
    AddFonts(1);
    Select({2});
    dialogs.Choose(NLX_SystemFont{L"DejaVu Serif", -20, true, true});
    Command(32917);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_FALSE(dialogs.Shown()[0].hasFont);
    ASSERT_EQ(scene->GetFontCount(), 2);
    const NLX_Font& made = *group->GetFonts()[1];
    EXPECT_EQ(made.GetFaceName(), L"DejaVu Serif");
    EXPECT_EQ(made.GetPointSize(), -20);
    EXPECT_TRUE(made.IsBold());
    EXPECT_TRUE(made.IsItalic());
    int32_t used = -1;
    ASSERT_EQ(scene->GetSelectedElementsFontIndex(used), NLX_STATUS_OK);
    EXPECT_EQ(used, 1) << "the selection takes the new font";

    // An Edit Fonts item starts from the font and replaces it; a cancel
    // changes nothing.
    dialogs.Choose(NLX_SystemFont{kFace, -14, false, true});
    Command(32918 + 1);
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_TRUE(dialogs.Shown()[1].hasFont);
    EXPECT_EQ(dialogs.Shown()[1].font.face, L"DejaVu Serif");
    EXPECT_EQ(dialogs.Shown()[1].font.height, -20);
    EXPECT_TRUE(dialogs.Shown()[1].font.bold);
    EXPECT_EQ(group->GetFonts()[1]->GetFaceName(), kFace);
    EXPECT_FALSE(group->GetFonts()[1]->IsBold());
    dialogs.Choose(std::nullopt);
    Command(32917);
    EXPECT_EQ(scene->GetFontCount(), 2);

    // Spacing: the number prompt on the selection's font.
    nlx_test::RunModal([&] { Command(33723); }, {[](QWidget& modal) {
                           auto& dialog = dynamic_cast<ui::Dialog&>(modal);
                           EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Font Spacing"));
                           EXPECT_EQ(nlx_test::ReadText(dialog, NLX_EnterTextDialog::kText), L"0");
                           dialog.SetControlText(NLX_EnterTextDialog::kText, L"");
                           nlx_test::TypeInto(dialog, NLX_EnterTextDialog::kText,
                                              QStringLiteral("7"));
                           nlx_test::ClickControl(dialog, NLX_IDOK);
                       }});
    EXPECT_EQ(group->GetFonts()[1]->GetCharSpacing(), 7);
    EXPECT_EQ(group->GetFonts()[0]->GetCharSpacing(), 0);
}

TEST_F(VideoDialogMenusTest, FontCommandsNeedEditModeAndSpacingASelection) {
    AddFonts(1);
    scene->ClearSelection();
    EXPECT_FALSE(Update(33723).enabled.value_or(true));
    Select({0});
    EXPECT_TRUE(Update(33723).enabled.value_or(false));
    ASSERT_EQ(model->SetSceneEditMode(device, false), NLX_STATUS_OK);
    for (int id : {32917, 32918, 32939, 33459, 33723})
        EXPECT_FALSE(Update(id).enabled.value_or(true)) << id;
    for (int id : {33270, 33271}) EXPECT_TRUE(Update(id).enabled.value_or(false)) << id;
}

TEST_F(VideoDialogMenusTest, TheAppendDynamicTextButtonDropsItsPopupUnderTheButton) {
    NLX_ModelViewDialogToolBar* bar = panel->GetToolBar();
    ASSERT_NE(bar, nullptr);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(bar->Button(33271)));
    ASSERT_NE(button, nullptr);
    QPoint shownAt;
    std::vector<int> ids;
    OnNextPopup([&](QMenu& popup) {
        shownAt = popup.pos();
        ids = Ids(popup);
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !ids.empty(); }));
    EXPECT_EQ(ids.size(), 16u);
    EXPECT_EQ(ids.front(), 33334);
    EXPECT_EQ(ids.back(), 33291);
    EXPECT_EQ(shownAt, bar->mapToGlobal(button->geometry().bottomLeft()));
}

TEST_F(VideoDialogMenusTest, ARightClickOnAPictureLabelOpensTheRegisteredPicturePopup) {
    auto* services = dynamic_cast<ui::QtUIServices*>(NLX_GetUIServices());
    ASSERT_NE(services, nullptr);
    services->SetMenu(NLX_MENU_OVERLAY, NLX_GetVideoMenu());
    NLX_Bitmap picture;
    ASSERT_EQ(picture.Create(64, 48, NLX_PF_ARGB_8888, 0, nullptr, nullptr), 0);
    NLX_VideoSceneElementOverlay* element = nullptr;
    ASSERT_EQ(scene->AddBitmapOverlay(picture, L"logo", element), NLX_STATUS_OK);
    element->SetArea({3000, 2000, 6000, 4000});
    Command(D::kShowAllLabels);
    scene->ClearSelection();
    ASSERT_EQ(scene->SelectElement(element, true), NLX_STATUS_OK);
    const auto& elements = scene->GetOverlayElements();
    const int32_t index = static_cast<int32_t>(elements.size()) - 1;
    ASSERT_EQ(elements.back().get(), element);

    ui::VideoHostWidget& widget = panel->GetVideoWindow().GetWidget();
    std::optional<QPoint> on;
    for (int y = 2; y < widget.height() && !on; y += 3)
        for (int x = 2; x < widget.width() && !on; x += 3)
            if (scene->HitTest(x, y, false) == index)
                on = QPoint(x, y);
    ASSERT_TRUE(on) << "the label lies in the window";
    std::vector<int> ids;
    QString images;
    bool removeEnabled = false;
    size_t selected = 0;
    OnNextPopup([&](QMenu& popup) {
        ids = Ids(popup);
        selected = scene->GetSelection().size();
        if (QMenu* sub = popup.actions().size() > 2 ? popup.actions()[2]->menu() : nullptr)
            images = sub->title();
        // Its Delete, clicked.
        for (QAction* action : popup.actions())
            if (ui::MenuItemId(*action) == 32842 && action->isEnabled()) {
                removeEnabled = true;
                QTest::mouseClick(&popup, Qt::LeftButton, {},
                                  popup.actionGeometry(action).center());
                break;
            }
    });
    QTest::mouseClick(&widget, Qt::RightButton, {}, *on);
    QContextMenuEvent event(QContextMenuEvent::Mouse, *on, widget.mapToGlobal(*on));
    QApplication::sendEvent(&widget, &event);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !ids.empty(); }));
    EXPECT_EQ(ids, (std::vector<int>{33310, 0, 0, 33347, 32964, 0, 0, 0, 32842, 0, 32838}));
    EXPECT_EQ(images, QStringLiteral("&Images"));
    EXPECT_EQ(selected, 1u);
    EXPECT_TRUE(removeEnabled);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return scene->GetOverlayElements().size() == 4u; }));
    for (const auto& left : scene->GetOverlayElements()) EXPECT_NE(left.get(), element);
}

TEST_F(VideoDialogMenusTest, HoveringAColourPutsItsPromptInTheMainFrame) {
    ui::Frame frame;
    frame.show();
    NLX_MenuMnemonicForwarder::Instance().SetFrame(&frame);
    Select({0});
    QMenu* colours = Popup(Popup(NLX_MENU_OVERLAY_TEXT), 3);
    Open(*colours);
    QAction* red = colours->actions()[3];
    ASSERT_EQ(red->data().toInt(), 4);
    ASSERT_TRUE(red->isEnabled());
    colours->setActiveAction(red);
    EXPECT_TRUE(nlx_test::PumpUntil([&] {
        return frame.PromptPane()->text() == QStringLiteral("Set the background color to Red");
    })) << frame.PromptPane()->text().toStdString();
    colours->hide();
    NLX_MenuMnemonicForwarder::Instance().SetFrame(nullptr);
}

TEST_F(VideoDialogMenusTest, ThePromptsOfTheListedItems) {
    const struct {
        int id;
        const wchar_t* prompt;  // null: the string table's
    } cases[] = {
        {32846, L"Set the text color to Blue"},
        {32884 + 16, L"Set the background color to Transparent"},
        {33200 + 15, L"Set the border color to Black"},
        {32863, nullptr},
        {32918, L"Edit font attributes"},
        {32918 + 5, L"Edit font attributes"},
        {33459 + 7, L"Delete this font"},
        {32939 + 2, L"Set the selected object(s) to use this font"},
        {33229 + 31, L"Set the selected object(s) to display this bitmap"},
        {33352 + 3, L"Display the full screen video window on the selected monitor."},
        {33382 + 4, L"Display the selected video stream"},
        {33502 + 19, L"Display the selected unicast video stream"},
        {33584 + 100, L"Show overlay labels for the selected stream"},
        {33270, nullptr},
    };
    NLX_ModelViewDialog& base = *panel;
    for (const auto& c : cases) {
        std::wstring text;
        EXPECT_EQ(base.GetCommandPrompt(c.id, text), c.prompt != nullptr) << c.id;
        if (c.prompt != nullptr) {
            EXPECT_EQ(text, c.prompt) << c.id;
        }
    }
}

}  // namespace
