#include "manager/VostraneApp.h"

#include "core/SourceFile.h"
#include "core/WorkerThread.h"
#include "manager/Resources.h"
#include "manager/VostraneStrings.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"

CVostraneApp::CVostraneApp() {
    SetApplicationId(L"Vostrane");
}

CVostraneApp::~CVostraneApp() {
    ReleaseModel();
}

NLX_Status CVostraneApp::CreateModel() {
    if (m_model || m_controller)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_model = std::make_unique<NLX_QuendrelModel>(NLX_VostraneString(vostrane::kIdsAppTitle),
                                                  L"_KVXVostraneLog");
    m_model->SetMultiDevice(1);
    m_controller = std::make_unique<NLX_ModelController>();
    m_controller->SetModel(m_model.get());
    return NLX_STATUS_OK;
}

void CVostraneApp::ReleaseModel() {
    if (m_model) {
        m_model->Shutdown();
        NLX_WorkerThread::Shutdown();
    }
    m_controller.reset();
    m_model.reset();
}

CVostraneApp* CVostraneApp::Instance() {
    return dynamic_cast<CVostraneApp*>(NLX_AppBaseUI::Instance());
}
