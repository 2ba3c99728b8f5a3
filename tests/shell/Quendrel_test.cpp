// What a SelectDevice call asks for, checked before anything is closed: the
// learn option and the link it names, or the refusal.

#include "quendrel/shell/Quendrel.h"

#include <gtest/gtest.h>

#include "comms/IoHandleSocket.h"
#include "protocols-other/LearnOptions.h"
#include "support/LogCapture.h"

namespace {

// One row holds the four arguments of a call and the status it must give. The last three fields
// describe the link and option of an accepted call. A refused row leaves them at their defaults,
// and the loop never compares them.
struct Case {
    int32_t protocol;
    int32_t transport;
    const wchar_t* link;
    const wchar_t* address;
    NLX_Status status;
    const wchar_t* linkName = nullptr;  // of the link added to the model's
    const wchar_t* addressText = nullptr;
    int32_t deviceAddress = 0;
};

using SelectDeviceOption = nlx_test::LogTest;

TEST_F(SelectDeviceOption, TheArgumentsGiveTheOptionOrTheRefusal) {
    log.ExpectErrors();  // the refusals are traced
    // Ethernet is matched without regard to case and takes an IP address, with or without a port;
    // the device address is then 1. A serial link takes the device address as its text, so "12"
    // gives 12, while "five" and an empty text are refused. COM numbers count from one and ttyS
    // from zero, so COM3 becomes ttyS2. Protocols -1 and 22 lie just outside the accepted range.
    const Case cases[] = {
        {3, 0, L"ethernet", L"10.1.2.3", NLX_STATUS_OK, NLX_COMM_LINK_ANY_ADAPTER, L"10.1.2.3", 1},
        {3, 1, L"Ethernet", L"127.0.0.1:4000", NLX_STATUS_OK, NLX_COMM_LINK_ANY_ADAPTER,
         L"127.0.0.1:4000", 1},
        {21, 5, L"ETHERNET", L"10.0.0.9", NLX_STATUS_OK, NLX_COMM_LINK_ANY_ADAPTER, L"10.0.0.9", 1},
        {3, 2, L"ttyUSB0", L"5", NLX_STATUS_OK, L"ttyUSB0", L"/dev/ttyUSB0", 5},
        {3, 2, L"COM3", L"12", NLX_STATUS_OK, L"ttyS2", L"/dev/ttyS2", 12},
        {3, 0, L"Ethernet", L"300.1.2.3", NLX_STATUS_INVALID_PARAMETER},
        {3, 0, L"Ethernet", L"ttyS0", NLX_STATUS_INVALID_PARAMETER},
        {3, 2, L"ttyS0", L"five", NLX_STATUS_INVALID_PARAMETER},
        {3, 2, L"ttyS0", L"", NLX_STATUS_INVALID_PARAMETER},
        {3, 2, L"10.1.2.3", L"5", NLX_STATUS_INVALID_PARAMETER},
        {-1, 0, L"Ethernet", L"10.1.2.3", NLX_STATUS_INVALID_PARAMETER},
        {22, 0, L"Ethernet", L"10.1.2.3", NLX_STATUS_INVALID_PARAMETER},
        {3, 3, L"Ethernet", L"10.1.2.3", NLX_STATUS_INVALID_PARAMETER},
        {3, 4, L"Ethernet", L"10.1.2.3", NLX_STATUS_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same lines.
        SCOPED_TRACE(nlx_test::Narrow(std::wstring(c.link) + L" " + c.address));
        NLX_LearnOption option;
        NLX_CommLink link;
        EXPECT_EQ(
            NLX_MakeSelectDeviceOption(c.protocol, c.transport, c.link, c.address, option, link),
            c.status);
        // A refused row has a null linkName and addressText, which must not reach the comparisons.
        if (c.status != NLX_STATUS_OK)
            continue;
        EXPECT_EQ(link.GetName(), c.linkName);
        // The option keeps the name as the caller wrote it, COM3 for instance, while the link
        // carries the translated ttyS2.
        EXPECT_EQ(option.GetLinkName(), c.link);
        EXPECT_EQ(option.GetProtocol(), c.protocol);
        EXPECT_EQ(option.GetLinkAddress().GetText(), c.addressText);
        EXPECT_EQ(option.GetLinkAddress().GetTransport(), c.transport);
        EXPECT_EQ(option.GetLinkAddress().GetDeviceAddress(), c.deviceAddress);
    }
}

}  // namespace
