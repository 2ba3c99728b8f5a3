#include "comms/NetworkInterface.h"

#include <arpa/inet.h>
#include <linux/ethtool.h>
#include <linux/if.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr uint32_t kDefaultMtu = 1500;

std::wstring Ipv4Text(uint32_t networkOrder) {
    in_addr a{};
    a.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof(text));
    return std::wstring(text, text + std::strlen(text));
}

// A route netlink socket of the calling thread's network namespace.
class Netlink {
  public:
    Netlink() {
        m_fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        m_openError = m_fd < 0 ? errno : 0;
    }
    ~Netlink() {
        if (m_fd >= 0)
            close(m_fd);
    }
    Netlink(const Netlink&) = delete;
    Netlink& operator=(const Netlink&) = delete;

    // Sends the request (its header filled here) and hands every reply
    // message to 'each'. 0, or the errno of the failure.
    int Request(nlmsghdr& request, const std::function<void(const nlmsghdr&)>& each) {
        if (m_fd < 0)
            return m_openError;
        request.nlmsg_seq = ++m_sequence;
        request.nlmsg_pid = 0;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (sendto(m_fd, &request, request.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                   sizeof(kernel)) < 0) {
            return errno;
        }
        const bool dump = (request.nlmsg_flags & NLM_F_DUMP) == NLM_F_DUMP;
        char* buffer = m_buffer.data();
        while (true) {
            ssize_t n = recv(m_fd, buffer, m_buffer.size(), 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            size_t left = static_cast<size_t>(n);
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left);
                 h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_seq != m_sequence)
                    continue;
                if (h->nlmsg_type == NLMSG_DONE)
                    return 0;
                if (h->nlmsg_type == NLMSG_ERROR) {
                    if (h->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)))
                        return EIO;
                    int error = -static_cast<const nlmsgerr*>(NLMSG_DATA(h))->error;
                    return error;  // 0 is an acknowledgement
                }
                each(*h);
                if (!dump)
                    return 0;
            }
        }
    }

  private:
    int m_fd;
    int m_openError;
    uint32_t m_sequence = 0;
    std::vector<char> m_buffer = std::vector<char>(65536);
};

template <class Body>
struct NetlinkRequest {
    nlmsghdr header;
    Body body;
};

template <class Body>
NetlinkRequest<Body> MakeRequest(uint16_t type, uint16_t flags) {
    NetlinkRequest<Body> r{};
    r.header.nlmsg_len = NLMSG_LENGTH(sizeof(Body));
    r.header.nlmsg_type = type;
    r.header.nlmsg_flags = static_cast<uint16_t>(NLM_F_REQUEST | flags);
    return r;
}

// Calls 'each' with every attribute of a message whose fixed part is Body.
template <class Body>
void ForEachAttribute(const nlmsghdr& h, int attributesStart,
                      const std::function<void(const rtattr&, const void*, size_t)>& each) {
    if (h.nlmsg_len < NLMSG_LENGTH(sizeof(Body)))
        return;
    int left = static_cast<int>(h.nlmsg_len - NLMSG_LENGTH(sizeof(Body)));
    const auto* a = reinterpret_cast<const rtattr*>(reinterpret_cast<const char*>(NLMSG_DATA(&h)) +
                                                    attributesStart);
    for (; RTA_OK(a, left); a = RTA_NEXT(a, left)) {
        each(*a, RTA_DATA(a), RTA_PAYLOAD(a));
    }
}

template <class T>
bool ReadValue(const void* data, size_t size, T& value) {
    if (size < sizeof(T))
        return false;
    std::memcpy(&value, data, sizeof(T));
    return true;
}

struct LinkInfo {
    int32_t index = 0;
    uint32_t flags = 0;
    std::string name;
    NLX_MacAddress mac;
};

int DumpLinks(Netlink& netlink, std::vector<LinkInfo>& links) {
    auto request = MakeRequest<ifinfomsg>(RTM_GETLINK, NLM_F_DUMP);
    request.body.ifi_family = AF_UNSPEC;
    return netlink.Request(request.header, [&links](const nlmsghdr& h) {
        if (h.nlmsg_type != RTM_NEWLINK || h.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
            return;
        const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(&h));
        LinkInfo link;
        link.index = info->ifi_index;
        link.flags = info->ifi_flags;
        ForEachAttribute<ifinfomsg>(h, NLMSG_ALIGN(sizeof(ifinfomsg)),
                                    [&link](const rtattr& a, const void* data, size_t size) {
                                        if (a.rta_type == IFLA_IFNAME) {
                                            link.name.assign(
                                                static_cast<const char*>(data),
                                                strnlen(static_cast<const char*>(data), size));
                                        } else if (a.rta_type == IFLA_ADDRESS) {
                                            uint8_t bytes[6] = {};
                                            std::memcpy(bytes, data, size < 6 ? size : 6);
                                            link.mac = NLX_MacAddress(bytes);
                                        }
                                    });
        links.push_back(std::move(link));
    });
}

struct AddressInfo {
    int32_t index;
    uint32_t address;  // host order
    uint32_t mask;     // host order
    bool permanent;
};

int DumpAddresses(Netlink& netlink, std::vector<AddressInfo>& addresses) {
    auto request = MakeRequest<ifaddrmsg>(RTM_GETADDR, NLM_F_DUMP);
    request.body.ifa_family = AF_INET;
    return netlink.Request(request.header, [&addresses](const nlmsghdr& h) {
        if (h.nlmsg_type != RTM_NEWADDR || h.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg)))
            return;
        const auto* info = static_cast<const ifaddrmsg*>(NLMSG_DATA(&h));
        if (info->ifa_family != AF_INET)
            return;
        uint32_t local = 0, address = 0, flags = info->ifa_flags;
        ForEachAttribute<ifaddrmsg>(h, NLMSG_ALIGN(sizeof(ifaddrmsg)),
                                    [&](const rtattr& a, const void* data, size_t size) {
                                        if (a.rta_type == IFA_LOCAL)
                                            ReadValue(data, size, local);
                                        if (a.rta_type == IFA_ADDRESS)
                                            ReadValue(data, size, address);
                                        if (a.rta_type == IFA_FLAGS)
                                            ReadValue(data, size, flags);
                                    });
        // IFA_LOCAL is the interface's own address; IFA_ADDRESS is the peer's
        // on a point-to-point link.
        uint32_t own = local != 0 ? local : address;
        uint32_t prefix = info->ifa_prefixlen;
        uint32_t mask = prefix == 0 ? 0 : prefix >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefix)) - 1);
        addresses.push_back({static_cast<int32_t>(info->ifa_index), ntohl(own), mask,
                             (flags & IFA_F_PERMANENT) != 0});
    });
}

struct GatewayInfo {
    int32_t index;
    uint32_t address;  // network order
};

// Default routes of the main table.
int DumpGateways(Netlink& netlink, std::vector<GatewayInfo>& gateways) {
    auto request = MakeRequest<rtmsg>(RTM_GETROUTE, NLM_F_DUMP);
    request.body.rtm_family = AF_INET;
    return netlink.Request(request.header, [&gateways](const nlmsghdr& h) {
        if (h.nlmsg_type != RTM_NEWROUTE || h.nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
            return;
        const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(&h));
        if (route->rtm_family != AF_INET || route->rtm_dst_len != 0 ||
            route->rtm_type != RTN_UNICAST)
            return;
        uint32_t table = route->rtm_table, gateway = 0;
        int32_t index = 0;
        ForEachAttribute<rtmsg>(h, NLMSG_ALIGN(sizeof(rtmsg)),
                                [&](const rtattr& a, const void* data, size_t size) {
                                    if (a.rta_type == RTA_TABLE)
                                        ReadValue(data, size, table);
                                    if (a.rta_type == RTA_GATEWAY)
                                        ReadValue(data, size, gateway);
                                    if (a.rta_type == RTA_OIF)
                                        ReadValue(data, size, index);
                                });
        if (table == RT_TABLE_MAIN && gateway != 0 && index > 0)
            gateways.push_back({index, gateway});
    });
}

uint32_t LinkSpeedMbps(const std::string& name) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    ethtool_cmd command{};
    command.cmd = ETHTOOL_GSET;
    ifreq request{};
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    request.ifr_data = reinterpret_cast<char*>(&command);
    uint32_t speed = 0;
    // Virtual links (dummy, veth without a rate) do not tell: 0.
    if (ioctl(fd, SIOCETHTOOL, &request) == 0) {
        speed = ethtool_cmd_speed(&command);
        if (speed == static_cast<uint32_t>(SPEED_UNKNOWN))
            speed = 0;
    }
    close(fd);
    return speed;
}

bool OperationallyUp(uint8_t operstate, uint32_t flags) {
    // Drivers that do not track the state (dummy, some tunnels) report
    // "unknown"; their lower-layer flag says whether the link is up.
    return operstate == IF_OPER_UP || (operstate == IF_OPER_UNKNOWN && (flags & IFF_LOWER_UP));
}

}  // namespace

NLX_NetworkInterfaceAddress::NLX_NetworkInterfaceAddress(uint32_t hostAddress, uint32_t hostMask,
                                                         bool dhcp)
    : address(htonl(hostAddress)),
      addressText(Ipv4Text(htonl(hostAddress))),
      mask(htonl(hostMask)),
      maskText(Ipv4Text(htonl(hostMask))),
      broadcast(htonl(hostAddress | ~hostMask)),
      broadcastText(Ipv4Text(htonl(hostAddress | ~hostMask))),
      dhcp(dhcp) {}

NLX_Address NLX_NetworkInterfaceAddress::ToAddress() const {
    NLX_Address a;
    a.SetIpv4(ntohl(address));
    return a;
}

NLX_NetworkInterfaceAddress NLX_NetworkInterface::FindAddressFor(const NLX_Address& device) const {
    NLX_NetworkInterfaceAddress best;
    if (!device.IsSet() || device.GetType() != NLX_ADDRESS_IPV4)
        return best;
    const uint32_t target = htonl(device.GetIpv4());
    uint32_t bestMask = 0;  // host order: a longer contiguous mask is a larger number
    for (const NLX_NetworkInterfaceAddress& record : addresses) {
        const uint32_t mask = ntohl(record.mask);
        if (mask == 0 || (record.mask & target) != (record.address & record.mask))
            continue;
        if (mask > bestMask) {
            best = record;
            bestMask = mask;
        }
    }
    return best;
}

NLX_Address NLX_NetworkInterface::GetFirstAddress() const {
    NLX_Address a;
    a.SetIpv4(addresses.empty() ? 0 : ntohl(addresses.front().address));
    return a;
}

std::wstring NLX_NetworkInterface::Describe() const {
    std::wstring text = description;
    if (addresses.empty())
        return text;
    text += L" [";
    for (size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0)
            text += L", ";
        text += addresses[i].addressText;
    }
    return text + L"]";
}

NLX_Status NLX_NetworkInterfaceList::Load() {
    Netlink netlink;
    std::vector<LinkInfo> links;
    std::vector<AddressInfo> addresses;
    std::vector<GatewayInfo> gateways;
    int error = DumpLinks(netlink, links);
    if (error == 0)
        error = DumpAddresses(netlink, addresses);
    if (error == 0)
        error = DumpGateways(netlink, gateways);
    if (error != 0) {
        std::wstring reason;
        NLX_GetSystemErrorText(error, reason);
        NLX_LOG(NLX_LOG_ERROR, L"The network interfaces could not be listed: %S (%d)", reason,
                error);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }

    int32_t position = 0;
    for (const LinkInfo& link : links) {
        if (link.flags & IFF_LOOPBACK)
            continue;
        NLX_NetworkInterface item;
        item.index = link.index;
        item.name = NLX_Format(L"Ethernet Port %d", ++position);
        item.description.assign(link.name.begin(), link.name.end());
        item.macAddress = link.mac;
        NLX_Status status = NLX_ReadInterfaceStatistics(link.index, item.statistics);
        if (status != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR, L"Error reading info for interface '%S': %S", item.name,
                    NLX_StatusName(status));
            item.statistics = NLX_NetworkInterfaceStats();
            item.statistics.mtu = kDefaultMtu;
        }
        bool dhcp = false;
        for (const AddressInfo& a : addresses) {
            if (a.index == link.index && !a.permanent)
                dhcp = true;
        }
        for (const AddressInfo& a : addresses) {
            if (a.index == link.index && a.address != 0 && a.mask != 0) {
                item.addresses.emplace_back(a.address, a.mask, dhcp);
            }
        }
        for (const GatewayInfo& g : gateways) {
            if (g.index == link.index)
                item.gateways.push_back({g.address, Ipv4Text(g.address), dhcp});
        }
        push_back(std::move(item));
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_ReadInterfaceStatistics(int32_t index, NLX_NetworkInterfaceStats& stats) {
    Netlink netlink;
    auto request = MakeRequest<ifinfomsg>(RTM_GETLINK, 0);
    request.body.ifi_family = AF_UNSPEC;
    request.body.ifi_index = index;
    bool found = false;
    std::string name;
    NLX_NetworkInterfaceStats result;
    int error = netlink.Request(request.header, [&](const nlmsghdr& h) {
        if (h.nlmsg_type != RTM_NEWLINK || h.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
            return;
        const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(&h));
        found = true;
        uint8_t operstate = IF_OPER_UNKNOWN, carrier = 1;
        ForEachAttribute<ifinfomsg>(
            h, NLMSG_ALIGN(sizeof(ifinfomsg)), [&](const rtattr& a, const void* data, size_t size) {
                rtnl_link_stats64 counters{};
                switch (a.rta_type) {
                    case IFLA_IFNAME:
                        name.assign(static_cast<const char*>(data),
                                    strnlen(static_cast<const char*>(data), size));
                        break;
                    case IFLA_MTU:
                        ReadValue(data, size, result.mtu);
                        break;
                    case IFLA_OPERSTATE:
                        ReadValue(data, size, operstate);
                        break;
                    case IFLA_CARRIER:
                        ReadValue(data, size, carrier);
                        break;
                    case IFLA_STATS64:
                        if (ReadValue(data, size, counters)) {
                            result.octetsOut = counters.tx_bytes;
                            result.octetsIn = counters.rx_bytes;
                            result.packetsOut = counters.tx_packets;
                            result.packetsIn = counters.rx_packets;
                            result.discardsOut = counters.tx_dropped;
                            result.discardsIn = counters.rx_dropped;
                            result.errorsOut = counters.tx_errors;
                            result.errorsIn = counters.rx_errors;
                        }
                        break;
                    default:
                        break;
                }
            });
        result.connected = OperationallyUp(operstate, info->ifi_flags) && carrier != 0;
    });
    if (error == 0 && !found)
        error = ENODEV;
    if (error != 0) {
        std::wstring reason;
        NLX_GetSystemErrorText(error, reason);
        NLX_LOG(NLX_LOG_ERROR,
                L"Failed to read network interface information for index %d: %S (%d)", index,
                reason, error);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    result.linkSpeedMbps = LinkSpeedMbps(name);
    stats = result;
    return NLX_STATUS_OK;
}

size_t NLX_NetworkInterfaceList::CountAddresses() const {
    size_t count = 0;
    for (const NLX_NetworkInterface& i : *this) count += i.addresses.size();
    return count;
}

const NLX_NetworkInterface* NLX_NetworkInterfaceList::FindByDescription(
    const std::wstring& text) const {
    for (const NLX_NetworkInterface& i : *this) {
        if (i.description == text)
            return &i;
    }
    const NLX_NetworkInterface* found = nullptr;
    for (const NLX_NetworkInterface& i : *this) {
        if (text.find(i.description) == std::wstring::npos)
            continue;
        if (found == nullptr || i.description.size() > found->description.size())
            found = &i;
    }
    return found;
}

NLX_NetworkInterfaceAddress NLX_NetworkInterfaceList::FindAddressFor(
    const NLX_Address& device) const {
    const NLX_NetworkInterface* i = FindInterfaceFor(device);
    return i ? i->FindAddressFor(device) : NLX_NetworkInterfaceAddress();
}

const NLX_NetworkInterface* NLX_NetworkInterfaceList::FindInterfaceFor(
    const NLX_Address& device) const {
    for (const NLX_NetworkInterface& i : *this) {
        if (!i.FindAddressFor(device).IsEmpty())
            return &i;
    }
    return nullptr;
}
