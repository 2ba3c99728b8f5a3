/*
 * Turns a compiled-in path into a display path and a short name, and builds the log entries that
 * carry a source location: formatted text, byte dumps, socket errors and failure traces. The
 * location's logging methods end in LogArgs, which hands the entry to NLX_Log.
 * NLX_GetSystemErrorText reports its own failure through NLX_FAIL, so it leads back into
 * NLX_TraceError and the log. The byte count formatters stand apart and only build text.
 */
#include "core/SourceFile.h"

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "core/HexText.h"
#include "core/Log.h"

namespace {

struct Shortening {
    const wchar_t* fragment;
    const wchar_t* replacement;
};

// Long device family names are shortened so the log's file column stays narrow.
constexpr Shortening kShortenings[] = {
    {L"itachi", L""},
    {L"uillarborvideo", L"z.V."},
    {L"onyVisca", L".Vsc."},
};

// Matches are looked up in the original text, so a replacement is never searched again. The
// fragment must not be empty, or the search would find the same place forever. With the third rule
// "SonyViscaPort.cpp" becomes "S.Vsc.Port.cpp".
void ReplaceAll(std::wstring& text, std::wstring_view fragment, std::wstring_view replacement) {
    size_t at = text.find(fragment);
    if (at == std::wstring::npos)
        return;
    std::wstring rebuilt;
    size_t from = 0;
    for (; at != std::wstring::npos; at = text.find(fragment, from)) {
        rebuilt.append(text, from, at - from);
        rebuilt.append(replacement);
        from = at + fragment.size();
    }
    rebuilt.append(text, from, std::wstring::npos);
    text = std::move(rebuilt);
}

}  // namespace

NLX_SourceFile::NLX_SourceFile(const char* path) {
    // A null path leaves both GetPath and GetName null, since Resolve is not reached.
    if (path == nullptr)
        return;
    // Compiled paths are ASCII in this tree; other bytes keep their value.
    for (const char* p = path; *p; ++p)
        m_display.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    Resolve();
}

NLX_SourceFile::NLX_SourceFile(const wchar_t* path) {
    if (path == nullptr)
        return;
    m_display = path;
    Resolve();
}

void NLX_SourceFile::Resolve() {
    // Shortening comes first because m_name points into m_display; changing the string afterwards
    // could leave that pointer dangling.
    for (const Shortening& s : kShortenings) ReplaceAll(m_display, s.fragment, s.replacement);
    size_t separator = m_display.rfind(L'\\');
    // A slash counts only when the path has no backslash at all.
    if (separator == std::wstring::npos)
        separator = m_display.rfind(L'/');
    m_name = m_display.c_str() + (separator == std::wstring::npos ? 0 : separator + 1);
    m_resolved = true;
}

void NLX_SourceLocation::LogArgs(int32_t type, std::wstring_view format,
                                 std::span<const NLX_FormatArg> args) const {
    NLX_Log::AddToInstance(path, line, type, format, args);
}

void NLX_SourceLocation::LogDump(bool ascii, int32_t type, const uint8_t* bytes,
                                 uint32_t count) const {
    constexpr uint32_t kMaxDump = 240;
    const wchar_t* marker = L"] ?Type? ";
    switch (type) {
        case NLX_LOG_MSG_HEX_DEVICE:
            marker = L"] => ";
            break;
        case NLX_LOG_RSP_HEX_DEVICE:
            marker = L"] <= ";
            break;
        case NLX_LOG_MSG_HEX:
            marker = L"] ---> ";
            break;
        case NLX_LOG_RSP_HEX:
            marker = L"] <--- ";
            break;
        case NLX_LOG_DEV:
            marker = L"] Frag ";
            break;
        default:
            break;
    }
    if (!NLX_LogWantsText(type)) {
        Log(type, L"");  // the entry still counts; it carries no text
        return;
    }
    // The header shows the full count even when the dump is cut: 300 bytes give "Hex[300", the
    // marker, 240 dumped bytes and " ...".
    std::wstring text = NLX_Format(L"%s%u%s", ascii ? L"Ascii[" : L"Hex[", count, marker);
    // A null pointer dumps nothing, though the count is still shown.
    NLX_AppendHexDump(bytes, bytes ? std::min(count, kMaxDump) : 0, text, ascii);
    if (count > kMaxDump)
        text += L" ...";
    Log(type, L"%S", text);
}

void NLX_SourceLocation::LogSocketError(int32_t type) const {
    // errno is read here, before formatting or logging can overwrite it.
    LogSocketError(type, errno);
}

void NLX_SourceLocation::LogSocketError(int32_t type, int error) const {
    std::wstring message;
    // When there is no text, the lookup has already traced an entry of its own, so the log gets
    // two.
    if (NLX_GetSystemErrorText(error, message) == NLX_STATUS_OK) {
        Log(type, L"%s", NLX_Format(L"   Windows Socket Error(%d): %S", error, message));
    } else {
        Log(type, L"%s",
            NLX_Format(
                L"   Windows Socket Error(%d): FormatMessage returned error %d when looking for a "
                L"description of the error.",
                error, EINVAL));
    }
}

void NLX_TraceError(const NLX_SourceFile& file, int32_t line, NLX_Status status) {
    // The short name serves as the entry's path here, unlike NLX_HERE, which passes the display
    // path.
    NLX_SourceLocation location{file.GetName(), line};
    location.Log(NLX_LOG_ABORT, L"%S at %S(%d)", NLX_StatusName(status), file.GetName(), line);
}

NLX_Status NLX_GetSystemErrorText(int error, std::wstring& text) {
    char buffer[512];
    // GNU strerror_r returns the text, which may or may not be the buffer.
    const char* message = strerror_r(error, buffer, sizeof buffer);
    // An unknown number is answered with a text rather than an error, so the 13 characters of that
    // text's prefix are compared.
    if (message == nullptr || *message == '\0' || std::strncmp(message, "Unknown error", 13) == 0) {
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    std::wstring result = NLX_Format(L"%s", message);
    size_t end = result.find_first_of(L"\r\n");
    if (end != std::wstring::npos)
        result.resize(end);
    text = std::move(result);
    return NLX_STATUS_OK;
}

void NLX_FormatByteCount(wchar_t* buffer, size_t length, uint64_t count) {
    if (buffer == nullptr || length == 0)
        return;
    std::wstring text = NLX_FormatByteCount(count);
    // The length includes the terminator: a buffer of 5 receives "1024" from "1024 Bytes".
    size_t n = std::min(text.size(), length - 1);
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
}

std::wstring NLX_FormatByteCount(uint64_t count) {
    constexpr uint64_t kKilo = 1024;
    constexpr uint64_t kMega = kKilo * 1024;
    constexpr uint64_t kGiga = kMega * 1024;
    // The limit itself still counts as bytes: 1024 gives "1024 Bytes", while 1536 gives "1.50 KB".
    if (count <= kKilo)
        return NLX_Format(L"%I64u %s", count, L"Bytes");
    if (count <= kMega)
        return NLX_Format(L"%.2f %s", static_cast<double>(count) / kKilo, L"KB");
    if (count < kGiga)
        return NLX_Format(L"%.2f %s", static_cast<double>(count) / kMega, L"MB");
    return NLX_Format(L"%.2f %s", static_cast<double>(count) / kGiga, L"GB");
}
