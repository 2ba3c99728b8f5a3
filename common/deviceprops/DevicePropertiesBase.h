#pragma once
// The base of every node of a device's configuration tree: identifier,
// display name, modified flag, camera type and lock, with the common way a
// group is cloned and read from and written to XML through its token table.
// Beside it: the owning list template over like children, the default
// identifiers and names, the scope entry and the pending property setter.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "comms/Url.h"
#include "core/Lock.h"
#include "core/SourceFile.h"
#include "core/Status.h"
#include "deviceprops/ValueXml.h"
#include "xml/Token.h"
#include "xml/TokenTables.h"

// The camera type every group starts with.
inline constexpr uint32_t NLX_DEFAULT_CAMERA_TYPE = 6;

// Prefixes of a class's default identifier ("Ptz" + "_" + index) and default
// name ("PTZ" + " " + index + 1); a null prefix leaves that field alone.
struct NLX_DefaultIdAndNamePrefixes {
    const wchar_t* idPrefix;
    const wchar_t* namePrefix;
};

// The prefixes of the configuration's group classes by their element name
// ("ptzconfiguration", "video", ...); {null, null} for another name.
NLX_DefaultIdAndNamePrefixes NLX_DefaultPrefixesForElement(std::wstring_view element);

void NLX_FormatDefaultId(std::wstring& text, const wchar_t* prefix, uint32_t number);
void NLX_FormatDefaultName(std::wstring& text, const wchar_t* prefix, uint32_t number);

class NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesBase() = default;
    NLX_DevicePropertiesBase(const NLX_DevicePropertiesBase& other) { *this = other; }
    // Copies flag, camera type, id and name; never the lock.
    NLX_DevicePropertiesBase& operator=(const NLX_DevicePropertiesBase& other);
    virtual ~NLX_DevicePropertiesBase() = default;

    // A deep copy of the same class; null when memory runs out.
    virtual NLX_DevicePropertiesBase* Clone() const = 0;
    // The start token holds the group's own start tag, read by the parent.
    virtual NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) = 0;
    virtual NLX_Status Write(NLX_XmlWriter& writer) = 0;

    // "id" and "name" of the token's current element, each only when set.
    virtual NLX_Status WriteAttributes(NLX_Token& token);
    // Missing attributes read as empty strings.
    virtual NLX_Status ReadAttributes(const NLX_Token& token);
    // The element of the id with the attributes, as a start tag.
    virtual NLX_Status WriteElement(NLX_Token& token, int32_t id, NLX_XmlWriter& writer);

    virtual bool IsModified(bool recursive) const;
    virtual void SetModified(bool modified) { m_modified = modified; }
    // Never clears a set flag; the new flag.
    virtual bool MergeModified(bool modified);
    virtual void SetCameraType(uint32_t type) { m_cameraType = type; }
    // Fills an empty id and an empty name from the prefixes and the index.
    virtual void AssignDefaultIdAndName(uint32_t index);
    virtual NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const = 0;

    const std::wstring& GetId() const { return m_id; }
    const std::wstring& GetName() const { return m_name; }
    void SetId(const std::wstring& id);
    void SetName(const std::wstring& name);
    uint32_t GetCameraType() const { return m_cameraType; }
    // The name, or "<No Name> - <name prefix> - ID <id>".
    void GetDisplayName(std::wstring& text) const;
    NLX_Lock& GetLock() const { return m_lock; }

  protected:
    // Stores a field's new value and marks the group modified.
    template <class T, class V>
    NLX_Status SetField(T& field, V&& value) {
        field = std::forward<V>(value);
        SetModified(true);
        return NLX_STATUS_OK;
    }

  private:
    bool m_modified = false;
    uint32_t m_cameraType = NLX_DEFAULT_CAMERA_TYPE;
    std::wstring m_id;
    std::wstring m_name;
    mutable NLX_Lock m_lock;
};

// The group's display name, or "<Not Found> - ID <id>" for no group.
void NLX_DisplayNameOrNotFound(std::wstring& text, const std::wstring& id,
                               const NLX_DevicePropertiesBase* group);

// A group that holds a variable number of like children, in insertion order,
// and owns them.
template <class T>
class NLX_DevicePropertiesObjectListT : public NLX_DevicePropertiesBase {
  public:
    using Items = std::deque<std::unique_ptr<T>>;

    NLX_DevicePropertiesObjectListT() = default;
    NLX_DevicePropertiesObjectListT(const NLX_DevicePropertiesObjectListT& other)
        : NLX_DevicePropertiesBase(other) {
        CopyItems(other.m_items);
    }
    // The base fields and clones of the other's items; the list itself stays
    // the same object.
    NLX_DevicePropertiesObjectListT& operator=(const NLX_DevicePropertiesObjectListT& other) {
        if (&other != this) {
            NLX_DevicePropertiesBase::operator=(other);
            NLX_LockObject hold(GetLock());
            CopyItems(other.m_items);
        }
        return *this;
    }

    // Replaces the items with clones of the source's; 101 at the first clone
    // that fails, keeping those cloned so far.
    NLX_Status CopyItems(const Items& source) {
        m_items.clear();
        for (const auto& item : source) {
            std::unique_ptr<T> copy(static_cast<T*>(item->Clone()));
            if (!copy)
                return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
            m_items.push_back(std::move(copy));
        }
        return NLX_STATUS_OK;
    }

    T* FindById(const std::wstring& id) const {
        NLX_LockObject hold(GetLock());
        return FindByIdUnlocked(id);
    }
    T* GetItem(size_t index) const {
        NLX_LockObject hold(GetLock());
        return index < m_items.size() ? m_items[index].get() : nullptr;
    }
    void GetDisplayNameById(std::wstring& text, const std::wstring& id) const {
        NLX_LockObject hold(GetLock());
        NLX_DisplayNameOrNotFound(text, id, FindByIdUnlocked(id));
    }
    size_t GetCount() const { return m_items.size(); }

    // Asked recursively, a list answers for its items too, so an edit inside
    // an item counts as an edit of every container above it.
    bool IsModified(bool recursive) const override {
        if (NLX_DevicePropertiesBase::IsModified(false))
            return true;
        if (!recursive)
            return false;
        NLX_LockObject hold(GetLock());
        for (const auto& item : m_items) {
            if (item->IsModified(true))
                return true;
        }
        return false;
    }
    // The items to look at; insertions go through AddItem.
    const Items& GetItems() const { return m_items; }

    // The lowest index whose generated id no item holds. Ids typed by users
    // never block an index.
    uint32_t NextFreeIndex() const {
        const NLX_DefaultIdAndNamePrefixes prefixes = T().GetDefaultIdAndNamePrefixes();
        std::wstring id;
        for (uint32_t i = 0;; ++i) {
            NLX_FormatDefaultId(id, prefixes.idPrefix, i);
            if (FindById(id) == nullptr)
                return i;
        }
    }

    // Moves every item into 'out' and leaves the list empty (modified).
    void TakeAllItems(Items& out) {
        NLX_LockObject hold(GetLock());
        for (auto& item : m_items) out.push_back(std::move(item));
        m_items.clear();
        this->SetModified(true);
    }
    // Removes and deletes the item; 200 (not traced) beyond the list. The
    // list is marked modified either way.
    NLX_Status RemoveAt(size_t index) {
        NLX_LockObject hold(GetLock());
        this->SetModified(true);
        if (index >= m_items.size())
            return NLX_STATUS_INVALID_PARAMETER;
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
        return NLX_STATUS_OK;
    }

    // Gives the item the next free default id and name (only where its own
    // are empty), appends it and marks the list modified.
    void AddItem(std::unique_ptr<T> item) {
        NLX_LockObject hold(GetLock());
        item->AssignDefaultIdAndName(NextFreeIndex());
        m_items.push_back(std::move(item));
        this->SetModified(true);
    }
    // Appends a default item with the id and name of index 0 when the list
    // is empty; the modified flag is not touched, and nothing happens when
    // no item can be made.
    void AddDefaultItemIfEmpty() {
        NLX_LockObject hold(GetLock());
        if (!m_items.empty())
            return;
        std::unique_ptr<T> item(new (std::nothrow) T());
        if (!item)
            return;
        item->AssignDefaultIdAndName(0);
        m_items.push_back(std::move(item));
    }
    // Deletes every item; the list is marked modified.
    void RemoveAll() {
        NLX_LockObject hold(GetLock());
        m_items.clear();
        this->SetModified(true);
    }

    // The item at the index, or a new default item appended at the end for
    // any other index; 101 when it cannot be made.
    NLX_Status GetOrCreateItem(size_t index, T*& item) {
        NLX_LockObject hold(GetLock());
        item = nullptr;
        if (index < m_items.size()) {
            item = m_items[index].get();
            return NLX_STATUS_OK;
        }
        std::unique_ptr<T> created(new (std::nothrow) T());
        if (!created)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        item = created.get();
        AddItem(std::move(created));
        return NLX_STATUS_OK;
    }
    // The id of the item at the index; empty past the end.
    std::wstring GetIdAt(size_t index) const {
        NLX_LockObject hold(GetLock());
        return index < m_items.size() ? m_items[index]->GetId() : std::wstring();
    }

    NLX_Status WriteItems(NLX_XmlWriter& writer) {
        for (auto& item : m_items) {
            NLX_Status status = item->Write(writer);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
        }
        return NLX_STATUS_OK;
    }

    void SetCameraType(uint32_t type) override {
        NLX_DevicePropertiesBase::SetCameraType(type);
        for (auto& item : m_items) item->SetCameraType(type);
    }

  protected:
    // The whole list element with token class Tok, whose entry 'itemId' is
    // the item element. Defaults are given after each item is read, over the
    // items read so far, so no two items share a generated id.
    // With 'addDefaultIfEmpty' an empty list read gets a default item.
    template <class Tok>
    NLX_Status ReadList(NLX_XmlReader& reader, NLX_Token& start, int32_t itemId,
                        bool addDefaultIfEmpty = false) {
        ClearItems();
        ReadAttributes(start);
        Tok token;
        NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
            if (child.Id() != itemId)
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            return ReadItem(reader, child);
        });
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (addDefaultIfEmpty)
            AddDefaultItemIfEmpty();
        SetModified(false);
        return NLX_STATUS_OK;
    }

    // Deletes every item without marking the list (the start of a read).
    void ClearItems() {
        NLX_LockObject hold(GetLock());
        m_items.clear();
    }

    NLX_Status ReadItem(NLX_XmlReader& reader, NLX_Token& token) {
        auto item = std::make_unique<T>();
        item->SetCameraType(GetCameraType());
        NLX_Status status = item->Read(reader, token);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        AddItem(std::move(item));
        return NLX_STATUS_OK;
    }

    template <class Tok>
    NLX_Status WriteList(NLX_XmlWriter& writer) {
        Tok token;
        token.SetWriter(&writer);
        NLX_Status status = WriteElement(token, 0, writer);
        if (status == NLX_STATUS_OK)
            status = WriteItems(writer);
        if (status == NLX_STATUS_OK)
            status = token.WriteEndElement();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        SetModified(false);
        return NLX_STATUS_OK;
    }

  private:
    T* FindByIdUnlocked(const std::wstring& id) const {
        for (const auto& item : m_items) {
            if (item->GetId() == id)
                return item.get();
        }
        return nullptr;
    }

    Items m_items;
};

// One entry of a device's scope list.
inline constexpr int32_t NLX_SCOPE_FIXED = 0;
inline constexpr int32_t NLX_SCOPE_CONFIGURABLE = 1;

class NLX_DeviceScope {
  public:
    NLX_DeviceScope(int32_t kind, const std::wstring& text) : m_kind(kind), m_uri(text) {}
    NLX_DeviceScope(const NLX_DeviceScope&) = default;
    NLX_DeviceScope& operator=(const NLX_DeviceScope&) = default;
    virtual ~NLX_DeviceScope() = default;

    int32_t GetKind() const { return m_kind; }
    const NLX_Url& GetUri() const { return m_uri; }

  private:
    int32_t m_kind;
    NLX_Url m_uri;
};

class NLX_Camera;

// One pending property change that a batch update applies to a camera.
class NLX_PropertySetter {
  public:
    virtual ~NLX_PropertySetter() = default;
    virtual NLX_Status Apply() = 0;
    void SetCamera(NLX_Camera* camera) { m_camera = camera; }
    NLX_Camera* GetCamera() const { return m_camera; }

  private:
    NLX_Camera* m_camera = nullptr;
};

template <class T>
class NLX_PropertySetterT : public NLX_PropertySetter {
  public:
    explicit NLX_PropertySetterT(const T& value) : m_value(value) {}
    const T& GetValue() const { return m_value; }

  private:
    T m_value;
};

enum NLX_eMessageProtocol : int32_t;

// The two changes a batch update makes. Apply belongs to the camera
// (camera/PropertySetters.cpp): it calls the camera's setter, which takes the
// camera's locks and reports the change; 102 without a camera.
class NLX_PropertySetterSerialMessageProtocol : public NLX_PropertySetterT<NLX_eMessageProtocol> {
  public:
    using NLX_PropertySetterT::NLX_PropertySetterT;
    NLX_Status Apply() override;  // NLX_Camera::SetSerialProtocol
};

class NLX_PropertySetterCameraAddress : public NLX_PropertySetterT<uint32_t> {
  public:
    using NLX_PropertySetterT::NLX_PropertySetterT;
    NLX_Status Apply() override;  // NLX_Camera::SetMultiDropId
};
