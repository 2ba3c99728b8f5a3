#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <sstream>

#include "core/Address.h"
#include "support/LogCapture.h"

namespace {

using AddressTest = nlx_test::LogTest;

NLX_Address Ip(const wchar_t* text) {
    NLX_Address a;
    EXPECT_EQ(a.ParseQuiet(text), NLX_STATUS_OK) << text;
    return a;
}

TEST_F(AddressTest, NetworkTextsParseAndPrint) {
    struct Case {
        const wchar_t* text;
        const wchar_t* printed;
        int32_t port;
        int32_t device;
    } cases[] = {
        {L"  192.168.1.20\t ", L"192.168.1.20", 0, 1},
        {L"192.168.1.20:4000;7", L"192.168.1.20:4000;7", 4000, 7},
        {L"1.2.3.4;16383", L"1.2.3.4;16383", 0, 16383},
        {L"10.1.2.3:65535", L"10.1.2.3:65535", 65535, 1},
        {L"0.0.0.0", L"0.0.0.0", 0, 1},
    };
    for (const Case& c : cases) {
        NLX_Address a;
        ASSERT_EQ(a.ParseText(c.text, false), NLX_STATUS_OK) << c.text;
        EXPECT_EQ(a.GetType(), NLX_ADDRESS_IPV4);
        EXPECT_EQ(a.GetPort(), c.port);
        EXPECT_EQ(a.GetDeviceAddress(), c.device);
        EXPECT_EQ(ntohs(a.GetSocketAddress().sin_port), c.port);
        EXPECT_EQ(a.GetSocketAddress().sin_family, AF_INET);
        ASSERT_EQ(a.UpdateText(), NLX_STATUS_OK);
        EXPECT_EQ(a.GetText(), c.printed);
        EXPECT_EQ(a.GetNarrowText(), std::string(a.GetText().begin(), a.GetText().end()));
    }
    EXPECT_EQ(Ip(L"192.168.1.20").GetIpv4(), 0xC0A80114u);
}

TEST_F(AddressTest, BadNetworkTextsAreRefused) {
    const wchar_t* texts[] = {
        L"",
        L"   ",
        L"192.168.1.256",
        L"1.2.3",
        L"1.2.3.4.5",
        L"1.2.3.4:70000",
        L"1.2.3.4;16384",
        L"192.168.1.20;7:4000",
        L"1.2.3.4:",
        L"1.2.3.4:80;",
        L".1.2.3.4",
        L"1..2.3",
        L"1.2.3.4:80;5;6",
        L"1.2.3.4 x",
        L"com3",
        L"1.2.3.4:4294967376",
        L"4294967297.0.0.1",
        L"1.2.3.4;4294983679",
        L"1.2.3.-4",
        L"1.2.3.4/24",
    };
    for (const wchar_t* text : texts) {
        NLX_Address a;
        EXPECT_EQ(a.ParseQuiet(text), NLX_STATUS_INVALID_PARAMETER) << text;
        EXPECT_EQ(a.GetType(), NLX_ADDRESS_UNSET) << text;
        EXPECT_FALSE(a.IsSet()) << text;
    }
    EXPECT_TRUE(log.Entries().empty()) << "quiet parsing traces nothing";

    log.ExpectErrors();
    NLX_Address a;
    EXPECT_EQ(a.Parse(L"1.2.3"), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(a.GetText(), L"1.2.3") << "the text keeps what the user typed";
    EXPECT_FALSE(log.EntriesOfType(NLX_LOG_ABORT).empty());
    EXPECT_EQ(a.Parse(nullptr), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(AddressTest, SerialNames) {
    struct Case {
        const wchar_t* text;
        const wchar_t* path;
        const wchar_t* port;
    } cases[] = {
        {L"COM3", L"/dev/ttyS2", L"ttyS2"},
        {L"\\\\.\\COM12", L"/dev/ttyS11", L"ttyS11"},
        {L" ttyUSB0 ", L"/dev/ttyUSB0", L"ttyUSB0"},
        {L"/dev/ttyACM1", L"/dev/ttyACM1", L"ttyACM1"},
    };
    for (const Case& c : cases) {
        NLX_Address a;
        ASSERT_EQ(a.ParseQuiet(c.text), NLX_STATUS_OK) << c.text;
        EXPECT_EQ(a.GetType(), NLX_ADDRESS_SERIAL);
        EXPECT_EQ(a.GetText(), c.path);
        EXPECT_EQ(a.GetPortName(), c.port);
        EXPECT_TRUE(a.IsSet());
        EXPECT_FALSE(a.IsBindable());
    }
    EXPECT_TRUE(Ip(L"COM3").Equals(Ip(L"/dev/ttyS2"))) << "a stored Windows name is the same port";
    for (const wchar_t* bad :
         {L"COM0", L"COMx", L"COM", L"/dev/../etc/passwd", L"tty/../x", L"/dev/sda"}) {
        NLX_Address a;
        EXPECT_EQ(a.ParseQuiet(bad), NLX_STATUS_INVALID_PARAMETER) << bad;
        EXPECT_NE(a.GetType(), NLX_ADDRESS_SERIAL) << bad;
    }
    log.ExpectErrors();
    NLX_Address a;
    EXPECT_EQ(a.UpdateText(), NLX_STATUS_INVALID_CALL) << "only network texts are rebuilt";
}

TEST_F(AddressTest, SettersRebuildTheText) {
    NLX_Address a = Ip(L"10.0.0.1:80;5");
    EXPECT_EQ(a.SetDeviceAddress(1), NLX_STATUS_OK);
    EXPECT_EQ(a.GetText(), L"10.0.0.1:80");
    a.SetPort(0);
    EXPECT_EQ(a.GetText(), L"10.0.0.1");
    EXPECT_EQ(a.GetSocketAddress().sin_port, 0);
    a.SetDeviceAddress(9);
    EXPECT_EQ(a.GetText(), L"10.0.0.1;9");

    NLX_Address b;
    EXPECT_EQ(b.SetIpv4(0x0A010203), NLX_STATUS_OK);
    b.SetPort(4000);
    EXPECT_EQ(b.GetText(), L"10.1.2.3:4000");
    EXPECT_TRUE(b.IsSet());
}

TEST_F(AddressTest, TheNetworkTextHoldsEveryDigitOfItsParts) {
    struct Case {
        uint32_t ip;
        int32_t port;
        int32_t deviceAddress;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0x00000001, 0, 0, L"0.0.0.1"},
        {0xFFFFFFFF, 65535, 0, L"255.255.255.255:65535"},
        {0x0A00640B, 1, 2, L"10.0.100.11:1;2"},
        {0x7F000001, 8080, 2147483647, L"127.0.0.1:8080;2147483647"},
        {0xC0A80109, -1, -2147483647 - 1, L"192.168.1.9:-1;-2147483648"},
    };
    for (const Case& c : cases) {
        NLX_Address a;
        a.SetPort(c.port);
        a.SetDeviceAddress(c.deviceAddress);
        ASSERT_EQ(a.SetIpv4(c.ip), NLX_STATUS_OK);
        EXPECT_EQ(a.GetText(), c.text);
        EXPECT_EQ(a.GetNarrowText(), std::string(a.GetText().begin(), a.GetText().end()));
    }
}

TEST_F(AddressTest, FreshAndClearedState) {
    NLX_Address a = Ip(L"1.2.3.4:5");
    a.SetParity(2);
    a.AddIgnoredMac(NLX_MacAddress({1, 2, 3, 4, 5, 6}));
    a.Clear();
    int32_t parity = 0, stop = 9;
    a.GetParity(parity);
    a.GetStopBits(stop);
    EXPECT_EQ(parity, -1);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(a.GetInterfaceIndex(), -1);
    EXPECT_EQ(a.GetTransport(), -1);
    EXPECT_EQ(a.GetIgnoredMacCount(), 0u);
    EXPECT_FALSE(a.IsSet());
    EXPECT_TRUE(a.IsBindable()) << "an unset address binds to any local address";
    EXPECT_TRUE(a.Equals(NLX_Address()));
}

TEST_F(AddressTest, Comparison) {
    EXPECT_TRUE(Ip(L"1.2.3.4:80;5").Equals(Ip(L"1.2.3.4:80;6"))) << "device address takes no part";
    EXPECT_FALSE(Ip(L"1.2.3.4:80").Equals(Ip(L"1.2.3.4:81")));
    EXPECT_FALSE(Ip(L"1.2.3.4").Equals(Ip(L"COM1")));
    NLX_Address t = Ip(L"1.2.3.4");
    t.SetTransport(2);
    EXPECT_NE(t, Ip(L"1.2.3.4"));
    NLX_Address s1 = Ip(L"ttyUSB0"), s2 = Ip(L"ttyUSB0");
    s2.SetBaudRate(9600);
    EXPECT_NE(s1, s2);
    EXPECT_TRUE(s1.IsSameText(s2));

    NLX_Address copy = t;
    EXPECT_EQ(copy, t);
    EXPECT_EQ(copy.GetText(), t.GetText());

    NLX_MacAddress mac({1, 2, 3, 4, 5, 6});
    t.AddIgnoredMac(mac);
    t.AddIgnoredMac(mac);
    EXPECT_EQ(t.GetIgnoredMacCount(), 1u);
}

TEST_F(AddressTest, UnicastAndMulticastRanges) {
    struct Case {
        const wchar_t* text;
        bool unicast;
        bool multicast;
    } cases[] = {
        {L"0.255.255.255", false, false},  {L"1.0.0.0", true, false},
        {L"223.255.255.255", true, false}, {L"224.0.0.251", false, false},
        {L"224.0.1.1", false, true},       {L"239.255.255.250", false, true},
        {L"240.0.0.1", false, false},
    };
    for (const Case& c : cases) {
        NLX_Address a = Ip(c.text);
        EXPECT_EQ(a.IsUnicast(), c.unicast) << c.text;
        EXPECT_EQ(a.IsMulticast(), c.multicast) << c.text;
    }
}

TEST_F(AddressTest, MacAddressText) {
    NLX_MacAddress mac;
    EXPECT_FALSE(mac.IsSet());
    ASSERT_EQ(mac.Parse(L"00-1a-2B-3c-4D-5e"), NLX_STATUS_OK);
    EXPECT_TRUE(mac.IsSet());
    EXPECT_EQ(mac.ToString(), L"00-1A-2B-3C-4D-5E");
    std::string narrow;
    ASSERT_EQ(mac.ToText(narrow), NLX_STATUS_OK);
    EXPECT_EQ(narrow, "00-1A-2B-3C-4D-5E");
    std::wostringstream out;
    mac.WriteText(out);
    EXPECT_EQ(out.str(), L"00-1A-2B-3C-4D-5E");
    EXPECT_EQ(mac.GetBytes()[1], 0x1A);

    log.ExpectErrors();
    for (const wchar_t* bad : {L"0-1a-2b-3c-4d-5e", L"0-1a-2b-3c-4d-5e6", L"00:1a:2b:3c:4d:5e",
                               L"00-1a-2b-3c-4d-5g", L"", L"00-1a-2b-3c-4d-5e-"}) {
        NLX_MacAddress m = mac;
        EXPECT_EQ(m.Parse(bad), NLX_STATUS_INVALID_PARAMETER) << bad;
        EXPECT_EQ(m, mac) << "a refused text leaves the bytes unchanged";
    }
}

TEST_F(AddressTest, ValidateIpv4Settings) {
    struct Case {
        const wchar_t* address;
        const wchar_t* gateway;
        const wchar_t* mask;
        int32_t code;
    } cases[] = {
        {L"192.168.1.10", L"192.168.1.1", L"255.255.255.0", 0},
        {L"192.168.1.255", L"192.168.1.1", L"255.255.255.0", 1},
        {L"192.168.1.0", L"192.168.1.1", L"255.255.255.0", 2},
        {L"127.0.0.1", L"127.0.0.2", L"255.0.0.0", 3},
        {L"192.168.1.1", L"192.168.1.1", L"255.255.255.0", 4},
        {L"224.0.0.1", L"224.0.0.2", L"255.255.255.0", 5},
        {L"192.168.1.10", L"192.168.2.1", L"255.255.255.0", 6},
        {L"192.168.1.10", L"192.168.1.1", L"0.0.0.0", 7},
        {L"192.168.1.10", L"192.168.1.1", L"255.0.255.0", 8},
        {L"192.168.1.10", L"192.168.1.1", L"255.255.255.255", 1},
        {L"10.1.2.3", L"10.1.0.1", L"255.255.0.0", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NLX_ValidateIpv4Settings(Ip(c.address), Ip(c.gateway), Ip(c.mask)), c.code)
            << c.address << " " << c.gateway << " " << c.mask;
    }
}

TEST(TrimWhitespace, BothEndsOrOne) {
    std::wstring w = L" \t a b \r\n";
    NLX_TrimWhitespace(w, false, true);
    EXPECT_EQ(w, L" \t a b");
    NLX_TrimWhitespace(w);
    EXPECT_EQ(w, L"a b");
    std::wstring nbsp = L"\u00A0x";
    NLX_TrimWhitespace(nbsp);
    EXPECT_EQ(nbsp, L"\u00A0x") << "the C locale's space set only";
    std::string n = "  x ";
    NLX_TrimWhitespaceNarrow(n, true, false);
    EXPECT_EQ(n, "x ");
}

}  // namespace
