// The decoder stage alone on a 1280 x 720 H.264 clip that ffmpeg makes in the
// run, pictures per second, beside its floor: FFmpeg's decode calls alone on
// the same access units, in this process, with the decoder's thread count
// (NLX_DECOMPRESS_THREADS) and its flags. Each picture of the stage goes
// through the queue, the decoder's step and the copy into a frame, as live
// video does. Beside them the whole source: the same clip from an RTSP
// server on loopback, interleaved on TCP, through the RTSP source and the
// decoder on their own threads, to the decoded picture in a surface of the
// render device.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "RtspLoopbackServer.h"
#include "comms/peer/PeerProcess.h"
#include "render/RenderTestWindow.h"
#include "support/UIServicesStandIn.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoDecoder.h"
#include "video-pipeline/VideoDecompressorFFMPEG.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoSourceRTSP.h"
#include "video-pipeline/peer/VideoSourceTestKit.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Clip {
    std::string path;
    std::vector<Bytes> units;  // access units
};

const Clip& TheClip() {
    static nlx_test::ScratchFolder folder;
    static const Clip clip = [] {
        Clip made;
        made.path = folder.File("clip720.h264");
        if (nlx_test::RunProgram({"ffmpeg",       "-nostdin",
                                  "-v",           "error",
                                  "-f",           "lavfi",
                                  "-i",           "testsrc2=size=1280x720:rate=25",
                                  "-t",           "4",
                                  "-c:v",         "libx264",
                                  "-pix_fmt",     "yuv420p",
                                  "-b:v",         "4M",
                                  "-g",           "25",
                                  "-x264-params", "aud=1",
                                  "-bsf:v",       "h264_mp4toannexb",
                                  "-f",           "h264",
                                  made.path}) != 0)
            return made;
        const std::string data = nlx_test::ReadWholeFile(made.path);
        const std::string delimiter("\0\0\0\1\x09", 5);
        std::vector<size_t> starts;
        for (size_t at = data.find(delimiter); at != std::string::npos;
             at = data.find(delimiter, at + 1))
            starts.push_back(at);
        for (size_t i = 0; i < starts.size(); ++i) {
            const size_t end = i + 1 < starts.size() ? starts[i + 1] : data.size();
            made.units.emplace_back(data.begin() + static_cast<long>(starts[i]),
                                    data.begin() + static_cast<long>(end));
        }
        return made;
    }();
    return clip;
}

// Takes the decoded pictures and lets them go.
class Drain : public NLX_VideoComponent {
  public:
    Drain() : NLX_VideoComponent(nullptr) {}
    NLX_Status QueueFrame(NLX_VideoComponent*, NLX_VideoFrame*) override {
        ++pictures;
        return NLX_STATUS_OK;
    }
    int64_t pictures = 0;
};

void VideoDecoderStage(benchmark::State& state) {
    const Clip& clip = TheClip();
    if (clip.units.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    NLX_VideoApiFFmpegStartup();
    NLX_VideoFrameAllocatorMemory input, output;
    input.SetSurfaceMode(true);
    output.SetSurfaceMode(true);
    Drain drain;
    NLX_VideoDecoder decoder(nullptr);
    decoder.AddOutput(&drain);
    decoder.SetFrameAllocator(&output);
    NLX_VideoComponentFormat format;
    format.info.SetCompressed(NLX_SAMPLE_H264, 1 << 21);
    // the compressed frames, filled once
    std::vector<NLX_VideoFrame*> frames;
    for (const Bytes& unit : clip.units) {
        NLX_VideoFrame* frame = nullptr;
        input.AllocateFrame(0, format.info, false, frame);
        frame->CopyIn(unit.data(), static_cast<uint32_t>(unit.size()), 0);
        frames.push_back(frame);
    }
    for (auto _ : state) {
        decoder.SetInputFormat(nullptr, format);
        for (NLX_VideoFrame* frame : frames) {
            decoder.QueueFrame(nullptr, frame);
            decoder.RunStep();
        }
    }
    for (NLX_VideoFrame* frame : frames) frame->Release();
    state.SetItemsProcessed(drain.pictures);
    state.counters["pictures/s"] =
        benchmark::Counter(static_cast<double>(drain.pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(VideoDecoderStage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sends every unit and takes every picture; the pictures decoded.
int64_t DecodeAll(AVCodecContext* context, AVPacket* packet, AVFrame* picture,
                  const std::vector<Bytes>& units) {
    int64_t pictures = 0;
    const auto receive = [&] {
        while (avcodec_receive_frame(context, picture) == 0) {
            ++pictures;
            av_frame_unref(picture);
        }
    };
    for (const Bytes& unit : units) {
        packet->data = const_cast<uint8_t*>(unit.data());
        packet->size = static_cast<int>(unit.size() - AV_INPUT_BUFFER_PADDING_SIZE);
        if (avcodec_send_packet(context, packet) == 0)
            receive();
    }
    avcodec_send_packet(context, nullptr);
    receive();
    return pictures;
}

void FFmpegDecodeFloor(benchmark::State& state) {
    const Clip& clip = TheClip();
    if (clip.units.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    // The units with the zero padding FFmpeg may read past their end.
    std::vector<Bytes> units = clip.units;
    for (Bytes& unit : units) unit.resize(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    int64_t pictures = 0;
    for (auto _ : state) {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->thread_count = NLX_DECOMPRESS_THREADS;
        context->flags2 |= AV_CODEC_FLAG2_CHUNKS | AV_CODEC_FLAG2_FAST;
        if (avcodec_open2(context, codec, nullptr) < 0) {
            avcodec_free_context(&context);
            state.SkipWithError("FFmpeg could not open the decoder");
            break;
        }
        pictures += DecodeAll(context, packet, picture, units);
        avcodec_free_context(&context);
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    state.SetItemsProcessed(pictures);
    state.counters["pictures/s"] =
        benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(FFmpegDecodeFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The NAL units of an access unit, without its delimiter.
std::vector<Bytes> PictureUnits(const Bytes& unit) {
    std::vector<Bytes> units = nlx_bench::NalUnits(std::string(unit.begin(), unit.end()));
    std::erase_if(units, [](const Bytes& nal) { return (nal[0] & 0x1F) == 9; });
    return units;
}

// Counts the decoded pictures, tells the server each one, and lets a waiter
// wait for a count.
class CountingDrain : public NLX_VideoComponent {
  public:
    CountingDrain() : NLX_VideoComponent(nullptr) {}
    NLX_Status QueueFrame(NLX_VideoComponent*, NLX_VideoFrame*) override {
        int64_t count = 0;
        {
            std::lock_guard<std::mutex> held(m_lock);
            count = ++m_pictures;
        }
        m_counted.notify_all();
        if (server != nullptr)
            server->Taken(count);
        return NLX_STATUS_OK;
    }
    // False when the pictures stop coming for twenty seconds (a sanitizer
    // build under load is slow to the first one).
    bool WaitFor(int64_t pictures) {
        std::unique_lock<std::mutex> held(m_lock);
        return m_counted.wait_for(held, std::chrono::seconds(20),
                                  [&] { return m_pictures >= pictures; });
    }
    int64_t Pictures() {
        std::lock_guard<std::mutex> held(m_lock);
        return m_pictures;
    }
    nlx_bench::RtspLoopbackServer* server = nullptr;

  private:
    std::mutex m_lock;
    std::condition_variable m_counted;
    int64_t m_pictures = 0;
};

// The status texts go nowhere; the device is the one the decoder writes into.
class DeviceScene : public nlx_test::RecordingStatusScene {
  public:
    explicit DeviceScene(NLX_VideoDevice* device) : m_device(device) {}
    NLX_VideoDevice* GetDevice() override { return m_device; }

  private:
    NLX_VideoDevice* m_device;
};

void VideoSourceRtspToPicture(benchmark::State& state) {
    const Clip& clip = TheClip();
    if (clip.units.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    std::vector<std::vector<Bytes>> pictures;
    for (const Bytes& unit : clip.units) pictures.push_back(PictureUnits(unit));
    // a few pictures in flight: the decoder's queue stays far below its discard
    nlx_bench::RtspLoopbackServer server(std::move(pictures), 4);
    NLX_VideoApiFFmpegStartup();
    // The decoder writes into the render device's surfaces, as live video
    // does; the device's screens are the UI services'.
    nlx_test::UIServicesStandIn ui;
    nlx_test::RenderTestWindow window{{0, 0, 1280, 720}, 1280, 720};
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
    if (display.Initialize() != NLX_STATUS_OK ||
        display.CreateDevice(&window, device) != NLX_STATUS_OK) {
        state.SkipWithError("no render device");
        return;
    }
    DeviceScene scene(device.get());
    auto source = std::make_unique<NLX_VideoSourceRTSP>(nullptr);
    const std::wstring url = L"rtsp://127.0.0.1:" + std::to_wstring(server.Port()) + L"/clip";
    auto decoder = std::make_unique<NLX_VideoDecoder>(nullptr);
    auto drain = std::make_unique<CountingDrain>();
    drain->server = &server;
    NLX_VideoComponent* s = source.get();
    NLX_VideoComponent* d = decoder.get();
    CountingDrain* counted = drain.get();
    NLX_VideoPipeline pipeline(nullptr, device.get(), &scene);
    if (source->Open(url, nullptr, nullptr, 0, 5, true, false) != NLX_STATUS_OK) {
        state.SkipWithError("the RTSP source could not open");
        return;
    }
    pipeline.SetRenderDevice(device.get(), 1);
    pipeline.AddComponent(std::move(source));
    pipeline.AddComponent(std::move(decoder));
    pipeline.AddComponent(std::move(drain));
    pipeline.Connect(s, d);
    pipeline.Connect(d, counted);
    if (pipeline.SetState(NLX_VIDEO_REQUEST_RUN) != NLX_STATUS_OK || !counted->WaitFor(1)) {
        state.SkipWithError("no picture came from the RTSP source");
        pipeline.Shutdown();
        return;
    }
    const int64_t first = counted->Pictures();
    int64_t wanted = first;
    for (auto _ : state) {
        wanted += static_cast<int64_t>(clip.units.size());
        if (!counted->WaitFor(wanted)) {
            state.SkipWithError("the pictures stopped coming");
            break;
        }
    }
    const int64_t taken = wanted - first;
    pipeline.Shutdown();
    state.SetItemsProcessed(taken);
    state.counters["pictures/s"] =
        benchmark::Counter(static_cast<double>(taken), benchmark::Counter::kIsRate);
}
BENCHMARK(VideoSourceRtspToPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
