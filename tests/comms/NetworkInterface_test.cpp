#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "comms/NetworkInterface.h"
#include "support/LogCapture.h"

namespace {

using NetworkInterfaceTest = nlx_test::LogTest;

uint32_t HostIp(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

NLX_NetworkInterface Adapter(const wchar_t* description,
                             std::initializer_list<std::pair<const char*, const char*>> addresses) {
    NLX_NetworkInterface i;
    i.description = description;
    for (const auto& [address, mask] : addresses)
        i.addresses.emplace_back(HostIp(address), HostIp(mask), false);
    return i;
}

NLX_Address Device(const wchar_t* text) {
    NLX_Address a;
    EXPECT_EQ(a.ParseQuiet(text), NLX_STATUS_OK);
    return a;
}

TEST_F(NetworkInterfaceTest, AddressRecord) {
    NLX_NetworkInterfaceAddress r(HostIp("192.168.1.5"), HostIp("255.255.255.0"), true);
    EXPECT_EQ(r.addressText, L"192.168.1.5");
    EXPECT_EQ(r.maskText, L"255.255.255.0");
    EXPECT_EQ(r.broadcastText, L"192.168.1.255");
    EXPECT_EQ(ntohl(r.broadcast), HostIp("192.168.1.255"));
    EXPECT_TRUE(r.dhcp);
    EXPECT_EQ(r.ToAddress().GetText(), L"192.168.1.5");
}

TEST_F(NetworkInterfaceTest, BestLocalAddressForADevice) {
    NLX_NetworkInterfaceList list;
    list.push_back(Adapter(L"eth0", {{"192.168.1.5", "255.255.255.0"}, {"10.0.0.7", "255.0.0.0"}}));
    list.push_back(
        Adapter(L"eth1", {{"192.168.1.9", "255.255.255.0"}, {"10.1.0.9", "255.255.0.0"}}));
    list.push_back(Adapter(L"eth2", {{"0.0.0.0", "0.0.0.0"}}));
    struct Case {
        const wchar_t* device;
        const wchar_t* local;  // empty: none
        const wchar_t* adapter;
    } cases[] = {
        {L"192.168.1.20", L"192.168.1.5", L"eth0"},  // two adapters on the subnet: the first listed
        {L"10.1.2.3", L"10.0.0.7", L"eth0"},         // the first adapter that has one
        {L"172.16.0.1", L"", nullptr},
        {L"COM3", L"", nullptr},
        {L"0.0.0.0", L"", nullptr},
    };
    for (const Case& c : cases) {
        NLX_Address device = Device(c.device);
        EXPECT_EQ(list.FindAddressFor(device).addressText, c.local) << c.device;
        const NLX_NetworkInterface* i = list.FindInterfaceFor(device);
        EXPECT_EQ(i ? i->description : std::wstring(L"(none)"), c.adapter ? c.adapter : L"(none)")
            << c.device;
    }
    // Within one adapter the longer mask wins.
    EXPECT_EQ(list[1].FindAddressFor(Device(L"10.1.2.3")).addressText, L"10.1.0.9");
    EXPECT_EQ(list[0].FindAddressFor(Device(L"10.1.2.3")).addressText, L"10.0.0.7");
    EXPECT_EQ(list.CountAddresses(), 5u);
}

TEST_F(NetworkInterfaceTest, EmptyList) {
    NLX_NetworkInterfaceList list;
    EXPECT_EQ(list.CountAddresses(), 0u);
    EXPECT_TRUE(list.FindAddressFor(Device(L"192.168.1.20")).IsEmpty());
    EXPECT_EQ(list.FindInterfaceFor(Device(L"192.168.1.20")), nullptr);
    EXPECT_EQ(list.FindByDescription(L"eth0"), nullptr);
}

TEST_F(NetworkInterfaceTest, DescriptionsFindTheirAdapter) {
    NLX_NetworkInterfaceList list;
    list.push_back(Adapter(L"eth1", {{"192.168.1.5", "255.255.255.0"}, {"10.0.0.7", "255.0.0.0"}}));
    list.push_back(Adapter(L"eth10", {{"172.16.0.2", "255.255.0.0"}}));
    list.push_back(Adapter(L"wlan0", {}));
    EXPECT_EQ(list[0].Describe(), L"eth1 [192.168.1.5, 10.0.0.7]");
    EXPECT_EQ(list[2].Describe(), L"wlan0");
    EXPECT_EQ(list[2].GetFirstAddress().GetIpv4(), 0u);
    EXPECT_EQ(list[1].GetFirstAddress().GetText(), L"172.16.0.2");
    for (const NLX_NetworkInterface& i : list)
        EXPECT_EQ(list.FindByDescription(i.Describe()), &i) << i.Describe();
    EXPECT_EQ(list.FindByDescription(L"eth10 [172.16.0.9]"), &list[1])
        << "the stored addresses may have changed";
    EXPECT_EQ(list.FindByDescription(L"Ethernet (any adapter)"), nullptr);

    list.push_back(Adapter(L"", {}));
    EXPECT_EQ(list.FindByDescription(L"anything"), &list[3])
        << "an empty description occurs in every text";
}

TEST_F(NetworkInterfaceTest, UnknownIndexFailsToRead) {
    log.ExpectErrors();
    NLX_NetworkInterfaceStats stats;
    stats.mtu = 77;
    EXPECT_EQ(NLX_ReadInterfaceStatistics(999999, stats), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(stats.mtu, 77u);
    EXPECT_TRUE(log.Contains(L"Failed to read network interface information for index 999999"));
}

}  // namespace
