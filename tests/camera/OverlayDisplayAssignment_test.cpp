/*
 * Tests an editing model that says which overlay objects are shown on each video output and quad
 * cell. Build copies the lists out of the camera, SetShown and IsShown work on those copies, and
 * Apply writes them back, so edits stay out of the camera until then. The fixture prepares a
 * camera with four overlay objects and at least three outputs. The last test covers the lookups of
 * video objects by id, which share this camera.
 */
#include "camera/OverlayDisplayAssignment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/CameraPropertyRecorder.h"
#include "camera/CameraVideoLookup.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "support/LogCapture.h"
#include "video/VideoOverlayObject.h"

namespace {

// Copies the list so that it can be compared in order. GetIds is called twice, so it has to return
// a reference: iterators of two temporaries would not form a range.
std::vector<int32_t> Ids(const NLX_OverlayDisplayTarget& target) {
    return {target.shown.GetIds().begin(), target.shown.GetIds().end()};
}

class OverlayDisplayAssignmentTest : public nlx_test::LogTest {
  protected:
    OverlayDisplayAssignmentTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {
        // The model gives the camera its video group, so it must be set before the group is
        // fetched.
        camera.SetCameraModel(9, true);
        video = camera.GetDeviceProperties()->GetVideo();
        NLX_DevicePropertiesVideoOverlay* overlay = video->GetOverlay();
        // The objects are numbered 0 to 3 in the order added: the text "Gate", an image and two
        // texts left empty. The lists in the tests use these numbers, while the labels count from
        // 1.
        auto gate = std::make_unique<NLX_VideoOverlayObjectText>();
        gate->SetText(L"Gate");
        EXPECT_EQ(overlay->AddObject(std::move(gate)), 0);
        EXPECT_EQ(overlay->AddObject(std::make_unique<NLX_VideoOverlayObjectImage>()), 0);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(overlay->AddObject(std::make_unique<NLX_VideoOverlayObjectText>()), 0);
        // three outputs: two of resolution 5, one of resolution 4
        while (video->GetOutputCount() < 3) {
            NLX_DevicePropertiesVideoStreaming* stream = nullptr;
            EXPECT_EQ(video->AddStream(2, stream), 0);
        }
        for (uint32_t i = 0; i < video->GetOutputCount(); ++i) {
            // Outputs 0 and 2 get resolution 5 and output 1 gets 4, so a list shared by resolution
            // must skip the middle one. Each starts with object 1 alone, which differs from the
            // default of all objects.
            Output(i)->SetResolution(i == 1 ? 4 : 5);
            Output(i)->SetOverlayFlags({1});
        }
    }

    NLX_DevicePropertiesVideoOutput* Output(uint32_t index) {
        NLX_DevicePropertiesVideoOutput* output = nullptr;
        EXPECT_EQ(video->GetOutput(index, output), 0);
        return output;
    }

    NLX_CameraQuillarbor camera;
    NLX_DevicePropertiesVideo* video = nullptr;
    NLX_OverlayDisplayAssignment assignment;
};

TEST_F(OverlayDisplayAssignmentTest, BuildListsOutputsThenQuadCellsAndTheObjects) {
    NLX_DevicePropertiesVideoSource* source = nullptr;
    ASSERT_EQ(video->AddSource(NLX_VIDEO_SOURCE_QUAD, source), 0);
    auto* quad = static_cast<NLX_DevicePropertiesVideoSourceQuad*>(source);
    // Cell 1 gets its own list before Build, to show that Build reads the lists cell by cell.
    ASSERT_EQ(quad->SetCellOverlayFlags(1, {0, 3}), 0);

    ASSERT_EQ(assignment.Build(&camera), 0);
    const size_t outputs = video->GetOutputCount();
    ASSERT_EQ(assignment.targets.size(), outputs + 4);
    EXPECT_EQ(assignment.targets[0].text, Output(0)->GetName());
    EXPECT_EQ(assignment.targets[0].output, Output(0));
    EXPECT_EQ(assignment.targets[0].cell, -1);
    EXPECT_EQ(Ids(assignment.targets[0]), (std::vector<int32_t>{1}));
    // Cells are counted along the rows, so cell 2 is row 2, column 1.
    const wchar_t* cells[] = {L" (Row 1; Col 1)", L" (Row 1; Col 2)", L" (Row 2; Col 1)",
                              L" (Row 2; Col 2)"};
    for (size_t i = 0; i < 4; ++i) {
        const NLX_OverlayDisplayTarget& target = assignment.targets[outputs + i];
        EXPECT_EQ(target.text, quad->GetName() + cells[i]);
        EXPECT_EQ(target.quad, quad);
        EXPECT_EQ(target.cell, static_cast<int32_t>(i));
    }
    EXPECT_EQ(Ids(assignment.targets[outputs + 1]), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(Ids(assignment.targets[outputs]), (std::vector<int32_t>{-1}))
        << "a new cell shows every object";
    const std::deque<std::wstring> texts = {L"1) Gate", L"2) <No Text>", L"3) ", L"4) "};
    EXPECT_EQ(assignment.objectTexts, texts);

    log.ExpectErrors();
    // A failed Build also drops the targets of the earlier one, so no old pointers stay behind.
    EXPECT_EQ(assignment.Build(nullptr), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_TRUE(assignment.targets.empty());
}

TEST_F(OverlayDisplayAssignmentTest, SomeModelsShareListsBetweenOutputsOfOneResolution) {
    struct Case {
        int32_t model;
        std::vector<std::vector<int32_t>> lists;  // of the three outputs
    };
    // Object 3 is added to output 0. Model 6 carries it over to output 2, which has the same
    // resolution, while model 25 changes output 0 alone.
    for (const Case& c : {Case{6, {{1, 3}, {1}, {1, 3}}}, Case{25, {{1, 3}, {1}, {1}}}}) {
        ASSERT_EQ(assignment.Build(&camera), 0);
        // Build starts each case from the camera's unedited lists. The number is put in
        // afterwards, so the camera itself stays model 9.
        assignment.cameraModel = c.model;
        ASSERT_EQ(assignment.SetShown(0, 3, true), 0);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(Ids(assignment.targets[i]), c.lists[i]) << c.model << " " << i;
        // hiding follows the same rule
        ASSERT_EQ(assignment.SetShown(2, 1, false), 0);
        // Object 1 was hidden on output 2. Model 6 hides it on output 0 as well; model 25 leaves
        // it there.
        EXPECT_EQ(assignment.IsShown(0, 1), c.model == 25);
        EXPECT_TRUE(assignment.IsShown(1, 1));
    }
}

TEST_F(OverlayDisplayAssignmentTest, AllObjectsReplaceTheListAndAnyObjectReplacesAll) {
    ASSERT_EQ(assignment.Build(&camera), 0);
    ASSERT_EQ(assignment.SetShown(0, 2, true), 0);
    // Showing an object twice must not list it twice.
    ASSERT_EQ(assignment.SetShown(0, 2, true), 0);
    EXPECT_EQ(Ids(assignment.targets[0]), (std::vector<int32_t>{1, 2}));
    // The number -1 stands for all objects and never shares a list with single ones: {1, 2}
    // becomes {-1}, and showing object 2 then gives {2}.
    ASSERT_EQ(assignment.SetShown(0, -1, true), 0);
    EXPECT_EQ(Ids(assignment.targets[0]), (std::vector<int32_t>{-1}));
    EXPECT_TRUE(assignment.IsShown(0, -1));
    EXPECT_FALSE(assignment.IsShown(0, 2)) << "all objects answer for -1 only";
    ASSERT_EQ(assignment.SetShown(0, 2, true), 0);
    EXPECT_EQ(Ids(assignment.targets[0]), (std::vector<int32_t>{2}));

    log.ExpectErrors();
    const int32_t targets = static_cast<int32_t>(assignment.targets.size());
    // Each pair is just outside a range: one past the last target, one below the first, one past
    // object 3, and one below -1.
    for (const auto& [target, object] :
         std::vector<std::pair<int32_t, int32_t>>{{targets, 0}, {-1, 0}, {0, 4}, {0, -2}}) {
        EXPECT_EQ(assignment.SetShown(target, object, true), NLX_STATUS_INVALID_PARAMETER)
            << target << " " << object;
        EXPECT_FALSE(assignment.IsShown(target, object));
    }
}

TEST_F(OverlayDisplayAssignmentTest, ApplyWritesEveryListBackAndPassesOverDeletedOutputs) {
    NLX_DevicePropertiesVideoSource* source = nullptr;
    ASSERT_EQ(video->AddSource(NLX_VIDEO_SOURCE_QUAD, source), 0);
    auto* quad = static_cast<NLX_DevicePropertiesVideoSourceQuad*>(source);
    ASSERT_EQ(assignment.Build(&camera), 0);
    const size_t outputs = video->GetOutputCount();
    ASSERT_EQ(assignment.SetShown(0, 0, true), 0);
    // This is cell 2 of the quad. Its list goes from {-1} to {3}, which the check after Apply
    // reads back.
    ASSERT_EQ(assignment.SetShown(static_cast<int32_t>(outputs) + 2, 3, true), 0);

    // the streams are deleted after the model was built
    {
        NLX_DevicePropertiesVideo::Outputs streams;
        // The list that takes the streams ends with this block, so the model is left with pointers
        // to outputs that are gone. Apply has to recognise them without following them.
        video->TakeStreams(streams);
    }
    nlx_test::PropertyRecorder recorder;
    // Attached after the setup so that it records the events of Apply alone. It must be detached
    // again because the camera outlives this local recorder.
    camera.SetCallback(&recorder);
    ASSERT_EQ(assignment.Apply(&camera), 0);
    camera.SetCallback(nullptr);
    std::vector<uint32_t> flags;
    ASSERT_EQ(quad->GetCellOverlayFlags(flags, 2), 0);
    EXPECT_EQ(flags, (std::vector<uint32_t>{3}));
    size_t outputEvents = 0;
    for (const auto& [object, code] : recorder.events) {
        // Code 34 comes from an output and code 242 from the quad, once per cell. All four cells
        // report although one was edited, so Apply writes unchanged lists too.
        EXPECT_TRUE(code == 34 || (code == 242 && object == quad)) << code;
        outputEvents += code == 34;
    }
    EXPECT_EQ(outputEvents, video->GetOutputCount()) << "only the outputs still there";
    EXPECT_EQ(recorder.events.size(), outputEvents + 4);

    log.ExpectErrors();
    EXPECT_EQ(assignment.Apply(nullptr), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST_F(OverlayDisplayAssignmentTest, ACopyIsEditedApartAndAppliesToTheSameOutputs) {
    assignment.cameraModel = 9;
    ASSERT_EQ(assignment.Build(&camera), 0);
    NLX_OverlayDisplayAssignment copy(assignment);
    // The copy has its own lists but points to the same outputs. Showing all objects on output 1
    // there leaves {1} in the original, until the copy is assigned back and applied.
    ASSERT_EQ(copy.SetShown(1, -1, true), 0);
    EXPECT_EQ(Ids(assignment.targets[1]), (std::vector<int32_t>{1})) << "the original stays";
    EXPECT_EQ(Ids(copy.targets[1]), (std::vector<int32_t>{-1}));
    EXPECT_EQ(copy.targets[1].output, Output(1));
    EXPECT_EQ(copy.objectTexts, assignment.objectTexts);
    EXPECT_EQ(copy.cameraModel, 9);
    assignment = copy;
    ASSERT_EQ(assignment.Apply(&camera), 0);
    EXPECT_TRUE(NLX_IsDefaultOverlayFlags(Output(1)->GetOverlayFlags()));
}

TEST_F(OverlayDisplayAssignmentTest, VideoObjectsByIdThroughTheCamera) {
    NLX_DevicePropertiesVideoStreaming* stream = video->GetStream(0);
    ASSERT_NE(stream, nullptr);
    // A stream is also an output, so both lookups return the same object for its id.
    EXPECT_EQ(NLX_FindCameraVideoOutput(stream->GetId(), &camera), stream);
    EXPECT_EQ(NLX_FindCameraVideoStream(stream->GetId(), &camera), stream);
    NLX_DevicePropertiesVideoSource* source = nullptr;
    ASSERT_EQ(video->GetSource(0, source), 0);
    EXPECT_EQ(NLX_FindCameraVideoSource(source->GetId(), &camera), source);
    NLX_DevicePropertiesVideoProfile* profile = video->GetProfile(0);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(NLX_FindCameraVideoProfile(profile->GetId(), &camera), profile);

    EXPECT_EQ(NLX_FindCameraVideoOutput(L"nothing", &camera), nullptr);
    // The id exists but belongs to a source, so the stream lookup must not find it.
    EXPECT_EQ(NLX_FindCameraVideoStream(source->GetId(), &camera), nullptr);
    EXPECT_EQ(NLX_FindCameraVideoSource(stream->GetId(), nullptr), nullptr);
    EXPECT_EQ(NLX_FindCameraVideoProfile(profile->GetId(), nullptr), nullptr);
}

}  // namespace
