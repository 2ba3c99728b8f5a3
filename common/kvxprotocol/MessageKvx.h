#pragma once
// The maker's protocol: one frame per message. A frame is the text "<KVX>",
// the address options, a sequence number, the message type and the body
// (property ids, typed fields or a file operation); there is no length and
// no checksum. Requests are built from the message identifier and its
// arguments (MessageKvxRequests.cpp); responses are parsed into response
// values and reshaped for the device object where the identifier asks.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "comms/MessagePhysical.h"
#include "comms/ObjectPool.h"
#include "kvxprotocol/MessageKvxFormat.h"

enum NLX_eKvxAddressOption : uint32_t {
    NLX_KVX_OPTION_BROADCAST = 4,
    NLX_KVX_OPTION_MAC = 5,
    NLX_KVX_OPTION_MAC_IGNORE = 6,
    NLX_KVX_OPTION_RESP_DELAY_MAX = 7,
    NLX_KVX_OPTION_CAN_MSG_ID = 8,
};

enum NLX_eKvxMessageType : uint32_t {
    NLX_KVX_GET_REQUEST = 0,
    NLX_KVX_GET_RESPONSE = 1,
    NLX_KVX_SET_REQUEST = 2,
    NLX_KVX_SET_RESPONSE = 3,
    NLX_KVX_FILE_REQUEST = 4,
    NLX_KVX_FILE_RESPONSE = 5,
};

enum NLX_eKvxFileOperation : uint32_t {
    NLX_KVX_FILE_OPEN_WRITE = 1,
    NLX_KVX_FILE_OPEN_READ = 2,
    NLX_KVX_FILE_WRITE = 3,
    NLX_KVX_FILE_READ = 4,
    NLX_KVX_FILE_COMMIT = 5,
    NLX_KVX_FILE_CLOSE = 6,
    NLX_KVX_FILE_OPEN_ERASE = 8,
};

inline constexpr uint32_t NLX_KVX_FIRST_SEQUENCE_NUMBER = 48;
inline constexpr uint32_t NLX_KVX_SEQUENCE_NUMBERS = 160;  // 48 to 207
inline constexpr uint32_t NLX_KVX_MAX_FIELDS = 256;
inline constexpr int32_t NLX_KVX_UDP_PORT = 53935;
// How long a stream link waits for the optional status of an open answer
// after its size.
inline constexpr uint32_t NLX_KVX_OPEN_STATUS_GAP_MS = 100;

class NLX_MessageKvx : public NLX_MessagePhysical {
  public:
    NLX_MessageKvx() = default;
    ~NLX_MessageKvx() override = default;

    // NLX_Message
    void AssignSequenceNumber() override;
    uint32_t GetExtraResponseTimeout() const override;
    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;

    // NLX_MessagePhysical
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    // Frames have no length: on a stream link the response is complete once
    // a walk over its fields reaches its end, and leading bytes before
    // "<KVX>" are dropped. A datagram is one frame.
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    NLX_Status ParseRawReadBufferForAResponse() override;
    NLX_Status ValidateRawReadBuffer() override;
    NLX_Status CheckResponseMatchesRequest() override;
    bool DisconnectAfterCompletion() const override { return m_disconnectAfterCompletion; }
    // Secret values are dumped as '*' bytes.
    void AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool sent,
                           std::wstring& text) const override;

    virtual uint32_t GetFileRequestExtraTimeout() const;
    virtual uint32_t GetSetRequestExtraTimeout() const;
    // The message type of this message's own raw buffer.
    virtual NLX_Status ReadOwnMessageType(uint32_t& type) const;

    // Frame building, for the request encoder and sequences that build frames
    // themselves. Each returns the first failure, traced.
    NLX_Status WriteHeader();
    NLX_Status WriteSetRequestStart(uint32_t count);
    NLX_Status WriteIntField(uint32_t id, int32_t value);
    NLX_Status WriteStringField(uint32_t id, const std::wstring& text);
    NLX_Status WriteBytesField(uint32_t id, const std::string& bytes);
    NLX_Status BuildGetRequestIds(std::initializer_list<uint32_t> ids);
    NLX_Status BuildGetRequestFromArgs();
    // Replaces the request arguments by the ids.
    NLX_Status BuildGetRequest(uint32_t count, const uint32_t* ids);
    NLX_Status BuildSetRequestInts(std::initializer_list<std::pair<uint32_t, int32_t>> fields);
    NLX_Status BuildPositionRequest();
    void SetDisconnectAfterCompletion() { m_disconnectAfterCompletion = true; }

    // Frame reading, also for the CAN variant.
    NLX_Status ParseHeaderAndType(uint32_t& type);
    NLX_Status SkipHeaderText();
    NLX_Status SkipAddressOptions();
    NLX_Status ReadSequenceNumber();
    NLX_Status ReadFieldId(uint32_t& id);
    NLX_Status ReadFieldValue(NLX_Variant& value, bool secret = false);

    // The number the next request gets, without taking it (tests).
    static uint32_t PeekNextSequenceNumber();

  private:
    // The field codec, tracing only while the traffic log wants the text.
    NLX_MessageKvxFormat Format();
    void UpdateFieldTracing();
    NLX_Status WriteGetRequest(const std::vector<uint32_t>& ids);
    NLX_Status ReadAddressOption(uint32_t kind, uint32_t length);
    NLX_Status ParseFieldList();
    NLX_Status ParseFileResponse();
    NLX_Status GenerateFromTables(bool& handled);
    NLX_Status GenerateSpecial(bool& handled);
    NLX_Status BuildPresetSave();
    NLX_Status BuildTourData();
    NLX_Status BuildGenericSet();
    NLX_Status BuildChoiceSet(int32_t messageId);

    bool m_disconnectAfterCompletion = false;
    bool m_traceFields = true;
};

NLX_ObjectPool<NLX_MessageKvx>& NLX_MessageKvxPool();
NLX_Status NLX_CreateMessageKvx(int32_t messageId, NLX_Message*& out);

// The device object's mode for the protocol's device mode; 200 for a mode
// outside 0 to 6.
NLX_Status NLX_ZidUdoiceModeToCameraMode(uint32_t mode, int32_t& cameraMode);

// Fills the factory's slots of this library (NLX_RegisterAllProtocols calls
// it): the message class and the sequence factory.
void NLX_RegisterKvxProtocol();
