#pragma once
// The behaviour reads of the maker's protocol: the scheduled tasks, the
// trigger sets with their triggers and the action lists with their actions,
// into the camera's behaviour group.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kvxprotocol/MessageSequenceKvxListGet.h"

class NLX_CameraAction;
class NLX_DevicePropertiesBehavior;
class NLX_TaskScheduleInfo;

// Fills a schedule from nine values from 'first' on: recurrence, start and
// end time of day (when not empty), repeat units, repeat value (when not
// 0), days of week, date interval enabled, first and last date (when not
// empty). A refused value leaves its field at the default.
NLX_Status NLX_KvxReadSchedule(const NLX_MessageSequenceKvxListGet::Values& values, size_t first,
                               NLX_TaskScheduleInfo& schedule);

class NLX_MessageSequenceKvxBehaviorGet : public NLX_MessageSequenceKvxListGet {
  protected:
    using NLX_MessageSequenceKvxListGet::NLX_MessageSequenceKvxListGet;
    // The behaviour group, 102 when missing.
    NLX_Status Behavior(NLX_DevicePropertiesBehavior*& out) const;

    // The first four values of a set's or list's reply.
    struct Head {
        std::wstring id;
        std::wstring name;
        int32_t count = 0;
        std::string types;
    };
    // The child's head and the behaviour group, the reply checked first.
    NLX_Status ReadHead(Head& head, NLX_DevicePropertiesBehavior*& behavior) const;
    // 105 when the reply's object list index (value 0) is not m_index; 'item'
    // names the entry in the error line.
    NLX_Status CheckListIndex(const Values& values, const wchar_t* item) const;
    // A Get of entry 'entry' of item m_index: the item's index on the
    // object list index, the entry's packed into each of 'ids'.
    NLX_Status CreateEntryGet(const std::vector<uint32_t>& ids, uint32_t entry, NLX_Message*& out);
};

class NLX_MessageSequenceKvxPropertiesTriggersGet : public NLX_MessageSequenceKvxBehaviorGet {
  public:
    NLX_MessageSequenceKvxPropertiesTriggersGet()
        : NLX_MessageSequenceKvxBehaviorGet(L"RunPropertiesTriggersGet") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t {
        kCount = 1,
        kTakeCount,
        kPrepare,
        kSet,
        kTakeSet,
        kTrigger,
        kTakeTrigger,
        kNextTrigger,
        kNextSet,
        kSuccess,
    };
    NLX_Status TakeCount();
    NLX_Status Prepare();
    NLX_Status TakeSet();
    NLX_Status CreateTriggerGet(Outcome& out);
    NLX_Status TakeTrigger();

    uint32_t m_triggerCount = 0;
    uint32_t m_triggerIndex = 0;
    std::deque<uint32_t> m_types;
};

class NLX_MessageSequenceKvxPropertiesTasksGet : public NLX_MessageSequenceKvxBehaviorGet {
  public:
    NLX_MessageSequenceKvxPropertiesTasksGet()
        : NLX_MessageSequenceKvxBehaviorGet(L"RunPropertiesTasksGet") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t { kCount = 1, kTakeCount, kPrepare, kTask, kTakeTask, kNext, kSuccess };
    NLX_Status Prepare();
    NLX_Status TakeTask();
};

// Every action list with its actions; the lists are read again from empty.
// A set-video-processor action reads its quad source in the grid form from
// application 3.7.0 on, in the four-cell form before.
class NLX_MessageSequenceKvxPropertiesActionsGet : public NLX_MessageSequenceKvxBehaviorGet {
  public:
    NLX_MessageSequenceKvxPropertiesActionsGet()
        : NLX_MessageSequenceKvxBehaviorGet(L"RunPropertiesActionsGet") {}

  protected:
    NLX_Status Perform(int32_t step, Outcome& out) override;

  private:
    enum Step : int32_t {
        kCount = 1,
        kTakeCount,
        kPrepare,
        kList,
        kTakeList,
        kAction,
        kTakeAction,
        kNextAction,
        kNextList,
        kSuccess,
    };
    NLX_Status Prepare();
    NLX_Status TakeList();
    NLX_Status CreateActionGet(Outcome& out);
    NLX_Status TakeAction();
    NLX_Status Finish();

    uint32_t m_actionCount = 0;
    uint32_t m_actionIndex = 0;
    std::deque<uint32_t> m_types;
};

// The ids of an action's Get after the object list index, unpacked; null
// for a type that is not read. 'grid' picks the quad ids of a video
// processor action.
const std::vector<uint32_t>* NLX_KvxActionIds(uint32_t type, bool grid);
