// The console command, the diagnostics list and the reset against the
// scripted device over loopback UDP, on the test clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "comms/MessageIds.h"
#include "core/Buffer.h"
#include "core/Diagnostic.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageSequenceKvxDevice.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"
#include "support/ClockPump.h"

namespace kvx_test {

class DeviceSequenceTest : public SequenceTest {
  protected:
    void SetUp() override {
        SequenceTest::SetUp();
        peer->Store(NLX_KMGID_MODE, KvxValue::Int(3));
        peer->Store(NLX_KMGID_UNIQUE_BOOT_ID, KvxValue::Int(700));
        StartPump();
        // The reset pauses after its Set too.
        m_setPump.Start(clock, 100, [this] {
            const std::vector<KvxRequest> requests = peer->Requests();
            return nlx_test::ClockPump::Waited() && !requests.empty() &&
                   requests.back().type == 2 && requests.back().answered;
        });
    }
    void TearDown() override {
        m_setPump.Stop();
        SequenceTest::TearDown();
    }
    NLX_Status Console(const std::string& command) {
        auto buffer = std::make_unique<NLX_BufferRam>();
        uint32_t count = static_cast<uint32_t>(command.size());
        buffer->Write(command.data(), count);
        const size_t before = host.CompletionCount();
        NLX_Message* sequence = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MESSID_CONSOLE_COMMAND, sequence),
                  NLX_STATUS_OK);
        if (!sequence)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        sequence->AppendRequestArgObject(buffer.release());
        host.AddChild(sequence);
        sequence->RunAsync(0);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return host.CompletionCount() > before; }, 60000));
        const auto done = host.Completions();
        return done.empty() ? NLX_STATUS_UNEXPECTED_NULL_POINTER : done.back().status;
    }
    std::vector<std::wstring> InfoTexts() {
        std::vector<std::wstring> out;
        for (const auto& e : log.EntriesOfType(NLX_LOG_INFO)) out.push_back(e.text);
        return out;
    }

  private:
    nlx_test::ClockPump m_setPump;
};

TEST(KvxConsolePieces, CutAtTheFirstLineFeedFromTheLimitOn) {
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> pieces;
    } cases[] = {
        {L"abcde", {L"abcde"}},                       // at the limit: whole
        {L"abcdefgh", {L"abcdefgh"}},                 // no line feed after the limit
        {L"ab\ncdefg\nhi", {L"ab\ncdefg", L"\nhi"}},  // the line feed starts the next piece
        {L"abcde\nfghij\nk", {L"abcde", L"\nfghij", L"\nk"}},  // line feeds right at the limit
    };
    for (const auto& c : cases) EXPECT_EQ(NLX_KvxConsolePieces(c.text, 5), c.pieces) << c.text;
}

TEST_F(DeviceSequenceTest, AReadCommandWritesNothingAndLogsTheOutputInPieces) {
    std::string output;
    for (int line = 0; line < 32; ++line)
        output += std::string(99, static_cast<char>('a' + line % 26)) + "\n";
    output += "bad \xFF byte";
    peer->SetConsoleOutput(output);
    EXPECT_EQ(Console("READ"), NLX_STATUS_OK);
    EXPECT_TRUE(peer->FileRequests(1).empty());
    const std::vector<KvxRequest> opens = peer->FileRequests(2);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].fileFields, (std::vector<uint32_t>{NLX_KMFTID_CONSOLE_COMMAND}));

    const std::vector<std::wstring> info = InfoTexts();
    const auto results = std::find(info.begin(), info.end(), L"Boot loader command results");
    ASSERT_NE(results, info.end());
    const std::wstring dashes(79, L'-');
    ASSERT_GE(info.end() - results, 6);
    EXPECT_EQ(results[1], dashes);
    // 1,599 characters up to the line feed after character 1,500, then 1,500,
    // then the rest with the undecodable byte as "?".
    std::string decoded = output;
    decoded.replace(decoded.find('\xFF'), 1, "?");
    const std::wstring wide(decoded.begin(), decoded.end());
    EXPECT_EQ(results[2], L"\n" + wide.substr(0, 1599) + L"\n");
    EXPECT_EQ(results[3], L"\n" + wide.substr(1599, 1500) + L"\n");
    EXPECT_EQ(results[4], L"\n" + wide.substr(3099) + L"\n");
    EXPECT_EQ(results[5], dashes);
    EXPECT_TRUE(log.Contains(L"Boot loader command step 6. --- Success"));
}

TEST_F(DeviceSequenceTest, AnotherCommandIsWrittenAsTheConsoleFileBeforeTheRead) {
    peer->SetConsoleOutput("ok\n");
    EXPECT_EQ(Console("printenv"), NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_CONSOLE_COMMAND), "printenv");
    ASSERT_EQ(peer->FileRequests(1).size(), 1u);
    ASSERT_EQ(peer->FileRequests(2).size(), 1u);
    EXPECT_TRUE(log.Contains(L"\nok\n\n"));
}

TEST_F(DeviceSequenceTest, TheDiagnosticsListFillsTheCamerasEntries) {
    peer->AddDiagnostic(0, "Pan motor", 1, 0, "", 0);
    peer->AddDiagnostic(1, "Tilt motor", 2, 1005, "Stalled", 7);
    EXPECT_EQ(Run(NLX_MESSID_DIAGNOSTICS_LIST_GET), NLX_STATUS_OK);
    const std::vector<KvxRequest> requests = peer->Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].ids, (std::vector<uint32_t>{3076 + 65536, 3080 + 65536, 3077 + 65536,
                                                      3078 + 65536, 3079 + 65536}));
    std::vector<std::unique_ptr<NLX_DiagnosticState>> list;
    ASSERT_EQ(camera.CopyDiagnosticsList(list), NLX_STATUS_OK);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->name, L"Pan motor");
    EXPECT_EQ(list[1]->name, L"Tilt motor");
    EXPECT_EQ(list[1]->number, 2);
    EXPECT_EQ(list[1]->result, static_cast<NLX_Status>(1005));
    EXPECT_EQ(list[1]->text, L"Stalled");
    EXPECT_EQ(list[1]->subNumber, 7);
    EXPECT_TRUE(log.Contains(L"RunDiagnosticsListGet step 7. --- Success."));

    // A count of 0 empties the list with one Get.
    peer->Store(NLX_KMGID_DIAGNOSTICS_COUNT, KvxValue::Int(0));
    EXPECT_EQ(Run(NLX_MESSID_DIAGNOSTICS_LIST_GET), NLX_STATUS_OK);
    EXPECT_EQ(peer->Requests().size(), 4u);
    list.clear();
    ASSERT_EQ(camera.CopyDiagnosticsList(list), NLX_STATUS_OK);
    EXPECT_TRUE(list.empty());
}

TEST_F(DeviceSequenceTest, AResetSucceedsOnANewBootIdAndFailsWhenItNeverComes) {
    EXPECT_EQ(Run(NLX_MESSID_RESET), NLX_STATUS_OK);
    EXPECT_EQ(Kinds(), "GSG");
    const std::vector<KvxRequest> requests = peer->Requests();
    EXPECT_EQ(requests[1].ids, (std::vector<uint32_t>{10, 116}));
    EXPECT_EQ(requests[1].values, (std::vector<KvxValue>{KvxValue::Int(500), KvxValue::Int(0)}));
    EXPECT_EQ(peer->Reboots(), 1);
    EXPECT_TRUE(log.Contains(L"RunReset step 7. --- Success."));

    // The first read and eleven unchanged polls: twelve answers, then 105.
    peer->ScriptReboot(0, true, false);
    log.ExpectErrors();
    const size_t before = peer->Requests().size();
    EXPECT_EQ(Run(NLX_MESSID_RESET), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(Kinds().substr(before), "GS" + std::string(11, 'G'));
}

}  // namespace kvx_test
