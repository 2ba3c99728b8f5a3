/*
 * Holds one value of a changing type: a type tag says which member is in use, and strings and
 * object identifiers live on the heap and belong to the variant. Changing the type frees the old
 * value through Clear before the new member and tag are stored, since the tag decides what has to
 * be deleted. A string or identifier type may also hold a null pointer; the readers treat it as
 * empty, while comparison and ToText keep it apart from an empty value. Copies duplicate owned
 * values, and moves hand over the pointer and leave the source unknown. There is no locking here,
 * so a variant shared between threads needs protection from its user.
 */
#include "core/Variant.h"

#include "core/Log.h"
#include "core/SourceFile.h"

// Lists of many values are read and written across threads.
static_assert(sizeof(NLX_Variant) <= 16, "a variant is a type and one member");

// A status is stored in the same member as an INT32, and only the tag tells them apart. Building
// it here makes sure that the tag is STATUS, so that GetStatus accepts it and GetInteger does not.
NLX_Variant NLX_Variant::FromStatus(NLX_Status status) {
    NLX_Variant v;
    v.SetStatus(status);
    return v;
}

// Makes a deep copy. The self check is needed because Clear would delete the value about to be
// copied. The tag is set last: if an allocation throws, this variant is left unknown with a null
// pointer, and its former value is gone.
NLX_Variant& NLX_Variant::operator=(const NLX_Variant& other) {
    if (this == &other)
        return *this;
    Clear();
    switch (other.m_type) {
        case NLX_VARIANT_INT32:
        case NLX_VARIANT_STATUS:
        case NLX_VARIANT_UINT32:
        case NLX_VARIANT_FLOAT:
        case NLX_VARIANT_POINTER:
            CopyScalar(other);
            break;
        case NLX_VARIANT_UNKNOWN:
        case NLX_VARIANT_NULL:
            break;
        case NLX_VARIANT_OCTET_STRING:
        case NLX_VARIANT_STRING_ASCII:
            // Clear has already set the pointer to null, so a null string in the source stays null
            // in the copy without an else branch.
            if (other.m_bytes)
                m_bytes = new std::string(*other.m_bytes);
            break;
        case NLX_VARIANT_STRING_UNICODE:
            if (other.m_wide)
                m_wide = new std::wstring(*other.m_wide);
            break;
        case NLX_VARIANT_OBJECT_IDENTIFIER:
            if (other.m_oid) {
                // Held by a unique_ptr until the identifier is filled, so it is freed if Assign
                // throws.
                auto oid = std::make_unique<NLX_ObjectIdentifier>();
                oid->Assign(*other.m_oid);
                m_oid = oid.release();
            }
            break;
        default:
            // Leaves this variant unknown, as Clear made it, rather than taking over a tag that
            // the other methods cannot handle.
            NLX_LOG(NLX_LOG_ERROR, L"Variant - Unknown type in assignment: %d", other.m_type);
            return *this;
    }
    m_type = other.m_type;
    return *this;
}

// Frees an owned value first, because TakeValue overwrites the pointer without deleting it. No new
// storage is allocated, which fits the noexcept promise.
NLX_Variant& NLX_Variant::operator=(NLX_Variant&& other) noexcept {
    if (this == &other)
        return *this;
    if (OwnsValue())
        Clear();
    TakeValue(other);
    return *this;
}

// A new variant owns nothing yet, so nothing needs freeing before the value is taken.
NLX_Variant::NLX_Variant(NLX_Variant&& other) noexcept {
    TakeValue(other);
}

// Hands over the owned pointer instead of copying the text or identifier. Precondition: this
// variant owns nothing, or that value would leak.
void NLX_Variant::TakeValue(NLX_Variant& other) noexcept {
    switch (other.m_type) {
        case NLX_VARIANT_OCTET_STRING:
        case NLX_VARIANT_STRING_ASCII:
            m_bytes = other.m_bytes;
            break;
        case NLX_VARIANT_STRING_UNICODE:
            m_wide = other.m_wide;
            break;
        case NLX_VARIANT_OBJECT_IDENTIFIER:
            m_oid = other.m_oid;
            break;
        // Reached by the scalar types and also by NULL and UNKNOWN, for which CopyScalar only sets
        // the member to null.
        default:
            CopyScalar(other);
            break;
    }
    m_type = other.m_type;
    // The other owns nothing now; it is left unknown.
    other.m_pointer = nullptr;
    // Without this reset both variants would claim the same heap object, and clearing each would
    // delete it twice.
    other.m_type = NLX_VARIANT_UNKNOWN;
}

// Copies only the member and leaves m_type to the caller. It frees nothing, so it must not be
// called on a variant that still owns a value.
void NLX_Variant::CopyScalar(const NLX_Variant& other) {
    m_pointer = nullptr;
    switch (other.m_type) {
        case NLX_VARIANT_INT32:
        case NLX_VARIANT_STATUS:
            m_int = other.m_int;
            break;
        case NLX_VARIANT_UINT32:
            m_uint = other.m_uint;
            break;
        case NLX_VARIANT_FLOAT:
            m_float = other.m_float;
            break;
        case NLX_VARIANT_POINTER:
            m_pointer = other.m_pointer;
            break;
        default:
            break;
    }
}

// Gives the string to the caller without copying it. A null result means either another type,
// which is left unchanged, or a Unicode value that held no string; in the second case the variant
// has become unknown.
std::unique_ptr<std::wstring> NLX_Variant::ReleaseUnicodeString() {
    if (m_type != NLX_VARIANT_STRING_UNICODE)
        return nullptr;
    std::unique_ptr<std::wstring> text(m_wide);
    // The variant must forget the pointer, or a later Clear would delete the string that the
    // caller now owns.
    m_pointer = nullptr;
    m_type = NLX_VARIANT_UNKNOWN;
    return text;
}

NLX_Variant& NLX_Variant::operator=(int32_t value) {
    SetInt32(value);
    return *this;
}

NLX_Variant& NLX_Variant::operator=(uint32_t value) {
    SetUInt32(value);
    return *this;
}

// A std::string is stored as octets, so it prints as hexadecimal. For text use SetAsciiString.
NLX_Variant& NLX_Variant::operator=(const std::string& octets) {
    SetOctetString(octets);
    return *this;
}

NLX_Variant& NLX_Variant::operator=(const std::wstring& text) {
    SetUnicodeString(text);
    return *this;
}

NLX_Variant& NLX_Variant::operator=(const NLX_ObjectIdentifier& oid) {
    SetObjectIdentifier(oid);
    return *this;
}

// Stores the address only; the variant does not own what it points to.
NLX_Variant& NLX_Variant::operator=(void* pointer) {
    SetPointer(pointer);
    return *this;
}

// Deletes by tag, so the tag must match the stored member at this moment. A POINTER value falls to
// the default branch, because its target belongs to someone else. Deleting a null string or
// identifier has no effect.
void NLX_Variant::Clear() {
    switch (m_type) {
        case NLX_VARIANT_OCTET_STRING:
        case NLX_VARIANT_STRING_ASCII:
            delete m_bytes;
            break;
        case NLX_VARIANT_STRING_UNICODE:
            delete m_wide;
            break;
        case NLX_VARIANT_OBJECT_IDENTIFIER:
            delete m_oid;
            break;
        default:
            break;
    }
    // The setters and the copy assignment rely on this null when they store a string type without
    // a string.
    m_pointer = nullptr;
    m_type = NLX_VARIANT_UNKNOWN;
}

// NULL is a value in its own right: it does not equal an unknown variant and prints as "NULL"
// rather than "UNKNOWN".
void NLX_Variant::SetNull() {
    Clear();
    m_type = NLX_VARIANT_NULL;
}

// Clear has to come first: it needs the old tag and pointer to free an owned value, and it would
// wipe a number stored before it. The other scalar setters keep the same order.
void NLX_Variant::SetInt32(int32_t value) {
    Clear();
    m_int = value;
    m_type = NLX_VARIANT_INT32;
}

void NLX_Variant::SetUInt32(uint32_t value) {
    Clear();
    m_uint = value;
    m_type = NLX_VARIANT_UINT32;
}

void NLX_Variant::SetFloat(float value) {
    Clear();
    m_float = value;
    m_type = NLX_VARIANT_FLOAT;
}

// The caller must keep the target alive for as long as the address is used; Clear does not free
// it.
void NLX_Variant::SetPointer(void* pointer) {
    Clear();
    m_pointer = pointer;
    m_type = NLX_VARIANT_POINTER;
}

void NLX_Variant::SetStatus(NLX_Status status) {
    Clear();
    m_int = status;
    m_type = NLX_VARIANT_STATUS;
}

// Reuses the existing string when the type already matches.
void NLX_Variant::SetOctetString(const std::string& octets) {
    if (m_type == NLX_VARIANT_OCTET_STRING && m_bytes) {
        *m_bytes = octets;
        return;
    }
    // The copy is made before Clear, so a failed allocation leaves the old value in place, and
    // octets may even refer to a string that Clear is about to delete.
    auto bytes = std::make_unique<std::string>(octets);
    Clear();
    m_bytes = bytes.release();
    m_type = NLX_VARIANT_OCTET_STRING;
}

// A null text is allowed and gives an ASCII value without a string. It must skip the in-place
// path, since assigning a null char pointer to a std::string is undefined. The text is read up to
// its first zero byte.
void NLX_Variant::SetAsciiString(const char* text) {
    if (m_type == NLX_VARIANT_STRING_ASCII && m_bytes && text != nullptr) {
        *m_bytes = text;
        return;
    }
    auto bytes = text ? std::make_unique<std::string>(text) : nullptr;
    Clear();
    m_bytes = bytes.release();
    m_type = NLX_VARIANT_STRING_ASCII;
}

void NLX_Variant::SetUnicodeString(const std::wstring& text) {
    if (m_type == NLX_VARIANT_STRING_UNICODE && m_wide) {
        *m_wide = text;
        return;
    }
    auto wide = std::make_unique<std::wstring>(text);
    Clear();
    m_wide = wide.release();
    m_type = NLX_VARIANT_STRING_UNICODE;
}

// Takes over the contents of the caller's string, which should be treated as unspecified
// afterwards.
void NLX_Variant::SetUnicodeString(std::wstring&& text) {
    if (m_type == NLX_VARIANT_STRING_UNICODE && m_wide) {
        *m_wide = std::move(text);
        return;
    }
    auto wide = std::make_unique<std::wstring>(std::move(text));
    Clear();
    m_wide = wide.release();
    m_type = NLX_VARIANT_STRING_UNICODE;
}

// Adopts the caller's string without copying it, the counterpart of ReleaseUnicodeString. A null
// pointer gives a Unicode value without a string.
void NLX_Variant::SetUnicodeString(std::unique_ptr<std::wstring> text) {
    Clear();
    m_wide = text.release();
    m_type = NLX_VARIANT_STRING_UNICODE;
}

void NLX_Variant::SetUnicodeString(const wchar_t* text) {
    if (text == nullptr) {
        // Clear leaves the pointer null, so setting the tag alone makes a Unicode value without a
        // string.
        Clear();
        m_type = NLX_VARIANT_STRING_UNICODE;
        return;
    }
    // The temporary string is complete before the old value is touched, so text may point into
    // this variant's own string.
    SetUnicodeString(std::wstring(text));
}

void NLX_Variant::SetObjectIdentifier(const NLX_ObjectIdentifier& oid) {
    if (m_type == NLX_VARIANT_OBJECT_IDENTIFIER && m_oid) {
        // Skips the assignment when the caller passes the very identifier stored here.
        if (m_oid != &oid)
            m_oid->Assign(oid);
        return;
    }
    auto copy = std::make_unique<NLX_ObjectIdentifier>();
    copy->Assign(oid);
    Clear();
    m_oid = copy.release();
    m_type = NLX_VARIANT_OBJECT_IDENTIFIER;
}

// Accepts both integer types and converts without a range check: an unsigned 4294967295 comes out
// as -1. On a wrong type the output is left unchanged, as in the other getters that return a
// status.
NLX_Status NLX_Variant::GetInteger(int32_t& value) const {
    if (m_type != NLX_VARIANT_INT32 && m_type != NLX_VARIANT_UINT32)
        return NLX_STATUS_INVALID_CALL;
    value = m_type == NLX_VARIANT_INT32 ? m_int : static_cast<int32_t>(m_uint);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Variant::GetInteger(uint32_t& value) const {
    if (m_type != NLX_VARIANT_INT32 && m_type != NLX_VARIANT_UINT32)
        return NLX_STATUS_INVALID_CALL;
    // The reverse conversion wraps too: a stored -1 comes out as 4294967295.
    value = m_type == NLX_VARIANT_UINT32 ? m_uint : static_cast<uint32_t>(m_int);
    return NLX_STATUS_OK;
}

// Integers are not converted; only a value stored as a float is accepted.
NLX_Status NLX_Variant::GetFloat(float& value) const {
    if (m_type != NLX_VARIANT_FLOAT)
        return NLX_STATUS_INVALID_CALL;
    value = m_float;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Variant::GetOctetString(std::string& octets) const {
    if (m_type != NLX_VARIANT_OCTET_STRING)
        return NLX_STATUS_INVALID_CALL;
    // A value without a string succeeds with empty octets, so the caller cannot tell it from a
    // stored empty string here.
    octets = m_bytes ? *m_bytes : std::string();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Variant::GetAsciiString(std::string& text) const {
    if (m_type != NLX_VARIANT_STRING_ASCII)
        return NLX_STATUS_INVALID_CALL;
    text = m_bytes ? *m_bytes : std::string();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Variant::GetUnicodeString(std::wstring& text) const {
    if (m_type != NLX_VARIANT_STRING_UNICODE)
        return NLX_STATUS_INVALID_CALL;
    text = m_wide ? *m_wide : std::wstring();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Variant::GetObjectIdentifier(NLX_ObjectIdentifier& oid) const {
    if (m_type != NLX_VARIANT_OBJECT_IDENTIFIER)
        return NLX_STATUS_INVALID_CALL;
    if (m_oid) {
        oid.Assign(*m_oid);
    } else {
        // Clears the caller's identifier so that an earlier one is not taken for the result.
        oid.Clear();
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Variant::GetPointer(void*& pointer) const {
    if (m_type != NLX_VARIANT_POINTER)
        return NLX_STATUS_INVALID_CALL;
    pointer = m_pointer;
    return NLX_STATUS_OK;
}

// An INT32 with the same number is refused, since the tag must be STATUS.
NLX_Status NLX_Variant::GetStatus(NLX_Status& status) const {
    if (m_type != NLX_VARIANT_STATUS)
        return NLX_STATUS_INVALID_CALL;
    status = m_int;
    return NLX_STATUS_OK;
}

// Gives an empty string for a wrong type as well. Use GetOctetString when the two cases must be
// told apart.
std::string NLX_Variant::ToOctetString() const {
    return m_type == NLX_VARIANT_OCTET_STRING && m_bytes ? *m_bytes : std::string();
}

std::wstring NLX_Variant::ToUnicodeString() const {
    return m_type == NLX_VARIANT_STRING_UNICODE && m_wide ? *m_wide : std::wstring();
}

// Returns a copy; a wrong type or a missing identifier gives a default-constructed one.
NLX_ObjectIdentifier NLX_Variant::ToObjectIdentifier() const {
    NLX_ObjectIdentifier oid;
    if (m_type == NLX_VARIANT_OBJECT_IDENTIFIER && m_oid)
        oid.Assign(*m_oid);
    return oid;
}

namespace {
// Equal when both are null or both hold equal values.
template <class Owner>
bool SameOwned(const Owner& a, const Owner& b) {
    // A missing value differs from an empty one: a null string does not equal a stored string of
    // length zero.
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}
}  // namespace

// Types must match exactly, with no numeric conversion: INT32 5 and UINT32 5 are unequal, although
// GetInteger reads both as 5. Owned values are compared by content and plain pointers by address.
bool NLX_Variant::operator==(const NLX_Variant& other) const {
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
        case NLX_VARIANT_INT32:
        case NLX_VARIANT_STATUS:
            return m_int == other.m_int;
        case NLX_VARIANT_UINT32:
            return m_uint == other.m_uint;
        case NLX_VARIANT_POINTER:
            return m_pointer == other.m_pointer;
        case NLX_VARIANT_FLOAT:
            // Ordinary float comparison: a variant holding NaN does not even equal itself, while
            // 0.0 equals -0.0.
            return m_float == other.m_float;
        case NLX_VARIANT_NULL:
        case NLX_VARIANT_UNKNOWN:
            return true;
        case NLX_VARIANT_OCTET_STRING:
        case NLX_VARIANT_STRING_ASCII:
            return SameOwned(m_bytes, other.m_bytes);
        case NLX_VARIANT_STRING_UNICODE:
            return SameOwned(m_wide, other.m_wide);
        case NLX_VARIANT_OBJECT_IDENTIFIER:
            return SameOwned(m_oid, other.m_oid);
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Variant - Unknown type in comparison: %d", m_type);
            return false;
    }
}

void NLX_Variant::WriteText(std::wostream& out) const {
    out << ToText();
}

// Gives a text for display or logging that does not record the type: INT32 5 and UINT32 5 both
// print "5", so the value cannot be rebuilt from it.
std::wstring NLX_Variant::ToText() const {
    switch (m_type) {
        case NLX_VARIANT_INT32:
            return std::to_wstring(m_int);
        case NLX_VARIANT_UINT32:
            return std::to_wstring(m_uint);
        case NLX_VARIANT_OCTET_STRING: {
            if (!m_bytes)
                return L"<Null pointer c_poOctetString>";
            std::wstring text;
            // Writes two hexadecimal digits per byte with a space between bytes: the bytes 10 and
            // 255 give "0A FF".
            for (size_t i = 0; i < m_bytes->size(); ++i) {
                if (i > 0)
                    text.push_back(L' ');
                // char may be signed; without the cast a byte of 0x80 or more could give a
                // negative index into the digits.
                uint8_t b = static_cast<uint8_t>((*m_bytes)[i]);
                text.push_back(L"0123456789ABCDEF"[b >> 4]);
                text.push_back(L"0123456789ABCDEF"[b & 15]);
            }
            return text;
        }
        case NLX_VARIANT_NULL:
            return L"NULL";
        case NLX_VARIANT_STRING_ASCII: {
            if (!m_bytes)
                return L"<Null pointer c_psStringAscii>";
            std::wstring text;
            // 7-bit text; other bytes show as "?". The text ends at a zero byte.
            for (char c : *m_bytes) {
                if (c == 0)
                    break;
                text.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c)
                                                                    : L'?');
            }
            return text;
        }
        case NLX_VARIANT_STRING_UNICODE:
            return m_wide ? *m_wide : L"<Null pointer c_psStringUnicode>";
        case NLX_VARIANT_OBJECT_IDENTIFIER: {
            if (!m_oid)
                return L"<Null pointer c_poObjectIdentifier>";
            std::string dotted;
            m_oid->ToDottedText(dotted);
            // Widens character by character, which is enough for digits and dots.
            return std::wstring(dotted.begin(), dotted.end());
        }
        case NLX_VARIANT_STATUS:
            return NLX_StatusName(m_int);
        case NLX_VARIANT_UNKNOWN:
            return L"UNKNOWN";
        default:
            return L"<UnknownType(" + std::to_wstring(m_type) + L"))>";
    }
}
