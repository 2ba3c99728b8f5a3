#pragma once
// Sequences of the maker's protocol on the device's own state: a boot-loader
// console command and its answer, the list of diagnostic states, and the
// reset with its wait for the new boot.
//
// The console command's request argument 0 is the command (an NLX_Buffer
// object, taken over). The diagnostics list and the reset take no
// arguments.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Buffer.h"
#include "kvxprotocol/MessageSequenceKvx.h"

// The pieces a console answer is logged in: while more than 'limit'
// characters remain, a piece ends before the first line feed at or after
// 'limit' (the line feed starts the next piece); the rest is the last piece.
std::vector<std::wstring> NLX_KvxConsolePieces(const std::wstring& text, size_t limit = 1500);

class NLX_MessageSequenceKvxConsoleCommand : public NLX_MessageSequenceKvx {
  public:
    ~NLX_MessageSequenceKvxConsoleCommand() override;
    NLX_Status RunStep() override;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status SendCommand(StepOutcome& out);
    NLX_Status LogAnswer();
    static void OnChildProgress(void* context, NLX_Status status, int32_t step, uint32_t elapsedMs,
                                int32_t percent);

    std::unique_ptr<NLX_Buffer> m_command;
    NLX_MessageCallbackPfn m_writeCallback{&OnChildProgress};
    NLX_MessageCallbackPfn m_readCallback{&OnChildProgress};
};

class NLX_MessageSequenceKvxDiagnosticsListGet : public NLX_MessageSequenceKvx {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status StoreState();

    uint32_t m_count = 0;
    uint32_t m_index = 0;
};

class NLX_MessageSequenceKvxReset : public NLX_MessageSequenceKvx {
  public:
    NLX_Status RunStep() override;

    static constexpr uint32_t kPollPauseMs = 1000;
    static constexpr uint32_t kUnchangedLimit = 10;
    // How long the polls may go unanswered after the reset (a device that
    // came back at another address, or not at all).
    static constexpr uint32_t kSilenceWindowMs = 90000;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status TakeBootId(uint32_t& bootId) const;
    NLX_Status CheckPoll();

    uint32_t m_bootId = 0;
    uint32_t m_unchanged = 0;
    bool m_pollPaused = false;
};
