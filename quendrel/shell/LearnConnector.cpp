/*
 * Takes the first device that a pending learn reports and hands it to the model as the connection,
 * then settles the learn when its end is reported. It hears events only between OnAttached and
 * OnDetached.
 */
#include "quendrel/shell/LearnConnector.h"

#include <memory>

#include "camera/Camera.h"
#include "quendrel/shell/QuendrelModel.h"

namespace {

constexpr NLX_Status kDeviceFound = 1;
constexpr NLX_Status kLearnFinished = 4;

}  // namespace

NLX_Status NLX_LearnConnector::OnLearnStatusEvent(NLX_ModelLearnStatusEvent& event) {
    NLX_QuendrelModel* model = GetModel();
    if (model == nullptr || !model->IsConnectPending())
        return NLX_STATUS_OK;
    // The connection clears the learn-in-progress flag: later devices of
    // the same learn stay with the event, which deletes them.
    if (event.learnStatus == kDeviceFound && event.ownsDevice && event.foundDevice != nullptr &&
        model->IsLearnInProgress()) {
        std::unique_ptr<NLX_Camera> device(event.foundDevice);
        // Given up before the model takes the device, as two owners would each delete it.
        event.ownsDevice = false;
        model->CompleteConnection(std::move(device));
    } else if (event.learnStatus == kLearnFinished) {
        model->AcknowledgeLearn();
        model->ClearLearnInProgress();
    }
    // A non-zero status here would keep the event from the sinks after this one.
    return NLX_STATUS_OK;
}

void NLX_LearnConnector::OnAttached(NLX_QuendrelModel* model) {
    model->GetLearnEventSource().AddSink(this);
}

void NLX_LearnConnector::OnDetached(NLX_QuendrelModel* model) {
    model->GetLearnEventSource().RemoveSink(this);
}
