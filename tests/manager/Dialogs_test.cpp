// The add-device and install-options dialogs, run modally offscreen: the
// address text with a pasted list, and the install settings, stored on OK
// only.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <sstream>
#include <string>

#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "manager/AddDeviceDialog.h"
#include "manager/InstallOptionsDialog.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

ui::Window& AsWindow(QWidget& modal) {
    return dynamic_cast<ui::Window&>(modal);
}

TEST(AddDeviceDialog, OkKeepsTheTextWithAPastedListBlankSeparatedAndCancelKeepsNothing) {
    NLX_AddDeviceDialog typed;
    EXPECT_EQ(nlx_test::RunModal(typed, {[](QWidget& modal) {
                                     ASSERT_TRUE(nlx_test::TypeInto(
                                         AsWindow(modal), NLX_AddDeviceDialog::kAddress,
                                         QStringLiteral("127.0.0.21, 127.0.0.22")));
                                     ASSERT_TRUE(nlx_test::ClickControl(AsWindow(modal), NLX_IDOK));
                                 }}),
              NLX_IDOK);
    EXPECT_EQ(typed.addressText, L"127.0.0.21, 127.0.0.22");

    QApplication::clipboard()->setText(QStringLiteral("127.0.0.21, 127.0.0.22\r\n127.0.0.23"));
    NLX_AddDeviceDialog pasted;
    EXPECT_EQ(nlx_test::RunModal(pasted, {[](QWidget& modal) {
                                     QWidget* edit =
                                         AsWindow(modal).GetControl(NLX_AddDeviceDialog::kAddress);
                                     ASSERT_NE(edit, nullptr);
                                     edit->setFocus();
                                     QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                                     ASSERT_TRUE(nlx_test::ClickControl(AsWindow(modal), NLX_IDOK));
                                 }}),
              NLX_IDOK);
    EXPECT_EQ(pasted.addressText, L"127.0.0.21, 127.0.0.22 127.0.0.23");

    NLX_AddDeviceDialog empty;
    EXPECT_EQ(nlx_test::RunModal(empty, {[](QWidget& modal) {
                                     ASSERT_TRUE(nlx_test::ClickControl(AsWindow(modal), NLX_IDOK));
                                 }}),
              NLX_IDOK);
    EXPECT_EQ(empty.addressText, L"");

    NLX_AddDeviceDialog cancelled;
    EXPECT_EQ(nlx_test::RunModal(
                  cancelled, {[](QWidget& modal) {
                      ASSERT_TRUE(nlx_test::TypeInto(AsWindow(modal), NLX_AddDeviceDialog::kAddress,
                                                     QStringLiteral("127.0.0.21")));
                      ASSERT_TRUE(nlx_test::ClickControl(AsWindow(modal), NLX_IDCANCEL));
                  }}),
              NLX_IDCANCEL);
    EXPECT_EQ(cancelled.addressText, L"");
}

class InstallOptionsDialogTest : public ::testing::Test {
  protected:
    InstallOptionsDialogTest() : profile(L"KVX", L"Vostrane", config.Path()), settings(&profile) {
        NLX_SettingsQuendrel::SetInstance(&settings);
    }
    ~InstallOptionsDialogTest() override { NLX_SettingsQuendrel::SetInstance(nullptr); }

    // Ticks the first box, then presses the button.
    int TickFirstAndPress(int button) {
        NLX_InstallOptionsDialog dialog;
        return nlx_test::RunModal(dialog, {[&](QWidget& modal) {
                                      ui::Window& window = AsWindow(modal);
                                      ASSERT_TRUE(nlx_test::ClickControl(
                                          window, NLX_InstallOptionsDialog::kAutoMainboard));
                                      ASSERT_TRUE(nlx_test::ClickControl(window, button));
                                  }});
    }
    // The stored values, as a new start reads them.
    std::pair<int32_t, int32_t> Stored() {
        NLX_SettingsProfile again(L"KVX", L"Vostrane", config.Path());
        EXPECT_EQ(again.Open(), NLX_STATUS_OK);
        NLX_SettingsQuendrel read(&again);
        EXPECT_EQ(read.Load(), NLX_STATUS_OK);
        return {read.installAutoMainboard.value, read.installAutoAllFiles.value};
    }

    nlx_test::TempFolder config;
    NLX_SettingsProfile profile;
    NLX_SettingsQuendrel settings;
};

TEST_F(InstallOptionsDialogTest, CancelLeavesTheSettingsAsTheyWereAndOkStoresTheBoxes) {
    settings.installAutoAllFiles.value = 1;
    ASSERT_EQ(settings.Save(), NLX_STATUS_OK);
    EXPECT_EQ(TickFirstAndPress(NLX_IDCANCEL), NLX_IDCANCEL);
    EXPECT_EQ(settings.installAutoMainboard.value, 0);
    ASSERT_EQ(settings.Save(), NLX_STATUS_OK);
    EXPECT_EQ(Stored(), (std::pair<int32_t, int32_t>{0, 1}));

    // the boxes show the settings: the second stays ticked
    EXPECT_EQ(TickFirstAndPress(NLX_IDOK), NLX_IDOK);
    EXPECT_EQ(settings.installAutoMainboard.value, 1);
    EXPECT_EQ(settings.installAutoAllFiles.value, 1);
    ASSERT_EQ(settings.Save(), NLX_STATUS_OK);
    EXPECT_EQ(Stored(), (std::pair<int32_t, int32_t>{1, 1}));
}

}  // namespace
