#include "flash-image/FlashImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "comms/peer/PeerProcess.h"
#include "core/Crc.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Layout of an image with one file type and no header items.
constexpr size_t kVersionOffset = 12;
constexpr size_t kOneTypeHeaderSize = 80;  // 76 padded to 16
constexpr size_t kPayloadOffset = kOneTypeHeaderSize;
constexpr size_t kFirstChunk = kPayloadOffset + 16;
constexpr size_t kFirstChunkData = kFirstChunk + 20;

uint32_t GetU32(const Bytes& bytes, size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

void PutU32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// After a deliberate edit: the header CRC made right again, so that the
// reader gets past it to the check under test.
void FixHeaderCrc(Bytes& bytes) {
    NLX_Crc32TiRbl crc;
    crc.Update(bytes.data() + 12, GetU32(bytes, 4));
    PutU32(bytes, 8, crc.value);
}

Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    return bytes;
}

std::unique_ptr<NLX_BufferRam> RamWith(const Bytes& bytes) {
    auto buffer = std::make_unique<NLX_BufferRam>();
    uint32_t count = static_cast<uint32_t>(bytes.size());
    if (count > 0) {
        EXPECT_EQ(buffer->Write(bytes.data(), count), NLX_STATUS_OK);
    }
    return buffer;
}

Bytes Contents(NLX_BufferRam& buffer) {
    uint32_t position = 0;
    buffer.GetWritePosition(position);
    return Bytes(buffer.GetData(), buffer.GetData() + position);
}

void SetVersion(NLX_FlashImageFile& image) {
    ASSERT_EQ(image.GetHeader().fileVersion.FromString(L"2.8.9.r 2015/08/03 00:00:00",
                                                       NLX_FORMAT_VERSION_DATE),
              NLX_STATUS_OK);
}

// An image of one file of type 72.
Bytes WriteImage(const Bytes& file, NLX_FlashImageFile* keep = nullptr) {
    NLX_FlashImageFile local;
    NLX_FlashImageFile& image = keep ? *keep : local;
    SetVersion(image);
    EXPECT_EQ(image.AddFile(RamWith(file), NLX_KMFTID_CONFIGURATION, "QzConfig"), NLX_STATUS_OK);
    NLX_BufferRam out;
    NLX_DataEncodingBinaryDefault encoding;
    EXPECT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
    return Contents(out);
}

NLX_Status ReadImage(const Bytes& bytes, NLX_FlashImageFile& image) {
    auto source = RamWith(bytes);
    NLX_DataEncodingBinaryDefault encoding;
    return image.Read(*source, encoding);
}

class FlashImageTest : public nlx_test::LogTest {};

TEST_F(FlashImageTest, WrittenImageReadsBackEqual) {
    NLX_FlashImageFile image;
    SetVersion(image);
    NLX_Timestamp made{2011, 9, 27, 2, 0, 0, 0, 0};
    ASSERT_EQ(image.AddHeaderItemTime(NLX_FLASH_ITEM_TIME, made), NLX_STATUS_OK);
    NLX_ObjectIdentifier oid;
    ASSERT_EQ(oid.FromDottedText("1.3.6.1.4.1.1206"), NLX_STATUS_OK);
    std::vector<NLX_Variant> values(9);
    values[0].SetInt32(-6);
    values[1].SetUInt32(0xFEDCBA98u);
    values[2].SetFloat(1.5f);
    values[3].SetOctetString(std::string("\x01\x02\xFF", 3));
    values[4].SetAsciiString("child 1.2.3");
    values[5].SetUnicodeString(std::wstring(L"Gr\u00FC\u00DFe \U0001F600"));
    values[6].SetObjectIdentifier(oid);
    values[7].SetNull();
    values[8] = NLX_Variant::FromStatus(NLX_STATUS_TIME_OUT);
    for (size_t i = 0; i < values.size(); ++i)
        image.GetHeader().items.push_back({static_cast<uint32_t>(10 + i), values[i]});
    const Bytes file = Pattern(1000);
    ASSERT_EQ(image.AddFile(RamWith(file), NLX_KMFTID_CONFIGURATION, "QzConfig"), NLX_STATUS_OK);
    ASSERT_EQ(image.AddFile(RamWith(Pattern(3)), NLX_KMFTID_UIMAGE, "SixteenCharName!"),
              NLX_STATUS_OK);
    NLX_BufferRam out;
    NLX_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
    const Bytes bytes = Contents(out);

    const uint32_t headerSize = GetU32(bytes, 0);
    EXPECT_EQ(headerSize % 16, 0u);
    EXPECT_EQ(GetU32(bytes, 4), headerSize + 4);
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 48),
              "2.8.9.r 2015/08/03 00:00:00" + std::string(9, ' '));

    NLX_FlashImageFile back;
    ASSERT_EQ(ReadImage(bytes, back), NLX_STATUS_OK);
    const NLX_FileBaseHeader& header = back.GetHeader();
    EXPECT_EQ(header.fileVersion, image.GetHeader().fileVersion);
    ASSERT_EQ(header.fileTypeCount, 2u);
    EXPECT_EQ(header.fileTypeIds[0], NLX_KMFTID_CONFIGURATION);
    EXPECT_EQ(header.fileTypeIds[1], NLX_KMFTID_UIMAGE);
    EXPECT_STREQ(header.fileTypeNames[0].data(), "QzConfig");
    EXPECT_STREQ(header.fileTypeNames[1].data(), "SixteenCharName!");
    ASSERT_EQ(header.items.size(), values.size() + 1);
    EXPECT_EQ(header.items[0].value, NLX_Variant("2011/09/27 00:00:00"));
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(header.items[i + 1].id, 10 + i);
        EXPECT_EQ(header.items[i + 1].value, values[i]) << "item " << i;
    }
    NLX_BufferRam* buffer = nullptr;
    ASSERT_EQ(back.GetFileBuffer(NLX_KMFTID_CONFIGURATION, buffer), NLX_STATUS_OK);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Contents(*buffer), file);
    uint32_t readable = 0;
    buffer->GetReadAvailable(readable);
    EXPECT_EQ(readable, file.size());  // rewound for reading
    ASSERT_EQ(back.GetFileBuffer(NLX_KMFTID_UIMAGE, buffer), NLX_STATUS_OK);
    EXPECT_EQ(Contents(*buffer), Pattern(3));
}

TEST_F(FlashImageTest, HeaderCrcChecksWithPythonZlib) {
    // Written to and read back from a file, whose one position serves both
    // reading and writing.
    nlx_test::TempFolder folder;
    const std::string path = folder / "image.bin";
    const std::wstring widePath(path.begin(), path.end());
    const Bytes file = Pattern(700);
    NLX_DataEncodingBinaryDefault encoding;
    {
        NLX_FlashImageFile image;
        SetVersion(image);
        ASSERT_EQ(image.AddFile(RamWith(file), NLX_KMFTID_CONFIGURATION, "QzConfig"),
                  NLX_STATUS_OK);
        NLX_BufferDiskFile disk;
        ASSERT_EQ(disk.Open(widePath, NLX_FILE_ACCESS_READ | NLX_FILE_ACCESS_WRITE,
                            NLX_FILE_CREATE_ALWAYS),
                  NLX_STATUS_OK);
        ASSERT_EQ(image.Write(disk, encoding), NLX_STATUS_OK);
    }
    {
        NLX_BufferDiskFile disk;
        ASSERT_EQ(disk.Open(widePath, NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING), NLX_STATUS_OK);
        NLX_FlashImageFile back;
        ASSERT_EQ(back.Read(disk, encoding), NLX_STATUS_OK);
        NLX_BufferRam* buffer = nullptr;
        ASSERT_EQ(back.GetFileBuffer(NLX_KMFTID_CONFIGURATION, buffer), NLX_STATUS_OK);
        EXPECT_EQ(Contents(*buffer), file);
    }
    // The stored value is the complement of the common CRC-32; the chunk's too.
    const std::string script =
        "import struct, sys, zlib\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "hs, cs, crc = struct.unpack('>III', d[:12])\n"
        "ok = crc == zlib.crc32(d[12:12 + cs]) ^ 0xFFFFFFFF\n"
        "n, ccrc = struct.unpack('>II', d[hs + 16:hs + 24])\n"
        "ok = ok and ccrc == zlib.crc32(d[hs + 36:hs + 36 + n]) ^ 0xFFFFFFFF\n"
        "sys.exit(0 if ok else 1)\n";
    EXPECT_EQ(nlx_test::RunProgram({"python3", "-c", script, path}), 0);
}

TEST_F(FlashImageTest, ChangedBytesFailTheirCrc) {
    const Bytes good = WriteImage(Pattern(100));
    struct Case {
        size_t offset;
        const wchar_t* text;
    } cases[] = {
        {kVersionOffset, L"FlashImage - Expected header CRC"},
        {kPayloadOffset + 8, L"FlashImage - Expected header CRC"},  // payload header's data size
        {kFirstChunkData + 50, L"FlashImage - Expected chunk CRC"},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        bytes[c.offset] ^= 0x01;
        log.Clear();
        log.ExpectErrors();
        NLX_FlashImageFile image;
        EXPECT_EQ(ReadImage(bytes, image), NLX_STATUS_FILE_INVALID_FORMAT) << c.offset;
        EXPECT_TRUE(log.Contains(c.text)) << c.offset;
    }
}

TEST_F(FlashImageTest, FilesAreCutIntoChunksOfHalfAMebibyte) {
    struct Case {
        size_t size;
        uint32_t chunks;
    } cases[] = {{0, 0}, {NLX_FLASH_CHUNK_SIZE, 1}, {NLX_FLASH_CHUNK_SIZE + 1, 2}};
    for (const Case& c : cases) {
        const Bytes file = Pattern(c.size);
        const Bytes bytes = WriteImage(file);
        EXPECT_EQ(GetU32(bytes, kPayloadOffset + 8), c.size);
        EXPECT_EQ(GetU32(bytes, kPayloadOffset + 12), c.chunks);
        EXPECT_EQ(GetU32(bytes, kPayloadOffset + 4), c.size + 20 * c.chunks);
        if (c.chunks == 2) {
            const size_t second = kFirstChunkData + NLX_FLASH_CHUNK_SIZE;
            EXPECT_EQ(GetU32(bytes, second), 1u);                         // length
            EXPECT_EQ(GetU32(bytes, second + 8), 1u);                     // sequence number
            EXPECT_EQ(GetU32(bytes, second + 16), NLX_FLASH_CHUNK_SIZE);  // offset
        }
        NLX_FlashImageFile back;
        ASSERT_EQ(ReadImage(bytes, back), NLX_STATUS_OK) << c.size;
        NLX_BufferRam* buffer = nullptr;
        ASSERT_EQ(back.GetFileBuffer(NLX_KMFTID_CONFIGURATION, buffer), NLX_STATUS_OK);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(Contents(*buffer), file);
    }
}

TEST_F(FlashImageTest, ChunksGoWhereTheirOffsetsSay) {
    // Two chunks of four bytes, stored second half first.
    NLX_FlashImageFile image;
    Bytes bytes = WriteImage({1, 2, 3, 4, 5, 6, 7, 8}, &image);
    const Bytes data(bytes.begin() + kFirstChunkData, bytes.begin() + kFirstChunkData + 8);
    NLX_Crc32TiRbl first, second;
    first.Update(data.data() + 4, 4);
    second.Update(data.data(), 4);
    bytes.resize(kFirstChunk);
    auto chunk = [&bytes](uint32_t crc, uint32_t sequence, uint32_t offset, const uint8_t* four) {
        const size_t at = bytes.size();
        bytes.resize(at + 24);
        PutU32(bytes, at, 4);
        PutU32(bytes, at + 4, crc);
        PutU32(bytes, at + 8, sequence);
        PutU32(bytes, at + 12, NLX_KMFTID_CONFIGURATION);
        PutU32(bytes, at + 16, offset);
        std::memcpy(bytes.data() + at + 20, four, 4);
    };
    chunk(first.value, 0, 4, data.data() + 4);
    chunk(second.value, 1, 0, data.data());
    PutU32(bytes, kPayloadOffset + 12, 2);
    FixHeaderCrc(bytes);
    NLX_FlashImageFile back;
    ASSERT_EQ(ReadImage(bytes, back), NLX_STATUS_OK);
    NLX_BufferRam* buffer = nullptr;
    ASSERT_EQ(back.GetFileBuffer(NLX_KMFTID_CONFIGURATION, buffer), NLX_STATUS_OK);
    EXPECT_EQ(Contents(*buffer), data);
}

TEST_F(FlashImageTest, HeaderSizesOutsideTheirRangeFailBeforeTheCrc) {
    const Bytes good = WriteImage(Pattern(10));
    struct Case {
        size_t field;
        uint32_t value;
        const wchar_t* text;
    } cases[] = {
        {0, 0, L"FlashImage - Invalid header size 0x00000000"},
        {0, 2049, L"FlashImage - Invalid header size 0x00000801"},
        {4, 0, L"FlashImage - Invalid CRC data size 0x00000000"},
        {4, 2049, L"FlashImage - Invalid CRC data size 0x00000801"},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        PutU32(bytes, c.field, c.value);
        log.Clear();
        log.ExpectErrors();
        NLX_FlashImageFile image;
        EXPECT_EQ(ReadImage(bytes, image), NLX_STATUS_FILE_INVALID_FORMAT);
        EXPECT_TRUE(log.Contains(c.text)) << c.text;
        EXPECT_FALSE(log.Contains(L"header CRC"));
    }
}

TEST_F(FlashImageTest, FileTypeTableHoldsSixteen) {
    NLX_FlashImageFile image;
    SetVersion(image);
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(image.AddFileType(NLX_KMFTID_RAM_DISK, "app"), NLX_STATUS_OK);
    }
    log.ExpectErrors();
    EXPECT_EQ(image.AddFileType(NLX_KMFTID_RAM_DISK, "app"), NLX_STATUS_NO_MORE_ITEMS);
    NLX_BufferRam out;
    NLX_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
    Bytes bytes = Contents(out);
    NLX_FlashImageFile back;
    auto source = RamWith(bytes);
    EXPECT_EQ(back.ReadHeader(*source, encoding), NLX_STATUS_OK);
    EXPECT_EQ(back.GetHeader().fileTypeCount, 16u);

    PutU32(bytes, 48, 17);
    FixHeaderCrc(bytes);
    source = RamWith(bytes);
    EXPECT_EQ(back.ReadHeader(*source, encoding), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_TRUE(log.Contains(L"FlashImage - Invalid FileTypeCount: 17; max supported is 16"));
}

TEST_F(FlashImageTest, AddFileTypeRefusesBadIdsAndNames) {
    log.ExpectErrors();
    NLX_FlashImageFile image;
    EXPECT_EQ(image.AddFileType(NLX_KMFTID_UBL, "ubl"), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"FlashImage -- Invalid file type id '64'"));
    EXPECT_EQ(image.AddFileType(NLX_KMFTID_UBOOT, nullptr), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"FlashImage -- Invalid file type string NULL"));
    EXPECT_EQ(image.AddFileType(NLX_KMFTID_UBOOT, "SeventeenCharName"),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(image.GetHeader().fileTypeCount, 0u);
}

TEST_F(FlashImageTest, HeaderItemSizesAreChecked) {
    // One item after the one-type table: id, type and size words at 76.
    constexpr size_t kItem = 76;
    auto imageWith = [](const NLX_Variant& value) {
        NLX_FlashImageFile image;
        SetVersion(image);
        image.GetHeader().items.push_back({7, value});
        EXPECT_EQ(image.AddFile(RamWith(Pattern(5)), NLX_KMFTID_RAM_DISK, "app"), NLX_STATUS_OK);
        NLX_BufferRam out;
        NLX_DataEncodingBinaryDefault encoding;
        EXPECT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
        return Contents(out);
    };
    NLX_Variant big;
    big.SetOctetString(std::string(1024, 'a'));
    Bytes bytes = imageWith(big);
    NLX_FlashImageFile back;
    EXPECT_EQ(ReadImage(bytes, back), NLX_STATUS_OK);
    EXPECT_EQ(back.FindHeaderItem(7), big);

    log.ExpectErrors();
    PutU32(bytes, kItem + 8, 1025);
    FixHeaderCrc(bytes);
    EXPECT_EQ(ReadImage(bytes, back), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(
        L"FlashImage - Header item size 0x00000401 too large; max size is 0x00000400"));

    bytes = imageWith(NLX_Variant(int32_t{28}));
    PutU32(bytes, kItem + 8, 3);
    FixHeaderCrc(bytes);
    EXPECT_EQ(ReadImage(bytes, back), NLX_STATUS_OPERATION_FAILED);

    bytes = imageWith(NLX_Variant(int32_t{28}));
    PutU32(bytes, kItem + 4, 70);
    FixHeaderCrc(bytes);
    EXPECT_EQ(ReadImage(bytes, back), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"FlashImage -- Variant of type 'object' cannot be read"));
}

TEST_F(FlashImageTest, HeaderItemsEndInsideTheHeaderSize) {
    // One int32 item at 76 (12 words and 4 bytes of value), the header padded to 96.
    NLX_FlashImageFile image;
    SetVersion(image);
    image.GetHeader().items.push_back({7, NLX_Variant(int32_t{28})});
    ASSERT_EQ(image.AddFile(RamWith(Pattern(5)), NLX_KMFTID_RAM_DISK, "app"), NLX_STATUS_OK);
    NLX_BufferRam out;
    NLX_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
    const Bytes good = Contents(out);
    ASSERT_EQ(GetU32(good, 0), 96u);
    struct Case {
        size_t field;
        uint32_t value;
        const wchar_t* text;
    } cases[] = {
        {0, 80, L"Header item at 0x0000004C starts past the header's end"},
        {0, 90, L"Header item of size 0x00000004 at 0x0000004C runs past the header's end"},
        {72, 2, L"Header item at 0x0000005C starts past the header's end"},  // a second item
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        Bytes bytes = good;
        PutU32(bytes, c.field, c.value);
        FixHeaderCrc(bytes);
        log.Clear();
        NLX_FlashImageFile back;
        EXPECT_EQ(ReadImage(bytes, back), NLX_STATUS_FILE_INVALID_FORMAT) << c.value;
        EXPECT_TRUE(log.Contains(c.text)) << c.value;
    }
}

TEST_F(FlashImageTest, ChunkOffsetsFillNoMoreThanThePayloadHolds) {
    // Two files of eight bytes: sixteen bytes of data. A second chunk placed at
    // offset 8 of its file would make the files hold 24.
    NLX_FlashImageFile image;
    SetVersion(image);
    ASSERT_EQ(image.AddFile(RamWith(Pattern(8)), NLX_KMFTID_CONFIGURATION, "QzConfig"),
              NLX_STATUS_OK);
    ASSERT_EQ(image.AddFile(RamWith(Pattern(8)), NLX_KMFTID_RAM_DISK, "app"), NLX_STATUS_OK);
    NLX_BufferRam out;
    NLX_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
    Bytes bytes = Contents(out);
    const size_t payload = GetU32(bytes, 0);
    ASSERT_EQ(GetU32(bytes, payload + 8), 16u);
    const size_t second = payload + 16 + 20 + GetU32(bytes, payload + 16);
    NLX_FlashImageFile back;
    ASSERT_EQ(ReadImage(bytes, back), NLX_STATUS_OK);

    log.ExpectErrors();
    PutU32(bytes, second + 16, 8);
    EXPECT_EQ(ReadImage(bytes, back), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(
        log.Contains(L"FlashImage - Chunk at offset 0x00000008 overflows payload; header payload "
                     L"is 0x00000010"));
}

TEST_F(FlashImageTest, FloatItemKeepsItsLittleEndianBytes) {
    NLX_FlashImageFile image;
    SetVersion(image);
    NLX_Variant value;
    value.SetFloat(1.0f);  // 0x3F800000
    image.GetHeader().items.push_back({4, value});
    NLX_BufferRam out;
    NLX_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
    const Bytes bytes = Contents(out);
    // No file types: the item sits right after the two counts.
    const Bytes data(bytes.begin() + 52 + 16, bytes.begin() + 52 + 20);
    EXPECT_EQ(data, (Bytes{0x00, 0x00, 0x80, 0x3F}));
}

TEST_F(FlashImageTest, LengthsFromTheFileAreBoundedByTheFile) {
    const Bytes good = WriteImage(Pattern(64));
    struct Case {
        const char* what;
        size_t field;  // 0: cut the file short instead
        uint32_t value;
        NLX_Status status;
        const wchar_t* text;
    } cases[] = {
        {"truncated", 0, 0, NLX_STATUS_FILE_INVALID_FORMAT, L"bytes left"},
        {"data size", kPayloadOffset + 8, 0xFFFFFF00u, NLX_STATUS_FILE_INVALID_FORMAT,
         L"bytes left"},
        {"chunk count", kPayloadOffset + 12, 0x10000000u, NLX_STATUS_FILE_INVALID_FORMAT,
         L"bytes left"},
        {"chunk length", kFirstChunk, 0xFFFFFFF0u, NLX_STATUS_OPERATION_FAILED,
         L"FlashImage - Chunk length 0xFFFFFFF0 overflows payload; header payload is 0x00000040"},
        {"chunk offset", kFirstChunk + 16, 0x7FFFFFF0u, NLX_STATUS_OPERATION_FAILED,
         L"FlashImage - Chunk at offset 0x7FFFFFF0 overflows payload"},
        {"chunk type", kFirstChunk + 12, 66, NLX_STATUS_OPERATION_FAILED,
         L"FlashImage - Chunk file type not found in header: 0x00000042"},
        {"sequence", kFirstChunk + 8, 1, NLX_STATUS_OPERATION_FAILED,
         L"FlashImage - Chunk invalid sequence number 1; expected 0"},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        Bytes bytes = good;
        if (c.field == 0)
            bytes.resize(bytes.size() - 10);
        else
            PutU32(bytes, c.field, c.value);
        FixHeaderCrc(bytes);
        log.Clear();
        NLX_FlashImageFile image;
        EXPECT_EQ(ReadImage(bytes, image), c.status) << c.what;
        EXPECT_TRUE(log.Contains(c.text)) << c.what;
    }
}

TEST_F(FlashImageTest, ImageWithoutFilesHasNoPayloadHeader) {
    NLX_FlashImageFile image;
    SetVersion(image);
    ASSERT_EQ(image.AddFileType(NLX_KMFTID_RAM_DISK, "app"), NLX_STATUS_OK);
    NLX_BufferRam out;
    NLX_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
    const Bytes bytes = Contents(out);
    EXPECT_EQ(bytes.size(), kOneTypeHeaderSize);
    EXPECT_EQ(GetU32(bytes, 4), kOneTypeHeaderSize - 12);

    NLX_FlashImageFile back;
    auto source = RamWith(bytes);
    ASSERT_EQ(back.ReadHeader(*source, encoding), NLX_STATUS_OK);
    NLX_BufferRam* buffer = &out;
    EXPECT_EQ(back.GetFileBuffer(NLX_KMFTID_RAM_DISK, buffer), NLX_STATUS_OK);
    EXPECT_EQ(buffer, nullptr);
    log.ExpectErrors();
    EXPECT_EQ(back.GetFileBuffer(NLX_KMFTID_UIMAGE, buffer), NLX_STATUS_NOT_FOUND);
    EXPECT_NE(ReadImage(bytes, back), NLX_STATUS_OK);
}

TEST_F(FlashImageTest, DetachHandsTheBufferOverAndDropsItsType) {
    NLX_FlashImageFile image;
    ASSERT_EQ(image.AddFile(RamWith(Pattern(4)), NLX_KMFTID_UIMAGE, "kernel"), NLX_STATUS_OK);
    ASSERT_EQ(image.AddFile(RamWith(Pattern(9)), NLX_KMFTID_RAM_DISK, "app"), NLX_STATUS_OK);
    std::unique_ptr<NLX_BufferRam> taken;
    ASSERT_EQ(image.DetachFileBuffer(NLX_KMFTID_UIMAGE, taken), NLX_STATUS_OK);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(Contents(*taken), Pattern(4));
    EXPECT_EQ(image.IndexOfFileType(NLX_KMFTID_UIMAGE), -1);
    EXPECT_EQ(image.IndexOfFileType(NLX_KMFTID_RAM_DISK), 0);
    EXPECT_EQ(image.GetHeader().fileTypeIds[1], 0u);
    NLX_BufferRam* left = nullptr;
    ASSERT_EQ(image.GetFileBuffer(NLX_KMFTID_RAM_DISK, left), NLX_STATUS_OK);
    EXPECT_EQ(Contents(*left), Pattern(9));
}

TEST_F(FlashImageTest, HardwareFilter) {
    NLX_FlashImageFile open, forSix;
    forSix.GetHeader().items.push_back({NLX_FLASH_ITEM_HARDWARE_FILTER, NLX_Variant(int32_t{6})});
    forSix.GetHeader().items.push_back({NLX_FLASH_ITEM_HARDWARE_FILTER, NLX_Variant(int32_t{9})});
    EXPECT_TRUE(open.MatchesHardwareFilter(28, NLX_FLASH_FILTER_OPTIONAL));
    EXPECT_FALSE(open.MatchesHardwareFilter(28, NLX_FLASH_FILTER_REQUIRED));
    EXPECT_TRUE(forSix.MatchesHardwareFilter(9, NLX_FLASH_FILTER_OPTIONAL));
    EXPECT_TRUE(forSix.MatchesHardwareFilter(6, NLX_FLASH_FILTER_REQUIRED));
    EXPECT_FALSE(forSix.MatchesHardwareFilter(28, NLX_FLASH_FILTER_OPTIONAL));
    log.ExpectErrors();
    EXPECT_FALSE(forSix.MatchesHardwareFilter(6, 2));
    EXPECT_TRUE(log.Contains(L"FlashImage - Invalid hardware filter presence requirement 2"));
}

TEST_F(FlashImageTest, HeaderItemVersion) {
    NLX_FlashImageFile image;
    image.GetHeader().items.push_back(
        {NLX_FLASH_ITEM_CHILD_VERSION, NLX_Variant("3.1.4.r 2020/01/02 03:04:05")});
    image.GetHeader().items.push_back({5, NLX_Variant("1.2.3.r")});
    NLX_Version version;
    ASSERT_EQ(image.GetHeaderItemVersion(NLX_FLASH_ITEM_CHILD_VERSION, version), NLX_STATUS_OK);
    EXPECT_EQ(version.major, 3);
    EXPECT_EQ(version.build, 4);
    EXPECT_EQ(version.date.second, 5);
    ASSERT_EQ(image.GetHeaderItemVersion(5, version), NLX_STATUS_OK);
    EXPECT_EQ(version.minor, 2);
    log.ExpectErrors();
    EXPECT_EQ(image.GetHeaderItemVersion(9, version), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

}  // namespace
