// The NAL unit walk over an Annex-B byte stream: the first byte picks H.264
// or H.265. Each unit starts with its start code inside the data, units
// follow one another, and a unit's type is that of the header byte after
// its own start code.

#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "video-pipeline/NalParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool h265 = (data[0] & 1) != 0;
    std::unique_ptr<NLX_NalParser> parser;
    if (h265)
        parser = std::make_unique<NLX_NalParserH265>();
    else
        parser = std::make_unique<NLX_NalParserH264>();
    const std::vector<uint8_t> stream(data + 1, data + size);
    parser->Init(stream.data(), stream.size());
    size_t last = 0;
    bool first = true;
    for (size_t units = 0; units <= stream.size(); ++units) {
        const NLX_Status status = parser->Next();
        nlx_fuzz::CheckStatus(status, "NLX_NalParser::Next");
        if (status != NLX_STATUS_OK)
            break;
        const size_t start = parser->GetUnitStart();
        const size_t code = parser->GetStartCodeLength();
        nlx_fuzz::Require(first || start > last, "units follow one another");
        nlx_fuzz::Require(code == 3 || code == 4, "a start code is 3 or 4 bytes");
        nlx_fuzz::Require(start + code <= stream.size(), "a unit lies inside the data");
        const uint8_t* at = stream.data() + start;
        nlx_fuzz::Require(std::memcmp(at, code == 3 ? "\0\0\1" : "\0\0\0\1", code) == 0,
                          "a unit starts with its start code");
        if (parser->GetType() >= 0) {
            const int32_t type = h265 ? (at[code] & 0x7E) >> 1 : at[code] & 0x1F;
            nlx_fuzz::Require(parser->GetType() == type,
                              "the type is that of the header after the start code");
        }
        last = start;
        first = false;
    }
    parser->StartsWithKeySlice(stream.data(), stream.size());
    return 0;
}
