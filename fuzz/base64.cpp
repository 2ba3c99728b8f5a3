// Base64 text in both its narrow and wide forms: what decodes encodes back
// to text that decodes to the same bytes.

#include <string>

#include "FuzzSupport.h"
#include "core/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string bytes;
    NLX_Status status = NLX_Base64Decode(text, bytes);
    nlx_fuzz::CheckStatus(status, "NLX_Base64Decode");
    std::string wideBytes;
    const NLX_Status wide = NLX_Base64DecodeWide(nlx_fuzz::Widened(data, size), wideBytes);
    nlx_fuzz::CheckStatus(wide, "NLX_Base64DecodeWide");
    if (status != NLX_STATUS_OK)
        return 0;
    nlx_fuzz::Require(wide == NLX_STATUS_OK && wideBytes == bytes, "both forms decode alike");
    std::string encoded;
    status =
        NLX_Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), encoded);
    nlx_fuzz::Require(status == NLX_STATUS_OK, "decoded bytes encode");
    std::string again;
    nlx_fuzz::Require(NLX_Base64Decode(encoded, again) == NLX_STATUS_OK && again == bytes,
                      "the encoding decodes to the same bytes");
    return 0;
}
