/*
 * Checks how constraint expressions such as "X[.5]+CY" are parsed and how they move and stretch
 * controls once a window grows past its design size. Placed and Form bind controls in code during
 * initialisation, while the group box tests bind them through the caption of a hidden box.
 * GeometryTest supplies a host window and builds panels of 200 x 100, so the expected rectangles
 * follow from the growth beyond that size. Dialogs, panels and form views differ in what happens
 * below the design size, and each has a test for it.
 */
#include "quendrel/uiframework/Geometry.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/UIServices.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

using Geometry::CConstraint;

enum : int { kFirst = 1001, kSecond, kThird, kBox, kInner };

constexpr ui::ControlTemplate kThree[] = {
    {kFirst, ui::ControlKind::PushButton, L"One", 0, 0, 0},
    {kSecond, ui::ControlKind::PushButton, L"Two", 0, 0, 1},
    {kThird, ui::ControlKind::PushButton, L"Three", 0, 0, 2},
};

// A failed parse is reported with its expression, but the constraint is returned all the same with
// whatever was read up to then.
CConstraint Parse(const char* expression) {
    CConstraint constraint;
    EXPECT_TRUE(constraint.ParseConstraint(expression)) << expression;
    return constraint;
}

// A dialog that declares the layout operations; its initialisation runs the
// test's steps.
class Placed : public ui::Dialog, public Geometry::CLayoutOperations {
  public:
    explicit Placed(const ui::DialogTemplate& form = {L"Placed", kThree}) : ui::Dialog(form) {}
    std::function<void(Placed&)> init;

    // Moves the control and binds it to the expression.
    void Bind(int id, const char* expression, QRect rect) {
        // The order of the two calls is free: the design rectangle is taken when initialisation
        // ends, not when the constraint is added.
        MoveControl(id, rect);
        AddConstraint(id, Parse(expression), this);
    }

  protected:
    bool OnInitDialog() override {
        // Calling an empty std::function throws, so a dialog without steps has to be let through
        // here.
        if (init)
            init(*this);
        return true;
    }
};

using GeometryPanel = Geometry::CGeometryWnd<Placed>;

class GeometryTest : public testing::Test {
  protected:
    void SetUp() override {
        host.resize(800, 600);
        host.show();
    }
    // A panel of design client 200 x 100 whose initialisation runs the steps.
    GeometryPanel* Make(std::function<void(Placed&)> steps) {
        // The caller deletes the panel, which the tests do before the fixture's host goes away.
        auto* panel = new GeometryPanel;
        // Has to be set before CreatePanel, which runs the initialisation. The resize comes before
        // the steps, so that 200 x 100 is the size from which growth is counted.
        panel->init = [steps](Placed& self) {
            self.resize(200, 100);
            steps(self);
        };
        panel->CreatePanel(&host);
        return panel;
    }

    QWidget host;
};

// Capital letters follow an edge or size, small ones centre, and a leading M adds scaling. A
// factor defaults to 1. The flags show which part wins when two compete for one axis, while a
// losing part may still leave its factor behind, as CX does in "x+CX".
TEST(GeometryParse, FlagsFactorsAndPrecedence) {
    using namespace Geometry;
    struct Case {
        const char* expression;
        bool ok;
        uint16_t flags;
        float x, y, cx, cy;
    };
    // One character over the longest expression accepted; the last check of the test parses 255
    // characters without complaint.
    const std::string tooLong(256, 'X');
    // Some rows are less obvious. The M of "X+MCY" sets the scale flag for X too. A missing
    // closing bracket is tolerated, but a blank before the bracket loses the factor. Unknown
    // letters and empty parts are skipped, whereas C followed by anything but X or Y fails:
    // "X+CZ+Y" keeps X and never gets to Y.
    const Case cases[] = {
        {"X[.25]+CY", true, kX | kCY, 0.25f, 0, 0, 1.0f},
        {"x+CX", true, kCentreX, 0, 0, 1.0f, 0},
        {"MX", true, kX | kScaleX, 1.0f, 0, 0, 0},
        {"X+MCY", true, kX | kCY | kScaleX | kScaleCY, 1.0f, 0, 0, 1.0f},
        {"MX+x", true, kX | kScaleX, 1.0f, 0, 0, 0},
        {"CX[.5", true, kCX, 0, 0, 0.5f, 0},
        {"X [.5]", true, kX, 1.0f, 0, 0, 0},
        {"Y[-2.5e-1]+CX[1]", true, kY | kCX, 0, -0.25f, 1.0f, 0},
        {"X[.1]+CX[.9]+Y", true, kX | kCX | kY, 0.1f, 1.0f, 0.9f, 0},
        {"Q+ +y", true, kCentreY, 0, 0, 0, 0},
        {"C?", false, 0, 0, 0, 0, 0},
        {"X+CZ+Y", false, kX, 1.0f, 0, 0, 0},
        {"", true, 0, 0, 0, 0, 0},
        {tooLong.c_str(), false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CConstraint constraint;
        EXPECT_EQ(constraint.ParseConstraint(c.expression), c.ok) << c.expression;
        EXPECT_EQ(constraint.flags, c.flags) << c.expression;
        EXPECT_FLOAT_EQ(constraint.x, c.x) << c.expression;
        EXPECT_FLOAT_EQ(constraint.y, c.y) << c.expression;
        EXPECT_FLOAT_EQ(constraint.cx, c.cx) << c.expression;
        EXPECT_FLOAT_EQ(constraint.cy, c.cy) << c.expression;
    }
    CConstraint exact;
    EXPECT_TRUE(exact.ParseConstraint(std::string(255, 'X').c_str()));
}

TEST_F(GeometryTest, OneControlFollowsItsConstraint) {
    struct Case {
        const char* expression;
        QSize client;
        QRect expected;
    };
    // With a client 300 wide the growth is 100: "X[.5]+CX[.5]" moves the left edge from 10 to 60
    // and widens 50 to 100. Fractions are cut off, so half of 101 gives 50. "MX" scales first and
    // then adds the growth: 10 * 300 / 200 = 15, plus 100 makes 115. "X+MCY" does the same with
    // the height: 20 * 1.5 + 50 = 80. Below the design size the rectangle stays as designed.
    const Case cases[] = {
        {"X[.5]+CX[.5]", {300, 100}, {60, 10, 100, 20}},
        {"X[.5]+CX[.5]", {150, 100}, {10, 10, 50, 20}},
        {"x", {301, 100}, {60, 10, 50, 20}},
        {"x+CX", {300, 100}, {60, 10, 50, 20}},
        {"MX", {300, 100}, {115, 10, 50, 20}},
        {"X+MCY", {200, 150}, {10, 10, 50, 80}},
        {"X[.5]", {301, 100}, {60, 10, 50, 20}},
        {"X[.5]", {99, 100}, {10, 10, 50, 20}},
        {"CX[1]+CY[1]", {300, 150}, {10, 10, 150, 70}},
        {"y+Y", {200, 141}, {10, 30, 50, 20}},
    };
    for (const Case& c : cases) {
        // A new panel for each case, so that no case starts from a rectangle the previous one left
        // behind.
        GeometryPanel* panel =
            Make([&](Placed& self) { self.Bind(kFirst, c.expression, QRect(10, 10, 50, 20)); });
        panel->resize(c.client);
        EXPECT_EQ(panel->ControlRect(kFirst), c.expected)
            << c.expression << " at " << c.client.width() << " x " << c.client.height();
        delete panel;
    }
}

// The first control would grow from 50 to 150 but stops at 80, which leaves 70 unused. The second
// would move from 100 to 200 and has those 70 taken off, so it ends at 130 and keeps its distance
// to the first.
TEST_F(GeometryTest, ACappedWidthComesOffTheLaterControlsLeftEdges) {
    GeometryPanel* panel = Make([](Placed& self) {
        self.Bind(kFirst, "CX", QRect(10, 10, 50, 20));
        // Here 80 is the greatest width; the zeros set no limit, as the height of 20 survives.
        self.SetLimitRect(kFirst, 0, 0, 80, 0);
        self.Bind(kSecond, "X", QRect(100, 40, 30, 20));
    });
    panel->resize(300, 100);
    EXPECT_EQ(panel->ControlRect(kFirst), QRect(10, 10, 80, 20));
    EXPECT_EQ(panel->ControlRect(kSecond), QRect(130, 40, 30, 20));
    delete panel;
}

// The first control is bound before it is moved, and still the later rectangle counts. The id 9999
// belongs to no control: it gets a binding with an empty rectangle and does not disturb the layout
// of the others.
TEST_F(GeometryTest, DesignRectanglesAreThoseAtTheEndOfInitialisation) {
    GeometryPanel* panel = Make([](Placed& self) {
        self.AddConstraint(kFirst, Parse("X"), &self);
        self.MoveControl(kFirst, QRect(20, 30, 50, 20));
        self.Bind(kSecond, "X+Y", QRect(100, 10, 40, 20));
        self.Bind(kThird, "MX+MCY+CX", QRect(10, 60, 40, 20));
        self.AddConstraint(9999, Parse("X"), &self);
    });
    ASSERT_NE(panel->Bindings().Find(kFirst), nullptr);
    EXPECT_EQ(panel->Bindings().Find(kFirst)->design, QRect(20, 30, 50, 20));
    EXPECT_EQ(panel->Bindings().Find(9999)->design, QRect());
    panel->resize(240, 100);
    EXPECT_EQ(panel->ControlRect(kFirst), QRect(60, 30, 50, 20));
    // Smaller than the design in both directions: neither moving, stretching nor scaling shrinks
    // anything, and the controls go back to their design rectangles.
    panel->resize(120, 60);
    EXPECT_EQ(panel->ControlRect(kFirst), QRect(20, 30, 50, 20));
    EXPECT_EQ(panel->ControlRect(kSecond), QRect(100, 10, 40, 20));
    EXPECT_EQ(panel->ControlRect(kThird), QRect(10, 60, 40, 20));
    // A panel's least size is its host's business.
    EXPECT_EQ(panel->size(), QSize(120, 60));
    delete panel;
}

TEST_F(GeometryTest, ADialogWindowCannotShrinkBelowItsDesignSize) {
    GeometryPanel dialog;
    dialog.init = [](Placed& self) { self.resize(200, 100); };
    QSize least;
    // The minimum size is read while the dialog is running, and the same step then ends it;
    // otherwise RunModal would not return.
    nlx_test::RunModal(dialog, {[&](QWidget&) {
                           least = dialog.minimumSize();
                           dialog.EndDialog(NLX_IDOK);
                       }});
    EXPECT_EQ(least, QSize(200, 100));
}

// One way of writing the group box, with the distance by which the controls inside it should move
// when the panel grows by 50 x 30.
struct BoxCase {
    const char* name;
    const wchar_t* caption;
    uint32_t style;
    QPoint moved;
};

// Google Test finds this overload by its argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class GeometryBoxTest : public GeometryTest, public testing::WithParamInterface<BoxCase> {};

// The third button stands outside the box and must stay where it is in each case. The design size
// comes from the template here, so the rectangles are read before the resize and compared by their
// shift.
TEST_P(GeometryBoxTest, HiddenBoxesBindWhatTheyHold) {
    const ui::ControlTemplate controls[] = {
        {kBox, ui::ControlKind::GroupBox, GetParam().caption, GetParam().style, 0, 0},
        {kFirst, ui::ControlKind::PushButton, L"One", 0, kBox, 0},
        {kSecond, ui::ControlKind::PushButton, L"Two", 0, kBox, 1},
        {kThird, ui::ControlKind::PushButton, L"Out", 0, 0, 1},
    };
    auto* panel = new Geometry::CGeometryWnd<ui::Dialog>(ui::DialogTemplate{L"Box", controls});
    panel->CreatePanel(&host);
    QSize design = panel->size();
    QRect first = panel->ControlRect(kFirst), second = panel->ControlRect(kSecond);
    QRect third = panel->ControlRect(kThird);
    panel->resize(design + QSize(50, 30));
    EXPECT_EQ(panel->ControlRect(kFirst), first.translated(GetParam().moved));
    EXPECT_EQ(panel->ControlRect(kSecond), second.translated(GetParam().moved));
    EXPECT_EQ(panel->ControlRect(kThird), third);
    delete panel;
}

// Both conditions are needed: the box must be hidden and its caption must begin with "$Geometry:".
// The second case lacks the hidden style and the third the dollar sign, so nothing moves in them.
INSTANTIATE_TEST_SUITE_P(
    Boxes, GeometryBoxTest,
    testing::Values(BoxCase{"Hidden", L"$Geometry:X+Y", ui::style::kHidden, {50, 30}},
                    BoxCase{"Visible", L"$Geometry:X+Y", 0, {0, 0}},
                    BoxCase{"OtherCaption", L"Geometry:X+Y", ui::style::kHidden, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The constraints of nested boxes are not added up. The button in the inner box follows Y alone
// and moves by 0,20, while the one directly in the outer box follows X and moves by 40,0. The
// inner box itself gets no binding although the outer one holds it.
TEST_F(GeometryTest, AControlInTwoBoxesKeepsTheLaterOnesConstraint) {
    const ui::ControlTemplate controls[] = {
        {kBox, ui::ControlKind::GroupBox, L"$Geometry:X", ui::style::kHidden, 0, 0},
        {kInner, ui::ControlKind::GroupBox, L"$Geometry:Y", ui::style::kHidden, kBox, 0},
        {kFirst, ui::ControlKind::PushButton, L"Both", 0, kInner, 0},
        {kSecond, ui::ControlKind::PushButton, L"Outer", 0, kBox, 1},
    };
    auto* panel = new Geometry::CGeometryWnd<ui::Dialog>(ui::DialogTemplate{L"Boxes", controls});
    panel->CreatePanel(&host);
    QRect first = panel->ControlRect(kFirst), second = panel->ControlRect(kSecond);
    panel->resize(panel->size() + QSize(40, 20));
    EXPECT_EQ(panel->ControlRect(kFirst), first.translated(0, 20));
    EXPECT_EQ(panel->ControlRect(kSecond), second.translated(40, 0));
    EXPECT_EQ(panel->Bindings().Find(kInner), nullptr);
    delete panel;
}

// A form view whose first control follows the right edge.
class Form : public ui::FormView, public Geometry::CLayoutOperations {
  public:
    Form() : ui::FormView({L"Form", kThree, 200, 120}) {}

  protected:
    bool OnInitDialog() override {
        CConstraint constraint;
        constraint.ParseConstraint("X");
        // Bound without a move, so the design rectangle is the one the template gives the control.
        AddConstraint(kFirst, constraint, this);
        return true;
    }
};

// When the area gets too small the view keeps its design size and scrolls, so its controls do not
// move. When the area is larger the view grows with it, and the constraint shifts the first
// control by the extra 60.
TEST_F(GeometryTest, AFormViewScrollsBelowItsDesignSizeAndLaysOutAbove) {
    auto* view = new Geometry::CGeometryWnd<Form>;
    ASSERT_TRUE(view->Create(&host));
    QScrollArea* area = view->ScrollArea();
    QSize design = view->DesignSize();
    QRect first = view->ControlRect(kFirst);
    area->resize(design - QSize(60, 50));
    // Scroll bars appear and disappear through queued events, hence the wait before the geometry
    // is compared.
    ASSERT_TRUE(nlx_test::PumpUntil([&] {
        return area->horizontalScrollBar()->isVisible() && area->verticalScrollBar()->isVisible();
    }));
    EXPECT_EQ(view->ControlRect(kFirst), first);
    EXPECT_EQ(view->size(), design);
    area->resize(design + QSize(60, 40));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !area->horizontalScrollBar()->isVisible(); }));
    EXPECT_EQ(view->ControlRect(kFirst), first.translated(60, 0));
    delete area;
}

}  // namespace
