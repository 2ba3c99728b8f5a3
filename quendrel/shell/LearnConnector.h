#pragma once
// Completes a learn-and-connect until the connection panel does: the first
// device found becomes open and current, and the learn's end is
// acknowledged. Attach it to the model's learn source.

#include "quendrel/shell/QuendrelModelAttachment.h"

class NLX_LearnConnector : public NLX_QuendrelModelAttachment {
  public:
    ~NLX_LearnConnector() override { AttachModel(nullptr, nullptr); }

    NLX_Status OnLearnStatusEvent(NLX_ModelLearnStatusEvent& event) override;
    void OnAttached(NLX_QuendrelModel* model) override;
    void OnDetached(NLX_QuendrelModel* model) override;
};
