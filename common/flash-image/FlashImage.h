#pragma once
// The maker's flash image: the container of firmware, software and
// configuration files sent to a device. A CRC-protected header names the
// carried file types and holds typed items (creation time, the models the
// image is meant for, versions); a payload of CRC-protected chunks follows.
// All integers are 32-bit big-endian; the CRC is the register of
// NLX_Crc32TiRbl (the complement of the common CRC-32).

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Buffer.h"
#include "core/Status.h"
#include "core/Timestamp.h"
#include "core/Variant.h"
#include "core/Version.h"

// The file type ids of the maker's protocol; a flash image carries 65 to 82.
inline constexpr uint32_t NLX_KMFTID_UNKNOWN = 0;
inline constexpr uint32_t NLX_KMFTID_UBL = 64;  // refused in an image
inline constexpr uint32_t NLX_KMFTID_UBOOT = 65;
inline constexpr uint32_t NLX_KMFTID_UIMAGE = 66;
inline constexpr uint32_t NLX_KMFTID_RAM_DISK = 67;
inline constexpr uint32_t NLX_KMFTID_CONFIGURATION_SECURITY = 71;
inline constexpr uint32_t NLX_KMFTID_CONFIGURATION = 72;
inline constexpr uint32_t NLX_KMFTID_OPERATIONS_LOG = 73;
inline constexpr uint32_t NLX_KMFTID_CHILD_APPLICATION = 74;
inline constexpr uint32_t NLX_KMFTID_VIDEO_INTERFACE = 82;
inline constexpr uint32_t NLX_KMFTID_RAW_FLASH = 95;
inline constexpr uint32_t NLX_KMFTID_CONSOLE_COMMAND = 111;

// Header item ids with a meaning.
inline constexpr uint32_t NLX_FLASH_ITEM_TIME = 1;             // ASCII, time format 19
inline constexpr uint32_t NLX_FLASH_ITEM_HARDWARE_FILTER = 2;  // int32 camera model, repeatable
inline constexpr uint32_t NLX_FLASH_ITEM_CHILD_VERSION = 3;    // version text, format 36 or 11

inline constexpr uint32_t NLX_FLASH_MAX_FILE_TYPES = 16;
inline constexpr uint32_t NLX_FLASH_MAX_HEADER_SIZE = 2048;
inline constexpr uint32_t NLX_FLASH_MAX_ITEM_SIZE = 1024;
inline constexpr uint32_t NLX_FLASH_CHUNK_SIZE = 0x80000;
inline constexpr uint32_t NLX_FLASH_PAYLOAD_HEADER_LENGTH = 16;

// Whether an image must name the model (MatchesHardwareFilter).
inline constexpr int32_t NLX_FLASH_FILTER_OPTIONAL = 0;
inline constexpr int32_t NLX_FLASH_FILTER_REQUIRED = 1;

// How the integers of the format are written and read.
class NLX_DataEncoding {
  public:
    virtual ~NLX_DataEncoding() = default;
    virtual NLX_Status WriteUInt32(NLX_Buffer& buffer, uint32_t value) = 0;
    // Writes at an absolute position; the buffer's write position is kept.
    virtual NLX_Status WriteUInt32At(NLX_Buffer& buffer, uint32_t value, uint32_t position) = 0;
    // 603 (untraced) when fewer than four bytes are left.
    virtual NLX_Status ReadUInt32(NLX_Buffer& buffer, uint32_t& value) = 0;
    // A hook of the interface that the format itself never needs.
    virtual NLX_Status Extension(NLX_Buffer& buffer, uint32_t a, uint32_t b) = 0;
};

// Four bytes, most significant first.
class NLX_DataEncodingBinaryDefault : public NLX_DataEncoding {
  public:
    NLX_Status WriteUInt32(NLX_Buffer& buffer, uint32_t value) override;
    NLX_Status WriteUInt32At(NLX_Buffer& buffer, uint32_t value, uint32_t position) override;
    NLX_Status ReadUInt32(NLX_Buffer& buffer, uint32_t& value) override;
    NLX_Status Extension(NLX_Buffer&, uint32_t, uint32_t) override { return NLX_STATUS_OK; }
};

struct NLX_FileHeaderItem {
    uint32_t id = 0;
    NLX_Variant value;
};

// The decoded header.
class NLX_FileBaseHeader {
  public:
    virtual ~NLX_FileBaseHeader() = default;
    void Reset();

    uint32_t headerSize = 0;
    uint32_t headerCrc = 0;
    uint32_t crcDataSize = 0;
    NLX_Version fileVersion;
    uint32_t fileTypeCount = 0;
    std::array<uint32_t, NLX_FLASH_MAX_FILE_TYPES> fileTypeIds{};
    // 16 characters and a terminator each.
    std::array<std::array<char, 17>, NLX_FLASH_MAX_FILE_TYPES> fileTypeNames{};
    std::deque<NLX_FileHeaderItem> items;  // in file order
    uint32_t headerStart = 0;              // where the writer began
};

struct NLX_FlashImagePayloadHeader {
    uint32_t length = 0;
    uint32_t payloadSize = 0;
    uint32_t dataSize = 0;
    uint32_t chunkCount = 0;
};

// One image. File buffer i holds the file of file type index i; the image
// owns its buffers.
class NLX_FlashImageFile {
  public:
    NLX_FlashImageFile() = default;
    NLX_FlashImageFile(const NLX_FlashImageFile&) = delete;
    NLX_FlashImageFile& operator=(const NLX_FlashImageFile&) = delete;
    ~NLX_FlashImageFile() = default;

    // Header and payload from the source's read position; every carried file
    // ends in its own buffer, rewound for reading.
    NLX_Status Read(NLX_Buffer& source, NLX_DataEncoding& encoding);
    // The header alone; the read position is left at the payload header.
    NLX_Status ReadHeader(NLX_Buffer& source, NLX_DataEncoding& encoding);
    // At the destination's write position: the header and, with at least one
    // file buffer, the payload header and the chunks.
    NLX_Status Write(NLX_Buffer& destination, NLX_DataEncoding& encoding);

    // 104 when the table is full; 200 for an id not carried in images or a
    // null or over-long (17 or more characters) name.
    NLX_Status AddFileType(uint32_t fileTypeId, const char* name);
    // AddFileType, then the image takes the buffer over.
    NLX_Status AddFile(std::unique_ptr<NLX_BufferRam> buffer, uint32_t fileTypeId,
                       const char* name);
    int32_t IndexOfFileType(uint32_t fileTypeId) const;
    NLX_Status RemoveFileTypeAt(uint32_t index);
    // 108 without the id; 0 and null when the id is there but the image holds
    // no buffers (after ReadHeader).
    NLX_Status GetFileBuffer(uint32_t fileTypeId, NLX_BufferRam*& buffer) const;
    // The caller takes the buffer; its file type entry goes too.
    NLX_Status DetachFileBuffer(uint32_t fileTypeId, std::unique_ptr<NLX_BufferRam>& buffer);
    size_t GetFileBufferCount() const { return m_files.size(); }

    NLX_Status AddHeaderItemTime(uint32_t itemId, const NLX_Timestamp& time);
    std::optional<NLX_Variant> FindHeaderItem(uint32_t itemId) const;
    bool HasHeaderItem(uint32_t itemId) const;
    bool HeaderItemEquals(uint32_t itemId, const NLX_Variant& value) const;
    // Compares the model with the hardware-filter items (see the requirement
    // constants); another requirement logs an error and answers false.
    bool MatchesHardwareFilter(int32_t cameraModel, int32_t requirement) const;
    // 102 when no item has the id.
    NLX_Status GetHeaderItemText(uint32_t itemId, std::wstring& text) const;
    NLX_Status GetHeaderItemVersion(uint32_t itemId, NLX_Version& version) const;

    NLX_FileBaseHeader& GetHeader() { return m_header; }
    const NLX_FileBaseHeader& GetHeader() const { return m_header; }
    const NLX_FlashImagePayloadHeader& GetPayloadHeader() const { return m_payload; }

  private:
    void Reset();
    // An item must end inside the header (headerEnd: where the header's size puts its end).
    NLX_Status ReadHeaderItem(NLX_Buffer& source, NLX_DataEncoding& encoding, uint64_t headerEnd);
    NLX_Status ReadPayload(NLX_Buffer& source, NLX_DataEncoding& encoding);
    // filled: the bytes the files hold so far, all together; they stay within
    // the payload's data size.
    NLX_Status ReadChunk(NLX_Buffer& source, NLX_DataEncoding& encoding, uint32_t index,
                         std::vector<uint8_t>& work, uint64_t& filled);
    NLX_Status WriteHeaderBody(NLX_Buffer& destination, NLX_DataEncoding& encoding);
    NLX_Status WriteHeaderItem(NLX_Buffer& destination, NLX_DataEncoding& encoding,
                               const NLX_FileHeaderItem& item);
    NLX_Status FinishHeader(NLX_Buffer& destination, NLX_DataEncoding& encoding);
    NLX_Status WriteChunks(NLX_Buffer& destination, NLX_DataEncoding& encoding);

    NLX_FileBaseHeader m_header;
    NLX_FlashImagePayloadHeader m_payload;
    std::vector<std::unique_ptr<NLX_BufferRam>> m_files;
};

// The CRC register over a range of the buffer: at most the bytes readable
// from the start, read in rounds of 1024; the read position is kept.
NLX_Status NLX_FlashImageRangeCrc(NLX_Buffer& buffer, uint32_t start, uint32_t length,
                                  uint32_t& crc);
