#pragma once
// The message factory: (device, protocol, identifier) to a ready message
// object. Each protocol library fills its creator slots in one function of
// its own (NLX_Register...Protocols); the start-up list
// NLX_RegisterAllProtocols (protocols/Protocols.h) calls them all. A slot that
// nobody filled answers 202.

#include <cstdint>

#include "comms/Message.h"
#include "comms/MessageIds.h"

class NLX_MessageDevice;

// The message protocols.
enum NLX_eMessageProtocol : int32_t {
    NLX_PROTOCOL_NONE = -1,
    NLX_PROTOCOL_KVX = 0,
    NLX_PROTOCOL_KVX_HDLC = 1,
    NLX_PROTOCOL_KVX_SD_INTERNAL = 2,
    NLX_PROTOCOL_PELCO_D = 3,
    NLX_PROTOCOL_NTCIP_IP = 4,
    NLX_PROTOCOL_NTCIP_HDLC = 5,
    NLX_PROTOCOL_COHU = 6,
    NLX_PROTOCOL_SIMULATION = 7,
    NLX_PROTOCOL_TI_SERIAL_BOOT = 8,
    NLX_PROTOCOL_KVX_RCU = 9,
    NLX_PROTOCOL_KVX_SERIAL_INSTALL = 10,
    NLX_PROTOCOL_PELCO_P = 11,
    NLX_PROTOCOL_ONVIF = 12,
    NLX_PROTOCOL_PASS_THROUGH = 13,
    NLX_PROTOCOL_JAVELIN = 14,
    NLX_PROTOCOL_BOSCH = 15,
    NLX_PROTOCOL_DIAMOND = 16,
    NLX_PROTOCOL_FAST = 17,
    NLX_PROTOCOL_KVX_CAN = 18,
    NLX_PROTOCOL_KVX_HD_INTERNAL = 19,
    NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL = 21,
    NLX_PROTOCOL_ANALYTICS_HTTP = 22,
};

// The display text of a protocol is NLX_MessageProtocolText in core/UserTexts.h.

// The creators that the factory reaches: one per message class, one per
// protocol's sequence factory, and the sequences created directly.
enum NLX_MessageCreatorId : int32_t {
    NLX_CREATE_KVX,
    NLX_CREATE_KVX_CAN,
    NLX_CREATE_KVX_QZA,
    NLX_CREATE_TIVA_SERIAL,
    NLX_CREATE_TI,
    NLX_CREATE_NTCIP,
    NLX_CREATE_NTCIP_HDLC,
    NLX_CREATE_PELCO_D,
    NLX_CREATE_COHU,
    NLX_CREATE_HITACHI_454R,
    NLX_CREATE_JAVELIN,
    NLX_CREATE_BOSCH,
    NLX_CREATE_DIAMOND,
    NLX_CREATE_NVDOT_FAST,
    NLX_CREATE_SONY_VISCA,
    NLX_CREATE_PASS_THROUGH,
    NLX_CREATE_HTTP,
    NLX_CREATE_ONVIF,
    NLX_CREATE_ANALYTICS_VIA,
    NLX_CREATE_WS_DISCOVERY,
    NLX_CREATE_SIMULATOR,
    NLX_CREATE_SEQUENCE_KVX,
    NLX_CREATE_SEQUENCE_KVX_CAN,
    NLX_CREATE_SEQUENCE_TIVA_SERIAL,
    NLX_CREATE_SEQUENCE_NTCIP,
    NLX_CREATE_SEQUENCE_PELCO_D,
    NLX_CREATE_SEQUENCE_COHU,
    NLX_CREATE_SEQUENCE_HITACHI_454R,
    NLX_CREATE_SEQUENCE_JAVELIN,
    NLX_CREATE_SEQUENCE_BOSCH,
    NLX_CREATE_SEQUENCE_DIAMOND,
    NLX_CREATE_SEQUENCE_NVDOT_FAST,
    NLX_CREATE_SEQUENCE_SONY_VISCA,
    NLX_CREATE_SEQUENCE_PASS_THROUGH,
    NLX_CREATE_SEQUENCE_ONVIF,
    NLX_CREATE_SEQUENCE_ANALYTICS_VIA,
    NLX_CREATE_SEQUENCE_UNSUPPORTED,
    NLX_CREATE_SEQUENCE_KVX_QZA_SERIAL_INSTALL,
    NLX_CREATE_SEQUENCE_KVX_QZA_MODEL_GET,
    NLX_CREATE_SEQUENCE_KVX_RCU_SERIAL_INSTALL,
    NLX_CREATE_SEQUENCE_TI_SERIAL_BOOT,
    NLX_CREATE_NOTHING,  // the identifier has no object on this protocol
    NLX_CREATOR_COUNT = NLX_CREATE_NOTHING,
};

// A class creator or sequence factory: 0 and a new object, or a failure.
using NLX_MessageCreator = NLX_Status (*)(int32_t messageId, NLX_Message*& out);

// The creators of this library: the simulator, HTTP and the unsupported
// sequence.
void NLX_RegisterCommsProtocols();

// Fills a slot (protocol subsystems at start-up); null empties it again.
void NLX_RegisterMessageCreator(NLX_MessageCreatorId id, NLX_MessageCreator creator);
NLX_MessageCreator NLX_GetMessageCreator(NLX_MessageCreatorId id);
// The display name of a creator ("NLX_MessageCohu", "sequences Cohu", ...).
const wchar_t* NLX_MessageCreatorName(NLX_MessageCreatorId id);

// Which creator the factory's table picks. 'unknownProtocol' is set for a
// protocol without a branch.
struct NLX_MessageChoice {
    NLX_MessageCreatorId creator = NLX_CREATE_NOTHING;
    bool unknownProtocol = false;
};
NLX_MessageChoice NLX_ChooseMessageCreator(const NLX_MessageDevice* device, int32_t protocol,
                                           int32_t messageId);

NLX_Status NLX_CreateMessage(NLX_MessageDevice* device, int32_t protocol, int32_t messageId,
                             NLX_Message*& out);
NLX_Status NLX_CreateDeviceMessage(NLX_MessageDevice* device, int32_t messageId, NLX_Message*& out);
NLX_Status NLX_CreateDeviceMessage1(NLX_MessageDevice* device, int32_t messageId, uint32_t a,
                                    NLX_Message*& out);
NLX_Status NLX_CreateDeviceMessage2(NLX_MessageDevice* device, int32_t messageId, uint32_t a,
                                    uint32_t b, NLX_Message*& out);
NLX_Status NLX_CreateDeviceMessage3(NLX_MessageDevice* device, int32_t messageId, uint32_t a,
                                    uint32_t b, uint32_t c, NLX_Message*& out);

// The generic sequence that protocols' sequence factories return for 113.
NLX_Status NLX_CreateMessageSequencePositionWaitComplete(int32_t messageId, NLX_Message*& out);
