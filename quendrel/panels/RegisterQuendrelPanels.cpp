/*
 * Makes the library's panels known to the component framework in one call, by pairing each panel
 * class with a dialog name and number, except that the connection panel is registered by a
 * function of its own.
 */
#include "quendrel/panels/RegisterQuendrelPanels.h"

#include "quendrel/panels/AdvancedDialog.h"
#include "quendrel/panels/BurnInPresetsDialog.h"
#include "quendrel/panels/ConnectionDialog.h"
#include "quendrel/panels/PanTiltDialog.h"
#include "quendrel/panels/PanTiltPositionDialog.h"
#include "quendrel/panels/SetupDialog.h"
#include "quendrel/panels/StatusDialog.h"
#include "quendrel/panels/TourDialog.h"
#include "quendrel/uiframework/ComponentModelViewDialog.h"

// Each panel of the library adds its registration here.
void NLX_RegisterQuendrelPanels() {
    // Nothing is kept from these statements, so a registration has to be complete when its
    // statement ends.
    NLX_ComponentRegistrar<NLX_AdvancedDialog>(L"Dialog_Advanced", 145, 0);
    NLX_ComponentRegistrar<NLX_BurnInPresetsDialog>(L"Dialog_BurnInPresets", 714, 1);
    NLX_RegisterConnectionDialog();
    NLX_ComponentRegistrar<NLX_PanTiltDialog>(L"Dialog_PanTiltJoystick", 130, 0);
    NLX_ComponentRegistrar<NLX_PanTiltPositionDialog>(L"Dialog_PanTiltPosition", 574, 0);
    NLX_ComponentRegistrar<NLX_SetupDialog>(L"Dialog_Setup", 212, 0);
    NLX_ComponentRegistrar<NLX_StatusDialog>(L"Dialog_Status", 354, 0);
    NLX_ComponentRegistrar<NLX_TourDialog>(L"Dialog_Tour", 277, 0);
}
