#include "quendrel/panels/RegisterQuendrelPanels.h"

#include "quendrel/panels/ConnectionDialog.h"

// Each panel of the library adds its registration here.
void NLX_RegisterQuendrelPanels() {
    NLX_RegisterConnectionDialog();
}
