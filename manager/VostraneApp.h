#pragma once
// The manager's application object: the application base with the model,
// which keeps every device added to it, and the model controller, both
// owned for the whole run; the document, the list view and the main frame
// reach them through it.

#include <memory>

#include "core/Status.h"
#include "quendrel/shell/AppBaseUI.h"

class NLX_ModelController;

class CVostraneApp : public NLX_AppBaseUI {
  public:
    // Sets the application id "KVX.Quillarbor.Vostrane.<version>".
    CVostraneApp();
    ~CVostraneApp() override;

    // The first steps of start-up: the model with the program's title and
    // log name, in multi-device mode, then its controller (whose power
    // inhibitor blocks the shut-down while a device is busy). 201 when they
    // exist already.
    NLX_Status CreateModel();
    // The last steps of shut-down: the model closes every device, the worker
    // thread stops; then the controller goes, then the model.
    void ReleaseModel();

    // Null outside CreateModel and ReleaseModel.
    NLX_ModelController* GetModelController() const { return m_controller.get(); }

    // The application base when it is the manager's, else null.
    static CVostraneApp* Instance();

  private:
    std::unique_ptr<NLX_ModelController> m_controller;
};
