#pragma once
// The display program's string table.

#include <span>

#include "core/UserTexts.h"

std::span<const NLX_StringResource> NLX_MorikelStringTable();
