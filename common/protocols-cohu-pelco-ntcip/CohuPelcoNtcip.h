#pragma once
// The Cohu, Pelco D and NTCIP protocols' slots of the message factory.

// Fills every creator slot of this library (called from the start-up list).
void NLX_RegisterCohuPelcoNtcipProtocols();
