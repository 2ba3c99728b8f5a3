#pragma once
// The metadata group ("metadata"): the list of metadata-stream
// configurations, each with its event filter, transmit mode and destination.

#include <string>

#include "core/Address.h"
#include "deviceprops/DevicePropertiesConfigList.h"

class NLX_VideoProcessorChangeSetParams;

inline constexpr int32_t NLX_METADATA_UNICAST = 0;
inline constexpr int32_t NLX_METADATA_MULTICAST = 1;

class NLX_DevicePropertiesMetadataConfig : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    NLX_Status SetEventFilterExpr(const std::wstring& text);
    NLX_Status SetEventFilterDialect(const std::wstring& text);
    // 0 unicast, 1 multicast; -1 stands for a name that is not known.
    NLX_Status SetTransmitMode(int32_t mode);
    NLX_Status SetDestination(const NLX_Address& address);
    // Fills the metadata part: transmit mode, destination and the filter.
    void CopyToChangeSet(NLX_VideoProcessorChangeSetParams& changes) const;

    const std::wstring& GetEventFilterExpr() const { return m_eventFilterExpr; }
    const std::wstring& GetEventFilterDialect() const { return m_eventFilterDialect; }
    int32_t GetTransmitMode() const { return m_transmitMode; }
    const NLX_Address& GetDestination() const { return m_destination; }

  private:
    std::wstring m_eventFilterExpr;
    std::wstring m_eventFilterDialect;
    int32_t m_transmitMode = NLX_METADATA_UNICAST;
    NLX_Address m_destination;
};

class NLX_DevicePropertiesMetadata
    : public NLX_DevicePropertiesConfigListT<NLX_DevicePropertiesMetadataConfig,
                                             NLX_TokenMetadata> {
  public:
    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;
};
