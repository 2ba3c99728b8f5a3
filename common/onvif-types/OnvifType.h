#pragma once
// The mechanism of the ONVIF schema types. Each type is a plain struct
// NLX_Onvif + type name, with public members named after its elements and
// attributes, made from the rows of a type data file (Basic.inc, Ptz.inc ...)
// together with its descriptor and its token class (NLX_TokenOnvif + type
// name, whose table the descriptor's rows give). One generic Read and one
// generic Write walk the descriptor, so a type has no code of its own: adding
// a type is adding rows.
//
// The rows of a data file (one row a line):
//   NLX_ONVIF_ENUM(Name, L"value 0", L"value 1", ...)
//       a value table NLX_OnvifEnum + Name; a value's index is its position.
//   NLX_ONVIF_TYPE(Type, READ, WRITE, Base, member rows...)
//       READ   CLOSED  an element the type does not take fails with 602
//              OPEN    such an element is skipped whole
//              OPAQUE  the element's leading text is kept in `text` and every
//                      child skipped (with attributes: attribute-only types
//                      that keep their text); written without content
//       WRITE  CONTAINER  start tag, the children in table order, end tag
//              EMPTY      the element alone, with its attributes
//       Base   SoapType, or the type whose members this one inherits
//              (OnvifDeviceEntity, OnvifConfigurationEntity ...)
//   Member rows, in table order (child elements first, then attributes):
//   NLX_ONVIF_E(id, Name, KIND, OCC, ARG, INIT)       a child element
//   NLX_ONVIF_A(id, Name, KIND, OCC, ARG, INIT)       an unqualified attribute
//   NLX_ONVIF_IE(...), NLX_ONVIF_IA(...)              the same, for a member
//       the base holds: a derived type repeats the base's rows in its table
//   NLX_ONVIF_IAN(id, Name, KIND, OCC, ARG, INIT, NS)  an inherited
//       unqualified attribute whose table entry is in the namespace NS (a
//       message's device entity token, in the schema namespace)
//   NLX_ONVIF_ET(id, Member, L"Name", KIND, OCC, ARG, INIT)  an element whose
//       name is no identifier ("TLS1.1"); the member takes the identifier
//   NLX_ONVIF_AT(id, Member, L"Name", KIND, OCC, ARG, INIT)  the same for an
//       attribute ("X.509Token")
//   NLX_ONVIF_EN(id, Name, KIND, OCC, ARG, INIT, NS)  an element in another
//       namespace (NS: the key of NLX_NAMESPACE_..., XOP)
//   NLX_ONVIF_AQ(id, Name, KIND, OCC, ARG, INIT, NS)  an attribute qualified
//       with the namespace NS (XMLMIME)
//   NLX_ONVIF_ES(id, Name, KIND, OCC, ARG, INIT)  an element holding a secret
//       of any kind (a private key); masked as a SECRET string is
//   NLX_ONVIF_EU(id, Name, OCC)  a certificate usage: the element's text in
//       Name and its boolean attribute Critical (the one entry of
//       NLX_TokenOnvifCertificateUsage, a table without a class) in
//       NameCritical, written always
//     KIND  STRING, SECRET (a string that is never traced, and written as
//           NLX_LOG_SECRET_MASK while an NLX_OnvifMaskSecrets lives), INT, FLOAT,
//           DOUBLE, BOOL, ENUM (ARG: the value table), DURATION, TIME (ARG:
//           the timestamp form, NLX_TOKEN_TIME_XS), QNAME, WORDS (strings
//           separated by blanks in one text), INTWORDS (the same of
//           integers), CLASS (ARG: the child type without NLX_Onvif),
//           EXTERNAL (ARG: a SOAP type's full name, NLX_WsnBaseFilterType)
//     OCC   ONE       always written; a missing one keeps its value
//           FLAG      written while <Name>Present is set; Read sets it when
//                     the member was read
//           FLAG_SET  the same, with the flag set by the constructor
//           PTR       an owned pointer (std::unique_ptr), written when set
//           LIST      a vector, one element per item (of a CLASS: owned
//                     pointers)
//     INIT  the constructor value; empty for 0, false, empty, null (-1 for
//           enumerations, unset for timestamps)
//
// A group source may set NLX_ONVIF_DATA_STRICT (the messages do): an
// enumeration that would be written (element or attribute, a list's item)
// whose value its table lacks is then not written as "???": Write returns
// 200 before the element. The types written inside a strict one, at any
// depth, are checked the same.
// Every list read from outside input ends at NLX_ONVIF_MAX_LIST_ITEMS items
// (602).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/SecretMask.h"
#include "core/SourceFile.h"
#include "core/Status.h"
#include "core/Timestamp.h"
#include "soap/SoapTables.h"
#include "soap/SoapType.h"
#include "xml/Namespace.h"
#include "xml/Token.h"

enum NLX_OnvifKind : uint8_t {
    NLX_ONVIF_KIND_STRING,
    NLX_ONVIF_KIND_SECRET,
    NLX_ONVIF_KIND_INT,
    NLX_ONVIF_KIND_FLOAT,
    NLX_ONVIF_KIND_DOUBLE,
    NLX_ONVIF_KIND_BOOL,
    NLX_ONVIF_KIND_ENUM,
    NLX_ONVIF_KIND_DURATION,
    NLX_ONVIF_KIND_TIME,
    NLX_ONVIF_KIND_QNAME,
    NLX_ONVIF_KIND_WORDS,
    NLX_ONVIF_KIND_INTWORDS,
    NLX_ONVIF_KIND_CLASS,
    // a string element with a boolean attribute kept beside it (NLX_ONVIF_EU)
    NLX_ONVIF_KIND_USAGE,
    // a class of a lower layer (ARG: its full name, with Read and Write as the
    // SOAP types have them), held as CLASS is
    NLX_ONVIF_KIND_EXTERNAL = NLX_ONVIF_KIND_CLASS,
};

enum NLX_OnvifOccurrence : uint8_t {
    NLX_ONVIF_OCC_ONE,
    NLX_ONVIF_OCC_FLAG,
    NLX_ONVIF_OCC_FLAG_SET,
    NLX_ONVIF_OCC_PTR,
    NLX_ONVIF_OCC_LIST,
};

enum NLX_OnvifReadVariant : uint8_t {
    NLX_ONVIF_READ_CLOSED,
    NLX_ONVIF_READ_OPEN,
    NLX_ONVIF_READ_OPAQUE,
};

enum NLX_OnvifWriteForm : uint8_t {
    NLX_ONVIF_WRITE_CONTAINER,
    NLX_ONVIF_WRITE_EMPTY,
};

// A value table: {name, index, no namespace} rows ended by {null, -1, null}.
template <size_t N>
struct NLX_OnvifEnumTable {
    NLX_TokenEntry rows[N + 1];
};

template <size_t N>
constexpr NLX_OnvifEnumTable<N> NLX_OnvifMakeEnum(const wchar_t* const (&names)[N]) {
    NLX_OnvifEnumTable<N> table{};
    for (size_t i = 0; i < N; ++i) table.rows[i] = {names[i], static_cast<int32_t>(i), nullptr};
    table.rows[N] = {nullptr, -1, nullptr};
    return table;
}

constexpr int32_t NLX_OnvifEnumInitial() {
    return -1;
}
constexpr int32_t NLX_OnvifEnumInitial(int32_t value) {
    return value;
}

// A new default object in the owning slot, the one it held deleted; 101
// with the slot null when no memory is left.
template <class T>
NLX_Status NLX_NewPointee(std::unique_ptr<T>& slot) {
    slot.reset(new (std::nothrow) T());
    return slot ? 0 : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

template <class T>
void NLX_DeletePointee(std::unique_ptr<T>& slot) {
    slot.reset();
}

// Deletes every item and empties the vector; its capacity stays.
template <class T>
void NLX_DeleteVectorItems(std::vector<std::unique_ptr<T>>& items) {
    items.clear();
}

// What the generic code does with a child type's owning pointer and list.
// Children are reached as void pointers, so that a class of a lower layer
// with the same Read and Write (NLX_XmlBinaryInclude) is held as the types are.
struct NLX_OnvifChildOps {
    NLX_Status (*create)(void* slot, void*& object);
    void* (*get)(void* slot);
    NLX_Status (*append)(void* list, void*& object);
    size_t (*count)(const void* list);
    void* (*item)(void* list, size_t index);
    NLX_Status (*read)(void* object, NLX_XmlReader& reader, NLX_Token& parent);
    NLX_Status (*write)(void* object, NLX_XmlWriter& writer, NLX_Token& parent);
    // takes the pointee out of the slot; the caller owns it (types only)
    NLX_SoapType* (*release)(void* slot);
};

template <class T>
struct NLX_OnvifChildOpsOf {
    using Slot = std::unique_ptr<T>;
    using List = std::vector<Slot>;
    static NLX_Status Create(void* slot, void*& object) {
        Slot& pointee = *static_cast<Slot*>(slot);
        NLX_Status status = NLX_NewPointee(pointee);
        object = pointee.get();
        return status;
    }
    static void* Get(void* slot) { return static_cast<Slot*>(slot)->get(); }
    static NLX_Status Append(void* list, void*& object) {
        Slot item(new (std::nothrow) T());
        object = item.get();
        if (!item)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        static_cast<List*>(list)->push_back(std::move(item));
        return 0;
    }
    static size_t Count(const void* list) { return static_cast<const List*>(list)->size(); }
    static void* Item(void* list, size_t index) { return (*static_cast<List*>(list))[index].get(); }
    static NLX_Status Read(void* object, NLX_XmlReader& reader, NLX_Token& parent) {
        return static_cast<T*>(object)->Read(reader, parent);
    }
    static NLX_Status Write(void* object, NLX_XmlWriter& writer, NLX_Token& parent) {
        return static_cast<T*>(object)->Write(writer, parent);
    }
    static NLX_SoapType* Release(void* slot) {
        if constexpr (std::is_base_of_v<NLX_SoapType, T>)
            return static_cast<Slot*>(slot)->release();
        else
            return nullptr;
    }
    static constexpr NLX_OnvifChildOps kOps = {&Create, &Get,  &Append, &Count,
                                               &Item,   &Read, &Write,  &Release};
};

struct NLX_OnvifTypeInfo;

// Items of one list a document may hold; one more ends the read with 602.
inline constexpr size_t NLX_ONVIF_MAX_LIST_ITEMS = 10000;

// One member row: the name-table entry and how the member is held.
struct NLX_OnvifMember {
    int32_t id = -1;
    const wchar_t* name = nullptr;
    const wchar_t* ns = nullptr;
    NLX_OnvifKind kind = NLX_ONVIF_KIND_STRING;
    NLX_OnvifOccurrence occurrence = NLX_ONVIF_OCC_ONE;
    bool attribute = false;
    bool inherited = false;                    // the member is the base's
    bool qualified = false;                    // an attribute written with its entry's namespace
    bool secret = false;                       // masked while an NLX_OnvifMaskSecrets lives
    const NLX_TokenEntry* values = nullptr;    // ENUM
    const NLX_OnvifChildOps* child = nullptr;  // CLASS
    const NLX_OnvifTypeInfo* (*childInfo)() = nullptr;
    int32_t form = 0;  // TIME
    void* (*member)(NLX_SoapType& object) = nullptr;
    bool* (*flag)(NLX_SoapType& object) = nullptr;  // the presence flag, if any
    bool flagInitial = false;
    const wchar_t* initial = nullptr;                   // the constructor value as the row gives it
    bool* (*critical)(NLX_SoapType& object) = nullptr;  // USAGE: <Name>Critical
};

// The name table of a type: its member rows' entries, ended by the rows'
// end mark.
template <size_t N>
constexpr std::array<NLX_TokenEntry, N> NLX_OnvifNameTable(const NLX_OnvifMember (&members)[N]) {
    std::array<NLX_TokenEntry, N> table{};
    for (size_t i = 0; i < N; ++i) table[i] = {members[i].name, members[i].id, members[i].ns};
    return table;
}

// The attribute of a certificate usage element (NLX_ONVIF_EU), a table
// without a type.
NLX_SOAP_TOKEN_CLASS(OnvifCertificateUsage)
namespace NLX_TokenOnvifCertificateUsageId {
enum Row : int32_t { Critical = 0 };
}

// The descriptor of one type, which the registry lists.
struct NLX_OnvifTypeInfo {
    const wchar_t* className;
    const wchar_t* tableName;  // the token class
    const NLX_TokenEntry* (*table)();
    const NLX_OnvifMember* members;
    size_t memberCount;
    NLX_OnvifReadVariant read;
    NLX_OnvifWriteForm write;
    const NLX_OnvifTypeInfo* base;
    // the source-file object of the family, which the traces name
    const NLX_SourceFile& (*source)();
    std::unique_ptr<NLX_SoapType> (*create)();
    std::wstring* (*text)(NLX_SoapType& object);  // OPAQUE: the kept text
    bool strict;                                  // NLX_ONVIF_DATA_STRICT

    std::span<const NLX_OnvifMember> Members() const { return {members, memberCount}; }
};

template <class T>
constexpr const NLX_OnvifTypeInfo* NLX_OnvifInfoOf() {
    if constexpr (requires { T::kInfo; })
        return &T::kInfo;
    else
        return nullptr;
}

template <class T>
std::unique_ptr<NLX_SoapType> NLX_OnvifCreate() {
    return std::unique_ptr<NLX_SoapType>(new (std::nothrow) T());
}

// The registry's factory: a new default object of the class; null when no
// memory is left.
std::unique_ptr<NLX_SoapType> NLX_OnvifNewObject(const NLX_OnvifTypeInfo& info);
// For tests: every NLX_OnvifNewObject of that class fails (null) until it is
// called again with another class or null.
void NLX_OnvifFailCreation(const NLX_OnvifTypeInfo* info);

// The one source-file object of the ONVIF types ("OnvifTypes").
const NLX_SourceFile& NLX_OnvifTypesSource();

// Read and Write of every type: one walk over the type's descriptor.
NLX_Status NLX_OnvifRead(const NLX_OnvifTypeInfo& info, NLX_SoapType& object, NLX_XmlReader& reader,
                         NLX_Token& parent);
NLX_Status NLX_OnvifWrite(const NLX_OnvifTypeInfo& info, NLX_SoapType& object,
                          NLX_XmlWriter& writer, NLX_Token& parent);
// While one lives, the types written on this thread put NLX_LOG_SECRET_MASK
// in place of every secret member's value (a secret class member becomes an
// element with the mask as its text), so that a message trace shows no
// secret. Nests.
class NLX_OnvifMaskSecrets {
  public:
    NLX_OnvifMaskSecrets();
    ~NLX_OnvifMaskSecrets();
    NLX_OnvifMaskSecrets(const NLX_OnvifMaskSecrets&) = delete;
    NLX_OnvifMaskSecrets& operator=(const NLX_OnvifMaskSecrets&) = delete;

    static bool Active();
};

// Masks received XML text as it passes, in pieces of any size: the content of
// every element named after a secret member of the registered types (a
// password, a key) becomes NLX_LOG_SECRET_MASK, children and all, whatever
// its namespace prefix. For traces of replies, which are shown as they came
// rather than written again. Reset before the next document.
class NLX_OnvifSecretTextMasker {
  public:
    void Reset() { *this = NLX_OnvifSecretTextMasker(); }
    void Mask(std::string_view piece, std::string& out);

  private:
    void EndTag(std::string& out);

    std::string m_tag;  // the markup since '<', while inside it
    bool m_inTag = false;
    int m_secretDepth = 0;  // inside a secret element: the open elements
};

// Part of every type's destructor: a pointer member of the type's own class
// (a chain, such as nested transports) is freed link by link, so a chain as
// deep as the reader allows is freed without a recursion of that depth.
void NLX_OnvifUnlinkChains(const NLX_OnvifTypeInfo& info, NLX_SoapType& object);

// Puts the name tables of the ONVIF types into the SOAP layer's list
// (NLX_SoapNameTables); called at start-up, before a walk over that list.
void NLX_RegisterOnvifTypes();
// The name table of each class, in the form of the SOAP layer's list.
std::vector<NLX_SoapNameTable> NLX_OnvifNameTables(
    std::span<const NLX_OnvifTypeInfo* const> classes);

// Every type class: the ONVIF types, then what later libraries register
// (the message classes) at start-up.
std::vector<const NLX_OnvifTypeInfo*> NLX_OnvifRegistry();
// The ONVIF schema types of the data files (onvif-types/OnvifTypes.cpp).
std::span<const NLX_OnvifTypeInfo* const> NLX_OnvifSchemaTypes();
void NLX_OnvifRegisterClasses(std::span<const NLX_OnvifTypeInfo* const> classes);
const NLX_OnvifTypeInfo* NLX_OnvifFindClass(std::wstring_view className);
