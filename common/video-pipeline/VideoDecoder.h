#pragma once
// The middle stage of live video: takes compressed pictures from its queue,
// decodes them into frames of the rendering device and passes them on. It
// follows format changes (size, display aspect, hardware use), shows a line
// about the stream, reports the decoded byte rate and, when it falls behind,
// discards queued pictures up to the next key frame.

#include <array>
#include <cstdint>
#include <string>

#include "core/Lock.h"
#include "core/Timestamp.h"
#include "video-pipeline/VideoComponent.h"
#include "video-pipeline/VideoDecompressorFFMPEG.h"
#include "video-pipeline/VideoFrame.h"

class NLX_VideoDecoder : public NLX_VideoComponent {
  public:
    explicit NLX_VideoDecoder(void* owner);
    ~NLX_VideoDecoder() override;

    NLX_Status CreateFrameAllocator(std::unique_ptr<NLX_VideoFrameAllocator>& allocator) override;
    NLX_Status SetInputFormat(NLX_VideoComponent* from,
                              const NLX_VideoComponentFormat& format) override;
    NLX_Status RunStep() override;
    NLX_Status Flush() override;
    NLX_Status OnStateChange(int32_t newState) override;
    NLX_Status OnLowPowerChanged() override;
    NLX_Status OnHardwareDecodeChanged() override;
    // Discards queued pictures up to a key frame when the queue has grown
    // beyond ten pictures' worth.
    NLX_Status QueueFrame(NLX_VideoComponent* sender, NLX_VideoFrame* frame) override;

    std::wstring GetStatusLine();
    std::wstring GetCodecName();

  private:
    NLX_Status Decode(const uint8_t* data, uint32_t length, int64_t time, NLX_VideoFrame*& output);
    // Whether the output format must change before this input is decoded.
    NLX_Status CheckFormat(const uint8_t* data, uint32_t length, bool& changed);
    NLX_Status ChangeFormat(NLX_VideoFrame*& output);
    void Finish(NLX_Status result, NLX_VideoFrame* output);
    void PushSlices(uint32_t slices);
    uint32_t AverageSlices();

    NLX_VideoDecompressorFFMPEG m_decompressor;
    uint32_t m_decodedBytes = 0;
    uint32_t m_slices = 0;

    // Queue entries per decoded picture, the last 150; shared with the
    // producer's thread.
    static constexpr size_t kRing = 150;
    NLX_Lock m_ringLock;
    std::array<uint32_t, kRing> m_ring{};
    size_t m_ringWrite = 0;
    size_t m_ringStart = 0;
    size_t m_ringCount = 0;
    bool m_ringChanged = false;
    uint32_t m_ringAverage = 0;

    std::wstring m_codecName;
    std::wstring m_statusLine;
    bool m_recheck = false;
    NLX_TickTimer m_reportTimer;
};
