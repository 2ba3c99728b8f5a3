/*
 * Tests each entry of the tty folder for a "device" path with non-throwing checks, so an entry
 * that cannot be examined is skipped; sorting makes the result independent of the unspecified
 * directory order.
 */
#include "quendrel/shell/SerialPorts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::vector<std::wstring> NLX_EnumerateSerialPorts(const std::string& ttyClassFolder) {
    std::vector<std::wstring> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ttyClassFolder, error)) {
        // Virtual consoles and pseudo-terminals have no device link.
        std::error_code missing;
        if (std::filesystem::exists(entry.path() / "device", missing))
            names.push_back(entry.path().filename().wstring());
    }
    std::sort(names.begin(), names.end());
    return names;
}
