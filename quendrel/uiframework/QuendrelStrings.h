#pragma once
// The controller's string table: the texts of its tool bars, panels and
// editors by resource id. The program registers it at start-up
// (NLX_RegisterStringTable); the core's table is looked up first.

#include <span>
#include <string>

#include "core/Format.h"
#include "core/UserTexts.h"

std::span<const NLX_StringResource> NLX_QuendrelStringTable();

// The string of the id as a format of the arguments.
template <class... A>
std::wstring NLX_FormatStringResource(int32_t id, const A&... args) {
    std::wstring format;
    NLX_LoadStringResource(id, format);
    const NLX_FormatArg list[sizeof...(A) + 1] = {NLX_FormatArg(args)...};
    std::wstring text;
    NLX_FormatArgsAppend(text, format, std::span<const NLX_FormatArg>(list, sizeof...(A)));
    return text;
}
