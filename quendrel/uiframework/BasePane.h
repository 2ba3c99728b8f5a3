#pragma once
// The dockable, resizable pane that holds one tabbed component host and
// reads and writes its part of a layout file as a "panel" element.

#include <QString>
#include <string>

#include "platform/ui/Commands.h"
#include "platform/ui/DockPane.h"
#include "quendrel/uiframework/ComponentHost.h"
#include "quendrel/uiframework/ComponentHostTabbed.h"

class NLX_XmlReader;
class NLX_XmlWriter;

class NLX_BasePane : public ui::DockPane, public ui::CommandTarget, public NLX_RelayoutTarget {
  public:
    // The sizes the pane's frame adds around its content.
    static constexpr int kSizingEdge = 10;
    static constexpr int kGripperHeight = 12;

    NLX_BasePane(int id, const QString& caption, QWidget* parent = nullptr);
    ~NLX_BasePane() override;

    virtual void AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller);
    // With exactly one panel in the current tab, the three sizes fit it.
    virtual void FitToSinglePanel();
    virtual void FocusContent();
    // The reader stands after the start tag of "panel".
    virtual NLX_Status ReadLayout(NLX_XmlReader& reader);
    virtual NLX_Status WriteLayout(NLX_XmlWriter& writer);

    std::wstring GetName() const { return m_host.GetName(); }
    // The caption is the host's window text.
    void SetName(const std::wstring& name);
    NLX_Status PastePanelLayout();
    NLX_ComponentHostTabbed& Host() { return m_host; }

    // The tabbed host first, never the exit command.
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;
    intptr_t OnComponentRelayout() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void TakeCaption();

    NLX_ComponentHostTabbed m_host;  // a child, destroyed before the pane deletes its children
    NLX_QuendrelModel* m_model = nullptr;
    NLX_ModelController* m_controller = nullptr;
    bool m_routing = false;
};
