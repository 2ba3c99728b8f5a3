#include "protocols-other/OtherProtocols.h"

#include "comms/MessageFactory.h"

void NLX_RegisterOtherProtocols() {
    // One NLX_RegisterMessageCreator line per creator slot of the library's
    // protocols (class creators and sequence factories).
}
