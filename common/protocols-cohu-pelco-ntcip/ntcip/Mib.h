#pragma once
// The NTCIP object list: the SNMP objects the system names by small object
// ids, in ascending order of their encoded identifiers, found by id (when a
// request is built) or by the identifier of a received variable binding.
// Filled once before the first NTCIP message and only read afterwards, until
// the controller's exit empties it. A message reads it inside a read hold,
// which the unload waits for.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "core/ObjectIdentifier.h"
#include "core/Status.h"
#include "core/Variant.h"

inline constexpr int32_t NLX_MIB_READ_ONLY = 1;
inline constexpr int32_t NLX_MIB_READ_WRITE = 2;

// One constant row of an object table.
struct NLX_MibObjectDefinition {
    char oid[36];  // dotted, without the instance arc
    int32_t id;
    char name[36];
    int32_t defaultValue;  // an integer's initial value; an octet string's size
    int32_t type;          // NLX_VARIANT_INT32, _OCTET_STRING or _UINT32
    int32_t maximum;       // an octet string's largest length
    int32_t access;        // NLX_MIB_READ_ONLY or NLX_MIB_READ_WRITE
    int32_t rows;          // 0 for a scalar, else the rows of a table column
};

class NLX_MibObject {
  public:
    explicit NLX_MibObject(const NLX_MibObjectDefinition& definition);

    const NLX_ObjectIdentifier& GetOid() const { return m_oid; }
    int32_t GetId() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    // An integer's default, an empty octet string, or unset (an unsigned).
    const NLX_Variant& GetValue() const { return m_value; }
    int32_t GetType() const { return m_type; }
    int32_t GetSize() const { return m_size; }
    int32_t GetAccess() const { return m_access; }
    int32_t GetMaximum() const { return m_maximum; }
    bool IsColumn() const { return m_column; }
    uint32_t GetRowCount() const { return static_cast<uint32_t>(m_rows.size()); }
    const NLX_Variant& GetRow(uint32_t index) const { return m_rows.at(index); }
    // Keeps the first rows, new rows copy the value; always 0.
    NLX_Status SetRowCount(uint32_t count);

  private:
    NLX_ObjectIdentifier m_oid;
    int32_t m_id;
    std::string m_name;
    NLX_Variant m_value;
    int32_t m_type;
    int32_t m_size = 0;
    int32_t m_access;
    int32_t m_maximum;
    bool m_column;
    std::vector<NLX_Variant> m_rows;
};

// Appends one object per definition, in order (the definitions keep the
// order of their identifiers); 0.
NLX_Status NLX_AddMibObjects(const NLX_MibObjectDefinition* definitions, size_t count);
// Runs the load under the list's lock unless the list is loaded (then
// 'loaded' is true and nothing runs); a load that returns 0 marks the list
// loaded, a failed one leaves it empty. Several links may set up NTCIP at once.
NLX_Status NLX_LoadMibOnce(NLX_Status (*load)(), bool& loaded);
// Waits until no read hold is left (no NTCIP link or responder is building
// or reading a message), then deletes every object and clears the loaded
// mark; 0. A link or responder that runs on finds no object afterwards (100
// or noSuchName) until the list is loaded again.
NLX_Status NLX_UnloadMib();

// Keeps the list for as long as it lasts: the objects the look-ups give stay
// valid. Holds do not nest on one thread.
class NLX_MibReadHold {
  public:
    NLX_MibReadHold();
    NLX_MibReadHold(const NLX_MibReadHold&) = delete;
    NLX_MibReadHold& operator=(const NLX_MibReadHold&) = delete;

  private:
    std::shared_lock<std::shared_mutex> m_hold;
};
size_t NLX_GetMibObjectCount();
// The object at a place of the list (null past its end).
const NLX_MibObject* NLX_GetMibObject(size_t index);

// The look-ups, inside a read hold wherever the list may be unloaded
// meanwhile. 100 with an Error entry when no object has the id.
NLX_Status NLX_FindMibObjectById(int32_t id, const NLX_MibObject*& object);
// The object whose identifier leads the wanted one, and the one arc after it
// (0 when there is none): 392 (no such name) with a null object when none
// leads it; 105 for a cut arc and 201 for more than one arc, with the object.
NLX_Status NLX_FindMibObjectByOid(const NLX_ObjectIdentifier& oid, const NLX_MibObject*& object,
                                  uint32_t& instance);
