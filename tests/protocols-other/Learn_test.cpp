// The learn and the learn of one link over a scripted link: the probe by
// protocol, the baud walk, the wrong-address follow, the collects, the
// hand-over, progress and the end of the search.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <utility>

#include "comms/IoHandleSocket.h"
#include "core/SyncTestUtil.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/LearnTestSupport.h"
#include "protocols-other/MessageSequenceLearnLink.h"
#include "support/CreatorStandIn.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Int;
using nlx_test::LearnAnswer;
using nlx_test::LearnReply;
using nlx_test::LearnScript;
using nlx_test::SentProbe;
using nlx_test::Text;

NLX_Address Address(const wchar_t* text) {
    NLX_Address address;
    // A text that does not parse fails the test but does not stop it; the address is returned as
    // it was left.
    EXPECT_EQ(address.ParseQuiet(text), NLX_STATUS_OK);
    return address;
}

LearnReply TimeOut() {
    LearnReply reply;
    reply.status = NLX_STATUS_TIME_OUT;
    return reply;
}

NLX_Address Udp(const wchar_t* text) {
    NLX_Address address = Address(text);
    address.SetTransport(NLX_TRANSPORT_UDP);
    return address;
}

int32_t Baud(const NLX_Address& a) {
    // The status of GetBaudRate is ignored, so a result of 0 can also mean that no rate was
    // written.
    int32_t rate = 0;
    a.GetBaudRate(rate);
    return rate;
}

std::wstring DeviceName(NLX_Camera& camera) {
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    NLX_LockObject hold(properties->GetLock());
    // The returned string is built before hold is destroyed, so the name is read entirely under
    // the lock.
    return properties->GetDeviceName();
}

// Creator ids that CreateProbe serves during a test, so that the probes of the protocols tested
// here arrive as plain messages the script can answer.
const NLX_MessageCreatorId kProbeSlots[] = {NLX_CREATE_KVX,
                                            NLX_CREATE_SEQUENCE_PELCO_D,
                                            NLX_CREATE_SEQUENCE_COHU,
                                            NLX_CREATE_SEQUENCE_NTCIP,
                                            NLX_CREATE_SEQUENCE_HITACHI_454R,
                                            NLX_CREATE_SEQUENCE_SONY_VISCA,
                                            NLX_CREATE_SEQUENCE_KVX_CAN,
                                            NLX_CREATE_SEQUENCE_ONVIF,
                                            NLX_CREATE_SEQUENCE_KVX_QZA_MODEL_GET};

// SetUp puts the probe creators and the link factory in place, Learn() runs one learn to its end,
// and the tests then compare what the script, the progress callback, the parent and the log
// recorded.
class LearnTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        m_probes.emplace(kProbeSlots, &nlx_test::CreateProbe);
        NLX_Camera::SetTransportFactory(&LearnScript::MakeLink);
    }
    void TearDown() override {
        // The order matters. The worker is drained first so that no learn is still running, and
        // the devices go next because one may own a link whose end raises LinksStopped.
        // Set(nullptr) comes after that and leaves zero counts for the tests that do not call Set
        // themselves.
        nlx_test::DrainWorker();
        parent.Devices().clear();
        NLX_Camera::SetTransportFactory(nullptr);
        LearnScript::Instance().Set(nullptr);
        m_probes.reset();
    }

    NLX_LearnOption Option(const NLX_Address& link, int32_t protocol, bool connect = false,
                           bool recover = false, bool noResponses = false) {
        NLX_LearnOption option;
        // Set takes recover before connect, the reverse of this helper's own parameters.
        EXPECT_EQ(option.Set(link, protocol, link.GetPortName(), recover, connect, noResponses),
                  NLX_STATUS_OK);
        return option;
    }
    // Runs a learn over the options under the parent; its final status.
    NLX_Status Learn(const std::vector<NLX_LearnOption>& list, bool stopWhenFound = false,
                     nlx_test::LearnParent* under = nullptr) {
        // A test that runs several learns passes a fresh parent for each, because WaitDone on a
        // used one returns at once with the old status.
        nlx_test::LearnParent& p = under ? *under : parent;
        NLX_LearnOptions options;
        for (const auto& o : list) options.Add(o);
        options.SetStopWhenFound(stopWhenFound);
        learn = new NLX_MessageSequenceLearn;
        learn->SetOptions(options);
        // Callback and parent are both set before RunAsync, so neither the first progress report
        // nor an early completion can be missed.
        learn->SetCallback(&progress, nullptr, 0, 0, false);
        EXPECT_EQ(p.AddChild(learn), NLX_STATUS_OK);
        EXPECT_EQ(learn->RunAsync(0), NLX_STATUS_OK);
        // If the wait runs out, the test fails here and Status() still gives the initial -1.
        EXPECT_TRUE(p.WaitDone());
        return p.Status();
    }
    std::vector<std::unique_ptr<NLX_Camera>>& Devices() { return parent.Devices(); }

    // Declared before parent, so it is destroyed after it: a learn that parent still has to cancel
    // can go on reporting here.
    nlx_test::LearnProgress progress;
    nlx_test::LearnParent parent;
    // Owned by the parent side: OnChildComplete releases the learn, so do not use this pointer
    // once WaitDone has returned true.
    NLX_MessageSequenceLearn* learn = nullptr;

  private:
    std::optional<nlx_test::CreatorStandIn> m_probes;
};

// ---------------------------------------------------------------- serial links

TEST_F(LearnTest, ASilentCohuLinkWalksItsBaudRatesAndTimesOut) {
    LearnScript::Instance().Set([](const SentProbe&, NLX_Camera&) { return TimeOut(); });
    log.ExpectErrors();
    // The link sets no baud rate, which is what lets the learn try several. With a time out for
    // each probe, the walk runs to its end and the last status becomes the result.
    EXPECT_EQ(Learn({Option(Address(L"ttyS0"), NLX_PROTOCOL_COHU)}), NLX_STATUS_TIME_OUT);
    const auto sent = LearnScript::Instance().Sent();
    // One probe for each rate, from the fastest down: 9600, 4800, 2400.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(Baud(sent[0].destination), 9600);
    EXPECT_EQ(Baud(sent[1].destination), 4800);
    EXPECT_EQ(Baud(sent[2].destination), 2400);
    EXPECT_EQ(sent[0].messageId, NLX_MESSID_MODEL_GET);
    EXPECT_TRUE(log.Contains(L"Learn time out on link 'ttyS0 (" + NLX_MessageProtocolText(6)));
    EXPECT_TRUE(log.Contains(L"Learn found 0 devices total:"));
    EXPECT_TRUE(log.Contains(L"Hint: If you are looking for a device with a misconfigured IP"));
    EXPECT_TRUE(
        log.Contains(L"   \"Use broadcast to find devices with misconfigured IP addresses\""));
    // Compared with LinksMade rather than a fixed number, so the check holds however many links
    // the walk opens.
    EXPECT_EQ(LearnScript::Instance().LinksStopped(), LearnScript::Instance().LinksMade());
}

TEST_F(LearnTest, AFixedBaudRateEndsTheLinkAtTheFirstTimeOut) {
    LearnScript::Instance().Set([](const SentProbe&, NLX_Camera&) { return TimeOut(); });
    log.ExpectErrors();
    NLX_Address link = Address(L"ttyS0");
    // A rate given by the caller turns the walk off: the single probe goes out at 19200 and its
    // time out ends the link.
    link.SetBaudRate(19200);
    EXPECT_EQ(Learn({Option(link, NLX_PROTOCOL_PELCO_D)}), NLX_STATUS_TIME_OUT);
    ASSERT_EQ(LearnScript::Instance().Sent().size(), 1u);
    EXPECT_EQ(Baud(LearnScript::Instance().Sent()[0].destination), 19200);
}

// Pelco D at address 1, answered by the device at 3: probed again there.
TEST_F(LearnTest, AWrongAddressAnswerIsFollowedOnce) {
    // The script plays one device at address 3. A probe to another address gets the wrong-address
    // status with 3 as the sender; a probe to 3 gets model 6.
    LearnScript::Instance().Set([](const SentProbe& sent, NLX_Camera& learnDevice) {
        NLX_Address from = sent.destination;
        if (sent.destination.GetDeviceAddress() != 3) {
            from.SetDeviceAddress(3);
            return LearnReply{NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS, {{from, {}}}};
        }
        // Set directly on the learn's own device instead of being sent as a value. The check on
        // the found device below therefore shows that the learn carries the description over.
        learnDevice.SetModelDescription(L"QZ720P-H.264");
        return LearnReply{NLX_STATUS_OK, {{from, {Int(6)}}}};
    });
    log.ExpectErrors();
    NLX_Address link = Address(L"ttyS0");
    link.SetDeviceAddress(1);
    EXPECT_EQ(Learn({Option(link, NLX_PROTOCOL_PELCO_D)}), NLX_STATUS_OK);
    ASSERT_EQ(Devices().size(), 1u);
    NLX_Camera& device = *Devices()[0];
    // The device must keep the address that answered, 3, and not the 1 the option asked for.
    EXPECT_EQ(device.GetLinkParams()->GetAddress().GetDeviceAddress(), 3);
    EXPECT_EQ(device.GetCameraModel(), 6);
    EXPECT_EQ(device.GetModelDescription(), L"QZ720P-H.264");
    // The answer holds no name, so the device is called by a placeholder followed by its model
    // text.
    EXPECT_EQ(DeviceName(device), L"<Unnamed> " + NLX_CameraModelText(6));
    EXPECT_NE(dynamic_cast<NLX_CameraQuillarbor*>(&device), nullptr);
    // 1, 3, and 3 once more (a new device sends a search back to the probe).
    const auto sent = LearnScript::Instance().Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].destination.GetDeviceAddress(), 3);
}

// Two devices that keep naming each other cannot keep the learn going.
TEST_F(LearnTest, DevicesNamingEachOtherEndTheLinkWith304) {
    LearnScript::Instance().Set([](const SentProbe& sent, NLX_Camera&) {
        NLX_Address from = sent.destination;
        // The sender is always the other one of the pair: a probe to 1 is answered from 3, and a
        // probe to 3 from 1.
        from.SetDeviceAddress(sent.destination.GetDeviceAddress() == 1 ? 3 : 1);
        return LearnReply{NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS, {{from, {}}}};
    });
    log.ExpectErrors();
    NLX_Address link = Address(L"ttyS0");
    link.SetDeviceAddress(1);
    // A fixed rate keeps the baud walk out of the probe count checked below.
    link.SetBaudRate(2400);
    EXPECT_EQ(Learn({Option(link, NLX_PROTOCOL_COHU)}), NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS);
    EXPECT_EQ(LearnScript::Instance().Sent().size(), 3u);  // 1, 3, 1
}

TEST_F(LearnTest, AWrongAddressOnAnotherProtocolEndsTheLink) {
    LearnScript::Instance().Set([](const SentProbe& sent, NLX_Camera&) {
        // No rate is fixed here, yet one probe is expected, so this status leads neither to a
        // follow nor to a try at another rate.
        return LearnReply{NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS, {{sent.destination, {}}}};
    });
    log.ExpectErrors();
    EXPECT_EQ(Learn({Option(Address(L"ttyS0"), NLX_PROTOCOL_KVX_HD_INTERNAL)}),
              NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS);
    EXPECT_EQ(LearnScript::Instance().Sent().size(), 1u);
}

// The block cameras: which class answers which identity.
TEST_F(LearnTest, InternalCameraBlocksBecomeTheirHitachiClass) {
    // A negative model means that no device may be found; an empty line means that the log is not
    // checked for that case.
    struct Case {
        int32_t type, version, model;
        std::wstring line;
    };
    // The same type can end either way depending on the version: 225 with 132 gives model 11,
    // while 225 with 7 is refused and logged in hex as 0xE1 and 0x07. Version 9 of type 128 is
    // logged with two digits, as '09'.
    const Case cases[] = {
        {225, 132, 11, L""},
        {65, 1, 1, L""},
        {128, 5, 2, L""},
        {128, 9, -1, L"LearnLink found KVX Internal Camera with unsupported version '09'"},
        {225, 7, -1, L"LearnLink found invalid KVX Internal Camera model 0xE1  type 0x07"},
        {65, 2, -1, L""},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        // Puts both numbers in one value for the failure message: type 225 with version 132 reads
        // 225132.
        SCOPED_TRACE(c.type * 1000 + c.version);
        // Without this, a line logged by an earlier case could satisfy the check of a later one.
        log.Clear();
        nlx_test::LearnParent local;
        // c is captured by value because the script keeps the responder after this pass of the
        // loop has ended.
        LearnScript::Instance().Set([c](const SentProbe& sent, NLX_Camera&) {
            return LearnReply{NLX_STATUS_OK, {{sent.destination, {Int(c.type), Int(c.version)}}}};
        });
        NLX_Address link = Address(L"ttyS1");
        link.SetBaudRate(9600);
        // The status is OK even for the refused blocks: the probe was answered, and only the
        // device list shows that nothing usable was found.
        EXPECT_EQ(Learn({Option(link, NLX_PROTOCOL_KVX_SD_INTERNAL)}, false, &local),
                  NLX_STATUS_OK);
        auto& devices = local.Devices();
        if (c.model < 0) {
            EXPECT_TRUE(devices.empty());
        } else {
            ASSERT_EQ(devices.size(), 1u);
            EXPECT_EQ(devices[0]->GetCameraModel(), c.model);
            EXPECT_EQ(DeviceName(*devices[0]), L"<Unnamed> " + NLX_CameraModelText(c.model));
        }
        devices.clear();
        if (!c.line.empty()) {
            EXPECT_TRUE(log.Contains(c.line)) << nlx_test::Narrow(c.line);
        }
    }
}

TEST_F(LearnTest, ANoResponsesOptionCreatesAGenericDeviceAndSendsNothing) {
    log.ExpectErrors();
    // The last argument turns responses off. With nothing to wait for, the learn cannot ask for a
    // model and creates the device from the option alone.
    EXPECT_EQ(Learn({Option(Address(L"ttyS0"), NLX_PROTOCOL_PELCO_D, false, false, true)}),
              NLX_STATUS_OK);
    // This test does not call Set, so the empty list relies on the Set(nullptr) in the TearDown of
    // the test before it.
    EXPECT_TRUE(LearnScript::Instance().Sent().empty());
    ASSERT_EQ(Devices().size(), 1u);
    NLX_Camera& device = *Devices()[0];
    EXPECT_EQ(device.GetCameraModel(), 8);
    // The setting has to pass from the option to the device, or later commands would wait for
    // answers.
    EXPECT_FALSE(device.GetLinkParams()->AreResponsesEnabled());
    EXPECT_EQ(DeviceName(device), L"<Unnamed> Generic Device <NonResponsiveDevice>");
    EXPECT_TRUE(log.Contains(L"LearnLink found 1 devices on link 'ttyS0 ("));
}

// Atomic because the loader may run on another thread than the test that reads the count.
std::atomic<int> g_mibLoads{0};

NLX_Status CountMibLoad() {
    ++g_mibLoads;
    return NLX_STATUS_OK;
}

// The object table is loaded before the first probe goes out.
TEST_F(LearnTest, AnNtcipLearnLoadsTheObjectTableThenAsksForTheModel) {
    const NLX_Address serial = Address(L"ttyS0");
    // Runs once over UDP and once over a serial link, since both NTCIP protocols need the table.
    for (const auto& [link, protocol] : {std::pair{Udp(L"127.0.0.1:161"), NLX_PROTOCOL_NTCIP_IP},
                                         std::pair{serial, NLX_PROTOCOL_NTCIP_HDLC}}) {
        g_mibLoads = 0;
        NLX_SetNtcipMibLoader(&CountMibLoad);
        // -1 marks that no probe has been seen yet; it differs from 0, which would mean a probe
        // sent before the table was loaded.
        std::atomic<int> loadsAtFirstProbe{-1};
        LearnScript::Instance().Set([&](const SentProbe&, NLX_Camera&) {
            int unset = -1;
            // The exchange succeeds only while the value is still -1. If one load came before the
            // first probe, 1 is stored, and later probes find 1 instead of -1 and change nothing.
            loadsAtFirstProbe.compare_exchange_strong(unset, g_mibLoads.load());
            return TimeOut();
        });
        log.ExpectErrors();
        // Declared after loadsAtFirstProbe and so destroyed before it: the parent waits for its
        // learn while the counter the responder refers to still exists.
        nlx_test::LearnParent local;
        EXPECT_EQ(Learn({Option(link, protocol)}, false, &local), NLX_STATUS_TIME_OUT) << protocol;
        NLX_SetNtcipMibLoader(nullptr);
        const auto sent = LearnScript::Instance().Sent();
        ASSERT_FALSE(sent.empty()) << protocol;
        EXPECT_EQ(sent[0].messageId, NLX_MESSID_MODEL_GET) << protocol;
        // More than one load is accepted; the test is about the order, not the number.
        EXPECT_GE(loadsAtFirstProbe.load(), 1) << protocol;
    }
}

TEST_F(LearnTest, OnvifSearchIsRefusedAtOnce) {
    log.ExpectErrors();
    NLX_Address link = Address(L"192.168.1.20:80");
    link.SetTransport(NLX_TRANSPORT_TCP);
    // Refused with a failure status, not a time out, and the probe list stays empty, so the caller
    // learns of it without waiting for a device.
    EXPECT_EQ(Learn({Option(link, NLX_PROTOCOL_ONVIF)}), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"WS-Discovery learn is not implemented"));
    EXPECT_TRUE(LearnScript::Instance().Sent().empty());
}

// ---------------------------------------------------------------- maker's protocol

// A version other than the program's own, as the maker's devices send it.
NLX_Version DeviceVersion() {
    NLX_Version version;
    // The difference from a default version is what proves, in the checks on a found device, that
    // the version was read from the answer.
    version.major += 1;
    return version;
}

std::wstring DeviceVersionText() {
    wchar_t text[64] = {};
    DeviceVersion().Format(text, 64, NLX_FORMAT_VERSION_DATE, false);
    return text;
}

LearnAnswer KvxAnswer(int index, int32_t model, int32_t last) {
    NLX_Address from = Udp((L"192.168.1." + std::to_wstring(10 + index) + L":2048").c_str());
    // Six pairs of digits and five dashes make 17 characters, plus the terminator.
    wchar_t mac[18];
    swprintf(mac, 18, L"00-1A-2B-3C-4D-%02X", index);
    return {from,
            {Int(model), Text(L"Device " + std::to_wstring(index)), Text(mac),
             last >= 0 ? Int(last) : Text(DeviceVersionText())}};
}

TEST_F(LearnTest, AMakerSearchProbesAgainUntilFewerThanFourAnswer) {
    // Six devices; each answers unless its MAC is in the probe's ignore list,
    // and at most four answers fit one probe's wait.
    LearnScript::Instance().Set([](const SentProbe& sent, NLX_Camera&) {
        LearnReply reply;
        const auto& ignored = sent.destination.GetIgnoredMacs();
        // On the first probe nothing is ignored, so devices 0 to 3 answer and fill the limit. The
        // second probe ignores those four, so 4 and 5 answer; two are fewer than four, and the
        // search ends.
        for (int i = 0; i < 6 && reply.answers.size() < 4; ++i) {
            // Device 4 reports model 28 and device 5 the unknown model 13; the others report 6.
            LearnAnswer answer = KvxAnswer(i, i == 5 ? 13 : (i == 4 ? 28 : 6), -1);
            std::wstring text;
            answer.values[2].GetUnicodeString(text);
            NLX_MacAddress mac;
            // Parsed back from the answer's own text, so that it can be compared with the entries
            // of the ignore list.
            mac.Parse(text);
            if (std::find(ignored.begin(), ignored.end(), mac) == ignored.end())
                reply.answers.push_back(answer);
        }
        return reply;
    });
    log.ExpectErrors();
    NLX_Address link = Udp(L"192.168.1.255:2048");
    link.SetIpBroadcast(true);
    EXPECT_EQ(Learn({Option(link, NLX_PROTOCOL_KVX)}), NLX_STATUS_OK);
    const auto sent = LearnScript::Instance().Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].messageId, 0x2003);
    EXPECT_EQ(sent[0].args, (std::vector<uint32_t>{1, 16, 114, 102}));
    // The same four as in the script's limit: a full set of answers is the sign that more devices
    // may be waiting.
    EXPECT_EQ(sent[0].responsesExpected, 4);
    EXPECT_EQ(sent[0].destination.GetReplyDelay(), NLX_LEARN_REPLY_DELAY_DEFAULT);
    EXPECT_EQ(sent[0].destination.GetIgnoredMacCount(), 0u);
    // The four MACs learnt from the first probe travel in the address of the second.
    EXPECT_EQ(sent[1].destination.GetIgnoredMacCount(), 4u);
    ASSERT_EQ(Devices().size(), 6u);
    EXPECT_EQ(DeviceName(*Devices()[0]), L"Device 0");
    EXPECT_EQ(Devices()[0]->GetModelDescription(), NLX_CameraModelText(6));
    EXPECT_NE(dynamic_cast<NLX_CameraQuillarborII*>(Devices()[4].get()), nullptr);
    // An unknown model does not lose the device: it is kept as model 8, the one the generic device
    // has, and the log names the number received.
    EXPECT_EQ(Devices()[5]->GetCameraModel(), 8);
    EXPECT_TRUE(log.Contains(L"LearnLink received unknown model '13' for KVX camera on link"));
    EXPECT_TRUE(log.Contains(L"   'Device 3' at address '192.168.1.13:2048' "));
    // Compared field by field with the version the device sent, which went through text on its
    // way.
    const NLX_Version version = Devices()[1]->GetVersion(NLX_MessageDevice::kApplication);
    EXPECT_EQ(version.major, DeviceVersion().major);
    EXPECT_EQ(version.minor, DeviceVersion().minor);
    EXPECT_EQ(version.build, DeviceVersion().build);
}

TEST_F(LearnTest, ConnectModeHandsTheTransportToTheOneDeviceFound) {
    LearnScript::Instance().Set([](const SentProbe&, NLX_Camera&) {
        return LearnReply{NLX_STATUS_OK, {KvxAnswer(1, 9, -1)}};
    });
    log.ExpectErrors();
    EXPECT_EQ(Learn({Option(Udp(L"192.168.1.11:2048"), NLX_PROTOCOL_KVX, true)}), NLX_STATUS_OK);
    const auto sent = LearnScript::Instance().Sent();
    ASSERT_EQ(sent.size(), 1u);
    // One known device is asked here, so there is no delay to spread replies and one answer is
    // enough, against the default delay and four answers of a search.
    EXPECT_EQ(sent[0].destination.GetReplyDelay(), 0);
    EXPECT_EQ(sent[0].responsesExpected, 1);
    ASSERT_EQ(Devices().size(), 1u);
    NLX_CameraLinkParams* params = Devices()[0]->GetLinkParams();
    // The found device now owns the link, which is why none has been stopped at this point.
    EXPECT_NE(params->GetTransportLink(), nullptr);
    EXPECT_EQ(params->GetAddress().GetReplyDelay(), 0);
    EXPECT_EQ(LearnScript::Instance().LinksStopped(), 0);
    EXPECT_TRUE(log.Contains(L"LearnLink found 1 devices on link '192.168.1.11:2048 ("));
    EXPECT_FALSE(log.Contains(L"   'Device 1' at address"));
    // Contains cannot tell how a line ends, so the entry is looked up by its beginning and its
    // last character is checked.
    for (const auto& e : log.Entries()) {
        if (e.text.find(L"LearnLink found 1 devices") == 0) {
            EXPECT_EQ(e.text.back(), L' ') << "no ':' in connect mode";
        }
    }
    // Destroying the device must end the link it took over; the count going from 0 to 1 shows that
    // nothing else held it.
    Devices().clear();
    EXPECT_EQ(LearnScript::Instance().LinksStopped(), 1);
}

TEST_F(LearnTest, RecoverModeAsksForTheBootModeAndSkipsRunningDevices) {
    LearnScript::Instance().Set([](const SentProbe& sent, NLX_Camera&) {
        LearnReply reply;
        // The first probe is answered by device 1 with 0 as its last value and by device 2 with 1.
        // Only device 2 is kept. The second probe carries an ignore list and gets an empty reply,
        // which ends the pass.
        if (sent.destination.GetIgnoredMacCount() == 0)
            reply.answers = {KvxAnswer(1, 6, 0), KvxAnswer(2, 6, 1)};
        return reply;
    });
    log.ExpectErrors();
    EXPECT_EQ(Learn({Option(Udp(L"192.168.1.255:2048"), NLX_PROTOCOL_KVX, false, true)}),
              NLX_STATUS_OK);
    const auto sent = LearnScript::Instance().Sent();
    ASSERT_EQ(sent.size(), 2u);  // the running device's MAC was new: probed again
    // Only the last argument differs from the normal search, 3 in place of 102.
    EXPECT_EQ(sent[0].args, (std::vector<uint32_t>{1, 16, 114, 3}));
    EXPECT_EQ(sent[0].retryLimit, 150);
    ASSERT_EQ(Devices().size(), 1u);
    EXPECT_EQ(DeviceName(*Devices()[0]), L"Device 2");
    // The last value was a number and not a version text, so the version stays at its default.
    EXPECT_TRUE(Devices()[0]->GetVersion(NLX_MessageDevice::kApplication) == NLX_Version());
}

// A running device whose MAC cannot be read cannot be asked to stay silent:
// it is reported once and the pass ends instead of probing it for ever.
class LearnUnreadableMacTest : public LearnTest,
                               public testing::WithParamInterface<const wchar_t*> {};

TEST_P(LearnUnreadableMacTest, RecoverModeEndsAfterOnePass) {
    const std::wstring mac = GetParam();
    LearnScript::Instance().Set([mac](const SentProbe&, NLX_Camera&) {
        LearnAnswer answer = KvxAnswer(1, 6, 0);
        // Index 2 is the place of the MAC in KvxAnswer's list of values.
        answer.values[2] = Text(mac);
        // The answer is the same for each probe and takes no notice of an ignore list, so only the
        // learn itself can end the pass.
        return LearnReply{NLX_STATUS_OK, {answer}};
    });
    log.ExpectErrors();
    EXPECT_EQ(Learn({Option(Udp(L"192.168.1.255:2048"), NLX_PROTOCOL_KVX, false, true)}),
              NLX_STATUS_OK);
    EXPECT_EQ(LearnScript::Instance().Sent().size(), 1u);
    EXPECT_TRUE(Devices().empty());
    int reports = 0;
    // A find result of 0 means that the line begins with this text; the comparison adds one for
    // each such line.
    for (const auto& e : log.Entries())
        reports += e.text.find(L"LearnLink skipped a running device at '192.168.1.11:2048'") == 0;
    EXPECT_EQ(reports, 1);
}

// Includes a text cut off after three groups and one that is no MAC at all, so that both partial
// and complete parse failures are tried.
INSTANTIATE_TEST_SUITE_P(MacTexts, LearnUnreadableMacTest,
                         testing::Values(L"", L"00-1A-2B", L"not a mac"));

// ---------------------------------------------------------------- the whole learn

TEST_F(LearnTest, ThreeLinksReportProgressAndListTheirDevicesInOrder) {
    LearnScript::Instance().Set([](const SentProbe& sent, NLX_Camera&) {
        if (sent.destination.GetPortName() == L"ttyS1")
            return TimeOut();
        return LearnReply{NLX_STATUS_OK, {{sent.destination, {Int(6)}}}};
    });
    log.ExpectErrors();
    NLX_Address a = Address(L"ttyS0"), b = Address(L"ttyS1"), c = Address(L"ttyS2");
    // With fixed rates the silent ttyS1 gives one time out instead of a walk through the rates.
    for (NLX_Address* x : {&a, &b, &c}) x->SetBaudRate(9600);
    EXPECT_EQ(Learn({Option(a, NLX_PROTOCOL_PELCO_D), Option(b, NLX_PROTOCOL_PELCO_D),
                     Option(c, NLX_PROTOCOL_COHU)}),
              NLX_STATUS_OK);
    std::vector<int32_t> percents, steps;
    for (const auto& r : progress.Reports()) {
        percents.push_back(r.percent);
        steps.push_back(r.step);
    }
    // Three links share 100 percent. Each starts at the value where the one before it ended, and
    // fractions are rounded up: one of three is 33.3, reported as 34, and two of three is 66.7,
    // reported as 67.
    EXPECT_EQ(percents, (std::vector<int32_t>{0, 34, 34, 67, 67, 100}));
    EXPECT_EQ(steps, (std::vector<int32_t>{2, 3, 2, 3, 2, 3}));
    // Index 3 is the end of the second link, ttyS1. Its time out shows up in the progress, while
    // the whole learn still ends OK because other links found devices.
    EXPECT_EQ(progress.Reports()[3].status, NLX_STATUS_TIME_OUT);
    ASSERT_EQ(Devices().size(), 2u);
    // ttyS0 comes before ttyS2, the order of the options.
    EXPECT_EQ(Devices()[0]->GetLinkParams()->GetAddress().GetPortName(), L"ttyS0");
    EXPECT_EQ(Devices()[1]->GetProtocol(), NLX_PROTOCOL_COHU);
    EXPECT_TRUE(log.Contains(L"Learn found 2 devices total:"));
    EXPECT_TRUE(
        log.Contains(L"   '<Unnamed> " + NLX_CameraModelText(6) + L"' - '' at address 'ttyS2' "));
    // The hint about misconfigured addresses belongs to a search that found nothing, as on the
    // silent link above.
    EXPECT_FALSE(log.Contains(L"Hint:"));
}

TEST_F(LearnTest, StopWhenFoundEndsAfterTheFirstLinkWithADevice) {
    LearnScript::Instance().Set([](const SentProbe& sent, NLX_Camera&) {
        return LearnReply{NLX_STATUS_OK, {{sent.destination, {Int(6)}}}};
    });
    log.ExpectErrors();
    NLX_Address a = Address(L"ttyS0"), b = Address(L"ttyS1");
    a.SetBaudRate(9600);
    b.SetBaudRate(9600);
    EXPECT_EQ(Learn({Option(a, NLX_PROTOCOL_PELCO_D), Option(b, NLX_PROTOCOL_PELCO_D),
                     Option(b, NLX_PROTOCOL_COHU)},
                    true),
              NLX_STATUS_OK);
    EXPECT_EQ(Devices().size(), 1u);
    // Checks where the probes went and not how many there were, since a link with a new device may
    // be probed more than once.
    for (const SentProbe& s : LearnScript::Instance().Sent())
        EXPECT_EQ(s.destination.GetPortName(), L"ttyS0");
}

TEST_F(LearnTest, AnOptionThatARefusedSetLeftFinishesWith200BeforeAnythingConnects) {
    LearnScript::Instance().Set([](const SentProbe&, NLX_Camera&) { return TimeOut(); });
    log.ExpectErrors();
    NLX_LearnOption refused;
    // The refused Set still leaves an object behind, and that object is what goes into the list,
    // so the learn has to check its options itself.
    ASSERT_EQ(refused.Set(Udp(L"192.168.1.11:2048"), 2, L"x", false, false, false),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Learn({refused}), NLX_STATUS_INVALID_PARAMETER);
    // Zero links made shows that the check comes before a transport is created, not only before a
    // probe is sent.
    EXPECT_EQ(LearnScript::Instance().LinksMade(), 0);
    EXPECT_TRUE(LearnScript::Instance().Sent().empty());
}

TEST_F(LearnTest, AnEmptyOptionListFinishesWith200) {
    log.ExpectErrors();
    // Learn() also expects RunAsync to return OK, so the error must arrive as the status of the
    // finished learn and not as a refusal to start.
    EXPECT_EQ(Learn({}), NLX_STATUS_INVALID_PARAMETER);
}

// A cancel during the second link keeps the device the first one found.
TEST_F(LearnTest, ACancelAfterAFirstDeviceKeepsItAndEndsWith0) {
    // Set by the thread that queues the probe and read by the test thread, hence atomic.
    std::atomic<bool> holding{false};
    LearnScript::Instance().Set([&holding](const SentProbe& sent, NLX_Camera&) {
        if (sent.destination.GetPortName() == L"ttyS1") {
            holding = true;
            LearnReply reply;
            reply.hold = true;
            return reply;
        }
        return LearnReply{NLX_STATUS_OK, {{sent.destination, {Int(6)}}}};
    });
    log.ExpectErrors();
    NLX_Address a = Address(L"ttyS0"), b = Address(L"ttyS1"), c = Address(L"ttyS2");
    a.SetBaudRate(9600);
    NLX_LearnOptions options;
    options.Add(Option(a, NLX_PROTOCOL_PELCO_D));
    options.Add(Option(b, NLX_PROTOCOL_PELCO_D));
    options.Add(Option(c, NLX_PROTOCOL_COHU));
    // Built by hand because Learn() blocks until the end, and this test has to act while the learn
    // is running.
    learn = new NLX_MessageSequenceLearn;
    learn->SetOptions(options);
    ASSERT_EQ(parent.AddChild(learn), NLX_STATUS_OK);
    ASSERT_EQ(learn->RunAsync(0), NLX_STATUS_OK);
    // Cancelling before the second probe is out could hit the first link, and then there might be
    // no device to keep.
    ASSERT_TRUE(nlx_test::Eventually([&] { return holding.load(); }));
    learn->Cancel();
    ASSERT_TRUE(parent.WaitDone());
    // The parked probe ends with a shutdown status, but the device already found decides the
    // result, so the learn reports 0.
    EXPECT_EQ(parent.Status(), NLX_STATUS_OK);
    ASSERT_EQ(Devices().size(), 1u);
    EXPECT_EQ(Devices()[0]->GetLinkParams()->GetAddress().GetPortName(), L"ttyS0");
    EXPECT_TRUE(log.Contains(L"Learn found 1 devices total:"));
    // The third option was never searched; every link let go of its transport.
    for (const SentProbe& s : LearnScript::Instance().Sent())
        EXPECT_NE(s.destination.GetPortName(), L"ttyS2");
    EXPECT_EQ(LearnScript::Instance().LinksStopped(), LearnScript::Instance().LinksMade());
}

// The model's parent goes away while a probe waits: nothing keeps running.
TEST_F(LearnTest, ALearnDestroyedMidLinkStopsItsTransport) {
    std::atomic<bool> holding{false};
    LearnScript::Instance().Set([&holding](const SentProbe&, NLX_Camera&) {
        holding = true;
        LearnReply reply;
        reply.hold = true;
        return reply;
    });
    log.ExpectErrors();
    NLX_Address a = Address(L"ttyS0");
    a.SetBaudRate(9600);
    {
        // The inner scope is the point of the test: leaving it destroys the parent while the probe
        // is parked, and its destructor must cancel the learn and return instead of waiting for an
        // answer that does not come.
        nlx_test::LearnParent local;
        NLX_LearnOptions options;
        options.Add(Option(a, NLX_PROTOCOL_PELCO_D));
        auto* running = new NLX_MessageSequenceLearn;
        running->SetOptions(options);
        ASSERT_EQ(local.AddChild(running), NLX_STATUS_OK);
        ASSERT_EQ(running->RunAsync(0), NLX_STATUS_OK);
        ASSERT_TRUE(nlx_test::Eventually([&] { return holding.load(); }));
    }
    // The link may be torn down on the worker after the parent has gone, so the worker is drained
    // before the counts are read.
    ASSERT_TRUE(nlx_test::DrainWorker());
    EXPECT_EQ(LearnScript::Instance().LinksMade(), 1);
    EXPECT_EQ(LearnScript::Instance().LinksStopped(), 1);
}

}  // namespace
