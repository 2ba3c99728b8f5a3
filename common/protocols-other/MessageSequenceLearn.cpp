/*
 * Runs a search over a list of links, one child search at a time, and gathers the devices in
 * m_found. RunStep loops over step numbers: StartLink takes the front option off the list and its
 * child goes to the base class; LinkDone then moves the child's devices over and either sets the
 * step back for the next link or lets the loop go on to the summary. Complete tells the parent,
 * which takes the devices afterwards. SetOptions has to come before Run, as StartLink reads option
 * 0.
 */
#include "protocols-other/MessageSequenceLearn.h"

#include <new>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/MessageSequenceLearnLink.h"

NLX_MessageSequenceLearn::~NLX_MessageSequenceLearn() {
    // Done here and not left to a base class: a child still running could otherwise complete into
    // members that are already destroyed.
    CancelChildrenAndWait();
}

NLX_Status NLX_MessageSequenceLearn::SetOptions(const NLX_LearnOptions& options) {
    m_options = options;
    m_total = options.GetCount();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceLearn::Cancel() {
    // Set before the base cancel, so that a link completing meanwhile finds the flag in LinkDone
    // and no further link is started.
    m_cancelled.store(true);
    return NLX_MessageSequence::Cancel();
}

NLX_Status NLX_MessageSequenceLearn::Run() {
    SetStep(0);
    return RunStep();
}

std::unique_ptr<NLX_Camera> NLX_MessageSequenceLearn::TakeFirstFoundDevice() {
    if (m_found.empty())
        return nullptr;
    std::unique_ptr<NLX_Camera> device = std::move(m_found.front());
    m_found.pop_front();
    return device;
}

// The share of options already taken off the list, in whole percent: with 3 options and 2 left it
// is 100 - 200 / 3 = 34. StartLink calls it before removing its option, so the first link starts
// at 0.
int32_t NLX_MessageSequenceLearn::Progress() const {
    if (m_total <= 0)
        return 100;
    const uint32_t left = static_cast<uint32_t>(m_options.GetCount());
    return static_cast<int32_t>(100u - left * 100u / static_cast<uint32_t>(m_total));
}

NLX_Status NLX_MessageSequenceLearn::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Learn step %d", step);
        switch (step) {
            case kStartLink: {
                NLX_Message* link = nullptr;
                const NLX_Status status = StartLink(link);
                if (status != NLX_STATUS_OK)
                    return Complete(NLX_FAIL(status));
                return HandleStepResult({link, false, NLX_STATUS_OK});
            }
            case kLinkDone: {
                NLX_Status status = NLX_STATUS_OK;
                if (!LinkDone(status)) {
                    SetStep(0);
                    continue;
                }
                // An abort or shutdown with nothing found completes here without the summary. With
                // devices from an earlier link it goes on, and Summary turns the status into OK.
                if ((status == NLX_STATUS_ABORT || status == NLX_STATUS_SHUTTING_DOWN) &&
                    m_found.empty())
                    return Complete(NLX_FAIL(status));
                m_status = status;
                continue;
            }
            default:
                return Complete(Summary(m_status));
        }
    }
}

// A failure here ends the whole learn, even with links left, since RunStep completes with it. A
// child that does not start is released here and 'out' stays unset.
NLX_Status NLX_MessageSequenceLearn::StartLink(NLX_Message*& out) {
    m_current.Reset();
    if (m_options.Get(0, m_current) != NLX_STATUS_OK)
        return NLX_STATUS_INVALID_PARAMETER;
    SetProgress(Progress());
    NotifyCallback(NLX_LEARN_PROGRESS_LINK_STARTED, GetProgress(), NLX_STATUS_OK);
    m_options.RemoveAt(0);
    auto* link = new (std::nothrow) NLX_MessageSequenceLearnLink;
    if (!link)
        return NLX_STATUS_MALLOC_FAILED;
    const NLX_Status status = link->Start(m_current);
    if (status != NLX_STATUS_OK) {
        link->Release();
        return status;
    }
    out = link;
    return NLX_STATUS_OK;
}

bool NLX_MessageSequenceLearn::LinkDone(NLX_Status& status) {
    auto* link = dynamic_cast<NLX_MessageSequenceLearnLink*>(GetFirstChild());
    status = GetStatus();
    // Without a link the reference only needs something to bind to; 'any' is then false and
    // m_found is not touched.
    auto& found = link ? link->GetFoundDevices() : m_found;
    const bool any = link && !found.empty();
    const bool keep = status == NLX_STATUS_OK || status == NLX_STATUS_TIME_OUT ||
                      status == NLX_STATUS_ABORT || status == NLX_STATUS_SHUTTING_DOWN;
    if (keep && any) {
        while (!found.empty()) {
            m_found.push_back(std::move(found.front()));
            found.pop_front();
        }
        status = NLX_STATUS_OK;
    } else if (status == NLX_STATUS_TIME_OUT) {
        NLX_LOG(NLX_LOG_INFO, L"Learn time out on link '%S'", m_current.Describe());
    }
    SetProgress(Progress());
    NotifyCallback(NLX_LEARN_PROGRESS_LINK_ENDED, GetProgress(), status);
    // m_cancelled is asked besides the status, because a cancelled link that found devices has
    // just had its status set to OK.
    const bool end = m_options.GetCount() == 0 ||
                     (m_options.GetStopWhenFound() && !m_found.empty()) ||
                     status == NLX_STATUS_ABORT || m_cancelled.load() || link == nullptr;
    if (!end)
        return false;
    // A time-out on the last link does not spoil what earlier links found.
    if (status == NLX_STATUS_TIME_OUT && !m_found.empty())
        status = NLX_STATUS_OK;
    if (link) {
        RemoveChild(link);
        link->Release();
    }
    return true;
}

NLX_Status NLX_MessageSequenceLearn::Summary(NLX_Status status) {
    NLX_LOG(NLX_LOG_INFO, L"Learn found %d devices total:", static_cast<int32_t>(m_found.size()));
    for (const auto& device : m_found) {
        std::wstring name;
        if (const NLX_DeviceProperties* properties = device->GetDeviceProperties()) {
            NLX_LockObject hold(properties->GetLock());
            name = properties->GetDeviceName();
        }
        const NLX_CameraLinkParams* params = device->GetLinkParams();
        NLX_LOG(NLX_LOG_INFO, L"   '%S' - '%S' at address '%S' %S/%S", name,
                device->GetModelDescription(), params->GetAddress().GetPortName(),
                NLX_MessageProtocolText(device->GetProtocol()),
                NLX_EthernetTransportText(params->GetTransportType()));
    }
    if (!m_found.empty()) {
        status = NLX_STATUS_OK;
    } else {
        NLX_LOG(NLX_LOG_INFO,
                L"Hint: If you are looking for a device with a misconfigured IP Address, try "
                L"selecting the option");
        NLX_LOG(NLX_LOG_INFO,
                L"   \"Use broadcast to find devices with misconfigured IP addresses\" in the Find "
                L"Devices dialog box.");
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Learn: step %d. --- Success", GetStep());
    return status;
}

NLX_Status NLX_MessageSequenceLearn::Complete(NLX_Status status) {
    // Not through HandleStepResult: a cancel that found devices still ends
    // with 0 and hands them over.
    ReleaseAllChildren();
    SetProgress(100);
    ReportProgress(status, true);
    // Set before NotifyParent, so that the status is in place when the parent is told. A failure
    // of the parent replaces the learn's own status as the return value.
    SetStatus(status);
    const NLX_Status parent = NotifyParent();
    return parent != NLX_STATUS_OK ? parent : status;
}
