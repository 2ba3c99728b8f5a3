// The learn options built from the find-devices choices, over the adapters
// of a network namespace of the test's own (the interface list leaves
// loopback out) and a serial link. Nothing is sent: the options are only
// built.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "camera/CameraTypes.h"
#include "comms/IoHandleSocket.h"
#include "comms/NetworkInterface.h"
#include "core/UserTexts.h"
#include "quendrel/panels/LearnOptionsDialog.h"
#include "shell/ModelTestSupport.h"
#include "support/NetworkNamespace.h"

namespace {

constexpr wchar_t kSerialName[] = L"ttyNLXB0";

class LearnOptionsBuilderTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!space.Create())
            GTEST_SKIP() << "no right to make a network namespace";
        ASSERT_TRUE(space.AddDummy("nlxb0", {"10.9.0.1/24"}));
        ASSERT_TRUE(space.AddDummy("nlxb1", {"10.8.0.1/24"}));
    }

    static NLX_LearnChoiceLink AnyAdapter() {
        NLX_LearnChoiceLink entry;
        entry.link.SetAnyAdapter();
        entry.checked = true;
        return entry;
    }
    static NLX_LearnChoiceLink SerialLink() {
        NLX_LearnChoiceLink entry;
        entry.link.SetSerial(kSerialName);
        entry.checked = true;
        return entry;
    }
    static NLX_LearnChoices Choices(std::vector<NLX_LearnChoiceLink> links,
                                    std::initializer_list<int32_t> protocols) {
        NLX_LearnChoices choices;
        choices.links = std::move(links);
        for (int32_t protocol : protocols)
            choices.protocols.push_back({NLX_MessageProtocolText(protocol), protocol, true});
        return choices;
    }
    // Built inside the namespace.
    std::vector<NLX_LearnOption> Build(const NLX_LearnChoices& choices,
                                       NLX_LearnOptions* list = nullptr) {
        NLX_LearnOptions options;
        EXPECT_TRUE(space.RunInside([&] {
            EXPECT_EQ(NLX_BuildLearnOptions(choices, options), NLX_STATUS_OK);
            adapters.clear();
            adapters.Load();
        }));
        std::vector<NLX_LearnOption> out;
        for (int32_t i = 0; i < options.GetCount(); ++i) {
            NLX_LearnOption option;
            options.Get(i, option);
            out.push_back(option);
        }
        if (list != nullptr)
            *list = options;
        return out;
    }
    static std::set<std::wstring> LocalAddresses(const std::vector<NLX_LearnOption>& options) {
        std::set<std::wstring> texts;
        for (const NLX_LearnOption& option : options)
            texts.insert(option.GetLocalInterfaceAddress().GetText());
        return texts;
    }

    nlx_test::ShellLog log;
    nlx_test::NetworkNamespace space{"lob"};
    NLX_NetworkInterfaceList adapters;
};

TEST_F(LearnOptionsBuilderTest, KvxOnAnyAdapterSearchesFromEveryAdapterAddress) {
    const std::vector<NLX_LearnOption> options = Build(Choices({AnyAdapter()}, {0}));
    ASSERT_EQ(options.size(), 2u);
    for (const NLX_LearnOption& option : options) {
        const NLX_Address& target = option.GetLinkAddress();
        EXPECT_EQ(target.GetIpv4(), 0xFFFFFFFFu);
        EXPECT_TRUE(target.IsIpBroadcast());
        EXPECT_FALSE(target.IsBroadcast());
        EXPECT_EQ(target.GetPort(), 53935);
        EXPECT_EQ(target.GetTransport(), NLX_TRANSPORT_UDP);
        EXPECT_EQ(option.GetProtocol(), 0);
        EXPECT_EQ(option.GetLinkName(), NLX_COMM_LINK_ANY_ADAPTER);
        const auto adapter = std::find_if(adapters.begin(), adapters.end(), [&](const auto& a) {
            return a.index == option.GetLocalInterfaceAddress().GetInterfaceIndex();
        });
        ASSERT_NE(adapter, adapters.end());
        EXPECT_EQ(option.GetLocalInterfaceAddress().GetIpv4(),
                  adapter->GetFirstAddress().GetIpv4());
    }
    EXPECT_EQ(LocalAddresses(options), (std::set<std::wstring>{L"10.9.0.1", L"10.8.0.1"}));
}

TEST_F(LearnOptionsBuilderTest, BroadcastGivesOneOptionPerAdapterAndOnlyForTheMakersProtocol) {
    ASSERT_TRUE(space.AddDummy("nlxb2", {"10.7.0.1/24", "10.6.0.1/24"}));
    NLX_LearnChoices choices = Choices({AnyAdapter()}, {0, 3});
    choices.broadcast = true;
    choices.recover = true;
    NLX_LearnOptions list;
    const std::vector<NLX_LearnOption> options = Build(choices, &list);
    // KVX: one per adapter; Pelco D (no broadcast option): one per address.
    ASSERT_EQ(options.size(), 3u + 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(options[i].GetProtocol(), 0);
        EXPECT_TRUE(options[i].GetLinkAddress().IsBroadcast());
        EXPECT_TRUE(options[i].IsRecover());
    }
    EXPECT_EQ(LocalAddresses({options.begin(), options.begin() + 3}),
              (std::set<std::wstring>{L"10.9.0.1", L"10.8.0.1", L"10.7.0.1"}));
    for (size_t i = 3; i < options.size(); ++i) {
        EXPECT_EQ(options[i].GetProtocol(), 3);
        EXPECT_FALSE(options[i].GetLinkAddress().IsBroadcast());
        EXPECT_EQ(options[i].GetLinkAddress().GetDeviceAddress(), 255);
    }
    EXPECT_TRUE(list.GetUseBroadcast());
    EXPECT_TRUE(list.GetStopWhenFound());
}

TEST_F(LearnOptionsBuilderTest, SerialProtocolsGetTheirSearchDeviceAddress) {
    struct Case {
        int32_t protocol;
        int32_t deviceAddress;
    };
    const Case cases[] = {{3, 255}, {19, 136}, {14, 1}, {17, 1}, {11, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        const std::vector<NLX_LearnOption> options = Build(Choices({SerialLink()}, {c.protocol}));
        ASSERT_EQ(options.size(), 1u);
        const NLX_Address& target = options[0].GetLinkAddress();
        EXPECT_EQ(target.GetType(), NLX_ADDRESS_SERIAL);
        EXPECT_EQ(target.GetPortName(), kSerialName);
        EXPECT_EQ(target.GetTransport(), NLX_TRANSPORT_SERIAL);
        EXPECT_EQ(target.GetDeviceAddress(), c.deviceAddress);
        EXPECT_EQ(options[0].GetLinkName(), kSerialName);
    }
    // The maker's serial-only protocol has no search device address of its own.
    const std::vector<NLX_LearnOption> can = Build(Choices({SerialLink()}, {18}));
    ASSERT_EQ(can.size(), 1u);
    EXPECT_EQ(can[0].GetProtocol(), 18);
}

TEST_F(LearnOptionsBuilderTest, PairsThatCannotGoTogetherAreSkippedAndUnhandledProtocolsLogged) {
    log.ExpectErrors();
    // A network-only protocol on the serial link, a serial-only one on the
    // network link, and two the builder does not handle.
    const std::vector<NLX_LearnOption> options =
        Build(Choices({AnyAdapter(), SerialLink()}, {12, 1, 13, 20}));
    ASSERT_EQ(options.size(), 2u + 1u);
    EXPECT_EQ(options[0].GetProtocol(), 12);
    EXPECT_EQ(options[1].GetProtocol(), 12);
    EXPECT_EQ(options[2].GetProtocol(), 1);
    EXPECT_EQ(options[2].GetLinkAddress().GetType(), NLX_ADDRESS_SERIAL);
    EXPECT_EQ(log.Count(L"LearnDlg - Unhandled protocol 13"), 2u);
    EXPECT_EQ(log.Count(L"LearnDlg - Unhandled protocol 20"), 2u);
    EXPECT_TRUE(Build(Choices({AnyAdapter()}, {13})).empty());
    // Unchecked links and protocols give nothing.
    NLX_LearnChoices unchecked = Choices({AnyAdapter()}, {0});
    unchecked.links[0].checked = false;
    EXPECT_TRUE(Build(unchecked).empty());
}

TEST_F(LearnOptionsBuilderTest, ASearchAddressWithRecoverUsesOnlyTheAdapterOfItsSubnet) {
    NLX_LearnChoices choices = Choices({AnyAdapter()}, {0});
    choices.advanced = true;
    choices.recover = true;
    choices.messageTimeout = 1500;
    choices.maxMessageCount = 7;
    choices.randomDelay = 900;
    ASSERT_EQ(choices.searchAddress.ParseQuiet(L"10.9.0.5:6000"), NLX_STATUS_OK);
    const std::vector<NLX_LearnOption> options = Build(choices);
    ASSERT_EQ(options.size(), 1u);
    const NLX_Address& target = options[0].GetLinkAddress();
    EXPECT_EQ(target.GetText(), L"10.9.0.5:6000");
    EXPECT_FALSE(target.IsIpBroadcast());
    EXPECT_EQ(target.GetReplyDelay(), 900);
    EXPECT_EQ(options[0].GetLocalInterfaceAddress().GetText(), L"10.9.0.1");
    EXPECT_EQ(options[0].GetTimeout(), 1500u);
    EXPECT_EQ(options[0].GetRetryLimit(), 7u);

    // Without recover every adapter searches it, from its own address.
    choices.recover = false;
    EXPECT_EQ(LocalAddresses(Build(choices)), (std::set<std::wstring>{L"10.9.0.1", L"10.8.0.1"}));
    // In no adapter's subnet: the first adapter that has an address.
    choices.recover = true;
    ASSERT_EQ(choices.searchAddress.ParseQuiet(L"10.5.0.5"), NLX_STATUS_OK);
    const std::vector<NLX_LearnOption> outside = Build(choices);
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[0].GetLinkAddress().GetPort(), 53935);
    const auto first = std::find_if(adapters.begin(), adapters.end(),
                                    [](const auto& a) { return !a.addresses.empty(); });
    ASSERT_NE(first, adapters.end());
    EXPECT_EQ(outside[0].GetLocalInterfaceAddress().GetIpv4(), first->GetFirstAddress().GetIpv4());

    // Without the advanced options the address is not used.
    choices.advanced = false;
    const std::vector<NLX_LearnOption> plain = Build(choices);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_TRUE(plain[0].GetLinkAddress().IsIpBroadcast());
    EXPECT_EQ(plain[0].GetTimeout(), 0u);
}

TEST_F(LearnOptionsBuilderTest, AnAdapterLinkSearchesFromThatAdapterOnly) {
    NLX_NetworkInterfaceList loaded;
    ASSERT_TRUE(space.RunInside([&] { loaded.Load(); }));
    const auto second = std::find_if(loaded.begin(), loaded.end(),
                                     [](const auto& a) { return a.description == L"nlxb1"; });
    ASSERT_NE(second, loaded.end());
    NLX_LearnChoiceLink entry;
    entry.link.SetAdapter(*second);
    entry.checked = true;
    const std::vector<NLX_LearnOption> options = Build(Choices({entry}, {3}));
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].GetLocalInterfaceAddress().GetText(), L"10.8.0.1");
    EXPECT_EQ(options[0].GetLocalInterfaceAddress().GetInterfaceIndex(), second->index);
    EXPECT_EQ(options[0].GetLinkName(), second->Describe());
}

TEST(LearnOptionsBuilderNoAdapters, AnyAdapterWithoutAddressesGivesOneOptionWithoutInterface) {
    nlx_test::ShellLog log;
    nlx_test::NetworkNamespace space("loz");
    if (!space.Create())
        GTEST_SKIP() << "no right to make a network namespace";
    NLX_LearnChoices choices;
    NLX_LearnChoiceLink any;
    any.link.SetAnyAdapter();
    any.checked = true;
    choices.links = {any};
    choices.protocols = {{L"KVX", 0, true}};
    NLX_LearnOptions options;
    ASSERT_TRUE(space.RunInside([&] { NLX_BuildLearnOptions(choices, options); }));
    ASSERT_EQ(options.GetCount(), 1);
    NLX_LearnOption option;
    options.Get(0, option);
    EXPECT_TRUE(option.GetLinkAddress().IsIpBroadcast());
    EXPECT_FALSE(option.GetLocalInterfaceAddress().IsSet());
}

}  // namespace
