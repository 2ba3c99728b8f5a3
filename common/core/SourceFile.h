#pragma once
// Source locations and the error trace.
//
//   return NLX_FAIL(NLX_STATUS_TIME_OUT);          // traces, then returns the code
//   NLX_LOG(NLX_LOG_ERROR, L"Open failed: %S", name);

#include <cstdint>
#include <span>
#include <string>

#include "core/Format.h"
#include "core/Status.h"

// One object per source file (in practice one per call site, see
// NLX_SOURCE_FILE), built once and never destroyed before exit. The display
// path and the short name are computed at construction, so concurrent first
// uses see one result.
class NLX_SourceFile {
  public:
    explicit NLX_SourceFile(const char* path);
    explicit NLX_SourceFile(const wchar_t* path);
    NLX_SourceFile(const NLX_SourceFile&) = delete;
    NLX_SourceFile& operator=(const NLX_SourceFile&) = delete;

    // The display path (the compiled path with the shortening rules applied).
    const wchar_t* GetPath() const { return m_resolved ? m_display.c_str() : nullptr; }
    // The display path's part after its last separator.
    const wchar_t* GetName() const { return m_name; }

  private:
    void Resolve();

    std::wstring m_display;
    const wchar_t* m_name = nullptr;
    bool m_resolved = false;
};

// The location of one call: display path and line.
struct NLX_SourceLocation {
    const wchar_t* path;
    int32_t line;

    // The printf-style entry point of every log call (types 0 to 17).
    template <class... A>
    void Log(int32_t type, NLX_FormatLiteral<wchar_t> format, const A&... args) const {
        const NLX_FormatArg list[sizeof...(A) + 1] = {NLX_FormatArg(args)...};
        LogArgs(type, format.View(), std::span<const NLX_FormatArg>(list, sizeof...(A)));
    }
    void LogArgs(int32_t type, std::wstring_view format, std::span<const NLX_FormatArg> args) const;

    // One entry holding a hex ("Hex[") or character ("Ascii[") dump of at most
    // 240 bytes, with the type's direction marker.
    void LogDump(bool ascii, int32_t type, const uint8_t* bytes, uint32_t count) const;

    // The last socket error (errno) with its system text.
    void LogSocketError(int32_t type) const;
    void LogSocketError(int32_t type, int error) const;
};

// Traces a failure: an "Abort" entry "<status name> at <short name>(<line>)".
void NLX_TraceError(const NLX_SourceFile& file, int32_t line, NLX_Status status);

inline NLX_Status NLX_TraceReturn(const NLX_SourceFile& file, int32_t line, NLX_Status status) {
    NLX_TraceError(file, line, status);
    return status;
}

// The source file object of the calling site: built on first use
// (thread-safe), so the hot path costs one initialisation check, and never
// destroyed, so that threads still running at exit can trace.
#define NLX_SOURCE_FILE()                                                            \
    ([]() -> const NLX_SourceFile& {                                                 \
        static const NLX_SourceFile& nlx_sourceFile = *new NLX_SourceFile(__FILE__); \
        return nlx_sourceFile;                                                       \
    }())

#define NLX_HERE (NLX_SourceLocation{NLX_SOURCE_FILE().GetPath(), __LINE__})
#define NLX_LOG(type, ...) NLX_HERE.Log((type), __VA_ARGS__)
#define NLX_TRACE(status) NLX_TraceError(NLX_SOURCE_FILE(), __LINE__, (status))
#define NLX_FAIL(status) NLX_TraceReturn(NLX_SOURCE_FILE(), __LINE__, (status))

inline NLX_Status NLX_TraceIfFailed(const NLX_SourceFile& file, int32_t line, NLX_Status status) {
    if (status != NLX_STATUS_OK)
        NLX_TraceError(file, line, status);
    return status;
}

// The status as it is, traced at the calling site when it is a failure: for
// passing a callee's result on, "return NLX_TRACED(child.Read(reader, token));".
#define NLX_TRACED(status) NLX_TraceIfFailed(NLX_SOURCE_FILE(), __LINE__, (status))

// The system's text for an error number (strerror_r), cut at its first line
// end. 0, or 200 (traced) when the system has no text; the string is then left
// as it was.
NLX_Status NLX_GetSystemErrorText(int error, std::wstring& text);

// "1024 Bytes", "1.00 KB", "1.00 MB", "1.00 GB".
void NLX_FormatByteCount(wchar_t* buffer, size_t length, uint64_t count);
std::wstring NLX_FormatByteCount(uint64_t count);
