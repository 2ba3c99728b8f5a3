#include "quendrel/shell/PanTiltZoomController.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/Message.h"
#include "shell/ModelTestSupport.h"
#include "support/AxisCommandRecorder.h"
#include "support/CreatorStandIn.h"
#include "support/LogCapture.h"
#include "support/gui/GuiTest.h"

namespace {

using C = NLX_PanTiltZoomController;
using List = std::vector<NLX_CameraAxisCommand>;

// A simulation camera with a lens of 30x optical zoom, and its walk kept busy
// so that the axis table shows exactly what the controller asked for.
class RecordingCamera : public nlx_test::AxisCommandRecorder<nlx_test::ShellCamera> {
  public:
    RecordingCamera() {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
        for (int32_t feature : {0, 6, 7}) SetFeature(feature, true);
        SetAllReadStates(0);
        NLX_CameraParameters& parameters = *GetCameraParameters();
        parameters.zoomTeleMagnification = 3000;
        parameters.digitalZoomMaximum.value = 100;
        m_walkHeld = GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
    }
    ~RecordingCamera() override {
        if (m_walkHeld)
            GetSettingSemaphore().Release(1);
    }
    NLX_CameraAxis& Axis(int32_t axis) { return GetCameraParameters()->GetAxis(axis); }
    // The lists sent since the last call.
    std::vector<List> Take() { return std::exchange(lists, {}); }

  private:
    bool m_walkHeld = false;
};

class ControllerTest : public nlx_test::LogTest {
  protected:
    ControllerTest() {
        controller.AttachCamera(&camera);
        controller.SetArea(0, 0, 201, 101);
    }
    ~ControllerTest() override { controller.DetachCamera(); }

    // The menu command written last, or -1 when none is waiting.
    int32_t MenuCommand() {
        NLX_CameraSettingRecord& record = camera.GetSetting(NLX_CS_OsdMenuCommand);
        if (record.writeState.load() != NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN)
            return -1;
        record.writeState = 0;
        return record.pending.load();
    }
    void Key(QEvent::Type type, int key, bool autoRepeat = false,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        EXPECT_TRUE(controller.OnKeyEvent(event));
    }

    RecordingCamera camera;
    C controller;
    nlx_test::SettableKeyState keys;
};

TEST(RoundToIntTest, HalvesGoAwayFromZero) {
    struct Case {
        double value;
        int32_t rounded;
    };
    for (const Case& c : {Case{0.5, 1}, Case{-0.5, -1}, Case{1.49, 1}, Case{-1.49, -1},
                          Case{2.5, 3}, Case{-2.5, -3}, Case{0.0, 0}})
        EXPECT_EQ(NLX_RoundToInt(c.value), c.rounded) << c.value;
}

TEST_F(ControllerTest, ADragPansAndTiltsBeyondTheDeadZones) {
    controller.BeginDrag();
    struct Case {
        int x, y;
        List sent;
    };
    const Case cases[] = {
        {100, 50, {}},                                       // the centre: nothing moves yet
        {110, 50, {}},                                       // inside the dead zone
        {111, 50, {{0, 4, 728, 0}}},                         // just outside it
        {200, 50, {{0, 4, 65535, 0}}},                       // the right edge
        {100, 0, {{0, 1, 0, 0}, {1, 4, 65535, 0}}},          // the top: the pan stops
        {-40, 300, {{0, 4, -65535, 0}, {1, 4, -65535, 0}}},  // clamped into the area
    };
    for (const Case& c : cases) {
        controller.OnMouseMove(c.x, c.y);
        const std::vector<List> sent = camera.Take();
        if (c.sent.empty())
            EXPECT_TRUE(sent.empty()) << c.x << "," << c.y;
        else
            EXPECT_EQ(sent, std::vector<List>{c.sent}) << c.x << "," << c.y;
    }
    EXPECT_EQ(controller.GetPointerX(), 0);
    EXPECT_EQ(controller.GetPointerY(), 100);

    // The same point again sends nothing; with Ctrl held the motion goes again.
    controller.OnMouseMove(0, 100);
    EXPECT_TRUE(camera.Take().empty());
    keys.SetDown(ui::vk::kControl, true);
    controller.OnMouseMove(0, 100);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{0, 4, -65535, 0}, {1, 4, -65535, 0}}}));
    keys.SetDown(ui::vk::kControl, false);

    controller.EndDrag();
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{0, 1, 0, 0}, {1, 1, 0, 0}}}));
    EXPECT_EQ(controller.GetFlags(), 0u);
}

TEST_F(ControllerTest, WithoutADeviceOnlyThePointerMoves) {
    controller.DetachCamera();
    controller.BeginDrag();
    controller.OnMouseMove(300, -5);
    EXPECT_EQ(controller.GetPointerX(), 200);
    EXPECT_EQ(controller.GetPointerY(), 0);
    controller.OnKeyDown(ui::vk::kLeft);
    controller.RampSpeeds();
    controller.StopMotion();
    EXPECT_TRUE(camera.Take().empty());
    EXPECT_EQ(controller.GetPointerX(), -1);
}

TEST_F(ControllerTest, AHeldKeyRampsToFullSpeedAndStartsAgainAfterItsRelease) {
    keys.SetDown(ui::vk::kUp, true);
    controller.OnKeyDown(ui::vk::kUp);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{1, 4, 16383, 0}}}));
    for (int step = 0; step < 10; ++step) controller.RampSpeeds();
    const std::vector<List> ramped = camera.Take();
    ASSERT_EQ(ramped.size(), 8u);
    EXPECT_EQ(ramped[0], (List{{1, 4, 22936, 0}}));
    EXPECT_EQ(ramped[6], (List{{1, 4, 62254, 0}}));
    EXPECT_EQ(ramped[7], (List{{1, 4, 65535, 0}}));
    EXPECT_EQ(camera.Axis(1).commandSpeed.load(), 65535);
    controller.RampSpeeds();
    EXPECT_TRUE(camera.Take().empty());
    // The same key again at the same speed sends nothing.
    controller.OnKeyDown(ui::vk::kUp);
    EXPECT_TRUE(camera.Take().empty());

    keys.SetDown(ui::vk::kUp, false);
    controller.OnKeyUp(ui::vk::kUp);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{1, 1, 0, 0}}}));
    keys.SetDown(ui::vk::kUp, true);
    controller.OnKeyDown(ui::vk::kUp);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{1, 4, 16383, 0}}}));
}

TEST_F(ControllerTest, AnAutorepeatPairOfAHeldKeyKeepsTheTilt) {
    keys.SetDown(ui::vk::kUp, true);
    Key(QEvent::KeyPress, Qt::Key_Up);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{1, 4, 16383, 0}}}));
    Key(QEvent::KeyRelease, Qt::Key_Up, true);
    Key(QEvent::KeyPress, Qt::Key_Up, true);
    EXPECT_TRUE(camera.Take().empty());
    EXPECT_EQ(camera.Axis(1).command.load(), 4);
    keys.SetDown(ui::vk::kUp, false);
    Key(QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{1, 1, 0, 0}}}));
    const QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(controller.OnKeyEvent(other));
}

TEST_F(ControllerTest, EachPlusKeyPairsWithItsOwnMinusKey) {
    camera.SetZoomSpeedDefault(0x8000, 0, 0xFFFF);
    controller.RefreshZoomSpeed();
    const int32_t zoom = controller.GetZoomKeySpeed();
    ASSERT_NE(zoom, 0);
    keys.SetDown(ui::vk::kAdd, true);
    Key(QEvent::KeyPress, Qt::Key_Plus, false, Qt::KeypadModifier);
    keys.SetDown(ui::vk::kOemMinus, true);
    Key(QEvent::KeyPress, Qt::Key_Minus);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{2, 4, zoom, 0}}, {{2, 4, -zoom, 0}}}));
    // The keypad's plus stops the zoom although the main keyboard's minus is held.
    keys.SetDown(ui::vk::kAdd, false);
    Key(QEvent::KeyRelease, Qt::Key_Plus, false, Qt::KeypadModifier);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{2, 1, 0, 0}}}));

    // Releasing Left while Right is held keeps the pan.
    keys.SetDown(ui::vk::kLeft, true);
    controller.OnKeyDown(ui::vk::kLeft);
    keys.SetDown(ui::vk::kRight, true);
    controller.OnKeyDown(ui::vk::kRight);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{0, 4, -16383, 0}}, {{0, 4, 16383, 0}}}));
    keys.SetDown(ui::vk::kLeft, false);
    controller.OnKeyUp(ui::vk::kLeft);
    EXPECT_TRUE(camera.Take().empty());
    EXPECT_EQ(camera.Axis(0).command.load(), 4);
}

TEST_F(ControllerTest, InMenuModeTheArrowsNavigateTheMenu) {
    controller.SetMenuMode(true);
    struct Case {
        int key;
        int32_t menu;
    };
    for (const Case& c :
         {Case{ui::vk::kLeft, 0}, Case{ui::vk::kRight, 1}, Case{ui::vk::kUp, 2},
          Case{ui::vk::kDown, 3}, Case{ui::vk::kAdd, -1}, Case{ui::vk::kSubtract, -1},
          Case{ui::vk::kOemPlus, -1}, Case{ui::vk::kOemMinus, -1}}) {
        controller.OnKeyDown(c.key);
        EXPECT_EQ(MenuCommand(), c.menu) << c.key;
        controller.OnKeyUp(c.key);
    }
    EXPECT_TRUE(camera.Take().empty());
}

TEST_F(ControllerTest, TheWheelZoomsOnTheLogarithmicScale) {
    ASSERT_EQ(camera.GetZoomMagnificationMax(), 3000);
    NLX_CameraAxis& zoom = camera.Axis(2);
    zoom.position = 3000;
    controller.WheelZoom(300);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{2, 3, 127, 3000}}}));
    zoom.position = 100;
    controller.WheelZoom(300);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{2, 3, 127, 133}}}));
    controller.WheelZoom(-300);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{2, 3, 127, 100}}}));
    EXPECT_EQ(controller.GetFlags(), 0u);

    // A notch outside a drag stops a pan that runs.
    camera.Axis(0).command = 4;
    camera.Axis(0).commandSpeed = 5000;
    controller.WheelZoom(300);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{0, 1, 0, 0}, {2, 3, 127, 133}}}));
}

TEST_F(ControllerTest, StopMotionStopsTheBusyAxesOnly) {
    controller.OnKeyDown(ui::vk::kDown);
    camera.Take();
    controller.StopMotion();
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{1, 1, 0, 0}}}));
    EXPECT_EQ(controller.GetFlags(), 0u);
    EXPECT_EQ(controller.GetPointerX(), -1);
    // Nothing was started: nothing is sent.
    controller.StopMotion();
    EXPECT_TRUE(camera.Take().empty());
}

// The area move goes out on the maker's protocol; the device keeps it.
struct AreaRecord {
    std::mutex lock;
    std::vector<uint32_t> args;
    std::vector<std::wstring> texts;
    NLX_Message* held = nullptr;
};
AreaRecord g_area;

class AreaMessage : public NLX_Message {
  public:
    NLX_Status Run() override {
        std::lock_guard<std::mutex> hold(g_area.lock);
        for (size_t i = 0; i < GetRequestArgCount(); ++i) {
            NLX_Variant arg;
            uint32_t value = 0;
            std::wstring text;
            if (GetRequestArg(i, arg) != NLX_STATUS_OK)
                continue;
            if (arg.GetInteger(value) == NLX_STATUS_OK)
                g_area.args.push_back(value);
            else if (arg.GetUnicodeString(text) == NLX_STATUS_OK)
                g_area.texts.push_back(text);
        }
        g_area.held = this;
        return NLX_STATUS_OK;
    }
    static NLX_Status Create(int32_t, NLX_Message*& out) {
        out = new AreaMessage;
        return NLX_STATUS_OK;
    }
};

class AreaZoomTest : public nlx_test::LogTest {
  protected:
    AreaZoomTest() {
        camera.ClearFeatures();
        for (int32_t feature : {0, 6, 7}) camera.SetFeature(feature, true);
        walkHeld = camera.GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
        controller.AttachCamera(&camera);
        controller.SetArea(0, 0, 200, 100);
    }
    ~AreaZoomTest() override {
        if (walkHeld)
            camera.GetSettingSemaphore().Release(1);
    }
    // The rectangle of a drag from one point to another.
    std::vector<uint32_t> Drag(int x0, int y0, int x1, int y1) {
        controller.BeginAreaDrag(x0, y0);
        controller.OnMouseMove(x1, y1);
        controller.EndDrag();
        EXPECT_TRUE(nlx_test::PumpUntil([] {
            std::lock_guard<std::mutex> hold(g_area.lock);
            return g_area.held != nullptr;
        }));
        std::lock_guard<std::mutex> hold(g_area.lock);
        if (g_area.held != nullptr && camera.RemoveChild(g_area.held) != nullptr)
            g_area.held->Release();
        g_area.held = nullptr;
        EXPECT_EQ(g_area.texts, std::vector<std::wstring>{L"VideoStream_0"});
        std::vector<uint32_t> sides;
        for (size_t i = 1; i < g_area.args.size() && i < 8; i += 2) sides.push_back(g_area.args[i]);
        g_area.args.clear();
        g_area.texts.clear();
        return sides;
    }

    nlx_test::CreatorStandIn creator{NLX_CREATE_KVX, &AreaMessage::Create};
    NLX_CameraQuillarbor camera{static_cast<NLX_eMessageProtocol>(0)};
    bool walkHeld = false;
    C controller;
};

TEST_F(AreaZoomTest, ADrawnAreaIsSentInTenThousandthsEitherWay) {
    EXPECT_EQ(Drag(170, 80, 30, 20), (std::vector<uint32_t>{1500, 2000, 8500, 8000}));
    EXPECT_EQ(Drag(30, 20, 170, 80), (std::vector<uint32_t>{1500, 2000, 8500, 8000}));
    EXPECT_EQ(Drag(50, 40, 50, 40), (std::vector<uint32_t>{2500, 4000, 2500, 4000}));
    // Outside the area the corners are clamped to its last pixels.
    EXPECT_EQ(Drag(-20, -20, 500, 500), (std::vector<uint32_t>{0, 0, 9950, 9900}));
    EXPECT_EQ(controller.GetFlags(), 0u);
}

}  // namespace
