/*
 * Paces decoded frames from the queue to the scene on a thread of its own. RunStep takes one frame
 * at a time and either drops it, while skipping, or passes it to Present, which keeps a running
 * due time in m_expectedClock, gives the frame to the scene, sleeps off the time left and asks for
 * a repaint. Falling far behind or a long dry queue switches to skipping, which ends at a key
 * frame or after m_wait. Clock values are in microseconds, while m_wait and the skip timer are in
 * milliseconds.
 */
#include "video-pipeline/VideoOutput.h"

#include <algorithm>
#include <cstdint>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Sleep.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "video-pipeline/VideoScene.h"
#include "video/VideoStatistics.h"

namespace {

constexpr uint32_t kInitialWaitMs = 1030;
constexpr int64_t kDefaultDelta = 33333;  // 30 frames per second
// Trimming starts above the limit and goes down to the cut: with 11 queued, the two oldest go, and
// the new frame makes 10.
constexpr size_t kQueueLimit = 10;
constexpr size_t kQueueCut = 9;

int64_t Now() {
    return static_cast<int64_t>(NLX_ClockMicroseconds());
}

}  // namespace

NLX_VideoOutput::NLX_VideoOutput(void* owner, NLX_VideoScene* scene, NLX_Camera* camera)
    : NLX_VideoComponent(owner), m_scene(scene), m_camera(camera) {
    // The clock's sleeps need no timer period: the figures are its own.
    NLX_LOG(NLX_LOG_INFO, L"VideoOutput - Time period: %d - %d;  Frequency: %I64d", 1, 1000000,
            static_cast<int64_t>(1000000));
}

NLX_VideoOutput::~NLX_VideoOutput() = default;

// Any link of the chain may be missing; the callers then get null and use a shape of their own.
NLX_DevicePropertiesVideoOverlay* NLX_VideoOutput::FindOverlayGroup() {
    NLX_DeviceProperties* properties =
        m_camera != nullptr ? m_camera->GetDeviceProperties() : nullptr;
    NLX_DevicePropertiesVideo* video = properties != nullptr ? properties->GetVideo() : nullptr;
    return video != nullptr ? video->GetOverlay() : nullptr;
}

// The format is read from the component, so the base class must have stored it before this is
// called. Having no scene counts as success.
NLX_Status NLX_VideoOutput::InitScene(const NLX_AspectRatio& shape) {
    if (m_scene == nullptr)
        return NLX_STATUS_OK;
    const NLX_Status status = m_scene->Init(shape, GetInputFormat().info, m_scene->GetDevice());
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoOutput::SetInputFormat(NLX_VideoComponent* from,
                                           const NLX_VideoComponentFormat& format) {
    NLX_Status status = NLX_VideoComponent::SetInputFormat(from, format);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const NLX_VideoFormatInfo& info = format.info;
    NLX_DevicePropertiesVideoOverlay* group = FindOverlayGroup();
    NLX_AspectRatio shape{10000, 10000};
    if (info.aspectNumerator != 0 && info.aspectDenominator != 0) {
        // The width is fixed at 10000 and the height follows: an aspect of 16:9 gives 10000 x
        // 5625.
        shape.height = info.aspectDenominator * 10000 / info.aspectNumerator;
        if (group != nullptr)
            group->SetFrameSize(shape.width, shape.height);
    } else {
        if (group != nullptr)
            shape = {group->GetFrameWidth(), group->GetFrameHeight()};
        // A shape of 10000 x 10000 counts as not set, so the picture size decides: 640 x 480 gives
        // a height of 7500. The 64-bit product keeps large heights from overflowing.
        if (shape.width == 10000 && shape.height == 10000 && info.width > 0)
            shape.height = static_cast<int32_t>(int64_t{info.height} * 10000 / info.width);
    }
    m_displayShape = shape;
    return InitScene(shape);
}

NLX_Status NLX_VideoOutput::SetFrameAllocator(NLX_VideoFrameAllocator* allocator) {
    NLX_Status status = NLX_VideoComponent::SetFrameAllocator(allocator);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const NLX_VideoFormatInfo& info = GetInputFormat().info;
    // No input format has come yet; SetInputFormat will initialise the scene when it does.
    if (info.width == 0 || info.height == 0)
        return NLX_STATUS_OK;
    NLX_AspectRatio shape{10000, 10000};
    if (NLX_DevicePropertiesVideoOverlay* group = FindOverlayGroup())
        shape = {group->GetFrameWidth(), group->GetFrameHeight()};
    return InitScene(shape);
}

NLX_Status NLX_VideoOutput::OnThreadStart() {
    NLX_Status status = NLX_VideoComponent::OnThreadStart();
    // Only a start still in progress moves on to running, so a stop requested in the meantime is
    // not overwritten.
    if (GetState() == NLX_VIDEO_STATE_STARTING)
        SetStateValue(NLX_VIDEO_STATE_RUNNING);
    return status;
}

NLX_Status NLX_VideoOutput::OnStateChange(int32_t newState) {
    switch (newState) {
        case NLX_VIDEO_STATE_STOPPING:
            RequestThreadStop();
            break;
        case NLX_VIDEO_STATE_STOPPED: {
            if (m_scene != nullptr)
                m_scene->RestoreDeviceResources();
            RequestThreadStop();
            // The thread must have ended before the queue is drained and the counters are reset,
            // because RunStep uses both.
            JoinThread();
            // Frames the decoder queued as it stopped go back to their
            // allocator now: the next start replaces it.
            DrainQueue();
            NLX_LockObject hold(GetLock());
            m_presented = 0;
            // The next run begins by skipping, so it opens on a key frame or after the wait.
            m_skipping = true;
            break;
        }
        case NLX_VIDEO_STATE_STARTING:
            StartThread(L"Video Output");
            break;
        case NLX_VIDEO_STATE_RUNNING:
            WaitThreadStarted();
            break;
        default:
            break;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoOutput::QueueFrame(NLX_VideoComponent* sender, NLX_VideoFrame* frame) {
    const size_t queued = GetQueuedCount();
    if (queued > kQueueLimit) {
        int32_t thrown = 0;
        while (GetQueuedCount() > kQueueCut) {
            NLX_VideoComponent* from = nullptr;
            NLX_VideoFrame* old = nullptr;
            // A timeout of 0 never blocks the sender; the loop ends if the output thread has
            // emptied the queue in the meantime.
            if (TakeQueued(0, from, old) != NLX_STATUS_OK)
                break;
            if (old != nullptr) {
                old->Release();
                NLX_VideoStatistics::CountOutputDrop();
            }
            ++thrown;
        }
        NLX_LOG(NLX_LOG_DEV, L"VideoOutput - Throwing away %d frames", thrown);
    }
    return NLX_VideoComponent::QueueFrame(sender, frame);
}

// 12345 microseconds become 12 ms that a stop can cut short, then 345 microseconds.
void NLX_VideoOutput::SleepFor(uint64_t microseconds) {
    // the whole milliseconds end early at a stop request; the rest is too
    // short to wait for one
    if (!SleepUnlessStopping(static_cast<int>(microseconds / 1000)))
        NLX_SleepMicroseconds(microseconds % 1000);
}

void NLX_VideoOutput::OnNothingQueued(NLX_Status& result) {
    result = NLX_STATUS_TIME_OUT;
    // One and a half waits, but at least 4 s. AdaptWait keeps m_wait at 2000 or less, which makes
    // 3000 at most, so then the 4 s decide.
    const uint32_t limit = std::max<uint32_t>(m_wait * 3 / 2, 4000);
    if (m_presented == 0 || m_skipTimer.ElapsedMs() <= limit)
        return;
    // The first long gap is just counted; a second one with no frame between them, since RunStep
    // clears the count, starts the stream over.
    if (++m_longWaits < 2)
        return;
    m_wait = kInitialWaitMs;
    m_skipping = m_firstFrame = true;
    Flush();
    result = NLX_STATUS_OK;
}

// The ring holds the time between presented frames. The skip timer restarts
// after the sleep before the frame is due, so it would see only the gap that
// follows the sleep; the last present clock is taken before it.
void NLX_VideoOutput::AdaptWait() {
    const int64_t since = (Now() - m_lastPresentClock) / 1000;
    // A clock that went backwards is stored as 0, and a 0 ends the sum below just like a slot not
    // yet filled.
    m_intervals[m_intervalIndex] = static_cast<uint32_t>(std::clamp<int64_t>(since, 0, UINT32_MAX));
    uint64_t sum = 0;
    uint32_t count = 0;
    for (size_t i = 0; i < 9 && m_intervals[i] != 0; ++i, ++count) sum += m_intervals[i];
    const uint64_t average = count > 0 ? sum / count : m_intervals[m_intervalIndex];
    // The average plus 30 ms of slack, held between 60 and 2000: frames 33 ms apart give 63, and
    // frames 16 ms apart give 60 instead of 46.
    m_wait = static_cast<uint32_t>(std::clamp<uint64_t>(average + 30, 60, 2000));
    m_intervalIndex = (m_intervalIndex + 1) % m_intervals.size();
}

// The frame goes to the scene without a wait and becomes the new origin for timing: the due time
// is now, and later deltas count from its timestamp. With m_lastDelta at 0, the next positive
// delta is logged.
void NLX_VideoOutput::EndSkip(NLX_VideoFrame& frame) {
    NLX_LOG(NLX_LOG_DEV, L"VideoOutput - Skipped %d frames / %d ms", m_skipped,
            static_cast<int32_t>(m_skipTimer.ElapsedMs()));
    m_skipping = m_firstFrame = false;
    m_skipTimer.Restart();
    if (m_scene != nullptr)
        m_scene->SetVideoFrame(this, &frame);
    const int64_t now = Now();
    m_lastPresentClock = now;
    m_lastFrameTime = frame.GetPresentationTime();
    m_expectedClock = now;
    m_lastDelta = 0;
}

NLX_Status NLX_VideoOutput::RunStep() {
    NLX_VideoComponent* sender = nullptr;
    NLX_VideoFrame* frame = nullptr;
    NLX_Status result = TakeQueued(static_cast<int>(m_wait), sender, frame);
    if (result == NLX_STATUS_TIME_OUT) {
        OnNothingQueued(result);
        return result;
    }
    if (result != NLX_STATUS_OK)
        return NLX_FAIL(result);
    if (frame == nullptr)
        return NLX_STATUS_OK;
    // The first frame starts the timer that limits the skip. Intervals are learned only outside a
    // skip, so dropped frames do not distort m_wait.
    if (m_firstFrame) {
        m_skipTimer.Restart();
        m_firstFrame = false;
    } else if (!m_skipping) {
        AdaptWait();
    }
    m_longWaits = 0;
    if (m_skipping) {
        // A stream without key frames is not held back forever: with m_wait at 1030, the first
        // frame arriving 1030 ms or more after the timer started ends the skip.
        if (frame->GetPictureType() == NLX_PICTURE_KEY || m_skipTimer.ElapsedMs() >= m_wait) {
            EndSkip(*frame);
        } else {
            ++m_skipped;
            NLX_VideoStatistics::CountOutputDrop();
        }
    } else {
        Present(*frame);
    }
    // Skipped frames count as well; OnNothingQueued just needs to know that some frame has come.
    ++m_presented;
    // Gives back the reference that came with the queue entry, on the skipping path as well as
    // after presenting.
    frame->Release();
    return NLX_STATUS_OK;
}

void NLX_VideoOutput::Present(NLX_VideoFrame& frame) {
    const int64_t now = Now();
    const int64_t time = frame.GetPresentationTime();
    m_skipped = 0;
    int64_t delta = kDefaultDelta;
    bool traced = false;
    // A time of 0 means no timestamp: the frame is paced at the default delta, and the next one
    // with a timestamp synchronises anew.
    if (time == 0) {
        m_synchronised = false;
    } else if (!m_synchronised) {
        NLX_LOG(NLX_LOG_DEV, L"VideoOutput - Timestamps are now synchronized");
        m_synchronised = true;
        m_expectedClock = now;
        m_lastDelta = kDefaultDelta;
        traced = true;
    } else {
        delta = time - m_lastFrameTime;
        if (delta < 0) {
            NLX_LOG(NLX_LOG_DEV, L"VideoOutput - Ignoring negative frame delta; using %I64u",
                    static_cast<uint64_t>(m_lastDelta));
            delta = m_lastDelta;
            traced = traced || delta < 0;
        }
    }
    // Logs a jump to more than about 1.8 times the last delta: after 33333 the bound is 60605, so
    // one missing frame (66666) is traced.
    if (delta > m_lastDelta * 100 / 55)
        traced = true;
    m_expectedClock += delta;
    m_lastDelta = delta;
    // Despite the name, a positive value means the frame is early and a negative one that it is
    // late.
    const int64_t lateness = m_expectedClock - now;
    if (traced)
        NLX_LOG(NLX_LOG_DEV, L"FD: % 6I64d   AD: % 6I64d   Queue: %d   EXP: %I64d   ACT: %I64d",
                delta, lateness, static_cast<int32_t>(GetQueuedCount()), m_expectedClock, now);
    if (lateness < 0) {
        // At 30 frames per second the limit is 500 ms; a frame later than that is dropped and
        // skipping begins.
        const int64_t limit = std::max<int64_t>(2 * delta, 500000);
        if (lateness < -limit) {
            m_skipping = true;
            m_skipTimer.Restart();
            m_lastPresentClock = now;
            m_lastFrameTime = time;
            ++m_skipped;
            m_expectedClock += delta;
            return;
        }
        // A smaller delay is absorbed in part: 80 ms late moves the due time 10 ms back, so the
        // frames after it are less late.
        m_expectedClock += -lateness / 8;
    }
    const int64_t before = Now();
    if (m_scene != nullptr)
        m_scene->SetVideoFrame(this, &frame);
    const int64_t handing = Now() - before;
    if (lateness > handing) {
        // What handing over took is subtracted and 5 % is left as margin: 30000 early with 2000
        // spent gives a sleep of 26600.
        int64_t lead = (lateness - handing) * 95 / 100;
        const int64_t queued = static_cast<int64_t>(GetQueuedCount());
        // A backlog shortens the sleep by 4 ms per queued frame: with three waiting, 26600 becomes
        // 14600, and the due time also moves 3325 earlier.
        if (queued > 2) {
            m_expectedClock -= lead / 8;
            lead = std::max<int64_t>(lead - 4000 * queued, 0);
        }
        // More than 2 s ahead is not slept through; the due time comes forward by a quarter of the
        // lead, and the frame is shown at once.
        if (lead > 2000000) {
            NLX_LOG(NLX_LOG_DEV, L"VideoOutput - Skipping large wait: %dms",
                    static_cast<int32_t>(lead / 1000));
            m_expectedClock -= lead / 4;
            lead = 0;
        }
        // Leads of four deltas or more are not slept off either: at 33333 the bound is 133332, so
        // a lead of 200000 moves the due time 100000 earlier instead.
        if (lead < 4 * delta) {
            SleepFor(static_cast<uint64_t>(lead));
        } else {
            NLX_LOG(NLX_LOG_DEV, L"VideoOutput - Adjusting wait by %dms",
                    static_cast<int32_t>(lead / 2000));
            m_expectedClock -= lead / 2;
        }
    }
    m_skipTimer.Restart();
    // The scene already has the frame; asking for the repaint after the sleep is what puts it on
    // screen when due.
    if (m_scene != nullptr)
        m_scene->Invalidate();
    m_lastPresentClock = now;
    m_lastFrameTime = time;
}
