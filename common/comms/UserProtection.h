#pragma once
// Secrets sealed for the current user: AES-256-GCM under a key of the user's
// own, kept in <data home>/KVX/UserProtectionKey (mode 0600, made on first
// use). Another user or another computer has another key, so its texts do
// not open. The protected text is Base64 of a version byte, the 12-byte
// nonce, the cipher text and the 16-byte tag.
// NLX_ProtectText (User.h) differs: its key comes from a device identifier.

#include <string>

#include "core/Status.h"

// <data home>/KVX/UserProtectionKey; empty without a data home.
std::string NLX_UserProtectionKeyPath();

// 0; 600 when the key cannot be made or read, or its file is open to
// others; 105 when sealing fails.
NLX_Status NLX_ProtectForUser(const std::string& plain, std::string& protectedText);
// 0; 600 as above; 602 for a text that is not in the protected form or does
// not open under this user's key.
NLX_Status NLX_UnprotectForUser(const std::string& protectedText, std::string& plain);
