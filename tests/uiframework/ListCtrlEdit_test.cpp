/*
 * Drives an in-place list editor in a real window and checks which editor a cell opens, what the
 * list reports when the editor closes and how cells are painted. The panel around the list records
 * each edit-end notification and returns a settable answer, with 0 to accept the value and 1 to
 * reject it. Tests open an editor with BeginEdit, close it through EndEdit, scrolling, a focus
 * change or another selection, and compare the records with the expected ones. Reading the records
 * empties them, so each comparison covers only what happened since the last one. The choice-list
 * helpers are tested without a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <optional>
#include <vector>

#include "core/Status.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Window.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "support/gui/GuiTest.h"

namespace {

enum : int { kList = 5, kOther = 6 };
// These values double as column indexes, so their order must match the headings array in SetUp.
enum : int { kName, kPort, kPassword, kMode, kOn };

// Copy of one edit-end notification. An absent text means that the notification carried none, as
// with toggles, and differs from an empty string.
struct Ended {
    int column;
    int row;
    int32_t value;
    std::optional<std::wstring> text;
    bool operator==(const Ended&) const = default;
};

class Panel : public ui::Window {
  public:
    std::vector<Ended> ended;
    intptr_t answer = 0;
    std::vector<Ended> Take() { return std::exchange(ended, {}); }

  protected:
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override {
        if (id != kList || code != ui::code::kListEditEnd)
            return 0;
        // The cast relies on the check above: only this list's edit-end code comes with this
        // record type.
        auto& edit = static_cast<NLX_ListEditNotify&>(record);
        std::optional<std::wstring> text;
        // The text is copied out so that the stored record does not depend on the notification's
        // pointer after the handler returns.
        if (edit.text)
            text = *edit.text;
        ended.push_back({edit.column, edit.row, edit.value, text});
        return answer;
    }
};

class ListEditTest : public testing::Test {
  protected:
    void SetUp() override {
        panel.resize(500, 300);
        list = new NLX_ListCtrlEdit(&panel, kList, &panel);
        list->setGeometry(0, 0, 480, 120);
        other = new ui::Edit(&panel, kOther, 0, &panel);
        other->setGeometry(0, 200, 100, 24);
        const wchar_t* headings[] = {L"Name", L"Port", L"Password", L"Mode", L"On"};
        for (int c = 0; c < 5; ++c) list->InsertColumn(c, headings[c], 90);
        // Thirty rows do not fit into a height of 120, which gives the scrolling test something to
        // scroll.
        for (int r = 0; r < 30; ++r) list->InsertItem(r, L"cam" + std::to_wstring(r));
        list->SetColumnEditor(kName, NLX_LIST_EDIT_TEXT);
        list->SetColumnEditor(kPort, NLX_LIST_EDIT_NUMBER);
        list->SetColumnEditor(kPassword, NLX_LIST_EDIT_PASSWORD);
        list->SetColumnEditor(kMode, NLX_LIST_EDIT_COMBO);
        list->SetComboChoices({{L"Auto", 0}, {L"Manual", 1}});
        list->SetColumnEditor(kOn, NLX_LIST_EDIT_TOGGLE);
        list->SetCellText(kPassword, 0, L"abc");
        panel.show();
        QApplication::setActiveWindow(&panel);
        // Focus checks need an active window, because QApplication::focusWidget() is null while no
        // widget of the program has the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    }

    // Usable after an edit has ended too: the box is then hidden, not gone.
    QLineEdit* Editor() const { return list->EditBox(); }

    Panel panel;
    NLX_ListCtrlEdit* list = nullptr;
    ui::Edit* other = nullptr;
};

TEST_F(ListEditTest, NumberAndPasswordBoxes) {
    ASSERT_EQ(list->BeginEdit(kPort, 1), NLX_STATUS_OK);
    ASSERT_TRUE(list->IsEditing());
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return QApplication::focusWidget() == Editor(); }));
    // The number box drops letters, so "a1b2" leaves "12". The number is reported as text, and the
    // record's value stays 0.
    QTest::keyClicks(Editor(), QStringLiteral("a1b2"));
    EXPECT_EQ(Editor()->text(), QStringLiteral("12"));
    EXPECT_EQ(list->EndEdit(false, true), NLX_STATUS_OK);
    EXPECT_EQ(panel.Take(), (std::vector<Ended>{{kPort, 1, 0, L"12"}}));
    EXPECT_FALSE(list->IsEditing());
    EXPECT_FALSE(Editor()->isVisible());

    ASSERT_EQ(list->BeginEdit(kPassword, 0), NLX_STATUS_OK);
    // text() gives the real content that SetUp stored, while displayText() gives what is drawn:
    // one U+25CF for each of the three characters.
    EXPECT_EQ(Editor()->text(), QStringLiteral("abc"));
    EXPECT_EQ(Editor()->displayText(), QString(3, QChar(0x25CF)));
    // A text box after the password box shows its text again.
    ASSERT_EQ(list->BeginEdit(kName, 0), NLX_STATUS_OK);
    EXPECT_EQ(Editor()->displayText(), QStringLiteral("cam0"));
}

TEST_F(ListEditTest, ARejectedValueKeepsTheEditorOpen) {
    ASSERT_EQ(list->BeginEdit(kName, 2), NLX_STATUS_OK);
    Editor()->setText(QStringLiteral("typed"));
    panel.answer = 1;
    // Opening another cell first tries to commit the open edit. The rejection makes this call fail
    // and leaves the old editor with its typed text.
    EXPECT_EQ(list->BeginEdit(kPort, 3), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(Editor()->text(), QStringLiteral("typed"));
    EXPECT_EQ(panel.Take(), (std::vector<Ended>{{kName, 2, 0, L"typed"}}));

    // Once the panel accepts again, the same edit can be committed, even though the BeginEdit that
    // triggers it fails for its own cell.
    panel.answer = 0;
    list->SetCellEditor(kName, 4, NLX_LIST_EDIT_NONE);
    list->SetColumnEditor(kName, NLX_LIST_EDIT_NONE);
    // A cell without an editor: the open edit is committed, the row selected.
    EXPECT_EQ(list->BeginEdit(kName, 4), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(panel.Take(), (std::vector<Ended>{{kName, 2, 0, L"typed"}}));
    EXPECT_FALSE(list->IsEditing());
    EXPECT_TRUE(list->IsSelected(4));
}

TEST_F(ListEditTest, ComboChoicesAndTypedTexts) {
    list->SetCellText(kMode, 0, L"Manual");
    ASSERT_EQ(list->BeginEdit(kMode, 0), NLX_STATUS_OK);
    NLX_ModelViewComboBox* combo = list->ComboBox();
    EXPECT_FALSE(combo->GetWheelGuard());
    // "Manual" is the second choice, so the cell's text alone selects index 1.
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_TRUE(list->IsEditorWindow(combo->lineEdit()));
    list->EndEdit(false, true);

    // The third argument is the starting text. "Sideways" matches no choice, so it is reported
    // with value -1 and its text intact, while "Auto" in the next edit gives its value 0.
    ASSERT_EQ(list->BeginEdit(kMode, 1, L"Sideways"), NLX_STATUS_OK);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Sideways"));
    list->EndEdit(false, true);
    ASSERT_EQ(list->BeginEdit(kMode, 2, L"Auto"), NLX_STATUS_OK);
    list->EndEdit(false, true);
    EXPECT_EQ(panel.Take(),
              (std::vector<Ended>{
                  {kMode, 0, 1, L"Manual"}, {kMode, 1, -1, L"Sideways"}, {kMode, 2, 0, L"Auto"}}));

    // The in-place combo takes the wheel even without the focus.
    ASSERT_EQ(list->BeginEdit(kMode, 2), NLX_STATUS_OK);
    other->setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !list->IsEditing(); }));
    EXPECT_EQ(panel.Take().size(), 1u);
    // Losing the focus has closed the edit, so the combo is shown again by hand to receive the
    // wheel while the focus is elsewhere. One notch down (-120) moves the selection from 0 to 1.
    combo->show();
    QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    combo->SetCurSel(0);
    QApplication::sendEvent(combo, &wheel);
    EXPECT_EQ(combo->GetCurSel(), 1);
}

TEST_F(ListEditTest, ToggleCellsReadTheirText) {
    // Values expected from an untouched toggle: empty text and text starting with 0 read as 0, the
    // non-numeric "x" as 1.
    const std::pair<const wchar_t*, int32_t> cases[] = {{L"0abc", 0}, {L"", 0}, {L"x", 1}};
    for (int row = 0; row < 3; ++row) {
        list->SetCellText(kOn, row, cases[row].first);
        ASSERT_EQ(list->BeginEdit(kOn, row), NLX_STATUS_OK);
        EXPECT_TRUE(list->IsEditing());
        list->EndEdit(false, true);
        EXPECT_EQ(panel.Take(), (std::vector<Ended>{{kOn, row, cases[row].second, std::nullopt}}))
            << row;
    }
    // Choosing another row commits the toggle.
    ASSERT_EQ(list->BeginEdit(kOn, 0), NLX_STATUS_OK);
    nlx_test::SelectItem(panel, kList, 5);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(panel.Take().size(), 1u);
}

TEST_F(ListEditTest, AResizedColumnClosesWithoutACommitAndScrollingCommits) {
    ASSERT_EQ(list->BeginEdit(kName, 0), NLX_STATUS_OK);
    // The resized column is not the edited one; the edit is dropped all the same and no record
    // arrives.
    list->header()->resizeSection(kPort, 120);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_FALSE(Editor()->isVisible());
    EXPECT_TRUE(panel.Take().empty());

    ASSERT_EQ(list->BeginEdit(kName, 1), NLX_STATUS_OK);
    list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(panel.Take(), (std::vector<Ended>{{kName, 1, 0, L"cam1"}}));

    // Leaving the editor commits too.
    ASSERT_EQ(list->BeginEdit(kName, 2), NLX_STATUS_OK);
    // The box must hold the focus before it can lose it, so the test waits for that first.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return QApplication::focusWidget() == Editor(); }));
    other->setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !list->IsEditing(); }));
    EXPECT_EQ(panel.Take(), (std::vector<Ended>{{kName, 2, 0, L"cam2"}}));
    // Closing the editor must not pull the focus back from the control the user moved to.
    EXPECT_EQ(QApplication::focusWidget(), other);
}

TEST(ListChoices, NumericChoicesKeepTheirOrder) {
    NLX_ListChoices choices{{L"10", 10}, {L"20", 20}};
    // Starting from 10 and 20, 15 goes between them, the second 15 is ignored, 30 goes last and 5
    // first: 5, 10, 15, 20, 30.
    NLX_AddNumericChoice(choices, 15);
    NLX_AddNumericChoice(choices, 15);
    NLX_AddNumericChoice(choices, 30);
    NLX_AddNumericChoice(choices, 5);
    ASSERT_EQ(choices.size(), 5u);
    EXPECT_EQ(choices[0].value, 5);
    EXPECT_EQ(choices[2].text, L"15");
    EXPECT_EQ(choices[2].value, 15);
    EXPECT_EQ(choices[4].value, 30);
    // Sorting is signed but the text is unsigned: -1 lands before 5 and reads 4294967295.
    NLX_AddNumericChoice(choices, -1);
    EXPECT_EQ(choices[0].text, L"4294967295");

    const NLX_ValueStringId table[] = {{7, 359}, {9, 393}};
    // Building replaces the earlier choices, so two remain. Texts are compared with each other,
    // which keeps the test independent of the wording behind the string ids.
    NLX_BuildChoices(choices, table);
    ASSERT_EQ(choices.size(), 2u);
    std::wstring text;
    NLX_TextOfValue(text, 9, table);
    EXPECT_EQ(text, choices[1].text);
    EXPECT_EQ(NLX_ValueOfText(choices[0].text, table), 7);
    EXPECT_EQ(NLX_ValueOfText(L"none of them", table), -1);
    // An unknown value clears the text, which still held the one for 9.
    NLX_TextOfValue(text, 8, table);
    EXPECT_TRUE(text.empty());
}

}  // namespace

namespace {

// One cell as the list paints it, or a null image when the list leaves it
// to the default drawing.
QImage PaintCell(NLX_ListCtrlEdit& list, int row, int column) {
    QImage image(90, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The painter returns false when it leaves the cell to the default drawing.
    if (!list.GetCellPainter()(painter, image.rect(), row, column, false))
        return QImage();
    return image;
}

TEST_F(ListEditTest, PasswordsAreNeverDrawnAndTogglesAreBoxes) {
    list->SetCellText(kPassword, 1, L"xyz");
    list->SetCellText(kPassword, 2, L"");
    const QImage abc = PaintCell(*list, 0, kPassword);
    ASSERT_FALSE(abc.isNull());
    // "abc" and "xyz" differ in every letter but not in length, so equal images show that the
    // letters do not reach the screen. The empty password must look different.
    EXPECT_EQ(abc, PaintCell(*list, 1, kPassword));
    EXPECT_NE(abc, PaintCell(*list, 2, kPassword));
    // Its own colour.
    list->SetCellColor(kPassword, 1, 0x0000FF);
    EXPECT_NE(abc, PaintCell(*list, 1, kPassword));
    list->RemoveCellColor(kPassword, 1);
    EXPECT_EQ(abc, PaintCell(*list, 1, kPassword));

    list->SetCellText(kOn, 0, L"1");
    list->SetCellText(kOn, 1, L"0");
    const QImage on = PaintCell(*list, 0, kOn);
    ASSERT_FALSE(on.isNull());
    EXPECT_NE(on, PaintCell(*list, 1, kOn));

    EXPECT_TRUE(PaintCell(*list, 0, kName).isNull());
    // After greying, the list draws the Port cell itself although its column has an editor; giving
    // that cell its own editor returns it to the default drawing. The Name cell stays with the
    // default drawing throughout.
    list->GreyUneditableCells();
    EXPECT_TRUE(PaintCell(*list, 0, kName).isNull());
    EXPECT_FALSE(PaintCell(*list, 0, kPort).isNull());
    list->SetCellEditor(kPort, 0, NLX_LIST_EDIT_NUMBER);
    EXPECT_TRUE(PaintCell(*list, 0, kPort).isNull());
}

}  // namespace
