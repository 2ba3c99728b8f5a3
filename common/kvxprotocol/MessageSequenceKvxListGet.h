#pragma once
// The list reads of the maker's protocol: a list's count first, then one
// Get per item with the item index packed into its ids, into the camera's
// configuration model. The base holds what every list read repeats; each
// list writes only its table of ids and its setters.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "kvxprotocol/MessageSequenceKvx.h"

class NLX_Camera;
class NLX_DeviceProperties;
class NLX_DevicePropertiesBase;

class NLX_MessageSequenceKvxListGet : public NLX_MessageSequenceKvx {
  public:
    // Item indexes travel in 16 bits.
    static constexpr uint32_t kMaxItems = 65535;
    // The lists that come with a type list, each with its mismatch line.
    enum TypeList { kTriggerTypes, kActionTypes, kVideoOutputTypes, kVideoSourceTypes };

    // The response values of the finished child: null reads as 0 or "", any
    // other type than the asked one is 200.
    class Values {
      public:
        explicit Values(const NLX_Message& reply) : m_reply(reply) {}
        NLX_Status Int(size_t i, int32_t& out) const;
        NLX_Status Text(size_t i, std::wstring& out) const;
        NLX_Status Bytes(size_t i, std::string& out) const;
        bool IsNull(size_t i) const;

      private:
        const NLX_Message& m_reply;
    };

  protected:
    explicit NLX_MessageSequenceKvxListGet(const wchar_t* name) : m_name(name) {}

    // Runs the steps of Perform: each logs its step line, and the run ends
    // when a step makes a child, finishes or fails.
    NLX_Status RunStep() final;
    struct Outcome {
        NLX_Message* child = nullptr;
        bool finished = false;
    };
    virtual NLX_Status Perform(int32_t step, Outcome& out) = 0;
    // Logs the success line and finishes.
    NLX_Status Succeed(int32_t step, Outcome& out);

    NLX_Camera* Camera() const;
    // The camera's configuration, 102 without one.
    NLX_Status Properties(NLX_DeviceProperties*& out) const;
    // The configuration's root (its lock is the configuration lock); null
    // without one.
    NLX_DeviceProperties* Root() const;
    NLX_Status CreateCountGet(uint32_t countId, NLX_Message*& out);
    // The child's count: 'known' false for null; 200 for a count whose
    // indexes would not fit in 16 bits.
    NLX_Status ReadCount(bool& known, uint32_t& count) const;
    // The child's count into m_count; a null count goes on at 'unknown'.
    NLX_Status TakeListCount(int32_t unknown);
    // The same with the count's type list (value 1) into 'types', the count
    // cut to the list.
    NLX_Status TakeTypedCount(TypeList list, int32_t unknown, std::deque<uint32_t>& types);
    // A Get of the ids, each packed with the index.
    NLX_Status CreateItemGet(const std::vector<uint32_t>& ids, uint32_t index, NLX_Message*& out);
    NLX_Status CreateItemGet(const std::vector<uint32_t>& ids, NLX_Message*& out) {
        return CreateItemGet(ids, m_index, out);
    }
    // The child's values after its status is checked.
    NLX_Status Reply(const NLX_Message*& out) const;
    // A type list of four bytes per entry against its count: the count
    // used (the list cut to it), with the list's mismatch line when they
    // differ.
    static uint32_t CheckTypeList(std::string& types, uint32_t count, TypeList list);
    static void MarkNotModified(NLX_DevicePropertiesBase* node,
                                const NLX_DevicePropertiesBase* root);
    void GoTo(int32_t step) { SetStep(step - 1); }

    uint32_t m_count = 0;
    uint32_t m_index = 0;

  private:
    const wchar_t* m_name;
};

// A list of plain items: count, then per item one Get whose values a
// table's store function writes into the item at that index (made by the
// camera when the index is the list's length).
struct NLX_KvxFlatList {
    const wchar_t* name;
    uint32_t countId;
    std::vector<uint32_t> itemIds;
    // The group in the configuration, null when missing.
    NLX_DevicePropertiesBase* (*group)(NLX_DeviceProperties& properties);
    size_t (*groupCount)(NLX_DeviceProperties& properties);
    NLX_Status (*removeAll)(NLX_Camera& camera);
    NLX_Status (*store)(NLX_Camera& camera, uint32_t index,
                        const NLX_MessageSequenceKvxListGet::Values& values);
};

class NLX_MessageSequenceKvxFlatListGet : public NLX_MessageSequenceKvxListGet {
  protected:
    explicit NLX_MessageSequenceKvxFlatListGet(const NLX_KvxFlatList& list)
        : NLX_MessageSequenceKvxListGet(list.name), m_list(list) {}
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t { kCount = 1, kTakeCount, kPrepare, kItem, kStore, kNext, kSuccess };
    NLX_Status Prepare();
    NLX_Status Group(NLX_DevicePropertiesBase*& group, NLX_DeviceProperties*& properties) const;

    const NLX_KvxFlatList& m_list;
};

class NLX_MessageSequenceKvxPropertiesMetadataListGet : public NLX_MessageSequenceKvxFlatListGet {
  public:
    NLX_MessageSequenceKvxPropertiesMetadataListGet();
};

class NLX_MessageSequenceKvxPropertiesPtzListGet : public NLX_MessageSequenceKvxFlatListGet {
  public:
    NLX_MessageSequenceKvxPropertiesPtzListGet();
};

class NLX_MessageSequenceKvxPropertiesServerListGet : public NLX_MessageSequenceKvxFlatListGet {
  public:
    NLX_MessageSequenceKvxPropertiesServerListGet();
};

class NLX_MessageSequenceKvxPropertiesVideoProfileListGet
    : public NLX_MessageSequenceKvxFlatListGet {
  public:
    NLX_MessageSequenceKvxPropertiesVideoProfileListGet();
};

// The identifiers of the device's certificates into the camera's
// certificate store; the certificate data is not read.
class NLX_MessageSequenceKvxPropertiesCertificateListGet : public NLX_MessageSequenceKvxListGet {
  public:
    NLX_MessageSequenceKvxPropertiesCertificateListGet()
        : NLX_MessageSequenceKvxListGet(L"RunPropertiesCertificatesGet") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t { kCount = 1, kTakeCount, kPrepare, kItem, kStore, kNext, kSuccess };
    NLX_Status Prepare();
    NLX_Status Store();
    NLX_Status MarkStoreNotModified();
};
