/*
 * Maps status codes to names and lists them by index. The switch and the table are both expanded
 * from StatusCodes.inc, so a code added there reaches both.
 */
#include "core/Status.h"

#include <array>

namespace {

struct StatusRow {
    NLX_Status code;
    const wchar_t* name;
};

#define NLX_STATUS_CODE(value, name) StatusRow{value, L## #name},
constexpr StatusRow kStatusRows[] = {
#include "core/StatusCodes.inc"
};
#undef NLX_STATUS_CODE

// Two entries with the same value would not compile, as their case labels would clash.
const wchar_t* KnownName(NLX_Status status) {
    switch (status) {
#define NLX_STATUS_CODE(value, name) \
    case value:                      \
        return L## #name;
#include "core/StatusCodes.inc"
#undef NLX_STATUS_CODE
        default:
            return nullptr;
    }
}

}  // namespace

const wchar_t* NLX_StatusName(NLX_Status status) {
    if (const wchar_t* name = KnownName(status)) {
        return name;
    }
    thread_local wchar_t buffer[] = L"NLX_STATUS_0000";
    constexpr int kDigits = 4;
    // "NLX_STATUS_" has 11 characters, so the digits fill positions 11 to 14: 12345 shows as
    // "2345" and -7 as "0007".
    constexpr int kFirstDigit = 11;
    // Negative codes are not used by the system; they show their magnitude.
    uint32_t value =
        status < 0 ? 0u - static_cast<uint32_t>(status) : static_cast<uint32_t>(status);
    for (int i = kDigits - 1; i >= 0; --i) {
        buffer[kFirstDigit + i] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    }
    return buffer;
}

bool NLX_StatusIsKnown(NLX_Status status) {
    return KnownName(status) != nullptr;
}

int NLX_StatusCount() {
    return static_cast<int>(std::size(kStatusRows));
}

NLX_Status NLX_StatusAt(int index) {
    // An index out of range gives -1.
    return index >= 0 && index < NLX_StatusCount() ? kStatusRows[index].code : -1;
}
