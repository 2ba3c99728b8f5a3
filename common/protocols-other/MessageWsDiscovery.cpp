#include "protocols-other/MessageWsDiscovery.h"

#include <memory>
#include <new>

#include "core/SourceFile.h"
#include "soap/SoapTables.h"
#include "xml/Namespace.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

NLX_Status NLX_CreateMessageWsDiscovery(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    auto* message = new (std::nothrow) NLX_MessageWsDiscovery;
    if (!message)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    message->SetMessageId(messageId);
    out = message;
    return NLX_STATUS_OK;
}

NLX_Status NLX_ReadWsDiscoveryDatagram(NLX_MessageWsDiscovery& message, const uint8_t* bytes,
                                       uint32_t count) {
    NLX_Status status = message.SetRawBuffer(bytes, count);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = message.ValidateRawReadBuffer();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_MessageWsDiscovery::NLX_MessageWsDiscovery() {
    SetTraceAsText(true);
    NLX_SoapEnvelope& envelope = m_document.GetEnvelope();
    auto addressing = std::make_unique<NLX_WsAddressingHeaderExtension>();
    auto discovery = std::make_unique<NLX_WsDiscoveryHeaderExtension>();
    auto body = std::make_unique<NLX_SoapBodyWsDiscovery>();
    m_addressing = addressing.get();
    m_discovery = discovery.get();
    m_body = body.get();
    envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSA_2004, std::move(addressing));
    envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSD, std::move(discovery));
    envelope.SetBody(std::move(body));
}

void NLX_MessageWsDiscovery::AssignSequenceNumber() {
    AssignSequenceNumberFromGenerator();
}

NLX_Status NLX_MessageWsDiscovery::CalculateMinBytesToReadForNextMessage(uint8_t*, uint32_t&,
                                                                         uint32_t& missing,
                                                                         uint32_t& frameLength) {
    missing = 0;
    frameLength = 0;
    return NLX_STATUS_NOT_IMPLEMENTED;
}

NLX_Status NLX_MessageWsDiscovery::CalculateMinBytesToReadForResponse(const uint8_t*, uint32_t&,
                                                                      uint32_t& missing,
                                                                      uint32_t& frameLength) {
    missing = 0;
    frameLength = 0;
    return NLX_STATUS_NOT_IMPLEMENTED;
}

void NLX_MessageWsDiscovery::NumberAppSequence() {
    const int32_t kind = m_body->selected;
    const bool announces = m_document.GetEnvelope().hasFault || kind == NLX_WSDISC_HELLO ||
                           kind == NLX_WSDISC_BYE || kind == NLX_WSDISC_PROBE_MATCHES ||
                           kind == NLX_WSDISC_RESOLVE_MATCHES;
    if (!announces)
        return;
    if (!m_discovery->appSequence)
        m_discovery->appSequence = std::make_unique<NLX_WsDiscAppSequenceType>();
    // a reply keeps the number of the request it answers
    if (!HasSequenceNumber())
        AssignSequenceNumber();
    NLX_WsDiscAppSequenceType& sequence = *m_discovery->appSequence;
    sequence.instanceId = GetInstanceId();
    sequence.messageNumber = GetSequenceNumber();
    sequence.sequenceId.clear();
    sequence.sequenceIdPresent = false;
}

NLX_Status NLX_MessageWsDiscovery::GenerateRawSendBuffer() {
    ClearRawBuffer();
    const int32_t kind = m_body->selected;
    if (!m_document.GetEnvelope().hasFault &&
        (kind < NLX_WSDISC_HELLO || kind > NLX_WSDISC_RESOLVE_MATCHES))
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    NumberAppSequence();
    std::string xml;
    NLX_XmlWriter writer;
    writer.SetOptions(NLX_XML_WRITER_SELF_CLOSE);
    NLX_Status status = writer.Open(&xml, NLX_XML_FORM_BARE, L"");
    if (status == NLX_STATUS_OK)
        status = m_document.Write(writer);
    const NLX_Status closed = writer.Close();
    if (status == NLX_STATUS_OK)
        status = closed;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (xml.size() > NLX_RAW_BUFFER_SIZE)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    status = AppendRawBytes(xml.data(), static_cast<uint32_t>(xml.size()));
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageWsDiscovery::ValidateRawReadBuffer() {
    SetReadPosition(0);
    const std::string xml(reinterpret_cast<const char*>(GetRawBuffer()), GetRawLength());
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(xml, NLX_XML_FORM_STANDARD);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Each datagram is a document of its own: nothing of the one before stays.
    m_addressing->Clear();
    m_discovery->appSequence.reset();
    m_body->Clear();
    m_document.GetEnvelope().hasFault = false;
    m_document.GetEnvelope().fault.fault.Clear();
    status = m_document.Read(reader);
    // the body's own code for an element outside the six is the message's 202
    if (status == NLX_STATUS_SOAP_INVALID_METHOD)
        status = NLX_STATUS_NOT_IMPLEMENTED;
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
