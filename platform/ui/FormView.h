#pragma once
// A form view: a window built from a template that sits in a scroll area.
// The form fills the area but never gets smaller than its design size (the
// size the template gave it); below that the area scrolls.

#include "platform/ui/Template.h"
#include "platform/ui/Window.h"

class QScrollArea;

namespace ui {

class Document;

class FormView : public Window {
  public:
    explicit FormView(const DialogTemplate& form, Document* document = nullptr);

    // Builds and initialises the form (once), then puts it into a new scroll
    // area, a child of the parent, which the caller places (the frame's
    // view). The area owns the form from then on.
    bool Create(QWidget* parent);
    QScrollArea* ScrollArea() const { return m_area; }
    Document* GetDocument() const { return m_document; }
    // The form's size after the template's layout; empty before Create.
    QSize DesignSize() const { return m_design; }

  protected:
    // After the controls exist.
    virtual bool OnInitDialog();

  private:
    DialogTemplate m_template;  // the table itself is static
    Document* m_document;
    QScrollArea* m_area = nullptr;  // owns the form
    QSize m_design;
};

}  // namespace ui
