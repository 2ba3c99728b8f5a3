#pragma once
// The learn: the device discovery behind connecting, opening a recent
// device, the find-devices dialog and the automation hand-over. It searches
// the links of its options one after the other, each through one
// NLX_MessageSequenceLearnLink, gathers the devices they found, reports
// progress (indicator 2 when a link starts, 3 when it ends) and completes to
// its parent, which then takes the devices from the front of the queue.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "camera/Camera.h"
#include "comms/MessageSequence.h"
#include "protocols-other/LearnOptions.h"

class NLX_MessageSequenceLearnLink;

inline constexpr int32_t NLX_LEARN_PROGRESS_LINK_STARTED = 2;
inline constexpr int32_t NLX_LEARN_PROGRESS_LINK_ENDED = 3;

class NLX_MessageSequenceLearn : public NLX_MessageSequence {
  public:
    NLX_MessageSequenceLearn() = default;
    ~NLX_MessageSequenceLearn() override;

    // Copies the list and its flags; called once before the learn runs.
    NLX_Status SetOptions(const NLX_LearnOptions& options);

    // NLX_MessageParent: the running link is cancelled; the devices found
    // so far are kept.
    NLX_Status Cancel() override;
    // NLX_Message: runs without a device and takes no run lock.
    NLX_Status Run() override;
    // NLX_MessageSequence
    NLX_Status RunStep() override;

    // For the parent, once the learn has completed.
    const NLX_LearnOption& GetCurrentOption() const { return m_current; }
    size_t GetFoundDeviceCount() const { return m_found.size(); }
    NLX_Camera* GetFoundDevice(size_t index) const {
        return index < m_found.size() ? m_found[index].get() : nullptr;
    }
    // The first device found; the caller owns it. Null when none is left.
    std::unique_ptr<NLX_Camera> TakeFirstFoundDevice();

  private:
    enum Step { kStartLink = 1, kLinkDone = 2, kSummary = 3 };

    NLX_Status StartLink(NLX_Message*& link);
    // Whether the search ends; 'status' becomes the learn's.
    bool LinkDone(NLX_Status& status);
    NLX_Status Summary(NLX_Status status);
    int32_t Progress() const;
    // Completes to the parent with the status: an abort that found devices
    // ends with 0 and the summary.
    NLX_Status Complete(NLX_Status status);

    NLX_LearnOptions m_options;
    NLX_LearnOption m_current;
    int32_t m_total = 0;
    NLX_Status m_status = NLX_STATUS_OK;
    std::atomic<bool> m_cancelled{false};
    std::deque<std::unique_ptr<NLX_Camera>> m_found;
};
