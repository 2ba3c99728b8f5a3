/*
 * Reads, writes, seeks and copies bytes through one interface over growing memory, memory of fixed
 * size and disk files. NLX_Buffer builds helpers such as ReadAt, Fill and CopyFrom out of Read,
 * Write and the seek methods, which the kinds of buffer supply. The memory kinds hold separate
 * read and write positions, and the write position also marks the end of the readable data; a disk
 * file has a single position for both. NLX_BufferFixed is a plain block of memory, owned or
 * attached, that is filled from its start.
 */
#include "core/Buffer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UserTexts.h"
#include "platform/system/FileReplace.h"

namespace {

constexpr uint32_t kFillBlock = 1024;
constexpr uint32_t kCopyBlock = 5120;
constexpr uint32_t kMaxGrowthStep = 1048576;

// Passes a failure on, tracing it unless it is the end of the data.
NLX_Status PassRead(NLX_Status status, const NLX_SourceFile& file, int32_t line) {
    // The end of the data is how a read loop normally stops, so it is not treated as an error.
    if (status != NLX_STATUS_OK && status != NLX_STATUS_FILE_END_OF_FILE)
        NLX_TraceError(file, line, status);
    return status;
}
// A macro so that the trace carries the file and line of the caller instead of PassRead's own.
#define NLX_PASS_READ(status) PassRead((status), NLX_SOURCE_FILE(), __LINE__)

// Moves a memory position: origins "begin" and "current" stay within 0 ..
// limit, "end" counts back from the end.
NLX_Status SeekMemory(uint32_t& current, uint32_t limit, uint32_t end, int32_t origin,
                      int32_t offset, uint32_t* position) {
    // 64 bits signed, so that a sum below 0 or above the limit shows up in the range test instead
    // of wrapping: position 10 moved by -20 gives -10 and is refused.
    int64_t next = current;
    switch (origin) {
        case NLX_SEEK_BEGIN:
            next = offset;
            break;
        case NLX_SEEK_CURRENT:
            next = static_cast<int64_t>(current) + offset;
            break;
        case NLX_SEEK_END:
            if (offset > 0)
                return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
            next = static_cast<int64_t>(end) + offset;
            break;
        // An unknown origin leaves the position where it is and reports it.
        default:
            break;
    }
    if (next < 0 || next > limit)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    current = static_cast<uint32_t>(next);
    if (position)
        *position = current;
    return NLX_STATUS_OK;
}

// The trailing () zeroes the memory, and nothrow gives null instead of an exception, so callers
// must test the result.
std::unique_ptr<uint8_t[]> AllocateCleared(uint32_t size) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]());
}

}  // namespace

// ---- NLX_Buffer

NLX_Status NLX_Buffer::ReadByte(uint8_t& byte) {
    uint32_t count = 1;
    return NLX_PASS_READ(Read(&byte, count));
}

// Moves the read position for good: later reads go on after these bytes.
NLX_Status NLX_Buffer::ReadAt(void* destination, uint32_t& count, uint32_t position) {
    // The seek offset is a signed 32-bit number; a larger position would turn negative in the
    // cast.
    if (position > INT32_MAX)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = SeekRead(NLX_SEEK_BEGIN, static_cast<int32_t>(position));
    if (status != NLX_STATUS_OK) {
        count = 0;
        return NLX_FAIL(status);
    }
    return NLX_PASS_READ(Read(destination, count));
}

// Without an override a source reports nothing to read, so CopyFrom without a count copies nothing
// from it and succeeds.
NLX_Status NLX_Buffer::GetReadAvailable(uint32_t& count) {
    count = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Buffer::WriteByte(uint8_t byte) {
    uint32_t count = 1;
    NLX_Status status = Write(&byte, count);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Buffer::WriteAt(const void* source, uint32_t& count, uint32_t position) {
    if (position > INT32_MAX)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = SeekWrite(NLX_SEEK_BEGIN, static_cast<int32_t>(position));
    if (status != NLX_STATUS_OK) {
        count = 0;
        return NLX_FAIL(status);
    }
    status = Write(source, count);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Buffer::GetWriteAvailable(uint32_t& count) {
    count = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Buffer::Fill(uint8_t value, uint32_t count) {
    uint8_t block[kFillBlock];
    std::memset(block, value, sizeof block);
    while (count > 0) {
        // Write may take less than asked and says so in done, so the loop goes on with the rest.
        // 2500 bytes go out as 1024, 1024 and 452 when each write is complete.
        uint32_t done = std::min(count, kFillBlock);
        NLX_Status status = Write(block, done);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // A sink that takes nothing would never finish.
        if (done == 0)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        count -= std::min(done, count);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Buffer::CopyFrom(NLX_Buffer& source) {
    uint32_t count = 0;
    NLX_Status status = source.GetReadAvailable(count);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = CopyFrom(source, count);
    return NLX_PASS_READ(status);
}

// Moves the data through a block on the stack, 5120 bytes at a time: 12000 bytes take reads of
// 5120, 5120 and 1760 if none is short. When the source ends early, the bytes copied so far stay
// written and the result is end of file.
NLX_Status NLX_Buffer::CopyFrom(NLX_Buffer& source, uint32_t count) {
    uint8_t block[kCopyBlock];
    while (count > 0) {
        uint32_t got = std::min(count, kCopyBlock);
        NLX_Status status = source.Read(block, got);
        if (status == NLX_STATUS_FILE_END_OF_FILE)
            return status;
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // A successful read of nothing counts as the end; otherwise the loop would not finish.
        if (got == 0)
            return NLX_STATUS_FILE_END_OF_FILE;
        uint32_t put = got;
        status = Write(block, put);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // A short write would lose the rest of the block.
        if (put != got)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        count -= std::min(got, count);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Buffer::RewindRead() {
    NLX_Status status = SeekRead(NLX_SEEK_BEGIN, 0);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Buffer::RewindWrite() {
    NLX_Status status = SeekWrite(NLX_SEEK_BEGIN, 0);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Buffers that cannot seek inherit this, and ReadAt, RewindRead and GetReadPosition then fail too.
NLX_Status NLX_Buffer::SeekRead(int32_t, int32_t, uint32_t*) {
    return NLX_STATUS_NOT_IMPLEMENTED;
}

NLX_Status NLX_Buffer::SeekWrite(int32_t, int32_t, uint32_t*) {
    return NLX_STATUS_NOT_IMPLEMENTED;
}

NLX_Status NLX_Buffer::GetReadPosition(uint32_t& position) {
    NLX_Status status = SeekRead(NLX_SEEK_CURRENT, 0, &position);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Buffer::GetWritePosition(uint32_t& position) {
    NLX_Status status = SeekWrite(NLX_SEEK_CURRENT, 0, &position);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- NLX_BufferRam

NLX_Status NLX_BufferRam::ReadByte(uint8_t& byte) {
    if (m_readPosition >= m_writePosition)
        return NLX_STATUS_FILE_END_OF_FILE;
    byte = m_storage[m_readPosition++];
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferRam::Read(void* destination, uint32_t& count) {
    // A seek may put the read position past the write position; the test keeps the unsigned
    // difference from wrapping.
    uint32_t available = m_readPosition < m_writePosition ? m_writePosition - m_readPosition : 0;
    count = std::min(count, available);
    if (count == 0)
        return NLX_STATUS_FILE_END_OF_FILE;
    std::memcpy(destination, m_storage.get() + m_readPosition, count);
    m_readPosition += count;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferRam::GetReadAvailable(uint32_t& count) {
    count = m_readPosition < m_writePosition ? m_writePosition - m_readPosition : 0;
    return NLX_STATUS_OK;
}

// Copies all of count or nothing, growing the storage when it is short. Growing frees the old
// block before the copy, so source must not point into this buffer.
NLX_Status NLX_BufferRam::Write(const void* source, uint32_t& count) {
    if (m_capacity - m_writePosition < count) {
        // The step doubles as the buffer grows, which keeps the number of reallocations low for
        // large data.
        if (m_capacity >= 2 * static_cast<uint64_t>(m_growthStep) &&
            m_growthStep < kMaxGrowthStep) {
            m_growthStep *= 2;
        }
        // Rounds up to whole steps and leaves some room: with a step of 1024, 100 bytes add 1024,
        // 1024 bytes add 2048 and 3000 bytes add 3072. The step is a divisor and must not be 0.
        uint64_t capacity =
            m_writePosition + static_cast<uint64_t>(m_growthStep) *
                                  ((static_cast<uint64_t>(count) + m_growthStep) / m_growthStep);
        if (capacity > UINT32_MAX) {
            // The last step may not fit in 32 bits; the exact size still may.
            capacity = static_cast<uint64_t>(m_writePosition) + count;
            if (capacity > UINT32_MAX) {
                count = 0;
                return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
            }
        }
        NLX_Status status = Resize(static_cast<uint32_t>(capacity));
        if (status != NLX_STATUS_OK) {
            count = 0;
            return NLX_FAIL(status);
        }
    }
    if (count > 0)
        std::memcpy(m_storage.get() + m_writePosition, source, count);
    m_writePosition += count;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferRam::GetWriteAvailable(uint32_t& count) {
    count = m_capacity - m_writePosition;
    return NLX_STATUS_OK;
}

// Grows to the exact size and reads straight into the storage, without the block of the general
// version. It makes a single read, and the write position moves by what that read delivered.
NLX_Status NLX_BufferRam::CopyFrom(NLX_Buffer& source, uint32_t count) {
    if (static_cast<uint64_t>(m_capacity) < static_cast<uint64_t>(m_writePosition) + count) {
        if (static_cast<uint64_t>(m_writePosition) + count > UINT32_MAX) {
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        }
        NLX_Status status = Resize(m_writePosition + count);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    if (count == 0)
        return NLX_STATUS_OK;
    uint32_t got = count;
    NLX_Status status = source.Read(m_storage.get() + m_writePosition, got);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_writePosition += std::min(got, count);
    return NLX_STATUS_OK;
}

// For this buffer the end is the capacity, not the write position as in NLX_BufferRamFixed.
NLX_Status NLX_BufferRam::SeekRead(int32_t origin, int32_t offset, uint32_t* position) {
    return SeekMemory(m_readPosition, m_capacity, m_capacity, origin, offset, position);
}

NLX_Status NLX_BufferRam::SeekWrite(int32_t origin, int32_t offset, uint32_t* position) {
    return SeekMemory(m_writePosition, m_capacity, m_capacity, origin, offset, position);
}

// Keeps the data up to the write position; bytes past it are not carried over and become zero. The
// new block is allocated before the old one is let go, so a failed allocation leaves the buffer
// unchanged. Capacity 0 frees the storage.
NLX_Status NLX_BufferRam::Resize(uint32_t capacity) {
    std::unique_ptr<uint8_t[]> storage;
    if (capacity > 0) {
        storage = AllocateCleared(capacity);
        if (!storage)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        uint32_t keep = std::min(m_writePosition, capacity);
        if (keep > 0)
            std::memcpy(storage.get(), m_storage.get(), keep);
    }
    m_storage = std::move(storage);
    m_capacity = capacity;
    // After shrinking, both positions must lie within the new capacity; the unsigned subtraction
    // in Write relies on it.
    m_readPosition = std::min(m_readPosition, capacity);
    m_writePosition = std::min(m_writePosition, capacity);
    return NLX_STATUS_OK;
}

// ---- NLX_BufferRamFixed

// Cleared, so that seeking the write position ahead never leaves old memory
// between the data.
NLX_BufferRamFixed::NLX_BufferRamFixed(uint32_t capacity)
    : m_storage(AllocateCleared(capacity)), m_capacity(m_storage ? capacity : 0) {}

NLX_Status NLX_BufferRamFixed::Read(void* destination, uint32_t& count) {
    uint32_t available = m_readPosition < m_writePosition ? m_writePosition - m_readPosition : 0;
    count = std::min(count, available);
    if (count == 0)
        return NLX_STATUS_FILE_END_OF_FILE;
    std::memcpy(destination, m_storage.get() + m_readPosition, count);
    m_readPosition += count;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferRamFixed::GetReadAvailable(uint32_t& count) {
    count = m_readPosition < m_writePosition ? m_writePosition - m_readPosition : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferRamFixed::Write(const void* source, uint32_t& count) {
    // The size is fixed, so a write that does not fit is refused whole, with count 0 and end of
    // file as the status.
    if (m_capacity - m_writePosition < count) {
        count = 0;
        return NLX_FAIL(NLX_STATUS_FILE_END_OF_FILE);
    }
    if (count > 0)
        std::memcpy(m_storage.get() + m_writePosition, source, count);
    m_writePosition += count;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferRamFixed::GetWriteAvailable(uint32_t& count) {
    count = m_capacity - m_writePosition;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferRamFixed::SeekRead(int32_t origin, int32_t offset, uint32_t* position) {
    // The limit is the capacity, so a seek may go past the written data; Read then reports end of
    // file until writing catches up.
    return SeekMemory(m_readPosition, m_capacity, m_writePosition, origin, offset, position);
}

NLX_Status NLX_BufferRamFixed::SeekWrite(int32_t origin, int32_t offset, uint32_t* position) {
    return SeekMemory(m_writePosition, m_capacity, m_writePosition, origin, offset, position);
}

// ---- NLX_BufferFixed

NLX_BufferFixed::NLX_BufferFixed(uint32_t alignment)
    : m_alignment(alignment == 0 ? 1 : alignment) {}

// Also turns attached memory into owned memory: the used bytes are copied and the attached block
// is left to its owner. A capacity below m_used cuts the data off.
NLX_Status NLX_BufferFixed::Reserve(uint32_t capacity) {
    size_t size = static_cast<size_t>(capacity) + m_alignment - 1;
    std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[size]());
    if (!storage)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    uintptr_t address = reinterpret_cast<uintptr_t>(storage.get());
    // With alignment 16 and an address 5 past a multiple of 16 the start moves by 11; the outer
    // remainder turns a move of 16 into 0 when the address is aligned already.
    uint8_t* data = storage.get() + (m_alignment - address % m_alignment) % m_alignment;
    uint32_t keep = std::min(m_used, capacity);
    if (keep > 0)
        std::memcpy(data, m_data, keep);
    // Only now may the old block go: m_data can point into it and was the source of the copy.
    m_owned = std::move(storage);
    m_owns = true;
    m_data = data;
    m_capacity = capacity;
    m_used = keep;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferFixed::Append(const void* bytes, uint32_t count) {
    uint64_t needed = static_cast<uint64_t>(m_used) + count;
    if (needed > m_capacity) {
        // Attached memory belongs to the caller and has a fixed size, so it is not replaced here.
        if (!m_owns || needed > UINT32_MAX)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        NLX_Status status = Reserve(static_cast<uint32_t>(needed));
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    if (count > 0)
        std::memcpy(m_data + m_used, bytes, count);
    m_used += count;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferFixed::AppendFrom(NLX_Buffer& source) {
    uint32_t count = 0;
    NLX_Status status = source.GetReadAvailable(count);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (count == 0)
        return NLX_STATUS_OK;
    uint64_t needed = static_cast<uint64_t>(m_used) + count;
    if (needed > m_capacity) {
        if (needed > UINT32_MAX)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        status = Reserve(static_cast<uint32_t>(needed));
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    uint32_t got = count;
    status = source.Read(m_data + m_used, got);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_used += std::min(got, count);
    return NLX_STATUS_OK;
}

// Counts bytes as used without copying any, for data placed in the memory directly.
NLX_Status NLX_BufferFixed::Advance(uint32_t count) {
    if (static_cast<uint64_t>(m_used) + count > m_capacity)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    m_used += count;
    return NLX_STATUS_OK;
}

void NLX_BufferFixed::FillAll(uint8_t value) {
    if (m_capacity > 0)
        std::memset(m_data, value, m_capacity);
}

// Borrows the memory: the caller keeps ownership and must keep it alive as long as it is attached.
void NLX_BufferFixed::Attach(void* pointer, uint32_t size) {
    m_owned.reset();
    m_data = static_cast<uint8_t*>(pointer);
    m_capacity = pointer ? size : 0;
    m_used = 0;
    m_alignment = 1;
    m_owns = false;
}

void NLX_BufferFixed::Clear() {
    m_owned.reset();
    m_data = nullptr;
    m_capacity = 0;
    m_used = 0;
}

// ---- NLX_BufferDiskFile

std::string NLX_FileSystemPath(std::wstring_view path) {
    std::string bytes;
    NLX_WideToUtf8(path, bytes);
    return bytes;
}

NLX_BufferDiskFile::~NLX_BufferDiskFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

NLX_Status NLX_BufferDiskFile::Open(std::wstring_view path, uint32_t access, uint32_t mode) {
    if (m_fd >= 0)
        return NLX_FAIL(NLX_STATUS_FILE_ALREADY_OPENED);
    access &= NLX_FILE_ACCESS_READ | NLX_FILE_ACCESS_WRITE;
    int flags = O_CLOEXEC;
    flags |= access == (NLX_FILE_ACCESS_READ | NLX_FILE_ACCESS_WRITE) ? O_RDWR
             : access == NLX_FILE_ACCESS_WRITE                        ? O_WRONLY
                                                                      : O_RDONLY;
    int fd = -1;
    int error = EINVAL;
    if (mode <= NLX_FILE_CREATE_ALWAYS) {
        // Indexed by mode, so the order follows the mode constants: existing file only, create if
        // missing, create and fail if present, create and empty.
        static constexpr int kModeFlags[] = {0, O_CREAT, O_CREAT | O_EXCL, O_CREAT | O_TRUNC};
        std::string name = NLX_FileSystemPath(path);
        do {
            fd = ::open(name.c_str(), flags | kModeFlags[mode], 0666);
        } while (fd < 0 && errno == EINTR);
        error = errno;
    }
    // Readers share the file; any writer holds it alone.
    if (fd >= 0 &&
        ::flock(fd, (access == NLX_FILE_ACCESS_READ ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        // LOCK_NB makes a held lock fail at once; it is reported as a busy file. errno is taken
        // before close can change it.
        error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        std::wstring text;
        NLX_GetWindowsErrorText(error, text);
        NLX_LOG(NLX_LOG_DEV, L"BufferDiskFile - Failed to open file '%S' (%S)", path, text);
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    }
    m_fd = fd;
    return NLX_STATUS_OK;
}

// Closing also releases the lock taken in Open.
NLX_Status NLX_BufferDiskFile::Close() {
    if (m_fd < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    ::close(m_fd);
    m_fd = -1;
    return NLX_STATUS_OK;
}

// One read call, repeated only when a signal interrupts it, so count may come back smaller than
// asked before the end of the file.
NLX_Status NLX_BufferDiskFile::Read(void* destination, uint32_t& count) {
    uint32_t wanted = count;
    count = 0;
    if (m_fd < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (wanted == 0)
        return NLX_STATUS_OK;
    ssize_t got;
    do {
        got = ::read(m_fd, destination, wanted);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    if (got == 0)
        return NLX_STATUS_FILE_END_OF_FILE;
    count = static_cast<uint32_t>(got);
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferDiskFile::GetReadAvailable(uint32_t& count) {
    count = 0;
    if (m_fd < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    struct stat info {};
    off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0 || ::fstat(m_fd, &info) != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    // A position at or past the end leaves count at 0, which is no failure.
    if (info.st_size <= position)
        return NLX_STATUS_OK;
    uint64_t left = static_cast<uint64_t>(info.st_size - position);
    if (left > UINT32_MAX)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    count = static_cast<uint32_t>(left);
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferDiskFile::Write(const void* source, uint32_t& count) {
    uint32_t wanted = count;
    count = 0;
    if (m_fd < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    // write may take only a part, so the loop goes on behind it. On failure count tells how many
    // bytes went out before it.
    while (count < wanted) {
        ssize_t put = ::write(m_fd, bytes + count, wanted - count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        count += static_cast<uint32_t>(put);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferDiskFile::GetWriteAvailable(uint32_t& count) {
    count = UINT32_MAX;
    return NLX_STATUS_OK;
}

// A file has one position, so this also moves the place of the next write, and SeekWrite that of
// the next read.
NLX_Status NLX_BufferDiskFile::SeekRead(int32_t origin, int32_t offset, uint32_t* position) {
    NLX_Status status = Seek(origin, offset, position);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_BufferDiskFile::SeekWrite(int32_t origin, int32_t offset, uint32_t* position) {
    NLX_Status status = Seek(origin, offset, position);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_BufferDiskFile::Seek(int32_t origin, int32_t offset, uint32_t* position) {
    if (m_fd < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Guards the index into kWhence, which needs the three origin constants to be 0, 1 and 2 in
    // this order.
    if (origin < NLX_SEEK_BEGIN || origin > NLX_SEEK_END)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    off_t next = ::lseek(m_fd, static_cast<off_t>(offset), kWhence[origin]);
    if (next < 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    if (position)
        *position = static_cast<uint32_t>(static_cast<uint64_t>(next));
    return NLX_STATUS_OK;
}

NLX_Status NLX_BufferDiskFile::RemoveFile(std::wstring_view path, bool quiet) {
    if (::unlink(NLX_FileSystemPath(path).c_str()) == 0)
        return NLX_STATUS_OK;
    if (quiet)
        return NLX_STATUS_OPERATION_FAILED;
    int error = errno;
    NLX_LOG(NLX_LOG_ERROR, L"BufferDiskFile - Failed to remove file '%S': %d", path, error);
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

NLX_Status NLX_BufferDiskFile::WriteTextFileContent(std::wstring_view path, std::string_view text) {
    bool created = false;
    const int error =
        NLX_ReplaceFile(NLX_FileSystemPath(path), text, NLX_FILE_MODE_PRIVATE, &created);
    // 'created' tells the failures apart: while it is false the error is reported as a failed
    // open, otherwise as a failed write.
    if (error != 0 && !created) {
        NLX_LOG(NLX_LOG_ERROR, L"BufferDiskFile - Failed to open output file '%S' for writing: %d",
                path, error);
        return NLX_FAIL(NLX_STATUS_FILE_OPEN_FAILED);
    }
    if (error != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"BufferDiskFile - Failed to write to output file '%S': %d", path,
                error);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}
