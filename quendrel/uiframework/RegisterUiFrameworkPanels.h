#pragma once
// The panel kinds of nlx_uiframework. A static registrar in a static library
// is dropped by the linker when nothing refers to it, so each panel library
// registers its kinds from one function that the program's start-up and the
// test fixtures call before anything else uses the registry.

void NLX_RegisterUiFrameworkPanels();
