#pragma once
// The panel container the rest of the controller sees: one component host
// per tab. A single host fills the window without tabs; with two or more a
// tab control, inset by the inner margins, holds the hosts and shows one at
// a time. Layouts are read and written as a "tabhost" element, or as the
// single tab's "componenthost".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Bars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "quendrel/uiframework/ComponentHost.h"

class NLX_XmlReader;
class NLX_XmlWriter;

// The tab commands of the panel menu and the tab cycling keys.
inline constexpr int NLX_ID_ADD_TAB = 33363;
inline constexpr int NLX_ID_REMOVE_TAB = 33364;
inline constexpr int NLX_ID_RENAME_TAB = 33366;
inline constexpr int NLX_ID_NEXT_TAB = 33169;
inline constexpr int NLX_ID_PREVIOUS_TAB = 33170;

class NLX_ComponentHostTabbed : public ui::Dialog, public ui::CommandTarget, public ui::MenuOwner {
  public:
    static constexpr int kTabControlId = 1;
    // A tab caption holds at most this many characters; the host keeps the
    // whole name.
    static constexpr size_t kMostCaptionLength = 259;

    explicit NLX_ComponentHostTabbed(QWidget* parent = nullptr);
    ~NLX_ComponentHostTabbed() override;

    void AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller);
    // The tab control in the client area inset by the inner margins and the
    // hosts in its display area, or the one host over the client area.
    void RecalcLayout();
    void ShowTabs(bool show, bool relayout);

    // A new host with a new unique id, its window in the tab control when
    // there are hosts already, else in this window; no captions forced.
    NLX_Status CreateHost(const std::wstring* name, std::unique_ptr<NLX_ComponentHost>& host);
    // Index -1: after the last tab. 200 outside 0 .. the tab count.
    NLX_Status InsertTab(const std::wstring& name, int index);
    // The neighbour after it (before it for the last) is selected first.
    NLX_Status RemoveTab(int index);
    void RemoveAllTabs();
    NLX_Status SelectTab(int index);
    // Null when no tab is selected.
    NLX_ComponentHost* GetCurrentHost() const;
    int GetTabCount() const { return static_cast<int>(m_hosts.size()); }
    NLX_ComponentHost* GetHost(int index) const;
    ui::TabBar* TabControl() const { return m_tabs; }

    // The window text drops mnemonic ampersands.
    void SetName(const std::wstring& name);
    const std::wstring& GetName() const { return m_name; }
    void SetUniqueId(const std::wstring& id) { m_uniqueId = id; }
    const std::wstring& GetUniqueId() const { return m_uniqueId; }
    NLX_Status GenerateUniqueId();
    void SetLocked(bool locked);
    bool IsLocked() const { return m_locked; }
    // Only the margins are used.
    const NLX_ComponentLayoutParams& GetMargins() const { return m_margins; }

    // Into the selected tab, or the first; without tabs a first one named
    // after this host comes first.
    NLX_Status AddComponent(const std::wstring& name, int32_t column, int32_t row,
                            int32_t widthPercent, int32_t heightPercent, int32_t state);
    bool HasComponent(const std::wstring& name) const;
    // Selects the first tab that has it and shows it there.
    void ShowComponent(const std::wstring& name);
    NLX_Component* GetFocusedComponent() const;
    int GetCurrentComponentCount() const;
    NLX_Component* GetComponentAt(int index) const;
    void ShowCurrentHost(bool show);
    void NotifyCurrentVisible(bool visible);
    NLX_Status CopyCurrentLayout();
    // Into the selected tab, or a new unnamed one.
    NLX_Status PasteLayout();
    virtual void FocusCurrentHost();

    // Reading starts after the element's start tag.
    virtual NLX_Status ReadTabHost(NLX_XmlReader& reader);
    // "tabhost" with two or more tabs, else one "componenthost".
    virtual NLX_Status WriteToken(NLX_XmlWriter& writer);
    virtual NLX_Status ReadComponentHostTab(NLX_XmlReader& reader);
    // A "componenthost" that is the whole panel: the inverse of writing a
    // single tab.
    virtual NLX_Status ReadSingleHost(NLX_XmlReader& reader);
    // The same for an empty "componenthost" element.
    NLX_Status ReadEmptySingleHost() { return ReadSingleHostFrom(nullptr); }

    // Only to the selected tab's host, never the exit command.
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;
    ui::CommandTarget& MenuCommands() override { return *this; }
    // The selected host's menu, or menu 171 without its first separator.
    void ShowContextMenu(QPoint screenPoint);
    void BuildTabMenu(QMenu& menu);

  protected:
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    intptr_t OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnContextMenu(QWidget* over, QPoint screenPoint) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Null: an empty "componenthost" element, one tab without panels.
    NLX_Status ReadHostTab(NLX_XmlReader* reader);
    NLX_Status ReadSingleHostFrom(NLX_XmlReader* reader);
    int CurrentIndex() const;
    QRect TabControlRect() const;
    void AddTabItem(int index, const std::wstring& name);
    void DeleteHost(int index);
    void OnAddTab();
    void OnRenameTab();
    // With more than one tab; step 1 or -1.
    bool CycleTab(int step);

    NLX_QuendrelModel* m_model = nullptr;
    NLX_ModelController* m_controller = nullptr;
    bool m_locked = false;
    std::wstring m_uniqueId;
    std::wstring m_name;
    NLX_ComponentLayoutParams m_margins;
    ui::TabBar* m_tabs = nullptr;  // a child
    std::vector<std::unique_ptr<NLX_ComponentHost>> m_hosts;
    bool m_routing = false;
    bool m_changingTabs = false;  // the tab control's own notices are not the user's
    ui::CommandMap m_commands;
};
