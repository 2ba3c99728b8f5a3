// Decode plus render per stream: a 30 s H.264 clip that ffmpeg makes in the
// run goes through the decoder, the output (pacing on a test clock, so that
// nothing waits) and the single-channel scene with one overlay text, painted
// into a window of the clip's size on the back buffer of a 1920 x 1080 screen.
// CPU time per frame at 1280 x 720 and 1920 x 1080, beside ffmpeg decoding
// the same clip with the decoder's thread count ("ffmpeg -threads N -i clip
// -f null -") as the floor.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <string>
#include <vector>

#include "comms/peer/PeerProcess.h"
#include "core/Clock.h"
#include "render/RenderTestWindow.h"
#include "support/UIServicesStandIn.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoDecoder.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoOutput.h"
#include "video-pipeline/VideoSceneSingleChannel.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kDecoderThreads = 1;  // FFmpeg's default, which the decompressor keeps
// With kRate this gives 30 * 25 = 750 pictures a clip, and "-g 25" below then puts at most one
// second between key frames.
constexpr int kSeconds = 30;
constexpr int kRate = 25;

struct Clip {
    std::string path;
    std::vector<Bytes> units;  // access units
};

// Makes the clip of a size on the first call and hands out the same one afterwards, so both
// benchmarks decode the same bytes. The map is keyed by width alone and the file named by height
// alone: sizes added to the benchmarks must differ in both. References into a std::map stay valid
// when other sizes are added.
const Clip& ClipOf(int width, int height) {
    static nlx_test::ScratchFolder folder;
    static std::map<int, Clip> clips;
    Clip& made = clips[width];
    if (!made.path.empty())
        return made;
    // Set before ffmpeg runs, so a failure is remembered too: later calls return the clip with no
    // units, which callers must check for, and ffmpeg is not tried again.
    made.path = folder.File("clip" + std::to_string(height) + ".h264");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (nlx_test::RunProgram(
            {"ffmpeg",       "-nostdin",
             "-v",           "error",
             "-f",           "lavfi",
             "-i",           "testsrc2=size=" + size + ":rate=" + std::to_string(kRate),
             "-t",           std::to_string(kSeconds),
             "-c:v",         "libx264",
             "-preset",      "veryfast",
             "-pix_fmt",     "yuv420p",
             "-g",           "25",
             "-x264-params", "aud=1",
             "-bsf:v",       "h264_mp4toannexb",
             "-f",           "h264",
             made.path}) != 0)
        return made;
    const std::string data = nlx_test::ReadWholeFile(made.path);
    // A four-byte start code and the header of an access unit delimiter (NAL type 9), which
    // "aud=1" puts before each picture. The length is given because the literal begins with zero
    // bytes and would otherwise make an empty string.
    const std::string delimiter("\0\0\0\1\x09", 5);
    std::vector<size_t> starts;
    for (size_t at = data.find(delimiter); at != std::string::npos;
         at = data.find(delimiter, at + 1))
        starts.push_back(at);
    for (size_t i = 0; i < starts.size(); ++i) {
        // A unit runs to the next delimiter and the last one to the end of the file: starts 0, 900
        // and 1500 in 2000 bytes give units of 900, 600 and 500 bytes.
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : data.size();
        made.units.emplace_back(data.begin() + static_cast<long>(starts[i]),
                                data.begin() + static_cast<long>(end));
    }
    return made;
}

// CPU seconds of this process (self) or of its ended children.
double CpuSeconds(int who) {
    // User and system time are added, as 2 s and 500000 us make 2.5. The counters only grow, so
    // callers take the difference of two readings.
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Its sleeps move the test clock instead of waiting.
class UnpacedOutput : public NLX_VideoOutput {
  public:
    UnpacedOutput(NLX_VideoScene* scene, NLX_TestClock& clock)
        : NLX_VideoOutput(nullptr, scene, nullptr), m_clock(clock) {}

  protected:
    void SleepFor(uint64_t microseconds) override { m_clock.AdvanceMicroseconds(microseconds); }

  private:
    // Held by reference: the clock must outlive the output.
    NLX_TestClock& m_clock;
};

void DecodeAndRender(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const Clip& clip = ClipOf(width, height);
    if (clip.units.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    NLX_VideoApiFFmpegStartup();
    NLX_TestClock clock;
    nlx_test::UIServicesStandIn ui;
    nlx_test::RenderTestWindow window{{0, 0, width, height}, width, height};
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
    // Each step needs the one before it, and the || stops at the first that fails.
    if (display.Initialize() != NLX_STATUS_OK ||
        display.CreateDevice(&window, device) != NLX_STATUS_OK ||
        device->SetRequiredBackBufferSize(width, height) != NLX_STATUS_OK) {
        state.SkipWithError("no render device");
        return;
    }
    NLX_VideoSceneSingleChannel scene;
    scene.SetDevice(device.get());
    scene.OnHostResize(device.get(), width, height);

    NLX_FontList fonts;
    fonts.push_back(std::make_unique<NLX_Font>());
    fonts[0]->BuildFromSystemFont({L"Arial", -24, true, false});
    NLX_VideoOverlayObjectText label;
    label.SetFontList(&fonts);
    label.SetText(L"Camera 1 - Gate");
    label.SetArea(300, 300, 3000, 900);
    scene.AddOverlayElement(&label);
    scene.SetShownOverlays({-1});

    {
        // The inner block ends the output, the decoder and the allocators while the scene and the
        // device still live; the picture allocator refers to the device.
        NLX_VideoFrameAllocatorMemory input;
        NLX_VideoFrameAllocatorDevice pictures(*device);
        input.SetSurfaceMode(true);
        pictures.SetSurfaceMode(true);
        pictures.SetLimit(16);
        NLX_VideoDecoder decoder(nullptr);
        UnpacedOutput output(&scene, clock);
        decoder.AddOutput(&output);
        decoder.SetFrameAllocator(&pictures);
        NLX_VideoComponentFormat format;
        format.info.SetCompressed(NLX_SAMPLE_H264, 1 << 22);
        std::vector<NLX_VideoFrame*> frames;
        // The compressed frames are filled before the first CPU reading, so their copying is not
        // measured. Times are in microseconds and start one period in: at 25 pictures a second the
        // first frame gets 40000, the second 80000.
        for (size_t i = 0; i < clip.units.size(); ++i) {
            NLX_VideoFrame* frame = nullptr;
            input.AllocateFrame(0, format.info, false, frame);
            frame->CopyIn(clip.units[i].data(), static_cast<uint32_t>(clip.units[i].size()),
                          static_cast<int64_t>(i + 1) * 1000000 / kRate);
            frames.push_back(frame);
        }
        int64_t shown = 0;
        // Taken after the clip, the device and the input frames are ready. It covers all threads
        // of the process, so work the decoder or the device does on other threads counts too.
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        for (auto _ : state) {
            decoder.SetInputFormat(nullptr, format);
            for (NLX_VideoFrame* frame : frames) {
                // Decoder and output are stepped by hand on this thread: one unit in, one decoder
                // step, then the output runs until its queue is empty, so the scene is painted
                // after all pictures of this step have been delivered.
                decoder.QueueFrame(nullptr, frame);
                decoder.RunStep();
                while (output.GetQueuedCount() > 0) output.RunStep();
                device->BeginRender(&window);
                device->SetViewport(0, 0, 0, 0, 0, 1);
                device->Clear(NLX_VIDEO_CLEAR_TARGET, 0xFF000000, 1);
                scene.Render({device.get(), 255});
                device->EndRender();
                device->Present(&window);
                // Counts paint passes, one per queued unit, even where the decoder held a picture
                // back. FFmpegFloor divides by the units as well, so the two figures share a
                // divisor.
                ++shown;
            }
        }
        // Released only after the loop, because each iteration queues these same frames again.
        for (NLX_VideoFrame* frame : frames) frame->Release();
        // The output and the scene can still hold pictures; they let go here, before the allocator
        // those came from ends with the block. The CPU reading follows, so this cost is included.
        output.Flush();
        scene.GetLiveVideo().ClearFrame();
        const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
        state.SetItemsProcessed(shown);
        state.counters["frames"] = static_cast<double>(shown);
        // For example, 3 s of CPU over 750 frames is 4000 us per frame. No frames gives 0 instead
        // of a division by zero.
        state.counters["cpu_us_per_frame"] = shown > 0 ? cpu * 1e6 / static_cast<double>(shown) : 0;
    }
    // Must come while the device is still alive.
    scene.ReleaseDeviceResources();
}
// The arguments are width and height. CPU time is taken for the whole process, not just the
// benchmark's thread, and one iteration already runs the full 30 s clip.
BENCHMARK(DecodeAndRender)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);

void FFmpegFloor(benchmark::State& state) {
    const Clip& clip = ClipOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (clip.units.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    int64_t pictures = 0;
    // The decoding happens in a child process, so its time shows up only under the children.
    // ClipOf has run by now, which keeps the encoder's time out of the difference; the start of
    // the ffmpeg process is in it.
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        if (nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-threads",
                                  std::to_string(kDecoderThreads), "-i", clip.path, "-f", "null",
                                  "-"}) != 0) {
            state.SkipWithError("ffmpeg could not decode the clip");
            return;
        }
        // The count comes from the clip's units, not from ffmpeg's output.
        pictures += static_cast<int64_t>(clip.units.size());
    }
    const double cpu = CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    state.SetItemsProcessed(pictures);
    state.counters["cpu_us_per_frame"] =
        pictures > 0 ? cpu * 1e6 / static_cast<double>(pictures) : 0;
}
// Wall time is reported because this process does little but wait for the child.
BENCHMARK(FFmpegFloor)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
