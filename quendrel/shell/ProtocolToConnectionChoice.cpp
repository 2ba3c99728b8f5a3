#include "quendrel/shell/ProtocolToConnectionChoice.h"

#include <iterator>

namespace {

// Indexed by message protocol number.
constexpr int32_t kChoices[] = {
    1,   // 0 KVX
    1,   // 1 KVX HDLC
    0,   // 2 KVX SD Internal Camera
    5,   // 3 Pelco D
    3,   // 4 NTCIP (IP Wrapped)
    4,   // 5 NTCIP (HDLC Wrapped)
    7,   // 6 Cohu
    8,   // 7 Simulation
    9,   // 8 TI DM365 Serial Boot
    -1,  // 9 KVX Quillarbor RCU
    10,  // 10 KVX Quillarbor Serial Install
    6,   // 11 Pelco P
    11,  // 12 ONVIF
    -1,  // 13 Pass-Through (Raw)
    12,  // 14 Javelin
    13,  // 15 Bosch
    14,  // 16 Diamond
    15,  // 17 FAST
    1,   // 18 KVX CAN
    16,  // 19 KVX HD Internal Camera
    -1,  // 20
    -1,  // 21 Firmware Serial Install
    17,  // 22
};

}  // namespace

int32_t NLX_ProtocolToConnectionChoice(uint32_t protocol) {
    return protocol < std::size(kChoices) ? kChoices[protocol] : -1;
}
