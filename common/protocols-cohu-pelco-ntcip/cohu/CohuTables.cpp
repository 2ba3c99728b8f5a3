/*
 * Holds the Cohu request, reply and model tables and searches them front to back. The request and
 * reply rows come from two .inc lists, which a macro defined just before each include turns into
 * initializers. Requests and replies are matched by prefix and the first fitting row wins, so a
 * longer pattern has to stand before a shorter one that begins it. The tables are constant, and
 * callers get pointers or spans into them.
 */
#include "protocols-cohu-pelco-ntcip/cohu/CohuTables.h"

#include <cstring>

namespace {

#define NLX_COHU_COMMAND(pattern, length, longer, echo, caseNumber) \
    {pattern, length, longer, echo, caseNumber},
const NLX_CohuCommandRow kCommands[] = {
#include "protocols-cohu-pelco-ntcip/cohu/CohuCommands.inc"
};
#undef NLX_COHU_COMMAND

#define NLX_COHU_RESPONSE(request, name, overhead, body, core, kind) \
    {request, name, overhead, body, core, kind},
const NLX_CohuResponseRow kResponses[] = {
#include "protocols-cohu-pelco-ntcip/cohu/CohuResponses.inc"
};
#undef NLX_COHU_RESPONSE

// Codes are padded with blanks to 13 characters, and the text length leaves the padding out:
// "QZ720P-RTII  " keeps 11.
const NLX_CohuModelCode kModelCodes[] = {
    {L"QZ720P-H.264 ", 6, 12},  {L"QZPM72-H.264 ", 22, 12}, {L"QZ720HDH.264 ", 9, 12},
    {L"QZVEnc-H.264 ", 10, 12}, {L"QZThrm-H.264 ", 12, 12}, {L"QZ720P-RT418 ", 28, 12},
    {L"QZ720P-RTII  ", 31, 11},
};

bool BeginsWith(const uint8_t* bytes, uint32_t count, const char* text) {
    const size_t n = std::strlen(text);
    // The count is tested first, so the comparison never reads past the bytes received.
    return count >= n && std::memcmp(bytes, text, n) == 0;
}

}  // namespace

std::span<const NLX_CohuCommandRow> NLX_CohuCommandTable() {
    return kCommands;
}

std::span<const NLX_CohuResponseRow> NLX_CohuResponseTable() {
    return kResponses;
}

std::span<const NLX_CohuModelCode> NLX_CohuModelCodes() {
    return kModelCodes;
}

const wchar_t* NLX_CohuModelCodeOf(int32_t model) {
    for (const NLX_CohuModelCode& row : kModelCodes)
        if (row.model == model)
            return row.code;
    return L"QZ720??H.264 ";
}

const NLX_CohuResponseRow* NLX_FindCohuResponseByRequest(const uint8_t* command, uint32_t count) {
    for (const NLX_CohuResponseRow& row : kResponses)
        if (BeginsWith(command, count, row.request))
            return &row;
    return nullptr;
}

const NLX_CohuResponseRow* NLX_FindCohuResponseByCore(const uint8_t* core, uint32_t count) {
    // Rows without a core are passed over, since a null text cannot be measured or compared.
    for (const NLX_CohuResponseRow& row : kResponses)
        if (row.core && BeginsWith(core, count, row.core))
            return &row;
    return nullptr;
}

const NLX_CohuCommandRow* NLX_FindCohuCommand(const uint8_t* command, uint32_t count) {
    for (const NLX_CohuCommandRow& row : kCommands) {
        if (!BeginsWith(command, count, row.pattern))
            continue;
        // Not negative, because the prefix test needs at least the pattern's length. A row with
        // another data length is skipped, so a later row with the same pattern can still match.
        const int64_t data = static_cast<int64_t>(count) - std::strlen(row.pattern);
        if (row.dataLength == NLX_COHU_ANY || data == row.dataLength)
            return &row;
    }
    return nullptr;
}
