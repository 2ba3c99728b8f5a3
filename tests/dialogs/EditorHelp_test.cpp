/*
 * Checks that F1 in each of thirteen task and action editors asks for that editor's own help page,
 * and that its window has the expected caption. A table pairs a factory with page and caption, and
 * one loop makes each editor, opens it as a panel on the fixture's host window and sends it the
 * key. A substitute help handler collects the requested page names, and the previous handler is
 * put back after the loop.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorTest.h"
#include "quendrel/dialogs/tasks/ConfigureTasksDialog.h"
#include "quendrel/dialogs/tasks/EditActionListDialog.h"
#include "quendrel/dialogs/tasks/EditExposureDialog.h"
#include "quendrel/dialogs/tasks/EditIdleConditionDialog.h"
#include "quendrel/dialogs/tasks/EditScheduleDialog.h"
#include "quendrel/dialogs/tasks/EditTriggersDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorDisplayDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorEncoderDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorParamsDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorSourceDialog.h"
#include "quendrel/dialogs/tasks/EditWhiteBalanceDialog.h"
#include "quendrel/panels/EditorHelp.h"

namespace {

class EditorHelpTest : public nlx_test::EditorTest {};

TEST_F(EditorHelpTest, F1OpensEachEditorsOwnPage) {
    const struct {
        // A factory instead of a finished dialog, because the editors are of different classes and
        // each is to be built only when its turn comes. It also ends with its turn, when the
        // loop's pointer goes out of scope.
        std::function<std::unique_ptr<ui::Dialog>()> make;
        const wchar_t* page;
        const wchar_t* caption;
    } editors[] = {
        {[] { return std::make_unique<NLX_EditVideoProcessorParamsDialog>(); },
         L"dialog_actionsetvpp.htm", L"Edit Video Processor Action"},
        {[] { return std::make_unique<NLX_EditVideoProcessorSourceDialog>(); },
         L"dialog_actionsetvppsource.htm", L"Edit Video Source Parameters"},
        {[] { return std::make_unique<NLX_EditVideoProcessorEncoderDialog>(); },
         L"dialog_actionsetvppencoder.htm", L"Edit Video Encoder Parameters"},
        {[] { return std::make_unique<NLX_EditVideoProcessorDisplayDialog>(); },
         L"dialog_actionsetvppdisplay.htm", L"Edit Video Display Parameters"},
        {[] { return std::make_unique<NLX_EditExposureDialog>(); }, L"dialog_actionsetexposure.htm",
         L"Edit Exposure Control Action"},
        {[] { return std::make_unique<NLX_EditWhiteBalanceDialog>(); },
         L"dialog_actionsetwhitebalance.htm", L"Edit White Balance Action"},
        {[] { return std::make_unique<NLX_EditScheduleDialog>(); }, L"dialog_schedule.htm",
         L"Edit Schedule"},
        {[] { return std::make_unique<NLX_EditIdleConditionDialog>(); },
         L"dialog_taskconditions.htm", L"Task Conditions"},
        {[] { return std::make_unique<NLX_EditIdleTriggerDialog>(); }, L"dialog_triggeridle.htm",
         L"Edit Idle Trigger"},
        {[] { return std::make_unique<NLX_EditPresetTriggerDialog>(); },
         L"dialog_triggerpreset.htm", L"Edit Preset Trigger"},
        {[] { return std::make_unique<NLX_EditTriggersWnd>(); }, L"dialog_triggerset.htm",
         L"Edit Task Trigger Set"},
        {[] { return std::make_unique<NLX_EditActionListWnd>(); }, L"dialog_actionlist.htm",
         L"Edit Action List"},
        {[] { return std::make_unique<NLX_ConfigureTasksWnd>(); }, L"dialog_tasks.htm",
         L"Configure Scheduled Tasks"},
    };
    std::vector<std::wstring> pages;
    NLX_HelpTopicHandler previous =
        NLX_SetHelpTopicHandler([&pages](std::wstring_view page) { pages.emplace_back(page); });
    for (const auto& editor : editors) {
        std::unique_ptr<ui::Dialog> dialog = editor.make();
        // Running as a panel needs no modal loop, so the test itself can send the key and look at
        // the result right after.
        Open(*dialog);
        EXPECT_EQ(dialog->windowTitle().toStdWString(), editor.caption);
        QTest::keyClick(dialog.get(), Qt::Key_F1);
        // Has to stop the test, since back() on an empty vector is undefined. The page name in the
        // message tells which table row failed.
        ASSERT_FALSE(pages.empty()) << QString::fromWCharArray(editor.page).toStdString();
        EXPECT_EQ(pages.back(), editor.page);
        // Emptied for each editor, so that one which requests no page fails the check above
        // instead of being compared with its predecessor's page.
        pages.clear();
    }
    NLX_SetHelpTopicHandler(previous);
}

}  // namespace
