#include "quendrel/dialogs/RegisterQuendrelDialogs.h"

#include "quendrel/dialogs/panels/InstallDialog.h"
#include "quendrel/uiframework/ComponentModelViewDialog.h"

// Each panel of the library adds its registration here.
void NLX_RegisterQuendrelDialogs() {
    NLX_ComponentRegistrar<NLX_InstallDialog>(L"Dialog_Install", 157, 0);
}
