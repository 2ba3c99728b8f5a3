#pragma once
// One user-interface layout file in memory: the user's panels, the main
// frame's dock state, the main view's content and the default panel that
// takes the focus after loading, read and written as "userinterface".

#include <memory>
#include <string>

#include "core/Status.h"

class CQuendrelView;
class NLX_DockState;
class NLX_PanelManager;
class NLX_XmlReader;
class NLX_XmlWriter;

class NLX_ConfigUI {
  public:
    NLX_ConfigUI();
    virtual ~NLX_ConfigUI();
    NLX_ConfigUI(const NLX_ConfigUI&) = delete;
    NLX_ConfigUI& operator=(const NLX_ConfigUI&) = delete;

    // The internal format or a plain XML declaration; 602 unless the root
    // is "userinterface".
    virtual NLX_Status Load(const std::wstring& path);
    // The same for the file's bytes.
    NLX_Status LoadDocument(const std::string& bytes);
    // The file is replaced only once the whole document is built.
    virtual NLX_Status Save(const std::wstring& path);
    // The reader stands after the root's start tag. The dock state is
    // emptied first; a "mainview" without a view gives 100.
    virtual NLX_Status Read(NLX_XmlReader& reader);
    virtual NLX_Status Write(NLX_XmlWriter& writer);

    // 201 (the new view is stored all the same) when one is attached already.
    NLX_Status AttachView(CQuendrelView* view);
    // 201 (cleared all the same) for a view that is not the attached one.
    NLX_Status DetachView(CQuendrelView* view);
    CQuendrelView* GetView() const { return m_view; }

    const std::wstring& GetDefaultPanelHost() const { return m_defaultHost; }
    const std::wstring& GetDefaultPanelComponent() const { return m_defaultComponent; }
    bool HasDefaultPanel() const { return !m_defaultHost.empty() && !m_defaultComponent.empty(); }
    // The focused component of the active panel, else of the view's host.
    NLX_Status RememberDefaultPanel();

    NLX_PanelManager& GetPanelManager() { return *m_panels; }
    NLX_DockState& GetDockState() { return *m_dockState; }

  private:
    CQuendrelView* m_view = nullptr;
    std::unique_ptr<NLX_PanelManager> m_panels;
    std::unique_ptr<NLX_DockState> m_dockState;
    std::wstring m_defaultHost;
    std::wstring m_defaultComponent;
};
