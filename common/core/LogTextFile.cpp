#include "core/LogTextFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/Buffer.h"
#include "core/Clock.h"
#include "core/FilePath.h"
#include "core/Format.h"
#include "core/Lock.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "platform/system/UserFolders.h"

namespace {

// Wide text to the file's 8-bit text: characters up to 255 as one byte of the
// same value, others as "?"; padded with spaces to the width.
void AppendLatin1(std::string& out, std::wstring_view text, size_t width = 0) {
    for (wchar_t c : text) out += (c >= 0 && c <= 255) ? static_cast<char>(c) : '?';
    if (text.size() < width)
        out.append(width - text.size(), ' ');
}

std::string ToLatin1(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    AppendLatin1(out, text);
    return out;
}

// As "%<width>d" with a fill of ' ', "%0<width>d" with '0'.
void AppendNumber(std::string& out, int64_t value, size_t width, char fill) {
    char digits[24];
    const size_t size =
        static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    if (size >= width) {
        out.append(digits, size);
    } else if (fill == '0' && value < 0) {
        out += '-';
        out.append(width - size, '0');
        out.append(digits + 1, size - 1);
    } else {
        out.append(width - size, fill);
        out.append(digits, size);
    }
}

std::string ToBytes(const std::wstring& path) {
    return NLX_FileSystemPath(path);
}

std::wstring PageFileName(const std::wstring& folder, const std::wstring& baseName, int32_t slot) {
    std::wstring name = folder;
    NLX_FormatAppend(name, L"%S%d.txt", baseName, slot);
    return name;
}

int OpenFileNamed(const std::wstring& name) {
    return open(ToBytes(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void WriteText(int file, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(file, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

// Each page ends with its last lines; the older pages move up a slot and the
// new page opens in slot 1.
int NLX_LogTextFile::SwitchPages(int file, const std::vector<EndedPage>& pages) {
    for (const EndedPage& page : pages) {
        if (file >= 0) {
            WriteText(file, page.lines);
            close(file);
        }
        std::remove(
            ToBytes(PageFileName(page.folder, page.baseName, NLX_LOG_TEXT_FILE_PAGES)).c_str());
        for (int32_t slot = NLX_LOG_TEXT_FILE_PAGES - 1; slot >= 1; --slot) {
            std::rename(ToBytes(PageFileName(page.folder, page.baseName, slot)).c_str(),
                        ToBytes(PageFileName(page.folder, page.baseName, slot + 1)).c_str());
        }
        file = OpenFileNamed(PageFileName(page.folder, page.baseName, 1));
    }
    return file;
}

NLX_LogTextFile::NLX_LogTextFile(uint32_t linesPerPage)
    : m_linesPerPage(linesPerPage == 0 ? NLX_LOG_TEXT_FILE_PAGE_LINES : linesPerPage) {}

NLX_LogTextFile::~NLX_LogTextFile() {
    StopWriter();
    std::unique_lock<std::mutex> guard(m_lock);
    Drain(guard);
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
    std::unique_lock<std::mutex> guard(m_lock);
    Drain(guard);
    CloseFile();
    m_fileName = path;
    m_paging = false;
    m_linesInPage = 0;
}

std::wstring NLX_LogTextFile::PageFolder() const {
    // Nothing here logs: the log's receiver writes through this object.
    // Without a data folder the files go beside the executable.
    NLX_FilePath folder;
    const std::string data = NLX_UserDataHome();
    if (data.empty()) {
        folder.SetToFolder(NLX_FOLDER_PROGRAM);
    } else {
        NLX_MakeProgramFolders(data + "/KVX");
        NLX_Utf8ToWide(data + "/KVX/", folder, NLX_CONVERT_REPLACE_SILENT);
    }
    folder.EnsureTrailingSeparator();
    return folder;
}

std::wstring NLX_LogTextFile::MakeFileName(int32_t slot) const {
    return PageFileName(PageFolder(), m_baseName, slot);
}

bool NLX_LogTextFile::Restart(bool force) {
    std::unique_lock<std::mutex> guard(m_lock);
    Drain(guard);
    if (m_paging && !force) {
        m_newPageWanted = true;
        return true;
    }
    CloseFile();
    const bool opened = !m_fileName.empty() && OpenFile();
    m_linesInPage = 0;
    return opened;
}

void NLX_LogTextFile::CloseFile() {
    if (m_file >= 0)
        close(m_file);
    m_file = -1;
}

bool NLX_LogTextFile::OpenFile() {
    m_file = OpenFileNamed(m_fileName);
    return m_file >= 0;
}

void NLX_LogTextFile::Drain(std::unique_lock<std::mutex>& guard) {
    m_writeEnded.wait(guard, [this] { return !m_isWriting.load(); });
    m_file = SwitchPages(m_file, m_endedPages);
    m_endedPages.clear();
    if (m_file >= 0)
        WriteText(m_file, m_queued);
    m_queued.clear();
    m_written = m_appended;
}

bool NLX_LogTextFile::PageEnds() const {
    return !m_pageStarted || m_newPageWanted || m_linesInPage >= m_linesPerPage;
}

// Returns whether a new file must be created.
bool NLX_LogTextFile::PreparePage() {
    if (!m_paging)
        return m_linesInPage == 0 && m_file < 0;
    if (!PageEnds())
        return false;
    // The queued lines end the page before; the page files change when they
    // are written.
    const std::wstring folder = PageFolder();
    m_endedPages.push_back({std::move(m_queued), folder, m_baseName});
    m_queued.clear();
    ++m_pageNumber;
    m_pageStarted = true;
    m_newPageWanted = false;
    m_linesInPage = 0;
    m_fileName = PageFileName(folder, m_baseName, 1);
    return true;
}

void NLX_LogTextFile::WriteEntry(const NLX_LogEntry& entry) {
    Append(MakeLine(entry));
    Flush(true);
}

NLX_LogTextFile::Line NLX_LogTextFile::MakeLine(const NLX_LogEntry& entry) {
    Line line;
    MakeLine(entry, line);
    return line;
}

void NLX_LogTextFile::MakeLine(const NLX_LogEntry& entry, Line& line) {
    line.dated = entry.time.IsDateValid();
    line.tick = line.dated ? entry.tick : NLX_ClockTicks();
    const NLX_Timestamp time = line.dated ? entry.time : NLX_ClockLocalNow();
    // " %04d/%02d/%02d %02d:%02d:%02d.%03d %-12S %-50S%-7S%S", without the
    // wide formatter: every line passes here.
    std::string& out = line.body;
    out.clear();
    out.reserve(100 + entry.text.size());
    const int32_t fields[] = {time.year, time.month, time.day, time.hour, time.minute, time.second};
    const char before[] = {' ', '/', '/', ' ', ':', ':'};
    for (size_t i = 0; i < 6; ++i) {
        out += before[i];
        AppendNumber(out, fields[i], i == 0 ? 4 : 2, '0');
    }
    out += '.';
    AppendNumber(out, time.millisecond, 3, '0');
    out += ' ';
    AppendLatin1(out, NLX_LogTypeName(entry.type), 12);
    out += ' ';
    if (entry.shortName != nullptr) {
        AppendLatin1(out, entry.shortName, 50);
        const size_t at = out.size();
        out += '(';
        AppendNumber(out, entry.line, 0, ' ');
        out += ") ";
        if (out.size() - at < 7)
            out.append(7 - (out.size() - at), ' ');
    }
    AppendLatin1(out, entry.text);
}

void NLX_LogTextFile::Append(const Line& line) {
    std::unique_lock<std::mutex> guard(m_lock, std::defer_lock);
    NLX_TakeShortLock(guard);
    if (m_linesPerPage == 0)
        return;
    const bool newFile = PreparePage();
    if (line.dated && m_linesInPage == 0)
        m_lastTick = line.tick;
    if (newFile) {
        if (!m_paging && !OpenFile())
            return;
        if (!m_title.empty())
            m_queued += ToLatin1(NLX_Format(L"%S. Page %d of log\r\n", m_title, m_pageNumber));
    }
    if (!m_paging && m_file < 0)
        return;

    const size_t start = m_queued.size();
    AppendNumber(m_queued, static_cast<int32_t>(line.tick - m_lastTick), 6, ' ');
    // A long line is cut, but keeps its line end so the next line starts on
    // its own.
    const size_t room = NLX_LOG_TEXT_FILE_LINE_LIMIT - 2 - (m_queued.size() - start);
    m_queued.append(line.body, 0, room);
    m_queued += "\r\n";
    ++m_appended;
    ++m_linesInPage;
    m_lastTick = line.tick;
}

void NLX_LogTextFile::Flush(bool wait) {
    // The writer clears the flag in the section that finds the queue empty:
    // seen set after an Append, it is still to take that line.
    if (!wait && m_writerAwake.load())
        return;
    std::unique_lock<std::mutex> guard(m_lock, std::defer_lock);
    NLX_TakeShortLock(guard);
    if (!wait) {
        if ((m_queued.empty() && m_endedPages.empty()) || m_writerAwake.load() || m_stopping)
            return;
        if (!m_writer.joinable())
            m_writer = std::thread([this] { RunWriter(); });
        m_writerAwake = true;
        m_handedOver.notify_one();
        return;
    }
    if (m_isWriting) {
        const uint64_t mine = m_appended;
        m_writeEnded.wait(guard, [&] { return m_written >= mine; });
        return;
    }
    WriteQueue(guard);
}

void NLX_LogTextFile::WriteQueue(std::unique_lock<std::mutex>& guard) {
    m_isWriting = true;
    std::vector<EndedPage> ended;
    while (!m_queued.empty() || !m_endedPages.empty()) {
        // Outside the lock; the file stays open until Drain has seen this
        // write end, and only this writer switches pages meanwhile.
        ended.swap(m_endedPages);
        m_writing.swap(m_queued);
        const uint64_t through = m_appended;
        const bool switching = !ended.empty();
        int file = m_file;
        guard.unlock();
        file = SwitchPages(file, ended);
        ended.clear();
        WriteText(file, m_writing);
        m_writing.clear();
        NLX_TakeShortLock(guard);
        if (switching)
            m_file = file;
        m_written = through;
        m_writeEnded.notify_all();
    }
    m_isWriting = false;
    m_writeEnded.notify_all();
}

void NLX_LogTextFile::RunWriter() {
    pthread_setname_np(pthread_self(), "Text log");
    // Ordinary lines may wait this long, so that a burst costs few writes.
    constexpr auto kGather = std::chrono::milliseconds(1);
    std::unique_lock<std::mutex> guard(m_lock);
    while (!m_stopping) {
        m_handedOver.wait(guard, [this] { return m_stopping || m_writerAwake.load(); });
        if (m_stopping)
            break;
        m_handedOver.wait_for(guard, kGather, [this] { return m_stopping; });
        // A waiting flush may be writing now; what it leaves is this one's.
        m_writeEnded.wait(guard, [this] { return !m_isWriting; });
        WriteQueue(guard);
        m_writerAwake = false;
    }
    m_writerAwake = false;
}

void NLX_LogTextFile::StopWriter() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_handedOver.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}
