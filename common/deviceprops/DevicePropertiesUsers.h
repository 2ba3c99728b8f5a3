#pragma once
// The device's user accounts ("users"), in insertion order. The accounts
// keep their passwords only in derived or protected forms; user names are
// 7-bit ASCII and compared case-sensitively.

#include <deque>
#include <memory>
#include <string>

#include "comms/User.h"
#include "deviceprops/DevicePropertiesBase.h"

class NLX_DevicePropertiesUsers : public NLX_DevicePropertiesBase {
  public:
    using Users = std::deque<std::unique_ptr<NLX_User>>;

    NLX_DevicePropertiesUsers() = default;
    NLX_DevicePropertiesUsers(const NLX_DevicePropertiesUsers& other);
    // Copies of the other's users; a copy that fails ends with those made.
    NLX_DevicePropertiesUsers& operator=(const NLX_DevicePropertiesUsers& other);

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    // Asked recursively, the list answers for its users' edits too.
    bool IsModified(bool recursive) const override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    size_t GetCount() const { return m_users.size(); }
    // 200 and a null user past the end.
    NLX_Status GetUserAt(size_t index, NLX_User*& user) const;
    // The first user of that exact name; 108 (untraced) for none.
    NLX_Status FindUser(const std::string& name, NLX_User*& user) const;
    // The same after converting the name to 7-bit text (characters of 128
    // and above fail).
    NLX_Status FindUser(const std::wstring& name, NLX_User*& user) const;
    // The user of that name, or a new one appended (the list is then modified).
    NLX_Status FindOrAddUser(const std::wstring& name, NLX_User*& user);
    NLX_Status RemoveAll();
    // The token holds a "user" start element.
    NLX_Status ReadUser(NLX_XmlReader& reader, NLX_Token& token);

    const Users& GetUsers() const { return m_users; }

  private:
    Users m_users;
};
