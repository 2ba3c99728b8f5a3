#pragma once
// The names of the automation service on the session bus and the results of
// its calls, in one place for the service, its clients and the activation
// file. Results are signed 32-bit on the wire.

#include <cstdint>
#include <span>

namespace automation {

inline constexpr char kServiceName[] = "com.kvx.Quendrel";
inline constexpr char kObjectPath[] = "/Quendrel";
inline constexpr char kInterfaceName[] = "com.kvx.Quendrel.Application";
// The activation file under <data home>/dbus-1/services.
inline constexpr char kServiceFileName[] = "com.kvx.Quendrel.service";

enum Result : int32_t {
    kResultOk = 0,
    kResultInvalidArgument = static_cast<int32_t>(0x80070057u),
    kResultFail = static_cast<int32_t>(0x80004005u),
    kResultRejected = static_cast<int32_t>(0x80010001u),
};

struct ResultName {
    int32_t code;
    const wchar_t* name;
    const wchar_t* text;
};

std::span<const ResultName> Results();
// The row of the code, or null.
const ResultName* FindResult(int32_t code);

}  // namespace automation
