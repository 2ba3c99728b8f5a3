#pragma once
// The video settings writes of the maker's protocol: the outputs with their
// profiles and the video-wide settings, and the sources, each paged over as
// many Sets as they need, and one edit command (add or delete an encoder output or a video
// source) followed by a re-read. A property the device's software is too old
// for is left out with a line naming it; an apply never fails on that.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "comms/MessagePhysical.h"
#include "core/Version.h"
#include "kvxprotocol/MessageSequenceKvxListGet.h"

class NLX_DevicePropertiesVideo;
class NLX_DevicePropertiesVideoOutput;
class NLX_DevicePropertiesVideoProfile;
class NLX_DevicePropertiesVideoSource;
class NLX_DevicePropertiesVideoSourceNetwork;
class NLX_DevicePropertiesVideoSourceQuad;

// A Set being built, or one item of it: (id, value) pairs, and the bytes
// their fields take in a frame.
class NLX_KvxSetBuilder {
  public:
    // The fields of one Set: the frame less room for its header.
    static constexpr size_t kFieldCapacity = NLX_RAW_BUFFER_SIZE - 64;

    void Add(uint32_t id, uint32_t value);
    void Add(uint32_t id, int32_t value) { Add(id, static_cast<uint32_t>(value)); }
    void AddText(uint32_t id, const std::wstring& text);
    void AddBytes(uint32_t id, const std::string& bytes);
    size_t ArgCount() const { return m_args.size(); }
    size_t FieldBytes() const { return m_bytes; }
    // Whether the item's fields still fit into this Set's frame.
    bool Fits(const NLX_KvxSetBuilder& item) const {
        return m_bytes + item.m_bytes <= kFieldCapacity;
    }
    void Append(NLX_KvxSetBuilder&& item);
    // The pairs become the Set's request arguments.
    NLX_Status MoveInto(NLX_Message& set);

  private:
    std::vector<NLX_Variant> m_args;
    size_t m_bytes = 0;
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
    // One kind of list item that the Sets page over: the fields of the item
    // at an index ('present' false for an empty slot; 'name' for the log).
    struct ItemKind {
        const wchar_t* kind;  // in the log line
        uint32_t count;
        size_t allowance;  // the arguments one item may take
        std::function<NLX_Status(uint32_t n, NLX_KvxSetBuilder& item, bool& present,
                                 std::wstring& name)>
            make;
    };
    // Appends the items from 'index' on while the Set has room for another
    // one's arguments and its fields still fit the frame; 'done' once the
    // last went in.
    NLX_Status AppendItems(NLX_KvxSetBuilder& set, const ItemKind& items, uint32_t& index,
                           bool& done) const;
    // 200 (logged with its name) for the first item whose fields do not fit
    // into a Set of their own, before anything is sent. The gates' refusal
    // lines are left to the Sets.
    NLX_Status CheckItemsFit(std::initializer_list<const ItemKind*> kinds);
    bool Measuring() const { return m_measuring; }

  private:
    NLX_Status CheckItemFits(const NLX_KvxSetBuilder& item, const wchar_t* kind, uint32_t index,
                             const std::wstring& name) const;

    NLX_Version m_version;
    std::wstring m_versionText;
    bool m_measuring = false;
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
    ItemKind Outputs(const NLX_DevicePropertiesVideo& video) const;
    void AddOutput(NLX_KvxSetBuilder& item, const NLX_DevicePropertiesVideoOutput& output,
                   uint32_t n) const;
    ItemKind Profiles(const NLX_DevicePropertiesVideo& video) const;
    void AddProfile(NLX_KvxSetBuilder& item, const NLX_DevicePropertiesVideoProfile& profile,
                    uint32_t n) const;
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
    ItemKind Sources(const NLX_DevicePropertiesVideo& video) const;
    NLX_Status AddSource(NLX_KvxSetBuilder& item, const NLX_DevicePropertiesVideoSource& source,
                         uint32_t n) const;
    NLX_Status AddNetwork(NLX_KvxSetBuilder& item,
                          const NLX_DevicePropertiesVideoSourceNetwork& source, uint32_t n) const;
    void AddQuad(NLX_KvxSetBuilder& item, const NLX_DevicePropertiesVideoSourceQuad& source,
                 uint32_t n) const;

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
