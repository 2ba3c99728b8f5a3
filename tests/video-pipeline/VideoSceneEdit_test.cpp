/*
 * Drives an overlay editor with presses, moves, releases and keys in window pixels, and checks
 * what becomes of its elements and of the objects behind them. The scene is bound to a camera's
 * overlay group: the group owns the objects, and the scene shows each as an element whose area is
 * in frame units. A press goes through the hit test to the selection, and the selection decides
 * what a drag, a key, the context menu or a property call works on. The fixture sets up display,
 * device and host before the scene uses them, and frees the device after the scene has let go of
 * it.
 */
#include "video-pipeline/VideoSceneEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camera/CameraModels.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "render/RenderTestWindow.h"
#include "support/LogCapture.h"
#include "support/UIServicesStandIn.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video/VideoResolution.h"

namespace {

// Gives the scene a window but no events of its own: a timer gets a fixed id and never fires, and
// paint requests end here, so no tick can interfere with the input a test sends.
class TestHost : public NLX_VideoSceneWindowHost {
  public:
    explicit TestHost(NLX_RenderWindow* window) : m_window(window) {}
    NLX_WindowHandle GetWindow() override { return m_window; }
    void StartTimer(int32_t& id, uint32_t) override { id = 2; }
    void StopTimer(int32_t) override {}
    void Paint() override {}

  private:
    NLX_RenderWindow* m_window;
};

// An editor that only keeps what the scene gives it.
class RecordingEditor : public NLX_TextEditor {
  public:
    // False until the scene calls SetFont, which lets a test see that the scene supplied a font
    // before editing began.
    bool HasFont() const override { return hasFont; }
    void SetFont(const NLX_SystemFont& f) override { font = f, hasFont = true; }
    NLX_SystemFont GetDefaultFont() const override { return {L"DejaVu Sans", -12}; }
    int32_t GetAverageCharWidth() const override { return 6; }
    int32_t GetTextHeight() const override { return 14; }
    void SetText(const std::wstring& t) override { text = t; }
    std::wstring GetText() const override { return text; }
    void SelectAll() override {}
    void SetGeometry(const NLX_VideoRect& r) override { geometry = r; }
    NLX_VideoRect GetGeometry() const override { return geometry; }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    bool IsVisible() const override { return visible; }
    // There is no real window behind the editor, so it counts as focused for as long as it is
    // shown.
    bool HasFocus() const override { return visible; }

    NLX_SystemFont font;
    bool hasFont = false;
    std::wstring text;
    NLX_VideoRect geometry;
    bool visible = false;
};

constexpr uint32_t kCtrl = NLX_EDIT_KEY_CONTROL;
constexpr uint32_t kShift = NLX_EDIT_KEY_SHIFT;
// Tells the scene that the left button is down. The helpers send it with presses and moves and
// leave it out of the release, when the button is already up.
constexpr uint32_t kLeft = NLX_EDIT_KEY_LBUTTON;

// 800 x 450 pixels show 10000 x 5625 units: 12.5 units a pixel.
class SceneEditTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { Bind(9); }
    void TearDown() override {
        // The order matters: the scene first drops the camera and everything it made on the
        // device, then the device itself, and after that the display may destroy it.
        scene.SetCamera(nullptr);
        scene.ReleaseDeviceResources();
        scene.SetDevice(nullptr);
        display.DestroyDevice(device);
        display.Uninitialize();
    }

    void Bind(int32_t model) {
        // A second call skips this block, so a test can change the camera model in the middle and
        // keep the window, the device and the scene.
        if (!device) {
            ASSERT_EQ(display.Initialize(), 0);
            ASSERT_EQ(display.CreateDevice(&window, device), 0);
            scene.AttachHost(&host);
            ASSERT_EQ(scene.SetDevice(device.get()), 0);
        }
        camera = std::make_unique<NLX_CameraQuillarbor>(static_cast<NLX_eMessageProtocol>(0));
        camera->SetCameraModel(model, true);
        video = camera->GetDeviceProperties()->GetVideo();
        group = video->GetOverlay();
        scene.SetCamera(camera.get());
        NLX_VideoFormatInfo format;
        format.SetRaw(1920, 1080, NLX_PF_ARGB_8888);
        // The frame has the shape of the picture, 10000 * 1080 / 1920 = 5625. The window size set
        // next has the same shape, which is why one pixel is 12.5 units in both directions.
        ASSERT_EQ(scene.Init({10000, 5625}, format, device.get()), 0);
        scene.OnHostResize(device.get(), 800, 450);
        scene.SetEditMode(true);
    }

    NLX_VideoSceneElementOverlay* AddBox(NLX_VideoRect area) {
        NLX_VideoSceneElementOverlay* element = nullptr;
        // EXPECT is used because the ASSERT macros need a function that returns void. A failure
        // therefore returns null, and the null check keeps SetArea from being called on it.
        EXPECT_EQ(scene.AddTextOverlay(element), 0);
        if (element != nullptr)
            element->SetArea(area);
        return element;
    }
    NLX_VideoSceneElementOverlay* AddImage(NLX_VideoRect area) {
        NLX_VideoSceneElementOverlay* element = nullptr;
        // The object is moved into the scene, so the caller keeps no ownership. The element that
        // comes back is borrowed and is gone once its object is deleted.
        EXPECT_EQ(scene.AddOverlayObject(std::make_unique<NLX_VideoOverlayObjectImage>(), element),
                  0);
        if (element != nullptr)
            element->SetArea(area);
        return element;
    }
    // A press and release at a window point.
    void Click(int32_t x, int32_t y, uint32_t keys = 0) {
        scene.OnButtonDown(NLX_EDIT_BUTTON_LEFT, keys | kLeft, x, y);
        scene.OnButtonUp(NLX_EDIT_BUTTON_LEFT, keys, x, y);
    }
    void Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t keys = 0) {
        scene.OnButtonDown(NLX_EDIT_BUTTON_LEFT, keys | kLeft, x0, y0);
        // A stop halfway makes the drag take two moves, so the final area also shows that a move
        // after the first one still lands where the pointer is.
        scene.OnMouseMove(keys | kLeft, x0 + (x1 - x0) / 2, y0 + (y1 - y0) / 2);
        scene.OnMouseMove(keys | kLeft, x1, y1);
        scene.OnButtonUp(NLX_EDIT_BUTTON_LEFT, keys, x1, y1);
    }
    std::vector<NLX_VideoSceneElementOverlay*> Selection() const { return scene.GetSelection(); }

    nlx_test::UIServicesStandIn ui;
    nlx_test::RenderTestWindow window{{0, 0, 800, 450}, 800, 450};
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
    TestHost host{&window};
    std::unique_ptr<NLX_CameraQuillarbor> camera;
    NLX_DevicePropertiesVideo* video = nullptr;
    NLX_DevicePropertiesVideoOverlay* group = nullptr;
    // Declared last and so destroyed first, while the camera, the host, the device and the window
    // it was given still exist.
    NLX_VideoSceneEdit scene;
};

using Selected = std::vector<NLX_VideoSceneElementOverlay*>;

TEST_F(SceneEditTest, AClickOnEmptySpaceUnselectsUnlessCtrlIsHeld) {
    NLX_VideoSceneElementOverlay* a = AddBox({1000, 1000, 2000, 2000});
    NLX_VideoSceneElementOverlay* b = AddBox({3000, 1000, 4000, 2000});
    Click(120, 120);
    // 280 pixels is 3500 units and 120 is 1500, a point inside b. Ctrl adds b to the selection
    // instead of replacing a.
    Click(280, 120, kCtrl);
    ASSERT_EQ(Selection(), (Selected{a, b}));
    // (600, 400) is (7500, 5000) in units, outside both boxes.
    Click(600, 400, kCtrl);
    EXPECT_EQ(Selection(), (Selected{a, b}));
    Click(600, 400);
    EXPECT_TRUE(Selection().empty());
    EXPECT_FALSE(a->IsSelected());
}

TEST_F(SceneEditTest, AClickOnOneOfSeveralSelectedKeepsThemUntilAStillRelease) {
    NLX_VideoSceneElementOverlay* a = AddBox({1000, 1000, 2000, 2000});
    NLX_VideoSceneElementOverlay* b = AddBox({3000, 1000, 4000, 2000});
    NLX_VideoSceneElementOverlay* c = AddBox({5000, 1000, 6000, 2000});
    Click(120, 120);
    Click(280, 120, kCtrl);
    Click(440, 120, kCtrl);
    ASSERT_EQ(Selection().size(), 3u);
    // The press alone must not narrow the selection, because it may be the start of a drag of all
    // three. The release at the same point shows that it was a click, and b alone stays selected.
    scene.OnButtonDown(NLX_EDIT_BUTTON_LEFT, kLeft, 280, 120);
    EXPECT_EQ(Selection(), (Selected{a, b, c}));
    scene.OnButtonUp(NLX_EDIT_BUTTON_LEFT, 0, 280, 120);
    EXPECT_EQ(Selection(), (Selected{b}));
}

TEST_F(SceneEditTest, ClicksOnAStackWalkDownItAndStartOver) {
    NLX_VideoSceneElementOverlay* a = AddBox({1000, 1000, 3000, 3000});
    NLX_VideoSceneElementOverlay* b = AddBox({1500, 1500, 3500, 3500});
    NLX_VideoSceneElementOverlay* c = AddBox({2000, 2000, 4000, 4000});
    // (200, 200) pixels is (2500, 2500) units: inside all three.
    const Selected expected[] = {{a}, {b}, {c}, {a}};
    // Each click looks at what is selected now and takes the next element under the point. After
    // c, the last one, it begins again with a.
    for (const Selected& want : expected) {
        Click(200, 200);
        EXPECT_EQ(Selection(), want);
    }
    // The plain hit test gives an element's index and ignores the walk: index 0 is a, the box
    // added first.
    EXPECT_EQ(scene.HitTest(200, 200, false), 0);
    EXPECT_EQ(scene.HitTest(10, 10, false), NLX_HIT_NOTHING);
}

TEST_F(SceneEditTest, SnappingToAnotherObjectHasA150UnitThreshold) {
    AddBox({1000, 1000, 2000, 1500});
    NLX_VideoSceneElementOverlay* moving = AddBox({5000, 4000, 6000, 4500});
    // The single selected element is the one being moved. It is left out of the objects to snap
    // to, otherwise it would snap to its own old place.
    ASSERT_EQ(scene.SelectElement(moving, true), 0);
    struct Case {
        int32_t left;
        int32_t top;
        int32_t snappedLeft;
        int32_t snappedTop;
    };
    // The moving box is 1000 x 500; the other spans 1000..2000 x 1000..1500.
    const Case cases[] = {
        // clang-format off
        {1149, 3000, 1000, 3000},  // left to left
        {851,  3000, 1000, 3000},
        {1150, 3000, 1150, 3000},  // no snap at 150
        {850,  3000, 850,  3000},
        {1100, 3000, 1000, 3000},  // left to left before right to right
        {2149, 3000, 2000, 3000},  // left to the other's right
        {-120, 3000, 0,    3000},  // right to the other's left
        {4000, 1149, 4000, 1000},  // top to top
        {4000, 1640, 4000, 1500},  // top to the other's bottom
        {4000, 351,  4000, 500},   // bottom to the other's top
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.top);
        NLX_VideoRect rect{c.left, c.top, c.left + 1000, c.top + 500};
        // The starting values are not zero, so the checks show that the snap adds its correction
        // to the delta instead of overwriting it.
        NLX_VideoPoint delta{7, 9};
        // In the first case the left edge is 149 from 1000, below the threshold, so the rectangle
        // moves by -149 and the delta goes from 7 to -142. At 1150 the distance is 150 and nothing
        // moves.
        scene.SnapToGuides(1, rect, delta);
        EXPECT_EQ(rect.left, c.snappedLeft);
        EXPECT_EQ(rect.top, c.snappedTop);
        // A snap shifts the rectangle as a whole, whichever edge was near a guide, and must not
        // change its width.
        EXPECT_EQ(rect.right - rect.left, 1000);
        EXPECT_EQ(delta.x, 7 + c.snappedLeft - c.left);
        EXPECT_EQ(delta.y, 9 + c.snappedTop - c.top);
    }
    // Mode 0 never snaps, and two selected elements do not snap to objects.
    NLX_VideoRect rect{1100, 3000, 2100, 3500};
    NLX_VideoPoint delta;
    scene.SnapToGuides(0, rect, delta);
    EXPECT_EQ(rect.left, 1100);
    // With the first box selected as well, a left edge at 1100 stays where it is, although it is
    // only 100 from that box's edge.
    ASSERT_EQ(scene.SelectElement(scene.GetOverlayElements()[0].get(), true), 0);
    scene.SnapToGuides(1, rect, delta);
    EXPECT_EQ(rect.left, 1100);
}

TEST_F(SceneEditTest, DraggingSnapsUnlessShiftIsHeldAndSnapsToTheGridWhenShown) {
    NLX_VideoSceneElementOverlay* fixed = AddBox({1000, 1000, 2000, 1500});
    NLX_VideoSceneElementOverlay* moving = AddBox({4000, 3000, 5000, 3500});
    // 232 pixels left is 2900 units: the left edge comes 100 from the other's.
    Drag(360, 260, 128, 260);
    // Without a snap the edge would be at 4000 - 2900 = 1100. That is 100 from the other box's
    // left edge, so the drag ends at 1000.
    EXPECT_EQ(moving->GetArea().left, 1000);
    EXPECT_EQ(fixed->GetArea().left, 1000);

    moving->SetArea({4000, 3000, 5000, 3500});
    // The same path with Shift held ends at the unsnapped 1100.
    Drag(360, 260, 128, 260, kShift);
    EXPECT_EQ(moving->GetArea().left, 1100);

    // A grid of 5 lines over the whole picture (border mode 0): lines every
    // 2500 units; the other object no longer counts.
    scene.ShowGrid(true, false);
    scene.SetBorderMode(0, false);
    scene.SetGridLineCounts(5, 5, false);
    moving->SetArea({4000, 3000, 5000, 3500});
    Drag(360, 260, 232, 260);  // 1600 units left: left edge 100 from a line
    // 128 pixels is 1600 units, so the unsnapped edge is at 2400, and the nearest line is at 2500.
    EXPECT_EQ(moving->GetArea().left, 2500);
    NLX_VideoRect rect{1100, 2400, 2100, 2900};
    NLX_VideoPoint delta;
    scene.SnapToGuides(2, rect, delta);
    EXPECT_EQ(rect.left, 1100);    // 150 or more from every line
    // Five lines over the height lie 5625 / 4 apart, so the middle one is at 2812 in whole units.
    // The bottom edge at 2900 is 88 below it, within the threshold.
    EXPECT_EQ(rect.bottom, 2812);  // bottom to the line at 5625 / 2
    EXPECT_EQ(delta.y, -88);

    log.ExpectErrors();
    // A mode that is not accepted is logged and leaves the earlier mode 0 in place.
    scene.SetBorderMode(3, false);
    EXPECT_TRUE(log.Contains(L"Grid - Invalid border mode 3"));
    EXPECT_EQ(scene.GetGrid().GetBorderMode(), 0);
}

TEST_F(SceneEditTest, TheDragBoxStaysInsideTheFrame) {
    NLX_VideoSceneElementOverlay* a = AddBox({1000, 1000, 2000, 1500});
    NLX_VideoSceneElementOverlay* b = AddBox({8000, 4000, 9000, 5000});
    Click(120, 100);
    Click(680, 360, kCtrl);
    ASSERT_EQ(Selection().size(), 2u);
    // Pressed without Ctrl on one of the two selected boxes, so both are dragged as one box that
    // spans 1000 to 9000 across and 1000 to 5000 down.
    scene.OnButtonDown(NLX_EDIT_BUTTON_LEFT, kLeft, 120, 100);
    scene.OnMouseMove(kLeft, 10, 10);
    // The pointer went 110 pixels left, which is 1375 units, but the common box has only 1000 to
    // go. Both boxes move by that same 1000, so b lands at 7000 and their distance stays.
    EXPECT_EQ(a->GetArea().left, 0);
    EXPECT_EQ(a->GetArea().top, 0);
    EXPECT_EQ(b->GetArea().left, 7000);
    scene.OnMouseMove(kLeft, 799, 449);
    // Now b is the box that reaches the edge. The limit applies to the common box, so a stops well
    // inside the frame and keeps its width.
    EXPECT_EQ(b->GetArea().right, 10000);
    EXPECT_EQ(b->GetArea().bottom, 5625);
    EXPECT_EQ(a->GetArea().right - a->GetArea().left, 1000);
    scene.OnButtonUp(NLX_EDIT_BUTTON_LEFT, 0, 799, 449);
    EXPECT_EQ(Selection().size(), 2u) << "a drag keeps the selection";
}

TEST_F(SceneEditTest, ASnapNeverMovesTheDragOutOfTheFrame) {
    // Dragged 200 pixels right, the box stops at the frame's edge, where a
    // snap would move it further: to the other box's left edge (50 away), or
    // with a grid of 9 lines (every 1250 units) its left edge to the line at
    // 8750.
    struct Case {
        const char* name;
        bool grid;
        NLX_VideoRect moving;
    };
    const Case cases[] = {
        {"snap to objects", false, {8000, 3000, 8100, 4000}},
        {"snap to the grid", true, {7000, 3000, 8300, 4000}},
    };
    // This box is the snap target of the first case. With the grid shown, other objects do not
    // count and the lines take over.
    AddBox({9950, 1000, 10000, 2000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.ShowGrid(c.grid, false);
        scene.SetBorderMode(0, false);
        scene.SetGridLineCounts(9, 9, false);
        NLX_VideoSceneElementOverlay* moving = AddBox(c.moving);
        // The middle of the box in pixels, so that the press hits it. For the first case this is
        // 8050 * 800 / 10000 = 644.
        const int32_t x = (c.moving.left + c.moving.right) / 2 * 800 / 10000;
        Drag(x, 280, x + 200, 280);
        // The first box stops at 9900 to 10000. Its left edge is 50 from 9950, and a snap there
        // would put the right edge at 10050. In the second case the left edge stops at 8700, again
        // 50 short of its guide.
        EXPECT_EQ(moving->GetArea().right, 10000);
        EXPECT_EQ(moving->GetArea().right - moving->GetArea().left, c.moving.right - c.moving.left);
        scene.ClearSelection();
    }
}

TEST_F(SceneEditTest, ADragStartsOnlyBeyondTheDragDistance) {
    ui.SetDragDistance(4, 4);
    NLX_VideoSceneElementOverlay* a = AddBox({1000, 1000, 2000, 1500});
    scene.OnButtonDown(NLX_EDIT_BUTTON_LEFT, kLeft, 120, 100);
    // Four pixels off in both directions equals the drag distance and does not yet count as a
    // drag.
    scene.OnMouseMove(kLeft, 124, 96);
    EXPECT_EQ(a->GetArea().left, 1000);
    scene.OnMouseMove(kLeft, 125, 100);
    // Once the drag starts, the whole way from the press counts, not just the part beyond the
    // limit: 5 pixels are 62.5 units, cut to 62.
    EXPECT_EQ(a->GetArea().left, 1062);
    scene.OnButtonUp(NLX_EDIT_BUTTON_LEFT, 0, 125, 100);
}

TEST_F(SceneEditTest, TabWalksTheElementsAndEscapeUnselects) {
    // With no elements there is nothing to select, and the key is reported as not handled.
    EXPECT_FALSE(scene.OnKeyDown(0x09));
    NLX_VideoSceneElementOverlay* a = AddBox({1000, 1000, 2000, 1500});
    AddBox({3000, 1000, 4000, 1500});
    NLX_VideoSceneElementOverlay* c = AddBox({5000, 1000, 6000, 1500});
    // With nothing selected the walk begins at the first element. From there Shift goes backwards
    // and wraps to the last, and the next plain press wraps to the first again.
    EXPECT_TRUE(scene.OnKeyDown(0x09));
    EXPECT_EQ(Selection(), (Selected{a}));
    EXPECT_TRUE(scene.OnKeyDown(0x09, kShift));
    EXPECT_EQ(Selection(), (Selected{c}));
    EXPECT_TRUE(scene.OnKeyDown(0x09));
    EXPECT_EQ(Selection(), (Selected{a}));
    EXPECT_TRUE(scene.OnKeyDown(0x1B));
    EXPECT_TRUE(Selection().empty());
    EXPECT_FALSE(scene.OnKeyDown('A'));
}

TEST_F(SceneEditTest, DeleteRemovesTheObjectsAndTellsTheCamera) {
    AddBox({1000, 1000, 2000, 1500});
    AddBox({3000, 1000, 4000, 1500});
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    ASSERT_EQ(video->GetOutput(0, output), 0);
    // The output lists the objects it shows by index, so deleting an object has to drop its entry
    // and lower the indices above it.
    output->SetOverlayFlags({0, 1});
    NLX_VideoOverlayObject* kept = group->GetObject(1);
    Click(120, 100);
    EXPECT_TRUE(scene.OnKeyDown(0x2E));
    EXPECT_EQ(group->GetObjectCount(), 1u);
    // The remaining object is the same one at a new index. Pointers to it stay valid, while a
    // stored index would not.
    EXPECT_EQ(group->GetObject(0), kept);
    ASSERT_EQ(scene.GetOverlayElements().size(), 1u);
    EXPECT_EQ(scene.GetOverlayElements()[0]->GetObject(), kept);
    EXPECT_EQ(output->GetOverlayFlags(), std::vector<uint32_t>{0}) << "object 1 became 0";
    EXPECT_TRUE(Selection().empty());
    EXPECT_FALSE(scene.OnKeyDown(0x2E)) << "nothing selected";

    // This needs no selection, unlike the key, and it empties the group as well as the scene's
    // element list.
    scene.DeleteAllElements();
    EXPECT_EQ(group->GetObjectCount(), 0u);
    EXPECT_TRUE(scene.GetOverlayElements().empty());
}

TEST_F(SceneEditTest, ANewTextReadsEnterTextHereAtTheModelsNativeResolution) {
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    ASSERT_EQ(video->GetOutput(0, output), 0);
    output->SetOverlayFlags({});
    NLX_VideoSceneElementOverlay* element = AddBox({0, 0, 0, 0});
    // AddBox reports a failure without ending the test, so the pointer is checked before it is
    // used.
    ASSERT_NE(element, nullptr);
    auto* text = dynamic_cast<NLX_VideoOverlayObjectText*>(element->GetObject());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTemplate(), L"Enter Text Here");
    EXPECT_EQ(text->GetNativeResolution(), (NLX_FontSize{1920, 1080}));
    EXPECT_EQ(group->GetObject(0), text);
    EXPECT_EQ(output->GetOverlayFlags(), std::vector<uint32_t>{0}) << "the camera was told";

    // The second model gives new objects a native resolution of 720 x 480 where the first gave
    // 1920 x 1080. The element of the first camera is gone after this call, and its pointer must
    // not be used any more.
    Bind(6);
    ASSERT_EQ(scene.GetOverlayElements().size(), 0u) << "another camera, its own group";
    element = AddBox({0, 0, 0, 0});
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetObject()->GetNativeResolution(), (NLX_FontSize{720, 480}));
    // A new object starts at a twentieth of the frame.
    element = nullptr;
    ASSERT_EQ(scene.AddOverlayObject(std::make_unique<NLX_VideoOverlayObjectImage>(), element), 0);
    // An image is added directly here because AddBox would overwrite the starting area: 10000 / 20
    // = 500.
    EXPECT_EQ(element->GetArea().left, 500);
}

TEST_F(SceneEditTest, BindingKeepsTheObjectsAndTheirNativeResolutions) {
    // Both objects go straight into the group, past the scene, as if they had come with the
    // camera's configuration. Binding has to make elements for them.
    auto own = std::make_unique<NLX_VideoOverlayObjectText>();
    own->SetNativeResolution(1280, 720);
    auto standard = std::make_unique<NLX_VideoOverlayObjectText>();
    NLX_VideoOverlayObject* first = own.get();
    ASSERT_EQ(group->AddObject(std::move(own)), 0);
    ASSERT_EQ(group->AddObject(std::move(standard)), 0);
    // Binding the same camera again rebuilds the element list from the group, so objects added
    // behind the scene's back appear now.
    scene.SetCamera(camera.get());
    ASSERT_EQ(scene.GetOverlayElements().size(), 2u);
    EXPECT_EQ(scene.GetOverlayElements()[0]->GetObject(), first);
    EXPECT_EQ(first->GetNativeResolution(), (NLX_FontSize{1280, 720}));
    // A text added through the scene would have got 1920 x 1080 from this model. Binding does not
    // apply that value to objects that already exist.
    EXPECT_EQ(group->GetObject(1)->GetNativeResolution(), (NLX_FontSize{720, 480}));
    EXPECT_TRUE(scene.IsEditMode());
    scene.SetCamera(nullptr);
    // Unbinding removes the elements, and the group keeps its objects.
    EXPECT_TRUE(scene.GetOverlayElements().empty());
    EXPECT_EQ(group->GetObjectCount(), 2u) << "the objects are the configuration's";
}

TEST_F(SceneEditTest, BindingTakesTheVirtualSizeFromTheFirstStream) {
    NLX_DevicePropertiesVideoStreaming* stream = video->GetStream(0);
    // The camera may come without a stream, and the first stream's resolution is what gives the
    // aspect below.
    if (stream == nullptr) {
        ASSERT_EQ(video->AddStream(2, stream), 0);
    }
    // The square standard frame takes the stream's aspect.
    stream->SetResolution(NLX_VIDEO_RESOLUTION_720X480);
    group->SetFrameSize(10000, 10000);
    scene.SetCamera(camera.get());
    EXPECT_EQ(scene.GetVirtualDisplaySize().width, 10000);
    // The width stays and the height follows the stream: 10000 * 480 / 720 = 6666.7, cut to 6666.
    EXPECT_EQ(scene.GetVirtualDisplaySize().height, 6666);
    // Any other frame is the virtual size as it stands.
    stream->SetResolution(NLX_VIDEO_RESOLUTION_1920X1080);
    group->SetFrameSize(8000, 6000);
    scene.SetCamera(camera.get());
    // A 1920 x 1080 stream would give a height of 4500 for this width. The frame's own 6000 stays,
    // so the stream's aspect was not applied.
    EXPECT_EQ(scene.GetVirtualDisplaySize().width, 8000);
    EXPECT_EQ(scene.GetVirtualDisplaySize().height, 6000);
}

TEST_F(SceneEditTest, TheZoomBarReturnsToZeroWhenReleased) {
    // The fixture turns edit mode on, and the zoom bar is tried here with it off.
    scene.SetEditMode(false);
    NLX_VideoSceneZoomControl& zoom = scene.GetZoomControl();
    zoom.SetArea({0, 100, 40, 350});
    zoom.UpdateLayout();
    const NLX_VideoRect bar = zoom.GetArea();
    ASSERT_LT(bar.left, bar.right);
    // One pixel below the top of the bar is far from its middle, so the press gives a value other
    // than 0 in a range that is even around 0.
    const int32_t x = (bar.left + bar.right) / 2, y = bar.top + 1;
    EXPECT_EQ(scene.HitTest(x, y, false), NLX_HIT_ZOOM);
    scene.GetZoomControl().SetRange(-100, 100);
    scene.OnButtonDown(NLX_EDIT_BUTTON_LEFT, kLeft, x, y);
    EXPECT_TRUE(scene.IsZoomDragged());
    EXPECT_NE(scene.GetZoomControl().GetValue(), 0);
    scene.OnButtonUp(NLX_EDIT_BUTTON_LEFT, 0, x, y);
    EXPECT_FALSE(scene.IsZoomDragged());
    // The value lasts as long as the button is held, so a release where the press was, without any
    // move, must also bring it back to 0.
    EXPECT_EQ(scene.GetZoomControl().GetValue(), 0);
}

TEST_F(SceneEditTest, TheContextMenuFollowsTheSelection) {
    NLX_VideoSceneElementOverlay* text = AddBox({1000, 1000, 2000, 1500});
    NLX_VideoSceneElementOverlay* image = AddImage({3000, 1000, 4000, 1500});
    // A position of (-1, -1) is not taken as a point: the menu opens at (5, 5).
    ASSERT_EQ(scene.ShowContextMenu(-1, -1, &window), 0);
    scene.SelectElement(text, true);
    ASSERT_EQ(scene.ShowContextMenu(300, 200, &window), 0);
    // The text is still selected, so this selection is mixed. It gets submenu 0, the same as no
    // selection, while the text alone gets submenu 1.
    scene.SelectElement(image, true);
    ASSERT_EQ(scene.ShowContextMenu(300, 200, &window), 0);
    const auto& menus = ui.PopupMenus();
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[0].menu, 165);
    EXPECT_EQ(menus[0].submenu, 0);
    EXPECT_EQ(menus[0].point, (NLX_ScreenPoint{5, 5}));
    EXPECT_EQ(menus[1].submenu, 1);
    EXPECT_EQ(menus[1].point, (NLX_ScreenPoint{300, 200}));
    EXPECT_EQ(menus[2].submenu, 0);
    EXPECT_EQ(menus[2].owner, &window);
}

// Selection property operations.

TEST_F(SceneEditTest, TextsThatDifferGiveAnEmptyCommonText) {
    NLX_VideoSceneElementOverlay* a = AddBox({1000, 1000, 2000, 1500});
    NLX_VideoSceneElementOverlay* b = AddBox({3000, 1000, 4000, 1500});
    scene.SelectElement(a, true);
    scene.SelectElement(b, true);
    std::wstring text = L"unchanged";
    ASSERT_EQ(scene.GetSelectedElementsText(text), 0);
    // Both texts still hold the words they were created with, so the common text is that text.
    EXPECT_EQ(text, L"Enter Text Here");
    static_cast<NLX_VideoOverlayObjectText*>(b->GetObject())->SetText(L"Gate");
    ASSERT_EQ(scene.GetSelectedElementsText(text), 0);
    // Empty stands for "not the same", and a caller cannot tell it from texts that are all empty.
    // Setting a text writes it to every selected element, which makes them agree again.
    EXPECT_EQ(text, L"");
    ASSERT_EQ(scene.SetSelectedElementsText(L"Yard"), 0);
    ASSERT_EQ(scene.GetSelectedElementsText(text), 0);
    EXPECT_EQ(text, L"Yard");

    scene.ClearSelection();
    // With an empty selection the text getter leaves the caller's variable alone, but the font
    // index getter writes -1. Callers therefore have to set the text themselves beforehand.
    text = L"unchanged";
    scene.GetSelectedElementsText(text);
    EXPECT_EQ(text, L"unchanged") << "nothing selected";
    int32_t index = 7;
    scene.GetSelectedElementsFontIndex(index);
    EXPECT_EQ(index, -1) << "the font index starts at -1";
}

TEST_F(SceneEditTest, ATextAndAnImageCompareOnlyWhatBothHave) {
    NLX_VideoSceneElementOverlay* text = AddBox({1000, 1000, 2000, 1500});
    NLX_VideoSceneElementOverlay* image = AddImage({3000, 1000, 4000, 1500});
    static_cast<NLX_VideoOverlayObjectText*>(text->GetObject())->SetFontIndex(2);
    // The image is selected first, so the getters meet an object without a font before the one
    // that has it. Passing it over must not count as a difference.
    scene.SelectElement(image, true);
    scene.SelectElement(text, true);
    int32_t index = 0;
    ASSERT_EQ(scene.GetSelectedElementsFontIndex(index), 0);
    EXPECT_EQ(index, 2) << "the image is passed over";
    // -1 stands for a selection of more than one type.
    EXPECT_EQ(scene.GetSelectionType(), -1);

    // The value is none of the results expected below, so the check shows that the getter wrote
    // one.
    int32_t alignment = 5;
    ASSERT_EQ(scene.GetSelectedElementsAutoSizeAlignment(alignment), 0);
    EXPECT_EQ(alignment, NLX_OVERLAY_ALIGN_LEFT);
    image->GetObject()->SetAutoSizeAlign(NLX_OVERLAY_ALIGN_CENTER);
    ASSERT_EQ(scene.GetSelectedElementsAutoSizeAlignment(alignment), 0);
    // An alignment is something both types have, so the image is compared here, and two different
    // values give -1.
    EXPECT_EQ(alignment, -1);
    ASSERT_EQ(scene.SetSelectedElementsAutoSizeAlignment(NLX_OVERLAY_ALIGN_RIGHT), 0);
    ASSERT_EQ(scene.GetSelectedElementsAutoSizeAlignment(alignment), 0);
    EXPECT_EQ(alignment, NLX_OVERLAY_ALIGN_RIGHT);

    uint32_t alpha = 0;
    image->GetObject()->SetAlphaMultiplier(128);
    scene.GetSelectedElementsAlphaMultiplier(alpha);
    // The image's 128 does not come through: for this pair the getter gives 256.
    EXPECT_EQ(alpha, 256u);
    NLX_FontSize native;
    scene.GetSelectedElementsNativeResolution(native);
    EXPECT_EQ(native, (NLX_FontSize{1920, 1080}));
    // Starts as true so that the false below must come from the getter.
    bool fullWidth = true;
    scene.GetSelectedElementsFitToVideoWidth(fullWidth);
    EXPECT_FALSE(fullWidth);
}

TEST_F(SceneEditTest, AColourTypeThatDoesNotFitEndsTheVisitAfterTheEarlierObjects) {
    NLX_VideoSceneElementOverlay* image = AddImage({3000, 1000, 4000, 1500});
    NLX_VideoSceneElementOverlay* text = AddBox({1000, 1000, 2000, 1500});
    // Selection order is the order of the visit. The image has to come first for its colour to be
    // set before the text refuses the type.
    scene.SelectElement(image, true);
    scene.SelectElement(text, true);
    const NLX_Color key = NLX_Color::FromStandardIndex(5);
    log.ExpectErrors();
    // Type 3 is the colour key, which a text does not have. The error does not undo the visit: the
    // image keeps its new key, so a failed call can leave part of the selection changed.
    EXPECT_EQ(scene.SetSelectedElementsColor(key, 3), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(static_cast<NLX_VideoOverlayObjectImage*>(image->GetObject())->GetColorKey(), key);

    // Text colours: the images give 0 for them, so the two differ.
    scene.SelectElement(image, false);
    // Type 1 is a text colour, and with the image unselected the text is the one object visited.
    ASSERT_EQ(scene.SetSelectedElementsColor(key, 1), 0);
    NLX_Color color;
    ASSERT_EQ(scene.GetSelectedElementsColor(color, 1), 0);
    EXPECT_EQ(color, key);
    scene.SelectElement(image, true);
    ASSERT_EQ(scene.GetSelectedElementsColor(color, 1), 0);
    // A mixed colour reads as opaque black, which looks the same as texts that are all black.
    EXPECT_EQ(color, NLX_Color::FromChannels(0, 0, 0, 255)) << "mixed";
    ASSERT_EQ(scene.SetSelectedElementsColorAlpha(40, 1), 0);
    int32_t alpha = 0;
    // The alpha getter skips images where the colour getter compares them, so the same selection
    // gives a plain 40 here and a mixed result above.
    ASSERT_EQ(scene.GetSelectedElementsColorAlpha(alpha, 1), 0);
    EXPECT_EQ(alpha, 40) << "images are passed over";
    EXPECT_EQ(scene.SetSelectedElementsColorAlpha(40, 3), NLX_STATUS_INVALID_CALL);
}

TEST_F(SceneEditTest, TextEditingStartsOnlyOverTexts) {
    int made = 0;
    RecordingEditor* editor = nullptr;
    scene.SetTextEditorFactory([&](NLX_WindowHandle parent, NLX_VideoSceneEdit&) {
        EXPECT_EQ(parent, &window);
        ++made;
        // The scene owns the editor. The test keeps a borrowed pointer, which each call of the
        // factory renews, so it stays right if a later edit makes another editor.
        auto owned = std::make_unique<RecordingEditor>();
        editor = owned.get();
        return owned;
    });
    NLX_VideoSceneElementOverlay* image = AddImage({3000, 1000, 4000, 1500});
    NLX_VideoSceneElementOverlay* text = AddBox({1000, 1000, 2000, 1500});
    scene.SelectElement(image, true);
    // With an image alone the call succeeds without doing anything, so a caller has to ask
    // IsTextEditing and not rely on the status.
    ASSERT_EQ(scene.BeginTextEdit(), 0);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(scene.IsTextEditing());

    scene.ClearSelection();
    scene.SelectElement(text, true);
    EXPECT_TRUE(scene.OnKeyDown(0x71));
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(scene.IsTextEditing());
    // The element is hidden while the editor stands in its place, so the text does not show twice.
    EXPECT_FALSE(text->IsVisible());
    EXPECT_EQ(editor->text, L"Enter Text Here");
    // The editor is placed in window pixels: 1000 / 12.5 = 80.
    EXPECT_EQ(editor->geometry.left, 80);  // 1000 units
    EXPECT_EQ(editor->geometry.top, 80);
    EXPECT_TRUE(editor->hasFont);
    EXPECT_FALSE(scene.OnKeyDown(0x71)) << "already editing";

    editor->text = L"Gate";
    // False discards what was typed. The element is shown again with its old text.
    ASSERT_EQ(scene.EndTextEdit(false), 0);
    EXPECT_TRUE(text->IsVisible());
    std::wstring now;
    scene.GetSelectedElementsText(now);
    EXPECT_EQ(now, L"Enter Text Here");

    // A double click at (1500, 1250) units, inside the text, is the second way into editing.
    scene.OnButtonDoubleClick(NLX_EDIT_BUTTON_LEFT, 0, 120, 100);
    ASSERT_TRUE(scene.IsTextEditing());
    editor->text = L"Gate";
    // A press elsewhere commits.
    scene.OnButtonDown(NLX_EDIT_BUTTON_LEFT, kLeft, 600, 400);
    EXPECT_FALSE(scene.IsTextEditing());
    // Read from the object and not through the selection, because the press on empty space may
    // have cleared the selection.
    EXPECT_EQ(static_cast<NLX_VideoOverlayObjectText*>(text->GetObject())->GetTemplate(), L"Gate");
}

TEST_F(SceneEditTest, FittingAFontStepsItsHeightToTheRectangle) {
    // A negative height that is further from zero means a larger font, so growing makes the number
    // smaller and shrinking makes it larger.
    NLX_SystemFont font{L"DejaVu Sans", -10};
    ASSERT_EQ(scene.FitFontToRect(font, L"Gate 12", {0, 0, 200, 40}), 0);
    const int32_t fitted = font.height;
    EXPECT_LT(fitted, -10) << "grown, the text fitted";
    // The same rectangle is now approached from above: a font that is too large is stepped down,
    // where the first one was stepped up.
    NLX_SystemFont big{L"DejaVu Sans", -60};
    ASSERT_EQ(scene.FitFontToRect(big, L"Gate 12", {0, 0, 200, 40}), 0);
    EXPECT_GT(big.height, -60) << "shrunk, the text did not fit";
    NLX_SystemFont same{L"DejaVu Sans", -10};
    // An empty text would fit at any size, so there is nothing to stop the growing. The font is
    // left as it is.
    ASSERT_EQ(scene.FitFontToRect(same, L"", {0, 0, 200, 40}), 0);
    EXPECT_EQ(same.height, -10) << "an empty text changes nothing";
}

TEST_F(SceneEditTest, FontsAndImagesOfTheGroup) {
    // A new font goes to the end, so the old count is its index. The group may already hold fonts,
    // which is why the checks are relative to this number.
    const int32_t fonts = scene.GetFontCount();
    ASSERT_EQ(scene.AddFont({L"DejaVu Sans", -20, true, false}), 0);
    ASSERT_EQ(scene.GetFontCount(), fonts + 1);
    NLX_SystemFont description;
    ASSERT_EQ(scene.GetFontDescription(fonts, description), 0);
    EXPECT_EQ(description.face, L"DejaVu Sans");
    EXPECT_TRUE(description.bold);
    // No text refers to the new font, and deleting it brings the count back to where it was.
    EXPECT_FALSE(scene.IsFontUsed(fonts));
    ASSERT_EQ(scene.DeleteFont(fonts), 0);
    EXPECT_EQ(scene.GetFontCount(), fonts);

    NLX_Bitmap picture;
    ASSERT_EQ(picture.Create(8, 4, NLX_PF_ARGB_8888, 0, nullptr, nullptr), 0);
    NLX_VideoSceneElementOverlay* element = nullptr;
    // One call stores the picture in the group under its name and adds an element that shows it.
    // The object refers to the picture by that name, as the getter below shows.
    ASSERT_EQ(scene.AddBitmapOverlay(picture, L"logo", element), 0);
    EXPECT_EQ(scene.GetImageCount(), 1);
    scene.SelectElement(element, true);
    std::wstring name;
    scene.GetSelectedElementsImageIndex(name);
    EXPECT_EQ(name, L"logo");
    NLX_SelectionDetails details;
    scene.GetSelectionDetails(details);
    EXPECT_TRUE(details.hasPicture);
    EXPECT_FALSE(details.hasText);
}

TEST_F(SceneEditTest, TextAndLabelChangesSizeTheElementsAgain) {
    // The box is one unit wide, so any width above 1 must come from fitting the area to the text.
    NLX_VideoSceneElementOverlay* element = AddBox({1000, 1000, 1001, 1001});
    scene.SelectElement(element, true);
    ASSERT_EQ(scene.SetSelectedElementsText(L"Gate"), 0);
    const int32_t shortWidth = element->GetArea().right - element->GetArea().left;
    EXPECT_GT(shortWidth, 1);
    ASSERT_EQ(scene.SetSelectedElementsText(L"Gate and yard and road"), 0);
    EXPECT_GT(element->GetArea().right - element->GetArea().left, shortWidth);
    // The area grows to the right and the left edge stays in place.
    EXPECT_EQ(element->GetArea().left, 1000);

    auto* text = static_cast<NLX_VideoOverlayObjectText*>(element->GetObject());
    // Gives the text an image name so that the next call has something to clear: a predefined text
    // replaces the image as well as the parts.
    text->SetImageName(L"logo");
    ASSERT_EQ(scene.SetSelectedElementsPredefinedText({NLX_OVERLAY_KEYWORD_NAME}), 0);
    EXPECT_TRUE(text->GetImageName().empty());
    ASSERT_EQ(text->GetParts().size(), 1u);
    EXPECT_EQ(text->GetParts()[0].keyword, NLX_OVERLAY_KEYWORD_NAME);
    ASSERT_EQ(scene.AppendSelectedElementsPredefinedText({NLX_OVERLAY_KEYWORD_PAN}), 0);
    // At least two and not exactly two: other parts may stand between the old keyword and the new
    // one, so the test looks at both ends.
    ASSERT_GE(text->GetParts().size(), 2u);
    EXPECT_EQ(text->GetParts().front().keyword, NLX_OVERLAY_KEYWORD_NAME);
    EXPECT_EQ(text->GetParts().back().keyword, NLX_OVERLAY_KEYWORD_PAN);

    ASSERT_EQ(scene.SetSelectedElementsFontSpacing(3), 0);
    int32_t spacing = 0;
    ASSERT_EQ(scene.GetSelectedElementsFontSpacing(spacing), 0);
    EXPECT_EQ(spacing, 3);
    // Changes made through the scene have to mark the group as modified, since the group holds the
    // configuration.
    EXPECT_TRUE(group->IsModified(false));
}

}  // namespace
