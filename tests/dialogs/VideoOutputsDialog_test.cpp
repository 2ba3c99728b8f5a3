// The video outputs panel over a simulation camera whose video group comes
// from a streams file: the transposed grid and its cell editors, the menus
// of "+" and "-", the Test link's boxes, the option boxes and the form over
// the snapshot upload URL.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "camera/ConfigSavedDevice.h"
#include "camera/ConfigValidator.h"
#include "core/UIServices.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menus.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "quendrel/dialogs/video/VideoOutputsDialog.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "support/TestSourceDir.h"
#include "uiframework/PanelTest.h"

namespace {

using D = NLX_VideoOutputsDialog;

constexpr wchar_t kUploadUrl[] =
    L"ftp://cam:pw%40x@10.0.0.5:2100/snaps/img.jpg?freq=PT3H&start=08:15:00&end=18:30:00&tod=true";

std::string Fixture(const char* name) {
    std::ifstream in(std::string(nlx_test::TestSourceDir()) + "/fixtures/" + name,
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class VideoOutputsTest : public nlx_test::PanelTest {
  protected:
    VideoOutputsTest() { NLX_RegisterQuendrelDialogs(); }
    ~VideoOutputsTest() override {
        if (frame)
            frame->takeCentralWidget();
        frame.reset();
    }

    // A device of the model with the test's streams file and the video
    // features, and the panel over it inside a frame.
    void Open(int32_t model, const char* file = "video-outputs.kvxstreams") {
        camera = OpenCamera();
        ASSERT_EQ(camera->SetCameraModel(model, true), NLX_STATUS_OK);
        NLX_Version bootLoader;
        bootLoader.date.SetDateTime(2020, 1, 1, 0, 0, 0);
        camera->SetDeviceVersion(NLX_Camera::kBootLoader, bootLoader, false);
        for (int32_t feature : {9, 10, 83}) camera->SetFeature(feature, true);
        NLX_ConfigSavedDevice content(camera, NLX_CONFIG_KIND_STREAMS);
        ASSERT_EQ(NLX_ReadConfigDocument(Fixture(file), content), 0);
        if (frame)
            frame->takeCentralWidget();
        frame = std::make_unique<ui::Frame>();
        panel = MakePanel<D>();
        frame->SetView(panel);
        frame->resize(900, 900);
        frame->show();
        nlx_test::Pump();
        panel->Reload(camera);
        sink.events.clear();
    }
    NLX_DevicePropertiesVideo& Video() { return *camera->GetDeviceProperties()->GetVideo(); }
    NLX_DevicePropertiesVideoStreaming& Stream(const wchar_t* id) {
        return *Video().FindStream(id);
    }
    NLX_ListCtrlEdit& List() { return panel->List(); }
    std::wstring Cell(int column, int row) { return List().GetItemText(row, column); }
    int ColumnOf(const wchar_t* id) {
        for (size_t i = 1; i < panel->GetRecords().size(); ++i)
            if (panel->GetRecords()[i].output->GetId() == id)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<std::wstring> Offered() {
        std::vector<std::wstring> texts;
        NLX_ModelViewComboBox* combo = List().ComboBox();
        for (int i = 0; combo != nullptr && i < combo->count(); ++i)
            texts.push_back(combo->itemText(i).toStdWString());
        return texts;
    }
    // Opens the cell's editor, types the text and commits; the answer of
    // the commit (0 accepted).
    NLX_Status Edit(int column, int row, const std::wstring& text) {
        panel->BeginCellEdit(column, row);
        EXPECT_TRUE(List().IsEditing());
        if (NLX_ModelViewComboBox* combo = List().ComboBox(); combo && combo->isVisible()) {
            const int found = combo->FindStringExact(-1, text);
            combo->SetCurSel(found);
            if (found < 0)
                combo->setEditText(QString::fromStdWString(text));
        } else {
            List().EditBox()->setText(QString::fromStdWString(text));
        }
        return List().EndEdit(true, true);
    }
    std::vector<int32_t> PropertyCodes() {
        nlx_test::Pump();
        std::vector<int32_t> codes;
        for (const nlx_test::SeenEvent& event : sink.Of("property")) codes.push_back(event.value);
        return codes;
    }
    size_t CountOf(int32_t code) {
        const std::vector<int32_t> codes = PropertyCodes();
        return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
    }
    bool Enabled(int id) { return panel->GetControl(id)->isEnabled(); }
    bool Checked(int id) { return panel->Control<ui::CheckBox>(id)->GetCheck() == ui::kChecked; }
    void Click(int id) { ASSERT_TRUE(nlx_test::ClickControl(*panel, id)); }
    // Chooses the item of the next popup that opens and records what it
    // offered; -1 closes it.
    void ChooseFromNextPopup(int item) {
        poll = std::make_unique<QTimer>();
        QObject::connect(poll.get(), &QTimer::timeout, [this, item] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (popup == nullptr)
                return;
            poll->stop();
            offered.clear();
            for (QAction* action : popup->actions())
                offered.push_back(ui::MenuItemText(*action).toStdWString());
            if (item < 0) {
                popup->close();
                return;
            }
            for (int i = 0; i <= item; ++i) QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        poll->start(5);
    }

    nlx_test::ShellCamera* camera = nullptr;
    Geometry::CGeometryWnd<D>* panel = nullptr;
    std::unique_ptr<ui::Frame> frame;
    std::vector<std::wstring> offered;
    std::unique_ptr<QTimer> poll;
};

// ---- the grid

TEST_F(VideoOutputsTest, EveryOutputIsAColumnAndTheCodecCellOffersTheModelsTable) {
    Open(25);
    ASSERT_EQ(List().GetColumnCount(), 4);
    EXPECT_EQ(List().headerItem()->text(1), QStringLiteral("Monitor"));
    EXPECT_EQ(List().headerItem()->text(2), QStringLiteral("Stream One"));
    EXPECT_EQ(List().headerItem()->text(3), QStringLiteral("Stream Two"));
    EXPECT_EQ(Cell(0, NLX_VIDEO_ROW_BIT_RATE), L"Bit Rate (Kbps)");
    const int one = ColumnOf(L"S1");
    EXPECT_EQ(Cell(one, NLX_VIDEO_ROW_ENABLED), L"1");
    EXPECT_EQ(Cell(one, NLX_VIDEO_ROW_SOURCE), L"Integrated Camera");
    EXPECT_EQ(Cell(one, NLX_VIDEO_ROW_CODEC), L"H.264 (High Profile, Default)");
    EXPECT_EQ(Cell(one, NLX_VIDEO_ROW_FRAME_RATE), L"15/30");
    EXPECT_EQ(Cell(one, NLX_VIDEO_ROW_RESOLUTION), L"720 x 480 (NTSC D1)");
    EXPECT_EQ(Cell(one, NLX_VIDEO_ROW_DESTINATION), L"Automatic");
    EXPECT_EQ(Cell(ColumnOf(L"D1"), NLX_VIDEO_ROW_CODEC), L" N/A");
    // The columns share the width beyond the labels.
    EXPECT_EQ(List().columnWidth(0), 100);
    EXPECT_GT(List().columnWidth(1), 100);
    EXPECT_LE(std::abs(List().columnWidth(1) - List().columnWidth(3)), 2);
    EXPECT_EQ(List().visualItemRect(List().topLevelItem(2)).height(), 16);
    // The list grows no taller than its header and thirteen rows.
    const Geometry::CBindCtlToConstraint* bound = panel->Bindings().Find(D::kList);
    ASSERT_NE(bound, nullptr);
    EXPECT_GE(bound->limit.height(), 13 * 16);
    EXPECT_LT(bound->limit.height(), 13 * 16 + 80);

    panel->BeginCellEdit(one, NLX_VIDEO_ROW_CODEC);
    EXPECT_EQ(Offered(),
              (std::vector<std::wstring>{L"H.264 (High Profile, Default)", L"H.264 (Main Profile)",
                                         L"H.264 (Baseline Profile)", L"MJPEG", L"MPEG-4",
                                         L"H.265 (Main Profile)", L"H.265 (Main 10 Profile)"}));
    List().CancelEdit(true);
    ASSERT_EQ(Edit(one, NLX_VIDEO_ROW_CODEC, L"H.265 (Main 10 Profile)"), NLX_STATUS_OK);
    EXPECT_EQ(Stream(L"S1").GetVideoCodec(), NLX_VIDEO_CODEC_H265);
    EXPECT_EQ(Stream(L"S1").GetVideoCodecProfile(), 5);
    EXPECT_EQ(Cell(one, NLX_VIDEO_ROW_CODEC), L"H.265 (Main 10 Profile)");
    const std::vector<int32_t> codes = PropertyCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), 32), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), 33), codes.end());
    EXPECT_EQ(List().GetCellEditor(one, NLX_VIDEO_ROW_CONTAINER), NLX_LIST_EDIT_COMBO);
    // The grid's editors are also the ones the records hold.
    EXPECT_EQ(panel->GetRecords()[one].codec, NLX_VIDEO_CODEC_H265);
}

TEST_F(VideoOutputsTest, ResolutionsFollowTheModelsTableAndADisplayHasNoneOnOtherModels) {
    Open(12);
    panel->BeginCellEdit(ColumnOf(L"S1"), NLX_VIDEO_ROW_RESOLUTION);
    EXPECT_EQ(Offered(), (std::vector<std::wstring>{L"720 x 480 (NTSC D1)", L"704 x 480 (4CIF)",
                                                    L"704 x 240 (2CIF)", L"640 x 480 (NTSC SDTV)",
                                                    L"640 x 240 (HVGA)", L"352 x 240 (CIF)",
                                                    L"320 x 240 (QVGA)"}));
    List().CancelEdit(true);
    const int display = ColumnOf(L"D1");
    EXPECT_EQ(List().GetCellEditor(display, NLX_VIDEO_ROW_RESOLUTION), NLX_LIST_EDIT_NONE);
    EXPECT_EQ(Cell(display, NLX_VIDEO_ROW_RESOLUTION), L"720 x 480 (NTSC D1)");
    // The five-entry codec table, and no H.265 encoder to add.
    panel->BeginCellEdit(ColumnOf(L"S1"), NLX_VIDEO_ROW_CODEC);
    ASSERT_EQ(Offered().size(), 5u);
    EXPECT_EQ(Offered().back(), L"MPEG-4 (Simple Profile)");
    List().CancelEdit(true);
    ChooseFromNextPopup(-1);
    Click(D::kAdd);
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"H.26&4 Encoder", L"&MPEG-4 Encoder",
                                                  L"M&JPEG Encoder"}));
}

// Each row's rules: what is refused keeps the editor with the typed text,
// what is out of range is clamped.
TEST_F(VideoOutputsTest, CellEditsAreRefusedOrClampedByTheirRows) {
    Open(25);
    const int one = ColumnOf(L"S1");
    const int two = ColumnOf(L"S2");
    const int32_t maximum = Stream(L"S1").GetBitRateMaximum();
    struct Case {
        int column;
        int row;
        const wchar_t* typed;
        bool accepted;
        const wchar_t* shown;
    } cases[] = {
        {one, NLX_VIDEO_ROW_BIT_RATE, L"abc", false, L"1000"},
        {one, NLX_VIDEO_ROW_BIT_RATE, L"99999", true, nullptr},
        {one, NLX_VIDEO_ROW_IDR_PERIOD, L"-3", true, L"1"},
        {one, NLX_VIDEO_ROW_IDR_PERIOD, L"1000", true, L"450"},
        {one, NLX_VIDEO_ROW_QUALITY, L"101", true, L"100"},
        {one, NLX_VIDEO_ROW_QUALITY, L"-5", true, L"0"},
        {one, NLX_VIDEO_ROW_FRAME_RATE, L"fast", false, L"15/30"},
        {one, NLX_VIDEO_ROW_SLICE_MODE, L"Packet Size", true, L"Packet Size"},
        {one, NLX_VIDEO_ROW_SOURCE, L"Nowhere", false, L"Integrated Camera"},
        {two, NLX_VIDEO_ROW_DESTINATION, L"224.0.0.9", false, L"Automatic"},
        {two, NLX_VIDEO_ROW_DESTINATION, L"239.1.1.1", true, L"239.1.1.1"},
        {one, NLX_VIDEO_ROW_DESTINATION, L"239.1.1.1", false, L"Automatic"},
        {one, NLX_VIDEO_ROW_DESTINATION, L"10.0.0.7", true, L"10.0.0.7"},
        {one, NLX_VIDEO_ROW_DESTINATION, L"   ", true, L"Automatic"},
    };
    for (const Case& c : cases) {
        const NLX_Status answer = Edit(c.column, c.row, c.typed);
        EXPECT_EQ(answer == NLX_STATUS_OK, c.accepted) << c.row << " " << c.typed;
        if (!c.accepted) {
            EXPECT_TRUE(List().IsEditing()) << c.typed;
            const QString kept = List().EditBox() && List().EditBox()->isVisible()
                                     ? List().EditBox()->text()
                                     : List().ComboBox()->currentText();
            EXPECT_EQ(kept.toStdWString(), c.typed);
            List().CancelEdit(true);
        }
        const std::wstring shown =
            c.shown != nullptr ? std::wstring(c.shown) : std::to_wstring(maximum);
        EXPECT_EQ(Cell(c.column, c.row), shown) << c.row << " " << c.typed;
    }
    EXPECT_EQ(Stream(L"S1").GetBitRate(), maximum);
    EXPECT_EQ(Stream(L"S1").GetIdrInterval(), 450);
    EXPECT_EQ(Stream(L"S1").GetQuality(), 0);
    EXPECT_EQ(Stream(L"S1").GetSliceMode(), 1);
    EXPECT_FALSE(Stream(L"S1").GetDestination().IsSet());
    EXPECT_EQ(Stream(L"S2").GetDestination().GetText(), L"239.1.1.1");
    // The cell's tip is its text once the edit is in the device's group.
    EXPECT_EQ(List().topLevelItem(NLX_VIDEO_ROW_QUALITY)->toolTip(one), QStringLiteral("0"));
    // The message line tells the state of the configuration after an edit.
    NLX_ConfigValidator validator;
    validator.Validate(*camera, NLX_CONFIG_VALIDATE_ALL);
    ASSERT_TRUE(validator.HasErrors());
    EXPECT_EQ(frame->PromptPane()->text().toStdWString(), validator.FormatErrors(nullptr));
}

TEST_F(VideoOutputsTest, AnMjpegStreamGreysTheRowsItHasNot) {
    Open(25);
    const int one = ColumnOf(L"S1");
    ASSERT_EQ(Edit(one, NLX_VIDEO_ROW_CODEC, L"MJPEG"), NLX_STATUS_OK);
    for (int row : {5, 6, 7, 9, 12})
        EXPECT_EQ(List().GetCellEditor(one, row), NLX_LIST_EDIT_NONE) << row;
    for (int row : {5, 6, 7, 9}) EXPECT_EQ(Cell(one, row), L" N/A") << row;
    EXPECT_EQ(Cell(one, NLX_VIDEO_ROW_CONTAINER), L"None (Default)");
    EXPECT_EQ(List().GetCellEditor(one, NLX_VIDEO_ROW_QUALITY), NLX_LIST_EDIT_COMBO);
    EXPECT_EQ(Stream(L"S1").GetVideoCodec(), NLX_VIDEO_CODEC_MJPEG);
}

TEST_F(VideoOutputsTest, EnterWalksDownAColumnAndOnToTheNextAndBack) {
    Open(25);
    const int display = ColumnOf(L"D1");
    const int two = ColumnOf(L"S2");
    // The display's last editor is its frame rate.
    panel->BeginCellEdit(display, NLX_VIDEO_ROW_FRAME_RATE);
    ASSERT_TRUE(List().IsEditing());
    QTest::keyClick(List().ComboBox()->lineEdit(), Qt::Key_Return);
    int column = -1;
    EXPECT_TRUE(List().IsEditing());
    column = List().currentColumn();
    EXPECT_EQ(column, display);
    // Row 4 has an editor on this model.
    EXPECT_EQ(List().indexOfTopLevelItem(List().currentItem()), NLX_VIDEO_ROW_RESOLUTION);
    QTest::keyClick(List().ComboBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(List().currentColumn(), display + 1);
    EXPECT_EQ(List().indexOfTopLevelItem(List().currentItem()), NLX_VIDEO_ROW_ENABLED);
    // From the last editor of the last column back to the first column.
    panel->BeginCellEdit(two, NLX_VIDEO_ROW_CONTAINER);
    ASSERT_TRUE(List().IsEditing());
    QTest::keyClick(List().ComboBox()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(List().currentColumn(), display);
    EXPECT_EQ(List().indexOfTopLevelItem(List().currentItem()), NLX_VIDEO_ROW_ENABLED);
    // Escape closes the editor without a commit.
    QTest::keyClick(&List(), Qt::Key_Escape);
    EXPECT_FALSE(List().IsEditing());
}

TEST_F(VideoOutputsTest, AClickOnTheEnabledCellTogglesTheOutput) {
    Open(25);
    const int one = ColumnOf(L"S1");
    const QRect cell = List().GetSubItemRect(NLX_VIDEO_ROW_ENABLED, one);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                      List().viewport()->mapFrom(&List(), cell.center()));
    EXPECT_EQ(Cell(one, NLX_VIDEO_ROW_ENABLED), L"0");
    EXPECT_FALSE(Video().IsOutputConnected(Stream(L"S1")));
    EXPECT_FALSE(panel->GetRecords()[one].enabled);
}

TEST_F(VideoOutputsTest, AProfileOfADeletedSourceAndTheLossOfTheOutputsFeature) {
    Open(25);
    EXPECT_EQ(Cell(ColumnOf(L"S2"), NLX_VIDEO_ROW_SOURCE), L"<Unknown Source> (X9)");
    EXPECT_TRUE(Enabled(D::kList));
    camera->SetFeature(10, false);
    camera->NotifySettingChanged(96);
    nlx_test::Pump();
    EXPECT_EQ(List().GetColumnCount(), 1);
    EXPECT_EQ(panel->GetRecords().size(), 1u);
    EXPECT_FALSE(Enabled(D::kList));
    EXPECT_FALSE(Enabled(D::kMulticast));
}

// A change made elsewhere reaches the grid; one that the panel's own
// writes cause while it is busy does not.
TEST_F(VideoOutputsTest, PropertyEventsUpdateTheColumnOfTheOutput) {
    Open(25);
    const int one = ColumnOf(L"S1");
    camera->GetPropertySetters().SetVideoOutputBitRate(&Stream(L"S1"), 1500);
    nlx_test::Pump();
    EXPECT_EQ(Cell(one, NLX_VIDEO_ROW_BIT_RATE), L"1500");
    camera->GetPropertySetters().SetVideoOutputCodec(&Stream(L"S1"), NLX_VIDEO_CODEC_MJPEG);
    nlx_test::Pump();
    EXPECT_EQ(List().GetCellEditor(one, NLX_VIDEO_ROW_BIT_RATE), NLX_LIST_EDIT_NONE);
    EXPECT_EQ(Cell(one, NLX_VIDEO_ROW_CONTAINER), L"None (Default)");
}

// ---- commands

TEST_F(VideoOutputsTest, MinusListsTheStreamsOnlyAndNothingWithoutOne) {
    Open(25);
    ChooseFromNextPopup(-1);
    Click(D::kRemove);
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"Stream One", L"Stream Two"}));
    std::wstring prompt;
    EXPECT_TRUE(panel->GetCommandPrompt(D::kRemoveFirst + 1, prompt));
    EXPECT_EQ(prompt, L"Remove the selected video output");

    Open(25, "video-displays.kvxstreams");
    NLX_DevicePropertiesVideo::Outputs streams;
    Video().TakeStreams(streams);
    panel->Reload(camera);
    ASSERT_GE(panel->GetRecords().size(), 2u);
    offered.clear();
    ChooseFromNextPopup(-1);
    Click(D::kRemove);
    nlx_test::Pump();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(offered.empty());
}

TEST_F(VideoOutputsTest, TheTestLinkShowsTheErrorsOfTheVideoGroup) {
    Open(25);
    // The upload is on, and no MJPEG stream feeds it.
    panel->TestOutputSettings();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text.rfind(L"There are one or more items that must be fixed", 0),
              0u);
    EXPECT_EQ(boxes.Shown()[0].style & 0xF, NLX_MB_OK);
}

// ---- options and the upload form

TEST_F(VideoOutputsTest, TheUploadUrlIsSplitIntoItsFields) {
    Open(25);
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kServer), L"10.0.0.5:2100");
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kUser), L"cam");
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kPassword), L"pw@x");
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kDirectory), L"snaps");
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kFile), L"img.jpg");
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kEvery), L"3");
    auto& units = *panel->Control<NLX_ComboBoxEnum>(D::kUnit);
    EXPECT_EQ(units.GetSelectedValue(), NLX_TIMESPAN_HOURS);
    EXPECT_TRUE(Checked(D::kTimeOfDay));
    EXPECT_FALSE(Checked(D::kPresetTriggered));
    const NLX_Timestamp from = panel->Control<ui::TimePicker>(D::kFrom)->GetTime();
    EXPECT_EQ(from.hour, 8);
    EXPECT_EQ(from.minute, 15);
    EXPECT_TRUE(Checked(D::kUpload));
    EXPECT_EQ(panel->Control<QLineEdit>(D::kPassword)->echoMode(), QLineEdit::Password);

    const struct {
        const wchar_t* url;
        const wchar_t* every;
        int32_t unit;
        const wchar_t* server;
    } cases[] = {
        {L"ftp://h/x.jpg?freq=PT45S", L"45", NLX_TIMESPAN_SECONDS, L"h"},
        {L"ftp://h:21/x.jpg?freq=PT90M", L"90", NLX_TIMESPAN_MINUTES, L"h"},
        {L"ftp://h:2121/x.jpg?freq=PT0H0M0S", L"0", NLX_TIMESPAN_SECONDS, L"h:2121"},
    };
    for (const auto& c : cases) {
        panel->ShowUploadUrl(c.url);
        EXPECT_EQ(nlx_test::ReadText(*panel, D::kEvery), c.every) << c.url;
        EXPECT_EQ(units.GetSelectedValue(), c.unit) << c.url;
        EXPECT_EQ(nlx_test::ReadText(*panel, D::kServer), c.server) << c.url;
    }
    // Filling the fields wrote nothing.
    EXPECT_EQ(CountOf(76), 0u);
    EXPECT_EQ(Video().GetSnapshotUploadUrl(), kUploadUrl);
}

TEST_F(VideoOutputsTest, EveryChangeOfTheFormWritesTheUrlOnce) {
    Open(25);
    ASSERT_TRUE(nlx_test::TypeInto(*panel, D::kServer, QStringLiteral("1")));
    EXPECT_EQ(CountOf(76), 1u);
    EXPECT_EQ(
        Video().GetSnapshotUploadUrl().rfind(L"ftp://cam:pw%40x@10.0.0.5:21001/snaps/img.jpg?", 0),
        0u)
        << Video().GetSnapshotUploadUrl();
    ASSERT_TRUE(nlx_test::TypeInto(*panel, D::kPassword, QStringLiteral("z")));
    EXPECT_EQ(CountOf(76), 2u);
    // A unit chosen and a time stepped by the user write it too.
    ASSERT_TRUE(nlx_test::SelectItem(*panel, D::kUnit, 1));
    EXPECT_EQ(CountOf(76), 3u);
    EXPECT_NE(Video().GetSnapshotUploadUrl().find(L"freq=PT3M"), std::wstring::npos);
    ASSERT_TRUE(nlx_test::SelectItem(*panel, D::kUnit, 2));
    auto* from = panel->Control<ui::TimePicker>(D::kFrom);
    from->setFocus();
    from->setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(from, Qt::Key_Up);
    EXPECT_EQ(CountOf(76), 5u);
    EXPECT_NE(Video().GetSnapshotUploadUrl().find(L"start=09:15:00"), std::wstring::npos)
        << Video().GetSnapshotUploadUrl();
    QTest::keyClick(from, Qt::Key_Down);
    sink.events.clear();

    // The time filter off greys the times, keeps them and writes at once.
    Click(D::kTimeOfDay);
    EXPECT_EQ(CountOf(76), 1u);
    EXPECT_FALSE(Enabled(D::kFrom));
    EXPECT_FALSE(Enabled(D::kUntil));
    EXPECT_EQ(panel->Control<ui::TimePicker>(D::kUntil)->GetTime().hour, 18);
    const std::wstring url = Video().GetSnapshotUploadUrl();
    EXPECT_EQ(url.find(L"tod="), std::wstring::npos) << url;
    EXPECT_NE(url.find(L"start=08:15:00"), std::wstring::npos) << url;
    EXPECT_NE(url.find(L"end=18:30:00"), std::wstring::npos) << url;
    EXPECT_NE(url.find(L"freq=PT3H"), std::wstring::npos) << url;

    // The upload off greys every field but its own box; the URL stays.
    Click(D::kUpload);
    EXPECT_FALSE(Video().GetSnapshotUploadEnabled());
    EXPECT_TRUE(Enabled(D::kUpload));
    for (int id : {D::kServer, D::kDirectory, D::kFile, D::kUser, D::kPassword, D::kEvery, D::kUnit,
                   D::kPresetTriggered, D::kTimeOfDay, D::kFrom, D::kServerLabel})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(Video().GetSnapshotUploadUrl(), url);
    EXPECT_FALSE(log.Contains(L"pw@x"));
    EXPECT_FALSE(log.Contains(L"pw%40x"));
}

TEST_F(VideoOutputsTest, OptionBoxesShowAndWriteTheirFlags) {
    Open(9);
    EXPECT_TRUE(Enabled(D::kCrop));
    const bool multicast = Video().GetMulticastAlwaysOn();
    EXPECT_EQ(Checked(D::kMulticast), multicast);
    Click(D::kMulticast);
    EXPECT_EQ(Video().GetMulticastAlwaysOn(), !multicast);
    Click(D::kCrop);
    EXPECT_EQ(Video().GetAspectRatioConversion(), 1);
    Click(D::kVideoLoss);
    EXPECT_EQ(Video().GetShowVideoLoss(), Checked(D::kVideoLoss));
    const std::vector<int32_t> codes = PropertyCodes();
    EXPECT_EQ(codes, (std::vector<int32_t>{121, 118, 123}));
    // A change from elsewhere ticks the box.
    camera->GetPropertySetters().SetVideoBootLogo(0);
    nlx_test::Pump();
    EXPECT_FALSE(Checked(D::kBootLogo));

    Open(6);
    EXPECT_TRUE(Enabled(D::kMulticast));
    EXPECT_FALSE(Enabled(D::kCrop));
}

}  // namespace
