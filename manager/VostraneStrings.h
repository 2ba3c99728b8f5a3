#pragma once
// The manager's string table.

#include <span>

#include "core/UserTexts.h"

std::span<const NLX_StringResource> NLX_VostraneStringTable();
