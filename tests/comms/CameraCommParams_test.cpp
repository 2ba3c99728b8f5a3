#include "comms/CameraCommParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

NLX_Address Ipv4(const wchar_t* text) {
    NLX_Address address;
    address.Parse(text);
    return address;
}

// Messages queued between two changes share one snapshot; each change gives
// the next snapshot its value and leaves the ones taken before as they were.
TEST(CameraCommParams, EveryChangeMakesTheNextSnapshotAndKeepsTheOldOnes) {
    struct Change {
        const char* name;
        std::function<void(NLX_CameraCommParams&)> apply;
        std::function<bool(const NLX_CommSnapshot&)> shows;
    };
    const Change changes[] = {
        {"address", [](NLX_CameraCommParams& p) { p.SetAddress(Ipv4(L"10.0.0.2:80")); },
         [](const NLX_CommSnapshot& s) { return s.destination.GetText() == L"10.0.0.2:80"; }},
        {"address edited",
         [](NLX_CameraCommParams& p) { p.EditAddress([](NLX_Address& a) { a.SetPort(81); }); },
         [](const NLX_CommSnapshot& s) { return s.destination.GetPort() == 81; }},
        {"local address", [](NLX_CameraCommParams& p) { p.SetLocalAddress(Ipv4(L"10.0.0.9")); },
         [](const NLX_CommSnapshot& s) { return s.localAddress.GetText() == L"10.0.0.9"; }},
        {"time-outs", [](NLX_CameraCommParams& p) { p.SetResponseTimeouts(70, 80); },
         [](const NLX_CommSnapshot& s) { return s.timeout1 == 70 && s.timeout2 == 80; }},
        {"send interval", [](NLX_CameraCommParams& p) { p.SetSendInterval(25); },
         [](const NLX_CommSnapshot& s) { return s.sendInterval == 25; }},
        {"responses", [](NLX_CameraCommParams& p) { p.SetResponsesEnabled(false); },
         [](const NLX_CommSnapshot& s) { return !s.responsesEnabled; }},
    };
    NLX_CameraCommParams params;
    params.SetAddress(Ipv4(L"10.0.0.1:80"));
    for (const Change& change : changes) {
        const std::shared_ptr<const NLX_CommSnapshot> before = params.Snapshot();
        EXPECT_EQ(params.Snapshot(), before) << change.name;
        const NLX_CommSnapshot copy = *before;
        change.apply(params);
        const std::shared_ptr<const NLX_CommSnapshot> after = params.Snapshot();
        EXPECT_NE(after, before) << change.name;
        EXPECT_TRUE(change.shows(*after)) << change.name;
        EXPECT_FALSE(change.shows(*before)) << change.name;
        EXPECT_TRUE(before->destination.Equals(copy.destination)) << change.name;
        EXPECT_EQ(before->timeout1 + before->timeout2, copy.timeout1 + copy.timeout2);
    }
}

}  // namespace
