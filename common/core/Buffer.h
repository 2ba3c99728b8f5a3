#pragma once
// Byte buffers: one interface for a source and sink of bytes with separate
// read and write positions, over growable memory, fixed memory or a file.
// Reading past the data gives NLX_STATUS_FILE_END_OF_FILE (603), untraced:
// loops that read until 603 treat it as their normal end.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Format.h"
#include "core/Status.h"

// Seek origins.
inline constexpr int32_t NLX_SEEK_BEGIN = 0;
inline constexpr int32_t NLX_SEEK_CURRENT = 1;
inline constexpr int32_t NLX_SEEK_END = 2;

// Counts are in/out: the caller passes the wanted count and receives the count
// done. Seeks take a signed offset and return the new position when asked.
class NLX_Buffer {
  public:
    virtual ~NLX_Buffer() = default;

    virtual NLX_Status ReadByte(uint8_t& byte);
    virtual NLX_Status Read(void* destination, uint32_t& count) = 0;
    virtual NLX_Status ReadAt(void* destination, uint32_t& count, uint32_t position);
    virtual NLX_Status GetReadAvailable(uint32_t& count);

    virtual NLX_Status WriteByte(uint8_t byte);
    virtual NLX_Status Write(const void* source, uint32_t& count) = 0;
    virtual NLX_Status WriteAt(const void* source, uint32_t& count, uint32_t position);
    virtual NLX_Status GetWriteAvailable(uint32_t& count);

    // Writes the count of one byte value.
    virtual NLX_Status Fill(uint8_t value, uint32_t count);
    // Copies everything the source has left to read.
    virtual NLX_Status CopyFrom(NLX_Buffer& source);
    virtual NLX_Status CopyFrom(NLX_Buffer& source, uint32_t count);

    virtual NLX_Status RewindRead();
    virtual NLX_Status RewindWrite();
    // NLX_STATUS_NOT_IMPLEMENTED in the base.
    virtual NLX_Status SeekRead(int32_t origin, int32_t offset, uint32_t* position = nullptr);
    virtual NLX_Status SeekWrite(int32_t origin, int32_t offset, uint32_t* position = nullptr);
    virtual NLX_Status GetReadPosition(uint32_t& position);
    virtual NLX_Status GetWritePosition(uint32_t& position);
};

// Growable memory. Grows in steps that double from 512 bytes up to 1 MiB, so
// appending received data stays cheap. The write position is the data's end.
class NLX_BufferRam : public NLX_Buffer {
  public:
    NLX_BufferRam() = default;
    NLX_BufferRam(const NLX_BufferRam&) = delete;
    NLX_BufferRam& operator=(const NLX_BufferRam&) = delete;
    ~NLX_BufferRam() override = default;

    using NLX_Buffer::CopyFrom;

    NLX_Status ReadByte(uint8_t& byte) override;
    NLX_Status Read(void* destination, uint32_t& count) override;
    NLX_Status GetReadAvailable(uint32_t& count) override;
    NLX_Status Write(const void* source, uint32_t& count) override;
    NLX_Status GetWriteAvailable(uint32_t& count) override;
    // Reads the source straight into the storage.
    NLX_Status CopyFrom(NLX_Buffer& source, uint32_t count) override;
    // Positions may move anywhere up to the capacity; "end" is the capacity.
    NLX_Status SeekRead(int32_t origin, int32_t offset, uint32_t* position = nullptr) override;
    NLX_Status SeekWrite(int32_t origin, int32_t offset, uint32_t* position = nullptr) override;

    // Reallocates to exactly the capacity, keeping the data that fits.
    NLX_Status Resize(uint32_t capacity);

    uint32_t GetCapacity() const { return m_capacity; }
    // The storage from its start; the data runs up to the write position.
    const uint8_t* GetData() const { return m_storage.get(); }

  private:
    std::unique_ptr<uint8_t[]> m_storage;  // cleared when allocated
    uint32_t m_capacity = 0;
    uint32_t m_readPosition = 0;
    uint32_t m_writePosition = 0;
    uint32_t m_growthStep = 512;
};

// Memory of a fixed capacity. A write that does not fit writes nothing and
// gives 603. Reads stop at the write position (the data's end), and a seek
// from the end is relative to it, so bytes never written are never read.
class NLX_BufferRamFixed : public NLX_Buffer {
  public:
    explicit NLX_BufferRamFixed(uint32_t capacity);
    NLX_BufferRamFixed(const NLX_BufferRamFixed&) = delete;
    NLX_BufferRamFixed& operator=(const NLX_BufferRamFixed&) = delete;
    ~NLX_BufferRamFixed() override = default;

    NLX_Status Read(void* destination, uint32_t& count) override;
    NLX_Status GetReadAvailable(uint32_t& count) override;
    NLX_Status Write(const void* source, uint32_t& count) override;
    NLX_Status GetWriteAvailable(uint32_t& count) override;
    NLX_Status SeekRead(int32_t origin, int32_t offset, uint32_t* position = nullptr) override;
    NLX_Status SeekWrite(int32_t origin, int32_t offset, uint32_t* position = nullptr) override;

    uint32_t GetCapacity() const { return m_capacity; }
    const uint8_t* GetData() const { return m_storage.get(); }

  private:
    std::unique_ptr<uint8_t[]> m_storage;
    uint32_t m_capacity;
    uint32_t m_readPosition = 0;
    uint32_t m_writePosition = 0;
};

// Access bits and open modes of NLX_BufferDiskFile::Open.
inline constexpr uint32_t NLX_FILE_ACCESS_READ = 1;
inline constexpr uint32_t NLX_FILE_ACCESS_WRITE = 2;
inline constexpr uint32_t NLX_FILE_OPEN_EXISTING = 0;
inline constexpr uint32_t NLX_FILE_OPEN_ALWAYS = 1;    // opens or creates
inline constexpr uint32_t NLX_FILE_CREATE_NEW = 2;     // fails when the file exists
inline constexpr uint32_t NLX_FILE_CREATE_ALWAYS = 3;  // creates or truncates

// A file. It has one file pointer: the read and the write position are the
// same position. Paths are wide text, stored on disk as UTF-8.
class NLX_BufferDiskFile : public NLX_Buffer {
  public:
    NLX_BufferDiskFile() = default;
    NLX_BufferDiskFile(const NLX_BufferDiskFile&) = delete;
    NLX_BufferDiskFile& operator=(const NLX_BufferDiskFile&) = delete;
    ~NLX_BufferDiskFile() override;

    // A file opened for reading alone may be opened by other readers; any
    // other access holds the file exclusively (among the framework's files).
    NLX_Status Open(std::wstring_view path, uint32_t access, uint32_t mode);
    NLX_Status Close();
    bool IsOpen() const { return m_fd >= 0; }

    NLX_Status Read(void* destination, uint32_t& count) override;
    NLX_Status GetReadAvailable(uint32_t& count) override;
    NLX_Status Write(const void* source, uint32_t& count) override;
    // No limit: 0xFFFFFFFF.
    NLX_Status GetWriteAvailable(uint32_t& count) override;
    NLX_Status SeekRead(int32_t origin, int32_t offset, uint32_t* position = nullptr) override;
    NLX_Status SeekWrite(int32_t origin, int32_t offset, uint32_t* position = nullptr) override;

    // Deletes a file; quiet leaves a failure unlogged (it is still returned).
    static NLX_Status RemoveFile(std::wstring_view path, bool quiet);

    // Replaces the file with the formatted 8-bit text. The file is written
    // beside the old one and renamed over it, owner access only, because
    // some of these files hold credentials.
    template <class... A>
    static NLX_Status WriteTextFile(std::wstring_view path, NLX_FormatLiteral<char> format,
                                    const A&... args) {
        return WriteTextFileContent(path, NLX_Format(format, args...));
    }
    static NLX_Status WriteTextFileContent(std::wstring_view path, std::string_view text);

  private:
    NLX_Status Seek(int32_t origin, int32_t offset, uint32_t* position);

    int m_fd = -1;
};

// An aligned block of bytes, not a byte stream: scratch space for building
// records and frames. It grows exactly and is reused (ResetUsed) to avoid
// allocations. It owns its storage, or uses the caller's memory after Attach.
class NLX_BufferFixed {
  public:
    // An alignment of 0 is taken as 1.
    explicit NLX_BufferFixed(uint32_t alignment = 1);
    NLX_BufferFixed(const NLX_BufferFixed&) = delete;
    NLX_BufferFixed& operator=(const NLX_BufferFixed&) = delete;
    virtual ~NLX_BufferFixed() = default;

    // New storage of exactly the capacity, cleared, keeping the bytes in use
    // that fit.
    NLX_Status Reserve(uint32_t capacity);
    // Grows owned storage as needed; attached memory never grows (105).
    NLX_Status Append(const void* bytes, uint32_t count);
    // Appends everything the source has left to read.
    NLX_Status AppendFrom(NLX_Buffer& source);
    // Counts bytes written straight into the data as used.
    NLX_Status Advance(uint32_t count);
    void FillAll(uint8_t value);
    void Attach(void* pointer, uint32_t size);
    void Clear();
    void ResetUsed() { m_used = 0; }

    uint8_t* GetData() const { return m_data; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetUsed() const { return m_used; }
    bool OwnsStorage() const { return m_owns; }

  private:
    std::unique_ptr<uint8_t[]> m_owned;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
    uint8_t* m_data = nullptr;
    uint32_t m_alignment;
    bool m_owns = true;
};

// The program's file names on disk: the wide path as UTF-8.
std::string NLX_FileSystemPath(std::wstring_view path);
