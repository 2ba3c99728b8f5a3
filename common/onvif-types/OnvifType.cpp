/*
 * Reads, writes and unlinks ONVIF objects by walking tables of member rows instead of running code
 * per type. A read takes attributes and text from the parent token, then loops over the child
 * elements; a class member re-enters through its child operations with the current token as the
 * next parent, and a write makes the same walk outwards. The mask and strict counters and the
 * element store belong to the thread, so nested calls share them without a lock. The registry of
 * descriptors is shared between threads under a mutex and also gives the text masker the element
 * names whose content it hides.
 */
#include "onvif-types/OnvifType.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <iterator>
#include <mutex>
#include <utility>

namespace {

// The token of one Read or Write: the type's name table, and an element
// taken from a per-thread store of one element per nesting level, so that
// the names and texts of a call reuse the storage of the calls before it
// and the walk allocates nothing of its own once warm.
class OnvifToken : public NLX_Token {
  public:
    // Takes the next nesting level: the outermost token of a thread gets level 0, one made while
    // it lives gets level 1. Tokens must therefore end in the reverse order of their making, which
    // local variables ensure.
    explicit OnvifToken(const NLX_TokenEntry* table) : m_table(table), m_level(Store().depth++) {
        std::vector<NLX_XmlElement>& levels = Store().levels;
        // Beyond the cached levels the token keeps its own fresh element; the depth was already
        // counted, and the destructor counts it back.
        if (m_level >= kCachedLevels)
            return;
        if (m_level >= levels.size())
            levels.resize(m_level + 1);
        // The swap lends the stored element to this token, and Clear drops what the previous call
        // at this level left in it.
        std::swap(Element(), levels[m_level]);
        Element().Clear();
    }
    ~OnvifToken() override {
        // Looks the slot up again by index, because a deeper token may have resized the vector and
        // moved its elements since the constructor ran.
        if (m_level < kCachedLevels)
            std::swap(Element(), Store().levels[m_level]);
        --Store().depth;
    }
    // A copy would give its level back a second time and upset the depth count.
    OnvifToken(const OnvifToken&) = delete;
    OnvifToken& operator=(const OnvifToken&) = delete;

    const NLX_TokenEntry* GetNameTable() const override { return m_table; }

  private:
    // the reader ends a document deeper than its limit, a little above this
    static constexpr size_t kCachedLevels = NLX_XML_MAX_DEPTH + 8;
    struct Levels {
        std::vector<NLX_XmlElement> levels;
        size_t depth = 0;
    };
    static Levels& Store() {
        thread_local Levels store;
        return store;
    }

    const NLX_TokenEntry* m_table;
    size_t m_level;
};

// The masks living on this thread (NLX_OnvifMaskSecrets).
thread_local int t_masks = 0;

// Needs both a secret row and a living mask on this thread; masks of other threads have no effect
// here.
bool Masked(const NLX_OnvifMember& m) {
    return m.secret && t_masks > 0;
}

// An unchecked cast: the kind and occurrence in the row must match the member's real C++ type,
// since nothing here can detect a mismatch.
template <class T>
T& As(void* at) {
    return *static_cast<T*>(at);
}

// Tells whether m.flag may be called. A PTR member shows its presence by its pointer and a LIST by
// its items, so neither has a flag.
bool HasFlag(const NLX_OnvifMember& m) {
    return m.occurrence == NLX_ONVIF_OCC_FLAG || m.occurrence == NLX_ONVIF_OCC_FLAG_SET;
}

// Attributes are unqualified unless their row says otherwise.
const wchar_t* AttributeNamespace(const NLX_OnvifMember& m) {
    return m.qualified ? m.ns : nullptr;
}

// Records the error under the source file of the type's family and hands the status back, so that
// callers can trace and return in one statement.
NLX_Status Trace(const NLX_OnvifTypeInfo& info, int32_t line, NLX_Status status) {
    NLX_TraceError(info.source(), line, status);
    return status;
}

NLX_Status ReadAttribute(const NLX_OnvifMember& m, NLX_SoapType& object, const NLX_Token& parent) {
    void* at = m.member(object);
    // The getters below report through this pointer whether the attribute was there; it is null
    // for a member without a flag.
    bool* present = HasFlag(m) ? m.flag(object) : nullptr;
    const wchar_t* ns = AttributeNamespace(m);
    switch (m.kind) {
        case NLX_ONVIF_KIND_STRING:
        case NLX_ONVIF_KIND_SECRET:
            As<std::wstring>(at) = parent.GetAttributeNs(m.name, ns, present);
            return 0;
        case NLX_ONVIF_KIND_INT:
            return parent.GetAttributeInt(m.name, ns, As<int32_t>(at), present);
        case NLX_ONVIF_KIND_FLOAT:
            As<float>(at) = parent.GetAttributeFloat(m.name, ns, present);
            return 0;
        case NLX_ONVIF_KIND_DOUBLE:
            As<double>(at) = parent.GetAttributeDouble(m.name, ns, present);
            return 0;
        case NLX_ONVIF_KIND_BOOL:
            As<bool>(at) = parent.GetAttributeXsBool(m.name, ns, present);
            return 0;
        case NLX_ONVIF_KIND_ENUM:
            return parent.GetAttributeEnum(m.name, ns, As<int32_t>(at), m.values, present);
        case NLX_ONVIF_KIND_QNAME:
            As<NLX_XsQName>(at) = parent.GetAttributeQName(m.name, ns, present);
            return 0;
        case NLX_ONVIF_KIND_WORDS:
            As<std::vector<std::wstring>>(at) =
                parent.GetAttributeList(m.name, ns, NLX_TOKEN_LIST_BLANKS, present);
            return 0;
        case NLX_ONVIF_KIND_INTWORDS:
            return parent.GetAttributeIntList(m.name, ns, NLX_TOKEN_LIST_BLANKS,
                                              As<std::vector<int32_t>>(at), present);
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status WriteAttribute(const NLX_OnvifMember& m, NLX_SoapType& object, NLX_Token& parent) {
    void* at = m.member(object);
    const wchar_t* ns = AttributeNamespace(m);
    // Comes before the switch on kind, so a secret attribute of any kind is written as the mask
    // text and its value is never formatted.
    if (Masked(m))
        return parent.AddAttribute(m.name, ns, NLX_LOG_SECRET_MASK);
    switch (m.kind) {
        case NLX_ONVIF_KIND_STRING:
        case NLX_ONVIF_KIND_SECRET:
            return parent.AddAttribute(m.name, ns, As<std::wstring>(at));
        case NLX_ONVIF_KIND_INT:
            return parent.AddAttributeInt(m.name, ns, As<int32_t>(at));
        case NLX_ONVIF_KIND_FLOAT:
            return parent.AddAttributeFloat(m.name, ns, As<float>(at));
        case NLX_ONVIF_KIND_DOUBLE:
            return parent.AddAttributeDouble(m.name, ns, As<double>(at));
        case NLX_ONVIF_KIND_BOOL:
            return parent.AddAttributeBool(m.name, ns, As<bool>(at));
        case NLX_ONVIF_KIND_ENUM:
            return parent.AddAttributeEnum(m.name, ns, As<int32_t>(at), m.values);
        case NLX_ONVIF_KIND_QNAME:
            return parent.AddAttributeQName(m.name, ns, As<NLX_XsQName>(at));
        case NLX_ONVIF_KIND_WORDS:
            return parent.AddAttributeList(m.name, ns, As<std::vector<std::wstring>>(at),
                                           NLX_TOKEN_LIST_BLANKS);
        case NLX_ONVIF_KIND_INTWORDS:
            return parent.AddAttributeIntList(m.name, ns, As<std::vector<int32_t>>(at),
                                              NLX_TOKEN_LIST_BLANKS);
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

// The value of a simple element from the token's text, stored or appended.
NLX_Status TakeText(const NLX_OnvifMember& m, void* at, const NLX_Token& token) {
    const bool list = m.occurrence == NLX_ONVIF_OCC_LIST;
    switch (m.kind) {
        case NLX_ONVIF_KIND_STRING:
        case NLX_ONVIF_KIND_SECRET:
        case NLX_ONVIF_KIND_USAGE:
            if (list)
                As<std::vector<std::wstring>>(at).push_back(token.Text());
            else
                As<std::wstring>(at) = token.Text();
            return 0;
        case NLX_ONVIF_KIND_INT: {
            int32_t value = 0;
            // The value is stored or appended below even when the conversion fails; the returned
            // status then makes ReadMember stop before it sets the flag.
            NLX_Status status = token.GetTextInt(value);
            if (list)
                As<std::vector<int32_t>>(at).push_back(value);
            else
                As<int32_t>(at) = value;
            return status;
        }
        case NLX_ONVIF_KIND_FLOAT:
            if (list)
                As<std::vector<float>>(at).push_back(token.GetTextFloat());
            else
                As<float>(at) = token.GetTextFloat();
            return 0;
        case NLX_ONVIF_KIND_ENUM:
            if (list)
                As<std::vector<int32_t>>(at).push_back(token.GetTextEnum(m.values));
            else
                As<int32_t>(at) = token.GetTextEnum(m.values);
            return 0;
        default:
            break;
    }
    // The kinds below have no list form here: a LIST row of one of them is refused instead of
    // having its vector cast to the wrong type.
    if (list)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    switch (m.kind) {
        case NLX_ONVIF_KIND_BOOL:
            As<bool>(at) = token.IsTextXsTrue();
            return 0;
        case NLX_ONVIF_KIND_DURATION:
            return token.GetTextDuration(As<NLX_Duration>(at), 0);
        case NLX_ONVIF_KIND_TIME:
            return token.GetTextTimestamp(As<NLX_Timestamp>(at), m.form);
        case NLX_ONVIF_KIND_QNAME:
            As<NLX_XsQName>(at) = token.GetTextQName();
            return 0;
        case NLX_ONVIF_KIND_WORDS: {
            // a repeated element adds its words to those read before
            std::vector<std::wstring> words;
            token.GetTextList(words, NLX_TOKEN_LIST_BLANKS);
            auto& all = As<std::vector<std::wstring>>(at);
            all.insert(all.end(), std::make_move_iterator(words.begin()),
                       std::make_move_iterator(words.end()));
            return 0;
        }
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

// Makes the token's current element the member's, with one value as text.
NLX_Status SetValue(const NLX_OnvifMember& m, const void* at, NLX_Token& token) {
    // Checked before the kind, so that a secret number or time also leaves as the mask text.
    if (Masked(m)) {
        token.SetElementString(m.id, NLX_LOG_SECRET_MASK);
        return 0;
    }
    switch (m.kind) {
        case NLX_ONVIF_KIND_STRING:
        case NLX_ONVIF_KIND_SECRET:
        case NLX_ONVIF_KIND_USAGE:
            token.SetElementString(m.id, *static_cast<const std::wstring*>(at));
            return 0;
        case NLX_ONVIF_KIND_INT:
            token.SetElementInt(m.id, *static_cast<const int32_t*>(at));
            return 0;
        case NLX_ONVIF_KIND_FLOAT:
            token.SetElementFloat(m.id, *static_cast<const float*>(at));
            return 0;
        case NLX_ONVIF_KIND_BOOL:
            token.SetElementBool(m.id, *static_cast<const bool*>(at));
            return 0;
        case NLX_ONVIF_KIND_ENUM:
            token.SetElementEnum(m.id, *static_cast<const int32_t*>(at), m.values);
            return 0;
        case NLX_ONVIF_KIND_DURATION:
            token.SetElementDuration(m.id, *static_cast<const NLX_Duration*>(at), 0);
            return 0;
        case NLX_ONVIF_KIND_TIME:
            token.SetElementTimestamp(m.id, *static_cast<const NLX_Timestamp*>(at), m.form);
            return 0;
        case NLX_ONVIF_KIND_QNAME:
            token.SetElementQName(m.id, *static_cast<const NLX_XsQName*>(at));
            return 0;
        case NLX_ONVIF_KIND_WORDS:
            token.SetElementList(m.id, *static_cast<const std::vector<std::wstring>*>(at),
                                 NLX_TOKEN_LIST_BLANKS);
            return 0;
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

constexpr NLX_TokenEntry kCertificateUsage[] = {
    {L"Critical", NLX_TokenOnvifCertificateUsageId::Critical, NLX_NAMESPACE_ONVIF_SCHEMA},
    {nullptr, -1, nullptr}};

// The attribute of a certificate usage element, named by its table.
const wchar_t* CriticalName() {
    // Uses the id as an index, which holds because Critical is 0 and its row comes first.
    return NLX_TokenOnvifCertificateUsage::Table()[NLX_TokenOnvifCertificateUsageId::Critical].name;
}

NLX_Status WriteChild(const NLX_OnvifMember& m, void* child, NLX_XmlWriter& writer,
                      NLX_Token& token) {
    // An unset pointer member writes nothing at all, not an empty element.
    if (child == nullptr)
        return 0;
    // The child's own write is not entered, so none of its attributes or elements reach the
    // output.
    if (Masked(m)) {
        token.SetElementString(m.id, NLX_LOG_SECRET_MASK);
        return token.WriteElement();
    }
    // Gives the token the element's name only; the child's write receives this token as its parent
    // and adds attributes and tags to it.
    token.SetElement(m.id);
    return m.child->write(child, writer, token);
}

// A value its table lacks: written "???" by the types, refused by strict ones.
bool IsUnnamedValue(const NLX_OnvifMember& m, int32_t value) {
    // The loop stops at the null name before comparing the end row's id. With two names the ids 0
    // and 1 are found, while -1, the initial value of an enumeration, counts as unnamed although
    // the end row carries that id.
    for (const NLX_TokenEntry* row = m.values; row->name != nullptr; ++row) {
        if (row->id == value)
            return false;
    }
    return true;
}

// The strict writes living on this thread: a strict type's nested types,
// however deep, are written strictly too.
thread_local int t_strict = 0;

// Counts instead of switching on and off: a type that is not strict, written inside a strict one,
// adds nothing, so the count stays at 1 and its values are still checked.
class StrictScope {
  public:
    explicit StrictScope(bool on) : m_on(on) {
        if (m_on)
            ++t_strict;
    }
    ~StrictScope() {
        if (m_on)
            --t_strict;
    }
    StrictScope(const StrictScope&) = delete;
    StrictScope& operator=(const StrictScope&) = delete;

  private:
    // Remembered so that the destructor takes back exactly what the constructor added.
    bool m_on;
};

// Every enumeration the write would send, element or attribute, must have a
// name in its table.
NLX_Status CheckValues(const NLX_OnvifTypeInfo& info, NLX_SoapType& object) {
    // Runs after NLX_OnvifWrite has entered its own StrictScope, so the type's own strictness is
    // already counted here.
    if (t_strict == 0)
        return 0;
    for (const NLX_OnvifMember& m : info.Members()) {
        // A member whose presence flag is off is not going to be written, so its value may be
        // unnamed.
        if (m.kind != NLX_ONVIF_KIND_ENUM || (HasFlag(m) && !*m.flag(object)))
            continue;
        void* at = m.member(object);
        bool unnamed = false;
        if (m.occurrence == NLX_ONVIF_OCC_LIST) {
            for (int32_t value : As<std::vector<int32_t>>(at))
                unnamed = unnamed || IsUnnamedValue(m, value);
        } else {
            unnamed = IsUnnamedValue(m, As<int32_t>(at));
        }
        if (unnamed)
            return Trace(info, __LINE__, NLX_STATUS_INVALID_PARAMETER);
    }
    return 0;
}

// The items so far, used by ReadMember against the limit. Each branch must name the vector type
// that TakeText appends to; integers and enumerations share the default one.
size_t ListSize(const NLX_OnvifMember& m, void* at) {
    switch (m.kind) {
        case NLX_ONVIF_KIND_CLASS:
            return m.child->count(at);
        case NLX_ONVIF_KIND_STRING:
        case NLX_ONVIF_KIND_SECRET:
            return As<std::vector<std::wstring>>(at).size();
        case NLX_ONVIF_KIND_FLOAT:
            return As<std::vector<float>>(at).size();
        default:
            return As<std::vector<int32_t>>(at).size();
    }
}

NLX_Status WriteScalarList(const NLX_OnvifMember& m, void* at, NLX_Token& token) {
    // Each item is made the token's current element and written before the next one replaces it.
    // The first failure ends the list, and an empty list writes nothing.
    auto each = [&](const auto& items) -> NLX_Status {
        for (const auto& item : items) {
            NLX_Status status = SetValue(m, &item, token);
            if (status == 0)
                status = token.WriteElement();
            if (status != 0)
                return status;
        }
        return 0;
    };
    switch (m.kind) {
        case NLX_ONVIF_KIND_STRING:
        case NLX_ONVIF_KIND_SECRET:
            return each(As<std::vector<std::wstring>>(at));
        case NLX_ONVIF_KIND_INT:
        case NLX_ONVIF_KIND_ENUM:
            return each(As<std::vector<int32_t>>(at));
        case NLX_ONVIF_KIND_FLOAT:
            return each(As<std::vector<float>>(at));
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status WriteMember(const NLX_OnvifMember& m, NLX_SoapType& object, NLX_XmlWriter& writer,
                       NLX_Token& token) {
    void* at = m.member(object);
    if (m.kind == NLX_ONVIF_KIND_CLASS) {
        if (m.occurrence != NLX_ONVIF_OCC_LIST)
            return WriteChild(m, m.child->get(at), writer, token);
        for (size_t i = 0, n = m.child->count(at); i < n; ++i) {
            NLX_Status status = WriteChild(m, m.child->item(at, i), writer, token);
            if (status != 0)
                return status;
        }
        return 0;
    }
    if (m.occurrence == NLX_ONVIF_OCC_LIST)
        return WriteScalarList(m, at, token);
    // Attributes are filtered by their flag in NLX_OnvifWrite; for elements the same test happens
    // here.
    if (HasFlag(m) && !*m.flag(object))
        return 0;
    NLX_Status status = SetValue(m, at, token);
    // The attribute must come after SetValue, which makes the token's element, and before
    // WriteElement, which sends it. It is written for false as well as true.
    if (status == 0 && m.critical != nullptr)
        status = token.AddAttributeBool(CriticalName(), nullptr, *m.critical(object));
    return status != 0 ? status : token.WriteElement();
}

NLX_Status ReadMember(const NLX_OnvifTypeInfo& info, const NLX_OnvifMember& m, NLX_SoapType& object,
                      NLX_XmlReader& reader, NLX_Token& token) {
    void* at = m.member(object);
    // Tested before the item is added: with 10000 items held, the element that would be number
    // 10001 fails the read.
    if (m.occurrence == NLX_ONVIF_OCC_LIST && ListSize(m, at) >= NLX_ONVIF_MAX_LIST_ITEMS)
        return Trace(info, __LINE__, NLX_STATUS_FILE_INVALID_FORMAT);
    if (m.kind == NLX_ONVIF_KIND_CLASS) {
        void* child = nullptr;
        // The object owns the child before it is read, so a failed read leaves a partly filled
        // child that is freed with its owner. When a single element occurs twice, create deletes
        // the first child and the later one stays.
        NLX_Status status = m.occurrence == NLX_ONVIF_OCC_LIST ? m.child->append(at, child)
                                                               : m.child->create(at, child);
        return status != 0 ? status : m.child->read(child, reader, token);
    }
    // Taken while the token still holds the start tag, before ReadEndElement moves the reader on.
    if (m.critical != nullptr)
        *m.critical(object) = token.GetAttributeXsBool(CriticalName(), nullptr);
    NLX_Status status = TakeText(m, at, token);
    if (status == 0)
        status = token.ReadEndElement(reader);
    if (status != 0)
        return status;
    // Set last, so the flag never claims a value whose text or end tag failed to read.
    if (HasFlag(m))
        *m.flag(object) = true;
    return 0;
}

// The element member with the token's id; null for any other node.
const NLX_OnvifMember* ElementMember(const NLX_OnvifTypeInfo& info, int32_t id) {
    // The id doubles as the index into the rows, so a row's id must equal its position. The
    // comparison below turns away a row that breaks this, and an element that carries an
    // attribute's name is treated as unknown.
    if (id < 0 || static_cast<size_t>(id) >= info.memberCount)
        return nullptr;
    const NLX_OnvifMember& m = info.members[id];
    return m.id == id && !m.attribute ? &m : nullptr;
}

NLX_Status ReadUnknown(const NLX_OnvifTypeInfo& info, NLX_XmlReader& reader, NLX_Token& token) {
    // OPEN and OPAQUE types both go on to the skip, which is how an OPAQUE type passes over its
    // children.
    if (info.read == NLX_ONVIF_READ_CLOSED)
        return Trace(info, __LINE__, NLX_STATUS_FILE_INVALID_FORMAT);
    return token.SkipElement(reader);
}

}  // namespace

NLX_SOAP_TOKEN_CLASS_DEFINE(OnvifCertificateUsage, kCertificateUsage)

namespace {
// Atomic because objects may be created on other threads than the one that sets it.
std::atomic<const NLX_OnvifTypeInfo*> g_failCreation{nullptr};
}  // namespace

std::unique_ptr<NLX_SoapType> NLX_OnvifNewObject(const NLX_OnvifTypeInfo& info) {
    // Descriptors are compared by address, so the failure hits this one type and no other.
    if (g_failCreation.load() == &info)
        return nullptr;
    return info.create();
}

void NLX_OnvifFailCreation(const NLX_OnvifTypeInfo* info) {
    g_failCreation.store(info);
}

NLX_OnvifMaskSecrets::NLX_OnvifMaskSecrets() {
    // A count instead of a bool, so the end of an inner mask leaves the outer one in force. The
    // object must be destroyed on the thread that made it, since the counter is per thread.
    ++t_masks;
}

NLX_OnvifMaskSecrets::~NLX_OnvifMaskSecrets() {
    --t_masks;
}

bool NLX_OnvifMaskSecrets::Active() {
    return t_masks > 0;
}

const NLX_SourceFile& NLX_OnvifTypesSource() {
    // Built on the first call, so it is ready whatever the order of static initialisation.
    static const NLX_SourceFile file(L"OnvifTypes");
    return file;
}

// Expects parent to hold the object's start tag and returns once its end tag has been read. After
// a failure the object keeps what was read up to then.
NLX_Status NLX_OnvifRead(const NLX_OnvifTypeInfo& info, NLX_SoapType& object, NLX_XmlReader& reader,
                         NLX_Token& parent) {
    OnvifToken token(info.table());
    // Clears the presence flags of an earlier read or of the constructor, so that they tell what
    // this document held. Other members are not reset: a missing ONE element keeps its value, and
    // list items are appended to those already there.
    for (const NLX_OnvifMember& m : info.Members()) {
        if (HasFlag(m))
            *m.flag(object) = false;
    }
    for (const NLX_OnvifMember& m : info.Members()) {
        if (!m.attribute)
            continue;
        NLX_Status status = ReadAttribute(m, object, parent);
        if (status != 0)
            return status;
    }
    if (info.text != nullptr)
        *info.text(object) = parent.Text();
    // An empty element has no end tag to wait for; entering the loop would consume the nodes that
    // follow it.
    if (parent.IsEmptyElement())
        return 0;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != 0)
            return status;
        // Tested before the node kinds, so that the parent's own end is taken as success and not
        // as the stray end refused below.
        if (token.IsEndOf(parent))
            return 0;
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END)
            return Trace(info, __LINE__, NLX_STATUS_FILE_INVALID_FORMAT);
        const NLX_OnvifMember* m = ElementMember(info, token.Id());
        status = m != nullptr ? ReadMember(info, *m, object, reader, token)
                              : ReadUnknown(info, reader, token);
        if (status != 0)
            return status;
    }
}

// Leaves the object unchanged and uses parent as the element to be written, which the caller must
// already have named.
NLX_Status NLX_OnvifWrite(const NLX_OnvifTypeInfo& info, NLX_SoapType& object,
                          NLX_XmlWriter& writer, NLX_Token& parent) {
    const StrictScope strict(info.strict);
    // Checked before anything of this element is written; elements around it may already have been
    // started.
    NLX_Status status = CheckValues(info, object);
    if (status != 0)
        return status;
    OnvifToken token(info.table());
    token.SetWriter(&writer);
    parent.SetWriter(&writer);
    // Attributes go onto the parent first, because they belong to the start tag that
    // WriteStartElement sends.
    for (const NLX_OnvifMember& m : info.Members()) {
        if (!m.attribute || (HasFlag(m) && !*m.flag(object)))
            continue;
        status = WriteAttribute(m, object, parent);
        if (status != 0)
            return status;
    }
    // Element members of such a type are never written, even when they hold values.
    if (info.write == NLX_ONVIF_WRITE_EMPTY)
        return parent.WriteElement();
    status = parent.WriteStartElement();
    if (status != 0)
        return status;
    for (const NLX_OnvifMember& m : info.Members()) {
        if (m.attribute)
            continue;
        status = WriteMember(m, object, writer, token);
        if (status != 0)
            return status;
    }
    return parent.WriteEndElement();
}

// Takes a chain apart from its head. For A to B to C, B is released from A, then C from B, and B
// is deleted with an empty slot, so its destructor has nothing left to follow.
void NLX_OnvifUnlinkChains(const NLX_OnvifTypeInfo& info, NLX_SoapType& object) {
    for (const NLX_OnvifMember& m : info.Members()) {
        // The childInfo test also guarantees that every link has this same type, which is what
        // makes m.member valid on *link below.
        if (m.kind != NLX_ONVIF_KIND_CLASS || m.occurrence != NLX_ONVIF_OCC_PTR ||
            m.childInfo() != &info)
            continue;
        std::unique_ptr<NLX_SoapType> link(m.child->release(m.member(object)));
        while (link) {
            std::unique_ptr<NLX_SoapType> next(m.child->release(m.member(*link)));
            // Deletes the previous link, whose own pointer was emptied by the release just above.
            link = std::move(next);
        }
    }
}

namespace {

struct Registry {
    std::mutex lock;
    std::vector<const NLX_OnvifTypeInfo*> classes;
};

// A function-local static exists from its first use, so a library may register its classes during
// start-up in any order.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

// Keeps the pointers, not copies, so the descriptors must live as long as the program uses the
// registry. Registering the same class again changes nothing.
void NLX_OnvifRegisterClasses(std::span<const NLX_OnvifTypeInfo* const> classes) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    for (const NLX_OnvifTypeInfo* info : classes) {
        if (std::find(registry.classes.begin(), registry.classes.end(), info) ==
            registry.classes.end())
            registry.classes.push_back(info);
    }
}

std::vector<NLX_SoapNameTable> NLX_OnvifNameTables(
    std::span<const NLX_OnvifTypeInfo* const> classes) {
    std::vector<NLX_SoapNameTable> tables;
    tables.reserve(classes.size());
    // Keeps the order of the classes, one table for each.
    for (const NLX_OnvifTypeInfo* info : classes)
        tables.push_back({info->tableName, info->table()});
    return tables;
}

// Returns a copy made under the lock, so callers can walk it while another thread registers more
// classes.
std::vector<const NLX_OnvifTypeInfo*> NLX_OnvifRegistry() {
    std::span<const NLX_OnvifTypeInfo* const> schema = NLX_OnvifSchemaTypes();
    std::vector<const NLX_OnvifTypeInfo*> classes(schema.begin(), schema.end());
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    classes.insert(classes.end(), registry.classes.begin(), registry.classes.end());
    return classes;
}

namespace {

// The names of the secret members of every registered type, made again when
// the registry grows.
bool IsSecretName(std::string_view name) {
    static std::mutex lock;
    static size_t classes = 0;
    static std::vector<std::string> names;
    // The snapshot is complete before the lock below is taken, so the registry's mutex and this
    // one are never held together.
    const std::vector<const NLX_OnvifTypeInfo*> registry = NLX_OnvifRegistry();
    std::lock_guard<std::mutex> hold(lock);
    // The size is enough to notice a change, because the registry is only ever appended to.
    if (registry.size() != classes) {
        names.clear();
        for (const NLX_OnvifTypeInfo* info : registry) {
            for (const NLX_OnvifMember& m : info->Members()) {
                if (!m.secret || m.attribute)
                    continue;
                std::string narrow;
                // Copies one char per wide character, which is exact for ASCII names; the received
                // text is compared as bytes.
                for (const wchar_t* c = m.name; *c; ++c) narrow += static_cast<char>(*c);
                if (std::find(names.begin(), names.end(), narrow) == names.end())
                    names.push_back(narrow);
            }
        }
        classes = registry.size();
    }
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The local name of a start or end tag's markup ("<p:Name a=..."), and
// whether it ends or closes itself.
std::string_view TagName(std::string_view tag, bool& end, bool& selfClosing) {
    end = tag.size() > 1 && tag[1] == '/';
    selfClosing = tag.size() > 2 && tag[tag.size() - 2] == '/';
    size_t start = end ? 2 : 1;
    size_t stop = start;
    while (stop < tag.size() && tag[stop] != ' ' && tag[stop] != '\t' && tag[stop] != '\r' &&
           tag[stop] != '\n' && tag[stop] != '/' && tag[stop] != '>')
        ++stop;
    std::string_view name = tag.substr(start, stop - start);
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

// Handles one complete tag. With a secret element Key, "<Key><A/><B>x</B></Key>" goes to depth 1
// at Key, stays there at A, rises to 2 at B, returns to 1 and reaches 0 at the end of Key; the
// output is the start tag, the mask and the end tag.
void NLX_OnvifSecretTextMasker::EndTag(std::string& out) {
    bool end = false;
    bool selfClosing = false;
    const std::string_view name = TagName(m_tag, end, selfClosing);
    // Declarations, processing instructions and comments open no element, so they must not change
    // the depth.
    const bool markup = !m_tag.empty() && m_tag.size() > 1 && (m_tag[1] == '?' || m_tag[1] == '!');
    if (m_secretDepth > 0) {
        if (!markup && !selfClosing)
            m_secretDepth += end ? -1 : 1;
        if (m_secretDepth == 0)
            out += m_tag;  // the secret element's end tag
    } else {
        out += m_tag;
        // A self-closing secret element has no content and no end tag; counting it would hide
        // everything after it.
        if (!markup && !end && !selfClosing && IsSecretName(name)) {
            m_secretDepth = 1;
            for (const wchar_t* c = NLX_LOG_SECRET_MASK; *c; ++c) out += static_cast<char>(*c);
        }
    }
    // Cleared last, because name is a view into m_tag.
    m_tag.clear();
    m_inTag = false;
}

// The tag, the state and the depth are kept in members between calls, so a tag split as "<Ke" and
// "y>" is joined before it is judged.
void NLX_OnvifSecretTextMasker::Mask(std::string_view piece, std::string& out) {
    for (const char c : piece) {
        if (m_inTag) {
            // a tag longer than any name is kept no further than needed
            if (m_tag.size() < 4096 || c == '>')
                m_tag += c;
            if (c == '>')
                EndTag(out);
        } else if (c == '<') {
            m_inTag = true;
            m_tag.clear();
            // The tag starts with its '<', as TagName expects: index 1 is then the slash or the
            // first character of the name.
            m_tag.push_back('<');
        } else if (m_secretDepth == 0) {
            out += c;
        }
    }
}

const NLX_OnvifTypeInfo* NLX_OnvifFindClass(std::wstring_view className) {
    // The loop walks a temporary copy of the registry, but the pointer returned leads to the
    // descriptor itself and stays valid. The schema types come first, so they win over a
    // registered class of the same name.
    for (const NLX_OnvifTypeInfo* info : NLX_OnvifRegistry()) {
        if (className == info->className)
            return info;
    }
    return nullptr;
}
