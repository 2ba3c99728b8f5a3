#pragma once
// The NTCIP message over IP: one SNMPv1 message in BER. Controller side it
// turns a camera operation into a GetRequest or SetRequest of NTCIP 1205
// objects and the device's GetResponse into response values; device side
// the same class parses the request another controller sent and carries the
// answer.
//
// Variable bindings live in the variant lists: a request to build holds a
// pair (object id, index) per binding of a GetRequest and a triple (object
// id, index, value) per binding of a SetRequest or GetResponse, where an
// object identifier in place of the id names the binding as is; a parsed
// message holds the same layout in its response values (object id 0 for a
// name no object matches). The index is the one arc after the object's
// identifier. The SNMP request-id is the message's sequence number.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/MessageIds.h"
#include "comms/MessagePhysical.h"
#include "comms/ObjectPool.h"

class NLX_BerReader;
class NLX_BerWriter;
class NLX_Camera;
class NLX_MibObject;
struct NLX_ObjectIdentifier;
struct NLX_OverlayTextStyle;

// The identifiers of received requests and of the device side's answers
// over IP (0x30xx) and over HDLC (0x60xx).
enum NLX_eNtcipMessageId : int32_t {
    NLX_MESSID_NTCIP_RECEIVED = 0x3001,
    NLX_MESSID_NTCIP_GET_RECEIVED = 0x3002,
    NLX_MESSID_NTCIP_GET_NEXT_RECEIVED = 0x3003,
    NLX_MESSID_NTCIP_GET_RESPONSE = 0x3004,
    NLX_MESSID_NTCIP_SET_REQUEST = 0x3005,
    NLX_MESSID_NTCIP_MAX_MODULES_GET = 0x3006,
    // Argument 0: the module count; argument 1 (1 when left out): the first.
    NLX_MESSID_NTCIP_MODULES_GET = 0x3007,
    NLX_MESSID_NTCIP_HDLC_RECEIVED = 0x6001,
    NLX_MESSID_NTCIP_HDLC_GET_RESPONSE = 0x6004,
    NLX_MESSID_NTCIP_HDLC_SET_REQUEST = 0x6005,
};

inline constexpr int32_t NLX_NTCIP_PDU_NONE = -1;
inline constexpr int32_t NLX_NTCIP_PDU_GET = 160;
inline constexpr int32_t NLX_NTCIP_PDU_GET_NEXT = 161;
inline constexpr int32_t NLX_NTCIP_PDU_GET_RESPONSE = 162;
inline constexpr int32_t NLX_NTCIP_PDU_SET = 163;

// SNMP error-status values.
inline constexpr int32_t NLX_SNMP_NO_SUCH_NAME = 2;
inline constexpr int32_t NLX_SNMP_BAD_VALUE = 3;
inline constexpr int32_t NLX_SNMP_READ_ONLY = 4;

// What a device-side label index names: the overlay object that shows it and,
// for an ID line or a preset name, the line or preset.
enum NLX_eNtcipLabelKind : int32_t {
    NLX_NTCIP_LABEL_ID_LINE = 0,
    NLX_NTCIP_LABEL_PRESET_NAME = 1,
    NLX_NTCIP_LABEL_TEXT = 2,
};
struct NLX_NtcipLabelReference {
    int32_t object = 0;
    int32_t item = 0;
    NLX_eNtcipLabelKind kind = NLX_NTCIP_LABEL_TEXT;
};

class NLX_MessageNtcip : public NLX_MessagePhysical {
  public:
    NLX_MessageNtcip();

    // The factory's creator: an object from the pool "MsgNtcip".
    static NLX_Status Create(int32_t messageId, NLX_Message*& out);
    static NLX_ObjectPool<NLX_MessageNtcip>& Pool();

    // Parses a whole received message held in the bytes (the raw buffer
    // takes a copy): the results of ParseRawReadBufferForAResponse.
    NLX_Status ParseBytes(const uint8_t* bytes, uint32_t count);

    int32_t GetPduType() const { return m_pduType; }
    int32_t GetVersion() const { return m_version; }
    const std::string& GetCommunity() const { return m_community; }
    void SetCommunity(const std::string& community) { m_community = community; }
    int32_t GetErrorStatus() const { return m_errorStatus; }
    int32_t GetErrorIndex() const { return m_errorIndex; }
    void SetError(int32_t status, int32_t index) {
        m_errorStatus = status;
        m_errorIndex = index;
    }

    // The communities a message of this device may carry: the device's own
    // when it has one, else the two program settings. The first is the one
    // sent.
    static std::string DefaultCommunity();
    // Reads the two community settings again: a link that starts takes the
    // current ones (the messages never read the settings themselves).
    static void ReadCommunitySettings();
    std::string SendCommunity() const;
    bool IsCommunityAccepted(const std::string& community) const;

    // NLX_Message
    // request-id = process-wide count mod 200 + 1.
    void AssignSequenceNumber() override;
    // Device side (MessageNtcipDevice.cpp): HandleRequest, then the parent
    // is told.
    NLX_Status ProcessRequest() override;
    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;

    // NLX_MessagePhysical: over IP one read is one message, so there is no
    // frame finder (202).
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    // 0, 391 to 395 for a message that carries (or, device side, provokes)
    // an SNMP error, 301 for a malformed message or a community not accepted.
    NLX_Status ParseRawReadBufferForAResponse() override;
    // The first element is a SEQUENCE whose length is what remains; else 301.
    NLX_Status ValidateRawReadBuffer() override;
    // Turns the GetResponse's bindings into the values the camera expects
    // for its request (the parent): 102 without one, 301 for a value of the
    // wrong size.
    NLX_Status CheckResponseMatchesRequest() override;
    // The community's bytes are shown as asterisks.
    void AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool sent,
                           std::wstring& text) const override;

    // The answer keeps the request's address, request-id and community.
    virtual void InheritFromRequest(const NLX_MessageNtcip& other);

    // Device side: parses the request held in the raw buffer and answers it
    // (the answer, built, becomes its child). An SNMP error (391 to 395)
    // found while parsing or answering is answered with an error answer;
    // other failures go unanswered and are returned.
    NLX_Status HandleRequest();
    NLX_Status AnswerGetRequest();
    // The position commands of the request reach the camera in one call.
    NLX_Status AnswerSetRequest();
    // The bindings up to the one the error index names (the first when it
    // is 0), named as received, with the request's values (a Set) or NULL
    // (a Get).
    NLX_Status SendErrorResponse(NLX_Status status);

    // Label index 1.. of the device side. In chart mode labels 1 and 2 are
    // the ID lines shown by objects 0 and 1, 3 to 66 the preset names shown
    // by object 2, and label n from 67 on object n - 64; otherwise label n is
    // object n - 1.
    static NLX_Status MapLabelIndex(bool chart, int32_t label, NLX_NtcipLabelReference& out);
    // The style a chart-mode label's object is created with.
    static void PrepareLabelOverlay(const NLX_NtcipLabelReference& label,
                                    NLX_OverlayTextStyle& style);

    // Where the community's bytes lie in an encoded message: false when the
    // bytes hold no message header that far.
    static bool FindCommunity(const uint8_t* bytes, uint32_t count, uint32_t& start,
                              uint32_t& length);

  protected:
    // The BER bytes of the message, as sent or received; HDLC wraps them.
    NLX_Status BuildMessage();
    NLX_Status ParseMessage(const uint8_t* bytes, uint32_t count);

    // The answer of a received request, of the request's own class
    // (from its pool, set up for the device): 202 for another identifier.
    virtual NLX_Status CreateAnswer(NLX_MessageNtcip*& answer);

  private:
    // Builds the answer and makes it this request's child; released on failure.
    NLX_Status AttachAnswer(NLX_MessageNtcip* answer);
    NLX_Status BuildBindings();
    NLX_Status WriteBindings(NLX_BerWriter& writer);
    NLX_Status BindingName(size_t i, NLX_ObjectIdentifier& name, const NLX_MibObject*& object,
                           uint32_t& index) const;
    NLX_Status ParseHeader(NLX_BerReader& message, NLX_BerReader& pdu);
    NLX_Status ParseBindings(NLX_BerReader& list);
    std::wstring MaskedCommunity() const;

    int32_t m_pduType = NLX_NTCIP_PDU_NONE;
    int32_t m_version = 0;
    std::string m_community;
    int32_t m_errorStatus = 0;
    int32_t m_errorIndex = 0;
    // The request arguments are the binding list (a resend keeps them).
    bool m_bindingsBuilt = false;
    // The answer's values on their way to conversion; kept with the pooled
    // message, so that a steady exchange allocates nothing.
    std::vector<NLX_Variant> m_bindingValues;
    std::vector<uint32_t> m_bindingIndexes;
    std::vector<NLX_Variant> m_converted;
    // The names of the received bindings, for an error answer to echo.
    std::vector<NLX_ObjectIdentifier> m_receivedNames;
};
