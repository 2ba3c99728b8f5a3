#pragma once
// The video settings writes of the maker's protocol: the outputs with their
// profiles and the video-wide settings, and the sources, each paged over as
// many Sets as they need, and one edit command (add or delete an encoder output or a video
// source) followed by a re-read. A property the device's software is too old
// for is left out with a line naming it; an apply never fails on that.

#include <cstdint>
#include <string>

#include "core/Version.h"
#include "kvxprotocol/MessageSequenceKvxListGet.h"

class NLX_DevicePropertiesVideo;
class NLX_DevicePropertiesVideoSourceNetwork;
class NLX_DevicePropertiesVideoSourceQuad;

// A Set being built: (id, value) pairs as request arguments.
class NLX_KvxSetBuilder {
  public:
    explicit NLX_KvxSetBuilder(NLX_Message& set) : m_set(set) {}
    void Add(uint32_t id, uint32_t value);
    void Add(uint32_t id, int32_t value) { Add(id, static_cast<uint32_t>(value)); }
    void AddText(uint32_t id, const std::wstring& text);
    void AddBytes(uint32_t id, const std::string& bytes);
    size_t ArgCount() const;

  private:
    NLX_Message& m_set;
};

// The video settings sequences' common part: the Set with its 5,000 ms
// response time-out, and the version gates.
class NLX_MessageSequenceKvxVideoApply : public NLX_MessageSequenceKvxListGet {
  protected:
    static constexpr uint32_t kSetTimeoutMs = 5000;
    static constexpr size_t kMaxSetArgs = 128;

    using NLX_MessageSequenceKvxListGet::NLX_MessageSequenceKvxListGet;
    NLX_Status CreateVideoSet(NLX_Message*& out);
    // Reads the camera's application version for the gates.
    void TakeVersion();
    // The version is at least the gate's (major, minor and build).
    bool Passes(const wchar_t* gate) const;
    const std::wstring& VersionText() const { return m_versionText; }
    NLX_Status Video(NLX_DeviceProperties*& root, NLX_DevicePropertiesVideo*& video) const;

  private:
    NLX_Version m_version;
    std::wstring m_versionText;
};

// 337: the video-wide settings, every output and every profile.
class NLX_MessageSequenceKvxVideoOutputsApplySettings : public NLX_MessageSequenceKvxVideoApply {
  public:
    NLX_MessageSequenceKvxVideoOutputsApplySettings()
        : NLX_MessageSequenceKvxVideoApply(L"VideoOutputsApply") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t { kChoose = 1, kListSet, kListDone, kFixedSet, kFixedDone };
    NLX_Status BuildListSet(NLX_Message*& out);
    void AddVideoWide(NLX_KvxSetBuilder& set, const NLX_DevicePropertiesVideo& video) const;
    void AddOutputs(NLX_KvxSetBuilder& set, const NLX_DevicePropertiesVideo& video);
    void AddProfiles(NLX_KvxSetBuilder& set, const NLX_DevicePropertiesVideo& video);
    NLX_Status BuildFixedSet(NLX_Message*& out);

    uint32_t m_outputIndex = 0;
    uint32_t m_profileIndex = 0;
    bool m_outputsDone = false;
    bool m_profilesDone = false;
};

// 336: every video source. A network source's password is sent in clear,
// as the device takes it; the clear copy lives only while the Set is built.
class NLX_MessageSequenceKvxVideoSourcesApplySettings : public NLX_MessageSequenceKvxVideoApply {
  public:
    NLX_MessageSequenceKvxVideoSourcesApplySettings()
        : NLX_MessageSequenceKvxVideoApply(L"VideoSourcesApply") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t { kSet = 1, kSetDone };
    NLX_Status BuildSet(NLX_Message*& out);
    void AddTypeList(NLX_KvxSetBuilder& set, const NLX_DevicePropertiesVideo& video) const;
    NLX_Status AddSources(NLX_KvxSetBuilder& set, const NLX_DevicePropertiesVideo& video);
    NLX_Status AddNetwork(NLX_KvxSetBuilder& set,
                          const NLX_DevicePropertiesVideoSourceNetwork& source) const;
    void AddQuad(NLX_KvxSetBuilder& set, const NLX_DevicePropertiesVideoSourceQuad& source) const;

    uint32_t m_sourceIndex = 0;
    bool m_sourcesDone = false;
};

// 335: one add or delete command, sent once, then the list it changed is
// read again.
class NLX_MessageSequenceKvxVideoEditCommand : public NLX_MessageSequenceKvxVideoApply {
  public:
    NLX_MessageSequenceKvxVideoEditCommand()
        : NLX_MessageSequenceKvxVideoApply(L"VideoOutputEdit") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t { kCommand = 1, kSet, kSetDone, kReread, kRereadDone };
    NLX_Status BuildSet(NLX_Message*& out);

    int32_t m_command = -1;
    int32_t m_reread = 0;
};
