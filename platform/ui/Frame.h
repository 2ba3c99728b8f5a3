#pragma once
// The main frame: a central view, four dock sites, a menu bar from a
// template with its prompts, accelerators, and a status bar with the prompt
// pane and indicator panes. Commands go through the route its owner sets
// (tool bars, panels, the view ...) and then to the frame's own handlers.

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/Accelerators.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Menus.h"

class QLabel;

namespace ui {

class DockPane;
class RecentFileList;
class ToolBar;

// The idle prompt's string id.
inline constexpr int kIdlePromptId = 57345;

class Frame : public QMainWindow, public CommandTarget, public MenuOwner {
  public:
    explicit Frame(QWidget* parent = nullptr);
    ~Frame() override;

    void SetView(QWidget* view);
    QWidget* View() const { return centralWidget(); }

    void LoadMenu(std::span<const MenuTemplate> rows);
    // Opens the top-level menu whose mnemonic is the letter; false for none.
    bool OpenMenuByMnemonic(QChar letter);
    void SetAccelerators(std::span<const AcceleratorTemplate> table);

    // Targets offered a command before the frame's own handlers.
    void SetCommandRoute(std::vector<CommandTarget*> route) { m_route = std::move(route); }
    CommandMap& Commands() { return m_commands; }
    // Routes a command; true when a target handled it.
    bool Command(int id) { return OnCmdMsg(id, nullptr); }
    bool OnCmdMsg(int id, CommandUpdate* update) override;

    // The status bar's panes. An indicator keeps its width (pixels); its
    // icon stands before its text.
    QLabel* PromptPane() const { return m_prompt; }
    void SetPrompt(std::wstring_view text);
    QLabel* AddIndicator(int id, int width, std::wstring_view text = {});
    QLabel* Indicator(int id) const;
    void SetIndicatorText(int id, std::wstring_view text);
    void SetIndicatorIcon(int id, const QIcon& icon);

    // Bars by id at a dock site (kDockSiteTop ...), in a new row or at the
    // end of the last one. The frame runs the visible tool bars' update pass
    // whenever the loop goes idle.
    void AddBar(ToolBar* bar, int site, bool newRow = false);
    // A pane leaves the frame's list when it is removed or destroyed.
    void AddPane(DockPane* pane, int site);
    void RemovePane(DockPane* pane);
    // The pane's new id, in the dock model's order and fields too.
    void RenumberPane(DockPane* pane, int id);
    const std::vector<ToolBar*>& ToolBars() const { return m_toolBars; }
    const std::vector<DockPane*>& Panes() const { return m_panes; }
    void UpdateToolBars();
    // The dock model's order of each site and the kit's fields it carries.
    std::map<int, std::vector<int>>& SiteOrder() { return m_siteOrder; }
    std::map<int, std::vector<int32_t>>& CarriedFields() { return m_carried; }

    CommandTarget& MenuCommands() override { return *this; }
    void OnInitMenuPopup(QMenu& menu) override;
    void OnMenuSelect(int id) override;

    // The File menu's recent files (the list outlives the frame); choosing
    // one hands its path to the handler, and an entry whose file does not
    // open (the handler's false) leaves the list.
    void SetRecentFileList(RecentFileList* list, std::function<bool(const std::wstring&)> open);

    // Dropped local files whose name ends with the extension (".kvxdisplay")
    // go to the handler, one by one; without a handler nothing is taken.
    void SetFileDropHandler(std::wstring extension,
                            std::function<void(const std::wstring&)> handler);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The prompt of a command: by default the string table's text before "\n".
    virtual bool GetMessageString(int id, std::wstring& text);

  private:
    std::vector<CommandTarget*> m_route;
    CommandMap m_commands;
    std::unique_ptr<Accelerators> m_accelerators;
    QLabel* m_prompt;
    std::map<int, QLabel*> m_indicators;
    std::vector<ToolBar*> m_toolBars;
    std::vector<DockPane*> m_panes;
    std::map<int, std::vector<int>> m_siteOrder;
    std::map<int, std::vector<int32_t>> m_carried;
    QMetaObject::Connection m_idle;
    std::wstring m_dropExtension;
    std::function<void(const std::wstring&)> m_dropHandler;
    RecentFileList* m_recentFiles = nullptr;
    std::function<bool(const std::wstring&)> m_openRecent;
};

// The dock site of an area and back.
int DockSiteOf(Qt::DockWidgetArea area);
int DockSiteOf(Qt::ToolBarArea area);
Qt::DockWidgetArea DockAreaOf(int site);
Qt::ToolBarArea ToolBarAreaOf(int site);

}  // namespace ui
