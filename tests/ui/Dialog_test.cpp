/*
 * Drives dialogs built from control tables with real Qt key and mouse events and checks what
 * reaches the dialog's handlers. A title and a table make a template; the dialog made from it is
 * either placed in a host widget with CreatePanel or run with DoModal. RecordingDialog writes
 * commands and notifications to a list that the panel tests compare with the expected messages.
 * DoModal blocks until the dialog ends, so the modal tests queue their input on a timer before
 * calling it. The later tables deal with placement: group boxes, runs of radio buttons, and static
 * texts with mnemonics.
 */
#include "platform/ui/Dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <tuple>
#include <vector>

#include "core/UIServices.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Statics.h"
#include "support/gui/GuiTest.h"

namespace {

using ui::ControlKind;
namespace style = ui::style;

constexpr int kApply = 1001;
constexpr int kPort = 1002;
constexpr int kProtocol = 1003;
constexpr int kEnabled = 1004;
constexpr int kLinks = 1005;

// The columns are id, kind, text, style, enclosing group and row. Entries with the same row number
// share a line, as Edit and DropList do in row 1. The order of the entries is also the tab order
// the first test expects, so moving a line changes that result.
const ui::ControlTemplate kControls[] = {
    {kApply, ControlKind::PushButton, L"Apply", 0, 0, 0},
    {kPort, ControlKind::Edit, L"", style::kNumber, 0, 1},
    {kProtocol, ControlKind::DropList, nullptr, 0, 0, 1},
    {kEnabled, ControlKind::CheckBox, L"Enabled", 0, 0, 2},
    {kLinks, ControlKind::LinkText, L"See <a>help</a> or the <a>log</a>.", 0, 0, 3},
    {NLX_IDOK, ControlKind::PushButton, L"OK", style::kDefault, 0, 4},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 4},
};
const ui::DialogTemplate kDialog{L"Link", kControls};

// One message the dialog got. command tells OnCommand from OnNotify, and link is the index of the
// clicked link, or -1 where there is none. The defaulted comparison lets a test compare whole
// lists at once.
struct Heard {
    bool command;
    int id;
    int code;
    int link;
    bool operator==(const Heard&) const = default;
};

class RecordingDialog : public ui::Dialog {
  public:
    using ui::Dialog::Dialog;
    std::vector<Heard> heard;
    // Exchanged with the check box as a number: 1 for checked, 0 for unchecked.
    int enabled = 1;

  protected:
    bool OnInitDialog() override {
        auto* protocols = Control<ui::ComboBox>(kProtocol);
        for (const wchar_t* name : {L"KVX", L"Pelco D", L"Cohu"}) protocols->AddString(name);
        // Index 0 exists only once the strings are in, so the selection comes after the loop.
        protocols->SetCurSel(0);
        return true;
    }
    // One line serves both directions: the box is set from enabled when the dialog opens, and
    // enabled is written back on OK.
    void DoDataExchange(ui::DataExchange& exchange) override { exchange.Check(kEnabled, enabled); }
    // Returning false leaves the command unanswered, so the dialog's own treatment of OK and
    // Cancel still applies; the modal tests depend on that.
    bool OnCommand(int id, int code) override {
        heard.push_back({true, id, code, -1});
        return false;
    }
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override {
        // The downcast is unchecked, so the code has to be tested before the record is read as a
        // LinkNotify.
        int link = code == ui::code::kClick ? static_cast<ui::LinkNotify&>(record).link : -1;
        heard.push_back({false, id, code, link});
        return 0;
    }
};

// A shown top-level window that holds the dialog as a panel.
class PanelTest : public testing::Test {
  protected:
    // Keyboard focus needs an active window, so the host is shown and activated before the panel
    // is created in it. Messages recorded during creation are dropped, and the tests start with an
    // empty list.
    void SetUp() override {
        host.resize(600, 400);
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        ASSERT_TRUE(dialog.CreatePanel(&host));
        dialog.heard.clear();
    }
    // What the control sent, focus changes left out.
    std::vector<Heard> HeardFrom(int id) const {
        std::vector<Heard> of;
        // The records keep their order of arrival, so the expected lists also fix the sequence of
        // the messages.
        for (const Heard& h : dialog.heard)
            if (h.id == id && h.code != ui::code::kEditSetFocus)
                of.push_back(h);
        return of;
    }
    // Members are destroyed in reverse order, so the dialog goes before its host. The other way
    // round, the host could delete as its child an object that is a member here.
    QWidget host;
    RecordingDialog dialog{kDialog};
};

TEST_F(PanelTest, ControlsAreFoundByIdInTableOrderForTab) {
    std::vector<int> ids;
    for (QWidget* control : dialog.Controls()) ids.push_back(ui::Window::ControlId(control));
    // The last two numbers are the expected values of NLX_IDOK and NLX_IDCANCEL, the ids that end
    // the table.
    EXPECT_EQ(ids, (std::vector<int>{kApply, kPort, kProtocol, kEnabled, kLinks, 1, 2}));
    EXPECT_NE(dialog.Control<ui::Edit>(kPort), nullptr);
    EXPECT_EQ(dialog.GetControl(4711), nullptr);

    // Tab goes through the controls in table order (and through the links
    // of the link text before it leaves it).
    ASSERT_TRUE(dialog.FocusControl(kApply));
    std::vector<int> tabbed{dialog.FocusedControl()};
    // Seven controls need six moves, and the two links can take extra presses that leave
    // FocusedControl unchanged and are not recorded. The limit of 12 ends the loop if the focus
    // gets stuck.
    for (int i = 0; i < 12 && tabbed.size() < ids.size(); ++i) {
        // The target is looked up anew in each turn because the Tab before it has moved the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (dialog.FocusedControl() != tabbed.back())
            tabbed.push_back(dialog.FocusedControl());
    }
    EXPECT_EQ(tabbed, ids);
    // The search wraps at both ends: after Cancel comes Apply, and backwards (true) from Apply
    // comes Cancel.
    EXPECT_EQ(dialog.NextControl(NLX_IDCANCEL), kApply);
    EXPECT_EQ(dialog.NextControl(kApply, true), NLX_IDCANCEL);
    // A disabled control is passed over, so the step from 1001 lands on 1003 instead of 1002.
    dialog.EnableControl(kPort, false);
    EXPECT_EQ(dialog.NextControl(kApply), kProtocol);
}

TEST_F(PanelTest, UserActionsNotifyTheDialog) {
    ASSERT_TRUE(nlx_test::ClickControl(dialog, kApply));
    EXPECT_EQ(HeardFrom(kApply), (std::vector<Heard>{{true, kApply, ui::code::kClicked, -1}}));

    ASSERT_TRUE(nlx_test::TypeInto(dialog, kPort, QStringLiteral("42")));
    // Two equal records, one change message for each of the two typed digits.
    EXPECT_EQ(HeardFrom(kPort), (std::vector<Heard>(2, {true, kPort, ui::code::kEditChange, -1})));
    EXPECT_EQ(nlx_test::ReadText(dialog, kPort), L"42");
    // Digits only.
    nlx_test::TypeInto(dialog, kPort, QStringLiteral("x"));
    EXPECT_EQ(nlx_test::ReadText(dialog, kPort), L"42");

    ASSERT_TRUE(nlx_test::SelectItem(dialog, kProtocol, 1));
    // The selection message comes last, so a handler for the closing list runs before the one for
    // the new choice.
    EXPECT_EQ(HeardFrom(kProtocol),
              (std::vector<Heard>{{true, kProtocol, ui::code::kComboDropDown, -1},
                                  {true, kProtocol, ui::code::kComboCloseUp, -1},
                                  {true, kProtocol, ui::code::kComboSelChange, -1}}));
    // Setting the selection is no user action.
    dialog.heard.clear();
    dialog.Control<ui::ComboBox>(kProtocol)->SetCurSel(2);
    dialog.Control<ui::CheckBox>(kEnabled)->SetCheck(ui::kChecked);
    EXPECT_TRUE(dialog.heard.empty());

    auto* links = dialog.Control<ui::LinkText>(kLinks);
    EXPECT_EQ(links->GetLinkCount(), 2);
    // Links count from 0, so 1 is the second one, "log". A negative coordinate means there is no
    // point to click.
    QPoint second = nlx_test::LinkPoint(*links, 1);
    ASSERT_GE(second.x(), 0);
    QTest::mouseClick(links, Qt::LeftButton, {}, second);
    // A link reports through OnNotify and not OnCommand, hence false in front, and the link's
    // index at the end.
    EXPECT_EQ(HeardFrom(kLinks), (std::vector<Heard>{{false, kLinks, ui::code::kClick, 1}}));
}

// The focus is in the edit, so Enter has to find the default button by way of the dialog. The
// recorder answers neither command, which leaves the dialog's own handling to keep the panel open.
TEST_F(PanelTest, APanelStaysOpenOnEnterAndEscape) {
    dialog.FocusControl(kPort);
    QTest::keyClick(dialog.GetControl(kPort), Qt::Key_Return);
    QTest::keyClick(dialog.GetControl(kPort), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // Enter pressed the default button and Escape sent Cancel, both unanswered.
    EXPECT_EQ(HeardFrom(NLX_IDOK), (std::vector<Heard>{{true, NLX_IDOK, ui::code::kClicked, -1}}));
    EXPECT_EQ(HeardFrom(NLX_IDCANCEL),
              (std::vector<Heard>{{true, NLX_IDCANCEL, ui::code::kClicked, -1}}));
}

TEST_F(PanelTest, LinkTextEscapesTheTextBesideTheLinks) {
    int links = 0;
    // The bold tags are no link markup, so their brackets are escaped and show as text. The link
    // becomes an anchor whose target is its index, 0, and the ampersand inside it is escaped too.
    EXPECT_EQ(ui::LinkMarkupToRichText(QStringLiteral("<b>a</b> <a>x&y</a>"), &links),
              QStringLiteral("&lt;b&gt;a&lt;/b&gt; <a href=\"0\">x&amp;y</a>"));
    EXPECT_EQ(links, 1);
}

// Presses a key in the dialog once it runs modally.
void PressWhenModal(RecordingDialog& dialog, int focusId, Qt::Key key) {
    // Call this before DoModal: the timer fires in the event loop that DoModal runs. It may fire
    // before the window is up, so it waits for visibility first. The dialog is held by reference
    // and must live until the key has been sent.
    QTimer::singleShot(0, [&dialog, focusId, key] {
        nlx_test::PumpUntil([&] { return dialog.isVisible(); });
        dialog.FocusControl(focusId);
        QTest::keyClick(dialog.GetControl(focusId), key);
    });
}

TEST(ModalDialog, EnterOnTheDefaultButtonGivesOkAndEscapeCancel) {
    RecordingDialog dialog(kDialog);
    // The default button comes from the kDefault style in the table and is known before the dialog
    // is first run.
    EXPECT_EQ(dialog.GetDefaultButton(), NLX_IDOK);
    PressWhenModal(dialog, NLX_IDOK, Qt::Key_Return);
    EXPECT_EQ(dialog.DoModal(), NLX_IDOK);
    EXPECT_FALSE(dialog.isVisible());

    // The same object runs a second time, now with the focus in the edit, so Cancel does not
    // depend on a focused button.
    PressWhenModal(dialog, kPort, Qt::Key_Escape);
    EXPECT_EQ(dialog.DoModal(), NLX_IDCANCEL);
}

TEST(ModalDialog, OkSavesTheDataFirst) {
    RecordingDialog dialog(kDialog);
    // The value goes in as 0, the click checks the box, and OK must store 1 before DoModal
    // returns.
    dialog.enabled = 0;
    QTimer::singleShot(0, [&dialog] {
        nlx_test::PumpUntil([&] { return dialog.isVisible(); });
        EXPECT_EQ(dialog.Control<ui::CheckBox>(kEnabled)->GetCheck(), ui::kUnchecked);
        nlx_test::ClickControl(dialog, kEnabled);
        nlx_test::ClickControl(dialog, NLX_IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), NLX_IDOK);
    EXPECT_EQ(dialog.enabled, 1);
}

constexpr int kLinkBox = 1100;
constexpr int kSerial = 1101;
constexpr int kNetwork = 1102;
constexpr int kOptions = 1110;
constexpr int kFast = 1111;
constexpr int kSlow = 1112;

// Row numbers start again inside a group: Serial and Network are both row 0 of kLinkBox, Fast and
// Slow are rows 0 and 1 of kOptions. The kGroup style starts a new run of radio buttons, here at
// Serial and at Fast.
const ui::ControlTemplate kGrouped[] = {
    {kLinkBox, ControlKind::GroupBox, L"Link", 0, 0, 0},
    {kSerial, ControlKind::RadioButton, L"Serial", style::kGroup, kLinkBox, 0},
    {kNetwork, ControlKind::RadioButton, L"Network", 0, kLinkBox, 0},
    {kOptions, ControlKind::GroupBox, L"Speed", 0, 0, 0},
    {kFast, ControlKind::RadioButton, L"Fast", style::kGroup, kOptions, 0},
    {kSlow, ControlKind::RadioButton, L"Slow", 0, kOptions, 1},
};

TEST(DialogTemplate, LayoutIsReleasedAndGroupBoxesLieBehindTheirControls) {
    QWidget host;
    host.resize(500, 300);
    ui::Dialog dialog({L"Grouped", kGrouped});
    dialog.CreatePanel(&host);
    EXPECT_EQ(dialog.layout(), nullptr);
    // Qt keeps sibling widgets in stacking order with later ones in front, so a lower index lies
    // further back. A box in front of its radio buttons would take their clicks.
    QList<QWidget*> stack = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const ui::ControlTemplate& entry : kGrouped) {
        QWidget* control = dialog.GetControl(entry.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), &dialog);
        EXPECT_EQ(control->layout(), nullptr);
        // Group 0 means no enclosing box, so the two boxes themselves skip the placement checks.
        if (entry.group == 0)
            continue;
        QRect box = dialog.ControlRect(entry.group);
        EXPECT_TRUE(box.contains(dialog.ControlRect(entry.id))) << entry.id;
        EXPECT_LT(stack.indexOf(dialog.GetControl(entry.group)), stack.indexOf(control));
    }
    // One row each for Serial and Network, two rows in Speed.
    EXPECT_EQ(dialog.ControlRect(kSerial).top(), dialog.ControlRect(kNetwork).top());
    EXPECT_LT(dialog.ControlRect(kFast).bottom(), dialog.ControlRect(kSlow).top());
    // A layout no longer moves them; a move by id does.
    dialog.resize(dialog.width() + 100, dialog.height() + 100);
    // Read after the resize but before the events are pumped, so a layout still at work would show
    // up as a difference.
    QRect before = dialog.ControlRect(kSlow);
    nlx_test::Pump();
    EXPECT_EQ(dialog.ControlRect(kSlow), before);
    dialog.MoveControl(kSlow, QRect(5, 6, 70, 20));
    EXPECT_EQ(dialog.ControlRect(kSlow), QRect(5, 6, 70, 20));

    // Each run of radio buttons is exclusive by itself.
    nlx_test::ClickControl(dialog, kNetwork);
    // The four radio buttons are children of one parent, where Qt's automatic exclusivity would
    // let Fast clear Network. The kGroup runs have to keep them apart.
    nlx_test::ClickControl(dialog, kFast);
    EXPECT_TRUE(dialog.Control<ui::RadioButton>(kNetwork)->isChecked());
    EXPECT_TRUE(dialog.Control<ui::RadioButton>(kFast)->isChecked());
    nlx_test::ClickControl(dialog, kSlow);
    EXPECT_FALSE(dialog.Control<ui::RadioButton>(kFast)->isChecked());
    EXPECT_TRUE(dialog.Control<ui::RadioButton>(kNetwork)->isChecked());
}

constexpr int kNameEdit = 1201;
constexpr int kNote = 1202;

// The static texts share the id -1, so a lookup by id cannot tell them apart and the test finds
// them by type instead.
const ui::ControlTemplate kLabelled[] = {
    {-1, ControlKind::StaticText, L"&Name:", 0, 0, 0},
    {kNameEdit, ControlKind::Edit, L"", 0, 0, 0},
    {-1, ControlKind::StaticText, L"Fish && chips", 0, 0, 1},
    {kNote, ControlKind::Edit, L"", 0, 0, 1},
    {-1, ControlKind::StaticText, L"Second line", 0, 0, 2},
};

TEST(DialogTemplate, StaticsSharingAnIdAreAllLaidOutAndAMnemonicFocusesTheNextControl) {
    QWidget host;
    ui::Dialog dialog({L"Labelled", kLabelled});
    dialog.CreatePanel(&host);
    QList<ui::StaticText*> statics = dialog.findChildren<ui::StaticText*>();
    ASSERT_EQ(statics.size(), 3);
    // Each has its own place, one per row.
    EXPECT_LT(statics[0]->geometry().bottom(), statics[1]->geometry().top());
    EXPECT_LT(statics[1]->geometry().bottom(), statics[2]->geometry().top());
    // "&N" has the edit after it as its buddy; "&&" is no mnemonic.
    EXPECT_EQ(statics[0]->buddy(), dialog.GetControl(kNameEdit));
    // This text also has an edit after it, so being followed by one is not enough to get a buddy.
    EXPECT_EQ(statics[1]->buddy(), nullptr);
    EXPECT_EQ(statics[2]->buddy(), nullptr);
}

}  // namespace
