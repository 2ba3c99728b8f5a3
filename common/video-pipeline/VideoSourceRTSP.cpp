/*
 * Receives a live stream over RTSP and passes whole compressed pictures down the chain. Each reply
 * handler sends the next request, from OPTIONS through DESCRIBE and SETUP to PLAY, while the
 * source's thread steps the client in RunStep. The memory sink gathers received data into a frame
 * and sets m_watch, which ends the event loop so that RunStep can deliver the picture. Failures
 * are stored as a status code or a flag, and a later RunStep waits and reconnects. Shared state is
 * guarded by the component lock, while reports and frames go out after it is released.
 */
#include "video-pipeline/VideoSourceRTSP.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <numeric>

#include <sys/socket.h>

#include "comms/NetworkInterface.h"
#include "comms/Url.h"
#include "comms/User.h"
#include "core/Base64.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UserTexts.h"
#include "video-pipeline/NalParser.h"
#include "video/VideoStatistics.h"

namespace {

// Used when the caller gives a buffer size of 0.
constexpr uint32_t kDefaultBufferSize = 65536;
constexpr uint32_t kCacheIntervalMs = 5000;
// Silence of this length brings up the "no data" text, and it makes FrameStep announce the format
// again once pictures return.
constexpr uint32_t kNoDataTextMs = 4000;
constexpr uint32_t kLossTextMs = 5000;
constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};
constexpr uint8_t kJfifStart[6] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};

// The process-wide lock of the receiving-interface choice, held while a
// source connects and while a subsession binds its sockets.
NLX_Lock& ReceiveInterfaceLock() {
    // Built on first use, which C++ makes thread-safe for a local static.
    static NLX_Lock lock;
    return lock;
}

std::wstring Wide(const std::string& text) {
    std::wstring wide;
    NLX_Utf8ToWide(text, wide, NLX_CONVERT_REPLACE_SILENT);
    return wide;
}

std::string Narrow(const wchar_t* text) {
    std::string narrow;
    if (text != nullptr)
        NLX_WideToUtf8(text, narrow);
    return narrow;
}

// Base64 without the trailing zero bytes; empty when it does not decode.
std::string DecodeParameterSet(const std::string& text) {
    std::string bytes;
    if (NLX_Base64Decode(text, bytes) != NLX_STATUS_OK)
        return {};
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return bytes;
}

// Writes the set behind a four-byte start code. An empty or undecodable set adds nothing, so no
// lone start code reaches the decoder.
void AppendParameterSet(const std::string& text, std::vector<uint8_t>& bytes) {
    const std::string set = DecodeParameterSet(text);
    if (set.empty())
        return;
    bytes.insert(bytes.end(), kStartCode, kStartCode + 4);
    bytes.insert(bytes.end(), set.begin(), set.end());
}

// Hexadecimal digits in pairs; stops at the first that is not one.
void AppendHex(const std::string& text, std::vector<uint8_t>& bytes) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // A single last digit is ignored, and a bad pair ends the loop with the earlier bytes kept:
    // "0001zz" gives 00 01.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
}

// The comparison is case-sensitive. SetUpSubsession refuses a codec that ends up as
// NLX_SAMPLE_NONE.
int32_t SampleTypeOf(const std::string& codec) {
    if (codec == "MP4V-ES")
        return NLX_SAMPLE_MPEG4;
    if (codec == "H264")
        return NLX_SAMPLE_H264;
    if (codec == "H265")
        return NLX_SAMPLE_H265;
    if (codec == "JPEG")
        return NLX_SAMPLE_MJPEG;
    return NLX_SAMPLE_NONE;
}

uint32_t Average(const std::vector<uint32_t>& ring) {
    if (ring.empty())
        return 0;
    // Summed in 64 bits, since a full ring of 32-bit values could overflow.
    const uint64_t sum = std::accumulate(ring.begin(), ring.end(), uint64_t{0});
    return static_cast<uint32_t>(sum / ring.size());
}

// Appends until the ring holds size values, then overwrites the oldest. With size 3, the fourth
// value replaces slot 0 and the fifth slot 1.
void Push(std::vector<uint32_t>& ring, size_t& at, size_t size, uint32_t value) {
    if (ring.size() < size) {
        ring.push_back(value);
    } else {
        ring[at] = value;
        at = (at + 1) % size;
    }
}

}  // namespace

// Returns 0 when the data is too short or the type unknown. For H.264 and H.265 the first slice
// decides, so parameter sets ahead of it are skipped; data without a slice counts as
// NLX_PICTURE_OTHER.
int32_t NLX_DetectPictureType(int32_t sampleType, const uint8_t* data, size_t length) {
    switch (sampleType) {
        case NLX_SAMPLE_H264:
        case NLX_SAMPLE_H265: {
            if (length < 5)
                return 0;
            NLX_NalParserH264 h264;
            NLX_NalParserH265 h265;
            NLX_NalParser& parser =
                sampleType == NLX_SAMPLE_H264 ? static_cast<NLX_NalParser&>(h264) : h265;
            parser.Init(data, length);
            while (parser.Next() == NLX_STATUS_OK)
                if (parser.IsSlice())
                    return parser.IsKeySlice() ? NLX_PICTURE_KEY : NLX_PICTURE_OTHER;
            return NLX_PICTURE_OTHER;
        }
        case NLX_SAMPLE_MJPEG:
            // Each JPEG picture decodes on its own.
            return NLX_PICTURE_KEY;
        case NLX_SAMPLE_MPEG4:
            if (length < 4)
                return 0;
            // Only the start of the buffer is examined: 00 00 01 B0 makes a key picture, 00 00 01
            // B6 does not.
            return data[3] == 0xB0 && data[2] == 1 ? NLX_PICTURE_KEY : NLX_PICTURE_OTHER;
        default:
            return 0;
    }
}

// Builds the decoder's configuration from the session description. A missing attribute counts as
// empty, and a type without a branch here, such as MJPEG, leaves bytes empty.
void NLX_RtspConfiguration(int32_t sampleType, const NLX_RtspSubsession& subsession,
                           std::vector<uint8_t>& bytes) {
    bytes.clear();
    auto attribute = [&](const char* name) {
        const std::string* value = subsession.GetAttribute(name);
        return value ? *value : std::string();
    };
    if (sampleType == NLX_SAMPLE_H264) {
        const std::string sets = attribute("sprop-parameter-sets");
        const size_t comma = sets.find(',');
        // "A,B" gives a start code and A, then a start code and B. Without a comma the whole text
        // is the first set and the second is empty.
        AppendParameterSet(sets.substr(0, comma), bytes);
        AppendParameterSet(comma == std::string::npos ? std::string() : sets.substr(comma + 1),
                           bytes);
    } else if (sampleType == NLX_SAMPLE_H265) {
        for (const char* name : {"sprop-vps", "sprop-sps", "sprop-pps"})
            AppendParameterSet(attribute(name), bytes);
    } else if (sampleType == NLX_SAMPLE_MPEG4) {
        AppendHex(attribute("config"), bytes);
    }
}

// ---- the memory sink

NLX_MemorySink::NLX_MemorySink(NLX_VideoSourceRTSP& source, NLX_RtspSubsession& subsession,
                               int32_t sampleType)
    : m_source(source),
      m_subsession(subsession),
      m_sampleType(sampleType),
      m_prefix(sampleType == NLX_SAMPLE_H264 || sampleType == NLX_SAMPLE_H265 ? 4 : 0) {}

NLX_MemorySink::~NLX_MemorySink() {
    Flush();
}

// Gives up the half-filled frame. It must be unlocked before the release, as this reference may be
// the last.
void NLX_MemorySink::ReleaseFilling() {
    if (m_filling == nullptr)
        return;
    if (m_fillData != nullptr)
        m_filling->Unlock(m_fillData);
    m_filling->Release();
    m_filling = nullptr;
    m_fillData = nullptr;
    m_fillCapacity = m_fillUsed = 0;
}

void NLX_MemorySink::Flush() {
    ReleaseFilling();
    if (m_ready != nullptr)
        m_ready->Release();
    m_ready = nullptr;
}

// Hands the sink's reference to the caller, who must release the frame.
NLX_VideoFrame* NLX_MemorySink::TakeReadyFrame() {
    NLX_VideoFrame* frame = m_ready;
    m_ready = nullptr;
    return frame;
}

// Makes sure that a locked frame is there to be filled. SETUP and a resume call it before PLAY is
// sent, and GetBuffer calls it for each read, so a new frame is fetched once the previous one is
// complete or dropped.
bool NLX_MemorySink::ContinuePlaying() {
    if (m_subsession.GetRtpSource() == nullptr)
        return false;
    // Set before the allocation: if no frame is free now, the next GetBuffer still passes its test
    // and tries again.
    m_playing = true;
    if (m_filling != nullptr)
        return true;
    NLX_VideoFrameAllocator* allocator = m_source.GetFrameAllocator();
    if (allocator == nullptr) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return false;
    }
    const NLX_VideoFormatInfo info = m_source.GetOutputFormat().info;
    NLX_VideoFrame* frame = nullptr;
    // The wait is 0 because this runs on the thread that steps the client, and waiting here would
    // hold up reception.
    NLX_Status status = allocator->AllocateFrame(0, info, false, frame);
    if (status != NLX_STATUS_OK || frame == nullptr) {
        if (frame != nullptr)
            frame->Release();
        NLX_TRACE(status != NLX_STATUS_OK ? status : NLX_STATUS_MALLOC_FAILED);
        return false;
    }
    NLX_VideoFormatInfo locked;
    uint8_t* data = nullptr;
    status = frame->Lock(data, locked);
    if (status != NLX_STATUS_OK || data == nullptr) {
        frame->Release();
        NLX_TRACE(status != NLX_STATUS_OK ? status : NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return false;
    }
    m_filling = frame;
    m_fillData = data;
    m_fillCapacity = static_cast<uint32_t>(std::max(info.bufferSize, 0));
    m_fillUsed = 0;
    // Only logged here; GetBuffer then finds no room and returns null.
    if (m_prefix > m_fillCapacity) {
        NLX_LOG(NLX_LOG_INFO, L"MemSink - Not enough space for sample buffer: %u", m_fillCapacity);
        NLX_TRACE(NLX_STATUS_INTERNAL_ERROR);
    }
    return true;
}

// Leaves room for the start code, which OnRead writes afterwards. With 65536 bytes, 1000 used and
// a prefix of 4, the receiver gets 64532 bytes from offset 1004.
uint8_t* NLX_MemorySink::GetBuffer(size_t& capacity) {
    capacity = 0;
    if (!m_playing || !ContinuePlaying() || m_fillUsed + m_prefix > m_fillCapacity)
        return nullptr;
    capacity = m_fillCapacity - m_fillUsed - m_prefix;
    return m_fillData + m_fillUsed + m_prefix;
}

// Doubles the buffer, or takes twice the truncated amount if that is more: from 65536, a loss of
// 1000 bytes leads to 131072 and a loss of 100000 to 200000, each limited by
// NLX_RTSP_MAX_FRAME_BUFFER.
void NLX_MemorySink::GrowBuffer(size_t truncated) {
    NLX_VideoFormatInfo& info = m_source.GetOutputFormat().info;
    const uint32_t old = static_cast<uint32_t>(info.bufferSize);
    if (old >= NLX_RTSP_MAX_FRAME_BUFFER) {
        // A picture beyond the largest buffer cannot be received: the source
        // reconnects rather than grow without limit.
        m_overflowed = true;
        return;
    }
    // Computed in 64 bits so that the doubling cannot wrap before the limit is applied.
    const uint64_t wanted = std::max<uint64_t>(2ull * old, 2ull * truncated);
    const uint32_t size =
        static_cast<uint32_t>(std::min<uint64_t>(wanted, NLX_RTSP_MAX_FRAME_BUFFER));
    NLX_LOG(NLX_LOG_DEV, L"RTSP - Truncated %u bytes; buffer size changed from %u to %u",
            static_cast<uint32_t>(truncated), old, size);
    // Takes effect with the next frame, for which ContinuePlaying copies this format.
    info.SetCompressed(m_sampleType, static_cast<int32_t>(size));
    m_source.RaiseReceiveBuffer(size);
}

// Called when the receiver has written to the address from GetBuffer. One picture may take several
// reads: each adds its start code and data behind the previous ones, until the marker ends the
// picture.
void NLX_MemorySink::OnRead(size_t bytes, size_t truncated, int64_t presentationUs, bool marker) {
    if (!m_playing || m_filling == nullptr)
        return;
    if (m_prefix > 0 && m_fillUsed + m_prefix <= m_fillCapacity)
        std::memcpy(m_fillData + m_fillUsed, kStartCode, m_prefix);
    // Presentation times are taken over only once RTCP has tied them to the sender's clock; until
    // then the last value stays.
    if (m_subsession.GetRtpSource() != nullptr &&
        m_subsession.GetRtpSource()->HasBeenSynchronizedUsingRtcp())
        m_presentationUs = presentationUs;
    if (truncated > 0) {
        NLX_LOG(NLX_LOG_ERROR, L"MemSink - Truncated %u bytes", static_cast<uint32_t>(truncated));
        NLX_LOG(NLX_LOG_ERROR, L"MemSink - Frame too small to fit additional data: %u / %u",
                m_fillCapacity, static_cast<uint32_t>(m_fillUsed + m_prefix + bytes + truncated));
        // The picture is incomplete: it is never delivered, and the next
        // buffer is larger.
        ReleaseFilling();
        GrowBuffer(truncated);
        UpdateStatistics();
        return;
    }
    m_fillUsed += m_prefix + static_cast<uint32_t>(bytes);
    if (marker)
        CompletePicture();
    UpdateStatistics();
}

// Turns the filling frame into the ready one. The type is detected first, because the data pointer
// is valid only while the frame is locked.
void NLX_MemorySink::CompletePicture() {
    uint8_t* data = m_fillData;
    const uint32_t length = m_fillUsed;
    // The header kept from the RTP extension replaces the start of the picture; the length test
    // ensures that its 20 bytes fit.
    if (m_sampleType == NLX_SAMPLE_MJPEG && !m_jpegHeader.empty() && length > 19 &&
        std::memcmp(data, kJfifStart, sizeof kJfifStart) == 0)
        std::memcpy(data, m_jpegHeader.data(), std::min<size_t>(m_jpegHeader.size(), length));
    m_filling->SetPictureType(NLX_DetectPictureType(m_sampleType, data, length));
    m_filling->UnlockWithData(m_fillData, length, m_presentationUs);
    // A picture that nobody has taken yet is dropped in favour of the newer one.
    if (m_ready != nullptr)
        m_ready->Release();
    m_ready = m_filling;
    m_filling = nullptr;
    m_fillData = nullptr;
    m_fillCapacity = m_fillUsed = 0;
    // Ends the event loop, so that RunStep can fetch the picture.
    m_source.m_watch = 1;
}

void NLX_MemorySink::UpdateStatistics() {
    const uint64_t now = NLX_ClockMicroseconds();
    Push(m_sizes, m_sizeAt, kRing, m_ready ? m_ready->GetDataLength() : 0);
    // The first read has no predecessor to measure an interval from.
    if (m_haveArrival)
        Push(m_intervals, m_intervalAt, kRing, static_cast<uint32_t>(now - m_lastArrivalUs));
    m_lastArrivalUs = now;
    m_haveArrival = true;
    m_ringsChanged = true;
    if (m_reportTimer.ElapsedMs() < 1000)
        return;
    m_reportTimer.Restart();
    if (m_ringsChanged) {
        m_averageSize = Average(m_sizes);
        m_averageInterval = Average(m_intervals);
        m_ringsChanged = false;
    }
    int64_t lost = 0;
    // Without valid receiver statistics the loss counts as 0, and FrameStep shows no warning.
    m_lossPercent = 0;
    if (const NLX_RtpReceiver* receiver = m_subsession.GetRtpSource();
        receiver != nullptr && receiver->GetStats().valid) {
        const NLX_RtpReceptionStats& stats = receiver->GetStats();
        // Both ends count: sequence numbers 1000 to 1099 mean 100 packets.
        const uint32_t expectedTotal =
            stats.highestExtendedSequence - stats.baseExtendedSequence + 1;
        // Loss is measured since the previous report, not since the start. If 200 packets were due
        // in that time and 190 came, the loss is 5 percent or 10 packets. It falls below zero when
        // more arrived than the numbers advanced.
        const int64_t expected = int64_t{expectedTotal} - (m_havePrior ? m_priorExpected : 0);
        const int64_t received =
            static_cast<int64_t>(stats.packetsReceived - (m_havePrior ? m_priorReceived : 0));
        m_priorExpected = expectedTotal;
        m_priorReceived = stats.packetsReceived;
        m_havePrior = true;
        if (expected != 0)
            m_lossPercent = 100.0 - 100.0 * static_cast<double>(received) / expected;
        lost = expected - received;
    }
    // Bytes times 8000 over microseconds gives kilobits per second: 5000 bytes every 40000
    // microseconds are 1000 Kbits/sec.
    if (m_averageInterval != 0)
        NLX_LOG(NLX_LOG_DEV,
                L"VideoSource - %d Bytes/%dus (%.2f Kbits/sec); Lost %.2f percent/%lld packets",
                static_cast<int32_t>(m_averageSize), static_cast<int32_t>(m_averageInterval),
                m_averageSize * 8000.0 / m_averageInterval, m_lossPercent,
                static_cast<long long>(lost));
}

// Static because the receiver takes a plain function; client is the sink that was registered with
// it. The kept header is two fixed bytes and 18 from the extension, 20 in all. An extension that
// does not match clears the header of an earlier one.
void NLX_MemorySink::OnRtpHeaderExtension(void* client, uint16_t profile, size_t length,
                                          const uint8_t* data) {
    auto* sink = static_cast<NLX_MemorySink*>(client);
    sink->m_jpegHeader.clear();
    if (sink->m_sampleType == NLX_SAMPLE_MJPEG && profile == 0xFFD8 && length >= 20) {
        sink->m_jpegHeader = {0xFF, 0xD8};
        sink->m_jpegHeader.insert(sink->m_jpegHeader.end(), data, data + 18);
    }
}

// ---- the source

void NLX_VideoSourceRTSP::Reports::Send(NLX_VideoComponent& component) {
    // The callers leave their locked block before this call, so a listener that calls back or
    // takes locks of its own does not run under the source's lock.
    if (connected.has_value())
        component.ReportConnected(*connected);
    for (NLX_Status status : errors) component.ReportError(status);
}

NLX_VideoSourceRTSP::NLX_VideoSourceRTSP(void* owner) : NLX_VideoSource(owner) {}

// The thread is joined before the lock is taken: RunStep needs the same lock, and joining while
// holding it could wait forever.
NLX_VideoSourceRTSP::~NLX_VideoSourceRTSP() {
    RequestThreadStop();
    JoinThread();
    NLX_LockObject hold(GetLock());
    Disconnect(false);
    ReleaseSession();
    NLX_SecureClearString(m_password);
}

NLX_Status NLX_VideoSourceRTSP::Start(const NLX_LiveVideoTarget& target,
                                      uint32_t receiveBufferBytes, uint32_t connectTimeoutSeconds,
                                      bool streamOverTcp, int32_t option) {
    const std::wstring url = NLX_Format(L"rtsp://%S:%d%S", target.host, target.port, target.path);
    SetLocalAddress(target.localAddress);
    // Empty credentials are passed as null, and option 1 marks the password as a digest.
    return Open(url, target.user.empty() ? nullptr : target.user.c_str(),
                target.password.empty() ? nullptr : target.password.c_str(), receiveBufferBytes,
                connectTimeoutSeconds, streamOverTcp, option == 1);
}

NLX_Status NLX_VideoSourceRTSP::Open(const std::wstring& url, const wchar_t* user,
                                     const wchar_t* password, uint32_t bufferSize,
                                     uint32_t timeoutSeconds, bool streamOverTcp,
                                     bool passwordIsDigest) {
    NLX_LockObject hold(GetLock());
    m_byeReceived = false;
    // A connection the owner asks for is not one of the source's own
    // retries: its loss is reported again.
    m_reconnecting = false;
    std::string newPassword = Narrow(password);
    NLX_SecureClearString(m_password);
    m_password = std::move(newPassword);
    m_user = Narrow(user);
    m_bufferSize = bufferSize;
    m_timeout = timeoutSeconds;
    m_overTcp = streamOverTcp;
    m_passwordIsDigest = passwordIsDigest;

    // User info is stripped before the URL is stored and logged; credentials reach the client
    // separately in Reopen.
    NLX_Url parsed(url);
    parsed.StripUserInfo();
    m_url = parsed.GetText();
    NLX_LOG(NLX_LOG_INFO, L"RTSP - Connecting to RTSP video stream at URL '%S'", m_url);
    return Reopen();
}

// Creates a client and sends OPTIONS. Success means that the request is on its way, not that the
// server answered; the reply comes to OnOptionsResponse once the thread steps the client.
NLX_Status NLX_VideoSourceRTSP::Reopen() {
    // A source without an allocator makes its own and keeps it for later connections.
    if (GetFrameAllocator() == nullptr) {
        NLX_Status status = CreateFrameAllocator(m_ownAllocator);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        m_ownAllocator->SetSurfaceMode(true);
        SetFrameAllocator(m_ownAllocator.get());
    }
    std::string ascii;
    NLX_WideToUtf8(m_url.c_str(), ascii);
    std::unique_ptr<NLX_RtspClient> client(new (std::nothrow) NLX_RtspClient(ascii));
    if (!client || client->Create() != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // Credentials are set only when both parts are present.
    if (!m_user.empty() && !m_password.empty())
        client->SetCredentials(m_user, m_password, m_passwordIsDigest);
    client->SetInterfaceIndex(m_localAddress.GetInterfaceIndex());
    m_client = std::move(client);
    // The no-data limit counts from each new connection.
    m_dataTimer.Restart();
    {
        NLX_LockObject interfaceHold(ReceiveInterfaceLock());
        m_client->SendOptions(
            [this](int code, std::string text) { OnOptionsResponse(code, text); });
    }
    m_connectTimer.Restart();
    return NLX_STATUS_OK;
}

// Drops the connection without telling the server. The wake task is cancelled while the client
// still exists, and the sinks go after the session, whose receiver writes into them.
void NLX_VideoSourceRTSP::ReleaseSession() {
    if (m_client) {
        if (m_wakeTask != 0)
            m_client->UnscheduleDelayedTask(m_wakeTask);
        m_client->CloseSession();
    }
    m_client.reset();
    m_video = nullptr;
    m_sink.reset();
    m_closedSink.reset();
    m_wakeTask = 0;
    m_sessionTimeout = 0;
    m_watch = 0;
    // Nothing is left to tear down; callers ask for a TEARDOWN only while this is 0.
    m_teardownDone = 1;
}

// Stops playing and, on request, waits for the TEARDOWN reply. The client stays, but with m_video
// null, and RunStep takes a session in that state as closed and reconnects. The wait steps the
// client itself, so it belongs on the source's thread or after that thread has ended.
void NLX_VideoSourceRTSP::Disconnect(bool sendTeardown) {
    if (m_sink) {
        NLX_LOG(NLX_LOG_INFO, L"RTSP - Disconnecting from RTSP video stream");
        m_sink->StopPlaying();
    }
    if (m_client && HasSession() && m_video != nullptr) {
        if (sendTeardown) {
            NLX_LOG(NLX_LOG_DEV, L"RTSP - Sending TEARDOWN");
            m_teardownDone = 0;
            m_client->SendTeardown(
                [this](int code, std::string text) { OnTeardownResponse(code, text); });
            // The wait ends half a second before the timeout: 5 seconds give 4500 ms. A timeout of
            // 0 gives a limit of 0.
            const uint32_t limit = m_timeout * 1000 > 500 ? m_timeout * 1000 - 500 : 0;
            NLX_TickTimer waited;
            while (m_teardownDone == 0) {
                const uint32_t elapsed = waited.ElapsedMs();
                if (elapsed > limit) {
                    NLX_LOG(NLX_LOG_ERROR,
                            L"RTSP - Timeout waiting for response to TEARDOWN command");
                    break;
                }
                // Steps last at most 250 ms. The added 1 keeps the last step above zero when the
                // limit is just reached.
                m_client->SingleStep(std::min<uint32_t>(250, limit - elapsed + 1));
            }
        } else {
            m_teardownDone = 1;
        }
        m_video = nullptr;
    }
    // The subsession's depacketiser writes into the sink until the session
    // goes: the sink is kept until then.
    if (m_sink)
        m_closedSink = std::move(m_sink);
}

NLX_Status NLX_VideoSourceRTSP::Shutdown() {
    NLX_VideoComponent::Shutdown();
    NLX_LockObject hold(GetLock());
    // After a BYE the server has already ended the stream, so no TEARDOWN is sent.
    Disconnect(!m_byeReceived && m_teardownDone == 0);
    ReleaseSession();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSourceRTSP::OnThreadStart() {
    NLX_Status status = NLX_STATUS_OK;
    {
        NLX_LockObject hold(GetLock());
        // A stop releases the client, so the next start connects again here; a client made by Open
        // is used as it is.
        if (!m_client) {
            status = Reopen();
            if (status != NLX_STATUS_OK)
                NLX_TRACE(status);
        }
    }
    NLX_VideoComponent::OnThreadStart();
    return status;
}

NLX_Status NLX_VideoSourceRTSP::EndStateChange(int32_t request) {
    // A run request stays in "starting" until the PLAY reply.
    if (request == NLX_VIDEO_REQUEST_RUN)
        return NLX_STATUS_OK;
    return NLX_TRACED(NLX_VideoComponent::EndStateChange(request));
}

NLX_Status NLX_VideoSourceRTSP::Flush() {
    NLX_LockObject hold(GetLock());
    if (m_sink)
        m_sink->Flush();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSourceRTSP::OnStateChange(int32_t newState) {
    switch (newState) {
        case NLX_VIDEO_STATE_STOPPING: {
            const int32_t previous = GetState();
            // The stop is requested before the lock is taken: the thread may be sleeping inside
            // RunStep with the lock held, and the request ends that sleep.
            RequestThreadStop();
            NLX_LockObject hold(GetLock());
            if (previous != NLX_VIDEO_STATE_STOPPING) {
                NLX_LOG(NLX_LOG_DEV, L"VideoSource - Stopping RTSP video source");
                // The flag and the empty task together bring the event loop back even when no data
                // arrives.
                m_watch = 1;
                if (m_client)
                    m_wakeTask = m_client->ScheduleDelayedTask(0, [] {});
            }
            return NLX_STATUS_OK;
        }
        case NLX_VIDEO_STATE_STOPPED: {
            // Joined without the lock, which the thread may need for its last step.
            RequestThreadStop();
            JoinThread();
            // The text of an earlier failure is left standing, as it says more than this one.
            if (!m_statusReported)
                ShowStatus(L"Live video stopped", false, 0);
            ForgetStatusElement();
            NLX_LockObject hold(GetLock());
            DrainQueue();
            Disconnect(!m_byeReceived && m_teardownDone == 0);
            ReleaseSession();
            SetStatusCode(NLX_STATUS_OK);
            return NLX_STATUS_OK;
        }
        case NLX_VIDEO_STATE_STARTING: {
            m_statusReported = false;
            ShowStatus(L"Live video starting; connecting to RTSP server", false, 0);
            NLX_Status status = StartThread(L"RTSP Source");
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            NLX_LockObject hold(GetLock());
            m_connectTimer.Restart();
            // A session kept from a pause plays again. The request goes out
            // from the source's thread, which alone steps the client.
            if (m_sink && m_client)
                m_client->ScheduleDelayedTask(0, [this] { ResumePlaying(); });
            return NLX_STATUS_OK;
        }
        case NLX_VIDEO_STATE_RUNNING:
            return WaitThreadStarted();
        default:
            return NLX_STATUS_OK;
    }
}

// Records a failure while the caller holds the lock. The status code is what ConnectingStep looks
// at to start a retry. The lost connection is reported only outside the source's own retries, but
// the error is queued each time.
void NLX_VideoSourceRTSP::Failed(NLX_Status outcome, bool reportLoss, Reports& reports) {
    SetStatusCode(outcome);
    if (!m_reconnecting && reportLoss) {
        m_statusReported = true;
        reports.connected = false;
    }
    reports.errors.push_back(outcome);
}

void NLX_VideoSourceRTSP::OnOptionsResponse(int code, const std::string& text) {
    Reports reports;
    {
        NLX_LockObject hold(GetLock());
        if (code == 0) {
            NLX_LOG(NLX_LOG_DEV, L"RTSP - RTSP server OPTIONS command response: %S", Wide(text));
            m_client->SendDescribe([this](int c, std::string t) { OnDescribeResponse(c, t); });
            return;
        }
        // Failures at the socket come as negated errno values: on Linux, -111 becomes 111,
        // ECONNREFUSED.
        const int32_t number = -code;
        std::wstring shown;
        if (number == ECONNREFUSED || number == ENOTCONN)
            shown = NLX_Format(
                L"RTSP - Server not found during OPTIONS (%d)\nThe RTSP port may be blocked by a "
                L"firewall",
                number);
        else
            shown = NLX_Format(L"RTSP - Server error during OPTIONS (%d)", number);
        ShowStatus(shown, true, 0);
        m_statusReported = true;
        std::wstring system;
        NLX_GetWindowsErrorText(number, system);
        NLX_LOG(NLX_LOG_ERROR, L"RTSP - RTSP server OPTIONS command failed: %d (%S)", code, system);
        Failed(NLX_STATUS_VIDEO_NOT_AVAILABLE, true, reports);
    }
    reports.Send(*this);
}

// A good description leads straight on to SETUP inside SetUpSubsession. On failure the session is
// closed, so that RunStep goes to ConnectingStep, which waits and retries. A 404 queues its error
// without reporting a lost connection.
void NLX_VideoSourceRTSP::OnDescribeResponse(int code, const std::string& text) {
    Reports reports;
    {
        NLX_LockObject hold(GetLock());
        std::wstring shown;
        NLX_Status outcome = NLX_STATUS_OK;
        if (code != 0) {
            if (code == 404)
                shown = NLX_Format(
                    L"RTSP - Video stream not found during DESCRIBE: %d\nThe selected video "
                    L"encoder may be disabled",
                    code);
            else
                shown = NLX_Format(L"RTSP - Received RTSP server error during DESCRIBE: %d", code);
            NLX_LOG(NLX_LOG_ERROR, L"RTSP - RTSP server DESCRIBE command failed: %d", code);
            outcome = NLX_STATUS_VIDEO_NOT_AVAILABLE;
        } else {
            NLX_LOG(NLX_LOG_DEV, L"RTSP - RTSP server DESCRIBE command response: %S", Wide(text));
            outcome = SetUpSubsession(text, shown);
        }
        if (outcome == NLX_STATUS_OK) {
            // The decoder learns the compressed format with its configuration.
            PropagateFormat(this);
            return;
        }
        // A session set up half way is closed, so that the next step retries.
        if (HasSession()) {
            // m_video points into the session and is cleared before the session goes; the sink
            // must outlive the session, which may still write to it.
            m_video = nullptr;
            m_client->CloseSession();
            m_sink.reset();
        }
        if (!shown.empty())
            ShowStatus(shown, true, 0);
        Failed(outcome, code != 404, reports);
    }
    reports.Send(*this);
}

// An explicit IPv4 address wins. Otherwise the interface that matches the server is looked up,
// provided the URL holds a literal IPv4 address. In the other cases address stays unset, and no
// particular interface is asked for.
void NLX_VideoSourceRTSP::ChooseReceiveAddress(NLX_Address& address) {
    if (m_localAddress.GetType() == NLX_ADDRESS_IPV4 && m_localAddress.GetIpv4() != 0) {
        NLX_LOG(NLX_LOG_DEV, L"RTSP - Using explicit bind address for receive interface: '%S'",
                m_localAddress.GetText());
        address.SetIpv4(m_localAddress.GetIpv4());
        return;
    }
    NLX_Address host;
    if (host.ParseQuiet(NLX_Url(m_url).GetHost()) != NLX_STATUS_OK ||
        host.GetType() != NLX_ADDRESS_IPV4)
        return;
    NLX_NetworkInterfaceList interfaces;
    if (interfaces.Load() != NLX_STATUS_OK)
        return;
    const NLX_NetworkInterfaceAddress found = interfaces.FindAddressFor(host);
    if (found.IsEmpty())
        return;
    NLX_LOG(NLX_LOG_DEV, L"RTSP - Using receive interface address '%S'", found.addressText);
    address = found.ToAddress();
}

// Creates the session, picks its video part and gets as far as sending SETUP. On failure text may
// hold a message for the window; it stays empty where there is nothing specific to say.
NLX_Status NLX_VideoSourceRTSP::SetUpSubsession(const std::string& description,
                                                std::wstring& text) {
    if (m_client->CreateSession(description) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    m_video = nullptr;
    for (const auto& subsession : m_client->GetSession()->GetSubsessions()) {
        if (subsession->GetMediumName().empty())
            continue;
        // The first video subsession is used; further ones are logged and ignored, like audio.
        if (m_video == nullptr && subsession->GetMediumName() == "video")
            m_video = subsession.get();
        else
            NLX_LOG(NLX_LOG_DEV, L"RTSP - Ignoring subsession with type '%S/%S'",
                    Wide(subsession->GetMediumName()), Wide(subsession->GetCodecName()));
    }
    if (m_video == nullptr) {
        m_client->CloseSession();
        return NLX_FAIL(NLX_STATUS_VIDEO_NOT_AVAILABLE);
    }
    const std::wstring codec = Wide(m_video->GetCodecName());
    const int32_t sampleType = SampleTypeOf(m_video->GetCodecName());
    if (sampleType == NLX_SAMPLE_NONE) {
        m_video = nullptr;
        m_client->CloseSession();
        text = L"RTSP unsupported video data payload format: " + codec;
        NLX_LOG(NLX_LOG_ERROR, L"VideoSource - Unsupported video data payload format: %S", codec);
        return NLX_STATUS_VIDEO_INVALID_FORMAT;
    }
    NLX_LOG(NLX_LOG_DEV, L"RTSP - Video data payload format: %S", codec);

    // The output format is completed before the sink starts, because the sink sizes its frames by
    // it.
    NLX_VideoComponentFormat& format = GetOutputFormat();
    std::vector<uint8_t> configuration;
    NLX_RtspConfiguration(sampleType, *m_video, configuration);
    format.configuration.Clear();
    if (!configuration.empty())
        format.configuration.Append(configuration.data(),
                                    static_cast<uint32_t>(configuration.size()));
    const uint32_t bufferSize =
        std::min(m_bufferSize == 0 ? kDefaultBufferSize : m_bufferSize, NLX_RTSP_MAX_FRAME_BUFFER);
    format.info.SetCompressed(sampleType, static_cast<int32_t>(bufferSize));
    format.bitRate = static_cast<int32_t>(m_video->GetBandwidth());

    m_sink.reset(new (std::nothrow) NLX_MemorySink(*this, *m_video, sampleType));
    if (!m_sink)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);

    NLX_Status status;
    {
        // Held from the choice of the interface until the sockets are bound, so that another
        // source cannot change the process-wide choice in between.
        NLX_LockObject interfaceHold(ReceiveInterfaceLock());
        NLX_Address receive;
        ChooseReceiveAddress(receive);
        NLX_Address endpoint;
        const std::string& connection = m_video->GetConnectionEndpointName();
        // The port in the description is binding only for multicast, where the whole group shares
        // it. For unicast it is set to 0.
        if (m_video->GetClientPort() != 0 &&
            (connection.empty() || endpoint.ParseQuiet(Wide(connection)) != NLX_STATUS_OK ||
             !endpoint.IsMulticast())) {
            NLX_LOG(NLX_LOG_INFO,
                    L"RTSP - Ignoring server specified port %d to avoid conflict with static "
                    L"unicast stream",
                    static_cast<int32_t>(m_video->GetClientPort()));
            m_video->SetClientPort(0);
        }
        status = m_video->Initiate(receive.IsSet() ? &receive : nullptr);
    }
    if (status != NLX_STATUS_OK || m_video->SetSink(*m_sink) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_VIDEO_NOT_AVAILABLE);
    // The hook gets the raw sink pointer, so the sink has to live as long as the session's
    // receiver.
    m_video->GetRtpSource()->SetExtensionHook(&NLX_MemorySink::OnRtpHeaderExtension, m_sink.get());
    RaiseReceiveBuffer(bufferSize);

    if (m_client->SendSetup(*m_video, m_overTcp, [this](int c, std::string t) {
            OnSetupResponse(c, t);
        }) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_VIDEO_NOT_AVAILABLE);
    m_video->GetRtpSource()->SetByeHandler([this] { OnBye(); });
    return NLX_STATUS_OK;
}

// Raises the socket's buffer and does not lower it. Called at set-up and again by GrowBuffer,
// since larger pictures arrive in larger bursts.
void NLX_VideoSourceRTSP::RaiseReceiveBuffer(uint32_t wanted) {
    if (!m_client || m_video == nullptr)
        return;
    // Interleaved, the stream comes on the RTSP connection.
    const int handle = m_overTcp ? m_client->GetSocketHandle() : m_video->GetRtpSocketHandle();
    if (handle < 0)
        return;
    const uint32_t old = NLX_GetSocketReceiveBufferSize(handle);
    if (old >= wanted)
        return;
    NLX_RaiseSocketReceiveBufferSize(handle, wanted);
    // The size is read back for the log, because the system may grant another one than was asked
    // for.
    NLX_LOG(NLX_LOG_DEV, L"RTSP - Receive buffer for 0x%08X set from %d to %d/%d",
            static_cast<uint32_t>(handle), static_cast<int32_t>(old),
            static_cast<int32_t>(NLX_GetSocketReceiveBufferSize(handle)),
            static_cast<int32_t>(wanted));
}

// Sends PLAY only while the source is starting. In another state the session stays set up without
// playing. Code 461, multicast refused over TCP, does not report a lost connection.
void NLX_VideoSourceRTSP::OnSetupResponse(int code, const std::string& text) {
    Reports reports;
    {
        NLX_LockObject hold(GetLock());
        if (code != 0) {
            const std::wstring shown =
                code == 461
                    ? NLX_Format(
                          L"RTSP - Multicast over TCP not supported; error: %d\nTo fix "
                          L"this, disable TCP video streaming and try again",
                          code)
                    : NLX_Format(L"RTSP - Received RTSP server error during SETUP: %d", code);
            ShowStatus(shown, true, 0);
            if (m_sink)
                m_sink->StopPlaying();
            m_video = nullptr;
            m_client->CloseSession();
            m_sink.reset();
            NLX_LOG(NLX_LOG_ERROR, L"RTSP - RTSP server SETUP command failed: %d", code);
            Failed(NLX_STATUS_VIDEO_NOT_AVAILABLE, code != 461, reports);
        } else {
            if (!text.empty()) {
                NLX_LOG(NLX_LOG_DEV, L"RTSP - RTSP server SETUP command response: %S", Wide(text));
            } else {
                NLX_LOG(NLX_LOG_DEV, L"RTSP - RTSP server SETUP command success");
                m_teardownDone = 0;
            }
            m_sessionTimeout = m_client->GetSessionTimeout();
            if (GetState() == NLX_VIDEO_STATE_STARTING) {
                // The sink must have a buffer ready before PLAY, as data can follow the reply at
                // once.
                if (m_sink && m_sink->ContinuePlaying()) {
                    m_client->SendPlay([this](int c, std::string t) { OnPlayResponse(c, t); });
                    m_byeReceived = false;
                } else {
                    Failed(NLX_STATUS_VIDEO_NOT_AVAILABLE, true, reports);
                }
            } else {
                m_byeReceived = false;
            }
        }
    }
    reports.Send(*this);
}

void NLX_VideoSourceRTSP::OnPlayResponse(int code, const std::string& text) {
    Reports reports;
    {
        NLX_LockObject hold(GetLock());
        if (code != 0) {
            NLX_LOG(NLX_LOG_ERROR, L"RTSP - RTSP server PLAY command failed: %d", code);
            Failed(NLX_STATUS_VIDEO_NOT_AVAILABLE, true, reports);
        } else {
            if (text.empty())
                NLX_LOG(NLX_LOG_INFO,
                        L"RTSP - Connected to RTSP video stream at URL '%S'; waiting for video "
                        L"data",
                        m_url);
            else
                NLX_LOG(NLX_LOG_ERROR,
                        L"RTSP - Error connecting to RTSP video stream at URL "
                        L"'%S': %S",
                        m_url, Wide(text));
            ShowStatus(L"RTSP - Connected to RTSP video stream; waiting for video data", false, 0);
            m_keepAliveTimer.Restart();
            // Completes the run request that EndStateChange left in "starting".
            SetStateValue(NLX_VIDEO_STATE_RUNNING);
            reports.connected = true;
        }
    }
    reports.Send(*this);
}

void NLX_VideoSourceRTSP::OnKeepAliveResponse(int code, const std::string& text) {
    NLX_LockObject hold(GetLock());
    // Counts from any reply, even an error: a server that is gone shows itself by missing data in
    // NoFrameStep.
    m_keepAliveTimer.Restart();
    if (code == 0)
        NLX_LOG(NLX_LOG_DEV, L"RTSP - RTSP server OPTIONS keep-alive response: %S", Wide(text));
}

void NLX_VideoSourceRTSP::OnTeardownResponse(int code, const std::string& text) {
    NLX_LockObject hold(GetLock());
    if (code != 0)
        NLX_LOG(NLX_LOG_ERROR, L"RTSP - RTSP server TEARDOWN command failed: %d", code);
    else if (!text.empty())
        NLX_LOG(NLX_LOG_DEV, L"RTSP - RTSP server TEARDOWN command response: %S", Wide(text));
    else
        NLX_LOG(NLX_LOG_DEV, L"RTSP - RTSP server TEARDOWN command success");
    m_watch = 1;
    // Ends the wait in Disconnect whatever the code; a refused TEARDOWN is not repeated.
    m_teardownDone = 1;
}

// Only sets flags. The next RunStep disconnects, because here the session's receiver is still in
// the middle of its callback.
void NLX_VideoSourceRTSP::OnBye() {
    NLX_LockObject hold(GetLock());
    NLX_LOG(NLX_LOG_INFO, L"RTSP - RTSP server BYE command received; disconnecting");
    m_byeReceived = true;
    m_watch = 1;
}

void NLX_VideoSourceRTSP::ResumePlaying() {
    NLX_LockObject hold(GetLock());
    if (m_sink && m_client && m_sink->ContinuePlaying())
        m_client->SendPlay([this](int code, std::string text) { OnPlayResponse(code, text); });
}

void NLX_VideoSourceRTSP::SendKeepAlive() {
    // Restarted when sending as well, so that pictures arriving before the reply do not trigger
    // further requests.
    m_keepAliveTimer.Restart();
    NLX_LOG(NLX_LOG_DEV, L"RTSP - Sending OPTIONS Keep-Alive command to RTSP server");
    m_client->SendOptions([this](int c, std::string t) { OnKeepAliveResponse(c, t); });
}

// Every five seconds or more, fits the frame limit to half a second of video. A rate of 3000 means
// 30 pictures per second and gives 15 frames; 5 per second would give 2 and is raised to 3.
void NLX_VideoSourceRTSP::UpdateCacheSize() {
    if (m_cacheTimer.ElapsedMs() < kCacheIntervalMs)
        return;
    m_cacheTimer.Restart();
    NLX_VideoFrameAllocator* allocator = GetFrameAllocator();
    uint32_t rate = 0;
    NLX_VideoStatistics::GetReceivedRate(rate);
    const uint32_t perSecond = rate / 100;
    const uint32_t size = std::max<uint32_t>(3, perSecond / 2);
    if (allocator == nullptr || static_cast<uint32_t>(allocator->GetLimit()) == size)
        return;
    NLX_LOG(NLX_LOG_DEV, L"VideoSource - Updating cache size to %u based on %u SpS", size,
            perSecond);
    allocator->SetLimit(static_cast<int32_t>(size));
}

// The status code must return to OK, or ConnectingStep would see the old failure and retry again.
// If Reopen fails, the connect timer keeps running from before, and ConnectingStep tries again
// once the time limit has passed.
void NLX_VideoSourceRTSP::Reconnect() {
    m_reconnecting = true;
    m_byeReceived = false;
    ReleaseSession();
    // Entered directly, without the state hook: the thread goes on.
    SetStateDirect(NLX_VIDEO_STATE_STARTING);
    SetStatusCode(NLX_STATUS_OK);
    const NLX_Status status = Reopen();
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
}

NLX_Status NLX_VideoSourceRTSP::RunStep() {
    const uint32_t sinceData = m_dataTimer.ElapsedMs();
    // The event loop runs without the lock, and the reply handlers take it themselves. A nonzero
    // m_watch skips the loop, so pending work is handled first.
    if (!m_client)
        SleepUnlessStopping(50);
    else if (m_watch == 0)
        m_client->DoEventLoop(m_watch);

    Reports reports;
    NLX_VideoFrame* taken = nullptr;
    {
        NLX_LockObject hold(GetLock());
        if (GetState() == NLX_VIDEO_STATE_STOPPING)
            return NLX_STATUS_OK;
        if (m_byeReceived)
            Disconnect(false);
        // The order matters: the session must exist before its video part is tested, and an
        // overflow comes before a ready picture, since the stream is about to be dropped anyway.
        if (!HasSession())
            ConnectingStep(reports);
        else if (m_video == nullptr)
            SessionClosedStep(reports);
        else if (m_sink && m_sink->HasOverflowed())
            OverflowStep(reports);
        else if (m_sink && m_sink->HasReadyFrame())
            taken = FrameStep(sinceData);
        else
            NoFrameStep(sinceData, reports);
    }
    reports.Send(*this);
    // Delivered without the lock, so that a slow receiver does not block other callers. The
    // reference from TakeReadyFrame is released here.
    if (taken != nullptr) {
        DeliverFrame(taken);
        taken->Release();
    }
    return NLX_STATUS_OK;
}

// While the status code is OK the connection is still being made and there is nothing to do. A
// timeout, or a failure stored by a reply handler, leads to a pause and a new connection.
void NLX_VideoSourceRTSP::ConnectingStep(Reports& reports) {
    const bool timedOut = m_connectTimer.ElapsedMs() >= m_timeout * 1000;
    if (timedOut) {
        SetStatusCode(NLX_STATUS_VIDEO_NOT_AVAILABLE);
        ShowStatus(L"RTSP - Server connection timeout", true, 0);
        NLX_LOG(NLX_LOG_ERROR, L"RTSP - Timeout while connecting to RTSP server");
        reports.errors.push_back(NLX_STATUS_VIDEO_NOT_AVAILABLE);
    }
    const NLX_Status status = GetStatusCode();
    if (status == NLX_STATUS_OK)
        return;
    if (SleepUnlessStopping(1000))
        return;
    ShowStatus(L"RTSP - Failed to start to RTSP video stream; retrying connection", true, 0);
    // A refusal came before the connect time ran out: one more second.
    const int more = status == NLX_STATUS_VIDEO_INVALID_FORMAT ? 2000 : timedOut ? 0 : 1000;
    if (more > 0 && SleepUnlessStopping(more))
        return;
    NLX_LOG(NLX_LOG_INFO, L"RTSP - Retrying connection to RTSP video stream");
    Reconnect();
}

// Reached when Disconnect has cleared m_video but the session still exists, as after a BYE.
void NLX_VideoSourceRTSP::SessionClosedStep(Reports& reports) {
    ShowStatus(L"RTSP - RTSP server session closed; retrying connection", false, 0);
    NLX_LOG(NLX_LOG_INFO, L"RTSP - RTSP server session closed; retrying connection");
    reports.errors.push_back(NLX_STATUS_TIME_OUT);
    if (SleepUnlessStopping(1000))
        return;
    Reconnect();
}

// Reconnects without a pause. SetUpSubsession then starts again from the configured buffer size,
// not from the grown one.
void NLX_VideoSourceRTSP::OverflowStep(Reports& reports) {
    NLX_LOG(NLX_LOG_ERROR, L"RTSP - A picture does not fit %u bytes; retrying connection",
            NLX_RTSP_MAX_FRAME_BUFFER);
    reports.errors.push_back(NLX_STATUS_VIDEO_READ_ERROR);
    Disconnect(m_teardownDone == 0);
    Reconnect();
}

NLX_VideoFrame* NLX_VideoSourceRTSP::FrameStep(uint32_t sinceData) {
    // Sent after three quarters of the session timeout: for 60 seconds, after 45000 ms. A timeout
    // of 0 sends none.
    if (m_sessionTimeout != 0 && m_keepAliveTimer.ElapsedMs() > m_sessionTimeout * 750) {
        SendKeepAlive();
    } else if (m_sink->GetLossPercent() > 0) {
        ShowStatus(NLX_Format(L"Video data reception is not reliable: lost %.2f%% of RTP "
                              L"packets\nDecoded video stream will not display correctly\nTo "
                              L"fix this, lower the encoder bit rate or improve network "
                              L"conditions",
                              m_sink->GetLossPercent()),
                   true, kLossTextMs);
    }
    // After a gap the decoder checks its format again.
    if (sinceData >= kNoDataTextMs && m_video != nullptr)
        PropagateFormat(this);
    // Lets the next step enter the event loop again.
    m_watch = 0;
    // A picture has arrived, so the retries are over and the next loss is reported again.
    m_reconnecting = false;
    NLX_VideoFrame* frame = m_sink->TakeReadyFrame();
    m_dataTimer.Restart();
    NLX_VideoStatistics::CountReceived();
    UpdateCacheSize();
    ++m_delivered;
    return frame;
}

void NLX_VideoSourceRTSP::NoFrameStep(uint32_t sinceData, Reports& reports) {
    const int32_t state = GetState();
    if (state == NLX_VIDEO_STATE_STARTING || state == NLX_VIDEO_STATE_RUNNING) {
        const int32_t seconds = static_cast<int32_t>(sinceData / 1000);
        // Silence for twice the connect timeout drops the connection: with 5 seconds, after more
        // than 10000 ms. The warning text comes earlier, at 4 seconds.
        if (sinceData > m_timeout * 2000) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"RTSP - No video data received for %d seconds; retrying connection", seconds);
            if (!m_statusReported)
                ShowStatus(NLX_Format(L"RTSP - No video data received for %d seconds; retrying "
                                      L"connection",
                                      seconds),
                           true, 0);
            reports.errors.push_back(NLX_STATUS_TIME_OUT);
            m_reconnecting = true;
            Disconnect(m_teardownDone == 0);
            Reconnect();
            return;
        }
        if (sinceData >= kNoDataTextMs && !m_statusReported)
            ShowStatus(NLX_Format(L"RTSP - No video data received for %d seconds", seconds), true,
                       0);
    }
    m_watch = 0;
    // Without this pause, a loop that returns with no picture would spin.
    SleepUnlessStopping(50);
}

namespace {

class RtspSourceFactory : public NLX_LiveVideoSourceFactory {
  public:
    std::unique_ptr<NLX_LiveVideoSource> CreateRtspSource() override {
        // A failed allocation yields a null pointer, which the caller has to test for.
        return std::unique_ptr<NLX_LiveVideoSource>(new (std::nothrow)
                                                        NLX_VideoSourceRTSP(nullptr));
    }
};

}  // namespace

void NLX_InstallVideoSourceRTSPFactory(bool install) {
    // Static, so the registered pointer stays valid after this call returns; passing false
    // unregisters it.
    static RtspSourceFactory factory;
    NLX_SetLiveVideoSourceFactory(install ? &factory : nullptr);
}
