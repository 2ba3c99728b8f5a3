#include "manager/VostraneStrings.h"

#include <algorithm>

namespace {

// Sorted by id.
constexpr NLX_StringResource kStrings[] = {
    {17,
     L"There are no valid IP address(es) to search\n\nYou must enter a valid IP address or a list "
     L"of IP addresses separated by commas, spaces or newlines."},
    {18, L"N/A"},
    {155, L"Installing software"},
    {156, L"Reading device configuration"},
    {159, L"Writing device configuration"},
    {160, L"Reading device operations log"},
    {161, L"Installing multiple software files"},
    {162, L"Installing video interface firmware"},
    {181, L"Properties have been modified but not saved.  Are you sure you want to exit?"},
    {325,
     L"Properties have been modified but not saved.  Are you sure you want to delete the selected "
     L"devices?"},
    {459,
     L"Two or more devices have conflicting IP addresses.  The configurations cannot be "
     L"downloaded to both devices without causing loss of communications."},
    {460,
     L"One or more devices has an error in its configuration which must be fixed before the "
     L"configuration can be downloaded."},
    {57344, L"KVX Vostrane"},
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
