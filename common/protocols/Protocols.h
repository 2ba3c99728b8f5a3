#pragma once
// The start-up list of the message protocols: one line per protocol library,
// each calling that library's registration function. Programs call it once
// at start-up, before the first device is made; test fixtures call it in
// their set-up. Calling it again fills every slot afresh (a test that
// emptied a slot gets the library's creator back).
//
// An explicit list, since the linker drops a static initialiser of a static
// library whose object nothing else references.

void NLX_RegisterAllProtocols();
