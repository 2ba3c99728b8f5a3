#pragma once
// The machine's local IPv4 network adapters (loopback left out) with their
// addresses, gateways and traffic counters, and the choice of the adapter and
// local address that serve a device. A list is a snapshot: load a fresh one
// when it is needed.
//
// An adapter's description is its Linux interface name ("eth0", "enp3s0"),
// which stays the same across runs, so link choices stored in settings find
// their adapter again.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Address.h"
#include "core/Status.h"

// One IPv4 address of an adapter; numbers in network byte order.
struct NLX_NetworkInterfaceAddress {
    NLX_NetworkInterfaceAddress() = default;
    // Host byte order in; fills every field.
    NLX_NetworkInterfaceAddress(uint32_t hostAddress, uint32_t hostMask, bool dhcp);

    // An IPv4 address with this record's address, port 0.
    NLX_Address ToAddress() const;
    bool IsEmpty() const { return address == 0; }

    uint32_t address = 0;
    std::wstring addressText;
    uint32_t mask = 0;
    std::wstring maskText;
    uint32_t broadcast = 0;  // address OR NOT mask
    std::wstring broadcastText;
    bool dhcp = false;
};

struct NLX_NetworkInterfaceGateway {
    uint32_t address = 0;  // network byte order
    std::wstring addressText;
    bool dhcp = false;
};

struct NLX_NetworkInterfaceStats {
    uint32_t mtu = 0;
    bool connected = false;  // operationally up with its medium connected
    uint32_t linkSpeedMbps = 0;
    uint64_t octetsOut = 0;
    uint64_t octetsIn = 0;
    uint64_t packetsOut = 0;
    uint64_t packetsIn = 0;
    uint64_t discardsOut = 0;
    uint64_t discardsIn = 0;
    uint64_t errorsOut = 0;
    uint64_t errorsIn = 0;
};

class NLX_NetworkInterface {
  public:
    // The best address for the device: the matching record with the longest
    // mask (the earlier on a tie); an empty record when none matches.
    NLX_NetworkInterfaceAddress FindAddressFor(const NLX_Address& device) const;
    // The first address, or IPv4 0 when there is none.
    NLX_Address GetFirstAddress() const;
    size_t GetAddressCount() const { return addresses.size(); }
    // "eth0 [192.168.1.5, 10.0.0.7]", or the description alone.
    std::wstring Describe() const;

    int32_t index = -1;
    std::wstring name;         // "Ethernet Port <position from 1>"
    std::wstring description;  // the interface name
    NLX_MacAddress macAddress;
    NLX_NetworkInterfaceStats statistics;
    std::vector<NLX_NetworkInterfaceAddress> addresses;
    std::vector<NLX_NetworkInterfaceGateway> gateways;
};

class NLX_NetworkInterfaceList : public std::vector<NLX_NetworkInterface> {
  public:
    // Appends one interface per adapter, in the order of their indexes.
    NLX_Status Load();

    size_t CountAddresses() const;
    // An exact description first; then the adapter whose description occurs
    // in the text (the longest such, so "eth1" does not take the text of
    // "eth10"); null when none.
    const NLX_NetworkInterface* FindByDescription(const std::wstring& text) const;
    NLX_NetworkInterfaceAddress FindAddressFor(const NLX_Address& device) const;
    const NLX_NetworkInterface* FindInterfaceFor(const NLX_Address& device) const;
};

// MTU, link state, speed and counters of the interface with that index. 0, or
// 105 (traced) when the system cannot tell.
NLX_Status NLX_ReadInterfaceStatistics(int32_t index, NLX_NetworkInterfaceStats& stats);
