// The library's one registration with the message factory: every class
// creator and sequence factory of the maker's protocols.

#include "comms/MessageFactory.h"
#include "kvxprotocol/MessageKvx.h"
#include "kvxprotocol/MessageKvxCan.h"
#include "kvxprotocol/MessageKvxQza.h"
#include "kvxprotocol/MessageSequenceKvx.h"
#include "kvxprotocol/MessageSequenceKvxCan.h"
#include "kvxprotocol/MessageSequenceKvxQza.h"
#include "kvxprotocol/MessageSequenceTivaSerial.h"
#include "kvxprotocol/MessageTi.h"
#include "kvxprotocol/MessageTivaSerial.h"

void NLX_RegisterKvxProtocol() {
    NLX_RegisterMessageCreator(NLX_CREATE_KVX, &NLX_CreateMessageKvx);
    NLX_RegisterMessageCreator(NLX_CREATE_KVX_CAN, &NLX_CreateMessageKvxCan);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_KVX, &NLX_CreateMessageSequenceKvx);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_KVX_CAN, &NLX_CreateMessageSequenceKvxCan);
    NLX_RegisterMessageCreator(NLX_CREATE_KVX_QZA, &NLX_MessageKvxQza::Create);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_KVX_QZA_MODEL_GET,
                               &NLX_CreateMessageSequenceKvxQzaModelGet);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_KVX_QZA_SERIAL_INSTALL,
                               &NLX_CreateMessageSequenceKvxQzaSerialInstall);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_KVX_RCU_SERIAL_INSTALL,
                               &NLX_CreateMessageSequenceKvxRcuSerialInstall);
    NLX_RegisterMessageCreator(NLX_CREATE_TI, &NLX_MessageTi::Create);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_TI_SERIAL_BOOT,
                               &NLX_CreateMessageSequenceTiSerialBoot);
    NLX_RegisterMessageCreator(NLX_CREATE_TIVA_SERIAL, &NLX_CreateMessageTivaSerial);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_TIVA_SERIAL,
                               &NLX_CreateMessageSequenceTivaSerial);
}
