/*
 * Parses the factory tests' small text files from memory, and moves such files between disk and
 * strings. Both parsers walk the bytes through ForEachLine and scan each line with a LineScanner
 * of its own, so a bad line is noted and does not disturb the next one. The disk functions know
 * nothing of the line format: a caller can read a file into a string first and hand that to a
 * parser. No state is kept between calls.
 */
#include "devtest/PresetPositionFile.h"

#include <charconv>

#include "core/Buffer.h"
#include "core/SourceFile.h"

namespace {

// A longer file is cut at this size, and the read still reports success.
constexpr uint32_t kFileMax = 1u << 20;

// Reads the text a scanf format reads: spaces, then a number.
class LineScanner {
  public:
    explicit LineScanner(std::string_view line) : m_rest(line) {}
    template <class Number>
    bool Read(Number& value) {
        SkipSpaces();
        const char* end = m_rest.data() + m_rest.size();
        const char* first = m_rest.data();
        // std::from_chars takes neither leading spaces nor a plus sign, so both are skipped first.
        // For an unsigned number it refuses a minus sign: an index of "-1" makes an invalid line,
        // not a bad index.
        if (first != end && *first == '+')
            ++first;
        const auto [next, error] = std::from_chars(first, end, value);
        if (error != std::errc())
            return false;
        // Counts from the start of m_rest, so a skipped plus sign is removed too.
        m_rest.remove_prefix(static_cast<size_t>(next - m_rest.data()));
        return true;
    }
    bool Expect(char c) {
        if (m_rest.empty() || m_rest.front() != c)
            return false;
        m_rest.remove_prefix(1);
        return true;
    }

  private:
    void SkipSpaces() {
        while (!m_rest.empty() &&
               (m_rest.front() == ' ' || m_rest.front() == '\t' || m_rest.front() == '\r' ||
                m_rest.front() == '\v' || m_rest.front() == '\f'))
            m_rest.remove_prefix(1);
    }
    std::string_view m_rest;
};

// Calls the visitor with each line (without its end), blank lines left out.
template <class Visit>
void ForEachLine(std::string_view bytes, Visit visit) {
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view line = bytes.substr(0, end);
        // The last line may lack its line end: find then gives npos and the rest is taken whole.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.find_first_not_of(" \t\r\v\f") == std::string_view::npos)
            continue;
        if (!visit(line))
            return;
    }
}

}  // namespace

NLX_PresetFileContent NLX_ParsePresetFile(std::string_view bytes) {
    NLX_PresetFileContent content;
    ForEachLine(bytes, [&](std::string_view line) {
        LineScanner scan(line);
        uint32_t index = 0;
        NLX_PresetFilePosition position;
        if (line.size() > NLX_PRESET_FILE_LINE_MAX || !scan.Read(index) || !scan.Expect(':') ||
            !scan.Read(position.pan) || !scan.Read(position.tilt) || !scan.Read(position.zoom)) {
            // A fault costs its own line only; returning true goes on to the next.
            content.faults.push_back({false, 0});
            return true;
        }
        if (index >= NLX_PRESET_FILE_ENTRIES) {
            content.faults.push_back({true, index});
            return true;
        }
        position.valid = true;
        // A later line with the same index replaces the earlier one.
        content.positions[index] = position;
        return true;
    });
    return content;
}

bool NLX_ParseTiltFile(std::string_view bytes, int32_t& tilt, uint32_t& invalidLines) {
    invalidLines = 0;
    bool found = false;
    ForEachLine(bytes, [&](std::string_view line) {
        LineScanner scan(line);
        // The first number ends the search; text after it on the line is not looked at.
        if (line.size() <= NLX_PRESET_FILE_LINE_MAX && scan.Read(tilt)) {
            found = true;
            return false;
        }
        ++invalidLines;
        return true;
    });
    return found;
}

NLX_Status NLX_ReadSmallTextFile(std::wstring_view path, std::string& bytes) {
    NLX_BufferDiskFile file;
    NLX_Status status = file.Open(path, NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING);
    if (status != NLX_STATUS_OK)
        return status;
    bytes.assign(kFileMax, '\0');
    size_t used = 0;
    while (used < bytes.size()) {
        // The count goes in as the room left and comes back as the bytes read.
        uint32_t count = static_cast<uint32_t>(bytes.size() - used);
        status = file.Read(bytes.data() + used, count);
        if (status != NLX_STATUS_OK)
            break;
        used += count;
    }
    bytes.resize(used);
    return status == NLX_STATUS_FILE_END_OF_FILE || status == NLX_STATUS_OK ? NLX_STATUS_OK
                                                                            : status;
}

NLX_Status NLX_WriteSmallTextFile(std::wstring_view path, std::string_view text) {
    NLX_BufferDiskFile file;
    NLX_Status status = file.Open(path, NLX_FILE_ACCESS_WRITE, NLX_FILE_CREATE_ALWAYS);
    if (status != NLX_STATUS_OK)
        return status;
    uint32_t count = static_cast<uint32_t>(text.size());
    status = file.Write(text.data(), count);
    // The status of Close is returned too, so a failure that shows up only at closing reaches the
    // caller.
    return status != NLX_STATUS_OK ? NLX_FAIL(status) : file.Close();
}
