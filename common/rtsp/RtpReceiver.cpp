#include "rtsp/RtpReceiver.h"

#include <cstdio>
#include <random>

#include "core/Clock.h"
#include "rtsp/RtpDepacketizerJpeg.h"

namespace {

constexpr int64_t kNtpToUnixSeconds = 2208988800LL;
constexpr uint32_t kMaxDropout = 3000;  // RFC 3550 A.1
constexpr uint32_t kMaxMisorder = 100;

int64_t WallClockMicroseconds() {
    return NLX_ClockUtcMilliseconds() * 1000;
}

}  // namespace

std::unique_ptr<NLX_RtpDepacketizer> NLX_CreateRtpDepacketizer(const std::string& codec,
                                                               NLX_RtpSink& sink) {
    if (codec == "H264")
        return std::make_unique<NLX_RtpDepacketizerH264>(sink);
    if (codec == "H265")
        return std::make_unique<NLX_RtpDepacketizerH265>(sink);
    if (codec == "MP4V-ES")
        return std::make_unique<NLX_RtpDepacketizerMpeg4>(sink);
    if (codec == "JPEG")
        return std::make_unique<NLX_RtpDepacketizerJpeg>(sink);
    return nullptr;
}

NLX_RtpReceiver::NLX_RtpReceiver(int payloadType, uint32_t clockRate)
    : m_payloadType(payloadType), m_clockRate(clockRate == 0 ? 90000 : clockRate) {
    m_ownSsrc = std::random_device()();
    char name[32];
    std::snprintf(name, sizeof(name), "nlx-%08x@quendrel", m_ownSsrc);
    m_cname = name;
}

void NLX_RtpReceiver::Count(const NLX_RtpHeader& h) {
    NLX_RtpReceptionStats& s = m_stats;
    if (!s.valid) {
        s.valid = true;
        m_maxSequence = h.sequence;
        m_cycles = 0;
        s.baseExtendedSequence = h.sequence;
    } else {
        const uint16_t delta = static_cast<uint16_t>(h.sequence - m_maxSequence);
        if (delta < kMaxDropout) {
            if (h.sequence < m_maxSequence)
                m_cycles += 1u << 16;  // wrapped
            m_maxSequence = h.sequence;
        } else if (delta <= 65536 - kMaxMisorder) {
            // a large jump: the sender restarted; count afresh from here
            m_maxSequence = h.sequence;
            m_cycles = 0;
            s.baseExtendedSequence = h.sequence;
            s.packetsReceived = 0;
            m_expectedPrior = 0;
            m_receivedPrior = 0;
        }  // else a late or duplicate packet
    }
    s.highestExtendedSequence = m_cycles + m_maxSequence;
    ++s.packetsReceived;
    // interarrival jitter in clock units
    const int64_t arrival = static_cast<int64_t>(NLX_ClockMicroseconds() * m_clockRate / 1000000);
    const int64_t transit = arrival - h.timestamp;
    if (m_haveTransit) {
        int64_t d = transit - m_lastTransit;
        if (d < 0)
            d = -d;
        s.jitter += static_cast<uint32_t>((d - static_cast<int64_t>(s.jitter) + 8) / 16);
    }
    m_lastTransit = transit;
    m_haveTransit = true;
}

int64_t NLX_RtpReceiver::PresentationTime(uint32_t timestamp) {
    if (!m_haveMapping) {
        m_haveMapping = true;
        m_mappingTimestamp = timestamp;
        m_mappingUs = WallClockMicroseconds();
    }
    const int32_t ticks = static_cast<int32_t>(timestamp - m_mappingTimestamp);
    return m_mappingUs + static_cast<int64_t>(ticks) * 1000000 / m_clockRate;
}

bool NLX_RtpReceiver::OnRtpPacket(const uint8_t* packet, size_t length) {
    NLX_RtpHeader header;
    if (!NLX_ParseRtpPacket(packet, length, header) || header.payloadType != m_payloadType)
        return false;
    if (!m_haveSsrc) {
        m_ssrc = header.ssrc;
        m_haveSsrc = true;
    } else if (header.ssrc != m_ssrc) {
        return false;
    }
    Count(header);
    header.presentationUs = PresentationTime(header.timestamp);
    if (header.hasExtension && m_hook != nullptr)
        m_hook(m_hookClient, header.extensionProfile, header.extensionLength, header.extension);
    if (m_depacketizer)
        m_depacketizer->OnPacket(header);
    return true;
}

bool NLX_RtpReceiver::OnRtcpPacket(const uint8_t* packet, size_t length) {
    NLX_RtcpInfo info;
    if (!NLX_ParseRtcpPacket(packet, length, info))
        return false;
    if (info.hasSenderReport && m_haveSsrc && info.senderSsrc == m_ssrc) {
        // the sender's wall clock for its RTP time: later times follow from it
        const int64_t seconds = static_cast<int64_t>(info.ntpTime >> 32) - kNtpToUnixSeconds;
        const int64_t fraction = static_cast<int64_t>((info.ntpTime & 0xFFFFFFFF) * 1000000 >> 32);
        m_mappingTimestamp = info.rtpTime;
        m_mappingUs = seconds * 1000000 + fraction;
        m_haveMapping = true;
        m_synchronized = true;
        m_lastSenderReport = static_cast<uint32_t>(info.ntpTime >> 16);
        m_lastSenderReportAtUs = NLX_ClockMicroseconds();
    }
    if (m_haveSsrc && info.SaysBye(m_ssrc) && m_onBye)
        m_onBye();
    return true;
}

size_t NLX_RtpReceiver::WriteReport(uint8_t* out, size_t capacity) {
    if (!m_stats.valid)
        return 0;
    NLX_RtcpReceptionBlock block;
    block.sourceSsrc = m_ssrc;
    const uint32_t expected = m_stats.highestExtendedSequence - m_stats.baseExtendedSequence + 1;
    block.cumulativeLost =
        static_cast<int32_t>(int64_t{expected} - static_cast<int64_t>(m_stats.packetsReceived));
    const uint32_t expectedInterval = expected - m_expectedPrior;
    const uint64_t receivedInterval = m_stats.packetsReceived - m_receivedPrior;
    m_expectedPrior = expected;
    m_receivedPrior = m_stats.packetsReceived;
    if (expectedInterval > 0 && receivedInterval < expectedInterval)
        block.fractionLost =
            static_cast<uint8_t>(((expectedInterval - receivedInterval) << 8) / expectedInterval);
    block.highestSequence = m_stats.highestExtendedSequence;
    block.jitter = m_stats.jitter;
    if (m_lastSenderReportAtUs != 0) {
        block.lastSenderReport = m_lastSenderReport;
        block.delaySinceLastSenderReport = static_cast<uint32_t>(
            (NLX_ClockMicroseconds() - m_lastSenderReportAtUs) * 65536 / 1000000);
    }
    return NLX_WriteReceiverReport(m_ownSsrc, block, m_cname, out, capacity);
}
