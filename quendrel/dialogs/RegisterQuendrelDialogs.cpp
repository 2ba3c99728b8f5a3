#include "quendrel/dialogs/RegisterQuendrelDialogs.h"

// Each panel of the library adds its registration here.
void NLX_RegisterQuendrelDialogs() {}
