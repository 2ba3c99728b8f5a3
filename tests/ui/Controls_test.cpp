/*
 * Drives one window of controls with key presses and Qt events and checks what the window hears.
 * BuildFromTemplate makes the controls from a table, Panel's handlers store what arrives, and the
 * fixture fills the controls and then empties the record. A test acts on a control and reads the
 * record with Take, which also clears it, so the order of actions and checks matters: a record
 * left unread would turn up in the next comparison. Setting a value from code is expected to stay
 * silent, while a user's change notifies.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QTest>
#include <QToolTip>
#include <vector>

#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Lists.h"
#include "platform/ui/ReportList.h"
#include "platform/ui/Statics.h"
#include "platform/ui/Template.h"
#include "platform/ui/Window.h"
#include "support/gui/GuiTest.h"

namespace {

using ui::ControlKind;

// The ids tie the template to the tests: Control and GetControl look a control up by id, and the
// handlers report the same id. They start at 1 and must differ from one another.
enum : int {
    kName = 1,
    kPassword,
    kModel,
    kChecks,
    kReport,
    kZoom,
    kLinks,
    kAddress,
    kTime,
    kTabs,
    kLabel,
};

const ui::ControlTemplate kControls[] = {
    {kName, ControlKind::Edit, L"", 0, 0, 0},
    {kPassword, ControlKind::Edit, L"", ui::style::kPassword, 0, 0},
    {kModel, ControlKind::ComboEdit, nullptr, 0, 0, 1},
    {kChecks, ControlKind::CheckList, nullptr, 0, 0, 2},
    {kReport, ControlKind::ReportList, nullptr, 0, 0, 3},
    {kZoom, ControlKind::Slider, nullptr, 0, 0, 4},
    {kLinks, ControlKind::LinkText, L"<a>one</a> <a>two</a>", 0, 0, 4},
    {kAddress, ControlKind::IpAddress, nullptr, 0, 0, 5},
    {kTime, ControlKind::TimePicker, nullptr, ui::style::kTimeOnly, 0, 5},
    {kTabs, ControlKind::TabBar, nullptr, 0, 0, 6},
    {kLabel, ControlKind::StaticText, L"Label", 0, 0, 6},
};

// One notification as the panel got it. The defaulted comparison lets a test compare a whole
// vector of them, order included.
struct Heard {
    int id;
    int code;
    int detail;  // link, item, position, or -1
    bool operator==(const Heard&) const = default;
};

// Stands in for a dialog: it stores notifications, help requests and menu positions in the order
// they come, for the tests to read. The tip text is public so that a test can change it while the
// tip shows.
class Panel : public ui::Window {
  public:
    std::vector<Heard> heard;
    std::vector<ui::HelpRequest> help;
    std::vector<QPoint> menus;
    std::wstring tip = L"<b>Cam 1</b>";

  protected:
    bool OnCommand(int id, int code) override {
        // Gaining focus is left out, so moving between edits leaves just the kill-focus record of
        // the edit that lost it.
        if (code != ui::code::kEditSetFocus)
            heard.push_back({id, code, -1});
        return true;
    }
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override {
        int detail = -1;
        // The id decides which record type the reference really has, so each cast holds for the
        // control kind that the template gives this id. Controls without such a detail keep -1.
        if (id == kLinks)
            detail = static_cast<ui::LinkNotify&>(record).link;
        else if (id == kReport)
            detail = static_cast<ui::ListNotify&>(record).item;
        else if (id == kZoom)
            detail = static_cast<ui::SliderNotify&>(record).position;
        heard.push_back({id, code, detail});
        return 0;
    }
    bool OnHelp(const ui::HelpRequest& request) override {
        help.push_back(request);
        return true;
    }
    void OnContextMenu(QWidget*, QPoint point) override { menus.push_back(point); }
    bool OnToolTipText(int id, std::wstring& text) override {
        // Returning false means there is no tip text; the label alone has one.
        if (id != kLabel)
            return false;
        text = tip;
        return true;
    }
};

class ControlsTest : public testing::Test {
  protected:
    void SetUp() override {
        // The controls must exist before Control can find them, and the window must be active
        // before the tests run, as Qt gives keyboard focus within the active window.
        ui::BuildFromTemplate(panel, {L"Controls", kControls});
        panel.show();
        QApplication::setActiveWindow(&panel);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        panel.Control<ui::ComboBox>(kModel)->AddString(L"RT418");
        auto* checks = panel.Control<ui::CheckListBox>(kChecks);
        checks->AddString(L"Pan");
        checks->AddString(L"Tilt");
        auto* report = panel.Control<ui::ReportList>(kReport);
        report->InsertColumn(0, L"Name", 80);
        report->InsertColumn(1, L"Value", 60);
        // Index 99 lies beyond the rows there are; the tests then address the three rows as 0 to
        // 2.
        for (const wchar_t* row : {L"a", L"b", L"c"}) report->InsertItem(99, row);
        report->SetItemText(1, 1, L"b1");
        auto* zoom = panel.Control<ui::Slider>(kZoom);
        zoom->SetRange(0, 100);
        zoom->SetPos(50);
        auto* tabs = panel.Control<ui::TabBar>(kTabs);
        tabs->InsertItem(0, L"General");
        tabs->InsertItem(1, L"Video");
        // Drops whatever the filling and the first focus caused, so that a test starts with an
        // empty record.
        panel.heard.clear();
    }
    // Hands out the record and leaves an empty one, so a check covers what came since the last
    // Take.
    std::vector<Heard> Take() { return std::exchange(panel.heard, {}); }
    Panel panel;
};

TEST_F(ControlsTest, UserChangesNotifyAndSettingDoesNot) {
    // Focus leaves the edit.
    nlx_test::TypeInto(panel, kName, QStringLiteral("x"));
    // Moving on to the password edit makes the name edit report the loss of focus after its
    // change.
    panel.FocusControl(kPassword);
    EXPECT_EQ(Take(), (std::vector<Heard>{{kName, ui::code::kEditChange, -1},
                                          {kName, ui::code::kEditKillFocus, -1}}));

    nlx_test::TypeInto(panel, kModel, QStringLiteral("Q"));
    // Typing takes the focus to the combo first, so the password edit's kill-focus comes before
    // the change.
    EXPECT_EQ(Take(), (std::vector<Heard>{{kPassword, ui::code::kEditKillFocus, -1},
                                          {kModel, ui::code::kComboEditChange, -1}}));

    auto* checks = panel.Control<ui::CheckListBox>(kChecks);
    checks->SetCheck(0, ui::kChecked);
    EXPECT_TRUE(Take().empty());
    checks->setCurrentRow(1);
    // Moving the current row may notify; that is thrown away so that the space key's change stands
    // alone.
    Take();
    QTest::keyClick(checks, Qt::Key_Space);
    EXPECT_EQ(Take(), (std::vector<Heard>{{kChecks, ui::code::kCheckListChange, -1}}));
    EXPECT_EQ(checks->GetCheck(1), ui::kChecked);

    auto* report = panel.Control<ui::ReportList>(kReport);
    // Selected from code, so silently. It also prepares the next step: with row 0 selected,
    // choosing row 2 changes two rows.
    report->SelectItem(0);
    EXPECT_TRUE(Take().empty());
    ASSERT_TRUE(nlx_test::SelectItem(panel, kReport, 2));
    std::vector<Heard> selected = Take();
    // Row 0 loses the selection and row 2 gains it. The two may come in either order and among
    // other records, so they are searched for; just the click has a fixed place, at the end.
    EXPECT_NE(
        std::find(selected.begin(), selected.end(), Heard{kReport, ui::code::kListItemChanged, 0}),
        selected.end());
    EXPECT_NE(
        std::find(selected.begin(), selected.end(), Heard{kReport, ui::code::kListItemChanged, 2}),
        selected.end());
    EXPECT_EQ(selected.back(), (Heard{kReport, ui::code::kClick, 2}));
    // Resizing through Qt's own header counts as a user's change; the detail 1 is the column here,
    // not a row.
    report->header()->resizeSection(1, 90);
    EXPECT_EQ(Take(), (std::vector<Heard>{{kReport, ui::code::kHeaderItemChanged, 1}}));

    auto* zoom = panel.Control<ui::Slider>(kZoom);
    zoom->setFocus();
    QTest::keyClick(zoom, Qt::Key_Right);
    // One step from 50 gives 51, and both the step and the end of the movement carry the new
    // position.
    EXPECT_EQ(Take(), (std::vector<Heard>{{kZoom, ui::code::kSliderLineDown, 51},
                                          {kZoom, ui::code::kSliderEndTrack, 51}}));
    zoom->SetPos(10);
    EXPECT_TRUE(Take().empty());

    auto* links = panel.Control<ui::LinkText>(kLinks);
    links->setFocus();
    QTest::keyClick(links, Qt::Key_Tab);
    QTest::keyClick(links, Qt::Key_Return);
    std::vector<Heard> entered = Take();
    // A single record shows that moving with Tab says nothing and that Return is what notifies.
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].code, ui::code::kReturn);

    auto* time = panel.Control<ui::TimePicker>(kTime);
    time->SetTime({2026, 12, 27, 0, 8, 30, 0, 0});
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(time->GetTime().hour, 8);
    time->setFocus();
    // Up steps the selected section, so the hour has to be selected for 8 to become 9.
    time->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClick(time, Qt::Key_Up);
    EXPECT_EQ(Take(), (std::vector<Heard>{{kTime, ui::code::kTimeChange, -1}}));
    EXPECT_EQ(time->GetTime().hour, 9);

    // Silent from code, and needed so that choosing tab 0 afterwards is a real change.
    panel.Control<ui::TabBar>(kTabs)->SetCurSel(1);
    EXPECT_TRUE(Take().empty());
    ASSERT_TRUE(nlx_test::SelectItem(panel, kTabs, 0));
    EXPECT_EQ(Take(), (std::vector<Heard>{{kTabs, ui::code::kTabSelChange, -1}}));
}

TEST_F(ControlsTest, PasswordsShowDiscs) {
    auto* password = panel.Control<ui::Edit>(kPassword);
    password->setText(QStringLiteral("secret"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The six letters of "secret" show as six U+25CF discs, while the edit's text itself stays
    // plain.
    EXPECT_EQ(password->displayText(), QString(6, QChar(0x25CF)));
}

TEST_F(ControlsTest, ComboFindsExactOrByPrefixWithItemData) {
    auto* combo = panel.Control<ui::ComboBox>(kModel);
    combo->ResetContent();
    for (const wchar_t* name : {L"Pelco D", L"KVX", L"KVX HDLC"}) combo->AddString(name);
    combo->SetItemData(2, -7);
    // Searches ignore case and begin after the given index, so -1 starts at item 0. From 1, the
    // prefix "kvx" finds item 2; from 2, the search passes the end and comes to item 1.
    EXPECT_EQ(combo->FindStringExact(-1, L"kvx"), 1);
    EXPECT_EQ(combo->FindString(-1, L"kvx"), 1);
    EXPECT_EQ(combo->FindString(1, L"kvx"), 2);
    EXPECT_EQ(combo->FindString(2, L"kvx"), 1);  // round
    // "KVX H" is the start of item 2 but not its whole text, so the exact search finds nothing.
    EXPECT_EQ(combo->FindStringExact(-1, L"KVX H"), ui::kNoItem);
    EXPECT_EQ(combo->GetItemData(2), -7);
    EXPECT_EQ(combo->FindItemData(-7), 2);
    // With a callback the text is made from the index and the item data: item 2 with data -7 reads
    // "Item 2/-7". The searches must use this text too, not the string that was added.
    combo->SetTextCallback([](int index, intptr_t data) {
        return L"Item " + std::to_wstring(index) + L"/" + std::to_wstring(data);
    });
    EXPECT_EQ(combo->GetItemText(2), L"Item 2/-7");
    EXPECT_EQ(combo->FindString(-1, L"item 2"), 2);
}

TEST_F(ControlsTest, ReportListCellsAndThePaintHook) {
    auto* report = panel.Control<ui::ReportList>(kReport);
    EXPECT_EQ(report->GetItemText(1, 1), L"b1");
    QRect cell = report->GetSubItemRect(1, 1);
    ASSERT_FALSE(cell.isEmpty());
    // QRect::right() is the last column of pixels inside the rectangle, so the neighbouring cell
    // starts one further.
    EXPECT_EQ(cell.left(), report->GetSubItemRect(1, 0).right() + 1);
    int sub = -1;
    EXPECT_EQ(report->HitTest(cell.center(), &sub), 1);
    EXPECT_EQ(sub, 1);
    // There are two columns, so column 5 gives an empty rectangle.
    EXPECT_TRUE(report->GetSubItemRect(1, 5).isEmpty());

    report->SetCellPainter([](QPainter& painter, const QRect& rect, int item, int subItem, bool) {
        // Returning false leaves the cell to the list's own drawing; true says that it is done.
        if (item != 1 || subItem != 1)
            return false;
        painter.fillRect(rect, QColor(255, 0, 0));
        return true;
    });
    QImage image = nlx_test::Grab(report);
    EXPECT_EQ(image.pixelColor(cell.center()), QColor(255, 0, 0));
    // The cell below in the same column was refused by the painter, so it must not be red.
    EXPECT_NE(image.pixelColor(report->GetSubItemRect(2, 1).center()), QColor(255, 0, 0));
}

TEST_F(ControlsTest, IpAddressFields) {
    auto* address = panel.Control<ui::IpAddress>(kAddress);
    EXPECT_TRUE(address->IsBlank());
    address->SetFieldFocus(0);
    // Typed where the focus is: a full field or "." moves on.
    for (QChar key : QStringLiteral("192.168"))
        QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    uint32_t value = 0;
    // "192" fills field 0 and moves to field 1, where the dot must not skip the still empty field.
    // "168" fills that one and moves to field 2. Two fields are filled, and the blank ones read as
    // 0: 0xC0 is 192 and 0xA8 is 168, so the value is 0xC0A80000.
    EXPECT_EQ(address->GetAddress(value), 2);
    EXPECT_EQ(value, 0xC0A80000u);
    EXPECT_EQ(QApplication::focusWidget(), address->Field(2));
    // 300 is no byte.
    address->SetFieldFocus(2);
    for (QChar key : QStringLiteral("300"))
        QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    // The third digit would make 300, above 255, so it is refused and "30" stays.
    EXPECT_EQ(address->Field(2)->text(), QStringLiteral("30"));
    address->SetAddress(0x0A000001);
    EXPECT_EQ(address->GetAddress(value), 4);
    EXPECT_EQ(value, 0x0A000001u);
    address->ClearAddress();
    EXPECT_TRUE(address->IsBlank());
}

TEST_F(ControlsTest, HelpContextMenuAndTips) {
    panel.FocusControl(kName);
    QTest::keyClick(panel.GetControl(kName), Qt::Key_F1);
    ASSERT_EQ(panel.help.size(), 1u);
    EXPECT_EQ(panel.help[0].contextType, ui::HelpRequest::kControl);
    EXPECT_EQ(panel.help[0].id, kName);

    QWidget* label = panel.GetControl(kLabel);
    // A menu asked for by key has no mouse position, so the panel gets (-1, -1) whatever point the
    // event carries; one asked for by mouse gets the global point.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(2, 2),
                            label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &byKey);
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(3, 4),
                              label->mapToGlobal(QPoint(3, 4)));
    QApplication::sendEvent(label, &byMouse);
    EXPECT_EQ(panel.menus, (std::vector<QPoint>{QPoint(-1, -1), label->mapToGlobal(QPoint(3, 4))}));

    QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &ask);
    ASSERT_TRUE(QToolTip::isVisible());
    // Outside text is shown as it is, not as markup.
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;Cam 1&lt;/b&gt;")));
    panel.tip = L"Cam 2";
    // Asks for the text again while the tip is visible, so the change shows without a new tooltip
    // event.
    panel.UpdateToolTip();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Cam 2")));
    panel.HideToolTip();
    // Qt may take a moment to hide a tip, so the check pumps events until it is gone.
    EXPECT_TRUE(nlx_test::PumpUntil([] { return !QToolTip::isVisible(); }));
}

}  // namespace
