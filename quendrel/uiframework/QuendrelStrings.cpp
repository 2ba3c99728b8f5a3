#include "quendrel/uiframework/QuendrelStrings.h"

namespace {

// Sorted by id.
constexpr NLX_StringResource kStrings[] = {
    {1, L"Normal"},
    {2, L"Full Refresh (Including Presets)"},
    {3, L"Partial Refresh (Excluding Presets)"},
    {4, L"Sensors Refresh"},
    {5, L"Refresh:"},
    {36, L"Row %u; Col %u Source:"},
    {43, L"The selected output frame rate is invalid."},
    {156, L"Unnamed Device"},
    {393, L"<None>"},
    {410, L"Broadcast"},
    {682, L"The RTP payload type must be between 0 and 127."},
    {683, L"The RTP clock rate must be greater than zero."},
    {684, L"The RTP address must contain a valid IP address and colon-separated port."},
    {733, L"The selected video resolution value is invalid."},
    {738, L"The selected aspect ratio value is invalid."},
    {741, L"The selected aspect ratio mode is invalid."},
    {743, L"No Auto Refresh"},
    {744, L"Every 1 Second"},
    {745, L"Every %u Seconds"},
    {1042, L"Exposure Compensation"},
    {1049, L"Lower threshold values cause the camera to tend to stay in color/day mode."},
    {1392, L"Wide Dynamic Range"},
    {32771, L"Connect to the specified device\nConnect To Device"},
    {33457, L"Open the folder of the log files\nOpen Log Files Folder"},
    {33458, L"Open the network connections of the computer\nOpen Network Connections Folder"},
    {57344, L"KVX Quendrel"},
    {57664, L"Display program information, version number and copyright\nAbout"},
};

}  // namespace

std::span<const NLX_StringResource> NLX_QuendrelStringTable() {
    return kStrings;
}
