// The mode set against the scripted device over loopback UDP, on the test
// clock: a pump moves the clock while the device is silent (response
// time-outs) or the sequence pauses between polls.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/TransportEthernet.h"
#include "comms/peer/PeerProcess.h"
#include "core/Clock.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/KvxTestSupport.h"
#include "kvxprotocol/MessageSequenceKvx.h"
#include "kvxprotocol/peer/ScriptedKvxDevice.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using kvx_test::KvxLink;
using kvx_test::KvxRequest;
using kvx_test::KvxValue;

NLX_Address Udp(const std::wstring& text) {
    NLX_Address address;
    address.Parse(text.c_str());
    address.SetTransport(NLX_TRANSPORT_UDP);
    return address;
}

class ModeSetTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        peer = std::make_unique<kvx_test::ScriptedKvxDevice>(KvxLink::kUdp);
        peer->Store(NLX_KMGID_MODE_UBOOT, KvxValue::Int(0));
        peer->Store(NLX_KMGID_MODE, KvxValue::Int(3));
        peer->Store(NLX_KMGID_UNIQUE_BOOT_ID, KvxValue::Int(700));
        NLX_CameraCommParams* params = camera.GetCommParams();
        params->SetAddress(Udp(L"127.0.0.1:" + std::to_wstring(peer->port)));
        params->SetTransport(&transport);
        params->SetResponseTimeouts(5000, 5000);
        ASSERT_EQ(transport.Start(), NLX_STATUS_OK);
        ASSERT_EQ(transport.WaitUntilStarted(5000), NLX_STATUS_OK);
        m_pump = std::thread([this] { Pump(); });
    }
    void TearDown() override {
        m_pumping = false;
        m_pump.join();
        transport.Shutdown();
        nlx_test::DrainWorker();
    }
    // Moves the clock while nothing but a time-out or a pause can follow.
    void Pump() {
        while (m_pumping) {
            if (NLX_ClockWaiterCount() > 0 && (peer->LastRequestSilent() || LastGetAnswered()))
                clock.Advance(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool LastGetAnswered() {
        const std::vector<KvxRequest> requests = peer->Requests();
        return !requests.empty() && requests.back().type == 0 && requests.back().answered;
    }
    // Runs a mode set to its end; its status.
    NLX_Status Run(uint32_t mode, uint32_t force, std::vector<NLX_Address> search = {},
                   std::function<void()> during = nullptr) {
        const size_t before = host.CompletionCount();
        NLX_Message* sequence = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage2(&camera, NLX_MESSID_KVX_MODE_SET, mode, force, sequence),
                  NLX_STATUS_OK);
        if (!sequence)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        for (const NLX_Address& a : search) sequence->AppendRequestArgObject(new NLX_Address(a));
        host.AddChild(sequence);
        sequence->RunAsync(0);
        if (during)
            during();
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return host.CompletionCount() > before; }, 60000));
        const auto done = host.Completions();
        return done.empty() ? NLX_STATUS_UNEXPECTED_NULL_POINTER : done.back().status;
    }
    // The requests as letters: G for a Get, S for a Set.
    std::string Kinds() {
        std::string out;
        for (const KvxRequest& r : peer->Requests()) out += r.type == 0 ? 'G' : 'S';
        return out;
    }

    NLX_TestClock clock;
    std::unique_ptr<kvx_test::ScriptedKvxDevice> peer;
    NLX_TransportEthernet transport;
    NLX_CameraLearn camera{NLX_PROTOCOL_KVX};
    kvx_test::KvxDevice host;
    std::atomic<bool> m_pumping{true};
    std::thread m_pump;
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
    EXPECT_EQ(peer->Reboots(), 8);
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

}  // namespace
