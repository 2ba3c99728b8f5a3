// The mode set against the scripted device over loopback UDP, on the test
// clock, with the clock pump for the silences and the pauses between polls.

#include <gtest/gtest.h>

#include "comms/MessageIds.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageSequenceKvx.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"
#include "support/NetworkNamespace.h"
#include "support/PeerTools.h"

namespace {

using kvx_test::KvxLink;
using kvx_test::KvxRequest;
using kvx_test::KvxValue;
using kvx_test::Udp;

class ModeSetTest : public kvx_test::SequenceTest {
  protected:
    void SetUp() override {
        SequenceTest::SetUp();
        StoreRunningApplication();
        StartPump();
    }
    NLX_Status Run(uint32_t mode, uint32_t force, std::vector<NLX_Address> search = {},
                   std::function<void()> during = nullptr) {
        return SequenceTest::Run(NLX_MESSID_KVX_MODE_SET, {NLX_Variant(mode), NLX_Variant(force)},
                                 std::move(search), std::move(during));
    }
};

TEST_F(ModeSetTest, ADeviceInTheModeGetsOneGetUnlessForced) {
    EXPECT_EQ(Run(3, 0), NLX_STATUS_OK);
    EXPECT_EQ(Kinds(), "G");
    EXPECT_EQ(peer->Requests()[0].ids, (std::vector<uint32_t>{3, 2, 4}));
    EXPECT_TRUE(log.Contains(L"Kvx Mode Set step 401. --- Success"));
    EXPECT_EQ(peer->Reboots(), 0);

    log.Clear();
    camera.SetDeviceMode(1);
    EXPECT_EQ(Run(3, 1), NLX_STATUS_OK);
    // Both reboot Sets, then the poll that sees the new boot ID.
    EXPECT_EQ(Kinds(), "GGSSG");
    const std::vector<KvxRequest> requests = peer->Requests();
    EXPECT_EQ(requests[2].ids, (std::vector<uint32_t>{2, 10, 9}));
    EXPECT_EQ(requests[2].values[1], KvxValue::Int(3000));
    EXPECT_EQ(requests[3].values[1], KvxValue::Int(1));
    EXPECT_EQ(requests[4].ids, (std::vector<uint32_t>{2, 4}));
    EXPECT_EQ(camera.GetDeviceMode(), 0);
    EXPECT_TRUE(log.Contains(L"Kvx Mode Set step 401. --- Success"));
}

TEST_F(ModeSetTest, TheBootLoaderPathReturnsToTheApplicationWithALongDelay) {
    EXPECT_EQ(Run(1, 0), NLX_STATUS_OK);
    EXPECT_EQ(Kinds(), "GSSGS");
    const std::vector<KvxRequest> requests = peer->Requests();
    EXPECT_EQ(requests[3].ids, (std::vector<uint32_t>{3, 2, 4}));
    EXPECT_EQ(requests[4].values,
              (std::vector<KvxValue>{KvxValue::Int(3), KvxValue::Int(300000), KvxValue::Int(1)}));
    EXPECT_EQ(camera.GetDeviceMode(), 1);
}

TEST_F(ModeSetTest, ABootIdThatNeverChangesRebootsThreeTimesMoreThenFails) {
    peer->ScriptReboot(0, true, false);
    log.ExpectErrors();
    EXPECT_EQ(Run(3, 1), NLX_STATUS_OPERATION_FAILED);
    // Six old answers bring each extra reboot; after the third the polls go
    // on until the window ends.
    const std::string kinds = Kinds();
    EXPECT_EQ(kinds.substr(0, 3 + 3 * 8),
              "GSS" + std::string("GGGGGGSS") + "GGGGGGSS" + "GGGGGGSS");
    EXPECT_EQ(kinds.find('S', 3 + 3 * 8), std::string::npos);
    EXPECT_EQ(peer->Reboots(), 4);  // the second Set of each pair reboots at once
    for (const wchar_t* line :
         {L"rebooting again 1.", L"rebooting again 2.", L"rebooting again 3."})
        EXPECT_TRUE(
            log.Contains(std::wstring(L"KvxModeSet - Unique boot ID has not changed; ") + line));
    EXPECT_FALSE(log.Contains(L"rebooting again 4."));
}

TEST_F(ModeSetTest, ADeviceBackAtTheSecondSearchAddressIsAdopted) {
    peer->ScriptReboot(0, false, true);
    log.ExpectErrors();  // the polls at the old address time out
    const NLX_Address second = Udp(L"127.0.0.2:" + std::to_wstring(peer->secondPort));
    EXPECT_EQ(Run(3, 1, {second}), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetCommParams()->GetAddress().GetText(), second.GetText());
    EXPECT_TRUE(log.Contains(L"KvxModeSet - Found camera via normal message at address '" +
                             second.GetText() + L"'"));
    EXPECT_TRUE(peer->Requests().back().atSecondAddress);
}

TEST_F(ModeSetTest, ACancelDuringAWaitEndsWith107) {
    peer->ScriptReboot(0xFFFFFFFFu, false, false);  // never back
    log.ExpectErrors();
    const NLX_Status status = Run(3, 1, {}, [&] {
        ASSERT_TRUE(
            nlx_test::WaitUntil([&] { return log.Contains(L"Kvx Mode Set step 302"); }, 60000));
        host.Cancel();
    });
    EXPECT_EQ(status, NLX_STATUS_ABORT);
}

TEST_F(ModeSetTest, TheFactoryRefusesIdentifiersWithoutAClass) {
    log.ExpectErrors();
    for (int32_t id : {0x2006, 9999}) {
        NLX_Message* out = nullptr;
        EXPECT_EQ(NLX_CreateMessageSequenceKvx(id, out), NLX_STATUS_INVALID_PARAMETER) << id;
        EXPECT_EQ(out, nullptr);
    }
    NLX_Message* out = nullptr;
    ASSERT_EQ(NLX_CreateMessage(&host, NLX_PROTOCOL_KVX, NLX_MESSID_KVX_MODE_SET, out),
              NLX_STATUS_OK);
    EXPECT_NE(out, nullptr);
    out->Release();
}

// Inside a namespace of the test's own: the device sits at 192.168.77.2 and
// after its reboot answers only broadcasts and frames with a MAC filter.
class ModeSetBroadcastTest : public kvx_test::SequenceTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("ip", "iproute2");
        if (!m_space.Create())
            GTEST_SKIP() << "network namespaces cannot be made here (root and iproute2 are needed)";
        ASSERT_TRUE(m_space.AddDummy("nlx0", {"192.168.77.1/24", "192.168.77.2/24"}));
        // IP broadcasts go to 255.255.255.255, which needs a route.
        ASSERT_EQ(m_space.Ip({"route", "add", "default", "dev", "nlx0"}), 0);
        bool started = false;
        ASSERT_TRUE(m_space.RunInside([&] {
            peer = std::make_unique<kvx_test::ScriptedKvxDevice>("192.168.77.2");
            started = StartLink(At(L"192.168.77.2"));
        }));
        ASSERT_TRUE(started);
        peer->Store(NLX_KMGID_MODE, KvxValue::Int(3));
        peer->Store(NLX_KMGID_UNIQUE_BOOT_ID, KvxValue::Int(5));
        peer->AnswerOnlyBroadcastsAfterReboot();
        StartPump();
        log.ExpectErrors();  // the polls at the unicast address time out
    }
    void TearDown() override {
        if (peer)
            SequenceTest::TearDown();
    }
    std::wstring At(const std::wstring& ip) { return ip + L":" + std::to_wstring(peer->port); }
    NLX_Status RunWithBroadcastEntry() {
        NLX_Address broadcast = Udp(At(L"192.168.77.255"));
        broadcast.SetBroadcast(true);
        broadcast.SetIpBroadcast(true);
        return Run(NLX_MESSID_KVX_MODE_SET, {NLX_Variant(3u), NLX_Variant(1u)}, {broadcast});
    }

    nlx_test::NetworkNamespace m_space{"kvx"};
};

TEST_F(ModeSetBroadcastTest, TheHelloGoesToTheAnsweringAddressWithTheMacFilter) {
    NLX_MacAddress mac;
    ASSERT_EQ(mac.Parse(L"02-00-00-00-00-2A"), NLX_STATUS_OK);
    camera.SetMacAddress(mac);
    EXPECT_EQ(RunWithBroadcastEntry(), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"KvxModeSet - Found camera via broadcast message"));
    const std::vector<KvxRequest> requests = peer->Requests();
    ASSERT_FALSE(requests.empty());
    const KvxRequest& hello = requests.back();
    EXPECT_EQ(hello.ids, std::vector<uint32_t>{NLX_KMGID_MODEL});
    EXPECT_TRUE(hello.macFilter);
    EXPECT_FALSE(hello.broadcast);
    EXPECT_TRUE(log.Contains(L"KvxModeSet - Sending non-broadcast hello to address '" +
                             At(L"192.168.77.2")));
    const NLX_Address adopted = camera.GetCommParams()->GetAddress();
    EXPECT_EQ(adopted.GetText(), At(L"192.168.77.2"));
    EXPECT_FALSE(adopted.IsIpBroadcast());
    // The address keeps the hello's filter, so that the device, which now
    // answers only frames that name it, answers the next request too.
    NLX_MacAddress filter;
    adopted.GetMacFilter(filter);
    EXPECT_EQ(filter.ToString(), mac.ToString());
    EXPECT_EQ(Run(NLX_MESSID_KVX_PROPERTY_LIST_GET, {NLX_Variant(uint32_t{NLX_KMGID_MODEL})}),
              NLX_STATUS_OK);
}

TEST_F(ModeSetBroadcastTest, ABroadcastEntryWithoutAMacFilterIsNeverAdopted) {
    // No MAC known: the hello carries no filter and goes unanswered.
    EXPECT_EQ(RunWithBroadcastEntry(), NLX_STATUS_TIME_OUT);
    EXPECT_TRUE(
        log.Contains(L"KvxModeSet - Could not find camera via non-broadcast message; "
                     L"leaving broadcasts enabled"));
    EXPECT_EQ(camera.GetCommParams()->GetAddress().GetText(), At(L"192.168.77.2"));
}

}  // namespace
