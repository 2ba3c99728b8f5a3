#include "core/LogTextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/Buffer.h"
#include "core/Clock.h"
#include "core/FilePath.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "platform/system/UserFolders.h"

namespace {

// Wide text to the file's 8-bit text: characters up to 255 as one byte of the
// same value, others as "?".
std::string ToLatin1(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) out += (c >= 0 && c <= 255) ? static_cast<char>(c) : '?';
    return out;
}

std::string ToBytes(const std::wstring& path) {
    return NLX_FileSystemPath(path);
}

}  // namespace

NLX_LogTextFile::NLX_LogTextFile(uint32_t linesPerPage)
    : m_linesPerPage(linesPerPage == 0 ? NLX_LOG_TEXT_FILE_PAGE_LINES : linesPerPage) {}

NLX_LogTextFile::~NLX_LogTextFile() {
    CloseFile();
}

void NLX_LogTextFile::SetBaseName(const std::wstring& name) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_baseName = name;
}

void NLX_LogTextFile::SetTitle(const std::wstring& title) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_title = title;
}

void NLX_LogTextFile::SetFixedFileName(const std::wstring& path) {
    std::lock_guard<std::mutex> guard(m_lock);
    CloseFile();
    m_fileName = path;
    m_paging = false;
    m_linesInPage = 0;
}

std::wstring NLX_LogTextFile::MakeFileName(int32_t slot) const {
    // Nothing here logs: the log's receiver writes through this object.
    // Without a data folder the files go beside the executable.
    NLX_FilePath name;
    const std::string data = NLX_UserDataHome();
    if (data.empty()) {
        name.SetToFolder(NLX_FOLDER_PROGRAM);
    } else {
        NLX_MakeProgramFolders(data + "/KVX");
        NLX_Utf8ToWide(data + "/KVX/", name, NLX_CONVERT_REPLACE_SILENT);
    }
    name.EnsureTrailingSeparator();
    NLX_FormatAppend(name, L"%S%d.txt", m_baseName, slot);
    return name;
}

void NLX_LogTextFile::Restart(bool force) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_paging && !force) {
        m_newPageWanted = true;
        return;
    }
    CloseFile();
    if (!m_fileName.empty())
        OpenFile();
    m_linesInPage = 0;
}

void NLX_LogTextFile::CloseFile() {
    if (m_file >= 0)
        close(m_file);
    m_file = -1;
}

bool NLX_LogTextFile::OpenFile() {
    m_file = open(ToBytes(m_fileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return m_file >= 0;
}

// Returns whether a new file must be created.
bool NLX_LogTextFile::PreparePage() {
    if (!m_paging)
        return m_linesInPage == 0 && m_file < 0;
    if (m_pageStarted && !m_newPageWanted && m_linesInPage < m_linesPerPage)
        return false;
    CloseFile();
    std::remove(ToBytes(MakeFileName(NLX_LOG_TEXT_FILE_PAGES)).c_str());
    for (int32_t slot = NLX_LOG_TEXT_FILE_PAGES - 1; slot >= 1; --slot) {
        std::rename(ToBytes(MakeFileName(slot)).c_str(), ToBytes(MakeFileName(slot + 1)).c_str());
    }
    ++m_pageNumber;
    m_pageStarted = true;
    m_newPageWanted = false;
    m_linesInPage = 0;
    m_fileName = MakeFileName(1);
    return true;
}

void NLX_LogTextFile::WriteText(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(m_file, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void NLX_LogTextFile::WriteEntry(const NLX_LogEntry& entry) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_linesPerPage == 0)
        return;
    const bool newFile = PreparePage();

    NLX_Timestamp time = entry.time;
    uint32_t tick = entry.tick;
    if (time.IsDateValid()) {
        if (m_linesInPage == 0)
            m_lastTick = tick;
    } else {
        time = NLX_ClockLocalNow();
        tick = NLX_ClockTicks();
    }

    std::wstring name, line;
    int nameWidth = 0, lineWidth = 0;
    if (entry.shortName != nullptr) {
        name = entry.shortName;
        line = NLX_Format(L"(%d) ", entry.line);
        nameWidth = 50;
        lineWidth = 7;
    }

    if (newFile) {
        if (!OpenFile())
            return;
        if (!m_title.empty())
            WriteText(ToLatin1(NLX_Format(L"%S. Page %d of log\r\n", m_title, m_pageNumber)));
    }
    if (m_file < 0)
        return;

    std::wstring text =
        NLX_Format(L"%6d %04d/%02d/%02d %02d:%02d:%02d.%03d %-12S %-*S%-*S%S",
                   static_cast<int32_t>(tick - m_lastTick), time.year, time.month, time.day,
                   time.hour, time.minute, time.second, time.millisecond,
                   NLX_LogTypeName(entry.type), nameWidth, name, lineWidth, line, entry.text);
    std::string bytes = ToLatin1(text);
    // A long line is cut, but keeps its line end so the next line starts on
    // its own.
    if (bytes.size() > NLX_LOG_TEXT_FILE_LINE_LIMIT - 2)
        bytes.resize(NLX_LOG_TEXT_FILE_LINE_LIMIT - 2);
    bytes += "\r\n";
    WriteText(bytes);
    ++m_linesInPage;
    m_lastTick = tick;
}
