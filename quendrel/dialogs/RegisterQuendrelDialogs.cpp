/*
 * Registers eight dialog classes with the UI framework, giving each a name and two integers.
 * Nothing here creates or shows a dialog. The function keeps no state of its own, so what it
 * records has to be held by the framework.
 */
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"

#include "quendrel/dialogs/ExposureDialog.h"
#include "quendrel/dialogs/panels/DiagnosticsDialog.h"
#include "quendrel/dialogs/panels/InstallDialog.h"
#include "quendrel/dialogs/panels/LensDialog.h"
#include "quendrel/dialogs/setup/PropertiesDialog.h"
#include "quendrel/dialogs/video/VideoDialog.h"
#include "quendrel/dialogs/video/VideoOutputsDialog.h"
#include "quendrel/dialogs/video/VideoSourcesDialog.h"
#include "quendrel/uiframework/ComponentModelViewDialog.h"

// Each panel of the library adds its registration here.
void NLX_RegisterQuendrelDialogs() {
    // The value of this expression is dropped at the semicolon, so the registration can't depend
    // on an object kept here.
    NLX_ComponentRegistrar<NLX_DiagnosticsDialog>(L"Dialog_Diagnostics", 719, 1);
    NLX_ComponentRegistrar<NLX_ExposureDialog>(L"Dialog_Exposure", 184, 0);
    NLX_ComponentRegistrar<NLX_InstallDialog>(L"Dialog_Install", 157, 0);
    NLX_ComponentRegistrar<NLX_LensDialog>(L"Dialog_Lens", 139, 0);
    NLX_ComponentRegistrar<NLX_PropertiesDialog>(L"Dialog_Properties", 155, 0);
    NLX_ComponentRegistrar<NLX_VideoDialog>(L"Dialog_Video", 153, 0);
    NLX_ComponentRegistrar<NLX_VideoOutputsDialog>(L"Dialog_VideoOutputs", 475, 0);
    NLX_ComponentRegistrar<NLX_VideoSourcesDialog>(L"Dialog_VideoSources", 664, 0);
}
