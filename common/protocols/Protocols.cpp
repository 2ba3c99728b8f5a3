/*
 * Runs the registration functions of the three protocol libraries one after another, without any
 * condition.
 */
#include "protocols/Protocols.h"

#include "comms/MessageFactory.h"
#include "protocols-cohu-pelco-ntcip/CohuPelcoNtcip.h"
#include "protocols-other/OtherProtocols.h"

void NLX_RegisterAllProtocols() {
    NLX_RegisterCommsProtocols();
    NLX_RegisterCohuPelcoNtcipProtocols();
    NLX_RegisterOtherProtocols();
}
