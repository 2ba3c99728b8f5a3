/*
 * Turns numeric codes into the texts a user reads, and shows a status in a message box. An
 * enumeration value goes through two steps: a small value-to-id table picks a string id, then that
 * id is looked up by binary search in the built-in string table and after it in the table the
 * program registered. A value with no entry in its enumeration table becomes an "Unknown ..." text
 * that carries the number. The registered table is the one piece of shared mutable state here and
 * is read without a lock, so it has to be set before other threads look up texts. Status names and
 * system error texts take their own paths and do not use the string tables.
 */
#include "core/UserTexts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "core/Format.h"
#include "core/UIServices.h"

namespace {

using Resource = NLX_StringResource;

// The program's string table, sorted by id.
constexpr Resource kStrings[] = {
    {16, L"Trevo 265 Transcoder (FW Rev 2)"},
    {21, L"Quillarbor RT418 II"},
    {25, L"HD 1080p x30 Zoom Low-Light WDR (W)"},
    {26, L"1080p/30 (SDI)"},
    {27, L"1080p/60 (SDI)"},
    {32,
     L"At least one encoder must be connected to the Integrated Camera video source for analytics "
     L"functionality"},
    {33, L"The RTSP Server must be enabled for analytics functionality"},
    {34,
     L"One or more encoders is connected to the analytics detection output video source, but the "
     L"analytics feature is disabled."},
    {42, L"Trevo 265 Transcoder TX2"},
    {132, L"Simulator"},
    {133, L"Color/Night x23 Zoom"},
    {134, L"Color/Night x35 Zoom"},
    {136, L"Color x10 Zoom"},
    {137, L"HD 1080i/720p x10 Zoom"},
    {138, L"Thermal Image x2 Zoom"},
    {154, L"Quillarbor QZ720P-H.264 SD"},
    {172, L"The Local IP Address is invalid."},
    {173, L"The Local Gateway is invalid."},
    {174, L"The Local Network Mask is invalid."},
    {175,
     L"The IP Address is assigned to the address used for broadcasting on the sub net.  Change "
     L"either "
     L"the IP Address or the Network Mask."},
    {176,
     L"The IP Address is set to the value used for the sub net 'zero' address.  Change either the "
     L"IP "
     L"Address or the Network Mask."},
    {177, L"The IP Address and the Gateway are on different sub nets."},
    {178, L"The Network Mask is set to zero."},
    {179, L"The IP Address is assigned to the address used for localhost.  Change the IP Address."},
    {180, L"The Network Mask is illegal."},
    {181, L"Properties have been modified but not saved.  Are you sure you want to exit?"},
    {193, L"An error occurred while installing software"},
    {205, L"Enter Text Here"},
    {213, L"An error occurred while saving the preset position to the device"},
    {214, L"An error occurred while moving the device to the preset position"},
    {224, L"Auto"},
    {238, L"An error occurred while saving the tour to the device"},
    {239, L"An error occurred while starting the tour on the device"},
    {240, L"An error occurred while stopping the tour on the device"},
    {241, L"An error occurred while deleting the tour data on the device"},
    {249, L"Auto (Sodium Vapor Lighting)"},
    {250, L"Auto (Mercury Vapor Lighting)"},
    {251, L"Manual"},
    {290, L"Off"},
    {291, L"10Hz"},
    {292, L"5Hz"},
    {294, L"1/2"},
    {295, L"1/4"},
    {296, L"1/8"},
    {297, L"1/15"},
    {298, L"1/30"},
    {299, L"1/60"},
    {325,
     L"Properties have been modified but not saved.  Are you sure you want to disconnect from the "
     L"device?"},
    {336, L"KVX"},
    {337, L"KVX HDLC"},
    {338, L"Simulation"},
    {339, L"NTCIP (IP Wrapped)"},
    {340, L"NTCIP (HDLC Wrapped)"},
    {341, L"Cohu"},
    {342, L"TI DM365 Serial Boot"},
    {343, L"KVX SD Internal Camera"},
    {344, L"Pelco D"},
    {352, L"Quillarbor QZ720 SD"},
    {353, L"KVX Quillarbor RCU"},
    {359, L"Unknown"},
    {360,
     L"The IP Address is assigned to the address used by the Gateway.  Change either the IP "
     L"Address or "
     L"the Gateway."},
    {369, L"Pelco P"},
    {376, L"Generic Device"},
    {378, L"KVX Quillarbor Serial Install"},
    {379, L"Reading File"},
    {380, L"Opening File"},
    {381, L"Writing File"},
    {382, L"Committing File"},
    {383, L"Rebooting"},
    {384, L"Closing File"},
    {385, L"Starting File Transfer"},
    {386, L"File Transfer Complete"},
    {396, L"Normal"},
    {397, L"Bootloader"},
    {398, L"Diagnostics"},
    {400, L"Unknown"},
    {404, L"UDP"},
    {405, L"TCP"},
    {409, L"Serial"},
    {411, L"Testing UDP communication transport"},
    {414,
     L"You must upgrade the configuration on the device before downloading new software.\n\nTo "
     L"upgrade, make sure the configuration is correct, then select Send Configuration from the "
     L"Device menu."},
    {415, L"ONVIF"},
    {416, L"Quillarbor QZ720P-H.264 HD"},
    {419,
     L"The maximum total video output frame rate has been exceeded.  Exceeding this limit may "
     L"degrade "
     L"video output frame rate performance."},
    {420,
     L"The maximum number of unique video output resolutions has been exceeded.\nFor Quillarbor, "
     L"the "
     L"maximum number of resolutions is 2.\nFor RT418, the maximum number of resolutions is 9.\n"},
    {422, L"The output video resolution specified is invalid."},
    {423,
     L"The video output resolution specified is invalid for this hardware model.  The maximum "
     L"supported resolution is 720x480."},
    {424, L"The specified bit rate is invalid."},
    {432,
     L"Properties have been modified but not saved.  Are you sure you want to read the device "
     L"configuration?"},
    {433, L"The maximum number of unique HD video output resolutions is 1."},
    {434,
     L"The selected Software File does not contain the requested Software Type.  Please make sure "
     L"you have the correct Software File and Software Type selected."},
    {435, L"The selected Software File is not a valid KVX software file."},
    {436, L"Erasing File"},
    {439,
     L"The software on the device is too old to send a new configuration to.  Please either "
     L"upgrade the "
     L"software on the device or install the correct version of KVX Quendrel then try again."},
    {440,
     L"You must upgrade the boot loader software on this device before installing new application "
     L"or kernel software."},
    {441, L"Quillarbor H.264 Encoder"},
    {444, L"The specified destination is not a valid unicast destination address."},
    {445, L"The specified destination is not a valid multicast destination address."},
    {449,
     L"The software on the device is newer than the Quendrel software.  You must update the "
     L"Quendrel "
     L"software before updating the device."},
    {458, L"Color/Night HD x20 Zoom"},
    {459, L"720p/50"},
    {460, L"720p/60"},
    {461, L"720i/59.94"},
    {462, L"1080p/25"},
    {463, L"1080p/29.97"},
    {464, L"1080p/30"},
    {465, L"1080i/50 (25 PsF)"},
    {466, L"1080i/59.94"},
    {467, L"1080i/59.94 (29.97 PsF)"},
    {468, L"1080i/60 (30 PsF)"},
    {469, L"1080i/60"},
    {470, L"1080i/50"},
    {472, L"Quillarbor QZ720P-H.264 Thermal"},
    {473, L"The MTU value is invalid.  Valid values are between 262 and 1500, inclusive."},
    {479, L"The FTP image upload server is invalid."},
    {480, L"The FTP image upload file name is invalid."},
    {481,
     L"FTP image upload is only available if an MJPEG encoder is enabled.  Please enable an MJPEG "
     L"encoder instance and try again."},
    {482, L"The FTP image upload frequency is invalid."},
    {483, L"The FTP image upload time of day start or end time is invalid."},
    {489, L"Pass-Through (Raw)"},
    {490, L"Quillarbor QZ720 HD"},
    {491, L"Quillarbor QZ720 TI"},
    {492, L"Manual (One Shot)"},
    {493, L"Auto (Sodium Vapor Lighting Priority)"},
    {494, L"Auto (Outdoor)"},
    {495, L"Auto (Indoor)"},
    {496, L"Auto (Outdoor Sunrise/Sunset Priority)"},
    {497, L"Auto (Tracing White Mode)"},
    {499, L"Unknown"},
    {500, L"Auto"},
    {501, L"Shutter Priority"},
    {502, L"Iris Priority"},
    {503, L"Brightness Priority"},
    {504, L"Spot AE"},
    {505, L"Day/Night Priority + Auto Slow Shutter"},
    {506, L"Manual"},
    {507, L"Auto Slow Shutter"},
    {508, L"Day/Night Priority"},
    {519, L"VORN IIIR"},
    {522,
     L"The specified file was created for a different hardware model and cannot be downloaded to "
     L"this device."},
    {523, L"The device must be in normal mode before the specified software can be installed."},
    {534,
     L"If there is no DHCP server on your network, the device will boot using a default IP address "
     L"of "
     L"192.168.1.251/24.  If your network configuration is not compatible with this address and "
     L"you do "
     L"not have a DHCP server, you will not be able to communicate with the device."},
    {535, L"720p/59.94"},
    {536, L"720p/30"},
    {537, L"720p/25"},
    {538, L"720p/29.97"},
    {539, L"720p/29.97 (NTSC)"},
    {540, L"1080p/50"},
    {541, L"1080p/59.94"},
    {542, L"Auto"},
    {543, L"Manual"},
    {549,
     L"A file transfer is in-progress.  Stopping the file transfer could cause the device to "
     L"become inoperable."},
    {550,
     L"A file transfer is in-progress.  Stopping the file transfer could cause the device to "
     L"become inoperable.  Are you sure you want to cancel the file transfer?\n\nClick Yes to "
     L"cancel the in-progress file transfer.\nClick No to allow the file transfer to continue.  "
     L"This is the recommended action."},
    {551, L"Javelin"},
    {552, L"Bosch"},
    {553, L"Diamond"},
    {560, L"1080p/60"},
    {573, L"The IP Address is not a valid unicast address."},
    {575, L"FAST"},
    {577, L"NTSC"},
    {578, L"NTSC (Frame)"},
    {579, L"PAL"},
    {584, L"Quillarbor II Motor Control"},
    {585, L"Quillarbor RT418"},
    {586, L"KVX CAN"},
    {587, L"KVX HD Internal Camera"},
    {588, L"HD 1080p x30 Zoom"},
    {589, L"Quillarbor II Quendrel"},
    {590, L"Off"},
    {591, L"1/1"},
    {592, L"Quillarbor II CAN Interface"},
    {609, L"Quillarbor QZ720 PM72"},
    {612, L"Quillarbor QZ720P-H.264 PM72"},
    {622, L"LVDS Video Interface"},
    {640, L"On"},
    {641, L"Off"},
    {651, L"VORN FX-R"},
    {659, L"Firmware Serial Install"},
    {661, L"HD 1080p x30 Zoom Low-Light"},
    {662, L"HD 1080p x30 Zoom Low-Light WDR (S)"},
    {663, L"Trevo 265 Transcoder (FW Rev 1)"},
    {679, L"Safe Mode 1 (Network Config Only)"},
    {680, L"Safe Mode 2 (Default Config)"},
    {681, L"Recovery Mode (Default Software)"},
    {696, L"On (Glare Reduction)"},
    {697, L"On (Stronger Glare Reduction)"},
    {704, L"TCP/TLS"},
    {706, L"Thermal x4 Zoom (L)"},
    {707, L"Color/Night x36 Zoom"},
    {708, L"Thermal x4 Zoom (D)"},
    {709, L"Color/Night x36 Zoom (SC)"},
    {710, L"Color/Night x40 Zoom"},
    {711, L"HD 1080p x20 Zoom 1/2.8\""},
    {712, L"HD 1080p x20 Zoom 1/3\""},
    {722, L"Auto"},
    {724, L"Administrator"},
    {725, L"Operator"},
    {726, L"User"},
    {727, L"Anonymous"},
    {730, L"HD 1080p x30 Zoom Low-Light WDR (K)"},
    {57345, L"Press F1 for help"},  // the frames' idle prompt
};

// Checked while compiling, so an entry added in the wrong place stops the build instead of making
// some ids impossible to find. The comparison accepts two neighbours with the same id; the lookup
// would then return the first of them.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Resource& a, const Resource& b) { return a.id < b.id; }),
              "the string table is looked up by binary search");

// One enumeration: value to string-table id, and the word of its fallback.
struct EnumEntry {
    // The number the caller passes in. It may be negative: several tables use -1 for a state that
    // is itself called "Unknown".
    int32_t value;
    // An id in the string tables, not a text, so one text can serve several values and
    // enumerations.
    int32_t id;
};

// Pairs one enumeration's entries with the word used when a value is not among them. It only views
// the entries and the word, so both must outlive the lookup; the callers below pass static arrays
// and literals.
struct EnumTable {
    const wchar_t* kindWord;
    std::span<const EnumEntry> entries;
};

// Entries are searched one by one, so their order is free and gaps are allowed. 20 has no entry
// here and therefore reads "Unknown message protocol: 20".
constexpr EnumEntry kMessageProtocols[] = {
    {0, 336},  {1, 337},  {2, 343},  {3, 344},  {4, 339},  {5, 340},  {6, 341},
    {7, 338},  {8, 342},  {9, 353},  {10, 378}, {11, 369}, {12, 415}, {13, 489},
    {14, 551}, {15, 552}, {16, 553}, {17, 575}, {18, 586}, {19, 587}, {21, 659},
};
// The values are not contiguous: 3 and 4 have no entry, and 5 is "TCP/TLS". The value cannot be
// used as an index into this array.
constexpr EnumEntry kEthernetTransports[] = {{0, 404}, {1, 405}, {2, 409}, {5, 704}};
// String ids do not follow the order of the values: 29 maps to 730, while 30 maps to 16. A new
// model needs an entry here and a string at its sorted place in kStrings.
constexpr EnumEntry kCameraModels[] = {
    {0, 132},  {1, 133},  {2, 134},  {3, 136},  {4, 137},  {5, 138},  {6, 154},
    {7, 352},  {8, 376},  {9, 416},  {10, 441}, {11, 458}, {12, 472}, {13, 490},
    {14, 491}, {15, 519}, {17, 584}, {18, 589}, {19, 592}, {20, 588}, {21, 609},
    {22, 612}, {23, 651}, {24, 622}, {25, 663}, {26, 661}, {27, 662}, {28, 585},
    {29, 730}, {30, 16},  {31, 21},  {32, 25},  {33, 42},
};
// Several values share a text: 5 and 6 both give id 134, "Color/Night x35 Zoom", and 4 and 10 both
// give id 133. A text from this table therefore cannot be turned back into its value.
constexpr EnumEntry kCameraTypes[] = {
    {1, 712},  {2, 711},  {3, 137},  {4, 133},  {5, 134},  {6, 134},  {7, 707},  {8, 706}, {9, 588},
    {10, 133}, {11, 708}, {12, 709}, {13, 710}, {16, 661}, {17, 662}, {18, 730}, {19, 25},
};
// Counting starts at 1, so a state of 0 reads "Unknown file state: 0". The ids follow the values
// only in part: 5 is "Writing File" (381), 6 is "Erasing File" (436) and 7 is "Committing File"
// (382).
constexpr EnumEntry kFileStates[] = {{1, 411}, {2, 385}, {3, 380}, {4, 379}, {5, 381},
                                     {6, 436}, {7, 382}, {8, 383}, {9, 384}, {10, 386}};
// -1 has an entry of its own and shows plain "Unknown", without a number. Another value outside
// the table, such as 6, shows "Unknown device mode: 6".
constexpr EnumEntry kDeviceModes[] = {{0, 396}, {1, 397}, {2, 398}, {3, 679},
                                      {4, 680}, {5, 681}, {-1, 400}};
// After 1, "Manual", the values jump to 7, "Auto"; 2 to 6 have no entry and give the fallback
// text.
constexpr EnumEntry kWhiteBalances[] = {{1, 251},  {7, 224},  {8, 249},  {9, 250},  {10, 492},
                                        {11, 493}, {12, 494}, {13, 495}, {14, 496}, {15, 497}};
// The ids are not in value order: 1 is "Manual" (506), whereas 2 is "Shutter Priority" (501).
// Adding the value to a base id would give wrong names.
constexpr EnumEntry kExposureModes[] = {{0, 500}, {1, 506}, {2, 501}, {3, 502}, {4, 503},
                                        {5, 504}, {6, 505}, {7, 507}, {8, 508}, {-1, 499}};
// Off is 0 and On is 1, but their ids run the other way, 641 and 640. Values 2 and 3 are stronger
// forms of On, so a test for "on" by comparing with 1 would miss them.
constexpr EnumEntry kWdrModes[] = {{0, 641}, {1, 640}, {2, 696}, {3, 697}, {-1, 359}};
// Shares the On, Off and "Unknown" strings with the WDR table, so rewording ids 640, 641 or 359
// changes both. Here 2 means "Auto", not a kind of On.
constexpr EnumEntry kDefogModes[] = {{0, 641}, {1, 640}, {2, 722}, {-1, 359}};
// Related formats are not always in id order: 12 is "1080i/50" (470) and 13 is "1080i/50 (25 PsF)"
// (465). Values 23 and 24 are the two SDI formats and use the low ids 26 and 27.
constexpr EnumEntry kVideoFormats[] = {
    {0, 459},  {1, 460},  {2, 461},  {3, 535},  {4, 536},  {5, 537},  {6, 538},
    {7, 539},  {8, 462},  {9, 463},  {10, 464}, {11, 540}, {12, 470}, {13, 465},
    {14, 541}, {15, 466}, {16, 467}, {17, 469}, {18, 468}, {19, 560}, {20, 577},
    {21, 578}, {22, 579}, {23, 26},  {24, 27},  {-1, 359},
};
// From 2 to 8 the value rises with the exposure time, from "1/60" (299) to "1/1" (591), while the
// ids mostly fall. The ends are special: 0 is "Auto", 1 is "Manual" and 9 is "Off".
constexpr EnumEntry kSlowShutters[] = {{0, 542}, {1, 543}, {2, 299}, {3, 298}, {4, 297},
                                       {5, 296}, {6, 295}, {7, 294}, {8, 591}, {9, 590}};
// A larger value is not a higher frequency: 1 is "10Hz" and 2 is "5Hz".
constexpr EnumEntry kEisModes[] = {{0, 290}, {1, 291}, {2, 292}};
// The ids run against the levels: 0 is "Anonymous" (727) and 3 is "Administrator" (724).
constexpr EnumEntry kAccessLevels[] = {{0, 727}, {1, 726}, {2, 725}, {3, 724}};
// 0 has no entry because it stands for a valid address. Ask for a text only when the check gave a
// reason; 0 would read "Unknown address validation error: 0".
constexpr EnumEntry kAddressValidations[] = {{1, 175}, {2, 176}, {3, 179}, {4, 360},
                                             {5, 573}, {6, 177}, {7, 178}, {8, 180}};
// Unlike the address reasons above, 0 is a real error here, "The Local IP Address is invalid." A
// caller cannot use 0 from this set to mean success.
constexpr EnumEntry kConfigurationErrors[] = {
    {0, 172},  {1, 174},  {2, 173},  {3, 420},  {4, 433},  {5, 422},  {6, 423},
    {7, 424},  {8, 439},  {9, 449},  {10, 444}, {11, 445}, {12, 473}, {13, 479},
    {14, 480}, {15, 482}, {16, 483}, {17, 481}, {18, 32},  {19, 33},
};
// Has its own numbering apart from the errors: 0 is the frame rate warning here but an invalid IP
// address in the error table. The same number must be paired with the right table.
constexpr EnumEntry kConfigurationWarnings[] = {{0, 419}, {1, 534}, {20, 34}};

// Goes through the entries from the front and stops at the first match, so a duplicate value later
// in a table would have no effect. For camera model 0 it finds id 132 and returns "Simulator"; for
// 16 it finds no entry and returns "Unknown camera model: 16". A linear search is enough because
// the tables are short.
std::wstring Lookup(const EnumTable& table, int32_t value) {
    std::wstring text;
    for (const EnumEntry& entry : table.entries) {
        if (entry.value == value) {
            // An entry whose id is in neither string table gives an empty text here, not the
            // "Unknown" text, since the value itself was found. The compiler does not check these
            // ids against kStrings.
            NLX_LoadStringResource(entry.id, text);
            return text;
        }
    }
    NLX_UnknownValueText(table.kindWord, value, text);
    return text;
}

}  // namespace

namespace {

// The program's own table, registered at start-up.
std::span<const NLX_StringResource> g_programStrings;

// Needs a table sorted by rising id. The result points into the table itself, so it is valid only
// as long as the table is; null means that the id is absent.
const Resource* FindString(std::span<const NLX_StringResource> table, int32_t id) {
    // Finds the first entry whose id is not below the wanted one. For id 17 in the built-in table
    // that is the entry with id 21.
    auto found = std::lower_bound(table.begin(), table.end(), id,
                                  [](const Resource& r, int32_t key) { return r.id < key; });
    // Being the first not below is not yet a match, so the id is compared again; without this, id
    // 17 would return the text of 21. An empty table or an id above the last one ends at end(),
    // which must not be dereferenced.
    return found != table.end() && found->id == id ? &*found : nullptr;
}

}  // namespace

// The built-in table wins when both tables hold the same id, so a registered table can add texts
// but cannot replace built-in ones.
void NLX_LoadStringResource(int32_t id, std::wstring& text) {
    const Resource* found = FindString(kStrings, id);
    if (found == nullptr)
        found = FindString(g_programStrings, id);
    if (found) {
        text = found->text;
    } else {
        // The caller's string may still hold an earlier text, which would otherwise pass for the
        // result of this id.
        text.clear();
    }
}

// Keeps only a view of the caller's array, without copying it or checking its order. A second call
// replaces the first table rather than adding to it.
void NLX_RegisterStringTable(std::span<const NLX_StringResource> table) {
    g_programStrings = table;
}

// The view covers a constant array with static lifetime, so it may be kept for as long as the
// program runs.
std::span<const NLX_StringResource> NLX_CoreStringTable() {
    return kStrings;
}

// Empty until a table has been registered.
std::span<const NLX_StringResource> NLX_ProgramStringTable() {
    return g_programStrings;
}

// Without a line break, find gives npos, and substr cuts that length down to the whole text. "Open
// a file\nOpen" gives "Open a file".
std::wstring NLX_StringPrompt(std::wstring_view text) {
    return std::wstring(text.substr(0, text.find(L'\n')));
}

// Searches from the end, so with more than one line break the middle part belongs to neither half:
// "a\nb\nc" has the prompt "a" and the tip "c". A text that ends in a line break has an empty tip.
std::wstring NLX_StringTip(std::wstring_view text) {
    size_t last = text.rfind(L'\n');
    return last == std::wstring_view::npos ? std::wstring() : std::wstring(text.substr(last + 1));
}

// The kind word is inserted as given, so its capitals reach the user: an unknown value 9 reads
// "Unknown Defog mode: 9" but "Unknown camera type: 9" would keep the small letter.
void NLX_UnknownValueText(std::wstring_view kindWord, int32_t value, std::wstring& text) {
    text = NLX_Format(L"Unknown %s: %d", kindWord, value);
}

// The table built in the call lives until Lookup has returned, and the text comes back as a
// separate string, so no view of the temporary remains. The functions below work the same way and
// differ only in table and kind word.
std::wstring NLX_MessageProtocolText(int32_t protocol) {
    return Lookup({L"message protocol", kMessageProtocols}, protocol);
}

std::wstring NLX_EthernetTransportText(int32_t transport) {
    return Lookup({L"ethernet transport", kEthernetTransports}, transport);
}

std::wstring NLX_CameraModelText(int32_t model) {
    return Lookup({L"camera model", kCameraModels}, model);
}

// Uses a numbering separate from the camera models: type 1 is "HD 1080p x20 Zoom 1/3\"", while
// model 1 is "Color/Night x23 Zoom".
std::wstring NLX_CameraTypeText(int32_t type) {
    return Lookup({L"camera type", kCameraTypes}, type);
}

std::wstring NLX_FileStateText(int32_t state) {
    return Lookup({L"file state", kFileStates}, state);
}

std::wstring NLX_DeviceModeText(int32_t mode) {
    return Lookup({L"device mode", kDeviceModes}, mode);
}

std::wstring NLX_WhiteBalanceText(int32_t mode) {
    return Lookup({L"white balance", kWhiteBalances}, mode);
}

std::wstring NLX_ExposureModeText(int32_t mode) {
    return Lookup({L"exposure mode", kExposureModes}, mode);
}

std::wstring NLX_WdrModeText(int32_t mode) {
    return Lookup({L"WDR mode", kWdrModes}, mode);
}

std::wstring NLX_DefogModeText(int32_t mode) {
    return Lookup({L"Defog mode", kDefogModes}, mode);
}

std::wstring NLX_VideoFormatText(int32_t format) {
    return Lookup({L"video format", kVideoFormats}, format);
}

// NLX_EnumText has no case that leads here, so callers with a slow shutter value call this
// directly.
std::wstring NLX_SlowShutterText(int32_t mode) {
    return Lookup({L"slow shutter", kSlowShutters}, mode);
}

std::wstring NLX_EisModeText(int32_t mode) {
    return Lookup({L"EIS mode", kEisModes}, mode);
}

// Also reached only by a direct call and not through NLX_EnumText.
std::wstring NLX_AccessLevelText(int32_t level) {
    return Lookup({L"Access level", kAccessLevels}, level);
}

// Meant for a reason other than 0, since the table has no text for a valid address.
std::wstring NLX_AddressValidationText(int32_t reason) {
    return Lookup({L"address validation error", kAddressValidations}, reason);
}

std::wstring NLX_ConfigurationErrorText(int32_t error) {
    return Lookup({L"configuration error", kConfigurationErrors}, error);
}

std::wstring NLX_ConfigurationWarningText(int32_t warning) {
    return Lookup({L"configuration warning", kConfigurationWarnings}, warning);
}

// Lets a caller that holds the kind only as a number get the same text as from the separate
// functions. A new kind needs a constant in NLX_TextKind and a case here; without the case it
// falls to the default text. The kind is a plain int32_t, so values outside the enumeration can
// arrive.
std::wstring NLX_EnumText(int32_t kind, int32_t value) {
    switch (kind) {
        case NLX_TEXT_STATUS:
            // Statuses have no EnumTable; their names come from NLX_StatusName.
            return NLX_GetStatusText(value);
        case NLX_TEXT_ADDRESS_VALIDATION:
            return NLX_AddressValidationText(value);
        case NLX_TEXT_CONFIGURATION_ERROR:
            return NLX_ConfigurationErrorText(value);
        case NLX_TEXT_CONFIGURATION_WARNING:
            return NLX_ConfigurationWarningText(value);
        case NLX_TEXT_MESSAGE_PROTOCOL:
            return NLX_MessageProtocolText(value);
        case NLX_TEXT_ETHERNET_TRANSPORT:
            return NLX_EthernetTransportText(value);
        case NLX_TEXT_CAMERA_MODEL:
            return NLX_CameraModelText(value);
        case NLX_TEXT_CAMERA_TYPE:
            return NLX_CameraTypeText(value);
        case NLX_TEXT_FILE_STATE:
            return NLX_FileStateText(value);
        case NLX_TEXT_DEVICE_MODE:
            return NLX_DeviceModeText(value);
        case NLX_TEXT_WHITE_BALANCE:
            return NLX_WhiteBalanceText(value);
        case NLX_TEXT_EXPOSURE_MODE:
            return NLX_ExposureModeText(value);
        case NLX_TEXT_VIDEO_FORMAT:
            return NLX_VideoFormatText(value);
        case NLX_TEXT_EIS_MODE:
            return NLX_EisModeText(value);
        case NLX_TEXT_WDR_MODE:
            return NLX_WdrModeText(value);
        case NLX_TEXT_DEFOG_MODE:
            return NLX_DefogModeText(value);
        default:
            // Reports both numbers, because without a known kind the value alone would not tell
            // which enumeration it came from.
            return NLX_Format(L"Unknown string type: %d; value: %d", kind, value);
    }
}

std::wstring NLX_GetStatusText(NLX_Status status) {
    return NLX_StatusName(status);
}

// Returns without a message in two cases: the status is OK, or no UI services are installed. The
// caller is not told which, so a failure that must leave a trace has to be logged separately.
void NLX_ShowStatusError(std::wstring_view title, NLX_Status status) {
    if (status == NLX_STATUS_OK)
        return;
    NLX_UIServices* services = NLX_GetUIServices();
    if (services == nullptr)
        return;
    // The blank line separates the title from the status name. The title is part of the message
    // body here.
    services->MessageBox(NLX_Format(L"%s:\n\n%s", title, NLX_GetStatusText(status)), L"",
                         NLX_MB_OK);
}

// An id without a text leaves the title empty, and the message then starts with the colon. The
// title is looked up even for an OK status, which the called function then ignores.
void NLX_ShowStatusErrorId(int32_t titleId, NLX_Status status) {
    std::wstring title;
    NLX_LoadStringResource(titleId, title);
    NLX_ShowStatusError(title, status);
}

// Takes errno-style numbers: the text comes from strerror_r. Each path assigns the text anew, so
// earlier contents do not survive.
void NLX_GetWindowsErrorText(int32_t code, std::wstring& text) {
    // Must stay in scope while the message is used, since the returned pointer may point into it.
    char buffer[512];
    // GNU strerror_r returns the text, which may or may not be the buffer.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    // For a number it does not know, the GNU function still returns a text, "Unknown error"
    // followed by the decimal number. Comparing its first 13 characters, the length of "Unknown
    // error", catches that case so that the caller gets one uniform hexadecimal form.
    if (message == nullptr || *message == '\0' || std::strncmp(message, "Unknown error", 13) == 0) {
        // The cast shows a negative code as its 32-bit pattern: -1 gives FFFFFFFF, and 123 gives
        // 0000007B.
        text = NLX_Format(L"Unknown error code (%08X)", static_cast<uint32_t>(code));
        return;
    }
    text = NLX_Format(L"%s", message);
    // Cuts at the first carriage return or line feed, whichever comes first, so the result fits on
    // one line of a message or log.
    size_t end = text.find_first_of(L"\r\n");
    if (end != std::wstring::npos)
        text.resize(end);
}

// errno is read as the argument, before the called function can change it. Call this straight
// after the failing operation, because library calls in between may overwrite errno.
void NLX_GetLastErrorText(std::wstring& text) {
    NLX_GetWindowsErrorText(errno, text);
}
