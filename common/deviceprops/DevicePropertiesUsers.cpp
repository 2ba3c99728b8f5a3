/*
 * Keeps the user accounts as an ordered list of separately owned objects and reads, writes, copies
 * and searches it. The finders walk the list from the front, and FindOrAddUser builds on them to
 * append an account that is not there yet. Wide names are first converted to 7-bit text, the form
 * in which stored names are compared. Pointers handed out stay owned by the list: appending leaves
 * them valid, while reading, assigning or RemoveAll destroys the users behind them.
 */
#include "deviceprops/DevicePropertiesUsers.h"

#include <new>

#include "core/SourceFile.h"
#include "core/StringConvert.h"

NLX_DevicePropertiesUsers::NLX_DevicePropertiesUsers(const NLX_DevicePropertiesUsers& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

NLX_DevicePropertiesUsers& NLX_DevicePropertiesUsers::operator=(
    const NLX_DevicePropertiesUsers& other) {
    NLX_DevicePropertiesBase::operator=(other);
    // Needed before the clear below, which would otherwise empty the source of a self-assignment.
    if (&other == this)
        return *this;
    m_users.clear();
    for (const auto& user : other.m_users) {
        std::unique_ptr<NLX_User> copy = user->Clone();
        if (!copy) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            break;
        }
        m_users.push_back(std::move(copy));
    }
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesUsers::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesUsers(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesUsers::GetDefaultIdAndNamePrefixes() const {
    return {L"Users", L"User List"};
}

NLX_Status NLX_DevicePropertiesUsers::GetUserAt(size_t index, NLX_User*& user) const {
    user = nullptr;
    if (index >= m_users.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    user = m_users[index].get();
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesUsers::FindUser(const std::string& name, NLX_User*& user) const {
    user = nullptr;
    for (const auto& candidate : m_users) {
        if (candidate->GetUserName() == name) {
            user = candidate.get();
            return NLX_STATUS_OK;
        }
    }
    return NLX_STATUS_NOT_FOUND;
}

NLX_Status NLX_DevicePropertiesUsers::FindUser(const std::wstring& name, NLX_User*& user) const {
    user = nullptr;
    std::string ascii;
    NLX_Status status = NLX_WideToAscii(name, ascii, NLX_CONVERT_FAIL);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return FindUser(ascii, user);
}

NLX_Status NLX_DevicePropertiesUsers::FindOrAddUser(const std::wstring& name, NLX_User*& user) {
    user = nullptr;
    std::string ascii;
    NLX_Status status = NLX_WideToAscii(name, ascii, NLX_CONVERT_FAIL);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = FindUser(ascii, user);
    // Not found is the one result that goes on to create a user; a hit returns the existing one
    // and leaves the modified flag alone.
    if (status != NLX_STATUS_NOT_FOUND)
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    std::unique_ptr<NLX_User> created(new (std::nothrow) NLX_User());
    if (!created)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // The name is set before the user joins the list, so a refused name leaves the list as it was
    // and user null.
    status = created->SetUserName(ascii);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Taken before the move empties created; it stays good because the list stores the pointer,
    // not the user itself.
    user = created.get();
    m_users.push_back(std::move(created));
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesUsers::RemoveAll() {
    m_users.clear();
    // Marks the list modified even when it was already empty.
    SetModified(true);
    return NLX_STATUS_OK;
}

// The user is appended only once it has been read whole. Names are not compared with those already
// present, so a repeated name gives two entries, of which FindUser returns the first.
NLX_Status NLX_DevicePropertiesUsers::ReadUser(NLX_XmlReader& reader, NLX_Token& token) {
    std::unique_ptr<NLX_User> user(new (std::nothrow) NLX_User());
    if (!user)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = user->Read(reader, token);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_users.push_back(std::move(user));
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesUsers::Write(NLX_XmlWriter& writer) {
    NLX_TokenUsers token;
    NLX_Status status = WriteElement(token, NLX_TokenUsersId::users, writer);
    for (size_t i = 0; status == NLX_STATUS_OK && i < m_users.size(); ++i)
        status = m_users[i]->Write(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Cleared on the users and the list together, and only after the end element, so that
    // IsModified(true) answers false after a good write and a failed one does not reach this
    // point.
    for (const auto& user : m_users) user->SetModified(false);
    SetModified(false);
    return NLX_STATUS_OK;
}

bool NLX_DevicePropertiesUsers::IsModified(bool recursive) const {
    if (NLX_DevicePropertiesBase::IsModified(false))
        return true;
    if (!recursive)
        return false;
    for (const auto& user : m_users) {
        if (user->IsModified())
            return true;
    }
    return false;
}

NLX_Status NLX_DevicePropertiesUsers::Read(NLX_XmlReader& reader, NLX_Token& start) {
    // Earlier users are dropped at once, so after a failed read the list holds only those read up
    // to the failure.
    m_users.clear();
    ReadAttributes(start);
    NLX_TokenUsers token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        if (child.Id() != NLX_TokenUsersId::user)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        return ReadUser(reader, child);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}
