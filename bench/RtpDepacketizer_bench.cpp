// The H.264 depacketiser on the RTP packets of a 1280 x 720 stream that ffmpeg
// makes in the run (single NAL units and FU-A at 1,400 bytes), packets per
// second. The floor, measured in the same run, copies the same packets'
// payloads into a buffer of the sink's size. The depacketiser's counter
// "allocations" counts heap allocations per packet on its path (none wanted).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "RtpPacketiser.h"
#include "comms/peer/PeerProcess.h"
#include "rtsp/RtpPacket.h"

// Allocations are counted through the global operator new, replaced here; a
// sanitizer build keeps its own and reports no count.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NLX_BENCH_COUNTS_ALLOCATIONS 0
#else
#define NLX_BENCH_COUNTS_ALLOCATIONS 1
#endif

namespace {

thread_local bool t_counting = false;
thread_local size_t t_allocations = 0;

}  // namespace

#if NLX_BENCH_COUNTS_ALLOCATIONS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (t_counting)
        ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
#endif

namespace {

using nlx_bench::Bytes;
constexpr size_t kSinkSize = 1 << 20;  // holds the largest unit whole, as a grown frame buffer does

// The recorded stream's packets, made once.
const std::vector<Bytes>& Packets() {
    static const std::vector<Bytes> packets = [] {
        std::vector<Bytes> out;
        nlx_test::ScratchFolder folder;
        const std::string clip = folder.File("clip.h264");
        if (nlx_test::RunProgram({"ffmpeg",   "-nostdin",
                                  "-v",       "error",
                                  "-f",       "lavfi",
                                  "-i",       "testsrc2=size=1280x720:rate=25,noise=alls=12:allf=t",
                                  "-t",       "4",
                                  "-c:v",     "libx264",
                                  "-pix_fmt", "yuv420p",
                                  "-b:v",     "4M",
                                  "-g",       "25",
                                  "-bsf:v",   "h264_mp4toannexb",
                                  "-f",       "h264",
                                  clip}) != 0)
            return out;
        uint16_t sequence = 0;
        uint32_t timestamp = 0;
        for (const Bytes& unit : nlx_bench::NalUnits(nlx_test::ReadWholeFile(clip))) {
            const uint8_t type = unit[0] & 0x1F;
            const bool slice = type >= 1 && type <= 5;
            for (Bytes& packet : nlx_bench::RtpPackets(unit, sequence, timestamp, slice))
                out.push_back(std::move(packet));
            if (slice)
                timestamp += 3600;
        }
        return out;
    }();
    return packets;
}

class CountingSink : public NLX_RtpSink {
  public:
    uint8_t* GetBuffer(size_t& capacity) override {
        capacity = m_buffer.size();
        return m_buffer.data();
    }
    void OnRead(size_t bytes, size_t, int64_t, bool) override { delivered += bytes; }
    size_t delivered = 0;

  private:
    Bytes m_buffer = Bytes(kSinkSize);
};

void RtpDepacketizerH264(benchmark::State& state) {
    const std::vector<Bytes>& packets = Packets();
    if (packets.empty()) {
        state.SkipWithError("ffmpeg could not make the stream");
        return;
    }
    CountingSink sink;
    NLX_RtpDepacketizerH264 depacketizer(sink);
    size_t allocations = 0;
    for (auto _ : state) {
        t_allocations = 0;
        t_counting = true;
        for (const Bytes& p : packets) {
            NLX_RtpHeader header;
            NLX_ParseRtpPacket(p.data(), p.size(), header);
            depacketizer.OnPacket(header);
        }
        t_counting = false;
        allocations += t_allocations;
    }
    benchmark::DoNotOptimize(sink.delivered);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * packets.size()));
    state.counters["packets"] = static_cast<double>(packets.size());
    if (NLX_BENCH_COUNTS_ALLOCATIONS)
        state.counters["allocations"] =
            benchmark::Counter(static_cast<double>(allocations) /
                               static_cast<double>(state.iterations() * packets.size()));
}
BENCHMARK(RtpDepacketizerH264);

void RtpPayloadCopyFloor(benchmark::State& state) {
    const std::vector<Bytes>& packets = Packets();
    if (packets.empty()) {
        state.SkipWithError("ffmpeg could not make the stream");
        return;
    }
    Bytes buffer(kSinkSize);
    for (auto _ : state) {
        for (const Bytes& p : packets) {
            std::memcpy(buffer.data(), p.data() + 12, p.size() - 12);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * packets.size()));
}
BENCHMARK(RtpPayloadCopyFloor);

}  // namespace
