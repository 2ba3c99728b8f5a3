// The simulated camera's picture: the program folder's simulator video, a
// clip that ffmpeg makes for the test, played by the file source it hands
// out.

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comms/peer/PeerProcess.h"
#include "core/FilePath.h"
#include "manager/core/CameraSimulator.h"
#include "support/PeerTools.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoSourceFile.h"
#include "video-pipeline/peer/VideoSourceTestKit.h"

namespace {

std::string ProgramFolderFile(const wchar_t* name) {
    NLX_FilePath path;
    EXPECT_EQ(path.SetToFile(NLX_FOLDER_PROGRAM, name), NLX_STATUS_OK);
    return std::string(path.begin(), path.end());
}

TEST(CameraSimulatorVideo, PlaysTheProgramFoldersClipAndGives600WithoutIt) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    NLX_VideoApiFFmpegStartup();
    const std::string clip = ProgramFolderFile(NLX_SIMULATOR_VIDEO_FILE);
    ::unlink(clip.c_str());
    NLX_CameraSimulator camera;
    std::unique_ptr<NLX_VideoSourceFile> source;
    EXPECT_EQ(camera.CreateFileVideoSource(source), NLX_STATUS_FILE_OPEN_FAILED);
    EXPECT_EQ(source, nullptr);

    ASSERT_EQ(
        nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc2=size=320x240", "-frames:v", "5", "-c:v", "libx264", clip}),
        0);
    ASSERT_EQ(camera.CreateFileVideoSource(source), NLX_STATUS_OK);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetFilePath(), std::wstring(clip.begin(), clip.end()));
    nlx_test::RecordingStatusScene scene;
    nlx_test::RecordingStage stage;
    NLX_VideoFrameAllocatorMemory allocator;
    allocator.SetSurfaceMode(true);
    source->SetStatusScene(&scene);
    source->AddOutput(&stage);
    source->SetFrameAllocator(&allocator);
    for (int step = 0; step < 100 && stage.FrameCount() < 5; ++step) source->RunStep();
    EXPECT_EQ(stage.FrameCount(), 5u);
    ASSERT_FALSE(stage.Formats().empty());
    EXPECT_EQ(stage.Formats().front().info.width, 320);
    source->SetState(NLX_VIDEO_REQUEST_STOP);
    source.reset();
    ::unlink(clip.c_str());
}

}  // namespace
