#pragma once
// The GUID that identifies a device to the protection of the passwords its
// configuration stores: one fixed GUID of the system whose first 32-bit
// field is the device's MAC bytes 2 to 5 read as a big-endian number.
// Passwords stored under one such GUID are read back only under the same.

#include "comms/User.h"
#include "core/Address.h"
#include "core/Guid.h"

NLX_Guid NLX_MakeDeviceGuid(const NLX_MacAddress& mac);

// The credentials context {realm, device GUID} of a device's users.
NLX_CredentialsContext NLX_MakeDevicePasswordContext(const std::string& realm,
                                                     const NLX_MacAddress& mac);
