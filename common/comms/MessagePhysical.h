#pragma once
// A message that travels as one frame on a link, with the fixed raw buffer of
// its bytes, the hooks through which the transport thread makes a protocol
// build, find, parse and match frames, and the cursor that writes and reads
// raw buffers.

#include <cstdint>
#include <string>

#include "comms/Message.h"
#include "core/Buffer.h"

inline constexpr uint32_t NLX_RAW_BUFFER_SIZE = 4096;

// A cursor over a buffer that another object owns: writes append at 'used',
// reads take from 'position', both bounded. A failed read leaves the position
// at used + 1, which marks the frame as over-read.
class NLX_MessagePhysicalFormat {
  public:
    NLX_MessagePhysicalFormat(uint8_t* data, uint32_t capacity, uint32_t& used, uint32_t& position)
        : m_data(data), m_capacity(capacity), m_used(&used), m_position(&position) {}

    // Writes: 0, or 200 when the bytes do not fit (nothing is written).
    NLX_Status WriteBytes(const void* data, uint32_t n);
    NLX_Status WriteAscii(const char* text);
    NLX_Status WriteHexByte(uint32_t b);
    // 102 for null; a character above 255 stops the write with 105 (the bytes
    // before it stay).
    NLX_Status WriteLatin1(const wchar_t* text);
    NLX_Status InsertUInt8(uint32_t& index, uint8_t b);
    NLX_Status WriteUInt8(uint8_t b) { return WriteBytes(&b, 1); }
    NLX_Status WriteUInt16(uint16_t v);
    NLX_Status WriteUInt32(uint32_t v);
    NLX_Status WriteVarUint(uint32_t v);

    // Reads: 0, or 105 when too few bytes are left (output zeroed).
    NLX_Status ReadBytes(void* destination, uint32_t n);
    NLX_Status ReadString(std::string& out, uint32_t n);
    NLX_Status ReadChar(char& out);
    NLX_Status ReadUInt8(uint8_t& out);
    NLX_Status ReadInt8(int8_t& out);
    NLX_Status ReadUInt16(uint16_t& out);
    NLX_Status ReadUInt32(uint32_t& out);
    NLX_Status ReadInt32(int32_t& out);
    // 301 for the first bytes 248, 253 and 254.
    NLX_Status ReadVarUint(uint32_t& out);

    // Removes the first n bytes, zero-filling the freed tail.
    static NLX_Status RemoveBytes(uint8_t* buffer, uint32_t& count, uint32_t n);
    // Logs the bytes (at most 64 shown) with type 12, then removes them.
    static NLX_Status DiscardBytes(const wchar_t* addressText, bool asText, uint8_t* buffer,
                                   uint32_t& count, uint32_t n);
    // The same with the dump of those bytes made by the caller.
    static NLX_Status DiscardBytes(const wchar_t* addressText, const std::wstring& dump,
                                   uint8_t* buffer, uint32_t& count, uint32_t n);
    static constexpr uint32_t kDiscardShown = 64;

  private:
    bool Fits(uint32_t n) const { return n <= m_capacity - *m_used; }
    bool Has(uint32_t n) const { return *m_position <= *m_used && n <= *m_used - *m_position; }
    NLX_Status OverRead();
    NLX_Status ReadBigEndian(uint32_t n, uint32_t& out);
    NLX_Status WriteBigEndian(uint32_t v, uint32_t n);

    uint8_t* m_data;
    uint32_t m_capacity;
    uint32_t* m_used;
    uint32_t* m_position;
};

class NLX_MessagePhysical : public NLX_Message {
  public:
    NLX_MessagePhysical();

    // NLX_Message
    NLX_Status Run() override;
    uint32_t GetResponseTimeout() const override;
    NLX_Status ResetForReuse() override;

    // Queues the message on the device's transport; 100 without one.
    virtual NLX_Status Send();
    // Device side: the end of the next received request in a stream. The
    // finder may throw away bytes before a frame start (DiscardReadBytes),
    // which lowers the count; then the bytes still missing and the frame's
    // length (0 while it is not known).
    virtual NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                             uint32_t& missing,
                                                             uint32_t& frameLength);
    // The end of this request's response in a stream: a complete frame, the
    // bytes still missing, or 202 without a finder.
    virtual NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                          uint32_t& missing,
                                                          uint32_t& frameLength) = 0;
    virtual NLX_Status GenerateRawSendBuffer();
    virtual NLX_Status ParseRawReadBufferForAResponse();
    virtual NLX_Status ValidateRawReadBuffer();
    // 306: this response answers another request.
    virtual NLX_Status CheckResponseMatchesRequest() { return NLX_STATUS_OK; }
    virtual bool DisconnectAfterCompletion() const { return false; }
    // Controller side, once a response is this request's child: true when the
    // response is a challenge the request answers by being sent once more at
    // once, to the same destination; the request has dropped the response.
    virtual bool AnswerChallenge() { return false; }
    // False: the transport drops the parsed frame and keeps reading.
    virtual bool IsResponse() const { return true; }
    virtual void InheritPhysical(const NLX_MessagePhysical& other);
    virtual NLX_Status ProtocolHook(const NLX_Variant& argument);
    // The dump goes through AppendTrafficDump.
    virtual NLX_Status DiscardReadBytes(bool asText, uint8_t* bytes, uint32_t& count, uint32_t n);
    // Appends the dump of raw bytes of this protocol for the traffic log,
    // bytes sent or bytes received in turn; protocols whose frames carry
    // secrets mask them here.
    virtual void AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool sent,
                                   std::wstring& text) const;
    // The peer closed the link while this response was unfinished: 0 when
    // the close ends it (the response is then complete), else the failure.
    // Protocols whose frames never end with the close keep the failure.
    virtual NLX_Status EndOfStream() { return NLX_STATUS_SOCKET_CLOSED; }
    virtual NLX_Status RemoveReadBytes(uint8_t* bytes, uint32_t& count, uint32_t n);
    // Device side: a 3-byte camera command (first byte 0x81 or 0x88) that
    // arrives while the device passes its camera through is answered here.
    // The test alone; on a match the read position goes back to 0.
    bool IsCameraPassThroughCommand(const uint8_t* bytes, uint32_t length, NLX_Status& status);
    // The device passes its camera through and the camera takes those
    // commands: a frame finder then also takes 0x81 as a 3-byte frame start.
    bool PassesCameraCommands() const;
    // True (status 0) when the command was handled: the reply, if any, is now
    // this message's child. False with status 0 when it is no such command,
    // or with the failure.
    bool HandleCameraPassThroughCommand(const uint8_t* bytes, uint32_t length, NLX_Status& status);
    // Device side, for a protocol without frame ends: the input that the
    // finder leaves unfinished is one whole request once the line has been
    // quiet for the gap time (a datagram: once it is read).
    virtual bool IsFramedByGap() const { return false; }
    // Device side: ProcessRequest hands the request on, and it completes
    // (NotifyParent, its answers attached) later; when ProcessRequest fails
    // it never completes.
    virtual bool IsAnsweredLater() const { return false; }
    // Protocols that answer a handled pass-through command themselves.
    virtual bool WantsPassThroughReply() const { return false; }
    virtual NLX_Status AcknowledgePassThrough(NLX_MessagePhysical* /*reply*/) {
        return NLX_STATUS_OK;
    }

    // Raw buffer writes and reads through the cursor (failures traced).
    NLX_Status AppendRawBytes(const void* data, uint32_t n);
    NLX_Status AppendRawAscii(const char* text);
    NLX_Status AppendRawLatin1(const wchar_t* text);
    NLX_Status AppendRawHexByte(uint32_t b);
    NLX_Status InsertRawUInt8(uint32_t& index, uint8_t b);
    NLX_Status AppendRawUInt8(uint8_t b);
    NLX_Status AppendRawUInt16(uint16_t v);
    NLX_Status AppendRawUInt32(uint32_t v);
    NLX_Status AppendRawVarUint(uint32_t v);
    NLX_Status ReadRawBytes(void* destination, uint32_t n);
    NLX_Status ReadRawString(std::string& out, uint32_t n);
    NLX_Status ReadRawUInt8(uint8_t& out);
    NLX_Status ReadRawChar(char& out);
    NLX_Status ReadRawUInt16(uint16_t& out);
    NLX_Status ReadRawVarUint(uint32_t& out);

    // Zeroes the bytes that may have been written since the last clear.
    void ClearRawBuffer();
    // 200 above 4096 bytes (the buffer is cleared).
    NLX_Status SetRawBuffer(const void* data, uint32_t n);
    // For a buffer that a read filled directly (GetRawBuffer).
    NLX_Status SetRawLength(uint32_t n);
    NLX_Status AppendRawFromBuffer(NLX_Buffer* buffer, uint32_t& count);
    uint32_t GetUnreadByteCount() const;
    // The caller may write anywhere: the next clear zeroes the whole buffer.
    uint8_t* GetRawBuffer() {
        m_rawExtent = NLX_RAW_BUFFER_SIZE;
        return m_rawBuffer;
    }
    const uint8_t* GetRawBuffer() const { return m_rawBuffer; }
    // For a writer that then sets the length over every byte it wrote (a
    // read, a frame built in place): the clears zero only that far.
    uint8_t* GetRawBufferToFill() { return m_rawBuffer; }
    uint32_t GetRawLength() const { return m_rawLength; }
    uint32_t GetReadPosition() const { return m_readPosition; }
    void SetReadPosition(uint32_t position) { m_readPosition = position; }
    NLX_MessagePhysicalFormat Cursor() {
        return NLX_MessagePhysicalFormat(m_rawBuffer, NLX_RAW_BUFFER_SIZE, m_rawLength,
                                         m_readPosition);
    }

    uint32_t GetGapTimeout() const { return m_gapTimeout; }
    void SetGapTimeout(uint32_t ms) { m_gapTimeout = ms; }
    void SetTimeoutOverride(uint32_t ms) {
        m_hasTimeoutOverride = true;
        m_timeoutOverride = ms;
    }
    void ClearTimeoutOverride() {
        m_hasTimeoutOverride = false;
        m_timeoutOverride = 0;
    }
    bool HasTimeoutOverride() const { return m_hasTimeoutOverride; }

    // Device side on a multi-drop line: a request addressed to another device.
    static void LogIgnoredNonBroadcast(const wchar_t* addressText, uint32_t& lastDeviceAddress,
                                       uint32_t addressedDevice, uint32_t ownDevice);

  private:
    // The end of the bytes that may be non-zero (with the length's).
    uint32_t RawExtent() const { return m_rawLength > m_rawExtent ? m_rawLength : m_rawExtent; }

    uint8_t m_rawBuffer[NLX_RAW_BUFFER_SIZE];
    uint32_t m_rawLength = 0;
    uint32_t m_rawExtent = 0;
    uint32_t m_readPosition = 0;
    uint32_t m_gapTimeout = 0;
    bool m_hasTimeoutOverride = false;
    uint32_t m_timeoutOverride = 0;
};
