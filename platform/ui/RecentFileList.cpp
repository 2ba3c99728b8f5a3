/*
 * Keeps the paths in a vector, newest at index 0, which is also the slot number in the settings
 * and the offset of the menu id. Add and ReadList both keep it free of duplicates and within
 * m_size. Changing the list touches neither settings nor menu, so WriteList and UpdateMenu have to
 * be called afterwards.
 */
#include "platform/ui/RecentFileList.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/SettingsProfile.h"
#include "platform/ui/Menus.h"

namespace ui {
namespace {

constexpr wchar_t kSection[] = L"Recent File List";
constexpr wchar_t kPlaceholder[] = L"Recent File";

std::wstring Key(size_t index) {
    return L"File" + std::to_wstring(index + 1);
}

std::wstring Absolute(const std::wstring& path) {
    std::error_code error;
    // The error_code overload reports failure without throwing; the path is then kept as given.
    // Normalising makes "/a/x/../b" and "/a/b" one entry.
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        return path;
    return absolute.lexically_normal().wstring();
}

bool IsListItem(const QAction& action) {
    const int id = MenuItemId(action);
    return id >= kFileMruFirst && id <= kFileMruLast;
}

}  // namespace

RecentFileList::RecentFileList(size_t size) : m_size(std::clamp<size_t>(size, 1, kMaxSize)) {}

void RecentFileList::Add(const std::wstring& path) {
    if (path.empty())
        return;
    const std::wstring absolute = Absolute(path);
    std::erase(m_files, absolute);
    m_files.insert(m_files.begin(), absolute);
    if (m_files.size() > m_size)
        m_files.resize(m_size);
}

void RecentFileList::Remove(size_t index) {
    if (index < m_files.size())
        m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(index));
}

void RecentFileList::ReadList(const NLX_SettingsProfile& profile) {
    m_files.clear();
    // Gaps close up: with File1 empty and File2 set, the File2 path lands at index 0. Of two equal
    // values the earlier, newer one stays.
    for (size_t i = 0; i < m_size; ++i) {
        std::wstring file = profile.ReadString(kSection, Key(i), L"");
        if (!file.empty() && std::find(m_files.begin(), m_files.end(), file) == m_files.end())
            m_files.push_back(std::move(file));
    }
}

void RecentFileList::WriteList(NLX_SettingsProfile& profile) const {
    for (size_t i = 0; i < m_size; ++i)
        profile.WriteString(kSection, Key(i), i < m_files.size() ? m_files[i] : std::wstring());
}

std::wstring RecentFileList::MenuText(size_t index) const {
    const size_t number = index + 1;
    // Index 8 gives "&9", index 9 "1&0" and index 10 a plain "11", as only ten digits can serve as
    // mnemonics.
    std::wstring text = number < 10    ? L"&" + std::to_wstring(number)
                        : number == 10 ? std::wstring(L"1&0")
                                       : std::to_wstring(number);
    text += L' ';
    for (wchar_t c : index < m_files.size() ? m_files[index] : std::wstring()) {
        if (c == L'&')
            text += L'&';
        text += c;
    }
    return text;
}

void RecentFileList::UpdateMenu(QMenu& menu) const {
    const QList<QAction*> actions = menu.actions();
    const auto first = std::find_if(actions.begin(), actions.end(),
                                    [](QAction* action) { return IsListItem(*action); });
    if (first == actions.end())
        return;
    // Only items outside the list stand before the first match, so this position still holds after
    // the deletions. The loop runs over a copy of the action list, which deleting an action does
    // not change.
    const int position = static_cast<int>(first - actions.begin());
    for (QAction* action : actions)
        if (IsListItem(*action))
            delete action;
    if (m_files.empty()) {
        InsertMenuItem(menu, position, kFileMruFirst, kPlaceholder);
        return;
    }
    // At most kMaxSize entries exist, so the last id is 57616 + 15 = 57631, still in the range
    // IsListItem finds next time.
    for (size_t i = 0; i < m_files.size(); ++i)
        InsertMenuItem(menu, position + static_cast<int>(i), kFileMruFirst + static_cast<int>(i),
                       MenuText(i));
}

}  // namespace ui
