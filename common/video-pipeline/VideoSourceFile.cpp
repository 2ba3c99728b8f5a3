#include "video-pipeline/VideoSourceFile.h"

#include <new>
#include <string>

#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "platform/system/UserFolders.h"
#include "video-pipeline/VideoFormatInfo.h"
#include "video-pipeline/VideoFrame.h"

namespace {

// Per frame that the allocator has made: the longest wait for one to come back.
constexpr int kFrameWaitMs = 5;
// At the end, the thread's wait for its stop request between heartbeats.
constexpr int kIdleMs = 1000;

}  // namespace

NLX_VideoSourceFile::NLX_VideoSourceFile(void* owner) : NLX_VideoSource(owner) {}

NLX_VideoSourceFile::~NLX_VideoSourceFile() {
    RequestThreadStop();
    JoinThread();
    DrainQueue();
    NLX_LockObject hold(GetLock());
    m_decompressor.Close();
}

NLX_Status NLX_VideoSourceFile::SetFilePath(const std::wstring& path) {
    m_finished = false;
    std::string utf8;
    NLX_Status status = NLX_WideToUtf8(path, utf8);
    if (status == NLX_STATUS_OK) {
        NLX_VideoStatusScene* scene = GetStatusScene();
        status = m_decompressor.OpenFile(utf8, scene != nullptr ? scene->GetWindow() : nullptr);
    }
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        m_path.clear();
        return status;
    }
    GetInputFormat() = NLX_VideoComponentFormat();
    GetOutputFormat() = NLX_VideoComponentFormat();
    m_path = path;
    m_announce = true;
    return NLX_STATUS_OK;
}

std::wstring NLX_VideoSourceFile::GetTestMediaPath() {
    std::wstring folder;
    NLX_Utf8ToWide(NLX_UserDataHome(), folder, NLX_CONVERT_REPLACE);
    return folder + L"/KVX/SimulatedCamera.mp4";
}

NLX_Status NLX_VideoSourceFile::Open() {
    return SetFilePath(GetTestMediaPath());
}

NLX_Status NLX_VideoSourceFile::Shutdown() {
    {
        NLX_LockObject hold(GetLock());
        m_decompressor.Close();
    }
    return NLX_VideoComponent::Shutdown();
}

NLX_Status NLX_VideoSourceFile::CreateFrameAllocator(
    std::unique_ptr<NLX_VideoFrameAllocator>& allocator) {
    return NLX_CreateDeviceFrameAllocator(GetStatusScene(), allocator);
}

NLX_Status NLX_VideoSourceFile::OnLowPowerChanged() {
    NLX_LockObject hold(GetLock());
    return m_decompressor.SetOption(NLX_DECOMPRESS_LOW_POWER, IsLowPower());
}

NLX_Status NLX_VideoSourceFile::OnHardwareDecodeChanged() {
    NLX_LockObject hold(GetLock());
    return m_decompressor.SetOption(NLX_DECOMPRESS_HARDWARE, IsHardwareDecode());
}

void NLX_VideoSourceFile::AnnounceFormat() {
    NLX_VideoFormatInfo& out = GetOutputFormat().info;
    out.SetRaw(m_decompressor.GetWidth(), m_decompressor.GetHeight(), NLX_PF_NONE);
    NegotiateFormat();
    // The bytes per line follow the new size: kept from the old one, the
    // lines of a larger picture would overlap.
    out.pitch = out.GetPitch();
    PropagateFormat(this);
}

NLX_Status NLX_VideoSourceFile::Finish() {
    if (!m_finished) {
        m_finished = true;
        ReportConnected(false);
    }
    // The thread idles until it is stopped: one that ended by itself could
    // end before the run request waits for its start, and that wait would
    // never return.
    SleepUnlessStopping(kIdleMs);
    return NLX_STATUS_TIME_OUT;
}

NLX_Status NLX_VideoSourceFile::RunStep() {
    if (m_path.empty() || m_finished)
        return Finish();
    // The codec's size runs ahead of its pictures by the decoder's delay, so
    // a change is taken up from the picture that did not fit (404).
    if (m_announce) {
        m_announce = false;
        AnnounceFormat();
    }
    const NLX_VideoFormatInfo& out = GetOutputFormat().info;

    NLX_VideoFrameAllocator* allocator = GetFrameAllocator();
    if (allocator == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int wait = kFrameWaitMs * (allocator->GetFramesInUse() + allocator->GetFramesFree());
    NLX_VideoFrame* frame = nullptr;
    NLX_Status status = allocator->AllocateFrame(wait, out, false, frame);
    if (status != NLX_STATUS_OK || frame == nullptr) {
        if (frame != nullptr)
            frame->Release();
        return NLX_FAIL(status != NLX_STATUS_OK ? status : NLX_STATUS_MALLOC_FAILED);
    }
    status = DecodeInto(frame);
    frame->Release();
    return status;
}

NLX_Status NLX_VideoSourceFile::DecodeInto(NLX_VideoFrame* frame) {
    const NLX_Status status = m_decompressor.Decode(frame, nullptr, 0, 0);
    switch (status) {
        case NLX_STATUS_OK:
            DeliverFrame(frame);
            return status;
        case NLX_STATUS_VIDEO_DIMENSIONS_CHANGED:
            m_announce = true;
            Flush();
            return status;
        case NLX_STATUS_NO_MORE_ITEMS:
            return status;
        case NLX_STATUS_VIDEO_READ_ERROR:  // the end of the file
            return Finish();
        default:
            ReportConnected(false);
            return NLX_FAIL(status);
    }
}

NLX_Status NLX_VideoSourceFile::OnStateChange(int32_t newState) {
    switch (newState) {
        case NLX_VIDEO_STATE_STOPPING:
            return RequestThreadStop();
        case NLX_VIDEO_STATE_STOPPED:
            RequestThreadStop();
            JoinThread();
            DrainQueue();
            return NLX_STATUS_OK;
        case NLX_VIDEO_STATE_STARTING: {
            const NLX_Status status = StartThread(L"File Source");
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
