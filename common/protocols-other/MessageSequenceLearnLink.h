#pragma once
// The learn of one link: probes the link of one learn option with the
// option's protocol through a placeholder device (NLX_CameraLearn), follows
// time-outs across the link's baud rates and wrong-address answers to the
// answering multi-drop address, and creates the device object of every
// device that answers. In connect mode the one device found keeps the
// probe's open transport.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>

#include "camera/CameraModels.h"
#include "comms/MessageSequence.h"
#include "core/Lock.h"
#include "protocols-other/LearnOptions.h"

class NLX_MessageSequenceLearnLink : public NLX_MessageSequence {
  public:
    NLX_MessageSequenceLearnLink() = default;
    ~NLX_MessageSequenceLearnLink() override;

    // Copies the option, makes the learn device for its protocol and
    // connects it to the link: 0, 201 when already started, or the
    // connection's failure (no transport is left running).
    NLX_Status Start(const NLX_LearnOption& option);

    // NLX_MessageParent: the children, then the transport is asked to stop,
    // so that a probe in progress ends at once. Any thread.
    NLX_Status Cancel() override;
    // NLX_Message: runs without a device run lock.
    NLX_Status Run() override;
    // NLX_MessageSequence
    NLX_Status RunStep() override;

    // The found device whose address equals the given one, else null.
    NLX_Status FindDevice(const NLX_Address& address, NLX_Camera*& device) const;
    // The devices found, in the order created (the learn moves them).
    std::deque<std::unique_ptr<NLX_Camera>>& GetFoundDevices() { return m_found; }
    const NLX_LearnOption& GetOption() const { return m_option; }
    NLX_CameraLearn* GetLearnDevice() const { return m_learnDevice.get(); }
    int32_t GetExpectedResponses() const { return m_expectedResponses; }

    // The collects, one per kind of the protocol table (they read the
    // probe's answers; 'restart' probes the link again).
    struct Identity;
    NLX_Status CollectKvx(NLX_Message& probe, bool& restart);
    NLX_Status CollectInternalCamera(NLX_Message& probe, bool& restart);
    NLX_Status CollectSony(NLX_Message& probe, bool& restart);
    NLX_Status CollectGeneric(NLX_Message& probe, bool& restart);
    NLX_Status CollectKvxCan(NLX_Message& probe, bool& restart);
    NLX_Status CollectSerialInstall(NLX_Message& probe, bool& restart);
    NLX_Status CollectOnvif(NLX_Message& probe, bool& restart);
    // One Generic Device at the link address that is never asked anything.
    NLX_Status CreateNonResponsiveDevice();

  private:
    enum Step { kProbe = 1, kCollect = 2, kIdle = 3, kSummary = 4 };

    // Step 1; 'probe' null when the step went straight to the summary.
    NLX_Status Probe(NLX_Message*& probe);
    NLX_Status CreateProbe(NLX_Message*& probe);
    NLX_Status CreateKvxProbe(NLX_Message*& probe);
    // Step 2; 'restart' sends the link back to step 1.
    NLX_Status AfterProbe(bool& restart);
    NLX_Status FollowAnsweringAddress(const NLX_Message& probe, bool& restart);
    NLX_Status NextBaudRate(NLX_Status probeStatus, bool& restart);
    NLX_Status SetOptionAgain(const NLX_Address& link);
    NLX_Status Collect(NLX_Message& probe, bool& restart);
    // Logs a running device whose MAC cannot be read, once per address.
    void ReportUnreadableMac(const NLX_Message& answer, const std::wstring& macText);
    void Summary();
    NLX_Status Finish(NLX_Status status);
    // Registers a device answering at 'address' unless one is there: 0 with
    // 'created' set when a new one was appended.
    NLX_Status RegisterDevice(const NLX_Address& address, std::unique_ptr<NLX_Camera> device,
                              const Identity& identity, bool& created);
    // Shuts the learn device's transport down unless it was handed over.
    void StopTransport();
    bool IsCancelled() const { return m_cancelled.load(); }

    NLX_Lock m_lock;  // guards m_transport
    NLX_LearnOption m_option;
    std::deque<std::unique_ptr<NLX_Camera>> m_found;
    int32_t m_expectedResponses = 1;
    // Multi-drop addresses already followed after a wrong-address answer.
    std::set<int32_t> m_followed;
    // Answering addresses already reported for an unreadable MAC.
    std::set<std::wstring> m_unreadableMacs;
    std::atomic<bool> m_cancelled{false};
    std::unique_ptr<NLX_CameraLearn> m_learnDevice;
    NLX_CameraTransportLink* m_transport = nullptr;  // the learn device's, not owned
};

// What a collect knows of a device before it is registered.
struct NLX_MessageSequenceLearnLink::Identity {
    int32_t model = -1;
    bool setModel = true;  // false: the class keeps its constructor's model
    std::wstring description;
    NLX_Version version;
    std::wstring name;
};
