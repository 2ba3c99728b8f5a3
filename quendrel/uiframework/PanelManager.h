#pragma once
// The user's panels: dockable panes of the main frame, each holding a
// tabbed component host. The manager creates, numbers, finds, activates and
// deletes them, attaches them to the model, and reads and writes them as the
// "panelmanager" element of a layout file. The pane at position i has the
// control id first + i.

#include <QMetaObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Status.h"

class NLX_BasePane;
class NLX_ModelController;
class NLX_QuendrelModel;
class NLX_XmlReader;
class NLX_XmlWriter;

namespace ui {
class Frame;
}

// The id range the layout manager gives the panes.
inline constexpr int32_t NLX_PANEL_FIRST_ID = 59456;
inline constexpr int32_t NLX_PANEL_LAST_ID = 59488;

class NLX_PanelManager {
  public:
    NLX_PanelManager();
    virtual ~NLX_PanelManager();
    NLX_PanelManager(const NLX_PanelManager&) = delete;
    NLX_PanelManager& operator=(const NLX_PanelManager&) = delete;

    // The reader stands after the start tag of "panelmanager". A failed
    // read leaves no panes; after a whole one every pane is attached.
    virtual NLX_Status Read(NLX_XmlReader& reader);
    // Transient panes are left out.
    virtual NLX_Status Write(NLX_XmlWriter& writer) const;

    // 201 while panes exist; 200 (and all zero) when last < first.
    NLX_Status Init(ui::Frame* frame, int32_t firstId, int32_t lastId);
    void AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller);

    // Dock bar: a dock site, NLX_DOCKBAR_FLOAT (floating at the frame's
    // centre) or 0 (undocked). 201 when full.
    NLX_Status CreatePanel(NLX_BasePane*& pane, int32_t dockBar, bool visible);
    NLX_Status CreatePanelEx(NLX_BasePane*& pane, bool attach, int32_t dockBar, bool visible);
    void DestroyAllPanels();
    // The later panes' ids move down by one. 200 for a pane not managed here.
    NLX_Status DeletePanel(NLX_BasePane* pane);

    // The pane that is or holds the focus window; 105 when none.
    NLX_Status GetActivePanel(NLX_BasePane*& pane) const;
    // The same without a trace: null when none.
    NLX_BasePane* FindActivePanel() const;
    // From the pane to the next visible one; back at the start the pane
    // stays. Past the end without wrap 105, the pane unchanged; no pane: 0.
    NLX_Status NextVisiblePanel(NLX_BasePane*& pane, bool wrap, bool forward) const;
    NLX_Status CyclePanels(bool wrap, bool forward);
    // The first visible pane, else the first; 105 without panes.
    NLX_Status ActivateFirstVisiblePanel();
    // Selects the component in the visible pane whose host has the id: 108
    // when no such pane holds it, 105 without panes.
    NLX_Status ActivateComponent(const std::wstring& hostId, const std::wstring& component);
    // A transient pane's host is locked and the pane is never written.
    NLX_Status SetTransient(NLX_BasePane* pane, bool transient);
    bool IsTransient(const NLX_BasePane* pane) const;

    int32_t GetCapacity() const { return m_capacity; }
    size_t GetCount() const { return m_panels.size(); }
    NLX_BasePane* GetAt(size_t index) const;

  private:
    // A pane that goes with the frame before the manager lets its entry go.
    struct Entry {
        std::unique_ptr<NLX_BasePane> pane;
        bool transient = false;
        QMetaObject::Connection destroyed;
    };

    int Find(const NLX_BasePane* pane) const;
    NLX_Status ReadPanel(NLX_XmlReader& reader, bool empty);
    // Takes the entry out of the list first.
    void Destroy(size_t index);

    NLX_QuendrelModel* m_model = nullptr;
    NLX_ModelController* m_controller = nullptr;
    QPointer<ui::Frame> m_frame;
    int32_t m_firstId = 0;
    int32_t m_lastId = 0;
    int32_t m_capacity = 0;
    std::vector<Entry> m_panels;
};
