#include "manager/VostraneStrings.h"

#include <algorithm>
#include <vector>

#include "quendrel/uiframework/QuendrelStrings.h"

namespace {

// Sorted by id.
constexpr NLX_StringResource kStrings[] = {
    {17,
     L"There are no valid IP address(es) to search\n\nYou must enter a valid IP address or a list "
     L"of IP addresses separated by commas, spaces or newlines."},
    {18, L"N/A"},
    {124, L"Standard"},
    {125, L"Customize..."},
    {128,
     L"KVX Vostrane\n\nVostrane\nVostrane Files (*.kvxcameras)\n.kvxcameras\nKVXVostrane.Document\n"
     L"Vostrane.Document"},
    {155, L"Installing software"},
    {156, L"Reading device configuration"},
    {157, L"Device Log"},
    {158, L"Toggle the log window display\nToggle Log Window"},
    {159, L"Writing device configuration"},
    {160, L"Reading device operations log"},
    {161, L"Installing multiple software files"},
    {162, L"Installing video interface firmware"},
    {181, L"Properties have been modified but not saved.  Are you sure you want to exit?"},
    {306, L"Edit"},
    {325,
     L"Properties have been modified but not saved.  Are you sure you want to delete the selected "
     L"devices?"},
    {459,
     L"Two or more devices have conflicting IP addresses.  The configurations cannot be "
     L"downloaded to both devices without causing loss of communications."},
    {460,
     L"One or more devices has an error in its configuration which must be fixed before the "
     L"configuration can be downloaded."},
    {32771, L"Find devices at the addresses entered and add them to the list\nAdd Device"},
    {32772, L"Select all the devices\nSelect All"},
    {32778, L"Install software on the selected device(s)\nInstall Software"},
    {32779, L"Remove the selected device(s) from the list\nRemove Device(s)"},
    {32780, L"Refresh the information from the selected device(s)\nRefresh Device(s)"},
    {32781, L"Clear the log\nClear Log"},
    {32782, L"Run this script\nRun Script"},
    {32846, L"Stop the scripts running on the selected device(s)\nStop Script(s)"},
    {32847, L"Cancel pending operations that haven't been started yet\nCancel Pending Operations"},
    {32848, L"Deselect all the devices\nDeselect All"},
    {32849,
     L"Open a configuration or template file into the selected device(s)\nOpen "
     L"Configuration/Template"},
    {32850, L"Read the configuration from the selected device(s)\nRead Configuration"},
    {32851, L"Send the configuration to the selected device(s)\nSend Configuration"},
    {32852,
     L"Save the selected device's configuration or template to a file\nSave "
     L"Configuration/Template"},
    {57344, L"KVX Vostrane"},
    {57600, L"Create a new document\nNew"},
    {57601, L"Open an existing document\nOpen"},
    {57603, L"Save the active document\nSave"},
    {57604, L"Save the active document with a new name\nSave As"},
    {57607, L"Print the device list\nPrint"},
    {57637, L"Add the devices at the addresses on the Clipboard\nPaste"},
    {57642, L"Select all the devices\nSelect All"},
    {57664, L"Display program information, version number and copyright\nAbout"},
    {57665, L"Quit the application; prompts to save documents\nExit"},
    {59393, L"Show or hide the status bar\nToggle StatusBar"},
};

}  // namespace

std::span<const NLX_StringResource> NLX_VostraneStringTable() {
    return kStrings;
}

std::wstring NLX_VostraneString(int32_t id) {
    const auto found =
        std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                         [](const NLX_StringResource& row, int32_t key) { return row.id < key; });
    return found != std::end(kStrings) && found->id == id ? found->text : std::wstring();
}

// Command ids and the application title are the manager's; below them the
// framework's texts stay, as the framework's own code reads them.
std::span<const NLX_StringResource> NLX_VostraneProgramStringTable() {
    static const std::vector<NLX_StringResource> merged = [] {
        constexpr int32_t kFirstCommandId = 0x8000;
        const std::span<const NLX_StringResource> framework = NLX_QuendrelStringTable();
        std::vector<NLX_StringResource> rows;
        auto mine = std::begin(kStrings);
        auto theirs = framework.begin();
        while (mine != std::end(kStrings) || theirs != framework.end()) {
            if (theirs == framework.end() ||
                (mine != std::end(kStrings) && mine->id < theirs->id)) {
                rows.push_back(*mine++);
            } else if (mine == std::end(kStrings) || theirs->id < mine->id) {
                rows.push_back(*theirs++);
            } else {
                rows.push_back(mine->id >= kFirstCommandId ? *mine : *theirs);
                ++mine;
                ++theirs;
            }
        }
        return rows;
    }();
    return merged;
}
