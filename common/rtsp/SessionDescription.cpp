#include "rtsp/SessionDescription.h"

#include "rtsp/RtspText.h"

#include "core/SourceFile.h"

#include <algorithm>
#include <charconv>

namespace {

// The next word, up to a space or the end.
std::string_view Word(std::string_view& text) {
    text = NLX_RtspTrim(text);
    const size_t space = std::min(text.find(' '), text.size());
    std::string_view word = text.substr(0, space);
    text.remove_prefix(space);
    return word;
}

// "m=video 0 RTP/AVP 96"
bool ReadMedia(std::string_view value, NLX_SdpSubsession& s) {
    s.medium = std::string(Word(value));
    const std::string_view port = Word(value);
    s.protocol = std::string(Word(value));
    const std::string_view format = Word(value);
    if (s.medium.empty() || !NLX_RtspReadNumber(port, s.port) ||
        !NLX_RtspReadNumber(format, s.payloadType))
        return false;
    // the static payload types of video that need no rtpmap (RFC 3551)
    if (s.payloadType == 26)
        s.codec = "JPEG", s.clockRate = 90000;
    else if (s.payloadType == 32)
        s.codec = "MPV", s.clockRate = 90000;
    return s.protocol.rfind("RTP/", 0) == 0;
}

// "rtpmap:96 H264/90000"
void ReadRtpMap(std::string_view value, NLX_SdpSubsession& s) {
    int type = -1;
    if (!NLX_RtspReadNumber(Word(value), type) || type != s.payloadType)
        return;
    std::string_view encoding = NLX_RtspTrim(value);
    const size_t slash = encoding.find('/');
    s.codec = std::string(encoding.substr(0, slash));
    std::transform(s.codec.begin(), s.codec.end(), s.codec.begin(),
                   [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    s.clockRate = 0;
    if (slash != std::string_view::npos)
        NLX_RtspReadNumber(encoding.substr(slash + 1), s.clockRate);
}

// "fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0LAH...,aM4..."
void ReadFormatParameters(std::string_view value, NLX_SdpSubsession& s) {
    int type = -1;
    if (!NLX_RtspReadNumber(Word(value), type) || type != s.payloadType)
        return;
    value = NLX_RtspTrim(value);
    while (!value.empty()) {
        const size_t end = std::min(value.find(';'), value.size());
        const std::string_view item = NLX_RtspTrim(value.substr(0, end));
        value.remove_prefix(std::min(end + 1, value.size()));
        if (item.empty())
            continue;
        const size_t equals = item.find('=');
        s.formatParameters.emplace_back(std::string(NLX_RtspTrim(item.substr(0, equals))),
                                        equals == std::string_view::npos
                                            ? std::string()
                                            : std::string(NLX_RtspTrim(item.substr(equals + 1))));
    }
}

// "c=IN IP4 0.0.0.0" gives the address without its TTL.
std::string ReadConnection(std::string_view value) {
    Word(value);
    Word(value);
    const std::string_view address = Word(value);
    return std::string(address.substr(0, address.find('/')));
}

}  // namespace

const std::string* NLX_SdpSubsession::FindParameter(std::string_view name) const {
    for (const auto& [key, value] : formatParameters)
        if (NLX_RtspSameText(key, name))
            return &value;
    return nullptr;
}

std::string NLX_ResolveRtspControl(const std::string& base, std::string_view control) {
    control = NLX_RtspTrim(control);
    if (control.empty() || control == "*")
        return base;
    if (control.find("://") != std::string_view::npos)
        return std::string(control);
    std::string url = base;
    if (url.empty() || url.back() != '/')
        url += '/';
    url += control;
    return url;
}

NLX_Status NLX_SessionDescription::Parse(std::string_view text, const std::string& baseUrl) {
    control = baseUrl;
    subsessions.clear();
    std::string sessionConnection;
    std::string base = baseUrl;
    bool inMedia = false, skipMedia = false;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = NLX_RtspTrim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.size() < 2 || line[1] != '=')
            continue;
        const char kind = line[0];
        const std::string_view value = line.substr(2);
        if (kind == 'm') {
            NLX_SdpSubsession s;
            skipMedia = !ReadMedia(value, s);
            inMedia = true;
            if (!skipMedia) {
                s.connectionAddress = sessionConnection;
                s.control = base;
                subsessions.push_back(std::move(s));
            }
            continue;
        }
        if (inMedia && skipMedia)
            continue;
        NLX_SdpSubsession* s = inMedia ? &subsessions.back() : nullptr;
        if (kind == 'c') {
            (s ? s->connectionAddress : sessionConnection) = ReadConnection(value);
        } else if (kind == 'b' && s && value.substr(0, 3) == "AS:") {
            NLX_RtspReadNumber(NLX_RtspTrim(value.substr(3)), s->bandwidthKbps);
        } else if (kind == 'a') {
            const size_t colon = std::min(value.find(':'), value.size());
            const std::string_view name = value.substr(0, colon);
            const std::string_view rest = value.substr(std::min(colon + 1, value.size()));
            if (name == "control") {
                if (s) {
                    s->control = NLX_ResolveRtspControl(base, rest);
                } else {
                    control = NLX_ResolveRtspControl(baseUrl, rest);
                    base = control;  // media controls are relative to the session's
                }
            } else if (s && name == "rtpmap") {
                ReadRtpMap(rest, *s);
            } else if (s && name == "fmtp") {
                ReadFormatParameters(rest, *s);
            }
        }
    }
    return subsessions.empty() ? NLX_FAIL(NLX_STATUS_INVALID_PARAMETER) : NLX_STATUS_OK;
}
