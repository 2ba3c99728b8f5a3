#pragma once
// The panel kinds of nlx_quendrel_dialogs, registered once at start-up and by
// the test fixtures (see quendrel/uiframework/RegisterUiFrameworkPanels.h).

void NLX_RegisterQuendrelDialogs();
