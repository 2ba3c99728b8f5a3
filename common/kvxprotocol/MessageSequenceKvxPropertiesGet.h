#pragma once
// The whole-device read of the maker's protocol: two batched Gets of the
// scalar properties applied through one table, the users one request per
// attribute, the password policy, then the list reads one after the other.
// Values go through the camera's setters where it has one, so each change
// is reported; the rest go straight into the configuration.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "kvxprotocol/MessageSequenceKvxListGet.h"

class NLX_Camera;
class NLX_DeviceProperties;

// A reply value converted by its row's kind.
struct NLX_KvxPropertyValue {
    int32_t number = 0;  // integer; a flag is number != 0
    std::wstring text;
    std::vector<std::wstring> list;
    std::string bytes;
    const NLX_Variant* raw = nullptr;  // the reply value itself
};

// What the rows write besides the camera and its configuration.
struct NLX_KvxPropertiesState {
    uint32_t userCount = 0;
    uint32_t userIndex = 0;
    NLX_Variant videoOutputCount;
    bool periodicRebootEnabled = false;
    std::wstring periodicRebootTimeOfDay;
};

// One row of the apply table: how a get id's value is converted, what a
// null value and a value of another type do, and what stores it.
struct NLX_KvxApplyRow {
    enum Kind : uint8_t { kInteger, kFlag, kText, kList, kBytes, kAny };
    // skip: nothing is stored; fail: the read fails (201); empty: applied as
    // an empty text or byte string; copy: the value is taken as it is.
    enum Rule : uint8_t { kSkip, kFail, kEmpty, kCopy };
    struct Target {
        NLX_Camera& camera;
        NLX_DeviceProperties& root;
        NLX_KvxPropertiesState& state;
    };

    uint32_t id;
    Kind kind;
    Rule onNull;
    Rule onOther;
    NLX_Status (*apply)(const Target& target, const NLX_KvxPropertyValue& value);
    int32_t code;  // the property code the camera reports; -1 for none
};

// The two batched requests, in the order they are sent.
const std::vector<uint32_t>& NLX_KvxPropertiesRequestA();
const std::vector<uint32_t>& NLX_KvxPropertiesRequestB();
// The apply table: one row for every id of the two requests.
const NLX_KvxApplyRow* NLX_KvxPropertiesApplyTable(size_t& count);
const NLX_KvxApplyRow* NLX_KvxFindApplyRow(uint32_t id);
// Converts and stores one value by its row: 0, or the status that fails
// the read.
NLX_Status NLX_KvxApplyProperty(const NLX_KvxApplyRow& row, const NLX_Variant& value,
                                const NLX_KvxApplyRow::Target& target);

class NLX_MessageSequenceKvxPropertiesGet : public NLX_MessageSequenceKvxListGet {
  public:
    NLX_MessageSequenceKvxPropertiesGet() : NLX_MessageSequenceKvxListGet(L"RunPropertiesGet") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t {
        kRequestA = 1,
        kApplyA,
        kRequestB,
        kApplyB,
        kStreamObjects = 6,
        kUsers,
        kUserName,
        kTakeUserName,
        kUserPasswords,
        kTakeUserPasswords,
        kUserLevel,
        kTakeUserLevel,
        kUserRealm,
        kTakeUserRealm,
        kNextUser,
        kPolicy,
        kTakePolicy,
        kTasks,
        kTasksDone,
        kActions,
        kActionsDone,
        kTriggers,
        kTriggersDone,
        kSources,
        kSourcesDone,
        kServers,
        kServersDone,
        kCertificates,
        kCertificatesDone,
        kFinish
    };

    NLX_Status CreateChild(int32_t messageId, NLX_Message*& out);
    NLX_Status CreateUserGet(int32_t messageId, NLX_Message*& out);
    NLX_Status EnsureGroups(NLX_DeviceProperties*& root);
    NLX_Status Apply();
    NLX_Status TakeUserName();
    NLX_Status TakeUserPasswords();
    NLX_Status TakeUserLevel();
    NLX_Status TakeUserRealm();
    NLX_Status NextUser();
    NLX_Status TakePolicy();
    NLX_Status PeriodicTaskRule();
    NLX_Status Finish(int32_t step, Outcome& out);

    NLX_KvxPropertiesState m_state;
};
