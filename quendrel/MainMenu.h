#pragma once
// The main window's menu and accelerator tables.

#include <span>

#include "platform/ui/Accelerators.h"
#include "platform/ui/Menus.h"

std::span<const ui::MenuTemplate> NLX_MainMenu();
std::span<const ui::AcceleratorTemplate> NLX_MainAccelerators();
