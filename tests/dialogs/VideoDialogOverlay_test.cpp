// The video panel's overlay editing commands on the edit scene of a device
// whose overlay group comes from a configuration file: colours and their
// check marks, opacity, text fields, new and deleted labels, sizes, the
// Images pop-up and its pictures, and the grid with its saved settings.

#include <gtest/gtest.h>

#include <QMenu>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "VideoOverlayTest.h"
#include "core/UIServices.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtString.h"
#include "quendrel/shell/EnterResolutionDialog.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "support/TempFolder.h"
#include "support/gui/RunModal.h"
#include "support/gui/ScriptedColorDialogs.h"

namespace {

using VideoDialogOverlayTest = nlx_test::VideoOverlayTest;

// The first colour item of each kind, and the kinds' other items.
constexpr int kTextColors = 32846;
// Standard colour n of a kind has the ID first + n - 1, with n running from 1 to 17. Background
// red is therefore 32884 + 4 - 1 = 32887.
constexpr int kBackgroundColors = 32884;
constexpr int kBorderColors = 33200;
constexpr int kTextCustom = 32907;
constexpr int kTextCustomTool = 32910;
constexpr int kTextOpacity = 618;
constexpr int kBackgroundOpacity = 617;
// The opacity item for the background changes the alpha byte of that one colour; this one sets the
// alpha multiplier of the whole label and leaves its colours alone.
constexpr int kOpacity = 33347;
// Standard colours.
constexpr int kBlue = 1;
constexpr int kRed = 4;
constexpr int kBlack = 16;
// Last of the standard colours, so loops over a kind's items run up to and including 17.
constexpr int kTransparent = 17;

// The picture at position i of the sorted name list has the ID 33229 + i. The ID of New lies just
// below the range, so it cannot meet a picture's ID however long the list grows.
constexpr int kImageFirst = 33229;
constexpr int kNewImage = 33228;
constexpr int kNewImageTool = 33224;

// The cast is to a reference, so a modal of another class throws std::bad_cast here instead of
// handing a null pointer to the steps.
ui::Dialog& AsDialog(QWidget& modal) {
    return dynamic_cast<ui::Dialog&>(modal);
}

// Answers the opacity prompt with the text; the field's first text comes
// back in shown.
nlx_test::ModalSteps AnswerOpacity(const QString& text, std::wstring* shown = nullptr) {
    // The step runs only after this function has returned, so both arguments are captured by
    // value. The string that shown points to must live until RunModal is done.
    return [text, shown](QWidget& modal) {
        ui::Dialog& dialog = AsDialog(modal);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Opacity"));
        // Read before the field is emptied below, or the first text would be lost.
        if (shown != nullptr)
            *shown = nlx_test::ReadText(dialog, NLX_EnterTextDialog::kText);
        // Emptied so that the text to be judged is the typed one alone, whatever the field started
        // with.
        dialog.SetControlText(NLX_EnterTextDialog::kText, L"");
        nlx_test::TypeInto(dialog, NLX_EnterTextDialog::kText, text);
        nlx_test::ClickControl(dialog, NLX_IDOK);
    };
}

TEST_F(VideoDialogOverlayTest, ColourItemsAreCheckedByTheColourRule) {
    // The colour bytes run alpha, blue, green, red from the top. Blue is found at alpha 0x80 and
    // at alpha 0 alike, while for the colour bytes 000000 the alpha separates transparent (00)
    // from black (FF).
    const struct {
        uint32_t color;
        int checked;  // the one standard colour checked
    } cases[] = {
        {0x80FF0000, kBlue},  // blue at half alpha
        {0x00000000, kTransparent},
        {0xFF000000, kBlack},
        {0x00FF0000, kBlue},
    };
    Select({0});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color);
        // The colour is set on the label itself and not by a command, so the loop tests the check
        // marks alone.
        Label(0).SetForeColor(NLX_Color(c.color));
        for (int standard = 1; standard <= 17; ++standard) {
            // The 17 items are asked in turn, so a second checked item would be noticed. The
            // fallback -1 fails in both cases if the handler leaves the check unset.
            const ui::CommandUpdate update = Update(kTextColors + standard - 1);
            EXPECT_TRUE(update.enabled.value_or(false));
            EXPECT_EQ(update.check.value_or(-1), standard == c.checked ? 1 : 0) << standard;
        }
        // The custom item stays unchecked as long as a standard colour matches.
        EXPECT_EQ(Check(kTextCustom), 0);
    }

    // An item sets its standard colour on its kind only.
    Label(0).SetForeColor(NLX_Color(0x80FF0000));
    // The text colour was set just before to a value with its own alpha, 0x80FF0000, so the check
    // after the command can tell whether any of its four bytes changed.
    Command(kBackgroundColors + kRed - 1);
    EXPECT_EQ(Label(0).GetBackColor(), NLX_Color::FromStandardIndex(kRed));
    EXPECT_EQ(Label(0).GetForeColor().GetValue(), 0x80FF0000u);
    Command(kBorderColors + kTransparent - 1);
    EXPECT_EQ(Label(0).GetBorderColor().GetValue(), 0u);
    EXPECT_EQ(Check(kBorderColors + kTransparent - 1), 1);
}

// With nothing selected the items are off. Afterwards the selection decides: one picture label in
// it is enough to disable them, while a picture label that is in the scene but not selected does
// no harm.
TEST_F(VideoDialogOverlayTest, ColourItemsNeedTextLabelsWithoutPictures) {
    EXPECT_FALSE(Enabled(kTextColors));
    EXPECT_FALSE(Enabled(kTextCustomTool));
    AddImage(L"logo");
    Label(1).SetImage(L"logo");
    Select({1});
    EXPECT_FALSE(Enabled(kBackgroundColors)) << "pictures only";
    Select({0, 1});
    EXPECT_FALSE(Enabled(kBorderColors)) << "mixed";
    EXPECT_FALSE(Enabled(kTextOpacity));
    Select({0});
    EXPECT_TRUE(Enabled(kBorderColors));
    EXPECT_TRUE(Enabled(kTextOpacity));
}

TEST_F(VideoDialogOverlayTest, CustomColourStartsFromTheCurrentOneAndKeepsItsAlpha) {
    nlx_test::ScriptedColorDialogs colors;
    Select({0});
    Label(0).SetForeColor(NLX_Color(0x80FF0000));
    // The answer has to be queued before the command, since the colour dialog opens and closes
    // inside it.
    colors.Choose(0x563412);
    Command(kTextCustom);
    ASSERT_EQ(colors.Shown().size(), 1u);
    // The dialog works without alpha: 0x80FF0000 goes in as 0xFF0000, and the answer 0x563412 gets
    // the old alpha 0x80 back, which makes 0x80563412.
    EXPECT_EQ(colors.Shown()[0], 0xFF0000u);
    EXPECT_EQ(Label(0).GetForeColor().GetValue(), 0x80563412u);
    // The chosen colour matches none of the 17 standard ones, so the check moves to the menu's
    // custom item and to its tool bar twin.
    EXPECT_EQ(Check(kTextCustom), 1);
    EXPECT_EQ(Check(kTextCustomTool), 1);
    for (int standard = 1; standard <= 17; ++standard)
        EXPECT_EQ(Check(kTextColors + standard - 1), 0) << standard;

    // The tool bar's button does the same; a cancel changes nothing.
    colors.Cancel();
    Command(kTextCustomTool);
    // A cancelled dialog is recorded too, so the count of two proves that the button opened one.
    EXPECT_EQ(colors.Shown().size(), 2u);
    EXPECT_EQ(Label(0).GetForeColor().GetValue(), 0x80563412u);
}

TEST_F(VideoDialogOverlayTest, OpacityTakesNumbersAndIgnoresOtherText) {
    Select({0, 1});
    // The rows build on each other, since the labels keep their value from row to row. 256 is cut
    // to 255 and -5 ends at 255 as well. The row xyz must leave the 254 of the row before it, a
    // value that neither a reset to 0 nor one to 255 would give.
    const struct {
        const char* text;
        uint32_t opacity;
    } cases[] = {{"128", 128}, {"256", 255}, {"0", 0}, {"-5", 255}, {"254", 254}, {"xyz", 254}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The command blocks in its modal dialog, so the answer is handed to RunModal together
        // with it.
        nlx_test::RunModal([&] { Command(kOpacity); },
                           {AnswerOpacity(QString::fromLatin1(c.text))});
        EXPECT_EQ(Label(0).GetAlphaMultiplier(), c.opacity);
        EXPECT_EQ(Label(1).GetAlphaMultiplier(), c.opacity);
    }
    // The field shows the common value, and nothing for a mix.
    std::wstring shown;
    nlx_test::RunModal([&] { Command(kOpacity); }, {AnswerOpacity("7", &shown)});
    EXPECT_EQ(shown, L"254");
    // The prompt before left both labels at 7. Setting one of them to 90 makes the mix for which
    // the field must stay empty.
    Label(1).SetAlphaMultiplier(90);
    nlx_test::RunModal([&] { Command(kOpacity); }, {AnswerOpacity("7", &shown)});
    // shown still held 254 from the prompt before, so the empty text really was read from this
    // one.
    EXPECT_EQ(shown, L"");
    EXPECT_EQ(Label(1).GetAlphaMultiplier(), 7u);
}

// The item's text compares the alpha bytes only: two different colours with alpha 0x80 count as
// the common value 128. An answer replaces the alpha byte and keeps the rest, so 300 is cut to 255
// and 0x80102030 becomes 0xFF102030.
TEST_F(VideoDialogOverlayTest, ColourOpacityItemsShowAndSetTheCommonAlpha) {
    Select({0, 1});
    Label(0).SetBackColor(NLX_Color(0x80102030));
    Label(1).SetBackColor(NLX_Color(0x80405060));
    EXPECT_EQ(Update(kBackgroundOpacity).text.value_or(L""), L"Edit &Opacity (128)...");
    Label(1).SetBackColor(NLX_Color(0x40405060));
    EXPECT_EQ(Update(kBackgroundOpacity).text.value_or(L""), L"Edit &Opacity (Multiple Values)...");
    nlx_test::RunModal([&] { Command(kBackgroundOpacity); }, {AnswerOpacity("300")});
    EXPECT_EQ(Label(0).GetBackColor().GetValue(), 0xFF102030u);
    EXPECT_EQ(Label(1).GetBackColor().GetValue(), 0xFF405060u);
    EXPECT_EQ(Update(kBackgroundOpacity).text.value_or(L""), L"Edit &Opacity (255)...");
}

TEST_F(VideoDialogOverlayTest, DynamicTextSetsOrAppendsTheFields) {
    // Nothing selected: a new label, selected, with the field alone.
    Command(33277);  // IP Addre&ss
    // The scene starts with four labels, so the new one has index 4. The size is asserted because
    // the lines below index that element.
    ASSERT_EQ(scene->GetOverlayElements().size(), 5u);
    ASSERT_EQ(scene->GetSelection().size(), 1u);
    EXPECT_EQ(scene->GetSelection()[0], scene->GetOverlayElements()[4].get());
    EXPECT_EQ(Label(4).GetTemplate(), L"%IPADDRESS%");

    Select({0});
    Command(33334);  // Append > Camera Name
    // Append puts a space between the old text and the field; the set command that follows
    // replaces the whole text, the appended field included.
    EXPECT_EQ(Label(0).GetTemplate(), L"Gate %NAME%");
    Command(33332);  // Date/Time (Long Format)
    EXPECT_EQ(Label(0).GetTemplate(), L"%DDD% %MMM% %DD% %YYYY% %TIME%");

    // Append with nothing selected empties the new label first.
    scene->ClearSelection();
    Command(33291);  // Append > Video URL
    // Six labels are the four from the start, the one made by the set command and this one.
    ASSERT_EQ(scene->GetOverlayElements().size(), 6u);
    EXPECT_EQ(Label(5).GetTemplate(), L"%VIDEOURL%");
}

TEST_F(VideoDialogOverlayTest, DynamicTextItemsFollowTheSelection) {
    constexpr int kSetName = 33331, kAppendName = 33334;
    AddImage(L"logo");
    Label(1).SetImage(L"logo");
    // Setting a field works on a picture label, since it replaces the content, but there is no
    // text to append to. Text and picture labels together allow neither.
    const struct {
        const char* name;
        std::vector<size_t> selected;
        bool set, append;
    } cases[] = {
        {"nothing", {}, true, true},
        {"text", {0}, true, true},
        {"picture", {1}, true, false},
        {"mixed", {0, 1}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Elements are added to the selection one by one below, so that of the row before must go
        // first. The row with nothing selected depends on this call alone.
        scene->ClearSelection();
        for (size_t index : c.selected)
            scene->SelectElement(scene->GetOverlayElements()[index].get(), true);
        EXPECT_EQ(Enabled(kSetName), c.set);
        EXPECT_EQ(Enabled(kAppendName), c.append);
    }
    // An empty selection enabled both items in the first row, so here it is the end of edit mode
    // that turns them off.
    ASSERT_EQ(model->SetSceneEditMode(device, false), NLX_STATUS_OK);
    scene->ClearSelection();
    EXPECT_FALSE(Enabled(kSetName));
    EXPECT_FALSE(Enabled(kAppendName));
}

TEST_F(VideoDialogOverlayTest, ANewTextLabelIsSelectedAndEditedInPlace) {
    EXPECT_TRUE(Enabled(32835));
    // A label is selected beforehand to show that the new one replaces the selection and does not
    // join it.
    Select({0});
    Command(32835);
    ASSERT_EQ(scene->GetOverlayElements().size(), 5u);
    ASSERT_EQ(scene->GetSelection().size(), 1u);
    EXPECT_EQ(scene->GetSelection()[0], scene->GetOverlayElements()[4].get());
    EXPECT_EQ(Label(4).GetTemplate(), L"Enter Text Here");
    EXPECT_TRUE(scene->IsTextEditing());
    EXPECT_EQ(scene->GetEditedElement(), scene->GetOverlayElements()[4].get());
    // The editing begun by the new label is ended here, so that IsTextEditing below can be true
    // only through the Edit Text command.
    ASSERT_EQ(scene->EndTextEdit(false), NLX_STATUS_OK);

    // Edit Text needs one text object.
    EXPECT_TRUE(Enabled(33310));
    Command(33310);
    EXPECT_TRUE(scene->IsTextEditing());
    ASSERT_EQ(scene->EndTextEdit(false), NLX_STATUS_OK);
    Select({0, 1});
    EXPECT_FALSE(Enabled(33310));

    ASSERT_EQ(model->SetSceneEditMode(device, false), NLX_STATUS_OK);
    // Outside edit mode the commands for a new text label, a bitmap file, Delete All, Edit Text
    // and Delete are off together.
    for (int id : {32835, 32961, 33324, 33310, 32842}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(VideoDialogOverlayTest, DeleteRemovesTheSelectionAndDeleteAllEverything) {
    EXPECT_FALSE(Enabled(32842));
    AddImage(L"logo");
    // The two labels in the middle go, so the former fourth one moves up to index 1 and the checks
    // by index below see Gate and Dock.
    Select({1, 2});
    EXPECT_TRUE(Enabled(32842));
    Command(32842);
    ASSERT_EQ(scene->GetOverlayElements().size(), 2u);
    EXPECT_EQ(Label(0).GetTemplate(), L"Gate");
    EXPECT_EQ(Label(1).GetTemplate(), L"Dock");
    // The overlay group of the device must shrink together with the scene's elements.
    EXPECT_EQ(Group().GetObjectCount(), 2u);

    // A font is added so that the last checks can show that Delete All empties the font list as
    // well as the labels; the picture added at the start does the same for the image list.
    ASSERT_EQ(scene->AddFont(NLX_SystemFont{L"DejaVu Sans", -12}), NLX_STATUS_OK);
    EXPECT_TRUE(Enabled(33324));
    Command(33324);
    EXPECT_TRUE(scene->GetOverlayElements().empty());
    EXPECT_EQ(Group().GetObjectCount(), 0u);
    EXPECT_EQ(scene->GetFontCount(), 0);
    EXPECT_EQ(scene->GetImageCount(), 0);
}

TEST_F(VideoDialogOverlayTest, SizesAlignmentAndFitToWidth) {
    EXPECT_FALSE(Enabled(33196));
    Select({0, 1});
    Command(33196);  // 640 x 480
    EXPECT_EQ(Label(0).GetNativeResolution(), (NLX_FontSize{640, 480}));
    EXPECT_EQ(Label(1).GetNativeResolution(), (NLX_FontSize{640, 480}));
    EXPECT_EQ(Check(33196), 1);
    EXPECT_EQ(Check(418), 0);
    // 640 x 480 is one of the preset sizes, so the custom size item stays unchecked until a size
    // is entered that matches no preset, such as 1000 x 500 below.
    EXPECT_EQ(Check(33199), 0);

    nlx_test::RunModal([&] { Command(33199); }, {[](QWidget& modal) {
                           auto& dialog = dynamic_cast<NLX_EnterResolutionDialog&>(modal);
                           // The dialog starts from the size the selected labels have in common,
                           // the one the preset has just set.
                           EXPECT_EQ(dialog.GetControlText(NLX_EnterResolutionDialog::kWidth),
                                     L"640");
                           dialog.SetControlText(NLX_EnterResolutionDialog::kWidth, L"");
                           nlx_test::TypeInto(dialog, NLX_EnterResolutionDialog::kWidth, "1000");
                           dialog.SetControlText(NLX_EnterResolutionDialog::kHeight, L"");
                           nlx_test::TypeInto(dialog, NLX_EnterResolutionDialog::kHeight, "500");
                           nlx_test::ClickControl(dialog, NLX_IDOK);
                       }});
    EXPECT_EQ(Label(1).GetNativeResolution(), (NLX_FontSize{1000, 500}));
    EXPECT_EQ(Check(33199), 1);
    EXPECT_EQ(Check(33196), 0);

    Command(33480);  // right
    EXPECT_EQ(Label(0).GetAutoSizeAlign(), NLX_OVERLAY_ALIGN_RIGHT);
    EXPECT_EQ(Check(33480), 1);
    EXPECT_EQ(Check(33479), 0);

    EXPECT_EQ(Check(33346), 0);
    // The item toggles: the first run switches the full width on for both labels, the second one
    // off again.
    Command(33346);
    EXPECT_TRUE(Label(0).IsFullWidth());
    EXPECT_TRUE(Label(1).IsFullWidth());
    EXPECT_EQ(Check(33346), 1);
    Command(33346);
    EXPECT_FALSE(Label(1).IsFullWidth());
}

TEST_F(VideoDialogOverlayTest, TheImagesPopUpListsNamesWithoutCaseAndItsItemsShowThem) {
    // Added out of order, so the expected list can come only from sorting.
    for (const wchar_t* name : {L"beta", L"Alpha", L"gamma"}) AddImage(name);
    QMenu menu;
    // The menu starts as a first item with the first picture's ID, a separator and New.
    // FillImageMenu puts the names in the place of that first item and keeps the rest.
    ui::InsertMenuItem(menu, -1, kImageFirst, L"__DNT_DUMMY");
    menu.addSeparator();
    ui::InsertMenuItem(menu, -1, kNewImage, L"&New...");
    panel->FillImageMenu(menu);
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 5);
    const wchar_t* names[] = {L"Alpha", L"beta", L"gamma"};
    for (int i = 0; i < 3; ++i) {
        // IDs follow the sorted order and not the order of adding, so item 33230 stands for beta
        // although beta was added first.
        EXPECT_EQ(ui::MenuItemId(*items[i]), kImageFirst + i);
        EXPECT_EQ(ui::FromQString(items[i]->text()), names[i]);
    }
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(ui::MenuItemId(*items[4]), kNewImage);

    EXPECT_FALSE(Enabled(kImageFirst + 1)) << "nothing selected";
    Select({0});
    EXPECT_TRUE(Enabled(kImageFirst + 1));
    Command(kImageFirst + 1);
    EXPECT_EQ(Label(0).GetImageName(), L"beta");
    EXPECT_EQ(Check(kImageFirst + 1), 1);
    EXPECT_EQ(Check(kImageFirst), 0);
    // Now a picture label: pictures only keeps the items.
    Command(kImageFirst + 2);
    EXPECT_EQ(Label(0).GetImageName(), L"gamma");
}

TEST_F(VideoDialogOverlayTest, WithoutImagesThePopUpKeepsOnlyNew) {
    QMenu menu;
    ui::InsertMenuItem(menu, -1, kImageFirst, L"__DNT_DUMMY");
    menu.addSeparator();
    ui::InsertMenuItem(menu, -1, kNewImage, L"&New...");
    panel->FillImageMenu(menu);
    // With no names to list, the first item goes and the separator with it, so that the menu does
    // not begin with a line.
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(ui::MenuItemId(*menu.actions()[0]), kNewImage);
}

TEST_F(VideoDialogOverlayTest, NewImagesStopAtThirtyTwo) {
    // 31 pictures leave room for one more; the 32nd turns both New items off.
    for (int i = 0; i < 31; ++i) AddImage(L"image" + std::to_wstring(i));
    EXPECT_TRUE(Enabled(kNewImage));
    EXPECT_TRUE(Enabled(kNewImageTool));
    AddImage(L"last");
    EXPECT_FALSE(Enabled(kNewImage));
    EXPECT_FALSE(Enabled(kNewImageTool));
}

TEST_F(VideoDialogOverlayTest, AFileThatIsNoBitmapIsRefused) {
    log.ExpectErrors();
    nlx_test::TempFolder folder;
    const std::string path = (folder.Path() / ".bmp").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the command opens the file.
    std::ofstream(path) << "not a picture\n";
    files.Choose(std::wstring(path.begin(), path.end()));
    Command(32961);
    ASSERT_EQ(files.Shown().size(), 1u);
    EXPECT_FALSE(files.Shown()[0].save);
    EXPECT_EQ(files.Shown()[0].filter, L"Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*||");
    EXPECT_EQ(files.Shown()[0].defaultExtension, L"bmp");
    EXPECT_EQ(BoxesStartingWith(L"An error occurred while loading the bitmap file.  It may be in "
                                L"an incorrect or unsupported format:"),
              1);
    // The refusal must come before anything is added: neither a label nor a picture is left
    // behind.
    EXPECT_EQ(scene->GetOverlayElements().size(), 4u);
    EXPECT_EQ(scene->GetImageCount(), 0);
}

TEST_F(VideoDialogOverlayTest, TheGridCommandsChangeTheGridAndSaveTheSettings) {
    // Reads the file again through a second profile and settings object, so a result shows what
    // was written to disk and not what the panel's settings hold in memory.
    const auto saved = [&] {
        NLX_SettingsProfile again(L"KVX", L"Quendrel", config.Path().string());
        EXPECT_EQ(again.Open(), NLX_STATUS_OK);
        auto read = std::make_unique<NLX_SettingsQuendrel>(&again);
        EXPECT_EQ(read->Load(), NLX_STATUS_OK);
        return std::make_tuple(read->videoGridCX.value, read->videoGridCY.value,
                               read->videoGridBorder.value);
    };
    Command(33306);  // 2 x 2
    // A grid of n cells needs n + 1 lines with its borders: 2 x 2 gives 3, and 4 x 4 gives 5 each
    // way.
    EXPECT_EQ(std::get<0>(saved()), 3);
    Command(33304);  // 4 x 4
    EXPECT_EQ(scene->GetGrid().GetVerticalLines(), 5);
    EXPECT_EQ(scene->GetGrid().GetHorizontalLines(), 5);
    EXPECT_EQ(saved(), std::make_tuple(5, 5, 1));
    EXPECT_EQ(Check(33304), 1);
    EXPECT_EQ(Check(33306), 0);

    Command(33303);  // Title Safe Border
    EXPECT_EQ(scene->GetGrid().GetBorderMode(), 2);
    EXPECT_EQ(std::get<2>(saved()), 2);
    EXPECT_EQ(Update(33303).radio, true);
    EXPECT_EQ(Update(33305).radio, false);
    // The same state once more through a real menu action, where the radio mark must arrive as a
    // checked item.
    QAction item;
    ui::UpdateAction(item, 33303, panel->Commands());
    EXPECT_TRUE(item.isChecked());

    // The grid's first visibility is read and not assumed; the checks after the toggle compare
    // with its opposite.
    const bool shown = scene->GetGrid().IsVisible();
    Command(33299);
    EXPECT_NE(scene->GetGrid().IsVisible(), shown);
    EXPECT_EQ(settings.videoGrid.value, shown ? 0 : 1);
    EXPECT_EQ(Check(33299), shown ? 0 : 1);
}

TEST_F(VideoDialogOverlayTest, TransparentColourAndPropertiesAreAlwaysDisabled) {
    // A label is selected so that an empty selection cannot be the reason for the disabled items.
    Select({0});
    EXPECT_FALSE(Enabled(32964));
    EXPECT_FALSE(Enabled(32838));
}

}  // namespace
