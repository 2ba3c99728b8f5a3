#pragma once
// One compressed picture at a time into a raw picture of a frame, through
// FFmpeg's decoders (send a packet, receive at most one picture), or the
// pictures of a media file. There is no DXVA2 here: with hardware decoding
// switched on, H.264 and H.265 set-up fails as the adapter would and
// decoding stays in software. The hardware choice rules are kept as
// functions over tables.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "core/Lock.h"
#include "core/Status.h"
#include "video/PixelFormat.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
class NLX_RenderWindow;
class NLX_VideoFrame;
struct NLX_VideoFormatInfo;

inline constexpr uint32_t NLX_DECOMPRESS_LOW_POWER = 0x01;
inline constexpr uint32_t NLX_DECOMPRESS_HARDWARE = 0x02;
// The decoder's threads: one, FFmpeg's default, so that a picture comes out
// for each packet that goes in.
inline constexpr int NLX_DECOMPRESS_THREADS = 1;

class NLX_VideoDecompressorFFMPEG {
  public:
    NLX_VideoDecompressorFFMPEG() = default;
    virtual ~NLX_VideoDecompressorFFMPEG();
    NLX_VideoDecompressorFFMPEG(const NLX_VideoDecompressorFFMPEG&) = delete;
    NLX_VideoDecompressorFFMPEG& operator=(const NLX_VideoDecompressorFFMPEG&) = delete;

    // The decoder of the codec with its configuration bytes (SPS/PPS, VOL
    // header ...): 402 when it cannot be opened, 101 without memory.
    NLX_Status Open(NLX_RenderWindow* window, AVCodecID codec, const uint8_t* configuration,
                    size_t length);
    // Media-file mode: the first video stream of a regular local file (the
    // path in UTF-8). 600 when the file or its video stream cannot be read,
    // 402, 101.
    NLX_Status OpenFile(const std::string& path, NLX_RenderWindow* window);
    void Close();
    // NLX_DECOMPRESS_LOW_POWER or NLX_DECOMPRESS_HARDWARE.
    NLX_Status SetOption(uint32_t bit, bool on);

    // At most one picture into the output frame: 0, 104 (no picture yet or a
    // decode error), 105 (no output frame), 401 (media read error or the
    // file's end), 404 (the picture's size differs from the frame's format;
    // the picture is kept for the next call, which sends no packet).
    // In media-file mode the data is not used.
    NLX_Status Decode(NLX_VideoFrame* output, const uint8_t* data, size_t length, int64_t time);
    // Decodes until the codec knows the picture size: 0 or 401. A picture it
    // decodes is kept for the next Decode, which then sends no packet.
    NLX_Status DetermineSize(const uint8_t* data, size_t length);

    // Of the picture the next Decode delivers when one is held, else the
    // codec's.
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    bool HasSampleAspect() const;
    // The display aspect of the picture (the sample aspect applied); false
    // when unknown.
    bool GetDisplayAspect(int32_t& numerator, int32_t& denominator) const;
    bool IsHardwareActive() const { return false; }
    void FlushBuffers();

    // The FFmpeg pixel format of a frame's; -1 (logged) for one without.
    static int MapPixelFormat(NLX_PixelFormat format);

  private:
    void ApplySettings();
    NLX_Status AllocatePictures();
    // avformat_open_input for the file protocol alone.
    int OpenInput(const std::string& url);
    // Sends the packet (not in file mode) and receives one picture into
    // m_picture: 0, or 104 / 401.
    NLX_Status SendAndReceive(const uint8_t* data, size_t length, int64_t time);
    NLX_Status ReadFilePacket();
    NLX_Status ReceivePicture();
    NLX_Status Convert(uint8_t* pixels, const NLX_VideoFormatInfo& format);
    int64_t FileTime(const AVPacket& packet) const;

    AVFormatContext* m_input = nullptr;
    int m_stream = -1;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_picture = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    uint32_t m_options = 0;
    NLX_RenderWindow* m_window = nullptr;
    bool m_held = false;      // m_picture holds a picture not yet delivered
    bool m_draining = false;  // file mode: the end was read, the decoder is flushed
    int64_t m_pictures = 0;   // pictures received
};

// ---- the choice rules of DXVA2 decoding, used where an adapter offers it

enum class NLX_Dxva2Mode { H264_A, H264_B, H264_C, H264_D, H264_E, H264_F, HEVC_Main };

struct NLX_Dxva2Configuration {
    int32_t bitstreamRaw = 0;
    bool noEncryption = true;
    int32_t minimumSurfaces = 0;
};

// H.264 takes mode F, else E; H.265 the HEVC main profile: 0, or 105 (the
// motion-compensation and IDCT modes A to D are never used).
NLX_Status NLX_Dxva2ChooseDecoderMode(bool hevc, std::span<const NLX_Dxva2Mode> offered,
                                      NLX_Dxva2Mode& chosen);
// NV12 when offered, else YV12 (four-character codes): 0, or 105.
NLX_Status NLX_Dxva2ChooseRenderTarget(std::span<const uint32_t> formats, uint32_t& chosen);
// The first configuration of the highest score, raw bitstream + 1 + (1
// without encryption): 0, or 104 for none.
NLX_Status NLX_Dxva2ChooseConfiguration(std::span<const NLX_Dxva2Configuration> configurations,
                                        size_t& chosen);
// The codec's size rounded up to 128 (H.265) or 16; 1280 x 720 when unknown.
void NLX_Dxva2SurfaceSize(bool hevc, int32_t width, int32_t height, int32_t& surfaceWidth,
                          int32_t& surfaceHeight);
// The largest of 3, the decoder threads + 1 and the configuration's minimum.
int32_t NLX_Dxva2SurfaceCount(int32_t threads, int32_t minimumSurfaces);
