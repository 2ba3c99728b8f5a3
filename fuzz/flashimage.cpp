// Flash images as the maker's devices send and the install reads them: the
// header items and the payload's chunks, whose sizes and counts come from
// the file. An image read whole writes an image that reads again.

#include "flash-image/FlashImage.h"
#include "FuzzSupport.h"
#include "core/Buffer.h"

namespace {

bool Fill(NLX_BufferRam& buffer, const uint8_t* data, size_t size) {
    uint32_t count = static_cast<uint32_t>(size);
    return buffer.Write(data, count) == NLX_STATUS_OK && count == size &&
           buffer.RewindRead() == NLX_STATUS_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NLX_BufferRam source;
    if (!Fill(source, data, size))
        return 0;
    NLX_DataEncodingBinaryDefault encoding;
    NLX_FlashImageFile image;
    const NLX_Status status = image.Read(source, encoding);
    nlx_fuzz::CheckStatus(status, "NLX_FlashImageFile::Read");
    if (status != NLX_STATUS_OK)
        return 0;
    NLX_BufferRam written;
    if (image.Write(written, encoding) != NLX_STATUS_OK)
        return 0;
    nlx_fuzz::Require(written.RewindRead() == NLX_STATUS_OK, "the written image rewinds");
    NLX_FlashImageFile again;
    nlx_fuzz::Require(again.Read(written, encoding) == NLX_STATUS_OK, "a written image reads");
    return 0;
}
