#include "support/gui/RunModal.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "core/UIServices.h"
#include "platform/ui/Dialog.h"
#include "support/gui/GuiTest.h"

namespace {

constexpr int kOpen = 1001;

const ui::ControlTemplate kControls[] = {
    {kOpen, ui::ControlKind::PushButton, L"Open", 0, 0, 0},
    {NLX_IDOK, ui::ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 1},
    {NLX_IDCANCEL, ui::ControlKind::PushButton, L"Cancel", 0, 0, 1},
};

// A dialog whose Open button runs a second one modally, as an editor does.
class OpeningDialog : public ui::Dialog {
  public:
    explicit OpeningDialog(const wchar_t* caption) : ui::Dialog({caption, kControls}) {}
    ui::Dialog inner{{L"Inner", kControls}, this};
    int innerResult = -1;

  protected:
    bool OnCommand(int id, int code) override {
        if (id != kOpen || code != ui::code::kClicked)
            return false;
        innerResult = inner.DoModal();
        return true;
    }
};

// Records which widget each step list ran in and whether it was the active
// modal one then.
nlx_test::ModalSteps Note(std::vector<std::string>& log, const char* name, int click) {
    return [&log, name, click](QWidget& modal) {
        log.push_back(std::string(name) +
                      (QApplication::activeModalWidget() == &modal ? ":active" : ":not active"));
        nlx_test::ClickControl(static_cast<ui::Window&>(modal), click);
    };
}

// The number of test failures the run reports, kept from the test itself.
int CountFailures(const std::function<void()>& run) {
    testing::TestPartResultArray failures;
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    run();
    return failures.size();
}

TEST(RunModal, EachDialogThatShowsGetsTheNextStepList) {
    OpeningDialog dialog(L"Outer");
    std::vector<std::string> log;
    auto outer = [&log](QWidget& modal) {
        log.push_back("outer");
        nlx_test::ClickControl(static_cast<ui::Window&>(modal), kOpen);
        nlx_test::ClickControl(static_cast<ui::Window&>(modal), NLX_IDOK);
    };
    EXPECT_EQ(nlx_test::RunModal(dialog, {outer, Note(log, "inner", NLX_IDOK)}), NLX_IDOK);
    EXPECT_EQ(dialog.innerResult, NLX_IDOK);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner:active"}));

    // The same through an action that opens the dialog, run a second time.
    log.clear();
    nlx_test::RunModal([&] { dialog.DoModal(); }, {Note(log, "again", NLX_IDCANCEL)});
    EXPECT_EQ(log, (std::vector<std::string>{"again:active"}));
}

TEST(RunModal, ADialogWithoutStepsOrOneLeftOpenIsCancelledAndFails) {
    struct Case {
        const char* what;
        std::vector<nlx_test::ModalSteps> steps;
        int outerResult;
        int innerResult;
    };
    auto openThenOk = [](QWidget& modal) {
        nlx_test::ClickControl(static_cast<ui::Window&>(modal), kOpen);
        nlx_test::ClickControl(static_cast<ui::Window&>(modal), NLX_IDOK);
    };
    const Case cases[] = {
        {"no list left for the inner dialog", {openThenOk}, NLX_IDOK, NLX_IDCANCEL},
        {"steps that leave it open", {[](QWidget&) {}}, NLX_IDCANCEL, -1},
        {"a list for a dialog that never shows",
         {[](QWidget& modal) { nlx_test::ClickControl(static_cast<ui::Window&>(modal), NLX_IDOK); },
          [](QWidget&) {}},
         NLX_IDOK,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpeningDialog dialog(L"Outer");
        int result = 0;
        EXPECT_EQ(CountFailures([&] { result = nlx_test::RunModal(dialog, c.steps, 300); }), 1);
        EXPECT_EQ(result, c.outerResult);
        EXPECT_EQ(dialog.innerResult, c.innerResult);
        EXPECT_FALSE(dialog.isVisible());
    }
}

}  // namespace
