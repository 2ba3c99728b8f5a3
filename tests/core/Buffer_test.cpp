#include "core/Buffer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <vector>

#include "support/LogCapture.h"

namespace {

std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

std::vector<uint8_t> ReadAll(NLX_Buffer& buffer) {
    std::vector<uint8_t> out;
    uint8_t block[333];
    for (;;) {
        uint32_t count = sizeof block;
        NLX_Status status = buffer.Read(block, count);
        if (status == NLX_STATUS_FILE_END_OF_FILE)
            break;
        EXPECT_EQ(status, NLX_STATUS_OK);
        if (status != NLX_STATUS_OK)
            break;
        out.insert(out.end(), block, block + count);
    }
    return out;
}

NLX_Status WriteAll(NLX_Buffer& buffer, const std::vector<uint8_t>& bytes) {
    uint32_t count = static_cast<uint32_t>(bytes.size());
    NLX_Status status = buffer.Write(bytes.data(), count);
    EXPECT_EQ(count, status == NLX_STATUS_OK ? bytes.size() : 0u);
    return status;
}

// A stream with the base behaviour: no seeks, and reads of at most 7 bytes.
class Trickle : public NLX_Buffer {
  public:
    explicit Trickle(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    NLX_Status Read(void* destination, uint32_t& count) override {
        count = std::min<uint32_t>({count, 7u, static_cast<uint32_t>(m_bytes.size() - m_at)});
        if (count == 0)
            return NLX_STATUS_FILE_END_OF_FILE;
        std::memcpy(destination, m_bytes.data() + m_at, count);
        m_at += count;
        return NLX_STATUS_OK;
    }
    NLX_Status Write(const void* source, uint32_t& count) override {
        const uint8_t* bytes = static_cast<const uint8_t*>(source);
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
        return NLX_STATUS_OK;
    }
    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
};

using BufferRamTest = nlx_test::LogTest;

TEST_F(BufferRamTest, ReadsStopAtTheDataWithoutATrace) {
    NLX_BufferRam buffer;
    uint8_t out[4] = {};
    uint32_t count = 4;
    EXPECT_EQ(buffer.Read(out, count), NLX_STATUS_FILE_END_OF_FILE);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(WriteAll(buffer, {1, 2, 3}), NLX_STATUS_OK);
    count = 4;
    EXPECT_EQ(buffer.Read(out, count), NLX_STATUS_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(out[2], 3);
    count = 4;
    EXPECT_EQ(buffer.Read(out, count), NLX_STATUS_FILE_END_OF_FILE);
    uint8_t byte = 0;
    EXPECT_EQ(buffer.ReadByte(byte), NLX_STATUS_FILE_END_OF_FILE);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(BufferRamTest, GrowsInDoublingSteps) {
    struct Case {
        uint32_t write;
        uint32_t capacity;
    };
    // The step doubles once the capacity is at least twice the step.
    const Case cases[] = {{1, 512},  {511, 512},   {1, 1024}, {1023, 1537},
                          {1, 1537}, {4096, 6657}, {0, 6657}, {2000, 7681}};
    NLX_BufferRam buffer;
    std::vector<uint8_t> expected;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Pattern(c.write, static_cast<uint8_t>(expected.size()));
        ASSERT_EQ(WriteAll(buffer, bytes), NLX_STATUS_OK);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(buffer.GetCapacity(), c.capacity) << "after " << expected.size();
    }
    NLX_BufferRam single;
    ASSERT_EQ(WriteAll(single, Pattern(512)), NLX_STATUS_OK);
    EXPECT_EQ(single.GetCapacity(), 1024u);
    EXPECT_EQ(ReadAll(buffer), expected);
}

TEST_F(BufferRamTest, ResizeKeepsWhatFitsAndCutsPositions) {
    NLX_BufferRam buffer;
    ASSERT_EQ(WriteAll(buffer, Pattern(100)), NLX_STATUS_OK);
    ASSERT_EQ(buffer.Resize(40), NLX_STATUS_OK);
    uint32_t position = 0;
    EXPECT_EQ(buffer.GetWritePosition(position), NLX_STATUS_OK);
    EXPECT_EQ(position, 40u);
    EXPECT_EQ(ReadAll(buffer), Pattern(40));
}

TEST_F(BufferRamTest, SeekingTheWritePositionAheadExposesOnlyZeros) {
    NLX_BufferRam buffer;
    ASSERT_EQ(WriteAll(buffer, {9}), NLX_STATUS_OK);
    ASSERT_EQ(buffer.RewindWrite(), NLX_STATUS_OK);
    ASSERT_EQ(WriteAll(buffer, Pattern(400)), NLX_STATUS_OK);
    ASSERT_EQ(buffer.Resize(512), NLX_STATUS_OK);
    // Stale bytes beyond the data are not carried into new storage either.
    ASSERT_EQ(buffer.SeekWrite(NLX_SEEK_BEGIN, 10), NLX_STATUS_OK);
    ASSERT_EQ(buffer.Resize(600), NLX_STATUS_OK);
    ASSERT_EQ(buffer.SeekWrite(NLX_SEEK_BEGIN, 600), NLX_STATUS_OK);
    std::vector<uint8_t> all = ReadAll(buffer);
    ASSERT_EQ(all.size(), 600u);
    EXPECT_TRUE(std::all_of(all.begin() + 10, all.end(), [](uint8_t b) { return b == 0; }));
}

// Both memory buffers with a capacity of 100 and all of it written.
TEST_F(BufferRamTest, SeeksWithinTheCapacity) {
    struct Case {
        int32_t origin;
        int32_t offset;
        uint32_t start;
        NLX_Status status;
        uint32_t position;
    };
    const Case cases[] = {
        {NLX_SEEK_END, -100, 50, NLX_STATUS_OK, 0},
        {NLX_SEEK_END, -101, 50, NLX_STATUS_INVALID_PARAMETER, 50},
        {NLX_SEEK_END, 1, 50, NLX_STATUS_INVALID_PARAMETER, 50},
        {NLX_SEEK_END, 0, 50, NLX_STATUS_OK, 100},
        {NLX_SEEK_BEGIN, 100, 50, NLX_STATUS_OK, 100},
        {NLX_SEEK_BEGIN, 101, 50, NLX_STATUS_INVALID_PARAMETER, 50},
        {NLX_SEEK_BEGIN, -1, 50, NLX_STATUS_INVALID_PARAMETER, 50},
        {NLX_SEEK_CURRENT, -5, 3, NLX_STATUS_INVALID_PARAMETER, 3},
        {NLX_SEEK_CURRENT, -3, 3, NLX_STATUS_OK, 0},
        {NLX_SEEK_CURRENT, 97, 3, NLX_STATUS_OK, 100},
        {NLX_SEEK_CURRENT, 98, 3, NLX_STATUS_INVALID_PARAMETER, 3},
        {NLX_SEEK_CURRENT, INT32_MIN, 3, NLX_STATUS_INVALID_PARAMETER, 3},
        {7, 20, 3, NLX_STATUS_OK, 3},
    };
    log.ExpectErrors();
    NLX_BufferRam ram;
    ASSERT_EQ(ram.Resize(100), NLX_STATUS_OK);
    ASSERT_EQ(WriteAll(ram, Pattern(100)), NLX_STATUS_OK);
    NLX_BufferRamFixed fixed(100);
    ASSERT_EQ(WriteAll(fixed, Pattern(100)), NLX_STATUS_OK);
    for (NLX_Buffer* buffer : {static_cast<NLX_Buffer*>(&ram), static_cast<NLX_Buffer*>(&fixed)}) {
        for (const Case& c : cases) {
            ASSERT_EQ(buffer->SeekRead(NLX_SEEK_BEGIN, static_cast<int32_t>(c.start)),
                      NLX_STATUS_OK);
            uint32_t position = 12345;
            EXPECT_EQ(buffer->SeekRead(c.origin, c.offset, &position), c.status)
                << c.origin << " " << c.offset;
            uint32_t now = 0;
            EXPECT_EQ(buffer->GetReadPosition(now), NLX_STATUS_OK);
            EXPECT_EQ(now, c.position) << c.origin << " " << c.offset;
            if (c.status == NLX_STATUS_OK) {
                EXPECT_EQ(position, c.position);
            }
        }
    }
    EXPECT_EQ(log.EntriesOfType(NLX_LOG_ABORT).size(), 14u);
}

using BufferRamFixedTest = nlx_test::LogTest;

TEST_F(BufferRamFixedTest, WritesThatDoNotFitWriteNothing) {
    NLX_BufferRamFixed buffer(16);
    log.ExpectErrors();
    std::vector<uint8_t> big = Pattern(17);
    uint32_t count = 17;
    EXPECT_EQ(buffer.Write(big.data(), count), NLX_STATUS_FILE_END_OF_FILE);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(log.Contains(L"NLX_STATUS_FILE_END_OF_FILE at Buffer.cpp"));
    log.Strict();
    ASSERT_EQ(WriteAll(buffer, Pattern(16)), NLX_STATUS_OK);
    uint32_t room = 1;
    EXPECT_EQ(buffer.GetWriteAvailable(room), NLX_STATUS_OK);
    EXPECT_EQ(room, 0u);
    EXPECT_EQ(ReadAll(buffer), Pattern(16));
}

TEST_F(BufferRamFixedTest, ReadsOnlyWhatWasWritten) {
    NLX_BufferRamFixed buffer(16);
    uint8_t out[16];
    uint32_t count = 16;
    EXPECT_EQ(buffer.Read(out, count), NLX_STATUS_FILE_END_OF_FILE);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(WriteAll(buffer, {1, 2, 3, 4}), NLX_STATUS_OK);
    uint32_t available = 0;
    EXPECT_EQ(buffer.GetReadAvailable(available), NLX_STATUS_OK);
    EXPECT_EQ(available, 4u);
    // "End" is the end of the data, not of the storage.
    uint32_t position = 0;
    ASSERT_EQ(buffer.SeekRead(NLX_SEEK_END, -1, &position), NLX_STATUS_OK);
    EXPECT_EQ(position, 3u);
    count = 16;
    EXPECT_EQ(buffer.Read(out, count), NLX_STATUS_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(out[0], 4);
    log.ExpectErrors();
    EXPECT_EQ(buffer.SeekRead(NLX_SEEK_END, -5), NLX_STATUS_INVALID_PARAMETER);
}

using BufferBaseTest = nlx_test::LogTest;

TEST_F(BufferBaseTest, FillCopyAndPositionedAccess) {
    NLX_BufferRam ram;
    ASSERT_EQ(ram.Fill(0xAB, 2500), NLX_STATUS_OK);
    std::vector<uint8_t> filled = ReadAll(ram);
    EXPECT_EQ(filled, std::vector<uint8_t>(2500, 0xAB));

    // The base copy loop over a source that hands out a few bytes at a time.
    std::vector<uint8_t> data = Pattern(12000);
    Trickle source(data);
    NLX_BufferRamFixed fixed(12000);
    EXPECT_EQ(fixed.CopyFrom(source, 12000), NLX_STATUS_OK);
    EXPECT_EQ(ReadAll(fixed), data);

    // The memory buffer reads the whole rest in one go.
    NLX_BufferRam copy;
    ASSERT_EQ(fixed.RewindRead(), NLX_STATUS_OK);
    EXPECT_EQ(copy.CopyFrom(fixed), NLX_STATUS_OK);
    EXPECT_EQ(copy.GetCapacity(), 12000u);
    EXPECT_EQ(ReadAll(copy), data);

    uint8_t out[3] = {};
    uint32_t count = 3;
    EXPECT_EQ(copy.ReadAt(out, count, 11998), NLX_STATUS_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(out[1], data[11999]);
    const uint8_t patch[2] = {0xEE, 0xFF};
    count = 2;
    EXPECT_EQ(copy.WriteAt(patch, count, 5), NLX_STATUS_OK);
    uint8_t byte = 0;
    ASSERT_EQ(copy.SeekRead(NLX_SEEK_BEGIN, 6), NLX_STATUS_OK);
    EXPECT_EQ(copy.ReadByte(byte), NLX_STATUS_OK);
    EXPECT_EQ(byte, 0xFF);
    // WriteAt moved the end of the data.
    EXPECT_EQ(copy.ReadByte(byte), NLX_STATUS_FILE_END_OF_FILE);
}

TEST_F(BufferBaseTest, StreamWithoutSeeksAndCopyShortOfData) {
    Trickle stream({1, 2, 3});
    log.ExpectErrors();
    EXPECT_EQ(stream.SeekRead(NLX_SEEK_BEGIN, 0), NLX_STATUS_NOT_IMPLEMENTED);
    uint8_t out[2];
    uint32_t count = 2;
    EXPECT_EQ(stream.ReadAt(out, count, 0), NLX_STATUS_NOT_IMPLEMENTED);
    uint32_t available = 9;
    EXPECT_EQ(stream.GetReadAvailable(available), NLX_STATUS_OK);
    EXPECT_EQ(available, 0u);
    log.Strict();
    // The source runs dry before the count: 603, untraced.
    NLX_BufferRamFixed sink(10);
    EXPECT_EQ(sink.NLX_Buffer::CopyFrom(stream, 10), NLX_STATUS_FILE_END_OF_FILE);
    EXPECT_EQ(ReadAll(sink), (std::vector<uint8_t>{1, 2, 3}));
}

using BufferFixedTest = nlx_test::LogTest;

TEST_F(BufferFixedTest, AlignedBlockGrowsExactly) {
    NLX_BufferFixed block(16);
    ASSERT_EQ(block.Append("abc", 3), NLX_STATUS_OK);
    EXPECT_EQ(block.GetCapacity(), 3u);
    ASSERT_EQ(block.Reserve(100), NLX_STATUS_OK);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.GetData()) % 16, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.GetData()), 4), std::string("abc\0", 4));
    block.GetData()[3] = 'd';
    ASSERT_EQ(block.Advance(1), NLX_STATUS_OK);
    NLX_BufferRam source;
    ASSERT_EQ(WriteAll(source, Pattern(200)), NLX_STATUS_OK);
    ASSERT_EQ(block.AppendFrom(source), NLX_STATUS_OK);
    EXPECT_EQ(block.GetUsed(), 204u);
    EXPECT_EQ(block.GetCapacity(), 204u);
    EXPECT_EQ(std::memcmp(block.GetData(), "abcd", 4), 0);
    EXPECT_EQ(block.GetData()[203], Pattern(200)[199]);
    ASSERT_EQ(block.Reserve(2), NLX_STATUS_OK);
    EXPECT_EQ(block.GetUsed(), 2u);
    block.ResetUsed();
    block.FillAll(0x5A);
    EXPECT_EQ(block.GetData()[1], 0x5A);
    block.Clear();
    EXPECT_EQ(block.GetCapacity(), 0u);
    EXPECT_EQ(block.GetData(), nullptr);
}

TEST_F(BufferFixedTest, AttachedMemoryNeverGrows) {
    uint8_t memory[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    NLX_BufferFixed block(8);
    block.Attach(memory, sizeof memory);
    EXPECT_FALSE(block.OwnsStorage());
    ASSERT_EQ(block.Append("xyz", 3), NLX_STATUS_OK);
    log.ExpectErrors();
    EXPECT_EQ(block.Append("too long", 6), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(block.Advance(6), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(block.GetUsed(), 3u);
    const uint8_t expected[8] = {'x', 'y', 'z', 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(memory, expected, 8), 0);
}

class BufferDiskFileTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "nlx-buffer-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::wstring PathOf(const std::wstring& name) const { return m_folder.wstring() + L"/" + name; }
    std::string Contents(const std::wstring& name) const {
        std::ifstream in(m_folder / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path m_folder;
};

TEST_F(BufferDiskFileTest, WithoutAFileEveryOperationIsAWrongCall) {
    NLX_BufferDiskFile file;
    log.ExpectErrors();
    uint8_t byte = 0;
    uint32_t count = 1;
    uint32_t position = 0;
    EXPECT_EQ(file.Read(&byte, count), NLX_STATUS_INVALID_CALL);
    count = 1;
    EXPECT_EQ(file.Write(&byte, count), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(file.SeekRead(NLX_SEEK_BEGIN, 0), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(file.SeekWrite(NLX_SEEK_BEGIN, 0), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(file.GetReadAvailable(count), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(file.GetReadPosition(position), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(file.Close(), NLX_STATUS_INVALID_CALL);
}

TEST_F(BufferDiskFileTest, OneFilePointerForReadingAndWriting) {
    NLX_BufferDiskFile file;
    ASSERT_EQ(file.Open(PathOf(L"data.bin"), NLX_FILE_ACCESS_READ | NLX_FILE_ACCESS_WRITE,
                        NLX_FILE_CREATE_ALWAYS),
              NLX_STATUS_OK);
    log.ExpectErrors();
    EXPECT_EQ(file.Open(PathOf(L"data.bin"), NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING),
              NLX_STATUS_FILE_ALREADY_OPENED);
    log.Strict();
    std::vector<uint8_t> data = Pattern(20000);
    ASSERT_EQ(WriteAll(file, data), NLX_STATUS_OK);
    const uint8_t patch[3] = {0xA, 0xB, 0xC};
    uint32_t count = 3;
    ASSERT_EQ(file.WriteAt(patch, count, 10), NLX_STATUS_OK);
    uint32_t position = 0;
    EXPECT_EQ(file.GetReadPosition(position), NLX_STATUS_OK);
    EXPECT_EQ(position, 13u);
    uint32_t available = 0;
    EXPECT_EQ(file.GetReadAvailable(available), NLX_STATUS_OK);
    EXPECT_EQ(available, 20000u - 13u);
    std::copy(patch, patch + 3, data.begin() + 10);

    ASSERT_EQ(file.RewindRead(), NLX_STATUS_OK);
    NLX_BufferRam copy;
    EXPECT_EQ(copy.CopyFrom(file), NLX_STATUS_OK);
    EXPECT_EQ(ReadAll(copy), data);
    uint8_t byte = 0;
    EXPECT_EQ(file.ReadByte(byte), NLX_STATUS_FILE_END_OF_FILE);
    ASSERT_EQ(file.SeekRead(NLX_SEEK_END, -1, &position), NLX_STATUS_OK);
    EXPECT_EQ(position, 19999u);

    // A file written through the base copy from memory.
    NLX_BufferDiskFile out;
    ASSERT_EQ(out.Open(PathOf(L"copy.bin"), NLX_FILE_ACCESS_WRITE, NLX_FILE_CREATE_NEW),
              NLX_STATUS_OK);
    ASSERT_EQ(copy.RewindRead(), NLX_STATUS_OK);
    EXPECT_EQ(out.CopyFrom(copy), NLX_STATUS_OK);
    EXPECT_EQ(out.Close(), NLX_STATUS_OK);
    EXPECT_EQ(Contents(L"copy.bin"), std::string(data.begin(), data.end()));
}

TEST_F(BufferDiskFileTest, OpenModes) {
    std::filesystem::path existing = m_folder / "old.txt";
    std::ofstream(existing) << "old text";
    struct Case {
        const wchar_t* name;
        uint32_t access;
        uint32_t mode;
        NLX_Status status;
        const char* after;  // the file's contents after opening
    };
    const Case cases[] = {
        {L"missing.txt", NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING, NLX_STATUS_FILE_OPEN_FAILED,
         nullptr},
        {L"old.txt", NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING, NLX_STATUS_OK, "old text"},
        {L"old.txt", NLX_FILE_ACCESS_WRITE, NLX_FILE_OPEN_ALWAYS, NLX_STATUS_OK, "old text"},
        {L"new.txt", NLX_FILE_ACCESS_WRITE, NLX_FILE_OPEN_ALWAYS, NLX_STATUS_OK, ""},
        {L"old.txt", NLX_FILE_ACCESS_WRITE, NLX_FILE_CREATE_NEW, NLX_STATUS_FILE_OPEN_FAILED,
         "old text"},
        {L"old.txt", NLX_FILE_ACCESS_WRITE, 4, NLX_STATUS_FILE_OPEN_FAILED, "old text"},
        {L"old.txt", NLX_FILE_ACCESS_WRITE | 8, NLX_FILE_CREATE_ALWAYS, NLX_STATUS_OK, ""},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        NLX_BufferDiskFile file;
        log.Clear();
        EXPECT_EQ(file.Open(PathOf(c.name), c.access, c.mode), c.status) << c.mode;
        if (c.status != NLX_STATUS_OK) {
            std::vector<nlx_test::CapturedEntry> dev = log.EntriesOfType(NLX_LOG_DEV);
            ASSERT_EQ(dev.size(), 1u);
            EXPECT_EQ(dev[0].text.rfind(
                          L"BufferDiskFile - Failed to open file '" + PathOf(c.name) + L"' (", 0),
                      0u);
            if (c.mode == NLX_FILE_OPEN_EXISTING) {
                EXPECT_TRUE(dev[0].text.ends_with(L"' (No such file or directory)"));
            }
        }
        if (c.after) {
            EXPECT_EQ(Contents(c.name), c.after);
        }
    }
}

TEST_F(BufferDiskFileTest, ReadersShareAndWritersHoldTheFileAlone) {
    std::ofstream(m_folder / "shared.txt") << "x";
    NLX_BufferDiskFile reader1, reader2, writer;
    EXPECT_EQ(reader1.Open(PathOf(L"shared.txt"), NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING),
              NLX_STATUS_OK);
    EXPECT_EQ(reader2.Open(PathOf(L"shared.txt"), NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING),
              NLX_STATUS_OK);
    log.ExpectErrors();
    EXPECT_EQ(writer.Open(PathOf(L"shared.txt"), NLX_FILE_ACCESS_WRITE, NLX_FILE_OPEN_EXISTING),
              NLX_STATUS_FILE_OPEN_FAILED);
    reader1.Close();
    reader2.Close();
    log.Strict();
    EXPECT_EQ(writer.Open(PathOf(L"shared.txt"), NLX_FILE_ACCESS_WRITE, NLX_FILE_OPEN_EXISTING),
              NLX_STATUS_OK);
}

TEST_F(BufferDiskFileTest, FileNamesKeepTheirFullText) {
    const std::wstring name = L"Kamera \u00C4 \u20AC \u65E5.txt";
    NLX_BufferDiskFile file;
    ASSERT_EQ(file.Open(PathOf(name), NLX_FILE_ACCESS_WRITE, NLX_FILE_CREATE_NEW), NLX_STATUS_OK);
    file.Close();
    EXPECT_TRUE(
        std::filesystem::exists(m_folder / "Kamera \xC3\x84 \xE2\x82\xAC \xE6\x97\xA5.txt"));
    EXPECT_EQ(NLX_BufferDiskFile::RemoveFile(PathOf(name), false), NLX_STATUS_OK);
    EXPECT_TRUE(std::filesystem::is_empty(m_folder));
}

TEST_F(BufferDiskFileTest, RemoveFileFailures) {
    log.ExpectErrors();
    EXPECT_EQ(NLX_BufferDiskFile::RemoveFile(PathOf(L"none"), true), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(NLX_BufferDiskFile::RemoveFile(PathOf(L"none"), false), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(
        log.Contains(L"BufferDiskFile - Failed to remove file '" + PathOf(L"none") + L"': 2"));
}

TEST_F(BufferDiskFileTest, WriteTextFileReplacesTheFileForItsOwnerOnly) {
    std::ofstream(m_folder / ".msmtprc") << "a much longer old text that must vanish";
    ::chmod((m_folder / ".msmtprc").c_str(), 0644);
    EXPECT_EQ(NLX_BufferDiskFile::WriteTextFile(PathOf(L".msmtprc"), "from %%F\nport %u\nuser %s\n",
                                                587u, "bob"),
              NLX_STATUS_OK);
    EXPECT_EQ(Contents(L".msmtprc"), "from %F\nport 587\nuser bob\n");
    struct stat info {};
    ASSERT_EQ(::stat((m_folder / ".msmtprc").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);

    log.ExpectErrors();
    EXPECT_EQ(NLX_BufferDiskFile::WriteTextFile(PathOf(L"no/such/folder.txt"), "x"),
              NLX_STATUS_FILE_OPEN_FAILED);
    EXPECT_TRUE(log.Contains(L"BufferDiskFile - Failed to open output file '" +
                             PathOf(L"no/such/folder.txt") + L"' for writing: 2"));
}

}  // namespace
