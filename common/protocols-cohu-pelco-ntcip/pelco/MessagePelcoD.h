#pragma once
// The Pelco D and Pelco P message: one frame of either variant, on either end
// of a link. Controller side, it turns one camera operation into its request
// frame, finds the reply in the link's bytes, checks its envelope and turns
// its contents into response values; device side, it frames the requests a
// controller sends.
//
// Pelco D: FF, address, command 1, command 2, data 1, data 2, sum of bytes
// 1-5. Pelco P: A0, address - 1, the command word shifted left by one bit,
// data 1, data 2, AF, XOR of bytes 0-6. Replies: a 4-byte general response
// (alarm), a 7-byte extended response (reply code and data word), an 18-byte
// query response (model text) and a 20-byte camera data block; Pelco P adds
// one byte (ETX) to each.

#include <cstdint>

#include "comms/MessageIds.h"
#include "comms/MessagePhysical.h"
#include "comms/ObjectPool.h"

// The Pelco identifiers outside the camera operations (the camera data read
// is NLX_MESSID_PELCO_CAMERA_DATA_GET).
enum NLX_ePelcoMessageId : int32_t {
    // The buffer is sent as the caller filled it.
    NLX_MESSID_PELCO_D_RAW_FRAME = 0x4001,
    // Argument 0: command word (high half) and data word (low half).
    NLX_MESSID_PELCO_STANDARD_COMMAND = 0x4002,
    NLX_MESSID_PELCO_STANDARD_COMMAND_4003 = 0x4003,
    // Arguments: command word, data word.
    NLX_MESSID_PELCO_EXTENDED_COMMAND = 0x4004,
    NLX_MESSID_PELCO_P_RAW_FRAME = 0x4801,
};

inline constexpr uint8_t NLX_PELCO_D_SYNC = 0xFF;
inline constexpr uint8_t NLX_PELCO_P_STX = 0xA0;
inline constexpr uint8_t NLX_PELCO_P_ETX = 0xAF;
inline constexpr uint32_t NLX_PELCO_CAMERA_DATA_SIZE = 17;
inline constexpr uint32_t NLX_PELCO_CAMERA_DATA_VALUES = 27;

class NLX_MessagePelcoD : public NLX_MessagePhysical {
  public:
    NLX_MessagePelcoD();

    // The factory's creator: an object from the pool "MsgPelcoD", in Pelco P
    // mode for identifiers above 0x47FF.
    static NLX_Status Create(int32_t messageId, NLX_Message*& out);
    static NLX_ObjectPool<NLX_MessagePelcoD>& Pool();
    // Sets the remembered request checksum of the message's own link (the
    // pass-through sequence: a camera in pass-through acknowledges with the
    // plain address + alarm checksum).
    void SetLastChecksum(uint32_t value);
    uint32_t GetLastChecksum() const;

    bool IsPelcoP() const { return m_pelcoP; }
    void SetPelcoP(bool on);
    uint8_t GetSyncByte() const { return m_sync; }

    // NLX_Message
    NLX_Status Run() override;
    uint32_t GetExtraResponseTimeout() const override;
    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;

    // NLX_MessagePhysical
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    // Device side: throws away the bytes before the first frame start (the
    // sync byte, or 0x81 while the camera is passed through, which starts a
    // 3-byte camera command).
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    NLX_Status ParseRawReadBufferForAResponse() override;
    NLX_Status ValidateRawReadBuffer() override { return NLX_STATUS_OK; }
    // Overlay gets keep only the value they asked for; nothing is refused.
    NLX_Status CheckResponseMatchesRequest() override;
    bool WantsPassThroughReply() const override { return true; }

    // Device side (PelcoDDevice.cpp, PelcoDExtended.cpp): checks the received
    // frame, filters it by the device's multi-drop address and answers it as
    // the device, the answer attached as the request's child.
    NLX_Status ProcessRequest() override;
    NLX_Status AcknowledgePassThrough(NLX_MessagePhysical* reply) override;
    NLX_Status HandleStandardCommand();
    NLX_Status HandleExtendedCommand();
    // A preset number that acts as a command, shared with the Cohu device
    // side: 0 when carried out, 108 when it is no such number, else the
    // failing camera call's status. The trace goes into the message.
    static NLX_Status HandleSpecialPreset(NLX_Message& message, int32_t preset);
    // The answers, appended to the response's raw buffer with this request's
    // sync byte, variant and checksum.
    NLX_Status BuildGeneralResponse(NLX_MessagePelcoD& response, uint32_t address, uint32_t alarm);
    NLX_Status BuildExtendedResponse(NLX_MessagePelcoD& response, uint32_t code, uint32_t address,
                                     uint32_t data1, uint32_t data2);
    NLX_Status BuildDataResponse(NLX_MessagePelcoD& response, uint32_t address,
                                 const uint8_t* bytes, uint32_t count);
    NLX_Status BuildQueryResponse(NLX_MessagePelcoD& response, uint32_t address);
    // The 15 bytes of the query answer for a camera model and program version.
    static void FillModelField(int32_t model, int32_t major, int32_t minor, int32_t build,
                               uint8_t (&field)[15]);
    uint32_t GetCommand1() const { return m_command1; }
    uint32_t GetCommand2() const { return m_command2; }

    // Reply contents.
    virtual NLX_Status ParseExtendedResponse(uint32_t commandWord, uint32_t dataWord);
    virtual NLX_Status ParseWhiteBalanceModeResponse(uint32_t data1, uint32_t data2);
    virtual NLX_Status ParseWhiteBalanceGainResponse(uint32_t red, uint32_t blue);
    virtual NLX_Status ParseVideoOutputFormatResponse(uint32_t data1, uint32_t data2);
    virtual NLX_Status ParseOverlayStatusResponse(uint32_t data1, uint32_t data2);
    virtual NLX_Status ParseCameraDataResponse(const uint8_t* bytes, uint32_t count);
    virtual NLX_Status ParseConfigurationByteResponse(uint32_t dataWord);

    // The 17-byte camera data block, shared with the Cohu protocol: the 27
    // values it carries appended to the message's response values (in the
    // order the camera stores them), and the block built from the message's
    // device. Both write their trace into the message.
    static NLX_Status DecodeCameraData(NLX_Message& message, const uint8_t* bytes, uint32_t count);
    static NLX_Status EncodeCameraData(NLX_Message& message, uint8_t* bytes, uint32_t count);

    // The identifiers Pelco D has no command for.
    static bool IsNotServed(int32_t messageId);

  private:
    struct ExtendedRow;
    static const ExtendedRow kExtendedRows[];
    NLX_Status ReadRequest();
    NLX_Status CreateResponse(NLX_MessagePelcoD*& response);
    // The response goes out as the request's child; on failure it is released.
    NLX_Status AttachResponse(NLX_MessagePelcoD* response, NLX_Status status);
    // Sync, address (less 1 in Pelco P), the bytes, then (Pelco P) ETX and
    // the check: a seeded answer adds its bytes to the request checksum (in
    // Pelco D from byte 'firstSummed'), the others sum (Pelco D) or XOR.
    NLX_Status AppendChecksummed(NLX_MessagePelcoD& response, uint32_t address,
                                 const uint8_t* bytes, uint32_t count, uint32_t seed, bool seeded,
                                 uint32_t firstSummed);
    uint32_t OwnAddress() const;
    void LogChange(const wchar_t* what) const;
    // Extended commands by command 2 (PelcoDExtended.cpp); each fills the
    // response or fails.
    NLX_Status SetPreset(NLX_MessagePelcoD& response);
    NLX_Status GotoPresetCommand(NLX_MessagePelcoD& response);
    NLX_Status SetAuxiliary(NLX_MessagePelcoD& response);
    NLX_Status ClearAuxiliary(NLX_MessagePelcoD& response);
    NLX_Status RemoteReset(NLX_MessagePelcoD& response);
    NLX_Status WriteCharacter(NLX_MessagePelcoD& response);
    NLX_Status PatternStart(NLX_MessagePelcoD& response);
    NLX_Status PatternStop(NLX_MessagePelcoD& response);
    NLX_Status RunPattern(NLX_MessagePelcoD& response);
    NLX_Status ZoomSpeed(NLX_MessagePelcoD& response);
    NLX_Status SettingsReset(NLX_MessagePelcoD& response);
    NLX_Status AutoFocus(NLX_MessagePelcoD& response);
    NLX_Status AutoIris(NLX_MessagePelcoD& response);
    NLX_Status MaxAgc(NLX_MessagePelcoD& response);
    NLX_Status BacklightCompensation(NLX_MessagePelcoD& response);
    NLX_Status WhiteBalanceMode(NLX_MessagePelcoD& response);
    NLX_Status SlowShutter(NLX_MessagePelcoD& response);
    NLX_Status WhiteBalanceGain(NLX_MessagePelcoD& response);
    NLX_Status GainPosition(NLX_MessagePelcoD& response);
    NLX_Status Query(NLX_MessagePelcoD& response);
    NLX_Status PanPositionSet(NLX_MessagePelcoD& response);
    NLX_Status TiltPositionSet(NLX_MessagePelcoD& response);
    NLX_Status ZoomPositionSet(NLX_MessagePelcoD& response);
    NLX_Status PanPositionGet(NLX_MessagePelcoD& response);
    NLX_Status TiltPositionGet(NLX_MessagePelcoD& response);
    NLX_Status ZoomPositionGet(NLX_MessagePelcoD& response);
    NLX_Status ZoomMagnificationGet(NLX_MessagePelcoD& response);
    NLX_Status ExposureMode(NLX_MessagePelcoD& response);
    NLX_Status ShutterSpeed(NLX_MessagePelcoD& response);
    NLX_Status Brightness(NLX_MessagePelcoD& response);
    NLX_Status ExposureCompensation(NLX_MessagePelcoD& response);
    NLX_Status DayNight(NLX_MessagePelcoD& response);
    NLX_Status IrisPosition(NLX_MessagePelcoD& response);
    NLX_Status VideoFormatSet(NLX_MessagePelcoD& response);
    NLX_Status VideoFormatGet(NLX_MessagePelcoD& response);
    NLX_Status CameraPreset(NLX_MessagePelcoD& response);
    NLX_Status WhiteBalanceModeGet(NLX_MessagePelcoD& response);
    NLX_Status WhiteBalanceGainsGet(NLX_MessagePelcoD& response);
    NLX_Status CameraDataGet(NLX_MessagePelcoD& response);
    NLX_Status DefogModeSet(NLX_MessagePelcoD& response);
    NLX_Status WideDynamicRange(NLX_MessagePelcoD& response);
    NLX_Status CameraOverlay(NLX_MessagePelcoD& response);
    NLX_Status General(NLX_MessagePelcoD& response);
    // The tour entry of a set or go-to preset while a tour is programmed.
    NLX_Status AddTourEntryIfProgramming(int32_t preset);

    NLX_Status CloseFrame();
    NLX_Status ParseGeneralResponse();
    NLX_Status ParseQueryResponse();
    NLX_Status ParseZoomPositionResponse(uint32_t dataWord);
    NLX_Status CheckReplyChecksum(uint32_t n);
    bool DeviceIsPelcoP() const;

    bool m_pelcoP = false;
    uint8_t m_sync = NLX_PELCO_D_SYNC;
    // Device side: the received request, in Pelco D form, and its checksum.
    uint32_t m_command1 = 0;
    uint32_t m_command2 = 0;
    uint32_t m_data1 = 0;
    uint32_t m_data2 = 0;
    uint32_t m_requestChecksum = 0;
};
