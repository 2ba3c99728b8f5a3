/*
 * Reads, writes, copies and describes triggers at three levels: an entry owning at most one task
 * trigger, a set of entries, and a list of sets. The two lists hand their elements to ReadList and
 * WriteList with their own token type, while an entry builds the concrete trigger from the element
 * id and lets it read itself. An entry owns its trigger through a unique_ptr, so pointers handed
 * out by the lookups are borrowed. Edits raise an entry's modified flag, and its Read and Write
 * clear it only after they have succeeded to the end.
 */
#include "deviceprops/DevicePropertiesTrigger.h"

#include <new>

#include "core/Log.h"

// ---- entry

NLX_DevicePropertiesTrigger::NLX_DevicePropertiesTrigger(const NLX_DevicePropertiesTrigger& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

// The trigger is duplicated through its own Clone, which keeps its concrete kind. When that fails
// the old trigger is gone all the same, and the entry ends up empty with a trace.
NLX_DevicePropertiesTrigger& NLX_DevicePropertiesTrigger::operator=(
    const NLX_DevicePropertiesTrigger& other) {
    NLX_DevicePropertiesBase::operator=(other);
    if (&other == this)
        return *this;
    m_trigger.reset(other.m_trigger ? other.m_trigger->Clone() : nullptr);
    if (other.m_trigger && !m_trigger)
        NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
    return *this;
}

// Null means that the entry itself could not be allocated; a failed copy of the trigger inside it
// shows only as an entry without one.
NLX_DevicePropertiesBase* NLX_DevicePropertiesTrigger::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesTrigger(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesTrigger::GetDefaultIdAndNamePrefixes() const {
    return {L"Trigger", L"Trigger"};
}

// The previous trigger is destroyed here, so a pointer obtained from GetTrigger before the call
// must not be used after it.
NLX_Status NLX_DevicePropertiesTrigger::SetTrigger(NLX_TaskTrigger* trigger) {
    m_trigger.reset(trigger);
    SetModified(true);
    return NLX_STATUS_OK;
}

void NLX_DevicePropertiesTrigger::Describe(std::wstring& text) const {
    if (m_trigger)
        m_trigger->Describe(text);
    else
        text += L"<no trigger>";
}

// An entry without a trigger is written as an element with no trigger child. The end element and
// the cleared flag come only after everything before them has succeeded.
NLX_Status NLX_DevicePropertiesTrigger::Write(NLX_XmlWriter& writer) {
    NLX_TokenTrigger token;
    NLX_Status status = WriteElement(token, NLX_TokenTriggerId::trigger, writer);
    if (status == NLX_STATUS_OK && m_trigger)
        status = m_trigger->Write(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesTrigger::Read(NLX_XmlReader& reader, NLX_Token& start) {
    // Dropped first, so an element without children leaves the entry empty instead of keeping the
    // earlier trigger.
    m_trigger.reset();
    ReadAttributes(start);
    NLX_TokenTrigger token;
    // The trigger kind is the child's element id less one: child id 1 makes kind 0 and child id 4
    // makes kind 3.
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        // with several trigger elements the last one holds
        m_trigger.reset(NLX_CreateTaskTrigger(child.Id() - 1));
        if (!m_trigger)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        NLX_Status s = m_trigger->Read(reader, child);
        return s == NLX_STATUS_OK ? s : NLX_FAIL(s);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

// ---- trigger set

NLX_DevicePropertiesBase* NLX_DevicePropertiesTriggerSet::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesTriggerSet(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesTriggerSet::GetDefaultIdAndNamePrefixes() const {
    return {L"TriggerSet", L"Trigger Set"};
}

NLX_Status NLX_DevicePropertiesTriggerSet::Read(NLX_XmlReader& reader, NLX_Token& start) {
    NLX_Status status = ReadList<NLX_TokenTriggerSet>(reader, start, 1);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DevicePropertiesTriggerSet::Write(NLX_XmlWriter& writer) {
    NLX_Status status = WriteList<NLX_TokenTriggerSet>(writer);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Builds the entry completely before it joins the list, so a failed allocation leaves the set
// unchanged. The pointer given back through entry is optional and borrowed; the set keeps
// ownership.
NLX_Status NLX_DevicePropertiesTriggerSet::AddTrigger(int32_t kind,
                                                      NLX_DevicePropertiesTrigger** entry) {
    if (entry != nullptr)
        *entry = nullptr;
    // Relies on the kinds being consecutive between these two constants.
    if (kind < NLX_TRIGGER_SCHEDULE || kind > NLX_TRIGGER_DETECTOR) {
        NLX_LOG(NLX_LOG_ERROR, L"TriggerSet - Unknown trigger type %d", kind);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    std::unique_ptr<NLX_DevicePropertiesTrigger> item(new (std::nothrow)
                                                          NLX_DevicePropertiesTrigger);
    if (!item)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_TaskTrigger* trigger = NLX_CreateTaskTrigger(kind);
    if (trigger == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    item->SetTrigger(trigger);
    // Taken before the move, which leaves item null.
    NLX_DevicePropertiesTrigger* added = item.get();
    AddItem(std::move(item));
    SetModified(true);
    if (entry != nullptr)
        *entry = added;
    return NLX_STATUS_OK;
}

// The loop has no count and relies on GetItem returning null past the end. Entries without a
// trigger are passed over.
NLX_DevicePropertiesTrigger* NLX_DevicePropertiesTriggerSet::FindTriggerByType(int32_t kind) const {
    for (size_t i = 0;; ++i) {
        NLX_DevicePropertiesTrigger* entry = GetItem(i);  // each under the set's lock
        if (entry == nullptr)
            return nullptr;
        if (entry->GetTrigger() != nullptr && entry->GetTrigger()->GetType() == kind)
            return entry;
    }
}

void NLX_DevicePropertiesTriggerSet::Describe(std::wstring& text) const {
    if (GetItems().empty()) {
        text = L"<no triggers>";
        return;
    }
    bool first = true;
    // Entries append to the text, so two of them give "first or second"; one without a trigger
    // still takes its place as "<no trigger>".
    for (const auto& entry : GetItems()) {
        if (!first)
            text += L" or ";
        first = false;
        entry->Describe(text);
    }
}

// ---- list of sets

NLX_DevicePropertiesBase* NLX_DevicePropertiesTriggerSets::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesTriggerSets(*this);
}

// The id prefix is the same as that of a single set; only the name prefix differs.
NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesTriggerSets::GetDefaultIdAndNamePrefixes() const {
    return {L"TriggerSet", L"Trigger Sets"};
}

NLX_Status NLX_DevicePropertiesTriggerSets::Read(NLX_XmlReader& reader, NLX_Token& start) {
    NLX_Status status = ReadList<NLX_TokenTriggerSets>(reader, start, 1);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DevicePropertiesTriggerSets::Write(NLX_XmlWriter& writer) {
    NLX_Status status = WriteList<NLX_TokenTriggerSets>(writer);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// A set the caller passed in is destroyed before reading starts, so it is lost even when the read
// fails.
NLX_Status NLX_DevicePropertiesTriggerSets::ReadTriggerSet(
    std::unique_ptr<NLX_DevicePropertiesTriggerSet>& set, NLX_XmlReader& reader, NLX_Token& token) {
    set.reset(new (std::nothrow) NLX_DevicePropertiesTriggerSet);
    if (!set)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = set->Read(reader, token);
    if (status != NLX_STATUS_OK) {
        set.reset();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}
