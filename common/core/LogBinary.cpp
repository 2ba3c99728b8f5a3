#include "core/LogBinary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#include "core/Buffer.h"
#include "core/FilePath.h"
#include "core/Format.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UserTexts.h"

namespace {

constexpr uint32_t kHeader = NLX_LOG_BINARY_HEADER_SIZE;
constexpr uint32_t kRecordHeader = NLX_LOG_BINARY_RECORD_HEADER_SIZE;
constexpr uint32_t kLastType = NLX_LOG_TYPE_COUNT - 1;
// Erase fills the header and the first record position.
constexpr uint32_t kEraseFill = 42;
constexpr uint32_t kTextPiece = 1024;

void PutWord(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// Passes a failure on, tracing it unless it is the end of the data.
NLX_Status PassRead(NLX_Status status, const NLX_SourceFile& file, int32_t line) {
    if (status != NLX_STATUS_OK && status != NLX_STATUS_FILE_END_OF_FILE)
        NLX_TraceError(file, line, status);
    return status;
}
#define NLX_PASS_READ(status) PassRead((status), NLX_SOURCE_FILE(), __LINE__)

// Entries of the program log that outlive the program.
class PersistentDeviceLog final : public NLX_LogDeviceSink {
  public:
    explicit PersistentDeviceLog(std::unique_ptr<NLX_ReaderWriterLogBinary> log)
        : m_log(std::move(log)) {}
    void Append(const NLX_LogEntry& entry) override { m_log->Append(entry); }

  private:
    std::unique_ptr<NLX_ReaderWriterLogBinary> m_log;
};

}  // namespace

// ---- NLX_ReaderWriter

void NLX_ReaderWriter::Release() {
    if (m_owned)
        OnBufferReleasing();
    m_owned.reset();
    m_buffer = nullptr;
}

void NLX_ReaderWriter::SetBuffer(NLX_Buffer* buffer) {
    Release();
    m_buffer = buffer;
    if (m_buffer)
        OnBufferAttached();
}

void NLX_ReaderWriter::SetBuffer(std::unique_ptr<NLX_Buffer> buffer) {
    Release();
    m_owned = std::move(buffer);
    m_buffer = m_owned.get();
    if (m_buffer)
        OnBufferAttached();
}

NLX_Status NLX_ReaderWriter::GetBuffer(NLX_Buffer*& buffer) const {
    buffer = m_buffer;
    return m_buffer ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_INVALID_CALL);
}

// ---- The record's date and time

void NLX_EncodeLogTime(const NLX_Timestamp& time, uint8_t (&bytes)[8]) {
    std::fill(std::begin(bytes), std::end(bytes), uint8_t{0});
    if (!time.IsValid())
        return;
    bytes[0] = static_cast<uint8_t>(time.millisecond >> 8);
    bytes[1] = static_cast<uint8_t>(time.millisecond);
    bytes[2] = static_cast<uint8_t>(time.second);
    bytes[3] = static_cast<uint8_t>(time.minute);
    bytes[4] = static_cast<uint8_t>(time.hour);
    bytes[5] = static_cast<uint8_t>(time.day);
    bytes[6] = static_cast<uint8_t>((time.month & 0x0F) | ((time.year >> 8) & 0x0F) << 4);
    bytes[7] = static_cast<uint8_t>(time.year);
}

void NLX_DecodeLogTime(const uint8_t (&bytes)[8], NLX_Timestamp& time) {
    time.Invalidate();
    if (std::all_of(std::begin(bytes), std::end(bytes), [](uint8_t b) { return b == 0; }))
        return;
    time.millisecond = bytes[0] << 8 | bytes[1];
    time.second = bytes[2];
    time.minute = bytes[3];
    time.hour = bytes[4];
    time.day = bytes[5];
    time.month = bytes[6] & 0x0F;
    time.year = (bytes[6] >> 4) << 8 | bytes[7];
    if (time.IsDateValid())
        time.UpdateDayOfWeek();
}

// ---- NLX_ReaderWriterLogBinary

NLX_ReaderWriterLogBinary::NLX_ReaderWriterLogBinary(int32_t logStart, uint32_t capacity,
                                                     uint8_t version)
    : m_logStart(logStart), m_capacity(capacity), m_version(version) {
    if (logStart < 0)
        NLX_LOG(NLX_LOG_ERROR, L"Invalid offset for log start write position");
}

NLX_Status NLX_ReaderWriterLogBinary::BufferPosition(uint32_t position, int32_t& offset) const {
    int64_t at = static_cast<int64_t>(m_logStart) + position;
    if (m_logStart < 0 || at > INT32_MAX)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    offset = static_cast<int32_t>(at);
    return NLX_STATUS_OK;
}

// The write position moves only for a write: in memory it is the end of the
// data, and moving it back would hide the records behind it.
NLX_Status NLX_ReaderWriterLogBinary::SeekToLogStart(bool forWriting) {
    NLX_Buffer* buffer = nullptr;
    NLX_Status status = GetBuffer(buffer);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (m_logStart < 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    status = forWriting ? buffer->SeekWrite(NLX_SEEK_BEGIN, m_logStart)
                        : buffer->SeekRead(NLX_SEEK_BEGIN, m_logStart);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

NLX_Status NLX_ReaderWriterLogBinary::ReadExact(uint32_t position, void* destination,
                                                uint32_t count) {
    NLX_Buffer* buffer = nullptr;
    int32_t offset = 0;
    NLX_Status status = GetBuffer(buffer);
    if (status == NLX_STATUS_OK)
        status = BufferPosition(position, offset);
    if (status == NLX_STATUS_OK)
        status = buffer->SeekRead(NLX_SEEK_BEGIN, offset);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    for (uint32_t done = 0; done < count;) {
        uint32_t got = count - done;
        status = buffer->Read(bytes + done, got);
        if (status != NLX_STATUS_OK)
            return NLX_PASS_READ(status);
        if (got == 0)
            return NLX_STATUS_FILE_END_OF_FILE;
        done += got;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_ReaderWriterLogBinary::ReadWord(uint32_t position, uint32_t& word) {
    uint8_t bytes[4];
    NLX_Status status = ReadExact(position, bytes, sizeof bytes);
    if (status != NLX_STATUS_OK)
        return NLX_PASS_READ(status);
    word = GetWord(bytes);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ReaderWriterLogBinary::WriteExact(uint32_t position, const void* source,
                                                 uint32_t count) {
    NLX_Buffer* buffer = nullptr;
    int32_t offset = 0;
    NLX_Status status = GetBuffer(buffer);
    if (status == NLX_STATUS_OK)
        status = BufferPosition(position, offset);
    if (status == NLX_STATUS_OK)
        status = buffer->SeekWrite(NLX_SEEK_BEGIN, offset);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint32_t put = count;
    status = buffer->Write(source, put);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return put == count ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

NLX_Status NLX_ReaderWriterLogBinary::Open() {
    NLX_Status status = SeekToLogStart();
    if (status == NLX_STATUS_OK)
        status = ReadHeader();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_readPosition = m_start;
    return NLX_STATUS_OK;
}

// The write position is left alone (see SeekToLogStart); writes seek for
// themselves.
NLX_Status NLX_ReaderWriterLogBinary::ReadHeader() {
    NLX_Status status = NLX_STATUS_OK;
    if (m_capacity == NLX_LOG_BINARY_CAPACITY_OF_BUFFER) {
        NLX_Buffer* buffer = nullptr;
        status = GetBuffer(buffer);
        if (status == NLX_STATUS_OK)
            status = SeekToLogStart();
        if (status == NLX_STATUS_OK)
            status = buffer->GetReadAvailable(m_capacity);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    uint8_t header[kHeader];
    if (m_capacity < 4 || ReadExact(0, header, sizeof header) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    const uint8_t slot = header[5];
    if (GetWord(header) != 1 || slot > 1)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    const uint32_t start = GetWord(header + 6 + 8 * slot);
    const uint32_t end = GetWord(header + 10 + 8 * slot);
    // Positions inside the header would have records overwrite it.
    if (start > m_capacity || end > m_capacity || start < kHeader || end < kHeader ||
        (start != kHeader && start < end)) {
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    m_start = start;
    m_end = end;
    m_version = header[4];
    return NLX_STATUS_OK;
}

// Commits start and end: the slot that is not in force is filled first and
// the one-byte write of the slot selector switches to it.
NLX_Status NLX_ReaderWriterLogBinary::WriteHeader() {
    uint8_t header[kHeader];
    NLX_Status status = ReadExact(0, header, sizeof header);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    PutWord(header, 1);
    header[4] = m_version;
    uint8_t* slot = header + 6 + 8 * (m_slot & 1);
    PutWord(slot, m_start);
    PutWord(slot + 4, m_end);
    status = WriteExact(0, header, sizeof header);
    if (status == NLX_STATUS_OK)
        status = WriteExact(5, &m_slot, 1);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ReaderWriterLogBinary::Validate(bool deep) {
    if (IsEmpty())
        return NLX_STATUS_OK;
    NLX_Status status = ReadHeader();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (!deep || IsEmpty())
        return NLX_STATUS_OK;
    uint32_t type = 0;
    status = ReadWord(m_start, type);
    if (status != NLX_STATUS_OK || type > kLastType)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ReaderWriterLogBinary::Erase() {
    m_start = m_end = m_readPosition = kHeader;
    m_slot = 0;
    NLX_Buffer* buffer = nullptr;
    if (SeekToLogStart(true) != NLX_STATUS_OK || GetBuffer(buffer) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    NLX_Status status = buffer->Fill(0xFF, kEraseFill);
    if (status == NLX_STATUS_OK)
        status = WriteHeader();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ReaderWriterLogBinary::Reset() {
    NLX_Status status = Erase();
    m_capacity = NLX_LOG_BINARY_CAPACITY_UNKNOWN;
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ReaderWriterLogBinary::CopyTo(NLX_Buffer& destination) {
    NLX_Buffer* buffer = nullptr;
    NLX_Status status = SeekToLogStart();
    if (status == NLX_STATUS_OK)
        status = GetBuffer(buffer);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint32_t size = m_capacity;
    if (size == NLX_LOG_BINARY_CAPACITY_OF_BUFFER || size == NLX_LOG_BINARY_CAPACITY_UNKNOWN) {
        status = buffer->GetReadAvailable(size);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_PASS_READ(destination.CopyFrom(*buffer, size));
}

NLX_Status NLX_ReaderWriterLogBinary::ReadNext(NLX_LogEntry& entry) {
    NLX_LockObject guard(m_lock);
    return ReadRecord(entry);
}

NLX_Status NLX_ReaderWriterLogBinary::ReadRecord(NLX_LogEntry& entry) {
    while (m_readPosition != m_end) {
        const uint32_t position = m_readPosition;
        // The tail of a wrapped log runs to the first free position, or to
        // the end of the area when its last record ends there (or too close
        // to it for a type word).
        const bool tail = IsWrapped() && position > m_end;
        const uint64_t limit = tail ? m_capacity : m_end;
        uint32_t type = NLX_LOG_BINARY_FREE;
        if (!tail || uint64_t{position} + 4 <= limit) {
            NLX_Status status = ReadWord(position, type);
            if (status != NLX_STATUS_OK)
                return NLX_PASS_READ(status);
        }
        if (type == NLX_LOG_BINARY_FREE) {
            // Only the tail goes on at the first record position; a free
            // position before the end is the end of what can be read.
            if (!tail)
                break;
            m_readPosition = kHeader;
            continue;
        }
        uint8_t fields[16];
        NLX_Status status = ReadExact(position + 4, fields, sizeof fields);
        if (status != NLX_STATUS_OK)
            return NLX_PASS_READ(status);
        const uint32_t length = GetWord(fields + 12);
        if (type > kLastType || length > NLX_LOG_BINARY_TEXT_LIMIT ||
            uint64_t{position} + kRecordHeader + length > limit) {
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        std::string text(length, '\0');
        for (uint32_t done = 0; done < length;) {
            const uint32_t piece = std::min(length - done, kTextPiece);
            status = ReadExact(position + kRecordHeader + done, text.data() + done, piece);
            if (status != NLX_STATUS_OK)
                return NLX_PASS_READ(status);
            done += piece;
        }
        m_readPosition = position + kRecordHeader + length;
        entry.type = static_cast<int32_t>(type);
        entry.tick = GetWord(fields);
        uint8_t time[8];
        std::copy(fields + 4, fields + 12, time);
        NLX_DecodeLogTime(time, entry.time);
        entry.text.assign(text.size(), L'?');
        for (size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x80)
                entry.text[i] = static_cast<wchar_t>(byte);
        }
        return NLX_STATUS_OK;
    }
    return NLX_STATUS_NO_MORE_ITEMS;
}

NLX_Status NLX_ReaderWriterLogBinary::Append(const NLX_LogEntry& entry) {
    NLX_LockObject guard(m_lock);
    // An entry logged by this append (a trace) reaches this log again.
    if (m_busy)
        return NLX_STATUS_OK;
    m_busy = true;
    NLX_Status status = MakeRoom(entry);
    if (status == NLX_STATUS_OK)
        status = AppendRecord(entry);
    m_busy = false;
    return status;
}

namespace {

// Longer texts would make a record that no reader accepts.
uint32_t StoredTextLength(const NLX_LogEntry& entry) {
    return static_cast<uint32_t>(std::min<size_t>(entry.text.size(), NLX_LOG_BINARY_TEXT_LIMIT));
}

}  // namespace

NLX_Status NLX_ReaderWriterLogBinary::AppendRecord(const NLX_LogEntry& entry) {
    const uint32_t length = StoredTextLength(entry);
    m_scratch.resize(kRecordHeader + length);
    uint8_t* record = m_scratch.data();
    PutWord(record, static_cast<uint32_t>(entry.type));
    PutWord(record + 4, entry.tick);
    uint8_t time[8];
    NLX_EncodeLogTime(entry.time, time);
    std::copy(std::begin(time), std::end(time), record + 8);
    PutWord(record + 16, length);
    for (uint32_t i = 0; i < length; ++i) {
        const wchar_t c = entry.text[i];
        record[kRecordHeader + i] = c >= 0 && c < 0x80 ? static_cast<uint8_t>(c) : '?';
    }
    const uint32_t oldEnd = m_end;
    NLX_Status status = WriteExact(m_end, record, static_cast<uint32_t>(m_scratch.size()));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_slot ^= 1;
    m_end = oldEnd + static_cast<uint32_t>(m_scratch.size());
    status = WriteHeader();
    if (status != NLX_STATUS_OK) {
        // What is in force on disk is the previous header at best.
        m_slot ^= 1;
        m_end = oldEnd;
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_ReaderWriterLogBinary::SkipRecord(uint32_t position, uint32_t& length) {
    if (uint64_t{position} + kRecordHeader > m_capacity)
        return NLX_STATUS_OPERATION_FAILED;
    uint32_t type = 0;
    NLX_Status status = ReadWord(position, type);
    if (status != NLX_STATUS_OK)
        return status;
    if (type > kLastType)
        return NLX_STATUS_OPERATION_FAILED;
    uint32_t textLength = 0;
    status = ReadWord(position + 16, textLength);
    if (status != NLX_STATUS_OK)
        return status;
    if (textLength > NLX_LOG_BINARY_TEXT_LIMIT ||
        uint64_t{position} + kRecordHeader + textLength > m_capacity) {
        return NLX_STATUS_OPERATION_FAILED;
    }
    length = kRecordHeader + textLength;
    return NLX_STATUS_OK;
}

void NLX_ReaderWriterLogBinary::EraseRange(uint32_t first, uint32_t last) {
    NLX_Buffer* buffer = nullptr;
    int32_t offset = 0;
    if (last < first || GetBuffer(buffer) != NLX_STATUS_OK ||
        BufferPosition(first, offset) != NLX_STATUS_OK ||
        buffer->SeekWrite(NLX_SEEK_BEGIN, offset) != NLX_STATUS_OK) {
        return;
    }
    buffer->Fill(0xFF, last - first + 1);
}

NLX_Status NLX_ReaderWriterLogBinary::MakeRoom(const NLX_LogEntry& entry) {
    // Before a header is read or written, end would point into the header.
    if (m_start < kHeader || m_end < kHeader)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (entry.type < 0 || entry.type > static_cast<int32_t>(kLastType))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const uint64_t need = uint64_t{StoredTextLength(entry)} + kRecordHeader;
    if (m_capacity < kHeader || need > m_capacity - kHeader)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const bool empty = IsEmpty();
    struct Range {
        uint32_t first, last;
    };
    std::vector<Range> erase;
    // Where the records that may be freed stop: after a wrap, the records
    // from the old end on are being erased.
    uint64_t dataLimit = m_capacity;
    if (m_end + need > m_capacity) {
        if (m_start >= m_end)
            m_start = kHeader;
        if (m_end < m_capacity)
            erase.push_back({m_end, m_capacity - 1});
        dataLimit = m_end;
        m_end = kHeader;
    }
    if (m_end <= m_start && m_end + need >= m_start) {
        if (empty)
            return NLX_STATUS_OK;
        uint32_t p = m_start;
        uint32_t length = 0;
        auto isRecord = [&](uint32_t at) {
            return at < dataLimit && SkipRecord(at, length) == NLX_STATUS_OK;
        };
        while (p - m_start <= need) {
            if (isRecord(p)) {
                erase.push_back({p, p + length - 1});
                p += length;
                continue;
            }
            if (m_capacity - p < need && p < m_capacity)
                erase.push_back({p, m_capacity - 1});
            p = kHeader;
            break;
        }
        // A start on a free position would fail the next opening's check.
        if (p != kHeader && !isRecord(p))
            p = kHeader;
        m_start = p;
    }
    NLX_Status status = WriteHeader();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (const Range& range : erase) EraseRange(range.first, range.last);
    return NLX_STATUS_OK;
}

// ---- The persistent device log

std::wstring NLX_PersistentLogFilePath() {
    NLX_FilePath path;
    if (path.SetToFile(NLX_FOLDER_DEVICE_LOG, NLX_PERSISTENT_LOG_FILE_NAME) == NLX_STATUS_OK)
        path.CreateFolders();
    return path;
}

NLX_Status NLX_OpenPersistentLogFile(NLX_BufferDiskFile& file) {
    NLX_Status status =
        file.Open(NLX_PersistentLogFilePath(), NLX_FILE_ACCESS_READ | NLX_FILE_ACCESS_WRITE,
                  NLX_FILE_OPEN_ALWAYS);
    if (status == NLX_STATUS_OK)
        status = file.SeekRead(NLX_SEEK_BEGIN, 0);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

std::unique_ptr<NLX_LogDeviceSink> NLX_OpenPersistentDeviceLog(std::wstring& report) {
    std::unique_ptr<NLX_ReaderWriterLogBinary> log(new (std::nothrow) NLX_ReaderWriterLogBinary(
        0, NLX_PERSISTENT_LOG_CAPACITY, NLX_PERSISTENT_LOG_VERSION));
    std::unique_ptr<NLX_BufferDiskFile> file(new (std::nothrow) NLX_BufferDiskFile());
    if (!log || !file) {
        report = L"The persistent device log could not be created";
        return nullptr;
    }
    errno = 0;
    if (NLX_OpenPersistentLogFile(*file) != NLX_STATUS_OK) {
        const int error = errno;
        std::wstring text;
        NLX_GetWindowsErrorText(error, text);
        report =
            NLX_Format(L"The persistent device log could not be opened: '%S' (%d)", text, error);
        return nullptr;
    }
    log->SetBuffer(std::move(file));
    if (log->Validate(true) != NLX_STATUS_OK) {
        log->Erase();
        report = L"The persistent device log was not valid and has been erased";
    }
    std::unique_ptr<NLX_LogDeviceSink> sink(new (std::nothrow) PersistentDeviceLog(std::move(log)));
    if (!sink)
        report = L"The persistent device log could not be created";
    return sink;
}
