#include "protocols/Protocols.h"

#include "comms/MessageFactory.h"
#include "protocols-other/OtherProtocols.h"

void NLX_RegisterAllProtocols() {
    NLX_RegisterCommsProtocols();
    NLX_RegisterOtherProtocols();
}
