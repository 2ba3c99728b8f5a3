#pragma once
// The binary ring log: a fixed-capacity area holding a 22-byte header and
// variable-length log records that wrap to the start of the area. Devices
// keep their operations logs in it; the program log can keep its own
// persistent copy of "System", "Error" and "Abort" entries in it.
//
// Area (little-endian): format word 1, version byte, active slot byte, then
// two (start, end) slots. Records from offset 22: type, tick, 8-byte date and
// time, text length, 7-bit text. Erased bytes are 0xFF.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Lock.h"
#include "core/Log.h"
#include "core/Status.h"

class NLX_Buffer;
class NLX_BufferDiskFile;

inline constexpr uint32_t NLX_LOG_BINARY_HEADER_SIZE = 22;
inline constexpr uint32_t NLX_LOG_BINARY_RECORD_HEADER_SIZE = 20;
inline constexpr uint32_t NLX_LOG_BINARY_TEXT_LIMIT = 8192;
inline constexpr uint32_t NLX_LOG_BINARY_FREE = 0xFFFFFFFFu;
inline constexpr uint32_t NLX_LOG_BINARY_CAPACITY_OF_BUFFER = 0;
inline constexpr uint32_t NLX_LOG_BINARY_CAPACITY_UNKNOWN = 0xFFFFFFFFu;

// The program's persistent device log: its file, size and version byte.
inline constexpr const wchar_t* NLX_PERSISTENT_LOG_FILE_NAME = L"QuillarborOplog";
inline constexpr uint32_t NLX_PERSISTENT_LOG_CAPACITY = 30720;
inline constexpr uint8_t NLX_PERSISTENT_LOG_VERSION = 2;

// Something that reads or writes a format over an attached buffer, which it
// may own.
class NLX_ReaderWriter {
  public:
    NLX_ReaderWriter() = default;
    virtual ~NLX_ReaderWriter() = default;
    NLX_ReaderWriter(const NLX_ReaderWriter&) = delete;
    NLX_ReaderWriter& operator=(const NLX_ReaderWriter&) = delete;

    // Attaches a buffer the caller keeps (null detaches).
    virtual void SetBuffer(NLX_Buffer* buffer);
    // Attaches a buffer this object owns from now on.
    virtual void SetBuffer(std::unique_ptr<NLX_Buffer> buffer);
    // 201 (traced) when none is attached.
    NLX_Status GetBuffer(NLX_Buffer*& buffer) const;

  protected:
    // Called after a buffer is attached and before an owned one is deleted.
    virtual NLX_Status OnBufferAttached() { return NLX_STATUS_OK; }
    virtual NLX_Status OnBufferReleasing() { return NLX_STATUS_OK; }

    NLX_Buffer* Buffer() const { return m_buffer; }

  private:
    void Release();

    NLX_Buffer* m_buffer = nullptr;
    std::unique_ptr<NLX_Buffer> m_owned;
};

class NLX_ReaderWriterLogBinary : public NLX_ReaderWriter {
  public:
    // The area begins at the log start offset in the buffer (0 in every use).
    // Capacity 0 takes the bytes the buffer holds when the header is read.
    NLX_ReaderWriterLogBinary(int32_t logStart, uint32_t capacity, uint8_t version);

    // Reads the header from the log start; reading then begins at the oldest
    // record.
    virtual NLX_Status Open();
    // Erases, then forgets the capacity.
    virtual NLX_Status Reset();
    // 0 with the next record in the entry, 104 when none is left, another
    // status on a damaged area.
    virtual NLX_Status ReadNext(NLX_LogEntry& entry);
    // Frees the oldest records as needed and appends one; 201 for a record
    // that can never fit. A call made while appending writes nothing.
    virtual NLX_Status Append(const NLX_LogEntry& entry);
    // Copies the whole area into the destination.
    virtual NLX_Status CopyTo(NLX_Buffer& destination);

    // The header's checks; deep also checks the oldest record's type.
    NLX_Status Validate(bool deep);
    // An empty log: the header and the first record position rewritten.
    NLX_Status Erase();

    uint8_t GetVersion() const { return m_version; }
    uint32_t GetStart() const { return m_start; }
    uint32_t GetEnd() const { return m_end; }
    uint32_t GetCapacity() const { return m_capacity; }

  private:
    bool IsEmpty() const {
        return m_start == NLX_LOG_BINARY_HEADER_SIZE && m_end == NLX_LOG_BINARY_HEADER_SIZE;
    }
    bool IsWrapped() const { return m_start > m_end; }

    NLX_Status SeekToLogStart(bool forWriting = false);
    NLX_Status ReadHeader();
    NLX_Status WriteHeader();
    NLX_Status ReadRecord(NLX_LogEntry& entry);
    NLX_Status AppendRecord(const NLX_LogEntry& entry);
    NLX_Status MakeRoom(const NLX_LogEntry& entry);
    // The length of the record at the position, 105 when there is none.
    NLX_Status SkipRecord(uint32_t position, uint32_t& length);
    void EraseRange(uint32_t first, uint32_t last);

    // Area positions; each call seeks first, since a file has one pointer.
    NLX_Status ReadExact(uint32_t position, void* destination, uint32_t count);
    NLX_Status ReadWord(uint32_t position, uint32_t& word);
    NLX_Status WriteExact(uint32_t position, const void* source, uint32_t count);
    NLX_Status BufferPosition(uint32_t position, int32_t& offset) const;

    NLX_Lock m_lock;
    std::vector<uint8_t> m_scratch;
    bool m_busy = false;
    int32_t m_logStart;
    uint32_t m_capacity;
    uint8_t m_version;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
    uint8_t m_slot = 0;
    uint32_t m_readPosition = 0;
};

// The 8-byte date and time of a record; an invalid time is 8 zero bytes.
void NLX_EncodeLogTime(const NLX_Timestamp& time, uint8_t (&bytes)[8]);
void NLX_DecodeLogTime(const uint8_t (&bytes)[8], NLX_Timestamp& time);

// <user data folder>/KVX/QuillarborOplog; the folder is created when missing.
std::wstring NLX_PersistentLogFilePath();
// Opens (or creates) the persistent log file for reading and writing, held
// exclusively, positioned at its start.
NLX_Status NLX_OpenPersistentLogFile(NLX_BufferDiskFile& file);

// The persistent device log, for NLX_Log::SetDeviceSinkFactory: opens the
// file, and erases a log that fails its checks.
std::unique_ptr<NLX_LogDeviceSink> NLX_OpenPersistentDeviceLog(std::wstring& report);
