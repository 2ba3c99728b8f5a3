// The small prompts as the user sees them: OK enabled and default only for
// a valid entry, and what comes back.

#include <gtest/gtest.h>

#include <QPushButton>
#include <string>

#include "core/UIServices.h"
#include "quendrel/shell/EnterResolutionDialog.h"
#include "quendrel/shell/EnterSerialNumberDialog.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

ui::Dialog& AsDialog(QWidget& modal) {
    return dynamic_cast<ui::Dialog&>(modal);
}

// Replaces the edit's text as the user types it.
void Retype(ui::Dialog& dialog, int id, const QString& text) {
    dialog.SetControlText(id, L"");
    nlx_test::TypeInto(dialog, id, text);
}

TEST(PromptsTest, TheNumberPromptAcceptsOnlyNumbersInItsRange) {
    NLX_NumberRange range{5, 50, 7};
    bool asked = false;
    nlx_test::RunModal(
        [&] { asked = NLX_AskNumber(0, 0, range, L""); }, {[](QWidget& modal) {
            ui::Dialog& dialog = AsDialog(modal);
            EXPECT_EQ(nlx_test::ReadText(dialog, NLX_EnterTextDialog::kText), L"7");
            const struct {
                const char* text;
                bool valid;
            } cases[] = {{"4", false}, {"51", false}, {"", false},
                         {"x", false}, {"5", true},   {"50", true}};
            for (const auto& c : cases) {
                Retype(dialog, NLX_EnterTextDialog::kText, c.text);
                EXPECT_EQ(dialog.IsControlEnabled(NLX_IDOK), c.valid) << c.text;
                EXPECT_EQ(dialog.GetDefaultButton(), c.valid ? NLX_IDOK : NLX_IDCANCEL) << c.text;
            }
            nlx_test::ClickControl(dialog, NLX_IDOK);
        }});
    EXPECT_TRUE(asked);
    EXPECT_EQ(range.value, 50);
    EXPECT_EQ(range.minimum, 5);
    EXPECT_EQ(range.maximum, 50);
}

TEST(PromptsTest, TheTextPromptShowsCaptionAndPromptAndNeedsText) {
    std::wstring text = L"old";
    bool asked = true;
    nlx_test::RunModal(
        [&] { asked = NLX_AskTextWithPrompt(L"Rename", L"New name:", text); }, {[](QWidget& modal) {
            ui::Dialog& dialog = AsDialog(modal);
            EXPECT_EQ(dialog.windowTitle(), "Rename");
            EXPECT_EQ(nlx_test::ReadText(dialog, NLX_EnterTextDialog::kPrompt), L"New name:");
            EXPECT_TRUE(dialog.IsControlEnabled(NLX_IDOK));
            Retype(dialog, NLX_EnterTextDialog::kText, "");
            EXPECT_FALSE(dialog.IsControlEnabled(NLX_IDOK));
            EXPECT_EQ(dialog.GetDefaultButton(), NLX_IDCANCEL);
            Retype(dialog, NLX_EnterTextDialog::kText, "Mast 5");
            nlx_test::ClickControl(dialog, NLX_IDCANCEL);
        }});
    EXPECT_FALSE(asked);
    EXPECT_EQ(text, L"old");
    nlx_test::RunModal([&] { asked = NLX_AskTextWithPrompt(L"Rename", L"New name:", text); },
                       {[](QWidget& modal) {
                           ui::Dialog& dialog = AsDialog(modal);
                           Retype(dialog, NLX_EnterTextDialog::kText, "Mast 5");
                           nlx_test::ClickControl(dialog, NLX_IDOK);
                       }});
    EXPECT_TRUE(asked);
    EXPECT_EQ(text, L"Mast 5");
}

TEST(PromptsTest, TheSerialNumberIsModelAndBatchWithTwoDigitsEach) {
    const struct {
        int modelIndex;
        const char* batch;
        const wchar_t* serial;
    } cases[] = {{11, "5", L"12-05"}, {15, "123", L"40-123"}, {2, "7", L"03-07"}};
    for (const auto& c : cases) {
        std::wstring serial;
        bool asked = false;
        nlx_test::RunModal([&] { asked = NLX_AskSerialNumber(serial); }, {[&](QWidget& modal) {
                               ui::Dialog& dialog = AsDialog(modal);
                               EXPECT_FALSE(dialog.IsControlEnabled(NLX_IDOK));
                               nlx_test::SelectItem(dialog, NLX_EnterSerialNumberDialog::kModel,
                                                    c.modelIndex);
                               Retype(dialog, NLX_EnterSerialNumberDialog::kBatch, "0");
                               EXPECT_FALSE(dialog.IsControlEnabled(NLX_IDOK));
                               EXPECT_EQ(dialog.GetDefaultButton(), NLX_IDCANCEL);
                               Retype(dialog, NLX_EnterSerialNumberDialog::kBatch, c.batch);
                               EXPECT_TRUE(dialog.IsControlEnabled(NLX_IDOK));
                               EXPECT_EQ(dialog.GetDefaultButton(), NLX_IDOK);
                               nlx_test::ClickControl(dialog, NLX_IDOK);
                           }});
        EXPECT_TRUE(asked);
        EXPECT_EQ(serial, c.serial);
    }
}

TEST(PromptsTest, TheResolutionReadsTheNumbersTheEditsStartWith) {
    NLX_EnterResolutionDialog dialog;
    dialog.width = 640;
    dialog.height = 480;
    const int result = nlx_test::RunModal(
        dialog, {[](QWidget& modal) {
            ui::Dialog& shown = AsDialog(modal);
            EXPECT_EQ(nlx_test::ReadText(shown, NLX_EnterResolutionDialog::kWidth), L"640");
            Retype(shown, NLX_EnterResolutionDialog::kHeight, "px");
            EXPECT_FALSE(shown.IsControlEnabled(NLX_IDOK));
            Retype(shown, NLX_EnterResolutionDialog::kWidth, "800");
            Retype(shown, NLX_EnterResolutionDialog::kHeight, "600px");
            EXPECT_TRUE(shown.IsControlEnabled(NLX_IDOK));
            nlx_test::ClickControl(shown, NLX_IDOK);
        }});
    EXPECT_EQ(result, NLX_IDOK);
    EXPECT_EQ(dialog.width, 800);
    EXPECT_EQ(dialog.height, 600);
}

}  // namespace
