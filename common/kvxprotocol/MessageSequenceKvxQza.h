#pragma once
// The serial installs of the maker's analog cameras and their remote control
// unit, over the boot loader link of kvxprotocol/MessageKvxQza.h:
// - the model get of the boot loader (message 16 under protocol 10);
// - the camera install (0x8002): a reset in the camera's own protocol, the
//   switch to the boot loader link, the XMODEM transfer and the search for
//   the camera afterwards (Cohu, then Pelco D over their baud rates; after a
//   failed transfer the boot loader);
// - the RCU install (0x8001): the RCU's text menu, then the transfer of the
//   firmware file named by the program settings.
// Every child is made through the device's current protocol, so that the
// children follow each switch.

#include <cstdint>
#include <memory>
#include <string>

#include "comms/MessageFactory.h"
#include "core/Buffer.h"
#include "kvxprotocol/MessageSequenceKvx.h"

class NLX_Camera;

// Sends through the boot loader link: the text-and-answer exchange, the
// input flush and the packets of a file read in 128-byte blocks.
class NLX_MessageSequenceKvxQzaLink : public NLX_MessageSequenceKvx {
  public:
    // Resends of one packet in a row before the transfer is given up.
    static constexpr int32_t kNakLimit = 128;

  protected:
    NLX_Camera* Camera() const;
    NLX_Status CreateSendExpect(const std::string& text, const std::string& expected,
                                int32_t retryLimit, const wchar_t* label, NLX_Message*& out);
    NLX_Status CreateFlush(NLX_Message*& out);
    // The next block of the file (padded with 0x1A) as packet 'm_packet'.
    NLX_Status CreateNextPacket(NLX_Buffer& file, NLX_Message*& out);
    // Steps the file back to the start of the last block.
    NLX_Status RewindLastPacket(NLX_Buffer& file);
    // The answer byte of the finished packet child.
    uint32_t PacketAnswer() const;
    // An ACK goes on to the next packet while bytes remain, a NAK within
    // kNakLimit sends the last one again ('again' true for either); 'taken'
    // false for any other answer, a NAK past the limit too.
    NLX_Status TakePacketAnswer(NLX_Buffer& file, uint32_t answer, bool& again, bool& taken);
    // After a flush: anything that came means another flush at 'flushStep';
    // a time-out is the quiet line.
    NLX_Status FlushDone(int32_t flushStep);
    NLX_Status CreateEndOfTransmission(int32_t retryLimit, NLX_Message*& out);
    int32_t Percent() const;

    uint32_t m_fileSize = 0;
    uint32_t m_remaining = 0;
    uint32_t m_lastPacketSize = 0;
    uint32_t m_packet = 1;
    int32_t m_naks = 0;
};

class NLX_MessageSequenceKvxQzaModelGet : public NLX_MessageSequenceKvxQzaLink {
  public:
    NLX_Status RunStep() override;
    int32_t GetModel() const { return m_model; }
    const std::wstring& GetModelName() const { return m_modelName; }

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status Found(StepOutcome& out);

    int32_t m_model = -1;
    std::wstring m_modelName;
};

class NLX_MessageSequenceKvxQzaSerialInstall : public NLX_MessageSequenceKvxQzaLink {
  public:
    ~NLX_MessageSequenceKvxQzaSerialInstall() override;
    NLX_Status RunStep() override;

    static constexpr int32_t kSearchRetryLimit = 10;
    static constexpr uint32_t kHandshakeWindowMs = 90000;
    static constexpr uint32_t kHandshakePauseMs = 500;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status Start(StepOutcome& out);
    NLX_Status Handshake(bool& again);
    NLX_Status CheckPacket(bool& again);
    NLX_Status SearchWith(NLX_eMessageProtocol protocol, const wchar_t* name, StepOutcome& out);
    NLX_Status CheckSearch(bool& again);
    NLX_Status CheckBootLoaderSearch(bool& again);
    NLX_Status Finish(StepOutcome& out);
    void RestoreProtocol();

    std::unique_ptr<NLX_Buffer> m_file;
    int32_t m_searchRetries = 0;
    bool m_failed = false;
    bool m_notFound = false;
    int32_t m_savedProtocol = -1;
};

class NLX_MessageSequenceKvxRcuSerialInstall : public NLX_MessageSequenceKvxQzaLink {
  public:
    NLX_Status RunStep() override;

    static constexpr uint32_t kDownloadPauseMs = 1000;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status Open();
    NLX_Status CheckPacket(bool& again);
    void LogPercent();

    NLX_BufferDiskFile m_file;
    int32_t m_loggedPercent = 0;
    bool m_failed = false;
    bool m_startPaused = false;
};

// The program's setting, else the RCU firmware file in the program's folder.
std::wstring NLX_KvxRcuFirmwarePath();

// The factory's creators of the three sequences.
NLX_Status NLX_CreateMessageSequenceKvxQzaModelGet(int32_t messageId, NLX_Message*& out);
NLX_Status NLX_CreateMessageSequenceKvxQzaSerialInstall(int32_t messageId, NLX_Message*& out);
NLX_Status NLX_CreateMessageSequenceKvxRcuSerialInstall(int32_t messageId, NLX_Message*& out);
