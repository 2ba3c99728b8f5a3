/*
 * Drives dialog panels built from small control templates against a live model and checks how they
 * handle model events, tool tips, menu prompts, keys, focus, layout, painting and device
 * reservations. Panel records the events, clicks and prompt requests that reach it, and answers
 * tips and prompts from maps that a test fills in. Tests mostly get it from MakePanel, act on it
 * with Qt events or direct calls, and pump the event loop before reading results that arrive
 * later. ReservationTest builds on the same fixture but starts each test with a suspended transfer
 * waiting on the device.
 */
#include "quendrel/uiframework/ModelViewDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/UIServices.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/DockModel.h"
#include "platform/ui/DockPane.h"
#include "platform/ui/Frame.h"
#include "quendrel/uiframework/MenuMnemonicForwarder.h"
#include "support/gui/RunModal.h"
#include "uiframework/PanelTest.h"

namespace {

// The string table holds both a tip ("Connect To Device") and a prompt ("Connect to the specified
// device") for this id, so the fallback can be checked with no entry in the panel's maps.
constexpr int kConnect = 32771;
enum : int { kDefault = 1001, kEdit, kButtonA, kButtonB, kLast };
// Control ids double as string table keys, which is how this label gets a tip without the panel
// supplying one.
constexpr int kLabel = 156;  // "Unnamed Device" in the string table

// The order of the rows matters. Tab goes from kEdit through A and B to kLast, passing over the
// static label, and the layout test moves runs of controls in this order, not in id order.
constexpr ui::ControlTemplate kControls[] = {
    {kDefault, ui::ControlKind::PushButton, L"Go", ui::style::kDefault, 0, 0},
    {kEdit, ui::ControlKind::Edit, L"", 0, 0, 1},
    {kButtonA, ui::ControlKind::PushButton, L"A", 0, 0, 2},
    {kButtonB, ui::ControlKind::PushButton, L"B", 0, 0, 2},
    {kLabel, ui::ControlKind::StaticText, L"Label", 0, 0, 3},
    {kLast, ui::ControlKind::Edit, L"", 0, 0, 3},
};
// The same without the default button's style.
constexpr ui::ControlTemplate kNoDefault[] = {
    {kDefault, ui::ControlKind::PushButton, L"Go", 0, 0, 0},
    {kEdit, ui::ControlKind::Edit, L"", 0, 0, 1},
    {kButtonA, ui::ControlKind::PushButton, L"A", 0, 0, 2},
    {kButtonB, ui::ControlKind::PushButton, L"B", 0, 0, 2},
};

// Records what reaches it; its own tips and prompts come from maps.
class Panel : public NLX_ModelViewDialog {
  public:
    // The span does not own its array, so the templates handed in are namespace constants that
    // outlive the panel.
    explicit Panel(std::span<const ui::ControlTemplate> controls = kControls)
        : NLX_ModelViewDialog({L"Panel", controls}) {}

    // The five event overrides note a fixed word and leave the base class out, so seen gives both
    // which events arrived and in what order.
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent&) override {
        return Seen("device");
    }
    NLX_Status OnCameraCommDataEvent(NLX_ModelCameraCommDataEvent&) override {
        return Seen("comm");
    }
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent&) override { return Seen("model"); }
    NLX_Status OnLearnStatusEvent(NLX_ModelLearnStatusEvent&) override { return Seen("learn"); }
    NLX_Status OnApplicationEvent(NLX_ModelApplicationEvent&) override {
        return Seen("application");
    }
    // A miss returns false and leaves text alone, which sends the lookup on to the string table. A
    // hit takes precedence over it.
    bool GetControlToolTip(int id, std::wstring& text) override {
        auto found = tips.find(id);
        if (found == tips.end())
            return false;
        text = found->second;
        return true;
    }
    bool GetCommandPrompt(int id, std::wstring& text) override {
        // The id is noted before the lookup, so requests that the map cannot answer are counted as
        // well.
        prompted.push_back(id);
        auto found = prompts.find(id);
        if (found == prompts.end())
            return false;
        text = found->second;
        return true;
    }

    NLX_Status Seen(std::string kind) {
        seen.push_back(std::move(kind));
        return 0;
    }

    std::vector<std::string> seen;
    std::vector<int> clicked;
    std::vector<int> prompted;
    std::map<int, std::wstring> tips;
    std::map<int, std::wstring> prompts;
    // Empty unless a test sets it. It has to be set before CreatePanel runs, so such a test builds
    // its panel by hand instead of calling MakePanel.
    std::function<void(Panel&)> beforeInit;

  protected:
    bool OnInitDialog() override {
        // The hook goes ahead of the base call because the base settles the remembered default
        // button there; a later change to the button styles would not be seen.
        if (beforeInit)
            beforeInit(*this);
        return NLX_ModelViewDialog::OnInitDialog();
    }
    bool OnCommand(int id, int code) override {
        // Other notification codes, such as those from the edit controls, are dropped so that
        // clicked holds button presses alone.
        if (code == ui::code::kClicked)
            clicked.push_back(id);
        return false;
    }
};

// Also follows the log and comm-data sources, as the log panel does.
class ListeningPanel : public Panel {
  public:
    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override {
        // The base call subscribes the panel to its usual four sources; the two added here make
        // six that must be given up when the panel goes.
        Panel::OnModelAttached(model);
        model->GetLogEventSource().AddSink(&GetModelView());
        return model->GetCommDataEventSource().AddSink(&GetModelView());
    }
};

class ModelViewDialogTest : public nlx_test::PanelTest {
  protected:
    // Fires one event on each source but the file source.
    void FireAll() {
        // The events live on the stack. Sinks have run by the time Fire returns, so tests can look
        // at seen right after FireAll without pumping.
        NLX_ModelCameraSettingEvent device(model.get(), nullptr, 7);
        model->GetDeviceEventSource().Fire(device, nullptr);
        NLX_ModelSettingEvent setting(model.get(), NLX_MODEL_SETTING_CONFIGURATION);
        model->GetSettingEventSource().Fire(setting, nullptr);
        NLX_ModelLearnStatusEvent learn(model.get());
        model->GetLearnEventSource().Fire(learn, nullptr);
        NLX_ModelApplicationEvent application(model.get(), NLX_APPLICATION_CLOSING);
        model->GetApplicationEventSource().Fire(application, nullptr);
        NLX_ModelCameraCommDataEvent comm(model.get(), nullptr, 0, 5, NLX_STATUS_OK);
        model->GetCommDataEventSource().Fire(comm, nullptr);
        NLX_ModelLogEvent log(model.get(), NLX_LOG_EVENT_CLEARED, nullptr);
        model->GetLogEventSource().Fire(log, nullptr);
        NLX_ModelCameraVideoStateEvent video(model.get(), nullptr, nullptr, 0, 0);
        model->GetVideoStateEventSource().Fire(video, nullptr);
    }
    std::vector<NLX_ModelEventSource*> PanelSources() {
        return {&model->GetDeviceEventSource(), &model->GetSettingEventSource(),
                &model->GetLearnEventSource(), &model->GetApplicationEventSource()};
    }
    // Shows the tip of a widget as hovering does; the text shown.
    static QString Hover(QWidget* widget) {
        // Sending the help event directly skips the hover delay. It needs the same point in both
        // widget and global coordinates.
        QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(widget, &ask);
        // A tip from an earlier hover can stay up for a moment, so a test that expects none has to
        // pump until it has gone.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

TEST(ModelViewDialog, NormalDeviceModes) {
    // The accepted modes are not one range: 0, 3, 4 and 5 pass, while 1, 2, 6, 7 and the outer
    // values -1 and 8 do not.
    for (int32_t mode = -1; mode <= 8; ++mode)
        EXPECT_EQ(NLX_IsNormalDeviceMode(mode), mode == 0 || mode == 3 || mode == 4 || mode == 5)
            << mode;
}

TEST_F(ModelViewDialogTest, ItFollowsFourSourcesUntilDetached) {
    auto* panel = MakePanel<Panel>();
    FireAll();
    // FireAll sends seven events, but a plain Panel records four. The comm-data event would show
    // up as "comm" if the panel followed that source.
    EXPECT_EQ(panel->seen, (std::vector<std::string>{"device", "model", "learn", "application"}));
    panel->AttachModel(nullptr, nullptr);
    EXPECT_EQ(panel->GetModel(), nullptr);
    for (NLX_ModelEventSource* source : PanelSources()) {
        // Adding the view again serves as a probe: OK is taken to mean that detaching had removed
        // it. The probe's own entry is taken out straight away so that no source keeps it.
        EXPECT_EQ(source->AddSink(&panel->GetModelView()), NLX_STATUS_OK);
        source->RemoveSink(&panel->GetModelView());
    }
}

TEST_F(ModelViewDialogTest, APanelDestroyedWhileAttachedLeavesNoSink) {
    auto* panel = MakePanel<ListeningPanel>();
    FireAll();
    // The log event is fired after the comm-data one, but Panel has no override that records it,
    // so "comm" stays last.
    EXPECT_EQ(panel->seen.back(), "comm");
    Forget(panel);
    delete panel;
    // The one sink left on each source is the fixture's own. It then receives all seven events,
    // which shows that deleting the panel removed its view and nothing else.
    for (NLX_ModelEventSource* source : Sources()) EXPECT_EQ(source->GetSinkCount(), 1u);
    sink.events.clear();
    FireAll();
    EXPECT_EQ(sink.events.size(), 7u);
}

TEST_F(ModelViewDialogTest, TipsComeFromThePanelFirstThenTheStringTable) {
    auto* panel = MakePanel<Panel>();
    // AddToolTip gives no text, so each hover looks it up again and the map entry added later
    // takes effect. AddToolTipText fixes the text at registration.
    panel->AddToolTip(panel->GetControl(kLabel));
    panel->AddToolTipText(panel->GetControl(kEdit), L"Type here");
    EXPECT_TRUE(Hover(panel->GetControl(kLabel)).contains(QStringLiteral("Unnamed Device")));
    EXPECT_TRUE(Hover(panel->GetControl(kEdit)).contains(QStringLiteral("Type here")));
    panel->tips[kLabel] = L"The panel's own";
    EXPECT_TRUE(Hover(panel->GetControl(kLabel)).contains(QStringLiteral("The panel's own")));
    // No tip was registered for this button, so hovering over it must take down the one still
    // showing.
    Hover(panel->GetControl(kButtonA));
    EXPECT_TRUE(nlx_test::PumpUntil([] { return !QToolTip::isVisible(); }));

    auto* bar = new NLX_ModelViewDialogToolBar(59500, QString(), panel->Commands(), panel, panel);
    // Id 0 makes a separator, which puts it at index 1 of the bar's actions.
    const ui::ToolBarTemplate buttons[] = {{kConnect}, {0}, {kConnect + 1}};
    QImage strip(40, 20, QImage::Format_RGB32);
    strip.fill(Qt::darkBlue);
    bar->Load(buttons, strip);
    bar->show();
    nlx_test::Pump();
    // The hover event must go to the button widget itself, which the bar keeps apart from the
    // action.
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(bar->Button(kConnect)));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(Hover(button).contains(QStringLiteral("Connect To Device")));
    // Panel texts are cut to 1023 characters: of the 1100 put in, 77 are lost.
    panel->tips[kConnect] = std::wstring(1100, L'a');
    QString shown = Hover(button);
    // Measuring the longest run of the letter, not the length of the whole tip, keeps anything
    // wrapped around the text out of the count.
    qsizetype longest = 0;
    for (const QRegularExpressionMatch& run :
         QRegularExpression(QStringLiteral("a+")).globalMatch(shown))
        longest = std::max(longest, run.capturedLength());
    EXPECT_EQ(longest, 1023);
    QToolTip::hideText();

    // Two buttons and a separator.
    QSize extent = bar->GetButtonsExtent();
    // The expected extent is two equal button widths plus the separator's width, at the height of
    // a single button.
    QRect first = bar->actionGeometry(bar->Button(kConnect));
    QRect separator = bar->actionGeometry(bar->actions().at(1));
    EXPECT_EQ(extent, QSize(2 * first.width() + separator.width(), first.height()));
}

TEST_F(ModelViewDialogTest, MenuPromptsGoToTheFramesPromptPane) {
    ui::Frame frame;
    auto* panel = MakePanel<Panel>();
    frame.SetView(panel);
    frame.show();
    // Items need a handler to be enabled, so both ids get an empty one.
    panel->Commands().On(kConnect, [] {});
    panel->Commands().On(0xF020, [] {});
    // The prompt for item 0xF020 is asked for under 0xEF02, not under the item's own id. The
    // prompted list below confirms it.
    panel->prompts[0xEF02] = L"Minimize the window";
    const ui::MenuTemplate rows[] = {
        {ui::MenuTemplate::kItem, kConnect, L"&Connect"},
        {ui::MenuTemplate::kItem, 0xF020, L"Mi&nimize"},
    };
    QMenu menu;
    ui::BuildMenu(menu, rows, *panel);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return menu.isVisible(); }));
    // Making the action active has the effect of moving the highlight there. The map has no entry
    // for kConnect, so its prompt comes from the string table.
    menu.setActiveAction(ui::FindMenuItem(menu, kConnect));
    ASSERT_TRUE(nlx_test::PumpUntil([&] {
        return frame.PromptPane()->text() == QStringLiteral("Connect to the specified device");
    }));
    menu.setActiveAction(ui::FindMenuItem(menu, 0xF020));
    ASSERT_TRUE(nlx_test::PumpUntil(
        [&] { return frame.PromptPane()->text() == QStringLiteral("Minimize the window"); }));
    // Each highlighted item asks the panel once, including the one the panel could not answer.
    EXPECT_EQ(panel->prompted, (std::vector<int>{kConnect, 0xEF02}));
    menu.hide();
    EXPECT_EQ(frame.PromptPane()->text(), QStringLiteral("Press F1 for help"));
    // The frame is a local variable with the panel as its view, so the panel is handed over by the
    // fixture and deleted before the frame goes.
    Forget(panel);
    delete panel;
}

TEST_F(ModelViewDialogTest, EnterAndEscapeCloseNothing) {
    // This template has no default button, so Return has nothing marked in the template to press.
    Panel panel(kNoDefault);
    bool shownAfterKeys = false;
    EXPECT_EQ(nlx_test::RunModal(panel, {[&](QWidget&) {
                                     QWidget* edit = panel.GetControl(kEdit);
                                     edit->setFocus();
                                     QTest::keyClick(edit, Qt::Key_Return);
                                     QTest::keyClick(edit, Qt::Key_Escape);
                                     nlx_test::Pump();
                                     // Visibility is read before EndDialog, since afterwards the
                                     // dialog would be closed in any case. The 7 coming back from
                                     // RunModal shows that the dialog ended here and not on a key.
                                     shownAfterKeys = panel.isVisible();
                                     panel.EndDialog(7);
                                 }}),
              7);
    EXPECT_TRUE(shownAfterKeys);
}

TEST_F(ModelViewDialogTest, EnterPressesTheRememberedButtonAfterTabbingOverOthers) {
    auto* panel = MakePanel<Panel>();
    EXPECT_EQ(panel->GetRememberedDefaultButton(), kDefault);
    QWidget* edit = panel->GetControl(kEdit);
    edit->setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return edit->hasFocus(); }));
    // Focus passes over two ordinary buttons on its way to kLast, which could make either of them
    // the default. The key goes to whichever widget has the focus at that moment, so it is fetched
    // on every pass.
    for (int id : {kButtonA, kButtonB, kLast}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(panel->FocusedControl(), id);
    }
    // The default cleared meanwhile comes back with the next key.
    panel->ClearDefaultButton(kDefault);
    EXPECT_EQ(panel->GetDefaultButton(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(panel->clicked, std::vector<int>{kDefault});
    EXPECT_EQ(panel->GetDefaultButton(), kDefault);

    // An explicit change affects the current default alone; the remembered button stays kDefault.
    panel->SetDefaultButton(kButtonB);
    EXPECT_EQ(panel->GetDefaultButton(), kButtonB);
    EXPECT_EQ(panel->GetRememberedDefaultButton(), kDefault);
}

TEST_F(ModelViewDialogTest, WithoutATemplateDefaultTheFirstDefaultStyleButtonIsRemembered) {
    auto* panel = new Geometry::CGeometryWnd<Panel>(kNoDefault);
    // Both buttons are marked, B before A, and the remembered one is A, which comes first in the
    // template.
    panel->beforeInit = [](Panel& self) {
        self.Control<ui::PushButton>(kButtonB)->setDefault(true);
        self.Control<ui::PushButton>(kButtonA)->setDefault(true);
    };
    panel->CreatePanel(&host);
    EXPECT_EQ(panel->GetRememberedDefaultButton(), kButtonA);
    QWidget* edit = panel->GetControl(kEdit);
    edit->setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return edit->hasFocus(); }));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(panel->clicked, std::vector<int>{kButtonA});
    // This panel was made with new here and not by MakePanel, so it is deleted here without
    // Forget.
    delete panel;
}

TEST_F(ModelViewDialogTest, MovesAndAlignmentsKeepTheLayoutInStep) {
    auto* panel = MakePanel<Panel>();
    Geometry::CConstraint right;
    right.ParseConstraint("X");
    // kButtonA and kLast are left without a constraint, so moves are tried on bound and unbound
    // controls alike.
    const int bound[] = {kDefault, kButtonB, kLabel};
    for (int id : bound) panel->AddConstraint(id, right, panel);
    // Find is dereferenced without a check, so this may be called for the three bound ids only.
    auto design = [&](int id) { return panel->Bindings().Find(id)->design; };
    const QRect before[] = {panel->ControlRect(kDefault), panel->ControlRect(kButtonA),
                            panel->ControlRect(kButtonB), panel->ControlRect(kLast)};
    const QRect bDesign = design(kButtonB);

    // The run starts at kButtonB, and as 9999 names no control it goes on to the end. The design
    // rectangle of a bound control has to move by the same 30, or the layout would still hold its
    // old place.
    panel->MoveControls(0, 30, kButtonB, 9999);
    EXPECT_EQ(panel->ControlRect(kDefault), before[0]);
    EXPECT_EQ(panel->ControlRect(kButtonA), before[1]);
    EXPECT_EQ(panel->ControlRect(kButtonB), before[2].translated(0, 30));
    EXPECT_EQ(panel->ControlRect(kLast), before[3].translated(0, 30));
    EXPECT_EQ(design(kButtonB), bDesign.translated(0, 30));
    panel->ShowControl(kLast, false);
    // In control order this run holds just kLabel and kLast. Hidden kLast stays put, and kButtonA
    // is outside the run although its id lies between 156 and 1005; the alignment check below
    // relies on its old x.
    panel->MoveVisibleControls(5, 0, kLabel, kLast);
    EXPECT_EQ(panel->ControlRect(kLast), before[3].translated(0, 30));

    panel->PlaceControlRightOfId(kDefault, kButtonB, 6);
    // The gap is counted from x plus width, because QRect::right() is one less. A button at x 100
    // and 50 wide would put kDefault at 156.
    QRect b = panel->ControlRect(kButtonB);
    EXPECT_EQ(panel->ControlRect(kDefault).x(), b.x() + b.width() + 6);
    EXPECT_EQ(design(kDefault).x(), panel->ControlRect(kDefault).x());
    // An id with no control is put in the list to show that the call copes with it and still
    // aligns kLabel.
    const int aligned[] = {kLabel, 9999};
    panel->AlignLeftEdges(aligned, kButtonA);
    EXPECT_EQ(panel->ControlRect(kLabel).x(), before[1].x());
    EXPECT_EQ(design(kLabel).x(), before[1].x());
    panel->FitControlToText(panel->GetControl(kLabel));
    // The fitted width is the bare text advance in the label's own font, with no padding, and the
    // design rectangle takes it too.
    int text =
        QFontMetrics(panel->GetControl(kLabel)->font()).horizontalAdvance(QStringLiteral("Label"));
    EXPECT_EQ(panel->ControlRect(kLabel).width(), text);
    EXPECT_EQ(design(kLabel).width(), text);
}

TEST_F(ModelViewDialogTest, FocusEnablingAndSizes) {
    auto* panel = MakePanel<Panel>();
    QWidget* edit = panel->GetControl(kEdit);
    edit->setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return edit->hasFocus(); }));
    // Disabling the control that has the focus must pass the focus on to the next one, kButtonA,
    // so that keys still reach the panel.
    panel->EnableControlById(kEdit, false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(panel->FocusedControl(), kButtonA);
    panel->EnableAllControls(false);
    EXPECT_EQ(panel->FocusFirstControl(), NLX_STATUS_OPERATION_FAILED);
    panel->EnableAllControls(true);
    EXPECT_EQ(panel->FocusFirstControl(), NLX_STATUS_OK);
    EXPECT_EQ(panel->FocusedControl(), kDefault);
    // All controls are enabled again at this point, so the failure comes from the panel being
    // hidden.
    panel->hide();
    EXPECT_EQ(panel->FocusFirstControl(), NLX_STATUS_OPERATION_FAILED);

    int width = 0, height = 0;
    panel->GetMinimumSize(width, height);
    EXPECT_EQ(QSize(width, height), panel->DesignClientRect().size());
    panel->GetMaximumSize(width, height);
    // INT_MAX in both directions means that the panel sets no upper limit.
    EXPECT_EQ(QSize(width, height), QSize(INT_MAX, INT_MAX));
}

// A kPopup row opens a submenu that the rows after it fill until kEnd. File is therefore action 0
// of the menu bar, the one Alt+F has to open.
const ui::MenuTemplate kFrameMenu[] = {
    {ui::MenuTemplate::kPopup, 0, L"&File"},       {ui::MenuTemplate::kItem, 57665, L"E&xit"},
    {ui::MenuTemplate::kEnd, 0, nullptr},          {ui::MenuTemplate::kPopup, 0, L"&View"},
    {ui::MenuTemplate::kItem, 59392, L"&Toolbar"}, {ui::MenuTemplate::kEnd, 0, nullptr},
};

TEST_F(ModelViewDialogTest, AltFOpensTheFramesMenuFromAFloatingPaneUnlessAModalIsUp) {
    ui::Frame frame;
    frame.LoadMenu(kFrameMenu);
    frame.resize(600, 400);
    // The forwarder is a single shared instance while the frame is local, so the pointer is reset
    // to null at the end of the test.
    NLX_MenuMnemonicForwarder::Instance().SetFrame(&frame);
    auto* pane = new ui::DockPane(1, QStringLiteral("Pane"), &frame);
    frame.AddPane(pane, ui::kDockSiteLeft);
    auto* panel = MakePanel<Panel>();
    pane->setWidget(panel);
    frame.show();
    pane->setFloating(true);
    pane->show();
    QMenu* file = frame.menuBar()->actions().at(0)->menu();
    QWidget* edit = panel->GetControl(kEdit);

    // The edit sits in a floating pane, a window of its own, so the key has to be carried over to
    // the frame's menu bar.
    QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return file->isVisible(); }));
    file->hide();
    // The highlight is cleared as well as the menu, because the modal half also counts an active
    // action as opened.
    frame.menuBar()->setActiveAction(nullptr);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !file->isVisible(); }));

    const ui::ControlTemplate controls[] = {{1, ui::ControlKind::Edit, L"", 0, 0, 0}};
    ui::Dialog dialog({L"Modal", controls}, &frame);
    // Starting from true makes the final check fail if the modal step never runs.
    bool opened = true;
    nlx_test::RunModal(dialog, {[&](QWidget&) {
                           QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
                           nlx_test::Pump();
                           opened = file->isVisible() || frame.menuBar()->activeAction() != nullptr;
                           dialog.EndDialog(NLX_IDCANCEL);
                       }});
    EXPECT_FALSE(opened);
    NLX_MenuMnemonicForwarder::Instance().SetFrame(nullptr);
    Forget(panel);
    // Deleting the pane deletes the panel inside it, hence Forget just before.
    delete pane;
}

TEST_F(ModelViewDialogTest, ThePanelAndItsToolBarPaintThePanelsBackground) {
    auto* panel = MakePanel<Panel>();
    // The extra 40 pixels leave bare panel at the right and bottom, where the background can be
    // sampled away from any control.
    panel->resize(panel->size() + QSize(40, 40));
    auto* bar = new NLX_ModelViewDialogToolBar(59500, QString(), panel->Commands(), panel, panel);
    // Without the gripper nothing but background should lie at the sampled point, x 100 and 15
    // pixels up, the middle of the 30-pixel bar.
    bar->RemoveBarStyle(NLX_BAR_STYLE_GRIPPER);
    bar->setGeometry(0, panel->height() - 30, 200, 30);
    bar->show();
    nlx_test::Pump();
    QImage picture = nlx_test::Grab(panel);
    EXPECT_EQ(picture.pixelColor(picture.width() - 3, 3), QColor(248, 248, 248));
    EXPECT_EQ(picture.pixelColor(100, panel->height() - 15), QColor(248, 248, 248));
    // The sample is taken in the label's top right corner, to keep clear of its text.
    QRect label = panel->ControlRect(kLabel);
    EXPECT_EQ(picture.pixelColor(label.right() - 1, label.top() + 1), QColor(248, 248, 248));
}

TEST_F(ModelViewDialogTest, ThePanelsToolBarUpdatesThroughThePanel) {
    auto* panel = MakePanel<Panel>();
    bool enabled = false;
    panel->Commands().OnUpdate(kConnect,
                               [&](ui::CommandUpdate& update) { update.Enable(enabled); });
    // The bar is given an empty map, so any change in the button's state must have come through
    // the panel's own handlers.
    ui::CommandMap elsewhere;
    auto* bar = new NLX_ModelViewDialogToolBar(59500, QString(), elsewhere, panel, panel);
    const ui::ToolBarTemplate buttons[] = {{kConnect}};
    bar->Load(buttons, QImage());
    bar->show();
    // Button states are refreshed while the event loop runs, not at once, so both directions are
    // waited for.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !bar->Button(kConnect)->isEnabled(); }));
    enabled = true;
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return bar->Button(kConnect)->isEnabled(); }));
}

}  // namespace

namespace {

TEST_F(ModelViewDialogTest, AShownTipRefreshesOnlyWhileTheMainWindowIsActive) {
    ui::Frame frame;
    auto* panel = MakePanel<Panel>();
    frame.SetView(panel);
    frame.show();
    QWidget other;
    other.show();
    // With another window active, UpdateToolTip must leave the shown text at "One" although the
    // map already says "Two".
    QApplication::setActiveWindow(&other);
    panel->tips[kEdit] = L"One";
    ASSERT_TRUE(Hover(panel->GetControl(kEdit)).contains(QStringLiteral("One")));
    panel->tips[kEdit] = L"Two";
    panel->UpdateToolTip();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("One")));
    QApplication::setActiveWindow(&frame);
    // The map goes back to "One" and the tip is shown afresh, so both halves differ only in which
    // window is active.
    panel->tips[kEdit] = L"One";
    ASSERT_TRUE(Hover(panel->GetControl(kEdit)).contains(QStringLiteral("One")));
    panel->tips[kEdit] = L"Two";
    panel->UpdateToolTip();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Two")));
    QToolTip::hideText();
    Forget(panel);
    delete panel;
}

TEST_F(ModelViewDialogTest, PopupItemsUpdateThroughThePanelsHandlers) {
    auto* panel = MakePanel<Panel>();
    panel->Commands().On(kConnect, [] {});
    panel->Commands().OnUpdate(32801, [](ui::CommandUpdate& update) { update.Enable(false); });
    // Four cases: kConnect has a handler and is enabled, 32800 has none and is disabled, 0xF020 is
    // enabled without one, and the submenu is disabled along with its only item.
    const ui::MenuTemplate rows[] = {
        {ui::MenuTemplate::kItem, kConnect, L"&Connect"},
        {ui::MenuTemplate::kItem, 32800, L"&Nobody"},
        {ui::MenuTemplate::kItem, 0xF020, L"Mi&nimize"},
        {ui::MenuTemplate::kPopup, 0, L"&Sub"},
        {ui::MenuTemplate::kItem, 32801, L"&First"},
        {ui::MenuTemplate::kEnd, 0, nullptr},
    };
    QMenu menu;
    ui::BuildMenu(menu, rows, *panel);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return menu.isVisible(); }));
    EXPECT_TRUE(ui::FindMenuItem(menu, kConnect)->isEnabled());
    EXPECT_FALSE(ui::FindMenuItem(menu, 32800)->isEnabled());
    EXPECT_TRUE(ui::FindMenuItem(menu, 0xF020)->isEnabled());
    EXPECT_FALSE(menu.actions().at(3)->isEnabled());
    menu.hide();
}

}  // namespace

namespace {

TEST_F(ModelViewDialogTest, AClickOnThePanelFocusesItsFirstControlAndItKeepsTheWheel) {
    // This edit takes the focus first, so that finding it on kDefault later proves that the click
    // moved it.
    auto* outside = new QLineEdit(&host);
    outside->move(700, 500);
    outside->show();
    QScrollArea area(&host);
    auto* panel = MakePanel<Panel>();
    // At 2000 pixels in a 200-pixel area there is plenty to scroll, so a wheel event that got
    // through would change the scroll bar.
    panel->resize(panel->width(), 2000);
    area.setWidget(panel);
    area.resize(300, 200);
    area.show();
    outside->setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return outside->hasFocus(); }));

    // The point lies far below the controls, so the click lands on the panel itself.
    QPoint empty(panel->width() - 3, 1500);
    QTest::mouseClick(panel, Qt::LeftButton, {}, empty);
    EXPECT_EQ(panel->FocusedControl(), kDefault);

    int scrolled = area.verticalScrollBar()->value();
    QWheelEvent wheel(empty, panel->mapToGlobal(empty), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_EQ(area.verticalScrollBar()->value(), scrolled);
    // A scroll area deletes its widget when it is destroyed, and this panel belongs to the
    // fixture, so it is taken out first.
    area.takeWidget();
}

}  // namespace

namespace {

constexpr int32_t kDeviceLogRead = 6;

class ReservationTest : public ModelViewDialogTest {
  protected:
    // A device-log read whose panel went: the device's reservation is
    // suspended with its transfer record.
    // Kinds not granted and a second reservation are traced.
    void SetUp() override {
        log.ExpectErrors();
        camera = OpenCamera();
        NLX_DeviceReservation owner = 0;
        // The order is fixed: a transfer is recorded on a reserved device, and suspending needs
        // the handle that ReserveDevice filled in.
        ASSERT_EQ(model->ReserveDevice(camera, kDeviceLogRead, 1, owner), NLX_STATUS_OK);
        // State 2 and progress 40 and 7 are what the panel must read back, together with kind 6
        // and direction 1 from the reservation.
        ASSERT_EQ(model->SetFileTransfer(camera, 0, 2, 40, 7), NLX_STATUS_OK);
        ASSERT_EQ(model->SuspendDevice(camera, owner), NLX_STATUS_OK);
    }
    // Gives the handle the device currently holds, or 0 if there is no record, for comparison with
    // the one the panel keeps.
    NLX_DeviceReservation Held() {
        NLX_DeviceRecord* record = nullptr;
        EXPECT_EQ(model->GetDeviceRecord(camera, record), NLX_STATUS_OK);
        return record ? record->reservation : 0;
    }

    nlx_test::ShellCamera* camera = nullptr;
    // Kind 3 comes first and has no suspended transfer, so the search must go on to the second
    // entry.
    const int32_t kinds[2] = {3, kDeviceLogRead};
};

TEST_F(ReservationTest, ReserveDevicePicksUpASuspendedTransferOfItsKindOnce) {
    auto* panel = MakePanel<Panel>();
    NLX_FileTransferRecord record;
    EXPECT_EQ(panel->ReserveDevice(kinds, record), NLX_STATUS_OK);
    EXPECT_EQ(record.kind, kDeviceLogRead);
    EXPECT_EQ(record.direction, 1);
    EXPECT_EQ(record.state, 2);
    EXPECT_EQ(record.progress1, 40);
    EXPECT_EQ(record.progress2, 7);
    EXPECT_NE(panel->GetReservation(), 0u);
    EXPECT_EQ(panel->GetReservation(), Held());
    // The panel already holds a reservation, so a second request is refused instead of replacing
    // it.
    EXPECT_EQ(panel->ReserveDevice(kinds, record), NLX_STATUS_INVALID_CALL);
}

TEST_F(ReservationTest, WithoutADeviceOrAGrantedKindTheRecordStaysZero) {
    auto* panel = MakePanel<Panel>();
    NLX_FileTransferRecord record;
    const int32_t other[] = {3};
    // Finding nothing to take back still counts as OK; callers must look at the record's kind or
    // at GetReservation to tell.
    EXPECT_EQ(panel->ReserveDevice(other, record), NLX_STATUS_OK);
    EXPECT_EQ(record.kind, 0);
    EXPECT_EQ(record.direction, 0);
    EXPECT_EQ(panel->GetReservation(), 0u);
    ASSERT_EQ(model->SetCurrentDevice(nullptr), NLX_STATUS_OK);
    // The leftover 9 shows that the record is zeroed even when there is no current device.
    record.state = 9;
    EXPECT_EQ(panel->ReserveDevice(kinds, record), NLX_STATUS_OK);
    EXPECT_EQ(record.state, 0);
    EXPECT_EQ(panel->GetReservation(), 0u);
}

TEST_F(ReservationTest, DetachingSuspendsOnlyAReservationThatIsStillTheDevices) {
    auto* panel = MakePanel<Panel>();
    NLX_FileTransferRecord record;
    ASSERT_EQ(panel->ReserveDevice(kinds, record), NLX_STATUS_OK);
    panel->AttachModel(nullptr, nullptr);
    EXPECT_TRUE(model->IsDeviceSuspended(camera));
    EXPECT_EQ(panel->GetReservation(), 0u);

    // Taken back, then the device finished it and gave it to someone else.
    panel->AttachModel(model.get(), &controller);
    ASSERT_EQ(panel->ReserveDevice(kinds, record), NLX_STATUS_OK);
    NLX_DeviceReservation handle = panel->GetReservation();
    // Releasing through the model leaves the panel with a handle that the device no longer
    // honours.
    ASSERT_EQ(model->ReleaseDevice(camera, handle), NLX_STATUS_OK);
    // Time moves on before the next reservation, and the ASSERT_NE below makes sure the two
    // handles differ; with equal ones the last checks would prove nothing.
    clock.Advance(10);
    NLX_DeviceReservation other = 0;
    ASSERT_EQ(model->ReserveDevice(camera, kDeviceLogRead, 1, other), NLX_STATUS_OK);
    ASSERT_NE(other, panel->GetReservation());
    panel->AttachModel(nullptr, nullptr);
    // The panel compares its handle with the device's before suspending, so the new owner's
    // reservation is left running.
    EXPECT_FALSE(model->IsDeviceSuspended(camera));
    EXPECT_EQ(Held(), other);
}

}  // namespace
