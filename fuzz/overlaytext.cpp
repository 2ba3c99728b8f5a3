// Overlay text templates as a user, a file or a device gives them (literal
// text with "%" fields naming keywords and their formats): the template is
// parsed and composed.

#include <string>

#include "FuzzSupport.h"
#include "video/VideoOverlayObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NLX_VideoOverlayObjectText text;
    text.SetText(nlx_fuzz::Widened(data, size));
    std::wstring composed;
    text.GetComposedText(composed);
    std::string ascii;
    text.GetComposedTextAscii(ascii);
    return 0;
}
