/*
 * Fills the message factory's creator slots for the protocols of this library, handing it the
 * address of one creation function for each slot. Nearly all protocols here take two slots, one
 * for the single message class and one for its sequence. The calls run straight through with no
 * condition or result to check, and the ONVIF element classes follow in a separate call at the
 * end. NLX_RegisterAllProtocols reaches this code at start-up.
 */
#include "protocols-other/OtherProtocols.h"

#include "comms/MessageFactory.h"
#include "onvif-messages/OnvifMessage.h"
#include "protocols-other/MessageAnalyticsVia.h"
#include "protocols-other/MessageBosch.h"
#include "protocols-other/MessageDiamond.h"
#include "protocols-other/MessageHitachi454R.h"
#include "protocols-other/MessageJavelin.h"
#include "protocols-other/MessageNvdotFast.h"
#include "protocols-other/MessageOnvif.h"
#include "protocols-other/MessagePassThrough.h"
#include "protocols-other/MessageSequenceAnalyticsVia.h"
#include "protocols-other/MessageSequenceBosch.h"
#include "protocols-other/MessageSequenceDiamond.h"
#include "protocols-other/MessageSequenceHitachi454R.h"
#include "protocols-other/MessageSequenceJavelin.h"
#include "protocols-other/MessageSequenceNvdotFast.h"
#include "protocols-other/MessageSequenceOnvif.h"
#include "protocols-other/MessageSequencePassThrough.h"
#include "protocols-other/MessageSequenceSonyVisca.h"
#include "protocols-other/MessageSonyVisca.h"
#include "protocols-other/MessageWsDiscovery.h"

// Slot and creator are paired by hand, so a new protocol needs its includes above and a line here
// for each slot it uses.
void NLX_RegisterOtherProtocols() {
    // One line per creator slot of the library's protocols (class creators
    // and sequence factories).
    NLX_RegisterMessageCreator(NLX_CREATE_SONY_VISCA, &NLX_CreateMessageSonyVisca);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_SONY_VISCA, &NLX_CreateMessageSequenceSonyVisca);
    NLX_RegisterMessageCreator(NLX_CREATE_HITACHI_454R, &NLX_CreateMessageHitachi454R);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_HITACHI_454R,
                               &NLX_CreateMessageSequenceHitachi454R);
    // ONVIF is registered in two places: its message and sequence creators here, its element
    // classes by the last call of the function.
    NLX_RegisterMessageCreator(NLX_CREATE_ONVIF, &NLX_CreateMessageOnvif);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_ONVIF, &NLX_CreateMessageSequenceOnvif);
    // The Bosch and Diamond lines are interleaved, both message creators before both sequence
    // creators, so moving or removing one protocol touches two separate lines.
    NLX_RegisterMessageCreator(NLX_CREATE_BOSCH, &NLX_CreateMessageBosch);
    NLX_RegisterMessageCreator(NLX_CREATE_DIAMOND, &NLX_CreateMessageDiamond);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_BOSCH, &NLX_CreateMessageSequenceBosch);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_DIAMOND, &NLX_CreateMessageSequenceDiamond);
    NLX_RegisterMessageCreator(NLX_CREATE_ANALYTICS_VIA, &NLX_CreateMessageAnalyticsVia);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_ANALYTICS_VIA,
                               &NLX_CreateMessageSequenceAnalyticsVia);
    // WS-Discovery gets a message creator only; no sequence slot is filled for it here.
    NLX_RegisterMessageCreator(NLX_CREATE_WS_DISCOVERY, &NLX_CreateMessageWsDiscovery);
    NLX_RegisterMessageCreator(NLX_CREATE_NVDOT_FAST, &NLX_CreateMessageNvdotFast);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_NVDOT_FAST, &NLX_CreateMessageSequenceNvdotFast);
    NLX_RegisterMessageCreator(NLX_CREATE_JAVELIN, &NLX_CreateMessageJavelin);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_JAVELIN, &NLX_CreateMessageSequenceJavelin);
    NLX_RegisterMessageCreator(NLX_CREATE_PASS_THROUGH, &NLX_CreateMessagePassThrough);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_PASS_THROUGH,
                               &NLX_CreateMessageSequencePassThrough);
    // the element classes, for the registry walks and the masking of
    // received secrets
    NLX_RegisterOnvifMessages();
}
