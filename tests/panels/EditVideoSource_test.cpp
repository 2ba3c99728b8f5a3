/*
 * Drives the RTP, RTSP and quad video source dialogs as a user would and checks what they show,
 * refuse and store. A test fills the editor's public fields, calls CreatePanel on the shared host
 * window, works the controls by id and reads the fields back after OK. A refused OK is recognised
 * by the text of its message box and, in most cases, by the focused control. The fixture registers
 * the string table and activates the host first, since the expected texts and the focus checks
 * depend on them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Edits.h"
#include "platform/ui/QtString.h"
#include "quendrel/panels/EditVideoSourceQuadDialog.h"
#include "quendrel/panels/EditVideoSourceRtpDialog.h"
#include "quendrel/panels/EditVideoSourceRtspDialog.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "support/gui/GuiTest.h"

namespace {

// Gives an empty string if the load leaves the text untouched, so it is only useful while the
// fixture has the string table registered.
std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

class EditorTest : public testing::Test {
  protected:
    void SetUp() override {
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        host.resize(700, 900);
        host.show();
        // Keyboard focus goes to the active window, so the typing and focus checks need the host
        // active before an editor is created.
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    void TearDown() override { NLX_RegisterStringTable({}); }
    // The texts of the boxes shown since the last call.
    std::vector<std::wstring> Boxes() {
        // Copies all recorded texts and drops the first `seen` of them. A second call in a row
        // returns an empty list, so every check covers just the steps since the one before.
        std::vector<std::wstring> texts;
        for (const nlx_test::RecordedBox& box : boxes.Shown()) texts.push_back(box.text);
        std::vector<std::wstring> fresh(texts.begin() + static_cast<long>(seen), texts.end());
        seen = texts.size();
        return fresh;
    }
    // Types into an edit and leaves it for another control.
    void TypeAndLeave(ui::Window& window, int id, const QString& text, int next) {
        // The old text goes first, so that typing "6" gives 6 and is not added to the number
        // already there. Moving the focus makes the dialog take the value, and the pump lets it
        // react before the caller looks.
        window.Control<ui::Edit>(id)->clear();
        ASSERT_TRUE(nlx_test::TypeInto(window, id, text));
        window.FocusControl(next);
        nlx_test::Pump();
    }

    // Members of a derived fixture are destroyed before these, so the editor held by
    // GridEditorTest goes before the host it was created on.
    QWidget host;
    nlx_test::ScriptedMessageBoxes boxes;
    size_t seen = 0;
};

TEST_F(EditorTest, RtpChecksAddressPayloadAndClockInThatOrder) {
    using Rtp = NLX_EditVideoSourceRtpDialog;
    struct Case {
        const wchar_t* address;
        const wchar_t* payload;
        const wchar_t* clock;
        int32_t refusal;  // 0: accepted
        int focus;
    };
    const Case cases[] = {
        {L"", L"0", L"90000", 0, 0},
        {L"127.0.0.1:5004", L"96", L"90000", 0, 0},
        {L"127.0.0.1", L"200", L"0", 684, Rtp::kAddress},
        {L"127.0.0.1:0", L"0", L"90000", 684, Rtp::kAddress},
        {L"camera-1:5004", L"0", L"90000", 684, Rtp::kAddress},
        {L"127.0.0.1:5004", L"200", L"0", 682, Rtp::kPayloadType},
        {L"127.0.0.1:5004", L"128", L"90000", 682, Rtp::kPayloadType},
        {L"", L"127", L"0", 683, Rtp::kClockRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << ui::ToQString(c.address).toStdString() << " "
                                        << ui::ToQString(c.payload).toStdString());
        Rtp editor;
        // Differs from every address in the table, so the final checks can tell a stored value
        // from one left alone by a refused OK.
        editor.address = L"10.0.0.1:1";
        ASSERT_TRUE(editor.CreatePanel(&host));
        editor.show();
        EXPECT_EQ(editor.GetControlText(Rtp::kAddress), L"10.0.0.1:1");
        editor.SetControlText(Rtp::kAddress, c.address);
        editor.SetControlText(Rtp::kPayloadType, c.payload);
        editor.SetControlText(Rtp::kClockRate, c.clock);
        ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
        if (c.refusal == 0) {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(editor.address, c.address);
            EXPECT_EQ(editor.clockRate, 90000);
        } else {
            // Comparing the whole list also proves that one refusal shows one box, even when later
            // fields are bad too.
            EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(c.refusal)});
            EXPECT_EQ(editor.FocusedControl(), c.focus);
            EXPECT_EQ(editor.address, L"10.0.0.1:1");
        }
    }
}

TEST_F(EditorTest, RtspShowsThePasswordOnRequest) {
    using Rtsp = NLX_EditVideoSourceRtspDialog;
    Rtsp editor;
    editor.url = L"rtsp://127.0.0.1/stream";
    editor.password = L"secret";
    editor.streamOverTcp = 1;
    ASSERT_TRUE(editor.CreatePanel(&host));
    editor.show();
    auto* password = editor.Control<ui::Edit>(Rtsp::kPassword);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(nlx_test::ClickControl(editor, Rtsp::kShowPassword));
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    ASSERT_TRUE(nlx_test::ClickControl(editor, Rtsp::kShowPassword));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    editor.SetControlText(Rtsp::kUserName, L"admin");
    // The option starts at 1, so this click clears it and OK must store 0.
    ASSERT_TRUE(nlx_test::ClickControl(editor, Rtsp::kStreamOverTcp));
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    EXPECT_EQ(editor.userName, L"admin");
    EXPECT_EQ(editor.password, L"secret");
    EXPECT_EQ(editor.streamOverTcp, 0);
    EXPECT_EQ(editor.url, L"rtsp://127.0.0.1/stream");
}

class GridEditorTest : public EditorTest {
  protected:
    using Quad = NLX_EditVideoSourceQuadDialog;
    // Reads `start` and `frameRate`, so a test must change them before the call. "Gone" is
    // deliberately absent from the available sources.
    void Open() {
        editor = std::make_unique<Quad>();
        editor->availableSources = {L"Camera", L"Encoder"};
        editor->cellSources[0] = L"Encoder";
        editor->cellSources[1] = L"Gone";
        editor->frameRate = frameRate;
        editor->resolution.SetFromId(4);
        editor->aspectRatio.SetFromIndex(1);
        editor->aspectMode = 0;
        editor->grid = start;
        ASSERT_TRUE(editor->CreatePanel(&host));
        editor->show();
    }
    NLX_ComboBoxEnum* List(int id) { return editor->Control<NLX_ComboBoxEnum>(id); }

    NLX_QuadGridSize start;
    int32_t frameRate = 30000;
    std::unique_ptr<Quad> editor;
};

TEST_F(GridEditorTest, TheEditBeingLeftWinsTheCellLimit) {
    start.SetRows(3);
    Open();
    // Six columns by three rows would be 18 cells. The edit just left keeps its 6 and the rows
    // drop to 16 / 6 = 2, which leaves 12 cells with list indexes 0 to 11.
    TypeAndLeave(*editor, Quad::kColumns, QStringLiteral("6"), Quad::kRows);
    EXPECT_EQ(editor->grid.columns, 6u);
    EXPECT_EQ(editor->grid.rows, 2u);
    EXPECT_EQ(editor->GetControlText(Quad::kRows), L"2");
    // Labels run row by row: with six columns, index 6 is the first cell of the second row.
    EXPECT_EQ(editor->GetControlText(Quad::kFirstLabel + 6), L"Row 2; Col 1 Source:");
    EXPECT_NE(editor->GetControl(Quad::kFirstList + 11), nullptr);
    EXPECT_EQ(editor->GetControl(Quad::kFirstList + 12), nullptr);

    // One column leaves room for 16 rows, so the 17 typed next is itself cut to 16.
    TypeAndLeave(*editor, Quad::kColumns, QStringLiteral("1"), Quad::kRows);
    TypeAndLeave(*editor, Quad::kRows, QStringLiteral("17"), Quad::kColumns);
    EXPECT_EQ(editor->grid.columns, 1u);
    EXPECT_EQ(editor->grid.rows, 16u);
    EXPECT_EQ(editor->GetControlText(Quad::kRows), L"16");
}

TEST_F(GridEditorTest, CellsShowTheirSourcesAndTheDialogGrowsWithThem) {
    Open();
    EXPECT_EQ(editor->GetControl(Quad::kFirstList + 4), nullptr);
    EXPECT_EQ(List(Quad::kFirstList)->GetItemText(List(Quad::kFirstList)->GetCurSel()), L"Encoder");
    // A stored source that is not available falls back to the first entry.
    EXPECT_EQ(List(Quad::kFirstList + 1)->GetCurSel(), 0);
    EXPECT_EQ(List(Quad::kFirstList + 1)->GetItemText(0), L"<None>");

    const QRect ok = editor->ControlRect(NLX_IDOK);
    const QRect cancel = editor->ControlRect(NLX_IDCANCEL);
    const int height = editor->height();
    const int pitch = editor->ControlRect(Quad::kFirstList + 1).top() -
                      editor->ControlRect(Quad::kFirstList).top();
    // With a pitch of zero the growth checks below would pass without any movement.
    ASSERT_GT(pitch, 0);
    // Going from 2 by 2 to 4 rows by 2 columns adds four cells, and each takes one pitch of
    // height.
    TypeAndLeave(*editor, Quad::kRows, QStringLiteral("4"), Quad::kColumns);
    EXPECT_EQ(editor->ControlRect(NLX_IDOK).top() - ok.top(), 4 * pitch);
    EXPECT_EQ(editor->ControlRect(NLX_IDCANCEL).top() - cancel.top(), 4 * pitch);
    EXPECT_EQ(editor->height() - height, 4 * pitch);

    // Entry 0 is "<None>", so entry 1 is "Camera", the first available source.
    nlx_test::SelectItem(*editor, Quad::kFirstList + 1, 1);
    ASSERT_TRUE(nlx_test::ClickControl(*editor, NLX_IDOK));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(editor->cellSources[0], L"Encoder");
    EXPECT_EQ(editor->cellSources[1], L"Camera");
    EXPECT_EQ(editor->cellSources[2], L"");
    EXPECT_EQ(editor->grid.rows, 4u);
}

TEST_F(GridEditorTest, AnUnknownRateBlocksOkUntilOneIsChosen) {
    // A rate outside the list, which makes the dialog put an "Unknown" entry in front.
    frameRate = 25000;
    Open();
    NLX_ComboBoxEnum* rates = List(Quad::kFrameRate);
    EXPECT_EQ(rates->GetItemText(rates->GetCurSel()), L"Unknown");
    ASSERT_TRUE(nlx_test::ClickControl(*editor, NLX_IDOK));
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(43)});
    EXPECT_EQ(editor->FocusedControl(), Quad::kFrameRate);
    EXPECT_EQ(editor->frameRate, 25000);

    // Index 2 counts the "Unknown" entry. Choosing a real rate removes that entry, so the count
    // falls from 3 to 2 and 60000 moves to index 1.
    nlx_test::SelectItem(*editor, Quad::kFrameRate, 2);
    EXPECT_EQ(rates->GetCount(), 2);
    EXPECT_EQ(rates->GetSelectedValue(), 60000);
    ASSERT_TRUE(nlx_test::ClickControl(*editor, NLX_IDOK));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(editor->frameRate, 60000);
    EXPECT_EQ(editor->resolution.GetId(), 4);
    EXPECT_EQ(editor->aspectRatio.GetIndex(), 1);
}

TEST_F(GridEditorTest, TheAspectRatioKeepsItsPlaceholderOnAChoice) {
    // Built without Open(), which would set a valid aspect ratio and mode. Here both are unknown,
    // and the first OK reports only the ratio (738); the mode (741) follows once a ratio is
    // chosen.
    editor = std::make_unique<Quad>();
    editor->frameRate = 30000;
    editor->resolution.SetFromId(4);
    editor->aspectMode = 7;
    ASSERT_TRUE(editor->CreatePanel(&host));
    editor->show();
    NLX_ComboBoxEnum* ratios = List(Quad::kAspectRatio);
    EXPECT_EQ(ratios->GetItemText(0), L"Unknown");
    ASSERT_TRUE(nlx_test::ClickControl(*editor, NLX_IDOK));
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(738)});
    nlx_test::SelectItem(*editor, Quad::kAspectRatio, 1);
    EXPECT_EQ(ratios->GetItemText(0), L"Unknown");
    ASSERT_TRUE(nlx_test::ClickControl(*editor, NLX_IDOK));
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(741)});
    NLX_ComboBoxEnum* modes = List(Quad::kAspectMode);
    // Unlike the ratio list, this one drops its placeholder on a choice. Index 2 was therefore the
    // second real mode, stored as 1.
    nlx_test::SelectItem(*editor, Quad::kAspectMode, 2);
    EXPECT_EQ(modes->GetItemText(0), L"Fill destination");
    ASSERT_TRUE(nlx_test::ClickControl(*editor, NLX_IDOK));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(editor->aspectMode, 1);
}

}  // namespace
