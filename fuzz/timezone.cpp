// POSIX time-zone texts ("EST5EDT,M3.2.0,M11.1.0"): the first byte picks the
// standard part alone or the whole text. A zone read writes a text that reads
// back to the same rules, and its transitions can be asked for any year.

#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "core/Timestamp.h"
#include "xml/TimeZone.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int32_t standardOnly = data[0] & 1;
    const std::wstring text = nlx_fuzz::Widened(data + 1, size - 1);
    NLX_TimeZone zone;
    const NLX_Status status = zone.FromPosix(text, standardOnly);
    nlx_fuzz::CheckStatus(status, "FromPosix");
    if (status != NLX_STATUS_OK)
        return 0;
    // The writer abbreviates names (a name without letters becomes "_"s that
    // the reader refuses): the round trip holds for names of letters.
    const auto letters = [](const std::wstring& name) {
        if (name.size() < 3)
            return false;
        for (wchar_t c : name)
            if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')))
                return false;
        return true;
    };
    if (!letters(zone.Info().standardName) ||
        (standardOnly == 0 && zone.HasDaylightRules() && !letters(zone.Info().daylightName)))
        return 0;
    std::wstring written;
    if (zone.ToPosixString(written, standardOnly) != NLX_STATUS_OK)
        return 0;
    NLX_TimeZone again;
    const NLX_Status reread = again.FromPosix(written, standardOnly);
    if (reread != NLX_STATUS_OK || !again.RulesEqual(zone))
        std::fprintf(stderr, "read \"%ls\", wrote \"%ls\", which reads with %d\n", text.c_str(),
                     written.c_str(), static_cast<int>(reread));
    nlx_fuzz::Require(reread == NLX_STATUS_OK, "a written zone reads");
    nlx_fuzz::Require(again.RulesEqual(zone), "a written zone reads back the same rules");
    int32_t standard = 0;
    int32_t daylight = 0;
    NLX_Timestamp standardStart;
    NLX_Timestamp daylightStart;
    for (int32_t year : {1970, 2026, 2099})
        nlx_fuzz::CheckStatus(
            zone.GetTransitions(year, standard, daylight, standardStart, daylightStart),
            "GetTransitions");
    return 0;
}
