#pragma once
// One WS-Discovery datagram (April 2005, with WS-Addressing August 2004
// headers): Hello, Bye, Probe, ProbeMatches, Resolve or ResolveMatches as a
// SOAP 1.2 envelope. The message carries the format only: a datagram is
// built from the document's fields and read whole into them, without
// framing. Hello, Bye and the matches carry an AppSequence numbered from the
// message's sequence-number generator.

#include <cstdint>
#include <string>

#include "comms/MessagePhysical.h"
#include "soap/SoapDocument.h"
#include "soap/WsDiscovery.h"

inline constexpr int32_t NLX_MSG_WS_DISCOVERY = 0x10001;

class NLX_MessageWsDiscovery : public NLX_MessagePhysical {
  public:
    NLX_MessageWsDiscovery();
    ~NLX_MessageWsDiscovery() override = default;

    // NLX_Message: the generator's instance id and its next number.
    void AssignSequenceNumber() override;

    // NLX_MessagePhysical: 202, a datagram is read whole.
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    // 201 without the selected body content, 202 for a kind outside the
    // six, 200 above one raw buffer.
    NLX_Status GenerateRawSendBuffer() override;
    // The reading is done in the validate step.
    NLX_Status ParseRawReadBufferForAResponse() override { return NLX_STATUS_OK; }
    // Reads the datagram into the document: 602 for a header entry that is
    // none of the handled ones, 202 for a body element outside the six.
    NLX_Status ValidateRawReadBuffer() override;

    NLX_SoapDocument& Document() { return m_document; }
    NLX_WsAddressingHeaderExtension& Addressing() { return *m_addressing; }
    NLX_WsDiscoveryHeaderExtension& Discovery() { return *m_discovery; }
    NLX_SoapBodyWsDiscovery& Body() { return *m_body; }

  private:
    void NumberAppSequence();

    NLX_SoapDocument m_document;
    // owned by the document's envelope
    NLX_WsAddressingHeaderExtension* m_addressing = nullptr;
    NLX_WsDiscoveryHeaderExtension* m_discovery = nullptr;
    NLX_SoapBodyWsDiscovery* m_body = nullptr;
};

NLX_Status NLX_CreateMessageWsDiscovery(int32_t messageId, NLX_Message*& out);
// The received datagram's bytes read into the message (the entry point the
// transport's read takes, for tests and fuzzing).
NLX_Status NLX_ReadWsDiscoveryDatagram(NLX_MessageWsDiscovery& message, const uint8_t* bytes,
                                       uint32_t count);
