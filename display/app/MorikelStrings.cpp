/*
 * Hands out the program's fixed texts by id, as a span over static storage that stays valid
 * throughout.
 */
#include "display/app/MorikelStrings.h"

namespace {

// Sorted by id.
constexpr NLX_StringResource kStrings[] = {
    {32776, L"Launch the Quendrel program to control this camera\nLaunch Quendrel"},
    {32777, L"Toggle full screen display\nFull Screen"},
    {57344, L"KVX Morikel"},
};

}  // namespace

std::span<const NLX_StringResource> NLX_MorikelStringTable() {
    return kStrings;
}
