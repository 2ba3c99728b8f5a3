#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <vector>

#include "platform/ui/QtColor.h"
#include "platform/ui/Window.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/ModelViewSlider.h"
#include "quendrel/uiframework/ZoomButton.h"
#include "support/gui/GuiTest.h"
#include "video-pipeline/UiTheme.h"

namespace {

enum : int { kCombo = 1, kSlider, kOther, kZoom, kSplit, kLabel };

struct Heard {
    int id;
    int code;
    bool operator==(const Heard&) const = default;
};

class Panel : public ui::Window {
  public:
    std::vector<Heard> heard;
    std::vector<Heard> commands;
    std::vector<Heard> Take() { return std::exchange(heard, {}); }

  protected:
    bool OnCommand(int id, int code) override {
        commands.push_back({id, code});
        return true;
    }
    intptr_t OnNotify(int id, int code, ui::NotifyRecord&) override {
        heard.push_back({id, code});
        return 0;
    }
};

// A tall panel in a scroll area, scrolled half-way, with the controls on top.
class ControlsTest : public testing::Test {
  protected:
    void SetUp() override {
        panel = new Panel;
        panel->resize(400, 2000);
        combo = new NLX_ComboBoxEnum(panel, kCombo, false, panel);
        combo->setGeometry(10, 1000, 200, 24);
        for (int i = 0; i < 5; ++i) combo->AddItem(std::to_wstring(i), i);
        combo->SetCurSel(2);
        slider = new NLX_ModelViewSlider(panel, kSlider, false, panel);
        slider->setGeometry(10, 1040, 200, 24);
        slider->ShowValue(100);
        other = new ui::ComboBox(panel, kOther, false, panel);
        other->setGeometry(10, 1080, 200, 24);
        area.setWidget(panel);
        area.resize(420, 300);
        area.verticalScrollBar()->setValue(900);
        area.show();
        QApplication::setActiveWindow(&area);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    }

    // One wheel notch down at a point of the control (its own coordinates).
    static void Wheel(QWidget* control, QPoint at, bool highResolution) {
        QPoint global = control->mapToGlobal(at);
        QPoint pixels = highResolution ? QPoint(0, -30) : QPoint();
        Qt::ScrollPhase phase = highResolution ? Qt::ScrollUpdate : Qt::NoScrollPhase;
        QWheelEvent event(at, global, pixels, QPoint(0, -120), Qt::NoButton, Qt::NoModifier, phase,
                          false);
        QApplication::sendEvent(control, &event);
    }

    int Scroll() const { return area.verticalScrollBar()->value(); }

    QScrollArea area;
    Panel* panel = nullptr;
    NLX_ComboBoxEnum* combo = nullptr;
    NLX_ModelViewSlider* slider = nullptr;
    ui::ComboBox* other = nullptr;
};

TEST_F(ControlsTest, TheWheelActsOnlyWithTheFocusInsideAndThePointerOver) {
    struct Case {
        const char* name;
        bool focusInside;
        bool over;
        bool highResolution;
        bool moves;
    };
    const Case cases[] = {
        {"unfocused, over", false, true, false, false},
        {"unfocused, over, touchpad", false, true, true, false},
        {"focused, beside", true, false, false, false},
        {"focused, over", true, true, false, true},
        {"focused, over, touchpad", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        combo->SetCurSel(2);
        slider->ShowValue(100);
        int scroll = Scroll();
        for (QWidget* control : {static_cast<QWidget*>(combo), static_cast<QWidget*>(slider)}) {
            (c.focusInside ? control : other)->setFocus();
            ASSERT_TRUE(nlx_test::PumpUntil(
                [&] { return QApplication::focusWidget() == (c.focusInside ? control : other); }));
            Wheel(control, c.over ? QPoint(20, 10) : QPoint(20, 300), c.highResolution);
        }
        EXPECT_EQ(combo->GetCurSel() != 2, c.moves);
        EXPECT_EQ(slider->GetPos() != 100, c.moves);
        EXPECT_EQ(Scroll(), scroll);
    }
}

TEST_F(ControlsTest, TheEditPartPassesTheWheelToItsCombo) {
    auto* editable = new NLX_ComboBoxEnum(panel, kLabel, true, panel);
    editable->setGeometry(220, 1000, 150, 24);
    for (int i = 0; i < 3; ++i) editable->AddItem(std::to_wstring(i), i);
    editable->SetCurSel(0);
    editable->show();
    NLX_ModelViewComboEdit* edit = editable->GetEditPart();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(editable->lineEdit(), edit);
    EXPECT_EQ(combo->GetEditPart(), nullptr);

    const int scroll = Scroll();
    other->setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return QApplication::focusWidget() == other; }));
    Wheel(edit, QPoint(5, 5), false);
    EXPECT_EQ(editable->GetCurSel(), 0);
    EXPECT_EQ(Scroll(), scroll);
    // The combo box keeps the focus for its edit part.
    edit->setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus == edit || focus == editable;
    }));
    Wheel(edit, QPoint(5, 5), false);
    EXPECT_EQ(editable->GetCurSel(), 1);

    // Typing still reports the edit.
    panel->heard.clear();
    panel->commands.clear();
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_EQ(panel->commands, (std::vector<Heard>{{kLabel, ui::code::kComboEditChange}}));
}

TEST_F(ControlsTest, AComboWithoutItsGuardTakesTheWheel) {
    combo->SetWheelGuard(false);
    other->setFocus();
    Wheel(combo, QPoint(20, 10), false);
    EXPECT_EQ(combo->GetCurSel(), 3);
}

TEST(ComboBoxEnum, PlaceholdersValuesAndPrefixes) {
    Panel panel;
    NLX_ComboBoxEnum list(&panel, kCombo, false, &panel);
    const NLX_ValueText protocols[] = {{0, L"Simulator"}, {4, L"Pelco D"}, {7, L"Pelco P"}};
    list.AddItemsWithPlaceholder(protocols, 0);
    ASSERT_EQ(list.GetCount(), 3);

    EXPECT_EQ(list.SelectValue(9, -1, L"Unknown"), -1);
    EXPECT_EQ(list.GetItemText(0), L"Unknown");
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(list.GetSelectedValue(), -1);
    EXPECT_EQ(list.SelectValue(4), 2);
    EXPECT_EQ(list.SelectValue(4), 2);
    EXPECT_EQ(list.RemovePlaceholder(-1), 0);
    EXPECT_EQ(list.RemovePlaceholder(-1), -1);
    EXPECT_EQ(list.GetSelectedValue(), 4);
    // Without a placeholder text nothing stays selected.
    EXPECT_EQ(list.SelectValue(9), -1);
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.GetCount(), 3);

    // From item 1 on, wrapping round to item 0.
    EXPECT_EQ(list.SelectString(L"Pe"), 1);
    EXPECT_EQ(list.GetSelectedValue(), 4);
    EXPECT_EQ(list.SelectString(L"si"), 0);
    EXPECT_EQ(list.SelectString(L"x"), -1);

    EXPECT_EQ(list.RemoveValue(4), 2);
    EXPECT_EQ(list.RemoveValue(4), -1);

    list.ResetContent();
    list.AddStringItems({L"a", L"b"}, 0);
    EXPECT_EQ(list.GetItemData(1), 1);
}

TEST(ComboBoxEnum, SelectByItemDataEndsOnTheLastMatch) {
    Panel panel;
    NLX_ModelViewComboBoxEx list(&panel, kCombo, false, &panel);
    for (int value : {3, 5, 3, 6}) list.SetItemData(list.AddString(std::to_wstring(value)), value);
    EXPECT_EQ(list.SelectByItemData(3), 2);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(list.SelectByItemData(9), -1);
    EXPECT_EQ(list.GetCurSel(), -1);
}

TEST_F(ControlsTest, TheSliderSkipsReadsToComeAndAHeldThumb) {
    slider->SetRange(0, 1000);
    slider->SetValueFromDevice(0, 40);
    EXPECT_EQ(slider->maximum(), 255);
    EXPECT_EQ(slider->pageStep(), 51);
    EXPECT_EQ(slider->tickInterval(), 25);
    for (int32_t state : {310, 311, 313}) {
        slider->SetValueFromDevice(state, 200);
        EXPECT_EQ(slider->GetPos(), 40) << state;
    }
    slider->SetValueFromDevice(312, 60);
    EXPECT_EQ(slider->GetPos(), 60);

    panel->heard.clear();
    slider->setSliderDown(true);
    slider->SetValueFromDevice(0, 200);
    EXPECT_EQ(slider->GetPos(), 60);
    slider->setSliderDown(false);
    slider->SetValueFromDevice(0, 200);
    EXPECT_EQ(slider->GetPos(), 200);
}

TEST_F(ControlsTest, TheMultiPartSliderSplitsItsChannel) {
    auto* split = new NLX_MultiPartSlider(panel, kSplit, false, panel);
    split->setGeometry(10, 1120, 380, 30);
    split->SetRange(0, 100);
    split->SetPos(100);
    split->SetColors(0x00FF00, 0xFF0000, true);
    split->SetSplitPosition(25, true);
    split->show();
    QImage picture = nlx_test::Grab(split);
    // The channel's row and ends, from the first green and the last blue pixel.
    const QColor green = ui::ToQColor(0x00FF00u);
    const QColor blue = ui::ToQColor(0xFF0000u);
    int row = -1, left = -1, right = -1;
    for (int y = 0; y < picture.height() && row < 0; ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == green) {
                row = y;
                left = x;
                break;
            }
    ASSERT_GE(row, 0);
    for (int x = 0; x < picture.width(); ++x)
        if (picture.pixelColor(x, row) == blue)
            right = x;
    int width = right - left + 1;
    EXPECT_EQ(picture.pixelColor(left + width / 10, row), green);
    EXPECT_EQ(picture.pixelColor(left + width * 6 / 10, row), blue);

    split->SetRange(50, 50);
    picture = nlx_test::Grab(split);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_NE(picture.pixelColor(x, y), green) << x << "," << y;
}

class ZoomButtonTest : public ControlsTest {
  protected:
    void SetUp() override {
        ControlsTest::SetUp();
        zoom = new NLX_ZoomButton(panel, kZoom, panel);
        zoom->setGeometry(250, 1000, 40, 40);
        zoom->SetImage(133, true);
        zoom->show();
        panel->heard.clear();
    }
    void Mouse(QEvent::Type type, QPoint at) {
        Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, zoom->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(zoom, &event);
    }
    void Key(QEvent::Type type, int key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(zoom, &event);
    }
    NLX_ZoomButton* zoom = nullptr;
};

TEST_F(ZoomButtonTest, MomentaryAndClickModes) {
    using ui::code::kPrivate1, ui::code::kPrivate2, ui::code::kPrivate3;
    Mouse(QEvent::MouseButtonPress, {20, 20});
    EXPECT_TRUE(zoom->IsPressed());
    Mouse(QEvent::MouseButtonRelease, {20, 20});
    EXPECT_EQ(panel->Take(), (std::vector<Heard>{{kZoom, kPrivate1}, {kZoom, kPrivate2}}));

    Mouse(QEvent::MouseButtonPress, {20, 20});
    Mouse(QEvent::MouseMove, {80, 20});
    EXPECT_FALSE(zoom->IsPressed());
    Mouse(QEvent::MouseButtonRelease, {80, 20});
    EXPECT_EQ(panel->Take(), (std::vector<Heard>{{kZoom, kPrivate1}, {kZoom, kPrivate2}}));

    Key(QEvent::KeyPress, Qt::Key_Space);
    Key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_TRUE(zoom->IsPressed());
    Key(QEvent::KeyPress, Qt::Key_Space);
    Key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(panel->Take(), (std::vector<Heard>{{kZoom, kPrivate1}, {kZoom, kPrivate2}}));

    // Losing the focus ends a momentary press.
    Key(QEvent::KeyPress, Qt::Key_Space);
    zoom->setFocus();
    other->setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !zoom->IsPressed(); }));
    EXPECT_EQ(panel->Take(), (std::vector<Heard>{{kZoom, kPrivate1}, {kZoom, kPrivate2}}));

    zoom->SetImage(133, false);
    Mouse(QEvent::MouseButtonPress, {20, 20});
    Mouse(QEvent::MouseButtonRelease, {20, 20});
    EXPECT_EQ(panel->Take(), (std::vector<Heard>{{kZoom, kPrivate3}}));
    Mouse(QEvent::MouseButtonPress, {20, 20});
    Mouse(QEvent::MouseMove, {80, 20});
    Mouse(QEvent::MouseButtonRelease, {80, 20});
    Key(QEvent::KeyPress, Qt::Key_Space);
    Key(QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_TRUE(panel->Take().empty());
    Key(QEvent::KeyPress, Qt::Key_Space);
    Key(QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(panel->Take(), (std::vector<Heard>{{kZoom, kPrivate3}}));

    // A lost grab ends the press with its notification.
    Mouse(QEvent::MouseButtonPress, {20, 20});
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(zoom, &ungrab);
    EXPECT_FALSE(zoom->IsPressed());
    EXPECT_EQ(panel->Take(), (std::vector<Heard>{{kZoom, kPrivate3}}));
}

TEST_F(ZoomButtonTest, DisabledItShowsItsImageInGrey) {
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(QColor(255, 0, 255));
    bitmap.setPixelColor(1, 1, QColor(255, 0, 0));
    zoom->SetPicture(bitmap, true);
    const int x = (40 - 4) / 2, y = (40 - 4) / 2;
    QImage shown = nlx_test::Grab(zoom);
    EXPECT_EQ(shown.pixelColor(x + 1, y + 1), QColor(255, 0, 0));
    zoom->setEnabled(false);
    shown = nlx_test::Grab(zoom);
    EXPECT_EQ(shown.pixelColor(x + 1, y + 1), QColor(76, 76, 76));
    EXPECT_EQ(shown.pixelColor(x, y), ui::ToQColor(NLX_GetUiTheme().controlBackground));
    EXPECT_EQ(NLX_GreyImage(bitmap).pixelColor(0, 0), QColor(255, 0, 255));
}

TEST_F(ControlsTest, ColourStaticAndSidewaysCheckList) {
    auto* label = new NLX_ColorStatic(panel, kLabel, QStringLiteral("MMMM"), panel);
    label->setGeometry(10, 1160, 100, 20);
    label->show();
    label->SetTextColor(0x0000FF, true);
    QImage shown = nlx_test::Grab(label);
    bool red = false;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) red |= shown.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    label->ResetTextColor(false);
    EXPECT_EQ(label->GetTextColor(), NLX_WindowTextColor());

    NLX_ModelViewCheckListBox list(panel, kOther + 10, panel);
    list.AddString(L"short");
    list.AddString(std::wstring(80, L'W'));
    list.resize(100, 80);
    int extent = list.UpdateHorizontalExtent();
    EXPECT_GT(extent, QFontMetrics(list.font()).horizontalAdvance(QString(80, u'W')));
}

}  // namespace
