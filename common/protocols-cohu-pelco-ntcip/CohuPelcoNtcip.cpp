#include "protocols-cohu-pelco-ntcip/CohuPelcoNtcip.h"

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageSequenceCohu.h"
#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcip.h"
#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcipHdlc.h"
#include "protocols-cohu-pelco-ntcip/ntcip/MessageSequenceNtcip.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessageSequencePelcoD.h"

namespace {

// What an NTCIP link or responder needs before its first message: the
// object table, and the community settings as they are now.
NLX_Status PrepareNtcipLink() {
    NLX_Status status = NLX_LoadMib1205();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_MessageNtcip::ReadCommunitySettings();
    return NLX_STATUS_OK;
}

}  // namespace

void NLX_RegisterCohuPelcoNtcipProtocols() {
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, &NLX_MessageCohu::Create);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_COHU, &NLX_CreateMessageSequenceCohu);
    NLX_RegisterMessageCreator(NLX_CREATE_PELCO_D, &NLX_MessagePelcoD::Create);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_PELCO_D, &NLX_CreateMessageSequencePelcoD);
    NLX_RegisterMessageCreator(NLX_CREATE_NTCIP, &NLX_MessageNtcip::Create);
    NLX_RegisterMessageCreator(NLX_CREATE_NTCIP_HDLC, &NLX_MessageNtcipHdlc::Create);
    NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_NTCIP, &NLX_CreateMessageSequenceNtcip);
    NLX_SetNtcipMibLoader(&PrepareNtcipLink);
}
