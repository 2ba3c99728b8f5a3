#pragma once
// The paged text log: log entries as lines of 8-bit text in up to four page
// files <application data>/KVX/<base name>1.txt (newest) .. 4.txt (oldest),
// or in one fixed file.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class NLX_LogEntry;

inline constexpr uint32_t NLX_LOG_TEXT_FILE_PAGE_LINES = 2048;
inline constexpr uint32_t NLX_LOG_TEXT_FILE_UNLIMITED = 0xFFFFFFFFu;
inline constexpr int32_t NLX_LOG_TEXT_FILE_PAGES = 4;
// The longest line written, line end included.
inline constexpr size_t NLX_LOG_TEXT_FILE_LINE_LIMIT = 4095;

class NLX_LogTextFile {
  public:
    // 0 lines per page gives the default page size.
    explicit NLX_LogTextFile(uint32_t linesPerPage = 0);
    ~NLX_LogTextFile();
    NLX_LogTextFile(const NLX_LogTextFile&) = delete;
    NLX_LogTextFile& operator=(const NLX_LogTextFile&) = delete;

    // "_Log" until set; the controller uses "_KVXQuendrelLog".
    void SetBaseName(const std::wstring& name);
    // When not empty, each page starts with "<title>. Page <n> of log".
    void SetTitle(const std::wstring& title);
    // Writes to that one file, without paging.
    void SetFixedFileName(const std::wstring& path);

    // Without force (and paging on) the next line starts a new page;
    // otherwise the current file is created again empty. False when that
    // file cannot be created.
    bool Restart(bool force);
    // Writes one line; a line that cannot be written is dropped.
    void WriteEntry(const NLX_LogEntry& entry);

    // WriteEntry in three steps, so that callers that serialise their
    // entries under a lock of their own hold it only to fix the order:
    // MakeLine formats outside every lock, Append queues the line behind
    // those appended before, Flush writes the queue outside the caller's
    // lock. Flush without wait hands the queue to the log's writer thread,
    // which lets a burst gather for a millisecond so that one write carries
    // it, and returns at once. Flush with wait returns once the queue is
    // written. Restart and closing write the queue first; a page switch is
    // made by the queue's writer, after the page's last lines.
    struct Line {
        std::string body;  // after the ticks column, without the line end
        uint32_t tick = 0;
        bool dated = false;
    };
    static Line MakeLine(const NLX_LogEntry& entry);
    // MakeLine into a line whose text buffer is used again.
    static void MakeLine(const NLX_LogEntry& entry, Line& line);
    void Append(const Line& line);
    void Flush(bool wait);

    // <folder>/<base name><slot>.txt; the folder is $XDG_DATA_HOME/KVX (or
    // ~/.local/share/KVX), created when missing.
    std::wstring MakeFileName(int32_t slot) const;
    const std::wstring& GetFileName() const { return m_fileName; }
    int32_t GetPageNumber() const { return m_pageNumber; }

  private:
    bool PageEnds() const;
    bool PreparePage();
    // The folder of the page files, created when missing.
    std::wstring PageFolder() const;
    bool OpenFile();
    void CloseFile();
    // Under m_lock: waits for the write under way and writes the rest of the
    // queue, with its page switches, before the file changes.
    void Drain(std::unique_lock<std::mutex>& guard);
    // Under m_lock: writes the queue outside it, as the one writer.
    void WriteQueue(std::unique_lock<std::mutex>& guard);
    void RunWriter();
    void StopWriter();

    // What every appended line changes, together and apart from what the
    // flushing threads read.
    alignas(64) std::mutex m_lock;
    uint32_t m_linesPerPage;
    uint32_t m_linesInPage = 0;
    uint32_t m_lastTick = 0;
    int m_file = -1;
    bool m_pageStarted = false;
    bool m_newPageWanted = false;
    bool m_paging = true;
    // Lines queued for m_file, and counts of the lines queued and of those
    // whose write has ended (written or dropped).
    std::string m_queued;
    uint64_t m_appended = 0;
    uint64_t m_written = 0;
    int32_t m_pageNumber = 0;
    std::wstring m_fileName;
    std::wstring m_baseName = L"_Log";
    std::wstring m_title;
    // Page switches not yet made, oldest first: the last lines of the page
    // before, then the new page's folder and base name. The one writer of
    // the queue makes them, so that no appending thread waits on the files.
    struct EndedPage {
        std::string lines;
        std::wstring folder;
        std::wstring baseName;
    };
    std::vector<EndedPage> m_endedPages;
    // Makes the switches, after the last lines of each page; returns the file
    // now written (-1 when it could not be opened: its lines are dropped).
    static int SwitchPages(int file, const std::vector<EndedPage>& pages);
    // While set, one thread writes m_writing's text outside the lock (changed
    // under the lock).
    std::atomic<bool> m_isWriting{false};
    std::string m_writing;
    std::condition_variable m_writeEnded;
    // The writer thread of Flush without wait, started by the first one. It
    // is awake (set under the lock) from a hand-over until it finds the
    // queue empty.
    std::thread m_writer;
    alignas(64) std::atomic<bool> m_writerAwake{false};
    bool m_stopping = false;
    std::condition_variable m_handedOver;
};
