#include "quendrel/dialogs/RegisterQuendrelDialogs.h"

#include "quendrel/dialogs/ExposureDialog.h"
#include "quendrel/uiframework/ComponentModelViewDialog.h"

// Each panel of the library adds its registration here.
void NLX_RegisterQuendrelDialogs() {
    NLX_ComponentRegistrar<NLX_ExposureDialog>(L"Dialog_Exposure", 184, 0);
}
