// Every protocol registered through the start-up list, as a program does.

#include "protocols/Protocols.h"
#include "support/ProtocolEnvironment.h"

namespace {

const testing::Environment* const g_protocols =
    testing::AddGlobalTestEnvironment(new nlx_test::ProtocolEnvironment(&NLX_RegisterAllProtocols));

}  // namespace
