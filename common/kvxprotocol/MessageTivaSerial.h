#pragma once
// The serial boot loader of the video interface board's TI Tiva processor
// (protocol 21): auto-baud, ping, download, run, get status, send data and
// reset as packets of size, checksum and command; the boot loader answers
// each with an ACK or a NAK byte, get status with an ACK and a status packet.
//   packet  size(whole packet) checksum(sum of the bytes after it) command args...
//   answers CC ACK | 33 NAK; status 03 checksum status
// Not pooled: each object is made new and deleted on release.

#include <cstdint>
#include <string>

#include "comms/MessagePhysical.h"

enum NLX_eTivaSerialMessageId : int32_t {
    // The creator fills the raw buffer; nothing is generated.
    NLX_MESSID_TIVA_RAW = 0x2401,
    NLX_MESSID_TIVA_AUTO_BAUD = 0x2402,
    NLX_MESSID_TIVA_AUTO_BAUD_SEQUENCE = 0x2403,
    NLX_MESSID_TIVA_PING = 0x2404,
    // Arguments: the address, the byte count.
    NLX_MESSID_TIVA_DOWNLOAD = 0x2405,
    // Argument: the address.
    NLX_MESSID_TIVA_RUN = 0x2406,
    NLX_MESSID_TIVA_GET_STATUS = 0x2407,
    NLX_MESSID_TIVA_GET_STATUS_SEQUENCE = 0x2408,
    // Argument: the data bytes.
    NLX_MESSID_TIVA_SEND_DATA = 0x2409,
    NLX_MESSID_TIVA_RESET = 0x240A,
    NLX_MESSID_TIVA_FILE_INSTALL = 0x240B,
};

inline constexpr uint8_t NLX_TIVA_ACK = 0xCC;
inline constexpr uint8_t NLX_TIVA_NAK = 0x33;
inline constexpr uint8_t NLX_TIVA_STATUS_SUCCESS = 0x40;
// A packet's size byte counts the whole packet.
inline constexpr uint32_t NLX_TIVA_LARGEST_PACKET = 255;
// Size, checksum and command come before the data of a send data.
inline constexpr uint32_t NLX_TIVA_LARGEST_DATA = NLX_TIVA_LARGEST_PACKET - 3;

class NLX_MessageTivaSerial : public NLX_MessagePhysical {
  public:
    // NLX_Message: 2,000 ms more for a download, as the boot loader erases
    // the flash before it answers.
    uint32_t GetExtraResponseTimeout() const override;

    // NLX_MessagePhysical
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    NLX_Status ParseRawReadBufferForAResponse() override;

  private:
    NLX_Status AppendCommand();
    NLX_Status AppendRawBigEndian(uint32_t value);
    void ParseStatusPacket();
};

// The factory's creator; 101 when the object cannot be made.
NLX_Status NLX_CreateMessageTivaSerial(int32_t messageId, NLX_Message*& out);

// The trace name of a boot loader status ("<Success>" ...).
std::wstring NLX_TivaStatusName(uint32_t status);
