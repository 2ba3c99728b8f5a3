#pragma once
// The receiving side of one RTP stream: each packet checked and counted, its
// presentation time worked out (from the sender reports once they come), the
// header-extension hook called, and the payload handed to the depacketiser
// of the stream's format; RTCP sender reports and BYEs read, and receiver
// reports written.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "rtsp/Rtcp.h"
#include "rtsp/RtpPacket.h"

// Called for each packet with a header extension, before its payload.
using NLX_RtpExtensionHook = void (*)(void* client, uint16_t profile, size_t length,
                                      const uint8_t* data);

// Reception figures of the stream (RFC 3550 appendix A.1).
struct NLX_RtpReceptionStats {
    bool valid = false;  // a packet arrived
    uint32_t baseExtendedSequence = 0;
    uint32_t highestExtendedSequence = 0;
    uint64_t packetsReceived = 0;
    uint32_t jitter = 0;  // in clock units
};

// The depacketiser for a codec name of rtpmap ("H264", "H265", "MP4V-ES",
// "JPEG"); null for another.
std::unique_ptr<NLX_RtpDepacketizer> NLX_CreateRtpDepacketizer(const std::string& codec,
                                                               NLX_RtpSink& sink);

class NLX_RtpReceiver {
  public:
    NLX_RtpReceiver(int payloadType, uint32_t clockRate);
    NLX_RtpReceiver(const NLX_RtpReceiver&) = delete;
    NLX_RtpReceiver& operator=(const NLX_RtpReceiver&) = delete;

    void SetDepacketizer(std::unique_ptr<NLX_RtpDepacketizer> depacketizer) {
        m_depacketizer = std::move(depacketizer);
    }
    void SetExtensionHook(NLX_RtpExtensionHook hook, void* client) {
        m_hook = hook;
        m_hookClient = client;
    }
    void SetByeHandler(std::function<void()> handler) { m_onBye = std::move(handler); }
    // The sender's SSRC from the SETUP reply; without one the first packet's.
    void SetExpectedSsrc(uint32_t ssrc) { m_ssrc = ssrc, m_haveSsrc = true; }

    // One datagram or interleaved frame of the RTP channel; false when it was
    // dropped (malformed, another SSRC or payload type).
    bool OnRtpPacket(const uint8_t* packet, size_t length);
    // One of the RTCP channel.
    bool OnRtcpPacket(const uint8_t* packet, size_t length);

    // A receiver report about the stream; 0 before any packet came.
    size_t WriteReport(uint8_t* out, size_t capacity);

    const NLX_RtpReceptionStats& GetStats() const { return m_stats; }
    bool HasBeenSynchronizedUsingRtcp() const { return m_synchronized; }
    uint32_t GetSsrc() const { return m_ssrc; }
    uint32_t GetOwnSsrc() const { return m_ownSsrc; }

  private:
    void Count(const NLX_RtpHeader& header);
    int64_t PresentationTime(uint32_t timestamp);

    const int m_payloadType;
    const uint32_t m_clockRate;
    std::unique_ptr<NLX_RtpDepacketizer> m_depacketizer;
    NLX_RtpExtensionHook m_hook = nullptr;
    void* m_hookClient = nullptr;
    std::function<void()> m_onBye;
    uint32_t m_ssrc = 0;
    bool m_haveSsrc = false;
    uint32_t m_ownSsrc;
    std::string m_cname;

    NLX_RtpReceptionStats m_stats;
    uint32_t m_cycles = 0;  // sequence wraps, shifted by 16
    uint16_t m_maxSequence = 0;
    uint32_t m_expectedPrior = 0;
    uint64_t m_receivedPrior = 0;
    int64_t m_lastTransit = 0;
    bool m_haveTransit = false;

    // The presentation-time mapping: an RTP time and its wall-clock microseconds.
    bool m_haveMapping = false;
    bool m_synchronized = false;
    uint32_t m_mappingTimestamp = 0;
    int64_t m_mappingUs = 0;
    uint32_t m_lastSenderReport = 0;      // middle NTP bits
    uint64_t m_lastSenderReportAtUs = 0;  // of the framework clock
};
