#pragma once
// The video reads of the maker's protocol: the outputs (older firmware's
// fixed slots or newer firmware's typed list), the sources, the video-wide
// settings and the video interface board.

#include <cstdint>
#include <deque>
#include <string>

#include "kvxprotocol/MessageSequenceKvxListGet.h"

class NLX_Camera;
class NLX_Variant;

// Chooses the output model by the device's output count (or the count
// given as the one request argument): null runs the older fixed read,
// anything else the profile and output list reads; the metadata and PTZ
// list reads follow either way.
class NLX_MessageSequenceKvxPropertiesVideoStreamObjectsGet : public NLX_MessageSequenceKvxListGet {
  public:
    NLX_MessageSequenceKvxPropertiesVideoStreamObjectsGet()
        : NLX_MessageSequenceKvxListGet(L"RunPropertiesVideoStreamObjectsGet") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t {
        kCount = 1,
        kTakeCount,
        kFirstRead,
        kSecondRead,
        kMetadata,
        kPtz,
        kLastCheck,
        kSuccess
    };
    NLX_Status Child(int32_t messageId, Outcome& out);

    bool m_listModel = false;
};

// Older firmware: at most eight outputs through fixed per-slot ids, in two
// Gets (131 settings, then 40 ids), each reply applied through one table.
class NLX_MessageSequenceKvxPropertiesVideoOutputsGet : public NLX_MessageSequenceKvxListGet {
  public:
    NLX_MessageSequenceKvxPropertiesVideoOutputsGet()
        : NLX_MessageSequenceKvxListGet(L"RunPropertiesVideoOutputsGet") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t { kSettings = 1, kTakeSettings, kIds, kTakeIds, kSuccess };
    NLX_Status CreateSettingsGet(NLX_Message*& out);
    NLX_Status CreateIdsGet(NLX_Message*& out);
    NLX_Status Take();

    uint32_t m_validCount = 8;
};

// Newer firmware: the typed output list, then the video-wide settings.
class NLX_MessageSequenceKvxPropertiesVideoOutputListGet : public NLX_MessageSequenceKvxListGet {
  public:
    NLX_MessageSequenceKvxPropertiesVideoOutputListGet()
        : NLX_MessageSequenceKvxListGet(L"RunPropertiesVideoOutputsGet") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t {
        kCount = 1,
        kTakeCount,
        kPrepare,
        kItem,
        kStore,
        kNext,
        kSettings,
        kTakeSettings,
        kSuccess
    };
    NLX_Status TakeCount();
    NLX_Status Prepare();
    NLX_Status CreateItemGet(Outcome& out);
    NLX_Status Store();
    NLX_Status TakeSettings();

    std::deque<uint32_t> m_types;
    uint32_t m_placed = 0;  // outputs stored so far
};

// The typed source list: network, camera and quad sources; a quad is read
// in the grid form from application 3.7.0 on, in the four-cell form before.
class NLX_MessageSequenceKvxPropertiesVideoSourcesGet : public NLX_MessageSequenceKvxListGet {
  public:
    NLX_MessageSequenceKvxPropertiesVideoSourcesGet()
        : NLX_MessageSequenceKvxListGet(L"RunPropertiesVideoSourcesGet") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t { kCount = 1, kTakeCount, kPrepare, kItem, kStore, kNext, kSuccess };
    NLX_Status TakeCount();
    NLX_Status Prepare();
    NLX_Status CreateItemGet(Outcome& out);
    NLX_Status Store();
    NLX_Status Finish();

    bool m_grid = false;
    std::deque<uint32_t> m_types;
};

// The type, maker, model and software version of the video interface
// board. Its own response values, all unsigned: the three numbers and the
// version packed into 16 bits; each carries the first per-value status of
// the device's four answers.
class NLX_MessageSequenceKvxVideoInterfaceInfoGet : public NLX_MessageSequenceKvxListGet {
  public:
    NLX_MessageSequenceKvxVideoInterfaceInfoGet()
        : NLX_MessageSequenceKvxListGet(L"RunVideoInterfaceInfoGet") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t { kGet = 1, kTake, kSuccess };
    NLX_Status Take();
};

// The 16-bit form of a version text: 16 characters are the version alone,
// 36 the version and its date, "" is 0; any other length is logged and 0.
uint32_t NLX_KvxPackVideoInterfaceVersion(const std::wstring& text);

// The seven video-wide ids that both output reads ask for, in their order.
extern const uint32_t NLX_KvxVideoSettingIds[7];
// Applies one video-wide setting through the camera: 'handled' false for an
// id that is not one of them; a value of the wrong type is its status.
NLX_Status NLX_KvxApplyVideoSetting(NLX_Camera& camera, uint32_t id, const NLX_Variant& value,
                                    bool& handled);
// A list of big-endian 32-bit values; false when the byte count is not a
// multiple of 4.
bool NLX_KvxReadUInt32List(const std::string& bytes, std::deque<uint32_t>& out);
