#include "quendrel/panels/RegisterQuendrelPanels.h"

// Each panel of the library adds its registration here.
void NLX_RegisterQuendrelPanels() {}
