#include "platform/ui/FormView.h"

#include <QScrollArea>

namespace ui {

FormView::FormView(const DialogTemplate& form, Document* document)
    : m_template(form), m_document(document) {}

bool FormView::Create(QWidget* parent) {
    if (m_area)
        return false;
    BuildFromTemplate(*this, m_template);
    m_design = size();
    // The controls take their design places before the area sizes the form.
    OnInitDialog();
    setMinimumSize(m_design);
    m_area = new QScrollArea(parent);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(true);
    m_area->setWidget(this);
    m_area->show();
    return true;
}

bool FormView::OnInitDialog() {
    return true;
}

}  // namespace ui
