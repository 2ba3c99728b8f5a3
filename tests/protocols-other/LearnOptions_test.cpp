/*
 * Checks the settings a learn search starts from: which protocol a link accepts, what Set keeps or
 * resets, the ordered list of options, how links match addresses, and which local adapter is
 * chosen. Some tests call Set again on the same option, so what carries over between calls is part
 * of what they check. The adapters are built by hand, which keeps the results independent of the
 * machine's own network.
 */
#include "protocols-other/LearnOptions.h"

#include <gtest/gtest.h>

#include "core/UserTexts.h"
#include "support/LogCapture.h"

namespace {

NLX_Address Address(const wchar_t* text) {
    NLX_Address address;
    // An ASSERT would not compile here, because it returns without a value. Text that does not
    // parse marks the test as failed and the test goes on.
    EXPECT_EQ(address.ParseQuiet(text), NLX_STATUS_OK) << nlx_test::Narrow(text);
    return address;
}

class LearnOptionTest : public nlx_test::LogTest {};

TEST_F(LearnOptionTest, TheLinkProtocolTableRefusesWarnsOrAccepts) {
    const NLX_Address ip = Address(L"192.168.1.20:5000");
    const NLX_Address serial = Address(L"ttyS2");
    struct Case {
        const NLX_Address* link;
        int32_t protocol;
        NLX_Status status;
        std::wstring line;  // the Error line, empty for none
    };
    // There are three outcomes: refused with an error line, accepted with an error line about an
    // unhandled protocol, and accepted silently. The middle group still returns NLX_STATUS_OK.
    const Case cases[] = {
        {&ip, 2, NLX_STATUS_INVALID_PARAMETER,
         L"Invalid link/protocol combination: Ethernet/" + NLX_MessageProtocolText(2)},
        {&ip, 9, NLX_STATUS_INVALID_PARAMETER, L"Invalid link/protocol combination: Ethernet/"},
        {&ip, -1, NLX_STATUS_OK, L"LearnOpt - Unhandled ethernet protocol -1"},
        {&ip, 13, NLX_STATUS_OK, L"LearnOpt - Unhandled ethernet protocol 13"},
        {&ip, 20, NLX_STATUS_OK, L"LearnOpt - Unhandled ethernet protocol 20"},
        {&ip, 0, NLX_STATUS_OK, L""},
        {&ip, 19, NLX_STATUS_OK, L""},
        {&serial, 12, NLX_STATUS_INVALID_PARAMETER,
         L"Invalid link/protocol combination: " + serial.GetText() + L"/ONVIF"},
        {&serial, 0, NLX_STATUS_INVALID_PARAMETER, L"Invalid link/protocol combination: "},
        {&serial, 22, NLX_STATUS_OK, L"LearnOpt - Unhandled serial protocol 22"},
        {&serial, 3, NLX_STATUS_OK, L""},
        {&serial, 1, NLX_STATUS_OK, L""},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        // Emptied for each case, so the count of one error below belongs to this case alone.
        log.Clear();
        NLX_LearnOption option;
        EXPECT_EQ(option.Set(*c.link, c.protocol, L"link", false, false, false), c.status)
            << c.protocol;
        const auto errors = log.EntriesOfType(NLX_LOG_ERROR);
        if (c.line.empty()) {
            EXPECT_TRUE(errors.empty()) << c.protocol;
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.protocol;
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. A row may therefore give a shortened line, such as the one ending in
            // "Ethernet/" for protocol 9.
            EXPECT_EQ(errors[0].text.rfind(c.line, 0), 0u) << nlx_test::Narrow(errors[0].text);
        }
        // A refused Set leaves the protocol of a new option at -1. The accepted row for -1 reads
        // the same, so only the status tells these apart.
        EXPECT_EQ(option.GetProtocol(), c.status == NLX_STATUS_OK ? c.protocol : -1);
    }
    NLX_LearnOption unset;
    // Protocol 3 was accepted on a serial link above, so here it is the unset address that is
    // refused.
    EXPECT_EQ(unset.Set(NLX_Address(), 3, L"", false, false, false), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(LearnOptionTest, SetKeepsTheDialogValuesAndClearsTheTimeout) {
    NLX_LearnOption option;
    // Of the values set before Set, this one comes back as 0, while the timeout override, the
    // retry limit and the local address survive.
    option.SetTimeout(1500);
    option.SetResponseTimeoutOverride(800);
    option.SetRetryLimit(7);
    const NLX_Address local = Address(L"10.0.0.7");
    option.SetLocalInterfaceAddress(local);
    NLX_Address link = Address(L"192.168.1.20");
    // A reply delay of 0 is replaced by the learn default; the 2000 used further down is kept as
    // given.
    link.SetReplyDelay(0);
    ASSERT_EQ(option.Set(link, 0, L"eth0", true, true, false), NLX_STATUS_OK);
    EXPECT_EQ(option.GetLinkAddress().GetReplyDelay(), NLX_LEARN_REPLY_DELAY_DEFAULT);
    EXPECT_EQ(option.GetTimeout(), 0u);
    EXPECT_EQ(option.GetResponseTimeoutOverride(), 800u);
    EXPECT_EQ(option.GetRetryLimit(), 7u);
    EXPECT_EQ(option.GetLocalInterfaceAddress(), local);
    EXPECT_TRUE(option.IsConnect());
    EXPECT_TRUE(option.IsRecover());

    link.SetReplyDelay(2000);
    ASSERT_EQ(option.Set(link, 0, L"eth0", false, false, false), NLX_STATUS_OK);
    EXPECT_EQ(option.GetLinkAddress().GetReplyDelay(), 2000);
    EXPECT_FALSE(option.IsConnect());

    NLX_MacAddress mac;
    ASSERT_EQ(mac.Parse(L"00-1A-2B-3C-4D-5E"), NLX_STATUS_OK);
    EXPECT_FALSE(option.IsMacIgnored(mac));
    option.AddIgnoredMac(mac);
    // Added twice on purpose: the count below must stay at 1.
    option.AddIgnoredMac(mac);
    EXPECT_TRUE(option.IsMacIgnored(mac));
    EXPECT_EQ(option.GetLinkAddress().GetIgnoredMacCount(), 1u);

    NLX_LearnOption serial;
    // COM names count from 1 and ttyS names from 0, so COM3 is described as ttyS2.
    ASSERT_EQ(serial.Set(Address(L"COM3"), 3, L"COM3", false, false, false), NLX_STATUS_OK);
    EXPECT_EQ(serial.Describe(), L"ttyS2 (" + NLX_MessageProtocolText(3) + L")");
}

TEST_F(LearnOptionTest, TheListKeepsOrderAndRefusesBadIndexes) {
    NLX_LearnOptions options;
    for (int32_t protocol : {3, 6, 11}) {
        NLX_LearnOption option;
        ASSERT_EQ(option.Set(Address(L"ttyS0"), protocol, L"ttyS0", false, false, false),
                  NLX_STATUS_OK);
        options.Add(option);
    }
    // Both calls change the options already in the list, so they come after the loop that adds
    // them.
    options.SetReplyDelayAll(900);
    options.SetRetryLimitAll(2);
    NLX_LearnOption out;
    log.ExpectErrors();
    EXPECT_EQ(options.Get(-1, out), NLX_STATUS_INVALID_PARAMETER);
    // With three options the valid indexes are 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(options.Get(3, out), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(options.RemoveAt(3), NLX_STATUS_INVALID_PARAMETER);
    // Removing the first option moves the others down: protocol 6 goes from index 1 to 0, and 11
    // from 2 to 1.
    ASSERT_EQ(options.RemoveAt(0), NLX_STATUS_OK);
    ASSERT_EQ(options.GetCount(), 2);
    ASSERT_EQ(options.Get(0, out), NLX_STATUS_OK);
    EXPECT_EQ(out.GetProtocol(), 6);
    EXPECT_EQ(out.GetLinkAddress().GetReplyDelay(), 900);
    EXPECT_EQ(out.GetRetryLimit(), 2u);
    ASSERT_EQ(options.Get(1, out), NLX_STATUS_OK);
    EXPECT_EQ(out.GetProtocol(), 11);
}

TEST(CommLinkTest, KindsCompareAndMatchAddresses) {
    NLX_NetworkInterface adapter;
    adapter.index = 4;
    adapter.description = L"eth1";
    NLX_CommLink any, eth, serial;
    any.SetAnyAdapter();
    eth.SetAdapter(adapter);
    serial.SetSerial(L"ttyUSB0 (USB serial)");
    EXPECT_TRUE(any.IsAnyAdapter());
    EXPECT_FALSE(eth.IsAnyAdapter());
    EXPECT_TRUE(eth.IsAdapter(adapter));
    EXPECT_TRUE(serial.IsSerial());
    EXPECT_FALSE(eth == serial);
    // A separate object with the same adapter must compare equal, so equality goes by content and
    // not by identity.
    NLX_CommLink same;
    same.SetAdapter(adapter);
    EXPECT_TRUE(eth == same);

    NLX_Address ip;
    ip.ParseQuiet(L"10.1.1.1");
    ip.SetInterfaceIndex(4);
    EXPECT_TRUE(eth.Matches(ip));
    EXPECT_FALSE(serial.Matches(ip));
    NLX_Address port;
    port.ParseQuiet(L"ttyUSB0");
    // The link's text carries a description after the port name, while the address holds just
    // ttyUSB0, so the match must ignore the description.
    EXPECT_TRUE(serial.Matches(port));
    port.ParseQuiet(L"ttyUSB1");
    EXPECT_FALSE(serial.Matches(port));
}

// Two adapters; the link address decides which one the search sends from.
TEST(LearnOptionResolveTest, TheAdapterWhoseSubnetHoldsTheLinkIsPicked) {
    NLX_NetworkInterfaceList adapters;
    NLX_NetworkInterface a, b;
    a.index = 2;
    a.name = L"Ethernet Port 1";
    a.description = L"nlx0";
    a.addresses.emplace_back(0xC0A80105u, 0xFFFFFF00u, false);  // 192.168.1.5/24
    b.index = 3;
    b.name = L"Ethernet Port 2";
    b.description = L"nlx1";
    b.addresses.emplace_back(0x0A000007u, 0xFF000000u, false);  // 10.0.0.7/8
    b.addresses.emplace_back(0x0A010107u, 0xFFFF0000u, false);  // 10.1.1.7/16
    adapters.push_back(a);
    adapters.push_back(b);

    NLX_LearnOption option;
    NLX_Address link;
    link.ParseQuiet(L"10.1.2.3");
    ASSERT_EQ(option.Set(link, 0, L"", false, false, false), NLX_STATUS_OK);
    ASSERT_EQ(option.ResolveLocalInterface(NLX_COMM_LINK_ANY_ADAPTER, adapters), NLX_STATUS_OK);
    EXPECT_EQ(option.GetLocalInterfaceAddress().GetText(), L"10.1.1.7");

    ASSERT_EQ(option.ResolveLocalInterface(L"nlx0", adapters), NLX_STATUS_OK);
    EXPECT_EQ(option.GetLocalInterfaceAddress().GetText(), L"192.168.1.5");
    EXPECT_EQ(option.GetLocalInterfaceAddress().GetInterfaceIndex(), 2);

    // No subnet holds the link: the any-adapter link keeps the old address.
    link.ParseQuiet(L"172.16.0.9");
    ASSERT_EQ(option.Set(link, 0, L"", false, false, false), NLX_STATUS_OK);
    ASSERT_EQ(option.ResolveLocalInterface(NLX_COMM_LINK_ANY_ADAPTER, adapters), NLX_STATUS_OK);
    EXPECT_EQ(option.GetLocalInterfaceAddress().GetText(), L"192.168.1.5");

    NLX_LearnOption serial;
    // Given an address first, so the last check shows that resolving a serial link clears it.
    serial.SetLocalInterfaceAddress(option.GetLocalInterfaceAddress());
    NLX_Address port;
    port.ParseQuiet(L"ttyS0");
    ASSERT_EQ(serial.Set(port, 3, L"ttyS0", false, false, false), NLX_STATUS_OK);
    ASSERT_EQ(serial.ResolveLocalInterface(L"ttyS0", adapters), NLX_STATUS_OK);
    EXPECT_FALSE(serial.GetLocalInterfaceAddress().IsSet());
}

}  // namespace
