#pragma once
// The controller's main view: the main frame's client area between the
// docked bars and panels. It holds the tabbed host of a layout's main
// panels, draws the program's picture while that host is hidden (no device),
// keeps the host sized to itself, reads and writes its "mainview" element,
// and offers commands to the host first.

#include <QImage>
#include <string>

#include "platform/ui/Commands.h"
#include "platform/ui/FormView.h"
#include "quendrel/shell/QuendrelModelAttachment.h"
#include "quendrel/uiframework/ComponentHostTabbed.h"
#include "quendrel/uiframework/Geometry.h"

class CQuendrelView;
class NLX_XmlReader;
class NLX_XmlWriter;

// The view's sink: only the setting event and attaching and detaching reach
// the view.
class NLX_QuendrelViewModelView
    : public NLX_EventSinkForwarderT<NLX_QuendrelModelAttachment, CQuendrelView> {
  public:
    using NLX_EventSinkForwarderT::NLX_EventSinkForwarderT;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    void OnAttached(NLX_QuendrelModel* model) override;
    void OnDetached(NLX_QuendrelModel* model) override;
};

class CQuendrelView : public ui::FormView,
                      public Geometry::CLayoutOperations,
                      public ui::CommandTarget {
  public:
    // The id under which layout files store the view's host.
    static constexpr const wchar_t* kHostUniqueId = L"{6C1E3B52-9F0D-4A7E-B8C4-2D5F7A913E60}";

    explicit CQuendrelView(ui::Document* document = nullptr);
    ~CQuendrelView() override;

    // After Create: the view fits its area, and the model and controller
    // go to the view and its host, which starts hidden.
    void OnInitialUpdate(NLX_QuendrelModel* model, NLX_ModelController* controller);

    virtual void OnModelAttached(NLX_QuendrelModel* model);
    virtual void OnModelDetached(NLX_QuendrelModel* model);
    virtual NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event);
    // The reader stands after the start tag of "mainview".
    virtual NLX_Status ReadLayout(NLX_XmlReader& reader);
    // The same for an empty "mainview" element: the host is emptied.
    NLX_Status ReadEmptyLayout();
    virtual NLX_Status WriteLayout(NLX_XmlWriter& writer);

    NLX_Status HideHost();
    void ShowHost();
    void ClearHost();
    void ShowHostLayout();
    void ResetToDefault();
    NLX_Status CopyLayout();
    NLX_Status PasteLayout();

    NLX_ComponentHostTabbed& Host() { return m_host; }
    // Where the picture goes in the client area while the host is hidden.
    static QRect PictureRect(QSize client, QSize picture);

    // The host first, never the exit command.
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;

  protected:
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    intptr_t OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void SizeHost();

    NLX_QuendrelViewModelView m_modelView{this};
    QImage m_picture;
    NLX_ComponentHostTabbed m_host;  // a child, gone before the view deletes its children
    bool m_hostCreated = false;
    bool m_routing = false;
};
