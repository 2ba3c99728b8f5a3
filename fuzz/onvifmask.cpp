// Received ONVIF text as the traffic dump masks it: the first byte gives the
// size of the pieces the text arrives in, the rest is what the device sent.
// Masked in pieces it comes out as masked whole, and masking what came out
// changes nothing more.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "onvif-types/OnvifType.h"

namespace {

std::string Masked(std::string_view text, size_t piece) {
    NLX_OnvifSecretTextMasker masker;
    std::string out;
    for (size_t at = 0; at < text.size(); at += piece)
        masker.Mask(text.substr(at, std::min(piece, text.size() - at)), out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t piece = 1 + data[0] * 7u;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string whole = Masked(text, text.size() + 1);
    nlx_fuzz::Require(Masked(text, piece) == whole, "the pieces mask as the whole text does");
    nlx_fuzz::Require(Masked(whole, whole.size() + 1) == whole, "masked text masks to itself");
    return 0;
}
