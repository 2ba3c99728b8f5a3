/*
 * Tests the dialog that lists a device's video sources and the editors it opens for them. The
 * fixture opens a camera, empties its video group and lets a test add sources; Make then creates
 * the panel, which shows them as rows. Changes travel both ways: a committed cell edit or an OK in
 * an editor goes into the device's properties, while a property event or a Reload brings the
 * device's state into the rows. Sources are therefore added before Make, or a reload has to
 * follow. The tests set a source's fields while holding the lock of the property root.
 */
#include "quendrel/dialogs/video/VideoSourcesDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "camera/ConfigValidator.h"
#include "comms/User.h"
#include "core/UIServices.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Menus.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "quendrel/panels/EditVideoSourceQuadDialog.h"
#include "quendrel/panels/EditVideoSourceRtpDialog.h"
#include "quendrel/panels/EditVideoSourceRtspDialog.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "support/gui/RunModal.h"
#include "uiframework/PanelTest.h"

namespace {

using D = NLX_VideoSourcesDialog;
using Network = NLX_DevicePropertiesVideoSourceNetwork;
using Source = NLX_DevicePropertiesVideoSource;

// The camera is there from the constructor on, but panel is null until Make, and the helpers that
// use the list or the commands need it.
class VideoSourcesTest : public nlx_test::PanelTest {
  protected:
    VideoSourcesTest() {
        NLX_RegisterQuendrelDialogs();
        // 84 is the feature that a test later switches off to make the sources unconfigurable.
        camera = OpenCamera({9, 84});
        // EXPECT, because a fatal ASSERT returns from its function and cannot be used in a
        // constructor.
        EXPECT_EQ(Root().ResetChild(NLX_DeviceProperties::kVideo), NLX_STATUS_OK);
        // Without the default camera source.
        NLX_DevicePropertiesVideo::Sources none;
        // Row numbers and counts in the tests rely on this empty start.
        Video().TakeSources(none);
    }
    NLX_DeviceProperties& Root() { return *camera->GetDeviceProperties(); }
    // Fetched anew on each call: one test resets the video group, after which a kept pointer could
    // be stale.
    NLX_DevicePropertiesVideo& Video() { return *Root().GetVideo(); }
    // A new source of the device's own group.
    Source* Add(int32_t type, const std::wstring& name) {
        // Held over both calls, so that others who take the lock do not meet the source before it
        // has its name.
        NLX_LockObject hold(Root().GetLock());
        Source* source = nullptr;
        EXPECT_EQ(Video().AddSource(type, source), NLX_STATUS_OK);
        // EXPECT does not stop the test, so a failed AddSource is reported here without a null
        // pointer being used.
        if (source != nullptr)
            source->SetName(name);
        return source;
    }
    Network* AddNetwork(const std::wstring& name, int32_t type) {
        // The cast holds because Add was asked for a network source. Add has given its lock back
        // by the time this method takes its own.
        auto* network = static_cast<Network*>(Add(NLX_VIDEO_SOURCE_NETWORK, name));
        NLX_LockObject hold(Root().GetLock());
        network->SetSourceType(type);
        return network;
    }
    D* Make() {
        panel = MakePanel<D>();
        // A fixed, low height lets a test with forty rows count on a scroll range.
        panel->resize(600, 200);
        nlx_test::Pump();
        return panel;
    }
    void Reload() {
        panel->Reload(camera);
        nlx_test::Pump();
    }
    // The row of the source with the name.
    int RowOf(const std::wstring& name) {
        // Looking rows up by name keeps a test independent of the order of the list. The first
        // match wins, and -1 means that no row shows the name.
        for (int row = 0; row < panel->List()->GetItemCount(); ++row)
            if (panel->List()->GetItemText(row, D::kName) == name)
                return row;
        return -1;
    }
    // Opens the cell's editor, types the text and commits: the commit's status.
    NLX_Status Type(int column, int row, const std::wstring& text) {
        // Goes through the list's own editing, so the panel's checks run as they do for a user.
        // Text the panel refuses comes back as a status other than NLX_STATUS_OK.
        EXPECT_EQ(panel->BeginCellEdit(column, row), NLX_STATUS_OK);
        QLineEdit* edit = panel->List()->EditBox();
        EXPECT_NE(edit, nullptr);
        if (edit == nullptr)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        edit->setText(QString::fromStdWString(text));
        return panel->List()->EndEdit(true, false);
    }
    bool EditEnabled() {
        // Asks by way of the command routing, as a menu does before it shows an item, and not by
        // looking at a control.
        ui::CommandUpdate update(D::kEditSource);
        panel->Commands().OnCmdMsg(D::kEditSource, &update);
        // An update that nobody answered counts as disabled.
        return update.enabled.value_or(false);
    }
    void Select(int row) {
        // Sets the list's selection and Qt's current item to the same row, so that code going by
        // either of them finds it.
        panel->List()->SelectItem(row);
        panel->List()->setCurrentItem(panel->List()->topLevelItem(row));
    }
    size_t PropertyEvents(int32_t code) {
        size_t n = 0;
        // Counts what the sink has collected so far. A test compares with a count taken
        // beforehand, since setting up the sources may have sent events too.
        for (const auto& event : sink.Of("property")) n += event.value == code ? 1 : 0;
        return n;
    }
    // The plain password of the device group's source.
    std::wstring StoredPassword(const std::wstring& id) {
        // The stored form depends on the device: reading and writing a password both take a
        // context filled with the device's GUID.
        NLX_CredentialsContext context;
        EXPECT_EQ(camera->GetDeviceGuid(context.guid), NLX_STATUS_OK);
        Source* source = nullptr;
        Video().FindSource(id, source);
        std::wstring plain;
        // An unknown id gives an empty string, just like an empty password. The id must belong to
        // a network source, or the cast below does not hold.
        if (source != nullptr) {
            EXPECT_EQ(static_cast<Network*>(source)->GetPassword(plain, context), NLX_STATUS_OK);
        }
        return plain;
    }
    void StorePassword(Network& source, const std::wstring& user, const std::wstring& plain) {
        NLX_CredentialsContext context;
        ASSERT_EQ(camera->GetDeviceGuid(context.guid), NLX_STATUS_OK);
        NLX_LockObject hold(Root().GetLock());
        source.SetUserName(user);
        ASSERT_EQ(source.SetPassword(plain, context), NLX_STATUS_OK);
    }

    nlx_test::ShellCamera* camera = nullptr;
    // Made through the fixture's base, which keeps track of it; a test that deletes the panel
    // itself calls Forget first.
    D* panel = nullptr;
};

TEST_F(VideoSourcesTest, IsRegisteredAndNeverGrowsTallerThanItsDesign) {
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_VideoSources");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 664);
    EXPECT_EQ(entry->developerOnly, 0);
    Make();
    int width = 0, height = 0;
    panel->GetMaximumSize(width, height);
    // INT_MAX means no limit to the width, whereas the height stops at the designed one, so extra
    // room goes sideways.
    EXPECT_EQ(width, INT_MAX);
    EXPECT_EQ(height, panel->GetDesignSize().height());
}

TEST_F(VideoSourcesTest, ACameraSourceShowsNotApplicableAndOnlyItsNameCanBeEdited) {
    Add(NLX_VIDEO_SOURCE_CAMERA, L"Lens");
    AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTP);
    Add(NLX_VIDEO_SOURCE_QUAD, L"Wall");
    Make();
    ASSERT_EQ(panel->List()->GetItemCount(), 3);
    const int lens = RowOf(L"Lens");
    // Runs over the columns after the name and relies on their numbers being consecutive from
    // kType to kAddress.
    for (int column = D::kType; column <= D::kAddress; ++column) {
        // The leading space belongs to the text; the comparison is exact.
        EXPECT_EQ(panel->List()->GetItemText(lens, column), L" N/A") << column;
        EXPECT_EQ(panel->List()->GetCellEditor(column, lens), NLX_LIST_EDIT_NONE) << column;
    }
    EXPECT_EQ(panel->List()->GetCellEditor(D::kName, lens), NLX_LIST_EDIT_TEXT);
    const int gate = RowOf(L"Gate");
    EXPECT_EQ(panel->List()->GetItemText(gate, D::kType), L"RTP Video");
    EXPECT_EQ(panel->List()->GetItemText(gate, D::kCodec), L"H.264");
    EXPECT_EQ(panel->List()->GetItemText(gate, D::kAutoDetect), L"1");
    // An address that has not been set is shown as a placeholder text and not as an empty cell.
    EXPECT_EQ(panel->List()->GetItemText(gate, D::kAddress), L"<None>");
    EXPECT_EQ(panel->List()->GetCellEditor(D::kAutoDetect, gate), NLX_LIST_EDIT_TOGGLE);
    EXPECT_EQ(panel->List()->GetCellEditor(D::kType, gate), NLX_LIST_EDIT_COMBO);

    // A camera source has no editor of its own, so the edit command is off for it. Network sources
    // and grid compositors have one each.
    Select(lens);
    EXPECT_FALSE(EditEnabled());
    Select(gate);
    EXPECT_TRUE(EditEnabled());
    Select(RowOf(L"Wall"));
    EXPECT_TRUE(EditEnabled());
    EXPECT_TRUE(panel->IsControlEnabled(D::kAdd));

    // A device without configurable sources leaves the rows, disabled.
    camera->SetFeature(84, false);
    Reload();
    EXPECT_FALSE(panel->IsControlEnabled(D::kList));
    EXPECT_FALSE(panel->IsControlEnabled(D::kTestLink));
    // The command was available for the selected grid compositor just before, so it is the missing
    // feature that turns it off.
    EXPECT_FALSE(EditEnabled());
}

// Refused are octets above 255, here 256 and 300, a host name, and multicast addresses beginning
// with 224.0.0. Accepted are multicast addresses from the 239 range and an ordinary unicast one.
TEST_F(VideoSourcesTest, AnRtpAddressMustBeUnicastOrMulticast) {
    Network* gate = AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTP);
    Make();
    const int row = RowOf(L"Gate");
    const struct {
        const wchar_t* text;
        bool accepted;
    } cases[] = {
        {L"10.1.2.256", false}, {L"192.168.1.300", false},  {L"224.0.0.251", false},
        {L"224.0.0.5", false},  {L"gate.example", false},   {L"239.255.0.1", true},
        {L"239.0.0.1", true},   {L"223.255.255.254", true},
    };
    for (const auto& c : cases) {
        const NLX_Status status = Type(D::kAddress, row, c.text);
        EXPECT_EQ(status == NLX_STATUS_OK, c.accepted) << c.text;
        // Refused text leaves the cell editor open, so the user can correct it.
        EXPECT_EQ(panel->List()->IsEditing(), !c.accepted) << c.text;
        if (c.accepted) {
            NLX_LockObject hold(Root().GetLock());
            EXPECT_EQ(gate->GetRtpAddress().GetText(), c.text);
            EXPECT_EQ(panel->List()->GetItemText(row, D::kAddress), c.text);
        }
        // Closes the editor that a refused text left open, so the next case can begin its own
        // edit.
        panel->List()->CancelEdit(false);
    }
    // Empty clears the address.
    EXPECT_EQ(Type(D::kAddress, row, L""), NLX_STATUS_OK);
    // Cleared means "not set", and not an address of zeros: the cell falls back to the placeholder
    // and IsSet turns false.
    EXPECT_EQ(panel->List()->GetItemText(row, D::kAddress), L"<None>");
    NLX_LockObject hold(Root().GetLock());
    EXPECT_FALSE(gate->GetRtpAddress().IsSet());
}

TEST_F(VideoSourcesTest, AnEmptyNameIsRefusedAndANameReachesTheDeviceAndTheStatusLine) {
    Source* gate = AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTSP);
    // The status line belongs to a frame, so this test needs one with the panel as its view.
    ui::Frame frame;
    Make();
    frame.SetView(panel);
    frame.show();
    // A marker: if it is still there after the refused name, the status line was not touched.
    frame.SetPrompt(L"-");
    EXPECT_NE(Type(D::kName, 0, L""), NLX_STATUS_OK);
    EXPECT_TRUE(panel->List()->IsEditing());
    EXPECT_EQ(frame.PromptPane()->text(), QStringLiteral("-"));
    panel->List()->CancelEdit(false);

    EXPECT_EQ(Type(D::kName, 0, L"North gate"), NLX_STATUS_OK);
    EXPECT_FALSE(panel->List()->IsEditing());
    {
        NLX_LockObject hold(Root().GetLock());
        EXPECT_EQ(gate->GetName(), L"North gate");
    }
    // The expected status text comes from a validator run over the whole camera, so the test does
    // not depend on which findings this camera happens to have.
    NLX_ConfigValidator validator;
    validator.Validate(*camera, NLX_CONFIG_VALIDATE_ALL);
    // Errors go before warnings, and the help hint appears when there are neither. Line breaks at
    // the end are cut off before the comparison.
    std::wstring expected = validator.HasErrors()     ? validator.FormatErrors(nullptr)
                            : validator.HasWarnings() ? validator.FormatWarnings(nullptr)
                                                      : L"Press F1 for help";
    while (!expected.empty() && expected.back() == L'\n') expected.pop_back();
    EXPECT_EQ(frame.PromptPane()->text().toStdWString(), expected);
    EXPECT_EQ(panel->List()->topLevelItem(0)->toolTip(D::kName), QStringLiteral("North gate"));
    // The panel is the view of a frame that ends with this test, so the test deletes it while the
    // frame still exists. Forget comes first, lest the fixture go on using a deleted panel.
    Forget(panel);
    panel->AttachModel(nullptr, nullptr);
    delete panel;
}

TEST_F(VideoSourcesTest, TypeAndCodecTakeOnlyTheirChoices) {
    Network* gate = AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTP);
    Make();
    EXPECT_EQ(panel->BeginCellEdit(D::kCodec, 0), NLX_STATUS_OK);
    NLX_ModelViewComboBox* combo = panel->List()->ComboBox();
    ASSERT_NE(combo, nullptr);
    std::vector<std::wstring> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdWString());
    EXPECT_EQ(items,
              (std::vector<std::wstring>{L"H.264", L"H.265", L"MJPEG", L"MPEG-4", L"MPEG-2"}));
    // Position 2 is MJPEG, which the device stores as codec 3: the position in the list is not the
    // codec number.
    combo->setCurrentIndex(2);
    EXPECT_EQ(panel->List()->EndEdit(true, false), NLX_STATUS_OK);
    EXPECT_EQ(panel->List()->GetItemText(0, D::kCodec), L"MJPEG");
    // A return of 0 means accepted. A type without its text is refused, while the RTSP value
    // together with its matching text is taken.
    EXPECT_NE(panel->OnEndCellEdit(D::kType, 0, 1, nullptr), 0);
    const std::wstring rtsp = L"RTSP Video";
    EXPECT_EQ(panel->OnEndCellEdit(D::kType, 0, NLX_NETWORK_SOURCE_RTSP, &rtsp), 0);
    NLX_LockObject hold(Root().GetLock());
    EXPECT_EQ(gate->GetCodec(), 3);
    EXPECT_EQ(gate->GetSourceTypeValue(), NLX_NETWORK_SOURCE_RTSP);
}

// The toggle works in two steps: the click flips the cell and opens an edit, and the device
// changes when that edit is committed. Between the two, the cell shows 0 while the device still
// says true.
TEST_F(VideoSourcesTest, AClickFlipsAutoDetectAtOnceAndTheDeviceTakesItOnCommit) {
    Network* gate = AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTP);
    Make();
    ASSERT_EQ(panel->List()->GetItemText(0, D::kAutoDetect), L"1");
    // 227 is the code sent when this flag changes. The count is taken before the click, so that
    // exactly one more can be expected after the commit.
    const size_t before = PropertyEvents(227);
    panel->OnCellClick(D::kAutoDetect, 0);
    nlx_test::Pump();
    EXPECT_EQ(panel->List()->GetItemText(0, D::kAutoDetect), L"0");
    EXPECT_TRUE(panel->List()->IsEditing());
    {
        // The braces give the lock back before EndEdit has the device take the value.
        NLX_LockObject hold(Root().GetLock());
        EXPECT_TRUE(gate->IsAutoDetectCodec());
    }
    EXPECT_EQ(PropertyEvents(227), before);

    EXPECT_EQ(panel->List()->EndEdit(true, false), NLX_STATUS_OK);
    nlx_test::Pump();
    EXPECT_EQ(PropertyEvents(227), before + 1);
    NLX_LockObject hold(Root().GetLock());
    EXPECT_FALSE(gate->IsAutoDetectCodec());
}

TEST_F(VideoSourcesTest, SpaceOnTheAutoDetectCellFlipsItAsAClickDoes) {
    Network* gate = AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTP);
    Make();
    NLX_VideoSourcesListCtrl* list = panel->List();
    list->setFocus();
    // The column matters: the key acts on the current cell, and another column would not flip the
    // flag.
    list->setCurrentItem(list->topLevelItem(0), D::kAutoDetect);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->GetItemText(0, D::kAutoDetect), L"0");
    ASSERT_TRUE(list->IsEditing());
    EXPECT_EQ(list->EndEdit(true, false), NLX_STATUS_OK);
    NLX_LockObject hold(Root().GetLock());
    EXPECT_FALSE(gate->IsAutoDetectCodec());
}

// Row 0 is the camera source and row 1 the network source. Enter commits the open cell and goes on
// to the next one that has an editor, across the row's end if need be.
TEST_F(VideoSourcesTest, EnterWalksToTheNextEditableCellAndEscapeCloses) {
    Add(NLX_VIDEO_SOURCE_CAMERA, L"Lens");
    AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTP);
    Make();
    NLX_VideoSourcesListCtrl* list = panel->List();
    list->setFocus();
    // No editor: the selected row's first cell (row 0 without a selection).
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(list->IsEditing());
    EXPECT_EQ(list->currentColumn(), D::kName);
    // The camera row has nothing more: on to the next row's name, then its type.
    QTest::keyClick(list->EditBox(), Qt::Key_Return);
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 1);
    EXPECT_EQ(list->currentColumn(), D::kName);
    QTest::keyClick(list->EditBox(), Qt::Key_Return);
    EXPECT_EQ(list->currentColumn(), D::kType);
    ASSERT_TRUE(list->IsEditing());
    // Keys go to the editor that is open, an edit box for a name and a combo box for the type.
    // Escape closes it without moving on to another cell.
    QTest::keyClick(list->ComboBox(), Qt::Key_Escape);
    EXPECT_FALSE(list->IsEditing());
}

// With 23 sources the menu stops at twenty items, so its last one is "Wall 19". The command ids
// count up from kRemoveFirst with the position: the third item has kRemoveFirst + 2.
TEST_F(VideoSourcesTest, TheRemoveMenuListsTheFirstTwentySources) {
    for (int i = 0; i < 23; ++i) Add(NLX_VIDEO_SOURCE_QUAD, L"Wall " + std::to_wstring(i));
    Make();
    QMenu holder;
    // The popup's position picks its content: 1 is the remove menu, 0 the add menu.
    QMenu* menu = panel->BuildPopup(holder, 1, *panel);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), D::kMaxRemoveItems);
    EXPECT_EQ(ui::MenuItemId(*menu->actions()[2]), D::kRemoveFirst + 2);
    EXPECT_EQ(ui::MenuItemText(*menu->actions()[19]), QStringLiteral("Wall 19"));

    QMenu addHolder;
    QMenu* add = panel->BuildPopup(addHolder, 0, *panel);
    ASSERT_NE(add, nullptr);
    ASSERT_EQ(add->actions().size(), 2);
    EXPECT_EQ(ui::MenuItemId(*add->actions()[0]), D::kAddNetwork);
    EXPECT_EQ(ui::MenuItemId(*add->actions()[1]), D::kAddCompositor);
    // 33999 is neither of the two add commands, so the call below is expected to log an error
    // instead of adding a source.
    log.ExpectErrors();
    panel->OnAddSource(33999);
    EXPECT_TRUE(log.Contains(L"Unknown video source add command ID 33999"));
}

TEST_F(VideoSourcesTest, TheKeyboardsContextMenuOpensInsideTheListWithTheEditItem) {
    AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTP);
    ui::Frame frame;
    Make();
    frame.SetView(panel);
    frame.show();
    Select(0);
    NLX_VideoSourcesListCtrl* list = panel->List();
    QPoint shownAt;
    std::vector<int> items;
    // Queued before the event is sent, because sendEvent is held up while the menu is open. The
    // callback runs during that time, waits for the popup, notes its place and items, and closes
    // it so that the test can go on.
    QTimer::singleShot(0, [&] {
        nlx_test::PumpUntil([] { return QApplication::activePopupWidget() != nullptr; });
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shownAt = menu->pos();
            for (QAction* action : menu->actions()) items.push_back(ui::MenuItemId(*action));
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    QApplication::sendEvent(list, &event);
    EXPECT_EQ(items, std::vector<int>{D::kEditSource});
    // The frame owns the menu; a frame's routing brings the command back.
    EXPECT_TRUE(EditEnabled());
    // The menu does not open at the event's own position of 0, 0 but 5 pixels inside the list's
    // corner.
    EXPECT_EQ(shownAt, list->mapToGlobal(QPoint(5, 5)));
    Forget(panel);
    panel->AttachModel(nullptr, nullptr);
    delete panel;
}

TEST_F(VideoSourcesTest, WithoutSourcesTheRemoveMenuStaysShut) {
    Make();
    QMenu holder;
    // Null, and not an empty menu, says that there is nothing to open.
    EXPECT_EQ(panel->BuildPopup(holder, 1, *panel), nullptr);
}

TEST_F(VideoSourcesTest, AReloadKeepsTheScrollPosition) {
    for (int i = 0; i < 40; ++i) Add(NLX_VIDEO_SOURCE_CAMERA, L"Camera " + std::to_wstring(i));
    Make();
    QScrollBar* bar = panel->List()->verticalScrollBar();
    // setValue clamps to the maximum, so with a shorter range the final check would fail for a
    // reason that has nothing to do with the reload.
    ASSERT_GT(bar->maximum(), 5);
    bar->setValue(5);
    Reload();
    EXPECT_EQ(panel->List()->GetItemCount(), 40);
    EXPECT_EQ(bar->value(), 5);
}

TEST_F(VideoSourcesTest, TheColumnsShareTheFreeWidth) {
    Make();
    NLX_VideoSourcesListCtrl* list = panel->List();
    panel->FitColumns(1000);
    // With a frame width of 1 and a scroll bar of 15, for example, 1000 - 4 - 15 - 1 leaves 980.
    // Of that, 15 percent is 147, 12 percent is 117 and 43 percent is 421.
    const int free =
        1000 - 4 * list->frameWidth() - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
    // The shares add up to 100. Each width is rounded down on its own, so the columns may leave a
    // few pixels over but cannot exceed the free width.
    const int percents[] = {15, 15, 12, 15, 43};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(list->columnWidth(column), free * percents[column] / 100) << column;
}

TEST_F(VideoSourcesTest, PropertyEventsCopyOneValueOrReload) {
    Network* gate = AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTP);
    Make();
    {
        NLX_LockObject hold(Root().GetLock());
        gate->SetName(L"Renamed");
        gate->SetRtspUrl(L"rtsp://192.0.2.1/live");
    }
    // Event 224 carries the source itself, and the panel copies the new name from it into the row.
    NLX_ModelCameraPropertyEvent name(model.get(), camera, 224, gate);
    panel->OnCameraPropertyEvent(name);
    EXPECT_EQ(panel->List()->GetItemText(0, D::kName), L"Renamed");
    // The auto-detect flag is not copied.
    {
        NLX_LockObject hold(Root().GetLock());
        gate->SetAutoDetectCodec(false);
    }
    NLX_ModelCameraPropertyEvent flag(model.get(), camera, 227, gate);
    panel->OnCameraPropertyEvent(flag);
    // The old 1 stays although the device already says false; the reload event below brings the
    // cell up to date.
    EXPECT_EQ(panel->List()->GetItemText(0, D::kAutoDetect), L"1");

    Add(NLX_VIDEO_SOURCE_CAMERA, L"Lens");
    // Event 222 comes with the whole video group and refills the list: the source added after Make
    // appears, and the stale flag is corrected.
    NLX_ModelCameraPropertyEvent reload(model.get(), camera, 222, &Video());
    panel->OnCameraPropertyEvent(reload);
    EXPECT_EQ(panel->List()->GetItemCount(), 2);
    EXPECT_EQ(panel->List()->GetItemText(0, D::kAutoDetect), L"0");
}

TEST_F(VideoSourcesTest, TheTestLinkShowsTheErrorsOfTheVideoGroupAndAppliesNothing) {
    {
        NLX_LockObject hold(Root().GetLock());
        Video().SetSnapshotUploadEnabled(true);  // without a server
    }
    Make();
    log.ExpectErrors();
    panel->Notify(D::kTestLink, ui::code::kClick);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // rfind with start position 0 can match only at the very beginning, so this tests the prefix
    // and leaves the listed errors after it open.
    EXPECT_EQ(boxes.Shown()[0].text.rfind(
                  L"There are one or more items that must be fixed before downloading "
                  L"properties:\n\n",
                  0),
              0u);
    EXPECT_EQ(boxes.Shown()[0].style, NLX_MB_OK | NLX_MB_ICONERROR);
}

// ---- the editors

TEST_F(VideoSourcesTest, AnRtpSourceGoesToTheRtpEditor) {
    // The type is UDP, and the RTP editor is the one that opens for it too; a later test opens the
    // same editor for an RTP source.
    Network* gate = AddNetwork(L"Gate", NLX_NETWORK_SOURCE_UDP);
    Make();
    Select(0);
    // The first function opens the modal editor and does not return until it is closed; the second
    // acts on the editor meanwhile. It must therefore end with OK or Cancel.
    nlx_test::RunModal(
        [&] { panel->Commands().OnCmdMsg(D::kEditSource, nullptr); }, {[](QWidget& modal) {
            // A cast to a reference throws if another kind of dialog has opened, so it also checks
            // that the right editor was chosen.
            auto& editor = dynamic_cast<NLX_EditVideoSourceRtpDialog&>(modal);
            editor.SetControlText(NLX_EditVideoSourceRtpDialog::kAddress, L"239.1.2.3:5004");
            editor.SetControlText(NLX_EditVideoSourceRtpDialog::kPayloadType, L"96");
            nlx_test::ClickControl(editor, NLX_IDOK);
        }});
    NLX_LockObject hold(Root().GetLock());
    EXPECT_EQ(gate->GetRtpAddress().GetText(), L"239.1.2.3:5004");
    EXPECT_EQ(gate->GetRtpPayloadType(), 96u);
}

// The editor shows the stored password in plain form and the new one goes back protected: reading
// it with the device's context gives the new text, while the raw stored text does not contain it.
// Neither password may turn up in the log.
TEST_F(VideoSourcesTest, AnRtspEditorGetsTheStoredPasswordAndStoresTheNewOneProtected) {
    Network* gate = AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTSP);
    StorePassword(*gate, L"op", L"Old-pass1");
    Make();
    Select(0);
    std::wstring shown;
    nlx_test::RunModal(
        [&] { panel->Commands().OnCmdMsg(D::kEditSource, nullptr); }, {[&](QWidget& modal) {
            auto& editor = dynamic_cast<NLX_EditVideoSourceRtspDialog&>(modal);
            shown = nlx_test::ReadText(editor, NLX_EditVideoSourceRtspDialog::kPassword);
            editor.SetControlText(NLX_EditVideoSourceRtspDialog::kUrl, L"rtsp://192.0.2.7/live");
            editor.SetControlText(NLX_EditVideoSourceRtspDialog::kPassword, L"New-pass2");
            nlx_test::ClickControl(editor, NLX_IDOK);
        }});
    EXPECT_EQ(shown, L"Old-pass1");
    EXPECT_EQ(StoredPassword(gate->GetId()), L"New-pass2");
    NLX_LockObject hold(Root().GetLock());
    EXPECT_EQ(gate->GetRtspUrl(), L"rtsp://192.0.2.7/live");
    EXPECT_EQ(gate->GetPasswordText().find(L"New-pass2"), std::wstring::npos);
    EXPECT_FALSE(log.Contains(L"New-pass2"));
    EXPECT_FALSE(log.Contains(L"Old-pass1"));
}

TEST_F(VideoSourcesTest, AStoredPasswordThatCannotBeReadBackStartsEmpty) {
    Network* gate = AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTSP);
    {
        NLX_LockObject hold(Root().GetLock());
        gate->SetUserName(L"op");
        // Puts raw text in place without the protection that SetPassword applies, so reading it
        // back as a password fails.
        gate->SetPasswordText(L"not-a-protected-text");
    }
    Make();
    Select(0);
    log.ExpectErrors();
    // Starts with a text that is not empty, so an empty result proves that the field was read and
    // does not just mean that the handler never ran.
    std::wstring shown = L"?";
    nlx_test::RunModal(
        [&] { panel->Commands().OnCmdMsg(D::kEditSource, nullptr); }, {[&](QWidget& modal) {
            auto& editor = dynamic_cast<NLX_EditVideoSourceRtspDialog&>(modal);
            shown = nlx_test::ReadText(editor, NLX_EditVideoSourceRtspDialog::kPassword);
            nlx_test::ClickControl(editor, NLX_IDCANCEL);
        }});
    EXPECT_EQ(shown, L"");
    EXPECT_TRUE(log.Contains(L"The password for user 'op' is not valid."));
}

// The list is refilled while the editor is open, so OK has to find its source by id. Both changes
// must survive, the name set on the device and the address set in the editor.
TEST_F(VideoSourcesTest, AReloadDuringTheEditorStillWritesToTheSourceOfThatId) {
    Network* gate = AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTP);
    Make();
    Select(0);
    nlx_test::RunModal(
        [&] { panel->Commands().OnCmdMsg(D::kEditSource, nullptr); }, {[&](QWidget& modal) {
            {
                NLX_LockObject hold(Root().GetLock());
                gate->SetName(L"Renamed");
            }
            camera->NotifyPropertyChanged(&Video(), 222);
            // Waits until the row shows the new name, so that OK is pressed after the reload and
            // not before it.
            EXPECT_TRUE(nlx_test::PumpUntil(
                [&] { return panel->List()->GetItemText(0, D::kName) == L"Renamed"; }));
            auto& editor = dynamic_cast<NLX_EditVideoSourceRtpDialog&>(modal);
            editor.SetControlText(NLX_EditVideoSourceRtpDialog::kAddress, L"10.0.0.9:5004");
            nlx_test::ClickControl(editor, NLX_IDOK);
        }});
    NLX_LockObject hold(Root().GetLock());
    EXPECT_EQ(gate->GetRtpAddress().GetText(), L"10.0.0.9:5004");
    EXPECT_EQ(gate->GetName(), L"Renamed");
}

// Finding the id again is not enough: here it belongs to a source of another kind, which cannot
// take a network source's values. The editor still closes on OK, and the loss is logged as a
// warning.
TEST_F(VideoSourcesTest, ASourceGoneDuringTheEditorDropsItsChangesWithAWarning) {
    AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTP);
    Make();
    Select(0);
    nlx_test::RunModal(
        [&] { panel->Commands().OnCmdMsg(D::kEditSource, nullptr); }, {[&](QWidget& modal) {
            // The device's group now holds a camera source of the same id.
            ASSERT_EQ(Root().ResetChild(NLX_DeviceProperties::kVideo), NLX_STATUS_OK);
            camera->NotifyPropertyChanged(&Video(), 222);
            EXPECT_TRUE(nlx_test::PumpUntil(
                [&] { return panel->List()->GetItemText(0, D::kType) == L" N/A"; }));
            nlx_test::ClickControl(dynamic_cast<ui::Window&>(modal), NLX_IDOK);
        }});
    EXPECT_EQ(panel->List()->GetItemCount(), 1);
    EXPECT_TRUE(log.Contains(L"Warning: The video source"));
}

TEST_F(VideoSourcesTest, AGridCompositorGoesToTheQuadEditorWithTheOtherSources) {
    Source* lens = Add(NLX_VIDEO_SOURCE_CAMERA, L"Lens");
    Network* gate = AddNetwork(L"Gate", NLX_NETWORK_SOURCE_RTP);
    auto* wall =
        static_cast<NLX_DevicePropertiesVideoSourceQuad*>(Add(NLX_VIDEO_SOURCE_QUAD, L"Wall"));
    {
        NLX_LockObject hold(Root().GetLock());
        wall->SetCellSourceId(0, lens->GetId());
    }
    Make();
    Select(RowOf(L"Wall"));
    std::vector<std::wstring> offered;
    std::wstring first;
    nlx_test::RunModal(
        [&] { panel->Commands().OnCmdMsg(D::kEditSource, nullptr); }, {[&](QWidget& modal) {
            auto& editor = dynamic_cast<NLX_EditVideoSourceQuadDialog&>(modal);
            // Copied out while the editor is open, since it may be gone by the time the checks
            // run.
            offered = editor.availableSources;
            first = editor.cellSources[0];
            // Cell 1 takes the network source (after none and the camera).
            nlx_test::SelectItem(editor, NLX_EditVideoSourceQuadDialog::kFirstList + 1, 2);
            nlx_test::ClickControl(editor, NLX_IDOK);
        }});
    // The compositor itself is not offered as a source for its own cells. The cell's list
    // therefore reads none, Lens, Gate, which makes item 2 the network source.
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"Lens", L"Gate"}));
    EXPECT_EQ(first, L"Lens");
    NLX_LockObject hold(Root().GetLock());
    std::wstring cell;
    wall->GetCellSourceId(cell, 1);
    // The editor works with names, the compositor stores ids. Cell 1 takes the id of the chosen
    // source, and cell 0, which was not touched, keeps its own.
    EXPECT_EQ(cell, gate->GetId());
    wall->GetCellSourceId(cell, 0);
    EXPECT_EQ(cell, lens->GetId());
}

}  // namespace
