// The local adapter a learn searches from, inside a network namespace of the
// test's own with two dummy interfaces. Nothing is sent.

#include <gtest/gtest.h>

#include "protocols-other/LearnOptions.h"
#include "support/LogCapture.h"
#include "support/NetworkNamespace.h"
#include "support/PeerTools.h"

namespace {

class LearnNamespaceTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("ip", "iproute2");
        if (!m_space.Create())
            GTEST_SKIP() << "network namespaces cannot be made here (root and iproute2 are needed)";
        ASSERT_TRUE(m_space.AddDummy("nlx0", {"192.168.1.5/24"}));
        ASSERT_TRUE(m_space.AddDummy("nlx1", {"10.0.0.7/8", "10.1.1.7/16"}));
    }
    // The option's local address after resolving inside the namespace.
    std::wstring Resolve(NLX_LearnOption& option, const std::wstring& linkName) {
        NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
        EXPECT_TRUE(m_space.RunInside([&] { status = option.ResolveLocalInterface(linkName); }));
        EXPECT_EQ(status, NLX_STATUS_OK);
        return option.GetLocalInterfaceAddress().GetText();
    }
    nlx_test::NetworkNamespace m_space{"lrn"};
};

TEST_F(LearnNamespaceTest, TheAdapterWhoseSubnetHoldsTheLinkAddressIsPicked) {
    NLX_Address link;
    ASSERT_EQ(link.ParseQuiet(L"10.1.20.30"), NLX_STATUS_OK);
    NLX_LearnOption option;
    ASSERT_EQ(option.Set(link, 0, NLX_COMM_LINK_ANY_ADAPTER, false, false, false), NLX_STATUS_OK);
    EXPECT_EQ(Resolve(option, NLX_COMM_LINK_ANY_ADAPTER), L"10.1.1.7");

    // A named adapter gives its address even when the link is elsewhere.
    EXPECT_EQ(Resolve(option, L"nlx0"), L"192.168.1.5");
    EXPECT_GT(option.GetLocalInterfaceAddress().GetInterfaceIndex(), 0);

    // No subnet holds the link: the any-adapter link keeps the old address.
    ASSERT_EQ(link.ParseQuiet(L"172.16.0.9"), NLX_STATUS_OK);
    ASSERT_EQ(option.Set(link, 0, NLX_COMM_LINK_ANY_ADAPTER, false, false, false), NLX_STATUS_OK);
    EXPECT_EQ(Resolve(option, NLX_COMM_LINK_ANY_ADAPTER), L"192.168.1.5");
}

}  // namespace
