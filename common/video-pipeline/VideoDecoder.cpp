/*
 * Turns queued compressed frames into decoded pictures on a thread of its own and delivers them to
 * the next stages. SetInputFormat opens the decompressor for the codec, and its result decides
 * whether RunStep may decode. For a usable frame, RunStep goes through Decode, which checks the
 * format, renegotiates the output when needed, decodes, and hands over to Finish for counting and
 * delivery. The component lock covers the decompressor, the formats and the status strings, while
 * a separate lock guards the ring of slice counts. QueueFrame uses the average of that ring to
 * decide when the backlog is too long.
 */
#include "video-pipeline/VideoDecoder.h"

#include <new>

#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "video/VideoStatistics.h"

namespace {

// Bounds how long an idle step blocks before it returns to the thread loop, where a stop request
// can be seen.
constexpr int kTakeWaitMs = 100;
// While no decoder is usable, queued pairs are consumed at no more than about two a second.
constexpr int kFailedPauseMs = 500;
constexpr uint32_t kStatusLineMs = 5000;
constexpr uint32_t kReportIntervalMs = 500;

// Adding 31 and clearing the low five bits gives the next multiple of 32: 1080 becomes 1088, 1920
// stays 1920 and 0 stays 0.
int32_t RoundUp32(int32_t value) {
    return (value + 31) & ~31;
}

}  // namespace

NLX_VideoDecoder::NLX_VideoDecoder(void* owner) : NLX_VideoComponent(owner) {}

// The thread uses members of this class, so it must end before they are destroyed. The lock is
// taken only after the join, because a running step needs it to finish.
NLX_VideoDecoder::~NLX_VideoDecoder() {
    RequestThreadStop();
    JoinThread();
    DrainQueue();
    NLX_LockObject hold(GetLock());
    m_decompressor.Close();
}

NLX_Status NLX_VideoDecoder::CreateFrameAllocator(
    std::unique_ptr<NLX_VideoFrameAllocator>& allocator) {
    return NLX_CreateDeviceFrameAllocator(GetStatusScene(), allocator);
}

// Returns a copy made under the lock, since the decoding thread rewrites the string in
// ChangeFormat.
std::wstring NLX_VideoDecoder::GetStatusLine() {
    NLX_LockObject hold(GetLock());
    return m_statusLine;
}

std::wstring NLX_VideoDecoder::GetCodecName() {
    NLX_LockObject hold(GetLock());
    return m_codecName;
}

// Reopens the decompressor for the new sample type. A type that is not supported leaves the codec
// name at "Unknown" and an error in the status code, which keeps RunStep away from the
// decompressor.
NLX_Status NLX_VideoDecoder::SetInputFormat(NLX_VideoComponent* from,
                                            const NLX_VideoComponentFormat& format) {
    NLX_Status result = NLX_STATUS_OK;
    {
        NLX_LockObject hold(GetLock());
        m_statusLine.clear();
        m_codecName = L"Unknown";
        const int32_t type = format.info.sampleType;
        AVCodecID codec = AV_CODEC_ID_NONE;
        const wchar_t* name = nullptr;
        switch (type) {
            case NLX_SAMPLE_RAW:
                NLX_LOG(NLX_LOG_ERROR, L"VideoDec - Cannot handle uncompressed sample type %d",
                        type);
                result = NLX_STATUS_INVALID_CALL;
                break;
            case NLX_SAMPLE_H264:
                codec = AV_CODEC_ID_H264, name = L"H.264";
                break;
            case NLX_SAMPLE_H265:
                codec = AV_CODEC_ID_HEVC, name = L"H.265";
                break;
            case NLX_SAMPLE_MJPEG:
                codec = AV_CODEC_ID_MJPEG, name = L"MJPEG";
                break;
            case NLX_SAMPLE_MPEG4:
                codec = AV_CODEC_ID_MPEG4, name = L"MPEG-4";
                break;
            default:
                NLX_LOG(NLX_LOG_ERROR, L"VideoDec - Cannot handle sample type %d", type);
                result = NLX_STATUS_OPERATION_FAILED;
                break;
        }
        if (name != nullptr) {
            m_codecName = name;
            m_recheck = true;
            m_decompressor.Close();
            // A zero size differs from any real one after rounding, so the next CheckFormat that
            // knows the picture size reports a change and the output is negotiated anew.
            GetOutputFormat().info.width = 0;
            GetOutputFormat().info.height = 0;
            NLX_VideoStatusScene* scene = GetStatusScene();
            result =
                m_decompressor.Open(scene != nullptr ? scene->GetWindow() : nullptr, codec,
                                    format.configuration.GetData(), format.configuration.GetUsed());
            if (result != NLX_STATUS_OK)
                NLX_TRACE(result);
        }
    }
    NLX_VideoComponent::SetInputFormat(from, format);
    // RunStep tests this stored status before it looks at a frame; a later successful call clears
    // the error.
    SetStatusCode(result);
    return result;
}

// Drops only what the decompressor holds; frames waiting in the queue stay there.
NLX_Status NLX_VideoDecoder::Flush() {
    NLX_LockObject hold(GetLock());
    m_decompressor.FlushBuffers();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDecoder::OnLowPowerChanged() {
    NLX_LockObject hold(GetLock());
    return m_decompressor.SetOption(NLX_DECOMPRESS_LOW_POWER, IsLowPower());
}

NLX_Status NLX_VideoDecoder::OnHardwareDecodeChanged() {
    NLX_LockObject hold(GetLock());
    // Makes the next CheckFormat report a change even if the size is the same, so the pixel format
    // is negotiated again for the other decoding mode.
    m_recheck = true;
    return m_decompressor.SetOption(NLX_DECOMPRESS_HARDWARE, IsHardwareDecode());
}

// STOPPING only asks the thread to end, and STOPPED waits for it. Likewise STARTING creates the
// thread and RUNNING waits until it has started.
NLX_Status NLX_VideoDecoder::OnStateChange(int32_t newState) {
    switch (newState) {
        case NLX_VIDEO_STATE_STOPPING:
            return RequestThreadStop();
        case NLX_VIDEO_STATE_STOPPED: {
            RequestThreadStop();
            // Joined before the lock is taken: a step in progress needs the lock, so waiting for
            // it with the lock held could never end.
            JoinThread();
            DrainQueue();
            NLX_LockObject hold(GetLock());
            m_decompressor.Close();
            ForgetStatusElement();
            return NLX_STATUS_OK;
        }
        case NLX_VIDEO_STATE_STARTING: {
            // Restarted before the thread exists, because Finish reads the timer on that thread.
            m_reportTimer.Restart();
            const NLX_Status status = StartThread(L"Video Decoder");
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            return NLX_STATUS_OK;
        }
        case NLX_VIDEO_STATE_RUNNING:
            return WaitThreadStarted();
        default:
            return NLX_STATUS_OK;
    }
}

// Handles one queued pair. The step owns the reference that came with the input and the one on any
// output frame, and releases both at the end whatever the result.
NLX_Status NLX_VideoDecoder::RunStep() {
    NLX_VideoComponent* sender = nullptr;
    NLX_VideoFrame* input = nullptr;
    NLX_Status result = TakeQueued(kTakeWaitMs, sender, input);
    if (result != NLX_STATUS_OK)
        return result;
    NLX_VideoFrame* output = nullptr;
    {
        NLX_LockObject hold(GetLock());
        if (GetStatusCode() != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_DEV, L"VideoDec - Failed to open decoder");
            SleepUnlessStopping(kFailedPauseMs);
        } else if (GetInputFormat().info.sampleType == NLX_SAMPLE_NONE) {
            NLX_LOG(NLX_LOG_DEV, L"VideoDec - Unknown sample type");
            SleepUnlessStopping(kFailedPauseMs);
        } else if (input == nullptr) {
            // a wake-up
        } else if (input->GetDataLength() == 0) {
            // An empty frame carries nothing to decode, so it ends the step with the "no more
            // items" status.
            result = NLX_FAIL(NLX_STATUS_NO_MORE_ITEMS);
        } else {
            uint8_t* data = nullptr;
            NLX_VideoFormatInfo info;
            result = input->Lock(data, info);
            if (result == NLX_STATUS_OK && data != nullptr)
                result = Decode(data, input->GetDataLength(), input->GetPresentationTime(), output);
            else if (result == NLX_STATUS_OK)
                result = NLX_FAIL(NLX_STATUS_NO_MORE_ITEMS);
            input->Unlock(data);
        }
    }
    if (output != nullptr)
        output->Release();
    if (input != nullptr)
        input->Release();
    return result;
}

// Reports through changed whether the output format must be rebuilt before decoding. The caller
// holds the component lock.
NLX_Status NLX_VideoDecoder::CheckFormat(const uint8_t* data, uint32_t length, bool& changed) {
    NLX_VideoFormatInfo& out = GetOutputFormat().info;
    changed = false;
    const int32_t width = m_decompressor.GetWidth();
    const int32_t height = m_decompressor.GetHeight();
    if (width > 0 && height > 0) {
        const bool hardware = m_decompressor.IsHardwareActive();
        // Sizes are compared after rounding to 32, so 1920x1080 against 1920x1088 is no change,
        // while 1920x1080 against 1280x720 is one.
        if (RoundUp32(width) != RoundUp32(out.width) ||
            RoundUp32(height) != RoundUp32(out.height)) {
            changed = true;
            if (hardware) {
                // The decoder's surfaces are made for one size.
                m_decompressor.SetOption(NLX_DECOMPRESS_HARDWARE, false);
                m_decompressor.SetOption(NLX_DECOMPRESS_HARDWARE, true);
            }
        } else if (m_recheck) {
            m_recheck = false;
            changed = true;
        } else if (IsHardwareDecode() != hardware) {
            NLX_LOG(NLX_LOG_DEV, L"VideoDec - Hardware accel state change %d -> %d",
                    IsHardwareDecode() ? 1 : 0, hardware ? 1 : 0);
            // The decompressor's actual mode wins over the requested one. Only the flag is stored,
            // since the hook would set the option on the decompressor again.
            StoreHardwareDecode(hardware);
            changed = true;
        }
    } else {
        // No size is known yet, so it is sought in the data itself; until that succeeds, the frame
        // is not decoded.
        const NLX_Status status = m_decompressor.DetermineSize(data, length);
        if (status != NLX_STATUS_OK)
            return status;
        changed = true;
    }
    int32_t numerator = 0, denominator = 0;
    // 0/0 stands for no known aspect, so losing a known aspect also counts as a change.
    if (!m_decompressor.HasSampleAspect() ||
        !m_decompressor.GetDisplayAspect(numerator, denominator))
        numerator = denominator = 0;
    if (numerator != out.aspectNumerator || denominator != out.aspectDenominator) {
        out.aspectNumerator = numerator;
        out.aspectDenominator = denominator;
        changed = true;
    }
    return NLX_STATUS_OK;
}

// Rebuilds the output format from the decompressor's size, announces it, and replaces an output
// frame that no longer fits.
NLX_Status NLX_VideoDecoder::ChangeFormat(NLX_VideoFrame*& output) {
    NLX_VideoFormatInfo& out = GetOutputFormat().info;
    const int32_t width = m_decompressor.GetWidth();
    const int32_t height = m_decompressor.GetHeight();
    out.SetRaw(width, height, NLX_PF_NONE);
    // A failed negotiation is traced but does not stop the change; the pitch, status text and
    // propagation still follow.
    NLX_Status status = NegotiateFormat();
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    out.pitch = out.GetPitch();

    // Gives, for example, "H.264 1920x1080 4000Kbps/HW Decode"; the rate is left out when it is
    // not positive.
    std::wstring line = NLX_Format(L"%S %dx%d", m_codecName, width, height);
    if (GetInputFormat().bitRate > 0)
        line += NLX_Format(L" %dKbps", GetInputFormat().bitRate);
    line += m_decompressor.IsHardwareActive() ? L"/HW Decode" : L"/SW Decode";
    m_statusLine = line;
    ShowStatus(line, false, kStatusLineMs);
    PropagateFormat(this);

    // Only the second pass of Decode arrives with a frame, which was allocated for the format
    // before the change.
    if (output != nullptr && (!output->HasBuffer() || !output->MatchesFormat(out, false))) {
        output->Release();
        output = nullptr;
        status = AllocateOutputFrame(output);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDecoder::Decode(const uint8_t* data, uint32_t length, int64_t time,
                                    NLX_VideoFrame*& output) {
    NLX_Status result = NLX_STATUS_OK;
    // A second pass happens only if the decompressor finds new dimensions during the first.
    // CheckFormat then sees the new size, ChangeFormat swaps the frame if needed, and the same
    // data is decoded again.
    for (int pass = 0; pass < 2; ++pass) {
        bool changed = false;
        result = CheckFormat(data, length, changed);
        if (result != NLX_STATUS_OK)
            break;
        if (changed && (result = ChangeFormat(output)) != NLX_STATUS_OK)
            break;
        if (output == nullptr) {
            result = AllocateOutputFrame(output);
            if (result != NLX_STATUS_OK) {
                NLX_TRACE(result);
                break;
            }
            if (output == nullptr) {
                result = NLX_STATUS_NO_MORE_ITEMS;
                break;
            }
        }
        // Counted per attempt, so a frame that needs both passes adds its length twice and two
        // slices.
        m_decodedBytes += length;
        ++m_slices;
        result = m_decompressor.Decode(output, data, length, time);
        if (result == NLX_STATUS_VIDEO_DIMENSIONS_CHANGED && pass == 0)
            continue;
        if (result != NLX_STATUS_OK && result != NLX_STATUS_NO_MORE_ITEMS &&
            result != NLX_STATUS_VIDEO_DIMENSIONS_CHANGED)
            NLX_TRACE(result);
        break;
    }
    Finish(result, output);
    return result;
}

// Closes the count for one input frame. After a failure nothing is delivered, and the bytes stay
// in the sum until a later success reports them.
void NLX_VideoDecoder::Finish(NLX_Status result, NLX_VideoFrame* output) {
    PushSlices(m_slices);
    m_slices = 0;
    if (result != NLX_STATUS_OK) {
        NLX_VideoStatistics::CountUndecoded();
        return;
    }
    if (m_reportTimer.ElapsedMs() >= kReportIntervalMs) {
        ReportDecodedBytes(static_cast<int32_t>(m_decodedBytes));
        m_decodedBytes = 0;
        m_reportTimer.Restart();
    }
    NLX_VideoStatistics::CountDecoded();
    // The outputs get the frame through their queues; RunStep still releases its own reference
    // afterwards.
    DeliverFrame(output);
}

void NLX_VideoDecoder::PushSlices(uint32_t slices) {
    // A lock of its own lets QueueFrame read the average without waiting for a decode that holds
    // the component lock.
    NLX_LockObject hold(m_ringLock);
    m_ring[m_ringWrite] = slices;
    m_ringWrite = (m_ringWrite + 1) % kRing;
    if (m_ringCount < kRing)
        ++m_ringCount;
    else
        m_ringStart = (m_ringStart + 1) % kRing;
    m_ringChanged = true;
}

uint32_t NLX_VideoDecoder::AverageSlices() {
    NLX_LockObject hold(m_ringLock);
    if (m_ringChanged && m_ringCount > 0) {
        uint64_t sum = 0;
        for (size_t i = 0; i < m_ringCount; ++i) sum += m_ring[(m_ringStart + i) % kRing];
        // Adding half the count rounds to the nearest whole: a sum of 7 over 4 entries gives (7 +
        // 2) / 4 = 2, and a sum of 5 gives 1.
        m_ringAverage = static_cast<uint32_t>((sum + m_ringCount / 2) / m_ringCount);
        m_ringChanged = false;
    }
    // At least 1, so that the backlog limit in QueueFrame cannot fall to zero.
    return m_ringAverage == 0 ? 1 : m_ringAverage;
}

// Trims the backlog on the sender's thread before adding the new frame, which is queued even after
// a discard. With an average of 2 the limit is 20: at 25 queued pairs, up to 23 are dropped, fewer
// if a key frame turns up.
NLX_Status NLX_VideoDecoder::QueueFrame(NLX_VideoComponent* sender, NLX_VideoFrame* frame) {
    const size_t queued = GetQueuedCount();
    const uint32_t average = AverageSlices();
    if (queued > size_t{10} * average) {
        const size_t discard = queued - average;
        NLX_LOG(NLX_LOG_DEV, L"VideoDecoder - Not keeping up; queue %d; discard up to %d slices",
                static_cast<int32_t>(queued), static_cast<int32_t>(discard));
        for (size_t i = 0; i < discard; ++i) {
            NLX_VideoComponent* from = nullptr;
            NLX_VideoFrame* taken = nullptr;
            // Zero wait, because the decoding thread takes from the same queue and may have
            // emptied it since the count was read.
            if (TakeQueued(0, from, taken) != NLX_STATUS_OK)
                break;
            // Decoding resumes at a key frame, also one at the very front, so
            // that no picture follows without its reference.
            if (taken != nullptr && taken->GetPictureType() == NLX_PICTURE_KEY) {
                NLX_LOG(NLX_LOG_DEV,
                        L"VideoDecoder - Found I-frame; continuing decode after %u slices "
                        L"discarded",
                        static_cast<uint32_t>(i));
                // The reference goes back with the pair, so the key frame must not be released
                // here.
                RequeueFront(from, taken);
                break;
            }
            if (taken != nullptr)
                taken->Release();
            NLX_VideoStatistics::CountDiscarded();
        }
    }
    return NLX_VideoComponent::QueueFrame(sender, frame);
}
