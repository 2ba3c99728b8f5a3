/*
 * Holds the user-visible texts in one read-only array and hands it out as a span, without copying
 * or building anything at run time. Each entry pairs a numeric id with a wide string literal, and
 * callers name a text by its id and not by its position. The ids have large gaps, so an id is no
 * index: id 7 stands at the sixth place because there is no 6. Code elsewhere uses the ids as
 * plain numbers, as the refresh bar does with 743 to 745, so renumbering an entry silently changes
 * or loses a text there.
 */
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
    {31,
     L"The search address must be either blank or a valid unicast IP address with an optional "
     L"colon-separated port."},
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
    {142, L"An error occurred while saving the file"},
    {143, L"An error occurred while connecting:\n\n%s"},
    {144,
     L"The model of the connected camera does not match the selected model.  Please select the "
     L"correct model."},
    {145, L"Advanced"},
    {149, L"Brightness: %d"},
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
    {206,
     L"No device was found at the specified address.  However, a device responded from a different "
     L"address on the same communications link.\n\nPlease check the program log for details and "
     L"try again."},
    {212, L"Position Setup"},
    {277, L"Tours"},
    {321, L"An error occurred while copying the selection to the clipboard"},
    {326, L"Right click to add a component to this panel"},
    {345, L"You must select at least one communications link and at least one protocol."},
    {346,
     L"In order to find devices on an ethernet communications link you must select at least one "
     L"ethernet based protocol."},
    {347,
     L"In order to find devices using an ethernet based protocol you must select at least one "
     L"ethernet communications link."},
    {348,
     L"In order to find devices on a serial communications link you must select at least one "
     L"serial based protocol."},
    {349,
     L"In order to find devices using a serial based protocol you must select at least one serial "
     L"communications link."},
    {351, L"Please enter a port number between 1 and 65535."},
    {354, L"Status"},
    {359, L"Unknown"},
    {366,
     L"No device was found at the specified address.  This may be because the device's IP Address "
     L"is not configured correctly for your network.  Would you like to attempt to connect to this "
     L"device using broadcast messages?\n\nIf you select Yes, be aware that broadcasting messages "
     L"will increase the load on other devices connected to your network."},
    {375, L"The address is not valid for the selected communications link."},
    {377, L"The selected communications link is invalid."},
    {387, L"Click Refresh Log to read the log from the device"},
    {388, L"The device operations log is blank"},
    {389, L"This device does not support this type of operations log"},
    {390, L"An error occurred while reading the device log"},
    {393, L"<None>"},
    {407, L"Camera &Address:"},
    {408, L"Camera IP &Address:"},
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
    {471, L"St&op Learn"},
    {475, L"Video Outputs"},
    {499, L"Unknown"},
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
    {718, L"Launch the configuration or status window for the selected communications link"},
    {719, L"Diagnostics"},
    {728, L".kvxtasks"},
    {733, L"The selected video resolution value is invalid."},
    {738, L"The selected aspect ratio value is invalid."},
    {741, L"The selected aspect ratio mode is invalid."},
    {743, L"No Auto Refresh"},
    {744, L"Every 1 Second"},
    {745, L"Every %u Seconds"},
    {1022, L"Find all available communications links on this computer"},
    {1023, L"Search for devices"},
    {1042, L"Exposure Compensation"},
    {1049, L"Lower threshold values cause the camera to tend to stay in color/day mode."},
    {1121, L"Byte Size"},
    {1124, L"Parity"},
    {1126, L"Stop Bits"},
    {1392, L"Wide Dynamic Range"},
    {32771, L"Connect to the specified device\nConnect To Device"},
    {32781, L"Clear the log\nClear Log"},
    {32797, L"Save the displayed log to a file\nSave Log"},
    {32798, L"Save the log entries in memory to a file\nSave Log (memory)"},
    {33266, L"Display the Quendrel communications log\nQuendrel Communications Log"},
    {33267, L"Display recent log entries generated by the device\nDevice Log (Recent)"},
    {33268, L"Display persistent log entries generated by the device\nDevice Log (Persistent)"},
    {33269, L"Read the selected log from the device\nRefresh Log"},
    {33325, L"Recall the camera settings stored in the selected preset\nRecall Camera Preset"},
    {33326, L"Save the current camera settings into the selected preset\nSave Camera Preset"},
    {33327,
     L"Reset the camera settings saved in the selected preset to their defaults\nReset Camera "
     L"Preset"},
    {33457, L"Open the folder of the log files\nOpen Log Files Folder"},
    {33458, L"Open the network connections of the computer\nOpen Network Connections Folder"},
    {57344, L"KVX Quendrel"},
    {57634, L"Copy the selection and put it on the Clipboard\nCopy"},
    {57642, L"Select the entire document\nSelect All"},
    {57664, L"Display program information, version number and copyright\nAbout"},
};

}  // namespace

// A new entry goes where its id keeps the order. Ids must be unique, while texts may repeat, as
// "Unknown" does at 359 and 499. Placeholders are part of the contract with the caller: 745 holds
// one %u, so seconds = 30 gives "Every 30 Seconds", and since the format is loaded at run time,
// the compiler can't match placeholders to arguments. Some texts have inner structure that an edit
// must keep: 190 separates filter names and patterns with bars and ends in two, and 33269 holds a
// sentence, a line feed and a short label.
std::span<const NLX_StringResource> NLX_QuendrelStringTable() {
    // The span takes its length from the array, so a new entry needs no count changed elsewhere.
    // The array and its literals have static storage duration, so the span and the text pointers
    // in it stay valid for the whole run and a caller may keep them. The elements are const, so a
    // text can't be replaced through the span. The extensions at 46, 47, 191, 678 and 728 also
    // occur in the filter of 190, so a changed extension has to be changed in both places.
    return kStrings;
}
