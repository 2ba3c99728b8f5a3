#include "quendrel/shell/QuendrelModelAttachment.h"

void NLX_QuendrelModelAttachment::AttachModel(NLX_QuendrelModel* model,
                                              NLX_ModelController* controller) {
    if (m_model != nullptr)
        OnDetached(m_model);
    m_model = model;
    m_controller = controller;
    if (m_model != nullptr)
        OnAttached(m_model);
}
