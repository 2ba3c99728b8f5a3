#pragma once
// The session description of a DESCRIBE reply (SDP, RFC 4566): the media
// sections in order, with what the RTSP source needs of each.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Status.h"

struct NLX_SdpSubsession {
    std::string medium;  // "video", "audio" ...
    uint16_t port = 0;   // of the m= line
    std::string protocol;
    int payloadType = -1;
    std::string codec;  // of rtpmap, upper case ("H264", "JPEG" ...)
    uint32_t clockRate = 0;
    std::vector<std::pair<std::string, std::string>> formatParameters;  // of fmtp, in order
    uint32_t bandwidthKbps = 0;                                         // b=AS
    std::string connectionAddress;  // c= of the section, else of the session
    std::string control;            // resolved to a whole URL

    // A format parameter by name, without regard to case; null when absent.
    const std::string* FindParameter(std::string_view name) const;
};

struct NLX_SessionDescription {
    // 200 for a text without a media section of an RTP profile.
    NLX_Status Parse(std::string_view text, const std::string& baseUrl);

    std::string control;  // aggregate control URL: the session's, else the base
    std::vector<NLX_SdpSubsession> subsessions;
};

// A control attribute against the base URL: "*" or empty is the base, a whole
// URL stays as it is, anything else is appended after a '/'.
std::string NLX_ResolveRtspControl(const std::string& base, std::string_view control);
