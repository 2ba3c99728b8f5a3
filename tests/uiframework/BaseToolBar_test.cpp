/*
 * Checks a toolbar that ties command ids to buttons, follows a model's events and can hold a
 * widget in a separator's place. The fixture registers the texts, binds handlers in a command map
 * and loads a bar of two buttons with a separator between them. A click then comes back either as
 * a command, which a handler counts, or as a drop-down notification, which the listener window
 * collects. The bar starts without a model, and a test that needs one attaches it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <QToolButton>

#include "core/UserTexts.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Window.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/BaseToolBar.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "shell/ModelTestSupport.h"
#include "support/gui/GuiTest.h"

namespace {

constexpr int kBar = 59400;
constexpr int kConnect = 32780;
constexpr int kTour = 32781;

// Where a text has a line break, the part after it is the button's label, here \"Connect\". A text
// without one, such as \"Tour\", serves as the label whole.
const NLX_StringResource kStrings[] = {{kConnect, L"Connect to a device\nConnect"},
                                       {kTour, L"Tour"}};

class Listener : public ui::Window {
  public:
    std::vector<int> dropDowns;

  protected:
    intptr_t OnNotify(int, int code, ui::NotifyRecord& record) override {
        // The code decides the record's type, so the cast is valid only inside this branch.
        if (code == ui::code::kToolDropDown)
            dropDowns.push_back(static_cast<ui::ToolDropDownNotify&>(record).button);
        return 0;
    }
};

// Counts the model-setting events that reach it.
class CountingBar : public NLX_BaseToolBar {
  public:
    using NLX_BaseToolBar::NLX_BaseToolBar;
    // Counts without calling the base class, so the bar does nothing else with these events.
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent&) override {
        ++settings;
        return 0;
    }
    int settings = 0;
};

class BaseToolBarTest : public nlx_test::ModelTest {
  protected:
    BaseToolBarTest() {
        NLX_RegisterStringTable(kStrings);
        commands.On(kConnect, [this] { ++connects; });
        commands.On(kTour, [] {});
        bar = new CountingBar(kBar, QString(), commands, &listener, &listener);
        // The zero id makes a separator. It sits at index 1, which the embedded combo's test
        // relies on.
        const ui::ToolBarTemplate buttons[] = {{kConnect}, {0}, {kTour}};
        QImage strip(40, 20, QImage::Format_RGB32);
        strip.fill(QColor(0, 0, 200));
        bar->Load(buttons, strip);
        listener.resize(600, 60);
        bar->resize(600, 40);
        listener.show();
    }
    // The string table is registered globally, so an empty one takes its place before the next
    // test.
    ~BaseToolBarTest() override { NLX_RegisterStringTable({}); }
    QToolButton* ButtonOf(int id) {
        return qobject_cast<QToolButton*>(bar->widgetForAction(bar->Button(id)));
    }

    ui::CommandMap commands;
    Listener listener;
    CountingBar* bar = nullptr;
    int connects = 0;
};

TEST_F(BaseToolBarTest, ItFollowsTheModelOnFiveSources) {
    bar->GetModelView().AttachModel(model.get(), nullptr);
    EXPECT_TRUE(model->GetDeviceEventSource().IsAttached(&bar->GetModelView()));
    EXPECT_TRUE(model->GetLearnEventSource().IsAttached(&bar->GetModelView()));
    EXPECT_TRUE(model->GetVideoStateEventSource().IsAttached(&bar->GetModelView()));
    EXPECT_TRUE(model->GetApplicationEventSource().IsAttached(&bar->GetModelView()));
    EXPECT_FALSE(model->GetLogEventSource().IsAttached(&bar->GetModelView()));
    // Changing the current device, even to none, raises one setting event. Its arrival shows the
    // fifth attachment, and the last check shows that attaching null ends it.
    ASSERT_EQ(model->SetCurrentDevice(nullptr), NLX_STATUS_OK);
    EXPECT_EQ(bar->settings, 1);
    bar->GetModelView().AttachModel(nullptr, nullptr);
    EXPECT_FALSE(model->GetSettingEventSource().IsAttached(&bar->GetModelView()));
}

TEST_F(BaseToolBarTest, ButtonFormsAndBarStyles) {
    bar->SetButtonDropDown(kConnect, true, true);
    QToolButton* connect = ButtonOf(kConnect);
    // With the drop-down set for the whole button, a click in its middle opens the list and does
    // not run the command, so the connect count stays at 0.
    QTest::mouseClick(connect, Qt::LeftButton, {}, connect->rect().center());
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !listener.dropDowns.empty(); }));
    EXPECT_EQ(listener.dropDowns, std::vector<int>{kConnect});
    EXPECT_EQ(connects, 0);
    bar->SetButtonDropDown(kConnect, false, false);
    QTest::mouseClick(connect, Qt::LeftButton, {}, connect->rect().center());
    // The command runs within the click, so no pump is needed here, unlike for the drop-down
    // notification above.
    EXPECT_EQ(connects, 1);

    // The flag says whether the image stays: false leaves the text alone, true puts the text
    // beside the icon.
    bar->ShowButtonText(kConnect, false);
    EXPECT_EQ(connect->text(), QStringLiteral("Connect"));
    EXPECT_EQ(connect->toolButtonStyle(), Qt::ToolButtonTextOnly);
    bar->ShowButtonText(kTour, true);
    EXPECT_EQ(ButtonOf(kTour)->text(), QStringLiteral("Tour"));
    EXPECT_EQ(ButtonOf(kTour)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    EXPECT_TRUE(bar->isMovable());
    bar->RemoveBarStyle(NLX_BAR_STYLE_GRIPPER);
    EXPECT_FALSE(bar->isMovable());
}

TEST_F(BaseToolBarTest, NoSeparatorLineUnderAnEmbeddedCombo) {
    // The separator's line as the bar draws it, before the combo goes in.
    nlx_test::Pump();
    QWidget* line = bar->widgetForAction(bar->actions()[1]);
    ASSERT_NE(line, nullptr);
    // Copied now, because the separator's own widget may be gone once the combo takes its place.
    // The later check that it is not empty shows that there was a laid-out line to begin with.
    QRect place = line->geometry();
    auto* combo = new NLX_ComboBoxEnum(nullptr, 1, false, nullptr);
    combo->AddItem(L"one", 1);
    ASSERT_TRUE(bar->SetSeparatorWidget(1, 100, combo));
    nlx_test::Pump();
    QImage shown = nlx_test::Grab(bar);
    QWidget* holder = combo->parentWidget();
    // Every column of the holder's strip above and below the combo is plain.
    QColor plain = shown.pixelColor(holder->geometry().left(), 1);
    // The colour at the left column is the reference. A separator line left behind the combo would
    // show as a differing pixel in row 1 or in the row just above the last.
    for (int x = holder->geometry().left(); x <= holder->geometry().right(); ++x)
        for (int y : {1, shown.height() - 2})
            ASSERT_EQ(shown.pixelColor(x, y), plain) << x << "," << y;
    EXPECT_FALSE(place.isEmpty());
    // The separator's action itself must be gone from the bar, not merely covered by the combo.
    for (QAction* action : bar->actions()) EXPECT_FALSE(action->isSeparator());
}

}  // namespace
