// The Qt form of the font dialog: it starts from the given font and gives
// back the choice in the framework's terms.

#include "platform/ui/FontDialogs.h"

#include <gtest/gtest.h>

#include <QFontDialog>
#include <QFontInfo>

#include "support/gui/RunModal.h"

namespace {

// The request is both input and output: Run reads the start font from it and writes the choice
// back. The step given to RunModal plays the user while Run blocks.
TEST(FontDialogsTest, TheDialogStartsFromTheFontAndGivesBackTheChoice) {
    ui::QtFontDialogs dialogs;
    ui::FontDialogRequest request;
    request.hasFont = true;
    // A negative height is a size in pixels, here 13. The flags after it are bold and italic.
    request.font = {L"DejaVu Serif", -13, true, false};
    bool chosen = false;
    nlx_test::RunModal([&] { chosen = dialogs.Run(request); }, {[](QWidget& modal) {
                           // Casting to a reference throws if the modal window is some other
                           // dialog, so the test cannot go on with the wrong one.
                           auto& dialog = dynamic_cast<QFontDialog&>(modal);
                           const QFont start = dialog.currentFont();
                           EXPECT_EQ(start.family(), QStringLiteral("DejaVu Serif"));
                           // QFontInfo tells the size of the font really in use, which can differ
                           // slightly from the one asked for.
                           EXPECT_NEAR(QFontInfo(start).pixelSize(), 13, 1);
                           EXPECT_TRUE(start.bold());
                           QFont changed(start.family());
                           changed.setPixelSize(13);
                           changed.setBold(true);
                           changed.setItalic(true);
                           dialog.setCurrentFont(changed);
                           dialog.accept();
                       }});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(request.font.face, L"DejaVu Serif");
    EXPECT_LT(request.font.height, 0) << "pixels";
    EXPECT_NEAR(-request.font.height, 13, 1);
    EXPECT_TRUE(request.font.bold);
    EXPECT_TRUE(request.font.italic);

    // Cancel keeps the request as it was.
    const NLX_SystemFont before = request.font;
    // chosen is still true from the first run, so false afterwards must come from this call.
    nlx_test::RunModal([&] { chosen = dialogs.Run(request); },
                       {[](QWidget& modal) { dynamic_cast<QFontDialog&>(modal).reject(); }});
    EXPECT_FALSE(chosen);
    EXPECT_EQ(request.font.face, before.face);
    EXPECT_EQ(request.font.height, before.height);
}

TEST(FontDialogsTest, AStandInTakesThePlaceOfTheQtForm) {
    class StandIn : public ui::FontDialogs {
      public:
        bool Run(ui::FontDialogRequest&) override { return true; }
    } standIn;
    ui::FontDialogs* previous = ui::SetFontDialogs(&standIn);
    EXPECT_EQ(&ui::GetFontDialogs(), &standIn);
    ui::SetFontDialogs(previous);
    EXPECT_NE(dynamic_cast<ui::QtFontDialogs*>(&ui::GetFontDialogs()), nullptr);
}

}  // namespace
