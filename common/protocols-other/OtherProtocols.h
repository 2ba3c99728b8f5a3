#pragma once
// The registration of the library's protocols with the message factory:
// each protocol of the library adds its creators here, one line each.

void NLX_RegisterOtherProtocols();
