// The factory tests' preset position and tilt files: every input parses;
// each valid entry lies below the table's size, and a file written from the
// entries parses to the same entries.

#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "core/Format.h"
#include "devtest/PresetPositionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const NLX_PresetFileContent content = NLX_ParsePresetFile(bytes);
    std::string written;
    for (uint32_t i = 0; i < NLX_PRESET_FILE_ENTRIES; ++i) {
        const NLX_PresetFilePosition& entry = content.positions[i];
        if (entry.valid)
            written += NLX_Format("%u: %d %d %d\n", i, entry.pan, entry.tilt, entry.zoom);
    }
    const NLX_PresetFileContent again = NLX_ParsePresetFile(written);
    nlx_fuzz::Require(again.faults.empty(), "written entries parse without faults");
    for (uint32_t i = 0; i < NLX_PRESET_FILE_ENTRIES; ++i) {
        const NLX_PresetFilePosition& a = content.positions[i];
        const NLX_PresetFilePosition& b = again.positions[i];
        nlx_fuzz::Require(a.valid == b.valid && (!a.valid || (a.pan == b.pan && a.tilt == b.tilt &&
                                                              a.zoom == b.zoom)),
                          "written entries read back the same");
    }
    for (const NLX_PresetFileContent::Fault& fault : content.faults)
        nlx_fuzz::Require(!fault.badIndex || fault.index >= NLX_PRESET_FILE_ENTRIES,
                          "a bad index is out of the table");
    int32_t tilt = 0;
    uint32_t invalid = 0;
    NLX_ParseTiltFile(bytes, tilt, invalid);
    return 0;
}
