#pragma once
// The sequences of the video interface board's Tiva boot loader
// (kvxprotocol/MessageTivaSerial.h):
// - auto-baud (0x2403): auto-baud and a ping until the boot loader answers;
// - get status (0x2408): the status, then the acknowledgement of its packet;
// - the install (0x240B) of the board's file from a flash image: the board
//   is put into its boot loader in the device's protocol (over the CAN
//   bridge, through the internal camera link, or not at all when it is
//   there already), the device switches to the boot loader link for the
//   download and back afterwards, and the version is read again.
// Every child is made through the device's current protocol, so that the
// children follow each switch.

#include <cstdint>
#include <memory>

#include "core/Buffer.h"
#include "core/Version.h"
#include "kvxprotocol/MessageSequenceKvx.h"

class NLX_Camera;

class NLX_MessageSequenceTivaSerial : public NLX_MessageSequenceKvx {
  public:
    NLX_Status RunStep() override = 0;

  protected:
    NLX_Camera* Camera() const;
};

class NLX_MessageSequenceTivaSerialAutoBaud : public NLX_MessageSequenceTivaSerial {
  public:
    NLX_Status RunStep() override;

    static constexpr int32_t kAttemptLimit = 20;
    static constexpr uint32_t kRetryWindowMs = 10000;
    static constexpr uint32_t kPauseMs = 100;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status CheckPing();

    int32_t m_attempts = 0;
};

class NLX_MessageSequenceTivaSerialGetStatus : public NLX_MessageSequenceTivaSerial {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
};

class NLX_MessageSequenceTivaSerialFileInstall : public NLX_MessageSequenceTivaSerial {
  public:
    ~NLX_MessageSequenceTivaSerialFileInstall() override;
    NLX_Status RunStep() override;

    static constexpr int32_t kVideoInterfaceModel = 24;
    static constexpr uint32_t kFileCode = 10;
    static constexpr uint32_t kVersionWindowMs = 1999;
    static constexpr uint32_t kVersionPauseMs = 100;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status Start(StepOutcome& out);
    NLX_Status ReadImage();
    NLX_Status CheckStatus();
    NLX_Status SendData(StepOutcome& out);
    NLX_Status CheckData();
    NLX_Status AskVersion(StepOutcome& out);
    NLX_Status TakeVersion();
    void LogFailureStatus();
    NLX_Status Finish(StepOutcome& out);

    NLX_Version m_expected;
    NLX_Version m_received;
    std::unique_ptr<NLX_BufferRam> m_file;
    uint32_t m_fileSize = 0;
    uint32_t m_remaining = 0;
    int32_t m_savedProtocol = -1;
    bool m_failed = false;
};

// The factory's creator: 0x2403, 0x2408 and 0x240B; 101 (traced) for any
// other identifier.
NLX_Status NLX_CreateMessageSequenceTivaSerial(int32_t messageId, NLX_Message*& out);
