/*
 * Checks that NLX_RegisterAllProtocols() is what links the message factory to the protocol
 * libraries, by asking for the same device message before and after the call.
 */
#include "protocols/Protocols.h"

#include <gtest/gtest.h>

#include "comms/MessageFactory.h"
#include "comms/MessageSimulator.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

class ProtocolsTest : public nlx_test::LogTest {};

// Nothing registers by itself: the list is what fills the slots, also after a
// slot was emptied.
TEST_F(ProtocolsTest, TheStartUpListFillsTheSlotsOfEveryProtocolLibrary) {
    const NLX_MessageCreatorId filled[] = {NLX_CREATE_SIMULATOR,
                                           NLX_CREATE_HTTP,
                                           NLX_CREATE_SEQUENCE_UNSUPPORTED,
                                           NLX_CREATE_PELCO_D,
                                           NLX_CREATE_SEQUENCE_PELCO_D,
                                           NLX_CREATE_NTCIP,
                                           NLX_CREATE_NTCIP_HDLC,
                                           NLX_CREATE_SEQUENCE_NTCIP};
    nlx_test::FakeDevice device(NLX_PROTOCOL_SIMULATION);
    NLX_Message* m = nullptr;
    // The creation that comes next must fail, which holds only while nothing else in the process
    // has registered a creator.
    log.ExpectErrors();
    EXPECT_EQ(NLX_CreateDeviceMessage(&device, 37, m), NLX_STATUS_NOT_IMPLEMENTED);

    NLX_RegisterAllProtocols();
    // Emptying one slot between two runs shows that a repeated call fills it again instead of
    // stopping because it ran before.
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    NLX_RegisterAllProtocols();
    for (NLX_MessageCreatorId id : filled)
        EXPECT_NE(NLX_GetMessageCreator(id), nullptr) << NLX_MessageCreatorName(id);
    // The same device and number as in the failed call above, so the registration alone accounts
    // for the different result.
    ASSERT_EQ(NLX_CreateDeviceMessage(&device, 37, m), NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageSimulator*>(m), nullptr);
    m->Release();
}

}  // namespace
