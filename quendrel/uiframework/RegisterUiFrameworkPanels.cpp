#include "quendrel/uiframework/RegisterUiFrameworkPanels.h"

// Each panel of the library adds its registration here.
void NLX_RegisterUiFrameworkPanels() {}
