#pragma once
// WS-Discovery 2005/04: the content types of Hello, Bye, Probe,
// ProbeMatches, Resolve and ResolveMatches, AppSequence, and what a
// discovery message puts into its SOAP document: the WS-Addressing and
// WS-Discovery header extensions and the body that holds one of the six.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "soap/SoapDocument.h"
#include "soap/SoapTables.h"
#include "soap/SoapType.h"
#include "soap/WsAddressing.h"

// Hello, Bye, ProbeMatch and ResolveMatch share one layout.
class NLX_WsDiscAnnouncementType : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::unique_ptr<NLX_WsAddr200408EndpointReferenceType> endpointReference;
    std::deque<NLX_XsQName> types;
    std::deque<std::wstring> scopes;
    std::wstring matchBy;
    bool matchByPresent = true;
    std::deque<std::wstring> xAddrs;
    uint32_t metadataVersion = 0;
    bool scopesPresent = true;

  protected:
    // Bye writes MetadataVersion only when it was there.
    virtual bool WritesMetadataVersion() const { return true; }
    virtual void MetadataVersionRead() {}
    virtual void ReadStarts() {}
};

class NLX_WsDiscHelloType : public NLX_WsDiscAnnouncementType {};
class NLX_WsDiscProbeMatchType : public NLX_WsDiscAnnouncementType {};
class NLX_WsDiscResolveMatchType : public NLX_WsDiscAnnouncementType {};

class NLX_WsDiscByeType : public NLX_WsDiscAnnouncementType {
  public:
    bool metadataVersionPresent = true;

  protected:
    bool WritesMetadataVersion() const override { return metadataVersionPresent; }
    void MetadataVersionRead() override { metadataVersionPresent = true; }
    void ReadStarts() override { metadataVersionPresent = false; }
};

class NLX_WsDiscProbeType : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::deque<NLX_XsQName> types;
    std::deque<std::wstring> scopes;
    std::wstring matchBy;
    bool matchByPresent = true;
    bool scopesPresent = true;
};

class NLX_WsDiscResolveType : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::unique_ptr<NLX_WsAddr200408EndpointReferenceType> endpointReference;
};

class NLX_WsDiscProbeMatchesType : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::vector<std::unique_ptr<NLX_WsDiscProbeMatchType>> probeMatch;
};

class NLX_WsDiscResolveMatchesType : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::unique_ptr<NLX_WsDiscResolveMatchType> resolveMatch;  // the last one read
};

class NLX_WsDiscAppSequenceType : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    uint32_t instanceId = 0;
    std::wstring sequenceId;
    bool sequenceIdPresent = true;
    uint32_t messageNumber = 0;
};

// The addressing header of discovery messages (WS-Addressing 2004/08).
class NLX_WsAddressingHeaderExtension : public NLX_SoapHeaderExtension {
  public:
    const NLX_TokenEntry* GetNameTable() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_SoapEnvelope& envelope) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;

    std::wstring messageId;
    std::wstring relatesTo;
    std::wstring to;
    std::wstring action;
    std::unique_ptr<NLX_WsAddr200408EndpointReferenceType> from;
    std::unique_ptr<NLX_WsAddr200408EndpointReferenceType> replyTo;
    std::unique_ptr<NLX_WsAddr200408EndpointReferenceType> faultTo;

    void Clear();
};

// The AppSequence header entry of discovery messages.
class NLX_WsDiscoveryHeaderExtension : public NLX_SoapHeaderExtension {
  public:
    const NLX_TokenEntry* GetNameTable() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_SoapEnvelope& envelope) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;

    std::unique_ptr<NLX_WsDiscAppSequenceType> appSequence;
};

// Selected body types: the ids of NLX_TokenWsDiscElements.
inline constexpr int32_t NLX_WSDISC_NONE = -1;
inline constexpr int32_t NLX_WSDISC_HELLO = NLX_TokenWsDiscElementsId::Hello;
inline constexpr int32_t NLX_WSDISC_BYE = NLX_TokenWsDiscElementsId::Bye;
inline constexpr int32_t NLX_WSDISC_PROBE = NLX_TokenWsDiscElementsId::Probe;
inline constexpr int32_t NLX_WSDISC_PROBE_MATCHES = NLX_TokenWsDiscElementsId::ProbeMatches;
inline constexpr int32_t NLX_WSDISC_RESOLVE = NLX_TokenWsDiscElementsId::Resolve;
inline constexpr int32_t NLX_WSDISC_RESOLVE_MATCHES = NLX_TokenWsDiscElementsId::ResolveMatches;

class NLX_SoapBodyWsDiscovery : public NLX_SoapBody {
  public:
    // 2001 for a body element that is none of the six. What an earlier read
    // left is dropped first.
    NLX_Status Read(NLX_XmlReader& reader) override;
    // 201 when the selected slot is empty.
    NLX_Status Write(NLX_XmlWriter& writer) override;

    std::unique_ptr<NLX_WsDiscHelloType> hello;
    std::unique_ptr<NLX_WsDiscByeType> bye;
    std::unique_ptr<NLX_WsDiscProbeType> probe;
    std::unique_ptr<NLX_WsDiscProbeMatchesType> probeMatches;
    std::unique_ptr<NLX_WsDiscResolveType> resolve;
    std::unique_ptr<NLX_WsDiscResolveMatchesType> resolveMatches;
    int32_t selected = NLX_WSDISC_NONE;

    void Clear();

  private:
    NLX_SoapType* Slot(int32_t type, bool create);
};
