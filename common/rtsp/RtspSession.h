#pragma once
// The media session of one DESCRIBE reply: its subsessions in the order of
// the description, each with its reception (the RTP and RTCP sockets on an
// even port and the next, or the interleaved channels of the RTSP
// connection) once initiated and set up.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "comms/IoHandleSocket.h"
#include "core/Address.h"
#include "core/Status.h"
#include "rtsp/RtpReceiver.h"
#include "rtsp/SessionDescription.h"

class NLX_RtspSubsession {
  public:
    explicit NLX_RtspSubsession(NLX_SdpSubsession description);
    NLX_RtspSubsession(const NLX_RtspSubsession&) = delete;
    NLX_RtspSubsession& operator=(const NLX_RtspSubsession&) = delete;

    const NLX_SdpSubsession& GetDescription() const { return m_description; }
    const std::string& GetMediumName() const { return m_description.medium; }
    const std::string& GetCodecName() const { return m_description.codec; }
    // A format parameter of fmtp ("sprop-parameter-sets", "config" ...).
    const std::string* GetAttribute(std::string_view name) const {
        return m_description.FindParameter(name);
    }
    uint32_t GetBandwidth() const { return m_description.bandwidthKbps; }
    const std::string& GetConnectionEndpointName() const { return m_description.connectionAddress; }
    const std::string& GetControlUrl() const { return m_description.control; }
    // The local RTP port: the m= line's until initiated (0 = free choice).
    uint16_t GetClientPort() const { return m_clientPort; }
    void SetClientPort(uint16_t port) { m_clientPort = port; }

    // Opens the RTP socket on the client port, or on a free even port, and
    // RTCP on the next, both bound to the receive address (any when null or
    // not set), and makes the receiver. 501 when no pair can be bound.
    NLX_Status Initiate(const NLX_Address* receiveAddress);
    bool IsInitiated() const { return m_receiver != nullptr; }
    // Null before Initiate.
    NLX_RtpReceiver* GetRtpSource() { return m_receiver.get(); }
    int GetRtpSocketHandle() const { return m_rtp.GetHandle(); }
    int GetRtcpSocketHandle() const { return m_rtcp.GetHandle(); }
    // The depacketiser of the codec into the sink; 202 for a codec without
    // one, 201 before Initiate.
    NLX_Status SetSink(NLX_RtpSink& sink);

    // The transport the SETUP reply settled (used by the client).
    struct Transport {
        bool overTcp = false;
        bool setUp = false;
        uint8_t rtpChannel = 0, rtcpChannel = 1;
        uint16_t serverRtpPort = 0, serverRtcpPort = 0;
        NLX_Address serverAddress;  // where the receiver reports go over UDP
    };
    Transport& GetTransport() { return m_transport; }
    NLX_IoHandleSocket& GetRtpSocket() { return m_rtp; }
    NLX_IoHandleSocket& GetRtcpSocket() { return m_rtcp; }

  private:
    NLX_Status BindPair(uint32_t address, uint16_t port);

    NLX_SdpSubsession m_description;
    uint16_t m_clientPort = 0;
    NLX_IoHandleSocket m_rtp, m_rtcp;
    std::unique_ptr<NLX_RtpReceiver> m_receiver;
    Transport m_transport;
};

class NLX_RtspMediaSession {
  public:
    // From a DESCRIBE reply's description, controls resolved against the base.
    NLX_Status Create(std::string_view description, const std::string& baseUrl);

    const std::vector<std::unique_ptr<NLX_RtspSubsession>>& GetSubsessions() const {
        return m_subsessions;
    }
    const std::string& GetControlUrl() const { return m_control; }

  private:
    std::string m_control;
    std::vector<std::unique_ptr<NLX_RtspSubsession>> m_subsessions;
};
