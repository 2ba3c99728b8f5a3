#pragma once
// The two tables of the Cohu protocol. Their order is part of the protocol:
// rows that share a pattern or a core are told apart by which comes first
// ("ZI" with and without a data byte, "cdS" and "cdS1", "mP-" and "mP").

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr int32_t NLX_COHU_ANY = -1;

// A request a Cohu device takes: the command bytes, the data bytes that
// follow them (NLX_COHU_ANY: any number), whether more are accepted, the
// reply core the device answers with (nullptr: none) and the case number of
// the device side's handler.
struct NLX_CohuCommandRow {
    const char* pattern;
    int32_t dataLength;
    bool longerAllowed;
    const char* echo;
    int32_t caseNumber;
};

// The reply a request waits for: the request's command bytes, the query name
// of the trace, the frame overhead and the body (core and data) length, the
// reply core (nullptr: the acknowledge alone) and the decoding kind.
struct NLX_CohuResponseRow {
    const char* request;
    const wchar_t* queryName;
    uint32_t overhead;
    uint32_t body;
    const char* core;
    int32_t kind;
};

// A unit model's code at the start of the version reply (13 characters),
// and the length of the model text the controller keeps of it.
struct NLX_CohuModelCode {
    const wchar_t* code;
    int32_t model;
    size_t textLength;
};

std::span<const NLX_CohuCommandRow> NLX_CohuCommandTable();
std::span<const NLX_CohuResponseRow> NLX_CohuResponseTable();
std::span<const NLX_CohuModelCode> NLX_CohuModelCodes();
// The code of the model, or "QZ720??H.264 " for a model without one.
const wchar_t* NLX_CohuModelCodeOf(int32_t model);

// The first response row whose request pattern the command bytes begin with
// (a request frame from position 2 on, 'count' bytes), or nullptr.
const NLX_CohuResponseRow* NLX_FindCohuResponseByRequest(const uint8_t* command, uint32_t count);
// The first response row whose core the reply bytes begin with, or nullptr.
const NLX_CohuResponseRow* NLX_FindCohuResponseByCore(const uint8_t* core, uint32_t count);
// The first command row whose pattern the command bytes begin with and whose
// data length is any or exactly the bytes after the pattern, or nullptr.
const NLX_CohuCommandRow* NLX_FindCohuCommand(const uint8_t* command, uint32_t count);
