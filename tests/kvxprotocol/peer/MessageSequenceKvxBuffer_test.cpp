// The buffer write and read against the scripted device's file store over
// loopback UDP, on the test clock.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "comms/MessageIds.h"
#include "core/Buffer.h"
#include "deviceprops/DeviceProperties.h"
#include "flash-image/FlashImage.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageSequenceKvxBuffer.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"

namespace kvx_test {

// Every progress report: (stage, percent).
class ProgressRecorder : public NLX_MessageCallback {
  public:
    void OnMessageProgress(void*, NLX_Status, int32_t step, uint32_t, int32_t percent) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_reports.emplace_back(step, percent);
    }
    std::vector<int32_t> PercentsAt(int32_t stage) {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<int32_t> out;
        for (const auto& [s, p] : m_reports)
            if (s == stage)
                out.push_back(p);
        return out;
    }

  private:
    std::mutex m_lock;
    std::vector<std::pair<int32_t, int32_t>> m_reports;
};

inline std::unique_ptr<NLX_BufferRam> RamWith(const std::string& bytes) {
    auto buffer = std::make_unique<NLX_BufferRam>();
    uint32_t count = static_cast<uint32_t>(bytes.size());
    if (count > 0)
        buffer->Write(bytes.data(), count);
    return buffer;
}

inline std::string Pattern(size_t n) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(i * 7 + i / 251);
    return out;
}

class BufferTest : public SequenceTest {
  protected:
    void SetUp() override {
        SequenceTest::SetUp();
        peer->Store(NLX_KMGID_MODE, KvxValue::Int(3));
        peer->Store(NLX_KMGID_UNIQUE_BOOT_ID, KvxValue::Int(700));
        StartPump();
    }
    void SetMtu(uint32_t mtu) {
        NLX_DeviceProperties* properties = camera.GetDeviceProperties();
        NLX_ConfigurationHold hold(properties);
        properties->SetEthernetMtu(mtu);
    }
    // Runs a sequence with its arguments and an optional buffer object.
    NLX_Status RunWith(int32_t messageId, std::vector<NLX_Variant> args,
                       std::unique_ptr<NLX_Buffer> buffer = nullptr,
                       NLX_MessageCallback* callback = nullptr) {
        const size_t before = host.CompletionCount();
        NLX_Message* sequence = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage(&camera, messageId, sequence), NLX_STATUS_OK);
        if (!sequence)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        for (const NLX_Variant& a : args) sequence->AppendRequestArg(a);
        if (buffer)
            sequence->AppendRequestArgObject(buffer.release());
        if (callback)
            sequence->SetCallback(callback, nullptr, 0, 1, false);
        host.AddChild(sequence);
        sequence->RunAsync(0);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return host.CompletionCount() > before; }, 60000));
        const auto done = host.Completions();
        return done.empty() ? NLX_STATUS_UNEXPECTED_NULL_POINTER : done.back().status;
    }
    NLX_Status Write(uint32_t fileType, const std::string& bytes, uint32_t flags = 0,
                     NLX_MessageCallback* callback = nullptr) {
        return RunWith(NLX_MESSID_BUFFER_WRITE,
                       {NLX_Variant(1u), NLX_Variant(fileType), NLX_Variant(flags)}, RamWith(bytes),
                       callback);
    }
    NLX_Status Read(uint32_t fileType) {
        return RunWith(NLX_MESSID_BUFFER_READ, {NLX_Variant(fileType)});
    }
    // The file operations in order: 1 open write, 2 open read, 3 Write,
    // 4 Read, 5 Commit, 6 Close, 8 open erase; 'G' and 'S' for the others.
    std::string Operations() {
        std::string out;
        for (const KvxRequest& r : peer->Requests())
            out += r.type == 4 ? static_cast<char>('0' + r.fileOperation) : r.type == 0 ? 'G' : 'S';
        return out;
    }
};

TEST_F(BufferTest, AFileGoesOutInChunksOfTheMtuEachWriteSentUpToTenTimes) {
    SetMtu(1500);
    const std::string file = Pattern(3000);
    // From the first Write on, each Write is answered only on its sixth send
    // (the default allows three); the Commit turns that off.
    log.ExpectErrors();  // the time-outs of the unanswered sends
    bool first = true;
    peer->OnFileRequest([&](const KvxRequest& r) {
        if (r.fileOperation == 3 && first) {
            first = false;
            peer->SetFault(KvxFault::kReplyToNthSend, 6);
        } else if (r.fileOperation == 5) {
            peer->SetFault(KvxFault::kNone);
        }
    });
    EXPECT_EQ(Write(NLX_KMFTID_RAM_DISK, file), NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), file);

    const std::vector<KvxRequest> opens = peer->FileRequests(1);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].fileFields, (std::vector<uint32_t>{NLX_KMFTID_RAM_DISK, 0, 3000}));
    std::vector<std::pair<uint32_t, uint32_t>> writes;  // address, size of each distinct Write
    for (const KvxRequest& w : peer->FileRequests(3))
        if (writes.empty() || writes.back().first != w.fileFields[1])
            writes.emplace_back(w.fileFields[1], w.fileFields[2]);
    const uint32_t start = ScriptedKvxDevice::kFileStart;
    EXPECT_EQ(writes, (std::vector<std::pair<uint32_t, uint32_t>>{
                          {start, 1416}, {start + 1416, 1416}, {start + 2832, 168}}));
    EXPECT_EQ(peer->FileRequests(3).size(), 3u * 6u);
    EXPECT_EQ(Operations().substr(0, 2), "G1");
    EXPECT_EQ(Operations().substr(Operations().size() - 2), "56");
    EXPECT_TRUE(log.Contains(L"Write file to Camera step 18. --- Success"));
}

TEST_F(BufferTest, ChunksAreAtMostTheLargestFrameWithoutAnMtu) {
    EXPECT_EQ(NLX_KvxChunkSize(5000, NLX_KVX_WRITE_CHUNK_MAX, 0), 1448u);
    EXPECT_EQ(NLX_KvxChunkSize(5000, NLX_KVX_READ_CHUNK_MAX, 84), 1024u);
    EXPECT_EQ(NLX_KvxChunkSize(5000, NLX_KVX_READ_CHUNK_MAX, 1000), 916u);
    EXPECT_EQ(NLX_KvxChunkSize(10, NLX_KVX_WRITE_CHUNK_MAX, 1500), 10u);
}

TEST_F(BufferTest, CommitPollingRaisesTheProgressAndTheCloseFollowsTheLastAnswer) {
    peer->ScriptCommit({40, 80, 100});
    ProgressRecorder progress;
    EXPECT_EQ(Write(NLX_KMFTID_RAM_DISK, Pattern(100), 0, &progress), NLX_STATUS_OK);
    EXPECT_EQ(Operations(), "G135556");
    const std::vector<int32_t> committing = progress.PercentsAt(NLX_KVX_STAGE_COMMITTING);
    ASSERT_EQ(committing.size(), 3u);
    EXPECT_EQ(committing[1] - committing[0], 14);
    EXPECT_EQ(committing[2] - committing[1], 14);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), Pattern(100));
}

TEST_F(BufferTest, ACommitFailureIsLoggedBetweenDashLinesAndEndsTheRun) {
    const struct {
        uint32_t answer;
        const wchar_t* text;
    } cases[] = {
        {1003,
         L"WARNING: Flash commit succeeded, however, the commit redundancy was below "
         L"threshold"},
        {1002, L"FATAL ERROR: Flash commit failed; the downloaded file was invalid"},
        {1020, L"   NLX_STATUS_FILE_COMMIT_FAILURE_STORAGE_SPACE_INSUFFICIENT (1020)"},
    };
    log.ExpectErrors();
    for (const auto& c : cases) {
        log.Clear();
        peer->ScriptCommit({c.answer});
        EXPECT_EQ(Write(NLX_KMFTID_RAM_DISK, Pattern(10)), static_cast<NLX_Status>(c.answer));
        const std::vector<nlx_test::CapturedEntry> errors = log.EntriesOfType(NLX_LOG_ERROR);
        std::vector<std::wstring> texts;
        for (const auto& e : errors) texts.push_back(e.text);
        const std::wstring dashes(67, L'-');
        ASSERT_GE(texts.size(), 3u) << c.answer;
        EXPECT_EQ(texts.front(), dashes);
        EXPECT_EQ(texts.back(), dashes);
        EXPECT_TRUE(log.Contains(c.text)) << c.answer;
    }
    // The close still went out each time.
    EXPECT_EQ(peer->FileRequests(6).size(), 3u);
}

TEST_F(BufferTest, AKeepAliveGoesOutAfterSixtySecondsOutsideTheApplication) {
    // The hook moves the clock before the first Write is answered, so the
    // link may time that Write out and send it again, and the late answer then
    // has the old sequence number: both are logged.
    log.ExpectErrors();
    bool first = true;
    peer->OnFileRequest([&](const KvxRequest& r) {
        if (r.fileOperation == 3 && first) {
            first = false;
            clock.Advance(61000);
        }
    });
    for (const int32_t mode : {1, 3}) {
        peer->Store(NLX_KMGID_MODE, KvxValue::Int(mode));
        first = true;
        const size_t from = Operations().size();
        EXPECT_EQ(Write(NLX_KMFTID_RAM_DISK, Pattern(3000)), NLX_STATUS_OK);
        const std::string ops = Operations().substr(from);
        std::vector<KvxRequest> sets;
        const std::vector<KvxRequest> requests = peer->Requests();
        for (size_t i = from; i < requests.size(); ++i)
            if (requests[i].type == 2)
                sets.push_back(requests[i]);
        EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), Pattern(3000));
        if (mode == 3) {
            EXPECT_TRUE(sets.empty());
            continue;
        }
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0].ids, (std::vector<uint32_t>{2, 10, 9}));
        EXPECT_EQ(sets[0].values, (std::vector<KvxValue>{KvxValue::Int(3), KvxValue::Int(300000),
                                                         KvxValue::Int(1)}));
        // After the first Write (and any resend of it), before the next one.
        const size_t s = ops.find('S');
        ASSERT_NE(s, std::string::npos);
        EXPECT_EQ(ops[s - 1], '3');
        EXPECT_EQ(ops.substr(s + 1), "3356");
    }
}

TEST_F(BufferTest, AnOpenStatusClosesAFileWithAHandleAndEndsTheRunWithIt) {
    const struct {
        bool withHandle;
        const char* operations;
    } cases[] = {{true, "G16"}, {false, "G1"}};
    log.ExpectErrors();
    for (const auto& c : cases) {
        const size_t from = Operations().size();
        peer->ScriptOpenStatus(1004, c.withHandle);
        EXPECT_EQ(Write(NLX_KMFTID_RAM_DISK, Pattern(10)),
                  NLX_STATUS_FILE_COMMIT_FAILURE_OPEN_FAILED);
        EXPECT_EQ(Operations().substr(from), c.operations);
        EXPECT_FALSE(peer->File(NLX_KMFTID_RAM_DISK).has_value());
    }
}

TEST_F(BufferTest, WrongArgumentsAreRefusedBeforeAnythingIsSent) {
    log.ExpectErrors();
    EXPECT_EQ(RunWith(NLX_MESSID_BUFFER_WRITE, {NLX_Variant(2u), NLX_Variant(67u), NLX_Variant(0u)},
                      RamWith("x")),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(
        RunWith(NLX_MESSID_BUFFER_WRITE, {NLX_Variant(1u), NLX_Variant(67u), NLX_Variant(0u)}),
        NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(RunWith(NLX_MESSID_BUFFER_WRITE, {NLX_Variant(8u), NLX_Variant(67u), NLX_Variant(0u)},
                      RamWith("x")),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(peer->Requests().empty());
    // An erase opens with size 0 and commits without a Write.
    peer->StoreFile(NLX_KMFTID_RAM_DISK, "old");
    EXPECT_EQ(
        RunWith(NLX_MESSID_BUFFER_WRITE, {NLX_Variant(8u), NLX_Variant(67u), NLX_Variant(0u)}),
        NLX_STATUS_OK);
    EXPECT_EQ(Operations(), "G856");
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), "");
}

TEST_F(BufferTest, AConfigurationReadReachesTheCameraUnchangedOrUnpackedFromAnImage) {
    const std::string xml = std::string("<?KVX internal XML format version 1.1?>") +
                            "<Configuration>" + std::string(2400, 'x') + "</Configuration>";
    peer->StoreFile(NLX_KMFTID_CONFIGURATION, xml);
    EXPECT_EQ(Read(NLX_KMFTID_CONFIGURATION), NLX_STATUS_OK);
    auto held = [&] {
        NLX_BufferRam* buffer = camera.GetConfigBackupBuffer();
        uint32_t n = 0;
        if (!buffer || buffer->GetReadAvailable(n) != NLX_STATUS_OK)
            return std::string();
        return std::string(reinterpret_cast<const char*>(buffer->GetData()), n);
    };
    EXPECT_EQ(held(), xml);
    // 1,024-byte Reads, then the close.
    std::vector<uint32_t> sizes;
    for (const KvxRequest& r : peer->FileRequests(4)) sizes.push_back(r.fileFields[2]);
    EXPECT_EQ(sizes, (std::vector<uint32_t>{1024, 1024, static_cast<uint32_t>(xml.size()) - 2048}));
    EXPECT_EQ(Operations().substr(Operations().size() - 1), "6");

    NLX_FlashImageFile image;
    const std::string inner = "<?KVX internal XML format version 1.1?><Inner/>";
    ASSERT_EQ(image.AddFile(RamWith(inner), NLX_KMFTID_CONFIGURATION, "QzConfig"), NLX_STATUS_OK);
    NLX_BufferRam packed;
    NLX_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(image.Write(packed, encoding), NLX_STATUS_OK);
    uint32_t n = 0;
    packed.GetReadAvailable(n);
    peer->StoreFile(NLX_KMFTID_CONFIGURATION,
                    std::string(reinterpret_cast<const char*>(packed.GetData()), n));
    EXPECT_EQ(Read(NLX_KMFTID_CONFIGURATION), NLX_STATUS_OK);
    EXPECT_EQ(held(), inner);

    log.ExpectErrors();
    peer->StoreFile(NLX_KMFTID_CONFIGURATION, "neither XML nor an image");
    EXPECT_EQ(Read(NLX_KMFTID_CONFIGURATION), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"KvxMsg - Error reading flash image file: "));
    EXPECT_EQ(held(), inner);
}

TEST_F(BufferTest, AReadAnswerOtherThanTheChunkAskedForIsABadMessage) {
    peer->StoreFile(NLX_KMFTID_CONFIGURATION, "<?KVX internal XML format version 1.1?>");
    log.ExpectErrors();
    for (const KvxReadFault fault :
         {KvxReadFault::kZeroSize, KvxReadFault::kLargerSize, KvxReadFault::kOtherAddress}) {
        peer->SetReadFault(fault);
        const size_t before = peer->FileRequests(4).size();
        EXPECT_EQ(Read(NLX_KMFTID_CONFIGURATION), NLX_STATUS_COM_MESSAGE_BAD);
        EXPECT_EQ(peer->FileRequests(4).size(), before + 1);
    }
    EXPECT_EQ(camera.GetConfigBackupBuffer(), nullptr);
}

// Through the camera's own calls: the device's configuration ends in the
// camera's configuration buffer, and the log read names its log type.
TEST_F(BufferTest, TheCamerasDeviceFileReadsRunTheBufferRead) {
    // The completion starts the camera's opening, whose whole-device read
    // is not in this library yet; the empty log file does not load.
    log.ExpectErrors();
    const std::string xml = "<?KVX internal XML format version 1.1?><Configuration/>";
    peer->StoreFile(NLX_KMFTID_CONFIGURATION, xml);
    ASSERT_EQ(camera.ReadDeviceConfiguration(nullptr, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return camera.GetConfigBackupBuffer() != nullptr; }));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return camera.GetChildCount() == 0; }));
    NLX_BufferRam* held = camera.GetConfigBackupBuffer();
    uint32_t n = 0;
    held->GetReadAvailable(n);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(held->GetData()), n), xml);

    // The log type travels with the open of file 73.
    ASSERT_EQ(camera.ReadDeviceLog(2, nullptr, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return peer->FileRequests(6).size() == 2; }));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return camera.GetChildCount() == 0; }));
    const std::vector<KvxRequest> opens = peer->FileRequests(2);
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1].fileFields, (std::vector<uint32_t>{NLX_KMFTID_OPERATIONS_LOG, 2}));
}

}  // namespace kvx_test
