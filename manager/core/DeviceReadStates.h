#pragma once
// A device's identity values as last read from it, kept in the device list
// so that the list shows them again before the device answers: the
// "readstates" element of a ".kvxcameras" document.

#include <cstdint>
#include <string_view>

#include "core/Address.h"
#include "core/Status.h"
#include "core/Timestamp.h"
#include "core/Version.h"

class NLX_Camera;
class NLX_Token;
class NLX_XmlReader;
class NLX_XmlWriter;

class NLX_DeviceReadStates {
  public:
    NLX_DeviceReadStates() { Reset(); }
    virtual ~NLX_DeviceReadStates() = default;

    // Resets, then reads the children of the "readstates" element whose
    // start tag the token holds, up to its end tag: 602 for another element
    // or a time stamp that does not parse.
    virtual NLX_Status Read(NLX_XmlReader& reader, const NLX_Token& start);
    // Each value only when it is known.
    virtual NLX_Status Write(NLX_XmlWriter& writer) const;

    // Every version and time stamp unset, no MAC address, device mode -1,
    // up time 0.
    void Reset();
    void CaptureFrom(const NLX_Camera& device);
    // The versions and the last communication time where they differ, the
    // rest always (the device mode raises code 36).
    void ApplyTo(NLX_Camera& device) const;

    NLX_Version softwareVersion;
    NLX_Version bootLoaderVersion;
    NLX_Version kernelVersion;
    NLX_Version videoInterfaceVersion;
    NLX_Version cameraInterfaceVersion;
    NLX_Version mainboardVersion;
    NLX_Version configWriterVersion;
    NLX_Timestamp configWriterTimestamp;
    NLX_MacAddress macAddress;
    int32_t deviceMode = -1;
    uint64_t uptimeMs = 0;
    NLX_Timestamp lastCommTime;  // local time
};

// Stores the time as the device's last communication time when it differs
// from it; true when it did.
bool NLX_UpdateLastCommTime(const NLX_Timestamp& time, NLX_Camera& device);

// An up time text: "0x" and at most 16 hexadecimal digits, else decimal
// digits after optional blanks; the number ends at the first other
// character. 0 when nothing scans, 602 for a decimal value past 64 bits.
NLX_Status NLX_ParseUptimeText(std::wstring_view text, uint64_t& value);
