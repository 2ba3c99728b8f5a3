/*
 * Holds the process-wide list of NTCIP objects and the look-ups into it. A load callback fills the
 * list through NLX_AddMibObjects while NLX_LoadMibOnce holds the lock alone; readers take an
 * NLX_MibReadHold first and then search by id or by identifier. The look-ups and the append take
 * no lock themselves, so their callers must hold it. Pointers they give stay valid until an unload
 * deletes the objects.
 */
#include "protocols-cohu-pelco-ntcip/ntcip/Mib.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// Written by the loads and the unload only, under the lock held alone; the
// messages read it under the lock shared (NLX_MibReadHold).
std::vector<std::unique_ptr<NLX_MibObject>>& Objects() {
    static std::vector<std::unique_ptr<NLX_MibObject>> objects;
    return objects;
}
std::shared_mutex& ListLock() {
    static std::shared_mutex lock;
    return lock;
}
bool g_loaded = false;  // under the lock

// A text that fills its field completely has no terminating zero, so the length is bounded by the
// field's size.
std::string TextOf(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

}  // namespace

NLX_MibObject::NLX_MibObject(const NLX_MibObjectDefinition& definition)
    : m_id(definition.id),
      m_name(TextOf(definition.name, sizeof definition.name)),
      m_type(definition.type),
      m_access(definition.access),
      m_maximum(definition.maximum),
      m_column(definition.rows != 0) {
    m_oid.FromDottedText(TextOf(definition.oid, sizeof definition.oid));
    if (m_type == NLX_VARIANT_INT32) {
        m_value.SetInt32(definition.defaultValue);
    } else if (m_type == NLX_VARIANT_OCTET_STRING) {
        // For an octet string the definition's default value is its size, not its content; the
        // value itself starts empty.
        m_size = definition.defaultValue;
        m_value.SetOctetString(std::string());
    }
    // Comes after the value is set, because the new rows are copies of it.
    if (m_column)
        SetRowCount(static_cast<uint32_t>(definition.rows));
}

NLX_Status NLX_MibObject::SetRowCount(uint32_t count) {
    m_rows.resize(count, m_value);
    return NLX_STATUS_OK;
}

// Appends without sorting or checking the order, yet the binary search in NLX_FindMibObjectByOid
// depends on it. Several calls must therefore also follow one another in ascending identifier
// order.
NLX_Status NLX_AddMibObjects(const NLX_MibObjectDefinition* definitions, size_t count) {
    if (count > 0 && !definitions)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    for (size_t i = 0; i < count; ++i)
        Objects().push_back(std::make_unique<NLX_MibObject>(definitions[i]));
    return NLX_STATUS_OK;
}

NLX_MibReadHold::NLX_MibReadHold() : m_hold(ListLock()) {}

// The callback runs with the lock held exclusively, so it must not take a read hold or call the
// unload, which would block on the same lock.
NLX_Status NLX_LoadMibOnce(NLX_Status (*load)(), bool& loaded) {
    std::unique_lock<std::shared_mutex> guard(ListLock());
    loaded = g_loaded;
    if (loaded)
        return NLX_STATUS_OK;
    NLX_Status status = load ? load() : NLX_STATUS_INVALID_PARAMETER;
    if (status != NLX_STATUS_OK) {
        // Drops what a failed load had already appended, so a later attempt does not add the same
        // objects twice.
        Objects().clear();
        return NLX_FAIL(status);
    }
    g_loaded = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_UnloadMib() {
    std::unique_lock<std::shared_mutex> guard(ListLock());
    Objects().clear();
    g_loaded = false;
    return NLX_STATUS_OK;
}

size_t NLX_GetMibObjectCount() {
    return Objects().size();
}

const NLX_MibObject* NLX_GetMibObject(size_t index) {
    return index < Objects().size() ? Objects()[index].get() : nullptr;
}

// Scans from the front, since the list is ordered by identifier and not by id.
NLX_Status NLX_FindMibObjectById(int32_t id, const NLX_MibObject*& object) {
    object = nullptr;
    for (const auto& candidate : Objects()) {
        if (candidate->GetId() == id) {
            object = candidate.get();
            return NLX_STATUS_OK;
        }
    }
    NLX_LOG(NLX_LOG_ERROR, L"MIB object with ID of %d (%X) not found", id, id);
    return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
}

NLX_Status NLX_FindMibObjectByOid(const NLX_ObjectIdentifier& oid, const NLX_MibObject*& object,
                                  uint32_t& instance) {
    object = nullptr;
    instance = 0;
    const auto& objects = Objects();
    // The list is in ascending byte order and no identifier leads another,
    // so at most one object leads the wanted one.
    size_t low = 0;
    size_t high = objects.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const NLX_ObjectIdentifier& candidate = objects[middle]->GetOid();
        // The prefix test must precede the comparison: a leading identifier also sorts before the
        // longer one, so the search would otherwise step past the match.
        if (candidate.IsPrefixOf(oid)) {
            object = objects[middle].get();
            NLX_Status status = candidate.GetArcAfterPrefix(oid, instance);
            return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
        }
        if (candidate < oid)
            low = middle + 1;
        else
            high = middle;
    }
    return NLX_FAIL(NLX_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME);
}
