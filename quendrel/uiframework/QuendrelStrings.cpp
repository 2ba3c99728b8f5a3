#include "quendrel/uiframework/QuendrelStrings.h"

namespace {

// Sorted by id.
constexpr NLX_StringResource kStrings[] = {
    {1, L"Normal"},
    {2, L"Full Refresh (Including Presets)"},
    {3, L"Partial Refresh (Excluding Presets)"},
    {4, L"Sensors Refresh"},
    {5, L"Refresh:"},
    {7, L"Restart the task if the device becomes non-idle"},
    {8, L"Restart the task if the device becomes idle"},
    {15, L"Description"},
    {36, L"Row %u; Col %u Source:"},
    {43, L"The selected output frame rate is invalid."},
    {45,
     L"The password policy cannot be disabled while access control is enabled or there are any "
     L"existing users."},
    {46, L".kvxaccess"},
    {47, L".kvxstreams"},
    {129, L"Device Log"},
    {130, L"Pan/Tilt Joystick"},
    {131, L"Connection"},
    {139, L"Lens"},
    {145, L"Advanced"},
    {153, L"Video"},
    {155, L"Properties"},
    {156, L"Unnamed Device"},
    {157, L"Install Software"},
    {184, L"Exposure"},
    {190,
     L"Device Configuration (*.kvxcfg)|*.kvxcfg|Overlay Template (*.kvxoverlay)|*.kvxoverlay|"
     L"Tasks Template (*.kvxtasks)|*.kvxtasks|Access Control Template (*.kvxaccess)|*.kvxaccess|"
     L"Video Streams Template (*.kvxstreams)|*.kvxstreams|All Files (*.*)|*.*||"},
    {191, L".kvxcfg"},
    {192, L"DeviceConfiguration.kvxcfg"},
    {194, L"The device's properties have changed.  Are you sure you want to open a new file?"},
    {195, L"An error occurred while loading the device configuration"},
    {196, L"An error occurred while saving the device configuration"},
    {209, L"Panel &%d"},
    {212, L"Position Setup"},
    {277, L"Tours"},
    {326, L"Right click to add a component to this panel"},
    {351, L"Please enter a port number between 1 and 65535."},
    {354, L"Status"},
    {393, L"<None>"},
    {410, L"Broadcast"},
    {452,
     L"The authorization realm must not be blank, and must contain only the characters A-Z, a-z, "
     L"0-9 and punctuation (or any valid character from the ASCII character set)."},
    {456,
     L"One or more passwords is invalid.  This may be because the user name has changed or the "
     L"Authentication Realm has changed.\n\nIn order for the affected passwords to function "
     L"correctly they must be re-entered."},
    {457,
     L"The specified configuration contained Access Control information from a different "
     L"device.\n\nThis information cannot be shared between devices and will need to be "
     L"re-entered for the current device."},
    {475, L"Video Outputs"},
    {568, L"Add Tab to Panel"},
    {569, L"Enter a name for the new tab:"},
    {570, L"Rename Tab"},
    {571, L"Enter a new name for the tab:"},
    {572, L"Right click to add a tab to this panel"},
    {574, L"Pan/Tilt Position"},
    {598,
     L"This software uses libraries from the FFmpeg project under the LGPLv2.1.\r\n\r\nThe "
     L"FFmpeg libraries were compiled using the following switches:\r\n%s"},
    {636, L"The start time is invalid."},
    {637, L"The end time is invalid."},
    {638, L"The repeat units are invalid."},
    {639, L"The repeat interval is invalid."},
    {642, L"Name"},
    {650, L"You must select either Daily or Weekly recurrence."},
    {664, L"Video Sources"},
    {678, L".kvxoverlay"},
    {682, L"The RTP payload type must be between 0 and 127."},
    {683, L"The RTP clock rate must be greater than zero."},
    {684, L"The RTP address must contain a valid IP address and colon-separated port."},
    {686,
     L"To enable HTTPS/TLS for either the web server or ONVIF protocol, you must select an HTTPS "
     L"certificate to use.\n\nIf there are no certificates listed, you must use the camera's web "
     L"interface to create one."},
    {690,
     L"There must be at least one username and password setup or access control cannot be "
     L"enabled."},
    {691,
     L"The external AAA server is invalid.  It must consist of a valid IP address in dotted quad "
     L"notation."},
    {692,
     L"The external AAA server timeout is invalid.  It must non-zero and less than or equal to "
     L"5000 milliseconds."},
    {693,
     L"The external AAA server shared key must not be blank, and must contain only the characters "
     L"A-Z, a-z, 0-9 and punctuation (or any valid character from the ASCII character set)."},
    {694, L"The selected authentication type is not valid."},
    {695, L"The external AAA server port is invalid.  Valid port values are between 1 and 65535."},
    {713, L"The camera address is invalid.  Valid values are between 1 and 16383."},
    {714, L"Burn In Setup"},
    {719, L"Diagnostics"},
    {728, L".kvxtasks"},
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
