#pragma once
// The manager's string table.

#include <cstdint>
#include <span>
#include <string>

#include "core/UserTexts.h"

std::span<const NLX_StringResource> NLX_VostraneStringTable();
// The manager's own text of an id, empty when it has none. The framework's
// table holds other texts under some of these ids, so the manager looks its
// texts up here rather than through NLX_LoadStringResource.
std::wstring NLX_VostraneString(int32_t id);
// What the program registers (NLX_RegisterStringTable): the framework's
// table with the manager's prompts and title.
std::span<const NLX_StringResource> NLX_VostraneProgramStringTable();
