/*
 * Checks a ring log of binary records, from single bytes up to the program log that feeds it. An
 * area opens with a 22-byte header: a format word, the version at 4, the active slot at 5, then
 * two slots of start and end offsets at 6 and 14. Records follow from 22, each with 20 fixed bytes
 * and its text. One group of tests writes through NLX_ReaderWriterLogBinary and reads the file
 * back with NLX_DeviceOperationsLog; another feeds the reader images built by hand. The last group
 * drives the program log, whose sink factory opens the persistent file.
 */
#include "core/LogBinary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/Buffer.h"
#include "core/DeviceOperationsLog.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, the same as an empty file.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Stores the word lowest byte first whatever the host's order: 22 becomes 16 00 00 00 in hex.
// There is no range check, so four bytes must exist from the offset on.
void Put(Bytes& bytes, size_t at, uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
}

uint32_t Word(const Bytes& bytes, size_t at) {
    // The top byte is cast before its shift because a byte promotes to int, where a value of 0x80
    // or more would reach the sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// A log area as a device would deliver it: erased, with a header in slot 0.
Bytes Area(uint32_t capacity, uint32_t start, uint32_t end, uint8_t version = 7) {
    Bytes bytes(capacity, 0xFF);
    Put(bytes, 0, 1);
    bytes[4] = version;
    // Makes slot 0 the active one. Slot 1, at 14 and 18, stays erased, so a reader has to follow
    // this byte to find valid offsets.
    bytes[5] = 0;
    Put(bytes, 6, start);
    Put(bytes, 10, end);
    return bytes;
}

// Writes a record at the offset; returns the offset after it. 2024-02-29
// 13:14:15.678 in the record's time layout.
uint32_t PutRecord(Bytes& bytes, uint32_t at, uint32_t type, uint32_t tick, const std::string& text,
                   uint32_t length = UINT32_MAX) {
    // The same time goes into each record, so the tests tell records apart by type, tick and text.
    const uint8_t time[8] = {0x02, 0xA6, 15, 14, 13, 29, 0x72, 0xE8};
    Put(bytes, at, type);
    Put(bytes, at + 4, tick);
    std::memcpy(&bytes[at + 8], time, 8);
    // A given length replaces the field alone. The text and the returned offset still follow the
    // real size, so a false length does not move the next record: "second" at 125 returns 151 even
    // when its field says 80.
    Put(bytes, at + 16, length == UINT32_MAX ? static_cast<uint32_t>(text.size()) : length);
    std::memcpy(&bytes[at + 20], text.data(), text.size());
    return at + 20 + static_cast<uint32_t>(text.size());
}

std::unique_ptr<NLX_BufferRam> Image(const Bytes& bytes) {
    auto buffer = std::make_unique<NLX_BufferRam>();
    // Write takes the count by reference, so it needs a variable of its own.
    uint32_t count = static_cast<uint32_t>(bytes.size());
    EXPECT_EQ(buffer->Write(bytes.data(), count), NLX_STATUS_OK);
    return buffer;
}

// Collects the texts in list order, which is the order in which the tests expect the oldest record
// first.
std::vector<std::wstring> Texts(const NLX_DeviceOperationsLog& log) {
    std::vector<std::wstring> texts;
    for (size_t i = 0; i < log.GetCount(); ++i) {
        NLX_LogEntryHolder entry;
        EXPECT_EQ(log.GetEntry(static_cast<int64_t>(i), entry), NLX_STATUS_OK);
        // EXPECT_EQ does not end the function, so a failed GetEntry would otherwise lead to a null
        // entry here.
        if (entry)
            texts.push_back(entry->text);
    }
    return texts;
}

NLX_LogEntryHolder Entry(int32_t type, const std::wstring& text) {
    NLX_LogEntryHolder e(new NLX_LogEntry());
    e->type = type;
    // The tick follows from the text's length, which lets a test work it out: ten characters give
    // 1010.
    e->tick = 1000 + static_cast<uint32_t>(text.size());
    e->time = NLX_Timestamp{2026, 1, 2, 5, 3, 4, 5, 678};
    e->text = text;
    return e;
}

// A file buffer that records where each write went, to show the order in
// which the header is committed.
class RecordingFile : public NLX_BufferDiskFile {
  public:
    struct Write {
        uint32_t position, count;
    };
    NLX_Status Write(const void* source, uint32_t& count) override {
        uint32_t position = 0;
        // Asked before the base class writes, since the write moves the position.
        GetWritePosition(position);
        // Noted before the call below, which gets the count by reference and could change it. The
        // list thus shows what was requested.
        writes.push_back({position, count});
        return NLX_BufferDiskFile::Write(source, count);
    }
    // The word struct is needed because the method Write hides the type of the same name.
    std::vector<struct Write> writes;
};

class LogBinaryTest : public nlx_test::LogTest {
  protected:
    // A ring log over a file of the folder, erased.
    std::unique_ptr<NLX_ReaderWriterLogBinary> Create(uint32_t capacity,
                                                      RecordingFile** file = nullptr) {
        // The last argument is the version that Erase puts into the header, so files made here
        // carry version 2.
        auto ring = std::make_unique<NLX_ReaderWriterLogBinary>(0, capacity, 2);
        auto buffer = std::make_unique<RecordingFile>();
        EXPECT_EQ(buffer->Open(Path(), NLX_FILE_ACCESS_READ | NLX_FILE_ACCESS_WRITE,
                               NLX_FILE_CREATE_ALWAYS),
                  NLX_STATUS_OK);
        // The pointer is taken before the buffer moves into the ring. From then on the ring owns
        // it, so a test may use it only while the ring lives.
        if (file)
            *file = buffer.get();
        ring->SetBuffer(std::move(buffer));
        // Append refuses an area without a header, so the ring has to be erased before its first
        // record.
        EXPECT_EQ(ring->Erase(), NLX_STATUS_OK);
        return ring;
    }
    // Reads the file the way a device's log is read.
    std::vector<std::wstring> ReadBack(NLX_Status expected = NLX_STATUS_OK) {
        NLX_DeviceOperationsLog reader;
        // Tests call this while the ring still has the file open, so an append must not leave
        // bytes waiting in memory.
        EXPECT_EQ(reader.Load(*Image(ReadFile(folder / "log"))), expected);
        return Texts(reader);
    }
    std::wstring Path() const {
        std::string path = folder / "log";
        // Widens the path byte by byte, which is right for ASCII paths.
        return std::wstring(path.begin(), path.end());
    }

    nlx_test::TempFolder folder;
};

TEST_F(LogBinaryTest, EraseWritesAnEmptyHeaderThatValidates) {
    auto ring = Create(30720);
    Bytes bytes = ReadFile(folder / "log");
    // Format 1, version 2, slot 0 active, and start and end both 22, which is how an empty log
    // looks.
    const Bytes expected = {1, 0, 0, 0, 2, 0, 22, 0, 0, 0, 22, 0, 0, 0};
    ASSERT_EQ(bytes.size(), 42u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 14), expected);
    // The erased bytes are the 8 of slot 1 and 20 after the header, as many as the fixed part of a
    // record.
    EXPECT_EQ(Bytes(bytes.begin() + 14, bytes.end()), Bytes(28, 0xFF));

    // Built with version 0, so the 2 expected below can only come from the header.
    NLX_ReaderWriterLogBinary reopened(0, 30720, 0);
    auto image = Image(bytes);
    reopened.SetBuffer(image.get());
    EXPECT_EQ(reopened.Validate(true), NLX_STATUS_OK);
    EXPECT_EQ(reopened.GetVersion(), 2);
    ASSERT_EQ(reopened.Open(), NLX_STATUS_OK);
    NLX_LogEntryHolder entry(new NLX_LogEntry());
    EXPECT_EQ(reopened.ReadNext(*entry.get()), NLX_STATUS_NO_MORE_ITEMS);
}

TEST_F(LogBinaryTest, AppendWritesTheRecordThenCommitsTheOtherSlot) {
    RecordingFile* file = nullptr;
    auto ring = Create(30720, &file);
    // Drops the writes that Erase made, leaving those of the append.
    file->writes.clear();
    ASSERT_EQ(ring->Append(*Entry(NLX_LOG_ERROR, L"caf\u00e9 12345").get()), NLX_STATUS_OK);

    // The record, the whole header, then the slot selector on its own.
    ASSERT_EQ(file->writes.size(), 3u);
    // The record has to be in the file before a header names its end. It takes 20 fixed bytes and
    // 10 of text, hence 30 bytes at 22.
    EXPECT_EQ(file->writes[0].position, 22u);
    EXPECT_EQ(file->writes[0].count, 30u);
    EXPECT_EQ(file->writes[1].position, 0u);
    EXPECT_EQ(file->writes[1].count, 22u);
    EXPECT_EQ(file->writes[2].position, 5u);
    EXPECT_EQ(file->writes[2].count, 1u);

    Bytes bytes = ReadFile(folder / "log");
    ASSERT_GE(bytes.size(), 52u);
    // Slot 1 is now active and runs from 22 to 52, while slot 0 still describes the empty log.
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(Word(bytes, 6), 22u);  // slot 0 as it was
    EXPECT_EQ(Word(bytes, 10), 22u);
    EXPECT_EQ(Word(bytes, 14), 22u);
    EXPECT_EQ(Word(bytes, 18), 52u);
    EXPECT_EQ(Word(bytes, 22), 3u);
    EXPECT_EQ(Word(bytes, 26), 1010u);
    const Bytes time = {0x02, 0xA6, 5, 4, 3, 2, 0x71, 0xEA};  // 2026-01-02 03:04:05.678
    EXPECT_EQ(Bytes(bytes.begin() + 30, bytes.begin() + 38), time);
    EXPECT_EQ(Word(bytes, 38), 10u);
    // A character outside ASCII is stored as one question mark, so the length field of 10 equals
    // the number of characters.
    EXPECT_EQ(std::string(bytes.begin() + 42, bytes.begin() + 52), "caf? 12345");

    NLX_DeviceOperationsLog reader;
    ASSERT_EQ(reader.Load(*Image(bytes)), NLX_STATUS_OK);
    NLX_LogEntryHolder entry;
    ASSERT_EQ(reader.GetEntry(0, entry), NLX_STATUS_OK);
    EXPECT_EQ(entry->type, NLX_LOG_ERROR);
    EXPECT_EQ(entry->tick, 1010u);
    EXPECT_EQ(entry->text, L"caf? 12345");
    EXPECT_EQ(entry->time, (NLX_Timestamp{2026, 1, 2, 5, 3, 4, 5, 678}));
    EXPECT_EQ(reader.GetVersion(), 2);

    // With its capacity forgotten, the copy takes what the file holds.
    ASSERT_EQ(ring->Reset(), NLX_STATUS_OK);
    NLX_BufferRam copy;
    ASSERT_EQ(ring->CopyTo(copy), NLX_STATUS_OK);
    bytes = ReadFile(folder / "log");
    // Compared with the whole file, which also shows that the file ends at 52, right after the
    // record.
    EXPECT_EQ(Bytes(copy.GetData(), copy.GetData() + 52), bytes);
}

// Three 30-byte records fill 22..112; the fourth frees the two oldest (the
// walk frees until it has passed more than the record's size) and goes to 22.
TEST_F(LogBinaryTest, ARecordThatDoesNotFitWrapsAndFreesTheOldest) {
    auto ring = Create(112);
    for (int i = 1; i <= 4; ++i)
        ASSERT_EQ(ring->Append(*Entry(NLX_LOG_SYSTEM, L"entry 000" + std::to_wstring(i)).get()), 0);
    // The first two records are gone, so the oldest is the third at 22 + 2 * 30 = 82. The new one
    // fills 22 to 52.
    EXPECT_EQ(ring->GetStart(), 82u);
    EXPECT_EQ(ring->GetEnd(), 52u);
    Bytes bytes = ReadFile(folder / "log");
    ASSERT_EQ(bytes.size(), 112u);
    // The first record's place is overwritten by the fourth; the second one's bytes are set back
    // to the erased value.
    EXPECT_EQ(Bytes(bytes.begin() + 52, bytes.begin() + 82), Bytes(30, 0xFF));
    // The last tail record ends exactly at the capacity: reading goes on at 22.
    EXPECT_EQ(ReadBack(), (std::vector<std::wstring>{L"entry 0003", L"entry 0004"}));
    EXPECT_EQ(ring->Validate(true), NLX_STATUS_OK);
}

// Records of changing sizes, many laps: after every append the log reads back
// as the newest records in order, and a fresh reader accepts its header.
TEST_F(LogBinaryTest, EveryAppendKeepsANewestSuffixReadable) {
    auto ring = Create(400);
    std::vector<std::wstring> written;
    for (int i = 0; i < 120; ++i) {
        // 7 and 41 share no factor, so 41 appends in a row go through each padding from 0 to 40.
        // With number and colon, records take from 22 to 64 bytes.
        std::wstring text =
            std::to_wstring(i) + L":" + std::wstring(static_cast<size_t>((i * 7) % 41), L'x');
        ASSERT_EQ(ring->Append(*Entry(NLX_LOG_ABORT, text).get()), NLX_STATUS_OK) << i;
        written.push_back(text);
        std::vector<std::wstring> read = ReadBack();
        ASSERT_FALSE(read.empty()) << i;
        // Also guards the iterator arithmetic below, which would start before the vector if more
        // came back than was written.
        ASSERT_LE(read.size(), written.size());
        EXPECT_TRUE(std::equal(read.begin(), read.end(),
                               written.end() - static_cast<std::ptrdiff_t>(read.size())))
            << "after append " << i;
        NLX_ReaderWriterLogBinary fresh(0, 400, 0);
        auto image = Image(ReadFile(folder / "log"));
        fresh.SetBuffer(image.get());
        ASSERT_EQ(fresh.Validate(true), NLX_STATUS_OK) << i;
    }
}

TEST_F(LogBinaryTest, ARecordLargerThanTheAreaIsRefused) {
    auto ring = Create(100);
    log.ExpectErrors();
    // The area leaves 100 - 22 = 78 bytes for records, and 20 of them are fixed. So 58 characters
    // just fit and 59 do not.
    EXPECT_EQ(ring->Append(*Entry(NLX_LOG_ERROR, std::wstring(59, L'a')).get()),
              NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(ring->Append(*Entry(NLX_LOG_ERROR, std::wstring(58, L'a')).get()), NLX_STATUS_OK);
    EXPECT_EQ(ReadBack(), (std::vector<std::wstring>{std::wstring(58, L'a')}));
}

TEST_F(LogBinaryTest, AnAreaWithoutAHeaderTakesNoRecord) {
    log.ExpectErrors();
    NLX_ReaderWriterLogBinary fresh(0, 100, 2);
    NLX_BufferDiskFile file;
    ASSERT_EQ(
        file.Open(Path(), NLX_FILE_ACCESS_READ | NLX_FILE_ACCESS_WRITE, NLX_FILE_CREATE_ALWAYS), 0);
    fresh.SetBuffer(&file);
    EXPECT_EQ(fresh.Append(*Entry(NLX_LOG_ERROR, L"x").get()), NLX_STATUS_INVALID_CALL);
    // Nothing reaches the file, so the refusal comes before the first write.
    EXPECT_TRUE(ReadFile(folder / "log").empty());
}

// ---- Device images built byte by byte

TEST_F(LogBinaryTest, ADeviceImageLoadsEveryRecord) {
    Bytes bytes = Area(200, 22, 0);
    uint32_t at = PutRecord(bytes, 22, 1, 5, "first");
    at = PutRecord(bytes, at, 17, 6, "second \x80");
    at = PutRecord(bytes, at, 0, 7, "");
    // The end was left at 0 and is filled in once the records are placed. They take 25, 28 and 20
    // bytes from 22 on, so it becomes 95; the empty text still costs the fixed part.
    Put(bytes, 10, at);
    NLX_DeviceOperationsLog device;
    ASSERT_EQ(device.Load(*Image(bytes)), NLX_STATUS_OK);
    EXPECT_EQ(Texts(device), (std::vector<std::wstring>{L"first", L"second ?", L""}));
    EXPECT_EQ(device.GetVersion(), 7);
    NLX_LogEntryHolder entry;
    ASSERT_EQ(device.GetEntry(1, entry), NLX_STATUS_OK);
    EXPECT_EQ(entry->type, 17);
    EXPECT_EQ(entry->tick, 6u);
    EXPECT_EQ(entry->time, (NLX_Timestamp{2024, 2, 29, 4, 13, 14, 15, 678}));  // a Thursday
    // The record has no field for a source path, so a loaded entry has none.
    EXPECT_EQ(entry->sourcePath, nullptr);

    // A reader keeps its entry after the list is cleared.
    EXPECT_EQ(device.Clear(), NLX_STATUS_OK);
    EXPECT_EQ(device.GetCount(), 0u);
    EXPECT_EQ(device.GetVersion(), 0);
    EXPECT_EQ(entry->text, L"second ?");
    log.ExpectErrors();
    EXPECT_EQ(device.GetEntry(0, entry), NLX_STATUS_INVALID_PARAMETER);
    // A failed GetEntry also empties the holder it was given, so the old entry cannot be mistaken
    // for a result.
    EXPECT_FALSE(entry);
}

TEST_F(LogBinaryTest, AWrappedImageReadsTheTailFirst) {
    // Tail records 110..163 end exactly at the capacity; the head holds 22..78.
    Bytes bytes = Area(163, 110, 0);
    uint32_t end = PutRecord(bytes, 22, 3, 1, "head one");
    end = PutRecord(bytes, end, 3, 2, "head two");
    // The end of 78 lies below the start of 110, which marks the log as wrapped.
    Put(bytes, 10, end);
    // The inner call writes "tail 1" and returns 136, where the outer one places "tail 02", ending
    // at 163.
    PutRecord(bytes, PutRecord(bytes, 110, 3, 3, "tail 1"), 3, 4, "tail 02");
    NLX_DeviceOperationsLog device;
    ASSERT_EQ(device.Load(*Image(bytes)), NLX_STATUS_OK);
    EXPECT_EQ(Texts(device),
              (std::vector<std::wstring>{L"tail 1", L"tail 02", L"head one", L"head two"}));

    // The tail may also end on erased bytes before the capacity.
    bytes.resize(180, 0xFF);
    ASSERT_EQ(device.Load(*Image(bytes)), NLX_STATUS_OK);
    // Still four after a second Load on the same object: loading replaces the list instead of
    // adding to it.
    EXPECT_EQ(device.GetCount(), 4u);
}

TEST_F(LogBinaryTest, ADamagedImageKeepsWhatWasReadBeforeTheDamage) {
    struct Case {
        const char* name;
        uint32_t secondLength;  // the length field of the second record
        size_t cut;             // image size, 0 for the whole area
        NLX_Status status;
        size_t count;
    };
    // Tail records at 100 (25 bytes), 125 (26) and 151 (25) of a wrapped log.
    const Case cases[] = {
        {"length above the limit", 8193, 0, NLX_STATUS_FILE_INVALID_FORMAT, 1},
        {"record runs past the area", 80, 0, NLX_STATUS_FILE_INVALID_FORMAT, 1},
        {"cut inside the third record", 6, 151 + 10, NLX_STATUS_FILE_END_OF_FILE, 2},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An end of 22 below the start means a wrapped log with an empty head, so only the tail at
        // 100 holds records.
        Bytes bytes = Area(200, 100, 22);
        uint32_t at = PutRecord(bytes, 100, 1, 1, "first");
        at = PutRecord(bytes, at, 1, 2, "second", c.secondLength);
        PutRecord(bytes, at, 1, 3, "third");
        if (c.cut)
            bytes.resize(c.cut);
        // The message looked for below must come from this case, not from the one before.
        log.Clear();
        NLX_DeviceOperationsLog device;
        EXPECT_EQ(device.Load(*Image(bytes)), c.status);
        EXPECT_EQ(device.GetCount(), c.count);
        EXPECT_TRUE(log.Contains(L"Error reading complete log.  A partial log may be available"));
    }
    // The same three records undamaged, to show that the failures above come from the damage and
    // not from the layout.
    Bytes whole = Area(200, 100, 22);
    PutRecord(whole, PutRecord(whole, PutRecord(whole, 100, 1, 1, "first"), 1, 2, "second"), 1, 3,
              "third");
    NLX_DeviceOperationsLog device;
    EXPECT_EQ(device.Load(*Image(whole)), NLX_STATUS_OK);
    EXPECT_EQ(device.GetCount(), 3u);
}

TEST_F(LogBinaryTest, ABadHeaderIsAnInvalidFormat) {
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        bool byte;
    };
    // Each case changes one field of a valid header with start 22 and end 43 in a 200-byte area. A
    // start of 30 is wrong because a log whose start lies below its end has not wrapped and must
    // begin at 22.
    const Case cases[] = {
        {"format 2", 0, 2, false},
        {"active slot 2", 5, 2, true},
        {"start past capacity", 6, 201, false},
        {"end past capacity", 10, 201, false},
        {"start not 22 below end", 6, 30, false},
        {"end inside the header", 10, 4, false},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = Area(200, 22, 43);
        PutRecord(bytes, 22, 1, 1, "x");
        if (c.byte)
            bytes[c.at] = static_cast<uint8_t>(c.value);
        else
            Put(bytes, c.at, c.value);
        NLX_DeviceOperationsLog device;
        EXPECT_EQ(device.Load(*Image(bytes)), NLX_STATUS_FILE_INVALID_FORMAT);
        // No capacity is given, so offsets such as 201 have to be judged against the size of the
        // image.
        NLX_ReaderWriterLogBinary check(0, 0, 0);
        auto image = Image(bytes);
        check.SetBuffer(image.get());
        EXPECT_EQ(check.Validate(false), NLX_STATUS_FILE_INVALID_FORMAT);
    }
}

TEST_F(LogBinaryTest, DeepValidationChecksTheOldestRecordsType) {
    Bytes bytes = Area(200, 22, 43);
    PutRecord(bytes, 22, 18, 1, "x");
    log.ExpectErrors();
    NLX_ReaderWriterLogBinary check(0, 0, 0);
    auto image = Image(bytes);
    check.SetBuffer(image.get());
    // The shallow check passes since the header is sound. The deep one also reads the record at
    // 22, whose type of 18 is refused.
    EXPECT_EQ(check.Validate(false), NLX_STATUS_OK);
    EXPECT_EQ(check.Validate(true), NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(LogBinaryTest, AFreePositionBeforeTheEndStopsAWrappedRead) {
    // Damaged: erased bytes inside the head. Reading must end rather than
    // going back to 22 again and again.
    Bytes bytes = Area(170, 110, 100);
    PutRecord(bytes, 22, 3, 1, "head");
    PutRecord(bytes, 110, 3, 3, "tail");
    NLX_DeviceOperationsLog device;
    ASSERT_EQ(device.Load(*Image(bytes)), NLX_STATUS_OK);
    EXPECT_EQ(Texts(device), (std::vector<std::wstring>{L"tail", L"head"}));
}

// ---- The program log's persistent device log

class PersistentDeviceLogTest : public nlx_test::LogTest {
  protected:
    PersistentDeviceLogTest() {
        const char* saved = std::getenv("XDG_DATA_HOME");
        // Remembers unset apart from empty, so that the destructor can restore either.
        m_hadValue = saved != nullptr;
        if (saved)
            m_saved = saved;
        // Sends the persistent log into the temporary folder, so the tests do not touch the one in
        // the user's data folder.
        setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
        NLX_Log::SetDeviceSinkFactory(NLX_OpenPersistentDeviceLog);
    }
    ~PersistentDeviceLogTest() override {
        // The factory is set on the class, not on one log, so it would otherwise stay for later
        // tests.
        NLX_Log::SetDeviceSinkFactory(nullptr);
        if (m_hadValue)
            setenv("XDG_DATA_HOME", m_saved.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    std::string File() const { return folder / "KVX/QuillarborOplog"; }
    std::vector<std::wstring> Stored() {
        NLX_DeviceOperationsLog reader;
        EXPECT_EQ(reader.Load(*Image(ReadFile(File()))), NLX_STATUS_OK);
        return Texts(reader);
    }

    nlx_test::TempFolder folder;

  private:
    std::string m_saved;
    bool m_hadValue = false;
};

TEST_F(PersistentDeviceLogTest, SystemErrorAndAbortEntriesOutliveTheProgram) {
    log.ExpectErrors();
    log.Log().SetOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
    ASSERT_TRUE(log.Log().HasDeviceLog());
    // A new file holds no header yet.
    EXPECT_TRUE(log.Contains(L"The persistent device log was not valid and has been erased"));
    NLX_LOG(NLX_LOG_SYSTEM, L"system %d", 1);
    NLX_LOG(NLX_LOG_INFO, L"info");
    NLX_LOG(NLX_LOG_ABORT, L"abort");
    // Closes the device log, so that the file is read back when no one writes to it.
    log.Log().ClearOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
    EXPECT_FALSE(log.Log().HasDeviceLog());
    std::vector<std::wstring> stored = Stored();
    // The info entry is not stored, while the message about the erased file is, as the first
    // record.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], L"The persistent device log was not valid and has been erased");
    EXPECT_EQ(stored[1], L"system 1");
    EXPECT_EQ(stored[2], L"abort");

    // Opened again, the log is valid and goes on after its last record.
    log.Clear();
    log.Log().SetOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
    EXPECT_FALSE(log.Contains(L"persistent device log"));
    NLX_LOG(NLX_LOG_ERROR, L"error");
    log.Log().ClearOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
    stored = Stored();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[3], L"error");

    // A damaged file is erased.
    Bytes bytes = ReadFile(File());
    // Gives the format word the value 2, which header validation refuses.
    bytes[0] = 2;
    WriteFile(File(), bytes);
    log.Log().SetOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
    EXPECT_TRUE(log.Contains(L"The persistent device log was not valid and has been erased"));
    log.Log().ClearOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
    // The four earlier records are gone; the message was logged after the erase and so is the
    // first of the new log.
    EXPECT_EQ(Stored(), (std::vector<std::wstring>{
                            L"The persistent device log was not valid and has been erased"}));
}

TEST_F(PersistentDeviceLogTest, AFileThatCannotBeOpenedIsReportedAndRetried) {
    log.ExpectErrors();
    WriteFile(folder / "KVX", Bytes{1});  // a file where the folder should be
    log.Log().SetOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
    EXPECT_FALSE(log.Log().HasDeviceLog());
    EXPECT_TRUE(log.Contains(L"The persistent device log could not be opened: '"));
    EXPECT_TRUE(log.Contains(L"' (20)"));  // ENOTDIR

    std::filesystem::remove(folder / "KVX");
    // Adds no option, yet the log opens: the option set above has stayed on after the failure, and
    // this call tries again.
    log.Log().SetOptions(0, false);
    EXPECT_TRUE(log.Log().HasDeviceLog());
    log.Log().ClearOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
}

TEST_F(PersistentDeviceLogTest, WithoutAFactoryTheLogCannotBeCreated) {
    log.ExpectErrors();
    NLX_Log::SetDeviceSinkFactory(nullptr);
    log.Log().SetOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
    EXPECT_FALSE(log.Log().HasDeviceLog());
    EXPECT_TRUE(log.Contains(L"The persistent device log could not be created"));
    log.Log().ClearOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
}

// A device log whose append logs (a trace of a failing write) must not wait
// for the log's own lock.
TEST_F(PersistentDeviceLogTest, AnEntryMadeWhileAppendingIsDropped) {
    struct TracingSink : NLX_LogDeviceSink {
        void Append(const NLX_LogEntry&) override {
            ++appends;
            NLX_LOG(NLX_LOG_ABORT, L"nested");
        }
        int appends = 0;
    };
    // Static because the factory lambda captures nothing and could not reach a local variable.
    static TracingSink* made = nullptr;
    NLX_Log::SetDeviceSinkFactory([](std::wstring&) -> std::unique_ptr<NLX_LogDeviceSink> {
        auto sink = std::make_unique<TracingSink>();
        // Taken before the sink is handed over; the object stays at the same address when its
        // owner changes.
        made = sink.get();
        NLX_LOG(NLX_LOG_ERROR, L"made");
        return sink;
    });
    log.ExpectErrors();
    log.Log().SetOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
    ASSERT_NE(made, nullptr);
    NLX_LOG(NLX_LOG_ERROR, L"outer");
    // Only "outer" reaches the sink. The entry logged inside Append is dropped, which also keeps
    // Append from calling itself without end, and so is the one logged while the factory runs.
    EXPECT_EQ(made->appends, 1);
    EXPECT_TRUE(log.Contains(L"outer"));
    EXPECT_FALSE(log.Contains(L"nested"));
    EXPECT_FALSE(log.Contains(L"made"));
    log.Log().ClearOptions(NLX_LOG_OPTION_DEVICE_LOG, false);
}

}  // namespace
