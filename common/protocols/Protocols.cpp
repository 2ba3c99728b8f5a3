#include "protocols/Protocols.h"

#include "comms/MessageFactory.h"

void NLX_RegisterAllProtocols() {
    NLX_RegisterCommsProtocols();
}
