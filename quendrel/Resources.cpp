/*
 * Keeps the controller's texts in one constant table keyed by resource id and lends it out as a
 * span, which stays valid because the table lives as long as the program.
 */
#include "quendrel/Resources.h"

namespace quendrel {

namespace {

constexpr NLX_StringResource kStrings[] = {
    {kIdsUnnamedDevice, L"Unnamed Device"},
    {kIdsBroadcast, L"Broadcast"},
    {kIdOpenLogFolder, L"Open the folder of the log files\nOpen Log Files Folder"},
    {kIdOpenNetworkConnections,
     L"Open the network connections of the computer\nOpen Network Connections Folder"},
    {kIdsAppTitle, L"KVX Quendrel"},
    {kIdAppAbout, L"Display program information, version number and copyright\nAbout"},
};

}  // namespace

std::span<const NLX_StringResource> StringTable() {
    return kStrings;
}

}  // namespace quendrel
