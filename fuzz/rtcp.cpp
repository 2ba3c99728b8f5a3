// RTCP compound packets as a receiver reads them; then a receiver report
// with a CNAME of the input's first bytes, which reads again as a packet
// without a sender report or a BYE.

#include <algorithm>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "rtsp/Rtcp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of its own, so that a read past the packet is seen.
    const std::vector<uint8_t> packet(data, data + size);
    NLX_RtcpInfo info;
    if (NLX_ParseRtcpPacket(packet.data(), packet.size(), info))
        nlx_fuzz::Require(info.byeCount <= NLX_RTCP_MAX_SOURCES, "the BYE sources kept fit");

    NLX_RtcpReceptionBlock block;
    block.sourceSsrc = info.senderSsrc;
    block.lastSenderReport = static_cast<uint32_t>(info.ntpTime >> 16);
    const std::string_view cname(reinterpret_cast<const char*>(data), std::min<size_t>(size, 255));
    uint8_t report[512];
    const size_t length = NLX_WriteReceiverReport(0x1234, block, cname, report, sizeof(report));
    nlx_fuzz::Require(length > 0 && length <= sizeof(report), "a receiver report is written");
    NLX_RtcpInfo again;
    nlx_fuzz::Require(
        NLX_ParseRtcpPacket(report, length, again) && !again.hasSenderReport && again.byeCount == 0,
        "a written receiver report reads again");
    return 0;
}
