// The creators of the communications library, registered as a program does.

#include "comms/MessageFactory.h"
#include "support/ProtocolEnvironment.h"

namespace {

const testing::Environment* const g_protocols = testing::AddGlobalTestEnvironment(
    new nlx_test::ProtocolEnvironment(&NLX_RegisterCommsProtocols));

}  // namespace
