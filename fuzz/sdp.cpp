// The session description of a DESCRIBE reply, read against a base URL: a
// framework status, and every control resolved to a URL.

#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "rtsp/SessionDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string base = "rtsp://192.0.2.10:554/stream";
    NLX_SessionDescription description;
    const NLX_Status status =
        description.Parse(std::string_view(reinterpret_cast<const char*>(data), size), base);
    nlx_fuzz::CheckStatus(status, "NLX_SessionDescription::Parse");
    if (status != NLX_STATUS_OK)
        return 0;
    nlx_fuzz::Require(!description.control.empty(), "the aggregate control is a URL");
    for (const NLX_SdpSubsession& subsession : description.subsessions) {
        nlx_fuzz::Require(!subsession.control.empty(), "a section's control is a URL");
        for (const auto& [name, value] : subsession.formatParameters)
            nlx_fuzz::Require(subsession.FindParameter(name) != nullptr,
                              "every format parameter is found by its name");
    }
    return 0;
}
