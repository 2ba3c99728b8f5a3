// BMP files as the overlay images read them (1, 4, 8, 24 and 32 bits,
// uncompressed): header sizes, offsets and the palette come from the file.

#include "FuzzSupport.h"
#include "video/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NLX_Bitmap image;
    nlx_fuzz::CheckStatus(image.ReadBmp(data, size), "ReadBmp");
    return 0;
}
