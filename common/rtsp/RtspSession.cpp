#include "rtsp/RtspSession.h"

#include "core/SourceFile.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/Log.h"

namespace {

// A datagram socket bound quietly: a port taken is an answer, not an error.
int BindDatagram(uint32_t address, uint16_t port) {
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (handle < 0)
        return -1;
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(address);
    at.sin_port = htons(port);
    if (bind(handle, reinterpret_cast<const sockaddr*>(&at), sizeof(at)) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

uint16_t BoundPort(int handle) {
    sockaddr_in at = {};
    socklen_t size = sizeof(at);
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        return 0;
    return ntohs(at.sin_port);
}

}  // namespace

NLX_RtspSubsession::NLX_RtspSubsession(NLX_SdpSubsession description)
    : m_description(std::move(description)), m_clientPort(m_description.port) {}

NLX_Status NLX_RtspSubsession::BindPair(uint32_t address, uint16_t port) {
    const int rtp = BindDatagram(address, port);
    if (rtp < 0)
        return NLX_STATUS_SOCKET_OPEN_FAILED;
    const uint16_t bound = BoundPort(rtp);
    const int rtcp = bound % 2 == 0 && bound < 65535 ? BindDatagram(address, bound + 1) : -1;
    if (rtcp < 0) {
        ::close(rtp);
        return NLX_STATUS_SOCKET_OPEN_FAILED;
    }
    NLX_Address local;
    local.SetIpv4(address);
    local.SetPort(bound);
    m_rtp.Attach(NLX_TRANSPORT_UDP, rtp, true, &local);
    local.SetPort(bound + 1);
    m_rtcp.Attach(NLX_TRANSPORT_UDP, rtcp, true, &local);
    m_rtp.SetNonBlocking(true);
    m_rtcp.SetNonBlocking(true);
    m_clientPort = bound;
    return NLX_STATUS_OK;
}

NLX_Status NLX_RtspSubsession::Initiate(const NLX_Address* receiveAddress) {
    if (IsInitiated())
        return NLX_STATUS_OK;
    const uint32_t address =
        receiveAddress != nullptr && receiveAddress->IsSet() ? receiveAddress->GetIpv4() : 0;
    NLX_Status status = NLX_STATUS_SOCKET_OPEN_FAILED;
    if (m_clientPort != 0) {
        status = BindPair(address, static_cast<uint16_t>(m_clientPort & ~1u));
    } else {
        // the system's free ports, until one is even and the next is free too
        for (int attempt = 0; attempt < 64 && status != NLX_STATUS_OK; ++attempt)
            status = BindPair(address, 0);
    }
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"RTSP - No free RTP and RTCP port pair for subsession '%S/%S'",
                m_description.medium, m_description.codec);
        return NLX_FAIL(status);
    }
    m_receiver =
        std::make_unique<NLX_RtpReceiver>(m_description.payloadType, m_description.clockRate);
    return NLX_STATUS_OK;
}

NLX_Status NLX_RtspSubsession::SetSink(NLX_RtpSink& sink) {
    if (!m_receiver)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    std::unique_ptr<NLX_RtpDepacketizer> depacketizer =
        NLX_CreateRtpDepacketizer(m_description.codec, sink);
    if (!depacketizer)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    m_receiver->SetDepacketizer(std::move(depacketizer));
    return NLX_STATUS_OK;
}

NLX_Status NLX_RtspMediaSession::Create(std::string_view description, const std::string& baseUrl) {
    m_subsessions.clear();
    NLX_SessionDescription parsed;
    NLX_Status status = parsed.Parse(description, baseUrl);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_control = parsed.control;
    for (NLX_SdpSubsession& s : parsed.subsessions)
        m_subsessions.push_back(std::make_unique<NLX_RtspSubsession>(std::move(s)));
    return NLX_STATUS_OK;
}
