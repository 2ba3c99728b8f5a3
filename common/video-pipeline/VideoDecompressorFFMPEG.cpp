/*
 * Turns compressed pictures, handed in one at a time or read from a media file, into raw pixels in
 * the layout of a locked frame. Both sources meet in SendAndReceive, which leaves one picture in
 * m_picture and marks it with m_held; Decode converts it into the frame and clears the mark, while
 * DetermineSize leaves it for the next Decode. Open and OpenFile start by closing what was open,
 * and close again when a step fails, so a null m_context means nothing is open. Opening and
 * closing take a process-wide lock; decoding does not. The functions at the end are stateless
 * choices over tables.
 */
#include "video-pipeline/VideoDecompressorFFMPEG.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "video-pipeline/VideoFormatInfo.h"
#include "video-pipeline/VideoFrame.h"

namespace {

// The path comes from a document: only a regular local file is opened, never
// a network URL, a device or a pipe. "file:" keeps FFmpeg from reading a
// protocol name out of the path.
bool LocalFileUrl(const std::string& path, std::string& url) {
    // The error_code form reports failure in error instead of throwing. A relative path is
    // resolved against the current directory, and stat follows symbolic links, so a link to a
    // regular file passes while a directory fails.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    struct stat info {};
    if (path.empty() || error || stat(absolute.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    url = "file:" + absolute.string();
    return true;
}

// In stream order, -1 for none.
int FirstVideoStream(const AVFormatContext& input) {
    // Cover art attached to a media file is a video stream to FFmpeg too, so it can be the one
    // found.
    for (unsigned i = 0; i < input.nb_streams; ++i)
        if (input.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return static_cast<int>(i);
    return -1;
}

// Opening and closing of every decompressor of the process.
NLX_Lock& CodecLock() {
    static NLX_Lock lock;
    return lock;
}

// Called only for codecs other than H.264 and H.265, so those two need no name here.
const wchar_t* HardwareCodecName(AVCodecID id) {
    if (id == AV_CODEC_ID_MJPEG)
        return L"MJPEG";
    if (id == AV_CODEC_ID_MPEG4)
        return L"MPEG-4";
    return L"Unknown";
}

// FFmpeg's own error codes are negated four-letter tags with the first letter in the low byte, so
// AVERROR_INVALIDDATA prints as 'INDA'. System errors are negated errno values, and for them only
// the number is meaningful. The mask keeps the letters within ASCII.
void LogDecodeError(int result) {
    const uint32_t tag = static_cast<uint32_t>(-result);
    auto c = [tag](int shift) { return static_cast<wchar_t>((tag >> shift) & 0x7F); };
    NLX_LOG(NLX_LOG_DEV, L"VideoDecode - returned error decoding frame: %d (0x%08x / '%c%c%c%c')",
            result, tag, c(0), c(8), c(16), c(24));
}

// The first letter lands in the low byte: 'N','V','1','2' gives 0x3231564E. The casts through
// uint8_t keep a negative char from spreading its sign into the higher bytes.
constexpr uint32_t FourCc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

}  // namespace

// Closing takes the process-wide lock, so destruction may wait while another decompressor is
// opening.
NLX_VideoDecompressorFFMPEG::~NLX_VideoDecompressorFFMPEG() {
    Close();
}

// FFmpeg names packed formats by byte order in memory, so the four-byte names appear reversed:
// ABGR_8888 is RGBA there. BGR_888 keeps its order. The -1 for an unmapped format makes Convert
// fail before it touches the pixels.
int NLX_VideoDecompressorFFMPEG::MapPixelFormat(NLX_PixelFormat format) {
    switch (format) {
        case NLX_PF_BGR_888:
            return AV_PIX_FMT_BGR24;
        case NLX_PF_ABGR_8888:
            return AV_PIX_FMT_RGBA;
        case NLX_PF_ARGB_8888:
            return AV_PIX_FMT_BGRA;
        case NLX_PF_UYVY_422:
            return AV_PIX_FMT_UYVY422;
        case NLX_PF_NV12:
            return AV_PIX_FMT_NV12;
        case NLX_PF_YUV_420_PLANAR:
            return AV_PIX_FMT_YUV420P;
        case NLX_PF_RGB_565:
            return AV_PIX_FMT_RGB565LE;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"VideoDecode - Unhandled pixel format %d", format);
            return -1;
    }
}

// Needs a non-null m_context. Open and OpenFile call it just before avcodec_open2, and SetOption
// calls it again on a codec that is already open, so it must set values both ways and not only
// switch them on.
void NLX_VideoDecompressorFFMPEG::ApplySettings() {
    m_context->thread_count = NLX_DECOMPRESS_THREADS;
    m_context->flags2 |= AV_CODEC_FLAG2_FAST;
    // Low power trades quality for speed: no loop filter, no inverse transform of
    // skippable blocks.
    const AVDiscard discard =
        (m_options & NLX_DECOMPRESS_LOW_POWER) ? AVDISCARD_ALL : AVDISCARD_NONE;
    // Assigned on both settings of the bit, so leaving low power brings back the full filter and
    // transform.
    m_context->skip_loop_filter = discard;
    m_context->skip_idct = discard;
    m_context->opaque = nullptr;
    m_context->get_buffer2 = avcodec_default_get_buffer2;
    m_context->get_format = avcodec_default_get_format;
    if (!(m_options & NLX_DECOMPRESS_HARDWARE))
        return;
    const AVCodecID id = m_context->codec_id;
    if (id != AV_CODEC_ID_H264 && id != AV_CODEC_ID_HEVC) {
        NLX_LOG(NLX_LOG_INFO, L"Unsupported codec for hardware accelerated decoding: %S",
                std::wstring(HardwareCodecName(id)));
        return;
    }
    // Open sets this flag for H.264 before it calls here, so the order of the two decides: with
    // the hardware bit set the codec opens without it.
    m_context->flags2 &= ~AV_CODEC_FLAG2_CHUNKS;
    // No adapter here offers a DXVA2 decoder: the set-up fails as Direct3D's
    // does on a machine without one, and decoding stays in software.
    NLX_LOG(NLX_LOG_ERROR, L"Hardware accelerated decoding setup failed: %S",
            NLX_StatusName(NLX_STATUS_OPERATION_FAILED));
}

// When only one of the two allocations succeeds, it stays in its member and the caller's Close
// frees it. Both objects are then reused for all pictures until closing.
NLX_Status NLX_VideoDecompressorFFMPEG::AllocatePictures() {
    m_picture = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (m_picture == nullptr || m_packet == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDecompressorFFMPEG::Open(NLX_RenderWindow* window, AVCodecID codec,
                                             const uint8_t* configuration, size_t length) {
    // Close takes CodecLock itself, so it runs before the locked block and, after a failure,
    // behind it. That is also why the block collects a status instead of returning early.
    Close();
    NLX_Status status = NLX_STATUS_OK;
    {
        NLX_LockObject hold(CodecLock());
        m_window = window;
        const AVCodec* decoder = avcodec_find_decoder(codec);
        m_context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        if (m_context == nullptr) {
            status = NLX_FAIL(NLX_STATUS_VIDEO_CODEC_OPEN_FAILED);
        } else {
            // The configuration goes in as extradata before opening, which
            // stands in for a second initialisation.
            if (configuration != nullptr && length > 0) {
                // FFmpeg's readers may run past the end of the extradata, so it needs zeroed
                // padding behind it. It must come from FFmpeg's allocator because the context owns
                // it and frees it.
                m_context->extradata =
                    static_cast<uint8_t*>(av_mallocz(length + AV_INPUT_BUFFER_PADDING_SIZE));
                if (m_context->extradata == nullptr) {
                    status = NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
                } else {
                    std::memcpy(m_context->extradata, configuration, length);
                    m_context->extradata_size = static_cast<int>(length);
                }
            }
            if (status == NLX_STATUS_OK) {
                // H.264 pictures may come in several slices. (FFmpeg 5.1's
                // decoder takes no truncated input, so that flag stays clear.)
                if (codec == AV_CODEC_ID_H264)
                    m_context->flags2 |= AV_CODEC_FLAG2_CHUNKS;
                ApplySettings();
                if (avcodec_open2(m_context, decoder, nullptr) < 0)
                    status = NLX_FAIL(NLX_STATUS_VIDEO_CODEC_OPEN_FAILED);
                else
                    status = AllocatePictures();
            }
            // the decoder has read its configuration; only MPEG-4 keeps it
            if (status == NLX_STATUS_OK && codec != AV_CODEC_ID_MPEG4 && m_context->extradata) {
                // av_freep also nulls the pointer, so avcodec_free_context does not free the block
                // a second time.
                av_freep(&m_context->extradata);
                m_context->extradata_size = 0;
            }
        }
    }
    // A failed step can leave a context, frame or packet behind. Close copes with those never
    // created and nulls m_context, by which the other methods recognise that nothing is open.
    if (status != NLX_STATUS_OK)
        Close();
    return status;
}

int NLX_VideoDecompressorFFMPEG::OpenInput(const std::string& url) {
    // Nested opens (playlists, references) inherit the list: the file
    // protocol only.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&m_input, url.c_str(), nullptr, &options);
    // avformat_open_input replaces the dictionary with the entries it did not use, so it must be
    // freed whether or not the opening worked.
    av_dict_free(&options);
    return opened;
}

NLX_Status NLX_VideoDecompressorFFMPEG::OpenFile(const std::string& path,
                                                 NLX_RenderWindow* window) {
    Close();
    NLX_Status status = NLX_STATUS_OK;
    {
        NLX_LockObject hold(CodecLock());
        m_window = window;
        std::string url;
        // The order matters: each test needs the result of the one before it. If only the stream
        // information fails, m_input is already open and the Close at the end releases it.
        if (!LocalFileUrl(path, url) || OpenInput(url) < 0 ||
            avformat_find_stream_info(m_input, nullptr) < 0) {
            status = NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
        } else {
            m_stream = FirstVideoStream(*m_input);
            if (m_stream < 0)
                status = NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
        }
        if (status == NLX_STATUS_OK) {
            AVStream* stream = m_input->streams[m_stream];
            // FileTime divides by this denominator, so a missing time base is replaced before use.
            if (stream->time_base.den == 0)
                stream->time_base = {1, 30000};
            const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
            m_context = decoder ? avcodec_alloc_context3(decoder) : nullptr;
            // This copies the stream's parameters, extradata included, into the context, so file
            // mode needs no separate configuration bytes.
            if (m_context == nullptr ||
                avcodec_parameters_to_context(m_context, stream->codecpar) < 0) {
                status = NLX_FAIL(NLX_STATUS_VIDEO_CODEC_OPEN_FAILED);
            } else {
                m_context->pkt_timebase = stream->time_base;
                ApplySettings();
                if (avcodec_open2(m_context, decoder, nullptr) < 0)
                    status = NLX_FAIL(NLX_STATUS_VIDEO_CODEC_OPEN_FAILED);
                else
                    status = AllocatePictures();
            }
        }
    }
    if (status != NLX_STATUS_OK)
        Close();
    return status;
}

// May be called repeatedly and with nothing open: the FFmpeg calls accept null and reset their
// pointers, except sws_freeContext, which gets a copy and leaves m_scaler to be nulled by hand.
// m_options is kept, so switches set earlier apply to the next opening.
void NLX_VideoDecompressorFFMPEG::Close() {
    NLX_LockObject hold(CodecLock());
    av_frame_free(&m_picture);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_context);  // frees the extradata too
    if (m_input != nullptr)
        avformat_close_input(&m_input);
    m_stream = -1;
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    m_held = false;
    m_draining = false;
    m_pictures = 0;
}

// The bit is remembered even when nothing is open, and the next Open or OpenFile applies it.
// Setting 0x02 while 0x01 is on gives 0x03, so one switch leaves the other alone.
NLX_Status NLX_VideoDecompressorFFMPEG::SetOption(uint32_t bit, bool on) {
    const uint32_t before = m_options;
    m_options = on ? (m_options | bit) : (m_options & ~bit);
    // An unchanged setting stops here, which also keeps the hardware fallback lines from being
    // logged again.
    if (m_context == nullptr || before == m_options)
        return NLX_STATUS_OK;
    // Without DXVA2 a change of the hardware bit needs no re-opening: the
    // settings (and the fallback lines) apply to the open codec.
    ApplySettings();
    return NLX_STATUS_OK;
}

// Picks the time of a file packet: its pts, else its dts, else one computed from the pictures
// received so far. A timestamp equal to that count is passed over, as is a dts of 0. For example,
// with count 3, pts and dts both 3, a time base of 1/25 and one tick per frame, the result is 3 *
// 1 * 1 * 1000000 / 25 = 120000 microseconds.
int64_t NLX_VideoDecompressorFFMPEG::FileTime(const AVPacket& packet) const {
    const int64_t counter = m_pictures;
    if (packet.pts != AV_NOPTS_VALUE && packet.pts != counter)
        return packet.pts;
    if (packet.dts != AV_NOPTS_VALUE && packet.dts != 0 && packet.dts != counter)
        return packet.dts;
    const AVRational base = m_input->streams[m_stream]->time_base;
    const int64_t ticks = std::max(1, m_context->ticks_per_frame);
    // The 64-bit counter comes first so that the whole product is computed in 64 bits, and the
    // division comes last to keep the fraction.
    return counter * ticks * base.num * 1000000 / base.den;
}

// Feeds the decoder one packet of the chosen stream. It also returns OK at the file's end, with
// m_draining set, so that the loop in SendAndReceive goes on to collect the remaining pictures.
NLX_Status NLX_VideoDecompressorFFMPEG::ReadFilePacket() {
    for (;;) {
        const int result = av_read_frame(m_input, m_packet);
        if (result == AVERROR_EOF) {
            m_draining = true;
            avcodec_send_packet(m_context, nullptr);  // the pictures it still holds come out
            return NLX_STATUS_OK;
        }
        if (result < 0)
            return NLX_FAIL(NLX_STATUS_VIDEO_READ_ERROR);
        if (m_packet->stream_index == m_stream)
            break;
        // A packet of another stream, such as sound, must be released before the next read reuses
        // m_packet, or its buffer would leak.
        av_packet_unref(m_packet);
    }
    // The chosen time travels in pts, and the decoder hands it back with the matching picture even
    // when pictures leave in another order than their packets.
    m_packet->pts = FileTime(*m_packet);
    m_packet->dts = AV_NOPTS_VALUE;
    const int sent = avcodec_send_packet(m_context, m_packet);
    // The decoder holds its own reference to what it accepted, so ours can go at once.
    av_packet_unref(m_packet);
    // A damaged packet ends this call without a picture, but the file stays open and the next call
    // continues with the following packet.
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        LogDecodeError(sent);
        return NLX_STATUS_NO_MORE_ITEMS;
    }
    return NLX_STATUS_OK;
}

// Receiving overwrites m_picture, so callers check m_held first. Needing more input and reaching
// the end are normal outcomes and are not logged; real errors are logged, yet all of them return
// NO_MORE_ITEMS.
NLX_Status NLX_VideoDecompressorFFMPEG::ReceivePicture() {
    const int result = avcodec_receive_frame(m_context, m_picture);
    if (result == 0) {
        m_held = true;
        ++m_pictures;
        return NLX_STATUS_OK;
    }
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
        LogDecodeError(result);
    return NLX_STATUS_NO_MORE_ITEMS;
}

NLX_Status NLX_VideoDecompressorFFMPEG::SendAndReceive(const uint8_t* data, size_t length,
                                                       int64_t time) {
    if (m_held)
        return NLX_STATUS_OK;  // kept from DetermineSize or a size change: its packet was sent
    if (m_input != nullptr) {
        // the next picture of the file, reading packets until one comes
        for (;;) {
            // Receiving comes before reading because the decoder may still have pictures from
            // earlier packets; another packet is read only when it has none.
            if (ReceivePicture() == NLX_STATUS_OK)
                return NLX_STATUS_OK;
            if (m_draining)
                return NLX_STATUS_VIDEO_READ_ERROR;  // the file's end
            NLX_Status status = ReadFilePacket();
            if (status != NLX_STATUS_OK)
                return status;
        }
    }
    // Without usable data the decoder is only asked for a picture it may still have. The upper
    // limit exists because a packet's size is an int.
    if (data == nullptr || length == 0 || length > INT32_MAX)
        return ReceivePicture();
    // The packet only borrows the caller's memory for the send. It has no buffer reference, so the
    // decoder copies the bytes, and the pointer is cleared afterwards so that m_packet never keeps
    // an address the caller may free.
    m_packet->data = const_cast<uint8_t*>(data);
    m_packet->size = static_cast<int>(length);
    m_packet->pts = time;
    m_packet->dts = AV_NOPTS_VALUE;
    int sent = avcodec_send_packet(m_context, m_packet);
    if (sent == AVERROR(EAGAIN)) {
        // its output is full: the picture waiting there first, then the packet
        const NLX_Status status = ReceivePicture();
        // The status already describes the picture just received, so an error from this second
        // send is only logged and does not hide that picture.
        sent = avcodec_send_packet(m_context, m_packet);
        m_packet->data = nullptr;
        m_packet->size = 0;
        if (sent < 0 && sent != AVERROR(EAGAIN))
            LogDecodeError(sent);
        return status;
    }
    m_packet->data = nullptr;
    m_packet->size = 0;
    // A rejected packet costs only its own picture; the codec stays open for the next one.
    if (sent < 0) {
        LogDecodeError(sent);
        return NLX_STATUS_NO_MORE_ITEMS;
    }
    return ReceivePicture();
}

// Decodes before locking the frame, so a call that yields no picture never touches the pixels. A
// picture is given up only after conversion was tried; if the lock fails or the sizes differ, it
// remains held for a later call.
NLX_Status NLX_VideoDecompressorFFMPEG::Decode(NLX_VideoFrame* output, const uint8_t* data,
                                               size_t length, int64_t time) {
    if (m_context == nullptr)
        return NLX_FAIL(NLX_STATUS_NO_MORE_ITEMS);
    if (output == nullptr)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    NLX_Status status = SendAndReceive(data, length, time);
    if (status != NLX_STATUS_OK) {
        // Zero times mark the frame as having received no picture. A read error or the end of the
        // file leaves them unchanged.
        if (status == NLX_STATUS_NO_MORE_ITEMS)
            output->SetTimes(0, 0);
        return status;
    }
    uint8_t* pixels = nullptr;
    NLX_VideoFormatInfo format;
    status = output->Lock(pixels, format);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Convert writes the picture's full size into the frame, so the sizes must match. When a
    // stream goes from 640 x 480 to 1280 x 720, the caller gets this status, can read the new size
    // from GetWidth and GetHeight, and calls again with a fitting frame.
    if (m_picture->width != format.width || m_picture->height != format.height) {
        NLX_LOG(NLX_LOG_INFO, L"VideoDecode - Video dimension change detected: %d x %d -> %d x %d",
                format.width, format.height, m_picture->width, m_picture->height);
        output->Unlock(pixels);
        return NLX_STATUS_VIDEO_DIMENSIONS_CHANGED;  // the picture stays held
    }
    // The first value is the running number of the picture since opening, starting at 1. The
    // caller's time is used only when the decoder returned none.
    output->SetTimes(static_cast<uint64_t>(m_pictures),
                     m_picture->pts == AV_NOPTS_VALUE ? time : m_picture->pts);
    output->SetPictureType(m_picture->pict_type);
    status = Convert(pixels, format);
    output->Unlock(pixels);
    // Released even when the conversion failed, so that a picture that cannot be converted is not
    // tried again on the next call.
    m_held = false;
    av_frame_unref(m_picture);
    return status;
}

// Changes the pixel layout, never the size. The caller holds the frame's lock and has checked that
// picture and frame have equal dimensions.
NLX_Status NLX_VideoDecompressorFFMPEG::Convert(uint8_t* pixels,
                                                const NLX_VideoFormatInfo& format) {
    const int destination = MapPixelFormat(format.pixelFormat);
    if (pixels == nullptr || destination < 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    AVPixelFormat source = static_cast<AVPixelFormat>(m_picture->format);
    AVPixelFormat target = static_cast<AVPixelFormat>(destination);
    // MPEG-4 pictures that do not state their range are treated as full range, 0 to 255. The
    // scaler then compresses them for a limited-range target, so a luma of 255 comes out near 235.
    if (m_picture->color_range == AVCOL_RANGE_UNSPECIFIED &&
        m_context->codec_id == AV_CODEC_ID_MPEG4 && source == AV_PIX_FMT_YUV420P)
        source = AV_PIX_FMT_YUVJ420P;
    // A picture marked full range keeps its range in a planar frame: a YUVJ420P source now equals
    // the target, and its planes are copied unchanged.
    if (m_picture->color_range == AVCOL_RANGE_JPEG && target == AV_PIX_FMT_YUV420P)
        target = AV_PIX_FMT_YUVJ420P;
    // The frame's planes: YV12 holds V before U, each at half the pitch.
    const int pitch = format.GetPitch();
    const int height = format.height;
    uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int pitches[4] = {pitch, 0, 0, 0};
    if (target == AV_PIX_FMT_YUV420P || target == AV_PIX_FMT_YUVJ420P) {
        // With pitch 640 and height 480, V starts at 640 * 480 = 307200 and U at 307200 + 320 *
        // 240 = 384000. FFmpeg expects U in entry 1 and V in entry 2, hence the crossed assignment
        // below.
        uint8_t* v = pixels + static_cast<size_t>(pitch) * height;
        uint8_t* u = v + static_cast<size_t>(pitch / 2) * (height / 2);
        planes[1] = u, planes[2] = v;
        pitches[1] = pitches[2] = pitch / 2;
    } else if (target == AV_PIX_FMT_NV12) {
        // NV12 has a single chroma plane with U and V interleaved, so it keeps the full pitch.
        planes[1] = pixels + static_cast<size_t>(pitch) * height;
        pitches[1] = pitch;
    }
    NLX_Status status = NLX_STATUS_OK;
    // Equal formats need no scaler, but the rows are still copied one by one because the two line
    // sizes may differ.
    if (source == target) {
        av_image_copy(planes, pitches, const_cast<const uint8_t**>(m_picture->data),
                      m_picture->linesize, source, m_picture->width, m_picture->height);
    } else {
        // The context is reused while sizes and formats stay the same. On a change FFmpeg frees
        // the old one, so the result must replace m_scaler even when it is null.
        m_scaler = sws_getCachedContext(m_scaler, m_picture->width, m_picture->height, source,
                                        m_picture->width, m_picture->height, target,
                                        SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        if (m_scaler == nullptr) {
            NLX_LOG(NLX_LOG_INFO, L"Failed to create format conversion context");
            status = NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        } else {
            sws_scale(m_scaler, m_picture->data, m_picture->linesize, 0, m_picture->height, planes,
                      pitches);
        }
    }
    return status;
}

// OK means only that no error occurred: when the decoder needs more input, the size may still be
// 0, so callers have to check it and come back with more data.
NLX_Status NLX_VideoDecompressorFFMPEG::DetermineSize(const uint8_t* data, size_t length) {
    if (m_context == nullptr)
        return NLX_FAIL(NLX_STATUS_VIDEO_READ_ERROR);
    if (!m_held) {
        const NLX_Status status = SendAndReceive(data, length, 0);
        // Having no picture yet is not a failure here, since the decoder may already have learned
        // the size from the headers.
        if (status == NLX_STATUS_VIDEO_READ_ERROR)
            return NLX_FAIL(status);
    }
    if (m_context->width > 0 && m_context->height > 0) {
        NLX_LOG(NLX_LOG_DEV, L"VideoDecode - Determined video frame size %d x %d", m_context->width,
                m_context->height);
        return NLX_STATUS_OK;
    }
    if (m_held) {
        NLX_LOG(NLX_LOG_DEV,
                L"VideoDecode - Unable to determine video frame size from full frame buffer");
        return NLX_FAIL(NLX_STATUS_VIDEO_READ_ERROR);
    }
    return NLX_STATUS_OK;  // size still unknown
}

// A held picture is the next one delivered: its size counts, not the codec's,
// which may already be that of a later sequence.
int32_t NLX_VideoDecompressorFFMPEG::GetWidth() const {
    if (m_held && m_picture->width > 0)
        return m_picture->width;
    return m_context ? m_context->width : 0;
}

int32_t NLX_VideoDecompressorFFMPEG::GetHeight() const {
    if (m_held && m_picture->height > 0)
        return m_picture->height;
    return m_context ? m_context->height : 0;
}

// FFmpeg uses a numerator of 0 for an unknown aspect, so both terms must be positive before the
// ratio counts.
bool NLX_VideoDecompressorFFMPEG::HasSampleAspect() const {
    return m_context && m_context->sample_aspect_ratio.num > 0 &&
           m_context->sample_aspect_ratio.den > 0;
}

// A size of 720 x 576 with sample aspect 16:15 gives 11520:8640, reduced to 4:3. Without a sample
// aspect the pixels count as square, so 1920 x 1080 gives 16:9. The outputs stay untouched when
// the result is false.
bool NLX_VideoDecompressorFFMPEG::GetDisplayAspect(int32_t& numerator, int32_t& denominator) const {
    if (m_context == nullptr || m_context->width <= 0 || m_context->height <= 0)
        return false;
    AVRational sample = HasSampleAspect() ? m_context->sample_aspect_ratio : AVRational{1, 1};
    AVRational display;
    // The products are formed in 64 bits, and av_reduce brings both terms down to at most 1 << 20,
    // so they fit the 32-bit outputs.
    av_reduce(&display.num, &display.den, int64_t{m_context->width} * sample.num,
              int64_t{m_context->height} * sample.den, 1 << 20);
    numerator = display.num;
    denominator = display.den;
    return true;
}

// Drops what the decoder has buffered together with a held picture. m_held must fall with the
// picture, or the next Decode would skip its packet and deliver an empty frame. The picture count
// runs on.
void NLX_VideoDecompressorFFMPEG::FlushBuffers() {
    if (m_context != nullptr)
        avcodec_flush_buffers(m_context);
    if (m_picture != nullptr)
        av_frame_unref(m_picture);
    m_held = false;
}

// ---- DXVA2 choice rules

NLX_Status NLX_Dxva2ChooseDecoderMode(bool hevc, std::span<const NLX_Dxva2Mode> offered,
                                      NLX_Dxva2Mode& chosen) {
    auto has = [&](NLX_Dxva2Mode m) {
        return std::find(offered.begin(), offered.end(), m) != offered.end();
    };
    if (hevc) {
        if (!has(NLX_Dxva2Mode::HEVC_Main))
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        chosen = NLX_Dxva2Mode::HEVC_Main;
        return NLX_STATUS_OK;
    }
    // The list is in order of preference, so F wins over E wherever they stand in the offered
    // table. On failure chosen is left as it was.
    for (NLX_Dxva2Mode m : {NLX_Dxva2Mode::H264_F, NLX_Dxva2Mode::H264_E}) {
        if (has(m)) {
            chosen = m;
            return NLX_STATUS_OK;
        }
    }
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

NLX_Status NLX_Dxva2ChooseRenderTarget(std::span<const uint32_t> formats, uint32_t& chosen) {
    // The outer loop runs over the wanted formats, not the offered ones, so the table {YV12, NV12}
    // still yields NV12.
    for (uint32_t wanted : {FourCc('N', 'V', '1', '2'), FourCc('Y', 'V', '1', '2')}) {
        if (std::find(formats.begin(), formats.end(), wanted) != formats.end()) {
            chosen = wanted;
            return NLX_STATUS_OK;
        }
    }
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

NLX_Status NLX_Dxva2ChooseConfiguration(std::span<const NLX_Dxva2Configuration> configurations,
                                        size_t& chosen) {
    if (configurations.empty())
        return NLX_FAIL(NLX_STATUS_NO_MORE_ITEMS);
    int32_t best = INT32_MIN;
    for (size_t i = 0; i < configurations.size(); ++i) {
        // Raw mode 1 without encryption scores 3, and so does raw mode 2 with encryption. The
        // strict comparison below lets the earlier entry win such a tie.
        const int32_t score =
            configurations[i].bitstreamRaw + 1 + (configurations[i].noEncryption ? 1 : 0);
        if (score > best) {
            best = score;
            chosen = i;
        }
    }
    return NLX_STATUS_OK;
}

void NLX_Dxva2SurfaceSize(bool hevc, int32_t width, int32_t height, int32_t& surfaceWidth,
                          int32_t& surfaceHeight) {
    // Adding align - 1 before the integer division rounds up: a height of 1080 becomes 1088 for
    // H.264 and 1152 for H.265, while a width of 1920 fits both already.
    const int32_t align = hevc ? 128 : 16;
    // One missing dimension replaces both. The default is rounded as well, so H.265 gets 1280 x
    // 768.
    if (width <= 0 || height <= 0)
        width = 1280, height = 720;
    surfaceWidth = (width + align - 1) / align * align;
    surfaceHeight = (height + align - 1) / align * align;
}

// One thread and no minimum give 3 surfaces, four threads give 5, and a minimum of 8 raises either
// to 8.
int32_t NLX_Dxva2SurfaceCount(int32_t threads, int32_t minimumSurfaces) {
    return std::max({3, threads + 1, minimumSurfaces});
}
