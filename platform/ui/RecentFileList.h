#pragma once
// The recent-file list of a program's File menu: the documents last opened
// or saved, newest first, at most the list's size. It is kept in the
// settings profile, section "Recent File List", as "File1" ... "File<size>",
// and shows in a menu in place of its placeholder item (the first id), which
// stays greyed while the list is empty.

#include <cstddef>
#include <string>
#include <vector>

class NLX_SettingsProfile;
class QMenu;

namespace ui {

// The ids of the list's menu items, one per entry from the first.
inline constexpr int kFileMruFirst = 57616;
inline constexpr int kFileMruLast = 57631;

class RecentFileList {
  public:
    static constexpr size_t kMaxSize = kFileMruLast - kFileMruFirst + 1;

    // The size is cut to 1 ... kMaxSize.
    explicit RecentFileList(size_t size);

    size_t GetSize() const { return m_size; }
    const std::vector<std::wstring>& Files() const { return m_files; }

    // The path is made absolute; one already listed moves to the front, and
    // the oldest falls off beyond the size. An empty path is ignored.
    void Add(const std::wstring& path);
    void Remove(size_t index);

    // Empty values are skipped.
    void ReadList(const NLX_SettingsProfile& profile);
    // Every slot is written, the unused ones empty, so that a shorter list
    // replaces a longer one.
    void WriteList(NLX_SettingsProfile& profile) const;

    // "&1 /path/name" ... "1&0 /path/name", then the number alone; an "&"
    // of the path shows as one.
    std::wstring MenuText(size_t index) const;
    // Replaces the list's items of the menu (its placeholder or the entries)
    // with the current entries; a menu without them is left alone.
    void UpdateMenu(QMenu& menu) const;

  private:
    size_t m_size;
    std::vector<std::wstring> m_files;
};

}  // namespace ui
