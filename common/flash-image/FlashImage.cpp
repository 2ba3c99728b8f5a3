/*
 * Builds, writes and reads a flash image: a header with version, file types and typed items, then
 * a payload header, then the files' data cut into chunks, each with its own CRC. Buffers are
 * matched to file types by position, m_files[i] with fileTypeIds[i], and the methods that add,
 * remove or look up files depend on that pairing. Read clears the image, checks the header's CRC
 * before it parses past the first three words, and puts the chunks back into RAM buffers. Write
 * emits the header body with blank leading fields, then the payload header, then patches those
 * fields, and puts the chunks last.
 */
#include "flash-image/FlashImage.h"

#include <algorithm>
#include <cstring>

#include "core/Crc.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

namespace {

// Length of the dated version text in the header. It is stored without a terminator, and both the
// reader and the writer insist on exactly this length.
constexpr uint32_t kVersionLength = 36;
constexpr uint32_t kNameLength = 16;
// Five 32-bit words: length, CRC, sequence, file type id and offset. ReadChunk and WriteChunks
// must keep the same order, and the size sums in ReadPayload and Write depend on the total.
constexpr uint32_t kChunkHeaderLength = 20;
// Size of the stack buffer NLX_FlashImageRangeCrc reads through, so a long range needs no
// allocation.
constexpr uint32_t kCrcRound = 1024;

// The ids an image may carry; 64 (the first-stage loader) is not among them.
constexpr uint32_t kAcceptedFileTypes[] = {65, 66, 67, 71, 72, 74, 75, 76, 78, 79, 80, 81, 82, 96};

// Consulted by AddFileType alone. ReadHeader stores the ids it finds without this list, so a
// change here affects which images can be built, not which can be read.
bool IsAcceptedFileType(uint32_t id) {
    return std::find(std::begin(kAcceptedFileTypes), std::end(kAcceptedFileTypes), id) !=
           std::end(kAcceptedFileTypes);
}

// Reads exactly the count: a short read is reported through 'got'.
NLX_Status ReadBytes(NLX_Buffer& source, void* destination, uint32_t count, uint32_t& got) {
    // Callers must compare got with the count themselves. The end of the file comes back as OK
    // with got 0, so each caller can choose its own status and log text for a short read.
    got = count;
    if (count == 0)
        return NLX_STATUS_OK;
    NLX_Status status = source.Read(destination, got);
    if (status == NLX_STATUS_FILE_END_OF_FILE)
        got = 0;
    else if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// Unlike ReadBytes, this turns a short write into a failure, so callers need to look only at the
// status. A count of 0 does not touch the destination, so the source pointer may then be null, as
// it can be for an empty vector.
NLX_Status WriteBytes(NLX_Buffer& destination, const void* source, uint32_t count) {
    if (count == 0)
        return NLX_STATUS_OK;
    uint32_t done = count;
    NLX_Status status = destination.Write(source, done);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (done != count)
        return NLX_FAIL(NLX_STATUS_FILE_END_OF_FILE);
    return NLX_STATUS_OK;
}

uint32_t DataCrc(const uint8_t* bytes, uint32_t count) {
    // For an empty chunk the result is the calculator's starting value. The reader and the writer
    // both come through here, so they agree on it.
    NLX_Crc32TiRbl crc;
    if (count > 0)
        crc.Update(bytes, count);
    return crc.value;
}

// UTF-16 little-endian units up to the first zero unit; pairs of surrogates
// become one character.
std::wstring DecodeUtf16(const uint16_t* units, size_t count) {
    std::wstring text;
    for (size_t i = 0; i < count && units[i] != 0; ++i) {
        uint32_t unit = units[i];
        // A high surrogate counts as half of a pair only if a low one follows inside the array; a
        // lone surrogate is kept as it stands. Example: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. Such a value fits one wchar_t only where that type is 32 bits wide.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

// Reverse of DecodeUtf16, low byte first and without a closing zero unit. 0x1F600 less 0x10000 is
// 0xF600; its upper bits give 0xD800 + 0x3D and its lower ten bits 0xDC00 + 0x200, so D83D DE00
// again.
std::vector<uint8_t> EncodeUtf16(const std::wstring& text) {
    std::vector<uint8_t> bytes;
    auto put = [&bytes](uint32_t unit) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    };
    for (wchar_t c : text) {
        const uint32_t code = static_cast<uint32_t>(c);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            // A value beyond the Unicode range has no UTF-16 form and becomes a question mark
            // instead of failing the write.
            put(code > 0x10FFFF ? '?' : code);
        }
    }
    return bytes;
}

}  // namespace

// ---- encoding

NLX_Status NLX_DataEncodingBinaryDefault::WriteUInt32(NLX_Buffer& buffer, uint32_t value) {
    // Most significant byte first: 0x01020304 is stored as 01 02 03 04. ReadUInt32 puts the bytes
    // together in the same order.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return WriteBytes(buffer, bytes, 4);
}

NLX_Status NLX_DataEncodingBinaryDefault::WriteUInt32At(NLX_Buffer& buffer, uint32_t value,
                                                        uint32_t position) {
    // Patches a word at an earlier place and leaves the write position where it was, so later
    // writes go on from there. FinishHeader uses this to fill the fields that WriteHeaderBody left
    // at zero.
    uint32_t kept = 0;
    NLX_Status status = buffer.GetWritePosition(kept);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    uint32_t count = 4;
    status = buffer.WriteAt(bytes, count, position);
    if (status == NLX_STATUS_OK && count != 4)
        status = NLX_STATUS_FILE_END_OF_FILE;
    // The position is put back even after a failed write. If both steps fail, the status of the
    // write is the one reported.
    const NLX_Status restored = buffer.SeekWrite(NLX_SEEK_BEGIN, static_cast<int32_t>(kept));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (restored != NLX_STATUS_OK)
        return NLX_FAIL(restored);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DataEncodingBinaryDefault::ReadUInt32(NLX_Buffer& buffer, uint32_t& value) {
    uint8_t bytes[4] = {};
    uint32_t got = 0;
    NLX_Status status = ReadBytes(buffer, bytes, 4, got);
    if (status != NLX_STATUS_OK)
        return status;
    // The value is set only when four bytes have arrived; a short read leaves the caller's
    // variable as it was.
    if (got != 4)
        return NLX_STATUS_FILE_END_OF_FILE;
    value = (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
            (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    return NLX_STATUS_OK;
}

// ---- header

void NLX_FileBaseHeader::Reset() {
    headerSize = 0;
    headerCrc = 0;
    crcDataSize = 0;
    fileVersion.major = fileVersion.minor = fileVersion.build = fileVersion.suffix = 0;
    fileVersion.date.Invalidate();
    fileTypeCount = 0;
    fileTypeIds.fill(0);
    for (auto& name : fileTypeNames) name.fill(0);
    items.clear();
    headerStart = 0;
}

// Sums a range of the buffer without moving the caller's read position. ReadHeader relies on this:
// after the check it goes on reading at the version text. The crc argument is set only on success.
NLX_Status NLX_FlashImageRangeCrc(NLX_Buffer& buffer, uint32_t start, uint32_t length,
                                  uint32_t& crc) {
    NLX_Crc32TiRbl calculator;
    uint32_t kept = 0;
    NLX_Status status = buffer.GetReadPosition(kept);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = buffer.SeekRead(NLX_SEEK_BEGIN, static_cast<int32_t>(start));
    uint32_t available = 0;
    if (status == NLX_STATUS_OK)
        status = buffer.GetReadAvailable(available);
    // A range that runs past the end is summed as far as there is data, and the call still
    // succeeds. ReadHeader then finds the problem by comparing the CRC values.
    uint32_t left = std::min(length, available);
    uint8_t round[kCrcRound];
    while (status == NLX_STATUS_OK && left > 0) {
        uint32_t got = 0;
        status = ReadBytes(buffer, round, std::min(left, kCrcRound), got);
        if (status != NLX_STATUS_OK || got == 0)
            break;
        calculator.Update(round, got);
        left -= got;
    }
    // Runs on the failure path too, so that an error in the middle does not leave the buffer at a
    // place the caller did not choose.
    const NLX_Status restored = buffer.SeekRead(NLX_SEEK_BEGIN, static_cast<int32_t>(kept));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (restored != NLX_STATUS_OK)
        return NLX_FAIL(restored);
    crc = calculator.value;
    return NLX_STATUS_OK;
}

// ---- file types and buffers

NLX_Status NLX_FlashImageFile::AddFileType(uint32_t fileTypeId, const char* name) {
    // The checks come before the count is raised, so a refused type leaves the header unchanged.
    if (m_header.fileTypeCount >= NLX_FLASH_MAX_FILE_TYPES)
        return NLX_FAIL(NLX_STATUS_NO_MORE_ITEMS);
    if (!IsAcceptedFileType(fileTypeId)) {
        NLX_LOG(NLX_LOG_ERROR, L"FlashImage -- Invalid file type id '%d'",
                static_cast<int32_t>(fileTypeId));
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    if (name == nullptr) {
        NLX_LOG(NLX_LOG_ERROR, L"FlashImage -- Invalid file type string NULL");
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    // Looks at 17 characters at most, enough to tell a name of 16 from a longer one without
    // running through an unterminated string. A name of exactly 16 is accepted.
    const size_t length = strnlen(name, kNameLength + 1);
    if (length > kNameLength)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const uint32_t index = m_header.fileTypeCount++;
    m_header.fileTypeIds[index] = fileTypeId;
    // Clearing the entry first pads a short name with zeros. Those bytes go into the image and its
    // CRC, so remains of an older name must not show through.
    m_header.fileTypeNames[index].fill(0);
    std::memcpy(m_header.fileTypeNames[index].data(), name, length);
    return NLX_STATUS_OK;
}

// Takes ownership of the buffer even when it fails, in which case the buffer is destroyed with the
// parameter. Since buffers pair with types by position, types that have no buffer must be added
// after those that have one.
NLX_Status NLX_FlashImageFile::AddFile(std::unique_ptr<NLX_BufferRam> buffer, uint32_t fileTypeId,
                                       const char* name) {
    if (!buffer)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = AddFileType(fileTypeId, name);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_files.push_back(std::move(buffer));
    return NLX_STATUS_OK;
}

// With a repeated id the lowest index wins. The result also serves as index into m_files, but that
// list may be shorter than the type table, so the public lookups check its size first.
int32_t NLX_FlashImageFile::IndexOfFileType(uint32_t fileTypeId) const {
    for (uint32_t i = 0; i < m_header.fileTypeCount; ++i)
        if (m_header.fileTypeIds[i] == fileTypeId)
            return static_cast<int32_t>(i);
    return -1;
}

// Removes the type entry only. A caller must take the matching buffer out of m_files as well, as
// DetachFileBuffer does, or the buffers behind it pair with the wrong types.
NLX_Status NLX_FlashImageFile::RemoveFileTypeAt(uint32_t index) {
    if (index >= m_header.fileTypeCount)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const uint32_t last = --m_header.fileTypeCount;
    // Closes the gap by moving later entries down. With three types and index 0, last is 2: entry
    // 1 moves to 0, entry 2 moves to 1, and entry 2 is cleared below.
    for (uint32_t i = index; i < last; ++i) {
        m_header.fileTypeIds[i] = m_header.fileTypeIds[i + 1];
        m_header.fileTypeNames[i] = m_header.fileTypeNames[i + 1];
    }
    m_header.fileTypeIds[last] = 0;
    m_header.fileTypeNames[last].fill(0);
    return NLX_STATUS_OK;
}

// A known type without a buffer gives OK and a null pointer, so callers must check both. The image
// keeps ownership; Reset and Read destroy the buffer behind the pointer.
NLX_Status NLX_FlashImageFile::GetFileBuffer(uint32_t fileTypeId, NLX_BufferRam*& buffer) const {
    buffer = nullptr;
    const int32_t index = IndexOfFileType(fileTypeId);
    if (index < 0)
        return NLX_FAIL(NLX_STATUS_NOT_FOUND);
    if (static_cast<size_t>(index) < m_files.size())
        buffer = m_files[index].get();
    return NLX_STATUS_OK;
}

NLX_Status NLX_FlashImageFile::DetachFileBuffer(uint32_t fileTypeId,
                                                std::unique_ptr<NLX_BufferRam>& buffer) {
    const int32_t index = IndexOfFileType(fileTypeId);
    if (index < 0)
        return NLX_FAIL(NLX_STATUS_NOT_FOUND);
    // The buffer list and the type table lose the same index, so the entries behind it stay
    // paired. A type without a buffer is removed as well, and the caller gets a null pointer with
    // OK.
    if (static_cast<size_t>(index) < m_files.size()) {
        buffer = std::move(m_files[index]);
        m_files.erase(m_files.begin() + index);
    } else {
        buffer.reset();
    }
    return RemoveFileTypeAt(static_cast<uint32_t>(index));
}

// ---- header items

NLX_Status NLX_FlashImageFile::AddHeaderItemTime(uint32_t itemId, const NLX_Timestamp& time) {
    // Stores the time as ASCII text, not as a number. The item is added at the end even if the id
    // is already present, and FindHeaderItem then still returns the earlier one.
    wchar_t text[41] = {};
    NLX_Status status = time.Format(text, 41, NLX_FORMAT_DATE_TIME);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::string ascii;
    status = NLX_WideToAscii(text, ascii, NLX_CONVERT_FAIL);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_FileHeaderItem item;
    item.id = itemId;
    item.value.SetAsciiString(ascii.c_str());
    m_header.items.push_back(std::move(item));
    return NLX_STATUS_OK;
}

// Returns a copy of the first item with this id, so the result outlives changes to the header. Use
// HeaderItemEquals where an id may occur more than once.
std::optional<NLX_Variant> NLX_FlashImageFile::FindHeaderItem(uint32_t itemId) const {
    for (const NLX_FileHeaderItem& item : m_header.items)
        if (item.id == itemId)
            return item.value;
    return std::nullopt;
}

bool NLX_FlashImageFile::HasHeaderItem(uint32_t itemId) const {
    return FindHeaderItem(itemId).has_value();
}

// Goes through all items with the id, not just the first, so a repeated id works as a list of
// allowed values.
bool NLX_FlashImageFile::HeaderItemEquals(uint32_t itemId, const NLX_Variant& value) const {
    for (const NLX_FileHeaderItem& item : m_header.items)
        if (item.id == itemId && item.value == value)
            return true;
    return false;
}

// An image can list several models by repeating the filter item. With items 5 and 7, model 7
// matches and model 6 does not, under either requirement. With no filter item the optional
// requirement accepts any model and the required one accepts none.
bool NLX_FlashImageFile::MatchesHardwareFilter(int32_t cameraModel, int32_t requirement) const {
    const NLX_Variant model(cameraModel);
    switch (requirement) {
        case NLX_FLASH_FILTER_OPTIONAL:
            return !HasHeaderItem(NLX_FLASH_ITEM_HARDWARE_FILTER) ||
                   HeaderItemEquals(NLX_FLASH_ITEM_HARDWARE_FILTER, model);
        case NLX_FLASH_FILTER_REQUIRED:
            return HeaderItemEquals(NLX_FLASH_ITEM_HARDWARE_FILTER, model);
        default:
            NLX_LOG(NLX_LOG_ERROR, L"FlashImage - Invalid hardware filter presence requirement %d",
                    requirement);
            return false;
    }
}

// A missing item is reported as a null pointer status, not as "not found", and leaves the text
// unchanged.
NLX_Status NLX_FlashImageFile::GetHeaderItemText(uint32_t itemId, std::wstring& text) const {
    const std::optional<NLX_Variant> value = FindHeaderItem(itemId);
    if (!value)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    text = value->ToText();
    return NLX_STATUS_OK;
}

NLX_Status NLX_FlashImageFile::GetHeaderItemVersion(uint32_t itemId, NLX_Version& version) const {
    // Cleared first, so a missing item leaves a zero version with an invalid date instead of the
    // caller's old value.
    version.major = version.minor = version.build = version.suffix = 0;
    version.date.Invalidate();
    std::wstring text;
    NLX_Status status = GetHeaderItemText(itemId, text);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The length of the text chooses the format: the 36 characters of a full dated version are
    // parsed with the date, 16 characters or fewer as the short form.
    status = version.FromString(
        text, text.size() > 16 ? NLX_FORMAT_VERSION_DATE : NLX_FORMAT_VERSION_SHORT);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// ---- reading

void NLX_FlashImageFile::Reset() {
    m_header.Reset();
    m_payload = NLX_FlashImagePayloadHeader{};
    m_files.clear();
}

// The image starts at the source's current read position, not necessarily at 0. Old content is
// dropped before anything is read, and a failure can leave a partly filled image, so do not use
// the object after one.
NLX_Status NLX_FlashImageFile::Read(NLX_Buffer& source, NLX_DataEncoding& encoding) {
    Reset();
    NLX_Status status = ReadHeader(source, encoding);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = ReadPayload(source, encoding);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_FlashImageFile::ReadHeader(NLX_Buffer& source, NLX_DataEncoding& encoding) {
    m_header.Reset();
    uint32_t start = 0;
    NLX_Status status = source.GetReadPosition(start);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_header.headerStart = start;
    // These three words lie outside the CRC, which starts 12 bytes after the header's start.
    if (encoding.ReadUInt32(source, m_header.headerSize) != NLX_STATUS_OK ||
        encoding.ReadUInt32(source, m_header.crcDataSize) != NLX_STATUS_OK ||
        encoding.ReadUInt32(source, m_header.headerCrc) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    if (m_header.headerSize < 1 || m_header.headerSize > NLX_FLASH_MAX_HEADER_SIZE) {
        NLX_LOG(NLX_LOG_ERROR, L"FlashImage - Invalid header size 0x%08X", m_header.headerSize);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // Bounded before it is used, as it decides how much of the source is read for the CRC. It is
    // separate from the header size because the summed range may run on past the header into the
    // payload header.
    if (m_header.crcDataSize < 1 || m_header.crcDataSize > NLX_FLASH_MAX_HEADER_SIZE) {
        NLX_LOG(NLX_LOG_ERROR, L"FlashImage - Invalid CRC data size 0x%08X", m_header.crcDataSize);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    uint32_t crc = 0;
    // Nothing beyond the first three words is parsed until the CRC matches, so damage in the
    // summed range is found before its counts and sizes are used.
    status = NLX_FlashImageRangeCrc(source, start + 12, m_header.crcDataSize, crc);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (crc != m_header.headerCrc) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FlashImage - Expected header CRC (0x%08X) does not match calculated CRC (0x%08X)",
                m_header.headerCrc, crc);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }

    char version[kVersionLength + 1] = {};
    uint32_t got = 0;
    status = ReadBytes(source, version, kVersionLength, got);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (got < kVersionLength) {
        NLX_LOG(NLX_LOG_ERROR, L"FlashImage - Invalid FileVersion length: %u", got);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    std::wstring versionText;
    for (uint32_t i = 0; i < kVersionLength; ++i) {
        // The text must be plain ASCII, since each byte is widened to one character without any
        // decoding.
        if (static_cast<uint8_t>(version[i]) >= 0x80)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        versionText.push_back(static_cast<wchar_t>(version[i]));
    }
    status = m_header.fileVersion.FromString(versionText, NLX_FORMAT_VERSION_DATE);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);

    uint32_t count = 0;
    if (encoding.ReadUInt32(source, count) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    // The ids and names go into arrays of fixed size, so the count must be checked before the
    // loops below index them.
    if (count > NLX_FLASH_MAX_FILE_TYPES) {
        NLX_LOG(NLX_LOG_ERROR, L"FlashImage - Invalid FileTypeCount: %u; max supported is %d",
                count, static_cast<int32_t>(NLX_FLASH_MAX_FILE_TYPES));
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    m_header.fileTypeCount = count;
    for (uint32_t i = 0; i < count; ++i)
        if (encoding.ReadUInt32(source, m_header.fileTypeIds[i]) != NLX_STATUS_OK)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    for (uint32_t i = 0; i < count; ++i) {
        status = ReadBytes(source, m_header.fileTypeNames[i].data(), kNameLength, got);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (got != kNameLength)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        // A name that fills its 16 bytes has no terminator in the file; the array's extra element
        // supplies one.
        m_header.fileTypeNames[i][kNameLength] = 0;
    }

    uint32_t itemCount = 0;
    if (encoding.ReadUInt32(source, itemCount) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    // Kept in 64 bits so that start plus size cannot wrap round and make the end look lower than
    // it is.
    const uint64_t headerEnd = uint64_t{start} + m_header.headerSize;
    uint32_t position = 0;
    if ((status = source.GetReadPosition(position)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The type table is read before its extent is known, so this check comes after it. From here
    // on ReadHeaderItem compares each item with the same end.
    if (position > headerEnd) {
        NLX_LOG(NLX_LOG_ERROR, L"FlashImage - File type table runs past the header size 0x%08X",
                m_header.headerSize);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // Each item must end inside the header, so a huge count ends at the
    // header's end.
    for (uint32_t i = 0; i < itemCount; ++i) {
        status = ReadHeaderItem(source, encoding, headerEnd);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    // Jumps over the zero padding that rounds the header up, so the source stands at the payload
    // header when ReadPayload begins.
    status = source.SeekRead(NLX_SEEK_BEGIN, static_cast<int32_t>(start + m_header.headerSize));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// Reads one item: id, type and size as words, then the data in a form that depends on the type.
// The size is checked against the header's end and the item limit before any data is read, since
// the data goes into a fixed array.
NLX_Status NLX_FlashImageFile::ReadHeaderItem(NLX_Buffer& source, NLX_DataEncoding& encoding,
                                              uint64_t headerEnd) {
    NLX_FileHeaderItem item;
    uint32_t type = 0;
    uint32_t size = 0;
    uint32_t position = 0;
    // Room for the three words is needed before they are read. An item at 100 with no data fits a
    // header that ends at 112.
    if (source.GetReadPosition(position) != NLX_STATUS_OK || position + uint64_t{12} > headerEnd) {
        NLX_LOG(NLX_LOG_ERROR, L"FlashImage - Header item at 0x%08X starts past the header's end",
                position);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    if (encoding.ReadUInt32(source, item.id) != NLX_STATUS_OK ||
        encoding.ReadUInt32(source, type) != NLX_STATUS_OK ||
        encoding.ReadUInt32(source, size) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    // Adds the data to the same sum: 4 bytes of data at position 100 need a header end of 116 or
    // more. The 64-bit sum keeps a huge size from wrapping to a small one.
    if (position + uint64_t{12} + size > headerEnd) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FlashImage - Header item of size 0x%08X at 0x%08X runs past the header's end",
                size, position);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    if (size > NLX_FLASH_MAX_ITEM_SIZE) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FlashImage - Header item size 0x%08X too large; max size is 0x%08X", size,
                NLX_FLASH_MAX_ITEM_SIZE);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // One zeroed area of 1025 wide characters serves every type.
    uint8_t data[(NLX_FLASH_MAX_ITEM_SIZE + 1) * 2] = {};
    // Shared by the types that are read as raw bytes. The words and the null type do not use it;
    // the words go through the encoding instead.
    auto readData = [&]() -> NLX_Status {
        uint32_t got = 0;
        NLX_Status status = ReadBytes(source, data, size, got);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (got != size) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"FlashImage - Header item of size 0x%08X could not be fully read; read 0x%08X "
                    L"bytes",
                    size, got);
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        return NLX_STATUS_OK;
    };
    NLX_Status status = NLX_STATUS_OK;
    switch (static_cast<int32_t>(type)) {
        case NLX_VARIANT_INT32:
        case NLX_VARIANT_UINT32:
        case NLX_VARIANT_STATUS: {
            uint32_t word = 0;
            // A word type with another size is refused, because reading four bytes regardless
            // would put the next item at the wrong place.
            if (size != 4)
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            if (encoding.ReadUInt32(source, word) != NLX_STATUS_OK)
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            if (type == NLX_VARIANT_INT32)
                item.value.SetInt32(static_cast<int32_t>(word));
            else if (type == NLX_VARIANT_UINT32)
                item.value.SetUInt32(word);
            else
                item.value.SetStatus(static_cast<NLX_Status>(word));
            break;
        }
        case NLX_VARIANT_FLOAT: {
            if (size != 4)
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            if ((status = readData()) != NLX_STATUS_OK)
                return status;
            float value = 0;
            std::memcpy(&value, data, 4);  // little-endian on the wire and here
            item.value.SetFloat(value);
            break;
        }
        case NLX_VARIANT_OCTET_STRING:
        case NLX_VARIANT_STRING_ASCII: {
            if ((status = readData()) != NLX_STATUS_OK)
                return status;
            const char* text = reinterpret_cast<const char*>(data);
            // An octet string ends at its first zero byte or at the size, whichever comes first.
            // The ASCII case needs no length: the area is larger than the largest item and zeroed,
            // so a zero follows the data.
            if (type == NLX_VARIANT_OCTET_STRING)
                item.value.SetOctetString(std::string(text, strnlen(text, size)));
            else
                item.value.SetAsciiString(text);
            break;
        }
        case NLX_VARIANT_STRING_UNICODE: {
            if ((status = readData()) != NLX_STATUS_OK)
                return status;
            uint16_t units[NLX_FLASH_MAX_ITEM_SIZE + 1] = {};
            // With an odd size the last unit takes its high byte from the zeroed area: size 3
            // gives two units, the second made of data[2] and a zero. The array is longer than the
            // units read, so DecodeUtf16 meets a zero unit.
            for (uint32_t i = 0; i * 2 < size; ++i)
                units[i] = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
            item.value.SetUnicodeString(DecodeUtf16(units, NLX_FLASH_MAX_ITEM_SIZE + 1));
            break;
        }
        case NLX_VARIANT_OBJECT_IDENTIFIER: {
            if ((status = readData()) != NLX_STATUS_OK)
                return status;
            NLX_ObjectIdentifier oid;
            status =
                oid.FromDottedText(std::string(reinterpret_cast<const char*>(data),
                                               strnlen(reinterpret_cast<const char*>(data), size)));
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            item.value.SetObjectIdentifier(oid);
            break;
        }
        case NLX_VARIANT_NULL:
            item.value.SetNull();
            break;
        case NLX_VARIANT_POINTER:
            NLX_LOG(NLX_LOG_ERROR,
                    L"FlashImage -- Variant of type 'object' cannot be read from a KVX flash image "
                    L"file");
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        default:
            NLX_LOG(NLX_LOG_ERROR, L"FlashImage -- Variant of unknown type '%d'",
                    static_cast<int32_t>(type));
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // Added only once the value is complete, so a failed item does not appear in the list.
    m_header.items.push_back(std::move(item));
    return NLX_STATUS_OK;
}

NLX_Status NLX_FlashImageFile::ReadPayload(NLX_Buffer& source, NLX_DataEncoding& encoding) {
    uint32_t position = 0;
    NLX_Status status = source.GetReadPosition(position);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_LOG(NLX_LOG_DEV, L"FlashImage - Reading payload header from 0x%08X", position);
    if (encoding.ReadUInt32(source, m_payload.length) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    // The payload header has one accepted length. Any other value is refused here, before the
    // fields that follow are read.
    if (m_payload.length != NLX_FLASH_PAYLOAD_HEADER_LENGTH) {
        NLX_LOG(NLX_LOG_ERROR, L"FlashImage - Invalid payload header length 0x%08X",
                m_payload.length);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    if (encoding.ReadUInt32(source, m_payload.payloadSize) != NLX_STATUS_OK ||
        encoding.ReadUInt32(source, m_payload.dataSize) != NLX_STATUS_OK ||
        encoding.ReadUInt32(source, m_payload.chunkCount) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    // The data and the chunk headers must be in the file: no size read from
    // it can make the reader allocate more than the file holds.
    uint32_t available = 0;
    status = source.GetReadAvailable(available);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Worked out in 64 bits, as the count times 20 can exceed 32 bits. Example: 1000 data bytes in
    // 3 chunks need 1000 + 60 = 1060 bytes after the payload header.
    const uint64_t needed = static_cast<uint64_t>(m_payload.dataSize) +
                            static_cast<uint64_t>(m_payload.chunkCount) * kChunkHeaderLength;
    if (needed > available) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FlashImage - Payload of 0x%08X data bytes in 0x%08X chunks exceeds the 0x%08X "
                L"bytes left",
                m_payload.dataSize, m_payload.chunkCount, available);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }

    m_files.clear();
    // Every file type gets a buffer, even one that has no chunk, so m_files and the type table
    // have equal length and ReadChunk can use the type's index directly.
    try {
        for (uint32_t i = 0; i < m_header.fileTypeCount; ++i)
            m_files.push_back(std::make_unique<NLX_BufferRam>());
    } catch (const std::bad_alloc&) {
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    // One work area serves all chunks and grows to the largest. The filled count is shared as
    // well: it is the sum of all files' lengths so far, which ReadChunk holds to the payload's
    // data size.
    std::vector<uint8_t> work;
    uint64_t filled = 0;
    for (uint32_t i = 0; i < m_payload.chunkCount; ++i) {
        status = ReadChunk(source, encoding, i, work, filled);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    for (auto& file : m_files) {
        // Callers get each file ready to be read from its first byte.
        status = file->RewindRead();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// Checks one chunk and copies its data into the buffer of its file type. The checks on type,
// sequence, length and offset come before the data is read, and the CRC is compared before a byte
// reaches the target, so a refused chunk leaves the file's content as it was.
NLX_Status NLX_FlashImageFile::ReadChunk(NLX_Buffer& source, NLX_DataEncoding& encoding,
                                         uint32_t index, std::vector<uint8_t>& work,
                                         uint64_t& filled) {
    uint32_t length = 0, crc = 0, sequence = 0, fileTypeId = 0, offset = 0;
    if (encoding.ReadUInt32(source, length) != NLX_STATUS_OK ||
        encoding.ReadUInt32(source, crc) != NLX_STATUS_OK ||
        encoding.ReadUInt32(source, sequence) != NLX_STATUS_OK ||
        encoding.ReadUInt32(source, fileTypeId) != NLX_STATUS_OK ||
        encoding.ReadUInt32(source, offset) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    const int32_t file = IndexOfFileType(fileTypeId);
    if (file < 0) {
        NLX_LOG(NLX_LOG_ERROR, L"FlashImage - Chunk file type not found in header: 0x%08X",
                fileTypeId);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // Chunks are numbered from 0 across the whole payload, not per file, so a missing, repeated or
    // moved chunk shows up here.
    if (sequence != index) {
        NLX_LOG(NLX_LOG_ERROR, L"FlashImage - Chunk invalid sequence number %u; expected %u",
                sequence, index);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    if (length > m_payload.dataSize) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FlashImage - Chunk length 0x%08X overflows payload; header payload is 0x%08X",
                length, m_payload.dataSize);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // The chunk's place in its file stays inside the payload's data size,
    // which the file itself bounds.
    if (static_cast<uint64_t>(offset) + length > m_payload.dataSize) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FlashImage - Chunk at offset 0x%08X overflows payload; header payload is 0x%08X",
                offset, m_payload.dataSize);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    uint32_t available = 0;
    NLX_Status status = source.GetReadAvailable(available);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint32_t got = 0;
    // Compared before the work area grows, so a length the source cannot supply causes no
    // allocation.
    if (available >= length) {
        if (work.size() < length)
            work.resize(length);
        status = ReadBytes(source, work.data(), length, got);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    } else {
        got = available;
    }
    if (got < length) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FlashImage - Chunk of length 0x%08X could not be fully read from buffer; read "
                L"0x%08X bytes",
                length, got);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // Covers the first length bytes only. The work area may be longer and still hold data of an
    // earlier, larger chunk behind them.
    const uint32_t calculated = DataCrc(work.data(), length);
    if (calculated != crc) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FlashImage - Expected chunk CRC (0x%08X) does not match calculated CRC (0x%08X)",
                crc, calculated);
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // The chunk goes where its offset says; a gap before it reads as zeros.
    // All files together hold no more than the payload's data: gaps in 16
    // files cannot make the image 16 times its size.
    NLX_BufferRam& target = *m_files[file];
    uint32_t end = 0;
    // The write position stands at the file's end between chunks, and here it serves as the file's
    // length. Each successful call must leave it there.
    status = target.GetWritePosition(end);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Only growth counts towards the total. With the end at 100, a chunk at 150 of length 50 adds
    // 100, gap included, while a chunk at 20 of length 30 overwrites old bytes and adds nothing.
    const uint64_t newEnd = std::max<uint64_t>(end, uint64_t{offset} + length);
    if (filled + (newEnd - end) > m_payload.dataSize) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FlashImage - Chunk at offset 0x%08X overflows payload; header payload is 0x%08X",
                offset, m_payload.dataSize);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    filled += newEnd - end;
    // In the first example 50 zeros are filled in and the data follows directly. A chunk that
    // starts at or before the end moves the write position back instead.
    if (status == NLX_STATUS_OK && offset > end)
        status = target.Fill(0, offset - end);
    else if (status == NLX_STATUS_OK)
        status = target.SeekWrite(NLX_SEEK_BEGIN, static_cast<int32_t>(offset));
    if (status == NLX_STATUS_OK)
        status = WriteBytes(target, work.data(), length);
    // A chunk that ended inside the file left the write position too low. Without this step the
    // next chunk would take that place for the file's length.
    if (status == NLX_STATUS_OK && offset + length < end)
        status = target.SeekWrite(NLX_SEEK_BEGIN, static_cast<int32_t>(end));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// ---- writing

NLX_Status NLX_FlashImageFile::Write(NLX_Buffer& destination, NLX_DataEncoding& encoding) {
    NLX_Status status = WriteHeaderBody(destination, encoding);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Buffer i belongs to file type index i.
    if (m_files.size() > m_header.fileTypeCount)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    // Without buffers the image ends after its header: no payload header is written, and the CRC
    // covers the padded header alone.
    if (m_files.empty()) {
        status = FinishHeader(destination, encoding);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    uint64_t dataSize = 0;
    uint64_t chunkCount = 0;
    for (auto& file : m_files) {
        uint32_t size = 0;
        // The size is taken from what is left to read, so a file that was partly read before must
        // be rewound or its start would be missing.
        status = file->RewindRead();
        if (status == NLX_STATUS_OK)
            status = file->GetReadAvailable(size);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        dataSize += size;
        // Rounds up: one byte more than a full chunk makes two chunks, and an empty file makes
        // none. WriteChunks must split the files the same way, because this count is already in
        // the payload header by then.
        chunkCount +=
            (static_cast<uint64_t>(size) + NLX_FLASH_CHUNK_SIZE - 1) / NLX_FLASH_CHUNK_SIZE;
    }
    // Data plus 20 bytes for each chunk; the payload header itself is not included. One file of
    // 100 bytes in a single chunk gives 120.
    const uint64_t payloadSize = dataSize + kChunkHeaderLength * chunkCount;
    if (payloadSize > UINT32_MAX)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_payload.length = NLX_FLASH_PAYLOAD_HEADER_LENGTH;
    m_payload.payloadSize = static_cast<uint32_t>(payloadSize);
    m_payload.dataSize = static_cast<uint32_t>(dataSize);
    m_payload.chunkCount = static_cast<uint32_t>(chunkCount);
    for (uint32_t word :
         {m_payload.length, m_payload.payloadSize, m_payload.dataSize, m_payload.chunkCount}) {
        status = encoding.WriteUInt32(destination, word);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    status = FinishHeader(destination, encoding);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = WriteChunks(destination, encoding);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_FlashImageFile::WriteHeaderBody(NLX_Buffer& destination,
                                               NLX_DataEncoding& encoding) {
    // The image may begin anywhere in the destination. FinishHeader uses this start to patch the
    // leading fields, and the padding is measured from it.
    NLX_Status status = destination.GetWritePosition(m_header.headerStart);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Holds the place of the header size, CRC data size and header CRC, which are known only
    // later. FinishHeader fills them in.
    for (int i = 0; i < 3; ++i)
        if ((status = encoding.WriteUInt32(destination, 0)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
    std::wstring versionText;
    status = m_header.fileVersion.ToFixedString(versionText, NLX_FORMAT_VERSION_DATE);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The field has no length of its own in the file, so text of another length would shift
    // everything behind it for the reader.
    if (versionText.size() != kVersionLength)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    std::string version;
    status = NLX_WideToAscii(versionText, version, NLX_CONVERT_FAIL);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    if ((status = WriteBytes(destination, version.data(), kVersionLength)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if ((status = encoding.WriteUInt32(destination, m_header.fileTypeCount)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (uint32_t i = 0; i < m_header.fileTypeCount; ++i)
        if ((status = encoding.WriteUInt32(destination, m_header.fileTypeIds[i])) != NLX_STATUS_OK)
            return NLX_FAIL(status);
    // Ids and names are two separate runs, all ids first. ReadHeader uses two loops in the same
    // order.
    for (uint32_t i = 0; i < m_header.fileTypeCount; ++i)
        if ((status = WriteBytes(destination, m_header.fileTypeNames[i].data(), kNameLength)) !=
            NLX_STATUS_OK)
            return NLX_FAIL(status);
    status = encoding.WriteUInt32(destination, static_cast<uint32_t>(m_header.items.size()));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (const NLX_FileHeaderItem& item : m_header.items)
        if ((status = WriteHeaderItem(destination, encoding, item)) != NLX_STATUS_OK)
            return NLX_FAIL(status);

    uint32_t position = 0;
    if ((status = destination.GetWritePosition(position)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Guards the subtraction below, which would wrap to a huge length.
    if (position < m_header.headerStart)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    const uint32_t length = position - m_header.headerStart;
    // Rounds up to a multiple of 16. One file type and no items take 12 + 36 + 4 + 4 + 16 + 4 = 76
    // bytes, which gives 80 with 4 bytes of padding; a length already on a multiple stays.
    const uint32_t padded = (length + 15) / 16 * 16;
    if (padded > NLX_FLASH_MAX_HEADER_SIZE)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (padded > length && (status = destination.Fill(0, padded - length)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Includes the padding, because the reader finds the payload by adding this size to the start.
    m_header.headerSize = padded;
    return NLX_STATUS_OK;
}

// Turns the value into a single word or a run of bytes first, and writes only when that has
// worked, so a refused item leaves no half record. Each form must match the case for the same type
// in ReadHeaderItem.
NLX_Status NLX_FlashImageFile::WriteHeaderItem(NLX_Buffer& destination, NLX_DataEncoding& encoding,
                                               const NLX_FileHeaderItem& item) {
    const int32_t type = item.value.GetType();
    std::string bytes;
    uint32_t word = 0;
    bool isWord = false;
    switch (type) {
        case NLX_VARIANT_INT32:
        case NLX_VARIANT_UINT32:
            item.value.GetInteger(word);
            isWord = true;
            break;
        case NLX_VARIANT_STATUS: {
            NLX_Status value = 0;
            item.value.GetStatus(value);
            word = static_cast<uint32_t>(value);
            isWord = true;
            break;
        }
        case NLX_VARIANT_FLOAT: {
            float value = 0;
            item.value.GetFloat(value);
            // Copies the float as it lies in memory, past the encoding, just as the reader copies
            // it back.
            bytes.assign(reinterpret_cast<const char*>(&value), 4);
            break;
        }
        case NLX_VARIANT_OCTET_STRING:
            item.value.GetOctetString(bytes);
            break;
        case NLX_VARIANT_STRING_ASCII:
            item.value.GetAsciiString(bytes);
            break;
        case NLX_VARIANT_STRING_UNICODE: {
            const std::vector<uint8_t> units = EncodeUtf16(item.value.ToUnicodeString());
            bytes.assign(units.begin(), units.end());
            break;
        }
        case NLX_VARIANT_OBJECT_IDENTIFIER: {
            NLX_Status status = item.value.ToObjectIdentifier().ToDottedText(bytes);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            break;
        }
        // The bytes stay empty, so the item is written with size 0 and no data.
        case NLX_VARIANT_NULL:
            break;
        case NLX_VARIANT_POINTER:
            NLX_LOG(NLX_LOG_ERROR,
                    L"FlashImage -- Variant of type 'object' cannot be stored in a KVX flash image "
                    L"file");
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        default:
            NLX_LOG(NLX_LOG_ERROR, L"FlashImage -- Variant of unknown type '%d'", type);
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // An item no reader would take is not written.
    if (bytes.size() > NLX_FLASH_MAX_ITEM_SIZE) {
        NLX_LOG(NLX_LOG_ERROR,
                L"FlashImage - Header item size 0x%08X too large; max size is 0x%08X",
                static_cast<uint32_t>(bytes.size()), NLX_FLASH_MAX_ITEM_SIZE);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    const uint32_t size = isWord ? 4 : static_cast<uint32_t>(bytes.size());
    NLX_Status status = NLX_STATUS_OK;
    for (uint32_t value : {item.id, static_cast<uint32_t>(type), size})
        if ((status = encoding.WriteUInt32(destination, value)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
    // Words go through the encoding like the three fields before them; other values are written
    // byte for byte.
    status = isWord ? encoding.WriteUInt32(destination, word)
                    : WriteBytes(destination, bytes.data(), size);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// Fills in the three leading fields once everything the CRC covers has been written. The CRC is
// read back from the destination, so the destination must allow reading as well as writing.
NLX_Status NLX_FlashImageFile::FinishHeader(NLX_Buffer& destination, NLX_DataEncoding& encoding) {
    const uint32_t start = m_header.headerStart;
    uint32_t position = 0;
    NLX_Status status = destination.GetWritePosition(position);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (position < start + 12)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    // Everything written so far except the three leading words. With a header of 80 bytes from
    // position 0 and a payload header of four words, the position is 96 and this becomes 84;
    // without a payload header it is 68.
    m_header.crcDataSize = position - start - 12;
    status = encoding.WriteUInt32At(destination, m_header.headerSize, start);
    if (status == NLX_STATUS_OK)
        status = encoding.WriteUInt32At(destination, m_header.crcDataSize, start + 4);
    // The patched fields lie before start + 12 and are not part of the sum, so writing the CRC
    // afterwards does not change it.
    if (status == NLX_STATUS_OK)
        status = NLX_FlashImageRangeCrc(destination, start + 12, m_header.crcDataSize,
                                        m_header.headerCrc);
    if (status == NLX_STATUS_OK)
        status = encoding.WriteUInt32At(destination, m_header.headerCrc, start + 8);
    // A file has one position for reading and writing: put it back at the end.
    if (status == NLX_STATUS_OK)
        status = destination.SeekWrite(NLX_SEEK_BEGIN, static_cast<int32_t>(position));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// Writes the files one after the other in the order of the type table. The sequence number runs on
// through all files, while the offset starts at 0 in each. A first file of one full chunk and 5
// bytes, then a second of 10 bytes, give sequences 0, 1 and 2, with offsets 0, one chunk size, and
// 0.
NLX_Status NLX_FlashImageFile::WriteChunks(NLX_Buffer& destination, NLX_DataEncoding& encoding) {
    std::vector<uint8_t> work;
    uint32_t sequence = 0;
    for (size_t i = 0; i < m_files.size(); ++i) {
        NLX_BufferRam& file = *m_files[i];
        NLX_Status status = file.RewindRead();
        for (uint32_t offset = 0; status == NLX_STATUS_OK;) {
            uint32_t length = NLX_FLASH_CHUNK_SIZE;
            uint32_t available = 0;
            status = file.GetReadAvailable(available);
            // The normal way out of the loop: nothing is left of this file. An empty file leaves
            // here at once and writes no chunk.
            if (status != NLX_STATUS_OK || available == 0)
                break;
            length = std::min(length, available);
            if (work.size() < length)
                work.resize(length);
            uint32_t got = 0;
            status = ReadBytes(file, work.data(), length, got);
            if (status != NLX_STATUS_OK)
                break;
            // The header describes the bytes that were read, not those asked for. The list is
            // evaluated from left to right and sequence++ stands in it once, so the number rises
            // by one per chunk.
            for (uint32_t word :
                 {got, DataCrc(work.data(), got), sequence++, m_header.fileTypeIds[i], offset})
                if ((status = encoding.WriteUInt32(destination, word)) != NLX_STATUS_OK)
                    return NLX_FAIL(status);
            if ((status = WriteBytes(destination, work.data(), got)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            // ReadChunk uses this as the chunk's place in its file, so it must count data bytes
            // only, without chunk headers.
            offset += got;
        }
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // Leaves the file readable from its start, so the caller can use it or write the image
        // again.
        file.RewindRead();
    }
    return NLX_STATUS_OK;
}
