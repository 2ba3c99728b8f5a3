#pragma once
// A source that plays a local media file: it decodes the file's first video
// stream itself and hands the pictures straight to its outputs, as fast as
// their frames come back. It does not rewind: at the end it reports the
// video state 0 once and its thread idles until it is stopped.

#include <memory>
#include <string>

#include "video-pipeline/VideoDecompressorFFMPEG.h"
#include "video-pipeline/VideoSource.h"

class NLX_VideoSourceFile : public NLX_VideoSource {
  public:
    explicit NLX_VideoSourceFile(void* owner);
    ~NLX_VideoSourceFile() override;

    // Opens the file (after the status scene was set, before the pipeline
    // runs): 0, or 600, 402, 101 (traced; the stored path is then empty and
    // the formats stay as they were). Success resets both formats.
    NLX_Status SetFilePath(const std::wstring& path);
    // The simulated camera's form: the fixed test media file.
    NLX_Status Open();
    // <data home>/KVX/SimulatedCamera.mp4
    static std::wstring GetTestMediaPath();
    const std::wstring& GetFilePath() const { return m_path; }

    NLX_Status Shutdown() override;
    NLX_Status CreateFrameAllocator(std::unique_ptr<NLX_VideoFrameAllocator>& allocator) override;
    NLX_Status RunStep() override;
    NLX_Status OnStateChange(int32_t newState) override;
    NLX_Status OnLowPowerChanged() override;
    NLX_Status OnHardwareDecodeChanged() override;

  private:
    // Takes up the codec's picture size and announces it.
    void AnnounceFormat();
    NLX_Status DecodeInto(NLX_VideoFrame* frame);
    // The one report of the video state 0, then a wait for the stop: 203.
    NLX_Status Finish();

    NLX_VideoDecompressorFFMPEG m_decompressor;
    std::wstring m_path;
    bool m_finished = false;
    bool m_announce = false;  // the next step announces the picture size
};
