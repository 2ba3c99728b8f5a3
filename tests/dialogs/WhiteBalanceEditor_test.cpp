/*
 * Drives the white balance dialog through its controls and checks the mode list, which gain fields
 * are enabled and what the parameters hold after OK. A test sets its starting values in the
 * fixture's parameters, opens the dialog on a camera whose model decides the modes offered, and
 * changes the mode or types gains. Where a result is stored, OK comes first and the parameters are
 * read back after it. The last test runs a dialog of its own modally, so that a refused OK can be
 * told from an accepted one.
 */
#include <QLineEdit>
#include <string>

#include "EditorTest.h"
#include "quendrel/dialogs/tasks/EditWhiteBalanceDialog.h"
#include "support/gui/RunModal.h"

namespace {

using WhiteBalance = NLX_EditWhiteBalanceDialog;

class WhiteBalanceEditorTest : public nlx_test::EditorTest {
  protected:
    // Model 7 offers Auto, Sodium Vapor and Manual; only Manual takes gains.
    void OpenBalance(int32_t model = 7) {
        camera = Camera(model);
        // The parameters are handed over before the dialog opens, so a test sets its starting mode
        // and gains before it calls OpenBalance.
        editor.SetParams(camera.get(), params);
        Open(editor);
    }
    void ExpectGains(bool red, bool blue) {
        for (int id : {WhiteBalance::kRedLabel, WhiteBalance::kRedGain, WhiteBalance::kRedRange})
            EXPECT_EQ(editor.IsControlEnabled(id), red) << id;
        for (int id : {WhiteBalance::kBlueLabel, WhiteBalance::kBlueGain, WhiteBalance::kBlueRange})
            EXPECT_EQ(editor.IsControlEnabled(id), blue) << id;
    }
    void TypeGain(ui::Window& window, int id, const QString& text) {
        // Clearing first keeps the new text from joining the old: with 10 in the field, typing 300
        // has to leave 300.
        window.Control<QLineEdit>(id)->clear();
        ASSERT_TRUE(nlx_test::TypeInto(window, id, text));
    }

    std::unique_ptr<NLX_Camera> camera;
    NLX_stWhiteBalanceParams params;
    WhiteBalance editor;
};

TEST_F(WhiteBalanceEditorTest, GainsFollowTheModeAndAreStoredAsTyped) {
    params.redGain = 10;
    params.blueGain = 20;
    OpenBalance();
    NLX_ComboBoxEnum* modes = List(editor, WhiteBalance::kMode);
    ASSERT_EQ(modes->GetCount(), 3);
    EXPECT_EQ(modes->GetItemText(0), L"Auto");
    EXPECT_EQ(modes->GetItemText(1), L"Auto (Sodium Vapor Lighting)");
    EXPECT_EQ(modes->GetItemText(2), L"Manual");
    EXPECT_EQ(Selected(editor, WhiteBalance::kMode), L"Auto");
    // The stored gain is shown even while Auto keeps its field disabled.
    EXPECT_EQ(nlx_test::ReadText(editor, WhiteBalance::kRedGain), L"10");
    ExpectGains(false, false);

    Choose(editor, WhiteBalance::kMode, L"Manual");
    ExpectGains(true, true);
    TypeGain(editor, WhiteBalance::kRedGain, QStringLiteral("300"));
    TypeGain(editor, WhiteBalance::kBlueGain, QStringLiteral("7"));
    Choose(editor, WhiteBalance::kMode, L"Auto");
    ExpectGains(false, false);
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    editor.GetParams(params);
    // The fields are mode, red and blue. Auto is stored as 7, and the typed 300 and 7 survive
    // although the gains were disabled again when OK was clicked.
    EXPECT_EQ(params, (NLX_stWhiteBalanceParams{7, 300, 7}));
}

TEST_F(WhiteBalanceEditorTest, AModeTheModelLacksShowsUnknownWithoutGains) {
    // Mode 15 is none of the three that model 7 offers.
    params.mode = 15;
    OpenBalance();
    NLX_ComboBoxEnum* modes = List(editor, WhiteBalance::kMode);
    EXPECT_EQ(Selected(editor, WhiteBalance::kMode), L"Unknown");
    EXPECT_EQ(modes->GetCurSel(), 0);
    EXPECT_EQ(modes->GetItemData(0), 0);
    ExpectGains(false, false);
    Choose(editor, WhiteBalance::kMode, L"Manual");
    // Three entries are left once a real mode is chosen, so Unknown, which stood at index 0, is
    // gone from the list.
    EXPECT_EQ(modes->GetCount(), 3);
    ExpectGains(true, true);
}

TEST_F(WhiteBalanceEditorTest, WithoutModesOnlyUnknownShowsAndItsValueIsStored) {
    params.mode = 7;
    OpenBalance(12);
    EXPECT_EQ(List(editor, WhiteBalance::kMode)->GetCount(), 1);
    ExpectGains(false, false);
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    editor.GetParams(params);
    // The 7 passed in is not kept: with Unknown as the one entry, OK stores 0.
    EXPECT_EQ(params.mode, 0);
}

// Text that is no number is refused: OK leaves the dialog open with the
// field's text selected, and a number then closes it.
TEST_F(WhiteBalanceEditorTest, LettersInAGainKeepTheDialogOpen) {
    camera = Camera(7);
    WhiteBalance modal;
    params.mode = 1;
    modal.SetParams(camera.get(), params);
    bool refused = false;
    const int result = nlx_test::RunModal(
        modal, {[&](QWidget& dialog) {
            auto& window = static_cast<ui::Window&>(dialog);
            TypeGain(window, WhiteBalance::kBlueGain, QStringLiteral("abc"));
            nlx_test::ClickControl(window, NLX_IDOK);
            auto* blue = window.Control<QLineEdit>(WhiteBalance::kBlueGain);
            // Read between the two OK clicks, since the second one closes the dialog.
            refused = dialog.isVisible() && window.FocusedControl() == WhiteBalance::kBlueGain &&
                      blue->selectedText() == QStringLiteral("abc");
            TypeGain(window, WhiteBalance::kBlueGain, QStringLiteral("12"));
            nlx_test::ClickControl(window, NLX_IDOK);
        }});
    EXPECT_TRUE(refused);
    EXPECT_EQ(result, NLX_IDOK);
    modal.GetParams(params);
    EXPECT_EQ(params, (NLX_stWhiteBalanceParams{1, 0, 12}));
}

}  // namespace
