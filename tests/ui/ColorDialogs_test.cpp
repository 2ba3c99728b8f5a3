// The Qt form of the colour chooser: it starts from the given colour and
// gives back the chosen red, green and blue; Cancel keeps the colour.

#include "platform/ui/ColorDialogs.h"

#include <gtest/gtest.h>

#include <QColorDialog>

#include "support/gui/RunModal.h"

namespace {

TEST(ColorDialogsTest, TheQtFormStartsFromTheColourAndGivesBackTheChoice) {
    ui::QtColorDialogs dialogs;
    uint32_t color = 0x563412;
    bool chosen = false;
    nlx_test::RunModal([&] { chosen = dialogs.Run(color); }, {[](QWidget& modal) {
                           auto* dialog = qobject_cast<QColorDialog*>(&modal);
                           ASSERT_NE(dialog, nullptr);
                           EXPECT_EQ(dialog->currentColor(), QColor(0x12, 0x34, 0x56));
                           dialog->setCurrentColor(QColor(200, 100, 50));
                           dialog->accept();
                       }});
    EXPECT_TRUE(chosen);
    EXPECT_EQ(color, 0x3264C8u);

    nlx_test::RunModal([&] { chosen = dialogs.Run(color); },
                       {[](QWidget& modal) { static_cast<QDialog&>(modal).reject(); }});
    EXPECT_FALSE(chosen);
    EXPECT_EQ(color, 0x3264C8u);
}

}  // namespace
