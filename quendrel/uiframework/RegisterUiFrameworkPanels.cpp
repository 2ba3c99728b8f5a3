#include "quendrel/uiframework/RegisterUiFrameworkPanels.h"

#include "quendrel/uiframework/ComponentModelViewDialog.h"
#include "quendrel/uiframework/LogDialog.h"

// Each panel of the library adds its registration here.
void NLX_RegisterUiFrameworkPanels() {
    NLX_ComponentRegistrar<NLX_LogDialog>(L"Dialog_Log", 129, 0);
}
