#pragma once
// The main frame's arrangement of panels, main view and bars: the built-in
// arrangements for no device and for an open device, the layout files of the
// user's "Layout" folder and the templates installed beside the program, and
// the frame's panel commands.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Status.h"

class CQuendrelView;
class NLX_BasePane;
class NLX_ConfigUI;
class NLX_ControlBarNames;
class NLX_ModelController;
class NLX_PanelManager;
class NLX_QuendrelModel;

namespace ui {
class Frame;
}

struct NLX_LayoutFileEntry {
    std::wstring name;          // the file title, shown in the layout menu
    std::wstring userPath;      // in the user's folder; may not exist yet
    std::wstring templatePath;  // the installed template, else the user path
    bool hasTemplate = false;
};

using NLX_LayoutFileList = std::vector<NLX_LayoutFileEntry>;

class NLX_LayoutManager {
  public:
    NLX_LayoutManager();
    ~NLX_LayoutManager();
    NLX_LayoutManager(const NLX_LayoutManager&) = delete;
    NLX_LayoutManager& operator=(const NLX_LayoutManager&) = delete;

    NLX_Status Create(ui::Frame* frame, int32_t firstPanelId, int32_t lastPanelId);
    NLX_Status Destroy();
    // 201 when another view is attached (replaced) or detached instead.
    NLX_Status AttachView(CQuendrelView* view);
    NLX_Status DetachView(CQuendrelView* view);
    NLX_Status AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller);

    // The templates' folder; by default "Layout" beside the executable.
    void SetInstalledFolder(const std::wstring& folder) { m_installedFolder = folder; }
    std::wstring GetInstalledFolder() const;
    // "Layout" in the program's data folder.
    static std::wstring GetUserFolder();
    // The user path for a file name, its reserved characters replaced.
    static std::wstring GetUserPath(const std::wstring& fileName);
    static std::wstring GetLayoutExtension() { return L".xml"; }

    NLX_Status RefreshLayouts();
    const NLX_LayoutFileList& GetLayouts() const { return m_layouts; }
    NLX_Status LoadLayout(const std::wstring& path);
    NLX_Status SaveCurrentLayout();
    // 200 for an index outside the list.
    NLX_Status SelectLayout(int index);
    NLX_Status RevertLayoutToDefault();
    bool CanRevertLayout() const;
    bool IsLayoutIndexValid(int index) const;
    bool IsCurrentLayout(int index) const;
    NLX_Status SelectUserInterface();
    NLX_Status CreateNewLayout(const std::wstring& name, bool copyCurrent);
    NLX_Status ImportLayout(const std::wstring& path);
    NLX_Status ExportLayout(const std::wstring& path);

    // Nested: the frame repaints with the last end.
    void BeginRedrawLock();
    void EndRedrawLock();
    bool IsRedrawLocked() const { return m_redrawLock < 0; }

    NLX_PanelManager* GetPanelManager() const;
    NLX_BasePane* GetActivePanel() const;
    NLX_ConfigUI* GetConfig() const { return m_config.get(); }
    NLX_ControlBarNames* GetBarNames() const { return m_names.get(); }
    bool IsDeviceOpen() const;

    NLX_Status ShowNoDeviceLayout();
    NLX_Status ShowDeviceLayout();
    NLX_Status ResetUserInterface();
    NLX_Status AddPanelWithComponent(const std::wstring& component, int32_t titleId,
                                     int32_t dockBar, bool visible, bool transient, bool activate);
    bool ShowComponent(const std::wstring& component, bool activate);
    NLX_Status OpenComponent(const std::wstring& component, int32_t titleId, int32_t dockBar,
                             bool transient);
    NLX_Status CreatePanel(NLX_BasePane*& pane, int32_t dockBar, bool visible);
    NLX_Status DeletePanel(NLX_BasePane* pane);
    NLX_Status DeleteActivePanel();
    NLX_Status HideActivePanel();
    NLX_Status CycleFocus(bool forward);
    NLX_Status CopyPanelLayout();
    NLX_Status PastePanelLayout();
    bool CanEditPanel(const NLX_BasePane* pane) const;
    NLX_Status UpdateDefaultPanel();

  private:
    class RedrawLock;

    void ScanFolder(const std::wstring& folder, bool installed);
    // The entry whose user path has the file name of the path, ignoring case.
    const NLX_LayoutFileEntry* FindEntry(const std::wstring& path) const;
    // The arrangement's panels and the view's components go.
    void ClearArrangement();
    void UnregisterPanelNames();
    void RegisterPanelNames();
    void ShowViewHost();
    void ActivateView();
    void ActivateDefaultPanel();
    NLX_Status BuildDeviceDefault();
    // Asks first when the target exists; 107 when the user keeps it.
    NLX_Status ConfirmReplace(const std::wstring& path) const;
    NLX_Status CopyLayoutFile(const std::wstring& from, const std::wstring& to,
                              const wchar_t* what);
    void KeepBadFile(const std::wstring& path);
    void RepaintFrame();

    NLX_QuendrelModel* m_model = nullptr;
    NLX_ModelController* m_controller = nullptr;
    ui::Frame* m_frame = nullptr;
    NLX_LayoutFileList m_layouts;
    std::unique_ptr<NLX_ConfigUI> m_config;
    std::unique_ptr<NLX_ControlBarNames> m_names;
    std::wstring m_installedFolder;
    int32_t m_redrawLock = 0;
};
