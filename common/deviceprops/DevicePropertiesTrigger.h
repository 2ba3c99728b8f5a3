#pragma once
// The triggers of a device's behaviour as configuration groups: an entry
// ("trigger") owns one task trigger, a trigger set ("triggerset") is a list
// of entries that fires when any of them fires, and the trigger-set list
// ("triggersets") holds the sets that tasks name by id.

#include <cstdint>
#include <memory>
#include <string>

#include "deviceprops/DevicePropertiesBase.h"
#include "deviceprops/TaskTrigger.h"

class NLX_DevicePropertiesTrigger : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesTrigger() = default;
    NLX_DevicePropertiesTrigger(const NLX_DevicePropertiesTrigger& other);
    // The base fields and a clone of the other's trigger (none when the
    // clone cannot be made).
    NLX_DevicePropertiesTrigger& operator=(const NLX_DevicePropertiesTrigger& other);

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    // Takes ownership (null allowed) and marks the entry modified.
    NLX_Status SetTrigger(NLX_TaskTrigger* trigger);
    NLX_TaskTrigger* GetTrigger() const { return m_trigger.get(); }
    // The trigger's description, or "<no trigger>".
    void Describe(std::wstring& text) const;

  private:
    std::unique_ptr<NLX_TaskTrigger> m_trigger;
};

class NLX_DevicePropertiesTriggerSet
    : public NLX_DevicePropertiesObjectListT<NLX_DevicePropertiesTrigger> {
  public:
    NLX_DevicePropertiesTriggerSet() = default;
    NLX_DevicePropertiesTriggerSet(const NLX_DevicePropertiesTriggerSet&) = default;

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    // A new entry with a trigger of the kind (0 to 3) and the next free
    // default id and name, appended; 200 for another kind.
    NLX_Status AddTrigger(int32_t kind, NLX_DevicePropertiesTrigger** entry);
    // The first entry whose trigger is of the kind; null when none.
    NLX_DevicePropertiesTrigger* FindTriggerByType(int32_t kind) const;
    // The entries' descriptions joined by " or "; an empty set replaces the
    // whole text by "<no triggers>".
    void Describe(std::wstring& text) const;
};

class NLX_DevicePropertiesTriggerSets
    : public NLX_DevicePropertiesObjectListT<NLX_DevicePropertiesTriggerSet> {
  public:
    NLX_DevicePropertiesTriggerSets() = default;
    NLX_DevicePropertiesTriggerSets(const NLX_DevicePropertiesTriggerSets&) = default;

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    // A new set read from the token's element; on failure none is made.
    NLX_Status ReadTriggerSet(std::unique_ptr<NLX_DevicePropertiesTriggerSet>& set,
                              NLX_XmlReader& reader, NLX_Token& token);
};
